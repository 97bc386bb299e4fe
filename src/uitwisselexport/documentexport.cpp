/*
 * Runs one query over the documents of a kind and period, looks up each one's payment state in
 * factuurstand, filters on it and builds the first sheet while adding up its totals. On request a
 * second query with the same parameters fills the lines sheet; under a status filter, the handles
 * kept in the first pass decide which lines stay. Cells are placed by position: column tables,
 * SELECT lists and the order of the pushes must change together. A failing query ends the export
 * with its message, so no half-filled sheet is returned.
 */
#include "uitwisselexport/documentexport.h"

#include <array>
#include <unordered_set>
#include <vector>

#include "db/db.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "uitwisselexport/exporthulp.h"
#include "verkoop/berekening.h"

namespace vz {

namespace {

// A column of the documents sheet; with alleen_facturen set it is left out for every kind but 0,
// and export_documenten must then push no cell for it either.
struct DocumentKolom {
    ExportKolom kolom;
    bool alleen_facturen;
};

// In the order export_documenten pushes its cells. Five of the 24 are for invoices only, so the
// other kinds get 19 columns. The totals row counts on 15 columns before "Excl. btw" for invoices
// and 13 for the rest.
constexpr std::array<DocumentKolom, 24> DOCUMENT_KOLOMMEN{{
    {{{"Nummer", "Number", "Nummer"}, "tekst", 12}, false},
    {{{"Datum", "Date", "Datum"}, "datum", 11}, false},
    {{{"Vervaldatum", "Due date", "Fälligkeitsdatum"}, "datum", 11}, true},
    {{{"Soort", "Type", "Art"}, "tekst", 12}, true},
    {{{"Status", "Status", "Status"}, "tekst", 14}, false},
    {{{"Klantnummer", "Customer number", "Kundennummer"}, "getal", 9}, false},
    {{{"Klant", "Customer", "Kunde"}, "tekst", 30}, false},
    {{{"Afdeling", "Department", "Abteilung"}, "tekst", 14}, false},
    {{{"Postcode", "Postal code", "PLZ"}, "tekst", 9}, false},
    {{{"Plaats", "City", "Ort"}, "tekst", 16}, false},
    {{{"Land", "Country", "Land"}, "tekst", 12}, false},
    {{{"Bedrijf", "Company", "Firma"}, "tekst", 18}, false},
    {{{"Kenmerk", "Reference", "Referenz"}, "tekst", 16}, false},
    {{{"Ordernummer", "Order number", "Auftragsnummer"}, "tekst", 12}, false},
    {{{"Verkoper", "Salesperson", "Verkäufer"}, "tekst", 12}, false},
    {{{"Excl. btw", "Excl. VAT", "Netto"}, "geld", 13}, false},
    {{{"Btw", "VAT", "MwSt."}, "geld", 12}, false},
    {{{"Incl. btw", "Incl. VAT", "Brutto"}, "geld", 13}, false},
    {{{"Korting", "Discount", "Rabatt"}, "geld", 11}, false},
    {{{"Btw verlegd", "Reverse charge", "Steuerschuldumkehr"}, "tekst", 8}, false},
    {{{"Valuta", "Currency", "Währung"}, "tekst", 7}, false},
    {{{"Betaald", "Paid", "Bezahlt"}, "geld", 13}, true},
    {{{"Openstaand", "Outstanding", "Offen"}, "geld", 13}, true},
    {{{"Datum betaald", "Date paid", "Bezahlt am"}, "datum", 11}, true},
}};

// Same order as the array regelrij_maken returns; a column added here needs its cell at the same
// place there.
constexpr std::array<ExportKolom, 19> REGEL_KOLOMMEN{{
    {{"Nummer", "Number", "Nummer"}, "tekst", 12},
    {{"Datum", "Date", "Datum"}, "datum", 11},
    {{"Klantnummer", "Customer number", "Kundennummer"}, "getal", 9},
    {{"Klant", "Customer", "Kunde"}, "tekst", 26},
    {{"Productcode", "Product code", "Produktcode"}, "tekst", 12},
    {{"Omschrijving", "Description", "Beschreibung"}, "tekst", 40},
    {{"Aantal", "Quantity", "Menge"}, "getal", 8},
    {{"Eenheid", "Unit", "Einheit"}, "tekst", 8},
    {{"Prijs excl. btw", "Price excl. VAT", "Preis ohne MwSt."}, "geld", 12},
    {{"Korting %", "Discount %", "Rabatt %"}, "getal", 8},
    {{"Btw %", "VAT %", "MwSt. %"}, "getal", 7},
    {{"Btw-soort", "VAT type", "MwSt.-Art"}, "tekst", 14},
    {{"Totaal excl. btw", "Total excl. VAT", "Summe netto"}, "geld", 13},
    {{"Totaal incl. btw", "Total incl. VAT", "Summe brutto"}, "geld", 13},
    {{"Productgroep", "Product group", "Produktgruppe"}, "tekst", 14},
    {{"Datum levering", "Delivery date", "Lieferdatum"}, "datum", 11},
    {{"Geleverd", "Delivered", "Geliefert"}, "tekst", 8},
    {{"Kostprijs excl. btw", "Cost price excl. VAT", "Einkaufspreis netto"}, "geld", 12},
    {{"Aantekening", "Note", "Notiz"}, "tekst", 30},
}};

// Indexed by status + 1, because the lowest status is -1: status 0 is entry 1 ("Open"), status 17
// is entry 18 ("Niet inbaar"). A new status goes at the end, together with the upper bound in
// status_woord.
constexpr std::array<Drietal, 19> STATUS_WOORDEN{{
    {"In de maak", "Being created", "In Bearbeitung"},
    {"Open", "Open", "Offen"},
    {"Betaald", "Paid", "Bezahlt"},
    {"Aangeboden", "Offered", "Angeboten"},
    {"Gefactureerd", "Invoiced", "Abgerechnet"},
    {"Gecrediteerd", "Credited", "Gutgeschrieben"},
    {"Ingepland", "Scheduled", "Geplant"},
    {"Geweigerd", "Declined", "Abgelehnt"},
    {"Geaccepteerd", "Accepted", "Angenommen"},
    {"Concept", "Draft", "Entwurf"},
    {"Aanbetaald", "Partly paid", "Angezahlt"},
    {"Herinnerd", "Reminded", "Erinnert"},
    {"Aangemaand", "Final reminder sent", "Gemahnt"},
    {"In gebreke gesteld", "Notice of default sent", "In Verzug gesetzt"},
    {"Herinnering nodig", "Reminder due", "Erinnerung fällig"},
    {"Naar factuur", "Converted", "Umgewandelt"},
    {"Naar orderbevestiging", "To order confirmation", "Zur Auftragsbestätigung"},
    {"Afgesloten", "Closed", "Abgeschlossen"},
    {"Niet inbaar", "Uncollectible", "Uneinbringlich"},
}};

// The number shown for a document: its FullCardID, or the bare CardID as text when that is empty.
// Both queries use it, so a document carries the same number on both sheets.
#define VZ_DOC_NUMMER "CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END"
// Shared by both queries: kind ?1, period ?2..?3, company ?4 or NULL. Documents being created,
// scheduled bases of recurring invoices and drafts never count, nor one still being edited.
#define VZ_DOC_WAAR                                                                                      \
    "WHERE c.CardType = ?1 AND c.CardStatus NOT IN (-1, 5, 8) AND c.CardDatum BETWEEN ?2 AND ?3 "       \
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "               \
    "AND (?4 IS NULL OR c.CompanyID = ?4) "

// The paid and open amounts come from factuurstand per document (below), so the view is
// never grouped over all documents. Values: 0 handle, 1 number, 2 date, 3 due date, 4 credit
// note, 5 customer number, 6 customer, 7-10 location name, postal code, city, country,
// 11 company, 12 reference, 13 order number, 14 salesperson, 15-18 excl., VAT, incl.,
// discount, 19 reverse charge, 20 currency.
constexpr std::string_view DOCUMENTEN_SQL_TEKST =
    "SELECT c.CardsHandle, " VZ_DOC_NUMMER ", c.CardDatum, c.VervalDatum, "
    "(c.CardType = 0 AND c.CardStatus = 4 AND c.CardsHandleToOrigineel IS NOT NULL AND c.TotaalBedragInclBTW < 0), "
    "c.KlantID, IFNULL(k.Naam, ''), IFNULL(l.LocatieNaam, ''), IFNULL(l.Postcode, ''), IFNULL(l.Plaats, ''), "
    "IFNULL(la.Landnaam, ''), IFNULL(co.CompanyName, ''), c.KenmerkOpdrachtgever, c.OrderNummer, c.VerkoperNaam, "
    "c.TotaalBedragExclBTW, c.TotaalBtwBedrag, c.TotaalBedragInclBTW, c.TotaalKorting, c.IsBtwVerlegd, c.Valuta "
    "FROM cards c LEFT JOIN klanten k ON k.KlantID = c.KlantID "
    "LEFT JOIN klantlocaties l ON l.LocatieID = IFNULL(c.LocatieID, (SELECT x.LocatieID FROM klantlocaties x "
    "WHERE x.KlantID = c.KlantID ORDER BY x.IsFactuurAdres DESC, x.LocatieID LIMIT 1)) "
    "LEFT JOIN landen la ON la.ID = l.LandID LEFT JOIN company co ON co.CompanyID = c.CompanyID " VZ_DOC_WAAR
    "ORDER BY c.CardDatum, c.CardID, c.CardsHandle";

// KlantID is compared with IS rather than =, so that a document without a customer (NULL) can
// still match; = would never be true for it.
constexpr std::string_view STAND_SQL =
    "SELECT Status, Voldaan, Openstaand, DatumBetaald, IsVoldaan FROM factuurstand WHERE KlantID IS ?1 AND CardsHandle = ?2";

// Value 0 the handle (to keep only the lines of documents that passed the status filter),
// then the 20 values of regelrij_maken.
constexpr std::string_view REGELS_SQL_TEKST =
    "SELECT c.CardsHandle, " VZ_DOC_NUMMER ", c.CardDatum, c.KlantID, IFNULL(k.Naam, ''), r.ProductCode, r.Omschrijving, "
    "r.Hoeveelheid, r.Eenheid, r.EenheidsPrijsExclBTW, r.UserRegelKortingPercentage + r.CalculatedRegelKortingsPercentage, "
    "r.EenheidsBtwPercentage, r.BtwCode, r.TotaalPrijsExclBTW, r.TotaalPrijsInclBTW, r.ProductGroep, r.DatumLevering, "
    "r.IsGeleverd, r.IsTextRegel, r.Aantekening, r.KostPrijsExclBTW "
    "FROM cards c JOIN cardlines r ON r.CardsHandle = c.CardsHandle LEFT JOIN klanten k ON k.KlantID = c.KlantID " VZ_DOC_WAAR
    "AND r.CardLineType = 0 ORDER BY c.CardDatum, c.CardID, c.CardsHandle, r.SortOrder";

// Null, text and other values that are not numbers count as false, so an empty database field
// never turns a flag on.
bool waar(const Json& w) { return w.is_number() && w.get<double>() != 0.0; }

// For the cells that may hold marked-up text, the description and the note of a line, which go
// into the sheet as plain text.
std::string platte_tekst(const Json& w) { return rijk_naar_tekst(waarde_tekst(w)); }

}  // namespace

// The header declares both names extern, which gives these constants external linkage; without
// that declaration a const here would be visible in this file only.
const std::string_view DOCUMENTEN_SQL = DOCUMENTEN_SQL_TEKST;
const std::string_view REGELS_SQL = REGELS_SQL_TEKST;

std::string_view status_woord(const Json& status) {
    if (!status.is_number_integer()) return tekst(STATUS_WOORDEN[0]);
    const auto s = status.get<std::int64_t>();
    // Guards the array index below: with s = 18 the lookup would read entry 19 of 19, one past the
    // end.
    if (s < -1 || s > 17) return {};
    return tekst(STATUS_WOORDEN[static_cast<std::size_t>(s + 1)]);
}

// Position i here is value i + 1 of the lines query, since the caller drops the handle. The input
// order differs from the cell order at the end: cost price is value 19 and note value 18, but the
// sheet shows the cost price first.
Json::array_t regelrij_maken(const Json::array_t& rij) {
    // A row shorter than 20 values gives null cells instead of a read past its end.
    auto v = [&](std::size_t i) { return i < rij.size() ? rij[i] : Json(); };
    const bool tekstregel = waar(v(17));
    // Blanks the seven figures of a text line: quantity, unit price, discount, VAT %, both totals
    // and cost price. Null rather than 0, so the cell stays empty and does not read as a free
    // item.
    auto bedrag = [&](std::size_t i) { return tekstregel ? Json() : v(i); };
    std::string soort;
    if (!tekstregel) {
        const Json code = v(11), pct = v(10);
        // A missing VAT code is passed as -1 and a missing percentage as 0; a text line skips this
        // and keeps an empty VAT type.
        soort = btw_soort_tekst(code.is_number_integer() ? code.get<std::int64_t>() : -1, pct.is_number() ? pct.get<double>() : 0.0);
    }
    return Json::array_t{v(0),       v(1),        v(2),          v(3),     v(4),      platte_tekst(v(5)),
                         bedrag(6),  v(7),        bedrag(8),     bedrag(9), bedrag(10), std::move(soort),
                         bedrag(12), bedrag(13),  v(14),         v(15),    std::string(ja_nee_tekst(v(16))),
                         bedrag(19), platte_tekst(v(18))};
}

Uitkomst<Json> export_documenten(Db& db, int soort, const std::string& van, const std::string& tot,
                                 std::optional<std::int64_t> bedrijf, bool uitgebreid, const std::string& status,
                                 bool geschreven) {
    const bool facturen = soort == 0;
    const bool filter_open = status == "open", filter_betaald = status == "betaald";
    // Bound to both queries, so they select on the same kind, period and company. No company
    // becomes NULL, which the ?4 IS NULL test turns into "all companies".
    const std::array<ExportParameter, 4> par{std::int64_t{soort}, van, tot,
                                             bedrijf ? ExportParameter(*bedrijf) : ExportParameter(nullptr)};

    std::vector<ExportKolom> kolommen;
    for (const auto& k : DOCUMENT_KOLOMMEN)
        if (facturen || !k.alleen_facturen) kolommen.push_back(k.kolom);

    // Prepared once and run again for each document inside the loop below.
    auto stand = db.prepare(STAND_SQL);
    if (!stand) return fout("Export: " + stand.error());

    const std::string creditfactuur(tekst({"Creditfactuur", "Credit note", "Gutschrift"}));
    const std::string factuur(tekst({"Factuur", "Invoice", "Rechnung"}));
    // Added up unrounded and rounded once in the totals row, so that rounding differences do not
    // pile up over many documents.
    std::array<double, 6> som{};  // excl., VAT, incl., discount, paid, outstanding
    // Handles of the documents that passed the filter; the lines query does not know the status
    // and is held against this set.
    std::unordered_set<std::int64_t> gekozen;
    // The row callback returns nothing, so a failing state lookup is kept here: the rows after it
    // are skipped and the fault is returned once the walk ends.
    std::string standfout;
    // The documents' rows as values even when written is asked: their sheet is a fifth of the
    // lines' and reading written rows back costs more time than their values take room.
    ExportRijen lijst(false);
    auto r = rijen_doorlopen(db, DOCUMENTEN_SQL, par, [&](const Stmt& s) {
        if (!standfout.empty()) return;
        const Json handle = sqlwaarde_json(s, 0), klant = sqlwaarde_json(s, 5);
        // The statement still stands on the previous document's row; it has to start over before
        // new values are bound.
        stand->opnieuw();
        stand->bind_json(1, klant);
        stand->bind_json(2, handle);
        auto er = stand->stap();
        if (!er) {
            standfout = "Export: " + er.error();
            return;
        }
        if (!*er) return;  // no state: as the join over the view, the document is left out
        const Json st = sqlwaarde_json(*stand, 0), voldaan = sqlwaarde_json(*stand, 1), open = sqlwaarde_json(*stand, 2),
                   datum_betaald = sqlwaarde_json(*stand, 3), is_voldaan = sqlwaarde_json(*stand, 4);
        // An open amount of 0, a negative one or a missing one drops the document, so a credit
        // note with a negative balance is not listed under "open".
        if (filter_open && !(open.is_number() && open.get<double>() > 0)) return;
        if (filter_betaald && !(is_voldaan.is_number_integer() && is_voldaan.get<std::int64_t>() == 1)) return;
        // After both filters, so that the lines sheet follows the same choice as this one.
        if (handle.is_number_integer()) gekozen.insert(handle.get<std::int64_t>());

        Json::array_t c;
        c.reserve(kolommen.size());
        c.push_back(sqlwaarde_json(s, 1));
        c.push_back(sqlwaarde_json(s, 2));
        // Due date and kind, the first two cells that only invoices have; their place between date
        // and status is that of DOCUMENT_KOLOMMEN.
        if (facturen) {
            c.push_back(sqlwaarde_json(s, 3));
            c.emplace_back(waar(sqlwaarde_json(s, 4)) ? creditfactuur : factuur);
        }
        // The word comes from the status factuurstand gives, not from the CardStatus the query
        // selects on.
        c.emplace_back(status_woord(st));
        c.push_back(klant);
        // Thirteen values from customer name to discount, taken over in query order; the last four
        // are the amounts.
        for (int i = 6; i <= 18; ++i) c.push_back(sqlwaarde_json(s, i));
        // Reads the four cells just pushed: excl., VAT, incl. and discount. It must stay directly
        // after the loop, as one more push would shift the window. For an invoice the row has 19
        // cells here and these are 15 to 18; for a quote it has 17 and they are 13 to 16.
        for (std::size_t i = 0; i < 4; ++i) som[i] += als_getal(c[c.size() - 4 + i]);
        c.emplace_back(ja_nee_tekst(sqlwaarde_json(s, 19)));
        c.push_back(sqlwaarde_json(s, 20));
        if (facturen) {
            som[4] += als_getal(voldaan);
            som[5] += als_getal(open);
            c.push_back(voldaan);
            c.push_back(open);
            c.push_back(datum_betaald);
        }
        lijst.toevoegen(Json(std::move(c)));
    });
    if (!r) return fout(r.error());
    if (!standfout.empty()) return fout(standfout);

    // An empty period gives a sheet with its columns and no totals row. The count is read before
    // the totals row is added, so the label counts documents only.
    if (lijst.aantal() > 0) {
        Json::array_t t;
        t.emplace_back(totaal_label(lijst.aantal()));
        t.resize(facturen ? 15 : 13);  // the label, then nulls up to "Excl. btw"
        for (std::size_t i = 0; i < 4; ++i) t.emplace_back(centen_afronden(som[i]));
        // Two empty cells under reverse charge and currency, which have no total.
        t.resize(t.size() + 2);
        if (facturen) {
            // Paid and outstanding land in cells 21 and 22 (15 + 4 + 2 = 21); the last column,
            // date paid, gets no cell in this row.
            t.emplace_back(centen_afronden(som[4]));
            t.emplace_back(centen_afronden(som[5]));
        }
        lijst.toevoegen(vette_rij(std::move(t)));
    }

    // Each kind other than 0 and 1 gets the name of the order confirmations.
    const std::string_view bladnaam = soort == 0   ? tekst({"Facturen", "Invoices", "Rechnungen"})
                                      : soort == 1 ? tekst({"Offertes", "Quotes", "Angebote"})
                                                   : tekst({"Orderbevestigingen", "Order confirmations", "Auftragsbestätigungen"});
    Json bladen = Json::array({blad_maken(bladnaam, kolommen, lijst.klaar())});
    if (!uitgebreid) return bladen;

    const bool filteren = filter_open || filter_betaald;
    ExportRijen regels(geschreven);
    // One buffer for all lines, overwritten in full for each row; regelrij_maken copies what it
    // needs out of it.
    Json::array_t rij(20);
    auto rr = rijen_doorlopen(db, REGELS_SQL, par, [&](const Stmt& s) {
        if (filteren) {
            const Json handle = sqlwaarde_json(s, 0);
            // A line whose document fell out in the first pass, or that has no whole-number
            // handle, is left out when a filter is on.
            if (!handle.is_number_integer() || !gekozen.contains(handle.get<std::int64_t>())) return;
        }
        // Shifts by one to skip the handle: the quantity, value 7 of the query, becomes rij[6],
        // where regelrij_maken looks for it.
        for (int i = 0; i < 20; ++i) rij[static_cast<std::size_t>(i)] = sqlwaarde_json(s, i + 1);
        regels.toevoegen(Json(regelrij_maken(rij)));
    });
    // A fault here also gives up the finished documents sheet: the caller gets both sheets or the
    // message.
    if (!rr) return fout(rr.error());
    bladen.push_back(blad_maken(tekst({"Regels", "Lines", "Positionen"}), REGEL_KOLOMMEN, regels.klaar()));
    return bladen;
}

}  // namespace vz
