// Growth of the customers' and orders' lists with the file, in the real window: on the file of
// grootbestand.h at 1 000 000 invoices (100 000 customers, 50 000 orders) beside the same at
// 1 000, in one run. Each file is copied afresh for each of STARTS program starts and the
// copy's pages are dropped from the page cache (written out, then POSIX_FADV_DONTNEED), so that
// the start reads the file as after a reboot. Measured, from the action to two animation
// frames after the first rows are in the grid:
// - "OrdersKoud": the orders tab's first click after the start (its own parts of the file, the
//   orders by date and what their rows show, not yet read by anything else);
// - "KlantenHerladen": the customers' list read again (`reloadKlanten()`, as the window's
//   reload does), the grid at its top;
// - "KlantenNaWijziging": a payment registered, then the customers' list read again with a
//   customer to keep in focus, as a saved customer form reads it;
// - "KlantenGescrold": the customers' list read again with the grid scrolled ten screens down;
// and beside them the whole list of each reload ("KlantenHeel": until its last row is in).
// "groei" is a figure on the large file over its figure at 1 000 invoices: at most 2.
// VZ_BENCH_FACTUREN sets another size for the large file (as scripts/benchmarks-eenmaal does,
// so that a run in CI is quick); VZ_BENCH_BESTAND names a file made before to measure instead.
// The large file is made once and kept in the build folder (bench-bestanden/), where a later
// run finds it: a million invoices take minutes to make.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "grootbestand.h"
#include "schermmeting.h"

namespace {

using namespace vz::schermmeting;
namespace fs = std::filesystem;

constexpr int KEER = 6;    // customer rounds per start: two of each kind
constexpr int STARTS = 3;  // program starts on a cold copy, per file

const std::string OPBOUW = R"(
await wachtOp(() => window.vzKlaar && window.klantGrid && typeof Orders !== 'undefined', 120000);
await wachtTotRustig(120000);
const frame = () => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
// Resolves when `klaar()` holds, looked at after every change of `vak`'s children.
const rijenIn = (vak, klaar, ms = 120000) => new Promise((ja, nee) => {
  if (klaar()) { ja(); return; }
  const w = new MutationObserver(() => { if (klaar()) { w.disconnect(); clearTimeout(k); ja(); } });
  const k = setTimeout(() => { w.disconnect(); nee(new Error('geen rijen na ' + ms + ' ms')); }, ms);
  w.observe(vak, {childList: true, subtree: true});
});
const uit = {OrdersKoud: [], KlantenHerladen: [], KlantenNaWijziging: [], KlantenGescrold: [], KlantenHeel: []};
// The orders tab's first click: it reads its list as it decides itself.
const t0 = performance.now();
document.querySelector('#tabs [data-tab="orders"]').click();
const body = document.querySelector('#orders .grid tbody');
await rijenIn(body, () => body.querySelector('tr[data-i]'));
await frame();
uit.OrdersKoud.push(performance.now() - t0);
await wachtTotRustig(120000);
toonTab('klanten');
await wachtTotRustig(120000);
Object.assign(window, {uit, frame, rijenIn, stap: 0});
return uit.OrdersKoud[0];
)";

// In turn: a reload at the grid's top (a first screenful shows the head of the list), one after
// a payment with the first row's customer to keep in focus, and one with the grid scrolled ten
// screens down (as far as the list goes).
const std::string RONDE = R"(
const g = klantGrid, soort = ['KlantenHerladen', 'KlantenNaWijziging', 'KlantenGescrold'][stap++ % 3];
const wijziging = soort === 'KlantenNaWijziging';
g.scroll.scrollTop = soort === 'KlantenGescrold' ? 10 * g.scroll.clientHeight : 0;
await frame();
const focus = wijziging ? g.view[0].KlantID : undefined;
if (wijziging) await api('betaling_registreren', {cardsHandle: OPEN, bedrag: 0.01, via: 'Bank'});
g.tbody.replaceChildren();
const t0 = performance.now();
const laden = reloadKlanten(focus);
await rijenIn(g.tbody, () => g.tbody.querySelector('tr[data-i]'));
await frame();
uit[soort].push(performance.now() - t0);
await laden;
uit.KlantenHeel.push(performance.now() - t0);
await wachtTotRustig(120000);
return [soort, Math.round(performance.now() - t0)];
)";

// `bron` copied to `doel`, written out and dropped from the page cache.
void koud_kopieren(const fs::path& bron, const fs::path& doel) {
    fs::remove(doel);
    fs::copy_file(bron, doel);
    const int fd = ::open(doel.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The large file: VZ_BENCH_BESTAND, or one of VZ_BENCH_FACTUREN (a million by default)
// invoices kept in the build folder, made there under another name first so that a run cut
// off while making it leaves none half made.
fs::path groot_bestand() {
    if (const char* b = std::getenv("VZ_BENCH_BESTAND"); b && *b && fs::exists(b)) return b;
    long facturen = 1'000'000;
    if (const char* f = std::getenv("VZ_BENCH_FACTUREN"); f && std::atol(f) > 0) facturen = std::atol(f);
    std::error_code ec;
    const fs::path map = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bench-bestanden";
    fs::create_directories(map);
    const fs::path pad = map / ("groot-" + std::to_string(facturen) + ".sqlite");
    if (fs::exists(pad)) return pad;
    const fs::path half = map / ("groot-" + std::to_string(facturen) + ".in-de-maak.sqlite");
    fs::remove(half, ec);
    vz::bench_hulp::grootbestand_maken(half.string(), vz::bench_hulp::omvang_voor(facturen));
    fs::rename(half, pad);
    return pad;
}

// An invoice of `bron` with more than a euro still open, for the rounds' payments.
std::string open_factuur(const fs::path& bron) {
    vz::Db db = vz::bench_hulp::zeker(vz::Db::openen(bron.string(), SQLITE_OPEN_READONLY));
    auto s = vz::bench_hulp::zeker(db.prepare(
        "SELECT c.CardsHandle FROM cards c WHERE c.CardType = 0 AND c.CardStatus = 0 AND c.TotaalBedragInclBTW - "
        "IFNULL((SELECT SUM(p.BedragVoldaan) FROM cardpayments p WHERE p.CardsHandle = c.CardsHandle), 0) > 1 AND NOT "
        "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) LIMIT 1"));
    return vz::bench_hulp::zeker(s.stap()) ? std::to_string(s.geheel(0)) : "0";
}

// STARTS starts on cold copies of `bron`, their measurements gathered.
Json meten(const std::string& naam, const fs::path& bron) {
    Json alles = Json::object();
    std::string ronde = RONDE;
    ronde.replace(ronde.find("OPEN"), 4, open_factuur(bron));
    vz::bench_hulp::Werkmap map("lijstengroei-" + naam);
    const fs::path kopie = map.map / "kopie.sqlite";
    for (int s = 0; s < STARTS; ++s) {
        koud_kopieren(bron, kopie);
        Json m = metingen("lijstengroei-" + naam, OPBOUW, ronde, KEER, {"VELDORIX_DB=" + kopie.string()});
        for (auto it = m.begin(); it != m.end(); ++it)
            for (const auto& x : it.value()) alles[it.key()].push_back(x);
        std::error_code ec;
        for (const char* eind : {"", "-wal", "-shm"}) fs::remove(kopie.string() + eind, ec);
    }
    return alles;
}

const Json& groot() {
    static const Json uit = meten("groot", groot_bestand());
    return uit;
}

const Json& klein() {
    static const Json uit = [] {
        vz::bench_hulp::Werkmap map("lijstengroei-klein-bestand");
        const fs::path pad = map.map / "klein.sqlite";
        vz::bench_hulp::grootbestand_maken(pad.string(), vz::bench_hulp::omvang_voor(1000));
        return meten("klein", pad);
    }();
    return uit;
}

void groei(benchmark::State& state, const char* naam) {
    const Json& g = groot();
    const Json& k = klein();
    meting(state, g, naam, nullptr);
    if (!g.contains(naam) || !k.contains(naam) || k[naam].empty()) return;
    state.counters["klein_ms"] = mediaan(k[naam]);
    state.counters["groei"] = mediaan(g[naam]) / std::max(mediaan(k[naam]), 1e-9);
    double hoogste = 0;
    for (const auto& x : g[naam]) hoogste = std::max(hoogste, x.get<double>());
    state.counters["hoogste_ms"] = hoogste;
}

const bool geregistreerd = [] {
    for (const char* naam : {"OrdersKoud", "KlantenHerladen", "KlantenNaWijziging", "KlantenGescrold", "KlantenHeel"})
        benchmark::RegisterBenchmark((std::string(naam) + "/groei").c_str(), groei, naam)
            ->UseManualTime()
            ->Iterations(STARTS)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
