// Opening the one database file at start-up.
//
// database_openen claims the file for this process with an exclusive lock on a companion lock
// file, opens the SQLite connection, refuses a structure that is too old (the older product's,
// which must be taken over instead) or too new (a newer program version upgraded it), upgrades
// an older structure of this program after a safety copy, completes the schema (the tables and
// columns beside those of the steps, opwaardering/aanvullen.h), brings the stock view up to date
// and throws away documents that were left in creation when the program last stopped.
//
// The lock file is the database's canonical path with "-kern" appended. Nothing is ever
// written into it and it is never removed; it exists only to be locked. The lock is a Linux
// open-file-description lock (F_OFD_SETLK), taken without waiting: unlike classic record locks
// it belongs to the open file, so a second open of the same database inside this process is
// refused too, and closing some other descriptor of the file does not drop it. Another holder
// on a shared folder is seen as far as the file system passes such locks on.
//
// Before anything is written to it (upgrade, completion, the discard of documents), the file is
// checked page by page within OPEN_CONTROLE_MS: a damaged file is refused as GeenDatabase, as a
// file that is no database of this program is, rather than opened and failing list by list.
// A schema version that cannot be read is refused as such a file only when the read found it
// damaged; a full disk, a disk error or a lock that another program held past the busy wait
// refuses the opening with that cause (Openen), never as a damaged file whose backup the
// start-up would then offer in place of data that is sound. So does a disk that does not give
// the file's header, a page or its WAL file (a read error, which SQLite itself would report as
// a damaged file, db/leesvfs.h), and a full disk is told with the folder where room must be made.
//
// It runs once, on the start-up thread, before any request is served; it takes no mutex.
// Whatever fails, the connection and the lock file are closed before the reason is returned.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "db/staat.h"
#include "kern/diensten.h"
#include "opwaardering/stap_haken.h"

namespace vz {

// Why the database cannot be used.
struct DatabaseOpenFout {
    enum class Soort {
        NietMeer,       // pad: the file does not exist
        Maken,          // pad: the lock file; tekst: the system's error
        Vergrendelen,   // pad: the lock file; tekst: the system's error (not another holder)
        Openen,         // pad: the database; tekst: SQLite's error (or: can only be read, or the schema
                        // version could not be read other than for damage)
        AlOpen,         // pad: the database; another holder has the lock
        OudeStructuur,  // pad: the database; the old structure (version below 2)
        GeenDatabase,   // pad: no SQLite file of this program (other data, empty, damaged)
        Nieuwer,        // pad: the database; versie: the file's version (40 or higher)
        Anders,         // tekst: a later stage's own message, shown as it is
    };
    Soort soort;
    std::string pad;
    std::string tekst;
    std::int64_t versie = 0;
    // Openen only: SQLite could open the file for reading only (the text is made in the
    // language of whoever shows the reason).
    bool alleen_lezen = false;
    // Openen only: the file could not be opened or its schema version read, for a cause other
    // than damage: its SQLite result code (sqlite_oorzaak, opwaardering/hulp.h; SQLITE_IOERR_READ
    // for a header the disk did not give), told in the language of whoever shows the reason
    // ("the disk is full", with the folder); 0 for a cause without words of its own, which the
    // text (SQLite's) then says.
    int versiefout = 0;
    // GeenDatabase only: the newest backup of the file, named in the text when the start-up
    // found one (the opening itself does not know where the backups are kept).
    std::string backup{};
};

// The time the check of the file at opening may take, and the largest file it is tried on.
// Within them the whole file is read (PRAGMA quick_check reads some 150-200 MB a second from
// a warm cache): a small business's file is checked whole at every start for a few tenths of
// a second. A file too large to finish in time is opened unchecked (a larger one without even
// trying, so that it pays nothing), and a damage in it is told in the user's language by the
// request that meets it.
inline constexpr int OPEN_CONTROLE_MS = 500;
inline constexpr std::int64_t OPEN_CONTROLE_MAX_BYTES = std::int64_t{256} << 20;

struct OpenOpties {
    // The opened connection refuses every later change of the schema (Db::schema_vergrendelen):
    // set by the tests and the screen tests, so that a module that would change it fails there.
    bool schema_vergrendeld = false;
    // The work of other subsystems that upgrade steps call (the program's `Diensten::stappen`);
    // null: none, and a step that needs it on the data at hand refuses.
    std::shared_ptr<const StapHaken> stappen{};
    // The credential store into which an upgrade moves the older product's keys (the
    // program's `Diensten::sleutelbos`).
    Sleutelbos sleutelbos{};
    // The time the check of the file may take (zero: not checked, as a file too large to check
    // in time); the program keeps the default.
    std::chrono::milliseconds controle{OPEN_CONTROLE_MS};
};

std::expected<std::shared_ptr<DatabaseStaat>, DatabaseOpenFout> database_openen(std::string pad,
                                                                                 OpenOpties opties = {});

// The text shown for a reason, in the calling thread's language.
std::string database_open_melding(const DatabaseOpenFout& f);

}  // namespace vz
