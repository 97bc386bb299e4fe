/*
 * Finds the participant id of one party at the access point. The VAT number is brought into its
 * comparison form and, when usable, split into country and number for a best match; otherwise the
 * participant id itself is looked up. In both ways a 404 becomes an empty answer, while other
 * failures go back to the caller as they are.
 */
#include "peppol/adresboek.h"

#include "kern/procent.h"
#include "kern/utf8.h"

namespace vz {

namespace {

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string cijfers(std::string_view s) {
    std::string uit;
    for (char c : s)
        if (c >= '0' && c <= '9') uit += c;
    return uit;
}

bool niet_gevonden(const PeppolFout& f) { return f.soort == PeppolFout::Soort::http_status && f.status == 404; }

}  // namespace

// Drops everything up to the last "::", then splits at the first colon:
// "iso6523-actorid-upis::0106:12345678" gives "0106" and "12345678". Later colons stay in the id.
std::optional<std::pair<std::string, std::string>> deelnemer_splitsen(std::string_view deelnemer) {
    if (auto p = deelnemer.rfind("::"); p != std::string_view::npos) deelnemer.remove_prefix(p + 2);
    deelnemer = witruimte_bijknippen(deelnemer);
    const auto p = deelnemer.find(':');
    if (p == std::string_view::npos || p == 0 || p + 1 == deelnemer.size()) return std::nullopt;
    return std::pair{std::string(deelnemer.substr(0, p)), std::string(deelnemer.substr(p + 1))};
}

PeppolAntwoord<std::optional<std::string>> peppol_adresboek_zoeken(const PeppolKlant& klant, std::string_view sleutel,
                                                                    std::string_view btw, std::string_view deelnemer) {
    const std::string nummer = btw_vergelijkvorm(btw);
    // Usable means two letters followed by at least three more characters. "NL12" is too short and
    // falls through to the participant id.
    if (nummer.size() > 4 && ascii_letter(nummer[0]) && ascii_letter(nummer[1])) {
        const std::string land = nummer.substr(0, 2);
        std::string rest = nummer.substr(2);
        // The address book knows these countries' numbers by their digits alone (a Dutch
        // "123456789B01" is asked as its eleven digits).
        if (land == "NL" || land == "BE" || land == "DE") rest = cijfers(rest);
        auto a = peppol_verzoek(klant, sleutel,
                                "/peppol/bestMatch?vatNumber=" + procent_coderen(rest) +
                                    "&countryCode=" + procent_coderen(land));
        if (!a) {
            if (niet_gevonden(a.error())) return std::optional<std::string>();
            return std::unexpected(std::move(a.error()));
        }
        std::string id = peppol_veld(*a, "participantId");
        // A successful answer without a participant id counts as not found, the same as a 404.
        if (id.empty()) return std::optional<std::string>();
        return std::optional<std::string>(std::move(id));
    }
    // The split serves only as a check that saves a pointless request. The text is sent and
    // returned as it came in, prefix included.
    if (!deelnemer_splitsen(deelnemer)) return std::optional<std::string>();
    auto a = peppol_verzoek(klant, sleutel, "/peppol/lookup?participantId=" + procent_coderen(deelnemer));
    if (!a) {
        if (niet_gevonden(a.error())) return std::optional<std::string>();
        return std::unexpected(std::move(a.error()));
    }
    return std::optional<std::string>(std::string(deelnemer));
}

}  // namespace vz
