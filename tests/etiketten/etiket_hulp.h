// What the label tests share: a new database behind the real label arms, in the dispatcher's
// frame, with the upgrade layer's table maker handed in as start-up hands it in.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "document/testdb.h"
#include "schemavrij.h"
#include "etiketten/etiketarms.h"
#include "etiketten/etiketten.h"
#include "kern/taal.h"
#include "opwaardering/etiketten_v31.h"

namespace vz::test {

// The standard output of a shell command line.
inline std::string uitvoer(const std::string& opdracht) {
    std::string uit;
    FILE* p = ::popen(opdracht.c_str(), "r");
    if (!p) return uit;
    char buf[4096];
    while (auto n = std::fread(buf, 1, sizeof buf, p)) uit.append(buf, n);
    ::pclose(p);
    return uit;
}

// An argument for the shell, between single quotes.
inline std::string shell(const std::string& s) {
    std::string uit = "'";
    for (char c : s) uit += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return uit + "'";
}

struct EtiketFrame {
    TestDb& t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Aanroeper wie{"s1", "Tester"};

    explicit EtiketFrame(TestDb& t) : t(t), staat(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}}) {
        registreer_etiketten(arms);
    }
    ~EtiketFrame() { t.db = std::move(staat->db); }

    Db& db() { return staat->db; }

    // The answer, or the message as a JSON text.
    Json vraag(const char* naam, const Json& args = Json::object(), Taal taal = NL) {
        return met_taal(taal, [&] {
            auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args);
            return u ? *u : Json(u.error());
        });
    }

    std::string waarde(const std::string& sql) {
        auto s = db().prepare(sql);
        if (!s) return "<" + s.error() + ">";
        auto r = s->stap();
        if (!r) return "<" + r.error() + ">";
        return *r ? s->tekst(0) : "<geen>";
    }

    std::int64_t id_van_code(const std::string& code) {
        auto s = db().prepare("SELECT ID FROM etiketvellen WHERE Code = ?1");
        s->bind(1, code);
        return *s->stap() ? s->geheel(0) : -1;
    }

    // Saves a format and gives its id (0 and a test failure when refused).
    std::int64_t eigen_vel(const Json& vel) {
        Json a = vraag("etiket_vel_opslaan", vel);
        EXPECT_TRUE(a.is_object()) << vel << ": " << a;
        return a.is_object() ? a["id"].get<std::int64_t>() : 0;
    }
};

// A sound A4 sheet of 2 × 5 labels of 100 × 50 mm, named `naam`.
inline Json a4_vel(const std::string& naam) {
    return Json{{"naam", naam},           {"soort", "vel"},     {"papierBreedte", 210}, {"papierHoogte", 297},
                {"kolommen", 2},          {"rijen", 5},         {"etiketBreedte", 100}, {"etiketHoogte", 50},
                {"margeBoven", 10},       {"margeLinks", 5},    {"tussenKolommen", 0},  {"tussenRijen", 0},
                {"hoek", 0}};
}

}  // namespace vz::test
