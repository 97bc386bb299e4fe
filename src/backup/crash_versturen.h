// After a report is made: the user's decision, the upload to the maker's report service,
// the installation notice, and the background thread that sends both.
//
// A report waits as "nieuw" until the user refuses it (the file goes) or agrees to send it
// ("goedgekeurd", then at once one attempt). Only agreed reports ever leave the computer;
// the background thread retries them every hour, without limit, until the service takes
// or rejects them or the store prunes them. The installation notice is the one thing sent
// without asking: one small JSON record, queued once per installation.
//
// The upload of one report (every line end CR LF; the boundary is "----VELDORIXZEV" and
// 24 lower-case hexadecimal digits from the secure random source):
//
//   --<boundary>
//   Content-Disposition: form-data; name="bugreport"; filename="bugreport.txt"
//   Content-Type: text/plain; charset=utf-8
//
//   <the report's text, as UTF-8>
//   --<boundary>--
//
// posted with "Content-Type: multipart/form-data; boundary=<boundary>" (10 s to connect,
// 60 s in all). The service's answer decides: below 400 taken (file removed); 400, 403 and
// 413 rejected (file removed); any other status, or no answer, try again later (the file
// stays "goedgekeurd" with `pogingen` + 1 and `laatste_fout`, e.g. "HTTP 503" or
// "HTTP 413 too_large" where the body's errors[0].code names the cause).
//
// The notice, `installatie-melden.json` in the crash folder, is indented JSON with its keys
// in byte order: action, app, installatie, modus, os, structuur, taal, tijd, versie. It is
// posted compact as "application/json" (10 s / 30 s); below 400, 400 and 403 remove it,
// anything else keeps it for the next pass.
//
// Locks: all file work takes the report lock (crash_opslag.h); no network request is made
// while holding it, so a slow upload never holds up a fault being reported.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "backup/crash_opslag.h"
#include "kern/uitkomst.h"

namespace vz {

class Toepassing;

// VELDORIX_API when set and not empty, else the maker's built-in address.
std::string rapport_dienst_adres();

// The multipart body of one report (see above).
std::string rapport_upload(std::string_view grens, std::string_view tekst);

struct Verzonden {
    enum class Soort { Aangenomen, Later, Geweigerd } soort;
    std::string fout;  // Later and Geweigerd: "HTTP 503", "HTTP 413 too_large", or the client's text
};
// One attempt for the report stored at `pad`; removes or rewrites the file as above.
Verzonden rapport_versturen(const std::filesystem::path& pad, Rapport r);
// One pass of the background sender: prunes, then every "goedgekeurd" report, oldest first.
void rapporten_versturen();

// The direct command's work: "melden", "wachtend", "weigeren", "versturen", and with
// VELDORIX_CRASHTEST exactly "1" also "test", "test_hard" and "test_installatie". `args`
// is read by key (null or a missing key counts as the empty text). Any other action:
// "Onbekende crash-actie: " and the action. "test" throws (the caller's panic frame makes
// the report); "test_hard" ends the process by SIGSEGV.
Uitkomst<Json> crashrapport_actie(std::string_view actie, const Json& args);

// Queues the installation notice (replacing one queued before). Nothing with
// VELDORIX_PROFIEL set and VELDORIX_API not set, or without a crash folder.
void installatie_melden(const std::string& modus);
// Set-up's call at a first start: queues the notice only while this installation has no id
// yet. database.json is written only when the user chooses a database, so without this
// every start on the default database would count as a first start and queue it again.
void installatie_melden_bij_eerste_start(const std::string& modus);
// Sends the queued notice, if any and if it is JSON.
void installatiemelding_versturen();

// Once, after the setup step: later reports are offered to the window as the event
// "crashrapport", and the thread "crashrapporten" starts (periodiek_melden). A thread that
// cannot start is ignored.
void crashdraad_starten(Toepassing* toepassing);
// The thread's body: after 15 s, and then every 3 600 s, the notice and then the agreed
// reports. `wachten` sleeps (tests pass a fake clock); when it answers false the body ends.
void periodiek_melden(const std::function<bool(std::chrono::seconds)>& wachten);

}  // namespace vz
