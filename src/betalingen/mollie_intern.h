// What the two halves of the Mollie module share and nobody else uses.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "betalingen/mollie.h"
#include "kern/slot.h"

namespace vz {

// Surrounding white space removed.
std::string trim_blanco(std::string_view s);
// The state lock, or the poisoned-lock text.
Uitkomst<StaatSlot> mollie_slot(DatabaseStaat& staat);
// "There is no Mollie API key yet."
std::string geen_sleutel_tekst();

// Writes the elements of one listing page whose id is one of `links` (id -> document) and not
// yet `gevonden`, in one transaction; the count written.
Uitkomst<std::int64_t> mollie_pagina_lezen(Db& db, const Json& pagina,
                                           const std::unordered_map<std::string, std::int64_t>& links,
                                           std::set<std::string>& gevonden);

}  // namespace vz
