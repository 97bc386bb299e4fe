// The frame of a screen test over a new database in Amsterdam time, whose screen opens PDFs:
// the test's page helpers before every script step, the page's time zone pinned before the
// run, TZ for the program, and a stand-in PDF program first on PATH that notes what it was
// asked to open (`geopend`).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "overname/nieuw.h"
#include "schermstappen.h"

namespace vz::toets {

inline const std::string AMSTERDAM_TIJD = R"(@devtools Emulation.setTimezoneOverride {"timezoneId": "Europe/Amsterdam"})";

class AmsterdamScherm : public ::testing::Test {
protected:
    explicit AmsterdamScherm(std::string hulp) : hulp_(std::move(hulp)) {}

    Schermmap tmp;
    std::filesystem::path db() const { return tmp.pad / "veldorix.sqlite"; }
    std::filesystem::path bin() const { return tmp.pad / "bin"; }

    void SetUp() override {
        auto r = database_nieuw_maken(db().string());
        ASSERT_TRUE(r) << r.error();
        std::filesystem::create_directories(bin());
        std::ofstream(bin() / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (bin() / "geopend.log").string() << "'\n";
        std::filesystem::permissions(bin() / "xdg-open", std::filesystem::perms::owner_all);
    }
    // `meer`: further variables for the program (a display for its file dialogs, say).
    Stappenrun draai(std::vector<std::string> stappen, const std::vector<std::string>& meer = {}) {
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = hulp_ + s;
        stappen.insert(stappen.begin(), AMSTERDAM_TIJD);
        const char* pad = std::getenv("PATH");
        std::vector<std::string> omgeving{"VELDORIX_DB=" + db().string(), "TZ=Europe/Amsterdam",
                                          "PATH=" + bin().string() + ":" + (pad ? pad : "/usr/bin:/bin")};
        omgeving.insert(omgeving.end(), meer.begin(), meer.end());
        return stappen_draaien(tmp.pad, stappen, omgeving);
    }
    // The screen language for the next run (the choice is kept in the window's profile).
    void taal(const std::string& t) {
        auto r = stappen_draaien(tmp.pad, {"localStorage.setItem('taal', '" + t + "'); return true;"},
                                 {"VELDORIX_DB=" + db().string()});
        ASSERT_EQ(r.run.code, 0) << r.run.fout;
    }
    // Where a screenshot goes: VZ_SCHERMAFDRUK_MAP when set, else the test's own folder.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? std::filesystem::path(m) : tmp.pad) / naam).string();
    }
    // The files the stand-in PDF program was asked to open, in order.
    std::vector<std::string> geopend() const {
        std::ifstream in(bin() / "geopend.log");
        std::vector<std::string> uit;
        for (std::string r; std::getline(in, r);)
            if (!r.empty()) uit.push_back(r);
        return uit;
    }

private:
    std::string hulp_;
};

}  // namespace vz::toets
