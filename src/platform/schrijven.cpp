#include "platform/schrijven.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/schrijffout.h"

namespace vz {

namespace fs = std::filesystem;

namespace schrijffout {

namespace detail {
std::atomic<bool> gewapend{false}, lezen_gewapend{false};
}  // namespace detail

namespace {

// One arming: the calls counted, the one to fail from, how many failed and with what.
struct Wapening {
    std::atomic<std::uint64_t> teller{0}, doel{0}, gefaald{0};
    std::atomic<int> fout{0};
    std::atomic<bool> blijvend{false};

    int punt() noexcept {
        const std::uint64_t n = teller.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::uint64_t d = doel.load(std::memory_order_relaxed);
        if (d == 0 || n < d || (n > d && !blijvend.load(std::memory_order_relaxed))) return 0;
        gefaald.fetch_add(1, std::memory_order_relaxed);
        errno = fout.load(std::memory_order_relaxed);
        return errno;
    }
    int blijvend_punt() noexcept {
        const std::uint64_t d = doel.load(std::memory_order_relaxed);
        if (d == 0 || !blijvend.load(std::memory_order_relaxed) || teller.load(std::memory_order_relaxed) + 1 < d) return 0;
        errno = fout.load(std::memory_order_relaxed);
        return errno;
    }
    void zetten(std::uint64_t n, int f, bool b) {
        teller = 0;
        gefaald = 0;
        doel = n;
        fout = f;
        blijvend = b;
    }
};

Wapening schrijf_, lees_;
// The reads that `lees_` counts (Leesbereik), set before the arming.
std::atomic<Leesbestand> lees_bestand{Leesbestand::elk};
std::atomic<std::int64_t> lees_vanaf{0};

}  // namespace

int detail::punt_gewapend() noexcept { return schrijf_.punt(); }
int detail::blijvend_punt_gewapend() noexcept { return schrijf_.blijvend_punt(); }
int detail::leespunt_gewapend(Leesbestand bestand, std::int64_t plek) noexcept {
    const Leesbestand gevraagd = lees_bestand.load(std::memory_order_relaxed);
    if (gevraagd != Leesbestand::elk && (bestand != gevraagd || plek < lees_vanaf.load(std::memory_order_relaxed)))
        return 0;
    return lees_.punt();
}

void wapenen(std::uint64_t n, int fout, bool blijvend) {
    schrijf_.zetten(n, fout, blijvend);
    detail::gewapend = true;
}
void ontwapenen() { detail::gewapend = false; }
std::uint64_t geteld() { return schrijf_.teller.load(); }
std::uint64_t gefaald() { return schrijf_.gefaald.load(); }
void lezen_wapenen(std::uint64_t n, int fout, bool blijvend, Leesbereik bereik) {
    lees_bestand = bereik.bestand;
    lees_vanaf = bereik.vanaf;
    lees_.zetten(n, fout, blijvend);
    detail::lezen_gewapend = true;
}
void lezen_ontwapenen() { detail::lezen_gewapend = false; }

}  // namespace schrijffout

namespace {

bool alles_naar(int fd, const void* data, std::size_t n, bool seam) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        if (seam && schrijffout::punt() != 0) return false;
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

}  // namespace

bool alles_schrijven(int fd, const void* data, std::size_t n) { return alles_naar(fd, data, n, true); }
bool alles_doorgeven(int fd, const void* data, std::size_t n) {
    // A pipe has no MSG_NOSIGNAL: SIGPIPE is blocked for this thread while it writes, and
    // the one its own write raised is taken back before the mask returns, so a reader that
    // is gone gives EPIPE, whatever the process does with SIGPIPE. One that was already
    // pending is someone else's and stays.
    sigset_t pijp, oud, hangend;
    sigemptyset(&pijp);
    sigaddset(&pijp, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pijp, &oud);
    sigemptyset(&hangend);
    ::sigpending(&hangend);
    const bool al_hangend = sigismember(&hangend, SIGPIPE) == 1;
    const bool goed = alles_naar(fd, data, n, false);
    const int e = errno;
    if (!goed && e == EPIPE && !al_hangend) {
        const timespec nu{};
        while (::sigtimedwait(&pijp, nullptr, &nu) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &oud, nullptr);
    errno = e;
    return goed;
}

namespace {

std::atomic<unsigned> teller{0};

// A file system that cannot sync a folder (EINVAL) gives what it can; that is no failure.
int map_syncen(const fs::path& map) {
    int fd = ::open(map.empty() ? "." : map.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = schrijffout::punt();
    if (e == 0) e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return e;
}

}  // namespace

// The system calls of the two writers, each behind the seam: -1 with errno set when the
// armed seam answers a failure.
namespace {

int s_open(const char* pad, int vlaggen, mode_t modus = 0) {
    return schrijffout::punt() != 0 ? -1 : ::open(pad, vlaggen, modus);
}
int s_fchmod(int fd, mode_t modus) { return schrijffout::punt() != 0 ? -1 : ::fchmod(fd, modus); }
int s_fsync(int fd) { return schrijffout::punt() != 0 ? -1 : ::fsync(fd); }
// The descriptor is closed also when the seam fails the call, as a failed close does.
int s_close(int fd) {
    int e = schrijffout::punt();
    int r = ::close(fd);
    if (e != 0) {
        errno = e;
        return -1;
    }
    return r;
}
int s_rename(const char* van, const char* naar) { return schrijffout::punt() != 0 ? -1 : ::rename(van, naar); }
int s_link(const char* van, const char* naar) { return schrijffout::punt() != 0 ? -1 : ::link(van, naar); }

}  // namespace

namespace {

// The new temporary file of the two writers: written in full, synced when `syncen`, closed.
int tijdelijk_schrijven(const fs::path& pad, std::string_view inhoud, mode_t modus, Umask umask, bool syncen,
                        fs::path& tijdelijk) {
    // Hidden, and named for this process and call: never another writer's file; a crash
    // leaves at most a dot file beside the target.
    const std::string stam = "." + pad.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
    int fd = -1;
    do {
        tijdelijk = pad.parent_path() / (stam + std::to_string(teller.fetch_add(1)));
        fd = s_open(tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) return errno;
    int e = 0;
    if (umask == Umask::negeren && s_fchmod(fd, modus) != 0) e = errno;
    if (e == 0 && !alles_schrijven(fd, inhoud)) e = errno;
    if (e == 0 && syncen && s_fsync(fd) != 0) e = errno;
    if (s_close(fd) != 0 && e == 0) e = errno;
    if (e != 0) ::unlink(tijdelijk.c_str());
    return e;
}

}  // namespace

int nieuw_schrijven(const fs::path& pad, std::string_view inhoud, mode_t modus) {
    const int fd = s_open(pad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modus);
    if (fd < 0) return errno;
    int e = alles_schrijven(fd, inhoud) ? 0 : errno;
    if (s_close(fd) != 0 && e == 0) e = errno;
    if (e != 0) ::unlink(pad.c_str());
    return e;
}

int tijdelijk_naast(const fs::path& pad, std::string_view inhoud, mode_t modus, Umask umask, fs::path& tijdelijk) {
    return tijdelijk_schrijven(pad, inhoud, modus, umask, false, tijdelijk);
}

int atomisch_vervangen(const fs::path& pad, std::string_view inhoud, mode_t modus, Umask umask) {
    fs::path tijdelijk;
    if (int e = tijdelijk_schrijven(pad, inhoud, modus, umask, true, tijdelijk)) return e;
    if (s_rename(tijdelijk.c_str(), pad.c_str()) != 0) {
        const int e = errno;
        ::unlink(tijdelijk.c_str());
        return e;
    }
    return map_syncen(pad.parent_path());
}

int mappen_maken(const fs::path& map) {
    std::error_code ec;
    if (fs::is_directory(map, ec)) return 0;
    if (int e = schrijffout::punt()) return e;
    fs::create_directories(map, ec);
    if (ec) return ec.value();
    return fs::is_directory(map, ec) ? 0 : ENOTDIR;
}

int nieuwe_map_maken(std::string& sjabloon) {
    if (int e = schrijffout::punt()) return e;
    return ::mkdtemp(sjabloon.data()) ? 0 : errno;
}

int atomisch_plaatsen(const fs::path& tijdelijk, const fs::path& pad, std::optional<mode_t> modus, Plaats plaats) {
    int fd = s_open(tijdelijk.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = !modus || s_fchmod(fd, *modus) == 0 ? 0 : errno;
    if (e == 0 && s_fsync(fd) != 0) e = errno;
    ::close(fd);
    if (e != 0) return e;
    if (plaats == Plaats::vrij) {
        if (s_link(tijdelijk.c_str(), pad.c_str()) != 0) {
            e = errno;
            if (e == EEXIST) return e;
            struct stat st;
            if (::lstat(pad.c_str(), &st) == 0) return EEXIST;
            e = s_rename(tijdelijk.c_str(), pad.c_str()) == 0 ? 0 : errno;
        }
    } else if (s_rename(tijdelijk.c_str(), pad.c_str()) != 0) {
        e = errno;
    }
    return e != 0 ? e : map_syncen(pad.parent_path());
}

}  // namespace vz
