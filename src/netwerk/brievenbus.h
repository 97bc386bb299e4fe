// The client of the internet mailbox: the one service through which a workstation away from
// its main computer reaches it, and through which the main computer fetches those requests
// and leaves its answers. Neither side opens a port; both call the mailbox over HTTPS.
//
// The mailbox only carries sealed frames (netwerk/relay_sleutels.h); what it may answer and
// what each answer means to the caller is fixed here, and every failure becomes one text for
// the user (`brievenbus_fout`). The address is read again for every call: VELDORIX_RELAY
// when it holds anything but white space, else the built-in one on the maker's web site.
//
// Every call blocks its thread; any number may run at once. Nothing here keeps state.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "platform/http.h"

namespace vz {

// Where the mailbox lives unless VELDORIX_RELAY says otherwise.
inline constexpr std::string_view BRIEVENBUS_STANDAARD =
    "https://www.veldorix.nl/wp-content/plugins/veldorix-relay/relay.php";

// VELDORIX_RELAY unchanged when it holds anything but white space, else the built-in address.
std::string brievenbus_adres();
// The host of the address (with its port): after the first "://" up to the next "/"; without
// "://" the part before the first "/". It is {h} in the messages.
std::string brievenbus_host(std::string_view adres);
std::string brievenbus_host();

// The time limits of one call: connecting, and the whole call.
struct BrievenbusAgent {
    std::chrono::milliseconds verbinden{10000};
    std::chrono::milliseconds totaal{600000};
};
// The limits of the verbs the main computer sends, and of zoek.
inline constexpr BrievenbusAgent HAAL_AGENT{std::chrono::seconds(10), std::chrono::seconds(120)};
inline constexpr BrievenbusAgent ANTWOORD_AGENT{std::chrono::seconds(10), std::chrono::seconds(600)};
inline constexpr BrievenbusAgent WIJS_AGENT{std::chrono::seconds(10), std::chrono::seconds(20)};
inline constexpr BrievenbusAgent ZOEK_AGENT{std::chrono::seconds(10), std::chrono::seconds(120)};

// The most of an answer body that is read (64 MiB); what lies beyond is cut off, and a cut
// sealed answer does not open.
inline constexpr std::size_t BRIEVENBUS_MAX_ANTWOORD = std::size_t{64} << 20;

// One call to the mailbox as it came back: the host it went to, and an answer of any status
// or the HTTP client's failure with its kind. A status below 400 counts as success.
struct BrievenbusOproep {
    std::string host;
    Uitkomst<HttpAntwoord> uitkomst = fout(std::string());
    HttpMislukking waarom = HttpMislukking::anders;  // when there is no answer

    bool beantwoord() const { return uitkomst.has_value(); }
    long status() const { return uitkomst ? uitkomst->status : 0; }
    bool gelukt() const { return uitkomst && uitkomst->status < 400; }
};

// The single verbs, each one call, as the mailbox defines them. `wacht` is how many seconds
// the mailbox may hold the call open for something to hand over.
BrievenbusOproep brievenbus_vraag(const BrievenbusAgent& agent, std::string_view hub, std::string_view id,
                                  const std::string& frame, int wacht = 20);
BrievenbusOproep brievenbus_ophalen(const BrievenbusAgent& agent, std::string_view hub, std::string_view id,
                                    int wacht = 20);
BrievenbusOproep brievenbus_haal(std::string_view hub, std::string_view geheim, int wacht,
                                 const BrievenbusAgent& agent = HAAL_AGENT);
BrievenbusOproep brievenbus_antwoord(std::string_view hub, std::string_view geheim, std::string_view id,
                                     const std::string& inhoud, const BrievenbusAgent& agent = ANTWOORD_AGENT);
BrievenbusOproep brievenbus_wijs_oproep(std::string_view hub, std::string_view geheim, std::string_view slot,
                                        const BrievenbusAgent& agent = WIJS_AGENT);
BrievenbusOproep brievenbus_zoek(std::string_view slot, const BrievenbusAgent& agent = ZOEK_AGENT);

// The one text for a failed call, in the thread's language: no answer at all, 413, 429,
// 503, 504, or any other status with the first 160 characters of the body.
std::string brievenbus_fout(const BrievenbusOproep& oproep);
// "De hoofdcomputer antwoordde niet op tijd. …": the request may have been carried out.
std::string brievenbus_te_laat_tekst();
// "De brievenbus kent deze hoofdcomputer nog niet goed. …"
std::string brievenbus_hub_onbekend_tekst();

// The body of a successful answer (at most BRIEVENBUS_MAX_ANTWOORD bytes); the late-answer
// text when it could not be read.
Uitkomst<std::string> antwoord_lezen(const BrievenbusOproep& oproep);

// The clock and the pause of the request cycle; the program's are the real ones, a test's
// may pass time without waiting it.
struct BrievenbusKlok {
    std::function<std::chrono::steady_clock::time_point()> nu = [] { return std::chrono::steady_clock::now(); };
    std::function<void(std::chrono::milliseconds)> pauze;  // unset: the thread sleeps
};

// The workstation's whole request cycle: posts the frame, then fetches the answer until it
// comes or `limiet` has passed. The answer body unchanged, or a message: the mailbox's
// failure, the 504 text when the main computer did not even fetch the request, or the
// late-answer text once the request may have arrived. Connection failures while fetching are
// bridged every 2 s as long as the mailbox was heard from within 30 s.
Uitkomst<std::string> vraag(const BrievenbusAgent& agent, std::string_view hub, std::string_view id,
                            const std::string& frame, std::chrono::seconds limiet,
                            const BrievenbusKlok& klok = {});

// Registers the slot name `slot` for this hub (the empty text withdraws it): true when it
// now leads here, false when another main computer holds it, or a message. The caller copies
// hub id and secret under its own lock and holds none during the call.
Uitkomst<bool> brievenbus_wijs(std::string_view hub, std::string_view geheim, std::string_view slot,
                               const BrievenbusAgent& agent = WIJS_AGENT);

// The hub id of a zoek answer: exactly 9 ASCII digits, else none.
std::optional<std::string> zoek_hub_lezen(const BrievenbusOproep& oproep);
// True for exactly 9 ASCII digits.
bool is_hub_id(std::string_view tekst);

}  // namespace vz
