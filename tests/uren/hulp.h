// A fresh database with customers, locations, projects and employees for the hours tests; the
// handlers called in Dutch with a fixed moment; the local time zone pinned for a scope.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kern/taal.h"
#include "testdb.h"

#include "tijdzone.h"

namespace vz::test {

// Central European time with its summer time, written out so that no zone database is needed.
inline constexpr const char* CET = "CET-1CEST,M3.5.0,M10.5.0/3";

// Unix seconds of a moment in universal time.
inline std::int64_t utc(int jaar, int maand, int dag, int uur = 0, int min = 0, int sec = 0) {
    std::tm m{};
    m.tm_year = jaar - 1900;
    m.tm_mon = maand - 1;
    m.tm_mday = dag;
    m.tm_hour = uur;
    m.tm_min = min;
    m.tm_sec = sec;
    return static_cast<std::int64_t>(::timegm(&m));
}

// A result as JSON, a failure as its text; in Dutch unless told otherwise.
template <class F>
Json antwoord(F f, Taal taal = NL) {
    auto r = met_taal(taal, f);
    return r ? Json(*r) : Json(r.error());
}

struct UrenDb {
    Tijdzone zone{CET};
    TestDb t;
    Db& db = t.db;
    // 2024-03-05 10:00:00 local time.
    std::int64_t nu = utc(2024, 3, 5, 9);

    UrenDb() {
        EXPECT_TRUE(db.exec("DELETE FROM klanten"));
        klant(1, "Acme BV");
        klant(2, "Beta BV");
    }
    void klant(std::int64_t id, const std::string& naam) {
        t.rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", naam}});
    }
    void locatie(std::int64_t id, std::int64_t klant) {
        t.rij("klantlocaties", {{"LocatieID", id}, {"KlantID", klant}, {"LocatieNaam", "L" + std::to_string(id)}});
    }
    void project(std::int64_t id, const Json& uur = nullptr, const Json& km = nullptr) {
        t.rij("projecten", {{"ID", id}, {"Naam", "Verbouw " + std::to_string(id)}, {"UurTarief", uur}, {"KmTarief", km}});
    }
    void medewerker(std::int64_t id, const std::string& naam, const Json& uur = nullptr, const Json& km = nullptr) {
        t.rij("medewerkers", {{"ID", id}, {"Naam", naam}, {"UurTarief", uur}, {"KmTarief", km}, {"IsActief", 1}});
    }
    void sql(const std::string& s) { ASSERT_TRUE(db.exec(s)) << s << ": " << db.fouttekst(); }
    std::string tekst(const std::string& s) { return t.tekst(s); }
    // The columns of one row as an object (integers, reals, texts, nulls).
    Json rij(const std::string& sql) {
        auto s = db.prepare(sql);
        if (!s) return s.error();
        auto r = s->stap();
        if (!r || !*r) return nullptr;
        Json uit = Json::object();
        for (int c = 0; c < s->kolommen(); ++c) {
            std::string k(s->kolomnaam(c));
            switch (s->soort(c)) {
                case Kolomsoort::geheel: uit[k] = s->geheel(c); break;
                case Kolomsoort::getal: uit[k] = s->getal(c); break;
                case Kolomsoort::null: uit[k] = nullptr; break;
                default: uit[k] = s->tekst(c);
            }
        }
        return uit;
    }
};

}  // namespace vz::test
