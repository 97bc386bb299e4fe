/*
 * Chooses the language of texts and builds them in it. A thread's own choice comes first, then the
 * program-wide default; huidige_taal settles this anew at each call. tekst picks the translation,
 * and tekst_format, datum_lang and taalnaam build on it, so their results follow the calling
 * thread's language. An empty translation falls back to Dutch.
 */
#include "kern/taal.h"

#include <atomic>
#include <optional>

#include "kern/utf8.h"

namespace vz {

namespace {
thread_local Taal draad_taal = TAAL_NIET_GEZET;
std::atomic<Taal> programma_taal{NL};
}  // namespace

Taal& taal_byte() { return draad_taal; }

// A value above DE is stored as NL, so standaard_taal gives a real language. Relaxed order is
// enough, because no other data is published along with this value.
void standaard_taal_zetten(Taal t) { programma_taal.store(t <= DE ? t : NL, std::memory_order_relaxed); }
Taal standaard_taal() { return programma_taal.load(std::memory_order_relaxed); }

// A thread value above DE counts as no choice.
Taal huidige_taal() {
    Taal t = draad_taal;
    return t <= DE ? t : standaard_taal();
}

// An absent, zero or negative id counts as 1, Dutch. 3 is German, and any other id, such as 2 or
// 7, is English.
Taal taal_van_document(std::optional<std::int64_t> language_id) {
    const std::int64_t id = language_id && *language_id > 0 ? *language_id : 1;
    return id == 1 ? NL : id == 3 ? DE : EN;
}

// Only the first two characters after leading white space count, in either case: " EN-us" gives
// EN. Shorter or unknown codes give NL.
Taal taal_code(std::string_view code) {
    size_t i = 0;
    while (i < code.size() && (code[i] == ' ' || code[i] == '\t' || code[i] == '\n' || code[i] == '\r')) ++i;
    code.remove_prefix(i);
    if (code.size() < 2) return NL;
    auto klein = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    char a = klein(code[0]), b = klein(code[1]);
    if (a == 'e' && b == 'n') return EN;
    if (a == 'd' && b == 'e') return DE;
    return NL;
}

std::string_view code_van_taal(Taal t) { return t == EN ? "en" : t == DE ? "de" : "nl"; }

static std::string_view kies(Taal t, const Drietal& d) {
    std::string_view v = t == EN ? d.en : t == DE ? d.de : d.nl;
    return v.empty() ? d.nl : v;
}

std::string_view tekst(const Drietal& d) { return kies(huidige_taal(), d); }

std::string tekst_format(const Drietal& d, const Invullingen& paren) {
    std::string uit(tekst(d));
    for (const auto& [naam, waarde] : paren) {
        std::string patroon;
        patroon.reserve(naam.size() + 2);
        patroon += '{';
        patroon += naam;
        patroon += '}';
        std::string nieuw;
        size_t pos = 0;
        for (;;) {
            size_t hit = uit.find(patroon, pos);
            if (hit == std::string::npos) break;
            nieuw.append(uit, pos, hit - pos);
            nieuw += waarde;
            // The search resumes in the old text after the placeholder, so a value containing its
            // own placeholder is not filled again and cannot loop. A hit moves pos by at least
            // two, the braces, so pos 0 afterwards proves there was none.
            pos = hit + patroon.size();
        }
        if (pos == 0) continue;  // pattern absent: nothing to replace
        nieuw.append(uit, pos, std::string::npos);
        uit = std::move(nieuw);
    }
    return uit;
}

std::string tekst_in_taal(Taal t, const Drietal& d) {
    // tekst must run inside met_taal, as it asks for the language when called.
    return met_taal(t, [&] { return std::string(tekst(d)); });
}

}  // namespace vz

// ---------------------------------------------------------------- long dates and language names

namespace vz {

namespace {

// An unsigned decimal number, a leading "+" allowed.
std::optional<unsigned> onbepaald_getal(std::string_view t) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    unsigned v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        // Callers pass two characters, so v stays at 99 or below and cannot overflow.
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

// UTF-8 continuation bytes have the form 10xxxxxx; a cut just before one would split a character.
bool vervolgbyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr Drietal kMaanden[12] = {
    {"januari", "January", "Januar"},  {"februari", "February", "Februar"},   {"maart", "March", "März"},
    {"april", "April", "April"},       {"mei", "May", "Mai"},                 {"juni", "June", "Juni"},
    {"juli", "July", "Juli"},          {"augustus", "August", "August"},      {"september", "September", "September"},
    {"oktober", "October", "Oktober"}, {"november", "November", "November"}, {"december", "December", "Dezember"},
};

struct Taalnaam {
    std::string_view sleutel;
    Drietal naam;
};
// The keys must be in lower case, since taalnaam compares them with the lower-cased input.
constexpr Taalnaam kTaalnamen[] = {
    {"nederlands", {"Nederlands", "Dutch", "Niederländisch"}},
    {"engels", {"Engels", "English", "Englisch"}},
    {"duits", {"Duits", "German", "Deutsch"}},
    {"frans", {"Frans", "French", "Französisch"}},
    {"spaans", {"Spaans", "Spanish", "Spanisch"}},
    {"italiaans", {"Italiaans", "Italian", "Italienisch"}},
    {"papiamentu", {"Papiaments", "Papiamento", "Papiamentu"}},
    {"papiaments", {"Papiaments", "Papiamento", "Papiamentu"}},
};

}  // namespace

// "2024-03-05 10:00" becomes "5 maart 2024" in Dutch and "5. März 2024" in German. The day passes
// through a number, which drops its leading zero, while the year is copied as text. An empty
// result means the date could not be read.
std::string datum_lang(std::string_view datum) {
    // The date is the first ten bytes; what follows (a time) is ignored, but byte ten must
    // start a character, and so must the year's end.
    if (datum.size() < 10) return {};
    if (datum.size() > 10 && vervolgbyte(datum[10])) return {};
    if (vervolgbyte(datum[4])) return {};
    auto maand = onbepaald_getal(datum.substr(5, 2));
    auto dag = onbepaald_getal(datum.substr(8, 2));
    // The month must be within 1 to 12 because it indexes kMaanden.
    if (!maand || !dag || *maand < 1 || *maand > 12) return {};
    std::string_view jaar = datum.substr(0, 4);
    std::string_view naam = tekst(kMaanden[*maand - 1]);
    std::string uit = std::to_string(*dag);
    uit += huidige_taal() == DE ? ". " : " ";
    uit += naam;
    uit += ' ';
    uit += jaar;
    return uit;
}

std::string taalnaam(std::string_view sleutel) {
    std::string_view kaal = witruimte_bijknippen(sleutel);
    std::string klein = naar_kleine_letters(kaal);
    for (const auto& t : kTaalnamen)
        if (t.sleutel == klein) return std::string(tekst(t.naam));
    constexpr std::string_view extra = "Extra taal ";
    // Tested on the trimmed text in its own case, unlike the table lookup. "Extra taal 2" gives
    // "Extra language 2" in English.
    if (kaal.size() > extra.size() && kaal.starts_with(extra)) {
        static constexpr Drietal d{"Extra taal {n}", "Extra language {n}", "Zusatzsprache {n}"};
        return tekst_format(d, {{"n", std::string(kaal.substr(extra.size()))}});
    }
    // An unknown name comes back trimmed but otherwise as given.
    return std::string(kaal);
}

}  // namespace vz
