// Small helpers shared by the upgrade steps.
//
// Every step reports a failure as its own label followed by SQLite's text; these helpers
// take the label so a step reads as a list of statements. Names of tables and columns that
// come from the database file itself only ever reach SQL as bound parameters of
// pragma_table_info(?1), or quoted as identifiers by `kolom_of`.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "db/hulp.h"
#include "kern/utf8.h"

namespace vz::stap {

// Runs a constant batch; a failure becomes label + SQLite's text.
inline Uitkomst<void> batch(Db& db, std::string_view sql, std::string_view label) {
    if (auto r = db.exec(sql); !r) return fout(std::string(label) + r.error());
    return gelukt();
}

// Runs one statement with bound values; gives the number of rows changed.
template <class... A>
inline Uitkomst<std::int64_t> wijzig(Db& db, std::string_view label, std::string_view sql, const A&... a) {
    auto s = db.prepare(sql);
    if (!s) return fout(std::string(label) + s.error());
    s->binden(a...);
    if (auto r = s->uitvoeren(); !r) return fout(std::string(label) + r.error());
    return static_cast<std::int64_t>(db.wijzigingen());
}

// One integer from a one-row question (NULL and no row give `leeg`).
template <class... A>
inline Uitkomst<std::int64_t> getal(Db& db, std::string_view label, std::string_view sql, const A&... a) {
    auto s = db.prepare(sql);
    if (!s) return fout(std::string(label) + s.error());
    s->binden(a...);
    auto r = s->stap();
    if (!r) return fout(std::string(label) + r.error());
    if (!*r || s->is_null(0)) return std::int64_t{0};
    return s->geheel(0);
}

// Sets the schema version; the number is the step's own constant.
inline Uitkomst<void> versie(Db& db, int n, std::string_view label) {
    return batch(db, fmt::format("PRAGMA user_version = {}", n), label);
}

// A table of that name (any letter case); a failing probe becomes label + SQLite's text.
inline Uitkomst<bool> tabel(Db& db, std::string_view label, std::string_view naam) {
    auto b = tabel_bestaat(db, naam);
    if (!b) return fout(std::string(label) + b.error());
    return *b;
}

// A column of exactly that name; the probe's failure is passed on.
inline Uitkomst<bool> kolom(Db& db, std::string_view tabelnaam, std::string_view naam) {
    return kolom_bestaat(db, tabelnaam, naam);
}

// The column names of a table in column order; empty on any failure.
inline std::vector<std::string> kolommen(Db& db, std::string_view tabelnaam) {
    std::vector<std::string> uit;
    auto s = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    if (!s) return uit;
    s->bind(1, tabelnaam);
    for (;;) {
        auto r = s->stap();
        if (!r || !*r) break;
        uit.push_back(s->tekst(0));
    }
    return uit;
}

inline bool gelijk_zonder_hoofdletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

inline bool heeft(const std::vector<std::string>& lijst, std::string_view naam) {
    for (const auto& k : lijst)
        if (gelijk_zonder_hoofdletters(k, naam)) return true;
    return false;
}

// alias."Name" as the table spells it when the list has the column (any ASCII case), else
// the default expression. The name is quoted as an identifier, inner quotes doubled.
inline std::string kolom_of(const std::vector<std::string>& lijst, std::string_view alias, std::string_view naam,
                            std::string_view standaard) {
    for (const auto& k : lijst) {
        if (!gelijk_zonder_hoofdletters(k, naam)) continue;
        std::string q;
        for (char c : k) {
            if (c == '"') q += '"';
            q += c;
        }
        return fmt::format("{}.\"{}\"", alias, q);
    }
    return std::string(standaard);
}

// The legacy yes/no rule as an SQL expression over `x`.
inline std::string waar(std::string_view x) {
    return fmt::format("(CASE WHEN {0} IN (1, -1, '1', '-1') OR lower(CAST({0} AS TEXT)) IN ('true', 't') "
                       "THEN 1 ELSE 0 END)",
                       x);
}

// A legacy yes/no that also counts any number other than 0 as yes (the older product wrote
// both -1 and 'True', and some columns hold plain counts).
inline std::string vlag(std::string_view x) {
    return fmt::format("(CASE WHEN {0} IN (1, -1, '1', '-1') OR lower(CAST({0} AS TEXT)) IN ('true', 't') "
                       "OR (typeof({0}) IN ('integer', 'real') AND {0} <> 0) THEN 1 ELSE 0 END)",
                       x);
}

// A "%Y-%m-%d" text that names a real day, else NULL. SQLite's date() passes "2023-02-31"
// unchanged; normalising with '+0 days' moves it to March, so only a text that survives the
// normalisation unchanged is a date. The CHECKs of the tables stay as they are; this keeps
// impossible days out of them.
inline std::string iso_datum(std::string_view x) {
    return fmt::format("(CASE WHEN date({0}, '+0 days') = {0} THEN {0} END)", x);
}

// The same for SQLite's datetime() of a value: the moment, or NULL for an impossible one.
inline std::string iso_moment(std::string_view x) {
    return fmt::format("(CASE WHEN datetime({0}, '+0 days') = datetime({0}) THEN datetime({0}) END)", x);
}

// ---- text helpers

inline bool is_utf8(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

// Windows-1252, the full table; the five free bytes become the C1 controls of the same value.
inline std::string cp1252(std::string_view s) {
    static constexpr std::uint16_t hoog[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string uit;
    uit.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            uit += ch;
        else if (c < 0xA0)
            utf8_toevoegen(uit, hoog[c - 0x80]);
        else
            utf8_toevoegen(uit, c);
    }
    return uit;
}

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
inline std::string als_tekst(std::string_view s) { return is_utf8(s) ? std::string(s) : cp1252(s); }

// The first n characters (code points) of valid UTF-8.
inline std::string tekens_afkappen(std::string_view s, std::size_t n) {
    std::size_t i = 0, tel = 0;
    while (i < s.size() && tel < n) {
        auto c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++tel;
    }
    return std::string(s.substr(0, std::min(i, s.size())));
}

inline std::size_t tekens(std::string_view s) {
    std::size_t tel = 0;
    for (char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++tel;
    return tel;
}

inline std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n\f\v");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace vz::stap
