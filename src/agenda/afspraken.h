// Opening, saving, moving and deleting appointments in `calender`, with the reminder row that
// follows each one (`agendaherinneringen`).
//
// A save of a series with another pattern or another start drops the occurrences that were
// changed or deleted on their own (and their reminders): their numbers belong to the old
// pattern. The screen warns first with the count `losseKeren`.
//
// Every change runs in one transaction that a failure rolls back whole.
#pragma once

#include <cstdint>
#include <optional>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct Herinnering {
    std::int64_t Minuten = 0;
    std::optional<double> Volgende;
    std::optional<std::int64_t> AfgehandeldTot;
};

// One row for the appointment window: {id, titel, locatie, notitie, start, eind, heleDag,
// label, soort, ouder, index, herhaling, losseKeren, herinnering}.
Uitkomst<Json> afspraak(Db& db, std::int64_t id);
// A new appointment or series, a changed one ("id"), or one occurrence of a series on its own
// ("ouder" and "index"). Gives the saved row's ID.
Uitkomst<std::int64_t> afspraak_opslaan(Db& db, const Json& args);
// A drag: new "start" and "eind" for a row ("id") or an occurrence ("ouder", "index").
Uitkomst<std::int64_t> afspraak_verplaatsen(Db& db, const Json& args);
// A row ("id"; a changed occurrence stays as the mark of a deleted one), or one occurrence
// ("ouder", "index"). A row that is gone, or of another calendar, is no error.
Uitkomst<void> afspraak_verwijderen(Db& db, const Json& args);
// Every row of this calendar (resource 0); gives their number.
Uitkomst<std::int64_t> agenda_wissen(Db& db);

// The id the notice of a delete names: "id" when present, else "ouder"; an integer as it is
// (0 beyond the 64-bit range), anything else 0.
std::int64_t verwijder_melding_id(const Json& args);

Uitkomst<std::optional<Herinnering>> herinnering_lezen(Db& db, std::int64_t id);
// The reminder a save leaves: from "herinnering" (null none, an integer clamped to
// 0..525600, another value 15, absent the stored minutes), kept as stored (dismissed stays
// dismissed) when nothing that matters changed, else due again from the new start.
std::optional<Herinnering> herinnering_bepalen(const Json& args, const std::optional<Herinnering>& opgeslagen,
                                               bool bestond, double s0, double s, bool reeks, bool opnieuw);
Uitkomst<void> herinnering_schrijven(Db& db, std::int64_t id, const std::optional<Herinnering>& h);
// The changed and deleted occurrences of a series, with their reminders.
Uitkomst<void> uitzonderingen_wissen(Db& db, std::int64_t reeks);

}  // namespace vz
