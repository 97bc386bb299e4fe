/*
 * Holds the field catalogues for products and customers and answers questions about them. The
 * tables are compile-time constants, so views and pointers into them stay valid for the whole run.
 * A request has its kind read by import_soort_lezen; import_velden and import_voorbeeld then walk
 * the catalogue for that kind and add hints, column kinds or sample cells found by field key.
 * Texts are stored in three languages side by side, and tekst picks one at the moment of the call.
 * Header recognition reads the same tables, so editing a name here also changes which columns are
 * linked.
 */
#include "uitwissel/importvelden.h"

namespace vz {

namespace {

// Each row gives the key, the kind of value, the title and group in Dutch, English and German, and
// further header names separated by "|". Row order is the order of the field list and of the
// example's columns, and it decides between fields that score equally for one column. Names need
// no folding by hand: "art nr" and "artnr" come to the same form, and the double does no harm. For
// the header "Kostprijs" the field kostprijs scores 3 and prijs only 1, because the header ends in
// "prijs", so the exact field is linked first.
constexpr ImportVeld PRODUCTVELDEN[] = {
    {"code", VeldSoort::tekst, {"Productcode", "Product code", "Produktcode"},
     {"Product", "Product", "Produkt"},
     "code|artikelnummer|artikelnr|artikelcode|art nr|artnr|sku|item code|item number|artikelnummer leverancier|artikel-nr"},
    {"omschrijving", VeldSoort::tekst, {"Omschrijving", "Description", "Beschreibung"},
     {"Product", "Product", "Produkt"},
     "beschrijving|productnaam|naam|product|artikel|artikelomschrijving|name|product name|bezeichnung|artikelbezeichnung|titel"},
    {"eenheid", VeldSoort::tekst, {"Eenheid", "Unit", "Einheit"},
     {"Product", "Product", "Produkt"},
     "eh|verpakking|uom|unit of measure|mengeneinheit"},
    {"groep", VeldSoort::tekst, {"Productgroep", "Product group", "Produktgruppe"},
     {"Product", "Product", "Produkt"},
     "groep|categorie|category|warengruppe|kategorie|artikelgroep"},
    {"dienst", VeldSoort::janee, {"Dienst", "Service", "Dienstleistung"},
     {"Product", "Product", "Produkt"},
     "isdienst|is dienst"},
    {"verborgen", VeldSoort::janee, {"Verborgen", "Hidden", "Ausgeblendet"},
     {"Product", "Product", "Produkt"},
     "inactief|niet tonen|inactive"},
    {"btw", VeldSoort::btw, {"Btw %", "VAT %", "MwSt. %"},
     {"Prijzen", "Prices", "Preise"},
     "btwpercentage|btw|btw%|btw percentage|btw tarief|vat|vat rate|mwst|mwst satz|steuersatz"},
    {"prijs", VeldSoort::getal, {"Prijs excl. btw", "Price excl. VAT", "Preis ohne MwSt."},
     {"Prijzen", "Prices", "Preise"},
     "prijsexclbtw|prijs|verkoopprijs|verkoopprijs excl|verkoopprijs excl btw|prijs excl|price|net price|sales price|preis|verkaufspreis|nettopreis|stukprijs"},
    {"prijsIncl", VeldSoort::getal, {"Prijs incl. btw", "Price incl. VAT", "Preis inkl. MwSt."},
     {"Prijzen", "Prices", "Preise"},
     "prijsinclbtw|prijs incl|verkoopprijs incl|verkoopprijs incl btw|consumentenprijs|adviesprijs|price incl vat|gross price|bruttopreis"},
    {"kostprijs", VeldSoort::getal, {"Kostprijs excl. btw", "Cost price excl. VAT", "Einkaufspreis ohne MwSt."},
     {"Prijzen", "Prices", "Preise"},
     "kostprijsexclbtw|kostprijs|inkoopprijs|inkoop|cost price|purchase price|cost|einkaufspreis|ek"},
    {"kostBtw", VeldSoort::btw, {"Btw % kostprijs", "VAT % cost price", "MwSt. % Einkaufspreis"},
     {"Prijzen", "Prices", "Preise"},
     "kostprijsbtwpercentage|btw inkoop"},
    {"dealerprijs", VeldSoort::getal, {"Dealerprijs excl. btw", "Dealer price excl. VAT", "Händlerpreis ohne MwSt."},
     {"Prijzen", "Prices", "Preise"},
     "specialeprijsexclbtw|dealerprijs|specialeprijs|speciale prijs|dealer price|haendlerpreis|wederverkoopprijs"},
    {"dealerBtw", VeldSoort::btw, {"Btw % dealerprijs", "VAT % dealer price", "MwSt. % Händlerpreis"},
     {"Prijzen", "Prices", "Preise"},
     "specialeprijsbtwpercentage"},
    {"voorraad", VeldSoort::getal, {"Voorraad", "Stock", "Bestand"},
     {"Voorraad", "Stock", "Bestand"},
     "huidigevoorraad|huidige voorraad|aantal op voorraad|op voorraad|stock|in stock|lagerbestand|quantity on hand"},
    {"voorraadBijhouden", VeldSoort::janee, {"Voorraad bijhouden", "Track stock", "Bestand führen"},
     {"Voorraad", "Stock", "Bestand"},
     "voorraadtellen|voorraad tellen|voorraadbeheer|track inventory"},
    {"drempel", VeldSoort::getal, {"Voorraadwaarschuwing onder", "Stock warning below", "Bestandswarnung unter"},
     {"Voorraad", "Stock", "Bestand"},
     "voorraaddrempel|drempel|minimumvoorraad|minimum voorraad|min voorraad|min stock|meldbestand|mindestbestand|bestelniveau"},
    {"locatie", VeldSoort::tekst, {"Locatie", "Location", "Lagerort"},
     {"Voorraad", "Stock", "Bestand"},
     "magazijnlocatie|schap|vak|bin|warehouse location|lagerplatz"},
    {"fabrikant", VeldSoort::tekst, {"Fabrikant", "Manufacturer", "Hersteller"},
     {"Overig", "Other", "Sonstiges"},
     "fabrikantnaam|merk|brand|marke"},
    {"leverancier", VeldSoort::tekst, {"Leverancier", "Supplier", "Lieferant"},
     {"Overig", "Other", "Sonstiges"},
     "leveranciersnaam|vendor"},
    {"opmerkingen", VeldSoort::tekst, {"Opmerkingen", "Notes", "Bemerkungen"},
     {"Overig", "Other", "Sonstiges"},
     "opmerking|notities|notitie|memo|remarks"},
    {"datumAankoop", VeldSoort::datum, {"Datum aankoop", "Purchase date", "Kaufdatum"},
     {"Overig", "Other", "Sonstiges"},
     "aankoop|aankoopdatum|gekocht op"},
    {"datumHoudbaar", VeldSoort::datum, {"Houdbaar tot", "Best before", "Haltbar bis"},
     {"Overig", "Other", "Sonstiges"},
     "houdbaar|tht|houdbaarheidsdatum|vervaldatum|expiry date|mhd"},
};

// Laid out like the product table. Keys are unique within one table only: btw occurs in both, so a
// key must go together with its ImportSoort. Keys are also written out in UITLEG, voorbeeldcel and
// import_klant_controleren, and renaming one means changing it there too. Overlapping names are
// settled by score: "Email contactpersoon" scores 2 for contactEmail but 1 for email, which begins
// it, and 1 for naam, one of whose names ends it. "Bezorgland" scores nothing for land, which is
// shorter than five characters.
constexpr ImportVeld KLANTVELDEN[] = {
    {"klantnummer", VeldSoort::geheel, {"Klantnummer", "Customer number", "Kundennummer"},
     {"Klant", "Customer", "Kunde"},
     "klantnr|klant id|klantid|contactid|debiteurnummer|debiteurnr|debiteur|relatienummer|relatienr|klantcode|customer id|customer no|kundennr|debitor"},
    {"soort", VeldSoort::bedrijfparticulier, {"Bedrijf of particulier", "Company or private", "Firma oder Privat"},
     {"Klant", "Customer", "Kunde"},
     "isbedrijf|soort klant|klantsoort|type klant|zakelijk|particulier|customer type|kundenart"},
    {"bedrijfsnaam", VeldSoort::tekst, {"Bedrijfsnaam", "Company name", "Firmenname"},
     {"Klant", "Customer", "Kunde"},
     "bedrijf|firma|firmanaam|organisatie|company|organisation|organization|firma name|unternehmen|naam bedrijf"},
    {"naam", VeldSoort::tekst, {"Naam", "Name", "Name"},
     {"Klant", "Customer", "Kunde"},
     "volledigenaam|volledige naam|contactpersoon|full name|contact|vollstandiger name|ansprechpartner|tav|ter attentie van|klantnaam|relatie"},
    {"voornaam", VeldSoort::tekst, {"Voornaam", "First name", "Vorname"},
     {"Klant", "Customer", "Kunde"},
     "firstname|roepnaam|given name"},
    {"achternaam", VeldSoort::tekst, {"Achternaam", "Last name", "Nachname"},
     {"Klant", "Customer", "Kunde"},
     "lastname|surname|familienaam|family name"},
    {"email", VeldSoort::email, {"E-mail", "Email", "E-Mail"},
     {"Klant", "Customer", "Kunde"},
     "emailadres|e-mailadres|mail|email address|e-mail-adresse|emailadressen|email factuur|factuur email|e-mail facturen"},
    {"telefoon", VeldSoort::tekst, {"Telefoon", "Phone", "Telefon"},
     {"Klant", "Customer", "Kunde"},
     "telefoon_werk|telefoon werk|tel|telefoonnummer|telephone|phone number|telefonnummer|telefoon zakelijk|vast"},
    {"mobiel", VeldSoort::tekst, {"Mobiel", "Mobile", "Mobil"},
     {"Klant", "Customer", "Kunde"},
     "telefoon_mobiel|telefoon mobiel|gsm|mobiele telefoon|mobiel nummer|mobile phone|handy|mobilnummer|cell"},
    {"telefoonThuis", VeldSoort::tekst, {"Telefoon thuis", "Home phone", "Telefon privat"},
     {"Klant", "Customer", "Kunde"},
     "telefoon_thuis|thuis|telefoon prive|privé telefoon|home"},
    {"website", VeldSoort::tekst, {"Website", "Website", "Webseite"},
     {"Klant", "Customer", "Kunde"},
     "web|url|internet|homepage|site|internetadres"},
    {"btwnummer", VeldSoort::btwnummer, {"Btw-nummer", "VAT number", "USt-IdNr."},
     {"Klant", "Customer", "Kunde"},
     "btwnummer|btw nr|btw-id|btw id|btw identificatienummer|vat|vat id|vat no|ust-idnr|ustid|ust id|umsatzsteuer-id|umsatzsteuer id|omzetbelastingnummer"},
    {"kvk", VeldSoort::tekst, {"KvK-nummer", "Chamber of Commerce no.", "Handelsregisternr."},
     {"Klant", "Customer", "Kunde"},
     "kvknummer|kvk|kvk nummer|kamer van koophandel|coc|coc number|chamber of commerce|handelsregister|kbo|kbo nummer|ondernemingsnummer|registration number"},
    {"iban", VeldSoort::iban, {"IBAN", "IBAN", "IBAN"},
     {"Klant", "Customer", "Kunde"},
     "bankrekeningnr|bankrekeningnummer|bankrekening|rekeningnummer|rekening|bank account|account number|kontonummer|bankverbindung"},
    {"tenNameVan", VeldSoort::tekst, {"Ten name van", "Account holder", "Kontoinhaber"},
     {"Klant", "Customer", "Kunde"},
     "banktennamevan|tnv|t.n.v.|rekeninghouder|account name"},
    {"geboortedatum", VeldSoort::datum, {"Geboortedatum", "Date of birth", "Geburtsdatum"},
     {"Klant", "Customer", "Kunde"},
     "birthday|birth date|verjaardag"},
    {"bsn", VeldSoort::tekst, {"Burgerservicenummer", "Citizen service number", "Bürgerservicenummer"},
     {"Klant", "Customer", "Kunde"},
     "bsn|sofinummer"},
    {"notities", VeldSoort::tekst, {"Notities", "Notes", "Notizen"},
     {"Klant", "Customer", "Kunde"},
     "notitie|opmerkingen|opmerking|memo|bemerkungen|anmerkungen|remarks|comments"},
    {"locatienaam", VeldSoort::tekst, {"Afdeling / locatienaam", "Department / location name", "Abteilung / Standortname"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "afdeling|locatienaam|locatie|vestiging|department|location|abteilung|standort|filiale"},
    {"adres", VeldSoort::tekst, {"Adres", "Address", "Adresse"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "straat|straatnaam|straat en huisnummer|street|street address|strasse|straße|anschrift|factuuradres|vestigingsadres|postadres|adresregel1|adresregel 1|address line 1"},
    {"huisnummer", VeldSoort::tekst, {"Huisnummer", "House number", "Hausnummer"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "huisnr|nummer|number|hausnr|huisnummer toevoeging"},
    {"adres2", VeldSoort::tekst, {"Adresregel 2", "Address line 2", "Adresszusatz"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "adresregel2|adres 2|adres2|address 2|address2"},
    {"postcode", VeldSoort::tekst, {"Postcode", "Postal code", "PLZ"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "zip|zipcode|zip code|postleitzahl|post code"},
    {"plaats", VeldSoort::tekst, {"Plaats", "City", "Ort"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "woonplaats|stad|gemeente|vestigingsplaats|town|stadt|wohnort"},
    {"land", VeldSoort::land, {"Land", "Country", "Land"},
     {"Adres (factuurlocatie)", "Address (invoice location)", "Adresse (Rechnungsstandort)"},
     "landcode|country code|landnaam"},
    {"bezorgAdres", VeldSoort::tekst, {"Bezorgadres", "Delivery address", "Lieferadresse"},
     {"Bezorgadres", "Delivery address", "Lieferadresse"},
     "afleveradres|bezorg adres|delivery street|shipping address|lieferanschrift"},
    {"bezorgAdres2", VeldSoort::tekst, {"Bezorgadres regel 2", "Delivery address line 2", "Lieferadresse Zusatz"},
     {"Bezorgadres", "Delivery address", "Lieferadresse"},
     "bezorgadresregel2|bezorgadres 2|afleveradres 2"},
    {"bezorgPostcode", VeldSoort::tekst, {"Bezorgpostcode", "Delivery postal code", "Liefer-PLZ"},
     {"Bezorgadres", "Delivery address", "Lieferadresse"},
     "bezorg postcode|afleverpostcode|shipping zip|delivery zip"},
    {"bezorgPlaats", VeldSoort::tekst, {"Bezorgplaats", "Delivery city", "Lieferort"},
     {"Bezorgadres", "Delivery address", "Lieferadresse"},
     "bezorgwoonplaats|bezorg plaats|afleverplaats|shipping city"},
    {"bezorgLand", VeldSoort::land, {"Bezorgland", "Delivery country", "Lieferland"},
     {"Bezorgadres", "Delivery address", "Lieferadresse"},
     "bezorg land|afleverland|shipping country"},
    {"contactNaam", VeldSoort::tekst, {"Contactpersoon: naam", "Contact person: name", "Kontaktperson: Name"},
     {"Contactpersoon", "Contact person", "Kontaktperson"},
     "naam contactpersoon|contactnaam|contact name|name kontaktperson"},
    {"contactFunctie", VeldSoort::tekst, {"Contactpersoon: functie", "Contact person: position", "Kontaktperson: Funktion"},
     {"Contactpersoon", "Contact person", "Kontaktperson"},
     "functie|functie contactpersoon|position|job title|funktion"},
    {"contactEmail", VeldSoort::email, {"Contactpersoon: e-mail", "Contact person: email", "Kontaktperson: E-Mail"},
     {"Contactpersoon", "Contact person", "Kontaktperson"},
     "email contactpersoon|e-mail contactpersoon|contact email"},
    {"contactTelefoon", VeldSoort::tekst, {"Contactpersoon: telefoon", "Contact person: phone", "Kontaktperson: Telefon"},
     {"Contactpersoon", "Contact person", "Kontaktperson"},
     "telefoon contactpersoon|contact phone|contact telefoon"},
    {"betalingstermijn", VeldSoort::geheel, {"Betalingstermijn (dagen)", "Payment term (days)", "Zahlungsziel (Tage)"},
     {"Facturen", "Invoices", "Rechnungen"},
     "betalingstermijn|betaaltermijn|termijn|payment term|payment terms|zahlungsziel|betaalconditie"},
    {"btw", VeldSoort::btw, {"Standaard btw %", "Default VAT %", "Standard-MwSt. %"},
     {"Facturen", "Invoices", "Rechnungen"},
     "btw|btw%|btw percentage|standaard btw|vat rate|vat %|mwst|mwst satz|defaultbtwpercentage"},
    {"verlegd", VeldSoort::janee, {"Btw verlegd", "VAT reverse charge", "Steuerschuldumkehr"},
     {"Facturen", "Invoices", "Rechnungen"},
     "btwverlegd|verlegd|reverse charge|verlegde btw"},
    {"korting", VeldSoort::getal, {"Standaardkorting %", "Default discount %", "Standardrabatt %"},
     {"Facturen", "Invoices", "Rechnungen"},
     "standaardkorting|korting|korting %|discount|rabatt"},
    {"valuta", VeldSoort::tekst, {"Valuta", "Currency", "Währung"},
     {"Facturen", "Invoices", "Rechnungen"},
     "currency code|munteenheid"},
};

// The hint for one field, found by soort and sleutel together. A row whose key is in no catalogue
// would go unnoticed, since import_velden asks only for keys that it finds there.
struct Uitleg {
    ImportSoort soort;
    std::string_view sleutel;
    Drietal tekst;
};

// Shared by two fields because either one satisfies the rule, which import_product_controleren
// enforces: a row with neither is rejected.
constexpr Drietal CODE_OF_OMSCHRIJVING{
    "Een code of een omschrijving is verplicht; de code herkent bestaande producten",
    "A code or a description is required; the code recognises existing products",
    "Ein Code oder eine Beschreibung ist Pflicht; der Code erkennt vorhandene Produkte"};
// Enforced by import_klant_controleren after it has composed a name, so a row with only a voornaam
// or an achternaam passes as well.
constexpr Drietal BEDRIJFSNAAM_OF_NAAM{"Een bedrijfsnaam of een naam is verplicht", "A company name or a name is required",
                                       "Ein Firmenname oder ein Name ist Pflicht"};
// Holds only for a row without a naam of its own; a filled naam is kept and the two parts do not
// change it.
constexpr Drietal VOOR_EN_ACHTERNAAM{"Voor- en achternaam worden samen de naam",
                                     "First and last name together become the name",
                                     "Vor- und Nachname werden zusammen der Name"};

// Fields without a row here get an empty hint. The texts describe rules that are carried out
// elsewhere, for example huisnummer and land in import_klant_controleren, so a change of such a
// rule needs a change here. The search stops at the first match, which means that a second row for
// the same kind and key would never be shown.
constexpr Uitleg UITLEG[] = {
    {ImportSoort::producten, "code", CODE_OF_OMSCHRIJVING},
    {ImportSoort::producten, "omschrijving", CODE_OF_OMSCHRIJVING},
    {ImportSoort::producten, "voorraad",
     {"Wordt een telling; zet voorraad bijhouden aan", "Becomes a stock count; turns on stock tracking",
      "Wird eine Zählung; schaltet die Bestandsführung ein"}},
    {ImportSoort::producten, "prijsIncl",
     {"Alleen gebruikt als er geen prijs excl. btw is", "Only used if there is no price excl. VAT",
      "Nur verwendet, wenn es keinen Preis ohne MwSt. gibt"}},
    {ImportSoort::klanten, "bedrijfsnaam", BEDRIJFSNAAM_OF_NAAM},
    {ImportSoort::klanten, "naam", BEDRIJFSNAAM_OF_NAAM},
    {ImportSoort::klanten, "voornaam", VOOR_EN_ACHTERNAAM},
    {ImportSoort::klanten, "achternaam", VOOR_EN_ACHTERNAAM},
    {ImportSoort::klanten, "soort",
     {"Bedrijf of particulier (ja/nee, B/P); leeg = bedrijf als er een bedrijfsnaam is",
      "Company or private (yes/no, C/P); empty = company if there is a company name",
      "Firma oder privat (ja/nein, F/P); leer = Firma, wenn ein Firmenname da ist"}},
    {ImportSoort::klanten, "email",
     {"Meer adressen gescheiden door ; of ,", "Several addresses separated by ; or ,",
      "Mehrere Adressen getrennt durch ; oder ,"}},
    {ImportSoort::klanten, "klantnummer",
     {"Bestaat het nummer al, dan is het dezelfde klant; anders krijgt de nieuwe klant dit nummer",
      "If the number exists it is the same customer; otherwise the new customer gets this number",
      "Gibt es die Nummer schon, ist es derselbe Kunde; sonst bekommt der neue Kunde diese Nummer"}},
    {ImportSoort::klanten, "huisnummer",
     {"Komt achter het adres", "Is added after the address", "Wird hinter die Adresse gesetzt"}},
    {ImportSoort::klanten, "land",
     {"Naam of landcode (NL, BE, DE); leeg = het land van het eigen bedrijf",
      "Name or country code (NL, BE, DE); empty = the country of your own company",
      "Name oder Ländercode (NL, BE, DE); leer = das Land der eigenen Firma"}},
};

// Reduces the kinds of value to the three column kinds that the example workbook uses. Percentages
// are plain numbers here: 9 stands for 9%, not 0.09.
std::string_view kolomsoort(VeldSoort s) {
    switch (s) {
        case VeldSoort::getal:
        case VeldSoort::geheel:
        case VeldSoort::btw: return "getal";
        case VeldSoort::datum: return "datum";
        // Takes in yes/no, country, email, IBAN and the like. A kind added to VeldSoort becomes a
        // text column unless it gets its own case above.
        default: return "tekst";
    }
}

// The cells of the example row that carry a value; every other cell is empty.
Json voorbeeldcel(ImportSoort soort, std::string_view sleutel) {
    // Cells are chosen by key, not by position, so the catalogue can be reordered freely. A key
    // that is misspelt here gives no error, just an empty cell.
    if (soort == ImportSoort::producten) {
        if (sleutel == "code") return "A-100";
        if (sleutel == "omschrijving") return tekst({"Volkorenbrood", "Wholemeal bread", "Vollkornbrot"});
        if (sleutel == "eenheid") return tekst({"stuk", "piece", "Stück"});
        // A JSON number and not a text, in line with the "getal" that kolomsoort gives for this
        // column.
        if (sleutel == "btw") return 9;
        if (sleutel == "prijs") return 2.95;
        // Becomes JSON null, an empty cell, so that the row still has one cell for each column.
        return nullptr;
    }
    if (sleutel == "bedrijfsnaam") return "Bakkerij De Korenaar";
    if (sleutel == "naam") return "Zoz de Vries";
    if (sleutel == "email") return "info@bakkerij-dekorenaar.example";
    // Street and number stand together here, so huisnummer stays empty; filling both would make
    // the import add the number a second time.
    if (sleutel == "adres") return "Dorpsstraat 12";
    // Already in the form that import_klant_controleren gives to Dutch postcodes, so importing it
    // changes nothing.
    if (sleutel == "postcode") return "1234 AB";
    if (sleutel == "plaats") return "Amsterdam";
    // A country code and not a name, which works in each of the three languages because the
    // country table is also keyed by code.
    if (sleutel == "land") return "NL";
    if (sleutel == "betalingstermijn") return 30;
    return nullptr;
}

}  // namespace

// Every kind other than producten gets the customer fields, while kandidaten in the header
// recognition tests for klanten instead. Adding a kind means extending both. The span points at a
// constant table and owns nothing.
std::span<const ImportVeld> import_catalogus(ImportSoort soort) {
    if (soort == ImportSoort::producten) return PRODUCTVELDEN;
    return KLANTVELDEN;
}

// The key must match exactly, including case: "prijsIncl" is found, "prijsincl" is not. An unknown
// key gives a null pointer, which the caller has to test before use; a found pointer never
// expires.
const ImportVeld* import_veld(ImportSoort soort, std::string_view sleutel) {
    for (const ImportVeld& v : import_catalogus(soort))
        if (v.sleutel == sleutel) return &v;
    return nullptr;
}

// An empty result is normal and means that the field has no hint. The language is chosen on each
// call, so a stored result does not follow a later change of language.
std::string_view veld_uitleg(ImportSoort soort, std::string_view sleutel) {
    for (const Uitleg& u : UITLEG)
        if (u.soort == soort && u.sleutel == sleutel) return tekst(u.tekst);
    return {};
}

// The one place where the text of a kind becomes an ImportSoort, compared exactly and with case.
// The error quotes the text it was given and is in Dutch whatever the language of the request.
Uitkomst<ImportSoort> import_soort(std::string_view soort) {
    if (soort == "klanten") return ImportSoort::klanten;
    if (soort == "producten") return ImportSoort::producten;
    return fout("Import: onbekende soort '" + std::string(soort) + "'");
}

// Anything missing or of the wrong type goes through import_soort too, so callers have a single
// form of failure to pass on. Each entry point that takes arguments calls this before it reads any
// other member.
Uitkomst<ImportSoort> import_soort_lezen(const Json& args) {
    if (args.is_object())
        if (auto it = args.find("soort"); it != args.end() && it->is_string())
            return import_soort(it->get_ref<const std::string&>());
    return import_soort("");
}

// Describes the fields of one kind for display, in catalogue order and in the current language.
Uitkomst<Json> import_velden(const Json& args) {
    auto soort = import_soort_lezen(args);
    if (!soort) return fout(soort.error());
    Json velden = Json::array();
    // A braced list of key and value pairs becomes a JSON object. The member uitleg is there for
    // every field, as an empty text when there is no hint, so a reader need not test for it.
    for (const ImportVeld& v : import_catalogus(*soort))
        velden.push_back({{"sleutel", v.sleutel},
                          {"naam", tekst(v.titel)},
                          {"groep", tekst(v.groep)},
                          {"uitleg", veld_uitleg(*soort, v.sleutel)}});
    return Json{{"velden", std::move(velden)}};
}

// Describes a workbook with one sheet and one sample row; it builds the JSON for it, not the file
// itself. The column headers are the field titles, and each title scores 3 for its own field in
// kolommen_herkennen, so a sheet filled in from this example can be linked by its headers.
Uitkomst<Json> import_voorbeeld(const Json& args) {
    auto soort = import_soort_lezen(args);
    if (!soort) return fout(soort.error());
    const bool producten = *soort == ImportSoort::producten;
    // Both arrays grow in the same loop, which keeps cell i under column i; skipping a field in
    // one of them would shift every later cell.
    Json kolommen = Json::array(), rij = Json::array();
    for (const ImportVeld& v : import_catalogus(*soort)) {
        kolommen.push_back({{"titel", tekst(v.titel)}, {"soort", kolomsoort(v.soort)}});
        rij.push_back(voorbeeldcel(*soort, v.sleutel));
    }
    // Json::array is spelled out around the row because braces alone around a single JSON value
    // can be taken as a copy of that value. The result must be a list holding one row, not the row
    // itself.
    Json blad = {{"naam", producten ? tekst({"Producten", "Products", "Produkte"}) : tekst({"Klanten", "Customers", "Kunden"})},
                 {"kolommen", std::move(kolommen)},
                 {"rijen", Json::array({std::move(rij)})}};
    // The outer name belongs to the workbook and differs from the sheet's name inside bladen.
    return Json{{"naam", producten ? tekst({"Producten importeren", "Import products", "Produkte importieren"})
                                   : tekst({"Klanten importeren", "Import customers", "Kunden importieren"})},
                {"bladen", Json::array({std::move(blad)})}};
}

}  // namespace vz
