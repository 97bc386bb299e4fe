// Finding the own customer of a stored web-shop order, and remembering the link of a shop
// customer to an own customer for later orders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/winkel.h"

namespace vz {

struct WooKlantTreffer {
    std::int64_t klant = 0;
    std::string hoe;  // "woo", "email" or "naam"
};

// What the search reads of an order, as its row holds it: the shop's customer number, the
// billing e-mail address, first and last name, company and postcode.
struct WooKlantGegevens {
    std::int64_t woo_klant = 0;
    std::string email, voornaam, achternaam, bedrijf, postcode;
};

// Reads only. The caller holds the connection.
Uitkomst<std::optional<WooKlantTreffer>> woo_klant_zoeken(Db& db, const WooWinkel& winkel, std::int64_t bestelling);
// The same for an order whose row is known to hold these values (the fetch has just written
// them), without reading the row back.
Uitkomst<std::optional<WooKlantTreffer>> woo_klant_zoeken(Db& db, const WooWinkel& winkel, const WooKlantGegevens& g);

// The same search for the many orders of one fetch. The first order that is looked up by
// e-mail address or by name reads the customers' addresses and postcodes once, instead of
// two scans of them per order; each order then costs a look-up in memory, with the same
// customer as woo_klant_zoeken would find: addresses and names compared as SQLite's NOCASE
// compares them (A-Z folded, nothing else), postcodes as upper(), which also folds only A-Z,
// and the same order of preference (active customers first, then the lowest number). An
// order whose texts hold a NUL byte, which that comparison treats in its own way, is looked
// up by the queries. What it has read holds while no customer, e-mail address or location
// changes: use one per fetch, within its transaction, and none after. It keeps references to
// the connection and the shop, which must outlive it.
class WooKlantZoeker {
public:
    WooKlantZoeker(Db& db, const WooWinkel& winkel) : db_(db), winkel_(winkel) {}
    Uitkomst<std::optional<WooKlantTreffer>> zoeken(const WooKlantGegevens& g);

private:
    // The preferred customer of a key: active first, then the lowest number.
    struct Beste {
        bool gezet = false, actief = false;
        std::int64_t klant = 0;
        void voorstellen(bool a, std::int64_t k);
    };
    Uitkomst<void> lezen();
    Db& db_;
    const WooWinkel& winkel_;
    bool gelezen_ = false;
    std::unordered_map<std::string, Beste> email_;     // the address, A-Z folded
    std::unordered_map<std::string, Beste> bedrijf_;   // postcode key and company name
    std::unordered_map<std::string, Beste> persoon_;   // postcode key and name, customers without a company
};

// Within the caller's transaction when it has one.
Uitkomst<void> woo_klant_vastleggen(Db& db, const WooWinkel& winkel, std::int64_t bestelling, std::int64_t klant);

// A new own customer from the order's billing and delivery data, through the customer
// module's own save (its own transaction: call outside any). Gives the new KlantID.
Uitkomst<std::int64_t> woo_klant_aanmaken(Db& db, std::int64_t bestelling);

}  // namespace vz
