// Speed of the import's check and run over 10 000 rows, each beside the work it cannot do
// without in the same process:
//   - import_controle of 10 000 customer rows against 10 000 stored customers (a third
//     recognised by VAT number, a third by name and postcode, which compares the row with
//     the stored customer's numbers, a third new) beside a bare read of those customers with
//     their locations and addresses; goal at most 5x the read and under 2 s;
//   - import_uitvoeren of 10 000 new customers beside the same 10 000 forms saved by
//     klant_opslaan in one transaction; goal at most 1.5x and under 10 s;
//   - import_uitvoeren of 10 000 new products beside product_controleren_opslaan of the same
//     records in one transaction; goal at most 1.5x and under 5 s.
// Each writing run is its own transaction, committed as the import commits it; the rows it
// wrote are deleted outside the timing, so every run starts from the same database.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hulp.h"
#include "klant/klant.h"
#include "producten/producten.h"
#include "uitwisselimport/controle.h"
#include "uitwisselimport/uitvoeren.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

constexpr int AANTAL = 10'000;

const std::vector<std::string> KLANTKOP = {"bedrijfsnaam", "naam",     "email",   "telefoon", "adres",   "postcode",
                                           "plaats",       "land",     "btwnummer", "kvk",    "iban",    "betalingstermijn"};

std::string btw(int n) { return "NL" + std::to_string(100000000 + n) + "B01"; }
std::string postcode(int n) { return std::to_string(1000 + n % 9000) + " AB"; }

Json klantrij(int n) {
    return Json::array({"Klant " + std::to_string(n), "Contact " + std::to_string(n), "info@klant" + std::to_string(n) + ".example",
                        "020-" + std::to_string(n), "Dorpsstraat " + std::to_string(n), postcode(n), "Amsterdam", "NL",
                        btw(n), std::to_string(10000000 + n), "NL91 ABNA 0417 1643 00", 30});
}

Json argumenten(const char* soort, const std::vector<std::string>& kop, const Json& rijen) {
    Json kolommen = Json::object(), alle = Json::array({Json(kop)});
    for (std::size_t i = 0; i < kop.size(); ++i) kolommen[kop[i]] = i;
    for (const Json& r : rijen) alle.push_back(r);
    return {{"soort", soort}, {"kolommen", kolommen}, {"rijen", alle}, {"bestand", "bench.xlsx"}};
}

// 10 000 stored customers, each with an address and a location.
Db& gevulde_database() {
    static NieuweDatabase n("importcontrole");
    static bool klaar = [] {
        Db& d = n.db;
        Transactie t(d);
        zeker(d.exec(rijen_sql(d, "klanten", AANTAL, "KlantID, Bedrijfsnaam, VolledigeNaam, BtwNummer, KvKnummer",
                               "n, 'Klant ' || n, '', 'NL' || (100000000 + n) || 'B01', 10000000 + n")));
        zeker(d.exec(rijen_sql(d, "klantemail", AANTAL, "KlantID, Email", "n, 'info@klant' || n || '.example'")));
        zeker(d.exec(rijen_sql(d, "klantlocaties", AANTAL, "KlantID, Adres, Postcode, IsFactuurAdres",
                               "n, 'Dorpsstraat ' || n, (1000 + n % 9000) || ' AB', 1")));
        zeker(t.commit());
        return true;
    }();
    (void)klaar;
    return n.db;
}

// A third of the rows carry their stored VAT number, a third only name and postcode (a
// match on a name, so compared with the stored customer's numbers), a third are new.
int verwacht_gevonden = 0;
const Json& controle_argumenten() {
    static const Json a = [] {
        Json rijen = Json::array();
        for (int n = 1; n <= AANTAL; ++n) {
            Json r = klantrij(n);
            verwacht_gevonden += n % 3 != 0;
            if (n % 3 == 1) {
                r[2] = nullptr;  // recognised by VAT number
            } else if (n % 3 == 2) {
                r[1] = nullptr;  // recognised by name and postcode
                r[2] = nullptr;
                r[8] = nullptr;
                r[9] = nullptr;
            } else {
                r[0] = "Nieuw " + std::to_string(n);
                r[1] = nullptr;
                r[2] = "nieuw" + std::to_string(n) + "@klant.example";
                r[8] = btw(AANTAL + n);
                r[9] = nullptr;
            }
            rijen.push_back(std::move(r));
        }
        return argumenten("klanten", KLANTKOP, rijen);
    }();
    return a;
}

void ImportControleKlanten(benchmark::State& state) {
    Db& db = gevulde_database();
    const Json& args = controle_argumenten();
    for (auto _ : state) {
        auto r = import_controle(db, args);
        if (!r) state.SkipWithError(r.error().c_str());
        else if ((*r)["gevonden"] != verwacht_gevonden) state.SkipWithError("unexpected matches");
        benchmark::DoNotOptimize(r);
    }
}

// The peer: the customers with their locations and addresses, read as records (every
// column as text), without any matching.
void KlantenLezen(benchmark::State& state) {
    Db& db = gevulde_database();
    for (auto _ : state) {
        std::size_t n = 0;
        for (const char* sql : {"SELECT * FROM klanten WHERE KlantID > 0 ORDER BY KlantID", "SELECT * FROM klantemail",
                                "SELECT * FROM klantlocaties"}) {
            auto s = zeker(db.prepare(sql));
            while (zeker(s.stap()))
                for (int c = 0; c < s.kolommen(); ++c) n += s.tekst(c).size();
        }
        benchmark::DoNotOptimize(n);
    }
}

Db& lege_database() {
    static NieuweDatabase n("importuitvoeren");
    return n.db;
}

void opruimen(benchmark::State& state, Db& db) {
    state.PauseTiming();
    zeker(db.exec("DELETE FROM klantlocatiecontacten; DELETE FROM klantcontacten; DELETE FROM klantlocaties; "
                  "DELETE FROM klantemail; DELETE FROM klanten WHERE KlantID > 0; DELETE FROM voorraadmutaties; "
                  "DELETE FROM productcalculator; DELETE FROM producten"));
    state.ResumeTiming();
}

const Json& klanten_argumenten() {
    static const Json a = [] {
        Json rijen = Json::array();
        for (int n = 1; n <= AANTAL; ++n) rijen.push_back(klantrij(n));
        return argumenten("klanten", KLANTKOP, rijen);
    }();
    return a;
}

// The forms the import hands to the customer module for these rows.
const std::vector<Json>& klantformulieren() {
    static const std::vector<Json> f = [] {
        std::vector<Json> uit;
        Json basis = klant_lookups(lege_database())["defaults"];
        for (int n = 1; n <= AANTAL; ++n) {
            Json k = basis;
            const std::string s = std::to_string(n);
            k["KlantID"] = -1;
            k["IsBedrijf"] = 1;
            k["Bedrijfsnaam"] = "Klant " + s;
            k["VolledigeNaam"] = "Contact " + s;
            k["Telefoon_WERK"] = "020-" + s;
            k["BtwNummer"] = btw(n);
            k["KvKnummer"] = std::to_string(10000000 + n);
            k["BankRekeningNr"] = "NL91ABNA0417164300";
            k["BetalingsTermijn"] = 30.0;
            k["Notities"] = "";
            k["_emails"] = {{{"UniquePK", 0}, {"Email", "info@klant" + s + ".example"}, {"VolledigeNaam", ""},
                             {"IsUseOnFactuurEmail", 1}, {"IsUseOnOfferteEmail", 1}, {"IsShowOnDetail", 0}}};
            k["_locaties"] = {{{"LocatieID", 0}, {"_key", "f"}, {"IsHoofdLocatie", 1}, {"IsFactuurAdres", 1},
                               {"IsBezorgAdres", 1}, {"IsOfferteAdres", 1}, {"IsOrderAdres", 1},
                               {"Adres", "Dorpsstraat " + s}, {"Postcode", postcode(n)}, {"Plaats", "Amsterdam"},
                               {"Land", "Nederland"}}};
            uit.push_back(std::move(k));
        }
        return uit;
    }();
    return f;
}

void ImportUitvoerenKlanten(benchmark::State& state) {
    Db& db = lege_database();
    const Json& args = klanten_argumenten();
    for (auto _ : state) {
        auto r = import_uitvoeren(db, args, "Bench");
        if (!r) state.SkipWithError(r.error().c_str());
        else if ((*r)["nieuw"] != AANTAL) state.SkipWithError("not all new");
        opruimen(state, db);
    }
}

void KlantOpslaanReeks(benchmark::State& state) {
    Db& db = lege_database();
    const auto& formulieren = klantformulieren();
    for (auto _ : state) {
        {
            Transactie t(db);
            for (const Json& f : formulieren)
                if (auto r = klant_opslaan(db, f); !r) state.SkipWithError(r.error().c_str());
            zeker(t.commit());
        }
        opruimen(state, db);
    }
}

const Json& producten_argumenten() {
    static const Json a = [] {
        Json rijen = Json::array();
        for (int n = 1; n <= AANTAL; ++n)
            rijen.push_back(Json::array({"P-" + std::to_string(n), "Product " + std::to_string(n), "stuk", 21,
                                         1.25 + n % 100, 0.75, "Leverancier"}));
        return argumenten("producten", {"code", "omschrijving", "eenheid", "btw", "prijs", "kostprijs", "leverancier"}, rijen);
    }();
    return a;
}

void ImportUitvoerenProducten(benchmark::State& state) {
    Db& db = lege_database();
    const Json& args = producten_argumenten();
    for (auto _ : state) {
        auto r = import_uitvoeren(db, args, "Bench");
        if (!r) state.SkipWithError(r.error().c_str());
        else if ((*r)["nieuw"] != AANTAL) state.SkipWithError("not all new");
        opruimen(state, db);
    }
}

void ProductOpslaanReeks(benchmark::State& state) {
    Db& db = lege_database();
    std::vector<Json> records;
    for (int n = 1; n <= AANTAL; ++n)
        records.push_back({{"code", "P-" + std::to_string(n)}, {"omschrijving", "Product " + std::to_string(n)},
                           {"eenheid", "stuk"}, {"btw", 21.0}, {"voorraadBijhouden", false}, {"prijs", 1.25 + n % 100},
                           {"kostprijs", 0.75}, {"leverancier", "Leverancier"}, {"kostBtw", 21.0}, {"dealerBtw", 21.0}});
    for (auto _ : state) {
        {
            Transactie t(db);
            for (const Json& p : records)
                if (auto r = product_controleren_opslaan(db, p, "Bench"); !r) state.SkipWithError(r.error().c_str());
            zeker(t.commit());
        }
        opruimen(state, db);
    }
}

}  // namespace

BENCHMARK(KlantenLezen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImportControleKlanten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KlantOpslaanReeks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ImportUitvoerenKlanten)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ProductOpslaanReeks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ImportUitvoerenProducten)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
