// Shared services against the plain work they wrap, measured side by side:
//   natural order vs. byte order on the same texts (the price of digit runs and lower-casing);
//   a table query vs. stepping the same statement by hand (the price of the JSON rows);
//   a version stamp vs. only writing the JSON text (the price of the hash).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/db.h"
#include "kern/argumenten.h"
#include "kern/sorteer.h"
#include "kern/tabel.h"

using namespace vz;

namespace {

std::vector<std::string> nummers() {
    std::vector<std::string> v;
    std::mt19937 r(7);
    for (int i = 0; i < 2000; ++i) v.push_back("Factuur 2024-" + std::to_string(r() % 5000) + (i % 3 ? " Bakker" : " bakker"));
    return v;
}

void BM_NatuurlijkSorteren(benchmark::State& st) {
    auto basis = nummers();
    for (auto _ : st) {
        auto v = basis;
        std::stable_sort(v.begin(), v.end(), NatuurlijkKleiner{});
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_NatuurlijkSorteren);

void BM_ByteSorteren(benchmark::State& st) {
    auto basis = nummers();
    for (auto _ : st) {
        auto v = basis;
        std::stable_sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_ByteSorteren);

Db gevulde_db() {
    Db db = std::move(*Db::geheugen());
    (void)db.exec("CREATE TABLE t(a INTEGER, b REAL, c TEXT)");
    Transactie tx(db);
    for (int i = 0; i < 5000; ++i) (void)db.uitvoeren("INSERT INTO t VALUES (?1, ?2, ?3)", i, i * 1.5, "klant " + std::to_string(i));
    (void)tx.commit();
    return db;
}

void BM_TabelOpvragen(benchmark::State& st) {
    Db db = gevulde_db();
    for (auto _ : st) benchmark::DoNotOptimize(tabel_opvragen(db, "SELECT a, b, c FROM t"));
}
BENCHMARK(BM_TabelOpvragen);

void BM_HandmatigStappen(benchmark::State& st) {
    Db db = gevulde_db();
    for (auto _ : st) {
        auto s = db.prepare("SELECT a, b, c FROM t");
        std::size_t n = 0;
        while (*s->stap()) n += static_cast<std::size_t>(s->geheel(0)) + s->tekst_zicht(2).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_HandmatigStappen);

Json record() {
    Json j = Json::object();
    for (int i = 0; i < 40; ++i) j["veld" + std::to_string(i)] = i % 2 ? Json("tekst " + std::to_string(i)) : Json(i * 1.25);
    return j;
}

void BM_VersieStempel(benchmark::State& st) {
    Json j = record();
    for (auto _ : st) benchmark::DoNotOptimize(versie_stempel(j));
}
BENCHMARK(BM_VersieStempel);

void BM_AlleenJsonTekst(benchmark::State& st) {
    Json j = record();
    for (auto _ : st) benchmark::DoNotOptimize(j.dump());
}
BENCHMARK(BM_AlleenJsonTekst);

}  // namespace
