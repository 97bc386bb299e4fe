/*
 * Derives a workstation's relay key and short id from its token and builds the associated data and
 * the plain refusals, which both ends of the mailbox route rely on.
 */
#include "netwerk/relay_sleutels.h"

#include <chrono>

#include "kern/hex.h"

namespace vz {

static_assert(RELAY_SLEUTEL_LABEL.size() == 18);
// Equal marks would let a sealed request pass as the answer for the same hub and id.
static_assert(RICHTING_VRAAG != RICHTING_ANTWOORD);

Sha256 relay_sleutel(std::string_view token) {
    std::string invoer(RELAY_SLEUTEL_LABEL);
    invoer += token;
    return sha256(invoer);
}

std::string hub_id_kort(std::string_view waarde) { return hex_kleine_letters(sha256(waarde)).substr(0, 16); }

std::string relay_extra(std::string_view hub, std::string_view verzoek_id, char richting) {
    std::string s;
    // Hub "h1" and id "r7" give "h1:r7:V": 2 + 2 + 3 bytes.
    s.reserve(hub.size() + verzoek_id.size() + 3);
    s += hub;
    s += ':';
    s += verzoek_id;
    s += ':';
    s += richting;
    return s;
}

std::int64_t nu_unix() {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    return s < 0 ? 0 : s;
}

Json fout_antwoord(std::string_view woord) { return Json{{"fout", woord}, {"t", nu_unix()}}; }

}  // namespace vz
