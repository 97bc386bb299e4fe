// Work of other subsystems that two upgrade steps call, handed in by those subsystems.
//
// The users' takeover (34 -> 35) belongs to the users subsystem; numbering a draft and
// copying a base invoice (35 -> 36) belong to sales documents and schedules. Each subsystem
// sets its hook once at start-up, before any database is opened. Without a hook, a step that
// would need it on the data at hand refuses with a clear message, so the upgrade rolls back
// and nothing is lost; on a database without such data the step runs as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "db/db.h"

namespace vz {

// Takes the older product's users (`loginusers`, `loginual`) over into `gebruikers` and
// `rollen`; gives their number.
using GebruikersOvernemen = Uitkomst<std::int64_t> (*)(Db&);
void gebruikers_overnemen_zetten(GebruikersOvernemen f);

// A draft number for a scheduled invoice: (CardID, FullCardID), from the document's company,
// date, the customer's date of birth, the company's number prefix, the year and a random
// number 0..9999.
struct ConceptnummerVraag {
    std::optional<std::int64_t> bedrijf;
    std::string datum;
    std::optional<std::string> geboortedatum;
    std::string prefix;
    std::int64_t jaar = 2026;
    std::int64_t willekeurig = 0;
};
using Conceptnummer = Uitkomst<std::pair<std::int64_t, std::string>> (*)(Db&, const ConceptnummerVraag&);
// A copy of a document as the base invoice of a schedule; gives the copy's handle.
using PlanningDocumentKopieren = Uitkomst<std::int64_t> (*)(Db&, std::int64_t handle, std::string_view door);
void planning_haken_zetten(Conceptnummer nummer, PlanningDocumentKopieren kopieren);

}  // namespace vz
