// The dispatcher frame over a copy of a new database for the sales-document arms, with a
// session registry on a clock the test moves. Two callers: `wie` and `ander`.
#pragma once

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "opdrachtframe.h"
#include "termijnen/arms_termijnen.h"
#include "verkoop/arms_verkoop.h"

namespace vz::test {

// The test's clock, a base so that it exists before the registry that reads it.
struct TestKlok {
    std::chrono::steady_clock::time_point nu = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

struct VerkoopFrame : TestKlok, OpdrachtFrame {
    Aanroeper ander{"s2", "Bert"};

    // The document arms with the guard the schedules supply, as at start-up.
    VerkoopFrame()
        : OpdrachtFrame([](TestDb&) {},
                        [](ArmRegister& r) {
                            registreer_verkoop(r);
                            r.bewaking(Wachtsoort::document, basisfactuur_bewaking);
                        },
                        [this] { return nu; }) {
        wie = {"s1", "Anna"};
    }
    void wacht(int seconden) { nu += std::chrono::seconds(seconden); }
    Json vraag(std::string_view naam, const Json& args, Taal taal = NL, const Aanroeper* door = nullptr) {
        return OpdrachtFrame::vraag(naam, args, taal, door);
    }

    // Sets settings of the one `config` row, made first when the database has none.
    void config(const Json& waarden) {
        if (waarde("SELECT COUNT(*) FROM config") == "0") return rij("config", waarden);
        for (auto& [k, v] : waarden.items()) {
            auto s = staat->db.prepare("UPDATE config SET \"" + k + "\" = ?1");
            ASSERT_TRUE(s) << s.error();
            s->bind_json(1, v);
            ASSERT_TRUE(s->uitvoeren());
        }
    }
    // A customer with a payment term and its invoice location.
    void klant(std::int64_t id, Json meer = Json::object()) {
        meer["KlantID"] = id;
        if (!meer.contains("Bedrijfsnaam")) meer["Bedrijfsnaam"] = "Klant " + std::to_string(id);
        rij("klanten", meer);
    }
    // A new document in creation by `wie`; its handle.
    std::int64_t nieuw(std::int64_t klant, int soort = 0, const Aanroeper* door = nullptr) {
        Json a = vraag("factuur_nieuw", {{"klantId", klant}, {"soort", soort}}, NL, door);
        EXPECT_TRUE(a.is_object()) << a;
        return a.is_object() ? a["cardsHandle"].get<std::int64_t>() : -1;
    }
    // Opens for editing and saves the lines; the save's answer.
    Json opslaan(std::int64_t h, const std::vector<Json>& regels, Json kop = Json::object(), Taal taal = NL) {
        Json open = vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
        if (!open.is_object()) return open;
        if (!kop.contains("datum")) kop["datum"] = open["kop"]["CardDatum"];
        return vraag("factuur_opslaan", {{"cardsHandle", h}, {"versie", open["versie"]}, {"kop", kop}, {"regels", Json(regels)}},
                     taal);
    }
};

}  // namespace vz::test
