// The takeover of legacy data in the program: the direct commands `import_start` (a takeover
// into a new file in the folder "import" beside the database in use, as a job of its own that
// reports to the page through the event "import") and `import_kies_bestand` (the open-file
// dialog for a source), and the takeover behind the command line "--importeer".
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "app/opstart.h"
#include "kern/uitkomst.h"
#include "opwaardering/stap_haken.h"
#include "platform/direct.h"

namespace vz {

// A failed takeover is reported through `haken.fout_melden`; `haken` must outlive the register.
void registreer_direct_overname(DirectRegister& r, const OpstartHaken& haken);

// The command line's takeover: an existing target is refused before anything is made, so a
// mistyped target never replaces the database in use; a failed run leaves no target.
Uitkomst<Json> overname_opdrachtregel(const std::string& bron, const std::string& doel,
                                      const std::function<void(const std::string&, double)>& voortgang,
                                      const StapHaken& haken, const Sleutelbos& bos);

// Every character but letters, digits, blank, ".", "-", "_", "[" and "]" becomes "_"; then at
// most `n` characters are kept.
std::string naam_veilig_beperkt(std::string_view s, std::size_t n);

// The file name of a takeover target: local time "%Y-%m-%d %H%M%S", a blank, the safe stem of
// the source and ".sqlite".
std::string import_doelnaam(const std::string& bron, std::chrono::system_clock::time_point tijd);

}  // namespace vz
