/*
 * Computes selling and dealer prices from a JSON request without a database. product_calculator
 * reads the fields, calculator_lezen does so for the nested calculator object, calculeer turns the
 * numbers into prices and naar_json shapes the answer; the first refusal ends the chain. Inside
 * calculeer the doubles become scaled integers before any sum is made, and turn back into doubles
 * only for the result.
 */
#include "producten/calculator.h"

#include <cmath>

#include "kern/taal.h"
#include "producten/invoer.h"
#include "producten/schaalgetal.h"

namespace vz {

namespace {

constexpr Drietal L_KOSTPRIJS{"Kostprijs", "Cost price", "Einkaufspreis"};
constexpr Drietal L_MARGE{"Marge", "Margin", "Marge"};
constexpr Drietal L_TOESLAG{"Toeslag", "Surcharge", "Aufschlag"};
constexpr Drietal L_DEALERKORTING{"Dealerkorting", "Dealer discount", "Händlerrabatt"};
constexpr Drietal M_MARGE{"De marge ligt tussen 0 en 100.000 %", "The margin is between 0 and 100,000 %",
                          "Die Marge liegt zwischen 0 und 100.000 %"};
constexpr Drietal M_TOESLAG{"De toeslag kan niet negatief zijn", "The surcharge cannot be negative",
                            "Der Aufschlag kann nicht negativ sein"};
constexpr Drietal M_DEALER{"De dealerkorting ligt tussen 0 en 100 %", "The dealer discount is between 0 and 100 %",
                           "Der Händlerrabatt liegt zwischen 0 und 100 %"};
constexpr Drietal M_LEEG{"Vul eerst de kostprijs in (hierboven), of een toeslag.",
                         "First enter the cost price (above), or a surcharge.",
                         "Geben Sie zuerst den Einkaufspreis (oben) oder einen Aufschlag ein."};

// Exact powers of ten; up to 10^38 fits a signed 128-bit integer.
constexpr i128 macht(int n) {
    i128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// The floating-point value rounded to an integer, halves away from zero.
i128 rnd(double x) { return static_cast<i128>(std::round(x)); }

double schaal4(i128 x) { return static_cast<double>(x) / 1e4; }

// p4 is a price in ten-thousandths and rate a percentage: 135000 at 21 gives 135000 * 1210000 /
// 1000000 = 163350, or 16.335.
i128 incl(i128 p4, double rate) {
    return deel_half_weg(p4 * (macht(6) + rnd(rate * 1e4)), macht(6));
}

}  // namespace

Uitkomst<std::optional<Calculator>> calculator_lezen(const Json& args) {
    if (!args.is_object() || !args.contains("calculator") || args["calculator"].is_null())
        return std::optional<Calculator>{};
    const Json& c = args["calculator"];
    Calculator uit;
    if (c.is_object()) {
        auto m = veld_getal(c, "marge", L_MARGE);
        if (!m) return fout(m.error());
        auto t = veld_getal(c, "toeslag", L_TOESLAG);
        if (!t) return fout(t.error());
        auto d = veld_getal(c, "dealerkorting", L_DEALERKORTING);
        if (!d) return fout(d.error());
        uit = {*m, *t, *d};
    }
    if (uit.marge < 0 || uit.marge > 100000) return fout(std::string(tekst(M_MARGE)));
    if (uit.toeslag < 0 || uit.toeslag > 1e9) return fout(std::string(tekst(M_TOESLAG)));
    if (uit.dealerkorting < 0 || uit.dealerkorting > 100) return fout(std::string(tekst(M_DEALER)));
    return std::optional<Calculator>{uit};
}

Uitkomst<CalculatorUitkomst> calculeer(double kostprijs, double btw, double dealer_btw, const Calculator& c) {
    const i128 K = rnd(kostprijs * 1e10), M = rnd(c.marge * 1e6), T = rnd(c.toeslag * 1e10) * macht(8);
    // N has scale 10^18, so the cost with its margin and the surcharge add up without loss. Cost
    // 10, margin 25 and surcharge 1 give 1.25e19 + 1e18 = 1.35e19, and V = 135000, which is 13.50.
    const i128 N = K * (macht(8) + M) + T;
    const i128 V = deel_half_even(N, macht(14));
    // Tested after rounding, so a positive price below half a ten-thousandth is refused too.
    if (V <= 0) return fout(std::string(tekst(M_LEEG)));
    CalculatorUitkomst u;
    u.verkoop = schaal4(V);
    u.verkoopIncl = schaal4(incl(V, btw));
    // Without a discount both dealer fields stay empty and become null in the JSON. A discount of
    // 10 on 135000 gives 121500, so 12.15.
    if (c.dealerkorting > 0) {
        i128 D = c.dealerkorting == 100 ? 0 : deel_half_even((macht(8) - rnd(c.dealerkorting * 1e6)) * V, macht(8));
        u.dealer = schaal4(D);
        u.dealerIncl = schaal4(incl(D, dealer_btw));
    }
    // The margin alone, without the surcharge: 2.50 in the example above.
    u.margeBedrag = schaal4(deel_half_even(M * K, macht(14)));
    return u;
}

Json naar_json(const CalculatorUitkomst& u) {
    Json j = Json::object();
    j["verkoop"] = u.verkoop;
    j["verkoopIncl"] = u.verkoopIncl;
    j["dealer"] = u.dealer ? Json(*u.dealer) : Json(nullptr);
    j["dealerIncl"] = u.dealerIncl ? Json(*u.dealerIncl) : Json(nullptr);
    j["margeBedrag"] = u.margeBedrag;
    return j;
}

Uitkomst<Json> product_calculator(const Json& args) {
    auto kost = veld_getal(args, "kostprijs", L_KOSTPRIJS);
    if (!kost) return fout(kost.error());
    auto btw = veld_btw(args, "btw", 21);
    if (!btw) return fout(btw.error());
    // The dealer's VAT rate falls back on the rate just read, so btw has to come first.
    auto dbtw = veld_btw(args, "dealerBtw", *btw);
    if (!dbtw) return fout(dbtw.error());
    auto c = calculator_lezen(args);
    if (!c) return fout(c.error());
    // A request without a calculator counts as three zeros: the selling price is then the cost
    // price in four decimals.
    auto u = calculeer(*kost, *btw, *dbtw, c->value_or(Calculator{}));
    if (!u) return fout(u.error());
    return naar_json(*u);
}

}  // namespace vz
