// Changing an existing schedule: its fields (planning_opslaan) and its pause (planning_pauze).
// The base invoice is edited in the document editor and periods are dealt with by
// planning_maak; neither is touched here, and made periods are never changed.
//
// planning_opslaan keeps the count of periods (Anker, Stap) only when the unit, the interval
// and the next start stay as they were; otherwise the count starts again at the new next
// start, and what was made keeps counting toward the maximum. A screen that read the
// schedule before another workstation dealt with a period would then re-anchor on that
// period and have it invoiced twice: it hands back the next start it read (`vervolg`), and a
// save against a schedule that has moved on since is refused.
//
// Both run on the caller's connection under the dispatcher's database lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

// {planningId, naam, eenheid, elke, volgende, eindDatum, maxAantal, vooraf, achteraf,
// opmerkingen, vervolg?} -> {klantId, planningId}; in one transaction.
Uitkomst<Json> planning_opslaan(Db& db, const Json& args, std::string_view door);

// Pauses (or resumes) the schedule -> {gepauzeerd, planningId}.
Uitkomst<Json> planning_pauze(Db& db, std::int64_t planning_id, bool pauze, std::string_view door);

// "Deze periode van {naam} is al gemaakt of overgeslagen, ..." in the thread's language: the
// refusal when the schedule moved on since the screen read it.
std::string periode_al_gedaan(std::string_view naam);

}  // namespace vz
