// Packing slips, warehouse slips and work slips: their print settings, the documents a run of
// slips can be made of, and the opdrachten of the packing slip screen.
//
// The settings hold for everybody who works with the database and live in the one-row tables
// `reportsettings` (order of the lines, location column, tick boxes) and `config` (copies).
// The work slip has no stored settings; its fixed values are answered beside the others so
// that every kind of slip has the same keys.
//
// Readers and writers run on the caller's connection under the database state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/db.h"
#include "etiketten/pakbonvolgorde.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

struct PakbonInstelling {
    PakbonVolgorde sortering = PakbonVolgorde::volgorde;
    bool locatie = true;
    bool vierkant = false;  // packing slip (and work slip) only
    int kopieen = 1;        // 1 to 20
};

struct PakbonInstellingen {
    PakbonInstelling pakbon, magazijnbon, werkbon;
};

// An order by its exact name (case-sensitive); any other value is none.
std::optional<PakbonVolgorde> pakbon_volgorde_van_naam(const Json& naam);

// The stored settings; what cannot be read takes its default. Never fails.
PakbonInstellingen pakbon_instellingen_lezen(Db& db);

// The reply {pakbon: {sortering, locatie, vierkant, kopieen}, magazijnbon: {sortering,
// locatie, kopieen}, werkbon: {…}} with the orders by name.
Json pakbon_instellingen_json(const PakbonInstellingen& i);

// Writes the keys of {pakbon, magazijnbon} that hold a value of the right kind (an order by
// its exact name, a boolean, an integer for the copies, clamped to 1 to 20), one column at a
// time, and answers the settings read back. The first write that fails ends it with the
// database's text; the writes before it stay.
Uitkomst<Json> pakbon_instellingen_opslaan(Db& db, const Json& args);

// The customer of a document and that customer's documents that can go on a slip (invoices,
// credit notes, quotes and order confirmations; not the base invoice of a recurring schedule
// nor a document still being created): {klantId, klant, documenten: at most 200, newest
// first}. Kind names follow the request's language.
Uitkomst<Json> pakbon_documenten(Db& db, std::int64_t cards_handle);
// Its two statements: the newest 200 documents of customer ?1 with their line count, and the
// displayed status with its name of customer ?1's documents ?2 … ?201 (handle, status, name).
inline constexpr int PAKBON_HOOGUIT_DOCUMENTEN = 200;
extern const std::string_view PAKBON_DOCUMENTEN_SQL;
std::string_view pakbon_status_sql();

// The arms pakbon_documenten, pakbon_instellingen, pakbon_instellingen_opslaan and pakbon_html.
void registreer_pakbon(ArmRegister& r);

}  // namespace vz
