// The product arms through the dispatcher frame: arguments, the caller as `door`, and the
// change notices each publishes.
#include "producten/arms_producten.h"

#include <gtest/gtest.h>

#include "kern/sessies.h"
#include "testdb.h"

using namespace vz;

namespace {

// Runs the product commands by name against a test database, as one fixed caller, and checks the
// replies, the stored rows and the published notices. It borrows the database connection from the
// TestDb for its lifetime, so that TestDb must outlive it. A test takes the current position of
// the notices first, runs its commands, and then asks what was published since. The notices are
// read as a second caller, apart from the one that makes the changes.
struct Frame {
    test::TestDb& t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Aanroeper wie{"s1", "Tester"};

    // Moves the connection out of t, so queries must go through staat until the destructor moves
    // it back.
    explicit Frame(test::TestDb& t)
        : t(t), staat(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}}) {
        registreer_producten(arms);
    }
    ~Frame() { t.db = std::move(staat->db); }

    // A failure comes back as a JSON string with the error text, so tests can compare replies and
    // errors alike; is_object tells a success from such a text.
    Json vraag(const char* naam, const Json& args) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args);
        return u ? *u : Json(u.error());
    }
    // The notices since `seq` as "soort:id:nieuw".
    std::vector<std::string> meldingen(std::uint64_t since) {
        // A timeout of zero asks for what is already there instead of waiting for new changes.
        auto a = sessie_register(*staat).wijzigingen_wachten(since, Aanroeper{"s2", "Ander"}, std::chrono::milliseconds(0));
        std::vector<std::string> uit;
        for (const auto& w : a.events)
            uit.push_back(w.soort + ":" + std::to_string(w.id) + ":" + (w.nieuw ? "nieuw" : "oud"));
        return uit;
    }
    // Only the position is used; the notices that come with it are ignored.
    std::uint64_t stand() {
        return sessie_register(*staat).wijzigingen_wachten(0, Aanroeper{"s2", "Ander"}, std::chrono::milliseconds(0)).seq;
    }
    // Gives the first column of the first row as text, so a count compares as "1", and an empty
    // string if there is no row.
    std::string tel(const char* sql) {
        auto s = staat->db.prepare(sql);
        return *s->stap() ? s->tekst(0) : "";
    }
};

}  // namespace

TEST(ProductArms, NoticesAndArguments) {
    test::TestDb t;
    Frame f(t);
    // A first notice, so that the ring has a position to count from.
    EXPECT_EQ(f.vraag("productgroep_opslaan", {{"naam", "Eerste"}})["rows"].size(), 1u);
    auto seq = f.stand();
    Json p = f.vraag("product_opslaan", {{"code", "A"}, {"voorraadBijhouden", true}, {"beginvoorraad", 3}});
    ASSERT_TRUE(p.is_object()) << p;
    std::int64_t id = p["id"];
    // The opening stock of 3 was stored as a stock change, under the name of the caller.
    EXPECT_EQ(f.tel("SELECT Door FROM voorraadmutaties"), "Tester");
    // Passing the id updates the product instead of adding one, hence the same id in the reply and
    // "oud" in the second notice.
    EXPECT_EQ(f.vraag("product_opslaan", {{"id", id}, {"code", "A"}, {"voorraadBijhouden", true}})["id"], id);
    EXPECT_EQ(f.meldingen(seq),
              (std::vector<std::string>{"product:" + std::to_string(id) + ":nieuw", "product:" + std::to_string(id) + ":oud"}));

    // Without a usable id nothing is stored, so a retry never doubles a correction.
    seq = f.stand();
    EXPECT_EQ(f.vraag("voorraad_aanpassen", {{"id", 1.5}, {"soort", "correctie"}, {"hoeveelheid", 2}}), "Product ontbreekt");
    // The one row is the opening stock; the rejected call added nothing.
    EXPECT_EQ(f.tel("SELECT COUNT(*) FROM voorraadmutaties"), "1");
    // The correction is added to the stock rather than replacing it: 3 + 2 = 5.
    EXPECT_EQ(f.vraag("voorraad_aanpassen", {{"id", id}, {"soort", "correctie"}, {"hoeveelheid", 2}})["voorraad"], 5.0);
    EXPECT_EQ(f.meldingen(seq), (std::vector<std::string>{"product:" + std::to_string(id) + ":oud"}));

    EXPECT_EQ(f.vraag("product_verwijderen", Json::object()), "id ontbreekt");
    EXPECT_EQ(f.vraag("productafbeelding_toevoegen", {{"productId", id}, {"data", 5}}), "Geen afbeelding meegegeven");
    EXPECT_EQ(f.vraag("productafbeeldingen_volgorde", {{"productId", id}}), "Geen volgorde meegegeven");
    // One id that is not a whole number rejects the entire order.
    EXPECT_EQ(f.vraag("productafbeeldingen_volgorde", {{"productId", id}, {"ids", {1, 2.5}}}), "Ongeldige volgorde");
    EXPECT_EQ(f.vraag("product_calculator", {{"kostprijs", 10}})["verkoop"], 10.0);
    EXPECT_EQ(f.vraag("producten", {{"zoek", "A"}})["rows"].size(), 1u);
    EXPECT_EQ(f.vraag("productafbeelding_mailen", {{"id", 999}}),
              "Deze afbeelding bestaat niet meer (door een ander verwijderd?)");

    seq = f.stand();
    Json s = f.vraag("productset_opslaan", {{"naam", "Set"}, {"regels", {{{"productId", id}, {"hoeveelheid", 1}}}}});
    ASSERT_TRUE(s.is_object()) << s;
    EXPECT_EQ(f.vraag("productgroep_opslaan", {{"naam", "Groep"}})["rows"].size(), 2u);
    // The set is announced under its own id, but saving a group gives a product notice with id 0,
    // as it concerns no single product.
    EXPECT_EQ(f.meldingen(seq), (std::vector<std::string>{"productset:" + std::to_string(s["id"].get<std::int64_t>()) + ":nieuw",
                                                         "product:0:oud"}));
}
