#include "db/paginavolgorde.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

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

std::optional<std::string> snel_sleutel(std::string_view s) {
    bool hoofd = false, cijfers = false;
    for (const char c : s) {
        if (c >= 'A' && c <= 'Z') hoofd = true;
        else if (cijfer(c)) cijfers = true;
        else if (!(c >= 'a' && c <= 'z') && c != ' ' && c != '-' && c != '.') return std::nullopt;
    }
    std::string l(s);
    if (hoofd)
        for (char& c : l)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (!cijfers) return l;
    // Each number led by a character that grows with its length: a longer number after a
    // shorter one, as the collator reads numbers by value.
    std::string uit;
    uit.reserve(l.size() + 8);
    const std::size_t n = l.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        if (cijfer(l[i])) {
            while (j < n && cijfer(l[j])) ++j;
            if (j - i > 40 || (j - i > 1 && l[i] == '0')) return std::nullopt;
            uit += static_cast<char>(0x2f + (j - i));
        } else {
            while (j < n && !cijfer(l[j])) ++j;
        }
        uit.append(l, i, j - i);
        i = j;
    }
    return uit;
}

int paginavolgorde_vergelijk(std::string_view a, std::string_view b) {
    return sleutels_vergelijk(snel_sleutel(a), snel_sleutel(b), a, b);
}

std::vector<std::size_t> kop_op_tekst(const std::vector<std::string>& teksten, int richting, std::size_t n) {
    std::vector<std::optional<std::string>> sleutels;
    sleutels.reserve(teksten.size());
    for (const auto& t : teksten) sleutels.push_back(snel_sleutel(t));
    return kop(teksten.size(), richting, n, [&](std::size_t a, std::size_t b) {
        return sleutels_vergelijk(sleutels[a], sleutels[b], teksten[a], teksten[b]);
    });
}

std::vector<std::size_t> kop_op_getal(const std::vector<double>& getallen, int richting, std::size_t n) {
    return kop(getallen.size(), richting, n, [&](std::size_t a, std::size_t b) {
        return getallen[a] < getallen[b] ? -1 : getallen[a] > getallen[b] ? 1 : 0;
    });
}

}  // namespace vz
