// The Excel import's two field catalogues (customers and products) and the two opdrachten
// that hand them to the import screen: the fields to link columns to, and an example
// workbook with one column per field.
//
// The catalogues are fixed data of the program, in a fixed order: the screen lists the
// fields in it, the example workbook has its columns in it, and header recognition uses
// the position as its last tie-break. A field's kind says how a cell of it is converted.
//
// Pure: no database, no state; the texts come in the calling thread's language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

enum class VeldSoort : std::uint8_t {
    tekst,
    getal,
    geheel,
    btw,
    janee,
    datum,
    email,
    land,
    iban,
    btwnummer,
    bedrijfparticulier,
};

struct ImportVeld {
    std::string_view sleutel;  // unique within its catalogue
    VeldSoort soort;
    Drietal titel;
    Drietal groep;             // the heading under which the screen offers the field
    std::string_view namen;    // further header names that identify the field, joined by "|"
};

enum class ImportSoort : std::uint8_t { klanten, producten };

std::span<const ImportVeld> import_catalogus(ImportSoort soort);
// The field of that key in the catalogue, or nullptr.
const ImportVeld* import_veld(ImportSoort soort, std::string_view sleutel);
// The field's help text in the thread's language; empty for most fields.
std::string_view veld_uitleg(ImportSoort soort, std::string_view sleutel);

// "klanten" or "producten", exactly; anything else is
// "Import: onbekende soort '<soort>'" (Dutch in every language).
Uitkomst<ImportSoort> import_soort(std::string_view soort);
// The same from args.soort; a missing or non-text soort counts as "".
Uitkomst<ImportSoort> import_soort_lezen(const Json& args);

// {"velden": [{sleutel, naam, groep, uitleg}...]} in catalogue order.
Uitkomst<Json> import_velden(const Json& args);
// The example workbook: {naam, bladen: [{naam, kolommen: [{titel, soort}], rijen: [[...]]}]}.
Uitkomst<Json> import_voorbeeld(const Json& args);

}  // namespace vz
