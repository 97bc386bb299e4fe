// Request language and text triples.
//
// Every text a user sees is a triple {Dutch, English, German} beside the code that uses
// it. The language of the work in hand is a per-thread byte: the call task sets it from the
// request, document builders switch it for a step with met_taal, and threads that never
// set it (255) use the program-wide default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

using Taal = std::uint8_t;  // 0 Dutch, 1 English, 2 German
inline constexpr Taal NL = 0, EN = 1, DE = 2, TAAL_NIET_GEZET = 255;

// Dutch is never empty; an empty English or German text means the Dutch one serves.
struct Drietal {
    std::string_view nl, en, de;
};

using Invullingen = std::vector<std::pair<std::string_view, std::string>>;

// The calling thread's byte (0, 1, 2 or 255).
Taal& taal_byte();
// The program-wide default for threads whose byte is 255.
void standaard_taal_zetten(Taal t);
Taal standaard_taal();
// The thread byte when set, else the default.
Taal huidige_taal();
// "en…" English, "de…" German, anything else Dutch (first two letters, any case, after trimming).
Taal taal_code(std::string_view code);
// The other way: "nl", "en" or "de" (255 and anything unknown give "nl").
std::string_view code_van_taal(Taal t);
// The language of a document's printed texts from its stored LanguageID: 3 German, 1 (also
// NULL, 0 and below) Dutch, every other value English.
Taal taal_van_document(std::optional<std::int64_t> language_id);

std::string_view tekst(const Drietal& d);
std::string tekst_format(const Drietal& d, const Invullingen& paren);
std::string tekst_in_taal(Taal t, const Drietal& d);

// Runs stap with the thread byte set to t and restores the previous byte on every path.
template <class F>
auto met_taal(Taal t, F&& stap) -> decltype(stap()) {
    struct Terug {
        Taal oud;
        ~Terug() { taal_byte() = oud; }
    } terug{taal_byte()};
    taal_byte() = t;
    return stap();
}

// "2026-03-05" -> "5 maart 2026" / "5 March 2026" / "5. März 2026"; "" when unreadable.
std::string datum_lang(std::string_view datum);
// Display name of a document-language key ("duits" -> "Duits"/"German"/"Deutsch").
std::string taalnaam(std::string_view sleutel);

}  // namespace vz
