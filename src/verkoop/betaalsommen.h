// The paid sum of every document, read in one walk over the payments' index.
//
// A list that needs the paid sum of many documents reads them here at once, in handle order,
// instead of one look-up of the payments per document (a descent of the index each, at random
// when the documents come in another order). Each sum is the one the statements' own
// `SUM(BedragVoldaan)` over that document's payments gives: the amounts added up in the order
// of the index cardpayments_stand, which those sums read (by amount within a document), an
// integer while every amount is one.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "db/db.h"

namespace vz {

// SQL's sum() and avg() as the linked SQLite computes them, for figures a caller adds up
// itself and must give to the bit as a statement would: NULLs are passed over; every other
// value is added as a double in the order given, and integers also exactly, as long as only
// integers came.
struct SqlSom {
    double r = 0;           // every value as a double, added up in order
    std::int64_t i = 0;     // the exact sum of the integers
    std::int64_t n = 0;     // the values that were not NULL
    bool benaderd = false;  // a value that was no integer: sum() is then `r`
    bool overloop = false;  // the integer sum overflowed: sum() then fails

    // Column `kolom` of the current row. A text or blob counts as the number it starts with,
    // as a double (a numeric column keeps a text only when it reads as no number).
    void erbij(const Stmt& s, int kolom);
    void erbij_geheel(std::int64_t v);
    void erbij_getal(double v);
    // avg(): NULL when nothing was added.
    std::optional<double> gemiddelde() const {
        if (n == 0) return std::nullopt;
        return r / static_cast<double>(n);
    }
};

struct Betaalsom {
    std::int64_t handle = 0;
    SqlSom som;
    bool getallen = true;  // every amount a number (or NULL)
};

// The documents that have payments, in handle order, each with the sum of its amounts; those
// of the handles from `van` to `tot` (both included) only, when given.
Uitkomst<std::vector<Betaalsom>> betaalsommen_lezen(Db& db, std::int64_t van = std::numeric_limits<std::int64_t>::min(),
                                                    std::int64_t tot = std::numeric_limits<std::int64_t>::max());
// The sum of `handle`, or nothing when it has no payments (`sommen` in handle order).
const Betaalsom* betaalsom_van(std::span<const Betaalsom> sommen, std::int64_t handle);

// The same look-up for many documents in another order than their handles' (the customers'
// list walks a million invoices by customer): each sum found in one step, through a table of
// their places by handle over the range their handles span, where that range is at most 16
// times their number; else by betaalsom_van. A binary search over a million sums missed the
// cache at nearly every step and took most of that list's time.
class Betaalsomtabel {
public:
    explicit Betaalsomtabel(std::span<const Betaalsom> sommen);
    const Betaalsom* van(std::int64_t handle) const;

private:
    std::span<const Betaalsom> sommen_;
    std::int64_t eerste_ = 0;
    std::vector<std::uint32_t> plaats_;  // by handle from eerste_: its place in sommen_, or GEEN
    static constexpr std::uint32_t GEEN = UINT32_MAX;
};

// Whether `totaal - IFNULL(SUM(payments), 0) < grens` holds as SQL evaluates it, for the total
// in column `kolom` of the current row and the document's sum (nothing: no payments): nothing
// when the total is NULL (the comparison is then NULL), integer arithmetic where both are
// integers. A sum that overflowed is the failure the statement would give.
Uitkomst<std::optional<bool>> rest_onder(const Stmt& s, int kolom, const Betaalsom* som, double grens);

}  // namespace vz
