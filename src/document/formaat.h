// How documents and the other modules print numbers, amounts, currency symbols, dates and
// tints of the accent colour. Pure functions, no state, never failing: input they cannot use
// gives an empty text or the fallback named below. Every module that prints an amount goes
// through here, so that a document, a reminder, a report and an export show the same text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

class Stmt;

// Dutch notation: "." between thousands, "," before the d decimals. Up to 4 decimals and
// below 1e14 the value is first rounded to 4 decimals and that to d, halves up (so 1.005
// gives 1,01 and 0.12345 with 3 gives 0,124). A result that shows only zeros has no minus.
std::string getal_tekst(double x, unsigned d);
// getal_tekst(x, 4) without trailing zero decimals (and without a bare ",").
std::string getal_zonder_nullen(double x);
// symbol, U+00A0, getal_tekst(x, 2): "€ -5,00".
std::string bedrag_met_valuta(double x, std::string_view symbool);
// With a symbol: bedrag_met_valuta; without one: getal_tekst(x, 2) alone ("1.234,50").
std::string bedrag_met_valutasymbool(double x, std::string_view symbool);
// "" and EUR -> "€", USD "$", GBP "£", any other code as trimmed upper-case text.
std::string valuta_symbool(std::string_view code);
// "#rrggbb" mixed with white: share 1 keeps the colour, 0 gives white.
std::string kleur_mengen(std::string_view kleur, double aandeel);
// "2024-03-07…" -> "07-03-2024"; "" when the text does not start with such a date.
std::string datum_nl(std::string_view s);
// Column i of the current row as text, whatever its storage class ("" past the last column).
std::string kolom_als_tekst(const Stmt& rij, int i);

// The shortest decimal text that reads back as x.
//   veld:  as a template field prints it: always with "." or an exponent; plain when the
//          decimal exponent lies in -5..15 (20.0), else mantissa, "e", sign, digits (1e+16).
//   kolom: always plain and without a trailing ".0" (2.0 -> "2", -0.0 -> "-0").
enum class KortstVorm { veld, kolom };
void getal_kortst(double x, KortstVorm vorm, std::string& uit);

}  // namespace vz
