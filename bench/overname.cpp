// Speed of a takeover of a large legacy source, against its peer in the same process: the
// upgrade of the same data from version 2 (database_openen), which runs the same steps but
// neither copies the tables nor repairs them. Each run happens in a child process, so that its
// peak memory (ru_maxrss) is its own; the longest silence between two progress reports is
// measured too.
//   Overnemen/D/K/B: D documents with 10 lines and a payment each, K customers, B MB of
//   customer attachments (100 KB each). The goals: 200 000 documents in at most 1.3 times the
//   upgrade and under 300 MB; 150 000 documents, 50 000 customers and 2 GB of attachments in
//   under 2 minutes and under 200 MB; progress at least every 2 s.
// VZ_BENCH_FACTUREN, a number of invoices beside the large administration's 100 000, sets every
// size in proportion (for a quick run; the goals are those of the sizes here).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "db/hulp.h"
#include "hulp.h"
#include "opwaardering/migratie.h"
#include "opwaardering/openen.h"
#include "opwaardering/schema.h"
#include "overname/kolomkaart.h"
#include "overname/overnemen.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

void moet(Uitkomst<void> r) {
    if (!r) throw std::runtime_error(r.error());
}

// The sources and copies of the run, removed when the program ends (the children end without
// their destructors).
fs::path werkmap() {
    static bench_hulp::Werkmap map{"overname"};
    return map.map;
}

// n rows into a legacy table: the named columns from their expression over i (1..n), every
// other NOT NULL column with the takeover's own default for its declared type.
void rijen_maken(Db& db, const std::string& tabel, std::int64_t n,
                 std::initializer_list<std::pair<const char*, std::string>> genoemd) {
    auto kolommen = schema_kolommen(db, "main", tabel);
    if (!kolommen) throw std::runtime_error(kolommen.error());
    std::string doel, bron;
    for (const auto& k : *kolommen) {
        std::string expr;
        for (const auto& [naam, e] : genoemd)
            if (k.naam == naam) expr = e;
        if (expr.empty() && (!k.niet_null || k.sleutel)) continue;
        if (expr.empty()) expr = standaardwaarde("", k.type);
        doel += (doel.empty() ? "" : ",") + sql_naam_quoten(k.naam);
        bron += (bron.empty() ? "" : ",") + expr;
    }
    moet(db.exec("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " + std::to_string(n) +
                 ") INSERT INTO " + sql_naam_quoten(tabel) + " (" + doel + ") SELECT " + bron + " FROM r"));
}

// The legacy source (made once per size).
std::string legacy_bron(std::int64_t documenten, std::int64_t klanten, std::int64_t bijlagen_mb) {
    const std::string pad = (werkmap() / ("bron-" + std::to_string(documenten) + "-" + std::to_string(klanten) + "-" +
                                          std::to_string(bijlagen_mb) + ".sqlite"))
                                .string();
    if (fs::exists(pad)) return pad;
    auto db = Db::openen(pad, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db) throw std::runtime_error(db.error());
    moet(db->exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN"));
    moet(db->exec(basisstructuur_sql()));
    if (auto f = vaste_tabellen_toepassen(*db); !f) throw std::runtime_error(f.error());
    const std::string k = std::to_string(klanten);
    rijen_maken(*db, "klanten", klanten, {{"KlantID", "i"}, {"Bedrijfsnaam", "'Klant ' || i"}, {"Adres", "'Markt ' || i"}});
    rijen_maken(*db, "cards", documenten,
                {{"CardsHandle", "i"}, {"MasterID", "i"}, {"CardID", "i"}, {"KlantID", "1 + i % " + k},
                 {"CompanyID", "1"}, {"CardDatum", "44000 + i % 1000"}, {"VervalDatum", "44030 + i % 1000"},
                 {"FullCardID", "'F' || i"}, {"OriginalCardID", "-1"}, {"TotaalBedragExclBTW", "100"},
                 {"TotaalBedragInclBTW", "121"}, {"OpenstaandBedrag", "CASE WHEN i % 3 = 0 THEN 0 ELSE 71 END"},
                 {"IsBedragReedsVoldaan", "i % 3 = 0"}, {"CardStatus", "CASE WHEN i % 3 = 0 THEN 1 ELSE 0 END"}});
    rijen_maken(*db, "cardlines", documenten * 10,
                {{"CardsHandle", "1 + (i - 1) / 10"}, {"SortOrder", "i % 10"}, {"ProductID", "-1"},
                 {"EenheidsBtwPercentage", "21"}, {"Hoeveelheid", "1"}, {"EenheidsPrijsExclBTW", "10"},
                 {"TotaalPrijsExclBTW", "10"}, {"TotaalPrijsInclBTW", "12.1"}, {"TotaalPrijsExclBTWzonderKorting", "10"},
                 {"TotaalPrijsInclBTWzonderKorting", "12.1"}, {"Omschrijving", "'regel ' || i"}});
    rijen_maken(*db, "cardpayments", documenten,
                {{"Cardshandle", "i"}, {"BedragVoldaan", "CASE WHEN i % 3 = 0 THEN 121 ELSE 50 END"},
                 {"DatumVoldaan", "45000"}, {"CreditMasterID", "-1"}});
    rijen_maken(*db, "company", 1, {{"CompanyID", "1"}, {"CompanyName", "'Bedrijf'"}});
    if (bijlagen_mb > 0)
        rijen_maken(*db, "attachments", bijlagen_mb * 10,
                    {{"KlantID", "1 + i % " + k}, {"Attachment", "randomblob(102400)"}, {"FileName", "'bijlage' || i || '.pdf'"}});
    moet(db->exec("COMMIT"));
    return pad;
}

// The same data at version 2, as the upgrade's peer starts from it.
std::string versie2(std::int64_t documenten, std::int64_t klanten) {
    const std::string pad =
        (werkmap() / ("v2-" + std::to_string(documenten) + "-" + std::to_string(klanten) + ".sqlite")).string();
    if (fs::exists(pad)) return pad;
    fs::copy_file(legacy_bron(documenten, klanten, 0), pad);
    auto db = Db::openen(pad);
    if (!db) throw std::runtime_error(db.error());
    moet(db->exec("PRAGMA foreign_keys = OFF; BEGIN"));
    if (auto r = migratie_v2_klanten(*db); !r) throw std::runtime_error(r.error());
    moet(db->exec("COMMIT"));
    return pad;
}

struct Meting {
    double seconden = 0, piek_mb = 0, stilte_s = 0;
    bool gelukt = false;
};

// Runs `werk` in a child; the child writes its longest silence into a pipe.
template <class F>
Meting in_kind(F werk) {
    int p[2];
    if (::pipe(p) != 0) throw std::runtime_error("pipe");
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        double stilte = -1;
        bool ok = werk(stilte);
        (void)!::write(p[1], &stilte, sizeof stilte);
        ::_exit(ok ? 0 : 1);
    }
    ::close(p[1]);
    Meting m;
    (void)!::read(p[0], &m.stilte_s, sizeof m.stilte_s);
    ::close(p[0]);
    int st = 0;
    rusage ru{};
    ::wait4(pid, &st, 0, &ru);
    m.seconden = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    m.piek_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    m.gelukt = WIFEXITED(st) && WEXITSTATUS(st) == 0;
    return m;
}

void melden(benchmark::State& st, const Meting& m) {
    if (!m.gelukt) st.SkipWithError("mislukt");
    st.SetIterationTime(m.seconden);
    st.counters["piekMB"] = m.piek_mb;
    if (m.stilte_s >= 0) st.counters["langsteStilteS"] = m.stilte_s;
}

void Overnemen(benchmark::State& st) {
    const std::string bron = legacy_bron(st.range(0), st.range(1), st.range(2));
    for (auto _ : st) {
        const std::string doel = (werkmap() / "doel.sqlite").string();
        melden(st, in_kind([&](double& stilte) {
                   auto vorige = std::chrono::steady_clock::now();
                   stilte = 0;
                   const bool stappen = std::getenv("VZ_BENCH_STAPPEN") != nullptr;
                   const auto begin = vorige;
                   auto v = gegevens_overnemen(bron, doel, [&](std::string_view tekst, float f) {
                       auto nu = std::chrono::steady_clock::now();
                       if (stappen)  // where the time goes, step by step
                           std::fprintf(stderr, "%8.2f s  %.3f  %.*s\n", std::chrono::duration<double>(nu - begin).count(),
                                        static_cast<double>(f), static_cast<int>(tekst.size()), tekst.data());
                       stilte = std::max(stilte, std::chrono::duration<double>(nu - vorige).count());
                       vorige = nu;
                   }, {}, Sleutelbos{SleutelbosSoort::bestand});
                   return v.has_value() && (*v)["fouten"].empty();
               }));
        for (const char* a : {"", "-wal", "-shm", "-journal"}) fs::remove(doel + a);
    }
}

void Bijwerken(benchmark::State& st) {
    const std::string bron = versie2(st.range(0), st.range(1));
    for (auto _ : st) {
        const std::string pad = (werkmap() / "bijwerken.sqlite").string();
        fs::remove(pad);
        fs::copy_file(bron, pad);
        melden(st, in_kind([&](double&) { return database_openen(pad).has_value(); }));
        for (const auto& e : fs::directory_iterator(werkmap()))
            if (e.path().filename().string().starts_with("bijwerken")) fs::remove(e.path());
    }
}

// A size of the defaults above as VZ_BENCH_FACTUREN sets it: in proportion, at least 1 where
// the default has any.
std::int64_t maat(std::int64_t n) {
    const char* f = std::getenv("VZ_BENCH_FACTUREN");
    if (!f || std::atol(f) <= 0 || n == 0) return n;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(n) * (std::atol(f) / 100000.0)));
}

}  // namespace

BENCHMARK(Overnemen)->Args({maat(2000), maat(1000), 0})->Args({maat(200000), maat(1000), 0})
    ->Args({maat(150000), maat(50000), maat(2048)})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Bijwerken)->Args({maat(2000), maat(1000)})->Args({maat(200000), maat(1000)})->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kSecond);
