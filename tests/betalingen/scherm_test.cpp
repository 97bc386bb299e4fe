// Through the real window: the page registers a payment and reads the overview with api().
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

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
