// The shell's pure parts: help topics and versions, the Mollie allow-list, the headless
// takeover's output, copying the earlier settings, the event filter and the window fit.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/hulp.h"
#include "app/opstart.h"
#include "platform/venster.h"
#include "vz/versie.h"

namespace fs = std::filesystem;
using namespace vz;

// A topic ends up as part of an address in hulp_basis, so it is kept to a short form: 60 letters
// pass and 61 do not, hyphens are fine, a capital or a slash is refused.
TEST(HulpTest, Onderwerpen) {
    EXPECT_TRUE(hulponderwerp_geldig(std::string(60, 'a')));
    EXPECT_FALSE(hulponderwerp_geldig(std::string(61, 'a')));
    EXPECT_TRUE(hulponderwerp_geldig("pakbon-magazijnbon-werkbon"));
    EXPECT_FALSE(hulponderwerp_geldig("Etiketten"));
    EXPECT_FALSE(hulponderwerp_geldig("a/b"));
    ::unsetenv("VELDORIX_HULP_BASIS");
    // Without the variable the topic becomes a folder of its own on the site, behind the prefix
    // "zev-help-".
    EXPECT_EQ(hulp_basis("etiketten"), std::string(HULP_SITE) + "zev-help-etiketten/");
    ::setenv("VELDORIX_HULP_BASIS", "http://127.0.0.1:9/hulp/", 1);
    // With the variable set, the topic is appended to it directly, without that prefix and with a
    // closing slash.
    EXPECT_EQ(hulp_basis("etiketten"), "http://127.0.0.1:9/hulp/etiketten/");
    // The variable is still set here, so this shows that the overview's address does not depend on
    // it.
    EXPECT_EQ(hulp_overzicht(), std::string(HULP_SITE) + "zev-help/");
    ::unsetenv("VELDORIX_HULP_BASIS");
}

TEST(HulpTest, VersieAntwoord) {
    // One answer of the service with the flag that asks for the website's version, and what must
    // come out: the version in its normal form, or an empty text when it is unusable, and whether
    // it is newer than ours.
    struct Geval {
        Json dienst;
        bool website;
        const char* online;
        bool nieuwer;
    };
    // The parts compare as numbers: 2027.1.10 is newer than 2027.1.6, although as text "10" sorts
    // before "6". Blanks and a small v are tidied away; two parts, the year 1999 or a JSON number
    // give an empty version, which is never newer. With both versions in the answer, the flag
    // decides which one counts.
    const Geval gevallen[] = {
        {{{"nieuwste_versie", "V2027.1.6"}}, false, "V2027.1.6", false},
        {{{"nieuwste_versie", "2027.1.10"}}, false, "V2027.1.10", true},
        {{{"nieuwste_versie", " v2027.1.5 "}}, false, "V2027.1.5", false},
        {{{"nieuwste_versie", "2027.1"}}, false, "", false},
        {{{"nieuwste_versie", "1999.9.9"}}, false, "", false},
        {{{"nieuwste_versie", 2027}}, false, "", false},
        {{{"nieuwste_versie", "2027.1.7"}, {"website_versie", "2027.2.0"}}, true, "V2027.2.0", true},
        {{{"nieuwste_versie", "2027.1.7"}, {"website_versie", "2027.2.0"}}, false, "V2027.1.7", true},
        {{{"website_versie", "2027.1.6"}}, true, "V2027.1.6", false},
        {Json(), false, "", false},
    };
    // Our own version and the download page are in the answer even when the service gave nothing,
    // the null Json of the last case.
    for (const auto& g : gevallen) {
        Json a = versie_antwoord(g.dienst, "V2027.1.6", g.website);
        EXPECT_EQ(a["online"], g.online) << g.dienst.dump();
        EXPECT_EQ(a["nieuwer"], g.nieuwer) << g.dienst.dump();
        EXPECT_EQ(a["eigen"], "V2027.1.6");
        EXPECT_EQ(a["download"], DOWNLOAD_PAGINA);
    }
}

TEST(HulpTest, EigenVersieIsEenVersietekst) {
    // The generated version is one the version check can compare: "V" and three parts, as written.
    auto v = versie_lezen(PROGRAMMA_VERSIE);
    // An assertion that stops the test, because the next line dereferences v.
    ASSERT_TRUE(v) << PROGRAMMA_VERSIE;
    EXPECT_EQ(v->tekst, PROGRAMMA_VERSIE);
}

TEST(HulpTest, MollieLinks) {
    struct Geval {
        std::string url;
        bool open;
    };
    // The match is on the exact start of the address: a host in capitals fails, and so does an
    // allowed address that only appears further on. A quote or blank anywhere refuses the link,
    // Unicode blanks included. Those literals are split before the "b", which would otherwise be
    // read as one more hexadecimal digit of the escape.
    const Geval gevallen[] = {
        {"https://payment-links.mollie.com/payment/abc123", true},
        {"https://payment-links.mollie.com/payment/abc123 ", false},
        {"https://www.mollie.com/nl/", true},
        {"https://WWW.mollie.com/nl/", false},
        {"https://my.mollie.com/dashboard", true},
        {"https://voorbeeld.nl/https://www.mollie.com/", false},
        {"https://www.mollie.com/a\"b", false},
        {"https://www.mollie.com/a\xE2\x80\x83" "b", false},  // em space
        {"https://www.mollie.com/a\xC2\xA0" "b", false},      // no-break space
        {"https://x", false},
    };
    for (const auto& g : gevallen) EXPECT_EQ(mollie_link_toegestaan(g.url), g.open) << g.url;
}

TEST(ImporteerTest, Voortgangsregels) {
    // The percentage is padded to three places, so that lines from 0 to 100 stay aligned.
    EXPECT_EQ(voortgangsregel(0.05, "Klanten"), "  5% Klanten\n");
    EXPECT_EQ(voortgangsregel(1.0, "Klaar"), "100% Klaar\n");
    // 0.125 is exact in binary, so 12.5 is a true tie and becomes 12, where rounding half up would
    // give 13.
    EXPECT_EQ(voortgangsregel(0.125, "x"), " 12% x\n");  // a tie goes to the even number
    EXPECT_EQ(voortgangsregel(0.135, "x"), " 14% x\n");
    EXPECT_EQ(voortgangsregel(0.0, "x"), "  0% x\n");
}

TEST(ImporteerTest, UitvoerBijSuccesEnFout) {
    std::ostringstream uit, fouten;
    // Progress goes to the error stream and the result to the output stream, so the output can be
    // read as JSON by itself. The work reports text first and fraction second, the reverse of
    // voortgangsregel.
    int code = importeer_zonder_venster("bron", "doel",
                                        [](const std::string& b, const std::string& d, const auto& voortgang) -> Uitkomst<Json> {
                                            voortgang("Lezen", 0.5);
                                            return Json{{"bron", b}, {"doel", d}};
                                        },
                                        uit, fouten);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fouten.str(), " 50% Lezen\n");
    EXPECT_EQ(uit.str(), "{\n  \"bron\": \"bron\",\n  \"doel\": \"doel\"\n}\n");
    // A failure gives exit code 1 and one line on the error stream; the output must stay empty, so
    // that nobody takes half a result for a whole one.
    std::ostringstream uit2, fouten2;
    code = importeer_zonder_venster("a", "b", [](auto&&...) -> Uitkomst<Json> { return fout("Bron onleesbaar."); },
                                    uit2, fouten2);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(fouten2.str(), "FOUT: Bron onleesbaar.\n");
    EXPECT_EQ(uit2.str(), "");
}

// Gives each test an empty folder and points both settings variables into it, so that the copying
// never touches the real settings of whoever runs the tests.
class OvernemenTest : public ::testing::Test {
protected:
    fs::path map;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs a writable buffer and not a
        // literal.
        std::string s = "/tmp/vz-app-XXXXXX";
        map = ::mkdtemp(s.data());
        ::setenv("APPDATA", (map / "roaming").c_str(), 1);
        ::setenv("LOCALAPPDATA", (map / "local").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(map); }
    // A file stream does not create folders, so the parents are made first; only the presence of
    // the file matters, not its content.
    void schrijf(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
};

TEST_F(OvernemenTest, EenmaligOvernemen) {
    // Files under roaming are copied with their subfolders, while from the browser profile under
    // local the Local Storage is taken and the cache is left behind.
    schrijf(map / "roaming/nl.veldorix.proef/verbinding.json");
    schrijf(map / "roaming/nl.veldorix.proef/sub/backup.json");
    schrijf(map / "local/nl.veldorix.proef/EBWebView/Default/Local Storage/leveldb/000003.log");
    schrijf(map / "local/nl.veldorix.proef/EBWebView/Default/Cache/groot");
    std::ostringstream fouten;
    instellingen_overnemen(fouten);
    EXPECT_EQ(fouten.str(), "");
    EXPECT_TRUE(fs::exists(map / "roaming/nl.veldorix.zev/sub/backup.json"));
    EXPECT_TRUE(fs::exists(map / "local/nl.veldorix.zev/EBWebView/Default/Local Storage/leveldb/000003.log"));
    EXPECT_FALSE(fs::exists(map / "local/nl.veldorix.zev/EBWebView/Default/Cache"));
    // The current folder exists now: a second start copies nothing again.
    EXPECT_TRUE(fs::remove(map / "roaming/nl.veldorix.zev/verbinding.json")) << "the first start copied it";
    // Only the one file was removed and its folder still stands, which is what stops the second
    // copy; the file therefore stays away.
    instellingen_overnemen(fouten);
    EXPECT_FALSE(fs::exists(map / "roaming/nl.veldorix.zev/verbinding.json"));
}

TEST_F(OvernemenTest, ZonderLocalStorageNiets) {
    // A profile with only a cache has nothing worth taking, and then not even the new folder may
    // appear.
    schrijf(map / "local/nl.veldorix.proef/EBWebView/Default/Cache/x");
    std::ostringstream fouten;
    instellingen_overnemen(fouten);
    EXPECT_FALSE(fs::exists(map / "local/nl.veldorix.zev"));
}

TEST(PompTest, EigenGebeurtenissenWeg) {
    // With session "abc", an event is our own when its session is exactly that or ends in ":abc",
    // as with "werkplek-1:abc". "abcabc" merely ends in the same letters and stays, as do events
    // whose session is absent or not a text.
    Json antwoord = {{"seq", 9},
                     {"events", Json::array({{{"soort", "klant"}, {"sessie", "abc"}},
                                             {{"soort", "klant"}, {"sessie", "werkplek-1:abc"}},
                                             {{"soort", "factuur"}, {"sessie", "def"}},
                                             {{"soort", "x"}},
                                             {{"soort", "y"}, {"sessie", 5}},
                                             {{"soort", "z"}, {"sessie", "abcabc"}}})}};
    Json rest = eigen_gebeurtenissen_weg("abc", antwoord);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0]["soort"], "factuur");
    EXPECT_EQ(rest[1]["soort"], "x");
    EXPECT_EQ(rest[2]["soort"], "y");
    EXPECT_EQ(rest[3]["soort"], "z");
    // An answer without events counts as an empty list and is no error.
    EXPECT_TRUE(eigen_gebeurtenissen_weg("abc", {{"seq", 1}}).empty());
    // A workstation's window keeps them all, its own marked.
    Json alle = eigen_gebeurtenissen_merken("abc", antwoord);
    ASSERT_EQ(alle.size(), 6u);
    // Only the first two events are marked; value() reads a missing mark as false, so the others
    // need not carry the key.
    for (std::size_t i = 0; i < alle.size(); ++i) EXPECT_EQ(alle[i].value("eigen", false), i < 2) << alle[i].dump();
    EXPECT_TRUE(eigen_gebeurtenissen_merken("abc", {{"seq", 1}}).empty());
}

TEST(VensterPassenTest, Werkgebied) {
    Rechthoek werk{0, 0, 1920, 1040};
    // No value means that the window already fits and is left where it is.
    EXPECT_EQ(venster_passen(werk, {10, 10, 1440, 880}), std::nullopt);
    // Both sizes are too large, so each becomes the work area less 16: 1366 - 16 = 1350 and 728 -
    // 16 = 712. Centring then leaves 8 on every side.
    auto r = venster_passen({0, 0, 1366, 728}, {0, 0, 1440, 880});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->breedte, 1350);
    EXPECT_EQ(r->hoogte, 712);
    EXPECT_EQ(r->x, 8);
    EXPECT_EQ(r->y, 8);
    // The width fits and is kept; the height becomes 800 - 16 = 784. The window is centred in both
    // directions, counted from the work area's own corner: 100 + (1600 - 1440) / 2 = 180 and 50 +
    // 8 = 58.
    auto h = venster_passen({100, 50, 1600, 800}, {0, 0, 1440, 880});  // only too high
    ASSERT_TRUE(h);
    EXPECT_EQ(h->breedte, 1440);
    EXPECT_EQ(h->hoogte, 784);
    EXPECT_EQ(h->x, 100 + 80);
    EXPECT_EQ(h->y, 50 + 8);
}

// The window's kept stand: what it reads back, and what it refuses (a size out of reason, a
// text that is no stand), so that a damaged file gives a first start's window.
TEST(VensterStandTest, LezenEnSchrijven) {
    VensterStand s;
    // A negative x is valid and must survive, since a screen can lie to the left of the main one.
    s.normaal = {-20, 30, 1100, 700};
    s.gemaximaliseerd = true;
    auto terug = venster_stand_lezen(venster_stand_tekst(s));
    ASSERT_TRUE(terug);
    EXPECT_EQ(terug->normaal.x, -20);
    EXPECT_EQ(terug->normaal.y, 30);
    EXPECT_EQ(terug->normaal.breedte, 1100);
    EXPECT_EQ(terug->normaal.hoogte, 700);
    EXPECT_TRUE(terug->gemaximaliseerd);
    struct Geval {
        const char* tekst;
        bool goed;
    };
    // 400 by 300 is still accepted and a width of 399 is not. Numbers must be whole and all four
    // present; a fraction, a text or a missing x refuses the whole stand.
    for (const Geval& g : std::initializer_list<Geval>{
             {R"({"x":0,"y":0,"breedte":1440,"hoogte":880})", true},
             {R"({"x":0,"y":0,"breedte":400,"hoogte":300,"gemaximaliseerd":false})", true},
             {R"({"x":0,"y":0,"breedte":399,"hoogte":880})", false},
             {R"({"x":0,"y":0,"breedte":1440,"hoogte":20000})", false},
             {R"({"x":0,"y":0,"breedte":1440.5,"hoogte":880})", false},
             {R"({"x":"0","y":0,"breedte":1440,"hoogte":880})", false},
             {R"({"y":0,"breedte":1440,"hoogte":880})", false},
             {R"([1440, 880])", false},
             {"", false},
             {"{", false},
         }) {
        EXPECT_EQ(venster_stand_lezen(g.tekst).has_value(), g.goed) << g.tekst;
    }
    // The maximised flag is treated more mildly than the sizes: a value of the wrong type counts
    // as false and the rest of the stand is kept.
    EXPECT_FALSE(venster_stand_lezen(R"({"x":0,"y":0,"breedte":1440,"hoogte":880,"gemaximaliseerd":"ja"})")->gemaximaliseerd);
}
