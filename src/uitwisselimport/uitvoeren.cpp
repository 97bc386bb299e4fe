/*
 * Checks the input anew, then saves the rows one after another inside a single transaction and
 * returns a report with one entry per row and three counters. rij_actie decides per row whether it
 * is skipped, updates the record found or becomes a new one; products go through Productrun and
 * customers through import_klant_opbouwen. The numbers that new customer rows ask for are
 * collected before the first save, so that no other row is given one of them. The first failure
 * rolls back all rows, and its message names the row.
 */
#include "uitwisselimport/uitvoeren.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "producten/producten.h"
#include "producten/voorraad.h"
#include "uitwissel/importcel.h"
#include "uitwisselimport/controle.h"
#include "uitwisselimport/klantopbouw.h"

namespace vz {

namespace {

constexpr Drietal RIJFOUT{"Rij {r} ({n}): {e}. Er is niets geïmporteerd.", "Row {r} ({n}): {e}. Nothing has been imported.",
                          "Zeile {r} ({n}): {e}. Es wurde nichts importiert."};

// Product members copied from the row when it has them.
constexpr std::string_view PRODUCTVELDEN[] = {"omschrijving", "eenheid", "groep", "kostprijs", "dealerprijs", "drempel",
                                              "locatie", "fabrikant", "leverancier", "datumAankoop", "datumHoudbaar",
                                              "dienst", "verborgen", "btw", "kostBtw", "dealerBtw"};

// A missing member and one that is not a number both give nothing; text is not converted.
std::optional<double> getal(const Json& o, std::string_view sleutel) {
    auto it = o.find(sleutel);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// The default VAT rate, or 21 when there is none (or it cannot be read).
double standaard_btw(Db& db) {
    auto s = db.prepare("SELECT BtwPercentage FROM btw WHERE IsDefault = 1 LIMIT 1");
    if (!s) return 21;
    auto r = s->stap();
    // The column type is tested because a rate stored as null or text would otherwise be read as a
    // number.
    if (!r || !*r || (s->soort(0) != Kolomsoort::geheel && s->soort(0) != Kolomsoort::getal)) return 21;
    return s->getal(0);
}

// Saves the product rows of one run and remembers the default VAT rate between them. `door` and
// `bestand` are views, so the texts they refer to must outlive the run.
struct Productrun {
    Db& db;
    std::string_view door, bestand;
    std::optional<double> standaard;

    double standaardtarief() {
        if (!standaard) standaard = standaard_btw(db);
        return *standaard;
    }

    // The row's values are taken over (`w` is spent afterwards), not copied.
    Uitkomst<std::int64_t> opslaan(Json& w, std::optional<std::int64_t> bijwerken) {
        Json record = Json::object();
        if (bijwerken) {
            auto p = product_lezen(db, *bijwerken);
            if (!p) return fout(p.error());
            // The product can be absent by the time it is saved; this short text then becomes the
            // {e} of RIJFOUT.
            if (!*p) return fout("product");
            // An update starts from the complete stored record, so members the row does not carry
            // are saved again with their old values.
            record = naar_json(**p);
            record.erase("calculator");
            record.erase("gewijzigdOp");
        } else {
            record = Json::object_t{{"btw", standaardtarief()}, {"voorraadBijhouden", false}};
        }
        if (w.contains("code")) {
            const std::string code = lid_tekst(w, "code");
            // Products are matched without regard to case, so a difference in capitals alone keeps
            // the stored spelling: stored "AB-1" with "ab-1" in the row stays "AB-1".
            if (!bijwerken || !gelijk_zonder_ascii_hoofdletters(code, lid_tekst(record, "code"))) record["code"] = code;
        }
        // The row's few values looked up in the list, not every member of the list in the row.
        for (auto it = w.begin(); it != w.end(); ++it)
            if (std::ranges::find(PRODUCTVELDEN, std::string_view(it.key())) != std::end(PRODUCTVELDEN))
                record[it.key()] = std::move(*it);
        if (w.contains("opmerkingen")) {
            const std::string oud(witruimte_bijknippen(lid_tekst(record, "opmerkingen")));
            const std::string nieuw = lid_tekst(w, "opmerkingen");
            // New text is added on its own line: "Fragile" and "Heavy" give "Fragile\nHeavy".
            // Importing the same file again finds "Heavy" in the stored text and changes nothing.
            record["opmerkingen"] = oud.empty() ? nieuw : oud.find(nieuw) != std::string::npos ? oud : oud + "\n" + nieuw;
        }
        // Read after the row's members were copied, so a rate in the row itself already counts
        // here.
        const double tarief = getal(record, "btw").value_or(standaardtarief());
        if (!bijwerken) {
            // The copying above moved the values out of `w` but left the keys, so contains() still
            // tells what the row carried.
            if (!w.contains("kostBtw")) record["kostBtw"] = tarief;
            if (!w.contains("dealerBtw")) record["dealerBtw"] = tarief;
        }
        // A price without VAT goes before one that includes it. The latter is converted with the
        // product's rate: 121 at 21 percent becomes 121 / 1.21 = 100.
        if (w.contains("prijs")) record["prijs"] = w["prijs"];
        else if (auto incl = getal(w, "prijsIncl")) record["prijs"] = *incl / (1 + tarief / 100);

        // The old tracking state and stock level must be taken before the lines below change the
        // record, as they decide how a count is booked.
        const bool bijgehouden_voor = bijwerken && record.value("voorraadBijhouden", false) == true;
        const std::optional<double> voorraad_voor = getal(record, "voorraad");
        if (auto it = w.find("voorraadBijhouden"); it != w.end() && it->is_boolean()) record["voorraadBijhouden"] = *it;
        const std::optional<double> telling = getal(w, "voorraad");
        // A count switches tracking on, even when the row itself says that stock is not tracked.
        if (telling) record["voorraadBijhouden"] = true;
        const bool bijgehouden = record.value("voorraadBijhouden", false) == true;
        // When tracking starts with this row, the count becomes the opening stock, or 0 without a
        // count. A product that was already tracked gets a separate stock count after the save
        // instead.
        if (bijgehouden && !bijgehouden_voor) record["beginvoorraad"] = telling.value_or(0);

        auto id = product_controleren_opslaan(db, record, door);
        if (!id) return fout(id.error());
        // Only a real change is recorded: with 10 in stock, a row with 12 records a count and a
        // row with 10 does not. The margin absorbs rounding of fractional amounts.
        if (bijgehouden_voor && bijgehouden && telling && (!voorraad_voor || std::fabs(*telling - *voorraad_voor) > 1e-9)) {
            const std::string opmerking =
                tekens_afkappen(witruimte_bijknippen("Import " + std::string(bestand)), 255);
            if (auto r = voorraad_telling_vastleggen(db, *id, *telling, opmerking, door); !r) return fout(r.error());
        }
        return *id;
    }
};

// The next customer number the customer module would choose, passed over the numbers that
// rows of this import ask for.
Uitkomst<std::int64_t> vrij_nummer(Db& db, const std::set<std::int64_t>& gevraagd) {
    auto s = db.prepare("SELECT IFNULL(MAX(KlantID), 0) FROM klanten");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    const std::int64_t hoogste = s->geheel(0), minimaal = config_getal(db, "MinimalKlantID", 0);
    // With 250 as highest number and a minimum of 1000 this starts at 1000; if rows ask for 1000
    // and 1001, the result is 1002.
    std::int64_t n = minimaal > hoogste ? minimaal : hoogste + 1;
    while (gevraagd.contains(n)) ++n;
    return n;
}

Uitkomst<bool> klant_bestaat(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT 1 FROM klanten WHERE KlantID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    return s->stap();
}

std::optional<std::int64_t> gevraagd_nummer(const Json& w) {
    auto it = w.find("klantnummer");
    if (it == w.end() || !it->is_number()) return std::nullopt;
    const std::int64_t n = afgekapt_geheel(it->get<double>());
    // Zero and negative numbers count as not asking for one.
    return n > 0 ? std::optional(n) : std::nullopt;
}

}  // namespace

Uitkomst<Json> import_uitvoeren(Db& db, const Json& args, std::string_view door) {
    auto gecontroleerd = import_rijen_controleren(db, args);
    if (!gecontroleerd) return fout(gecontroleerd.error());
    auto& [invoer, rijen] = *gecontroleerd;
    const bool producten = invoer.soort == ImportSoort::producten;

    // The numbers that new customer rows ask for stay theirs.
    std::set<std::int64_t> gevraagd;
    if (!producten)
        for (const ImportRijControle& r : rijen)
            if (rij_actie(r, invoer) == "nieuw")
                if (auto n = gevraagd_nummer(r.waarden)) gevraagd.insert(*n);

    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    Productrun productrun{db, door, invoer.bestand, std::nullopt};
    // A new customer starts from the customer module's defaults, read once for the run.
    std::optional<Json> klant_standaard;
    Json verslag = Json::array();
    verslag.get_ref<Json::array_t&>().reserve(rijen.size());
    std::int64_t nieuw = 0, bijgewerkt = 0, overgeslagen = 0;
    for (ImportRijControle& r : rijen) {
        const std::string_view actie = rij_actie(r, invoer);
        std::optional<std::int64_t> id;
        if (actie == "overslaan") {
            ++overgeslagen;
        } else {
            // An update relies on `gevonden` being set for each row whose action is "bijwerken".
            const std::optional<std::int64_t> doel =
                actie == "bijwerken" ? std::optional(r.gevonden->id) : std::nullopt;
            // Starts as a success, so the save further down runs unless finding a number has put a
            // failure here.
            Uitkomst<std::int64_t> opgeslagen = std::int64_t{0};
            if (producten) {
                opgeslagen = productrun.opslaan(r.waarden, doel);
            } else {
                // Read at the first new customer, so a run of updates does without it. An answer
                // without usable defaults is kept as an empty object, which also prevents a second
                // read.
                if (!doel && !klant_standaard) {
                    Json lookups = klant_lookups(db);
                    klant_standaard = lookups.is_object() && lookups["defaults"].is_object() ? std::move(lookups["defaults"])
                                                                                             : Json::object();
                }
                KlantOpbouw opbouw{doel, std::nullopt, klant_standaard ? &*klant_standaard : nullptr};
                // If no row asks for a number there is nothing to keep free, and the choice is
                // left to the customer module.
                if (!doel && !gevraagd.empty()) {
                    // A row without a number of its own, or asking one that is taken, gets the
                    // next number no row asks for.
                    auto eigen = gevraagd_nummer(r.waarden);
                    // A row without a number is treated like one whose number is taken. If two new
                    // rows ask for 500, the first gets it; the second finds it in use, because the
                    // earlier save is visible within the transaction, and receives a free number.
                    Uitkomst<bool> bezet = eigen ? klant_bestaat(db, *eigen) : Uitkomst<bool>(true);
                    if (!bezet) opgeslagen = fout(bezet.error());
                    else if (*bezet) {
                        auto n = vrij_nummer(db, gevraagd);
                        if (!n) opgeslagen = fout(n.error());
                        else opbouw.nummer = *n;
                    }
                }
                if (opgeslagen) opgeslagen = import_klant_opbouwen(db, r.waarden, opbouw);
            }
            if (!opgeslagen) {
                t.rollback();
                return fout(tekst_format(RIJFOUT, {{"r", std::to_string(r.rij)}, {"n", r.naam}, {"e", opgeslagen.error()}}));
            }
            id = *opgeslagen;
            ++(doel ? bijgewerkt : nieuw);
            // The row's values are spent: freed now, while they are still in the cache, rather
            // than all ten thousand at the end.
            r.waarden = Json();
        }
        Json meldingen = std::move(r.fouten);
        for (std::string& m : r.letOp) meldingen.push_back(std::move(m));
        // Member by member in the map's order, as the check's rows (no pair array per member).
        Json regel(Json::value_t::object);
        // The hint at the end is right only while the keys are added in ascending order: actie,
        // id, meldingen, naam, rij. A new member belongs in its alphabetical place.
        auto& m = regel.get_ref<Json::object_t&>();
        m.emplace_hint(m.end(), "actie", actie);
        m.emplace_hint(m.end(), "id", id ? Json(*id) : Json(nullptr));
        m.emplace_hint(m.end(), "meldingen", std::move(meldingen));
        m.emplace_hint(m.end(), "naam", std::move(r.naam));
        m.emplace_hint(m.end(), "rij", r.rij);
        verslag.push_back(std::move(regel));
    }
    // The report is returned only after the commit has succeeded, so its ids and counters describe
    // stored records.
    if (auto c = t.commit(); !c) return fout(c.error());
    return Json{{"rijen", std::move(verslag)}, {"nieuw", nieuw}, {"bijgewerkt", bijgewerkt}, {"overgeslagen", overgeslagen}};
}

}  // namespace vz
