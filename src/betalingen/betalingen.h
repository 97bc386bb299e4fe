// Payments on invoices and the payment methods.
//
// A payment is one row of `cardpayments`: the invoice, a positive amount in the invoice's
// currency, the method as a short text ('' when none) and the date (NULL only in taken-over
// data). A row with `CreditCardsHandle` set is the deduction a credit note made; the sales
// documents write and remove those, never this module. Whether an invoice is paid, partly paid
// or open is never stored: the view `factuurstand` computes it from the payments, so registering
// or deleting a payment is all it takes to change what every screen, reminder and report shows.
//
// `betaalwijzen` holds the methods (unique without regard to case, trimmed, 1 to 50 characters)
// with at most one default; registering a payment with a method makes that method the default,
// so the default is the method used last. Other writers (bank linking with "Bank", payment links
// with "Mollie") add their name without touching the default.
//
// The three operations answer the payments overview (`BetalingenOverzicht`):
//   {factuur: {cardsHandle, nummer, datum, klant, klantId, totaal, voldaan, doorKlant,
//              datumBetaald, valuta, openstaand, status},
//    betalingen: [{id, datum, bedrag, via, creditfactuur}], wijzen: [...], standaard, nietBetaalbaar}
// or one message text in the thread's language. The changing two run in one transaction of
// their own (a savepoint inside a caller's transaction): a refusal or failure writes nothing.
//
// The caller holds the connection (under the database state lock); the transaction makes the
// read of the outstanding amount, the checks and the insert one step, so two sessions paying
// the same amount at once cannot both succeed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <vector>

#include "db/db.h"

namespace vz {

// Amount tolerances shared by every payment writer: an outstanding amount below this counts as
// nothing; two amounts closer than HALVE_CENT are equal.
inline constexpr double NIETS_OPEN = 0.00999;
inline constexpr double HALVE_CENT = 0.005;

// What betaalstand_lezen reads of one document through `factuurstand`.
struct Betaalstand {
    std::optional<std::int64_t> klant_id;
    std::int64_t soort = 0;   // CardType: 0 is an invoice
    std::int64_t status = 0;  // the status the view computes
    double openstaand = 0;
};

// The open amount `factuurstand` gives the document of alias `a` (a row of `cards`), as one SQL
// expression that sums that document's payments alone (the index cardpayments_stand): for the
// lists that read many documents across customers, where the view would first group every
// document of the file. The same rule as the view's: nothing for a document other than an
// invoice, for status 4 (credited) or 5 (scheduled) and below NIETS_OPEN, else the rest rounded
// to four places.
std::string openstaand_sql(std::string_view a);

// The invoices that may be open, as a JSON array of handles in handle order: each invoice's
// total less its payments, the invoices walked through their index (cards_bank_open) beside
// their paid sums in the same order (betaalsommen_lezen, verkoop/betaalsommen.h) instead of
// one look-up of the payments per invoice. A first choice only,
// a little wider than the rule (a thousandth of a cent below NIETS_OPEN, credited and scheduled
// invoices left out, a value that is no number kept): the open amount itself, and whether it
// counts, is for the caller to read from the database for these handles.
Uitkomst<std::string> mogelijk_open_facturen(Db& db);
// The same walk in parts: at most `aantal` invoices (-1: all) from handle `vanaf` on, the ones
// that may be open in handle order and the last handle walked (nothing when none was left), so
// that a caller can let go of the database between parts. From the lowest handle with no limit
// it is the whole walk.
struct MogelijkOpenDeel {
    std::vector<std::int64_t> handles;
    std::optional<std::int64_t> laatste;
    std::int64_t gelezen = 0;  // invoices walked
};
Uitkomst<MogelijkOpenDeel> mogelijk_open_facturen_deel(Db& db, std::int64_t vanaf, std::int64_t aantal);
// Handles as the JSON array text that the statements read with json_each.
std::string handles_json(const std::vector<std::int64_t>& handles);

// "This invoice no longer exists." in the thread's language.
std::string factuur_weg_tekst();

// One join of `cards` and `factuurstand`; no row gives "This invoice no longer exists.".
Uitkomst<Betaalstand> betaalstand_lezen(Db& db, std::int64_t cards_handle);

// The first reason why no payment can be registered on the document, or nothing. A database
// failure of the in-creation lookup is the failure.
Uitkomst<std::optional<std::string>> betaalbaar_controleren(Db& db, std::int64_t cards_handle, const Betaalstand& stand);

struct Betaalwijzen {
    std::vector<std::string> namen;  // ordered by name without regard to case
    std::optional<std::string> standaard;
};
Uitkomst<Betaalwijzen> betaalwijzen_lezen(Db& db);

// The opdrachten. `args` are the request's JSON arguments, handed over unchanged.
//   betaling_registreren: {cardsHandle, datum?, bedrag?, via?}
//   betaling_verwijderen: {cardsHandle, id}
//   betalingen:           the overview of one document (any kind; a quote answers with its
//                         refusal in nietBetaalbaar)
Uitkomst<Json> betaling_registreren(Db& db, const Json& args);
Uitkomst<Json> betaling_verwijderen(Db& db, const Json& args);
Uitkomst<Json> betalingen(Db& db, std::int64_t cards_handle);

}  // namespace vz
