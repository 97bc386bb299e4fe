// Takeover sources: the files of the older product that a takeover can start from.
//
// The search looks only at names, sizes and dates; it opens no candidate. Candidates are the
// current data "VELDORIX/veldorix.sqlite" under "ProgramData" (/var/lib when unset) and the
// backups in folders whose name begins with "VELDORIX" inside "Documents", "Documenten",
// "OneDrive/Documents" and "OneDrive/Documenten" of "USERPROFILE" (the home folder when
// unset). The database-choice commands list these for the takeover screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"

namespace vz {

// The text between the first "[" and the first "]" after it; none when either is missing.
std::optional<std::string> versie_uit_naam(std::string_view naam);

// One candidate {pad, naam, wat, versie, grootte, gewijzigd}.
Json importbron_maken(const std::string& pad, std::string_view wat, std::uint64_t grootte, std::int64_t gewijzigd);

// The current data first (when there), then the backups newest first; "wat" in the thread's
// language. Never fails: what cannot be listed is passed over.
Json importbronnen_zoeken();

// The version of the newest legacy structure the takeover knows ("32.1.1.1.QZ"); "" when the
// embedded column map cannot be read.
std::string nieuwste_structuurversie();

}  // namespace vz
