// The one HTTP client of the program, over libcurl: every call to an outside service (the
// version service, help pages, and later payments, bank, Peppol, register, calendar and
// the workstation link) goes through `http_verzoek`.
//
// What it promises, whatever the caller asks:
//   - https only; plain http only to this computer (http://127.0.0.1, http://[::1],
//     http://localhost), which is where tests put their stand-in services. Any other
//     address is refused before a name is resolved or a connection made.
//   - TLS verification on: against the system's authorities, or against the caller's own
//     certificate (PEM) as the only authority, or, with a public-key pin
//     ("sha256//<base64>"), against that key alone (a main computer's self-signed
//     certificate names no authority and no host name; its key is what was agreed).
//   - redirects are followed here, one at a time, at most `max_doorverwijzingen`, each
//     checked by the same address rule; a request that carries a key or token (an
//     Authorization header, or `draagt_geheim`) follows one only to its own origin
//     (scheme, host and port): anywhere else it is refused, the key never leaves.
//   - a connect time-out and a total time-out per request.
//   - an answer larger than `max_antwoord` bytes is aborted with a message.
//   - proxies come from the environment as libcurl reads them (http_proxy, https_proxy,
//     no_proxy ...); nothing here sets or disables a proxy.
// A status of 4xx or 5xx is an answer, not a failure: the caller decides.
//
// Failures are texts in the thread's language ({u} the address, {e} libcurl's text).
// Safe from any thread; one call blocks its thread until the answer or a time-out.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

using HttpKoppen = std::vector<std::pair<std::string, std::string>>;

struct HttpVerzoek {
    std::string methode = "GET";  // GET, HEAD (no body read), POST, PUT, PATCH, DELETE ...
    std::string url{};
    HttpKoppen koppen{};          // sent as given ("Content-Type", "application/json")
    std::string inhoud{};         // the body; sent when not empty or for POST/PUT/PATCH
    bool draagt_geheim = false;   // a key or token in the address or body (an Authorization
                                  // header counts by itself)
    std::chrono::milliseconds verbinden{5000};
    std::chrono::milliseconds totaal{10000};
    std::size_t max_antwoord = 16u << 20;
    int max_doorverwijzingen = 5;  // 0: a redirect is answered as it came
    std::string pin{};             // "sha256//<base64>[;sha256//…]": the server's public key
    std::string ca_pem{};          // a certificate (PEM) trusted as the only authority
};

struct HttpAntwoord {
    long status = 0;
    HttpKoppen koppen;  // of the last response, names as sent by the server
    std::string inhoud;
    // The first header of that name (any case), else none.
    std::optional<std::string> kop(std::string_view naam) const;
};

Uitkomst<HttpAntwoord> http_verzoek(const HttpVerzoek& verzoek);

// True for an address this client may ask (https, or http to this computer).
bool http_adres_toegestaan(std::string_view url);

}  // namespace vz
