// The upgrade driver and the migration runner.
//
// The driver takes a compacted safety copy of the file (VACUUM INTO) before anything changes,
// switches foreign-key enforcement off (steps rebuild tables that others reference) and runs
// every step in one deferred transaction, so that the file ends either at the newest version
// or exactly as it was. The runner only walks the step table; each step sets the version to
// its own target, which is what moves the loop on.
#include "opwaardering/migratie.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "opwaardering/hulp.h"
#include "opwaardering/sleutels_uit_veldorix.h"
#include "platform/schrijven.h"
#include "platform/sleutelbos.h"
#include "vz/versie.h"

namespace vz {

namespace {

// Steps by the version they start from (2..38). Only the users' and the schedules' steps
// call work of other subsystems; the rest take the file alone.
template <Uitkomst<Stapverslag> (*F)(Db&)>
Uitkomst<Stapverslag> alleen(Db& db, const StapHaken&) {
    return F(db);
}

constexpr std::array<Stap, 37> STAPPEN = {
    alleen<migratie_v3>,  alleen<migratie_v4>,  alleen<migratie_v5>,  alleen<migratie_v6>,
    alleen<migratie_v7>,  alleen<migratie_v8>,  alleen<migratie_v9>,  alleen<migratie_v10>,
    alleen<migratie_v11>, alleen<migratie_v12>, alleen<migratie_v13>, alleen<migratie_v14>,
    alleen<migratie_v15>, alleen<migratie_v16>, alleen<migratie_v17>, alleen<migratie_v18>,
    alleen<migratie_v19>, alleen<migratie_v20>, alleen<migratie_v21>, alleen<migratie_v22>,
    alleen<migratie_v23>, alleen<migratie_v24>, alleen<migratie_v25>, alleen<migratie_v26>,
    alleen<migratie_v27>, alleen<migratie_v28>, alleen<migratie_v29>, alleen<migratie_v30>,
    alleen<migratie_v31>, alleen<migratie_v32>, alleen<migratie_v33>, alleen<migratie_v34>,
    migratie_v35,         migratie_v36,         alleen<migratie_v37>, alleen<migratie_gebruikers_email>,
    alleen<migratie_v39>,
};
static_assert(STAPPEN.size() == SCHEMA_NIEUWSTE - 2);

bool bestaat(const std::string& pad) {
    struct stat st;
    return ::lstat(pad.c_str(), &st) == 0;
}

std::string fout_bijwerken(const std::string& e) {
    return "Database bijwerken naar versie " + std::to_string(SCHEMA_NIEUWSTE) + ": " + e;
}

enum class Kopie { goed, andere_versie, beschadigd };

// Whether SQLite reads the copy through and finds it whole, and at version `versie`.
Kopie kopie_toetsen(const std::string& pad, std::int64_t versie) {
    bool heel = false;
    sqlite3* k = nullptr;
    bool goed = false;
    if (sqlite3_open_v2(pad.c_str(), &k, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        auto uitslag = heelheid_lezen(k);
        heel = uitslag && *uitslag == "ok";
        sqlite3_stmt* s = nullptr;
        if (heel && sqlite3_prepare_v2(k, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            goed = sqlite3_column_int64(s, 0) == versie;
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(k);
    return goed ? Kopie::goed : heel ? Kopie::andere_versie : Kopie::beschadigd;
}

void weg(const std::string& pad) {
    for (const char* achter : {"", "-journal", "-wal", "-shm"}) ::unlink((pad + achter).c_str());
}

// The copy is written under a temporary name and renamed only once it is whole and synced,
// so a stop halfway leaves no half copy under the plain name; that leftover goes at the next
// attempt. A whole copy of the same version from an attempt that did not finish serves again
// instead of a further full-size copy.
Uitkomst<void> veiligheidskopie_maken(Db& db, const std::string& pad, std::int64_t versie, const StapHaken& haken) {
    std::string kopie = kopie_pad_voor_bijwerken(pad, 1);
    const std::string tijdelijk = kopie + ".bezig";
    weg(tijdelijk);
    // A damaged copy holds nothing the file itself does not: the new one takes its place.
    for (int n = 1; bestaat(kopie); kopie = kopie_pad_voor_bijwerken(pad, ++n)) {
        Kopie k = kopie_toetsen(kopie, versie);
        if (k == Kopie::goed) return gelukt();
        if (k == Kopie::beschadigd) {
            weg(kopie);  // with any journal of it, which would otherwise be played into the new copy
            break;
        }
    }
    if (haken.voor_veiligheidskopie) haken.voor_veiligheidskopie(tijdelijk);
    auto r = db.uitvoeren("VACUUM INTO ?1", tijdelijk);
    int e = r ? atomisch_plaatsen(tijdelijk, kopie, 0600) : 0;
    if (!r || e != 0) {
        weg(tijdelijk);
        // A full or failing disk is said in the user's language; the frame stays as it is.
        return fout("Kopie maken vóór het bijwerken van de database: " +
                    (r ? schrijffout_reden(e) : schrijffout_reden(r.error())));
    }
    return gelukt();
}

}  // namespace

std::string kopie_pad_voor_bijwerken(const std::string& pad, int volgnummer) {
    size_t schuine = pad.find_last_of('/');
    size_t naam_begin = schuine == std::string::npos ? 0 : schuine + 1;
    size_t punt = pad.find_last_of('.');
    std::string stam = (punt != std::string::npos && punt > naam_begin) ? pad.substr(0, punt) : pad;
    std::string ext = std::string("voor-") + PROGRAMMA_VERSIE;
    if (volgnummer > 1) ext += "-" + std::to_string(volgnummer);
    return stam + "." + ext + ".sqlite";
}

Fout versie_onleesbaar(const Fout& e) {
    return zelfde_soort("PRAGMA user_version: " + oorzaak_tekst(sqlite_oorzaak(e)).value_or(e.tekst()), e);
}

Stap stap_vanaf(std::int64_t versie) {
    if (versie < 2 || versie >= SCHEMA_NIEUWSTE) return nullptr;
    return STAPPEN[static_cast<size_t>(versie - 2)];
}

Uitkomst<std::vector<Stapverslag>> migraties_uitvoeren(Db& db, const StapHaken& haken) {
    std::vector<Stapverslag> verslagen;
    for (;;) {
        auto v = geheel_lezen(db, "PRAGMA user_version");
        // A version that cannot be read is no end of the steps: what ran so far is not kept.
        if (!v) return fout(versie_onleesbaar(v.error()));
        if (*v < 2 || *v >= SCHEMA_NIEUWSTE) return verslagen;
        auto verslag = STAPPEN[static_cast<size_t>(*v - 2)](db, haken);
        if (!verslag) return fout(verslag.error());
        verslagen.push_back(std::move(*verslag));
    }
}

Uitkomst<void> database_bijwerken(Db& db, const StapHaken& haken, const Sleutelbos& bos) {
    auto v = geheel_lezen(db, "PRAGMA user_version");
    if (!v) {
        const Fout f = versie_onleesbaar(v.error());
        return fout_als(fout_bijwerken(f), f);
    }
    if (*v < 2 || *v > SCHEMA_NIEUWSTE - 1) return gelukt();

    // What the disk answered is told from here on, not what an earlier write met.
    Db::draad_opslagfout_wissen();
    auto reden = [&](const Fout& f) {
        const Fout r = schijfreden(f);
        return zelfde_soort(fout_bijwerken(r), r);
    };
    const char* bestand = sqlite3_db_filename(db.ruw(), "main");
    if (bestand && *bestand) {
        if (auto r = veiligheidskopie_maken(db, bestand, *v, haken); !r) return r;
    }

    if (auto r = db.exec("PRAGMA foreign_keys = OFF"); !r) return r;
    auto sleutels_aan = [&] { (void)db.exec("PRAGMA foreign_keys = ON"); };

    if (auto r = db.exec("BEGIN DEFERRED"); !r) {
        sleutels_aan();
        return fout(reden(r.error()));
    }
    auto stappen = migraties_uitvoeren(db, haken);
    if (!stappen) {
        if (db.in_transactie()) (void)db.exec("ROLLBACK");
        db.cache_legen();
        sleutels_aan();
        return fout(reden(stappen.error()));
    }
    auto commit = db.exec("COMMIT");
    if (db.in_transactie()) (void)db.exec("ROLLBACK");
    db.cache_legen();
    sleutels_aan();
    if (!commit) return fout(reden(commit.error()));
    // Plain-text keys leave the file as soon as the upgrade that copied them is committed; a key
    // the store does not take stays in its column and is moved by its module on first use.
    (void)oude_sleutels_naar_kluis(db, [&bos](std::string_view doel, std::string_view geheim) {
        return sleutelbos_bewaren(bos, doel, geheim);
    });
    return gelukt();
}

}  // namespace vz
