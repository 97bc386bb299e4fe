// Working from outside end to end with two real programs: a main computer with working from
// outside on, and a linked workstation whose stored address refuses every connection, so that
// it reaches the main computer only through the stand-in mailbox of this test. The workstation
// reads and saves customers (its opdrachten), and learns of a customer the main computer saves
// (its change poll and the events). Both run headless through the screen-test tool in a
// network namespace of the test's own, with the file credential store.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "kern/crypto.h"
#include "kern/hex.h"
#include "netns.h"
#include "netwerk/relay_sleutels.h"
#include "overname/nieuw.h"
#include "programmamap.h"
#include "schermstappen.h"
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"
#include "koppelstappen.h"

using vz::toets::SJson;
using vz::toets::ZONDER_SLEUTELRING;

namespace {

using vz::toets::KLAAR;

namespace fs = std::filesystem;

const std::string TOKEN = std::string(64, 'b');
const std::string HUB = "123456789";

// A customer saved by the page, and the names of all customers; a request that fails (the
// other program not there yet) counts as none.
const std::string KLANT_HULP = R"(
const bewaar = async naam => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: [], _contacten: [] });
  await api('klant_save', { klant: d });
};
const namen = async () => { try { return toObjects(await api('klanten', {})).map(k => k.Bedrijfsnaam).sort(); } catch (e) { return null; } };
)";

const std::vector<std::string> HOOFD_STAPPEN = {
    KLAAR + KLANT_HULP + R"(
await bewaar('Bakkerij Hoofdstraat');
const v = await invoke('verbinding', {});
return { modus: v.modus, relay: { aan: v.relay.aan, id: v.relay.id } };)",
    // Until the workstation saved its customer; then one of the main computer's own, of which
    // the workstation hears through its change poll.
    KLANT_HULP + R"(
await wacht(async () => ((await namen()) || []).includes('Kassa via internet'), 85000);
await bewaar('Na de kassa');
const v = await invoke('verbinding', {});
return { namen: await namen(), thuisActief: v.relay.thuisActief };)",
    // Running on until the workstation says it heard of that customer.
    KLANT_HULP + R"(
await wacht(async () => ((await namen()) || []).includes('Gezien'), 85000);
return 'gezien';)",
};

const std::vector<std::string> WERKPLEK_STAPPEN = {
    KLAAR + KLANT_HULP + R"(
window.gezien = [];
document.addEventListener('veldorix', e => { if (e.detail && e.detail.soort === 'events') window.gezien.push(...(e.detail.events || [])); });
const eerst = await wacht(async () => { const n = await namen(); return n && n.includes('Bakkerij Hoofdstraat') ? n : null; }, 60000);
await bewaar('Kassa via internet');
// The route shows once the change poll has gone through the mailbox too.
const v = await wacht(async () => { const v = await invoke('verbinding', {}); return v.via === 'internet' ? v : null; }, 60000);
return { modus: v.modus, via: v.via, eerst };)",
    KLANT_HULP + R"(
await wacht(() => window.gezien.length > 0, 80000);
const n = await namen();
await bewaar('Gezien');
return { namen: n, via: (await invoke('verbinding', {})).via };)",
};

}  // namespace

TEST(WerkenVanBuitenaf, EenWerkplekBereiktDeHoofdcomputerAlleenViaDeBrievenbus) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    // Holds as long as the program asks (20 s): a main computer with nobody active polls only
    // every 8 s, and a shorter hold would answer a request "not fetched" before its turn.
    vz::test::NepBrievenbus bus(std::chrono::seconds(20));
    const std::string relay = "VELDORIX_RELAY=" + bus.adres();
    vz::toets::Schermmap hoofd, werkplek;

    // The main computer: a database, working from outside on, and Kassa linked with its relay key.
    const fs::path db = hoofd.pad / "veldorix.sqlite";
    auto nieuw = vz::database_nieuw_maken(db.string());
    ASSERT_TRUE(nieuw) << nieuw.error();
    const fs::path hg = vz::toets::hoofdcomputer_met_relay(hoofd.pad, TOKEN, HUB);
    // The workstation: its main computer's address takes no connections (nothing listens on
    // port 9 in this namespace), and it knows the hub id from an earlier greeting.
    const fs::path wg = werkplek.pad / "roaming" / "nl.veldorix.zev";
    vz::toets::bestand_zetten(wg / "verbinding.json",
            SJson{{"modus", "werkplek"},
                  {"hoofd",
                   {{"adres", "127.0.0.1:9"}, {"naam", "Piet op HOOFD"}, {"fp", std::string(64, 'a')}, {"token", TOKEN},
                    {"relay", HUB}}}}
                .dump(2));

    vz::toets::Stappenrun h;
    std::thread hoofdcomputer([&] {
        h = vz::toets::stappen_draaien(hoofd.pad, HOOFD_STAPPEN, {"VELDORIX_DB=" + db.string(), relay},
                                       ZONDER_SLEUTELRING);
    });
    auto w = vz::toets::stappen_draaien(werkplek.pad, WERKPLEK_STAPPEN, {relay}, ZONDER_SLEUTELRING);
    hoofdcomputer.join();

    const std::string alle_runs = "hoofdcomputer (exit " + std::to_string(h.run.code) + "):\n" + h.run.fout + h.run.uit +
                                  "\nwerkplek (exit " + std::to_string(w.run.code) + "):\n" + w.run.fout + w.run.uit;
    SCOPED_TRACE(alle_runs);
    EXPECT_EQ(h.run.code, 0);
    EXPECT_EQ(w.run.code, 0);
    ASSERT_EQ(h.waarden.size(), 3u);
    ASSERT_EQ(w.waarden.size(), 2u);
    EXPECT_EQ(h.waarden[0]["modus"], "hoofd");
    EXPECT_EQ(h.waarden[0]["relay"]["aan"], true);
    EXPECT_EQ(h.waarden[0]["relay"]["id"], "123 456 789");
    EXPECT_EQ(w.waarden[0]["modus"], "werkplek");
    EXPECT_EQ(w.waarden[0]["via"], "internet");
    EXPECT_EQ(w.waarden[0]["eerst"], SJson::array({"Bakkerij Hoofdstraat"}));
    EXPECT_EQ(h.waarden[1]["namen"], SJson::array({"Bakkerij Hoofdstraat", "Kassa via internet", "Na de kassa"}));
    EXPECT_EQ(h.waarden[1]["thuisActief"], true);
    EXPECT_EQ(w.waarden[1]["namen"], SJson::array({"Bakkerij Hoofdstraat", "Kassa via internet", "Na de kassa"}));
    EXPECT_EQ(w.waarden[1]["via"], "internet");
    // Everything went through the mailbox: requests, fetched and answered by the main computer.
    EXPECT_GT(bus.aantal("vraag"), 3);
    EXPECT_GT(bus.aantal("antwoord"), 3);
    EXPECT_TRUE(bus.hub_bekend(HUB));
    // The secret moved from relay.json to the main computer's credential store.
    EXPECT_EQ(vz::toets::bestand_lezen(hg / "relay.json"),
              "{\n  \"aan\": true,\n  \"id\": \"" + HUB + "\",\n  \"geheim\": \"\"\n}");
}
