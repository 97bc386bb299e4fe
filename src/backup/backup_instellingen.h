// The backup settings of this computer and the outcome of its last backup and restore:
// `backup.json` in the data folder, and the planned restore, `terugzetten.json`.
//
// The format. Both files are one UTF-8 JSON object, written whole, indented by two blanks,
// keys in a fixed order, optional keys left out when they hold nothing, no newline at the
// end. Reading is tolerant of what earlier writers or hands left: any number of leading
// U+FEFF marks is skipped and unknown keys are ignored. It is strict about everything else:
// invalid UTF-8 or JSON, a missing required key, a value of the wrong type (a text, a
// negative or a fractional number where a count belongs) or a key given twice make the file
// unreadable, and an unreadable `backup.json` reads as the defaults as a whole (the recorded
// outcomes are lost with it; the next write replaces the file).
//
//   backup.json        {aan, map, aantal, tussendoor?, laatste?, terugzet?}
//     laatste          {tijd, bestand, fout, opgeruimd, gemeld}
//     terugzet         {tijd, bron, veiligheid, fout, gemeld}
//   terugzetten.json   {db, bron}
//
// Both files are replaced through a temporary file, synced and renamed, with the folder
// synced afterwards: a crash leaves the old file or the new one, never a torn one that
// would silently reset the settings to their defaults.
//
// Every read-change-write of `backup.json` in this process goes through
// backup_instellingen_wijzigen, which holds one lock and re-reads the file under it, so a
// save on the screen and the outcome of a backup never undo each other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::uint32_t BACKUP_MAX_AANTAL = 999;
inline constexpr std::uint32_t BACKUP_MAX_TUSSENDOOR = 168;  // hours

struct Laatste {
    std::string tijd;  // local time "%Y-%m-%d %H:%M:%S" of the attempt
    std::string bestand;  // the backup made; empty when the attempt failed
    std::string fout;  // empty when all went well
    std::uint64_t opgeruimd = 0;
    bool gemeld = false;
};

struct Terugzet {
    std::string tijd;
    std::string bron;
    std::string veiligheid;
    std::string fout;
    bool gemeld = false;
};

struct Instellingen {
    bool aan = true;
    std::string map;  // as entered (trimmed); empty: the default folder
    std::uint32_t aantal = 25;
    std::optional<std::uint32_t> tussendoor;  // hours; 0: none in between
    std::optional<Laatste> laatste;
    std::optional<Terugzet> terugzet;
};

struct Plan {
    std::string db;
    std::string bron;
};

// The texts of the files, and back; none when unreadable.
std::string instellingen_tekst(const Instellingen& s);
std::optional<Instellingen> instellingen_uit_tekst(std::string_view tekst);
std::string plan_tekst(const Plan& p);
std::optional<Plan> plan_uit_tekst(std::string_view tekst);

// Never fails: the defaults when the file is missing or unreadable.
Instellingen backup_instellingen_lezen(const std::string& gegevensmap);
// The data folder is made when missing. Failure: the system's error text.
Uitkomst<void> backup_instellingen_schrijven(const std::string& gegevensmap, const Instellingen& s);
// Under the settings lock: reads the file, lets `wijzig` change the record (false: nothing
// to write) and writes it. Answers the record as it now stands (also when the write failed:
// then the failure is in `schrijffout`).
struct Gewijzigd {
    Instellingen instellingen;
    std::optional<std::string> schrijffout;
};
Gewijzigd backup_instellingen_wijzigen(const std::string& gegevensmap, const std::function<bool(Instellingen&)>& wijzig);

std::optional<Plan> plan_lezen(const std::string& gegevensmap);
// The plan file's text as it stands; none when it cannot be read (also when missing).
std::optional<std::string> plan_tekst_lezen(const std::string& gegevensmap);
Uitkomst<void> plan_schrijven(const std::string& gegevensmap, const Plan& p);

// The in-between interval in hours: `tussendoor` capped at 168 when present, else 24 with
// `aan`, else 0.
std::uint32_t tussendoor_effectief(const Instellingen& s);

// The database file's name without its last extension ("veldorix.sqlite" -> "veldorix");
// "veldorix" when the path has no file name.
std::string database_stam(const std::string& databasepad);
// "Backups" beside the database file.
std::filesystem::path standaard_backupmap(const std::string& databasepad);
// `map` trimmed when anything is left, else the default folder.
std::filesystem::path backupmap_in_gebruik(const Instellingen& s, const std::string& databasepad);

// Makes the folder with its parents, each level it makes 0700, and the default folder of
// `databasepad` 0700 in any case; failure "Cannot create the backup folder {p}: {e}".
Uitkomst<void> backupmap_maken(const std::filesystem::path& map, const std::string& databasepad);
std::string map_schrijffout_tekst(const std::filesystem::path& map, const std::string& fout);

// The check and save behind `backup_opslaan`. Nothing is written unless every check passed.
Uitkomst<void> backup_instellingen_controleren(const std::string& gegevensmap, bool aan, const std::string& map,
                                               std::uint32_t aantal, std::optional<std::uint32_t> tussendoor);

// The answer of `backup_instellingen`: {modus} alone without a database of this computer
// or on a workstation, else the whole page. With `gemeld` the outcomes shown are marked
// as reported (the file is written only when a mark changed). Never fails.
Json backup_overzicht(const std::string& gegevensmap, const std::optional<std::string>& databasepad,
                      const std::string& modus, bool gemeld);

}  // namespace vz
