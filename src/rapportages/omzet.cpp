// The turnover reports and profit and loss: grouped sums for the period and the same period
// one year earlier, walked in the order the screen shows them.
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "kern/utf8.h"
#include "rapportages/rapport_kop.h"
#include "rapportages/omzet.h"

namespace vz {

namespace {

// The sums of one group of documents.
struct Documentsom {
    // Stays empty in the month report, where the map key already names the group; only the
    // customer report fills it.
    std::string naam;
    // Credit notes are counted in both: documents of 100, 50 and -20 give 3 in facturen and 1 in
    // credit. A document counts as credit by its negative total including VAT, so one without a
    // total counts in facturen only.
    std::int64_t facturen = 0, credit = 0;
    double excl = 0, incl = 0;
};

// Runs a grouped statement whose columns are: key, then what `lees` reads; for both periods.
template <class Sleutel, class Waarde, class F>
Uitkomst<std::pair<std::map<Sleutel, Waarde>, std::map<Sleutel, Waarde>>> twee_perioden(
    Db& db, std::string_view sql, const RapportKop& k, const std::string& vorig_van, const std::string& vorig_tot,
    F&& lees) {
    // The first map is the chosen period, the second the same period one year earlier. A group
    // without documents in a period has no entry there, so callers must look up both maps and
    // supply zeros themselves.
    std::pair<std::map<Sleutel, Waarde>, std::map<Sleutel, Waarde>> uit;
    for (auto* doel : {&uit.first, &uit.second}) {
        const bool nu = doel == &uit.first;
        // The callback writes straight into the map of the period being read. Both runs bind the
        // same company, so the two maps differ in dates alone.
        auto r = rapport_rijen(db, sql, nu ? k.van : vorig_van, nu ? k.tot : vorig_tot, k.bedrijf,
                               [&](const Stmt& s) { lees(s, *doel); });
        // A failure in either period drops both maps; a report never compares against half an
        // answer.
        if (!r) return fout(r.error());
    }
    return uit;
}

// The first seven characters of a date, "2024-03" of "2024-03-15", are the key, and rapport_omzet
// formats its month keys in the same shape to find them. Months without documents give no row
// here.
constexpr std::string_view MAANDEN_SQL =
    "SELECT substr(c.CardDatum, 1, 7), COUNT(*), SUM(CASE WHEN c.TotaalBedragInclBTW < 0 THEN 1 ELSE 0 END), "
    "IFNULL(SUM(c.TotaalBedragExclBTW), 0), IFNULL(SUM(c.TotaalBedragInclBTW), 0) FROM cards c WHERE " VZ_OMZETFILTER
    " GROUP BY 1";

// The inner join leaves out a document whose customer row does not exist, while MAANDEN_SQL does
// count it. An empty company name falls back to the full name.
constexpr std::string_view KLANTEN_SQL =
    "SELECT c.KlantID, IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam), COUNT(*), SUM(CASE WHEN "
    "c.TotaalBedragInclBTW < 0 THEN 1 ELSE 0 END), IFNULL(SUM(c.TotaalBedragExclBTW), 0), "
    "IFNULL(SUM(c.TotaalBedragInclBTW), 0) FROM cards c JOIN klanten k ON k.KlantID = c.KlantID WHERE " VZ_OMZETFILTER
    " GROUP BY c.KlantID";

// From the documents of the period to their lines (CROSS JOIN keeps that order), not from all
// lines through the product index to their documents.
constexpr std::string_view PRODUCTEN_SQL =
    "SELECT l.ProductID, IFNULL(MAX(p.ProductCode), ''), IFNULL(MAX(p.Omschrijving), ''), IFNULL(MAX(g.Naam), ''), "
    "IFNULL(MAX(p.Eenheid), ''), COUNT(DISTINCT c.CardsHandle), IFNULL(SUM(l.Hoeveelheid), 0), "
    "IFNULL(SUM(l.TotaalPrijsExclBTW), 0), IFNULL(SUM(l.KostPrijsExclBTW), 0) FROM cards c CROSS JOIN cardlines l "
    "ON l.CardsHandle = c.CardsHandle LEFT JOIN producten p ON p.ProductID = l.ProductID LEFT JOIN productgroepen g ON "
    "g.ID = p.ProductGroepID WHERE " VZ_OMZETFILTER
    " AND l.CardLineType = 0 AND l.IsTextRegel = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0 GROUP BY l.ProductID";

// Takes exactly the advance invoices that PRODUCTEN_SQL skips, so no document is counted by both.
// Without GROUP BY it gives one row even when nothing matches, with count 0.
constexpr std::string_view VOORSCHOT_SQL =
    "SELECT COUNT(*), IFNULL(SUM(c.TotaalBedragExclBTW), 0) FROM cards c WHERE " VZ_OMZETFILTER
    " AND IFNULL(c.IsVoorschotNota, 0) <> 0";

// Sums document totals, not lines, and includes the advance invoices. Like VOORSCHOT_SQL it gives
// one row for an empty period.
constexpr std::string_view OMZET_SQL =
    "SELECT COUNT(*), IFNULL(SUM(c.TotaalBedragExclBTW), 0) FROM cards c WHERE " VZ_OMZETFILTER;

// VAT that cannot be deducted is a cost as well: a line of 100 excluding and 121 including VAT
// adds 100 to the fourth column and, when IsBtwAftrekbaar is 0, 21 to the fifth. A NULL flag adds
// nothing there. Lines without a cost centre fall into one NULL group, and a line whose cost
// centre row is gone keeps its id with an empty name.
constexpr std::string_view KOSTEN_SQL =
    "SELECT r.KostenplaatsID, IFNULL(MAX(k.Naam), ''), COUNT(*), IFNULL(SUM(r.TotaalExclBTW), 0), "
    "IFNULL(SUM(CASE WHEN r.IsBtwAftrekbaar = 0 THEN r.TotaalInclBTW - r.TotaalExclBTW ELSE 0 END), 0) FROM "
    "uitgaveregels r JOIN uitgaven u ON u.ID = r.UitgaveID LEFT JOIN kostenplaatsen k ON k.ID = r.KostenplaatsID "
    "WHERE " VZ_RAPPORT_BEDRIJF("u", "?3") " AND u.Datum >= ?1 AND u.Datum <= ?2 GROUP BY r.KostenplaatsID";

// The key of a group that may be "none" (lines without product or cost centre): none first.
using Groep = std::optional<std::int64_t>;
// NULL is tested before the number is read, so that "no product" or "no cost centre" stays a group
// of its own and cannot merge with an id 0.
Groep groep(const Stmt& s, int c) { return s.is_null(c) ? Groep{} : Groep{s.geheel(c)}; }
Json groep_json(const Groep& g) { return g ? Json(*g) : Json(nullptr); }

// Every report here ends through this, so the reply shows which earlier dates the vorig figures
// cover. The kop is copied and the report's own keys are laid over it.
Json vorig_periode(const RapportKop& k, const std::string& vv, const std::string& vt, Json eigen) {
    eigen["vorigVan"] = vv;
    eigen["vorigTot"] = vt;
    return rapport_samenvoegen(k.kop, std::move(eigen));
}

}  // namespace

// Answers one row per calendar month from the start month through the end month, also for months
// without documents, since a gap in the query result would otherwise be a gap on the screen.
Uitkomst<Json> rapport_omzet(Db& db, const Json& args) {
    auto k = rapport_kop(db, args);
    if (!k) return fout(k.error());
    // Each bound moves back by itself: 2023-03-01 to 2024-02-29 is compared with 2022-03-01 to
    // 2023-02-28.
    const std::string vv = vorig_jaar_datum(k->van), vt = vorig_jaar_datum(k->tot);
    auto sommen = twee_perioden<std::string, Documentsom>(
        db, MAANDEN_SQL, *k, vv, vt, [](const Stmt& s, std::map<std::string, Documentsom>& m) {
            m[tekst_of_leeg(s, 0)] = Documentsom{{}, s.geheel(1), s.geheel(2), s.getal(3), s.getal(4)};
        });
    if (!sommen) return fout(sommen.error());
    const auto& [nu, vorig] = *sommen;

    // Does not test for digits: it relies on datum_argument, which let only "dddd-dd-dd" through.
    auto deel = [](std::string_view t, std::size_t van, std::size_t n) {
        std::int64_t x = 0;
        for (char c : t.substr(van, n)) x = x * 10 + (c - '0');
        return x;
    };
    // The day is ignored for the walk, but the query still applies it: from 2024-03-15 the first
    // row is "2024-03" and holds only the documents from the 15th on.
    std::int64_t jaar = deel(k->van, 0, 4), maand = deel(k->van, 5, 2);
    const std::string eind = k->tot.substr(0, 7);
    Json maanden = Json::array();
    for (;;) {
        const std::string sleutel = fmt::format("{:04}-{:02}", jaar, maand);
        // Comparing as text gives calendar order because year and month are padded with zeros. The
        // size test caps the reply at 1201 months, however far apart the dates are.
        if (sleutel > eind || maanden.size() > 1200) break;
        const std::string vorige = fmt::format("{:04}-{:02}", jaar - 1, maand);
        // Stands in for a month missing from a map; it must live as long as the references a and b
        // below.
        const Documentsom leeg;
        auto n = nu.find(sleutel);
        auto v = vorig.find(vorige);
        const Documentsom& a = n == nu.end() ? leeg : n->second;
        const Documentsom& b = v == vorig.end() ? leeg : v->second;
        // The VAT is rounded from the unrounded difference, not from two amounts already rounded.
        maanden.push_back(Json{{"maand", sleutel},
                               {"facturen", a.facturen},
                               {"credit", a.credit},
                               {"excl", bedrag(a.excl)},
                               {"btw", bedrag(a.incl - a.excl)},
                               {"incl", bedrag(a.incl)},
                               {"vorigFacturen", b.facturen},
                               {"vorigExcl", bedrag(b.excl)},
                               {"vorigIncl", bedrag(b.incl)}});
        // December rolls over: from 2024-12 the month becomes 13, is set to 1 and the year becomes
        // 2025.
        if (++maand > 12) maand = 1, ++jaar;
    }
    return vorig_periode(*k, vv, vt, Json{{"maanden", std::move(maanden)}});
}

// Lists every customer found in either period, so one who bought only last year still appears,
// with zeros for the current figures.
Uitkomst<Json> rapport_klanten(Db& db, const Json& args) {
    auto k = rapport_kop(db, args);
    if (!k) return fout(k.error());
    const std::string vv = vorig_jaar_datum(k->van), vt = vorig_jaar_datum(k->tot);
    auto sommen = twee_perioden<std::int64_t, Documentsom>(
        db, KLANTEN_SQL, *k, vv, vt, [](const Stmt& s, std::map<std::int64_t, Documentsom>& m) {
            m[s.geheel(0)] = Documentsom{tekst_of_leeg(s, 1), s.geheel(2), s.geheel(3), s.getal(4), s.getal(5)};
        });
    if (!sommen) return fout(sommen.error());
    // These maps own the sums that the pointers in alle refer to, so they must outlive it and stay
    // unchanged until the rows are built.
    auto [nu, vorig] = std::move(*sommen);
    // First points at the current sums, second at last year's. A new entry starts with two null
    // pointers, and null then means no documents in that period.
    std::map<std::int64_t, std::pair<const Documentsom*, const Documentsom*>> alle;
    for (const auto& [id, s] : nu) alle[id].first = &s;
    for (const auto& [id, s] : vorig) alle[id].second = &s;
    std::vector<Json> rijen;
    rijen.reserve(alle.size());
    const Documentsom leeg;
    // Each entry has at least one pointer set, so the name can come from last year when the
    // current period has none.
    for (const auto& [id, p] : alle) {
        const Documentsom& a = p.first ? *p.first : leeg;
        const Documentsom& b = p.second ? *p.second : leeg;
        rijen.push_back(Json{{"id", id},
                             {"naam", p.first ? a.naam : b.naam},
                             {"facturen", a.facturen},
                             {"credit", a.credit},
                             {"excl", bedrag(a.excl)},
                             {"incl", bedrag(a.incl)},
                             {"vorigFacturen", b.facturen},
                             {"vorigExcl", bedrag(b.excl)}});
    }
    // Sorts on the rounded amounts: customers whose turnover differs by less than shows in cents
    // are tied and fall through to last year's amount, then the name.
    rijen_sorteren_excl_naam(rijen);
    return vorig_periode(*k, vv, vt, Json{{"klanten", Json(std::move(rijen))}});
}

namespace {

struct Productsom {
    std::string code, naam, groep, eenheid;
    std::int64_t facturen = 0;
    double aantal = 0, excl = 0, kostprijs = 0;
};

// The line sums of one period plus its advance invoices under the group without a product.
Uitkomst<std::map<Groep, Productsom>> productsommen(Db& db, std::string_view van, std::string_view tot,
                                                    std::int64_t bedrijf) {
    // Ordered by product id, with the group without a product first.
    std::map<Groep, Productsom> m;
    auto r = rapport_rijen(db, PRODUCTEN_SQL, van, tot, bedrijf, [&](const Stmt& s) {
        m[groep(s, 0)] = Productsom{tekst_of_leeg(s, 1), tekst_of_leeg(s, 2), tekst_of_leeg(s, 3), tekst_of_leeg(s, 4),
                                    s.geheel(5),         s.getal(6),         s.getal(7),         s.getal(8)};
    });
    if (!r) return fout(r.error());
    // Must run after the line sums: that callback assigns whole entries and would overwrite the
    // advance invoices added here.
    r = rapport_rijen(db, VOORSCHOT_SQL, van, tot, bedrijf, [&](const Stmt& s) {
        // The aggregate gives a row even without advance invoices; without this test an empty
        // group without a product would show up in the report.
        if (s.geheel(0) <= 0) return;
        // Adds to the product-less lines or starts a new entry from zero. With 2 invoices worth
        // 300 there and one advance invoice of 500, the group ends at 3 invoices and 800; quantity
        // and cost price are left alone.
        auto& g = m[Groep{}];
        g.facturen += s.geheel(0);
        g.excl += s.getal(1);
    });
    if (!r) return fout(r.error());
    return m;
}

}  // namespace

// Joins the product sums of both periods like rapport_klanten, but only the turnover of last year
// is answered per product.
Uitkomst<Json> rapport_producten(Db& db, const Json& args) {
    auto k = rapport_kop(db, args);
    if (!k) return fout(k.error());
    const std::string vv = vorig_jaar_datum(k->van), vt = vorig_jaar_datum(k->tot);
    auto nu = productsommen(db, k->van, k->tot, k->bedrijf);
    if (!nu) return fout(nu.error());
    auto vorig = productsommen(db, vv, vt, k->bedrijf);
    if (!vorig) return fout(vorig.error());
    std::map<Groep, std::pair<const Productsom*, const Productsom*>> alle;
    for (const auto& [id, s] : *nu) alle[id].first = &s;
    for (const auto& [id, s] : *vorig) alle[id].second = &s;
    std::vector<Json> rijen;
    rijen.reserve(alle.size());
    const Productsom leeg;
    for (const auto& [id, p] : alle) {
        const Productsom& a = p.first ? *p.first : leeg;
        // When the current period has no entry the previous one must exist, as alle is filled from
        // these two maps alone.
        const Productsom& t = p.first ? *p.first : *p.second;  // the texts
        // The quantity is rounded to three decimals, 2.00049 becoming 2, and adding 0.0 turns a
        // negative zero into a plain one.
        rijen.push_back(Json{{"id", groep_json(id)},
                             {"code", t.code},
                             {"naam", t.naam},
                             {"groep", t.groep},
                             {"eenheid", t.eenheid},
                             {"facturen", a.facturen},
                             {"aantal", std::round(a.aantal * 1000) / 1000 + 0.0},
                             {"excl", bedrag(a.excl)},
                             {"kostprijs", bedrag(a.kostprijs)},
                             {"vorigExcl", bedrag(p.second ? p.second->excl : 0.0)}});
    }
    rijen_sorteren_excl_naam(rijen);
    double factuur_excl = 0;
    // The turnover by document totals, read separately because the sum of the product rows comes
    // from lines and may differ from it.
    auto r = rapport_rijen(db, OMZET_SQL, k->van, k->tot, k->bedrijf, [&](const Stmt& s) { factuur_excl = s.getal(1); });
    if (!r) return fout(r.error());
    return vorig_periode(*k, vv, vt, Json{{"producten", Json(std::move(rijen))}, {"factuurExcl", bedrag(factuur_excl)}});
}

namespace {

// The two amounts stay apart so the reply can show the non-deductible VAT by itself; the cost is
// their sum.
struct Kostensom {
    std::string naam;
    std::int64_t regels = 0;
    double excl = 0, niet_aftrekbaar = 0;
};

}  // namespace

// Puts turnover from the documents beside costs from the expense lines per cost centre, each for
// both periods. It answers the parts and computes no profit.
Uitkomst<Json> rapport_winst(Db& db, const Json& args) {
    auto k = rapport_kop(db, args);
    if (!k) return fout(k.error());
    const std::string vv = vorig_jaar_datum(k->van), vt = vorig_jaar_datum(k->tot);

    std::int64_t facturen = 0, vorig_facturen = 0;
    double excl = 0, vorig_excl = 0;
    // OMZET_SQL has no key column, so it is run once per period here instead of through
    // twee_perioden.
    auto r = rapport_rijen(db, OMZET_SQL, k->van, k->tot, k->bedrijf, [&](const Stmt& s) {
        facturen = s.geheel(0);
        excl = s.getal(1);
    });
    if (!r) return fout(r.error());
    r = rapport_rijen(db, OMZET_SQL, vv, vt, k->bedrijf, [&](const Stmt& s) {
        vorig_facturen = s.geheel(0);
        vorig_excl = s.getal(1);
    });
    if (!r) return fout(r.error());

    auto sommen = twee_perioden<Groep, Kostensom>(
        db, KOSTEN_SQL, *k, vv, vt, [](const Stmt& s, std::map<Groep, Kostensom>& m) {
            m[groep(s, 0)] = Kostensom{tekst_of_leeg(s, 1), s.geheel(2), s.getal(3), s.getal(4)};
        });
    if (!sommen) return fout(sommen.error());
    const auto& [nu, vorig] = *sommen;

    // Named cost centres by their lower-cased name (then their id), the lines without one last.
    struct Sleutel {
        Groep id;
        // Worked out once per row, so the sort does not lower the names again at each comparison.
        std::string klein;
        const Kostensom* nu;
        const Kostensom* vorig;
    };
    std::map<Groep, std::pair<const Kostensom*, const Kostensom*>> alle;
    for (const auto& [id, s] : nu) alle[id].first = &s;
    for (const auto& [id, s] : vorig) alle[id].second = &s;
    std::vector<Sleutel> sleutels;
    for (const auto& [id, p] : alle)
        sleutels.push_back({id, naar_kleine_letters((p.first ? p.first : p.second)->naam), p.first, p.second});
    // The rows arrive in id order from the map, and the stable sort keeps that order among equal
    // names: "Auto" with id 7 stays behind "auto" with id 3.
    std::ranges::stable_sort(sleutels, [](const Sleutel& a, const Sleutel& b) {
        if (a.id.has_value() != b.id.has_value()) return a.id.has_value();
        return a.klein < b.klein;
    });

    Json kosten = Json::array();
    for (const auto& s : sleutels) {
        const Kostensom leeg;
        const Kostensom& a = s.nu ? *s.nu : leeg;
        // With 100 excluding VAT and 21 not deductible, kosten is 121; vorigKosten is built the
        // same way, so the two compare.
        kosten.push_back(Json{{"id", groep_json(s.id)},
                              {"naam", (s.nu ? s.nu : s.vorig)->naam},
                              {"regels", a.regels},
                              {"excl", bedrag(a.excl)},
                              {"nietAftrekbaar", bedrag(a.niet_aftrekbaar)},
                              {"kosten", bedrag(a.excl + a.niet_aftrekbaar)},
                              {"vorigKosten", bedrag(s.vorig ? s.vorig->excl + s.vorig->niet_aftrekbaar : 0.0)}});
    }
    return vorig_periode(*k, vv, vt,
                         Json{{"omzet", Json{{"facturen", facturen},
                                             {"excl", bedrag(excl)},
                                             {"vorigFacturen", vorig_facturen},
                                             {"vorigExcl", bedrag(vorig_excl)}}},
                              {"kosten", std::move(kosten)}});
}

}  // namespace vz
