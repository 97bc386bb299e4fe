// Helpers of the exchange tests: temporary folders, files and running the oracles.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace vzt {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TijdelijkeMap {
    fs::path pad;
    TijdelijkeMap() {
        std::string sjabloon = (fs::temp_directory_path() / "vz-uitwissel-XXXXXX").string();
        pad = mkdtemp(sjabloon.data());
    }
    ~TijdelijkeMap() {
        std::error_code ec;
        fs::remove_all(pad, ec);
    }
    fs::path operator/(const std::string& naam) const { return pad / naam; }
};

inline void schrijf(const fs::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a shell command line built only from the test's own paths; its standard output, and
// its exit status through `status`.
inline std::string uitvoeren(const std::string& opdracht, int* status = nullptr) {
    std::string uit;
    FILE* p = popen(opdracht.c_str(), "r");
    if (!p) return uit;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) uit.append(buf, n);
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return uit;
}

inline std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

inline const char* PYTHON = "/usr/bin/python3";

}  // namespace vzt

namespace vzt {
// Runs a Python script (Debian's python3) with the given arguments; standard output and
// error together.
inline std::string python(const std::string& script, const std::string& args, int* status = nullptr) {
    TijdelijkeMap m;
    schrijf(m / "s.py", script);
    return uitvoeren(std::string(PYTHON) + " " + q(m / "s.py") + " " + args + " 2>&1", status);
}
}  // namespace vzt
