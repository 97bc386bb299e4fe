/*
 * Saves, reads and deletes projects with their budgeted parts, and keeps what customers, expenses
 * and documents record about a project in step with it. project_bewaar is the wide save: inside
 * one transaction it lets project_opslaan check and write the project row, then uses the returned
 * id for the code, the customer's default project and the parts. Deleting detaches what refers to
 * the project before removing the row; project_weg reports counts, project_verwijderen copes with
 * absent columns. Detaching writes -1 in klanten.ProjectID but NULL in uitgaven.ProjectID, so the
 * two must not be mixed up.
 */
#include "uren/projecten.h"

#include <cmath>

#include "betalingen/datum.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uren/uren.h"
#include "verkoop/documentopslag.h"

namespace vz {

const Drietal PROJECT_WEG{"Dit project bestaat niet (meer).", "This project no longer exists.",
                          "Dieses Projekt existiert nicht (mehr)."};

namespace {

const Drietal GELDIGE_DATUM{"Vul een geldige datum in.", "Enter a valid date.", "Geben Sie ein gültiges Datum ein."};

// The pointer goes into `args` and lives no longer than it. A key holding JSON null still gives a
// pointer, so callers that treat null as absent test for it themselves, as budget_lezen does.
const Json* waarde(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

// The trimmed text under the key; none when absent, not a text or blank.
std::optional<std::string_view> gevulde_tekst(const Json& args, std::string_view sleutel) {
    // A value of another type counts as not filled in instead of as an error: a status of 5 is
    // read like a missing status.
    const Json* v = waarde(args, sleutel);
    if (!v || !v->is_string()) return std::nullopt;
    auto t = witruimte_bijknippen(v->get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    return t;
}

// A project or part date: none when blank; otherwise a real day of the calendar written as
// YYYY-MM-DD (SQLite's date() would let 2024-02-30 through).
Uitkomst<std::optional<std::string>> datum_lezen(const Json& args, std::string_view sleutel) {
    // Two layers of result: a failed Uitkomst is a wrong date, a successful one holding no value
    // is a blank date, which is stored as NULL. Callers therefore test the outcome first and the
    // optional after it.
    auto t = gevulde_tekst(args, sleutel);
    if (!t) return std::optional<std::string>{};
    if (!iso_datum_geldig(*t)) return fout(std::string(tekst(GELDIGE_DATUM)));
    return std::optional<std::string>{std::string(*t)};
}

// Puts the number of the part before a message, so the user can find it in the list: n = 2 gives
// "Part 2: enter a name." in English.
std::string onderdeelfout(std::int64_t n, std::string_view e) {
    return tekst_format({"Onderdeel {n}: {e}", "Part {n}: {e}", "Teil {n}: {e}"},
                        {{"n", std::to_string(n)}, {"e", std::string(e)}});
}

// A budget: none when absent, null or a blank text; a finite number from 0 below 10^12.
Uitkomst<std::optional<double>> budget_lezen(const Json& args, std::string_view sleutel) {
    const Json* v = waarde(args, sleutel);
    if (!v || v->is_null()) return std::optional<double>{};
    if (v->is_string() && witruimte_bijknippen(v->get_ref<const std::string&>()).empty())
        return std::optional<double>{};
    // A filled text is refused even when it reads as a number: "12" fails, 12 passes. 0 is a real
    // budget, distinct from none, and 1e12 itself is already too high.
    if (v->is_number()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d >= 0 && d < 1e12) return std::optional<double>{d};
    }
    return fout(std::string(tekst({"Een budget moet een getal van 0 of meer zijn.", "A budget must be a number of 0 or more.",
                                   "Ein Budget muss eine Zahl von 0 oder mehr sein."})));
}

std::string_view soort_tekst(OnderdeelSoort s) {
    switch (s) {
        case OnderdeelSoort::product: return "product";
        case OnderdeelSoort::productgroep: return "productgroep";
        case OnderdeelSoort::kostenplaats: return "kostenplaats";
        default: return "alles";
    }
}

// Unknown texts become `alles`, which keeps reading tolerant. When saving, onderdeel_bewaren
// refuses unknown texts before it calls this.
OnderdeelSoort soort_van(std::string_view s) {
    if (s == "product") return OnderdeelSoort::product;
    if (s == "productgroep") return OnderdeelSoort::productgroep;
    if (s == "kostenplaats") return OnderdeelSoort::kostenplaats;
    return OnderdeelSoort::alles;
}

// Every customer but `klant` (none: every customer) loses the project as its default.
Uitkomst<void> standaard_elders_wissen(Db& db, std::int64_t project, std::optional<std::int64_t> klant) {
    // IS NOT also works when ?2 is NULL: it then holds for each row with a KlantID, so the project
    // is cleared everywhere. With <> the comparison would yield NULL and no row would change.
    return db.uitvoeren("UPDATE klanten SET ProjectID = -1 WHERE ProjectID = ?1 AND KlantID IS NOT ?2", project, klant);
}

// One part of the `onderdelen` array saved as number n; its row id on success.
Uitkomst<std::int64_t> onderdeel_bewaren(Db& db, std::int64_t project, const Json& o, std::int64_t n,
                                         const std::string& vandaag) {
    // Checks come before the first write of the part. A failure here still ends the whole save,
    // because project_bewaar returns on it before its commit.
    auto naam_t = gevulde_tekst(o, "naam");
    if (!naam_t) return fout(onderdeelfout(n, tekst({"vul een naam in.", "enter a name.", "Geben Sie einen Namen ein."})));
    // The limit counts characters, not bytes: 100 times "é" is 200 bytes in UTF-8 and still fits.
    if (tekens_tellen(*naam_t) > 100)
        return fout(onderdeelfout(n, tekst({"de naam is te lang.", "the name is too long.", "Der Name ist zu lang."})));
    const std::string naam(*naam_t);

    // A missing, blank or non-text `soort` means no restriction; only a filled text that is not
    // one of the four known words is an error.
    const Json* sv = waarde(o, "soort");
    const std::string_view st = sv && sv->is_string() ? witruimte_bijknippen(sv->get_ref<const std::string&>()) : "";
    OnderdeelSoort soort;
    if (st.empty() || st == "alles")
        soort = OnderdeelSoort::alles;
    else if (st == "product" || st == "productgroep" || st == "kostenplaats")
        soort = soort_van(st);
    else
        return fout(onderdeelfout(n, tekst({"onbekende soort.", "unknown type.", "unbekannte Art."})));
    // Only the id that belongs to the chosen `soort` is read; the other two stay empty and are
    // bound as NULL. Changing a part from product to cost centre thus also clears its old
    // ProductID.
    std::optional<std::int64_t> product, groep, plaats;
    if (soort == OnderdeelSoort::product) product = uren_id_arg(o, "productId");
    if (soort == OnderdeelSoort::productgroep) groep = uren_id_arg(o, "productgroepId");
    if (soort == OnderdeelSoort::kostenplaats) plaats = uren_id_arg(o, "kostenplaatsId");
    if (soort != OnderdeelSoort::alles && !product && !groep && !plaats)
        return fout(onderdeelfout(n, tekst({"kies een product, productgroep of kostenplaats.",
                                            "choose a product, product group or cost centre.",
                                            "Wählen Sie ein Produkt, eine Produktgruppe oder eine Kostenstelle."})));

    // The order of the keys fixes the meaning of budget[0] to budget[3], and both statements below
    // bind them in that order. Reordering one side alone would store hours as an amount.
    std::optional<double> budget[4];
    const char* sleutels[4] = {"budgetBedrag", "budgetUren", "budgetAantal", "budgetKosten"};
    for (int i = 0; i < 4; ++i) {
        auto b = budget_lezen(o, sleutels[i]);
        if (!b) return fout(onderdeelfout(n, b.error()));
        budget[i] = *b;
    }
    auto van = datum_lezen(o, "van");
    if (!van) return fout(onderdeelfout(n, van.error()));
    auto tot = datum_lezen(o, "tot");
    if (!tot) return fout(onderdeelfout(n, tot.error()));
    // Valid YYYY-MM-DD texts sort as their dates do, so comparing texts is enough: "2024-09-30"
    // comes before "2024-10-01". Equal dates are allowed, for a part of one day.
    if (*van && *tot && **tot < **van)
        return fout(onderdeelfout(n, tekst({"de einddatum ligt vóór de begindatum.", "the end date is before the start date.",
                                            "das Enddatum liegt vor dem Anfangsdatum."})));

    // Without a number the warning percentage is 80. Otherwise it is rounded and held within 0 to
    // 100: 79.5 gives 80, -3 gives 0, 250 gives 100. The bounds are tested before the cast, since
    // casting a double that does not fit an integer is undefined.
    std::int64_t pct = 80;
    if (const Json* p = waarde(o, "waarschuwingPct"); p && p->is_number()) {
        const double d = std::round(p->get<double>());  // halves away from zero
        pct = std::isnan(d) ? 80 : d <= 0 ? 0 : d >= 100 ? 100 : static_cast<std::int64_t>(d);
    }

    std::string opmerking;
    if (auto t = gevulde_tekst(o, "opmerking")) {
        // Unlike a name that is too long, a long remark is cut without an error, after 255
        // characters. `i` moves on by whole UTF-8 characters, so the cut cannot fall inside one.
        std::size_t i = 0, tekens = 0;
        while (i < t->size() && tekens < 255) {
            (void)utf8_volgende(*t, i);
            ++tekens;
        }
        opmerking.assign(t->substr(0, i));
    }

    // SQLite names a broken reference only as a FOREIGN KEY failure. The text is searched for
    // that, so the user reads that the chosen product, group or cost centre is gone instead of the
    // raw database message.
    auto sqlfout = [&](const std::string& e) -> std::string {
        if (e.find("FOREIGN KEY") != std::string::npos)
            return onderdeelfout(n, tekst({"het product, de productgroep of de kostenplaats bestaat niet (meer).",
                                           "the product, product group or cost centre no longer exists.",
                                           "das Produkt, die Produktgruppe oder die Kostenstelle existiert nicht (mehr)."}));
        return projectfout(e);
    };

    // The update also requires the project to match, so an id from another project cannot change
    // that project's part. AangemaaktOp is not among the columns, so the creation date stays as it
    // was.
    if (auto id = uren_id_arg(o)) {
        auto s = db.prepare(
            "UPDATE projectonderdelen SET Volgorde = ?3, Naam = ?4, Soort = ?5, ProductID = ?6, ProductgroepID = ?7, "
            "KostenplaatsID = ?8, BudgetBedrag = ?9, BudgetUren = ?10, BudgetAantal = ?11, BudgetKosten = ?12, "
            "VanDatum = ?13, TotDatum = ?14, WaarschuwingPct = ?15, Opmerking = ?16 WHERE ID = ?1 AND ProjectID = ?2");
        if (!s) return fout(projectfout(s.error()));
        s->binden(*id, project, n, naam, soort_tekst(soort), product, groep, plaats, budget[0], budget[1], budget[2],
                  budget[3], *van, *tot, pct, opmerking);
        if (auto r = s->uitvoeren(); !r) return fout(sqlfout(r.error()));
        // SQLite counts a matched row as changed even when its values stay equal, so saving an
        // untouched part also ends here. With no match, because the part is gone or belongs to
        // another project, the code goes on and inserts it under a new id.
        if (db.wijzigingen() == 1) return *id;
    }
    auto s = db.prepare(
        "INSERT INTO projectonderdelen (ProjectID, Volgorde, Naam, Soort, ProductID, ProductgroepID, KostenplaatsID, "
        "BudgetBedrag, BudgetUren, BudgetAantal, BudgetKosten, VanDatum, TotDatum, WaarschuwingPct, Opmerking, "
        "AangemaaktOp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    if (!s) return fout(projectfout(s.error()));
    s->binden(project, n, naam, soort_tekst(soort), product, groep, plaats, budget[0], budget[1], budget[2], budget[3],
              *van, *tot, pct, opmerking, vandaag);
    if (auto r = s->uitvoeren(); !r) return fout(sqlfout(r.error()));
    return db.laatste_id();
}

}  // namespace

// Keeps NULL apart from 0: for a budget, NULL is "none set" and 0 is a budget of nothing.
std::optional<double> getal_optie(const Stmt& s, int c) {
    if (s.is_null(c)) return std::nullopt;
    return s.getal(c);
}

std::string projectfout(std::string_view db_tekst) {
    std::string t(tekst({"Projecten", "Projects", "Projekte"}));
    t += ": ";
    t += db_tekst;
    return t;
}

// Anything but the two closed states reads as ongoing, so "open" and also an empty or unknown
// status get that text.
std::string project_statustekst(std::string_view status) {
    if (status == "afgerond") return std::string(tekst({"Afgerond", "Completed", "Abgeschlossen"}));
    if (status == "geannuleerd") return std::string(tekst({"Geannuleerd", "Cancelled", "Storniert"}));
    return std::string(tekst({"Lopend", "Ongoing", "Laufend"}));
}

// Without a project the parts of all projects are read, through `?1 IS NULL`. The result is
// grouped by project id, and the ORDER BY makes the parts within a group follow Volgorde, with ID
// deciding between equal numbers. A project without parts has no entry in the result.
Uitkomst<Projectonderdelen> projectonderdelen_lezen(Db& db, std::optional<std::int64_t> project) {
    auto s = db.prepare(
        "SELECT o.ID, o.ProjectID, o.Naam, o.Soort, o.ProductID, o.ProductgroepID, o.KostenplaatsID, o.BudgetBedrag, "
        "o.BudgetUren, o.BudgetAantal, o.BudgetKosten, o.VanDatum, o.TotDatum, o.WaarschuwingPct, o.Opmerking, "
        "CASE o.Soort WHEN 'product' THEN (SELECT CASE WHEN trim(p.Omschrijving) = '' THEN p.ProductCode "
        "ELSE trim(p.Omschrijving) END FROM producten p WHERE p.ProductID = o.ProductID) "
        "WHEN 'productgroep' THEN (SELECT g.Naam FROM productgroepen g WHERE g.ID = o.ProductgroepID) "
        "WHEN 'kostenplaats' THEN (SELECT k.Naam FROM kostenplaatsen k WHERE k.ID = o.KostenplaatsID) END, "
        "(SELECT p.Eenheid FROM producten p WHERE p.ProductID = o.ProductID) "
        "FROM projectonderdelen o WHERE ?1 IS NULL OR o.ProjectID = ?1 ORDER BY o.ProjectID, o.Volgorde, o.ID");
    if (!s) return fout(projectfout(s.error()));
    s->bind(1, project);
    Projectonderdelen uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(projectfout(r.error()));
        if (!*r) break;
        ProjectOnderdeel o;
        o.id = s->geheel(0);
        o.project = s->geheel(1);
        o.naam = s->tekst(2);
        // The stored text is kept beside the enum: `bewerk` passes on the text as it is, while
        // o.soort turns an unknown one into `alles`.
        const std::string soort = s->tekst(3);
        o.soort = soort_van(soort);
        o.productId = s->geheel_optie(4);
        o.productgroepId = s->geheel_optie(5);
        o.kostenplaatsId = s->geheel_optie(6);
        o.budgetBedrag = getal_optie(*s, 7);
        o.budgetUren = getal_optie(*s, 8);
        o.budgetAantal = getal_optie(*s, 9);
        o.budgetKosten = getal_optie(*s, 10);
        o.van = s->tekst_optie(11);
        o.tot = s->tekst_optie(12);
        const std::int64_t pct = s->geheel(13);
        o.waarschuwingPct = static_cast<double>(pct);
        // The values for the edit form, under the same keys that onderdeel_bewaren reads, so they
        // can come back in a save. `beperking` and `eenheid` are for display only and are not read
        // there. `beperking` is null for `alles` and when the row referred to is not found.
        o.bewerk = Json{{"id", o.id},
                        {"naam", o.naam},
                        {"soort", soort},
                        {"productId", optie_json(o.productId)},
                        {"productgroepId", optie_json(o.productgroepId)},
                        {"kostenplaatsId", optie_json(o.kostenplaatsId)},
                        {"beperking", optie_json(s->tekst_optie(15))},
                        {"eenheid", optie_json(s->tekst_optie(16))},
                        {"budgetBedrag", optie_json(o.budgetBedrag)},
                        {"budgetUren", optie_json(o.budgetUren)},
                        {"budgetAantal", optie_json(o.budgetAantal)},
                        {"budgetKosten", optie_json(o.budgetKosten)},
                        {"van", optie_json(o.van)},
                        {"tot", optie_json(o.tot)},
                        {"waarschuwingPct", pct},
                        {"opmerking", s->tekst(14)}};
        uit[o.project].push_back(std::move(o));
    }
    return uit;
}

// The outer optional tells whether the project exists, the inner one whether it has a customer. No
// row gives an empty outer optional; a row with KlantID NULL gives a filled one around an empty
// one.
Uitkomst<std::optional<std::optional<std::int64_t>>> project_klant(Db& db, std::int64_t project) {
    auto s = db.prepare("SELECT KlantID FROM projecten WHERE ID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, project);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::optional<std::int64_t>>{};
    return std::optional<std::optional<std::int64_t>>{s->geheel_optie(0)};
}

// Writes the project row alone; code, parts and the default setting belong to project_bewaar. The
// input is checked before the transaction opens. An update overwrites all the columns it names, so
// a field left out is not kept: a missing status becomes "open".
Uitkomst<Json> project_opslaan(Db& db, const Json& args, std::int64_t nu) {
    auto naam = uren_tekst_arg(args, "naam", 100);
    if (!naam) return fout(naam.error());
    if (naam->empty()) return fout(std::string(tekst({"Vul een naam in.", "Enter a name.", "Geben Sie einen Namen ein."})));
    auto verw = uren_verwijzingen_controleren(db, args);
    if (!verw) return fout(verw.error());
    auto uur = uren_tarief_arg(args, "uurTarief");
    if (!uur) return fout(uur.error());
    auto km = uren_tarief_arg(args, "kmTarief");
    if (!km) return fout(km.error());
    std::string status = "open";
    if (auto t = gevulde_tekst(args, "status")) {
        if (*t != "open" && *t != "afgerond" && *t != "geannuleerd")
            return fout(std::string(
                tekst({"Onbekende projectstatus.", "Unknown project status.", "Unbekannter Projektstatus."})));
        status = *t;
    }
    auto start = datum_lezen(args, "startDatum");
    if (!start) return fout(start.error());
    auto eind = datum_lezen(args, "eindDatum");
    if (!eind) return fout(eind.error());
    if (*start && *eind && **eind < **start)
        return fout(std::string(tekst({"De einddatum ligt vóór de startdatum.", "The end date is before the start date.",
                                       "Das Enddatum liegt vor dem Startdatum."})));
    auto opm = uren_tekst_arg(args, "opmerkingen", 1024);
    if (!opm) return fout(opm.error());

    // Inside project_bewaar this is a savepoint of its transaction, which owns the outcome.
    Transactie t(db);
    if (t.beginfout()) return fout(uren_fout(*t.beginfout()));
    std::int64_t id = 0;
    if (auto bestaand = uren_id_arg(args)) {
        id = *bestaand;
        // The customer is read before the update, because afterwards the old value is gone and the
        // comparison below could no longer see a change.
        auto oud = project_klant(db, id);
        if (!oud) return fout(uren_fout(oud.error()));
        // Answering the id of a project that is not there would let project_bewaar report a
        // save that never happened.
        if (!*oud) return fout(std::string(tekst(PROJECT_WEG)));
        if (auto r = db.uitvoeren("UPDATE projecten SET Naam = ?2, KlantID = ?3, LocatieID = ?4, UurTarief = ?5, "
                                  "KmTarief = ?6, Status = ?7, StartDatum = ?8, EindDatum = ?9, Opmerkingen = ?10 "
                                  "WHERE ID = ?1",
                                  id, *naam, verw->klant, verw->locatie, *uur, *km, status, *start, *eind, *opm);
            !r)
            return fout(uren_fout(r.error()));
        // A project that moves from customer 3 to customer 5 may not stay the default of customer
        // 3, so all but the new customer lose it. If the new customer is none, everyone does. A
        // new project needs no such step, as nobody can have it as default yet.
        if (**oud != verw->klant) {
            auto kolom = kolom_bestaat(db, "klanten", "ProjectID");
            if (!kolom) return fout_als(uren_fout(kolom.error()), kolom.error());
            if (*kolom)
                if (auto r = standaard_elders_wissen(db, id, verw->klant); !r) return fout(uren_fout(r.error()));
        }
    } else {
        if (auto r = db.uitvoeren("INSERT INTO projecten (Naam, KlantID, LocatieID, UurTarief, KmTarief, Status, "
                                  "StartDatum, EindDatum, Opmerkingen, AangemaaktOp) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                                  *naam, verw->klant, verw->locatie, *uur, *km, status, *start, *eind, *opm,
                                  lokaal_moment(nu));
            !r)
            return fout(uren_fout(r.error()));
        id = db.laatste_id();
    }
    if (auto r = t.commit(); !r) return fout(uren_fout(r.error()));
    return Json{{"id", id}};
}

// Project, code, default and parts are saved together or not at all: the commit comes last and
// errors return before it. A missing or non-text code is stored as an empty text, also on an
// existing project.
Uitkomst<Json> project_bewaar(Db& db, const Json& args, std::int64_t nu) {
    std::string code;
    if (const Json* c = waarde(args, "code"); c && c->is_string()) code = witruimte_bijknippen(c->get_ref<const std::string&>());
    if (tekens_tellen(code) > 30)
        return fout(std::string(tekst({"Het projectnummer is te lang (hooguit 30 tekens).",
                                       "The project number is too long (30 characters at most).",
                                       "Die Projektnummer ist zu lang (höchstens 30 Zeichen)."})));
    Transactie t(db);
    if (t.beginfout()) return fout(projectfout(*t.beginfout()));
    // Has to come first: for a new project the id exists only after this insert, and the steps
    // below need it.
    auto opgeslagen = project_opslaan(db, args, nu);
    if (!opgeslagen) return fout(opgeslagen.error());
    const std::int64_t id = (*opgeslagen)["id"].get<std::int64_t>();
    if (auto r = db.uitvoeren("UPDATE projecten SET Code = ?2 WHERE ID = ?1", id, code); !r)
        return fout(projectfout(r.error()));

    // Three cases: absent or not a boolean leaves the defaults to project_opslaan; true makes the
    // project the default of its own customer, replacing that customer's earlier default; false
    // takes it away everywhere. True on a project without a customer only clears it elsewhere.
    if (const Json* std_v = waarde(args, "standaardVanKlant"); std_v && std_v->is_boolean()) {
        auto klant = project_klant(db, id);
        if (!klant) return fout(projectfout(klant.error()));
        const std::optional<std::int64_t> eigen = *klant ? **klant : std::nullopt;
        if (auto r = standaard_elders_wissen(db, id, eigen); !r) return fout(projectfout(r.error()));
        if (std_v->get<bool>() && eigen) {
            if (auto r = db.uitvoeren("UPDATE klanten SET ProjectID = ?1 WHERE KlantID = ?2", id, *eigen); !r)
                return fout(projectfout(r.error()));
        } else if (!std_v->get<bool>()) {
            if (auto r = db.uitvoeren("UPDATE klanten SET ProjectID = -1 WHERE ProjectID = ?1", id); !r)
                return fout(projectfout(r.error()));
        }
    }

    // Without an `onderdelen` array the parts stay untouched. With one, the list is the complete
    // new state: parts not in it are deleted, and an empty array deletes them all.
    if (const Json* lijst = waarde(args, "onderdelen"); lijst && lijst->is_array()) {
        const std::string vandaag = lokaal_moment(nu).substr(0, 10);
        Json blijven = Json::array();
        std::int64_t n = 0;
        for (const auto& o : *lijst) {
            // n counts from 1 and serves both as Volgorde and as the number in messages. An entry
            // that is not an object is read as an empty one, so it fails on its missing name with
            // the right number.
            auto r = onderdeel_bewaren(db, id, o.is_object() ? o : Json::object(), ++n, vandaag);
            if (!r) return fout(r.error());
            blijven.push_back(*r);
        }
        // Runs after the loop, so that `blijven` also holds the ids of newly inserted parts;
        // deleting first would need ids that do not exist yet. For ids 4 and 9 the parameter is
        // the text "[4,9]", which json_each turns into rows.
        if (auto r = db.uitvoeren("DELETE FROM projectonderdelen WHERE ProjectID = ?1 AND ID NOT IN "
                                  "(SELECT value FROM json_each(?2))",
                                  id, blijven.dump());
            !r)
            return fout(projectfout(r.error()));
    }
    if (auto r = t.commit(); !r) return fout(projectfout(r.error()));
    // `nieuw` follows from the absence of an id in the arguments. That is reliable here, because
    // project_opslaan refuses an id whose project does not exist.
    return Json{{"id", id}, {"nieuw", !uren_id_arg(args).has_value()}};
}

// Returns how many documents and expenses were detached. Unlike project_verwijderen it treats a
// project that does not exist as an error.
Uitkomst<Json> project_weg(Db& db, std::int64_t id) {
    Transactie t(db);
    if (t.beginfout()) return fout(projectfout(*t.beginfout()));
    auto losgekoppeld = project_documenten_loskoppelen(db, id);
    if (!losgekoppeld) return fout(projectfout(losgekoppeld.error()));
    const std::int64_t documenten = *losgekoppeld;
    if (auto r = db.uitvoeren("UPDATE klanten SET ProjectID = -1 WHERE ProjectID = ?1", id); !r)
        return fout(projectfout(r.error()));
    std::int64_t uitgaven = 0;
    auto er = tabel_bestaat(db, "uitgaven");
    if (!er) return fout_als(projectfout(er.error()), er.error());
    if (*er) {
        if (auto r = db.uitvoeren("UPDATE uitgaven SET ProjectID = NULL WHERE ProjectID = ?1", id); !r)
            return fout(projectfout(r.error()));
        // Must be read directly after the update, since the next writing statement replaces the
        // count.
        uitgaven = db.wijzigingen();
    }
    if (auto r = db.uitvoeren("DELETE FROM projecten WHERE ID = ?1", id); !r) return fout(projectfout(r.error()));
    // No row deleted means the project was not there. Returning before the commit keeps the
    // detaching above from being committed as well.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(PROJECT_WEG)));
    if (auto r = t.commit(); !r) return fout(projectfout(r.error()));
    return Json{{"documenten", documenten}, {"uitgaven", uitgaven}};
}

// Also succeeds when the project does not exist: the number of deleted rows is not looked at and
// the answer is true. Tables without a ProjectID column are skipped instead of failing the delete.
Uitkomst<Json> project_verwijderen(Db& db, std::int64_t id) {
    Transactie t(db);
    if (t.beginfout()) return fout(uren_fout(*t.beginfout()));
    // The documents through the document store, which alone writes them.
    auto kolom = kolom_bestaat(db, "cards", "ProjectID");
    if (!kolom) return fout_als(uren_fout(kolom.error()), kolom.error());
    if (*kolom)
        if (auto r = project_documenten_loskoppelen(db, id); !r) return fout(uren_fout(r.error()));
    struct Bron {
        const char* tabel;
        const char* sql;
    };
    // The empty value differs per table, -1 for customers and NULL for expenses, which is why each
    // entry carries its own statement. A further table that refers to projects can be added here,
    // before the row itself is deleted.
    static constexpr Bron BRONNEN[] = {
        {"klanten", "UPDATE klanten SET ProjectID = -1 WHERE ProjectID = ?1"},
        {"uitgaven", "UPDATE uitgaven SET ProjectID = NULL WHERE ProjectID = ?1"},
    };
    for (const auto& b : BRONNEN) {
        auto heeft = kolom_bestaat(db, b.tabel, "ProjectID");
        if (!heeft) return fout_als(uren_fout(heeft.error()), heeft.error());
        if (!*heeft) continue;
        if (auto r = db.uitvoeren(b.sql, id); !r) return fout(uren_fout(r.error()));
    }
    if (auto r = db.uitvoeren("DELETE FROM projecten WHERE ID = ?1", id); !r) return fout(uren_fout(r.error()));
    if (auto r = t.commit(); !r) return fout(uren_fout(r.error()));
    return Json(true);
}

Uitkomst<std::int64_t> document_aan_project(Db& db, std::int64_t handle, std::int64_t project) {
    return document_project_zetten(db, handle, project);
}

}  // namespace vz
