// Runs a fuzz target over the files named on the command line (a folder: every file below it),
// in the ordinary build, where ctest runs it:
//
//   fuzz_x <files>...                                 every file once (the seed corpus)
//   fuzz_x --mutaties N [--zaad S] <files>...         N mutations of them (mutatie.h)
//   fuzz_x --mutaties N --zaad S --geval I <files>... case I of those alone, in this process
//
// Case i of a run mutates file i mod F (in the order of their paths) with a generator seeded by
// S and i, so a seed and a case give the same bytes again. The cases run in a child process
// that tells this one each case it begins: a child that crashes, aborts (a sanitizer's report,
// an exception that escaped the reader), or spends more than --tijd seconds (30) on one case is
// reported with its seed, its case and its file, and the mutated bytes are written to
// mutatie-<program>-<S>-<i> in the current folder, to be replayed as a seed; the run then goes
// on after that case, up to five faults. A leak (LeakSanitizer, at the child's end) fails the run.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "mutatie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

std::string lezen(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void draaien(std::string_view bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

struct Zaden {
    std::vector<fs::path> paden;
    std::vector<std::string> inhoud;
};

Zaden zaden_van(const std::vector<std::string>& namen) {
    Zaden z;
    for (const auto& n : namen) {
        const fs::path p(n);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) z.paden.push_back(e.path());
        } else {
            z.paden.push_back(p);
        }
    }
    std::sort(z.paden.begin(), z.paden.end());
    for (const auto& p : z.paden) z.inhoud.push_back(lezen(p));
    return z;
}

std::uint64_t menging(std::uint64_t x) {
    x += 0x9E37'79B9'7F4A'7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D0'49BB'1331'11EBull;
    return x ^ (x >> 31);
}

std::string geval(const Zaden& z, std::uint64_t zaad, std::uint64_t i) {
    vzf::Toeval t(menging(zaad ^ menging(i)));
    return vzf::muteren(z.inhoud[i % z.inhoud.size()], t);
}

constexpr std::uint32_t KLAAR = 0xFFFF'FFFF;

// What a child that did not end by itself left of the work folders of its targets (proef.h:
// "vz-fuzz-<kind>-<pid>" in /dev/shm or the temporary folder).
void resten_opruimen(pid_t kind) {
    const std::string staart = "-" + std::to_string(kind);
    for (const fs::path& basis : {fs::path("/dev/shm"), fs::temp_directory_path()}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(basis, ec)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("vz-fuzz-") && n.ends_with(staart)) fs::remove_all(e.path(), ec);
        }
    }
}

// The cases from `van` on in a child; the last case it began, or KLAAR when all ended, and
// whether it failed (and how, in `hoe`).
struct Afloop {
    std::uint32_t laatste = KLAAR;
    bool mislukt = false;
    std::string hoe;
};

Afloop kind_draaien(const Zaden& z, std::uint64_t zaad, std::uint32_t van, std::uint32_t aantal, int tijd) {
    int pijp[2];
    if (::pipe(pijp) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    std::fflush(nullptr);
    const pid_t kind = ::fork();
    if (kind < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (kind == 0) {
        ::close(pijp[0]);
        for (std::uint32_t i = van; i < aantal; ++i) {
            if (::write(pijp[1], &i, sizeof i) != sizeof i) std::_Exit(3);
            draaien(geval(z, zaad, i));
        }
        LLVMFuzzerTestOneInput(nullptr, 0);
        const std::uint32_t klaar = KLAAR;
        if (::write(pijp[1], &klaar, sizeof klaar) != sizeof klaar) std::_Exit(3);
        std::exit(0);  // by exit, so that LeakSanitizer looks at what is left
    }
    ::close(pijp[1]);
    Afloop a;
    a.laatste = van;
    bool klaar = false;
    for (;;) {
        pollfd p{pijp[0], POLLIN, 0};
        const int r = ::poll(&p, 1, tijd * 1000);
        if (r == 0) {
            ::kill(kind, SIGKILL);
            a.mislukt = true;
            a.hoe = "hangt: langer dan " + std::to_string(tijd) + " s";
            break;
        }
        std::uint32_t i;
        const ssize_t n = ::read(pijp[0], &i, sizeof i);
        if (n <= 0) break;
        if (i == KLAAR) klaar = true;
        else a.laatste = i;
    }
    ::close(pijp[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) resten_opruimen(kind);
    if (a.mislukt) return a;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && klaar) {
        a.laatste = KLAAR;
        return a;
    }
    a.mislukt = true;
    if (WIFSIGNALED(status))
        a.hoe = std::string("signaal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    else
        a.hoe = "afgesloten met code " + std::to_string(WEXITSTATUS(status));
    if (klaar) {
        a.laatste = KLAAR;
        a.hoe += " na het laatste geval (een lek?)";
    }
    return a;
}

// `regel`: the command line of this run, which with --geval repeats one case.
int mutaties_draaien(const std::string& regel, const Zaden& z, std::uint64_t zaad, std::uint32_t aantal, int tijd) {
    const auto begin = std::chrono::steady_clock::now();
    const std::string naam = fs::path(regel.substr(0, regel.find(' '))).filename().string();
    int fouten = 0;
    for (std::uint32_t van = 0; van < aantal && fouten < 5;) {
        const Afloop a = kind_draaien(z, zaad, van, aantal, tijd);
        if (!a.mislukt) break;
        ++fouten;
        if (a.laatste == KLAAR) {
            std::fprintf(stderr, "mutaties van zaad %llu: %s\n", static_cast<unsigned long long>(zaad), a.hoe.c_str());
            break;
        }
        const std::string bestand = "mutatie-" + naam + "-" + std::to_string(zaad) + "-" + std::to_string(a.laatste);
        std::ofstream(bestand, std::ios::binary) << geval(z, zaad, a.laatste);
        std::fprintf(stderr,
                     "FOUT bij mutatie %u van zaad %llu (van %s): %s\n"
                     "  de invoer staat in %s\n  opnieuw: %s --geval %u\n",
                     a.laatste, static_cast<unsigned long long>(zaad), z.paden[a.laatste % z.paden.size()].c_str(),
                     a.hoe.c_str(), (fs::current_path() / bestand).c_str(), regel.c_str(), a.laatste);
        van = a.laatste + 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%u mutaties van %zu zaden gedraaid (zaad %llu) in %.1f s, %d fouten\n", aantal, z.paden.size(),
                static_cast<unsigned long long>(zaad), s, fouten);
    return fouten == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> namen;
    std::uint32_t mutaties = 0;
    std::uint64_t zaad = 1;
    long long alleen = -1;
    int tijd = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 < argc && a == "--mutaties")
            mutaties = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (i + 1 < argc && a == "--zaad")
            zaad = std::strtoull(argv[++i], nullptr, 10);
        else if (i + 1 < argc && a == "--geval")
            alleen = std::strtoll(argv[++i], nullptr, 10);
        else if (i + 1 < argc && a == "--tijd")
            tijd = std::max(1, std::atoi(argv[++i]));
        else
            namen.emplace_back(a);
    }
    const Zaden z = zaden_van(namen);
    if (z.paden.empty()) {
        std::fprintf(stderr, "geen zaden\n");
        return 1;
    }
    if (alleen >= 0) {
        draaien(geval(z, zaad, static_cast<std::uint64_t>(alleen)));
        std::printf("mutatie %lld van zaad %llu gedraaid\n", alleen, static_cast<unsigned long long>(zaad));
        return 0;
    }
    if (mutaties > 0) {
        std::string regel = argv[0];
        for (int i = 1; i < argc; ++i) regel += std::string(" ") + argv[i];
        return mutaties_draaien(regel, z, zaad, mutaties, tijd);
    }
    for (const auto& b : z.inhoud) draaien(b);
    LLVMFuzzerTestOneInput(nullptr, 0);
    std::printf("%zu zaden gedraaid\n", z.paden.size());
    return 0;
}
