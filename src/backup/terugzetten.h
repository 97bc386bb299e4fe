// Putting a backup back in place of the database, in two halves.
//
// terugzetten_plannen (behind `backup_terugzetten`) checks the chosen backup and writes the
// plan `terugzetten.json`; the program then restarts. terugzetten_bij_start, called by the
// setup step before the database is opened, carries the plan out once: the plan file is
// removed as soon as it has been read, so a failed restore is never retried on its own.
// It takes the database's lock (the file `database_openen` locks), checks the backup,
// makes a safety copy of kind "voor-terugzetten" and only then replaces the database with
// a checked copy of the backup by one rename. Every copy is synced before its rename and
// the folder after it, so a power loss leaves the old database or the whole new one.
// Nothing is removed: the backup stays, the replaced database survives as the safety copy.
// The outcome is `terugzet` in backup.json; a failure also becomes a crash report.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backup/backup_namen.h"
#include "kern/uitkomst.h"

namespace vz {

// The structure version this program writes. The schema's own constant (SCHEMA_NIEUWSTE)
// lies in a layer above this module; start-up checks that the two agree.
inline constexpr std::int64_t NIEUWSTE_STRUCTUUR = 39;

// The canonical full path of an existing file (links and "./" resolved); none when it
// cannot be resolved.
std::optional<std::string> pad_vergelijkbaar(const std::string& pad);

// The structure version (2 to 39) of a backup file, or the message why it is none.
Uitkomst<std::int64_t> backup_versie_controleren(const std::string& pad);

// Checks `naam` (a plain file name of a backup of this database in the backup folder in
// use) and writes the plan. A refusal writes nothing.
Uitkomst<void> terugzetten_plannen(const std::string& gegevensmap, const std::string& databasepad,
                                   const std::string& naam);

// "Terugzetten van {b} mislukt: {e}" in the thread's language, {b} the file name.
std::string terugzet_fout_tekst(const std::string& bron, const std::string& fout);

// Replaces the database by a checked copy of `bron` made at `tijdelijk` (with version
// `versie`, put in WAL mode when `wal`). The database is untouched unless all went well.
Uitkomst<void> database_vervangen(const std::string& bron, const std::filesystem::path& tijdelijk, std::int64_t versie,
                                  bool wal, const std::string& databasepad);

// The clock and the wait between lock attempts; tests set both.
struct TerugzetKlok {
    std::function<LokaleTijd()> nu = lokale_tijd_nu;
    std::function<void(std::chrono::milliseconds)> slapen;  // none: the real sleep
};
// Carries out a planned restore, when there is one. Never fails: the outcome is recorded.
void terugzetten_bij_start(const std::string& gegevensmap, const std::string& databasepad,
                           const TerugzetKlok& klok = {});

}  // namespace vz
