/*
 * Calculates the totals of a sales document per VAT group. Lines are grouped by VAT code and rate,
 * after which the document discount, the deduction lines and the advance scaling are applied in
 * that order; a final invoice then has its advance invoice subtracted. The order of steps and the
 * places where cents are rounded are part of the outcome, so moving either can shift totals by a
 * cent. The reading functions fetch header and lines from the database and feed the same
 * calculation, and the last functions turn groups into labels and JSON.
 */
#include "verkoop/berekening.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <sqlite3.h>

#include "kern/taal.h"

namespace vz {

// ---- roundings ---------------------------------------------------------------------------

double centen(double x) {
    // The division by 0.01 is part of the rule: it decides the half-cent cases exactly as
    // the recorded totals of existing documents were decided.
    double r = x >= 0 ? std::trunc(x / 0.01 + 0.5) / 100 : std::trunc(x / 0.01 - 0.5) / 100;
    // Small negative amounts get here: -0.004 becomes -0.4, then -0.9, which truncates to -0.
    // Returning plain 0 keeps a minus sign from showing up in output.
    return r == 0 ? 0.0 : r;  // never a negative zero
}

// Rounds to four decimals with halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double rond4(double x) {
    double r = std::round(x * 10000) / 10000;
    return r == 0 ? 0.0 : r;
}

// Converts to a 64-bit integer and clamps at the ends, because a cast of a double outside that
// range is undefined in C++. NaN gives 0.
std::int64_t verzadigd(double v) {
    if (std::isnan(v)) return 0;
    constexpr double grens = 9223372036854775808.0;  // 2^63
    // The two tests differ on purpose: 2^63 itself does not fit and is clamped, while -2^63 is
    // exactly the smallest value and may be cast.
    if (v >= grens) return std::numeric_limits<std::int64_t>::max();
    if (v < -grens) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Line amount times discount factor, rounded in two stages: first to a whole number of
// ten-thousandths, then to cents with halves away from zero. 9.99 at 0.85 is 8.4915, so 84915,
// plus 50 is 84965, divided by 100 is 849, giving 8.49. A single rounding could decide cases near
// a half cent differently.
double regelbedrag(double z, double f) {
    std::int64_t n = verzadigd(std::round((z * f) * 10000));
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // Adding the half cent could overflow on a clamped value, so the sum stops at the limit.
    // Negative amounts move the other way, which makes a credit the mirror image of its invoice.
    if (n >= 0)
        n = n > max - 50 ? max : n + 50;
    else
        n = n < min + 50 ? min : n - 50;
    n /= 100;  // truncates toward zero
    double r = static_cast<double>(n) / 100;
    return r == 0 ? 0.0 : r;
}

// The rate in whole hundredths, 5.5 as 550. As an integer key it puts rates that differ by
// floating-point noise in one group.
std::int64_t tariefsleutel(double pct) { return verzadigd(std::round(pct * 100)); }

// Accepts t, 1, -1 and true, in upper or lower case. Other texts are false, also a number such as
// 2, and spaces are not trimmed.
bool vlag_tekst(std::string_view tekst) {
    std::string t(tekst);
    for (auto& ch : t)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return t == "t" || t == "1" || t == "-1" || t == "true";
}

// A flag may be stored as an integer, a real or a text, so the type of the value in this row
// decides how it is read. Null counts as false.
bool vlag_kolom(const Stmt& s, int c) {
    switch (s.soort(c)) {
        case Kolomsoort::geheel: return s.geheel(c) != 0;
        case Kolomsoort::getal: return s.getal(c) != 0;
        case Kolomsoort::tekst: return vlag_tekst(s.tekst_zicht(c));
        default: return false;
    }
}

// ---- the engine ----------------------------------------------------------------------------

namespace {

// Sums over a whole set of lines, across the groups; the x members exclude VAT and the i members
// include it.
struct Lopend {
    double sx = 0, si = 0;  // without discount
    double tx = 0, ti = 0;  // after line discount
};

// The grouping step: adds the lines to m in their order and rounds the four running sums.
void groeperen(BtwGroepen& m, const std::vector<const RekenRegel*>& regels, Lopend& l) {
    for (const RekenRegel* r : regels) {
        // The key uses the rate in hundredths, so a group can hold lines whose exact rates differ
        // slightly.
        GroepSleutel sleutel{r->code, tariefsleutel(r->pct)};
        auto [it, nieuw] = m.try_emplace(sleutel);
        BtwGroep& g = it->second;
        if (nieuw) g.code = r->code;
        // The first line sets the group's rate, but a positive rate replaces one that is not.
        // Rates 0 and 0.004 share key 0, and the group then ends with 0.004 in either order.
        if (r->pct > 0 && !(g.pct > 0))
            g.pct = r->pct;
        else if (g.aantal == 0)
            g.pct = r->pct;
        g.aantal += 1;
        // The discount is held between 0 and 100: 15 gives 0.85, and 120 gives 0 rather than a
        // negative amount.
        double f = 1 - std::min(100.0, std::max(0.0, r->korting)) / 100;
        // Rounded per line before adding, so that the group is the sum of the line amounts in
        // cents. The amounts without discount are added unrounded and rounded later.
        double x = regelbedrag(r->excl_zk, f);
        double i = regelbedrag(r->incl_zk, f);
        g.excl += x;
        g.incl += i;
        l.tx += x;
        l.ti += i;
        g.excl_zk += r->excl_zk;
        g.incl_zk += r->incl_zk;
        l.sx += r->excl_zk;
        l.si += r->incl_zk;
        // With a negative quantity the cost is made negative whatever sign was stored, so a
        // returned item lowers the cost.
        if (r->hoeveelheid < 0) {
            g.kost_excl += centen(-std::fabs(r->kost_excl));
            g.kost_incl += centen(-std::fabs(r->kost_incl));
        } else {
            g.kost_excl += centen(r->kost_excl);
            g.kost_incl += centen(r->kost_incl);
        }
    }
    l.sx = centen(l.sx);
    l.si = centen(l.si);
    l.tx = centen(l.tx);
    l.ti = centen(l.ti);
}

// Adding doubles leaves traces such as 0.30000000000000004; rounding brings the six sums back to
// cents before they are used further.
void zes_afronden(BtwGroep& g) {
    g.excl = centen(g.excl);
    g.incl = centen(g.incl);
    g.excl_zk = centen(g.excl_zk);
    g.incl_zk = centen(g.incl_zk);
    g.kost_excl = centen(g.kost_excl);
    g.kost_incl = centen(g.kost_incl);
}

// Sets one side of a group and derives the other: equal when VAT is zeroed, otherwise
// through the factor r = rate / 100 + 1, rounded to cents.
void incl_zetten(BtwGroep& g, double incl, bool nul) {
    // At 21 percent the factor is 1.21, so 121 including VAT gives 100 excluding. With `nul` both
    // sides are 121.
    g.incl = incl;
    g.excl = nul ? incl : centen(incl / (g.pct / 100 + 1));
}
void excl_zetten(BtwGroep& g, double excl, bool nul) {
    g.excl = excl;
    g.incl = nul ? excl : centen((g.pct / 100 + 1) * excl);
}

}  // namespace

// Returns the groups and, through `sx` and `si`, the line sums without discount. Those two are
// inputs as well: the running sums start from them, so a caller passes 0 for a fresh total.
BtwGroepen totalen_berekenen(const RekenKop& h, const std::vector<RekenRegel>& regels, double& sx,
                             double& si) {
    const bool nul = h.btw_nul();

    // 1. Ordinary lines and deduction lines, each in their own order.
    std::vector<const RekenRegel*> gewoon, mindering;
    gewoon.reserve(regels.size());
    // The groups keep pointers into `regels`, which is therefore not changed during the
    // calculation.
    for (const auto& r : regels) (r.mindering ? mindering : gewoon).push_back(&r);

    BtwGroepen m;
    Lopend l{sx, si, 0, 0};
    groeperen(m, gewoon, l);
    sx = l.sx;
    si = l.si;

    // 3. Document discount factor.
    const double w = h.korting;
    double F = 1;
    if (w <= 0) {
        F = 1;
    } else if (!h.korting_is_bedrag) {
        // 10 percent gives 0.9; a discount over 100 percent stops at 0.
        F = (100 - std::min(w, 100.0)) / 100;
    } else {
        // An amount is measured against the total after line discount, on the side in which the
        // lines were entered.
        double T = h.regels_incl ? l.ti : l.tx;
        // A discount of 50 on 200 gives 0.75, and on -200 as well, since the size is compared and
        // not the sign. A total of 0 gives 1, which avoids dividing by it.
        F = T != 0 ? std::min(1.0, std::max(0.0, (std::fabs(T) - w) / std::fabs(T))) : 1;
    }
    // A percentage is applied to the side without VAT, even when the lines include it.
    const bool incl_kant = h.korting_is_bedrag && h.regels_incl;

    // 4. Per group: cents, VAT zeroed, document discount.
    double dx = 0, di = 0;
    for (auto& [sleutel, g] : m) {
        zes_afronden(g);
        // Without VAT the amounts excluding it are leading. The group's key keeps the original
        // rate while its `pct` becomes 0, so groups that differed in rate stay apart.
        if (nul) {
            g.pct = 0;
            g.incl = g.excl;
            g.incl_zk = g.excl_zk;
        }
        if (F < 1) {
            if (incl_kant)
                incl_zetten(g, centen(F * g.incl), nul);
            else
                excl_zetten(g, centen(F * g.excl), nul);
        }
        zes_afronden(g);
        // The base for the advance in step 6. It is taken here, after the discount and before the
        // deduction lines join.
        dx += g.excl;
        di += g.incl;
    }

    // 5. Deduction lines: grouped apart, never discounted, merged afterwards.
    if (!mindering.empty()) {
        BtwGroepen d;
        Lopend ld;
        groeperen(d, mindering, ld);
        // The line sums do include the deductions, although the discount did not touch them.
        sx = centen(sx + ld.sx);
        si = centen(si + ld.si);
        for (const auto& [sleutel, dg] : d) {
            auto [it, nieuw] = m.try_emplace(sleutel);
            BtwGroep& g = it->second;
            if (nieuw) {
                g.code = dg.code;
                g.pct = dg.pct;
            }
            // A group that exists just because of deductions takes its rate from them.
            if (g.aantal == 0) g.pct = dg.pct;
            g.aantal += dg.aantal;
            g.excl += dg.excl;
            g.incl += dg.incl;
            g.excl_zk += dg.excl_zk;
            g.incl_zk += dg.incl_zk;
            g.kost_excl += dg.kost_excl;
            g.kost_incl += dg.kost_incl;
            // The added deduction may bring VAT back into the group, so the zeroing is repeated
            // after the merge.
            if (nul) {
                g.pct = 0;
                g.incl = g.excl;
                g.incl_zk = g.excl_zk;
            }
            zes_afronden(g);
        }
    }

    // 6. Advance scaling.
    const double a = h.voorschot_waarde;
    // Scales the document down to the part that is asked in advance. Counts, costs and the sums
    // without discount keep the values of the full document.
    if (h.voorschotnota && a > 0) {
        double A;
        if (h.voorschot_is_bedrag) {
            double B = h.regels_incl ? di : dx;
            // An advance of 300 on 1200 gives 0.25. The size of the base is used, and a base of 0
            // leaves the document unscaled.
            A = B != 0 ? a / std::fabs(B) : 1;
        } else {
            A = a / 100;
        }
        // An advance larger than the document does not enlarge it.
        A = std::min(A, 1.0);
        if (A < 1) {
            for (auto& [sleutel, g] : m) {
                if (h.regels_incl)
                    incl_zetten(g, centen(g.incl * A), nul);
                else
                    excl_zetten(g, centen(g.excl * A), nul);
            }
            if (h.voorschot_is_bedrag) {
                double s = 0;
                for (const auto& [sleutel, g] : m) s += h.regels_incl ? g.incl : g.excl;
                // Rounding per group can miss the agreed amount. Three groups of 100 with an
                // advance of 100 become 33.33 each, 99.99 together, so 0.01 is left over.
                double verschil = centen(a - s);
                // At most 1.00 is treated as a rounding remainder. A larger difference has another
                // cause, such as deduction lines outside the base, and is left as it is.
                if (verschil != 0 && std::fabs(verschil) <= 1.00) {
                    BtwGroep* grootste = nullptr;
                    for (auto& [sleutel, g] : m) {
                        double v = std::fabs(h.regels_incl ? g.incl : g.excl);
                        // on equal sizes the later group wins
                        if (!grootste || v >= std::fabs(h.regels_incl ? grootste->incl : grootste->excl))
                            grootste = &g;
                    }
                    // The largest group takes the remainder, where it weighs least; in the example
                    // the last one becomes 33.34, and its other side is derived again.
                    if (grootste) {
                        if (h.regels_incl)
                            incl_zetten(*grootste, grootste->incl + verschil, nul);
                        else
                            excl_zetten(*grootste, grootste->excl + verschil, nul);
                    }
                }
            }
        }
    }
    return m;
}

// Totals for a whole document. `voorschot` holds the header and lines of the advance invoice that
// a final invoice deducts, and is empty in other cases.
DocumentTotalen eindtotalen_berekenen(
    const RekenKop& h, const std::vector<RekenRegel>& regels,
    const std::optional<std::pair<RekenKop, std::vector<RekenRegel>>>& voorschot) {
    double sx = 0, si = 0;
    BtwGroepen m = totalen_berekenen(h, regels, sx, si);

    if (voorschot) {
        // These line sums are not used further: the `regelsom` fields describe the document's own
        // lines.
        double vx = 0, vi = 0;
        BtwGroepen v = totalen_berekenen(voorschot->first, voorschot->second, vx, vi);
        for (const auto& [sleutel, vg] : v) {
            auto [it, nieuw] = m.try_emplace(sleutel);
            BtwGroep& g = it->second;
            // A rate that occurs in the advance alone still gets a group, which starts at 0 and
            // ends negative.
            if (nieuw) {
                g.code = vg.code;
                g.pct = vg.pct;
            }
            // Just the two amounts are reduced. A group of 1000 with 300 in advance ends at 700,
            // while its count, costs and sums without discount stay those of the document itself.
            g.excl -= vg.excl;
            g.incl -= vg.incl;
        }
    }

    DocumentTotalen t;
    double x = 0, i = 0, xz = 0, iz = 0, kx = 0, ki = 0;
    t.groepen.reserve(m.size());
    for (const auto& [sleutel, g] : m) {
        t.aantal += g.aantal;
        x += g.excl;
        i += g.incl;
        xz += g.excl_zk;
        iz += g.incl_zk;
        kx += g.kost_excl;
        ki += g.kost_incl;
        t.groepen.push_back(g);
    }
    t.excl = centen(x);
    t.incl = centen(i);
    t.excl_zk = centen(xz);
    t.incl_zk = centen(iz);
    t.kost_excl = centen(kx);
    t.kost_incl = centen(ki);
    t.regelsom_excl = sx;
    // Without VAT both line sums are the same figure, in line with the groups.
    t.regelsom_incl = h.btw_nul() ? sx : si;
    return t;
}

// Compares recorded totals (r) with two calculated pairs (c and o). Agreement with c gives Klopt;
// agreement with o, or with either pair under the opposite sign, gives OudeRekenwijze.
TotaalControle totalen_vergelijken(double rx, double ri, double cx, double ci, double ox, double oi) {
    // One cent of difference is accepted, with a little room because a cent has no exact double.
    constexpr double tol = 0.0101;
    rx = centen(rx);
    ri = centen(ri);
    ox = centen(ox);
    oi = centen(oi);
    auto bij = [&](double a, double b) { return std::fabs(a) <= tol && std::fabs(b) <= tol; };
    if (bij(rx - cx, ri - ci)) return TotaalControle::Klopt;
    // Adding instead of subtracting tests for the opposite sign: -121 recorded against 121
    // calculated gives 0.
    if (bij(rx - ox, ri - oi) || bij(rx + cx, ri + ci) || bij(rx + ox, ri + oi))
        return TotaalControle::OudeRekenwijze;
    return TotaalControle::Anders;
}

Json controle_uitkomst_serialiseren(TotaalControle c) {
    switch (c) {
        case TotaalControle::Klopt: return "klopt";
        case TotaalControle::OudeRekenwijze: return "oudeRekenwijze";
        case TotaalControle::Anders: break;
    }
    return "anders";
}

// ---- stored documents ----------------------------------------------------------------------

namespace {

// The column order is the one that rekenkop_lezen reads by index. A document without a matching
// company counts as not exempt, through the IFNULL.
constexpr std::string_view SQL_KOP =
    "SELECT c.KortingOpTotaalBedrag, c.KortingOpTotaalBedragType, c.IsShowCardLinesInclBTW, "
    "c.IsBtwVerlegd, "
    "IFNULL((SELECT y.IsVrijgesteldVanBTW FROM company y WHERE y.CompanyID = c.CompanyID), 0), "
    "c.IsVoorschotNota, c.VoorschotType, c.VoorschotValue, c.IsEindNota "
    "FROM cards c WHERE c.CardsHandle = ?1";

// A query that names a missing column fails when it is prepared, so its presence is asked first.
constexpr std::string_view SQL_HEEFT_MINDERING =
    "SELECT EXISTS (SELECT 1 FROM pragma_table_info('cardlines') "
    "WHERE name = 'CardsHandleInMindering')";

// Lines are read in the editor's order, so that the group rate (the first line's) and the
// order of summation are the ones the screen had when it showed the totals.
constexpr std::string_view SQL_REGELS_MINDERING =
    "SELECT BtwCode, EenheidsBtwPercentage, TotaalPrijsExclBTWzonderKorting, "
    "TotaalPrijsInclBTWzonderKorting, Hoeveelheid, KostPrijsExclBTW, KostPrijsInclBTW, "
    "UserRegelKortingPercentage + CalculatedRegelKortingsPercentage, "
    "CardsHandleInMindering IS NOT NULL "
    "FROM cardlines WHERE CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0 "
    "ORDER BY SortOrder, UniquePK";

// The same nine columns with a fixed 0 for the last, so one reading loop serves both queries. Text
// lines are left out in both.
constexpr std::string_view SQL_REGELS_ZONDER =
    "SELECT BtwCode, EenheidsBtwPercentage, TotaalPrijsExclBTWzonderKorting, "
    "TotaalPrijsInclBTWzonderKorting, Hoeveelheid, KostPrijsExclBTW, KostPrijsInclBTW, "
    "UserRegelKortingPercentage + CalculatedRegelKortingsPercentage, 0 "
    "FROM cardlines WHERE CardsHandle = ?1 AND CardLineType = 0 AND IsTextRegel = 0 "
    "ORDER BY SortOrder, UniquePK";

// Stricter than vlag_kolom, for columns that hold a type number: a 2 would count as true there,
// but is not type 1.
bool is_geheel_een(const Stmt& s, int c) { return s.soort(c) == Kolomsoort::geheel && s.geheel(c) == 1; }

}  // namespace

// Two ways of finding nothing are kept apart: an empty optional when the document does not exist,
// and an error when the database fails.
Uitkomst<std::optional<RekenKop>> rekenkop_lezen(Db& db, std::int64_t handle) {
    auto s = db.prepare(SQL_KOP);
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto rij = s->stap();
    if (!rij) return fout(rij.error());
    if (!*rij) return std::optional<RekenKop>{};
    RekenKop k;
    k.korting = s->getal(0);
    k.korting_is_bedrag = is_geheel_een(*s, 1);
    k.regels_incl = vlag_kolom(*s, 2);
    k.verlegd = vlag_kolom(*s, 3);
    k.vrijgesteld = vlag_kolom(*s, 4);
    k.voorschotnota = vlag_kolom(*s, 5);
    k.voorschot_is_bedrag = is_geheel_een(*s, 6);
    k.voorschot_waarde = s->getal(7);
    k.eindnota = vlag_kolom(*s, 8);
    return std::optional<RekenKop>{k};
}

Uitkomst<std::vector<RekenRegel>> rekenregels_lezen(Db& db, std::int64_t handle) {
    auto e = db.prepare(SQL_HEEFT_MINDERING);
    if (!e) return fout(e.error());
    auto er = e->stap();
    if (!er) return fout(er.error());
    const bool met_kolom = *er && e->geheel(0) != 0;
    auto s = db.prepare(met_kolom ? SQL_REGELS_MINDERING : SQL_REGELS_ZONDER);
    if (!s) return fout(s.error());
    s->bind(1, handle);
    std::vector<RekenRegel> regels;
    for (;;) {
        auto rij = s->stap();
        if (!rij) return fout(rij.error());
        if (!*rij) break;
        RekenRegel r;
        // A missing VAT code becomes -1, so that it does not join the lines with code 0, which are
        // labelled as having no VAT.
        r.code = s->is_null(0) ? -1 : s->geheel(0);
        r.pct = s->getal(1);
        r.excl_zk = s->getal(2);
        r.incl_zk = s->getal(3);
        r.hoeveelheid = s->getal(4);
        r.kost_excl = s->getal(5);
        r.kost_incl = s->getal(6);
        // The sum of the user's and the calculated discount; groeperen limits it to the range 0 to
        // 100.
        r.korting = s->getal(7);
        r.mindering = s->geheel(8) != 0;
        regels.push_back(r);
    }
    return regels;
}

// Gathers the full input of a calculation. `voorschot_vraag` is a query with the document's handle
// as ?1 and the handle of its advance invoice as first column; it runs for a final invoice alone.
Uitkomst<std::optional<BerekeningInvoer>> regels_voor_berekening(Db& db, std::int64_t handle,
                                                                 std::string_view voorschot_vraag) {
    auto kop = rekenkop_lezen(db, handle);
    if (!kop) return fout(kop.error());
    if (!*kop) return std::optional<BerekeningInvoer>{};
    auto regels = rekenregels_lezen(db, handle);
    if (!regels) return fout(regels.error());
    BerekeningInvoer uit{**kop, std::move(*regels), std::nullopt};
    if (uit.kop.eindnota) {
        std::optional<std::int64_t> voorschot;
        {
            auto s = db.prepare(voorschot_vraag);
            if (!s) return fout(s.error());
            s->bind(1, handle);
            auto rij = s->stap();
            if (!rij) return fout(rij.error());
            if (*rij) voorschot = s->geheel(0);
        }
        if (voorschot) {
            auto vkop = rekenkop_lezen(db, *voorschot);
            if (!vkop) return fout(vkop.error());
            // When the linked advance invoice has no row, the document is calculated without a
            // deduction instead of failing.
            if (*vkop) {
                auto vregels = rekenregels_lezen(db, *voorschot);
                if (!vregels) return fout(vregels.error());
                uit.voorschot.emplace(**vkop, std::move(*vregels));
            }
        }
    }
    return std::optional<BerekeningInvoer>{std::move(uit)};
}

// Reading and calculating in one call; nothing is stored. An unknown document gives an empty
// optional.
Uitkomst<std::optional<DocumentTotalen>> document_totalen(Db& db, std::int64_t handle,
                                                          std::string_view voorschot_vraag) {
    auto in = regels_voor_berekening(db, handle, voorschot_vraag);
    if (!in) return fout(in.error());
    if (!*in) return std::optional<DocumentTotalen>{};
    const auto& b = **in;
    return std::optional<DocumentTotalen>{eindtotalen_berekenen(b.kop, b.regels, b.voorschot)};
}

// ---- labels --------------------------------------------------------------------------------

std::string btw_soort_tekst(std::int64_t code, double pct) {
    // A code with a name of its own wins over the rate, so code 6 is shown as reverse-charged even
    // when a rate is filled in.
    switch (code) {
        case 6: return std::string(tekst({"Btw verlegd", "VAT reverse-charged", "Steuerschuldumkehr"}));
        case 7:
            return std::string(
                tekst({"Btw verlegd (BE)", "VAT reverse-charged (BE)", "Steuerschuldumkehr (BE)"}));
        case 8:
            return std::string(
                tekst({"ICP levering", "Intra-EU supply", "Innergemeinschaftliche Lieferung"}));
        case 9:
            return std::string(
                tekst({"ICP dienst", "Intra-EU service", "Innergemeinschaftliche Leistung"}));
        case 10:
            return std::string(
                tekst({"Export buiten de EU", "Export outside the EU", "Ausfuhr außerhalb der EU"}));
        case 11: return std::string(tekst({"Privé", "Private", "Privat"}));
        case 12:
            return std::string(tekst({"Inkoop verlegd (EU)", "Purchase reverse-charged (EU)",
                                      "Einkauf Steuerschuldumkehr (EU)"}));
        case 15:
            return std::string(
                tekst({"Btw verlegd (DE)", "VAT reverse-charged (DE)", "Steuerschuldumkehr (DE)"}));
        default: break;
    }
    if (pct > 0) {
        // {fmt} writes the shortest text that reads back as the same double.
        std::string t = fmt::format("{}", pct);
        // The decimal comma is used in all three languages: 5.5 becomes "5,5 %".
        std::replace(t.begin(), t.end(), '.', ',');
        return t + " %";
    }
    // Without a positive rate, code 0 means no VAT. Other codes without a name, such as the -1 of
    // a missing code, are reported as unknown.
    if (code == 0) return std::string(tekst({"Geen btw", "No VAT", "Keine MwSt."}));
    return std::string(tekst({"Btw onbekend", "VAT unknown", "MwSt. unbekannt"}));
}

// VAT is the difference between the two sides and not rate times amount, so the figures add up:
// 121 including and 100 excluding give 21. The rounding removes what the subtraction of doubles
// leaves behind.
Json btw_groep_json(const BtwGroep& g) {
    return Json{{"naam", btw_soort_tekst(g.code, g.pct)},
                {"code", g.code},
                {"pct", g.pct},
                {"excl", g.excl},
                {"btw", centen(g.incl - g.excl)},
                {"incl", g.incl}};
}

}  // namespace vz
