// The shared steps of the direct commands that hand a stored file to the desktop (a general
// document, an expense attachment, ...): fetch it along the routing (this computer or the
// main computer) from an opdracht that answers {naam, data}, decode it, check its name, and
// either write it into a private temporary folder and open it, or save it in Downloads under
// the first free name and show it there. The stored name may come from outside senders, so
// only its checked last component is ever used as a file name; every file is written 0600.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

struct PlatformStaat;
class DirectRegister;

struct OpgehaaldBestand {
    std::string naam = {};
    std::vector<std::uint8_t> inhoud = {};
};

// Runs `opdracht` with `args` along the routing and reads its {naam, data} answer.
Uitkomst<OpgehaaldBestand> bestand_ophalen(const PlatformStaat& staat, std::string_view opdracht, const Json& args);
// Writes the file in the temporary folder `soort`/`sub` (replacing an earlier copy) and opens it.
Uitkomst<void> bestand_tijdelijk_openen(const OpgehaaldBestand& b, const std::string& soort, const std::string& sub);
// Saves the file in Downloads under the first free name and shows it; answers the full path.
Uitkomst<std::string> bestand_in_downloads(const OpgehaaldBestand& b);

// Registers the usual pair of blocking commands for one kind of stored file, both taking
// {id}: `open` writes it into the temporary folder `soort`/<id> and opens it (answers null),
// `bewaar` saves it in Downloads and answers the path. The file comes from `opdracht` {id}.
void bestandsopdrachten_registreren(DirectRegister& r, const std::string& open, const std::string& bewaar,
                                    const std::string& opdracht, const std::string& soort);

}  // namespace vz
