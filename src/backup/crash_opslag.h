// The crash-report store: the folder "crashrapporten" and what lives in it.
//
//   <id>.json                 one report (Rapport), indented JSON; id = local time
//                             "%Y%m%d-%H%M%S", "-" and the fingerprint
//   gezien.json               the seen register: fingerprint -> Gezien, compact JSON
//   installatie.txt           the installation id, 16 hexadecimal digits, no line end
//   installatie-melden.json   the queued installation notice (not listed as a report)
//   pending-<pid>.raw         what the signal handler of a process wrote (crash_signaal.h)
//
// Every file is replaced whole (temporary file, fsync, rename), so a kill mid-write leaves
// the previous file. All failures here are silent: an unreadable register is empty, an
// unreadable report is skipped, a failed write leaves the old file.
//
// Locks: the crash state (folder, mode text, database text) has its own mutex, held only
// to copy or replace the three fields. The report lock (rapportslot) guards all file work
// in the folder; the functions taking a folder expect their caller to hold it. When both
// are needed the report lock comes first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

struct Rapport {
    std::string id;
    std::int64_t tijd = 0;
    std::string vingerafdruk;
    std::string status;  // "nieuw" or "goedgekeurd"
    std::string tekst;
    std::uint32_t pogingen = 0;
    std::string laatste_fout;
};
std::string rapport_naar_tekst(const Rapport& r);  // indented, keys in the record's order
std::optional<Rapport> rapport_uit_json(const Json& j);

struct Gezien {
    std::uint32_t aantal = 0;
    std::int64_t eerste = 0, laatste = 0;
    std::int64_t gevraagd = 0;  // 0: never asked
};
using GezienRegister = std::map<std::string, Gezien>;

struct CrashStaat {
    std::optional<std::filesystem::path> map;  // .../crashrapporten
    std::string modus, database;
    // Now as Unix seconds; empty: the system's clock (tests put their own).
    std::function<std::int64_t()> klok{};
};
CrashStaat crashstaat();
void crashstaat_zetten(CrashStaat s);

std::mutex& rapportslot();

// Now as Unix seconds, by the state's clock.
std::int64_t crash_nu();

// The installation id; none while the crash folder is absent. Takes the report lock.
std::optional<std::string> installatie_id();
// The same with the report lock held by the caller.
std::string installatie_id_lezen(const std::filesystem::path& map);

// The report file of an id: refused for an empty id, one of 60 bytes or more, one holding
// anything but ASCII letters, digits and "-", and while the crash folder is absent.
std::optional<std::filesystem::path> rapport_pad(std::string_view id);

// The reports of a folder, oldest first (stable by time); unreadable ones are skipped.
std::vector<std::pair<std::filesystem::path, Rapport>> rapporten_lijst(const std::filesystem::path& map);
// Removes all but the newest 20 and every report older than 30 days.
void rapporten_opruimen(const std::filesystem::path& map);

GezienRegister gezien_lezen(const std::filesystem::path& map);
// Drops entries last seen more than 90 days ago, then replaces gezien.json.
void gezien_opslaan(const std::filesystem::path& map, GezienRegister& register_);

// A side file of the folder as JSON (leading byte-order marks skipped); none when it is
// missing, unreadable or not JSON.
std::optional<Json> crashbestand_json(const std::filesystem::path& pad);
// One report file; none when it is missing or is no report.
std::optional<Rapport> rapport_lezen(const std::filesystem::path& pad);

// Replaces a file of the folder whole; false when it could not (the old file stays).
bool crashbestand_schrijven(const std::filesystem::path& pad, std::string_view inhoud);

}  // namespace vz
