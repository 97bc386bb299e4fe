#include "db/hulp.h"

#include <sqlite3.h>

#include <fmt/format.h>

namespace vz {

// ---------------------------------------------------------------- probes

Uitkomst<bool> tabel_bestaat(Db& db, std::string_view tabel) {
    auto s = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!s) return fout(s.error());
    s->bind(1, tabel);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r;
}

Uitkomst<bool> kolom_bestaat(Db& db, std::string_view tabel, std::string_view kolom) {
    auto s = db.prepare("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
    if (!s) return fout(s.error());
    s->binden(tabel, kolom);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) > 0;
}

std::vector<std::string> kolommen_van_tabel(Db& db, std::string_view tabel) {
    std::vector<std::string> uit;
    auto s = db.prepare("SELECT name FROM pragma_table_info(?1)");
    if (!s) return {};
    s->bind(1, tabel);
    for (;;) {
        auto r = s->stap();
        if (!r) return {};
        if (!*r) break;
        if (s->soort(0) != Kolomsoort::tekst) return {};
        uit.push_back(s->tekst(0));
    }
    return uit;
}

std::int64_t structuurversie_lezen(Db& db) {
    auto s = db.prepare("PRAGMA user_version");
    if (!s) return 0;
    auto r = s->stap();
    if (!r || !*r) return 0;
    return s->geheel(0);
}

bool heeft_nieuwe_structuur(Db& db) { return structuurversie_lezen(db) >= 2; }

Uitkomst<std::vector<std::string>> indexen_op_kolom(Db& db, std::string_view tabel, std::string_view kolom) {
    auto s = db.prepare(
        "SELECT DISTINCT l.name FROM pragma_index_list(?1) l, pragma_index_info(l.name) i "
        "WHERE l.origin = 'c' AND i.name = ?2");
    if (!s) return fout(s.error());
    s->binden(tabel, kolom);
    std::vector<std::string> namen;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        namen.push_back(s->tekst(0));
    }
    return namen;
}

Uitkomst<void> indexen_op_kolom_verwijderen(Db& db, std::string_view tabel, std::string_view kolom) {
    auto namen = indexen_op_kolom(db, tabel, kolom);
    if (!namen) return fout(namen.error());
    for (const auto& n : *namen) {
        auto r = db.exec("DROP INDEX " + sql_naam_quoten(n));
        if (!r) return r;
    }
    return gelukt();
}

std::string sql_naam_quoten(std::string_view naam) {
    std::string uit = "\"";
    for (char c : naam) {
        if (c == '"') uit += '"';
        uit += c;
    }
    uit += '"';
    return uit;
}

// ---------------------------------------------------------------- reading

Uitkomst<std::vector<std::string>> teksten_lezen(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    std::vector<std::string> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back(s->tekst(0));
    }
    return uit;
}

Uitkomst<std::int64_t> geheel_lezen(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return 0;
    return s->geheel(0);
}

std::string kolomwaarde_tekst(const Stmt& s, int c) {
    switch (s.soort(c)) {
        case Kolomsoort::geheel: return std::to_string(s.geheel(c));
        case Kolomsoort::getal: return fmt::format("{}", s.getal(c));
        case Kolomsoort::tekst: return s.tekst(c);
        case Kolomsoort::blob:
        case Kolomsoort::null: return {};
    }
    return {};
}

Uitkomst<std::array<std::string, 3>> drie_teksten_lezen(Stmt& stmt, std::int64_t waarde) {
    if (stmt.parameters() != 1) return fout(sqlite3_errstr(SQLITE_RANGE));
    stmt.bind(1, waarde);
    auto r = stmt.stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(sqlite3_errstr(SQLITE_DONE));
    return std::array<std::string, 3>{kolomwaarde_tekst(stmt, 0), kolomwaarde_tekst(stmt, 1), kolomwaarde_tekst(stmt, 2)};
}

}  // namespace vz
