#include "backup/crash_signaal.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#include "kern/geheugen.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "platform/mappen.h"
#include "platform/schrijffout.h"
#include "platform/schrijven.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr int SIGNALEN[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t ALTSTACK = 64 * 1024;
constexpr int MAX_FRAMES = 48;

struct sigaction vorige[NSIG];
std::atomic<bool> geinstalleerd{false};
std::atomic<int> ruw_fd{-1};
std::uintptr_t exe_basis = 0, exe_einde = 0;

// Read by the handler without a lock: written only by set-up, before any fault is likely,
// and always ending in a zero byte.
char ctx_modus[64];
char ctx_database[128];
char programma[64];  // the executable's file name, written at install

std::mutex ruw_slot;  // opening, closing and converting the raw files
fs::path ruw_pad;

thread_local bool bezig = false;
thread_local std::uintptr_t stack_laag = 0;  // lowest address of this thread's stack; 0 unknown

// The alternate stack of a thread, given back when the thread ends by the destructor of a key
// (made once, at install), not by a thread_local object's: the C library registers that one
// when a thread first touches it, and where memory has run out that registration ends the
// process ("failed to register TLS destructor: out of memory"), on the very start of a thread.
thread_local void* altstack = nullptr;
pthread_key_t altstack_sleutel;
std::atomic<bool> sleutel_gemaakt{false};

void altstack_teruggeven(void* m) {
    stack_t uit{};
    uit.ss_flags = SS_DISABLE;
    ::sigaltstack(&uit, nullptr);
    ::munmap(m, ALTSTACK + static_cast<std::size_t>(::getpagesize()));
}

// A record being written in the handler: a fixed buffer, never allocated.
struct Buffer {
    char d[6144];
    std::size_t n = 0;
    void tekst(const char* s) {
        while (*s && n < sizeof d) d[n++] = *s++;
    }
    void hex(std::uintptr_t v) {
        char t[2 + 16];
        int i = 0;
        do {
            t[i++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v);
        tekst("0x");
        while (i > 0 && n < sizeof d) d[n++] = t[--i];
    }
    void getal(long long v) {
        if (v < 0) {
            tekst("-");
            v = -v;
        }
        char t[24];
        int i = 0;
        do {
            t[i++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (i > 0 && n < sizeof d) d[n++] = t[--i];
    }
    void regel(const char* sleutel, const char* waarde) {
        tekst(sleutel);
        tekst(" ");
        tekst(waarde);
        tekst("\n");
    }
};

void instructie_en_stapel(void* uc, std::uintptr_t& pc, std::uintptr_t& sp) {
    auto* u = static_cast<ucontext_t*>(uc);
#if defined(__x86_64__)
    pc = static_cast<std::uintptr_t>(u->uc_mcontext.gregs[REG_RIP]);
    sp = static_cast<std::uintptr_t>(u->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    pc = static_cast<std::uintptr_t>(u->uc_mcontext.pc);
    sp = static_cast<std::uintptr_t>(u->uc_mcontext.sp);
#else
    (void)u;
    pc = sp = 0;
#endif
}

// A fault just below the thread's stack (its guard area), or right at the stack pointer:
// the stack ran out.
bool stack_overloop(std::uintptr_t adres, std::uintptr_t sp) {
    constexpr std::uintptr_t MIB = 1024 * 1024, MARGE = 64 * 1024;
    if (stack_laag && adres < stack_laag && adres + MIB >= stack_laag) return true;
    return sp && adres + MARGE >= sp && adres < sp + MARGE;
}

extern "C" void signaal_opvangen(int sig, siginfo_t* info, void* uc) {
    const int fout = errno;
    int fd = ruw_fd.load(std::memory_order_relaxed);
    if (!bezig && fd >= 0) {
        bezig = true;  // the process is ending: a second fault on this thread is passed on
        std::uintptr_t pc = 0, sp = 0;
        instructie_en_stapel(uc, pc, sp);
        const auto adres = reinterpret_cast<std::uintptr_t>(info->si_addr);
        const bool overloop = (sig == SIGSEGV || sig == SIGBUS) && stack_overloop(adres, sp);
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        char draad[17] = {};
        ::prctl(PR_GET_NAME, draad, 0, 0, 0);
        Buffer b;
        b.tekst("signaal ");
        b.getal(sig);
        b.tekst("\ncode ");
        b.getal(info->si_code);
        b.tekst("\nadres ");
        b.hex(pc);
        b.tekst("\nbasis ");
        b.hex(exe_basis);
        b.tekst("\ntoegang ");
        b.hex(adres);
        b.tekst("\ntijd ");
        b.getal(ts.tv_sec);
        b.tekst("\noverloop ");
        b.getal(overloop ? 1 : 0);
        b.tekst("\ntaal ");
        b.getal(standaard_taal());
        b.tekst("\n");
        b.regel("modus", ctx_modus);
        b.regel("database", ctx_database);
        b.regel("draad", draad);
        b.regel("programma", programma);
        if (!overloop) {
            void* frames[MAX_FRAMES];
            int n = ::backtrace(frames, MAX_FRAMES);
            for (int i = 0; i < n; ++i) {
                auto f = reinterpret_cast<std::uintptr_t>(frames[i]);
                b.tekst("frame ");
                b.hex(f);
                // Frame 0 is this handler; the frame before the faulting instruction is
                // the kernel's return trampoline.
                if (i == 0) b.tekst(" signaal_opvangen");
                if (i + 1 < n && reinterpret_cast<std::uintptr_t>(frames[i + 1]) == pc && i > 0)
                    b.tekst(" __restore_rt");
                b.tekst("\n");
            }
        }
        b.tekst("einde\n");
        (void)alles_schrijven(fd, b.d, b.n);
    }
    // The previous action takes the signal: a fault comes back when the instruction runs
    // again; a signal that was sent (abort, kill) is raised once more.
    ::sigaction(sig, &vorige[sig], nullptr);
    if (info->si_code <= 0) ::raise(sig);
    errno = fout;
}

int exe_grenzen(dl_phdr_info* info, std::size_t, void*) {
    // The first object is the executable itself: its load base and the end of its last
    // loaded segment.
    std::uintptr_t hoog = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& h = info->dlpi_phdr[i];
        if (h.p_type == PT_LOAD) hoog = std::max<std::uintptr_t>(hoog, info->dlpi_addr + h.p_vaddr + h.p_memsz);
    }
    exe_basis = info->dlpi_addr;
    exe_einde = hoog;
    return 1;
}

std::string signaalnaam(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "SIG" + std::to_string(sig);
    }
}

std::string foutnaam(int sig, bool overloop) {
    if (overloop) return "stack overflow";
    switch (sig) {
        case SIGSEGV:
        case SIGBUS: return "toegangsfout";
        case SIGILL: return "ongeldige instructie";
        case SIGFPE: return "deling door nul";
        default: return "uitzondering";
    }
}

std::uint64_t hex_lezen(std::string_view s) {
    if (s.starts_with("0x")) s.remove_prefix(2);
    std::uint64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v, 16);
    return v;
}

long long getal_lezen(std::string_view s) {
    long long v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

void record_omzetten(const std::vector<std::pair<std::string_view, std::string_view>>& velden) {
    int sig = 0;
    bool overloop = false;
    std::uint64_t adres = 0, basis = 0;
    Omstandigheden o;
    std::string draad, stack, exe = "?";
    int frame = 0;
    for (const auto& [k, v] : velden) {
        if (k == "signaal") sig = static_cast<int>(getal_lezen(v));
        else if (k == "adres") adres = hex_lezen(v);
        else if (k == "basis") basis = hex_lezen(v);
        else if (k == "tijd") o.tijd = getal_lezen(v);
        else if (k == "overloop") overloop = v == "1";
        else if (k == "taal") o.taal = static_cast<std::uint8_t>(getal_lezen(v));
        else if (k == "modus") o.modus = v;
        else if (k == "database") o.database = v;
        else if (k == "draad") draad = v;
        else if (k == "programma") exe = v;
        else if (k == "frame") {
            std::string_view a = v.substr(0, v.find(' '));
            std::string_view naam = a.size() < v.size() ? v.substr(a.size() + 1) : std::string_view();
            std::uint64_t f = hex_lezen(a);
            if (!stack.empty()) stack += '\n';
            // Frames of the executable as offsets from its load base (what addr2line takes).
            if (basis && f >= basis && f < basis + (exe_einde - exe_basis))
                stack += fmt::format("{}: {}+0x{:x}", frame, exe, f - basis);
            else
                stack += fmt::format("{}: 0x{:x}", frame, f);
            if (!naam.empty()) stack += fmt::format(" {}", naam);
            ++frame;
        }
    }
    if (!sig) return;
    std::string bericht = fmt::format("Linux-signaal {} ({}) op adres 0x{:X} (exe-basis 0x{:X}, offset 0x{:X})",
                                      signaalnaam(sig), foutnaam(sig, overloop), adres, basis, adres - basis);
    std::string plek = draad.empty() ? std::string() : "thread '" + draad + "'";
    (void)rapport_opbouwen_met("Linux " + signaalnaam(sig), bericht, plek, overloop ? "" : stack, &o);
}

// Whether the file of process `pid` may be taken: one whose process is gone, or one of an
// earlier process under our own number (our own open file is never taken).
bool van_dood_proces(long long pid) {
    if (pid <= 0) return false;
    if (pid == ::getpid()) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void achtergelaten_omzetten(const fs::path& map) {
    std::error_code ec;
    fs::directory_iterator it(map, ec), eind;
    std::vector<fs::path> bestanden;
    for (; !ec && it != eind; it.increment(ec)) {
        std::string naam = it->path().filename().string();
        if (!naam.starts_with("pending-") || !naam.ends_with(".raw") || it->path() == ruw_pad) continue;
        if (!van_dood_proces(getal_lezen(std::string_view(naam).substr(8, naam.size() - 12)))) continue;
        bestanden.push_back(it->path());
    }
    for (const auto& pad : bestanden) {
        std::ifstream f(pad, std::ios::binary);
        std::string inhoud((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        f.close();
        fs::remove(pad, ec);
        ruwe_records_omzetten(inhoud);
    }
}

}  // namespace

bool& crash_draad_bezig() { return bezig; }

void ruwe_records_omzetten(std::string_view inhoud) {
    std::vector<std::pair<std::string_view, std::string_view>> velden;
    while (!inhoud.empty()) {
        std::size_t e = inhoud.find('\n');
        std::string_view regel = inhoud.substr(0, e);
        inhoud = e == std::string_view::npos ? std::string_view() : inhoud.substr(e + 1);
        if (regel == "einde") {
            record_omzetten(velden);
            velden.clear();
            continue;
        }
        std::size_t spatie = regel.find(' ');
        velden.emplace_back(regel.substr(0, spatie),
                            spatie == std::string_view::npos ? std::string_view() : regel.substr(spatie + 1));
    }
    record_omzetten(velden);  // a record cut short by the end of the process
}

void draad_altstack_geven() {
    // Without the key the stack could not be given back when the thread ends. Where there is no
    // room for it (the stack, or the key's place for this thread) the thread runs on without
    // one, as it would without the handler.
    if (altstack || !sleutel_gemaakt.load(std::memory_order_acquire)) return;
    const std::size_t pagina = static_cast<std::size_t>(::getpagesize());
    void* m = ::mmap(nullptr, ALTSTACK + pagina, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;
    ::mprotect(m, pagina, PROT_NONE);  // a guard below, so an overflow of the handler faults
    stack_t s{};
    s.ss_sp = static_cast<char*>(m) + pagina;
    s.ss_size = ALTSTACK;
    if (::sigaltstack(&s, nullptr) != 0) {
        ::munmap(m, ALTSTACK + pagina);
        return;
    }
    if (::pthread_setspecific(altstack_sleutel, m) != 0) {
        altstack_teruggeven(m);
        return;
    }
    altstack = m;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* adres = nullptr;
        std::size_t grootte = 0;
        if (pthread_attr_getstack(&attr, &adres, &grootte) == 0) stack_laag = reinterpret_cast<std::uintptr_t>(adres);
        pthread_attr_destroy(&attr);
    }
}

void signalen_installeren() {
    void* f[4];
    (void)::backtrace(f, 4);  // loads the unwinder now, outside any handler
    dl_iterate_phdr(exe_grenzen, nullptr);
    std::error_code ec;
    std::string naam = fs::read_symlink("/proc/self/exe", ec).filename().string();
    std::snprintf(programma, sizeof programma, "%s", naam.empty() ? "?" : naam.c_str());
    if (!sleutel_gemaakt.load() && ::pthread_key_create(&altstack_sleutel, altstack_teruggeven) == 0)
        sleutel_gemaakt.store(true, std::memory_order_release);
    draad_altstack_geven();
    for (int sig : SIGNALEN) {
        struct sigaction a {};
        a.sa_sigaction = signaal_opvangen;
        a.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&a.sa_mask);
        ::sigaction(sig, &a, &vorige[sig]);
    }
    geinstalleerd = true;
}

void ruwe_omstandigheden_zetten(const std::string& modus, const std::string& database) {
    std::lock_guard l(ruw_slot);
    std::snprintf(ctx_modus, sizeof ctx_modus, "%s", modus.c_str());
    std::snprintf(ctx_database, sizeof ctx_database, "%s", database.c_str());
    for (char* c : {ctx_modus, ctx_database})
        for (; *c; ++c)
            if (*c == '\n' || *c == '\r') *c = ' ';
}

void ruwe_map_zetten(const std::optional<fs::path>& map) {
    if (!geinstalleerd) return;
    std::lock_guard l(ruw_slot);
    fs::path nieuw = map ? *map / fmt::format("pending-{}.raw", ::getpid()) : fs::path();
    if (nieuw == ruw_pad && ruw_fd.load() >= 0) {
        achtergelaten_omzetten(*map);
        return;
    }
    // The handler may read the old descriptor at any moment: hand it the new one first.
    int oud = ruw_fd.exchange(-1);
    if (oud >= 0) {
        std::error_code ec;
        if (fs::file_size(ruw_pad, ec) == 0) fs::remove(ruw_pad, ec);
        ::close(oud);
    }
    ruw_pad.clear();
    if (!map) return;
    (void)mappen_maken(*map);
    prive_maken(*map);  // the reports are the user's alone
    achtergelaten_omzetten(*map);
    // Without the raw file a fault of this run leaves no report; the program runs on as ever.
    if (schrijffout::punt() != 0) return;
    int fd = ::open(nieuw.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ruw_pad = nieuw;
    ruw_fd = fd;
}

}  // namespace vz

// Every thread gets an alternate signal stack as it starts, also the threads of libraries,
// so that a stack overflow on any of them still reaches the handler. The program's own
// definition stands in front of the C library's, which it calls.
namespace {

struct Begin {
    void* (*functie)(void*);
    void* argument;
};

void* draad_begin(void* p) {
    Begin b = *static_cast<Begin*>(p);
    delete static_cast<Begin*>(p);
    if (vz::geinstalleerd) vz::draad_altstack_geven();
    // A failed allocation that a thread's own work let escape ends that thread, told in the
    // log, not the program (with no handler left an exception would end the process). Any
    // other escaped exception still ends it, with its report.
    try {
        return b.functie(b.argument);
    } catch (const std::bad_alloc&) {
        vz::geheugen_tekort_vergeten();
        vz::geheugen_teruggeven();
        try {
            vz::logregel_schrijven("draad beeindigd: geen geheugen meer");
        } catch (...) {
        }
        return nullptr;
    }
}

}  // namespace

extern "C" int pthread_create(pthread_t* __restrict draad, const pthread_attr_t* __restrict attr,
                              void* (*functie)(void*), void* __restrict argument) noexcept {
    using Echt = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Echt echt = reinterpret_cast<Echt>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (!echt) return EAGAIN;
    auto* b = new (std::nothrow) Begin{functie, argument};
    if (!b) return echt(draad, attr, functie, argument);
    int r = echt(draad, attr, draad_begin, b);
    if (r != 0) delete b;
    return r;
}
