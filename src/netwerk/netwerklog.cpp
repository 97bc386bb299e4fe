/*
 * Writes log lines to stderr while the log switch is on. Lines about requests without a
 * workstation's token first pass a rate gate, shared by all threads under one mutex, and then take
 * the ordinary path. Both paths write the text as given, so foreign text has to be cleaned and
 * shortened beforehand.
 */
#include "netwerk/netwerklog.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include <fmt/format.h>

#include "platform/omgeving.h"

namespace vz {

std::string netwerk_logregel(std::int64_t ms_sinds_1970, std::string_view regel) {
    // The second modulo keeps times before 1970 in 0..99999: -1 gives 99999, printed "99.999", and
    // 1234567 gives "34.567".
    const std::int64_t rest = ((ms_sinds_1970 % 100000) + 100000) % 100000;
    return fmt::format("{:2}.{:03} {}", rest / 1000, rest % 1000, regel);
}

void netwerk_log(std::string_view regel) {
    if (!logboek_schakelaar()) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::string r = netwerk_logregel(ms, regel);
    r += '\n';
    std::fwrite(r.data(), 1, r.size(), stderr);
}

std::string zonder_stuurtekens(std::string_view tekst) {
    std::string uit(tekst);
    for (char& c : uit)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return uit;
}

// Cuts only where a character begins, so no UTF-8 sequence is split; a text of exactly
// VREEMD_TEKENS characters stays whole.
std::string vreemd_kort(std::string_view tekst) {
    std::size_t tekens = 0;
    for (std::size_t i = 0; i < tekst.size(); ++i)
        // A character begins at every byte that is no continuation byte.
        if ((static_cast<unsigned char>(tekst[i]) & 0xC0) != 0x80 && tekens++ == VREEMD_TEKENS)
            return zonder_stuurtekens(tekst.substr(0, i)) + "…";
    return zonder_stuurtekens(tekst);
}

// Returns none for a dropped line, else the number dropped since the last admitted one. That
// number outlives the window: with 2 lines allowed, five calls give 0, 0, none, none, none, and
// the first call of the next window gives 3.
std::optional<std::uint64_t> Vreemdenmaat::toelaten(std::chrono::steady_clock::time_point nu) {
    if (!begin_ || nu - *begin_ >= venster_) {
        begin_ = nu;
        in_venster_ = 0;
    }
    if (in_venster_ >= regels_) {
        ++weggelaten_;
        return std::nullopt;
    }
    ++in_venster_;
    const std::uint64_t eerder = weggelaten_;
    weggelaten_ = 0;
    return eerder;
}

namespace {
std::mutex vreemden_slot;
Vreemdenmaat vreemden{VREEMD_REGELS, VREEMD_VENSTER};
}  // namespace

void netwerk_log_vreemd(std::string_view regel) {
    if (!logboek_schakelaar()) return;
    std::optional<std::uint64_t> weggelaten;
    {
        std::lock_guard l(vreemden_slot);
        weggelaten = vreemden.toelaten(std::chrono::steady_clock::now());
    }
    if (!weggelaten) return;
    if (*weggelaten > 0)
        netwerk_log(fmt::format("{} regels van verzoeken zonder token van een werkplek weggelaten", *weggelaten));
    netwerk_log(regel);
}

}  // namespace vz
