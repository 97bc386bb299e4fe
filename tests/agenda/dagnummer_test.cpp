// Day numbers of the calendar and the texts the screens exchange for them.
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "agenda/dagnummer.h"
#include "db/db.h"
#include "kern/kalender.h"

namespace vz {
namespace {

TEST(AgendaDagnummer, BekendeDagen) {
    EXPECT_EQ(ole_dagnummer(1899, 12, 30), 0);
    EXPECT_EQ(ole_dagnummer(1899, 12, 31), 1);
    EXPECT_EQ(ole_dagnummer(2026, 12, 16), 46372);
    EXPECT_EQ(weekdag(46372), 3);  // a Wednesday
    EXPECT_EQ(weekdag(25565), 0);
    EXPECT_EQ(ole_datum_tekst(46372), "2026-12-16");
    EXPECT_EQ(dag_van(46372.99999999999), 46373);
    EXPECT_EQ(dag_van(-0.5), -1);
    EXPECT_EQ(dag_van(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(dag_van(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(dag_van(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(AgendaDagnummer, DatumLezen) {
    struct Geval {
        const char* tekst;
        std::optional<double> dag;
    };
    const double half_tien = 46372 + 570.0 / 1440;
    const Geval gevallen[] = {
        {"2026-12-16", 46372},
        {" 2026-12-16 09:30 ", half_tien},
        {"\u00a02026-12-16T09:30:59+02:00\u2003", half_tien},  // seconds and offset not read
        {"2026-12-16T24:00", std::nullopt},
        {"2026-12-16T09:60", std::nullopt},
        {"2026-12-16 9:30", 46372},           // 15 characters: the time is not read
        {"2026-12-16 9:30Z", std::nullopt},   // 16: a one-digit hour is unreadable
        {"2026/12-16", std::nullopt},
        {"2026-12/16", 46372},                // the eighth character may be anything
        {"2026-02-30", ole_dagnummer(2026, 3, 2)},
        {"2026-02-31", ole_dagnummer(2026, 3, 3)},
        {"16-12-2026", std::nullopt},
        {"16-12-2026 09:30", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-01", std::nullopt},
        {"2026-12-32", std::nullopt},
        {"2026-+5-01", ole_dagnummer(2026, 5, 1)},
        {"-999-01-01", ole_dagnummer(-999, 1, 1)},
        {"2026-1a-01", std::nullopt},
        {"2026-12-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& g : gevallen) {
        auto d = ole_datum_lezen(g.tekst);
        ASSERT_EQ(d.has_value(), g.dag.has_value()) << g.tekst;
        if (d) {
            EXPECT_NEAR(*d, *g.dag, 1e-9) << g.tekst;
        }
    }
}

TEST(AgendaDagnummer, TijdTekst) {
    EXPECT_EQ(ole_tijd_tekst(46372.5), "2026-12-16T12:00");
    EXPECT_EQ(ole_tijd_tekst(46372.999999), "2026-12-17T00:00");
    EXPECT_EQ(ole_tijd_tekst(46372.0208333), "2026-12-16T00:30");
    EXPECT_EQ(ole_tijd_tekst(-0.25), "1899-12-29T18:00");
    EXPECT_EQ(ole_tijd_tekst(std::numeric_limits<double>::quiet_NaN()), "1899-12-30T00:00");
    // Years outside four digits: a sign or a fifth digit, as the formatting library writes them.
    EXPECT_EQ(ole_tijd_tekst(static_cast<double>(ole_dagnummer(0, 1, 1)) + 0.25), "0000-01-01T06:00");
    EXPECT_EQ(ole_tijd_tekst(static_cast<double>(ole_dagnummer(-1, 3, 1)) + 0.75), "-001-03-01T18:00");
    EXPECT_EQ(ole_tijd_tekst(static_cast<double>(ole_dagnummer(10000, 1, 1)) + 0.5), "10000-01-01T12:00");
    EXPECT_EQ(ole_datum_tekst(ole_dagnummer(9999, 12, 31)), "9999-12-31");
    EXPECT_EQ(ole_datum_tekst(ole_dagnummer(-42, 7, 9)), "-042-07-09");
}

// Every day of the years 1 to 9999 against a running count of days from 1 January of year 1
// (Python's date.toordinal(), which is 693594 more than the day number), and the first, the
// 28th and the last day of every month against SQLite's julianday.
TEST(AgendaDagnummer, AlleDagenGeteldEnTegenSqlite) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    auto s = db->prepare("SELECT CAST(julianday(printf('%04d-%02d-%02d', ?1, ?2, ?3)) - 2415018.5 AS INTEGER)");
    ASSERT_TRUE(s);
    std::int64_t ordinaal = 1;
    int fouten = 0;
    for (std::int64_t j = 1; j <= 9999; ++j)
        for (unsigned m = 1; m <= 12; ++m)
            for (unsigned d = 1; is_kalenderdatum(j, m, d); ++d, ++ordinaal) {
                const std::int64_t n = ole_dagnummer(j, m, d);
                if (n != ordinaal - 693594 && ++fouten < 5) ADD_FAILURE() << j << "-" << m << "-" << d;
                if (d == 1 || d == 28 || !is_kalenderdatum(j, m, d + 1)) {
                    s->opnieuw().binden(j, static_cast<std::int64_t>(m), static_cast<std::int64_t>(d));
                    ASSERT_TRUE(s->stap());
                    if (s->geheel(0) != n && ++fouten < 5) ADD_FAILURE() << "julianday " << j << "-" << m << "-" << d;
                }
                if (ole_datum_tekst(n) != fmt::format("{:04}-{:02}-{:02}", j, m, d) && ++fouten < 5)
                    ADD_FAILURE() << "tekst " << n;
            }
    EXPECT_EQ(fouten, 0);
    EXPECT_EQ(ordinaal - 1, 3652059);  // date(9999, 12, 31).toordinal()
}

}  // namespace
}  // namespace vz
