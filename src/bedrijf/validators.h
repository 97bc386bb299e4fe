// Checking the numbers a user types for an own company: the IBAN, the VAT number and the
// company-register number (the Dutch KvK number or the Belgian enterprise number).
//
// Each validator gives the number in its normalised form (the form that is stored and
// printed) or one message in the thread's language that says what is wrong. They are pure:
// no database, no state, any thread. An empty input (also white space only) is accepted as
// the empty text. Normalised forms:
//   IBAN           compact, capitals, no separators ("NL91ABNA0417164300");
//   VAT number     its letters and digits in capitals; a Belgian one as "BE" and 10 digits;
//   KvK number     8 digits (owner "NL");
//   enterprise no. "0123.456.749" (owner "BE").
// The owner country is the letter code of the company the number belongs to, compared
// exactly with "NL", "BE" and "DE"; any other value (also "") brings no country rules.
//
// A refusal never blocks by itself: the company save refuses on it, the document preview
// shows the number as typed instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

// Only the ASCII letters and digits, lower-case letters made capitals; all else dropped.
std::string alfanumeriek_hoofdletters(std::string_view s);
// Only the ASCII digits 0-9, in order.
std::string alleen_cijfers(std::string_view s);
// The remainder modulo 97 of a text of digits and capitals read as one number, each letter
// standing for its two-digit value (A = 10 ... Z = 35); nothing for any other character.
std::optional<int> mod97_rest(std::string_view s);
// Exactly 10 digits, first 0 or 1, last two = 97 - (first eight mod 97).
bool ondernemingsnummer_klopt(std::string_view s);
// The full IBAN length of a country of the IBAN table (37 countries), or 0 when not listed.
int iban_lengte(std::string_view landcode);

Uitkomst<std::string> iban_controleren(std::string_view tekst);
Uitkomst<std::string> btw_nummer_controleren(std::string_view tekst, std::string_view eigenaarland);
Uitkomst<std::string> kvk_nummer_controleren(std::string_view tekst, std::string_view eigenaarland);

}  // namespace vz
