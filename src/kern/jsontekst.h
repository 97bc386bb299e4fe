// Answers written as JSON text, without a tree in between.
//
// A list of a hundred thousand rows built as a tree first holds an object per row and a value
// per field, some seven times the text it becomes, until the text is written and the tree is
// freed. An arm that writes its rows straight into text hands its answer over as a written
// answer: a Json value of the kind binary with the subtype GESCHREVEN_JSON, whose bytes are
// the answer's JSON text, exactly what the library's compact writer (invalid UTF-8 replaced)
// would have written for the tree. The dispatcher passes it on as it passes any value; what
// writes an answer out (the window's bridge, the main computer's server) writes those bytes
// where the value stands. Nothing else in the program makes binary values.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::uint8_t GESCHREVEN_JSON = 0x4A;

// The bytes of the eight in `w` (in memory order) that a JSON string must escape: below 0x20,
// a quote, a backslash, each marked by its high bit. A borrow can mark a byte above a marked one
// too, never one below it: the lowest mark is the first such byte exactly.
constexpr std::uint64_t te_escapen_bytes(std::uint64_t w) {
    constexpr std::uint64_t EEN = 0x0101010101010101ull, HOOG = 0x8080808080808080ull;
    const auto nul = [](std::uint64_t v) { return (v - EEN) & ~v & HOOG; };
    return ((w - EEN * 0x20) & ~w & HOOG) | nul(w ^ (EEN * '"')) | nul(w ^ (EEN * '\\'));
}

// Appends the inside of a JSON string for `utf8` (valid UTF-8), escaped exactly as the library
// writes a string: a quote, a backslash and the bytes below 0x20, nothing else.
void json_escapen(std::string& uit, std::string_view utf8);

// The one codec of a single JSON string for the places that write or read JSON text by hand.
// Appends `s` as a JSON string with its quotes: escaped as json_escapen does, and each byte that
// is not part of valid UTF-8 written as U+FFFD (as utf8_herstellen), since JSON text is UTF-8.
void json_tekst_schrijven(std::string& uit, std::string_view s);
// Reads the JSON string that begins at t[i] (its opening quote) and appends what it holds to
// `uit`, `i` then past its closing quote. False (and `uit` perhaps partly written) for anything
// the library's reader refuses there too: no quote, no end, a raw byte below 0x20, an unknown or
// short escape, a surrogate escape without its partner, bytes that are not valid UTF-8.
bool json_tekst_lezen(std::string_view t, std::size_t& i, std::string& uit);

// Writes one JSON text piece by piece into the bytes of a written answer. The caller gives
// the structure (its punctuation and its keys, in the library's key order); the values are
// written as the library writes them.
class JsonSchrijver {
public:
    // `verwacht`: room for so many bytes at once; room that is never written to costs no memory.
    explicit JsonSchrijver(std::size_t verwacht = 0) { uit_.reserve(verwacht); }

    // Text that is JSON already: punctuation, a key with its quotes and colon, a small tree's text.
    void ruw(std::string_view s) {
        if (s.empty()) return;
        if (uit_.size() - n_ < s.size()) groeien(s.size());
        std::memcpy(uit_.data() + n_, s.data(), s.size());
        n_ += s.size();
    }
    void ruw(char c) {
        if (uit_.size() == n_) groeien(1);
        uit_[n_++] = static_cast<std::uint8_t>(c);
    }
    // A string value with its quotes; bytes that are not UTF-8 replaced as the library does.
    void tekst(std::string_view s);
    // The same for a text the caller has found to be UTF-8 already, without looking again.
    void tekst_utf8(std::string_view s);
    void geheel(std::int64_t v);
    // As the library writes a double: the shortest text that reads back the same; an infinity
    // or NaN null.
    void getal(double v);
    void geheel_of_null(const std::optional<std::int64_t>& v) {
        if (v) geheel(*v);
        else ruw("null");
    }

    std::size_t grootte() const { return n_; }
    // The written answer; the writer is empty afterwards.
    Json klaar();

private:
    // Room for `n` more bytes. Each piece is copied into room the buffer holds already rather
    // than inserted at its end: a list's text is written in pieces of a few bytes each, and an
    // insert's general road costs more than the piece itself.
    void groeien(std::size_t n);

    std::vector<std::uint8_t> uit_;  // its first n_ bytes written
    std::size_t n_ = 0;
};

// The JSON text of a written answer, or none for any other value.
const std::vector<std::uint8_t>* geschreven_json(const Json& j);
inline std::string_view geschreven_zicht(const std::vector<std::uint8_t>& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The elements of the JSON list whose text is `lijst` (valid JSON, as a written answer holds),
// found by its quotes, brackets and commas without reading the values: where each lies (begin,
// end) after `stukken`, or false (some perhaps added) for a text that is no closed list; and
// their number, 0 for anything but a list.
bool json_lijst_delen(std::string_view lijst, std::vector<std::pair<std::size_t, std::size_t>>& stukken);
std::size_t json_lijst_lengte(std::string_view lijst);

// The compact JSON text of `j` (invalid UTF-8 replaced), a written answer anywhere in it as
// its own text.
std::string json_schrijven(const Json& j);

}  // namespace vz
