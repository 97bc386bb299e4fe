// Link codes: the single-use code of eight characters with which a workstation that is never
// on the main computer's network links itself over the internet mailbox. The first group of
// four names the code's slot at the mailbox; the second never travels and, with the first,
// is the password of the key exchange. A code lives 24 hours and allows 20 attempts.
//
// On the main computer one code at most exists, in `HoofdServer` under its own lock
// (`koppelcode_bij`), and while it is unused it also lies in "koppelcode.json" in the data
// folder (compact, keys in byte order, `geheim` empty: the second group is in the credential
// store under "VELDORIX ZEV koppelcode"), so that it survives a restart.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/crypto.h"
#include "kern/diensten.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

class HoofdServer;
class RelayStaat;

// Digits and capitals without I, L, O and U.
inline constexpr std::string_view KOPPELCODE_ALFABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr std::uint64_t KOPPELCODE_GELDIG_S = 86400;
inline constexpr unsigned KOPPELCODE_MAX_POGINGEN = 20;
// Pairing sessions a code keeps, and how long one lives.
inline constexpr std::size_t KOPPELCODE_MAX_SESSIES = 8;
inline constexpr std::chrono::seconds KOPPEL_SESSIE_LEVEN{600};
// How long a used code answers a repeat of its own attempt's final step.
inline constexpr std::uint64_t KOPPELCODE_HERHAAL_S = 600;
// Slots tried at the mailbox before giving up.
inline constexpr int KOPPELCODE_PLEKPOGINGEN = 8;

extern const Drietal ONGELDIGE_KOPPELCODE;
extern const Drietal GEEN_VRIJE_PLEK;
extern const Drietal EERST_RELAY_AAN;

// A started pairing attempt: its id, the session key of its exchange, when it began.
struct KoppelSessie {
    std::string poging;
    Sha256 sleutel{};
    std::chrono::steady_clock::time_point gemaakt{};
};

// The completed pairing of a used code: which attempt, the result handed out (with its
// token, for a repeat of the final step) and until when a repeat is answered.
struct KoppelGebruik {
    std::string poging;
    Json resultaat;
    std::uint64_t tot = 0;  // seconds since 1970
};

struct Koppelcode {
    std::string hub;      // the mailbox id of the main computer when the code was made
    std::string postbus;  // first group: the slot
    std::string geheim;   // second group
    std::vector<KoppelSessie> sessies;
    std::optional<KoppelGebruik> gebruik;
    std::uint64_t verloopt = 0;  // seconds since 1970
    unsigned pogingen = 0;
};

// What `HoofdServer` keeps under the link-code lock: the code, and the mark that tells the
// mailbox loop to release the code's slot once it posted the answer of a pairing step.
struct KoppelcodeStaat {
    std::optional<Koppelcode> code;
    bool postbus_vrijgeven = false;
};

// One group of four characters of the alphabet, from the secure random source.
std::string koppelcode_tekst();
// A typed or stored code normalised and split: only ASCII letters and digits count, small
// letters become capitals, I and L read as 1 and O as 0; exactly eight characters of the
// alphabet remain, or nothing.
std::optional<std::pair<std::string, std::string>> koppelcode_delen(std::string_view tekst);

// "VELDORIX ZEV koppelcode", with " (<profile>)" when a second profile is in use.
std::string koppelcode_doel();
// The file's text: compact, keys in byte order, `geheim` empty.
std::string koppelcode_json(const Koppelcode& k);
// Writes koppelcode.json for `k` (and the second group into the credential store) or, without
// a code, removes both. Failures are ignored: the code in memory is what counts.
void koppelcode_bestand(const std::filesystem::path& map, const Koppelcode* k, const Sleutelbos& bos);
// The code of koppelcode.json when it is still valid at `nu` (seconds since 1970): texts for
// `hub`, `postbus` and `geheim`, `verloopt` a whole number above `nu`, the groups a valid
// code; an empty `geheim` comes from the credential store. `pogingen` is capped at 20.
std::optional<Koppelcode> koppelcode_herstellen(const std::filesystem::path& map, const Sleutelbos& bos,
                                                std::uint64_t nu);

// {"code": "K7M4 Q9XP", "tot": "%d-%m-%Y %H:%M" local} of an unused code before its expiry,
// else nothing.
std::optional<Json> koppelcode_stand(const KoppelcodeStaat& s, std::uint64_t nu);
// The same on the server, where a code whose `hub` is not the server's mailbox id is not shown.
std::optional<Json> koppelcode_stand(HoofdServer& server, std::uint64_t nu);

// Drops the code under the caller's hold of the link-code lock: the file and the stored
// group go, and the slot is marked for the mailbox loop to release.
void koppelcode_laten_vallen(KoppelcodeStaat& s, HoofdServer& server);

// Registers slot `postbus` at the mailbox for this main computer: true registered, false
// occupied by another main computer, or the mailbox's error text.
using PostbusWijzen = std::function<Uitkomst<bool>(const std::string& postbus)>;

// A new code for mailbox id `hub` made at `nu`: clears the release mark, tries up to eight
// slots, writes the file and replaces the code in the shared state. Answers what
// `koppelcode_stand` shows, or the no-free-slot text, or the mailbox's error.
Uitkomst<Json> koppelcode_nieuw(HoofdServer& server, const std::string& hub, const PostbusWijzen& wijzen,
                                std::uint64_t nu);

// Withdraws the code: clears it, removes the file and the stored group, then on a short-lived
// thread of its own releases the slot with `vrijgeven` unless a new code was made meanwhile.
// The server lives as long as the process (the program keeps it in its state to the end).
void koppelcode_wissen(HoofdServer& server, std::function<void()> vrijgeven);

// After working from outside was switched: a code of another mailbox id than the server's
// (none while it is off) no longer pairs and is dropped with its file and stored group.
void koppelcode_bij_relay(HoofdServer& server);

// The work of the direct command `koppelcode_maken`: switches working from outside on when it
// is off, then makes a code whose slot is registered at the mailbox with this main
// computer's identity.
Uitkomst<Json> nieuwe_koppelcode(RelayStaat& relay);
// The work of `koppelcode_intrekken`: withdraws the code and releases its slot at the mailbox
// (`wijs` with an empty slot name, its outcome ignored).
void koppelcode_wissen(RelayStaat& relay);

}  // namespace vz
