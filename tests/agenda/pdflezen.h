// Reading the calendar's PDFs back: a path quoted for the shell, and the page size as pdfinfo
// gives it.
#pragma once

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "document/uitvoer.h"

namespace vz::test {

inline std::string shell(const std::string& s) {
    std::string uit = "'";
    for (char ch : s) uit += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return uit + "'";
}

// The size of the first page as "landscape A4", "portrait A4" or the size itself. Chromium
// rounds a page to its device units, so A4 comes out within a point of 841.89 x 595.28
// (841.92 x 594.96 from an @page rule).
inline std::string paginamaat(const std::filesystem::path& pdf) {
    std::smatch m;
    const std::string info = opdracht_uitvoer("pdfinfo " + shell(pdf.string()));
    if (!std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) return info;
    const double b = std::stod(m[1]), h = std::stod(m[2]);
    auto bij = [](double x, double y) { return std::abs(x - y) < 1.0; };
    if (bij(b, 841.89) && bij(h, 595.28)) return "landscape A4";
    if (bij(b, 595.28) && bij(h, 841.89)) return "portrait A4";
    return m[0];
}

}  // namespace vz::test
