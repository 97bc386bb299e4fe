// The customer of a document, the form's choice lists and the customer list.
#include <algorithm>

#include <gtest/gtest.h>

#include "betalingen/betalingen.h"
#include "kern/jsontekst.h"
#include "kern/tabel.h"
#include "klant/klant.h"
#include "testdb.h"
#include "verkoop/documentopslag.h"
#include "schemavrij.h"

using namespace vz;

TEST(KlantLookups, DocumentCustomer) {
    test::TestDb t;
    auto k = klant_opslaan_transactie(t.db, Json::parse(R"({"Bedrijfsnaam": "Acme", "IsBedrijf": 0, "BtwNummer": "nl1",
        "AdresblokTAV": "Eigen\r\n\r\nBlok\r\n", "_emails": [{"Email": "a@x.nl"}, {"Email": "b@x.nl", "IsUseOnFactuurEmail": 1}]})"));
    ASSERT_TRUE(k);
    auto d = klant_lezen(t.db, k->klant_id);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ((*d)["adres"], Json::parse(R"(["Eigen", "", "Blok", ""])"));
    EXPECT_EQ((*d)["email"], "b@x.nl");
    EXPECT_EQ((*d)["btwNummer"], "NL1");
    EXPECT_EQ((*d)["isBedrijf"], false);
    EXPECT_EQ((*d)["naam"], "Acme");
    EXPECT_EQ(klant_lezen(t.db, 55555).error(), "Klant 55555 bestaat niet (meer).");
}

TEST(KlantLookups, RatesFollowTheOwnCountry) {
    struct {
        const char* land;  // nullptr: no company row
        Json btw;
    } gevallen[] = {{nullptr, {21, 9, 0}}, {"België", {21, 12, 6, 0}}, {"BELGIË", {21, 12, 6, 0}},
                    {"Belgie", {21, 12, 6, 0}}, {"Duitsland", {19, 7, 0}}, {"Frankrijk", {20, 5.5}},
                    {"Nederland ", {20, 5.5}}};
    for (const auto& g : gevallen) {
        test::TestDb t;
        ASSERT_TRUE(t.db.exec("DELETE FROM company; DELETE FROM btw"));
        t.rij("btw", {{"BtwPercentage", 5.5}});
        t.rij("btw", {{"BtwPercentage", 20}});
        if (g.land) t.rij("company", {{"Land", g.land}});
        const Json a = klant_lookups(t.db);
        EXPECT_EQ(a["btw"], g.btw) << (g.land ? g.land : "-");
        EXPECT_EQ(a["landStandaard"], g.land ? g.land : "Nederland");
    }
    test::TestDb t;
    ASSERT_TRUE(test::schema_sql(t.db, "DROP TABLE verzekeraars; UPDATE valuta SET IsDefault = 0"));
    t.rij("reportuserlanguage", {{"ID", 77}, {"Language", " Papiamentu"}});
    const Json a = klant_lookups(t.db);
    EXPECT_EQ(a["verzekeraars"], Json::array());
    EXPECT_EQ(a["defaults"]["Valuta"], "EUR");
    EXPECT_EQ(a["defaults"]["KlantID"], -1);
    EXPECT_EQ(a["talen"].back()[0], 77);
    EXPECT_EQ(a["talen"].back()[2], true);
    EXPECT_FALSE(a["landen"].empty());
}

TEST(KlantLookups, CustomerListFigures) {
    test::TestDb t;
    auto k = klant_opslaan_transactie(t.db, Json::parse(R"({"Bedrijfsnaam": "Acme",
        "_emails": [{"Email": "a@x.nl"}, {"Email": "b@x.nl"}],
        "_locaties": [{"LocatieNaam": "Verkoop", "Plaats": "Ergens"}]})"));
    ASSERT_TRUE(k);
    auto verborgen = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Weg"}, {"VisibilityFilter", 3}});
    // Two invoices (one paid), a credit note, a base invoice of a schedule and one in creation.
    const std::string id = std::to_string(k->klant_id);
    int master = 900000;
    auto factuur = [&](int status, double bedrag, const char* datum, bool in_de_maak = false) {
        t.rij("cards", {{"MasterID", ++master}, {"CardID", master}, {"KlantID", k->klant_id}, {"CardType", 0}, {"CardStatus", status}, {"CardDatum", datum},
                        {"TotaalBedragInclBTW", bedrag}, {"TotaalBedragExclBTW", bedrag}});
        if (in_de_maak) {
            EXPECT_TRUE(t.db.uitvoeren("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (?1, 's', 'nu')",
                                       t.db.laatste_id()));
        }
    };
    factuur(0, 100, "2020-01-01");
    factuur(0, 0, "2020-01-01");  // nothing owed: paid
    factuur(5, 50, "2020-01-01");
    factuur(0, 30, "2020-01-01", true);
    auto geschreven = klanten_tabel(t.db);
    ASSERT_TRUE(geschreven) << geschreven.error();
    // The list is written as text, as the page reads it.
    const Json tabel = Json::parse(json_schrijven(*geschreven));
    const Json& kol = tabel["columns"];
    ASSERT_EQ(kol.size(), 21u);
    EXPECT_EQ(kol[14], "GBT");
    Json rij;
    for (const auto& r : tabel["rows"]) {
        if (r[0] == k->klant_id) rij = r;
        EXPECT_NE(r[0], verborgen->klant_id);
    }
    ASSERT_TRUE(rij.is_array());
    EXPECT_EQ(rij[2], "Verkoop");
    EXPECT_EQ(rij[7], "Ergens");
    EXPECT_EQ(rij[13], "a@x.nl, b@x.nl");
    EXPECT_EQ(rij[15], 2);  // the one in creation and the base invoice do not count
    EXPECT_GT(rij[14].get<std::int64_t>(), 1000);  // unpaid since 2020, averaged with the paid one and the one in creation
}

// The turnover in the period of the settings: the invoices of its days that count, nothing
// without a period or with one that holds no day (also one of texts, as a legacy file may have).
TEST(KlantLookups, CustomerListTurnoverInPeriod) {
    test::TestDb t;
    auto k = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Acme"}});
    ASSERT_TRUE(k);
    int master = 900000;
    for (const auto& [status, bedrag, datum] : {std::tuple{0, 100.25, "2020-01-01"}, {0, 7.5, "2020-01-31"},
                                                {5, 50.0, "2020-01-10"}, {0, 1000.0, "2020-02-01"}})
        t.rij("cards", {{"MasterID", ++master}, {"CardID", master}, {"KlantID", k->klant_id}, {"CardType", 0},
                        {"CardStatus", status}, {"CardDatum", datum}, {"TotaalBedragInclBTW", bedrag},
                        {"TotaalBedragExclBTW", bedrag}});
    const auto omzet = [&]() -> Json {
        auto g = klanten_tabel(t.db);
        EXPECT_TRUE(g) << g.error();
        if (!g) return nullptr;
        const Json tabel = Json::parse(json_schrijven(*g));
        for (const auto& r : tabel["rows"])
            if (r[0] == k->klant_id) return r[20];
        return nullptr;
    };
    EXPECT_EQ(omzet(), 0);
    struct Periode {
        Json van, tot, omzet;
    };
    // 43831 is 2020-01-01, 43861 2020-01-31, 43862 2020-02-01 (days since 1899-12-30).
    const Periode perioden[] = {
        {43831, 43861, 107.75}, {43830.5, 43861.9, 107.75}, {43832, 43862, 1007.5},          {43861, 43831, 0},
        {43831, 43831, 100.25}, {"2020-01-01", "2020-12-31", 0}, {0, 99999, 1107.75},
    };
    for (const auto& p : perioden) {
        ASSERT_TRUE(t.db.exec("DELETE FROM klantsettings"));
        t.rij("klantsettings", {{"OmzetPeriodeDateStart", p.van}, {"OmzetPeriodeDateEnd", p.tot}});
        EXPECT_EQ(omzet(), p.omzet) << p.van << " " << p.tot;
    }
}

// The customer list against the shape it had, one statement that summed every invoice's
// payments by a sub-query of its own: the same rows in the same order with the same fields, to
// the type of each figure, on invoices of every kind the figures tell apart.
namespace {

constexpr const char* KLANTEN_VORIGE_VORM =
    "WITH periode AS (SELECT IFNULL((SELECT MIN(OmzetPeriodeDateStart) FROM klantsettings), 0) AS van, "
    "IFNULL((SELECT MIN(OmzetPeriodeDateEnd) FROM klantsettings), -1) AS tot, julianday(date('now', "
    "'localtime')) AS vandaag), cijfers AS (SELECT c.KlantID AS KlantID, SUM(CASE WHEN m.CardsHandle IS "
    "NULL AND NOT (c.CardStatus = 4 AND c.CardsHandleToOrigineel IS NOT NULL AND c.TotaalBedragInclBTW < "
    "0) THEN 1 ELSE 0 END) AS aantal, AVG(CASE WHEN c.CardStatus <> 4 THEN (CASE WHEN "
    "c.TotaalBedragInclBTW - IFNULL((SELECT SUM(v.BedragVoldaan) FROM cardpayments v WHERE v.CardsHandle "
    "= c.CardsHandle), 0) < 0.00999 THEN 0 ELSE MAX(0, p.vandaag - julianday(c.CardDatum)) END) END) AS "
    "gbt, SUM(CASE WHEN m.CardsHandle IS NULL AND p.van <= p.tot AND julianday(c.CardDatum) - 2415018.5 "
    "BETWEEN p.van AND p.tot THEN c.TotaalBedragExclBTW ELSE 0 END) AS omzet FROM cards c LEFT JOIN "
    "cardsindemaak m ON m.CardsHandle = c.CardsHandle CROSS JOIN periode p WHERE c.CardType = 0 AND "
    "c.CardStatus <> 5 GROUP BY c.KlantID) SELECT k.KlantID, k.Bedrijfsnaam, IFNULL(l.LocatieNaam, '') AS "
    "Afdeling, k.VolledigeNaam, IFNULL(l.Adres, '') AS Adres, IFNULL(l.AdresRegel2, '') AS AdresRegel2, "
    "IFNULL(l.Postcode, '') AS Postcode, IFNULL(l.Plaats, '') AS Woonplaats, IFNULL(la.Landnaam, '') AS "
    "Land, julianday(k.GeboorteDatum) - 2415018.5 AS GeboorteDatum, k.Telefoon_THUIS, k.Telefoon_WERK, "
    "k.Telefoon_MOBIEL, IFNULL((SELECT group_concat(Email, ', ') FROM (SELECT e.Email FROM klantemail e "
    "WHERE e.KlantID = k.KlantID ORDER BY e.UniquePK)), '') AS Email, CAST(round(IFNULL(z.gbt, 0)) AS "
    "INTEGER) AS GBT, IFNULL(z.aantal, 0) AS NumberOfCards, k.Notities, k.Valuta, k.WooCustomerID, "
    "k.VisibilityFilter, IFNULL(z.omzet, 0) AS OmzetInPeriode FROM klanten k LEFT JOIN klantlocaties l ON "
    "l.KlantID = k.KlantID AND l.IsFactuurAdres = 1 LEFT JOIN landen la ON la.ID = l.LandID LEFT JOIN "
    "cijfers z ON z.KlantID = k.KlantID WHERE k.KlantID >= 1 AND k.VisibilityFilter IN (0, 1)";

}  // namespace

TEST(KlantLookups, CustomerListSameAsTheStatementPerInvoice) {
    test::TestDb t;
    const auto klant = [&](const char* naam, Json extra = Json::object()) {
        extra["Bedrijfsnaam"] = naam;
        auto k = klant_opslaan_transactie(t.db, extra);
        EXPECT_TRUE(k) << (k ? "" : k.error());
        return k ? k->klant_id : -1;
    };
    const auto a = klant("Acme", Json::parse(R"({"_emails": [{"Email": "b@x.nl"}, {"Email": "a@x.nl"}]})"));
    const auto b = klant("Alleen credit");
    klant("Zonder facturen");
    const auto verborgen = klant("Weg", {{"VisibilityFilter", 3}});
    const auto maak = klant("In de maak");
    const auto leeg = klant("Alles betaald");
    int master = 900000;
    // One document; its payments; in creation or not.
    const auto document = [&](std::int64_t k, Json soort, Json status, Json bedrag, Json datum, std::vector<Json> betaald = {},
                              bool in_de_maak = false, Json origineel = nullptr) {
        t.rij("cards", {{"MasterID", ++master}, {"CardID", master}, {"KlantID", k}, {"CardType", soort},
                        {"CardStatus", status}, {"CardDatum", datum}, {"TotaalBedragInclBTW", bedrag},
                        {"TotaalBedragExclBTW", bedrag}, {"CardsHandleToOrigineel", origineel}});
        const std::int64_t h = t.db.laatste_id();
        for (const auto& x : betaald)
            t.rij("cardpayments", {{"CardsHandle", h}, {"BedragVoldaan", x}, {"BedragVoldaanVia", "Bank"}, {"DatumVoldaan", "2020-02-01"}});
        if (in_de_maak) {
            EXPECT_TRUE(t.db.uitvoeren("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (?1, 's', 'nu')", h));
        }
        return h;
    };
    const auto eerste = document(a, 0, 0, 100, "2020-01-01", {40, 60});              // paid in two
    document(a, 0, 0, 100.5, "2020-01-02", {20, 30.25});                            // part paid
    document(a, 0, 0, 0.60999, "2020-01-03", {0.1, 0.2, 0.3});                       // 0.00999 left, summed in doubles
    document(a, 0, 0, 10.00999, "2020-01-04", {10});                                 // 0.00999 left exactly
    document(a, 0, 0, 7, "2020-01-05", {7});                                         // paid, in integers
    document(a, 0, 4, -30, "2020-01-07", {}, false, eerste);                        // a credit note
    document(a, 0, 4, 30, "2020-01-08");                                             // credited
    document(a, 0, 5, 50, "2020-01-09");                                             // a schedule's base invoice
    document(a, 0, 0, 80, "2099-01-01");                                             // dated in the future
    document(a, 0, 0, 60, "2020-01-11", {}, true);                                   // in creation
    document(a, 1, 0, 999, "2020-01-12");                                            // a quote
    document(b, 0, 4, -10, "2021-03-01", {}, false, eerste);
    document(maak, 0, 0, 15, "2021-01-01", {}, true);
    document(leeg, 0, 0, 0, "2021-01-01");                                           // nothing owed
    document(leeg, 0, 0, 12.5, "2021-01-02", {12.5, 0.01});                          // paid too much
    document(verborgen, 0, 0, 40, "2020-01-01");
    const auto vergelijken = [&](const char* wanneer) {
        auto nu = klanten_tabel(t.db);
        ASSERT_TRUE(nu) << nu.error();
        ASSERT_NE(geschreven_json(*nu), nullptr);
        const Json lijst = Json::parse(json_schrijven(*nu));
        auto vorige = tabel_opvragen(t.db, KLANTEN_VORIGE_VORM);
        ASSERT_TRUE(vorige) << vorige.error();
        const Json verwacht = tabel_json(*vorige);
        EXPECT_EQ(lijst["columns"], verwacht["columns"]) << wanneer;
        ASSERT_EQ(lijst["rows"].size(), verwacht["rows"].size()) << wanneer;
        // As text, so that an integer and a number with decimals of the same value differ.
        for (std::size_t i = 0; i < lijst["rows"].size(); ++i)
            EXPECT_EQ(lijst["rows"][i].dump(), verwacht["rows"][i].dump()) << wanneer << " " << i;
    };
    vergelijken("without a period");
    // 43831 is 2020-01-01: a period over the first days, the one in creation among them; then
    // one over every day.
    t.rij("klantsettings", {{"OmzetPeriodeDateStart", 43831}, {"OmzetPeriodeDateEnd", 43841}});
    vergelijken("January");
    ASSERT_TRUE(t.db.exec("UPDATE klantsettings SET OmzetPeriodeDateStart = 0, OmzetPeriodeDateEnd = 99999"));
    vergelijken("every day");
    // The fixture holds what it is for.
    auto nu = klanten_tabel(t.db);
    ASSERT_TRUE(nu);
    const Json lijst = Json::parse(json_schrijven(*nu));
    const auto rij = [&](std::int64_t id) {
        for (const auto& r : lijst["rows"])
            if (r[0] == id) return r;
        return Json();
    };
    EXPECT_EQ(rij(a)[13], "b@x.nl, a@x.nl");
    EXPECT_EQ(rij(a)[15], 7);  // not the credit note, the base invoice nor the one in creation
    EXPECT_EQ(rij(leeg)[14], 0);
    EXPECT_EQ(rij(b)[15], 0);
    EXPECT_EQ(rij(maak)[15], 0);
    EXPECT_GT(rij(maak)[14].get<std::int64_t>(), 300);  // averaged all the same
    EXPECT_TRUE(rij(verborgen).is_null());
}

// The figures the customers' list shows, in its whole list and in a first screenful, against
// the statement per invoice above after each kind of write the program makes on a file with
// payments, credit notes and a hidden customer: a payment registered and one removed, an
// invoice credited, an invoice deleted, a customer hidden.
TEST(KlantLookups, ShownFiguresStayThoseOfTheStatementAfterEveryWrite) {
    test::TestDb t;
    std::vector<std::int64_t> klanten;
    for (const char* naam : {"Acme", "Beta", "Gamma", "Delta zonder facturen"}) {
        auto k = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", naam}});
        ASSERT_TRUE(k) << k.error();
        klanten.push_back(k->klant_id);
    }
    auto verborgen = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Aaa verborgen"}, {"VisibilityFilter", 3}});
    ASSERT_TRUE(verborgen);
    int master = 900000;
    const auto factuur = [&](std::int64_t k, Json status, Json bedrag, const char* datum, Json origineel = nullptr) {
        t.rij("cards", {{"MasterID", ++master}, {"CardID", master}, {"KlantID", k}, {"CardType", 0},
                        {"CardStatus", status}, {"CardDatum", datum}, {"TotaalBedragInclBTW", bedrag},
                        {"TotaalBedragExclBTW", bedrag}, {"CardsHandleToOrigineel", origineel}});
        return t.db.laatste_id();
    };
    const auto betalen = [&](std::int64_t h, double bedrag) {
        auto b = betaling_registreren(t.db, {{"cardsHandle", h}, {"bedrag", bedrag}, {"datum", "2024-02-01"}});
        ASSERT_TRUE(b) << b.error();
    };
    std::vector<std::int64_t> h;
    for (std::size_t i = 0; i < 3; ++i)
        for (const auto& [bedrag, datum] : {std::pair{121.0, "2020-01-01"}, {60.5, "2023-06-30"}, {0.3, "2024-01-15"}})
            h.push_back(factuur(klanten[i], 0, bedrag, datum));
    const std::int64_t weg = factuur(verborgen->klant_id, 0, 40, "2020-01-01");
    betalen(h[0], 121);
    betalen(h[1], 30.25);
    betalen(h[3], 60);
    betalen(h[5], 0.1);
    betalen(h[5], 0.2);  // paid in doubles that do not sum to 0.3 exactly
    betalen(weg, 10);
    const auto vergelijken = [&](const std::string& wanneer) {
        SCOPED_TRACE(wanneer);
        auto vorige = tabel_opvragen(t.db, KLANTEN_VORIGE_VORM);
        ASSERT_TRUE(vorige) << vorige.error();
        const Json verwacht = tabel_json(*vorige);
        const auto nu = klanten_tabel(t.db);
        ASSERT_TRUE(nu) << nu.error();
        const Json heel = Json::parse(json_schrijven(*nu));
        ASSERT_EQ(heel["rows"].size(), verwacht["rows"].size());
        for (std::size_t i = 0; i < heel["rows"].size(); ++i) EXPECT_EQ(heel["rows"][i].dump(), verwacht["rows"][i].dump()) << i;
        // A first screenful holds the same rows, in the page's order; every customer of the
        // statement once, the hidden one never.
        for (const std::int64_t eerste : {2, 100}) {
            const auto e = klanten_eerste(t.db, eerste, std::string("Bedrijfsnaam"), 1, true);
            ASSERT_TRUE(e) << e.error();
            const Json deel = Json::parse(json_schrijven(*e));
            EXPECT_EQ(deel["aantal"], verwacht["rows"].size());
            ASSERT_EQ(deel["rows"].size(), std::min<std::size_t>(eerste, verwacht["rows"].size()));
            for (const auto& r : deel["rows"]) {
                const auto zelfde = std::find_if(verwacht["rows"].begin(), verwacht["rows"].end(),
                                                 [&](const Json& v) { return v[0] == r[0]; });
                ASSERT_NE(zelfde, verwacht["rows"].end()) << r.dump();
                EXPECT_EQ(r.dump(), zelfde->dump());
            }
        }
    };
    vergelijken("paid, part paid and open");
    // The payment that settled the first invoice taken back: open again.
    auto id = tabel_opvragen(t.db, "SELECT MAX(UniquePK) FROM cardpayments WHERE CardsHandle = " + std::to_string(h[0]));
    ASSERT_TRUE(id);
    ASSERT_TRUE(betaling_verwijderen(t.db, {{"cardsHandle", h[0]}, {"id", id->rows[0][0]}}));
    vergelijken("a payment removed");
    // A credit note that answers the second invoice and settles it, as crediting books it.
    ASSERT_TRUE(t.db.uitvoeren("UPDATE cards SET CardStatus = 4 WHERE CardsHandle = ?1", h[1]));
    const std::int64_t credit = factuur(klanten[0], 4, -60.5, "2024-03-01", h[1]);
    t.rij("cardpayments", {{"CardsHandle", h[1]}, {"BedragVoldaan", -30.25}, {"BedragVoldaanVia", "Creditfactuur"},
                           {"DatumVoldaan", "2024-03-01"}, {"CreditCardsHandle", credit}});
    vergelijken("an invoice credited");
    ASSERT_TRUE(factuur_verwijderen(t.db, h[4]));
    vergelijken("an invoice deleted");
    ASSERT_TRUE(t.db.uitvoeren("UPDATE klanten SET VisibilityFilter = 3 WHERE KlantID = ?1", klanten[2]));
    vergelijken("a customer hidden");
    auto n = tabel_opvragen(t.db, "SELECT COUNT(*) FROM cards WHERE CardType = 0");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->rows[0][0], 10);
}
