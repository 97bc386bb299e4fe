// The documents of the matrix against their reviewed golden files, and every document the
// writer makes against the outside world: xmllint parses them, an independent checker
// recomputes the EN 16931 sums, and the EN 16931 Schematron rules find no failed assert.
// A few thousand random invoices go through the same sums checker.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "kern/base64.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// These roots come from macros set at build time. Tests read from all four; GOUDEN is also written
// to, when VZ_GOUDEN_SCHRIJVEN is set.
const fs::path GOUDEN = VZ_PEPPOL_GOUDEN;
const fs::path TESTMAP = VZ_PEPPOL_TESTMAP;
const fs::path FIXTURES = fs::path(VZ_FIXTURES) / "peppol";
const fs::path NODE_MODULES = fs::path(VZ_BRON) / "build" / "node" / "node_modules";

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// failed comparison. Binary mode keeps line endings byte for byte.
std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}
void schrijf(const fs::path& p, const std::string& s) {
    std::ofstream f(p, std::ios::binary);
    f << s;
}

// Each path gets a space in front, so the result is appended straight after a command or its last
// argument.
std::string lijst(const std::vector<fs::path>& paden) {
    std::string s;
    for (const auto& p : paden) s += " " + q(p);
    return s;
}

struct Map {
    // Process id plus test name keep test processes that run side by side out of each other's
    // folder. current_test_info() is null outside a running test, so a Map may only be made inside
    // one.
    fs::path pad = fs::temp_directory_path() / ("vz-ubl-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Map() {
        // A folder kept by an earlier process with the same id would otherwise mix its files with
        // the new ones.
        fs::remove_all(pad);
        fs::create_directories(pad);
    }
    ~Map() {
        // Being set is enough: an empty value or "0" keeps the folder too.
        if (!std::getenv("VZ_UBL_BEWAAR")) fs::remove_all(pad);  // kept for a look when asked
    }
};

// Own companies 1 (NL), 2 (BE), 3 (NL without bank account), 4 (NL, exempt from VAT);
// customers 1 (NL), 2 (BE), 3 (DE).
void partijen(UblDb& u) {
    u.bedrijf(2, {{"CompanyName", "Brusselse Bouw NV"}, {"Adres", "Rue Neuve 10"}, {"Postcode", "1000"},
                  {"Woonplaats", "Brussel"}, {"LandID", 18}, {"Land", "België"}, {"BTWnr", "BE 0123.456.749"},
                  {"KvKnummer", "123.456.749"}, {"BankRekening", "BE68539007547034"}});
    u.bedrijf(3, {{"CompanyName", "Zonder Bank BV"}, {"BankRekening", ""}});
    // The exemption sits on the company: the vrijgesteld_e case still gives its line a rate of 21.
    u.bedrijf(4, {{"CompanyName", "Vrije Zorg"}, {"IsVrijgesteldVanBTW", 1}});
    u.klant(2, {{"Bedrijfsnaam", "Gentse Handel BV"}, {"BtwNummer", "BE0987654321"}, {"KvKnummer", ""},
                {"Telefoon_WERK", "+32 9 123 45 67"}},
            {{"Adres", "Veldstraat 3"}, {"Postcode", "9000"}, {"Plaats", "Gent"}, {"LandID", 18}});
    u.klant(3, {{"Bedrijfsnaam", "Kunde GmbH"}, {"BtwNummer", "DE123456789"}, {"KvKnummer", "HRB 1234"}},
            {{"Adres", "Hauptstraße 1"}, {"Postcode", "10115"}, {"Plaats", "Berlin"}, {"LandID", 50}});
    u.sql("INSERT INTO companyemail (CompanyID, AfzenderEmailAdres, AfzenderEmailNaam) VALUES (1, 'factuur@acme.nl', '');"
          "INSERT INTO klantemail (KlantID, Email, IsUseOnFactuurEmail) VALUES (1, 'crediteuren@klant.nl', 1);");
}

// The name doubles as the file name, for the golden file as well as the fresh copy. The function
// must create its invoice under the handle it is given, because the caller builds the document
// from that same handle.
struct Geval {
    const char* naam;
    std::function<void(UblDb&, std::int64_t)> maak;
    UblOpties opties = {};
};

// The location takes the customer's number, so bij(1, 3) yields company 1, customer 3, location 3.
// The extra fields are written last and therefore win over these three.
Json bij(std::int64_t company, std::int64_t klant, const Json& extra = Json::object()) {
    Json j{{"CompanyID", company}, {"KlantID", klant}, {"LocatieID", klant}};
    for (auto& [k, v] : extra.items()) j[k] = v;
    return j;
}

const std::string PDF = base64_coderen(std::string_view("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj<<>>endobj\n%%EOF\n"));

// A case's position is its handle: the first gets 1, "pdf" gets 13. Add new cases at the end,
// since inserting one shifts the handles of those after it.
const std::vector<Geval>& matrix() {
    static const std::vector<Geval> m{
        {"s21_s9", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 1));
             u.regel(h, 100, 21, 2, "Advies");
             u.regel(h, 40, 9, 4, "Boeken");
             u.totalen_zetten(h);
         }},
        {"korting10", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 1, {{"KortingOpTotaalBedrag", 10}}));
             u.regel(h, 100, 21);
             u.regel(h, 50, 9);
             u.totalen_zetten(h);
         }},
        {"afronding003", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 1));
             u.regel(h, 100, 21);
             u.totalen_zetten(h, 0.03);
         }},
        {"creditnota", [](UblDb& u, std::int64_t h) {
             // Handle 1 is the s21_s9 invoice, so that case has to stay first in the matrix.
             u.factuur(h, bij(1, 1, {{"CardStatus", 4}, {"CardsHandleToOrigineel", 1}}));
             // Amount and quantity are both negative, which leaves a positive unit price: -100 /
             // -2 = 50.
             u.regel(h, -100, 21, -2, "Advies");
             u.totalen_zetten(h);
         }},
        {"verlegd_ae", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 2, {{"IsBtwVerlegd", 1}}));
             u.regel(h, 250, 21, 1, "Montage");
             u.totalen_zetten(h);
         }},
        {"intracommunautair_k", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 3));
             // This line and the one in export_g both go to customer 3 at rate 0; the code, 8 here
             // and 10 there, is what tells the two cases apart.
             u.regel(h, 500, 0, 10, "Onderdelen", 8, {{"ProductCode", "OND-10"}});
             u.totalen_zetten(h);
         }},
        {"vrijgesteld_e", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(4, 1));
             u.regel(h, 80, 21, 1, "Consult");
             u.totalen_zetten(h);
         }},
        {"export_g", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 3));
             u.regel(h, 300, 0, 3, "Machines", 10);
             u.totalen_zetten(h);
         }},
        {"nl_nl", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 1, {{"KenmerkOpdrachtgever", "PO-2024-77"}}));
             // A fractional quantity that still divides evenly (1234.56 / 1.5 = 823.04), with a
             // line break inside the description.
             u.regel(h, 1234.56, 21, 1.5, "Consultancy\nMaart 2024", 1, {{"ProductCode", "CONS"}});
             u.totalen_zetten(h);
         }},
        {"nl_be_zonder_iban", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(3, 2));
             u.regel(h, 99.99, 21);
             u.totalen_zetten(h);
         }},
        {"belgische_leverancier", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(2, 1, {{"LanguageID", 2}}));
             // The ampersand has to be escaped in the XML, or xmllint would reject the document.
             u.regel(h, 1000, 21, 8, "Bouwwerk & materiaal");
             u.totalen_zetten(h);
         }},
        {"duitse_klant", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 3, {{"LanguageID", 3}}));
             u.regel(h, 10, 21, 3, "Stück");
             u.totalen_zetten(h);
         }},
        {"pdf", [](UblDb& u, std::int64_t h) {
             u.factuur(h, bij(1, 1));
             u.regel(h, 100, 21);
             u.totalen_zetten(h);
         },
         UblOpties{std::nullopt, std::nullopt, "Factuur 2024-13.pdf", PDF}},
    };
    return m;
}

// The matrix written into `map`, one file per case; checks each against its golden file
// (VZ_GOUDEN_SCHRIJVEN=1 writes them instead, for review).
std::vector<fs::path> matrix_schrijven(const fs::path& map) {
    UblDb u;
    partijen(u);
    std::vector<fs::path> paden;
    const bool schrijven = std::getenv("VZ_GOUDEN_SCHRIJVEN") != nullptr;
    std::int64_t h = 0;
    for (const auto& g : matrix()) {
        // The handle goes up for every case, also when building fails, so one failure does not
        // renumber the rest.
        g.maak(u, ++h);
        auto b = u.maak(h, NL, g.opties);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed case is left out of the returned paths.
        EXPECT_TRUE(b) << g.naam << ": " << b.error();
        if (!b) continue;
        const fs::path goud = GOUDEN / (std::string(g.naam) + ".xml");
        // In writing mode the comparison below reads back what was just written, so it says
        // nothing about the content; the changed golden files must be read by a person. Any value
        // of the variable turns this mode on, "0" included.
        if (schrijven) schrijf(goud, b->xml);
        EXPECT_EQ(b->xml, lees(goud)) << g.naam;
        paden.push_back(map / (std::string(g.naam) + ".xml"));
        schrijf(paden.back(), b->xml);
    }
    return paden;
}

TEST(UblMatrix, GoudenBestandenEnXmllint) {
    Map m;
    auto paden = matrix_schrijven(m.pad);
    // This and the golden comparison come before the check for xmllint, so they do not depend on
    // that program being installed.
    ASSERT_EQ(paden.size(), matrix().size());
    VZ_PROGRAMMA_VEREIST("xmllint");
    auto [rc, uit] = draai("xmllint --noout" + lijst(paden));
    EXPECT_EQ(rc, 0) << uit;
}

TEST(UblMatrix, SommenKloppen) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    Map m;
    auto paden = matrix_schrijven(m.pad);
    // The XML fixtures go through the same checker, and they count towards the number of files
    // expected below.
    for (const auto& e : fs::directory_iterator(FIXTURES))
        if (e.path().extension() == ".xml") paden.push_back(e.path());
    auto [rc, uit] = draai("/usr/bin/python3 " + q(TESTMAP / "ubl_sommen.py") + lijst(paden));
    EXPECT_EQ(rc, 0) << uit;
    // The exit code alone would not show that files were passed over, so the reported count must
    // match as well.
    EXPECT_NE(uit.find(std::to_string(paden.size()) + " bestanden, 0 fouten"), std::string::npos) << uit;
}

TEST(UblMatrix, En16931Schematron) {
    VZ_PROGRAMMA_VEREIST("node");
    VZ_VEREIST(fs::exists(NODE_MODULES / "node-schematron" / "package.json"),
               "node-schematron in build/node (scripts/afhankelijkheden)");
    Map m;
    auto paden = matrix_schrijven(m.pad);
    // NODE_PATH lets the script find its modules although they are installed outside its own
    // folder.
    auto [rc, uit] = draai("NODE_PATH=" + q(NODE_MODULES) + " node " + q(TESTMAP / "schematron.js") + " " +
                           q(FIXTURES / "rules" / "CEN-EN16931-UBL.sch") + lijst(paden));
    EXPECT_EQ(rc, 0) << uit;
    EXPECT_NE(uit.find(std::to_string(paden.size()) + " bestanden, 0 fouten"), std::string::npos) << uit;
}

// Random invoices: lines at every kind of rate, line and document discounts, reverse charge,
// negative lines and credit notes. None may be refused and every document must add up.
TEST(UblMatrix, WillekeurigeFacturen) {
    VZ_PROGRAMMA_VEREIST("/usr/bin/python3");
    Map m;
    UblDb u;
    partijen(u);
    // The fixed seed makes a failing handle reproducible with the same standard library. Every
    // draw moves the sequence on, so adding or reordering one changes all invoices after it.
    std::mt19937_64 rnd(20240317);
    // Both bounds are included: uit(0, 9) == 0 is true one time in ten.
    auto uit = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    const double tarieven[] = {21, 9, 0, 5.5, 19};
    const std::int64_t codes_nul[] = {0, 8, 10, 6};
    std::vector<fs::path> paden;
    // One transaction around all invoices spares a commit per statement; the same connection still
    // sees its own uncommitted rows.
    ASSERT_TRUE(u.db.exec("BEGIN"));
    constexpr int AANTAL = 3000;
    for (std::int64_t h = 1; h <= AANTAL; ++h) {
        const bool credit = uit(0, 9) == 0;
        const int klant = uit(1, 3);
        Json kop = bij(uit(0, 3) == 0 ? 2 : 1, klant);
        if (uit(0, 9) == 0) kop["IsBtwVerlegd"] = 1;
        if (uit(0, 4) == 0) {
            kop["KortingOpTotaalBedrag"] = uit(1, 30);
            kop["KortingOpTotaalBedragType"] = uit(0, 3) == 0 ? 1 : 0;
        }
        if (credit) {
            kop["CardStatus"] = 4;
            // A credit note points at the invoice before it; the very first one, having no
            // predecessor, points at itself.
            kop["CardsHandleToOrigineel"] = h > 1 ? h - 1 : 1;
        }
        u.factuur(h, kop);
        const int regels = uit(1, 8);
        for (int r = 0; r < regels; ++r) {
            // One line in five gets a quantity in thousandths from 0 to 2, so a quantity of zero
            // can occur.
            double aantal = uit(0, 4) == 0 ? uit(0, 2000) / 1000.0 : uit(1, 20);
            double prijs = uit(-5000, 200000) / 100.0;
            if (uit(0, 9) == 0) prijs = uit(1, 99999) / 10000.0;  // a small unit price, four decimals
            // Only the quantity changes sign. A negative price on a credit note therefore gives a
            // positive line amount.
            if (credit) aantal = -aantal;
            const double pct = tarieven[uit(0, 4)];
            const std::int64_t code = pct > 0 ? 1 : codes_nul[uit(0, 3)];
            const double korting = uit(0, 5) == 0 ? uit(1, 50) : 0;
            // Rounding happens twice, and the discount is taken from the rounded amount. For 7
            // pieces at 0.3333 with 10% discount: 2.3331 becomes 2.33, then 2.097 becomes 2.10.
            const double zk = std::round(prijs * aantal * 100) / 100;
            const double excl = std::round(zk * (1 - korting / 100) * 100) / 100;
            u.regel(h, excl, pct, aantal, "Regel " + std::to_string(r), code,
                    {{"TotaalPrijsExclBTWzonderKorting", zk},
                     {"TotaalPrijsInclBTWzonderKorting", std::round(zk * (1 + pct / 100) * 100) / 100},
                     {"UserRegelKortingPercentage", korting}});
        }
        u.totalen_zetten(h);
        auto b = u.maak(h);
        if (!b) {
            // Only a customer without VAT number may refuse reverse charge; nothing else.
            EXPECT_EQ(b.error(), "Btw verlegd of intracommunautair zonder btw-nummer van de klant.") << h;
            continue;
        }
        paden.push_back(m.pad / (std::to_string(h) + ".xml"));
        schrijf(paden.back(), b->xml);
    }
    ASSERT_TRUE(u.db.exec("COMMIT"));
    // Refused invoices are skipped above, so this keeps the test from passing on a handful of
    // documents: more than 2700 of the 3000 must have been built.
    EXPECT_GT(paden.size(), AANTAL * 9 / 10);
    // The checker takes the file names from a list file: thousands of arguments.
    std::string regels;
    for (const auto& p : paden) regels += p.string() + "\n";
    schrijf(m.pad / "lijst", regels);
    // xargs may spread the files over several runs of the checker, each with its own summary, so
    // no total is compared here. Its exit code is non-zero as soon as one run fails.
    auto [rc, uitvoer] = draai("xargs -d '\\n' /usr/bin/python3 " + q(TESTMAP / "ubl_sommen.py") + " < " +
                               q(m.pad / "lijst"));
    EXPECT_EQ(rc, 0) << uitvoer.substr(0, 4000);
    // A plain return: without node or the module the test ends on the sums checked above.
    if (!fs::exists(NODE_MODULES / "node-schematron" / "package.json") || !test::programma_aanwezig("node")) return;
    // A sample under the rules as well (the exact sums are the decimal checker's above).
    std::vector<fs::path> steekproef;
    // The step spreads about twelve files over the whole run: 3000 paths give 3000 / 12 + 1 = 251,
    // so indices 0, 251, up to 2761. The + 1 keeps the step above zero with fewer than twelve
    // paths.
    for (std::size_t i = 0; i < paden.size(); i += paden.size() / 12 + 1) steekproef.push_back(paden[i]);
    auto [rc2, uit2] = draai("NODE_PATH=" + q(NODE_MODULES) + " node " + q(TESTMAP / "schematron.js") +
                             " --zonder-exacte-sommen " +
                             q(FIXTURES / "rules" / "CEN-EN16931-UBL.sch") + lijst(steekproef));
    EXPECT_EQ(rc2, 0) << uit2.substr(0, 4000);
}

}  // namespace
}  // namespace vz::test
