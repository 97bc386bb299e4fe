// A new database in a temporary folder, its state, and the users' arms behind the real
// dispatcher, for the tests of sign-in, users and rights.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "db/staat.h"
#include "gebruikers/aanmelding.h"
#include "gebruikers/arms_gebruikers.h"
#include "gebruikers/wachtwoord.h"
#include "kern/dispatcher.h"
#include "kern/jsontekst.h"
#include "overname/nieuw.h"
#include "platform/route.h"
#include "platform/staat.h"

namespace vz::toets {

// "Geheim wachtwoord!" hashed by Python's hashlib.pbkdf2_hmac('sha256', pw, b'0123456789abcdef',
// 1000, 32), so that tests sign in without spending a third of a second per try.
inline constexpr const char* SNELLE_HASH =
    "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$7mFiJwuEG8AFuDiRHDGCv4xMlwPtXfucUXRgHv4rors=";
inline constexpr const char* WACHTWOORD = "Geheim wachtwoord!";

// A clock the test moves by hand.
struct NepKlok {
    std::atomic<std::int64_t> ns{1'000'000'000'000};
    std::atomic<std::int64_t> seconden{1'800'000'000};
    // The clock for the services of a test; it reads this object, which must outlive it.
    Klok klok() {
        return Klok{.seconden = [this] { return seconden.load(); }, .monotoon = [this] {
                        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns.load()));
                    }};
    }
    void verder(double s) {
        ns += static_cast<std::int64_t>(s * 1e9);
        seconden += static_cast<std::int64_t>(s);
    }
};

class Omgeving {
public:
    Omgeving() {
        static std::atomic<int> teller{0};
        map_ = std::filesystem::temp_directory_path() /
               ("vz-gebruikers-" + std::to_string(::getpid()) + "-" + std::to_string(teller++));
        std::filesystem::remove_all(map_);
        std::filesystem::create_directories(map_);
        const std::string pad = (map_ / "v.sqlite").string();
        auto n = database_nieuw_maken(pad);
        if (!n) throw std::runtime_error(n.error());
        auto db = Db::openen(pad);
        if (!db) throw std::runtime_error(db.error());
        db->schema_vergrendelen();
        staat_ = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
        registreer_gebruikers(arms);
        // Stand-ins for the arms of other subsystems: they answer the effective caller's name.
        for (const char* naam : {"klanten", "klant_save", "db_info", "facturen"})
            arms.exact(naam, [](Opdracht& op) { return Uitkomst<Json>(Json(op.aanroeper.naam)); });
    }
    ~Omgeving() {
        staat_.reset();
        std::filesystem::remove_all(map_);
    }

    DatabaseStaat& staat() { return *staat_; }
    Db& db() { return staat_->db; }
    const std::string& pad() const { return staat_->pad; }
    std::filesystem::path map() const { return map_; }

    Uitkomst<Json> vraag(std::string_view naam, const Json& args = Json::object(),
                         const Aanroeper& wie = Aanroeper{"venster", "PC1"}) {
        auto u = opdracht_uitvoeren(arms, diensten, *staat_, wie, naam, args);
        // An answer written as text is read back as the page reads it.
        if (u && geschreven_json(*u)) return Json::parse(json_schrijven(*u));
        return u;
    }

    // A user with the fast hash; gives its id. Role 1 is the administrator role.
    std::int64_t gebruiker(const std::string& login, std::int64_t rol = 1, const std::string& email = "",
                           const std::string& naam = {}) {
        auto r = staat_->db.uitvoeren("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, IsActief, Aangemaakt, "
                                      "Email) VALUES (?1, ?2, ?3, ?4, 1, '2026-12-17 20:00:00', ?5)",
                                      naam.empty() ? login : naam, login, SNELLE_HASH, rol, email);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return staat_->db.laatste_id();
    }
    std::int64_t rol(const std::string& naam, const std::string& rechten) {
        auto r = staat_->db.uitvoeren("INSERT INTO rollen (Naam, IsBeheerder, Rechten) VALUES (?1, 0, ?2)", naam, rechten);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return staat_->db.laatste_id();
    }
    Uitkomst<Json> aanmelden(const std::string& login, const Aanroeper& wie = Aanroeper{"venster", "PC1"},
                             const std::string& wachtwoord = WACHTWOORD) {
        return vraag("aanmelden", Json{{"loginNaam", login}, {"wachtwoord", wachtwoord}}, wie);
    }
    std::int64_t getal(const std::string& sql) {
        auto s = staat_->db.prepare(sql);
        EXPECT_TRUE(s);
        auto r = s->stap();
        return r && *r ? s->geheel(0) : -1;
    }
    std::string tekst(const std::string& sql) {
        auto s = staat_->db.prepare(sql);
        EXPECT_TRUE(s);
        auto r = s->stap();
        return r && *r ? s->tekst(0) : std::string("<geen>");
    }

    ArmRegister arms;
    Diensten diensten;

private:
    std::filesystem::path map_;
    std::unique_ptr<DatabaseStaat> staat_;
};

// The window's state over this database, with the program's local road running the users'
// arms: what a direct command sees, so that `rechten_eis` meets the real gate.
inline std::shared_ptr<PlatformStaat> platform_staat(const std::shared_ptr<Omgeving>& omgeving) {
    auto staat = std::make_shared<PlatformStaat>();
    staat->aanroeper = Aanroeper{"0123456789abcdef", "PC1"};
    staat->database = std::shared_ptr<DatabaseStaat>(omgeving, &omgeving->staat());
    staat->lokale_weg = [omgeving](DatabaseStaat& s, const Aanroeper& wie, std::string_view naam, const Json& args) {
        return opdracht_uitvoeren(omgeving->arms, omgeving->diensten, s, wie, naam, args);
    };
    return staat;
}

}  // namespace vz::toets
