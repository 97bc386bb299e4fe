// The export of the e-invoices of a period.
#include <gtest/gtest.h>

#include "hulp.h"

namespace vz::test {
namespace {

// Keeps the order of the answer, so comparing with a plain vector checks the order of the files as
// well as their names.
std::vector<std::string> namen(const Json& antwoord) {
    std::vector<std::string> uit;
    for (const auto& b : antwoord["bestanden"]) uit.push_back(b["naam"]);
    return uit;
}

// Runs the export in Dutch, which fixes the words in file names and refusal reasons. A refusal is
// recorded without ending the test, because ASSERT cannot be used in a function that returns a
// value; the caller then gets a null Json.
Json exporteer(UblDb& u, const Json& args) {
    auto r = met_taal(NL, [&] { return export_ubl(u.db, args); });
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
}

// A name that is already taken gets " (2)" before the extension. A7 and a7 count as the same name,
// so the second becomes "a7 (2)" even though the spelling differs.
TEST(UblExport, NamenUniekOokZonderHoofdletters) {
    UblDb u;
    u.eenvoudig(1, {{"FullCardID", "7"}, {"CardDatum", "2023-05-01"}});
    u.eenvoudig(2, {{"FullCardID", "7"}, {"CardDatum", "2024-05-01"}});
    u.eenvoudig(3, {{"FullCardID", "A7"}, {"CardDatum", "2024-06-01"}});
    u.eenvoudig(4, {{"FullCardID", "a7"}, {"CardDatum", "2024-06-02"}});
    // This invoice's own number equals the name already made for the second 7, so a made name must
    // count as taken too: the result is "7 (2) (2)".
    u.eenvoudig(5, {{"FullCardID", "7 (2)"}, {"CardDatum", "2024-07-01"}});
    auto a = exporteer(u, {{"van", "2023-01-01"}, {"tot", "2024-12-31"}});
    EXPECT_EQ(namen(a), (std::vector<std::string>{"Factuur Acme 7.xml", "Factuur Acme 7 (2).xml", "Factuur Acme A7.xml",
                                                  "Factuur Acme a7 (2).xml", "Factuur Acme 7 (2) (2).xml"}));
    EXPECT_EQ(a["overgeslagen"], Json::array());
    // The XML declaration is exactly 38 characters long, so this compares the very start of the
    // file.
    EXPECT_EQ(a["bestanden"][0]["xml"].get<std::string>().substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST(UblExport, OvergeslagenEnSelectie) {
    UblDb u;
    // With both numbers empty no PEPPOL address can be derived, which moves this customer's
    // invoice from "bestanden" to "overgeslagen".
    u.klant(2, {{"Bedrijfsnaam", "Zonder Nummer"}, {"BtwNummer", ""}, {"KvKnummer", ""}});
    u.bedrijf(2, {{"CompanyName", "Tweede"}});
    u.eenvoudig(1, {{"CardDatum", "2024-01-05"}});
    u.eenvoudig(2, {{"CardDatum", "2024-01-04"}, {"KlantID", 2}, {"LocatieID", 2}, {"FullCardID", "2024-0002"}});
    u.eenvoudig(3, {{"CardDatum", "2024-01-06"}, {"CompanyID", 2}});
    // Never selected: being made, scheduled, draft, a quote, outside the period.
    u.eenvoudig(4, {{"CardStatus", -1}});
    // Invoices 4 to 7 keep the fixture's date of 2024-03-01, inside the period, so only their
    // status or type can keep them out. Invoice 8 is the reverse: it is valid but falls one day
    // after the end.
    u.eenvoudig(5, {{"CardStatus", 5}});
    u.eenvoudig(6, {{"CardStatus", 8}});
    u.eenvoudig(7, {{"CardType", 1}});
    u.eenvoudig(8, {{"CardDatum", "2025-01-01"}});

    // Company 0 sets no limit: invoices of both companies come back.
    auto a = exporteer(u, {{"van", "2024-01-01"}, {"tot", "2024-12-31"}, {"bedrijf", 0}});
    EXPECT_EQ(namen(a), (std::vector<std::string>{"Factuur Acme 2024-1.xml", "Factuur Tweede 2024-3.xml"}));
    ASSERT_EQ(a["overgeslagen"].size(), 1u);
    EXPECT_EQ(a["overgeslagen"][0],
              (Json{{"nummer", "2024-0002"},
                    {"klant", "Zonder Nummer"},
                    {"reden", "De klant heeft geen btw-nummer of KvK-/KBO-nummer: er is geen PEPPOL-adres."}}));

    auto b = exporteer(u, {{"van", "2024-01-01"}, {"tot", "2024-12-31"}, {"bedrijf", 2}});
    EXPECT_EQ(namen(b), (std::vector<std::string>{"Factuur Tweede 2024-3.xml"}));
    // A period that ends before it starts is no error; it gives two empty lists.
    auto c = exporteer(u, {{"van", "2024-12-31"}, {"tot", "2024-01-01"}});
    EXPECT_EQ(c, (Json{{"bestanden", Json::array()}, {"overgeslagen", Json::array()}}));
    // A company given as text does not filter: "2" still returns the invoice of company 1. The
    // equal dates show that both ends of the period are included.
    auto d = exporteer(u, {{"van", "2024-01-05"}, {"tot", "2024-01-05"}, {"bedrijf", "2"}});
    EXPECT_EQ(namen(d), (std::vector<std::string>{"Factuur Acme 2024-1.xml"}));
}

TEST(UblExport, CreditfactuurGaatMee) {
    UblDb u;
    u.eenvoudig(1, {{"CardDatum", "2024-02-01"}});
    // The header is written without eenvoudig, which would add a positive line of 100.
    u.factuur(2, {{"CardDatum", "2024-02-02"}, {"CardStatus", 4}, {"CardsHandleToOrigineel", 1}});
    // An amount of -100 with quantity -1 gives a unit price of 100 and a total of -121.00
    // including 21 % VAT.
    u.regel(2, -100, 21, -1);
    // Must follow the line, since the stored totals are calculated from the lines present at that
    // moment.
    u.totalen_zetten(2);
    auto a = exporteer(u, {{"van", "2024-02-01"}, {"tot", "2024-02-29"}});
    EXPECT_EQ(namen(a), (std::vector<std::string>{"Factuur Acme 2024-1.xml", "Creditfactuur Acme 2024-2.xml"}));
    // The credit note keeps its negative sign in the XML.
    EXPECT_NE(a["bestanden"][1]["xml"].get<std::string>().find("<cbc:PayableAmount currencyID=\"EUR\">-121.00<"),
              std::string::npos);
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// The arm runs the export under the database lock with the request's arguments.
TEST(UblExport, Arm) {
    UblDb u;
    u.eenvoudig(1, {{"FullCardID", "7"}});
    ArmRegister arms;
    Diensten diensten;
    registreer_ubl(arms);
    // A second connection to the same database file, because the state below takes ownership of
    // the one it is given.
    auto db = Db::openen(u.t.pad.string());
    ASSERT_TRUE(db);
    db->schema_vergrendelen();
    DatabaseStaat staat{"", std::move(*db), {}, nullptr, {}};
    auto r = met_taal(EN, [&] {
        return opdracht_uitvoeren(arms, diensten, staat, Aanroeper{"s", "Tester"}, "export_ubl",
                                  Json{{"van", "2024-01-01"}, {"tot", "2024-12-31"}});
    });
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ((*r)["bestanden"].size(), 1u);
    // The document word follows the language of the request: "Invoice" here, "Factuur" in the
    // Dutch tests above.
    EXPECT_EQ((*r)["bestanden"][0]["naam"], "Invoice Acme 7.xml");
}

}  // namespace
}  // namespace vz::test
