#include "kern/geheugen.h"

#include <malloc.h>

#include <algorithm>
#include <limits>

#include "kern/procbestand.h"
#include "kern/taal.h"

// mimalloc's collection, weak: null where the program does not link mimalloc.
extern "C" void mi_collect(bool force) __attribute__((weak));

namespace vz {

namespace {

constexpr Drietal TE_GROOT{
    "{n} is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel de gegevens over "
    "kleinere bestanden, en probeer het opnieuw.",
    "{n} is too large for this computer's memory. Close other programs, or split the data over smaller files, and "
    "try again.",
    "{n} ist zu groß für den Arbeitsspeicher dieses Computers. Schließen Sie andere Programme oder verteilen Sie "
    "die Daten auf kleinere Dateien, und versuchen Sie es erneut."};
constexpr Drietal DIT_BESTAND{"Dit bestand", "This file", "Diese Datei"};

// The number of kB after `sleutel` ("MemAvailable:") at the start of a line; none: -1.
long long kb_van(std::string_view t, std::string_view sleutel) {
    for (std::size_t p = 0; p < t.size();) {
        const std::size_t eind = std::min(t.find('\n', p), t.size());
        const std::string_view regel = t.substr(p, eind - p);
        if (regel.starts_with(sleutel)) {
            long long n = 0;
            bool cijfer = false;
            for (char c : regel.substr(sleutel.size())) {
                if (c >= '0' && c <= '9') {
                    if (n > std::numeric_limits<long long>::max() / 10 - 10) return -1;
                    n = n * 10 + (c - '0');
                    cijfer = true;
                } else if (cijfer) {
                    break;
                }
            }
            return cijfer ? n : -1;
        }
        p = eind + 1;
    }
    return -1;
}

}  // namespace

Fout geheugen_tekort(std::string_view naam) {
    geheugen_teruggeven();
    return Fout(geheugen_tekort_tekst(naam), Foutsoort::geweigerd);
}

void geheugen_teruggeven() {
    // mimalloc where the program links it (its own call, found at run time), else the C library.
    if (mi_collect) mi_collect(true);
    else ::malloc_trim(0);
}

std::string geheugen_tekort_tekst(std::string_view naam) {
    return tekst_format(TE_GROOT, {{"n", naam.empty() ? std::string(tekst(DIT_BESTAND)) : std::string(naam)}});
}

std::uint64_t geheugen_beschikbaar(std::string_view meminfo) {
    const long long beschikbaar = kb_van(meminfo, "MemAvailable:");
    if (beschikbaar < 0) return std::numeric_limits<std::uint64_t>::max();
    const long long wissel = kb_van(meminfo, "SwapFree:");
    return (static_cast<std::uint64_t>(beschikbaar) + static_cast<std::uint64_t>(wissel < 0 ? 0 : wissel)) * 1024;
}

std::uint64_t geheugen_beschikbaar() { return geheugen_beschikbaar(procbestand_lezen("/proc/meminfo")); }

}  // namespace vz
