// The receivables as at a day and the payments of a period.
#include <string>

#include "rapportages/rapport_kop.h"
#include "rapportages/debiteuren.h"

namespace vz {

namespace {

// The test catches an empty FullCardID and not a NULL one: with CardID 12, '' gives "12", while
// NULL falls through to ELSE and stays NULL. It is a macro so that it joins the neighbouring
// string literals; the query around it has to name cards `c`.
#define VZ_NUMMER "CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END"
// NULLIF turns an empty Bedrijfsnaam into NULL, so empty and NULL both fall back to VolledigeNaam.
// The receivables query also sorts on this expression, which keeps the order in step with the name
// shown. Needs klanten as `k`.
#define VZ_KLANTNAAM "IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam)"

// Every invoice with an open amount but the scheduled ones and those in creation; ?1 the
// reference day, ?2 the company.
constexpr std::string_view DEBITEUREN_SQL =
    "SELECT c.CardsHandle, " VZ_NUMMER ", c.CardDatum, IFNULL(c.VervalDatum, c.CardDatum), c.KlantID, " VZ_KLANTNAAM
    ", c.TotaalBedragInclBTW, s.Openstaand, c.CardStatus, CAST(round(julianday(?1) - julianday(IFNULL(c.VervalDatum, "
    "c.CardDatum))) AS INTEGER) FROM cards c JOIN factuurstand s ON s.CardsHandle = c.CardsHandle JOIN klanten k ON "
    "k.KlantID = c.KlantID WHERE c.KlantID >= 1 AND " VZ_RAPPORT_BEDRIJF("c", "?2")
    " AND c.CardType = 0 AND s.Openstaand > 0 AND c.CardStatus <> 5 AND NOT EXISTS (SELECT 1 FROM cardsindemaak m "
    "WHERE m.CardsHandle = c.CardsHandle) ORDER BY " VZ_KLANTNAAM " COLLATE NOCASE, c.KlantID, c.CardDatum, c.CardID";

// ?1 and ?2 are the first and last day, both included, and ?3 is the company. A NULL DatumVoldaan
// fails both comparisons, so undated payments drop out here and are totalled by ZONDER_DATUM_SQL
// instead. The callback reads the columns by position, so a change in their order has to be made
// there too.
constexpr std::string_view BETALINGEN_SQL =
    "SELECT p.UniquePK, p.DatumVoldaan, trim(p.BedragVoldaanVia), p.BedragVoldaan, p.CreditCardsHandle IS NOT NULL, "
    "p.CardsHandle, " VZ_NUMMER ", " VZ_KLANTNAAM " FROM cardpayments p JOIN cards c ON c.CardsHandle = "
    "p.CardsHandle JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardType = 0 AND c.KlantID >= 1 AND "
    VZ_RAPPORT_BEDRIJF("c", "?3") " AND p.DatumVoldaan >= ?1 AND p.DatumVoldaan <= ?2 ORDER BY p.DatumVoldaan, "
    "p.UniquePK";

// The customer's payments without a date, whatever the period (?1 <= ?2 only binds it).
constexpr std::string_view ZONDER_DATUM_SQL =
    "SELECT COUNT(*), IFNULL(SUM(p.BedragVoldaan), 0) FROM cardpayments p JOIN cards c ON c.CardsHandle = "
    "p.CardsHandle WHERE c.CardType = 0 AND c.KlantID >= 1 AND " VZ_RAPPORT_BEDRIJF("c", "?3")
    " AND p.DatumVoldaan IS NULL AND p.CreditCardsHandle IS NULL AND ?1 <= ?2";

// Takes the frame still unchecked, so both callers can hand over the result of rapport_kop and a
// bad frame ends here before any query. The reference day steers only the day count and is echoed
// in the reply; it does not select invoices.
Uitkomst<Json> debiteuren(Db& db, Uitkomst<RapportKop> k, std::string_view peildatum) {
    if (!k) return fout(k.error());
    auto s = db.prepare(DEBITEUREN_SQL);
    if (!s) return fout(rapport_fout(s.error()));
    // The day count runs from the due date, or from the invoice date when there is none: due
    // 2024-03-01 with reference day 2024-03-31 gives 30, and an invoice not yet due gives a
    // negative number.
    s->binden(peildatum, k->bedrijf);
    Json documenten = Json::array();
    auto r = rijen_lezen(*s, [&](const Stmt& s) {
        // Read once for two fields. The query leaves out status 5 but not 17, so those invoices
        // stay in the list and are marked by nietInbaar.
        const std::int64_t status = s.geheel(8);
        documenten.push_back(Json{{"cardsHandle", s.geheel(0)},
                                  {"nummer", tekst_of_leeg(s, 1)},
                                  {"datum", tekst_of_leeg(s, 2)},
                                  {"verval", tekst_of_leeg(s, 3)},
                                  {"klantId", s.geheel(4)},
                                  {"klant", tekst_of_leeg(s, 5)},
                                  {"incl", bedrag(s.getal(6))},
                                  {"open", bedrag(s.getal(7))},
                                  {"status", status},
                                  {"dagen", s.geheel(9)},
                                  {"nietInbaar", status == 17}});
    });
    if (!r) return fout(rapport_fout(r.error()));
    return rapport_samenvoegen(std::move(k->kop),
                               Json{{"peildatum", std::string(peildatum)}, {"documenten", std::move(documenten)}});
}

}  // namespace

Uitkomst<Json> rapport_debiteuren(Db& db, const Json& args) {
    // The frame's checks come before the reference day is read.
    auto k = rapport_kop(db, args);
    if (!k) return fout(k.error());
    // Without 'localtime' SQLite answers in UTC, which at 00:30 in a zone ahead of it is still
    // yesterday, and each day count would be one too low.
    auto s = db.prepare("SELECT date('now', 'localtime')");
    if (!s) return fout(rapport_fout(s.error()));
    auto r = s->stap();
    if (!r) return fout(rapport_fout(r.error()));
    const std::string vandaag = *r ? tekst_of_leeg(*s, 0) : std::string();
    return debiteuren(db, std::move(k), vandaag);
}

// Leaves the clock alone, so the same data and day give the same reply. An error in the frame is
// returned by debiteuren.
Uitkomst<Json> rapport_debiteuren_op(Db& db, const Json& args, std::string_view peildatum) {
    return debiteuren(db, rapport_kop(db, args), peildatum);
}

// Runs three queries in turn and returns the first error, so a caller never gets a partly filled
// reply.
Uitkomst<Json> rapport_betalingen(Db& db, const Json& args) {
    auto k = rapport_kop(db, args);
    if (!k) return fout(k.error());
    Json betalingen = Json::array();
    auto r = rapport_rijen(db, BETALINGEN_SQL, k->van, k->tot, k->bedrijf, [&](const Stmt& s) {
        betalingen.push_back(Json{{"id", s.geheel(0)},
                                  {"datum", tekst_of_leeg(s, 1)},
                                  {"via", tekst_of_leeg(s, 2)},
                                  {"bedrag", bedrag(s.getal(3))},
                                  {"verrekend", s.geheel(4) != 0},
                                  {"cardsHandle", s.geheel(5)},
                                  {"nummer", tekst_of_leeg(s, 6)},
                                  {"klant", tekst_of_leeg(s, 7)}});
    });
    if (!r) return fout(r.error());
    Json zonder_datum;
    // An aggregate without GROUP BY yields one row even when nothing matches, so this becomes a
    // count and amount of 0 and does not stay null.
    r = rapport_rijen(db, ZONDER_DATUM_SQL, k->van, k->tot, k->bedrijf, [&](const Stmt& s) {
        zonder_datum = Json{{"aantal", s.geheel(0)}, {"bedrag", bedrag(s.getal(1))}};
    });
    if (!r) return fout(r.error());
    Json wijzen = Json::array();
    {
        // The default method comes first, the rest by name without regard to case. The list
        // depends on neither period nor company.
        auto s = db.prepare("SELECT Naam FROM betaalwijzen ORDER BY IsStandaard DESC, Naam COLLATE NOCASE");
        if (!s) return fout(rapport_fout(s.error()));
        r = rijen_lezen(*s, [&](const Stmt& s) { wijzen.push_back(tekst_of_leeg(s, 0)); });
        if (!r) return fout(rapport_fout(r.error()));
    }
    return rapport_samenvoegen(std::move(k->kop), Json{{"betalingen", std::move(betalingen)},
                                                       {"betaalwijzen", std::move(wijzen)},
                                                       {"zonderDatum", std::move(zonder_datum)}});
}

}  // namespace vz
