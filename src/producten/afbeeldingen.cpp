/*
 * Recognises an image by its leading bytes and turns a given name into a file name fit for storing
 * and writing. Control runs one way: afbeelding_naam_met_soort first lets afbeelding_bestandsnaam
 * clean and shorten the name, then checks its ending against the mime type. The functions share no
 * state, so they can be called in any order.
 */
#include "producten/afbeeldingen.h"

#include "producten/invoer.h"

namespace vz {

namespace {

bool begint(std::string_view b, std::string_view sig) { return b.size() >= sig.size() && b.substr(0, sig.size()) == sig; }

}  // namespace

std::optional<std::string> mime_herkennen(std::string_view b) {
    if (b.size() >= 3 && begint(b, "\xFF\xD8\xFF")) return "image/jpeg";
    if (b.size() >= 8 && begint(b, std::string_view("\x89PNG\r\n\x1a\n", 8))) return "image/png";
    if (b.size() >= 6 && (begint(b, "GIF87a") || begint(b, "GIF89a"))) return "image/gif";
    // RIFF is a container that other formats such as WAV use too, so bytes 8 to 11 decide.
    if (b.size() >= 12 && begint(b, "RIFF") && b.substr(8, 4) == "WEBP") return "image/webp";
    if (b.size() >= 27 && begint(b, "BM")) return "image/bmp";
    return std::nullopt;
}

std::string afbeelding_bestandsnaam(std::string_view naam, std::string_view mime) {
    auto p = naam.find_last_of("/\\");
    if (p != std::string_view::npos) naam = naam.substr(p + 1);
    // Path-safe: the characters Windows refuses and every control character become "_".
    std::string veilig;
    for (std::size_t i = 0; i < naam.size();) {
        auto c = static_cast<unsigned char>(naam[i]);
        // C2 80 to C2 9F is the UTF-8 form of the control characters U+0080 to U+009F; both bytes
        // go together and leave one "_".
        if (c == 0xC2 && i + 1 < naam.size() && static_cast<unsigned char>(naam[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(naam[i + 1]) <= 0x9F) {
            veilig += '_';
            i += 2;
            continue;
        }
        if (c < 32 || c == 127 || std::string_view("<>:|?*\"").find(static_cast<char>(c)) != std::string_view::npos)
            veilig += '_';
        else
            veilig += static_cast<char>(c);
        ++i;
    }
    auto b = veilig.find_first_not_of(" \t\r\n\f\v");
    auto e = veilig.find_last_not_of(" \t\r\n\f\v");
    veilig = b == std::string::npos ? std::string{} : veilig.substr(b, e - b + 1);
    b = veilig.find_first_not_of('.');
    e = veilig.find_last_not_of('.');
    veilig = b == std::string::npos ? std::string{} : veilig.substr(b, e - b + 1);
    // At most 200 characters, never cutting inside one.
    std::size_t i = 0, tel = 0;
    while (i < veilig.size() && tel < 200) {
        auto c = static_cast<unsigned char>(veilig[i]);
        // The lead byte gives the character's length, so the C3 of "é" steps 2. A character broken
        // off at the end can carry i past the size, hence the min below.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++tel;
    }
    veilig = veilig.substr(0, std::min(i, veilig.size()));
    if (veilig.empty()) {
        std::string ext(mime.starts_with("image/") ? mime.substr(6) : mime);
        if (ext == "jpeg") ext = "jpg";
        return "afbeelding." + ext;
    }
    return veilig;
}

std::string afbeelding_naam_met_soort(std::string_view naam, std::string_view mime) {
    std::string veilig = afbeelding_bestandsnaam(naam, mime);
    std::string ext(mime.starts_with("image/") ? mime.substr(6) : mime);
    if (ext == "jpeg") ext = "jpg";
    // "Foto.JPG" passes for image/jpeg with its capitals kept, as only a copy is lowered;
    // "foto.php" as image/png becomes "foto.php.png".
    auto punt = veilig.find_last_of('.');
    if (punt != std::string::npos) {
        std::string eigen = veilig.substr(punt + 1);
        for (auto& c : eigen) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (eigen == ext || (ext == "jpg" && eigen == "jpeg")) return veilig;
    }
    // Whole characters are cut so that the name with its extension keeps 200 characters.
    return eerste_tekens(veilig, 200 - (ext.size() + 1)) + "." + ext;
}

}  // namespace vz
