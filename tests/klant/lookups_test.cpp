// The customer of a document, the form's choice lists and the customer list.
#include <gtest/gtest.h>

#include "kern/jsontekst.h"
#include "klant/klant.h"
#include "testdb.h"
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
