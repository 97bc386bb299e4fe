#include "app/ui_bestanden.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

namespace {

std::string_view tekst_van(const UiBestand& b) { return {reinterpret_cast<const char*>(b.inhoud.data()), b.inhoud.size()}; }

// The screen scripts in the order the shell runs them: first those of its own list (the names
// between the brackets of `const SCHERMSCRIPTS = [` in app.js), then the others by name, as
// the shell does. The browser asks for the preloads in the page's order and the program
// answers in that order, so the first script to run comes in first.
std::vector<std::string> schermscripts_in_volgorde() {
    std::vector<std::string> namen;
    for (const auto& b : ui_bestanden()) {
        if (b.pad != "app.js") continue;
        const std::string_view app = tekst_van(b);
        const auto begin = app.find("const SCHERMSCRIPTS = [");
        const auto einde = begin == std::string_view::npos ? begin : app.find("];", begin);
        if (einde == std::string_view::npos) break;
        const std::string_view lijst = app.substr(begin, einde - begin);
        for (auto i = lijst.find('\''); i != std::string_view::npos;) {
            const auto j = lijst.find('\'', i + 1);
            if (j == std::string_view::npos) break;
            namen.emplace_back(lijst.substr(i + 1, j - i - 1));
            i = lijst.find('\'', j + 1);
        }
    }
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
    // The page names every screen script and style sheet as a preload after the shell's own
    // scripts, so that the browser asks for them all as it reads the page: the shell's own
    // first, then the screen scripts in the order the shell runs them.
    if (pad == "index.html") {
        static const std::string pagina = [] {
            std::string p;
            for (const auto& b : ui_bestanden())
                if (b.pad == "index.html") p.assign(tekst_van(b));
            if (p.empty()) return p;
            std::string links;
            for (const auto& naam : schermscripts_in_volgorde())
                links += "<link rel=\"preload\" href=\"" + naam + "\" as=\"script\">\n";
            // The screens' own style sheets, which their scripts link as they run.
            for (const auto& b : ui_bestanden())
                if (b.pad.ends_with(".css") && b.pad != "style.css")
                    links += "<link rel=\"preload\" href=\"" + std::string(b.pad) + "\" as=\"style\">\n";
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
