/*
 * Turns a panic, a std::terminate or an error handed to fout_melden into at most one stored text
 * report and offers it to the window. The panic and terminate hooks go through paniek_verwerken,
 * which captures the call stack; fout_melden comes in without one. Both roads meet in
 * rapport_opbouwen_met, which holds rapportslot while it updates the seen register, builds the
 * text, writes the report and tidies the folder. The folder comes from the crash state, so no
 * report is made until crash_installeren or crash_map_instellen has set one. The window's callback
 * runs after that lock is released, on a thread of its own.
 */
#include "backup/crash.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/utsname.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <thread>

#include "backup/crash_opslag.h"
#include "backup/crash_signaal.h"
#include "kern/crypto.h"
#include "kern/hex.h"
#include "kern/logring.h"
#include "kern/paniek.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/omgeving.h"
#include "vz/versie.h"
#include "platform/mappen.h"
#include "platform/schrijven.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// In seconds, the unit of crash_nu: 7 x 86,400 = 604,800.
constexpr std::int64_t EEN_WEEK = 604'800;
constexpr int PER_RUN = 5;

std::atomic<int> gemaakt{0};  // reports made in this run
// The hook and the handler found by crash_installeren. They run after our own report, and either
// may be null.
PaniekHaak vorige_haak = nullptr;
std::terminate_handler vorige_terminate = nullptr;

// Guards venster, which is copied under the lock and called outside it, so a slow callback holds
// up no other thread.
std::mutex venster_slot;
std::function<void(const Json&)> venster;

// The frames of the fault machinery: the throw and unwinding of the runtime, the kernel's
// return from a signal, our signal handler and our panic hook. What follows the last of
// them is the fault itself.
constexpr std::string_view MARKERS[] = {"__cxa_throw", "_Unwind_RaiseException", "std::terminate",
                                        "__restore_rt", "signaal_opvangen", "paniek_verwerken"};

std::string enkele_regel(std::string_view s) {
    std::string uit(s);
    for (char& c : uit)
        if (c == '\r' || c == '\n') c = ' ';
    return uit;
}

// The search goes on behind the inserted text, so a `door` that contains `wat` is not replaced
// again. An empty `wat` would match at every position and the loop would not end, hence the early
// return.
void vervang_alles(std::string& s, std::string_view wat, std::string_view door) {
    if (wat.empty()) return;
    for (std::size_t i = s.find(wat); i != std::string::npos; i = s.find(wat, i + door.size()))
        s.replace(i, wat.size(), door);
}

// Digits after optional blanks, then the end of the line or a colon with a blank: "12: libc.so"
// and "12" count as frame lines, "12:x" and "at 12" do not.
bool is_frameregel(std::string_view r) {
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    std::size_t i = 0;
    while (i < r.size() && r[i] >= '0' && r[i] <= '9') ++i;
    if (i == 0) return false;
    return i == r.size() || r.substr(i).starts_with(": ");
}

std::string draadnaam() {
    char naam[32] = {};
    if (pthread_getname_np(pthread_self(), naam, sizeof naam) != 0 || naam[0] == 0) return "?";
    return naam;
}

// One frame line: the module's file name, the offset into it (what addr2line takes) and
// the symbol where the dynamic symbol table knows one.
std::string frameregel(int i, void* adres, std::string_view naam) {
    Dl_info info{};
    std::string uit = fmt::format("{}: ", i);
    // A return address may lie just past its function (a call that never returns is the
    // function's last instruction): the symbol is looked up one byte before it.
    if (dladdr(static_cast<char*>(adres) - 1, &info) && info.dli_fname) {
        std::string_view module = info.dli_fname;
        if (auto p = module.rfind('/'); p != std::string_view::npos) module.remove_prefix(p + 1);
        // The offset is that of the return address itself, without the byte taken off for the
        // lookup: base 0x1000 and address 0x1234 give +0x234.
        uit += fmt::format("{}+0x{:x}", module,
                           reinterpret_cast<std::uintptr_t>(adres) - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        if (naam.empty() && info.dli_sname) {
            int status = 0;
            // __cxa_demangle allocates with malloc, so free is the matching deleter. A plain C
            // name does not demangle: status is then not 0 and the raw name is printed.
            std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                          &std::free);
            uit += ' ';
            uit += status == 0 && d ? d.get() : info.dli_sname;
        }
    } else {
        uit += fmt::format("0x{:x}", reinterpret_cast<std::uintptr_t>(adres));
    }
    if (!naam.empty()) {
        uit += ' ';
        uit += naam;
    }
    return uit;
}

// Frame 0 of backtrace is the function that called it, so only that frame gets `eerste_naam`. The
// dynamic symbol table may not know that function, while backtrace_inkorten has to find
// paniek_verwerken by its name.
std::string frames_tekst(void* const* frames, int n, std::string_view eerste_naam) {
    std::string uit;
    for (int i = 0; i < n; ++i) {
        if (i) uit += '\n';
        uit += frameregel(i, frames[i], i == 0 ? eerste_naam : std::string_view());
    }
    return uit;
}

// The report of a panic. Kept out of line and named in its own first frame, so that the
// backtrace starts below it. `blijft_bezig`: the process is ending (terminate), so the abort
// that follows is this same fault and is not reported again.
[[gnu::noinline]] void paniek_verwerken(std::string_view bericht, std::string plek, bool aanbieden, bool blijft_bezig) {
    // While the flag is set a second panic on this thread returns at once, so a fault inside the
    // reporting does not start a report about itself.
    bool& bezig = crash_draad_bezig();
    if (bezig) return;
    bezig = true;
    // vingerafdruk cuts the location at this text, so one fault met on different threads keeps one
    // fingerprint.
    plek += ", thread '";
    plek += draadnaam();
    plek += '\'';
    void* frames[64];
    int n = backtrace(frames, 64);
    std::string stack = frames_tekst(frames, n, "vz::paniek_verwerken");
    auto r = rapport_opbouwen("panic", bericht.empty() ? "(panic zonder tekst)" : bericht, plek, stack);
    if (r && aanbieden) crashrapport_aanbieden(*r);
    if (!blijft_bezig) bezig = false;
}

void paniek_opvangen(std::string_view bericht, const std::source_location& p) {
    paniek_verwerken(bericht, fmt::format("{}:{}:{}", p.file_name(), p.line(), p.column()), true, false);
    if (vorige_haak) vorige_haak(bericht, p);
}

// current_exception is null when std::terminate was called with no exception in flight, for
// example by destroying a joinable thread. The abort is reached when there was no earlier handler
// or when it returned.
[[noreturn]] void beeindigd() {
    auto e = std::current_exception();
    paniek_verwerken(e ? paniek_bericht(e) : std::string("(panic zonder tekst)"), "std::terminate", false, true);
    if (vorige_terminate) vorige_terminate();
    std::abort();
}

}  // namespace

// Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the start of
// one. An "a" followed by a two-byte character, cut at 2: s[2] is a continuation byte, n becomes 1
// and the result is "a…".
std::string bytes_afkappen(std::string_view s, std::size_t n) {
    if (s.size() <= n) return std::string(s);
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    std::string uit(s.substr(0, n));
    uit += "…";
    return uit;
}

std::string lokale_tijd(std::int64_t t, const char* vorm) {
    std::time_t s = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    // A result that does not fit in 64 bytes makes strftime return 0, which gives an empty string.
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, vorm, &tm);
    return std::string(buf, n);
}

// With `o` the time, mode, database and language come from the caller; with null they come from
// the running program. The log section is added only for null, since the ring holds the lines of
// this process.
std::optional<Json> rapport_opbouwen_met(std::string_view soort, std::string_view bericht, std::string_view plek,
                                         std::string_view stack, const Omstandigheden* o) {
    auto map = crashstaat().map;
    if (!map) return std::nullopt;
    std::lock_guard slot(rapportslot());
    // A folder that could not be made fails the writes below, each as it is handled there.
    (void)mappen_maken(*map);
    prive_maken(*map);  // the reports are the user's alone
    const std::int64_t nu = o ? o->tijd : crash_nu();
    const std::string vinger = vingerafdruk(soort, bericht, plek);
    GezienRegister reg = gezien_lezen(*map);
    // try_emplace leaves a known entry alone. A new one starts with count 0, which the next line
    // makes 1, and with `eerste` at this moment, which later occurrences do not change.
    Gezien& g = reg.try_emplace(vinger, Gezien{0, nu, 0, 0}).first->second;
    g.aantal += 1;
    g.laatste = nu;
    // A `gevraagd` of 0 means that no report was stored yet. After a report at 1,000,000 the same
    // fault is refused up to 1,604,799 and accepted from 1,604,800. A refused fault is still
    // counted and saved. This check and the fetch_add below both run under rapportslot, so two
    // threads cannot both take the last of the five places.
    if ((g.gevraagd > 0 && nu - g.gevraagd < EEN_WEEK) || gemaakt.load() >= PER_RUN) {
        gezien_opslaan(*map, reg);
        return std::nullopt;
    }
    const std::uint32_t aantal = g.aantal;

    CrashStaat staat = crashstaat();  // inside the report lock: the lock order of the store
    Rapportkop k;
    k.datum = lokale_tijd(nu, "%Y-%m-%d %H:%M:%S");
    k.soort = soort;
    k.bericht = bericht;
    k.plek = plek;
    k.stack = stack;
    k.besturingssysteem = besturingssysteem_tekst();
    k.database = o ? o->database : staat.database;
    k.modus = o ? o->modus : staat.modus;
    k.taal = code_van_taal(o ? o->taal : standaard_taal());
    k.installatie = installatie_id_lezen(*map);
    k.aantal = aantal;
    if (!o) k.logdeel = logregels_rapportdeel();
    // Masked after assembly, so that folders in the message, the location, the stack and the log
    // lines are covered alike.
    std::string tekst = map_maskeren(rapporttekst(k));

    Rapport r;
    // 8 + 1 + 6 + 1 + 16 = 32 characters, all digits, hyphens or lower-case letters: a form that
    // rapport_pad accepts.
    r.id = lokale_tijd(nu, "%Y%m%d-%H%M%S") + "-" + vinger;
    r.tijd = nu;
    r.vingerafdruk = vinger;
    r.status = "nieuw";
    r.tekst = tekst;
    // The report before the register: a fault whose report could not be written (a full
    // disk) is not marked as asked, so that it is reported when it comes back, and no
    // report that is not in the folder is offered.
    const bool bewaard = crashbestand_schrijven(*map / (r.id + ".json"), rapport_naar_tekst(r));
    if (bewaard) {
        g.gevraagd = nu;
        gemaakt.fetch_add(1);
    }
    // This also erases old entries from `reg`, possibly this one when `o` carries a time more than
    // ninety days back, so `g` must not be used after it.
    gezien_opslaan(*map, reg);
    if (!bewaard) return std::nullopt;
    rapporten_opruimen(*map);
    return Json{{"id", r.id}, {"tekst", std::move(tekst)}};
}

std::optional<Json> rapport_opbouwen(std::string_view soort, std::string_view bericht, std::string_view plek,
                                     std::string_view stack) {
    return rapport_opbouwen_met(soort, bericht, plek, stack, nullptr);
}

// The empty stack makes rapporttekst leave out the backtrace section.
void fout_melden(std::string_view soort, std::string_view bericht, std::source_location p) {
    logregel_schrijven(std::string("fout: ") + std::string(soort));
    auto r = rapport_opbouwen(soort, bericht, fmt::format("{}:{}", p.file_name(), p.line()), "");
    if (r) crashrapport_aanbieden(*r);
}

void crashrapport_aanbieden(const Json& rapport) {
    std::function<void(const Json&)> sturen;
    {
        std::lock_guard l(venster_slot);
        sturen = venster;
    }
    if (!sturen) return;
    try {
        // The lambda owns its callback and its copy of the report, because the detached thread may
        // outlive the caller.
        std::thread([sturen = std::move(sturen), rapport] {
            pthread_setname_np(pthread_self(), "crashrapport");
            sturen(rapport);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the report waits in the folder for the next start.
    }
}

// The first callback that is not empty stays; later calls change nothing.
void crash_venster_zetten(std::function<void(const Json&)> sturen) {
    std::lock_guard l(venster_slot);
    if (!venster) venster = std::move(sturen);
}

void crash_installeren(const std::optional<std::string>& gegevensmap) {
    // Starts from the current state, so that a mode, database and clock set earlier survive.
    CrashStaat s = crashstaat();
    if (gegevensmap)
        s.map = fs::path(*gegevensmap) / "crashrapporten";
    else
        s.map.reset();
    crashstaat_zetten(s);
    static std::once_flag eens;
    // A second round would store paniek_opvangen as its own predecessor, and a panic would then
    // call it without end.
    std::call_once(eens, [] {
        vorige_haak = paniek_haak_zetten(paniek_opvangen);
        vorige_terminate = std::set_terminate(beeindigd);
        signalen_installeren();
    });
    ruwe_map_zetten(s.map);
}

void crash_map_instellen(const std::string& gegevensmap, const std::string& modus, const std::string& database) {
    // A fresh state, not a changed copy as in crash_installeren: a member not given here, such as
    // klok, goes back to its default.
    CrashStaat s{fs::path(gegevensmap) / "crashrapporten", modus, database};
    crashstaat_zetten(s);
    ruwe_omstandigheden_zetten(modus, database);
    ruwe_map_zetten(s.map);
}

std::string besturingssysteem_tekst() {
    struct utsname u {};
    if (::uname(&u) != 0) return "Linux ?";
    return fmt::format("Linux {} {}", u.release, u.machine);
}

// Each digit becomes one "#", so "rij 12" and "rij 34" share a fingerprint, while "rij 7" differs
// because the number of digits still counts. The version is part of the hash, so a new version
// reports a known fault afresh.
std::string vingerafdruk(std::string_view soort, std::string_view bericht, std::string_view plek) {
    std::string tekst(soort);
    tekst += '\n';
    tekst += PROGRAMMA_VERSIE;
    tekst += '\n';
    std::size_t i = 0;
    // `i` is a byte offset that moves one character at a time, so `substr` below cuts between
    // characters.
    for (int tekens = 0; tekens < 300 && i < bericht.size(); ++tekens) utf8_volgende(bericht, i);
    for (char c : bericht.substr(0, i)) tekst += (c >= '0' && c <= '9') ? '#' : c;
    tekst += '\n';
    tekst += plek.substr(0, plek.find(", thread"));
    Sha256 d = sha256(tekst);
    return hex_kleine_letters(std::span<const std::uint8_t>(d.data(), 8));
}

std::string rapporttekst(const Rapportkop& k) {
    std::string uit;
    auto kop = [&](std::string_view label, std::string_view waarde) {
        uit += fmt::format("{:<19}: {}\n", label, enkele_regel(waarde));
    };
    auto of_streep = [](const std::string& s) { return s.empty() ? std::string_view("-") : std::string_view(s); };
    std::string_view eerste = std::string_view(k.bericht).substr(0, k.bericht.find('\n'));
    if (eerste.ends_with('\r')) eerste.remove_suffix(1);
    kop("date/time", k.datum);
    kop("executable", "veldorix-zev.exe");
    kop("version", std::string(PROGRAMMA_VERSIE) + ".ZEV");
    kop("exception class", k.soort);
    // Trimmed before the cut, so that blanks around the line do not use up the 300 bytes.
    kop("exception message", bytes_afkappen(witruimte_bijknippen(eerste), 300));
    kop("operating system", k.besturingssysteem);
    kop("database", of_streep(k.database));
    kop("mode", of_streep(k.modus));
    kop("language", k.taal);
    kop("installation", k.installatie);
    kop("count", std::to_string(k.aantal));
    if (!k.plek.empty()) kop("location", bytes_afkappen(k.plek, 300));
    uit += "\nmessage:\n";
    uit += bytes_afkappen(witruimte_bijknippen(k.bericht), 4000);
    uit += '\n';
    if (!witruimte_bijknippen(k.stack).empty()) {
        // Shortened to the frames of the fault first, so that the machinery's frames take no part
        // of the 16,000 bytes.
        std::string bt = backtrace_inkorten(witruimte_bijknippen(k.stack));
        while (!bt.empty() && (bt.back() == ' ' || bt.back() == '\t' || bt.back() == '\n' || bt.back() == '\r'))
            bt.pop_back();
        uit += "\nbacktrace:\n";
        uit += bytes_afkappen(bt, 16000);
        uit += '\n';
    }
    if (!k.logdeel.empty()) {
        uit += k.logdeel;
        uit += '\n';
    }
    return uit;
}

// Each value is replaced as it stands and with its slashes turned either way, since a text may
// hold the path in another spelling. USERPROFILE goes first: when both variables hold the same
// folder, its mark is the one that appears.
std::string map_maskeren(std::string tekst) {
    const std::pair<const char*, const char*> variabelen[] = {{"USERPROFILE", "%USERPROFILE%"}, {"HOME", "~"}};
    for (const auto& [naam, door] : variabelen) {
        auto w = omgevingswaarde(naam);
        // A value as short as "/" would match in nearly every path of the text.
        if (!w || w->size() <= 3) continue;
        std::string waarde = *w, schuin = *w, terug = *w;
        for (char& c : schuin)
            if (c == '\\') c = '/';
        for (char& c : terug)
            if (c == '/') c = '\\';
        vervang_alles(tekst, waarde, door);
        vervang_alles(tekst, schuin, door);
        vervang_alles(tekst, terug, door);
    }
    return tekst;
}

// With paniek_verwerken in frame 0, __cxa_throw in frame 2 and the throwing function in frame 3,
// the result starts at the line "3: ..."; the numbers are not renewed. Lines that are no frame
// line are not counted and not searched for markers. Without a marker the stack comes back whole.
std::string backtrace_inkorten(std::string_view stack) {
    std::vector<std::string_view> regels;
    for (std::size_t b = 0;;) {
        std::size_t e = stack.find('\n', b);
        regels.push_back(stack.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
        if (e == std::string_view::npos) break;
        b = e + 1;
    }
    int frames = 0;
    std::optional<std::size_t> laatste_marker;
    for (std::size_t i = 0; i < regels.size() && frames < 25; ++i) {
        if (!is_frameregel(regels[i])) continue;
        ++frames;
        for (auto m : MARKERS)
            if (regels[i].find(m) != std::string_view::npos) laatste_marker = i;
    }
    if (!laatste_marker) return std::string(stack);
    for (std::size_t i = *laatste_marker + 1; i < regels.size(); ++i) {
        if (!is_frameregel(regels[i])) continue;
        std::string uit;
        for (std::size_t j = i; j < regels.size(); ++j) {
            if (j > i) uit += '\n';
            uit += regels[j];
        }
        return uit;
    }
    // The last marker has no frame line after it: the whole stack is kept rather than an empty
    // one.
    return std::string(stack);
}

// Kept out of line so that frame 0 is this function and the given name fits it. That name is not
// among MARKERS, so backtrace_inkorten does not cut there.
[[gnu::noinline]] std::string stack_vastleggen() {
    void* frames[64];
    int n = backtrace(frames, 64);
    return frames_tekst(frames, n, "vz::stack_vastleggen");
}

void crash_teller_terugzetten() { gemaakt = 0; }

}  // namespace vz
