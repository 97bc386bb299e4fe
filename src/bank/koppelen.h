// Linking a bank debit to an expense, and undoing those links when the expense goes.
//
// The bank group sits below the expenses, so the step that marks the expense's received
// e-invoices paid (the purchase side's inbox link) is handed in by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct UitgaveGekoppeld {
    std::string titel = {};
    bool nieuw_betaald = false;
};

// Marks the inbox rows of the expense paid (as paid, dated today unless paid already).
using InboxBetaald = std::function<Uitkomst<void>(Db&, std::int64_t uitgave)>;

// Links the debit to the expense: refuses a transaction that is not there, already
// processed, or not a debit, and an expense that is not there; then sets the expense paid,
// its inbox rows paid and the transaction processed. Inside the caller's transaction.
Uitkomst<UitgaveGekoppeld> bank_koppelen_uitgave(Db& db, std::int64_t transactie, std::int64_t uitgave,
                                                 const InboxBetaald& inbox_betaald);

// Transactions processed onto the expense go back to 'nieuw' without an expense. Does
// nothing without table `banktransacties`.
Uitkomst<void> bank_status_herstellen(Db& db, std::int64_t uitgave);

}  // namespace vz
