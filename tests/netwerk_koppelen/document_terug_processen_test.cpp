// A workstation that has a document open while its main computer stops, and whose document was
// changed before the main computer came back: once the main computer is back, the open dialog
// shows the document as it stands now and the page behind it holds its lists again. Two real
// programs in a network namespace of the test's own, headless through the screen-test tool,
// with the file credential store; the document is changed in the main computer's database
// between its two runs, so that no change notice can tell the workstation of it.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "netns.h"
#include "programmamap.h"
#include "schermstappen.h"
#include "tools/afwachten.h"
#include "koppelstappen.h"

using vz::toets::SJson;
using vz::toets::ZONDER_SLEUTELRING;
using vz::toets::map_vrij;

namespace {

using vz::toets::KLAAR;
using vz::toets::OPSLAAN;
using namespace std::chrono_literals;

// The main computer's first run: a customer with one saved invoice, the workstation's link
// allowed, then at work until the workstation has the invoice open.
const std::vector<std::string> HOOFD_STAPPEN = {
    KLAAR + OPSLAAN + R"(
const k = await opslaan('Bakkerij Document');
const n = await api('factuur_nieuw', { klantId: k, soort: 0 });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false, kenmerk: 'Voor de storing' },
  regels: [{ tekst: false, herrekenen: true, omschrijving: 'Werk', hoeveelheid: 1, prijs: 10, pct: 21, korting: 0 }] });
await api('factuur_sluit', { cardsHandle: n.cardsHandle });
return n.cardsHandle;)",
    R"(const r = await wacht(async () => (await invoke('verbinding', {})).verzoeken[0], 85000);
await invoke('koppel_antwoord', { id: r.id, ok: true });
return (await invoke('verbinding', {})).werkplekken.length;)",
    OPSLAAN + R"(return await wacht(async () => (await namen()).includes('Werkplek heeft hem open'), 85000);)",
};

// Started again: up until the workstation has worked through it.
const std::vector<std::string> HOOFD_WEER_STAPPEN = {
    KLAAR + OPSLAAN + R"(return await wacht(async () => (await namen()).includes('Werkplek weer verbonden'), 85000);)",
};

const std::string DIALOOG = R"(
const dialoog = () => (q('#factDlg') ? q('#factDlg').textContent : '');
)";

// The workstation: the invoice opened from the customer's documents, then, after the outage,
// the dialog and the page as they stand.
const std::vector<std::string> WERKPLEK_STAPPEN = {
    KLAAR + OPSLAAN + DIALOOG + R"(
window.gezien = [];
document.addEventListener('veldorix', e => window.gezien.push(e.detail.soort));
const klant = toObjects(await api('klanten', {})).find(k => k.Bedrijfsnaam === 'Bakkerij Document');
const doc = toObjects(await api('facturen', { klantId: klant.KlantID }))[0];
await Factuur.open(doc);
await wachtTotRustig();
const voor = dialoog().includes('Voor de storing');
await opslaan('Werkplek heeft hem open');
return { voor };)",
    OPSLAAN + DIALOOG + R"(
await wacht(() => window.gezien.includes('offline') && window.gezien.includes('online'), 85000);
await wacht(() => dialoog().includes('Na de storing'), 30000);
await wacht(() => klantGrid.rows.some(k => k.Bedrijfsnaam === 'Bakkerij Document'), 30000);
await wachtTotRustig();
const uit = { open: Factuur.isOpen(), oud: dialoog().includes('Voor de storing'), klanten: klantGrid.rows.length,
  lijst: !q('#klanten').hidden, gezien: window.gezien.filter(s => s !== 'events') };
await opslaan('Werkplek weer verbonden');
return uit;)",
};

}  // namespace

TEST(DocumentNaDeStoring, WerkplekToontHetDocumentZoalsHetNuIs) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    vz::toets::Schermmap hoofd, werkplek;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    const std::vector<std::string> hoofd_omgeving = {"VELDORIX_DB=" + hoofdmap->string()};

    vz::toets::Stappenrun h, h2, k, w;
    std::thread hoofdcomputer(
        [&] { h = vz::toets::stappen_draaien(hoofd.pad, HOOFD_STAPPEN, hoofd_omgeving, ZONDER_SLEUTELRING); });
    std::thread werkplek_draad([&] {
        k = vz::toets::stappen_draaien(werkplek.pad, vz::toets::koppel_stappen("127.0.0.1"), {}, ZONDER_SLEUTELRING);
        if (!vz::test::afwachten([&] { return map_vrij(werkplek.pad); }, 60s)) return;
        w = vz::toets::stappen_draaien(werkplek.pad, WERKPLEK_STAPPEN, {"VELDORIX_LOG=1"}, ZONDER_SLEUTELRING);
    });

    // The main computer goes once the workstation has the invoice open; while it is gone its
    // invoice changes, and it comes back.
    hoofdcomputer.join();
    const bool vrij = vz::test::afwachten([&] { return map_vrij(hoofd.pad); }, 60s);
    bool veranderd = false;
    if (vrij && h.waarden.size() == 3) {
        auto db = vz::Db::openen(hoofdmap->string());
        veranderd = db && db->uitvoeren("UPDATE cards SET KenmerkOpdrachtgever = 'Na de storing' WHERE CardsHandle = ?1",
                                        h.waarden[0].get<std::int64_t>())
                              .has_value();
    }
    // It comes back once the workstation has failed to reach it (its poll log says so).
    const bool gemist = vz::test::afwachten(
        [&] { return vz::toets::bestand_lezen(werkplek.pad / ".schermtest-fout").find("online=false -> ") != std::string::npos; }, 60s);
    if (vrij && veranderd && gemist) {
        h2 = vz::toets::stappen_draaien(hoofd.pad, HOOFD_WEER_STAPPEN, hoofd_omgeving, ZONDER_SLEUTELRING);
    }
    werkplek_draad.join();

    auto uitvoer = [](const char* naam, const vz::toets::Stappenrun& r) {
        return std::string(naam) + " (exit " + std::to_string(r.run.code) + "):\n" + r.run.fout + r.run.uit + "\n";
    };
    SCOPED_TRACE(uitvoer("hoofdcomputer", h) + uitvoer("hoofdcomputer weer", h2) + uitvoer("koppelen", k) +
                 uitvoer("werkplek", w));
    ASSERT_TRUE(vrij) << "the main computer's first run still holds " << hoofd.pad;
    ASSERT_TRUE(veranderd);
    ASSERT_TRUE(gemist) << "the workstation did not notice its main computer was gone";
    EXPECT_EQ(h.run.code, 0);
    EXPECT_EQ(h2.run.code, 0);
    EXPECT_EQ(w.run.code, 0);
    ASSERT_EQ(w.waarden.size(), 2u);
    EXPECT_EQ(w.waarden[0]["voor"], true);
    const SJson& na = w.waarden[1];
    EXPECT_EQ(na["open"], true) << na;
    EXPECT_EQ(na["oud"], false) << na;
    EXPECT_EQ(na["lijst"], true) << na;
    EXPECT_GE(na["klanten"].get<int>(), 1) << na;
}
