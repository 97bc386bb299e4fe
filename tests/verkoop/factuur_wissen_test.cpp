// Documents in creation: the list and throwing one away, on a database of the newest version.
#include <gtest/gtest.h>

#include "legacy.h"
#include "verkoop/factuur_wissen.h"

namespace vz {
namespace {

using legacy::getal;

// Four cards cover the cases: 1 is unfinished without history, 2 is unfinished but has a log
// entry, 3 was never in creation, and 4 is the quote that card 1 came from.
TEST(FactuurWissen, AlleenOnafZonderGeschiedenisVerdwijnt) {
    Db db = legacy::basis();
    legacy::rij(db, "klanten", {{"KlantID", 3}});
    legacy::tot_versie(db, 39);
    // Switched on only after the tables have reached version 39, so the inserts and the deletes
    // below run with foreign keys enforced.
    ASSERT_TRUE(db.exec("PRAGMA foreign_keys = ON"));
    for (int h : {1, 2, 3, 4})
        ASSERT_TRUE(db.uitvoeren("INSERT INTO cards (CardsHandle, MasterID, CardType, KlantID, CardDatum) "
                                 "VALUES (?1, ?1, ?2, 3, '2026-01-01')",
                                 h, h == 4 ? 1 : 0));
    ASSERT_TRUE(db.exec(
        "INSERT INTO cardlines (CardsHandle, SortOrder) VALUES (1, 1), (1, 2), (2, 1);"
        "INSERT INTO cardsindemaak (CardsHandle, Sessie, UitOfferte, Begonnen) VALUES "
        "(1, 'a', 4, '2026-01-01 09:00:00'), (2, 'b', NULL, '2026-01-01 09:00:00');"
        "INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo) "
        "VALUES (2, 0, 5, 45000, '', '');"));

    // Card 2 is listed too: its log entry keeps it from being thrown away, not from being in
    // creation.
    auto lijst = onaf_documenten_lijst(db);
    ASSERT_TRUE(lijst);
    ASSERT_EQ(lijst->size(), 2u);
    EXPECT_EQ((*lijst)[0], (std::pair<std::int64_t, std::string>{1, "a"}));

    auto weg = factuur_weggooien(db, 1);
    ASSERT_TRUE(weg) << weg.error();
    ASSERT_TRUE(weg->has_value());
    EXPECT_EQ((*weg)->klant_id, 3);
    EXPECT_EQ((*weg)->uit_offerte, 4);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cards WHERE CardsHandle = 1"), 0);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cardlines WHERE CardsHandle = 1"), 0);

    // Having nothing to throw away is a successful result with an empty value, not an error.
    for (int h : {2, 3, 99}) {  // history, saved, gone
        auto niets = factuur_weggooien(db, h);
        ASSERT_TRUE(niets);
        EXPECT_FALSE(niets->has_value()) << h;
    }
    // Four cards minus card 1 leaves three, and no transaction may stay open after the calls that
    // removed nothing.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM cards"), 3);
    EXPECT_FALSE(db.in_transactie());
}

}  // namespace
}  // namespace vz
