// The installation notice (format in crash_versturen.h).
#include <cstdlib>
#include <mutex>

#include "backup/crash.h"
#include "backup/crash_versturen.h"
#include "backup/terugzetten.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "platform/http.h"
#include "platform/makerdienst.h"
#include "platform/omgeving.h"
#include "platform/mappen.h"
#include "platform/schrijven.h"
#include "vz/versie.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr const char* MELDING = "installatie-melden.json";

}  // namespace

void installatie_melden(const std::string& modus) {
    // A second profile on a computer already counted says nothing, unless a test service listens.
    if (profielnaam() && omgevingswaarde_of("VELDORIX_API", "").empty()) return;
    auto map = crashstaat().map;
    if (!map) return;
    std::lock_guard l(rapportslot());
    (void)mappen_maken(*map);  // else the notice below is not written, and goes at a later start
    prive_maken(*map);  // the reports are the user's alone
    // nlohmann's object keeps its keys in byte order, whatever order they are set in.
    Json j{{"action", "installatie_melden"},
           {"app", "veldorix-zev.exe"},
           {"installatie", installatie_id_lezen(*map)},
           {"modus", modus},
           {"os", besturingssysteem_tekst()},
           {"structuur", NIEUWSTE_STRUCTUUR},
           {"taal", code_van_taal(standaard_taal())},
           {"tijd", lokale_tijd(crash_nu(), "%Y-%m-%d %H:%M:%S")},
           {"versie", std::string(PROGRAMMA_VERSIE) + ".ZEV"}};
    (void)crashbestand_schrijven(*map / MELDING, j.dump(2, ' ', false, Json::error_handler_t::replace));
    logregel_schrijven("nieuwe installatie");
}

void installatie_melden_bij_eerste_start(const std::string& modus) {
    auto map = crashstaat().map;
    if (!map) return;
    {
        std::lock_guard l(rapportslot());
        std::error_code ec;
        if (fs::exists(*map / "installatie.txt", ec) || ec) return;
    }
    installatie_melden(modus);
}

void installatiemelding_versturen() {
    auto map = crashstaat().map;
    if (!map) return;
    // Read without the lock: a half-written file cannot be met (it is replaced whole), and
    // one that does not parse waits for the next queuing.
    auto melding = crashbestand_json(*map / MELDING);
    if (!melding) return;
    auto a = maker_dienst_posten(melding->dump(-1, ' ', false, Json::error_handler_t::replace), "application/json",
                                 std::chrono::seconds(10), std::chrono::seconds(30));
    if (!a || (a->status >= 400 && a->status != 400 && a->status != 403)) return;
    std::lock_guard l(rapportslot());
    std::error_code ec;
    fs::remove(*map / MELDING, ec);
}

}  // namespace vz
