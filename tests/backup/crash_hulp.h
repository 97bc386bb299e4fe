// A crash folder of its own for each test, a fake clock and a clean run counter.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "backup/crash.h"
#include "backup/crash_opslag.h"
#include "kern/logring.h"

class CrashMapTest : public ::testing::Test {
protected:
    // SetUp does not create `map`; schrijf makes it on first use. It is also the folder
    // crash_installeren uses when given `basis`.
    std::filesystem::path basis, map;
    // The clock reads this field on each call, so a test moves time by assigning to it.
    std::int64_t nu = 1'797'439'800;  // 2026-12-16 16:50:00 UTC

    void SetUp() override {
        std::string s = "/tmp/vz-crash-XXXXXX";
        // mkdtemp fills in the X's inside `s` itself, which is why it gets writable data.
        basis = ::mkdtemp(s.data());
        map = basis / "crashrapporten";
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        vz::crashstaat_zetten({map, "", "", [this] { return nu; }});
        // The counter and the log ring belong to the process, so earlier tests would otherwise use
        // up the reports allowed per run.
        vz::crash_teller_terugzetten();
        vz::logring_legen();
    }
    void TearDown() override {
        // The clock lambda points into this fixture, so it must be dropped before the fixture
        // goes.
        vz::crashstaat_zetten({});
        std::filesystem::remove_all(basis);
    }
    static std::string lees(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static void schrijf(const std::filesystem::path& p, const std::string& inhoud) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << inhoud;
    }
    // A report file as the store writes it.
    void rapport(const std::string& id, std::int64_t tijd, const std::string& status = "nieuw") {
        vz::Rapport r{id, tijd, "0123456789abcdef", status, "tekst " + id, 0, ""};
        schrijf(map / (id + ".json"), vz::rapport_naar_tekst(r));
    }
};
