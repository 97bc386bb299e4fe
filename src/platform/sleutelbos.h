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
// "Not found" is no failure. No secret is cached; every call asks the store, but for an entry
// whose change got no answer from the Secret Service (sleutelbos_nakomers_afwachten). Thread-safe.
//
// A keyring may keep a call waiting for as long as its user takes to unlock it, so the store is
// never asked while the calling thread holds a database state lock (db/staat.h): every other
// request and workstation would wait with it. Work under the lock gets the secrets it needs
// read beforehand (VoorgelezenSleutels). In the test build (the tree built with the tests) a
// call made under the state lock, or from the handler of an opdracht whose declaration does
// not say that it asks the store (kern/slot.h, draad_opdracht), throws std::logic_error, a
// fault of the program that the frame reports; the program built for users logs the slip and
// goes on, so that a user's work is never stopped for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

// A change of the Secret Service that got no answer (the call gave up at `Sleutelbos::wachttijd`
// or at libsecret's own time-out) is told as not made, and it is not: should the service carry
// it out when it answers at last, a watcher of this process puts back what the entry held
// before, and until then this process reads that. Waits until every such change has been looked
// after, at most `hoogstens`; whether it came to that.
bool sleutelbos_nakomers_afwachten(std::chrono::milliseconds hoogstens);

// How a call of the Secret Service failed, as the user is told it in the failure's text ("…: the
// credential store did not answer."); libsecret's own text (English) goes to the log. A call
// that passes `Sleutelbos::wachttijd` is cancelled and did not answer.
enum class SleutelbosStoring { geen_antwoord, vergrendeld, geweigerd };
// From libsecret's error: its domain (a GQuark: G_IO_ERROR, G_DBUS_ERROR, SECRET_ERROR) and code.
SleutelbosStoring sleutelbos_storing(std::uint32_t domein, int code);

// ---- Keys taken over from a database file --------------------------------------------------
//
// A key that an older product kept in plain in the database (a `SleutelUitVeldorix` column)
// moves into the store the first time it is read, and leaves the file then. That move and a
// save of the user's happen outside the state lock, so they are ordered by a lock of the
// target name itself, held across the store's write and the file's update: whichever comes
// second sees what the first did, and a key the user saved is never overwritten by the old one.

// Holds the target name's own lock for its lifetime (in this process, which alone opens the
// database). Take it before the state lock, never under it; one at a time.
class SleutelDoelSlot {
public:
    explicit SleutelDoelSlot(std::string_view doel);
    SleutelDoelSlot(const SleutelDoelSlot&) = delete;
    SleutelDoelSlot& operator=(const SleutelDoelSlot&) = delete;
    ~SleutelDoelSlot();

private:
    std::string doel_;
    std::shared_ptr<void> slot_;
};

// A copy of a key that the database file still holds: the column's text as it stands (the
// column is only emptied while it still holds that text) and the key it gives (trimmed as its
// module trims keys).
struct OudeSleutel {
    std::string kolom, sleutel;
};

// Moves the file's copy of a key into the store, once. Under the target's lock: `in_bestand`
// reads the file's copy again (it takes the state lock itself; nothing when the column is empty
// or blank, e.g. because a save came first), the store keeps its key, and `uit_bestand` empties
// the column (under the state lock, only while it still holds `kolom`). Gives the key moved, or
// nothing when there was none to move (the store's own entry then holds the key). A failure of
// the store leaves the column as it was.
Uitkomst<std::optional<std::string>> sleutel_overnemen(
    const Sleutelbos& bos, std::string_view doel, const std::function<Uitkomst<std::optional<OudeSleutel>>()>& in_bestand,
    const std::function<Uitkomst<void>(const std::string& kolom)>& uit_bestand);

// ---- Secrets read before the lock ---------------------------------------------------------

// What the store held for some target names, read without the state lock for work that runs
// under it and may not ask the store itself. Asked for a name that was not read, it answers
// nothing, as for a name without an entry; `gelezen` tells the two apart.
class VoorgelezenSleutels {
public:
    void zetten(std::string doel, std::optional<std::string> geheim) { sleutels_[std::move(doel)] = std::move(geheim); }
    // Reads `doel` from the store into this list (a failure of the store is the answer).
    Uitkomst<void> lezen(const Sleutelbos& bos, const std::string& doel);
    // The same for a key of which the file held a copy when it was read under the lock
    // (`in_bestand_gezien`): that copy moves into the store first (sleutel_overnemen), and is
    // then the key read; else, or when a save came first, the store's entry.
    Uitkomst<void> overnemen_of_lezen(const Sleutelbos& bos, const std::string& doel, bool in_bestand_gezien,
                                      const std::function<Uitkomst<std::optional<OudeSleutel>>()>& in_bestand,
                                      const std::function<Uitkomst<void>(const std::string& kolom)>& uit_bestand);
    std::optional<std::string> geheim(std::string_view doel) const {
        auto it = sleutels_.find(doel);
        return it == sleutels_.end() ? std::nullopt : it->second;
    }
    bool gelezen(std::string_view doel) const { return sleutels_.find(doel) != sleutels_.end(); }

private:
    std::map<std::string, std::optional<std::string>, std::less<>> sleutels_;
};

}  // namespace vz
