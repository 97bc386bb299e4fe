// A made-up computer for screen tests of the takeover and database screens: a short folder of
// its own (Chromium's socket path must stay short) with this program's data folders, the
// older product's "ProgramData" inside it, and a stand-in `zenity` on PATH for file dialogs.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kern/uitkomst.h"
#include "overname/nieuw.h"
#include "schermtest.h"

namespace vz::toets {

namespace fs = std::filesystem;

// One computer per test; its folder goes with it.
struct Computer {
    fs::path pad;
    Computer() {
        std::string s = "/tmp/vz-is-XXXXXX";
        pad = ::mkdtemp(s.data());
        fs::create_directories(pad / "bin");
        fs::create_directories(pad / "roaming/nl.veldorix.zev");
        // Each dialog answers the next line of "keuze"; "-" or no line is a cancelled dialog.
        const std::string keuze = "'" + (pad / "keuze").string() + "'";
        std::ofstream(pad / "bin/zenity") << "#!/bin/sh\n[ -s " << keuze << " ] || exit 1\nregel=$(head -n 1 " << keuze
                                          << ")\nsed -i 1d " << keuze << "\n[ \"$regel\" = - ] && exit 1\n"
                                          << "printf '%s\\n' \"$regel\"\n";
        fs::permissions(pad / "bin/zenity", fs::perms::owner_all);
    }
    // A run the tool had to stop, or one that has just ended, lets its browser go of the
    // profile by itself, a moment later: the next start or the clean-up waits for that.
    void profiel_vrij() const {
        const fs::path slot = pad / "local/nl.veldorix.zev/EBWebView/SingletonLock";
        std::error_code ec;
        for (int i = 0; i < 100 && fs::exists(fs::symlink_status(slot, ec)); ++i) ::usleep(100'000);
    }
    ~Computer() {
        profiel_vrij();
        std::error_code ec;
        // Its last files may still come and go while the folder goes: try again a while.
        for (int i = 0; i < 50; ++i) {
            fs::remove_all(pad, ec);
            if (!ec) break;
            ::usleep(100'000);
        }
    }
    std::string operator/(const char* naam) const { return (pad / naam).string(); }
    std::string database() const { return (pad / "local/VELDORIX/ZEV/veldorix.sqlite").string(); }

    void database_maken() const { ASSERT_TRUE(database_nieuw_maken(database()).has_value()); }
    void keuzes(const std::vector<std::string>& paden) const {
        std::ofstream f(pad / "keuze");
        for (const auto& p : paden) f << p << "\n";
    }
    void keuze_json(const Json& j) const {
        std::ofstream(pad / "roaming/nl.veldorix.zev/database.json") << j.dump(2);
    }
    Json keuze_lezen() const {
        return Json::parse(std::ifstream(pad / "roaming/nl.veldorix.zev/database.json"), nullptr, false);
    }

    // The steps in one program run; the value of each step up to the first that failed (its
    // failure then in `fout`). `extra` holds more "NAME=value" variables for the program.
    Json draaien(const std::vector<std::string>& stappen, std::string* fout = nullptr,
                 std::vector<std::string> extra = {}) const {
        profiel_vrij();
        std::ofstream f(pad / "stappen");
        for (const auto& s : stappen) f << s << "\n---\n";
        f.close();
        extra.push_back("PATH=" + (pad / "bin").string() + ":" + std::getenv("PATH"));
        extra.push_back("DISPLAY=:99");
        extra.push_back("ProgramData=" + (pad / "pd").string());
        const auto run = schermtest_draaien(pad, {"-f", (pad / "stappen").string()}, extra);
        if (fout) *fout = run.fout;
        Json uit = Json::array();
        std::istringstream regels(run.uit);
        for (std::string r; std::getline(regels, r);) uit.push_back(Json::parse(r, nullptr, false));
        return uit;
    }
};

// Waits until `uitdrukking` holds; the step fails when it does not within 20 s.
inline std::string wacht(const std::string& uitdrukking) {
    return "await wachtOp(() => (" + uitdrukking + "), 20000);";
}

}  // namespace vz::toets
