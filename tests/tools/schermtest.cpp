// vz-schermtest: runs screen steps in the real program and prints what each gives.
//
//   vz-schermtest SCRIPT                  one script, given as the argument
//   vz-schermtest [OPTIES] -f BESTAND     the steps from a file ("-f -": standard input)
//   vz-schermtest --help
//
// OPTIES:
//   --schermafdruk PNG    after the last step, a screenshot of the page to PNG
//   --maat BxH            its viewport size in CSS pixels (default 1440x880)
//   --zichtbaar           the visible app window (needs DISPLAY, e.g. under Xvfb) instead of
//                         headless
//
// A script runs in the page as the body of an async function (for example
// `return await api('db_info', {})` or `return document.title`). Every script has two waits
// (instead of waiting for a time), each failing the step with a message at its deadline:
//   await wachtOp(voorwaarde, ms = 15000)   until voorwaarde() (it may be async) gives a true
//                                           value, which it returns
//   await klikOp(wie, ms = 15000)           clicks the element once it is there: a CSS
//                                           selector, or a function that finds it
//   await wachtTotRustig(ms = 15000)        until the shell has nothing pending
//                                           (window.vzBezig() is 0 on two turns in a row) A file holds one or more
// steps, separated by lines that hold only "---"; each step runs in order, in the same
// program run, and prints its value as one line of JSON. A script during which the page began
// afresh (the notes' lock ends its renderer) prints {"vernieuwd":true}: the page that ran it
// is gone, and the next step runs in the new page. A step is a script, or one of
// these lines (paths may be relative to the working folder):
//   @schermafdruk PNG [BxH]       the page's viewport set to BxH (kept), its PNG to PNG
//   @bestanden CSS PAD...         the files of the file input that CSS selects
//   @klok MS                      virtual time: the page's timers run MS ms ahead at once;
//                                 the clock then stays paused, so a later step that waits
//                                 for a timer needs another @klok
//   @klembord                     the page may read and write the clipboard
//   @devtools METHODE [JSON]      any other DevTools command to the page
//   @schrijffout vol|iofout|uit   every write of the program fails from now on as on a full
//                                 disk or a failing one, until "uit"; prints the writes
//                                 counted and failed since the last arming
//   @geheugen TEKST...            how often each text stands in the program's own memory
//                                 (every readable mapping: heap, stacks, what it mapped),
//                                 read by this tool from outside (/proc/PID/mem) while the
//                                 program waits; looked at again until none is found or 20 s
//                                 have passed; prints {TEKST: n} (a text written +TEKST is
//                                 counted but not waited for: one that shows the search finds
//                                 what is there)
//   @paginageheugen TEKST...      the same in the page's processes: every readable mapping of
//                                 every renderer process of the program's browsers (below it,
//                                 with --type=renderer), freed memory included, as a core dump
//                                 or swap would keep it; prints {TEKST: n} over them all
//   @geheugengrens MB|uit         the program's address space limited (RLIMIT_AS, set by this
//                                 tool from outside while it waits, as prlimit --as does) to
//                                 what it maps now plus MB MiB; "uit" lifts it again. Its
//                                 browser, started before, keeps its own. Prints {"grens",
//                                 "gebruikt"} in bytes
// The texts of these two never reach the program: a test that makes them in the page from
// parts finds only the copies the program and the page made themselves.
// Exit 0 when every step succeeded; 1 with the failing step's error on standard error
// (the values of the steps before it are printed); 2 for a wrong command line; 3 when the
// program ended by itself before the steps were done (its window closed), with
// "het programma sloot af (code N)" on standard error, however the page's end reached the
// step (a closed browser, a lost session, a socket closed without an answer). A restart of
// the program ends the steps with exit 1 and "het programma startte opnieuw"; the restarted
// program is stopped once it has started (SIGTERM, as every program the tool stops, here for
// up to 90 s before it is killed), so that its browser is gone too when the tool ends.
//
// The program starts with the usual data variables (APPDATA, LOCALAPPDATA, TMPDIR, HOME)
// and with every outside service pointed at a stand-in on this computer (VELDORIX_API and
// the other service variables, unless already set; see nepdiensten.h). The steps travel
// over a socket pair whose one end the program inherits (its number in
// VELDORIX_SCHERMTEST_FD), never over a port. VELDORIX_PROGRAMMA overrides the program.
// VELDORIX_SCHERMTEST_BEGIN names a file that gets the moment the program is started (ms
// since 1970), for a measurement of the program's own start rather than this tool's.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "kern/procbestand.h"
#include "nepdiensten.h"

using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* GEBRUIK = R"(gebruik: vz-schermtest SCRIPT
       vz-schermtest [--schermafdruk PNG] [--maat BxH] [--zichtbaar] -f BESTAND|-
Stappen in een bestand worden gescheiden door regels met alleen "---"; een stap is een
script (de body van een async functie in de pagina) of een van:
  @schermafdruk PNG [BxH]   @bestanden CSS PAD...   @klok MS   @klembord
  @devtools METHODE [JSON]   @schrijffout vol|iofout|uit
  @geheugen TEKST...   @paginageheugen TEKST...   @geheugengrens MB|uit
Elke stap drukt zijn waarde af als een regel JSON. Elk script kan wachten met
  await wachtOp(voorwaarde, ms)   en   await wachtTotRustig(ms)
en klikken zodra er iets is met   await klikOp(selector of functie, ms)
(ms standaard 15000; na die tijd faalt de stap met een melding).
)";

// The waits every script step begins with. A turn is a short timer, so a wait never holds
// the page; the last error of the condition is named when the deadline passes.
constexpr const char* WACHTEN = R"(const wachtOp = async (voorwaarde, ms = 15000) => {
  const eind = Date.now() + ms; let laatste = null;
  for (;;) {
    let v = null; try { v = await voorwaarde(); } catch (e) { laatste = e; }
    if (v) return v;
    if (Date.now() > eind) throw new Error('wachtOp: na ' + ms + ' ms nog niet waar: ' + voorwaarde + (laatste ? ' (' + laatste + ')' : ''));
    await new Promise(verder => setTimeout(verder, 15));
  } };
const klikOp = async (wie, ms = 15000) => {
  const e = await wachtOp(typeof wie === 'string' ? () => document.querySelector(wie) : wie, ms);
  e.click(); return e; };
const wachtTotRustig = async (ms = 15000) => {
  if (typeof window.vzBezig !== 'function') throw new Error('wachtTotRustig: deze pagina heeft geen vzBezig');
  const eind = Date.now() + ms;
  for (let stil = 0; ;) {
    stil = window.vzBezig() === 0 ? stil + 1 : 0;
    if (stil === 2) return;
    if (Date.now() > eind) throw new Error('wachtTotRustig: na ' + ms + ' ms nog bezig met ' + window.vzBezig.wat().join(', '));
    await new Promise(verder => setTimeout(verder, 15));
  } };
)";

[[noreturn]] void fout_in_opdrachtregel(const std::string& tekst) {
    std::fprintf(stderr, "%s\n%s", tekst.c_str(), GEBRUIK);
    std::exit(2);
}

bool maat_lezen(const std::string& t, int& b, int& h) {
    return std::sscanf(t.c_str(), "%dx%d", &b, &h) == 2 && b > 0 && h > 0 && b <= 16384 && h <= 16384;
}

std::string absoluut(const std::string& pad) { return fs::absolute(pad).lexically_normal().string(); }

std::string bijsnijden(std::string s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// One step of a file: a script, or an @ line.
Json stap_lezen(const std::string& tekst) {
    std::string t = bijsnijden(tekst);
    if (!t.starts_with("@")) return {{"script", WACHTEN + tekst}};
    std::istringstream in(t);
    std::string woord;
    in >> woord;
    if (woord == "@schermafdruk") {
        std::string pad, maat;
        in >> pad >> maat;
        int b = 1440, h = 880;
        if (pad.empty() || (!maat.empty() && !maat_lezen(maat, b, h))) fout_in_opdrachtregel("@schermafdruk PNG [BxH]");
        return {{"schermafdruk", absoluut(pad)}, {"breedte", b}, {"hoogte", h}};
    }
    if (woord == "@bestanden") {
        std::string selector, pad;
        in >> selector;
        Json paden = Json::array();
        while (in >> pad) paden.push_back(absoluut(pad));
        if (selector.empty()) fout_in_opdrachtregel("@bestanden CSS PAD...");
        return {{"bestanden", paden}, {"selector", selector}};
    }
    if (woord == "@klok") {
        double ms = -1;
        in >> ms;
        if (ms < 0) fout_in_opdrachtregel("@klok MS");
        return {{"klok", ms}};
    }
    if (woord == "@klembord") return {{"klembord", true}};
    if (woord == "@schrijffout") {
        std::string soort;
        in >> soort;
        if (soort != "vol" && soort != "iofout" && soort != "uit") fout_in_opdrachtregel("@schrijffout vol|iofout|uit");
        return {{"schrijffout", soort}};
    }
    if (woord == "@geheugen" || woord == "@paginageheugen") {
        Json teksten = Json::array();
        std::string t;
        while (in >> t) teksten.push_back(t);
        if (teksten.empty()) fout_in_opdrachtregel(woord + " TEKST...");
        return {{woord.substr(1), teksten}};
    }
    if (woord == "@geheugengrens") {
        std::string mb;
        in >> mb;
        if (mb == "uit") return {{"geheugengrens", "uit"}};
        char* eind = nullptr;
        const unsigned long long n = mb.empty() ? 0 : std::strtoull(mb.c_str(), &eind, 10);
        if (mb.empty() || *eind || n == 0) fout_in_opdrachtregel("@geheugengrens MB|uit");
        return {{"geheugengrens", n}};
    }
    if (woord == "@devtools") {
        std::string methode;
        in >> methode;
        std::string rest((std::istreambuf_iterator<char>(in)), {});
        rest = bijsnijden(rest);
        Json params = rest.empty() ? Json::object() : Json::parse(rest, nullptr, false);
        if (methode.empty() || !params.is_object()) fout_in_opdrachtregel("@devtools METHODE [JSON-object]");
        return {{"devtools", methode}, {"params", params}};
    }
    fout_in_opdrachtregel("onbekende stap: " + woord);
}

Json stappen_lezen(const std::string& tekst) {
    Json stappen = Json::array();
    std::string stap, regel;
    std::istringstream in(tekst);
    auto af = [&] {
        if (!bijsnijden(stap).empty()) stappen.push_back(stap_lezen(stap));
        stap.clear();
    };
    while (std::getline(in, regel)) {
        if (bijsnijden(regel) == "---")
            af();
        else
            stap += regel + "\n";
    }
    af();
    return stappen;
}

// Whether a step's error says that the page or the browser went away rather than that the
// step itself failed: then the program may be closing by itself.
bool venster_weg(const std::string& fout) {
    for (const char* t : {"browser gesloten", "Session with given id not found", "Target closed",
                          "No target with given id", "Inspected target navigated or closed"})
        if (fout.find(t) != std::string::npos) return true;
    return false;
}

// The program's exit code once it ended by itself within the deadline (a close writes its
// backup first, which takes its time on a busy machine); -1 when it still runs then.
int eigen_einde(pid_t pid, std::chrono::seconds deadline) {
    const auto eind = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int st;
        if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        if (std::chrono::steady_clock::now() > eind) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Adds the occurrences of each text in every readable mapping of `pid` to `aantal`, read
// through its /proc/PID/mem (this tool runs as the program's user and is its ancestor, which
// may read it). False when the process cannot be read (it may have ended meanwhile).
bool geheugen_tellen_in(pid_t pid, const std::vector<std::string>& teksten, std::vector<std::size_t>& aantal) {
    std::size_t langst = 0;
    for (const auto& t : teksten) langst = std::max(langst, t.size());
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    const std::string kaarten = vz::proc_lezen(pid, "maps");
    if (mem < 0 || kaarten.empty()) {
        if (mem >= 0) ::close(mem);
        return false;
    }
    constexpr std::size_t STUK = std::size_t{4} << 20;
    std::string buf;
    std::string regel;
    std::istringstream regels(kaarten);
    while (std::getline(regels, regel)) {
        unsigned long begin = 0, eind = 0;
        char rechten[5] = {};
        if (std::sscanf(regel.c_str(), "%lx-%lx %4s", &begin, &eind, rechten) != 3) continue;
        if (rechten[0] != 'r') continue;
        std::size_t overloop = 0;  // the last bytes of the previous piece, read again
        for (unsigned long a = begin; a < eind;) {
            const std::size_t n = std::min<std::size_t>(STUK, eind - a);
            buf.resize(overloop + n);
            const ssize_t gelezen = ::pread(mem, buf.data() + overloop, n, static_cast<off_t>(a));
            if (gelezen <= 0) break;  // a mapping the kernel does not let read ([vvar])
            buf.resize(overloop + static_cast<std::size_t>(gelezen));
            const std::string_view v(buf);
            for (std::size_t i = 0; i < teksten.size(); ++i)
                for (auto p = v.find(teksten[i]); p != std::string_view::npos; p = v.find(teksten[i], p + 1))
                    if (p + teksten[i].size() > overloop) ++aantal[i];  // not one counted before
            a += static_cast<unsigned long>(gelezen);
            overloop = std::min(buf.size(), langst > 0 ? langst - 1 : 0);
            buf.erase(0, buf.size() - overloop);
        }
    }
    ::close(mem);
    return true;
}

// The renderer processes below `pid` (the page's processes of the browsers it started): from
// the parent of every process in /proc, the processes under it whose command line names the
// renderer type.
std::vector<pid_t> renderers_onder(pid_t pid) {
    std::multimap<pid_t, pid_t> kinderen;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string naam = e.path().filename().string();
        if (naam.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = vz::procbestand_lezen((e.path() / "stat").string());
        const auto sluit = stat.rfind(')');  // the name in brackets may hold anything
        int ouder = 0;
        if (sluit != std::string::npos && std::sscanf(stat.c_str() + sluit + 1, " %*c %d", &ouder) == 1)
            kinderen.emplace(ouder, std::stoi(naam));
    }
    std::vector<pid_t> uit, open{pid};
    while (!open.empty()) {
        const pid_t p = open.back();
        open.pop_back();
        for (auto [k, eind] = kinderen.equal_range(p); k != eind; ++k) {
            open.push_back(k->second);
            if (vz::proc_lezen(k->second, "cmdline").find("--type=renderer") != std::string::npos) uit.push_back(k->second);
        }
    }
    return uit;
}

// Occurrences of each text in the memory of the program (`pagina` false) or of its renderers.
Json geheugen_tellen(pid_t pid, const std::vector<std::string>& teksten, bool pagina) {
    std::vector<std::size_t> aantal(teksten.size(), 0);
    if (!pagina) {
        if (!geheugen_tellen_in(pid, teksten, aantal)) return Json{{"fout", "/proc/" + std::to_string(pid) + " niet te lezen"}};
    } else {
        const auto renderers = renderers_onder(pid);
        if (renderers.empty()) return Json{{"fout", "geen renderer onder " + std::to_string(pid)}};
        // One that ended while it was read holds nothing any more.
        for (const pid_t r : renderers) (void)geheugen_tellen_in(r, teksten, aantal);
    }
    Json uit = Json::object();
    for (std::size_t i = 0; i < teksten.size(); ++i) uit[teksten[i]] = aantal[i];
    return uit;
}

// The texts of a memory step, without the "+" of those only counted.
std::vector<std::string> teksten_van(const Json& lijst) {
    std::vector<std::string> uit;
    for (const auto& t : lijst) {
        const std::string s = t.get<std::string>();
        uit.push_back(s.starts_with("+") ? s.substr(1) : s);
    }
    return uit;
}

// None of the texts waited for (those without "+") was found.
bool niets_gevonden(const Json& telling, const Json& lijst) {
    if (telling.contains("fout")) return false;
    for (const auto& t : lijst) {
        const std::string s = t.get<std::string>();
        if (!s.starts_with("+") && telling.value(s, 0) != 0) return false;
    }
    return true;
}

// The address-space limit of `pid` set to what it maps now (VmSize) plus `mb` MiB, or with
// "uit" back to its hard limit; {"grens", "gebruikt"} in bytes, or {"fout"}.
Json geheugengrens_zetten(pid_t pid, const Json& mb) {
    const std::string status = vz::proc_lezen(pid, "status");
    const auto p = status.find("VmSize:");
    unsigned long long kb = 0;
    if (p == std::string::npos || std::sscanf(status.c_str() + p + 7, "%llu", &kb) != 1)
        return Json{{"fout", "/proc/" + std::to_string(pid) + "/status niet te lezen"}};
    rlimit oud{};
    if (::prlimit(pid, RLIMIT_AS, nullptr, &oud) != 0) return Json{{"fout", std::string("prlimit: ") + std::strerror(errno)}};
    rlimit nieuw = oud;
    nieuw.rlim_cur = mb.is_string() ? oud.rlim_max : std::min<rlim_t>(oud.rlim_max, kb * 1024 + mb.get<rlim_t>() * 1024 * 1024);
    if (::prlimit(pid, RLIMIT_AS, &nieuw, nullptr) != 0) return Json{{"fout", std::string("prlimit: ") + std::strerror(errno)}};
    return Json{{"grens", nieuw.rlim_cur == RLIM_INFINITY ? Json(nullptr) : Json(nieuw.rlim_cur)}, {"gebruikt", kb * 1024}};
}

// Stops the program as the desktop would (SIGTERM: it closes its window and its browser) and
// waits at most `grens` for its end before it is killed. The signal goes again every second: a
// program that restarts itself may take the first one in its old image, and the new one holds
// the next until it has a window to close; killed, it would leave its browser behind on the
// profile, in the way of the next start in the same folder.
void stoppen(pid_t pid, std::chrono::seconds grens) {
    const auto eind = std::chrono::steady_clock::now() + grens;
    auto volgende = std::chrono::steady_clock::now();
    for (;;) {
        int st;
        if (::waitpid(pid, &st, WNOHANG) == pid) return;
        const auto nu = std::chrono::steady_clock::now();
        if (nu > eind) break;
        if (nu >= volgende) {
            ::kill(pid, SIGTERM);
            volgende = nu + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    int st;
    ::waitpid(pid, &st, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> bestand, schermafdruk;
    int breedte = 1440, hoogte = 880;
    bool zichtbaar = false;
    std::optional<std::string> script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto waarde = [&]() -> std::string {
            if (i + 1 >= argc) fout_in_opdrachtregel(a + " mist een waarde");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(GEBRUIK, stdout);
            return 0;
        } else if (a == "-f") {
            bestand = waarde();
        } else if (a == "--schermafdruk") {
            schermafdruk = waarde();
        } else if (a == "--maat") {
            if (!maat_lezen(waarde(), breedte, hoogte)) fout_in_opdrachtregel("--maat BxH");
        } else if (a == "--zichtbaar") {
            zichtbaar = true;
        } else if (!script && !bestand && !a.starts_with("--")) {
            script = a;
        } else {
            fout_in_opdrachtregel("onbekend argument: " + a);
        }
    }
    if (script.has_value() == bestand.has_value()) fout_in_opdrachtregel("geef een SCRIPT of -f BESTAND");

    Json stappen;
    if (script) {
        stappen = Json::array({{{"script", WACHTEN + *script}}});
    } else {
        std::string tekst;
        if (*bestand == "-") {
            tekst.assign(std::istreambuf_iterator<char>(std::cin), {});
        } else {
            std::ifstream in(*bestand, std::ios::binary);
            if (!in) fout_in_opdrachtregel("niet te lezen: " + *bestand);
            tekst.assign(std::istreambuf_iterator<char>(in), {});
        }
        stappen = stappen_lezen(tekst);
    }
    if (schermafdruk)
        stappen.push_back({{"schermafdruk", absoluut(*schermafdruk)}, {"breedte", breedte}, {"hoogte", hoogte}});
    if (stappen.empty()) fout_in_opdrachtregel("geen stappen");

    vz::test::Nepdiensten diensten;
    diensten.omgeving_zetten();

    const char* programma = std::getenv("VELDORIX_PROGRAMMA");
    if (!programma || !*programma) programma = VZ_PROGRAMMA;
    int paar[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paar) != 0) {
        std::perror("socketpair");
        return 1;
    }
    if (const char* begin = std::getenv("VELDORIX_SCHERMTEST_BEGIN"); begin && *begin) {
        const auto nu = std::chrono::system_clock::now().time_since_epoch();
        std::ofstream(begin) << std::to_string(std::chrono::duration<double, std::milli>(nu).count());
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::dup(paar[1]);  // without close-on-exec
        ::setenv("VELDORIX_SCHERMTEST_FD", std::to_string(fd).c_str(), 1);
        if (zichtbaar)
            ::unsetenv("VELDORIX_VENSTER");
        else
            ::setenv("VELDORIX_VENSTER", "verborgen", 1);
        ::execl(programma, programma, static_cast<char*>(nullptr));
        std::perror(programma);
        ::_exit(127);
    }
    ::close(paar[1]);
    // What the program gets: the memory steps become a pause (the texts stay here).
    Json verzonden = Json::array();
    for (const Json& stap : stappen) {
        if (stap.contains("geheugen") || stap.contains("paginageheugen") || stap.contains("geheugengrens"))
            verzonden.push_back({{"pauze", true}});
        else verzonden.push_back(stap);
    }
    std::string verzoek = verzonden.dump() + "\n";
    const char* p = verzoek.c_str();
    size_t over = verzoek.size();
    while (over > 0) {
        ssize_t n = ::write(paar[0], p, over);
        if (n <= 0) break;
        p += n;
        over -= static_cast<size_t>(n);
    }

    // One line per step; each step has its own minute and a half.
    size_t gedaan = 0;
    int code = 0;
    std::string buffer, stapfout;
    bool stil = false;  // the socket ended without a step's answer
    bool herstart = false;  // the program started itself again: the new run has to start before it can end
    auto einde = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (gedaan < stappen.size() && code == 0) {
        auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(einde - std::chrono::steady_clock::now());
        pollfd pf{paar[0], POLLIN, 0};
        if (rest.count() <= 0 || ::poll(&pf, 1, static_cast<int>(rest.count())) <= 0) break;
        char buf[65536];
        ssize_t n = ::read(paar[0], buf, sizeof buf);
        if (n <= 0) {
            stil = true;
            break;
        }
        buffer.append(buf, static_cast<size_t>(n));
        for (size_t eind; (eind = buffer.find('\n')) != std::string::npos;) {
            Json j = Json::parse(buffer.substr(0, eind), nullptr, false);
            buffer.erase(0, eind + 1);
            if (j.is_object() && j.contains("herstart")) {
                stapfout = "het programma startte opnieuw";
                herstart = true;
                code = 1;
                break;
            }
            ++gedaan;
            einde = std::chrono::steady_clock::now() + std::chrono::seconds(90);
            if (!j.is_object() || j.contains("fout")) {
                stapfout = j.is_object() && j["fout"].is_string() ? j["fout"].get<std::string>() : "onleesbaar antwoord";
                code = 1;
                break;
            }
            const Json& stap = stappen[gedaan - 1];
            if (stap.contains("geheugengrens")) {
                const Json uit = geheugengrens_zetten(pid, stap["geheugengrens"]);
                std::printf("%s\n", uit.dump().c_str());
                std::fflush(stdout);
                const char verder = '\n';
                if (uit.contains("fout")) {
                    stapfout = uit["fout"].get<std::string>();
                    code = 1;
                }
                if (::write(paar[0], &verder, 1) != 1) code = 1;
                continue;
            }
            if (stap.contains("geheugen") || stap.contains("paginageheugen")) {
                // Until nothing is found, with a deadline: the program may still be freeing the
                // last answer's memory on a loaded machine, the page may still be ending.
                const bool pagina = stap.contains("paginageheugen");
                const Json& lijst = stap[pagina ? "paginageheugen" : "geheugen"];
                const auto teksten = teksten_van(lijst);
                const auto tot = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                Json telling = geheugen_tellen(pid, teksten, pagina);
                while (!niets_gevonden(telling, lijst) && std::chrono::steady_clock::now() < tot) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    telling = geheugen_tellen(pid, teksten, pagina);
                }
                std::printf("%s\n", telling.dump().c_str());
                std::fflush(stdout);
                const char verder = '\n';
                if (::write(paar[0], &verder, 1) != 1) code = 1;
                continue;
            }
            std::printf("%s\n", j["waarde"].dump().c_str());
            std::fflush(stdout);
        }
    }
    ::close(paar[0]);
    // A window that closed ends the steps in one of several ways, by which of the page, the
    // session or the browser went first; what counts is that the program then ended by itself.
    if ((code == 1 && venster_weg(stapfout)) || (code == 0 && gedaan < stappen.size() && stil)) {
        if (int eigen = eigen_einde(pid, std::chrono::seconds(60)); eigen >= 0) {
            std::fprintf(stderr, "het programma sloot af (code %d)\n", eigen);
            return 3;
        }
    }
    stoppen(pid, std::chrono::seconds(herstart ? 90 : 10));
    if (code == 1) {
        std::fprintf(stderr, "%s\n", stapfout.c_str());
        return 1;
    }
    if (gedaan < stappen.size()) {
        std::fprintf(stderr, "het programma gaf geen antwoord\n");
        return 1;
    }
    return code;
}
