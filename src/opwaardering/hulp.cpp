/*
 * Converts legacy values along two routes: SQL expression text that SQLite evaluates for a whole
 * table at once, and C++ code that decodes memos byte by byte. RTF and plain memos both end in the
 * same tidying pass, which expects UTF-8. The date checks work on finished text and do no
 * conversion. The failure helpers reduce an error to an SQLite code and then to the user's words,
 * using the code recorded for the thread where the error itself lacks detail.
 */
#include "opwaardering/hulp.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/cp1252.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

// ---------------------------------------------------------------- expressions

static bool ascii_gelijk(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds A to Z alone; bytes outside ASCII must match exactly, as in SQLite's own
        // comparison of column names.
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The default is pasted in as raw SQL, so it must be a complete expression such as NULL or ''.
std::string kolom_of_standaard(const std::vector<std::string>& kolommen, std::string_view alias,
                               std::string_view kolom, std::string_view standaard) {
    for (const auto& k : kolommen)
        if (ascii_gelijk(k, kolom)) return std::string(alias) + "." + sql_naam_quoten(k);
    return std::string(standaard);
}

// The default replaces NULL alone: text without a leading number, such as 'abc', casts to 0.
std::string geheel_of_standaard(std::string_view expressie, std::int64_t standaard) {
    return fmt::format("IFNULL(CAST({} AS INTEGER), {})", expressie, standaard);
}

// trim with one argument strips spaces, not tabs or line ends.
std::string sql_tekst(std::string_view x) { return fmt::format("trim(IFNULL(CAST({} AS TEXT), ''))", x); }

// Numbers and texts are both listed because SQLite does not hold 1 equal to '1' unless a column's
// affinity converts one of them. NULL matches neither test and falls to ELSE.
std::string sql_vlag(std::string_view x) {
    return fmt::format("(CASE WHEN {0} IN (1, -1, '1', '-1') OR lower({0}) IN ('true', 't') THEN 1 ELSE 0 END)", x);
}

std::string sql_reeel(std::string_view x, std::string_view standaard) {
    return fmt::format("IFNULL(CAST({} AS REAL), {})", x, standaard);
}

// date() reads a bare number as a Julian day, and 2415018.5 is midnight at the start of 30
// December 1899. Day 36526 becomes 2451544.5, which is 2000-01-01.
std::string sql_dagnummer_datum(std::string_view x) {
    return fmt::format("(CASE WHEN CAST({0} AS REAL) > 2 THEN date(CAST({0} AS REAL) + 2415018.5) END)", x);
}

// The fraction survives as the time of day: 36526.75 gives 2000-01-01 18:00:00.
std::string sql_dagnummer_datumtijd(std::string_view x) {
    return fmt::format("(CASE WHEN CAST({0} AS REAL) > 2 THEN datetime(CAST({0} AS REAL) + 2415018.5) END)", x);
}

// ---------------------------------------------------------------- texts

// Decodes one UTF-8 sequence at i; returns the code point and advances i, or -1 when invalid.
static long utf8_streng_volgende(std::string_view s, size_t& i) {
    // The caller must ensure i < s.size(). On failure i stays where it was, so a caller that wants
    // to go on has to step past the byte itself.
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int n;
    char32_t c;
    // n is the number of continuation bytes and c starts with the payload bits of the lead byte. A
    // stray continuation byte fits none of the patterns.
    if ((b & 0xE0) == 0xC0) n = 1, c = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 2, c = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 3, c = b & 0x07;
    else return -1;
    if (i + n >= s.size()) return -1;
    for (int k = 1; k <= n; ++k) {
        unsigned char v = static_cast<unsigned char>(s[i + k]);
        if ((v & 0xC0) != 0x80) return -1;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        c = (c << 6) | (v & 0x3F);
    }
    static constexpr char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 would decode to 0, below the minimum 0x80), surrogates and
    // values beyond Unicode.
    if (c < minimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    i += n + 1;
    return static_cast<long>(c);
}

static bool utf8_geldig(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size())
        if (utf8_streng_volgende(bytes, i) < 0) return false;
    return true;
}

// Plain-text tidying shared by both kinds of memo.
static std::string memo_opruimen(std::string_view tekst) {
    std::u32string tekens;
    size_t i = 0;
    while (i < tekst.size()) {
        long c = utf8_streng_volgende(tekst, i);
        if (c < 0) {  // cannot happen for our own output; skip the byte defensively
            ++i;
            continue;
        }
        // Tab (9) and line feed (10) survive; carriage return is among the codes dropped, so a
        // lone one joins its neighbours: "a\rb" becomes "ab".
        if ((c <= 8) || (c >= 11 && c <= 31) || (c >= 127 && c <= 159)) continue;
        tekens.push_back(static_cast<char32_t>(c));
    }
    std::u32string regels, regel;
    auto regel_af = [&](bool laatste) {
        while (!regel.empty() && is_witruimte(regel.back())) regel.pop_back();
        regels += regel;
        if (!laatste) regels += U'\n';
        regel.clear();
    };
    for (char32_t c : tekens) {
        if (c == U'\n') regel_af(false);
        else regel += c;
    }
    regel_af(true);
    // The outer trim touches just the two ends, so indentation on later lines stays: "  a \n  b "
    // becomes "a\n  b".
    size_t begin = 0, eind = regels.size();
    while (begin < eind && is_witruimte(regels[begin])) ++begin;
    while (eind > begin && is_witruimte(regels[eind - 1])) --eind;
    std::string uit;
    for (size_t k = begin; k < eind; ++k) utf8_toevoegen(uit, regels[k]);
    return uit;
}

std::string rtf_naar_platte_tekst(std::string_view bytes) {
    // Valid UTF-8 has to be recognised first, because decoding it as Windows-1252 would turn each
    // accented letter into two or more characters.
    if (!bytes.starts_with("{\\rtf")) {
        // A plain memo written by a newer program is UTF-8 already; only older ones are 1252.
        std::string t = utf8_geldig(bytes) ? std::string(bytes) : cp1252_naar_utf8(bytes);
        std::string z;
        z.reserve(t.size());
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
            z += t[i];
        }
        return memo_opruimen(z);
    }

    // The bottom entry stands for the text outside all groups and is not popped, so back() stays
    // valid even with surplus closing braces.
    std::vector<bool> groepen{false};  // skipped or not, innermost last
    std::string uit, buffer;
    bool weglaten = false;  // the replacement character after \uN counts for nothing
    // buffer holds Windows-1252 bytes and uit holds UTF-8. Whatever is appended to uit directly
    // must be preceded by this flush, or it would land before earlier text.
    auto spoelen = [&] {
        uit += cp1252_naar_utf8(buffer);
        buffer.clear();
    };
    auto overgeslagen = [&] { return groepen.back(); };
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        char c = bytes[i];
        // Line breaks in the RTF source are layout of the file; those of the text come from \par
        // and \line.
        if (c == '\n' || c == '\r') {
            ++i;
        } else if (c == '{') {
            std::string_view rest = bytes.substr(i + 1);
            // A group inside a skipped one inherits the skipping, and the closing brace restores
            // the outer state.
            bool overslaan = overgeslagen();
            for (std::string_view w : {"\\*", "\\fonttbl", "\\colortbl", "\\stylesheet", "\\info", "\\pict", "\\generator"})
                if (rest.starts_with(w)) overslaan = true;
            groepen.push_back(overslaan);
            ++i;
        } else if (c == '}') {
            if (groepen.size() > 1) groepen.pop_back();
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= n) break;
            char d = bytes[i + 1];
            if (d == '\\' || d == '{' || d == '}') {
                if (weglaten) weglaten = false;
                else if (!overgeslagen()) buffer += d;
                i += 2;
            } else if (d == '\'') {
                // \'e9 yields 14 * 16 + 9 = 233, the byte for é. Digits that are missing or not
                // hex give -1, and the escape adds nothing.
                int h1 = i + 2 < n ? hex(bytes[i + 2]) : -1;
                int h2 = i + 3 < n ? hex(bytes[i + 3]) : -1;
                if (h1 >= 0 && h2 >= 0) {
                    if (weglaten) weglaten = false;
                    else if (!overgeslagen()) buffer += char(h1 * 16 + h2);
                }
                i += 4;
            } else if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                size_t j = i + 1;
                while (j < n && ((bytes[j] >= 'a' && bytes[j] <= 'z') || (bytes[j] >= 'A' && bytes[j] <= 'Z'))) ++j;
                std::string_view woord = bytes.substr(i + 1, j - i - 1);
                bool heeft_param = false, param_geldig = false;
                long long param = 0;
                if (j < n && (bytes[j] == '-' || (bytes[j] >= '0' && bytes[j] <= '9'))) {
                    heeft_param = true;
                    bool negatief = bytes[j] == '-';
                    size_t k = j + (negatief ? 1 : 0);
                    size_t cijfers_begin = k;
                    while (k < n && bytes[k] >= '0' && bytes[k] <= '9') {
                        // Stops accumulating at nine digits so that a long run cannot overflow;
                        // the remaining digits are still consumed.
                        if (param < 100000000) param = param * 10 + (bytes[k] - '0');
                        ++k;
                    }
                    param_geldig = k > cijfers_begin;
                    if (negatief) param = -param;
                    j = k;
                }
                // One space after a control word belongs to the word; a second one is text.
                if (j < n && bytes[j] == ' ') ++j;
                i = j;
                // Tested after i has moved on, otherwise a control word in a skipped group would
                // loop forever.
                if (overgeslagen()) continue;
                if (woord == "par" || woord == "line") {
                    spoelen();
                    uit += '\n';
                } else if (woord == "tab") {
                    buffer += '\t';
                } else if (woord == "u" && heeft_param && param_geldig) {
                    spoelen();
                    weglaten = true;
                    // RTF writes the parameter as a signed 16-bit number, so -4096 stands for
                    // 61440, or U+F000.
                    long long code = param < 0 ? param + 65536 : param;
                    if (code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                        utf8_toevoegen(uit, static_cast<char32_t>(code));
                }
            } else {
                i += 2;
            }
        } else {
            if (weglaten) weglaten = false;
            else if (!overgeslagen()) buffer += c;
            ++i;
        }
    }
    // Writes out the last run, also when the input ends with groups still open or on a lone
    // backslash.
    spoelen();
    return memo_opruimen(uit);
}

// ---------------------------------------------------------------- dates

static bool cijfers(std::string_view t, size_t van, size_t aantal, int& waarde) {
    waarde = 0;
    for (size_t k = van; k < van + aantal; ++k) {
        if (t[k] < '0' || t[k] > '9') return false;
        waarde = waarde * 10 + (t[k] - '0');
    }
    return true;
}

bool datum_geldig(std::string_view t) {
    // The length is checked first, which makes the fixed positions below valid to read.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    int j, m, d;
    if (!cijfers(t, 0, 4, j) || !cijfers(t, 5, 2, m) || !cijfers(t, 8, 2, d)) return false;
    if (j < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int dagen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year through the 400 rule, 1900 is not.
    bool schrikkel = (j % 4 == 0 && j % 100 != 0) || j % 400 == 0;
    int max = dagen[m - 1] + (m == 2 && schrikkel ? 1 : 0);
    return d <= max;
}

bool datumtijd_geldig(std::string_view t) {
    if (t.size() != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
    if (!datum_geldig(t.substr(0, 10))) return false;
    int u, m, s;
    if (!cijfers(t, 11, 2, u) || !cijfers(t, 14, 2, m) || !cijfers(t, 17, 2, s)) return false;
    // 24:00:00 and a leap second of 60 are both refused.
    return u < 24 && m < 60 && s < 60;
}

Fout schijfreden(const Fout& f) {
    // The dereference holds because these two details give a full-disk or I/O code, and
    // oorzaak_tekst has words for both.
    if (f.opslag == Opslagdetail::vol || f.opslag == Opslagdetail::schrijffout)
        return zelfde_soort(*oorzaak_tekst(sqlite_oorzaak(f)), f);
    if (f.opslag != Opslagdetail::geen) return f;  // a damaged file says so itself
    if (Db::draad_opslagfout() != 0) return Fout(*oorzaak_tekst(Db::draad_opslagfout()), Foutsoort::opslag);
    return f;
}

int sqlite_oorzaak(const Fout& f) {
    const int draad = Db::draad_opslagfout();
    switch (f.opslag) {
        case Opslagdetail::vol: return SQLITE_FULL;
        // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10,
        // SQLITE_IOERR. A thread code of another family is set aside for the plain I/O error.
        case Opslagdetail::schrijffout: return (draad & 0xff) == SQLITE_IOERR ? draad : SQLITE_IOERR;
        case Opslagdetail::schade: return SQLITE_CORRUPT;
        case Opslagdetail::geen: break;
    }
    return f.soort == Foutsoort::conflict ? SQLITE_BUSY : 0;
}

std::optional<std::string> oorzaak_tekst(int code) {
    static constexpr Drietal VERGRENDELD{"een ander programma houdt het bestand vergrendeld",
                                         "another program holds the file locked",
                                         "ein anderes Programm hält die Datei gesperrt"};
    // Masked for the comparison but passed on whole, since the extended code tells a read error
    // from a write error.
    if ((code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR) return schrijffout_reden_sqlite(code, {});
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) return std::string(tekst(VERGRENDELD));
    return std::nullopt;
}

}  // namespace vz
