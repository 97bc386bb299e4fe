/*
 * Turns stored line and payment rows into the texts a template prints, and decides which columns
 * the table shows. The veld_ readers absorb missing members and unexpected types, so the builders
 * need no checks of their own. Lines are built one at a time, while the column record looks across
 * all rows; the two meet in the template, so both must be given matching settings. Nothing is kept
 * between calls.
 */
#include "document/documentregels.h"

#include <cmath>

#include "document/formaat.h"
#include "kern/rijk.h"

namespace vz {

namespace {

// Borrowed pointer into `rij`, nullptr when the key is missing; a JSON null comes back as a value
// and falls through the type tests of the readers.
const Json* lid(const Json& rij, std::string_view sleutel) {
    if (!rij.is_object()) return nullptr;
    auto it = rij.find(sleutel);
    return it == rij.end() ? nullptr : &*it;
}

constexpr Drietal KORTING{"Korting {p}%", "Discount {p}%", "Rabatt {p} %"};
constexpr Drietal VERLEGD{"verlegd", "reverse charge", "Reverse Charge"};
constexpr Drietal ICP{"ICP", "intra-EU", "innergem."};
constexpr Drietal EXPORT{"export", "export", "Export"};
constexpr Drietal JA{"ja", "yes", "ja"};
constexpr Drietal NEE{"nee", "no", "nein"};
constexpr Drietal CREDITNOTA{"creditfactuur {nr}", "credit note {nr}", "Gutschrift {nr}"};

// The tolerance absorbs binary rounding: 100 * 0.29 gives 28.999999999999996, which must still
// count as whole.
bool bijna_heel(double x) { return std::fabs(x - std::round(x)) <= 0.000001; }

// Unit prices keep the decimals they have: 2, 3 or 4.
std::string prijs_tekst(double p, std::string_view symbool) {
    // 12.5 becomes 1250 and gets 2 decimals; 0.125 becomes 12.5, then 125, and gets 3; anything
    // finer gets 4. The non-breaking space below keeps symbol and amount on one line.
    unsigned d = bijna_heel(100 * p) ? 2 : bijna_heel(1000 * p) ? 3 : 4;
    std::string t = getal_tekst(p, d);
    if (symbool.empty()) return t;
    return std::string(symbool) + "\u00a0" + t;
}

// A listed BtwCode wins over the percentage, so such a line prints its word even when a rate is
// stored; other codes, or none, print the rate.
std::string btw_tekst(const Json& regel, Taal taal, double pct) {
    if (auto code = veld_geheel(regel, "BtwCode")) {
        switch (*code) {
            case 6: case 7: case 12: case 15: return tekst_in_taal(taal, VERLEGD);
            case 8: case 9: return tekst_in_taal(taal, ICP);
            case 10: return tekst_in_taal(taal, EXPORT);
            default: break;
        }
    }
    return pct != 0 ? getal_zonder_nullen(pct) + "%" : std::string("0%");
}

}  // namespace

std::string veld_tekst(const Json& rij, std::string_view sleutel) {
    const Json* v = lid(rij, sleutel);
    if (!v) return {};
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) return v->dump();
    return {};
}

double veld_getal(const Json& rij, std::string_view sleutel) {
    const Json* v = lid(rij, sleutel);
    return v && v->is_number() ? v->get<double>() : 0.0;
}

std::optional<std::int64_t> veld_geheel(const Json& rij, std::string_view sleutel) {
    const Json* v = lid(rij, sleutel);
    if (!v) return std::nullopt;
    // Must come before the integer test, which is also true for unsigned values:
    // 9223372036854775808 would otherwise turn negative instead of giving nothing.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

// Text is never true here, so a flag stored as the string "1" reads as false.
bool veld_waar(const Json& rij, std::string_view sleutel) {
    const Json* v = lid(rij, sleutel);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) {
        double x = v->get<double>();
        return x != 0 || std::isnan(x);
    }
    return false;
}

// The order of the tests decides the kind: a text line stays one even with CardLineType 1, and
// carries no amount. A subtotal returns before price, discount and VAT are read.
Json documentregels_maken(const Json& regel, const RegelInstellingen& in) {
    std::string d = rijk_schoon(veld_tekst(regel, "Omschrijving"));
    std::string n = rijk_schoon(veld_tekst(regel, "Aantekening"));
    if (veld_waar(regel, "IsTextRegel")) return Json{{"isTekst", true}, {"omschrijving", d}, {"aantekening", n}};
    const double t = in.regels_incl ? veld_getal(regel, "TotaalPrijsInclBTW") : veld_getal(regel, "TotaalPrijsExclBTW");
    if (veld_geheel(regel, "CardLineType") == 1)
        return Json{{"isSubtotaal", true}, {"omschrijving", d}, {"totaal", bedrag_met_valutasymbool(t, in.symbool)}};

    const double r = veld_getal(regel, "EenheidsBtwPercentage");
    const double k = veld_getal(regel, "Korting");
    const double q = veld_getal(regel, "Hoeveelheid");
    const double prijs = veld_getal(regel, "EenheidsPrijsExclBTW");
    // The stored price excludes VAT, so 100 at 21 percent is shown as 121 when prices include it.
    const double p = in.prijzen_incl ? prijs * (1 + r / 100) : prijs;
    std::string omschrijving = d;
    if (k != 0 && in.korting_in_omschrijving) {
        std::string label = met_taal(in.taal, [&] { return tekst_format(KORTING, {{"p", getal_zonder_nullen(k)}}); });
        // The discount is the undiscounted amount minus the line total, so `u` must follow the VAT
        // basis of `t` (regels_incl), not that of the shown price. Price 100, quantity 2, total
        // 180 gives 20; including 21 percent VAT it is 242 - 217.80 = 24.20.
        const double u = in.regels_incl ? prijs * (1 + r / 100) : prijs;
        omschrijving = d + " - " + rijk_schoon(label) + " - (" +
                       rijk_schoon(bedrag_met_valutasymbool(u * q - t, in.symbool)) + ")";
    }
    // `korting` is filled even when the description already names the discount; kolommen_maken
    // keeps that column off in that case.
    return Json{{"isRegel", true},
                {"omschrijving", omschrijving},
                {"aantekening", n},
                {"code", veld_tekst(regel, "ProductCode")},
                {"aantal", getal_zonder_nullen(q)},
                {"eenheid", veld_tekst(regel, "Eenheid")},
                {"prijs", prijs_tekst(p, in.symbool)},
                {"btw", btw_tekst(regel, in.taal, r)},
                {"korting", k != 0 ? getal_zonder_nullen(k) + "%" : std::string()},
                {"levering", datum_nl(veld_tekst(regel, "DatumLevering"))},
                {"geleverd", tekst_in_taal(in.taal, veld_waar(regel, "IsGeleverd") ? JA : NEE)},
                {"totaal", bedrag_met_valutasymbool(t, in.symbool)}};
}

// A column that depends on line data needs at least one line that fills it, besides its option
// where it has one; price and VAT follow options and document flags alone.
// opties.kortingInOmschrijving must equal the setting given to the lines, or a discount shows
// twice or not at all.
Json kolommen_maken(const Json& regels, const DocumentOpties& opties, bool verlegd, bool vrijgesteld) {
    bool code = false, eenheid = false, korting = false, levering = false, geleverd = false;
    for (const auto& r : regels) {
        // Tested before text lines are skipped, so a delivery date on a text line also turns this
        // column on.
        if (!datum_nl(veld_tekst(r, "DatumLevering")).empty()) levering = true;
        if (veld_waar(r, "IsTextRegel")) continue;
        if (!veld_tekst(r, "ProductCode").empty()) code = true;
        if (!veld_tekst(r, "Eenheid").empty()) eenheid = true;
        if (veld_getal(r, "Korting") != 0) korting = true;
        // A missing CardLineType is not 0, so such a line does not open the delivered column.
        if (veld_geheel(r, "CardLineType") == 0) geleverd = true;
    }
    Json k{{"code", opties.productcode && code},
           {"eenheid", eenheid},
           {"korting", !opties.kortingInOmschrijving && korting},
           {"levering", opties.kolLevering && levering},
           {"prijs", opties.kolPrijs},
           {"btw", opties.kolBtw && !verlegd && !vrijgesteld},
           {"geleverd", opties.geleverd && geleverd}};
    // Counts three columns that have no switch, plus each one that is on: unit, price and VAT give
    // alle 6 and voorBedrag 5. The loop must finish before `alle` is stored, since get<bool> on a
    // number throws.
    std::int64_t alle = 3;
    for (const auto& [_, v] : k.items()) alle += v.get<bool>() ? 1 : 0;
    k["alle"] = alle;
    k["voorBedrag"] = alle - 1;
    return k;
}

// A credit invoice number takes precedence over the stored payment method. Its label is made under
// met_taal because tekst_format would otherwise use the request's language. Without met_datum the
// date stays "", but the key is present.
Json betaling_voor_document(const Json& betaling, Taal taal, std::string_view symbool, bool met_datum) {
    std::string credit = veld_tekst(betaling, "Creditfactuur");
    std::string via = credit.empty() ? veld_tekst(betaling, "BedragVoldaanVia")
                                     : met_taal(taal, [&] { return tekst_format(CREDITNOTA, {{"nr", credit}}); });
    return Json{{"datum", met_datum ? datum_nl(veld_tekst(betaling, "DatumVoldaan")) : std::string()},
                {"via", via},
                {"bedrag", bedrag_met_valutasymbool(veld_getal(betaling, "BedragVoldaan"), symbool)}};
}

}  // namespace vz
