// The expense list against the shape it had, which sorted every line and grouped the payment
// channels over all lines: the same rows, in the same order, with the same fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "hulp.h"
#include "kern/jsontekst.h"
#include "kern/tabel.h"

using namespace vz;

namespace {

constexpr const char* VORIGE_VORM =
    "SELECT u.ID, julianday(u.Datum) - 2415018.5 AS Datum, substr(u.Datum, 1, 4) AS Jaar, "
    "CAST(substr(u.Datum, 6, 2) AS INTEGER) AS Maand, u.Titel, u.IsBetaald AS CardStatus, CASE WHEN "
    "u.IsBetaald = 1 THEN 'Betaald' ELSE 'Open' END AS StatusText, u.KlantID, CASE WHEN k.KlantID IS NULL "
    "THEN '' WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam ELSE IFNULL(k.VolledigeNaam, '') END "
    "AS Relatie, round(IFNULL(r.excl, 0), 2) AS TotaalExclBTW, round(IFNULL(r.incl, 0) - IFNULL(r.excl, 0), "
    "2) AS TotaalBtw, round(IFNULL(r.incl, 0), 2) AS TotaalInclBTW, round(IFNULL(r.aincl, 0) - "
    "IFNULL(r.aexcl, 0), 2) AS Voorbelasting, IFNULL(r.aexcl, 0) AS ExclAftrekbaar, IFNULL(r.n, 0) AS "
    "AantalRegels, IFNULL(r.oms, '') AS Omschrijvingen, IFNULL(kp.namen, '') AS Kostenplaatsen, "
    "IFNULL(v.via, '') AS BetaaldVia, IFNULL(b.n, 0) AS Bijlagen, u.CompanyID, IFNULL(c.CompanyName, '') AS "
    "CompanyName, u.ProjectID FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = u.KlantID LEFT JOIN company "
    "c ON c.CompanyID = u.CompanyID LEFT JOIN (SELECT UitgaveID, sum(TotaalExclBTW) AS excl, "
    "sum(TotaalInclBTW) AS incl, sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalExclBTW END) AS aexcl, "
    "sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalInclBTW END) AS aincl, count(*) AS n, "
    "group_concat(NULLIF(Omschrijving, ''), ' · ') AS oms FROM (SELECT * FROM uitgaveregels ORDER BY "
    "UitgaveID, Volgorde, ID) GROUP BY UitgaveID) r ON r.UitgaveID = u.ID LEFT JOIN (SELECT UitgaveID, "
    "group_concat(Naam, ' · ') AS namen FROM (SELECT DISTINCT x.UitgaveID, y.Naam FROM uitgaveregels x JOIN "
    "kostenplaatsen y ON y.ID = x.KostenplaatsID ORDER BY x.UitgaveID, y.Naam) GROUP BY UitgaveID) kp ON "
    "kp.UitgaveID = u.ID LEFT JOIN (SELECT UitgaveID, group_concat(BetaaldVia, ' · ') AS via FROM (SELECT "
    "DISTINCT UitgaveID, BetaaldVia FROM uitgaveregels WHERE BetaaldVia <> '' ORDER BY UitgaveID, "
    "BetaaldVia) GROUP BY UitgaveID) v ON v.UitgaveID = u.ID LEFT JOIN (SELECT UitgaveID, count(*) AS n FROM "
    "uitgavebijlagen GROUP BY UitgaveID) b ON b.UitgaveID = u.ID ORDER BY u.Datum DESC, u.ID DESC";

// Expenses of every kind of line, cost centre, channel and attachment.
const std::string VASTE_UITGAVEN =
    "INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam, VisibilityFilter) VALUES (6, '', 'Jan Jansen', 0);"
    // Two cost centres of the same name, one with a code.
    "INSERT INTO kostenplaatsen (ID, Code, Omschrijving) VALUES (101, '', 'Kantoor'), (102, '', 'Kantoor'), "
    "(103, 'A', 'Auto');"
    // Without lines; lines out of their ID order, one without cost centre, one without
    // channel, one without description; one not deductible and amounts at the cent's
    // edge, on the same day as the one before; one with attachments; one without relation.
    "INSERT INTO uitgaven (ID, CompanyID, Datum, Titel, IsBetaald, KlantID) VALUES (1, 1, '2024-01-05', 'Leeg', 1, "
    "5), (2, 1, '2024-02-01', 'Kantoor', 0, 5), (3, 1, '2024-02-01', 'Auto', 1, 6), (4, 1, '2023-12-31', "
    "'Bijlagen', 1, 6), (5, 1, '2024-03-01', 'Los', 0, NULL);"
    "INSERT INTO uitgaveregels (ID, UitgaveID, Volgorde, Omschrijving, KostenplaatsID, BetaaldVia, Aantal, "
    "PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar) VALUES "
    "(10, 2, 3, 'Pennen', 101, 'Kas', 3, 0.3333, 21, 1), (11, 2, 1, '', 102, 'Bank', 1, 10, 9, 1), "
    "(12, 2, 2, 'Inkt', NULL, '', 2, 1, 0, 1), (13, 2, 2, 'Papier', 103, 'Kas', 1, 0.005, 21, 1), "
    "(14, 3, 1, 'Benzine', 103, 'Pin', 1, 0.00999, 21, 0), (15, 3, 2, 'Olie', 103, 'Bank', 7, 0.015, 21, 1), "
    "(16, 4, 1, 'Map', NULL, 'Kas', 1, 2.5, 21, 1), (17, 5, 1, 'Zegels', NULL, '', 1, 1.1, 0, 0);"
    // A channel whose bytes are no UTF-8 (as a taken-over file can hold).
    "INSERT INTO uitgaveregels (ID, UitgaveID, Volgorde, Omschrijving, BetaaldVia, Aantal, PrijsExclBTW) VALUES "
    "(18, 5, 2, 'Porto', CAST(x'4b6173e9' AS TEXT), 1, 0.5);"
    "INSERT INTO uitgavebijlagen (UitgaveID, Bestandsnaam, Data) VALUES (4, 'a.pdf', x'00'), (4, 'b.pdf', x'01');";

}  // namespace

TEST(UitgavenLijst, GelijkAanDeVorigeVorm) {
    test::Uitgaven u;
    u.bedrijf(1);
    u.klant(5, "Leverancier");
    u.sql(VASTE_UITGAVEN);
    auto nu = uitgaven_lijst(u.db);
    ASSERT_TRUE(nu) << nu.error();
    ASSERT_NE(geschreven_json(*nu), nullptr);
    const Json lijst = Json::parse(json_schrijven(*nu));
    auto vorige = tabel_opvragen(u.db, VORIGE_VORM);
    ASSERT_TRUE(vorige) << vorige.error();
    const Json verwacht = tabel_json(*vorige);
    EXPECT_EQ(lijst["columns"], verwacht["columns"]);
    ASSERT_EQ(lijst["rows"].size(), 5u);
    ASSERT_EQ(lijst["rows"].size(), verwacht["rows"].size());
    // As text, so that an integer and a number with decimals of the same value differ.
    for (std::size_t i = 0; i < lijst["rows"].size(); ++i)
        EXPECT_EQ(lijst["rows"][i].dump(), verwacht["rows"][i].dump()) << i;
    // The lines grouped as their index gives them, and without that index (a file the opening
    // has not completed): the same list.
    auto index = tabel_opvragen(u.db, "SELECT name FROM sqlite_master WHERE name = 'uitgaveregels_lijst'");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->rows.size(), 1u);
    u.sql("DROP INDEX uitgaveregels_lijst");
    auto zonder = uitgaven_lijst(u.db);
    ASSERT_TRUE(zonder) << zonder.error();
    const Json lijst_zonder = Json::parse(json_schrijven(*zonder));
    ASSERT_EQ(lijst_zonder["rows"].size(), lijst["rows"].size());
    for (std::size_t i = 0; i < lijst["rows"].size(); ++i)
        EXPECT_EQ(lijst_zonder["rows"][i].dump(), lijst["rows"][i].dump()) << i;
    // The fixture holds what it is for.
    const auto kolom = [&](const char* naam) {
        const auto& c = lijst["columns"];
        return std::size_t(std::find(c.begin(), c.end(), naam) - c.begin());
    };
    const auto rij = [&](int id) {
        for (const auto& r : lijst["rows"])
            if (r[0] == id) return r;
        return Json();
    };
    EXPECT_EQ(rij(2)[kolom("Omschrijvingen")], "Inkt · Papier · Pennen");
    EXPECT_EQ(rij(2)[kolom("Kostenplaatsen")], "A - Auto · Kantoor");
    EXPECT_EQ(rij(2)[kolom("BetaaldVia")], "Bank · Kas");
    EXPECT_EQ(rij(1)[kolom("AantalRegels")], 0);
    EXPECT_EQ(rij(1)[kolom("BetaaldVia")], "");
    EXPECT_EQ(rij(4)[kolom("Bijlagen")], 2);
    EXPECT_EQ(rij(3)[kolom("Relatie")], "Jan Jansen");
    EXPECT_EQ(rij(5)[kolom("BetaaldVia")], "Kasé");
    EXPECT_EQ(rij(1)[kolom("TotaalExclBTW")].dump(), "0.0");
}

// The first screenful of every period, year and status the tab offers is the head of the whole
// list as the tab filters it, row for row, also among expenses of one day; its totals are
// those of the rows it chose from, its counts those of the period.
TEST(UitgavenLijst, EersteSchermIsDeKopVanDeHeleLijst) {
    test::Uitgaven u;
    u.bedrijf(1);
    u.klant(5, "Leverancier");
    u.sql(VASTE_UITGAVEN);
    u.sql("INSERT INTO uitgaven (ID, CompanyID, Datum, Titel, IsBetaald, KlantID) VALUES "
          "(6, 1, '2024-02-01', 'Zelfde dag', 0, 5), (7, 1, '2024-06-30', 'Juni', 1, 5), (8, 1, '2024-07-01', 'Juli', 0, 5), "
          "(9, 1, '2024-12-31', 'Oudjaar', 1, 6), (10, 1, '2024-12-31', 'Oudjaar 2', 0, 6), (11, 1, '2025-01-01', 'Nieuw', 0, 5), "
          "(12, 1, '2025-03-31', 'Maart', 1, 5), (13, 1, '2023-03-15', 'Ouder', 0, 6), (14, 1, '2024-10-01', 'Oktober', 1, 5);"
          "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, KostenplaatsID, BetaaldVia, Aantal, PrijsExclBTW, "
          "BtwPercentage, IsBtwAftrekbaar) SELECT ID, 1, 'Regel ' || ID, 103, 'Kas', 1 + ID % 3, 1.005 * ID, 21, ID % 2 "
          "FROM uitgaven WHERE ID >= 6;"
          "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, KostenplaatsID, BetaaldVia, Aantal, PrijsExclBTW, "
          "BtwPercentage, IsBtwAftrekbaar) SELECT ID, 2, '', 101, 'Bank', 3, 0.3333, 9, 1 FROM uitgaven WHERE ID >= 9;");
    auto heel = uitgaven_lijst(u.db);
    ASSERT_TRUE(heel) << heel.error();
    const Json lijst = Json::parse(json_schrijven(*heel));
    const auto& c = lijst["columns"];
    const auto kolom = [&](const char* naam) { return std::size_t(std::find(c.begin(), c.end(), naam) - c.begin()); };
    const char* SOMMEN[] = {"TotaalExclBTW", "TotaalBtw", "TotaalInclBTW", "Voorbelasting", "ExclAftrekbaar"};
    // The tab's own filter: the year (none given: the newest), the months of the period, the status.
    struct Geval { Json jaar; const char* periode; const char* filter; std::string verwacht_jaar; int van, tot; };
    const Geval gevallen[] = {
        {Json(), "jaar", "alle", "2025", 1, 12},     {Json(), "q1", "open", "2025", 1, 3},
        {"alle", "jaar", "alle", "alle", 1, 12},      {"alle", "m3", "betaald", "alle", 1, 12},
        {"2024", "jaar", "alle", "2024", 1, 12},      {"2024", "q1", "alle", "2024", 1, 3},
        {"2024", "q2", "betaald", "2024", 4, 6},      {"2024", "q3", "open", "2024", 7, 9},
        {"2024", "q4", "alle", "2024", 10, 12},       {"2024", "m2", "open", "2024", 2, 2},
        {"2024", "m12", "alle", "2024", 12, 12},      {"2023", "jaar", "betaald", "2023", 1, 12},
        {"2019", "jaar", "alle", "2019", 1, 12},      {"2024", "m13", "alle", "2024", 1, 12},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.jaar.dump() + " " + g.periode + " " + g.filter);
        const auto in_periode = [&](const Json& r) {
            if (g.verwacht_jaar == "alle") return true;
            const int m = r[kolom("Maand")].get<int>();
            return r[kolom("Jaar")] == g.verwacht_jaar && m >= g.van && m <= g.tot;
        };
        const auto betaald = [&](const Json& r) { return r[kolom("CardStatus")] == 1; };
        std::vector<Json> periode, verwacht;
        for (const auto& r : lijst["rows"])
            if (in_periode(r)) periode.push_back(r);
        for (const auto& r : periode)
            if (std::string(g.filter) == "alle" || (std::string(g.filter) == "betaald") == betaald(r)) verwacht.push_back(r);
        const std::size_t n = verwacht.size();
        for (const std::size_t eerste : {std::size_t{0}, std::size_t{1}, std::size_t{2}, n ? n - 1 : 0, n, n + 5}) {
            SCOPED_TRACE(eerste);
            Json args{{"periode", g.periode}, {"filter", g.filter}, {"totalen", true}};
            if (!g.jaar.is_null()) args["jaar"] = g.jaar;
            auto deel = uitgaven_eerste(u.db, static_cast<std::int64_t>(eerste), args);
            ASSERT_TRUE(deel) << deel.error();
            const Json d = Json::parse(json_schrijven(*deel));
            EXPECT_EQ(d["columns"], c);
            EXPECT_EQ(d["jaar"], g.verwacht_jaar);
            ASSERT_EQ(d["rows"].size(), std::min(eerste, n));
            // As text, so that an integer and a number with decimals of the same value differ.
            for (std::size_t i = 0; i < d["rows"].size(); ++i) EXPECT_EQ(d["rows"][i].dump(), verwacht[i].dump()) << i;
            EXPECT_EQ(d["aantal"], n);
            const auto tel = [&](bool b) { return std::count_if(periode.begin(), periode.end(), [&](const Json& r) { return betaald(r) == b; }); };
            EXPECT_EQ(d["aantallen"], (Json{{"alle", periode.size()}, {"betaald", tel(true)}, {"open", tel(false)}}));
            for (const char* som : SOMMEN) {
                double s = 0;
                for (const auto& r : verwacht) s += r[kolom(som)].get<double>();
                EXPECT_NEAR(d["sommen"][som].get<double>(), s, 1e-9) << som;
            }
            EXPECT_EQ(d["jaren"], (Json{"2025", "2024", "2023"}));
        }
    }
    // Without the totals, the same rows alone.
    auto kaal = uitgaven_eerste(u.db, 3, Json{{"jaar", "2024"}});
    ASSERT_TRUE(kaal) << kaal.error();
    const Json k = Json::parse(json_schrijven(*kaal));
    EXPECT_EQ(k["rows"].size(), 3u);
    EXPECT_FALSE(k.contains("aantal"));
    EXPECT_FALSE(k.contains("jaren"));
    // An empty list: no rows, and no year to take.
    u.sql("DELETE FROM uitgaven");
    auto leeg = uitgaven_eerste(u.db, 10, Json{{"totalen", true}});
    ASSERT_TRUE(leeg) << leeg.error();
    const Json l = Json::parse(json_schrijven(*leeg));
    EXPECT_EQ(l["rows"].size(), 0u);
    EXPECT_TRUE(l["jaar"].is_null());
    EXPECT_EQ(l["aantal"], 0);
    EXPECT_EQ(l["jaren"], Json::array());
}
