// The opdracht arms of payments (betaling_registreren, betaling_verwijderen, betalingen) and of
// the Mollie payment links (mollie, mollie_opslaan, mollie_testen, betaallinks, betaallink_maken,
// betaallink_intrekken, mollie_bijwerken), and of the reminders (herinneringen, herinnering_schema,
// herinnering_schema_opslaan, herinnering_standaardteksten, herinnering_brief,
// herinnering_registreer).
#pragma once

#include "kern/dispatcher.h"

namespace vz {

void registreer_betalingen(ArmRegister& r);

}  // namespace vz
