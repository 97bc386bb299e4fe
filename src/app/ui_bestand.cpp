#include "app/ui_bestanden.h"

#include <string>

#include "kern/uitkomst.h"

namespace vz {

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
    // scripts, so that the browser asks for them all as it reads the page, right behind the
    // shell's own (which come first, as they run first); the shell still runs them in its order.
    if (pad == "index.html") {
        static const std::string pagina = [] {
            std::string p;
            for (const auto& b : ui_bestanden())
                if (b.pad == "index.html") p.assign(reinterpret_cast<const char*>(b.inhoud.data()), b.inhoud.size());
            if (p.empty()) return p;
            std::string links;
            for (const auto& b : ui_bestanden()) {
                if (b.pad.ends_with(".js") && b.pad != "app.js" && b.pad != "crash.js")
                    links += "<link rel=\"preload\" href=\"" + std::string(b.pad) + "\" as=\"script\">\n";
                // The screens' own style sheets, which their scripts link as they run.
                else if (b.pad.ends_with(".css") && b.pad != "style.css")
                    links += "<link rel=\"preload\" href=\"" + std::string(b.pad) + "\" as=\"style\">\n";
            }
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
