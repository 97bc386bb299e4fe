/*
 * Turns the loosely typed arguments of an import into an ImportInvoer, picks the data rows and
 * looks up countries by folded text. import_invoer_lezen replaces a default of the struct only
 * when the member has the expected type. importrijen_kiezen works on the rows and the kop flag
 * that it yields. Both hand out views into the JSON arrays of the arguments, which must not be
 * changed or destroyed while those views are in use.
 */
#include "uitwissel/importinvoer.h"

#include <cmath>

#include "kern/utf8.h"
#include "uitwissel/importcel.h"

namespace vz {

namespace {

bool heeft_tekst(const Json::array_t& rij) {
    for (const Json& cel : rij)
        if (!cel_leeg(cel)) return true;
    return false;
}

std::string bijgeknipt(const Json& w) { return std::string(witruimte_bijknippen(w.get_ref<const std::string&>())); }

}  // namespace

Uitkomst<ImportInvoer> import_invoer_lezen(const Json& args) {
    auto soort = import_soort_lezen(args);
    if (!soort) return fout(soort.error());
    ImportInvoer uit;
    uit.soort = *soort;
    auto lid = [&](std::string_view naam) -> const Json* {
        auto it = args.find(naam);
        return it == args.end() ? nullptr : &*it;
    };
    if (const Json* k = lid("kolommen"); k && k->is_object())
        for (const auto& [sleutel, w] : k->items()) {
            if (!w.is_number()) continue;
            // Read as a double, so 3.0 counts as column 3 while 2.5 and -1 are dropped; the upper
            // bound keeps the cast to an index in range.
            const double x = w.get<double>();
            // Whole, not negative, and an index a row could have.
            if (x >= 0 && x < 9e15 && std::trunc(x) == x) uit.kolommen.emplace(sleutel, static_cast<std::size_t>(x));
        }
    if (const Json* k = lid("kop"); k && k->is_boolean()) uit.kop = k->get<bool>();
    if (const Json* r = lid("rijen"); r && r->is_array()) uit.rijen = r->get_ref<const Json::array_t&>();
    // Any other text leaves the rule at bijwerken.
    if (const Json* d = lid("dubbel"); d && d->is_string()) {
        const std::string& t = d->get_ref<const std::string&>();
        if (t == "overslaan") uit.dubbel = DubbelRegel::overslaan;
        else if (t == "nieuw") uit.dubbel = DubbelRegel::nieuw;
    }
    // Eighteen digits fit a 64-bit integer. "7" and "+7" name the same row, and the one met last
    // wins.
    if (const Json* a = lid("acties"); a && a->is_object())
        for (const auto& [naam, w] : a->items())
            if (auto n = plus_getal_lezen(naam, 18); n && w.is_string()) uit.acties[*n] = bijgeknipt(w);
    if (const Json* b = lid("bestand"); b && b->is_string()) uit.bestand = bijgeknipt(*b);
    return uit;
}

std::vector<ImportRij> importrijen_kiezen(std::span<const Json> rijen, bool kop) {
    std::vector<ImportRij> uit;
    // Skipped rows still count: with a header, an empty row at index 1 and data at index 2, the
    // only result has number 3.
    for (std::size_t i = kop ? 1 : 0; i < rijen.size(); ++i) {
        const Json& r = rijen[i];
        if (!r.is_array() || !heeft_tekst(r.get_ref<const Json::array_t&>())) continue;
        uit.push_back({static_cast<std::int64_t>(i + 1), &r.get_ref<const Json::array_t&>()});
    }
    return uit;
}

std::optional<std::string> land_zoeken(const LandNamen& landen, std::string_view tekst) {
    if (landen.namen.empty()) return std::nullopt;
    // A text of punctuation alone names no country.
    const std::string sleutel = vergelijkvorm(tekst);
    if (sleutel.empty()) return std::nullopt;
    auto it = landen.namen.find(sleutel);
    if (it == landen.namen.end()) return std::nullopt;
    return it->second;
}

}  // namespace vz
