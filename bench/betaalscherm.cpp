// Speed of the payment screens in the real window, driven as the screen-test tool drives it:
// the payments dialog of an invoice with 50 payments painted after the `betalingen` answer
// (goal 100 ms), and the quiet payment link before a preview whose link still fits (goal: it
// adds under 10 ms to opening the preview). The page answers `betalingen` itself with 50
// payments of the real shape, so only the dialog is measured; a frame counts as painted after
// the second animation frame. Peers, in the same page: a bare table of the same 50 rows written
// with one innerHTML, and one round trip of the smallest opdracht (`db_info`). A painted frame
// is two animation frames away, so some 17 to 33 ms of each painted figure is that wait.
#include <filesystem>
#include <string>

#include "hulp.h"
#include "schermmeting.h"

namespace {

using vz::schermmeting::Json;
using vz::bench_hulp::zeker;

constexpr int KEER = 10;

const std::string OPBOUW = R"(
const wacht = async f => { for (let i = 0; i < 500 && !f(); ++i) await new Promise(r => setTimeout(r, 20)); };
await wacht(() => window.vzKlaar && window.Betalingen && window.Mollie);
await Mollie.instellingen(true);
const betalingen = [];
for (let i = 0; i < 50; ++i)
  betalingen.push({id: i + 1, datum: '2024-06-' + String(1 + i % 28).padStart(2, '0'), bedrag: 10 + i, via: i % 3 ? 'Bank' : 'Pin', creditfactuur: i === 0 ? 'C-1' : null});
const antwoord = JSON.stringify({factuur: {cardsHandle: 1, nummer: 'F-1', datum: '2024-05-01', klant: 'Klant BV', klantId: 3, totaal: 99999, voldaan: 1725,
  doorKlant: 1715, datumBetaald: null, valuta: 'EUR', openstaand: 98274, status: 9}, betalingen, wijzen: ['Bank', 'Pin', 'Kas'], standaard: 'Bank', nietBetaalbaar: null});
)" + vz::schermmeting::pagina_meting("betalingen") + R"(
window.kaalTeken = a => { kaalVak.innerHTML = '<table>' + a.betalingen.map(b => '<tr><td>' + e(b.datum) + '</td><td>' + e(b.creditfactuur || b.via) +
  '</td><td>' + e(b.bedrag) + '</td><td><button>x</button></td></tr>').join('') + '</table>'; };
// The link that fits is made once; every later quiet call only finds it.
await Mollie.zorg(1);
window.uit = {dialoog: [], kaal: [], zorg: [], rondje: []};
return true;
)";

const std::string RONDE = R"(
await Betalingen.open({CardsHandle: 1});
await frame(); uit.dialoog.push(performance.now() - meetOp());
Betalingen.sluit();
const t1 = performance.now();
document.body.appendChild(kaalVak); kaalTeken(JSON.parse(antwoord)); await frame(); uit.kaal.push(performance.now() - t1);
kaalVak.remove();
for (let i = 0; i < 5; ++i) {
  const t0 = performance.now(); await Mollie.zorg(1); uit.zorg.push(performance.now() - t0);
  const t2 = performance.now(); await echt('db_info', {}); uit.rondje.push(performance.now() - t2);
}
return true;
)";

// Invoice 1 of 100.00 with an open link of 100.00 that fits it, links switched on.
void database_vullen(vz::Db& db) {
    for (const char* sql : {
             "INSERT OR IGNORE INTO company (CompanyID, CompanyName) VALUES (1, 'Eigen')",
             "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (3, 'Klant BV')",
             "INSERT INTO cards (CardsHandle, MasterID, KlantID, CompanyID, CardType, CardStatus, CardID, FullCardID, "
             "CardDatum, TotaalBedragInclBTW) VALUES (1, 1, 3, 1, 0, 0, 1, 'F-1', '2024-05-01', 100)",
             "UPDATE mollie SET IsActief = 1",
             "INSERT INTO betaallinks (CardsHandle, MollieID, Status, Link, Bedrag) VALUES "
             "(1, 'pl_1', 'open', 'https://payment-links.mollie.com/p/pl_1/', 100)",
         })
        zeker(db.exec(sql));
}

const Json& metingen() {
    static const Json uit = [] {
        // The database in a folder of its own; the program runs in the runner's folder.
        vz::bench_hulp::Werkmap db_map("betaalscherm-db");
        const auto pad = db_map.map / "veldorix.sqlite";
        zeker(vz::database_nieuw_maken(pad.string()));
        {
            auto db = zeker(vz::Db::openen(pad.string()));
            database_vullen(db);
        }
        return vz::schermmeting::metingen("betaalscherm", OPBOUW, RONDE, KEER, {"VELDORIX_DB=" + pad.string()},
                                          {"DBUS_SESSION_BUS_ADDRESS"});
    }();
    return uit;
}

void meting(benchmark::State& state, const char* soort, const char* peer) {
    vz::schermmeting::meting(state, metingen(), soort, peer);
}

void BM_BetalingenDialoog50(benchmark::State& s) { meting(s, "dialoog", "kaal"); }
void BM_KaleBetalingenTabel(benchmark::State& s) { meting(s, "kaal", nullptr); }
void BM_StilleBetaallinkDiePast(benchmark::State& s) { meting(s, "zorg", "rondje"); }
void BM_KleinsteOpdracht(benchmark::State& s) { meting(s, "rondje", nullptr); }

}  // namespace

BENCHMARK(BM_BetalingenDialoog50)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleBetalingenTabel)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StilleBetaallinkDiePast)->UseManualTime()->Iterations(KEER * 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KleinsteOpdracht)->UseManualTime()->Iterations(KEER * 5)->Unit(benchmark::kMillisecond);
