// The arms of users, roles and sign-in. Until users can be managed and sign in, only the
// right check that direct commands ask before they act is here.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_gebruikers(ArmRegister& r);

// rechten_eis {wat}: {ok: true} while no active user exists (then everybody may do
// everything); once one exists, a session must be signed in first.
Uitkomst<Json> rechten_eis_afhandelen(Db& db, const Json& args);

}  // namespace vz
