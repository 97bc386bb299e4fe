// Documents in creation: listing them and throwing one away; and deleting a saved invoice for
// good.
//
// A new document is written to `cards` at once and stays "in creation" while it has a row in
// `cardsindemaak`. When its maker cancels, or the program starts again (no session survives a
// restart), such a document is discarded. A document that already has a payment or an entry
// in its action log is never discarded: it stays in creation until its maker saves it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "db/staat.h"

namespace vz {

// Every row of `cardsindemaak` as (CardsHandle, Sessie), in ascending CardsHandle order.
Uitkomst<std::vector<std::pair<std::int64_t, std::string>>> onaf_documenten_lijst(Db& db);

struct Weggegooid {
    std::int64_t klant_id = 0;
    std::optional<std::int64_t> uit_offerte;  // the quote the document was being made from
};

// In one transaction: when the document is in creation and has no payments and no action-log
// rows, deletes its lines, its `cardsindemaak` row and the document, in that order, and gives
// its customer and source quote. Any other document is left unchanged (nothing is given).
// A database error rolls back and gives SQLite's text.
Uitkomst<std::optional<Weggegooid>> factuur_weggooien(Db& db, std::int64_t cards_handle);

// Discards the documents in creation whose session is gone (onaf_documenten_opruimen with the
// two above). Every opdracht that makes a document runs it first, without the state lock.
void verlaten_documenten_opruimen(DatabaseStaat& staat);
// ---- deleting a saved invoice ---------------------------------------------------------------
//
// An invoice may go only while the books stay whole: not sent (unless sent invoices may be
// changed), the newest invoice, nothing being made from it, no open payment link, not deducted
// on another invoice. Its credit notes go with it; deleting a credit note that credited the
// whole rest opens its invoice again.

struct WisUitkomst {
    std::int64_t cards_handle = 0;
    std::string nummer;
    std::int64_t klant_id = 0;
    bool is_credit = false;
    std::vector<std::string> credits;     // shown numbers of the credit notes deleted with it
    std::optional<std::string> origineel;  // the credited invoice's number, while it exists
    std::vector<std::int64_t> gewist;      // credit notes first, the document last
    // For the delete step.
    std::vector<std::int64_t> credit_handles;
    std::optional<std::int64_t> origineel_handle;
    bool origineel_herstellen = false;
};
Json factuur_wissen_uitkomst(const WisUitkomst& w);

// Every check; changes nothing.
Uitkomst<WisUitkomst> factuur_wissen_controle(Db& db, std::int64_t cards_handle);
// The checks again and the delete, in one transaction; `door` is stored on a reopened invoice.
Uitkomst<WisUitkomst> factuur_wissen(Db& db, std::int64_t cards_handle, std::string_view door);

}  // namespace vz
