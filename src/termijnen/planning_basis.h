// The base invoice of a schedule: the `cards` row (CardType 0, CardStatus 5, CardID -1, no
// shown number, no due date) from which every period's invoice is copied. It is never
// numbered, sent or counted, and it lives and dies with its schedule.
//
// Copies run over the column lists the file itself gives (pragma_table_info), so columns a
// later version adds travel along. Those names come from the file, and a taken-over file is
// outside input: each one is quoted as an identifier before it stands in a statement.
//
// Everything runs on the caller's connection under the dispatcher's database lock. The
// opdrachten open their own transaction; the helpers run inside the caller's (the upgrade
// step 35 -> 36 makes its base invoices with planning_document_kopieren).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// {schedule fields, bron | klantId (+ bedrijf)} -> {cardsHandle, klantId, planningId}: the
// schedule and its base invoice (a copy of document `bron`, else a new empty invoice for the
// customer) in one transaction.
Uitkomst<Json> planning_nieuw(Db& db, const Json& args, std::string_view door);

// A copy of the document as a base invoice, with its lines (no deduction lines) in their
// order and its totals; gives the copy's CardsHandle. Refuses a document that is gone, still
// being made, a credit note, or already a base invoice. Opens no transaction.
Uitkomst<std::int64_t> planning_document_kopieren(Db& db, std::int64_t bron, std::string_view door);

// The base invoice of the schedule.
Uitkomst<std::int64_t> planning_basisdocument(Db& db, std::int64_t planning_id);

struct PlanningVerwijderd {
    std::int64_t cards_handle = 0;  // the removed base invoice
    std::int64_t klant_id = 0;
};
// Removes the schedule and its base invoice in one transaction; invoices made for its
// periods stay.
Uitkomst<PlanningVerwijderd> planning_verwijderen(Db& db, std::int64_t planning_id);

// The customer of a document; "Dit document bestaat niet (meer)." without the row.
Uitkomst<std::int64_t> klant_van_document(Db& db, std::int64_t cards_handle);

// Recomputes the document's totals and stores them; nothing for a document without lines.
Uitkomst<void> document_totalen_opslaan(Db& db, std::int64_t cards_handle);

// Copies the lines of document `van` to document `naar` in SortOrder, UniquePK order, with new
// keys; without deduction lines when asked (and the table has them). Gives the table's columns.
Uitkomst<std::vector<std::string>> regels_kopieren(Db& db, std::int64_t naar, std::int64_t van, bool zonder_mindering);

}  // namespace vz
