// The line table of a document as a template prints it: one ready-to-print entry per
// printed line, the record of which columns the table has, and the payment entries of the
// totals block.
//
// A stored line or payment reaches these builders as a map from column names to JSON
// values (a row of the stored document paired with its column names). Every field is read in
// one of four ways, the same throughout the document data:
//   text:   a JSON string unchanged, a number in the JSON writer's decimal form, else "";
//   number: a JSON number as a double, else 0;
//   whole:  a JSON integer within the signed 64-bit range, else nothing (1.0 is no integer);
//   truth:  JSON true or any number other than 0 (not-a-number too), else false.
// The builders read only their arguments; fixed words follow the document's language, never
// the request's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bedrijf/documentopties.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

std::string veld_tekst(const Json& rij, std::string_view sleutel);
double veld_getal(const Json& rij, std::string_view sleutel);
std::optional<std::int64_t> veld_geheel(const Json& rij, std::string_view sleutel);
bool veld_waar(const Json& rij, std::string_view sleutel);

// What every line of one document shares.
struct RegelInstellingen {
    Taal taal = NL;
    std::string symbool;             // currency symbol of the lines, "" when lines carry none
    bool regels_incl = false;        // line amounts include VAT
    bool prijzen_incl = false;       // unit prices are shown including VAT
    bool korting_in_omschrijving = false;
};

// One entry of `regels`: a text line, a subtotal line or an ordinary line.
Json documentregels_maken(const Json& regel, const RegelInstellingen& in);

// The column record `kolommen` over the printed lines (an array of line maps).
Json kolommen_maken(const Json& regels, const DocumentOpties& opties, bool verlegd, bool vrijgesteld);

// One payment entry {datum, via, bedrag} of a payment row.
Json betaling_voor_document(const Json& betaling, Taal taal, std::string_view symbool, bool met_datum);

}  // namespace vz
