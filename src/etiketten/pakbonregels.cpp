/*
 * Reads a document's JSON lines into slip lines and turns those into the JSON rows, columns and
 * total that the slip template shows. A table of columns and rows first goes through
 * regels_als_objecten, because pakbon_regels_lezen looks fields up by column name. The reader
 * leaves locatie, voorraad and bronnen empty, so they have to be filled before sorting by location
 * and before pakbon_rij and pakbon_kolommen run. The functions share no state; they pass on only
 * the vector of lines.
 */
#include "etiketten/pakbonregels.h"

#include <cmath>
#include <limits>

#include "document/formaat.h"
#include "kern/rijk.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr double NAUWELIJKS = 0.000000001;

// A number counts when it is not 0 (a NaN counts too), a boolean as itself, anything else not.
bool waar(const Json& regel, const char* sleutel) {
    auto i = regel.find(sleutel);
    if (i == regel.end()) return false;
    if (i->is_boolean()) return i->get<bool>();
    if (i->is_number()) {
        double x = i->get<double>();
        return x != 0 || std::isnan(x);
    }
    return false;
}

// A number as JSON writes it, a text trimmed; anything else is empty.
std::string tekst_van(const Json& regel, const char* sleutel) {
    auto i = regel.find(sleutel);
    if (i == regel.end()) return {};
    if (i->is_string()) return std::string(witruimte_bijknippen(i->get_ref<const std::string&>()));
    if (i->is_number()) return i->dump();
    return {};
}

double getal_van(const Json& regel, const char* sleutel) {
    auto i = regel.find(sleutel);
    return i != regel.end() && i->is_number() ? i->get<double>() : 0.0;
}

// A whole number (an integer, or a real without a fraction) within the 64-bit range.
std::optional<std::int64_t> geheel_van(const Json& regel, const char* sleutel) {
    auto i = regel.find(sleutel);
    if (i == regel.end()) return std::nullopt;
    // Unsigned goes first because is_number_integer is also true for unsigned values; a value
    // above the signed maximum would otherwise turn negative in the conversion.
    if (i->is_number_unsigned()) {
        auto u = i->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (i->is_number_integer()) return i->get<std::int64_t>();
    if (i->is_number_float()) {
        double x = i->get<double>();
        // Converting a real outside the 64-bit range is undefined, so the bounds stay just inside
        // it (the real limit is about 9.22e18). 3.0 gives 3; 3.5 gives nothing.
        if (!std::isfinite(x) || std::trunc(x) != x || x < -9.2e18 || x > 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(x);
    }
    return std::nullopt;
}

bool leeg_na_bijknippen(std::string_view s) { return witruimte_bijknippen(s).empty(); }

bool telt(const PakbonRegel& r) { return !r.tekst; }

}  // namespace

std::vector<PakbonRegel> pakbon_regels_lezen(const Json& regels) {
    std::vector<PakbonRegel> uit;
    if (!regels.is_array()) return uit;
    for (const Json& regel : regels) {
        if (!regel.is_object()) continue;
        if (waar(regel, "HideOnPrint") || waar(regel, "IsKortingRegel")) continue;
        // Only a whole number other than 0 drops the line; a CardLineType that is missing, null or
        // text lets it through.
        if (auto soort = geheel_van(regel, "CardLineType"); soort && *soort != 0) continue;
        PakbonRegel r;
        if (auto p = geheel_van(regel, "ProductID"); p && *p > 0) r.product = *p;
        r.code = tekst_van(regel, "ProductCode");
        r.omschrijving = rijk_schoon(tekst_van(regel, "Omschrijving"));
        r.aantekening = rijk_schoon(tekst_van(regel, "Aantekening"));
        r.omschrijving_tekst = rijk_naar_tekst(r.omschrijving);
        r.eenheid = tekst_van(regel, "Eenheid");
        r.levering = datum_nl(tekst_van(regel, "DatumLevering"));
        // A missing or non-numeric quantity reads as 0 and the line still stays.
        r.aantal = getal_van(regel, "Hoeveelheid");
        r.totaal = getal_van(regel, "TotaalPrijsExclBTW");
        r.tekst = waar(regel, "IsTextRegel");
        r.dienst = waar(regel, "IsDienst");
        r.geleverd = waar(regel, "IsGeleverd");
        // Tested on the plain text, so a memo holding nothing but markup counts as empty. Either
        // memo is enough to keep a text line, and a product line stays even when both are empty.
        if (r.tekst && leeg_na_bijknippen(r.omschrijving_tekst) && leeg_na_bijknippen(rijk_naar_tekst(r.aantekening)))
            continue;
        uit.push_back(std::move(r));
    }
    return uit;
}

Json regels_als_objecten(const Json& tabel) {
    Json uit = Json::array();
    if (!tabel.is_object()) return uit;
    auto k = tabel.find("columns");
    auto r = tabel.find("rows");
    if (k == tabel.end() || r == tabel.end() || !k->is_array() || !r->is_array()) return uit;
    for (const Json& rij : *r) {
        Json obj = Json::object();
        if (rij.is_array()) {
            // In a short row the remaining columns are simply absent from the object, which the
            // reader takes as empty, 0 or false. With a repeated column name the last value wins.
            for (std::size_t i = 0; i < k->size() && i < rij.size(); ++i)
                if ((*k)[i].is_string()) obj[(*k)[i].get<std::string>()] = rij[i];
        }
        uit.push_back(std::move(obj));
    }
    return uit;
}

std::string pakbon_aantal_tekst(double x) { return getal_zonder_nullen(x); }

void pakbon_regels_sorteren(std::vector<PakbonRegel>& regels, PakbonVolgorde volgorde) {
    // The key takes the plain description, so markup does not influence the order.
    pakbon_sorteren(regels, volgorde, [](const PakbonRegel& r) {
        return PakbonSleutel{r.omschrijving_tekst, r.code, r.totaal, r.aantal, r.eenheid, r.locatie};
    });
}

Json pakbon_rij(const PakbonRegel& r, const PakbonWeergave& w, bool alleen_facturen) {
    // A text row carries only these five keys, so the template has to check isTekst before it
    // reads a quantity or unit.
    if (r.tekst)
        return Json{{"isTekst", true},
                    {"isRegel", false},
                    {"omschrijving", r.omschrijving},
                    {"aantekening", r.aantekening},
                    {"bronnen", ""}};
    std::string bronnen;
    // A single source would only repeat the line's own quantity. Two sources give, for example,
    // "1001 (2) · 1002 (1,5)".
    if (r.bronnen.size() >= 2)
        for (const auto& b : r.bronnen) {
            if (!bronnen.empty()) bronnen += " \u00b7 ";
            bronnen += b.nummer + " (" + pakbon_aantal_tekst(b.aantal) + ")";
        }
    bool weinig = false;
    // With stock 0 and quantity 5, an invoice line is not short, because the 5 are already off the
    // stock; on another document 0 < 5 marks it. Unknown stock is never marked.
    if (r.voorraad) weinig = alleen_facturen ? *r.voorraad < -NAUWELIJKS : *r.voorraad < r.aantal - NAUWELIJKS;
    return Json{{"isTekst", false},
                {"isRegel", true},
                {"code", r.code},
                {"omschrijving", r.omschrijving},
                {"aantekening", r.aantekening},
                {"aantal", pakbon_aantal_tekst(r.aantal)},
                {"eenheid", r.eenheid},
                {"levering", r.levering},
                {"geleverd", r.geleverd},
                {"locatie", w.locatie ? r.locatie : std::string()},
                {"voorraad", r.voorraad ? pakbon_aantal_tekst(*r.voorraad) : std::string()},
                {"weinig", weinig},
                {"bronnen", bronnen}};
}

Json pakbon_kolommen(const std::vector<PakbonRegel>& regels, const PakbonWeergave& w, const PakbonDocumentKolommen& d) {
    bool met_code = false, met_locatie = false, met_levering = false, met_eenheid = false, met_voorraad = false;
    for (const auto& r : regels) {
        if (!telt(r)) continue;
        met_code = met_code || !r.code.empty();
        met_locatie = met_locatie || !r.locatie.empty();
        met_levering = met_levering || !r.levering.empty();
        met_eenheid = met_eenheid || !r.eenheid.empty();
        met_voorraad = met_voorraad || r.voorraad.has_value();
    }
    // A column needs both its switch and at least one counted line with a value, so no empty
    // column is printed. A warehouse slip shows codes whatever the document's switch says.
    // Delivered follows its switch alone, as "not delivered" is also information.
    const bool code = (d.code || w.magazijn) && met_code;
    const bool locatie = w.locatie && met_locatie;
    const bool levering = d.levering && !w.magazijn && met_levering;
    const bool eenheid = met_eenheid;
    const bool voorraad = w.magazijn && w.voorraad && met_voorraad;
    const bool geleverd = d.geleverd && !w.magazijn;
    // Each true adds 1, next to the one column that is always there. A warehouse slip with code,
    // location, unit and stock gives 1 + 1 + 0 + 1 + 1 = 4 before the quantity, 2 after it and 4 +
    // 1 + 2 = 7 in all. The counts must follow the flags above, or they no longer match the
    // columns shown.
    const int voor = 1 + code + levering + locatie + (w.magazijn || w.afvinken);
    const int na = eenheid + voorraad + geleverd;
    return Json{{"code", code},
                {"locatie", locatie},
                {"levering", levering},
                {"eenheid", eenheid},
                {"voorraad", voorraad},
                {"geleverd", geleverd},
                {"voorAantal", voor},
                {"naAantal", na},
                {"alle", voor + 1 + na}};
}

std::string pakbon_totaal_aantal(const std::vector<PakbonRegel>& regels) {
    int geteld = 0;
    std::string eerste;
    double som = 0;
    for (const auto& r : regels) {
        if (!telt(r)) continue;
        std::string eenheid = naar_kleine_letters(witruimte_bijknippen(r.eenheid));
        // The first counted line sets the unit and the others must equal it: "Stuk" with 2 and "
        // stuk " with 3 total 5. An empty unit is a unit too, so "stuk" beside an empty one gives
        // no total.
        if (geteld++ == 0) eerste = std::move(eenheid);
        else if (eenheid != eerste) return {};
        som += r.aantal;
    }
    if (geteld < 2) return {};
    return pakbon_aantal_tekst(som);
}

}  // namespace vz
