#include "kern/geheim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

using namespace vz;

// The sanitizers keep their own allocators (and quarantine freed blocks), so the program's
// operator delete is theirs there.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

namespace {

constexpr std::size_t GROOTTE = 256;

// How many bytes of a block of secret text are still there right after it went back, past the
// allocator's own first 32 bytes (its list pointers): a block of operator new, or with `c` one
// of the allocator pair a C library gets (zlib's). The address goes through a volatile so that
// the compiler does not take the read for one of a block it knows is gone.
std::size_t over_na_vrijgeven(bool bereik, bool taak, bool c = false) {
    auto* p = c ? static_cast<char*>(c_blok_nemen(nullptr, GROOTTE, 1)) : new char[GROOTTE];
    std::memset(p, 'G', GROOTTE);
    volatile std::uintptr_t adres = reinterpret_cast<std::uintptr_t>(p);
    {
        std::optional<GeheimBereik> b;
        if (bereik) b.emplace();
        if (taak) geheim_taak_markeren();
        if (c) c_blok_teruggeven(nullptr, p);
        else delete[] p;
        geheim_taak_einde();
    }
    std::array<char, GROOTTE - 32> daarna{};
    std::memcpy(daarna.data(), reinterpret_cast<const char*>(adres) + 32, daarna.size());
    return static_cast<std::size_t>(std::count(daarna.begin(), daarna.end(), 'G'));
}

}  // namespace

TEST(Geheim, WatVrijkomtIsOverschrevenAlleenOnderEenMarkering) {
    // Unmarked, a freed block keeps what it held (which is why the marking is needed, and what
    // shows that this test can see it).
    EXPECT_GT(over_na_vrijgeven(false, false), GROOTTE / 2);
    EXPECT_EQ(over_na_vrijgeven(true, false), 0u);
    EXPECT_EQ(over_na_vrijgeven(false, true), 0u);
    // The same for the blocks of a C library that was given the program's allocator pair.
    EXPECT_GT(over_na_vrijgeven(false, false, true), GROOTTE / 2);
    EXPECT_EQ(over_na_vrijgeven(true, false, true), 0u);
    EXPECT_EQ(over_na_vrijgeven(false, true, true), 0u);
    EXPECT_FALSE(geheim_actief());
}

TEST(Geheim, DeMarkeringIsVanEenDraad) {
    GeheimBereik bereik;
    geheim_taak_markeren();
    bool elders = true;
    std::thread([&] { elders = geheim_actief(); }).join();
    EXPECT_FALSE(elders);
    EXPECT_TRUE(geheim_actief());
    geheim_taak_einde();
    EXPECT_TRUE(geheim_actief());  // the scope still holds
}

TEST(Geheim, TekstWissenOverschrijftDeHeleRuimte) {
    std::string s(100, 'G');
    s.resize(10);  // the room past the text still held it
    const char* p = s.data();
    const std::size_t ruimte = s.capacity();
    tekst_wissen(s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(std::count(p, p + ruimte, 'G'), 0);
}

#endif
