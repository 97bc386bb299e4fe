// The layout of each own company: its template, accent colour and logos.
//
// Tables (all STRICT): `opmaak` (one row per company: Sjabloon, Kleur "#rrggbb" in lower
// case), `logo` (the image store shared by all companies) and `opmaaklogo` (the logos of a
// layout by place "kop"/"voet" and position, each with a printed height of 5 to 60 mm).
// A company without a layout row has the defaults: template zev, colour #1f5ea8, no logos.
//
// Logos reach documents only as data URIs in <img> elements; an SVG logo is never put into
// the page as markup, so its scripts and references never run. Logos that no layout uses
// are removed on every layout save (and with every company deletion, elsewhere).
// Everything here runs under the database state lock of its request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/opmaakstandaard.h"
#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::size_t LOGO_MAX_BYTES = 4194304;

// The layout answer {companyId, sjabloon, kleur, logos, sjablonen} of a company.
Uitkomst<Json> opmaak(Db& db, std::int64_t company);
// Saves template, colour and (when `logos` is an array) the logo rows in one transaction,
// then answers opmaak of the company.
Uitkomst<Json> opmaak_opslaan(Db& db, const Json& args);
// Stores an uploaded image (Base64) and answers {logoId, naam, src}.
Uitkomst<Json> logo_toevoegen(Db& db, std::string_view naam, std::string_view data);
// Removes every logo that no layout uses; gives how many.
Uitkomst<std::int64_t> logos_opruimen(Db& db);
// A layout's logo entry ({logoId, plek, hoogte}) as the document data shows it
// ({plek, hoogte, src, naam}), or nothing when it names no stored logo.
std::optional<Json> logo_gegevens(Db& db, const Json& entry);

// "data:<mime>;base64,<bytes>"
std::string data_uri(std::string_view mime, std::span<const std::uint8_t> bytes);

}  // namespace vz
