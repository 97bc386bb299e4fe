/*
 * Holds the built-in templates in one table, made on first use, and looks them up by id. tabel()
 * fills the shared stylesheet into each source and then sets up the rows; the public functions all
 * read that table, and what they return stays valid while the program runs.
 */
#include "document/ingebouwd.h"

#include <array>
#include <string>

#include "document/documentstijl.h"
#include "ingebouwd_html.h"

namespace vz {

namespace {

// The table with each template's whole text: its source with the shared stylesheet filled in,
// once, on first use.
const std::array<IngebouwdSjabloon, 6>& tabel() {
    // The rows below hold views into these strings, so the array has to be static and come before
    // the table. A source and its row belong together by position: html[1] is the second source
    // here and must be the text of "klassiek".
    static const std::array<std::string, 6> html{
        documentstijl_invullen(kHtml_zev),     documentstijl_invullen(kHtml_klassiek),
        documentstijl_invullen(kHtml_strak),   documentstijl_invullen(kHtml_blok),
        documentstijl_invullen(kHtml_elegant), documentstijl_invullen(kHtml_compact)};
    static const std::array<IngebouwdSjabloon, 6> t{{
        {"zev", {"ZEV", "ZEV", "ZEV"},
         {"Licht en modern, accent in de titel", "Light and modern, accent in the title", "Hell und modern, Akzent im Titel"},
         html[0]},
        {"klassiek", {"Klassiek", "Classic", "Klassisch"},
         {"Zakelijk, met kleurband en lijnen", "Businesslike, with a colour band and lines", "Sachlich, mit Farbband und Linien"},
         html[1]},
        {"strak", {"Strak", "Clean", "Schlicht"},
         {"Zwart-wit, accent in details", "Black and white, accent in details", "Schwarz-weiß, Akzent in Details"},
         html[2]},
        {"blok", {"Blok", "Block", "Block"},
         {"Opvallend kopblok in de accentkleur", "Striking header block in the accent colour",
          "Auffälliger Kopfblock in der Akzentfarbe"},
         html[3]},
        {"elegant", {"Elegant", "Elegant", "Elegant"},
         {"Gecentreerd, met een sierletter", "Centred, with a decorative initial", "Zentriert, mit Zierbuchstabe"},
         html[4]},
        {"compact", {"Compact", "Compact", "Kompakt"},
         {"Klein en dicht: veel regels per pagina", "Small and dense: many lines per page",
          "Klein und dicht: viele Zeilen pro Seite"},
         html[5]},
    }};
    return t;
}

}  // namespace

std::span<const IngebouwdSjabloon> ingebouwde_sjablonen() { return tabel(); }

// Gives no sign that an id was unknown; a caller that has to tell the difference asks
// is_ingebouwd_id first, as sjabloon_lees does.
const IngebouwdSjabloon& ingebouwd_sjabloon(std::string_view id) {
    for (const auto& s : tabel())
        if (s.id == id) return s;
    return tabel()[0];
}

bool is_ingebouwd_id(std::string_view id) {
    for (const auto& s : tabel())
        if (s.id == id) return true;
    return false;
}

}  // namespace vz
