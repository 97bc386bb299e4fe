// The export tests' oracle: a workbook ({"bladen": [...]}) written by the writer and read back
// by openpyxl (tests/uitwissel/openpyxl_lezen.py), as {"bladen": [{naam, rijen}]}; a writer
// failure is a test failure and gives null.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "hulp.h"
#include "uitwissel/xlsx.h"

namespace vz::test {

inline Json openpyxl_teruglezen(const Json& werkmap) {
    auto w = werkmap_lezen(werkmap);
    EXPECT_TRUE(w) << w.error();
    if (!w) return nullptr;
    auto bytes = xlsx_schrijven(*w);
    EXPECT_TRUE(bytes) << bytes.error();
    if (!bytes) return nullptr;
    vzt::TijdelijkeMap m;
    vzt::schrijf(m / "w.xlsx", *bytes);
    return Json::parse(vzt::uitvoeren(std::string(vzt::PYTHON) + " " +
                                      vzt::q(std::filesystem::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") + " " +
                                      vzt::q(m / "w.xlsx")));
}

}  // namespace vz::test
