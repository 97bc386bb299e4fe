/*
 * Takes legacy data over into a new database file, from the page or from the command line. The
 * page's command checks the request, makes the folder and the file name, answers with the target
 * path at once and leaves the work to a detached thread, whose progress and outcome travel back as
 * "import" events. One process-wide flag lets a single such job run at a time. The command line's
 * road shares the same takeover call but runs it in the caller's thread and answers with its
 * result. Both roads expect a target that is still new.
 */
#include "app/overname_direct.h"

#include <locale.h>
#include <wctype.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/appstaat.h"
#include "app/opstart.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "overname/uitvoeren.h"
#include "platform/dialogen.h"
#include "platform/route.h"
#include "platform/schrijven.h"
#include "platform/verbinding.h"
#include "uitwissel/tekens.h"

namespace vz {
namespace fs = std::filesystem;

namespace {

constexpr Drietal kWerkplek{"Gegevens overnemen kan alleen op de computer waar de gegevens staan (niet op een werkplek).",
                            "Importing data is only possible on the computer that holds the data (not on a workstation).",
                            "Daten übernehmen geht nur auf dem Computer, auf dem die Daten liegen (nicht an einem Arbeitsplatz)."};
constexpr Drietal kGeenDatabase{"Er is nu geen database geopend.", "No database is open right now.",
                                "Derzeit ist keine Datenbank geöffnet."};
constexpr Drietal kOnbekendeMap{"Onbekende map", "Unknown folder", "Unbekannter Ordner"};
// tekst_format fills {p} and {e} by name, so all three languages must keep the same two markers.
constexpr Drietal kNietMaken{"Kan {p} niet maken: {e}", "Cannot create {p}: {e}", "{p} kann nicht angelegt werden: {e}"};
constexpr Drietal kBezig{"Er worden al gegevens overgenomen.", "An import is already running.",
                         "Es werden bereits Daten übernommen."};
constexpr Drietal kBestaatAl{"{p} bestaat al.", "{p} already exists.", "{p} existiert bereits."};
constexpr Drietal kKiezen{"VELDORIX-backup of -database kiezen", "Choose a VELDORIX backup or database",
                          "VELDORIX-Sicherung oder -Datenbank wählen"};
constexpr Drietal kFilter{"VELDORIX-backup of -database", "VELDORIX backup or database",
                          "VELDORIX-Sicherung oder -Datenbank"};

// Set by the command and cleared by the job's thread, hence atomic. It covers import_start only;
// overname_opdrachtregel does not look at it.
std::atomic<bool> import_bezig{false};

// Letter or digit by the Unicode classes of the C library's UTF-8 locale ("é", "ß", "²").
bool is_letter_of_cijfer(char32_t c) {
    // ASCII is settled without the C library, so these answers stay the same when the locale below
    // cannot be made.
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Made once at the first character beyond ASCII and kept for the life of the process. The
    // program's own locale is left alone, which other threads may be using.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8) return c >= 0xC0;  // without the classes: Latin-1 symbols go, the rest stays
    return ::iswalnum_l(static_cast<wint_t>(c), utf8) != 0;
}

// Copies the hook, so the result can move into the job's thread without holding on to `haken`.
// With the hook unset it still gives a callable function, one that does nothing.
Foutmelder foutmelder(const OpstartHaken& haken) {
    return [melden = haken.fout_melden](const std::string& titel, const std::string& tekst) {
        if (melden) melden(titel, tekst, std::source_location::current());
    };
}

// An answer means that the job was started, not that it succeeded: the takeover may still fail,
// and the page learns that only from the closing "import" event. The refusals come first, from
// workstation and rights to the folder, so a refused call starts no thread.
Uitkomst<Json> import_start(DirectContext& c, const OpstartHaken& haken) {
    auto pad = c.args.tekst("pad");
    if (!pad) return fout(pad.error());
    // The cast gives null for a state of another type; the workstation test is then skipped and
    // the checks after it decide.
    auto* app = dynamic_cast<AppStaat*>(c.staat.get());
    if (app && app->modus == "werkplek") return fout(std::string(tekst(kWerkplek)));
    if (auto r = rechten_eis(*c.staat, "beheer"); !r) return fout(r.error());
    auto db = databasepad_tekst(*c.staat);
    if (!db) return fout(std::string(tekst(kGeenDatabase)));
    fs::path dbpad(*db);
    // An empty path or a bare root names no file, so there is no folder beside it to use. A
    // database "/data/zaak.sqlite" leads to "/data/import".
    if (dbpad.empty() || dbpad == dbpad.root_path()) return fout(std::string(tekst(kOnbekendeMap)));
    const fs::path map = dbpad.parent_path() / "import";
    // schrijffout_reden: a full or failing disk as such, anything else as the system says it.
    if (int e = mappen_maken(map)) return fout(tekst_format(kNietMaken, {{"p", map.string()}, {"e", schrijffout_reden(e)}}));
    const std::string doel = (map / import_doelnaam(*pad, std::chrono::system_clock::now())).string();
    // exchange tests and sets in one step, so of two calls at the same moment just one goes on. It
    // is the last refusal: the returns above need not clear the flag, while every way out from
    // here on must.
    if (import_bezig.exchange(true)) return fout(std::string(tekst(kBezig)));

    Toepassing* toepassing = c.toepassing;
    const Taal taal = c.taal;
    // Captures the window pointer by value because the command's context is not kept for the
    // thread. Without a window the events are dropped and the job runs on.
    auto sturen = [toepassing](const Json& j) {
        if (toepassing) toepassing->gebeurtenis_sturen("import", j);
    };
    try {
        // The services outlive every command (the register's promise), so the thread may hold them.
        std::thread([bron = *pad, doel, taal, sturen, stappen = c.diensten.stappen,
                     bos = c.diensten.sleutelbos, melden = foutmelder(haken)] {
            // The work happens on another thread after the command has returned, so the language
            // of the call is carried along and set around the whole job, error texts included.
            met_taal(taal, [&] {
                auto r = overname_uitvoeren(
                    bron, doel,
                    [&](std::string_view wat, float p) {
                        // JSON has no infinity or NaN, so such a fraction goes out as null.
                        sturen(Json{{"soort", "voortgang"},
                                    {"wat", std::string(wat)},
                                    {"p", std::isfinite(p) ? Json(p) : Json(nullptr)}});
                    },
                    stappen ? *stappen : StapHaken{}, bos, melden);
                // The job closes with one event, either "klaar" with the report or "fout" with the
                // reason.
                if (r)
                    sturen(Json{{"soort", "klaar"}, {"rapport", std::move(*r)}});
                else
                    sturen(Json{{"soort", "fout"}, {"fout", r.error()}});
            });
            // Cleared after the closing event was handed over, so a next job cannot send its
            // events before this one's last.
            import_bezig.store(false);
        }).detach();
    } catch (const std::system_error& e) {
        // No thread for the job: nothing runs, so nothing may stay marked as running.
        import_bezig.store(false);
        return fout(e.what());
    }
    // The answer is repaired to valid UTF-8 for JSON; the job itself keeps the path as it was
    // built.
    return Json(utf8_gerepareerd(doel));
}

Uitkomst<Json> import_kies_bestand(DirectContext&) {
    auto gekozen = bestand_kiezen(std::string(tekst(kKiezen)),
                                  {{std::string(tekst(kFilter)), "*.zip;*.sqlite;*.dmp"}, filter_alle_bestanden()});
    // Closing the dialog without a choice is no error: the page gets null.
    if (!gekozen) return Json(nullptr);
    return Json(utf8_gerepareerd(*gekozen));
}

}  // namespace

// The limit counts characters, not bytes, and a replaced character counts as well. With n = 4,
// "a/b:é" gives "a_b_": the loop stops before the "é".
std::string naam_veilig_beperkt(std::string_view s, std::size_t n) {
    std::string uit;
    std::size_t i = 0, aantal = 0;
    while (i < s.size() && aantal < n) {
        const std::size_t begin = i;
        char32_t c = utf8_volgende(s, i);
        bool blijft = is_letter_of_cijfer(c) || c == ' ' || c == '.' || c == '-' || c == '_' || c == '[' || c == ']';
        // The original bytes are copied, so a letter of several bytes is kept whole.
        if (blijft)
            uit.append(s.substr(begin, i - begin));
        else
            uit += '_';
        ++aantal;
    }
    return uit;
}

std::string import_doelnaam(const std::string& bron, std::chrono::system_clock::time_point tijd) {
    fs::path p(bron);
    std::string stam = utf8_gerepareerd(p.filename().string());
    // Only the last extension goes: "oud.v2.zip" gives "oud.v2". A dot in first place is no
    // extension, so ".dmp" keeps its name.
    if (auto punt = stam.rfind('.'); punt != std::string::npos && punt > 0) stam.resize(punt);
    std::time_t t = std::chrono::system_clock::to_time_t(tijd);
    std::tm lokaal{};
    ::localtime_r(&t, &lokaal);
    char buf[32];
    // The time has no colons, which Windows refuses in file names: 14:05:09 becomes "140509". The
    // name is exact to the second.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H%M%S", &lokaal);
    return std::string(buf) + " " + naam_veilig_beperkt(stam, 80) + ".sqlite";
}

Uitkomst<Json> overname_opdrachtregel(const std::string& bron, const std::string& doel,
                                      const std::function<void(const std::string&, double)>& voortgang,
                                      const StapHaken& haken, const Sleutelbos& bos) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link that points nowhere also counts as an
    // existing target. The error_code form keeps a failing lookup from throwing.
    if (fs::exists(fs::symlink_status(doel, ec))) return fout(tekst_format(kBestaatAl, {{"p", doel}}));
    return overname_uitvoeren(
        bron, doel, [&](std::string_view wat, float p) { voortgang(std::string(wat), p); }, haken, bos);
}

void registreer_direct_overname(DirectRegister& r, const OpstartHaken& haken) {
    // The lambda holds `haken` by reference and reads it at each call, so a fout_melden filled in
    // after the registration still counts.
    r.voeg_toe("import_start", DirectSoort::Synchroon, [&haken](DirectContext& c) { return import_start(c, haken); }, true);
    r.voeg_toe("import_kies_bestand", DirectSoort::Dialoog, import_kies_bestand, true);
}

}  // namespace vz
