// The read-only Google Calendar link of this computer and this user.
//
// Signing in happens in the user's browser (OAuth 2.0 authorization code with PKCE, the
// browser returning to a listener of our own on 127.0.0.1); the OAuth client id, the
// exchange of the sign-in code and the renewal of access tokens go through the maker's
// service, so the program holds no client secret. The link (refresh token and account) is
// kept in the credential store, never in the database; the access token, the calendar list
// and the events live in memory only (`GoogleStaat`, one per process, behind one mutex that
// is never held across a request, the browser's start or the wait for Google).
//
// Addresses: VELDORIX_API (the maker's service), VELDORIX_GOOGLE_AUTH (the sign-in page),
// VELDORIX_GOOGLE_API (the Calendar API; when set, unlinking sends no revocation) replace the
// built-in ones; VELDORIX_GOOGLE_URL_NAAR receives the sign-in address instead of the browser.
// Each is read as every variable is (platform/omgeving.h: empty counts as unset). Texts come
// in the thread's language.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

// The built-in addresses.
inline constexpr const char* GOOGLE_AUTH_STANDAARD = "https://accounts.google.com/o/oauth2/v2/auth";
inline constexpr const char* GOOGLE_API_STANDAARD = "https://www.googleapis.com/calendar/v3";
inline constexpr const char* GOOGLE_INTREKKEN_STANDAARD = "https://oauth2.googleapis.com/revoke";
inline constexpr const char* GOOGLE_SCOPE = "https://www.googleapis.com/auth/calendar.readonly";

// The failure text by which the maker's service says that Google no longer accepts the
// grant; the callers put their own message in its place, it is never shown.
inline constexpr std::string_view GOOGLE_INTREKKEN = "INTREKKEN";

// One POST of `actie` to the maker's service: compact JSON, keys in byte order, with
// `action`, `versie` and `computernaam` set over the caller's keys. The reply's JSON value,
// or a message (GOOGLE_INTREKKEN for the error code "invalidGrant", and then `ingetrokken`,
// when given, is set: the callers decide by that, never by the text).
Uitkomst<Json> google_dienst_post(std::string_view actie, Json velden, bool* ingetrokken = nullptr);

// "VELDORIX ZEV Google agenda", with " (<profile>)" when a profile is in use (profielnaam).
std::string google_sleutel_naam();

struct GoogleKoppeling {
    std::string account;  // the primary calendar's id; empty when it was not found
    std::string refresh;
};
// Nothing when no usable link is stored; a failure of the credential store is the failure.
Uitkomst<std::optional<GoogleKoppeling>> google_koppeling_lezen(const Sleutelbos& bos);

struct GoogleStaat {
    struct Lijst {
        std::chrono::steady_clock::time_point opgehaald;
        Json agendas;  // the sorted calendar list
    };
    struct Items {
        std::chrono::steady_clock::time_point opgehaald;
        std::shared_ptr<const std::vector<Json>> items;  // shared: a hit copies no events under the lock
    };
    std::optional<std::string> toegangstoken;
    std::chrono::steady_clock::time_point geldig_tot{};
    std::optional<Lijst> agendalijst;
    std::map<std::string, Items> afsprakencache;  // "<calendar id>|<van>|<tot>"
    bool bezig = false;
    bool geannuleerd = false;
};
// The state of this process and its mutex.
GoogleStaat& google_staat();
std::mutex& google_staat_mutex();

// An access token: the cached one while it is valid, else a renewal with the link stored in
// `bos` (a link Google no longer accepts is deleted there).
Uitkomst<std::string> google_toegangstoken(const Sleutelbos& bos, const Klok& klok);
Uitkomst<std::string> google_token_vernieuwen(const Sleutelbos& bos, const std::string& refresh, const Klok& klok);
// The lifetime of an access token from the service's `expires_in`.
std::chrono::seconds google_levensduur(const Json& antwoord);

// The operations of the direct command `google`; the link is kept in `bos`.
Uitkomst<Json> google_status(const Sleutelbos& bos);                          // {gekoppeld, account, bezig}
Uitkomst<Json> google_koppel(const Sleutelbos& bos, const Klok& klok);        // the status record after a sign-in
void google_annuleer();                                                      // a waiting sign-in ends within ~400 ms
// `intrekadres`: Google's revocation endpoint (tests aim it at a stand-in).
Uitkomst<Json> google_ontkoppel(const Sleutelbos& bos, const std::string& intrekadres = GOOGLE_INTREKKEN_STANDAARD);
Uitkomst<void> google_open(const std::string& url);
Uitkomst<Json> google_agendas(const Sleutelbos& bos, bool vernieuw, const Klok& klok);   // [GoogleAgenda]
Uitkomst<Json> google_items(const Sleutelbos& bos, const Json& args, const Klok& klok);  // {items}

// The pieces of the calendar reading.
inline constexpr const char* GOOGLE_AGENDALIJST_PAD = "/users/me/calendarList?minAccessRole=reader&maxResults=250";
// The failure text of a Calendar API answer 401 (the access token is then dropped); only the
// reading's one retry and the sign-in look for it, it is never shown.
inline constexpr std::string_view GOOGLE_OPNIEUW = "OPNIEUW";
// One GET of the Calendar API (base + path) with that access token; on a 401 (GOOGLE_OPNIEUW)
// `opnieuw`, when given, is set.
Uitkomst<Json> google_api_get(const std::string& pad, const std::string& token, bool* opnieuw = nullptr);
// The same with an access token of the link, asked once more after a 401.
Uitkomst<Json> google_api_lezen(const Sleutelbos& bos, const std::string& pad, const Klok& klok);
// The sorted calendar list of a calendarList answer.
Json google_agendas_lezen(const Json& antwoord);
// One event of a calendar as an agenda item, or nothing when it is skipped.
std::optional<Json> google_afspraken_lezen(const Json& agenda, const Json& event);
// An RFC 3339 date and time with offset as local "YYYY-MM-DDTHH:MM", or nothing.
std::optional<std::string> google_tijd_lokaal(std::string_view tekst);
// The local midnight at which the day "YYYY-MM-DD" begins, as RFC 3339 with the local
// offset; nothing when the text is no date or that midnight does not exist here.
std::optional<std::string> google_middernacht(std::string_view datum);
// A description of an event reduced from HTML to plain text (after its cut to 2000).
std::string google_beschrijving(std::string_view html);

}  // namespace vz
