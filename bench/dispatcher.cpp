// The dispatcher's own cost per opdracht, beside the cost of calling the arm directly, and
// the cleaning of a pasted megabyte of rich text. Goals: the frame adds well under 0.2 ms
// to an opdracht (a hash lookup of the name, the gate's statements cached); a 1 MB paste
// cleans in well under 20 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/registratie.h"
#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/kern.h"
#include "kern/rijk.h"
#include "kern/sessies.h"

namespace {

using namespace vz;

struct Omgeving {
    std::filesystem::path map;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Omgeving() {
        map = std::filesystem::temp_directory_path() / ("vz_bench_dispatcher_" + std::to_string(::getpid()));
        std::filesystem::create_directories(map);
        auto pad = (map / "b.sqlite").string();
        auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        (void)db->exec(
            "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardType INTEGER, CardStatus INTEGER);"
            "INSERT INTO cards VALUES (12, 0, 1);");
        staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
        // The bare arms first, so that the program's own arms of these names (registered after
        // them) are kept out and the frame is measured, not a handler.
        arms.exact("klanten", arm);
        arms.exact("factuur_wissen", arm, {Wachtsoort::document});
        alle_arms_registreren(arms);
        // A gate that reads the database as the sign-in gate does, with a cached statement.
        arms.poort_zetten([](Db& db, const std::string&, const Aanroeper& a, std::string_view,
                             const Json&) -> Uitkomst<Aanroeper> {
            auto s = db.prepare("SELECT COUNT(*) FROM cards WHERE CardType = 99");
            if (!s) return fout(s.error());
            (void)s->stap();
            return a;
        });
    }
    ~Omgeving() {
        staat.reset();
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
    static Uitkomst<Json> arm(Opdracht& op) {
        return op.vergrendeld([](Db&) -> Uitkomst<Json> { return Json(true); });
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

const Aanroeper WIE{"0123456789abcdef", "bench"};

// The peer: the arm alone, with its own state lock, as a handler call costs without the frame.
void BM_ArmDirect(benchmark::State& state) {
    auto& o = omgeving();
    Json args = Json::object();
    for (auto _ : state) {
        Opdracht op(*o.staat, o.diensten, WIE, "klanten", args);
        benchmark::DoNotOptimize(Omgeving::arm(op));
    }
}
BENCHMARK(BM_ArmDirect);

void BM_DispatcherFrame(benchmark::State& state) {
    auto& o = omgeving();
    Json args = Json::object();
    for (auto _ : state) benchmark::DoNotOptimize(opdracht_uitvoeren(o.arms, o.diensten, *o.staat, WIE, "klanten", args));
}
BENCHMARK(BM_DispatcherFrame);

// With the base-invoice pre-check (one more cached statement).
void BM_DispatcherMetVoorcontrole(benchmark::State& state) {
    auto& o = omgeving();
    Json args = {{"cardsHandle", 12}};
    for (auto _ : state) benchmark::DoNotOptimize(opdracht_uitvoeren(o.arms, o.diensten, *o.staat, WIE, "factuur_wissen", args));
}
BENCHMARK(BM_DispatcherMetVoorcontrole);

// The whole call task: log lines and the request language around the frame.
void BM_CallTaak(benchmark::State& state) {
    auto& o = omgeving();
    Json args = Json::object();
    for (auto _ : state) benchmark::DoNotOptimize(opdracht_taak(o.arms, o.diensten, *o.staat, WIE, "klanten", args, EN));
}
BENCHMARK(BM_CallTaak);

std::string plakwerk() {
    std::string s;
    while (s.size() < (1u << 20))
        s += "<p class=\"MsoNormal\" style=\"margin:0cm\"><span style=\"font-weight:700\">Artikel</span> met "
             "<i>cursieve</i> tekst &amp; een <a href=\"x\">link</a><o:p></o:p></p>\n<ul><li>punt</li></ul>";
    return s;
}

// The peer: one pass over the same bytes (a copy), the least any cleaner must do.
void BM_MegabyteKopie(benchmark::State& state) {
    const std::string in = plakwerk();
    for (auto _ : state) {
        std::string k = in;
        benchmark::DoNotOptimize(k);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_MegabyteKopie)->Unit(benchmark::kMillisecond);

void BM_RijkSchoonMegabyte(benchmark::State& state) {
    const std::string in = plakwerk();
    for (auto _ : state) benchmark::DoNotOptimize(rijk_schoon(in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_RijkSchoonMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
