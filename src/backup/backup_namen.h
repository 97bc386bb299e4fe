// Backup file names: how a backup is named, how one is recognised in a folder, and which is
// the newest.
//
//   <stem>.<kind>-<stamp>-V<version>.sqlite
//   <stem>.<kind>-<stamp>-<n>-V<version>.sqlite      n = 2, 3, ... when the plain name is taken
//
// kind is "backup" or "voor-terugzetten" (the safety copy before a restore); stamp is the
// local start time "%Y-%m-%d-%H%M"; version is three dot-separated groups of 1 to 6 digits
// (any program version counts). Recognition is exact and case-sensitive: a counter of 0 or
// 1, a stamp of another shape, a fourth version group, a stem in other letter case or a
// link is not a backup and is never listed or removed. A copy being written lives beside
// its target as "….bezig.sqlite" (four version groups, so never a backup).
//
// Newest first means: stamp text descending, then counter descending (none counts as 1);
// equal keys keep the folder's order.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// A local wall-clock time of minute or second precision, as the names and `backup.json` hold.
using LokaleTijd = std::chrono::local_seconds;

// The current local time of this computer.
LokaleTijd lokale_tijd_nu();
// "%Y-%m-%d %H:%M:%S" and the stamp "%Y-%m-%d-%H%M".
std::string tijd_tekst(LokaleTijd t);
std::string stempel_tekst(LokaleTijd t);

struct BackupNaam {
    std::string soort;
    std::string stempel;  // 15 characters
    std::uint32_t teller = 1;
};
// The parts of `naam` when it is a backup of kind `soort` of the database with stem `stam`.
std::optional<BackupNaam> backup_naam_herkennen(std::string_view naam, std::string_view stam, std::string_view soort);

// The first free name in `map` (an entry whose attributes can be read is taken).
std::filesystem::path backup_naam_kiezen(const std::filesystem::path& map, std::string_view stam,
                                         std::string_view soort, LokaleTijd tijd);
// The name of the copy being written for `doel`: "sqlite" at the end becomes "bezig.sqlite".
std::filesystem::path bezig_pad(const std::filesystem::path& doel);

struct GevondenBackup {
    std::filesystem::path pad;
    std::string soort;
};
// Plain files of the folder that are backups of `stam` of one of `soorten` (the first that
// matches), newest first. A folder that cannot be listed gives an empty list.
std::vector<GevondenBackup> backups_in_map(const std::filesystem::path& map, std::string_view stam,
                                           const std::vector<std::string>& soorten);

// The stamp of the newest backup of kind "backup" as a local time; none without one or
// when its stamp is no real date and time.
std::optional<LokaleTijd> nieuwste_backup_tijd(const std::filesystem::path& map, std::string_view stam);

}  // namespace vz
