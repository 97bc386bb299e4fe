// The six document templates built into the program.
//
// They are fixed: never stored in the database, never changed by users. A company chooses
// one of them (or an own copy, see eigen_sjablonen.h); own templates start as a copy of
// one. Each lays out the document data on A4 in the document's own language; the fixed
// words come from the data, so one template serves Dutch, English and German documents.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kern/taal.h"

namespace vz {

struct IngebouwdSjabloon {
    std::string_view id;
    Drietal naam;
    Drietal omschrijving;
    std::string_view html;
};

// The table in its fixed order; the first row (zev) is the default.
std::span<const IngebouwdSjabloon> ingebouwde_sjablonen();
// The row whose id equals the text byte for byte; any other text gives zev.
const IngebouwdSjabloon& ingebouwd_sjabloon(std::string_view id);
// True when the text is exactly one of the six ids.
bool is_ingebouwd_id(std::string_view id);

}  // namespace vz
