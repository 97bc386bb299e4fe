// The opdracht arms of labels: one frame for every label opdracht.
//
// Each takes the database state lock and calls its handler; the lock is held for the whole
// call. The two label tables are declared: the completion of the schema makes them, with the
// built-in formats and the default settings, at the opening of every file. None of them
// publishes a change notice: other workstations see formats and settings the next time they
// load them.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_etiketten(ArmRegister& r);

}  // namespace vz
