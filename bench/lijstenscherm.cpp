// Speed of the list tabs in the real window on a large administration (the file of
// grootbestand.h: 100 000 invoices, 10 000 customers, 20 000 products, 20 000 quotes, bank,
// expenses, scheduled documents, Peppol), one program start with the real back end, driven as
// the screen-test tool drives it. Each tab — customers, products, quotes, orders, the invoices
// of a customer, drafts, bank, expenses, scheduled, Peppol — is clicked KEER times: from the
// click to two animation frames after its rows are in its grid ("<list>"), with the tab's own
// reading of its list (a tab clicked again shows what it read before, so each round reads it
// as the first click does). The invoices of a customer are a click on customer 7 in the
// customers' grid, after another customer was chosen. Goal: at most 300 ms, and at most 2× the
// peer: in the same page, all the rows of the list's plain statement (app/kalelijsten.h, the
// same columns as the list) asked over the same bridge ("schermtest_lijst"), as many of them
// as the tab drew painted as a bare table ("<list>Kaal"). Beside them: the bridge calls' part
// of each ("brug", "kaalBrug"), the table rows in the whole page after the tab's click
// ("rijen", every tab's: no list puts more than a few hundred there), the page's own part of
// each ("pagina", from the last bridge answer to the painted rows; "kaalPagina" the same for the
// peer) and the first click after the start ("eerste", cold caches). A painted frame is two animation frames away, so some 17
// to 33 ms of each figure is the wait for the frame itself.
// VZ_BENCH_FACTUREN sets another number of invoices (the other sizes follow in proportion);
// VZ_BENCH_BESTAND names a file made before (by vz-grootbestand) to measure instead, for sizes
// that take minutes to make; VZ_BENCH_LIJSTEN names the lists to measure (all by default).
#include <algorithm>
#include <string>
#include <vector>

#include "grootbestand.h"
#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;

constexpr int KEER = 5;

struct Lijst {
    const char* naam;  // also that of its plain statement
};
const Lijst LIJSTEN[] = {{"Klanten"},  {"Producten"}, {"Offertes"}, {"Orders"},    {"FacturenVanKlant"},
                         {"Concepten"}, {"Bank"},     {"Uitgaven"}, {"Ingepland"}, {"PeppolOverzicht"}};
// The lists measured: all, or those named in VZ_BENCH_LIJSTEN (comma-separated), for a file so
// large that reading some lists whole takes longer than a step may.
std::vector<std::string> gekozen() {
    const char* k = std::getenv("VZ_BENCH_LIJSTEN");
    const std::string keuze = k ? std::string(",") + k + "," : "";
    std::vector<std::string> uit;
    for (const auto& l : LIJSTEN)
        if (keuze.empty() || keuze.find(std::string(",") + l.naam + ",") != std::string::npos) uit.push_back(l.naam);
    return uit;
}

// The first step: the tabs, the waits and the peer; the rounds then go through the lists in
// turn, the first time round only to click each tab once (its first reading after the start)
// and to open the peer's connection.
const std::string OPBOUW = kale_tabel() + R"(
// The screens' objects are globals of their scripts, not all of them on `window`.
await wachtOp(() => window.vzKlaar && window.klantGrid && window.Facturen && typeof Producten !== 'undefined' &&
  typeof Offertes !== 'undefined' && typeof Orders !== 'undefined' && typeof Concepten !== 'undefined' &&
  typeof Bank !== 'undefined' && typeof Uitgaven !== 'undefined' && typeof Ingepland !== 'undefined' &&
  typeof Peppol !== 'undefined', 50000);
await wachtTotRustig(50000);
// Resolves when `klaar()` holds, looked at after every change of `vak`'s children.
const rijenIn = (vak, klaar, ms = 50000) => new Promise((ja, nee) => {
  if (klaar()) { ja(); return; }
  const w = new MutationObserver(() => { if (klaar()) { w.disconnect(); clearTimeout(k); ja(); } });
  const k = setTimeout(() => { w.disconnect(); nee(new Error('geen rijen na ' + ms + ' ms')); }, ms);
  w.observe(vak, {childList: true, subtree: true});
});
// Every bridge call's time, summed per round, and the moment the last one answered.
const echt = window.api;
let brug = 0, antwoord = 0;
window.api = async (cmd, args) => { const t0 = performance.now(); try { return await echt(cmd, args); } finally { antwoord = performance.now(); brug += antwoord - t0; } };
const LIJSTEN = {
  Klanten: {tab: 'klanten', laad: () => reloadKlanten()},
  Producten: {tab: 'producten', laad: () => Producten.laad()},
  Offertes: {tab: 'offertes', laad: () => Offertes.laad()},
  Orders: {tab: 'orders', laad: () => Orders.laad()},
  FacturenVanKlant: {tab: 'klanten', klant: 7, ander: 8},
  Concepten: {tab: 'concepten', laad: () => Concepten.laad()},
  Bank: {tab: 'bank', laad: () => Bank.laad()},
  Uitgaven: {tab: 'uitgaven', laad: () => Uitgaven.laad()},
  Ingepland: {tab: 'ingepland', laad: () => Ingepland.laad()},
  PeppolOverzicht: {tab: 'peppol', laad: () => Peppol.laad()},
};
const volgorde = )" + [] {
    std::string s = "[";
    for (const auto& l : gekozen()) s += std::string(s.size() > 1 ? ", '" : "'") + l + "'";
    return s + "]";
}() + R"(;
const uit = {};
for (const n of volgorde) Object.assign(uit, {[n]: [], [n + 'Kaal']: [], [n + 'Brug']: [], [n + 'KaalBrug']: [], [n + 'Pagina']: [], [n + 'KaalPagina']: [], [n + 'Rijen']: 0});
const tbodyVan = tab => document.querySelector('#' + tab + ' .grid tbody');
// The tab's click, up to two frames after its rows are in, with the tab's reading of its
// list; the first click after the start reads as the tab itself decides (the customers' list
// is read at the start already).
const klik = async (L, eerste) => {
  const knop = document.querySelector('#tabs [data-tab="' + L.tab + '"]');
  // A hidden screen builds its page when first shown: before its first click it has no grid.
  if (!eerste) tbodyVan(L.tab)?.replaceChildren();
  brug = 0;
  const t0 = performance.now();
  knop.click();
  const vak = tbodyVan(L.tab);
  // A list may draw its first rows before its reading has ended: the rows are what counts.
  const laden = eerste ? null : L.laad();
  await rijenIn(vak, () => vak.querySelector('tr[data-i]'));
  await frame();
  const t1 = performance.now();
  const a = antwoord, b = brug;
  if (laden) await laden;
  brug = b;  // the bridge's part of the figure, not of the rest read behind it
  return [t1 - t0, t1 - a];
};
// The customer's click in the customers' grid, after another customer was chosen.
const klantKlik = async L => {
  toonTab('klanten');
  const kg = klantGrid, fg = Facturen.grid();
  const van = k => () => fg.view.length > 0 && Number(fg.view[0].KlantID) === k && fg.tbody.querySelector('tr[data-i]');
  kg.setFocus(L.ander, true);
  await rijenIn(fg.tbody, van(L.ander));
  await wachtTotRustig(50000);
  const i = kg.view.findIndex(r => Number(r.KlantID) === L.klant);
  kg.scroll.scrollTop = Math.max(0, i * kg.rijHoogte - 100);
  kg.herschik();
  await frame();
  const tr = kg.tbody.querySelector('tr[data-i="' + i + '"]');
  fg.tbody.replaceChildren();
  brug = 0;
  const t0 = performance.now();
  tr.click();
  await rijenIn(fg.tbody, van(L.klant));
  await frame();
  const t1 = performance.now();
  return [t1 - t0, t1 - antwoord];
};
// The peer: all the plain statement's rows over the bridge, the first `n` of them (as many
// as the tab drew) painted as a bare table of texts. A bare table of all rows would take the
// browser seconds to lay out, a peer that any windowed list beats.
const kaal = async (naam, n) => {
  const t0 = performance.now();
  const a = await invoke('schermtest_lijst', {naam});
  const t1 = performance.now();
  const teksten = a.rows.slice(0, n).map(r => r.map(x => (x === null ? '' : String(x))));
  document.body.appendChild(kaalVak); kaalTeken(teksten); await frame();
  const t2 = performance.now();
  kaalVak.remove(); kaalVak.innerHTML = '';
  return [t2 - t0, t1 - t0, t2 - t1];
};
Object.assign(window, {LIJSTEN, volgorde, uit, klik, klantKlik, kaal, brugNu: () => brug, tbodyVan, stap: 0});
return volgorde.length;
)";

const std::string RONDE = R"(
const naam = volgorde[stap % volgorde.length], L = LIJSTEN[naam], eerste = stap < volgorde.length;
++stap;
const [ms, pagina] = L.klant ? await klantKlik(L) : await klik(L, eerste);
const b = brugNu();
// The rows the tab drew, and all the table rows in the page (every tab's).
const getekend = (L.klant ? Facturen.grid().tbody : tbodyVan(L.tab)).querySelectorAll('tr[data-i]').length;
const rijen = document.querySelectorAll('tr').length;
uit[naam + 'Rijen'] = Math.max(uit[naam + 'Rijen'], rijen);
const [k, kb, kp] = await kaal(naam, getekend);
if (eerste) { uit[naam + 'Eerste'] = ms; uit[naam + 'KaalEerste'] = k; }
else {
  uit[naam].push(ms); uit[naam + 'Brug'].push(b); uit[naam + 'Kaal'].push(k); uit[naam + 'KaalBrug'].push(kb);
  uit[naam + 'Pagina'].push(pagina); uit[naam + 'KaalPagina'].push(kp);
}
await wachtTotRustig(50000);
return [naam, Math.round(ms), getekend, rijen, Math.round(k)];
)";

const Json& metingen() {
    static const Json uit = [] {
        vz::bench_hulp::Werkmap map("lijstenscherm-bestand");
        std::string pad = (map.map / "groot.sqlite").string();
        if (const char* b = std::getenv("VZ_BENCH_BESTAND"); b && *b && std::filesystem::exists(b)) pad = b;
        else vz::bench_hulp::grootbestand_maken(pad, vz::bench_hulp::omvang_uit_omgeving());
        return vz::schermmeting::metingen("lijstenscherm", OPBOUW, RONDE, (KEER + 1) * static_cast<int>(gekozen().size()),
                                             {"VELDORIX_DB=" + pad});
    }();
    return uit;
}

void scherm(benchmark::State& state, const char* naam) {
    const Json& m = metingen();
    const std::string n = naam;
    meting(state, m, naam, (n + "Kaal").c_str());
    if (!m.contains(n)) return;
    state.counters["brug_ms"] = mediaan(m[n + "Brug"]);
    state.counters["pagina_ms"] = mediaan(m[n + "Pagina"]);
    state.counters["rijen"] = m.value(n + "Rijen", 0.0);
    state.counters["eerste_ms"] = m.value(n + "Eerste", 0.0);
}

void kaal(benchmark::State& state, const char* naam) {
    const Json& m = metingen();
    const std::string n = naam;
    meting(state, m, (n + "Kaal").c_str(), nullptr);
    if (!m.contains(n)) return;
    state.counters["brug_ms"] = mediaan(m[n + "KaalBrug"]);
    state.counters["pagina_ms"] = mediaan(m[n + "KaalPagina"]);
    state.counters["eerste_ms"] = m.value(n + "KaalEerste", 0.0);
}

// Growth: the same tabs on a file of 1 000 invoices (the other sizes in proportion, made
// here) beside the file measured above (VZ_BENCH_BESTAND, or made at VZ_BENCH_FACTUREN), in one
// run. "groei" is a tab's first rows on that file over its first rows at 1 000: at most 2 for
// the lists that read their first screenful on its own.
const Json& metingen_klein() {
    static const Json uit = [] {
        vz::bench_hulp::Werkmap map("lijstenscherm-klein");
        const std::string pad = (map.map / "klein.sqlite").string();
        vz::bench_hulp::grootbestand_maken(pad, vz::bench_hulp::omvang_voor(1000));
        return vz::schermmeting::metingen("lijstenscherm-klein", OPBOUW, RONDE,
                                             (KEER + 1) * static_cast<int>(gekozen().size()), {"VELDORIX_DB=" + pad});
    }();
    return uit;
}

void groei(benchmark::State& state, const char* naam) {
    const Json& groot = metingen();
    const Json& klein = metingen_klein();
    meting(state, groot, naam, nullptr);
    if (!groot.contains(naam) || !klein.contains(naam) || klein[naam].empty()) return;
    state.counters["klein_ms"] = mediaan(klein[naam]);
    state.counters["groei"] = mediaan(groot[naam]) / std::max(mediaan(klein[naam]), 1e-9);
}

const bool groei_geregistreerd = [] {
    for (const char* naam : {"Klanten", "Producten", "Bank", "Uitgaven", "PeppolOverzicht"})
        benchmark::RegisterBenchmark((std::string(naam) + "/groei").c_str(), groei, naam)
            ->UseManualTime()
            ->Iterations(KEER)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

const bool geregistreerd = [] {
    for (const auto& l : LIJSTEN) {
        benchmark::RegisterBenchmark((std::string(l.naam) + "/scherm").c_str(), scherm, l.naam)
            ->UseManualTime()
            ->Iterations(KEER)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(l.naam) + "/kaal").c_str(), kaal, l.naam)
            ->UseManualTime()
            ->Iterations(KEER)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
