// What happened on a project (its realisation) and how that measures up to the budgets of its
// parts: the facts read from invoices, hours, trips and expenses, their assignment to parts,
// and the budget overview with signals and prognoses. Only `project_totalen` reads the
// database; the rest is arithmetic on memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "uren/projecten.h"

namespace vz {

class Db;

enum class RealisatieSoort { omzet, tijd, kosten };

// One fact that counts for a project.
struct RealisatieRegel {
    std::optional<std::int64_t> productId, productgroepId, kostenplaatsId;
    std::string datum;
    double bedrag = 0;
    double uren = 0;
    double aantal = 0;
    bool gefactureerd = false;
    RealisatieSoort soort = RealisatieSoort::omzet;
};

using Realisaties = std::map<std::int64_t, std::vector<RealisatieRegel>>;

// The facts of one project, or of all projects without a number: invoice lines (with a
// discount on the total spread over the lines), hours entries and trips (only where `uren`
// and `urenconfig` exist) and expense lines (only where `uitgaveregels` exists). Failure:
// `projectfout`.
Uitkomst<Realisaties> project_totalen(Db& db, std::optional<std::int64_t> project);

// The share of its line amounts that a document's lines keep after a discount on its total:
// total / sum of the lines when there is such a discount and that lies in 0..1, else 1.
double korting_factor(double totaal, double korting, double regelsom);

// The six sums of a part, of the unassigned facts or of a whole project.
struct Realisatie {
    double gefactureerd = 0, teFactureren = 0, uren = 0, urenOpen = 0, aantal = 0, kosten = 0;
    void optellen(const RealisatieRegel& r);
    void optellen(const Realisatie& r);
};

struct Toewijzing {
    std::vector<Realisatie> onderdelen;  // one per part, in the parts' order
    Realisatie niet_ingedeeld;
    std::size_t aantal_niet_ingedeeld = 0;
};

// Every fact goes to the accepting part of the highest rank (product 3, product group and cost
// centre 2, whole project 1), the first of equal rank winning; a part with a date window
// takes only facts dated inside it.
Toewijzing toewijzen(const std::vector<ProjectOnderdeel>& onderdelen, const std::vector<RealisatieRegel>& regels);

struct BudgetMeting {
    double budget = 0, verbruikt = 0, rest = 0, pct = 0;
    std::string signaal = "ok";
    std::optional<double> prognose;
    bool prognoseOver = false;
};

struct OnderdeelUitkomst {
    std::optional<std::int64_t> id;
    std::string naam;
    Realisatie realisatie;
    std::optional<BudgetMeting> bedrag, uren, aantal, kosten;
    std::optional<std::string> van, tot;
    std::string signaal = "ok";
};

struct ProjectBudget {
    std::vector<OnderdeelUitkomst> onderdelen;
    OnderdeelUitkomst totaal;
    std::optional<double> tijdPct;
    double resultaat = 0;
    Realisatie bruto;  // the unrounded grand total, for callers that go on counting
};

// The elapsed share of a period in percent (one decimal, 0..100), counting both end days;
// none unless all three are dates and the end is not before the start.
std::optional<double> tijd_pct(const std::optional<std::string>& start, const std::optional<std::string>& eind,
                               const std::optional<std::string>& vandaag);

// One measure: budget B, used S, warning percentage W, time percentage t.
BudgetMeting budget_meting(double budget, double verbruikt, double waarschuwing, std::optional<double> tijd);

ProjectBudget budget_overzicht(const std::vector<ProjectOnderdeel>& onderdelen,
                               const std::vector<RealisatieRegel>& regels, std::optional<double> tijd,
                               std::string_view vandaag);

Json naar_json(const Realisatie& r);
Json naar_json(const BudgetMeting& m);
Json naar_json(const OnderdeelUitkomst& o);
Json naar_json(const ProjectBudget& b);

// Days since 1899-12-30 of a text whose first 10 characters are a date, else none.
std::optional<std::int64_t> dagnummer(std::string_view datum);

}  // namespace vz
