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
//     Or, with a certificate pin (`CertificaatPin`), against that one certificate: SHA-256
//     over the DER form of the presented leaf, compared in the handshake; chain, name and
//     dates are not looked at (the handshake's signatures still are). A mismatch fails with
//     a text that contains "veldorix-zev: ander certificaat". No TLS session is resumed on a
//     pinned request: a resumed session would skip the check.
//   - redirects are followed here, one at a time, at most `max_doorverwijzingen`, each
//     checked by the same address rule; a request that carries a key or token (an
//     Authorization header, or `draagt_geheim`) follows one only to its own origin
//     (scheme, host and port): anywhere else it is refused, the key never leaves.
//   - a connect time-out and a total time-out per request.
//   - a connection the server lets go of in its TLS handshake, before a byte of the request
//     went out, is made again up to three times (at once, then after 25 and 50 ms), within
//     the same total time: nothing reached the server, so this holds for every method.
//   - an answer larger than `max_antwoord` bytes is aborted with a message (or, with
//     `afkappen`, cut at that size and returned as far as it came).
//   - proxies come from the environment as libcurl reads them (http_proxy, https_proxy,
//     no_proxy ...); nothing here sets or disables a proxy.
// A status of 4xx or 5xx is an answer, not a failure: the caller decides.
//
// Failures are texts in the thread's language ({u} the address, {e} libcurl's text).
// Safe from any thread; one call blocks its thread until the answer or a time-out.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

using HttpKoppen = std::vector<std::pair<std::string, std::string>>;

// Part of the failure text of a request whose server presented another certificate than
// the pinned one (libcurl has no text of its own for it).
inline constexpr std::string_view ANDER_CERTIFICAAT = "veldorix-zev: ander certificaat";

// The certificate rule of a pinned client: the fingerprint it accepts (none: any, while
// pairing learns it) and the fingerprint of the last certificate the server presented.
class CertificaatPin {
public:
    using Vingerafdruk = std::array<std::uint8_t, 32>;
    explicit CertificaatPin(std::optional<Vingerafdruk> fp) : fp_(fp) {}
    const std::optional<Vingerafdruk>& fp() const { return fp_; }
    std::optional<Vingerafdruk> gezien() const {
        std::lock_guard l(slot_);
        return gezien_;
    }
    void gezien_zetten(const Vingerafdruk& v) {
        std::lock_guard l(slot_);
        gezien_ = v;
    }

private:
    const std::optional<Vingerafdruk> fp_;
    mutable std::mutex slot_;
    std::optional<Vingerafdruk> gezien_;
};

// One kept connection: requests that carry the same holder reuse its idle connection (one
// request at a time; a second one at the same moment opens a connection of its own).
class HttpVerbindingHouder;
std::shared_ptr<HttpVerbindingHouder> http_verbinding_houder();

// Why a request got no answer, for callers that act on it.
enum class HttpMislukking {
    adres,            // refused before anything was sent (address rule, redirects)
    geen_verbinding,  // the name did not resolve, or no TCP or TLS connection was made
    tijd_om,          // connected, but the answer did not come in time
    ander_certificaat,  // no connection made: the server showed another certificate than the
                        // one pinned (CertificaatPin)
    anders,           // anything else (a broken connection, an answer too large)
};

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
    bool afkappen = false;         // an answer beyond max_antwoord is cut there and read as far
                                   // as it came, not failed (the rest is not read)
    int max_doorverwijzingen = 5;  // 0: a redirect is answered as it came
    std::string pin{};             // "sha256//<base64>[;sha256//…]": the server's public key
    std::string ca_pem{};          // a certificate (PEM) trusted as the only authority
    std::shared_ptr<CertificaatPin> certificaat_pin{};  // the one certificate trusted (see above)
    std::shared_ptr<HttpVerbindingHouder> houder{};      // keeps the connection for the next request
};

struct HttpAntwoord {
    long status = 0;
    HttpKoppen koppen;  // of the last response, names as sent by the server
    std::string inhoud;
    // The first header of that name (any case), else none.
    std::optional<std::string> kop(std::string_view naam) const;
};

// A failure's kind: geweigerd where this client's own rules refused (an address or a redirect
// that may not be asked), buitendienst where the other side gave no usable answer (no
// connection, another certificate, a time-out, too many redirects, an answer too large).
// An HTTP answer with an error status is an answer, not a failure.
Uitkomst<HttpAntwoord> http_verzoek(const HttpVerzoek& verzoek);
// The same; on a failure `waarom` (when given) tells its kind.
Uitkomst<HttpAntwoord> http_verzoek(const HttpVerzoek& verzoek, HttpMislukking* waarom);

// True for an address this client may ask (https, or http to this computer).
bool http_adres_toegestaan(std::string_view url);

}  // namespace vz
