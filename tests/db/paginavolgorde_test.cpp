// A first screenful in the list's own order without its count reads no further than its
// first rows: a row past them that fails when it is stepped to never is. A sorted one is the
// head of the page's order, also where most rows are passed by on their first characters.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/paginavolgorde.h"

using namespace vz;

namespace {

// Three rows, then one whose value fails (abs of the smallest integer overflows).
constexpr const char* LIJST = "SELECT abs(column1), abs(column1) FROM (VALUES (1), (2), (3), (-9223372036854775808))";

}  // namespace

TEST(Kopkiezen, ZonderTellingLeestDeLijstNietVerderDanZijnKop) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db) << db.error();
    struct Geval {
        std::size_t n;
        bool tellen;
        bool lukt;
        std::vector<std::int64_t> nummers;
    };
    const Geval gevallen[] = {
        {0, false, true, {}},        {1, false, true, {1}},      {3, false, true, {1, 2, 3}},
        {4, false, false, {}},       {0, true, false, {}},       {1, true, false, {}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(std::to_string(g.n) + (g.tellen ? " counted" : ""));
        auto kop = kop_kiezen(*db, LIJST, Kopvolgorde::lijst, 1, g.n, g.tellen);
        ASSERT_EQ(static_cast<bool>(kop), g.lukt);
        if (kop) {
            EXPECT_EQ(kop->nummers, g.nummers);
        }
    }
    // A sorted first screenful weighs every row: it is read whole, counted or not.
    EXPECT_FALSE(kop_kiezen(*db, LIJST, Kopvolgorde::getal, 1, 1, false));
}

TEST(Kopkiezen, IsDeKopInDeVolgordeVanDePaginaOokVoorwerkOverslaand) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db) << db.error();
    // Shared beginnings with numbers of every length (most rows of a large list look so), in
    // either case, and what the first characters cannot tell: a leading zero, a number that
    // an accent or a combining mark follows, an ignorable character, a text that ends where
    // another goes on.
    std::vector<std::string> teksten;
    for (const char* begin : {"Product nummer ", "product nummer ", "Bedrijf ", "BEDRIJF "})
        for (const char* getal : {"1", "2", "9", "10", "11", "52", "100", "999", "1000", "12345678"})
            teksten.push_back(std::string(begin) + getal);
    for (const char* t : {"Product nummer", "Product nummer 05", "Product nummer 0", "Product nummer 5\xc3\xa9",
                          "Product nummer 5\xcc\x81", "Product\x01 nummer 3", "Product nummer 3a",
                          "Product nummer 3 a", "Product nummer 3-a", "Product nummer 3.5", "Product-nummer 3", "Productnummer 3",
                          "", "Zoë", "zoe", "Éclair", "1", "10", "9 x", "a", "A", "b", "Product nummer 52"})
        teksten.emplace_back(t);
    // In an order of their own (the statement may give rows in any order), each a number.
    std::vector<std::pair<std::int64_t, std::string>> rijen;
    for (std::size_t i = 0; i < teksten.size(); ++i) rijen.emplace_back(static_cast<std::int64_t>(i * 37 % 101 + 1), teksten[i]);
    std::string sql = "SELECT column1, column2 FROM (VALUES ";
    for (std::size_t i = 0; i < rijen.size(); ++i) {
        std::string t;
        for (char c : rijen[i].second) t += c == '\'' ? std::string("''") : std::string(1, c);
        sql += (i ? ", (" : "(") + std::to_string(rijen[i].first) + ", '" + t + "')";
    }
    sql += ")";
    for (const int richting : {1, -1}) {
        auto verwacht = rijen;
        std::sort(verwacht.begin(), verwacht.end(), [&](const auto& a, const auto& b) {
            const int c = paginavolgorde_vergelijk(a.second, b.second) * richting;
            return c != 0 ? c < 0 : a.first < b.first;
        });
        for (std::size_t n = 0; n <= rijen.size() + 1; ++n) {
            SCOPED_TRACE(std::to_string(richting) + " " + std::to_string(n));
            auto kop = kop_kiezen(*db, sql, Kopvolgorde::tekst, richting, n, false);
            ASSERT_TRUE(kop) << kop.error();
            std::vector<std::int64_t> nummers;
            for (std::size_t i = 0; i < std::min(n, verwacht.size()); ++i) nummers.push_back(verwacht[i].first);
            EXPECT_EQ(kop->nummers, nummers);
        }
    }
}
