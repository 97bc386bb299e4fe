// Small helpers of the document tests: an editor line and statements over one handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kern/uitkomst.h"
#include "editorhulp.h"
#include "verkoopframe.h"

namespace vz::test {

// A line as the editor sends it.
inline Json regel(double aantal, double prijs, double pct = 21) {
    return Json{{"hoeveelheid", aantal}, {"prijs", prijs}, {"pct", pct}, {"omschrijving", "Werk"}};
}

// A statement with the handles filled in for {} (or {0}, {1}).
inline std::string q(std::string_view sql, std::int64_t h) { return fmt::format(fmt::runtime(sql), h); }
inline std::string q2(std::string_view sql, std::int64_t a, std::int64_t b) {
    return fmt::format(fmt::runtime(sql), a, b);
}

// A second company, "Tweede B.V." (CompanyID 2).
inline void tweede_bedrijf(VerkoopFrame& f) {
    f.rij("company", {{"CompanyID", 2}, {"CompanyName", "Tweede B.V."}, {"VolledigeNaam", ""}, {"Adres", ""},
                      {"AdresExtra", ""}, {"Postcode", ""}, {"Woonplaats", ""}, {"Provincie", ""}, {"Land", ""},
                      {"LandID", 151}, {"BankRekening", ""}, {"BankTenaam", ""}, {"KvKnummer", ""}, {"BTWnr", ""},
                      {"Telefoon", ""}, {"Website", ""}, {"GSM", ""}, {"BankrekeningExtra", ""}, {"BankExtraTenaam", ""},
                      {"CompanyCardIdPrefix", ""}, {"IsVrijgesteldVanBTW", 0}});
}

// A document of `soort` for `klant` made, saved with `regels` and closed; its handle.
inline std::int64_t bewaard_document(VerkoopFrame& f, std::int64_t klant, int soort, const std::vector<Json>& regels) {
    const std::int64_t h = f.nieuw(klant, soort);
    const Json a = f.opslaan(h, regels);
    EXPECT_TRUE(a.is_object()) << a;
    f.vraag("factuur_sluit", {{"cardsHandle", h}});
    return h;
}

// The stored lines of a document sent back unchanged, as the editor does for untouched lines.
inline std::vector<Json> bewaarde_regels(VerkoopFrame& f, std::int64_t h) {
    const Json doc = f.vraag("factuur", {{"cardsHandle", h}});
    std::vector<Json> uit;
    for (const auto& r : doc["regels"]["rows"]) uit.push_back(Json{{"uniquePk", r[0]}});
    return uit;
}

}  // namespace vz::test
