// The page steps and folders the network's process tests share.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kern/crypto.h"
#include "kern/hex.h"
#include "netwerk/relay_sleutels.h"

namespace vz::toets {

// Until the window has started.
inline const std::string KLAAR = "await wacht(() => window.vzKlaar, 30000);\n";

// A new customer of the given name, saved the way the customer screen saves one.
inline const std::string OPSLAAN = R"(
const opslaan = async naam => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: [], _contacten: [] });
  return (await api('klant_save', { klant: d })).klantId;
};
const namen = async () => toObjects(await api('klanten', {})).map(k => k.Bedrijfsnaam).sort();
)";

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

// Writes a file, with the folders above it.
inline void bestand_zetten(const std::filesystem::path& pad, const std::string& inhoud) {
    std::filesystem::create_directories(pad.parent_path());
    std::ofstream(pad) << inhoud;
}

// The data folder of a main computer in `map` (a program run's folder) with working from
// outside on under `hub`, and one workstation, Kassa, linked with `token` and its relay key.
inline std::filesystem::path hoofdcomputer_met_relay(const std::filesystem::path& map, const std::string& token,
                                                     const std::string& hub) {
    const auto hg = map / "roaming" / "nl.veldorix.zev";
    bestand_zetten(hg / "verbinding.json", "{\n  \"modus\": \"hoofd\",\n  \"hoofd\": null\n}\n");
    bestand_zetten(hg / "relay.json", "{\"aan\": true, \"id\": \"" + hub + "\", \"geheim\": \"" + std::string(64, 'c') + "\"}");
    bestand_zetten(hg / "werkplekken.json",
                   nlohmann::json::array({{{"id", "a1b2c3d4e5f6"},
                                           {"naam", "Kassa"},
                                           {"token_hash", hex_kleine_letters(sha256(token))},
                                           {"sinds", "01-02-2027 10:00"},
                                           {"relay_sleutel", hex_kleine_letters(relay_sleutel(token))}}})
                       .dump(2));
    return hg;
}

}  // namespace vz::toets
