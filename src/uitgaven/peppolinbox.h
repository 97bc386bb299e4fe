// The Peppol inbox: table `peppolinbox`, one row per message the access point delivered for
// an own company, holding the UBL document's bytes and its main invoice fields.
//
// The fetch stores every message it downloads here before it confirms it at the access
// point, so a message is never lost; it asks first which ids are stored already, so a
// message is never stored twice (the MessageID index is unique only in a new database: the
// store looks before it inserts). A document that is not XML is stored all the same as
// "ONLEESBAAR", so that it is confirmed and does not come back forever.
//
// A database may lack the table: each operation asks first whether it is there (a question
// that fails is a failure, never "missing"). Database failures are "Inkoopfactuur: " and SQLite's text. Everything
// runs on the caller's connection under the caller's lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// "Inkoopfactuur: " and the database's text.
std::string inkoopfactuur_dbfout(std::string_view fout);

// Stores one received message (`inhoud`: the UBL document in Base64, white space allowed;
// `ontvangen`: the list's "created" value, of any JSON type). {nieuw: true, id} for a new
// row, {nieuw: false} when that MessageID is stored already, or a message.
Uitkomst<Json> peppolinbox_opslaan(Db& db, std::int64_t bedrijf, std::string_view bericht, std::string_view afzender,
                                   const Json& ontvangen, std::string_view inhoud);

// For the given ids that have a row: {id: confirmed?}; an empty object without the table.
Uitkomst<Json> peppolinbox_bevestigd(Db& db, const std::vector<std::string>& berichten);

// Marks the message confirmed at the access point; nothing without the table.
Uitkomst<void> peppolinbox_bevestigen(Db& db, std::string_view bericht);

// The opdracht `peppolinbox`: every row as a `PeppolInboxRij`, newest first.
Uitkomst<Json> peppolinbox_lijst(Db& db);

// "Er is geen PEPPOL-inbox." in the thread's language.
std::string geen_peppolinbox_tekst();

}  // namespace vz
