// Legacy fixtures, built in code.
//
// Nobody here has the older product; its newest structure is our own base script. A fixture
// runs that script into a fresh file, adds the fixed reference rows, inserts legacy rows with
// `rij` (which fills every NOT NULL column that the test does not name with 0 or '' by its
// declared type), and makes older shapes by dropping columns or tables. Odd legacy values are
// written as SQL literals (`Sql{"'True'"}`, `Sql{"X'80'"}`, day numbers as plain numbers).
// `tot_versie` runs the upgrade steps up to any version, so a test can stop the chain there.
//
// Other test programs include this file by a relative path and compile legacy.cpp with it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "db/db.h"
#include "opwaardering/migratie.h"

namespace vz::legacy {

struct Sql {
    std::string tekst;  // a literal or expression, written into the statement as it stands
};
struct Bytes {
    std::vector<std::uint8_t> inhoud;
};

struct Waarde {
    std::variant<std::nullptr_t, std::int64_t, double, std::string, Bytes, Sql> v;
    Waarde(std::nullptr_t) : v(nullptr) {}
    Waarde(int x) : v(static_cast<std::int64_t>(x)) {}
    Waarde(std::int64_t x) : v(x) {}
    Waarde(double x) : v(x) {}
    Waarde(const char* x) : v(std::string(x)) {}
    Waarde(std::string x) : v(std::move(x)) {}
    Waarde(Bytes x) : v(std::move(x)) {}
    Waarde(Sql x) : v(std::move(x)) {}
};

using Velden = std::initializer_list<std::pair<const char*, Waarde>>;

// A database with the base structure (and, when gevuld, the fixed reference rows) at `pad`
// (":memory:" for a private one). Schema version 0. Aborts the test on failure.
Db basis(const std::string& pad = ":memory:", bool gevuld = true);

// Inserts one row; returns its rowid.
std::int64_t rij(Db& db, const std::string& tabel, Velden velden);

// Drops a column by rebuilding the table without it (plain columns: keys and references of
// that table are left out, as an older structure may well have lacked them).
void kolom_weg(Db& db, const std::string& tabel, const std::string& kolom);
void tabel_weg(Db& db, const std::string& tabel);
// Rebuilds the table with the same columns and types but without NOT NULL, defaults, keys or
// references, as a replayed legacy dump has it, so that a test can store NULL anywhere.
void zonder_regels(Db& db, const std::string& tabel);

// Runs the customer step (version 0/1 -> 2) and then the steps up to `versie`. Aborts on failure.
void tot_versie(Db& db, int versie, const StapHaken& haken = {});

// Runs one upgrade step from version `vanaf` (set first) and checks that the step set vanaf + 1.
// Gives the step's report; a failure is reported to the running test and gives {}.
Json stap(Db& db, Uitkomst<Stapverslag> (*f)(Db&), int vanaf);
// The same for a step that calls work of other subsystems (users, schedules).
Json stap(Db& db, Stap f, int vanaf, const StapHaken& haken);

// One integer / text from a constant question.
std::int64_t getal(Db& db, const std::string& sql);
std::string tekst(Db& db, const std::string& sql);

}  // namespace vz::legacy
