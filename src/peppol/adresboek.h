// The Peppol address book (SMP) through the access point: the participant id of one party.
//
// By its VAT number when it has a usable one (bestMatch), otherwise by the participant id
// written in the invoice's UBL (lookup). The two ways are exclusive: a party with a usable
// VAT number is never looked up by participant id, even when nothing was found. One request
// at most; never under the database state lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "peppol/peppol_client.h"

namespace vz {

// (scheme, id) of "scheme:id", also behind an "iso6523-actorid-upis::" prefix; nothing when
// either side is empty.
std::optional<std::pair<std::string, std::string>> deelnemer_splitsen(std::string_view deelnemer);

// The participant id to address, nothing when the party is not in the address book, or the
// failed request (no connection, or a status other than 404) for peppol_sleutel_melding.
PeppolAntwoord<std::optional<std::string>> peppol_adresboek_zoeken(const PeppolKlant& klant, std::string_view sleutel,
                                                                    std::string_view btw, std::string_view deelnemer);

}  // namespace vz
