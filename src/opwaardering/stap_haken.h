// Work of other subsystems that upgrade steps call, handed in by whoever opens the file.
//
// The users' takeover (34 -> 35) belongs to the users subsystem; numbering a draft and
// copying a base invoice (35 -> 36) belong to sales documents and schedules. The program
// puts them in its services (`Diensten::stappen`) and hands them to every opening and
// takeover; a test builds its own. Without a hook, a step that would need it on the data at
// hand refuses with a clear message, so the upgrade rolls back and nothing is lost; on a
// database without such data the step runs as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/db.h"

namespace vz {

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

struct StapHaken {
    // Takes the older product's users (`loginusers`, `loginual`) over into `gebruikers` and
    // `rollen`; gives their number.
    std::function<Uitkomst<std::int64_t>(Db&)> gebruikers_overnemen{};
    std::function<Uitkomst<std::pair<std::int64_t, std::string>>(Db&, const ConceptnummerVraag&)> conceptnummer{};
    // A copy of a document as the base invoice of a schedule; gives the copy's handle.
    std::function<Uitkomst<std::int64_t>(Db&, std::int64_t handle, std::string_view door)> document_kopieren{};
    // Called with the temporary name just before the safety copy is written (tests stop or
    // fill the disk there).
    std::function<void(const std::string&)> voor_veiligheidskopie{};
};

}  // namespace vz
