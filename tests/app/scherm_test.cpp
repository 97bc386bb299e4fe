// Screen tests: the real program, headless, driven through the screen-test tool; each
// proves the road page -> binding -> back end -> page.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "db/db.h"
#include "vz/versie.h"

namespace fs = std::filesystem;

namespace {

struct Resultaat {
    int code = -1;
    std::string uit, fout;
};

// Runs argv with the environment of `map`, collecting both streams.
Resultaat draaien(const std::vector<std::string>& argv, const fs::path& map, int stoppen_na_ms = 0) {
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
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    ::close(uit[1]);
    ::close(fout[1]);
    if (stoppen_na_ms > 0) {
        // Stopped once it is up: the database of the first start is locked by it.
        fs::path slot = map / "local/VELDORIX/ZEV/veldorix.sqlite-kern";
        for (int i = 0; i < 600 && !fs::exists(slot); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(stoppen_na_ms));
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

}  // namespace

class SchermTest : public ::testing::Test {
protected:
    fs::path map;
    void SetUp() override {
        std::string s = "/tmp/vz-scherm-XXXXXX";
        map = ::mkdtemp(s.data());
    }
    void TearDown() override { fs::remove_all(map); }
    Resultaat scherm(const std::string& script) { return draaien({VZ_SCHERMTEST, script}, map); }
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
    // The takeover is not in this version: one failure line, no report, exit code 1.
    EXPECT_EQ(r.code, 1) << r.fout;
    EXPECT_EQ(r.fout, "FOUT: Gegevens overnemen kan deze versie nog niet.\n");
    EXPECT_EQ(r.uit, "");
    EXPECT_FALSE(fs::exists(map / "local/nl.veldorix.zev")) << "no window, no browser profile";
    EXPECT_FALSE(fs::exists(map / "roaming/nl.veldorix.zev")) << "no data folder";
}

TEST_F(SchermTest, ImporteerMetEenArgumentStartHetProgramma) {
    auto r = draaien({VZ_PROGRAMMA, "--importeer", (map / "bron.sqlite").string()}, map, 500);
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

TEST_F(SchermTest, OnleesbareDatabaseLaatEenCrashrapport) {
    fs::path rapporten = map / "roaming/nl.veldorix.zev/crashrapporten";
    auto tel_rapporten = [&](const std::string& soort) {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(rapporten, ec)) {
            if (e.path().extension() != ".json" || e.path().filename() == "gezien.json") continue;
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
      for (let i = 0; i < 600; i++) {
        const r = await c('db_info');
        if (r !== 'ok') { uit.uitgezet = r; break; }
        await new Promise(k => setTimeout(k, 50));
      }
      return uit;)");
    klaar = true;
    uitzetten.join();
    ASSERT_TRUE(j.is_object()) << j.dump();
    const std::string niet = "NIET_AANGEMELD: Meld je eerst aan.";
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["zonderGebruikers"], "Onbekend commando: klanten") << "the gate let it through";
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
