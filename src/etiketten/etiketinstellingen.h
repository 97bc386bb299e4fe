// Label settings: how the labels of one kind look ("adres" or "product"), one row per kind in
// `etiketinstellingen`, shared by every workstation.
//
// Saving changes only the settings it was given, one column at a time, so two workstations
// changing different settings of one kind do not undo each other. Every value is mapped to
// what the table allows before it is written (fonts, alignment, address form and price to
// their lists, the inner margin clamped, booleans to 0 or 1); only a font size out of range,
// an unknown kind and a format that is gone are refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

struct EtiketInstellingen {
    std::optional<std::int64_t> vel_id;  // none: the kind's built-in default format
    std::string lettertype = "Arial";
    std::optional<double> letter_grootte;  // points; none: fitted automatically
    bool midden = false;                   // centred text, else left
    double binnenmarge = 4;                // mm around the text
    bool kaders = false;                   // a line around each label
    // Address labels only.
    bool adresblok = false;  // the address as on the invoice, else the postal form
    bool plaats_hoofdletters = true;
    bool eigen_land_weglaten = true;
    bool afzender = false;
    // Product labels only.
    std::string prijs = "incl";  // "incl", "excl" or "geen"
    bool toon_code = true;
    bool toon_barcode = true;
    bool toon_eenheid = true;
    bool toon_locatie = false;
};

// The fonts a label may use, in the order the screen offers them.
inline constexpr std::array<std::string_view, 8> LETTERTYPES = {
    "Arial", "Calibri", "Segoe UI", "Verdana", "Tahoma", "Georgia", "Times New Roman", "Consolas"};

// "Onbekende soort etiket: {s}" and "Dat etiketformaat bestaat niet (meer).", in the thread's
// language: the refusals of a kind and of a format id that the settings and the label
// document share.
std::string onbekende_soort_tekst(std::string_view soort);
std::string vel_bestaat_niet_tekst();

// The settings of a kind that has no row.
EtiketInstellingen etiket_standaard();

// The row of the kind, or etiket_standaard() without one; a database error (also a value of
// the wrong type) as SQLite's text.
Uitkomst<EtiketInstellingen> etiket_instellingen_lezen(Db& db, std::string_view soort);

// {"adres": {...}, "product": {...}, "lettertypes": [...]}; "velId" is the format in force
// (the kind's default when none is stored or the stored one was removed), never null.
Uitkomst<Json> etiket_instellingen(Db& db);
// {"soort", and any of the settings keys}: changes what is given and answers as
// etiket_instellingen.
Uitkomst<Json> etiket_instellingen_opslaan(Db& db, const Json& args);

}  // namespace vz
