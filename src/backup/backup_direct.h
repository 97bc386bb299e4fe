// The direct commands of the backup page: backup_instellingen, backup_opslaan, backup_nu and
// backup_kies_map. Each reads its arguments, checks the right "beheer" where it changes
// something, refuses on a computer without a database of its own, and hands over to the
// backup module.
#pragma once

#include "platform/direct.h"

namespace vz {

void registreer_direct_backup(DirectRegister& r);

}  // namespace vz
