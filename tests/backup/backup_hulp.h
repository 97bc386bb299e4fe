// Helpers of the backup tests: a temporary folder with a real database and the files of
// a backup folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include <gtest/gtest.h>

#include "backup/backup_namen.h"
#include "db/db.h"
#include "overname/nieuw.h"
#include "tools/variabele.h"

namespace vzt {

namespace fs = std::filesystem;

// A fresh folder with a data folder "gegevens" and a new database "db/veldorix.sqlite";
// removed at the end of the test.
struct BackupOmgeving {
    fs::path basis, gegevens, db, backups;
    explicit BackupOmgeving(bool met_database = true) {
        std::string sjabloon = (fs::temp_directory_path() / "vz-backup-XXXXXX").string();
        basis = mkdtemp(sjabloon.data());
        gegevens = basis / "gegevens";
        db = basis / "db" / "veldorix.sqlite";
        backups = basis / "db" / "Backups";
        fs::create_directories(db.parent_path());
        if (met_database) {
            auto r = vz::database_nieuw_maken(db.string());
            if (!r) ADD_FAILURE() << r.error();
        }
    }
    ~BackupOmgeving() {
        std::error_code ec;
        fs::remove_all(basis, ec);
    }
    std::string map() const { return gegevens.string(); }
    std::string pad() const { return db.string(); }
};

inline void schrijf(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> namen_in(const fs::path& map) {
    std::vector<std::string> n;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(map, ec)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// A `zenity` on PATH that records its arguments (each followed by a line "--"), with a
// display or without one, for the warning box at closing.
struct OpnemendeZenity {
    fs::path map, log;
    vz::test::Omgeving pad, scherm, wayland;
    explicit OpnemendeZenity(const fs::path& basis, bool met_scherm)
        : map(basis / "bin"),
          log(basis / "zenity.log"),
          pad("PATH", (basis / "bin").string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")),
          scherm("DISPLAY", met_scherm ? std::optional<std::string>(":99") : std::nullopt),
          wayland("WAYLAND_DISPLAY", std::nullopt) {
        schrijf(map / "zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" + log.string() +
                                    "'\nexit 0\n");
        fs::permissions(map / "zenity", fs::perms::owner_all);
    }
};

// A local time to the minute.
inline vz::LokaleTijd om(int j, unsigned m, unsigned d, int u, int min) {
    using namespace std::chrono;
    return local_days(year(j) / m / d) + hours(u) + minutes(min);
}

// The failure text of an outcome, "" when it succeeded.
template <class U>
std::string fouttekst(const U& u) {
    return u ? std::string() : u.error().tekst();
}

// One text of a pragma of the file (opened read-only), or the failure text.
inline std::string pragma(const fs::path& p, const std::string& sql) {
    auto db = vz::Db::openen(p.string(), 1 /* SQLITE_OPEN_READONLY */);
    if (!db) return db.error();
    auto s = db->prepare(sql);
    if (!s) return s.error();
    auto r = s->stap();
    if (!r) return r.error();
    return *r ? s->tekst(0) : std::string();
}

}  // namespace vzt
