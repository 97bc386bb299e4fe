// Disk full and I/O errors at every write of a backup on request: the copy (VACUUM INTO),
// its placing under the final name, and backup.json.
#include <gtest/gtest.h>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "backup/backup_support.h"
#include "backup/terugzetten.h"
#include "backup_hulp.h"
#include "kern/taal.h"
#include "lus.h"
#include "tools/variabele.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

// A small database with a few rows: the copy's page writes are what the loop walks, and a
// new database's hundreds of pages would make it walk for a minute to find nothing more.
void kleine_database(const fs::path& pad) {
    auto db = Db::openen(pad.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db) << db.error();
    auto r = db->exec(
        "PRAGMA journal_mode=WAL; PRAGMA user_version=39; CREATE TABLE klanten (id INTEGER PRIMARY KEY, naam TEXT);"
        "CREATE TABLE cards (id INTEGER PRIMARY KEY, klant INTEGER REFERENCES klanten(id), bedrag REAL);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO klanten SELECT i, 'Klant ' || i FROM n;"
        "INSERT INTO cards SELECT id, id, id * 1.5 FROM klanten;");
    ASSERT_TRUE(r) << r.error();
}

// A folder with a small database and a data folder, removed with the object.
struct KleineOmgeving {
    TijdelijkeMap t{"vz-schrijffout"};
    fs::path gegevens = t.pad / "gegevens", db = t.pad / "db" / "veldorix.sqlite", backups = t.pad / "db" / "Backups";
    KleineOmgeving() {
        fs::create_directories(db.parent_path());
        fs::create_directories(gegevens);
        kleine_database(db);
    }
};

// Whatever a failed write left: nothing but whole backups under final names, and no
// temporary file under any name.
void alleen_hele_backups(const fs::path& map) {
    for (const auto& n : vzt::namen_in(map)) {
        EXPECT_EQ(n.find("bezig"), std::string::npos) << n;
        EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
        if (n.ends_with(".sqlite")) {
            EXPECT_EQ(db_heel((map / n).string()), "ok") << n;
        }
    }
}

// A failed backup names its folder and the disk's reason: the backup itself failed, or the
// backup folder could not be made.
void reden_van_de_schijf(const std::string& fout, const fs::path& backups) {
    const std::string voor = "Backup in " + backups.string() + " mislukt: ",
                      map = "Kan de backupmap " + backups.string() + " niet maken: ";
    const std::string& kop = fout.starts_with(map) ? map : voor;
    EXPECT_EQ(fout.substr(0, kop.size()), kop);
    const std::string reden = fout.substr(std::min(kop.size(), fout.size()));
    EXPECT_TRUE(reden == "de schijf is vol" || reden == "de schijf gaf een schrijffout") << fout;
}

}  // namespace

TEST(Schrijffout, BackupOpVerzoek) {
    lus("backup on request", [](const Storing& f) -> std::uint64_t {
        KleineOmgeving o;
        Uitkomst<Json> a = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = met_taal(NL, [&] { return backup_nu_maken(o.gegevens.string(), o.db.string()); });
            geteld = schrijffout::geteld();
        }
        if (f.n == 0) {
            EXPECT_TRUE(a) << a.error();
            return geteld;
        }
        EXPECT_EQ(db_heel(o.db.string()), "ok");
        alleen_hele_backups(o.backups);
        // backup.json holds the old status or the new one, whole; no temporary file beside it
        for (const auto& n : vzt::namen_in(o.gegevens)) EXPECT_EQ(n, "backup.json");
        if (fs::exists(o.gegevens / "backup.json")) {
            EXPECT_TRUE(Json::accept(vzt::lees(o.gegevens / "backup.json")));
        }
        if (a) {
            // only the status in backup.json can have failed; the backup itself is there
            EXPECT_TRUE(fs::exists((*a)["bestand"].get<std::string>()));
        } else {
            reden_van_de_schijf(a.error(), o.backups);
            // a backup renamed in place before its folder could be synced is whole, but
            // not sure to outlive a crash: reported as failed, and left as it is
        }
        auto opnieuw = met_taal(NL, [&] { return backup_nu_maken(o.gegevens.string(), o.db.string()); });
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        alleen_hele_backups(o.backups);
        return geteld;
    });
}

namespace {

std::string rijen(const fs::path& db) {
    auto c = Db::openen(db.string());
    if (!c) return c.error();
    auto s = c->prepare("SELECT COUNT(*) FROM klanten");
    if (!s) return s.error();
    auto r = s->stap();
    return r && *r ? s->tekst(0) : "<geen>";
}

}  // namespace

// A planned restore at start: the safety copy of the database, the checked copy of the
// backup, the replacement, the outcome in backup.json. After any failure the database is
// whole and either as it was or the backup's, and in the second case the safety copy holds
// what it was; the next try restores.
TEST(Schrijffout, TerugzettenMetVeiligheidskopie) {
    lus("restore with its safety copy", [](const Storing& f) -> std::uint64_t {
        KleineOmgeving o;
        auto b = backup_nu_maken(o.gegevens.string(), o.db.string());
        EXPECT_TRUE(b) << b.error();
        const fs::path backup = b ? fs::path((*b)["bestand"].get<std::string>()) : fs::path();
        {
            auto db = Db::openen(o.db.string());
            EXPECT_TRUE(db->exec("DELETE FROM cards WHERE id > 100; DELETE FROM klanten WHERE id > 100"));
        }
        auto plannen = [&] {
            auto p = terugzetten_plannen(o.gegevens.string(), o.db.string(), backup.filename().string());
            EXPECT_TRUE(p) << p.error();
        };
        plannen();
        TerugzetKlok klok;
        klok.nu = [] { return LokaleTijd{std::chrono::sys_days{std::chrono::year{2026} / 3 / 6}.time_since_epoch() + std::chrono::hours(9)}; };
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            met_taal(NL, [&] { terugzetten_bij_start(o.gegevens.string(), o.db.string(), klok); });
            geteld = schrijffout::geteld();
        }
        const auto uitkomst = backup_instellingen_lezen(o.gegevens.string()).terugzet;
        if (f.n == 0) {
            EXPECT_TRUE(uitkomst && uitkomst->fout.empty());
            EXPECT_EQ(rijen(o.db), "200");
            return geteld;
        }
        EXPECT_EQ(db_heel(o.db.string()), "ok");
        alleen_hele_backups(o.backups);
        for (const auto& n : vzt::namen_in(o.db.parent_path())) EXPECT_TRUE(n == "veldorix.sqlite" || n == "veldorix.sqlite-kern" || n == "Backups") << n;
        const std::string nu = rijen(o.db);
        if (nu == "200") {
            // replaced: what was there lives on in the safety copy
            std::size_t veilig = 0;
            for (const auto& n : vzt::namen_in(o.backups))
                if (n.find("voor-terugzetten") != std::string::npos && rijen(o.backups / n) == "100") ++veilig;
            EXPECT_EQ(veilig, 1u);
        } else {
            EXPECT_EQ(nu, "100");
        }
        if (uitkomst) {
            if (!uitkomst->fout.empty()) {
                const std::string voor = "Terugzetten van " + backup.filename().string() + " mislukt: ";
                EXPECT_EQ(uitkomst->fout.substr(0, voor.size()), voor);
                const std::string reden = uitkomst->fout.substr(std::min(voor.size(), uitkomst->fout.size()));
                EXPECT_TRUE(reden == "de schijf is vol" || reden == "de schijf gaf een schrijffout") << uitkomst->fout;
            } else {
                EXPECT_EQ(nu, "200") << "recorded as restored";
            }
        } else {
            // the outcome itself could not be written: only when the disk stayed full
            EXPECT_TRUE(f.blijvend);
        }
        plannen();
        met_taal(NL, [&] { terugzetten_bij_start(o.gegevens.string(), o.db.string(), klok); });
        const auto opnieuw = backup_instellingen_lezen(o.gegevens.string()).terugzet;
        EXPECT_TRUE(opnieuw && opnieuw->fout.empty()) << (opnieuw ? opnieuw->fout : "no outcome");
        EXPECT_EQ(rijen(o.db), "200");
        EXPECT_EQ(db_heel(o.db.string()), "ok");
        return geteld;
    });
}

namespace {

// The newest backup under its final name, none when there is none.
std::optional<fs::path> een_backup(const fs::path& map) {
    std::optional<fs::path> uit;
    for (const auto& n : vzt::namen_in(map))
        if (n.find(".backup-") != std::string::npos && n.ends_with(".sqlite")) uit = map / n;
    return uit;
}


struct Automatisch {
    const char* operatie;
    // Makes the backup as the program does at that moment; answers the failure it tells
    // the user (empty: none told).
    std::function<std::string(KleineOmgeving& o, vzt::OpnemendeZenity& z)> maken;
};

const std::vector<Automatisch>& automatisch() {
    static const std::vector<Automatisch> a = {
        {"the backup at closing",
         [](KleineOmgeving& o, vzt::OpnemendeZenity& z) {
             std::error_code ec;
             fs::remove(z.log, ec);
             met_taal(NL, [&] { backup_bij_afsluiten(o.gegevens.string(), o.db.string()); });
             const std::string log = vzt::lees(z.log);
             const std::string voor = "--text=";
             const auto p = log.find(voor);
             if (p == std::string::npos) return std::string();
             const auto eind = log.find("\n\n", p);
             return log.substr(p + voor.size(), eind == std::string::npos ? std::string::npos : eind - p - voor.size());
         }},
        {"the backup in between",
         [](KleineOmgeving& o, vzt::OpnemendeZenity&) {
             BackupDraadStaat st;
             BackupKlok klok;
             auto melding = met_taal(NL, [&] { return backup_draad_ronde(st, o.gegevens.string(), o.db.string(), klok); });
             EXPECT_TRUE(melding) << "no backup tried";
             if (!melding || !(*melding)["melden"].get<bool>()) return std::string();
             return (*melding)["fout"].get<std::string>();
         }},
    };
    return a;
}

}  // namespace

// The backups the program makes by itself: at closing (the warning box tells a failure)
// and in between (the window is told). After any failure the user is told why, in the
// user's language, or a whole backup is there; the next one succeeds.
TEST(Schrijffout, BackupBijAfsluitenEnTussendoor) {
    for (const auto& a : automatisch()) {
        lus(a.operatie, [&](const Storing& f) -> std::uint64_t {
            KleineOmgeving o;
            vzt::OpnemendeZenity z(o.t.pad, true);
            Instellingen i;
            i.aan = true;
            i.aantal = 5;
            EXPECT_TRUE(backup_instellingen_schrijven(o.gegevens.string(), i));
            std::string verteld;
            std::uint64_t geteld = 0;
            {
                Wapen w(f.n, f.fout, f.blijvend);
                verteld = a.maken(o, z);
                geteld = schrijffout::geteld();
            }
            const auto backup = een_backup(o.backups);
            if (f.n == 0) {
                EXPECT_EQ(verteld, "");
                EXPECT_TRUE(backup);
                return geteld;
            }
            EXPECT_EQ(db_heel(o.db.string()), "ok");
            alleen_hele_backups(o.backups);
            for (const auto& n : vzt::namen_in(o.gegevens)) EXPECT_EQ(n, "backup.json");
            EXPECT_TRUE(Json::accept(vzt::lees(o.gegevens / "backup.json")));
            if (!verteld.empty()) {
                reden_van_de_schijf(verteld, o.backups);
            } else {
                // nothing told: the backup is there, only its status may not be written
                EXPECT_TRUE(backup) << "a failed backup nobody was told of";
            }
            std::error_code ec;
            if (backup) fs::remove(*backup, ec);
            EXPECT_EQ(a.maken(o, z), "") << "the next backup";
            EXPECT_TRUE(een_backup(o.backups));
            const auto s = backup_instellingen_lezen(o.gegevens.string());
            EXPECT_TRUE(s.laatste && s.laatste->fout.empty());
            return geteld;
        });
    }
}

// The support copy: its own folder in the private temporary folder, the copy of the open
// database (VACUUM INTO), the scrubbing and compaction of that copy, all in memory after that.
// A failure is told with the disk's reason, the database is untouched, and the folder is gone
// on every road; the next try makes the copy.
TEST(Schrijffout, SupportKopie) {
    lus("making a support copy", [](const Storing& f) -> std::uint64_t {
        KleineOmgeving o;
        // the private temporary folder made afresh in each run, so that each makes the same calls
        fs::create_directories(o.t.pad / "run");
        const Omgeving run("XDG_RUNTIME_DIR", (o.t.pad / "run").string());
        auto db = Db::openen(o.db.string());
        EXPECT_TRUE(db) << db.error();
        if (!db) return 0;
        DatabaseStaat staat{o.db.string(), std::move(*db), {}, nullptr, {}};
        Uitkomst<SupportKopie> k = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            k = met_taal(NL, [&] { return support_kopie_maken(staat, "2026-12-18-1205"); });
            geteld = schrijffout::geteld();
        }
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(o.t.pad / "run" / "VELDORIX-ZEV", ec))
            ADD_FAILURE() << e.path() << " left behind";
        EXPECT_EQ(db_heel(o.db.string()), "ok");
        EXPECT_EQ(rijen(o.db), "200");
        if (k) {
            EXPECT_FALSE(k->zip.empty());
        } else {
            EXPECT_GT(f.n, 0u) << k.error();
            EXPECT_TRUE(k.error().ends_with("de schijf is vol") || k.error().ends_with("de schijf gaf een schrijffout"))
                << k.error();
        }
        auto opnieuw = support_kopie_maken(staat, "2026-12-18-1205");
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        return geteld;
    });
}
