// The hours opdrachten through the dispatcher frame: the ids the arms read, the change notices
// they publish, the clock they hand on, and the gate's rights on them.
#include <memory>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "hulp.h"
#include "kern/sessies.h"
#include "omgeving.h"
#include "uren/arms_projecten.h"
#include "uren/arms_uren.h"

namespace vz {
namespace {

// Runs opdrachten as the dispatcher gets them, against a real database with a clock the test sets.
// A test calls an arm with vraag, as session s1, and then reads with meldingen what that call
// published, as session s2. The two share gezien, the mark up to which notices were read, so every
// look uses up what it returns and the order of calls in a test matters.
struct Frame {
    test::UrenDb u;
    // The constructor moves u.t.db in here, so later statements go through db() or open the file
    // by its path. Declared after u, so it is destroyed before u.
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Aanroeper pc1{"s1", "PC1"};
    std::uint64_t gezien = 0;

    Frame() {
        // Reads u.nu again at each call, so a test moves time by changing u.nu. The lambda holds
        // this, so the Frame has to stay where it was built.
        diensten.klok.seconden = [this] { return u.nu; };
        staat.reset(new DatabaseStaat{u.t.pad.string(), std::move(u.t.db), {}, nullptr, {}});
        registreer_uren(arms);
        registreer_projecten(arms);
        // Asked since 0 the registry tells only where it stands: one notice first gives a mark.
        sessie_register(*staat).wijziging_melden("begin", 0, false, pc1);
        // Starts the mark after the "begin" notice, which therefore never shows up in the first
        // meldingen of a test.
        gezien = sessie_register(*staat).seq();
    }
    Db& db() { return staat->db; }
    Json vraag(std::string_view naam, const Json& args = Json::object()) {
        // Dutch is set around the call, because the tests compare whole messages.
        auto r = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat, pc1, naam, args); });
        // A refusal comes back as a JSON string, so results and messages fit the same EXPECT_EQ.
        // Tests that need the result check is_object first.
        return r ? *r : Json(r.error());
    }
    // The notices since the last look, as [soort, id, nieuw].
    Json meldingen() {
        // A wait of 0 ms returns at once, so a test that expects no notices does not hang.
        auto a = sessie_register(*staat).wijzigingen_wachten(gezien, Aanroeper{"s2", "Ander"}, std::chrono::milliseconds(0));
        // Without moving the mark, the next look would return the same notices again.
        gezien = a.seq;
        Json uit = Json::array();
        for (const auto& w : a.events) uit.push_back({w.soort, w.id, w.nieuw});
        return uit;
    }
};

TEST(UrenArms, MeldingenNaEenGeslaagdAntwoord) {
    Frame f;
    auto uur = f.vraag("uur_opslaan", {{"datum", "2024-03-05"}, {"minuten", 60}});
    ASSERT_TRUE(uur.is_object()) << uur;
    const auto id = uur["id"].get<std::int64_t>();
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", id, true}}));
    // The same arm with an id changes that row: nieuw is now false, in the answer and in the
    // notice.
    EXPECT_EQ(f.vraag("uur_opslaan", {{"id", id}, {"datum", "2024-03-05"}, {"minuten", 30}}),
              Json({{"id", id}, {"nieuw", false}}));
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", id, false}}));
    // The services' clock stamps the save.
    EXPECT_EQ(test::db_waarde(f.staat->pad, "SELECT GewijzigdOp || GewijzigdDoor FROM uren"), "2024-03-05 10:00:00PC1");

    auto rit = f.vraag("rit_opslaan", {{"datum", "2024-03-05"}, {"kilometers", 12}});
    ASSERT_TRUE(rit.is_object()) << rit;
    auto medewerker = f.vraag("medewerker_opslaan", {{"naam", "Els"}});
    ASSERT_TRUE(medewerker.is_object()) << medewerker;
    // Both saves are read in one look, in the order of the calls. A new trip is published with
    // nieuw true, a new medewerker with false.
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", rit["id"], true}, {"uren", medewerker["id"], false}}));
    EXPECT_EQ(f.vraag("uren_instellingen_opslaan", {{"uurTarief", 70}, {"kmTarief", 0.2}}), true);
    EXPECT_EQ(f.vraag("klanttarief_opslaan", {{"klantId", 1}, {"uurTarief", 80}}), true);
    // Marks the entry as invoiced, which is what makes the later uur_opslaan on the same id a
    // refusal.
    EXPECT_EQ(f.vraag("uren_markeren", {{"soort", "uur"}, {"ids", {id}}}), Json({{"gewijzigd", 1}}));
    // rit["id"] is already a Json, and braces around a single Json may copy it instead of wrapping
    // it; Json::array makes the list certain.
    EXPECT_EQ(f.vraag("uren_verwijderen", {{"soort", "rit"}, {"ids", Json::array({rit["id"]})}}), Json({{"verwijderd", 1}}));
    EXPECT_EQ(f.vraag("medewerker_verwijderen", {{"id", medewerker["id"]}}), true);
    // One notice for each of the five calls above. They carry id 0 instead of the id of a row,
    // even where the call named one.
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", 0, false},
                                          {"uren", 0, false},
                                          {"uren", 0, false},
                                          {"uren", 0, false},
                                          {"uren", 0, false}}));
    // A refusal publishes nothing; a missing id is the reader's own message.
    EXPECT_EQ(f.vraag("uur_opslaan", {{"id", id}, {"datum", "2024-03-05"}, {"minuten", 30}}),
              "Deze regel is al gefactureerd en kan niet meer gewijzigd worden. Haal hem eerst van de factuur (of geef hem "
              "vrij).");
    EXPECT_EQ(f.vraag("medewerker_verwijderen"), "id ontbreekt");
    // The source is chosen per rate: the customer's 80 goes before the 70 of the settings, while
    // km has no customer rate and falls back to the 0.2 saved above.
    EXPECT_EQ(f.vraag("uren_tarief", {{"klantId", 1}}),
              Json({{"uur", 80}, {"uurBron", "klant"}, {"km", 0.2}, {"kmBron", "standaard"}}));
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(UrenArms, TariefLeestAlleenIdsBovenNul) {
    Frame f;
    // Written directly in the table and not through klanttarief_opslaan, so no notice spoils the
    // empty list expected at the end.
    ASSERT_TRUE(f.db().exec("INSERT INTO klanttarieven (KlantID, UurTarief) VALUES (1, 80)"));
    const Json standaard{{"uur", 65}, {"uurBron", "standaard"}, {"km", 0.23}, {"kmBron", "standaard"}};
    // Customer 1 has a rate of 80, so a reader that cut 1.5 to 1 or turned "1" into a number would
    // give "klant" here instead of the standard rates.
    for (const Json& k : {Json(0), Json(-3), Json(1.5), Json("1"), Json(nullptr)})
        EXPECT_EQ(f.vraag("uren_tarief", {{"klantId", k}}), standaard) << k;
    EXPECT_EQ(f.vraag("uren_tarief", {{"klantId", 1}})["uurBron"], "klant");
    // Arguments that are null instead of an object count as no customer.
    EXPECT_EQ(f.vraag("uren_tarief", nullptr), standaard);
    // The customer of the open list is required; a fraction is cut off.
    EXPECT_EQ(f.vraag("uren_open"), "klantId ontbreekt");
    EXPECT_EQ(f.vraag("uren_open", {{"klantId", 1.7}})["klant"], "Acme BV");
    EXPECT_TRUE(f.vraag("uren_lijst").contains("open"));
    EXPECT_TRUE(f.vraag("uren_keuzes").contains("kentekens"));
    EXPECT_EQ(f.vraag("uren_klant", {{"klantId", 1}})["tarief"]["uurBron"], "klant");
    EXPECT_EQ(f.meldingen(), Json::array()) << "reading publishes nothing";
}

TEST(UrenArms, TimersMeldenAltijdNul) {
    Frame f;
    // Stopping with no timer running is an answer with a null id, not a refusal, and it still
    // publishes.
    EXPECT_EQ(f.vraag("uren_timer_stop"), Json({{"id", nullptr}}));
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", 0, false}}));
    auto t = f.vraag("uren_timer_start", {{"klantId", 1}});
    EXPECT_EQ(t["start"], "2024-03-05 10:00:00");
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", 0, false}}));
    f.u.nu += 125;
    // The elapsed time follows the clock: 125 seconds after the start, with nothing stored in
    // between and no notice.
    EXPECT_EQ(f.vraag("uren_timer")["seconden"], 125);
    EXPECT_EQ(f.meldingen(), Json::array());
    auto s = f.vraag("uren_timer_stop");
    // 125 seconds are 2 minutes and 5 seconds; the saved entry has 2 minutes.
    EXPECT_EQ(s["uur"]["minuten"], 2);
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", 0, false}})) << "one notice, also for the saved entry";
    EXPECT_EQ(f.vraag("uren_timer_start", {{"klantId", 9}}), "Deze klant bestaat niet (meer).");
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(UrenArms, FactureerMeldtFactuurKlantEnUren) {
    Frame f;
    // One own company at most, so the new invoice needs no choice of company.
    auto w = f.db().exec("DELETE FROM company WHERE CompanyID > (SELECT MIN(CompanyID) FROM company)");
    ASSERT_TRUE(w) << w.error();
    auto uur = f.vraag("uur_opslaan", {{"datum", "2024-03-05"}, {"minuten", 60}, {"klantId", 1}, {"tarief", 65}});
    ASSERT_TRUE(uur.is_object()) << uur;
    // Drops the notice of the save above, so the next look holds just those of the invoicing.
    f.meldingen();
    auto r = f.vraag("uren_factureren", {{"klantId", 1}, {"uren", Json::array({uur["id"]})}});
    ASSERT_TRUE(r.is_object()) << r;
    // The comparison includes the order: the new invoice under its handle, then the customer whose
    // entries were billed, then the hours as a whole.
    EXPECT_EQ(f.meldingen(), Json::array({{"factuur", r["cardsHandle"], true}, {"klant", 1, false}, {"uren", 0, false}}));
    EXPECT_EQ(test::db_waarde(f.staat->pad, "SELECT Sessie FROM cardsindemaak"), "s1");
    // The entry is now on an invoice, so billing it again is refused. The first 20 characters
    // identify the message, and get throws if the answer is not a string.
    EXPECT_EQ(f.vraag("uren_factureren", {{"klantId", 1}, {"uren", Json::array({uur["id"]})}}).get<std::string>().substr(0, 20),
              "Een of meer gekozen ");
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(UrenArms, RolZonderUrenWordtGeweigerd) {
    toets::Omgeving o;
    registreer_uren(o.arms);
    o.gebruiker("beheer");
    // Level 0 closes the part for kim, reading included; level 1, given to lex below, allows
    // reading but no saving.
    o.gebruiker("kim", o.rol("Zonder uren", R"({"onderdelen":{"uren":0}})"));
    o.gebruiker("lex", o.rol("Kijker", R"({"onderdelen":{"uren":1}})"));
    ASSERT_TRUE(o.aanmelden("kim"));
    const std::string geen = "Je hebt geen toegang tot Uren & ritten. Vraag de beheerder om dit aan te zetten "
                             "(Instellingen → Gebruikers).";
    for (const char* naam : {"uren_tarief", "uren_timer", "uur_opslaan", "klanttarief_opslaan"}) {
        auto r = met_taal(NL, [&] { return o.vraag(naam, {{"datum", "2024-03-05"}, {"minuten", 60}}); });
        // klanttarief_opslaan gets past the gate and stops at its own check, as the arguments hold
        // no klantId. The name is compared as std::string, since two char pointers would compare
        // addresses.
        EXPECT_EQ(r ? r->dump() : r.error(), naam == std::string("klanttarief_opslaan") ? "Kies eerst een klant." : geen)
            << naam << ": customer rates are the customers' right";
    }
    // The date and minutes sent were enough for a save elsewhere, so an empty table shows that the
    // refusal came before the write.
    EXPECT_EQ(o.getal("SELECT COUNT(*) FROM uren"), 0);
    // Viewing is not changing.
    ASSERT_TRUE(o.aanmelden("lex"));
    EXPECT_TRUE(met_taal(NL, [&] { return o.vraag("uren_tarief"); }));
    auto r = met_taal(NL, [&] { return o.vraag("uur_opslaan", {{"datum", "2024-03-05"}, {"minuten", 60}}); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Je mag Uren & ritten alleen bekijken, niet wijzigen. Vraag de beheerder om meer rechten "
                         "(Instellingen → Gebruikers).");
}

TEST(ProjectArms, MeldingenEnGelezenIds) {
    Frame f;
    auto p = f.vraag("project_bewaar", {{"naam", "Verbouw"}, {"klantId", 1}});
    ASSERT_TRUE(p.is_object()) << p;
    const auto id = p["id"].get<std::int64_t>();
    EXPECT_EQ(f.meldingen(), Json::array({{"project", id, true}, {"uren", 0, false}}));
    EXPECT_EQ(f.vraag("project_opslaan", {{"id", id}, {"naam", "Verbouw"}}), Json({{"id", id}}));
    // Here uren comes before project and both carry the id, unlike project_bewaar above, where
    // uren came last with 0.
    EXPECT_EQ(f.meldingen(), Json::array({{"uren", id, false}, {"project", id, false}}));
    EXPECT_EQ(f.vraag("project_koppelen", {{"project", id}}), Json({{"id", id}, {"documenten", 0}, {"uitgaven", 0}}));
    EXPECT_EQ(f.meldingen(),
              Json::array({{"project", id, false}, {"uren", 0, false}, {"factuur", 0, false}, {"uitgave", 0, false}}));
    // Reading publishes nothing; the list and the detail see the services' clock.
    auto lijst = f.vraag("projecten");
    ASSERT_TRUE(lijst.is_array()) << lijst;
    EXPECT_EQ(f.vraag("project_detail", {{"id", id}})["vandaag"], "2024-03-05");
    EXPECT_TRUE(f.vraag("project_keuzes").contains("columns"));
    EXPECT_TRUE(f.vraag("project_onderdeelkeuzes", {{"klantId", 1.5}}).is_object());
    EXPECT_TRUE(f.vraag("project_kandidaten", {{"id", id}}).is_object());
    EXPECT_EQ(f.meldingen(), Json::array());
    // Called without arguments, so the missing id stops each arm and the project is still there
    // for the calls below.
    for (const char* naam : {"project_detail", "project_kandidaten", "project_weg", "project_verwijderen"})
        EXPECT_EQ(f.vraag(naam), "id ontbreekt") << naam;
    EXPECT_EQ(f.vraag("project_uit_offerte"), "cardsHandle ontbreekt");
    EXPECT_EQ(f.vraag("project_weg", {{"id", id}}), Json({{"documenten", 0}, {"uitgaven", 0}}));
    EXPECT_EQ(f.meldingen(),
              Json::array({{"project", 0, false}, {"uren", 0, false}, {"factuur", 0, false}, {"uitgave", 0, false}}));
    EXPECT_EQ(f.vraag("project_verwijderen", {{"id", id}}), true);
    EXPECT_EQ(f.meldingen(),
              Json::array({{"uren", 0, false}, {"project", 0, false}, {"factuur", 0, false}, {"uitgave", 0, false}}));
    // The same call answered with counts before project_verwijderen; with the project gone it is
    // refused and publishes nothing.
    EXPECT_EQ(f.vraag("project_weg", {{"id", id}}), "Dit project bestaat niet (meer).");
    EXPECT_EQ(f.meldingen(), Json::array());
}

}  // namespace
}  // namespace vz
