// Help pages and the new-version check: pure parts, testable without a network.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kern/uitkomst.h"
#include "platform/omgeving.h"

namespace vz {

// The maker's addresses (settings of this build).
inline constexpr const char* HULP_SITE = "https://www.veldorix.nl/";
inline constexpr const char* HULP_EMAIL = SUPPORT_EMAIL;
inline constexpr const char* DOWNLOAD_PAGINA = "https://www.veldorix.nl/download/";

// At most 60 characters, each a-z, 0-9 or "-".
bool hulponderwerp_geldig(std::string_view s);
// The page of a topic: VELDORIX_HULP_BASIS + topic + "/" when that is set, else the site's
// "zev-help-<topic>/". The general page is always the site's "zev-help/".
std::string hulp_basis(std::string_view onderwerp);
std::string hulp_overzicht();

// A version text: trimmed, leading V/v removed, three unsigned parts, the first >= 2000.
struct Versie {
    std::array<std::uint64_t, 3> delen{};
    std::string tekst;  // "V" and the parts as written
};
std::optional<Versie> versie_lezen(std::string_view s);
// The answer of nieuwe_versie for "start" (website false) and "controle" (website true).
Json versie_antwoord(const Json& dienst, std::string_view eigen, bool website);

// "https://payment-links.mollie.com/" ...: the addresses link_openen opens.
bool mollie_link_toegestaan(std::string_view url);

}  // namespace vz
