/*
 * Builds, sends and reads back the JSON calls to the online service. dienst_post is the outer
 * layer: it calls dienst_verzenden, which frames the fields with dienst_inhoud and does the HTTP
 * request, and then turns a connection failure into a readable message and the body into JSON. A
 * caller that wants the raw answer or its own connect time-out uses dienst_verzenden directly.
 */
#include "uitgaven/dienstverzoek.h"

#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/omgeving.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

namespace {

constexpr Drietal GEEN_VERBINDING{
    "Geen verbinding met de VELDORIX-dienst ({e}). Controleer de internetverbinding.",
    "No connection with the VELDORIX service ({e}). Check the internet connection.",
    "Keine Verbindung zum VELDORIX-Dienst ({e}). Prüfen Sie die Internetverbindung."};

// The loop has no step of its own: utf8_volgende moves `i` past what it read.
std::string geldig_utf8(std::string_view s) {
    std::string uit;
    uit.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) utf8_toevoegen(uit, utf8_volgende(s, i));
    return uit;
}

}  // namespace

std::string dienst_adres() { return maker_dienst_adres(); }

std::string dienst_computernaam() {
    std::string naam = dns_hostnaam();
    // "pc3.kantoor.local" becomes "pc3"; a name without a dot stays whole.
    if (auto punt = naam.find('.'); punt != std::string::npos) naam.resize(punt);
    return geldig_utf8(naam);
}

std::string dienst_inhoud(std::string_view actie, Json velden) {
    // Setting a string key on an array or a plain value would throw.
    if (!velden.is_object()) velden = Json::object();
    velden["action"] = std::string(actie);
    // PROGRAMMA_VERSIE carries the "V" of the title; the service knows the bare number.
    std::string_view versie = PROGRAMMA_VERSIE;
    // "V2027.1.7" is sent as "2027.1.7.ZEV".
    if (versie.starts_with('V')) versie.remove_prefix(1);
    velden["versie"] = std::string(versie) + ".ZEV";
    velden["computernaam"] = dienst_computernaam();
    // By default dump throws on invalid UTF-8; `replace` substitutes the bad bytes, so odd text in
    // a field cannot stop the call.
    return velden.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Uitkomst<HttpAntwoord> dienst_verzenden(std::string_view actie, Json velden, std::chrono::seconds verbinden,
                                        std::chrono::seconds totaal) {
    HttpVerzoek v;
    v.methode = "POST";
    v.url = dienst_adres();
    v.koppen = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    v.inhoud = dienst_inhoud(actie, std::move(velden));
    v.verbinden = verbinden;
    v.totaal = totaal;
    v.max_doorverwijzingen = 0;
    return http_verzoek(v);
}

Uitkomst<DienstAntwoord> dienst_post(std::string_view actie, Json velden, std::chrono::seconds totaal) {
    auto a = dienst_verzenden(actie, std::move(velden), std::chrono::seconds(15), totaal);
    if (!a) return fout(tekst_format(GEEN_VERBINDING, {{"e", a.error()}}));
    // Parses without exceptions. An error page in HTML with status 502 therefore yields 502 and
    // null, and callers must check both.
    Json j = Json::parse(a->inhoud, nullptr, false);
    if (j.is_discarded()) j = nullptr;
    return DienstAntwoord{a->status, std::move(j)};
}

}  // namespace vz
