// Fatal signals and std::terminate in a child process: the child still dies by its
// signal, and the next start (here: this process installing again) finds the report.
#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>
#include <functional>
#include <regex>
#include <stdexcept>
#include <thread>

#include "crash_hulp.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// Stays false. Being volatile, it has to be read on each call, so the compiler cannot conclude
// that the recursion below has no end.
volatile bool stoppen = false;
// The pointer itself is volatile, not what it points to: its value is loaded at run time, and the
// compiler cannot see that the write goes through null.
int* volatile nul = nullptr;
volatile int nulgetal = 0;

// Not inlined, so the faulting instruction belongs to a function of its own in this source file.
[[gnu::noinline]] void door_nul_schrijven() { *nul = 1; }

// Each level takes at least 512 bytes of stack. Adding buf[0] after the call keeps the frame in
// use, so the recursion cannot be turned into a loop that never fills the stack.
[[gnu::noinline]] int diep(int n) {
    volatile char buf[512];
    buf[0] = static_cast<char>(n);
    if (stoppen) return buf[0];
    return diep(n + 1) + buf[0];
}

// Runs `f` in a child that installs crash capture for the data folder `gegevens` first;
// answers how it ended: the signal that ended it, or 0.
int in_kind(const fs::path& gegevens, const std::function<void()>& f) {
    // fork copies buffered output too; emptying the buffers first keeps it from being written by
    // both processes.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(2);  // the previous terminate handler's lines are not this test's output
        // As the program starts: install, then set-up sets the same folder again.
        crash_installeren(gegevens.string());
        // The parent does not set this mode and database text itself, so finding them in the
        // report shows that they came from the child.
        crash_map_instellen(gegevens.string(), "alleen", "structure v39 (own database)");
        // If `f` returns, _exit ends the child at once, without exit handlers or the rest of the
        // test run, and the answer is 0.
        f();
        ::_exit(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFSIGNALED(st) ? WTERMSIG(st) : 0;
}

// The path uses this process's id because /proc/self would mean the addr2line process. A forked
// child runs the same program, so its offsets can be looked up here. If the tool cannot be started
// the answer is empty and the caller's check fails.
std::string addr2line(const std::string& offset) {
    std::string cmd = "addr2line -e /proc/" + std::to_string(::getpid()) + "/exe " + offset;
    std::string uit;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) uit += buf;
        ::pclose(p);
    }
    return uit;
}

}  // namespace

// Each round lets a child die, then installs again in this process, which turns what the child
// left behind into a report. The reports stay in the folder from round to round.
TEST_F(CrashMapTest, SignaalWordtRapportBijVolgendeStart) {
    struct Geval {
        const char* naam;
        std::function<void()> fout;
        int signaal;
        const char* soort;
        const char* beschrijving;
    };
    const Geval gevallen[] = {
        {"null", [] { door_nul_schrijven(); }, SIGSEGV, "Linux SIGSEGV", "toegangsfout"},
        {"deling", [] { std::printf("%d", 7 / nulgetal); }, SIGFPE, "Linux SIGFPE", "deling door nul"},
        {"abort", [] { std::abort(); }, SIGABRT, "Linux SIGABRT", "uitzondering"},
        {"gestuurd", [] { ::raise(SIGILL); }, SIGILL, "Linux SIGILL", "ongeldige instructie"},
    };
    for (const auto& g : gevallen) {
        // Without this the limit of reports per run, and not the signal, could decide whether a
        // later case gets its report.
        crash_teller_terugzetten();
        EXPECT_EQ(in_kind(basis, g.fout), g.signaal) << g.naam << ": the child still dies by its signal";
        // The first case is the one that tests this; after it the folder already holds reports
        // from earlier rounds.
        EXPECT_TRUE(rapporten_lijst(map).empty() || std::string(g.naam) != "null") << "nothing built in the handler";
        crash_installeren(basis.string());
        auto lijst = rapporten_lijst(map);
        const Rapport* r = nullptr;
        // Picks this round's report by its class line, as earlier ones are still listed. `r`
        // points into `lijst`, which must therefore stay alive.
        for (const auto& [p, x] : lijst)
            if (x.tekst.find(std::string("exception class    : ") + g.soort + "\n") != std::string::npos) r = &x;
        ASSERT_TRUE(r) << g.naam;
        EXPECT_EQ(r->status, "nieuw");
        std::smatch m;
        // soort + 6 skips "Linux ", leaving for example "SIGSEGV". The single group catches the
        // hex digits of the offset, without 0x.
        std::regex vorm(std::string("exception message  : Linux-signaal ") + (g.soort + 6) + " \\(" + g.beschrijving +
                        "\\) op adres 0x[0-9A-F]+ \\(exe-basis 0x[0-9A-F]+, offset 0x([0-9A-F]+)\\)\n");
        ASSERT_TRUE(std::regex_search(r->tekst, m, vorm)) << r->tekst;
        // The null write happens in this source file, so its address can be traced back to it.
        // abort and raise stop inside the C library.
        if (g.signaal == SIGSEGV) {
            EXPECT_NE(addr2line("0x" + m[1].str()).find("crash_signaal_test.cpp"), std::string::npos)
                << "the offset is the faulting instruction in this program";
            std::smatch f;
            // The first frame must follow the heading directly and lie in this program; frames of
            // the signal handler would show up here first.
            ASSERT_TRUE(std::regex_search(r->tekst, f, std::regex("\nbacktrace:\n[0-9]+: test_backup\\+(0x[0-9a-f]+)\n")))
                << r->tekst << "\nthe frames start at the fault itself";
            EXPECT_NE(addr2line(f[1].str()).find("crash_signaal_test.cpp"), std::string::npos) << f[1].str();
        }
        EXPECT_NE(r->tekst.find("location           : thread '"), std::string::npos);
        EXPECT_NE(r->tekst.find("mode               : alleen\n"), std::string::npos) << "of the run that died";
        EXPECT_NE(r->tekst.find("database           : structure v39 (own database)\n"), std::string::npos);
    }
    // The children's raw files must be gone. The one with this process's own id may exist, since
    // capture is installed here as well.
    for (const auto& e : fs::directory_iterator(map))
        EXPECT_FALSE(e.path().filename().string().starts_with("pending-") &&
                     e.path().filename().string() != "pending-" + std::to_string(::getpid()) + ".raw")
            << e.path() << " is turned into a report and removed";
}

TEST_F(CrashMapTest, StackOverflowZonderBacktrace) {
    // A full stack leaves no room for a handler on it, so both kinds of thread need an alternate
    // stack for the report to be made.
    for (bool eigen_draad : {false, true}) {
        crash_teller_terugzetten();
        int sig = in_kind(basis, [eigen_draad] {
            if (eigen_draad)
                std::thread([] { (void)diep(0); }).join();
            else
                (void)diep(0);
        });
        EXPECT_EQ(sig, SIGSEGV);
        crash_installeren(basis.string());
        bool gevonden = false;
        for (const auto& [p, r] : rapporten_lijst(map)) {
            if (r.tekst.find("(stack overflow)") == std::string::npos) continue;
            gevonden = true;
            EXPECT_EQ(r.tekst.find("backtrace:"), std::string::npos);
            // Removed so that the second round has to produce a report of its own.
            fs::remove(p);
        }
        EXPECT_TRUE(gevonden) << (eigen_draad ? "a thread of its own" : "the main thread");
        // The register goes as well: a fault it remembers is not reported again within a week.
        fs::remove(map / "gezien.json");
    }
}

TEST_F(CrashMapTest, TerminateMaaktEenPaniekRapport) {
    // An exception that leaves a thread's function calls std::terminate, which ends in abort. The
    // child therefore passes both the terminate handler and the SIGABRT handler.
    int sig = in_kind(basis, [] { std::thread([] { throw std::runtime_error("niemand vangt dit"); }).join(); });
    EXPECT_EQ(sig, SIGABRT);
    crash_installeren(basis.string());
    auto lijst = rapporten_lijst(map);
    ASSERT_EQ(lijst.size(), 1u) << "the abort that follows is the same fault, not a second report";
    const std::string& t = lijst[0].second.tekst;
    EXPECT_NE(t.find("exception class    : panic\n"), std::string::npos) << t;
    EXPECT_NE(t.find("exception message  : niemand vangt dit\n"), std::string::npos);
    EXPECT_NE(t.find("location           : std::terminate, thread '"), std::string::npos);
    auto bt = t.find("\nbacktrace:\n");
    ASSERT_NE(bt, std::string::npos) << t;
    EXPECT_EQ(t.find("__cxa_throw", bt), std::string::npos) << t << "\nthe frames begin below the throw";
}

TEST(CrashDraadTest, ElkeDraadEenEigenAltstack) {
    // Installed without a data folder: this concerns the threads, not the reports.
    crash_installeren(std::nullopt);
    stack_t s{};
    // With a null first argument sigaltstack changes nothing and just fills in the current state
    // of the thread that calls it.
    std::thread([&] { ::sigaltstack(nullptr, &s); }).join();
    EXPECT_EQ(s.ss_flags & SS_DISABLE, 0) << "a thread started after install has an alternate stack";
    EXPECT_GE(s.ss_size, 32u * 1024);
}

// A name looked up for the test below: answered here, on the thread that asks, without any
// lookup leaving this computer. What that thread's alternate stack looked like is kept.
namespace {
// The top-level domain .invalid is reserved and does not exist in public DNS.
constexpr std::string_view PROEFNAAM = "vz-draadproef.invalid";
// Kernel id of the thread that asked; 0 means the name was not looked up.
std::atomic<long> proef_draad{0};
std::atomic<int> proef_altstack{-1};  // 1 present (at least 32 KiB), 0 absent
}  // namespace

// A definition in the program itself is found before the one in the C library, so libcurl's call
// arrives here. Other names are passed on to the real function.
extern "C" int getaddrinfo(const char* __restrict naam, const char* __restrict dienst,
                           const struct addrinfo* __restrict hints, struct addrinfo** __restrict uit) {
    if (naam && std::string_view(naam) == PROEFNAAM) {
        stack_t s{};
        ::sigaltstack(nullptr, &s);
        // Stored before the thread id, so whoever sees a non-zero id also sees the result for the
        // stack.
        proef_altstack = (s.ss_flags & SS_DISABLE) == 0 && s.ss_size >= 32u * 1024 ? 1 : 0;
        proef_draad = ::syscall(SYS_gettid);
        // "Name unknown" makes libcurl stop at resolving, so no connection is tried.
        return EAI_NONAME;
    }
    using Echt = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // RTLD_NEXT skips this definition and finds the next one. Being static, it is looked up once,
    // also when several threads arrive together.
    static const Echt echt = reinterpret_cast<Echt>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return echt ? echt(naam, dienst, hints, uit) : EAI_FAIL;
}

// libcurl looks a host name up on a thread it starts itself; that thread, too, has an
// alternate stack, so a stack overflow in a library's thread still becomes a report.
TEST(CrashDraadTest, DraadVanLibcurlHeeftEenAltstack) {
    // Must come before libcurl starts its thread, since the alternate stack is given to threads
    // that start after installing.
    crash_installeren(std::nullopt);
    proef_altstack = -1;
    proef_draad = 0;
    CURL* c = curl_easy_init();
    ASSERT_NE(c, nullptr);
    const std::string url = "http://" + std::string(PROEFNAAM) + ":1/";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Ignores proxy settings from the environment; with a proxy, libcurl would look up the proxy's
    // name and not this one.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    CURLcode r = curl_easy_perform(c);
    curl_easy_cleanup(c);
    EXPECT_EQ(r, CURLE_COULDNT_RESOLVE_HOST) << curl_easy_strerror(r);
    // Stays 0 if libcurl resolves names without getaddrinfo, and then the two checks below would
    // say nothing.
    ASSERT_NE(proef_draad.load(), 0) << "libcurl asked for the name";
    EXPECT_NE(proef_draad.load(), ::syscall(SYS_gettid)) << "the lookup ran on a thread of libcurl's own";
    EXPECT_EQ(proef_altstack.load(), 1) << "that thread has an alternate stack";
}
