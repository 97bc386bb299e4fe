/*
 * Rewrites UTF-8 text one character at a time. Most of the work runs through one loop, filter,
 * which reads a character, asks a callback whether to keep or replace it, and appends the outcome.
 * houden and vervangen turn a plain yes-or-no test into such a callback, and the public functions
 * supply the test. laatste_tekens stands apart: it scans bytes from the end and copies the tail.
 */
#include "kern/tekstfilters.h"

#include <cstdint>

#include "kern/utf8.h"

namespace vz {

namespace {

// Copies the characters of s, each through f: f returns false to drop it, or sets the
// replacement. Stops once `max` characters have been written.
template <class F>
std::string filter(std::string_view s, F f, std::size_t max = SIZE_MAX) {
    std::string uit;
    uit.reserve(s.size());
    // Counts characters written, not read, so dropped ones do not use up max.
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size() && n < max;) {
        std::size_t begin = i;
        char32_t c = utf8_volgende(s, i);
        char32_t vervanging = c;
        if (!f(c, vervanging)) continue;
        // U+FFFD is encoded anew even when unchanged: its source may be one invalid byte, which a
        // plain copy would carry into the result.
        if (vervanging == c && c != 0xFFFD)
            uit.append(s, begin, i - begin);
        else
            utf8_toevoegen(uit, vervanging);
        ++n;
    }
    return uit;
}

template <class P>
std::string houden(std::string_view s, P p) {
    return filter(s, [&](char32_t c, char32_t&) { return p(c); });
}

template <class P>
std::string vervangen(std::string_view s, P p, char32_t door) {
    return filter(s, [&](char32_t c, char32_t& v) {
        if (p(c)) v = door;
        return true;
    });
}

bool is_bestandsnaamteken(char32_t c) {
    switch (c) {
        case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*': return true;
        default: return false;
    }
}

}  // namespace

std::string bestandsnaam_streepjes(std::string_view s) {
    return vervangen(s, [](char32_t c) { return is_bestandsnaamteken(c) || is_stuurteken(c); }, U'-');
}

std::string bestandsnaam_lage_streepjes(std::string_view s) {
    return vervangen(s, [](char32_t c) { return is_bestandsnaamteken(c) || is_stuurteken(c); }, U'_');
}

std::string bestandsnaam_opschonen(std::string_view s) {
    return houden(s, [](char32_t c) { return !is_bestandsnaamteken(c) && !is_stuurteken(c); });
}

std::string bladnaam_veilig(std::string_view s) {
    return houden(s, [](char32_t c) {
        switch (c) {
            case '[': case ']': case ':': case '*': case '?': case '/': case '\\': return false;
            default: return !is_stuurteken(c);
        }
    });
}

std::string tekens_afkappen(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    // Leaves i just past the nth character: for "a€b" and n = 2 it stops at byte 4, one byte plus
    // three.
    for (std::size_t k = 0; k < n && i < s.size(); ++k) utf8_volgende(s, i);
    if (i >= s.size()) return filter(s, [](char32_t, char32_t&) { return true; });
    return filter(s.substr(0, i), [](char32_t, char32_t&) { return true; });
}

std::string stuurtekens_weg_beperkt(std::string_view s, std::size_t n) {
    return filter(s, [](char32_t c, char32_t&) { return !is_stuurteken(c); }, n);
}

std::string laatste_tekens(std::string_view s, std::size_t n) {
    std::size_t i = s.size();
    for (std::size_t gezien = 0; gezien < n && i > 0;) {
        --i;
        // Bytes of the form 10xxxxxx continue a character, so the count rises at its first byte:
        // "€" (E2 82 AC) counts at E2, and the slice starts there.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++gezien;
    }
    return std::string(s.substr(i));
}

}  // namespace vz
