// The Peppol key of each own company, and the company details Peppol needs.
//
// A key never lives in the database: it lives in the credential store of the computer that
// holds the database, under "VELDORIX ZEV PEPPOL <SleutelID>", where `SleutelID` is a random
// id kept in table `peppol` (one row per company that ever had a key). A key that older
// data left in plain text in `peppol`.`SleutelUitVeldorix` moves into the store the first
// time it is read, and the column becomes NULL. Removing a key keeps the row and its
// `SleutelID`, so a later key lands under the same name.
//
// The readers run on the caller's connection under the caller's lock, with the keys read from
// the credential store before it. The two opdrachten that ask the access point
// (`peppol_controleren`, `peppol_opslaan`) take the database state themselves: they read under
// the lock, release it for the request and the credential store, and lock again to store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/slot.h"
#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"

namespace vz {

// The display name of an own company in SQL over `company k`: CompanyName, else VolledigeNaam.
#define PEPPOL_BEDRIJFSNAAM_SQL                                                                           \
    "TRIM(CASE WHEN TRIM(IFNULL(k.CompanyName, '')) <> '' THEN k.CompanyName ELSE IFNULL(k.VolledigeNaam, " \
    "'') END)"

// One own company as the Peppol parts see it.
struct PeppolBedrijf {
    std::int64_t id = 0;
    std::string naam;                    // CompanyName, else VolledigeNaam, trimmed
    std::string btw;                     // BTWnr trimmed
    std::vector<std::string> ontbreekt;  // missing details, in the thread's language
};

// The credential-store target of a SleutelID.
std::string peppol_sleutel_doel(std::string_view sleutel_id);

// The keys are read from the credential store (which may wait for its user to unlock it)
// without the state lock, for the companies chosen, before the work under the lock that uses
// them: peppol_sleutels_voorlezen takes the lock itself for the database's part only. A key that
// the file still holds in `SleutelUitVeldorix` moves into the store there, once (sleutel_overnemen:
// a key the user saves meanwhile wins).
// The companies: those named, or (nothing) every one with a Peppol row.
Uitkomst<VoorgelezenSleutels> peppol_sleutels_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                        std::optional<std::vector<std::int64_t>> bedrijven = std::nullopt);
// The key of the company of a document (none when the document or its company is gone).
Uitkomst<VoorgelezenSleutels> peppol_documentsleutel_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                               std::int64_t handle);

// Under the state lock: the company's key (trimmed) as read beforehand, nothing when there is
// none, or a message. A key the file still holds is that key (the next read before the lock
// moves it).
Uitkomst<std::optional<std::string>> peppol_sleutel_lezen(Db& db, const VoorgelezenSleutels& vooraf,
                                                          std::int64_t bedrijf);

// The company's SleutelID; makes the row with a fresh one when there is none.
Uitkomst<std::string> peppol_sleutel_id(Db& db, std::int64_t bedrijf);

// All own companies by CompanyID, and one of them ("Dit bedrijf bestaat niet (meer).").
Uitkomst<std::vector<PeppolBedrijf>> peppol_bedrijven_lezen(Db& db);
Uitkomst<PeppolBedrijf> peppol_bedrijf_lezen(Db& db, std::int64_t bedrijf);

// The labels of what is missing or wrong, in order (VAT number first).
std::vector<std::string> bedrijfsgegevens_controleren(std::string_view btw, std::string_view bedrijfsnaam,
                                                      std::string_view volledige_naam, std::string_view adres,
                                                      std::string_view postcode, std::string_view woonplaats);

// Asks the access point whom the key belongs to: {organisatie, handelsnaam}, or a message.
// Refuses an incomplete company before any request. Needs no database.
Uitkomst<Json> peppol_sleutel_controleren(const PeppolBedrijf& bedrijf, std::string_view sleutel);

// Lower case, without "b.v." and "n.v.", "&" as "en", white space collapsed to one blank.
std::string naam_vergelijkvorm(std::string_view naam);

// The keys the inbox fetch uses: one per distinct key, under the lowest CompanyID; empty
// without table `peppol` or `peppolinbox`.
struct PeppolInboxSleutel {
    std::int64_t bedrijf = 0;
    std::string naam;
    std::string sleutel;
};
Uitkomst<std::vector<PeppolInboxSleutel>> peppol_inboxsleutels(Db& db, const VoorgelezenSleutels& vooraf);

// The opdrachten. `peppol_instellingen` and `peppolinbox_ingesteld` run under the caller's
// lock with every company's key read beforehand; the other two take the state lock
// themselves, never across a request nor a call of the credential store.
Uitkomst<Json> peppol_instellingen(Db& db, const VoorgelezenSleutels& vooraf);
Uitkomst<Json> peppolinbox_ingesteld(Db& db, const VoorgelezenSleutels& vooraf);
Uitkomst<Json> peppol_controleren(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t bedrijf);
Uitkomst<Json> peppol_opslaan(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t bedrijf,
                              std::string_view sleutel);

}  // namespace vz
