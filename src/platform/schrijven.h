// Writing bytes to a descriptor in full, and replacing a file so that a reader (or the
// computer after a crash) sees either the old file or the whole new one, never half.
//
// Both report failure as the system's error number, so that each caller keeps its own
// message for the user. Thread-safe; two replacements of the same file at once each write
// their own temporary file and the last rename wins.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vz {

// Writes all `n` bytes to a file, again after EINTR and after a short write. False with
// errno set when a write fails (ENOSPC ...) or takes nothing. It calls write(2) only, so a
// signal handler may use it. Each write asks the write seam first (platform/schrijffout.h).
bool alles_schrijven(int fd, const void* data, std::size_t n);
inline bool alles_schrijven(int fd, std::string_view bytes) { return alles_schrijven(fd, bytes.data(), bytes.size()); }
// The same for a pipe or socket (a browser's control pipe, stderr): no file is changed, so
// the write seam, which walks a disk's failures, is not asked, and a test that arms it
// counts only the writes to files, whatever runs beside them. False with errno set (EPIPE
// on a pipe or socket whose reader is gone: it never raises SIGPIPE, so a program that
// keeps SIGPIPE at its default survives a browser or helper that went away). Not for a
// signal handler.
bool alles_doorgeven(int fd, const void* data, std::size_t n);
inline bool alles_doorgeven(int fd, std::string_view bytes) { return alles_doorgeven(fd, bytes.data(), bytes.size()); }

// How the new file's mode is set: as `open` does (the process umask takes bits away) or
// exactly (a file of secrets, or a copy of the mode of the file it replaces).
enum class Umask { toepassen, negeren };

// Replaces `pad` by `inhoud`: a temporary file beside it (same folder, so the rename stays
// on one file system), written in full, synced, renamed over `pad`, then the folder synced
// so the rename itself survives a crash. The folder must exist. On failure the temporary
// file is removed, `pad` is as it was, and the error number is answered; 0 on success.
[[nodiscard]] int atomisch_vervangen(const std::filesystem::path& pad, std::string_view inhoud, mode_t modus,
                                     Umask umask = Umask::toepassen);

// Writes `inhoud` in full to a new hidden file beside `pad` (same folder, a name of this
// process and call: ".<name>.tmp-<pid>-<n>"), its mode set as `umask` says, closed but not
// synced: for a caller that puts it in place with `atomisch_plaatsen`, which syncs it. 0
// and the name in `tijdelijk`, else the error number and nothing left behind.
[[nodiscard]] int tijdelijk_naast(const std::filesystem::path& pad, std::string_view inhoud, mode_t modus, Umask umask,
                                  std::filesystem::path& tijdelijk);

// Writes `inhoud` in full to the new file `pad` (it must not exist; EEXIST), its mode as
// `open` gives it, closed but not synced: a working file of this call that nobody reads after
// a crash (an HTML document handed to the PDF browser). 0, else the error number and nothing
// left under the name.
[[nodiscard]] int nieuw_schrijven(const std::filesystem::path& pad, std::string_view inhoud, mode_t modus);

// Makes `map` with the folders above it that are missing (create_directories), asking the
// write seam first when anything is to be made. 0 when the folder is there, else the error
// number (ENOTDIR when something else has its name).
[[nodiscard]] int mappen_maken(const std::filesystem::path& map);

// Makes a new folder 0700 from `sjabloon` (a path ending in XXXXXX, which mkdtemp fills in
// place), asking the write seam first. 0, else the error number.
[[nodiscard]] int nieuwe_map_maken(std::string& sjabloon);

// What may stand at the place of a file that is put there.
enum class Plaats {
    vervangen,  // a file there is replaced (rename)
    vrij,       // a file there stays: EEXIST (a second name, link; where the file system has
                // no links, a rename, as the only way left)
};

// Puts a file that another writer produced in full under a temporary name beside `pad` (a
// VACUUM INTO, the build of a new database) in its place: its mode set exactly when `modus`
// is given, synced, renamed or linked to `pad` (above), the folder synced, so that after a
// crash `pad` holds the whole file or what it held before. 0 on success, else the error
// number. The temporary name is the caller's to remove: after a failure, and after a link
// (the file then has both names).
[[nodiscard]] int atomisch_plaatsen(const std::filesystem::path& tijdelijk, const std::filesystem::path& pad,
                                    std::optional<mode_t> modus = std::nullopt, Plaats plaats = Plaats::vervangen);

}  // namespace vz
