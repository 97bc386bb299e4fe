/*
 * Turns the chosen hours and trips of one customer into a new invoice, inside one transaction.
 * Entries are fetched under the conditions that make them billable, and one that fails them ends
 * the request before a document is made. The new document then supplies language and header, the
 * grouping turns entries into lines, and the lines are calculated and stored. The order matters at
 * the end: the stored lines have to exist before their keys can be written onto the entries, and
 * the commit comes last.
 */
#include "uren/factureren.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "db/db.h"
#include "kern/argumenten.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uren/factuurregels.h"
#include "uren/uren.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal NIET_FACTUREERBAAR{
    "Een of meer gekozen regels zijn niet (meer) te factureren: al gefactureerd, niet declarabel of van een andere "
    "klant. Vernieuw de lijst.",
    "One or more chosen entries can no longer be invoiced: already invoiced, not billable or of another customer. "
    "Refresh the list.",
    "Ein oder mehrere gewählte Einträge sind nicht (mehr) abrechenbar: bereits abgerechnet, nicht abrechenbar oder von "
    "einem anderen Kunden. Aktualisieren Sie die Liste."};

// The whole numbers of the array under `sleutel`, each once, in the order of their first place:
// an entry named twice would otherwise be read twice and billed twice.
std::vector<std::int64_t> ids_lezen(const Json& args, std::string_view sleutel) {
    std::vector<std::int64_t> uit;
    // `gezien` does the testing and `uit` keeps the order, which a set alone would lose: 7, 3, 7
    // comes out as 7, 3.
    std::set<std::int64_t> gezien;
    for (auto id : uren_ids_arg(args, sleutel))
        if (gezien.insert(id).second) uit.push_back(id);
    return uit;
}

struct Product {
    std::int64_t id = 0;
    std::string code, eenheid, groep;
    bool dienst = false;
    double pct = 0;
};

// An error means the query failed. An empty optional means no product is configured or the id has
// no row, which the caller treats as a line without product.
Uitkomst<std::optional<Product>> product_lezen(Db& db, std::optional<std::int64_t> id) {
    if (!id) return std::optional<Product>{};
    // The LEFT JOIN keeps a product that belongs to no group.
    auto s = db.prepare(
        "SELECT p.ProductID, IFNULL(p.ProductCode, ''), IFNULL(p.Eenheid, ''), IFNULL(g.Naam, ''), p.IsDienst, "
        "IFNULL(p.BtwPercentage, 0) FROM producten p LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID "
        "WHERE p.ProductID = ?1");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    if (!*r) return std::optional<Product>{};
    return std::optional<Product>{Product{s->geheel(0), s->tekst(1), s->tekst(2), s->tekst(3), s->geheel(4) == 1, s->getal(5)}};
}

// The chosen entries of one kind that may be invoiced, with their projects; nothing when one of
// them may not.
Uitkomst<std::optional<std::vector<std::pair<FactuurPost, std::optional<std::int64_t>>>>> posten_lezen(
    Db& db, const std::vector<std::int64_t>& ids, std::int64_t klant, bool rit) {
    // The WHERE clause is the check itself: customer, billable, not yet invoiced and a positive
    // quantity must all hold, or there is no row. The column lists differ after the third column,
    // so the indexes read below depend on `rit`.
    auto s = db.prepare(
        rit ? "SELECT r.Datum, r.Omschrijving, IFNULL(p.Naam, ''), r.VanAdres, r.NaarAdres, r.ZakelijkeKm, r.KmTarief, "
              "r.IsRetour, r.ProjectID FROM ritten r LEFT JOIN projecten p ON p.ID = r.ProjectID WHERE r.ID = ?1 AND "
              "r.KlantID = ?2 AND r.IsDeclarabel = 1 AND r.IsGefactureerd = 0 AND r.ZakelijkeKm > 0"
            : "SELECT u.Datum, u.Omschrijving, IFNULL(p.Naam, ''), u.Minuten, u.Tarief, u.ProjectID FROM uren u "
              "LEFT JOIN projecten p ON p.ID = u.ProjectID WHERE u.ID = ?1 AND u.KlantID = ?2 AND u.IsDeclarabel = 1 "
              "AND u.IsGefactureerd = 0 AND u.Minuten > 0");
    if (!s) return fout(uren_fout(s.error()));
    std::vector<std::pair<FactuurPost, std::optional<std::int64_t>>> uit;
    for (auto id : ids) {
        s->opnieuw();
        s->binden(id, klant);
        auto r = s->stap();
        if (!r) return fout(uren_fout(r.error()));
        // One entry that does not qualify empties the whole result, so the invoice never silently
        // gets fewer entries than were chosen.
        if (!*r) return std::optional<decltype(uit)>{};
        FactuurPost p;
        p.id = id;
        p.is_rit = rit;
        p.datum = s->tekst(0);
        p.omschrijving = s->tekst(1);
        p.project = s->tekst(2);
        if (rit) {
            p.van = s->tekst(3);
            p.naar = s->tekst(4);
            p.km = s->getal(5);
            p.tarief = s->getal(6);
            p.retour = s->geheel(7) == 1;
        } else {
            p.minuten = s->geheel(3);
            p.tarief = s->getal(4);
        }
        // The project id is the last column of either query, and an entry without a project keeps
        // an empty value here.
        uit.emplace_back(std::move(p), s->geheel_optie(rit ? 8 : 5));
    }
    s->opnieuw();
    return std::optional<decltype(uit)>{std::move(uit)};
}

}  // namespace

Uitkomst<Json> uren_factureren(Db& db, const Json& args, std::string_view naam, std::string_view sessie,
                               std::int64_t nu) {
    const auto klant = uren_id_arg(args, "klantId");
    if (!klant) return fout(std::string(tekst(KIES_KLANT)));
    const auto uren_ids = ids_lezen(args, "uren");
    const auto ritten_ids = ids_lezen(args, "ritten");
    if (uren_ids.empty() && ritten_ids.empty())
        return fout(std::string(tekst({"Kies de uren of ritten die op de factuur komen.", "Choose the hours or trips to invoice.",
                                       "Wählen Sie die Stunden oder Fahrten für die Rechnung."})));

    // Opened before the entries are read, so that finding them not yet invoiced and marking them
    // happen in the same transaction.
    Transactie t(db);
    if (t.beginfout()) return fout(uren_fout(*t.beginfout()));
    auto c = db.prepare("SELECT Groeperen, BtwPercentage, UrenProductID, RittenProductID FROM urenconfig WHERE ID = 1");
    if (!c) return fout(uren_fout(c.error()));
    auto cr = c->stap();
    if (!cr) return fout(uren_fout(cr.error()));
    if (!*cr) return fout(uren_fout("urenconfig: no row 1"));
    std::string groeperen = c->tekst(0);
    // NULL and 0 differ here: NULL leaves the rate to the product or the standard, while 0 is
    // itself a rate that goes on each line.
    const auto btw_instelling = c->is_null(1) ? std::optional<double>{} : std::optional(c->getal(1));
    const auto uren_product_id = c->geheel_optie(2), ritten_product_id = c->geheel_optie(3);
    c->opnieuw();
    // Only these four words replace the setting; with other text in the request the setting stays.
    if (auto g = uren_tekst_arg(args, "groeperen", std::string::npos);
        g && (*g == "dag" || *g == "regel" || *g == "totaal" || *g == "project"))
        groeperen = *g;

    std::vector<FactuurPost> posten;
    std::set<std::optional<std::int64_t>> projecten;
    for (bool rit : {false, true}) {
        auto gelezen = posten_lezen(db, rit ? ritten_ids : uren_ids, *klant, rit);
        if (!gelezen) return fout(gelezen.error());
        if (!*gelezen) return fout(std::string(tekst(NIET_FACTUREERBAAR)));
        for (auto& [p, project] : **gelezen) {
            posten.push_back(std::move(p));
            projecten.insert(project);
        }
    }

    // Made only after the entries have passed. Its handle ties together the header, the lines and
    // the links from the entries.
    auto doc = nieuw_document(db, *klant, 0, arg_geheel_getal_optie(args, "bedrijf"), naam);
    if (!doc) return fout(doc.error());
    const std::int64_t handle = (*doc)["cardsHandle"].get<std::int64_t>();

    // The header as the new invoice got it from the customer: its language, reverse charge and
    // discount count for the lines; the rest is written back as it stands.
    auto k = db.prepare(
        "SELECT LanguageID, IsBtwVerlegd, KortingOpTotaalBedrag, KortingOpTotaalBedragType, IsShowCardLinesInclBTW, "
        "CardDatum, VervalDatum, KenmerkOpdrachtgever, OrderNummer, VerkoperNaam, IntroTekst, AfsluitTekst "
        "FROM cards WHERE CardsHandle = ?1");
    if (!k) return fout(uren_fout(k.error()));
    k->bind(1, handle);
    auto kr = k->stap();
    if (!kr) return fout(uren_fout(kr.error()));
    if (!*kr) return fout(uren_fout("cards: no new invoice"));
    const Taal taal = taal_van_document(k->geheel_optie(0));
    KopInvoer kop;
    kop.verlegd = k->geheel(1) != 0;
    kop.factuurkorting = k->getal(2);
    kop.factuurkorting_is_bedrag = k->geheel(3) != 0;
    // Held apart from `kop` because the entries' rates exclude VAT: the calculation runs without
    // this flag, and it is put back just before storing.
    const bool regels_incl_tonen = k->geheel(4) != 0;
    kop.datum = k->tekst(5);
    kop.vervaldatum = k->tekst(6);
    kop.kenmerk = k->tekst(7);
    kop.ordernummer = k->tekst(8);
    kop.verkoper = k->tekst(9);
    kop.intro = k->tekst(10);
    kop.afsluit = k->tekst(11);
    k->opnieuw();

    // Grouped only now, because labels and units must be in the language of the document, which
    // the header has just given.
    const UrenGroepering groepering = uren_groeperen_in_taal(taal, posten, groeperen);
    auto uren_product = product_lezen(db, uren_product_id);
    if (!uren_product) return fout(uren_product.error());
    auto ritten_product = product_lezen(db, ritten_product_id);
    if (!ritten_product) return fout(ritten_product.error());
    // With the setting at 21, a product of 9 still gives 21. With the setting NULL that product
    // gives 9, and a line without product gets the standard rate looked up here.
    const double standaard = btw_instelling ? *btw_instelling : btw_tarieven_bedrijven(db).standaard;

    std::vector<RegelInvoer> regels;
    for (const auto& g : groepering.regels) {
        const std::optional<Product>& p = g.is_rit ? *ritten_product : *uren_product;
        RegelInvoer r;
        r.herrekenen = true;
        r.omschrijving = rijk_schoon(tekst_naar_rijk(g.tekst));
        if (p) {
            r.product_id = p->id;
            r.product_code = p->code;
            r.product_groep = p->groep;
        }
        // A product whose unit is empty after trimming falls back to the unit of the grouping,
        // just like a line without a product.
        r.eenheid = p && !witruimte_bijknippen(p->eenheid).empty() ? p->eenheid : (g.is_rit ? groepering.eenheid_km : groepering.eenheid_uren);
        r.is_dienst = p ? p->dienst : true;
        r.hoeveelheid = g.hoeveelheid;
        r.prijs = g.prijs;
        // The setting before the product's rate, the product's before the standard one.
        r.pct = !btw_instelling && p ? p->pct : standaard;
        regels.push_back(std::move(r));
    }

    // Prices are without VAT; whether the invoice shows its lines with VAT stays as it was made.
    auto d = regels_doorrekenen(db, handle, kop, regels);
    if (!d) return fout(d.error());
    DocumentOpslag opslag;
    opslag.handle = handle;
    opslag.kop = kop;
    opslag.kop.regels_incl = regels_incl_tonen;
    // With entries of project 5 only, the set is {5} and the invoice gets 5. One more entry
    // without a project makes it {none, 5}, size 2, and no project is set; {none} alone has size 1
    // but fails the second test.
    if (projecten.size() == 1 && *projecten.begin()) opslag.kop.project_id = *projecten.begin();
    // The lines are moved away here; the steps below use `groepering.regels`, which still holds
    // the ids per line.
    opslag.regels = std::move(regels);
    opslag.doorrekening = std::move(*d);
    if (auto w = document_schrijven(db, opslag, naam); !w) return fout(w.error());

    // Each line's entries point to it.
    std::vector<std::int64_t> regel_ids;
    {
        // Read back in `SortOrder` so that the first key belongs to the first group and so on;
        // another order would tie entries to the wrong line.
        auto s = db.prepare("SELECT UniquePK FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder");
        if (!s) return fout(uren_fout(s.error()));
        s->bind(1, handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(uren_fout(r.error()));
            if (!*r) break;
            regel_ids.push_back(s->geheel(0));
        }
    }
    const std::string moment = lokaal_moment(nu);
    const std::size_t n = std::min(regel_ids.size(), groepering.regels.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& g = groepering.regels[i];
        // All entries of a group get the key of the line they share. Values are bound by number:
        // `naam` is ?4 and `moment` is ?5, although the SQL mentions ?5 first.
        for (auto id : g.ids) {
            auto w = db.uitvoeren(g.is_rit ? "UPDATE ritten SET IsGefactureerd = 1, CardsHandle = ?2, CardLineID = ?3, "
                                             "GewijzigdOp = ?5, GewijzigdDoor = ?4 WHERE ID = ?1"
                                           : "UPDATE uren SET IsGefactureerd = 1, CardsHandle = ?2, CardLineID = ?3, "
                                             "GewijzigdOp = ?5, GewijzigdDoor = ?4 WHERE ID = ?1",
                                  id, handle, regel_ids[i], naam, moment);
            if (!w) return fout(uren_fout(w.error()));
        }
    }
    // Registered before the commit, so a failure here also keeps the invoice and the marks from
    // being committed.
    if (auto r = onaf_document_registreren(db, handle, sessie, std::nullopt); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(uren_fout(r.error()));
    Json uit = std::move(*doc);
    uit["regels"] = groepering.regels.size();
    // Counted after duplicates are dropped: ids 4, 4, 7 are reported as 2.
    uit["uren"] = uren_ids.size();
    uit["ritten"] = ritten_ids.size();
    return uit;
}

}  // namespace vz
