/*
 * Checks an incoming file name and its base64 content and turns them into an Upload, or into a
 * message to show. The name is judged first, so nothing is decoded for a refused name. The size is
 * tested on an estimate from the text length and again on the decoded bytes.
 */
#include "mail/upload.h"

#include <cstdio>

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal ONGELDIGE_NAAM{"Ongeldige bestandsnaam.", "Invalid file name.", "Ungültiger Dateiname."};
constexpr Drietal NAAM_TE_LANG{"De bestandsnaam is te lang (max. 255 tekens).",
                               "The file name is too long (max. 255 characters).",
                               "Der Dateiname ist zu lang (max. 255 Zeichen)."};
constexpr Drietal VERBODEN_TEKENS{"De bestandsnaam \"{n}\" bevat tekens die niet in een bestandsnaam mogen.",
                                  "The file name \"{n}\" contains characters that are not allowed in a file name.",
                                  "Der Dateiname \"{n}\" enthält Zeichen, die in einem Dateinamen nicht erlaubt sind."};
constexpr Drietal NIET_AANGEKOMEN{"Het bestand is niet goed aangekomen.", "The file did not arrive correctly.",
                                  "Die Datei ist nicht richtig angekommen."};
constexpr Drietal TE_GROOT{"Sorry! Het bestand is te groot ({mb} MB; max. 10 MB).",
                           "Sorry! The file is too large ({mb} MB; max. 10 MB).",
                           "Leider ist die Datei zu groß ({mb} MB; max. 10 MB)."};

constexpr std::size_t MAX_BYTES = 10'000'000;

}  // namespace

Uitkomst<std::string> bestandsnaam_controleren(std::string_view naam) {
    // The path is cut off before the characters are checked, so a drive's colon does no harm:
    // "C:\map\a.pdf" becomes "a.pdf". A name that ends in a separator leaves nothing and is
    // refused.
    if (auto p = naam.find_last_of("/\\"); p != std::string_view::npos) naam = naam.substr(p + 1);
    naam = witruimte_bijknippen(naam);
    if (naam.empty() || naam == "." || naam == "..") return fout(std::string(tekst(ONGELDIGE_NAAM)));
    if (tekens_tellen(naam) > 255) return fout(std::string(tekst(NAAM_TE_LANG)));
    // The loop head has no step because utf8_volgende moves i past the character it reads.
    for (std::size_t i = 0; i < naam.size();) {
        char32_t c = utf8_volgende(naam, i);
        if (is_stuurteken(c) || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' || c == '|')
            return fout(tekst_format(VERBODEN_TEKENS, {{"n", std::string(naam)}}));
    }
    return std::string(naam);
}

Uitkomst<Upload> upload_controleren(std::string_view naam, std::string_view base64) {
    auto n = bestandsnaam_controleren(naam);
    if (!n) return fout(n.error());
    // Refused before decoding when the text alone is too long for ten million bytes.
    const std::size_t geschat = base64.size() / 4 * 3;
    std::vector<std::uint8_t> bytes;
    std::size_t grootte = geschat;
    // Padding can make the estimate 2 bytes too high, hence the margin. Ten million bytes arrive
    // as 13,333,336 characters, estimated at 10,000,002, and are decoded and accepted. Above the
    // margin bytes stays empty, but grootte then exceeds MAX_BYTES, so that empty content is never
    // returned.
    if (geschat <= MAX_BYTES + 3) {
        auto b = base64_decoderen(base64);
        if (!b) return fout(std::string(tekst(NIET_AANGEKOMEN)));
        bytes = std::move(*b);
        grootte = bytes.size();
    }
    if (grootte > MAX_BYTES) {
        char mb[32];
        std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(grootte) / 1e6);
        std::string t(mb);
        // The decimal sign is a comma in every language: 15,000,000 bytes shows as "15,0".
        for (auto& c : t)
            if (c == '.') c = ',';
        return fout(tekst_format(TE_GROOT, {{"mb", t}}));
    }
    return Upload{std::move(*n), std::move(bytes)};
}

}  // namespace vz
