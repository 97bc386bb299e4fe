// Converting import rows: every field kind with its values, errors and warnings, the
// helpers for VAT numbers and e-mail lists, and the row rules at the end of the same call.
#include "uitwisselimport/celomzetting.h"

#include <gtest/gtest.h>

#include "kern/taal.h"

using namespace vz;

namespace {

using Teksten = std::vector<std::string>;

// Checks how one import row is converted, without a database. omzetten builds a row and its column
// links from pairs of field key and cell, and import_cel_omzetten returns the converted values,
// the errors and the remarks for that row. A cell with an error leaves its field out of the
// values, whereas a remark may go with a value that is kept. product and klant wrap this for a
// single field under test. The small country table made here stands in for the stored one, with
// its keys in folded form: lower case and without spaces.
LandNamen landen() {
    LandNamen l;
    for (const char* k : {"nederland", "nl", "holland", "thenetherlands"}) l.namen[k] = "Nederland";
    for (const char* k : {"belgie", "be"}) l.namen[k] = "België";
    l.nederland = "Nederland";
    return l;
}

// One row of `soort` with each given field in a column of its own.
ImportRijControle omzetten(const char* soort, const std::vector<std::pair<std::string, Json>>& cellen,
                           std::string_view standaard = "Nederland") {
    Kolomkoppeling k;
    Json::array_t rij;
    for (const auto& [sleutel, cel] : cellen) {
        // The size before the push is the column the cell is about to get. For code "A" and a
        // price this links code to 0 and prijs to 1.
        k[sleutel] = rij.size();
        rij.push_back(cel);
    }
    // The kind is dereferenced unchecked, so soort must be a known one. The row number is fixed at
    // 7; the test that looks at r.rij calls the converter itself.
    return import_cel_omzetten(*import_soort(soort), k, 7, rij, landen(), standaard);
}

// The code keeps the row rules quiet: a product without code and description gets an error of its
// own, which would upset the tests that compare the whole list of errors.
ImportRijControle product(const char* sleutel, const Json& cel) { return omzetten("producten", {{"code", "A"}, {sleutel, cel}}); }
ImportRijControle klant(const char* sleutel, const Json& cel) { return omzetten("klanten", {{"naam", "A"}, {sleutel, cel}}); }

}  // namespace

TEST(ImportOmzetten, Numbers) {
    // With two kinds of separator the last one is the decimal sign, so "1.234,56" and "1,234.56"
    // are the same number. A lone separator is also decimal: "1.234" is 1.234, not 1234.
    // Parentheses make the number negative.
    const std::pair<Json, double> goed[] = {{"€ 1.234,56", 1234.56}, {"1,234.56", 1234.56}, {"1.234", 1.234},
                                            {"1,234", 1.234},         {"1 234,5", 1234.5},   {"(12,50)", -12.5},
                                            {"EUR -5", -5},           {"12,5 %", 12.5},      {-3, -3}};
    for (const auto& [cel, x] : goed) {
        auto r = product("prijs", cel);
        EXPECT_EQ(r.waarden["prijs"], x) << cel;
        EXPECT_TRUE(r.fouten.empty()) << cel;
    }
    // The currency code counts in capitals only: "EUR -5" above is a number, "eur 5" is not. A
    // failed cell leaves the field out rather than storing 0.
    for (const char* w : {"eur 5", "€", "abc"}) {
        auto r = product("kostprijs", w);
        EXPECT_FALSE(r.waarden.contains("kostprijs"));
        EXPECT_EQ(r.fouten, Teksten{"Kostprijs excl. btw: '" + std::string(w) + "' is geen getal"});
    }
    EXPECT_EQ(met_taal(EN, [] { return product("prijs", "x").fouten; }), Teksten{"Price excl. VAT: 'x' is not a number"});

    // VAT rates: a numeric cell below 1 is a spreadsheet percentage, a text never.
    const std::pair<Json, double> btw[] = {{0.21, 21}, {0.055, 5.5}, {1, 1}, {0, 0}, {"0,21", 0.21}, {"21%", 21}, {100, 100}};
    for (const auto& [cel, x] : btw) EXPECT_EQ(product("btw", cel).waarden["btw"], x) << cel;
    // Both ends of the range are allowed, as 0 and 100 pass above. The message shows the number
    // itself, and each of the three rate fields reports under its own label.
    EXPECT_EQ(product("btw", 150).fouten, Teksten{"Btw %: 150 ligt niet tussen 0 en 100"});
    EXPECT_EQ(product("dealerBtw", "-1").fouten, Teksten{"Btw % dealerprijs: -1 ligt niet tussen 0 en 100"});
    EXPECT_EQ(klant("btw", 150).fouten, Teksten{"Standaard btw %: 150 ligt niet tussen 0 en 100"});
    EXPECT_FALSE(klant("btw", 150).waarden.contains("btw"));

    // Whole numbers of 0 or more, stored as numbers.
    auto r = klant("betalingstermijn", "30");
    EXPECT_TRUE(r.waarden["betalingstermijn"].is_number_float());
    EXPECT_EQ(r.waarden["betalingstermijn"], 30.0);
    for (const char* w : {"-1", "2,5"})
        EXPECT_EQ(klant("klantnummer", w).fouten, Teksten{"Klantnummer: " + std::string(w) + " is geen geheel getal van 0 of meer"});
    // A true cell is not taken for the number 1, even though the message shows it as '1'.
    EXPECT_EQ(klant("klantnummer", true).fouten, Teksten{"Klantnummer: '1' is geen getal"});
}

TEST(ImportOmzetten, YesNoDatesAndCompanyOrPrivate) {
    EXPECT_EQ(product("dienst", "Ja").waarden["dienst"], true);
    EXPECT_EQ(product("verborgen", 0).waarden["verborgen"], false);
    EXPECT_EQ(product("dienst", "ok").fouten, Teksten{"Dienst: 'ok' is geen ja of nee"});

    // Day comes before month, and the two-digit year 24 becomes 2024.
    EXPECT_EQ(product("datumAankoop", "7.3.24").waarden["datumAankoop"], "2024-03-07");
    // A bare number is a spreadsheet day count: 44927 is 1 January 2023, and 73 days later it is
    // 15 March.
    EXPECT_EQ(klant("geboortedatum", 45000).waarden["geboortedatum"], "2023-03-15");
    // A day that does not exist is refused instead of rolling over into March.
    EXPECT_EQ(product("datumHoudbaar", "31-02-2024").fouten, Teksten{"Houdbaar tot: '31-02-2024' is geen datum"});
    EXPECT_EQ(met_taal(DE, [] { return product("datumHoudbaar", 0.5).fouten; }), Teksten{"Haltbar bis: '0.5' ist kein Datum"});

    // True stands for a company. Words, letters, a check mark, a plain yes and the number 1 lead
    // to the same value.
    for (const Json& c : {Json("B"), Json("Zakelijk"), Json("ja"), Json("\u2713"), Json(1), Json(true), Json("Firma")})
        EXPECT_EQ(klant("soort", c).waarden["soort"], true) << c;
    for (const Json& c : {Json("P"), Json("Privé"), Json("nee"), Json("0"), Json(false), Json("Consument")})
        EXPECT_EQ(klant("soort", c).waarden["soort"], false) << c;
    for (const char* w : {"B.V.", "misschien"}) {
        auto r = klant("soort", w);
        EXPECT_FALSE(r.waarden.contains("soort"));
        EXPECT_EQ(r.fouten, Teksten{"Bedrijf of particulier: '" + std::string(w) + "' is geen bedrijf of particulier"});
    }
}

TEST(ImportOmzetten, EmailLists) {
    // Blanks separate addresses too, so the display name falls apart into three words that each
    // get a remark, while the angle brackets around the address are stripped.
    auto r = klant("email", "Jan de Vries <jan@x.nl>");
    EXPECT_EQ(r.waarden["email"], Json::array({"jan@x.nl"}));
    EXPECT_EQ(r.letOp, (Teksten{"Ongeldig e-mailadres 'Jan' wordt niet overgenomen",
                                "Ongeldig e-mailadres 'de' wordt niet overgenomen",
                                "Ongeldig e-mailadres 'Vries' wordt niet overgenomen"}));
    r = klant("email", "a@x.nl; B@y.nl,\tc@z.nl");
    EXPECT_EQ(r.waarden["email"], Json::array({"a@x.nl", "B@y.nl", "c@z.nl"}));
    EXPECT_TRUE(r.letOp.empty());
    // Empty pieces between separators are dropped without a remark.
    r = klant("email", "a@x.nl;;");
    EXPECT_EQ(r.waarden["email"], Json::array({"a@x.nl"}));
    EXPECT_TRUE(r.letOp.empty());
    r = klant("contactEmail", "geen");
    // With no valid address left the field is missing altogether, not present as an empty list.
    EXPECT_FALSE(r.waarden.contains("contactEmail"));
    EXPECT_EQ(r.letOp, Teksten{"Ongeldig e-mailadres 'geen' wordt niet overgenomen"});
    EXPECT_EQ(klant("email", "<<a@x.nl>>").waarden["email"], Json::array({"a@x.nl"}));

    // An address needs a dot in its domain, which is why "jan@x" is refused. Both result lists
    // keep the order of the input.
    const std::vector<std::string> adressen = {"a@x.nl", "fout", "b@y.nl", "c@", "jan@x"};
    auto s = emailadressen_scheiden(adressen);
    EXPECT_EQ(s.geldig, (Teksten{"a@x.nl", "b@y.nl"}));
    EXPECT_EQ(s.ongeldig, (Teksten{"fout", "c@", "jan@x"}));
    s = emailadressen_scheiden({});
    EXPECT_TRUE(s.geldig.empty() && s.ongeldig.empty());
}

TEST(ImportOmzetten, CountriesIbansAndVatNumbers) {
    for (const char* l : {"NL", "Nederland", "Holland", "the Netherlands"})
        EXPECT_EQ(klant("land", l).waarden["land"], "Nederland") << l;
    auto r = omzetten("klanten", {{"naam", "A"}, {"land", "Atlantis"}, {"plaats", "X"}});
    EXPECT_EQ(r.letOp, Teksten{"Land 'Atlantis' is onbekend; het wordt Nederland"});
    EXPECT_EQ(r.waarden["land"], "Nederland");  // the row rules put the default in its place
    // With an empty default there is nothing to fall back on, so the country stays out and the
    // remark says so.
    r = omzetten("klanten", {{"naam", "A"}, {"bezorgLand", "Atlantis"}}, "");
    EXPECT_EQ(r.letOp, Teksten{"Land 'Atlantis' is onbekend: het adres komt erin zonder land"});
    EXPECT_FALSE(r.waarden.contains("bezorgLand"));

    r = klant("iban", "nl91 abna 0417 1643 00");
    EXPECT_EQ(r.waarden["iban"], "NL91ABNA0417164300");
    EXPECT_TRUE(r.letOp.empty());
    // One changed digit breaks the check digits. The number is stored all the same; a bad IBAN
    // costs a remark, not the value.
    r = klant("iban", "nl91 abna 0417 1643 01");
    EXPECT_EQ(r.waarden["iban"], "NL91ABNA0417164301");
    EXPECT_EQ(r.letOp, Teksten{"IBAN nl91 abna 0417 1643 01 klopt niet (controlegetal of lengte)"});
    for (const char* i : {"NL12", "-", "DE89370400440532013000X"}) EXPECT_EQ(klant("iban", i).letOp.size(), 1u) << i;
    EXPECT_EQ(klant("iban", "NL12").waarden["iban"], "NL12");
    EXPECT_TRUE(klant("iban", "DE89 3704 0044 0532 0130 00").letOp.empty());

    // Each entry holds the input, whether its form is right and the result. A bare Dutch number
    // gets its NL, and a Belgian one of nine digits gets a leading zero: BE123456789 becomes
    // BE0123456789. The refused inputs here come back as they went in.
    const std::tuple<const char*, bool, const char*> btw[] = {
        {"123456789B01", true, "NL123456789B01"}, {"BE 0123.456.789", true, "BE0123456789"},
        {"BE123456789", true, "BE0123456789"},    {"DE123456789", true, "DE123456789"},
        {"FR12345678901", true, "FR12345678901"}, {"nl 1234.56789.b01", true, "NL123456789B01"},
        {"NL123", false, "NL123"},                {"1", false, "1"},
        {"BE2123456789", false, "BE2123456789"},  {"DE12345678", false, "DE12345678"},
        {"12345", false, "12345"},                {"XX1", false, "XX1"},
        {"", false, ""},
    };
    for (const auto& [in, goed, uit] : btw) EXPECT_EQ(btwnummer_normaliseren(in), std::pair(goed, std::string(uit))) << in;
    r = klant("btwnummer", "NL123");
    EXPECT_EQ(r.waarden["btwnummer"], "NL123");
    EXPECT_EQ(r.letOp, Teksten{"Btw-nummer NL123 heeft niet de juiste vorm"});
    EXPECT_TRUE(klant("btwnummer", "BE 0123.456.789").letOp.empty());
}

TEST(ImportOmzetten, EmptyCellsLinksAndRowRules) {
    // An empty cell, a cell of blanks and a link past the end of the row leave the field out.
    Kolomkoppeling k = {{"code", 0}, {"omschrijving", 1}, {"eenheid", 2}, {"groep", 9}};
    // The third cell holds blanks and a non-breaking space, which counts as blank too, and groep
    // points at column 9 of a row with three cells.
    auto r = import_cel_omzetten(ImportSoort::producten, k, 4, {"A-100", "Volkorenbrood\nvers", " \u00a0 "}, {}, "");
    EXPECT_EQ(r.rij, 4);
    EXPECT_EQ(r.waarden, (Json{{"code", "A-100"}, {"omschrijving", "Volkorenbrood\nvers"}}));
    // The display name takes the code and the first line of the description.
    EXPECT_EQ(r.naam, "A-100 \u00b7 Volkorenbrood");
    EXPECT_TRUE(r.fouten.empty() && r.letOp.empty());
    // Two fields on one column both read it; no links reads nothing, and the rules still run.
    r = import_cel_omzetten(ImportSoort::producten, {{"code", 0}, {"omschrijving", 0}}, 2, {"Brood"}, {}, "");
    EXPECT_EQ(r.waarden, (Json{{"code", "Brood"}, {"omschrijving", "Brood"}}));
    r = import_cel_omzetten(ImportSoort::producten, {}, 2, {"Brood"}, {}, "");
    EXPECT_EQ(r.fouten, Teksten{"Geen productcode en geen omschrijving"});
    // Messages in catalogue order: cell errors first, then the row rules.
    r = omzetten("producten", {{"btw", "x"}, {"code", std::string(81, 'c')}, {"prijs", "y"}});
    // The code of 81 characters is one over the limit. Its message comes last although its cell
    // sits between the other two, because the length is a row rule.
    EXPECT_EQ(r.fouten, (Teksten{"Btw %: 'x' is geen getal", "Prijs excl. btw: 'y' is geen getal",
                                 "De productcode is langer dan 80 tekens"}));
    // A Dutch company's customer without a country: the postcode is written the Dutch way.
    r = omzetten("klanten", {{"voornaam", "Zoz"}, {"achternaam", "de Vries"}, {"postcode", "1234ab"}, {"kvk", "1234 5678"}});
    EXPECT_EQ(r.naam, "Zoz de Vries");
    EXPECT_EQ(r.waarden["postcode"], "1234 AB");
    EXPECT_EQ(r.waarden["land"], "Nederland");
    // Marks a country that was filled in from the default and did not come from a cell.
    EXPECT_EQ(r.waarden["_landStandaard"], true);
    EXPECT_EQ(r.waarden["kvk"], "12345678");
    EXPECT_TRUE(r.letOp.empty());
    // A damaged cell arrives as valid text.
    r = product("omschrijving", std::string("Caf\xC3"));
    // The lone lead byte is replaced by the Unicode replacement character, so the value can be put
    // into JSON, whose dump() refuses broken UTF-8 by default.
    EXPECT_EQ(r.waarden["omschrijving"], "Caf\uFFFD");
}
