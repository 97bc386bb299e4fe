/*
 * Closes an owned file descriptor on destruction or before move assignment takes over another.
 */
#include "db/staat.h"

#include <unistd.h>

namespace vz {

Kernslot& Kernslot::operator=(Kernslot&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        // A negative value means nothing is held, so the source's destructor closes nothing.
        o.fd_ = -1;
    }
    return *this;
}

Kernslot::~Kernslot() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vz
