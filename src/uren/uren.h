// The readers and checks every hours opdracht shares (entries, trips, timers, settings and
// the projects that are saved beside them), and the module's own time texts.
//
// A key that is missing counts as JSON null. A whole number is a JSON number written without
// fraction or exponent that fits a signed 64-bit integer: 90.0 and 1e2 are not whole numbers.
// Every message is a text in the thread's language; a database failure that a handler does not
// translate itself is `uren_fout` of the database's own text.
//
// Moments: the saves stamp `GewijzigdOp` with the local time of the moment they are handed
// (Unix seconds, from the services' clock), never with the database's own 'now', so that a
// test pins the time and the time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

class Db;

// "Deze medewerker bestaat niet (meer)." and its translations.
extern const Drietal MEDEWERKER_WEG;
// "Kies eerst een klant." and its translations.
extern const Drietal KIES_KLANT;

// "Uren en ritten: " (in the thread's language) followed by the database's text.
std::string uren_fout(std::string_view db_tekst);

// The text under `sleutel` when it is a JSON string, else ""; trimmed of Unicode white space;
// longer than `max` characters: "Tekst te lang (hooguit {n} tekens).".
Uitkomst<std::string> uren_tekst_arg(const Json& args, std::string_view sleutel, std::size_t max);

// An optional rate: null or missing gives none; a JSON number of at least 0 gives it as a
// real; anything else (negative, text, boolean, array, object) gives "Een tarief moet een
// bedrag van 0 of meer zijn.".
Uitkomst<std::optional<double>> uren_tarief_arg(const Json& args, std::string_view sleutel);

// An optional product: a whole number above 0 naming a product gives it; anything else,
// also a product that does not exist, gives none. Only a database failure is a failure.
Uitkomst<std::optional<std::int64_t>> uren_product_arg(Db& db, const Json& args, std::string_view sleutel);

// The value when it is a JSON number (whole or not).
std::optional<double> uren_getal_arg(const Json& args, std::string_view sleutel);

// The value when it is a whole number.
std::optional<std::int64_t> uren_geheel_arg(const Json& args, std::string_view sleutel);

// The value when it is a whole number above 0 (`id`, `klantId`, ...).
std::optional<std::int64_t> uren_id_arg(const Json& args, std::string_view sleutel = "id");

// The whole numbers of the array under `sleutel`, in array order; other elements are skipped; no
// array: none.
std::vector<std::int64_t> uren_ids_arg(const Json& args, std::string_view sleutel);

// The value when it is a JSON boolean, else `standaard`.
bool uren_vlag_arg(const Json& args, std::string_view sleutel, bool standaard);

// `soort`: "uur" or "uren" give "uren", "rit" or "ritten" give "ritten"; anything else is
// answered with "soort: uur of rit" (the same in every language).
Uitkomst<std::string_view> uren_soort_tabel(const Json& args);

// `datum` trimmed: exactly "YYYY-MM-DD" naming a real day of the calendar (2024-02-30 is
// none), else "Vul een geldige datum in.".
Uitkomst<std::string> uren_datum_controleren(const Json& args);

// Whether the entry or trip (`tabel` "uren" or "ritten") may change: "Deze regel bestaat niet
// (meer)." when it is gone, the invoiced message when `IsGefactureerd` is 1.
Uitkomst<void> uren_regel_wijzigbaar(Db& db, std::string_view tabel, std::int64_t id);

// The customer, location, project and employee of an entry, trip, timer or project.
struct UrenVerwijzingen {
    std::optional<std::int64_t> klant, locatie, project, medewerker;
};

// `klantId`, `locatieId`, `projectId`, `medewerkerId`, in this order, the first message
// stopping: a customer, project or employee that is named must exist ("Deze klant bestaat niet
// (meer).", ...); a location counts only when it belongs to the customer and is otherwise
// dropped without a message; ids that are not whole numbers above 0 count as absent.
Uitkomst<UrenVerwijzingen> uren_verwijzingen_controleren(Db& db, const Json& args);

// A time of day "h:m" in minutes after midnight: split at the first colon, each side trimmed
// and read as a signed decimal whole number, the hour 0..23 and the minute 0..59. "9:5" and
// " 09 : 05 " give 545; "24:00", "9", "9.30", "9:60" and "9:30:00" give nothing.
std::optional<int> tijd_lezen(std::string_view tekst);

// Minutes after midnight as "HH:MM" (545 gives "09:05").
std::string tijd_tekst(int minuten);

// The local moment of Unix seconds as "%Y-%m-%d %H:%M:%S".
std::string lokaal_moment(std::int64_t unix_seconden);

}  // namespace vz
