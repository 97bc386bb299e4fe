// Reminders of overdue invoices: the schedule, the overdue list with the statutory
// collection costs, the letters of the three steps and their registration.
//
// Steps: 1 reminder, 2 payment demand, 3 notice of default. Nothing is ever sent from here:
// the list says which step is next and whether it is due, a letter is made on request (free
// of side effects) and only `herinnering_registreer` writes, after the letter went out.
//
// Dates are whole days counted from 1970-01-01. A date text is read from its first ten
// characters ("YYYY-MM-DD", month 1..12, day 1..31; a day past the month's end runs on).
// Every function takes the open connection; the caller holds the database state lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/plaatshouders.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// Days; the stored values are decoded so that 0 (also NULL) always means the default.
struct HerinneringSchema {
    std::int64_t dagen_na_verval = 7;
    std::int64_t herinnering = 7;
    std::int64_t aanmaning = 14;
    std::int64_t ingebreke = 7;
};
inline constexpr std::int64_t MIN_AANMANING = 14;

// The payment term of a step's letter (2 aanmaning, 3 ingebreke, any other herinnering).
std::int64_t termijn_van_stap(const HerinneringSchema& s, std::int64_t stap);

// The schedule of `config`; any failure (a missing column, an empty table) gives the defaults.
HerinneringSchema herinner_schema_lezen(Db& db);
// {dagenNaVerval, herinnering, aanmaning, ingebreke, minAanmaning}.
Json schema_json(const HerinneringSchema& s);

// The day of a date text (see above), or nothing.
std::optional<std::int64_t> herinner_dag(std::string_view tekst);
std::string dag_iso(std::int64_t dag);  // "%Y-%m-%d"
std::string dag_nl(std::int64_t dag);   // "%d-%m-%Y"

// Today by the database computer's clock (local date); "Datum van vandaag onbekend." when
// that is no date.
Uitkomst<std::int64_t> vandaag_lezen(Db& db);
// The final payment date of a letter of `stap` made on `vandaag`: the step's term plus 2 days.
std::string uiterste_betaaldatum(const HerinneringSchema& s, std::int64_t vandaag, std::int64_t stap);

// The Dutch statutory extrajudicial collection costs on an outstanding amount, in cents.
double incassokosten(double openstaand);

// The step names: 1-3, any other value the hand-over to collection.
std::string herinneringsstap_naam(Taal taal, std::int64_t stap);

// The opdrachten of the schedule and the list. The schedule's answer is `schema_json` with the
// version stamp `versie` of it; a save that names a `versie` other than the stored schedule's
// is refused (someone saved it elsewhere since that read).
Json herinnering_schema(Db& db);
Uitkomst<Json> herinnering_schema_opslaan(Db& db, const Json& args);
Uitkomst<Json> herinneringen_lijst(Db& db, std::int64_t vandaag);
// How many rows of that list are due for their next step (aanDeBeurt), without the list. The
// invoice state comes from `stand`: the view factuurstand, or a table of its rows that the caller
// built in the same snapshot.
Uitkomst<std::int64_t> herinneringen_aan_de_beurt(Db& db, std::int64_t vandaag, std::string_view stand = "factuurstand");
Uitkomst<Json> herinneringen(Db& db);
// Only the number of due rows of today's list, {aanDeBeurt}: what a counter shows, without the
// list's rows, addresses and texts. Read in short parts, each given to `stap` to run on the
// connection (under the database lock, which the caller may let others take between parts):
// the invoices walked `facturen` at a time for those that may be open, then those judged
// `handles` at a time, each with the history and state of that moment. An invoice is judged
// once, as it stands when its part runs; one that opens after its part had walked past it is
// counted at the next count. A view of another form is counted in one part.
struct HerinnerDelen {
    std::int64_t facturen = 2'500;  // about half a millisecond a part
    std::size_t handles = 150;
};
using HerinnerStap = std::function<Uitkomst<void>(const std::function<Uitkomst<void>(Db&)>&)>;
Uitkomst<Json> herinneringen_aantal_in_delen(const HerinnerStap& stap, HerinnerDelen delen = {});

// INCASSOKOSTEN, TOTAALMETKOSTEN and UITERSTEBETAALDATUM for an open amount (today by the
// database clock); the document data offers them on every document.
Uitkomst<Plaatshouders> herinner_velden_invullen(Db& db, double open, std::int64_t stap, bool lange_datum,
                                                 Taal taal);
// The same three pairs for a letter made on `vandaag`.
Plaatshouders herinner_velden_op_dag(const HerinneringSchema& s, std::int64_t vandaag, double open, std::int64_t stap,
                                     bool lange_datum, Taal taal);

// How mail goes out: "smtp", "veldorix" or "mailprogramma" (also when the settings cannot be read).
std::string mailmethode(Db& db);

// Whether the invoice can still get a reminder: yes, no, or nothing when it is no invoice.
Uitkomst<std::optional<bool>> nog_openstaand(Db& db, std::int64_t cards_handle);

// The letter (`HerinneringBrief`) of a step, from the document data built with `diensten`;
// `vandaag` given only by tests.
Uitkomst<Json> herinnering_brief(Db& db, const Diensten& diensten, std::int64_t cards_handle, std::int64_t stap,
                                 std::optional<std::int64_t> vandaag = std::nullopt);

// Records a sent step on the invoice in one transaction; nothing is written on a refusal.
Uitkomst<Json> herinnering_registreer(Db& db, std::int64_t cards_handle, std::int64_t stap, std::string_view uiterste,
                                      bool via_email, std::string_view door);

// Puts the built-in Dutch intro texts of steps 2 and 3 into the text settings.
Uitkomst<Json> herinnering_standaardteksten(Db& db);

}  // namespace vz
