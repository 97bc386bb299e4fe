// Small helpers the benchmark programs share: a failure stops the program (a benchmark
// cannot go on from a half-built fixture), a temporary folder that goes when the program
// ends, and the generated documents the money benchmarks start from.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "db/db.h"
#include "db/hulp.h"
#include "kern/jsontekst.h"
#include "kern/uitkomst.h"
#include "opwaardering/aanvullen.h"
#include "opwaardering/voorraadview.h"
#include "overname/nieuw.h"

namespace vz::bench_hulp {

template <class T>
T zeker(Uitkomst<T> r) {
    if (!r) throw std::runtime_error(r.error());
    if constexpr (!std::is_void_v<T>) return std::move(*r);
}

// The number of rows ("rows") of a list's answer, also of one that is written text, which
// has no tree to look into: read back whole, so only once and outside the measured rounds.
inline std::size_t rijen_geteld(const Json& antwoord) {
    const Json gelezen = Json::parse(json_schrijven(antwoord), nullptr, false);
    return gelezen.is_object() && gelezen.contains("rows") ? gelezen["rows"].size() : 0;
}

// A fresh folder under the temporary folder, removed with everything in it on destruction.
// Declare it before the database it holds, so the database closes first.
struct Werkmap {
    std::filesystem::path map;
    explicit Werkmap(const std::string& naam) {
        std::string sjabloon = (std::filesystem::temp_directory_path() / ("vz-bench-" + naam + "-XXXXXX")).string();
        map = ::mkdtemp(sjabloon.data());
    }
    ~Werkmap() {
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
};

// A new file at `pad`, made as the program makes a new database and completed as the
// program's opening completes it at every start (the lists' indexes, the stock view with its
// indexes), so a benchmark measures the file the program uses.
inline Db programmabestand_maken(const std::string& pad) {
    zeker(database_nieuw_maken(pad));
    Db db = zeker(Db::openen(pad));
    zeker(db.exec("BEGIN"));
    zeker(schema_aanvullen(db));
    zeker(db.exec("COMMIT"));
    zeker(productvoorraad_view_bijwerken(db));
    return db;
}

// A new database of the newest version in a folder of its own; the folder goes with it (the
// database is declared after the folder, so it closes first).
struct NieuweDatabase {
    Werkmap werkmap;
    Db db;
    explicit NieuweDatabase(const std::string& naam)
        : werkmap(naam), db(programmabestand_maken((werkmap.map / (naam + ".sqlite")).string())) {}
};

// INSERT of `aantal` rows of `tabel` numbered n = 1 .. aantal: the named columns get their
// SQL expressions (over n), every other NOT NULL column without a default gets 0 or ''.
inline std::string rijen_sql(Db& db, const std::string& tabel, int aantal, std::string namen, std::string waarden) {
    auto s = zeker(db.prepare("SELECT name, type FROM pragma_table_info(?1) WHERE \"notnull\" AND dflt_value IS NULL"));
    s.bind(1, tabel);
    while (zeker(s.stap())) {
        std::string naam = s.tekst(0);
        if ((", " + namen + ",").find(", " + naam + ",") != std::string::npos) continue;  // named already
        std::string type = s.tekst(1);
        bool tekst = type.find("char") != std::string::npos || type.find("text") != std::string::npos ||
                     type.find("TEXT") != std::string::npos;
        namen += ", " + sql_naam_quoten(naam);
        waarden += tekst ? ", ''" : ", 0";
    }
    return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(aantal) +
           ") INSERT INTO " + sql_naam_quoten(tabel) + " (" + namen + ") SELECT " + waarden + " FROM r";
}

// The same for documents (table cards).
inline std::string kaarten_sql(Db& db, int aantal, std::string namen, std::string waarden) {
    return rijen_sql(db, "cards", aantal, std::move(namen), std::move(waarden));
}

}  // namespace vz::bench_hulp
