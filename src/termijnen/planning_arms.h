// The arms that change recurring schedules: planning_nieuw, planning_opslaan, planning_pauze,
// planning_maak and planning_verwijderen. registreer_termijnen adds them.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_planning_wijzigen(ArmRegister& r);

}  // namespace vz
