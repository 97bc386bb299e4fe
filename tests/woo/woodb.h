// A new database with own companies and shops, behind a database state as the dispatcher
// hands it to the web-shop link; and a private credential store (the file store).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/sessies.h"
#include "platform/sleutelbos.h"
#include "schemavrij.h"
#include "testdb.h"
#include "woo/woo.h"

namespace vz::test {

// The credential store as a file in a folder of the test's own.
struct EigenSleutelbos {
    std::filesystem::path map;
    std::optional<std::string> oud;
    Sleutelbos bos{SleutelbosSoort::bestand};  // the file store in `map`
    EigenSleutelbos() {
        map = std::filesystem::temp_directory_path() /
              ("vz-woo-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(map);
        std::filesystem::create_directories(map);
        if (const char* v = std::getenv("APPDATA")) oud = v;
        ::setenv("APPDATA", map.c_str(), 1);
    }
    ~EigenSleutelbos() {
        if (oud) ::setenv("APPDATA", oud->c_str(), 1);
        else ::unsetenv("APPDATA");
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
};

// A reply of the link as a caller gets it, with the notices it published, in order.
struct WooAntwoord {
    Json antwoord;
    std::vector<Melding> meldingen;
};

struct WooDb {
    EigenSleutelbos sleutelbos;
    TestDb t;
    std::unique_ptr<DatabaseStaat> staat;
    Klok klok;  // the system's unless a test sets one

    // Companies 3 and 7, no shop yet.
    WooDb() {
        sql("DELETE FROM company");
        for (int id : {7, 3}) t.rij("company", {{"CompanyID", id}, {"CompanyName", "Bedrijf " + std::to_string(id)}});
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    }
    Db& db() { return staat->db; }

    void sql(const std::string& s) {
        Db& d = staat ? staat->db : t.db;
        SchemaVrij vrij(d);
        auto r = d.exec(s);
        ASSERT_TRUE(r) << s << ": " << r.error();
    }
    std::int64_t getal(const std::string& s) {
        auto st = db().prepare(s);
        EXPECT_TRUE(st) << s;
        if (!st) return -1;
        auto r = st->stap();
        return r && *r ? st->geheel(0) : -1;
    }
    std::optional<std::string> tekst(const std::string& s) {
        auto st = db().prepare(s);
        EXPECT_TRUE(st) << s;
        if (!st) return std::nullopt;
        auto r = st->stap();
        if (!r || !*r) return std::nullopt;
        return st->tekst_optie(0);
    }
    // A shop for the company; gives its ID.
    std::int64_t winkel(std::int64_t bedrijf, const std::string& url = "https://winkel.example",
                        std::optional<std::string> oud = std::nullopt) {
        auto r = db().uitvoeren(
            "INSERT INTO woowinkels (CompanyID, Url, SleutelID, SleutelUitVeldorix) VALUES (?1, ?2, "
            "lower(hex(randomblob(16))), ?3)",
            bedrijf, url, oud);
        EXPECT_TRUE(r) << r.error();
        return db().laatste_id();
    }
    // The shop of the company at the stand-in shop's address, with keys in the credential store.
    std::int64_t winkel_met_sleutels(std::int64_t bedrijf, const std::string& url,
                                     const std::string& sleutels = "ck_proefsleutel_0001\ncs_proefgeheim_0001") {
        auto id = winkel(bedrijf, url);
        auto b = sleutelbos_bewaren(sleutelbos.bos, "VELDORIX ZEV WooCommerce " + sleutel_id(id), sleutels);
        EXPECT_TRUE(b) << b.error();
        return id;
    }
    std::string sleutel_id(std::int64_t winkel) {
        return tekst("SELECT SleutelID FROM woowinkels WHERE ID = " + std::to_string(winkel)).value_or("");
    }
    // One row through the test database's helper (every other NOT NULL column 0 or ''): it
    // works on its own connection, so the state's is lent to it for the call.
    void rij(const std::string& tabel, const Json& waarden) {
        std::swap(t.db, staat->db);
        t.rij(tabel, waarden);
        std::swap(t.db, staat->db);
    }
    // Through the dispatcher frame with the link's opdrachten, as the window asks them.
    Uitkomst<WooAntwoord> opdracht(std::string_view naam, const Json& args = Json::object()) {
        static const ArmRegister arms = [] {
            ArmRegister r;
            registreer_woo(r);
            return r;
        }();
        Diensten diensten;
        diensten.klok = klok;
        diensten.sleutelbos = sleutelbos.bos;
        const Aanroeper wie{"sessie-1", "Tester"};
        auto& reg = sessie_register(*staat);
        const std::uint64_t sinds = reg.seq();
        auto u = opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args);
        if (!u) return fout(u.error());
        WooAntwoord uit{std::move(*u), {}};
        for (auto& m : reg.wijzigingen_wachten(sinds, wie, std::chrono::milliseconds(0), true).events)
            uit.meldingen.push_back(Melding{std::move(m.soort), m.id, m.nieuw});
        return uit;
    }
};

}  // namespace vz::test
