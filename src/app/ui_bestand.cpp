#include "app/ui_bestanden.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

namespace {

std::string_view tekst_van(const UiBestand& b) { return {reinterpret_cast<const char*>(b.inhoud.data()), b.inhoud.size()}; }

// The quoted names between `begin` (a declaration in app.js) and the `einde` that closes it.
std::vector<std::string> namen_in_app(std::string_view begin, std::string_view einde) {
    std::vector<std::string> namen;
    for (const auto& b : ui_bestanden()) {
        if (b.pad != "app.js") continue;
        const std::string_view app = tekst_van(b);
        const auto van = app.find(begin);
        const auto tot = van == std::string_view::npos ? van : app.find(einde, van);
        if (tot == std::string_view::npos) break;
        const std::string_view lijst = app.substr(van, tot - van);
        for (auto i = lijst.find('\''); i != std::string_view::npos;) {
            const auto j = lijst.find('\'', i + 1);
            if (j == std::string_view::npos) break;
            namen.emplace_back(lijst.substr(i + 1, j - i - 1));
            i = lijst.find('\'', j + 1);
        }
    }
    return namen;
}

// The screen scripts in the order the shell runs them: first those of its own list (the names
// between the brackets of `const SCHERMSCRIPTS = [` in app.js), then the others by name, as
// the shell does. The browser asks for the preloads in the page's order and the program
// answers in that order, so the first script to run comes in first.
std::vector<std::string> schermscripts_in_volgorde() {
    const std::vector<std::string> namen = namen_in_app("const SCHERMSCRIPTS = [", "];");
    std::vector<std::string> aanwezig, rest;
    for (const auto& n : namen)
        if (std::any_of(ui_bestanden().begin(), ui_bestanden().end(), [&](const UiBestand& b) { return b.pad == n; }))
            aanwezig.push_back(n);
    for (const auto& b : ui_bestanden())
        if (b.pad.ends_with(".js") && b.pad != "app.js" && b.pad != "crash.js" &&
            std::find(aanwezig.begin(), aanwezig.end(), b.pad) == aanwezig.end())
            rest.emplace_back(b.pad);
    std::sort(rest.begin(), rest.end());
    aanwezig.insert(aanwezig.end(), rest.begin(), rest.end());
    return aanwezig;
}

// The scripts a start needs before its first screen's rows: those in `volgorde` up to the last
// script of a first screen that starts early (`const EERSTE_SCHERM = { tab: 'last.js' }` in
// app.js); all of them when there is none.
std::vector<std::string> eerste_schermscripts(std::vector<std::string> volgorde) {
    std::size_t tot = 0;
    for (const auto& laatste : namen_in_app("const EERSTE_SCHERM = {", "}")) {
        const auto i = std::find(volgorde.begin(), volgorde.end(), laatste);
        if (i != volgorde.end()) tot = std::max(tot, static_cast<std::size_t>(i - volgorde.begin()) + 1);
    }
    if (tot > 0) volgorde.resize(tot);
    return volgorde;
}

}  // namespace

std::optional<UiBestand> ui_bestand(std::string_view pad) {
    // The list of the front end's files, so the shell loads every screen script there is.
    if (pad == "ui-bestanden.json") {
        static const std::string lijst = [] {
            Json j = Json::array();
            for (const auto& b : ui_bestanden()) j.push_back(std::string(b.pad));
            return j.dump();
        }();
        return UiBestand{"ui-bestanden.json", "application/json",
                         {reinterpret_cast<const unsigned char*>(lijst.data()), lijst.size()}};
    }
    // The page names the scripts of the first screen as preloads after the shell's own, so that
    // the browser asks for them as it reads the page, in the order the shell runs them. The
    // other screens' scripts and their style sheets are asked for once the first rows are
    // drawn (or at once, by the shell, for another first screen): every body the browser takes
    // in goes through its one protocol thread, which the start's own questions share, so 1.4 MB
    // of later scripts there held the first answers back by some 40 ms.
    if (pad == "index.html") {
        static const std::string pagina = [] {
            std::string p;
            for (const auto& b : ui_bestanden())
                if (b.pad == "index.html") p.assign(tekst_van(b));
            if (p.empty()) return p;
            std::string links;
            for (const auto& naam : eerste_schermscripts(schermscripts_in_volgorde()))
                links += "<link rel=\"preload\" href=\"" + naam + "\" as=\"script\">\n";
            if (auto hier = p.rfind("</body>"); hier != std::string::npos) p.insert(hier, links);
            return p;
        }();
        if (pagina.empty()) return std::nullopt;
        return UiBestand{"index.html", "text/html; charset=utf-8",
                         {reinterpret_cast<const unsigned char*>(pagina.data()), pagina.size()}};
    }
    for (const auto& b : ui_bestanden())
        if (b.pad == pad) return b;
    return std::nullopt;
}

}  // namespace vz
