// The direct command `ponto` {actie, args, taal}: the Ponto link for the bank screen.
//
// Runs on the blocking pool in the command's language. "status" and "annuleer" need no
// right, so a screen can always show the link and stop a waiting sign-in; "koppel",
// "ophalen" and "ontkoppel" first ask for "bank:2" and answer a refusal without running.
// Action names match exactly; any other is "Onbekende Ponto-actie: " and the name.
#pragma once

#include "kern/uitkomst.h"

namespace vz {

class DirectRegister;
struct DirectContext;

Uitkomst<Json> ponto_taak(DirectContext& c);
void registreer_direct_ponto(DirectRegister& r);

}  // namespace vz
