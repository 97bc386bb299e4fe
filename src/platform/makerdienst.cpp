/*
 * Builds one POST from the caller's parts and hands it to http_verzoek, leaving the size limit,
 * redirect count and certificate rules at their defaults.
 */
#include "platform/makerdienst.h"

#include "platform/omgeving.h"

namespace vz {

Uitkomst<HttpAntwoord> maker_dienst_posten(std::string inhoud, std::string inhoudsoort,
                                           std::chrono::milliseconds verbinden, std::chrono::milliseconds totaal,
                                           HttpKoppen extra, bool draagt_geheim) {
    HttpVerzoek v;
    v.methode = "POST";
    v.url = maker_dienst_adres();
    v.koppen = {{"Content-Type", std::move(inhoudsoort)}};
    // Appended, not merged: a Content-Type in `extra` would stand beside the one above.
    for (auto& k : extra) v.koppen.push_back(std::move(k));
    v.inhoud = std::move(inhoud);
    v.verbinden = verbinden;
    v.totaal = totaal;
    v.draagt_geheim = draagt_geheim;
    return http_verzoek(v);
}

}  // namespace vz
