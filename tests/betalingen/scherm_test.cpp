// Through the real window: the page registers a payment and reads the overview with api().
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "nepmollie.h"
#include "tools/nepdiensten.h"
#include "schermtest.h"
#include "testdb.h"
#include "vz/versie.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// A folder of its own with a copy of a new database holding company 1, customer 3 and invoice
// 1 of 100.00; `vooraf` adds rows before the copy is closed.
struct SchermMap {
    fs::path map, db;
    template <class F>
    explicit SchermMap(F&& vooraf) {
        std::string sjabloon = (fs::temp_directory_path() / "vz-betalingen-scherm-XXXXXX").string();
        map = ::mkdtemp(sjabloon.data());
        db = map / "veldorix.sqlite";
        vz::test::TestDb t;
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
        t.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Klant BV"}});
        t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 3}, {"CompanyID", 1}, {"CardType", 0},
                        {"CardStatus", 0}, {"CardID", 1}, {"FullCardID", "F-1"}, {"CardDatum", "2024-05-01"},
                        {"TotaalBedragInclBTW", 100.0}});
        vooraf(t.db);
        { Db dicht = std::move(t.db); }  // closed: everything is in the main file
        fs::copy_file(t.pad, db);
    }
    ~SchermMap() {
        std::error_code ec;
        fs::remove_all(map, ec);
    }

    // Runs the script in the real program through the screen-test tool: the program's own
    // folders and its database inside this folder, `extra` variables set, the rest of the
    // environment as this process has it except the names in `weg`. The script's answer, or a
    // failure with what the tool wrote.
    ::testing::AssertionResult draaien(const std::string& script, Json& antwoord,
                                       const std::vector<std::string>& extra = {},
                                       const std::vector<std::string_view>& weg = {}) {
        std::vector<std::string> omgeving{"VELDORIX_DB=" + db.string()};
        omgeving.insert(omgeving.end(), extra.begin(), extra.end());
        auto r = toets::schermtest_draaien(map, {script}, omgeving, weg);
        if (r.code != 0) return ::testing::AssertionFailure() << r.fout;
        antwoord = Json::parse(r.uit, nullptr, false);
        if (!antwoord.is_object()) return ::testing::AssertionFailure() << r.uit << r.fout;
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST(BetalingenScherm, RegistrerenEnLezenViaDePagina) {
    SchermMap m([](Db&) {});
    Json a;
    ASSERT_TRUE(m.draaien(R"(
      await api('betaling_registreren', {cardsHandle: 1, bedrag: 40.00, datum: '2024-06-01'});
      return await api('betalingen', {cardsHandle: 1});)",
                          a));
    EXPECT_EQ(a["factuur"]["openstaand"], 60.0);
    EXPECT_EQ(a["factuur"]["status"], 9);
    ASSERT_EQ(a["betalingen"].size(), 1u);
    EXPECT_EQ(a["betalingen"][0]["bedrag"], 40.0);
    EXPECT_EQ(a["betalingen"][0]["via"], "Bank") << "the new database's default method";
}

// Through the real window: while Mollie keeps a refresh waiting, another opdracht answers.
TEST(BetalingenScherm, MollieWachtHoudtDePaginaNietOp) {
    vz::test::NepMollie nep;
    nep.toevoegen("pl_1", "100.00");
    SchermMap m([](Db& db) {
        // A taken-over key: the program moves it into its own (file) credential store.
        ASSERT_TRUE(db.exec("UPDATE mollie SET IsActief = 1, SleutelUitVeldorix = '" + vz::test::TESTSLEUTEL + "'"));
        ASSERT_TRUE(db.exec("INSERT INTO betaallinks (CardsHandle, MollieID, Status, Bedrag) VALUES (1, 'pl_1', "
                            "'open', 100)"));
    });
    nep.hangen = true;
    // Mollie answers once the page has had the other answer: it then asks the maker's
    // stand-in to look up "mollie-los" (or after a minute, should that never come).
    vz::test::Nepdiensten dienst;
    std::thread los([&] {
        vz::test::afwachten(
            [&] {
                const auto v = dienst.verzoeken();
                return std::any_of(v.begin(), v.end(), [](const auto& w) { return w.inhoud.find("mollie-los") != std::string::npos; });
            },
            std::chrono::seconds(60));
        nep.hangen = false;
    });
    Json a;
    // Without a session bus the key goes to the private file store, never the user's keyring.
    auto gelukt = m.draaien(R"(
      const volgorde = [];
      const ververs = api('mollie_bijwerken', {cardsHandle: 1, stil: false})
        .then(a => { volgorde.push('mollie'); return a; }, e => { volgorde.push('mollie'); return String(e); });
      await api('db_info', {});
      volgorde.push('db_info');
      await invoke('kvk', {actie: 'zoeken', args: {land: 'NL', naam: 'mollie-los'}, taal: 'nl'}).catch(() => {});
      const a = await ververs;
      return {volgorde, bijgewerkt: a.bijgewerkt};)",
                            a, {"VELDORIX_MOLLIE_API=" + nep.basis(), "VELDORIX_API=" + dienst.adres() + "/veldorix-api/index.php"},
                            {"DBUS_SESSION_BUS_ADDRESS", "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY"});
    los.join();
    ASSERT_TRUE(gelukt);
    EXPECT_EQ(a["volgorde"], (Json{"db_info", "mollie"})) << a;
    EXPECT_EQ(a["bijgewerkt"], 1) << a;
    EXPECT_EQ(nep.agent, "VELDORIX ZEV/" + std::string(vz::PROGRAMMA_VERSIE + 1));
}
