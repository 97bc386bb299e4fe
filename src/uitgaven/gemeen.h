// Small readers the expense files share (not part of the module's interface).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "kern/utf8.h"

namespace vz::uitgaven_intern {

// A text argument trimmed; empty when absent or not a text.
inline std::string tekst_of_leeg(const Json& o, std::string_view k) {
    if (!o.is_object()) return {};
    auto it = o.find(k);
    if (it == o.end() || !it->is_string()) return {};
    return std::string(witruimte_bijknippen(it->get_ref<const std::string&>()));
}

// A JSON number as a real number; 0 when absent or not a number.
inline double getal_of_nul(const Json& o, std::string_view k) {
    if (!o.is_object()) return 0;
    auto it = o.find(k);
    if (it == o.end() || !it->is_number()) return 0;
    return it->get<double>();
}

}  // namespace vz::uitgaven_intern
