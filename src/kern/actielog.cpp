/*
 * Adds a row to a document's action log and, for the output kinds, rebuilds the summary on the
 * document from that log. Because the summary is recomputed from the logged rows and not appended
 * to, printing twice still gives one "Print".
 */
#include "kern/actielog.h"

#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

// `kolom` needs its table name: the subquery has a CardsHandle too, and a bare name would mean
// that one. With categories 7 and 5 logged the parts join to "Print, Email, " and rtrim drops the
// trailing comma and space.
std::string uitvoer_naar_sql(std::string_view kolom) {
    static constexpr std::pair<int, const char*> SOORTEN[] = {{5, "Print"}, {6, "PDF"}, {7, "Email"}, {11, "PEPPOL"}};
    std::string sql = "rtrim(";
    bool eerste = true;
    for (auto [cat, label] : SOORTEN) {
        if (!eerste) sql += " || ";
        eerste = false;
        sql += "CASE WHEN EXISTS (SELECT 1 FROM cardactionlog u WHERE u.CardsHandle = ";
        sql += kolom;
        sql += " AND u.Category = ";
        sql += std::to_string(cat);
        sql += ") THEN '";
        sql += label;
        sql += ", ' ELSE '' END";
    }
    sql += ", ', ')";
    return sql;
}

Uitkomst<void> actie_loggen(Db& db, std::int64_t cards_handle, std::int64_t categorie, std::string_view omschrijving,
                            std::string_view extra_info, std::string_view door) {
    const std::string o = tekens_afkappen(witruimte_bijknippen(omschrijving), 250);
    const std::string e = tekens_afkappen(witruimte_bijknippen(extra_info), 10);
    const std::string d = tekens_afkappen(witruimte_bijknippen(door), 200);
    auto r = db.uitvoeren(
        "INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo, Door) "
        "VALUES (?1, IFNULL((SELECT MIN(LoginUserID) FROM loginusers), 0), ?2, "
        "julianday('now', 'localtime') - 2415018.5, ?3, ?4, ?5)",
        cards_handle, categorie, o, e, d);
    if (!r) return r;
    // The row must be inserted before this update, which looks for it. These four kinds match
    // SOORTEN above.
    if (categorie == ACTIE_AFGEDRUKT || categorie == ACTIE_PDF || categorie == ACTIE_EMAIL || categorie == ACTIE_PEPPOL) {
        static const std::string sql =
            "UPDATE cards SET UitvoerNaar = " + uitvoer_naar_sql("cards.CardsHandle") + " WHERE CardsHandle = ?1";
        return db.uitvoeren(sql, cards_handle);
    }
    return gelukt();
}

}  // namespace vz
