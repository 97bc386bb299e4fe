// An import on a real, small file system: a tmpfs of a few hundred kB in a mount namespace of
// this test's own, so that the disk fills where it really fills (late in the import's
// transaction, at a spill of the page cache or at the commit) and not at the first write as
// the write seam makes it. Whatever the free size, the answer is the full-disk text in the
// user's language, and the database holds what it held before.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <string>

#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "testdb.h"
#include "gebruikers/arms_gebruikers.h"
#include "uitwisselimport/arms_uitwisselimport.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// A mount namespace of the calling thread's own, with / private in it, so that the tmpfs
// mounts below reach no other process and go with the test.
bool eigen_koppelruimte() {
    static const bool klaar = [] {
        if (::geteuid() != 0) return false;
        if (::unshare(CLONE_NEWNS) != 0) return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return klaar;
}

struct KleineSchijf {
    fs::path map;
    bool gekoppeld = false;
    explicit KleineSchijf(std::uintmax_t bytes) {
        std::string sjabloon = (fs::temp_directory_path() / "vz-schijfvol-XXXXXX").string();
        map = ::mkdtemp(sjabloon.data());
        const std::string opties = "size=" + std::to_string(bytes) + ",mode=0700";
        gekoppeld = ::mount("tmpfs", map.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, opties.c_str()) == 0;
    }
    ~KleineSchijf() {
        if (gekoppeld) ::umount2(map.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(map, ec);
    }
};

std::string waarde(Db& db, const char* sql) {
    auto s = db.prepare(sql);
    if (!s) return s.error();
    auto r = s->stap();
    return r && *r ? s->tekst(0) : "<geen>";
}

// Customers enough to fill any of the free sizes below many times over.
Json klantenimport(int aantal) {
    Json rijen = Json::array({Json::array({"bedrijfsnaam", "adres", "woonplaats", "notities"})});
    for (int i = 1; i <= aantal; ++i)
        rijen.push_back(Json::array({"Klant " + std::to_string(i), "Dorpsstraat " + std::to_string(i), "Ergens",
                                     std::string(300, static_cast<char>('a' + i % 26))}));
    return Json{{"soort", "klanten"},
                {"kolommen", {{"bedrijfsnaam", 0}, {"adres", 1}, {"woonplaats", 2}, {"notities", 3}}},
                {"rijen", std::move(rijen)}};
}

TEST(ImportSchijfVol, EchtKleinBestandssysteemGeeftDeSchijftekst) {
    if (!eigen_koppelruimte()) GTEST_SKIP() << "no mount namespace of our own (needs root)";
    // The new database in WAL mode, as the program keeps its own.
    const fs::path bron = fs::temp_directory_path() / ("vz-schijfvol-" + std::to_string(::getpid()) + ".sqlite");
    fs::copy_file(test::sjabloon_db_bron(), bron, fs::copy_options::overwrite_existing);
    {
        auto db = Db::openen(bron.string());
        ASSERT_TRUE(db && db->exec("PRAGMA journal_mode = WAL"));
    }
    const std::uintmax_t basis = fs::file_size(bron);
    ArmRegister arms;
    // With the sign-in gate in front, as in the program: its reads meet the full disk too.
    registreer_gebruikers(arms);
    registreer_uitwisselimport(arms);
    Diensten diensten;
    const Json args = klantenimport(4000);
    int gevallen = 0;
    // The free room beside the database from a few pages to several hundred kB: the disk fills
    // at the first spill, in the middle of the transaction or at the commit.
    for (std::uintmax_t vrij = 64 << 10; vrij <= 900 << 10; vrij += 37 << 10) {
        SCOPED_TRACE("free " + std::to_string(vrij));
        KleineSchijf schijf(basis + vrij);
        ASSERT_TRUE(schijf.gekoppeld);
        const fs::path pad = schijf.map / "zaak.sqlite";
        fs::copy_file(bron, pad);
        auto db = Db::openen(pad.string());
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON"));
        const std::string voor = waarde(*db, "SELECT COUNT(*) FROM klanten");
        DatabaseStaat staat{pad.string(), std::move(*db), {}, std::make_shared<SessieRegister>(), {}};
        const Aanroeper wie{"s1", "Tester"};
        // The window asks other things meanwhile (counts at start, a list): their opdrachten run
        // between the import's locked parts.
        std::atomic<bool> klaar{false};
        std::thread ander([&] {
            const Aanroeper venster{"s2", "Venster"};
            while (!klaar) (void)opdracht_uitvoeren(arms, diensten, staat, venster, "aanmelding", Json::object());
        });
        for (Taal taal : {NL, EN}) {
            auto a = met_taal(taal, [&] { return opdracht_uitvoeren(arms, diensten, staat, wie, "import_uitvoeren", args); });
            if (a) break;  // the room was enough after all: nothing to tell
            ++gevallen;
            // A full disk met where SQLite grows its shared index or syncs is an I/O error to it.
            const std::string vol = taal == NL ? "De schijf is vol: de wijziging is niet bewaard. Maak ruimte vrij en probeer het opnieuw."
                                               : "The disk is full: the change was not saved. Free some space and try again.";
            const std::string io =
                taal == NL ? "De schijf gaf een schrijffout: de wijziging is niet bewaard. Probeer het opnieuw; komt de fout "
                             "terug, laat dan de schijf nakijken."
                           : "The disk reported a write error: the change was not saved. Try again; if the error returns, "
                             "have the disk checked.";
            if (a.error() != io) {
                EXPECT_EQ(a.error(), vol);
            }
        }
        klaar = true;
        ander.join();
        EXPECT_FALSE(staat.db.in_transactie());
        // Room made: the file holds what it held before, whole.
        { Db weg = std::move(staat.db); }
        ASSERT_EQ(::mount("tmpfs", schijf.map.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=64m"), 0);
        auto weer = Db::openen(pad.string());
        ASSERT_TRUE(weer) << weer.error();
        EXPECT_EQ(waarde(*weer, "SELECT COUNT(*) FROM klanten"), voor) << "nothing half-written";
        EXPECT_EQ(waarde(*weer, "PRAGMA integrity_check"), "ok");
    }
    fs::remove(bron);
    EXPECT_GT(gevallen, 10);
}

}  // namespace
}  // namespace vz
