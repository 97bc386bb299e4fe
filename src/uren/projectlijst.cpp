/*
 * Builds two JSON replies, a row per project for the list and a full picture of one project,
 * without writing to the database. Both start from the rows of `project_keuzelijst`, the parts of
 * `projectonderdelen_lezen` and the lines of `project_totalen`. Parts, lines and the time share
 * from `tijd_pct` then go into `budget_overzicht`, whose result supplies the budget figures. The
 * detail adds month sums and three tables of documents, expenses and hours. The first step that
 * fails ends the call with its error text, so a partly filled reply never goes out.
 */
#include "uren/projectlijst.h"

#include <map>

#include "betalingen/geld.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "uren/budget.h"
#include "uren/koppelen.h"
#include "uren/projecten.h"

namespace vz {

namespace {

// `TeltMee` is 1 only for a type 0 document whose status is neither 5 nor 8 and that has no row in
// `cardsindemaak`. `Klant` is NULL when the customer row is missing, otherwise the company name
// or, if that is empty, the full name. The handle breaks ties between documents of the same date,
// which keeps the order stable.
constexpr std::string_view DOCUMENTEN =
    "SELECT c.CardsHandle, c.CardType, c.CardStatus, IFNULL(st.StatusText, '') AS StatusText, "
    "CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END AS FullCardID, c.CardDatum, "
    "c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, c.Valuta, c.KlantID, "
    "CASE WHEN k.KlantID IS NULL THEN NULL WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam "
    "ELSE k.VolledigeNaam END AS Klant, (m.CardsHandle IS NOT NULL) AS InDeMaak, "
    "(c.CardType = 0 AND c.CardStatus NOT IN (5, 8) AND m.CardsHandle IS NULL) AS TeltMee "
    "FROM cards c LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus LEFT JOIN klanten k ON k.KlantID = c.KlantID "
    "LEFT JOIN cardsindemaak m ON m.CardsHandle = c.CardsHandle WHERE c.ProjectID = ?1 "
    "ORDER BY c.CardDatum DESC, c.CardsHandle DESC";

// A line counts in `Kosten` without VAT when the VAT is deductible and with VAT when it is not. A
// deductible line of 100 / 121 plus a non-deductible one of 50 / 60.50 gives `Kosten` 160.50 and
// `Incl` 181.50. The sums are subqueries, so an expense stays one row however many lines it has,
// and without lines it shows 0. `INDEXED BY` makes SQLite refuse the statement when
// `uitgaveregels_lijst` is gone, so that index can't be dropped or renamed on its own.
constexpr std::string_view UITGAVEN =
    "SELECT u.ID, u.Datum, u.Titel, IFNULL(NULLIF(k.Bedrijfsnaam, ''), IFNULL(k.VolledigeNaam, '')) AS Relatie, "
    "IFNULL((SELECT SUM(CASE WHEN r.IsBtwAftrekbaar = 1 THEN r.TotaalExclBTW ELSE r.TotaalInclBTW END) "
    "FROM uitgaveregels r INDEXED BY uitgaveregels_lijst WHERE r.UitgaveID = u.ID), 0) AS Kosten, "
    "IFNULL((SELECT SUM(r.TotaalInclBTW) FROM uitgaveregels r INDEXED BY uitgaveregels_lijst WHERE r.UitgaveID = "
    "u.ID), 0) AS Incl, u.IsBetaald "
    "FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = u.KlantID WHERE u.ProjectID = ?1 "
    "ORDER BY u.Datum DESC, u.ID DESC";

constexpr std::string_view UREN =
    "SELECT IFNULL(m.Naam, '') AS Medewerker, COUNT(*) AS Regels, ROUND(SUM(u.Uren), 2) AS Uren, "
    "ROUND(TOTAL(CASE WHEN u.IsGefactureerd = 0 THEN u.Uren END), 2) AS UrenOpen, "
    "ROUND(TOTAL(CASE WHEN u.IsDeclarabel = 1 THEN u.Bedrag END), 2) AS Bedrag, MIN(u.Datum) AS Van, "
    "MAX(u.Datum) AS Tot FROM uren u LEFT JOIN medewerkers m ON m.ID = u.MedewerkerID WHERE u.ProjectID = ?1 "
    "GROUP BY u.MedewerkerID ORDER BY Uren DESC";

// An empty day becomes none for `tijd_pct`; `budget_overzicht` gets the plain text instead, so
// callers keep both forms.
std::optional<std::string> heden(std::string_view vandaag) {
    if (vandaag.empty()) return std::nullopt;
    return std::string(vandaag);
}

// Null stands for a missing date as well as for text that `dagnummer` can't turn into a day
// number. The list also sends the stored text under `Start` and `Eind`, where the two cases can
// still be told apart.
Json dag_optie_json(const std::optional<std::string>& d) {
    if (!d) return nullptr;
    auto n = dagnummer(*d);
    return n ? Json(*n) : Json(nullptr);
}

// Precondition: `t` holds a table. It is dereferenced unchecked, so callers return on a failure
// first.
Json tabel_of_leeg(const Uitkomst<Tabel>& t) { return tabel_json(*t); }

}  // namespace

// An unknown number gives an empty list and no failure; `project_detail` relies on that to report
// a missing project itself.
Uitkomst<std::vector<ProjectRij>> project_keuzelijst(Db& db, std::optional<std::int64_t> project) {
    // One statement serves both uses: with NULL bound, `?1 IS NULL` holds for every row and the
    // filter falls away. The columns are read below by position, 0 to 12, so a change in the
    // SELECT order has to be made there too.
    auto s = db.prepare(
        "SELECT p.ID, p.Code, p.Naam, p.KlantID, IFNULL(NULLIF(k.Bedrijfsnaam, ''), IFNULL(k.VolledigeNaam, '')), "
        "p.LocatieID, p.Status, p.StartDatum, p.EindDatum, p.UurTarief, p.KmTarief, p.Opmerkingen, p.AangemaaktOp "
        "FROM projecten p LEFT JOIN klanten k ON k.KlantID = p.KlantID WHERE ?1 IS NULL OR p.ID = ?1 ORDER BY p.ID");
    if (!s) return fout(projectfout(s.error()));
    s->bind(1, project);
    std::vector<ProjectRij> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r) break;
        ProjectRij p;
        p.id = s->geheel(0);
        p.code = s->tekst(1);
        p.naam = s->tekst(2);
        p.klantId = s->geheel_optie(3);
        p.klant = s->tekst(4);
        p.locatieId = s->geheel_optie(5);
        p.status = s->tekst(6);
        p.startDatum = s->tekst_optie(7);
        p.eindDatum = s->tekst_optie(8);
        // The NULL test keeps a rate of 0 apart from no rate.
        if (!s->is_null(9)) p.uurTarief = s->getal(9);
        if (!s->is_null(10)) p.kmTarief = s->getal(10);
        p.opmerkingen = s->tekst(11);
        p.aangemaaktOp = s->tekst_optie(12);
        uit.push_back(std::move(p));
    }
    return uit;
}

Uitkomst<Json> projecten(Db& db, std::string_view vandaag) {
    const auto dag = heden(vandaag);
    auto onderdelen = projectonderdelen_lezen(db, std::nullopt);
    if (!onderdelen) return fout(onderdelen.error());
    auto regels = project_totalen(db, std::nullopt);
    if (!regels) return fout(regels.error());
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> tellingen;
    {
        // Each comparison yields 1 or 0, so `TOTAL` counts the documents that match. Type 0 is
        // counted except in status 5, type 1 in every status: two of type 0, one of them in status
        // 5, and one of type 1 give 1 and 1. Documents without a project number above 0 are left
        // out.
        auto s = db.prepare("SELECT ProjectID, TOTAL(CardType = 0 AND CardStatus <> 5), TOTAL(CardType = 1) FROM cards "
                            "WHERE ProjectID > 0 GROUP BY ProjectID");
        if (!s) return fout(projectfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(projectfout(r.error()));
            if (!*r) break;
            tellingen[s->geheel(0)] = {s->geheel(1), s->geheel(2)};
        }
    }
    auto rijen = project_keuzelijst(db, std::nullopt);
    if (!rijen) return fout(rijen.error());

    // Shared empty lists for projects that have no entry in the maps. Being lvalues that outlive
    // the loop, they let `delen` refer to either list without a copy, and `find` adds no entries
    // to the maps.
    static const std::vector<ProjectOnderdeel> geen_onderdelen;
    static const std::vector<RealisatieRegel> geen_regels;
    Json uit = Json::array();
    for (const auto& p : *rijen) {
        auto o = onderdelen->find(p.id);
        auto r = regels->find(p.id);
        const auto& delen = o == onderdelen->end() ? geen_onderdelen : o->second;
        const auto tijd = tijd_pct(p.startDatum, p.eindDatum, dag);
        const ProjectBudget b = budget_overzicht(delen, r == regels->end() ? geen_regels : r->second, tijd, vandaag);
        const auto& t = b.totaal;
        // The highest percentage among the budgets that are set, or null when none is: 40 for the
        // amount and 95 for the hours gives 95. The quantity budget takes part as well, though the
        // row has no budget column for it.
        std::optional<double> pct;
        for (const auto* m : {&t.bedrag, &t.uren, &t.aantal, &t.kosten})
            if (*m && (!pct || (*m)->pct > *pct)) pct = (*m)->pct;
        auto budget = [](const std::optional<BudgetMeting>& m) { return m ? Json(m->budget) : Json(nullptr); };
        // A project without documents has no entry here and gets 0 for both counts.
        auto telling = tellingen.find(p.id);
        uit.push_back(Json{{"ID", p.id},
                           {"Code", p.code},
                           {"Naam", p.naam},
                           {"KlantID", optie_json(p.klantId)},
                           {"Klant", p.klant},
                           {"Status", p.status},
                           {"StatusText", project_statustekst(p.status)},
                           {"StartDatum", dag_optie_json(p.startDatum)},
                           {"EindDatum", dag_optie_json(p.eindDatum)},
                           {"Start", optie_json(p.startDatum)},
                           {"Eind", optie_json(p.eindDatum)},
                           {"BudgetBedrag", budget(t.bedrag)},
                           {"BudgetUren", budget(t.uren)},
                           {"BudgetKosten", budget(t.kosten)},
                           {"Gefactureerd", t.realisatie.gefactureerd},
                           {"TeFactureren", t.realisatie.teFactureren},
                           {"Uren", t.realisatie.uren},
                           {"Kosten", t.realisatie.kosten},
                           {"Resultaat", b.resultaat},
                           {"Rest", t.bedrag ? Json(t.bedrag->rest) : Json(nullptr)},
                           {"Pct", optie_json(pct)},
                           {"TijdPct", optie_json(tijd)},
                           {"Signaal", t.signaal},
                           {"Onderdelen", static_cast<std::int64_t>(delen.size())},
                           {"Facturen", telling == tellingen.end() ? 0 : telling->second.first},
                           {"Offertes", telling == tellingen.end() ? 0 : telling->second.second},
                           {"Opmerkingen", p.opmerkingen}});
    }
    return uit;
}

Uitkomst<Json> project_detail(Db& db, std::int64_t id, std::string_view vandaag) {
    auto rijen = project_keuzelijst(db, id);
    if (!rijen) return fout(rijen.error());
    if (rijen->empty()) return fout(std::string(tekst(PROJECT_WEG)));
    // `p` points into `rijen`, which therefore has to stay alive and unchanged until the reply is
    // built.
    const ProjectRij& p = rijen->front();
    const auto dag = heden(vandaag);

    auto onderdelen = projectonderdelen_lezen(db, id);
    if (!onderdelen) return fout(onderdelen.error());
    auto regels = project_totalen(db, id);
    if (!regels) return fout(regels.error());
    // Indexing the map creates an empty list when the project has no parts, so no separate case is
    // needed; the same goes for the lines below.
    const std::vector<ProjectOnderdeel> delen = (*onderdelen)[id];
    const std::vector<RealisatieRegel>& feiten = (*regels)[id];
    const auto tijd = tijd_pct(p.startDatum, p.eindDatum, dag);
    const ProjectBudget b = budget_overzicht(delen, feiten, tijd, vandaag);

    // The keys are "YYYY-MM" text, so the map's own sorting puts the months in order of time.
    // Months without lines don't appear.
    std::map<std::string, Realisatie> maanden;
    for (const auto& r : feiten) {
        // Skips a date too short to hold a month, and one where cutting after 7 bytes would split
        // a UTF-8 character, since half a character is not valid JSON text. "2024-03-15" has a
        // dash at position 7 and lands in "2024-03". Skipped lines were still handed to
        // `budget_overzicht`, so the months can add up to less than the project's totals.
        if (r.datum.size() < 7 || (r.datum.size() > 7 && (static_cast<unsigned char>(r.datum[7]) & 0xC0) == 0x80))
            continue;
        maanden[r.datum.substr(0, 7)].optellen(r);
    }
    Json maand_lijst = Json::array();
    // Rounding happens once per month, after adding up, so the rounding differences of single
    // lines don't pile up.
    for (const auto& [m, r] : maanden)
        maand_lijst.push_back(Json{{"maand", m},
                                   {"gefactureerd", decimaal_afronden(r.gefactureerd, 2)},
                                   {"kosten", decimaal_afronden(r.kosten, 2)},
                                   {"uren", decimaal_afronden(r.uren, 2)},
                                   {"teFactureren", decimaal_afronden(r.teFactureren, 2)}});

    auto docs = tabel_opvragen_id(db, DOCUMENTEN, id);
    if (!docs) return fout(docs.error());
    if (auto r = stand_invullen(db, *docs, 9); !r) return fout(r.error());
    // Starts as an empty table, so the reply keeps its `uitgaven` key in a database that lacks
    // that table, where the query itself would fail. Hours are handled the same way.
    Json uitgaven = tabel_json(Tabel{});
    auto met_uitgaven = tabel_bestaat(db, "uitgaven");
    if (!met_uitgaven) return fout_als(projectfout(met_uitgaven.error()), met_uitgaven.error());
    if (*met_uitgaven) {
        auto u = tabel_opvragen_id(db, UITGAVEN, id);
        if (!u) return fout(u.error());
        uitgaven = tabel_of_leeg(u);
    }
    Json uren = tabel_json(Tabel{});
    auto met_uren = tabel_bestaat(db, "uren");
    if (!met_uren) return fout_als(projectfout(met_uren.error()), met_uren.error());
    if (*met_uren) {
        auto u = tabel_opvragen_id(db, UREN, id);
        if (!u) return fout(u.error());
        uren = tabel_of_leeg(u);
    }

    bool standaard = false;
    if (p.klantId) {
        auto s = db.prepare("SELECT ProjectID FROM klanten WHERE KlantID = ?1");
        if (!s) return fout(projectfout(s.error()));
        s->bind(1, *p.klantId);
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        // `*r` is tested first because without a customer row there is no column to read; the flag
        // then stays false, as it does for a project without a customer.
        standaard = *r && s->geheel(0) == id;
    }

    Json delen_json = Json::array();
    for (const auto& o : delen) delen_json.push_back(o.bewerk);
    // Dates go out here as their stored text, unlike `StartDatum` and `EindDatum` in the list,
    // which are day numbers.
    return Json{{"project", Json{{"id", p.id},
                                 {"code", p.code},
                                 {"naam", p.naam},
                                 {"klantId", optie_json(p.klantId)},
                                 {"klant", p.klant},
                                 {"locatieId", optie_json(p.locatieId)},
                                 {"status", p.status},
                                 {"statusText", project_statustekst(p.status)},
                                 {"startDatum", optie_json(p.startDatum)},
                                 {"eindDatum", optie_json(p.eindDatum)},
                                 {"uurTarief", optie_json(p.uurTarief)},
                                 {"kmTarief", optie_json(p.kmTarief)},
                                 {"opmerkingen", p.opmerkingen},
                                 {"aangemaaktOp", optie_json(p.aangemaaktOp)},
                                 {"standaardVanKlant", standaard}}},
                {"onderdelen", std::move(delen_json)},
                {"monitor", naar_json(b)},
                {"maanden", std::move(maand_lijst)},
                {"documenten", tabel_json(*docs)},
                {"uitgaven", std::move(uitgaven)},
                {"uren", std::move(uren)},
                {"vandaag", std::string(vandaag)}};
}

}  // namespace vz
