// Screen tests: the real program, headless, driven through the screen-test tool; each
// proves the road page -> binding -> back end -> page.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <sstream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "gereedschap.h"
#include "../tools/nepdiensten.h"
#include "db/db.h"
#include "platform/devtools.h"
#include "vz/versie.h"
// Last: Xlib's macros (Status, None, Success) would change the names of the headers above.
#include "vensterbeheer.h"

namespace fs = std::filesystem;
using vz::test::venster::EigenXvfb;

namespace {

struct Resultaat {
    int code = -1;
    std::string uit, fout;
};

// Variables changed for one run on top of the usual ones: a value sets, none removes.
using Omgeving = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Every outside service of every program these tests start answers on this computer.
vz::test::Nepdiensten& diensten() {
    static vz::test::Nepdiensten* d = [] {
        auto* n = new vz::test::Nepdiensten();
        n->omgeving_zetten();
        return n;
    }();
    return *d;
}

// Runs argv with the environment of `map`, collecting both streams; when `stoppen_bij` is
// given, the program is stopped with SIGTERM once that path exists (or after half a minute).
Resultaat draaien(const std::vector<std::string>& argv, const fs::path& map, const fs::path& stoppen_bij = {},
                  const Omgeving& extra = {}) {
    diensten();
    int uit[2], fout[2];
    EXPECT_EQ(::pipe(uit), 0);
    EXPECT_EQ(::pipe(fout), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(uit[1], 1);
        ::dup2(fout[1], 2);
        ::close(uit[0]);
        ::close(fout[0]);
        ::setenv("APPDATA", (map / "roaming").c_str(), 1);
        ::setenv("LOCALAPPDATA", (map / "local").c_str(), 1);
        ::setenv("HOME", map.c_str(), 1);
        ::setenv("TMPDIR", map.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("VELDORIX_DB");
        ::setenv("VELDORIX_VENSTER", "verborgen", 1);
        for (const auto& [naam, waarde] : extra) {
            if (waarde)
                ::setenv(naam.c_str(), waarde->c_str(), 1);
            else
                ::unsetenv(naam.c_str());
        }
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    ::close(uit[1]);
    ::close(fout[1]);
    if (!stoppen_bij.empty()) {
        vz::test::afwachten([&] { return fs::exists(stoppen_bij); }, std::chrono::seconds(30));
        ::kill(pid, SIGTERM);
    }
    Resultaat r;
    auto lees = [](int fd, std::string& doel) {
        std::array<char, 4096> b;
        ssize_t n;
        while ((n = ::read(fd, b.data(), b.size())) > 0) doel.append(b.data(), static_cast<size_t>(n));
        ::close(fd);
    };
    std::thread t([&] { lees(fout[0], r.fout); });
    lees(uit[0], r.uit);
    t.join();
    int st = 0;
    ::waitpid(pid, &st, 0);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

bool vanzelf_gesloten(const Resultaat& r) { return vz::test::venster::vanzelf_gesloten(r.code, r.fout); }

}  // namespace

class SchermTest : public ::testing::Test {
protected:
    fs::path map;
    void SetUp() override {
        std::string s = "/tmp/vz-scherm-XXXXXX";
        map = ::mkdtemp(s.data());
    }
    void TearDown() override {
        // A Chromium helper may still be leaving its own temporary folder in here: try again
        // once, and never fail the test over cleaning up.
        std::error_code e;
        fs::remove_all(map, e);
        if (e) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            fs::remove_all(map, e);
        }
    }
    Resultaat scherm(const std::string& script, const Omgeving& extra = {}) {
        return draaien({VZ_SCHERMTEST, script}, map, {}, extra);
    }
    Resultaat stappen(const std::string& tekst, const std::vector<std::string>& opties = {}, const Omgeving& extra = {}) {
        std::ofstream(map / "stappen.txt") << tekst;
        std::vector<std::string> argv = {VZ_SCHERMTEST};
        argv.insert(argv.end(), opties.begin(), opties.end());
        argv.push_back("-f");
        argv.push_back((map / "stappen.txt").string());
        return draaien(argv, map, {}, extra);
    }
    nlohmann::json waarde(const std::string& script) {
        auto r = scherm(script);
        EXPECT_EQ(r.code, 0) << r.fout;
        return nlohmann::json::parse(r.uit, nullptr, false);
    }
};

TEST_F(SchermTest, EersteStartTitel) {
    EXPECT_EQ(waarde("return document.title"), std::string("VELDORIX ZEV ") + vz::PROGRAMMA_VERSIE);
    fs::path gegevens = map / "roaming/nl.veldorix.zev";
    EXPECT_TRUE(fs::is_directory(map / "local/nl.veldorix.zev/EBWebView")) << "the browser's own profile folder";
    fs::create_directories(gegevens);
    std::ofstream(gegevens / "verbinding.json") << R"({"modus":"hoofd","hoofd":null})";
    EXPECT_EQ(waarde("return document.title"), std::string("VELDORIX ZEV ") + vz::PROGRAMMA_VERSIE + " · hoofdcomputer");
}

// Every screen script of the page is loaded once and run, in the shell's order (its list, then
// the others by name), at a start where they are all asked for at once: the tabs they add
// stand in the order they stood when the scripts came one after another, and no script
// failed on one that had not run yet (no error of the page reported).
TEST_F(SchermTest, SchermscriptsAlleGeladenInHunVolgorde) {
    auto j = waarde(R"(
      await wachtOp(() => window.vzKlaar, 30000);
      await wachtTotRustig(30000);
      const lijst = await (await fetch('ui-bestanden.json')).json();
      const eigen = n => n.endsWith('.js') && n !== 'app.js' && n !== 'crash.js';
      const verwacht = ['crash.js', 'app.js', ...SCHERMSCRIPTS.filter(n => lijst.includes(n)),
        ...lijst.filter(n => eigen(n) && !SCHERMSCRIPTS.includes(n)).sort()];
      const opgehaald = performance.getEntriesByType('resource').map(e => e.name.split('/').pop()).filter(n => n.endsWith('.js'));
      return {
        verwacht, aantal: lijst.filter(eigen).length,
        scripts: [...document.querySelectorAll('script[src]')].map(s => s.getAttribute('src')),
        opgehaald: [...new Set(opgehaald)].length, keer: opgehaald.length,
        tabs: [...document.querySelectorAll('#tabs [data-tab]')].map(b => b.dataset.tab),
        rapporten: await invoke('crashrapport', {actie: 'wachtend', args: null, taal: 'nl'}),
      };)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_GT(j["aantal"].get<int>(), 40);
    EXPECT_EQ(j["scripts"], j["verwacht"]);
    EXPECT_EQ(j["opgehaald"], j["verwacht"].size()) << "every script fetched";
    EXPECT_EQ(j["keer"], j["verwacht"].size()) << "each one once";
    EXPECT_EQ(j["rapporten"], nlohmann::json::array()) << j["rapporten"].dump();
    // The tabs of the scripts that add one at their start, in the order those scripts ran.
    const std::vector<std::string> volgorde = {"klanten", "dashboard", "producten", "offertes", "ingepland",
                                               "agenda", "uren", "projecten", "rapportages", "uitgaven",
                                               "bank", "peppol", "woo", "instellingen", "concepten", "orders"};
    std::vector<std::string> tabs;
    for (const auto& t : j["tabs"])
        if (std::find(volgorde.begin(), volgorde.end(), t.get<std::string>()) != volgorde.end()) tabs.push_back(t);
    EXPECT_EQ(tabs, volgorde) << j["tabs"].dump();
}

// The start asks its first questions (the connection, the sign-in, the modules, the customer
// list) while the screen scripts still load, and the list shows that early answer; once the
// start is done no early answer is left to take: a customer saved after it is in the next
// reload of the list.
TEST_F(SchermTest, DeStartNeemtZijnVroegeAntwoordenEnDaarnaGeenOude) {
    auto eerste = waarde("return (await api('klant_save', { klant: { Bedrijfsnaam: 'Jansen BV', IsBedrijf: 1 } })).klantId > 0;");
    ASSERT_EQ(eerste, true) << eerste.dump();
    auto j = waarde(R"(
      const namen = () => [...document.querySelectorAll('#klanten .grid tbody tr[data-i]')].map(tr => tr.textContent);
      await wachtOp(() => window.vzKlaar && namen().length, 30000);
      const bij_start = namen().some(n => n.includes('Jansen BV'));
      // The whole list is shown, whether it or a first screenful came in first, and no screenful
      // that came later stands over it.
      await wachtTotRustig(30000);
      const heel = { rijen: klantGrid.rows.length, voorlopig: klantGrid._voorlopig, lijst: toObjects(await api('klanten', {})).length };
      await api('klant_save', { klant: { Bedrijfsnaam: 'Pietersen VOF', IsBedrijf: 1 } });
      await reloadKlanten();
      const na = namen();
      return { bij_start, heel, jansen: na.some(n => n.includes('Jansen BV')), pietersen: na.some(n => n.includes('Pietersen VOF')),
               rustig: (await wachtTotRustig(30000), true) };)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_EQ(j["bij_start"], true) << j.dump();
    EXPECT_EQ(j["heel"]["rijen"], j["heel"]["lijst"]) << j.dump();
    EXPECT_EQ(j["heel"]["voorlopig"], nullptr) << j.dump();
    EXPECT_EQ(j["jansen"], true) << j.dump();
    EXPECT_EQ(j["pietersen"], true) << "an answer of the start was taken after it: " << j.dump();
    EXPECT_EQ(j["rustig"], true);
}

// For a step that watches the start: `bijDeEersteKlanten(f)` gives f() at the moment the
// customers' tab shows its first rows (at once when it shows them already).
const std::string BIJ_DE_EERSTE_KLANTEN = R"(
const bijDeEersteKlanten = f => new Promise((k, fout) => {
  const rij = () => document.querySelector('#klanten:not([hidden]) .grid tbody tr[data-i]');
  if (rij()) { k(f()); return; }
  const o = new MutationObserver(() => { if (rij()) { o.disconnect(); k(f()); } });
  o.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['hidden'] });
  setTimeout(() => { o.disconnect(); fout(new Error('no rows in 30 s')); }, 30000);
});
)";

// A start on a file of thousands of customers: the rows it shows first are the head of the whole
// list, in the grid's order and in the order the grid was left in (here by number, falling),
// and the list it ends with is the whole one, its footer counting every customer, with no first
// screenful left standing over it.
TEST_F(SchermTest, DeStartToontDeKopVanDeHeleKlantenlijst) {
    auto eerste = waarde("localStorage.setItem('grid.klanten.sort', JSON.stringify({ field: 'KlantID', dir: -1 })); return (await api('db_info', {})).path;");
    ASSERT_TRUE(eerste.is_string()) << eerste.dump();
    {
        auto db = vz::Db::openen(eerste.get<std::string>());
        ASSERT_TRUE(db) << db.error();
        auto ok = db->exec(
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3000) "
            "INSERT INTO klanten (KlantID, Bedrijfsnaam) SELECT n, 'Klant ' || n FROM r");
        ASSERT_TRUE(ok) << ok.error();
    }
    auto j = waarde(BIJ_DE_EERSTE_KLANTEN + R"(
      const zicht = () => [...document.querySelectorAll('#klanten .kl-grid tbody tr[data-i]')].map(tr => Number(klantGrid.view[Number(tr.dataset.i)].KlantID));
      const eerst = await bijDeEersteKlanten(zicht);
      await wachtOp(() => window.vzKlaar, 30000);
      await wachtTotRustig(30000);
      const heel = klantGrid.view.map(r => Number(r.KlantID));
      return { eerst, kop: heel.slice(0, eerst.length), n: heel.length, voorlopig: klantGrid._voorlopig,
               voet: document.querySelector('#klanten tfoot td').textContent };)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_GE(j["eerst"].size(), 10u) << j.dump();
    EXPECT_EQ(j["eerst"], j["kop"]) << "the first rows shown are the head of the whole list";
    EXPECT_EQ(j["eerst"][0], 3000) << "in the order the grid was left in";
    EXPECT_EQ(j["n"], 3000);
    EXPECT_EQ(j["voorlopig"], nullptr);
    EXPECT_EQ(j["voet"], "3.000×");
}

// The served page asks for the first screen's scripts as it is read: the preloads stand behind
// the shell's own scripts, in the order the shell runs them, and end with the last script the
// customers' screen needs. The other screens' scripts and style sheets are not among them: the
// start asks for those once the first rows are drawn, and they all run (the test above).
TEST_F(SchermTest, DePaginaVraagtDeScriptsVanHetEersteSchermInHunVolgorde) {
    auto j = waarde(R"(
      await wachtOp(() => window.vzKlaar, 30000);
      const vooraf = [...document.querySelectorAll('link[rel=preload][as=script]')].map(l => l.getAttribute('href'));
      const gedraaid = [...document.querySelectorAll('script[src]')].map(s => s.getAttribute('src')).filter(n => n !== 'app.js' && n !== 'crash.js');
      const tot = gedraaid.indexOf(EERSTE_SCHERM.klanten) + 1;
      return {
        vooraf, eerste: gedraaid.slice(0, tot), tot, alle: gedraaid.length,
        stijlen: [...document.querySelectorAll('link[rel=preload][as=style]')].map(l => l.getAttribute('href')),
        naDeShell: document.querySelectorAll('script[src="app.js"] ~ link[rel=preload]').length === vooraf.length,
      };)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_GT(j["tot"].get<int>(), 1) << j.dump();
    EXPECT_LT(j["tot"].get<int>() + 30, j["alle"].get<int>()) << "the later screens' scripts are asked for later";
    EXPECT_EQ(j["vooraf"], j["eerste"]) << "the preloads are the first screen's scripts, in the order they run";
    EXPECT_EQ(j["stijlen"], nlohmann::json::array());
    EXPECT_EQ(j["naDeShell"], true) << "the shell's own scripts are asked for first";
}

// The customers' screen, the first of a new window, shows its rows (and the documents list under
// them) before the other screens' scripts run; the page is ready (`vzKlaar`) only once those have
// run too, with every tab in its place, the rights and modules on the later tabs and the screens
// that start with the page (the dashboard) started.
TEST_F(SchermTest, DeEersteRijenKomenVoorDeAndereSchermscripts) {
    auto eerste = waarde("return (await api('klant_save', { klant: { Bedrijfsnaam: 'Jansen BV', IsBedrijf: 1 } })).klantId > 0;");
    ASSERT_EQ(eerste, true) << eerste.dump();
    auto j = waarde(BIJ_DE_EERSTE_KLANTEN + R"(
      const stand = () => ({ klaar: !!window.vzKlaar, dashboard: !!window.Dashboard, documenten: typeof window.loadFacturen === 'function',
        scripts: document.querySelectorAll('script[src]').length, tab: huidigeTab() });
      const bijRijen = await bijDeEersteKlanten(stand);
      await wachtOp(() => window.vzKlaar, 30000);
      await wachtTotRustig(30000);
      const lijst = await (await fetch('ui-bestanden.json')).json();
      return { bijRijen, klaar: stand(), alle: lijst.filter(n => n.endsWith('.js')).length,
        tabs: [...document.querySelectorAll('#tabs [data-tab]')].length,
        zonderStand: [...document.querySelectorAll('#tabs [data-tab]')].filter(k => k.classList.contains('module-uit') !== !Modules.aan(k.dataset.tab)).map(k => k.dataset.tab) };)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_EQ(j["bijRijen"]["tab"], "klanten") << j.dump();
    EXPECT_EQ(j["bijRijen"]["klaar"], false) << j.dump();
    EXPECT_EQ(j["bijRijen"]["documenten"], true) << "the documents list under the customers is there with the rows";
    EXPECT_EQ(j["bijRijen"]["dashboard"], false) << "a later screen's script ran before the first rows";
    EXPECT_LT(j["bijRijen"]["scripts"].get<int>(), j["alle"].get<int>()) << j.dump();
    EXPECT_EQ(j["klaar"]["klaar"], true);
    EXPECT_EQ(j["klaar"]["dashboard"], true);
    EXPECT_EQ(j["klaar"]["scripts"], j["alle"]) << "every script ran once the page is ready";
    EXPECT_GE(j["tabs"].get<int>(), 16);
    EXPECT_EQ(j["zonderStand"], nlohmann::json::array()) << "a later tab without its module's state";
}

// A hidden screen has its tab from the load on and lays out its page when it is first needed:
// a tab shown finds it ready, a call from another screen builds what it asks for, and a screen
// nobody needed is not built, also once the page has settled.
TEST_F(SchermTest, VerborgenSchermenBouwenHunPaginaAlsZeNodigZijn) {
    auto j = waarde(R"(
      await wachtOp(() => window.vzKlaar, 30000);
      const tabs = ['ingepland', 'uren', 'uitgaven', 'projecten', 'rapportages', 'offertes', 'orders', 'concepten'];
      const pagina = n => !!document.querySelector('#' + n + ' .grid, #' + n + ' .rap-blad');
      const knoppen = tabs.filter(n => !document.querySelector('#tabs [data-tab="' + n + '"]') || !$(n));
      await wachtTotRustig(30000);
      const ongebruikt = tabs.filter(n => pagina(n));
      toonTab('uren');
      const uren = !!document.querySelector('#uren .grid tbody');
      toonTab('klanten');
      const projecten = !!Projecten.grid() && pagina('projecten');
      for (const n of tabs) { toonTab(n); await wachtTotRustig(30000); }
      return { knoppen, ongebruikt, uren, projecten, zonder: tabs.filter(n => !pagina(n)) };)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    EXPECT_EQ(j["knoppen"], nlohmann::json::array()) << "a tab without its button or main at the start";
    EXPECT_EQ(j["uren"], true) << "a tab shown finds its page built";
    EXPECT_EQ(j["projecten"], true) << "a call from another screen builds the page";
    EXPECT_EQ(j["ongebruikt"], nlohmann::json::array()) << "a settled page built a screen nobody needed";
    EXPECT_EQ(j["zonder"], nlohmann::json::array()) << "a screen shown without its page";
}

// Whole numbers are written without a number format, as the format writes them.
TEST_F(SchermTest, HeleGetallenZoalsHetGetalformaat) {
    auto j = waarde(R"(
      const f = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 3 });
      const waarden = [0, -0, 7, -7, 999, 1000, -1000, 12345, 999999, 1000000, -1234567, 2 ** 53 - 1, -(2 ** 53 - 1), 2 ** 53,
        1e21, 12.5, -0.0004, 1234.5678, NaN, Infinity, -Infinity, '1234', '-5000', 'x'];
      return waarden.map(v => [String(v), intFmt(v), f.format(Number(v))]).filter(([, a, b]) => a !== b);)");
    EXPECT_EQ(j, nlohmann::json::array()) << j.dump();
}

TEST_F(SchermTest, OnbekendCommandoEnOntbrekendeSleutel) {
    auto j = waarde(R"(
      const fouten = [];
      for (const [naam, args] of [['map_tonn', {}], ['map_tonen', {}]]) {
        try { await invoke(naam, args); fouten.push('geen fout'); } catch (e) { fouten.push(e); }
      }
      return fouten;)");
    ASSERT_TRUE(j.is_array());
    EXPECT_EQ(j[0], "Command map_tonn not found");
    EXPECT_EQ(j[1], "invalid args `pad` for command `map_tonen`: command map_tonen missing required key pad");
}

TEST_F(SchermTest, ScriptDatFaaltGeeftFoutcode) {
    auto r = scherm("throw 'kapot';");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.fout.find("kapot"), std::string::npos) << r.fout;
}

TEST_F(SchermTest, EersteStartMaaktDeDatabaseEnCallWerkt) {
    // db_info through api(): page -> binding -> call -> dispatcher -> page.
    auto j = waarde("return await api('db_info', {})");
    ASSERT_TRUE(j.is_object()) << j.dump();
    fs::path db = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    EXPECT_EQ(j["structuur"], 39);
    EXPECT_EQ(j["path"], db.string());
    EXPECT_TRUE(fs::exists(db));
    // A second start opens the same file, and the language travels with the request.
    auto fout = scherm("localStorage.setItem('taal', 'en'); return await api('bestaat_niet', {})");
    EXPECT_EQ(fout.code, 1);
    EXPECT_NE(fout.fout.find("bestaat_niet"), std::string::npos) << fout.fout;
}

TEST_F(SchermTest, ImporteerZonderVenster) {
    auto r = draaien({VZ_PROGRAMMA, "--importeer", (map / "bron.sqlite").string(), (map / "doel.sqlite").string()}, map);
    // A source that is not there: one failure line, no report, exit code 1, nothing left.
    EXPECT_EQ(r.code, 1) << r.fout;
    EXPECT_EQ(r.fout, "FOUT: Kan " + (map / "bron.sqlite").string() + " niet openen: No such file or directory\n");
    EXPECT_FALSE(fs::exists(map / "doel.sqlite"));
    EXPECT_FALSE(fs::exists(map / "doel.bezig"));
    EXPECT_EQ(r.uit, "");
    EXPECT_FALSE(fs::exists(map / "local/nl.veldorix.zev")) << "no window, no browser profile";
    EXPECT_FALSE(fs::exists(map / "roaming/nl.veldorix.zev")) << "no data folder";
}

TEST_F(SchermTest, ImporteerMetEenArgumentStartHetProgramma) {
    // Stopped once it is up: its window's browser has made its profile.
    auto r = draaien({VZ_PROGRAMMA, "--importeer", (map / "bron.sqlite").string()}, map,
                     map / "local/nl.veldorix.zev/EBWebView");
    EXPECT_EQ(r.code, 0) << r.fout;  // ended by our signal, cleanly
    EXPECT_EQ(r.fout.find("FOUT"), std::string::npos) << r.fout;
    EXPECT_TRUE(fs::exists(map / "local/nl.veldorix.zev/EBWebView"));
}

TEST_F(SchermTest, BackupsVanuitHetSchermEnBijHetAfsluiten) {
    // The backup commands through the page; the tool then stops the program with SIGTERM,
    // and the backup at closing makes one more checked copy.
    auto j = waarde(R"(
      const overzicht = await invoke('backup_instellingen', {});
      const nu = await invoke('backup_nu', {});
      let fout = '';
      try { await invoke('backup_opslaan', {aan: true, map: 'relatief', aantal: 5}); } catch (e) { fout = e; }
      return {overzicht, nu, fout};)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    const fs::path backups = map / "local/VELDORIX/ZEV/Backups";
    EXPECT_EQ(j["overzicht"]["modus"], "alleen");
    EXPECT_EQ(j["overzicht"]["gebruikteMap"], backups.string());
    EXPECT_EQ(j["overzicht"]["tussendoor"], 24);
    EXPECT_EQ(j["fout"], "Geef de backupmap als volledig pad, bijvoorbeeld /mnt/backup/VELDORIX ZEV.");
    const std::string nu = j["nu"]["bestand"];
    EXPECT_EQ(fs::path(nu).parent_path(), backups);
    std::vector<fs::path> kopieen;
    for (const auto& e : fs::directory_iterator(backups)) kopieen.push_back(e.path());
    ASSERT_EQ(kopieen.size(), 2u) << "one on request, one at closing";
    for (const auto& k : kopieen) {
        auto db = vz::Db::openen(k.string(), SQLITE_OPEN_READONLY);
        ASSERT_TRUE(db) << db.error();
        auto s = db->prepare("PRAGMA integrity_check");
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->stap().value_or(false));
        EXPECT_EQ(s->tekst(0), "ok") << k;
    }
    auto instellingen = nlohmann::json::parse(std::ifstream(map / "roaming/nl.veldorix.zev/backup.json"));
    EXPECT_EQ(instellingen["laatste"]["fout"], "");
    EXPECT_NE(instellingen["laatste"]["bestand"], nu) << "the last attempt is the one at closing";
}

// A planned restore through the real program: the page plans it, the program restarts, the
// next start puts the backup back before it opens the database.
TEST_F(SchermTest, TerugzettenNaHerstart) {
    VZ_PROGRAMMA_VEREIST("sqlite3");
    const std::string naam = waarde("return (await invoke('backup_nu', {})).bestand.split('/').pop()");
    const fs::path db = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    const fs::path backups = map / "local/VELDORIX/ZEV/Backups";
    ASSERT_TRUE(fs::is_regular_file(backups / naam)) << naam;
    {  // A row added after the backup.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, "CREATE TABLE na_de_backup(x); INSERT INTO na_de_backup VALUES (1);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    // The restart ends the screen test's connection: the tool then stops the new run.
    (void)scherm("await invoke('backup_terugzetten', {naam: " + nlohmann::json(naam).dump() + "}); return 1;");
    auto instellingen = nlohmann::json::parse(std::ifstream(map / "roaming/nl.veldorix.zev/backup.json"));
    ASSERT_TRUE(instellingen.contains("terugzet")) << instellingen.dump();
    EXPECT_EQ(instellingen["terugzet"]["fout"], "");
    EXPECT_EQ(instellingen["terugzet"]["bron"], (backups / naam).string());
    EXPECT_FALSE(fs::exists(map / "roaming/nl.veldorix.zev/terugzetten.json"));
    const std::string lezen = "sqlite3 '" + db.string() + "' \"SELECT count(*) FROM sqlite_master WHERE name = 'na_de_backup'\"";
    FILE* p = ::popen(lezen.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char regel[64] = {};
    ASSERT_NE(std::fgets(regel, sizeof regel, p), nullptr);
    ::pclose(p);
    EXPECT_EQ(std::string(regel), "0\n") << "the row added after the backup is gone";
    int veilig = 0;
    for (const auto& e : fs::directory_iterator(backups))
        if (e.path().filename().string().find(".voor-terugzetten-") != std::string::npos) {
            ++veilig;
            EXPECT_EQ(instellingen["terugzet"]["veiligheid"], e.path().string());
        }
    EXPECT_EQ(veilig, 1);
    EXPECT_TRUE(fs::is_regular_file(backups / naam)) << "the backup stays";
    // The restarted run closes its browser as the tool stops it: wait until the browser has let
    // go of its profile before the folder goes.
    const fs::path slot = map / "local/nl.veldorix.zev/EBWebView/SingletonLock";
    std::error_code ec;
    for (int i = 0; i < 200 && fs::exists(fs::symlink_status(slot, ec)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(SchermTest, OnleesbareDatabaseLaatEenCrashrapport) {
    fs::path rapporten = map / "roaming/nl.veldorix.zev/crashrapporten";
    auto tel_rapporten = [&](const std::string& soort) {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(rapporten, ec)) {
            if (e.path().extension() != ".json" || e.path().filename() == "gezien.json" ||
                e.path().filename() == "installatie-melden.json")
                continue;
            auto j = nlohmann::json::parse(std::ifstream(e.path()), nullptr, false);
            if (j.is_object() && j["tekst"].get<std::string>().find("exception class    : " + soort + "\n") !=
                                     std::string::npos)
                ++n;
        }
        return n;
    };
    EXPECT_EQ(waarde("return 1"), 1);
    EXPECT_EQ(tel_rapporten("fout bij database openen"), 0) << "a good start reports nothing";
    // A read-only database file: root writes through file modes, so it is made immutable.
    fs::path db = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    bool root = ::geteuid() == 0;
    std::string chattr = "chattr +i '" + db.string() + "' 2>/dev/null";
    if (root ? std::system(chattr.c_str()) != 0 : (fs::permissions(db, fs::perms::owner_read), false))
        GTEST_SKIP() << "no way to make the file read-only here";
    struct Terug {  // the folder must be removable again, whatever happens below
        std::string opdracht;
        ~Terug() {
            if (!opdracht.empty()) (void)std::system(opdracht.c_str());
        }
    } terug{root ? "chattr -i '" + db.string() + "'" : ""};
    EXPECT_EQ(waarde("return 1"), 1) << "the window opens and shows the reason";
    EXPECT_EQ(tel_rapporten("fout bij database openen"), 1);
}

// The sign-in gate through the real window: open use until a user exists, then only the
// open opdrachten without a sign-in, and a user switched off meanwhile is refused at once.
TEST_F(SchermTest, AanmeldenDoorHetVenster) {
    fs::path db = map / "local/VELDORIX/ZEV/veldorix.sqlite";
    // Switches Bert off from outside once the page, signed in as Bert, made the role "Klaar".
    std::atomic<bool> klaar{false};
    std::thread uitzetten([&] {
        while (!klaar) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            sqlite3* h = nullptr;
            if (!fs::exists(db) || sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                sqlite3_close(h);
                continue;
            }
            sqlite3_busy_timeout(h, 2000);
            bool gedaan = false;
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(h, "SELECT 1 FROM rollen WHERE Naam = 'Klaar'",
                                   -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW) {
                sqlite3_finalize(s);
                s = nullptr;
                gedaan = sqlite3_exec(h, "UPDATE gebruikers SET IsActief = 0 WHERE LoginNaam = 'bert'", nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
            }
            sqlite3_finalize(s);
            sqlite3_close(h);
            if (gedaan) return;
        }
    });
    auto j = waarde(R"(
      const c = (cmd, args = {}) => invoke('call', { cmd, args, taal: 'nl' }).then(v => 'ok', e => String(e));
      const uit = {};
      uit.zonderGebruikers = await c('klanten');
      uit.eerste = await c('gebruiker_opslaan', { gebruiker: { naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1' } });
      uit.tweede = await c('gebruiker_opslaan', { gebruiker: { naam: 'Bert', loginNaam: 'bert', rolId: 1, wachtwoord: 'geheim2' } });
      uit.afgemeld = await c('afmelden');
      uit.klanten = await c('klanten');
      uit.open = [];
      for (const n of ['afmelden', 'aanmelden', 'aanmelding', 'support_uitdaging', 'support_aanmelden',
                       'wachtwoord_vergeten', 'wachtwoord_herstellen'])
        uit.open.push((await c(n)).startsWith('NIET_AANGEMELD') ? n : 'door');
      uit.hoofdletter = await c('Aanmelding');
      uit.bert = await c('aanmelden', { loginNaam: 'BERT', wachtwoord: 'geheim2' });
      uit.na = await c('db_info');
      uit.rol = await c('rol_opslaan', { rol: { naam: 'Klaar' } });
      uit.uitgezet = await wachtOp(async () => { const r = await c('db_info'); return r !== 'ok' && r; }, 30000);
      return uit;)");
    klaar = true;
    uitzetten.join();
    ASSERT_TRUE(j.is_object()) << j.dump();
    const std::string niet = "NIET_AANGEMELD: Meld je eerst aan.";
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["zonderGebruikers"], "ok") << "the gate let it through";
    EXPECT_EQ(j["eerste"], "ok");
    EXPECT_EQ(j["tweede"], "ok") << "the maker of the first user is signed in as it";
    EXPECT_EQ(j["klanten"], niet);
    EXPECT_EQ(j["open"], nlohmann::json::array({"door", "door", "door", "door", "door", "door", "door"}));
    EXPECT_EQ(j["hoofdletter"], niet);
    EXPECT_EQ(j["bert"], "ok");
    EXPECT_EQ(j["na"], "ok");
    EXPECT_EQ(j["rol"], "ok");
    EXPECT_EQ(j["uitgezet"], niet);
}

// The shell decides by a failure's kind: a sign-in refusal brings up the sign-in screen and
// reaches the screen without its wire prefix; any other failure is its text, as it came.
TEST_F(SchermTest, DeShellBesluitOpDeSoortVanDeFout) {
    auto j = waarde(R"(
      const c = (cmd, args = {}) => invoke('call', { cmd, args, taal: 'nl' }).then(v => 'ok', e => String(e));
      const a = (cmd, args = {}) => api(cmd, args).then(v => 'ok', e => e);
      const uit = {};
      uit.eerste = await c('gebruiker_opslaan', { gebruiker: { naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1' } });
      uit.anders = await a('bestaat_niet');
      uit.schermNaAnders = !!document.getElementById('aanmScherm');
      uit.afgemeld = await c('afmelden');
      uit.klanten = await a('klanten');
      uit.scherm = await wachtOp(() => !!document.getElementById('aanmScherm'));
      return uit;)");
    ASSERT_TRUE(j.is_object()) << j.dump();
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["eerste"], "ok");
    EXPECT_EQ(j["anders"], "Onbekend commando: bestaat_niet");
    EXPECT_EQ(j["schermNaAnders"], false);
    EXPECT_EQ(j["afgemeld"], "ok");
    EXPECT_EQ(j["klanten"], "Meld je eerst aan.");
    EXPECT_EQ(j["scherm"], true);
}

// The command's standard output (no shell).
std::string uitvoer(const std::string& opdracht) {
    std::string uit;
    if (FILE* f = ::popen(opdracht.c_str(), "r")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) uit.append(b, n);
        ::pclose(f);
    }
    return uit;
}

TEST_F(SchermTest, StappenInEenRunMetSchermafdruk) {
    VZ_PROGRAMMA_VEREIST("file");
    auto r = stappen("await new Promise(r => document.readyState === 'complete' ? r() : addEventListener('load', r));\n"
                     "return document.title\n"
                     "---\n"
                     "return await api('db_info', {})\n"
                     "---\n"
                     "@schermafdruk " + (map / "scherm.png").string() + " 800x600\n");
    ASSERT_EQ(r.code, 0) << r.fout;
    std::istringstream regels(r.uit);
    std::vector<nlohmann::json> waarden;
    for (std::string regel; std::getline(regels, regel);) waarden.push_back(nlohmann::json::parse(regel, nullptr, false));
    ASSERT_EQ(waarden.size(), 3u) << r.uit;
    EXPECT_EQ(waarden[0], std::string("VELDORIX ZEV ") + vz::PROGRAMMA_VERSIE);
    EXPECT_EQ(waarden[1]["structuur"], 39);
    EXPECT_EQ(waarden[2]["pad"], (map / "scherm.png").string());
    EXPECT_NE(uitvoer("file -b '" + (map / "scherm.png").string() + "'").find("PNG image data, 800 x 600"),
              std::string::npos);
}

TEST_F(SchermTest, StappenVanStandaardinvoerEnDevtools) {
    // A script past the argument limit of the system (128 KiB) comes in on standard input.
    std::string groot = "const x = '" + std::string(200 * 1024, 'a') + "';\nreturn x.length\n---\n";
    std::ofstream(map / "in.txt") << groot
                                  << "const i = document.createElement('input'); i.type = 'file'; i.id = 'f';"
                                     " document.body.append(i); return 1\n---\n"
                                  << "@bestanden #f " << (map / "in.txt").string() << "\n---\n"
                                  << "return document.getElementById('f').files[0].name\n---\n"
                                  << "@klembord\n---\n"
                                  << "await navigator.clipboard.writeText('plak'); return await navigator.clipboard.readText()\n---\n"
                                  << "setTimeout(() => { window.tik = 1; }, 3600000); return window.tik ?? 0\n---\n"
                                  // Well past the hour: what counts is that the timer ran without an
                                  // hour of real time, not at which millisecond of virtual time.
                                  << "@klok 7200000\n---\n"
                                  << "return window.tik ?? 0\n---\n"

                                  << "@devtools Runtime.evaluate {\"expression\": \"6 * 7\", \"returnByValue\": true}\n";
    auto r = draaien({"/bin/sh", "-c", std::string("exec '") + VZ_SCHERMTEST + "' -f - < '" + (map / "in.txt").string() + "'"},
                     map);
    ASSERT_EQ(r.code, 0) << r.fout;
    std::istringstream regels(r.uit);
    std::vector<std::string> w;
    for (std::string regel; std::getline(regels, regel);) w.push_back(regel);
    ASSERT_EQ(w.size(), 10u) << r.uit;
    EXPECT_EQ(w[0], std::to_string(200 * 1024));
    EXPECT_EQ(w[2], "1") << "one file chosen";
    EXPECT_EQ(w[3], "\"in.txt\"");
    EXPECT_EQ(w[4], "true");
    EXPECT_EQ(w[5], "\"plak\"");
    EXPECT_EQ(w[6], "0");
    EXPECT_EQ(w[8], "1") << "the virtual clock ran the hour-long timer at once";
    EXPECT_EQ(nlohmann::json::parse(w[9])["result"]["value"], 42);
}

TEST_F(SchermTest, GebruikEnFoutenVanHetGereedschap) {
    auto hulp = draaien({VZ_SCHERMTEST, "--help"}, map);
    EXPECT_EQ(hulp.code, 0);
    EXPECT_NE(hulp.uit.find("@schermafdruk"), std::string::npos);
    EXPECT_EQ(draaien({VZ_SCHERMTEST}, map).code, 2);
    EXPECT_EQ(draaien({VZ_SCHERMTEST, "--maat", "groot", "-f", "-"}, map).code, 2);
    // A failing step stops the run; the values before it are printed.
    auto r = stappen("return 1\n---\nthrow 'kapot'\n---\nreturn 3\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.uit, "1\n");
    EXPECT_NE(r.fout.find("kapot"), std::string::npos) << r.fout;
}

TEST_F(SchermTest, DeVersiecontroleBlijftOpDezeComputer) {
    // The tool points the maker's service at its own stand-in; a test's own value stays.
    vz::test::Nepdiensten eigen;
    eigen.nieuwste_zetten("2099.1.1");
    auto r = scherm(R"(
      return await wachtOp(() => {
        const plek = document.getElementById('nieuweVersie');
        return plek && plek.textContent.includes('2099') && plek.textContent;
      }, 20000);)",
                    {{"VELDORIX_API", eigen.adres() + "/veldorix-api/index.php"}});
    ASSERT_EQ(r.code, 0) << r.fout;
    auto verzoeken = eigen.verzoeken();
    ASSERT_FALSE(verzoeken.empty());
    auto j = nlohmann::json::parse(verzoeken[0].inhoud, nullptr, false);
    EXPECT_EQ(j["action"], "nieuwste_versie");
    EXPECT_EQ(verzoeken[0].pad, "/veldorix-api/index.php");
}

TEST_F(SchermTest, StartZonderBeeldscherm) {
    struct Geval {
        std::string taal, tekst;
    };
    const Geval gevallen[] = {
        {"", "fout bij starten van de app: geen beeldscherm gevonden (DISPLAY en WAYLAND_DISPLAY zijn leeg). Zonder "
             "venster: VELDORIX_VENSTER=verborgen.\n"},
        {"en", "fout bij starten van de app: no display found (DISPLAY and WAYLAND_DISPLAY are empty). Without a window: "
               "VELDORIX_VENSTER=verborgen.\n"},
        {"de", "fout bij starten van de app: kein Bildschirm gefunden (DISPLAY und WAYLAND_DISPLAY sind leer). Ohne "
               "Fenster: VELDORIX_VENSTER=verborgen.\n"},
    };
    for (const auto& g : gevallen) {
        fs::path gegevens = map / "roaming/nl.veldorix.zev";
        fs::create_directories(gegevens);
        std::ofstream(gegevens / "verbinding.json")
            << (g.taal.empty() ? std::string("{}") : R"({"modus":"alleen","hoofd":null,"taal":")" + g.taal + "\"}");
        auto r = draaien({VZ_PROGRAMMA}, map, {},
                         {{"VELDORIX_VENSTER", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.fout, g.tekst) << g.taal;
        EXPECT_FALSE(fs::exists(map / "local/VELDORIX/ZEV/veldorix.sqlite")) << "a start without a window makes no database";
    }
}

TEST_F(SchermTest, ChromiumOntbreektOfStoptMeteen) {
    // Without chromium in PATH the message names what was looked for.
    fs::create_directories(map / "bin");
    auto weg = draaien({VZ_PROGRAMMA}, map, {}, {{"PATH", (map / "bin").string()}});
    EXPECT_NE(weg.code, 0);
    EXPECT_NE(weg.fout.find("chromium en chromium-browser in PATH"), std::string::npos) << weg.fout;
    // A browser that ends before it answers: its last lines of standard error are shown.
    std::ofstream(map / "bin/chromium") << "#!/bin/sh\nfor i in $(seq 1 30); do echo \"regel $i\" >&2; done\n"
                                          "echo 'Missing X server or $DISPLAY' >&2\nexit 3\n";
    fs::permissions(map / "bin/chromium", fs::perms::owner_all);
    auto kapot = draaien({VZ_PROGRAMMA}, map, {}, {{"PATH", (map / "bin").string() + ":/usr/bin:/bin"}});
    EXPECT_NE(kapot.code, 0);
    EXPECT_NE(kapot.fout.find("Chromium (" + (map / "bin/chromium").string() + ") stopte voordat het antwoordde (exit 3)"),
              std::string::npos)
        << kapot.fout;
    EXPECT_NE(kapot.fout.find("Laatste regels van Chromium:\n  regel 12\n"), std::string::npos) << kapot.fout;
    EXPECT_EQ(kapot.fout.find("regel 11\n"), std::string::npos) << "only the last twenty lines";
    EXPECT_NE(kapot.fout.find("  Missing X server or $DISPLAY\n"), std::string::npos) << kapot.fout;
}

// A browser that an earlier run left on the profile (its program was killed before it could
// close it; here one the test starts on the program's profile and leaves running): the start
// ends it and shows its window in time, instead of failing on a profile another browser holds.
TEST_F(SchermTest, EenAchtergeblevenBrowserOpHetProfielWijktVoorDeStart) {
    vz::BrowserOpties vorige;
    vorige.profielmap = (map / "local/nl.veldorix.zev/EBWebView").string();
    auto browser = vz::DevtoolsPijp::starten(vorige);
    ASSERT_TRUE(browser) << browser.error();
    ASSERT_TRUE(vz::test::afwachten([&] { return fs::is_symlink(fs::path(vorige.profielmap) / "SingletonLock"); },
                                    std::chrono::seconds(30)));
    const fs::path begin = map / "begin";
    auto r = scherm("await wachtOp(() => window.vzKlaar, 30000); return Date.now();",
                    {{"VELDORIX_SCHERMTEST_BEGIN", begin.string()}});
    ASSERT_EQ(r.code, 0) << r.fout;
    std::string begonnen;
    std::getline(std::ifstream(begin), begonnen);
    const double gestart = std::stod(begonnen);
    const double klaar = nlohmann::json::parse(r.uit).get<double>();
    EXPECT_LT(klaar - gestart, 15000) << "ms from the start to the window";
    EXPECT_TRUE(vz::test::afwachten([&] { return !(*browser)->open(); }, std::chrono::seconds(10)))
        << "the browser left on the profile still runs";
}

TEST_F(SchermTest, ZichtbaarAppVensterOnderXvfb) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    VZ_PROGRAMMA_VEREIST("xwininfo");
    EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    // The page waits while the test looks at the windows from outside, until the test tells it
    // through the maker's stand-in service that a newer version is out.
    vz::test::Nepdiensten dienst;
    dienst.nieuwste_zetten("2000.1.1");
    Resultaat r;
    std::thread t([&] {
        r = stappen("return {balken: window.outerHeight - window.innerHeight, titel: document.title}\n---\n"
                    "await wachtOp(async () => (await invoke('nieuwe_versie', {actie: 'controle'})).online.includes('2099'),"
                    " 75000); return 1\n---\n"
                    "@schermafdruk " + (map / "venster.png").string() + " 1024x640\n",
                    {"--zichtbaar"},
                    {{"DISPLAY", x.scherm()}, {"WAYLAND_DISPLAY", std::nullopt},
                     {"VELDORIX_API", dienst.adres() + "/veldorix-api/index.php"}});
    });
    std::string boom, titel = "\"VELDORIX ZEV " + std::string(vz::PROGRAMMA_VERSIE) + "\":";
    // Within the page's own wait, so a slow start under load still meets it.
    vz::test::afwachten(
        [&] {
            boom = uitvoer("DISPLAY=" + x.scherm() + " timeout 10 xwininfo -root -tree");
            return boom.find(titel) != std::string::npos;
        },
        std::chrono::seconds(60));
    dienst.nieuwste_zetten("2099.1.1");
    t.join();
    ASSERT_EQ(r.code, 0) << r.fout << "on display " << x.scherm();
    EXPECT_NE(boom.find(titel), std::string::npos) << boom;
    EXPECT_EQ(boom.find(" - Chromium"), std::string::npos) << boom;
    EXPECT_NE(boom.find("\"VELDORIX ZEV\")"), std::string::npos) << "the window class\n" << boom;
    auto eerste = nlohmann::json::parse(r.uit.substr(0, r.uit.find('\n')), nullptr, false);
    EXPECT_EQ(eerste["titel"], std::string("VELDORIX ZEV ") + vz::PROGRAMMA_VERSIE);
    // A tabbed window spends some 80 pixels on its tab strip and address bar; an app window none.
    EXPECT_LT(eerste["balken"].get<int>(), 30) << r.uit;
    EXPECT_TRUE(fs::exists(map / "venster.png"));
}

// The window is an app, not a browser: date fields in the page's language, no browser menu
// outside fields that take text, nothing to go back to, and the browser's password manager
// off. Through the visible window, with real mouse and key events.
TEST_F(SchermTest, VensterIsEenAppGeenBrowser) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    const std::string klaar = "await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });\n";
    const std::string muis = R"(@devtools Input.dispatchMouseEvent {"type": "%s", "x": %d, "y": %d, "button": "right", "buttons": 2, "clickCount": 1})";
    auto rechts = [&](const char* soort, int x_, int y_) {
        char buf[256];
        std::snprintf(buf, sizeof buf, muis.c_str(), soort, x_, y_);
        return std::string(buf);
    };
    Resultaat r = stappen(
        klaar +
            // The load of our page removes the start page from the history; wait for it.
            "await wachtOp(() => history.length === 1, 10000);\n"
            "window.merk = location.href;\n"
            "const proef = document.createElement('div');\n"
            "proef.id = 'proef'; proef.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:300px;background:#fff;z-index:99999;padding:20px';\n"
            "proef.innerHTML = '<div lang=\"nl\"><input id=\"dnl\" type=\"date\" value=\"2026-12-31\"></div>'"
            " + '<div lang=\"de\"><input id=\"dde\" type=\"date\" value=\"2026-12-31\"></div>'"
            " + '<input id=\"tekstveld\" style=\"position:absolute;left:20px;top:200px;width:200px\">'"
            " + '<p style=\"position:absolute;left:300px;top:200px;margin:0;width:120px;height:20px\">geen veld</p>';\n"
            "document.body.append(proef);\n"
            // The date fields build their inner fields when they are laid out and painted:
            // wait for their layout and two frames, so the next step's snapshot holds them.
            "await wachtOp(() => document.getElementById('dnl').offsetWidth > 0 && document.getElementById('dde').offsetWidth > 0);\n"
            "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));\n"
            "window.menus = [];\n"
            "window.toetsen = [];\n"
            "window.addEventListener('keydown', e => window.toetsen.push((e.altKey ? 'Alt+' : '') + e.key), true);\n"
            "window.addEventListener('contextmenu', e => window.menus.push([e.target.id || e.target.tagName, e.defaultPrevented]));\n"
            "return history.length\n"
            "---\n"
            "@devtools DOM.getDocument {\"depth\": -1, \"pierce\": true}\n"
            "---\n" +
            rechts("mousePressed", 320, 208) + "\n---\n" + rechts("mouseReleased", 320, 208) + "\n---\n" +
            R"(@devtools Input.dispatchKeyEvent {"type": "rawKeyDown", "key": "ArrowLeft", "code": "ArrowLeft", "modifiers": 1, "windowsVirtualKeyCode": 37, "nativeVirtualKeyCode": 37})"
            "\n---\n"
            R"(@devtools Input.dispatchKeyEvent {"type": "keyUp", "key": "ArrowLeft", "code": "ArrowLeft", "modifiers": 1, "windowsVirtualKeyCode": 37, "nativeVirtualKeyCode": 37})"
            "\n---\n"
            // The key has reached this page (the key-up after it too); a navigation back would
            // have ended this page and this step with it, and a new page would lack the mark.
            "await wachtOp(() => window.toetsen.includes('Alt+ArrowLeft'), 10000);\n"
            "await wachtTotRustig(10000);\n"
            "return {lengte: history.length, zelfde: window.merk === location.href, merk: !!window.merk}\n"
            "---\n" +
            // Last, as the menu of a text field stays open.
            rechts("mousePressed", 60, 210) + "\n---\n" + rechts("mouseReleased", 60, 210) + "\n---\n" +
            "await wachtOp(() => window.menus.length >= 2, 10000);\n"
            "return window.menus\n"
            "---\n"
            "@schermafdruk " + (map / "app.png").string() + " 800x400\n",
        {"--zichtbaar"}, {{"DISPLAY", x.scherm()}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_EQ(r.code, 0) << r.fout << r.uit;
    std::vector<nlohmann::json> w;
    std::istringstream regels(r.uit);
    for (std::string regel; std::getline(regels, regel);) w.push_back(nlohmann::json::parse(regel, nullptr, false));
    ASSERT_EQ(w.size(), 11u) << r.uit;
    EXPECT_EQ(w[0], 1) << "the start page left no history entry";

    // The date fields as the page shows them: the texts of their fields inside the browser's
    // own shadow tree, in document order.
    auto datum = [&](const std::string& id) {
        std::string tekst;
        std::function<void(const nlohmann::json&, bool)> loop = [&](const nlohmann::json& n, bool binnen) {
            bool hier = binnen || (n.contains("attributes") && [&] {
                            const auto& a = n["attributes"];
                            for (std::size_t i = 0; i + 1 < a.size(); i += 2)
                                if (a[i] == "id" && a[i + 1] == id) return true;
                            return false;
                        }());
            if (hier && n.value("nodeType", 0) == 3) tekst += n.value("nodeValue", "");
            for (const char* k : {"shadowRoots", "children"})
                if (n.contains(k))
                    for (const auto& c : n[k]) loop(c, hier);
        };
        loop(w[1]["root"], false);
        return tekst;
    };
    EXPECT_EQ(datum("dnl"), "31-12-2026");
    EXPECT_EQ(datum("dde"), "31.12.2026");

    // Right-click: outside a field the page refuses the browser's menu; in a text field it
    // stays (cut, copy and paste).
    EXPECT_EQ(w[9], nlohmann::json::parse(R"([["P", true], ["tekstveld", false]])")) << w[9];
    EXPECT_EQ(w[6]["lengte"], 1);
    EXPECT_EQ(w[6]["zelfde"], true) << "Alt+Left changed nothing";
    EXPECT_EQ(w[6]["merk"], true);

    // The browser's password manager is switched off in the window's profile.
    const auto voorkeuren =
        nlohmann::json::parse(std::ifstream(map / "local/nl.veldorix.zev/EBWebView/Default/Preferences"), nullptr, false);
    ASSERT_TRUE(voorkeuren.is_object());
    EXPECT_EQ(voorkeuren.value("credentials_enable_service", true), false);
    EXPECT_EQ(voorkeuren["profile"].value("password_manager_enabled", true), false);
}

// No link of the page opens a second browser window: every link the E-mail settings page shows
// (taken from the page) gets a plain click, a middle click, a Ctrl and a Shift click of the real
// mouse in the visible window, each from the page as it was. The other clicks do what the plain
// one does, and the browser holds only the window's own page, none having opened to be closed.
TEST_F(SchermTest, EenLinkOpentGeenTweedeVenster) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    Resultaat r = stappen(R"(
await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });
const zichtbaar = e => e.getClientRects().length > 0;
const links = () => [...document.querySelectorAll('a[href], area[href]')].filter(zichtbaar);
const terug = async () => {
  while (Dialoog.boven()) { Dialoog.boven().sluit(); await wachtTotRustig(); }
  Instellingen.open('email');
  await wachtTotRustig();
};
const stand = () => ({ tab: huidigeTab(), sectie: (document.querySelector('#instPanelen > section:not([hidden])') || {}).id || null,
  dialoog: Dialoog.boven() ? Dialoog.boven().element.className : null, adres: location.href });
await terug();
const n = links().length, uit = [];
const KLIKKEN = [['gewoon', 'left', 0], ['midden', 'middle', 0], ['ctrl', 'left', 2], ['shift', 'left', 8]];
for (let i = 0; i < n; ++i) {
  const rij = {};
  for (const [naam, knop, toetsen] of KLIKKEN) {
    await terug();
    const a = links()[i], p = a.getBoundingClientRect();
    rij.link = a.textContent.trim();
    rij.voor = stand();
    await invoke('schermtest_muis', { x: p.left + p.width / 2, y: p.top + p.height / 2, knop, toetsen });
    await wachtTotRustig();
    rij[naam] = stand();
  }
  rij.paginas = await invoke('schermtest_paginas', {});
  uit.push(rij);
}
await terug();
return uit;
)",
                          {"--zichtbaar"}, {{"DISPLAY", x.scherm()}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_EQ(r.code, 0) << r.fout << r.uit;
    const auto rijen = nlohmann::json::parse(r.uit, nullptr, false);
    ASSERT_TRUE(rijen.is_array()) << r.uit;
    std::vector<std::string> namen;
    for (const auto& rij : rijen) {
        SCOPED_TRACE(rij.dump());
        namen.push_back(rij.value("link", ""));
        EXPECT_NE(rij["gewoon"], rij["voor"]) << "the plain click did something";
        for (const char* k : {"midden", "ctrl", "shift"}) EXPECT_EQ(rij[k], rij["gewoon"]) << k;
        EXPECT_EQ(rij["paginas"], (nlohmann::json{{"paginas", {"https://zev.veldorix.invalid/index.html"}}, {"gesloten", 0}}));
    }
    EXPECT_EQ(namen, (std::vector<std::string>{"Bedrijfsgegevens", "E-maillogboek…"}));
}

// The tab strip at the window's usual width: every tab in sight, on one line, each on one
// line of text, in Dutch and in German (the longest names); the next language is stored by
// one run for the next.
TEST_F(SchermTest, TabbladenPassenOpEenRegel) {
    const std::string meten =
        "await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });\n"
        "await wachtTotRustig();\n"
        "const strook = document.getElementById('tabs');\n"
        "const tabs = [...strook.querySelectorAll('[data-tab]')].filter(k => k.offsetParent);\n"
        "const uit = { taal: TAAL, aantal: tabs.length, past: strook.scrollWidth <= strook.clientWidth,\n"
        "  regels: new Set(tabs.map(k => k.offsetTop)).size, hoog: Math.max(...tabs.map(k => k.getBoundingClientRect().height)),\n"
        "  rechts: Math.max(...tabs.map(k => k.getBoundingClientRect().right)) <= window.innerWidth };\n"
        "localStorage.setItem('taal', 'de');\n"
        "return uit\n";
    for (const char* taal : {"nl", "de"}) {
        SCOPED_TRACE(taal);
        auto r = stappen(meten, {"--maat", "1440x880"});
        ASSERT_EQ(r.code, 0) << r.fout;
        auto w = nlohmann::json::parse(r.uit, nullptr, false);
        EXPECT_EQ(w["taal"], taal) << w;
        EXPECT_GE(w["aantal"].get<int>(), 10) << w;
        EXPECT_EQ(w["past"], true) << w;
        EXPECT_EQ(w["regels"], 1) << w;
        EXPECT_EQ(w["rechts"], true) << w;
        EXPECT_LT(w["hoog"].get<double>(), 40) << "a tab's name on one line of text\n" << w;
    }
}

// An empty list says why it is empty: no customers yet, none found by the search, no
// customer chosen, or a chosen customer without documents.
TEST_F(SchermTest, EenLegeLijstZegtWaaromZeLeegIs) {
    auto w = waarde(
        "await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });\n"
        "toonTab('klanten');\n"
        "await wachtTotRustig();\n"
        "const leeg = s => document.querySelector(s + ' .grid-leeg').textContent;\n"
        "await window.loadFacturen(null);\n"
        "const uit = { geen: leeg('#klanten .kl-grid'), documenten: leeg('#klanten .fa-grid') };\n"
        "const id = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;\n"
        "await window.reloadKlanten(id);\n"
        "const zoek = document.getElementById('findKlanten');\n"
        "zoek.value = 'zzz';\n"
        "zoek.dispatchEvent(new Event('input'));\n"
        "await wachtOp(() => window.klantGrid.view.length === 0);\n"
        "await wachtTotRustig();\n"
        "uit.gezocht = leeg('#klanten .kl-grid');\n"
        "await window.loadFacturen({ KlantID: id, Bedrijfsnaam: 'Bakkerij De Korenaar' }, true);\n"
        "await wachtTotRustig();\n"
        "uit.gekozen = leeg('#klanten .fa-grid');\n"
        "return uit\n");
    EXPECT_EQ(w["geen"], "Nog geen klanten. Maak er een met Nieuwe klant.") << w;
    EXPECT_EQ(w["gezocht"], "Geen klanten gevonden.") << w;
    EXPECT_EQ(w["documenten"], "Kies een klant om zijn documenten te zien.") << w;
    EXPECT_EQ(w["gekozen"], "Nog geen documenten voor deze klant.") << w;
}

// An open document shows what it holds now once the main computer is back: the notice
// "online" as the event pump gives it to the page, with the document changed meanwhile.
// The status line of a workstation that lost its main computer names it once: a reason that
// names the main computer is said as it is (in whichever language it came), another after
// "Geen verbinding met de hoofdcomputer: ", and without one that there is no connection.
TEST_F(SchermTest, DeStatusregelNoemtDeHoofdcomputerEenKeer) {
    auto w = waarde(R"(
await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });
const gebeurtenis = p => window.__vz.gebeurtenis('veldorix', JSON.stringify(p));
const uit = [];
for (const fout of ['De hoofdcomputer is niet bereikbaar. Staat hij aan en draait VELDORIX ZEV daar als hoofdcomputer?',
  'The main computer cannot be reached. Is it switched on, with VELDORIX ZEV running there as the main computer?',
  'Het verzoek kwam te laat aan. Staat de klok van deze computer goed?', ' Onleesbaar antwoord via internet. ', '  ', null]) {
  gebeurtenis(fout === null ? { soort: 'offline' } : { soort: 'offline', fout });
  uit.push(document.getElementById('status').textContent);
}
gebeurtenis({ soort: 'online' });
uit.push(document.getElementById('status').textContent);
return uit;)");
    EXPECT_EQ(w, nlohmann::json::parse(R"([
      "De hoofdcomputer is niet bereikbaar. Staat hij aan en draait VELDORIX ZEV daar als hoofdcomputer?",
      "The main computer cannot be reached. Is it switched on, with VELDORIX ZEV running there as the main computer?",
      "Geen verbinding met de hoofdcomputer: Het verzoek kwam te laat aan. Staat de klok van deze computer goed?",
      "Geen verbinding met de hoofdcomputer: Onleesbaar antwoord via internet.",
      "Geen verbinding met de hoofdcomputer.",
      "Geen verbinding met de hoofdcomputer.",
      ""])")) << w.dump();
}

TEST_F(SchermTest, EenOpenDocumentNaDeTerugkeerVanDeHoofdcomputer) {
    auto w = waarde(
        "await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });\n"
        "const k = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;\n"
        "const n = await api('factuur_nieuw', { klantId: k, soort: 0 });\n"
        "const opslaan = async kenmerk => { const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });\n"
        "  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false, kenmerk },\n"
        "    regels: [{ tekst: false, herrekenen: true, omschrijving: 'Werk', hoeveelheid: 1, prijs: 10, pct: 21, korting: 0 }] }); };\n"
        "await opslaan('Oud kenmerk');\n"
        "await Factuur.open({ CardsHandle: n.cardsHandle, FullCardID: '' });\n"
        "await wachtTotRustig();\n"
        "const dlg = () => document.getElementById('factDlg').textContent;\n"
        "const voor = dlg().includes('Oud kenmerk');\n"
        "await opslaan('Nieuw kenmerk');\n"
        "document.dispatchEvent(new CustomEvent('veldorix', { detail: { soort: 'online' } }));\n"
        "await wachtOp(() => dlg().includes('Nieuw kenmerk'));\n"
        "return { voor, open: Factuur.isOpen() }\n");
    EXPECT_EQ(w["voor"], true) << w;
    EXPECT_EQ(w["open"], true) << w;
}

#ifdef VZ_MET_X11
namespace {

using namespace vz::test::venster;

// The page's start has done what it does.
const std::string KLAAR = "await new Promise(r => { if (window.vzKlaar) r(); else document.addEventListener('vz-klaar', r); });\n";

}  // namespace

// The window's close button with unsaved work asks the shell's question first, in the dialog's words:
// "Verder bewerken" keeps the window and the work, "Weggooien" closes it (with the backup on
// closing); without unsaved work it closes at once. Each step that waits for a close gives
// the window a title of its own, by which the test closes it from outside.
TEST_F(SchermTest, VensterSluitenVraagtEerstBijOnopgeslagenWerk) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    XVast vast(x.scherm());
    ASSERT_NE(vast.d, nullptr);
    // The page's last step waits longer than the test: the window closes first, and the run
    // then ends without that step's answer.
    const std::string blijft = "await wachtOp(() => false, 60000); return 'bleef open'\n";
    struct Geval {
        const char* naam;
        std::string voor;    // opens the dialog
        std::string veld;    // the selector of the field the user types in
        std::string vraag;   // the selector of the question's "Verder bewerken"
        std::string bewaard; // after "Verder bewerken": the work is still there
        std::string weg;     // the selector of "Weggooien"
    };
    const std::vector<Geval> gevallen = {
        {"factuur",
         "const k = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;\n"
         "Factuur.nieuw({ KlantID: k }, 0);\n"
         "await wachtOp(() => Factuur._staat.ed && document.querySelector('#factDlg [data-f=omschrijving]'));\n"
         "return 1\n",
         "#factDlg [data-f=omschrijving]",
         ".bevestig .nee",
         "return {regel: document.querySelector('#factDlg [data-f=omschrijving]').value || document.querySelector('#factDlg [data-f=omschrijving]').textContent,"
         " open: Factuur.isOpen(), vraag: document.querySelector('.bevestig') ? 'nog open' : ''}\n",
         ".bevestig .ja"},
        {"bulkmail",
         "Bulkmail.open();\n"
         "await wachtOp(() => document.querySelector('.bm-dlg .bm-tabs [data-tab=\"opstellen\"]'));\n"
         "await wachtTotRustig();\n"
         "document.querySelector('.bm-dlg .bm-tabs [data-tab=\"opstellen\"]').click();\n"
         "await wachtOp(() => document.querySelector('.bm-dlg .bm-onderwerp') && document.querySelector('.bm-dlg .bm-onderwerp').offsetParent);\n"
         "await wachtTotRustig();\n"
         "return 1\n",
         ".bm-dlg .bm-onderwerp",
         ".bevestig .nee",
         "return {regel: document.querySelector('.bm-dlg .bm-onderwerp').value, open: !!document.querySelector('.bm-dlg'),"
         " vraag: document.querySelector('.bevestig') ? 'nog open' : ''}\n",
         ".bevestig .ja"},
    };
    // The field takes the focus as by the user's hand and the keys are typed into it (the
    // browser lets a page hold its close back only after the user did something in it).
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        std::error_code e;
        fs::remove_all(map / "roaming", e);
        fs::remove_all(map / "local", e);
        // Each case shows its own backup on closing.
        std::vector<fs::path> oud;
        for (const auto& f : fs::recursive_directory_iterator(map, fs::directory_options::skip_permission_denied, e))
            if (f.path().filename().string().find(".backup-") != std::string::npos) oud.push_back(f.path());
        for (const auto& f : oud) fs::remove(f, e);
        const std::string focus = nlohmann::json{{"expression", "document.querySelector('" + g.veld + "').focus()"},
                                                 {"userGesture", true}}.dump();
        const std::string tekst =
            KLAAR + g.voor + "---\n@devtools Runtime.evaluate " + focus + "\n---\n" +
            R"(@devtools Input.insertText {"text": "Broodkratten"})" "\n---\n"
            "await wachtTotRustig();\ndocument.title = 'sluit-1';\nreturn document.activeElement.className\n---\n"
            "await wachtOp(() => document.querySelector('" + g.vraag + "'), 60000);\n"
            "const vraag = document.querySelector('" + g.vraag + "').closest('dialog').textContent;\n"
            "document.querySelector('" + g.vraag + "').click();\n"
            "await wachtTotRustig();\n"
            "document.title = 'sluit-2';\nreturn vraag\n---\n" + g.bewaard + "---\n"
            "await wachtOp(() => document.querySelector('" + g.weg + "'), 60000);\n"
            "setTimeout(() => document.querySelector('" + g.weg + "').click(), 0);\nreturn 1\n---\n" + blijft;
        Resultaat r;
        std::thread loop([&] {
            r = stappen(tekst, {"--zichtbaar"}, {{"DISPLAY", x.scherm()}, {"WAYLAND_DISPLAY", std::nullopt}});
        });
        for (const char* titel : {"sluit-1", "sluit-2"})
            EXPECT_TRUE(venster_afwachten([&] { return sluiten_als_vensterbeheer(x.scherm(), titel); }, std::chrono::seconds(90)))
                << titel;
        loop.join();
        std::vector<nlohmann::json> w;
        std::istringstream regels(r.uit);
        for (std::string regel; std::getline(regels, regel);) w.push_back(nlohmann::json::parse(regel, nullptr, false));
        ASSERT_EQ(w.size(), 7u) << r.fout << r.uit;
        EXPECT_NE(w[4].get<std::string>().find("weggooien?"), std::string::npos) << w[4];
        EXPECT_NE(w[4].get<std::string>().find("Verder bewerken"), std::string::npos) << w[4];
        EXPECT_NE(w[5]["regel"].get<std::string>().find("Broodkratten"), std::string::npos) << w[5];
        EXPECT_EQ(w[5]["open"], true) << w[5];
        EXPECT_EQ(w[5]["vraag"], "") << "the question went with its answer";
        // "Weggooien" closed the window: the program ended by itself before the last step's
        // deadline, with the backup of a close.
        EXPECT_EQ(r.fout.find("wachtOp: na 60000 ms"), std::string::npos) << r.fout;
        EXPECT_TRUE(vanzelf_gesloten(r)) << r.code << " " << r.fout;
        EXPECT_TRUE(vz::test::afwachten([&] {
            for (const auto& f : fs::recursive_directory_iterator(map, fs::directory_options::skip_permission_denied, e))
                if (f.path().string().find(".backup-") != std::string::npos) return true;
            return false;
        }, std::chrono::seconds(10))) << "no backup on closing";
    }

    // Without unsaved work the close button closes at once.
    fs::remove_all(map / "roaming");
    fs::remove_all(map / "local");
    Resultaat r;
    std::thread loop([&] {
        r = stappen(KLAAR + "document.title = 'sluit-1';\nreturn 1\n---\n" + blijft, {"--zichtbaar"},
                    {{"DISPLAY", x.scherm()}, {"WAYLAND_DISPLAY", std::nullopt}});
    });
    EXPECT_TRUE(venster_afwachten([&] { return sluiten_als_vensterbeheer(x.scherm(), "sluit-1"); }, std::chrono::seconds(90)));
    loop.join();
    EXPECT_EQ(r.uit, "1\n") << r.fout;
    EXPECT_TRUE(vanzelf_gesloten(r)) << r.code << " " << r.fout;
}

// The window comes back at the size it was left in: made smaller by the user (here as by a
// window manager, from outside), closed, and started again.
TEST_F(SchermTest, VensterKomtTerugInZijnMaat) {
    VZ_PROGRAMMA_VEREIST("Xvfb");
    EigenXvfb x;
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    XVast vast(x.scherm());
    ASSERT_NE(vast.d, nullptr);
    const Omgeving zichtbaar = {{"DISPLAY", x.scherm()}, {"WAYLAND_DISPLAY", std::nullopt}};
    const fs::path stand = map / "roaming/nl.veldorix.zev/venster.json";
    Resultaat eerste;
    std::thread loop([&] {
        eerste = stappen(KLAAR + "const b = window.outerWidth;\ndocument.title = 'maat-1';\nreturn b\n---\n"
                         "await wachtOp(() => window.outerWidth === 1100 && window.outerHeight === 700, 60000);\nreturn 1\n---\n"
                         "await wachtOp(() => false, 60000); return 'bleef open'\n",
                         {"--zichtbaar"}, zichtbaar);
    });
    EXPECT_TRUE(venster_afwachten(
        [&] { return met_venster(x.scherm(), "maat-1", [](Display* d, Window w) { XResizeWindow(d, w, 1100, 700); }); },
        std::chrono::seconds(90)));
    // Kept once the size settled; then the window is closed as by its close button.
    EXPECT_TRUE(vz::test::afwachten([&] {
        std::ifstream in(stand);
        std::string t((std::istreambuf_iterator<char>(in)), {});
        return t.find("\"breedte\":1100") != std::string::npos;
    }, std::chrono::seconds(60))) << "no venster.json";
    EXPECT_TRUE(sluiten_als_vensterbeheer(x.scherm(), "maat-1"));
    loop.join();
    EXPECT_EQ(eerste.uit, "1440\n1\n") << eerste.fout;
    EXPECT_TRUE(vanzelf_gesloten(eerste)) << eerste.code << " " << eerste.fout;

    auto tweede = stappen(KLAAR + "return [window.outerWidth, window.outerHeight]\n", {"--zichtbaar"}, zichtbaar);
    ASSERT_EQ(tweede.code, 0) << tweede.fout;
    EXPECT_EQ(tweede.uit, "[1100,700]\n");
}
#endif
