// Disk full and I/O errors at every write of building a new database: the build in its work
// files, the settings rows, and putting it under its name.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "lus.h"
#include "overname/nieuw.h"
#include "testdb.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

TEST(Schrijffout, NieuweDatabase) {
    lus("building a new database", [](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-nieuw");
        const fs::path &map = t.pad, pad = map / "veldorix.sqlite";
        Uitkomst<Json> a = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = met_taal(NL, [&] { return database_nieuw_maken(pad.string()); });
            geteld = schrijffout::geteld();
        }
        if (f.n == 0) {
            EXPECT_TRUE(a) << a.error();
            return geteld;
        }
        if (a) {
            // a failure the build could not see (a sync SQLite leaves to later) must not have
            // cost anything: the database whole, with the rows it starts with
            EXPECT_EQ(db_heel(pad.string()), "ok");
            EXPECT_EQ(db_waarde(pad, "SELECT COUNT(*) FROM config"), "1");
            for (const auto& e : fs::directory_iterator(map)) {
                EXPECT_TRUE(e.path().filename() == "veldorix.sqlite") << e.path().filename() << " left behind";
            }
            return geteld;
        }
        EXPECT_TRUE(a.error().ends_with("de schijf is vol") || a.error().ends_with("de schijf gaf een schrijffout"))
            << a.error();
        // nothing under the database's name, nor any work file
        for (const auto& e : fs::directory_iterator(map)) ADD_FAILURE() << e.path().filename() << " left behind";
        auto opnieuw = met_taal(NL, [&] { return database_nieuw_maken(pad.string()); });
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        EXPECT_EQ(db_heel(pad.string()), "ok");
        return geteld;
    }, Keuze{1, 2, 12});
}
