// The pure half of the Excel import: the field catalogues and the example workbook, the
// folding and reading of cells, header recognition, the import arguments and the row rules,
// and the three arms that work on their arguments alone, through the dispatcher.
#include <set>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "uitwissel/arms_uitwissel.h"
#include "uitwissel/importcel.h"
#include "uitwissel/importherken.h"
#include "uitwissel/importinvoer.h"
#include "uitwissel/importregels.h"
#include "uitwissel/importvelden.h"
#include "uitwissel/xlsx.h"

using namespace vz;
using namespace vzt;

namespace {

// The field list of one catalogue, with its titles in the given language. The result is
// dereferenced unchecked, so pass a known kind.
Json velden(std::string_view soort, Taal t = NL) {
    return met_taal(t, [&] { return *import_velden({{"soort", soort}}); })["velden"];
}

// A key that is not in the list gives null. Indexing that temporary null gives null again, so a
// check on a missing field fails as a comparison instead of crashing.
Json veld(const Json& lijst, std::string_view sleutel) {
    for (const Json& v : lijst)
        if (v["sleutel"] == sleutel) return v;
    return nullptr;
}

}  // namespace

TEST(ImportVelden, CataloguesInOrderWithTitlesAndHelp) {
    const Json p = velden("producten"), k = velden("klanten");
    // The sizes also protect the tests that address columns by position: a field added or removed
    // shifts the fixed indexes used for the example workbook below.
    ASSERT_EQ(p.size(), 22u);
    EXPECT_EQ(p.front()["sleutel"], "code");
    EXPECT_EQ(p.back()["sleutel"], "datumHoudbaar");
    ASSERT_EQ(k.size(), 39u);
    EXPECT_EQ(k.front()["sleutel"], "klantnummer");
    EXPECT_EQ(k.back()["sleutel"], "valuta");
    EXPECT_EQ(veld(k, "naam")["naam"], "Naam");
    EXPECT_EQ(veld(velden("klanten", EN), "naam")["naam"], "Name");
    EXPECT_EQ(veld(velden("klanten", DE), "naam")["naam"], "Name");
    EXPECT_EQ(veld(velden("klanten", EN), "kvk")["naam"], "Chamber of Commerce no.");
    EXPECT_EQ(veld(velden("klanten", DE), "iban")["naam"], "IBAN");
    EXPECT_EQ(veld(velden("klanten", EN), "adres")["groep"], "Address (invoice location)");
    // Every field has all four members as texts; help exists for thirteen fields.
    int met_uitleg = 0;
    for (const Json* lijst : {&p, &k})
        for (const Json& v : *lijst) {
            // Exactly four members: a fifth would fail here, and a missing one must be caught
            // before the lookups below, as indexing a const object with an absent key is
            // undefined.
            ASSERT_EQ(v.size(), 4u) << v;
            for (const char* m : {"sleutel", "naam", "groep", "uitleg"}) EXPECT_TRUE(v[m].is_string()) << v;
            // Adds 1 for a non-empty help text. The sum runs over both catalogues, so the 13 is
            // their joint total.
            met_uitleg += !v["uitleg"].get<std::string>().empty();
        }
    EXPECT_EQ(met_uitleg, 13);
    EXPECT_EQ(veld(k, "contactEmail")["uitleg"], "");
    EXPECT_EQ(veld(p, "prijs")["uitleg"], "");
    EXPECT_EQ(veld(velden("producten", DE), "prijsIncl")["uitleg"], "Nur verwendet, wenn es keinen Preis ohne MwSt. gibt");
    // Keys are unique within a catalogue (they name the column links).
    for (const Json* lijst : {&p, &k}) {
        // A set per catalogue, so the same key may occur in both. insert().second is false for a
        // duplicate, and the message then shows the field.
        std::set<std::string> s;
        for (const Json& v : *lijst) EXPECT_TRUE(s.insert(v["sleutel"]).second) << v;
    }
}

TEST(ImportVelden, UnknownKindFailsInDutchEverywhere) {
    // The language is changed around the same checks, and the expected text stays Dutch. The kind
    // is matched by exact case, which is why "Producten" is unknown although "producten" exists.
    for (Taal t : {NL, EN, DE})
        met_taal(t, [] {
            const Json args = {{"soort", "Producten"}, {"kop", {"Code"}}};
            // The three functions share one signature and one check of the kind, so one set of
            // arguments serves them; the header row is there for import_herken.
            for (auto* f : {&import_velden, &import_voorbeeld, &import_herken})
                EXPECT_EQ(f(args).error(), "Import: onbekende soort 'Producten'");
            // A missing kind, a kind that is not text and arguments that are not an object are all
            // reported as an empty kind, without an exception.
            EXPECT_EQ(import_velden(Json::object()).error(), "Import: onbekende soort ''");
            EXPECT_EQ(import_velden({{"soort", 5}}).error(), "Import: onbekende soort ''");
            EXPECT_EQ(import_voorbeeld(Json::array()).error(), "Import: onbekende soort ''");
        });
}

TEST(ImportVoorbeeld, OneSheetOneRowWithTheFilledCells) {
    const Json k = *import_voorbeeld({{"soort", "klanten"}});
    EXPECT_EQ(k["naam"], "Klanten importeren");
    ASSERT_EQ(k["bladen"].size(), 1u);
    const Json& kb = k["bladen"][0];
    EXPECT_EQ(kb["naam"], "Klanten");
    ASSERT_EQ(kb["kolommen"].size(), 39u);
    ASSERT_EQ(kb["rijen"].size(), 1u);
    // The row is as wide as the column list: cells without an example value stand as null, so a
    // position in the row is also a position in the columns.
    ASSERT_EQ(kb["rijen"][0].size(), 39u);
    // Counts the cells that are not null, so a cell with 0 or an empty text would count as filled.
    auto gevuld = [](const Json& rij) {
        int n = 0;
        for (const Json& c : rij) n += !c.is_null();
        return n;
    };
    EXPECT_EQ(gevuld(kb["rijen"][0]), 8);
    EXPECT_EQ(kb["rijen"][0][34], 30);  // betalingstermijn, a number

    const Json p = met_taal(EN, [] { return *import_voorbeeld({{"soort", "producten"}}); });
    EXPECT_EQ(p["naam"], "Import products");
    const Json& pb = p["bladen"][0];
    EXPECT_EQ(pb["naam"], "Products");
    ASSERT_EQ(pb["kolommen"].size(), 22u);
    const Json& rij = pb["rijen"][0];
    EXPECT_EQ(gevuld(rij), 5);
    EXPECT_EQ(rij[0], "A-100");
    EXPECT_EQ(rij[1], "Wholemeal bread");
    EXPECT_EQ(rij[2], "piece");
    // The type is checked along with the value, as a VAT rate written as text would spoil a
    // numeric column. The comparison holds for 9 as well as 9.0.
    EXPECT_TRUE(rij[6].is_number() && rij[6] == 9) << rij[6];
    EXPECT_EQ(rij[7], 2.95);
    // Column kinds: btw, prijs, voorraad numbers; dienst text; datumAankoop a date; no width.
    const Json& kol = pb["kolommen"];
    // Compared as a whole object, so an extra member on the column would fail, not just a wrong
    // title or kind.
    EXPECT_EQ(kol[6], (Json{{"titel", "VAT %"}, {"soort", "getal"}}));
    EXPECT_EQ(kol[7]["soort"], "getal");
    EXPECT_EQ(kol[13]["soort"], "getal");
    EXPECT_EQ(kol[4]["soort"], "tekst");
    EXPECT_EQ(kol[20]["soort"], "datum");
    EXPECT_EQ(kb["kolommen"][0]["soort"], "getal");  // klantnummer, a whole number
}

// The writer makes the example into a workbook that openpyxl reads back with the same titles
// and cells.
TEST(ImportVoorbeeld, WorkbookReadsBackInOpenpyxl) {
    VZ_VEREIST(test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    TijdelijkeMap map;
    for (const char* soort : {"klanten", "producten"}) {
        const Json w = met_taal(DE, [&] { return *import_voorbeeld({{"soort", soort}}); });
        // The example goes through the same steps as an export: its JSON is read into sheets, the
        // sheets are written as xlsx bytes, and an independent reader turns the file back into
        // JSON for comparison.
        auto bladen = werkmap_lezen(w);
        ASSERT_TRUE(bladen) << bladen.error();
        auto bytes = xlsx_schrijven(*bladen);
        ASSERT_TRUE(bytes) << bytes.error();
        // Both rounds use the same file name; opening it for output empties it first, so nothing
        // of the customer workbook is left in the product one.
        schrijf(map / "v.xlsx", *bytes);
        // The script prints its result as JSON on standard output. If it prints nothing, parse
        // throws and the test fails here.
        const Json gelezen = Json::parse(
            uitvoeren(std::string(PYTHON) + " " + q(fs::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") + " " +
                      q(map / "v.xlsx")));
        const Json& b = w["bladen"][0];
        ASSERT_EQ(gelezen["bladen"].size(), 1u) << gelezen;
        EXPECT_EQ(gelezen["bladen"][0]["naam"], b["naam"]);
        const Json& rijen = gelezen["bladen"][0]["rijen"];
        // Two rows: the titles and the single example row.
        ASSERT_EQ(rijen.size(), 2u) << rijen;
        Json titels = Json::array();
        for (const Json& k : b["kolommen"]) titels.push_back(k["titel"]);
        EXPECT_EQ(rijen[0], titels);
        // Works on a copy and takes the empty cells off its end, as the row read back stops at its
        // last filled cell. Empty cells between filled ones stay and must come back as null.
        Json cellen = b["rijen"][0];
        while (!cellen.empty() && cellen.back().is_null()) cellen.erase(cellen.size() - 1);
        EXPECT_EQ(rijen[1], cellen);
    }
}

TEST(ImportCel, Folding) {
    // Small letters without accents, digits and the percent sign remain; blanks and punctuation
    // go. The ß becomes a single s, so "Straße" gives "strase", while letters such as æ, ø and Ω
    // are dropped altogether. A text can therefore fold to nothing, which the header and country
    // lookups must not take for a match.
    const std::pair<std::string, std::string> gevallen[] = {
        {"Btw %", "btw%"},          {"Straße", "strase"},   {"E-mailadres", "emailadres"}, {"É", "e"},
        {"art nr", "artnr"},        {"Privé", "prive"},     {"B.V.", "bv"},                {"ÀÇÑÕÜ", "acnou"},
        {"æ", ""},                  {"-./_()[]", ""},       {"øðþýÿ×", ""},                {"Ωmega", "mega"},
        {"\u212A\u212Bm", "kam"},   {"\u0130stanbul", "istanbul"},  // the Kelvin and Angstrom signs, İ
        {"caf\xC3", "caf"},         {"x\xFFy", "xy"},             // damaged UTF-8 is dropped, never split
    };
    for (const auto& [in, uit] : gevallen) EXPECT_EQ(vergelijkvorm(in), uit) << in;
}

TEST(ImportCel, CellText) {
    EXPECT_EQ(cel_tekst(nullptr), "");
    EXPECT_EQ(cel_tekst(true), "1");
    EXPECT_EQ(cel_tekst(false), "0");
    // The largest whole number below 1e15 is written as plain digits, without a decimal part. From
    // 1e15 on the JSON notation is used, as the check on 1e15 shows.
    EXPECT_EQ(cel_tekst(999999999999999.0), "999999999999999");
    EXPECT_EQ(cel_tekst(-3.0), "-3");
    EXPECT_EQ(cel_tekst(12), "12");
    EXPECT_EQ(cel_tekst(2.95), "2.95");
    EXPECT_EQ(cel_tekst(1e15), Json(1e15).dump());
    // The no-break space is trimmed like an ordinary blank.
    EXPECT_EQ(cel_tekst("  x \u00a0"), "x");
    EXPECT_EQ(cel_tekst(Json::array({1, "a"})), "[1,\"a\"]");
    // A damaged text comes out as valid UTF-8, so it can be folded, cut and sent back as JSON.
    const std::string hersteld = cel_tekst(std::string("Caf\xC3 \xE9!"));
    // Both bad bytes announce a longer character that does not follow. Each gives one U+FFFD, and
    // the blank and the exclamation mark after them are kept rather than swallowed.
    EXPECT_EQ(hersteld, "Caf\uFFFD \uFFFD!");
    // dump() throws on invalid UTF-8, so this shows that the text can go into an answer.
    EXPECT_NO_THROW((void)Json(hersteld).dump());
    // The quick emptiness test has to agree with the text form. A 0 and a false are filled cells
    // ("0"), and so is an empty array, whose text is "[]"; blanks and null are empty.
    for (const Json& c : {Json(nullptr), Json(" \t"), Json(""), Json(0), Json(false), Json("x"), Json::array()})
        EXPECT_EQ(cel_leeg(c), cel_tekst(c).empty()) << c;
}

TEST(ImportCel, YesNo) {
    // Three outcomes: yes, no and not recognised. A text such as "ok" or "2" gives no answer
    // instead of a guess, and so does an empty cell. The check mark may have blanks around it but
    // must stand alone: two of them are not a yes.
    const std::pair<Json, std::optional<bool>> gevallen[] = {
        {"J", true},       {"Ja", true},  {"waar", true},  {"\u2713", true}, {" \u2713 ", true}, {-1, true},
        {true, true},      {"WAHR", true}, {"x", true},    {"Nee", false},   {"onwaar", false},  {0.0, false},
        {false, false},    {"off", false}, {"ok", std::nullopt}, {"2", std::nullopt}, {"", std::nullopt},
        {nullptr, std::nullopt}, {Json::array(), std::nullopt}, {"\u2713\u2713", std::nullopt},
    };
    for (const auto& [cel, uit] : gevallen) EXPECT_EQ(ja_nee_lezen(cel), uit) << cel;
}

TEST(ImportCel, Numbers) {
    // With both separators present the last one is the decimal sign, so "1.234,56" and "1,234.56"
    // are both 1234.56. One kind that repeats groups thousands: "1.234.567" is 1234567. A single
    // one is read as the decimal sign, so "1.234" is 1.234 and not 1234. Brackets make a number
    // negative. EUR must be in capitals, and may be repeated on either side. What cannot be read,
    // or overflows like "1e999", gives no value rather than 0; a boolean is not a number here.
    const std::pair<Json, std::optional<double>> gevallen[] = {
        {"€ 1.234,56", 1234.56}, {"1,234.56", 1234.56}, {"1.234", 1.234},     {"1,234", 1.234},
        {"1.234.567", 1234567},  {"1,234,567", 1234567}, {"1 234,5", 1234.5},  {"1\u00a0234,5", 1234.5},
        {"(12,50)", -12.5},      {"EUR -5", -5},         {"-5 EUR", -5},       {"EUREUR5EUR", 5},
        {"12,5 %", 12.5},        {"\u22127", -7},        {"1e3", 1000},        {"$1'000", 1000},
        {".5", 0.5},             {"+3", 3},              {2.5, 2.5},           {7, 7},
        {"eur 5", std::nullopt}, {"€", std::nullopt},    {"abc", std::nullopt}, {"()", std::nullopt},
        {"1e999", std::nullopt}, {"inf", std::nullopt},  {"nan", std::nullopt}, {"-", std::nullopt},
        {"1e", std::nullopt},    {"0x10", std::nullopt}, {true, std::nullopt}, {nullptr, std::nullopt},
    };
    for (const auto& [cel, uit] : gevallen) EXPECT_EQ(import_getal_lezen(cel), uit) << cel;
}

TEST(ImportCel, Dates) {
    // Day comes before month, whatever the separator, unless the year leads. "03/25/2024" is
    // refused, as there is no month 25, and the parts are not swapped. Two-digit years turn at 50:
    // 49 is 2049 and 50 is 1950. A number counts as a spreadsheet day: 45000 is 2023-03-15, and
    // the .75 is a time of day that is dropped; 0.5 holds no day at all. Dates must exist, so 29
    // February passes for 2024 and fails for 2023.
    const std::pair<Json, std::optional<std::string>> gevallen[] = {
        {"7-3-2024", "2024-03-07"},  {"07/03/2024", "2024-03-07"}, {"7.3.24", "2024-03-07"},
        {"2024-3-7", "2024-03-07"},  {" 2024-03-07 ", "2024-03-07"}, {"29-02-2024", "2024-02-29"},
        {"1-1-49", "2049-01-01"},    {"1-1-50", "1950-01-01"},     {"+7-+3-2024", "2024-03-07"},
        {45000, "2023-03-15"},       {45000.75, "2023-03-15"},
        {"03/25/2024", std::nullopt}, {"31-02-2024", std::nullopt}, {"29-02-2023", std::nullopt},
        {"7 maart 2024", std::nullopt}, {"7--2024", std::nullopt},  {"1-2-3-4", std::nullopt},
        {"7-3-12345", std::nullopt}, {0.5, std::nullopt},          {true, std::nullopt},
    };
    for (const auto& [cel, uit] : gevallen) EXPECT_EQ(import_datum_lezen(cel), uit) << cel;
}

TEST(ImportHerken, HeadersLinkTheirFields) {
    struct Geval {
        const char* soort;
        Json kop;
        Json kolommen;
    };
    // A column serves one field: "Artikelcode leverancier" links the code and does not also claim
    // the supplier, which goes to a column of its own if there is one. Of two equal headers the
    // first is taken, hence index 2 for "Telefoon". The more specific field wins, so "Prijs incl.
    // btw" is neither the plain price nor the VAT rate. Empty and numeric header cells are passed
    // over but keep their place in the count, which is why "PLZ" is column 2.
    const Geval gevallen[] = {
        {"klanten", {"Bedrijfsnaam"}, {{"bedrijfsnaam", 0}}},
        {"klanten", {"Company"}, {{"bedrijfsnaam", 0}}},
        {"klanten", {"KvK-nummer"}, {{"kvk", 0}}},
        {"klanten", {"Naam", "Volledige naam"}, {{"naam", 0}}},
        {"klanten", {"Volledige naam", "Naam"}, {{"naam", 1}}},  // a stronger match wins over the column order
        {"klanten", {"x", "y", "Telefoon", "z", "w", "Telefoon"}, {{"telefoon", 2}}},
        {"klanten", {"E-mail contactpersoon"}, {{"contactEmail", 0}}},
        {"klanten", {"Straße", nullptr, "PLZ", 7, "Ort"}, {{"adres", 0}, {"postcode", 2}, {"plaats", 4}}},
        {"producten", {"Prijs incl. btw"}, {{"prijsIncl", 0}}},
        {"producten", {"BTW %"}, {{"btw", 0}}},
        {"producten", {"Artikelcode leverancier"}, {{"code", 0}}},
        {"producten", {"Artikelcode leverancier", "Leverancier"}, {{"code", 0}, {"leverancier", 1}}},
        {"producten", {"Naamloos"}, Json::object()},  // short names only ever match exactly
        {"producten", {"---", "æ", ""}, Json::object()},
        {"producten", Json::array(), Json::object()},
        {"producten", "Code", Json::object()},
    };
    for (const Geval& g : gevallen) {
        Json args = {{"soort", g.soort}, {"kop", g.kop}};
        EXPECT_EQ(*import_herken(args), (Json{{"kolommen", g.kolommen}})) << g.kop;
    }
    // Without a header row the answer is an empty set of links, not an error.
    EXPECT_EQ(*import_herken({{"soort", "klanten"}}), (Json{{"kolommen", Json::object()}}));
    // The titles of every language are recognised.
    EXPECT_EQ(*import_herken({{"soort", "producten"}, {"kop", {"Händlerpreis ohne MwSt.", "Best before"}}}),
              (Json{{"kolommen", {{"dealerprijs", 0}, {"datumHoudbaar", 1}}}}));
}

TEST(ImportInvoer, ArgumentsAndRows) {
    // Mixes good and bad entries: what cannot be used is dropped, and the rest of the request
    // stands. A column link must be a whole number from 0 up, so 0 and 3.0 survive, while "2", -1
    // and 1.5 do not.
    const Json args = {{"soort", "producten"},
                       {"kolommen", {{"code", 0}, {"prijs", "2"}, {"btw", -1}, {"eenheid", 1.5}, {"groep", 3.0}}},
                       {"rijen", {{"Code"}, {nullptr, "  "}, {"A-1", 5}}},
                       {"dubbel", "weet niet"},
                       {"acties", {{"+7", "nieuw"}, {"8", " overslaan "}, {"x9", "nieuw"}, {"10", 3}, {"", "nieuw"}}},
                       {"bestand", " prijzen.xlsx "}};
    auto in = import_invoer_lezen(args);
    ASSERT_TRUE(in) << in.error();
    EXPECT_EQ(in->soort, ImportSoort::producten);
    EXPECT_EQ(in->kolommen, (Kolomkoppeling{{"code", 0}, {"groep", 3}}));
    // The request does not mention a header row, so one is assumed.
    EXPECT_TRUE(in->kop);
    // An unknown rule for duplicates falls back to updating.
    EXPECT_EQ(in->dubbel, DubbelRegel::bijwerken);
    // The keys are row numbers: "+7" reads as 7, while "x9" and the empty key are no numbers. Row
    // 10 drops out because its action is not text. Blanks around an action are trimmed.
    EXPECT_EQ(in->acties, (std::map<std::int64_t, std::string>{{7, "nieuw"}, {8, "overslaan"}}));
    EXPECT_EQ(in->bestand, "prijzen.xlsx");
    auto rijen = importrijen_kiezen(in->rijen, in->kop);
    ASSERT_EQ(rijen.size(), 1u);
    // Rows are numbered from 1 over the whole sheet. The header is row 1 and the blank row is 2,
    // so the first row of data keeps number 3, and the actions can refer to it by that number.
    EXPECT_EQ(rijen[0].nummer, 3);
    EXPECT_EQ((*rijen[0].cellen)[0], "A-1");

    const Json zonder_args = {{"soort", "klanten"},
                              {"kop", false},
                              {"kolommen", {{"code", 1.5}}},
                              {"dubbel", "overslaan"},
                              {"rijen", {{"Naam"}, {""}, {"Zezudo"}, "geen rij", {0}, {false}}}};
    auto zonder = import_invoer_lezen(zonder_args);
    ASSERT_TRUE(zonder);
    EXPECT_TRUE(zonder->kolommen.empty());
    EXPECT_EQ(zonder->dubbel, DubbelRegel::overslaan);
    std::vector<std::int64_t> nummers;
    for (const auto& r : importrijen_kiezen(zonder->rijen, zonder->kop)) nummers.push_back(r.nummer);
    // Without a header the first row is data. Row 2 holds an empty text and row 4 is not a list of
    // cells; both are left out without moving the numbers of the others.
    EXPECT_EQ(nummers, (std::vector<std::int64_t>{1, 3, 5, 6}));  // a lone 0 or false counts
    // The first entry names std::tuple and so fixes the type that the bare lists after it convert
    // to. An empty error text means that the request is accepted. A header setting of "nee" is not
    // a boolean and leaves the default true, and rows given as a text count as no rows.
    for (const auto& [a, fout, dubbel, kop] :
         {std::tuple{Json{{"soort", "nieuw"}}, "Import: onbekende soort 'nieuw'", DubbelRegel::bijwerken, true},
          {Json{{"soort", "producten"}, {"dubbel", "nieuw"}, {"kop", "nee"}}, "", DubbelRegel::nieuw, true},
          {Json{{"soort", "producten"}, {"kop", false}, {"rijen", "x"}}, "", DubbelRegel::bijwerken, false}}) {
        auto r = import_invoer_lezen(a);
        EXPECT_EQ(r ? "" : r.error(), fout) << a;
        if (!r) continue;
        EXPECT_EQ(r->dubbel, dubbel) << a;
        EXPECT_EQ(r->kop, kop) << a;
        EXPECT_TRUE(r->rijen.empty()) << a;
    }
}

TEST(ImportInvoer, CountryLookup) {
    LandNamen l;
    EXPECT_EQ(land_zoeken(l, "NL"), std::nullopt);
    // The keys are stored in folded form and the lookup folds its input the same way: " n.l. "
    // becomes "nl" and "Österreich" becomes "osterreich". A key stored unfolded would not be
    // found.
    l.namen = {{"nl", "Nederland"}, {"nederland", "Nederland"}, {"osterreich", "Oostenrijk"}};
    EXPECT_EQ(land_zoeken(l, " n.l. "), "Nederland");
    EXPECT_EQ(land_zoeken(l, "Österreich"), "Oostenrijk");
    EXPECT_EQ(land_zoeken(l, "Belgie"), std::nullopt);
    // A "-" folds to an empty text. Even with an entry under the empty key it must not find a
    // country.
    l.namen[""] = "Leeg";
    EXPECT_EQ(land_zoeken(l, "-"), std::nullopt);
}

namespace {

// Runs the product rules on one row of values. The check works in place: it sets the row's label
// and adds errors (fouten) and warnings (letOp), which the tests then read.
ImportRijControle product(Json waarden) {
    ImportRijControle r;
    r.waarden = std::move(waarden);
    import_product_controleren(r);
    return r;
}

// Runs the customer rules in the same way. `standaard` is the company's own country, used where an
// address names none; `nl` is the name under which the country table knows the Netherlands,
// without a value when the table lacks it.
ImportRijControle klant(Json waarden, std::string_view standaard = "Nederland",
                        std::optional<std::string> nl = std::string("Nederland")) {
    ImportRijControle r;
    r.waarden = std::move(waarden);
    import_klant_controleren(r, nl, standaard);
    return r;
}

using Teksten = std::vector<std::string>;

}  // namespace

TEST(ImportRegels, Products) {
    // The label is the code and the first line of the description; it stops at the \r\n, so no
    // line break gets into it.
    auto r = product({{"code", "A-100"}, {"omschrijving", "Volkorenbrood\r\nvers"}});
    EXPECT_EQ(r.naam, "A-100 \u00b7 Volkorenbrood");
    EXPECT_TRUE(r.fouten.empty());
    EXPECT_EQ(product({{"omschrijving", "Brood\nvers"}}).naam, "Brood");
    r = product({{"groep", "g"}});
    EXPECT_EQ(r.naam, "");
    // A row needs a code or a description. Without both there is an error, and the label stays
    // empty.
    EXPECT_EQ(r.fouten, Teksten{"Geen productcode en geen omschrijving"});

    const std::string tachtig(80, 'x');
    EXPECT_TRUE(product({{"code", tachtig}}).fouten.empty());
    // 80 characters are still accepted; this is the 81st.
    EXPECT_EQ(product({{"code", tachtig + "é"}}).fouten, Teksten{"De productcode is langer dan 80 tekens"});
    r = product({{"code", "A"}, {"groep", tachtig + "x"}, {"eenheid", tachtig + "x"}, {"leverancier", std::string(101, 'l')}});
    // The order of the errors is fixed, supplier before group, although the row names them the
    // other way round. The unit of 81 characters gives no error.
    EXPECT_EQ(r.fouten, (Teksten{"leverancier is langer dan 100 tekens", "groep is langer dan 80 tekens"}));
    met_taal(EN, [] {
        EXPECT_EQ(product({{"code", "A"}, {"groep", std::string(81, 'g')}}).fouten,
                  Teksten{"groep is longer than 80 characters"});
    });

    const std::string twee = "Prijs excl. én incl. btw: de prijs excl. btw telt";
    EXPECT_TRUE(product({{"code", "A"}, {"prijs", 10.0}, {"prijsIncl", 12.10}, {"btw", 21.0}}).letOp.empty());
    EXPECT_TRUE(product({{"code", "A"}, {"prijs", 2.95}, {"prijsIncl", 3.22}, {"btw", 9.0}}).letOp.empty());
    EXPECT_EQ(product({{"code", "A"}, {"prijs", 10.0}, {"prijsIncl", 12.00}, {"btw", 21.0}}).letOp, Teksten{twee});
    // Without a VAT rate the two prices cannot be compared, so the warning is given even though
    // they might agree.
    EXPECT_EQ(product({{"code", "A"}, {"prijs", 10.0}, {"prijsIncl", 12.10}}).letOp, Teksten{twee});
    EXPECT_TRUE(product({{"code", "A"}, {"prijsIncl", 12.10}}).letOp.empty());

    const std::string dienst = "Een dienst met voorraad: de voorraad wordt toch bijgehouden";
    // That a stock is given counts, not how much: 0 also warns.
    EXPECT_EQ(product({{"code", "A"}, {"dienst", true}, {"voorraad", 0.0}}).letOp, Teksten{dienst});
    EXPECT_TRUE(product({{"code", "A"}, {"dienst", false}, {"voorraad", 3.0}}).letOp.empty());
}

TEST(ImportRegels, CustomerNamesAndAddresses) {
    auto r = klant({{"voornaam", "Zoz"}, {"achternaam", "de Vries"}});
    // The joined name is written back into the values, so what follows the check sees a filled
    // name and not just the label.
    EXPECT_EQ(r.waarden["naam"], "Zoz de Vries");
    EXPECT_EQ(r.naam, "Zoz de Vries");
    // A given name goes before the first name, which is not used here. The label puts the company
    // in front.
    EXPECT_EQ(klant({{"bedrijfsnaam", "Bakkerij"}, {"naam", "Zoz"}, {"voornaam", "X"}}).naam, "Bakkerij - Zoz");
    r = klant({{"telefoon", "06"}});
    EXPECT_EQ(r.fouten, Teksten{"Geen bedrijfsnaam en geen naam"});
    // The house number is added to the street. When there is no street it becomes the address by
    // itself, as below, and the separate value stays in both the values and the row.
    EXPECT_EQ(klant({{"naam", "A"}, {"adres", "Dorpsstraat"}, {"huisnummer", "12a"}}).waarden["adres"], "Dorpsstraat 12a");
    r = klant({{"naam", "A"}, {"huisnummer", "12a"}});
    EXPECT_EQ(r.waarden["adres"], "12a");
    EXPECT_EQ(r.waarden["huisnummer"], "12a");

    // A Dutch company: an address without a country gets the company's country, and its
    // postcodes are checked as Dutch ones.
    r = klant({{"naam", "A"}, {"postcode", "1234ab"}, {"bezorgPostcode", "0123 AB"}});
    EXPECT_EQ(r.waarden["land"], "Nederland");
    // Marks that the country was filled in from the company and did not come from the row; with a
    // country in the row the mark is absent, as checked further on.
    EXPECT_EQ(r.waarden["_landStandaard"], true);
    // A Dutch postcode is put in its usual form, with a blank and capitals. One that does not fit,
    // such as 0123 AB with its leading zero, keeps its text and gets a warning, not an error.
    EXPECT_EQ(r.waarden["postcode"], "1234 AB");
    EXPECT_EQ(r.waarden["bezorgLand"], "Nederland");
    EXPECT_EQ(r.waarden["bezorgPostcode"], "0123 AB");
    EXPECT_EQ(r.letOp, Teksten{"Postcode 0123 AB is geen Nederlandse postcode"});
    for (const char* p : {"1234 A", "12345", "1234 ÄB"})
        EXPECT_EQ(klant({{"naam", "A"}, {"postcode", p}}).letOp.size(), 1u) << p;
    r = klant({{"naam", "A"}, {"postcode", "1000"}, {"land", "België"}, {"bezorgPlaats", "Gent"}});
    EXPECT_EQ(r.waarden["postcode"], "1000");
    EXPECT_FALSE(r.waarden.contains("_landStandaard"));
    // The delivery address takes the country of the row's own main address before that of the
    // company. With Belgium there, 1000 is not held against the Dutch form.
    EXPECT_EQ(r.waarden["bezorgLand"], "België");
    EXPECT_TRUE(r.letOp.empty());
    // The company's country unknown: no country, and nothing checked as Dutch.
    r = klant({{"naam", "A"}, {"postcode", "12"}, {"kvk", "1"}, {"bezorgAdres", "Weg 1"}}, "");
    EXPECT_FALSE(r.waarden.contains("land"));
    EXPECT_FALSE(r.waarden.contains("bezorgLand"));
    EXPECT_TRUE(r.letOp.empty());
    // No Netherlands in the country table: postcodes stay unchecked.
    EXPECT_TRUE(klant({{"naam", "A"}, {"postcode", "12"}}, "Nederland", std::nullopt).letOp.empty());
}

TEST(ImportRegels, CustomerNumbers) {
    // A customer with just a name, a registration number and a country, as the country decides
    // whether the number is checked.
    auto kvk = [](const char* k, const char* land = "Nederland") {
        return klant({{"naam", "A"}, {"kvk", k}, {"land", land}});
    };
    EXPECT_EQ(kvk("1234 5678").waarden["kvk"], "12345678");
    auto r = kvk("1234.5678");
    // Eight digits are enough to pass, but just the form with a blank is rewritten; with a dot the
    // text stays as it was.
    EXPECT_EQ(r.waarden["kvk"], "1234.5678");
    EXPECT_TRUE(r.letOp.empty());
    EXPECT_EQ(kvk("1234567").letOp, Teksten{"KvK-nummer 1234567 heeft geen 8 cijfers"});
    EXPECT_TRUE(kvk("1234567", "Duitsland").letOp.empty());

    // Eight digits are accepted next to nine, and dots and blanks do not count. The company's
    // country is left empty here, so this check does not depend on it.
    for (const char* b : {"12345678", "123456789", "123.456.789", "1234 5678"})
        EXPECT_TRUE(klant({{"naam", "A"}, {"bsn", b}}, "").letOp.empty()) << b;
    // Unlike the warning on the registration number, this text does not repeat the number itself.
    for (const char* b : {"1234567", "1234567890"})
        EXPECT_EQ(klant({{"naam", "A"}, {"bsn", b}}, "").letOp, Teksten{"Burgerservicenummer heeft geen 9 cijfers"}) << b;

    const std::string verlegd = "Btw verlegd zonder btw-nummer: op de factuur moet het btw-nummer van de klant staan";
    // A warning, not an error: the row can still be imported. Any of the missing pieces settles
    // it: a VAT number being filled in, or the reverse charge set to false.
    EXPECT_EQ(klant({{"naam", "A"}, {"verlegd", true}}).letOp, Teksten{verlegd});
    EXPECT_TRUE(klant({{"naam", "A"}, {"verlegd", true}, {"btwnummer", "NL123"}}).letOp.empty());
    EXPECT_TRUE(klant({{"naam", "A"}, {"verlegd", false}}).letOp.empty());
}

TEST(ImportRegels, KeyLabels) {
    EXPECT_EQ(sleutel_label("naam+postcode"), "naam en postcode");
    EXPECT_EQ(met_taal(EN, [] { return sleutel_label("kvk"); }), "CoC number");
    EXPECT_EQ(met_taal(DE, [] { return sleutel_label("btwnummer"); }), "USt-IdNr.");
    // A field without a label of its own gives an empty text, not its key.
    EXPECT_EQ(sleutel_label("land"), "");
}

// The three arms through the dispatcher: no database work, the request's language, and a
// failure text that arrives unchanged.
TEST(ImportArms, ThroughTheDispatcher) {
    ArmRegister arms;
    registreer_uitwissel(arms);
    auto db = Db::geheugen();
    // Must come before the next line, which moves the database out of the result; `db` is not to
    // be used after that.
    ASSERT_TRUE(db);
    DatabaseStaat staat{":memory:", std::move(*db), {}, nullptr, {}};
    Diensten diensten;
    // Returns the answer, or the error text as a JSON string, so that success and failure can be
    // compared in the same way. The language is set around the whole call, as a request would have
    // it.
    auto vraag = [&](Taal t, const char* naam, const Json& args) {
        return met_taal(t, [&] {
            auto u = opdracht_uitvoeren(arms, diensten, staat, Aanroeper{"s1", "Tester"}, naam, args);
            return u ? *u : Json(u.error());
        });
    };
    // Position 12 of the customer catalogue is the registration number, the same title that the
    // catalogue test finds by key.
    EXPECT_EQ(vraag(EN, "import_velden", {{"soort", "klanten"}})["velden"][12]["naam"], "Chamber of Commerce no.");
    EXPECT_EQ(vraag(DE, "import_voorbeeld", {{"soort", "producten"}})["bladen"][0]["rijen"][0][1], "Vollkornbrot");
    EXPECT_EQ(vraag(DE, "import_herken", {{"soort", "klanten"}, {"kop", {"Firmenname", "Ort"}}}),
              (Json{{"kolommen", {{"bedrijfsnaam", 0}, {"plaats", 1}}}}));
    for (Taal t : {EN, DE})
        for (const char* naam : {"import_velden", "import_voorbeeld", "import_herken"})
            EXPECT_EQ(vraag(t, naam, {{"soort", "Producten"}}), "Import: onbekende soort 'Producten'") << naam;
}
