// Helpers of the takeover tests: a private folder per test and answers to constant questions.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/db.h"

namespace vz::overnametest {

// A fresh folder named after the running test, removed afterwards.
struct Map {
    std::filesystem::path pad;
    explicit Map(const char* soort = "overname") {
        pad = std::filesystem::temp_directory_path() /
              (std::string("vz-") + soort + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pad);
        std::filesystem::create_directories(pad);
    }
    ~Map() { std::filesystem::remove_all(pad); }
    std::string operator/(const char* naam) const { return (pad / naam).string(); }
};

inline std::int64_t getal(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error()) << " " << sql;
    if (!s) return -1;
    auto r = s->stap();
    EXPECT_TRUE(r && *r) << sql;
    return r && *r ? s->geheel(0) : -1;
}

inline std::string tekst(Db& db, const std::string& sql) {
    auto s = db.prepare(sql);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error()) << " " << sql;
    if (!s) return "<fout>";
    auto r = s->stap();
    if (!r || !*r) return "<geen>";
    return s->tekst(0);
}

}  // namespace vz::overnametest
