// The products' list's first screenful: the head of the whole list as the page sorts it, on
// every column it can be sorted on first, both ways, for every length, with ties, each row's
// stock and sold quantity as the whole list gives them; and the whole list's count, footer
// sums and products below their threshold.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lijsteneerste.h"
#include "opwaardering/voorraadview.h"
#include "producten/producten.h"
#include "producten/voorraad.h"
#include "testdb.h"

using namespace vz;

using vz::test::tabel_van;

// Products, documents and stock changes are set up so that sort keys tie and some figures are
// null. The complete list from producten_lijst then serves as the reference: its rows are sorted
// by a test helper and its figures summed, for a period of one year and for no period. For each
// column, direction and length, producten_eerste must return exactly the first rows of that order.
// Last come requests it must refuse.
TEST(ProductenEerste, IsDeKopVanDeHeleLijstInDeVolgordeVanDePagina) {
    test::TestDb t;
    // The documents below are bare rows, without the other records they would refer to.
    ASSERT_TRUE(t.db.exec("PRAGMA foreign_keys = OFF"));
    // The schema lock has to be lifted to rewrite the view, and is put back straight after.
    t.db.schema_vergrendelen(false);
    ASSERT_TRUE(productvoorraad_view_bijwerken(t.db));
    t.db.schema_vergrendelen();
    // Chosen to be hard to sort: upper and lower case, accents, punctuation, an empty name,
    // numbers inside text with and without a leading zero, and a digit string too large for a
    // signed 64-bit integer.
    const char* namen[] = {"Schroef 10 mm", "schroef 9 mm", "Schroef 9 mm", "", "Éclair", "eclair", "Moer 02",
                           "Moer 2", "x-1", "x.1", "’s-Hertogenbosch", "'s-Gravenhage", "Straße", "strasse", "Zoë",
                           "zoe", "12345678901234567890", "0", "00", "a_b", "a-b"};
    const int n = static_cast<int>(std::size(namen));
    std::vector<std::int64_t> ids;
    for (int i = 0; i < n; ++i) {
        // The moduli create ties and nulls. With 21 names, i * 3 % n takes seven values, so three
        // products share each location, while i * 5 % n uses each name once. The number in the
        // code counts down, against the order of the ids, and a price of 0 leaves the margin
        // empty.
        Json p = {{"code", std::string(i % 3 ? "P" : "p") + std::to_string(n - i)}, {"omschrijving", namen[i]},
                  {"prijs", (i % 4) * 2.5}, {"kostprijs", (i % 3) * 1.25}, {"btw", i % 2 ? 21 : 9},
                  {"eenheid", namen[(i * 5) % n]}, {"locatie", namen[(i * 3) % n]}, {"drempel", i % 5},
                  {"voorraadBijhouden", i % 3 != 0}, {"beginvoorraad", i % 4}, {"dienst", i % 7 == 0}};
        if (i % 4 == 1) p["groep"] = i % 8 == 1 ? "Hout" : "ijzer";
        auto u = product_opslaan(t.db, p, "T");
        ASSERT_TRUE(u) << p << ": " << (u ? "" : u.error());
        ids.push_back((*u)["id"].get<std::int64_t>());
    }
    // Invoices in and out of the period, a credit note, one of status 5, an advance invoice, a
    // quote and one being made, each with lines of several products.
    struct Document {
        std::int64_t handle;
        int soort, status;
        const char* datum;
        int voorschot = 0;
    };
    const Document documenten[] = {{1, 0, 2, "2025-01-01"}, {2, 0, 2, "2025-12-31"}, {3, 0, 3, "2024-12-31"},
                                   {5, 0, 4, "2025-06-01"}, {6, 0, 5, "2025-03-01"}, {7, 0, 2, "2025-04-01", 1},
                                   {8, 1, 1, "2025-05-01"}, {10, 0, 2, "2025-05-03"}};
    int volgorde = 0;
    for (const auto& d : documenten) {
        t.rij("cards", {{"CardsHandle", d.handle}, {"MasterID", d.handle}, {"CardType", d.soort}, {"CardStatus", d.status},
                        {"CardDatum", d.datum}, {"IsVoorschotNota", d.voorschot}});
        // The step depends on the handle (every second product for handle 1, every product for
        // handle 3), so products end up with different sold quantities.
        for (int i = 0; i < n; i += 1 + static_cast<int>(d.handle % 3))
            t.rij("cardlines", {{"CardsHandle", d.handle}, {"SortOrder", ++volgorde}, {"ProductID", ids[i]},
                                {"Hoeveelheid", d.status == 4 ? -0.5 : 0.1 * (i + 1)}, {"CardLineType", 0}});
    }
    // Marks document 10 as still being made.
    t.rij("cardsindemaak", {{"CardsHandle", 10}, {"Sessie", "s"}, {"Begonnen", "2025-05-03 10:00:00"}});
    // The product at index 1 is one that keeps stock; index 0 does not, and an adjustment there
    // would be refused.
    ASSERT_TRUE(voorraad_aanpassen(t.db, ids[1], {{"soort", "telling"}, {"hoeveelheid", 4.4}}, "T"));
    ASSERT_TRUE(voorraad_aanpassen(t.db, ids[1], {{"soort", "correctie"}, {"hoeveelheid", -0.3}}, "T"));

    for (const Json& vip : {Json{{"van", "2025-01-01"}, {"tot", "2025-12-31"}}, Json::object()}) {
        SCOPED_TRACE(vip.dump());
        const Json args = {{"vip", vip}};
        const Json heel = tabel_van(producten_lijst(t.db, args));
        ASSERT_TRUE(heel.is_object());
        const auto& rijen = heel["rows"];
        ASSERT_EQ(rijen.size(), static_cast<std::size_t>(n));
        const auto& c = heel["columns"];
        // A name the list lacks gives the index just past the last column, so pass names that
        // exist.
        const auto plek = [&](const char* veld) { return static_cast<std::size_t>(std::find(c.begin(), c.end(), veld) - c.begin()); };
        // The whole list's figures, as the page sums its rows.
        double waarde = 0, vip_som = 0, laag = 0;
        for (const auto& r : rijen) {
            // Products without stock have null here and add nothing.
            waarde += r[plek("VoorraadWaarde")].is_number() ? r[plek("VoorraadWaarde")].get<double>() : 0;
            vip_som += r[plek("VIP")].is_number() ? r[plek("VIP")].get<double>() : 0;
            laag += r[plek("TeLaag")].get<double>();
        }
        // Guards the comparison of the sums further down: if these were zero, an answer that
        // summed nothing would pass.
        EXPECT_NE(waarde, 0);
        EXPECT_GT(vip_som, 0);
        EXPECT_GT(laag, 0);
        for (const char* veld : {"", "ProductID", "ProductCode", "Omschrijving", "Groep", "Eenheid", "Locatie", "Fabrikant",
                                 "PrijsExclBTW", "BtwPercentage", "PrijsInclBTW", "KostprijsExclBTW", "Marge",
                                 "VoorraadDrempel", "IsDienst", "Verborgen"}) {
            // An empty name means no sort column; the expected order is then that of the whole
            // list itself.
            const std::size_t k = *veld ? plek(veld) : 0;
            for (const int richting : {1, -1}) {
                SCOPED_TRACE(std::string(veld) + " " + std::to_string(richting));
                const std::string_view teksten[] = {"ProductCode", "Omschrijving", "Groep", "Eenheid", "Locatie", "Fabrikant"};
                // The helper has to be told whether to compare numbers or text; columns outside
                // the text list count as numbers.
                const bool getal = std::find(std::begin(teksten), std::end(teksten), veld) == std::end(teksten);
                const std::vector<Json> verwacht = *veld ? test::in_paginavolgorde(rijen, k, getal, richting)
                                                         : std::vector<Json>(rijen.begin(), rijen.end());
                // Covers no rows, a few, one short of the whole, the whole, and more than exist:
                // asking for 26 must give 21.
                for (const int eerste : {0, 1, 2, 5, n - 1, n, n + 5}) {
                    SCOPED_TRACE(eerste);
                    const std::optional<std::string> v = *veld ? std::optional<std::string>(veld) : std::nullopt;
                    // The totals are requested for length 2 alone. That shows both that they are
                    // absent when not asked for and that they cover the whole list, not the two
                    // rows returned.
                    const Json deel = tabel_van(producten_eerste(t.db, args, eerste, v, richting, eerste == 2));
                    ASSERT_TRUE(deel.is_object());
                    EXPECT_EQ(deel["columns"], c);
                    ASSERT_EQ(deel["rows"].size(), static_cast<std::size_t>(std::min(eerste, n)));
                    // Rows are compared by position, so products with equal sort values must also
                    // come in the same order.
                    for (std::size_t i = 0; i < deel["rows"].size(); ++i) EXPECT_EQ(deel["rows"][i], verwacht[i]) << i;
                    EXPECT_EQ(deel.contains("aantal"), eerste == 2);
                    if (eerste != 2) continue;
                    EXPECT_EQ(deel["aantal"], n);
                    // Sums of fractions may differ in the last bits with the order of adding,
                    // hence a tolerance; the count of low products is a sum of zeros and ones and
                    // is exact.
                    EXPECT_NEAR(deel["sommen"]["VoorraadWaarde"].get<double>(), waarde, 1e-9);
                    EXPECT_NEAR(deel["sommen"]["VIP"].get<double>(), vip_som, 1e-9);
                    EXPECT_EQ(deel["sommen"]["TeLaag"].get<double>(), laag);
                }
            }
        }
    }
    // A column whose figures are a walk of their own, or none of the list's, is a failure.
    for (const char* veld : {"Voorraad", "VIP", "Bestaat niet"})
        EXPECT_FALSE(producten_eerste(t.db, Json::object(), 5, std::string(veld), 1, false)) << veld;
    // Month 13 makes the period invalid, which must be an error and not an empty list.
    EXPECT_FALSE(producten_eerste(t.db, {{"vip", {{"van", "2025-13-01"}}}}, 5, std::nullopt, 1, false));
}
