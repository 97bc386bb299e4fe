// Speed of the Connection dialog's 3-second refresh in the real window of a main computer with
// 20 linked workstations (some of them linked over the internet), driven as the screen-test
// tool drives it: the direct command `verbinding` asked and the dialog drawn afresh (goal: the
// refresh within 20 ms, counter `mediaan_ms` of BM_VerbindingVerversen), and the same painted
// (goal: within 2x of the peer, counter `verhouding` of BM_VerbindingGeschilderd). The peer, in
// the same page: a bare table of the same rows' texts written with one innerHTML and painted.
// A painted frame is two animation frames away, so some 17 to 33 ms of each painted figure is
// the wait for the frame itself.
//
// The main computer binds its fixed ports on every interface, so the program runs in a user
// and network namespace of its own (loopback only), entered before main.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/netwerk/netns.h"
#include "overname/nieuw.h"
#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;
namespace fs = std::filesystem;

constexpr int KEER = 30;
constexpr int WERKPLEKKEN = 20;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && typeof Net !== 'undefined');
Net.open();
await wacht(() => document.querySelectorAll('dialog.verbdlg .verb-werkplekken tr').length === )" +
                            std::to_string(WERKPLEKKEN) + R"();
const antwoord = 'null';
)" + pagina_meting("geen") + R"(
const uit = window.uit = { verversen: [], geschilderd: [], kaal: [], kaalToets: [] };
return true;
)";

const std::string RONDE = R"(
const t0 = performance.now();
await Net._verversen(true);
void document.querySelector('dialog.verbdlg').offsetHeight;
uit.verversen.push(performance.now() - t0);
await frame();
uit.geschilderd.push(performance.now() - t0);
const teksten = [...document.querySelectorAll('dialog.verbdlg .verb-werkplekken tr')].map(tr => [...tr.cells].map(c => c.textContent));
await kaalMeten(teksten, '');
return true;
)";

// A main computer's folder with its database and a register of linked workstations.
fs::path hoofdcomputer_maken() {
    std::string sjabloon = (fs::temp_directory_path() / "vz-bench-verbindingscherm-XXXXXX").string();
    const fs::path map = ::mkdtemp(sjabloon.data());
    (void)vz::database_nieuw_maken((map / "veldorix.sqlite").string());
    const fs::path gegevens = map / "roaming" / "nl.veldorix.zev";
    fs::create_directories(gegevens);
    std::ofstream(gegevens / "verbinding.json") << "{\n  \"modus\": \"hoofd\",\n  \"hoofd\": null\n}\n";
    Json lijst = Json::array();
    for (int i = 0; i < WERKPLEKKEN; ++i) {
        Json w = {{"id", "w" + std::to_string(100000 + i)}, {"naam", "Kassa " + std::to_string(i + 1) + " op BALIE-" + std::to_string(i)},
                  {"token_hash", std::string(64, "0123456789abcdef"[i % 16])}, {"sinds", "0" + std::to_string(1 + i % 9) + "-03-2027 09:15"}};
        if (i % 4 == 0) w["via"] = "internet";
        lijst.push_back(w);
    }
    std::ofstream(gegevens / "werkplekken.json") << lijst.dump(2);
    return map;
}

const Json& metingen() {
    static const Json uit = [] {
        if (!vz::test::netns_beschikbaar()) return Json::object();
        const fs::path map = hoofdcomputer_maken();
        Json j = vz::schermmeting::metingen("verbindingscherm", OPBOUW, RONDE, KEER,
                                            {"VELDORIX_DB=" + (map / "veldorix.sqlite").string(),
                                             "APPDATA=" + (map / "roaming").string()},
                                            {"DBUS_SESSION_BUS_ADDRESS"});
        std::error_code ec;
        fs::remove_all(map, ec);
        return j;
    }();
    return uit;
}

void BM_VerbindingVerversen(benchmark::State& s) { meting(s, metingen(), "verversen", nullptr); }
void BM_VerbindingGeschilderd(benchmark::State& s) { meting(s, metingen(), "geschilderd", "kaal"); }
void BM_KaleTabelSchilderen(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }

}  // namespace

BENCHMARK(BM_VerbindingVerversen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerbindingGeschilderd)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleTabelSchilderen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
