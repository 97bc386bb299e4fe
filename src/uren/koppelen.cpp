/*
 * Offers what can be linked to a project and does the linking, and turns a quote into proposed
 * parts with budgets. The candidate and choice queries return tables that go out as JSON;
 * candidate documents first pass through `stand_invullen`, which relies on fixed column positions
 * in the SELECT. Only `project_koppelen` changes links, in one transaction, so a failure halfway
 * returns before the commit. `project_uit_offerte` reads the document's totals first, then sums
 * its lines per product group, and scales each sum with one discount factor at the end.
 */
#include "uren/koppelen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "betalingen/geld.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uren/budget.h"
#include "uren/projecten.h"
#include "uren/uren.h"

namespace vz {

namespace {

// A macro, so that the text can be joined to the string literals around it. Only an empty
// `FullCardID` falls back to `CardID`.
#define VZ_NUMMER "CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END AS FullCardID"

// `stand_invullen` needs columns 0, 2 and 3 in these places and `KlantID` at 10;
// `project_kandidaten` then drops `KlantID` as the last column, so a new column must go before it
// and the index passed there must move along. `IS NOT` instead of `<>` keeps documents whose
// `ProjectID` is NULL. The sort puts NULL and values up to 0 before documents that already belong
// to another project.
constexpr std::string_view KANDIDATEN =
    "SELECT c.CardsHandle, c.CardType, c.CardStatus, IFNULL(st.StatusText, '') AS StatusText, " VZ_NUMMER
    ", c.CardDatum, c.TotaalBedragExclBTW, c.Valuta, c.ProjectID, IFNULL(p.Naam, '') AS AnderProject, c.KlantID "
    "FROM cards c LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus "
    "LEFT JOIN projecten p ON p.ID = c.ProjectID "
    "WHERE c.KlantID = ?1 AND c.ProjectID IS NOT ?2 AND c.CardType IN (0, 1, 4) "
    "AND NOT (c.CardType = 0 AND c.CardStatus = 5) "
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
    "ORDER BY c.ProjectID > 0, c.CardDatum DESC LIMIT 500";

// Unlike documents, expenses are offered only while they have no project at all. `INDEXED BY`
// makes the prepare fail when the index `uitgaveregels_lijst` is absent, rather than scan the
// lines for each expense. An expense without lines shows 0.
constexpr std::string_view UITGAVEN_KANDIDATEN =
    "SELECT u.ID, u.Datum, u.Titel, IFNULL(NULLIF(k.Bedrijfsnaam, ''), IFNULL(k.VolledigeNaam, '')) AS Relatie, "
    "IFNULL((SELECT SUM(r.TotaalExclBTW) FROM uitgaveregels r INDEXED BY uitgaveregels_lijst WHERE r.UitgaveID = "
    "u.ID), 0) AS Excl "
    "FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = u.KlantID WHERE u.ProjectID IS NULL "
    "ORDER BY u.Datum DESC, u.ID DESC LIMIT 500";

// `ProjectID` is returned but not filtered on, so quotes already linked to a project stay in the
// list.
constexpr std::string_view OFFERTES =
    "SELECT c.CardsHandle, c.CardType, c.CardStatus, IFNULL(st.StatusText, '') AS StatusText, " VZ_NUMMER
    ", c.CardDatum, c.TotaalBedragExclBTW, c.Valuta, c.ProjectID FROM cards c "
    "LEFT JOIN cardstatus st ON st.CardStatus = c.CardStatus WHERE c.KlantID = ?1 AND c.CardType IN (1, 4) "
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
    "ORDER BY c.CardDatum DESC, c.CardsHandle DESC LIMIT 200";

// The first line of the description, trimmed; the product code when that is empty.
#define VZ_PRODUCTNAAM                                                                                         \
    "CASE WHEN trim(substr(Omschrijving, 1, instr(Omschrijving || char(10), char(10)) - 1), ' ' || char(9, 13)) " \
    "= '' THEN ProductCode ELSE trim(substr(Omschrijving, 1, instr(Omschrijving || char(10), char(10)) - 1), "   \
    "' ' || char(9, 13)) END"
// `FILTER` is pasted directly before `ProductID IN`, so it must bring its own trailing `OR ` or
// `AND `. With `OR`, a product that some part already uses stays in the list even when the filter
// would leave it out.
#define VZ_PRODUCTEN(FILTER)                                                                                    \
    "SELECT ProductID, ProductCode, " VZ_PRODUCTNAAM " AS Naam, Eenheid FROM producten WHERE " FILTER          \
    "ProductID IN (SELECT o.ProductID FROM projectonderdelen o WHERE o.ProductID IS NOT NULL) "                 \
    "ORDER BY ProductCode COLLATE NOCASE, Naam COLLATE NOCASE"

// Running sums of the quote lines of one product group; lines without a group share the entry with
// an empty `id`.
struct OfferteGroep {
    std::optional<std::int64_t> id;
    std::string naam;
    // The unit of the group's first line, which later lines are compared with.
    std::string eenheid;
    double bedrag = 0, aantal = 0;
    // Once false it stays false: `aantal` then adds up different units and is not used for a
    // budget.
    bool zelfde_eenheid = true;
};

// Compares exactly, so the caller must pass the unit trimmed and in lower case.
bool is_uren_eenheid(std::string_view e) {
    for (std::string_view u : {"u", "uur", "uren", "hour", "hours", "std", "stunde", "stunden"})
        if (e == u) return true;
    return false;
}

}  // namespace

// Overwrites status and text in place, so column 0 must still hold the `CardsHandle` and
// `klant_kolom` the customer of the same row.
Uitkomst<void> stand_invullen(Db& db, Tabel& t, std::size_t klant_kolom) {
    if (t.rows.empty()) return gelukt();
    // The view groups by customer and document: with both bound, SQLite groups only this one
    // document; joined on the columns of a row it would build the view over every document.
    auto s = db.prepare("SELECT Status FROM factuurstand WHERE KlantID = ?1 AND CardsHandle = ?2");
    if (!s) return fout(projectfout(s.error()));
    auto naam = db.prepare("SELECT StatusText FROM cardstatus WHERE CardStatus = ?1");
    if (!naam) return fout(projectfout(naam.error()));
    for (auto& rij : t.rows) {
        // One prepared statement serves every row, so it is reset before the next values are
        // bound.
        s->opnieuw();
        s->bind_json(1, rij[klant_kolom]);
        s->bind_json(2, rij[0]);
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        // Without a row in the view, or with a NULL status, the document keeps its stored status
        // and text; an equal status needs no new text.
        if (!*r || s->is_null(0) || s->geheel(0) == rij[2]) continue;
        const std::int64_t stand = s->geheel(0);
        rij[2] = stand;
        naam->opnieuw();
        naam->bind(1, stand);
        auto n = naam->stap();
        if (!n) return fout(projectfout(n.error()));
        // A status without a text becomes empty, so the text of the old status does not stay
        // beside the new number.
        rij[3] = *n && !naam->is_null(0) ? naam->tekst(0) : std::string();
    }
    return gelukt();
}

Uitkomst<Json> project_kandidaten(Db& db, std::int64_t project) {
    // The result has three layers: a failed query, no such project, and a project that has no
    // customer.
    auto klant = project_klant(db, project);
    if (!klant) return fout(projectfout(klant.error()));
    if (!*klant) return fout(std::string(tekst(PROJECT_WEG)));
    // An internal project binds NULL as its customer and so finds no document.
    auto docs = tabel_opvragen_params(db, KANDIDATEN, {**klant ? Json(***klant) : Json(nullptr), Json(project)});
    if (!docs) return fout(docs.error());
    if (auto r = stand_invullen(db, *docs, 10); !r) return fout(r.error());
    docs->columns.pop_back();  // the customer was only needed for the paid state
    // The cells go with the column name removed above, so that rows and columns stay the same
    // length.
    for (auto& rij : docs->rows) rij.erase(rij.end() - 1);
    auto uitgaven = tabel_opvragen(db, UITGAVEN_KANDIDATEN);
    if (!uitgaven) return fout(uitgaven.error());
    return Json{{"documenten", tabel_json(*docs)}, {"uitgaven", tabel_json(*uitgaven)}};
}

Uitkomst<Json> project_koppelen(Db& db, const Json& args) {
    const auto doel = uren_id_arg(args, "project");
    Transactie t(db);
    if (t.beginfout()) return fout(projectfout(*t.beginfout()));
    if (doel) {
        // Checked inside the transaction, before the first link is written, so that nothing is
        // linked to a project that does not exist.
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM projecten WHERE ID = ?1)");
        if (!s) return fout(projectfout(s.error()));
        s->bind(1, *doel);
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r || s->geheel(0) == 0) return fout(std::string(tekst(PROJECT_WEG)));
    }
    std::int64_t documenten = 0, uitgaven = 0;
    // Documents are unlinked with -1, whereas expenses get the empty `doel` itself;
    // `UITGAVEN_KANDIDATEN` looks for NULL there.
    const std::int64_t kaart = doel.value_or(-1);
    for (std::int64_t h : uren_ids_arg(args, "documenten")) {
        auto r = document_aan_project(db, h, kaart);
        if (!r) return fout(projectfout(r.error()));
        documenten += *r;
    }
    for (std::int64_t u : uren_ids_arg(args, "uitgaven")) {
        if (auto r = db.uitvoeren("UPDATE uitgaven SET ProjectID = ?1 WHERE ID = ?2", doel, u); !r)
            return fout(projectfout(r.error()));
        // Read straight after its own UPDATE, since the next statement replaces the count; an
        // unknown id adds 0.
        uitgaven += db.wijzigingen();
    }
    if (auto r = t.commit(); !r) return fout(projectfout(r.error()));
    return Json{{"id", doel ? Json(*doel) : Json(nullptr)}, {"documenten", documenten}, {"uitgaven", uitgaven}};
}

Uitkomst<Json> project_onderdeelkeuzes(Db& db, std::optional<std::int64_t> klant) {
    auto groepen = tabel_opvragen(db, "SELECT ID, Naam FROM productgroepen ORDER BY Naam COLLATE NOCASE");
    if (!groepen) return fout(groepen.error());
    // A NULL in `Verborgen` counts as not hidden.
    auto producten = tabel_opvragen(db, VZ_PRODUCTEN("IFNULL(Verborgen, 0) = 0 OR "));
    if (!producten) return fout(producten.error());
    auto plaatsen = tabel_opvragen(db, "SELECT ID, Naam FROM kostenplaatsen ORDER BY Naam COLLATE NOCASE");
    if (!plaatsen) return fout(plaatsen.error());
    // Without a customer the query asks for `KlantID` -1, not for the quotes of all customers.
    auto offertes = tabel_opvragen_id(db, OFFERTES, klant.value_or(-1));
    if (!offertes) return fout(offertes.error());
    return Json{{"productgroepen", tabel_json(*groepen)},
                {"producten", tabel_json(*producten)},
                {"kostenplaatsen", tabel_json(*plaatsen)},
                {"offertes", tabel_json(*offertes)}};
}

Uitkomst<Json> project_uit_offerte(Db& db, std::int64_t cards_handle) {
    double totaal = 0, korting = 0;
    {
        auto s = db.prepare("SELECT TotaalBedragExclBTW, KortingOpTotaalBedrag FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(projectfout(s.error()));
        s->bind(1, cards_handle);
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r)
            return fout(std::string(tekst({"Deze offerte bestaat niet (meer).", "This quote no longer exists.",
                                           "Dieses Angebot existiert nicht (mehr)."})));
        totaal = s->getal(0);
        korting = s->getal(1);
    }
    // The product's own group goes first. Only when it has none is the group name on the line
    // looked up, ignoring ASCII case, and the lowest ID wins among equal names, so a line is never
    // doubled by the join.
    auto s = db.prepare(
        "SELECT IFNULL(p.ProductGroepID, g.ID), CASE WHEN p.ProductGroepID IS NOT NULL THEN "
        "(SELECT x.Naam FROM productgroepen x WHERE x.ID = p.ProductGroepID) ELSE g.Naam END, "
        "l.TotaalPrijsExclBTW, l.Hoeveelheid, lower(trim(IFNULL(l.Eenheid, ''))) "
        "FROM cardlines l LEFT JOIN producten p ON p.ProductID = l.ProductID "
        "LEFT JOIN productgroepen g ON p.ProductGroepID IS NULL AND g.ID = "
        "(SELECT y.ID FROM productgroepen y WHERE y.Naam = l.ProductGroep COLLATE NOCASE ORDER BY y.ID LIMIT 1) "
        "WHERE l.CardsHandle = ?1 AND l.CardLineType = 0 AND l.IsTextRegel = 0 ORDER BY l.SortOrder");
    if (!s) return fout(projectfout(s.error()));
    s->bind(1, cards_handle);
    std::vector<OfferteGroep> groepen;
    double som = 0;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r) break;
        const auto id = s->geheel_optie(0);
        const double bedrag = s->is_null(2) ? 0 : s->getal(2);
        const double aantal = s->is_null(3) ? 0 : s->getal(3);
        // lower() of SQLite folds ASCII only; the units that count as hours are ASCII.
        std::string eenheid = naar_kleine_letters(s->tekst(4));
        som += bedrag;
        // Two empty ids compare equal, which gathers the lines without a group. New groups go at
        // the back, so the proposal follows the order in which groups first appear on the quote.
        auto g = std::find_if(groepen.begin(), groepen.end(), [&](const OfferteGroep& x) { return x.id == id; });
        if (g == groepen.end()) {
            OfferteGroep n;
            n.id = id;
            // An id whose group has no name, or no row any more, keeps its id but is shown under
            // the general name.
            n.naam = id && !s->is_null(1) ? s->tekst(1) : std::string(tekst({"Overig", "Other", "Sonstiges"}));
            n.eenheid = std::move(eenheid);
            n.bedrag = bedrag;
            n.aantal = aantal;
            groepen.push_back(std::move(n));
        } else {
            g->bedrag += bedrag;
            g->aantal += aantal;
            if (eenheid != g->eenheid) g->zelfde_eenheid = false;
        }
    }
    // `som` must hold all lines by now. One factor for all groups keeps their proportions: with
    // 0.9, groups of 600 and 400 become 540 and 360.
    const double f = korting_factor(totaal, korting, som);
    Json uit = Json::array();
    for (const auto& g : groepen) {
        // A single group stands for the whole project, so its group id is dropped; lines without a
        // group also get `alles`.
        const bool een = groepen.size() == 1;
        const bool groep = !een && g.id.has_value();
        // Units are compared as text: lines of 8 and 4 `uur` give 12 hours, but 8 `uur` and 4
        // `uren` in one group give no hours budget.
        const bool uren = g.zelfde_eenheid && is_uren_eenheid(g.eenheid);
        // A quantity is proposed only for a real product group with one unit other than hours, so
        // hours and quantity are never both filled.
        const bool aantal = groep && g.zelfde_eenheid && !uren && g.aantal > 0;
        // Rounding comes after summing and scaling, so that the cents lost per line do not add up.
        // A quote without countable lines gives an empty array.
        uit.push_back(Json{
            {"naam", een ? std::string(tekst({"Hele project", "Whole project", "Gesamtes Projekt"})) : g.naam},
            {"soort", groep ? "productgroep" : "alles"},
            {"productgroepId", groep ? Json(*g.id) : Json(nullptr)},
            {"budgetBedrag", decimaal_afronden(g.bedrag * f, 2)},
            {"budgetUren", uren ? Json(decimaal_afronden(g.aantal, 2)) : Json(nullptr)},
            {"budgetAantal", aantal ? Json(decimaal_afronden(g.aantal, 2)) : Json(nullptr)},
            {"waarschuwingPct", 80}});
    }
    return uit;
}

// The sort on `Status <> 'open'` gives 0 for open projects and 1 for other statuses. An internal
// project stays in the list with an empty customer name through the LEFT JOIN.
Uitkomst<Json> project_keuzes(Db& db) {
    auto t = tabel_opvragen(db,
                            "SELECT p.ID, p.Code, p.Naam, p.KlantID, IFNULL(NULLIF(k.Bedrijfsnaam, ''), "
                            "IFNULL(k.VolledigeNaam, '')) AS Klant, p.Status FROM projecten p "
                            "LEFT JOIN klanten k ON k.KlantID = p.KlantID ORDER BY p.Status <> 'open', p.Naam COLLATE NOCASE");
    if (!t) return fout(t.error());
    return tabel_naar_waarde(*t);
}

}  // namespace vz
