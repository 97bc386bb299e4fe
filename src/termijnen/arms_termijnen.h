// The opdracht arms of the recurring invoice schedules and of the instalments of a document.
#pragma once

#include "kern/dispatcher.h"

namespace vz {

// Adds the arms and supplies the document guard (Wachtsoort::document): the base invoice of
// a schedule is a pattern, not a real invoice.
void registreer_termijnen(ArmRegister& r);

// The document guard: refuses, with "Dit is de basisfactuur van een planning ...", when
// args.cardsHandle names an invoice (CardType 0) with CardStatus 5. The handle is read as
// the arms read it (a fraction cut toward zero); a text or a missing key passes. A database
// failure is its text.
Uitkomst<void> basisfactuur_bewaking(Db& db, const Json& args);

}  // namespace vz
