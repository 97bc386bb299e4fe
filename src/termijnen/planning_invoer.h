// The schedule fields that creating and changing a schedule share: read from the opdracht's
// arguments, defaults applied, checked in a fixed order. The first failing check is the one
// message; nothing here touches the database.
//
// Texts are trimmed of Unicode white space at both ends and counted in characters. A "JSON
// integer" is a number without fraction or exponent that fits a signed 64-bit number: 2.5,
// 2.0 and the text "3" are none, and for `elke` and `vooraf` silently give the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kern/uitkomst.h"
#include "termijnen/planning.h"

namespace vz {

struct PlanningInvoer {
    std::string naam;     // 1..80 characters
    std::string eenheid;  // "dag", "week", "maand" or "jaar"
    std::int64_t elke = 1;
    Datum volgende{};  // the first day of the next (for a new schedule: the first) period
    std::optional<Datum> eind_datum;
    std::optional<std::int64_t> max_aantal;  // 1..9999
    std::int64_t vooraf = 0;                 // 0..365
    std::string opmerkingen;                 // at most 1000 characters
    bool achteraf = false;
};

Uitkomst<PlanningInvoer> planning_invoer_controleren(const Json& args);

// A JSON integer, or a text that is (after trimming) an optional sign and digits within the
// signed 64-bit range; anything else is none.
std::optional<std::int64_t> geheel_getal_lezen(const Json& waarde);
// "opmerkingen" trimmed; empty when absent or not a text.
std::string opmerkingen_lezen(const Json& args);
// "De einddatum is geen geldige datum." in the thread's language.
std::string einddatum_ongeldig();

}  // namespace vz
