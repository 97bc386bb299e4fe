/*
 * Mirrors a shop's products in wooproducten, links them to own products and works out where the
 * two sides differ. A fetch turns the shop's JSON into WooProductRij rows, stores them in one
 * transaction, drops the rows the shop no longer has and links what matches by SKU; the comparison
 * then reads only the database. The comparison corrects the own stock for quantities on open
 * orders and marks products whose invoiced sales never reached that stock. Linking by hand ends in
 * the same comparison, so its answer shows the state after the change. The network part of a fetch
 * runs before the lock is taken, the database part after it.
 */
#include "woo/winkelproducten.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "woo/bestellingen.h"
#include "woo/logboek.h"
#include "woo/ophalen.h"

namespace vz {

namespace {

// Each Drietal holds the same sentence in Dutch, English and German. The names in braces are
// filled in by tekst_format, so a placeholder has to be spelled alike in all three languages and
// in the call that fills it.
constexpr Drietal AL_GEKOPPELD{"Dat product is al gekoppeld aan \"{b}\" in de winkel.",
                               "That product is already linked to \"{b}\" in the shop.",
                               "Dieses Produkt ist bereits mit \"{b}\" im Shop verknüpft."};
constexpr Drietal OP_SKU{"Gekoppeld op SKU {s}: {n}", "Linked by SKU {s}: {n}", "Über SKU {s} verknüpft: {n}"};
constexpr Drietal OP_SKU_SAMEN{"{n} producten gekoppeld op SKU", "{n} products linked by SKU",
                               "{n} Produkte über SKU verknüpft"};
constexpr Drietal MISLUKT{"Producten ophalen mislukt", "Fetching products failed", "Produkte abrufen fehlgeschlagen"};
constexpr Drietal GEKOPPELD{"{n} gekoppeld aan product {p}", "{n} linked to product {p}", "{n} mit Produkt {p} verknüpft"};
constexpr Drietal ONTKOPPELD{"{n} ontkoppeld", "{n} unlinked", "{n} getrennt"};
constexpr Drietal ZONDER_PRODUCT{
    "Let op: winkelfacturen sinds de laatste voorraaduitwisseling hebben regels zonder product; de voorraad in ZEV "
    "is daardoor niet verlaagd en klopt mogelijk niet.",
    "Note: shop invoices since the last stock exchange have lines without a product; the stock in ZEV was not "
    "lowered by them and may be wrong.",
    "Achtung: Shop-Rechnungen seit dem letzten Bestandsabgleich haben Zeilen ohne Produkt; der Bestand in ZEV wurde "
    "dadurch nicht verringert und stimmt womöglich nicht."};

// The open quantity per shop product: a variation by itself, else its product.
constexpr std::string_view OPEN_VAN =
    "FROM woobestelregels r JOIN woobestellingen b ON b.ID = r.BestellingID WHERE b.WinkelID = ?1 AND "
    "b.CardsHandle IS NULL AND b.Afgehandeld = 0 AND b.Status IN ('processing', 'on-hold', 'completed') AND "
    "r.Soort = 'product'";
// Both open-order queries paste in this one expression, so the total for all products and the
// total for one product use the same key. A line with variation 57 of product 12 counts for 57; a
// line with variation 0 or NULL counts for 12.
constexpr std::string_view OPEN_WOO = "CASE WHEN r.WooVariatieID > 0 THEN r.WooVariatieID ELSE r.WooProductID END";

// Rounds to whole cents, halves away from zero: 10.3306 becomes 10.33. It shapes the own price
// that is shown; the comparison of prices uses the unrounded value.
double centen(double x) { return std::round(x * 100.0) / 100.0; }

}  // namespace

// Anything but a list gives an empty text, which lets woo_product_lezen leave out the " - " behind
// the name. The separator is added only once there is text, so "Rood", "" and "XL" give "Rood,
// XL".
std::string woo_opties(const Json& attributen) {
    std::string uit;
    if (!attributen.is_array()) return uit;
    for (const Json& a : attributen) {
        const std::string o = woo_winkeltekst(woo_veld(a, "option"));
        if (o.empty()) continue;
        if (!uit.empty()) uit += ", ";
        uit += o;
    }
    return uit;
}

// A positive `ouder` decides that p is a variation, whatever p itself says about its type. Missing
// fields don't stop the conversion: woo_veld hands back a null value for them, which the text
// readers turn into an empty text.
WooProductRij woo_product_lezen(const Json& p, std::int64_t ouder, std::string_view oudernaam) {
    WooProductRij r;
    r.woo_id = woo_geheel(woo_veld(p, "id"));
    r.ouder = ouder;
    if (ouder > 0) {
        r.soort = "variation";
        // The name is put together from the parent and the chosen options: "Shirt" with "Rood" and
        // "XL" becomes "Shirt - Rood, XL". As it is a made-up name, woo_verschillen does not
        // compare the names of variations.
        r.naam = oudernaam;
        if (std::string o = woo_opties(woo_veld(p, "attributes")); !o.empty()) r.naam += " - " + o;
    } else {
        r.soort = woo_json_tekst(woo_veld(p, "type"));
        if (r.soort.empty()) r.soort = "simple";
        r.naam = woo_winkeltekst(woo_veld(p, "name"));
    }
    r.sku = woo_json_tekst(woo_veld(p, "sku"));
    r.status = woo_json_tekst(woo_veld(p, "status"));
    r.prijs = woo_getal_optie(woo_veld(p, "regular_price"));
    r.actieprijs = woo_getal_optie(woo_veld(p, "sale_price"));
    r.btw_status = woo_json_tekst(woo_veld(p, "tax_status"));
    r.btw_klasse = woo_json_tekst(woo_veld(p, "tax_class"));
    // Both words are stored as an empty class, so the rate lookup in woo_verschillen gets one
    // spelling for them.
    if (r.btw_klasse == "standard" || r.btw_klasse == "parent") r.btw_klasse.clear();
    // "parent": the variation follows its product, so it keeps no stock of its own.
    r.voorraad_beheer = woo_veld(p, "manage_stock") == true;
    // Without stock management the quantity stays empty, whatever number the shop sends along, so
    // the column holds NULL and not a misleading 0.
    if (r.voorraad_beheer) r.voorraad = woo_getal_optie(woo_veld(p, "stock_quantity"));
    r.gewijzigd = woo_winkeldatum(woo_veld(p, "date_modified"));
    return r;
}

std::unordered_map<std::int64_t, double> woo_open_besteld_alle(Db& db, std::int64_t winkel) {
    std::unordered_map<std::int64_t, double> uit;
    // GROUP BY 1 groups on the first selected column, the key from OPEN_WOO. Products without open
    // orders get no entry; the caller reads a missing key as 0.
    auto s = db.prepare(fmt::format("SELECT {0}, SUM(r.Aantal) {1} GROUP BY 1", OPEN_WOO, OPEN_VAN));
    if (!s) return uit;
    s->bind(1, winkel);
    for (;;) {
        auto r = s->stap();
        // An error halfway throws away the sums read so far, so that a caller never works with
        // totals for only some of the products.
        if (!r) return {};
        if (!*r) break;
        uit[s->geheel(0)] = s->getal(1);
    }
    return uit;
}

double woo_open_besteld(Db& db, std::int64_t winkel, std::int64_t woo_id) {
    // SUM over no rows is NULL; IFNULL turns that into 0 for a product without open orders. The
    // filter repeats the key expression, because the condition needs the same choice between
    // variation and product as the grouped query.
    auto s = db.prepare(fmt::format("SELECT IFNULL(SUM(r.Aantal), 0) {1} AND {0} = ?2", OPEN_WOO, OPEN_VAN));
    if (!s) return 0;
    s->binden(winkel, woo_id);
    auto r = s->stap();
    if (!r || !*r) return 0;
    const double n = s->getal(0);
    s->opnieuw();
    return n;
}

std::unordered_set<std::int64_t> woo_zonder_product_gefactureerd(Db& db, std::int64_t winkel) {
    // The last exchange: the newest run of product actions that did something (a stock push
    // or count is one; a mixed run logs as "producten").
    std::unordered_set<std::int64_t> uit;
    // Goes from order line to invoice line over the shared CardsHandle and the product code, which
    // is compared with the first 80 characters of the SKU. Text and service lines drop out. MAX
    // over an empty log is NULL and becomes '', which sorts before any other text, so without an
    // earlier exchange all dated lines count. DISTINCT and the set keep one entry per shop
    // product, however often it was sold.
    auto s = db.prepare(
        "SELECT DISTINCT CASE WHEN r.WooVariatieID > 0 THEN r.WooVariatieID ELSE r.WooProductID END "
        "FROM woobestellingen b JOIN woobestelregels r ON r.BestellingID = b.ID "
        "JOIN cardlines l ON l.CardsHandle = b.CardsHandle "
        "WHERE b.WinkelID = ?1 AND r.Soort = 'product' AND l.ProductID IS NULL AND l.CardLineType = 0 "
        "AND IFNULL(l.IsTextRegel, 0) = 0 AND IFNULL(l.IsDienst, 0) = 0 AND l.ProductCode = substr(r.SKU, 1, 80) "
        "AND l.AangemaaktOp > (SELECT IFNULL(MAX(g.Einde), '') FROM woologboek g WHERE g.WinkelID = ?1 "
        "AND g.Soort IN ('voorraad', 'producten') AND g.Aantal > 0)");
    if (!s) return uit;
    s->bind(1, winkel);
    for (;;) {
        auto r = s->stap();
        if (!r) return {};
        if (!*r) break;
        uit.insert(s->geheel(0));
    }
    return uit;
}

Uitkomst<WooProductTellers> wooproducten_gekoppeld_tellen(Db& db, std::int64_t winkel) {
    // "ProductID IS NOT NULL" is 1 or 0 per row, so its sum is the number of linked rows. For a
    // shop without products that sum is NULL, hence the IFNULL. The filter on Soort has to stay
    // equal to the one in woo_verschillen, or the counts would cover other products than the list.
    auto s = db.prepare(
        "SELECT IFNULL(SUM(ProductID IS NOT NULL), 0), COUNT(*) FROM wooproducten WHERE WinkelID = ?1 AND Soort NOT "
        "IN ('variable', 'grouped')");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, winkel);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    WooProductTellers t{s->geheel(0), s->geheel(1)};
    s->opnieuw();
    return t;
}

// Walks the stored rows once and adds zero or more entries per shop product. An unlinked product
// gives one entry, "nieuw"; a linked one can give up to three: "prijs", "naam" and "voorraad".
// Nothing is written here. An error while reading rows fails the whole answer instead of returning
// a shortened list.
Uitkomst<Json> woo_verschillen(Db& db, const WooWinkel& winkel) {
    const std::string land = woo_bedrijfsland(db, winkel.bedrijf);
    const double standaard = btw_percentages(db).standaard;
    // Open orders and uncounted sales are read once, before the loop, and looked up per row by
    // WooID.
    const auto open = woo_open_besteld_alle(db, winkel.id);
    const auto zonder_product = woo_zonder_product_gefactureerd(db, winkel.id);
    // The columns are read by position below, so a column added in the middle shifts the numbers
    // after it. The LEFT JOIN keeps unlinked products: for those the p columns, from 12 on, are
    // NULL. The stock comes from a subquery and is NULL when the own product has no stock row.
    auto s = db.prepare(
        "SELECT w.ID, w.WooID, w.WooOuderID, w.Soort, w.SKU, w.Naam, w.Status, w.Prijs, w.BtwStatus, w.BtwKlasse, "
        "w.VoorraadBeheer, w.Voorraad, p.ProductID, p.ProductCode, p.Omschrijving, p.PrijsExclBTW, p.PrijsInclBTW, "
        "p.VoorraadBijhouden, (SELECT v.Voorraad FROM productvoorraad v WHERE v.ProductID = p.ProductID) "
        "FROM wooproducten w LEFT JOIN producten p ON p.ProductID = w.ProductID "
        "WHERE w.WinkelID = ?1 AND w.Soort NOT IN ('variable', 'grouped') ORDER BY w.Naam COLLATE NOCASE, w.WooID");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, winkel.id);
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(woo_databasefout(r.error()));
        if (!*r) break;
        const bool gekoppeld = !s->is_null(12);
        const std::int64_t woo = s->geheel(1);
        // Plain values with a flag: GCC takes optionals read from a statement for uninitialised.
        const bool heeft_prijs = !s->is_null(7), heeft_voorraad = !s->is_null(11);
        const double prijs = s->getal(7), voorraad = s->getal(11);
        const bool beheer = s->geheel(10) == 1;
        const Json basis = {{"rij", s->geheel(0)},
                            {"wooId", woo},
                            {"ouder", s->geheel(2)},
                            {"sku", s->tekst(4)},
                            {"naam", s->tekst(5)},
                            {"status", s->tekst(6)},
                            {"productId", gekoppeld ? Json(s->geheel(12)) : Json(nullptr)},
                            {"productCode", gekoppeld && !s->is_null(13) ? Json(s->tekst(13)) : Json(nullptr)},
                            {"omschrijving", gekoppeld && !s->is_null(14) ? Json(s->tekst(14)) : Json(nullptr)}};
        // Copies the shared fields for one difference. "soort" tells what differs, "standaard"
        // which action is proposed; an empty text proposes none.
        auto rij = [&](const char* soort, const char* voorstel) {
            Json j = basis;
            j["soort"] = soort;
            j["standaard"] = voorstel;
            return j;
        };
        if (!gekoppeld) {
            // The rate for a product still to be taken over: tax status "none" gives 0, otherwise
            // the rate found for its class and the company's country, and the standard rate if the
            // lookup finds nothing.
            const double pct = s->tekst_zicht(8) == "none"
                                   ? 0.0
                                   : woo_tarief_zoeken(db, winkel.id, s->tekst(9), land).value_or(standaard);
            Json j = rij("nieuw", s->tekst_zicht(6) == "publish" ? "naarZev" : "");
            j["winkel"] = heeft_prijs ? Json(prijs) : Json(nullptr);
            j["pct"] = pct;
            j["voorraad"] = heeft_voorraad ? Json(voorraad) : Json(nullptr);
            uit.push_back(std::move(j));
            // The checks below need an own product to compare with, so an unlinked row stops here.
            continue;
        }
        // Compares like with like: if the shop's prices include VAT the own price including VAT is
        // used (column 16), else the one without (column 15).
        const int eigen_kolom = winkel.prijzen_incl_btw ? 16 : 15;
        if (heeft_prijs && !s->is_null(eigen_kolom)) {
            const double eigen = s->getal(eigen_kolom);
            // Differences under half a cent are rounding: 10.00 against 9.996 gives no entry,
            // 10.00 against 9.99 does. If either price is missing there is no price entry at all.
            if (std::fabs(prijs - eigen) >= 0.005) {
                Json j = rij("prijs", "");
                j["winkel"] = prijs;
                j["zev"] = centen(eigen);
                uit.push_back(std::move(j));
            }
        }
        const std::string naam = s->tekst(5);
        // Only rows without a parent are compared, and not when the shop's name is empty or the
        // own description is NULL. Whitespace that witruimte_bijknippen removes makes no
        // difference, while the entry itself shows both texts untrimmed.
        if (!naam.empty() && !s->is_null(14) && s->geheel(2) == 0 &&
            witruimte_bijknippen(naam) != witruimte_bijknippen(s->tekst_zicht(14))) {
            Json j = rij("naam", "");
            j["winkel"] = naam;
            j["zev"] = s->tekst(14);
            uit.push_back(std::move(j));
        }
        // Only own products that keep stock have a quantity to compare.
        if (s->geheel(17) == 1) {
            const auto i = open.find(woo);
            const double besteld = i == open.end() ? 0 : i->second;
            const double eigen = s->is_null(18) ? 0 : s->getal(18);
            // The quantity the shop should show: own stock less what is on open orders, in whole
            // pieces and not below 0. Own 10 with 3 open gives 7, own 2.5 with 1 open gives 1, own
            // 2 with 5 open gives 0. Rounding to four decimals first keeps a floating-point result
            // such as 2.99999999 at 3, where floor alone would make it 2.
            const double doel = std::max(0.0, std::floor(std::round((eigen - besteld) * 10000.0) / 10000.0));
            const bool houdt_bij = beheer && heeft_voorraad;
            // Left out only if the shop manages the stock, has a quantity and that quantity equals
            // the target. A shop product without stock management therefore gives an entry, with
            // null as the shop's value.
            if (!(houdt_bij && std::fabs(voorraad - doel) < 0.0001)) {
                // Sales the own stock never saw: pushing it would undo the shop's count.
                const bool onvolledig = zonder_product.contains(woo);
                Json j = rij("voorraad", onvolledig ? "" : "naarWinkel");
                j["winkel"] = houdt_bij ? Json(voorraad) : Json(nullptr);
                j["zev"] = eigen;
                j["open"] = besteld;
                j["doel"] = doel;
                if (onvolledig) j["waarschuwing"] = tekst(ZONDER_PRODUCT);
                uit.push_back(std::move(j));
            }
        }
    }
    return uit;
}

// Collects rows in memory first, then locks, stores and links. An error from fetching or storing
// lands in fout_tekst, so both take the same path: one failed log entry and the error as the
// answer. Despite its name the command changes wooproducten; the differences it returns are not
// carried out here.
Uitkomst<Json> woo_producten_voorbeeld(Opdracht& op) {
    auto wv = woo_winkel_verbinden(op.staat, op.diensten.sleutelbos, op.geheel_optie("bedrijf"));
    if (!wv) return fout(wv.error());
    const WooWinkel& winkel = wv->winkel;
    WooVerbinding& v = wv->verbinding;
    // Taken before the first request. All rows of this run get the same OpgehaaldOp, and the log
    // entries start at this moment.
    const std::string begin = datumtijd_tekst();

    // Without the lock: other opdrachten run while the shop answers.
    std::vector<WooProductRij> rijen;
    std::optional<std::string> fout_tekst;
    bool afgekapt = false;
    std::size_t opgehaald = 0;
    if (auto l = woo_alle_paginas(v, "/products", {{"status", "any"}}); !l) {
        fout_tekst = l.error();
    } else {
        afgekapt = l->afgekapt;
        opgehaald = l->elementen.size();
        // Variations are built with the parent's name from this map, which is why the products are
        // read completely before the first request for variations.
        std::unordered_map<std::int64_t, std::string> namen;
        std::vector<std::int64_t> variabel;
        for (const Json& p : l->elementen) {
            rijen.push_back(woo_product_lezen(p, 0, ""));
            namen[rijen.back().woo_id] = rijen.back().naam;
            if (woo_json_tekst(woo_veld(p, "type")) == "variable") variabel.push_back(rijen.back().woo_id);
        }
        for (const std::int64_t ouder : variabel) {
            auto vl = woo_alle_paginas(v, "/products/" + std::to_string(ouder) + "/variations");
            if (!vl) {
                // One failed list stops the rest. Because fout_tekst is set nothing gets stored,
                // so the deletion below can't mistake variations that were not fetched for removed
                // ones.
                fout_tekst = vl.error();
                break;
            }
            // One list cut short, of products or of variations, is enough to skip the deletion for
            // the whole run.
            afgekapt = afgekapt || vl->afgekapt;
            opgehaald += vl->elementen.size();
            for (const Json& p : vl->elementen) rijen.push_back(woo_product_lezen(p, ouder, namen[ouder]));
        }
    }

    auto slot = woo_vergrendelen(op.staat);
    if (!slot) return fout(slot.error());
    Db& db = op.staat.db;
    std::vector<std::string> nieuw_gekoppeld;
    if (!fout_tekst) {
        auto opslaan = [&]() -> Uitkomst<void> {
            // Storing, deleting and linking belong to one transaction. Each error return below
            // leaves before tx.commit().
            Transactie tx(db);
            if (tx.beginfout()) return fout(woo_databasefout(*tx.beginfout()));
            Json ids = Json::array();
            for (const WooProductRij& r : rijen) {
                if (r.woo_id < 1) continue;
                ids.push_back(r.woo_id);
                // A known product is overwritten with the shop's values. ProductID is missing from
                // the update list on purpose of keeping links: add it there and each fetch would
                // wipe them.
                auto u = db.uitvoeren(
                    "INSERT INTO wooproducten (WinkelID, WooID, WooOuderID, Soort, SKU, Naam, Status, Prijs, Actieprijs, "
                    "BtwStatus, BtwKlasse, VoorraadBeheer, Voorraad, GewijzigdInWinkel, OpgehaaldOp) VALUES (?1, ?2, ?3, "
                    "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) ON CONFLICT (WinkelID, WooID) DO UPDATE SET "
                    "WooOuderID = excluded.WooOuderID, Soort = excluded.Soort, SKU = excluded.SKU, Naam = excluded.Naam, "
                    "Status = excluded.Status, Prijs = excluded.Prijs, Actieprijs = excluded.Actieprijs, BtwStatus = "
                    "excluded.BtwStatus, BtwKlasse = excluded.BtwKlasse, VoorraadBeheer = excluded.VoorraadBeheer, "
                    "Voorraad = excluded.Voorraad, GewijzigdInWinkel = excluded.GewijzigdInWinkel, OpgehaaldOp = "
                    "excluded.OpgehaaldOp",
                    winkel.id, r.woo_id, r.ouder, r.soort, r.sku, r.naam, r.status, r.prijs, r.actieprijs, r.btw_status,
                    r.btw_klasse, r.voorraad_beheer, r.voorraad, r.gewijzigd, begin);
                if (!u) return fout(woo_databasefout(u.error()));
            }
            // Only a complete list tells which products are gone: a list cut off at the page
            // limit would unlink every product beyond it.
            if (!afgekapt && (!ids.empty() || opgehaald == 0)) {
                // The ids travel as one JSON text such as [11,12], so the number of bound values
                // stays at two however many products there are.
                auto u = db.uitvoeren(
                    "DELETE FROM wooproducten WHERE WinkelID = ?1 AND WooID NOT IN (SELECT value FROM json_each(?2))",
                    winkel.id, ids.dump());
                if (!u) return fout(woo_databasefout(u.error()));
            }
            struct Kandidaat {
                std::int64_t id, product;
                std::string naam, sku;
            };
            std::vector<Kandidaat> kandidaten;
            {
                // Candidates are unlinked rows with a SKU that matches the code of exactly one own
                // product, ignoring ASCII case. With two matches the choice would be arbitrary, so
                // such a row stays unlinked. A row that was unlinked by hand is a candidate again
                // at the next fetch.
                auto s = db.prepare(
                    "SELECT w.ID, w.Naam, w.SKU, (SELECT p.ProductID FROM producten p WHERE p.ProductCode = w.SKU "
                    "COLLATE NOCASE) FROM wooproducten w WHERE w.WinkelID = ?1 AND w.ProductID IS NULL AND w.SKU <> '' "
                    "AND w.Soort <> 'variable' AND (SELECT count(*) FROM producten p WHERE p.ProductCode = w.SKU "
                    "COLLATE NOCASE) = 1");
                if (!s) return fout(woo_databasefout(s.error()));
                s->bind(1, winkel.id);
                for (;;) {
                    auto r = s->stap();
                    if (!r) return fout(woo_databasefout(r.error()));
                    if (!*r) break;
                    kandidaten.push_back({s->geheel(0), s->geheel(3), s->tekst(1), s->tekst(2)});
                }
            }
            for (const Kandidaat& k : kandidaten) {
                // Two shop products can share a SKU. The first gets the link; for the second NOT
                // EXISTS fails, zero rows change and no log line is made. The condition is
                // evaluated per update, so it also sees links made earlier in this loop.
                auto u = db.uitvoeren(
                    "UPDATE wooproducten SET ProductID = ?2 WHERE ID = ?1 AND NOT EXISTS (SELECT 1 FROM wooproducten a "
                    "WHERE a.WinkelID = wooproducten.WinkelID AND a.ProductID = ?2)",
                    k.id, k.product);
                if (!u) return fout(woo_databasefout(u.error()));
                if (db.wijzigingen() > 0) nieuw_gekoppeld.push_back(tekst_format(OP_SKU, {{"s", k.sku}, {"n", k.naam}}));
            }
            if (auto c = tx.commit(); !c) return fout(woo_databasefout(c.error()));
            return gelukt();
        };
        if (auto o = opslaan(); !o) {
            fout_tekst = o.error();
            // The links were not committed, so their log lines must not survive either.
            nieuw_gekoppeld.clear();
        }
    }
    if (fout_tekst) {
        // Written after the transaction has ended, so that the entry is not part of the work that
        // failed.
        woo_logboek_schrijven(db, winkel.id, begin, "producten", false, 0, tekst(MISLUKT), {*fout_tekst}, op.aanroeper.naam);
        return fout(*fout_tekst);
    }
    auto verschillen = woo_verschillen(db, winkel);
    if (!verschillen) return fout(verschillen.error());
    // A run that linked nothing leaves no entry. The kind "koppeling" is not among those that
    // woo_zonder_product_gefactureerd takes for an exchange, so linking does not move that
    // starting point.
    if (!nieuw_gekoppeld.empty())
        woo_logboek_schrijven(db, winkel.id, begin, "koppeling", true, static_cast<std::int64_t>(nieuw_gekoppeld.size()),
                              tekst_format(OP_SKU_SAMEN, {{"n", std::to_string(nieuw_gekoppeld.size())}}),
                              nieuw_gekoppeld, op.aanroeper.naam);
    auto tellers = wooproducten_gekoppeld_tellen(db, winkel.id);
    if (!tellers) return fout(tellers.error());
    return Json{{"opgehaald", opgehaald},     {"verschillen", std::move(*verschillen)},
                {"nieuwGekoppeld", nieuw_gekoppeld}, {"gekoppeld", tellers->gekoppeld},
                {"totaal", tellers->totaal},  {"prijzenInclBtw", winkel.prijzen_incl_btw}};
}

// Links one row of wooproducten to an own product, or unlinks it when productId is absent. The new
// list of differences is computed for the shop the row belongs to, not for a shop named by the
// caller.
Uitkomst<Json> woo_product_koppelen(Opdracht& op) {
    Db& db = op.db();
    const std::optional<std::int64_t> rij = op.geheel("rij");
    const auto product = op.geheel_optie("productId");
    std::int64_t winkel_id = 0;
    std::string naam;
    {
        auto s = db.prepare("SELECT WinkelID, Naam FROM wooproducten WHERE ID = ?1");
        if (!s) return fout(woo_databasefout(s.error()));
        s->bind(1, *rij);
        auto r = s->stap();
        if (!r) return fout(woo_databasefout(r.error()));
        if (!*r) return fout(woo_databasefout("Query returned no rows"));
        winkel_id = s->geheel(0);
        naam = s->tekst(1);
        s->opnieuw();
    }
    if (product) {
        // Looks for another row of the same shop that already has this product, so the user gets
        // its name in the message instead of a bare database error. Excluding the row itself lets
        // a repeat of the existing link pass.
        auto s = db.prepare("SELECT Naam FROM wooproducten WHERE WinkelID = ?1 AND ProductID = ?2 AND ID <> ?3");
        if (!s) return fout(woo_databasefout(s.error()));
        s->binden(winkel_id, *product, *rij);
        auto r = s->stap();
        if (!r) return fout(woo_databasefout(r.error()));
        if (*r) return fout(tekst_format(AL_GEKOPPELD, {{"b", s->tekst(0)}}));
    }
    // Without a product ?2 is NULL; "ProductID = NULL" matches nothing, the subquery yields NULL
    // and the link is removed. One statement thus serves both linking and unlinking.
    if (auto u = db.uitvoeren(
            "UPDATE wooproducten SET ProductID = (SELECT ProductID FROM producten WHERE ProductID = ?2) WHERE ID = ?1",
            *rij, product);
        !u)
        return fout(woo_databasefout(u.error()));
    const std::string nu = datumtijd_tekst();
    woo_logboek_schrijven(db, winkel_id, nu, "koppeling", true, 1,
                          product ? tekst_format(GEKOPPELD, {{"n", naam}, {"p", std::to_string(*product)}})
                                  : tekst_format(ONTKOPPELD, {{"n", naam}}),
                          {}, op.aanroeper.naam);
    auto winkel = woo_winkel_laden(db, winkel_id);
    if (!winkel) return fout(winkel.error());
    auto verschillen = woo_verschillen(db, *winkel);
    if (!verschillen) return fout(verschillen.error());
    return Json{{"verschillen", std::move(*verschillen)}};
}

// Hands woo_winkeltabel a query whose ?1 stands for the shop. An unlinked product keeps NULL in
// ProductID, while its code and description become empty texts.
Uitkomst<Json> woo_producten(Opdracht& op) {
    return woo_winkeltabel(
        op.db(), op.geheel_optie("bedrijf"),
        "SELECT w.ID, w.WooID, w.WooOuderID, w.Soort, w.SKU, w.Naam, w.Status, w.Prijs, w.Actieprijs, w.VoorraadBeheer, "
        "w.Voorraad, w.ProductID, IFNULL(p.ProductCode, '') AS ProductCode, IFNULL(p.Omschrijving, '') AS Omschrijving, "
        "w.OpgehaaldOp FROM wooproducten w LEFT JOIN producten p ON p.ProductID = w.ProductID WHERE w.WinkelID = ?1 "
        "AND w.Soort NOT IN ('variable', 'grouped') ORDER BY w.Naam COLLATE NOCASE");
}

}  // namespace vz
