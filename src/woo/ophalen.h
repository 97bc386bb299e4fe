// Fetching a shop's orders and tax rates into the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "woo/client.h"
#include "woo/klantzoeken.h"
#include "woo/winkel.h"
#include "woo/woo.h"

namespace vz {

// One order line as the shop gave it, already converted.
struct WooRegelRij {
    std::string soort;  // 'product', 'toeslag' or 'verzending'
    std::int64_t woo_regel = 0;
    std::string omschrijving, sku;
    std::int64_t product = 0, variatie = 0;
    double aantal = 1, subtotaal = 0, subtotaal_btw = 0, totaal = 0, btw = 0;
    std::string klasse;
    std::int64_t tarief = 0;
};

// One order as the shop gave it, already converted (the JSON is dropped per page).
struct WooBestellingRij {
    std::int64_t woo_id = 0;  // below 1: skipped
    std::string nummer, status, valuta, datum;
    std::optional<std::string> betaald_op;
    std::string betaalwijze, transactie;
    bool incl = false;
    double totaal = 0, totaal_btw = 0, korting = 0;
    std::int64_t woo_klant = 0;
    std::string email, telefoon, voornaam, achternaam, bedrijf, btwnummer, adres, adres2, postcode, plaats, land;
    std::string bezorg_naam, bezorg_bedrijf, bezorg_adres, bezorg_adres2, bezorg_postcode, bezorg_plaats,
        bezorg_land;
    std::string notitie;
    std::optional<std::string> gewijzigd;
    std::string kortingsbonnen;
    std::vector<WooRegelRij> regels;
};

struct WooTariefRij {
    std::int64_t woo_id = 0;
    std::string land, klasse, naam;
    double tarief = 0;
    std::int64_t volgorde = 0;
};

// A number from the shop: a JSON number as it is, a text trimmed and read as a decimal; else
// none (woo_getal: 0).
std::optional<double> woo_getal_optie(const Json& w);
double woo_getal(const Json& w);
std::int64_t woo_geheel(const Json& w);
std::string woo_landcode(const Json& w);
std::string woo_btwnummer_meta(const Json& meta);
std::int64_t woo_belaste_taxregel(const Json& taxes);

// The request's language decides the title of an untitled shipping line.
WooBestellingRij woo_bestelling_lezen(const Json& order);
WooTariefRij woo_tarief_lezen(const Json& rate);

// The order request's query: oldest first, one day of overlap with the last fetch.
WooQuery woo_ophaal_query(const WooWinkel& winkel, bool alles);

struct WooOpslagUitkomst {
    bool nieuw = false, gewijzigd = false;
};

// Inside the fetch's transaction. The fetch hands its one customer search to every order it
// writes; without one, each order runs the search's queries.
Uitkomst<WooOpslagUitkomst> woo_bestelling_opslaan(Db& db, const WooWinkel& winkel, const WooBestellingRij& b,
                                                   WooKlantZoeker* zoeker = nullptr);

// Orders without an invoice, not handled, whose status is a whole item of the shop's list.
std::string woo_te_factureren_sql(std::string_view alias);
Uitkomst<std::int64_t> woo_te_factureren_tellen(Db& db, std::int64_t winkel);

Uitkomst<Json> woo_ophalen(Opdracht& op);

}  // namespace vz
