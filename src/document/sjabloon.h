// The template language of every document the program makes.
//
// A template is HTML with tags between double braces, filled from one JSON value:
//
//   {{x}}            field: the value of x, HTML-escaped
//   {{{x}}}          raw field: the value of x as it is
//   {{#x}} … {{/x}}  section: rendered for a truthy x, once per item of a list,
//                    with an object or list item pushed as the innermost context
//   {{^x}} … {{/x}}  inverted section: rendered when x is missing, null, false, 0, "" or []
//   {{! … }}         comment
//   {{.}}            the innermost context
//
// There is nothing else: no partials, no delimiter changes, no "{{&x}}" (that is a field
// whose name begins with "&"). Text between tags is copied byte for byte; no line is ever
// dropped around a tag. Names are looked up from the innermost context outwards; a dotted
// name steps into objects and, with a decimal segment, into lists (totaal.btw.0.naam).
//
// The whole template is parsed before anything is rendered, so a template with a syntax
// fault gives only its message (with the line of the offending tag) and no output.
// Parsing and rendering use explicit stacks: nesting depth is bounded by memory only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// The filled text, or one message in the calling thread's language. Reads nothing else and
// keeps nothing between calls; safe on any thread.
Uitkomst<std::string> sjabloon_vullen(std::string_view sjabloon, const Json& data);

// The value that `naam` names for the given context stack (innermost last), or nullptr.
// The stack must not be empty.
const Json* sjabloon_opzoeken(const std::vector<const Json*>& contexten, std::string_view naam);

// How a field prints a value before escaping: "" for null/false, "ja" for true, integers as
// digits, doubles as the shortest text that reads back (always with "." or an exponent),
// texts as they are, lists and objects as compact JSON.
void waarde_als_tekst(const Json& v, std::string& uit);

}  // namespace vz
