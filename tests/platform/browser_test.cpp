// Opening an address in the browser: only web addresses reach xdg-open, as its one argument.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gereedschap.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "tools/variabele.h"

namespace fs = std::filesystem;
using namespace vz;
using vz::test::Omgeving;

TEST(Browser, AlleenWebadressenNaarXdgOpen) {
    const fs::path map = fs::temp_directory_path() / ("vz_browser_" + std::to_string(::getpid()));
    fs::create_directories(map / "bin");
    // The script fills xdg.tmp and only then renames it to this path, so a log that exists is
    // complete.
    const fs::path log = map / "xdg.log";
    // The stand-in writes each argument on a line of its own, and a line "einde" after them.
    std::ofstream(map / "bin/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                        << (map / "xdg.tmp").string() << "'\necho einde >> '"
                                        << (map / "xdg.tmp").string() << "'\nmv '" << (map / "xdg.tmp").string()
                                        << "' '" << log.string() << "'\n";
    fs::permissions(map / "bin/xdg-open", fs::perms::owner_all);
    // The old PATH stays behind the new folder because the script itself needs mv.
    Omgeving pad("PATH", (map / "bin").string() + ":" + std::getenv("PATH"));
    Omgeving naar("VELDORIX_GOOGLE_URL_NAAR", std::nullopt);

    struct G {
        std::string url;
        bool lus;
        bool open;
    };
    const G gevallen[] = {
        {"https://example.test/a b?c=1&d=$(id)", false, true},
        {"https://x.test/'\";|", false, true},
        {"http://127.0.0.1:8080/pagina", true, true},
        {"http://127.0.0.1", true, true},
        {"http://127.0.0.1:8080/pagina", false, false},
        {"http://127.0.0.1.evil.test/", true, false},
        {"http://example.test/", true, false},
        {"file:///etc/passwd", true, false},
        {"/etc/passwd", false, false},
        {"mailto:a@b.test", false, false},
        {"HTTPS://example.test/", false, false},
        {"https://example.test/\n--help", false, false},
        {std::string("https://example.test/\x7f"), false, false},
        {"", false, false},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.url);
        // A log left by the previous case would satisfy the wait below or break the check that
        // nothing was opened.
        fs::remove(log);
        auto r = met_taal(EN, [&] { return url_in_browser_openen(g.url, g.lus); });
        EXPECT_EQ(static_cast<bool>(r), g.open);
        if (g.open) {
            EXPECT_EQ(vz::test::log_afwachten(log).value_or("(niet geopend)"), g.url + "\neinde\n");
        } else {
            EXPECT_EQ(r.error(), "Cannot open the browser: not an https address");
            EXPECT_FALSE(fs::exists(log));
        }
    }
    fs::remove_all(map);
}
