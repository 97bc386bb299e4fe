/*
 * Connects the calendar's functions to the commands by which the rest of the program calls them.
 * Each handler takes the database, and where needed the arguments or the clock, from the Opdracht,
 * lets one calendar function do the work and passes on its outcome as JSON or as an error.
 * Handlers that change something announce "agenda" through melden only after that function has
 * succeeded, so a failed command sends no notice; the reading handlers send none.
 * registreer_agenda ties each command name to its handler, arguments, notices and error kinds.
 */
#include "agenda/arms_agenda.h"

#include "agenda/afspraken.h"
#include "agenda/agenda.h"
#include "agenda/dagnummer.h"
#include "agenda/herinneringen.h"
#include "agenda/instellingen.h"

namespace vz {

namespace {

Uitkomst<Json> arm_agenda(Opdracht& op) {
    // Today by the local clock, without the time of day: agenda_op marks only due dates before
    // this day as "verlopen", so a document due today is not yet overdue.
    const std::int64_t vandaag = dag_van(agenda_nu(op.diensten.klok));
    return agenda_op(op.db(), op.args, vandaag);
}

Uitkomst<Json> arm_instellingen(Opdracht& op) { return agenda_instellingen(op.db()); }

// A change of the settings or the labels: the notice names no record.
template <Uitkomst<Json> (*H)(Db&, const Json&)>
Uitkomst<Json> wijzigend(Opdracht& op) {
    // H is a template argument, so each instantiation is a plain function that .arm can take. Its
    // outcome, error included, goes back unchanged.
    auto a = H(op.db(), op.args);
    if (a) op.melden("agenda", 0);
    return a;
}

Uitkomst<Json> arm_label_verwijderen(Opdracht& op) {
    // Takes the id itself instead of the whole arguments, which is why this command does not go
    // through wijzigend.
    auto a = agenda_label_verwijderen(op.db(), op.geheel("id"));
    if (a) op.melden("agenda", 0);
    return a;
}

Uitkomst<Json> arm_afspraak(Opdracht& op) { return afspraak(op.db(), op.geheel("id")); }

// A save or a drag: answers and announces the saved row.
template <Uitkomst<std::int64_t> (*H)(Db&, const Json&)>
Uitkomst<Json> rij_wijzigend(Opdracht& op) {
    // The ID comes from H and not from the arguments: a new appointment has none yet, and an
    // occurrence is addressed by "ouder" and "index".
    auto id = H(op.db(), op.args);
    if (!id) return fout(id.error());
    op.melden("agenda", *id);
    return Json{{"id", *id}};
}

Uitkomst<Json> arm_afspraak_verwijderen(Opdracht& op) {
    if (auto r = afspraak_verwijderen(op.db(), op.args); !r) return fout(r.error());
    // The delete gives back no ID, so the notice takes it from the arguments: {"id": 7} gives 7,
    // {"ouder": 12, "index": 3} gives 12. A row that was already gone is announced as well, since
    // that counts as success.
    const std::int64_t id = verwijder_melding_id(op.args);
    op.melden("agenda", id);
    return Json{{"id", id}};
}

Uitkomst<Json> arm_agenda_wissen(Opdracht& op) {
    auto n = agenda_wissen(op.db());
    if (!n) return fout(n.error());
    // One notice with 0 for the whole calendar, however many rows went; the number is only in the
    // answer.
    op.melden("agenda", 0);
    return Json{{"gewist", *n}};
}

Uitkomst<Json> arm_herinneringen(Opdracht& op) {
    // The fraction is kept here, unlike in arm_agenda, because a reminder falls due at a time of
    // day: noon is the day number plus 0.5.
    const double nu = agenda_nu(op.diensten.klok);
    return agenda_herinneringen(op.db(), nu);
}

// Announces the first reminder written (0 when none), also when nothing was written.
Uitkomst<Json> arm_herinnering(Opdracht& op) {
    const double nu = agenda_nu(op.diensten.klok);
    auto ids = agenda_herinnering(op.db(), op.args, nu);
    if (!ids) return fout(ids.error());
    // The test for empty must come first, as front() on an empty vector is undefined. With IDs 5
    // and 9 the notice names 5 and the answer holds both.
    op.melden("agenda", ids->empty() ? 0 : ids->front());
    return Json{{"ids", *ids}};
}

}  // namespace

// Every command whose handler calls melden lists "agenda" under .meldingen, and the reading
// commands leave it out; keep the two in step when a handler changes.
void registreer_agenda(ArmRegister& r) {
    // The handlers read their fields from the arguments as a whole: each answers a missing or
    // wrong one with its own text, so only the plain ids are refused by the frame.
    const std::vector<std::string_view> agenda{"agenda"};
    // For the commands that address a single appointment or label, which may no longer exist.
    const std::vector<Foutsoort> weg{Foutsoort::niet_gevonden};
    // Both dates are optional only to the frame: agenda_op refuses a missing one, an end before
    // the start, and a period of more than 401 days with both ends counted.
    r.opdracht({.naam = "agenda",
                .args = {arg::waarde_optie("van"), arg::waarde_optie("tot")},
                .slot = Slotvorm::handler,
                .arm = arm_agenda});
    r.opdracht({.naam = "afspraak", .args = {arg::geheel("id")}, .slot = Slotvorm::handler, .fouten = weg, .arm = arm_afspraak});
    r.opdracht({.naam = "afspraak_opslaan",
                .args = {arg::waarde_optie("titel"), arg::waarde_optie("locatie"), arg::waarde_optie("notitie"),
                         arg::waarde_optie("heleDag"), arg::waarde_optie("start"), arg::waarde_optie("eind"),
                         arg::waarde_optie("label"), arg::waarde_optie("herhaling"), arg::waarde_optie("id"),
                         arg::waarde_optie("ouder"), arg::waarde_optie("index")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .fouten = weg,
                .arm = rij_wijzigend<afspraak_opslaan>});
    r.opdracht({.naam = "afspraak_verplaatsen",
                .args = {arg::waarde_optie("id"), arg::waarde_optie("ouder"), arg::waarde_optie("index"),
                         arg::waarde_optie("start"), arg::waarde_optie("eind")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .fouten = weg,
                .arm = rij_wijzigend<afspraak_verplaatsen>});
    // All three are optional because a caller gives either "id" or the pair "ouder" and "index".
    r.opdracht({.naam = "afspraak_verwijderen",
                .args = {arg::waarde_optie("id"), arg::waarde_optie("ouder"), arg::waarde_optie("index")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .fouten = weg,
                .arm = arm_afspraak_verwijderen});
    r.opdracht({.naam = "agenda_wissen", .slot = Slotvorm::handler, .meldingen = agenda, .arm = arm_agenda_wissen});
    r.opdracht({.naam = "agenda_herinneringen", .slot = Slotvorm::handler, .arm = arm_herinneringen});
    r.opdracht({.naam = "agenda_herinnering",
                .args = {arg::waarde_optie("actie"), arg::waarde_optie("minuten"), arg::waarde_optie("items")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .arm = arm_herinnering});
    r.opdracht({.naam = "agenda_instellingen", .slot = Slotvorm::handler, .arm = arm_instellingen});
    r.opdracht({.naam = "agenda_instellingen_opslaan",
                .args = {arg::waarde_optie("vervaldata"), arg::waarde_optie("verjaardagen"),
                         arg::waarde_optie("herinneringen")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .arm = wijzigend<agenda_instellingen_opslaan>});
    r.opdracht({.naam = "agenda_label_opslaan",
                .args = {arg::waarde_optie("id"), arg::waarde_optie("naam"), arg::waarde_optie("kleur")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .fouten = weg,
                .arm = wijzigend<agenda_label_opslaan>});
    r.opdracht({.naam = "agenda_labels_volgorde",
                .args = {arg::waarde_optie("ids")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .arm = wijzigend<agenda_labels_volgorde>});
    r.opdracht({.naam = "agenda_label_verwijderen",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::handler,
                .meldingen = agenda,
                .fouten = weg,
                .arm = arm_label_verwijderen});
}

}  // namespace vz
