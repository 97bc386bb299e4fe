// The request frame of the maker's online service (the VELDORIX service).
//
// Every call of this program to that service is one HTTP POST of one JSON object, compact,
// in UTF-8, to the service's base address itself (no path is added: the action travels in
// the body). Beside the action's own fields the object always carries
//     action        the action name ("factuur_lezen", "offerte_link", "offerte_status")
//     versie        the program's version and edition, "2027.1.7.ZEV"
//     computernaam  this computer's host name, up to its first "."
// set after the action's fields, so they overwrite keys of the same name. Headers:
// "Content-Type" and "Accept", both "application/json".
//
// The requests carry the host name, the buyer and whole invoice files: redirects are not
// followed, so nothing is sent on to another host or over plain http.
//
// Safe from any thread; a call blocks until the answer or its time-out. Never call it while
// holding the database state lock.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "platform/http.h"

namespace vz {

// The base address: VELDORIX_API when set and not empty (as it is), else the built-in one.
std::string dienst_adres();

// The host name cut at its first ".", invalid UTF-8 replaced.
std::string dienst_computernaam();

// The body: the action's fields (a non-object counts as {}) with the frame's three keys.
std::string dienst_inhoud(std::string_view actie, Json velden);

// Posts the framed body with the given time-outs; the HTTP answer whatever its status, or
// the HTTP client's description of why none came.
Uitkomst<HttpAntwoord> dienst_verzenden(std::string_view actie, Json velden, std::chrono::seconds verbinden,
                                        std::chrono::seconds totaal);

struct DienstAntwoord {
    long status = 0;
    Json inhoud;  // the body as JSON; null when it is none
};

// 15 s to connect, `totaal` in all. No HTTP answer: "Geen verbinding met de VELDORIX-dienst
// ({e}). Controleer de internetverbinding." in the thread's language.
Uitkomst<DienstAntwoord> dienst_post(std::string_view actie, Json velden, std::chrono::seconds totaal);

}  // namespace vz
