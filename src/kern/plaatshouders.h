// Filling the "[*CODE*]" placeholders of stored texts (HTML) with values.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

// (code, value) pairs, filled in list order.
using Plaatshouders = std::vector<std::pair<std::string, std::string>>;

// Fills "[*CODE*]" placeholders of a stored text (HTML) with HTML-escaped values. A text
// without "[*" comes back as it is. Each pair in turn replaces every occurrence of its
// placeholder in the current text (codes match exactly, case included) by its value with
// & < > " ' escaped, so a value can break out of neither an element nor an attribute. A
// value that holds the placeholder of a later pair is filled by that pair; placeholders of
// codes not in the list stay as they are. Pure; never fails.
std::string plaatshouders_invullen(std::string_view tekst, const Plaatshouders& paren);

}  // namespace vz
