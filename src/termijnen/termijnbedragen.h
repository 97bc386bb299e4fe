// What every instalment of a schedule is worth, what has been paid on it, and whether it can
// be invoiced now.
//
// Money invariants kept here:
//   - an amount pair is (excl., incl. VAT); every pair is rounded to cents half away from
//     zero by the sum rule (centen, verkoop/berekening.h);
//   - a fixed amount ("bedrag") is spread over the document's VAT groups in proportion to the
//     chosen side (excl. or incl.) and the parts' own amounts add up to that amount exactly:
//     a cent left over after rounding goes to the part with the largest own amount (the later
//     one on a tie);
//   - a rest that is not finally invoiced is the document's total minus every other
//     instalment, excl. and incl. apart, so a schedule always adds up to the document;
//   - a finally invoiced instalment is worth what its invoice says, whatever the document
//     says now.
// Everything here except termijnen_betaald and regelsoort_per_btwcode is pure; those two read
// on the caller's connection under the state lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "termijnen/termijn.h"
#include "verkoop/mindering.h"

namespace vz {

using Bedragpaar = std::pair<double, double>;  // (excl., incl.), or (paid, open)

// The share of one instalment in one VAT group.
struct TermijnDeel {
    std::int64_t btw_code = -1;
    double tarief = 0;   // the rate used (0 when the document carries no VAT)
    double bedrag = 0;   // the part's own amount, in cents
    double excl = 0;
    double incl = 0;
    bool bedrag_incl = false;  // the own amount is incl. VAT
};

// One part: the group's chosen side times the factor, in cents, as a line of quantity 1.
TermijnDeel termijndeel(const BtwGroep& groep, bool incl_kant, double factor, bool zonder_btw);

// One instalment over the VAT groups; soort "bedrag" or "percentage". No parts for another
// kind, or for an amount when the chosen side of every group is zero.
std::vector<TermijnDeel> termijn_splitsen(const std::vector<BtwGroep>& groepen, std::string_view soort, double waarde,
                                          bool bedrag_incl, bool regels_incl, bool zonder_btw);

// The pair of one instalment before the rest is worked out.
Bedragpaar termijnbedrag(const TermijnRij& rij, const TermijnDocument& doc);
// One pair per row, in the rows' order, the rest included.
std::vector<Bedragpaar> termijnbedragen_berekenen(const TermijnDocument& doc, const std::vector<TermijnRij>& rijen);

// One (paid, open) per row: per invoice on a quote or order, else the document's paid amount
// used up by the instalments in their order.
Uitkomst<std::vector<Bedragpaar>> termijnen_betaald(Db& db, std::int64_t handle, std::int64_t card_type,
                                                    const std::vector<TermijnRij>& rijen,
                                                    const std::vector<Bedragpaar>& bedragen);

// Nothing when row `index` can be invoiced now, else why not (thread's language).
std::optional<std::string> termijn_factureerbaar(std::int64_t card_type, bool in_de_maak,
                                                 const std::vector<TermijnRij>& rijen,
                                                 const std::vector<Bedragpaar>& bedragen, std::size_t index);


// Two decimals, no thousands separator: "1210,00" ("1210.00" in English).
std::string getal_tekst_twee_decimalen(double x);

// One row of the printed schedule {omschrijving, wanneer, deel, bedrag, huidig, betaald,
// deels, stand}. `betaald` is the row's (paid, open) when paid information applies; `huidig`
// is the TermijnID of the printed invoice's own instalment.
using Geldtekst = std::function<std::string(double)>;
Json termijnstaat_regel(const TermijnRij& rij, const Bedragpaar& bedrag, const std::optional<Bedragpaar>& betaald,
                        std::optional<std::int64_t> huidig, bool facturen, const Geldtekst& geld);

}  // namespace vz
