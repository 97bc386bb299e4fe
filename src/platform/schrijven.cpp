#include "platform/schrijven.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace vz {

namespace fs = std::filesystem;

bool alles_schrijven(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {  // nothing taken and no error: no progress to wait for
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

namespace {

std::atomic<unsigned> teller{0};

// A file system that cannot sync a folder (EINVAL) gives what it can; that is no failure.
int map_syncen(const fs::path& map) {
    int fd = ::open(map.empty() ? "." : map.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return e;
}

}  // namespace

int atomisch_vervangen(const fs::path& pad, std::string_view inhoud, mode_t modus, Umask umask) {
    // Hidden, and named for this process and call: never another writer's file; a crash
    // leaves at most a dot file beside the target.
    const std::string stam = "." + pad.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    fs::path tijdelijk;
    int fd = -1;
    do {
        tijdelijk = pad.parent_path() / (stam + std::to_string(teller.fetch_add(1)));
        fd = ::open(tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) return errno;
    int e = 0;
    if (umask == Umask::negeren && ::fchmod(fd, modus) != 0) e = errno;
    if (e == 0 && !alles_schrijven(fd, inhoud)) e = errno;
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && ::rename(tijdelijk.c_str(), pad.c_str()) != 0) e = errno;
    if (e != 0) {
        ::unlink(tijdelijk.c_str());
        return e;
    }
    return map_syncen(pad.parent_path());
}

int atomisch_plaatsen(const fs::path& tijdelijk, const fs::path& pad, std::optional<mode_t> modus, Plaats plaats) {
    int fd = ::open(tijdelijk.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = !modus || ::fchmod(fd, *modus) == 0 ? 0 : errno;
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    ::close(fd);
    if (e != 0) return e;
    if (plaats == Plaats::vrij) {
        if (::link(tijdelijk.c_str(), pad.c_str()) != 0) {
            e = errno;
            if (e == EEXIST) return e;
            struct stat st;
            if (::lstat(pad.c_str(), &st) == 0) return EEXIST;
            e = ::rename(tijdelijk.c_str(), pad.c_str()) == 0 ? 0 : errno;
        }
    } else if (::rename(tijdelijk.c_str(), pad.c_str()) != 0) {
        e = errno;
    }
    return e != 0 ? e : map_syncen(pad.parent_path());
}

}  // namespace vz
