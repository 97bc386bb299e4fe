/*
 * Builds the sheets for products, payments and expenses. Each export walks a query through
 * rijen_doorlopen, turns every row into an array of cells and hands the rows with a column table
 * to blad_maken; payments and expenses add up their totals on the way and close with a bold row.
 * Cells are matched to columns by position alone, so a query, its column table and the code that
 * fills the cells must change together. Sums are kept unrounded and rounded when they are written.
 * The first query that fails ends the export with its message.
 */
#include "uitwisselexport/exportbladen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"
#include "uitwissel/importcel.h"
#include "uitwisselexport/exporthulp.h"

namespace vz {

// Values 0 to 20, read by number in export_producten. The left joins keep a product without a
// group or a stock record, and hidden products are listed too, with a cell that says so.
const std::string_view PRODUCTEN_SQL =
    "SELECT p.ProductCode, p.Omschrijving, p.Eenheid, IFNULL(g.Naam, ''), p.BtwPercentage, p.PrijsExclBTW, "
    "p.KostprijsExclBTW, p.KostprijsBtwPercentage, p.SpecialePrijsExclBTW, p.SpecialePrijsBtwPercentage, p.IsDienst, "
    "p.VoorraadBijhouden, v.Voorraad, p.VoorraadDrempel, p.Locatie, p.Fabrikant, p.Leverancier, p.DatumAankoop, "
    "p.DatumHoudbaar, p.Verborgen, p.Opmerkingen "
    "FROM producten p LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID "
    "LEFT JOIN productvoorraad v ON v.ProductID = p.ProductID "
    "ORDER BY p.ProductCode COLLATE NOCASE, p.Omschrijving COLLATE NOCASE";

// Takes the table alias because the payments query needs the number of two different cards: the
// invoice (c) and the credit note it was settled with (cr).
#define VZ_KAARTNUMMER(c) "CASE WHEN " c ".FullCardID = '' THEN CAST(" c ".CardID AS TEXT) ELSE " c ".FullCardID END"

// Values: 0 date, 1 invoice number, 2 customer number, 3 customer, 4 amount paid, 5 method, 6
// credit note number or NULL, 7 company, 8 invoice total. An empty ?4 takes all methods; otherwise
// the trimmed method is compared without regard to ASCII case, in step with the grouping in
// export_betalingen.
const std::string_view BETALINGEN_SQL =
    "SELECT p.DatumVoldaan, " VZ_KAARTNUMMER("c") ", c.KlantID, IFNULL(k.Naam, ''), p.BedragVoldaan, "
    "trim(p.BedragVoldaanVia), (SELECT " VZ_KAARTNUMMER("cr") " FROM cards cr WHERE cr.CardsHandle = p.CreditCardsHandle), "
    "IFNULL(co.CompanyName, ''), c.TotaalBedragInclBTW "
    "FROM cardpayments p JOIN cards c ON c.CardsHandle = p.CardsHandle "
    "LEFT JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN company co ON co.CompanyID = c.CompanyID "
    "WHERE p.DatumVoldaan BETWEEN ?1 AND ?2 AND (?3 IS NULL OR c.CompanyID = ?3) "
    "AND (?4 = '' OR trim(p.BedragVoldaanVia) = ?4 COLLATE NOCASE) "
    "ORDER BY p.DatumVoldaan, c.CardID, p.UniquePK";

namespace {

// One column more than the query has values: the price including VAT is calculated. The dealer
// price columns are filled from the SpecialePrijs fields.
constexpr std::array<ExportKolom, 22> PRODUCT_KOLOMMEN{{
    {{"Productcode", "Product code", "Produktcode"}, "tekst", 14},
    {{"Omschrijving", "Description", "Beschreibung"}, "tekst", 40},
    {{"Eenheid", "Unit", "Einheit"}, "tekst", 9},
    {{"Productgroep", "Product group", "Produktgruppe"}, "tekst", 16},
    {{"Btw %", "VAT %", "MwSt. %"}, "getal", 7},
    {{"Prijs excl. btw", "Price excl. VAT", "Preis ohne MwSt."}, "geld", 13},
    {{"Prijs incl. btw", "Price incl. VAT", "Preis inkl. MwSt."}, "geld", 13},
    {{"Kostprijs excl. btw", "Cost price excl. VAT", "Einkaufspreis ohne MwSt."}, "geld", 13},
    {{"Btw % kostprijs", "VAT % cost price", "MwSt. % Einkaufspreis"}, "getal", 7},
    {{"Dealerprijs excl. btw", "Dealer price excl. VAT", "Händlerpreis ohne MwSt."}, "geld", 13},
    {{"Btw % dealerprijs", "VAT % dealer price", "MwSt. % Händlerpreis"}, "getal", 7},
    {{"Dienst", "Service", "Dienstleistung"}, "tekst", 7},
    {{"Voorraad bijhouden", "Track stock", "Bestand führen"}, "tekst", 8},
    {{"Voorraad", "Stock", "Bestand"}, "getal", 9},
    {{"Voorraadwaarschuwing onder", "Stock warning below", "Bestandswarnung unter"}, "getal", 9},
    {{"Locatie", "Location", "Lagerort"}, "tekst", 12},
    {{"Fabrikant", "Manufacturer", "Hersteller"}, "tekst", 16},
    {{"Leverancier", "Supplier", "Lieferant"}, "tekst", 16},
    {{"Datum aankoop", "Purchase date", "Kaufdatum"}, "datum", 12},
    {{"Houdbaar tot", "Best before", "Haltbar bis"}, "datum", 12},
    {{"Verborgen", "Hidden", "Ausgeblendet"}, "tekst", 8},
    {{"Opmerkingen", "Notes", "Bemerkungen"}, "tekst", 30},
}};


constexpr std::array<ExportKolom, 3> SAMENVATTING_KOLOMMEN{{
    {{"Betaalwijze", "Payment method", "Zahlungsart"}, "tekst", 22},
    {{"Aantal", "Count", "Anzahl"}, "getal", 8},
    {{"Bedrag", "Amount", "Betrag"}, "geld", 14},
}};

// Not in query order: the invoice amount is the query's last value but stands before the amount
// paid.
constexpr std::array<ExportKolom, 9> BETALING_KOLOMMEN{{
    {{"Datum betaald", "Date paid", "Bezahlt am"}, "datum", 11},
    {{"Factuur", "Invoice", "Rechnung"}, "tekst", 12},
    {{"Klantnummer", "Customer number", "Kundennummer"}, "getal", 9},
    {{"Klant", "Customer", "Kunde"}, "tekst", 30},
    {{"Factuurbedrag", "Invoice amount", "Rechnungsbetrag"}, "geld", 13},
    {{"Bedrag", "Amount", "Betrag"}, "geld", 13},
    {{"Betaald via", "Paid via", "Bezahlt per"}, "tekst", 16},
    {{"Betaald door", "Paid by", "Bezahlt durch"}, "tekst", 24},
    {{"Bedrijf", "Company", "Firma"}, "tekst", 18},
}};

constexpr std::array<ExportKolom, 9> UITGAVE_KOLOMMEN{{
    {{"Datum", "Date", "Datum"}, "datum", 11},
    {{"Titel", "Title", "Titel"}, "tekst", 30},
    {{"Leverancier", "Supplier", "Lieferant"}, "tekst", 26},
    {{"Bedrijf", "Company", "Firma"}, "tekst", 18},
    {{"Betaald", "Paid", "Bezahlt"}, "tekst", 8},
    {{"Excl. btw", "Excl. VAT", "Netto"}, "geld", 13},
    {{"Btw", "VAT", "MwSt."}, "geld", 12},
    {{"Incl. btw", "Incl. VAT", "Brutto"}, "geld", 13},
    {{"Aftrekbare btw", "Deductible VAT", "Abziehbare MwSt."}, "geld", 13},
}};

constexpr std::array<ExportKolom, 13> UITGAVEREGEL_KOLOMMEN{{
    {{"Datum", "Date", "Datum"}, "datum", 11},
    {{"Titel", "Title", "Titel"}, "tekst", 26},
    {{"Leverancier", "Supplier", "Lieferant"}, "tekst", 22},
    {{"Omschrijving", "Description", "Beschreibung"}, "tekst", 30},
    {{"Kostenplaats", "Cost centre", "Kostenstelle"}, "tekst", 18},
    {{"Betaald via", "Paid via", "Bezahlt per"}, "tekst", 14},
    {{"Aantal", "Quantity", "Menge"}, "getal", 8},
    {{"Prijs excl. btw", "Price excl. VAT", "Preis ohne MwSt."}, "geld", 12},
    {{"Btw %", "VAT %", "MwSt. %"}, "getal", 7},
    {{"Btw aftrekbaar", "VAT deductible", "MwSt. abziehbar"}, "tekst", 8},
    {{"Totaal excl. btw", "Total excl. VAT", "Summe netto"}, "geld", 13},
    {{"Btw", "VAT", "MwSt."}, "geld", 12},
    {{"Totaal incl. btw", "Total incl. VAT", "Summe brutto"}, "geld", 13},
}};

// One row per expense with its lines summed. The left join keeps an expense without lines, for
// which IFNULL makes the sums 0. Deductible VAT counts flagged lines only: with a flagged line of
// 100 excl. and 121 incl. and an unflagged one of 50 and 60.50, it is 21, not 31.50.
constexpr std::string_view UITGAVEN_SQL =
    "SELECT u.ID, u.Datum, u.Titel, IFNULL(k.Naam, ''), IFNULL(co.CompanyName, ''), u.IsBetaald, "
    "IFNULL(SUM(r.TotaalExclBTW), 0), IFNULL(SUM(r.TotaalInclBTW), 0), "
    "IFNULL(SUM(CASE WHEN r.IsBtwAftrekbaar = 1 THEN r.TotaalInclBTW - r.TotaalExclBTW ELSE 0 END), 0) "
    "FROM uitgaven u LEFT JOIN uitgaveregels r ON r.UitgaveID = u.ID LEFT JOIN klanten k ON k.KlantID = u.KlantID "
    "LEFT JOIN company co ON co.CompanyID = u.CompanyID "
    "WHERE u.Datum BETWEEN ?1 AND ?2 AND (?3 IS NULL OR u.CompanyID = ?3) "
    "GROUP BY u.ID ORDER BY u.Datum, u.ID";

// Sorted by date and expense first, like the expenses sheet, so the lines follow the same order;
// within an expense Volgorde decides, then the ID.
constexpr std::string_view UITGAVEREGELS_SQL =
    "SELECT u.Datum, u.Titel, IFNULL(k.Naam, ''), r.Omschrijving, IFNULL(kp.Naam, ''), r.BetaaldVia, r.Aantal, "
    "r.PrijsExclBTW, r.BtwPercentage, r.IsBtwAftrekbaar, r.TotaalExclBTW, r.TotaalInclBTW "
    "FROM uitgaveregels r JOIN uitgaven u ON u.ID = r.UitgaveID LEFT JOIN klanten k ON k.KlantID = u.KlantID "
    "LEFT JOIN kostenplaatsen kp ON kp.ID = r.KostenplaatsID "
    "WHERE u.Datum BETWEEN ?1 AND ?2 AND (?3 IS NULL OR u.CompanyID = ?3) "
    "ORDER BY u.Datum, u.ID, r.Volgorde, r.ID";

// No company becomes NULL, which the queries' ?3 IS NULL test reads as "every company".
ExportParameter bedrijf_parameter(std::optional<std::int64_t> bedrijf) {
    if (bedrijf) return *bedrijf;
    return nullptr;
}

// Columns [van, tot) of the current row appended as cells.
void cellen_erbij(Json::array_t& cellen, const Stmt& s, int van, int tot) {
    // The end is exclusive, so adjoining calls can share a bound: 0 to 6 and then 6 to 10 leaves
    // nothing out and repeats nothing.
    for (int c = van; c < tot; ++c) cellen.push_back(sqlwaarde_json(s, c));
}

// Running count and sum for one payment method; tekst keeps the spelling of the first payment that
// had it.
struct BetaalwijzeGroep {
    std::string tekst;
    std::int64_t aantal = 0;
    double som = 0;
};

}  // namespace

Uitkomst<Json> export_producten(Db& db) {
    Json rijen = Json::array();
    // Refers to the array inside rijen, so it must not be used once rijen has been moved into the
    // sheet.
    auto& lijst = rijen.get_ref<Json::array_t&>();
    auto r = rijen_doorlopen(db, PRODUCTEN_SQL, {}, [&](const Stmt& s) {
        Json::array_t cellen;
        cellen.reserve(22);
        cellen_erbij(cellen, s, 0, 6);
        const double prijs = als_getal(cellen[5]), btw = als_getal(cellen[4]);
        // The only calculated cell: a price of 10 with 21% VAT gives 10 * 1.21 = 12.10. It is
        // built from cells 4 and 5, which the call above has just filled.
        cellen.emplace_back(centen_afronden(prijs * (1 + btw / 100)));
        cellen_erbij(cellen, s, 6, 10);
        cellen.emplace_back(ja_nee_tekst(sqlwaarde_json(s, 10)));
        const Json bijhouden = sqlwaarde_json(s, 11);
        cellen.emplace_back(ja_nee_tekst(bijhouden));
        const bool voorraad = bijhouden.is_number() && bijhouden.get<double>() != 0.0;
        // The stock figure shows only when the product's stock is tracked; otherwise the cell
        // stays empty, even if a stock record exists. The warning threshold is shown either way.
        cellen.push_back(voorraad ? sqlwaarde_json(s, 12) : Json());
        cellen_erbij(cellen, s, 13, 19);
        cellen.emplace_back(ja_nee_tekst(sqlwaarde_json(s, 19)));
        cellen.push_back(sqlwaarde_json(s, 20));
        lijst.emplace_back(std::move(cellen));
    });
    if (!r) return fout(r.error());
    return Json::array({blad_maken(tekst({"Producten", "Products", "Produkte"}), PRODUCT_KOLOMMEN, std::move(rijen))});
}

// One walk over the payments fills both the detail rows and the groups per method, so the two
// sheets cannot disagree on what was counted.
Uitkomst<Json> export_betalingen(Db& db, const std::string& van, const std::string& tot, std::optional<std::int64_t> bedrijf,
                                 const std::string& betaalwijze) {
    const std::array<ExportParameter, 4> par{van, tot, bedrijf_parameter(bedrijf), betaalwijze};
    const std::string niet_ingevuld(tekst({"Niet ingevuld", "Not specified", "Nicht angegeben"}));
    const std::string klant(tekst({"klant", "customer", "Kunde"}));
    std::vector<BetaalwijzeGroep> groepen;
    double totaal = 0;
    Json rijen = Json::array();
    auto& lijst = rijen.get_ref<Json::array_t&>();
    auto r = rijen_doorlopen(db, BETALINGEN_SQL, par, [&](const Stmt& s) {
        Json::array_t cellen;
        cellen.reserve(9);
        cellen_erbij(cellen, s, 0, 4);
        cellen.push_back(sqlwaarde_json(s, 8));
        const double bedrag = als_getal(sqlwaarde_json(s, 4));
        cellen.emplace_back(bedrag);
        std::string wijze = waarde_tekst(sqlwaarde_json(s, 5));
        // Payments without a method form a group of their own under this label, which also appears
        // in their detail row.
        if (wijze.empty()) wijze = niet_ingevuld;
        // "Bank" and "bank" fall into one group. The search is linear, which suits a short list of
        // methods.
        auto g = std::ranges::find_if(groepen, [&](const BetaalwijzeGroep& x) { return gelijk_zonder_ascii_hoofdletters(x.tekst, wijze); });
        if (g == groepen.end()) {
            // Copies the text, as the detail row below still needs it.
            groepen.push_back({wijze, 1, bedrag});
        } else {
            ++g->aantal;
            g->som += bedrag;
        }
        cellen.emplace_back(std::move(wijze));
        const Json credit = sqlwaarde_json(s, 6);
        // A payment without a credit note number counts as paid by the customer; with one, the
        // cell names the credit note it was settled with.
        cellen.emplace_back(credit.is_null() ? klant
                                             : tekst_format({"verrekend met creditfactuur {n}", "settled with credit note {n}",
                                                             "verrechnet mit Gutschrift {n}"},
                                                            {{"n", waarde_tekst(credit)}}));
        cellen.push_back(sqlwaarde_json(s, 7));
        totaal += bedrag;
        lijst.emplace_back(std::move(cellen));
    });
    if (!r) return fout(r.error());
    // Taken before the totals row joins the list; both the label and the summary's total need the
    // number of payments without it.
    const std::size_t n = lijst.size();
    // Four empty cells put the total under "Bedrag". The invoice amount gets none: an invoice paid
    // in two parts is listed twice, and a sum would count it double.
    if (n > 0) lijst.push_back(vette_rij({totaal_label(n), "", "", "", "", centen_afronden(totaal)}));

    // Largest sum first. The sort is stable, so methods with equal sums stay in the order in which
    // the payments first showed them.
    std::ranges::stable_sort(groepen, [](const BetaalwijzeGroep& a, const BetaalwijzeGroep& b) { return a.som > b.som; });
    Json samenvatting = Json::array();
    // Moves the names out of the groups; after this only their number may still be used.
    for (auto& g : groepen) samenvatting.push_back(Json::array({std::move(g.tekst), g.aantal, centen_afronden(g.som)}));
    if (!groepen.empty())
        samenvatting.push_back(vette_rij({tekst({"Totaal", "Total", "Summe"}), static_cast<std::int64_t>(n), centen_afronden(totaal)}));

    return Json::array({blad_maken(tekst({"Per betaalwijze", "By payment method", "Nach Zahlungsart"}), SAMENVATTING_KOLOMMEN,
                                   std::move(samenvatting)),
                        blad_maken(tekst({"Betalingen", "Payments", "Zahlungen"}), BETALING_KOLOMMEN, std::move(rijen))});
}

// Two queries with the same parameters: one row per expense, then one per line.
Uitkomst<Json> export_uitgaven(Db& db, const std::string& van, const std::string& tot, std::optional<std::int64_t> bedrijf) {
    const std::array<ExportParameter, 3> par{van, tot, bedrijf_parameter(bedrijf)};
    double som_excl = 0, som_btw = 0, som_incl = 0, som_aftrek = 0;
    Json uitgaven = Json::array();
    auto& lijst = uitgaven.get_ref<Json::array_t&>();
    auto r = rijen_doorlopen(db, UITGAVEN_SQL, par, [&](const Stmt& s) {
        const double excl = als_getal(sqlwaarde_json(s, 6)), incl = als_getal(sqlwaarde_json(s, 7));
        const double aftrek = als_getal(sqlwaarde_json(s, 8));
        som_excl += excl;
        // The query gives no VAT amount, so it is taken as the difference between the two totals.
        som_btw += incl - excl;
        som_incl += incl;
        som_aftrek += aftrek;
        Json::array_t cellen;
        cellen.reserve(9);
        // Starts at 1: value 0 is the ID, which serves grouping and sorting and is not shown.
        cellen_erbij(cellen, s, 1, 5);
        cellen.emplace_back(ja_nee_tekst(sqlwaarde_json(s, 5)));
        cellen.emplace_back(excl);
        // Subtracting doubles leaves a residue (0.3 - 0.1 gives 0.19999999999999998); rounding to
        // cents keeps it out of the cell.
        cellen.emplace_back(centen_afronden(incl - excl));
        cellen.emplace_back(incl);
        cellen.emplace_back(centen_afronden(aftrek));
        lijst.emplace_back(std::move(cellen));
    });
    if (!r) return fout(r.error());
    if (!lijst.empty())
        lijst.push_back(vette_rij({totaal_label(lijst.size()), "", "", "", "", centen_afronden(som_excl), centen_afronden(som_btw),
                                   centen_afronden(som_incl), centen_afronden(som_aftrek)}));

    Json regels = Json::array();
    auto& regellijst = regels.get_ref<Json::array_t&>();
    r = rijen_doorlopen(db, UITGAVEREGELS_SQL, par, [&](const Stmt& s) {
        Json::array_t cellen;
        cellen.reserve(13);
        cellen_erbij(cellen, s, 0, 9);
        cellen.emplace_back(ja_nee_tekst(sqlwaarde_json(s, 9)));
        const double excl = als_getal(sqlwaarde_json(s, 10)), incl = als_getal(sqlwaarde_json(s, 11));
        cellen.emplace_back(excl);
        cellen.emplace_back(centen_afronden(incl - excl));
        cellen.emplace_back(incl);
        regellijst.emplace_back(std::move(cellen));
    });
    // A fault in the lines query also drops the finished expenses sheet.
    if (!r) return fout(r.error());

    return Json::array({blad_maken(tekst({"Uitgaven", "Expenses", "Ausgaben"}), UITGAVE_KOLOMMEN, std::move(uitgaven)),
                        blad_maken(tekst({"Regels", "Lines", "Positionen"}), UITGAVEREGEL_KOLOMMEN, std::move(regels))});
}

}  // namespace vz
