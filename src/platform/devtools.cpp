#include "platform/devtools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "kern/base64.h"
#include "kern/geheim.h"
#include "kern/geheugen.h"
#include "kern/jsontekst.h"
#include "kern/logring.h"
#include "kern/paniek.h"
#include "kern/procbestand.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/mappen.h"
#include "platform/omgeving.h"
#include "platform/schrijven.h"

extern char** environ;

namespace vz {

namespace fs = std::filesystem;

std::optional<std::string> chromium_pad() {
    const char* pad = std::getenv("PATH");
    std::string_view rest = pad ? pad : "";
    for (const char* naam : {"chromium", "chromium-browser"}) {
        for (size_t begin = 0; begin <= rest.size();) {
            size_t eind = std::min(rest.find(':', begin), rest.size());
            std::string map(rest.substr(begin, eind - begin));
            begin = eind + 1;
            if (map.empty()) continue;  // an empty entry would mean the working folder: never
            std::string p = map + "/" + naam;
            if (::access(p.c_str(), X_OK) != 0 || fs::is_directory(p)) continue;
            // The Debian wrapper script only adds its own flags and some noise; the binary
            // behind it takes the pipe descriptors just the same.
            std::error_code ec;
            if (fs::weakly_canonical(p, ec) == "/usr/bin/chromium" && ::access("/usr/lib/chromium/chromium", X_OK) == 0)
                return std::string("/usr/lib/chromium/chromium");
            return p;
        }
    }
    return std::nullopt;
}

// The data: page an app window opens on: only its title, HTML-escaped and percent-encoded.
std::string app_startpagina(std::string_view titel) {
    std::string html = "<title>";
    for (char c : titel) {
        if (c == '&') html += "&amp;";
        else if (c == '<') html += "&lt;";
        else if (c == '>') html += "&gt;";
        else html += c;
    }
    html += "</title>";
    return "data:text/html;charset=utf-8;base64," + base64_coderen(std::string_view(html));
}

std::vector<std::string> chromium_argumenten(const BrowserOpties& o) {
    std::vector<std::string> a = {
        "--remote-debugging-pipe",
        "--user-data-dir=" + o.profielmap,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
        "--disable-gpu",
        "--disable-extensions",
        "--disable-default-apps",
        "--disable-breakpad",
        "--disable-domain-reliability",
        "--disable-client-side-phishing-detection",
        "--metrics-recording-only",
        "--password-store=basic",
    };
    // Chromium reads only the last --disable-features switch, so a caller's list joins ours.
    std::string uit = "--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication,"
                      "InterestFeedContentSuggestions,DialMediaRouteProvider";
    constexpr std::string_view UIT = "--disable-features=";
    for (const auto& e : o.extra)
        if (e.starts_with(UIT) && e.size() > UIT.size()) uit += "," + e.substr(UIT.size());
    a.push_back(uit);
    // As root (containers, CI) the sandbox cannot run; --test-type keeps Chromium from
    // covering the window with a bar about the missing sandbox.
    if (::geteuid() == 0) {
        a.push_back("--no-sandbox");
        a.push_back("--test-type");
    }
    if (o.verborgen) {
        a.push_back("--headless");
        a.push_back("--hide-scrollbars");
    }
    if (o.breedte > 0 && o.hoogte > 0) a.push_back("--window-size=" + std::to_string(o.breedte) + "," + std::to_string(o.hoogte));
    for (const auto& e : o.extra)
        if (!e.starts_with(UIT)) a.push_back(e);
    if (o.app_venster) {
        if (!o.app_klasse.empty()) a.push_back("--class=" + o.app_klasse);
        a.push_back("--app=" + app_startpagina(o.app_titel));
    } else {
        a.push_back("about:blank");
    }
    return a;
}


namespace {

// A descriptor above the ones the child gets (3, 4), close-on-exec.
int hoog(int fd) {
    int n = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return n;
}

std::string systeemfout(int e) { return std::strerror(e); }

constexpr size_t MAX_FOUTREGELS = 20, MAX_REGELLENGTE = 400;
// The room asked for each direction of the pipe (the usual upper bound the system allows).
constexpr int PIJP_RUIMTE = 1 << 20;

constexpr Drietal NIET_GEVONDEN{
    "de browser Chromium is niet gevonden (gezocht: chromium en chromium-browser in PATH); installeer het pakket "
    "chromium",
    "the Chromium browser was not found (looked for chromium and chromium-browser in PATH); install the chromium "
    "package",
    "der Browser Chromium wurde nicht gefunden (gesucht: chromium und chromium-browser in PATH); installieren Sie das "
    "Paket chromium"};
constexpr Drietal START_MISLUKT{"Chromium ({p}) kon niet starten: {e}", "Chromium ({p}) could not start: {e}",
                                "Chromium ({p}) konnte nicht starten: {e}"};
constexpr Drietal GEEN_ANTWOORD{"Chromium ({p}) stopte voordat het antwoordde ({e})",
                                "Chromium ({p}) ended before it answered ({e})",
                                "Chromium ({p}) wurde beendet, bevor es antwortete ({e})"};
constexpr Drietal LAATSTE_REGELS{"Laatste regels van Chromium:", "Last lines of Chromium:",
                                 "Letzte Zeilen von Chromium:"};

std::string eindstatus_tekst(int status) {
    if (status < 0) return "?";
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signaal ") + ::sigabbrev_np(WTERMSIG(status));
    return "?";
}

}  // namespace

struct DevtoolsPijp::Wachter::Plek {
    std::string methode, sessie;
    bool klaar = false;
    std::optional<Json> params;
};

struct DevtoolsPijp::Foutuitvoer {
    int fd = -1;
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::string> regels;  // the last MAX_FOUTREGELS lines
    bool dicht = false;

    // Drained for the browser's whole life, so it never blocks on a full pipe; with the
    // log switch on, every line also goes to our own standard error.
    void lezen() {
        const bool doorgeven = logboek_schakelaar();
        std::string regel;
        char blok[4096];
        auto bewaren = [&] {
            std::lock_guard l(m);
            if (regels.size() == MAX_FOUTREGELS) regels.pop_front();
            regels.push_back(std::move(regel));
            regel.clear();
        };
        for (;;) {
            ssize_t n = ::read(fd, blok, sizeof blok);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (doorgeven) (void)alles_doorgeven(2, blok, static_cast<size_t>(n));
            for (ssize_t i = 0; i < n; ++i) {
                if (blok[i] == '\n') {
                    if (!regel.empty()) bewaren();
                } else if (regel.size() < MAX_REGELLENGTE) {
                    regel += blok[i];
                }
            }
        }
        if (!regel.empty()) bewaren();
        ::close(fd);
        std::lock_guard l(m);
        dicht = true;
        cv.notify_all();
    }
    void wachten_op_einde(std::chrono::milliseconds limiet) {
        std::unique_lock l(m);
        cv.wait_for(l, limiet, [&] { return dicht; });
    }
};

namespace {

// The browser's own password manager stays off: the sign-in of the program is no web site's,
// and Chromium would otherwise offer (in English) to keep the password at sign-out. The
// switch lives in the profile's preferences, which Chromium reads at its start; other
// preferences in the file stay as they are, and an unreadable file is replaced.
void wachtwoordbeheer_uit(const std::string& profielmap) {
    const fs::path map = fs::path(profielmap) / "Default";
    const fs::path pad = map / "Preferences";
    std::error_code ec;
    fs::create_directories(map, ec);
    if (ec) return;
    prive_maken(map);
    Json voorkeuren = Json::object();
    {
        std::ifstream in(pad);
        if (in) {
            std::string tekst((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Json gelezen = Json::parse(tekst, nullptr, false);
            if (gelezen.is_object()) voorkeuren = std::move(gelezen);
        }
    }
    if (!voorkeuren.contains("profile") || !voorkeuren["profile"].is_object()) voorkeuren["profile"] = Json::object();
    if (voorkeuren.value("credentials_enable_service", true) == false &&
        voorkeuren["profile"].value("password_manager_enabled", true) == false)
        return;
    voorkeuren["credentials_enable_service"] = false;
    voorkeuren["profile"]["password_manager_enabled"] = false;
    (void)atomisch_vervangen(pad, voorkeuren.dump(), 0600, Umask::negeren);
}

}  // namespace

namespace {

// The process of this computer that the profile's lock names ("SingletonLock", a link to
// "<host>-<pid>"); none without a lock, for another computer's lock, or one not of that form.
std::optional<pid_t> profielslot_pid(const std::string& profielmap) {
    std::error_code ec;
    const std::string doel = fs::read_symlink(fs::path(profielmap) / "SingletonLock", ec).string();
    if (ec) return std::nullopt;
    const auto streep = doel.rfind('-');
    if (streep == std::string::npos) return std::nullopt;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || doel.substr(0, streep) != host) return std::nullopt;
    pid_t pid = 0;
    for (char c : doel.substr(streep + 1)) {
        if (c < '0' || c > '9' || pid > 100'000'000) return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0) return std::nullopt;
    return pid;
}

// The fields of /proc/<pid>/stat after the program's name (which may hold any character; the
// last ")" ends it): the state first, then the parent's pid. Empty when it cannot be read.
std::string stat_na_naam(pid_t pid) {
    const std::string stat = proc_lezen(pid, "stat");
    const auto haak = stat.rfind(')');
    return haak == std::string::npos ? std::string() : stat.substr(haak + 1);
}

// Whether the process has not ended: it exists and is no zombie (which holds nothing any more).
bool leeft(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const std::string velden = stat_na_naam(pid);
    return velden.size() < 2 || velden[1] != 'Z';
}

// The program file a process runs; empty when it cannot be read (not ours, or ended).
std::string programma_van(pid_t pid) {
    std::error_code ec;
    std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    if (ec) return {};
    // A program replaced by an update while it runs is still the same program.
    constexpr std::string_view WEG = " (deleted)";
    if (exe.ends_with(WEG)) exe.resize(exe.size() - WEG.size());
    return exe;
}

bool zelfde_map(const std::string& a, const std::string& b) {
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal()) return true;
    std::error_code ea, eb;
    const auto ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// Whether `pid` is a browser of ours on `profielmap` that no running program of ours uses: see
// browserprofiel_vrijmaken. It reads /proc by number, so it speaks of that process only while
// the process still runs afterwards.
bool eigen_vorige_browser(pid_t pid, const std::string& profielmap) {
    // Our user's: as root every process could be signalled.
    const std::string status = proc_lezen(pid, "status");
    const auto uid = status.find("\nUid:");
    if (uid == std::string::npos) return false;
    unsigned echt = 0, effectief = 0;
    if (std::sscanf(status.c_str() + uid + 5, "%u %u", &echt, &effectief) != 2 || echt != ::getuid() ||
        effectief != ::geteuid())
        return false;
    // The Chromium we would start ourselves.
    const auto chromium = chromium_pad();
    const std::string programma = programma_van(pid);
    std::error_code ec;
    if (!chromium || programma.empty() || programma != fs::weakly_canonical(*chromium, ec).string()) return false;
    // The browser itself (its helpers name their --type) on this very folder.
    const std::string regel = proc_lezen(pid, "cmdline");
    bool op_profiel = false;
    constexpr std::string_view PROFIEL = "--user-data-dir=";
    for (size_t begin = 0; begin < regel.size();) {
        const size_t eind = std::min(regel.find('\0', begin), regel.size());
        const std::string_view a(regel.data() + begin, eind - begin);
        if (a.starts_with("--type=")) return false;
        if (a.starts_with(PROFIEL) && zelfde_map(std::string(a.substr(PROFIEL.size())), profielmap)) op_profiel = true;
        begin = eind + 1;
    }
    if (!op_profiel) return false;
    // Not the browser of another program of ours that still runs (whose profile lives beside
    // another data folder's lock); a browser left by this very process before a restart is ours.
    pid_t ouder = 0;
    char toestand = 0;
    if (std::sscanf(stat_na_naam(pid).c_str(), " %c %d", &toestand, &ouder) != 2) return false;
    return ouder == ::getpid() || ouder <= 1 || programma_van(ouder) != programma_van(::getpid());
}

// Waits until `eind` at most for the process behind `pidfd` to end; true when it has.
bool einde_afwachten(int pidfd, std::chrono::steady_clock::time_point eind) {
    for (;;) {
        const auto over = std::chrono::duration_cast<std::chrono::milliseconds>(eind - std::chrono::steady_clock::now());
        pollfd p{pidfd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, over.count())));
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

}  // namespace

bool browserprofiel_vrij_afwachten(const std::string& profielmap, std::chrono::milliseconds hoogstens) {
    const auto pid = profielslot_pid(profielmap);
    if (!pid) return true;  // no lock of this computer: no browser
    const auto eind = std::chrono::steady_clock::now() + hoogstens;
    while (leeft(*pid)) {
        if (std::chrono::steady_clock::now() >= eind) return false;
        ::usleep(20'000);
    }
    return true;
}

bool browserprofiel_vrijmaken(const std::string& profielmap, std::chrono::milliseconds hoogstens) {
    const auto pid = profielslot_pid(profielmap);
    if (!pid || !leeft(*pid)) return true;
    // A handle on the process itself: the checks and the signals reach this one process, even
    // should its number pass to another once it has ended.
    // (By the system call: the C library's declarations of Debian 12 lack their C linkage.)
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0u));
    if (pidfd < 0) return errno == ESRCH;
    struct Dicht {
        int fd;
        ~Dicht() { ::close(fd); }
    } dicht{pidfd};
    const auto begin = std::chrono::steady_clock::now();
    const bool bewezen = eigen_vorige_browser(*pid, profielmap);
    // What /proc said was of this process only if it has not ended since.
    if (einde_afwachten(pidfd, begin)) return true;
    if (!bewezen) {
        logregel_schrijven("browserprofiel " + profielmap + ": proces " + std::to_string(*pid) +
                           " houdt het vast en is geen browser van ons; niet gestopt");
        return false;
    }
    logregel_schrijven("browserprofiel " + profielmap + ": browser " + std::to_string(*pid) +
                       " van een vorige run wordt gestopt");
    (void)::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0u);
    if (einde_afwachten(pidfd, begin + hoogstens / 2)) return true;
    (void)::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u);
    return einde_afwachten(pidfd, begin + hoogstens);
}

namespace {

// A browser of an earlier run can still be ending when the program starts again (a restart, a
// run that was killed). On a profile of our own it is given a moment to end by itself (a close
// under way, begun by its program or by the end of its pipe, takes well under a second) and is
// then asked to end as a close would ask it (SIGTERM), killed when it does not. On any other
// profile it is only waited for, and past that wait the browser is started anyway and says why
// it will not run.
constexpr std::chrono::seconds VORIGE_EIGEN_WACHTEN{2}, VORIGE_WACHTEN{10}, VORIGE_STOPPEN{10};
// Chromium's exit code for a profile that another browser holds.
constexpr int PROFIEL_BEZET = 21;

void profiel_vrij_laten(const BrowserOpties& o) {
    if (!o.eigen_profiel) {
        (void)browserprofiel_vrij_afwachten(o.profielmap, VORIGE_WACHTEN);
        return;
    }
    if (!browserprofiel_vrij_afwachten(o.profielmap, VORIGE_EIGEN_WACHTEN))
        (void)browserprofiel_vrijmaken(o.profielmap, VORIGE_STOPPEN);
}

}  // namespace

std::vector<pid_t> browser_renderers(pid_t browser) {
    std::map<pid_t, pid_t> ouder;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string naam = e.path().filename().string();
        if (naam.empty() || !std::all_of(naam.begin(), naam.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const auto pid = static_cast<pid_t>(std::stol(naam));
        int pp = 0;
        char toestand = 0;
        if (std::sscanf(stat_na_naam(pid).c_str(), " %c %d", &toestand, &pp) != 2) continue;
        ouder[pid] = pp;
    }
    std::vector<pid_t> uit;
    for (const auto& [pid, pp] : ouder) {
        bool eronder = false;
        for (pid_t q = pp; q > 1 && !eronder; q = ouder.contains(q) ? ouder[q] : 0) eronder = q == browser;
        if (!eronder) continue;
        if (proc_lezen(pid, "cmdline").find("--type=renderer") != std::string::npos) uit.push_back(pid);
    }
    return uit;
}

Uitkomst<std::unique_ptr<DevtoolsPijp>> DevtoolsPijp::starten(const BrowserOpties& o) {
    int eindstatus = -1;
    auto p = eenmaal_starten(o, &eindstatus);
    // A browser of an earlier run takes the profile's lock a moment after its own start, so it
    // may take it after we looked: ours then refuses the profile at once.
    if (!p && o.eigen_profiel && eindstatus >= 0 && WIFEXITED(eindstatus) && WEXITSTATUS(eindstatus) == PROFIEL_BEZET)
        p = eenmaal_starten(o, nullptr);
    return p;
}

Uitkomst<std::unique_ptr<DevtoolsPijp>> DevtoolsPijp::eenmaal_starten(const BrowserOpties& o, int* eindstatus) {
    std::error_code ec;
    fs::create_directories(o.profielmap, ec);
    if (ec) return fout("Browserprofiel " + o.profielmap + ": " + ec.message());
    // Cookies, local storage and cache of the screens; with the program's own folders above it.
    if (auto wortel = basismap(Basismap::gegevens)) prive_maken_onder(*wortel, o.profielmap);
    prive_maken(o.profielmap);
    wachtwoordbeheer_uit(o.profielmap);
    profiel_vrij_laten(o);

    int heen[2], terug[2];
    if (::pipe2(heen, O_CLOEXEC) != 0) return fout("pipe: " + systeemfout(errno));
    if (::pipe2(terug, O_CLOEXEC) != 0) {
        int e = errno;
        ::close(heen[0]);
        ::close(heen[1]);
        return fout("pipe: " + systeemfout(e));
    }
    for (int* fd : {&heen[0], &heen[1], &terug[0], &terug[1]}) *fd = hoog(*fd);
    // A pipe holds 64 KiB: a call of a few hundred KiB then crosses in many turns, each side
    // waiting for the other to wake and drain it. With room for a whole ordinary message the
    // writer puts it down at once. The system may refuse the size (a user over its share of
    // pipe memory); the pipe then works as it is.
    for (int fd : {heen[1], terug[0]}) (void)::fcntl(fd, F_SETPIPE_SZ, PIJP_RUIMTE);

    auto gevonden = chromium_pad();
    if (!gevonden) return fout(std::string(tekst(NIET_GEVONDEN)));
    std::string programma = *gevonden;
    auto argumenten = chromium_argumenten(o);
    int fout_pijp[2] = {-1, -1};
    if (::pipe2(fout_pijp, O_CLOEXEC) != 0) {
        int e = errno;
        for (int fd : {heen[0], heen[1], terug[0], terug[1]}) ::close(fd);
        return fout("pipe: " + systeemfout(e));
    }
    for (int* fd : {&fout_pijp[0], &fout_pijp[1]}) *fd = hoog(*fd);
    std::vector<char*> argv;
    argv.push_back(programma.data());
    for (auto& a : argumenten) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, heen[0], 3);
    posix_spawn_file_actions_adddup2(&fa, terug[1], 4);
    // Standard error comes to us: its last lines explain a browser that will not start.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fout_pijp[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // Nothing else of ours (database lock, sockets) may live on in the browser.
    posix_spawn_file_actions_addclosefrom_np(&fa, 5);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    sigset_t leeg;
    sigemptyset(&leeg);
    posix_spawnattr_setsigmask(&at, &leeg);
    sigset_t standaard;
    sigemptyset(&standaard);
    sigaddset(&standaard, SIGPIPE);
    sigaddset(&standaard, SIGTERM);
    sigaddset(&standaard, SIGINT);
    posix_spawnattr_setsigdefault(&at, &standaard);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int r = ::posix_spawn(&pid, programma.c_str(), &fa, &at, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    ::close(heen[0]);
    ::close(terug[1]);
    ::close(fout_pijp[1]);
    if (r != 0) {
        ::close(heen[1]);
        ::close(terug[0]);
        ::close(fout_pijp[0]);
        return fout(tekst_format(START_MISLUKT, {{"p", programma}, {"e", systeemfout(r)}}));
    }

    std::unique_ptr<DevtoolsPijp> p(new DevtoolsPijp());
    p->pid_ = pid;
    p->naar_browser_ = heen[1];
    p->van_browser_ = terug[0];
    p->foutuitvoer_ = std::make_shared<Foutuitvoer>();
    p->foutuitvoer_->fd = fout_pijp[0];
    p->open_ = true;
    p->lezer_ = std::thread([q = p.get()] { q->lezen(); });
    std::thread([f = p->foutuitvoer_] { f->lezen(); }).detach();
    // The first answer proves the pipe works; a browser that ends before it (no display, a
    // broken profile, a missing library) is explained with what it wrote.
    if (auto v = p->vraag("Browser.getVersion"); !v) {
        p->sluiten(std::chrono::seconds(2));
        p->foutuitvoer_->wachten_op_einde(std::chrono::seconds(1));
        std::string tekst = tekst_format(GEEN_ANTWOORD, {{"p", programma}, {"e", p->eindstatus_ >= 0 ? eindstatus_tekst(p->eindstatus_) : v.error()}});
        auto regels = p->foutregels();
        if (!regels.empty()) {
            tekst += "\n" + std::string(vz::tekst(LAATSTE_REGELS));
            for (const auto& regel : regels) tekst += "\n  " + regel;
        }
        logregel_schrijven(tekst);
        if (eindstatus) *eindstatus = p->eindstatus_;
        return fout(tekst);
    }
    return p;
}

std::vector<std::string> DevtoolsPijp::foutregels() const {
    std::lock_guard l(foutuitvoer_->m);
    return {foutuitvoer_->regels.begin(), foutuitvoer_->regels.end()};
}

DevtoolsPijp::~DevtoolsPijp() {
    afsluiten_en_wachten();
    if (naar_browser_ >= 0) ::close(naar_browser_);
    if (van_browser_ >= 0) ::close(van_browser_);
}

void DevtoolsPijp::afsluiten_en_wachten() {
    sluiten();
    if (lezer_.joinable()) {
        if (lezer_.get_id() == std::this_thread::get_id())
            lezer_.detach();
        else
            lezer_.join();  // the reader joins its large-message thread before it ends
    }
}

void DevtoolsPijp::sluiten(std::chrono::milliseconds limiet) {
    std::lock_guard sluitend(sluit_);
    if (pid_ <= 0 || gewacht_.exchange(true)) return;
    if (open_) sturen_zonder_wachten("Browser.close");
    auto einde = std::chrono::steady_clock::now() + limiet;
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            eindstatus_ = status;
            break;
        }
        if (r < 0 && errno == ECHILD) break;
        if (std::chrono::steady_clock::now() >= einde) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Closing our end wakes the reader when the browser left a child holding the pipe.
    {
        std::lock_guard l(schrijf_);
        if (naar_browser_ >= 0) {
            ::close(naar_browser_);
            naar_browser_ = -1;
        }
    }
}

bool DevtoolsPijp::schrijven(const std::string& tekst) {
    std::lock_guard l(schrijf_);
    if (naar_browser_ < 0) return false;
    return alles_doorgeven(naar_browser_, tekst.c_str(), tekst.size() + 1);  // with the NUL that ends the message
}


void DevtoolsPijp::sturen_zonder_wachten(const std::string& methode, Json params, const std::string& sessie) {
    std::uint64_t id;
    {
        std::lock_guard l(m_);
        id = volgend_id_++;
    }
    Json b = {{"id", id}, {"method", methode}, {"params", std::move(params)}};
    if (!sessie.empty()) b["sessionId"] = sessie;
    schrijven(b.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void DevtoolsPijp::stromend_sturen_zonder_wachten(const std::string& methode,
                                                  const std::function<void(const Deelschrijver&)>& schrijven,
                                                  const std::string& sessie) {
    std::uint64_t id;
    {
        std::lock_guard l(m_);
        id = volgend_id_++;
    }
    std::string voor = "{\"id\":" + std::to_string(id) + ",\"method\":";
    json_aanhalen(voor, methode);
    voor += ",\"params\":";
    std::string na;
    if (!sessie.empty()) {
        na = ",\"sessionId\":";
        json_aanhalen(na, sessie);
    }
    na += '}';
    na += '\0';  // the end of the message
    constexpr size_t BLOK = size_t{256} << 10;
    std::lock_guard l(schrijf_);
    if (naar_browser_ < 0) return;
    // Grown as the parts come rather than reserved whole: most answers are small, and a
    // block of its own for each would cost more than the answer.
    std::string blok = std::move(voor);
    bool goed = true;
    const Deelschrijver deel = [&](std::string_view d) {
        blok += d;
        if (blok.size() >= BLOK) {
            goed = goed && alles_doorgeven(naar_browser_, blok);
            blok.clear();
        }
    };
    schrijven(deel);
    deel(na);
    if (goed) (void)alles_doorgeven(naar_browser_, blok);
}

void DevtoolsPijp::sturen_zonder_wachten_tekst(const std::string& methode, std::string_view params,
                                               const std::string& sessie) {
    stromend_sturen_zonder_wachten(methode, [params](const Deelschrijver& deel) { deel(params); }, sessie);
}

Uitkomst<Json> DevtoolsPijp::vraag(const std::string& methode, Json params, const std::string& sessie,
                                   std::chrono::milliseconds limiet) {
    return vraag(methode, std::move(params), sessie, limiet, nullptr);
}

Uitkomst<Json> DevtoolsPijp::vraag(const std::string& methode, Json params, const std::string& sessie,
                                   std::chrono::milliseconds limiet, bool* tijd_om) {
    constexpr auto B = Foutsoort::buitendienst;
    if (tijd_om) *tijd_om = false;
    auto a = std::make_shared<Antwoord>();
    std::uint64_t id;
    {
        std::lock_guard l(m_);
        if (!open_) return fout("browser gesloten", B);
        id = volgend_id_++;
        wachtend_[id] = a;
    }
    Json b = {{"id", id}, {"method", methode}, {"params", std::move(params)}};
    if (!sessie.empty()) b["sessionId"] = sessie;
    if (!schrijven(b.dump(-1, ' ', false, Json::error_handler_t::replace))) {
        std::lock_guard l(m_);
        wachtend_.erase(id);
        return fout("browser gesloten", B);
    }
    std::unique_lock l(m_);
    bool op_tijd = cv_.wait_for(l, limiet, [&] { return a->klaar || !open_; });
    wachtend_.erase(id);
    if (!a->klaar) {
        if (tijd_om) *tijd_om = !op_tijd;
        return fout(op_tijd ? "browser gesloten" : methode + ": time-out", B);
    }
    const Json& in = a->inhoud;
    if (auto e = in.find("error"); e != in.end()) {
        std::string tekst = e->is_object() ? e->value("message", std::string("fout")) : e->dump();
        return fout(methode + ": " + tekst, B);
    }
    auto r = in.find("result");
    return r == in.end() ? Json::object() : *r;
}

void DevtoolsPijp::bij_gebeurtenis(Gebeurtenis g) {
    std::lock_guard l(m_);
    gebeurtenis_ = std::move(g);
}

void DevtoolsPijp::bij_geheim(std::function<bool(std::string_view)> f) {
    // Read by the reader without a lock once it is set (so: once).
    if (geheim_gezet_.load()) return;
    geheim_ = std::move(f);
    geheim_gezet_.store(true, std::memory_order_release);
}

struct DevtoolsPijp::Luisteraar {
    std::string methode, sessie;
    std::function<void(const Json&)> elk;
};

std::shared_ptr<void> DevtoolsPijp::luisteraar(const std::string& methode, const std::string& sessie,
                                               std::function<void(const Json&)> elk) {
    auto l = std::make_shared<Luisteraar>(Luisteraar{methode, sessie, std::move(elk)});
    {
        std::lock_guard slot(m_);
        luisteraars_.push_back(l);
    }
    return std::shared_ptr<void>(l.get(), [this, l](void*) {
        std::lock_guard slot(m_);
        std::erase(luisteraars_, l);
    });
}

void DevtoolsPijp::bij_einde(std::function<void()> f) {
    std::lock_guard l(m_);
    einde_ = std::move(f);
}

void DevtoolsPijp::bij_ongelezen(OngelezenHaak f) {
    // Read by the readers without a lock once it is set (so: once).
    if (ongelezen_gezet_.load()) return;
    ongelezen_ = std::move(f);
    ongelezen_gezet_.store(true, std::memory_order_release);
}

void DevtoolsPijp::ongelezen_melden(std::string_view kop, std::string_view staart, Ongelezen waarom) noexcept {
    if (!ongelezen_gezet_.load(std::memory_order_acquire)) return;
    try {
        ongelezen_(kop.substr(0, KOP_ONGELEZEN), staart.substr(staart.size() - std::min(staart.size(), STAART_ONGELEZEN)),
                   waarom);
    } catch (...) {
        // Told as well as it goes: with no room even for the answer, the caller waits as before.
        geheugen_tekort_vergeten();
    }
}

std::unique_ptr<DevtoolsPijp::Wachter> DevtoolsPijp::wachter(const std::string& methode, const std::string& sessie) {
    auto w = std::unique_ptr<Wachter>(new Wachter());
    w->pijp_ = this;
    w->plek_ = std::make_shared<Wachter::Plek>();
    w->plek_->methode = methode;
    w->plek_->sessie = sessie;
    std::lock_guard l(m_);
    wachters_.push_back(w->plek_);
    return w;
}

std::optional<Json> DevtoolsPijp::Wachter::wachten(std::chrono::milliseconds limiet) {
    std::unique_lock l(pijp_->m_);
    pijp_->cv_.wait_for(l, limiet, [&] { return plek_->klaar || !pijp_->open_; });
    return plek_->klaar ? plek_->params : std::nullopt;
}

DevtoolsPijp::Wachter::~Wachter() {
    std::lock_guard l(pijp_->m_);
    std::erase(pijp_->wachters_, plek_);
}

std::string json_surrogaten_herstellen(std::string_view tekst) {
    auto hex4 = [&](size_t i) -> int {
        if (i + 6 > tekst.size() || tekst[i] != '\\' || (tekst[i + 1] != 'u' && tekst[i + 1] != 'U')) return -1;
        int w = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
            char c = tekst[k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return -1;
            w = w * 16 + d;
        }
        return w;
    };
    std::string uit;
    uit.reserve(tekst.size());
    for (size_t i = 0; i < tekst.size();) {
        if (tekst[i] != '\\' || i + 1 >= tekst.size()) {
            uit += tekst[i++];
            continue;
        }
        int w = hex4(i);
        if (w >= 0xD800 && w <= 0xDBFF) {
            int laag = hex4(i + 6);
            if (laag >= 0xDC00 && laag <= 0xDFFF) {
                uit.append(tekst.substr(i, 12));
                i += 12;
            } else {
                uit += "\\ufffd";
                i += 6;
            }
        } else if (w >= 0xDC00 && w <= 0xDFFF) {
            uit += "\\ufffd";
            i += 6;
        } else {
            uit.append(tekst.substr(i, 2));  // any other escape, kept whole so an escaped backslash stays one
            i += 2;
        }
    }
    return uit;
}

namespace {

// The library's writer with an output that escapes what it writes and hands it on in parts
// of some kilobytes.
class AanhalendeUitvoer : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit AanhalendeUitvoer(const std::function<void(std::string_view)>& uit) : uit_(uit) { buf_.reserve(2 * DEEL); }
    ~AanhalendeUitvoer() override { legen(); }
    void write_character(char c) override {
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\')
            buf_ += c;  // the writer's commas, colons and brackets
        else
            json_escapen(buf_, std::string_view(&c, 1));
        if (buf_.size() >= DEEL) legen();
    }
    void write_characters(const char* s, std::size_t n) override {
        json_escapen(buf_, std::string_view(s, n));
        if (buf_.size() >= DEEL) legen();
    }
    void legen() {
        if (buf_.empty()) return;
        uit_(buf_);
        buf_.clear();
    }

private:
    static constexpr size_t DEEL = 16 << 10;
    const std::function<void(std::string_view)>& uit_;
    std::string buf_;
};

}  // namespace

void json_aanhalen(std::string& uit, std::string_view t) {
    uit.reserve(uit.size() + t.size() + t.size() / 8 + 2);
    uit += '"';
    json_escapen(uit, t);
    uit += '"';
}

void json_aangehaald_schrijven(const std::function<void(std::string_view)>& uit, const Json& j) {
    uit("\"");
    auto uitvoer = std::make_shared<AanhalendeUitvoer>(uit);
    {
        nlohmann::detail::serializer<Json> s(uitvoer, ' ', Json::error_handler_t::replace);
        s.dump(j, false, false, 0);
    }
    uitvoer->legen();
    uit("\"");
}

namespace {

class SnelLezer {
public:
    SnelLezer(std::string_view t, size_t max_diepte) : p_(t.data()), eind_(t.data() + t.size()), max_(max_diepte) {}

    std::optional<Json> lezen() {
        Json wortel;
        if (!waarde(wortel, 0)) return std::nullopt;
        spaties();
        if (p_ != eind_) return std::nullopt;
        return wortel;
    }

private:
    const char* p_;
    const char* eind_;
    size_t max_;

    void spaties() {
        while (p_ != eind_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool woord(std::string_view w) {
        if (static_cast<size_t>(eind_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }
    // After the opening quote: the string by the one reader of a JSON string.
    bool tekst(std::string& uit) {
        const char* quote = p_ - 1;
        std::size_t i = 0;
        if (!json_tekst_lezen(std::string_view(quote, static_cast<std::size_t>(eind_ - quote)), i, uit)) return false;
        p_ = quote + i;
        return true;
    }
    bool getal(Json& uit) {
        const char* begin = p_;
        const bool min = p_ != eind_ && *p_ == '-';
        if (min) ++p_;
        auto cijfers = [&] {
            const char* b = p_;
            while (p_ != eind_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ - b;
        };
        if (p_ == eind_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (cijfers() == 0) {
            return false;
        }
        bool geheel = true;
        if (p_ != eind_ && *p_ == '.') {
            ++p_;
            if (cijfers() == 0) return false;
            geheel = false;
        }
        if (p_ != eind_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != eind_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (cijfers() == 0) return false;
            geheel = false;
        }
        if (geheel && min) {
            std::int64_t v;
            auto [q, ec] = std::from_chars(begin, p_, v);
            if (ec != std::errc() || q != p_) return false;
            uit = v;
        } else if (geheel) {
            std::uint64_t v;
            auto [q, ec] = std::from_chars(begin, p_, v);
            if (ec != std::errc() || q != p_) return false;
            uit = v;
        } else {
            double v;
            auto [q, ec] = std::from_chars(begin, p_, v);
            if (ec != std::errc() || q != p_ || !std::isfinite(v)) return false;
            uit = v;
        }
        return true;
    }
    bool waarde(Json& uit, size_t diepte) {
        spaties();
        if (p_ == eind_) return false;
        switch (*p_) {
            case '{': {
                if (diepte >= max_) return false;
                ++p_;
                uit = Json::object();
                auto& o = uit.get_ref<Json::object_t&>();
                spaties();
                if (p_ != eind_ && *p_ == '}') return ++p_, true;
                for (;;) {
                    spaties();
                    if (p_ == eind_ || *p_++ != '"') return false;
                    std::string k;
                    if (!tekst(k)) return false;
                    spaties();
                    if (p_ == eind_ || *p_++ != ':') return false;
                    auto [waar, nieuw] = o.try_emplace(std::move(k));
                    if (!nieuw || !waarde(waar->second, diepte + 1)) return false;
                    spaties();
                    if (p_ == eind_) return false;
                    if (*p_ == ',') {
                        ++p_;
                        continue;
                    }
                    return *p_++ == '}';
                }
            }
            case '[': {
                if (diepte >= max_) return false;
                ++p_;
                uit = Json::array();
                auto& a = uit.get_ref<Json::array_t&>();
                spaties();
                if (p_ != eind_ && *p_ == ']') return ++p_, true;
                for (;;) {
                    a.emplace_back();
                    if (!waarde(a.back(), diepte + 1)) return false;
                    spaties();
                    if (p_ == eind_) return false;
                    if (*p_ == ',') {
                        ++p_;
                        continue;
                    }
                    return *p_++ == ']';
                }
            }
            case '"': {
                ++p_;
                std::string s;
                if (!tekst(s)) return false;
                uit = std::move(s);
                return true;
            }
            case 't': return woord("true") && (uit = true, true);
            case 'f': return woord("false") && (uit = false, true);
            case 'n': return woord("null") && (uit = nullptr, true);
            default: return getal(uit);
        }
    }
};

}  // namespace

std::optional<Json> json_snel_lezen(std::string_view tekst, size_t max_diepte) {
    return SnelLezer(tekst, max_diepte).lezen();
}

Json json_ruim_lezen(std::string_view tekst) {
    // The quick road first; what it leaves (also every error, and a message nested deeper
    // than its bound) the library reads as before.
    if (auto snel = json_snel_lezen(tekst, MAX_SNEL_DIEPTE)) return std::move(*snel);
    Json j = Json::parse(tekst, nullptr, false);
    if (j.is_discarded() && tekst.find("\\u") != std::string_view::npos)
        j = Json::parse(json_surrogaten_herstellen(tekst), nullptr, false);
    return j;
}

void DevtoolsPijp::bericht(std::string_view tekst) {
    Json b = json_ruim_lezen(tekst);
    if (!b.is_object()) return;
    if (auto id = b.find("id"); id != b.end() && id->is_number_unsigned()) {
        std::lock_guard l(m_);
        auto w = wachtend_.find(id->get<std::uint64_t>());
        if (w != wachtend_.end()) {
            w->second->inhoud = std::move(b);
            w->second->klaar = true;
            cv_.notify_all();
        }
        return;
    }
    auto m = b.find("method");
    if (m == b.end() || !m->is_string()) return;
    std::string methode = m->get<std::string>();
    std::string sessie = b.value("sessionId", std::string());
    Json params = b.contains("params") ? std::move(b["params"]) : Json::object();
    Gebeurtenis g;
    std::vector<std::shared_ptr<Luisteraar>> luisteraars;
    {
        std::lock_guard l(m_);
        bool raak = false;
        for (auto& w : wachters_) {
            if (!w->klaar && w->methode == methode && w->sessie == sessie) {
                w->klaar = true;
                w->params = params;
                raak = true;
            }
        }
        if (raak) cv_.notify_all();
        for (const auto& w : luisteraars_)
            if (w->methode == methode && w->sessie == sessie) luisteraars.push_back(w);
        g = gebeurtenis_;
    }
    for (const auto& w : luisteraars) w->elk(params);
    if (g) g(methode, params, sessie);
}

void DevtoolsPijp::bericht_veilig(std::string_view tekst) {
    try {
        bericht(tekst);
    } catch (const std::bad_alloc&) {
        // No room to read this one: whoever waits for its answer hears so, and the pipe goes on
        // with the next.
        geheugen_tekort_vergeten();
        geheugen_teruggeven();
        ongelezen_melden(tekst, tekst, Ongelezen::geheugen);
    } catch (...) {
        // A fault in one message must not end the pipe: every later answer would be lost.
        std::string b = paniek_bericht(std::current_exception());
        logregel_schrijven("devtools: " + b);
        paniek_melden(b);
    }
}

namespace {

// What the reader keeps of a message it skips: its first bytes and its last ones, in room
// taken before anything can run short.
struct Overgeslagen {
    std::string kop, staart;
    std::optional<DevtoolsPijp::Ongelezen> waarom;
    Overgeslagen() {
        kop.reserve(DevtoolsPijp::KOP_ONGELEZEN);
        staart.reserve(2 * DevtoolsPijp::STAART_ONGELEZEN);
    }
    // Skipping begins after `gelezen` and the piece `nu` that came with it.
    void beginnen(std::string_view gelezen, std::string_view nu, DevtoolsPijp::Ongelezen w) {
        kop.assign(gelezen.substr(0, DevtoolsPijp::KOP_ONGELEZEN));
        if (kop.size() < DevtoolsPijp::KOP_ONGELEZEN)
            kop.append(nu.substr(0, DevtoolsPijp::KOP_ONGELEZEN - kop.size()));
        staart.clear();
        erbij(gelezen);
        erbij(nu);
        waarom = w;
    }
    // Keeps the last STAART_ONGELEZEN bytes, within the room taken.
    void erbij(std::string_view d) {
        constexpr size_t S = DevtoolsPijp::STAART_ONGELEZEN;
        if (d.size() >= S) {
            staart.assign(d.substr(d.size() - S));
            return;
        }
        if (staart.size() + d.size() > 2 * S) staart.erase(0, staart.size() + d.size() - S);
        staart.append(d);
    }
};

}  // namespace

void DevtoolsPijp::lezen() {
    // Large messages are read by a thread of their own, so one big call from the page never
    // holds the small ones behind it; their order among themselves stays.
    std::mutex gm;
    std::condition_variable gcv;
    std::deque<std::string> groot;
    bool klaar = false;
    // A message that carries a secret is read under the thread's mark from its first byte
    // (the parser's own buffers go wiped too); whether from its first bytes or from its handler,
    // once marked its text is wiped after it.
    auto is_geheim = [&](std::string_view b) {
        return geheim_gezet_.load(std::memory_order_acquire) && geheim_(b.substr(0, KOP_GEHEIM));
    };
    auto behandelen = [&](std::string& b, bool vooraf) {
        if (vooraf) geheim_taak_markeren();
        bericht_veilig(b);
        const bool gewist = geheim_taak();
        if (gewist) tekst_wissen(b);
        geheim_taak_einde();
        return gewist;
    };
    std::thread grootlezer([&] {
        for (;;) {
            std::string t;
            {
                std::unique_lock l(gm);
                gcv.wait(l, [&] { return klaar || !groot.empty(); });
                if (groot.empty()) return;
                t = std::move(groot.front());
                groot.pop_front();
            }
            behandelen(t, is_geheim(t));
        }
    });
    bool blok_wissen = false;  // the read block held a secret message: wiped once it is read
    auto afgeven = [&](std::string& b) {
        const bool vooraf = is_geheim(b);
        if (b.size() >= GROOT_BERICHT) {
            blok_wissen = blok_wissen || vooraf;
            std::lock_guard l(gm);
            groot.push_back(std::move(b));
            gcv.notify_one();
        } else if (behandelen(b, vooraf)) {
            blok_wissen = true;
        }
        b.clear();
    };
    // A message too large for the cap, or for the memory there is, is skipped up to its end;
    // what is kept of it tells its caller.
    Overgeslagen over;
    std::string buffer;
    // A secret message that makes the buffer grow leaves no part of itself in the room it left.
    auto aanvullen = [&](const char* p, size_t n) {
        if (over.waarom) {
            over.erbij(std::string_view(p, n));
            return;
        }
        try {
            std::optional<GeheimBereik> bereik;
            if (buffer.size() + n > buffer.capacity() &&
                is_geheim(buffer.empty() ? std::string_view(p, n) : std::string_view(buffer)))
                bereik.emplace();
            buffer.append(p, n);
        } catch (const std::bad_alloc&) {
            over.beginnen(buffer, std::string_view(p, n), Ongelezen::geheugen);
            std::string().swap(buffer);
            geheugen_tekort_vergeten();
            geheugen_teruggeven();
        }
    };
    // At a message's end.
    auto afsluiten = [&] {
        if (over.waarom) {
            ongelezen_melden(over.kop, over.staart, *over.waarom);
            over.waarom.reset();
        } else {
            try {
                afgeven(buffer);
            } catch (const std::bad_alloc&) {
                geheugen_tekort_vergeten();
                ongelezen_melden(buffer, buffer, Ongelezen::geheugen);
            }
        }
        buffer.clear();
    };
    std::vector<char> blokken(size_t{1} << 20);
    char* blok = blokken.data();
    for (;;) {
        ssize_t n = ::read(van_browser_, blok, blokken.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size_t begin = 0;
        while (const void* nul = std::memchr(blok + begin, '\0', static_cast<size_t>(n) - begin)) {
            size_t i = static_cast<size_t>(static_cast<const char*>(nul) - blok);
            aanvullen(blok + begin, i - begin);
            afsluiten();
            begin = i + 1;
        }
        aanvullen(blok + begin, static_cast<size_t>(n) - begin);
        if (blok_wissen) {
            // A secret message may have come in parts over several reads: the whole block.
            geheugen_wissen(blok, blokken.size());
            blok_wissen = false;
        }
        if (!over.waarom && buffer.size() > MAX_PIJPBERICHT) {
            logregel_schrijven("devtools: bericht groter dan " + std::to_string(MAX_PIJPBERICHT) + " bytes overgeslagen");
            over.beginnen(buffer, {}, Ongelezen::te_groot);
            std::string().swap(buffer);
        }
    }
    {
        std::lock_guard l(gm);
        klaar = true;
        gcv.notify_one();
    }
    grootlezer.join();
    std::function<void()> einde;
    {
        std::lock_guard l(m_);
        open_ = false;
        cv_.notify_all();
        einde = std::move(einde_);
    }
    if (einde) einde();
}

}  // namespace vz
