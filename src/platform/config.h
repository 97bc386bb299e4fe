// The contents of `verbinding.json` (read and written by platform/verbinding.h): the mode,
// the screen language and a workstation's link to its main computer.
#pragma once

#include <optional>
#include <string>

namespace vz {

// The link of a workstation to its main computer, as `verbinding.json` keeps it.
struct HoofdCfg {
    std::string adres;   // address with port
    std::string naam;    // the main computer's name
    std::string fp;      // certificate fingerprint, 64 hexadecimal digits
    std::string token;   // the workstation's access token
    std::optional<std::string> relay;  // the main computer's relay mailbox id
    bool internet = false;             // the link runs over the internet relay
};

// The contents of `verbinding.json`.
struct Config {
    std::string modus;  // "alleen", "hoofd", "werkplek"; anything else counts as "alleen"
    std::optional<HoofdCfg> hoofd;
    std::string taal;   // the screen language as the screen sent it; "" when none
};

}  // namespace vz
