// The standard output of a shell command line (the oracles pdftotext, pdftoppm, zbarimg);
// "" when it cannot be started.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace vz::test {

inline std::string opdracht_uitvoer(const std::string& cmd) {
    std::string uit;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) uit.append(buf.data(), n);
        pclose(f);
    }
    return uit;
}

}  // namespace vz::test
