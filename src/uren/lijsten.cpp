#include "uren/lijsten.h"

#include <vector>

#include "db/db.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uren/tarieven.h"
#include "uren/uren.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

namespace {

// The invoice number of an entry on document c, and its state.
#define UREN_FACTUUR(t)                                                                                           \
    "CASE WHEN c.CardsHandle IS NULL THEN '' WHEN IFNULL(c.FullCardID, '') = '' THEN IFNULL(CAST(c.CardID AS TEXT), '') " \
    "ELSE c.FullCardID END AS Factuur, "                                                                          \
    "CASE WHEN " t ".IsGefactureerd = 1 THEN 1 WHEN " t ".IsDeclarabel = 0 THEN 2 ELSE 0 END AS Stand "

constexpr std::string_view SQL_UREN =
    "SELECT u.ID AS ID, julianday(u.Datum) - 2415018.5 AS Datum, u.Datum AS Dag, "
    "CAST(strftime('%W', u.Datum) AS INTEGER) AS WeekW, IFNULL(u.Begin, '') AS Begin, IFNULL(u.Eind, '') AS Eind, "
    "u.Minuten AS Minuten, u.Uren AS Uren, u.KlantID AS KlantID, IFNULL(k.Naam, '') AS Klant, u.LocatieID AS LocatieID, "
    "IFNULL(NULLIF(l.LocatieNaam, ''), IFNULL(l.Plaats, '')) AS Locatie, u.ProjectID AS ProjectID, "
    "IFNULL(p.Naam, '') AS Project, u.MedewerkerID AS MedewerkerID, IFNULL(m.Naam, '') AS Medewerker, "
    "u.Omschrijving AS Omschrijving, u.Tarief AS Tarief, u.Bedrag AS Bedrag, u.IsDeclarabel AS IsDeclarabel, "
    "u.IsGefactureerd AS IsGefactureerd, u.CardsHandle AS CardsHandle, " UREN_FACTUUR("u")
    "FROM uren u LEFT JOIN klanten k ON k.KlantID = u.KlantID LEFT JOIN klantlocaties l ON l.LocatieID = u.LocatieID "
    "LEFT JOIN projecten p ON p.ID = u.ProjectID LEFT JOIN medewerkers m ON m.ID = u.MedewerkerID "
    "LEFT JOIN cards c ON c.CardsHandle = u.CardsHandle "
    "WHERE u.Datum BETWEEN ?1 AND ?2 ORDER BY u.Datum DESC, u.Begin DESC, u.ID DESC";

constexpr std::string_view SQL_RITTEN =
    "SELECT r.ID AS ID, julianday(r.Datum) - 2415018.5 AS Datum, r.Datum AS Dag, r.KlantID AS KlantID, "
    "IFNULL(k.Naam, '') AS Klant, r.LocatieID AS LocatieID, r.ProjectID AS ProjectID, IFNULL(p.Naam, '') AS Project, "
    "r.MedewerkerID AS MedewerkerID, IFNULL(m.Naam, '') AS Medewerker, r.Omschrijving AS Omschrijving, "
    "r.VanAdres AS VanAdres, r.NaarAdres AS NaarAdres, r.BeginStand AS BeginStand, r.EindStand AS EindStand, "
    "r.Kilometers AS Kilometers, r.IsRetour AS IsRetour, r.IsZakelijk AS IsZakelijk, "
    "r.PriveKilometers AS PriveKilometers, r.ZakelijkeKm AS ZakelijkeKm, r.Kenteken AS Kenteken, "
    "r.KmTarief AS KmTarief, r.Bedrag AS Bedrag, r.IsDeclarabel AS IsDeclarabel, r.IsGefactureerd AS IsGefactureerd, "
    "r.CardsHandle AS CardsHandle, " UREN_FACTUUR("r")
    "FROM ritten r LEFT JOIN klanten k ON k.KlantID = r.KlantID LEFT JOIN projecten p ON p.ID = r.ProjectID "
    "LEFT JOIN medewerkers m ON m.ID = r.MedewerkerID LEFT JOIN cards c ON c.CardsHandle = r.CardsHandle "
    "WHERE r.Datum BETWEEN ?1 AND ?2 ORDER BY r.Datum DESC, r.ID DESC";

#undef UREN_FACTUUR

// Each table is summed per customer first, so that only a few hundred rows meet in the union.
constexpr std::string_view SQL_OPEN =
    "SELECT x.KlantID AS KlantID, IFNULL(k.Naam, '') AS Klant, SUM(x.Minuten) AS Minuten, SUM(x.Km) AS Km, "
    "round(SUM(x.Bedrag), 2) AS Bedrag, MIN(x.Datum) AS Vanaf FROM ("
    "SELECT KlantID, SUM(Minuten) AS Minuten, 0 AS Km, SUM(Bedrag) AS Bedrag, MIN(Datum) AS Datum FROM uren "
    "WHERE IsDeclarabel = 1 AND IsGefactureerd = 0 AND KlantID IS NOT NULL GROUP BY KlantID "
    "UNION ALL SELECT KlantID, 0, SUM(ZakelijkeKm), SUM(Bedrag), MIN(Datum) FROM ritten "
    "WHERE IsDeclarabel = 1 AND IsGefactureerd = 0 AND KlantID IS NOT NULL GROUP BY KlantID"
    ") x LEFT JOIN klanten k ON k.KlantID = x.KlantID GROUP BY x.KlantID ORDER BY Bedrag DESC";

// A Tabel as its JSON reply, its rows moved rather than copied (a list of 50 000 rows would
// otherwise be built twice).
Json tabel_als_json(Tabel&& t) {
    return Json{{"columns", std::move(t.columns)}, {"ms", t.ms}, {"rows", std::move(t.rows)}};
}

// Runs the table queries in order under their keys; the first failure is the answer.
Uitkomst<Json> tabellen(Db& db, std::initializer_list<std::pair<const char*, std::string_view>> lijst,
                        const std::vector<Json>& params, Json uit = Json::object()) {
    for (const auto& [sleutel, sql] : lijst) {
        auto t = tabel_opvragen_params(db, sql, params);
        if (!t) return fout(t.error());
        uit[sleutel] = tabel_als_json(std::move(*t));
    }
    return uit;
}

// The first column of the one row of `sql` as text; "" without a row or for NULL.
Uitkomst<std::string> tekst_of_leeg(Db& db, std::string_view sql, std::optional<std::int64_t> id = {}) {
    auto s = db.prepare(sql);
    if (!s) return fout(uren_fout(s.error()));
    if (id) s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    return *r ? s->tekst(0) : std::string{};
}

// "Adres, Postcode Plaats" of the trimmed parts, empty parts left out with their separator.
std::string adresregel(std::string_view adres, std::string_view postcode, std::string_view plaats) {
    auto samen = [](std::string_view a, std::string_view b, std::string_view tussen) {
        a = witruimte_bijknippen(a);
        b = witruimte_bijknippen(b);
        if (a.empty()) return std::string(b);
        if (b.empty()) return std::string(a);
        std::string t(a);
        t += tussen;
        t += b;
        return t;
    };
    return samen(adres, samen(postcode, plaats, " "), ", ");
}

}  // namespace

std::pair<std::string, std::string> uren_periode(const Json& args) {
    auto grens = [&](const char* sleutel, const char* standaard) {
        std::string t = uren_tekst_arg(args, sleutel, std::string::npos).value_or("");
        return t.empty() ? std::string(standaard) : t;
    };
    return {grens("van", "0001-01-01"), grens("tot", "9999-12-31")};
}

Uitkomst<Tabel> uren_tabel(Db& db, const std::string& van, const std::string& tot) {
    return tabel_opvragen_params(db, SQL_UREN, {Json(van), Json(tot)});
}

Uitkomst<Tabel> ritten_tabel(Db& db, const std::string& van, const std::string& tot) {
    return tabel_opvragen_params(db, SQL_RITTEN, {Json(van), Json(tot)});
}

Uitkomst<Json> uren_lijst(Db& db, const Json& args) {
    auto [van, tot] = uren_periode(args);
    auto uit = tabellen(db, {{"uren", SQL_UREN}, {"ritten", SQL_RITTEN}}, {Json(van), Json(tot)});
    if (!uit) return uit;
    return tabellen(db, {{"open", SQL_OPEN}}, {}, std::move(*uit));
}

Uitkomst<Json> uren_open(Db& db, std::int64_t klant) {
    auto uit = tabellen(
        db,
        {{"uren",
          "SELECT u.ID AS ID, u.Datum AS Dag, u.Minuten AS Minuten, u.Uren AS Uren, u.Omschrijving AS Omschrijving, "
          "IFNULL(p.Naam, '') AS Project, IFNULL(m.Naam, '') AS Medewerker, u.Tarief AS Tarief, u.Bedrag AS Bedrag "
          "FROM uren u LEFT JOIN projecten p ON p.ID = u.ProjectID LEFT JOIN medewerkers m ON m.ID = u.MedewerkerID "
          "WHERE u.KlantID = ?1 AND u.IsDeclarabel = 1 AND u.IsGefactureerd = 0 ORDER BY u.Datum, u.ID"},
         {"ritten",
          "SELECT r.ID AS ID, r.Datum AS Dag, r.ZakelijkeKm AS ZakelijkeKm, r.VanAdres AS VanAdres, "
          "r.NaarAdres AS NaarAdres, r.Omschrijving AS Omschrijving, IFNULL(p.Naam, '') AS Project, "
          "r.KmTarief AS KmTarief, r.Bedrag AS Bedrag FROM ritten r LEFT JOIN projecten p ON p.ID = r.ProjectID "
          "WHERE r.KlantID = ?1 AND r.IsDeclarabel = 1 AND r.IsGefactureerd = 0 AND r.ZakelijkeKm > 0 "
          "ORDER BY r.Datum, r.ID"}},
        {Json(klant)});
    if (!uit) return uit;
    auto naam = tekst_of_leeg(db, "SELECT Naam FROM klanten WHERE KlantID = ?1", klant);
    if (!naam) return fout(naam.error());
    (*uit)["klant"] = *naam;
    return uit;
}

Uitkomst<Json> uren_klant(Db& db, const Json& args) {
    auto klant = uren_id_arg(args, "klantId");
    if (!klant) return fout(std::string(tekst(KIES_KLANT)));
    auto s = db.prepare(
        "SELECT LocatieID, LocatieNaam, Adres, Postcode, Plaats, AfstandEnkeleReis, IsFactuurAdres, IsHoofdLocatie "
        "FROM klantlocaties WHERE KlantID = ?1 ORDER BY IsHoofdLocatie DESC, IsFactuurAdres DESC, LocatieID");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, *klant);
    Json locaties = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(uren_fout(r.error()));
        if (!*r) break;
        locaties.push_back({{"id", s->geheel(0)},
                            {"naam", s->tekst(1)},
                            {"adres", adresregel(s->tekst_zicht(2), s->tekst_zicht(3), s->tekst_zicht(4))},
                            {"afstand", s->geheel(5)},
                            {"factuur", s->geheel(6) == 1},
                            {"hoofd", s->geheel(7) == 1}});
    }
    s->opnieuw();
    auto tarief = uren_tarief(db, klant, uren_id_arg(args, "projectId"), uren_id_arg(args, "medewerkerId"));
    if (!tarief) return fout(tarief.error());
    return Json{{"locaties", std::move(locaties)}, {"tarief", std::move(*tarief)}};
}

Uitkomst<Json> uren_keuzes(Db& db) {
    auto uit = tabellen(
        db,
        {{"klanten",
          "SELECT k.KlantID AS id, k.Naam AS naam, IFNULL((SELECT l.Plaats FROM klantlocaties l WHERE l.KlantID = k.KlantID "
          "AND l.IsFactuurAdres = 1 LIMIT 1), '') AS plaats, k.IsAktieveKlant AS actief FROM klanten k "
          "WHERE k.KlantID >= 1 AND IFNULL(k.Naam, '') <> '' ORDER BY k.Naam COLLATE NOCASE"},
         {"projecten",
          "SELECT p.ID AS id, p.Naam AS naam, p.KlantID AS klantId, IFNULL(k.Naam, '') AS klant, p.LocatieID AS locatieId, "
          "p.Status AS status, p.StartDatum AS startDatum, p.EindDatum AS eindDatum, p.UurTarief AS uurTarief, "
          "p.KmTarief AS kmTarief, p.Opmerkingen AS opmerkingen, "
          "IFNULL((SELECT SUM(u.Uren) FROM uren u WHERE u.ProjectID = p.ID), 0) AS uren "
          "FROM projecten p LEFT JOIN klanten k ON k.KlantID = p.KlantID "
          "ORDER BY p.Status <> 'open', p.Naam COLLATE NOCASE"},
         {"medewerkers",
          "SELECT m.ID AS id, m.Naam AS naam, m.UurTarief AS uurTarief, m.KmTarief AS kmTarief, m.IsActief AS actief, "
          "(SELECT COUNT(*) FROM uren u WHERE u.MedewerkerID = m.ID) + "
          "(SELECT COUNT(*) FROM ritten r WHERE r.MedewerkerID = m.ID) AS gebruikt "
          "FROM medewerkers m ORDER BY m.Naam COLLATE NOCASE"},
         {"klanttarieven",
          "SELECT t.KlantID AS klantId, IFNULL(k.Naam, '') AS klant, t.UurTarief AS uurTarief, t.KmTarief AS kmTarief "
          "FROM klanttarieven t JOIN klanten k ON k.KlantID = t.KlantID ORDER BY k.Naam COLLATE NOCASE"}},
        {});
    if (!uit) return uit;
    Json& j = *uit;

    auto c = db.prepare("SELECT UurTarief, KmTarief, BtwPercentage, UrenProductID, RittenProductID, Afronden, Groeperen, "
                        "VertrekAdres FROM urenconfig WHERE ID = 1");
    if (!c) return fout(uren_fout(c.error()));
    auto cr = c->stap();
    if (!cr) return fout(uren_fout(cr.error()));
    if (!*cr) return fout(uren_fout("urenconfig: no row 1"));
    j["config"] = {{"uurTarief", c->getal(0)},
                   {"kmTarief", c->getal(1)},
                   {"btw", kolom_naar_json(*c, 2)},
                   {"urenProduct", kolom_naar_json(*c, 3)},
                   {"rittenProduct", kolom_naar_json(*c, 4)},
                   {"afronden", c->geheel(5)},
                   {"groeperen", c->tekst(6)},
                   {"vertrekAdres", c->tekst(7)}};
    c->opnieuw();

    // A product list that cannot be read leaves the choice empty; the screen still works.
    auto p = tabel_opvragen(db,
                            "SELECT ProductID AS id, ProductCode AS code, Omschrijving AS naam, Eenheid AS eenheid "
                            "FROM producten WHERE IsDienst = 1 OR lower(Eenheid) IN ('uur', 'km', 'kilometer') "
                            "ORDER BY ProductCode, Omschrijving");
    j["producten"] = tabel_als_json(p ? std::move(*p) : Tabel{});

    auto adres = tekst_of_leeg(db,
                               "SELECT trim(trim(IFNULL(Adres, '')) || ', ' || trim(trim(IFNULL(Postcode, '')) || ' ' || "
                               "trim(IFNULL(Woonplaats, ''))), ', ') FROM company ORDER BY CompanyID LIMIT 1");
    if (!adres) return fout(adres.error());
    j["eigenAdres"] = *adres;

    auto st = db.prepare("SELECT UPPER(TRIM(Kenteken)), MAX(EindStand) FROM ritten WHERE EindStand IS NOT NULL "
                         "GROUP BY UPPER(TRIM(Kenteken))");
    if (!st) return fout(uren_fout(st.error()));
    Json standen = Json::object();
    for (;;) {
        auto r = st->stap();
        if (!r) return fout(uren_fout(r.error()));
        if (!*r) break;
        standen[st->tekst(0)] = st->geheel(1);
    }
    auto lr = db.prepare("SELECT k, UPPER(TRIM(k)) FROM (SELECT IFNULL((SELECT Kenteken FROM ritten WHERE Kenteken <> '' "
                         "ORDER BY Datum DESC, ID DESC LIMIT 1), '') AS k)");
    if (!lr) return fout(uren_fout(lr.error()));
    auto lrr = lr->stap();
    if (!lrr) return fout(uren_fout(lrr.error()));
    const std::string kenteken = lr->tekst(0), sleutel = lr->tekst(1);
    lr->opnieuw();
    j["laatsteRit"] = {{"kenteken", kenteken},
                       {"eindStand", standen.contains(sleutel) ? standen[sleutel] : Json(nullptr)}};
    j["standen"] = std::move(standen);

    auto k = tabel_opvragen(db, "SELECT DISTINCT Kenteken AS k FROM ritten WHERE Kenteken <> '' ORDER BY k");
    if (!k) return fout(k.error());
    j["kentekens"] = tabel_als_json(std::move(*k));
    j["btw"] = naar_json(btw_tarieven_bedrijven(db));
    return uit;
}

}  // namespace vz
