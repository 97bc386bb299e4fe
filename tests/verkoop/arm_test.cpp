// The factuur_reken arm through the dispatcher frame.
#include <memory>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/jsontekst.h"
#include "verkoop/arms_verkoop.h"

using namespace vz;

// Runs the arm by its registered name on an in-memory database with one document, 12. The tables
// klantlocaties and landen stay empty, and the first request must succeed without them.
TEST(ArmFactuurReken, ThroughTheFrame) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "CREATE TABLE klanten (KlantID INTEGER PRIMARY KEY, IsBedrijf INTEGER);"
        "CREATE TABLE company (CompanyID INTEGER PRIMARY KEY, IsVrijgesteldVanBTW INTEGER, LandID INTEGER);"
        "CREATE TABLE landen (ID INTEGER, IsLandEU INTEGER);"
        "CREATE TABLE klantlocaties (LocatieID INTEGER PRIMARY KEY, KlantID, LandID, IsFactuurAdres, IsHoofdLocatie);"
        "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, KlantID, CompanyID, LandID, LocatieID, CardStatus DEFAULT 0,"
        " CardsHandleToOrigineel, IsBtwVerlegd DEFAULT 0,"
        " IsShowCardLinesInclBTW DEFAULT 0, KortingOpTotaalBedrag DEFAULT 0, KortingOpTotaalBedragType DEFAULT 0,"
        " IsVoorschotNota DEFAULT 0, VoorschotType DEFAULT 0, VoorschotValue DEFAULT 0, IsEindNota DEFAULT 0);"
        "CREATE TABLE cardlines (UniquePK INTEGER PRIMARY KEY, CardsHandle, SortOrder, CardLineType, IsTextRegel,"
        " BtwCode, EenheidsBtwPercentage, EenheidsPrijsExclBTW, TotaalPrijsExclBTWzonderKorting,"
        " TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW, UserRegelKortingPercentage,"
        " CalculatedRegelKortingsPercentage, KostPrijsExclBTW, KostPrijsInclBTW, Hoeveelheid,"
        " CardsHandleInMindering);"
        "INSERT INTO klanten VALUES (1, 1); INSERT INTO company VALUES (1, 0, 146);"
        "INSERT INTO cards (CardsHandle, KlantID, CompanyID, LandID) VALUES (12, 1, 1, 146);"));
    db->schema_vergrendelen();
    // The connection moves into the state here, so later queries go through staat->db and no
    // longer through db.
    auto staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{":memory:", std::move(*db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_verkoop(arms);
    Aanroeper wie{"s1", "Tester"};
    // Turns a failure into a JSON string holding its message, so that answers and errors can be
    // compared in the same way.
    auto vraag = [&](const char* args) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, "factuur_reken", Json::parse(args));
        if (!u) return Json(u.error());
        // The answer is written as text; read back as the page reads it.
        return geschreven_json(*u) ? Json::parse(json_schrijven(*u)) : *u;
    };
    // A handle written as 12.0 counts as the whole number 12. The line gives 3 × 10 = 30 excl.,
    // and 30 × 1.21 = 36.30 incl.
    Json a = vraag(R"({"cardsHandle":12.0,"kop":{},"regels":[{"hoeveelheid":3,"prijs":10,"pct":21}]})");
    // An error would arrive as a string, which cannot be indexed by key, so the test stops here
    // and prints it.
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["totalen"]["incl"], 36.3);
    EXPECT_EQ(a["btw"][0]["naam"], "21 %");
    EXPECT_EQ(vraag(R"({"kop":{},"regels":[]})"), "cardsHandle ontbreekt");
    // A handle sent as text is refused with the same message as an absent one; it is not
    // converted.
    EXPECT_EQ(vraag(R"({"cardsHandle":"12","kop":{},"regels":[]})"), "cardsHandle ontbreekt");
    EXPECT_EQ(vraag(R"({"cardsHandle":12,"regels":[]})"), "kop ontbreekt");
    EXPECT_EQ(vraag(R"({"cardsHandle":13,"kop":{},"regels":[]})"), "Dit document bestaat niet (meer).");
    // nothing was written
    auto s = staat->db.prepare("SELECT COUNT(*) FROM cardlines");
    // COUNT(*) yields a row even for an empty table, so a missing row here means the query itself
    // failed.
    ASSERT_TRUE(s && *s->stap());
    EXPECT_EQ(s->geheel(0), 0);
}
