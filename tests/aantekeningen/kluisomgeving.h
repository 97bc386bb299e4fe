// A new database with the notes arms behind the real dispatcher, a clock the test moves by
// hand, notes to seal, and a vault sealed at a low round count so that a code check costs
// milliseconds instead of a third of a second.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "aantekeningen/aantekeningen_opdracht.h"
#include "aantekeningen/aantekeningkluis.h"
#include "aantekeningen/kluis_opdrachten.h"
#include "db/hulp.h"
#include "db/staat.h"
#include "kern/sessies.h"
#include "testdb.h"

namespace vz::test {

// The moment of the vault's clock, moved by hand.
struct Nepklok {
    std::atomic<std::int64_t> ns{5'000'000'000'000};
    Klok klok() {
        return Klok{.seconden = {}, .monotoon = [this] {
                        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns.load()));
                    }};
    }
    void verder(double seconden) { ns += static_cast<std::int64_t>(seconden * 1e9); }
    KluisMoment nu() const { return KluisMoment(ns.load()); }
};

inline const Aanroeper HIER{"venster", "Anna"};      // the computer that holds the database
inline const Aanroeper TWEEDE{"venster2", "Bram"};   // a second window there
inline const Aanroeper PC2{"pc2:abc", "PC2"};        // a workstation
inline const Aanroeper PC3{"pc3:def", "PC3"};        // another workstation

// Plain texts that must vanish from the file once sealed.
inline std::string geheime_tekst(int i) { return "Allergie-penicilline-" + std::to_string(i) + "-zzq"; }

struct Kluisomgeving {
    TestDb t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Nepklok klok;
    Diensten diensten;

    Kluisomgeving() {
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_aantekeningen(arms);
        diensten.klok = klok.klok();
        kluis_fouten_vergeten(staat->pad);
        kluis_alles_sluiten(staat->pad);
    }
    ~Kluisomgeving() {
        kluis_alles_sluiten(staat->pad);
        kluis_fouten_vergeten(staat->pad);
        t.db = std::move(staat->db);
    }
    Db& db() { return staat->db; }
    const std::string& pad() const { return staat->pad; }

    Uitkomst<Json> ruw(const Aanroeper& wie, std::string_view naam, const Json& args = Json::object()) {
        return opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args);
    }
    // The reply, or the failure's text as a JSON text.
    Json vraag(const Aanroeper& wie, std::string_view naam, const Json& args = Json::object()) {
        auto u = ruw(wie, naam, args);
        return u ? *u : Json(u.error());
    }

    void sql(std::string_view s) {
        auto r = db().exec(s);
        ASSERT_TRUE(r) << r.error();
    }
    std::string waarde(std::string_view s) {
        auto st = db().prepare(s);
        if (!st) return st.error();
        auto r = st->stap();
        if (!r) return r.error();
        return *r ? kolomwaarde_tekst(*st, 0) : "<geen>";
    }

    // `notities` notes of customer 1 and `versies` earlier versions of the first note, each
    // with its own secret text.
    void notities_maken(int notities, int versies) {
        sql("INSERT OR IGNORE INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Jansen BV')");
        auto n = db().prepare(
            "INSERT INTO aantekeningen (KlantID, Moment, Soort, Titel, Tekst, Aangemaakt, Gewijzigd) VALUES "
            "(1, '2026-03-04 10:15', ?1, ?2, ?3, '2026-03-04 10:15:00', '2026-03-04 10:15:00')");
        ASSERT_TRUE(n);
        for (int i = 0; i < notities; ++i) {
            n->opnieuw().binden(std::string("Sessie"), "Titel " + std::to_string(i), "<p>" + geheime_tekst(i) + "</p>");
            ASSERT_TRUE(n->uitvoeren());
        }
        auto v = db().prepare(
            "INSERT INTO aantekeningversies (AantekeningID, Moment, Soort, Titel, Tekst, Gewijzigd, Vervangen) "
            "SELECT MIN(ID), '2026-03-04 10:15', 'Oud', ?1, ?2, '2026-03-04 10:15:00', '2026-03-05 09:00:00' "
            "FROM aantekeningen");
        ASSERT_TRUE(v);
        for (int i = 0; i < versies; ++i) {
            v->opnieuw().binden("Versie " + std::to_string(i), "<p>" + geheime_tekst(100 + i) + "</p>");
            ASSERT_TRUE(v->uitvoeren());
        }
    }

    // Seals the vault under `code` and `herstelcode` at `rondes` rounds, as setting the first
    // code does but without its 600000 rounds. Gives the vault key.
    KluisSleutel snelle_kluis(const std::string& code, const std::string& herstelcode, std::uint32_t rondes = 1000) {
        KluisSleutel k;
        EXPECT_TRUE(willekeurige_bytes(k.bytes()));
        Bytes zout(16, 0x11), hzout(16, 0x22);
        auto s = kluis_inpakken(kluis_afleiden(code, zout, rondes), LABEL_SLEUTEL, k);
        auto h = kluis_inpakken(kluis_afleiden(herstelcode_normaliseren(herstelcode), hzout, rondes), LABEL_HERSTEL, k);
        EXPECT_TRUE(s && h);
        Transactie tx(db());
        auto n = aantekeningen_versleutelen(db(), nullptr, &k);
        EXPECT_TRUE(n) << n.error();
        auto u = db().uitvoeren(
            "UPDATE aantekeningbeveiliging SET Iteraties = ?1, Zout = ?2, Sleutel = ?3, HerstelZout = ?4, Herstel = ?5, "
            "Sinds = '2026-01-01 00:00:00' WHERE ID = 1",
            static_cast<std::int64_t>(rondes), Blob{zout}, Blob{*s}, Blob{hzout}, Blob{*h});
        EXPECT_TRUE(u) << u.error();
        EXPECT_TRUE(tx.commit());
        return k;
    }

    // Every content column of both tables, one line per row, to compare before and after.
    std::string inhoud() {
        std::string uit;
        for (const char* s : {"SELECT ID, Soort, Titel, Tekst, hex(Geheim) FROM aantekeningen ORDER BY ID",
                              "SELECT ID, Soort, Titel, Tekst, hex(Geheim) FROM aantekeningversies ORDER BY ID",
                              "SELECT Iteraties, hex(Zout), hex(Sleutel), hex(HerstelZout), hex(Herstel), "
                              "ifnull(Sinds, '-') FROM aantekeningbeveiliging"}) {
            auto st = db().prepare(s);
            EXPECT_TRUE(st);
            while (st && st->stap().value_or(false)) {
                for (int c = 0; c < st->kolommen(); ++c) uit += kolomwaarde_tekst(*st, c) + "|";
                uit += "\n";
            }
        }
        return uit;
    }

    std::int64_t logrijen(std::string_view actie) {
        auto st = db().prepare("SELECT COUNT(*) FROM aantekeninglogboek WHERE Actie = ?1");
        st->binden(actie);
        return st->stap().value_or(false) ? st->geheel(0) : -1;
    }

    // Where the notices stand, and those published after that, as a second session sees them.
    // (A reader at 0 is told only where the ring stands, so the ring first gets a notice.)
    std::uint64_t meldingstand() {
        auto& r = sessie_register(*staat);
        if (r.seq() == 0) r.wijziging_melden("test", 0, false, Aanroeper{"test", "Test"});
        return r.seq();
    }
    std::vector<Wijziging> meldingen_sinds(std::uint64_t seq) {
        return sessie_register(*staat)
            .wijzigingen_wachten(seq, Aanroeper{"lezer", "Lezer"}, std::chrono::milliseconds(0))
            .events;
    }
};

inline std::string bestand_lezen(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vz::test
