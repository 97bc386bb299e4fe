// Cost centres: the labels of expense lines, addressed by their generated name `Naam`
// ("code - description", or the description alone). Names compare with SQLite's NOCASE.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Every cost centre with its use: {id, code, omschrijving, naam, regels, uitgaven, laatst,
// budgetten}, ordered by name without case.
Uitkomst<Json> kostenplaatsen(Db& db);
// {id: integer or null, code, omschrijving} -> {id, naam}.
Uitkomst<Json> kostenplaats_opslaan(Db& db, const Json& args);
// Moves the lines and project budgets to `naar` (or empties them) and deletes the cost
// centre, in one transaction: {id, regels, budgetten}.
Uitkomst<Json> kostenplaats_verwijderen(Db& db, std::int64_t id, std::optional<std::int64_t> naar);
// The cost centre of a typed (trimmed) name, made when it is new; nothing for an empty name.
// Runs inside the caller's transaction.
Uitkomst<std::optional<std::int64_t>> kostenplaats_zoek_of_maak(Db& db, std::string_view naam);

}  // namespace vz
