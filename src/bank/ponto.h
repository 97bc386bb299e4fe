// The Ponto bank link: sign in once in the browser, keep the tokens in this computer's
// credential store, fetch the accounts and their transactions on request.
//
// Every request goes to the maker's Ponto proxy (VELDORIX_PONTO_API, else the built-in
// address), which holds the program's client credentials at Ponto: one POST per action
// ("authorize_url", "token", "refresh", "get") with the action's data. The proxy reads Ponto
// Connect addresses under the Connect base (VELDORIX_PONTO_IBANITY, else the published API)
// for us; a next-page address outside that base is refused, so the access token only ever
// travels with an address of Ponto Connect.
//
// The sign-in (OAuth 2.0 authorization code with PKCE) waits on a listener on 127.0.0.1
// (VELDORIX_PONTO_POORT, default 62738) for the browser's return; one sign-in per process.
// The link is not in the database: it belongs to this computer and this user. Tokens never
// appear in a log or a message.
//
// Texts come in the thread's language.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "platform/lusaanmelding.h"  // pkce_uitdaging, query_lezen ...

namespace vz {

// "VELDORIX ZEV Ponto " and VELDORIX_PONTO_SLEUTEL when set and not empty, else "koppeling"
// with " (<profile>)" when VELDORIX_PROFIEL is set.
std::string ponto_sleutelnaam();

struct PontoTokens {
    std::string access;
    std::string refresh;
};
// Nothing when not linked: no entry, a secret that is no JSON or one without a non-empty
// text `refresh`. A failure of the credential store is the failure.
Uitkomst<std::optional<PontoTokens>> ponto_tokens_lezen(const Sleutelbos& bos);

// VELDORIX_PONTO_POORT as a decimal number 0..65535 (leading "+" allowed), else 62738.
std::uint16_t ponto_poort();

// The default fetch-from date on the given local date: the earlier of 1 January of that year
// and 90 days before it, "%Y-%m-%d". `vandaag` must be a real "YYYY-MM-DD".
std::string eerste_vanaf(std::string_view vandaag);

// One Ponto transaction (`id`, `attributes`) as the `BankTransactie` object that bank_opslaan
// reads: {id, rekening, datum, bedrag, valuta, naam, iban, bic, omschrijving}. The values are
// moved out of `transactie`.
Json ponto_transactie(Json transactie, const std::string& iban);

// The operations of the direct command `ponto`; the link's tokens are kept in `bos`.
Uitkomst<Json> ponto_status(const Sleutelbos& bos);  // {gekoppeld, bezig}
// the status object after a sign-in; its 5-minute deadline runs on `klok` (tests move it)
Uitkomst<Json> ponto_koppelen(const Sleutelbos& bos, const Klok& klok);
Uitkomst<Json> ponto_ophalen(const Sleutelbos& bos, const Json& args);  // {rekeningen, transacties, vanaf}
Uitkomst<Json> ponto_ontkoppelen(const Sleutelbos& bos);                // the status object
void ponto_annuleren();                          // a waiting sign-in ends within ~400 ms

}  // namespace vz
