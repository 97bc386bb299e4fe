/*
 * Takes stored crash reports from the user's decision to the upload. The screen's actions enter
 * through crashrapport_actie: a report is built, listed while "nuevo" approval is pending, then
 * either removed or marked "goedgekeurd" and posted at once. rapport_versturen decides by the
 * service's answer whether the file goes or stays, and rapporten_versturen retries the approved
 * ones that stayed, in rounds run by a detached thread. The files in the crash folder are the only
 * queue, so an approval outlives the process. The report lock is held for file work and released
 * before each post.
 */
#include "backup/crash_versturen.h"

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "backup/crash.h"
#include "kern/crypto.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/direct.h"
#include "platform/http.h"
#include "platform/makerdienst.h"
#include "platform/omgeving.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal ONBEKEND_RAPPORT{"Onbekend rapport.", "Unknown report.", "Unbekannter Bericht."};
constexpr Drietal NIET_AANGENOMEN{"De VELDORIX-dienst nam het rapport niet aan ({e}).",
                                  "The VELDORIX service did not accept the report ({e}).",
                                  "Der VELDORIX-Dienst hat den Bericht nicht angenommen ({e})."};

// The first wait, then the pause after each round, in seconds: one round after 15 seconds and the
// next an hour after that one ended.
constexpr std::chrono::seconds EERSTE_RONDE{15}, RONDE{3600};

// A key of the action's arguments as text: missing, null or not a text counts as empty.
std::string tekst_van(const Json& args, const char* sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Unlike tekst_van this keeps a missing key apart from an empty text, so the caller's default
// replaces only the former.
std::optional<std::string> tekst_optie(const Json& args, const char* sleutel) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(sleutel);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool crashtest_aan() {
    return omgevingswaarde("VELDORIX_CRASHTEST") == "1";
}

// Takes the report lock itself, and that mutex is not recursive: a caller already holding it would
// deadlock. A file that is already gone is no error.
void verwijderen(const fs::path& pad) {
    std::lock_guard l(rapportslot());
    std::error_code ec;
    fs::remove(pad, ec);
}

// "HTTP <status> <code>", trimmed; the code is errors[0].code of a JSON body.
std::string foutstatus(const HttpAntwoord& a) {
    std::string code;
    // Parsing without exceptions: a body that is no JSON gives a discarded value, which is no
    // object, so the code stays empty. A 502 with an HTML page becomes "HTTP 502".
    Json j = Json::parse(a.inhoud, nullptr, false);
    if (j.is_object()) {
        auto e = j.find("errors");
        if (e != j.end() && e->is_array() && !e->empty() && (*e)[0].is_object()) {
            auto c = (*e)[0].find("code");
            if (c != (*e)[0].end() && c->is_string()) code = c->get<std::string>();
        }
    }
    return std::string(witruimte_bijknippen("HTTP " + std::to_string(a.status) + " " + code));
}

Json wachtende_rapporten() {
    Json uit = Json::array();
    auto map = crashstaat().map;
    if (!map) return uit;
    std::lock_guard l(rapportslot());
    // Pruned before listing, so the user is not asked about a report that is too old or beyond the
    // number kept.
    rapporten_opruimen(*map);
    for (auto& [pad, r] : rapporten_lijst(*map))
        if (r.status == "nieuw") uit.push_back({{"id", r.id}, {"tekst", r.tekst}});
    return uit;
}

Json melden(const Json& args) {
    std::string soort(witruimte_bijknippen(tekst_van(args, "soort")));
    if (soort.empty()) soort = "JavaScript Error";
    soort = bytes_afkappen(soort, 80);
    logregel_schrijven("scherm: " + soort);
    auto r = rapport_opbouwen(soort, witruimte_bijknippen(tekst_van(args, "bericht")),
                              witruimte_bijknippen(tekst_van(args, "plek")),
                              witruimte_bijknippen(tekst_van(args, "stack")));
    // Null when no report was built.
    return r ? *r : Json();
}

// An unusable id and a removed report give the same null answer.
Json weigeren(const Json& args) {
    if (auto pad = rapport_pad(tekst_van(args, "id"))) verwijderen(*pad);
    return Json();
}

Uitkomst<Json> versturen(const Json& args) {
    auto pad = rapport_pad(tekst_van(args, "id"));
    if (!pad) return fout(std::string(tekst(ONBEKEND_RAPPORT)));
    Rapport r;
    {
        std::lock_guard l(rapportslot());
        auto gelezen = rapport_lezen(*pad);
        // Gone (sent or removed meanwhile) or damaged: nothing is left to send.
        if (!gelezen) return Json{{"verstuurd", true}};
        r = std::move(*gelezen);
        // Approval is stored before the post: if the attempt fails or the process ends during it,
        // rapporten_versturen finds the report again. When this write fails, the post still goes
        // ahead with the copy in memory.
        r.status = "goedgekeurd";
        (void)crashbestand_schrijven(*pad, rapport_naar_tekst(r));
    }
    // Called outside the lock's block, because rapport_versturen takes the report lock itself and
    // may wait long on the network.
    Verzonden v = rapport_versturen(*pad, std::move(r));
    switch (v.soort) {
        case Verzonden::Soort::Aangenomen: return Json{{"verstuurd", true}};
        case Verzonden::Soort::Later: return Json{{"verstuurd", false}, {"later", true}};
        case Verzonden::Soort::Geweigerd: break;
    }
    return fout(tekst_format(NIET_AANGENOMEN, {{"e", v.fout}}));
}

// A real access fault on this thread, so that the signal path writes its record and the
// process ends by it. The address is read at run time: a null constant would let the
// compiler put a trap instruction (SIGILL) in its place.
[[noreturn]] void toegangsfout() {
    static const volatile std::uintptr_t adres = 0;
    *reinterpret_cast<volatile int*>(adres) = 1;
    // Keeps the noreturn promise should the write above come back.
    std::abort();
}

Json test_installatie(const Json& args) {
    auto modus = tekst_optie(args, "modus");
    installatie_melden(modus ? *modus : "alleen");
    installatiemelding_versturen();
    auto map = crashstaat().map;
    std::error_code ec;
    return Json{{"nog_te_versturen", map && fs::exists(*map / "installatie-melden.json", ec)}};
}

}  // namespace

std::string rapport_dienst_adres() { return maker_dienst_adres(); }

// Builds a multipart body with one file part. The boundary is passed without its leading dashes:
// "X" opens the part as "--X" and closes the body as "--X--".
std::string rapport_upload(std::string_view grens, std::string_view tekst) {
    std::string b;
    b.reserve(tekst.size() + 200);
    b += "--";
    b += grens;
    b += "\r\nContent-Disposition: form-data; name=\"bugreport\"; filename=\"bugreport.txt\"\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n\r\n";
    b += tekst;
    b += "\r\n--";
    b += grens;
    b += "--\r\n";
    return b;
}

// The caller must not hold the report lock. Any status below 400 removes the file as accepted.
Verzonden rapport_versturen(const fs::path& pad, Rapport r) {
    const std::string grens = "----VELDORIXZEV" + willekeur(12);
    auto a = maker_dienst_posten(rapport_upload(grens, r.tekst), "multipart/form-data; boundary=" + grens,
                                 std::chrono::seconds(10), std::chrono::seconds(60));
    Verzonden uit{Verzonden::Soort::Later, {}};
    if (a && a->status < 400) {
        verwijderen(pad);
        return {Verzonden::Soort::Aangenomen, {}};
    }
    if (a) {
        uit.fout = foutstatus(*a);
        // These three answers are final and remove the file. Any other status from 400 up, such as
        // 500, or no answer at all, keeps it for a later round.
        if (a->status == 400 || a->status == 403 || a->status == 413) {
            verwijderen(pad);
            return {Verzonden::Soort::Geweigerd, uit.fout};
        }
    } else {
        uit.fout = a.error();
    }
    r.pogingen += 1;
    // Only the stored text is cut to 300 bytes; the caller gets the whole error.
    r.laatste_fout = bytes_afkappen(uit.fout, 300);
    {
        std::lock_guard l(rapportslot());
        // A report sent or pruned meanwhile stays gone: rewriting it would send it twice.
        std::error_code ec;
        // Check and write share one lock, so no removal under that lock can slip in between.
        if (fs::exists(pad, ec)) (void)crashbestand_schrijven(pad, rapport_naar_tekst(r));
    }
    return uit;
}

// Collects paths under the lock and posts after releasing it, one report at a time.
void rapporten_versturen() {
    auto map = crashstaat().map;
    if (!map) return;
    std::vector<fs::path> goedgekeurd;
    {
        std::lock_guard l(rapportslot());
        rapporten_opruimen(*map);
        for (auto& [pad, r] : rapporten_lijst(*map))
            if (r.status == "goedgekeurd") goedgekeurd.push_back(pad);
    }
    for (const auto& pad : goedgekeurd) {
        std::optional<Rapport> r;
        {
            // Read again: a report the user's own attempt sent meanwhile is skipped.
            std::lock_guard l(rapportslot());
            r = rapport_lezen(pad);
        }
        if (r && r->status == "goedgekeurd") (void)rapport_versturen(pad, std::move(*r));
    }
}

Uitkomst<Json> crashrapport_actie(std::string_view actie, const Json& args) {
    if (actie == "melden") return melden(args);
    if (actie == "wachtend") return wachtende_rapporten();
    if (actie == "weigeren") return weigeren(args);
    if (actie == "versturen") return versturen(args);
    if (crashtest_aan()) {
        if (actie == "test") {
            auto t = tekst_optie(args, "tekst");
            throw std::runtime_error("Testcrash van VELDORIX ZEV (" + (t ? *t : std::string("kan weg")) + ")");
        }
        if (actie == "test_hard") toegangsfout();
        if (actie == "test_installatie") return test_installatie(args);
    }
    // Without the test setting the test actions end here too, as unknown ones.
    return fout("Onbekende crash-actie: " + std::string(actie));
}

// wachten returns false to stop; if its first call does, nothing is sent.
void periodiek_melden(const std::function<bool(std::chrono::seconds)>& wachten) {
    if (!wachten(EERSTE_RONDE)) return;
    for (;;) {
        installatiemelding_versturen();
        rapporten_versturen();
        if (!wachten(RONDE)) return;
    }
}

void crashdraad_starten(Toepassing* toepassing) {
    if (toepassing)
        crash_venster_zetten([toepassing](const Json& r) { toepassing->gebeurtenis_sturen("crashrapport", r); });
    try {
        std::thread([] {
            // Linux allows 15 characters for a thread name; this one has 14.
            pthread_setname_np(pthread_self(), "crashrapporten");
            periodiek_melden([](std::chrono::seconds s) {
                std::this_thread::sleep_for(s);
                return true;
            });
        }).detach();
    } catch (const std::system_error&) {
        // Without the thread, agreed reports wait for the next start.
    }
}

}  // namespace vz
