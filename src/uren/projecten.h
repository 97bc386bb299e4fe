// Projects and their parts: saving a project with its number, parts and default-project flag,
// deleting it, and the part reader that every project view uses.
//
// `project_opslaan` and `project_verwijderen` are the hours screen's own saves and word their
// database failures with `uren_fout`; everything else here uses `projectfout`.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

class Db;
class Stmt;

// An optional value as JSON: the value, or null.
template <class T>
Json optie_json(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// A REAL column of the current row; none for NULL.
std::optional<double> getal_optie(const Stmt& s, int c);

// "Dit project bestaat niet (meer)." and its translations.
extern const Drietal PROJECT_WEG;

// "Projecten: " (in the thread's language) followed by the database's text.
std::string projectfout(std::string_view db_tekst);

// The shown text of a status: "Lopend" for `open` and anything unknown, "Afgerond",
// "Geannuleerd".
std::string project_statustekst(std::string_view status);

enum class OnderdeelSoort { alles = 0, product = 1, productgroep = 2, kostenplaats = 3 };

struct ProjectOnderdeel {
    std::int64_t id = 0;
    std::int64_t project = 0;
    std::string naam;
    OnderdeelSoort soort = OnderdeelSoort::alles;
    std::optional<std::int64_t> productId, productgroepId, kostenplaatsId;
    std::optional<double> budgetBedrag, budgetUren, budgetAantal, budgetKosten;
    std::optional<std::string> van, tot;
    double waarschuwingPct = 80;
    // The part as the edit dialog takes it back (id, naam, soort, the three references,
    // beperking, eenheid, the four budgets, van, tot, waarschuwingPct, opmerking).
    Json bewerk;
};

using Projectonderdelen = std::map<std::int64_t, std::vector<ProjectOnderdeel>>;

// The parts of one project, or of all projects without a number, each project's list in the
// order Volgorde, ID. Failure: `projectfout`.
Uitkomst<Projectonderdelen> projectonderdelen_lezen(Db& db, std::optional<std::int64_t> project);

// The project's customer: none for an internal project; the outer none when no such project
// exists. A failure is the database's own text.
Uitkomst<std::optional<std::optional<std::int64_t>>> project_klant(Db& db, std::int64_t project);

// Saves a project (`id` above 0 updates, else inserts with `AangemaaktOp` the local moment of
// `nu`, Unix seconds). Joins the caller's transaction when one is open. Reply {id}.
Uitkomst<Json> project_opslaan(Db& db, const Json& args, std::int64_t nu);

// The project with its `code`, `standaardVanKlant` and `onderdelen`, in one transaction.
// Reply {id, nieuw}.
Uitkomst<Json> project_bewaar(Db& db, const Json& args, std::int64_t nu);

// Deletes the project; documents, customers and expenses lose it. Reply {documenten, uitgaven}.
Uitkomst<Json> project_weg(Db& db, std::int64_t id);

// The hours screen's delete: the same without counts and without a word on a missing project.
Uitkomst<Json> project_verwijderen(Db& db, std::int64_t id);

// Links a document to a project (-1: none) through the document store, unless the document
// is still being made; gives 1 when it changed.
Uitkomst<std::int64_t> document_aan_project(Db& db, std::int64_t handle, std::int64_t project);

}  // namespace vz
