/*
 * Opens a path, locks it and hands the lock back as a Slotbestand that owns the descriptor. Both
 * functions wrap the descriptor straight after the open, so a failed lock closes it on return,
 * while success moves it out to the caller.
 */
#include "platform/slotbestand.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vz {

Slotbestand& Slotbestand::operator=(Slotbestand&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        // Otherwise both destructors would close the same number, which may belong to another file
        // by then.
        o.fd_ = -1;
    }
    return *this;
}

Slotbestand::~Slotbestand() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<Slotbestand, Slotfout> ofd_slot_nemen(const std::string& pad) {
    int fd = ::open(pad.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);  // its owner alone
    if (fd < 0) return std::unexpected(Slotfout{Slotfout::Soort::Openen, errno});
    Slotbestand slot(fd);  // from here every return closes the file
    // Zeroed as a whole because an OFD lock demands l_pid 0 and fails with EINVAL otherwise.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        int e = errno;
        if (e == EAGAIN || e == EACCES) return std::unexpected(Slotfout{Slotfout::Soort::Bezet, e});
        return std::unexpected(Slotfout{Slotfout::Soort::Vergrendelen, e});
    }
    return slot;
}

std::expected<Slotbestand, Slotfout> flock_slot_wachten(const std::string& pad, std::optional<unsigned> maken) {
    int fd = maken ? ::open(pad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, static_cast<mode_t>(*maken))
                   : ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(Slotfout{Slotfout::Soort::Openen, errno});
    Slotbestand slot(fd);
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return std::unexpected(Slotfout{Slotfout::Soort::Vergrendelen, errno});
    return slot;
}

}  // namespace vz
