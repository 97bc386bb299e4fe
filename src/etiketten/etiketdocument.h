// The label sheet document: labels placed in the cells of a format, written as one
// self-contained HTML page per sheet (per label on a roll), every label an absolutely
// positioned box in millimetres, with a small script that shrinks text that does not fit.
//
// The same document is the live preview of the Labels screen (it then also shows the empty
// and already used cells, which the user clicks to choose the start cell) and what is printed
// or saved as PDF at 100 % without page margins. The server estimates a font size per label
// from character widths (tekstbreedte_schatten); the script in the page only ever lowers it
// where the real fonts turn out wider. Nothing here fails: texts are escaped, sizes written as
// numbers, and a barcode that cannot be made is left out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "etiketten/etiketinstellingen.h"
#include "etiketten/etiketvel.h"

namespace vz {

struct ProductEtiket {
    std::string naam;
    std::optional<std::string> prijs, noot, eenheid, code, locatie, barcode;
};

// The contents of one label: address lines, a product, or a numbered test cell.
struct Etiket {
    enum class Soort { adres, product, proef } soort = Soort::adres;
    std::vector<std::string> regels = {};  // adres
    ProductEtiket product = {};            // product
    int proefnummer = 0;              // proef
};

// One label in a cell: the cell index on its sheet (0-based, row by row) and the label's
// index in the list of labels.
struct Plaatsing {
    int vakje = 0;
    std::size_t etiket = 0;
};
using Vellen = std::vector<std::vector<Plaatsing>>;

struct EtiketOpties {
    std::vector<int> gebruikt = {};     // cell numbers (1-based) of the first sheet already used
    std::optional<std::string> afzender = {};  // the small sender line above an address
    double x = 0, y = 0;                // printer correction, mm (right, down)
    bool voorbeeld = false;             // the on-screen preview form
    bool proef = false;                 // a test sheet
};

// Places `aantal` labels from cell `start` (1-based; 0 counts as 1), leaving the `overslaan`
// cells of the first sheet empty; later sheets fill from cell 1; a roll gives every label a
// page of its own. Only a first sheet can be empty (every cell from the start skipped).
Vellen etiketten_plaatsen(std::size_t aantal, int per_vel, bool rol, int start, const std::vector<int>& overslaan);

// The font size (pt) at which the lines (text, size factor) fit `breedte` x `hoogte` mm by
// the character-width estimate, at most `grootste`, rounded down to a quarter point, at
// least 5.
double tekstbreedte_schatten(const std::vector<std::pair<std::string_view, double>>& regels, double breedte,
                             double hoogte, double grootste);

// The whole document. An empty `vellen` gives a body with only the script.
std::string etiketten_html_opbouwen(const Etiketvel& vel, const EtiketInstellingen& st,
                                    const std::vector<Etiket>& etiketten, const Vellen& vellen,
                                    const EtiketOpties& opties);

}  // namespace vz
