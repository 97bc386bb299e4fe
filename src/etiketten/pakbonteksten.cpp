/*
 * Collects the captions of one slip into a JSON object whose keys the template reads after `l.`.
 * Most captions come from one table that pairs a key with an optional `reportlanguage` column and
 * a built-in text in three languages. A stored text wins when something is left of it after
 * conversion to plain text and trimming; otherwise the built-in one is used. The title and the
 * address caption depend on the kind of slip and are set apart from the table, and two company
 * captions are copied from the document data.
 */
#include "etiketten/pakbonteksten.h"

#include <string>
#include <string_view>

#include "document/rijke_tekst.h"
#include "etiketten/pakbonblad.h"
#include "kern/rijk.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// The user's text of one `reportlanguage` column as plain text, trimmed; empty when the column
// is missing (an older database), the row is missing or the text is blank.
std::string eigen_tekst(Db& db, std::string_view kolom, std::int64_t taal_id) {
    // A column name cannot be bound as a parameter, so it is pasted into the statement. `kolom`
    // must therefore remain one of the literals in this code and never come from input; only the
    // language id is bound.
    const std::string sql = "SELECT " + std::string(kolom) + " FROM reportlanguage WHERE LanguageID = ?1";
    // The result is built as a `std::string` within this statement, because the converted text it
    // is trimmed from is a temporary.
    return std::string(witruimte_bijknippen(rijk_naar_tekst(rijke_tekst_lezen(db, sql, taal_id))));
}

// One caption: its key in `l`, the column that may override it and the fallback. The views point
// at string literals, so they stay valid for the whole run.
struct Label {
    std::string_view sleutel;
    std::string_view kolom;  // empty: always the built-in text
    Drietal ingebouwd;
};

// Only one of these goes into a slip, chosen by its kind, so they stand outside LABELS. The order
// within a Drietal is Dutch, English, German.
constexpr Drietal TITEL_PAKBON{"Pakbon", "Packing slip", "Lieferschein"};
constexpr Drietal TITEL_MAGAZIJNBON{"Magazijnbon", "Picking list", "Lagerschein"};
constexpr Drietal TITEL_WERKBON{"Werkbon", "Work order", "Arbeitsauftrag"};

// Renaming a key that the template reads after `l.` without changing it there leaves that caption
// blank. Keys must be unique, since a later entry would overwrite an earlier one.
constexpr Label LABELS[] = {
    {"factuuradres", "", {"Factuuradres", "Billing address", "Rechnungsadresse"}},
    {"klant", "", {"Klant", "Customer", "Kunde"}},
    {"code", "LabelProductCode", {"Code", "Code", "Code"}},
    {"omschrijving", "ColHeaderOmschrijving", {"Omschrijving", "Description", "Beschreibung"}},
    {"locatie", "", {"Locatie", "Location", "Lagerort"}},
    {"levering", "ColHeaderLeveringsDatum", {"Leverdatum", "Delivery date", "Lieferdatum"}},
    {"aantal", "ColHeaderHoeveelheid", {"Aantal", "Quantity", "Menge"}},
    {"eenheid", "ColHeaderEenheid", {"Eenheid", "Unit", "Einheit"}},
    {"voorraad", "", {"Voorraad", "Stock", "Bestand"}},
    {"geleverd", "ColHeaderGeleverd", {"Geleverd", "Delivered", "Geliefert"}},
    {"geleverdJa", "LabelIsGeleverdJA", {"Ja", "Yes", "Ja"}},
    {"kenmerk", "LabelUwKenmerk", {"Uw kenmerk", "Your reference", "Ihre Referenz"}},
    {"ordernummer", "", {"Ordernummer", "Order number", "Bestellnummer"}},
    {"datum", "", {"Datum", "Date", "Datum"}},
    {"klantnummer", "", {"Klantnummer", "Customer no.", "Kundennummer"}},
    {"verkoper", "", {"Verkoper", "Sales rep", "Verkäufer"}},
    {"documenten", "", {"Documenten", "Documents", "Dokumente"}},
    {"totaal", "", {"Totaal aantal", "Total quantity", "Gesamtmenge"}},
    {"verzameldDoor", "", {"Verzameld door", "Picked by", "Kommissioniert von"}},
    {"gecontroleerdDoor", "", {"Gecontroleerd door", "Checked by", "Geprüft von"}},
    {"colli", "", {"Aantal colli", "Number of packages", "Anzahl Packstücke"}},
    {"ontvangenOp", "", {"Ontvangen op", "Received on", "Erhalten am"}},
    {"naam", "", {"Naam", "Name", "Name"}},
    {"handtekening", "", {"Handtekening", "Signature", "Unterschrift"}},
    {"intern", "", {"Intern document, niet meesturen", "Internal document, do not send",
                    "Internes Dokument, nicht mitschicken"}},
    {"afgedrukt", "", {"Afgedrukt", "Printed", "Gedruckt"}},
    {"contact", "", {"Contactpersoon", "Contact person", "Ansprechpartner"}},
    {"telefoon", "", {"Telefoon", "Phone", "Telefon"}},
    {"opmerkingen", "", {"Opmerkingen en uitgevoerde werkzaamheden", "Notes and work carried out",
                         "Bemerkungen und ausgeführte Arbeiten"}},
    {"tijd", "", {"Van \u2013 tot", "From \u2013 to", "Von \u2013 bis"}},
    {"uitgevoerdDoor", "", {"Uitgevoerd door", "Carried out by", "Ausgeführt von"}},
    {"naamKlant", "", {"Naam klant", "Customer name", "Name des Kunden"}},
    {"akkoord", "", {"Handtekening klant voor akkoord", "Customer signature for approval",
                     "Unterschrift des Kunden zur Bestätigung"}},
};

}  // namespace

// `taal_id` selects the stored row and `taal` the built-in text, so they must mean the same
// language or the slip mixes two. For a German packing slip with a blank stored title, `titel`
// becomes "Lieferschein". Each call does ten lookups: the title, eight table entries with a column
// and `geleverdNee`.
Json magazijnbon_teksten(Db& db, std::int64_t taal_id, Taal taal, const Json& documentgegevens, PakbonSoort soort) {
    // The stored text when it is not blank, else the program's own in the document's language.
    auto label = [&](std::string_view kolom, const Drietal& ingebouwd) {
        // An entry without a column must skip the lookup, as the statement would otherwise have
        // nothing to select.
        std::string eigen = kolom.empty() ? std::string() : eigen_tekst(db, kolom, taal_id);
        return eigen.empty() ? tekst_in_taal(taal, ingebouwd) : eigen;
    };
    Json l = Json::object();
    switch (soort) {
        case PakbonSoort::pakbon: l["titel"] = label("LabelCardTypePakbon", TITEL_PAKBON); break;
        case PakbonSoort::magazijnbon: l["titel"] = label("LabelCardTypeMagazijnBon", TITEL_MAGAZIJNBON); break;
        case PakbonSoort::werkbon: l["titel"] = label("LabelCardTypeWerkbon", TITEL_WERKBON); break;
    }
    // The key stays `afleveradres` for a work slip too, so the template needs no branch of its
    // own; only the wording differs.
    l["afleveradres"] = soort == PakbonSoort::werkbon
                            ? tekst_in_taal(taal, {"Werkadres", "Work address", "Einsatzort"})
                            : tekst_in_taal(taal, {"Afleveradres", "Delivery address", "Lieferadresse"});
    // LABELS holds neither `titel` nor `afleveradres`, so this loop leaves the values set above
    // intact.
    for (const Label& x : LABELS) l[std::string(x.sleutel)] = label(x.kolom, x.ingebouwd);
    // Not delivered has no text of the program's own: the column stays empty unless the user
    // set one (or the slip shows tick boxes).
    l["geleverdNee"] = eigen_tekst(db, "LabelIsGeleverdNEE", taal_id);
    const Json& documentlabels = pakbon_lid(documentgegevens, "l");
    l["kvk"] = pakbon_lid(documentlabels, "kvk");
    l["btwBedrijf"] = pakbon_lid(documentlabels, "btwBedrijf");
    return l;
}

}  // namespace vz
