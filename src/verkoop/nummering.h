// Document numbers: the sequence number `CardID` and the shown number `FullCardID`.
//
// `CardID` is counted per document kind (0 invoice, 1 quote, 3 draft, 4 order confirmation;
// a credit note is numbered as an invoice), continuously or again from 1 every calendar
// year, per company or for all companies together, never below a configured first number,
// and optionally reusing the lowest number of a small gap (one to four missing numbers) in
// the year. `FullCardID` puts the company prefix, a kind letter and a prefix (random number,
// birth date, year, year and month, or a custom text) before the sequence number.
//
// The settings are read from `config` every time, so a change applies to the next document.
// The readers run inside the caller's transaction on the one connection the caller holds
// locked, so the highest number read cannot change before the caller inserts its document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/db.h"

namespace vz {

// One value per `config` column; NULL counts as the default.
struct NummerInstellingen {
    bool doorlopend = false;        // ContiniousCardID: the count runs on across years
    bool per_bedrijf = false;       // IsUseCardIdPerCompany
    std::int64_t eerste = 0;        // MinimalCardID: every kind but quotes
    std::int64_t eerste_offerte = 0;  // MinimalCardIDOfferte
    bool gaten_vullen = false;      // IsFillGapCardID
    bool soortletter = false;       // IsUseCardTypePrefix
    std::int64_t methode = 0;       // FactuurNummerPrefixMethod, 0..5
    bool streepje = false;          // IsUseDashInCardID
    std::string eigen_voorvoegsel;  // FactuurNummerCustomPrefix (method 5)
};

// The first row of `config`; all defaults when it has none. SQLite's text on failure.
Uitkomst<NummerInstellingen> nummering_instellingen(Db& db);

// The next CardID of `soort` in `jaar`; `bedrijf` absent matches documents without company.
// A gap is taken only when no document of that kind (and company, when counted per company)
// holds the number, whatever its customer or date.
Uitkomst<std::int64_t> volgend_documentnummer(Db& db, const NummerInstellingen& ni, std::uint64_t soort,
                                              std::optional<std::int64_t> bedrijf, std::int32_t jaar);

// The shown number. `datum` and `geboortedatum` are "YYYY-MM-DD"; a birth date shorter than
// ten characters (or none) with method 2 gives "n.b.". Never fails.
std::string documentnummer_opmaken(const NummerInstellingen& ni, std::uint64_t soort, std::int64_t nummer,
                                   std::string_view datum, const std::optional<std::string>& geboortedatum,
                                   std::string_view voorvoegsel, std::int64_t willekeurig);

// The next (CardID, FullCardID) of `soort` in `jaar` as the two steps above give them, counted
// on while a document of that kind already shows the same number. A number with the year in it
// (methods 3 and 4) is only unique while every document keeps the year it was numbered in: an
// invoice numbered this year and then dated in another (a back-dated invoice, a web-shop order's
// own date) drops out of this year's count, and the next one would show its number again.
// Without the year in the number, numbers that start again each year repeat by design and the
// count stays as it is.
Uitkomst<std::pair<std::int64_t, std::string>> documentnummer_kiezen(Db& db, const NummerInstellingen& ni,
                                                                     std::uint64_t soort,
                                                                     std::optional<std::int64_t> bedrijf,
                                                                     std::int32_t jaar, std::string_view datum,
                                                                     const std::optional<std::string>& geboortedatum,
                                                                     std::string_view voorvoegsel,
                                                                     std::int64_t willekeurig);

// A draft's (CardID, FullCardID) for a document that becomes a draft: the three steps above
// with kind 3 and the given company, date, birth date, company prefix, year and random number.
Uitkomst<std::pair<std::int64_t, std::string>> conceptnummer(Db& db, std::optional<std::int64_t> bedrijf,
                                                             std::string_view datum,
                                                             const std::optional<std::string>& geboortedatum,
                                                             std::string_view voorvoegsel, std::int32_t jaar,
                                                             std::int64_t willekeurig);

}  // namespace vz
