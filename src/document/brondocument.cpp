/*
 * Updates a draft in one statement after it became a real document, with the new status chosen by
 * a subquery on that document's type.
 */
#include "document/brondocument.h"

namespace vz {

Uitkomst<void> brondocument_status(Db& db, std::int64_t bron, std::int64_t nieuw, std::string_view gebruiker) {
    auto s = db.prepare(
        "UPDATE cards SET CardStatus = CASE (SELECT n.CardType FROM cards n WHERE n.CardsHandle = ?2) WHEN ?4 THEN ?5 "
        "ELSE ?6 END,\n"
        "                GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?3\n"
        "         WHERE CardsHandle = ?1 AND CardType = ?7");
    if (!s) return fout(s.error());
    // Bound in order to ?1 through ?7. The new card must already be stored: without it the CASE
    // compares NULL and ends at ELSE, status 2.
    s->binden(bron, nieuw, gebruiker, std::int64_t{0}, std::int64_t{14}, std::int64_t{2}, std::int64_t{3});
    return s->uitvoeren();
}

}  // namespace vz
