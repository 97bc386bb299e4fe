#include "kern/jsontekst.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "kern/cp1252.h"
#include "kern/utf8.h"

namespace vz {

namespace {

template <class Buffer>
void toevoegen(Buffer& uit, const char* p, std::size_t n) {
    if constexpr (std::is_same_v<Buffer, std::string>) {
        // By length: a string's insert of a range goes the long way of a replace.
        uit.append(p, n);
    } else if constexpr (std::is_same_v<Buffer, JsonSchrijver>) {
        uit.ruw(std::string_view(p, n));
    } else {
        // Through pointers of the buffer's own byte type the insert is one copy of memory, not
        // a conversion per byte.
        const auto* q = reinterpret_cast<const typename Buffer::value_type*>(p);
        uit.insert(uit.end(), q, q + n);
    }
}

template <class Buffer>
void escapen(Buffer& uit, std::string_view t) {
    size_t begin = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        // A word at a time past the bytes that need nothing, up to the first that does.
        while (i + 8 <= t.size()) {
            std::uint64_t w;
            std::memcpy(&w, t.data() + i, 8);
            const std::uint64_t m = te_escapen_bytes(w);
            if (m == 0) {
                i += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) i += static_cast<size_t>(std::countr_zero(m) / 8);
            break;
        }
        if (i >= t.size()) break;
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        toevoegen(uit, t.data() + begin, i - begin);
        begin = i + 1;
        switch (c) {
            case '"': toevoegen(uit, "\\\"", 2); break;
            case '\\': toevoegen(uit, "\\\\", 2); break;
            case '\b': toevoegen(uit, "\\b", 2); break;
            case '\t': toevoegen(uit, "\\t", 2); break;
            case '\n': toevoegen(uit, "\\n", 2); break;
            case '\f': toevoegen(uit, "\\f", 2); break;
            case '\r': toevoegen(uit, "\\r", 2); break;
            default: {
                static constexpr char HEX[] = "0123456789abcdef";
                const char e[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 15]};
                toevoegen(uit, e, sizeof e);
            }
        }
    }
    toevoegen(uit, t.data() + begin, t.size() - begin);
}

std::string bibliotheek_tekst(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool bevat_geschreven(const Json& j) {
    if (geschreven_json(j)) return true;
    if (j.is_structured())
        for (const auto& e : j)
            if (bevat_geschreven(e)) return true;
    return false;
}

void schrijven(std::string& uit, const Json& j) {
    if (const auto* g = geschreven_json(j)) {
        uit += geschreven_zicht(*g);
        return;
    }
    if (!bevat_geschreven(j)) {
        uit += bibliotheek_tekst(j);
        return;
    }
    // A container with a written answer somewhere inside: its own punctuation, its members
    // each in turn, so that the text is the library's wherever no written answer stands.
    const bool object = j.is_object();
    uit += object ? '{' : '[';
    bool eerst = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!eerst) uit += ',';
        eerst = false;
        if (object) {
            uit += bibliotheek_tekst(Json(it.key()));
            uit += ':';
        }
        schrijven(uit, *it);
    }
    uit += object ? '}' : ']';
}

}  // namespace

void json_escapen(std::string& uit, std::string_view utf8) { escapen(uit, utf8); }

void json_tekst_schrijven(std::string& uit, std::string_view s) {
    uit += '"';
    if (geldige_utf8(s)) escapen(uit, s);
    else escapen(uit, utf8_herstellen(s));
    uit += '"';
}

namespace {

int hexcijfer(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

bool hex4(const char*& p, const char* eind, unsigned& w) {
    if (eind - p < 4) return false;
    w = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = hexcijfer(p[k]);
        if (d < 0) return false;
        w = w * 16 + static_cast<unsigned>(d);
    }
    p += 4;
    return true;
}

// The length of the well-formed UTF-8 sequence at p (the ranges of RFC 3629, as the library
// checks them), 0 when it is none.
std::size_t reeks(const char* p, const char* eind) {
    const auto b = [&](std::ptrdiff_t k) { return static_cast<unsigned char>(p[k]); };
    const std::ptrdiff_t rest = eind - p;
    const unsigned char c = b(0);
    auto in = [&](std::ptrdiff_t k, unsigned lo, unsigned hi) { return k < rest && b(k) >= lo && b(k) <= hi; };
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// The bytes of `w` that need a look of their own: those a JSON string escapes and those of a
// UTF-8 sequence, each marked by its high bit (see te_escapen_bytes).
constexpr std::uint64_t bijzonder(std::uint64_t w) { return (w & 0x8080808080808080ull) | te_escapen_bytes(w); }

}  // namespace

bool json_tekst_lezen(std::string_view t, std::size_t& i, std::string& uit) {
    if (i >= t.size() || t[i] != '"') return false;
    const char* p = t.data() + i + 1;
    const char* const eind = t.data() + t.size();
    for (;;) {
        const char* begin = p;
        while (p != eind) {
            // A word at a time past the plain bytes, up to the first that needs a look.
            while (eind - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                if constexpr (std::endian::native != std::endian::little) {
                    if (bijzonder(w) != 0) break;
                    p += 8;
                    continue;
                }
                const std::uint64_t m = bijzonder(w);
                if (m == 0) {
                    p += 8;
                    continue;
                }
                p += std::countr_zero(m) / 8;
                break;
            }
            if (p == eind) break;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c < 0x80) {
                ++p;
                continue;
            }
            const std::size_t n = reeks(p, eind);
            if (n == 0) return false;
            p += n;
        }
        // By length: the library's append of an iterator range goes the long way of a replace.
        uit.append(begin, static_cast<std::size_t>(p - begin));
        if (p == eind || static_cast<unsigned char>(*p) < 0x20) return false;
        if (*p++ == '"') {
            i = static_cast<std::size_t>(p - t.data());
            return true;
        }
        if (p == eind) return false;
        switch (*p++) {
            case '"': uit += '"'; break;
            case '\\': uit += '\\'; break;
            case '/': uit += '/'; break;
            case 'b': uit += '\b'; break;
            case 'f': uit += '\f'; break;
            case 'n': uit += '\n'; break;
            case 'r': uit += '\r'; break;
            case 't': uit += '\t'; break;
            case 'u': {
                unsigned w;
                if (!hex4(p, eind, w)) return false;
                if (w >= 0xDC00 && w <= 0xDFFF) return false;
                if (w >= 0xD800 && w <= 0xDBFF) {
                    unsigned laag;
                    if (eind - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                    p += 2;
                    if (!hex4(p, eind, laag) || laag < 0xDC00 || laag > 0xDFFF) return false;
                    w = 0x10000 + ((w - 0xD800) << 10) + (laag - 0xDC00);
                }
                utf8_toevoegen(uit, static_cast<char32_t>(w));
                break;
            }
            default: return false;
        }
    }
}

void JsonSchrijver::tekst(std::string_view s) {
    if (!geldige_utf8(s)) {
        // The library's own writer decides how each broken sequence is replaced.
        ruw(bibliotheek_tekst(Json(std::string(s))));
        return;
    }
    tekst_utf8(s);
}

void JsonSchrijver::tekst_utf8(std::string_view s) {
    ruw('"');
    escapen(*this, s);
    ruw('"');
}

void JsonSchrijver::groeien(std::size_t n) {
    // The buffer doubles, within the room reserved beforehand as beyond it: room that is never
    // written to is never touched.
    std::size_t nieuw = std::max<std::size_t>({64, uit_.size() * 2, n_ + n});
    if (uit_.capacity() > uit_.size()) nieuw = std::max(n_ + n, std::min(nieuw, uit_.capacity()));
    uit_.resize(nieuw);
}

void JsonSchrijver::geheel(std::int64_t v) {
    // The digits from the last, two at a time: most numbers of a list are short, and the general
    // conversion spends on finding their length first.
    static constexpr char PAREN[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
        "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
    std::array<char, 20> b;  // the sign and 19 digits
    char* const e = b.data() + b.size();
    char* p = e;
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    while (u >= 100) {
        p -= 2;
        std::memcpy(p, PAREN + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, PAREN + 2 * u, 2);
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (v < 0) *--p = '-';
    ruw(std::string_view(p, static_cast<std::size_t>(e - p)));
}

void JsonSchrijver::getal(double v) {
    if (!std::isfinite(v)) {
        ruw("null");
        return;
    }
    // Most numbers of a list are amounts and day numbers: whole, or with one or two decimals.
    // Such a number is the double nearest to k/100, and below 1e9 no decimal of fewer digits
    // lies as near to it (they stand 0.01 apart, its neighbours less than 1e-6), so k/100 is
    // the shortest text that reads back the same: the library's choice, written without its
    // search. Zero goes the library's way for the sign of -0.0.
    // k is v * 100 rounded to the nearest whole, a tie away from zero (no such number is one):
    // below 1e11 adding the half is exact.
    const double t = v * 100;
    if (const auto k = std::fabs(v) < 1e9 ? static_cast<std::int64_t>(t < 0 ? t - 0.5 : t + 0.5) : 0;
        v != 0 && std::fabs(v) < 1e9 && static_cast<double>(k) / 100 == v) {
        const auto n = static_cast<std::uint64_t>(k < 0 ? -k : k);
        if (v < 0) ruw('-');
        geheel(static_cast<std::int64_t>(n / 100));
        const unsigned rest = static_cast<unsigned>(n % 100);
        const char d[] = {'.', static_cast<char>('0' + rest / 10), static_cast<char>('0' + rest % 10)};
        ruw(std::string_view(d, rest % 10 == 0 ? 2 : 3));
        return;
    }
    // The library's own conversion, so that each number reads as it would from its writer.
    std::array<char, 64> b;
    char* e = nlohmann::detail::to_chars(b.data(), b.data() + b.size(), v);
    ruw(std::string_view(b.data(), static_cast<std::size_t>(e - b.data())));
}

Json JsonSchrijver::klaar() {
    uit_.resize(n_);
    Json j = Json::binary(std::move(uit_), GESCHREVEN_JSON);
    uit_ = {};
    n_ = 0;
    return j;
}

const std::vector<std::uint8_t>* geschreven_json(const Json& j) {
    if (!j.is_binary()) return nullptr;
    const auto& b = j.get_binary();
    if (!b.has_subtype() || b.subtype() != GESCHREVEN_JSON) return nullptr;
    return &b;
}

namespace {

bool json_wit(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Past the value that begins at t[i], by its quotes and brackets alone; false where the text
// ends inside it.
bool waarde_voorbij(std::string_view t, std::size_t& i) {
    int diepte = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            // To the closing quote: a backslash takes the byte after it along.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
            if (i >= t.size()) return false;
            if (diepte == 0) {
                ++i;
                return true;
            }
        } else if (c == '[' || c == '{') {
            ++diepte;
        } else if (diepte == 0 && (c == ',' || c == ']' || c == '}' || json_wit(c))) {
            return true;  // the end of a number or a word
        } else if ((c == ']' || c == '}') && --diepte == 0) {
            ++i;
            return true;
        }
    }
    return diepte == 0;
}

// Calls per(begin, end) for each element of the list `t`; false for a text that is no closed list.
template <class F>
bool elementen(std::string_view t, F&& per) {
    std::size_t i = 0;
    const auto wit = [&] {
        while (i < t.size() && json_wit(t[i])) ++i;
    };
    wit();
    if (i == t.size() || t[i] != '[') return false;
    ++i;
    wit();
    if (i < t.size() && t[i] == ']') {
        ++i;
        wit();
        return i == t.size();
    }
    for (;;) {
        wit();
        const std::size_t begin = i;
        if (i == t.size() || !waarde_voorbij(t, i)) return false;
        per(begin, i);
        wit();
        if (i == t.size()) return false;
        if (t[i] == ',') {
            ++i;
            continue;
        }
        if (t[i] != ']') return false;
        ++i;
        wit();
        return i == t.size();
    }
}

}  // namespace

std::size_t json_lijst_lengte(std::string_view t) {
    std::size_t n = 0;
    return elementen(t, [&](std::size_t, std::size_t) { ++n; }) ? n : 0;
}

bool json_lijst_delen(std::string_view t, std::vector<std::pair<std::size_t, std::size_t>>& stukken) {
    return elementen(t, [&](std::size_t begin, std::size_t eind) { stukken.emplace_back(begin, eind); });
}

std::string json_schrijven(const Json& j) {
    if (const auto* g = geschreven_json(j)) return std::string(geschreven_zicht(*g));
    std::string uit;
    schrijven(uit, j);
    return uit;
}

}  // namespace vz
