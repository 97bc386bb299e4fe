// The opdracht arms of labels: one frame for every label opdracht.
//
// Each takes the database state lock, makes sure the two label tables are there (the first
// label opdracht on a file that lacks either makes both, with the built-in formats and the
// default settings), then calls its handler; the lock is held for the whole call. None of
// them publishes a change notice: other workstations see formats and settings the next time
// they load them.
#pragma once

#include <functional>

#include "kern/dispatcher.h"

namespace vz {

// Makes the label tables where either is missing; its message is the opdracht's answer. The
// tables belong to the upgrade layer, which stands above this module: start-up hands its
// function in.
using EtiketTabellenZeker = std::function<Uitkomst<void>(Db&)>;

void registreer_etiketten(ArmRegister& r, EtiketTabellenZeker zeker);

}  // namespace vz
