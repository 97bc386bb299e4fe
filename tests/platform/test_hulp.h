// Shared helpers of the platform tests: a private folder with the environment of a user
// (HOME, APPDATA, LOCALAPPDATA, XDG_RUNTIME_DIR) pointing into it, and running a program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vz::test {

struct TijdelijkeOmgeving {
    std::filesystem::path map;
    std::optional<std::string> oud_tmpdir;
    TijdelijkeOmgeving();
    ~TijdelijkeOmgeving();
    std::filesystem::path productmap() const;  // the temporary product folder in use
};

// Runs argv (no shell) and answers its standard output.
std::string uitvoer_van(const std::vector<std::string>& argv);

}  // namespace vz::test
