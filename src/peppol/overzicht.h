// The PEPPOL overview: everything that went out (sendings and refused attempts) and came in
// over Peppol, read from the database only; no request to the access point.
#pragma once

#include "db/db.h"
#include "gebruikers/rechten.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

// {uit, in, ingesteld, bedrijven}: the reply of `peppol_overzicht` before the rights filter.
// `uit` is newest first; a failed sending that went out again later is `opgelost`.
Uitkomst<Json> peppol_overzicht(Db& db, const Sleutelbos& bos);

// The same reply as a written answer (kern/jsontekst.h), the lists in `verborgen` left empty
// with their "…Verborgen" true: byte for byte the text of peppol_overzicht_filteren's tree.
Uitkomst<Json> peppol_overzicht_geschreven(Db& db, const Sleutelbos& bos, PeppolVerborgen verborgen = {});

// The statement over the sendings with their newest state and sender (for the query-plan check).
std::string peppol_verzendingen_sql(Db& db);

// The arm: the overview under the state lock, then filtered by the caller's rights.
void registreer_peppol_overzicht(ArmRegister& r);

}  // namespace vz
