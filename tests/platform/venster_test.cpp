// The window in headless Chromium: the served origin, the binding and its guards, replies
// and events, the title, and no TCP port.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <algorithm>

#include <gtest/gtest.h>

#include "kern/jsontekst.h"
#include "platform/devtools.h"
#include "platform/venster.h"
#include "test_hulp.h"
#include "tools/afwachten.h"

namespace fs = std::filesystem;
using namespace vz;
using namespace std::chrono_literals;

namespace {

const std::string INDEX = R"(<!doctype html><html><head><meta charset="utf-8"><title>leeg</title></head>
<body><iframe id="kader" src="kader.html"></iframe>
<a id="link" href="kader.html" style="position:fixed;left:0;top:0;width:120px;height:40px;background:#fff">link</a>
<script src="app.js"></script></body></html>)";
const std::string KADER = R"(<!doctype html><html><body>kader</body></html>)";
// The page's own script: loaded, and a wait for a condition with a deadline.
const std::string APP = R"(window.geladen = true;
window.wachtOp = async (voorwaarde, ms = 15000) => {
  const eind = Date.now() + ms;
  while (!voorwaarde()) {
    if (Date.now() > eind) throw new Error('wachtOp: na ' + ms + ' ms nog niet waar: ' + voorwaarde);
    await new Promise(verder => setTimeout(verder, 15));
  }
};)";

std::optional<UiBestand> bestanden(std::string_view pad) {
    auto maak = [&](const std::string& s, const char* mime) {
        return UiBestand{pad, mime, {reinterpret_cast<const unsigned char*>(s.data()), s.size()}};
    };
    if (pad == "index.html") return maak(INDEX, "text/html; charset=utf-8");
    if (pad == "kader.html") return maak(KADER, "text/html; charset=utf-8");
    if (pad == "app.js") return maak(APP, "text/javascript");
    return std::nullopt;
}

// Socket inodes that listen on TCP (IPv4 and IPv6).
std::set<std::string> luisterende_inodes() {
    std::set<std::string> uit;
    for (const char* f : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(f);
        std::string regel;
        std::getline(in, regel);
        while (std::getline(in, regel)) {
            std::istringstream s(regel);
            std::string nr, lokaal, ver, staat, tx, tr, retr, uid, timeout, inode;
            s >> nr >> lokaal >> ver >> staat >> tx >> tr >> retr >> uid >> timeout >> inode;
            if (staat == "0A") uit.insert(inode);
        }
    }
    return uit;
}

// The pids of the browser and everything below it.
std::set<int> nakomelingen(int wortel) {
    std::set<int> uit = {wortel};
    bool meer = true;
    while (meer) {
        meer = false;
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::string naam = e.path().filename();
            if (naam.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream st(e.path() / "stat");
            std::string s;
            try {
                s.assign(std::istreambuf_iterator<char>(st), {});
            } catch (const std::ios_base::failure&) {
                continue;  // the process ended between the listing and the read
            }
            auto haak = s.rfind(')');
            if (haak == std::string::npos) continue;
            int ouder = 0;
            std::sscanf(s.c_str() + haak + 2, "%*c %d", &ouder);
            int pid = std::stoi(naam);
            if (uit.contains(ouder) && !uit.contains(pid)) {
                uit.insert(pid);
                meer = true;
            }
        }
    }
    return uit;
}

}  // namespace

class VensterTest : public ::testing::Test {
protected:
    // The deadline of what a test waits for: long, since a sanitizer on a loaded machine makes
    // the page's calls many times slower (answers of some megabytes took over two minutes under
    // ThreadSanitizer at load 100), and a deadline that passes says only that the machine was
    // slow.
    static constexpr std::chrono::seconds TERMIJN{300};
    test::TijdelijkeOmgeving omgeving;
    std::unique_ptr<Venster> venster;
    std::thread lus;
    std::atomic<int> aanroepen{0};
    // "houd" holds its answer until "los" comes (or, should it never come, the deadline).
    struct Grendel {
        std::mutex m;
        std::condition_variable cv;
        bool los = false;
        std::size_t grootte = 0;  // the length of the held call's text
    };
    std::shared_ptr<Grendel> grendel = std::make_shared<Grendel>();
    // "houd_s" holds its answer (its `s`) until "los_s" names that `s`; "los_s" answers once
    // the held one has answered.
    struct Sloten {
        std::mutex m;
        std::condition_variable cv;
        std::set<std::string> los, beantwoord;
    };
    std::shared_ptr<Sloten> sloten = std::make_shared<Sloten>();
    // The threads the invokes of "vensterdraad" were answered on.
    std::mutex draden_m;
    std::vector<std::thread::id> vensterdraden;
    // What "venster_houd" (work of the window thread, held until `venster_los`) and "direct_nu"
    // (answered where it is handed over) did, in order.
    std::condition_variable volgorde_cv;
    std::vector<std::string> volgorde;
    bool venster_los = false;
    // The answer "later" keeps for the test to give.
    DirectAntwoord later;
    void noteren(std::string wat) {
        {
            std::lock_guard l(draden_m);
            volgorde.push_back(std::move(wat));
        }
        volgorde_cv.notify_all();
    }

    void SetUp() override {
        VensterOpties o;
        o.verborgen = true;
        o.profielmap = (omgeving.map / "profiel").string();
        o.bestanden = bestanden;
        auto v = Venster::openen(o);
        ASSERT_TRUE(v) << v.error();
        venster = std::move(*v);
        venster->titel_zetten("VELDORIX ZEV V2027.1.6");
        venster->bij_invoke([this](const std::string& naam, const Json& args, DirectAntwoord antwoord) {
            ++aanroepen;
            if (naam == "echo") {
                // Answer from another thread, a little later for the lower numbers, so the
                // replies come back out of order.
                std::thread([args, antwoord] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50 - 2 * args.value("i", 0)));
                    antwoord(args);
                    antwoord(Json("tweede antwoord"));
                }).detach();
            } else if (naam == "houd") {
                std::thread([g = grendel, n = args.value("s", "").size(), antwoord] {
                    std::unique_lock l(g->m);
                    g->grootte = n;
                    g->cv.wait_for(l, TERMIJN, [&] { return g->los; });
                    antwoord(Json(g->los ? "losgelaten" : "nooit losgelaten"));
                }).detach();
            } else if (naam == "houd_s" || naam == "los_s") {
                std::thread([z = sloten, houd = naam == "houd_s", s = args.value("s", ""), antwoord] {
                    std::unique_lock l(z->m);
                    if (!houd) {
                        z->los.insert(s);
                        z->cv.notify_all();
                    }
                    z->cv.wait_for(l, 30s, [&] { return houd ? z->los.contains(s) : z->beantwoord.contains(s); });
                    l.unlock();
                    antwoord(houd ? Json(s) : Json(true));
                    l.lock();
                    if (houd) z->beantwoord.insert(s);
                    z->cv.notify_all();
                }).detach();
            } else if (naam == "los") {
                {
                    std::lock_guard l(grendel->m);
                    grendel->los = true;
                }
                grendel->cv.notify_all();
                antwoord(Json(true));
            } else if (naam == "lastig" || naam == "lastig_geschreven" || naam == "lastig_genest") {
                // Every kind of character that an answer's text must carry through the message
                // (a broken byte becomes U+FFFD), beside a row list of some size (a few rows:
                // small enough for the message itself).
                Json rijen = Json::array();
                const int n = args.value("rijen", 40000);
                for (int i = 0; i < n; ++i) rijen.push_back(Json::array({i, "r\"" + std::to_string(i) + "\\", i * 0.5, nullptr, i % 2 == 0}));
                Json a{{"teksten", Json::array({"\"", "\\", "\\\"", std::string("a\0b", 3), "\x01\x1f\x7f", "\t\n\r\b\f",
                                                 "\u2028\u2029", "caf\u00e9 \u20ac \U0001F600", "x\xff" "y", "</script>", ""})},
                       {"rijen", std::move(rijen)}};
                if (naam == "lastig") {
                    antwoord(std::move(a));
                } else {
                    // The same answer handed over as text already written, alone or inside a tree.
                    JsonSchrijver w;
                    w.ruw(a.dump(-1, ' ', false, Json::error_handler_t::replace));
                    antwoord(naam == "lastig_geschreven" ? w.klaar() : Json{{"binnen", w.klaar()}, {"n", n}});
                }
            } else if (naam == "vensterdraad") {
                // Work for the window thread, behind a task that fails there.
                venster->op_vensterdraad([] { throw std::runtime_error("taak faalt"); });
                venster->op_vensterdraad([this, antwoord, args] {
                    {
                        std::lock_guard l(draden_m);
                        vensterdraden.push_back(std::this_thread::get_id());
                    }
                    antwoord(args);
                });
            } else if (naam == "venster_houd") {
                venster->op_vensterdraad([this, antwoord] {
                    noteren("begin");
                    {
                        std::unique_lock l(draden_m);
                        volgorde_cv.wait_for(l, TERMIJN, [&] { return venster_los; });
                    }
                    noteren("eind");
                    antwoord(Json(true));
                });
            } else if (naam == "later") {
                {
                    std::lock_guard l(draden_m);
                    later = antwoord;
                }
                volgorde_cv.notify_all();
            } else if (naam == "direct_nu") {
                noteren("direct");
                antwoord(Json(true));
            } else if (naam == "faal") {
                antwoord(fout("Dit mag niet."));
            } else if (naam == "faal_soort") {
                const std::string s = args.value("soort", "");
                antwoord(fout("Niet: " + s, foutsoort_uit_naam(s).value_or(Foutsoort::geweigerd)));
            } else if (naam == "faal_bytes") {
                antwoord(fout("Fout in \xff\xfe bestand"));
            } else {
                antwoord(fout("Command " + naam + " not found"));
            }
        });
        lus = std::thread([this] { venster->lus(); });
        ASSERT_TRUE(venster->openen_op("index.html"));
    }
    void TearDown() override {
        if (venster) venster->sluiten();
        // What still holds its answer lets go: the window is closing.
        {
            std::lock_guard l(grendel->m);
            grendel->los = true;
        }
        grendel->cv.notify_all();
        {
            std::lock_guard l(draden_m);
            venster_los = true;
        }
        volgorde_cv.notify_all();
        if (lus.joinable()) lus.join();
    }
    Json eval(const std::string& bron, std::chrono::seconds tijd = TERMIJN) {
        auto r = venster->evalueren(bron, tijd);
        EXPECT_TRUE(r) << r.error();
        return r ? *r : Json();
    }
};

TEST_F(VensterTest, GeserveerdeOorsprongEnTitel) {
    Json j = eval("return {o: location.origin, t: document.title, g: window.geladen === true,"
                  " v: typeof window.veldorix.invoke}");
    EXPECT_EQ(j["o"], std::string(VENSTER_OORSPRONG));
    EXPECT_EQ(j["t"], "VELDORIX ZEV V2027.1.6");
    EXPECT_EQ(j["g"], true);
    EXPECT_EQ(j["v"], "function");
    EXPECT_EQ(eval("return (await fetch('/bestaat-niet.js')).status"), 404);
}

TEST_F(VensterTest, AntwoordenPerNummerEnPreciesEenmaal) {
    Json j = eval(R"(
      const r = await Promise.all([...Array(20).keys()].map(i => window.veldorix.invoke('echo', {i})));
      let fout = '';
      try { await window.veldorix.invoke('faal', {}); } catch (e) { fout = e; }
      let onbekend = '';
      try { await window.veldorix.invoke('map_tonn', {}); } catch (e) { onbekend = e; }
      return {r: r.map(x => x.i), fout, onbekend};)");
    Json verwacht = Json::array();
    for (int i = 0; i < 20; ++i) verwacht.push_back(i);
    EXPECT_EQ(j["r"], verwacht);
    EXPECT_EQ(j["fout"], "Dit mag niet.");
    EXPECT_EQ(j["onbekend"], "Command map_tonn not found");
}

// A failure's kind goes beside its text: an invoke that asks for it is rejected with both, any
// other with the text alone, as always.
TEST_F(VensterTest, DeSoortVanEenFoutBijDeTekst) {
    Json namen = Json::array();
    for (int i = 0; i <= static_cast<int>(Foutsoort::fout); ++i) namen.push_back(foutsoort_naam(static_cast<Foutsoort>(i)));
    Json j = eval("const namen = " + namen.dump() + R"(;
      const uit = [];
      for (const soort of namen) uit.push(await window.veldorix.invoke('faal_soort', {soort}, {soort: true}).catch(e => e));
      const kaal = await window.veldorix.invoke('faal_soort', {soort: 'conflict'}).catch(e => e);
      const goed = await window.veldorix.invoke('echo', {i: 1}, {soort: true});
      return {uit, kaal, goed};)");
    ASSERT_EQ(j["uit"].size(), namen.size()) << j;
    for (std::size_t i = 0; i < namen.size(); ++i)
        EXPECT_EQ(j["uit"][i], (Json{{"soort", namen[i]}, {"tekst", "Niet: " + namen[i].get<std::string>()}}));
    EXPECT_EQ(j["kaal"], "Niet: conflict");
    EXPECT_EQ(j["goed"]["i"], 1);
}

// An invoke reaches the handler on the pipe's reader; what it queues for the window thread runs
// there in order, and a task that fails on it does not stop the ones after it.
TEST_F(VensterTest, WerkVoorDeVensterdraadLooptDaar) {
    Json j = eval(R"(
      const r = [];
      for (let i = 0; i < 3; i++) r.push((await window.veldorix.invoke('vensterdraad', {i})).i);
      return r;)");
    EXPECT_EQ(j, Json::array({0, 1, 2}));
    std::lock_guard l(draden_m);
    ASSERT_EQ(vensterdraden.size(), 3u);
    for (const auto& d : vensterdraden) EXPECT_EQ(d, lus.get_id());
}

// A call that comes while work of the window thread is still running starts after it, as it
// would if every call went through that thread.
TEST_F(VensterTest, AanroepenBeginnenInHunVolgorde) {
    // Both messages have been read once the evaluation's own answer came, which follows them.
    eval("window.p1 = window.veldorix.invoke('venster_houd', {}); window.p2 = window.veldorix.invoke('direct_nu', {});"
         " return true;");
    {
        std::unique_lock l(draden_m);
        ASSERT_TRUE(volgorde_cv.wait_for(l, TERMIJN, [&] { return !volgorde.empty(); }));
        venster_los = true;
    }
    volgorde_cv.notify_all();
    EXPECT_EQ(eval("return await Promise.all([window.p1, window.p2]);"), Json::array({true, true}));
    std::lock_guard l(draden_m);
    EXPECT_EQ(volgorde, (std::vector<std::string>{"begin", "eind", "direct"}));
}

// An answer that comes after its window went (a call whose page or caller stopped waiting for
// it) reaches nothing: the window's end waits for the answers under way, and a later one finds
// no window.
TEST_F(VensterTest, EenAntwoordNaHetVensterGaatNergensHeen) {
    eval("window.veldorix.invoke('later', {}); return true;");
    {
        std::unique_lock l(draden_m);
        ASSERT_TRUE(volgorde_cv.wait_for(l, TERMIJN, [&] { return static_cast<bool>(later); }));
    }
    venster->sluiten();
    lus.join();
    venster.reset();
    later(Json("te laat"));
}

// The answer travels as a quoted JSON text: every character the page sent comes back as it
// was, also in an answer larger than one block of the pipe's writer (and still small enough
// for the message itself), and a refusal whose text holds bytes that are no UTF-8 still
// arrives (with U+FFFD in their place).
TEST_F(VensterTest, AntwoordKomtOngeschondenTerug) {
    Json j = eval(R"(
      let stuur = ''; for (let c = 0; c < 32; c++) stuur += String.fromCharCode(c);
      const teksten = ['', '"', '\\', '\\"', stuur, '\u007f', 'é € 😀 \u2028 \u2029', '</script>', '{"a":"\\"b"}'];
      const groot = Array.from({length: 1000}, (_, i) => ({i, s: teksten[i % teksten.length], x: 'x'.repeat(i % 300)}));
      const a = await window.veldorix.invoke('echo', {teksten, groot});
      // Characters of two, three and four bytes across the places where the answer's quoting
      // goes on in its next part (one of each kind cut there, after the answer's first 11
      // bytes `{"breed":"a`).
      const breed = 'a' + '\u20ac'.repeat(30000) + '\u{1F600}'.repeat(15000) + 'é'.repeat(30001);
      const b = await window.veldorix.invoke('echo', {breed});
      let fout = '';
      try { await window.veldorix.invoke('faal_bytes', {}); } catch (e) { fout = e; }
      const opgehaald = performance.getEntriesByType('resource').filter(e => e.name.includes('/.antwoord/')).length;
      return {gelijk: JSON.stringify(a.teksten) === JSON.stringify(teksten) && JSON.stringify(a.groot) === JSON.stringify(groot),
              breed: b.breed === breed, fout, opgehaald};)");
    EXPECT_EQ(j["gelijk"], true);
    EXPECT_EQ(j["breed"], true);
    EXPECT_EQ(j["opgehaald"], 0) << j;
    EXPECT_EQ(j["fout"], "Fout in \xEF\xBF\xBD\xEF\xBF\xBD bestand");
}

TEST_F(VensterTest, AntwoordKomtTekenVoorTekenAan) {
    Json j = eval(R"(
      const a = await window.veldorix.invoke('lastig', {});
      const verwacht = ['"', '\\', '\\"', 'a\u0000b', '\u0001\u001f\u007f', '\t\n\r\b\f', '\u2028\u2029',
        'caf\u00e9 \u20ac \u{1F600}', 'x\ufffdy', '</script>', ''];
      const goed = verwacht.map((v, i) => a.teksten[i] === v);
      const r = a.rijen;
      const rijenGoed = r.length === 40000 && r.every((x, i) => x[0] === i && x[1] === 'r"' + i + '\\' && x[2] === i * 0.5 && x[3] === null && x[4] === (i % 2 === 0));
      const echo = await window.veldorix.invoke('echo', {i: 3, t: verwacht.join('|')});
      // The large answer came as one fetch from our origin, under a name that serves once;
      // the small echo came in the message.
      const adressen = performance.getEntriesByType('resource').map(e => e.name).filter(n => n.includes('/.antwoord/'));
      const nogEens = adressen.length ? (await fetch(adressen[0])).status : 0;
      const verzonnen = (await fetch('/.antwoord/' + '0'.repeat(32))).status;
      return {goed, rijenGoed, echo: echo.t === verwacht.join('|'), adressen: adressen.map(a => a.replace(location.origin, '')), nogEens, verzonnen};)");
    EXPECT_EQ(j["goed"], Json(std::vector<bool>(11, true))) << j;
    EXPECT_EQ(j["rijenGoed"], true);
    EXPECT_EQ(j["echo"], true);
    ASSERT_EQ(j["adressen"].size(), 1u) << j;
    EXPECT_TRUE(std::regex_match(j["adressen"][0].get<std::string>(), std::regex("/\\.antwoord/[0-9a-f]{32}"))) << j;
    EXPECT_EQ(j["nogEens"], 404);
    EXPECT_EQ(j["verzonnen"], 404);
}

// An answer written as text already reaches the page as the same value as its tree: small, in
// the message, and large, fetched, at sizes that leave each remainder by the coder's groups of
// three bytes.
TEST_F(VensterTest, GeschrevenAntwoordKomtAanAlsDeBoom) {
    Json j = eval(R"(
      const uit = [];
      for (const rijen of [3, 40000, 40002, 40004]) {
        const boom = await window.veldorix.invoke('lastig', {rijen});
        const tekst = await window.veldorix.invoke('lastig_geschreven', {rijen});
        const genest = await window.veldorix.invoke('lastig_genest', {rijen});
        uit.push(JSON.stringify(boom) === JSON.stringify(tekst) && tekst.rijen.length === rijen &&
                 JSON.stringify({binnen: boom, n: rijen}) === JSON.stringify(genest));
      }
      const adressen = performance.getEntriesByType('resource').filter(e => e.name.includes('/.antwoord/'));
      return {uit, opgehaald: adressen.length};)");
    EXPECT_EQ(j["uit"], Json::array({true, true, true, true})) << j;
    EXPECT_EQ(j["opgehaald"], 9) << j;
}

// A large answer travels packed, its pieces packed side by side: text that does not shrink
// (random characters of one to four bytes, quotes and backslashes among them, some two bytes
// of JSON each) comes back whole, each answer by one fetch, whether it is one piece, two, or
// pieces of megabytes.
TEST_F(VensterTest, GrootAntwoordKomtUitZijnStukkenHeelAan) {
    Json j = eval(R"(
      const tekens = ['a', 'Z', '0', ' ', '"', '\\', '\n', '\u00e9', '\u20ac', '\u{1F600}', '\u2028', '</'];
      const willekeurig = n => {
        const r = new Uint32Array(n);
        for (let i = 0; i < n; i += 16384) crypto.getRandomValues(r.subarray(i, i + 16384));
        const delen = [];
        for (const x of r) delen.push(tekens[x % tekens.length]);
        return delen.join('');
      };
      const uit = [];
      for (const n of [150000, 300000, 1100000, 4000000]) {
        const s = willekeurig(n);
        const a = await window.veldorix.invoke('echo', {s});
        uit.push(a.s === s);
      }
      const opgehaald = performance.getEntriesByType('resource').filter(e => e.name.includes('/.antwoord/')).length;
      return {uit, opgehaald};)");
    EXPECT_EQ(j["uit"], Json::array({true, true, true, true})) << j;
    EXPECT_EQ(j["opgehaald"], 4) << j;
}

TEST_F(VensterTest, KaderEnPopupWordenGenegeerd) {
    Json j = eval(R"(
      const kader = document.getElementById('kader').contentWindow;
      await new Promise(r => kader.document.readyState === 'complete' ? r() : kader.addEventListener('load', r));
      const geenShim = kader.veldorix === undefined;
      if (typeof kader.__vzInvoke === 'function') kader.__vzInvoke(JSON.stringify({n: 999, naam: 'echo', args: {}}));
      const p = window.open(location.origin + '/index.html');
      await wachtOp(() => !p || p.closed);
      return {geenShim, popupDicht: !p || p.closed};)");
    EXPECT_EQ(j["geenShim"], true);
    EXPECT_EQ(j["popupDicht"], true);
    // The page's own invoke comes after the frame's through the same channel and the same
    // task loop: once it is answered, one from the frame would have been counted before it.
    EXPECT_EQ(eval("return await window.veldorix.invoke('faal', {}).catch(e => e);"), "Dit mag niet.");
    EXPECT_EQ(aanroepen.load(), 1);
}

// Nothing opens beside the window, whoever opens it: a popup that keeps no opener, a link
// opened in a new tab or window by the mouse (real input events: a middle click, a Ctrl or
// Shift click, none of which names the window as its opener) and a page the browser opens on
// its own. Each is closed once the browser names it; the window's page stays and still answers.
TEST_F(VensterTest, NietsOpentNaastHetVenster) {
    const auto paginas = [&] {
        auto r = venster->devtools("Target.getTargets", Json::object(), false, TERMIJN);
        EXPECT_TRUE(r) << r.error();
        std::vector<std::string> uit;
        if (r)
            for (const Json& t : (*r)["targetInfos"])
                if (t.value("type", "") == "page") uit.push_back(t.value("url", ""));
        return uit;
    };
    ASSERT_EQ(eval("return document.getElementById('link').getBoundingClientRect().width"), 120);
    ASSERT_EQ(paginas().size(), 1u);
    const auto klik = [&](const char* knop, int knoppen, int toetsen) {
        return [=, this] {
            for (const char* soort : {"mousePressed", "mouseReleased"}) {
                auto r = venster->devtools("Input.dispatchMouseEvent",
                                           {{"type", soort}, {"x", 30}, {"y", 20}, {"button", knop},
                                            {"buttons", std::string(soort) == "mousePressed" ? knoppen : 0},
                                            {"clickCount", 1}, {"modifiers", toetsen}},
                                           true, TERMIJN);
                EXPECT_TRUE(r) << r.error();
            }
        };
    };
    struct Geval {
        const char* naam;
        std::function<void()> doe;
    };
    const Geval gevallen[] = {
        // As from a click of the user's: a popup without one the browser blocks by itself.
        {"popup zonder opener", [&] {
             auto r = venster->devtools("Runtime.evaluate",
                                        {{"expression", "window.open(location.origin + '/kader.html', '_blank', 'noopener')"},
                                         {"userGesture", true}},
                                        true, TERMIJN);
             EXPECT_TRUE(r) << r.error();
         }},
        {"middelste knop", klik("middle", 4, 0)},
        {"Ctrl+klik", klik("left", 1, 2)},
        {"Shift+klik", klik("left", 1, 8)},
        {"pagina van de browser", [&] {
             auto r = venster->devtools("Target.createTarget", {{"url", "about:blank"}}, false, TERMIJN);
             EXPECT_TRUE(r) << r.error();
         }},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const auto voor = venster->vreemde_paginas_gesloten();
        g.doe();
        EXPECT_TRUE(vz::test::afwachten([&] { return venster->vreemde_paginas_gesloten() > voor; }, TERMIJN))
            << "the browser opened no page";
        std::vector<std::string> over;
        EXPECT_TRUE(vz::test::afwachten([&] { return (over = paginas()).size() == 1; }, TERMIJN));
        EXPECT_EQ(over, std::vector<std::string>{std::string(VENSTER_OORSPRONG) + "/index.html"});
    }
    EXPECT_EQ(eval("return location.pathname + ' ' + (window.geladen === true)"), "/index.html true");
}

TEST_F(VensterTest, WegnavigerenGeweigerd) {
    // The page navigates away; the frame's loading stops once the back end has answered.
    eval("window.gebleven = true; return 1;");
    auto weg = venster->devtools("Runtime.evaluate", {{"expression", "location.href = 'https://voorbeeld.invalid/'"}},
                                 true, TERMIJN, "Page.frameStoppedLoading");
    ASSERT_TRUE(weg) << weg.error();
    Json j = eval(R"(
      if (!window.gebleven) return {o: 'een andere pagina'};
      let geladen = true;
      try { await fetch('https://voorbeeld.invalid/x.js'); } catch (e) { geladen = false; }
      return {o: location.origin, geladen};)");
    EXPECT_EQ(j["o"], std::string(VENSTER_OORSPRONG));
    EXPECT_EQ(j["geladen"], false);
}

TEST_F(VensterTest, GebeurtenissenNaarDePagina) {
    eval("window.ontvangen = []; window.veldorix.luister('veldorix', p => window.ontvangen.push(p)); return 1;");
    venster->gebeurtenis_sturen("veldorix", {{"soort", "events"}, {"events", Json::array({{{"soort", "klant"}}})}});
    Json j = eval("await wachtOp(() => window.ontvangen.length); return window.ontvangen;");
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["soort"], "events");
    EXPECT_EQ(j[0]["events"][0]["soort"], "klant");
}

TEST_F(VensterTest, GeenTcpPoort) {
    eval("return 1;");
    // A TCP listener of our own first: finding no listener proves something only when the
    // probe does see one that is there.
    int eigen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(eigen, 0);
    sockaddr_in adres{};
    adres.sin_family = AF_INET;
    adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(eigen, reinterpret_cast<sockaddr*>(&adres), sizeof adres), 0);
    ASSERT_EQ(::listen(eigen, 1), 0);
    const std::string eigen_doel = fs::read_symlink("/proc/self/fd/" + std::to_string(eigen)).string();

    auto luisteren = luisterende_inodes();
    const auto pids = nakomelingen(::getpid());
    bool eigen_gezien = false;
    int browser_sockets = 0;
    for (int pid : pids) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
            std::error_code ec2;
            std::string doel = fs::read_symlink(fd.path(), ec2).string();
            if (!doel.starts_with("socket:[")) continue;
            std::string inode = doel.substr(8, doel.size() - 9);
            if (pid == ::getpid() && doel == eigen_doel) {
                eigen_gezien = luisteren.contains(inode);
                continue;
            }
            if (pid != ::getpid()) ++browser_sockets;
            EXPECT_FALSE(luisteren.contains(inode)) << "pid " << pid << " listens on TCP";
        }
    }
    ::close(eigen);
    EXPECT_TRUE(eigen_gezien) << "the probe does not see our own TCP listener";
    EXPECT_GT(pids.size(), 1u) << "no browser process below the test";
    EXPECT_GT(browser_sockets, 0) << "no socket of the browser seen";
}

TEST(BerichtVanPagina, ElkGebrekHeeftZijnAntwoord) {
    std::string diep = R"({"n":7,"naam":"echo","args":{"a":)" + std::string(150000, '[') + std::string(150000, ']') + "}}";
    struct Geval {
        std::string payload;
        std::optional<std::int64_t> nummer;
        std::string fout;  // a part of the refusal, empty when accepted
    };
    const std::vector<Geval> gevallen = {
        {R"({"n":1,"naam":5,"args":{}})", 1, "noemt geen opdracht"},
        {R"({"n":2,"naam":"echo","args":"tekst"})", 2, "moeten een object zijn"},
        {R"({"n":3,"naam":"echo","args":{)", 3, "geen geldige JSON"},
        {R"({"naam":"echo","args":{}})", std::nullopt, ""},
        {R"({"n":"4","naam":"echo","args":{}})", std::nullopt, ""},
        {diep, 7, "te diep genest"},
        {R"([1,2])", std::nullopt, "geen geldige JSON"},
        {R"({"n":5,"naam":"echo","args":{"s":"\ud800x\udc00","t":"\ud83d\ude00","u":"\\ud800"}})", 5, ""},
        {R"({"n":6,"naam":"echo"})", 6, ""},
    };
    for (const auto& g : gevallen) {
        auto b = met_taal(NL, [&] { return bericht_van_pagina_lezen(g.payload); });
        SCOPED_TRACE(g.payload.substr(0, 60));
        EXPECT_EQ(b.nummer, g.nummer);
        if (g.fout.empty()) {
            EXPECT_FALSE(b.fout) << *b.fout;
        } else {
            ASSERT_TRUE(b.fout);
            EXPECT_NE(b.fout->find(g.fout), std::string::npos) << *b.fout;
        }
    }
    auto b = bericht_van_pagina_lezen(R"({"n":5,"naam":"echo","args":{"s":"\ud800x\udc00","t":"\ud83d\ude00","u":"\\ud800"}})");
    EXPECT_EQ(b.args["s"], "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(b.args["t"], "\xF0\x9F\x98\x80");
    EXPECT_EQ(b.args["u"], "\\ud800");
    std::string groot = R"({"n":9,"naam":"echo","args":{"s":")" + std::string(MAX_BERICHT, 'x') + "\"}}";
    auto g = met_taal(EN, [&] { return bericht_van_pagina_lezen(groot); });
    EXPECT_EQ(g.nummer, 9);
    ASSERT_TRUE(g.fout);
    EXPECT_NE(g.fout->find("too large"), std::string::npos);
}

// A hostile page script calls the binding by hand; Map.prototype.get shows which numbers the
// back end answered, since the shim's own table is out of reach.
TEST_F(VensterTest, KwaadaardigeBerichtenKrijgenAntwoord) {
    Json j = eval(R"(
      const antwoorden = {};
      const get = Map.prototype.get;
      Map.prototype.get = function (k) { if (typeof k === 'number' && k >= 1000) antwoorden[k] = true; return get.call(this, k); };
      const b = window.__vzInvoke;
      b('{"n":1001,"naam":5,"args":{}}');
      b('{"n":1002,"naam":"echo","args":"tekst"}');
      b('{"n":1003,"naam":"echo","args":{');
      b('{"n":1004,"naam":"echo","args":{"a":' + '['.repeat(150000) + ']'.repeat(150000) + '}}');
      b('{"n":1005,"naam":"echo","args":{"s":"\ud800"}}');
      b('{"naam":"echo","args":{}}');
      b('{"n":"1006","naam":"echo","args":{}}');
      b('{"n":1007,"naam":"echo","args":{"s":"' + 'x'.repeat(70 * 1024 * 1024) + '"}}');
      b('\ud800');
      const fouten = [];
      for (const a of [{s: '\ud800'}, JSON.parse('{"a":' + '['.repeat(600) + ']'.repeat(600) + '}')]) {
        try { fouten.push(await window.veldorix.invoke('echo', a)); } catch (e) { fouten.push(e); }
      }
      const echo = await window.veldorix.invoke('echo', {i: 1});
      // A 70 MiB message takes a while under a sanitizer on a busy machine (42 s seen under
      // ThreadSanitizer with every core in use).
      await wachtOp(() => Object.keys(antwoorden).length >= 6, 280000).catch(() => {});
      return {antwoorden: Object.keys(antwoorden).sort(), fouten, echo};)");  // the page's own wait ends first
    EXPECT_EQ(j["antwoorden"], Json::parse(R"(["1001","1002","1003","1004","1005","1007"])"));
    EXPECT_EQ(j["fouten"][0]["s"], "\xEF\xBF\xBD");
    EXPECT_NE(j["fouten"][1].get<std::string>().find("512"), std::string::npos) << j["fouten"][1];
    EXPECT_EQ(j["echo"]["i"], 1);
}

// One large call does not hold up the calls after it: its answer is held until the page has
// had the answer to a small call sent after it.
TEST_F(VensterTest, GroteAanroepHoudtKleineNietOp) {
    Json j = eval(R"(
      const groot = 'x'.repeat(34 * 1024 * 1024);
      let groot_klaar = false;
      const p = window.veldorix.invoke('houd', {s: groot}).then(a => { groot_klaar = true; return a; });
      const klein = await window.veldorix.invoke('echo', {i: 25});
      const groot_nog_bezig = !groot_klaar;
      await window.veldorix.invoke('los', {});
      return {klein: klein.i, groot_nog_bezig, groot: await p};)");
    EXPECT_EQ(j["klein"], 25) << j;
    EXPECT_TRUE(j["groot_nog_bezig"]) << j;
    EXPECT_EQ(j["groot"], "losgelaten") << j;
    std::lock_guard l(grendel->m);
    EXPECT_EQ(grendel->grootte, 34u * 1024 * 1024);
}

// A page that asks to begin afresh goes with its renderer process: the new page comes in a
// renderer of its own, in the same window and session (the origin served, the binding and the
// shim there, the title set), and an answer the old page still waited for never reaches the new
// one, whose calls are numbered from one again.
TEST_F(VensterTest, DePaginaBegintOpnieuwInEenEigenRenderer) {
    eval("window.oud = true; return 1;");
    std::set<pid_t> voor;
    for (const pid_t r : browser_renderers(::getpid())) voor.insert(r);
    ASSERT_FALSE(voor.empty());
    auto weg = venster->evalueren(R"(
      window.veldorix.invoke('houd_s', {s: 'oud'});
      await window.veldorix.invoke('__venster_vernieuwen', {});
      return 'gebleven';)",
                                  20s);
    EXPECT_FALSE(weg) << *weg;  // the page that asked is gone, and its evaluation with it
    EXPECT_EQ(venster->vernieuwingen(), 1u);
    Json j = eval(R"(
      window.eerste = window.veldorix.invoke('houd_s', {s: 'nieuw'});
      return {oud: window.oud === true, geladen: window.geladen === true, t: document.title, o: location.origin};)");
    EXPECT_EQ(j, (Json{{"oud", false}, {"geladen", true}, {"t", "VELDORIX ZEV V2027.1.6"}, {"o", std::string(VENSTER_OORSPRONG)}}));
    // The old page's answer goes first, under the number of the new page's first call.
    EXPECT_EQ(eval(R"(
      await window.veldorix.invoke('los_s', {s: 'oud'});
      await window.veldorix.invoke('los_s', {s: 'nieuw'});
      return await window.eerste;)"),
              "nieuw");
    std::set<pid_t> na;
    for (const pid_t r : browser_renderers(::getpid())) na.insert(r);
    EXPECT_TRUE(std::any_of(voor.begin(), voor.end(), [&](pid_t p) { return !na.contains(p); }))
        << "every renderer of before still runs";
}
