// The call command's blocking task: the part of `call` that does not need the window.
//
// The window's bridge reads cmd, args and taal of a request, turns taal into a language
// with taal_code (kern/taal.h), hands the rest to a task of its blocking pool and, with a
// database on this computer, runs opdracht_taak there. On a workstation it runs
// opdracht_taak_via with the forwarding as the route; with neither it runs it with a route
// that gives the no-data reason. Either way the task:
//   - writes "call <cmd>" to the log ring;
//   - sets the thread's language to the request's for the duration and restores it on
//     every path;
//   - runs the route; an exception that escapes is a panic: it goes to the panic hook
//     (kern/paniek.h) and becomes a text that names the task and holds "panicked" (and
//     poisons the state lock if it escaped while that lock was held);
//   - on a failure writes "call <cmd>: fout" (never the failure text itself).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// One opdracht on this computer's database, with the window's (or a workstation's) caller,
// through the arms that start-up registered (app/registratie.h). `gemeld` as for
// opdracht_uitvoeren: the notices it published.
Uitkomst<Json> opdracht_taak(const ArmRegister& arms, const Diensten& diensten, DatabaseStaat& staat,
                             const Aanroeper& wie, std::string_view cmd, const Json& args, Taal taal,
                             std::vector<Melding>* gemeld = nullptr);

// The task frame around any route (forwarding to the main computer, the no-data reason).
Uitkomst<Json> opdracht_taak_via(std::string_view cmd, Taal taal, const std::function<Uitkomst<Json>()>& route);

}  // namespace vz
