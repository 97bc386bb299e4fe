// Documents made by hand for customers across the border, through the editor's own
// opdrachten (a new document, opening it for editing, the recalculation, the save): each is
// stored with the country of its customer's address and with the VAT codes the company's
// country gives for it; and a document stored without a country keeps what it holds until it
// is edited.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documenthulp.h"

using namespace vz;
using namespace vz::test;

namespace {

constexpr std::int64_t NL_ = 146, BE_ = 18, DE_ = 50, FR_ = 63, US_ = 226;

// A customer with one location (all its roles) in `land`; a business or a private person, and
// reverse charge as its own column says.
void klant_in(VerkoopFrame& f, std::int64_t id, std::int64_t land, bool bedrijf, bool verlegd) {
    f.klant(id, {{"IsBedrijf", bedrijf ? 1 : 0}, {"IsBtwVerlegd", verlegd ? 1 : 0}, {"BetalingsTermijn", 14},
                 {"Bedrijfsnaam", bedrijf ? "Firma " + std::to_string(id) : ""}, {"VolledigeNaam", "Klant " + std::to_string(id)}});
    f.rij("klantlocaties", {{"KlantID", id}, {"LandID", land}, {"IsHoofdLocatie", 1}, {"IsFactuurAdres", 1},
                            {"IsBezorgAdres", 1}, {"IsOfferteAdres", 1}, {"IsOrderAdres", 1}});
}

std::string codes(VerkoopFrame& f, std::int64_t h) {
    return f.waarde(q("SELECT group_concat(BtwCode, ' ') FROM (SELECT BtwCode FROM cardlines WHERE CardsHandle = {} "
                      "ORDER BY SortOrder)", h));
}

struct Bedrijfsland {
    std::int64_t land;
    double hoog;  // the country's standard rate
};

TEST(Grensverkeer, NewDocumentsThroughTheEditorCarryTheirCustomersCountry) {
    struct Klant {
        const char* wat;
        std::int64_t land;
        bool bedrijf, verlegd;
        // The codes of a line at the standard rate, a 0 % line of goods and a 0 % service, for a
        // Dutch, a Belgian and a German company.
        const char *nl, *be, *de;
    };
    const Klant klanten[] = {
        {"Dutch business", NL_, true, false, "1 5 5", "1 8 9", "13 8 9"},
        {"Dutch person", NL_, false, false, "1 5 5", "1 5 5", "13 5 5"},
        {"Belgian business, reverse charge", BE_, true, true, "6 6 6", "7 7 7", "15 15 15"},
        {"Belgian person", BE_, false, false, "1 5 5", "1 5 5", "13 5 5"},
        {"German business", DE_, true, false, "1 8 9", "1 8 9", "13 5 5"},
        {"German person", DE_, false, false, "1 5 5", "1 5 5", "13 5 5"},
        {"French business, reverse charge", FR_, true, true, "6 6 6", "7 7 7", "15 15 15"},
        {"French person", FR_, false, false, "1 5 5", "1 5 5", "13 5 5"},
        {"American business", US_, true, false, "1 5 5", "1 5 5", "13 5 5"},
    };
    for (const Bedrijfsland b : {Bedrijfsland{NL_, 21}, Bedrijfsland{BE_, 21}, Bedrijfsland{DE_, 19}}) {
        VerkoopFrame f;
        f.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"LandID", b.land}});
        std::int64_t id = 0;
        for (const Klant& k : klanten) klant_in(f, ++id, k.land, k.bedrijf, k.verlegd);
        id = 0;
        for (const Klant& k : klanten) {
            ++id;
            for (const int soort : {0, 1, 4}) {
                SCOPED_TRACE(std::string(k.wat) + ", company in " + std::to_string(b.land) + ", kind " + std::to_string(soort));
                const std::int64_t h = f.nieuw(id, soort);
                Json open = f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
                ASSERT_TRUE(open.is_object()) << open;
                // Reverse charge is proposed from the customer's own column.
                EXPECT_EQ(open["kop"]["IsBtwVerlegd"], k.verlegd ? 1 : 0);
                Json kop = {{"datum", open["kop"]["CardDatum"]}, {"verlegd", open["kop"]["IsBtwVerlegd"] == 1}};
                Json dienst = regel(1, 25, 0);
                dienst["isDienst"] = true;
                const std::vector<Json> regels = {regel(1, 100, b.hoog), regel(2, 25, 0), dienst};
                Json reken = f.vraag("factuur_reken", {{"cardsHandle", h}, {"kop", kop}, {"regels", Json(regels)}});
                ASSERT_TRUE(reken.is_object()) << reken;
                std::string getoond;
                for (const Json& r : reken["regels"]) getoond += (getoond.empty() ? "" : " ") + std::to_string(r["btwCode"].get<int>());
                const char* verwacht = b.land == NL_ ? k.nl : b.land == BE_ ? k.be : k.de;
                EXPECT_EQ(getoond, verwacht);
                EXPECT_EQ(reken["totalen"]["incl"], k.verlegd ? 175.0 : 175.0 + b.hoog);

                Json opgeslagen = f.vraag("factuur_opslaan",
                                          {{"cardsHandle", h}, {"versie", open["versie"]}, {"kop", kop}, {"regels", Json(regels)}});
                ASSERT_TRUE(opgeslagen.is_object()) << opgeslagen;
                EXPECT_EQ(opgeslagen["incl"], reken["totalen"]["incl"]);
                EXPECT_EQ(f.waarde(q("SELECT LandID || ' ' || IsBtwVerlegd FROM cards WHERE CardsHandle = {}", h)),
                          std::to_string(k.land) + (k.verlegd ? " 1" : " 0"));
                EXPECT_EQ(codes(f, h), verwacht) << "what was shown is what is stored";
            }
        }
    }
}

// An invoice stored without a country (as every invoice made by hand was before) keeps its
// codes and totals while it is shown, and while it is opened for editing and closed again;
// edited and saved, it takes its customer's country and the codes that go with it, for the
// same amounts.
TEST(Grensverkeer, AStoredInvoiceWithoutACountryKeepsWhatItHoldsUntilItIsEdited) {
    VerkoopFrame f;
    f.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"LandID", NL_}});
    klant_in(f, 5, DE_, true, false);
    const std::int64_t h = f.nieuw(5);
    Json dienst = regel(3, 33.333, 0);
    dienst["isDienst"] = true;
    ASSERT_TRUE(f.opslaan(h, {regel(1, 99.99), regel(7, 1.01, 0), dienst}).is_object());
    f.vraag("factuur_sluit", {{"cardsHandle", h}});
    f.sql(q("UPDATE cards SET LandID = -1 WHERE CardsHandle = {0}; UPDATE cardlines SET BtwCode = 5 WHERE CardsHandle = {0} "
            "AND EenheidsBtwPercentage = 0",
            h));
    const std::string totalen = "SELECT TotaalBedragExclBTW || '/' || TotaalBedragInclBTW || '/' || LandID FROM cards "
                                "WHERE CardsHandle = " + std::to_string(h);
    ASSERT_EQ(f.waarde(totalen), "207.06/228.06/-1");

    Json getoond = f.vraag("factuur", {{"cardsHandle", h}});
    EXPECT_EQ(getoond["controle"], "klopt");
    EXPECT_EQ(getoond["berekend"]["incl"], 228.06);
    Json open = f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
    ASSERT_TRUE(open.is_object()) << open;
    f.vraag("factuur_sluit", {{"cardsHandle", h}});
    EXPECT_EQ(f.waarde(totalen), "207.06/228.06/-1");
    EXPECT_EQ(codes(f, h), "1 5 5");

    // Edited: the recalculation already shows the customer's country, and the save stores it.
    open = f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
    const Json kop = {{"datum", open["kop"]["CardDatum"]}};
    Json reken = f.vraag("factuur_reken", {{"cardsHandle", h}, {"kop", kop}, {"regels", Json(als_de_editor(open))}});
    ASSERT_TRUE(reken.is_object()) << reken;
    EXPECT_EQ(reken["totalen"]["incl"], 228.06);
    ASSERT_EQ(reken["btw"].size(), 3u);
    EXPECT_EQ(reken["btw"][1]["naam"], "ICP levering");
    EXPECT_EQ(reken["btw"][2]["naam"], "ICP dienst");
    Json a = f.vraag("factuur_opslaan",
                     {{"cardsHandle", h}, {"versie", open["versie"]}, {"kop", kop}, {"regels", Json(als_de_editor(open))}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(f.waarde(totalen), "207.06/228.06/50");
    EXPECT_EQ(codes(f, h), "1 8 9");
}

}  // namespace
