/*
 * Runs the product search on an in-memory database with hand-made tables and checks which products
 * are found, in what order and how many at most.
 */
#include "producten/zoeken.h"

#include <gtest/gtest.h>

#include <string>

#include "db/db.h"

using namespace vz;

TEST(ProductZoeken, ByCodeOrDescription) {
    auto geopend = Db::geheugen();
    ASSERT_TRUE(geopend);
    Db& db = *geopend;
    // Each row tests one rule. Product 1 has the text inside its description, 2 has it as its
    // whole code, 4 as its whole description; 3 matches too but is hidden. Sorted by id, product 1
    // would come first, so the order below can't arise by chance.
    ASSERT_TRUE(db.exec(R"(
        CREATE TABLE productgroepen(ID INTEGER PRIMARY KEY, Naam TEXT);
        CREATE TABLE producten(ProductID INTEGER PRIMARY KEY, ProductCode TEXT, Omschrijving TEXT, Eenheid TEXT,
          PrijsExclBTW REAL, PrijsInclBTW REAL, BtwPercentage REAL, IsDienst INTEGER, KostprijsExclBTW REAL,
          KostprijsInclBTW REAL, ProductGroepID INTEGER, SpecialePrijsExclBTW REAL, SpecialePrijsBtwPercentage REAL,
          SpecialePrijsInclBTW REAL, Verborgen INTEGER);
        INSERT INTO productgroepen VALUES (1, 'Hout');
        INSERT INTO producten VALUES (1, 'X1', 'Kabel ab', 'st', 1, 1.21, 21, 0, 0, 0, NULL, 0, 0, 0, 0);
        INSERT INTO producten VALUES (2, 'AB', 'Plank', 'st', 1, 1.21, 21, 0, 0, 0, 1, 0, 0, 0, 0);
        INSERT INTO producten VALUES (3, 'ab-verborgen', 'Verborgen ab', 'st', 1, 1.21, 21, 0, 0, 0, NULL, 0, 0, 0, 1);
        INSERT INTO producten VALUES (4, 'Z', 'Ab', 'st', 1, 1.21, 21, 0, 0, 0, NULL, 0, 0, 0, 0);
    )"));
    // The search text is in lower case while the stored values are AB and Ab: case plays no part,
    // in the match or in the ranking.
    auto t = tabel_opvragen_producten(db, "ab");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->columns.size(), 14u);
    EXPECT_EQ(t->columns[10], "ProductGroep");
    ASSERT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->rows[0][0], 2);  // code AB equals the search text
    EXPECT_EQ(t->rows[0][10], "Hout");
    EXPECT_EQ(t->rows[1][0], 4);  // description Ab equals it
    EXPECT_EQ(t->rows[2][0], 1);
    EXPECT_EQ(t->rows[2][10], "");
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(db.uitvoeren("INSERT INTO producten (ProductCode, Omschrijving, Verborgen) VALUES (?1, 'veel', 0)",
                                 "V" + std::to_string(i)));
    // 3 visible products plus 60 new ones make 63 candidates; the result stops at 40.
    auto alle = tabel_opvragen_producten(db, "");
    ASSERT_TRUE(alle);
    EXPECT_EQ(alle->rows.size(), 40u);
}
