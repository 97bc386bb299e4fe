// The calendar's settings that hold for everybody (due dates, birthdays and reminders shown)
// and its labels: the five opdrachten that read and change them. Every one answers the
// settings as they are after it ran, so the dialog always shows the state that holds.
#pragma once

#include <cstdint>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::int64_t MAX_LABELS = 40;

struct AgendaSchakelaars {
    bool vervaldata = true, verjaardagen = false, herinneringen = true;
};

// The settings row; without one yet the defaults (due dates and reminders shown, birthdays
// not). Failure: "Agenda-instellingen: " and the database's message.
Uitkomst<AgendaSchakelaars> agenda_instellingen_lezen(Db& db);

// {vervaldata, verjaardagen, herinneringen, afspraken, labels, maxLabels}.
Uitkomst<Json> agenda_instellingen(Db& db);
// Takes each of vervaldata, verjaardagen, herinneringen only when it is a JSON boolean.
Uitkomst<Json> agenda_instellingen_opslaan(Db& db, const Json& args);
// {id?, naam, kleur}: a new label without an integer id, else a rename or recolour.
Uitkomst<Json> agenda_label_opslaan(Db& db, const Json& args);
// {ids}: the listed labels first, in that order; the others after them in their old order.
Uitkomst<Json> agenda_labels_volgorde(Db& db, const Json& args);
// The label goes; the appointments that carried it keep no label.
Uitkomst<Json> agenda_label_verwijderen(Db& db, std::int64_t id);

}  // namespace vz
