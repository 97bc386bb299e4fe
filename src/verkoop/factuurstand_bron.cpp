#include "verkoop/factuurstand_bron.h"

#include <utility>

#include "db/hulp.h"

namespace vz {

std::optional<std::string> factuurstand_bron(Db& db, std::string_view voorwaarde, std::string_view kaarten) {
    constexpr std::string_view kop = "CREATE VIEW factuurstand AS\n", bron = "FROM cards c LEFT JOIN ",
                               groep = "GROUP BY c.KlantID, c.CardsHandle\n";
    // Without the view's text (none, or a question that fails) the caller reads the view
    // itself, which then gives the file's own answer or failure.
    auto tekst = view_sql_lezen(db, "factuurstand");
    if (!tekst || !*tekst) return std::nullopt;
    std::string sql = std::move(**tekst);
    const auto b = sql.find(bron), g = sql.find(groep);
    if (!sql.starts_with(kop) || b == std::string::npos || g == std::string::npos ||
        sql.find(bron, b + 1) != std::string::npos || sql.find(groep, g + 1) != std::string::npos)
        return std::nullopt;
    sql.replace(g, groep.size(), "WHERE (" + std::string(voorwaarde) + ")\n  GROUP BY c.CardsHandle\n");
    sql.replace(b, bron.size(), "FROM " + std::string(kaarten) + " LEFT JOIN ");
    // Each document's payments by the index that holds what is summed of them, whatever the
    // file's statistics say of it.
    constexpr std::string_view betalingen = "LEFT JOIN cardpayments p ON ";
    if (const auto p = sql.find(betalingen); p != std::string::npos && sql.find(betalingen, p + 1) == std::string::npos)
        sql.replace(p, betalingen.size(), "LEFT JOIN cardpayments p INDEXED BY cardpayments_stand ON ");
    // The date of the last payment is never read from here; gathering it copies a text per document.
    constexpr std::string_view laatste = "MAX(p.DatumVoldaan) AS LaatsteBetaling";
    if (const auto l = sql.find(laatste); l != std::string::npos && sql.find(laatste, l + 1) == std::string::npos)
        sql.replace(l, laatste.size(), "NULL AS LaatsteBetaling");
    return "(" + sql.substr(kop.size()) + ")";
}

}  // namespace vz
