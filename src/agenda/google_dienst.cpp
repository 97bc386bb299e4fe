// The calendar link's requests to the maker's service (see google.h).
#include "agenda/google.h"

#include <chrono>

#include "kern/taal.h"
#include "platform/makerdienst.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

namespace {

using namespace std::chrono_literals;

// The {e}, {d} and {s} in these texts are filled in by name through tekst_format, so each language
// has to keep the same placeholders.
constexpr Drietal GEEN_VERBINDING{"Geen verbinding met de VELDORIX-dienst ({e}). Controleer de internetverbinding.",
                                  "No connection with the VELDORIX service ({e}). Check the internet connection.",
                                  "Keine Verbindung zum VELDORIX-Dienst ({e}). Prüfen Sie die Internetverbindung."};
constexpr Drietal ONVERWACHT{"Onverwacht antwoord van de VELDORIX-dienst ({e}).",
                             "Unexpected answer from the VELDORIX service ({e}).",
                             "Unerwartete Antwort vom VELDORIX-Dienst ({e})."};
constexpr Drietal FOUT_DETAIL{"{d} (VELDORIX-dienst, HTTP {s}).", "{d} (VELDORIX service, HTTP {s}).",
                              "{d} (VELDORIX-Dienst, HTTP {s})."};
constexpr Drietal FOUT_HTTP{"De VELDORIX-dienst gaf een fout (HTTP {s}).",
                            "The VELDORIX service gave an error (HTTP {s}).",
                            "Der VELDORIX-Dienst meldete einen Fehler (HTTP {s})."};

// The first element of `errors`, when the answer has such an array.
const Json* eerste_fout(const Json& j) {
    // A body that failed to parse arrives here as a discarded value, which is not an object, so it
    // ends in null like an answer without errors.
    if (!j.is_object()) return nullptr;
    auto e = j.find("errors");
    if (e == j.end() || !e->is_array() || e->empty()) return nullptr;
    return &(*e)[0];
}

// Accepts null, so the result of eerste_fout can be passed on unchecked. The returned pointer
// points into that document, which has to outlive it.
const Json* tekstlid(const Json* j, const char* sleutel) {
    if (!j || !j->is_object()) return nullptr;
    auto it = j->find(sleutel);
    return it != j->end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

Uitkomst<Json> google_dienst_post(std::string_view actie, Json velden, bool* ingetrokken) {
    // Cleared before anything can fail, so that true afterwards means this very call was answered
    // with invalidGrant.
    if (ingetrokken) *ingetrokken = false;
    if (!velden.is_object()) velden = Json::object();
    velden["action"] = std::string(actie);
    // substr(1) drops the first character of PROGRAMMA_VERSIE, which therefore may not be empty:
    // substr would throw.
    velden["versie"] = std::string(PROGRAMMA_VERSIE).substr(1) + ".ZEV";
    velden["computernaam"] = dns_hostnaam();
    // The object keeps its keys in byte order; compact, as the service expects.
    std::string inhoud = velden.dump(-1, ' ', false, Json::error_handler_t::replace);
    auto a = maker_dienst_posten(std::move(inhoud), "application/json", 20s, 40s, {}, true);
    if (!a) return fout(tekst_format(GEEN_VERBINDING, {{"e", a.error()}}), Foutsoort::buitendienst);
    // Everything below 400 counts as an answer, redirects included; a body that is not JSON then
    // ends in ONVERWACHT.
    if (a->status < 400) {
        try {
            return Json::parse(a->inhoud);
        } catch (const Json::exception& e) {
            // The reader quotes what it read last, which may be part of a token: that stays out.
            std::string reden = e.what();
            // The text is cut from "; last read:" onwards, so the position and the kind of syntax
            // error remain in the message.
            if (auto i = reden.find("; last read:"); i != std::string::npos) reden.resize(i);
            return fout(tekst_format(ONVERWACHT, {{"e", reden}}), Foutsoort::buitendienst);
        }
    }
    // Parsing without exceptions: an error page in HTML still gives the caller a message with the
    // HTTP status.
    Json j = Json::parse(a->inhoud, nullptr, false);
    const Json* eerste = eerste_fout(j);
    // This code is tested before the detail text, because only here may the caller be told through
    // ingetrokken that the grant is gone.
    if (const Json* code = tekstlid(eerste, "code"); code && *code == "invalidGrant") {
        if (ingetrokken) *ingetrokken = true;
        return fout(std::string(GOOGLE_INTREKKEN), Foutsoort::buitendienst);
    }
    const std::string status = std::to_string(a->status);
    if (const Json* detail = tekstlid(eerste, "detail"))
        return fout(tekst_format(FOUT_DETAIL, {{"d", detail->get<std::string>()}, {"s", status}}), Foutsoort::buitendienst);
    // Last resort, when the first error is absent or has no textual detail.
    return fout(tekst_format(FOUT_HTTP, {{"s", status}}), Foutsoort::buitendienst);
}

}  // namespace vz
