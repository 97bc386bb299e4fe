// Disk full and I/O errors at every write of storing a crash report: the report, the seen
// register and the installation id. The store is silent by design (it is what reports
// faults), so what must hold is the folder: whole files only, and a fault whose report
// could not be written reported when it comes back.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "backup/crash.h"
#include "backup/crash_opslag.h"
#include "lus.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

TEST(Schrijffout, CrashrapportOpslaan) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // One place, so that both tries are the same fault (the place is part of its fingerprint).
    auto melden = [] { fout_melden("schijftest", "een fout om te melden"); };
    lus("storing a crash report", [&](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-crash");
        const fs::path map = t.pad / "crashrapporten";
        std::int64_t nu = 1'797'439'800;
        crashstaat_zetten({map, "", "", [&nu] { return nu; }});
        crash_teller_terugzetten();
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            melden();
            geteld = schrijffout::geteld();
        }
        if (f.n > 0) {
            // (no folder at all when making it was what failed)
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(map, ec)) {
                const std::string n = e.path().filename().string();
                EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
                if (n.ends_with(".json")) {
                    EXPECT_TRUE(crashbestand_json(e.path())) << n << " is not whole";
                }
            }
            // the same fault a minute later, with the disk free again: reported once
            nu += 60;
            melden();
        }
        // Once; twice only when the first was renamed in place but its folder could not be
        // synced (reported as not written, so the fault is reported again): never lost.
        const std::size_t rapporten = rapporten_lijst(map).size();
        EXPECT_GE(rapporten, 1u);
        EXPECT_LE(rapporten, f.n == 0 ? 1u : 2u);
        crashstaat_zetten({});
        return geteld;
    });
}
