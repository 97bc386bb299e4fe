/*
 * Reads a document's instalments with the invoice made from each, reads the document itself with
 * its totals, and words the label of an instalment. The rows come from one joined query, after
 * which the open amount is asked separately for each linked invoice. The document's totals are
 * calculated from its lines, whereas an instalment's invoice brings its stored totals. A failing
 * query ends the whole read with its error.
 */
#include "termijnen/termijn.h"

#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// The open amount is not joined in here: a LEFT JOIN of factuurstand on CardsHandle alone
// makes SQLite build the grouped view over every document (openstaand_lezen asks per invoice).
// A day number in CardDatum (older rows) is given as its date.
constexpr std::string_view RIJEN_SQL =
    "SELECT t.TermijnID, t.Volgorde, t.Omschrijving, t.Soort, t.Waarde, t.InclBtw, t.Datum, f.CardsHandle,\n"
    "CASE WHEN f.FullCardID = '' THEN CAST(f.CardID AS TEXT) ELSE f.FullCardID END,\n"
    "CASE WHEN typeof(f.CardDatum) IN ('integer', 'real') THEN date(f.CardDatum + 2415018.5) ELSE f.CardDatum END,\n"
    "f.CardStatus, f.TotaalBedragExclBTW, f.TotaalBedragInclBTW, f.KlantID,\n"
    "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = f.CardsHandle)\n"
    "FROM termijnen t\n"
    "LEFT JOIN cards f ON f.CardsHandle = t.FactuurCardsHandle\n"
    "WHERE t.CardsHandle = ?1 ORDER BY t.Volgorde";

// The columns are read by position in termijn_document_lezen, so a change in their order must be
// made there too.
constexpr std::string_view DOCUMENT_SQL =
    "SELECT CardType, KlantID, CompanyID, CASE WHEN FullCardID = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END,\n"
    "CASE WHEN IFNULL(LanguageID, 0) <= 0 THEN 1 ELSE LanguageID END,\n"
    "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = cards.CardsHandle)\n"
    "FROM cards WHERE CardsHandle = ?1";

constexpr std::string_view OPEN_SQL = "SELECT Openstaand FROM factuurstand WHERE KlantID = ?1 AND CardsHandle = ?2";

// A NULL FullCardID does not match the = '' test in the queries above and comes through as NULL;
// here it becomes an empty string.
std::string tekst_of_leeg(const Stmt& s, int c) { return s.is_null(c) ? std::string() : s.tekst(c); }

}  // namespace

std::string document_bestaat_niet() {
    return std::string(tekst({"Dit document bestaat niet (meer).", "This document no longer exists.",
                              "Dieses Dokument gibt es nicht (mehr)."}));
}

Uitkomst<double> openstaand_lezen(Db& db, std::int64_t klant_id, std::int64_t handle) {
    auto s = db.prepare(OPEN_SQL);
    if (!s) return fout(s.error());
    s->binden(klant_id, handle);
    auto rij = s->stap();
    if (!rij) return fout(rij.error());
    // A row with a NULL amount also gives 0, so the caller cannot tell it from a missing row or
    // from an invoice that is fully paid.
    return *rij && !s->is_null(0) ? s->getal(0) : 0.0;
}

Uitkomst<std::vector<TermijnRij>> termijnrijen_lezen(Db& db, std::int64_t handle) {
    std::vector<TermijnRij> rijen;
    std::vector<std::int64_t> klanten;  // per row with an invoice, its customer
    {
        // The statement lives in its own block and is gone before openstaand_lezen prepares its
        // queries below.
        auto s = db.prepare(RIJEN_SQL);
        if (!s) return fout(s.error());
        s->bind(1, handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            TermijnRij t;
            t.termijn_id = s->geheel(0);
            t.volgorde = s->geheel(1);
            t.omschrijving = s->tekst(2);
            t.soort = s->tekst(3);
            if (!s->is_null(4)) t.waarde = s->getal(4);
            t.incl_btw = s->geheel(5) != 0;
            t.datum = s->tekst_optie(6);
            // The LEFT JOIN gives NULL here both when the instalment has no link and when the link
            // finds no invoice; `factuur` then stays empty.
            if (!s->is_null(7)) {
                TermijnFactuur f;
                f.cards_handle = s->geheel(7);
                f.nummer = tekst_of_leeg(*s, 8);
                f.datum = tekst_of_leeg(*s, 9);
                // A NULL status reads as 0, not 4, so such an invoice counts as invoiced and not
                // as credited.
                f.status = s->is_null(10) ? 0 : s->geheel(10);
                f.excl = s->is_null(11) ? 0 : s->getal(11);
                f.incl = s->is_null(12) ? 0 : s->getal(12);
                f.in_de_maak = s->geheel(14) != 0;
                t.factuur = std::move(f);
                // Pushed only for rows with an invoice, so `klanten` can be shorter than `rijen`;
                // the loop below must skip exactly the same rows.
                klanten.push_back(s->geheel(13));
            }
            rijen.push_back(std::move(t));
        }
    }
    std::size_t k = 0;
    for (auto& t : rijen) {
        if (!t.factuur) continue;
        // k advances only on rows with an invoice. With three rows of which the second and third
        // have one, they take klanten[0] and klanten[1].
        auto open = openstaand_lezen(db, klanten[k++], t.factuur->cards_handle);
        if (!open) return fout(open.error());
        t.factuur->open = *open;
    }
    return rijen;
}

Uitkomst<TermijnDocument> termijn_document_lezen(Db& db, std::int64_t handle) {
    TermijnDocument d;
    d.cards_handle = handle;
    {
        auto s = db.prepare(DOCUMENT_SQL);
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(document_bestaat_niet());
        d.card_type = s->geheel(0);
        d.klant_id = s->geheel(1);
        d.company_id = s->geheel_optie(2);
        d.nummer = tekst_of_leeg(*s, 3);
        d.taal = s->geheel(4);
        d.in_de_maak = s->geheel(5) != 0;
    }
    // Two results are nested here: the outer one is a failed read, the inner one is empty when
    // there is no document to calculate.
    auto in = regels_voor_berekening(db, handle, VOORSCHOT_VRAAG);
    if (!in) return fout(in.error());
    if (!*in) return fout(document_bestaat_niet());
    const auto& b = **in;
    // Calculated anew from the header, the lines and the advance, so the instalments are split
    // over the VAT groups as the document stands now.
    d.totalen = eindtotalen_berekenen(b.kop, b.regels, b.voorschot);
    d.regels_incl = b.kop.regels_incl;
    d.verlegd = b.kop.verlegd;
    d.vrijgesteld = b.kop.vrijgesteld;
    return d;
}

// A stored label of only spaces counts as none: a row with Volgorde 2 then shows "Termijn 2".
// `facturen` matters only for a rest without a label of its own.
std::string termijn_omschrijving(const TermijnRij& rij, bool facturen) {
    std::string eigen(witruimte_bijknippen(rij.omschrijving));
    if (!eigen.empty()) return eigen;
    if (!rij.is_rest())
        return tekst_format({"Termijn {n}", "Instalment {n}", "Rate {n}"}, {{"n", std::to_string(rij.volgorde)}});
    if (facturen) return std::string(tekst({"Eindnota", "Final invoice", "Schlussrechnung"}));
    return std::string(tekst({"Rest", "Remainder", "Rest"}));
}

}  // namespace vz
