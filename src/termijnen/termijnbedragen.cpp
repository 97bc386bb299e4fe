/*
 * Turns instalments into amounts, works out what has been paid of each, decides whether one may be
 * invoiced, and builds the printed schedule line. An instalment is split over the document's VAT
 * groups and the parts are summed; the rest is filled in last, as the total minus all other rows.
 * The resulting list runs parallel to the rows, and the payment and invoicing checks look amounts
 * up in it by index. In each pair of amounts the first is excluding and the second including VAT,
 * but in the payment pairs they are paid and open.
 */
#include "termijnen/termijnbedragen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "kern/taal.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {


// The share is rounded to cents on the side the instalment is expressed in, and the other side is
// derived from that. A group of 1000 excluding VAT at 21% with factor 0.3 gives 300 excluding and
// 363 including.
TermijnDeel termijndeel(const BtwGroep& groep, bool incl_kant, double factor, bool zonder_btw) {
    const double eigen = centen((incl_kant ? groep.incl : groep.excl) * factor);
    Regelbedragen r = regelbedrag_berekenen(eigen, 1, 0, groep.pct, !zonder_btw, incl_kant);
    return TermijnDeel{groep.code, r.pct, eigen, r.excl, r.incl, incl_kant};
}

// Gives one part per counting VAT group, in the order of `groepen`. The list is empty for another
// `soort`, such as "rest", and for an amount that has nothing to be spread over.
std::vector<TermijnDeel> termijn_splitsen(const std::vector<BtwGroep>& groepen, std::string_view soort, double waarde,
                                          bool bedrag_incl, bool regels_incl, bool zonder_btw) {
    // Points into `groepen` and keeps the same index as `delen`, which the rounding correction
    // below uses to find the rate again.
    std::vector<const BtwGroep*> gehouden;
    for (const auto& g : groepen)
        if (btw_groep_telt(g)) gehouden.push_back(&g);

    const bool is_bedrag = soort == "bedrag";
    if (!is_bedrag && soort != "percentage") return {};
    // An amount follows its own VAT choice, a percentage follows how the document's lines are
    // priced. Without VAT the excluding side is used in both cases.
    const bool incl_kant = !zonder_btw && (is_bedrag ? bedrag_incl : regels_incl);

    double factor = waarde / 100;
    if (is_bedrag) {
        double l = 0;
        for (const BtwGroep* g : gehouden) l += incl_kant ? g->incl : g->excl;
        // Groups of opposite sign can cancel out, for instance 100 and -100. Without this check
        // the division below would be by zero or nearly so.
        if (std::fabs(l) < 0.005) return {};
        // An amount of 250 over groups of 600 and 400 gives factor 0.25, so parts of 150 and 100.
        factor = waarde / l;
    }
    std::vector<TermijnDeel> delen;
    delen.reserve(gehouden.size());
    for (const BtwGroep* g : gehouden) delen.push_back(termijndeel(*g, incl_kant, factor, zonder_btw));

    if (is_bedrag && !delen.empty()) {
        double som = 0;
        for (const auto& d : delen) som += d.bedrag;
        // Rounding each part can miss the agreed amount: 100 over three equal groups gives 3 x
        // 33.33 = 99.99, a difference of 0.01. The outer rounding removes floating-point residue,
        // so that the comparison with zero holds.
        const double verschil = centen(centen(waarde) - som);
        if (verschil != 0) {
            std::size_t grootste = 0;
            // Compares sizes without sign, so negative groups count too. On a tie the last one
            // wins: in the example above the third part becomes 33.34.
            for (std::size_t i = 1; i < delen.size(); ++i)
                if (std::fabs(delen[i].bedrag) >= std::fabs(delen[grootste].bedrag)) grootste = i;
            TermijnDeel& d = delen[grootste];
            const double eigen = centen(d.bedrag + verschil);
            // Both sides are derived again from the corrected share, so that the VAT still fits
            // the amount.
            Regelbedragen r = regelbedrag_berekenen(eigen, 1, 0, gehouden[grootste]->pct, !zonder_btw, incl_kant);
            d.bedrag = eigen;
            d.tarief = r.pct;
            d.excl = r.excl;
            d.incl = r.incl;
        }
    }
    return delen;
}

// A final invoice keeps its stored amounts, whatever happens to the document later. While an
// invoice is being created, or once it is credited, the instalment is still calculated from the
// schedule. A rest gives zero here, which termijnbedragen_berekenen replaces.
Bedragpaar termijnbedrag(const TermijnRij& rij, const TermijnDocument& doc) {
    if (rij.definitief()) return {rij.factuur->excl, rij.factuur->incl};
    if (rij.is_rest() || !rij.waarde) return {0, 0};
    // A payment schedule on an invoice is always meant incl. VAT.
    const bool bedrag_incl = !doc.facturen() || rij.incl_btw;
    double excl = 0, incl = 0;
    for (const auto& d :
         termijn_splitsen(doc.totalen.groepen, rij.soort, *rij.waarde, bedrag_incl, doc.regels_incl, doc.zonder_btw())) {
        excl += d.excl;
        incl += d.incl;
    }
    return {centen(excl), centen(incl)};
}

// The first pass gives every row its own amount, because the rest in the second pass needs all
// others. With a total of 1000 / 1210, an instalment of 30% (300 / 363) and a final invoice of 200
// / 242, the rest is 500 / 605.
std::vector<Bedragpaar> termijnbedragen_berekenen(const TermijnDocument& doc, const std::vector<TermijnRij>& rijen) {
    std::vector<Bedragpaar> uit;
    uit.reserve(rijen.size());
    for (const auto& r : rijen) uit.push_back(termijnbedrag(r, doc));
    for (std::size_t i = 0; i < rijen.size(); ++i) {
        if (!rijen[i].is_rest() || rijen[i].definitief()) continue;
        double excl = 0, incl = 0;
        for (std::size_t j = 0; j < rijen.size(); ++j) {
            if (j == i) continue;
            excl += uit[j].first;
            incl += uit[j].second;
        }
        // Becomes negative when the other instalments exceed the document; termijn_factureerbaar
        // then refuses the rest.
        uit[i] = {centen(doc.totalen.excl - excl), centen(doc.totalen.incl - incl)};
    }
    return uit;
}

Uitkomst<std::vector<Bedragpaar>> termijnen_betaald(Db& db, std::int64_t handle, std::int64_t card_type,
                                                    const std::vector<TermijnRij>& rijen,
                                                    const std::vector<Bedragpaar>& bedragen) {
    std::vector<Bedragpaar> uit;
    uit.reserve(rijen.size());
    // Here each instalment has an invoice of its own, so its payments are read from that invoice
    // and `bedragen` is not used. Until the invoice is final, both figures are zero.
    if (card_type == 1 || card_type == 4) {
        for (const auto& r : rijen) {
            if (r.definitief())
                uit.emplace_back(std::max(0.0, r.factuur->incl - r.factuur->open), r.factuur->open);
            else
                uit.emplace_back(0.0, 0.0);
        }
        return uit;
    }
    double totaal = 0;
    std::int64_t klant = 0;
    {
        auto s = db.prepare("SELECT TotaalBedragInclBTW, KlantID FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(document_bestaat_niet());
        totaal = s->is_null(0) ? 0 : s->getal(0);
        klant = s->geheel(1);
    }
    auto open = openstaand_lezen(db, klant, handle);
    if (!open) return fout(open.error());
    // Payments on an invoice are not tied to an instalment, so the paid total is used up in row
    // order. With 1000 total and 600 open, 400 is paid: instalments of 300, 300 and 400 become 300
    // / 0, 100 / 200 and 0 / 400.
    double over = std::max(0.0, totaal - *open);
    for (std::size_t i = 0; i < rijen.size(); ++i) {
        const double incl = i < bedragen.size() ? bedragen[i].second : 0;
        // A negative instalment takes nothing from the paid total, so it cannot enlarge what is
        // left for later rows.
        const double c = std::min(over, std::max(0.0, incl));
        uit.emplace_back(centen(c), centen(incl - c));
        over = centen(over - c);
    }
    return uit;
}

// Gives the reason for refusal, or nothing when the instalment may be invoiced. `index` must be a
// valid row, since at() throws otherwise; a missing amount counts as zero.
std::optional<std::string> termijn_factureerbaar(std::int64_t card_type, bool in_de_maak,
                                                 const std::vector<TermijnRij>& rijen,
                                                 const std::vector<Bedragpaar>& bedragen, std::size_t index) {
    if (card_type != 1 && card_type != 4)
        return std::string(tekst({"Een betaalschema op een factuur wordt niet apart gefactureerd.",
                                  "A payment schedule on an invoice is not invoiced separately.",
                                  "Ein Zahlungsplan auf einer Rechnung wird nicht separat abgerechnet."}));
    if (in_de_maak)
        return std::string(tekst({"Sla de offerte eerst op.", "Save the quote first.", "Speichern Sie zuerst das Angebot."}));
    const TermijnRij& rij = rijen.at(index);
    const Bedragpaar b = index < bedragen.size() ? bedragen[index] : Bedragpaar{0, 0};
    // A credited invoice does not stop here, so its instalment can be invoiced again.
    if (rij.gefactureerd()) {
        const Invullingen f{{"f", rij.factuur->nummer}};
        if (rij.factuur->in_de_maak)
            return tekst_format({"Factuur {f} van deze termijn is nog in de maak.",
                                 "Invoice {f} for this instalment is still being created.",
                                 "Rechnung {f} dieser Rate ist noch in Bearbeitung."},
                                f);
        return tekst_format({"Deze termijn is al gefactureerd ({f}).", "This instalment has already been invoiced ({f}).",
                             "Diese Rate wurde bereits abgerechnet ({f})."},
                            f);
    }
    if (rij.is_rest()) {
        for (const auto& ander : rijen) {
            // An invoice still being created also blocks the rest, because its amounts can still
            // change and the rest is what they leave over.
            if (ander.is_rest() || ander.definitief()) continue;
            return tekst_format({"Factureer eerst {t}; de eindnota trekt alle andere termijnen af.",
                                 "Invoice {t} first; the final invoice deducts all other instalments.",
                                 "Rechnen Sie zuerst {t} ab; die Schlussrechnung zieht alle anderen Raten ab."},
                                {{"t", termijn_omschrijving(ander, true)}});
        }
        // Tested without fabs, unlike the check below, so a negative rest is refused as well. One
        // side of at least half a cent is enough to go on.
        if (b.first < 0.005 && b.second < 0.005)
            return std::string(tekst({"Er is niets meer te factureren: de termijnen dekken het hele bedrag al.",
                                      "There is nothing left to invoice: the instalments already cover the full amount.",
                                      "Es ist nichts mehr abzurechnen: die Raten decken bereits den ganzen Betrag."}));
        return std::nullopt;
    }
    if (std::fabs(b.first) < 0.005 && std::fabs(b.second) < 0.005)
        return std::string(tekst({"Deze termijn is € 0: er is niets te factureren.",
                                  "This instalment is zero: there is nothing to invoice.",
                                  "Diese Rate ist null: es gibt nichts abzurechnen."}));
    return std::nullopt;
}



std::string getal_tekst_twee_decimalen(double x) {
    std::string t = fmt::format("{:.2f}", x);
    if (huidige_taal() != EN) std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

// Only the amount including VAT is printed. Without `betaald` the line says nothing about payment.
Json termijnstaat_regel(const TermijnRij& rij, const Bedragpaar& bedrag, const std::optional<Bedragpaar>& betaald,
                        std::optional<std::int64_t> huidig, bool facturen, const Geldtekst& geld) {
    // `huidig` is tested first, because a row without an id would otherwise equal an empty
    // `huidig`.
    const bool is_huidig = huidig && rij.termijn_id == huidig;
    std::string wanneer;
    // The current instalment shows its date even when its invoice is final. The other branch is
    // reached only for a final row, so `factuur` is present there.
    if (!rij.definitief() || is_huidig)
        wanneer = rij.datum ? datum_lang(*rij.datum) : std::string();
    else
        wanneer = tekst_format({"factuur {f}", "invoice {f}", "Rechnung {f}"}, {{"f", rij.factuur->nummer}});
    std::string deel;
    if (rij.soort == "percentage" && rij.waarde) deel = getal_tekst_kort(*rij.waarde) + " %";
    // Paid 300 with 0 open is "betaald"; paid 100 with 200 open shows the 200 as still open. With
    // nothing paid, `stand` stays empty, also for an instalment of zero.
    const bool is_betaald = betaald && betaald->first > 0.004 && betaald->second < 0.005;
    const bool deels = betaald && betaald->first > 0.004 && betaald->second >= 0.005;
    std::string stand;
    if (is_betaald)
        stand = tekst({"betaald", "paid", "bezahlt"});
    else if (deels)
        stand = tekst_format({"{b} open", "{b} outstanding", "{b} offen"}, {{"b", geld(betaald->second)}});
    return Json{{"omschrijving", termijn_omschrijving(rij, facturen)},
                {"wanneer", wanneer},
                {"deel", deel},
                {"bedrag", geld(bedrag.second)},
                {"huidig", is_huidig},
                {"betaald", is_betaald},
                {"deels", deels},
                {"stand", stand}};
}

}  // namespace vz
