#include "kern/rijk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "kern/utf8.h"


namespace vz {

// ---------------------------------------------------------------------------------------
// Small pieces
// ---------------------------------------------------------------------------------------

namespace {

constexpr std::string_view NBSP = "\xC2\xA0";

bool html_wit(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_cijfer(char c) { return c >= '0' && c <= '9'; }
char klein(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Escapes & < > and U+00A0; line feeds become <br> when `br` is set.
// Bytes escape_schrijven must look at: 1 always, 2 only when line feeds become <br>.
constexpr std::array<std::uint8_t, 256> ZORG = [] {
    std::array<std::uint8_t, 256> z{};
    z[static_cast<unsigned char>('&')] = z[static_cast<unsigned char>('<')] = z[static_cast<unsigned char>('>')] = 1;
    z[0xC2] = 1;
    z[static_cast<unsigned char>('\n')] = 2;
    return z;
}();

// Bytes the writer of a text must look at: white space and what escape_schrijven escapes.
constexpr std::array<bool, 256> TEKST_ZORG = [] {
    std::array<bool, 256> z{};
    for (unsigned char c : std::string_view("&<>\xC2 \t\n\f\r")) z[c] = true;
    return z;
}();

void escape_schrijven(std::string& uit, std::string_view t, bool br) {
    const std::uint8_t masker = br ? 3 : 1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Copy the stretch up to the next character that needs care in one go.
        std::size_t j = i;
        while (j < t.size() && !(ZORG[static_cast<unsigned char>(t[j])] & masker)) ++j;
        if (j > i) {
            uit.append(t, i, j - i);
            i = j;
            if (i == t.size()) break;
        }
        char c = t[i];
        switch (c) {
            case '&': uit += "&amp;"; break;
            case '<': uit += "&lt;"; break;
            case '>': uit += "&gt;"; break;
            case '\n':
                if (br)
                    uit += "<br>";
                else
                    uit += c;
                break;
            case '\xC2':
                if (i + 1 < t.size() && t[i + 1] == '\xA0') {
                    uit += "&nbsp;";
                    ++i;
                } else {
                    uit += c;
                }
                break;
            default: uit += c;
        }
    }
}

// Decodes one UTF-8 character at i (advancing i); malformed bytes count as one character.
std::uint32_t utf8_lezen(std::string_view s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n <= 1 || i + static_cast<std::size_t>(n) > s.size()) {
        ++i;
        return c;
    }
    std::uint32_t cp = c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += static_cast<std::size_t>(n);
    return cp;
}

bool unicode_wit(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool alleen_wit(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size())
        if (!unicode_wit(utf8_lezen(s, i))) return false;
    return true;
}

struct Naam {
    std::string_view naam;
    std::uint32_t teken;
};
constexpr Naam ENTITEITEN[] = {
    {"lt", '<'},         {"gt", '>'},         {"amp", '&'},        {"quot", 0x22},      {"apos", 0x27},
    {"nbsp", 0xA0},      {"reg", 0xAE},       {"deg", 0xB0},       {"euro", 0x20AC},    {"copy", 0xA9},
    {"bull", 0x2022},    {"euml", 0xEB},      {"iuml", 0xEF},      {"ouml", 0xF6},      {"uuml", 0xFC},
    {"auml", 0xE4},      {"trade", 0x2122},   {"ndash", 0x2013},   {"mdash", 0x2014},   {"lsquo", 0x2018},
    {"rsquo", 0x2019},   {"ldquo", 0x201C},   {"rdquo", 0x201D},   {"szlig", 0xDF},     {"hellip", 0x2026},
    {"middot", 0xB7},    {"eacute", 0xE9},    {"egrave", 0xE8},    {"ccedil", 0xE7},    {"agrave", 0xE0},
    {"aacute", 0xE1},    {"oacute", 0xF3},
};

// The character of one reference body (between & and ;), or 0 when it is none.
std::uint32_t entiteit(std::string_view b) {
    if (b.size() >= 2 && b[0] == '#') {
        std::string_view d = b.substr(1);
        int grondtal = 10;
        if (d[0] == 'x' || d[0] == 'X') {
            grondtal = 16;
            d.remove_prefix(1);
        }
        if (!d.empty() && d[0] == '+') d.remove_prefix(1);
        if (d.empty()) return 0;
        std::uint64_t v = 0;
        for (char c : d) {
            int w;
            if (ascii_cijfer(c))
                w = c - '0';
            else if (grondtal == 16 && c >= 'a' && c <= 'f')
                w = c - 'a' + 10;
            else if (grondtal == 16 && c >= 'A' && c <= 'F')
                w = c - 'A' + 10;
            else
                return 0;
            v = v * static_cast<std::uint64_t>(grondtal) + static_cast<std::uint64_t>(w);
            if (v > 0xFFFFFFFFull) return 0;
        }
        if (v < 1 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        return static_cast<std::uint32_t>(v);
    }
    for (const auto& e : ENTITEITEN)
        if (e.naam == b) return e.teken;
    return 0;
}

// Appends the text with its character references decoded (see entiteiten_omzetten).
void entiteiten_toevoegen(std::string& uit, std::string_view t) {
    std::size_t amp = t.find('&');
    std::size_t i = 0;
    while (amp != std::string_view::npos) {
        uit.append(t, i, amp - i);
        // A reference body is at most 11 characters, so the ";" is looked for no further.
        std::size_t semi = t.substr(0, amp + 13).find(';', amp + 1);
        std::uint32_t c = 0;
        if (semi != std::string_view::npos) {
            std::size_t lengte = semi - amp - 1;
            if (lengte >= 1) c = entiteit(t.substr(amp + 1, lengte));
        }
        if (c) {
            utf8_toevoegen(uit, c);
            i = semi + 1;
        } else {
            uit += '&';
            i = amp + 1;
        }
        amp = t.find('&', i);
    }
    uit.append(t, i, std::string_view::npos);
}

// ---------------------------------------------------------------------------------------
// The parse tree: a flat arena, so that neither building nor freeing it recurses.
// ---------------------------------------------------------------------------------------

// What the cleaner needs to know of a tag name, looked up once per tag.
enum Soort : std::uint16_t {
    S_GEDROPT = 1 << 0,
    S_LEEG = 1 << 1,
    S_BLOK = 1 << 2,
    S_B = 1 << 3,
    S_I = 1 << 4,
    S_U = 1 << 5,
    S_S = 1 << 6,
    S_LI = 1 << 7,
    S_LIJST = 1 << 8,  // ul, ol
    S_BR = 1 << 9,
    S_TD = 1 << 10,
    S_P = 1 << 11,
};

std::uint16_t soort_van(std::string_view n);

// A stretch of Boom::tekst, by offset so that it stays valid while the buffer grows.
struct Stuk {
    std::size_t begin = 0, lengte = 0;
};

// Children are a linked list of indices (0 ends it: the root is never a child), and all
// texts live in one shared buffer, so a node costs no allocation of its own.
struct Knoop {
    bool is_tekst = false;
    std::uint16_t soort = 0;
    std::uint32_t eerste = 0, laatste = 0, volgende = 0;
    Stuk waarde;  // the text, or the element's lower-case name
    Stuk stijl;
};

struct Boom {
    std::vector<Knoop> knopen;           // [0] is the root
    std::vector<std::uint32_t> stapel;   // open elements, root at the bottom
    std::string tekst;                   // decoded texts, names and styles of all nodes
    Boom() {
        knopen.emplace_back();
        stapel.push_back(0);
    }
    std::string_view van(Stuk st) const { return std::string_view(tekst).substr(st.begin, st.lengte); }
    std::uint32_t nieuw(bool is_tekst, Stuk waarde, Stuk stijl = {}, std::uint16_t soort = 0) {
        Knoop& k = knopen.emplace_back();
        k.is_tekst = is_tekst;
        k.soort = soort;
        k.waarde = waarde;
        k.stijl = stijl;
        return static_cast<std::uint32_t>(knopen.size() - 1);
    }
    void kind_toevoegen(std::uint32_t ouder, std::uint32_t kind) {
        Knoop& o = knopen[ouder];
        if (o.laatste)
            knopen[o.laatste].volgende = kind;
        else
            o.eerste = kind;
        o.laatste = kind;
    }
    // The pending text as a decoded text node of the innermost open element.
    void tekstknoop_afsluiten(std::string_view wachtend) {
        if (wachtend.empty()) return;
        Stuk st{tekst.size(), 0};
        entiteiten_toevoegen(tekst, wachtend);
        st.lengte = tekst.size() - st.begin;
        auto k = nieuw(true, st);
        kind_toevoegen(stapel.back(), k);
    }
    // Closes open elements until the stack has the given depth (at least the root stays).
    void elementen_sluiten(std::size_t diepte) {
        if (diepte < 1) diepte = 1;
        while (stapel.size() > diepte) {
            auto k = stapel.back();
            stapel.pop_back();
            kind_toevoegen(stapel.back(), k);
        }
    }
    std::string_view naam_op(std::size_t diepte) const { return van(knopen[stapel[diepte]].waarde); }
    std::uint16_t soort_op(std::size_t diepte) const { return knopen[stapel[diepte]].soort; }
};

std::uint16_t soort_van(std::string_view n) {
    struct Regel {
        std::string_view naam;
        std::uint16_t soort;
    };
    static constexpr Regel REGELS[] = {
        {"script", S_GEDROPT}, {"style", S_GEDROPT}, {"title", S_GEDROPT}, {"head", S_GEDROPT},
        {"template", S_GEDROPT}, {"textarea", S_GEDROPT}, {"iframe", S_GEDROPT}, {"object", S_GEDROPT},
        {"noscript", S_GEDROPT}, {"svg", S_GEDROPT}, {"math", S_GEDROPT}, {"xml", S_GEDROPT},
        {"select", S_GEDROPT}, {"button", S_GEDROPT},
        {"br", S_LEEG | S_BR}, {"hr", S_LEEG | S_BLOK}, {"img", S_LEEG}, {"wbr", S_LEEG}, {"col", S_LEEG},
        {"meta", S_LEEG}, {"link", S_LEEG}, {"area", S_LEEG}, {"base", S_LEEG}, {"input", S_LEEG},
        {"embed", S_LEEG}, {"source", S_LEEG}, {"track", S_LEEG}, {"param", S_LEEG},
        {"div", S_BLOK}, {"p", S_BLOK | S_P}, {"h1", S_BLOK | S_B}, {"h2", S_BLOK | S_B}, {"h3", S_BLOK | S_B},
        {"h4", S_BLOK | S_B}, {"h5", S_BLOK | S_B}, {"h6", S_BLOK | S_B}, {"blockquote", S_BLOK}, {"pre", S_BLOK},
        {"table", S_BLOK}, {"tr", S_BLOK}, {"section", S_BLOK}, {"article", S_BLOK}, {"header", S_BLOK},
        {"footer", S_BLOK}, {"address", S_BLOK}, {"dd", S_BLOK}, {"dt", S_BLOK}, {"dl", S_BLOK},
        {"center", S_BLOK}, {"figure", S_BLOK}, {"figcaption", S_BLOK}, {"main", S_BLOK}, {"nav", S_BLOK},
        {"aside", S_BLOK}, {"caption", S_BLOK}, {"tbody", S_BLOK}, {"thead", S_BLOK},
        {"b", S_B}, {"strong", S_B}, {"th", S_B}, {"i", S_I}, {"em", S_I}, {"cite", S_I}, {"var", S_I},
        {"dfn", S_I}, {"u", S_U}, {"ins", S_U}, {"s", S_S}, {"strike", S_S}, {"del", S_S},
        {"li", S_LI}, {"ul", S_LIJST}, {"ol", S_LIJST}, {"td", S_TD},
    };
    // The names grouped by length and first letter, each with its first eight bytes as one
    // number, so a lookup compares one or two numbers.
    constexpr std::size_t LANGST = 10;
    struct Sleutel {
        std::uint64_t kop;
        std::string_view naam;
        std::uint16_t soort;
    };
    constexpr auto kop_van = [](std::string_view t) {
        std::uint64_t k = 0;
        for (std::size_t i = 0; i < t.size() && i < 8; ++i)
            k |= static_cast<std::uint64_t>(static_cast<unsigned char>(t[i])) << (8 * i);
        return k;
    };
    constexpr auto vak = [](std::string_view t) { return t.size() * 26 + static_cast<std::size_t>(t[0] - 'a'); };
    static const std::array<std::vector<Sleutel>, (LANGST + 1) * 26> vakken = [&] {
        std::array<std::vector<Sleutel>, (LANGST + 1) * 26> t;
        for (const auto& r : REGELS) t[vak(r.naam)].push_back(Sleutel{kop_van(r.naam), r.naam, r.soort});
        return t;
    }();
    if (n.empty() || n.size() > LANGST || n[0] < 'a' || n[0] > 'z') return 0;
    const std::uint64_t kop = kop_van(n);
    for (const auto& r : vakken[vak(n)])
        if (r.kop == kop && (n.size() <= 8 || r.naam == n)) return r.soort;
    return 0;
}

// Finds needle in hay from `vanaf`, comparing ASCII letters without regard to case
// (needle is lower case).
std::size_t zoek_zonder_hoofdletters(std::string_view hay, std::string_view needle, std::size_t vanaf) {
    if (needle.empty() || hay.size() < needle.size()) return std::string_view::npos;
    for (std::size_t i = vanaf; i + needle.size() <= hay.size(); ++i) {
        i = hay.find(needle[0], i);
        if (i == std::string_view::npos || i + needle.size() > hay.size()) return std::string_view::npos;
        bool gelijk = true;
        for (std::size_t k = 1; k < needle.size(); ++k)
            if (klein(hay[i + k]) != needle[k]) {
                gelijk = false;
                break;
            }
        if (gelijk) return i;
    }
    return std::string_view::npos;
}

// Whether a equals the lower-case word w, ASCII letters compared without regard to case.
bool gelijk_zonder_hoofdletters(std::string_view a, std::string_view w) {
    if (a.size() != w.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (klein(a[k]) != w[k]) return false;
    return true;
}

Boom ontleden(std::string_view s) {
    Boom boom;
    boom.tekst.reserve(s.size());
    // Every tag makes at most one element and one text node before it: reserve once, so the
    // arena never moves its nodes while it grows.
    std::size_t tags = 0;
    for (char c : s) tags += c == '<';
    boom.knopen.reserve(2 * tags + 2);
    const std::size_t n = s.size();
    std::size_t tekst_begin = 0;  // gathered text is always one stretch of the input
    std::size_t i = 0;
    std::string naam;  // the current tag's lower-case name, reusing its storage
    auto naam_bewaren = [&] {
        Stuk st{boom.tekst.size(), naam.size()};
        boom.tekst += naam;
        return st;
    };
    auto flush = [&](std::size_t tot) {
        if (tot > tekst_begin) boom.tekstknoop_afsluiten(s.substr(tekst_begin, tot - tekst_begin));
    };
    while (i < n) {
        std::size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) break;
        i = lt;
        if (i + 4 <= n && s[i + 1] == '!' && s[i + 2] == '-' && s[i + 3] == '-') {
            flush(i);
            auto e = s.find("-->", i + 4);
            i = e == std::string_view::npos ? n : e + 3;
            tekst_begin = i;
            continue;
        }
        if (i + 1 < n && (s[i + 1] == '!' || s[i + 1] == '?')) {
            flush(i);
            auto e = s.find('>', i + 2);
            i = e == std::string_view::npos ? n : e + 1;
            tekst_begin = i;
            continue;
        }
        std::size_t j = i + 1;
        bool sluit = false;
        if (j < n && s[j] == '/') {
            sluit = true;
            ++j;
        }
        if (j >= n || !ascii_letter(s[j])) {
            ++i;  // a "<" that opens no tag is text
            continue;
        }
        const std::size_t naam_begin = j;
        while (j < n && (ascii_letter(s[j]) || ascii_cijfer(s[j]) || s[j] == ':' || s[j] == '-')) ++j;
        naam.assign(s.data() + naam_begin, j - naam_begin);
        for (auto& c : naam) c = klein(c);
        Stuk stijl;
        for (;;) {
            while (j < n && (html_wit(s[j]) || s[j] == '/')) ++j;
            if (j >= n || s[j] == '>') break;
            const std::size_t attr_begin = j;
            while (j < n && !html_wit(s[j]) && s[j] != '/' && s[j] != '=' && s[j] != '>') ++j;
            const std::string_view attr = s.substr(attr_begin, j - attr_begin);
            std::size_t k = j;
            while (k < n && html_wit(s[k])) ++k;
            if (k < n && s[k] == '=') {
                j = k + 1;
                while (j < n && html_wit(s[j])) ++j;
                std::string_view waarde;
                if (j < n && (s[j] == '"' || s[j] == '\'')) {
                    auto e = s.find(s[j], j + 1);
                    if (e == std::string_view::npos) {
                        waarde = s.substr(j + 1);
                        j = n;
                    } else {
                        waarde = s.substr(j + 1, e - j - 1);
                        j = e + 1;
                    }
                } else {
                    std::size_t b = j;
                    while (j < n && !html_wit(s[j]) && s[j] != '>') ++j;
                    waarde = s.substr(b, j - b);
                }
                if (gelijk_zonder_hoofdletters(attr, "style")) {
                    stijl.begin = boom.tekst.size();
                    entiteiten_toevoegen(boom.tekst, waarde);
                    stijl.lengte = boom.tekst.size() - stijl.begin;
                }
            } else if (attr.empty()) {
                ++j;  // cannot happen (the loop skipped white space and "/"), but never stall
            }
        }
        if (j < n && s[j] == '>') ++j;
        flush(i);
        i = j;
        tekst_begin = i;

        if (sluit) {
            for (std::size_t d = boom.stapel.size(); d-- > 1;)
                if (boom.naam_op(d) == naam) {
                    boom.elementen_sluiten(d);
                    break;
                }
            continue;
        }
        const std::uint16_t soort = soort_van(naam);
        if (soort & S_GEDROPT) {
            auto e = zoek_zonder_hoofdletters(s, "</" + naam, i);
            if (e == std::string_view::npos) {
                i = n;
            } else {
                auto g = s.find('>', e);
                i = g == std::string_view::npos ? n : g + 1;
            }
            tekst_begin = i;
            continue;
        }
        if (soort & S_LEEG) {
            auto k = boom.nieuw(false, naam_bewaren(), stijl, soort);
            boom.kind_toevoegen(boom.stapel.back(), k);
            continue;
        }
        if (soort & S_LI) {
            std::size_t lijst = 0, li = 0;
            for (std::size_t d = boom.stapel.size(); d-- > 1;) {
                const auto m = boom.soort_op(d);
                if (!li && (m & S_LI)) li = d;
                if (m & S_LIJST) {
                    lijst = d;
                    break;
                }
            }
            if (li > lijst) boom.elementen_sluiten(li);
        } else if (soort & (S_BLOK | S_LIJST)) {
            if (boom.stapel.size() > 1 && (boom.soort_op(boom.stapel.size() - 1) & S_P))
                boom.elementen_sluiten(boom.stapel.size() - 1);
        }
        boom.stapel.push_back(boom.nieuw(false, naam_bewaren(), stijl, soort));
    }
    flush(n);
    boom.elementen_sluiten(1);
    return boom;
}

// ---------------------------------------------------------------------------------------
// Formatting of an element
// ---------------------------------------------------------------------------------------

std::string_view trim(std::string_view s) {
    while (!s.empty() && (html_wit(s.front()) || s.front() == '\v')) s.remove_prefix(1);
    while (!s.empty() && (html_wit(s.back()) || s.back() == '\v')) s.remove_suffix(1);
    return s;
}

std::string klein_tekst(std::string_view s) {
    std::string u(s);
    for (auto& c : u) c = klein(c);
    return u;
}

RunOpmaak opmaak_bepalen(RunOpmaak f, std::uint16_t soort, std::string_view stijl) {
    if (soort & S_B) f.b = true;
    if (soort & S_I) f.i = true;
    if (soort & S_U) f.u = true;
    if (soort & S_S) f.s = true;
    std::size_t p = 0;
    while (p <= stijl.size() && !stijl.empty()) {
        std::size_t e = stijl.find(';', p);
        std::string_view deel = stijl.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
        p = e == std::string_view::npos ? stijl.size() + 1 : e + 1;
        auto dp = deel.find(':');
        if (dp == std::string_view::npos) continue;
        // Only three properties matter; the value is looked at only for those.
        const std::string_view sleutel = trim(deel.substr(0, dp));
        enum { gewicht, schuin, decoratie } eigenschap;
        if (gelijk_zonder_hoofdletters(sleutel, "font-weight"))
            eigenschap = gewicht;
        else if (gelijk_zonder_hoofdletters(sleutel, "font-style"))
            eigenschap = schuin;
        else if (gelijk_zonder_hoofdletters(sleutel, "text-decoration") ||
                 gelijk_zonder_hoofdletters(sleutel, "text-decoration-line"))
            eigenschap = decoratie;
        else
            continue;
        std::string waarde = klein_tekst(trim(deel.substr(dp + 1)));
        if (std::string_view(waarde).ends_with("!important")) {
            waarde.resize(waarde.size() - 10);
            waarde = std::string(trim(waarde));
        }
        if (eigenschap == gewicht) {
            if (waarde == "bold" || waarde == "bolder") {
                f.b = true;
            } else if (waarde == "normal" || waarde == "lighter") {
                f.b = false;
            } else {
                std::string_view g = waarde;
                if (!g.empty() && g[0] == '+') g.remove_prefix(1);
                bool ok = !g.empty();
                std::uint64_t v = 0;
                for (char c : g) {
                    if (!ascii_cijfer(c)) {
                        ok = false;
                        break;
                    }
                    v = v * 10 + static_cast<std::uint64_t>(c - '0');
                    if (v > 0xFFFFFFFFull) {
                        ok = false;
                        break;
                    }
                }
                if (ok) f.b = v >= 600;
            }
        } else if (eigenschap == schuin) {
            f.i = waarde == "italic" || waarde == "oblique";
        } else {
            if (waarde.find("none") != std::string::npos) f.u = f.s = false;
            if (waarde.find("underline") != std::string::npos) f.u = true;
            if (waarde.find("line-through") != std::string::npos) f.s = true;
        }
    }
    return f;
}

// ---------------------------------------------------------------------------------------
// The writer
// ---------------------------------------------------------------------------------------

struct Schrijver {
    std::string s;
    // The open formatting tags (b, i, u, s), outermost first: at most four, always in that order.
    struct Open {
        std::array<char, 4> t{};
        std::size_t n = 0;
        std::size_t size() const { return n; }
        char operator[](std::size_t k) const { return t[k]; }
        char back() const { return t[n - 1]; }
        void pop_back() { --n; }
        void push_back(char c) { t[n++] = c; }
    } open;
    int wacht = 0;
    bool regelbegin = true;
    bool inhoud = false;
    bool spatie_laatst = false;  // the last text character written was a space
    bool wacht_blok = false;     // one of the pending breaks is a block boundary

    // Everything needed to take back a list or item that stayed empty, as if it never began.
    struct Stand {
        std::size_t lengte;
        Open open;
        int wacht;
        bool regelbegin, spatie_laatst, wacht_blok;
    };
    Stand stand() const { return Stand{s.size(), open, wacht, regelbegin, spatie_laatst, wacht_blok}; }
    void terug(const Stand& t) {
        s.resize(t.lengte);
        open = t.open;
        wacht = t.wacht;
        regelbegin = t.regelbegin;
        spatie_laatst = t.spatie_laatst;
        wacht_blok = t.wacht_blok;
    }

    static int gewenst(RunOpmaak f, std::array<char, 4>& w) {
        int n = 0;
        if (f.b) w[n++] = 'b';
        if (f.i) w[n++] = 'i';
        if (f.u) w[n++] = 'u';
        if (f.s) w[n++] = 's';
        return n;
    }
    std::size_t sluiten(RunOpmaak f) {
        std::array<char, 4> w{};
        int n = gewenst(f, w);
        std::size_t k = 0;
        while (k < open.size() && static_cast<int>(k) < n && open[k] == w[k]) ++k;
        while (open.size() > k) {
            s += "</";
            s += open.back();
            s += '>';
            open.pop_back();
        }
        return k;
    }
    void zetten(RunOpmaak f) {
        std::array<char, 4> w{};
        int n = gewenst(f, w);
        std::size_t k = sluiten(f);
        for (auto i = static_cast<int>(k); i < n; ++i) {
            s += '<';
            s += w[static_cast<std::size_t>(i)];
            s += '>';
            open.push_back(w[static_cast<std::size_t>(i)]);
        }
    }
    void regelafbreking() {
        ++wacht;
        wacht_blok = false;
        regelbegin = true;
    }
    void blokgrens() {
        if (!regelbegin) {
            ++wacht;
            wacht_blok = true;
            regelbegin = true;
        }
    }
    // Writes a text with each run of white space as one space, escaped, straight into s.
    void tekst(std::string_view t, RunOpmaak f) {
        const std::size_t n = t.size();
        std::size_t i = 0;
        while (i < n && html_wit(t[i])) ++i;
        // White space that meets white space of the previous run across a tag (or starts a
        // line) is dropped, as a browser shows it; keeping both would change the text on the
        // next cleaning.
        const bool spatie_vooraan = i > 0 && !(regelbegin || spatie_laatst);
        if (i == n && !spatie_vooraan) return;  // nothing to write
        sluiten(f);
        for (; wacht > 0; --wacht) s += "<br>";
        wacht_blok = false;
        zetten(f);
        regelbegin = false;
        if (spatie_vooraan) s += ' ';
        if (i == n) {  // only white space: one space, no content
            spatie_laatst = true;
            return;
        }
        inhoud = true;
        spatie_laatst = html_wit(t.back());
        while (i < n) {
            // The stretch up to the next character that needs care in one go.
            std::size_t j = i;
            while (j < n && !TEKST_ZORG[static_cast<unsigned char>(t[j])]) ++j;
            s.append(t.data() + i, j - i);
            if (j == n) break;
            switch (t[j]) {
                case '&': s += "&amp;"; break;
                case '<': s += "&lt;"; break;
                case '>': s += "&gt;"; break;
                case '\xC2':
                    if (j + 1 < n && t[j + 1] == '\xA0') {
                        s += "&nbsp;";
                        ++j;
                    } else {
                        s += '\xC2';
                    }
                    break;
                default:  // white space: the run as one space
                    s += ' ';
                    while (j + 1 < n && html_wit(t[j + 1])) ++j;
            }
            i = j + 1;
        }
    }
};

enum class Na { niets, blok, td, lijst, punt };

struct Kader {
    std::uint32_t volgende;  // the next child to write; 0 when done
    RunOpmaak f;
    bool in_lijst;
    Na na;
    RunOpmaak ouder;
    std::size_t merk;
    std::string_view naam;
    Schrijver::Stand voor;  // lists and items: the writer before they began
};

void punt_begin(Schrijver& w, std::size_t& merk, Schrijver::Stand& voor) {
    voor = w.stand();
    w.zetten({});
    w.wacht = 0;
    w.s += "<li>";
    w.regelbegin = true;
    merk = w.s.size();
}

void punt_einde(Schrijver& w, std::size_t merk, const Schrijver::Stand& voor) {
    w.zetten({});
    w.wacht = 0;
    w.wacht_blok = false;
    if (w.s.size() == merk) {
        w.terug(voor);  // an empty item leaves no trace
        w.regelbegin = true;
        return;
    }
    w.s += "</li>";
    w.regelbegin = true;
}

std::string schrijven(const Boom& boom) {
    Schrijver w;
    std::vector<Kader> st;
    st.push_back(Kader{boom.knopen[0].eerste, {}, false, Na::niets, {}, 0, {}, {}});
    while (!st.empty()) {
        Kader& k = st.back();
        if (k.volgende == 0) {
            Kader klaar = std::move(k);
            st.pop_back();
            switch (klaar.na) {
                case Na::niets: break;
                case Na::blok: w.blokgrens(); break;
                case Na::td: w.tekst(" ", klaar.ouder); break;
                case Na::punt: punt_einde(w, klaar.merk, klaar.voor); break;
                case Na::lijst: {
                    w.zetten({});
                    w.wacht = 0;
                    w.wacht_blok = false;
                    if (w.s.size() == klaar.merk) {
                        w.terug(klaar.voor);  // an empty list leaves no trace
                    } else {
                        w.s += "</";
                        w.s += klaar.naam;
                        w.s += '>';
                        w.regelbegin = true;
                    }
                    break;
                }
            }
            continue;
        }
        const Knoop& kn = boom.knopen[k.volgende];
        k.volgende = kn.volgende;
        const RunOpmaak f = k.f;
        const bool in_lijst = k.in_lijst;
        if (kn.is_tekst) {
            const std::string_view tekst = boom.van(kn.waarde);
            if (in_lijst) {
                if (trim(tekst).empty()) continue;
                std::size_t merk;
                Schrijver::Stand voor;
                punt_begin(w, merk, voor);
                w.tekst(tekst, f);
                punt_einde(w, merk, voor);
            } else {
                w.tekst(tekst, f);
            }
            continue;
        }
        const std::string_view naam = boom.van(kn.waarde);
        const std::uint16_t soort = kn.soort;
        RunOpmaak f2 = opmaak_bepalen(f, soort, boom.van(kn.stijl));
        if (soort & S_BR) {
            if (!in_lijst) w.regelafbreking();
        } else if (soort & S_LIJST) {
            auto voor = w.stand();
            w.zetten({});
            // A list starts on a line of its own, so a block boundary before it needs no
            // <br> of its own; explicit breaks are all kept (so the result cleans to itself).
            int n = w.s.empty() ? w.wacht : std::max(0, w.wacht - (w.wacht_blok ? 1 : 0));
            for (int i = 0; i < n; ++i) w.s += "<br>";
            w.wacht = 0;
            w.wacht_blok = false;
            w.s += '<';
            w.s += naam;
            w.s += '>';
            w.regelbegin = true;
            st.push_back(Kader{kn.eerste, f2, true, Na::lijst, {}, w.s.size(), naam, voor});
        } else if ((soort & S_LI) && in_lijst) {
            std::size_t merk;
            Schrijver::Stand voor;
            punt_begin(w, merk, voor);
            st.push_back(Kader{kn.eerste, f2, false, Na::punt, {}, merk, {}, voor});
        } else if (in_lijst) {
            // Anything else directly inside a list (a paragraph, a table cell, a span) is
            // transparent there: its text becomes items, so a list never holds bare text.
            st.push_back(Kader{kn.eerste, f2, true, Na::niets, {}, 0, {}, {}});
        } else if (soort & (S_BLOK | S_LI)) {
            w.blokgrens();
            st.push_back(Kader{kn.eerste, f2, false, Na::blok, {}, 0, {}, {}});
        } else if (soort & S_TD) {
            st.push_back(Kader{kn.eerste, f2, false, Na::td, f, 0, {}, {}});
        } else {
            st.push_back(Kader{kn.eerste, f2, in_lijst, Na::niets, {}, 0, {}, {}});
        }
    }
    w.zetten({});
    return w.inhoud ? std::move(w.s) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------

void rijk_run_schrijven(std::string& uit, std::string_view run, RunOpmaak f) {
    if (run.empty()) return;
    if (f.b) uit += "<b>";
    if (f.i) uit += "<i>";
    if (f.u) uit += "<u>";
    if (f.s) uit += "<s>";
    escape_schrijven(uit, run, true);
    if (f.s) uit += "</s>";
    if (f.u) uit += "</u>";
    if (f.i) uit += "</i>";
    if (f.b) uit += "</b>";
}

std::string entiteiten_omzetten(std::string_view t) {
    if (t.find('&') == std::string_view::npos) return std::string(t);
    std::string uit;
    uit.reserve(t.size());
    entiteiten_toevoegen(uit, t);
    return uit;
}

std::string rijk_schoon(std::string_view html) {
    if (alleen_wit(html)) return {};
    std::string uit = schrijven(ontleden(html));
    // White space the writer keeps (a vertical tab, U+2003 ...) would clean to nothing the
    // next time; give that now, so that cleaning a clean memo never changes it.
    if (alleen_wit(uit)) return {};
    return uit;
}

std::string rijk_naar_tekst(std::string_view html) { return schoon_rijk_naar_tekst(rijk_schoon(html)); }

std::string schoon_rijk_naar_tekst(std::string_view h) {
    std::string uit;
    struct Lijst {
        bool genummerd;
        int teller;
    };
    std::vector<Lijst> lijsten;
    std::size_t i = 0;
    while (i < h.size()) {
        std::size_t lt = h.find('<', i);
        if (lt == std::string::npos) lt = h.size();
        if (lt > i) uit += entiteiten_omzetten(std::string_view(h).substr(i, lt - i));
        if (lt == h.size()) break;
        std::size_t gt = h.find('>', lt);
        if (gt == std::string::npos) break;
        std::string_view tag = std::string_view(h).substr(lt, gt - lt + 1);
        i = gt + 1;
        if (tag == "<br>") {
            uit += '\n';
        } else if (tag == "<ul>" || tag == "<ol>") {
            if (!uit.empty() && uit.back() != '\n') uit += '\n';
            lijsten.push_back(Lijst{tag == "<ol>", 0});
        } else if (tag == "<li>") {
            if (!lijsten.empty() && lijsten.back().genummerd) {
                uit += std::to_string(++lijsten.back().teller);
                uit += ". ";
            } else {
                uit += "\xE2\x80\xA2 ";
            }
        } else if (tag == "</li>") {
            uit += '\n';
        } else if (tag == "</ul>" || tag == "</ol>") {
            if (!lijsten.empty()) lijsten.pop_back();
        }
    }
    std::string z;
    z.reserve(uit.size());
    for (std::size_t k = 0; k < uit.size(); ++k) {
        if (uit[k] == '\xC2' && k + 1 < uit.size() && uit[k + 1] == '\xA0') {
            z += ' ';
            ++k;
        } else {
            z += uit[k];
        }
    }
    while (!z.empty() && (html_wit(z.back()) || z.back() == '\v')) z.pop_back();
    return z;
}

std::string tekst_naar_rijk(std::string_view t) {
    std::string h;
    h.reserve(t.size() + 16);
    bool vlag = true;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\r') {
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
            c = '\n';
        }
        switch (c) {
            case '\n':
                h += "<br>";
                vlag = true;
                break;
            case ' ':
                h += vlag ? "&nbsp;" : " ";
                vlag = true;
                break;
            case '\t':
                h += "&nbsp;&nbsp;&nbsp;&nbsp;";
                vlag = true;
                break;
            case '&': h += "&amp;"; vlag = false; break;
            case '<': h += "&lt;"; vlag = false; break;
            case '>': h += "&gt;"; vlag = false; break;
            default:
                h += c;
                // Continuation bytes of one character keep the flag as its lead byte left it.
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) vlag = false;
        }
    }
    return rijk_schoon(h);
}

}  // namespace vz
