// Two settings opdrachten with speed goals, on a real new database file:
//   voorkeuren_voorraad runs on every line edit in the document editor: under 5 ms. Its peer
//   is the product's stock row read on its own, the least the check must do.
//   bedrijf_teksten scans every setting text on each change of the company's IBAN or KvK
//   number: under 50 ms for 200 texts of 20 KB. Its peer reads the same texts from the file.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bedrijf/bedrijf_teksten.h"
#include "bedrijf/voorkeuren.h"
#include "db/db.h"
#include "hulp.h"

using namespace vz;

namespace {

struct Bestand : bench_hulp::NieuweDatabase {
    Bestand() : NieuweDatabase("bedrijf") {
        // 200 templates of 20 KB, each with an old IBAN and an old KvK number among plain words.
        std::string tekst;
        while (tekst.size() < 20000) tekst += "Betaal binnen 14 dagen, onder vermelding van het factuurnummer. ";
        tekst += "Rekening NL20 INGB 0001 2345 67, KvK-nummer: 8765 4321.";
        (void)db.exec("BEGIN");
        for (int i = 0; i < 200; ++i)
            (void)db.uitvoeren("INSERT INTO templates (IsDefault, TemplateNaam, TemplateType, Template) VALUES (0, ?1, 1, ?2)",
                               "t" + std::to_string(i), tekst);
        (void)db.exec(
            "INSERT INTO producten (ProductID, Omschrijving, VoorraadBijhouden, VoorraadDrempel) VALUES (5, 'Schroef', 1, 2);"
            "COMMIT");
    }
};

Bestand& bestand() {
    static Bestand b;
    return b;
}

void Voorraadcontrole(benchmark::State& st) {
    auto& db = bestand().db;
    Json args{{"productId", 5}, {"hoeveelheid", 2}};
    for (auto _ : st) benchmark::DoNotOptimize(voorkeuren_voorraad(db, args));
}

void VoorraadrijAlleen(benchmark::State& st) {
    auto& db = bestand().db;
    for (auto _ : st) {
        auto s = db.prepare(
            "SELECT p.Omschrijving, v.Voorraad FROM producten p LEFT JOIN productvoorraad v ON v.ProductID = p.ProductID "
            "WHERE p.ProductID = ?1");
        s->bind(1, std::int64_t{5});
        benchmark::DoNotOptimize(s->stap());
    }
}

void TekstenZoeken(benchmark::State& st) {
    auto& db = bestand().db;
    Json args{{"companyId", nullptr}, {"iban", "NL91ABNA0417164300"}, {"kvk", "12345678"}};
    for (auto _ : st) {
        auto a = bedrijf_teksten(db, args);
        if (!a || (*a)["teksten"].size() != 200) st.SkipWithError("wrong answer");
    }
}

void TekstenLezen(benchmark::State& st) {
    auto& db = bestand().db;
    for (auto _ : st) {
        auto s = db.prepare("SELECT UniquePK, TemplateNaam, Template FROM templates ORDER BY TemplateType, TemplateNaam, UniquePK");
        std::size_t n = 0;
        while (*s->stap()) n += s->tekst(2).size();
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

BENCHMARK(Voorraadcontrole)->Unit(benchmark::kMicrosecond);
BENCHMARK(VoorraadrijAlleen)->Unit(benchmark::kMicrosecond);
BENCHMARK(TekstenZoeken)->Unit(benchmark::kMillisecond);
BENCHMARK(TekstenLezen)->Unit(benchmark::kMillisecond);
