// The amounts of an e-invoice: sign, VAT subtotals, allowances and charges, totals.
//
// The e-invoice never copies the stored totals. It rebuilds them, and EN 16931 demands that
// they add up (BR-CO-10: line sum; BR-CO-13: line sum - allowances + charges = taxable
// total; BR-CO-14: VAT total = sum of the subtotals; BR-CO-15/16: totals and payable amount).
// The sales documents' totals engine spreads a document discount and an advance deduction
// over the VAT groups; the invoice lines do not carry those, so the difference between a
// subtotal's line sum and its taxable amount becomes an allowance (or a charge) of that
// subtotal. Two ways to the subtotals are tried: from the engine's groups (the normal road)
// and straight from the lines (for older invoices whose stored total came from summing the
// line totals); the one that lands closer to the stored total wins, and a difference of more
// than five cents refuses the invoice, because an e-invoice must ask what the invoice asks.
// Within five cents the difference is `cbc:PayableRoundingAmount`.
//
// Two cent roundings differ at the half cent and are kept apart:
//   r2   trunc(x / 0.01 ± 0.5) / 100     for sums (verkoop's centen);
//   r2a  x as whole ten-thousandths first, then to cents   for line amounts (centen4).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "verkoop/berekening.h"

namespace vz {

double r2(double x);
double r2a(double x);

// "12.50", "-3.00", "0.00" (anything below half a cent in size).
std::string ubl_bedrag(double v);
// Six decimals, trailing zeros and point dropped: 21 -> "21", 5.5 -> "5.5".
std::string ubl_getal(double v);
// The same with eight decimals (unit prices).
std::string ubl_prijs(double v);
// "€ 1234,56" as the refusal message shows an amount.
std::string bedrag_in_melding(double v);

struct UblRegel {
    std::string omschrijving, productcode;
    double hoeveelheid = 0, excl = 0, incl = 0, pct = 0;
    std::int64_t code = -1;
};

struct BtwCategorie {
    std::string code;                      // UNCL 5305: S, Z, E, AE, K, G
    std::optional<std::string> reden_code;  // VATEX code; present and empty for E
    std::optional<std::string> reden;
};
BtwCategorie btw_categorie(bool vrijgesteld, bool verlegd, double pct, std::int64_t code);

struct BtwSubtotaal {
    BtwCategorie categorie;
    double pct = 0;  // the rate for S, else 0
    double regelsom = 0, grondslag = 0, btw = 0;
};

struct KortingToeslag {
    bool toeslag = false;
    std::string reden;
    double bedrag = 0;       // positive
    std::size_t subtotaal = 0;  // index into the subtotals
};

struct UblBedragen {
    int teken = 1;
    std::vector<BtwSubtotaal> subtotalen;
    bool per_regel = false;  // subtotals by lines were chosen
    double btw_totaal = 0, grondslag_totaal = 0, incl_totaal = 0, afronding = 0, te_betalen = 0;
    double regelsom_totaal = 0;
    // filled by kortingen_en_toeslagen
    std::vector<KortingToeslag> kortingen;
    double korting_totaal = 0, toeslag_totaal = 0;
};

// The whole computation over the lines (whose quantity and amounts get the sign in place)
// and the engine's groups. `opgeslagen` is the stored total including VAT (none for NULL).
// Refuses with the "total does not follow" message.
Uitkomst<UblBedragen> ubl_bedragen_berekenen(std::vector<UblRegel>& regels, const std::vector<BtwGroep>& groepen,
                                             double engine_incl, std::optional<double> opgeslagen, bool verlegd,
                                             bool vrijgesteld);

// The allowances and charges in subtotal order; `flag` is the invoice's discount/advance/final
// flag. Reasons in the thread's language.
void kortingen_en_toeslagen(UblBedragen& b, bool flag);

// The stored invoice: document_totalen with the advance query, then the computation above.
Uitkomst<UblBedragen> ubl_bedragen(Db& db, std::int64_t handle, std::vector<UblRegel>& regels,
                                   std::optional<double> opgeslagen, bool verlegd, bool vrijgesteld);
// The discount/advance/final flag of the stored invoice ("UBL: " and the error on failure).
Uitkomst<bool> korting_vlag(Db& db, std::int64_t handle);

}  // namespace vz
