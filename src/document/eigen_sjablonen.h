// The users' own document templates (table `sjabloon`) and how a template id resolves.
//
// Template ids are texts compared byte for byte: the six built-in ids (ingebouwd.h) and
// "eigen-<SjabloonID>" for an own template. An own template starts as a copy of a built-in
// one (its `Basis`), is edited in the template screen, and may be chosen by companies in
// their layout. Deleting it points those companies back to its base in the same
// transaction. Every operation here runs under the database state lock of its request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// The number of an own id: "eigen-" followed by an optional sign and decimal digits within
// the signed 64-bit range ("eigen-007" and "eigen-+7" are 7); anything else is nothing.
std::optional<std::int64_t> eigen_sjabloon_id(std::string_view s);

struct GevondenSjabloon {
    std::string id;  // the id under which the source was really found
    std::string naam;
    std::string html;
};

// The template source for an id; an own id without a row, an unreadable table or any other
// text falls back to the built-in template (zev for unknown ids). Never fails.
GevondenSjabloon sjabloon_bron(Db& db, std::string_view id);

// The template list: the six built-in entries in fixed order, then the own ones by name.
// Never fails (an unreadable table leaves the own entries out).
Json sjablonen_en_documenten(Db& db);

// The document a template screen previews: the latest invoice (not a scheduled one), else
// the latest quote, of the company or of any company. Nothing when there is none.
Uitkomst<std::optional<Json>> voorbeeld_document(Db& db, std::optional<std::int64_t> company);

// The handlers of the template opdrachten; messages in the thread's language.
Uitkomst<Json> sjablonen_overzicht(Db& db);
Uitkomst<Json> sjabloon_lees(Db& db, std::string_view id);
Uitkomst<Json> sjabloon_opslaan(Db& db, const Json& args);
Uitkomst<Json> sjabloon_verwijderen(Db& db, std::string_view id);

// The largest template text that is accepted, in bytes.
inline constexpr std::size_t SJABLOON_MAX_BYTES = 2097152;

}  // namespace vz
