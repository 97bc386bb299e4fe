// The country a document carries (cards.LandID): its own, which the VAT codes of its lines (a
// 0 % line for a business in another EU country is an intra-EU supply) and the VAT return (the
// box an invoice stands in) read.
//
// A document gets it once, from its customer's address, when it is made: the document's own
// location when that is one of its customer's, else the customer's invoice address, else its
// main location, else its first location; the country of that one address, or none (-1) when it
// names no country the countries table knows, or the customer has no locations. A credit note
// takes its invoice's, as it stands. After that nothing changes it: not a save, not a customer
// who moves or loses the address, so that a save never moves a past invoice to another box and a
// credit note stands where its invoice stands. Only a document stored without a country (as
// older versions wrote them) gets its customer's when it is saved, once; a credit note keeps
// even that.
//
// The recalculation of the editor works with the country its save stores (documentland_bepalen
// with Landweg::opslaan), and the document store writes it (documentland_zetten) whenever it
// makes a document and on every save; nothing else writes the column.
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

// ---- which country on which road ---------------------------------------------------------

// The roads by which a document comes to its country.
enum class Landweg {
    maken,       // made for its customer: new, converted, copied, a draft turned into a document, an
                 // advance's final invoice, a schedule's base and period invoices, an instalment, hours,
                 // a web-shop order
    crediteren,  // a credit note, copied from its invoice with the invoice's country
    opslaan,     // saved (and recalculated for that save) in the editor or by the module that made it
};

// Where the country comes from: the one the document holds, or its customer's address now.
enum class Landbron { eigen, adres };

// The rule. `bekend`: the document holds a country (not NULL and above 0); `creditnota`: it is a
// credit note (status 4 with a credited invoice).
Landbron landbron(Landweg weg, bool bekend, bool creditnota);

// The country the rule gives stored document `handle` on road `weg`, and where it came from;
// none when there is no such document.
struct Landuitkomst {
    Documentland land;
    Landbron bron = Landbron::eigen;
};
Uitkomst<std::optional<Landuitkomst>> documentland_bepalen(Db& db, std::int64_t handle, Landweg weg);

}  // namespace vz
