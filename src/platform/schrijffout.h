// The one point before every system call by which the platform changes a file (open for
// writing, write, fchmod, fsync, close, rename, link, a folder made or synced), and beside it
// one before a read of the database (leespunt). A test arms
// it to make the n-th of those calls fail with ENOSPC or EIO, and so walks a full disk or a
// failing sector through every step of a write; the program arms it only for the screen-test
// tool (app/schermtest.h).
//
// Process-wide, unlike the services of `Diensten`: `alles_schrijven` runs in the crash
// signal handler, which has no caller to hand anything in, and the writers below it (the
// atomic writer, the side files, the crash store) are reached from the setup step and
// other places that hold no services. Unarmed it costs one relaxed atomic load per system
// call; armed it takes no lock and allocates nothing, so it stays safe in a signal handler.
#pragma once

#include <atomic>
#include <cstdint>

namespace vz::schrijffout {

// Which file a read of the database is of: the database file itself (its header and pages), its
// WAL file, or another of SQLite's (a journal, a temporary file). `elk` only in a Leesbereik.
enum class Leesbestand : std::uint8_t { elk, database, wal, ander };

// Which reads the reads' arming counts: every read, or only those of one file from byte `vanaf`
// of it on, so that a test fails a page and leaves the header before it, or fails only the WAL.
struct Leesbereik {
    Leesbestand bestand = Leesbestand::elk;
    std::int64_t vanaf = 0;
};

namespace detail {
extern std::atomic<bool> gewapend, lezen_gewapend;
int punt_gewapend() noexcept;
int blijvend_punt_gewapend() noexcept;
int leespunt_gewapend(Leesbestand bestand, std::int64_t plek) noexcept;
}  // namespace detail

// 0: go ahead with the system call; else the error number it is to fail with (errno is
// then set to it as well).
inline int punt() noexcept {
    return detail::gewapend.load(std::memory_order_relaxed) ? detail::punt_gewapend() : 0;
}

// Without counting: the error number when the seam fails every call from now on (armed to
// stay failing, and its call reached), else 0; errno is then set to it as well. For a write
// that has no system call of the platform's own to count (a file SQLite grows itself).
inline int blijvend_punt() noexcept {
    return detail::gewapend.load(std::memory_order_relaxed) ? detail::blijvend_punt_gewapend() : 0;
}

// The same point before a read of the database, of `bestand` at byte `plek`: every read of the
// failing VFS (platform/foutvfs.h) and the opening's own look at the file's header, so that a
// test walks a disk that fails to read (EIO) through the opening. Armed and counted on its own,
// beside the writes; a read outside the arming's Leesbereik is not counted and goes ahead.
inline int leespunt(Leesbestand bestand, std::int64_t plek) noexcept {
    return detail::lezen_gewapend.load(std::memory_order_relaxed) ? detail::leespunt_gewapend(bestand, plek) : 0;
}

// For tests only: counts the calls from now on, and from call `n` (1-based) on answers
// `fout` — once, or for every later call too when `blijvend` (a disk that stays full).
// n = 0 only counts. One arming at a time; `ontwapenen` ends it.
void wapenen(std::uint64_t n, int fout, bool blijvend);
void ontwapenen();
// The calls counted since the last arming.
std::uint64_t geteld();
// The failures answered since the last arming.
std::uint64_t gefaald();

// The reads' own arming, as `wapenen` and `ontwapenen` for the writes, counting the reads of
// `bereik` only.
void lezen_wapenen(std::uint64_t n, int fout, bool blijvend, Leesbereik bereik = {});
void lezen_ontwapenen();

}  // namespace vz::schrijffout
