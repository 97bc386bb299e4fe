// The report opdrachten: turnover per month, customer and product, profit and loss, the
// receivables and the payments. Each starts with rapport_kop and answers the common keys
// plus its own; the screen makes the totals. Nothing here writes.
#pragma once

#include <string_view>

#include "db/db.h"

namespace vz {

class ArmRegister;

Uitkomst<Json> rapport_omzet(Db& db, const Json& args);
Uitkomst<Json> rapport_klanten(Db& db, const Json& args);
Uitkomst<Json> rapport_producten(Db& db, const Json& args);
Uitkomst<Json> rapport_winst(Db& db, const Json& args);
Uitkomst<Json> rapport_betalingen(Db& db, const Json& args);
// The receivables as at the database's local today, or as at `peildatum` ("%Y-%m-%d").
Uitkomst<Json> rapport_debiteuren(Db& db, const Json& args);
Uitkomst<Json> rapport_debiteuren_op(Db& db, const Json& args, std::string_view peildatum);

// The report arms and the dashboard arm.
void registreer_rapportages(ArmRegister& r);

}  // namespace vz
