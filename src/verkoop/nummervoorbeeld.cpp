/*
 * Shows which invoice and quote numbers each company would get under settings that have not been
 * saved. The stored settings are read first, the values in `waarden` are laid over a copy of them,
 * and the result is passed to the counting and formatting functions of the numbering code. Only
 * SELECTs run here, so a preview reserves no number.
 */
#include "verkoop/nummervoorbeeld.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "verkoop/nummering.h"

namespace vz {

namespace {

// What the preview shows where a number depends on the customer or on chance.
constexpr std::string_view VOORBEELD_GEBOORTEDATUM = "1980-06-24";
constexpr std::int64_t VOORBEELD_WILLEKEURIG = 4821;

// Gives a pointer into `o`, valid as long as `o` lives and is not changed; a missing key and a
// value that is no object both give null.
const Json* lid(const Json& o, std::string_view k) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}

// Only whole numbers count: a number with a fraction leaves the stored value.
std::optional<std::int64_t> geheel(const Json* v) {
    if (!v || !v->is_number_integer()) return std::nullopt;
    if (v->is_number_unsigned()) {
        // An unsigned value above the signed range is capped at INT64_MAX; a plain cast would turn
        // it negative.
        auto u = v->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
    }
    return v->get<std::int64_t>();
}

// Accepts true and false as well as whole numbers, where anything but 0 is on; a missing key or
// another type leaves `doel` as it was.
void schakelaar(const Json& w, std::string_view k, bool& doel) {
    const Json* v = lid(w, k);
    if (v && v->is_boolean()) doel = v->get<bool>();
    else if (auto g = geheel(v)) doel = *g != 0;
}

void getal(const Json& w, std::string_view k, std::int64_t& doel) {
    if (auto g = geheel(lid(w, k))) doel = *g;
}

struct Bedrijf {
    std::optional<std::int64_t> id;
    std::string naam, voorvoegsel;
};

}  // namespace

Uitkomst<Json> nummers_voorbeeld(Db& db, const Json& waarden) {
    auto gelezen = nummering_instellingen(db);
    if (!gelezen) return fout(gelezen.error());
    NummerInstellingen ni = *gelezen;
    schakelaar(waarden, "doorlopend", ni.doorlopend);
    schakelaar(waarden, "perBedrijf", ni.per_bedrijf);
    schakelaar(waarden, "gatenVullen", ni.gaten_vullen);
    schakelaar(waarden, "letter", ni.soortletter);
    schakelaar(waarden, "streepje", ni.streepje);
    getal(waarden, "methode", ni.methode);
    getal(waarden, "minimaal", ni.eerste);
    getal(waarden, "minimaalOfferte", ni.eerste_offerte);
    if (auto e = lid(waarden, "eigen"); e && e->is_string())
        ni.eigen_voorvoegsel = tekens_afkappen(witruimte_bijknippen(e->get_ref<const std::string&>()), 20);
    // The bounds come after the overlay, so they also hold for stored values: a first number of -5
    // counts as 0 and method 9 as 5.
    ni.eerste = std::max<std::int64_t>(ni.eerste, 0);
    ni.eerste_offerte = std::max<std::int64_t>(ni.eerste_offerte, 0);
    ni.methode = std::clamp<std::int64_t>(ni.methode, 0, 5);

    auto d = db.prepare("SELECT date('now', 'localtime')");
    if (!d) return fout(d.error());
    auto dr = d->stap();
    if (!dr) return fout(dr.error());
    std::string vandaag = *dr ? d->tekst(0) : std::string();
    // Stands only when the date text does not begin with four digits; that test also keeps stoi
    // from throwing.
    std::int32_t jaar = 2026;
    if (vandaag.size() >= 4 && std::all_of(vandaag.begin(), vandaag.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        jaar = std::stoi(vandaag.substr(0, 4));

    auto s = db.prepare(
        "SELECT CompanyID, CASE WHEN TRIM(IFNULL(CompanyName, '')) <> '' THEN CompanyName ELSE IFNULL(VolledigeNaam, '') END, "
        "IFNULL(CompanyCardIdPrefix, '') FROM company ORDER BY CompanyID");
    if (!s) return fout(s.error());
    std::vector<Bedrijf> bedrijven;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        bedrijven.push_back({s->geheel(0), s->tekst(1), s->tekst(2)});
    }
    // One entry without id keeps the loop below running when `company` is empty; when counted per
    // company, its absent id matches the documents without one.
    if (bedrijven.empty()) bedrijven.push_back({});

    const std::optional<std::string> geboren{std::string(VOORBEELD_GEBOORTEDATUM)};
    Json nummers = Json::array();
    // Without counting per company each entry gets the same sequence numbers, and only the company
    // prefix makes the shown texts differ.
    for (const auto& b : bedrijven) {
        auto factuur = volgend_documentnummer(db, ni, 0, b.id, jaar);
        if (!factuur) return fout(factuur.error());
        auto offerte = volgend_documentnummer(db, ni, 1, b.id, jaar);
        if (!offerte) return fout(offerte.error());
        auto tonen = [&](std::uint64_t soort, std::int64_t nr) {
            return documentnummer_opmaken(ni, soort, nr, vandaag, geboren, b.voorvoegsel, VOORBEELD_WILLEKEURIG);
        };
        nummers.push_back(Json{{"bedrijf", b.naam},
                               {"voorvoegsel", b.voorvoegsel},
                               {"factuur", tonen(0, *factuur)},
                               {"offerte", tonen(1, *offerte)},
                               {"factuurNr", *factuur},
                               {"offerteNr", *offerte}});
    }
    return Json{{"nummers", std::move(nummers)}, {"jaar", jaar}};
}

}  // namespace vz
