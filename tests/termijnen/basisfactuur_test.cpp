// The guard the schedules supply: no document opdracht acts on the base invoice of a schedule.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/registratie.h"
#include "kern/kern.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "termijnen/arms_termijnen.h"

namespace vz {
namespace {

const Aanroeper VENSTER{"00112233aabbccdd", "anna op werkplek"};

class Basisfactuur : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        map = std::filesystem::temp_directory_path() / ("vz_basisfactuur_" + std::to_string(::getpid()));
        std::filesystem::create_directories(map);
        auto pad = (map / "t.sqlite").string();
        auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(db->exec(
            "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardType INTEGER NOT NULL, CardStatus INTEGER NOT NULL);"
            "INSERT INTO cards VALUES (12, 0, 5), (13, 0, 1), (14, 4, 5);"));
        staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
    }
    void TearDown() override {
        // The state owns the open database, so it goes first: the folder is removed after the file
        // is closed. The error_code form keeps a failed removal from throwing.
        staat.reset();
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
    std::filesystem::path map;
    std::unique_ptr<DatabaseStaat> staat;
};

TEST_F(Basisfactuur, WeigertDeBasisfactuurVanEenPlanning) {
    ArmRegister r;
    const Diensten diensten;
    r.exact("factuur_wissen", [](Opdracht&) -> Uitkomst<Json> { return Json("gewist"); }, {Wachtsoort::document});
    r.bewaking(Wachtsoort::document, basisfactuur_bewaking);
    const std::string weigering =
        "Dit is de basisfactuur van een planning, geen echte factuur. Maak de factuur in Ingepland; die kun je "
        "versturen.";
    struct Geval {
        Json args;
        bool geweigerd;
    };
    // Row 12 has CardType 0 and CardStatus 5 and is the one refused: 13 differs in status alone,
    // 14 in type alone. A fraction is judged by its whole part, while the text "12", null and an
    // array pass the guard.
    const Geval gevallen[] = {
        {{{"cardsHandle", 12}}, true},
        {{{"cardsHandle", 12.0}}, true},
        {{{"cardsHandle", 12.5}}, true},  // the arm would cut it to 12
        {{{"cardsHandle", "12"}}, false},
        {{{"cardsHandle", 13}}, false},
        {{{"cardsHandle", 14}}, false},  // an order confirmation, not an invoice
        {Json(nullptr), false},
        {Json::array({12}), false},
    };
    for (const auto& g : gevallen) {
        auto a = opdracht_uitvoeren(r, diensten, *staat, VENSTER, "factuur_wissen", g.args);
        if (g.geweigerd) {
            ASSERT_FALSE(a) << g.args.dump();
            EXPECT_EQ(a.error(), weigering);
        } else {
            EXPECT_TRUE(a) << g.args.dump() << ": " << a.error();
        }
    }
    auto en = opdracht_taak(r, diensten, *staat, VENSTER, "factuur_wissen", {{"cardsHandle", 12}}, EN);
    EXPECT_EQ(en.error(),
              "This is the base invoice of a schedule, not a real invoice. Create the invoice in Scheduled; that one "
              "you can send.");
    // Without its table the check's failure is the answer.
    ASSERT_TRUE(staat->db.exec("DROP TABLE cards"));
    // Called directly here, past the register, so the failure is the guard's own.
    EXPECT_FALSE(basisfactuur_bewaking(staat->db, {{"cardsHandle", 12}}));
}

TEST_F(Basisfactuur, DeNegenDocumentopdrachtenVragenErom) {
    ArmRegister r;
    const Diensten diensten;
    alle_arms_registreren(r);
    r.poort_zetten(nullptr);  // the sign-in gate is the users' business, not this test's
    std::vector<std::string> bewaakt;
    for (const auto& n : r.exacte_namen())
        if (r.bewaakt(n, Wachtsoort::document)) bewaakt.push_back(n);
    // Whole lists are compared, so an extra name, a missing one or another order fails.
    EXPECT_EQ(bewaakt, (std::vector<std::string>{"betaallink_maken", "betaling_registreren", "factuur_crediteren",
                                                 "factuur_kopie", "factuur_wissen", "herinnering_registreer",
                                                 "mail_versturen", "peppol_versturen", "termijnen_opslaan"}));
    // Through the real arm: the guard answers before factuur_kopie looks at anything.
    auto a = opdracht_uitvoeren(r, diensten, *staat, VENSTER, "factuur_kopie", {{"cardsHandle", 12}});
    ASSERT_FALSE(a);
    EXPECT_TRUE(a.error().starts_with("Dit is de basisfactuur")) << a.error();
}

}  // namespace
}  // namespace vz
