/*
 * Proposes which sheet column feeds which import field. The headers are folded and scored against
 * folded candidate names that are built once per catalogue; each pair with a score above zero
 * becomes a Link, and the sorted links are taken greedily from the top. A field's index in the
 * candidate list is also its index in import_catalogus, so the two must keep the same order.
 * import_herken reads the kind and the header row from the arguments and leaves the rest to
 * kolommen_herkennen.
 */
#include "uitwissel/importherken.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "uitwissel/importcel.h"

namespace vz {

namespace {

// A field's folded key and titles, and its folded further header names.
struct Kandidaten {
    std::vector<std::string> eigen, namen;
};

std::vector<Kandidaten> kandidaten_maken(ImportSoort soort) {
    std::vector<Kandidaten> uit;
    for (const ImportVeld& v : import_catalogus(soort)) {
        Kandidaten k;
        for (std::string_view t : {v.sleutel, v.titel.nl, v.titel.en, v.titel.de}) k.eigen.push_back(vergelijkvorm(t));
        // The end of the text counts as a last separator: "eh|uom" gives "eh" and "uom", after
        // which b is one past the size and the loop ends.
        for (std::size_t b = 0; b <= v.namen.size();) {
            std::size_t e = v.namen.find('|', b);
            if (e == std::string_view::npos) e = v.namen.size();
            k.namen.push_back(vergelijkvorm(v.namen.substr(b, e - b)));
            b = e + 1;
        }
        uit.push_back(std::move(k));
    }
    return uit;
}

// Folded once per process: the catalogues never change.
const std::vector<Kandidaten>& kandidaten(ImportSoort soort) {
    static const std::array<std::vector<Kandidaten>, 2> alle{kandidaten_maken(ImportSoort::klanten),
                                                              kandidaten_maken(ImportSoort::producten)};
    // Index 0 is klanten and 1 producten, the order in which the array is filled.
    return alle[soort == ImportSoort::klanten ? 0 : 1];
}

// The minimum length keeps short names such as "tel" or "vak" from claiming a header that merely
// begins or ends with those letters.
bool rand_past(const std::string& kop, const std::string& k) {
    return k.size() >= 5 && (kop.starts_with(k) || kop.ends_with(k));
}

int score(const std::string& kop, const Kandidaten& k) {
    if (std::ranges::find(k.eigen, kop) != k.eigen.end()) return 3;
    if (std::ranges::find(k.namen, kop) != k.namen.end()) return 2;
    for (const auto* lijst : {&k.eigen, &k.namen})
        for (const std::string& c : *lijst)
            if (rand_past(kop, c)) return 1;
    return 0;
}

struct Link {
    int score;
    std::size_t kolom, veld;
};

}  // namespace

Json kolommen_herkennen(ImportSoort soort, const Json& kop) {
    Json uit = Json::object();
    if (!kop.is_array()) return uit;
    const auto& velden = kandidaten(soort);
    std::vector<Link> links;
    for (std::size_t kolom = 0; kolom < kop.size(); ++kolom) {
        const std::string h = vergelijkvorm(cel_tekst(kop[kolom]));
        if (h.empty()) continue;
        for (std::size_t veld = 0; veld < velden.size(); ++veld)
            if (int s = score(h, velden[veld])) links.push_back({s, kolom, veld});
    }
    std::ranges::stable_sort(links, [](const Link& a, const Link& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.kolom != b.kolom) return a.kolom < b.kolom;
        return a.veld < b.veld;
    });
    std::vector<bool> veld_bezet(velden.size()), kolom_bezet(kop.size());
    const auto catalogus = import_catalogus(soort);
    // For the customer headers "Naam" and "Contactpersoon" the field naam scores 3 and 2; the
    // first is linked, the second then finds its field taken and stays unlinked.
    for (const Link& l : links) {
        if (veld_bezet[l.veld] || kolom_bezet[l.kolom]) continue;
        veld_bezet[l.veld] = kolom_bezet[l.kolom] = true;
        uit[std::string(catalogus[l.veld].sleutel)] = l.kolom;
    }
    return uit;
}

Uitkomst<Json> import_herken(const Json& args) {
    auto soort = import_soort_lezen(args);
    if (!soort) return fout(soort.error());
    // A named null makes both branches below the same kind of reference, so the header row is
    // passed on without a copy.
    static const Json geen = nullptr;
    const auto it = args.find("kop");
    return Json{{"kolommen", kolommen_herkennen(*soort, it == args.end() ? geen : *it)}};
}

}  // namespace vz
