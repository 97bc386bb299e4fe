// Merging 1 000 one-page invoice PDFs against qpdf (`qpdf --empty --pages ... --`) on the
// same files. Goal: the merge no slower than the peer. The invoice PDF comes from the PDF
// browser once; the peer is skipped when qpdf is absent.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/pdfsamen.h"
#include "platform/pdf.h"

namespace {

namespace fs = std::filesystem;
constexpr int kAantal = 1000;

const std::vector<std::uint8_t>& factuur() {
    static const std::vector<std::uint8_t> pdf = [] {
        auto b = vz::html_naar_pdf_bytes(
            "<html><body style='font-family:sans-serif'><h1>Factuur F-2025-0042</h1><table><tr><td>Eiken tafel</td>"
            "<td>1</td><td>&euro; 750,00</td></tr></table><p>Totaal &euro; 907,50</p></body></html>");
        return b ? *b : std::vector<std::uint8_t>{};
    }();
    return pdf;
}

void BM_pdf_samenvoegen(benchmark::State& st) {
    if (factuur().empty()) return st.SkipWithError("no PDF browser");
    std::vector<std::vector<std::uint8_t>> invoer(kAantal, factuur());
    for (auto _ : st) {
        auto r = vz::pdf_samenvoegen(invoer);
        if (!r) return st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_pdf_samenvoegen)->Unit(benchmark::kMillisecond);

// The peer reads the same 1 000 files from disk, as the merge's callers would have read them.
void BM_qpdf_pages(benchmark::State& st) {
    if (factuur().empty()) return st.SkipWithError("no PDF browser");
    if (std::system("qpdf --version >/dev/null 2>&1") != 0) return st.SkipWithError("qpdf missing");
    const fs::path map = fs::temp_directory_path() / ("vz-bench-samen-" + std::to_string(::getpid()));
    fs::create_directories(map);
    std::string cmd = "qpdf --empty --pages";
    for (int i = 0; i < kAantal; ++i) {
        const fs::path f = map / ("f" + std::to_string(i) + ".pdf");
        std::ofstream(f, std::ios::binary)
            .write(reinterpret_cast<const char*>(factuur().data()), static_cast<std::streamsize>(factuur().size()));
        cmd += " " + f.string();
    }
    cmd += " -- " + (map / "uit.pdf").string();
    for (auto _ : st) benchmark::DoNotOptimize(std::system(cmd.c_str()));
    fs::remove_all(map);
}
BENCHMARK(BM_qpdf_pages)->Unit(benchmark::kMillisecond);

// The merge with reading the files from disk, the same work the peer does.
void BM_pdf_samenvoegen_van_schijf(benchmark::State& st) {
    if (factuur().empty()) return st.SkipWithError("no PDF browser");
    const fs::path map = fs::temp_directory_path() / ("vz-bench-schijf-" + std::to_string(::getpid()));
    fs::create_directories(map);
    for (int i = 0; i < kAantal; ++i)
        std::ofstream(map / ("f" + std::to_string(i) + ".pdf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(factuur().data()), static_cast<std::streamsize>(factuur().size()));
    for (auto _ : st) {
        std::vector<std::vector<std::uint8_t>> invoer;
        invoer.reserve(kAantal);
        for (int i = 0; i < kAantal; ++i) {
            std::ifstream f(map / ("f" + std::to_string(i) + ".pdf"), std::ios::binary);
            invoer.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
        auto r = vz::pdf_samenvoegen(invoer);
        std::ofstream(map / "uit.pdf", std::ios::binary)
            .write(reinterpret_cast<const char*>(r->data()), static_cast<std::streamsize>(r->size()));
    }
    fs::remove_all(map);
}
BENCHMARK(BM_pdf_samenvoegen_van_schijf)->Unit(benchmark::kMillisecond);

}  // namespace
