// One open link request on the main computer, in memory only: what pairing on the local
// network keeps between the workstation's request, its polls and the operator's answer.
//
// The check code both screens show is taken over the certificate fingerprint and a nonce
// of each side, and each side commits to its nonce before it learns the other's:
//
//   | step                        | workstation sends          | main computer answers      |
//   |-----------------------------|----------------------------|----------------------------|
//   | POST /koppel                | SHA-256 of its nonce       | id, SHA-256 of its nonce   |
//   | first GET /koppel/{id}      | its nonce (the reveal)     | its nonce                  |
//
// So neither side can choose its nonce to steer the code, and a host in between cannot make
// its own certificate show the main computer's code. The main computer makes the code at
// the reveal and shows it at once; nobody, the sender included, can know a code before the
// main computer shows it. A request that is never revealed therefore tries no code: the
// limits on guessing count codes shown, and an unrevealed request holds no place on the
// screen (netwerk/koppelen.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "kern/crypto.h"
#include "kern/taal.h"

namespace vz {

struct Koppelverzoek {
    enum class Stand { wacht, toegestaan, geweigerd };

    std::string naam;    // trimmed, at most 80 characters
    std::string code;    // the check code; empty until the workstation revealed its nonce
    std::string vorige;  // the 16-character id of a proven earlier link, else empty
    std::string adres;   // the peer's IP address, empty when unknown
    Stand stand = Stand::wacht;
    std::string token;   // with `toegestaan`
    std::chrono::steady_clock::time_point aangekomen, laatst_gevraagd;
    std::uint64_t id = 0;      // below 2^53, never 0, unique in the list
    Sha256 ophaal_hash{};      // SHA-256 of the workstation's pickup secret
    Sha256 nonce_hash{};       // SHA-256 of the workstation's nonce, as it committed to it
    std::string hoofd_nonce;   // the main computer's nonce, 32 hexadecimal digits
    Taal taal = NL;            // the requester's language, for a refusal at the reveal

    bool open() const { return stand == Stand::wacht; }
    bool onthuld() const { return !code.empty(); }
};

// What pairing has let through lately, by peer address and in all, kept beside the list of
// link requests under its lock. Every reveal counts: each one showed a check code, also one
// whose request was replaced, refused or expired since.
struct KoppelPogingen {
    using Tijd = std::chrono::steady_clock::time_point;
    struct Poging {
        Tijd tijd;
        std::string adres;
    };
    std::map<std::string, std::deque<Tijd>> per_adres;  // the reveals of the last window
    // The reveals over every address as a count that drains at a steady rate: the moment it
    // is empty again. Each reveal adds its share of the window to it.
    Tijd alle_afgelost{};
    std::map<std::string, Tijd> onthuld;                // the last reveal of each address
    std::map<std::string, Tijd> buiten;                 // addresses kept out by the operator, until
    // Revealed requests that left the list unanswered (replaced by their address, expired),
    // by id: a refusal of what the screen showed still reaches their address. Every entry
    // was a reveal, so there are no more of them than the count lets through.
    std::map<std::uint64_t, Poging> verdwenen;
};

}  // namespace vz
