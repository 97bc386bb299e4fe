// Working from outside on the main computer: the switch and the mailbox identity in
// "relay.json" (`HubCfg`), the shared relay state (`RelayStaat`) of the direct commands, the
// mailbox loop and its handler threads, and what the Connection screen shows of it.
//
// relay.json holds three keys, always written in this order with two blanks of indentation
// and no line break after the closing brace:
//
//   {
//     "aan": true,
//     "id": "123456789",
//     "geheim": ""
//   }
//
// `aan` is the switch, `id` the hub id (the name of this main computer's mailbox, 9 decimal
// digits) and `geheim` the mailbox secret (64 lower-case hexadecimal characters). The secret
// lies in the credential store ("VELDORIX ZEV brievenbus"); the file keeps "". A secret still
// in the file is taken and moves to the store at the next write. Reading is lenient per key,
// but a file that is not JSON, gives a key twice or a value of the wrong type counts as a
// whole as the defaults (off, no identity).
//
// The identity is never lost by accident:
//   - a credential store that cannot be read is not "no secret": working from outside stays
//     off for this run, its message shows in `fout`, and no new identity is drawn;
//   - the secret goes to the store before relay.json is written; when the store refuses it,
//     the file is left as it was and the store's message shows in `fout`.
//
// Locks: the `HubCfg` lock is held by `relay_geheim` for its whole run and the server's
// mailbox-id lock is taken inside it, never the other way round. The status lock is never
// held together with the `HubCfg` lock. No lock is held during a network call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "platform/slaapblokkade.h"

namespace vz {

class HoofdServer;

struct HubCfg {
    bool aan = false;
    std::string id;
    std::string geheim;
};

// The file's contents; anything unusable gives the defaults.
HubCfg hubcfg_lezen(std::string_view tekst);
// The file as it is written (`geheim` as given: the caller puts "" there).
std::string hubcfg_tekst(const HubCfg& cfg);
// "VELDORIX ZEV brievenbus", with " (<profile>)" when a second profile is in use.
std::string brievenbus_doel();

// The pauses of the mailbox loop; the program uses these, tests shorter ones.
struct RelayTijden {
    std::chrono::milliseconds uit{2000};       // a turn while working from outside is off
    std::chrono::milliseconds leeg{8000};      // after an empty poll that asked for no wait
    std::chrono::milliseconds fout{10000};     // after a failed poll
    std::chrono::milliseconds opnieuw{3000};   // between attempts to post an answer
    std::chrono::seconds actief{120};          // a poll that brought requests keeps the wait this long
};

// What the relay side does not own itself, handed in by the program entry.
struct RelayHaken {
    // Holds the computer awake while working from outside is on. Unset: the logind inhibitor.
    SlaapblokkadeMaker wakker_houden;
    RelayTijden tijden;
};

class RelayStaat {
public:
    RelayStaat(std::filesystem::path pad, std::shared_ptr<HoofdServer> server, HubCfg cfg, RelayHaken haken);
    RelayStaat(const RelayStaat&) = delete;
    RelayStaat& operator=(const RelayStaat&) = delete;

    const std::filesystem::path& pad() const { return pad_; }
    HoofdServer& server() const { return *server_; }
    const RelayHaken& haken() const { return haken_; }

    // A copy of the settings, and a change of them, under the HubCfg lock.
    HubCfg cfg() const;
    template <class F>
    auto cfg_bij(F&& f) {
        std::lock_guard l(cfg_slot_);
        return f(cfg_);
    }

    // The identity of a turn of the loop: none while off (or while the credential store failed
    // at the start of this run).
    struct Identiteit {
        std::string id, geheim;
    };
    std::optional<Identiteit> werkend() const;

    // The outcome of the last poll, and the moment a poll last brought requests.
    void poll_gelukt(bool met_verzoeken);
    void poll_mislukt(std::string melding);
    void status_wissen();
    // A poll brought requests less than `tijden.actief` ago.
    bool thuis_actief() const;
    // The status of the credential store, shown before a poll's outcome while it lasts.
    void sleutelbos_melding_zetten(std::optional<std::string> melding);
    // Set at the start when the store could not be read: working from outside stays off.
    void sleutelbos_kapot_zetten(std::string melding);
    bool sleutelbos_kapot() const { return kapot_; }

    struct Stand {
        bool ok = false;
        std::string fout;
        bool thuis_actief = false;
    };
    Stand stand() const;

    // Turns of the mailbox loop begun so far: tests wait for turns, not for time.
    std::uint64_t beurten() const { return beurten_; }
    void beurt_tellen() { ++beurten_; }
    // Tests end the loop with this (the program never does); gestopt() once it returned.
    void stoppen() { stop_ = true; }
    bool stop_gevraagd() const { return stop_; }
    bool gestopt() const { return gestopt_; }
    void gestopt_zetten() { gestopt_ = true; }

private:
    const std::filesystem::path pad_;
    const std::shared_ptr<HoofdServer> server_;
    const RelayHaken haken_;

    mutable std::mutex cfg_slot_;
    HubCfg cfg_;
    std::atomic<bool> kapot_{false};  // set once, before the state is shared

    mutable std::mutex status_slot_;
    bool ok_ = false;
    std::string fout_;
    std::optional<std::string> sleutelbos_melding_;
    std::optional<std::chrono::steady_clock::time_point> verzoeken_op_;

    std::atomic<bool> stop_{false}, gestopt_{false};
    std::atomic<std::uint64_t> beurten_{0};
};

// Reads relay.json from the data folder (the secret from the store when the file has none),
// builds the state, runs `relay_geheim` and starts the mailbox loop on a thread of its own,
// which runs until the process ends. Does not fail.
std::shared_ptr<RelayStaat> relay_starten(std::shared_ptr<HoofdServer> server, const std::string& map,
                                          RelayHaken haken = {});
// The same without the loop: for tests that drive the loop or one item themselves.
std::shared_ptr<RelayStaat> relay_laden(std::shared_ptr<HoofdServer> server, const std::string& map,
                                        RelayHaken haken = {});

// Makes the identity when it is on and incomplete, stores the secret, then writes relay.json,
// and hands the hub id that counts to the server (the greeting reads it there).
void relay_geheim(RelayStaat& relay);
// Switches working from outside on or off; the status starts afresh.
void relay_zetten(RelayStaat& relay, bool aan);
// {aan, id ("123 456 789"), via, ok, fout, thuisActief} for the Connection screen.
Json relay_stand(const RelayStaat& relay);

// ---- The mailbox loop (relay_lus.cpp) ---------------------------------------------------
//
// One thread polls the mailbox (haal) for the life of the process: every 2 s a look at the
// switch while it is off, a long poll of 15 s while workstations were active in the last
// 120 s, else a short poll and 8 s of rest. Each fetched item gets a thread of its own that
// opens it, routes it as the local network would (client address "internet") and posts the
// sealed answer (antwoord). A 409 on haal means the hub id is someone else's: a new identity
// is drawn and saved. While working from outside is on, the computer is held awake; the hold
// is let go within one turn after it is switched off.

// The loop body; returns only when a test asked it to stop.
void brievenbus_lus(std::shared_ptr<RelayStaat> relay);

// One fetched item (its id, its frame in base64) for this poll's hub id and secret: the
// answer posted, up to 4 attempts 3 s apart while the mailbox gives no answer at all.
void hub_verzoek_afhandelen(std::shared_ptr<RelayStaat> relay, const std::string& hub, const std::string& geheim,
                            const std::string& id, const std::string& d);
// What `hub_verzoek_afhandelen` posts: the sealed answer, or a refusal {"fout", "t"} as
// compact JSON; none when `d` is not base64 (nothing is posted then).
std::optional<std::string> hub_antwoord_maken(HoofdServer& server, const std::string& hub, const std::string& id,
                                              const std::string& d);
// The time and replay check of a relay request: none when accepted, else the refusal
// ("verlopen" more than 300 s off this computer's clock, "herhaald" for an id already
// accepted within 900 s).
std::optional<Json> koppel_tijd_controle(HoofdServer& server, const std::string& id, const Json& verzoek);

}  // namespace vz
