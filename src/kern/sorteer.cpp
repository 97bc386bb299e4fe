#include "kern/sorteer.h"

#include <cmath>
#include <map>

#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

bool ascii_cijfer(char32_t c) { return c >= '0' && c <= '9'; }

std::vector<char32_t> tekens(std::string_view s) {
    std::vector<char32_t> uit;
    uit.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) uit.push_back(utf8_volgende(s, i));
    return uit;
}

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The walk over two sequences of lower-cased characters; T is char (ASCII texts, lowered
// on the fly, no copies) or char32_t (code points of the fully lower-cased texts).
template <class Reeks, class Teken>
std::weak_ordering wandelen(const Reeks& a, const Reeks& b, Teken teken) {
    auto cijfer = [&](const Reeks& r, std::size_t k) { return ascii_cijfer(static_cast<char32_t>(teken(r, k))); };
    std::size_t i = 0, j = 0;
    const std::size_t na = a.size(), nb = b.size();
    for (;;) {
        if (j >= nb) return i >= na ? std::weak_ordering::equivalent : std::weak_ordering::greater;
        if (i >= na) return std::weak_ordering::less;
        char32_t x = teken(a, i), y = teken(b, j);
        if (!ascii_cijfer(x) || !ascii_cijfer(y)) {
            if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
            ++i;
            ++j;
            continue;
        }
        // Both at a run of digits: compare the runs as numbers, without converting them.
        std::size_t ie = i, je = j;
        while (ie < na && cijfer(a, ie)) ++ie;
        while (je < nb && cijfer(b, je)) ++je;
        std::size_t ia = i, jb = j;
        while (ia < ie && teken(a, ia) == '0') ++ia;
        while (jb < je && teken(b, jb) == '0') ++jb;
        std::size_t la = ie - ia, lb = je - jb;
        if (la != lb) return la < lb ? std::weak_ordering::less : std::weak_ordering::greater;
        for (; ia < ie; ++ia, ++jb) {
            char32_t p = teken(a, ia), q = teken(b, jb);
            if (p != q) return p < q ? std::weak_ordering::less : std::weak_ordering::greater;
        }
        i = ie;
        j = je;
    }
}

}  // namespace

std::weak_ordering natuurlijk_vergelijken(std::string_view a, std::string_view b) {
    if (is_ascii(a) && is_ascii(b)) {
        return wandelen(a, b, [](std::string_view r, std::size_t k) {
            char c = r[k];
            return static_cast<char32_t>((c >= 'A' && c <= 'Z') ? c + 32 : c);
        });
    }
    const std::vector<char32_t> ka = tekens(naar_kleine_letters(a)), kb = tekens(naar_kleine_letters(b));
    return wandelen(ka, kb, [](const std::vector<char32_t>& r, std::size_t k) { return r[k]; });
}

std::strong_ordering byte_vergelijken(std::string_view a, std::string_view b) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::weak_ordering reeel_gewoon_vergelijken(double a, double b) {
    if (a < b) return std::weak_ordering::less;
    if (a > b) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;  // equal, or not comparable (not a number)
}

std::strong_ordering reeel_totaal_vergelijken(double a, double b) { return std::strong_order(a, b); }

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
                std::string_view n = witruimte_bijknippen(d.bedrijfsnaam);
                return n.empty() ? witruimte_bijknippen(d.volledige_naam) : n;
            };
            if (auto c = natuurlijk_vergelijken(naam(a), naam(b)); c != 0) return c;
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

PakbonVolgorde pakbon_volgorde(std::int64_t instelling) {
    if (instelling < 1 || instelling > 6) return PakbonVolgorde::volgorde;
    return static_cast<PakbonVolgorde>(instelling);
}

std::string_view pakbon_volgorde_naam(PakbonVolgorde v) {
    static constexpr std::string_view namen[] = {"volgorde", "omschrijving", "code", "bedrag",
                                                 "aantal",   "eenheid",      "locatie"};
    return namen[static_cast<int>(v)];
}

std::weak_ordering pakbon_vergelijken(const PakbonSleutel& a, const PakbonSleutel& b, PakbonVolgorde v) {
    // Present values before missing ones; two present values by `cmp`.
    auto aanwezig_eerst = [](std::string_view x, std::string_view y) -> std::weak_ordering {
        if (x.empty() != y.empty()) return x.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
        if (x.empty()) return std::weak_ordering::equivalent;
        return natuurlijk_vergelijken(x, y);
    };
    switch (v) {
        case PakbonVolgorde::omschrijving: return natuurlijk_vergelijken(a.omschrijving, b.omschrijving);
        case PakbonVolgorde::code: return aanwezig_eerst(a.code, b.code);
        case PakbonVolgorde::bedrag: return reeel_gewoon_vergelijken(a.bedrag, b.bedrag);
        case PakbonVolgorde::aantal: return reeel_gewoon_vergelijken(a.aantal, b.aantal);
        case PakbonVolgorde::eenheid: return natuurlijk_vergelijken(a.eenheid, b.eenheid);
        case PakbonVolgorde::locatie:
            if (auto c = aanwezig_eerst(a.locatie, b.locatie); c != 0) return c;
            return natuurlijk_vergelijken(a.code, b.code);
        case PakbonVolgorde::volgorde:
        default: return std::weak_ordering::equivalent;
    }
}

std::string bank_factuursleutel(std::string_view nummer) { return naar_kleine_letters(alleen_alfanumeriek(nummer)); }

std::vector<double> btw_tarieven_ordenen(std::vector<double> tarieven) {
    std::stable_sort(tarieven.begin(), tarieven.end(),
                     [](double a, double b) { return reeel_totaal_vergelijken(a, b) > 0; });
    std::vector<double> uit;
    for (double t : tarieven) {
        if (!uit.empty() && std::abs(uit.back() - t) < 0.00005) continue;
        uit.push_back(t);
    }
    return uit;
}

std::vector<std::string> soorten_ordenen(const std::vector<std::string>& soorten_van_notities) {
    struct Soort {
        std::string spelling;
        std::size_t aantal;
    };
    std::vector<Soort> soorten;
    std::map<std::string, std::size_t> plek;  // lower-cased kind -> index in soorten
    for (const auto& s : soorten_van_notities) {
        if (s.empty()) continue;
        auto [it, nieuw] = plek.try_emplace(naar_kleine_letters(s), soorten.size());
        if (nieuw)
            soorten.push_back({s, 1});
        else
            ++soorten[it->second].aantal;
    }
    std::stable_sort(soorten.begin(), soorten.end(), [](const Soort& a, const Soort& b) {
        if (a.aantal != b.aantal) return a.aantal > b.aantal;
        return byte_vergelijken(a.spelling, b.spelling) < 0;
    });
    std::vector<std::string> uit;
    for (std::size_t i = 0; i < soorten.size() && i < 50; ++i) uit.push_back(std::move(soorten[i].spelling));
    return uit;
}

std::weak_ordering backup_vergelijken(const BackupSleutel& a, const BackupSleutel& b) {
    if (auto c = byte_vergelijken(b.stempel, a.stempel); c != 0) return c;
    return b.volgnummer <=> a.volgnummer;
}

std::vector<BetaalmethodeTotaal> betaalmethoden_samenvatten(
    const std::vector<std::pair<std::string, double>>& betalingen) {
    std::vector<BetaalmethodeTotaal> uit;
    std::map<std::string, std::size_t> plek;  // ASCII lower-cased name -> index in uit
    for (const auto& [naam, bedrag] : betalingen) {
        std::string sleutel = naam;
        for (char& c : sleutel)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        auto [it, nieuw] = plek.try_emplace(std::move(sleutel), uit.size());
        if (nieuw) uit.push_back({naam, 0, 0});
        auto& m = uit[it->second];
        ++m.aantal;
        m.totaal += bedrag;
    }
    std::stable_sort(uit.begin(), uit.end(), [](const BetaalmethodeTotaal& a, const BetaalmethodeTotaal& b) {
        return reeel_gewoon_vergelijken(a.totaal, b.totaal) > 0;
    });
    return uit;
}

}  // namespace vz
