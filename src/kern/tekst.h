// Shared text services: UTF-8 walking and Unicode classes, placeholder filling, the text
// filters and cutters every module uses, and two small helpers (day numbers of ISO dates,
// image types from their first bytes).
//
// Texts are UTF-8. "Character" means one Unicode scalar value, never a byte: every limit
// `n` below counts characters unless it says bytes. Each function is pure: it never fails
// and never changes its input. A byte that is not part of valid UTF-8 is read as U+FFFD,
// so even damaged input gives valid output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

// ---------------------------------------------------------------- characters

// The character at byte `i`, moving `i` past it (U+FFFD and one byte for an invalid one).
char32_t utf8_volgende(std::string_view s, std::size_t& i);
// Appends the 1 to 4 UTF-8 bytes of code point c.
void utf8_toevoegen(std::string& uit, char32_t c);
std::size_t tekens_tellen(std::string_view s);

// Unicode White_Space: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_witruimte(char32_t c);
// Control characters (general category Cc): U+0000-U+001F and U+007F-U+009F.
bool is_stuurteken(char32_t c);
// Letter or digit: Unicode Alphabetic, or a number of category Nd, Nl or No ("é", "ß", "²").
bool is_letter_of_cijfer(char32_t c);

// The full Unicode lower-case mapping (one character may become several, and a capital
// sigma at the end of a word becomes the final sigma).
std::string naar_kleine_letters(std::string_view s);
// The full Unicode upper-case mapping ("ß" gives "SS").
std::string naar_hoofdletters(std::string_view s);
// White space (as is_witruimte) removed from both ends.
std::string_view witruimte_bijknippen(std::string_view s);

// ---------------------------------------------------------------- placeholders

// (code, value) pairs, filled in list order.
using Plaatshouders = std::vector<std::pair<std::string, std::string>>;

// Fills "[*CODE*]" placeholders of a stored text (HTML) with HTML-escaped values. A text
// without "[*" comes back as it is. Each pair in turn replaces every occurrence of its
// placeholder in the current text (codes match exactly, case included) by its value with
// & < > " ' escaped, so a value can break out of neither an element nor an attribute. A
// value that holds the placeholder of a later pair is filled by that pair; placeholders of
// codes not in the list stay as they are.
std::string plaatshouders_invullen(std::string_view tekst, const Plaatshouders& paren);

// ---------------------------------------------------------------- small helpers

// A day count of an ISO date "YYYY-MM-DD" (only the first ten bytes count; the separators
// are not checked; each part a signed decimal number). Only differences of two results mean
// something: the number of days between the dates. Nothing when a part does not read.
std::optional<std::int64_t> datum_naar_dagnummer(std::string_view datum);

struct AfbeeldingSoort {
    std::string mime;     // "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/svg+xml"
    std::size_t offset;   // where the recognised signature starts
};
// The image type from the first bytes: PNG, JPEG and GIF signatures anywhere inside the
// first 64 bytes, WebP and BMP at the start, SVG by "<svg" in the first 512 bytes.
std::optional<AfbeeldingSoort> afbeelding_soort(std::span<const std::uint8_t> bytes);

// ---------------------------------------------------------------- encoding

// One byte for a URL query value: ASCII letters and digits and - . : _ ~ stay, every other
// byte gives "%" and two upper-case hexadecimal digits.
std::string url_teken_coderen(std::uint8_t b);
// Byte-wise over UTF-8: letters, digits, "-", "." and "_" stay; the rest "%XX".
std::string procent_coderen(std::string_view s);
// Byte-wise through url_teken_coderen (also ":" and "~" stay).
std::string procent_coderen_woo(std::string_view s);
// Two lower-case hexadecimal digits a byte, no separator.
std::string hex_kleine_letters(std::span<const std::uint8_t> bytes);
std::string hex_kleine_letters(std::string_view bytes);
// The same for the first n bytes only.
std::string hex_kleine_letters_beperkt(std::span<const std::uint8_t> bytes, std::size_t n);

// ---------------------------------------------------------------- file and sheet names
// "file-name characters" are < > : " / \ | ? *, the ones Windows refuses in a file name.

// Each file-name character and control character becomes "-".
std::string bestandsnaam_streepjes(std::string_view s);
// Each file-name character and control character becomes "_".
std::string bestandsnaam_lage_streepjes(std::string_view s);
inline std::string bestandsnaam_opschonen(std::string_view s) { return bestandsnaam_lage_streepjes(s); }
// < > : " | ? * and control characters become "_"; "/" and "\" stay (a relative path).
std::string padnaam_veilig(std::string_view s);
// Each file-name character and control character is dropped.
std::string bestandsnaam_tekens_weg(std::string_view s);
// Each double quote and backslash becomes "_" (control characters stay).
std::string aanhalingstekens_vervangen(std::string_view s);
// [ ] : * ? / \ and control characters dropped (a workbook cuts the rest to 31 characters).
std::string bladnaam_veilig(std::string_view s);
// Letters, digits and " " . - _ [ ] stay, every other character becomes "_"; only the
// first n characters of the input are used.
std::string naam_veilig_beperkt(std::string_view s, std::size_t n);

// ---------------------------------------------------------------- keep-only and drop

std::string alleen_cijfers(std::string_view s);                   // ASCII digits
std::string alleen_ascii_alfanumeriek(std::string_view s);        // ASCII letters and digits
inline std::string alleen_letters_en_cijfers(std::string_view s) { return alleen_ascii_alfanumeriek(s); }
std::string alleen_ascii_alfanumeriek_streep(std::string_view s);  // ASCII letters, digits and "-"
std::string alleen_alfanumeriek(std::string_view s);              // is_letter_of_cijfer
std::string witruimte_weg(std::string_view s);                    // every white-space character
std::string witruimte_en_euro_weg(std::string_view s);            // white space and "€"
std::string spatie_streep_punt_weg(std::string_view s);           // " " (U+0020 only), "-", "."
std::string stuurtekens_weg_behalve_regel(std::string_view s);    // control characters but line feed
std::string stuurtekens_weg_behalve_tab_regel(std::string_view s);  // control characters but tab and line feed
// Every control character dropped, then at most n characters kept.
std::string stuurtekens_weg_beperkt(std::string_view s, std::size_t n);
// Every < > & " ' dropped, then at most n characters kept.
std::string html_tekens_weg_beperkt(std::string_view s, std::size_t n);

// ---------------------------------------------------------------- cutting and building

// The first n characters (the whole text when shorter); never cuts inside a character.
std::string tekens_afkappen(std::string_view s, std::size_t n);
// The ASCII digits at the start, at most n of them.
std::string voorloopcijfers(std::string_view s, std::size_t n);
// The prefix's characters followed by the text's.
std::string tekens_voorvoegen(std::string_view voorvoegsel, std::string_view s);
// The text with its first character in its full upper-case form ("ßx" gives "SSx").
std::string eerste_hoofdletter(std::string_view s);
// Every character twice ("f0a" gives "ff00aa").
std::string tekens_verdubbelen(std::string_view s);
// The characters of the list in reverse order.
std::string tekens_omgekeerd(std::vector<char32_t> tekens);
// Each text followed by CR LF, also the last one; no texts give "".
std::string regels_met_crlf(std::span<const std::string> regels);

}  // namespace vz
