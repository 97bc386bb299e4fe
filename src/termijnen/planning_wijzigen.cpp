/*
 * Changes a stored schedule's fields or its pause flag. A save checks the id and the input before
 * it opens a transaction. Inside it, the stored schedule is loaded, its next start is compared
 * with the one the caller read, and that same date decides whether anchor and step are kept. The
 * pause is a single statement that needs none of this, as it leaves the period count alone.
 */
#include "termijnen/planning_wijzigen.h"

#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "termijnen/planning.h"
#include "termijnen/planning_basis.h"
#include "termijnen/planning_invoer.h"

namespace vz {

namespace {

// The three texts share the placeholder {naam}, which periode_al_gedaan fills in.
constexpr Drietal AL_GEDAAN{
    "Deze periode van {naam} is al gemaakt of overgeslagen, misschien op een andere computer. Bekijk het overzicht "
    "opnieuw.",
    "This period of {naam} has already been created or skipped, perhaps on another computer. Check the overview "
    "again.",
    "Dieser Zeitraum von {naam} wurde bereits erstellt oder übersprungen, vielleicht auf einem anderen Computer. "
    "Prüfen Sie die Übersicht erneut."};

}  // namespace

std::string periode_al_gedaan(std::string_view naam) { return tekst_format(AL_GEDAAN, {{"naam", std::string(naam)}}); }

Uitkomst<Json> planning_opslaan(Db& db, const Json& args, std::string_view door) {
    auto id = arg_geheel_getal_optie(args, "planningId");
    if (!id) return fout(planning_bestaat_niet());
    auto invoer = planning_invoer_controleren(args);
    if (!invoer) return fout(invoer.error());

    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto oud = planning_laden(db, *id);
    if (!oud) return fout(oud.error());
    // Both the check on `vervolg` and the choice to keep the count rest on this date. It is read
    // inside the transaction, from the same row that is updated below.
    const auto volgende_oud = periode_begin(*oud, oud->stap);

    // The next start the screen read: when a period was dealt with since, saving now would
    // count again from a period that is already invoiced.
    if (args.is_object()) {
        // A caller that sends no `vervolg`, or one that is not a string, skips the check. A string
        // that is no date is refused like an outdated one.
        if (auto v = args.find("vervolg"); v != args.end() && v->is_string()) {
            auto gelezen = iso_datum_lezen(witruimte_bijknippen(v->get_ref<const std::string&>()));
            if (!gelezen || !volgende_oud || *gelezen != *volgende_oud) return fout(periode_al_gedaan(oud->naam));
        }
    }

    Datum anker = oud->anker;
    std::int64_t stap = oud->stap;
    // With a stored next start of 15 April, saving 15 April with the same unit and interval keeps
    // Anker and Stap. Saving 20 April stores Anker 20 April and Stap 0.
    if (invoer->eenheid != oud->eenheid || invoer->elke != oud->elke || !volgende_oud || *volgende_oud != invoer->volgende) {
        anker = invoer->volgende;
        stap = 0;
    }
    std::optional<std::string> eind;
    if (invoer->eind_datum) eind = iso_datum(*invoer->eind_datum);
    // Gepauzeerd and the base invoice's handle are not in the SET list, so a save leaves them as
    // they are.
    if (auto r = db.uitvoeren(
            "UPDATE factuurplanning SET Naam = ?2, Eenheid = ?3, Elke = ?4, Anker = ?5, Stap = ?6, EindDatum = ?7, "
            "MaxAantal = ?8, Vooraf = ?9, Achteraf = ?10, Opmerkingen = ?11, GewijzigdOp = datetime('now', 'localtime'), "
            "GewijzigdDoor = ?12 WHERE PlanningID = ?1",
            *id, invoer->naam, invoer->eenheid, invoer->elke, iso_datum(anker), stap, eind, invoer->max_aantal,
            invoer->vooraf, invoer->achteraf, invoer->opmerkingen, door);
        !r)
        return fout(r.error());
    // Looked up before the commit, so that a failure here is not reported for a change that was
    // already committed.
    auto klant = klant_van_document(db, oud->cards_handle);
    if (!klant) return fout(klant.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return Json{{"klantId", *klant}, {"planningId", *id}};
}

Uitkomst<Json> planning_pauze(Db& db, std::int64_t planning_id, bool pauze, std::string_view door) {
    if (auto r = db.uitvoeren("UPDATE factuurplanning SET Gepauzeerd = ?2, GewijzigdOp = datetime('now', 'localtime'), "
                              "GewijzigdDoor = ?3 WHERE PlanningID = ?1",
                              planning_id, pauze, door);
        !r)
        return fout(r.error());
    // SQLite counts a matched row as changed even when its values stay the same, so pausing a
    // paused schedule succeeds and zero means that the id does not exist.
    if (db.wijzigingen() == 0) return fout(planning_bestaat_niet());
    return Json{{"gepauzeerd", pauze}, {"planningId", planning_id}};
}

}  // namespace vz
