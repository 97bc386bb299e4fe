// The bank transaction store: every booking the program knows, without duplicates.
//
// Table `banktransacties` holds one row per booking: a unique reference of its source ("PT-"
// and the Ponto id, the bank's reference in a CAMT file, or a taken-over legacy reference), the
// own account, the booking date ("YYYY-MM-DD"), the signed amount (above 0 money in), the
// currency, the counterparty's name, IBAN and BIC, the description, a status ('nieuw',
// 'verwerkt', 'genegeerd') and, once processed, its link to an invoice (with the payment the
// link made) or to an expense. Deleting that payment anywhere puts the row back to 'nieuw'
// (the table's trigger on `cardpayments`).
//
// banktransacties_opslaan is the only writer of new rows at run time. One booking often
// arrives twice: once from a CAMT file and once through Ponto, under different references. So
// a booking is left out when
//   - a row with its reference is stored, or an earlier booking of the same list had it
//     (counted as `al`); or
//   - a stored row of the same own account has its duplicate key (account, date, whole cents,
//     counterparty IBAN) and has not yet stood for an earlier booking of the list (`dubbel`).
// Each stored row stands for at most one incoming booking, the earliest in list order, and a
// stored row whose reference is among the incoming ones never stands for another (re-importing
// a file gives only `al`). Name, description, currency and BIC take no part in the key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/db.h"

namespace vz {

// One booking as the store receives it. The caller has trimmed, cut and normalised the texts
// (accounts and IBANs without white space, upper case; currency upper case, "EUR" when none);
// the store compares them exactly as given.
struct BankTransactie {
    std::string referentie;  // not empty
    std::string rekening;
    std::string datum;  // "YYYY-MM-DD", a real day
    double bedrag = 0;
    std::string valuta = "EUR";
    std::string naam;
    std::string iban;
    std::string bic;
    std::string omschrijving;
};

struct OpslagUitkomst {
    std::int64_t nieuw = 0;   // inserted
    std::int64_t al = 0;      // reference already stored (or earlier in the list)
    std::int64_t dubbel = 0;  // the same booking stored under another reference
    std::map<std::string, std::int64_t> per_rekening;  // own account -> new rows (only accounts with some)
};

// The duplicate key as one text: account, date, whole cents (geld.h: the amount's decimal form
// rounded half away from zero) and IBAN, separated by NUL bytes.
std::string dubbel_sleutel(const BankTransactie& t);

// Stores the list in one database transaction of its own: all or nothing, nieuw + al + dubbel
// equal to the list's length. New rows get status 'nieuw', no links and `OpgehaaldOp` the local
// date-time. A booking without a real date, or any database failure, fails the whole call with
// "Bank: " and the reason; nothing of the list is stored then. The caller holds the connection
// and has no transaction open.
Uitkomst<OpslagUitkomst> banktransacties_opslaan(Db& db, const std::vector<BankTransactie>& lijst);

}  // namespace vz
