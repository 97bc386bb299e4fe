// A real database state in a temporary folder for the command-core tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "app/registratie.h"
#include "db/staat.h"
#include "opwaardering/aanvullen.h"

namespace vz::toets {

// Every module's arms, as the program registers them at start.
inline const ArmRegister& programma_arms() {
    static const ArmRegister arms = [] {
        ArmRegister r;
        alle_arms_registreren(r);
        return r;
    }();
    return arms;
}

// The services the program builds at start.
inline const Diensten& programma_diensten() {
    static const Diensten d = diensten_bouwen();
    return d;
}

class TijdelijkeStaat {
public:
    // Creates a fresh SQLite file with the given schema script.
    explicit TijdelijkeStaat(const std::string& schema = {}) {
        map_ = std::filesystem::temp_directory_path() /
               ("vz_kern_core_" + std::to_string(::getpid()) + "_" + std::to_string(teller()++));
        std::filesystem::create_directories(map_);
        auto pad = (map_ / "test.sqlite").string();
        auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!db) throw std::runtime_error(db.error());
        if (!schema.empty()) {
            auto r = db->exec(schema);
            if (!r) throw std::runtime_error(r.error());
            // As opening the file would: the settings columns the screens rely on.
            r = schema_aanvullen(*db);
            if (!r) throw std::runtime_error(r.error());
        }
        db->schema_vergrendelen();  // the schema is the test's and the opening's; no module changes it
        staat_ = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
    }
    ~TijdelijkeStaat() {
        staat_.reset();
        std::error_code ec;
        std::filesystem::remove_all(map_, ec);
    }
    DatabaseStaat& operator*() { return *staat_; }
    DatabaseStaat* operator->() { return staat_.get(); }

private:
    static int& teller() {
        static int n = 0;
        return n;
    }
    std::filesystem::path map_;
    std::unique_ptr<DatabaseStaat> staat_;
};

}  // namespace vz::toets
