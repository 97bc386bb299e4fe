// The shell's direct commands through the registry: map_tonen, link_openen, hulp_openen,
// nieuwe_versie, zoek_hoofd, verbinding and verbinding_modus; desktop programs are
// stand-ins on PATH, the maker's site a loopback server.
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "app/opstart.h"
#include "app/registratie.h"
#include "kern/taal.h"
#include "netwerk/werkplek.h"
#include "platform/direct.h"
#include "platform/verbinding.h"
#include "vz/versie.h"
#include "../tools/nepdiensten.h"
#include "gereedschap.h"
#include "tools/lusdienst.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// Keeps the titles in the order they were set, so a test can check both the text and how often it
// changed.
struct Vastgelegd : Toepassing {
    std::vector<std::string> titels;
    void gebeurtenis_sturen(const std::string&, const Json&) override {}
    void herstarten() override {}
    void titel_zetten(const std::string& t) override { titels.push_back(t); }
};

}  // namespace

// The commands run with the real arms registered, while their effects outside the program are led
// to places the tests can read: scripts on PATH log their arguments, opened addresses land in
// url.txt, and web requests go to a server on this computer. These routes are environment
// variables of the whole process, so SetUp sets them and TearDown puts them back for each test.
class DirectAppTest : public ::testing::Test {
protected:
    fs::path map;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    ArmRegister arms;
    OpstartHaken haken;
    DirectRegister r;
    Diensten programma;
    std::shared_ptr<AppStaat> staat = std::make_shared<AppStaat>();
    Vastgelegd toepassing;

    void SetUp() override {
        // The general help page has no variable of its own: the proxy of the stand-ins keeps
        // its request on this computer too.
        static vz::test::Nepdiensten diensten;
        // The static object is made once, at the first test, but its variables are set again for
        // every test because the tests change the environment.
        diensten.omgeving_zetten();
        std::string s = "/tmp/vz-direct-XXXXXX";
        map = ::mkdtemp(s.data());
        alle_arms_registreren(arms);
        registreer_direct_app(r, arms, programma, haken);
        staat->modus = "alleen";
        staat->gegevensmap = (map / "gegevens").string();
        staat->aanroeper = {"0123456789abcdef", "zoz op KANTOOR"};
        // xdg-open and dbus-send stand-ins write their arguments to a file.
        fs::create_directories(map / "bin");
        for (const char* naam : {"xdg-open", "dbus-send"}) {
            // Each script appends its arguments one per line. The dbus-send script exits with 1,
            // so the request to the file manager counts as failed and the road through xdg-open is
            // taken. The stream is a temporary, closed at the end of this statement and so before
            // the script can be run.
            std::ofstream(map / "bin" / naam) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (map / naam).string()
                                              << ".log'\nexit " << (std::string(naam) == "dbus-send" ? 1 : 0) << "\n";
            // Without the execute bit the search along PATH would pass over the script and could
            // start the desktop's real program of the same name.
            fs::permissions(map / "bin" / naam, fs::perms::owner_all);
        }
        ::setenv("PATH", ((map / "bin").string() + ":" + oud_pad).c_str(), 1);
        ::setenv("VELDORIX_GOOGLE_URL_NAAR", (map / "url.txt").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oud_pad.c_str(), 1);
        ::unsetenv("VELDORIX_GOOGLE_URL_NAAR");
        ::unsetenv("VELDORIX_HULP_BASIS");
        ::unsetenv("VELDORIX_API");
        // The default language is shared by the whole process and a request can change it, so the
        // next test must not inherit it.
        standaard_taal_zetten(NL);
        fs::remove_all(map);
    }
    // Gives three kinds of answer: an error for an unknown name, an error after thirty seconds of
    // silence, or what the command itself answered. The promise is shared with the callback, so an
    // answer that comes after the wait was given up still has a place to go.
    Uitkomst<Json> doe(const std::string& naam, const Json& args) {
        std::promise<Uitkomst<Json>> p;
        auto f = p.get_future();
        // The future was taken before this move and stays tied to the same shared state, so it
        // still receives the answer.
        auto gedeeld = std::make_shared<std::promise<Uitkomst<Json>>>(std::move(p));
        bool bekend = r.uitvoeren(naam, args, staat, &toepassing, [gedeeld](Uitkomst<Json> u) { gedeeld->set_value(std::move(u)); });
        if (!bekend) return fout("Command " + naam + " not found");
        if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return fout("geen antwoord");
        return f.get();
    }
    std::string lees(const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(DirectAppTest, MapTonen) {
    // The space and the comma test that the path travels as one argument. Split in two, it would
    // fill two lines of the log instead of the single one expected below.
    fs::create_directories(map / "met spatie, en komma");
    std::ofstream(map / "met spatie, en komma" / "zaak.sqlite") << "x";
    auto bestand = doe("map_tonen", {{"pad", (map / "met spatie, en komma" / "zaak.sqlite").string()}});
    ASSERT_TRUE(bestand) << bestand.error();
    EXPECT_TRUE(bestand->is_null());
    // The file manager did not answer: the file's folder opens whole.
    EXPECT_EQ(vz::test::log_afwachten(map / "xdg-open.log").value_or("(niet geopend)"),
              (map / "met spatie, en komma").string() + "\n");
    auto weg = doe("map_tonen", {{"pad", "/bestaat/niet"}, {"taal", "en"}});
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "De map /bestaat/niet bestaat niet (meer).");
}

TEST_F(DirectAppTest, LinkOpenen) {
    auto goed = doe("link_openen", {{"url", "https://payment-links.mollie.com/payment/x1"}});
    ASSERT_TRUE(goed) << goed.error();
    // The address is written to this file because VELDORIX_GOOGLE_URL_NAAR names it.
    EXPECT_EQ(lees(map / "url.txt"), "https://payment-links.mollie.com/payment/x1");
    // This address uses https as well, so the refusal is about the host and not about the scheme.
    auto de = doe("link_openen", {{"url", "https://voorbeeld.nl/"}, {"taal", "de"}});
    EXPECT_EQ(de.error(), "Dies ist kein Mollie-Link.");
    auto nl = doe("link_openen", {{"url", "https://voorbeeld.nl/"}});
    EXPECT_EQ(nl.error(), "Dit is geen link van Mollie.");
}

TEST_F(DirectAppTest, HulpOpenen) {
    httplib::Server server;
    server.Get("/hulp/etiketten/", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.Get("/hulp/nieuw/", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Get("/hulp/oud/", [](const httplib::Request&, httplib::Response& res) { res.status = 410; });
    std::thread draad;
    const int poort = vz::test::lus_starten(server, draad);
    std::string basis = "http://127.0.0.1:" + std::to_string(poort) + "/hulp/";
    ::setenv("VELDORIX_HULP_BASIS", basis.c_str(), 1);
    struct Geval {
        Json args;
        std::string antwoord;
        std::string url;
    };
    // The first topic answers 200 and opens with its anchor as the fragment. The second answers
    // 404, so the page in terug opens. In the third and fourth both pages fail, with 404 twice and
    // with 404 and 410, which leaves the general page. The last names no topic at all.
    const Geval gevallen[] = {
        {{{"onderwerp", "etiketten"}, {"anker", "opties"}}, "pagina", basis + "etiketten/#opties"},
        {{{"onderwerp", "nieuw"}, {"terug", "etiketten"}}, "terug", basis + "etiketten/"},
        // The general page lives on the maker's site, unreachable here: it opens all the same.
        {{{"onderwerp", "nieuw"}, {"terug", "nieuw"}}, "overzicht", "https://www.veldorix.nl/zev-help/"},
        {{{"onderwerp", "nieuw"}, {"terug", "oud"}}, "overzicht", "https://www.veldorix.nl/zev-help/"},
        {Json::object(), "overzicht", "https://www.veldorix.nl/zev-help/"},
    };
    for (const auto& g : gevallen) {
        // The last three cases expect the same address, so a file left by the previous case would
        // hide that nothing was opened.
        fs::remove(map / "url.txt");
        auto a = doe("hulp_openen", g.args);
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(*a, g.antwoord) << g.args.dump();
        EXPECT_EQ(lees(map / "url.txt"), g.url) << g.args.dump();
    }
    fs::remove(map / "url.txt");
    // Topics are matched by case: the capital alone makes this one unknown, and nothing may be
    // opened for it.
    auto fout = doe("hulp_openen", {{"onderwerp", "Etiketten"}, {"taal", "en"}});
    EXPECT_EQ(fout.error(), "Unknown help topic.");
    EXPECT_FALSE(fs::exists(map / "url.txt"));
    // The server has to stop first, since join waits until its listening loop has ended.
    server.stop();
    draad.join();
}

TEST_F(DirectAppTest, NieuweVersie) {
    httplib::Server server;
    Json gevraagd;
    server.Post("/dienst", [&](const httplib::Request& req, httplib::Response& res) {
        // Parsing without exceptions turns a broken body into a discarded value, which fails the
        // comparison in the test instead of throwing on the server's thread.
        gevraagd = Json::parse(req.body, nullptr, false);
        // The two versions differ so that the test can tell which one was used: "start" reports
        // the first as V2027.1.7 and "controle" the second as V2027.2.0.
        res.set_content(R"({"nieuwste_versie":"2027.1.7","website_versie":"2027.2.0"})", "application/json");
    });
    std::thread draad;
    const int poort = vz::test::lus_starten(server, draad);
    ::setenv("VELDORIX_API", ("http://127.0.0.1:" + std::to_string(poort) + "/dienst").c_str(), 1);
    auto start = doe("nieuwe_versie", {{"actie", "start"}});
    ASSERT_TRUE(start) << start.error();
    EXPECT_EQ((*start)["online"], "V2027.1.7");
    EXPECT_EQ(gevraagd, (Json{{"action", "nieuwste_versie"}, {"versie", std::string(PROGRAMMA_VERSIE) + ".ZEV"}}));
    auto controle = doe("nieuwe_versie", {{"actie", "controle"}});
    EXPECT_EQ((*controle)["online"], "V2027.2.0");
    EXPECT_EQ(doe("nieuwe_versie", {{"actie", "Start"}}).error(), "Onbekende actie: Start");
    // This also prepares the second half: VELDORIX_API still names the port, where nobody listens
    // any more.
    server.stop();
    draad.join();
    // Without the service: "start" stays silent, "controle" says so.
    auto stil = doe("nieuwe_versie", {{"actie", "start"}});
    ASSERT_TRUE(stil);
    // Silence is a successful answer with an empty version and nieuwer false, so the caller needs
    // no error path at start.
    EXPECT_EQ((*stil)["online"], "");
    EXPECT_EQ((*stil)["nieuwer"], false);
    auto geen = doe("nieuwe_versie", {{"actie", "controle"}, {"taal", "en"}});
    EXPECT_EQ(geen.error(),
              "Cannot check for a new version right now: no connection with the VELDORIX service. Please try again later.");
}

TEST_F(DirectAppTest, ZoekHoofdZonderAntwoordLeeg) {
    auto a = doe("zoek_hoofd", Json::object());
    ASSERT_TRUE(a);
    // Finding no main computer is a normal outcome, answered with an empty list and not with an
    // error.
    EXPECT_EQ(*a, Json::array());
}

TEST_F(DirectAppTest, VerbindingEnModus) {
    staat->reden = RedenNietGekoppeld{};
    staat->modus = "werkplek";
    auto v = doe("verbinding", {{"taal", "en"}});
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)["modus"], "werkplek");
    EXPECT_EQ((*v)["naam"], "zoz op KANTOOR");
    EXPECT_EQ((*v)["fout"], "This workstation is not yet linked to a main computer.");
    EXPECT_TRUE((*v)["hoofd"].is_null());
    // Without a link there is no route to report, so the key is left out altogether, while hoofd
    // is present as null.
    EXPECT_FALSE(v->contains("via"));
    // The language of the request has three side effects: it becomes the process's default, it is
    // saved in the configuration, and the window title is made again in that language.
    EXPECT_EQ(standaard_taal(), EN);
    EXPECT_EQ(config_lezen(staat->gegevensmap).taal, "en");
    ASSERT_EQ(toepassing.titels.size(), 1u);
    EXPECT_EQ(toepassing.titels[0], std::string("VELDORIX ZEV ") + PROGRAMMA_VERSIE + " · workstation");
    // The same language again writes nothing and leaves the title alone.
    (void)doe("verbinding", {{"taal", "EN"}});
    // "EN" counts as the same language as the stored "en", so the count stays at one.
    EXPECT_EQ(toepassing.titels.size(), 1u);

    // The change of mode answers in its request's language, as the screen sends it.
    EXPECT_EQ(doe("verbinding_modus", {{"modus", "werkplek"}, {"taal", "en"}}).error(), "Link with a main computer first.");
    // Modes are matched by case, so "Hoofd" is unknown where "hoofd" is a mode. The error repeats
    // the word as it was sent.
    EXPECT_EQ(doe("verbinding_modus", {{"modus", "Hoofd"}, {"taal", "en"}}).error(), "unknown mode Hoofd");
    EXPECT_EQ(doe("verbinding_modus", {{"modus", "Hoofd"}, {"taal", "de"}}).error(), "unbekannter Modus Hoofd");
    auto alleen = doe("verbinding_modus", {{"modus", "alleen"}});
    ASSERT_TRUE(alleen) << alleen.error();
    EXPECT_EQ(config_lezen(staat->gegevensmap).modus, "alleen");
    EXPECT_EQ(staat->modus, "werkplek") << "the running mode changes only by a restart";
}

// The route shown is the one the last request took, also before the event pump wrote it into
// the stored link: a request that went through the mailbox reads "internet" at once.
TEST_F(DirectAppTest, VerbindingToontDeRouteVanNu) {
    staat->modus = "werkplek";
    HoofdCfg h;
    h.adres = "127.0.0.1:9";
    h.naam = "HOOFD";
    h.fp = std::string(64, 'a');
    h.relay = "123456789";
    h.internet = false;
    staat->config.modus = "werkplek";
    staat->config.hoofd = h;
    auto v = verbinding_laden(h.adres, h.fp, "t", "s", h.relay, false);
    ASSERT_TRUE(v) << v.error();
    // The state now holds the link twice: the stored one in config and this live one. Only the
    // live one is changed in the loop below.
    staat->hoofd = *v;
    // The first value already differs from the stored false, and the later turns show that the
    // answer follows the live link in both directions.
    for (bool via : {true, false, true}) {
        staat->hoofd->via_internet_zetten(via);
        auto a = doe("verbinding", Json::object());
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ((*a)["via"], via ? "internet" : "netwerk");
        EXPECT_FALSE(staat->config_kopie().hoofd->internet) << "the stored link is the pump's to write";
    }
}
