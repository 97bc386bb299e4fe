/*
 * Turns the totals of an earlier invoice into negative rows on a new one.
 * mindering_regels_toevoegen reads those totals once, keeps the VAT groups that count, fills a
 * Termijnregel per group and passes it to termijnregel_invoegen, which does the insert. The
 * running SortOrder goes in as `laatste` and comes back as the result, so a caller can chain
 * several deducted invoices.
 */
#include "termijnen/termijnregels.h"

#include <vector>

#include "termijnen/termijnbedragen.h"
#include "termijnen/termijnteksten.h"
#include "verkoop/berekening.h"

namespace vz {

Uitkomst<void> termijnregel_invoegen(Db& db, const Termijnregel& r) {
    // The argument order must follow the placeholders. ?7 and ?8 are each used twice, so the
    // totals with and without discount cannot differ.
    return db.uitvoeren(
        "INSERT INTO cardlines (CardsHandle, SortOrder, BtwCode, EenheidsBtwPercentage, Omschrijving, Hoeveelheid, "
        "EenheidsPrijsExclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTWzonderKorting, "
        "TotaalPrijsInclBTW, IsDienst, IsExport, CardsHandleInMindering, UserRegelKortingPercentage, "
        "CalculatedRegelKortingsPercentage, KostPrijsExclBTW, KostPrijsInclBTW, Aantekening, ProductCode, Eenheid, "
        "ProductGroep, IsKortingRegel, IsTextRegel, HideOnPrint, IsGeleverd, CardLineType, AangemaaktOp) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?7, ?8, ?8, ?9, ?10, ?11, 0, 0, 0, 0, '', '', '', '', 0, 0, 0, 0, 0, "
        "datetime('now', 'localtime'))",
        r.cards_handle, r.sort_order, r.btw_code, r.pct, r.omschrijving, r.prijs_excl, r.excl, r.incl, r.dienst,
        r.export_, r.in_mindering);
}

Uitkomst<std::int64_t> mindering_regels_toevoegen(Db& db, std::int64_t nieuw, std::int64_t laatste, std::int64_t af,
                                                  std::string_view tekst, Taal taal) {
    auto tot = document_totalen(db, af, VOORSCHOT_VRAAG);
    if (!tot) return fout(tot.error());
    if (!*tot) return fout(document_bestaat_niet());
    // Points into `tot`, which must therefore stay alive and unchanged until the loop below ends.
    std::vector<const BtwGroep*> groepen;
    for (const auto& g : (*tot)->groepen)
        if (btw_groep_telt(g)) groepen.push_back(&g);
    for (const BtwGroep* g : groepen) {
        auto soort = regelsoort_per_btwcode(db, af, g->code);
        if (!soort) return fout(soort.error());
        Termijnregel r;
        r.cards_handle = nieuw;
        // Incremented before use: with `laatste` 5 the first row gets 6.
        r.sort_order = ++laatste;
        r.btw_code = g->code;
        r.pct = g->pct;
        // The count is taken after filtering, so a 21 % group beside an empty one still gets the
        // plain text.
        r.omschrijving = groepen.size() == 1 ? std::string(tekst) : btw_tarief_tekst_haakjes(taal, *g, tekst);
        // A group of 100.00 excl. and 121.00 incl. becomes -100.00 and -121.00.
        r.prijs_excl = -g->excl;
        r.excl = -g->excl;
        r.incl = -g->incl;
        r.dienst = soort->first;
        r.export_ = soort->second;
        r.in_mindering = af;
        if (auto w = termijnregel_invoegen(db, r); !w) return fout(w.error());
    }
    return laatste;
}

}  // namespace vz
