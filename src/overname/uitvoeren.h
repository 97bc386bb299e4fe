// One takeover run from the user's file to a new database: the source (a backup zip, an SQLite
// database or a dump of the older product) becomes a working copy "bron.sqlite" in a work
// folder beside the target (the target's name with extension "bezig"), the data is taken over
// from there, the run's facts join the report, and the work folder goes. After a failure
// neither the work folder nor the target remains. The caller makes sure one run is busy at a
// time; the run uses connections of its own, never the open database's.
#pragma once

#include <functional>
#include <string>

#include "db/db.h"
#include "overname/overnemen.h"

namespace vz {

// What reading the source gave.
struct OvernameBron {
    std::string soort;     // "QZ" (SQLite) or "JW" (dump)
    std::string versie;    // the legacy version or "onbekend"
    std::string tekenset;  // "UTF-8" or "latin1 (Windows-1252)"
    std::string werkkopie;
};

// Turns `bron` into the working copy "bron.sqlite" inside `werkmap` (progress 0.02 to 0.40).
Uitkomst<OvernameBron> overnamebron_lezen(const std::string& bron, const std::string& werkmap,
                                          const Voortgang& voortgang);

// "SELECT AppVersion FROM config LIMIT 1" as text.
Uitkomst<std::string> sql_appversie(Db& db);

// The work folder of a run for `doel`.
std::string werkmap_voor(const std::string& doel);

// Where a failed data takeover is reported (title, text); unset it is skipped.
using Foutmelder = std::function<void(const std::string& titel, const std::string& tekst)>;

// The whole run. Gives the report with "bron", "doel", "nieuwsteVersie" and "duurMs", or one
// message in the thread's language (or the system's own error text).
// `haken`: the users' and schedules' work that the upgrade steps call on the data taken over;
// `bos`: the credential store into which the older product's keys move.
Uitkomst<Json> overname_uitvoeren(const std::string& bron, const std::string& doel, const Voortgang& voortgang,
                                  const StapHaken& haken, const Sleutelbos& bos, const Foutmelder& melden = {});

}  // namespace vz
