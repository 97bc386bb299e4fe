// The instalment arms through the dispatcher frame: arguments, the reader's refusals, the
// base-invoice pre-check and the change notice after a save.
#include <memory>

#include <gtest/gtest.h>

#include "app/registratie.h"
#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "termijn_db.h"
#include "termijnen/arms_termijnen.h"
#include "verkoop/arms_verkoop.h"

namespace vz {
namespace {

// The fixture holds two documents, a plain one (offerte) and a base invoice with status 5 (basis),
// and sends commands to them as Tester. Both the sales and the instalment commands are registered,
// because the first test saves a schedule with one and reads it back through the document as well.
class TermijnArms : public ::testing::Test {
protected:
    test::TermijnDb t;
    std::int64_t offerte = 0, basis = 0;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    const Diensten diensten = diensten_bouwen();  // the document shows its own schedule
    void SetUp() override {
        // Both documents must be made before t.db is moved into staat further down, since
        // t.document writes through t.
        offerte = t.document(1, {{1000, 21}});
        basis = t.document(0, {{10, 21}}, {{"CardStatus", 5}});
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_verkoop(arms);
        registreer_termijnen(arms);
    }
    // The arguments are JSON text rather than Json values, so a test controls exactly how a number
    // is written, such as 25.0 or 3.0.
    Uitkomst<Json> vraag(std::string_view naam, const std::string& args) {
        return opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{"s1", "Tester"}, naam, Json::parse(args));
    }
    std::string h(std::int64_t x) { return std::to_string(x); }
};

TEST_F(TermijnArms, OpslaanEnTerugLezen) {
    auto r = vraag("termijnen_opslaan", R"({"cardsHandle":)" + h(offerte) +
                                            R"(,"termijnen":[{"soort":"percentage","waarde":25.0},{"soort":"rest"}]})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"cardsHandle", offerte}, {"klantId", 1}, {"termijnen", 2}}));
    EXPECT_EQ(sessie_register(*staat).laatste_wijziger("factuur", offerte), std::optional<std::string>("Tester"));

    // The handle is sent with .9 behind it and still finds the document: the fraction is dropped.
    auto o = vraag("termijnen", R"({"cardsHandle":)" + h(offerte) + ".9}");
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ((*o)["termijnen"].size(), 2u);
    EXPECT_EQ((*o)["termijnen"][0]["waarde"], 25.0);
    // 1000 plus 21 percent is 1210, and 25 percent of that is 302.50.
    EXPECT_EQ((*o)["termijnen"][0]["incl"], 302.5);

    // The document loader shows the schedule the instalment module hands it.
    auto doc = vraag("factuur", R"({"cardsHandle":)" + h(offerte) + "}");
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ((*doc)["termijn"]["aantal"], 2);
    // Checked separately because two missing values would also be equal in the comparison that
    // follows.
    EXPECT_FALSE((*doc)["termijn"]["modus"].is_null());
    EXPECT_EQ((*doc)["termijn"]["modus"], (*o)["modus"]);
    EXPECT_EQ((*doc)["termijn"]["termijnen"], (*o)["termijnen"]);

    // Without `termijnen` the list is empty: the schedule goes.
    auto weg = vraag("termijnen_opslaan", R"({"cardsHandle":)" + h(offerte) + "}");
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_EQ((*weg)["termijnen"], 0);
}

// Messages about the list name the entry, counted from 1, then the field and the value received.
// An id written as 3.0 is refused here, although cardsHandle accepts a fraction. The base invoice
// is refused even with an empty list, which on another document means removing the schedule.
TEST_F(TermijnArms, Weigeringen) {
    struct Geval {
        const char* naam;
        std::string args;
        std::string fout;
    } gevallen[] = {
        {"termijnen", "{}", "cardsHandle ontbreekt"},
        {"termijnen_opslaan", R"({"termijnen":[]})", "cardsHandle ontbreekt"},
        {"termijnen_opslaan", R"({"cardsHandle":)" + h(offerte) + R"(,"termijnen":[{"id":3.0}]})",
         "termijnen: termijn 1: id: een geheel getal (64 bits) of null verwacht, kreeg een getal 3.0"},
        {"termijnen_opslaan", R"({"cardsHandle":)" + h(offerte) + R"(,"termijnen":[{},{"omschrijving":null}]})",
         "termijnen: termijn 2: omschrijving: een tekst verwacht, kreeg null null"},
        {"termijnen_opslaan", R"({"cardsHandle":)" + h(offerte) + R"(,"termijnen":{"soort":"rest"}})",
         "termijnen: een lijst verwacht, kreeg een object {\"soort\":\"rest\"}"},
        {"termijnen_opslaan", R"({"cardsHandle":)" + h(basis) + R"(,"termijnen":[]})",
         "Dit is de basisfactuur van een planning, geen echte factuur. Maak de factuur in Ingepland; die kun je "
         "versturen."},
    };
    for (const auto& g : gevallen) {
        auto r = vraag(g.naam, g.args);
        ASSERT_FALSE(r) << g.args;
        EXPECT_EQ(r.error(), g.fout) << g.args;
    }
    // A refused save must not register Tester as the last one to change the document.
    EXPECT_EQ(sessie_register(*staat).laatste_wijziger("factuur", offerte), std::nullopt);
}

}  // namespace
}  // namespace vz
