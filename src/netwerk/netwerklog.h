// The network log: one line per event on standard error while VELDORIX_LOG is exactly "1"
// (read once). A line never holds a token, a key or a request body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

// "<ss>.<mmm> <regel>": the time's seconds modulo 100 (two places, blank-filled) and
// milliseconds, taken from `ms_sinds_1970`.
std::string netwerk_logregel(std::int64_t ms_sinds_1970, std::string_view regel);
// Writes the line with the current time when the switch is on; nothing otherwise.
void netwerk_log(std::string_view regel);

}  // namespace vz
