// The import opdrachten that read the database: import_controle (the dry run) and
// import_uitvoeren (the import, with one change notice after success: "product" for a
// products import, else "klant"). Both hold the state lock for the whole opdracht.
#pragma once

namespace vz {

class ArmRegister;

void registreer_uitwisselimport(ArmRegister& r);

}  // namespace vz
