// A real database file at the newest structure for the document tests: made once per test
// program by the new-database road, copied for every test.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "db/db.h"
#include "overname/nieuw.h"

namespace vz::test {

// The first column of the first row of `sql` in the closed database file `pad` as text: a
// failure's message, or "<geen>" without a row.
inline std::string db_waarde(const std::filesystem::path& pad, const std::string& sql) {
    auto c = Db::openen(pad.string());
    if (!c) return c.error();
    auto s = c->prepare(sql);
    if (!s) return s.error();
    auto r = s->stap();
    return r && *r ? s->tekst(0) : "<geen>";
}

// The folder (with the source file) is removed when the test program ends.
struct BronMap {
    std::filesystem::path map, bron;
    BronMap() {
        map = std::filesystem::temp_directory_path() / ("vz-document-" + std::to_string(::getpid()));
        std::filesystem::remove_all(map);
        std::filesystem::create_directories(map);
        bron = map / "bron.sqlite";
        auto r = database_nieuw_maken(bron.string());
        if (!r) ADD_FAILURE() << r.error();
    }
    ~BronMap() {
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
};

inline const std::filesystem::path& sjabloon_db_bron() {
    static const BronMap m;
    return m.bron;
}

// A fresh copy of the new database, removed with the object.
struct TestDb {
    std::filesystem::path pad;
    Db db;
    bool eigen_talen = false;

    static Db openen(const std::filesystem::path& bron, std::filesystem::path& pad) {
        // One file per object: two tests of one name in other suites, or two databases in one
        // test, never share a file (nor a journal left behind).
        static std::atomic<int> teller{0};
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string naam = std::string(t->test_suite_name()) + "." + t->name() + "-" + std::to_string(++teller);
        for (char& c : naam)
            if (c == '/') c = '_';
        pad = bron.parent_path() / (naam + ".sqlite");
        std::filesystem::copy_file(bron, pad, std::filesystem::copy_options::overwrite_existing);
        auto db = Db::openen(pad.string());
        if (!db) throw std::runtime_error(db.error());
        return std::move(*db);
    }
    // The connection a module gets refuses schema changes, as the schema is the upgrade layer's.
    TestDb() : db(openen(sjabloon_db_bron(), pad)) {
        auto r = db.exec("PRAGMA foreign_keys = ON");
        if (!r) ADD_FAILURE() << r.error();
        db.schema_vergrendelen();
    }
    // The connection closes before its files go, so no WAL is left to be replayed.
    ~TestDb() {
        { Db weg = std::move(db); }
        std::error_code ec;
        for (const char* deel : {"", "-wal", "-shm"}) std::filesystem::remove(pad.string() + deel, ec);
    }

    // Inserts one row, filling every other NOT NULL column without a default with 0 or ''
    // (the legacy tables declare nearly every column so). The settings tables hold one row, and
    // the document texts one per language: a row given for them replaces the one a new
    // database brings (for the texts: all of them, at the first row given).
    void rij(const std::string& tabel, const Json& waarden) {
        if (tabel == "config" || tabel == "reportsettings") {
            ASSERT_TRUE(db.exec("DELETE FROM " + tabel));
        } else if (tabel == "reportlanguage" && !eigen_talen) {
            // The first language a test gives replaces the new database's own rows.
            ASSERT_TRUE(db.exec("DELETE FROM reportlanguage"));
            eigen_talen = true;
        }
        std::string kolommen, vragen;
        std::vector<Json> params;
        auto info = db.prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1)");
        info->bind(1, tabel);
        for (;;) {
            auto r = info->stap();
            if (!r || !*r) break;
            std::string naam = info->tekst(0), soort = info->tekst(1);
            Json w;
            if (waarden.contains(naam)) w = waarden[naam];
            else if (info->geheel(2) != 0 && info->is_null(3)) {
                for (auto& c : soort) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                bool tekst = soort.find("char") != std::string::npos || soort.find("text") != std::string::npos ||
                             soort.find("clob") != std::string::npos;
                w = tekst ? Json("") : Json(0);
            } else continue;
            if (!kolommen.empty()) kolommen += ", ", vragen += ", ";
            kolommen += "\"" + naam + "\"";
            params.push_back(w);
            vragen += "?" + std::to_string(params.size());
        }
        auto s = db.prepare("INSERT INTO \"" + tabel + "\" (" + kolommen + ") VALUES (" + vragen + ")");
        ASSERT_TRUE(s) << s.error();
        for (size_t i = 0; i < params.size(); ++i) s->bind_json(static_cast<int>(i + 1), params[i]);
        auto r = s->uitvoeren();
        ASSERT_TRUE(r) << tabel << ": " << r.error();
    }

    std::string tekst(const std::string& sql) {
        auto s = db.prepare(sql);
        if (!s) return "<" + s.error() + ">";
        auto r = s->stap();
        if (!r || !*r) return "<geen>";
        return s->tekst(0);
    }
};

}  // namespace vz::test
