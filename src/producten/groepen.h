// Product groups: named, unique without regard to the case of A to Z, at most 80
// characters; a name is its words joined by single blanks. Products refer to a group by
// id, so renaming renames it for all of them; deleting leaves them without group.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"

namespace vz {

// The groups list {ID, Naam, Aantal} ordered by name without case (also the list opdracht).
Uitkomst<Json> productgroepen_lijst(Db& db);

// Opdracht productgroep_opslaan {naam, id?}: answers the groups list.
Uitkomst<Json> productgroep_opslaan(Db& db, const Json& args);

// Opdracht productgroep_verwijderen: a group that is gone already is no error.
Uitkomst<Json> productgroep_verwijderen(Db& db, std::int64_t id);

// The group of a typed name for the product save: none for an empty name, else the id of
// the group of that name (any case of A to Z), made when missing.
Uitkomst<std::optional<std::int64_t>> productgroep_bij_naam(Db& db, std::string_view naam);

}  // namespace vz
