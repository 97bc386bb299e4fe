// Passwords, the growing waits after wrong tries, and the user log.
//
// A stored password is one text of four fields joined by "$":
//   pbkdf2-sha256 $ iterations (decimal) $ salt (16 bytes, standard Base64) $ key (32 bytes,
//   standard Base64)
// New hashes use 600000 iterations, so a new text is exactly 90 characters. Older counts keep
// verifying. A text that is damaged in any way (wrong field count, scheme, an iteration count
// of 0 or beyond 32 bits or above the sane maximum, an empty or undecodable salt or key)
// verifies as false: it can never sign in, and it is never an error.
//
// Hashing and verifying cost about a third of a second. Callers run them without the
// database state lock and without any lock of this module.
//
// The failure store counts wrong tries per key (the opdrachten build the key from the
// database path and what was tried). Five tries are free; after that the next try waits 30 s,
// doubling per further failure up to 300 s, counted on the monotonic clock from the last
// failure. Only clearing the key resets the count.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/diensten.h"

namespace vz {

inline constexpr std::uint32_t WACHTWOORD_RONDES = 600000;
inline constexpr std::size_t MIN_WACHTWOORD = 6;

// The clock of this module is the program's (Diensten::klok): monotonic for waits and code
// ages, wall seconds since 1970 for the support challenges; tests hand in a fake one.

// Nothing when the password has at least 6 characters (Unicode characters), else the message.
std::optional<std::string> wachtwoord_eisen(std::string_view wachtwoord);
std::string wachtwoord_hashen(std::string_view wachtwoord);
bool wachtwoord_verifieren(std::string_view wachtwoord, std::string_view opgeslagen);
// The hash of a fixed password, made once per process, to spend the same time on unknown names.
const std::string& dummy_hash();

// The failure store, on the monotonic clock of `klok`.
void fout_registreren(const Klok& klok, const std::string& sleutel);
std::optional<std::chrono::nanoseconds> wachttijd_na_fouten(const Klok& klok, const std::string& sleutel);
void fouten_wissen(const std::string& sleutel);
// "Te vaak een verkeerd wachtwoord. Probeer het over {s+1} seconden opnieuw."
std::string te_vaak_fout_melding(std::int64_t seconden);
// The message for a wait still to go, or nothing.
std::optional<std::string> wacht_melding(const Klok& klok, const std::string& sleutel);

// One line in the user log; a failure is ignored.
void logboek_schrijven(Db& db, std::string_view wie, std::string_view werkplek, std::string_view gebeurtenis);

// The key part of a login name: trimmed and folded as SQLite's NOCASE folds (ASCII letters
// only), so that capital-letter variants of one name share their count.
std::string login_sleutel(std::string_view login);

}  // namespace vz
