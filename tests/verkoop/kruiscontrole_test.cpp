// Random documents through the line calculation and the totals engine, checked value for
// value against an independent calculation with Python's decimal module
// (kruiscontrole.py beside this file).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <unistd.h>

#include "gereedschap.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_bewerk.h"

using namespace vz;

namespace {

// A seeded generator drives the whole test, so the same seed and the same order of draws rebuild
// the same documents. For each document the header flags are drawn first, then the lines that
// depend on them, and then a discount and an advance, which may be taken from totals already
// computed. Every line is kept twice, as input for the engine and as JSON. The test writes inputs
// and engine results to one temporary file, and the script's exit status and report decide the
// outcome.
class Toeval {
public:
    explicit Toeval(std::uint64_t zaad) : rng_(zaad) {}
    // Both bounds are included, and van may not exceed tot.
    std::int64_t geheel(std::int64_t van, std::int64_t tot) {
        return std::uniform_int_distribution<std::int64_t>(van, tot)(rng_);
    }
    bool kans(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <class T, std::size_t N>
    T kies(const T (&a)[N]) {
        // The upper bound is N - 1 because geheel includes it. A value that occurs more than once
        // in a table is drawn that much more often.
        return a[geheel(0, N - 1)];
    }

    // Amounts as a user types them: mostly cents, sometimes more decimals, now and then negative.
    double prijs() {
        double p;
        // The chances are nested: 60 % get two decimals, half of the remaining 40 % get three and
        // the other 20 % four. Each branch tops out at 3000.
        if (kans(0.6))
            p = geheel(0, 300000) / 100.0;
        else if (kans(0.5))
            p = geheel(0, 3000000) / 1000.0;
        else
            p = geheel(0, 30000000) / 10000.0;
        return kans(0.06) ? -p : p;
    }
    double aantal() {
        // The chances work out as 65 % whole, 14 % in hundredths up to 50, 10.5 % negative whole
        // and 10.5 % in thousandths from -5 to 5, where zero is possible.
        if (kans(0.65)) return double(geheel(1, 20));
        if (kans(0.4)) return geheel(1, 5000) / 100.0;
        if (kans(0.5)) return -double(geheel(1, 10));
        return geheel(-5000, 5000) / 1000.0;
    }
    double korting() {
        // Four of the eleven entries are zero, so about 29 % of the draws take no discount from
        // this table. 150 and -5 lie outside 0 to 100 on purpose of the range covered.
        static const double vast[] = {0, 0, 0, 0, 10, 12.5, 33.333, 100, 150, -5, 2.5};
        return kans(0.8) ? kies(vast) : geheel(0, 10000) / 100.0;
    }

private:
    std::mt19937_64 rng_;
};

// 21.004 stands beside 21 so that one document can hold two rates that are nearly equal.
constexpr double TARIEVEN[] = {0, 6, 9, 12, 19, 21, 21, 21, 5.5, 21.004, 7, 9};
constexpr std::int64_t CODES[] = {1, 1, 1, 2, 5, -1, 8, 0, 4};

// regels and regels_json run parallel: index i is the same line in both, so a change to one must
// be made to the other.
struct Document {
    RekenKop kop;
    std::vector<RekenRegel> regels;
    Json regels_json = Json::array();
};

Json kop_json(const RekenKop& k) {
    return Json{{"korting", k.korting},
                {"kortingIsBedrag", k.korting_is_bedrag},
                {"regelsIncl", k.regels_incl},
                {"verlegd", k.verlegd},
                {"vrijgesteld", k.vrijgesteld},
                {"voorschotnota", k.voorschotnota},
                {"voorschotWaarde", k.voorschot_waarde},
                {"voorschotIsBedrag", k.voorschot_is_bedrag}};
}

Json groep_json(const BtwGroep& g) {
    return Json{{"code", g.code},       {"pct", g.pct},          {"aantal", g.aantal},
                {"excl", g.excl},       {"incl", g.incl},        {"exclZk", g.excl_zk},
                {"inclZk", g.incl_zk},  {"kostExcl", g.kost_excl}, {"kostIncl", g.kost_incl}};
}

Json totalen_json(const DocumentTotalen& t) {
    Json groepen = Json::array();
    for (const auto& g : t.groepen) groepen.push_back(groep_json(g));
    return Json{{"groepen", groepen},      {"aantal", t.aantal},      {"excl", t.excl},
                {"incl", t.incl},          {"exclZk", t.excl_zk},     {"inclZk", t.incl_zk},
                {"kostExcl", t.kost_excl}, {"kostIncl", t.kost_incl}, {"regelsomExcl", t.regelsom_excl},
                {"regelsomIncl", t.regelsom_incl}};
}

// Lines for a header: most calculated from typed inputs like the editor's, some taken over
// as stored (arbitrary four-decimal amounts), some deducting an advance invoice.
void regels_maken(Toeval& t, Document& d) {
    const bool geldt = !d.kop.btw_nul();
    // Prices count as including VAT only when VAT applies at all, whatever the header flag says.
    const bool incl = d.kop.regels_incl && geldt;
    const std::int64_t n = t.geheel(1, 12);
    for (std::int64_t i = 0; i < n; ++i) {
        RekenRegel r;
        Json j;
        r.code = t.kies(CODES);
        r.mindering = t.kans(0.08);
        const double q = t.aantal();
        r.hoeveelheid = q;
        const double eenheidskost = t.geheel(0, 50000) / 100.0;
        r.kost_excl = rond4(q * eenheidskost);
        // The cost including VAT uses a fixed 1.21, so it does not follow the line's own rate.
        r.kost_incl = rond4(q * eenheidskost * 1.21);
        if (t.kans(0.15)) {
            r.pct = t.kies(TARIEVEN);
            r.excl_zk = t.geheel(-200000, 2000000) / 1000.0;
            // The shift of at most 0.0005 makes the two amounts disagree slightly: 100 at 21 %
            // lands between 120.9995 and 121.0005. Neither amount can then be derived exactly from
            // the other.
            r.incl_zk = rond4(r.excl_zk * (1 + r.pct / 100) + t.geheel(-5, 5) / 10000.0);
            r.korting = t.korting();
            j = {{"vast", true}, {"pct", r.pct}, {"korting", r.korting}, {"exclZk", r.excl_zk}, {"inclZk", r.incl_zk}};
        } else {
            const double p = t.prijs(), k = t.korting(), v = t.kies(TARIEVEN);
            Regelbedragen a = regelbedrag_berekenen(p, q, k, v, geldt, incl);
            r.pct = a.pct;
            r.excl_zk = a.excl_zk;
            r.incl_zk = a.incl_zk;
            r.korting = a.korting;
            // Both the typed input and the result under "uit" are passed on, so the line
            // calculation can be compared apart from the totals.
            j = {{"vast", false}, {"p", p}, {"k", k}, {"v", v},
                 {"uit", {{"pct", a.pct}, {"korting", a.korting}, {"exclZk", a.excl_zk}, {"inclZk", a.incl_zk},
                          {"excl", a.excl}, {"incl", a.incl}, {"eenheidExcl", a.eenheid_excl}}}};
        }
        // This comes after both branches. A calculated line becomes "vast" here, because its
        // amounts no longer follow from p, k and v; -fabs turns 50 into -50 and leaves -50 alone.
        if (r.mindering) {  // a deduction is negative
            r.excl_zk = -std::fabs(r.excl_zk);
            r.incl_zk = -std::fabs(r.incl_zk);
            r.korting = 0;
            j["vast"] = true;
            j["pct"] = r.pct;
            j["korting"] = 0.0;
            j["exclZk"] = r.excl_zk;
            j["inclZk"] = r.incl_zk;
        }
        // These keys are set last because each branch above assigns j as a whole and would wipe
        // them.
        j["q"] = q;
        j["code"] = r.code;
        j["kostExcl"] = r.kost_excl;
        j["kostIncl"] = r.kost_incl;
        j["mindering"] = r.mindering;
        d.regels.push_back(r);
        d.regels_json.push_back(j);
    }
}

Document document_maken(Toeval& t, bool als_voorschot) {
    Document d;
    RekenKop& k = d.kop;
    k.regels_incl = t.kans(0.4);
    k.verlegd = t.kans(0.1);
    k.vrijgesteld = t.kans(0.05);
    // With als_voorschot the || skips the draw, so such a document uses up fewer random numbers.
    k.voorschotnota = als_voorschot || t.kans(0.25);
    k.korting_is_bedrag = t.kans(0.4);
    k.voorschot_is_bedrag = !als_voorschot && t.kans(0.5);
    regels_maken(t, d);
    if (t.kans(0.5)) {
        if (k.korting_is_bedrag) {
            RekenKop zonder = k;
            zonder.voorschotnota = false;
            // The base is computed with the advance switched off and before a discount is set. The
            // discount becomes 0 to 120 % of it: a base of 200 and a draw of 1200 give 240.
            double basis = eindtotalen_berekenen(zonder, d.regels).excl;
            k.korting = std::fabs(basis) * t.geheel(0, 1200) / 1000.0;
            k.korting = std::round(k.korting * 100) / 100;
        } else {
            k.korting = t.geheel(-50, 1500) / 10.0;
        }
    }
    if (k.voorschotnota) {
        if (k.voorschot_is_bedrag) {
            RekenKop werk = k;
            werk.voorschotnota = false;
            auto w = eindtotalen_berekenen(werk, d.regels);
            // The discount is already in the header copy, so the advance is a share of the
            // discounted total. For 200 and a draw of 1100, 22000 is rounded and divided by 100,
            // giving 220, or 110 %.
            k.voorschot_waarde = std::round(std::fabs(k.regels_incl ? w.incl : w.excl) * t.geheel(0, 1100) / 10.0) / 100;
        } else {
            k.voorschot_waarde = t.geheel(-500, 12000) / 100.0;
        }
    }
    return d;
}

}  // namespace

TEST(Kruiscontrole, RandomDocumentsAgreeWithPythonDecimal) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    const char* zaadtekst = std::getenv("VZ_ZAAD");
    // Setting VZ_ZAAD to the seed printed on a failure repeats that run; text that is no number
    // becomes seed 0.
    const std::uint64_t zaad = zaadtekst ? std::strtoull(zaadtekst, nullptr, 10) : 20261217;
    Toeval t(zaad);
    Json documenten = Json::array();
    for (int i = 0; i < 3000; ++i) {
        Document d = document_maken(t, false);
        Json doc{{"kop", kop_json(d.kop)}, {"regels", d.regels_json}, {"voorschot", nullptr}};
        std::optional<std::pair<RekenKop, std::vector<RekenRegel>>> voorschot;
        if (t.kans(0.1)) {  // an older final invoice that deducts its advance invoice
            d.kop.voorschotnota = false;
            d.kop.eindnota = true;
            // The header was already written to doc, so it is written again after the two flags
            // change; otherwise the script would get a different header than the engine.
            doc["kop"] = kop_json(d.kop);
            Document v = document_maken(t, true);
            voorschot.emplace(v.kop, v.regels);
            doc["voorschot"] = {{"kop", kop_json(v.kop)}, {"regels", v.regels_json}};
        }
        doc["totalen"] = totalen_json(eindtotalen_berekenen(d.kop, d.regels, voorschot));
        documenten.push_back(std::move(doc));
    }

    const auto pad = std::filesystem::temp_directory_path() / ("vz_kruiscontrole_" + std::to_string(::getpid()) + ".json");
    {
        // The inner scope closes the stream, so the file is complete before the script opens it.
        std::ofstream uit(pad);
        uit << documenten.dump();
    }
    // popen captures standard output only; 2>&1 adds the script's error text to the report.
    const std::string opdracht =
        "/usr/bin/python3 '" VZ_BRON "/tests/verkoop/kruiscontrole.py' '" + pad.string() + "' 2>&1";
    std::string verslag;
    FILE* p = ::popen(opdracht.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) verslag.append(buf, n);
    int status = ::pclose(p);
    // The file goes before the checks, so a failure leaves none behind and the seed is the way
    // back to the data.
    std::filesystem::remove(pad);
    EXPECT_EQ(status, 0) << "seed " << zaad << "\n" << verslag;
    // The literal count must follow the loop's 3000. It also catches a script that ends normally
    // after handling fewer documents.
    EXPECT_NE(verslag.find("3000 documenten, 0 verschillen"), std::string::npos) << verslag;
}
