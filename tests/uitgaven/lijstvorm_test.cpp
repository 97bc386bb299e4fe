// The expense list against the shape it had, which sorted every line and grouped the payment
// channels over all lines: the same rows, in the same order, with the same fields.
#include <gtest/gtest.h>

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

}  // namespace

TEST(UitgavenLijst, GelijkAanDeVorigeVorm) {
    test::Uitgaven u;
    u.bedrijf(1);
    u.klant(5, "Leverancier");
    u.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam, VisibilityFilter) VALUES (6, '', 'Jan Jansen', 0);"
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
          "INSERT INTO uitgavebijlagen (UitgaveID, Bestandsnaam, Data) VALUES (4, 'a.pdf', x'00'), (4, 'b.pdf', x'01');");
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
