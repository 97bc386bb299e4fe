// The expense opdrachten through the dispatcher frame: edit locks of two sessions, the
// change notices' effect on locks, and the expense list.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "hulp.h"
#include "kern/jsontekst.h"
#include "kern/sessies.h"
#include "uitgaven/arms_uitgaven.h"

namespace vz {
namespace {

// Sends the expense commands by name through opdracht_uitvoeren and compares the JSON that comes
// back with literal results. Each test builds its own Frame, with its own DatabaseStaat and one
// seeded company and supplier. Within a test, anna and bert are two sessions on that one state,
// which is why a lock held by one can stop the other. vraag turns an error into a JSON string, so
// a refusal is compared as plain text, while the tests recognise a successful save by its being an
// object.
struct Frame {
    test::Uitgaven u;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Aanroeper anna{"s1", "Anna"}, bert{"s2", "Bert"};

    Frame() {
        u.bedrijf(1);
        u.klant(5, "Leverancier");
        // The database handle moves into staat here, so rows seeded through u have to be in before
        // this line.
        staat.reset(new DatabaseStaat{u.t.pad.string(), std::move(u.t.db), {}, nullptr, {}});
        registreer_uitgaven(arms);
    }
    Json vraag(const Aanroeper& wie, std::string_view naam, const Json& args) {
        // The expected messages in these tests are Dutch, so the command runs with NL as its
        // language.
        auto r = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args); });
        if (!r) return Json(r.error());
        // A long list comes as its written text, which the bridge sends as it is.
        if (geschreven_json(*r)) return Json::parse(json_schrijven(*r));
        return *r;
    }
};

TEST(UitgaveArms, BewerkslotVanTweeSessies) {
    Frame f;
    auto a = f.vraag(f.anna, "uitgave_opslaan", test::Uitgaven::invoer());
    ASSERT_TRUE(a.is_object()) << a;
    const Json id = a["id"];
    const std::string bezet = "Deze uitgave wordt nu bewerkt door Anna. Probeer het straks opnieuw.";
    EXPECT_EQ(f.vraag(f.anna, "uitgave", {{"id", id}, {"bewerken", true}})["uitgave"]["id"], id);
    EXPECT_EQ(f.vraag(f.bert, "uitgave", {{"id", id}, {"bewerken", true}}), bezet);
    // Reading without editing stays allowed; save and delete by the other session do not.
    EXPECT_EQ(f.vraag(f.bert, "uitgave", {{"id", id}})["uitgave"]["id"], id);
    EXPECT_EQ(f.vraag(f.bert, "uitgave_opslaan", test::Uitgaven::invoer({{"id", id}})), bezet);
    EXPECT_EQ(f.vraag(f.bert, "uitgave_verwijderen", {{"id", id}}), bezet);
    // Closing someone else's lock changes nothing.
    EXPECT_EQ(f.vraag(f.bert, "uitgave_sluit", {{"id", id}}), nullptr);
    EXPECT_EQ(f.vraag(f.bert, "uitgave_opslaan", test::Uitgaven::invoer({{"id", id}})), bezet);
    // Anna's save releases her lock.
    EXPECT_EQ(f.vraag(f.anna, "uitgave_opslaan", test::Uitgaven::invoer({{"id", id}})), Json({{"id", id}, {"nieuw", false}}));
    EXPECT_EQ(f.vraag(f.bert, "uitgave", {{"id", id}, {"bewerken", true}})["uitgave"]["id"], id);
    // Bert has to give up the lock from his open above, or Anna's delete at the end would be
    // refused.
    EXPECT_EQ(f.vraag(f.bert, "uitgave_sluit", {{"id", id}}), nullptr);
    // A failed open releases the lock it took.
    EXPECT_EQ(f.vraag(f.anna, "uitgave", {{"id", 999}, {"bewerken", true}}), "Deze uitgave bestaat niet (meer).");
    // Had Anna's failed open left its lock behind, Bert would get the "wordt nu bewerkt" text here
    // instead.
    EXPECT_EQ(f.vraag(f.bert, "uitgave", {{"id", 999}, {"bewerken", true}}), "Deze uitgave bestaat niet (meer).");
    // An id sent as a text gives the new form.
    EXPECT_EQ(f.vraag(f.anna, "uitgave", {{"id", id.dump()}, {"bewerken", true}})["uitgave"]["id"], nullptr);
    EXPECT_EQ(f.vraag(f.anna, "uitgave_sluit", Json::object()), "id ontbreekt");
    EXPECT_EQ(f.vraag(f.anna, "uitgave_verwijderen", {{"id", id}}), Json({{"id", id}}));
}

TEST(UitgaveArms, LijstMetTotalen) {
    Frame f;
    // Line by line: 3 x 0.3333 = 0.9999, which counts as 1.00 with 0.21 VAT; 1 x 10 gives 10.00
    // with 0.90 VAT, not deductible; 2 x 1 gives 2.00 without VAT. The empty description and the
    // repeated B and Kas are there for the joined text columns.
    const Json regels = Json::array({Json{{"omschrijving", "Pennen"}, {"aantal", 3}, {"prijsExcl", 0.3333}, {"btw", 21},
                                          {"kostenplaats", "B"}, {"via", "Kas"}},
                                     Json{{"omschrijving", ""}, {"aantal", 1}, {"prijsExcl", 10}, {"btw", 9},
                                          {"aftrekbaar", false}, {"kostenplaats", "A"}, {"via", "Bank"}},
                                     Json{{"omschrijving", "Inkt"}, {"aantal", 2}, {"prijsExcl", 1}, {"btw", 0},
                                          {"kostenplaats", "B"}, {"via", "Kas"}}});
    ASSERT_TRUE(f.vraag(f.anna, "uitgave_opslaan", test::Uitgaven::invoer({{"datum", "2024-01-10"}})).is_object());
    auto a = f.vraag(f.anna, "uitgave_opslaan",
                     test::Uitgaven::invoer({{"datum", "2024-02-15"}, {"klantId", 5}, {"regels", regels}, {"betaald", false}}));
    ASSERT_TRUE(a.is_object()) << a;
    auto t = f.vraag(f.anna, "uitgaven", Json::object());
    ASSERT_TRUE(t.is_object()) << t;
    ASSERT_EQ(t["rows"].size(), 2u);
    Json rij;
    // The list comes as column names beside rows of bare values. Pairing them by name keeps the
    // checks below independent of the column order; row 0 has to be the February expense, though
    // it was saved last.
    for (std::size_t i = 0; i < t["columns"].size(); ++i) rij[t["columns"][i].get<std::string>()] = t["rows"][0][i];
    EXPECT_EQ(rij["ID"], a["id"]);
    // Dates come as spreadsheet day numbers: 1 January 2024 is 45292, and 15 February is 45 days
    // later.
    EXPECT_EQ(rij["Datum"], 45337.0);
    EXPECT_EQ(rij["Jaar"], "2024");
    EXPECT_EQ(rij["Maand"], 2);
    EXPECT_EQ(rij["StatusText"], "Open");
    EXPECT_EQ(rij["Relatie"], "Leverancier");
    // 1.00 + 10.00 + 2.00 = 13.00, and with 0.21 + 0.90 = 1.11 VAT that makes 14.11.
    EXPECT_EQ(rij["TotaalExclBTW"], 13.0);
    EXPECT_EQ(rij["TotaalInclBTW"], 14.11);
    EXPECT_EQ(rij["TotaalBtw"], 1.11);
    // The 0.90 on the non-deductible line is left out, and so is its 10.00 in ExclAftrekbaar,
    // leaving 1.00 + 2.00.
    EXPECT_EQ(rij["Voorbelasting"], 0.21);
    EXPECT_EQ(rij["ExclAftrekbaar"], 3.0);
    EXPECT_EQ(rij["AantalRegels"], 3);
    // The empty description leaves no gap between separators, yet its line still counts in
    // AantalRegels.
    EXPECT_EQ(rij["Omschrijvingen"], "Pennen · Inkt");
    // The lines carry B, A, B, so duplicates are dropped and the codes sorted; BetaaldVia does the
    // same with Kas, Bank, Kas.
    EXPECT_EQ(rij["Kostenplaatsen"], "A · B");
    EXPECT_EQ(rij["BetaaldVia"], "Bank · Kas");
    EXPECT_EQ(rij["CompanyName"], "Bedrijf 1");
}

// The notices a save publishes, as the other windows and workstations read them from the
// change ring: a proposed new supplier is a new customer as well.
TEST(UitgaveArms, OpslaanMeldtUitgaveEnNieuweLeverancier) {
    // One save: wat labels a failure, extra is passed to invoer, and klant_gemeld says whether a
    // "klant" notice must come along with the "uitgave" one.
    struct Geval {
        const char* wat;
        Json extra;
        bool klant_gemeld;
    };
    const Json relatie{{"naam", "Drukkerij Nieuw"}, {"plaats", "Gouda"}, {"land", "NL"}};
    const std::vector<Geval> gevallen{
        {"zonder relatie", Json::object(), false},
        {"bestaande klant", {{"klantId", 5}}, false},
        {"bestaande klant, voorstel genegeerd", {{"klantId", 5}, {"nieuweRelatie", relatie}}, false},
        {"nieuwe leverancier", {{"klantId", nullptr}, {"nieuweRelatie", relatie}}, true},
    };
    Frame f;
    std::uint64_t seq = 0;
    // Each call asks for what came after seq and then moves seq on, so a case sees just the
    // notices of its own save. The wait is zero, so a notice must already be in the ring when the
    // save returns.
    auto ring = [&] {
        auto a = sessie_register(*f.staat).wijzigingen_wachten(seq, f.bert, std::chrono::milliseconds(0));
        seq = a.seq;
        return a.events;
    };
    // A first notice, so that the ring has a position to count from.
    ASSERT_TRUE(f.vraag(f.anna, "kostenplaats_opslaan", {{"code", "1"}, {"omschrijving", "Start"}}).is_object());
    // The result is dropped on purpose: the call moves seq past the kostenplaats notice.
    ring();
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.wat);
        auto a = f.vraag(f.anna, "uitgave_opslaan", test::Uitgaven::invoer(g.extra));
        ASSERT_TRUE(a.is_object()) << a;
        auto w = ring();
        std::vector<std::string> soorten;
        for (const auto& x : w) soorten.push_back(x.soort);
        const auto uitgave = std::find_if(w.begin(), w.end(), [](const Wijziging& x) { return x.soort == "uitgave"; });
        ASSERT_NE(uitgave, w.end());
        EXPECT_EQ(uitgave->id, a["id"].get<std::int64_t>());
        EXPECT_TRUE(uitgave->nieuw);
        EXPECT_EQ(uitgave->door, "Anna");
        const auto klant = std::find_if(w.begin(), w.end(), [](const Wijziging& x) { return x.soort == "klant"; });
        // Checks absence as well as presence, and stops the test on a mismatch because klant is
        // dereferenced below.
        ASSERT_EQ(klant != w.end(), g.klant_gemeld) << ::testing::PrintToString(soorten);
        if (!g.klant_gemeld) continue;
        // Reading the expense back shows that the notice carries the id of the customer the save
        // linked, not the seeded 5.
        auto lijst = f.vraag(f.anna, "uitgave", {{"id", a["id"]}});
        EXPECT_EQ(klant->id, lijst["uitgave"]["klantId"].get<std::int64_t>()) << lijst;
        EXPECT_NE(klant->id, 5);
        EXPECT_TRUE(klant->nieuw);
    }
}

TEST(UitgaveArms, KostenplaatsenDoorHetFrame) {
    Frame f;
    auto k = f.vraag(f.anna, "kostenplaats_opslaan", {{"code", "4100"}, {"omschrijving", "Kantoor"}});
    ASSERT_TRUE(k.is_object()) << k;
    // Merging a kostenplaats into itself is refused and leaves it in place, so the delete with a
    // null naar below can still succeed; no expense line uses it, hence 0 regels.
    EXPECT_EQ(f.vraag(f.anna, "kostenplaats_verwijderen", {{"id", k["id"]}, {"naar", k["id"]}}),
              "Kies een andere kostenplaats om naar samen te voegen.");
    EXPECT_EQ(f.vraag(f.anna, "kostenplaats_verwijderen", {{"naar", 1}}), "id ontbreekt");
    EXPECT_EQ(f.vraag(f.anna, "kostenplaats_verwijderen", {{"id", k["id"]}, {"naar", nullptr}})["regels"], 0);
    EXPECT_TRUE(f.vraag(f.anna, "kostenplaatsen", nullptr).is_array());
    EXPECT_EQ(f.vraag(f.anna, "uitgavebijlage", {{"id", 1}}), "Deze bijlage bestaat niet (meer).");
}

}  // namespace
}  // namespace vz
