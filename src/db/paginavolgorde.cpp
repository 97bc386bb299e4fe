#include "db/paginavolgorde.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "db/hulp.h"

namespace vz {

namespace {

bool cijfer(char c) { return c >= '0' && c <= '9'; }

// The page's collator: Dutch (the root order, which Dutch keeps as it is), numbers by value
// (numeric), case and accents alike (primary strength, sensitivity 'base'), texts compared as
// canonically equivalent (normalization on, as the page's Intl.Collator always compares).
// The browser brings a later ICU than the system's, whose root order has since made the
// typographic quotes and apostrophes (’s-Hertogenbosch, „x”) and the Hebrew geresh and
// gershayim one with ' and ", the peseta and rupee signs their letters, and a few more: the
// rules below give the system's ICU those changes, so that both order these as one.
// Nothing when ICU cannot open it: then the bytes decide.
constexpr char REGELS[] = "&''=‘=’=‚=‛=׳ &'\"'=“=”=„=‟=〝=〞=〟=״=⹂ &pts=₧ &rs=₨ &⃀<⃁ &⼗=〸";

const UCollator* collator() {
    static const UCollator* c = [] {
        UErrorCode e = U_ZERO_ERROR;
        UChar regels[128];
        std::int32_t lengte = 0;
        u_strFromUTF8(regels, static_cast<std::int32_t>(std::size(regels)), &lengte, REGELS, -1, &e);
        UParseError plek;
        UCollator* u = U_SUCCESS(e) ? ucol_openRules(regels, lengte, UCOL_ON, UCOL_PRIMARY, &plek, &e) : nullptr;
        if (U_FAILURE(e) || !u) return static_cast<UCollator*>(nullptr);
        ucol_setAttribute(u, UCOL_NUMERIC_COLLATION, UCOL_ON, &e);
        if (U_FAILURE(e)) {
            ucol_close(u);
            return static_cast<UCollator*>(nullptr);
        }
        return u;
    }();
    return c;
}

int teken(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

int collator_vergelijk(std::string_view a, std::string_view b) {
    const UCollator* c = collator();
    if (!c) return teken(a.compare(b));
    UErrorCode e = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &e);
    if (U_FAILURE(e)) return teken(a.compare(b));
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int sleutels_vergelijk(const std::optional<std::string>& ka, const std::optional<std::string>& kb, std::string_view a,
                       std::string_view b) {
    return ka && kb ? teken(ka->compare(*kb)) : collator_vergelijk(a, b);
}

// The first `n` positions of `m` by `vergelijk` (-1/0/1) in `richting`, ties by position.
template <class F>
std::vector<std::size_t> kop(std::size_t m, int richting, std::size_t n, F vergelijk) {
    std::vector<std::size_t> plek(m);
    std::iota(plek.begin(), plek.end(), std::size_t{0});
    n = std::min(n, m);
    const auto voor = [&](std::size_t a, std::size_t b) {
        const int c = vergelijk(a, b) * richting;
        return c != 0 ? c < 0 : a < b;
    };
    std::partial_sort(plek.begin(), plek.begin() + static_cast<std::ptrdiff_t>(n), plek.end(), voor);
    plek.resize(n);
    return plek;
}

}  // namespace

namespace {

// Appends the page's key of `s` to `uit`; false (and `uit` as it was) for a text it does not
// cover.
bool sleutel_erbij(std::string_view s, std::string& uit) {
    bool hoofd = false, cijfers = false;
    for (const char c : s) {
        if (c >= 'A' && c <= 'Z') hoofd = true;
        else if (cijfer(c)) cijfers = true;
        else if (!(c >= 'a' && c <= 'z') && c != ' ' && c != '-' && c != '.') return false;
    }
    const std::size_t begin = uit.size(), n = s.size();
    const auto klein = [&](char c) { return hoofd && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (!cijfers) {
        for (const char c : s) uit += klein(c);
        return true;
    }
    // Each number led by a character that grows with its length: a longer number after a
    // shorter one, as the collator reads numbers by value.
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        if (cijfer(s[i])) {
            while (j < n && cijfer(s[j])) ++j;
            if (j - i > 40 || (j - i > 1 && s[i] == '0')) {
                uit.resize(begin);
                return false;
            }
            uit += static_cast<char>(0x2f + (j - i));
        } else {
            while (j < n && !cijfer(s[j])) ++j;
        }
        for (std::size_t k = i; k < j; ++k) uit += klein(s[k]);
        i = j;
    }
    return true;
}

}  // namespace

std::optional<std::string> snel_sleutel(std::string_view s) {
    std::string uit;
    if (!sleutel_erbij(s, uit)) return std::nullopt;
    return uit;
}

int paginavolgorde_vergelijk(std::string_view a, std::string_view b) {
    return sleutels_vergelijk(snel_sleutel(a), snel_sleutel(b), a, b);
}

std::vector<std::size_t> kop_op_tekst(const std::vector<std::string_view>& teksten, int richting, std::size_t n) {
    // The keys end to end in one text (most texts of a large list are their own key or close
    // to it), each an offset and a length; a text without one compares by the collator.
    constexpr std::uint32_t GEEN = UINT32_MAX;
    std::string alle;
    std::vector<std::uint32_t> van(teksten.size()), lengte(teksten.size());
    for (std::size_t i = 0; i < teksten.size(); ++i) {
        const std::size_t begin = alle.size();
        if (!sleutel_erbij(teksten[i], alle)) {
            van[i] = GEEN;
            continue;
        }
        van[i] = static_cast<std::uint32_t>(begin);
        lengte[i] = static_cast<std::uint32_t>(alle.size() - begin);
    }
    return kop(teksten.size(), richting, n, [&](std::size_t a, std::size_t b) {
        if (van[a] == GEEN || van[b] == GEEN) return collator_vergelijk(teksten[a], teksten[b]);
        return teken(std::string_view(alle).substr(van[a], lengte[a]).compare(std::string_view(alle).substr(van[b], lengte[b])));
    });
}

std::vector<std::size_t> kop_op_getal(const std::vector<double>& getallen, int richting, std::size_t n) {
    return kop(getallen.size(), richting, n, [&](std::size_t a, std::size_t b) {
        return getallen[a] < getallen[b] ? -1 : getallen[a] > getallen[b] ? 1 : 0;
    });
}

Uitkomst<Kop> kop_kiezen(Db& db, std::string_view sql, Kopvolgorde volgorde, int richting, std::size_t n) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    Kop uit;
    // The texts end to end in one buffer: a row's text is valid only until the next step.
    std::string alle;
    std::vector<std::size_t> grenzen{0};
    std::vector<double> getallen;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.nummers.push_back(s->geheel(0));
        if (volgorde == Kopvolgorde::getal) {
            getallen.push_back(s->soort(1) == Kolomsoort::null ? 0.0 : s->getal(1));
        } else if (volgorde == Kopvolgorde::tekst) {
            if (s->soort(1) == Kolomsoort::tekst) alle += s->tekst_zicht(1);
            else alle += kolomwaarde_tekst(*s, 1);
            grenzen.push_back(alle.size());
        }
    }
    uit.aantal = uit.nummers.size();
    std::vector<std::size_t> plekken;
    const int d = richting < 0 ? -1 : 1;
    if (volgorde == Kopvolgorde::getal) {
        plekken = kop_op_getal(getallen, d, n);
    } else if (volgorde == Kopvolgorde::tekst) {
        std::vector<std::string_view> teksten;
        teksten.reserve(uit.aantal);
        for (std::size_t i = 0; i < uit.aantal; ++i)
            teksten.push_back(std::string_view(alle).substr(grenzen[i], grenzen[i + 1] - grenzen[i]));
        plekken = kop_op_tekst(teksten, d, n);
    } else {
        uit.nummers.resize(std::min(n, uit.aantal));
        return uit;
    }
    std::vector<std::int64_t> nummers;
    nummers.reserve(plekken.size());
    for (const std::size_t p : plekken) nummers.push_back(uit.nummers[p]);
    uit.nummers = std::move(nummers);
    return uit;
}

}  // namespace vz
