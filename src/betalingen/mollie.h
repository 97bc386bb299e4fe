// Mollie payment links: the settings, the API key, the client of Mollie's v2 API, the links of
// an invoice, booking paid links as payments and the refresh of all links.
//
// Nothing lives in memory between requests: the settings are the one row of table `mollie`,
// the key is in the credential store under "VELDORIX ZEV Mollie <SleutelID>" (never in the
// database, never in a log or a message; the screen only ever gets its last four characters),
// and every link is a row of `betaallinks` written by Mollie's own id, so a repeated or
// concurrent answer updates the same row.
//
// Locking: the opdrachten are handed the database state unlocked. They take the state lock for
// each database step and releases it before every request to Mollie, so other opdrachten go on
// while Mollie answers (up to 30 seconds). The operations below that take a `Db&` expect the
// caller to hold the lock; those that take the `DatabaseStaat&` lock it themselves.
//
// The client: every request goes to the base address (VELDORIX_MOLLIE_API when set and not
// empty, used unchanged; else Mollie's public v2 API) followed by a path beginning with "/",
// with "Authorization: Bearer <key>" and the User-Agent "VELDORIX ZEV/<version>", through the
// program's one HTTP client. It follows no redirect and always checks the certificate, and a
// listing's "next" address outside the base address is refused, so the key reaches Mollie's
// base address only.
//
// Money: link amounts and `vanaf` are rounded by the shared decimal rounding (betalingen/geld.h),
// so 1.005 is 1.01 as the user typed it. Two amounts closer than HALVE_CENT are equal; an
// outstanding amount below NIETS_OPEN is nothing (betalingen/betalingen.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/slot.h"
#include "platform/sleutelbos.h"

namespace vz {

// The path of the maker's page named to Mollie as redirect and webhook address; the host is
// MOLLIE_WEBHOOK_HOST. The program never calls it and runs no receiver.
inline constexpr const char* MOLLIE_WEBHOOK_HOST = "https://www.veldorix.nl";
inline constexpr const char* MOLLIE_WEBHOOK_PAD = "/mollie-betaallink-webhook/";
inline constexpr const char* MOLLIE_API_STANDAARD = "https://api.mollie.com/v2";
inline constexpr const char* MOLLIE_TESTSLEUTEL = "test_";
inline constexpr const char* MOLLIE_LIVESLEUTEL = "live_";

// The settings row as read.
struct MollieInstellingen {
    bool actief = false;
    double vanaf = 2;
    bool qr = true;
    std::string sleutel_id;
};

// What the links need of one document (`betaallink_factuur`).
struct BetaallinkFactuur {
    std::int64_t soort = 0;   // CardType: 0 is an invoice
    std::int64_t status = 0;  // factuurstand.Status: 4 is credited
    double openstaand = 0;
    std::string valuta;  // "EUR" when empty
    std::string nummer;  // the shown number
    std::string klant;   // the customer's name
    std::int64_t klant_id = 0;
    std::int64_t taal = 1;  // LanguageID
};

// One booked link as the screen is told of it.
struct GeboekteLink {
    std::int64_t cards_handle = 0, klant_id = 0;
    std::string nummer, klant, datum;
    double bedrag = 0, teveel = 0;
    Json naar_json() const;
};

// An opdracht's answer and the (cardsHandle, klantId) pairs whose "factuur" and "klant" notices
// the arm publishes.
struct MollieUitkomst {
    std::vector<std::pair<std::int64_t, std::int64_t>> paren;
    Json antwoord;
};

// The seven opdrachten, each declared on its own (betalingen/arms_betalingen.cpp): mollie,
// mollie_opslaan, mollie_testen, betaallinks, betaallink_maken, betaallink_intrekken,
// mollie_bijwerken. Each request to Mollie runs within the time-outs of `lim`
// (mollie_verbinden, mollie_totaal); the key is kept in `bos`.
// The credential store (which may wait for its user to unlock it) is only ever asked without
// the state lock: the operations below that take a `Db&` get the key read beforehand.
// The settings as the screen shows them; the caller holds the state lock.
Uitkomst<Json> instellingen_antwoord(Db& db, const VoorgelezenSleutels& vooraf);
// The same for the opdracht mollie.
Uitkomst<Json> mollie_instellingen(DatabaseStaat& staat, const Sleutelbos& bos);
// Stores {sleutel, vanaf, actief, qr}: a given key is checked for its form and tried at Mollie
// before anything is stored. Locks by itself, never across the request.
Uitkomst<Json> mollie_opslaan(DatabaseStaat& staat, const Json& args, const Limieten& lim, const Sleutelbos& bos);
// Tries the stored key at Mollie; {modus}.
Uitkomst<Json> mollie_testen(DatabaseStaat& staat, const Limieten& lim, const Sleutelbos& bos);
Uitkomst<MollieUitkomst> betaallink_maken(DatabaseStaat& staat, std::int64_t cards_handle, bool stil, bool nieuw,
                                          const Limieten& lim, const Sleutelbos& bos);
Uitkomst<MollieUitkomst> betaallink_intrekken(DatabaseStaat& staat, std::int64_t cards_handle, std::int64_t id,
                                              const Limieten& lim, const Sleutelbos& bos);
Uitkomst<MollieUitkomst> mollie_bijwerken(DatabaseStaat& staat, std::optional<std::int64_t> cards_handle, bool stil,
                                          const Limieten& lim, const Sleutelbos& bos);

// ---- Settings, key and client ----

// Makes sure of the settings row, then reads the settings. Failure "Mollie: " and the
// database's text.
Uitkomst<MollieInstellingen> mollie_tabel(Db& db);
// The key from the credential store, read without the state lock (which it takes for the
// database's part only). A key still in `SleutelUitVeldorix` is moved into the store first, once
// (sleutel_overnemen: a key the user saves meanwhile wins; a refused save keeps it in the column);
// one of only blanks stays.
Uitkomst<VoorgelezenSleutels> mollie_sleutel_voorlezen(DbToegang db, const Sleutelbos& bos);
// Under the state lock: the key (trimmed) as read beforehand, nothing, or a failure. A key the
// column still holds is that key (the next read before the lock moves it).
Uitkomst<std::optional<std::string>> mollie_sleutel_lezen(Db& db, const VoorgelezenSleutels& vooraf);
// "test", "live" or "" by the key's prefix.
std::string mollie_modus(std::string_view sleutel);
std::string mollie_api_adres();
// GET of a full address that must begin with the base address and "/".
Uitkomst<Json> mollie_ophalen(const std::string& adres, const std::string& sleutel, const Limieten& lim);
// POST or PATCH of base address + path with a JSON body.
Uitkomst<Json> mollie_versturen(std::string_view methode, std::string_view pad, const std::string& sleutel,
                                const Json& inhoud, const Limieten& lim);
std::string mollie_db_fout(std::string_view fouttekst);

// ---- Links ----

Uitkomst<BetaallinkFactuur> betaallink_factuur(Db& db, std::int64_t cards_handle);
// The address of the newest open link of the invoice for that amount (rounded to cents), or "".
std::string betaallink_voor_bedrag(Db& db, std::int64_t cards_handle, double bedrag);
// Whether documents show the payment link as a QR code (the Mollie setting; no when unread).
bool betaallink_als_qr(Db& db);
// Nothing when a link may be made, else the reason.
Uitkomst<std::optional<std::string>> betaallink_toegestaan(Db& db, std::int64_t cards_handle,
                                                           const MollieInstellingen& inst,
                                                           const BetaallinkFactuur& factuur);
std::string betaallink_omschrijving(const BetaallinkFactuur& factuur);
std::string mollie_status_label(std::string_view status);
// An RFC 3339 date-time as local "%Y-%m-%d %H:%M:%S", or nothing.
std::optional<std::string> mollie_tijd(std::string_view tekst);
// Writes Mollie's payment-link object for the document; the status written.
Uitkomst<std::string> mollie_antwoord_lezen(Db& db, std::int64_t cards_handle, const Json& antwoord);
// Books every paid link not yet booked, in one transaction.
Uitkomst<std::vector<GeboekteLink>> betaling_boeken(Db& db);
// The `betaallinks` answer of one invoice (no request).
Uitkomst<Json> betaallinks_antwoord(Db& db, std::int64_t cards_handle);

}  // namespace vz
