/*
 * Builds and reshapes small SQLite databases for the upgrade tests. Fixture work passes its
 * results through `zeker`, which unwraps them or throws with the name of the job that failed,
 * while `stap_van` reports a failed step to gtest. `kolommen` reads a table's present columns, so
 * `rij` and `herbouwen` also work on a table that was reshaped earlier. A test calls `basis`
 * first, then adds rows or reshapes tables, then runs steps.
 */
#include "legacy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "opwaardering/schema.h"

namespace vz::legacy {

namespace {

[[noreturn]] void mislukt(const std::string& wat, const std::string& fout) {
    throw std::runtime_error("fixture: " + wat + ": " + fout);
}

template <class T>
T zeker(Uitkomst<T> u, const std::string& wat) {
    if (!u) mislukt(wat, u.error());
    return std::move(*u);
}
void zeker(Uitkomst<void> u, const std::string& wat) {
    if (!u) mislukt(wat, u.error());
}

struct Kolom {
    std::string naam, type, standaard;
    bool niet_null = false, sleutel = false;
};

std::vector<Kolom> kolommen(Db& db, const std::string& tabel) {
    auto s = zeker(db.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"), "kolommen");
    s.bind(1, tabel);
    std::vector<Kolom> uit;
    while (zeker(s.stap(), "kolommen"))
        uit.push_back({s.tekst(0), s.tekst(1), s.is_null(3) ? "" : s.tekst(3), s.geheel(2) != 0, s.geheel(4) != 0});
    return uit;
}

bool is_tekst_type(std::string t) {
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.find("char") != std::string::npos || t.find("text") != std::string::npos;
}
bool is_blob_type(std::string t) {
    for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.find("blob") != std::string::npos;
}

}  // namespace

Db basis(const std::string& pad, bool gevuld) {
    auto db = zeker(Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), "openen");
    zeker(db.exec("PRAGMA foreign_keys = OFF"), "sleutels");
    zeker(db.exec("BEGIN"), "begin");
    zeker(db.exec(basisstructuur_sql()), "basisstructuur");
    if (gevuld) {
        auto fouten = zeker(vaste_tabellen_toepassen(db), "vaste rijen");
        if (!fouten.empty()) mislukt("vaste rijen", fouten.front());
    }
    zeker(db.exec("COMMIT"), "commit");
    return db;
}

std::int64_t rij(Db& db, const std::string& tabel, Velden velden) {
    std::vector<std::pair<std::string, const Waarde*>> genoemd;
    for (const auto& [k, w] : velden) genoemd.emplace_back(k, &w);
    auto genoemd_heeft = [&](const std::string& n) {
        for (const auto& g : genoemd)
            if (sqlite3_stricmp(g.first.c_str(), n.c_str()) == 0) return true;
        return false;
    };
    std::string namen, waarden;
    std::vector<const Waarde*> te_binden;
    auto voeg = [&](const std::string& naam, const std::string& expr) {
        if (!namen.empty()) {
            namen += ", ";
            waarden += ", ";
        }
        namen += sql_naam_quoten(naam);
        waarden += expr;
    };
    for (const auto& k : kolommen(db, tabel)) {
        // Key columns are passed over even when they are NOT NULL: an INTEGER PRIMARY KEY gets its
        // number from SQLite, and any other required key must be named by the test.
        if (genoemd_heeft(k.naam) || !k.niet_null || !k.standaard.empty() || k.sleutel) continue;
        voeg(k.naam, is_tekst_type(k.type) ? "''" : is_blob_type(k.type) ? "X''" : "0");
    }
    for (const auto& [naam, w] : genoemd) {
        // Only bound values get a placeholder, so `te_binden` keeps the order of the question
        // marks: {a: 1, b: Sql{"X'80'"}, c: "x"} gives VALUES (?, X'80', ?) with 1 and "x" bound
        // as 1 and 2.
        if (const Sql* s = std::get_if<Sql>(&w->v)) {
            voeg(naam, s->tekst);
        } else {
            voeg(naam, "?");
            te_binden.push_back(w);
        }
    }
    std::string sql = "INSERT INTO " + sql_naam_quoten(tabel) + " (" + namen + ") VALUES (" + waarden + ")";
    // An empty column list is a syntax error in SQLite, so a row without any named or required
    // column needs this form.
    if (namen.empty()) sql = "INSERT INTO " + sql_naam_quoten(tabel) + " DEFAULT VALUES";
    auto s = zeker(db.prepare(sql), "rij " + tabel);
    int i = 0;
    for (const Waarde* w : te_binden) {
        ++i;
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The Sql branch is never reached, since such values are already in the statement
                // text; it is there because std::visit must compile for every alternative.
                if constexpr (std::is_same_v<T, Bytes>) s.bind(i, Blob{x.inhoud});
                else if constexpr (std::is_same_v<T, Sql>) {}
                else s.bind(i, x);
            },
            w->v);
    }
    zeker(s.uitvoeren(), "rij " + tabel);
    return db.laatste_id();
}

namespace {
// Copies the table without `kolom`; an empty name matches no column and so keeps them all. Indexes
// and triggers go with the old table, and a former key is an ordinary column afterwards, which
// `rij` fills with 0 if it is NOT NULL without a default.
void herbouwen(Db& db, const std::string& tabel, const std::string& kolom, bool regels) {
    auto alle = kolommen(db, tabel);
    std::string defs, namen;
    for (const auto& k : alle) {
        if (sqlite3_stricmp(k.naam.c_str(), kolom.c_str()) == 0) continue;
        if (!defs.empty()) {
            defs += ", ";
            namen += ", ";
        }
        defs += sql_naam_quoten(k.naam) + " " + k.type;
        if (regels && k.niet_null) defs += " NOT NULL";
        if (regels && !k.standaard.empty()) defs += " DEFAULT " + k.standaard;
        namen += sql_naam_quoten(k.naam);
    }
    const std::string t = sql_naam_quoten(tabel), tmp = sql_naam_quoten(tabel + "_zonder");
    // Foreign keys must be off, as `basis` leaves them: with them on, DROP TABLE first deletes the
    // rows, which can touch tables that refer to them.
    zeker(db.exec("CREATE TABLE " + tmp + " (" + defs + "); INSERT INTO " + tmp + " SELECT " + namen + " FROM " + t +
                  "; DROP TABLE " + t + "; ALTER TABLE " + tmp + " RENAME TO " + t + ";"),
          "herbouwen " + tabel + "." + kolom);
    db.cache_legen();
}
}  // namespace

void kolom_weg(Db& db, const std::string& tabel, const std::string& kolom) { herbouwen(db, tabel, kolom, true); }
void zonder_regels(Db& db, const std::string& tabel) { herbouwen(db, tabel, "", false); }

void tabel_weg(Db& db, const std::string& tabel) {
    zeker(db.exec("DROP TABLE " + sql_naam_quoten(tabel)), "tabel weg " + tabel);
    db.cache_legen();
}

void tot_versie(Db& db, int versie, const StapHaken& haken) {
    zeker(db.exec("PRAGMA foreign_keys = OFF"), "sleutels");
    // Versions 0 and 1 both go straight to 2, so a `versie` below 2 still ends at 2.
    if (structuurversie_lezen(db) < 2) zeker(migratie_v2_klanten(db), "stap naar 2");
    // The version is read again after each step. A step has to raise it itself, or the loop would
    // run that step without end.
    while (structuurversie_lezen(db) < versie) {
        auto v = structuurversie_lezen(db);
        Stap stap = stap_vanaf(v);
        if (!stap) mislukt("stap", "geen stap vanaf " + std::to_string(v));
        zeker(stap(db, haken), "stap vanaf " + std::to_string(v));
    }
}

namespace {

template <class F>
Json stap_van(Db& db, int vanaf, F&& f) {
    EXPECT_TRUE(db.exec("PRAGMA user_version = " + std::to_string(vanaf)));
    auto r = f();
    if (!r) ADD_FAILURE() << r.error();
    EXPECT_EQ(getal(db, "PRAGMA user_version"), vanaf + 1);
    return r ? *r : Json{};
}

}  // namespace

Json stap(Db& db, Uitkomst<Stapverslag> (*f)(Db&), int vanaf) {
    return stap_van(db, vanaf, [&] { return f(db); });
}

Json stap(Db& db, Stap f, int vanaf, const StapHaken& haken) {
    return stap_van(db, vanaf, [&] { return f(db, haken); });
}

std::int64_t getal(Db& db, const std::string& sql) {
    auto s = zeker(db.prepare(sql), sql);
    if (!zeker(s.stap(), sql)) mislukt(sql, "geen rij");
    return s.geheel(0);
}

std::string tekst(Db& db, const std::string& sql) {
    auto s = zeker(db.prepare(sql), sql);
    if (!zeker(s.stap(), sql)) mislukt(sql, "geen rij");
    return s.tekst(0);
}

}  // namespace vz::legacy
