// One open link request on the main computer, in memory only: what pairing on the local
// network keeps between the workstation's request, its polls and the operator's answer.
//
// The check code both screens show is taken over the certificate fingerprint and a nonce
// of each side. The workstation first sends only the SHA-256 of its nonce and reveals the
// nonce itself on its first poll, after it has the main computer's: by then neither side
// can choose its nonce to steer the code, so a host in between cannot make its own
// certificate show the main computer's code.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "kern/crypto.h"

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
    bool getoond = false;      // in a list the main computer's screen read

    bool open() const { return stand == Stand::wacht; }
    bool onthuld() const { return !code.empty(); }
};

// What pairing has let through lately, by peer address and in all, kept beside the list of
// link requests under its lock. Every request that got an id counts, also one that was
// replaced before it was answered: each one let its sender try one more check code.
struct KoppelPogingen {
    using Tijd = std::chrono::steady_clock::time_point;
    struct Poging {
        Tijd tijd;
        std::string adres;
    };
    std::map<std::string, std::deque<Tijd>> per_adres;  // the arrival times of the last minute
    std::deque<Poging> alle;                            // the same over every address
    std::map<std::string, Tijd> onthuld;                // the last reveal of each address
    std::map<std::string, Tijd> buiten;                 // addresses kept out by the operator, until
};

}  // namespace vz
