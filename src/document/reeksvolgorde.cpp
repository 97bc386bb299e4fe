/*
 * Puts two documents in order for series output by comparing field after field until one differs.
 * The request's text is first turned into a sort mode, which then picks the chain of fields; the
 * kind rank and the natural order of the numbers close each chain. Keys are views, so the texts
 * they point at must live through the sort.
 */
#include "document/reeksvolgorde.h"

#include "kern/sorteer.h"
#include "kern/utf8.h"

namespace vz {

int soort_rang(std::string_view soort) {
    if (soort == "factuur") return 0;
    if (soort == "credit") return 1;
    if (soort == "order") return 2;
    return 3;
}

ReeksSortering reeks_sortering(std::string_view tekst) {
    std::string_view t = witruimte_bijknippen(tekst);
    if (t == "datum") return ReeksSortering::datum;
    if (t == "klant") return ReeksSortering::klant;
    return ReeksSortering::nummer;
}

std::weak_ordering reeks_vergelijken(const ReeksSleutel& a, const ReeksSleutel& b, ReeksSortering s) {
    auto rang = [](const ReeksSleutel& d) { return soort_rang(d.soort); };
    switch (s) {
        case ReeksSortering::datum:
            if (auto c = byte_vergelijken(a.datum, b.datum); c != 0) return c;
            if (auto c = rang(a) <=> rang(b); c != 0) return c;
            return natuurlijk_vergelijken(a.nummer, b.nummer);
        case ReeksSortering::klant: {
            auto naam = [](const ReeksSleutel& d) {
                // Trimming first makes a company name of blanks count as empty, so the full name
                // takes its place.
                std::string_view n = witruimte_bijknippen(d.bedrijfsnaam);
                return n.empty() ? witruimte_bijknippen(d.volledige_naam) : n;
            };
            if (auto c = natuurlijk_vergelijken(naam(a), naam(b)); c != 0) return c;
            // Customers who share a name stay in separate groups through their id.
            if (auto c = a.klant_id <=> b.klant_id; c != 0) return c;
            if (auto c = byte_vergelijken(a.datum, b.datum); c != 0) return c;
            if (auto c = rang(a) <=> rang(b); c != 0) return c;
            return natuurlijk_vergelijken(a.nummer, b.nummer);
        }
        case ReeksSortering::nummer:
        default:
            if (auto c = rang(a) <=> rang(b); c != 0) return c;
            return natuurlijk_vergelijken(a.nummer, b.nummer);
    }
}

}  // namespace vz
