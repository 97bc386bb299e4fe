/*
 * Turns the lines of a web-shop order into the line objects from which the invoice is computed.
 * The overload taking an order number loads the lines and hands them to the other one, which does
 * the work. Each line first looks for an own product, by the shop link and then by SKU, and takes
 * its code, unit, group and service flag. The amounts then become a unit price and a discount
 * percentage. Nothing is written, and the first database failure ends the whole conversion without
 * a partial list.
 */
#include "woo/factuurregels.h"

#include <cmath>

#include "kern/rijk.h"
#include "kern/tekstfilters.h"

namespace vz {

namespace {

double vier_decimalen(double x) { return std::round(x * 10000.0) / 10000.0; }

}  // namespace

Uitkomst<Json> woo_regels_naar_factuur(Db& db, const WooWinkel& winkel, std::int64_t bestelling, bool incl_btw) {
    auto regels = woo_bestelregels_laden(db, bestelling);
    if (!regels) return fout(regels.error());
    return woo_regels_naar_factuur(db, winkel, *regels, incl_btw);
}

Uitkomst<Json> woo_regels_naar_factuur(Db& db, const WooWinkel& winkel, const std::vector<WooBestelRegel>& regels,
                                       bool incl_btw) {
    const WooPercentages pct = btw_percentages(db);
    const std::string land = woo_bedrijfsland(db, winkel.bedrijf);
    Json uit = Json::array();
    for (const WooBestelRegel& r : regels) {
        Json product_id = nullptr;
        std::string code, eenheid, groep;
        // Holds for lines without an own product; a product found below overrules it with its own
        // IsDienst.
        bool dienst = r.soort != "product";
        // A variation is linked by itself, not through the variable product it belongs to.
        if (const std::int64_t woo = r.variatie >= 1 ? r.variatie : r.product; woo > 0) {
            // The inner join makes a link whose own product is gone count as no link, so the SKU
            // search below still gets its turn. A product without a group stays in the result with
            // an empty group name.
            auto s = db.prepare(
                "SELECT p.ProductID, p.ProductCode, p.Eenheid, IFNULL(g.Naam, ''), p.IsDienst FROM wooproducten x "
                "JOIN producten p ON p.ProductID = x.ProductID LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID "
                "WHERE x.WinkelID = ?1 AND x.WooID = ?2");
            if (!s) return fout(woo_databasefout(s.error()));
            s->binden(winkel.id, woo);
            auto st = s->stap();
            if (!st) return fout(woo_databasefout(st.error()));
            if (*st) {
                product_id = s->geheel(0);
                code = s->tekst(1);
                eenheid = s->tekst(2);
                groep = s->tekst(3);
                dienst = s->geheel(4) == 1;
                s->opnieuw();
            }
        }
        // Not linked (yet): the one own product whose code is the SKU, as linking by SKU would
        // give it, so that the invoice moves its stock before the products are fetched.
        if (product_id.is_null() && r.soort == "product" && !r.sku.empty()) {
            // NOCASE lets SKU "ab-1" find code "AB-1". A product linked to another item of this
            // shop is left out. LIMIT 2 is enough to see whether the match is unique.
            auto s = db.prepare(
                "SELECT p.ProductID, p.ProductCode, p.Eenheid, IFNULL(g.Naam, ''), p.IsDienst FROM producten p "
                "LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID WHERE p.ProductCode = ?1 COLLATE NOCASE "
                "AND NOT EXISTS (SELECT 1 FROM wooproducten x WHERE x.WinkelID = ?2 AND x.ProductID = p.ProductID "
                "AND x.WooID <> ?3) LIMIT 2");
            if (!s) return fout(woo_databasefout(s.error()));
            s->binden(r.sku, winkel.id, r.variatie >= 1 ? r.variatie : r.product);
            auto st = s->stap();
            if (!st) return fout(woo_databasefout(st.error()));
            if (*st) {
                const std::int64_t id = s->geheel(0);
                // Copied before the second step, which moves the statement off this row. With a
                // second match nothing is taken over and productId stays null.
                std::string c = s->tekst(1), e = s->tekst(2), g = s->tekst(3);
                const bool d = s->geheel(4) == 1;
                auto tweede = s->stap();
                if (!tweede) return fout(woo_databasefout(tweede.error()));
                if (!*tweede) {
                    product_id = id;
                    code = std::move(c);
                    eenheid = std::move(e);
                    groep = std::move(g);
                    dienst = d;
                }
            }
            s->opnieuw();
        }
        if (code.empty()) code = tekens_afkappen(r.sku, 80);

        // A quantity of 0 counts as 1, which avoids a division by zero and keeps the full amount
        // on the line.
        const double q = r.aantal == 0 ? 1 : r.aantal;
        const double g = incl_btw ? r.subtotaal + r.subtotaal_btw : r.subtotaal;
        const double n = incl_btw ? r.totaal_excl + r.btw : r.totaal_excl;
        // A coupon shows as the difference between the amount before and after it; only a
        // product line carries it as a discount, everything else is invoiced at what it cost.
        const bool korting = r.soort == "product" && std::fabs(g) > 0.004 && n >= 0 && g - n > 0.004;
        uit.push_back({{"omschrijving", tekst_naar_rijk(r.omschrijving)},
                       {"herrekenen", true},
                       {"productId", std::move(product_id)},
                       {"productCode", std::move(code)},
                       {"eenheid", std::move(eenheid)},
                       {"productGroep", std::move(groep)},
                       {"isDienst", dienst},
                       {"hoeveelheid", q},
                       {"prijs", vier_decimalen((korting ? g : n) / q)},
                       {"pct", woo_regel_tarief(db, r, winkel.id, land, pct).pct},
                       {"korting", korting ? (1 - n / g) * 100 : 0.0}});
    }
    return uit;
}

}  // namespace vz
