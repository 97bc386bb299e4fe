// Disk full and I/O errors at every write of the side files beside the database:
// verbinding.json, database.json and backup.json. Each is replaced whole or left as it was.
#include <gtest/gtest.h>

#include "backup/backup_instellingen.h"
#include "backup_hulp.h"
#include "kern/taal.h"
#include "lus.h"
#include "platform/staat.h"
#include "platform/verbinding.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

struct Zijbestand {
    const char* operatie;
    const char* naam;
    // Writes the side file in `map`, the first (`tweede` false) or the second version.
    std::function<Uitkomst<void>(const fs::path& map, bool tweede)> schrijven;
};

const std::vector<Zijbestand>& zijbestanden() {
    static const std::vector<Zijbestand> z = {
        {"writing verbinding.json", "verbinding.json",
         [](const fs::path& map, bool tweede) {
             PlatformStaat s;
             s.gegevensmap = map.string();
             Config c;
             c.modus = tweede ? "hoofd" : "alleen";
             return verbinding_schrijven(s, c);
         }},
        {"writing database.json", "database.json",
         [](const fs::path& map, bool tweede) {
             return zijbestand_schrijven(map / "database.json",
                                         tweede ? R"({"pad": "/b/veldorix.sqlite"})" : R"({"pad": "/a/veldorix.sqlite"})");
         }},
        {"writing the backup settings", "backup.json",
         [](const fs::path& map, bool tweede) {
             Instellingen i;
             i.aan = true;
             i.aantal = tweede ? 7 : 3;
             return backup_instellingen_schrijven(map.string(), i);
         }},
    };
    return z;
}

}  // namespace

TEST(Schrijffout, Zijbestanden) {
    for (const auto& z : zijbestanden()) {
        std::string oud, nieuw;  // the two versions as written without a fault
        lus(z.operatie, [&](const Storing& f) -> std::uint64_t {
            const TijdelijkeMap t("vz-zijbestand");
            const fs::path& map = t.pad;
            EXPECT_TRUE(z.schrijven(map, false));
            if (f.n == 0) oud = vzt::lees(map / z.naam);
            Uitkomst<void> a = gelukt();
            std::uint64_t geteld = 0;
            {
                Wapen w(f.n, f.fout, f.blijvend);
                a = met_taal(NL, [&] { return z.schrijven(map, true); });
                geteld = schrijffout::geteld();
            }
            if (f.n == 0) {
                EXPECT_TRUE(a) << a.error();
                nieuw = vzt::lees(map / z.naam);
                EXPECT_NE(oud, nieuw);
                return geteld;
            }
            const std::string stand = vzt::lees(map / z.naam);
            EXPECT_FALSE(a) << "answered success";
            if (!a) {
                EXPECT_TRUE(a.error().ends_with("de schijf is vol") || a.error().ends_with("de schijf gaf een schrijffout"))
                    << a.error();
            }
            EXPECT_TRUE(stand == oud || stand == nieuw) << stand;
            for (const auto& e : fs::directory_iterator(map)) EXPECT_EQ(e.path().filename(), z.naam);
            auto opnieuw = z.schrijven(map, true);
            EXPECT_TRUE(opnieuw) << opnieuw.error();
            EXPECT_EQ(vzt::lees(map / z.naam), nieuw);
            return geteld;
        });
    }
}

// Choosing a backup folder in Settings: the folder made, a small file written there and
// removed as the check that backups can go there, then the settings saved. A failure says the
// folder cannot be written to, or the settings' own failure; the settings stay as they were
// and the folder holds nothing of the check.
TEST(Schrijffout, BackupmapKiezen) {
    lus("choosing a backup folder", [](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-backupmap");
        const fs::path gegevens = t.pad / "gegevens", gekozen = t.pad / "schijf" / "Backups";
        fs::create_directories(gegevens);
        Instellingen i;
        i.aantal = 3;
        EXPECT_TRUE(backup_instellingen_schrijven(gegevens.string(), i));
        const std::string oud = vzt::lees(gegevens / "backup.json");
        Uitkomst<void> a = gelukt();
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = met_taal(NL, [&] { return backup_instellingen_controleren(gegevens.string(), true, gekozen.string(), 9, {}); });
            geteld = schrijffout::geteld();
        }
        auto opgeslagen = [&] {
            const Instellingen s = backup_instellingen_lezen(gegevens.string());
            return s.map == gekozen.string() && s.aantal == 9u;
        };
        if (fs::exists(gekozen))
            for (const auto& e : fs::directory_iterator(gekozen)) ADD_FAILURE() << e.path() << " left behind";
        for (const auto& e : fs::directory_iterator(gegevens)) EXPECT_EQ(e.path().filename(), "backup.json");
        if (f.n == 0) {
            EXPECT_TRUE(a) << a.error();
            EXPECT_TRUE(opgeslagen());
            return geteld;
        }
        EXPECT_FALSE(a) << "answered success";
        if (!a) {
            const std::string& e = a.error();
            EXPECT_TRUE(e.ends_with("de schijf is vol") || e.ends_with("de schijf gaf een schrijffout")) << e;
            // the folder is named, unless the settings file was what failed
            if (!e.starts_with("In de map " + gekozen.string() + " kan niet geschreven worden: ")) {
                EXPECT_EQ(e.find(gekozen.string()), std::string::npos) << e;
            }
        }
        const std::string stand = vzt::lees(gegevens / "backup.json");
        EXPECT_TRUE(stand == oud || opgeslagen()) << stand;
        auto opnieuw = backup_instellingen_controleren(gegevens.string(), true, gekozen.string(), 9, {});
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        EXPECT_TRUE(opgeslagen());
        return geteld;
    });
}
