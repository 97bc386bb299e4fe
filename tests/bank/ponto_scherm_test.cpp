// The Ponto link through the real window: the page calls invoke('ponto', …) while this test
// plays the browser, then stores the fetched bookings with api('bank_opslaan').
#include <stdlib.h>

#include <gtest/gtest.h>

#include <future>

#include "hulp.h"
#include "ponto_nep.h"

using vz::Json;
using vz::test::CONNECT;

namespace {

// Runs the script in the real program (hidden window); gives its JSON value.
Json in_het_venster(const std::string& script, const vzt::TijdelijkeMap& map, int* status) {
    // This path goes between single quotes in the shell command below, so it may not contain a
    // single quote itself.
    const std::string m = map.pad.string();
    ::setenv("VZ_SCRIPT", script.c_str(), 1);
    // The script travels in an environment variable and the shell expands it inside double quotes,
    // so quotes in the JavaScript need no escaping. The data, home and temp folders all point into
    // the map of the test, and stderr goes to fout.txt so that stdout holds only the JSON to
    // parse.
    std::string uit = vzt::uitvoeren("env -u XDG_RUNTIME_DIR -u VELDORIX_DB -u DBUS_SESSION_BUS_ADDRESS "
                                     "VELDORIX_VENSTER=verborgen APPDATA='" + m + "/roaming' LOCALAPPDATA='" + m +
                                         "/local' HOME='" + m + "' TMPDIR='" + m + "' '" + VZ_SCHERMTEST +
                                         "' \"$VZ_SCRIPT\" 2>'" + m + "/fout.txt'",
                                     status);
    ::unsetenv("VZ_SCRIPT");
    // With exceptions off, output that is not JSON gives a discarded value. That is not an object,
    // so the is_object check of the caller fails and shows fout.txt.
    return Json::parse(uit, nullptr, false);
}

}  // namespace

// Bert gets a role with level 1 on Bank, which lets him look but not change. 'status' and
// 'annuleer' still work for him, while the three actions that change the link are refused before
// anything goes out.
TEST(PontoScherm, ZonderBank2AlleenStatusEnAnnuleer) {
    vz::test::PontoOmgeving o;
    vzt::TijdelijkeMap map;
    int status = -1;
    // The helper p turns a rejected call into its text, so a refusal becomes a value in the result
    // and the loop goes on to the next action.
    Json j = in_het_venster(R"(
        const c = (cmd, args = {}) => invoke('call', {cmd, args, taal: 'en'});
        const p = (actie, taal = 'en') => invoke('ponto', {actie, args: {}, taal}).then(v => v, e => String(e));
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1'}});
        const rol = await c('rol_opslaan', {rol: {naam: 'Bank kijken', rechten: {onderdelen: {bank: 1}}}});
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Bert', loginNaam: 'bert', rolId: rol.id, wachtwoord: 'geheim2'}});
        await c('afmelden');
        await c('aanmelden', {loginNaam: 'bert', wachtwoord: 'geheim2'});
        const uit = {};
        for (const a of ['status', 'annuleer', 'koppel', 'ophalen', 'ontkoppel', 'Status']) uit[a] = await p(a);
        uit.duits = await p('koppel', 'de');
        return uit;)", map, &status);
    ASSERT_EQ(status, 0) << vzt::lees(map / "fout.txt");
    ASSERT_TRUE(j.is_object()) << vzt::lees(map / "fout.txt");
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["status"], Json::parse(R"({"gekoppeld":false,"bezig":false})"));
    EXPECT_EQ(j["annuleer"], nullptr);
    for (const char* a : {"koppel", "ophalen", "ontkoppel"}) {
        EXPECT_EQ(j[a], "You may only view Bank, not change it. Ask the administrator for more rights (Settings → Users).")
            << a;
    }
    EXPECT_EQ(j["duits"], "Sie dürfen Bank nur ansehen, nicht ändern. Bitten Sie den Administrator um mehr Rechte "
                          "(Einstellungen → Benutzer).");
    // Action names are case sensitive, and this message stays Dutch although the page asked for
    // English.
    EXPECT_EQ(j["Status"], "Onbekende Ponto-actie: Status");
    EXPECT_TRUE(o.nep.verzoeken().empty()) << "nothing reached Ponto";
    EXPECT_FALSE(std::filesystem::exists(o.map / "inlogadres.txt"));
}

TEST(PontoScherm, KoppelenOphalenEnOpslaanVanafDePagina) {
    vz::test::PontoOmgeving o;
    const std::string id = "0b9d5b6c-1111-4a2b-9c3d-aaaaaaaaaaaa";
    o.nep.pagina(std::string(CONNECT) + "/accounts",
                 Json{{"data", Json::array({{{"id", id}, {"attributes", {{"reference", "NL91ABNA0417164300"}}}}})}});
    // The date in this address is the 'vanaf' that the script passes to 'ophalen'.
    o.nep.pagina(std::string(CONNECT) + "/accounts/" + id +
                     "/transactions?page[limit]=100&filter[executionDate][gte]=2026-01-01",
                 Json{{"data", Json::array({{{"id", "t1"},
                                             {"attributes",
                                              {{"valueDate", "2026-01-05"},
                                               {"amount", -12.5},
                                               {"currency", "EUR"},
                                               {"remittanceInformation", "Huur"}}}}})}});
    vzt::TijdelijkeMap map;
    const std::string m = map.pad.string();
    // The order matters: 'ophalen' comes first without a link and must fail, then 'koppel' waits
    // for the browser, and only after that can the bookings be fetched. The same bookings are
    // stored twice to show that the second time adds nothing.
    const std::string script = R"(
        const p = (actie, args = {}, taal = 'en') => invoke('ponto', {actie, args, taal}).then(v => v, e => String(e));
        const voor = await p('status');
        const onbekend = await p('Status');
        const duits = await p('ophalen', {}, 'de');
        const koppel = await p('koppel', {}, 'de');
        const na = await p('status');
        const opgehaald = await p('ophalen', {vanaf: '2026-01-01'});
        const eerst = await api('bank_opslaan', {transacties: opgehaald.transacties});
        const dan = await api('bank_opslaan', {transacties: opgehaald.transacties});
        const weg = await p('ontkoppel');
        return {voor, onbekend, duits, koppel, na, eerst, dan, weg};)";
    ::setenv("VZ_SCRIPT", script.c_str(), 1);
    // The program runs on its own thread because 'koppel' does not return until the browser has
    // come back, and this thread has to play that browser. VZ_SCRIPT is set before the thread
    // starts and removed after it ends.
    auto klaar = std::async(std::launch::async, [&] {
        int status = -1;
        std::string uit = vzt::uitvoeren("env -u XDG_RUNTIME_DIR -u VELDORIX_DB -u DBUS_SESSION_BUS_ADDRESS "
                                         "VELDORIX_VENSTER=verborgen APPDATA='" + m + "/roaming' LOCALAPPDATA='" + m +
                                             "/local' HOME='" + m + "' TMPDIR='" + m + "' '" + VZ_SCHERMTEST +
                                             "' \"$VZ_SCRIPT\" 2>'" + m + "/fout.txt'",
                                         &status);
        return std::make_pair(status, uit);
    });
    // The browser: back with the state of the sign-in address and a code.
    const std::string state = o.state();
    if (!state.empty()) {
        auto terug = o.terug("/?state=" + state + "&code=code-1");
        ASSERT_TRUE(terug);
        // The page in the browser follows the language of the 'koppel' call, which was German,
        // although other calls in the script use English.
        EXPECT_NE(terug->body.find("<h2>Ponto ist verbunden</h2>"), std::string::npos) << terug->body;
    }
    // Wait for the program before the checks on state and status, so that fout.txt is complete
    // when a failure prints it.
    auto [status, uit] = klaar.get();
    ::unsetenv("VZ_SCRIPT");
    ASSERT_FALSE(state.empty()) << vzt::lees(map / "fout.txt");
    ASSERT_EQ(status, 0) << vzt::lees(map / "fout.txt");
    auto j = Json::parse(uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << uit;
    EXPECT_EQ(j["voor"], Json::parse(R"({"gekoppeld":false,"bezig":false})"));
    EXPECT_EQ(j["onbekend"], "Onbekende Ponto-actie: Status");
    EXPECT_EQ(j["duits"], "Ponto ist nicht verbunden.");
    EXPECT_EQ(j["koppel"], Json::parse(R"({"gekoppeld":true,"bezig":false})"));
    EXPECT_EQ(j["na"], Json::parse(R"({"gekoppeld":true,"bezig":false})"));
    EXPECT_EQ(j["eerst"]["nieuw"], 1) << j;
    // The one booking, t1, counted as 'nieuw' the first time and counts as 'al' now.
    EXPECT_EQ(j["dan"]["al"], 1) << j;
    EXPECT_EQ(j["weg"], Json::parse(R"({"gekoppeld":false,"bezig":false})"));
    auto token = o.nep.verzoeken("token");
    // One sign-in exchanges its code once; the later fetch does not ask for tokens with a code
    // again.
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0]["code"], "code-1");
}
