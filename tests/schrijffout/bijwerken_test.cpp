// Disk full and I/O errors at every write of upgrading a small file of version 2 as it is
// opened: the safety copy, the steps in their one transaction, the completion of the schema.
#include <gtest/gtest.h>

#include "backup_hulp.h"
#include "db/hulp.h"
#include "kern/taal.h"
#include "legacy.h"
#include "lus.h"
#include "opwaardering/migratie.h"
#include "opwaardering/openen.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

std::string versie_en_klant(const fs::path& pad) {
    auto db = Db::openen(pad.string());
    if (!db) return db.error();
    return std::to_string(structuurversie_lezen(*db)) + "/" +
           legacy::tekst(*db, "SELECT IFNULL(group_concat(Bedrijfsnaam), '') FROM klanten");
}

}  // namespace

// After a failure the file is whole and still of version 2 with its customer (the upgrade is
// one transaction), or whole at the newest version (a later part of the opening failed); a
// safety copy under its name is whole and of version 2; the user reads why in the user's
// language; the next opening upgrades.
//
// Each run takes a second; of its thousand calls the first and last twenty are tried, and
// twenty between (VZ_SCHRIJFFOUT_ALLES=1: every call, about half an hour).
TEST(Schrijffout, BijwerkenVanVersie2) {
    const TijdelijkeMap bron("vz-versie2");
    const fs::path v2 = bron.pad / "veldorix.sqlite";
    {
        Db db = legacy::basis(v2.string(), true);
        legacy::tot_versie(db, 2);
        legacy::rij(db, "klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Bakkerij"}});
    }
    lus("the upgrade of a small file from version 2", [&](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-bijwerken");
        const fs::path pad = t.pad / "veldorix.sqlite";
        fs::copy_file(v2, pad);
        const std::string nieuwste = std::to_string(SCHEMA_NIEUWSTE) + "/Bakkerij";
        std::string melding;
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            auto r = met_taal(NL, [&] { return database_openen(pad.string()); });
            geteld = schrijffout::geteld();
            if (!r) melding = met_taal(NL, [&] { return database_open_melding(r.error()); });
        }
        const std::string stand = versie_en_klant(pad);
        if (f.n == 0) {
            EXPECT_EQ(melding, "");
            EXPECT_EQ(stand, nieuwste);
            return geteld;
        }
        EXPECT_EQ(db_heel(pad.string()), "ok");
        const fs::path kopie = kopie_pad_voor_bijwerken(pad.string(), 1);
        for (const auto& n : vzt::namen_in(t.pad)) {
            // the database with its journal (which SQLite plays back at the next opening), its
            // lock file, and a whole safety copy: nothing else
            const bool eigen = n == "veldorix.sqlite" || n == "veldorix.sqlite-kern" || n == "veldorix.sqlite-journal" ||
                               n == "veldorix.sqlite-wal" || n == "veldorix.sqlite-shm";
            EXPECT_TRUE(eigen || n == kopie.filename().string()) << n << " left behind";
        }
        if (fs::exists(kopie)) {
            EXPECT_EQ(db_heel(kopie.string()), "ok");
            EXPECT_EQ(versie_en_klant(kopie), "2/Bakkerij");
        }
        if (melding.empty()) {
            EXPECT_EQ(stand, nieuwste) << "opened without being upgraded";
        } else {
            EXPECT_TRUE(stand == "2/Bakkerij" || stand == nieuwste) << stand;
            EXPECT_TRUE(melding.ends_with("de schijf is vol") || melding.ends_with("de schijf gaf een schrijffout"))
                << melding;
        }
        auto opnieuw = met_taal(NL, [&] { return database_openen(pad.string()); });
        EXPECT_TRUE(opnieuw) << database_open_melding(opnieuw.error());
        opnieuw = {};
        EXPECT_EQ(versie_en_klant(pad), nieuwste);
        EXPECT_EQ(db_heel(pad.string()), "ok");
        return geteld;
    }, Keuze{20, 20, 20});
}
