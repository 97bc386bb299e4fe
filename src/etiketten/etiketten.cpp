/*
 * Holds a constant table of label formats, sized in millimetres, with two look-ups beside it: from
 * a code to its index, and from a kind of label to a default code. The index doubles as the
 * display position, so moving a row changes the order in which etiketvel.cpp lists the built-ins.
 * The default codes are also searched for in the database there, so they have to match stored Code
 * values.
 */
#include "etiketten/etiketten.h"

namespace vz {

// Names use the middle dot and the multiplication sign with a decimal comma.
const VastEtiketvel VASTE_ETIKETVELLEN[16] = {
    {"a4-3x8-70x37", "A4 \u00b7 3 \u00d7 8 \u00b7 70 \u00d7 37 mm", "Avery 3474", "vel", 210, 297, 3, 8, 70, 37, 0.5, 0, 0, 0, 0},
    {"a4-3x7-70x42", "A4 \u00b7 3 \u00d7 7 \u00b7 70 \u00d7 42,3 mm", "Avery 3652", "vel", 210, 297, 3, 7, 70, 42.3, 0.45, 0, 0, 0, 0},
    {"a4-2x8-105x37", "A4 \u00b7 2 \u00d7 8 \u00b7 105 \u00d7 37 mm", "Avery 3484", "vel", 210, 297, 2, 8, 105, 37, 0.5, 0, 0, 0, 0},
    {"a4-2x7-99x38", "A4 \u00b7 2 \u00d7 7 \u00b7 99,1 \u00d7 38,1 mm", "Avery L7163", "vel", 210, 297, 2, 7, 99.1, 38.1, 15.15, 4.65, 2.5, 0, 2},
    {"a4-3x7-63x38", "A4 \u00b7 3 \u00d7 7 \u00b7 63,5 \u00d7 38,1 mm", "Avery L7160", "vel", 210, 297, 3, 7, 63.5, 38.1, 15.15, 7.25, 2.5, 0, 2},
    {"a4-3x8-63x34", "A4 \u00b7 3 \u00d7 8 \u00b7 63,5 \u00d7 33,9 mm", "Avery L7159", "vel", 210, 297, 3, 8, 63.5, 33.9, 12.9, 7.25, 2.5, 0, 2},
    {"a4-2x4-99x68", "A4 \u00b7 2 \u00d7 4 \u00b7 99,1 \u00d7 67,7 mm", "Avery L7165", "vel", 210, 297, 2, 4, 99.1, 67.7, 13.1, 4.65, 2.5, 0, 2},
    {"a4-5x13-38x21", "A4 \u00b7 5 \u00d7 13 \u00b7 38,1 \u00d7 21,2 mm", "Avery L7651", "vel", 210, 297, 5, 13, 38.1, 21.2, 10.7, 4.75, 2.5, 0, 1},
    {"a4-1x2-200x144", "A4 \u00b7 1 \u00d7 2 \u00b7 199,6 \u00d7 143,5 mm", "Avery L7168", "vel", 210, 297, 1, 2, 199.6, 143.5, 5, 5.2, 0, 0, 2},
    {"a4-2x2-105x148", "A4 \u00b7 2 \u00d7 2 \u00b7 105 \u00d7 148,5 mm (A6)", "", "vel", 210, 297, 2, 2, 105, 148.5, 0, 0, 0, 0, 0},
    {"rol-89x36", "Labelprinter \u00b7 89 \u00d7 36 mm", "Dymo 99012", "rol", 89, 36, 1, 1, 89, 36, 0, 0, 0, 0, 0},
    {"rol-89x28", "Labelprinter \u00b7 89 \u00d7 28 mm", "Dymo 99010", "rol", 89, 28, 1, 1, 89, 28, 0, 0, 0, 0, 0},
    {"rol-57x32", "Labelprinter \u00b7 57 \u00d7 32 mm", "Dymo 11354", "rol", 57, 32, 1, 1, 57, 32, 0, 0, 0, 0, 0},
    {"rol-62x29", "Labelprinter \u00b7 62 \u00d7 29 mm", "Brother DK-11209", "rol", 62, 29, 1, 1, 62, 29, 0, 0, 0, 0, 0},
    {"rol-90x38", "Labelprinter \u00b7 90 \u00d7 38 mm", "Brother DK-11208", "rol", 90, 38, 1, 1, 90, 38, 0, 0, 0, 0, 0},
    {"rol-102x150", "Labelprinter \u00b7 102 \u00d7 150 mm (4 \u00d7 6 inch)", "", "rol", 102, 150, 1, 1, 102, 150, 0, 0, 0, 0, 0},
};

// An absent code gives nullopt, and this is how own formats come through: volgorde passes their
// empty code and ranks the nullopt as 16. The comparison is exact, so "a4-3x7-70x42" gives 1 and
// "A4-3x7-70x42" gives nothing.
std::optional<int> etiketvel_volgorde(std::optional<std::string_view> code) {
    if (!code) return std::nullopt;
    // The 16 repeats the array size in the header and the fallback rank in volgorde; a row added
    // without raising all three would not be found here.
    for (int i = 0; i < 16; ++i)
        if (VASTE_ETIKETVELLEN[i].code == *code) return i;
    return std::nullopt;
}

std::string_view etiket_standaard_code(std::string_view soort) {
    return soort == "product" ? "a4-3x7-63x38" : "a4-3x8-70x37";
}

}  // namespace vz
