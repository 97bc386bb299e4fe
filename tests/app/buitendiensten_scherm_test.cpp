// The outside-service commands and crash reports through the real window: the page calls
// invoke(…) in the real program, whose report service is a stand-in on this computer.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kern/taal.h"
#include "meldpunt.h"
#include "netns.h"
#include "platform/route.h"
#include "schermtest.h"

namespace fs = std::filesystem;
using vz::Json;

namespace {

// A folder of the test's own under the system's temporary directory, gone again with the object.
// Pass it by reference: a copy would delete the folder at its own end while the original still
// points to it.
struct Map {
    fs::path pad;
    Map() {
        std::string s = (fs::temp_directory_path() / "vz-buitendienst-scherm-XXXXXX").string();
        pad = ::mkdtemp(s.data());
    }
    // The error_code form of remove_all keeps a failing removal from throwing out of a destructor,
    // which would end the whole test program.
    ~Map() {
        std::error_code ec;
        fs::remove_all(pad, ec);
    }
    fs::path crashmap() const { return pad / "roaming/nl.veldorix.zev/crashrapporten"; }
};

// Runs one script in the real program on folder m, with `extra` as NAME=value settings. A non-zero
// exit code gives a null Json and unreadable output a discarded one, so the caller's is_object or
// is_array check catches both; `fout` then tells why.
Json draaien(const Map& m, const std::string& script, const std::vector<std::string>& extra, std::string& fout) {
    auto r = vz::toets::schermtest_draaien(m.pad, {script}, extra);
    fout = r.fout;
    if (r.code != 0) return Json();
    return Json::parse(r.uit, nullptr, false);
}

}  // namespace

TEST(BuitendienstScherm, DeVijfCommandosEnCrashrapportenDoorHetVenster) {
    vz::test::Meldpunt dienst;  // takes nothing: the installation notice stays queued
    dienst.antwoorden(500);
    Map m;
    const std::vector<std::string> omgeving{"VELDORIX_API=" + dienst.adres(), "VELDORIX_CRASHTEST=1"};
    std::string fout;
    // In the script, `i` turns a rejection into its text, so a refused command becomes a value to
    // compare. `c` catches nothing: a failing preparation step ends the script. The listener is
    // added after 'melden' and before 'test', so the event it waits for is the one from the test
    // crash. The switch to bert comes last, because the Ponto calls must run with his rights.
    Json j = draaien(m, R"(
        const i = (cmd, args) => invoke(cmd, args).then(v => v, e => String(e));
        const c = (cmd, args = {}) => invoke('call', {cmd, args, taal: 'en'});
        const uit = {};
        uit.google = await i('google', {actie: 'Status', args: {}, taal: 'de'});
        uit.melden = await i('crashrapport', {actie: 'melden'});
        let gebeurtenis = null;
        document.addEventListener('crashrapport', e => { gebeurtenis = e.detail; }, {once: true});
        uit.test = await i('crashrapport', {actie: 'test', taal: 'en'});
        uit.gebeurtenis = await wachtOp(() => gebeurtenis).catch(() => 'geen');
        uit.wachtend = await i('crashrapport', {actie: 'wachtend'});
        uit.talen = await Promise.all(['en', 'de', 'nl'].map(taal =>
            i('crashrapport', {actie: 'versturen', args: {id: 'a/b'}, taal})));
        // Ponto for a user who may only look at the bank.
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Anna', loginNaam: 'anna', rolId: 1, wachtwoord: 'geheim1'}});
        const rol = await c('rol_opslaan', {rol: {naam: 'Bank kijken', rechten: {onderdelen: {bank: 1}}}});
        await c('gebruiker_opslaan', {gebruiker: {naam: 'Bert', loginNaam: 'bert', rolId: rol.id, wachtwoord: 'geheim2'}});
        await c('afmelden');
        await c('aanmelden', {loginNaam: 'bert', wachtwoord: 'geheim2'});
        uit.ponto = {};
        for (const a of ['status', 'annuleer', 'koppel', 'ophalen', 'ontkoppel', 'wissen'])
            uit.ponto[a] = await i('ponto', {actie: a, args: {}, taal: 'en'});
        return uit;)",
                     omgeving, fout);
    // Stops here when the script did not finish, before the lookups below use a value that is no
    // object.
    ASSERT_TRUE(j.is_object()) << fout;
    SCOPED_TRACE(j.dump(1));
    EXPECT_EQ(j["google"], "Onbekende Google-actie: Status");
    ASSERT_TRUE(j["melden"].is_object()) << "crashrapport without args: null reaches the action";
    EXPECT_NE(j["melden"]["tekst"].get<std::string>().find("exception class    : JavaScript Error\n"), std::string::npos);
    EXPECT_NE(j["test"].get<std::string>().find("panicked"), std::string::npos);
    // When no event comes, the script fills in the text 'geen', which is not an object and fails
    // here.
    ASSERT_TRUE(j["gebeurtenis"].is_object()) << "the new report is offered to the window";
    EXPECT_NE(j["gebeurtenis"]["tekst"].get<std::string>().find("Testcrash van VELDORIX ZEV (kan weg)"),
              std::string::npos);
    ASSERT_TRUE(j["wachtend"].is_array());
    // One report from 'melden' and one from 'test'.
    EXPECT_EQ(j["wachtend"].size(), 2u);
    // Promise.all keeps the order of its input, so the texts stand as en, de, nl whichever call
    // ends first.
    EXPECT_EQ(j["talen"], (Json{"Unknown report.", "Unbekannter Bericht.", "Onbekend rapport."}));
    // Bert has bank level 1, and asking the status is still allowed.
    EXPECT_EQ(j["ponto"]["status"], Json::parse(R"({"gekoppeld":false,"bezig":false})"));
    EXPECT_EQ(j["ponto"]["annuleer"], nullptr);
    for (const char* a : {"koppel", "ophalen", "ontkoppel"})
        EXPECT_EQ(j["ponto"][a],
                  "You may only view Bank, not change it. Ask the administrator for more rights (Settings → Users).")
            << a;
    // An unknown action is named as such even for a user without the right: the name is looked at
    // before the right.
    EXPECT_EQ(j["ponto"]["wissen"], "Onbekende Ponto-actie: wissen");
    for (const auto& o : dienst.ontvangen()) EXPECT_FALSE(o.heeft_veld) << "no report left without consent";

    // The first start queued the installation notice (the service took nothing).
    auto melding = Json::parse(vz::toets::bestand_lezen(m.crashmap() / "installatie-melden.json"), nullptr, false);
    ASSERT_TRUE(melding.is_object());
    EXPECT_EQ(melding["modus"], "alleen");
    EXPECT_EQ(melding["structuur"], 39);
    // A second start (still without database.json) queues none.
    fs::remove(m.crashmap() / "installatie-melden.json");
    // Same folder, so this start meets what the first one left behind. The script's 1 proves that
    // the program really ran; without it a failed start would also leave no notice and pass the
    // check below.
    j = draaien(m, "return 1", omgeving, fout);
    EXPECT_EQ(j, 1) << fout;
    EXPECT_FALSE(fs::exists(m.crashmap() / "installatie-melden.json"));
}

TEST(BuitendienstScherm, FactuurLezenZonderDatabaseOfKoppeling) {
    // A workstation without a working link opens the Connection dialog, which searches the
    // network for main computers: only in a network of the test's own.
    VZ_EIGEN_NETWERK();
    vz::test::Meldpunt dienst;
    Map m;
    fs::create_directories(m.pad / "roaming/nl.veldorix.zev");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program starts and reads it.
    std::ofstream(m.pad / "roaming/nl.veldorix.zev/verbinding.json") << R"({"modus":"werkplek"})";
    std::string fout;
    // The first call sends bedrijf as null and the second leaves it out; both must get past the
    // argument check and end in the same message, each in the language of its own call.
    Json j = draaien(m, R"(
        const i = (cmd, args) => invoke(cmd, args).then(v => v, e => String(e));
        return [await i('factuur_lezen', {bedrijf: null, mediatype: 'application/pdf', data: 'JVBERi0=', taal: 'en'}),
                await i('factuur_lezen', {mediatype: 'application/pdf', data: 'JVBERi0=', taal: 'de'})];)",
                     {"VELDORIX_API=" + dienst.adres()}, fout);
    ASSERT_TRUE(j.is_array()) << fout;
    // The expected text comes from the function the program itself uses, so rewording the message
    // does not break this test; what counts is the language.
    EXPECT_EQ(j[0], vz::met_taal(vz::EN, [] { return vz::niet_gekoppeld_tekst(); }));
    EXPECT_EQ(j[1], vz::met_taal(vz::DE, [] { return vz::niet_gekoppeld_tekst(); }));
    for (const auto& o : dienst.ontvangen())
        EXPECT_EQ(o.inhoud.find("factuur_lezen"), std::string::npos) << "nothing went to the recognition service";
    EXPECT_FALSE(fs::exists(m.crashmap() / "installatie-melden.json")) << "a workstation makes no database";
}
