// Outside programs that tests lean on (oracles such as python3, zbarimg, pdfinfo, unzip and
// LibreOffice; Chromium; a private keyring). On a developer's machine a missing one skips the
// test. Under CI (the environment variable CI set) scripts/afhankelijkheden has installed all
// of them, so a missing or dead one fails the test: a skip there would switch an oracle off
// without anybody noticing.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "tools/afwachten.h"

namespace vz::test {

inline bool onder_ci() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    const std::string_view w = ci;
    return !w.empty() && w != "0" && w != "false";
}

// Whether `naam` runs: a path as it stands, else the first match on PATH.
inline bool programma_aanwezig(std::string_view naam) {
    if (naam.find('/') != std::string_view::npos) return ::access(std::string(naam).c_str(), X_OK) == 0;
    const char* pad = std::getenv("PATH");
    std::string_view rest = pad ? pad : "/usr/bin:/bin";
    while (true) {
        const auto d = rest.find(':');
        std::string map(rest.substr(0, d));
        if (map.empty()) map = ".";
        if (::access((map + "/" + std::string(naam)).c_str(), X_OK) == 0) return true;
        if (d == std::string_view::npos) return false;
        rest.remove_prefix(d + 1);
    }
}

// Whether Debian's python3 imports `module`.
inline bool python_module_aanwezig(const std::string& module) {
    return programma_aanwezig("/usr/bin/python3") &&
           std::system(("/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0;
}

// The log a stand-in program writes, once it holds a whole line: a shell script opens its log
// before it writes, so the file may exist and still be empty. Waits `pogingen` × 50 ms at most;
// nullopt when nothing came.
inline std::optional<std::string> log_afwachten(const std::filesystem::path& pad, int pogingen = 100) {
    auto lees = [&] {
        std::ifstream in(pad, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    for (int i = 0; i < pogingen; ++i) {
        if (std::filesystem::exists(pad)) {
            std::string t = lees();
            if (t.ends_with('\n')) return t;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!std::filesystem::exists(pad)) return std::nullopt;
    return lees();
}

// Removes a test's folder. A browser helper that is still ending may write in it meanwhile:
// this tries again for a while and never throws, as cleaning up fails no test.
inline void map_opruimen(const std::filesystem::path& map) {
    afwachten(
        [&] {
            std::error_code e;
            std::filesystem::remove_all(map, e);
            return !e;
        },
        std::chrono::seconds(10));
}

}  // namespace vz::test

// Skips the test here, fails it under CI, when `aanwezig` is false; `wat` names what is missing.
// A macro because GTEST_SKIP and GTEST_FAIL return from the calling test (or SetUp).
#define VZ_VEREIST(aanwezig, wat)                            \
    do {                                                     \
        if (!(aanwezig)) {                                   \
            if (::vz::test::onder_ci())                      \
                GTEST_FAIL() << "missing under CI: " << wat; \
            else                                             \
                GTEST_SKIP() << "missing: " << wat;          \
        }                                                    \
    } while (0)

#define VZ_PROGRAMMA_VEREIST(naam) VZ_VEREIST(::vz::test::programma_aanwezig(naam), naam)
