// Disk full and I/O errors at every write of the first start's takeover of the older version's
// settings and browser storage: the new folders are there whole or not at all, so that the
// next start tries again and then takes everything over.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/opstart.h"
#include "kern/taal.h"
#include "lus.h"
#include "tools/variabele.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

namespace {

void schrijf(const fs::path& p, const std::string& inhoud) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << inhoud;
}

std::string lees(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the older version left, relative to its two roots, and where each file must arrive.
struct Bestand {
    const char* oud;
    const char* nieuw;  // empty: it stays behind (the browser's cache)
    std::string inhoud;
};

const std::vector<Bestand>& bestanden() {
    static const std::vector<Bestand> b = {
        {"roaming/nl.veldorix.proef/verbinding.json", "roaming/nl.veldorix.zev/verbinding.json", R"({"modus": "hoofd"})"},
        {"roaming/nl.veldorix.proef/backup.json", "roaming/nl.veldorix.zev/backup.json", R"({"aantal": 7})"},
        {"local/nl.veldorix.proef/EBWebView/Default/Local Storage/leveldb/000003.log",
         "local/nl.veldorix.zev/EBWebView/Default/Local Storage/leveldb/000003.log", std::string(70000, 'l')},
        {"local/nl.veldorix.proef/EBWebView/Default/Cache/groot", "", "cache"},
    };
    return b;
}

}  // namespace

TEST(Schrijffout, InstellingenOvernemen) {
    lus("taking over the older version's settings", [](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-overnemen");
        const Omgeving roaming("APPDATA", (t.pad / "roaming").string());
        const Omgeving local("LOCALAPPDATA", (t.pad / "local").string());
        for (const auto& b : bestanden()) schrijf(t.pad / b.oud, b.inhoud);
        std::ostringstream fouten;
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            met_taal(NL, [&] { instellingen_overnemen(fouten); });
            geteld = schrijffout::geteld();
        }
        // Per root: the new folder whole (every file as it was) or absent, and no work folder.
        auto heel_of_weg = [&](const char* wortel) {
            const fs::path top = t.pad / wortel / "nl.veldorix.zev";
            EXPECT_FALSE(fs::exists(t.pad / wortel / "nl.veldorix.zev.overnemen")) << wortel;
            if (!fs::exists(top)) return false;
            for (const auto& b : bestanden()) {
                if (*b.nieuw && std::string_view(b.nieuw).starts_with(wortel)) {
                    EXPECT_EQ(lees(t.pad / b.nieuw), b.inhoud) << b.nieuw;
                }
            }
            for (const auto& e : fs::recursive_directory_iterator(top))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
            return true;
        };
        const bool roaming_er = heel_of_weg("roaming"), local_er = heel_of_weg("local");
        if (f.n == 0) {
            EXPECT_EQ(fouten.str(), "");
            EXPECT_TRUE(roaming_er && local_er);
        } else if (!roaming_er || !local_er) {
            // what failed is told, with the disk's reason
            const std::string t = fouten.str();
            EXPECT_TRUE(t.starts_with("Instellingen overnemen uit ")) << t;
            EXPECT_TRUE(t.find("de schijf is vol") != std::string::npos ||
                        t.find("de schijf gaf een schrijffout") != std::string::npos)
                << t;
        }
        EXPECT_FALSE(fs::exists(t.pad / "local/nl.veldorix.zev/EBWebView/Default/Cache"));
        // The next start, the disk free again, takes over what is missing.
        std::ostringstream opnieuw;
        instellingen_overnemen(opnieuw);
        EXPECT_EQ(opnieuw.str(), "");
        EXPECT_TRUE(heel_of_weg("roaming"));
        EXPECT_TRUE(heel_of_weg("local"));
        return geteld;
    });
}
