// The dispatcher frame over a copy of a new database for the sales-document arms, with a
// session registry on a clock the test moves. Two callers: `wie` and `ander`.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "testdb.h"
#include "verkoop/arms_verkoop.h"

namespace vz::test {

struct VerkoopFrame {
    TestDb t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Aanroeper wie{"s1", "Anna"};
    Aanroeper ander{"s2", "Bert"};
    std::chrono::steady_clock::time_point nu = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::uint64_t gezien = 0;

    VerkoopFrame() {
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        staat->register_ = std::make_shared<SessieRegister>([this] { return nu; });
        registreer_verkoop(arms);
        sessie_register(*staat).wijziging_melden("begin", 0, false, wie);
        gezien = sessie_register(*staat).seq();
    }
    Db& db() { return staat->db; }
    void wacht(int seconden) { nu += std::chrono::seconds(seconden); }

    // One row through the test helper (which fills the other NOT NULL columns).
    void rij(const std::string& tabel, const Json& waarden) {
        t.db = std::move(staat->db);
        t.rij(tabel, waarden);
        staat->db = std::move(t.db);
    }
    Json vraag(std::string_view naam, const Json& args, Taal taal = NL, const Aanroeper* door = nullptr) {
        auto u = met_taal(taal, [&] { return opdracht_uitvoeren(arms, *staat, door ? *door : wie, naam, args); });
        return u ? *u : Json(u.error());
    }
    // The notices published since the last call, as [soort, id, nieuw].
    Json meldingen() {
        auto a = sessie_register(*staat).wijzigingen_wachten(gezien, wie, std::chrono::milliseconds(0));
        gezien = a.seq;
        Json uit = Json::array();
        for (const auto& w : a.events) uit.push_back({w.soort, w.id, w.nieuw});
        return uit;
    }
    void sql(const std::string& s) {
        auto r = staat->db.exec(s);
        ASSERT_TRUE(r) << s << ": " << r.error();
    }
    // The first column of the first row as text ("NULL", "<geen>" without a row).
    std::string waarde(const std::string& s) {
        auto st = staat->db.prepare(s);
        if (!st) return "<" + st.error() + ">";
        auto r = st->stap();
        if (!r || !*r) return "<geen>";
        return st->is_null(0) ? "NULL" : st->tekst(0);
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
