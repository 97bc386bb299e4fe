// The seventeen opdrachten of the notes and the vault, each declared on its own.
//
// Each first reads the vault row, checks the caller's workstation against the access list and
// looks up the caller's open vault key (which counts as use and applies the automatic lock).
// Then:
//   no access   `aantekeningen_status` answers, `aantekeningen_telling` answers
//               {"toegang": false}, everything else is refused;
//   any state   the vault opdrachten that open, close, set or check the code;
//   locked      `aantekeningen` answers {"vergrendeld": true}, everything else is refused;
//   open        the notes opdrachten and the vault's settings and log.
// Successful changes of the vault ask for the change notice "aantekeningbeveiliging" (id 0),
// so that every other notes window asks for the status again.
//
// The rights were checked by the sign-in gate before the hand-over; none is checked here.
#pragma once

#include <string_view>

#include "kern/dispatcher.h"

namespace vz {

void registreer_aantekeningen(ArmRegister& r);

// Whether the opdracht may carry a note's content or a code (all of the notes' but the status
// and the count). Such an arm runs secret (kern/geheim.h); the window's bridge handles its
// request and answer so too.
bool aantekeningen_geheim(std::string_view opdracht);

}  // namespace vz
