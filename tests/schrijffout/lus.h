// The loop of the disk-full tests: an operation run once to count its I/O calls, then once
// per call with that call failing, as a full disk (ENOSPC, and every call after it too) and
// as a failing sector (EIO, that call only).
#pragma once

#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "platform/foutvfs.h"
#include "platform/schrijffout.h"

namespace vz::test {

// The seam armed for the life of the object.
struct Wapen {
    Wapen(std::uint64_t n, int fout, bool blijvend) { schrijffout::wapenen(n, fout, blijvend); }
    ~Wapen() { schrijffout::ontwapenen(); }
    Wapen(const Wapen&) = delete;
    Wapen& operator=(const Wapen&) = delete;
};

struct Storing {
    std::uint64_t n;  // 0: no failure, only counting
    int fout;
    bool blijvend;
    std::string tekst() const {
        return "call " + std::to_string(n) + (fout == ENOSPC ? " ENOSPC" : " EIO") + (blijvend ? " onwards" : " once");
    }
};

// `poging` sets up afresh, runs the operation with the seam armed for `f` (a `Wapen`
// around the operation alone), checks what it must and answers the calls counted while
// armed. Every failing run is checked by `poging` itself; the loop stops early when a
// case fails, as each later one would only repeat it.
//
// An operation of thousands of calls (the build of a new database writes every page) would
// take minutes: with a `Keuze` the first `begin` calls are tried, `midden` spread evenly
// over the ones between, and the last `eind` (where the platform places the file and syncs
// its folder, and SQLite commits and checkpoints). VZ_SCHRIJFFOUT_ALLES=1 tries every call.
struct Keuze {
    std::uint64_t begin = 0, midden = 0, eind = 0;  // all zero: every call
};
inline void lus(const std::string& operatie, const std::function<std::uint64_t(const Storing&)>& poging, Keuze k = {}) {
    const std::uint64_t aantal = poging({0, 0, false});
    ASSERT_GT(aantal, 0u) << operatie << ": no I/O call counted";
    const char* alles = std::getenv("VZ_SCHRIJFFOUT_ALLES");
    const bool elk = (alles && std::string_view(alles) == "1") || k.begin + k.midden + k.eind == 0 ||
                     aantal <= k.begin + k.midden + k.eind;
    std::vector<std::uint64_t> keuze;
    if (elk) {
        for (std::uint64_t n = 1; n <= aantal; ++n) keuze.push_back(n);
    } else {
        for (std::uint64_t n = 1; n <= k.begin; ++n) keuze.push_back(n);
        const std::uint64_t tussen = aantal - k.begin - k.eind;
        for (std::uint64_t i = 1; i <= k.midden; ++i) keuze.push_back(k.begin + i * tussen / (k.midden + 1));
        for (std::uint64_t n = aantal - k.eind + 1; n <= aantal; ++n) keuze.push_back(n);
    }
    std::uint64_t geprobeerd = 0;
    for (std::uint64_t n : keuze) {
        for (Storing f : {Storing{n, ENOSPC, true}, Storing{n, EIO, false}}) {
            SCOPED_TRACE(operatie + ", " + f.tekst());
            poging(f);
            ++geprobeerd;
            if (::testing::Test::HasFailure()) break;
        }
        if (::testing::Test::HasFailure()) break;
    }
    // One property per operation (a test may loop over several): its name as the key.
    std::string sleutel = "io_";
    for (char c : operatie) sleutel += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    ::testing::Test::RecordProperty(sleutel, std::to_string(aantal) + " I/O calls, " + std::to_string(geprobeerd) +
                                                 " failures tried");
    std::cout << "[schrijffout] " << operatie << ": " << aantal << " I/O calls, " << geprobeerd << " failures tried\n";
}

// A new folder below the temporary one, removed with the object.
struct TijdelijkeMap {
    std::filesystem::path pad;
    explicit TijdelijkeMap(const std::string& stam) {
        std::string sjabloon = (std::filesystem::temp_directory_path() / (stam + "-XXXXXX")).string();
        pad = ::mkdtemp(sjabloon.data());
    }
    ~TijdelijkeMap() {
        std::error_code ec;
        std::filesystem::remove_all(pad, ec);
    }
    TijdelijkeMap(const TijdelijkeMap&) = delete;
    TijdelijkeMap& operator=(const TijdelijkeMap&) = delete;
};

// "ok" for a whole database file: integrity_check and foreign_key_check on a connection of
// its own; else what they found.
inline std::string db_heel(const std::string& pad) {
    auto db = Db::openen(pad);
    if (!db) return db.error();
    std::string uit;
    auto i = db->prepare("PRAGMA integrity_check");
    if (!i) return i.error();
    for (;;) {
        auto r = i->stap();
        if (!r) return r.error();
        if (!*r) break;
        uit += i->tekst(0);
    }
    if (uit != "ok") return uit;
    auto k = db->prepare("PRAGMA foreign_key_check");
    if (!k) return k.error();
    auto r = k->stap();
    if (!r) return r.error();
    return *r ? "foreign key: " + k->tekst(0) : "ok";
}

// A failure must reach the caller as a message in the caller's language, never as success.
// A full disk met at a sync is an I/O error to SQLite (as to the system), so either text.
inline void melding_verwacht(const Json& a, const Storing& f) {
    ASSERT_TRUE(a.is_string()) << "answered success: " << a;
    const std::string t = a.get<std::string>();
    const std::string io = "De schijf gaf een schrijffout: de wijziging is niet bewaard. Probeer het opnieuw; komt de fout "
                           "terug, laat dan de schijf nakijken.";
    if (f.fout == ENOSPC && t != io)
        EXPECT_EQ(t, "De schijf is vol: de wijziging is niet bewaard. Maak ruimte vrij en probeer het opnieuw.");
    else
        EXPECT_EQ(t, io);
}

}  // namespace vz::test
