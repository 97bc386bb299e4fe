/*
 * Builds a flat JSON object of translated labels for one document. The first two keys depend on
 * the kind and the credit flag, a constant table supplies the bulk, and the last two are set apart
 * because one depends on the country and the other has its own wording. Each text is picked when
 * the builder runs, so the variant that takes a language runs the same builder inside met_taal
 * instead of passing the language down.
 */
#include "document/koppen.h"

#include "kern/utf8.h"

namespace vz {

namespace {

// One row of the table: the JSON key, then its Dutch, English and German text in that order.
struct Label {
    std::string_view sleutel;
    Drietal tekst;
};

// In the order in which they are added, after aanKop and aanKort.
constexpr Label VAST[] = {
    {"van", {"Van", "From", "Von"}},
    {"gegevens", {"Gegevens", "Details", "Angaben"}},
    {"betalen", {"Betalen", "Payment", "Zahlung"}},
    {"nummer", {"Nummer", "Number", "Nummer"}},
    {"nr", {"nr.", "no.", "Nr."}},
    {"datum", {"Datum", "Date", "Datum"}},
    {"kenmerk", {"Uw kenmerk", "Your reference", "Ihre Referenz"}},
    {"ordernummer", {"Ordernummer", "Order number", "Bestellnummer"}},
    {"btwNummer", {"Uw btw-nummer", "Your VAT number", "Ihre USt-IdNr."}},
    {"btwNr", {"Uw btw-nr.", "Your VAT no.", "Ihre USt-IdNr."}},
    {"contactpersoon", {"Contactpersoon", "Contact person", "Ansprechpartner"}},
    {"contact", {"Contact", "Contact", "Kontakt"}},
    {"code", {"Code", "Code", "Code"}},
    {"omschrijving", {"Omschrijving", "Description", "Beschreibung"}},
    {"aantal", {"Aantal", "Qty", "Menge"}},
    {"eenheid", {"Eenheid", "Unit", "Einheit"}},
    {"prijs", {"Prijs", "Price", "Preis"}},
    {"btw", {"Btw", "VAT", "MwSt."}},
    {"korting", {"Korting", "Discount", "Rabatt"}},
    {"bedrag", {"Bedrag", "Amount", "Betrag"}},
    {"inclRegels", {"Bedragen per regel zijn inclusief btw.", "Line amounts include VAT.", "Beträge pro Zeile inkl. MwSt."}},
    {"subtotaal", {"Subtotaal", "Subtotal", "Zwischensumme"}},
    {"totaalExcl", {"Totaal excl. btw", "Total excl. VAT", "Gesamt netto"}},
    {"over", {"over", "on", "auf"}},
    {"totaal", {"Totaal", "Total", "Gesamt"}},
    {"voldaan", {"Voldaan", "Paid", "Bezahlt"}},
    {"nogTeVoldoen", {"Nog te voldoen", "Balance due", "Noch zu zahlen"}},
    // The page counter at the foot of every page: "Pagina 1 van 2".
    {"pagina", {"Pagina", "Page", "Seite"}},
    {"paginaVan", {"van", "of", "von"}},
};

}  // namespace

std::string kvk_label(std::string_view landcode) {
    // Trimmed and upper-cased first, so " be " matches BE. An empty code counts as the
    // Netherlands, and a code other than these three gets the general wording.
    std::string code = naar_hoofdletters(witruimte_bijknippen(landcode));
    if (code.empty() || code == "NL") return std::string(tekst({"KvK", "CoC", "KvK"}));
    if (code == "BE") return std::string(tekst({"Ondernemingsnr.", "Company no.", "Unternehmensnr."}));
    if (code == "DE") return std::string(tekst({"Handelsregister", "Commercial register", "Handelsregister"}));
    return std::string(tekst({"Reg.nr.", "Reg. no.", "Reg.-Nr."}));
}

Json document_koppen(std::int64_t soort, bool credit, std::string_view landcode) {
    Json l = Json::object();
    // The order of the tests matters: kinds 1 and 3 come first, so the credit flag has no effect
    // on them. Kind 0 with credit true gets the credit note heading, without it the invoice
    // heading.
    if (soort == 1) {
        l["aanKop"] = tekst({"Offerte voor", "Quote for", "Angebot für"});
        l["aanKort"] = tekst({"Voor", "For", "Für"});
    } else if (soort == 3) {
        l["aanKop"] = tekst({"Concept voor", "Draft for", "Entwurf für"});
        l["aanKort"] = tekst({"Voor", "For", "Für"});
    } else if (soort == 2 || credit) {
        l["aanKop"] = tekst({"Creditfactuur aan", "Credit note to", "Gutschrift an"});
        l["aanKort"] = tekst({"Aan", "To", "An"});
    } else {
        l["aanKop"] = tekst({"Factuur aan", "Invoice to", "Rechnung an"});
        l["aanKort"] = tekst({"Aan", "To", "An"});
    }
    for (const auto& v : VAST) l[std::string(v.sleutel)] = tekst(v.tekst);
    l["kvk"] = kvk_label(landcode);
    // Kept apart from the key btw because German needs two words: MwSt. for the tax and USt-IdNr.
    // for the company's number.
    l["btwBedrijf"] = tekst({"Btw", "VAT", "USt-IdNr."});
    return l;
}

Json document_koppen_in_taal(Taal taal, std::int64_t soort, bool credit, std::string_view landcode) {
    return met_taal(taal, [&] { return document_koppen(soort, credit, landcode); });
}

}  // namespace vz
