// Online approval of quotes: the links a customer answers on the maker's service, and the
// answers fetched back.
//
// Table `offerteakkoord` (part of every database; never made here), one row per link
// registered with the service; the latest row of a quote is the one with the highest
// UniquePK. A row is born "open", becomes "vervallen" when a newer link of the same quote
// replaces it (its amount changed while it was open), or takes the status the service
// reports once the customer answered ("geaccepteerd", "afgewezen" or another word). Rows
// are never deleted here.
//
// A link is a random token (32 bytes, 64 hex digits) registered with a key (16 bytes, 32 hex
// digits) under the action "offerte_link"; while the quote's amount (within half a cent)
// and validity date stay the same, every call hands out the same link without asking the
// service. A changed amount gives a new token under the same key; a moved validity date of
// an open link re-registers the same token.
//
// Locking: both operations take the database state themselves and hold its lock only while
// they read or write, never during a request to the service (at most 20 s each). Between
// the two locked steps other work may change the quote; what is written is what was sent.
// Database failures are "Offerte-akkoord: " and SQLite's text, in every language.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/staat.h"
#include "kern/uitkomst.h"

namespace vz {

class SessieRegister;

// The facts of a quote that a registration sends.
struct AkkoordOfferte {
    std::string nummer;        // FullCardID when not blank, else CardID
    std::string bedrijfsnaam;  // of the quote's company, else the lowest one; may be empty
    std::string afzender;      // the company's first sender address text, as stored
    double bedrag = 0;         // TotaalBedragInclBTW in cents
    std::string geldig_tot;    // "%Y-%m-%d", or empty
    std::string taal;          // "nl", "en" or "de"
    std::int64_t klant_id = 0;
};

// A quote an operation changed, for the change notices ("factuur" and "klant").
struct GewijzigdeOfferte {
    std::int64_t cards_handle = 0;
    std::int64_t klant_id = 0;
};

struct AkkoordAntwoord {
    Json antwoord;
    std::vector<GewijzigdeOfferte> gewijzigd;
};

// The link of a token: the base address without a closing "index.php", a "/" when it does
// not end in one, "?offerte=" and the token.
std::string akkoordlink_url(std::string_view token);

// Posts in the service's frame (10 s to connect, 20 s in all). A 2xx answer with a JSON body
// is that JSON; otherwise a failure text: the client's, the JSON reader's, or "HTTP {s}"
// with ", {code}" of the body's first error.
Uitkomst<Json> offerteakkoord_post(std::string_view actie, Json velden);

// Registers a token and key for the quote (`vervangt`: the token it replaces, or empty).
Uitkomst<void> offerte_link(const AkkoordOfferte& offerte, std::string_view token, std::string_view sleutel,
                            std::string_view vervangt);

// {link, nieuw: true} for a newly registered link, {link} for the existing one, {link: null}
// when the document is no quote. `gewijzigd` names the quote when a link was registered.
Uitkomst<AkkoordAntwoord> akkoordlink_maken(DatabaseStaat& staat, std::int64_t cards_handle);

// For the document data: the link of the newest row of the quote that is not "vervallen"
// and whose amount matches the quote; empty when there is none. Never registers anything.
std::string akkoordlink_van_offerte(Db& db, std::int64_t cards_handle);

// Asks the service about the open links of the last 400 days (at most the 500 newest) and
// applies each answer in its own transaction; {beantwoord: [...]} lists the quotes accepted
// or declined in this run. Answers for a quote someone is editing wait for a later run.
Uitkomst<AkkoordAntwoord> offerteakkoord_bijwerken(DatabaseStaat& staat, SessieRegister& sessies);

}  // namespace vz
