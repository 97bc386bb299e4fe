// The support copy: with the user's permission a scrubbed, compacted and zipped copy of the
// open database goes to the maker's support through the maker's mail service.
//
// Scrubbed in the copy, never in the database itself: every text or blob in a column named
// token, apikey, password, smtppassword, wifiwachtwoord or sleuteluitveldorix (any table,
// name compared in lower case) and sleutel of offerteakkoord becomes ''; every user's
// password becomes a marker no password matches; the notes vault's salts and keys become
// random bytes of the same length. Then VACUUM (secure_delete on), so no freed page keeps an
// old value. The working file lives in the program's private temporary folder and is removed
// on every road; the zip exists only in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

struct SupportKopie {
    std::string zipnaam;
    std::vector<std::uint8_t> zip;
    std::uint64_t grootte = 0;  // of the scrubbed copy
};

// The copy routine, under the state lock: `stempel` is the start time "%Y-%m-%d-%H%M".
Uitkomst<SupportKopie> support_kopie_maken(Db& db, const std::string& databasepad, const std::string& stempel);

// backup_support_sturen.
void registreer_backup(ArmRegister& r);

}  // namespace vz
