// Pairing over the internet: a workstation that only reaches the internet mailbox links
// itself with a link code. The mailbox sees every byte, so both sides first run SPAKE2 with
// a password built from the code (step 1, plain), then exchange one sealed message each
// under the session key that came out of it (step 2): the workstation's proves it knew the
// code, the main computer's answer proves the same and carries the new token.
//
// Both sides are functions over bytes: the main computer's takes the JSON of one mailbox
// item whose frame carries the sender "koppel-v2" and gives the answer to post; the
// workstation's takes its mailbox calls as a `KoppelVervoer`.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kern/crypto.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"
#include "netwerk/koppelcode.h"

namespace vz {

class HoofdServer;

// The fixed labels and identities both sides build the exchange from.
inline constexpr std::string_view KOPPEL_AFZENDER = "koppel-v2";
inline constexpr std::string_view KOPPEL_WACHTWOORD_LABEL = "veldorix-koppel-v2:";
inline constexpr std::string_view KOPPEL_ID_WERKPLEK = "veldorix-zev-werkplek";
inline constexpr std::string_view KOPPEL_ID_HOOFD = "veldorix-zev-hoofdcomputer:";
inline constexpr std::string_view KOPPEL_SESSIE_LABEL = "veldorix-koppel-sessie-v2";
// The direction tags of the sealed step: the workstation's message and the answer.
inline constexpr std::string_view KOPPEL_RICHTING_VRAAG = "KWH", KOPPEL_RICHTING_ANTWOORD = "KHW";
// How far a sealed message's time may lie from the main computer's.
inline constexpr std::int64_t KOPPEL_KLOKMARGE_S = 300;

// label + hub + ":" + postbus + geheim.
std::string koppel_wachtwoord(std::string_view hub, std::string_view postbus, std::string_view geheim);
// The identity of the main computer's side: its label followed by the hub.
std::string koppel_id_hoofd(std::string_view hub);
// HMAC-SHA256 under the SPAKE2 key over the session label.
Sha256 koppel_sessiesleutel(const Sha256& gedeeld);
// "<hub>:<message id>:<tag>".
std::string koppel_extra(std::string_view hub, std::string_view bericht_id, std::string_view richting);
// The mailbox frame of a pairing message: byte 9, "koppel-v2", the compact JSON.
std::string koppelframe(std::string_view json);

// What the main computer's side takes from around it.
struct KoppelHoofdOpties {
    // Seconds since 1970 (expiry, the repeat window, the clock check). Unset: the system's.
    std::function<std::int64_t()> unix_klok;
    // The mailbox loop's check of a sealed message's time and id: nothing when it passes,
    // else the refusal word ("verlopen", "herhaald"). Unset: only the time, 300 s either way.
    std::function<std::optional<std::string>(const std::string& id, std::int64_t t)> vers;
    // The own network address. Unset: `eigen_ip`.
    std::function<std::optional<std::string>()> eigen_adres;
};

// One pairing item of the mailbox (its JSON, this main computer's mailbox id, the item's id)
// → the answer bytes: plain JSON for step 1 and for refusals, sealed for step 2's result.
std::string koppelframe_beantwoorden(HoofdServer& server, std::string_view json, const std::string& eigen_hub,
                                     const std::string& item_id, const KoppelHoofdOpties& opties = {});

// For the mailbox loop: the answer to a fetched item whose frame (length byte, sender id,
// payload) carries the sender "koppel-v2", with the loop's own time and replay check; nothing
// for any other frame.
std::optional<std::string> koppel_item_beantwoorden(HoofdServer& server, const std::string& hub,
                                                    const std::string& id, std::string_view frame);
// For the mailbox loop, after it posted an answer: when a pairing step marked the code's slot
// for release (a used, used-up or expired code), the mark is cleared and the slot released
// with `wijs` and an empty slot name; the outcome is ignored.
void koppelcode_plek_vrijgeven(HoofdServer& server, const std::string& hub, const std::string& geheim);

// The last step of a pairing whose sealed message opened, under the link-code lock `s`:
// {"ok": {...}} with a new `Werkplek`, or {"fout": ...}. A register that cannot be saved is
// answered as {"fout": "opslag", "melding": the error} and leaves the code unused.
Json koppeling_voltooien(HoofdServer& server, KoppelcodeStaat& s, const Json& binnen, const std::string& poging,
                         const KoppelHoofdOpties& opties = {});

// The workstation's mailbox calls.
struct KoppelVervoer {
    // `zoek` of slot `postbus`: the mailbox's answer, nothing when it does not know the slot,
    // or the mailbox's error text (after its own tries).
    std::function<Uitkomst<std::optional<Json>>(const std::string& postbus)> zoek;
    // `vraag`: the answer bytes to one item for hub `hub`, or the mailbox's error text.
    std::function<Uitkomst<std::string>(const std::string& hub, const std::string& id, const std::string& frame,
                                        std::chrono::seconds limiet)>
        vraag;
    // Seconds since 1970. Unset: the system's.
    std::function<std::int64_t()> unix_klok;
    // Between a failed `vraag` and its repeat.
    std::chrono::milliseconds pauze{2000};
};

// The workstation's side: the typed code, its own name and the token of an earlier link →
// {"hub", "token", "fp", "naam", "adres"}, or the text to show.
Uitkomst<Json> koppelen_via_internet(const std::string& code, const std::string& naam,
                                     const std::optional<std::string>& vorige_token, const KoppelVervoer& vervoer);
// The same through the internet mailbox (VELDORIX_RELAY or the built-in address): `zoek` tried
// three times 2 s apart while the mailbox gives no answer at all, each call with limits of
// 10 s to connect and 120 s in all.
Uitkomst<Json> koppelen_via_internet(const std::string& code, const std::string& naam,
                                     const std::optional<std::string>& vorige_token);

}  // namespace vz
