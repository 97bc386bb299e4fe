// The VAT return over small fixtures: the box table, the invoices, the expenses and the grids
// of the three layouts, and the in-memory road against the per-invoice one.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rapportages/btw.h"
#include "rapportages/rapport_kop.h"
#include "rapportframe.h"

namespace vz::test {
namespace {

constexpr std::int64_t NL_ = 146, BE_ = 18, DE_ = 50, FR_ = 63, US_ = 226;

TEST(BtwRubriek, EveryCellOfTheTable) {
    using K = Landklasse;
    struct Geval {
        const char* indeling;
        std::int64_t code;
        double pct;
        K klasse;
        const char* rubriek;
    };
    const Geval gevallen[] = {
        // Codes -1 and 0 test their rates in the order of the cell.
        {"NL", -1, 21, K::binnenland, "1a"}, {"NL", -1, 9, K::binnenland, "1b"}, {"NL", -1, 6, K::binnenland, "1b"},
        {"NL", -1, 5.5, K::binnenland, "1c"}, {"NL", -1, 0, K::binnenland, "?"}, {"NL", -1, -3, K::binnenland, "?"},
        {"NL", 0, 21.00005, K::eu, "1a"}, {"NL", 0, 9, K::binnenland, "1b"}, {"NL", 0, 13, K::binnenland, "1c"},
        {"NL", 0, 0, K::binnenland, ""}, {"NL", 0, -1, K::binnenland, ""},
        {"NL", 1, 0, K::binnenland, "1a"}, {"NL", 2, 9, K::binnenland, "1b"}, {"NL", 3, 13, K::binnenland, "1c"},
        {"NL", 4, 9, K::binnenland, "1b"}, {"NL", 5, 0, K::binnenland, "1e"}, {"NL", 6, 0, K::binnenland, "1e"},
        {"NL", 15, 0, K::buiten_eu, "?"}, {"NL", 8, 0, K::binnenland, "3b"},
        {"NL", 9, 0, K::buiten_eu, "3b"}, {"NL", 10, 0, K::eu, "3a"}, {"NL", 11, 21, K::binnenland, "1d"},
        {"NL", 12, 21, K::binnenland, "?"}, {"NL", 13, 21, K::binnenland, "?"}, {"NL", 14, 9, K::binnenland, "?"},
        {"NL", 16, 0, K::binnenland, "?"},
        {"BE", -1, 6, K::binnenland, "01"}, {"BE", -1, 12, K::binnenland, "02"}, {"BE", -1, 21, K::binnenland, "03"},
        {"BE", -1, 0, K::binnenland, "?"}, {"BE", -1, 9, K::binnenland, "?"}, {"BE", 0, 6, K::binnenland, "01"},
        {"BE", 0, 12, K::binnenland, "02"}, {"BE", 0, 21, K::binnenland, "03"}, {"BE", 0, 0.00005, K::binnenland, ""},
        {"BE", 0, 9, K::binnenland, "?"}, {"BE", 1, 21, K::binnenland, "03"}, {"BE", 2, 6, K::binnenland, "?"},
        {"BE", 3, 12, K::binnenland, "02"}, {"BE", 4, 6, K::binnenland, "01"}, {"BE", 5, 0, K::binnenland, "?"},
        {"BE", 6, 0, K::binnenland, "45"}, {"BE", 15, 0, K::buiten_eu, "47"},
        {"BE", 8, 0, K::eu, "46"}, {"BE", 9, 0, K::eu, "44"}, {"BE", 10, 0, K::buiten_eu, "47"},
        {"BE", 11, 21, K::binnenland, "?"}, {"BE", 12, 0, K::binnenland, "?"}, {"BE", 13, 21, K::binnenland, "?"},
        {"DE", -1, 19, K::binnenland, "81"}, {"DE", -1, 7, K::binnenland, "86"}, {"DE", -1, 5, K::binnenland, "35"},
        {"DE", -1, 0, K::binnenland, "?"}, {"DE", 0, 19, K::binnenland, "81"}, {"DE", 0, 7, K::binnenland, "86"},
        {"DE", 0, 16, K::binnenland, "35"}, {"DE", 0, 0, K::binnenland, ""}, {"DE", 0, -2, K::binnenland, "?"},
        {"DE", 1, 19, K::binnenland, "?"}, {"DE", 13, 19, K::binnenland, "81"}, {"DE", 14, 7, K::binnenland, "86"},
        {"DE", 6, 0, K::binnenland, "60"}, {"DE", 15, 0, K::buiten_eu, "45"},
        {"DE", 8, 0, K::eu, "41"}, {"DE", 9, 0, K::eu, "21"}, {"DE", 10, 0, K::buiten_eu, "43"},
        {"DE", 11, 19, K::binnenland, "?"}, {"DE", 5, 0, K::binnenland, "?"},
        {"DE", 2, 7, K::binnenland, "?"}, {"DE", 3, 12, K::binnenland, "?"}, {"DE", 4, 7, K::binnenland, "?"},
        {"DE", 12, 19, K::eu, "?"}, {"BE", 14, 6, K::binnenland, "?"}, {"BE", 16, 0, K::binnenland, "?"},
        {"NL", 15, 0, K::binnenland, "1e"}, {"NL", 17, 21, K::binnenland, "?"}, {"BE", 99, 21, K::binnenland, "?"},
        {"DE", 16, 0, K::binnenland, "?"},
    };
    // Outside the reverse charge within the EU, goods and services share their box.
    for (const auto& g : gevallen)
        for (const bool dienst : {false, true})
            EXPECT_EQ(btw_rubriek(g.indeling, g.code, g.pct, g.klasse, dienst), g.rubriek)
                << g.indeling << " code " << g.code << " at " << g.pct << "% class " << static_cast<int>(g.klasse)
                << (dienst ? " service" : " goods");

    // The reverse-charge cell: every code of it in every class, whatever the rate; within the EU
    // the goods in the Belgian and German boxes of an intra-Community supply of goods.
    struct Verlegd {
        const char* indeling;
        const char *binnen, *eu_goederen, *eu_diensten, *buiten;
    };
    for (const Verlegd v : {Verlegd{"NL", "1e", "3b", "3b", "?"}, Verlegd{"BE", "45", "46", "44", "47"},
                            Verlegd{"DE", "60", "41", "21", "45"}})
        for (std::int64_t code : {6, 7, 15})
            for (double pct : {0.0, 21.0})
                for (const bool dienst : {false, true}) {
                    SCOPED_TRACE(std::string(v.indeling) + " code " + std::to_string(code) + (dienst ? " service" : " goods"));
                    EXPECT_EQ(btw_rubriek(v.indeling, code, pct, K::binnenland, dienst), v.binnen);
                    EXPECT_EQ(btw_rubriek(v.indeling, code, pct, K::eu, dienst), dienst ? v.eu_diensten : v.eu_goederen);
                    EXPECT_EQ(btw_rubriek(v.indeling, code, pct, K::buiten_eu, dienst), v.buiten);
                }
}

// The difference of two cent amounts as bedrag of their difference, over amounts whose
// difference is no cent amount as a double (12.1 - 10), negative ones, large ones near the
// limit of the shortcut and past it, and amounts that are no cents at all.
TEST(BtwBedrag, TheDifferenceOfCentsIsBedragOfTheDifference) {
    std::vector<double> bedragen = {0,     0.01,  0.1,    0.29,   0.3,   1.005, 2.675,   10,   12.1,
                                    99.99, 1e6,   1e6 + 0.07, 123456789.99, 99999999999.99, 1e11, 1e11 + 0.01,
                                    3e12 + 0.03, 0.125, 1.0 / 3};
    for (int k = 0; k < 400; ++k) bedragen.push_back(std::round(k * 7919.0 * 1.37) / 100);
    const std::size_t n = bedragen.size();
    for (std::size_t i = 0; i < n; ++i) bedragen.push_back(-bedragen[i]);
    for (double a : bedragen)
        for (double b : bedragen) {
            const double verwacht = bedrag(a - b), uit = bedrag_verschil(a, b);
            ASSERT_EQ(uit, verwacht) << a << " - " << b;
            ASSERT_EQ(std::signbit(uit), std::signbit(verwacht)) << a << " - " << b;
        }
}

struct Regel {
    std::int64_t code;
    double pct, excl;
};

struct BtwFrame : RapportFrame {
    void opzet(std::int64_t land, Json meer = Json::object()) {
        meer["LandID"] = land;
        bedrijf(1, "Eigen", meer);
        klant(1, "Thuis");
        klant(2, "Buur");
        klant(3, "Ver");
    }
    // An invoice with the lines given; stored totals from the lines unless `velden` says else.
    std::int64_t factuur(const std::string& datum, const std::vector<Regel>& regels, Json velden = Json::object()) {
        double ex = 0, in = 0;
        for (const auto& r : regels) ex += r.excl, in += std::round(r.excl * (100 + r.pct)) / 100;
        if (!velden.contains("TotaalBedragInclBTW")) velden["TotaalBedragInclBTW"] = in;
        auto h = document(datum, velden.contains("TotaalBedragExclBTW") ? velden["TotaalBedragExclBTW"].get<double>() : ex,
                          velden);
        int i = 0;
        for (const auto& r : regels)
            rij("cardlines", {{"CardsHandle", h}, {"SortOrder", ++i}, {"BtwCode", r.code}, {"EenheidsBtwPercentage", r.pct},
                              {"Hoeveelheid", r.excl < 0 ? -1 : 1}, {"TotaalPrijsExclBTWzonderKorting", r.excl},
                              {"TotaalPrijsInclBTWzonderKorting", std::round(r.excl * (100 + r.pct)) / 100},
                              {"TotaalPrijsExclBTW", r.excl}, {"TotaalPrijsInclBTW", std::round(r.excl * (100 + r.pct)) / 100}});
        return h;
    }
    Json btw(Json args = {{"van", "2024-01-01"}, {"tot", "2024-03-31"}}) { return btw_langs_twee_wegen(*this, args); }
    // A supplier with a location in that country (none: no location at all).
    std::int64_t leverancier(std::int64_t id, std::optional<std::int64_t> land) {
        klant(id, "Leverancier " + std::to_string(id));
        if (land) rij("klantlocaties", {{"KlantID", id}, {"LandID", *land}, {"IsHoofdLocatie", 1}});
        return id;
    }
    std::int64_t inkoop(std::int64_t leverancier_id, double prijs, double pct, Json regel = Json::object(),
                        const std::string& datum = "2024-02-01") {
        return uitgave(datum, prijs, pct, regel, {{"KlantID", leverancier_id}});
    }
};

struct Btw : ::testing::Test, BtwFrame {};

TEST_F(Btw, DutchInvoicesIntoTheBoxes) {
    opzet(NL_);
    factuur("2024-01-10", {{1, 21, 100}, {2, 9, 50}, {0, 0, 7}, {-1, 0, 3}});
    factuur("2024-01-11", {{1, 21.004, 10}});
    factuur("2024-01-12", {{1, 21, -40}}, {{"CardStatus", 4}});
    Json a = btw();
    EXPECT_EQ(a["indeling"], "NL");
    EXPECT_EQ(a["roosters"], nullptr);
    EXPECT_EQ(a["totaal"]["documenten"], 3);
    EXPECT_EQ(a["totaal"]["credit"], 1);
    const Json& r = a["rubrieken"];
    EXPECT_EQ(r["1a"], Json::parse(R"({"documenten":3,"excl":70.0,"btw":14.7,"incl":84.7})")) << r;
    EXPECT_EQ(r["1b"]["documenten"], 1);
    EXPECT_EQ(r[""]["excl"], 7.0);
    EXPECT_EQ(r["?"]["excl"], 3.0);
    // One rate entry for 21 % and 21.004 %, with the rate met first.
    int een_a = 0;
    for (const auto& t : a["tarieven"])
        if (t["rubriek"] == "1a") {
            ++een_a;
            EXPECT_EQ(t["pct"], 21.0);
            EXPECT_EQ(t["code"], 1);
        }
    EXPECT_EQ(een_a, 1);
    EXPECT_EQ(a["documenten"][0]["rubrieken"], Json::parse(R"(["1a", "1b", "?"])"));
    EXPECT_EQ(a["documenten"][2], Json::parse(R"({"afwijkend":false,"btw":-8.4,"cardsHandle":3,"credit":true,
        "datum":"2024-01-12","excl":-40.0,"incl":-48.4,"klant":"Thuis","klantId":1,"land":"","nummer":"1003",
        "rubrieken":["1a"]})"));
    EXPECT_EQ(a["verschillen"], Json::array());
    // The boxes' excl, the empty key and "?" included, add up to the total.
    double som = 0;
    for (const auto& [k, v] : r.items()) som += v["excl"].get<double>();
    EXPECT_NEAR(som, a["totaal"]["excl"].get<double>(), 0.005);

    // Each group's box follows its own rate: one rate key holds 21 and 21.004 %, but without a
    // code only 21 % itself is box 1a, whichever of them comes first.
    factuur("2024-01-13", {{-1, 21.004, 10}});
    factuur("2024-01-14", {{-1, 21, 10}});
    Json b = btw();
    EXPECT_EQ(b["documenten"][3]["rubrieken"], Json::parse(R"(["1c"])"));
    EXPECT_EQ(b["documenten"][4]["rubrieken"], Json::parse(R"(["1a"])"));
}

// Reverse charge by the invoice's own country; within the EU goods apart from services where
// the return tells them, outside it and at home together.
TEST_F(Btw, ReverseChargeByTheCustomersCountry) {
    for (auto [land, goederen, diensten, buiten, thuis] :
         {std::tuple{NL_, "3b", "3b", "?", "1e"}, std::tuple{BE_, "46", "44", "47", "45"},
          std::tuple{DE_, "41", "21", "45", "60"}}) {
        SCOPED_TRACE(land);
        BtwFrame t;
        t.opzet(land);
        const std::int64_t eu = t.factuur("2024-01-10", {{6, 0, 100}, {6, 0, 40}}, {{"LandID", FR_}});
        const std::int64_t ver = t.factuur("2024-01-10", {{7, 0, 10}, {7, 0, 5}}, {{"LandID", US_}});
        const std::int64_t thuis_dienst = t.factuur("2024-01-10", {{15, 0, 1}}, {{"LandID", land}});
        t.factuur("2024-01-10", {{15, 0, 2}});  // no country
        for (const std::int64_t h : {eu, ver})
            t.sql("UPDATE cardlines SET IsDienst = 1 WHERE SortOrder = 2 AND CardsHandle = " + std::to_string(h));
        t.sql("UPDATE cardlines SET IsDienst = 1 WHERE CardsHandle = " + std::to_string(thuis_dienst));
        Json a = t.btw();
        const Json& r = a["rubrieken"];
        if (std::string(goederen) == diensten) {
            EXPECT_EQ(r[goederen]["excl"], 140.0) << r;
        } else {
            EXPECT_EQ(r[goederen]["excl"], 100.0) << r;
            EXPECT_EQ(r[diensten]["excl"], 40.0) << r;
        }
        EXPECT_EQ(r[buiten]["excl"], 15.0) << r;
        EXPECT_EQ(r[thuis]["excl"], 3.0) << r;
        EXPECT_EQ(a["totaal"]["documenten"], 4);
    }
}

TEST_F(Btw, BelgianCreditInvoicesStandPositiveInTheirOwnGrids) {
    opzet(BE_);
    factuur("2024-01-10", {{1, 21, 200}});
    factuur("2024-01-11", {{1, 21, -100}}, {{"CardStatus", 4}});
    factuur("2024-01-12", {{8, 0, -50}}, {{"LandID", FR_}, {"TotaalBedragInclBTW", -50}});
    Json a = btw();
    EXPECT_EQ(a["rubrieken"]["49"], Json::parse(R"({"documenten":1,"excl":100.0,"btw":21.0,"incl":121.0})"));
    EXPECT_EQ(a["rubrieken"]["48"]["excl"], 50.0);
    EXPECT_EQ(a["rubrieken"]["03"]["excl"], 200.0);
    const Json& g = a["roosters"];
    EXPECT_EQ(g["49"], 100.0);
    EXPECT_EQ(g["64"], 21.0);
    EXPECT_EQ(g["54"], 42.0);
    EXPECT_EQ(g["00"], 0.0);
    EXPECT_EQ(g["71"], 21.0);
    EXPECT_EQ(g["72"], 0.0);
}

// The period's lines are read over the run of its invoices' numbers when they lie close
// together, else invoice by invoice: the lines of other documents within the run (a quote, an
// invoice of another company, one in creation, a scheduled one) count on neither road.
TEST_F(Btw, LinesOfOtherDocumentsAmongThePeriodsInvoices) {
    for (const int tussen : {1, 5}) {  // documents between two invoices: a close run, then a wide one
        SCOPED_TRACE(tussen);
        BtwFrame t;
        t.opzet(NL_);
        t.bedrijf(2, "Ander", {{"LandID", NL_}});
        double verwacht = 0;
        for (int i = 0; i < 6; ++i) {
            t.factuur("2024-01-1" + std::to_string(i), {{1, 21, 100.0 + i}, {2, 9, 10.5}});
            verwacht += 110.5 + i;
            for (int j = 0; j < tussen; ++j) {
                switch ((i + j) % 4) {
                    case 0: t.factuur("2024-01-15", {{1, 21, 1000}}, {{"CardType", 1}}); break;
                    case 1: t.factuur("2024-01-15", {{1, 21, 2000}}, {{"CompanyID", 2}}); break;
                    case 2: t.factuur("2024-01-15", {{1, 21, 4000}}, {{"CardStatus", 5}}); break;
                    default: {
                        const auto h = t.factuur("2024-01-15", {{1, 21, 8000}});
                        t.rij("cardsindemaak", {{"CardsHandle", h}, {"Sessie", "s9"}, {"Begonnen", "2024-01-15"}});
                    }
                }
            }
        }
        Json a = t.btw({{"van", "2024-01-01"}, {"tot", "2024-03-31"}, {"bedrijf", 1}});
        EXPECT_DOUBLE_EQ(a["totaal"]["excl"].get<double>(), verwacht) << a["totaal"];
        EXPECT_EQ(a["totaal"]["documenten"], 6);
        EXPECT_EQ(a["verschillen"], Json::array());
    }
}

TEST_F(Btw, WhatCountsAndWhatAgrees) {
    opzet(NL_);
    bedrijf(2, "Ander", {{"LandID", NL_}});
    factuur("2024-01-10", {{1, 21, 100}}, {{"TotaalBedragExclBTW", 100.01}});           // a cent: agrees
    auto twee = factuur("2024-01-11", {{1, 21, 100}}, {{"TotaalBedragInclBTW", 121.02}});  // two: differs
    factuur("2024-01-12", {{1, 21, 100}}, {{"CardStatus", 5}});
    factuur("2024-01-12", {{1, 21, 100}}, {{"CardStatus", 8}});
    factuur("2024-01-12", {{1, 21, 100}}, {{"CompanyID", nullptr}});  // two companies: neither's
    for (Json bedrijf_id : {Json(1), Json(nullptr)}) {
        auto h = factuur("2024-01-13", {{1, 21, 100}}, {{"CompanyID", bedrijf_id}});
        rij("cardsindemaak", {{"CardsHandle", h}, {"Sessie", "s9"}, {"Begonnen", "2024-01-13"}});
    }
    factuur("2024-04-01", {{1, 21, 100}});  // after the period
    Json a = btw({{"van", "2024-01-01"}, {"tot", "2024-03-31"}, {"bedrijf", 1}});
    EXPECT_EQ(a["totaal"]["documenten"], 2);
    EXPECT_EQ(a["nietMee"], Json::parse(R"({"ingepland":1,"concept":1,"inDeMaak":1})"));
    ASSERT_EQ(a["verschillen"].size(), 1u);
    EXPECT_EQ(a["verschillen"][0]["cardsHandle"], twee);
    EXPECT_EQ(a["verschillen"][0]["vastIncl"], 121.02);
    EXPECT_EQ(a["documenten"][0]["afwijkend"], false);
    EXPECT_EQ(a["documenten"][1]["afwijkend"], true);
    EXPECT_EQ(a["totaal"]["vastExcl"], 200.01);

    // With one company its invoices without company count, but an invoice in creation only
    // with exactly that company.
    sql("DELETE FROM cards WHERE CompanyID = 2");
    sql("DELETE FROM company WHERE CompanyID = 2");
    Json een = btw();
    EXPECT_EQ(een["totaal"]["documenten"], 3);
    EXPECT_EQ(een["nietMee"], Json::parse(R"({"ingepland":1,"concept":1,"inDeMaak":1})"));
}

TEST_F(Btw, ACompanyElsewhereHasNoLayout) {
    opzet(FR_);
    factuur("2024-01-10", {{1, 21, 100}});
    Json a = btw();
    EXPECT_EQ(a["indeling"], "");
    EXPECT_EQ(a["rubrieken"], Json::object());
    EXPECT_EQ(a["roosters"], nullptr);
    EXPECT_EQ(a["tarieven"][0]["rubriek"], "");
    EXPECT_EQ(a["documenten"][0]["rubrieken"], Json::array());
    EXPECT_EQ(a["uitgaven"]["verlegdPct"], 21.0);
}

TEST_F(Btw, DutchExpenses) {
    opzet(NL_);
    Json leeg = btw()["uitgaven"];
    EXPECT_EQ(leeg, Json::parse(R"({"rubrieken":{},"totaal":{"documenten":0,"excl":0.0,"btw":0.0,"incl":0.0,
        "voorbelasting":0.0},"verlegdPct":21.0,"documenten":[]})"));
    inkoop(leverancier(10, FR_), 100, 0);
    inkoop(leverancier(11, NL_), 50, 0);
    inkoop(leverancier(12, std::nullopt), 20, 0);  // no location: domestic
    auto twee = inkoop(11, 100, 21);
    rij("uitgaveregels", {{"UitgaveID", twee}, {"PrijsExclBTW", 10}, {"BtwPercentage", 21}, {"IsBtwAftrekbaar", 0}});
    // An expense without lines between them stands nowhere, and the next keeps its own supplier.
    rij("uitgaven", {{"Datum", "2024-02-01"}, {"CompanyID", 1}, {"KlantID", 10}, {"Titel", "Leeg"}});
    inkoop(leverancier(13, US_), 10, 0, Json::object(), "2024-03-31");
    Json u = btw()["uitgaven"];
    EXPECT_EQ(u["rubrieken"]["4b"], Json::parse(R"({"documenten":1,"excl":100.0,"btw":21.0,"incl":121.0})"));
    EXPECT_EQ(u["rubrieken"]["4a"]["btw"], 2.1);
    EXPECT_EQ(u["rubrieken"]["0"]["documenten"], 2);
    EXPECT_EQ(u["rubrieken"]["0"]["btw"], 0.0);
    EXPECT_EQ(u["rubrieken"]["5b"]["btw"], 21.0);
    EXPECT_EQ(u["rubrieken"][""]["btw"], 2.1) << "the VAT that may not be deducted";
    EXPECT_DOUBLE_EQ(u["totaal"]["voorbelasting"].get<double>(), 44.1);
    ASSERT_EQ(u["documenten"].size(), 5u);
    EXPECT_EQ(u["documenten"][3]["rubrieken"], Json::parse(R"(["5b"])")) << "one entry for two lines";
    EXPECT_EQ(u["documenten"][3]["voorbelasting"], 21.0);
    EXPECT_EQ(u["documenten"][0], Json::parse(R"({"id":1,"datum":"2024-02-01","titel":"","relatie":"Leverancier 10",
        "land":"FR","excl":100.0,"btw":0.0,"incl":100.0,"voorbelasting":21.0,"rubrieken":["4b"]})"));
    EXPECT_EQ(u["documenten"][4]["land"], "US");
    EXPECT_EQ(u["documenten"][4]["relatie"], "Leverancier 13");

    sql("UPDATE company SET IsVrijgesteldVanBTW = 1");
    Json v = btw()["uitgaven"];
    EXPECT_EQ(v["rubrieken"].size(), 1u) << v["rubrieken"];
    EXPECT_TRUE(v["rubrieken"].contains(""));
    EXPECT_EQ(v["totaal"]["voorbelasting"], 0.0);
}

// The supplier's country: the expense's own location, else the supplier's main location (even
// one without a country, and even when it was added after another), else its first location.
TEST_F(Btw, TheSuppliersCountryComesFromTheMainLocationElseTheFirst) {
    opzet(NL_);
    struct Locatie {
        std::optional<std::int64_t> land;
        bool hoofd;
    };
    struct Geval {
        std::vector<Locatie> locaties;
        int eigen;  // the expense's own location among them, -1 for none
        const char* land;
    };
    const Geval gevallen[] = {
        {{{FR_, false}, {US_, true}}, -1, "US"},
        {{{FR_, false}, {US_, false}}, -1, "FR"},
        {{{US_, false}, {FR_, false}, {DE_, true}}, -1, "DE"},
        {{{std::nullopt, true}, {FR_, false}}, -1, ""},
        {{{FR_, false}, {US_, true}, {DE_, false}}, 2, "DE"},
        {{{FR_, true}, {std::nullopt, false}}, 1, "FR"},
        {{}, -1, ""},
    };
    std::int64_t klant_id = 20;
    for (const auto& g : gevallen) {
        klant(klant_id, "Leverancier " + std::to_string(klant_id));
        std::vector<std::int64_t> ids;
        for (const auto& l : g.locaties) {
            Json r{{"KlantID", klant_id}, {"IsHoofdLocatie", l.hoofd ? 1 : 0}};
            if (l.land) r["LandID"] = *l.land;
            rij("klantlocaties", r);
            ids.push_back(laatste("SELECT MAX(LocatieID) FROM klantlocaties"));
        }
        Json kop{{"KlantID", klant_id}};
        if (g.eigen >= 0) kop["LocatieID"] = ids[static_cast<std::size_t>(g.eigen)];
        uitgave("2024-02-01", 10, 0, Json::object(), kop);
        ++klant_id;
    }
    Json u = btw()["uitgaven"];
    ASSERT_EQ(u["documenten"].size(), std::size(gevallen));
    for (std::size_t i = 0; i < std::size(gevallen); ++i)
        EXPECT_EQ(u["documenten"][i]["land"], gevallen[i].land) << "case " << i;
    // The class follows the country: EU (4b), outside the EU (4a), domestic (0).
    EXPECT_EQ(u["rubrieken"]["4b"]["documenten"], 4);
    EXPECT_EQ(u["rubrieken"]["4a"]["documenten"], 1);
    EXPECT_EQ(u["rubrieken"]["0"]["documenten"], 2);
}

TEST_F(Btw, BelgianPurchaseGrids) {
    opzet(BE_);
    inkoop(leverancier(10, BE_), -100, 21);  // a received credit with VAT
    inkoop(leverancier(11, FR_), 200, 0);    // a purchase without VAT from the EU
    inkoop(11, -30, 0);                      // a credit without VAT from the EU
    inkoop(leverancier(12, US_), -5, 0);     // the same from outside the EU
    inkoop(10, 40, 0, {{"IsBtwAftrekbaar", 0}});
    factuur("2024-01-10", {{1, 21, 50}});
    Json a = btw();
    const Json& u = a["uitgaven"];
    EXPECT_EQ(u["rubrieken"]["63"]["excl"], -100.0);
    EXPECT_EQ(u["rubrieken"]["8688"]["btw"], 42.0);
    EXPECT_EQ(u["rubrieken"]["?"]["documenten"], 2);
    EXPECT_EQ(u["documenten"][0]["voorbelasting"], -21.0);
    EXPECT_EQ(u["documenten"][0]["rubrieken"], Json::parse(R"(["63", "85"])"));
    EXPECT_EQ(u["documenten"][2]["rubrieken"], Json::parse(R"(["84", "?"])"));
    const Json& g = a["roosters"];
    EXPECT_EQ(g["85"], 105.0);
    EXPECT_EQ(g["63"], 21.0);
    EXPECT_EQ(g["84"], 30.0);
    EXPECT_EQ(g["82"], 240.0) << "200 bought and 40 not deductible";
    EXPECT_EQ(g["8688"], 200.0);
    EXPECT_EQ(g["55"], 42.0);
    EXPECT_EQ(g["59"], 42.0);
    EXPECT_EQ(g["54"], 10.5);
    EXPECT_EQ(g["XX"], 73.5);
    EXPECT_EQ(g["YY"], 42.0);
    EXPECT_EQ(g["71"], 31.5);
    EXPECT_EQ(g["72"], 0.0);
}

// The Belgian balance: exactly one of 71 and 72 above 0, or both 0.
TEST_F(Btw, BelgianBalanceToPayOrToReclaim) {
    opzet(BE_);
    Json g = btw()["roosters"];
    EXPECT_EQ(g["71"], 0.0) << "nothing at all";
    EXPECT_EQ(g["72"], 0.0);
    factuur("2024-01-10", {{1, 21, 100}});  // 21 due
    inkoop(leverancier(10, BE_), 300, 21);  // 63 deductible
    g = btw()["roosters"];
    EXPECT_EQ(g["XX"], 21.0);
    EXPECT_EQ(g["YY"], 63.0);
    EXPECT_EQ(g["72"], 42.0) << "a refund";
    EXPECT_EQ(g["71"], 0.0);
    inkoop(10, -200, 21);  // a received credit: 42 less to deduct, 42 to repay
    g = btw()["roosters"];
    EXPECT_EQ(g["XX"], 63.0);
    EXPECT_EQ(g["YY"], 63.0);
    EXPECT_EQ(g["71"], 0.0) << "even";
    EXPECT_EQ(g["72"], 0.0);
}

// A German credit invoice lowers its own box and counts as a credit invoice; without expenses
// the expense part is empty with the German reverse-charge rate.
TEST_F(Btw, GermanCreditInvoiceAndNoExpenses) {
    opzet(DE_);
    factuur("2024-01-10", {{0, 19, 200}});
    factuur("2024-01-11", {{0, 19, -50}}, {{"CardStatus", 4}});
    Json a = btw();
    EXPECT_EQ(a["totaal"]["documenten"], 2);
    EXPECT_EQ(a["totaal"]["credit"], 1);
    EXPECT_EQ(a["rubrieken"]["81"], Json::parse(R"({"documenten":2,"excl":150.0,"btw":28.5,"incl":178.5})")) << a["rubrieken"];
    EXPECT_EQ(a["roosters"]["81"], 150.0);
    EXPECT_EQ(a["roosters"]["St81"], 28.5);
    EXPECT_EQ(a["uitgaven"], Json::parse(R"({"rubrieken":{},"totaal":{"documenten":0,"excl":0.0,"btw":0.0,"incl":0.0,
        "voorbelasting":0.0},"verlegdPct":19.0,"documenten":[]})"));
}

TEST_F(Btw, GermanReverseChargeCancelsInTheBalance) {
    opzet(DE_);
    inkoop(leverancier(11, FR_), 200, 0);
    inkoop(leverancier(10, DE_), 100, 19);
    factuur("2024-01-10", {{0, 19, 1000}, {0, 7, 100}});
    Json a = btw();
    EXPECT_EQ(a["uitgaven"]["verlegdPct"], 19.0);
    EXPECT_EQ(a["uitgaven"]["rubrieken"]["8946"]["btw"], 38.0);
    const Json& g = a["roosters"];
    EXPECT_EQ(g["8946"], 200.0);
    EXPECT_EQ(g["St8946"], 38.0);
    EXPECT_EQ(g["6167"], 38.0);
    EXPECT_EQ(g["81"], 1000.0);
    EXPECT_EQ(g["St81"], 190.0);
    EXPECT_EQ(g["St86"], 7.0);
    EXPECT_EQ(g["66"], 19.0);
    EXPECT_EQ(g["USt"], 235.0);
    EXPECT_EQ(g["VSt"], 57.0);
    EXPECT_EQ(g["83"], 178.0) << "190 + 7 - 19: the reverse charge cancels";
}

TEST(BtwWegen, TheInMemoryRoadEqualsTheTotalsEngine) {
    struct Geval {
        std::int64_t land;
        bool vrijgesteld;
    };
    for (const Geval g : {Geval{NL_, false}, Geval{DE_, false}, Geval{NL_, true}}) {
        SCOPED_TRACE(testing::Message() << g.land << (g.vrijgesteld ? " exempt" : ""));
        const std::int64_t land = g.land;
        BtwFrame t;
        t.opzet(land, {{"IsVrijgesteldVanBTW", g.vrijgesteld ? 1 : 0}});
        // Discounts, a deducted advance invoice and many lines: btw() compares both roads.
        for (int i = 0; i < 40; ++i) {
            std::vector<Regel> regels;
            for (int j = 0; j <= i % 5; ++j)
                regels.push_back({j % 3 == 2 ? 0 : -1, j % 3 == 0 ? 21.0 : (j % 3 == 1 ? 7.0 : 0.0), 10.0 + i + j * 0.37});
            Json velden = Json::object();
            if (i % 7 == 0) velden = {{"KortingOpTotaalBedrag", 5}};
            if (i % 9 == 0) velden["LandID"] = FR_;
            // With one company an invoice without one counts, but takes no exemption of it.
            if (i % 11 == 3) velden["CompanyID"] = nullptr;
            if (i % 13 == 5) velden["LandID"] = 99999;  // a country the file does not know
            t.factuur("2024-02-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1), regels, velden);
        }
        auto voorschot = t.factuur("2023-12-01", {{1, 21, 100}}, {{"IsVoorschotNota", 1}});
        t.factuur("2024-02-20", {{1, 21, 300}}, {{"IsEindNota", 1}, {"CardsHandleToVoorschot", voorschot}});
        Json a = t.btw();
        EXPECT_EQ(a["totaal"]["documenten"], 41);
        // The boxes' excl, the empty key and "?" included, add up to the total within a cent
        // per invoice.
        double som = 0;
        for (const auto& [k, v] : a["rubrieken"].items()) som += v["excl"].get<double>();
        EXPECT_NEAR(som, a["totaal"]["excl"].get<double>(), 0.01 * 41);
        // An exempt company's invoices carry no VAT; the four without a company keep theirs.
        int met_btw = 0;
        for (const auto& d : a["documenten"]) met_btw += d["btw"].get<double>() != 0;
        EXPECT_EQ(met_btw, g.vrijgesteld ? 4 : 41);
    }
}

// Both roads over every kind of invoice of each layout: the layout's rates and codes on one
// invoice and another, reverse charge by code and by the whole invoice, customers inside and
// outside the EU, credit notes of negative lines, line and document discounts, and amounts whose
// VAT falls on half a cent. btw() holds them equal to the last figure.
TEST(BtwWegen, BothRoadsAgreeOverEveryKindOfInvoice) {
    struct Indeling {
        std::int64_t land;
        std::vector<double> tarieven;
    };
    for (const Indeling& ind : {Indeling{NL_, {21, 9, 0}}, Indeling{BE_, {21, 12, 6, 0}}, Indeling{DE_, {19, 7, 0}}}) {
        SCOPED_TRACE(testing::Message() << ind.land);
        BtwFrame t;
        t.opzet(ind.land);
        const std::vector<std::int64_t> codes = {-1, -1, 0, 1, 2, 6, 7, 8, 9, 10, 13, 14, 15};
        const std::vector<double> bedragen = {0.5, 2.675, 10.005, 0.05, 100, 33.335, 1.15, 7.5};
        int n = 0;
        for (int i = 0; i < 60; ++i) {
            std::vector<Regel> regels;
            const bool credit = i % 5 == 0;
            for (int j = 0; j <= i % 4; ++j) {
                const double pct = ind.tarieven[static_cast<std::size_t>(i + j) % ind.tarieven.size()];
                const double bedrag = bedragen[static_cast<std::size_t>(i * 3 + j) % bedragen.size()] + (i % 3) * 0.01;
                regels.push_back({codes[static_cast<std::size_t>(i + 2 * j) % codes.size()], pct, credit ? -bedrag : bedrag});
            }
            // A credit note's own line in the other direction: a negative line on an invoice.
            if (i % 9 == 4) regels.push_back({-1, ind.tarieven[0], -1.25});
            Json velden = Json::object();
            if (i % 4 == 1) velden["LandID"] = FR_;
            if (i % 4 == 2) velden["LandID"] = US_;
            if (i % 6 == 0) velden["IsBtwVerlegd"] = 1;
            if (i % 7 == 3) velden["KortingOpTotaalBedrag"] = 3;
            if (i % 14 == 10) velden["KortingOpTotaalBedrag"] = 2.5, velden["KortingOpTotaalBedragType"] = 1;
            const auto h = t.factuur("2024-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1),
                                     regels, velden);
            if (i % 8 == 5)
                t.sql("UPDATE cardlines SET UserRegelKortingPercentage = 12.5 WHERE SortOrder = 1 AND CardsHandle = " +
                      std::to_string(h));
            ++n;
        }
        t.inkoop(t.leverancier(20, FR_), 99.995, 21);
        t.inkoop(t.leverancier(21, US_), 40, 0);
        Json a = t.btw();
        EXPECT_EQ(a["totaal"]["documenten"], n);
        EXPECT_EQ(a["documenten"].size(), static_cast<std::size_t>(n));
        EXPECT_EQ(a["totaal"]["credit"], 12);
    }
}

}  // namespace
}  // namespace vz::test
