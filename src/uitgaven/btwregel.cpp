#include "uitgaven/btwregel.h"

#include <cmath>
#include <cstdint>

#include "verkoop/berekening.h"

namespace vz {

namespace {

// Half away from zero, as the stored totals round; clamped to the 64-bit range (NaN gives 0),
// so that no amount read from outside makes the conversion undefined.
std::int64_t afronden(double x) { return verzadigd(std::round(x)); }

double op_vier_decimalen(double x) { return static_cast<double>(afronden(x * 10000)) / 10000; }

}  // namespace

double prijs_excl_uit_btwregel(const BtwRegel& regel) {
    const double e = regel.bedrag_excl_btw, b = regel.btw_bedrag, r = regel.percentage;
    const std::int64_t excl = afronden(e * 100), incl = afronden((e + b) * 100);
    for (int i = 0; i < 99; ++i) {
        const int k = (i + 1) / 2;
        const double d = (i % 2 == 1 ? -k : k) / 10000.0;
        const double h = op_vier_decimalen(e + d);
        if (afronden(h * 100) == excl && afronden((r + 100) * h / 100 * 100) == incl) return h;
    }
    return op_vier_decimalen((e + b) / (r / 100 + 1));
}

}  // namespace vz
