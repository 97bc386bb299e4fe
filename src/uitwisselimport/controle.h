// The dry run of an import (import_controle) and what it shares with the import itself:
// the required column links and the action of each row.
//
// A row is proposed "overslaan" when it has an error or repeats an earlier row, "nieuw"
// when it matches no stored record (or is proposed as new), and otherwise what the import's
// rule for existing records says. The user's choice for a single row (`acties`) then
// applies, except that a row with an error is always skipped and "bijwerken" needs a record
// to update.
#pragma once

#include <string_view>

#include "db/db.h"
#include "uitwissel/importinvoer.h"

namespace vz {

// Products need a link to `code` or `omschrijving`, customers to `bedrijfsnaam`, `naam`,
// `voornaam` or `achternaam`; the message names what to link.
Uitkomst<void> import_koppelingen_controleren(const ImportInvoer& invoer);

// "nieuw", "bijwerken" or "overslaan".
std::string_view rij_voorstel(const ImportRijControle& rij, const ImportInvoer& invoer);
std::string_view rij_actie(const ImportRijControle& rij, const ImportInvoer& invoer);

// The arguments read, the links checked and every row checked (koppelen.h): or the failure.
Uitkomst<std::pair<ImportInvoer, std::vector<ImportRijControle>>> import_rijen_controleren(Db& db, const Json& args);

// The preview: {rijen: [{rij, naam, voorstel, actie, gevonden, eerder, fouten, letOp}],
// totaal, nieuw, bijwerken, overslaan, fouten, letOp, gevonden}. Writes nothing.
Uitkomst<Json> import_controle(Db& db, const Json& args);

}  // namespace vz
