#include "db/paginavolgorde.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include <fmt/format.h>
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
        uit.resize(begin + n);
        char* o = uit.data() + begin;
        for (const char c : s) *o++ = klein(c);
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

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// A character whose place the collator gives by itself, as the key orders it.
bool eenvoudig(char c) { return letter(c) || cijfer(c) || c == ' ' || c == '-' || c == '.'; }

// -1, 0 or 1 as the page orders `a` and `b`, where the texts up to their first difference
// decide it, without keying either: the characters up to there are those of the key (a-z in
// either case, space, '.', '-' and numbers without a leading zero, read by value), and so is
// what follows each side's number (not a digit of another script, which the collator would
// read on). The collator compares first characters first, and these each stand on their own
// there; what comes after the first difference leaves the order as it is. Nothing when the
// texts do not show it so: then the collator decides.
std::optional<int> voorwerk_vergelijk(std::string_view a, std::string_view b) {
    const std::size_t na = a.size(), nb = b.size();
    std::size_t i = 0, j = 0;
    for (;;) {
        if (i == na || j == nb) {
            // One ends: the other comes after it when a character of its own follows.
            if (i == na && j == nb) return 0;
            if (i == na) return eenvoudig(b[j]) ? std::optional<int>(-1) : std::nullopt;
            return eenvoudig(a[i]) ? std::optional<int>(1) : std::nullopt;
        }
        const char x = a[i], y = b[j];
        if (!eenvoudig(x) || !eenvoudig(y)) return std::nullopt;
        if (cijfer(x) && cijfer(y)) {
            if (x == '0' || y == '0') return std::nullopt;
            std::size_t ei = i, ej = j;
            while (ei < na && cijfer(a[ei])) ++ei;
            while (ej < nb && cijfer(b[ej])) ++ej;
            if (ei - i > 40 || ej - j > 40) return std::nullopt;
            if ((ei < na && static_cast<unsigned char>(a[ei]) >= 0x80) || (ej < nb && static_cast<unsigned char>(b[ej]) >= 0x80))
                return std::nullopt;
            if (ei - i != ej - j) return ei - i < ej - j ? -1 : 1;
            const int c = a.substr(i, ei - i).compare(b.substr(j, ej - j));
            if (c != 0) return teken(c);
            i = ei;
            j = ej;
            continue;
        }
        if (cijfer(x) || cijfer(y)) {
            // A number against a character: the key's lead of a number (below '0') and the
            // character decide, unless the number's digits follow another's.
            if (x == '0' || y == '0') return std::nullopt;
            std::size_t e = cijfer(x) ? i : j;
            const std::string_view t = cijfer(x) ? a : b;
            while (e < t.size() && cijfer(t[e])) ++e;
            if (e - (cijfer(x) ? i : j) > 40 || (e < t.size() && static_cast<unsigned char>(t[e]) >= 0x80))
                return std::nullopt;
            // Digits come before letters, after space, '-' and '.'.
            const char andere = cijfer(x) ? y : x;
            const int c = letter(andere) ? -1 : 1;
            return cijfer(x) ? c : -c;
        }
        const char kx = klein(x), ky = klein(y);
        if (kx != ky) return kx < ky ? -1 : 1;
        ++i;
        ++j;
    }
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

namespace {

// A row among the first `n` so far: its record number and value.
struct Kandidaat {
    std::int64_t nummer = 0;
    double getal = 0;
    std::string tekst;
    std::string sleutel;
    bool met_sleutel = false;
};

}  // namespace

Uitkomst<Kop> kop_kiezen(Db& db, std::string_view sql, Kopvolgorde volgorde, int richting, std::size_t n,
                         bool tellen) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    Kop uit;
    const int d = richting < 0 ? -1 : 1;
    // The first `n` so far, the last of them on top: each row is compared with that one only
    // and kept only when it comes before it, so that the rows of a large list are stepped
    // through once, each text keyed in one buffer, and never gathered.
    std::vector<Kandidaat> kop;
    kop.reserve(n + 1);
    const auto vergelijk = [&](const Kandidaat& a, const Kandidaat& b) {
        if (volgorde == Kopvolgorde::getal) return a.getal < b.getal ? -1 : a.getal > b.getal ? 1 : 0;
        return a.met_sleutel && b.met_sleutel ? teken(a.sleutel.compare(b.sleutel)) : collator_vergelijk(a.tekst, b.tekst);
    };
    const auto voor = [&](const Kandidaat& a, const Kandidaat& b) {
        const int c = vergelijk(a, b) * d;
        return c != 0 ? c < 0 : a.nummer < b.nummer;
    };
    if (volgorde == Kopvolgorde::lijst) {
        for (;;) {
            if (!tellen && uit.nummers.size() >= n) break;
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            ++uit.aantal;
            if (uit.nummers.size() < n) uit.nummers.push_back(s->geheel(0));
        }
        return uit;
    }
    // Every row is weighed, inside SQLite's own loop: stepping out for each of the rows of a
    // large list took longer than weighing them.
    struct Weger : Rijwaarnemer {
        Kop& uit;
        std::vector<Kandidaat>& kop;
        const std::function<bool(const Kandidaat&, const Kandidaat&)> voor;
        Kopvolgorde volgorde;
        int d;
        std::size_t n;
        Kandidaat nu;
        Weger(Kop& u, std::vector<Kandidaat>& k, std::function<bool(const Kandidaat&, const Kandidaat&)> v,
              Kopvolgorde o, int r, std::size_t m)
            : uit(u), kop(k), voor(std::move(v)), volgorde(o), d(r), n(m) {}
        void rij(const Waarde& nummer, const Waarde& waarde) override {
            ++uit.aantal;
            if (n == 0) return;
            nu.nummer = nummer.geheel();
            const Kolomsoort soort = waarde.soort();
            if (volgorde == Kopvolgorde::getal) {
                nu.getal = soort == Kolomsoort::null ? 0.0 : waarde.getal();
            } else {
                // Most rows of a large list come after the last of the first rows so far: told
                // from their first characters, they are passed by without being copied or keyed.
                const std::string_view t = waarde.tekst();
                if (kop.size() == n && soort == Kolomsoort::tekst) {
                    const auto c = voorwerk_vergelijk(t, kop.front().tekst);
                    if (c && (*c * d > 0 || (*c == 0 && nu.nummer > kop.front().nummer))) return;
                }
                if (soort == Kolomsoort::tekst) nu.tekst.assign(t);
                else if (soort == Kolomsoort::geheel) nu.tekst = std::to_string(waarde.geheel());
                else if (soort == Kolomsoort::getal) nu.tekst = fmt::format("{}", waarde.getal());
                else nu.tekst.clear();
                nu.sleutel.clear();
                nu.met_sleutel = sleutel_erbij(nu.tekst, nu.sleutel);
            }
            if (kop.size() == n && !voor(nu, kop.front())) return;
            if (kop.size() == n) {
                std::pop_heap(kop.begin(), kop.end(), voor);
                std::swap(kop.back(), nu);
            } else {
                kop.push_back(nu);
            }
            std::push_heap(kop.begin(), kop.end(), voor);
        }
    } weger(uit, kop, voor, volgorde, d, n);
    auto w = db.prepare("WITH r(nummer, waarde) AS (" + std::string(sql) + ") SELECT 1 FROM r WHERE vz_elk(?1, nummer, waarde)");
    if (!w) return fout(w.error());
    w->bind(1, weger);
    if (auto r = w->uitvoeren(); !r) return fout(r.error());
    std::sort_heap(kop.begin(), kop.end(), voor);
    uit.nummers.reserve(kop.size());
    for (const auto& k : kop) uit.nummers.push_back(k.nummer);
    return uit;
}

}  // namespace vz
