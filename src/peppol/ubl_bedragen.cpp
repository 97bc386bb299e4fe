/*
 * Rebuilds the amounts of an invoice from its lines and the totals engine's groups and checks them
 * against the stored total. ubl_bedragen fetches the groups and hands over to
 * ubl_bedragen_berekenen, which settles the sign, fills one Uitslag by groups and, when that
 * misses, a second by lines. Both go through subtotaal_zoeken and then afsluiten, which rounds and
 * totals them. kortingen_en_toeslagen runs afterwards on the result, because it needs the finished
 * subtotals and per_regel.
 */
#include "peppol/ubl_bedragen.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "kern/taal.h"

namespace vz {
namespace {

// Five cents plus a sliver, because a difference of exactly 0.05 between two doubles can come out
// a hair above 0.05 and must still pass.
constexpr double EPS = 0.050000001;

constexpr Drietal KLOPT_NIET{
    "Het totaal van deze factuur ({f}) volgt niet uit de regels en de btw ({r}). Een e-factuur met een ander bedrag "
    "dan de factuur kan niet; crediteer de factuur en maak een nieuwe.",
    "The total of this invoice ({f}) does not follow from the lines and the VAT ({r}). An e-invoice with a different "
    "amount than the invoice is not possible; credit the invoice and create a new one.",
    "Die Summe dieser Rechnung ({f}) ergibt sich nicht aus den Positionen und der MwSt. ({r}). Eine E-Rechnung mit "
    "einem anderen Betrag als die Rechnung ist nicht möglich; schreiben Sie die Rechnung gut und erstellen Sie eine "
    "neue."};
constexpr Drietal AFRONDING{"Afronding", "Rounding", "Rundung"};
constexpr Drietal TOESLAG{"Toeslag", "Surcharge", "Zuschlag"};
constexpr Drietal KORTING{"Korting", "Discount", "Rabatt"};

// Rounded to `decimalen`, written out, trailing zeros and point dropped.
std::string kort_getal(double v, int decimalen) {
    const double f = std::pow(10.0, decimalen);
    const double g = std::round(v * f) / f;
    std::string s = fmt::format("{:.{}f}", g, decimalen);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value rounds to -0.000000 and would otherwise be written as "-0".
    if (s.empty() || s == "-0") return "0";
    return s;
}

// Finds or adds the subtotal of a category and rate. Categories other than S share rate 0, so
// exempt lines of 21 and 9 percent land in one subtotal. It returns an index, since push_back may
// move the elements.
std::size_t subtotaal_zoeken(std::vector<BtwSubtotaal>& lijst, const BtwCategorie& cat, double pct) {
    const double p = cat.code == "S" ? pct : 0.0;
    for (std::size_t i = 0; i < lijst.size(); ++i)
        if (lijst[i].categorie.code == cat.code && std::abs(lijst[i].pct - p) < 0.000001) return i;
    lijst.push_back(BtwSubtotaal{cat, p, 0, 0, 0});
    return lijst.size() - 1;
}

struct Uitslag {
    std::vector<BtwSubtotaal> subtotalen;
    double btw = 0, grondslag = 0, incl = 0, afronding = 0;
};

// Rounds the subtotals before adding them, so the totals are sums of rounded amounts. VAT outside
// category S is set to zero here, whatever the groups or lines gave. The rest against the stored
// total becomes the rounding: stored 121.02 against a rebuilt 121.00 gives 0.02; without a stored
// total it is zero.
void afsluiten(Uitslag& u, std::optional<double> a) {
    double btw = 0, grondslag = 0;
    for (auto& s : u.subtotalen) {
        s.regelsom = r2a(s.regelsom);
        s.grondslag = r2a(s.grondslag);
        s.btw = s.categorie.code == "S" ? r2a(s.btw) : 0.0;
        btw += s.btw;
        grondslag += s.grondslag;
    }
    u.btw = r2(btw);
    u.grondslag = r2(grondslag);
    u.incl = r2(u.btw + u.grondslag);
    u.afronding = a ? r2(*a - u.incl) : 0.0;
}

}  // namespace

double r2(double x) { return centen(x); }
double r2a(double x) { return centen4(x); }

std::string ubl_bedrag(double v) {
    const std::int64_t n = verzadigd(std::trunc(v / 0.01 + (v < 0 ? -0.5 : 0.5)));
    if (n == 0) return "0.00";
    // Negated as unsigned, because the most negative 64-bit value has no positive counterpart. The
    // sign is written apart so that -5 cents gives "-0.05", where a / 100 alone is 0.
    const std::uint64_t a = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return fmt::format("{}{}.{:02}", n < 0 ? "-" : "", a / 100, a % 100);
}

std::string ubl_getal(double v) { return kort_getal(v, 6); }
std::string ubl_prijs(double v) { return kort_getal(v, 8); }

std::string bedrag_in_melding(double v) {
    const double w = r2(v);
    std::string s = std::abs(w) < 0.005 ? "0.00" : fmt::format("{:.2f}", w);
    for (auto& c : s)
        if (c == '.') c = ',';
    return "€ " + s;
}

// The order decides: exemption and reverse charge come before the rate, and the rate before the
// code, so code 8 with 21 percent is S and with 0 percent K.
BtwCategorie btw_categorie(bool vrijgesteld, bool verlegd, double pct, std::int64_t code) {
    if (vrijgesteld) return {"E", std::string(), "Vrijgesteld van btw"};
    if (verlegd) return {"AE", "VATEX-EU-AE", "Reverse charge"};
    if (pct > 0) return {"S", std::nullopt, std::nullopt};
    if (code == 6 || code == 7 || code == 15) return {"AE", "VATEX-EU-AE", "Reverse charge"};
    if (code == 8 || code == 9) return {"K", "VATEX-EU-IC", "Intra-Community supply"};
    if (code == 10) return {"G", "VATEX-EU-G", "Export outside the EU"};
    return {"Z", std::nullopt, std::nullopt};
}

Uitkomst<UblBedragen> ubl_bedragen_berekenen(std::vector<UblRegel>& regels, const std::vector<BtwGroep>& groepen,
                                             double engine_incl, std::optional<double> opgeslagen, bool verlegd,
                                             bool vrijgesteld) {
    UblBedragen b;
    std::optional<double> a;
    if (opgeslagen) a = r2a(*opgeslagen);
    if (opgeslagen && *opgeslagen != 0) {
        double w = 0;
        for (const auto& r : regels) w += r.incl;
        const double t = engine_incl;
        // The positive sign is tried first, against the engine's total and against the line sum.
        // Stored -121.00 against 121.00 matches only when negated and gives -1; with no match the
        // sign stays 1 and the check at the end decides.
        if (std::abs(r2(t) - *a) <= EPS || std::abs(r2(w) - *a) <= EPS) b.teken = 1;
        else if (std::abs(r2(-t) - *a) <= EPS || std::abs(r2(-w) - *a) <= EPS) b.teken = -1;
    }
    for (auto& r : regels) {
        r.hoeveelheid *= b.teken;
        r.excl *= b.teken;
        r.incl *= b.teken;
    }

    // By the engine's groups.
    Uitslag per_totaal;
    for (const auto& r : regels) {
        const auto i = subtotaal_zoeken(per_totaal.subtotalen, btw_categorie(vrijgesteld, verlegd, r.pct, r.code), r.pct);
        // Rounded per line: two lines of 10.004 count as 20.00 here, while their plain sum would
        // round to 20.01.
        per_totaal.subtotalen[i].regelsom += r2a(r.excl);
    }
    for (const auto& g : groepen) {
        const auto i = subtotaal_zoeken(per_totaal.subtotalen, btw_categorie(vrijgesteld, verlegd, g.pct, g.code), g.pct);
        per_totaal.subtotalen[i].grondslag += r2(b.teken * g.excl);
        per_totaal.subtotalen[i].btw += r2(b.teken * (g.incl - g.excl));
    }
    afsluiten(per_totaal, a);

    Uitslag* gekozen = &per_totaal;
    // Declared outside the block because gekozen may point at it until the results are copied.
    Uitslag per_regel;
    if (std::abs(per_totaal.afronding) > EPS) {
        for (const auto& r : regels) {
            const auto i = subtotaal_zoeken(per_regel.subtotalen, btw_categorie(vrijgesteld, verlegd, r.pct, r.code), r.pct);
            auto& s = per_regel.subtotalen[i];
            s.regelsom += r2a(r.excl);
            // Added unrounded and rounded once in afsluiten, so it can differ by cents from
            // regelsom; kortingen_en_toeslagen turns that into an allowance or charge.
            s.grondslag += r.excl;
            if (!vrijgesteld && !verlegd) s.btw += r.incl - r.excl;
        }
        afsluiten(per_regel, a);
        if (std::abs(per_regel.afronding) < std::abs(per_totaal.afronding)) {
            gekozen = &per_regel;
            b.per_regel = true;
        }
    }
    if (std::abs(gekozen->afronding) > EPS)
        return fout(tekst_format(KLOPT_NIET, {{"f", bedrag_in_melding(gekozen->incl + gekozen->afronding)},
                                              {"r", bedrag_in_melding(gekozen->incl)}}));
    b.subtotalen = std::move(gekozen->subtotalen);
    b.btw_totaal = gekozen->btw;
    b.grondslag_totaal = gekozen->grondslag;
    b.incl_totaal = gekozen->incl;
    b.afronding = gekozen->afronding;
    b.te_betalen = r2(b.incl_totaal + b.afronding);
    double regelsom = 0;
    for (const auto& s : b.subtotalen) regelsom += s.regelsom;
    b.regelsom_totaal = r2(regelsom);
    return b;
}

void kortingen_en_toeslagen(UblBedragen& b, bool flag) {
    // With the flag set and the engine's groups chosen, a few cents can be a real discount, so
    // they are not named rounding.
    const bool afronding_mag = b.per_regel || !flag;
    b.kortingen.clear();
    b.korting_totaal = b.toeslag_totaal = 0;
    for (std::size_t i = 0; i < b.subtotalen.size(); ++i) {
        // Line sum 100.00 against taxable 90.00 gives an allowance of 10.00; 90.00 against 100.00
        // gives a charge of 10.00.
        const double d = r2(b.subtotalen[i].regelsom - b.subtotalen[i].grondslag);
        if (std::abs(d) < 0.005) continue;
        KortingToeslag k;
        k.toeslag = d < 0;
        k.bedrag = std::abs(d);
        k.subtotaal = i;
        if (afronding_mag && std::abs(d) <= EPS) k.reden = tekst(AFRONDING);
        else k.reden = tekst(k.toeslag ? TOESLAG : KORTING);
        (k.toeslag ? b.toeslag_totaal : b.korting_totaal) += k.bedrag;
        b.kortingen.push_back(std::move(k));
    }
}

Uitkomst<UblBedragen> ubl_bedragen(Db& db, std::int64_t handle, std::vector<UblRegel>& regels,
                                   std::optional<double> opgeslagen, bool verlegd, bool vrijgesteld) {
    auto t = document_totalen(db, handle, VOORSCHOT_VRAAG);
    if (!t) return fout("UBL: " + t.error());
    if (!*t) return fout(std::string("UBL: document"));
    return ubl_bedragen_berekenen(regels, (*t)->groepen, (*t)->incl, opgeslagen, verlegd, vrijgesteld);
}

Uitkomst<bool> korting_vlag(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT IFNULL(KortingOpTotaalBedrag, 0) <> 0 OR IFNULL(IsVoorschotNota, 0) <> 0 OR IFNULL(IsEindNota, 0) <> 0 "
        "FROM cards WHERE CardsHandle = ?1");
    if (!s) return fout("UBL: " + s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout("UBL: " + r.error());
    // An unknown handle gives false, not an error.
    return *r && s->geheel(0) != 0;
}

}  // namespace vz
