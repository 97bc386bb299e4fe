// A forgotten password: a six-digit code by mail, then a new password with that code.
//
// The reset-code store (in memory, one entry per database and user) holds the code of the
// last mail that went out, when it was made, the wrong tries with it, and when codes were
// mailed. A mail is refused within 60 s of the previous one and after five in an hour; the
// send instant is taken before the mail goes out (so two requests close together cannot
// both pass) and given back when delivery fails. A code works once, for 30 minutes, and
// ends after five wrong tries.
#pragma once

#include <string>

#include "gebruikers/aanmelding.h"

namespace vz {

struct VoorbereideHerstelmail {
    std::string aan, onderwerp, html, code, sleutel, naam;
};

// Under the lock: finds the user, checks the limits, makes the code and the texts.
Uitkomst<VoorbereideHerstelmail> wachtwoord_vergeten(const Klok& klok, Db& db, const std::string& pad,
                                                     const Aanroeper& wie, const Json& args);
// Under the lock: records the outcome of the delivery; the opdracht's answer.
Uitkomst<Json> wachtwoord_vergeten_afronden(const Klok& klok, Db& db, const Aanroeper& wie,
                                            const VoorbereideHerstelmail& mail,
                                            const std::optional<std::string>& afleverfout);
// The whole road: prepare, build the mail, deliver without the lock, record.
Uitkomst<Json> wachtwoord_vergeten_opdracht(const Klok& klok, const OnderSlot& slot, const std::string& pad,
                                            const Aanroeper& wie, const Json& args);

// "j•••@example.nl"
std::string adres_maskeren(std::string_view adres);
// A number below `grens` drawn uniformly from the secure random source; a failure when the
// source gives nothing ("geen willekeur beschikbaar").
Uitkomst<std::uint32_t> uniform_getal(std::uint32_t grens);

}  // namespace vz
