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

namespace {

// A table of texts with an index on their own bytes, as the lists read their first screenful
// from, and a statement over it.
constexpr const char* OP_INDEX = "SELECT t.id, t.w FROM t INDEXED BY t_w";

void vullen(Db& db, const std::vector<std::optional<std::string>>& teksten) {
    ASSERT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, w TEXT); CREATE INDEX t_w ON t (w)"));
    for (std::size_t i = 0; i < teksten.size(); ++i) {
        auto s = db.prepare("INSERT INTO t (id, w) VALUES (?1, ?2)");
        ASSERT_TRUE(s) << s.error();
        // Record numbers in an order of their own, not that of the texts.
        s->bind(1, static_cast<std::int64_t>(i * 7919 % 100003 + 1)).bind(2, teksten[i]);
        auto r = s->uitvoeren();
        ASSERT_TRUE(r) << r.error();
    }
}

bool cijfer_van(char c) { return c >= '0' && c <= '9'; }

// The first rows read from the index are those that weighing every row gives, both ways, for
// every length asked.
void zoals_alles_gewogen(Db& db, const std::vector<std::size_t>& lengtes) {
    for (const int richting : {1, -1})
        for (const std::size_t n : lengtes) {
            SCOPED_TRACE(std::to_string(richting) + " " + std::to_string(n));
            auto heel = kop_kiezen(db, OP_INDEX, Kopvolgorde::tekst, richting, n, false);
            ASSERT_TRUE(heel) << heel.error();
            auto kop = kop_kiezen_op_index(db, OP_INDEX, richting, n);
            ASSERT_TRUE(kop) << kop.error();
            if (kop->nummers == heel->nummers) continue;
            // Where they part, as texts.
            std::size_t i = 0;
            while (i < kop->nummers.size() && i < heel->nummers.size() && kop->nummers[i] == heel->nummers[i]) ++i;
            const auto tekst = [&](const std::vector<std::int64_t>& v) {
                if (i >= v.size()) return std::string("(end)");
                auto s = db.prepare("SELECT quote(w) FROM t WHERE id = ?1");
                s->bind(1, v[i]);
                auto r = s->stap();
                return r && *r ? std::to_string(v[i]) + " " + s->tekst(0) : std::string("?");
            };
            ADD_FAILURE() << "row " << i << " of " << heel->nummers.size() << ": " << tekst(kop->nummers) << " instead of "
                          << tekst(heel->nummers);
            return;
        }
}

// Texts whose beginnings mislead: case, numbers by value ("2" before "10"), leading zeros, a
// number that a control character or an accent follows, space and punctuation, accents first
// and inside, digits of another script, ignorable characters, empty texts, no text at all,
// ties, long numbers, and groups of one beginning far larger than the first rows.
std::vector<std::optional<std::string>> lastige_teksten() {
    std::vector<std::optional<std::string>> uit;
    for (const char* t : {"", "", "a", "A", "b", "B", "Zoë", "zoe", "Éclair", "eclair", "e\xcc\x81" "clair", "1", "2", "10",
                          "02", "007", "0", "00", "9 x", "x-1", "x.1", "x 1", "x1", "x,1", "x_1", "ijs", "IJs", "yak",
                          "’s-Hertogenbosch", "'s-Gravenhage", "Straße", "strasse", "ß", "Æ", "ærø", "€ 5", "$ 5", "#1",
                          "(x)", "\x01" "a", "\x7f" "b", "a\x01", "日本", "Ω", "~", "\xd9\xa3 x", "x\xd9\xa3",
                          "5\xcc\x81", "  ", "-", "."})
        uit.emplace_back(t);
    uit.emplace_back(std::nullopt);
    uit.emplace_back(std::nullopt);
    for (const char* begin : {"Product nummer ", "product nummer ", "PRODUCT NUMMER ", "Product-nummer ", "Productnummer ",
                              "Product nummer x", "x"}) {
        for (int i = 1; i <= 130; ++i) uit.emplace_back(begin + std::to_string(i * 37 % 131));
        for (const char* eind : {"", " ", "0", "00", "007", "7", "7 a", "7a", "7-a", "7.5", "7,5", "7\x01" "3",
                                 "7\xcc\x81", "7\xc3\xa9", "13", "13", "130", "1300000", "99999999999999999999999999999999999999999999",
                                 "\xc3\xa9", "\x01", "a", "A", "Z", "z", "~"})
            uit.emplace_back(std::string(begin) + eind);
    }
    return uit;
}

}  // namespace

TEST(Kopkiezen, UitDeIndexZoalsAllesGewogen) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db) << db.error();
    const auto teksten = lastige_teksten();
    vullen(*db, teksten);
    std::vector<std::size_t> lengtes;
    for (std::size_t n = 0; n <= 80; ++n) lengtes.push_back(n);
    for (std::size_t n : {100, 150, 200, 264, 265, 300, 500, 800})
        if (n < teksten.size()) lengtes.push_back(n);
    for (std::size_t n : {teksten.size() - 1, teksten.size(), teksten.size() + 3}) lengtes.push_back(n);
    zoals_alles_gewogen(*db, lengtes);
    // A list of nothing but one text, and an empty list.
    auto leeg = Db::geheugen();
    ASSERT_TRUE(leeg) << leeg.error();
    vullen(*leeg, {});
    zoals_alles_gewogen(*leeg, {0, 1, 5});
    auto een = Db::geheugen();
    ASSERT_TRUE(een) << een.error();
    vullen(*een, std::vector<std::optional<std::string>>(300, std::string("Product 1")));
    zoals_alles_gewogen(*een, {1, 5, 299, 300, 301});
    // Where it would weigh more rows at once than weighing every row costs: numbers from the
    // highest, texts of another script at the start of most of them.
    for (const char* begin : {"Product nummer ", "ÃÃ©n "}) {
        SCOPED_TRACE(begin);
        std::vector<std::optional<std::string>> veel;
        for (int i = 1; i <= 9000; ++i) veel.emplace_back(begin + std::to_string(i));
        for (const char* t : {"Aaa", "Zzz", "10", ""}) veel.emplace_back(t);
        auto groot = Db::geheugen();
        ASSERT_TRUE(groot) << groot.error();
        vullen(*groot, veel);
        zoals_alles_gewogen(*groot, {1, 50, 9003, 9004, 9005});
    }
}

TEST(Kopkiezen, UitDeIndexZoalsAllesGewogenOverWillekeurigeTeksten) {
    // Texts of a few shared beginnings and characters drawn from those that part the orders:
    // case, digits, space and punctuation, an accent, a combining mark, a digit of another
    // script, a control character.
    const std::vector<std::string> begins = {"", "Schroef ", "schroef ", "SCHROEF ", "Moer M", "moer m", "a", "A", "1", "x-"};
    const std::vector<std::string> tekens = {" ", "-", ".", ",", "_", "0", "1", "2", "5", "9", "a", "A", "b", "B",
                                             "z", "\xc3\xa9", "\xcc\x81", "\xd9\xa3", "\x01", "ij", "'"};
    for (std::uint32_t zaad : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(zaad);
        std::uint32_t x = zaad * 2654435761u;
        const auto kans = [&](std::uint32_t m) {
            x = x * 1103515245u + 12345u;
            return (x >> 8) % m;
        };
        std::vector<std::optional<std::string>> teksten;
        for (int i = 0; i < 3000; ++i) {
            std::string t = begins[kans(static_cast<std::uint32_t>(begins.size()))];
            // Mostly digits and letters, as descriptions run.
            for (std::uint32_t l = kans(7); l > 0; --l) {
                const std::string c = kans(3) ? std::string(1, "0123456789abAB"[kans(14)])
                                              : tekens[kans(static_cast<std::uint32_t>(tekens.size()))];
                // A number that a digit of another script goes on with, either way round,
                // the collator does not compare the same with every text (it holds "1٣"
                // after "12" and before "1a"): no order is the page's there.
                const bool ander = c == "\xd9\xa3", cijfers = !t.empty() && (cijfer_van(t.back()) || t.ends_with("\xd9\xa3"));
                if (cijfers && (ander || (cijfer_van(c[0]) && t.ends_with("\xd9\xa3")))) continue;
                t += c;
            }
            teksten.emplace_back(t);
        }
        auto db = Db::geheugen();
        ASSERT_TRUE(db) << db.error();
        vullen(*db, teksten);
        zoals_alles_gewogen(*db, {1, 2, 3, 7, 20, 50, 51, 100, 333, 2999, 3000});
    }
}

// Read from the index, a large list sorted on its texts is read no further than a few rows
// past its first ones, either way: a row far from them that fails when it is read never is,
// where weighing every row meets it.
TEST(Kopkiezen, UitDeIndexLeestDeLijstNietVerderDanZijnKop) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db) << db.error();
    std::vector<std::optional<std::string>> teksten;
    for (int i = 1; i <= 5000; ++i) teksten.emplace_back((i % 3 ? "Product nummer " : "product nummer ") + std::to_string(i));
    teksten.emplace_back("Aaa");
    teksten.emplace_back("Zzz");
    vullen(*db, teksten);
    for (const int richting : {1, -1}) {
        SCOPED_TRACE(richting);
        const std::string sql = std::string("SELECT CASE t.w WHEN '") + (richting > 0 ? "Zzz" : "Aaa") +
                                "' THEN abs(-9223372036854775808) ELSE t.id END, t.w FROM t INDEXED BY t_w";
        EXPECT_FALSE(kop_kiezen(*db, sql, Kopvolgorde::tekst, richting, 40, false));
        auto kop = kop_kiezen_op_index(*db, sql, richting, 40);
        ASSERT_TRUE(kop) << kop.error();
        auto heel = kop_kiezen(*db, OP_INDEX, Kopvolgorde::tekst, richting, 40, false);
        ASSERT_TRUE(heel) << heel.error();
        EXPECT_EQ(kop->nummers, heel->nummers);
    }
}

// What reading from the index stands on: a printable ASCII character that follows a shared
// beginning places the text among the texts of that beginning by itself, whatever comes after
// it (here: any character of the Basic Multilingual Plane but the CJK ideographs, which are
// alike), and so do the digits as one: the text comes after the character alone and before
// the characters that come after it.
TEST(Kopkiezen, EenBeginTekenPlaatstDeTekstZelf) {
    std::vector<std::string> tekens;
    for (char c = 0x20; c < 0x7f; ++c)
        if (!(c >= '0' && c <= '9')) tekens.emplace_back(1, c);
    tekens.emplace_back("0");
    std::stable_sort(tekens.begin(), tekens.end(), [](const auto& a, const auto& b) { return paginavolgorde_vergelijk(a, b) < 0; });
    const auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x80) s += static_cast<char>(c);
        else if (c < 0x800) s += {static_cast<char>(0xc0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3f))};
        else
            s += {static_cast<char>(0xe0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3f)),
                  static_cast<char>(0x80 | (c & 0x3f))};
        return s;
    };
    std::vector<std::string> na;
    for (char32_t c = 1; c < 0x10000; ++c)
        if ((c < 0x3400 || c >= 0xa000) && (c < 0xd800 || c >= 0xe000)) na.push_back(utf8(c));
    int fouten = 0;
    for (std::size_t i = 0; i < tekens.size() && fouten < 20; ++i) {
        // The characters held equal to this one, and the first after them.
        std::size_t j = i + 1;
        while (j < tekens.size() && paginavolgorde_vergelijk(tekens[i], tekens[j]) == 0) ++j;
        const std::string volgende = j < tekens.size() ? tekens[j] : "";
        std::vector<std::string> eigen = tekens[i] == "0" ? std::vector<std::string>{"0", "1", "5", "9"}
                                                          : std::vector<std::string>{tekens[i]};
        for (const auto& begin : eigen)
            for (const auto& x : na) {
                const std::string t = begin + x;
                if (paginavolgorde_vergelijk(t, tekens[i]) < 0 || (!volgende.empty() && paginavolgorde_vergelijk(t, volgende) >= 0)) {
                    ADD_FAILURE() << "'" << t << "' outside '" << tekens[i] << "' .. '" << volgende << "'";
                    if (++fouten >= 20) break;
                }
            }
    }
}
