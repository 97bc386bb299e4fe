// The frame of a sales screen test: a database the program made new, in a folder of its own,
// and a runner that puts the test's own page helpers in front of every script step (steps that
// begin with "@" are the tool's own).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "overname/nieuw.h"
#include "schermstappen.h"

namespace vz::toets {

class NieuweDbScherm : public ::testing::Test {
protected:
    explicit NieuweDbScherm(std::string hulp) : hulp_(std::move(hulp)) {}

    Schermmap tmp;
    std::filesystem::path db() const { return tmp.pad / "veldorix.sqlite"; }

    void SetUp() override {
        auto r = database_nieuw_maken(db().string());
        ASSERT_TRUE(r) << r.error();
    }
    Stappenrun draai(std::vector<std::string> stappen) {
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = hulp_ + s;
        return stappen_draaien(tmp.pad, stappen, {"VELDORIX_DB=" + db().string()});
    }
    // Where a screenshot goes: VZ_SCHERMAFDRUK_MAP when set, else the test's own folder.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? std::filesystem::path(m) : tmp.pad) / naam).string();
    }

private:
    std::string hulp_;
};

}  // namespace vz::toets
