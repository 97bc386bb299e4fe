/*
 * Turns a shortage of memory into a refusal the user can read, and works out from the text of
 * /proc/meminfo how much can still be given. A thread-local depth ties a failed allocation to its
 * exception: set just before the throw, compared while unwinding, cleared when the failure is
 * answered. Both functions that build a Fout clear that mark and the thread's record in Db first,
 * then hand freed blocks back to the system, and only then format the text, since formatting may
 * itself allocate.
 */
#include "kern/geheugen.h"

#include <malloc.h>

#include <algorithm>
#include <exception>
#include <limits>

#include "db/db.h"
#include "kern/procbestand.h"
#include "kern/taal.h"

// mimalloc's collection, weak: null where the program does not link mimalloc.
extern "C" void mi_collect(bool force) __attribute__((weak));

namespace vz {

namespace {

constexpr Drietal TE_GROOT{
    "{n} is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel de gegevens over "
    "kleinere bestanden, en probeer het opnieuw.",
    "{n} is too large for this computer's memory. Close other programs, or split the data over smaller files, and "
    "try again.",
    "{n} ist zu groß für den Arbeitsspeicher dieses Computers. Schließen Sie andere Programme oder verteilen Sie "
    "die Daten auf kleinere Dateien, und versuchen Sie es erneut."};
constexpr Drietal DIT_BESTAND{"Dit bestand", "This file", "Diese Datei"};
constexpr Drietal TEKORT{"Niet genoeg geheugen voor {wat}. Sluit andere programma's en probeer het opnieuw.",
                         "Not enough memory for {wat}. Close other programs and try again.",
                         "Nicht genug Arbeitsspeicher für {wat}. Schließen Sie andere Programme und versuchen Sie es "
                         "erneut."};
// Fills {wat} in TEKORT, so each form must fit the sentence there: the German one is accusative
// because it follows "für".
constexpr Drietal OPDRACHT{"de opdracht {naam}", "the command {naam}", "den Befehl {naam}"};

// The number of exceptions in flight once the failed allocation marked last is thrown; 0: none
// marked.
thread_local int tekort_diepte = 0;

// The number of kB after `sleutel` ("MemAvailable:") at the start of a line; none: -1.
long long kb_van(std::string_view t, std::string_view sleutel) {
    for (std::size_t p = 0; p < t.size();) {
        // On a last line without a newline find answers npos, which min cuts to the end of the
        // text; p then passes it and the loop ends.
        const std::size_t eind = std::min(t.find('\n', p), t.size());
        const std::string_view regel = t.substr(p, eind - p);
        if (regel.starts_with(sleutel)) {
            long long n = 0;
            bool cijfer = false;
            // Skips everything up to the first digit and stops after the last: "   8000 kB" gives
            // 8000.
            for (char c : regel.substr(sleutel.size())) {
                if (c >= '0' && c <= '9') {
                    // Checked before multiplying, so n cannot overflow; a number this long counts
                    // as not found.
                    if (n > std::numeric_limits<long long>::max() / 10 - 10) return -1;
                    n = n * 10 + (c - '0');
                    cijfer = true;
                } else if (cijfer) {
                    break;
                }
            }
            return cijfer ? n : -1;
        }
        p = eind + 1;
    }
    return -1;
}

}  // namespace

// The exception is not yet in flight here, hence the + 1: with none unwinding the mark is 1, which
// equals uncaught_exceptions() in the destructors it passes. Inside the catch the count is back to
// 0, so the mark must be cleared there, or a later exception at the same depth would match it.
void geheugen_tekort_merken() noexcept { tekort_diepte = std::uncaught_exceptions() + 1; }

bool geheugen_tekort_ontrolt() noexcept { return tekort_diepte != 0 && tekort_diepte == std::uncaught_exceptions(); }

void geheugen_tekort_vergeten() noexcept { tekort_diepte = 0; }

std::string geheugen_tekort_voor_tekst(std::string_view wat) {
    return tekst_format(TEKORT, {{"wat", std::string(wat)}});
}

Fout geheugen_tekort_voor(std::string_view wat) {
    geheugen_tekort_vergeten();
    Db::draad_geheugentekort_wissen();
    geheugen_teruggeven();
    return Fout(geheugen_tekort_voor_tekst(wat), Foutsoort::geweigerd);
}

void json_afbreken(Json& j) noexcept {
    // A value without children takes nothing to go.
    if (j.is_array()) {
        auto& a = j.get_ref<Json::array_t&>();
        while (!a.empty()) {
            // Emptied before it is popped, so its destructor meets no children; the recursion goes
            // as deep as the tree is nested.
            json_afbreken(a.back());
            a.pop_back();
        }
    } else if (j.is_object()) {
        auto& o = j.get_ref<Json::object_t&>();
        for (auto& [sleutel, w] : o) json_afbreken(w);
        o.clear();
    }
}

std::string opdracht_als_werk(std::string_view naam) { return tekst_format(OPDRACHT, {{"naam", std::string(naam)}}); }

Fout geheugen_tekort(std::string_view naam) {
    geheugen_tekort_vergeten();
    Db::draad_geheugentekort_wissen();  // told now, by the file's name
    geheugen_teruggeven();
    return Fout(geheugen_tekort_tekst(naam), Foutsoort::geweigerd);
}

void geheugen_teruggeven() {
    // mimalloc where the program links it (its own call, found at run time), else the C library.
    if (mi_collect) mi_collect(true);
    else ::malloc_trim(0);
}

std::string geheugen_tekort_tekst(std::string_view naam) {
    return tekst_format(TE_GROOT, {{"n", naam.empty() ? std::string(tekst(DIT_BESTAND)) : std::string(naam)}});
}

std::uint64_t geheugen_beschikbaar(std::string_view meminfo) {
    const long long beschikbaar = kb_van(meminfo, "MemAvailable:");
    if (beschikbaar < 0) return std::numeric_limits<std::uint64_t>::max();
    // A missing SwapFree counts as 0: 8000 kB available without it gives 8192000 bytes.
    const long long wissel = kb_van(meminfo, "SwapFree:");
    return (static_cast<std::uint64_t>(beschikbaar) + static_cast<std::uint64_t>(wissel < 0 ? 0 : wissel)) * 1024;
}

std::uint64_t geheugen_beschikbaar() { return geheugen_beschikbaar(procbestand_lezen("/proc/meminfo")); }

}  // namespace vz
