// Start-up's one place that knows every module's arms.
#pragma once

#include "app/buitendiensten.h"
#include "app/opstart.h"
#include "kern/diensten.h"
#include "kern/dispatcher.h"
#include "opwaardering/stap_haken.h"
#include "platform/direct.h"

namespace vz {

// Calls registreer_<module> of every module, in a fixed order. The program entry calls it
// once, explicitly, and hands the register to the call task and the local road; no module
// registers itself from a static initialiser.
void alle_arms_registreren(ArmRegister& r);

// The program's services: the clock, the limits and, per module, what it asks of a
// neighbour, wired here once. The program entry builds it once and hands it to every arm
// and background job; a test builds its own (this one, changed where it needs to).
Diensten diensten_bouwen();

// Calls registreer_direct_<module> of every module that has direct commands (desktop work:
// dialogs, files, outside services), in a fixed order; the program entry calls it once,
// before the window can ask. The shell's own commands get the arm register for `call`.
// `haken`: what other subsystems add to the start (the shell's and the takeover's commands
// read it); it must outlive the register.
void alle_directe_opdrachten_registreren(DirectRegister& r, const ArmRegister& arms, const Diensten& diensten,
                                         const OpstartHaken& haken);

// Hands the outside-service commands the operations of their modules (one line each);
// alle_directe_opdrachten_registreren calls it, tests of the frame too.
// `diensten` must outlive the hooks (the Ponto sign-in reads its clock).
void buitendiensten_aanreiken(BuitendienstHaken& h, const Diensten& diensten);

// The main computer's start, the search for main computers and its keys of `verbinding`
// (one line each); `arms` and `diensten` must outlive the hooks.
void netwerk_haken_aanreiken(OpstartHaken& h, const ArmRegister& arms, const Diensten& diensten);

// The work of other subsystems that the upgrade steps call (the users' takeover, draft
// numbers and base-invoice copies); diensten_bouwen puts it in `Diensten::stappen`.
StapHaken stap_haken();

}  // namespace vz
