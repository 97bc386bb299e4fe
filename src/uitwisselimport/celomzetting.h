// Turning one data row of an import sheet into the values of one customer or product.
//
// import_cel_omzetten walks the field catalogue of the import's kind, takes for each
// linked field the cell of its column and converts it by the field's kind: text stays
// text, numbers are read in Dutch, English and spreadsheet notations, dates in day-month-
// year and year-month-day forms or as spreadsheet day numbers, yes/no and company/private
// words in three languages, e-mail lists are split and checked, countries looked up, IBANs
// and VAT numbers normalised and checked. A cell that cannot be read is an error (the row
// is then never imported); one read with reservations a warning. The row rules follow
// (uitwissel/importregels.h). The check and the import both call it, so both see the same
// values and messages.
//
// Pure: no database, no state; messages in the calling thread's language.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uitwissel/importinvoer.h"
#include "uitwissel/importvelden.h"

namespace vz {

// Whether a VAT number has the right form, and its normalised text: letters and digits
// only, in capitals; "NL" put before a bare Dutch number (9 digits, B, 2 digits); a
// Belgian number of nine digits as "BE0" and the nine. Only the form is judged (country
// code and the shape of the rest), not a check digit.
std::pair<bool, std::string> btwnummer_normaliseren(std::string_view tekst);

// The addresses split into the valid ones and the invalid ones, each in its order.
struct Emailadressen {
    std::vector<std::string> geldig, ongeldig;
};
Emailadressen emailadressen_scheiden(std::span<const std::string> adressen);

// One data row: its sheet row number and cells, the column links, the country table and
// the company's own country (empty when unknown). Never fails: every problem is a message.
ImportRijControle import_cel_omzetten(ImportSoort soort, const Kolomkoppeling& kolommen, std::int64_t rij,
                                      const Json::array_t& cellen, const LandNamen& landen,
                                      std::string_view standaardland);

// The linked fields of the kind in the catalogue's order, each with its column: what
// import_cel_omzetten looks up for every row, worked out once for all the rows of a sheet.
struct GekoppeldVeld {
    const ImportVeld* veld;
    std::size_t kolom;
};
std::vector<GekoppeldVeld> gekoppelde_velden(ImportSoort soort, const Kolomkoppeling& kolommen);
// import_cel_omzetten with the links worked out.
ImportRijControle gekoppeld_omzetten(ImportSoort soort, std::span<const GekoppeldVeld> velden, std::int64_t rij,
                                     const Json::array_t& cellen, const LandNamen& landen,
                                     std::string_view standaardland);

}  // namespace vz
