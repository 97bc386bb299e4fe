// The page steps the network's process tests share.
#pragma once

#include <string>
#include <vector>

namespace vz::toets {

// Until the window has started.
inline const std::string KLAAR = "await wacht(() => window.vzKlaar, 30000);\n";

// A computer that becomes a workstation of the main computer at `adres` (as typed): the
// request, the polls until the outcome at the pace of the program's own polls, until a
// deadline (a count of polls would run out sooner the slower the computer is), the restart.
inline std::vector<std::string> koppel_stappen(const std::string& adres) {
    return {
        KLAAR + "return await invoke('koppel_start', { adres: '" + adres + "' });",
        R"(const eind = Date.now() + 55000;
for (;;) {
  const s = await invoke('koppel_check', {});
  if (s !== 'wacht' || Date.now() > eind) return s;
  await new Promise(verder => setTimeout(verder, 300));
})",
        R"(await invoke('herstart', {}); return 'niet herstart';)",
    };
}

}  // namespace vz::toets
