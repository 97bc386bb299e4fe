// The dispatcher frame over a copy of a new database: asks opdrachten as a caller would and
// reads back the notices they published. Each test program registers the arms it tests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/jsontekst.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "testdb.h"
#include "schemavrij.h"

namespace vz::test {

struct OpdrachtFrame {
    TestDb t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Aanroeper wie{"s1", "Tester"};
    std::uint64_t gezien = 0;

    // `vooraf` fills rows through the test helper before the connection moves into the state;
    // `registreren` adds the arms; a clock, when given, drives the session registry.
    OpdrachtFrame(const std::function<void(TestDb&)>& vooraf, const std::function<void(ArmRegister&)>& registreren,
                  SessieRegister::Klok klok = {}) {
        vooraf(t);
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        if (klok) staat->register_ = std::make_shared<SessieRegister>(std::move(klok));
        registreren(arms);
        // A notice first, so that every later poll asks for what came after it.
        sessie_register(*staat).wijziging_melden("begin", 0, false, wie);
        gezien = sessie_register(*staat).seq();
    }

    // One row through the test helper (which fills the other NOT NULL columns).
    void rij(const std::string& tabel, const Json& waarden) {
        t.db = std::move(staat->db);
        t.rij(tabel, waarden);
        staat->db = std::move(t.db);
    }
    Json vraag(std::string_view naam, const Json& args, Taal taal = EN, const Aanroeper* door = nullptr) {
        auto u = met_taal(taal, [&] { return opdracht_uitvoeren(arms, diensten, *staat, door ? *door : wie, naam, args); });
        if (!u) return Json(u.error());
        // An answer written as text is read back as the page reads it.
        if (geschreven_json(*u)) return Json::parse(json_schrijven(*u));
        return *u;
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
        auto r = test::schema_sql(staat->db, s);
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
};

}  // namespace vz::test
