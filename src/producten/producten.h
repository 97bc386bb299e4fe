// The product record: reading one product (`product_lezen`, the detail opdracht `product`),
// the product list with its computed columns, and the one check-and-store operation that
// every writer of products uses (`product_controleren_opslaan`), so the screens, the Excel
// import and the web-shop link obey the same rules and messages.
//
// A product's version is its `GewijzigdOp` (local time, whole seconds). A save that finds
// the stored stamp equal to now (or ahead of it) stores one second past it, so two saves
// within one second never share a version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

struct ProductGegevens {
    std::int64_t id = 0;
    std::string code = {}, omschrijving = {}, eenheid = {}, groep = {};
    double btw = 21, prijs = 0, kostprijs = 0, kostBtw = 21, dealerprijs = 0, dealerBtw = 21;
    bool dienst = false, voorraadBijhouden = false;
    std::optional<double> voorraad = {};
    std::optional<std::string> tellingDatum = {};
    double drempel = 0;
    std::string locatie = {}, fabrikant = {}, leverancier = {}, opmerkingen = {};
    std::optional<std::string> datumAankoop = {}, datumHoudbaar = {};
    bool verborgen = false;
    std::optional<std::int64_t> wooProductId = {};
    std::optional<std::string> aangemaaktOp = {}, gewijzigdOp = {};
    double marge = 0, toeslag = 0, dealerkorting = 0;
};
Json naar_json(const ProductGegevens& p);

// One product with its group, stock and calculator values; nothing when there is none.
Uitkomst<std::optional<ProductGegevens>> product_lezen(Db& db, std::int64_t id);

// Opdracht product: the detail of one product (or of a new one without `id`).
Uitkomst<Json> product_detail(Db& db, std::optional<std::int64_t> id);

// Opdracht producten_lijst {vip?: {van, tot}}.
Uitkomst<Json> producten_lijst(Db& db, const Json& args);
// Its first screenful: the first `eerste` rows of that list as the page shows it sorted on
// column `veld` in `richting` (1 rising, -1 falling; without `veld`, in the list's own order),
// each row as the whole list gives it, read from those products' own lines; with `totalen`
// also "aantal" (the number of rows of the whole list) and "sommen" (the whole list's
// VoorraadWaarde and VIP summed, and TeLaag: how many are below their threshold). A column it
// cannot be sorted on this way is a failure.
Uitkomst<Json> producten_eerste(Db& db, const Json& args, std::int64_t eerste, const std::optional<std::string>& veld,
                                int richting, bool totalen);

// Checks and stores one ProductInvoer inside the caller's transaction; the product id.
Uitkomst<std::int64_t> product_controleren_opslaan(Db& db, const Json& invoer, std::string_view door);

// Opdracht product_opslaan: {id, product}.
Uitkomst<Json> product_opslaan(Db& db, const Json& invoer, std::string_view door);

// Opdracht product_verwijderen: {verwijderd: id}.
Uitkomst<Json> product_verwijderen(Db& db, std::int64_t id);

}  // namespace vz
