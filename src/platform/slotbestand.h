// Lock files: an exclusive lock held as long as a Slotbestand lives.
//
// Two kinds, each where its behaviour is the one wanted:
//   ofd_slot_nemen     an open-file-description lock (fcntl F_OFD_SETLK) on a file opened for
//                      writing, taken without waiting. It belongs to the open file, so a second
//                      lock on the same file from this very process is refused too, and closing
//                      some other descriptor of the file does not drop it.
//   flock_slot_wachten a flock on a file or a folder (a folder cannot be opened for writing, so
//                      it cannot carry an OFD lock), waiting until it is free.
// Every descriptor is opened close-on-exec, so a started child never inherits a lock. The file
// itself is never written, truncated or removed: it exists only to be locked. Destroying the
// Slotbestand closes the descriptor, which releases the lock.
#pragma once

#include <expected>
#include <optional>
#include <string>

namespace vz {

class Slotbestand {
public:
    Slotbestand() = default;
    explicit Slotbestand(int fd) : fd_(fd) {}
    Slotbestand(Slotbestand&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Slotbestand& operator=(Slotbestand&& o) noexcept;
    Slotbestand(const Slotbestand&) = delete;
    Slotbestand& operator=(const Slotbestand&) = delete;
    ~Slotbestand();
    bool vast() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct Slotfout {
    enum class Soort {
        Openen,        // the file could not be opened or made
        Bezet,         // another holder has the lock (ofd_slot_nemen only)
        Vergrendelen,  // the lock call failed otherwise
    };
    Soort soort;
    int fout = 0;  // errno
};

// Opens (making it, mode 0666 less the umask, when missing) and locks the file without waiting.
std::expected<Slotbestand, Slotfout> ofd_slot_nemen(const std::string& pad);

// Opens the file or folder and waits for its exclusive flock (an interrupted wait is resumed).
// With `maken`, a missing file is made with that mode and opened for reading and writing.
std::expected<Slotbestand, Slotfout> flock_slot_wachten(const std::string& pad,
                                                        std::optional<unsigned> maken = std::nullopt);

}  // namespace vz
