/*
 * Sends GET and POST requests to the Peppol access point and turns each outcome into parsed JSON
 * or a `PeppolFout`. Both public calls go through `verzoek`, which builds the address, adds the
 * key header and sorts the result into no connection, an HTTP error or an answer. A caller turns a
 * failure into text for the user with `peppol_sleutel_melding`, and reads fields from an answer
 * with `peppol_veld`. The client keeps no state between calls: the key and the timeouts come in
 * with each one.
 */
#include "peppol/peppol_client.h"

#include <cstdlib>

#include "bedrijf/validators.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/http.h"
#include "platform/omgeving.h"

namespace vz {

namespace {

constexpr Drietal GEEN_VERBINDING{"Er is geen verbinding met PEPPOL (Peppyrus). Probeer het later nog eens.",
                                  "There is no connection with PEPPOL (Peppyrus). Please try again later.",
                                  "Keine Verbindung mit PEPPOL (Peppyrus). Bitte später erneut versuchen."};
// {b} and {s} are filled by name in `peppol_sleutel_melding`, so a placeholder renamed here must
// be renamed there, in all three languages.
constexpr Drietal SLEUTEL_GEWEIGERD{
    "PEPPOL weigert de PEPPOL-sleutel van {b}. Kijk die na bij Instellingen → PEPPOL.",
    "PEPPOL refuses the PEPPOL key of {b}. Check it in Settings → PEPPOL.",
    "PEPPOL lehnt den PEPPOL-Schlüssel von {b} ab. Prüfen Sie ihn unter Einstellungen → PEPPOL."};
constexpr Drietal HTTP_FOUT{"PEPPOL (Peppyrus) gaf een fout ({s}) voor {b}. Probeer het later nog eens.",
                            "PEPPOL (Peppyrus) returned an error ({s}) for {b}. Please try again later.",
                            "PEPPOL (Peppyrus) meldete einen Fehler ({s}) für {b}. Bitte später erneut versuchen."};

}  // namespace

// Trailing slashes go because `verzoek` appends a path that brings its own: "host/v1//" becomes
// "host/v1". The setting is looked up again for each request.
std::string peppol_basisadres() {
    std::string waarde(witruimte_bijknippen(omgevingswaarde_of("VELDORIX_PEPPOL_URL", "")));
    while (!waarde.empty() && waarde.back() == '/') waarde.pop_back();
    // Only slashes is no address either.
    if (waarde.empty()) return PEPPOL_STANDAARD_ADRES;
    return waarde;
}

namespace {

PeppolAntwoord<Json> verzoek(const PeppolKlant& klant, std::string_view sleutel, std::string_view methode,
                             std::string_view pad, std::string inhoud) {
    HttpVerzoek v;
    v.methode = std::string(methode);
    v.url = peppol_basisadres() + std::string(pad);
    v.koppen = {{"X-Api-Key", std::string(sleutel)}, {"Accept", "application/json"}};
    if (!inhoud.empty()) v.koppen.push_back({"Content-Type", "application/json"});
    v.inhoud = std::move(inhoud);
    v.draagt_geheim = true;
    v.verbinden = klant.verbinden;
    v.totaal = klant.totaal;
    // The key header would travel along with a redirect: none is followed.
    v.max_doorverwijzingen = 0;
    auto a = http_verzoek(v);
    // Status 0 marks that no HTTP answer came.
    if (!a) return std::unexpected(PeppolFout{PeppolFout::Soort::geen_verbinding, 0, {}});
    if (a->status >= 400)
        return std::unexpected(PeppolFout{PeppolFout::Soort::http_status, a->status, std::move(a->inhoud)});
    // Parsing without exceptions: an empty or non-JSON body below status 400 becomes a null value,
    // not an error, so callers must check the shape of what they get.
    Json j = Json::parse(a->inhoud, nullptr, false);
    if (j.is_discarded()) return Json(nullptr);
    return j;
}

}  // namespace

PeppolAntwoord<Json> peppol_verzoek(const PeppolKlant& klant, std::string_view sleutel, std::string_view pad) {
    return verzoek(klant, sleutel, "GET", pad, {});
}

PeppolAntwoord<Json> peppol_posten(const PeppolKlant& klant, std::string_view sleutel, std::string_view pad,
                                   const Json& inhoud) {
    return verzoek(klant, sleutel, "POST", pad, inhoud.dump());
}

// The kind is tested first, since without a connection the status says nothing. A 403 blames the
// key, a 500 gives the general text with "500" in it; the body in `f` is not shown.
std::string peppol_sleutel_melding(const PeppolFout& f, std::string_view bedrijf) {
    if (f.soort == PeppolFout::Soort::geen_verbinding) return std::string(tekst(GEEN_VERBINDING));
    if (f.status == 401 || f.status == 403) return tekst_format(SLEUTEL_GEWEIGERD, {{"b", std::string(bedrijf)}});
    return tekst_format(HTTP_FOUT, {{"s", std::to_string(f.status)}, {"b", std::string(bedrijf)}});
}

// A missing field, a non-string value and an answer that is no object (such as the null of an
// unreadable body) all give an empty string.
std::string peppol_veld(const Json& antwoord, std::string_view naam) {
    if (!antwoord.is_object()) return {};
    auto w = antwoord.find(naam);
    if (w == antwoord.end() || !w->is_string()) return {};
    return std::string(witruimte_bijknippen(w->get_ref<const std::string&>()));
}

// A number that fails the check still gets a comparable form, so compare two numbers only after
// passing both through here.
std::string btw_vergelijkvorm(std::string_view btw) {
    if (auto n = btw_nummer_controleren(btw, "")) return *n;
    return alfanumeriek_hoofdletters(btw);
}

std::string peppol_dbfout(std::string_view fout) { return "PEPPOL: " + std::string(fout); }

Uitkomst<StaatSlot> peppol_staat_vergrendelen(DatabaseStaat& staat) { return staat_vergrendelen(staat); }

}  // namespace vz
