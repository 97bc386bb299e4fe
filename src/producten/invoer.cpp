/*
 * Turns the loosely typed JSON arguments of a request into checked C++ values. The field readers
 * look a key up through lid and then apply the rule of their kind: some fall back to a default,
 * some refuse with a translated message. The text helpers walk UTF-8 one character at a time, so
 * they do not split a character.
 */
#include "producten/invoer.h"

#include <cmath>

#include "kern/utf8.h"

namespace vz {

const Drietal PRODUCT_WEG{"Dit product bestaat niet meer (door een ander verwijderd?)",
                          "This product no longer exists (deleted by someone else?)",
                          "Dieses Produkt existiert nicht mehr (von jemand anderem gelöscht?)"};

namespace {

constexpr Drietal GEEN_GETAL{"{naam}: geen geldig getal", "{naam}: not a valid number", "{naam}: keine gültige Zahl"};
constexpr Drietal BTW_GEEN_GETAL{"Btw-percentage: geen geldig getal", "VAT rate: not a valid number",
                                 "MwSt.-Satz: keine gültige Zahl"};
constexpr Drietal BTW_BEREIK{"Het btw-percentage ligt tussen 0 en 100", "The VAT rate is between 0 and 100",
                             "Der MwSt.-Satz liegt zwischen 0 und 100"};
constexpr Drietal TE_LANG{"{naam} is hooguit {max} tekens", "{naam} is at most {max} characters",
                          "{naam} hat höchstens {max} Zeichen"};

// Null stands for a missing key and for arguments that are no object; a key holding JSON null
// gives a pointer to that null, which callers test themselves. The pointer refers into `args` and
// lives no longer than it.
const Json* lid(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

}  // namespace

// A number sent as text, such as "12", is refused and not converted. The limit itself is outside
// the range: 10^12 is refused, 999999999999 passes.
Uitkomst<double> veld_getal(const Json& args, std::string_view sleutel, const Drietal& label) {
    const Json* v = lid(args, sleutel);
    if (!v || v->is_null()) return 0.0;
    if (v->is_number()) {
        double x = v->get<double>();
        if (std::isfinite(x) && std::fabs(x) < 1e12) return x;
    }
    return fout(tekst_format(GEEN_GETAL, {{"naam", std::string(tekst(label))}}));
}

Uitkomst<double> btw_waarde(const Json& v) {
    if (!v.is_number()) return fout(std::string(tekst(BTW_GEEN_GETAL)));
    double x = v.get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(x >= 0 && x <= 100)) return fout(std::string(tekst(BTW_BEREIK)));
    return x;
}

Uitkomst<double> veld_btw(const Json& args, std::string_view sleutel, double standaard) {
    const Json* v = lid(args, sleutel);
    // A rate of 0 is a value of its own and does not fall back to `standaard`.
    if (!v || v->is_null()) return standaard;
    return btw_waarde(*v);
}

Uitkomst<std::string> veld_tekst(const Json& args, std::string_view sleutel, std::optional<std::size_t> max,
                                 const Drietal& label) {
    const Json* v = lid(args, sleutel);
    if (!v || !v->is_string()) return std::string{};
    std::string t(witruimte_bijknippen(v->get_ref<const std::string&>()));
    // The limit applies to the trimmed text, so blanks around it do not count.
    if (max && tekens_tellen(t) > *max)
        return fout(tekst_format(TE_LANG, {{"naam", std::string(tekst(label))}, {"max", std::to_string(*max)}}));
    return t;
}

bool veld_vlag(const Json& args, std::string_view sleutel) {
    const Json* v = lid(args, sleutel);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<std::int64_t> veld_id(const Json& args, std::string_view sleutel) {
    const Json* v = lid(args, sleutel);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v->get<std::uint64_t>());
    return std::nullopt;
}

// Collects the bytes of the current word and moves them to the result at the first white space
// after it. A blank is added only when the result already holds a word, so leading, trailing and
// repeated white space vanish: "  a \t b " becomes "a b".
std::string woorden_samenvoegen(std::string_view s) {
    std::string uit, woord;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t begin = i;
        char32_t c = utf8_volgende(s, i);
        if (is_witruimte(c)) {
            if (!woord.empty()) {
                if (!uit.empty()) uit += ' ';
                uit += woord;
                woord.clear();
            }
        } else {
            woord.append(s.substr(begin, i - begin));
        }
    }
    // A text that does not end in white space still has its last word waiting here.
    if (!woord.empty()) {
        if (!uit.empty()) uit += ' ';
        uit += woord;
    }
    return uit;
}

std::string eerste_tekens(std::string_view s, std::size_t n) {
    std::size_t i = 0, tel = 0;
    while (i < s.size() && tel < n) {
        utf8_volgende(s, i);
        ++tel;
    }
    return std::string(s.substr(0, i));
}

bool versie_past(const Json& args, const std::optional<std::string>& opgeslagen) {
    if (!args.is_object() || !args.contains("versie")) return true;
    const Json& v = args["versie"];
    return v.is_string() ? opgeslagen && *opgeslagen == v.get<std::string>() : !opgeslagen;
}

// For example, 1/3 becomes 3333333333 / 10^10 = 0.3333333333.
double tien_decimalen(double x) { return std::round(x * 1e10) / 1e10; }

}  // namespace vz
