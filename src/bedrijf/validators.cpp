/*
 * Checks the bank, VAT and company registration numbers that a user types and brings them to one
 * stored form. Each check first strips the separators it tolerates, then tests length and shape,
 * and only then the check digits, so that the message names the most specific problem. Empty input
 * succeeds and gives an empty string, which leaves it to the caller whether a field is required.
 * Numbers from countries without rules here are accepted with few checks or none.
 */
#include "bedrijf/validators.h"

#include <array>
#include <utility>

#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// ASCII only, so accented letters do not count and the result does not depend on the locale.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_cijfer(char c) { return c >= '0' && c <= '9'; }

// The lengths count the country code and check digits too: NL91 ABNA 0417 1643 00 has 18
// characters. A country that is not listed is not refused; iban_controleren then checks only the
// upper limit and the check digits.
constexpr std::array<std::pair<std::string_view, int>, 37> IBAN_LENGTES{{
    {"AD", 24}, {"AT", 20}, {"BE", 16}, {"BG", 22}, {"CH", 21}, {"CY", 28}, {"CZ", 24}, {"DE", 22},
    {"DK", 18}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FR", 27}, {"GB", 22}, {"GI", 23}, {"GR", 27},
    {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IS", 26}, {"IT", 27}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"MC", 27}, {"MT", 31}, {"NL", 18}, {"NO", 15}, {"PL", 28}, {"PT", 25}, {"RO", 24},
    {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27}, {"VA", 22},
}};

// Greece uses EL for VAT, although its IBAN starts with GR in the table above. XI is Northern
// Ireland. NL, BE and DE are listed as well, but btw_nummer_controleren handles those before it
// gets to this list.
constexpr std::array<std::string_view, 28> EU_BTW_PREFIXEN{
    "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "EL", "ES", "FI", "FR", "HR", "HU",
    "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK", "XI",
};

constexpr Drietal M1{"Een IBAN begint met de landcode en twee cijfers, bijvoorbeeld NL91 ABNA 0417 1643 00.",
                     "An IBAN starts with the country code and two digits, for example NL91 ABNA 0417 1643 00.",
                     "Eine IBAN beginnt mit dem Ländercode und zwei Ziffern, zum Beispiel DE89 3704 0044 0532 0130 00."};
constexpr Drietal M2{"Een IBAN uit {l} heeft {n} tekens; dit zijn er {m}.",
                     "An IBAN from {l} has {n} characters; this one has {m}.",
                     "Eine IBAN aus {l} hat {n} Zeichen; diese hat {m}."};
constexpr Drietal M3{"Een IBAN heeft hoogstens 34 tekens.", "An IBAN has at most 34 characters.",
                     "Eine IBAN hat höchstens 34 Zeichen."};
constexpr Drietal M4{"Dit IBAN klopt niet (het controlegetal past niet). Kijk het na op een typefout.",
                     "This IBAN is not correct (the check digits do not match). Check it for a typo.",
                     "Diese IBAN stimmt nicht (die Prüfziffern passen nicht). Prüfen Sie sie auf Tippfehler."};
constexpr Drietal M5{"Een btw-nummer begint met de landcode, bijvoorbeeld {l}.",
                     "A VAT number starts with the country code, for example {l}.",
                     "Eine USt-IdNr. beginnt mit dem Ländercode, zum Beispiel {l}."};
constexpr Drietal M6{"Een Nederlands btw-nummer is NL, 9 cijfers, B en 2 cijfers, bijvoorbeeld NL123456789B01.",
                     "A Dutch VAT number is NL, 9 digits, B and 2 digits, for example NL123456789B01.",
                     "Eine niederländische USt-IdNr. ist NL, 9 Ziffern, B und 2 Ziffern, zum Beispiel NL123456789B01."};
constexpr Drietal M7{"Dit btw-nummer klopt niet (het controlegetal past niet). Kijk het na op een typefout.",
                     "This VAT number is not correct (the check digit does not match). Check it for a typo.",
                     "Diese USt-IdNr. stimmt nicht (die Prüfziffer passt nicht). Prüfen Sie sie auf Tippfehler."};
constexpr Drietal M8{
    "Een Belgisch btw-nummer is BE en het ondernemingsnummer (10 cijfers), bijvoorbeeld BE0123.456.749; dit klopt niet.",
    "A Belgian VAT number is BE and the enterprise number (10 digits), for example BE0123.456.749; this one is not correct.",
    "Eine belgische USt-IdNr. ist BE und die Unternehmensnummer (10 Ziffern), zum Beispiel BE0123.456.749; diese stimmt nicht."};
constexpr Drietal M9{"Een Duits btw-nummer (USt-IdNr.) is DE en 9 cijfers; dit klopt niet.",
                     "A German VAT number (USt-IdNr.) is DE and 9 digits; this one is not correct.",
                     "Eine deutsche USt-IdNr. ist DE und 9 Ziffern; diese stimmt nicht."};
constexpr Drietal M10{"Dit btw-nummer heeft niet de juiste lengte.", "This VAT number does not have the right length.",
                      "Diese USt-IdNr. hat nicht die richtige Länge."};
constexpr Drietal M11{"Een KvK-nummer heeft 8 cijfers.", "A Chamber of Commerce (KvK) number has 8 digits.",
                      "Eine KvK-Nummer hat 8 Ziffern."};
constexpr Drietal M12{
    "Een ondernemingsnummer heeft 10 cijfers en begint met 0 of 1 (bijvoorbeeld 0123.456.749); dit klopt niet.",
    "An enterprise number has 10 digits and starts with 0 or 1 (for example 0123.456.749); this one is not correct.",
    "Eine Unternehmensnummer hat 10 Ziffern und beginnt mit 0 oder 1 (zum Beispiel 0123.456.749); diese stimmt nicht."};

// For messages without placeholders; texts with {l}, {n} or {m} have to go through tekst_format.
std::unexpected<Fout> weiger(const Drietal& d) { return fout(std::string(tekst(d))); }

// True for an empty string, so callers test the length as well.
bool alle_cijfers(std::string_view s) {
    for (char c : s)
        if (!is_cijfer(c)) return false;
    return true;
}

// ISO 7064 MOD 11,10 over the first eight digits gives the ninth.
bool duits_controlecijfer_klopt(std::string_view r) {
    // Expects nine digits, which the caller has checked. For 123456788, p runs 2, 8, 2, 1, 1, 3,
    // 9, 3 and the check digit is 11 - 3 = 8.
    int p = 10;
    for (int i = 0; i < 8; ++i) {
        int s = (r[i] - '0' + p) % 10;
        // A sum of 0 counts as 10. This keeps p between 1 and 10, so c is at least 1 and only the
        // value 10 has to be mapped to a single digit.
        if (s == 0) s = 10;
        p = (2 * s) % 11;
    }
    int c = 11 - p;
    if (c == 10) c = 0;
    return c == r[8] - '0';
}

// Weights 9 down to 2 for the first eight digits and -1 for the ninth; the sum must be divisible
// by 11. For 123456782 that is 156 - 2 = 154 = 14 x 11. Needs nine digits, checked by the caller.
bool nl_elfproef(std::string_view negen) {
    int som = 0;
    for (int i = 0; i < 8; ++i) som += (9 - i) * (negen[i] - '0');
    som -= negen[8] - '0';
    return som % 11 == 0;
}

}  // namespace

// Drops spaces, dots, dashes and non-ASCII characters alike: "nl91 abna-0417" becomes
// "NL91ABNA0417". The checks that build on it see only A-Z and 0-9.
std::string alfanumeriek_hoofdletters(std::string_view s) {
    std::string uit;
    uit.reserve(s.size());
    for (char c : s) {
        if (is_cijfer(c) || (c >= 'A' && c <= 'Z')) uit += c;
        else if (c >= 'a' && c <= 'z') uit += static_cast<char>(c - 'a' + 'A');
    }
    return uit;
}

std::string alleen_cijfers(std::string_view s) {
    std::string uit;
    for (char c : s)
        if (is_cijfer(c)) uit += c;
    return uit;
}

// Treats the text as one long decimal number, with A as 10 up to Z as 35, and keeps only the
// remainder, so the size of the number does not matter. A letter adds two digits, hence the factor
// 100: "NL" is 2321 and gives 90. Lower case or any other character gives nullopt.
std::optional<int> mod97_rest(std::string_view s) {
    int r = 0;
    for (char c : s) {
        if (is_cijfer(c)) r = (r * 10 + (c - '0')) % 97;
        else if (c >= 'A' && c <= 'Z') r = (r * 100 + (c - 'A' + 10)) % 97;
        else return std::nullopt;
    }
    return r;
}

// The last two digits must be 97 minus the remainder of the first eight. For 0123456749: 1234567 %
// 97 = 48, and 97 - 48 = 49. A remainder of 0 requires 97, not 00.
bool ondernemingsnummer_klopt(std::string_view s) {
    if (s.size() != 10 || !alle_cijfers(s) || (s[0] != '0' && s[0] != '1')) return false;
    long long eerste = 0;
    for (int i = 0; i < 8; ++i) eerste = eerste * 10 + (s[i] - '0');
    int laatste = (s[8] - '0') * 10 + (s[9] - '0');
    return 97 - eerste % 97 == laatste;
}

int iban_lengte(std::string_view landcode) {
    for (const auto& [code, lengte] : IBAN_LENGTES)
        if (code == landcode) return lengte;
    return 0;
}

// Gives the IBAN in capitals without spaces.
Uitkomst<std::string> iban_controleren(std::string_view t) {
    std::string n = alfanumeriek_hoofdletters(t);
    if (n.empty()) return n;
    // Length comes first, so the four positions after it exist. 15 is also the shortest length in
    // the table, that of Norway.
    if (n.size() < 15 || !is_letter(n[0]) || !is_letter(n[1]) || !is_cijfer(n[2]) || !is_cijfer(n[3]))
        return weiger(M1);
    // 0 means an unlisted country. A listed one is held to its exact length before the check
    // digits, so a forgotten character is reported as such and not as a typo.
    int l = iban_lengte(std::string_view(n).substr(0, 2));
    if (l != 0 && static_cast<size_t>(l) != n.size())
        return fout(tekst_format(M2, {{"l", n.substr(0, 2)}, {"n", std::to_string(l)}, {"m", std::to_string(n.size())}}));
    if (l == 0 && n.size() > 34) return weiger(M3);
    // The first four characters go to the end before the remainder is taken: NL91ABNA0417164300 is
    // tested as ABNA0417164300NL91, and a correct number leaves 1.
    std::string gedraaid = n.substr(4) + n.substr(0, 4);
    if (mod97_rest(gedraaid) != 1) return weiger(M4);
    return n;
}

// The prefix in the number decides which rules apply. The land argument matters only when that
// prefix is missing, so a Belgian number is checked as Belgian for a Dutch customer too.
Uitkomst<std::string> btw_nummer_controleren(std::string_view t, std::string_view land) {
    std::string n = alfanumeriek_hoofdletters(t);
    if (n.empty()) return n;
    bool eigen_land = land == "NL" || land == "BE" || land == "DE";
    if (n.size() < 2 || !is_letter(n[0]) || !is_letter(n[1])) {
        // Without country letters the number is refused for NL, BE and DE; for another country it
        // is returned as it stands, without separators.
        if (eigen_land) return fout(tekst_format(M5, {{"l", std::string(land)}}));
        return n;
    }
    std::string p = n.substr(0, 2), r = n.substr(2);
    if (p == "NL") {
        // The length test has to come first, since r[9] and both substr calls rely on twelve
        // characters.
        if (r.size() != 12 || !alle_cijfers(std::string_view(r).substr(0, 9)) || r[9] != 'B' ||
            !alle_cijfers(std::string_view(r).substr(10)))
            return weiger(M6);
        // Either test is enough: the eleven test on the nine digits, or remainder 1 over the whole
        // number including NL and B. NL123456782B01 passes on the first.
        if (!nl_elfproef(std::string_view(r).substr(0, 9)) && mod97_rest(n) != 1) return weiger(M7);
        return n;
    }
    if (p == "BE") {
        // Nine digits get a leading zero, and the stored result has it too: BE123456749 becomes
        // BE0123456749.
        if (r.size() == 9) r = "0" + r;
        if (!ondernemingsnummer_klopt(r)) return weiger(M8);
        return "BE" + r;
    }
    if (p == "DE") {
        if (r.size() != 9 || !alle_cijfers(r) || r[0] == '0' || !duits_controlecijfer_klopt(r)) return weiger(M9);
        return n;
    }
    // For other listed prefixes only the length after the country code is tested, 2 to 12
    // characters. A prefix outside the list is returned without that test.
    for (auto e : EU_BTW_PREFIXEN)
        if (e == p) {
            if (r.size() < 2 || r.size() > 12) return weiger(M10);
            return n;
        }
    return n;
}

// The form of the result depends on land: eight bare digits for NL, dotted groups for BE, and the
// trimmed text unchanged for other countries.
Uitkomst<std::string> kvk_nummer_controleren(std::string_view tekst_in, std::string_view land) {
    std::string_view t = witruimte_bijknippen(tekst_in);
    if (t.empty()) return std::string();
    if (land == "NL") {
        std::string rest;
        size_t i = 0;
        while (i < t.size()) {
            size_t begin = i;
            char32_t c = utf8_volgende(t, i);
            // Only white space, dashes and dots are skipped. Other characters are kept, so
            // "1234567a8" is refused instead of losing its letter unnoticed; "12.34 56-78" becomes
            // 12345678.
            if (is_witruimte(c) || c == U'-' || c == U'.') continue;
            rest.append(t.substr(begin, i - begin));
        }
        if (rest.size() != 8 || !alle_cijfers(rest)) return weiger(M11);
        return rest;
    }
    if (land == "BE") {
        std::string n = alfanumeriek_hoofdletters(t);
        // The country letters are optional here: "BE 0123.456.749" and "123456749" both end as
        // 0123.456.749.
        if (n.size() > 1 && n.starts_with("BE")) n = n.substr(2);
        if (n.size() == 9) n = "0" + n;
        if (!ondernemingsnummer_klopt(n)) return weiger(M12);
        return n.substr(0, 4) + "." + n.substr(4, 3) + "." + n.substr(7);
    }
    return std::string(t);
}

}  // namespace vz
