// The lists' back-end calls on a large administration (100 000 invoices, 10 000 customers,
// 20 000 products, 20 000 quotes, 50 000 bank transactions, 20 000 expenses; the sizes of
// `Omvang`): each list opdracht through the dispatcher with its answer written as the bridge
// sends it, beside one plain SELECT of the same rows and fields as its peer. Goals: each list
// at most 2× its peer; `reeks_zoek` and `peppol_overzicht` at most 1.5×.
// VZ_BENCH_FACTUREN sets another number of invoices (the other sizes follow in proportion).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/registratie.h"
#include "db/staat.h"
#include "grootbestand.h"
#include "kern/dispatcher.h"
#include "kern/kern.h"

namespace {

using namespace vz;

struct Administratie {
    bench_hulp::Werkmap map{"lijsten"};
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten = diensten_bouwen();
    Administratie() {
        bench_hulp::Omvang o;
        if (const char* f = std::getenv("VZ_BENCH_FACTUREN"); f && std::atoi(f) > 0) {
            const double k = std::atoi(f) / double(o.facturen);
            for (int* v : {&o.klanten, &o.producten, &o.facturen, &o.offertes, &o.orders, &o.bank, &o.uitgaven})
                *v = std::max(1, int(*v * k));
        }
        const std::string pad = (map.map / "groot.sqlite").string();
        bench_hulp::grootbestand_maken(pad, o);
        staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, bench_hulp::zeker(Db::openen(pad)), {}, nullptr, {}});
        alle_arms_registreren(arms);
    }
};

Administratie& administratie() {
    static Administratie a;
    return a;
}

const Aanroeper WIE{"0123456789abcdef", "bench"};

// One opdracht as the page asks it: the dispatcher, the arm, and the answer's JSON text.
void opdracht(benchmark::State& st, const char* naam, const char* args) {
    auto& a = administratie();
    const Json j = Json::parse(args);
    std::size_t bytes = 0;
    for (auto _ : st) {
        auto r = opdracht_uitvoeren(a.arms, a.diensten, *a.staat, WIE, naam, j);
        if (!r) {
            st.SkipWithError(r.error().c_str());
            return;
        }
        std::string tekst = r->dump();
        bytes = tekst.size();
        benchmark::DoNotOptimize(tekst);
    }
    st.counters["kB"] = double(bytes) / 1024;
}

// The peer: one statement, every row stepped and every column read.
void kaal(benchmark::State& st, const char* sql) {
    auto& a = administratie();
    std::size_t rijen = 0;
    for (auto _ : st) {
        auto s = bench_hulp::zeker(a.staat->db.prepare(sql));
        rijen = 0;
        while (bench_hulp::zeker(s.stap())) {
            for (int c = 0; c < s.kolommen(); ++c) benchmark::DoNotOptimize(s.tekst_zicht(c));
            ++rijen;
        }
    }
    st.counters["rijen"] = double(rijen);
}

struct Lijst {
    const char* naam;
    const char* opdracht;
    const char* args;
    const char* kaal;  // the same rows and fields in one plain statement
};

const Lijst LIJSTEN[] = {
    {"Klanten", "klanten", "{}",
     "SELECT k.KlantID, k.Bedrijfsnaam, k.VolledigeNaam, l.Adres, l.Postcode, l.Plaats, k.Telefoon_WERK, "
     "(SELECT group_concat(Email, ', ') FROM klantemail e WHERE e.KlantID = k.KlantID), f.n, f.open FROM klanten k "
     "LEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND l.IsFactuurAdres = 1 LEFT JOIN (SELECT KlantID, count(*) n, "
     "sum(TotaalBedragInclBTW) open FROM cards GROUP BY KlantID) f ON f.KlantID = k.KlantID"},
    {"Producten", "producten_lijst", R"({"vip": {"van": "2025-01-01", "tot": "2025-12-31"}})",
     "SELECT p.*, g.Naam, v.n FROM producten p LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID LEFT JOIN (SELECT "
     "l.ProductID, sum(l.Hoeveelheid) n FROM cardlines l JOIN cards c ON c.CardsHandle = l.CardsHandle WHERE c.CardType = 0 "
     "AND c.CardDatum BETWEEN '2025-01-01' AND '2025-12-31' GROUP BY l.ProductID) v ON v.ProductID = p.ProductID"},
    {"Offertes", "offertes", "{}",
     "SELECT c.CardsHandle, c.FullCardID, c.CardStatus, c.CardDatum, c.VervalDatum, c.KenmerkOpdrachtgever, "
     "c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, k.Bedrijfsnaam, k.VolledigeNaam FROM cards c JOIN klanten k ON "
     "k.KlantID = c.KlantID WHERE c.CardType = 1 AND c.CardType <> 0"},
    {"Orders", "orders", "{}",
     "SELECT c.CardsHandle, c.FullCardID, c.CardStatus, c.CardDatum, c.KenmerkOpdrachtgever, c.TotaalBedragExclBTW, "
     "c.TotaalBedragInclBTW, k.Bedrijfsnaam, k.VolledigeNaam FROM cards c JOIN klanten k ON k.KlantID = c.KlantID WHERE "
     "c.CardType = 4 AND c.CardType <> 0"},
    {"Concepten", "concepten", "{}",
     "SELECT c.CardsHandle, c.CardStatus, c.CardDatum, c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, k.Bedrijfsnaam, "
     "k.VolledigeNaam FROM cards c JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardType = 3 AND "
     "c.CardType <> 0"},
    {"FacturenVanKlant", "facturen", R"({"klantId": 7})",
     "SELECT c.*, f.* FROM factuurstand f JOIN cards c ON c.CardsHandle = f.CardsHandle WHERE f.KlantID = 7"},
    {"Bank", "bank", R"({"filter": "alle"})",
     "SELECT b.*, c.FullCardID FROM banktransacties b LEFT JOIN cards c ON c.CardsHandle = b.CardsHandle"},
    {"Uitgaven", "uitgaven", "{}",
     "SELECT u.*, sum(r.Aantal * r.PrijsExclBTW), sum(r.Aantal * r.PrijsExclBTW * r.BtwPercentage / 100), "
     "group_concat(r.Omschrijving, ', ') FROM uitgaven u LEFT JOIN uitgaveregels r ON r.UitgaveID = u.ID GROUP BY u.ID"},
    {"Ingepland", "planningen", "{}",
     "SELECT p.*, c.FullCardID, c.TotaalBedragInclBTW, k.Bedrijfsnaam FROM factuurplanning p JOIN cards c ON "
     "c.CardsHandle = p.CardsHandle JOIN klanten k ON k.KlantID = c.KlantID"},
    {"PeppolOverzicht", "peppol_overzicht", "{}",
     "SELECT p.*, c.FullCardID, c.CardDatum, c.TotaalBedragInclBTW, k.Bedrijfsnaam FROM peppolcards p JOIN cards c ON "
     "c.CardsHandle = p.CardsHandle JOIN klanten k ON k.KlantID = c.KlantID"},
    {"ReeksZoek", "reeks_zoek", R"({"van": "2024-01-01", "tot": "2024-12-31", "soorten": ["factuur", "credit"]})",
     "SELECT c.CardsHandle, c.FullCardID, c.CardType, c.CardStatus, c.CardDatum, c.TotaalBedragInclBTW, k.Bedrijfsnaam, "
     "k.VolledigeNaam FROM cards c JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardType IN (0, 2) AND c.CardDatum "
     "BETWEEN '2024-01-01' AND '2024-12-31'"},
};

const bool geregistreerd = [] {
    for (const auto& l : LIJSTEN) {
        benchmark::RegisterBenchmark((std::string(l.naam) + "/opdracht").c_str(), opdracht, l.opdracht, l.args)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(l.naam) + "/kaal").c_str(), kaal, l.kaal)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
