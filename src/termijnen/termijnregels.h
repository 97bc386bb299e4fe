// The lines that instalments write onto a new invoice: one line per VAT group of an
// instalment, and the negative deduction lines of a final invoice.
//
// A deduction line takes back, per VAT group, what an earlier invoice charged: quantity 1,
// the negated amounts of that group as unit price and totals, and `CardsHandleInMindering`
// naming the earlier invoice, so that the totals engine and the checks of advance and final
// invoices can find what was deducted. The amounts are copied from the earlier invoice's
// totals, never recomputed from percentages: the final invoice deducts exactly what was
// charged.
//
// Both run on the caller's connection inside the caller's transaction; a failure writes
// nothing further and leaves the rollback to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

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

Uitkomst<void> termijnregel_invoegen(Db& db, const Termijnregel& r);

// Adds after `laatste` one negative line per VAT group of invoice `af` (groups below 0.005
// excl. and incl. are left out) and gives the last SortOrder written (`laatste` when none).
// The text is `tekst` itself with one group, else with " (btw 21 %)" in `taal` behind it.
// The service and export flags are those of `af`'s item lines with the group's VAT code.
Uitkomst<std::int64_t> mindering_regels_toevoegen(Db& db, std::int64_t nieuw, std::int64_t laatste, std::int64_t af,
                                                  std::string_view tekst, Taal taal);

}  // namespace vz
