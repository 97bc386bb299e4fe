/*
 * Compares two texts in natural order or by bytes, and two reals by value. For natural order one
 * walk, wandelen, reads both texts through an accessor that yields lower-cased characters:
 * directly from the bytes when both are ASCII, otherwise from vectors of code points. The walk
 * keeps a position in each text, since digit runs of equal value can differ in length.
 */
#include "kern/sorteer.h"

#include <algorithm>
#include <vector>

#include "kern/utf8.h"

namespace vz {

namespace {

bool ascii_cijfer(char32_t c) { return c >= '0' && c <= '9'; }

std::vector<char32_t> tekens(std::string_view s) {
    std::vector<char32_t> uit;
    uit.reserve(s.size());
    // The loop has no step of its own: utf8_volgende moves i past the character it reads.
    for (std::size_t i = 0; i < s.size();) uit.push_back(utf8_volgende(s, i));
    return uit;
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The walk over two sequences of lower-cased characters; T is char (ASCII texts, lowered
// on the fly, no copies) or char32_t (code points of the fully lower-cased texts).
template <class Reeks, class Teken>
std::weak_ordering wandelen(const Reeks& a, const Reeks& b, Teken teken) {
    auto cijfer = [&](const Reeks& r, std::size_t k) { return ascii_cijfer(static_cast<char32_t>(teken(r, k))); };
    std::size_t i = 0, j = 0;
    const std::size_t na = a.size(), nb = b.size();
    for (;;) {
        // The text that ends first sorts first: "x" comes before "x1".
        if (j >= nb) return i >= na ? std::weak_ordering::equivalent : std::weak_ordering::greater;
        if (i >= na) return std::weak_ordering::less;
        char32_t x = teken(a, i), y = teken(b, j);
        if (!ascii_cijfer(x) || !ascii_cijfer(y)) {
            if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
            ++i;
            ++j;
            continue;
        }
        // Both at a run of digits: compare the runs as numbers, without converting them.
        std::size_t ie = i, je = j;
        while (ie < na && cijfer(a, ie)) ++ie;
        while (je < nb && cijfer(b, je)) ++je;
        std::size_t ia = i, jb = j;
        while (ia < ie && teken(a, ia) == '0') ++ia;
        while (jb < je && teken(b, jb) == '0') ++jb;
        // Without leading zeros the longer run is the larger number: "9" against "10" is 1 digit
        // against 2. A run of only zeros has length 0, so "0" equals "00". Comparing digits
        // instead of converting them rules out overflow.
        std::size_t la = ie - ia, lb = je - jb;
        if (la != lb) return la < lb ? std::weak_ordering::less : std::weak_ordering::greater;
        for (; ia < ie; ++ia, ++jb) {
            char32_t p = teken(a, ia), q = teken(b, jb);
            if (p != q) return p < q ? std::weak_ordering::less : std::weak_ordering::greater;
        }
        // Both runs are equal in value here, so the walk goes on after each, zeros included.
        i = ie;
        j = je;
    }
}

}  // namespace

std::weak_ordering natuurlijk_vergelijken(std::string_view a, std::string_view b) {
    // One non-ASCII text sends both through the full lower-casing, so both sides follow the same
    // mapping.
    if (is_ascii(a) && is_ascii(b)) {
        return wandelen(a, b, [](std::string_view r, std::size_t k) {
            char c = r[k];
            return static_cast<char32_t>((c >= 'A' && c <= 'Z') ? c + 32 : c);
        });
    }
    const std::vector<char32_t> ka = tekens(naar_kleine_letters(a)), kb = tekens(naar_kleine_letters(b));
    return wandelen(ka, kb, [](const std::vector<char32_t>& r, std::size_t k) { return r[k]; });
}

std::strong_ordering byte_vergelijken(std::string_view a, std::string_view b) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::weak_ordering reeel_gewoon_vergelijken(double a, double b) {
    if (a < b) return std::weak_ordering::less;
    if (a > b) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;  // equal, or not comparable (not a number)
}

}  // namespace vz
