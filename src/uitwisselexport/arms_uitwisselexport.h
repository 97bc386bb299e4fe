// The export opdrachten: export (one list as a workbook model) and export_keuzes (the
// choices of the export tab). Both read under the state lock; the gate's export rule has
// already judged the caller's rights before an arm runs.
#pragma once

namespace vz {

class ArmRegister;

void registreer_uitwisselexport(ArmRegister& r);

}  // namespace vz
