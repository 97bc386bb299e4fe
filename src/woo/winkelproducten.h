// The shop's products and variations in wooproducten, their links to own products, and the
// list of differences between the shop and the program that the products dialog shows before
// anything is changed.
//
// A shop product is linked to at most one own product and an own product to at most one shop
// product of a shop (the unique index on WinkelID, ProductID). Variable and grouped products
// are stored but never compared or counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/winkel.h"
#include "woo/woo.h"

namespace vz {

// One product or variation as the shop gave it, converted to the columns of wooproducten.
struct WooProductRij {
    std::int64_t woo_id = 0;  // below 1: not stored
    std::int64_t ouder = 0;   // the variable product of a variation
    std::string soort, sku, naam, status;
    std::optional<double> prijs, actieprijs;
    std::string btw_status, btw_klasse;
    bool voorraad_beheer = false;
    std::optional<double> voorraad;
    std::optional<std::string> gewijzigd;
};

// The non-empty plain texts of "option" of the objects of a list of attributes, in order,
// joined with ", ".
std::string woo_opties(const Json& attributen);
// `oudernaam`: for a variation the name of its variable product ('' when unknown).
WooProductRij woo_product_lezen(const Json& p, std::int64_t ouder, std::string_view oudernaam);

// The quantity on the shop's open orders (not invoiced, not handled, processing, on-hold or
// completed) per shop product: a variation by itself, else its product. Failures give nothing.
std::unordered_map<std::int64_t, double> woo_open_besteld_alle(Db& db, std::int64_t winkel);
double woo_open_besteld(Db& db, std::int64_t winkel, std::int64_t woo_id);

// The shop products (WooID of the product or variation) sold on shop invoices since the last
// stock exchange on a line without an own product: the own stock has not moved for those
// sales. Any failure gives none.
std::unordered_set<std::int64_t> woo_zonder_product_gefactureerd(Db& db, std::int64_t winkel);

// The shop products that take part (all but variable and grouped ones) and how many are linked.
struct WooProductTellers {
    std::int64_t gekoppeld = 0, totaal = 0;
};
Uitkomst<WooProductTellers> wooproducten_gekoppeld_tellen(Db& db, std::int64_t winkel);

// The differences of one shop (see the products dialog), in the order of the shop's names.
Uitkomst<Json> woo_verschillen(Db& db, const WooWinkel& winkel);

// "woo_producten_voorbeeld" {bedrijf?}: fetch, store, link by SKU, answer the differences.
Uitkomst<Json> woo_producten_voorbeeld(Opdracht& op);
// "woo_product_koppelen" {rij, productId?}: {verschillen}.
Uitkomst<Json> woo_product_koppelen(Opdracht& op);
// "woo_producten" {bedrijf?}: the stored shop products with their links, as a table.
Uitkomst<Json> woo_producten(Opdracht& op);

}  // namespace vz
