// Two product opdrachten with speed goals, on a real new database file:
//   producten (the product search of a document line) under 30 ms on 50,000 products; its
//   peer reads the 40 first products without any condition.
//   producten_lijst under 500 ms for 20,000 products (half of them keeping stock) and
//   1,000,000 document lines; its peer reads every product row once with its group.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "db/db.h"
#include "hulp.h"
#include "overname/nieuw.h"
#include "producten/producten.h"
#include "opwaardering/voorraadview.h"
#include "producten/voorraad.h"
#include "producten/zoeken.h"

using namespace vz;

namespace {

// "INSERT INTO t (cols) SELECT values FROM reeks": every NOT NULL column without a default
// gets 0 or '', the named ones their expression.
std::string vullen(Db& db, const std::string& tabel, const std::vector<std::pair<std::string, std::string>>& waarden) {
    std::string kolommen, uitdrukkingen;
    auto info = db.prepare("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1)");
    info->bind(1, tabel);
    while (*info->stap()) {
        std::string naam = info->tekst(0), soort = info->tekst(1), uit;
        for (const auto& [k, v] : waarden)
            if (k == naam) uit = v;
        // A column without an expression is left out when it may be NULL or has a default;
        // otherwise the type decides, so VARCHAR(50) gets '' and INTEGER gets 0.
        if (uit.empty()) {
            if (info->geheel(2) == 0 || !info->is_null(3)) continue;
            bool tekst = soort.find("CHAR") != std::string::npos || soort.find("TEXT") != std::string::npos ||
                         soort.find("char") != std::string::npos || soort.find("text") != std::string::npos;
            uit = tekst ? "''" : "0";
        }
        kolommen += (kolommen.empty() ? "" : ", ") + ("\"" + naam + "\"");
        uitdrukkingen += (uitdrukkingen.empty() ? "" : ", ") + uit;
    }
    // The statement is not complete by itself: the caller puts the WITH clause that defines reeks
    // in front, and the expressions may use its column i.
    return "INSERT INTO " + tabel + " (" + kolommen + ") SELECT " + uitdrukkingen + " FROM reeks";
}

// map must stay declared before db: members are initialised in that order, and the initialiser of
// db already uses map.
struct Bestand {
    std::filesystem::path map;
    Db db;
    static Db maken(const std::filesystem::path& map, int producten, int regels) {
        std::filesystem::remove_all(map);
        std::filesystem::create_directories(map);
        auto pad = (map / "b.sqlite").string();
        if (!database_nieuw_maken(pad)) std::abort();
        auto db = Db::openen(pad);
        if (!db) std::abort();
        // Gives the numbers 1 to n. The first row comes without a condition, so n = 0 still gives
        // one row: the search file, asked for 0 lines, holds one document with one line.
        auto reeks = [&](int n) {
            return "WITH RECURSIVE reeks(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM reeks WHERE i < " + std::to_string(n) +
                   ") ";
        };
        std::string sql = "BEGIN;";
        sql += reeks(producten) +
               "INSERT INTO producten (ProductCode, Omschrijving, PrijsExclBTW, KostprijsExclBTW, VoorraadBijhouden) "
               "SELECT 'P' || i, 'Product nummer ' || i, i % 100 + 0.5, i % 50, i % 2 FROM reeks;";
        // Ten lines go to a document. The month is i % 9 + 1, so it stays one digit behind the
        // fixed 0: document 8 is dated 2026-09-15 and document 9 2026-01-15.
        sql += reeks(regels / 10) + vullen(*db, "cards", {{"CardsHandle", "i"}, {"MasterID", "i"}, {"CardType", "i % 3"},
                                                         {"CardStatus", "2"}, {"CardDatum", "'2026-0' || (i % 9 + 1) || '-15'"}}) + ";";
        sql += reeks(regels) + vullen(*db, "cardlines", {{"CardsHandle", "(i - 1) / 10 + 1"},
                                                        {"ProductID", "(i * 7919) % " + std::to_string(producten) + " + 1"},
                                                        {"Hoeveelheid", "1"}, {"CardLineType", "0"}}) + ";";
        sql += "COMMIT;";
        if (auto r = db->exec(sql); !r) {
            fprintf(stderr, "%s\n", r.error().c_str());
            std::abort();
        }
        // As opening the file does.
        if (auto r = productvoorraad_view_bijwerken(*db); !r) std::abort();
        (void)db->exec("ANALYZE");
        return std::move(*db);
    }
    // The process number in the directory name keeps two runs at the same time out of each other's
    // files.
    Bestand(const char* naam, int producten, int regels)
        : map(std::filesystem::temp_directory_path() / (std::string("vz-bench-") + naam + std::to_string(::getpid()))),
          db(maken(map, producten, regels)) {}
    ~Bestand() { if (!std::getenv("VZ_BENCH_HOUDEN")) std::filesystem::remove_all(map); }
};

// Built at first use, so a run filtered to the search benchmarks does not pay for the million
// lines of the other file.
Bestand& zoekbestand() {
    static Bestand b("zoeken", 50000, 0);
    return b;
}
Bestand& lijstbestand() {
    static Bestand b("lijst", 20000, 1000000);
    return b;
}

void Producten(benchmark::State& st) {
    auto& db = zoekbestand().db;
    for (auto _ : st) {
        auto t = tabel_opvragen_producten(db, "nummer 4711");
        if (!t || t->rows.empty()) st.SkipWithError("wrong answer");
    }
}

void ProductenPeer(benchmark::State& st) {
    auto& db = zoekbestand().db;
    for (auto _ : st) {
        auto s = db.prepare("SELECT ProductID, ProductCode, Omschrijving FROM producten LIMIT 40");
        while (*s->stap()) benchmark::DoNotOptimize(s->geheel(0));
    }
}

void ProductenLijst(benchmark::State& st) {
    auto& db = lijstbestand().db;
    // The period spans all the document dates of the fill, so no line falls outside it by date.
    Json args{{"vip", {{"van", "2026-01-01"}, {"tot", "2026-12-31"}}}};
    Json laatste;
    for (auto _ : st) {
        auto t = producten_lijst(db, args);
        if (!t) {
            st.SkipWithError(t.error().c_str());
            // Leaving the loop here keeps the failed result from being dereferenced below.
            break;
        }
        // The assignment also frees the previous reply, so that cost is part of the timing.
        laatste = std::move(*t);
        benchmark::DoNotOptimize(laatste);
    }
    // Counting waits until after the loop to stay untimed. The null test skips it when the first
    // call failed, as there is no reply to count then.
    if (!laatste.is_null() && bench_hulp::rijen_geteld(laatste) != 20000) st.SkipWithError("wrong answer");
}

void ProductenLijstPeer(benchmark::State& st) {
    auto& db = lijstbestand().db;
    for (auto _ : st) {
        // The LEFT JOIN keeps products without a group, so all 20000 rows are read.
        auto s = db.prepare(
            "SELECT p.ProductID, p.Omschrijving, IFNULL(g.Naam, '') FROM producten p "
            "LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID");
        while (*s->stap()) benchmark::DoNotOptimize(s->geheel(0));
    }
}

}  // namespace

BENCHMARK(Producten)->Unit(benchmark::kMillisecond);
BENCHMARK(ProductenPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(ProductenLijst)->Unit(benchmark::kMillisecond);
BENCHMARK(ProductenLijstPeer)->Unit(benchmark::kMillisecond);
