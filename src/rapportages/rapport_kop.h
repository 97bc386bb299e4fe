// What the report opdrachten share: the date argument rule, the frame every report starts
// with (period, own company, the common reply keys), the turnover filter, the previous-year
// period, rounding to cents and the order of customer and product rows.
//
// Reports only read. Their queries bind ?1 = start, ?2 = end (texts) and ?3 = the chosen
// CompanyID, and a stored document date (never with a time of day) is compared as text, so
// the end date is inclusive with "<= ?2" in every query of this folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "db/hulp.h"
#include "kern/taal.h"

namespace vz {

// The date rule of the dashboard and the reports: a JSON text that, trimmed of white space,
// is ten characters "dddd-dd-dd"; used unchanged (no calendar test). Anything else is nothing.
std::optional<std::string> datum_argument(const Json& args, std::string_view sleutel);

// The refusal of a report asked without a period (or with one that is no date).
inline constexpr Drietal KIES_PERIODE{"Kies een periode.", "Choose a period.", "Wählen Sie einen Zeitraum."};

// A row of `cards` or `uitgaven` (alias t) belongs to the chosen company (parameter p, "?3" in
// most queries), or has none while there is exactly one own company.
#define VZ_RAPPORT_BEDRIJF(t, p) \
    "(" t ".CompanyID = " p " OR (" t ".CompanyID IS NULL AND (SELECT COUNT(*) FROM company) = 1))"

// The turnover filter on `cards c`: invoices and credit notes of a customer, of the chosen
// company, dated from ?1 up to and including ?2, neither scheduled nor draft nor in creation.
// Nearly every document has a customer: the unary plus keeps SQLite from walking the customer
// index (a random read per document) where a plain scan of the table is faster.
#define VZ_OMZETFILTER                                                                                   \
    "c.CardType = 0 AND +c.KlantID >= 1 AND " VZ_RAPPORT_BEDRIJF("c", "?3") " AND c.CardDatum >= ?1 AND "       \
    "c.CardDatum <= ?2 AND c.CardStatus NOT IN (5, 8) AND NOT EXISTS (SELECT 1 FROM cardsindemaak m "     \
    "WHERE m.CardsHandle = c.CardsHandle)"

struct RapportKop {
    std::string van, tot;
    Json kop;  // van, tot, bedrijf, bedrijven, jaren, aangemaakt
    std::int64_t bedrijf = 0;
};

// Checks the period, chooses the company and reads the common keys; the first failure is
// the reply ("Kies een periode.", start after end, no own company, "Rapport: " and SQLite's text).
Uitkomst<RapportKop> rapport_kop(Db& db, const Json& args);

// The same day one year earlier; 28 February where that day does not exist.
std::string vorig_jaar_datum(std::string_view datum);

// The report's keys put into the kop object (the report's value wins).
Json rapport_samenvoegen(Json kop, Json eigen);

// "Rapport: " and the database's text, the same in every language.
std::string rapport_fout(std::string_view databasefout);

// Customer and product rows: excl descending, then vorigExcl descending, then naam by bytes
// (a row without a text name first); stable.
void rijen_sorteren_excl_naam(std::vector<Json>& rijen);

// An amount rounded to cents as written in every reply (half away from zero, as typed).
double bedrag(double x);

// A text column, NULL read as the empty text.
inline std::string tekst_of_leeg(const Stmt& s, int c) { return s.is_null(c) ? std::string() : s.tekst(c); }

// Binds ?1 van, ?2 tot and ?3 the company, runs the statement; one callback per row. A
// database failure is rapport_fout.
template <class F>
Uitkomst<void> rapport_rijen(Db& db, std::string_view sql, std::string_view van, std::string_view tot,
                             std::int64_t bedrijf, F&& rij) {
    auto s = db.prepare(sql);
    if (!s) return fout(rapport_fout(s.error()));
    s->binden(van, tot, bedrijf);
    if (auto r = rijen_lezen(*s, rij); !r) return fout(rapport_fout(r.error()));
    return gelukt();
}

}  // namespace vz
