// What the readers' fuzz targets share: a database at the newest structure for the readers that
// store what they read (made once per process in a folder of its own, removed at its end), and
// the check that a refusal is said in words.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/db.h"
#include "overname/nieuw.h"

namespace vzf {

// A folder of this process's own, removed with the object (and by the driver when the process
// crashed): in memory (/dev/shm) where there is one, since the readers that write files sync
// them thousands of times, else in the temporary folder.
struct Werkmap {
    std::filesystem::path pad;
    explicit Werkmap(std::string_view soort) {
        const std::filesystem::path geheugen("/dev/shm");
        const auto basis = ::access(geheugen.c_str(), W_OK) == 0 ? geheugen : std::filesystem::temp_directory_path();
        pad = basis / (std::string("vz-fuzz-") + std::string(soort) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(pad);
        std::filesystem::create_directories(pad);
    }
    ~Werkmap() {
        std::error_code ec;
        std::filesystem::remove_all(pad, ec);
    }
    Werkmap(const Werkmap&) = delete;
    Werkmap& operator=(const Werkmap&) = delete;
};

// A new database in its own folder, its writes not waiting for the disk.
struct Proefdatabase {
    Werkmap map{"db"};
    vz::Db db;
    Proefdatabase() : db(openen(map.pad / "proef.sqlite")) {}
    static vz::Db openen(const std::filesystem::path& pad) {
        auto n = vz::database_nieuw_maken(pad.string());
        if (!n) {
            std::fprintf(stderr, "nieuwe database: %s\n", n.error().c_str());
            std::abort();
        }
        auto d = vz::Db::openen(pad.string());
        if (!d || !d->exec("PRAGMA synchronous = OFF")) std::abort();
        return std::move(*d);
    }
};

// A refusal is a text in words, never an empty one. (Bytes of the file quoted in it need not be
// UTF-8: the answer's writer replaces what is not.)
inline void weigering_nagaan(std::string_view melding) {
    if (!melding.empty()) return;
    std::fprintf(stderr, "weigering zonder woorden: '%.*s'\n", static_cast<int>(melding.size()), melding.data());
    std::abort();
}

}  // namespace vzf
