#include "document/ingebouwd.h"

#include <array>

#include "ingebouwd_html.h"

namespace vz {

namespace {

const std::array<IngebouwdSjabloon, 6> kTabel{{
    {"zev", {"ZEV", "ZEV", "ZEV"},
     {"Licht en modern, accent in de titel", "Light and modern, accent in the title", "Hell und modern, Akzent im Titel"},
     kHtml_zev},
    {"klassiek", {"Klassiek", "Classic", "Klassisch"},
     {"Zakelijk, met kleurband en lijnen", "Businesslike, with a colour band and lines", "Sachlich, mit Farbband und Linien"},
     kHtml_klassiek},
    {"strak", {"Strak", "Clean", "Schlicht"},
     {"Zwart-wit, accent in details", "Black and white, accent in details", "Schwarz-weiß, Akzent in Details"},
     kHtml_strak},
    {"blok", {"Blok", "Block", "Block"},
     {"Opvallend kopblok in de accentkleur", "Striking header block in the accent colour",
      "Auffälliger Kopfblock in der Akzentfarbe"},
     kHtml_blok},
    {"elegant", {"Elegant", "Elegant", "Elegant"},
     {"Gecentreerd, met een sierletter", "Centred, with a decorative initial", "Zentriert, mit Zierbuchstabe"},
     kHtml_elegant},
    {"compact", {"Compact", "Compact", "Kompakt"},
     {"Klein en dicht: veel regels per pagina", "Small and dense: many lines per page",
      "Klein und dicht: viele Zeilen pro Seite"},
     kHtml_compact},
}};

}  // namespace

std::span<const IngebouwdSjabloon> ingebouwde_sjablonen() { return kTabel; }

const IngebouwdSjabloon& ingebouwd_sjabloon(std::string_view id) {
    for (const auto& s : kTabel)
        if (s.id == id) return s;
    return kTabel[0];
}

bool is_ingebouwd_id(std::string_view id) {
    for (const auto& s : kTabel)
        if (s.id == id) return true;
    return false;
}

}  // namespace vz
