// What the pairing tests send as a workstation would, without the workstation's code: a link
// request with the two secrets only it knows, and a TLS client of the main computer at one
// of the test's addresses.
#pragma once

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

#include "kern/crypto.h"
#include "kern/hex.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/werkplek_koppelen.h"

namespace vz::test {

// What a workstation sends, and the two secrets it keeps.
struct Aanvraag {
    std::string nonce = willekeur(16), geheim = willekeur(32);
    Json inhoud;
};

inline Aanvraag aanvraag(const std::string& naam, const std::optional<std::string>& vorige_token = std::nullopt) {
    Aanvraag a;
    const std::string toezegging = hex_kleine_letters(sha256(a.nonce));
    a.inhoud = {{"naam", naam},
                {"nonce_hash", toezegging},
                {"ophaal", hex_kleine_letters(sha256(a.geheim))},
                {"vorige", vorige_token ? vorige_bewijs_maken(*vorige_token, toezegging) : Json()}};
    return a;
}

// A client of the main computer at `adres` that keeps its connection where the server lets
// it (the certificate is not checked: these tests do not care whose it is).
inline std::unique_ptr<httplib::SSLClient> koppel_client(const std::string& adres) {
    auto c = std::make_unique<httplib::SSLClient>(adres, HOOFD_POORT);
    c->enable_server_certificate_verification(false);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);  // a request goes out in two writes
    c->set_read_timeout(10, 0);
    c->set_url_encode(false);
    return c;
}

// The status in the body of a poll's answer, or empty.
inline std::string koppel_status(const httplib::Result& r) {
    if (!r) return {};
    const Json j = Json::parse(r->body, nullptr, false);
    return j.is_object() && j.contains("status") && j["status"].is_string() ? j["status"].get<std::string>() : "";
}

}  // namespace vz::test
