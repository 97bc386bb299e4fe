// QR encoding against libqrencode on the same texts (level M, byte mode, version chosen by
// the encoder). Goal: our encoder at least half as fast as the peer.
//
// The peer is loaded at run time, so the benchmark builds without its development files and
// reports the peer as skipped when the library is absent.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include "document/qr.h"

namespace {

std::vector<std::string> teksten() {
    std::vector<std::string> t;
    for (int i = 0; i < 16; ++i) {
        std::string s = "https://betaal.veldorix.example/f/" + std::to_string(100000 + i * 7919) + "?t=";
        while (s.size() < static_cast<size_t>(40 + i * 10)) s += static_cast<char>('a' + (s.size() * 7 + i) % 26);
        t.push_back(s);
    }
    return t;
}

using EncodeData = QRcode* (*)(int, const unsigned char*, int, QRecLevel);
using Free = void (*)(QRcode*);

struct Peer {
    EncodeData encode = nullptr;
    Free vrij = nullptr;
    Peer() {
        void* h = dlopen("libqrencode.so.4", RTLD_NOW);
        if (!h) return;
        encode = reinterpret_cast<EncodeData>(dlsym(h, "QRcode_encodeData"));
        vrij = reinterpret_cast<Free>(dlsym(h, "QRcode_free"));
    }
};

void BM_qr_symbool(benchmark::State& st) {
    auto t = teksten();
    size_t i = 0;
    for (auto _ : st) {
        auto s = vz::qr_symbool(t[i++ % t.size()]);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_qr_symbool);

void BM_qr_svg(benchmark::State& st) {
    auto t = teksten();
    size_t i = 0;
    for (auto _ : st) {
        auto s = vz::qr_svg(t[i++ % t.size()]);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_qr_svg);

void BM_libqrencode(benchmark::State& st) {
    static Peer peer;
    if (!peer.encode || !peer.vrij) {
        st.SkipWithError("libqrencode.so.4 niet gevonden");
        return;
    }
    auto t = teksten();
    size_t i = 0;
    for (auto _ : st) {
        const std::string& s = t[i++ % t.size()];
        QRcode* q = peer.encode(static_cast<int>(s.size()), reinterpret_cast<const unsigned char*>(s.data()), 0,
                                QR_ECLEVEL_M);
        benchmark::DoNotOptimize(q);
        peer.vrij(q);
    }
}
BENCHMARK(BM_libqrencode);

}  // namespace
