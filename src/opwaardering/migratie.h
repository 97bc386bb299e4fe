// Schema versions and the upgrade steps.
//
// The file's schema version lives in PRAGMA user_version: 39 is the newest this program
// knows; 2..38 are upgraded one step at a time inside one transaction; 1 and below is the
// older product's structure, which only the takeover turns into version 2.
//
// Every step takes the database from version N to N+1 inside the caller's transaction,
// ends with "PRAGMA user_version = N+1" and returns its report (a JSON object, the
// Stapverslag: "versie" and its counts, or "aantallen" and "meldingen"). Any failure ends
// the step at once with one text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/diensten.h"
#include "opwaardering/stap_haken.h"

namespace vz {

inline constexpr int SCHEMA_NIEUWSTE = 39;

// The payment methods' table (step 19 -> 20) and the Mollie tables (step 22 -> 23) as those
// steps make them; the completion step makes them by the same statements in a file that lacks
// them.
extern const std::string_view BETAALWIJZEN_V20;
extern const std::string_view MOLLIE_V23;

using Stapverslag = Json;
using Stap = Uitkomst<Stapverslag> (*)(Db&, const StapHaken&);

// The upgrade driver: safety copy, foreign keys off, every step in one transaction; after the
// commit the older product's keys move into `bos` (opwaardering/sleutels_uit_veldorix.h).
Uitkomst<void> database_bijwerken(Db& db, const StapHaken& haken, const Sleutelbos& bos);
// The runner: the steps from the current version up to 39, their reports in order.
Uitkomst<std::vector<Stapverslag>> migraties_uitvoeren(Db& db, const StapHaken& haken);
// The failure of reading the file's schema version (PRAGMA user_version): the file cannot say
// where it stands, so no step may run on it. The failure keeps the read's own kind and cause:
// only a read that found the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB) is one of damage,
// which the opening answers as a damaged file with its backup; a full disk, a disk error or a
// lock held past the busy wait is that, in the thread's language (oorzaak_tekst), and names no
// backup, since the file itself may well be sound.
Fout versie_onleesbaar(const Fout& e);
// The step that starts from this version (2..38), or nullptr.
Stap stap_vanaf(std::int64_t versie);
// The name of the safety copy: the extension of the file name replaced by
// "voor-<PROGRAMMA_VERSIE>.sqlite" (volgnummer 1) or "voor-<PROGRAMMA_VERSIE>-{n}.sqlite"
// (n = volgnummer >= 2, the version from vz/versie.h);
// a name without an extension gets it appended.
std::string kopie_pad_voor_bijwerken(const std::string& pad, int volgnummer);

// Step 1 -> 2 runs only from the takeover of legacy data.
Uitkomst<Stapverslag> migratie_v2_klanten(Db& db);
Uitkomst<Stapverslag> migratie_v3(Db& db);
Uitkomst<Stapverslag> migratie_v4(Db& db);
Uitkomst<Stapverslag> migratie_v5(Db& db);
Uitkomst<Stapverslag> migratie_v6(Db& db);
Uitkomst<Stapverslag> migratie_v7(Db& db);
Uitkomst<Stapverslag> migratie_v8(Db& db);
Uitkomst<Stapverslag> migratie_v9(Db& db);
Uitkomst<Stapverslag> migratie_v10(Db& db);
Uitkomst<Stapverslag> migratie_v11(Db& db);
Uitkomst<Stapverslag> migratie_v12(Db& db);
Uitkomst<Stapverslag> migratie_v13(Db& db);
Uitkomst<Stapverslag> migratie_v14(Db& db);
Uitkomst<Stapverslag> migratie_v15(Db& db);
Uitkomst<Stapverslag> migratie_v16(Db& db);
Uitkomst<Stapverslag> migratie_v17(Db& db);
Uitkomst<Stapverslag> migratie_v18(Db& db);
Uitkomst<Stapverslag> migratie_v19(Db& db);
Uitkomst<Stapverslag> migratie_v20(Db& db);
Uitkomst<Stapverslag> migratie_v21(Db& db);
Uitkomst<Stapverslag> migratie_v22(Db& db);
Uitkomst<Stapverslag> migratie_v23(Db& db);
Uitkomst<Stapverslag> migratie_v24(Db& db);
Uitkomst<Stapverslag> migratie_v25(Db& db);
Uitkomst<Stapverslag> migratie_v26(Db& db);
Uitkomst<Stapverslag> migratie_v27(Db& db);
Uitkomst<Stapverslag> migratie_v28(Db& db);
Uitkomst<Stapverslag> migratie_v29(Db& db);
Uitkomst<Stapverslag> migratie_v30(Db& db);
Uitkomst<Stapverslag> migratie_v31(Db& db);
Uitkomst<Stapverslag> migratie_v32(Db& db);
Uitkomst<Stapverslag> migratie_v33(Db& db);
Uitkomst<Stapverslag> migratie_v34(Db& db);
Uitkomst<Stapverslag> migratie_v35(Db& db, const StapHaken& haken);
Uitkomst<Stapverslag> migratie_v36(Db& db, const StapHaken& haken);
Uitkomst<Stapverslag> migratie_v37(Db& db);
Uitkomst<Stapverslag> migratie_gebruikers_email(Db& db);  // 37 -> 38
Uitkomst<Stapverslag> migratie_v39(Db& db);

}  // namespace vz
