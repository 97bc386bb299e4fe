// How the product opdrachten read their input fields: one rule per kind of field, shared
// by the product save, the calculator, the stock change, the bulk price changes and the sets.
//
// A number is valid only as a finite JSON number below 10^12 in absolute value; texts are
// trimmed and their limits count characters, not bytes. Every refusal is one message in
// the request's language, naming the field by its label.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// "Dit product bestaat niet meer (door een ander verwijderd?)" and its translations.
extern const Drietal PRODUCT_WEG;

// Missing or null: 0; a valid number: its value; else "{naam}: geen geldig getal".
Uitkomst<double> veld_getal(const Json& args, std::string_view sleutel, const Drietal& label);

// A VAT rate: missing or null gives `standaard`; any JSON number, within 0 to 100.
Uitkomst<double> veld_btw(const Json& args, std::string_view sleutel, double standaard);
// The same rule on a value that is present.
Uitkomst<double> btw_waarde(const Json& v);

// A JSON text trimmed at both ends; another type or a missing key is "". More than `max`
// characters (when given): "{naam} is hooguit {max} tekens".
Uitkomst<std::string> veld_tekst(const Json& args, std::string_view sleutel, std::optional<std::size_t> max = {},
                                 const Drietal& label = {});

// True only for the JSON value true.
bool veld_vlag(const Json& args, std::string_view sleutel);

// A JSON integer within the signed 64-bit range; anything else is nothing.
std::optional<std::int64_t> veld_id(const Json& args, std::string_view sleutel);

// The words of a text (split at any white space) joined by single blanks.
std::string woorden_samenvoegen(std::string_view s);

// The first `n` characters of a text (never cutting inside one).
std::string eerste_tekens(std::string_view s, std::size_t n);

// The version check of a save: without `versie` it passes; a text must equal the stored
// stamp exactly (a stored NULL never matches); any other value passes only a stored NULL.
bool versie_past(const Json& args, const std::optional<std::string>& opgeslagen);

// round(x × 10^10) / 10^10, halves away from zero.
double tien_decimalen(double x);

// The SQL expression for a new version stamp of a row whose stamp column is `GewijzigdOp`:
// the local time now, or one second past the stored stamp when now does not lie after it,
// so that two saves within one second still give two versions.
inline constexpr std::string_view NIEUWE_VERSIE =
    "(CASE WHEN GewijzigdOp IS NOT NULL AND datetime('now', 'localtime') <= GewijzigdOp "
    "THEN datetime(GewijzigdOp, '+1 second') ELSE datetime('now', 'localtime') END)";

}  // namespace vz
