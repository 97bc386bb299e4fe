// The build before this one as its peers meet it on the wire: V2027.1.6, whose pairing sent
// the main computer's nonce itself with the answer to a link request ({id, nonce}) and
// answered a poll with {status} alone, while this build commits to the nonce first. Its main
// computer as a stand-in on 127.0.0.1, and its workstation's link request, each saying what
// that build said, for the tests of two builds that cannot pair.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "kern/crypto.h"
#include "kern/hex.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"
#include "netwerk/hoofdserver.h"
#include "standin.h"

namespace vz::test {

inline constexpr const char* VORIGE_BOUW = "V2027.1.6";

// Its main computer: the greeting for anyone, a version check before everything else, then
// the pairing routes as it had them.
struct VorigeHoofdcomputer : StandIn {
    VorigeHoofdcomputer() {
        eigen = [](const httplib::Request& rq, httplib::Response& rs) {
            const auto antwoord = [&](int status, const Json& j) {
                rs.status = status;
                rs.set_content(j.dump(), "application/json; charset=utf-8");
                return true;
            };
            if (rq.method == "GET" && rq.path == "/hallo")
                return antwoord(200, {{"app", "veldorix-zev"}, {"naam", "Piet op HOOFD"}, {"relay", nullptr},
                                      {"versie", VORIGE_BOUW}});
            const std::string versie = rq.get_header_value("X-Versie");
            if (versie != VORIGE_BOUW)
                return antwoord(409, {{"fout", versie_verschil_tekst(VORIGE_BOUW, versie)}, {"versie", VORIGE_BOUW}});
            if (rq.method == "GET" && rq.path.starts_with("/koppel/")) return antwoord(200, {{"status", "wacht"}});
            if (rq.method == "POST" && rq.path == "/koppel")
                return antwoord(200, {{"id", 4711}, {"nonce", hex_kleine_letters(sha256("vorige bouw")).substr(0, 32)}});
            return antwoord(401, {{"fout", "Deze werkplek is niet (meer) gekoppeld aan de hoofdcomputer. Koppel hem "
                                           "opnieuw met de knop rechtsboven (Werkplek)."}});
        };
    }
};

// Its workstation's link request to the main computer at `adres`, as far as it goes: the
// greeting and its version check, then the request and the answer it expected. Its own
// messages, in the calling thread's language; the text of the version check is the one both
// builds share.
inline Uitkomst<std::string> vorige_werkplek_koppelt(const std::string& adres) {
    httplib::SSLClient c(adres, HOOFD_POORT);
    c.enable_server_certificate_verification(false);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(10, 0);
    auto hallo = c.Get("/hallo");
    if (!hallo || hallo->status != 200) return fout("no greeting");
    const Json h = Json::parse(hallo->body, nullptr, false);
    const Json versie = h.is_object() ? h.value("versie", Json()) : Json();
    if (versie != VORIGE_BOUW) return fout(versie_verschil_tekst(versie.is_string() ? versie.get<std::string>() : "", VORIGE_BOUW));
    const std::string nonce = willekeur(16), geheim = willekeur(32);
    const Json inhoud = {{"naam", "Kassa"},
                         {"nonce_hash", hex_kleine_letters(sha256(nonce))},
                         {"ophaal", hex_kleine_letters(sha256(geheim))},
                         {"vorige", nullptr}};
    auto a = c.Post("/koppel?taal=" + std::string(code_van_taal(huidige_taal())), {{"X-Versie", VORIGE_BOUW}},
                    inhoud.dump(), "application/json");
    if (!a) return fout("no answer");
    const Json j = Json::parse(a->body, nullptr, false);
    if (a->status == 409) return fout(versie_verschil_tekst(j.value("versie", ""), VORIGE_BOUW));
    if (!j.is_object() || !j.contains("id") || !j.value("nonce", Json()).is_string())
        return fout(std::string(tekst(Drietal{"Onleesbaar antwoord van de hoofdcomputer.",
                                             "Unreadable answer from the main computer.",
                                             "Unlesbare Antwort vom Hauptcomputer."})));
    return std::string("gekoppeld");
}

}  // namespace vz::test
