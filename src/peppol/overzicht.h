// The PEPPOL overview: everything that went out (sendings and refused attempts) and came in
// over Peppol, read from the database only; no request to the access point.
#pragma once

#include <cstdint>
#include <optional>

#include "db/db.h"
#include "gebruikers/rechten.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"

namespace vz {

// {uit, in, ingesteld, bedrijven}: the reply of `peppol_overzicht` before the rights filter.
// `uit` is newest first; a failed sending that went out again later is `opgelost`. Whether
// Peppol is set up (`ingesteld`) comes from the keys read before the lock
// (peppol_sleutels_voorlezen).
Uitkomst<Json> peppol_overzicht(Db& db, const VoorgelezenSleutels& vooraf);

// The same reply as a written answer (kern/jsontekst.h), the lists in `verborgen` left empty
// with their "…Verborgen" true: byte for byte the text of peppol_overzicht_filteren's tree.
// With `eerste`, the tab's first screenful: `uit` holds only the first that many rows of the
// whole list's `uit` (the same rows, `opgelost` included), and with `totalen` true
// "uitTotalen" {aantal, mislukt} counts the whole list's outgoing rows and its failures not
// resolved; the other keys as without it.
Uitkomst<Json> peppol_overzicht_geschreven(Db& db, const VoorgelezenSleutels& vooraf, PeppolVerborgen verborgen = {},
                                           std::optional<std::int64_t> eerste = std::nullopt, bool totalen = false);

// The statement over the sendings with their newest state and sender (for the query-plan check).
std::string peppol_verzendingen_sql(Db& db);

// The arm: the overview under the state lock, then filtered by the caller's rights.
void registreer_peppol_overzicht(ArmRegister& r);

}  // namespace vz
