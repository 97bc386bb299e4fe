// Disk full and I/O errors at every write of a backup on request: the copy (VACUUM INTO),
// its placing under the final name, and backup.json.
#include <gtest/gtest.h>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "backup_hulp.h"
#include "kern/taal.h"
#include "lus.h"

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
struct Omgeving {
    fs::path basis, gegevens, db, backups;
    Omgeving() {
        std::string sjabloon = (fs::temp_directory_path() / "vz-schrijffout-XXXXXX").string();
        basis = ::mkdtemp(sjabloon.data());
        gegevens = basis / "gegevens";
        db = basis / "db" / "veldorix.sqlite";
        backups = basis / "db" / "Backups";
        fs::create_directories(db.parent_path());
        fs::create_directories(gegevens);
        kleine_database(db);
    }
    ~Omgeving() {
        std::error_code ec;
        fs::remove_all(basis, ec);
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

}  // namespace

TEST(Schrijffout, BackupOpVerzoek) {
    lus("backup on request", [](const Fout& f) -> std::uint64_t {
        Omgeving o;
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
            const std::string voor = "Backup in " + o.backups.string() + " mislukt: ";
            EXPECT_EQ(a.error().substr(0, voor.size()), voor);
            const std::string reden = a.error().substr(std::min(voor.size(), a.error().size()));
            EXPECT_TRUE(reden == "de schijf is vol" || reden == "de schijf gaf een schrijffout") << a.error();
            // a backup renamed in place before its folder could be synced is whole, but
            // not sure to outlive a crash: reported as failed, and left as it is
        }
        auto opnieuw = met_taal(NL, [&] { return backup_nu_maken(o.gegevens.string(), o.db.string()); });
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        alleen_hele_backups(o.backups);
        return geteld;
    });
}
