/*
 * Runs the product search as one fixed statement, with the search text bound as ?1 for both the
 * filter and the ranking.
 */
#include "producten/zoeken.h"

#include <string>

namespace vz {

Uitkomst<Tabel> tabel_opvragen_producten(Db& db, std::string_view zoek) {
    // The CASE ranks before LIMIT cuts, so an exact hit is kept however many products match: for
    // "a4", code "A4" gets 0, description "A4" gets 1 and "Papier A4" gets 2. The LEFT JOIN keeps
    // products without a group, whose group name becomes ''.
    static constexpr std::string_view sql =
        "SELECT p.ProductID AS ProductID, p.ProductCode AS ProductCode, p.Omschrijving AS Omschrijving, "
        "p.Eenheid AS Eenheid, p.PrijsExclBTW AS PrijsExclBTW, p.PrijsInclBTW AS PrijsInclBTW, "
        "p.BtwPercentage AS BtwPercentage, p.IsDienst AS IsDienst, p.KostprijsExclBTW AS KostprijsExclBTW, "
        "p.KostprijsInclBTW AS KostprijsInclBTW, COALESCE(g.Naam, '') AS ProductGroep, "
        "p.SpecialePrijsExclBTW AS SpecialePrijsExclBTW, "
        "p.SpecialePrijsBtwPercentage AS SpecialePrijsBtwPercentage, "
        "p.SpecialePrijsInclBTW AS SpecialePrijsInclBTW "
        "FROM producten p LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID "
        "WHERE p.Verborgen = 0 AND (?1 = '' OR p.ProductCode LIKE '%' || ?1 || '%' "
        "OR p.Omschrijving LIKE '%' || ?1 || '%') "
        "ORDER BY CASE WHEN p.ProductCode = ?1 COLLATE NOCASE THEN 0 "
        "WHEN p.Omschrijving = ?1 COLLATE NOCASE THEN 1 ELSE 2 END, p.Omschrijving "
        "LIMIT 40";
    return tabel_opvragen_params(db, sql, {Json(std::string(zoek))});
}

}  // namespace vz
