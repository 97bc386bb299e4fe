// Recalculating an edited document against a real SQLite file: VAT context, stored lines,
// the editor's answer, and totals of stored documents.
#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "kern/jsontekst.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_bewerk.h"

using namespace vz;

namespace {

// The columns these readers use, in the types the newest structure gives them.
constexpr const char* SCHEMA = R"(
CREATE TABLE klanten (KlantID INTEGER PRIMARY KEY, IsBedrijf INTEGER);
CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, IsVrijgesteldVanBTW INTEGER, LandID INTEGER, Land TEXT);
CREATE TABLE landen (ID INTEGER, Landnaam TEXT, IsLandEU INTEGER);
CREATE TABLE klantlocaties (LocatieID INTEGER PRIMARY KEY, KlantID INTEGER, LandID INTEGER,
  IsFactuurAdres INTEGER DEFAULT 0, IsHoofdLocatie INTEGER DEFAULT 0);
CREATE TABLE config (ExclusiefDigitsPrecisie INTEGER);
CREATE TABLE btw (BtwPercentage REAL, IsDefault INTEGER);
CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, KlantID INTEGER, CompanyID INTEGER, LandID INTEGER, LocatieID INTEGER,
  IsBtwVerlegd INTEGER DEFAULT 0, IsShowCardLinesInclBTW INTEGER DEFAULT 0, KortingOpTotaalBedrag REAL DEFAULT 0,
  KortingOpTotaalBedragType INTEGER DEFAULT 0, IsVoorschotNota INTEGER DEFAULT 0, VoorschotType INTEGER DEFAULT 0,
  VoorschotValue REAL DEFAULT 0, IsEindNota INTEGER DEFAULT 0, CardsHandleToVoorschot INTEGER,
  CardStatus INTEGER DEFAULT 0, CardsHandleToOrigineel INTEGER);
CREATE TABLE cardlines (UniquePK INTEGER PRIMARY KEY, CardsHandle INTEGER, SortOrder INTEGER DEFAULT 0,
  CardLineType INTEGER DEFAULT 0, IsTextRegel INTEGER DEFAULT 0, BtwCode INTEGER DEFAULT -1,
  EenheidsBtwPercentage REAL DEFAULT 0, EenheidsPrijsExclBTW REAL DEFAULT 0,
  TotaalPrijsExclBTWzonderKorting REAL DEFAULT 0, TotaalPrijsInclBTWzonderKorting REAL DEFAULT 0,
  TotaalPrijsExclBTW REAL DEFAULT 0, TotaalPrijsInclBTW REAL DEFAULT 0, UserRegelKortingPercentage REAL DEFAULT 0,
  CalculatedRegelKortingsPercentage REAL DEFAULT 0, KostPrijsExclBTW REAL DEFAULT 0, KostPrijsInclBTW REAL DEFAULT 0,
  Hoeveelheid REAL DEFAULT 0, CardsHandleInMindering INTEGER);
INSERT INTO landen VALUES (146, 'Nederland', 1), (18, 'België', 1), (50, 'Duitsland', 1), (73, 'Frankrijk', 1),
  (200, 'Verweggistan', 0);
INSERT INTO klanten VALUES (1, 1), (2, 0), (3, 1), (4, 0);
INSERT INTO klantlocaties VALUES (10, 1, 146, 1, 1), (11, 1, 18, 0, 0), (20, 2, 146, 1, 1), (21, 2, 18, 0, 0);
INSERT INTO company VALUES (1, 0, 146, 'Nederland'), (2, 1, 146, 'Nederland'), (3, 0, 18, 'België'),
  (4, 0, 50, 'Duitsland');
INSERT INTO config VALUES (4);
INSERT INTO btw VALUES (21, 1), (9, 0), (0, 0);
)";

class Doorrekenen : public ::testing::Test {
protected:
    void SetUp() override {
        map_ = std::filesystem::temp_directory_path() /
               ("vz_verkoop_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(map_);
        std::filesystem::create_directories(map_);
        auto d = Db::openen((map_ / "test.sqlite").string(), 0x00000002 | 0x00000004);  // READWRITE | CREATE
        ASSERT_TRUE(d) << d.error();
        db_.emplace(std::move(*d));
        ASSERT_TRUE(db().exec("PRAGMA synchronous = OFF"));
        ASSERT_TRUE(db().exec(SCHEMA));
        taal_byte() = NL;
    }
    void TearDown() override {
        db_.reset();
        std::filesystem::remove_all(map_);
    }
    Db& db() { return *db_; }
    void sql(const char* s) { ASSERT_TRUE(db().exec(s)) << s; }
    // The editor's answer; every call also checks that the written answer the arm hands over
    // is the tree's text to the byte, or the same refusal.
    Json reken(std::int64_t handle, const char* args) {
        auto u = factuur_reken(db(), handle, Json::parse(args));
        auto g = factuur_reken_geschreven(db(), handle, Json::parse(args));
        EXPECT_EQ(bool(u), bool(g)) << args;
        if (!u) {
            if (!g) {
                EXPECT_EQ(g.error(), u.error()) << args;
            }
            return Json(u.error());
        }
        if (g) {
            EXPECT_NE(geschreven_json(*g), nullptr) << args;
            EXPECT_EQ(json_schrijven(*g), u->dump(-1, ' ', false, Json::error_handler_t::replace)) << args;
        }
        return *u;
    }

    std::filesystem::path map_;
    std::optional<Db> db_;
};

}  // namespace

TEST_F(Doorrekenen, NewLinesAndTheAnswer) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID) VALUES (1, 1, 1, 146)");
    Json a = reken(1, R"({"kop":{"regelsIncl":true},"regels":[
        {"hoeveelheid":1,"prijs":10,"pct":21},
        {"tekst":true,"hoeveelheid":0,"prijs":99,"omschrijving":"tekst"},
        {"hoeveelheid":2,"prijs":4.5,"pct":9,"korting":10,"kostExcl":1.23456,"kostIncl":1.5}]})");
    ASSERT_TRUE(a.is_object()) << a;
    const Json& r0 = a["regels"][0];
    EXPECT_EQ(r0["btwCode"], 1);
    EXPECT_EQ(r0["inclZk"], 10.0);
    EXPECT_EQ(r0["exclZk"], 8.26);
    EXPECT_EQ(r0["eenheidExcl"], 10 / 1.21);
    EXPECT_EQ(a["regels"][1]["btwCode"], 16);
    EXPECT_EQ(a["regels"][1]["incl"], 0.0);
    const Json& r2 = a["regels"][2];
    EXPECT_EQ(r2["btwCode"], 2);
    EXPECT_EQ(r2["korting"], 10.0);
    EXPECT_EQ(r2["incl"], 8.1);
    EXPECT_EQ(a["totalen"]["aantal"], 2);
    EXPECT_EQ(a["totalen"]["incl"], 18.1);
    EXPECT_EQ(a["totalen"]["inclZonderKorting"], 19.0);
    EXPECT_EQ(a["totalen"]["regelsIncl"], 18.1);
    ASSERT_EQ(a["btw"].size(), 2u);
    EXPECT_EQ(a["btw"][0]["naam"], "21 %");
    EXPECT_EQ(a["btw"][1]["naam"], "9 %");
    EXPECT_EQ(a["btw"][0]["btw"], 1.74);
    EXPECT_EQ(a["handmatig"], false);
    EXPECT_TRUE(a["voorschot"].is_null());
}

TEST_F(Doorrekenen, VatContext) {
    // Every document holds its own country, whatever its customer's address says: customers 3
    // (a business) and 4 (a private person) have none, 1 and 2 a Dutch invoice address and a
    // Belgian location. Only a document stored without a country (7 and 8) is recalculated
    // with its customer's, which its save then stores; a credit note (11) keeps none.
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID, IsBtwVerlegd, LocatieID, CardStatus, "
        "CardsHandleToOrigineel) VALUES"
        " (1, 1, 1, 146, 0, NULL, 0, NULL), (2, 2, 1, 146, 0, NULL, 0, NULL), (3, 2, 1, 146, 1, NULL, 0, NULL),"
        " (4, 1, 2, 146, 0, NULL, 0, NULL), (5, 1, 3, 18, 0, NULL, 0, NULL), (6, 1, 4, 50, 0, NULL, 0, NULL),"
        " (7, 1, 1, -1, 0, 11, 0, NULL), (8, 2, 1, NULL, 0, 21, 0, NULL), (9, 1, NULL, 146, 0, NULL, 0, NULL),"
        " (10, 3, 1, 18, 0, NULL, 0, NULL), (11, 1, 1, -1, 0, 11, 4, 7), (12, 4, 1, 18, 0, NULL, 0, NULL),"
        " (13, 3, 1, 200, 0, NULL, 0, NULL), (14, 3, 3, 18, 0, NULL, 0, NULL), (15, 1, 1, 73, 0, 11, 0, NULL),"
        " (16, 1, 1, 146, 0, 11, 0, NULL), (17, 3, 4, 73, 0, NULL, 0, NULL)");
    struct Geval {
        std::int64_t handle;
        const char* kop;
        std::int64_t code;
        double pct;
    };
    const char* regel = R"(,"regels":[{"hoeveelheid":1,"prijs":100,"pct":21}]})";
    const Geval gevallen[] = {
        {1, R"({"kop":{"verlegd":true})", 6, 0},     // Dutch company
        {3, R"({"kop":{"verlegd":true})", 6, 0},     // stored reverse-charged, private customer
        {4, R"({"kop":{"verlegd":true})", 0, 0},     // exempt beats reverse charge
        {4, R"({"kop":{})", 0, 0},                   // exempt
        {5, R"({"kop":{"verlegd":true})", 7, 0},     // Belgian company
        {6, R"({"kop":{"verlegd":true})", 15, 0},    // German company
        {6, R"({"kop":{})", -1, 21},                 // 21 is not a German rate
        {9, R"({"kop":{"verlegd":true})", -1, 0},    // no company
        {10, R"({"kop":{})", 1, 21},                 // 21 % is 21 % abroad too
    };
    for (const auto& g : gevallen) {
        Json a = reken(g.handle, (std::string(g.kop) + regel).c_str());
        ASSERT_TRUE(a.is_object()) << g.handle << " " << a;
        EXPECT_EQ(a["regels"][0]["btwCode"], g.code) << g.handle << g.kop;
        EXPECT_EQ(a["regels"][0]["pct"], g.pct) << g.handle << g.kop;
    }
    // reverse charge for a private customer of a document not stored so
    EXPECT_EQ(reken(2, R"({"kop":{"verlegd":true},"regels":[]})"),
              "Btw verleggen kan alleen naar een bedrijf, niet naar een particulier.");
    // 0 % goods and a 0 % service: intra-EU for a business in another EU country than the
    // company's, by the document's own country; otherwise 0 %.
    const char* nul = R"({"kop":{},"regels":[{"hoeveelheid":1,"prijs":5,"pct":0},
        {"hoeveelheid":1,"prijs":5,"pct":0,"isDienst":true}]})";
    struct Nul {
        std::int64_t handle;
        const char* wat;
        std::int64_t goederen, dienst;
    };
    const Nul nullen[] = {
        {10, "a Belgian document of a business without an address", 8, 9},
        {12, "a Belgian document of a private person without an address", 5, 5},
        {13, "a document outside the EU of a business without an address", 5, 5},
        {14, "a Belgian company's Belgian document", 5, 5},
        {17, "a German company's French document", 8, 9},
        {15, "a French document, its location in Belgium", 8, 9},
        {16, "a Dutch document, its location in Belgium", 5, 5},
        {7, "stored without a country: its Belgian location's", 8, 9},
        {8, "stored without a country, a private person", 5, 5},
        {11, "a credit note stored without a country keeps none", 5, 5},
    };
    for (const Nul& n : nullen) {
        Json b = reken(n.handle, nul);
        ASSERT_TRUE(b.is_object()) << n.wat << " " << b;
        EXPECT_EQ(b["regels"][0]["btwCode"], n.goederen) << n.wat;
        EXPECT_EQ(b["regels"][1]["btwCode"], n.dienst) << n.wat;
    }
    // prices incl. VAT do not count while VAT does not apply
    Json c = reken(1, R"({"kop":{"verlegd":true,"regelsIncl":true},"regels":[{"hoeveelheid":1,"prijs":121,"pct":21}]})");
    EXPECT_EQ(c["regels"][0]["excl"], 121.0);
    EXPECT_EQ(c["totalen"]["incl"], 121.0);
}

TEST_F(Doorrekenen, StoredLines) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID) VALUES (1, 1, 1, 146), (2, 1, 1, 146)");
    // a stored line whose amounts a fresh calculation would not give, and a subtotal line
    sql("INSERT INTO cardlines (UniquePK, CardsHandle, SortOrder, BtwCode, EenheidsBtwPercentage,"
        " EenheidsPrijsExclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting,"
        " TotaalPrijsExclBTW, TotaalPrijsInclBTW, UserRegelKortingPercentage, CalculatedRegelKortingsPercentage,"
        " Hoeveelheid, CardLineType) VALUES"
        " (11, 1, 1, 1, 21, 10, 10.004, 12.1, 9.99, 12.09, 1, 2, 1, 0),"
        " (12, 1, 2, 1, 21, 0, 50, 60.5, 50, 60.5, 0, 0, 1, 1),"
        " (13, 2, 1, 1, 21, 10, 10, 12.1, 10, 12.1, 0, 0, 1, 0)");
    const char* regels = R"(,"regels":[{"uniquePk":11,"hoeveelheid":1,"prijs":10,"pct":21,"isDienst":true},
        {"uniquePk":12,"herrekenen":true,"hoeveelheid":1,"prijs":1,"pct":21}]})";
    Json a = reken(1, (std::string(R"({"kop":{})") + regels).c_str());
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["regels"][0]["excl"], 9.99);  // taken over as stored
    EXPECT_EQ(a["regels"][0]["korting"], 3.0);
    EXPECT_EQ(a["regels"][0]["exclZk"], 10.004);
    EXPECT_EQ(a["regels"][1]["cardLineType"], 1);
    EXPECT_EQ(a["regels"][1]["excl"], 50.0);  // a subtotal line is never recalculated
    EXPECT_EQ(a["totalen"]["aantal"], 1);     // nor counted
    EXPECT_EQ(a["totalen"]["regelsExcl"], 9.99);
    // after the reverse-charge setting changed, the stored ordinary line is calculated anew
    Json b = reken(1, (std::string(R"({"kop":{"verlegd":true})") + regels).c_str());
    EXPECT_EQ(b["regels"][0]["excl"], 10.0);
    EXPECT_EQ(b["regels"][0]["btwCode"], 6);
    EXPECT_EQ(b["regels"][1]["excl"], 50.0);
    // a line of another document, or a line 0 that does not exist
    EXPECT_EQ(reken(1, R"({"kop":{},"regels":[{"uniquePk":11},{"uniquePk":13}]})"),
              "Regel 2 bestaat niet meer in dit document. Sluit het venster en open de factuur opnieuw.");
    met_taal(EN, [&] {
        EXPECT_EQ(reken(1, R"({"kop":{},"regels":[{"uniquePk":0}]})"),
                  "Line 1 no longer exists in this document. Close the window and open the invoice again.");
    });
    // a text line with a price keeps no amount, and the stored document still has an ordinary line
    Json c = reken(1, R"({"kop":{},"regels":[{"tekst":true,"prijs":5,"hoeveelheid":1}]})");
    EXPECT_EQ(c["totalen"]["aantal"], 0);
    EXPECT_EQ(c["handmatig"], false);
}

TEST_F(Doorrekenen, FailuresAndSettings) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID) VALUES (1, 1, 1, 146)");
    EXPECT_EQ(reken(99, R"({"kop":{},"regels":[]})"), "Dit document bestaat niet (meer).");
    met_taal(DE, [&] { EXPECT_EQ(reken(99, R"({"kop":{},"regels":[]})"), "Dieses Dokument gibt es nicht (mehr)."); });
    EXPECT_EQ(reken(1, R"({"kop":{}})"), "regels ontbreken");

    // the first bad line ends it; later lines are not looked at
    KopInvoer kop;
    std::vector<RegelInvoer> regels(2);
    regels[0].prijs = std::numeric_limits<double>::infinity();
    regels[1].unique_pk = 404;
    auto u = regels_doorrekenen(db(), 1, kop, regels);
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error(), "Regel 1: aantal, prijs, btw of korting is geen getal.");

    // a document without lines, and an empty list: the recorded total stays
    Json leeg = reken(1, R"({"kop":{},"regels":[]})");
    EXPECT_EQ(leeg["handmatig"], true);
    EXPECT_EQ(leeg["totalen"]["excl"], 0.0);

    // precision of prices excl. VAT: 0 behaves as 2, 7 as 4
    struct Geval {
        int precisie;
        double prijs, eenheid;
    };
    const Geval gevallen[] = {{0, 1.005, 1.01}, {2, 1.005, 1.01}, {3, 1.0005, 1.001}, {7, 1.00005, 1.0001},
                              {4, -1.00005, -1.0001}};
    for (const auto& g : gevallen) {
        ASSERT_TRUE(db().uitvoeren("UPDATE config SET ExclusiefDigitsPrecisie = ?1", g.precisie));
        Json a = reken(1, (R"({"kop":{},"regels":[{"hoeveelheid":1,"pct":21,"prijs":)" + std::to_string(g.prijs) +
                           "}]}")
                              .c_str());
        EXPECT_EQ(a["regels"][0]["eenheidExcl"], g.eenheid) << g.precisie << " " << g.prijs;
    }
    // without the setting the default 4 holds
    sql("DROP TABLE config");
    EXPECT_EQ(reken(1, R"({"kop":{},"regels":[{"hoeveelheid":1,"pct":21,"prijs":1.00005}]})")["regels"][0]["eenheidExcl"],
              1.0001);
}

TEST_F(Doorrekenen, DocumentDiscountAndAdvance) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID, IsVoorschotNota, VoorschotValue, VoorschotType)"
        " VALUES (1, 1, 1, 146, 0, 0, 0), (2, 1, 1, 146, 1, 30, 0)");
    const char* regel = R"(,"regels":[{"hoeveelheid":1,"prijs":1000,"pct":21}]})";
    Json a = reken(1, (std::string(R"({"kop":{"factuurkorting":-5,"voorschotWaarde":50})") + regel).c_str());
    EXPECT_EQ(a["totalen"]["excl"], 1000.0);  // negative discount is none; advance keys ignored
    EXPECT_TRUE(a["voorschot"].is_null());
    Json b = reken(1, (std::string(R"({"kop":{"factuurkorting":10})") + regel).c_str());
    EXPECT_EQ(b["totalen"]["excl"], 900.0);
    EXPECT_EQ(b["totalen"]["exclZonderKorting"], 1000.0);

    Json c = reken(2, (std::string(R"({"kop":{})") + regel).c_str());
    EXPECT_EQ(c["totalen"]["excl"], 300.0);
    EXPECT_EQ(c["totalen"]["incl"], 363.0);
    EXPECT_EQ(c["voorschot"], Json::parse(R"({"isBedrag":false,"waarde":30.0,"inclBtw":false,
        "werkExcl":1000.0,"werkIncl":1210.0,"excl":300.0,"incl":363.0})"));
    Json d = reken(2, (std::string(R"({"kop":{"voorschotWaarde":363,"voorschotIsBedrag":true,"regelsIncl":true})") + regel)
                          .c_str());
    EXPECT_EQ(d["totalen"]["incl"], 363.0);
    EXPECT_EQ(d["voorschot"]["isBedrag"], true);
    EXPECT_EQ(d["voorschot"]["werkIncl"], 1000.0);  // the price of 1000 is now incl. VAT
    Json e = reken(2, (std::string(R"({"kop":{"voorschotWaarde":-3})") + regel).c_str());
    EXPECT_EQ(e["voorschot"]["waarde"], 0.0);
    EXPECT_EQ(e["totalen"]["excl"], 1000.0);
}

// A credit note that lowers the quantity of a discounted line credits what was charged.
TEST_F(Doorrekenen, PartialCreditOfADiscountedLine) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID) VALUES (1, 1, 1, 146)");
    Json a = reken(1, R"({"kop":{},"regels":[{"hoeveelheid":-5,"prijs":100,"pct":21,"korting":10}]})");
    EXPECT_EQ(a["regels"][0]["excl"], -450.0);
    EXPECT_EQ(a["regels"][0]["korting"], 10.0);
    EXPECT_EQ(a["totalen"]["excl"], -450.0);
    EXPECT_EQ(a["totalen"]["incl"], -544.5);
    EXPECT_EQ(a["totalen"]["exclZonderKorting"], -500.0);
}

TEST_F(Doorrekenen, StoredDocumentTotals) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID, IsEindNota, CardsHandleToVoorschot,"
        " IsVoorschotNota, VoorschotValue, KortingOpTotaalBedrag, KortingOpTotaalBedragType, IsBtwVerlegd)"
        " VALUES (1, 1, 1, 146, 0, NULL, 0, 0, 0, 0, 'True'), (2, 1, 1, 146, 0, NULL, 1, 30, 0, 0, 0),"
        " (3, 1, 1, 146, 1, 2, 0, 0, 0, 0, 0), (4, 1, 1, 146, 1, 99, 0, 0, 10, 1, 0)");
    // Lines whose keys run against their order: the group takes the rate of the line the
    // editor shows first.
    sql("INSERT INTO cardlines (UniquePK, CardsHandle, SortOrder, BtwCode, EenheidsBtwPercentage,"
        " TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, Hoeveelheid, IsTextRegel) VALUES"
        " (1, 1, 3, 1, 21.004, 10, 12.1, 1, 0), (2, 1, 1, 1, 21, 10, 12.1, 1, 0), (3, 1, 2, 1, 21, 5, 6.05, 1, 1),"
        " (4, 2, 1, 1, 21, 1000, 1210, 1, 0), (5, 3, 1, 1, 21, 1000, 1210, 1, 0), (6, 4, 1, 1, 21, 200, 242, 1, 0)");
    auto t1 = document_totalen(db(), 1, VOORSCHOT_VRAAG);
    ASSERT_TRUE(t1 && *t1);
    ASSERT_EQ((*t1)->groepen.size(), 1u);
    EXPECT_EQ((*t1)->groepen[0].pct, 0);  // reverse charge read from the text flag 'True'
    EXPECT_EQ((*t1)->aantal, 2);          // the text line does not count
    EXPECT_EQ((*t1)->incl, 20.0);
    auto in1 = regels_voor_berekening(db(), 1, VOORSCHOT_VRAAG);
    ASSERT_TRUE(in1 && *in1);
    EXPECT_EQ((*in1)->regels[0].pct, 21);
    EXPECT_EQ((*in1)->regels[1].pct, 21.004);
    sql("UPDATE cards SET IsBtwVerlegd = 0 WHERE CardsHandle = 1");
    EXPECT_EQ((*document_totalen(db(), 1, VOORSCHOT_VRAAG))->groepen[0].pct, 21);

    // an older final invoice deducts its linked advance invoice
    auto t3 = document_totalen(db(), 3, VOORSCHOT_VRAAG);
    ASSERT_TRUE(t3 && *t3);
    EXPECT_EQ((*t3)->excl, 700.0);
    EXPECT_EQ((*t3)->incl, 847.0);
    // a missing advance invoice: totalled without deduction (discount of the amount 10)
    auto t4 = document_totalen(db(), 4, VOORSCHOT_VRAAG);
    EXPECT_EQ((*t4)->excl, 190.0);
    // no such document
    auto t9 = document_totalen(db(), 9, VOORSCHOT_VRAAG);
    ASSERT_TRUE(t9);
    EXPECT_FALSE(*t9);
    // a broken advance question is a database error
    EXPECT_FALSE(document_totalen(db(), 3, "SELECT x FROM nergens WHERE ?1"));
}

TEST_F(Doorrekenen, WithoutTheDeductionColumnEveryLineIsOrdinary) {
    sql("CREATE TABLE oud AS SELECT * FROM cardlines; DROP TABLE cardlines;"
        "CREATE TABLE cardlines (UniquePK INTEGER PRIMARY KEY, CardsHandle, SortOrder, CardLineType, IsTextRegel,"
        " BtwCode, EenheidsBtwPercentage, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting,"
        " Hoeveelheid, KostPrijsExclBTW, KostPrijsInclBTW, UserRegelKortingPercentage,"
        " CalculatedRegelKortingsPercentage);"
        "INSERT INTO cards (CardsHandle, KlantID, CompanyID, KortingOpTotaalBedrag) VALUES (1, 1, 1, 10);"
        "INSERT INTO cardlines VALUES (1, 1, 1, 0, 0, NULL, 21, 2000, 2420, 1, 0, 0, 0, 0),"
        " (2, 1, 2, 0, 0, 1, 21, -1000, -1210, -1, NULL, NULL, NULL, 0)");
    auto t = document_totalen(db(), 1, VOORSCHOT_VRAAG);
    ASSERT_TRUE(t && *t) << (t ? "" : t.error());
    ASSERT_EQ((*t)->groepen.size(), 2u);  // code NULL reads as -1
    EXPECT_EQ((*t)->groepen[0].code, -1);
    EXPECT_EQ((*t)->excl, 900.0);  // both lines discounted: 1800 - 900
}

// The written answer beside the tree (checked in `reken`) on the values where a writer of its
// own could differ: no lines at all, only a text line, amounts below a cent, credited
// quantities, prices of many digits, large sums, a rate without a code, a Belgian document.
TEST_F(Doorrekenen, TheWrittenAnswerIsTheTreesText) {
    sql("INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID) VALUES (1, 1, 1, 146), (2, 1, 3, 18)");
    const char* gevallen[] = {
        R"({"kop":{},"regels":[]})",
        R"({"kop":{},"regels":[{"tekst":true,"omschrijving":"<p>alleen tekst</p>"}]})",
        R"({"kop":{},"regels":[{"hoeveelheid":1,"prijs":0.00999,"pct":21},{"hoeveelheid":3,"prijs":0.00999,"pct":9}]})",
        R"({"kop":{"regelsIncl":true},"regels":[{"hoeveelheid":-2,"prijs":19.99,"pct":21,"korting":15},
            {"hoeveelheid":-0.5,"prijs":-3.333333,"pct":9}]})",
        R"({"kop":{"factuurkorting":3.5,"factuurkortingIsBedrag":true},"regels":[
            {"hoeveelheid":3,"prijs":0.1,"pct":21,"kostExcl":0.07},{"hoeveelheid":1e9,"prijs":123456.789,"pct":21},
            {"hoeveelheid":7,"prijs":1.23456789,"pct":7.5,"korting":33.333}]})",
    };
    for (const char* args : gevallen) {
        Json a = reken(1, args);
        EXPECT_TRUE(a.is_object()) << args << a;
    }
    EXPECT_EQ(reken(1, gevallen[0])["handmatig"], true);
    Json be = reken(2, R"({"kop":{},"regels":[{"hoeveelheid":2,"prijs":10,"pct":6},{"hoeveelheid":1,"prijs":10,"pct":12}]})");
    ASSERT_EQ(be["btw"].size(), 2u) << be;
}
