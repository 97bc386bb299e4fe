// Making backups: the checked copy, pruning, the in-between thread and the backup at closing.
//
// A copy is one `VACUUM INTO` from a connection of its own (busy timeout 10 s; opened for
// writing only because SQLite refuses VACUUM INTO from a read-only one on tables with a
// virtual generated column; it only reads), so everybody keeps working on the main
// connection meanwhile. It is written as
// "….bezig.sqlite" beside its target, checked (the structure version of the source and
// "PRAGMA quick_check"), synced, and only then renamed to its final name, with the folder
// synced after the rename: a final name never holds an unchecked or half-written copy,
// whatever moment the process is killed at. A killed copy's leftover is removed by the next
// backup of the same database.
//
// One process-wide backup lock serialises every backup (thread, `backup_nu`, closing); a
// second caller waits and then makes its own. After a successful copy the oldest backups of
// kind "backup" of this database beyond `aantal` (0 counts as 1) are removed, never the one
// just made. Every attempt replaces `laatste` in backup.json.
//
// The failures of copying and checking are lower-case texts ("the copy is not sound: …")
// that always arrive inside "Backup in {p} failed: {e}".
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_instellingen.h"
#include "backup/backup_namen.h"
#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

class Toepassing;

// Read-only, without SQLite's connection mutex, never creating the file; busy timeout 10 s.
// Failure: SQLite's text. (Checks and reads; a copy's source is opened by kopiebron_openen.)
Uitkomst<Db> database_alleen_lezen_openen(const std::string& pad);
// The source of a copy: read-write but never created, busy timeout 10 s (see above why not
// read-only). Failure: SQLite's text.
Uitkomst<Db> kopiebron_openen(const std::string& pad);
// Copies `bron` to `doel` through the checked temporary copy (see above). Failure: a text.
Uitkomst<void> terugzetten_uitvoeren(Db& bron, const std::filesystem::path& doel);
// Removes a copy under its temporary name, with the rollback journal that a write failing
// for good (a full disk) leaves beside it when SQLite cannot roll the copy back.
void kopie_wissen(const std::filesystem::path& tijdelijk);
// The copy's structure version must be `versie` and its quick check "ok".
Uitkomst<void> backup_kopie_controleren(const std::filesystem::path& pad, std::int64_t versie);
// "Backup in {p} failed: {e}" in the thread's language.
std::string backup_fout_tekst(const std::filesystem::path& map, const std::string& fout);

struct BackupGemaakt {
    std::filesystem::path pad;
    std::vector<std::filesystem::path> verwijderd;
    std::vector<std::string> fouten;  // "<path>: <system text>" per backup that could not go
};
struct BackupUitkomst {
    Instellingen instellingen;  // as written back
    Uitkomst<BackupGemaakt> gemaakt;
};
// One backup now, with the time source given (tests set the clock).
BackupUitkomst backup_maken(const std::string& gegevensmap, const std::string& databasepad,
                            const std::function<LokaleTijd()>& nu = lokale_tijd_nu);

// The answer of `backup_nu`: {bestand, opgeruimd, foutenOpruimen}, or the failure text.
Uitkomst<Json> backup_nu_maken(const std::string& gegevensmap, const std::string& databasepad);

// Whether an in-between backup is due. `sinds_gelukt`: time since the thread's last
// successful backup, none when it made none yet.
bool tussendoor_nodig(std::uint32_t uren, std::optional<LokaleTijd> nieuwste,
                      std::optional<std::chrono::seconds> sinds_gelukt, LokaleTijd nu);

// The thread's memory and its clocks. The monotonic clock measures the waits, the local
// one names files and compares with their stamps.
struct BackupDraadStaat {
    std::optional<std::chrono::steady_clock::time_point> gelukt;
    std::optional<std::chrono::steady_clock::time_point> mislukt;
};
struct BackupKlok {
    std::function<LokaleTijd()> lokaal = lokale_tijd_nu;
    std::function<std::chrono::steady_clock::time_point()> monotoon = [] { return std::chrono::steady_clock::now(); };
    std::function<void(std::chrono::seconds)> slapen;  // none: the real sleep
};
// One pass of the thread. Answers the event "backup" ({tijd, bestand, fout, melden}) when
// it made an attempt, none otherwise.
std::optional<Json> backup_draad_ronde(BackupDraadStaat& st, const std::string& gegevensmap,
                                       const std::string& databasepad, const BackupKlok& klok);
// The thread body: every 300 s a pass, from 300 s after its start until the stop flag.
void backup_draad(const std::string& gegevensmap, const std::string& databasepad, Toepassing* toepassing,
                  const BackupKlok& klok = {});
// Starts backup_draad on a detached thread of its own.
void backup_draad_starten(const std::string& gegevensmap, const std::string& databasepad, Toepassing* toepassing);
// The thread's stop flag; set by backup_bij_afsluiten, never cleared.
std::atomic<bool>& backup_stopvlag();

// Shows the close-time warning box (zenity, else kdialog). True when it was shown and
// closed; false without a display or dialog program.
bool backup_waarschuwing_tonen(const std::string& tekst);

// At closing: stops the thread and, with `aan`, makes a backup; a failure (or a pruning
// failure) is shown in the warning box, and shown, is marked `gemeld`.
void backup_bij_afsluiten(const std::string& gegevensmap, const std::string& databasepad);

}  // namespace vz
