// The price calculator: a selling price from the cost price, a margin in percent and a
// surcharge; a dealer price as the selling price less a dealer discount; each also
// including VAT.
//
// The arithmetic is exact decimal arithmetic on signed 128-bit integers (cost scaled by
// 10^10, percentages by 10^6, results by 10^4) with fixed roundings, so the same inputs
// always give the same four-decimal prices on every computer.
#pragma once

#include <optional>

#include "kern/uitkomst.h"

namespace vz {

struct Calculator {
    double marge = 0;          // percent of the cost price, 0 to 100000
    double toeslag = 0;        // excluding VAT, 0 to 1e9
    double dealerkorting = 0;  // percent of the selling price, 0 to 100
};

// The member `calculator` of the arguments: nothing when missing or null, three zeros when
// it is no object, else the three values checked (first refusal answers).
Uitkomst<std::optional<Calculator>> calculator_lezen(const Json& args);

struct CalculatorUitkomst {
    double verkoop = 0, verkoopIncl = 0;
    std::optional<double> dealer = {}, dealerIncl = {};
    double margeBedrag = 0;
};
Json naar_json(const CalculatorUitkomst& u);

// The computation; refuses only a selling price of 0 or less.
Uitkomst<CalculatorUitkomst> calculeer(double kostprijs, double btw, double dealer_btw, const Calculator& c);

// Opdracht product_calculator: reads kostprijs, btw, dealerBtw and calculator. No database.
Uitkomst<Json> product_calculator(const Json& args);

}  // namespace vz
