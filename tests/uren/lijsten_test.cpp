// The hours lists and choices: periods, the open amounts per customer, invoice numbers,
// locations, the own address and the plates with their readings.
#include <gtest/gtest.h>

#include <map>

#include "hulp.h"
#include "kern/tabel.h"
#include "uren/lijsten.h"

namespace vz {
namespace {

using test::antwoord;

// The rows of a Tabel as objects keyed by column name.
Json objecten(const Json& tabel) {
    Json uit = Json::array();
    for (const auto& r : tabel["rows"]) {
        Json o = Json::object();
        for (std::size_t i = 0; i < tabel["columns"].size(); ++i) o[tabel["columns"][i].get<std::string>()] = r[i];
        uit.push_back(o);
    }
    return uit;
}

// One field of every row, in order.
Json veld(const Json& tabel, const std::string& naam) {
    Json uit = Json::array();
    for (const auto& o : objecten(tabel)) uit.push_back(o[naam]);
    return uit;
}

struct Lijsten : test::UrenDb {
    Lijsten() {
        locatie(10, 1);
        sql("UPDATE klantlocaties SET LocatieNaam = '', Plaats = 'Gouda' WHERE LocatieID = 10");
        t.rij("cards", {{"CardsHandle", 50}, {"MasterID", 50}, {"CardType", 0}, {"KlantID", 1}, {"CardID", 2024017}, {"FullCardID", ""}});
        t.rij("cards", {{"CardsHandle", 51}, {"MasterID", 51}, {"CardType", 0}, {"KlantID", 1}, {"CardID", 7}, {"FullCardID", "F-7"}});
        // 2023: billable for customer 1; 2024: one on each invoice, one not billable, one without customer.
        sql("INSERT INTO uren (ID, Datum, Begin, Minuten, KlantID, LocatieID, Tarief) VALUES "
            "(1, '2023-06-01', '09:00', 60, 1, 10, 65), "
            "(2, '2024-03-05', '08:00', 30, 1, NULL, 65), "
            "(3, '2024-03-05', '10:00', 30, 2, NULL, 50), "
            "(4, '2024-03-06', NULL, 45, NULL, NULL, 65);"
            "INSERT INTO uren (ID, Datum, Minuten, KlantID, IsGefactureerd, CardsHandle) VALUES "
            "(5, '2024-03-07', 15, 1, 1, 50), (6, '2024-03-07', 15, 1, 1, 51);"
            "INSERT INTO uren (ID, Datum, Minuten, KlantID, IsDeclarabel) VALUES (7, '2024-03-08', 15, 2, 0);"
            "INSERT INTO ritten (ID, Datum, KlantID, Kilometers, PriveKilometers, KmTarief, Kenteken, EindStand) VALUES "
            "(1, '2024-03-05', 2, 100, 10, 0.23, 'ab-1 ', 5000), (2, '2024-03-09', 2, 20, 0, 0.23, 'AB-1', 5100), "
            "(3, '2024-03-01', 1, 5, 0, 0.23, '', 7000), (4, '2024-02-01', 1, 5, 0, 0.23, 'XY-9', NULL);");
    }
};

TEST(UrenLijst, PeriodeOpenEnFactuur) {
    Lijsten l;
    auto alles = antwoord([&] { return uren_lijst(l.db, Json::object()); });
    ASSERT_TRUE(alles.is_object()) << alles;
    EXPECT_EQ(veld(alles["uren"], "ID"), Json({7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(veld(alles["ritten"], "ID"), Json({2, 1, 3, 4}));
    EXPECT_EQ(antwoord([&] { return uren_lijst(l.db, {{"van", "  "}, {"tot", nullptr}}); })["uren"]["rows"].size(), 7u);
    auto maart = antwoord([&] { return uren_lijst(l.db, {{"van", " 2024-03-05 "}, {"tot", "2024-03-07"}}); });
    EXPECT_EQ(veld(maart["uren"], "ID"), Json({6, 5, 4, 3, 2})) << "same day: later begin first";
    const auto rijen = objecten(maart["uren"]);
    EXPECT_EQ(rijen[0]["Factuur"], "F-7");
    EXPECT_EQ(rijen[1]["Factuur"], "2024017") << "CardID when FullCardID is empty";
    EXPECT_EQ(rijen[2]["Factuur"], "");
    EXPECT_EQ(veld(maart["uren"], "Stand"), Json({1, 1, 0, 0, 0}));
    EXPECT_EQ(rijen[2]["Begin"], "");
    EXPECT_EQ(rijen[2]["Klant"], "");
    EXPECT_EQ(rijen[4]["Datum"], 45356.0);
    EXPECT_EQ(rijen[4]["Dag"], "2024-03-05");
    EXPECT_EQ(rijen[4]["WeekW"], 10);
    const auto oud = objecten(alles["uren"]).back();
    EXPECT_EQ(oud["Locatie"], "Gouda") << "the place when the location has no name";
    EXPECT_EQ(oud["Uren"], 1.0);
    EXPECT_EQ(oud["Bedrag"], 65.0);
    // Open: over all dates, without entries that have no customer, biggest amount first.
    EXPECT_EQ(objecten(maart["open"]),
              Json::array({{{"KlantID", 1}, {"Klant", "Acme BV"}, {"Minuten", 90}, {"Km", 10.0}, {"Bedrag", 99.8},
                            {"Vanaf", "2023-06-01"}},
                           {{"KlantID", 2}, {"Klant", "Beta BV"}, {"Minuten", 30}, {"Km", 110.0}, {"Bedrag", 50.3},
                            {"Vanaf", "2024-03-05"}}}));
    EXPECT_EQ(objecten(maart["ritten"])[0]["ZakelijkeKm"], 90.0);
    EXPECT_EQ(alles["open"]["rows"].dump(), maart["open"]["rows"].dump()) << "the same open amounts over all dates";
}

// Newest first whatever road the rows come by: over all dates the table is read in its own
// order, a period through the date index; within a day a later begin first, no begin last,
// then the higher id.
TEST(UrenLijst, VolgordeOverAlleDagenEnInEenPeriode) {
    Lijsten l;
    l.sql("INSERT INTO uren (ID, Datum, Begin, Minuten, KlantID, Tarief) VALUES "
          "(8, '2024-03-05', NULL, 10, 1, 65), (9, '2024-03-05', '10:00', 10, 1, 65), (10, '2024-03-05', '09:59', 10, 1, 65), "
          "(11, '2023-01-01', '23:00', 10, 2, 65);"
          "INSERT INTO ritten (ID, Datum, KlantID, Kilometers, KmTarief) VALUES (5, '2024-03-05', 1, 3, 0.2), "
          "(6, '2024-03-09', 1, 3, 0.2);");
    const Json verwacht_uren{7, 6, 5, 4, 9, 3, 10, 2, 8, 1, 11};
    const Json verwacht_ritten{6, 2, 5, 1, 3, 4};
    for (const Json& args : {Json::object(), Json{{"van", "1900-01-01"}, {"tot", "2099-12-31"}}}) {
        auto r = antwoord([&] { return uren_lijst(l.db, args); });
        EXPECT_EQ(veld(r["uren"], "ID"), verwacht_uren) << args;
        EXPECT_EQ(veld(r["ritten"], "ID"), verwacht_ritten) << args;
    }
    EXPECT_EQ(veld(antwoord([&] { return uren_lijst(l.db, {{"van", "2024-03-05"}, {"tot", "2024-03-05"}}); })["uren"], "ID"),
              Json({9, 3, 10, 2, 8}));
}

// Over all dates the open amounts are summed from the rows the lists read; in a period they
// come from their own query. Both give the same table, value for value and type for type (the
// kilometres an integer 0 for a customer without trips), in the same order (equal amounts by
// customer number).
TEST(UrenLijst, OpenOverAlleDagenAlsDeOpenVraag) {
    test::UrenDb u;
    u.klant(3, "Gamma");
    u.klant(4, "");
    u.klant(5, "Delta");
    u.sql("INSERT INTO uren (Datum, Minuten, KlantID, Tarief, IsDeclarabel, IsGefactureerd) "
          "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300) "
          "SELECT date('2021-01-01', '+' || (n * 37 % 900) || ' days'), 7 + n % 53, 1 + n % 3, 33.33 + (n % 7) * 0.17, "
          "CASE WHEN n % 11 = 0 THEN 0 ELSE 1 END, 0 FROM r;"
          "INSERT INTO uren (Datum, Minuten, KlantID, Tarief) VALUES ('2020-05-05', 60, 5, 10), ('2020-05-06', 60, NULL, 10);"
          "INSERT INTO ritten (Datum, KlantID, Kilometers, PriveKilometers, KmTarief) "
          "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 200) "
          "SELECT date('2020-02-01', '+' || (n * 13 % 1000) || ' days'), 2 + n % 3, 12.3 + n % 5 * 0.1, n % 3 * 0.7, 0.19 FROM r;"
          "INSERT INTO ritten (Datum, KlantID, Kilometers, KmTarief) VALUES ('2020-05-05', 4, 50, 0.2);");
    // One invoiced entry of customer 1 left out of the sums.
    u.t.rij("cards", {{"CardsHandle", 60}, {"MasterID", 60}, {"CardType", 0}, {"KlantID", 1}, {"CardID", 1}});
    u.sql("UPDATE uren SET IsGefactureerd = 1, CardsHandle = 60 WHERE ID = 2");
    const Json alles = antwoord([&] { return uren_lijst(u.db, Json::object()); })["open"];
    const Json periode = antwoord([&] { return uren_lijst(u.db, {{"van", "1000-01-01"}, {"tot", "9000-01-01"}}); })["open"];
    ASSERT_EQ(alles["rows"].size(), 5u) << alles;
    EXPECT_EQ(alles["columns"], periode["columns"]);
    EXPECT_EQ(alles["rows"].dump(), periode["rows"].dump());
    // Customers 4 and 5 owe 10.00 each: by number.
    EXPECT_EQ(veld(alles, "KlantID").dump(), veld(periode, "KlantID").dump());
}

// Two thousand entries and trips over five hundred days: every minute count up to 400 against
// rates with rounding edges (x.xx5), rates stored as integers, zero, huge and infinite rates
// (these not billable, so that the open amounts stay finite); trips private and business,
// with and without private kilometres; begins on the same day equal, later, earlier and
// missing.
struct VeleRijen : test::UrenDb {
    VeleRijen() {
        sql("INSERT INTO uren (Datum, Begin, Minuten, KlantID, Tarief, IsDeclarabel) "
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 2000) "
            "SELECT date('2021-01-01', '+' || (n * 7 % 500) || ' days'), "
            "CASE WHEN n % 5 = 0 THEN NULL ELSE printf('%02d:%02d', n % 3 * 8, n % 4 * 15) END, n % 401, 1 + n % 2, "
            "CASE n % 8 WHEN 0 THEN 0 WHEN 1 THEN 65 WHEN 2 THEN 33.33 WHEN 3 THEN 47.5 WHEN 4 THEN 0.015 "
            "WHEN 5 THEN 12.345 WHEN 6 THEN 123456789.12 ELSE 9e999 END, n % 9 <> 0 AND n % 8 <> 7 FROM r;"
            "INSERT INTO uren (Datum, Minuten, KlantID, Tarief, IsDeclarabel) VALUES ('2022-01-01', 0, 1, 9e999, 0), "
            "('2022-01-02', 9007199254740993, 1, 0.1, 0), ('2022-01-03', 9223372036854775807, 2, 3, 0), "
            "('2022-01-04', 1, 2, 1e300, 1);"
            "INSERT INTO ritten (Datum, KlantID, Kilometers, PriveKilometers, IsZakelijk, IsDeclarabel, KmTarief) "
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 2000), "
            "k(n, km) AS (SELECT n, n % 97 + n % 7 * 0.01 + CASE WHEN n % 11 = 0 THEN 0.005 ELSE 0 END FROM r) "
            "SELECT date('2021-01-01', '+' || (n * 3 % 500) || ' days'), 1 + n % 2, km, "
            "CASE WHEN n % 3 = 0 THEN 0 ELSE min(km, n % 4 * 0.35) END, n % 6 <> 0, n % 6 <> 0 AND n % 5 <> 4, "
            "CASE n % 5 WHEN 0 THEN 0.19 WHEN 1 THEN 0.23 WHEN 2 THEN 1 WHEN 3 THEN 0.215 ELSE 9e999 END FROM k;");
    }
    // The first column of every row of `sql`.
    Json ids(const std::string& sql) {
        auto t = tabel_opvragen(db, sql);
        EXPECT_TRUE(t) << sql;
        Json uit = Json::array();
        if (t)
            for (const auto& r : t->rows) uit.push_back(r[0]);
        return uit;
    }
};

const std::vector<Json> ALLE_DAGEN_EN_EEN_PERIODE{Json::object(), Json{{"van", "2021-03-01"}, {"tot", "2021-09-30"}}};

// The hours and amounts are worked out from the minutes, kilometres and rates: value for
// value and type for type (a NULL where the table's arithmetic gives none) what the table's
// own columns hold, over all dates and in a period, and the open amounts summed from them
// are the open query's.
TEST(UrenLijst, UrenEnBedragenAlsDeTabel) {
    VeleRijen v;
    auto tabel = [&](const std::string& sql) {
        auto t = tabel_opvragen(v.db, sql);
        EXPECT_TRUE(t) << sql;
        std::map<std::int64_t, Json> uit;
        if (t)
            for (const auto& r : t->rows) uit[r[0].get<std::int64_t>()] = r;
        return uit;
    };
    const auto uren = tabel("SELECT ID, Uren, Bedrag FROM uren");
    const auto ritten = tabel("SELECT ID, ZakelijkeKm, Bedrag FROM ritten");
    ASSERT_EQ(uren.at(2001)[2], nullptr) << "0 minutes at an infinite rate";
    for (const Json& args : ALLE_DAGEN_EN_EEN_PERIODE) {
        const Json r = antwoord([&] { return uren_lijst(v.db, args); });
        ASSERT_TRUE(r.is_object()) << r;
        std::size_t n = 0;
        for (const auto& o : objecten(r["uren"])) {
            const Json& t = uren.at(o["ID"].get<std::int64_t>());
            EXPECT_EQ(Json::array({o["ID"], o["Uren"], o["Bedrag"]}).dump(), t.dump()) << args;
            ++n;
        }
        for (const auto& o : objecten(r["ritten"])) {
            const Json& t = ritten.at(o["ID"].get<std::int64_t>());
            EXPECT_EQ(Json::array({o["ID"], o["ZakelijkeKm"], o["Bedrag"]}).dump(), t.dump()) << args;
            ++n;
        }
        EXPECT_GT(n, args.empty() ? 4000u : 1000u) << args;
    }
    const Json alles = antwoord([&] { return uren_lijst(v.db, Json::object()); })["open"];
    const Json periode = antwoord([&] { return uren_lijst(v.db, {{"van", "1000-01-01"}, {"tot", "9000-01-01"}}); })["open"];
    ASSERT_EQ(alles["rows"].size(), 2u) << alles;
    EXPECT_EQ(alles["rows"].dump(), periode["rows"].dump());
}

// The list's order is SQLite's ORDER BY Datum DESC, Begin DESC, ID DESC (the trips without a
// begin), also for dates and times in other shapes than the table's checks allow.
TEST(UrenLijst, VolgordeAlsSqliteHemGeeft) {
    VeleRijen v;
    auto vergelijk = [&](const char* stap) {
        for (const Json& args : ALLE_DAGEN_EN_EEN_PERIODE) {
            const auto [van, tot] = uren_periode(args);
            auto verwacht = [&](const char* tabel, const char* volgorde) {
                auto t = tabel_opvragen_params(v.db,
                                               std::string("SELECT ID FROM ") + tabel +
                                                   " WHERE Datum BETWEEN ?1 AND ?2 ORDER BY " + volgorde,
                                               {van, tot});
                EXPECT_TRUE(t);
                Json uit = Json::array();
                if (t)
                    for (const auto& r : t->rows) uit.push_back(r[0]);
                return uit;
            };
            const Json r = antwoord([&] { return uren_lijst(v.db, args); });
            ASSERT_TRUE(r.is_object()) << r;
            EXPECT_EQ(veld(r["uren"], "ID"), verwacht("uren", "Datum DESC, Begin DESC, ID DESC")) << stap << args;
            EXPECT_EQ(veld(r["ritten"], "ID"), verwacht("ritten", "Datum DESC, ID DESC")) << stap << args;
        }
    };
    vergelijk("in the table's shapes");
    v.sql("PRAGMA ignore_check_constraints = ON;"
          "INSERT INTO uren (ID, Datum, Begin, Minuten) VALUES (9001, '2021/05/05', '09:00', 1), "
          "(9002, '2021-05-5', NULL, 1), (9003, '2021-05-05', '9:00', 1), (9004, '2021-05-05', '09:00:00', 1), "
          "(9005, '2021-05-05', '', 1), (9006, '2021-05-05x', NULL, 1), (9007, '2021-05-05', 'x', 1);"
          "INSERT INTO ritten (ID, Datum) VALUES (9001, '2021/05/05'), (9002, '2021-05-5'), (9003, '2021-05-05 ');"
          "PRAGMA ignore_check_constraints = OFF");
    vergelijk("with dates and times in other shapes");
}

TEST(UrenOpen, EenKlant) {
    Lijsten l;
    auto r = antwoord([&] { return uren_open(l.db, 1); });
    EXPECT_EQ(r["klant"], "Acme BV");
    EXPECT_EQ(veld(r["uren"], "ID"), Json({1, 2}));
    EXPECT_EQ(veld(r["ritten"], "ID"), Json({4, 3}));
    EXPECT_EQ(r["uren"]["columns"], Json({"ID", "Dag", "Minuten", "Uren", "Omschrijving", "Project", "Medewerker",
                                          "Tarief", "Bedrag"}));
    // A trip without business kilometres is nothing to invoice.
    l.sql("UPDATE ritten SET PriveKilometers = Kilometers WHERE ID = 3");
    EXPECT_EQ(veld(antwoord([&] { return uren_open(l.db, 1); })["ritten"], "ID"), Json({4}));
    EXPECT_EQ(antwoord([&] { return uren_open(l.db, 99); })["klant"], "");
}

TEST(UrenKlant, LocatiesEnTarief) {
    test::UrenDb u;
    u.project(3, 90);
    u.t.rij("klantlocaties", {{"LocatieID", 1}, {"KlantID", 1}, {"LocatieNaam", "Werf"}, {"Adres", "Kade 1"},
                              {"Postcode", " 2801 AB "}, {"Plaats", ""}, {"AfstandEnkeleReis", 12}});
    u.t.rij("klantlocaties", {{"LocatieID", 2}, {"KlantID", 1}, {"LocatieNaam", "Kantoor"}, {"Plaats", "Gouda"},
                              {"IsFactuurAdres", 1}});
    u.t.rij("klantlocaties", {{"LocatieID", 3}, {"KlantID", 1}, {"LocatieNaam", "Hoofd"}, {"Adres", "Markt 2"},
                              {"Postcode", "2801"}, {"Plaats", "Gouda"}, {"IsHoofdLocatie", 1}});
    auto r = antwoord([&] { return uren_klant(u.db, {{"klantId", 1}, {"projectId", 0}}); });
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(r["locaties"],
              Json::array({{{"id", 3}, {"naam", "Hoofd"}, {"adres", "Markt 2, 2801 Gouda"}, {"afstand", 0}, {"factuur", false},
                            {"hoofd", true}},
                           {{"id", 2}, {"naam", "Kantoor"}, {"adres", "Gouda"}, {"afstand", 0}, {"factuur", true},
                            {"hoofd", false}},
                           {{"id", 1}, {"naam", "Werf"}, {"adres", "Kade 1, 2801 AB"}, {"afstand", 12}, {"factuur", false},
                            {"hoofd", false}}}));
    EXPECT_EQ(r["tarief"]["uurBron"], "standaard");
    EXPECT_EQ(antwoord([&] { return uren_klant(u.db, {{"klantId", 2}, {"projectId", 3}}); }),
              Json({{"locaties", Json::array()},
                    {"tarief", {{"uur", 90}, {"uurBron", "project"}, {"km", 0.23}, {"kmBron", "standaard"}}}}));
    for (const Json& k : {Json(0), Json(-3), Json(2.5), Json("12"), Json(nullptr)})
        EXPECT_EQ(antwoord([&] { return uren_klant(u.db, {{"klantId", k}}); }), "Kies eerst een klant.") << k;
    EXPECT_EQ(antwoord([&] { return uren_klant(u.db, {{"klantId", 0}}); }, EN), "Choose a customer first.");
}

TEST(UrenKeuzes, LijstenInstellingenAdresEnKentekens) {
    Lijsten l;
    l.sql("DELETE FROM company");
    auto leeg = antwoord([&] { return uren_keuzes(l.db); });
    ASSERT_TRUE(leeg.is_object()) << leeg;
    EXPECT_EQ(leeg["eigenAdres"], "");
    l.t.rij("company", {{"CompanyID", 2}, {"CompanyName", "Eigen"}, {"Adres", " "}, {"Postcode", ""}, {"Woonplaats", "Gouda"}});
    l.t.rij("company", {{"CompanyID", 3}, {"CompanyName", "Ander"}, {"Adres", "Dijk 1"}, {"Woonplaats", "Delft"}});
    l.klant(3, "");  // no name: not a choice
    l.t.rij("klantlocaties", {{"LocatieID", 11}, {"KlantID", 2}, {"LocatieNaam", "F"}, {"Plaats", "Utrecht"},
                              {"IsFactuurAdres", 1}});
    l.project(5);
    l.sql("UPDATE projecten SET Status = 'afgerond' WHERE ID = 5; UPDATE uren SET ProjectID = 5 WHERE ID IN (1, 2)");
    l.project(6);
    l.medewerker(1, "els");
    l.medewerker(2, "Bart", 50);
    l.sql("UPDATE uren SET MedewerkerID = 1 WHERE ID = 1; UPDATE ritten SET MedewerkerID = 1 WHERE ID = 1");
    l.sql("INSERT INTO klanttarieven (KlantID, KmTarief) VALUES (2, 0.3)");
    l.t.rij("producten", {{"ProductID", 1}, {"ProductCode", "B"}, {"Omschrijving", "Uurloon"}, {"IsDienst", 1}});
    l.t.rij("producten", {{"ProductID", 2}, {"ProductCode", "A"}, {"Omschrijving", "Kilometers"}, {"Eenheid", "KM"}});
    l.t.rij("producten", {{"ProductID", 3}, {"ProductCode", "C"}, {"Omschrijving", "Schroef"}, {"Eenheid", "stuk"}});
    auto k = antwoord([&] { return uren_keuzes(l.db); });
    ASSERT_TRUE(k.is_object()) << k;
    EXPECT_EQ(objecten(k["klanten"]), Json::array({{{"id", 1}, {"naam", "Acme BV"}, {"plaats", ""}, {"actief", 1}},
                                                   {{"id", 2}, {"naam", "Beta BV"}, {"plaats", "Utrecht"}, {"actief", 1}}}));
    EXPECT_EQ(veld(k["projecten"], "id"), Json({6, 5})) << "open first";
    EXPECT_EQ(objecten(k["projecten"])[1]["uren"], 1.5);
    EXPECT_EQ(objecten(k["projecten"])[0]["uren"], 0);
    EXPECT_EQ(veld(k["medewerkers"], "naam"), Json({"Bart", "els"}));
    EXPECT_EQ(veld(k["medewerkers"], "gebruikt"), Json({0, 2}));
    EXPECT_EQ(objecten(k["klanttarieven"]),
              Json::array({{{"klantId", 2}, {"klant", "Beta BV"}, {"uurTarief", nullptr}, {"kmTarief", 0.3}}}));
    EXPECT_EQ(k["config"], Json({{"uurTarief", 65}, {"kmTarief", 0.23}, {"btw", nullptr}, {"urenProduct", nullptr},
                                 {"rittenProduct", nullptr}, {"afronden", 1}, {"groeperen", "regel"},
                                 {"vertrekAdres", ""}}));
    EXPECT_EQ(veld(k["producten"], "id"), Json({2, 1}));
    EXPECT_EQ(k["eigenAdres"], "Gouda") << "only a place: no stray comma";
    // Plates that differ in case and blanks share one reading but are two plates.
    EXPECT_EQ(k["standen"], Json({{"AB-1", 5100}, {"", 7000}}));
    EXPECT_EQ(objecten(k["kentekens"]), Json::array({{{"k", "AB-1"}}, {{"k", "XY-9"}}, {{"k", "ab-1 "}}}));
    EXPECT_EQ(k["laatsteRit"], Json({{"kenteken", "AB-1"}, {"eindStand", 5100}}));
    EXPECT_TRUE(k["btw"].contains("pcts"));
    // No trips: no plate, no reading.
    l.sql("DELETE FROM ritten");
    k = antwoord([&] { return uren_keuzes(l.db); });
    EXPECT_EQ(k["laatsteRit"], Json({{"kenteken", ""}, {"eindStand", nullptr}}));
    EXPECT_EQ(k["standen"], Json::object());
    EXPECT_EQ(k["kentekens"]["rows"], Json::array());
}

}  // namespace
}  // namespace vz
