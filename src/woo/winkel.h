// The shop of a company and its keys.
//
// A company has at most one shop (woowinkels). Its consumer key and secret never live in the
// database: they are one entry of the credential store ("VELDORIX ZEV WooCommerce " and the
// shop's SleutelID), the key, a line feed, the secret. The one exception is a key text taken
// over from the older product, which waits in woowinkels.SleutelUitVeldorix until its first
// use moves it into the store and clears the column.
//
// The caller holds the database lock; nothing here talks to the shop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/slot.h"
#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"
#include "woo/client.h"

namespace vz {

struct WooWinkel {
    std::int64_t id = 0;
    std::int64_t bedrijf = 0;  // CompanyID
    std::string url;           // '' when not set
    std::string sleutel_id;
    bool prijzen_incl_btw = true;
    std::string factuur_datum;               // "bestelling" or "vandaag"
    std::vector<std::string> te_factureren;  // shop order statuses, trimmed, no empty ones
    bool klanten_aanmaken = true;
    std::optional<std::string> bestellingen_vanaf;
    std::optional<std::string> laatst_opgehaald;
};

struct WooSleutels {
    std::string sleutel, geheim;
};

// The shop of the company, or of the lowest CompanyID when bedrijf is absent; or the message
// why there is none.
Uitkomst<WooWinkel> woo_gereed_controleren(Db& db, std::optional<std::int64_t> bedrijf);
struct WooWinkelVerbinding {
    WooWinkel winkel;
    WooVerbinding verbinding;
};
// The shop of `bedrijf` (or the first) and its connection with the keys: the state lock for just
// the database's reads, the credential store without it. Handlers that then talk to the shop
// do so unlocked.
Uitkomst<WooWinkelVerbinding> woo_winkel_verbinden(DatabaseStaat& staat, const Sleutelbos& bos,
                                                   std::optional<std::int64_t> bedrijf);

// The shop row by its ID (no readiness checks).
Uitkomst<WooWinkel> woo_winkel_laden(Db& db, std::int64_t winkel);

// The credential-store name of a shop's keys.
std::string woo_sleutel_doel(std::string_view sleutel_id);

// Without the state lock (which it takes for the database's part only): the keys of every shop
// (or of the shop with that ID) from the credential store. A key waiting in the column moves
// into the store there, once (sleutel_overnemen: keys the user saves meanwhile win).
Uitkomst<VoorgelezenSleutels> woo_sleutels_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                     std::optional<std::int64_t> winkel = std::nullopt);

// Under the state lock: the keys of the shop on this computer as read beforehand, or none; a key
// still waiting in the column is that key (the next read before the lock moves it).
Uitkomst<std::optional<WooSleutels>> woo_sleutel_overnemen(Db& db, const VoorgelezenSleutels& vooraf,
                                                           const WooWinkel& winkel);

// The shop's address must be set, and an http address must point at this computer (keys never
// travel in the clear). Checked before any key is read.
Uitkomst<void> woo_adres_controleren(const WooWinkel& winkel);
// The connection context of a shop: its address passes woo_adres_controleren, then the keys
// must be there.
Uitkomst<WooVerbinding> woo_sleutels_lezen(Db& db, const VoorgelezenSleutels& vooraf, const WooWinkel& winkel);

// The key text in the credential's form (key, line feed, secret), or none when a half is empty.
std::optional<WooSleutels> woo_sleutels_ontleden(std::string_view tekst);

// The refusal of a plain-http address that is not this computer, in the thread's language.
std::string woo_https_melding();

}  // namespace vz
