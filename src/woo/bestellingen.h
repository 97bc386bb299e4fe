// The stored web-shop orders as the screen reads them: the list with its counters, one order
// as invoicing would turn it into an invoice, and the lookups invoicing shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/tabel.h"
#include "kern/uitkomst.h"
#include "woo/woo.h"

namespace vz {

struct WooBestellingKop {
    std::string nummer, status, datum;
    std::optional<std::string> betaald_op;
    std::string betaalwijze;
    bool prijzen_incl_btw = false;
    double totaal = 0;
    std::optional<std::int64_t> klant;    // only while the customer exists
    std::optional<std::int64_t> factuur;  // only while the invoice exists
    bool afgehandeld = false;
    std::int64_t winkel = 0;
};

struct WooBestelRegel {
    std::string soort, omschrijving, sku;
    std::int64_t product = 0, variatie = 0;
    double aantal = 0, subtotaal = 0, subtotaal_btw = 0, totaal_excl = 0, btw = 0;
    std::string klasse;
    std::int64_t tarief_id = 0;
};

struct WooPercentages {
    std::vector<double> lijst;
    double standaard = 21;
};

struct WooRegelTarief {
    double pct = 0;
    bool uit_winkel = false;
};

Uitkomst<WooBestellingKop> woo_bestelling_laden(Db& db, std::int64_t bestelling);
// Products first, then fees, then shipping; each in the shop's order.
Uitkomst<std::vector<WooBestelRegel>> woo_bestelregels_laden(Db& db, std::int64_t bestelling);

// These lookups never fail: they fall back as their comments say.
std::optional<double> woo_tarief_zoeken(Db& db, std::int64_t winkel, std::string_view klasse, std::string_view land);
WooPercentages btw_percentages(Db& db);                     // default 21
std::string woo_bedrijfsland(Db& db, std::int64_t bedrijf);  // "NL" unless a two-letter code is known
std::string woo_klantnaam(Db& db, std::int64_t klant);      // the number when no name can be read
std::string woo_koppelwijze_tekst(std::string_view hoe);
std::optional<Json> tabel_eerste_rij(const Tabel& t);

// The VAT percentage of one order line: the shop's own rate, else the one the amounts show,
// else the shop's rate of the line's class for the own country, else the default.
WooRegelTarief woo_regel_tarief(Db& db, const WooBestelRegel& r, std::int64_t winkel, std::string_view land,
                                const WooPercentages& p);

Uitkomst<Json> woo_bestellingen(Opdracht& op);
Uitkomst<Json> woo_bestelling(Opdracht& op);
// The reply of woo_bestelling for one order; the caller holds the connection.
Uitkomst<Json> woo_bestelling_antwoord(Db& db, std::int64_t id);

}  // namespace vz
