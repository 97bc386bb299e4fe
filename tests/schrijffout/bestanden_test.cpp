// Disk full and I/O errors at every write of a file saved for the user (an attachment, an
// image, a file in Downloads): in place of a file of that name, or under the first free name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "backup_hulp.h"
#include "kern/taal.h"
#include "lus.h"
#include "platform/bestanden.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> OUD(3000, 'o'), NIEUW(5000, 'n');

mode_t modus_van(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

struct Geval {
    const char* operatie;
    bool uniek, prive;
};

}  // namespace

// What was under the name stays whole, or the new file is there whole (a replacement whose
// folder could not be synced); no temporary file, no second copy; the message names the
// file and the disk; the next try saves.
TEST(Schrijffout, BestandVoorDeGebruiker) {
    for (const Geval g : {Geval{"saving a file in place of another", false, false},
                          Geval{"saving a private file in place of another", false, true},
                          Geval{"saving a file under a free name", true, true}}) {
        lus(g.operatie, [&](const Storing& f) -> std::uint64_t {
            const TijdelijkeMap t("vz-bestand");
            const fs::path map = t.pad / "downloads", oud = map / "offerte.pdf", vrij = map / "offerte (1).pdf";
            fs::create_directories(map);
            vzt::schrijf(oud, std::string(OUD.begin(), OUD.end()));
            fs::permissions(oud, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
            Uitkomst<std::string> a = fout(std::string());
            std::uint64_t geteld = 0;
            {
                Wapen w(f.n, f.fout, f.blijvend);
                a = met_taal(NL, [&] { return bestand_schrijven(map.string(), "offerte.pdf", NIEUW, g.uniek, g.prive); });
                geteld = schrijffout::geteld();
            }
            const fs::path doel = g.uniek ? vrij : oud;
            // the mode a replaced file keeps, or the private one
            const mode_t modus = g.prive ? 0600 : 0640;
            if (f.n == 0) {
                EXPECT_TRUE(a) << a.error();
                EXPECT_EQ(a ? *a : "", doel.string());
                EXPECT_EQ(vzt::lees(doel), std::string(NIEUW.begin(), NIEUW.end()));
                EXPECT_EQ(modus_van(doel), modus);
                return geteld;
            }
            const std::string oud_tekst(OUD.begin(), OUD.end()), nieuw_tekst(NIEUW.begin(), NIEUW.end());
            const std::string stand = vzt::lees(oud);
            if (g.uniek)
                EXPECT_EQ(stand, oud_tekst);
            else
                EXPECT_TRUE(stand == oud_tekst || stand == nieuw_tekst) << stand.size() << " bytes";
            if (a) {
                // a failure the save could step past (a link refused once, a rename then) must
                // still give the whole file
                EXPECT_EQ(*a, doel.string());
                EXPECT_EQ(vzt::lees(doel), nieuw_tekst);
            } else {
                // the name it was to get, or the one asked for while none was taken yet
                EXPECT_TRUE(a.error().starts_with("Kan " + doel.string() + " niet schrijven: ") ||
                            a.error().starts_with("Kan " + oud.string() + " niet schrijven: "))
                    << a.error();
                EXPECT_TRUE(a.error().ends_with("de schijf is vol.") || a.error().ends_with("de schijf gaf een schrijffout."))
                    << a.error();
                // under a free name a failed save leaves nothing
                if (g.uniek) {
                    EXPECT_FALSE(fs::exists(vrij));
                }
            }
            EXPECT_EQ(modus_van(oud), stand == oud_tekst ? 0640 : modus);
            if (g.uniek && fs::exists(vrij)) {
                EXPECT_EQ(modus_van(vrij), modus);
            }
            for (const auto& n : vzt::namen_in(map)) EXPECT_TRUE(n == "offerte.pdf" || (g.uniek && a && n == "offerte (1).pdf")) << n;
            auto opnieuw = bestand_schrijven(map.string(), "offerte.pdf", NIEUW, g.uniek, g.prive);
            EXPECT_TRUE(opnieuw) << opnieuw.error();
            if (opnieuw) {
                EXPECT_EQ(vzt::lees(*opnieuw), nieuw_tekst);
            }
            return geteld;
        });
    }
}
