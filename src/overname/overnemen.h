// The data takeover: a complete new database file in the newest structure from a source in the
// older product's structure. Every new empty database is made by this same road from an empty
// source, so new and taken-over files have exactly the same structure, fixed rows and repairs.
//
// Road: the newest legacy structure into a fresh file, the source attached as "b", the tables
// copied by name, header texts, NULL repairs, fixed tables, default rows, the older product's
// one-time fixes and the start-up corrections, then the customer step and every upgrade step
// to the newest version: all in one transaction, with a rollback journal but no waiting for the
// disk (a failed takeover leaves a file that its callers never use). The source is attached
// hardened (bron.h). After the commit: foreign-key and quick checks, WAL. The work runs on a
// helper thread; progress reaches the caller on its own thread (voortgang_pompen).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "opwaardering/stap_haken.h"

namespace vz {

// Progress: a step text in the thread's language and a fraction from 0 to 1.
using Voortgang = std::function<void(std::string_view, float)>;

// Runs `werk` on a helper thread (in this thread's language) while this thread hands on its
// progress reports in order and, whenever a second passes without one, the last report again:
// so the caller hears at least every second or so, also while SQLite works through one long
// step (dropping a table of gigabytes, an integrity check) or a program loop of small
// statements. Without a callback `werk` simply runs here.
Uitkomst<Json> voortgang_pompen(const Voortgang& voortgang, const std::function<Uitkomst<Json>(const Voortgang&)>& werk);

// Builds `doel` (replacing any file there) from the legacy SQLite file `bron`. Gives the
// report (Overnameverslag) or one message.
// `haken`: the users' and schedules' work that the upgrade steps call on the data taken over;
// `bos`: the credential store into which the older product's keys move.
Uitkomst<Json> gegevens_overnemen(const std::string& bron, const std::string& doel, const Voortgang& voortgang,
                                  const StapHaken& haken, const Sleutelbos& bos);

}  // namespace vz
