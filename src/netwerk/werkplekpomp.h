// The event loop of a workstation: long polls of the main computer, greetings every 300 s
// (which hand the main computer's mailbox id to the link and into verbinding.json), and the
// events that tell the window what changed, that the main computer went out of reach
// ("offline") and came back ("online"), that its change ring was lost ("reset") and by which
// route it is reached ("via").
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "kern/uitkomst.h"
#include "netwerk/werkplek.h"
#include "platform/staat.h"

namespace vz {

struct WerkplekPompHaken {
    // Sends the event "veldorix" {soort, …velden} to the window.
    std::function<void(const std::string& soort, const Json& velden)> melden;
    // Keeps (or clears) the failure of the last poll for the connection window.
    std::function<void(std::optional<std::string>)> offline_zetten;
    // The notices of an answer as the window gets them, those of its own session marked
    // (unset: all as they came).
    std::function<Json(const std::string& eigen_sessie, const Json& antwoord)> eigen_merken;
    // False ends the loop (tests); unset, it runs for the life of the process.
    std::function<bool()> doorgaan;
    std::chrono::milliseconds pauze{3000};         // after a failed poll on the local network
    std::chrono::seconds groet_opnieuw{300};       // a greeting is repeated after this long
    std::chrono::milliseconds pauze_bij_nul{200};  // between polls while the ring stands at 0
};

// The loop; returns only when `doorgaan` says so. `staat` holds the stored link (its
// `relay` and `internet` are kept current).
void werkplek_pomp_draaien(PlatformStaat& staat, HoofdVerbinding& v, const WerkplekPompHaken& h);

}  // namespace vz
