#include "woo/logboek.h"

#include "kern/tabel.h"
#include "woo/winkel.h"

namespace vz {

void woo_logboek_schrijven(Db& db, std::int64_t winkel, std::string_view begin, std::string_view soort, bool gelukt,
                           std::int64_t aantal, std::string_view samenvatting, const std::vector<std::string>& details,
                           std::string_view door) {
    // Invalid UTF-8 in a detail (a shop's text) becomes U+FFFD rather than failing the row.
    const std::string lijst = Json(details).dump(-1, ' ', false, Json::error_handler_t::replace);
    (void)db.uitvoeren(
        "INSERT INTO woologboek (WinkelID, Begin, Einde, Soort, Gelukt, Aantal, Samenvatting, Details, Door) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        winkel, begin, datumtijd_tekst(), soort, gelukt, aantal, samenvatting, lijst, door);
}

Uitkomst<Json> woo_winkeltabel(Db& db, std::optional<std::int64_t> bedrijf, std::string_view sql) {
    auto w = woo_gereed_controleren(db, bedrijf);
    if (!w) return fout(w.error());
    auto t = tabel_opvragen_id(db, sql, w->id);
    if (!t) return fout(t.error());
    // The rows move into the reply: a thousand rows are not copied a second time.
    Json uit = Json::object();
    uit["columns"] = std::move(t->columns);
    uit["ms"] = t->ms;
    uit["rows"] = std::move(t->rows);
    return uit;
}

Uitkomst<Json> woo_logboek(Opdracht& op) {
    return woo_winkeltabel(op.db(), op.geheel_optie("bedrijf"),
                           "SELECT ID, Begin, Einde, Soort, Gelukt, Aantal, Samenvatting, Details, Door FROM "
                           "woologboek WHERE WinkelID = ?1 ORDER BY ID DESC LIMIT 1000");
}

}  // namespace vz
