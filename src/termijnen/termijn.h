// The instalments of one document: the stored rows with the invoice made from each, the
// document that holds the schedule with its totals, and the label of an instalment.
//
// A quote (CardType 1) or order confirmation (4) is invoiced in parts ("facturen"): every
// instalment becomes an invoice of its own and the rest becomes the final invoice. On an
// invoice (0) the schedule is a payment schedule ("betaalschema") that is only printed.
//
// The state of an instalment is never stored; it follows from its invoice on every read:
//   open         no invoice row (never made, or discarded: the foreign key clears the link),
//                or that invoice is credited (CardStatus 4);
//   invoiced     the invoice exists and is not credited (`vast`: kind, value and VAT choice
//                can no longer change);
//   being created  invoiced, and the invoice is listed in `cardsindemaak`;
//   final        invoiced and not being created.
//
// The readers only read, on the caller's connection, under the state lock the dispatcher
// holds; a caller that writes reads them inside its own transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "verkoop/berekening.h"

namespace vz {

// The invoice made for an instalment, as far as the schedule needs it.
struct TermijnFactuur {
    std::int64_t cards_handle = 0;
    std::string nummer;  // FullCardID, else CardID as text
    std::string datum;   // CardDatum; empty when NULL
    std::int64_t status = 0;
    double excl = 0;  // the invoice's stored totals
    double incl = 0;
    double open = 0;  // Openstaand of factuurstand; 0 without a row
    bool in_de_maak = false;
};

// One instalment: a stored row (with an id), or one being saved (without).
struct TermijnRij {
    std::optional<std::int64_t> termijn_id;
    std::int64_t volgorde = 0;
    std::string omschrijving;
    std::string soort;  // "percentage", "bedrag" or "rest"
    std::optional<double> waarde;
    bool incl_btw = false;
    std::optional<std::string> datum;
    std::optional<TermijnFactuur> factuur;  // the invoice row exists

    bool is_rest() const { return soort == "rest"; }
    bool gecrediteerd() const { return factuur && factuur->status == 4; }
    // Invoiced, also while the invoice is being created: the `vast` flag.
    bool gefactureerd() const { return factuur && factuur->status != 4; }
    // Invoiced and saved.
    bool definitief() const { return gefactureerd() && !factuur->in_de_maak; }
};

// The document that holds a schedule.
struct TermijnDocument {
    std::int64_t cards_handle = 0;
    std::int64_t card_type = 0;
    std::int64_t klant_id = 0;
    std::optional<std::int64_t> company_id;
    std::string nummer;
    std::int64_t taal = 1;  // LanguageID; NULL, 0 or negative read as 1
    bool in_de_maak = false;
    DocumentTotalen totalen;
    bool regels_incl = false;
    bool verlegd = false;
    bool vrijgesteld = false;

    bool zonder_btw() const { return verlegd || vrijgesteld; }
    // A quote or order confirmation: instalments become invoices.
    bool facturen() const { return card_type == 1 || card_type == 4; }
};

// "Dit document bestaat niet (meer)." in the thread's language.
std::string document_bestaat_niet();

// The stored instalments of a document in Volgorde order; none gives an empty list.
Uitkomst<std::vector<TermijnRij>> termijnrijen_lezen(Db& db, std::int64_t handle);

// The document with its totals from the totals engine; a missing document gives
// document_bestaat_niet().
Uitkomst<TermijnDocument> termijn_document_lezen(Db& db, std::int64_t handle);

// The label to show: the trimmed stored label, else "Termijn {n}" with n the row's Volgorde,
// else for the rest "Eindnota" (facturen) or "Rest" ("Remainder" in English). Thread's language.
std::string termijn_omschrijving(const TermijnRij& rij, bool facturen);

// The open amount of a document from `factuurstand`, 0 when the view has no row. Both keys
// are bound so that SQLite sums only that document's payments instead of building the view
// over every document.
Uitkomst<double> openstaand_lezen(Db& db, std::int64_t klant_id, std::int64_t handle);

}  // namespace vz
