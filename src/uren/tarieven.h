// The hours module's settings, employees and customers' own rates, and the rate a new entry
// or trip is proposed (`uren_tarief`). Each save is one statement: a failure changes nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "kern/uitkomst.h"

namespace vz {

class Db;

// The hourly and the mileage rate, each from the most specific source that has one: the
// project, the customer's own rates, the employee, else the settings. An absent id and an id
// that names nothing count alike. {uur, uurBron, km, kmBron}, the sources being "project",
// "klant", "medewerker" or "standaard".
Uitkomst<Json> uren_tarief(Db& db, std::optional<std::int64_t> klant, std::optional<std::int64_t> project,
                           std::optional<std::int64_t> medewerker);

// `uurTarief`, `kmTarief` (both required numbers of at least 0), `btw`, `afronden`,
// `groeperen`, `urenProduct`, `rittenProduct`, `vertrekAdres`; true.
Uitkomst<Json> uren_instellingen_opslaan(Db& db, const Json& args);

// `id` (absent: a new employee), `naam`, `uurTarief`, `kmTarief`, `actief`; {id}.
Uitkomst<Json> medewerker_opslaan(Db& db, const Json& args);

// Refused while an entry or trip names the employee; true (also when no row went).
Uitkomst<Json> medewerker_verwijderen(Db& db, std::int64_t id);

// `klantId`, `uurTarief`, `kmTarief`: both rates replaced, or the row removed when neither is
// given; true.
Uitkomst<Json> klanttarief_opslaan(Db& db, const Json& args);

}  // namespace vz
