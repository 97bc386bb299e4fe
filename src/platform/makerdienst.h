// One POST to the maker's online service: the new-version check, the installation notice,
// crash reports, the register look-ups and the mail service all go through here, so the
// address (maker_dienst_adres: VELDORIX_API, else the built-in one) is read in one place.
#pragma once

#include <chrono>
#include <string>

#include "kern/uitkomst.h"
#include "platform/http.h"

namespace vz {

// Posts `inhoud` with the header Content-Type `inhoudsoort` (and the extra headers after
// it) within the two time-outs. A 4xx or 5xx status is an answer, as with http_verzoek.
// `draagt_geheim`: the body holds a token, which then follows no redirect to another origin.
Uitkomst<HttpAntwoord> maker_dienst_posten(std::string inhoud, std::string inhoudsoort,
                                           std::chrono::milliseconds verbinden, std::chrono::milliseconds totaal,
                                           HttpKoppen extra = {}, bool draagt_geheim = false);

}  // namespace vz
