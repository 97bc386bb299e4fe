// The mail tests' database and credential store: a copy of a new database, and the file
// store in a private folder for the test's lifetime.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sleutelbos.h"
#include "testdb.h"

namespace vz::test {

struct PriveSleutelbos {
    std::filesystem::path map;
    std::optional<std::string> oud;
    Sleutelbos bos{SleutelbosSoort::bestand};  // the file store in `map`
    PriveSleutelbos() {
        map = std::filesystem::temp_directory_path() / ("vz-mail-sleutels-" + std::to_string(::getpid()));
        std::filesystem::remove_all(map);
        std::filesystem::create_directories(map);
        if (const char* v = std::getenv("APPDATA")) oud = v;
        ::setenv("APPDATA", map.c_str(), 1);
    }
    ~PriveSleutelbos() {
        if (oud) ::setenv("APPDATA", oud->c_str(), 1);
        else ::unsetenv("APPDATA");
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
    // Every later save and read fails: a file stands where the store's folder belongs.
    void stuk_maken() {
        std::filesystem::remove_all(sleutelbos_map());
        std::ofstream(sleutelbos_map()) << "geen map";
    }
};

}  // namespace vz::test
