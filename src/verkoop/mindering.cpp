/*
 * Turns the VAT totals of an earlier invoice into negated lines on a new document, with the text
 * and column helpers that go with them. mindering_regels_toevoegen drives the work: it gets the
 * totals from document_totalen, keeps the groups that btw_groep_telt accepts, takes the flags from
 * regelsoort_per_btwcode and stores each line through termijnregel_invoegen. The first error ends
 * the run.
 */
#include "verkoop/mindering.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "verkoop/documentopslag.h"

namespace vz {

bool kolom_mindering_aanwezig(const std::vector<std::string>& namen) {
    return std::find(namen.begin(), namen.end(), "CardsHandleInMindering") != namen.end();
}

std::vector<std::string> kolommen_zonder_mindering(const std::vector<std::string>& namen) {
    std::vector<std::string> uit;
    for (const auto& n : namen)
        if (n != "UniquePK" && n != "CardsHandle" && n != "CardsHandleInMindering") uit.push_back(n);
    return uit;
}

// Half a cent is the border, so amounts that round to 0.00 drop out: 0.004 and -0.004 do not
// count, while -12.50 does because the sign is ignored.
bool btw_groep_telt(const BtwGroep& groep) { return std::fabs(groep.excl) >= 0.005 || std::fabs(groep.incl) >= 0.005; }

Uitkomst<std::pair<bool, bool>> regelsoort_per_btwcode(Db& db, std::int64_t handle, std::int64_t btw_code) {
    // An aggregate without GROUP BY gives one row even when no line matches; MAX is then NULL and
    // IFNULL makes both flags 0.
    auto s = db.prepare(
        "SELECT IFNULL(MAX(IsDienst <> 0), 0), IFNULL(MAX(IsExport <> 0), 0) FROM cardlines\n"
        "WHERE CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0 AND BtwCode = ?2");
    if (!s) return fout(s.error());
    s->binden(handle, btw_code);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::pair<bool, bool>{false, false};
    return std::pair<bool, bool>{s->geheel(0) != 0, s->geheel(1) != 0};
}

namespace {

constexpr Drietal DOCUMENT_WEG{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};

std::string met_decimaalteken(std::string t) {
    if (huidige_taal() != EN) std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

}  // namespace

std::string getal_tekst_kort(double x) {
    // Two decimals are written first so that stripping zeros stops at the point: 100.00 becomes
    // 100. and then 100, never 1.
    std::string t = fmt::format("{:.2f}", x);
    while (!t.empty() && t.back() == '0') t.pop_back();
    while (!t.empty() && t.back() == '.') t.pop_back();
    return met_decimaalteken(std::move(t));
}

std::string btw_tarief_stuk(double pct) {
    return std::string(tekst({"btw", "VAT", "MwSt."})) + " " + getal_tekst_kort(pct) + " %";
}

std::string btw_tarief_tekst_haakjes(Taal taal, const BtwGroep& groep, std::string_view tekst) {
    return met_taal(taal, [&] { return std::string(tekst) + " (" + btw_tarief_stuk(groep.pct) + ")"; });
}

Uitkomst<std::int64_t> mindering_regels_toevoegen(Db& db, std::int64_t nieuw, std::int64_t laatste, std::int64_t af,
                                                  std::string_view tekst, Taal taal) {
    auto tot = document_totalen(db, af, VOORSCHOT_VRAAG);
    if (!tot) return fout(tot.error());
    if (!*tot) return fout(std::string(vz::tekst(DOCUMENT_WEG)));
    // Gathered before any line is written, as the number of groups left decides the text of each
    // line; the pointers look into `tot`, which must outlive the loop.
    std::vector<const BtwGroep*> groepen;
    for (const auto& g : (*tot)->groepen)
        if (btw_groep_telt(g)) groepen.push_back(&g);
    for (const BtwGroep* g : groepen) {
        auto soort = regelsoort_per_btwcode(db, af, g->code);
        if (!soort) return fout(soort.error());
        Termijnregel r;
        r.cards_handle = nieuw;
        // Raised before use: with `laatste` 7 and two groups the lines get 8 and 9, and 9 is
        // returned.
        r.sort_order = ++laatste;
        r.btw_code = g->code;
        r.pct = g->pct;
        r.omschrijving = groepen.size() == 1 ? std::string(tekst) : btw_tarief_tekst_haakjes(taal, *g, tekst);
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
