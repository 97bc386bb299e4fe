// A member of the opdracht's arguments, or nothing (also when the arguments are no object).
#pragma once

#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

inline const Json* json_lid(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

}  // namespace vz
