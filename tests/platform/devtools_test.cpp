// The switches our browsers start with.
#include "platform/devtools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "tools/variabele.h"

using namespace vz;
using namespace std::chrono_literals;

TEST(Devtools, UitgezetteFunctiesInEenSchakelaar) {
    // Chromium reads only the last --disable-features, so a caller's list must join ours.
    BrowserOpties o;
    o.profielmap = "/tmp/x";
    o.extra = {"--lang=nl", "--disable-features=LocalNetworkAccessChecks"};
    auto a = chromium_argumenten(o);
    auto n = std::count_if(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("--disable-features="); });
    EXPECT_EQ(n, 1);
    auto it = std::find_if(a.begin(), a.end(), [](const std::string& s) { return s.starts_with("--disable-features="); });
    ASSERT_NE(it, a.end());
    EXPECT_NE(it->find(",LocalNetworkAccessChecks"), std::string::npos);
    EXPECT_NE(it->find("Translate"), std::string::npos);
    EXPECT_NE(std::find(a.begin(), a.end(), "--lang=nl"), a.end());
}

namespace {

namespace fs = std::filesystem;

// A folder of its own under the temporary folder, gone afterwards.
struct Profielen {
    fs::path map = fs::temp_directory_path() / ("vz-profielen-" + std::to_string(::getpid()));
    Profielen() {
        fs::remove_all(map);
        fs::create_directories(map);
    }
    ~Profielen() {
        std::error_code ec;
        fs::remove_all(map, ec);
    }
};

std::string slotdoel(pid_t pid) {
    char host[256] = {};
    (void)::gethostname(host, sizeof host - 1);
    return std::string(host) + "-" + std::to_string(pid);
}

void slot_zetten(const fs::path& profiel, const std::string& doel) {
    std::error_code ec;
    fs::remove(profiel / "SingletonLock", ec);
    fs::create_symlink(doel, profiel / "SingletonLock");
}

bool leeft_nog(pid_t pid) { return ::kill(pid, 0) == 0; }

// A child that lives until `los`, the writing end of its pipe, is closed, as any other program
// would; -1 when none could be made.
pid_t wachtend_kind(int& los) {
    int pijp[2];
    if (::pipe(pijp) != 0) return -1;
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(pijp[1]);
        char c;
        (void)::read(pijp[0], &c, 1);
        ::_exit(0);
    }
    ::close(pijp[0]);
    los = pijp[1];
    return kind;
}

}  // namespace

// A browser of an earlier run that is still ending holds its profile: the next start waits
// for it, and only for a live process of this computer.
TEST(Devtools, EenVorigeBrowserOpHetProfielLaatEerstLos) {
    const fs::path map = fs::temp_directory_path() / ("vz-profiel-" + std::to_string(::getpid()));
    fs::remove_all(map);
    fs::create_directories(map);
    const auto slot = [&](const std::string& doel) { slot_zetten(map, doel); };
    using std::chrono::milliseconds;
    EXPECT_TRUE(browserprofiel_vrij_afwachten(map.string(), milliseconds(0))) << "no lock";

    // A child that lives until it is told to end; reaped at once, as an ended browser is.
    int los = -1;
    const pid_t kind = wachtend_kind(los);
    ASSERT_GE(kind, 0);
    std::thread oogster([kind] { ::waitpid(kind, nullptr, 0); });

    slot(std::string("andere-computer-") + std::to_string(kind));
    EXPECT_TRUE(browserprofiel_vrij_afwachten(map.string(), milliseconds(0))) << "another computer's lock";
    slot(slotdoel(kind));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(browserprofiel_vrij_afwachten(map.string(), milliseconds(100))) << "a live browser past the deadline";
    EXPECT_GE(std::chrono::steady_clock::now() - begin, milliseconds(100));

    // The browser ends while the next start waits for it.
    auto wachten = std::async(std::launch::async, [&] {
        return browserprofiel_vrij_afwachten(map.string(), std::chrono::seconds(30));
    });
    ::close(los);
    EXPECT_TRUE(wachten.get()) << "the browser ended";
    oogster.join();
    EXPECT_TRUE(browserprofiel_vrij_afwachten(map.string(), milliseconds(0))) << "a lock left by an ended process";
    fs::remove_all(map);
}

// A browser still on the profile is ended only once it is proven a browser of ours on that very
// profile: a process of another kind, or a browser on another profile, that the lock names is
// left alone. What was ended went within the limit; no lock, or a lock of an ended process,
// leaves nothing to end.
TEST(Devtools, AlleenDeEigenVorigeBrowserWordtGestopt) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Profielen p;
    BrowserOpties a, b;
    a.profielmap = (p.map / "a").string();
    b.profielmap = (p.map / "b").string();
    auto pa = DevtoolsPijp::starten(a);
    ASSERT_TRUE(pa) << pa.error();
    auto pb = DevtoolsPijp::starten(b);
    ASSERT_TRUE(pb) << pb.error();
    const std::string slot_a = slotdoel((*pa)->pid());
    ASSERT_TRUE(vz::test::afwachten([&] { return fs::is_symlink(fs::path(a.profielmap) / "SingletonLock"); }, 30s));
    ASSERT_EQ(fs::read_symlink(fs::path(a.profielmap) / "SingletonLock").string(), slot_a);

    int los = -1;
    const pid_t ander = wachtend_kind(los);
    ASSERT_GE(ander, 0);

    struct Geval {
        const char* wat;
        std::string doel;
    };
    const Geval laten[] = {
        {"a process that is no browser", slotdoel(ander)},
        {"the browser of another profile", slotdoel((*pb)->pid())},
    };
    for (const auto& g : laten) {
        SCOPED_TRACE(g.wat);
        slot_zetten(a.profielmap, g.doel);
        EXPECT_FALSE(browserprofiel_vrijmaken(a.profielmap, 10s));
    }
    EXPECT_TRUE(leeft_nog(ander));
    EXPECT_TRUE((*pb)->open());
    EXPECT_TRUE((*pa)->open());
    ::close(los);
    ::waitpid(ander, nullptr, 0);
    slot_zetten(a.profielmap, slotdoel(ander));
    EXPECT_TRUE(browserprofiel_vrijmaken(a.profielmap, 0ms)) << "a lock of an ended process";

    // Its own lock back: the browser of the profile is ended, the other one runs on.
    slot_zetten(a.profielmap, slot_a);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(browserprofiel_vrijmaken(a.profielmap, 10s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
    EXPECT_TRUE(vz::test::afwachten([&] { return !(*pa)->open(); }, 10s)) << "its pipe closed with it";
    EXPECT_TRUE((*pb)->open());
    EXPECT_TRUE(browserprofiel_vrijmaken(a.profielmap, 0ms)) << "nothing left on it";
    fs::remove(fs::path(b.profielmap) / "SingletonLock");
    EXPECT_TRUE(browserprofiel_vrijmaken(b.profielmap, 0ms)) << "no lock";
    EXPECT_TRUE((*pb)->open());
}

// On a profile of our own, a browser that refused it because another held it (Chromium's exit
// 21, here a stand-in that says so once) is started again; on any other profile that is the
// start's failure.
TEST(Devtools, EigenProfielBezetProbeertNogEens) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto echt = chromium_pad();
    ASSERT_TRUE(echt);
    Profielen p;
    fs::create_directories(p.map / "bin");
    const fs::path teller = p.map / "starts";
    std::ofstream(p.map / "bin/chromium")
        << "#!/bin/sh\nn=$(cat '" << teller.string() << "' 2>/dev/null || echo 0)\necho $((n + 1)) > '" << teller.string()
        << "'\nif [ \"$n\" = 0 ]; then echo 'Failed to create a ProcessSingleton for your profile directory.' >&2; exit 21; "
           "fi\nexec '"
        << *echt << "' \"$@\"\n";
    fs::permissions(p.map / "bin/chromium", fs::perms::owner_all);
    vz::test::Omgeving pad("PATH", (p.map / "bin").string() + ":" + std::getenv("PATH"));
    for (bool eigen : {false, true}) {
        SCOPED_TRACE(eigen ? "own profile" : "another profile");
        fs::remove(teller);
        BrowserOpties o;
        o.profielmap = (p.map / (eigen ? "eigen" : "ander")).string();
        o.eigen_profiel = eigen;
        auto pijp = DevtoolsPijp::starten(o);
        EXPECT_EQ(pijp.has_value(), eigen) << (pijp ? std::string() : pijp.error());
        if (!pijp) {
            EXPECT_NE(pijp.error().find("(exit 21)"), std::string::npos) << pijp.error();
        }
        std::ifstream in(teller);
        int starts = 0;
        in >> starts;
        EXPECT_EQ(starts, eigen ? 2 : 1);
    }
}

// A close while another one is closing the browser returns only once the browser is gone.
TEST(Devtools, SluitenTegelijkWachtOpDeBrowser) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Profielen p;
    BrowserOpties o;
    o.profielmap = (p.map / "profiel").string();
    auto pijp = DevtoolsPijp::starten(o);
    ASSERT_TRUE(pijp) << pijp.error();
    const pid_t pid = (*pijp)->pid();
    std::atomic<int> nog_levend{0};
    auto sluiten = [&] {
        (*pijp)->sluiten();
        if (leeft_nog(pid)) ++nog_levend;
    };
    std::thread eerste(sluiten), tweede(sluiten);
    eerste.join();
    tweede.join();
    EXPECT_EQ(nog_levend.load(), 0);
}

// A JSON text that travels as a string value is quoted by hand in one pass; it must read back
// as the same string and be written as the library writes it.
TEST(Devtools, AanhalenAlsDeBibliotheek) {
    std::string alle_stuurtekens;
    for (int c = 0; c < 0x20; ++c) alle_stuurtekens += static_cast<char>(c);
    std::vector<std::string> teksten = {
        "", "gewoon", "\"", "\\", "\\\"", "a\"b\\c", alle_stuurtekens, "\x7f", "é € 😀 \xE2\x80\xA8", "\x1f\x20\x21\x5b\x5c\x5d\xc3\xa9",
        R"({"regels":[{"omschrijving":"<p>\"x\"</p>","pad":"C:\\map"}],"n":1})", std::string(3, '\0') + "x",
    };
    // Every character that needs escaping at every place of a text of some words' length,
    // and the bytes beside them that do not.
    for (char c : {'"', '\\', '\n', '\x01', '\x1f', ' ', '!', '#', '[', ']', '\x7f'})
        for (size_t plek = 0; plek < 20; ++plek) {
            std::string t(19, 'a');
            t.insert(plek, 1, c);
            teksten.push_back(t);
        }
    for (const auto& t : teksten) {
        SCOPED_TRACE(Json(t).dump());
        std::string uit = "vooraf:";
        json_aanhalen(uit, t);
        EXPECT_EQ(uit, "vooraf:" + Json(t).dump());
        EXPECT_EQ(Json::parse(uit.substr(7)).get<std::string>(), t);
    }
}

// The answer for the page is written and quoted in one pass, in parts: the same text as
// writing the value and then quoting it, for every kind of value and across the parts' edges.
TEST(Devtools, AangehaaldSchrijvenAlsTekstEnAanhalen) {
    Json groot = Json::array();
    for (int i = 0; i < 4000; ++i)
        groot.push_back({{"i", i}, {"s", std::string(static_cast<size_t>(i % 40), "\"\\x\n"[i % 4])}, {"f", i * 0.1}});
    const std::vector<Json> waarden = {
        Json(), Json(true), Json(-12), Json(18446744073709551615ull), Json(1.5e-7), Json(""), Json("a\"b\\c\u0001"),
        Json("fout \xff\xfe bytes"), Json::array(), Json::object(),
        Json{{"tekst", "é € 😀"}, {"lijst", {1, "twee", nullptr, {{"x", "\u2028"}}}}, {"leeg", Json::object()}}, groot,
    };
    for (const auto& w : waarden) {
        const std::string tekst = w.dump(-1, ' ', false, Json::error_handler_t::replace);
        SCOPED_TRACE(tekst.substr(0, 60));
        std::string verwacht;
        json_aanhalen(verwacht, tekst);
        std::string uit;
        size_t delen = 0;
        json_aangehaald_schrijven([&](std::string_view d) { uit += d, ++delen; }, w);
        EXPECT_EQ(uit, verwacht);
        if (verwacht.size() > 100000) {
            EXPECT_GT(delen, 3u);  // handed on in parts, not whole
        }
    }
}

// The quick road of the large messages reads exactly what the library reads, or leaves the
// text to it: on a table of edge cases and on random documents and their damaged copies, a
// tree it answers equals the library's (also in the kind of every number), and a text the
// library refuses it never answers.
// The kind of every value of a tree, in order (equal trees can differ in a number's kind).
std::string soorten(const Json& j) {
    std::string s(1, static_cast<char>('a' + static_cast<int>(j.type())));
    if (j.is_structured())
        for (const auto& [k, w] : j.items()) s += k + soorten(w);
    return s;
}

TEST(Devtools, SnelLezenAlsDeBibliotheek) {
    auto vergelijken = [](const std::string& t, size_t diepte = 512) {
        SCOPED_TRACE(t.substr(0, 80));
        const Json bieb = Json::parse(t, nullptr, false);
        const auto snel = json_snel_lezen(t, diepte);
        if (bieb.is_discarded()) {
            EXPECT_FALSE(snel) << "the library refuses it";
        } else if (snel) {
            EXPECT_EQ(*snel, bieb);
            EXPECT_EQ(snel->dump(), bieb.dump());
            EXPECT_EQ(soorten(*snel), soorten(bieb));
        }
        return snel.has_value();
    };
    const std::vector<std::pair<std::string, bool>> gevallen = {
        // text, answered by the quick road
        {R"({"n":1,"naam":"x","args":{"a":[1,-2,3.5,-0,-0.0,1e3,2E-2,0.5e+1,18446744073709551615,-9223372036854775808]}})", true},
        {R"( [ true , false , null , "" , {} , [] ] )", true},
        {"\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u00e9\\u20ac\\ud83d\\ude00\\u0000\"", true},
        {"\"é € 😀 \xF4\x8F\xBF\xBF\"", true},
        {"{\"a\":1,\"a\":2}", false},             // the library keeps the last; the quick road leaves it
        {"\"\\ud800\"", false}, {"\"\\udc00\"", false}, {"\"\\ud800\\u0041\"", false},
        {"18446744073709551616", false}, {"-9223372036854775809", false}, {"1e400", false},
        {"01", false}, {"1.", false}, {".5", false}, {"-", false}, {"+1", false}, {"1e", false}, {"0x10", false},
        {"\"\xC0\xAF\"", false}, {"\"\xED\xA0\x80\"", false}, {"\"\xF4\x90\x80\x80\"", false}, {"\"\xE2\x82\"", false},
        {"\"\x80\"", false}, {"\"a\tb\"", false}, {"\"\\x\"", false}, {"\"\\u12g4\"", false}, {"\"abc", false},
        {"[1,]", false}, {"{\"a\":1,}", false}, {"{\"a\" 1}", false}, {"{1:2}", false}, {"[1 2]", false},
        {"tru", false}, {"nul", false}, {"[", false}, {"", false}, {"  ", false}, {"1 2", false}, {"{} x", false},
    };
    for (const auto& [t, snel] : gevallen) EXPECT_EQ(vergelijken(t), snel) << t;
    // Long plain runs are passed a word at a time: every byte that needs a look of its own, at
    // every place in and around a word, read as the library reads it.
    const std::pair<std::string, bool> bijzondere[] = {
        {"\\\"", true}, {"\\\\", true}, {"\\u00e9", true}, {"\xC3\xA9", true}, {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true}, {"\x7f", true}, {" ", true}, {"~", true}, {"\x01", false}, {"\x1f", false},
        {"\t", false}, {"\"", false}, {"\xC3", false}, {"\x80", false}, {"\xFF", false}};
    for (const auto& [bijzonder, snel] : bijzondere)
        for (size_t plek = 0; plek <= 18; ++plek) {
            std::string run(40, 'r');
            run.insert(plek, bijzonder);
            EXPECT_EQ(vergelijken("[\"" + run + "\",\"" + run.substr(0, plek) + "\"]"), snel) << plek;
        }
    // Depth: at the bound it reads, past it the library decides.
    const std::string diep = std::string(512, '[') + std::string(512, ']');
    EXPECT_TRUE(vergelijken(diep));
    EXPECT_FALSE(vergelijken("[" + diep + "]"));

    std::mt19937 toeval(20261219);
    auto kies = [&](int n) { return static_cast<int>(toeval() % static_cast<unsigned>(n)); };
    const std::vector<std::string> stukken = {"a", "\\\"", "\\\\", "\\n", "\\u00e9", "\\ud83d\\ude00", "é", "€", "😀",
                                              "\\/", " ", "x\\u0001y", "\\t", "<p>", "'",
                                              "Werkzaamheden volgens afspraak", "0123456789abcdef"};
    std::function<std::string(int)> document = [&](int diepte) -> std::string {
        switch (diepte > 6 ? kies(4) : kies(7)) {
            case 0: return std::to_string(static_cast<long long>(toeval()) - (1ll << 31));
            case 1: {
                static const char* getallen[] = {"0", "-0", "12.5", "-3.25e2", "1E-7", "9007199254740993", "0.1",
                                                  "18446744073709551615", "-9223372036854775808", "123456789.987654321"};
                return getallen[kies(10)];
            }
            case 2: {
                std::string s = "\"";
                for (int i = kies(8); i > 0; --i) s += stukken[static_cast<size_t>(kies(int(stukken.size())))];
                return s + "\"";
            }
            case 3: return kies(3) == 0 ? "true" : kies(2) ? "false" : "null";
            case 4:
            case 5: {
                std::string s = "[";
                for (int i = kies(5); i > 0; --i) s += document(diepte + 1) + (i > 1 ? "," : "");
                return s + "]";
            }
            default: {
                std::string s = "{";
                for (int i = kies(5); i > 0; --i)
                    s += "\"k" + std::to_string(i) + stukken[static_cast<size_t>(kies(int(stukken.size())))] + "\" : " +
                         document(diepte + 1) + (i > 1 ? " , " : "");
                return s + "}";
            }
        }
    };
    int gelezen = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string t = document(0);
        gelezen += vergelijken(t);
        // A damaged copy: a byte changed, left out or added.
        std::string kapot = t;
        const size_t plek = static_cast<size_t>(kies(int(kapot.size())));
        const char tekens[] = {'"', '\\', ',', ':', '{', '}', '[', ']', '0', '-', '.', 'e', '\x01', '\xC3', '\xFF', ' '};
        switch (kies(3)) {
            case 0: kapot[plek] = tekens[kies(16)]; break;
            case 1: kapot.erase(plek, 1); break;
            default: kapot.insert(plek, 1, tekens[kies(16)]);
        }
        vergelijken(kapot);
    }
    EXPECT_GT(gelezen, 2500);  // the quick road reads the documents it is meant for
}
