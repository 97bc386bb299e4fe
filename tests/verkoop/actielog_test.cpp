// The document action log on a real database file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "verkoop/documentopslag.h"

namespace vz {
namespace {

// A fresh SQLite file with the given schema, removed afterwards.
class TijdelijkeDb {
public:
    // ASSERT_ macros need a function returning void and so cannot be used in a constructor. A
    // failed open or schema therefore leaves as an exception, which GoogleTest reports as a failed
    // test.
    explicit TijdelijkeDb(const std::string& schema = {}) {
        static int teller = 0;
        // The process id keeps test programs running at the same time apart; the counter does the
        // same for objects within one process.
        map_ = std::filesystem::temp_directory_path() /
               ("vz_actielog_" + std::to_string(::getpid()) + "_" + std::to_string(teller++));
        std::filesystem::create_directories(map_);
        auto d = Db::openen((map_ / "test.sqlite").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!d) throw std::runtime_error(d.error());
        if (!schema.empty())
            if (auto r = d->exec(schema); !r) throw std::runtime_error(r.error());
        db = std::move(*d);
    }
    ~TijdelijkeDb() {
        // Members are destroyed after this body has run, so the connection is closed here by hand,
        // before its file is removed.
        db.reset();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the program.
        std::filesystem::remove_all(map_, ec);
    }
    std::optional<Db> db;

private:
    std::filesystem::path map_;
};

constexpr const char* SCHEMA =
    "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, UitvoerNaar TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE loginusers (LoginUserID INTEGER PRIMARY KEY, Naam TEXT);"
    "CREATE TABLE cardactionlog (UniquePK INTEGER PRIMARY KEY AUTOINCREMENT, CardsHandle INTEGER NOT NULL, "
    "LoginUserID INTEGER NOT NULL, Category INTEGER NOT NULL, EventDate double NOT NULL, "
    "Omschrijving varchar(250) NOT NULL, ExtraInfo varchar(10) NOT NULL, Door varchar(200) NOT NULL);"
    "INSERT INTO cards (CardsHandle) VALUES (1), (2);";

// Expects a card that SCHEMA inserted, 1 or 2.
std::string uitvoer(Db& db, int kaart) {
    auto s = db.prepare("SELECT UitvoerNaar FROM cards WHERE CardsHandle = ?1");
    s->binden(kaart);
    EXPECT_TRUE(*s->stap());
    return s->tekst(0);
}

TEST(Actielog, SamenvattingInVasteVolgorde) {
    TijdelijkeDb st(SCHEMA);
    Db& db = *st.db;
    ASSERT_TRUE(actie_loggen(db, 1, ACTIE_EMAIL, "Gelukt", "", "piet"));
    EXPECT_EQ(uitvoer(db, 1), "Email");
    // Logged after the e-mail, yet listed before it: the place in the summary follows the kind of
    // action, not the time of logging.
    ASSERT_TRUE(actie_loggen(db, 1, ACTIE_AFGEDRUKT, "", "", "piet"));
    EXPECT_EQ(uitvoer(db, 1), "Print, Email");
    ASSERT_TRUE(actie_loggen(db, 1, ACTIE_PEPPOL, "Aangeboden", "", "piet"));
    EXPECT_EQ(uitvoer(db, 1), "Print, Email, PEPPOL");
    // A reminder is accepted by the log but adds nothing to the summary.
    ASSERT_TRUE(actie_loggen(db, 1, ACTIE_HERINNERING, "", "", "piet"));
    EXPECT_EQ(uitvoer(db, 1), "Print, Email, PEPPOL");
    EXPECT_EQ(uitvoer(db, 2), "");  // other documents untouched
    ASSERT_TRUE(actie_loggen(db, 2, ACTIE_PDF, "", "", ""));
    EXPECT_EQ(uitvoer(db, 2), "PDF");
}

TEST(Actielog, TekstenEnGebruiker) {
    TijdelijkeDb st(SCHEMA);
    Db& db = *st.db;
    std::string lang;
    for (int i = 0; i < 300; ++i) lang += "\xC3\xA9";  // 300 characters, 600 bytes
    ASSERT_TRUE(actie_loggen(db, 1, ACTIE_HERINNERING, "  " + lang + "  ", "  12345678901  ", "  Gelukt  "));
    // Added between the two calls on purpose: the first row is logged with no users and gets 0,
    // the second gets 3, the lowest id, although 7 is listed first.
    ASSERT_TRUE(db.exec("INSERT INTO loginusers VALUES (7, 'a'), (3, 'b')"));
    ASSERT_TRUE(actie_loggen(db, 1, ACTIE_AANGEMAAKT, "  Gelukt  ", "", "x"));

    auto s = db.prepare(
        "SELECT LoginUserID, Omschrijving, ExtraInfo, Door, EventDate, julianday('now', 'localtime') - 2415018.5 "
        "FROM cardactionlog ORDER BY UniquePK");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->geheel(0), 0);
    // The limit of 250 counts characters, not bytes: 250 times two bytes is 500. Spaces go before
    // the cut, otherwise the two leading ones would take up part of the 250.
    EXPECT_EQ(s->tekst(1), lang.substr(0, 500));
    EXPECT_EQ(s->tekst(2), "1234567890");
    EXPECT_EQ(s->tekst(3), "Gelukt");
    EXPECT_NEAR(s->getal(4), s->getal(5), 1.0 / 1440);  // within a minute of local now
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->geheel(0), 3);
    EXPECT_EQ(s->tekst(1), "Gelukt");

    // The day number: days since 30 December 1899, the time as the fraction.
    auto d = db.prepare("SELECT julianday('2025-01-01 12:00:00') - 2415018.5");
    ASSERT_TRUE(*d->stap());
    EXPECT_DOUBLE_EQ(d->getal(0), 45658.5);
}

// With no cardactionlog table the call must report failure through its result, not by an
// exception.
TEST(Actielog, FoutVanDeDatabase) {
    TijdelijkeDb st;  // no tables
    EXPECT_FALSE(actie_loggen(*st.db, 1, ACTIE_PDF, "", "", ""));
}

}  // namespace
}  // namespace vz
