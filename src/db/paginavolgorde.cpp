#include "db/paginavolgorde.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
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

// The first `n` rows so far of the rows it is handed, the last of them on top: each row is
// compared with that one only and kept only when it comes before it, so that the rows of a
// large list are stepped through once, each text keyed in one buffer, and never gathered.
// Every row is weighed inside SQLite's own loop (`vz_elk`): stepping out for each of the rows
// of a large list took longer than weighing them.
class Weger : public Rijwaarnemer {
public:
    Weger(Kopvolgorde volgorde, int richting, std::size_t n) : volgorde_(volgorde), d_(richting < 0 ? -1 : 1), n_(n) {
        kop_.reserve(n + 1);
    }
    std::size_t aantal() const { return aantal_; }
    // The record numbers of the first rows, in the page's order.
    std::vector<std::int64_t> nummers() {
        std::sort_heap(kop_.begin(), kop_.end(), [&](const Kandidaat& a, const Kandidaat& b) { return voor(a, b); });
        std::vector<std::int64_t> uit;
        uit.reserve(kop_.size());
        for (const auto& k : kop_) uit.push_back(k.nummer);
        return uit;
    }
    void rij(const Waarde& nummer, const Waarde& waarde) override;

private:
    int vergelijk(const Kandidaat& a, const Kandidaat& b) const {
        if (volgorde_ == Kopvolgorde::getal) return a.getal < b.getal ? -1 : a.getal > b.getal ? 1 : 0;
        return a.met_sleutel && b.met_sleutel ? teken(a.sleutel.compare(b.sleutel)) : collator_vergelijk(a.tekst, b.tekst);
    }
    bool voor(const Kandidaat& a, const Kandidaat& b) const {
        const int c = vergelijk(a, b) * d_;
        return c != 0 ? c < 0 : a.nummer < b.nummer;
    }
    Kopvolgorde volgorde_;
    int d_;
    std::size_t n_;
    std::size_t aantal_ = 0;
    std::vector<Kandidaat> kop_;
    Kandidaat nu_;
};

void Weger::rij(const Waarde& nummer, const Waarde& waarde) {
    ++aantal_;
    if (n_ == 0) return;
    nu_.nummer = nummer.geheel();
    const Kolomsoort soort = waarde.soort();
    if (volgorde_ == Kopvolgorde::getal) {
        nu_.getal = soort == Kolomsoort::null ? 0.0 : waarde.getal();
    } else {
        // Most rows of a large list come after the last of the first rows so far: told from
        // their first characters, they are passed by without being copied or keyed.
        const std::string_view t = waarde.tekst();
        if (kop_.size() == n_ && soort == Kolomsoort::tekst) {
            const auto c = voorwerk_vergelijk(t, kop_.front().tekst);
            if (c && (*c * d_ > 0 || (*c == 0 && nu_.nummer > kop_.front().nummer))) return;
        }
        if (soort == Kolomsoort::tekst) nu_.tekst.assign(t);
        else if (soort == Kolomsoort::geheel) nu_.tekst = std::to_string(waarde.geheel());
        else if (soort == Kolomsoort::getal) nu_.tekst = fmt::format("{}", waarde.getal());
        else nu_.tekst.clear();
        nu_.sleutel.clear();
        nu_.met_sleutel = sleutel_erbij(nu_.tekst, nu_.sleutel);
    }
    const auto v = [&](const Kandidaat& a, const Kandidaat& b) { return voor(a, b); };
    if (kop_.size() == n_ && !voor(nu_, kop_.front())) return;
    if (kop_.size() == n_) {
        std::pop_heap(kop_.begin(), kop_.end(), v);
        std::swap(kop_.back(), nu_);
    } else {
        kop_.push_back(nu_);
    }
    std::push_heap(kop_.begin(), kop_.end(), v);
}

// Weighs every row of `sql` (its record number and value).
Uitkomst<void> alles_wegen(Db& db, std::string_view sql, Weger& weger) {
    auto w = db.prepare("WITH r(nummer, waarde) AS (" + std::string(sql) + ") SELECT 1 FROM r WHERE vz_elk(?1, nummer, waarde)");
    if (!w) return fout(w.error());
    w->bind(1, weger);
    return w->uitvoeren();
}

}  // namespace

Uitkomst<Kop> kop_kiezen(Db& db, std::string_view sql, Kopvolgorde volgorde, int richting, std::size_t n,
                         bool tellen) {
    Kop uit;
    if (volgorde == Kopvolgorde::lijst) {
        auto s = db.prepare(sql);
        if (!s) return fout(s.error());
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
    Weger weger(volgorde, richting, n);
    if (auto r = alles_wegen(db, sql, weger); !r) return fout(r.error());
    uit.aantal = weger.aantal();
    uit.nummers = weger.nummers();
    return uit;
}

namespace {

// The printable ASCII characters other than the digits, in groups that the collator holds
// equal (a letter and its capital), in its order, and how many of the groups come before the
// digits. Where one of them follows a beginning that texts share, it places the text among
// those texts by itself, whatever comes after it (the collator compares characters in turn,
// and each of these is one non-ignorable weight that starts no contraction); so do the digits
// together. Empty when the collator does not show them so: then nothing is built on them.
struct Tekengroepen {
    std::vector<std::string> groepen;
    std::size_t voor_cijfers = 0;
};

const Tekengroepen& tekengroepen() {
    static const Tekengroepen groepen = [] {
        Tekengroepen uit;
        if (!collator()) return uit;
        std::string tekens;
        for (char c = 0x20; c < 0x7f; ++c)
            if (!cijfer(c)) tekens += c;
        const auto vgl = [](char a, char b) { return collator_vergelijk({&a, 1}, {&b, 1}); };
        std::stable_sort(tekens.begin(), tekens.end(), [&](char a, char b) { return vgl(a, b) < 0; });
        for (const char c : tekens) {
            const int nul = vgl(c, '0');
            if (collator_vergelijk({&c, 1}, "") == 0 || nul == 0 || nul != vgl(c, '9')) return Tekengroepen{};
            if (!uit.groepen.empty() && vgl(uit.groepen.back().front(), c) == 0) uit.groepen.back() += c;
            else uit.groepen.emplace_back(1, c);
            if (nul < 0) uit.voor_cijfers = uit.groepen.size();
        }
        return uit;
    }();
    return groepen;
}

// The first text after every text that begins with `v` (ASCII, not empty).
std::string na(std::string v) {
    ++v.back();
    return v;
}
std::string plus(const std::string& v, char c) { return v + c; }

// The first rows of a list read from an index on its texts' own bytes: the rows are taken as
// groups of shared beginnings in the page's order, a group too large to weigh split into the
// groups of its next character (a number as a whole, by its length and then its digits), and
// each group weighed whole until the groups weighed hold the first rows: every row of the
// groups after them comes after those. A row whose place its beginning does not give (a
// control character, a byte of another script or an accent, a leading zero) is weighed
// wherever its group is split. Reads no more than `GRENS` statements' worth, and weighs no
// more than `GROOT` rows at once that it could not split: then the list is better weighed
// whole, in one pass.
class Indexkop {
public:
    Indexkop(Db& db, std::string_view sql, Weger& weger, int richting, std::size_t n)
        : db_(db), sql_("WITH r(nummer, waarde) AS (" + std::string(sql) + ") "), weger_(weger),
          d_(richting < 0 ? -1 : 1), n_(n), splitsen_(4 * n + 64) {}
    // Whether the first rows are among those weighed.
    Uitkomst<bool> lezen();

private:
    struct Bereik {
        std::string van, tot;
    };
    static constexpr int GRENS = 4000;
    static constexpr std::size_t GROOT = 8192;
    bool klaar() const { return geplaatst_ >= n_ || opgegeven(); }
    bool opgegeven() const { return stappen_ > GRENS || te_groot_; }
    Uitkomst<Stmt> stmt(std::string_view sql);
    Uitkomst<std::size_t> tel(const std::vector<Bereik>& bereiken, std::size_t grens);
    Uitkomst<void> weeg(const std::vector<Bereik>& bereiken, bool nagaan = true);
    Uitkomst<std::string> volgende(const std::string& v, char van, char tot);
    Uitkomst<void> groep(const std::vector<Bereik>& bereiken, const std::function<Uitkomst<void>()>& splitsen,
                         const std::vector<Bereik>& los = {});
    Uitkomst<void> tekstgroep(const std::vector<std::string>& begin, bool na_getal);
    Uitkomst<void> getalgroep(const std::vector<std::string>& begin);

    Db& db_;
    std::string sql_;
    Weger& weger_;
    int d_;
    std::size_t n_, splitsen_;
    std::size_t geplaatst_ = 0;  // the rows of the groups weighed whole
    int stappen_ = 0;
    bool te_groot_ = false;
};

Uitkomst<Stmt> Indexkop::stmt(std::string_view sql) {
    ++stappen_;
    auto s = db_.prepare(sql_ + std::string(sql));
    if (!s) return fout(s.error());
    return std::move(*s);
}

// The rows of the ranges, counted no further than one past `grens`.
Uitkomst<std::size_t> Indexkop::tel(const std::vector<Bereik>& bereiken, std::size_t grens) {
    std::size_t uit = 0;
    for (const auto& b : bereiken) {
        if (uit > grens) break;
        auto s = stmt("SELECT count(*) FROM (SELECT 1 FROM r WHERE waarde >= ?1 AND waarde < ?2 LIMIT ?3)");
        if (!s) return fout(s.error());
        s->bind(1, b.van).bind(2, b.tot).bind(3, static_cast<std::int64_t>(grens + 1 - uit));
        auto r = s->stap();
        if (!r) return fout(r.error());
        uit += static_cast<std::size_t>(*r ? s->geheel(0) : 0);
    }
    return uit;
}

// The rows of the ranges weighed; `nagaan`: unless they are more than `GROOT`.
Uitkomst<void> Indexkop::weeg(const std::vector<Bereik>& bereiken, bool nagaan) {
    if (nagaan) {
        auto k = tel(bereiken, GROOT);
        if (!k) return fout(k.error());
        te_groot_ = te_groot_ || *k > GROOT;
    }
    for (const auto& b : bereiken) {
        if (opgegeven()) break;
        auto s = stmt("SELECT 1 FROM r WHERE waarde >= ?2 AND waarde < ?3 AND vz_elk(?1, nummer, waarde)");
        if (!s) return fout(s.error());
        s->bind(1, weger_).bind(2, b.van).bind(3, b.tot);
        if (auto r = s->uitvoeren(); !r) return fout(r.error());
    }
    return gelukt();
}

// The characters from `van` up to `tot` that follow `v` in some row, in byte order.
Uitkomst<std::string> Indexkop::volgende(const std::string& v, char van, char tot) {
    std::string uit;
    const std::string eind = plus(v, tot);
    for (std::string vanaf = plus(v, van); vanaf < eind;) {
        auto s = stmt("SELECT waarde FROM r WHERE waarde >= ?1 AND waarde < ?2 ORDER BY waarde LIMIT 1");
        if (!s) return fout(s.error());
        s->bind(1, vanaf).bind(2, eind);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        const char c = s->tekst_zicht(0)[v.size()];
        uit += c;
        vanaf = plus(v, static_cast<char>(c + 1));
    }
    return uit;
}

// A group in its turn: passed by when the first rows are in, split when it is large and can
// be, else weighed whole. The rows of `los` are its own that may come after it: weighed
// whenever it has its turn, but not as its rows.
Uitkomst<void> Indexkop::groep(const std::vector<Bereik>& bereiken, const std::function<Uitkomst<void>()>& splitsen,
                               const std::vector<Bereik>& los) {
    if (klaar()) return gelukt();
    if (auto r = weeg(los); !r) return r;
    auto k = tel(bereiken, splitsen_);
    if (!k) return fout(k.error());
    if (*k == 0) return gelukt();
    if (*k > splitsen_ && splitsen) return splitsen();
    const std::size_t voor = weger_.aantal();
    if (auto r = weeg(bereiken, *k > splitsen_); !r) return r;
    geplaatst_ += weger_.aantal() - voor;
    return gelukt();
}

// The texts that begin with one of `begin` (all alike in the page's order; the whole list for
// a single empty one), or, `na_getal`, with one of them not followed by a digit (the rows its
// beginnings do not place are weighed already then: a digit of another script goes on with
// the number).
Uitkomst<void> Indexkop::tekstgroep(const std::vector<std::string>& begin, bool na_getal) {
    const Tekengroepen& g = tekengroepen();
    const bool alles = begin.size() == 1 && begin.front().empty();
    // What no character places: every value that is no text, the texts that open with a
    // control character, a byte of another script or an accent. Each its own statement:
    // SQLite reads none of them as ranges of the index together.
    if (alles)
        for (const auto& [waar, grens] : {std::pair{"waarde IS NULL", ""}, {"waarde < ?2", ""}, {"waarde >= ?2", "\x7f"}}) {
            auto k = stmt(std::string("SELECT count(*) FROM (SELECT 1 FROM r WHERE ") + waar + " LIMIT ?1)");
            if (!k) return fout(k.error());
            k->bind(1, static_cast<std::int64_t>(GROOT + 1));
            if (k->parameters() > 1) k->bind(2, grens);
            auto rij = k->stap();
            if (!rij) return fout(rij.error());
            if (*rij && static_cast<std::size_t>(k->geheel(0)) > GROOT) te_groot_ = true;
            if (opgegeven()) return gelukt();
            auto s = stmt(std::string("SELECT 1 FROM r WHERE ") + waar + " AND vz_elk(?1, nummer, waarde)");
            if (!s) return fout(s.error());
            s->bind(1, weger_);
            if (s->parameters() > 1) s->bind(2, grens);
            if (auto r = s->uitvoeren(); !r) return r;
        }
    std::vector<Bereik> rest, gelijk;
    std::vector<std::string> volgt;
    for (const auto& v : begin) {
        rest.push_back({plus(v, '\0'), plus(v, ' ')});
        if (!alles) rest.push_back({plus(v, '\x7f'), na(v)});
        gelijk.push_back({v, plus(v, '\0')});
        auto t = volgende(v, ' ', '\x7f');
        if (!t) return fout(t.error());
        volgt.push_back(std::move(*t));
    }
    if (!na_getal) {
        if (auto r = weeg(rest); !r) return r;
    }
    // In the page's order: the texts that end here, the groups before the digits, the
    // numbers, the groups after them.
    constexpr int GELIJK = -1, CIJFERS = -2;  // beside the groups' own places
    std::vector<int> stappen{GELIJK};
    for (std::size_t i = 0; i < g.groepen.size(); ++i) {
        if (i == g.voor_cijfers && !na_getal) stappen.push_back(CIJFERS);
        stappen.push_back(static_cast<int>(i));
    }
    if (g.voor_cijfers == g.groepen.size() && !na_getal) stappen.push_back(CIJFERS);
    if (d_ < 0) std::reverse(stappen.begin(), stappen.end());
    for (const int stap : stappen) {
        if (klaar()) break;
        std::vector<std::string> verder;
        std::vector<Bereik> bereiken;
        for (std::size_t i = 0; i < begin.size(); ++i)
            for (const char c : volgt[i])
                if (stap == CIJFERS ? cijfer(c)
                                    : stap >= 0 && g.groepen[static_cast<std::size_t>(stap)].find(c) != std::string::npos) {
                    if (stap == CIJFERS && !verder.empty() && verder.back() == begin[i]) continue;
                    verder.push_back(stap == CIJFERS ? begin[i] : plus(begin[i], c));
                    bereiken.push_back(stap == CIJFERS ? Bereik{plus(begin[i], '0'), plus(begin[i], ':')}
                                                       : Bereik{verder.back(), na(verder.back())});
                }
        Uitkomst<void> r = gelukt();
        if (stap == GELIJK) r = groep(gelijk, nullptr);
        else if (!verder.empty() && stap == CIJFERS)
            r = groep(bereiken, d_ > 0 ? std::function<Uitkomst<void>()>([&] { return getalgroep(verder); }) : nullptr);
        else if (!verder.empty()) r = groep(bereiken, [&] { return tekstgroep(verder, false); });
        if (!r) return r;
    }
    return gelukt();
}

// The texts that begin with one of `begin` and a digit, lowest number first: by the number's
// length, then by its digits.
Uitkomst<void> Indexkop::getalgroep(const std::vector<std::string>& begin) {
    // A leading zero: the collator reads the number past it.
    std::vector<Bereik> nullen;
    for (const auto& v : begin) nullen.push_back({plus(v, '0'), plus(v, '1')});
    if (auto r = weeg(nullen); !r) return r;
    // The numbers of one length that some row has, each with the beginnings that have it.
    std::map<std::string, std::vector<std::string>> lengte;
    for (const auto& v : begin) {
        auto t = volgende(v, '1', ':');
        if (!t) return fout(t.error());
        for (const char c : *t) lengte[std::string(1, c)].push_back(plus(v, c));
    }
    while (!lengte.empty() && !klaar()) {
        for (const auto& [getal, met] : lengte) {
            std::vector<Bereik> bereiken, los;
            for (const auto& v : met) {
                bereiken.push_back({v, plus(v, '\0')});
                bereiken.push_back({plus(v, ' '), plus(v, '0')});
                bereiken.push_back({plus(v, ':'), plus(v, '\x7f')});
                los.push_back({plus(v, '\0'), plus(v, ' ')});
                los.push_back({plus(v, '\x7f'), na(v)});
            }
            if (auto r = groep(bereiken, [&] { return tekstgroep(met, true); }, los); !r) return r;
            if (klaar()) return gelukt();
        }
        std::vector<Bereik> langer;
        for (const auto& [getal, met] : lengte)
            for (const auto& v : met) langer.push_back({plus(v, '0'), plus(v, ':')});
        // Too many numbers of the next length to look them up one by one: the longer ones whole.
        if (lengte.size() > 100) return groep(langer, nullptr);
        std::map<std::string, std::vector<std::string>> volgend;
        for (const auto& [getal, met] : lengte)
            for (const auto& v : met) {
                auto t = volgende(v, '0', ':');
                if (!t) return fout(t.error());
                for (const char c : *t) volgend[getal + c].push_back(plus(v, c));
            }
        lengte = std::move(volgend);
    }
    return gelukt();
}

Uitkomst<bool> Indexkop::lezen() {
    if (tekengroepen().groepen.empty()) return false;
    if (auto r = tekstgroep({std::string()}, false); !r) return fout(r.error());
    return !opgegeven();
}

}  // namespace

Uitkomst<Kop> kop_kiezen_op_index(Db& db, std::string_view sql, int richting, std::size_t n) {
    Kop uit;
    if (n == 0) return uit;
    {
        Weger weger(Kopvolgorde::tekst, richting, n);
        Indexkop kop(db, sql, weger, richting, n);
        auto gelezen = kop.lezen();
        if (!gelezen) return fout(gelezen.error());
        if (*gelezen) {
            uit.nummers = weger.nummers();
            return uit;
        }
    }
    Weger weger(Kopvolgorde::tekst, richting, n);
    if (auto r = alles_wegen(db, sql, weger); !r) return fout(r.error());
    uit.nummers = weger.nummers();
    return uit;
}

}  // namespace vz
