// The vault opdrachten: status, unlocking and locking, setting, changing and removing the
// code, a new recovery code, the settings (auto-lock minutes, access per workstation) and the
// audit log.
//
// The notes dispatcher (aantekeningen_opdracht.h) has read the vault row and checked the
// caller's access before any of these runs. The handlers that check a code derive a key of
// 600000 rounds: they read the vault row under the database lock, derive without it, and take
// the lock again to use the key, after reading the row once more; when its keys changed in
// between (somebody set, changed or removed the code meanwhile) they start over. So a
// derivation never holds up the other requests on the database.
//
// Setting the first code and removing the code rewrite every note and version in one
// transaction with secure_delete on (its former value restored afterwards) and truncate the
// write-ahead log after the commit, so no old page keeps the former form of the notes. On any
// failure (also a random source that gives nothing: "geen willekeur beschikbaar") every row
// stays as it was and no session is closed.
#pragma once

#include <cstdint>
#include <string>

#include "aantekeningen/aantekeningkluis.h"
#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

// "Deze werkplek heeft geen toegang tot de aantekeningen. …" in the thread's language.
std::string kluis_geen_toegang_tekst();

// The status object of the caller (counts as use of its open vault).
Json kluis_status(const Beveiliging& b, std::string_view pad, const Aanroeper& wie, KluisMoment nu);
// The same after reading the row again, under the lock the caller holds.
Uitkomst<Json> kluis_status_lezen(Db& db, const Opdracht& op);

// The handlers that take the database lock themselves (they derive keys without it).
Uitkomst<Json> kluis_ontgrendelen(Opdracht& op);
Uitkomst<Json> kluis_code(Opdracht& op);
Uitkomst<Json> kluis_herstelcode(Opdracht& op);
Uitkomst<Json> kluis_code_uit(Opdracht& op);
// The caller's session forgets its key; the status follows. Takes the lock itself.
Uitkomst<Json> kluis_vergrendelen(Opdracht& op);

// Under the lock the caller holds.
Uitkomst<Json> kluis_instellingen(Db& db, const Opdracht& op);
Uitkomst<Json> kluis_logboek(Db& db);

// Rewrites every row of `aantekeningen` and `aantekeningversies`: opened with `oud` where
// sealed, then sealed under `nieuw` (or plain without it). The number of rows, or a failure
// ("versleuteld zonder sleutel", "Een aantekening kan niet ontsleuteld worden (beschadigd?).",
// "geen willekeur beschikbaar", a database error). Opens no transaction: the caller's.
Uitkomst<std::int64_t> aantekeningen_versleutelen(Db& db, const KluisSleutel* oud, const KluisSleutel* nieuw);

// Runs werk(db) in one transaction with secure_delete on; restores secure_delete in every
// case and truncates the write-ahead log after a commit. Whatever removes or rewrites note
// content goes through here.
template <class F>
auto veilig_herschrijven(Db& db, F&& werk) -> decltype(werk(db));

// --- implementation of the template

Uitkomst<std::int64_t> secure_delete_aan(Db& db);
void secure_delete_terug(Db& db, std::int64_t waarde);
void wal_inkorten(Db& db);

template <class F>
auto veilig_herschrijven(Db& db, F&& werk) -> decltype(werk(db)) {
    auto oud = secure_delete_aan(db);
    if (!oud) return fout(oud.error());
    auto uitkomst = [&]() -> decltype(werk(db)) {
        Transactie tx(db);
        if (tx.beginfout()) return fout(*tx.beginfout());
        auto r = werk(db);
        if (!r) return r;
        if (auto c = tx.commit(); !c) return fout(c.error());
        return r;
    }();
    secure_delete_terug(db, *oud);
    if (uitkomst) wal_inkorten(db);
    return uitkomst;
}

}  // namespace vz
