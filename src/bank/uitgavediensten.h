// What the bank's expense opdrachten need of the expenses, which stand above the bank.
//
// Linking a debit to an expense marks the received e-invoices booked on it paid, and the
// expense proposal for a debit starts from the expense window's new form and prices its line
// with the expenses' price search. Those services live in the expense module, which includes
// the bank (saving an expense links its debit). So the expense module provides them and the
// program puts them in its services (Diensten::uitgaven). Without them the two bank
// opdrachten that need them answer as unknown names.
#pragma once

#include <cstdint>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

struct UitgaveDiensten {
    // Marks the received e-invoices booked on the expense paid (dated today unless paid already).
    Uitkomst<void> (*inbox_betaald)(Db& db, std::int64_t uitgave) = nullptr;
    // The window's form of a new expense {uitgave, regels, bijlagen, keuzes}.
    Uitkomst<Json> (*nieuw_formulier)(Db& db) = nullptr;
    // The unit price excluding VAT, 4 decimals, that gives back the line's cents excluding and
    // including VAT at the rate: (rate in percent, amount excluding VAT, VAT amount).
    double (*prijs_excl)(double percentage, double bedrag_excl_btw, double btw_bedrag) = nullptr;
};

}  // namespace vz
