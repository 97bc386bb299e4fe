// The expense proposal for a debit: a new expense form filled in from a bank transaction that
// belongs to no expense yet, for the expense window to open unsaved.
//
// The supplier is the customer whose bank account is the counterparty's IBAN (compared as
// the bank compares IBANs: without any white space, upper case; the highest KlantID among
// several). Its newest expense line gives the cost centre, the VAT rate and whether the VAT
// is deductible; an exempt company books without VAT. The one line's price excluding VAT is
// worked back from the paid amount so that the line gives back that amount to the cent. The
// form carries the transaction's id under `bankTransactie`: saving it links the debit in the
// same database transaction. Nothing is written here.
#pragma once

#include "bank/uitgavediensten.h"
#include "db/db.h"

namespace vz {

// bank_uitgave_voorstel {id}: the form, or "id ontbreekt", the missing-transaction text,
// "Only a debit that has not been processed yet.", the form builder's own message, or a
// "Bank: " database failure.
Uitkomst<Json> bank_uitgave_voorstel(Db& db, const Json& args, const UitgaveDiensten& diensten);

}  // namespace vz
