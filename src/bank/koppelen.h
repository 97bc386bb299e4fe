// Linking bank transactions: a credit to an invoice (as a payment "Bank"), a debit to an
// expense (which marks it paid); undoing a link; ignoring a transaction or a counterparty's
// IBAN; and putting transactions back when their expense goes.
//
// A link and what it makes change together or not at all: each opdracht that writes more
// than one row runs in one database transaction, so there is never a payment without its
// linked transaction nor a linked transaction without its payment. A refusal leaves every
// row as it was. Database failures are "Bank: " and SQLite's text.
//
// The step that marks the expense's received e-invoices paid belongs to the expenses, which
// stand above the bank, so the callers hand it in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bank/bank.h"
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
// its inbox rows paid and the transaction processed. Inside the caller's transaction (the
// expense save, or the opdracht below).
Uitkomst<UitgaveGekoppeld> bank_koppelen_uitgave(Db& db, std::int64_t transactie, std::int64_t uitgave,
                                                 const InboxBetaald& inbox_betaald);

// Transactions processed onto the expense go back to 'nieuw' without an expense. Does
// nothing without table `banktransacties`. Inside the expense delete's transaction.
Uitkomst<void> bank_status_herstellen(Db& db, std::int64_t uitgave);

// The opdrachten. Each checks its integer arguments first ("id ontbreekt" ...).
//   bank_koppelen {id, cardsHandle}: the credit pays min(open, amount) on the invoice, dated
//     on the booking: {cardsHandle, nummer, bedrag, teveel}; the invoice goes in `documenten`.
//   bank_koppelen_uitgave {id, uitgaveId}: {uitgaveId, titel, betaaldGezet}.
//   bank_ontkoppelen {id}: removes the link and the payment it made (refused once the invoice
//     was credited); the expense stays paid. {ok: true}.
//   bank_negeren {id, aan}: ignores (aan missing or not false) or un-ignores; refused for a
//     processed transaction. {ok: true}.
//   bank_iban_negeren {iban, aan, naam}: adds the IBAN (keeping a listed one's first name)
//     unless aan is false, which removes it. {ok: true}.
Uitkomst<BankAntwoord> bank_koppelen(Db& db, const Json& args);
Uitkomst<BankAntwoord> bank_koppelen_uitgave_opdracht(Db& db, const Json& args, const InboxBetaald& inbox_betaald);
Uitkomst<BankAntwoord> bank_ontkoppelen(Db& db, const Json& args);
Uitkomst<Json> bank_negeren(Db& db, const Json& args);
Uitkomst<Json> bank_iban_negeren(Db& db, const Json& args);

// A non-negative JSON integer argument, else "<key> ontbreekt".
Uitkomst<std::int64_t> bank_arg_id(const Json& args, std::string_view sleutel);

}  // namespace vz
