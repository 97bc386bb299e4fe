// The bank opdrachten' shared pieces: what a bank opdracht answers, and the small helpers.
//
// Each bank opdracht is declared on its own (bank/arms_bank.cpp) and runs under the state lock
// for the whole call. The answer of those that change payments carries, beside the JSON for
// the screen, what changed, so that the arm can announce it: the invoices whose payments
// changed (with their customers) and the expenses that changed.
//
// The two expense opdrachten fail with "onbekende opdracht " and the name while the expense
// module has not handed over its services (bank/uitgavediensten.h). A database failure
// anywhere in the bank reaches the screen as "Bank: " and SQLite's own text, the same in every
// language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "kern/diensten.h"

namespace vz {

struct BankAntwoord {
    Json waarde;
    std::vector<std::pair<std::int64_t, std::int64_t>> documenten;  // (cardsHandle, klantId)
    std::vector<std::int64_t> uitgaven;                             // expense ids
};

// bank_opslaan {transacties}: the bookings of one Ponto fetch, each {id, rekening, datum,
// bedrag, valuta, naam, iban, bic, omschrijving}. An element without a text `id`, without a
// real date "YYYY-MM-DD" in `datum` (not trimmed) or without a JSON number `bedrag` is left out
// silently. Answers {nieuw, al, dubbel} of the store and `ontvangen`, the array's length.
Uitkomst<Json> bank_opslaan(Db& db, const Json& args);

// One stored transaction as the linking opdrachten read it.
struct TransactieStand {
    std::string status;
    double bedrag = 0;
    std::string datum;
    std::optional<std::int64_t> cards_handle;
    std::optional<std::int64_t> betaling_id;
};
// No row gives "This transaction no longer exists."; a database failure gives bank_fout.
Uitkomst<TransactieStand> bank_transactie_lezen(Db& db, std::int64_t id);

// "Bank: " followed by the database's text.
std::string bank_fout(std::string_view databasetekst);

// A currency code trimmed and upper-cased, "EUR" when empty.
std::string valuta_of_eur(std::string_view valuta);

// Every Unicode white-space character removed, the rest upper-cased: the one form in which
// the bank stores and compares IBANs and own accounts.
std::string iban_normaliseren(std::string_view tekst);

// An amount typed as text, "," and "." each possibly the decimal mark or the grouping mark:
// white space and euro signs dropped; with both, the later one is the decimal mark; a lone
// "," is one; a lone "." is one only when it occurs once with one or two characters after it.
// Nothing when the rest is no finite decimal number ("1.234,56" and "1,234.56" give 1234.56,
// "1.234" gives 1234, "€ 99" gives 99).
std::optional<double> bedrag_tekst_lezen(std::string_view tekst);

// The searches of the linking dialog {zoek}: the first 50 open invoices (for a credit) or
// unlinked expenses (for a debit), newest first, whose number or title, or customer or
// supplier, contains the text (case-folded), or whose amount equals the text read as an
// amount (for expenses with every "-" dropped first). An empty text takes every candidate.
Uitkomst<Json> bank_facturen(Db& db, const Json& args);
Uitkomst<Json> bank_uitgaven(Db& db, const Json& args);

}  // namespace vz
