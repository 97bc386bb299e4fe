// The session registry: change ring, long poll, edit locks and the 75-second rule.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "kern/sessies.h"
#include "kern/taal.h"
#include "tools/afwachten.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// A clock that only moves when the test says so.
struct NepKlok {
    std::shared_ptr<std::chrono::steady_clock::time_point> t =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point{} + 1000h);
    SessieRegister::Klok klok() const {
        auto p = t;
        return [p] { return *p; };
    }
    void verder(std::chrono::milliseconds d) const { *t += d; }
};

const Aanroeper A{"aaaaaaaaaaaaaaaa", "A"};
const Aanroeper B{"bbbbbbbbbbbbbbbb", "B"};

TEST(Wijzigingsring, VijfhonderdBewaardDaarnaReset) {
    SessieRegister r;
    for (int i = 1; i <= 501; ++i) r.wijziging_melden("klant", i, false, A);
    auto a = r.wijzigingen_wachten(1, B, 0ms);
    EXPECT_FALSE(a.reset);
    ASSERT_EQ(a.events.size(), 500u);
    EXPECT_EQ(a.events.front().seq, 2u);
    EXPECT_EQ(a.events.back().seq, 501u);
    EXPECT_EQ(a.seq, 501u);

    r.wijziging_melden("klant", 502, false, A);
    auto b = r.wijzigingen_wachten(1, B, 0ms);
    EXPECT_TRUE(b.reset);
    EXPECT_TRUE(b.events.empty());
    EXPECT_EQ(b.naar_json(), (Json{{"events", Json::array()}, {"reset", true}, {"seq", 502}}));

    auto c = r.wijzigingen_wachten(2, B, 0ms);  // 3..502 are all still there
    EXPECT_FALSE(c.reset);
    EXPECT_EQ(c.events.size(), 500u);
}

// The first notice a new registry ever publishes reaches a reader that was told the ring
// stands at 0, as the event pump of the computer that holds the database is at its start.
TEST(Wijzigingsring, EenLezerDieDeRingOpNulZagHoortDeAllereersteMelding) {
    SessieRegister r;
    ASSERT_EQ(r.wijzigingen_wachten(0, B, 0ms).seq, 0u);
    WijzigingenAntwoord a;
    std::thread lezer([&] { a = r.wijzigingen_wachten(0, B, 20s, true); });
    // Its activity is recorded under the lock it lets go only to wait.
    ASSERT_TRUE(vz::test::afwachten([&] { return r.sessie_actief(B.sessie); }));
    r.wijziging_melden("gekoppeld", 0, true, A);
    lezer.join();
    EXPECT_FALSE(a.reset);
    EXPECT_EQ(a.seq, 1u);
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].soort, "gekoppeld");
    // A reader new to the ring learns where it stands, without the notices before.
    const auto nieuw = r.wijzigingen_wachten(0, B, 10s);
    EXPECT_EQ(nieuw.seq, 1u);
    EXPECT_TRUE(nieuw.events.empty());
    // One told of 0 that comes after more notices hears all of them.
    r.wijziging_melden("klant", 7, false, A);
    const auto later = r.wijzigingen_wachten(0, B, 0ms, true);
    ASSERT_EQ(later.events.size(), 2u);
    EXPECT_EQ(later.events[1].seq, 2u);
}

TEST(Wijzigingsring, NieuweLezerVoorlopendeLezerEnEigenSessie) {
    SessieRegister r;
    r.wijziging_melden("factuur", 12, true, A);
    auto nieuw = r.wijzigingen_wachten(0, B, 10s);  // answers at once
    EXPECT_EQ(nieuw.seq, 1u);
    EXPECT_TRUE(nieuw.events.empty());

    auto vooruit = r.wijzigingen_wachten(7, B, 10s);  // a registry made again after a restart
    EXPECT_TRUE(vooruit.reset);

    r.wijziging_melden("klant", 3, false, B);
    auto a = r.wijzigingen_wachten(1, A, 0ms);
    ASSERT_EQ(a.events.size(), 1u);
    // A window recognises its own notices by the session and drops them.
    EXPECT_EQ(a.events[0].naar_json(),
              (Json{{"door", "B"}, {"id", 3}, {"nieuw", false}, {"sessie", B.sessie}, {"soort", "klant"}}));
    EXPECT_EQ(a.naar_json().dump(),
              R"({"events":[{"door":"B","id":3,"nieuw":false,"sessie":"bbbbbbbbbbbbbbbb","soort":"klant"}],"seq":2})");
    EXPECT_EQ(r.laatste_wijziger("klant", 3), std::optional<std::string>("B"));
    EXPECT_EQ(r.laatste_wijziger("klant", 4), std::nullopt);
}

TEST(Wijzigingsring, WachtendePollWordtGewekt) {
    SessieRegister r;
    r.wijziging_melden("klant", 1, false, A);
    // Nothing new: the whole wait passes.
    auto t0 = std::chrono::steady_clock::now();
    auto leeg = r.wijzigingen_wachten(1, B, 50ms);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 45ms);
    EXPECT_TRUE(leeg.events.empty());

    // A session of its own for the wait: it is active once the wait took the lock, and the
    // lock comes free only when the wait sleeps, so the notice comes while it waits.
    const Aanroeper C{"cccccccccccccccc", "C"};
    std::thread melder([&] {
        vz::test::afwachten([&] { return r.sessie_actief(C.sessie); });
        r.wijziging_melden("product", 9, true, A);
    });
    auto a = r.wijzigingen_wachten(1, C, 20s);
    melder.join();
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].soort, "product");
    EXPECT_TRUE(a.events[0].nieuw);
}

TEST(Bewerkslot, AnderSessieEnVijfenzeventigSeconden) {
    NepKlok k;
    SessieRegister r(k.klok());
    ASSERT_TRUE(r.bewerkslot_nemen("klant:7", "Klant 7", A));
    auto b = r.bewerkslot_nemen("klant:7", "Klant 7", B);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), "Klant 7 wordt nu bewerkt door A. Probeer het straks opnieuw.");
    auto en = met_taal(EN, [&] { return r.bewerkslot_nemen("klant:7", "Customer 7", B); });
    EXPECT_EQ(en.error(), "Customer 7 is being edited by A. Please try again later.");
    EXPECT_EQ(r.bewerkt_door_ander("klant:7", B.sessie), std::optional<std::string>("A"));
    EXPECT_EQ(r.bewerkt_door_ander("klant:7", A.sessie), std::nullopt);

    // Releasing with a session that does not hold the key changes nothing.
    r.bewerkslot_vrijgeven("klant:7", B.sessie);
    EXPECT_TRUE(r.bewerkslot_bestaat("klant:7"));

    // A is silent. 74 whole seconds and a bit: still held; 75: gone, with its lock.
    k.verder(74999ms);
    EXPECT_FALSE(r.bewerkslot_nemen("klant:7", "Klant 7", B));
    k.verder(1ms);
    auto c = r.bewerkslot_nemen("klant:7", "Klant 7", B);
    EXPECT_TRUE(c) << c.error();
    EXPECT_EQ(r.bewerkt_door_ander("klant:7", A.sessie), std::optional<std::string>("B"));
}

TEST(Bewerkslot, EigenSlotOpnieuwEnVrijgeven) {
    NepKlok k;
    SessieRegister r(k.klok());
    ASSERT_TRUE(r.bewerkslot_nemen("factuur:12", "Deze factuur", A));
    Aanroeper a2{A.sessie, "A (nieuwe naam)"};
    ASSERT_TRUE(r.bewerkslot_nemen("factuur:12", "Deze factuur", a2));
    EXPECT_EQ(r.bewerkt_door_ander("factuur:12", B.sessie), std::optional<std::string>("A (nieuwe naam)"));
    r.bewerkslot_vrijgeven("factuur:12", A.sessie);
    EXPECT_FALSE(r.bewerkslot_bestaat("factuur:12"));
    EXPECT_EQ(factuur_sleutel(12), "factuur:12");
    EXPECT_EQ(klant_sleutel(-3), "klant:-3");
    EXPECT_EQ(uitgave_sleutel(40), "uitgave:40");
}

TEST(Sessies, LijstGesorteerdMetSlotenEnOpruimen) {
    NepKlok k;
    SessieRegister r(k.klok());
    Aanroeper klein{"cccccccccccccccc", "anna"};
    r.activiteit(klein);
    k.verder(3s);
    ASSERT_TRUE(r.bewerkslot_nemen("klant:1", "Klant 1", B));
    ASSERT_TRUE(r.bewerkslot_nemen("factuur:2", "Deze factuur", B));
    r.activiteit(A);
    k.verder(1500ms);
    auto lijst = r.sessies();
    ASSERT_EQ(lijst.size(), 3u);
    EXPECT_EQ(lijst[0].naam, "A");  // capitals before small letters
    EXPECT_EQ(lijst[1].naam, "B");
    EXPECT_EQ(lijst[2].naam, "anna");
    EXPECT_EQ(lijst[2].seconden_geleden, 4);
    EXPECT_EQ(lijst[0].seconden_geleden, 1);
    EXPECT_EQ(lijst[1].naar_json(), (Json{{"bewerkt", {"factuur:2", "klant:1"}},
                                          {"naam", "B"},
                                          {"secondenGeleden", 1},
                                          {"sessie", B.sessie}}));
    EXPECT_EQ(lijst[0].naar_json()["bewerkt"], Json::array());

    k.verder(72s);  // anna: 76 s, B and A: 73.5 s
    EXPECT_FALSE(r.sessie_actief(klein.sessie));
    EXPECT_TRUE(r.sessie_actief(B.sessie));
    k.verder(2s);
    EXPECT_TRUE(r.sessies().empty());
    EXPECT_FALSE(r.bewerkslot_bestaat("klant:1"));
}

TEST(Sessies, ActiviteitViaDePoll) {
    NepKlok k;
    SessieRegister r(k.klok());
    r.wijzigingen_wachten(0, A, 0ms);
    auto l = r.sessies();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].sessie, A.sessie);
}

}  // namespace
}  // namespace vz
