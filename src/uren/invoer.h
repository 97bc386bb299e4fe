// Saving single hours entries and trips, deleting them, and marking them invoiced or
// releasing them by hand.
//
// `naam` is the caller's name (written as `GewijzigdDoor`), `nu` the moment of the save in
// Unix seconds (written as its local time in `GewijzigdOp`). An entry or trip with
// `IsGefactureerd` 1 cannot change or go until it is released or taken off its invoice.
#pragma once

#include <cstdint>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// `id`, `datum`, `begin`, `eind`, `minuten`, `klantId`, `locatieId`, `projectId`,
// `medewerkerId`, `omschrijving`, `tarief`, `declarabel`; {id, nieuw}. All checks come before
// the one statement that writes.
Uitkomst<Json> uur_opslaan(Db& db, const Json& args, std::string_view naam, std::int64_t nu);

// `id`, `datum`, the references, `omschrijving`, `van`, `naar`, `beginStand`, `eindStand`,
// `afstand`, `kilometers`, `retour`, `zakelijk`, `priveKm`, `kmTarief`, `declarabel`,
// `kenteken`; {id, nieuw}.
Uitkomst<Json> rit_opslaan(Db& db, const Json& args, std::string_view naam, std::int64_t nu);

// `soort`, `ids`: all of them in one transaction, or none when one is invoiced or gone;
// {verwijderd}.
Uitkomst<Json> uren_verwijderen(Db& db, const Json& args);

// `soort`, `ids`, `gefactureerd` (default true): marks billable entries invoiced without an
// invoice, or releases invoiced ones from their invoice and line (which stay); {gewijzigd}.
Uitkomst<Json> uren_markeren(Db& db, const Json& args, std::string_view naam, std::int64_t nu);

}  // namespace vz
