// The credential store: secrets that must not travel with the database file.
//
// The SMTP password, the Mollie, Peppol and web-shop keys and the tokens of the bank and
// calendar links are kept per user on this computer, by a target name that the owning
// module chooses ("VELDORIX ZEV SMTP piet@mail.example" ...). The database holds at most a
// random identifier that goes into such a name.
//
// Where the desktop's Secret Service answers (GNOME Keyring, KWallet), the secret is an item
// there: attribute "doel" the target name, attribute "gebruiker" "VELDORIX ZEV". Where none
// answers (a server, a bare session), the secrets live in a file in the user's private
// configuration folder, mode 0600, each secret sealed with ChaCha20-Poly1305 (the target
// name as associated data) under a random 32-byte key kept in a second 0600 file. That file
// store keeps secrets from other users of the computer, not from programs running under the
// same account. Which store is used is the caller's `Sleutelbos` (kern/diensten.h), handed in
// with the services; left on automatic, the Secret Service is asked once per process whether
// it answers, and that answer is kept (a fact of the desktop session, not a setting).
//
// "Not found" is no failure. No secret is cached; every call asks the store. Thread-safe.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kern/diensten.h"  // Sleutelbos, SleutelbosSoort
#include "kern/uitkomst.h"
#include "platform/mappen.h"  // sleutelbos_map

namespace vz {

// Creates or overwrites the entry of that target name.
Uitkomst<void> sleutelbos_bewaren(const Sleutelbos& bos, std::string_view doel, std::string_view geheim);
// The secret, or nothing when there is no entry. Invalid UTF-8 comes back as U+FFFD.
Uitkomst<std::optional<std::string>> sleutelbos_lezen(const Sleutelbos& bos, std::string_view doel);
// Deletes the entry; a missing entry counts as deleted.
Uitkomst<void> sleutelbos_wissen(const Sleutelbos& bos, std::string_view doel);

// The store that serves `bos`: its own kind, or after the automatic choice the one the
// desktop offers (asks the Secret Service once per process).
SleutelbosSoort sleutelbos_soort(const Sleutelbos& bos);

}  // namespace vz
