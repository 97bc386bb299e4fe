// The frame of every call to the Peppol access point (Peppyrus, REST API version 1, JSON).
//
// Where the base address comes from, the client settings, the one GET that every read
// request uses, how a failed request is worded, and the small helpers the Peppol parts share
// (the comparable form of a VAT number, reading answer fields, the table probe, the lock).
//
// The client is made afresh for every opdracht and holds only its time-outs; each request
// is its own libcurl handle (platform/http.h). Certificate checks stay on. No redirect is
// followed: a redirect would carry "X-Api-Key" to wherever the answer points, so it is read
// like any other answer below 400.
//
// Locking: nothing here touches the database state lock except peppol_staat_vergrendelen.
// No request is ever made while that lock is held; the callers read under the lock, release
// it, ask the access point, and lock again to store.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "db/db.h"
#include "db/staat.h"
#include "kern/slot.h"
#include "kern/uitkomst.h"

namespace vz {

// The production address of the access point's API; VELDORIX_PEPPOL_URL replaces it.
inline constexpr const char* PEPPOL_STANDAARD_ADRES = "https://api.peppyrus.be/v1";

// VELDORIX_PEPPOL_URL trimmed and without trailing "/", when set to valid, non-blank UTF-8;
// else the built-in address. Read again for every request.
std::string peppol_basisadres();

// The HTTP client of one opdracht: only its time-outs.
struct PeppolKlant {
    std::chrono::milliseconds verbinden{10000};
    std::chrono::milliseconds totaal{12000};

    static PeppolKlant gewoon() { return {}; }
    // The upload of an invoice takes longer.
    static PeppolKlant versturen() { return {std::chrono::milliseconds(10000), std::chrono::milliseconds(25000)}; }
};

// A request that failed: no HTTP answer at all, or an answer with status 400 or higher (its
// body kept unread for the one caller that reads it).
struct PeppolFout {
    enum class Soort { geen_verbinding, http_status };
    Soort soort = Soort::geen_verbinding;
    long status = 0;
    std::string inhoud;
};

template <class T>
using PeppolAntwoord = std::expected<T, PeppolFout>;

// GET base address + pad with "X-Api-Key" and "Accept: application/json". A success whose
// body is no JSON gives null, so every field read from it is missing.
PeppolAntwoord<Json> peppol_verzoek(const PeppolKlant& klant, std::string_view sleutel, std::string_view pad);

// POST base address + pad with the same headers and `inhoud` as JSON; the answer as above.
PeppolAntwoord<Json> peppol_posten(const PeppolKlant& klant, std::string_view sleutel, std::string_view pad,
                                   const Json& inhoud);

// The user's text for a failed request ({b} the company name), in the thread's language.
std::string peppol_sleutel_melding(const PeppolFout& f, std::string_view bedrijf);

// A field of an answer as trimmed text; missing, null or another JSON type gives "".
std::string peppol_veld(const Json& antwoord, std::string_view naam);

// The normalised number when the VAT validator accepts it (without an owner country), else
// only its ASCII letters and digits, upper-cased. Two spellings of one number compare equal.
std::string btw_vergelijkvorm(std::string_view btw);

// "PEPPOL: " and the database's error text.
std::string peppol_dbfout(std::string_view fout);

// The database state lock; a poisoned one gives "poisoned lock: another task failed inside".
Uitkomst<StaatSlot> peppol_staat_vergrendelen(DatabaseStaat& staat);

}  // namespace vz
