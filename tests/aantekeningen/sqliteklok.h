// SQLite's own clock ('now') under the test's hand: while an object of this class lives, the
// connections opened meanwhile use a copy of the default file system layer whose current time
// is the one set here (the real time until something is set). The local time zone of the
// notes tests is fixed to Europe/Amsterdam.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace vz::test {

inline const bool TIJDZONE_GEZET = [] {
    ::setenv("TZ", "Europe/Amsterdam", 1);
    ::tzset();
    return true;
}();

class SqliteKlok {
public:
    SqliteKlok() {
        echt_ = sqlite3_vfs_find(nullptr);
        vfs_ = *echt_;
        vfs_.zName = "vz-testklok";
        vfs_.xCurrentTimeInt64 = &tijd;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SqliteKlok() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(echt_, 1);
        ms_ = 0;
    }
    SqliteKlok(const SqliteKlok&) = delete;
    SqliteKlok& operator=(const SqliteKlok&) = delete;

    // Now is this UTC moment (Unix seconds).
    void zetten(std::int64_t unix_seconden) { ms_ = unix_seconden * 1000 + JULIAANS_1970_MS; }
    void verder(double seconden) { ms_ += static_cast<std::int64_t>(seconden * 1000); }

private:
    static constexpr std::int64_t JULIAANS_1970_MS = 210866760000000;
    static int tijd(sqlite3_vfs*, sqlite3_int64* uit) {
        if (const auto m = ms_.load()) {
            *uit = m;
            return SQLITE_OK;
        }
        return echt_->xCurrentTimeInt64(echt_, uit);
    }
    static inline std::atomic<std::int64_t> ms_{0};
    static inline sqlite3_vfs* echt_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace vz::test
