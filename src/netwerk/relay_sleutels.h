// The keys and the envelope of the relay path: what a workstation and its main computer
// must derive alike to seal a request or an answer for the internet mailbox.
//
// The sealing itself is kern/crypto's `versleutelen`/`ontsleutelen` (nonce, ciphertext,
// tag); here are the per-workstation key, its short id, the associated data that binds a
// sealed text to its hub, request and direction, the plain refusal and the clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kern/crypto.h"
#include "kern/uitkomst.h"

namespace vz {

// The version label of the key derivation (18 ASCII characters, the same on both sides).
inline constexpr std::string_view RELAY_SLEUTEL_LABEL = "veldorix-relay-v1:";
// The direction marks of the associated data.
inline constexpr char RICHTING_VRAAG = 'V', RICHTING_ANTWOORD = 'A';

// SHA-256 over the label and the token text.
Sha256 relay_sleutel(std::string_view token);
// The first 16 characters of the lower-case hexadecimal SHA-256 of `waarde`.
std::string hub_id_kort(std::string_view waarde);
// "<hub>:<verzoek>:<richting>".
std::string relay_extra(std::string_view hub, std::string_view verzoek_id, char richting);
// Whole seconds since 1970 by the system clock; 0 before 1970.
std::int64_t nu_unix();
// {"fout": woord, "t": nu_unix()}.
Json fout_antwoord(std::string_view woord);

}  // namespace vz
