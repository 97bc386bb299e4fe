// Speed of checking an import's rows: 10 000 customer rows of 30 cells converted field by
// field, row rules included. The peer is the workbook reader reading the workbook that
// holds the same rows; goal: at most twice the read, and under 500 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hulp.h"
#include "uitwissel/importherken.h"
#include "uitwissel/importinvoer.h"
#include "uitwissel/xlsx.h"
#include "uitwissel/xlsxlees.h"
#include "uitwisselimport/celomzetting.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

// Data rows only. The sheet read back holds one row more, 10 001, because the titles come out as
// its first row.
constexpr int RIJEN = 10'000;

// The order must match the cells of `rij` one for one: a title's position is the column number
// under which its cell is looked up. Each title must also be recognised under a key of its own, or
// the count check in `gegevens` throws.
const char* const KOP[] = {"Klantnummer", "Soort",      "Bedrijfsnaam", "Voornaam",    "Achternaam", "E-mail",
                           "Telefoon",    "Mobiel",     "Website",      "Btw-nummer",  "KvK-nummer", "IBAN",
                           "Ten name van", "Geboortedatum", "Notities", "Afdeling",    "Adres",      "Huisnummer",
                           "Postcode",    "Plaats",     "Land",         "Bezorgadres", "Bezorgpostcode", "Bezorgplaats",
                           "Contactpersoon: naam", "Contactpersoon: e-mail", "Betalingstermijn", "Standaard btw %",
                           "Btw verlegd", "Standaardkorting %"};

// Every value follows from n, so each run converts the same rows. For n = 7 this gives "B", house
// number "7a", birth date "8-8-1957", postcode "1007ab", country "NL" and "ja"; n = 8 gives "1008
// CD" and "nee". The day stays within 1 to 28, so the date exists in any month, and the postcode
// within 1000 to 9999.
Json rij(int n) {
    const std::string s = std::to_string(n);
    return Json::array({n, n % 3 ? "B" : "P", "Bakkerij " + s + " B.V.", "Zoz", "de Vries " + s,
                        "info" + s + "@bakkerij" + s + ".example; verkoop@bakkerij.example", "020-" + s,
                        "06 12 34 56 78", "www.bakkerij" + s + ".example", "NL" + std::to_string(100000000 + n) + "B01",
                        std::to_string(10000000 + n), "NL91 ABNA 0417 1643 00", "Z. de Vries",
                        std::to_string(1 + n % 28) + "-" + std::to_string(1 + n % 12) + "-19" + std::to_string(50 + n % 50),
                        "Klant sinds " + s, "Inkoop", "Dorpsstraat", std::to_string(n % 200) + "a",
                        std::to_string(1000 + n % 9000) + (n % 2 ? "ab" : " CD"), "Amsterdam", n % 5 ? "NL" : "Belgie",
                        "Havenweg " + s, "1234 AB", "Zaandam", "Jan " + s, "jan" + s + "@bakkerij.example",
                        "30", 0.21, n % 7 ? "nee" : "ja", "2,5 %"});
}

// The input both benchmarks share: the written workbook, the cells read back from it, the column
// number per recognised key, and the country names per spelling.
struct Gegevens {
    std::string bestand;
    Json::array_t rijen;
    Kolomkoppeling kolommen;
    LandNamen landen;
};

// Built once, on the first call. Both benchmarks call it before their loop, so writing the
// workbook and recognising the titles stay out of the timing.
const Gegevens& gegevens() {
    static const Gegevens g = [] {
        Gegevens g;
        Json kop = Json::array(), kolommen = Json::array(), rijen = Json::array();
        for (const char* k : KOP) {
            kop.push_back(k);
            kolommen.push_back({{"titel", k}});
        }
        for (int n = 1; n <= RIJEN; ++n) rijen.push_back(rij(n));
        // The rows go through the writer and back through the reader, so the conversion gets cells
        // as the reader delivers them and not as `rij` made them.
        g.bestand = zeker(xlsx_schrijven(zeker(werkmap_lezen(Json{
            {"bladen", Json::array({{{"naam", "Klanten"}, {"kolommen", kolommen}, {"rijen", rijen}}})}}))));
        auto bladen = zeker(xlsx_lezen(g.bestand));
        if (bladen.at(0).rijen.size() != RIJEN + 1) throw std::runtime_error("rows lost");
        for (auto& r : bladen[0].rijen) g.rijen.emplace_back(std::move(r));
        const Json herkend = kolommen_herkennen(ImportSoort::klanten, kop);
        // Two titles recognised under the same key would overwrite each other here and leave the
        // map smaller than the list of titles.
        for (const auto& [sleutel, kolom] : herkend.items()) g.kolommen[sleutel] = kolom.get<std::size_t>();
        if (g.kolommen.size() != std::size(KOP)) throw std::runtime_error("headers not recognised");
        for (const char* k : {"nederland", "nl", "holland"}) g.landen.namen[k] = "Nederland";
        for (const char* k : {"belgie", "be"}) g.landen.namen[k] = "België";
        g.landen.nederland = "Nederland";
        return g;
    }();
    return g;
}

void ImportRijenOmzetten(benchmark::State& state) {
    const Gegevens& g = gegevens();
    for (auto _ : state) {
        std::size_t fouten = 0;
        // Choosing the rows happens inside the timed loop, so its cost counts along with the
        // conversion.
        for (const ImportRij& r : importrijen_kiezen(g.rijen, true)) {
            ImportRijControle c = import_cel_omzetten(ImportSoort::klanten, g.kolommen, r.nummer, *r.cellen, g.landen,
                                                      "Nederland");
            fouten += c.fouten.size();
            benchmark::DoNotOptimize(c);
        }
        if (fouten) state.SkipWithError("rows with errors");
    }
}

// The peer: reading the workbook that holds the same rows.
void WerkboekLezen(benchmark::State& state) {
    const Gegevens& g = gegevens();
    for (auto _ : state) {
        auto r = xlsx_lezen(g.bestand);
        if (!r) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}

}  // namespace

BENCHMARK(WerkboekLezen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImportRijenOmzetten)->Unit(benchmark::kMillisecond)->UseRealTime();
