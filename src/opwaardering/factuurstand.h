// The view factuurstand: per document what has been paid, what is still open, whether it
// counts as paid and the status to show. Every module reads the paid state and the open amount
// of a document from it instead of summing payments itself.
//
// It is created only by upgrade steps, in three generations:
//   - step 2->3: payments tell a credit settlement by CreditMasterID;
//   - step 8->9: the same view on CreditCardsHandle;
//   - step 35->36: the final form, which treats status 5 (scheduled) like 4 (credited): such a
//     document is never open and never paid.
// Each text is the bare CREATE VIEW statement; the caller drops an older view first.
//
// KlantID stands before CardsHandle in the grouping on purpose: SQLite can then push a
// condition "KlantID = ?" on the view into the grouped query and sum only that customer's
// payment rows; otherwise every question would sum all payments.
#pragma once

#include <string>

namespace vz {

std::string factuurstand_sql_v3();
std::string factuurstand_sql_v9();
// The final form (schema version 36 and later).
std::string factuurstand_sql();

}  // namespace vz
