// The lines of a slip: which document lines reach it, their order, columns and totals.
#include "etiketten/pakbonregels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vz;

namespace {

PakbonRegel regel(std::string code, double aantal, std::string eenheid = "", std::string locatie = "") {
    PakbonRegel r;
    r.code = std::move(code);
    r.aantal = aantal;
    r.eenheid = std::move(eenheid);
    r.locatie = std::move(locatie);
    return r;
}

std::vector<std::string> volgorde_van(const std::vector<PakbonRegel>& v) {
    std::vector<std::string> uit;
    for (const auto& r : v) uit.push_back(r.locatie.empty() ? r.code : r.locatie + "/" + r.code);
    return uit;
}

}  // namespace

TEST(PakbonRegels, OnlyPrintableLinesReachASlip) {
    const Json lines = Json::parse(R"([
        {"Omschrijving": "verborgen", "HideOnPrint": 1},
        {"Omschrijving": "korting", "IsKortingRegel": true},
        {"Omschrijving": "soort 2", "CardLineType": 2},
        {"Omschrijving": "soort null", "CardLineType": null, "ProductID": 0},
        {"Omschrijving": "soort 0.5", "CardLineType": 0.5, "ProductID": -3},
        {"Omschrijving": "<p></p>", "IsTextRegel": 1},
        {"Omschrijving": "", "Aantekening": "<b>let op</b>", "IsTextRegel": true},
        {"Omschrijving": "<p>Tafel <i>eiken</i></p>", "ProductID": 12, "ProductCode": " T-1 ",
         "Hoeveelheid": "3", "Eenheid": " st ", "DatumLevering": "2026-03-07T00:00:00", "IsDienst": 1,
         "IsGeleverd": 1, "TotaalPrijsExclBTW": 10.5},
        {"Omschrijving": "nan", "HideOnPrint": 0, "IsGeleverd": "ja", "ProductID": 7.0, "ProductCode": 42,
         "Hoeveelheid": 2.5, "DatumLevering": "7-3-2026"},
        "geen object"
    ])");
    auto v = pakbon_regels_lezen(lines);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].omschrijving_tekst, "soort null");
    EXPECT_FALSE(v[0].product);
    EXPECT_FALSE(v[1].product);  // a negative product number is no product
    // A text line of an empty paragraph is gone; one with only a note stays.
    EXPECT_TRUE(v[2].tekst);
    EXPECT_EQ(v[2].aantekening, "<b>let op</b>");
    const auto& t = v[3];
    EXPECT_EQ(t.product, 12);
    EXPECT_EQ(t.code, "T-1");
    EXPECT_EQ(t.omschrijving, "Tafel <i>eiken</i>");
    EXPECT_EQ(t.omschrijving_tekst, "Tafel eiken");
    EXPECT_EQ(t.aantal, 0);  // a quantity as text counts 0
    EXPECT_EQ(t.eenheid, "st");
    EXPECT_EQ(t.levering, "07-03-2026");
    EXPECT_TRUE(t.dienst);
    EXPECT_TRUE(t.geleverd);
    EXPECT_EQ(t.totaal, 10.5);
    const auto& n = v[4];
    EXPECT_EQ(n.product, 7);
    EXPECT_EQ(n.code, "42");
    EXPECT_EQ(n.aantal, 2.5);
    EXPECT_EQ(n.levering, "");
    EXPECT_FALSE(n.geleverd);  // a text is no truth
}

TEST(PakbonRegels, LoaderTableBecomesObjects) {
    const Json tabel = Json::parse(R"({"columns": ["A", 5, "C"], "rows": [[1, 2, 3, 4], [9], "x"]})");
    EXPECT_EQ(regels_als_objecten(tabel), Json::parse(R"([{"A": 1, "C": 3}, {"A": 9}, {}])"));
    EXPECT_EQ(regels_als_objecten(Json::parse(R"({"rows": [[1]]})")), Json::array());
}

TEST(PakbonRegels, QuantityTexts) {
    struct Geval {
        double x;
        const char* tekst;
    } gevallen[] = {{3, "3"}, {2.5, "2,5"}, {1234.125, "1.234,125"}, {0.00004, "0"}, {-2.5, "-2,5"}, {-0.00004, "0"}};
    for (const auto& g : gevallen) EXPECT_EQ(pakbon_aantal_tekst(g.x), g.tekst) << g.x;
}

TEST(PakbonRegels, SortOrders) {
    std::vector<PakbonRegel> v{regel("A10", 1), regel("a2", 2), regel("", 3), regel("B1", 4)};
    pakbon_regels_sorteren(v, PakbonVolgorde::code);
    EXPECT_EQ(volgorde_van(v), (std::vector<std::string>{"a2", "A10", "B1", ""}));

    v = {regel("X10", 1, "", "R2"), regel("Y", 1, "", ""), regel("X9", 1, "", "R2"), regel("Z", 1, "", "R1")};
    pakbon_regels_sorteren(v, PakbonVolgorde::locatie);
    EXPECT_EQ(volgorde_van(v), (std::vector<std::string>{"R1/Z", "R2/X9", "R2/X10", "Y"}));

    // Equal quantities keep the document's order.
    v = {regel("eerste", 2), regel("b", 1), regel("tweede", 2)};
    pakbon_regels_sorteren(v, PakbonVolgorde::aantal);
    EXPECT_EQ(volgorde_van(v), (std::vector<std::string>{"b", "eerste", "tweede"}));

    // By description: the plain text, not the markup.
    v = {regel("1", 1), regel("2", 1)};
    v[0].omschrijving = "<b>Zaag</b>", v[0].omschrijving_tekst = "Zaag";
    v[1].omschrijving = "<i>bout 10</i>", v[1].omschrijving_tekst = "bout 10";
    pakbon_regels_sorteren(v, PakbonVolgorde::omschrijving);
    EXPECT_EQ(volgorde_van(v), (std::vector<std::string>{"2", "1"}));
}

TEST(PakbonRegels, TotalQuantityOnlyForOneUnit) {
    auto totaal = [](std::vector<PakbonRegel> v) { return pakbon_totaal_aantal(v); };
    EXPECT_EQ(totaal({regel("a", 2, "st")}), "");
    EXPECT_EQ(totaal({regel("a", 2, "st"), regel("b", 1.5, "ST ")}), "3,5");
    EXPECT_EQ(totaal({regel("a", 2, "st"), regel("b", 1, "m")}), "");
    // Text lines take no part: one counted line beside a text line has no total.
    PakbonRegel tekst;
    tekst.tekst = true;
    tekst.eenheid = "m";
    EXPECT_EQ(totaal({regel("a", 2, "st"), tekst}), "");
    EXPECT_EQ(totaal({regel("a", 2, "st"), tekst, regel("c", 1, "st")}), "3");
}

TEST(PakbonRegels, ShortStockDependsOnInvoices) {
    auto weinig = [](double aantal, double voorraad, bool facturen) {
        PakbonRegel r = regel("a", aantal);
        r.voorraad = voorraad;
        return pakbon_rij(r, {}, facturen)["weinig"].get<bool>();
    };
    EXPECT_TRUE(weinig(5, 4, false));    // a quote: 5 asked, 4 in stock
    EXPECT_FALSE(weinig(5, 4, true));    // an invoice has taken its 5 already
    EXPECT_TRUE(weinig(5, -1, true));
    EXPECT_FALSE(weinig(5, 5, false));
    EXPECT_FALSE(pakbon_rij(regel("a", 5), {}, false)["weinig"].get<bool>());  // stock not kept
}

TEST(PakbonRegels, TemplateRows) {
    PakbonRegel r = regel("T-1", 2, "st", "R1");
    r.voorraad = 1234.5;
    r.bronnen = {{"F-1", 3}};
    Json rij = pakbon_rij(r, {.magazijn = true, .locatie = false}, false);
    EXPECT_EQ(rij["locatie"], "");  // not asked for
    EXPECT_EQ(rij["voorraad"], "1.234,5");
    EXPECT_EQ(rij["bronnen"], "");  // a single source says nothing
    r.bronnen.push_back({"F-2", 2.5});
    rij = pakbon_rij(r, {.locatie = true}, false);
    EXPECT_EQ(rij["locatie"], "R1");
    EXPECT_EQ(rij["bronnen"], "F-1 (3) \u00b7 F-2 (2,5)");
    EXPECT_EQ(rij["isRegel"], true);

    PakbonRegel t;
    t.tekst = true;
    t.omschrijving = "<b>Let op</b>";
    EXPECT_EQ(pakbon_rij(t, {}, false),
              (Json{{"isTekst", true}, {"isRegel", false}, {"omschrijving", "<b>Let op</b>"}, {"aantekening", ""},
                    {"bronnen", ""}}));
}

TEST(PakbonRegels, Columns) {
    PakbonRegel a = regel("C1", 1, "st", "R1");
    a.levering = "01-02-2026";
    PakbonRegel tekst;
    tekst.tekst = true;
    tekst.code = "alleen in tekst";
    // A packing slip of a document that hides codes, shows dates and the delivered column.
    Json k = pakbon_kolommen({a, tekst}, {.locatie = true}, {.code = false, .levering = true, .geleverd = true});
    EXPECT_EQ(k, (Json{{"code", false}, {"locatie", true}, {"levering", true}, {"eenheid", true}, {"voorraad", false},
                       {"geleverd", true}, {"voorAantal", 3}, {"naAantal", 2}, {"alle", 6}}));
    // The warehouse slip of that document shows the code, never dates or delivered, always the
    // tick box; stock only with a product that keeps it.
    k = pakbon_kolommen({a}, {.magazijn = true, .voorraad = true}, {.code = false, .levering = true, .geleverd = true});
    EXPECT_EQ(k, (Json{{"code", true}, {"locatie", false}, {"levering", false}, {"eenheid", true}, {"voorraad", false},
                       {"geleverd", false}, {"voorAantal", 3}, {"naAantal", 1}, {"alle", 5}}));
    a.voorraad = 0;
    k = pakbon_kolommen({a}, {.magazijn = true, .voorraad = true}, {});
    EXPECT_EQ(k["voorraad"], true);
    // A code only on a text line makes no code column.
    k = pakbon_kolommen({regel("", 1), tekst}, {.afvinken = true}, {});
    EXPECT_EQ(k["code"], false);
    EXPECT_EQ(k["voorAantal"], 2);
}
