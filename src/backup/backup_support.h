// The support copy: with the user's permission a scrubbed, compacted and zipped copy of the
// open database goes to the maker's support through the maker's mail service.
//
// Scrubbed in the copy, never in the database itself: every text or blob in a column named
// token, apikey, password, smtppassword, wifiwachtwoord or sleuteluitveldorix (any table,
// name compared in lower case) and sleutel of offerteakkoord becomes ''; every user's
// password becomes a marker no password matches; the notes vault's salts and keys become
// random bytes of the same length, all with secure_delete on. Then the scrubbed copy is
// compacted into a second file (VACUUM INTO), which holds only live rows: no freed page keeps
// an old value.
//
// The state lock is held only for the VACUUM INTO of the open database (the copy written
// without a sync: it is thrown away on any failure): the scrubbing, the check (beside the
// compaction, both only reading the scrubbed copy), the compaction and the zip (the shared
// zip writer, on several threads) work on the copy alone, while other opdrachten go on.
// Each copy gets a folder of its own (mkdtemp, 0700) in the program's private temporary folder,
// so two copies started in the same minute never share a path; the folder is removed on every
// road and the zip exists only in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

struct SupportKopie {
    std::string zipnaam;
    std::vector<std::uint8_t> zip;
    std::uint64_t grootte = 0;  // of the scrubbed copy
};

// Called after each step of the copy with its name: "kopie" (the copy made, lock already
// released), "schrobben", "comprimeren" (the compacted copy, the check passed), "zip". A
// failure it answers ends the copy as a failure of that step would; without it nothing is
// called.
using SupportStap = std::function<Uitkomst<void>(std::string_view stap)>;

// The copy routine of the open database `staat` (it takes the state lock itself, for the
// VACUUM INTO only): `stempel` is the start time "%Y-%m-%d-%H%M".
Uitkomst<SupportKopie> support_kopie_maken(DatabaseStaat& staat, const std::string& stempel,
                                           const SupportStap& na_stap = {});

// backup_support_sturen.
void registreer_backup(ArmRegister& r);

}  // namespace vz
