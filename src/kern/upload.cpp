/*
 * Turns a file name and Base64 text into an Upload, or into a failure with a message for the user.
 * upload_controleren has the name checked first, then estimates the size from the text length, and
 * decodes last, so the costly step runs on input that passed the others. Refusals made here carry
 * the default kind, geweigerd.
 */
#include "kern/upload.h"

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal ONGELDIG{"Ongeldige bestandsnaam.", "Invalid file name.", "Ungültiger Dateiname."};
constexpr Drietal TE_LANG{"De bestandsnaam is te lang (max. 255 tekens).",
                          "The file name is too long (max. 255 characters).",
                          "Der Dateiname ist zu lang (max. 255 Zeichen)."};
constexpr Drietal VERBODEN{"De bestandsnaam \"{n}\" bevat tekens die niet in een bestandsnaam mogen.",
                           "The file name \"{n}\" contains characters that are not allowed in a file name.",
                           "Der Dateiname \"{n}\" enthält Zeichen, die in einem Dateinamen nicht erlaubt sind."};
constexpr Drietal NIET_OVER{"Het bestand is niet goed overgekomen.", "The file did not arrive correctly.",
                            "Die Datei ist nicht richtig angekommen."};
constexpr Drietal TE_GROOT{"Sorry! Het bestand is te groot ({mb} MB; maximaal 10 MB).",
                           "Sorry! The file is too large ({mb} MB; max. 10 MB).",
                           "Leider ist die Datei zu groß ({mb} MB; maximal 10 MB)."};

// The size in MB with one decimal and a decimal comma, in every language.
std::string megabytes(std::size_t n) {
    // Adding half a tenth rounds to the nearest one: 10,400,000 gives 10,450,000 / 100,000 = 104,
    // shown as "10,4".
    const std::uint64_t tienden = (static_cast<std::uint64_t>(n) + 50'000) / 100'000;
    return std::to_string(tienden / 10) + "," + std::to_string(tienden % 10);
}

}  // namespace

Uitkomst<std::string> bestandsnaam_controleren(std::string_view naam) {
    // Cutting the path first means the colon of a drive is gone before the character check; a name
    // that ends in a separator becomes empty and is refused below.
    if (const auto p = naam.find_last_of("/\\"); p != std::string_view::npos) naam.remove_prefix(p + 1);
    const std::string_view kaal = witruimte_bijknippen(naam);
    if (kaal.empty() || kaal == "." || kaal == "..") return fout(std::string(tekst(ONGELDIG)));
    if (tekens_tellen(kaal) > 255) return fout(std::string(tekst(TE_LANG)));
    for (std::size_t i = 0; i < kaal.size();) {
        const char32_t c = utf8_volgende(kaal, i);
        // The slashes need no place in this set, since the cut above leaves none.
        if (is_stuurteken(c) || std::u32string_view(U"\"*:<>?|").find(c) != std::u32string_view::npos)
            return fout(tekst_format(VERBODEN, {{"n", std::string(kaal)}}));
    }
    return std::string(kaal);
}

Uitkomst<Upload> upload_controleren(std::string_view naam, std::string_view base64) {
    auto n = bestandsnaam_controleren(naam);
    if (!n) return fout(n.error());
    // Four Base64 characters hold three bytes: a text that long cannot decode to an allowed
    // size, so it is refused without building ten million bytes first.
    if (const std::size_t geschat = base64.size() / 4 * 3; geschat > UPLOAD_MAXIMUM + 2)
        return fout(tekst_format(TE_GROOT, {{"mb", megabytes(geschat)}}));
    auto bytes = base64_decoderen(base64);
    if (!bytes) return fout(std::string(tekst(NIET_OVER)));
    // The exact check is still needed after the estimate, which counts padding as data: 10,000,000
    // and 10,000,002 bytes both take 13,333,336 characters and are estimated at 10,000,002, which
    // the margin of 2 lets through.
    if (bytes->size() > UPLOAD_MAXIMUM) return fout(tekst_format(TE_GROOT, {{"mb", megabytes(bytes->size())}}));
    return Upload{.naam = std::move(*n), .inhoud = std::move(*bytes)};
}

}  // namespace vz
