// A test that needs an outside program (Xvfb, xwininfo, file ...): skipped where the
// program is missing on a developer's computer, failed under CI (CI set), where
// scripts/afhankelijkheden installs it.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace vz::test {

inline bool programma_aanwezig(const std::string& naam) {
    return std::system(("command -v '" + naam + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace vz::test

// Use at the top of a test body.
#define VZ_PROGRAMMA_NODIG(naam)                                                              \
    do {                                                                                      \
        if (!::vz::test::programma_aanwezig(naam)) {                                          \
            if (const char* ci = std::getenv("CI"); ci && *ci) FAIL() << (naam) << " ontbreekt"; \
            GTEST_SKIP() << (naam) << " ontbreekt";                                           \
        }                                                                                     \
    } while (false)
