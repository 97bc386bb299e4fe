// Upgrading a version-35 file that holds scheduled invoices and legacy schedules, with the
// hooks start-up sets: the invoices become numbered drafts, a convertible schedule a schedule
// with its own base invoice.
#include <gtest/gtest.h>

#include "app/registratie.h"
#include "legacy.h"
#include "opwaardering/migratie.h"
#include "opwaardering/stap_haken.h"

using namespace vz;
using namespace vz::legacy;

namespace {

// The test builds a version-35 file, runs the one upgrade step by hand, and then lets
// database_bijwerken take the same file further. Card 10 has a dated, convertible schedule. Card
// 11 has an empty date and interval 9, so it becomes a draft but yields no schedule, which is why
// the step reports two drafts and one schedule.
TEST(PlanningV36, GeplandeFacturenEnPlanningenWordenOvergenomen) {
    Db db = basis();
    tot_versie(db, 35);
    rij(db, "klanten", {{"KlantID", 1}});
    rij(db, "cards", {{"CardsHandle", 10}, {"MasterID", 10}, {"KlantID", 1}, {"CardType", 0}, {"CardStatus", 5},
                      {"CardID", 77}, {"CardDatum", "2024-03-05"}, {"IngeplandInterval", 3}});
    rij(db, "cards", {{"CardsHandle", 11}, {"MasterID", 11}, {"KlantID", 1}, {"CardType", 0}, {"CardStatus", 5},
                      {"CardID", 78}, {"CardDatum", ""}});
    rij(db, "cardlines", {{"CardsHandle", 10}, {"SortOrder", 2}, {"Omschrijving", "Onderhoud"}});
    // Inserted after the line with SortOrder 2, so the last check can tell sorting by SortOrder
    // from copying in insertion order.
    rij(db, "cardlines", {{"CardsHandle", 10}, {"SortOrder", 1}, {"Omschrijving", "Kop"}});
    rij(db, "cardplanning", {{"Cardshandle", 10}, {"IngeplandInterval", 3}, {"Referentie", "Onderhoud"},
                             {"DateNextEvent", "2027-01-01"}});
    rij(db, "cardplanning", {{"Cardshandle", 11}, {"IngeplandInterval", 9}});

    const StapHaken h = stap_haken();
    // The step runs alone first because its counts are checked here; the call after it carries the
    // file on from 36 to 39.
    EXPECT_EQ(stap(db, migratie_v36, 35, h), (Json{{"concepten", 2}, {"planningen", 1}, {"versie", 36}}));
    auto r = database_bijwerken(db, h, Sleutelbos{SleutelbosSoort::bestand});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(getal(db, "PRAGMA user_version"), 39);
    EXPECT_EQ(tekst(db, "PRAGMA integrity_check"), "ok");

    // Each draft is the first of its own year.
    EXPECT_EQ(tekst(db, "SELECT group_concat(CardsHandle || ':' || CardType || '/' || CardStatus || '/' || CardID, ' ') "
                        "FROM (SELECT * FROM cards WHERE CardsHandle IN (10, 11) ORDER BY CardsHandle)"),
              "10:3/8/1 11:3/8/1");
    // In SQLite, || with a NULL operand gives NULL, so a NULL in one of these columns fails the
    // whole comparison.
    EXPECT_EQ(tekst(db, "SELECT Naam || '/' || Eenheid || '/' || Elke || '/' || Anker || '/' || Stap || '/' || "
                        "VeldorixCardsHandle FROM factuurplanning"),
              "Onderhoud/maand/3/2027-01-01/0/10");
    // From here on basis is the new card's handle as text and hides the helper of that name.
    const std::string basis = tekst(db, "SELECT CardsHandle FROM factuurplanning");
    EXPECT_NE(basis, "10");
    EXPECT_EQ(tekst(db, "SELECT CardType || '/' || CardStatus || '/' || CardID || '/' || FullCardID || '/' || KlantID "
                        "FROM cards WHERE CardsHandle = " + basis),
              "0/5/-1//1");
    EXPECT_EQ(tekst(db, "SELECT group_concat(Omschrijving, ',') FROM (SELECT Omschrijving FROM cardlines WHERE "
                        "CardsHandle = " + basis + " ORDER BY UniquePK)"),
              "Kop,Onderhoud");
}

}  // namespace
