// The shop settings of the own companies: listing them, saving one company's (with a live
// test of new keys before anything is stored), and removing a shop's keys from this computer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"
#include "woo/woo.h"

namespace vz {

// "woo_instellingen": every own company with its shop (or null) and whether any shop is ready.
// The keys come from the credential store before the lock (woo_sleutels_voorlezen, where a key
// still waiting in the database moves into the store).
Uitkomst<Json> woo_instellingen_lezen(Db& db, const VoorgelezenSleutels& vooraf);
Uitkomst<Json> woo_instellingen(Opdracht& op);

// "woo_opslaan": checks everything first, tests new keys against the shop without the lock,
// then stores the settings in one transaction and the keys in the credential store.
Uitkomst<Json> woo_opslaan(Opdracht& op);

// "woo_sleutels_wissen": deletes the keys from the credential store and logs it.
Uitkomst<Json> woo_sleutels_wissen(Opdracht& op);

// The given date, or the local date 30 days before `nu` (Unix seconds).
std::string woo_vanaf_standaard(const std::optional<std::string>& datum, std::int64_t nu);

}  // namespace vz
