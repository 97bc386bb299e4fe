// Disk full and I/O errors at every write of taking over a small file of the older product:
// the working copy in the work folder, the new database, the data taken over, its upgrade,
// and the target put in its place.
#include <gtest/gtest.h>

#include "backup_hulp.h"
#include "bronnen.h"
#include "kern/taal.h"
#include "lus.h"
#include "overname/uitvoeren.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

// After a failure nothing of the run is left (no target, no work folder), the source is as
// it was, the user reads why in the user's language; the next run takes it over. A run that
// answers success has its target whole.
//
// A run makes some five thousand calls, a second or so each try: the first five are tried
// (the working copy), five between, and the last twenty (the target placed, its upgrade);
// VZ_SCHRIJFFOUT_ALLES=1 tries every call.
TEST(Schrijffout, OvernameVanEenKleinBestand) {
    const TijdelijkeMap bronmap("vz-legacy");
    const fs::path bron = bronmap.pad / "VELDORIX.sqlite";
    overnamebron::nieuwste_bron(bron.string());
    const std::string voor = vzt::lees(bron);
    lus("the takeover of a small legacy file", [&](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-overname");
        const fs::path doel = t.pad / "veldorix.sqlite";
        std::vector<std::string> gemeld;
        auto melden = [&](const std::string& titel, const std::string&) { gemeld.push_back(titel); };
        Uitkomst<Json> a = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = met_taal(NL, [&] { return overname_uitvoeren(bron.string(), doel.string(), {}, {}, Sleutelbos{SleutelbosSoort::bestand}, melden); });
            geteld = schrijffout::geteld();
        }
        EXPECT_EQ(vzt::lees(bron), voor) << "the source changed";
        if (f.n == 0) {
            EXPECT_TRUE(a) << a.error();
            EXPECT_EQ(db_heel(doel.string()), "ok");
            return geteld;
        }
        if (a) {
            EXPECT_EQ(db_heel(doel.string()), "ok");
            for (const auto& n : vzt::namen_in(t.pad)) EXPECT_EQ(n, "veldorix.sqlite") << "left behind";
        } else {
            EXPECT_TRUE(a.error().ends_with("de schijf is vol") || a.error().ends_with("de schijf gaf een schrijffout"))
                << a.error();
            for (const auto& n : vzt::namen_in(t.pad)) ADD_FAILURE() << n << " left behind";
            fs::remove(doel);
        }
        auto opnieuw = met_taal(NL, [&] { return overname_uitvoeren(bron.string(), doel.string(), {}, {}, Sleutelbos{SleutelbosSoort::bestand}, melden); });
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        EXPECT_EQ(db_heel(doel.string()), "ok");
        return geteld;
    }, Keuze{5, 5, 20});
}
