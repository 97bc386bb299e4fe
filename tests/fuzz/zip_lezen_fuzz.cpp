// Fuzz target of the zip reader that the workbook and the bank statement readers share: any
// bytes under the rules each of them reads by (every entry; one entry by name; the declared
// sizes held to; a share of memory that runs out on the way). The reader answers entries or one
// kind of fault, never crashes, leaks or hangs, and never gives more than its caps let through.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "uitwissel/ziplees.h"

namespace {

void mis(const char* wat) {
    std::fprintf(stderr, "zip: %s\n", wat);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!data) return 0;
    const std::string_view f(reinterpret_cast<const char*>(data), size);
    for (int soort = 0; soort < 4; ++soort) {
        vz::ZipLeesregels r;
        // Small caps, so that a bomb among the mutations is refused in a moment.
        r.max_ingang = 4u << 20;
        r.max_totaal = 8u << 20;
        if (soort == 0) r.nemen = [](std::string_view) { return true; };
        if (soort == 1) r.nemen = [](std::string_view n) { return n.ends_with(".xml"); };
        if (soort == 2) {
            r.nemen = [](std::string_view) { return true; };
            r.opgegeven_grootte = true;
            r.max_opgegeven = 6u << 20;
            r.eind_zoekbereik = 65'999;
        }
        if (soort == 3) {
            r.nemen = [](std::string_view n) { return n == "xl/workbook.xml"; };
            r.geheugen = 64u << 10;
        }
        auto u = vz::zip_ingangen_lezen(f, r);
        if (!u) continue;
        if (u->empty()) mis("no entries given as a result");
        std::uint64_t totaal = 0;
        for (const auto& i : *u) {
            if (i.inhoud.size() > r.max_ingang) mis("an entry past its cap");
            totaal += i.inhoud.size();
        }
        if (totaal > r.max_totaal || totaal > r.geheugen) mis("the entries past the cap of them all");
    }
    return 0;
}
