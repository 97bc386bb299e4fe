// One VAT line of a purchase invoice, and the unit price an expense line needs to give it back.
//
// Expense lines store a price per unit and derive their totals by rounding (excluding VAT:
// price x quantity to cents; including VAT: price x quantity x (100 + rate) / 100 to cents).
// A purchase invoice or a bank debit gives the totals instead, so the price is searched for:
// the four-decimal price nearest the amount excluding VAT whose rounded totals are exactly
// the line's cents excluding and including VAT.
#pragma once

#include <string>

namespace vz {

struct BtwRegel {
    std::string categorie;       // UNCL 5305 code as written ("S", "Z", "E" ...); may be empty
    double percentage = 0;       // the rate in percent, never negative
    double bedrag_excl_btw = 0;  // the taxable amount
    double btw_bedrag = 0;       // the VAT amount
};

// Tries the amount excluding VAT, then 0.0001 below and above it, 0.0002 ..., up to 0.0049
// either side (99 prices), and answers the first whose totals give back the line's cents
// excluding VAT and excluding plus VAT. When none does (the VAT does not fit the rate), the
// amount including VAT worked back at the rate, to four decimals. Never fails.
double prijs_excl_uit_btwregel(const BtwRegel& regel);

}  // namespace vz
