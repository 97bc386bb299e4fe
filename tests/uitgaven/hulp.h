// A fresh database with helpers to add companies, customers and bank rows, and to call the
// expense handlers in Dutch.
#pragma once

#include <string>

#include "kern/taal.h"
#include "testdb.h"
#include "uitgaven/uitgaven.h"
#include "schemavrij.h"

namespace vz::test {

struct Uitgaven {
    TestDb t;
    Db& db = t.db;

    Uitgaven() {
        sql("DELETE FROM company; DELETE FROM klanten;");
    }
    void sql(const std::string& s) { ASSERT_TRUE(test::schema_sql(db, s)) << s << ": " << db.fouttekst(); }
    void bedrijf(std::int64_t id, std::int64_t land = 146, bool vrij = false) {
        t.rij("company", {{"CompanyID", id}, {"CompanyName", "Bedrijf " + std::to_string(id)}, {"LandID", land},
                          {"IsVrijgesteldVanBTW", vrij ? 1 : 0}});
    }
    void klant(std::int64_t id, const std::string& naam) {
        t.rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", naam}, {"VisibilityFilter", 0}});
    }
    // A result as JSON, a failure as its text.
    template <class F>
    static Json nl(F f) {
        auto r = met_taal(NL, f);
        return r ? Json(*r) : Json(r.error());
    }
    Json opslaan(Json invoer) {
        return nl([&] { return uitgave_opslaan(db, invoer, "Tester"); });
    }
    // The plain new expense: one line of 10 at 21 %.
    static Json invoer(Json extra = Json::object()) {
        Json j{{"datum", "2024-03-01"},
               {"titel", "Papier"},
               {"regels", Json::array({Json{{"omschrijving", "A4"}, {"aantal", 1}, {"prijsExcl", 10}, {"btw", 21}}})}};
        for (auto& [k, v] : extra.items()) j[k] = v;
        return j;
    }
    std::string tekst(const std::string& s) { return t.tekst(s); }
};

}  // namespace vz::test
