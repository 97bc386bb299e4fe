// Speed of the mail builder, against a peer run in the same program:
//   - mail_bericht_opbouwen of a mail with a 10 MiB attachment: the goal is under 100 ms and
//     at most 3 times the attachment in memory (counter `geheugen_x_bijlage`: growth of the
//     process's peak resident memory over the first run, counted from just before it, as a
//     multiple of the attachment; it runs first, as the peak is the process's own). The peer
//     is one plain base64_coderen of the same bytes, the least any MIME builder must do.
//   - smtp_data of that message (dot-stuffing into the one buffer that is written).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "kern/base64.h"
#include "mail/mime.h"
#include "mail/smtp.h"

using namespace vz;

namespace {

constexpr std::size_t GROOTTE = 10u << 20;

const std::vector<std::uint8_t>& bijlage() {
    static const std::vector<std::uint8_t> b = [] {
        std::vector<std::uint8_t> s(GROOTTE);
        std::uint32_t x = 2463534242u;
        for (auto& c : s) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<std::uint8_t>(x);
        }
        return s;
    }();
    return b;
}

long piek_kib() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

void BM_bericht_10MiB(benchmark::State& state) {
    const std::vector<MailBijlage> lijst = {{"factuur.pdf", bijlage()}};
    // Measured once per process: the library calls this function several times, and only the
    // very first build can raise the peak.
    static double geheugen = -1;
    const long voor = piek_kib();
    for (auto _ : state) {
        std::string m = mail_bericht_opbouwen("\"Bedrijf\" <info@bedrijf.nl>", {"klant@example.nl"}, "Factuur",
                                              "<p>Beste klant,</p><p>Bijgaand de factuur.</p>", lijst);
        benchmark::DoNotOptimize(m.data());
        if (geheugen < 0)  // the attachment itself, plus what building added
            geheugen = static_cast<double>(piek_kib() - voor) * 1024.0 / static_cast<double>(GROOTTE) + 1.0;
    }
    state.counters["geheugen_x_bijlage"] = geheugen;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * GROOTTE));
}

void BM_peer_base64_10MiB(benchmark::State& state) {
    for (auto _ : state) {
        std::string b = base64_coderen(bijlage());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * GROOTTE));
}

void BM_smtp_data_10MiB(benchmark::State& state) {
    const std::string m = mail_bericht_opbouwen("info@bedrijf.nl", {"klant@example.nl"}, "Factuur", "<p>x</p>",
                                                {{"factuur.pdf", bijlage()}});
    for (auto _ : state) {
        std::string d = smtp_data(m);
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.size()));
}

}  // namespace

// The first benchmark measures the memory peak: it must run before the others grow it.
BENCHMARK(BM_bericht_10MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_peer_base64_10MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_smtp_data_10MiB)->Unit(benchmark::kMillisecond);
