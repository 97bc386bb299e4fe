// Pairing end to end with two real programs in one network namespace of the test's own: a
// main computer with a customer, and a computer that links itself to it with the check code
// both screens show, restarts and then reads the main computer's customers as a workstation.
// Each program runs headless through the screen-test tool in a folder of its own, with the
// file credential store (no session bus).
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "netns.h"
#include "programmamap.h"
#include "tools/afwachten.h"
#include "schermstappen.h"
#include "koppelstappen.h"

using vz::toets::SJson;
using vz::toets::ZONDER_SLEUTELRING;
using vz::toets::map_vrij;

namespace {

using vz::toets::KLAAR;

namespace fs = std::filesystem;


// The main computer: a customer, then the request as its screen shows it, allowed, and its
// workstation at work.
const std::vector<std::string> HOOFD_STAPPEN = {
    KLAAR + R"(
const lk = await api('klant_lookups', {});
const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Bakkerij Hoofdstraat', _emails: [], _locaties: [], _contacten: [] });
await api('klant_save', { klant: d });
const v = await invoke('verbinding', {});
return { modus: v.modus, poort: v.poort, koppelcode: v.koppelcode };)",
    R"(return await wacht(async () => { const v = await invoke('verbinding', {}); return v.verzoeken.length ? v.verzoeken : null; }, 55000);)",
    R"(const v = await invoke('verbinding', {});
await invoke('koppel_antwoord', { id: v.verzoeken[0].id, ok: true });
return (await invoke('verbinding', {})).werkplekken.length;)",
    // Until the workstation has saved a customer of its own (the restarted program may greet
    // before the test's second run does). That run starts only after the pairing run has
    // ended and its browser has gone, so this wait has most of the tool's 90 s of a step.
    R"(return await wacht(async () => {
  const namen = toObjects(await api('klanten', {})).map(k => k.Bedrijfsnaam);
  return namen.includes('Kassa was hier') ? namen.sort() : null; }, 85000);)",
};


// The same computer started again: a workstation that reads the main computer's customers.
const std::vector<std::string> WERKPLEK_STAPPEN = {
    KLAAR + R"(const v = await invoke('verbinding', {});
const klanten = toObjects(await api('klanten', {})).map(k => k.Bedrijfsnaam);
const lk = await api('klant_lookups', {});
const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: 'Kassa was hier', _emails: [], _locaties: [], _contacten: [] });
await api('klant_save', { klant: d });
return { modus: v.modus, hoofd: v.hoofd, via: v.via, klanten };)",
};

}  // namespace

TEST(KoppelenTweeProgrammas, WerkplekKoppeltEnLeestDeKlantenVanDeHoofdcomputer) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    vz::toets::Schermmap hoofd, werkplek;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    const fs::path db = *hoofdmap;

    vz::toets::Stappenrun h;
    std::thread hoofdcomputer(
        [&] { h = vz::toets::stappen_draaien(hoofd.pad, HOOFD_STAPPEN, {"VELDORIX_DB=" + db.string()}, ZONDER_SLEUTELRING); });
    auto k = vz::toets::stappen_draaien(werkplek.pad, vz::toets::koppel_stappen(" 127.0.0.1 "), {}, ZONDER_SLEUTELRING);
    // The restart ends the run: its last step gets no value.
    EXPECT_EQ(k.run.code, 1) << k.run.fout << k.run.uit;
    EXPECT_TRUE(vz::test::afwachten([&] { return map_vrij(werkplek.pad); }, std::chrono::seconds(60)))
        << "the pairing run's program or browser still holds " << werkplek.pad;
    auto w = vz::toets::stappen_draaien(werkplek.pad, WERKPLEK_STAPPEN, {}, ZONDER_SLEUTELRING);
    hoofdcomputer.join();

    // Every run's output before any check, so that a failure of one shows what the others did.
    const std::string alle_runs = "hoofdcomputer (exit " + std::to_string(h.run.code) + "):\n" + h.run.fout + h.run.uit +
                                  "\nkoppelen (exit " + std::to_string(k.run.code) + "):\n" + k.run.fout + k.run.uit +
                                  "\nwerkplek (exit " + std::to_string(w.run.code) + "):\n" + w.run.fout + w.run.uit;
    SCOPED_TRACE(alle_runs);
    EXPECT_EQ(h.run.code, 0);
    EXPECT_EQ(w.run.code, 0);
    ASSERT_EQ(h.waarden.size(), 4u);
    ASSERT_EQ(k.waarden.size(), 2u);
    ASSERT_EQ(w.waarden.size(), 1u);
    // Not the requests: on a loaded machine the workstation's request can come in before this
    // program has run its first step.
    EXPECT_EQ(h.waarden[0], (SJson{{"modus", "hoofd"}, {"poort", 47123}, {"koppelcode", nullptr}}));
    const SJson& start = k.waarden[0];
    EXPECT_EQ(start["adres"], "127.0.0.1:47123");
    ASSERT_EQ(h.waarden[1].size(), 1u);
    EXPECT_EQ(h.waarden[1][0]["code"], start["code"]) << "both computers show the same check code";
    EXPECT_EQ(start["code"].get<std::string>().size(), 7u);
    EXPECT_EQ(k.waarden[1], "ok");
    EXPECT_EQ(h.waarden[2], 1);
    EXPECT_EQ(h.waarden[3], SJson::array({"Bakkerij Hoofdstraat", "Kassa was hier"}));

    EXPECT_EQ(w.waarden[0]["modus"], "werkplek");
    EXPECT_EQ(w.waarden[0]["hoofd"]["adres"], "127.0.0.1:47123");
    EXPECT_EQ(w.waarden[0]["hoofd"]["naam"], start["naam"]);
    EXPECT_EQ(w.waarden[0]["via"], "netwerk");
    EXPECT_EQ(w.waarden[0]["klanten"], SJson::array({"Bakkerij Hoofdstraat"}));
    // The token rests in the workstation's credential store, not in its file.
    const std::string cfg = vz::toets::bestand_lezen(werkplek.pad / "roaming" / "nl.veldorix.zev" / "verbinding.json");
    EXPECT_NE(cfg.find("\"token\": \"\""), std::string::npos) << cfg;
}
