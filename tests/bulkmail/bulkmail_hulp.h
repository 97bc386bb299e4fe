// The frame of the bulk-mail tests: a copy of a new database behind the dispatcher with the
// bulk-mail arms, local time in Amsterdam, and a few rows every test needs.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include "bulkmail/arms_bulkmail.h"
#include "opdrachtframe.h"

namespace vz::test {

// Local time of the tests: set before any test runs.
inline const bool amsterdam = [] {
    ::setenv("TZ", "Europe/Amsterdam", 1);
    ::tzset();
    return true;
}();

struct BulkFrame : OpdrachtFrame {
    explicit BulkFrame(const std::function<void(TestDb&)>& vooraf = [](TestDb&) {})
        : OpdrachtFrame(vooraf, [](ArmRegister& r) { registreer_bulkmail(r); }) {
        EXPECT_TRUE(amsterdam);
    }

    Db& db() { return staat->db; }

    // A new draft (or template) through the opdracht; its id.
    std::int64_t mail(Json args = Json::object()) {
        if (!args.contains("onderwerp")) args["onderwerp"] = "Nieuws";
        auto a = vraag("bulkmail_opslaan", args);
        EXPECT_TRUE(a.is_object()) << a;
        return a.is_object() ? a["id"].get<std::int64_t>() : 0;
    }
    // Number of rows a query counts.
    std::int64_t tel(const std::string& sql) { return std::stoll(waarde(sql)); }
};

}  // namespace vz::test
