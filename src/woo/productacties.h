// Carrying out the differences the user chose in the products dialog: the own price or stock
// pushed to the shop with its batch updates, or the shop's price, name or stock taken into the
// own product, or a new own product made from a shop product and linked to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/woo.h"

namespace vz {

// One chosen action: the wooproducten row, the kind of difference ("nieuw", "prijs", "naam",
// "voorraad") and the side that wins ("naarWinkel", "naarZev").
struct WooActie {
    std::int64_t rij = 0;
    std::string soort, richting;
};

// The valid elements of the argument `acties`, in order; every other element is dropped.
std::vector<WooActie> woo_acties_lezen(const Json& args);

// A stock count of the product with the note (cut to 255 characters); the caller holds the
// connection.
Uitkomst<void> woo_telling_vastleggen(Db& db, std::int64_t product, double hoeveelheid, std::string_view notitie,
                                      std::string_view door);

// "woo_producten_uitvoeren" {bedrijf?, acties}: {gelukt, mislukt, details, samenvatting,
// verschillen, gekoppeld, totaal}, with a notice "product" per own product changed or made.
Uitkomst<Json> woo_producten_uitvoeren(Opdracht& op);

}  // namespace vz
