// Speed of the bridge between the page and the back end in the real window, driven as the
// screen-test tool drives it, on a new database of the program's own:
//   - `factuur_reken` of an invoice of 2 000 lines from the page and back, its message built by
//     the document window ("reken"), beside the page's own share of it: building and writing
//     that message as JSON text ("schrijven") and reading an answer of the same size ("lezen");
//   - the trivial opdracht `db_info` ("klein", the median of 200 calls one after another),
//     beside the bridge's own floor in turn with it ("kaal"): the same message to a command
//     name that does not exist, which the window refuses where it reads it, so it crosses the
//     page, the browser and the pipe both ways and is read, but reaches no thread of the pool
//     and no opdracht (one bare DevTools evaluation from the back end, BM_EvaluatieRondje in
//     bench_venster, is the browser's floor without the page's binding);
//   - the same floor for the recalculation's message ("heen"): built and sent as the window
//     sends it, read and refused, so it has all of the call but the arm and the answer's way
//     back;
//   - the back end's share of the big call without the pipe: reading the DevTools message that
//     carries it (as the pipe's reader does) and the window's message inside it, and writing an
//     answer of some 0.8 MB back as the quoted text the page receives (the arm itself is
//     BM_factuur_reken/2000 in bench_berekening; the pipe and the browser's own share are
//     BM_InvokeGroot in bench_venster, beside a bare evaluation); and the recalculation's answer,
//     which is written as text, quoted onto the pipe as the window does.
#include <string>

#include "kern/jsontekst.h"
#include "platform/devtools.h"
#include "platform/venster.h"
#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 10;

const std::string OPBOUW = R"(
const wacht = async (f, ms = 60000) => { const t0 = performance.now(); while (!f()) { if (performance.now() - t0 > ms) throw new Error('wacht: ' + f); await new Promise(r => setTimeout(r, 1)); } };
await wacht(() => window.vzKlaar);
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Rivolo BV', IsBedrijf: 1 } });
const n = await api('factuur_nieuw', { klantId: k.klantId, soort: 0 });
await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
// Lines as the document window holds them, with every key it keeps of a line; the message is
// the one the window builds from them for each recalculation.
const regels = [];
for (let i = 1; i <= 2000; i++) regels.push({ uniquePk: null, tekst: false, herrekenen: true, cardLineType: 0,
  omschrijving: '<p>Werkzaamheden regel ' + i + ' volgens afspraak</p>', aantekening: '', productId: null,
  productCode: 'P' + i, eenheid: 'uur', productGroep: '', isDienst: i % 7 === 0, isExport: false, isKortingRegel: false,
  hideOnPrint: false, isGeleverd: false, datumLevering: '', hoeveelheid: i % 4 + 1, prijs: 12.5 + i,
  pct: i % 3 ? 21 : 9, korting: i % 5, kostExcl: 3.25, kostIncl: 0,
  _t: { hoeveelheid: String(i % 4 + 1), prijs: String(12.5 + i), korting: String(i % 5) }, _opgeslagen: null, _uit: null, _gewijzigd: true, _nieuw: true });
const kop = { datum: '2026-03-02', vervaldatum: '', kenmerk: '', ordernummer: '', verkoper: '', intro: '<p>Beste klant,</p>', afsluit: '',
  verlegd: false, regelsIncl: false, factuurkorting: 0, factuurkortingIsBedrag: false, projectId: -1 };
const rekenArgs = () => Factuur.rekenArgs(n.cardsHandle, kop, regels);
await api('factuur_reken', rekenArgs());
await api('db_info', {});
const bericht = JSON.stringify({ n: 7, naam: 'call', args: { cmd: 'factuur_reken', args: rekenArgs(), taal: 'nl' } });
// The floor: the message an api call sends, to a command name the window does not know.
const kaal = args => window.veldorix.invoke('geen_opdracht', { cmd: 'db_info', args, taal: 'nl' }).then(() => { throw new Error('kaal antwoordde'); }, e => e);
if (!String(await kaal({})).includes('geen_opdracht')) throw new Error('kaal: geen weigering');
Object.assign(window, { rekenArgs, kaal, uit: { reken: [], heen: [], schrijven: [], lezen: [], klein: [], kaal: [], grootte: [], bericht } });
return bericht.length;
)";

// A round: the recalculation as the window asks it (building its message included); the page's
// share of writing that message (building and JSON text) and of reading an answer of its size.
const std::string RONDE = R"(
{
  const t0 = performance.now();
  const a = await api('factuur_reken', rekenArgs());
  uit.reken.push(performance.now() - t0);
  const t1 = performance.now();
  const tekst = JSON.stringify({ n: 1, naam: 'call', args: { cmd: 'factuur_reken', args: rekenArgs(), taal: 'nl' } });
  uit.schrijven.push(performance.now() - t1);
  uit.grootte.push(tekst.length);
  const antwoord = JSON.stringify(a);
  const t2 = performance.now();
  JSON.parse(antwoord);
  uit.lezen.push(performance.now() - t2);
  const t4 = performance.now();
  await kaal(rekenArgs());
  uit.heen.push(performance.now() - t4);
  for (let i = 0; i < 40; i++) {
    const t3 = performance.now();
    await api('db_info', {});
    uit.klein.push(performance.now() - t3);
    const t5 = performance.now();
    await kaal({});
    uit.kaal.push(performance.now() - t5);
  }
}
return true;
)";

const Json& metingen() {
    static const Json uit = vz::schermmeting::metingen("brug", OPBOUW, RONDE, KEER);
    return uit;
}

void BM_FactuurReken2000Rondje(benchmark::State& s) { meting(s, metingen(), "reken", "schrijven"); }
void BM_PaginaSchrijft(benchmark::State& s) { meting(s, metingen(), "schrijven", nullptr); }
void BM_PaginaLeestAntwoord(benchmark::State& s) { meting(s, metingen(), "lezen", nullptr); }
void BM_KleineOpdracht(benchmark::State& s) { meting(s, metingen(), "klein", "kaal"); }
void BM_KaleAanroep(benchmark::State& s) { meting(s, metingen(), "kaal", nullptr); }
void BM_FactuurReken2000Heen(benchmark::State& s) { meting(s, metingen(), "heen", nullptr); }

BENCHMARK(BM_FactuurReken2000Rondje)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginaSchrijft)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginaLeestAntwoord)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KleineOpdracht)->UseManualTime()->Iterations(KEER * 40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaleAanroep)->UseManualTime()->Iterations(KEER * 40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactuurReken2000Heen)->UseManualTime()->Iterations(KEER)->Unit(benchmark::kMillisecond);

// The window's message for 2 000 lines, as the binding hands it over, inside the DevTools
// event that carries it.
struct Bericht {
    std::string pagina, devtools;
    Bericht() {
        const Json& m = metingen();
        if (!m.contains("bericht")) return;
        pagina = m["bericht"].get<std::string>();
        devtools = vz::Json{{"method", "Runtime.bindingCalled"},
                            {"params", {{"name", "__vzInvoke"}, {"payload", pagina}, {"executionContextId", 3}}},
                            {"sessionId", "ABCDEF0123456789"}}
                       .dump();
    }
};
const Bericht& bericht() {
    static const Bericht b;
    return b;
}
bool zonder_bericht(benchmark::State& s) {
    if (!bericht().pagina.empty()) return false;
    s.SkipWithError("the page gave no message");
    return true;
}

// What the pipe's reader does with the event, then the window with its payload.
void BM_DevtoolsBerichtLezen(benchmark::State& s) {
    if (zonder_bericht(s)) return;
    const auto& b = bericht();
    for (auto _ : s) benchmark::DoNotOptimize(vz::json_ruim_lezen(b.devtools));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * b.devtools.size()));
}
BENCHMARK(BM_DevtoolsBerichtLezen)->Unit(benchmark::kMillisecond);

void BM_PaginaberichtLezen(benchmark::State& s) {
    if (zonder_bericht(s)) return;
    const auto& b = bericht();
    for (auto _ : s) benchmark::DoNotOptimize(vz::bericht_van_pagina_lezen(b.pagina));
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * b.pagina.size()));
}
BENCHMARK(BM_PaginaberichtLezen)->Unit(benchmark::kMillisecond);

// An answer back: a tree of 2 000 objects with texts and numbers (some 0.8 MB) written as the
// quoted JSON text the page receives, in the parts the pipe's writer takes.
void BM_AntwoordSchrijven(benchmark::State& s) {
    static const vz::Json boom = [] {
        vz::Json regels = vz::Json::array();
        for (int i = 1; i <= 2000; ++i)
            regels.push_back({{"tekst", false}, {"herrekenen", true}, {"cardLineType", 0},
                              {"omschrijving", "<p>Werkzaamheden regel " + std::to_string(i) + " volgens afspraak</p>"},
                              {"aantekening", ""}, {"productId", nullptr}, {"productCode", "P" + std::to_string(i)},
                              {"eenheid", "uur"}, {"productGroep", ""}, {"hoeveelheid", i % 4 + 1}, {"prijs", 12.5 + i},
                              {"pct", i % 3 ? 21 : 9}, {"korting", i % 5}, {"kostExcl", 3.25}});
        return vz::Json{{"regels", std::move(regels)}};
    }();
    std::size_t bytes = 0;
    for (auto _ : s) {
        bytes = 0;
        vz::json_aangehaald_schrijven([&](std::string_view d) { bytes += d.size(); }, boom);
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * bytes));
}
BENCHMARK(BM_AntwoordSchrijven)->Unit(benchmark::kMillisecond);

// The answer of 2 000 lines as the editor's recalculation writes it (its text already), quoted
// onto the pipe as the window does: in slices, each escaped into a buffer of one slice.
void BM_GeschrevenAntwoordAanhalen(benchmark::State& s) {
    static const std::string tekst = [] {
        vz::Json regels = vz::Json::array();
        for (int i = 1; i <= 2000; ++i)
            regels.push_back({{"btwCode", 1}, {"cardLineType", 0}, {"eenheidExcl", 12.5 + i}, {"excl", 26.73 + i},
                              {"exclZk", 27.0 + i}, {"hoeveelheid", double(i % 4 + 1)}, {"incl", 32.34 + i},
                              {"inclZk", 32.67 + i}, {"korting", double(i % 5)}, {"pct", i % 3 ? 21.0 : 9.0}});
        return vz::Json{{"btw", vz::Json::array()}, {"handmatig", false}, {"regels", std::move(regels)},
                        {"totalen", {{"aantal", 2000}}}, {"voorschot", nullptr}}
            .dump();
    }();
    constexpr std::size_t STUK = std::size_t{64} << 10;
    std::size_t bytes = 0;
    for (auto _ : s) {
        bytes = 0;
        std::string deel;
        deel.reserve(STUK + STUK / 4 + 2);
        for (std::size_t i = 0; i < tekst.size(); i += STUK) {
            vz::json_escapen(deel, std::string_view(tekst).substr(i, STUK));
            bytes += deel.size();
            benchmark::DoNotOptimize(deel.data());
            deel.clear();
        }
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * bytes));
}
BENCHMARK(BM_GeschrevenAntwoordAanhalen)->Unit(benchmark::kMillisecond);

}  // namespace
