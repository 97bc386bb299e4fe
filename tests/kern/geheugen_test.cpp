// A failed allocation unwinds on every thread (the program's own operator new), and what a
// reader says of a file too large for memory.
#include "kern/geheugen.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "geheugengrens.h"
#include "kern/taal.h"

using namespace vz;

namespace {

// Whether `n` bytes asked of operator new (as a new[], a string, a vector) throw std::bad_alloc.
std::string toewijzen(std::size_t n) {
    std::string uit;
    auto proef = [&](const char* wat, auto&& f) {
        try {
            f();
            uit += std::string(wat) + ": gekregen; ";
        } catch (const std::bad_alloc&) {
            uit += std::string(wat) + ": bad_alloc; ";
        }
    };
    proef("new[]", [&] {
        char* p = new char[n];
        vzt::aanraken(p, n);
        delete[] p;
    });
    proef("string", [&] {
        std::string s;
        s.reserve(n);
        vzt::aanraken(s.data(), n);
    });
    proef("vector", [&] {
        std::vector<char> v(n);
        vzt::aanraken(v.data(), n);
    });
    proef("uitgelijnd", [&] {
        struct alignas(64) Blok {
            char b[64];
        };
        Blok* p = new Blok[n / 64];
        vzt::aanraken(p, n);
        delete[] p;
    });
    return uit;
}

}  // namespace

// mimalloc's own operator new, built as C, aborts where it has no room (whatever new-handler is
// installed); the program's own throws, on the main thread and on any other, so that a reader
// can refuse the file that asked for the memory and the program goes on.
TEST(Geheugen, EenMisluktToewijzingWerptOpElkeDraad) {
    VZ_GEHEUGENGRENS_VEREIST();
    const std::string verwacht = "new[]: bad_alloc; string: bad_alloc; vector: bad_alloc; uitgelijnd: bad_alloc; ";
    const auto b = vzt::begrensd_uitvoeren(std::size_t{64} << 20, [] {
        std::string draad;
        std::thread([&] { draad = toewijzen(std::size_t{512} << 20); }).join();
        // What is left of the room still serves.
        std::vector<char> klein(std::size_t{1} << 20, 'x');
        return toewijzen(std::size_t{512} << 20) + "| " + draad + "| " + std::to_string(klein.size());
    });
    EXPECT_TRUE(b.normaal) << "signaal " << b.signaal << ": " << b.antwoord;
    EXPECT_EQ(b.antwoord, verwacht + "| " + verwacht + "| 1048576");
}

TEST(Geheugen, BeschikbaarIsHetVrijeGeheugenEnDeVrijeWisselruimte) {
    const struct {
        const char* meminfo;
        std::uint64_t bytes;
    } gevallen[] = {
        {"MemTotal:       16000000 kB\nMemFree:          100000 kB\nMemAvailable:    2000000 kB\nSwapFree:        "
         "500000 kB\n",
         2'500'000ull * 1024},
        {"MemAvailable:    2000000 kB\n", 2'000'000ull * 1024},  // no swap line
        {"MemTotal: 1 kB\n", UINT64_MAX},                        // no MemAvailable: unknown
        {"", UINT64_MAX},
        {"MemAvailable: kB\n", UINT64_MAX},
    };
    for (const auto& g : gevallen) EXPECT_EQ(geheugen_beschikbaar(g.meminfo), g.bytes) << g.meminfo;
    const std::uint64_t nu = geheugen_beschikbaar();
    EXPECT_GT(nu, 0u);
    EXPECT_LT(nu, UINT64_MAX) << "this computer has a /proc/meminfo";
}

TEST(Geheugen, TeGrootNoemtHetBestandInDeTaalVanDeAanvraag) {
    EXPECT_EQ(met_taal(NL, [] { return geheugen_tekort_tekst("klanten.xlsx"); }),
              "klanten.xlsx is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel de "
              "gegevens over kleinere bestanden, en probeer het opnieuw.");
    EXPECT_EQ(met_taal(EN, [] { return geheugen_tekort_tekst("klanten.xlsx"); }),
              "klanten.xlsx is too large for this computer's memory. Close other programs, or split the data over "
              "smaller files, and try again.");
    EXPECT_EQ(met_taal(DE, [] { return geheugen_tekort_tekst(""); }),
              "Diese Datei ist zu groß für den Arbeitsspeicher dieses Computers. Schließen Sie andere Programme oder "
              "verteilen Sie die Daten auf kleinere Dateien, und versuchen Sie es erneut.");
    auto r = met_taal(EN, [] {
        return binnen_geheugen("a.xml", []() -> Uitkomst<int> { throw std::bad_alloc(); });
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Foutsoort::geweigerd);
    EXPECT_TRUE(r.error().starts_with("a.xml is too large for this computer's memory.")) << r.error();
}
