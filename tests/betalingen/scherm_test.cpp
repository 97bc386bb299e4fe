// Through the real window: the page registers a payment and reads the overview with api().
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "nepmollie.h"
#include "testdb.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace vz;

TEST(BetalingenScherm, RegistrerenEnLezenViaDePagina) {
    std::string sjabloon = (fs::temp_directory_path() / "vz-betalingen-scherm-XXXXXX").string();
    fs::path map = ::mkdtemp(sjabloon.data());
    fs::path db = map / "veldorix.sqlite";
    {
        vz::test::TestDb t;
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
        t.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Klant BV"}});
        t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 3}, {"CompanyID", 1}, {"CardType", 0},
                        {"CardStatus", 0}, {"CardID", 1}, {"FullCardID", "F-1"}, {"CardDatum", "2024-05-01"},
                        {"TotaalBedragInclBTW", 100.0}});
        { Db dicht = std::move(t.db); }  // closed: everything is in the main file
        fs::copy_file(t.pad, db);
    }
    // The program's own folders and its database, all inside the test's folder; the rest of
    // the environment as this process has it.
    std::vector<std::string> omgeving{"APPDATA=" + (map / "roaming").string(), "LOCALAPPDATA=" + (map / "local").string(),
                                      "HOME=" + map.string(), "TMPDIR=" + map.string(), "VELDORIX_DB=" + db.string()};
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        std::string_view naam = v.substr(0, v.find('='));
        if (naam != "APPDATA" && naam != "LOCALAPPDATA" && naam != "HOME" && naam != "TMPDIR" &&
            naam != "VELDORIX_DB" && naam != "XDG_RUNTIME_DIR")
            omgeving.emplace_back(v);
    }
    std::vector<char*> envp;
    for (auto& e : omgeving) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string script = R"(
      await api('betaling_registreren', {cardsHandle: 1, bedrag: 40.00, datum: '2024-06-01'});
      return await api('betalingen', {cardsHandle: 1});)";
    fs::path uit = map / "uit.json", fout = map / "fout.txt";
    posix_spawn_file_actions_t acties;
    posix_spawn_file_actions_init(&acties);
    posix_spawn_file_actions_addopen(&acties, 1, uit.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acties, 2, fout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(VZ_SCHERMTEST), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VZ_SCHERMTEST, &acties, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&acties);
    int st = 0;
    ::waitpid(pid, &st, 0);

    auto lees = [](const fs::path& p) {
        std::ostringstream s;
        s << std::ifstream(p).rdbuf();
        return s.str();
    };
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << lees(fout);
    Json a = Json::parse(lees(uit), nullptr, false);
    ASSERT_TRUE(a.is_object()) << lees(uit) << lees(fout);
    EXPECT_EQ(a["factuur"]["openstaand"], 60.0);
    EXPECT_EQ(a["factuur"]["status"], 9);
    ASSERT_EQ(a["betalingen"].size(), 1u);
    EXPECT_EQ(a["betalingen"][0]["bedrag"], 40.0);
    EXPECT_EQ(a["betalingen"][0]["via"], "Bank") << "the new database's default method";
    fs::remove_all(map);
}

// Through the real window: while Mollie keeps a refresh waiting, another opdracht answers.
TEST(BetalingenScherm, MollieWachtHoudtDePaginaNietOp) {
    vz::test::NepMollie nep;
    nep.toevoegen("pl_1", "100.00");
    std::string sjabloon = (fs::temp_directory_path() / "vz-mollie-scherm-XXXXXX").string();
    fs::path map = ::mkdtemp(sjabloon.data());
    fs::path db = map / "veldorix.sqlite";
    {
        vz::test::TestDb t;
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
        t.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Klant BV"}});
        t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 3}, {"CompanyID", 1}, {"CardType", 0},
                        {"CardStatus", 0}, {"CardID", 1}, {"FullCardID", "F-1"}, {"CardDatum", "2024-05-01"},
                        {"TotaalBedragInclBTW", 100.0}});
        // A taken-over key: the program moves it into its own (file) credential store.
        ASSERT_TRUE(t.db.exec("UPDATE mollie SET IsActief = 1, SleutelUitVeldorix = '" + vz::test::TESTSLEUTEL + "'"));
        ASSERT_TRUE(t.db.exec("INSERT INTO betaallinks (CardsHandle, MollieID, Status, Bedrag) VALUES (1, 'pl_1', "
                              "'open', 100)"));
        { Db dicht = std::move(t.db); }
        fs::copy_file(t.pad, db);
    }
    std::vector<std::string> omgeving{"APPDATA=" + (map / "roaming").string(), "LOCALAPPDATA=" + (map / "local").string(),
                                      "HOME=" + map.string(), "TMPDIR=" + map.string(), "VELDORIX_DB=" + db.string(),
                                      "VELDORIX_MOLLIE_API=" + nep.basis()};
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        std::string_view naam = v.substr(0, v.find('='));
        // Without a session bus the key goes to the private file store, never the user's keyring.
        if (naam != "APPDATA" && naam != "LOCALAPPDATA" && naam != "HOME" && naam != "TMPDIR" &&
            naam != "VELDORIX_DB" && naam != "XDG_RUNTIME_DIR" && naam != "DBUS_SESSION_BUS_ADDRESS" &&
            naam != "VELDORIX_MOLLIE_API" && !naam.ends_with("_proxy") && !naam.ends_with("_PROXY"))
            omgeving.emplace_back(v);
    }
    std::vector<char*> envp;
    for (auto& e : omgeving) envp.push_back(e.data());
    envp.push_back(nullptr);

    nep.hangen = true;
    std::thread los([&] {
        // Mollie answers 3 s after it was first asked (or gives up waiting after 60 s).
        for (int i = 0; i < 6000 && nep.gevraagd().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        nep.hangen = false;
    });
    const std::string script = R"(
      const volgorde = [];
      const ververs = api('mollie_bijwerken', {cardsHandle: 1, stil: false})
        .then(a => { volgorde.push('mollie'); return a; }, e => { volgorde.push('mollie'); return String(e); });
      await api('db_info', {});
      volgorde.push('db_info');
      const a = await ververs;
      return {volgorde, bijgewerkt: a.bijgewerkt};)";
    fs::path uit = map / "uit.json", fout = map / "fout.txt";
    posix_spawn_file_actions_t acties;
    posix_spawn_file_actions_init(&acties);
    posix_spawn_file_actions_addopen(&acties, 1, uit.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acties, 2, fout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(VZ_SCHERMTEST), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VZ_SCHERMTEST, &acties, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&acties);
    int st = 0;
    ::waitpid(pid, &st, 0);
    los.join();

    auto lees = [](const fs::path& p) {
        std::ostringstream s;
        s << std::ifstream(p).rdbuf();
        return s.str();
    };
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << lees(fout);
    Json a = Json::parse(lees(uit), nullptr, false);
    ASSERT_TRUE(a.is_object()) << lees(uit) << lees(fout);
    EXPECT_EQ(a["volgorde"], (Json{"db_info", "mollie"})) << a;
    EXPECT_EQ(a["bijgewerkt"], 1) << a;
    EXPECT_EQ(nep.agent, "VELDORIX ZEV/2027.1.6");
    fs::remove_all(map);
}
