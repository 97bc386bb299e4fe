// The network log: one line per event on standard error while VELDORIX_LOG is exactly "1"
// (read once). A line never holds a token, a key or a request body.
//
// A line caused by a request that carries no token of a linked workstation (a stranger's, on any
// connection of the network) shows what the request sent cut short (vreemd_kort), and such lines
// go at a bounded rate (Vreemdenmaat): a flood of requests with long headers cannot fill the
// disk under the log. A linked workstation's lines go as they are.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

// "<ss>.<mmm> <regel>": the time's seconds modulo 100 (two places, blank-filled) and
// milliseconds, taken from `ms_sinds_1970`.
std::string netwerk_logregel(std::int64_t ms_sinds_1970, std::string_view regel);
// Writes the line with the current time when the switch is on; nothing otherwise.
void netwerk_log(std::string_view regel);

// A text for the log: control characters become "?".
std::string zonder_stuurtekens(std::string_view tekst);

// What a stranger sent, for a line of the log: without control characters, cut to its first
// VREEMD_TEKENS characters (whole UTF-8 sequences) with "…" after a text that was longer.
inline constexpr std::size_t VREEMD_TEKENS = 64;
std::string vreemd_kort(std::string_view tekst);

// How many strangers' lines the log takes: at most `regels` in a window of `venster` that
// begins with the first line after the last window; those beyond are left out and counted.
class Vreemdenmaat {
public:
    Vreemdenmaat(std::size_t regels, std::chrono::steady_clock::duration venster) : regels_(regels), venster_(venster) {}
    // Nothing: the line at `nu` is left out. Else it goes, and the number says how many were
    // left out before it (in the windows before its own).
    std::optional<std::uint64_t> toelaten(std::chrono::steady_clock::time_point nu);

private:
    std::size_t regels_;
    std::chrono::steady_clock::duration venster_;
    std::optional<std::chrono::steady_clock::time_point> begin_;
    std::size_t in_venster_ = 0;
    std::uint64_t weggelaten_ = 0;
};

// The bound of the process's log: sixty lines a minute.
inline constexpr std::size_t VREEMD_REGELS = 60;
inline constexpr std::chrono::minutes VREEMD_VENSTER{1};

// Writes a stranger's line as netwerk_log does, within the process's Vreemdenmaat; the first
// line after lines were left out is preceded by one that says how many.
void netwerk_log_vreemd(std::string_view regel);

}  // namespace vz
