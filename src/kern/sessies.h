// The session registry: change notices, edit locks and activity of one open database.
//
// Several people work on one database at once: at the computer that holds it and at the
// workstations it serves. The registry is their in-memory meeting point; it is never stored.
//
//   change ring  a sequence number (0 in a new registry) and at most 500 notices, oldest
//                first. A poll asks for everything after the number it last saw; a reader
//                that is ahead of the registry (after a restart) or that missed notices
//                dropped from the ring is told to reset and reload.
//   edit locks   key ("klant:7", "factuur:12", "uitgave:3") -> the holding session and name.
//   activity     session -> name and the moment of its last request (monotonic clock).
//
// A session is active while fewer than 75 whole seconds have passed since its last request;
// pruning drops it (elapsed whole seconds > 74) together with all its edit locks.
//
// Everything is behind one mutex; the waiting poll releases it while it waits and every
// notice wakes all waiters. Lock order: the database state lock may be held when a registry
// operation is called, never the other way round. The clock is injectable so that the
// 75-second rule is tested without waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

struct Wijziging {
    std::string soort;
    std::int64_t id = 0;
    bool nieuw = false;
    std::string door;    // the naam of the caller that made the change
    std::string sessie;  // its session: a window drops notices of its own session
    std::uint64_t seq = 0;
    Json naar_json() const;  // {door, id, nieuw, sessie, soort}; seq is not in it
};

struct WijzigingenAntwoord {
    std::uint64_t seq = 0;
    std::vector<Wijziging> events;
    bool reset = false;
    Json naar_json() const;  // {events, seq} and "reset": true only when set
};

struct SessieInfo {
    std::string sessie;
    std::string naam;
    std::int64_t seconden_geleden = 0;
    std::vector<std::string> bewerkt;
    Json naar_json() const;  // {bewerkt, naam, secondenGeleden, sessie}
};

class SessieRegister {
public:
    using Klok = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::size_t RING = 500;

    explicit SessieRegister(Klok klok = {});

    // Sets the caller's activity entry to its naam and now. No pruning.
    void activiteit(const Aanroeper& wie);

    // Publishes a notice: seq + 1, append, drop beyond 500, wake all polls.
    void wijziging_melden(std::string_view soort, std::int64_t id, bool nieuw, const Aanroeper& wie);

    // The long poll: records activity, then answers at once when there is something to say
    // (since 0: where the ring stands; a reset; the notices after since), else waits until a
    // notice arrives or the wait has passed. `leeg_gezien`: the reader was told the ring
    // stands at 0, so from 0 it hears the first notices instead of only the new position.
    WijzigingenAntwoord wijzigingen_wachten(std::uint64_t since, const Aanroeper& wie,
                                           std::chrono::milliseconds langste_wacht, bool leeg_gezien = false);

    // The door of the newest notice about that record, or nothing.
    std::optional<std::string> laatste_wijziger(std::string_view soort, std::int64_t id);

    // Takes an edit lock (records activity and prunes first). Refused with
    // "{label} wordt nu bewerkt door {naam}. Probeer het straks opnieuw." when another
    // session holds it; taking one's own lock again refreshes the name.
    Uitkomst<void> bewerkslot_nemen(std::string_view sleutel, std::string_view label, const Aanroeper& wie);
    // The holder's naam when another session than `sessie` holds the key (prunes first).
    std::optional<std::string> bewerkt_door_ander(std::string_view sleutel, std::string_view sessie);
    // Whether anybody holds the key (prunes first).
    bool bewerkslot_bestaat(std::string_view sleutel);
    // Releases the key only when `sessie` holds it. No pruning.
    void bewerkslot_vrijgeven(std::string_view sleutel, std::string_view sessie);

    // Every active session with its edit locks, sorted by naam (byte order, stable).
    std::vector<SessieInfo> sessies();

    // Whether the session has an activity entry after pruning (cleanup of documents in
    // creation by sessions that are gone).
    bool sessie_actief(std::string_view sessie);

    std::uint64_t seq();

private:
    struct Activiteit {
        std::string naam;
        std::chrono::steady_clock::time_point laatst;
    };
    struct Houder {
        std::string sessie;
        std::string naam;
    };
    std::chrono::steady_clock::time_point nu() const;
    void opruimen_locked();
    void activiteit_locked(const Aanroeper& wie);

    Klok klok_;
    std::mutex m_;
    std::condition_variable cv_;
    std::uint64_t seq_ = 0;
    std::deque<Wijziging> ring_;
    std::unordered_map<std::string, Houder> sloten_;
    std::unordered_map<std::string, Activiteit> activiteit_;
};

// Keys of edit locks.
std::string factuur_sleutel(std::int64_t cards_handle);
std::string klant_sleutel(std::int64_t klant_id);
std::string uitgave_sleutel(std::int64_t uitgave_id);

// The gate for a workstation's change poll: under the state lock, the gate for the opdracht
// name "wacht" with null arguments. Gives the caller under which the poll goes on, or the
// refusal text (also the poisoned-lock text).
Uitkomst<Aanroeper> wacht_via_poort(const ArmRegister& arms, DatabaseStaat& staat, const Aanroeper& wie);

// Discards documents in creation whose session is gone. The sales module hands in how to
// list them (CardsHandle and Sessie, in CardsHandle order) and how to discard one. Takes the
// state lock itself; nothing here fails: a lock, listing or discard that fails leaves the
// documents as they are. Call it without holding the state lock.
using OnafLijst = std::function<Uitkomst<std::vector<std::pair<std::int64_t, std::string>>>(Db&)>;
using OnafWeggooien = std::function<Uitkomst<void>(Db&, std::int64_t)>;
void onaf_documenten_opruimen(DatabaseStaat& staat, const OnafLijst& lijst, const OnafWeggooien& weggooien);

}  // namespace vz
