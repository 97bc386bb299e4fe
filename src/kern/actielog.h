// The document action log: what happened to a document after it was made.
//
// Each action (printed, saved as PDF, mailed, sent over Peppol, reminded, paid by link,
// approved online ...) is one row of the legacy table cardactionlog, which the document
// screen shows as the document's history. For the four output kinds the document also
// carries a summary in cards.UitvoerNaar ("Print, PDF, Email, PEPPOL" or part of it, always
// in that order) so lists can show at a glance what was already sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Categories of cardactionlog.
enum ActieSoort : std::int64_t {
    ACTIE_HERINNERING = 1,
    ACTIE_AANMANING = 2,
    ACTIE_INGEBREKESTELLING = 3,
    ACTIE_OPGESLAGEN = 4,
    ACTIE_AFGEDRUKT = 5,
    ACTIE_PDF = 6,
    ACTIE_EMAIL = 7,
    ACTIE_AANGEMAAKT = 8,
    ACTIE_BETAALLINK = 9,
    ACTIE_GEKOPIEERD = 10,
    ACTIE_PEPPOL = 11,
    ACTIE_ONLINE_AKKOORD = 12,
};

// Writes one row (texts trimmed and cut to 250, 10 and 200 characters; the time is now in
// local time as a day number) and, for the output kinds, refreshes UitvoerNaar. Opens no
// transaction of its own: callers that log several documents wrap them in theirs.
Uitkomst<void> actie_loggen(Db& db, std::int64_t cards_handle, std::int64_t categorie, std::string_view omschrijving,
                            std::string_view extra_info, std::string_view door);

// The SQL expression of the summary for the document whose CardsHandle is the SQL
// expression `kolom` (a fixed column name of the caller, never outside input).
std::string uitvoer_naar_sql(std::string_view kolom);

}  // namespace vz
