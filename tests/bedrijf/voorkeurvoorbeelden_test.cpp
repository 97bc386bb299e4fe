// The numbering and address-block previews of the preferences, wired as at start-up, on a
// real new database.
#include <gtest/gtest.h>

#include "app/registratie.h"
#include "bedrijf/voorkeuren.h"
#include "kern/dispatcher.h"
#include "testdb.h"

using namespace vz;

namespace {

// The fixture calls the preview functions directly by command name, without a dispatcher in
// between. The test database and the services are rebuilt for each test, so rows from one test do
// not reach the next.
struct Voorbeelden : ::testing::Test {
    test::TestDb t;
    const Diensten diensten = diensten_bouwen();
    // A failure comes back as a JSON text that starts with "FOUT: ". A test that needs a result
    // therefore asserts is_object() first, and a test of a refusal compares the text itself.
    Json vraag(const char* naam, const Json& args) {
        const std::string_view n = naam;
        auto u = n == "voorkeuren"                       ? voorkeuren(t.db)
                 : n == "voorkeuren_nummers"             ? voorkeuren_nummers(t.db, diensten, args)
                 : n == "voorkeuren_adresblok_voorbeeld" ? voorkeuren_adresblok_voorbeeld(t.db, diensten, args)
                                                         : Uitkomst<Json>(fout("geen voorkeuropdracht"));
        return u ? *u : Json("FOUT: " + u.error());
    }
    Json nummers(const Json& waarden) { return vraag("voorkeuren_nummers", Json{{"waarden", waarden}}); }
    std::string jaar() { return t.tekst("SELECT strftime('%Y', 'now', 'localtime')"); }
    // Everything the preferences screen reads, to show that a preview stored nothing.
    Json opgeslagen() {
        // The snapshot is taken before and after the previews and compared whole. IFNULL is needed
        // in the config line, because in SQLite joining a NULL to a text makes the whole text
        // NULL.
        return Json{{"voorkeuren", vraag("voorkeuren", Json::object())},
                    {"config", t.tekst("SELECT COUNT(*) || '/' || IFNULL(FactuurNummerCustomPrefix, '-') FROM config")},
                    {"cards", t.tekst("SELECT COUNT(*) FROM cards")}};
    }
};

}  // namespace

TEST_F(Voorbeelden, NumbersWithoutCompaniesFollowTheProposedSettingsAndStoreNothing) {
    ASSERT_TRUE(t.db.exec("DELETE FROM company"));
    const Json voor = opgeslagen();
    // The expected texts and the bare counters are checked apart. With methode 1 and a minimum of
    // 100 the counter 100 follows 4821, giving 4821100, while the quote has its own minimum of 7
    // and gives 48217. The custom text of 23 letters loses its spaces and is cut to 20, so it ends
    // at T.
    struct Geval {
        Json waarden;
        std::string factuur, offerte;
        std::int64_t factuurNr, offerteNr;
    } gevallen[] = {
        {{{"methode", 2}, {"letter", true}, {"streepje", true}}, "F19800624-1", "R19800624-1", 1, 1},
        {{{"methode", 1}, {"letter", false}, {"streepje", false}, {"minimaal", 100}, {"minimaalOfferte", 7}},
         "4821100", "48217", 100, 7},
        // Whole numbers count as switches; a fraction leaves the stored value; out of range is clamped.
        {{{"methode", -3}, {"letter", 0}, {"streepje", 1}, {"minimaal", -5}, {"minimaalOfferte", 2.5}}, "1", "1", 1, 1},
        {{{"methode", 9}, {"letter", true}, {"streepje", true}, {"eigen", "  ABCDEFGHIJKLMNOPQRSTUVW "}},
         "FABCDEFGHIJKLMNOPQRST-1", "RABCDEFGHIJKLMNOPQRST-1", 1, 1},
        {{{"methode", 3}, {"letter", true}, {"streepje", false}}, "F" + jaar() + "1", "R" + jaar() + "1", 1, 1},
    };
    for (const auto& g : gevallen) {
        Json a = nummers(g.waarden);
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["jaar"], std::stoi(jaar()));
        // Without companies the answer still holds one entry, with no company name or prefix.
        ASSERT_EQ(a["nummers"].size(), 1u) << a;
        const Json& n = a["nummers"][0];
        EXPECT_EQ(n["bedrijf"], "") << g.waarden;
        EXPECT_EQ(n["voorvoegsel"], "") << g.waarden;
        EXPECT_EQ(n["factuur"], g.factuur) << g.waarden;
        EXPECT_EQ(n["offerte"], g.offerte) << g.waarden;
        EXPECT_EQ(n["factuurNr"], g.factuurNr) << g.waarden;
        EXPECT_EQ(n["offerteNr"], g.offerteNr) << g.waarden;
    }
    // One comparison after the loop covers all the proposed settings above.
    EXPECT_EQ(opgeslagen(), voor);
}

TEST_F(Voorbeelden, NumbersPerCompanyCountThatCompanysDocuments) {
    ASSERT_TRUE(t.db.exec("DELETE FROM company"));
    t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Alfa BV"}, {"VolledigeNaam", "Anna Alfa"}, {"CompanyCardIdPrefix", "A"}});
    // The name of this company is blank, so the preview falls back on VolledigeNaam and shows
    // "Bert Jansen". Company 1 has both names and shows CompanyName.
    t.rij("company", {{"CompanyID", 2}, {"CompanyName", "  "}, {"VolledigeNaam", "Bert Jansen"}, {"CompanyCardIdPrefix", ""}});
    t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Klant"}});
    // A date in the current year, so that these documents count when numbering restarts each year.
    const std::string dit_jaar = jaar() + "-02-03";
    t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"KlantID", 1}, {"CardType", 0}, {"CardID", 5}, {"CompanyID", 1}, {"CardDatum", dit_jaar}});
    t.rij("cards", {{"CardsHandle", 2}, {"MasterID", 2}, {"KlantID", 1}, {"CardType", 1}, {"CardID", 8}, {"CompanyID", 2}, {"CardDatum", dit_jaar}});
    // This invoice matters only with doorlopend on: then company 1 goes on from 50 to 51 instead
    // of from 5 to 6.
    t.rij("cards", {{"CardsHandle", 3}, {"MasterID", 3}, {"KlantID", 1}, {"CardType", 0}, {"CardID", 50}, {"CompanyID", 1}, {"CardDatum", "2001-03-01"}});
    const Json voor = opgeslagen();
    // The outer index is the company, the inner one invoice then quote. Counted per company,
    // invoice 5 of company 1 gives AF6 and quote 8 of company 2 gives R9, while the kinds without
    // documents start at 1. Counted together, both companies get 6 and 9.
    struct Geval {
        Json waarden;
        std::vector<std::array<std::string, 2>> getoond;
        std::vector<std::array<std::int64_t, 2>> nrs;
    } gevallen[] = {
        {{{"perBedrijf", true}, {"doorlopend", false}},
         {{"AF6", "AR1"}, {"F1", "R9"}}, {{6, 1}, {1, 9}}},
        {{{"perBedrijf", false}, {"doorlopend", false}},
         {{"AF6", "AR9"}, {"F6", "R9"}}, {{6, 9}, {6, 9}}},
        // Counted on across years, the old invoice of 2001 holds the highest number.
        {{{"perBedrijf", 1}, {"doorlopend", 1}},
         {{"AF51", "AR1"}, {"F1", "R9"}}, {{51, 1}, {1, 9}}},
    };
    for (auto& g : gevallen) {
        // These three are the same for every case, so the text is prefix, letter and counter, and
        // only the way of counting differs.
        g.waarden["methode"] = 0;
        g.waarden["letter"] = true;
        g.waarden["streepje"] = false;
        Json a = nummers(g.waarden);
        ASSERT_TRUE(a.is_object()) << a;
        ASSERT_EQ(a["nummers"].size(), 2u) << a;
        EXPECT_EQ(a["nummers"][0]["bedrijf"], "Alfa BV");
        EXPECT_EQ(a["nummers"][0]["voorvoegsel"], "A");
        EXPECT_EQ(a["nummers"][1]["bedrijf"], "Bert Jansen");
        EXPECT_EQ(a["nummers"][1]["voorvoegsel"], "");
        for (size_t i = 0; i < 2; ++i) {
            const Json& n = a["nummers"][i];
            EXPECT_EQ(n["factuur"], g.getoond[i][0]) << g.waarden << " " << i;
            EXPECT_EQ(n["offerte"], g.getoond[i][1]) << g.waarden << " " << i;
            EXPECT_EQ(n["factuurNr"], g.nrs[i][0]) << g.waarden << " " << i;
            EXPECT_EQ(n["offerteNr"], g.nrs[i][1]) << g.waarden << " " << i;
        }
    }
    EXPECT_EQ(opgeslagen(), voor);
}

TEST_F(Voorbeelden, AddressBlockPreviewBuildsTheCustomerUnderTheProposedLines) {
    t.rij("klanten", {{"KlantID", 7}, {"Bedrijfsnaam", "Bakkerij Vos"}, {"VolledigeNaam", "Piet Vos"}, {"KvKnummer", "12345678"}});
    const std::string voor = t.tekst("SELECT IFNULL(KlantMemoTokenizerSettings, '-') FROM autofillklanten");
    Json regels = Json::array();
    for (int i = 0; i < 24; ++i) regels.push_back("");
    regels[0] = ";;0;;";  // separators at either end and in runs fall away
    regels[1] = 2;        // not a text: an empty line
    regels[2] = "2";
    regels[8] = "11";
    Json a = vraag("voorkeuren_adresblok_voorbeeld", Json{{"regels", regels}, {"klantId", 7}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["tav"], Json({"Bakkerij Vos", "Piet Vos"})) << a;
    EXPECT_EQ(a["details"], Json({"12345678"})) << a;
    EXPECT_TRUE(a["bezorg"].is_array()) << a;

    // A customer number sent as text is not taken as a customer: the answer keeps its three lists,
    // but they are empty. Lines that are not an array are refused with an error instead.
    Json zonder = vraag("voorkeuren_adresblok_voorbeeld", Json{{"regels", regels}, {"klantId", "7"}});
    EXPECT_EQ(zonder, Json({{"tav", Json::array()}, {"details", Json::array()}, {"bezorg", Json::array()}}));
    EXPECT_EQ(vraag("voorkeuren_adresblok_voorbeeld", Json{{"regels", "0"}, {"klantId", 7}}), Json("FOUT: regels ontbreken"));
    EXPECT_EQ(t.tekst("SELECT IFNULL(KlantMemoTokenizerSettings, '-') FROM autofillklanten"), voor);
}
