// Legacy API keys out of the database file.
//
// Three upgrade steps copy an API key of the older product into a column
// `SleutelUitVeldorix` (Mollie settings, Peppol per company, the web shop), because the
// credential store cannot take part in the upgrade's transaction. Right after the upgrade has
// committed, this moves each such key into the credential store of this computer, under the
// target name its module reads ("VELDORIX ZEV Mollie <SleutelID>" and so on), and sets the
// column to NULL. A key whose save fails stays in the column, so it is never lost and the
// next opening tries again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"

namespace vz {

// Saves one secret under a target name (the credential store's `sleutelbos_bewaren`).
using SleutelBewaren = std::function<Uitkomst<void>(std::string_view doel, std::string_view geheim)>;

struct SleutelVerhuizing {
    std::int64_t verhuisd = 0;
    std::vector<std::string> fouten;  // one text per key that stayed in the database
};

// Moves every legacy key; a database error ends it with that error (keys already moved stay
// moved: each move is its own statement).
Uitkomst<SleutelVerhuizing> oude_sleutels_naar_kluis(Db& db, const SleutelBewaren& bewaren);

}  // namespace vz
