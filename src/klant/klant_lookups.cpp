// The customer of a document, the customer form's choice lists and the customer list.
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"

namespace vz {

namespace {

// The first column of every row; an empty list when the query fails.
Json eerste_kolom(Db& db, std::string_view sql) {
    Json uit = Json::array();
    auto t = tabel_opvragen(db, sql);
    if (!t) return uit;
    for (const auto& r : t->rows)
        if (!r.empty()) uit.push_back(r[0]);
    return uit;
}

// The first row's first value, or nothing (failure, no row, NULL).
std::optional<Json> waarde(Db& db, std::string_view sql) {
    auto t = tabel_opvragen(db, sql);
    if (!t || t->rows.empty() || t->rows[0].empty() || t->rows[0][0].is_null()) return std::nullopt;
    return t->rows[0][0];
}

}  // namespace

Uitkomst<Json> klant_lezen(Db& db, std::int64_t klant_id) {
    auto k = klantrij_lezen(db, klant_id);
    if (!k) return fout(k.error());
    if (!*k) return fout(klant_bestaat_niet(klant_id));
    auto e = klant_emails_lezen(db, klant_id);
    if (!e) return fout(e.error());
    const Json& r = **k;
    return Json{{"adres", klant_preview(db, r)["tav"]},
                {"email", klant_factuuremail(*e)},
                {"btwNummer", tekst_veld(r, "BtwNummer")},
                {"kvk", tekst_veld(r, "KvKnummer")},
                {"isBedrijf", vlag_veld(r, "IsBedrijf")},
                {"naam", tekst_veld(r, "Naam")}};
}

Json klant_lookups(Db& db) {
    Json a = Json::object();
    a["landen"] = eerste_kolom(db, "SELECT Landnaam FROM landen ORDER BY Landnaam");
    auto land = waarde(db, "SELECT Land FROM company ORDER BY CompanyID LIMIT 1");
    const std::string land_standaard = land && land->is_string() ? land->get<std::string>() : "Nederland";
    a["landStandaard"] = land_standaard;
    a["valuta"] = Json::array();
    if (auto t = tabel_opvragen(db, "SELECT ShortDescription, FullDescription FROM valuta ORDER BY FullDescription"))
        a["valuta"] = t->rows;
    a["talen"] = Json::array();
    if (auto t = tabel_opvragen(db, "SELECT ID, Language FROM reportuserlanguage ORDER BY ID"))
        for (const auto& r : t->rows) {
            if (r.size() >= 2 && r[1].is_string()) {
                const std::string sleutel = naar_kleine_letters(witruimte_bijknippen(r[1].get<std::string>()));
                a["talen"].push_back(Json::array(
                    {r[0], taalnaam(r[1].get<std::string>()), sleutel == "papiamentu" || sleutel == "papiaments"}));
            } else {
                a["talen"].push_back(r);
            }
        }
    a["verzekeraars"] = eerste_kolom(db, "SELECT VerzekeraarNaam FROM verzekeraars ORDER BY VerzekeraarNaam");
    const std::string klein = naar_kleine_letters(land_standaard);
    if (klein == "nederland") {
        a["btw"] = {21, 9, 0};
    } else if (klein == "belgië" || klein == "belgie") {
        a["btw"] = {21, 12, 6, 0};
    } else if (klein == "duitsland") {
        a["btw"] = {19, 7, 0};
    } else {
        a["btw"] = Json::array();
        for (const auto& v : eerste_kolom(db, "SELECT BtwPercentage FROM btw ORDER BY BtwPercentage DESC"))
            if (v.is_number()) a["btw"].push_back(v);
    }
    auto btw = waarde(db, "SELECT BtwPercentage FROM btw WHERE IsDefault = 1 LIMIT 1");
    auto termijn = waarde(db, "SELECT \"DefaultBetalingsTermijn\" FROM config LIMIT 1");
    auto valuta = waarde(db, "SELECT ShortDescription FROM valuta WHERE IsDefault = 1 LIMIT 1");
    auto details = waarde(db, "SELECT IFNULL(IsShowKlantDETAILS, 0) <> 0 FROM reportsettings LIMIT 1");
    a["defaults"] = {{"KlantID", -1},
                     {"IsBedrijf", 1},
                     {"DefaultBtwPercentage", btw && btw->is_number() ? *btw : Json(21)},
                     {"IsBtwVerlegd", 0},
                     {"BetalingsTermijn", termijn && termijn->is_number_integer() ? *termijn : Json(30)},
                     {"StandaardKorting", 0},
                     {"KortingType", 0},
                     {"Valuta", valuta && valuta->is_string() ? *valuta : Json("EUR")},
                     {"LanguageID", 1},
                     {"IsShowCardLinesInclBTW", 0},
                     {"IsShowNotitieHint", 0},
                     {"VisibilityFilter", 0},
                     {"IsShowKlantDETAILS", details && details->is_number_integer() && *details != 0 ? 1 : 0},
                     {"GeboorteDatum", nullptr},
                     {"AdresblokTAV", nullptr},
                     {"AdresblokBezorg", nullptr}};
    return a;
}

Uitkomst<Json> klanten_tabel(Db& db) {
    // The invoice figures are gathered per customer in one pass over the invoices (not one
    // sub-query per customer), so the list stays quick with many documents. An invoice of
    // these (type 0, not a credit note for the payment term, not a schedule's base invoice) is
    // paid exactly when the factuurstand view says so: nothing left of its total above
    // 0.00999 after its payments; each unpaid-or-not question reads only that invoice's
    // payments (indexed) instead of going through the view, which totals every document first.
    // Without a turnover period (a file this program made has none) no invoice's date is read
    // for it: no value lies between a start after the end and that end, whatever their types.
    // Written straight into text (ten thousand rows of 21 values are worth no tree of their own).
    return tabel_geschreven(
        db,
        "WITH periode AS (SELECT IFNULL((SELECT MIN(OmzetPeriodeDateStart) FROM klantsettings), 0) AS van, "
        "IFNULL((SELECT MIN(OmzetPeriodeDateEnd) FROM klantsettings), -1) AS tot, "
        "julianday(date('now', 'localtime')) AS vandaag), "
        "cijfers AS (SELECT c.KlantID AS KlantID, "
        "SUM(CASE WHEN m.CardsHandle IS NULL AND NOT (c.CardStatus = 4 AND c.CardsHandleToOrigineel IS NOT NULL AND "
        "c.TotaalBedragInclBTW < 0) THEN 1 ELSE 0 END) AS aantal, "
        "AVG(CASE WHEN c.CardStatus <> 4 THEN (CASE WHEN c.TotaalBedragInclBTW - IFNULL((SELECT SUM(v.BedragVoldaan) "
        "FROM cardpayments v WHERE v.CardsHandle = c.CardsHandle), 0) < 0.00999 "
        "THEN 0 ELSE MAX(0, p.vandaag - julianday(c.CardDatum)) END) END) AS gbt, "
        "SUM(CASE WHEN m.CardsHandle IS NULL AND p.van <= p.tot "
        "AND julianday(c.CardDatum) - 2415018.5 BETWEEN p.van AND p.tot "
        "THEN c.TotaalBedragExclBTW ELSE 0 END) AS omzet "
        "FROM cards c LEFT JOIN cardsindemaak m ON m.CardsHandle = c.CardsHandle CROSS JOIN periode p "
        "WHERE c.CardType = 0 AND c.CardStatus <> 5 GROUP BY c.KlantID) "
        "SELECT k.KlantID, k.Bedrijfsnaam, IFNULL(l.LocatieNaam, '') AS Afdeling, k.VolledigeNaam, "
        "IFNULL(l.Adres, '') AS Adres, IFNULL(l.AdresRegel2, '') AS AdresRegel2, IFNULL(l.Postcode, '') AS Postcode, "
        "IFNULL(l.Plaats, '') AS Woonplaats, IFNULL(la.Landnaam, '') AS Land, "
        "julianday(k.GeboorteDatum) - 2415018.5 AS GeboorteDatum, k.Telefoon_THUIS, k.Telefoon_WERK, "
        "k.Telefoon_MOBIEL, IFNULL((SELECT group_concat(Email, ', ') FROM (SELECT e.Email FROM klantemail e "
        "WHERE e.KlantID = k.KlantID ORDER BY e.UniquePK)), '') AS Email, "
        "CAST(round(IFNULL(z.gbt, 0)) AS INTEGER) AS GBT, IFNULL(z.aantal, 0) AS NumberOfCards, k.Notities, k.Valuta, "
        "k.WooCustomerID, k.VisibilityFilter, IFNULL(z.omzet, 0) AS OmzetInPeriode "
        "FROM klanten k LEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND l.IsFactuurAdres = 1 "
        "LEFT JOIN landen la ON la.ID = l.LandID LEFT JOIN cijfers z ON z.KlantID = k.KlantID "
        "WHERE k.KlantID >= 1 AND k.VisibilityFilter IN (0, 1)");
}

}  // namespace vz
