// A sealed request captured on its way through the mailbox and handed in again after the
// main computer restarted: the real program, started twice on one data folder and database,
// answers it once. The test plays the workstation itself, so that it can post the very same
// frame twice. Headless through the screen-test tool in a network namespace of the test's
// own, with the file credential store.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "gereedschap.h"
#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/hex.h"
#include "netns.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "overname/nieuw.h"
#include "programmamap.h"
#include "schermstappen.h"
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"
#include "vz/versie.h"
#include "koppelstappen.h"

using vz::toets::SJson;
using vz::toets::ZONDER_SLEUTELRING;

namespace {

using vz::toets::KLAAR;

namespace fs = std::filesystem;

const std::string TOKEN = std::string(64, 'b');
const std::string HUB = "123456789";

const std::string NAMEN = R"(
const namen = async () => { try { return toObjects(await api('klanten', {})).map(k => k.Bedrijfsnaam).sort(); } catch (e) { return null; } };
)";

// The customers once `naam` is among them.
std::string wacht_op(const std::string& naam) {
    return NAMEN + "return await wacht(async () => { const n = await namen(); return n && n.includes('" + naam +
           "') ? n : null; }, 85000);";
}

// The frame the linked workstation posts: its short id, then the request sealed for the hub
// and the request id.
std::string frame(const std::string& id, const SJson& klant) {
    const SJson v = {{"a", TOKEN},
                     {"b", SJson{{"klant", klant}}.dump()},
                     {"id", id},
                     {"m", "POST"},
                     {"p", "/api/klant_save?taal=nl"},
                     {"s", "s1"},
                     {"t", vz::nu_unix()},
                     {"v", vz::PROGRAMMA_VERSIE}};
    const std::string tekst = v.dump();
    auto dicht = vz::versleutelen(vz::relay_sleutel(TOKEN), vz::bytes_van(vz::relay_extra(HUB, id, vz::RICHTING_VRAAG)),
                                  vz::bytes_van(tekst));
    std::string f(1, '\x10');
    f += vz::hub_id_kort(TOKEN);
    f.append(dicht->begin(), dicht->end());
    return f;
}

// Hands the frame to the mailbox and waits for the main computer's answer (the program may
// still be starting): the opened answer, or the plain refusal.
SJson inleveren(vz::test::NepBrievenbus& bus, const std::string& id, const std::string& f) {
    httplib::Client c(bus.host());
    c.set_read_timeout(30, 0);
    auto r = c.Post(("/relay.php?a=vraag&hub=" + HUB + "&id=" + id + "&wacht=15").c_str(), f, "application/octet-stream");
    for (int i = 0; i < 6 && r && r->status == 504; ++i) r = c.Get(("/relay.php?a=ophalen&hub=" + HUB + "&id=" + id + "&wacht=15").c_str());
    if (!r || r->status != 200) return SJson{{"geen antwoord", r ? r->status : -1}};
    auto open = vz::ontsleutelen(vz::relay_sleutel(TOKEN), vz::bytes_van(vz::relay_extra(HUB, id, vz::RICHTING_ANTWOORD)),
                                 vz::bytes_van(r->body));
    if (!open) return SJson::parse(r->body, nullptr, false);
    return SJson::parse(open->begin(), open->end(), nullptr, false);
}

}  // namespace

TEST(HerhaaldVerzoek, NaEenHerstartLooptHetNietNogEens) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    vz::test::NepBrievenbus bus(std::chrono::seconds(20));
    const std::string relay = "VELDORIX_RELAY=" + bus.adres();
    vz::toets::Schermmap hoofd;
    const fs::path db = hoofd.pad / "veldorix.sqlite";
    auto nieuw = vz::database_nieuw_maken(db.string());
    ASSERT_TRUE(nieuw) << nieuw.error();
    (void)vz::toets::hoofdcomputer_met_relay(hoofd.pad, TOKEN, HUB);
    const std::vector<std::string> omgeving = {"VELDORIX_DB=" + db.string(), relay};

    // A new customer as the screen would send it.
    auto leeg = vz::toets::stappen_draaien(hoofd.pad, {KLAAR + "return (await api('klant_lookups', {})).defaults;"},
                                           omgeving, ZONDER_SLEUTELRING);
    ASSERT_EQ(leeg.run.code, 0) << leeg.run.fout << leeg.run.uit;
    ASSERT_EQ(leeg.waarden.size(), 1u);
    auto klant = [&](const std::string& naam) {
        SJson k = leeg.waarden[0];
        k["Bedrijfsnaam"] = naam;
        k["_emails"] = k["_locaties"] = k["_contacten"] = SJson::array();
        return k;
    };

    // A haal that the mailbox still holds for a program that has ended would take the next
    // request away with it.
    auto bus_vrij = [&] { return vz::test::afwachten([&] { return bus.lopend("haal") == 0; }, std::chrono::seconds(40)); };
    ASSERT_TRUE(bus_vrij());

    // First start: the request arrives and runs.
    const std::string id = vz::willekeur(16);
    const std::string gevangen = frame(id, klant("Via de brievenbus"));
    SJson eerste;
    std::thread werkplek([&] { eerste = inleveren(bus, id, gevangen); });
    auto h1 = vz::toets::stappen_draaien(hoofd.pad, {KLAAR + wacht_op("Via de brievenbus")}, omgeving, ZONDER_SLEUTELRING);
    werkplek.join();
    ASSERT_EQ(h1.run.code, 0) << h1.run.fout << h1.run.uit;
    EXPECT_EQ(eerste.value("c", 0), 200) << eerste;
    EXPECT_TRUE(eerste.value("b", SJson()).contains("ok")) << eerste;

    ASSERT_TRUE(bus_vrij());

    // Second start: the same frame again is a replay; a new request after it still runs.
    SJson tweede, daarna;
    std::thread opnieuw([&] {
        tweede = inleveren(bus, id, gevangen);
        const std::string id2 = vz::willekeur(16);
        daarna = inleveren(bus, id2, frame(id2, klant("Einde")));
    });
    auto h2 = vz::toets::stappen_draaien(hoofd.pad, {KLAAR + wacht_op("Einde")}, omgeving, ZONDER_SLEUTELRING);
    opnieuw.join();
    EXPECT_EQ(tweede.value("fout", ""), "herhaald") << tweede;
    ASSERT_EQ(h2.run.code, 0) << h2.run.fout << h2.run.uit << daarna;
    EXPECT_EQ(daarna.value("c", 0), 200) << daarna;
    ASSERT_EQ(h2.waarden.size(), 1u);
    EXPECT_EQ(h2.waarden[0], SJson::array({"Einde", "Via de brievenbus"})) << "one customer from the captured request";
}
