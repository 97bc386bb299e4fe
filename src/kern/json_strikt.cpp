/*
 * A parser callback keeps a stack with one key set per open object, so a key clashes only with its
 * own object's keys, not with those of a parent or a child.
 */
#include "kern/json_strikt.h"

#include <set>
#include <string>
#include <vector>

namespace vz {

Json json_strikt_lezen(std::string_view tekst) {
    std::vector<std::set<std::string>> open;  // the keys of each object being read
    bool dubbel = false;
    Json::parser_callback_t let_op = [&](int, Json::parse_event_t e, Json& waarde) {
        if (e == Json::parse_event_t::object_start) open.emplace_back();
        else if (e == Json::parse_event_t::object_end && !open.empty()) open.pop_back();
        else if (e == Json::parse_event_t::key && !open.empty() && !open.back().insert(waarde.get<std::string>()).second)
            dubbel = true;
        // True keeps the element; the callback only watches, and the verdict falls after the
        // parse.
        return true;
    };
    Json j = Json::parse(tekst, let_op, false);
    if (dubbel) return Json(Json::value_t::discarded);
    return j;
}

}  // namespace vz
