// The folder table: where the program keeps its data on this computer.
//
// Two roots stand in for the Windows folders the program was designed around. Each is the
// Windows-named variable when it is set and not empty (tests set them), else the XDG
// variable when it holds an absolute path (the XDG rule: a relative one is ignored), else
// the XDG default below HOME:
//
//   instellingen   APPDATA        XDG_CONFIG_HOME   ~/.config
//   gegevens       LOCALAPPDATA   XDG_DATA_HOME     ~/.local/share
//
// The program's folders below them; VELDORIX_PROFIEL, when set, adds a sub-folder of that
// name (used unchanged) so that a second profile keeps its own data:
//
//   data folder (side files)   instellingen/nl.veldorix.zev[/<profile>]
//   default database folder    gegevens/VELDORIX/ZEV[/<profile>]
//   browser profile            gegevens/nl.veldorix.zev[/<profile>]/EBWebView
//   credential file            instellingen/nl.veldorix.zev.sleutelbos  (one per user, like
//                              the desktop's Secret Service it stands in for: no profile)
//
// The older product's folders of Windows, where the takeover looks for its files (read, never
// written):
//
//   program data               ProgramData, else /var/lib
//   document folders           USERPROFILE, else HOME, then each of Documents, Documenten,
//                              OneDrive/Documents, OneDrive/Documenten
//
// Every variable is read by omgevingswaarde (platform/omgeving.h): empty or not UTF-8 counts
// as unset. Nothing here makes a folder. Safe from any thread (reads the environment only).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

enum class Basismap { instellingen, gegevens };

// The root; fails with "environment variable not found: APPDATA" (or LOCALAPPDATA) when
// no rule gives a folder.
Uitkomst<std::filesystem::path> basismap(Basismap b);
// The Windows-named variable alone (APPDATA, LOCALAPPDATA) when set and not empty: the
// one-time takeover of an older installation's folders looks there only.
std::optional<std::filesystem::path> basismap_variabele(Basismap b);
// VELDORIX_PROFIEL when set.
std::optional<std::string> profielnaam();
// The older product's program data folder (the table above).
std::filesystem::path oude_programmagegevens();
// The older product's document folders in their order; none without a home folder.
std::vector<std::filesystem::path> oude_documentmappen();

// The data folder (verbinding.json, database.json, ...).
Uitkomst<std::string> gegevensmap_bepalen();
// The folder of the default database file.
Uitkomst<std::string> databasemap_bepalen();
// The window's browser profile.
Uitkomst<std::string> browsermap_bepalen();
// The folder of the credential file. It never fails: without a root it takes the home
// folder of the user's entry in the password file, else /tmp.
std::filesystem::path sleutelbos_map();
// The user's Downloads folder: XDG_DOWNLOAD_DIR when it is an absolute path, else the
// desktop's user-dirs.dirs entry, else ~/Downloads; "unknown path" without a home folder.
Uitkomst<std::filesystem::path> downloadmap();
// The user's Documents folder by the same rules (XDG_DOCUMENTS_DIR, ~/Documents).
Uitkomst<std::filesystem::path> documentenmap();

// Makes an existing folder of the program 0700, or a file of it 0600 (its owner only,
// whatever the umask made it). Nothing for what is missing, a link, or not ours.
void prive_maken(const std::filesystem::path& p);
// prive_maken for `map` and every folder above it that lies below `wortel` (the program's own
// levels under a root of the folder table: VELDORIX/ZEV, a profile's sub-folder).
void prive_maken_onder(const std::filesystem::path& wortel, const std::filesystem::path& map);
// The database file and its companions (-wal, -shm, -journal, -kern) that exist, 0600.
void database_prive_maken(const std::string& pad);

}  // namespace vz
