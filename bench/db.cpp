// Speed of the database road, each goal measured against a peer in the same process:
//   - opening a file of the newest version costs no copy and no scan: database_openen against
//     a bare sqlite3 open that reads the schema version;
//   - an upgrade from version 2 (documents and lines in the ratio 1 : 10) against the plain
//     copying of the same file that any upgrade must at least do (VACUUM INTO);
//   - factuurstand for one customer against summing that customer's payments directly.
// The sizes are arguments; the goals name 200 000 documents and 2 000 000 lines.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "db/hulp.h"
#include "opwaardering/migratie.h"
#include "opwaardering/openen.h"
#include "opwaardering/schema.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// The customer count stays fixed whatever the file size, so more documents means more per
// customer: 20 000 documents give each of them 20, and 200 000 give 200.
constexpr int KLANTEN = 1000;

// Turns a failed result into an exception, so building a file stops at the first failing statement
// instead of going on to measure a half-filled one.
void zeker(Uitkomst<void> r) {
    if (!r) throw std::runtime_error(r.error());
}

fs::path werkmap() {
    static fs::path map = [] {
        // mkdtemp overwrites the six X's in place, which is why it gets the writable buffer of a
        // local string. The static makes this happen once per process, so the files cached below
        // are shared between benchmarks but not between runs.
        std::string sjabloon = (fs::temp_directory_path() / "vz-bench-db-XXXXXX").string();
        return fs::path(::mkdtemp(sjabloon.data()));
    }();
    return map;
}

// INSERT INTO t (every NOT NULL column) SELECT ... FROM reeks: named columns get their
// expression, the others 0 or ''.
std::string vul_sql(Db& db, const std::string& tabel, const std::map<std::string, std::string>& waarden,
                    const std::string& bron) {
    auto s = db.prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    s->bind(1, tabel);
    std::string namen, exprs;
    while (*s->stap()) {
        std::string naam = s->tekst(0), type = s->tekst(1);
        std::string expr;
        // The map compares case, so a key must be spelled as the schema spells the column:
        // cardpayments is given Cardshandle, cards CardsHandle. A key that matches no column is
        // dropped silently. Columns without an expression are left out when they are nullable or
        // part of the primary key, and SQLite then fills them itself.
        if (auto it = waarden.find(naam); it != waarden.end()) expr = it->second;
        else if (s->geheel(2) == 0 || s->geheel(3) != 0) continue;
        else expr = (type.find("char") != std::string::npos || type.find("CHAR") != std::string::npos) ? "''" : "0";
        namen += (namen.empty() ? "" : ", ") + sql_naam_quoten(naam);
        exprs += (exprs.empty() ? "" : ", ") + expr;
    }
    // The source is pasted in unquoted, so it may carry a WHERE clause, and the expressions can
    // use its column i. For klanten the tail becomes SELECT i, ... FROM reeks WHERE i <= 1000.
    return "INSERT INTO " + tabel + " (" + namen + ") SELECT " + exprs + " FROM " + bron;
}

// A version-2 file with n documents, 10 lines and 1 payment each.
std::string versie2(int n) {
    std::string pad = (werkmap() / ("v2-" + std::to_string(n) + ".sqlite")).string();
    // A file that exists is taken as complete. Callers must leave it at version 2, so they copy it
    // before upgrading.
    if (fs::exists(pad)) return pad;
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) throw std::runtime_error(db.error());
    zeker(db->exec("PRAGMA foreign_keys = OFF; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN"));
    zeker(db->exec(basisstructuur_sql()));
    if (auto f = vaste_tabellen_toepassen(*db); !f) throw std::runtime_error(f.error());
    // Holds the numbers 1 to 10n, one per line; documents and payments use the first n. As a TEMP
    // table it stays out of the file being measured. The customers need 10n to be at least
    // KLANTEN, or some of them will be missing.
    zeker(db->exec("CREATE TEMP TABLE reeks (i INTEGER PRIMARY KEY);"
                   "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " +
                   std::to_string(n * 10) + ") INSERT INTO reeks SELECT i FROM r;"));
    zeker(db->exec(vul_sql(*db, "klanten", {{"KlantID", "i"}, {"Bedrijfsnaam", "'Klant ' || i"}, {"Adres", "'Markt ' || i"}},
                           "reeks WHERE i <= " + std::to_string(KLANTEN))));
    if (auto r = migratie_v2_klanten(*db); !r) throw std::runtime_error(r.error());
    // The customer number stays within 1 to 1000: document 999 goes to customer 1000, and document
    // 1000 to customer 1.
    zeker(db->exec(vul_sql(*db, "cards",
                           {{"CardsHandle", "i"}, {"MasterID", "i"}, {"KlantID", "1 + i % " + std::to_string(KLANTEN)},
                            {"CardDatum", "44000 + i % 1000"}, {"FullCardID", "'F' || i"}, {"LocatieID", "-1"},
                            {"TotaalBedragExclBTW", "100"}, {"TotaalBedragInclBTW", "121"}},
                           "reeks WHERE i <= " + std::to_string(n))));
    // Integer division gives ten lines per document: i = 1 to 10 belong to document 1, i = 11
    // starts document 2. The amounts agree with the document totals, 10 x 10 = 100 and 10 x 12.1 =
    // 121.
    zeker(db->exec(vul_sql(*db, "cardlines",
                           {{"CardsHandle", "1 + (i - 1) / 10"}, {"SortOrder", "i % 10"}, {"BtwCode", "1"},
                            {"EenheidsBtwPercentage", "21"}, {"Hoeveelheid", "1"}, {"TotaalPrijsExclBTW", "10"},
                            {"TotaalPrijsInclBTW", "12.1"}, {"TotaalPrijsExclBTWzonderKorting", "10"},
                            {"TotaalPrijsInclBTWzonderKorting", "12.1"}, {"Omschrijving", "'regel ' || i"}},
                           "reeks")));
    // One document in three is paid in full with 121; the others get 50 and keep 71 open.
    zeker(db->exec(vul_sql(*db, "cardpayments",
                           {{"Cardshandle", "i"}, {"BedragVoldaan", "CASE WHEN i % 3 = 0 THEN 121 ELSE 50 END"},
                            {"DatumVoldaan", "45000"}},
                           "reeks WHERE i <= " + std::to_string(n))));
    zeker(db->exec("COMMIT"));
    return pad;
}

// The same data brought to the newest version (made once per size).
std::string versie39(int n) {
    std::string pad = (werkmap() / ("v39-" + std::to_string(n) + ".sqlite")).string();
    if (fs::exists(pad)) return pad;
    // The upgrade works on a copy, because Bijwerken and AlleenKopie still need the version-2
    // file.
    fs::copy_file(versie2(n), pad);
    auto r = database_openen(pad);
    if (!r) throw std::runtime_error(database_open_melding(r.error()));
    return pad;
}

void Openen(benchmark::State& st) {
    std::string pad = versie39(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        // The result goes out of scope within the pass, so its destruction is timed too, as the
        // peer times sqlite3_close.
        auto r = database_openen(pad);
        if (!r) st.SkipWithError(database_open_melding(r.error()).c_str());
    }
}

void OpenenKaal(benchmark::State& st) {
    std::string pad = versie39(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(pad.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(h, "PRAGMA user_version", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
}

void Bijwerken(benchmark::State& st) {
    std::string bron = versie2(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        // Opening upgrades the file, so a second pass over the same one would find nothing to do.
        // The whole folder is cleared, which also removes whatever an earlier pass left beside the
        // file.
        st.PauseTiming();
        fs::path map = werkmap() / "bijwerken";
        fs::remove_all(map);
        fs::create_directories(map);
        std::string pad = (map / "v.sqlite").string();
        fs::copy_file(bron, pad);
        st.ResumeTiming();
        auto r = database_openen(pad);
        if (!r) st.SkipWithError(database_open_melding(r.error()).c_str());
    }
}

void AlleenKopie(benchmark::State& st) {
    std::string bron = versie2(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        std::string kopie = (werkmap() / "kopie.sqlite").string();
        // VACUUM INTO refuses a target that already has content, so the previous copy has to go
        // first.
        fs::remove(kopie);
        auto db = Db::openen(bron);
        if (!db || !db->uitvoeren("VACUUM INTO ?1", kopie)) st.SkipWithError("kopie");
    }
}

void FactuurstandKlant(benchmark::State& st) {
    auto db = Db::openen(versie39(static_cast<int>(st.range(0))));
    int klant = 0;
    for (auto _ : st) {
        auto s = db->prepare("SELECT * FROM factuurstand WHERE KlantID = ?1");
        // Walks through customers 1 to 1000 and then starts again at 1, so the passes do not keep
        // asking for the same rows.
        s->bind(1, 1 + (klant++ % KLANTEN));
        while (*s->stap()) benchmark::DoNotOptimize(s->getal(5));
    }
}

void BetalingenKlantDirect(benchmark::State& st) {
    auto db = Db::openen(versie39(static_cast<int>(st.range(0))));
    int klant = 0;
    for (auto _ : st) {
        // The LEFT JOIN keeps documents without a payment, giving one row per document of the
        // customer.
        auto s = db->prepare(
            "SELECT c.CardsHandle, SUM(p.BedragVoldaan) FROM cards c LEFT JOIN cardpayments p ON p.CardsHandle = "
            "c.CardsHandle WHERE c.KlantID = ?1 GROUP BY c.CardsHandle");
        s->bind(1, 1 + (klant++ % KLANTEN));
        while (*s->stap()) benchmark::DoNotOptimize(s->getal(1));
    }
}

}  // namespace

BENCHMARK(Openen)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenenKaal)->Arg(20000)->Unit(benchmark::kMillisecond);
// The argument counts documents, so 200 000 means 2 000 000 lines. One iteration is set because a
// pass handles a whole file.
BENCHMARK(Bijwerken)->Arg(2000)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AlleenKopie)->Arg(2000)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FactuurstandKlant)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BetalingenKlantDirect)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
