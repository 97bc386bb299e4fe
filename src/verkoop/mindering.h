// Deduction lines: a final invoice takes back what an earlier invoice already charged, one
// negative line per VAT group of that earlier invoice: quantity 1, the negated amounts of that
// group as unit price and totals, and `CardsHandleInMindering` naming the earlier invoice, so
// that copies can leave them out, deletes can see the tie and the checks of advance and final
// invoices can find what was deducted. The amounts are copied from the earlier invoice's
// totals, never recomputed: the final invoice deducts exactly what was charged. Advance final
// invoices and instalment final invoices both write them here.
//
// Runs on the caller's connection inside the caller's transaction; a failure writes nothing
// further and leaves the rollback to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"
#include "verkoop/berekening.h"

namespace vz {

// True when one name is exactly "CardsHandleInMindering".
bool kolom_mindering_aanwezig(const std::vector<std::string>& namen);
// The names without "UniquePK", "CardsHandle" and "CardsHandleInMindering", order kept.
std::vector<std::string> kolommen_zonder_mindering(const std::vector<std::string>& namen);

// Whether a VAT group carries an amount: excl. or incl. at least 0.005 either way. Groups
// without are left out of instalments and deductions.
bool btw_groep_telt(const BtwGroep& groep);

// (service, export) of a document's item lines with that VAT code: true when any line is.
Uitkomst<std::pair<bool, bool>> regelsoort_per_btwcode(Db& db, std::int64_t handle, std::int64_t btw_code);

// A number as short as it goes, two decimals at most, with the decimal sign of the thread's
// language: 100 "100", 0.5 "0,5" ("0.5" in English), 33.333 "33,33".
std::string getal_tekst_kort(double x);
// "btw 21 %" ("VAT", "MwSt.") in the thread's language.
std::string btw_tarief_stuk(double pct);
// "{text} (btw 21 %)" in `taal`: one deduction line of an invoice with several VAT groups.
std::string btw_tarief_tekst_haakjes(Taal taal, const BtwGroep& groep, std::string_view tekst);

// One line of quantity 1 without discount, cost, product or flags other than these.
struct Termijnregel {
    std::int64_t cards_handle = 0;
    std::int64_t sort_order = 0;
    std::int64_t btw_code = -1;
    double pct = 0;
    std::string omschrijving;
    double prijs_excl = 0;  // unit price excl. VAT, stored as given (not rounded)
    double excl = 0;        // the line totals, with and without discount alike
    double incl = 0;
    bool dienst = false;
    bool export_ = false;
    std::optional<std::int64_t> in_mindering;  // the deducted invoice
};


// Adds after `laatste` one negative line per VAT group of invoice `af` that carries an amount
// and gives the last SortOrder written (`laatste` when none). The text is `tekst` itself with
// one group, else with " (btw 21 %)" in `taal` behind it. The service and export flags are
// those of `af`'s item lines with the group's VAT code. A missing `af` is refused.
Uitkomst<std::int64_t> mindering_regels_toevoegen(Db& db, std::int64_t nieuw, std::int64_t laatste, std::int64_t af,
                                                  std::string_view tekst, Taal taal);

}  // namespace vz
