// Program entry helpers and the setup step.
//
// The setup step decides the mode, finds or makes the database (or keeps the reason why
// there is none), and builds the application state once. The window is opened by the
// entry before it and shown the front end after it.
//
// What other subsystems add to the start arrives through the hooks below: the program entry
// fills one OpstartHaken before the setup step runs and hands it to the setup step, the event
// pump and the shell's direct commands; an unset hook is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <source_location>
#include <string>
#include <vector>

#include "app/appstaat.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "platform/direct.h"

namespace vz {

struct OpstartHaken {
    // The two roads of the routing, which the state built here carries (platform/staat.h):
    // running an opdracht on this computer (the command core), forwarding it to the main
    // computer (main computer and workstations).
    LokaleWeg lokale_weg;
    DoorstuurWeg doorstuur_weg;
    // Main computer and workstations: the workstation's link, the main computer's server.
    std::function<Uitkomst<std::shared_ptr<HoofdVerbinding>>(const HoofdCfg&, const std::string& sessie)> verbinding_laden;
    std::function<Uitkomst<std::shared_ptr<HoofdServer>>(std::shared_ptr<DatabaseStaat>, const std::string& map,
                                                         const std::string& naam)>
        hoofdcomputer_starten;
    std::function<std::shared_ptr<RelayStaat>(std::shared_ptr<HoofdServer>, const std::string& map)> relay_starten;
    // Backups and crash reports.
    std::function<void(const std::string& map, const std::string& db)> terugzetten_bij_start;
    std::function<void(const std::string& titel, const std::string& tekst, std::source_location plek)> fout_melden;
    std::function<void(const std::string& map, const std::string& modus, const std::string& wat)> crash_map_instellen;
    std::function<void(const std::string& modus)> installatie_melden;
    // Backup and crash-report threads, called by the program entry right after the setup
    // step with the window (events to the page).
    std::function<void(std::shared_ptr<AppStaat>, Toepassing*)> na_start;
    // The log ring.
    std::function<void(const std::string&)> logregel;
    // Discovery of main computers on the local network: [{naam, adres, poort, fp}].
    std::function<Json()> zoek_hoofd;
    // Adds the keys of the main computer's server and relay to the answer of `verbinding`
    // (poort, ip, verzoeken, werkplekken, koppelcode, relay).
    std::function<void(const AppStaat&, Json&)> verbinding_aanvullen;
    // The workstation's event loop (long polls of the main computer), run on the pump's
    // own thread when the state holds a link.
    std::function<void(std::shared_ptr<AppStaat>, Toepassing*)> werkplek_pomp;
    // Pairing on the local network: the workstation's request to the typed address (the
    // port added when it has none) with the token of an earlier link, and one poll of it
    // ({id, adres, naam, fp, code, relay} and {status[, token]}); the main computer's answer
    // to a request, its refusal of the requests it shows in one go, and unlinking a
    // workstation.
    std::function<Uitkomst<Json>(const std::string& adres, const std::string& naam,
                                 const std::optional<std::string>& vorige_token)>
        koppelverzoek_sturen;
    std::function<Uitkomst<Json>(const std::string& adres, const std::string& fp, std::uint64_t id)>
        koppelverzoek_volgen;
    std::function<Uitkomst<void>(HoofdServer&, std::uint64_t id, bool toestaan)> koppelverzoek_beantwoorden;
    std::function<Uitkomst<std::size_t>(HoofdServer&, const std::vector<std::uint64_t>& ids)> koppelverzoeken_weigeren;
    std::function<void(HoofdServer&, const std::string& id)> werkplek_ontkoppelen;
    // Pairing over the internet with a link code ({token, fp, adres, naam, hub}), the link
    // code of the main computer and working from outside. Unset, their commands are not there.
    std::function<Uitkomst<Json>(const std::string& code, const std::string& naam,
                                 const std::optional<std::string>& vorige_token)>
        koppelen_via_internet;
    std::function<Uitkomst<Json>(RelayStaat&)> nieuwe_koppelcode;
    std::function<void(RelayStaat&)> koppelcode_wissen;
    std::function<void(RelayStaat&, bool aan)> relay_zetten;
    std::function<Json(RelayStaat&)> relay_stand;
};

// The setup step. Fails only when the data folder or (alone, main computer) the default
// database folder cannot be found. `diensten` holds the upgrade steps' hooks for opening.
Uitkomst<std::shared_ptr<AppStaat>> opstart_setup(const OpstartHaken& haken, const Diensten& diensten);

// One program per data folder: a lock in the folder, taken before the browser starts (a
// second browser on the same profile would hand over to the first and end). Held until the
// process ends; the refusal is the "is al open" text, or says the folder cannot be written.
Uitkomst<void> instantie_slot_nemen(const std::string& gegevensmap);

// Starts the event pump on a thread of its own. Ends only when the state holds neither a
// database nor a link.
void gebeurtenispomp_starten(std::shared_ptr<AppStaat> staat, Toepassing* toepassing, const OpstartHaken& haken);
// The notices of `antwoord["events"]` that do not come from `eigen_sessie` (also not as
// "<prefix>:<eigen_sessie>").
Json eigen_gebeurtenissen_weg(const std::string& eigen_sessie, const Json& antwoord);
// All notices of `antwoord["events"]`, those of `eigen_sessie` marked "eigen": a workstation's
// own changes reach its main computer's ring only, and come back to its window this way.
Json eigen_gebeurtenissen_merken(const std::string& eigen_sessie, const Json& antwoord);

// The shell's own direct commands. `call` runs opdrachten on this computer's database with
// `arms`, which must outlive the register, as must `haken`.
void registreer_direct_app(DirectRegister& r, const ArmRegister& arms, const Diensten& diensten,
                           const OpstartHaken& haken);

// The pairing and workstation commands: koppel_start, koppel_check, koppel_internet,
// koppel_antwoord, koppel_weigeren, werkplek_verwijder, koppelcode_maken, koppelcode_intrekken and
// relay_instellen; the network's work comes through `haken`, which must outlive the register.
void registreer_direct_koppel(DirectRegister& r, const OpstartHaken& haken);

// The takeover without a window: progress lines on `fouten`, the report on `uit`.
using OvernameFunctie = std::function<Uitkomst<Json>(const std::string& bron, const std::string& doel,
                                                     const std::function<void(const std::string&, double)>& voortgang)>;
int importeer_zonder_venster(const std::string& bron, const std::string& doel, const OvernameFunctie& overname,
                             std::ostream& uit, std::ostream& fouten);
// One progress line: the fraction as a whole percentage (ties to even), three wide.
std::string voortgangsregel(double fractie, const std::string& stap);

// Copies a folder tree (links as files); the first failure stops it and is answered.
Uitkomst<void> map_kopieren(const std::string& bron, const std::string& doel);
// Takes the folders of the earlier app identifier over once (APPDATA whole, the browser's
// local storage under LOCALAPPDATA); failures go to `fouten` as one line each.
void instellingen_overnemen(std::ostream& fouten);

// The exit hook: old temporary files of the viewing kinds, then the close-down work of
// other subsystems (backup on close) that registered here.
void afsluiten_afhandelen(const std::shared_ptr<AppStaat>& staat);
void bij_afsluiten(std::function<void(const std::shared_ptr<AppStaat>&)> f);

}  // namespace vz
