// Building a report: fingerprint, how often a fault is asked about, the report text, the
// entries of faults (panic hook, fout_melden) and many threads at once.
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "crash_hulp.h"
#include "kern/paniek.h"
#include "vz/versie.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// The value of a header line, or none when the line is missing.
std::optional<std::string> kopregel(const std::string& tekst, const std::string& label) {
    // Labels are padded to 19 columns, so a label may not be longer than that or the subtraction
    // wraps around. The first match counts, and the header comes before the message and the log
    // lines.
    std::string begin = label + std::string(19 - label.size(), ' ') + ": ";
    auto i = tekst.find(begin);
    if (i == std::string::npos) return std::nullopt;
    i += begin.size();
    return tekst.substr(i, tekst.find('\n', i) - i);
}

bool geldige_utf8(const std::string& s) {
    // Strict mode throws on invalid UTF-8, so bad text shows up as an exception in the test. For
    // valid text the result is true, even when empty, because the quotes are written too.
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::strict).size() > 0;
}

}  // namespace

// The first two rows differ in a digit of the message and in the thread name, yet share a
// fingerprint: neither may split one fault into several. Line and column do count, as the last
// check shows.
TEST(CrashTekstTest, Vingerafdruk) {
    // Values as Python's hashlib gives them over the four parts joined by line feeds.
    struct Geval {
        const char *soort, *bericht, *plek, *verwacht;
    };
    // 301 two-byte characters and a digit, 603 bytes, to cover a long message that is not plain
    // ASCII.
    const std::string lang = [] {
        std::string s;
        for (int i = 0; i < 301; ++i) s += "é";
        return s + "9";
    }();
    const Geval gevallen[] = {
        {"panic", "index 7 buiten bereik", "src/x.cpp:10:5, thread 'main'", "3c8e2a227e644710"},
        {"panic", "index 9 buiten bereik", "src/x.cpp:10:5, thread 'tijdelijk'", "3c8e2a227e644710"},
        {"Linux SIGSEGV", lang.c_str(), "", "68f95a03c6074d7d"},
        {"fout bij database openen", "a\r\nb 12", "src/app/opstart.cpp:107", "ad64ebccd7722d55"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(vingerafdruk(g.soort, g.bericht, g.plek), g.verwacht) << g.bericht;
    EXPECT_NE(vingerafdruk("panic", "index 7", "a:1:1"), vingerafdruk("panic", "index 7", "a:2:1"));
}

// Frames up to and including the last marker are dropped, so the trace begins where the fault is.
// An "at" line stays with the frame above it. With no marker, or with nothing left after it, the
// text is returned unchanged.
TEST(CrashTekstTest, BacktraceInkorten) {
    struct Geval {
        std::string stack, verwacht;
    };
    const Geval gevallen[] = {
        {"0: a\n1: libstdc++.so.6+0x1 __cxa_throw\n2: b\n   at b.cpp:3\n3: c", "2: b\n   at b.cpp:3\n3: c"},
        {"0: x signaal_opvangen\n1: libc.so.6+0x2 __restore_rt\n2: fout", "2: fout"},
        {"0: a\n1: b\n2: c", "0: a\n1: b\n2: c"},
        {"0: a\n1: b std::terminate()", "0: a\n1: b std::terminate()"},  // the marker is the last frame
        {"kop\n0: vz::paniek_verwerken\n7\n8: hier", "7\n8: hier"},      // digits alone are a frame
    };
    for (const auto& g : gevallen) EXPECT_EQ(backtrace_inkorten(g.stack), g.verwacht) << g.stack;
    std::string ver;
    // The marker sits in frame 26, the 27th, beyond the part that is searched, so nothing is cut.
    for (int i = 0; i < 30; ++i) ver += std::to_string(i) + (i == 26 ? ": __cxa_throw\n" : ": f\n");
    EXPECT_EQ(backtrace_inkorten(ver), ver) << "only markers among the first 25 frames count";
    auto eigen = stack_vastleggen();
    EXPECT_TRUE(eigen.starts_with("0: test_backup+0x")) << eigen;
    EXPECT_NE(eigen.find("\n1: "), std::string::npos);
}

TEST(CrashTekstTest, Tekst) {
    Rapportkop k;
    k.datum = "2026-12-16 16:50:00";
    k.soort = "panic";
    // Trimmed at both ends. The header gets the first line alone, while the message section keeps
    // both lines and the CR LF between them.
    k.bericht = "  eerste regel\r\ntweede\n";
    k.plek = "src/a.cpp:3:4, thread 'main'";
    k.stack = "0: a\n1: b  \n";
    k.besturingssysteem = "Linux 6.1.0 x86_64";
    k.taal = "nl";
    k.installatie = "0123456789abcdef";
    k.aantal = 2;
    k.logdeel = "\nlast log lines:\n12:00:00.000 start";
    // The database and mode were left empty and appear as "-", so those header lines are present
    // in any case.
    EXPECT_EQ(rapporttekst(k),
              "date/time          : 2026-12-16 16:50:00\n"
              "executable         : veldorix-zev.exe\n"
              "version            : " + std::string(vz::PROGRAMMA_VERSIE) + ".ZEV\n"
              "exception class    : panic\n"
              "exception message  : eerste regel\n"
              "operating system   : Linux 6.1.0 x86_64\n"
              "database           : -\n"
              "mode               : -\n"
              "language           : nl\n"
              "installation       : 0123456789abcdef\n"
              "count              : 2\n"
              "location           : src/a.cpp:3:4, thread 'main'\n"
              "\nmessage:\neerste regel\r\ntweede\n"
              "\nbacktrace:\n0: a\n1: b\n"
              "\nlast log lines:\n12:00:00.000 start\n");

    // An empty place, a stack of white space and an empty log each leave out their whole part,
    // heading included.
    k.plek.clear();
    k.stack = " \n\t";
    k.logdeel.clear();
    // CR and LF each become a space, hence two spaces in the header. A line break there would
    // start a new header line.
    k.soort = "een\r\ntwee";
    std::string t = rapporttekst(k);
    EXPECT_EQ(t.find("location"), std::string::npos);
    EXPECT_EQ(t.find("backtrace:"), std::string::npos);
    EXPECT_EQ(t.find("last log lines:"), std::string::npos);
    EXPECT_EQ(kopregel(t, "exception class"), "een  twee");

    // 5 000 bytes of two-byte characters behind one single-byte one, so that byte 300 and
    // byte 4 000 fall inside a character.
    k.bericht = "x" + [] {
        std::string s;
        for (int i = 0; i < 2500; ++i) s += "é";
        return s;
    }();
    t = rapporttekst(k);
    auto kop = kopregel(t, "exception message");
    ASSERT_TRUE(kop);
    EXPECT_TRUE(kop->ends_with("…"));
    // The limit is 300 bytes: 1 + 149 * 2 = 299 fit and the next character would end at 301, so
    // the cut comes before it. The ellipsis adds 3 bytes.
    EXPECT_EQ(kop->size(), 299u + 3u);
    EXPECT_TRUE(geldige_utf8(t));
    // 10 is the length of the heading with both its line feeds.
    auto b = t.find("\nmessage:\n") + 10;
    std::string sectie = t.substr(b, t.find('\n', b) - b);
    // Here the limit is 4000: 1 + 1999 * 2 = 3999, plus the ellipsis.
    EXPECT_EQ(sectie.size(), 3999u + 3u);
    EXPECT_TRUE(sectie.ends_with("…"));
}

TEST(CrashTekstTest, MapMaskeren) {
    const char* oud = std::getenv("HOME");
    // Copied, because the pointer from getenv may no longer be valid once the variable is changed.
    std::string bewaard = oud ? oud : "";
    ::unsetenv("USERPROFILE");
    ::setenv("HOME", "/home/gebruiker", 1);
    // The folder is recognised with either kind of slash, and the rest of each path keeps its own.
    EXPECT_EQ(map_maskeren("/home/gebruiker/a en \\home\\gebruiker\\b"), "~/a en ~\\b");
    ::setenv("HOME", "/ab", 1);
    EXPECT_EQ(map_maskeren("/ab/c"), "/ab/c") << "three bytes mask nothing";
    ::setenv("USERPROFILE", "C:\\Users\\jan", 1);
    // The Windows variable has its own replacement text and also matches with both kinds of slash.
    EXPECT_EQ(map_maskeren("C:\\Users\\jan\\x C:/Users/jan/y"), "%USERPROFILE%\\x %USERPROFILE%/y");
    ::unsetenv("USERPROFILE");
    if (oud) ::setenv("HOME", bewaard.c_str(), 1);
}

// One fault gives at most one report in 7 * 86400 = 604 800 seconds. The digits and thread names
// vary between the calls, but the fingerprint stays the same.
TEST_F(CrashMapTest, EenKeerPerWeek) {
    auto eerste = rapport_opbouwen("panic", "index 7 buiten bereik", "src/x.cpp:10:5, thread 'a'", "");
    ASSERT_TRUE(eerste);
    const std::string vinger = "3c8e2a227e644710";
    // The id is the UTC time followed by the fingerprint, and it is also the file name.
    EXPECT_EQ((*eerste)["id"], "20261216-165000-" + vinger);
    auto bestand = Json::parse(lees(map / ("20261216-165000-" + vinger + ".json")));
    EXPECT_EQ(bestand["status"], "nieuw");
    EXPECT_EQ(bestand["tekst"], (*eerste)["tekst"]);
    EXPECT_EQ(kopregel((*eerste)["tekst"], "date/time"), "2026-12-16 16:50:00");

    const std::int64_t begin = nu;
    nu = begin + 604'799;
    // No report, but the occurrence is counted: the count and last time move on and the time of
    // asking stays. If that moved too, a fault that keeps returning would not be asked about
    // again.
    EXPECT_FALSE(rapport_opbouwen("panic", "index 9 buiten bereik", "src/x.cpp:10:5, thread 'b'", ""));
    auto reg = gezien_lezen(map);
    EXPECT_EQ(reg[vinger].aantal, 2u);
    EXPECT_EQ(reg[vinger].gevraagd, begin);
    EXPECT_EQ(reg[vinger].laatste, nu);

    nu = begin + 604'800;
    auto derde = rapport_opbouwen("panic", "index 1 buiten bereik", "src/x.cpp:10:5, thread 'c'", "");
    ASSERT_TRUE(derde) << "a week after the last report the fault is asked about again";
    EXPECT_EQ(kopregel((*derde)["tekst"], "count"), "3");
    // The time in the id keeps the later report from overwriting the first.
    EXPECT_EQ(rapporten_lijst(map).size(), 2u);
}

TEST_F(CrashMapTest, VijfPerRun) {
    // Five different places, pa to pe, so these are five faults and the weekly limit does not
    // interfere.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(rapport_opbouwen("panic", "fout", "p" + std::string(1, 'a' + i), ""));
    EXPECT_FALSE(rapport_opbouwen("panic", "fout", "pf", ""));
    // The register returned here is a temporary; `g` is a copy of the entry and outlives it.
    auto g = gezien_lezen(map)[vingerafdruk("panic", "fout", "pf")];
    EXPECT_EQ(g.aantal, 1u);
    EXPECT_EQ(g.gevraagd, 0) << "so a later run still reports it";
    EXPECT_EQ(rapporten_lijst(map).size(), 5u);
}

TEST_F(CrashMapTest, ZonderMapGeenRapport) {
    crashstaat_zetten({});
    EXPECT_FALSE(rapport_opbouwen("panic", "fout", "", ""));
}

TEST_F(CrashMapTest, FoutMelden) {
    // Changes a copy of the current state and sets it back whole, which keeps the folder and the
    // fake clock.
    CrashStaat s = crashstaat();
    s.modus = "alleen";
    s.database = "structure v39 (own database)";
    crashstaat_zetten(s);
    ::setenv("HOME", basis.c_str(), 1);
    // Must stay directly above the call: the report is expected to name the line of the caller.
    const int regel = __LINE__ + 1;
    fout_melden("fout bij terugzetten", "kan " + (basis / "x.sqlite").string() + " niet lezen");
    auto lijst = rapporten_lijst(map);
    ASSERT_EQ(lijst.size(), 1u);
    const std::string& t = lijst[0].second.tekst;
    EXPECT_EQ(kopregel(t, "location"), std::string(__FILE__) + ":" + std::to_string(regel));
    EXPECT_EQ(kopregel(t, "exception class"), "fout bij terugzetten");
    EXPECT_EQ(kopregel(t, "exception message"), "kan ~/x.sqlite niet lezen");
    EXPECT_EQ(kopregel(t, "mode"), "alleen");
    EXPECT_EQ(kopregel(t, "database"), "structure v39 (own database)");
    EXPECT_EQ(kopregel(t, "installation"), lees(map / "installatie.txt"));
    // An error that is reported by hand has a place but no stack.
    EXPECT_EQ(t.find("backtrace:"), std::string::npos);
    auto log = logregels();
    ASSERT_FALSE(log.empty());
    // The fault is also logged, and the report carries the last log lines.
    EXPECT_TRUE(log.back().ends_with(" fout: fout bij terugzetten")) << log.back();
    EXPECT_NE(t.find("\nlast log lines:\n"), std::string::npos);
}

TEST_F(CrashMapTest, PaniekHaak) {
    crash_installeren(basis.string());
    // A thrown value that is no text has no message.
    std::string bericht;
    try {
        throw 42;
    } catch (...) {
        // Works on the exception in flight, so it has to be called inside the handler. An int
        // offers no text, so a fixed one is used.
        bericht = paniek_bericht(std::current_exception());
    }
    EXPECT_EQ(bericht, "(panic zonder tekst)");
    const int regel = __LINE__ + 1;
    paniek_melden(bericht);
    auto lijst = rapporten_lijst(map);
    ASSERT_EQ(lijst.size(), 1u);
    const std::string& t = lijst[0].second.tekst;
    EXPECT_EQ(kopregel(t, "exception class"), "panic");
    EXPECT_EQ(kopregel(t, "exception message"), "(panic zonder tekst)");
    auto plek = kopregel(t, "location");
    ASSERT_TRUE(plek);
    // After the line number comes another colon and the column, which fout_melden does not give.
    EXPECT_TRUE(plek->starts_with(std::string(__FILE__) + ":" + std::to_string(regel) + ":")) << *plek;
    // The main thread has no name of its own here and goes by that of the program.
    EXPECT_TRUE(plek->ends_with(", thread 'test_backup'")) << *plek;
    auto bt = t.find("\nbacktrace:\n");
    ASSERT_NE(bt, std::string::npos);
    EXPECT_EQ(t.find("paniek_verwerken", bt), std::string::npos) << "the hook's own frames are cut off";
}

// Eight threads each report one shared fault 20 times and a fault of their own once: 8 * 20 + 8 =
// 168 occurrences of 9 faults.
TEST_F(CrashMapTest, AchtDradenTegelijk) {
    std::vector<std::thread> draden;
    for (int d = 0; d < 8; ++d)
        draden.emplace_back([d] {
            for (int i = 0; i < 20; ++i) (void)rapport_opbouwen("panic", "zelfde fout", "", "");
            (void)rapport_opbouwen("panic", "eigen", "draad " + std::string(1, 'a' + d), "");
        });
    for (auto& t : draden) t.join();
    auto reg = gezien_lezen(map);
    EXPECT_EQ(reg.size(), 9u);
    // Updating the register means reading, changing and writing a file. If two threads did that at
    // the same time, counts would be lost and this would come out below 160.
    EXPECT_EQ(reg[vingerafdruk("panic", "zelfde fout", "")].aantal, 160u);
    unsigned eigen = 0;
    for (const auto& [k, g] : reg) eigen += g.aantal;
    EXPECT_EQ(eigen, 168u);
    // Nine faults compete for five places. Which ones win depends on timing, so the test checks
    // the number alone.
    EXPECT_EQ(rapporten_lijst(map).size(), 5u) << "five per run, whichever came first";
}
