// Speed of the notes vault. Goals, each against a peer in the same run:
//   Ontgrendelen   an unlock through the dispatcher (row read, one derivation at the stored
//                  600000 rounds, key kept, status): at most 1.1 × Pbkdf2Kaal, one bare
//                  derivation at that count;
//   Verzegelen     the sealing part of the first code on 20 000 notes and versions (secure
//                  delete on, every row opened and sealed, the vault row and the log written
//                  in one transaction, the write-ahead log truncated): at most 3 × KaleUpdate,
//                  the same rows set to random blobs of the same size in one transaction;
//   EersteCode     the whole opdracht `aantekeningen_code` on those rows, both derivations
//                  included: under 3 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "aantekeningen/aantekeningen_opdracht.h"
#include "aantekeningen/aantekeningkluis.h"
#include "aantekeningen/kluis_opdrachten.h"
#include "db/staat.h"
#include "hulp.h"

using namespace vz;
using namespace vz::bench_hulp;

namespace {

// Times unlocking and sealing of the notes vault beside a bare derivation and a bare update. Apart
// from the bare derivation, the benches share one database, filled once with plain notes and no
// code, and each of them counts on finding it so. A bench that seals rows or writes a vault row
// therefore puts that state back itself, outside the timing. KaleUpdate needs it most, since it
// reads the plain text columns to know what to write.
constexpr int NOTITIES = 10000, VERSIES = 10000;
const Aanroeper WIE{"venster", "Anna"};
const std::string CODE = "een zin als code";

struct Omgeving {
    Werkmap map{"aantekeningkluis"};
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Omgeving() {
        const std::string pad = (map.map / "kluis.sqlite").string();
        zeker(database_nieuw_maken(pad));
        Db db = zeker(Db::openen(pad));
        // SQLite keeps this setting per connection and ignores it inside a transaction, so it
        // comes before Transactie.
        zeker(db.exec("PRAGMA foreign_keys = ON"));
        // A bare {} cannot pass through make_unique, hence new. The connection moves in here, so
        // from now on only staat->db may be used.
        staat.reset(new DatabaseStaat{pad, std::move(db), {}, nullptr, {}});
        registreer_aantekeningen(arms);
        Db& d = staat->db;
        Transactie t(d);
        zeker(d.exec("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Jansen BV')"));
        // A piece of SQL, not a value: n is filled in per row, so row 7 reads 'Afspraak 7: ...'.
        const std::string tekst =
            "'<p>Afspraak ' || n || ': <b>allergie</b> voor penicilline, controle over zes weken; de klant belt zelf "
            "terug als de klachten aanhouden. Medicatie: 2 x daags, na het eten.</p><ul><li>bloeddruk</li><li>gewicht"
            "</li></ul>'";
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(NOTITIES) +
                     ") INSERT INTO aantekeningen (KlantID, Moment, Soort, Titel, Tekst, Aangemaakt, Gewijzigd) SELECT 1, "
                     "'2026-03-04 10:15', 'Sessie', 'Consult ' || n, " +
                     tekst + ", '2026-03-04 10:15:00', '2026-03-04 10:15:00' FROM r"));
        // Version n belongs to note n. This leans on the notes above having ids 1 to 10000, so
        // they go in first and VERSIES may not exceed NOTITIES.
        zeker(d.exec("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
                     std::to_string(VERSIES) +
                     ") INSERT INTO aantekeningversies (AantekeningID, Moment, Soort, Titel, Tekst, Gewijzigd, Vervangen) "
                     "SELECT n, '2026-03-04 10:15', 'Sessie', 'Consult ' || n, " +
                     tekst + ", '2026-03-04 10:15:00', '2026-03-05 10:15:00' FROM r"));
        zeker(t.commit());
        zeker(d.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    Json vraag(std::string_view naam, const Json& args) {
        return zeker(opdracht_uitvoeren(arms, diensten, *staat, WIE, naam, args));
    }
    // Back to plain notes and no code, without a code check (outside the timing).
    void terug(const KluisSleutel& k) {
        Db& d = staat->db;
        Transactie t(d);
        // k must be the key that sealed the rows. Unsealing and clearing the vault row share one
        // transaction, so a failure cannot leave sealed rows without the row that holds their key.
        zeker(aantekeningen_versleutelen(d, &k, nullptr));
        zeker(d.exec("UPDATE aantekeningbeveiliging SET Zout = NULL, Sleutel = NULL, HerstelZout = NULL, "
                     "Herstel = NULL, Sinds = NULL WHERE ID = 1"));
        zeker(t.commit());
        // Comes after the commit: a key kept in memory for this path would otherwise outlast the
        // code it belongs to.
        kluis_alles_sluiten(staat->pad);
    }
};

// Built at the first call, which the benches make before their loop, so the fill is not timed.
Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void Pbkdf2Kaal(benchmark::State& state) {
    const Bytes zout(16, 7);
    for (auto _ : state) benchmark::DoNotOptimize(pbkdf2_sha256(CODE, zout, KLUIS_RONDES, 32));
}

void Ontgrendelen(benchmark::State& state) {
    Omgeving& o = omgeving();
    // A vault of 600000 rounds without the cost of sealing the notes: only the row matters here.
    KluisSleutel k;
    zeker(willekeurige_bytes(k.bytes()));
    const Bytes zout(16, 1), hzout(16, 2);
    // The same notes key is wrapped twice, under the code and under the recovery code, each with
    // its own salt and label. KLUIS_RONDES must equal the 600000 written in the row below, or the
    // unlock derives another key and fails.
    const Bytes s = zeker(kluis_inpakken(kluis_afleiden(CODE, zout, KLUIS_RONDES), LABEL_SLEUTEL, k));
    const Bytes h = zeker(kluis_inpakken(kluis_afleiden("AAAA", hzout, KLUIS_RONDES), LABEL_HERSTEL, k));
    zeker(o.staat->db.uitvoeren(
        "UPDATE aantekeningbeveiliging SET Iteraties = 600000, Zout = ?1, Sleutel = ?2, HerstelZout = ?3, Herstel = ?4 "
        "WHERE ID = 1",
        Blob{zout}, Blob{s}, Blob{hzout}, Blob{h}));
    for (auto _ : state) {
        Json r = o.vraag("aantekeningen_ontgrendel", {{"code", CODE}});
        if (r["open"] != true) state.SkipWithError("not opened");
    }
    // No note was sealed with k, so clearing the row is enough and terug is not needed.
    zeker(o.staat->db.exec("UPDATE aantekeningbeveiliging SET Zout = NULL, Sleutel = NULL, HerstelZout = NULL, "
                           "Herstel = NULL WHERE ID = 1"));
    kluis_alles_sluiten(o.staat->pad);
}

void Verzegelen(benchmark::State& state) {
    Omgeving& o = omgeving();
    Db& d = o.staat->db;
    KluisSleutel k;
    zeker(willekeurige_bytes(k.bytes()));
    // Fixed bytes for salt and wrapped key: nothing unlocks with them here, so no derivation
    // enters the timing, and k itself stays at hand for terug.
    const Bytes zout(16, 1), blob(60, 3);
    std::int64_t rijen = 0;
    for (auto _ : state) {
        rijen = zeker(veilig_herschrijven(d, [&](Db& db) -> Uitkomst<std::int64_t> {
            auto n = aantekeningen_versleutelen(db, nullptr, &k);
            if (!n) return n;
            if (auto r = db.uitvoeren(
                    "UPDATE aantekeningbeveiliging SET Iteraties = 600000, Zout = ?1, Sleutel = ?2, HerstelZout = ?1, "
                    "Herstel = ?2, Sinds = strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') WHERE ID = 1",
                    Blob{zout}, Blob{blob});
                !r)
                return fout(r.error());
            if (auto r = aantekeninglogboek_schrijven(db, "Anna", "versleuteld", std::nullopt, std::nullopt, ""); !r)
                return fout(r.error());
            return n;
        }));
        // Each round must start from plain rows, so the undo runs with the clock stopped. The
        // truncation belongs to it: the undo's pages would otherwise still fill the log when the
        // next round starts.
        state.PauseTiming();
        o.terug(k);
        zeker(d.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        state.ResumeTiming();
    }
    state.counters["rijen"] = static_cast<double>(rijen);
}

void KaleUpdate(benchmark::State& state) {
    Omgeving& o = omgeving();
    Db& d = o.staat->db;
    struct Rij {
        std::int64_t id;
        std::string soort, titel, tekst;
        Bytes blob;
    };
    std::vector<Rij> notities, versies;
    for (auto [tabel, lijst] : {std::pair{"aantekeningen", &notities}, std::pair{"aantekeningversies", &versies}}) {
        auto s = zeker(d.prepare(std::string("SELECT ID, Soort, Titel, Tekst FROM ") + tabel));
        while (zeker(s.stap())) {
            // Lengths are in bytes. For 'Sessie' and 'Consult 1' with a text of T bytes, the blob
            // below gets 12 + 22 + 6 + 9 + T + 16 = T + 65 bytes.
            Rij r{s.geheel(0), s.tekst(1), s.tekst(2), s.tekst(3), {}};
            // As long as the sealed form would be: nonce, the JSON object, tag.
            r.blob = zeker(willekeurige_bytes(12 + 22 + r.soort.size() + r.titel.size() + r.tekst.size() + 16));
            lijst->push_back(std::move(r));
        }
    }
    for (auto _ : state) {
        Transactie t(d);
        for (auto [tabel, lijst] : {std::pair{"aantekeningen", &notities}, std::pair{"aantekeningversies", &versies}}) {
            auto u = zeker(d.prepare(std::string("UPDATE ") + tabel +
                                     " SET Soort = '', Titel = '', Tekst = '', Geheim = ?2 WHERE ID = ?1"));
            for (const Rij& r : *lijst) {
                u.opnieuw().bind(1, r.id).bind(2, Blob{r.blob});
                zeker(u.uitvoeren());
            }
        }
        zeker(t.commit());
        state.PauseTiming();
        {
            // A transaction of its own, ended before the checkpoint, which SQLite refuses while
            // this connection is still writing.
            Transactie terug(d);
            for (auto [tabel, lijst] :
                 {std::pair{"aantekeningen", &notities}, std::pair{"aantekeningversies", &versies}}) {
                auto u = zeker(d.prepare(std::string("UPDATE ") + tabel +
                                         " SET Soort = ?2, Titel = ?3, Tekst = ?4, Geheim = NULL WHERE ID = ?1"));
                for (const Rij& r : *lijst) {
                    u.opnieuw().binden(r.id, r.soort, r.titel, r.tekst);
                    zeker(u.uitvoeren());
                }
            }
            zeker(terug.commit());
        }
        zeker(d.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        state.ResumeTiming();
    }
}

void EersteCode(benchmark::State& state) {
    Omgeving& o = omgeving();
    for (auto _ : state) {
        Json r = o.vraag("aantekeningen_code", {{"nieuw", CODE}});
        state.PauseTiming();
        if (r["omgezet"] != NOTITIES + VERSIES) state.SkipWithError("not every row sealed");
        // The answer is not used for the key; it is got back by reading the vault row and checking
        // CODE against it. This must precede terug, which needs the key and then wipes that row.
        const KluisSleutel k = zeker(kluis_foute_code_rem(zeker(kluis_beveiliging_lezen(o.staat->db)), o.staat->pad,
                                                          CODE, std::nullopt, o.diensten.klok));
        o.terug(k);
        state.ResumeTiming();
    }
}

}  // namespace

// Fixed counts, because the library picks its own from the timed part alone and would not see what
// the paused undo costs.
BENCHMARK(Pbkdf2Kaal)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Ontgrendelen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(KaleUpdate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Verzegelen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EersteCode)->Unit(benchmark::kMillisecond)->Iterations(2);
