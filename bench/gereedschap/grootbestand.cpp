// vz-grootbestand PAD [--klanten N] [--facturen N] …: makes a large administration at PAD for
// measuring by hand and for the screen benchmarks (the program opens it with VELDORIX_DB).
// Without sizes it holds 10 000 customers, 20 000 products, 100 000 invoices and the rest of
// `Omvang`'s defaults.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "grootbestand.h"

int main(int argc, char** argv) {
    using vz::bench_hulp::Omvang;
    Omvang o;
    // Ties an option name to the Omvang field it sets through a member pointer, so one loop parses
    // all sizes. A new size needs a row in maten and a mention in the usage text.
    struct Maat {
        const char* naam;
        int Omvang::*veld;
    };
    const Maat maten[] = {{"--klanten", &Omvang::klanten},   {"--producten", &Omvang::producten},
                          {"--facturen", &Omvang::facturen}, {"--offertes", &Omvang::offertes},
                          {"--orders", &Omvang::orders},     {"--concepten", &Omvang::concepten},
                          {"--ingepland", &Omvang::ingepland}, {"--bank", &Omvang::bank},
                          {"--uitgaven", &Omvang::uitgaven}};
    std::string pad;
    for (int i = 1; i < argc; ++i) {
        bool bekend = false;
        // An option given as the last argument has no value, matches nothing here and ends as an
        // unknown argument. After a match argv[i] is the number, which cannot equal a later option
        // name.
        for (const auto& m : maten)
            if (std::strcmp(argv[i], m.naam) == 0 && i + 1 < argc) {
                char* eind = nullptr;
                long n = std::strtol(argv[++i], &eind, 10);
                // Text after the digits, as in 10k, is refused through eind. An empty value parses
                // as 0 and fails the lower bound; an overflowing one is clamped by strtol and
                // fails a bound as well.
                if (*eind || n < 1 || n > 10'000'000) {
                    std::fprintf(stderr, "%s: not a size: %s\n", m.naam, argv[i]);
                    return 2;
                }
                o.*m.veld = static_cast<int>(n);
                bekend = true;
            }
        // Only the first argument without a dash becomes the path; a second one is reported as
        // unknown.
        if (!bekend && pad.empty() && argv[i][0] != '-') {
            pad = argv[i];
            bekend = true;
        }
        if (!bekend) {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }
    if (pad.empty()) {
        std::fprintf(stderr, "usage: vz-grootbestand PATH [--klanten N] [--producten N] [--facturen N] [--offertes N] "
                             "[--orders N] [--concepten N] [--ingepland N] [--bank N] [--uitgaven N]\n");
        return 2;
    }
    // An existing file is never filled or overwritten. This and a failed fill exit with 1, wrong
    // arguments with 2.
    if (std::filesystem::exists(pad)) {
        std::fprintf(stderr, "%s exists already\n", pad.c_str());
        return 1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    try {
        vz::bench_hulp::grootbestand_maken(pad, o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %.1f s, %.0f MB\n", pad.c_str(), s, std::filesystem::file_size(pad) / 1e6);
}
