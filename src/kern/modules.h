// Optional modules: twelve parts of the program that can be hidden per database.
//
// Switching a module off only hides its tab and the buttons that lead to it; no data is
// touched. The choice lives in config.ModulesZichtbaar as compact JSON of module key to
// true/false, only for keys that were set explicitly (other keys are removed at every save).
// A key never set follows its default: on, except for a key whose module registered a state
// provider (ArmRegister::modulestand): that one is on when its module reports data, asked
// at every request. Sales reports `orders` (the number of order confirmations, also
// answered as `orderbevestigingen`), Peppol reports `peppol` (set up or used, or one of the
// own companies is Belgian).
#pragma once

#include <array>
#include <string_view>

#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

// The twelve keys in the order of the settings panel.
inline constexpr std::array<std::string_view, 12> MODULE_SLEUTELS{
    "offertes", "orders",   "concepten", "ingepland", "producten", "agenda",
    "projecten", "uren",    "uitgaven",  "peppol",    "bank",      "rapportages",
};

bool module_naam_geldig(std::string_view sleutel);

// The stored object; empty when nothing (valid) is stored or the read fails.
Json modules_lezen(Db& db);

// {modules: {all twelve keys: bool}, orderbevestigingen: n (the `orders` state)}. Adds the
// column and the settings row when they are missing; their failure is the message.
Uitkomst<Json> modules(Db& db, const ModuleStanden& standen);

// Merges args.modules (only the twelve keys, only true/false values) into the stored
// choice, drops unknown keys, stores it and answers like modules().
Uitkomst<Json> modules_opslaan(Db& db, const Json& args, const ModuleStanden& standen);

}  // namespace vz
