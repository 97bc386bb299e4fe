// Who gets a place among the connections of one peer address that have shown no linked
// workstation's token yet. Decided here and nowhere else, from what the connection watch
// (netwerk/hoofdverbindingen.h) knows of each: no sockets, no threads, no clock; every time
// comes in. The watch carries out what is decided.
//
// A connection counts for its address until its head shows a linked workstation's token.
// Until then nobody can tell a workstation's connection from another one of the same address
// (a program on the workstation itself, another device behind the same router): they are told
// apart by what they do. A workstation's client sends its first bytes as it connects, answers
// the server within a round trip and sends its head right behind its handshake. So where a
// connection is with its head (`wachtstand`), in the order in which they give way:
//
//   | stand      | what it did                                                          |
//   |------------|----------------------------------------------------------------------|
//   | `traag`    | slow with its head: `KOP_TRAAG_NA` (1 s) on its thread, or           |
//   |            | `KOP_NA_HANDDRUK` (0.25 s) after its handshake ended; a link         |
//   |            | request's body (its head had no token) after `KOP_TRAAG_NA`          |
//   | `stil`     | nothing came in for `STIL_NA` (0.1 s) while the server waits for it  |
//   | `leeg`     | it has sent nothing yet                                              |
//   | `onderweg` | under way: also whenever its bytes lie unread in its socket, as the  |
//   |            | wait is then the server's                                            |
//
// and one for which a handler runs never gives way.
//
// The places (`plaats_kiezen`): the address's own (`Plaatsruimte::eigen`: its cap, or its
// share of the threads while connections wait for one), and beside them room for each linked
// workstation that works from this address alone, now or within the last minute: as many as
// it may still hold, since their tokens may be on their way. Many workstations behind one
// router each bring their own room. A newcomer gets a free place. When none is free:
//
//   - an address where no workstation works gets no more: what came first keeps its place
//     until its deadline, so a flood there recycles nothing by coming back;
//   - on a workstation's address the newcomer takes the place of the oldest in the first
//     stand of the table that has any, and while all are under way of the oldest of them: a
//     newcomer is never refused for what merely came first, so a flood from this address that
//     comes back as soon as it is let go takes the place of its own oldest, and the
//     workstation's connection, the newest, keeps its place for as many newcomers as the room
//     holds;
//   - with none but those in a handler the newcomer is refused.
//
// One shut down already whose thread has not let go yet still holds its place on an address
// where no workstation works (its thread is still taken), and gives it up on a workstation's
// address, where a newcomer may be the workstation's.
//
// A newcomer that waited for a thread past its head's deadline is refused before all this.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace vz {

using Plaatstijd = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::seconds KOP_TRAAG_NA{1};
inline constexpr std::chrono::milliseconds KOP_NA_HANDDRUK{250};
inline constexpr std::chrono::milliseconds STIL_NA{100};

// One connection of the address that has shown no linked workstation's token.
struct ZonderToken {
    enum class Fase {
        kop,      // its handshake and head
        inhoud,   // past its head: a link request's small body
        handler,  // a handler runs for it
        weg,      // shut down already, its thread not yet let go
    };
    Fase fase = Fase::kop;
    Plaatstijd op_draad{};               // since when it has had a thread for this head
    std::optional<Plaatstijd> handdruk;  // its handshake ended then (counts for its first head only)
    std::optional<Plaatstijd> laatst_ontvangen;  // its last TLS record before its handler came then
    bool ontvangen = false;              // a byte of its handshake or head came in
    bool ongelezen = false;              // its bytes lie unread in its socket
};

enum class Wachtstand { geen, onderweg, leeg, stil, traag };  // `geen`: in a handler, or shut down

Wachtstand wachtstand(const ZonderToken& v, Plaatstijd nu);

// A linked workstation that was seen on this address.
struct WerkplekOpAdres {
    std::size_t verbindingen = 0;  // it holds now, from wherever
    std::size_t grens = 0;         // it may hold now: its cap, or its share while connections wait
    bool alleen_hier = false;      // its connections now (with none: its last token) come from this address alone
    bool hier_verbonden = false;   // it holds connections from this address now
    Plaatstijd tot{};              // this address counts as its own until then without them
};

// How many connections of the address may be linked workstations' whose token is on its way.
// A token carried from many addresses lends its room to none of them, and a workstation that
// holds its share already lends nothing: its next connections would be shut down at their
// token anyway.
std::size_t werkplekruimte(const std::vector<WerkplekOpAdres>& werkplekken, Plaatstijd nu);

struct Plaatsruimte {
    std::size_t eigen = 0;  // the address's own places
    std::vector<WerkplekOpAdres> werkplekken;
};

struct Plaatskeuze {
    bool toelaten = false;
    std::optional<std::size_t> verdringen;  // the index of the connection whose place the newcomer takes
    bool operator==(const Plaatskeuze&) const = default;
};

// A newcomer of the address whose head is due by `uiterlijk`, against `verbindingen` (those
// of the address without a token) and its `ruimte`, now.
Plaatskeuze plaats_kiezen(const std::vector<ZonderToken>& verbindingen, const Plaatsruimte& ruimte,
                          Plaatstijd uiterlijk, Plaatstijd nu);

}  // namespace vz
