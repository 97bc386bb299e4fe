/*
 * Turns invoices, hours, trips and expenses into one kind of fact, RealisatieRegel, and measures
 * those facts against the budgets of a project's parts. project_totalen reads the facts from the
 * database into a list per project; toewijzen then gives each fact to at most one part, and
 * budget_overzicht adds up, compares and signals. Only the reading needs the database: the rest
 * computes on what it is given. Sums are kept unrounded until they are put in a row for display,
 * and the naar_json functions write those rows out as they stand.
 */
#include "uren/budget.h"

#include <algorithm>
#include <cmath>

#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/kalender.h"
#include "kern/taal.h"

namespace vz {

namespace {

// Also used for hours and counts, not just for money.
double centen_af(double v) { return decimaal_afronden(v, 2); }

// The first n bytes of the text when it has them and a character starts right after them.
std::optional<std::string_view> kop(std::string_view t, std::size_t n) {
    // With n = 10, "2024-03-05T10:00" gives "2024-03-05", and a shorter text gives nothing. A byte
    // of the form 10xxxxxx right after the cut continues a UTF-8 character, so cutting there would
    // split it. The result points into the caller's text and must not outlive it.
    if (t.size() < n) return std::nullopt;
    if (t.size() > n && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) return std::nullopt;
    return t.substr(0, n);
}

// The product of hours or trips and that product's group.
struct UrenProducten {
    // Each field is empty when no product is set, or when that product has no group.
    std::optional<std::int64_t> uren, uren_groep, ritten, ritten_groep;
};

// Every query comes in two texts: for all projects, and for one, where the plain equality lets
// SQLite use the project index instead of reading every row.
#define VZ_OMZET_SQL(FILTER) \
    "SELECT c.ProjectID, c.CardsHandle, c.CardDatum, c.TotaalBedragExclBTW, c.KortingOpTotaalBedrag, " \
    "l.TotaalPrijsExclBTW, l.Hoeveelheid, l.ProductID, " \
    "IFNULL(p.ProductGroepID, (SELECT g.ID FROM productgroepen g WHERE g.Naam = l.ProductGroep COLLATE NOCASE " \
    "ORDER BY g.ID LIMIT 1)), l.DatumLevering " \
    "FROM cards c LEFT JOIN cardlines l ON l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 AND l.IsTextRegel = 0 " \
    "LEFT JOIN producten p ON p.ProductID = l.ProductID " \
    "WHERE c.ProjectID > 0 AND " FILTER " AND c.CardType = 0 AND c.CardStatus NOT IN (5, 8) " \
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) " \
    "ORDER BY c.CardsHandle, l.SortOrder"

// Expects a variable `project` where it is used. Both texts mention ?1, so the same bind(1,
// project) fits either: without a project the parameter is NULL and the condition holds for every
// row.
#define VZ_FILTER(KOLOM) (project ? KOLOM " = ?1" : "?1 IS NULL")


// One invoice line. `totaal` is empty when the line has no price, and also for the single row that
// the LEFT JOIN yields for an invoice without matching lines; document_afsluiten drops both.
struct Regel {
    std::optional<double> totaal;
    double hoeveelheid = 0;
    std::optional<std::int64_t> product, groep;
    std::optional<std::string> levering;
};

// The invoice being gathered from consecutive rows of the query, until its last line is in and the
// discount can be spread.
struct Document {
    std::int64_t project = 0;
    std::string datum;
    double totaal = 0, korting = 0;
    std::vector<Regel> regels;
};

// Turns a finished invoice into facts. With a total of 90, a discount and lines of 60 and 40, the
// factor is 0.9 and the lines count for 54 and 36.
void document_afsluiten(Document& d, Realisaties& uit) {
    std::erase_if(d.regels, [](const Regel& r) { return !r.totaal; });
    auto& lijst = uit[d.project];
    if (d.regels.empty()) {
        // Without priced lines the invoice total becomes one fact. It has no product or group, so
        // in rang only a part of the kind `alles` can take it.
        RealisatieRegel e;
        e.soort = RealisatieSoort::omzet;
        e.bedrag = d.totaal;
        e.datum = d.datum;
        e.gefactureerd = true;
        lijst.push_back(std::move(e));
        return;
    }
    double som = 0;
    for (const auto& r : d.regels) som += *r.totaal;
    const double f = korting_factor(d.totaal, d.korting, som);
    for (auto& r : d.regels) {
        RealisatieRegel e;
        e.soort = RealisatieSoort::omzet;
        // Each line is rounded by itself, so the lines together can differ from the invoice total
        // by a few cents.
        e.bedrag = centen_af(*r.totaal * f);
        e.aantal = r.hoeveelheid;
        e.productId = r.product;
        e.productgroepId = r.groep;
        e.gefactureerd = true;
        // Dates are compared as text, year first: an empty date or one such as "0001-01-01" sorts
        // before "1900" and gives way to the invoice date. The date decides which part's period
        // the fact falls in.
        e.datum = r.levering && *r.levering >= "1900" ? *r.levering : d.datum;
        lijst.push_back(std::move(e));
    }
}

// Relies on the query's order by CardsHandle: the lines of one invoice arrive together, and a new
// handle means that the previous invoice is complete. The group of a line is its product's group
// or, failing that, the lowest group id whose name equals the line's group text regardless of
// ASCII case.
Uitkomst<void> omzet_lezen(Db& db, std::optional<std::int64_t> project, Realisaties& uit) {
    auto s = db.prepare(project ? std::string_view(VZ_OMZET_SQL("c.ProjectID = ?1"))
                                : std::string_view(VZ_OMZET_SQL("?1 IS NULL")));
    if (!s) return fout(projectfout(s.error()));
    s->bind(1, project);
    std::optional<Document> doc;
    std::int64_t handle = 0;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r) break;
        const std::int64_t h = s->geheel(1);
        if (!doc || h != handle) {
            if (doc) document_afsluiten(*doc, uit);
            // The invoice's own columns repeat on each of its rows, so checking them on the first
            // row is enough. A NULL here fails the whole read rather than counting as zero.
            if (s->is_null(0) || s->is_null(2) || s->is_null(3) || s->is_null(4))
                return fout(projectfout("NULL in cards " + std::to_string(h)));
            doc = Document{s->geheel(0), s->tekst(2), s->getal(3), s->getal(4), {}};
            handle = h;
        }
        doc->regels.push_back(
            Regel{getal_optie(*s, 5), s->is_null(6) ? 0 : s->getal(6), s->geheel_optie(7), s->geheel_optie(8), s->tekst_optie(9)});
    }
    // No further handle follows the last invoice, so it is closed here; without this its turnover
    // would be lost.
    if (doc) document_afsluiten(*doc, uit);
    return gelukt();
}

Uitkomst<UrenProducten> uren_producten(Db& db) {
    auto s = db.prepare(
        "SELECT c.UrenProductID, (SELECT p.ProductGroepID FROM producten p WHERE p.ProductID = c.UrenProductID), "
        "c.RittenProductID, (SELECT p.ProductGroepID FROM producten p WHERE p.ProductID = c.RittenProductID) "
        "FROM urenconfig c WHERE c.ID = 1");
    if (!s) return fout(projectfout(s.error()));
    auto r = s->stap();
    if (!r) return fout(projectfout(r.error()));
    // Without a settings row the hours and trips still count, but carry no product and can only
    // reach a part of the kind `alles`.
    if (!*r) return UrenProducten{};
    return UrenProducten{s->geheel_optie(0), s->geheel_optie(1), s->geheel_optie(2), s->geheel_optie(3)};
}

// Reads hours first, then trips. Both become facts of the kind `tijd`, and differ in the product
// they carry and in trips having zero hours.
Uitkomst<void> tijd_lezen(Db& db, std::optional<std::int64_t> project, Realisaties& uit) {
    auto uren = tabel_bestaat(db, "uren");
    if (!uren) return fout_als(projectfout(uren.error()), uren.error());
    auto config = tabel_bestaat(db, "urenconfig");
    if (!config) return fout_als(projectfout(config.error()), config.error());
    // If either table is absent there are no time facts at all; trips are then not read either,
    // since their product comes from urenconfig.
    if (!*uren || !*config) return gelukt();
    auto prod = uren_producten(db);
    if (!prod) return fout(prod.error());
    // Hours carry their hours in column 1; trips have none. Both: project, hours, billable
    // amount, invoiced, date.
    auto lezen = [&](std::string sql, std::optional<std::int64_t> product,
                     std::optional<std::int64_t> groep) -> Uitkomst<void> {
        // The texts passed in end in "AND ", and the filter completes the condition.
        auto s = db.prepare(sql + VZ_FILTER("ProjectID"));
        if (!s) return fout(projectfout(s.error()));
        s->bind(1, project);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(projectfout(r.error()));
            if (!*r) break;
            RealisatieRegel e;
            e.soort = RealisatieSoort::tijd;
            e.uren = s->getal(1);
            // Work that is not billable comes out of the query with amount 0, yet its hours still
            // count as used.
            e.bedrag = s->getal(2);
            e.gefactureerd = s->geheel(3) == 1;
            e.datum = s->tekst(4);
            e.productId = product;
            e.productgroepId = groep;
            uit[s->geheel(0)].push_back(std::move(e));
        }
        return gelukt();
    };
    if (auto r = lezen("SELECT ProjectID, Uren, CASE WHEN IsDeclarabel = 1 THEN Bedrag ELSE 0 END, IsGefactureerd, "
                       "Datum FROM uren WHERE ProjectID IS NOT NULL AND ",
                       prod->uren, prod->uren_groep);
        !r)
        return r;
    auto ritten = tabel_bestaat(db, "ritten");
    if (!ritten) return fout_als(projectfout(ritten.error()), ritten.error());
    if (!*ritten) return gelukt();
    return lezen("SELECT ProjectID, 0.0, CASE WHEN IsDeclarabel = 1 THEN Bedrag ELSE 0 END, IsGefactureerd, Datum "
                 "FROM ritten WHERE ProjectID IS NOT NULL AND ",
                 prod->ritten, prod->ritten_groep);
}

// VAT that cannot be deducted is a cost: a line of 100 without and 121 with VAT counts for 100
// when it is deductible and for 121 otherwise, also when the flag is NULL. Project and date come
// from the expense, the cost centre from its line.
Uitkomst<void> kosten_lezen(Db& db, std::optional<std::int64_t> project, Realisaties& uit) {
    auto regels = tabel_bestaat(db, "uitgaveregels");
    if (!regels) return fout_als(projectfout(regels.error()), regels.error());
    if (!*regels) return gelukt();
    auto s = db.prepare(
        "SELECT u.ProjectID, CASE WHEN r.IsBtwAftrekbaar = 1 THEN r.TotaalExclBTW ELSE r.TotaalInclBTW END, "
        "r.KostenplaatsID, u.Datum FROM uitgaveregels r JOIN uitgaven u ON u.ID = r.UitgaveID "
        "WHERE u.ProjectID IS NOT NULL AND " + std::string(VZ_FILTER("u.ProjectID")));
    if (!s) return fout(projectfout(s.error()));
    s->bind(1, project);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r) break;
        RealisatieRegel e;
        e.soort = RealisatieSoort::kosten;
        e.bedrag = s->getal(1);
        e.kostenplaatsId = s->geheel_optie(2);
        e.datum = s->tekst(3);
        uit[s->geheel(0)].push_back(std::move(e));
    }
    return gelukt();
}

// The rank with which the part takes the fact; 0 when it does not.
int rang(const ProjectOnderdeel& o, const RealisatieRegel& r) {
    // The bounds are inclusive and compared as text on the first ten characters, so a time after
    // the date does not push a fact past `tot`. A date too short to compare falls outside a part
    // with a period; a part without bounds ignores the date.
    if (o.van || o.tot) {
        auto d = kop(r.datum, 10);
        if (!d) return 0;
        if (o.van && *d < *o.van) return 0;
        if (o.tot && *d > *o.tot) return 0;
    }
    // Hours and trips count as sales here, so they match on product and group just as invoice
    // lines do.
    const bool verkoop = r.soort != RealisatieSoort::kosten;
    switch (o.soort) {
        case OnderdeelSoort::alles: return 1;
        // The exact product (3) wins over its group (2), which wins over `alles` (1). Testing that
        // the part has a product keeps an empty product on both sides from counting as a match.
        case OnderdeelSoort::product: return verkoop && o.productId && r.productId == o.productId ? 3 : 0;
        case OnderdeelSoort::productgroep:
            return verkoop && o.productgroepId && r.productgroepId == o.productgroepId ? 2 : 0;
        case OnderdeelSoort::kostenplaats:
            return !verkoop && o.kostenplaatsId && r.kostenplaatsId == o.kostenplaatsId ? 2 : 0;
    }
    return 0;
}

// Makes a rounded copy for display; the caller goes on adding with the unrounded values.
Realisatie afgerond(const Realisatie& r) {
    return Realisatie{centen_af(r.gefactureerd), centen_af(r.teFactureren), centen_af(r.uren),
                      centen_af(r.urenOpen),     centen_af(r.aantal),       centen_af(r.kosten)};
}

// The worst measure decides. A forecast above budget gives at least "let", even while usage itself
// is still "ok"; a measure without a budget is skipped, and a row without any is "ok".
void rijsignaal(OnderdeelUitkomst& o) {
    bool over = false, let = false;
    for (const auto* m : {&o.bedrag, &o.uren, &o.aantal, &o.kosten}) {
        if (!*m) continue;
        over = over || (*m)->signaal == "over";
        let = let || (*m)->signaal == "let" || (*m)->prognoseOver;
    }
    o.signaal = over ? "over" : let ? "let" : "ok";
}

// The number picks the measure: 0 amount, 1 hours, 2 count, 3 costs. budget_van and meting_van use
// the same numbering, so the three must stay in step. The amount includes work that is still to be
// invoiced.
double gebruikt(const Realisatie& r, int maat) {
    switch (maat) {
        case 0: return r.gefactureerd + r.teFactureren;
        case 1: return r.uren;
        case 2: return r.aantal;
        default: return r.kosten;
    }
}

// Returns a reference into the part, so the part has to outlive its use.
const std::optional<double>& budget_van(const ProjectOnderdeel& o, int maat) {
    switch (maat) {
        case 0: return o.budgetBedrag;
        case 1: return o.budgetUren;
        case 2: return o.budgetAantal;
        default: return o.budgetKosten;
    }
}

std::optional<BudgetMeting>& meting_van(OnderdeelUitkomst& o, int maat) {
    switch (maat) {
        case 0: return o.bedrag;
        case 1: return o.uren;
        case 2: return o.aantal;
        default: return o.kosten;
    }
}

}  // namespace

// The share of the line prices that remains after a discount on the whole invoice: 90 over lines
// of 100 gives 0.9. A line sum near zero would blow up the division, and a quotient outside 0 to 1
// is no discount; both leave the lines unchanged. A credit of -90 over -100 also gives 0.9.
double korting_factor(double totaal, double korting, double regelsom) {
    if (korting > 0 && std::abs(regelsom) > 0.005) {
        const double q = totaal / regelsom;
        if (q >= 0 && q <= 1) return q;
    }
    return 1;
}

void Realisatie::optellen(const RealisatieRegel& r) {
    switch (r.soort) {
        case RealisatieSoort::omzet:
            gefactureerd += r.bedrag;
            aantal += r.aantal;
            break;
        // Invoiced time adds to the hours but not to any amount: `gefactureerd` is fed by the
        // invoice facts alone, and adding the time as well would count it twice.
        case RealisatieSoort::tijd:
            uren += r.uren;
            if (!r.gefactureerd) {
                urenOpen += r.uren;
                teFactureren += r.bedrag;
            }
            break;
        case RealisatieSoort::kosten: kosten += r.bedrag; break;
    }
}

void Realisatie::optellen(const Realisatie& r) {
    gefactureerd += r.gefactureerd;
    teFactureren += r.teFactureren;
    uren += r.uren;
    urenOpen += r.urenOpen;
    aantal += r.aantal;
    kosten += r.kosten;
}

// Without a project all projects are read. A project without facts has no entry in the result, and
// one failed query discards everything, so a caller never gets totals with a category missing.
Uitkomst<Realisaties> project_totalen(Db& db, std::optional<std::int64_t> project) {
    Realisaties uit;
    if (auto r = omzet_lezen(db, project, uit); !r) return fout(r.error());
    if (auto r = tijd_lezen(db, project, uit); !r) return fout(r.error());
    if (auto r = kosten_lezen(db, project, uit); !r) return fout(r.error());
    return uit;
}

Toewijzing toewijzen(const std::vector<ProjectOnderdeel>& onderdelen, const std::vector<RealisatieRegel>& regels) {
    Toewijzing t;
    // Results keep the index of their part, which budget_overzicht relies on; a part that gets no
    // facts keeps its empty result.
    t.onderdelen.resize(onderdelen.size());
    for (const auto& r : regels) {
        int beste = 0;
        std::size_t waar = 0;
        for (std::size_t i = 0; i < onderdelen.size(); ++i) {
            const int g = rang(onderdelen[i], r);
            // Strictly greater, so between equal ranks the earlier part wins and the order of the
            // parts matters. With two parts for the same product, the second only gets facts that
            // the first one's period excludes.
            if (g > beste) {
                beste = g;
                waar = i;
            }
        }
        if (beste > 0) {
            t.onderdelen[waar].optellen(r);
        } else {
            t.niet_ingedeeld.optellen(r);
            ++t.aantal_niet_ingedeeld;
        }
    }
    return t;
}

// Text after the first ten characters is ignored. The validity check comes before the digits are
// read, since the arithmetic assumes a digit in each position.
std::optional<std::int64_t> dagnummer(std::string_view datum) {
    auto d = kop(datum, 10);
    if (!d || !iso_datum_geldig(*d)) return std::nullopt;
    auto getal = [&](std::size_t van, std::size_t n) {
        std::int64_t v = 0;
        for (std::size_t i = van; i < van + n; ++i) v = v * 10 + ((*d)[i] - '0');
        return v;
    };
    return dagen_sinds_1970(getal(0, 4), static_cast<unsigned>(getal(5, 2)), static_cast<unsigned>(getal(8, 2))) +
           DAGNUMMER_1970;
}

// The share of the period that has passed, counting both the first and the last day. From
// 2024-01-01 to 2024-01-10, the 5th is 5 of 10 days, so 50.0. Before the start it is 0, from the
// last day on 100.
std::optional<double> tijd_pct(const std::optional<std::string>& start, const std::optional<std::string>& eind,
                               const std::optional<std::string>& vandaag) {
    if (!start || !eind || !vandaag) return std::nullopt;
    auto s = dagnummer(*start), e = dagnummer(*eind), t = dagnummer(*vandaag);
    // Refusing an end before the start also keeps the day count at 1 or more, so the division
    // below cannot be by zero.
    if (!s || !e || !t || *e < *s) return std::nullopt;
    const std::int64_t totaal = *e - *s + 1;
    const std::int64_t verstreken = std::clamp<std::int64_t>(*t - *s + 1, 0, totaal);
    return std::round(static_cast<double>(verstreken) / static_cast<double>(totaal) * 100 * 10) / 10;
}

// `b` is the budget, `s` the usage, `w` the warning percentage and `t` the percentage of time
// passed. With 1000, 850, 80 and 50, usage is 85%, so "let", and the forecast is 850 / 50 * 100 =
// 1700, which is over budget.
BudgetMeting budget_meting(double b, double s, double w, std::optional<double> t) {
    BudgetMeting m;
    // Any usage on a zero budget gives the fixed 999, which reads as over budget; no usage gives
    // 0.
    const double p = b > 0 ? s / b * 100 : s > 0 ? 999 : 0;
    // The small margins absorb floating-point error, so a budget used up exactly is not "over". A
    // warning level above 100 is taken as 100, and 0 turns the warning off.
    if (p > 100.000000001)
        m.signaal = "over";
    else if (w > 0 && p + 0.000000001 >= std::min(w, 100.0))
        m.signaal = "let";
    else
        m.signaal = "ok";
    // Extrapolating needs some elapsed time: below 10% a single fact would swing the forecast, and
    // at 0 it would divide by zero. Once the time is up there is nothing left to forecast.
    if (t && *t >= 10 && *t < 100) {
        m.prognose = std::round(s / *t * 100 * 100) / 100;
        m.prognoseOver = *m.prognose > b + 0.005;
    }
    // Rounding comes after the signal is set. Usage of 1000.01 on 1000 is therefore "over"
    // although the percentage shows 100.0.
    m.budget = centen_af(b);
    m.verbruikt = centen_af(s);
    m.rest = centen_af(b - s);
    m.pct = std::round(p * 10) / 10;
    return m;
}

ProjectBudget budget_overzicht(const std::vector<ProjectOnderdeel>& onderdelen,
                               const std::vector<RealisatieRegel>& regels, std::optional<double> tijd,
                               std::string_view vandaag) {
    ProjectBudget uit;
    const Toewijzing t = toewijzen(onderdelen, regels);
    // Starts with the unallocated facts and gains each part below, so the total covers every fact
    // once.
    Realisatie totaal = t.niet_ingedeeld;
    // Usage per measure, taken only from parts that have a budget for that measure. If one part
    // uses 30 of 40 hours and another uses 20 hours without a budget, the total measures 30
    // against 40, while its realised hours show 50.
    Realisatie groep[4];
    double budgetten[4] = {0, 0, 0, 0};
    bool begroot[4] = {false, false, false, false};
    std::optional<double> kleinste_w;
    const std::optional<std::string> heden = vandaag.empty() ? std::nullopt : std::optional<std::string>(vandaag);
    for (std::size_t i = 0; i < onderdelen.size(); ++i) {
        const auto& o = onderdelen[i];
        const auto& r = t.onderdelen[i];
        totaal.optellen(r);
        OnderdeelUitkomst rij;
        rij.id = o.id;
        rij.naam = o.naam;
        rij.van = o.van;
        rij.tot = o.tot;
        rij.realisatie = afgerond(r);
        // A part with both dates is forecast on its own period, others on the time passed to the
        // caller. With an empty `vandaag`, a part with its own period gets no forecast.
        const std::optional<double> eigen_t = o.van && o.tot ? tijd_pct(o.van, o.tot, heden) : tijd;
        for (int maat = 0; maat < 4; ++maat) {
            const auto& b = budget_van(o, maat);
            if (!b) continue;
            meting_van(rij, maat) = budget_meting(*b, gebruikt(r, maat), o.waarschuwingPct, eigen_t);
            groep[maat].optellen(r);
            budgetten[maat] += *b;
            begroot[maat] = true;
        }
        // The total warns at the lowest level set on any part; levels of 0 do not take part.
        if (o.waarschuwingPct > 0 && (!kleinste_w || o.waarschuwingPct < *kleinste_w)) kleinste_w = o.waarschuwingPct;
        rijsignaal(rij);
        uit.onderdelen.push_back(std::move(rij));
    }
    // Tests the number of facts and not their amounts, so facts that cancel out to zero still show
    // up. This row has no budget and no id.
    if (t.aantal_niet_ingedeeld > 0) {
        OnderdeelUitkomst rij;
        rij.naam = tekst({"Niet ingedeeld", "Not allocated", "Nicht zugeordnet"});
        rij.realisatie = afgerond(t.niet_ingedeeld);
        uit.onderdelen.push_back(std::move(rij));
    }
    uit.totaal.naam = tekst({"Totaal", "Total", "Gesamt"});
    uit.totaal.realisatie = afgerond(totaal);
    for (int maat = 0; maat < 4; ++maat)
        if (begroot[maat])
            meting_van(uit.totaal, maat) =
                budget_meting(budgetten[maat], gebruikt(groep[maat], maat), kleinste_w.value_or(0), tijd);
    rijsignaal(uit.totaal);
    // A part in trouble must not hide behind a total that is fine, so the total rises to "let",
    // but not to "over", which it only gets from its own measures.
    if (uit.totaal.signaal == "ok" &&
        std::any_of(uit.onderdelen.begin(), uit.onderdelen.end(), [](const auto& o) { return o.signaal != "ok"; }))
        uit.totaal.signaal = "let";
    // Counts invoiced turnover only; work still to be invoiced is left out. It uses the unrounded
    // sums.
    uit.resultaat = std::round((totaal.gefactureerd - totaal.kosten) * 100) / 100;
    uit.tijdPct = tijd;
    // The unrounded total, kept beside the rounded one so that further adding does not pile up
    // rounding differences.
    uit.bruto = totaal;
    return uit;
}

Json naar_json(const Realisatie& r) {
    return Json{{"gefactureerd", r.gefactureerd}, {"teFactureren", r.teFactureren}, {"uren", r.uren},
                {"urenOpen", r.urenOpen},         {"aantal", r.aantal},             {"kosten", r.kosten}};
}

Json naar_json(const BudgetMeting& m) {
    return Json{{"budget", m.budget}, {"verbruikt", m.verbruikt}, {"rest", m.rest},
                {"pct", m.pct},       {"signaal", m.signaal},     {"prognose", optie_json(m.prognose)},
                {"prognoseOver", m.prognoseOver}};
}

// A measure without a budget is written as null, which keeps it distinct from a budget of zero.
// The keys are always present.
Json naar_json(const OnderdeelUitkomst& o) {
    auto meting = [](const std::optional<BudgetMeting>& m) { return m ? naar_json(*m) : Json(nullptr); };
    return Json{{"id", o.id ? Json(*o.id) : Json(nullptr)},
                {"naam", o.naam},
                {"realisatie", naar_json(o.realisatie)},
                {"bedrag", meting(o.bedrag)},
                {"uren", meting(o.uren)},
                {"aantal", meting(o.aantal)},
                {"kosten", meting(o.kosten)},
                {"van", o.van ? Json(*o.van) : Json(nullptr)},
                {"tot", o.tot ? Json(*o.tot) : Json(nullptr)},
                {"signaal", o.signaal}};
}

Json naar_json(const ProjectBudget& b) {
    Json rijen = Json::array();
    for (const auto& o : b.onderdelen) rijen.push_back(naar_json(o));
    return Json{{"onderdelen", std::move(rijen)},
                {"totaal", naar_json(b.totaal)},
                {"tijdPct", optie_json(b.tijdPct)},
                {"resultaat", b.resultaat}};
}

}  // namespace vz
