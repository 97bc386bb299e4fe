// Two workstations at work on one main computer, all three real programs in one network
// namespace of the test's own: the main computer's customers read through a workstation in
// the language of the request, a change made on one workstation shown in the other's window
// through the change poll (and not in its own), and the main computer stopped and started
// again while both windows stay open. Each program runs headless through the screen-test
// tool in a folder of its own, with the file credential store (no session bus); the
// workstations log their polls (VELDORIX_LOG), which the test reads to see them go on.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

namespace fs = std::filesystem;
using namespace std::chrono_literals;


// The window's back-end events from this step on, each with the moment it came.
const std::string VOLGEN = R"(
window.gezien = [];
document.addEventListener('veldorix', e => window.gezien.push(Object.assign({ t: Date.now() }, e.detail)));
)";

// The customers whose change by another the window was told of (its own writes come back
// to it too, marked as its own).
const std::string GEMELD = R"(
const gemeld = () => window.gezien.filter(g => g.soort === 'events')
  .flatMap(g => g.events.map(w => (g.eigen ? Object.assign({ eigen: true }, w) : w)))
  .filter(w => w.soort === 'klant' && !w.eigen).map(w => w.id);
)";

// The next link request, allowed. The main computer keeps one open request per address, and
// both workstations ask from 127.0.0.1: they link one after the other.
const std::string TOELATEN = R"(const r = await wacht(async () => (await invoke('verbinding', {})).verzoeken[0], 85000);
await invoke('koppel_antwoord', { id: r.id, ok: true });
return (await invoke('verbinding', {})).werkplekken.length;)";

// The main computer's first run: a customer, both link requests allowed, then at work until
// workstation A says it is done.
const std::vector<std::string> HOOFD_STAPPEN = {
    KLAAR + OPSLAAN + R"(await opslaan('Bakkerij Hoofdstraat'); return (await invoke('verbinding', {})).modus;)",
    TOELATEN,
    TOELATEN,
    OPSLAAN + R"(return await wacht(async () => { const n = await namen(); return n.includes('A is klaar') ? n : null; }, 85000);)",
};

// The main computer started again: up until both workstations have worked through it.
const std::vector<std::string> HOOFD_WEER_STAPPEN = {
    KLAAR + OPSLAAN + R"(return await wacht(async () => {
  const n = await namen(); return n.includes('A weer verbonden') && n.includes('B weer verbonden') ? n : null; }, 85000);)",
};


// After an outage: until the window was told the main computer went and came back, then a
// customer saved through it again.
std::string weer_verbonden(const std::string& naam) {
    return OPSLAAN + R"(await wacht(() => window.gezien.some(g => g.soort === 'online'), 85000);
return { gezien: window.gezien.map(g => ({ soort: g.soort, fout: g.fout ?? null })), id: await opslaan(')" + naam + R"(') };)";
}

// Workstation A, in English, asks in German; saves a customer once B listens, and says it is
// done once its window was told of B's customer.
const std::vector<std::string> WERKPLEK_A = {
    KLAAR + VOLGEN + R"(await invoke('verbinding', { taal: 'en' });
const talen = async taal => (await invoke('call', { cmd: 'klant_lookups', args: {}, taal })).talen.map(r => r[1]);
const klanten = await invoke('call', { cmd: 'klanten', args: {}, taal: 'de' });
return { modus: (await invoke('verbinding', {})).modus, klanten: toObjects(klanten).map(k => k.Bedrijfsnaam),
  de: await talen('de'), nl: await talen('nl') };)",
    OPSLAAN + R"(await wacht(async () => (await namen()).includes('B luistert'), 85000); return await opslaan('Van werkplek A');)",
    GEMELD + OPSLAAN + R"(const b = await wacht(async () => { const n = toObjects(await api('klanten', {})).find(k => k.Bedrijfsnaam === 'B zag A'); return n ? n.KlantID : null; }, 30000);
await wacht(() => gemeld().includes(b), 30000);
const gezien = gemeld();
window.gezien = [];
await opslaan('A is klaar');
return gezien;)",
    weer_verbonden("A weer verbonden"),
};

// Workstation B: listens, and answers A's customer with one of its own.
const std::vector<std::string> WERKPLEK_B = {
    KLAAR + VOLGEN + OPSLAAN + R"(return await opslaan('B luistert');)",
    GEMELD + OPSLAAN + R"(const a = await wacht(async () => { const n = toObjects(await api('klanten', {})).find(k => k.Bedrijfsnaam === 'Van werkplek A'); return n ? n.KlantID : null; }, 60000);
await wacht(() => gemeld().includes(a), 30000);
const gezien = gemeld();
window.gezien = [];
await opslaan('B zag A');
return gezien;)",
    weer_verbonden("B weer verbonden"),
};

// The moments (ms within the log's 100 s) of the polls that failed while the main computer
// was known to be gone, from a workstation's log.
std::vector<int> mislukte_polls(const std::string& log) {
    std::vector<int> uit;
    std::istringstream in(log);
    for (std::string regel; std::getline(in, regel);) {
        // "ss.mmm luister seq=… online=false -> <failure>"; the browser writes to the same
        // stream, so a line that does not start so is someone else's.
        const auto p = regel.find(" luister ");
        if (p == std::string::npos || regel.find("online=false -> ") == std::string::npos) continue;
        if (regel.find("online=false -> {") != std::string::npos) continue;  // the answer that ended it
        const std::string tijd = regel.substr(0, p);
        const auto punt = tijd.find('.');
        auto cijfers = [](std::string_view t) { return !t.empty() && std::ranges::all_of(t, [](char c) { return c >= '0' && c <= '9'; }); };
        if (punt == std::string::npos || tijd.size() - punt != 4) continue;
        std::string_view sec(tijd.data(), punt);
        while (!sec.empty() && sec.front() == ' ') sec.remove_prefix(1);
        if (!cijfers(sec) || !cijfers(std::string_view(tijd).substr(punt + 1))) continue;
        uit.push_back(std::stoi(std::string(sec)) * 1000 + std::stoi(tijd.substr(punt + 1)));
    }
    return uit;
}

std::string log_van(const vz::toets::Schermmap& m) { return vz::toets::bestand_lezen(m.pad / ".schermtest-fout"); }

}  // namespace

TEST(TweeWerkplekken, TaalWijzigingenEnDeHoofdcomputerWegEnTerug) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    vz::toets::Schermmap hoofd, a, b;
    auto hoofdmap = vz::toets::hoofdcomputer_inrichten(hoofd.pad);
    ASSERT_TRUE(hoofdmap) << hoofdmap.error();
    const std::vector<std::string> hoofd_omgeving = {"VELDORIX_DB=" + hoofdmap->string()};
    const std::vector<std::string> log = {"VELDORIX_LOG=1"};

    // Both link, one after the other, and start again as workstations.
    vz::toets::Stappenrun h, h2, ka, kb, wa, wb;
    std::thread hoofdcomputer(
        [&] { h = vz::toets::stappen_draaien(hoofd.pad, HOOFD_STAPPEN, hoofd_omgeving, ZONDER_SLEUTELRING); });
    std::promise<void> a_gekoppeld;
    auto werkplek = [&](vz::toets::Schermmap& m, vz::toets::Stappenrun& k, vz::toets::Stappenrun& w,
                        const std::vector<std::string>& stappen, std::function<void()> gekoppeld) {
        k = vz::toets::stappen_draaien(m.pad, vz::toets::koppel_stappen("127.0.0.1"), {}, ZONDER_SLEUTELRING);
        if (gekoppeld) gekoppeld();
        if (!vz::test::afwachten([&] { return map_vrij(m.pad); }, 60s)) return;
        w = vz::toets::stappen_draaien(m.pad, stappen, log, ZONDER_SLEUTELRING);
    };
    std::thread werkplek_a([&] { werkplek(a, ka, wa, WERKPLEK_A, [&] { a_gekoppeld.set_value(); }); });
    std::thread werkplek_b([&] {
        a_gekoppeld.get_future().wait();
        werkplek(b, kb, wb, WERKPLEK_B, nullptr);
    });

    // The main computer goes once A is done. It comes back once both workstations have
    // failed to reach it three times (the run before has let go of its folder by then).
    hoofdcomputer.join();
    const bool vrij = vz::test::afwachten([&] { return map_vrij(hoofd.pad); }, 60s);
    const bool drie_keer = vz::test::afwachten(
        [&] { return mislukte_polls(log_van(a)).size() >= 3 && mislukte_polls(log_van(b)).size() >= 3; }, 60s);
    if (vrij && drie_keer)
        h2 = vz::toets::stappen_draaien(hoofd.pad, HOOFD_WEER_STAPPEN, hoofd_omgeving, ZONDER_SLEUTELRING);
    werkplek_a.join();
    werkplek_b.join();

    auto uitvoer = [](const char* naam, const vz::toets::Stappenrun& r) {
        return std::string(naam) + " (exit " + std::to_string(r.run.code) + "):\n" + r.run.fout + r.run.uit + "\n";
    };
    SCOPED_TRACE(uitvoer("hoofdcomputer", h) + uitvoer("hoofdcomputer weer", h2) + uitvoer("koppelen A", ka) +
                 uitvoer("koppelen B", kb) + uitvoer("werkplek A", wa) + uitvoer("werkplek B", wb));
    ASSERT_TRUE(vrij) << "the main computer's first run still holds " << hoofd.pad;
    ASSERT_TRUE(drie_keer) << "the workstations did not go on polling the main computer";
    EXPECT_EQ(h.run.code, 0);
    EXPECT_EQ(h2.run.code, 0);
    EXPECT_EQ(wa.run.code, 0);
    EXPECT_EQ(wb.run.code, 0);
    ASSERT_EQ(h.waarden.size(), 4u);
    ASSERT_EQ(ka.waarden.size(), 2u);
    ASSERT_EQ(kb.waarden.size(), 2u);
    ASSERT_EQ(wa.waarden.size(), 4u);
    ASSERT_EQ(wb.waarden.size(), 3u);
    ASSERT_EQ(h2.waarden.size(), 1u);
    EXPECT_EQ(h.waarden[0], "hoofd");
    EXPECT_EQ(ka.waarden[1], "ok");
    EXPECT_EQ(kb.waarden[1], "ok");
    EXPECT_EQ(h.waarden[1], 1);
    EXPECT_EQ(h.waarden[2], 2);

    // The main computer's data, and its texts in the language of the request (not the main
    // computer's Dutch, nor the workstation's own English).
    const SJson& begin = wa.waarden[0];
    EXPECT_EQ(begin["modus"], "werkplek");
    EXPECT_EQ(begin["klanten"], SJson::array({"Bakkerij Hoofdstraat"}));
    EXPECT_EQ(begin["de"], SJson::array({"Niederländisch", "Englisch", "Deutsch"}));
    EXPECT_EQ(begin["nl"], SJson::array({"Nederlands", "Engels", "Duits"}));

    // Each window was told of the other's customer and not of its own.
    const SJson id_b_luistert = wb.waarden[0], id_a = wa.waarden[1];
    const SJson& b_zag = wb.waarden[1];
    const SJson& a_zag = wa.waarden[2];
    auto bevat = [](const SJson& lijst, const SJson& id) { return std::find(lijst.begin(), lijst.end(), id) != lijst.end(); };
    EXPECT_TRUE(bevat(b_zag, id_a)) << b_zag;
    EXPECT_FALSE(bevat(b_zag, id_b_luistert)) << "B's own customer: " << b_zag;
    EXPECT_FALSE(bevat(a_zag, id_a)) << "A's own customer: " << a_zag;
    EXPECT_FALSE(a_zag.empty());

    // While the main computer was gone: one "offline" with its reason, then one "online", and
    // no "reset" (the main computer's ring started again from nothing).
    for (const SJson* w : {&wa.waarden[3], &wb.waarden[2]}) {
        const SJson& gezien = (*w)["gezien"];
        std::vector<std::string> soorten;
        for (const auto& g : gezien)
            if (g["soort"] != "events") soorten.push_back(g["soort"]);
        EXPECT_EQ(soorten, (std::vector<std::string>{"offline", "online"})) << gezien;
        for (const auto& g : gezien) {
            if (g["soort"] != "offline") continue;
            EXPECT_TRUE(g["fout"].is_string() && !g["fout"].get<std::string>().empty()) << g;
        }
        EXPECT_TRUE((*w)["id"].is_number_integer()) << *w;
    }
    EXPECT_EQ(h2.waarden[0], SJson::array({"A is klaar", "A weer verbonden", "B luistert", "B weer verbonden",
                                            "B zag A", "Bakkerij Hoofdstraat", "Van werkplek A"}));

    // The polls of a workstation that lost its main computer come 3 s apart (the pause after
    // a failed poll on the local network, not a spin and not a longer back-off).
    for (const auto* m : {&a, &b}) {
        const std::vector<int> t = mislukte_polls(log_van(*m));
        ASSERT_GE(t.size(), 3u);
        for (std::size_t i = 1; i < t.size(); ++i) {
            const int tussen = ((t[i] - t[i - 1]) % 100000 + 100000) % 100000;
            EXPECT_GE(tussen, 2990) << "poll " << i;
            EXPECT_LT(tussen, 4500) << "poll " << i;
        }
    }
}
