// The country a document carries: the country of the customer address it is made for.
//
// The VAT codes of its lines (a 0 % line for a business in another EU country is an intra-EU
// supply) and the VAT return (which box a reverse-charged invoice stands in) read it, so every
// document takes it from the same rule: the document's own location when that is one of its
// customer's, else the customer's invoice address, else its main location, else its first
// location; the country of that one address, or none (-1) when it names no country the
// countries table knows. A customer without locations gives none.
//
// The recalculation of the editor works with the country the rule gives now, and the document
// store writes it into cards.LandID whenever it makes a document or sets its customer or
// location, and on every save: a stored document keeps what it holds until it is edited.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// One location of the customer as the rule reads it.
struct Adresland {
    std::int64_t locatie = 0;
    std::optional<std::int64_t> land;  // none: no country, or one the countries table lacks
    bool eu = false;                   // the country is in the EU
    bool factuuradres = false;         // IsFactuurAdres
    bool hoofdlocatie = false;         // IsHoofdLocatie
};

// The country of a document, -1 for none.
struct Documentland {
    std::int64_t land = -1;
    bool eu = false;
    bool operator==(const Documentland&) const = default;
};

// The rule over the customer's locations (in LocatieID order) and the document's own location.
Documentland documentland_kiezen(const std::vector<Adresland>& locaties, std::optional<std::int64_t> locatie);

// The customer's locations with their countries, in LocatieID order.
Uitkomst<std::vector<Adresland>> adreslanden_lezen(Db& db, std::int64_t klant);

// The rule for customer `klant` and location `locatie` as they are stored now.
Uitkomst<Documentland> documentland_lezen(Db& db, std::int64_t klant, std::optional<std::int64_t> locatie);

}  // namespace vz
