// The country a document carries: the rule over the customer's locations, and every road by
// which a document is made or gets its customer or location, through the dispatcher.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documenthulp.h"
#include "termijnen/arms_termijnen.h"
#include "uren/arms_uren.h"
#include "verkoop/documentland.h"

using namespace vz;
using namespace vz::test;

namespace {

constexpr std::int64_t NL_ = 146, BE_ = 18, DE_ = 50, FR_ = 63, US_ = 226;

TEST(Documentland, TheCountryOfTheAddressTheDocumentIsMadeFor) {
    // id, country, in the EU, invoice address, main location
    const Adresland nl{1, NL_, true, false, false}, fr_hoofd{2, FR_, true, false, true},
        de_factuur{3, DE_, true, true, false}, de_tweede_factuur{4, DE_, true, true, false}, leeg{5, {}, false, true, false},
        us{6, US_, false, false, false}, be_hoofd{7, BE_, true, false, true};
    struct Geval {
        const char* wat;
        std::vector<Adresland> locaties;
        std::optional<std::int64_t> locatie;
        Documentland land;
    };
    const Geval gevallen[] = {
        {"no locations", {}, std::nullopt, {}},
        {"no locations, a location named", {}, 3, {}},
        {"the invoice address before the main location", {nl, fr_hoofd, de_factuur}, std::nullopt, {DE_, true}},
        {"the first invoice address of two", {nl, {8, BE_, true, true, false}, de_tweede_factuur}, std::nullopt, {BE_, true}},
        {"without an invoice address the main location", {nl, fr_hoofd}, std::nullopt, {FR_, true}},
        {"without flags the first location", {us, nl}, std::nullopt, {US_, false}},
        {"the document's own location", {nl, fr_hoofd, de_factuur}, 1, {NL_, true}},
        {"its own location outside the EU", {us, de_factuur}, 6, {US_, false}},
        {"a location of another customer counts as none", {nl, fr_hoofd, de_factuur}, 99, {DE_, true}},
        // The address decides, then its country: no other location lends it one.
        {"an invoice address without a country", {leeg, be_hoofd}, std::nullopt, {}},
        {"its own location without a country", {leeg, de_factuur}, 5, {}},
    };
    for (const Geval& g : gevallen) EXPECT_EQ(documentland_kiezen(g.locaties, g.locatie), g.land) << g.wat;
}

// A Dutch company; customer 7 has its main location in France and its invoice address in
// Germany, customer 8 one location in Belgium.
struct Makers : ::testing::Test, VerkoopFrame {
    Makers() {
        registreer_termijnen(arms);
        registreer_uren(arms);
        rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"LandID", NL_}});
        klant(7, {{"IsBedrijf", 1}, {"BetalingsTermijn", 14}});
        rij("klantlocaties", {{"LocatieID", 71}, {"KlantID", 7}, {"LandID", FR_}, {"IsHoofdLocatie", 1}});
        rij("klantlocaties", {{"LocatieID", 72}, {"KlantID", 7}, {"LandID", DE_}, {"IsFactuurAdres", 1}});
        klant(8, {{"IsBedrijf", 1}});
        rij("klantlocaties", {{"LocatieID", 81}, {"KlantID", 8}, {"LandID", BE_}, {"IsHoofdLocatie", 1}, {"IsFactuurAdres", 1}});
    }
    std::string land(std::int64_t h) { return waarde(q("SELECT IFNULL(LandID, 'NULL') FROM cards WHERE CardsHandle = {}", h)); }
    // A saved document of customer 7 that was sent to its French location (as a document taken
    // over from the older program may be).
    std::int64_t naar_frankrijk(Json args) {
        Json a = vraag("factuur_nieuw", args);
        EXPECT_TRUE(a.is_object()) << a;
        const std::int64_t h = a["cardsHandle"];
        EXPECT_TRUE(opslaan(h, {regel(1, 100)}).is_object());
        vraag("factuur_sluit", {{"cardsHandle", h}});
        sql(q("UPDATE cards SET LocatieID = 71, LandID = -1 WHERE CardsHandle = {}", h));
        return h;
    }
};

TEST_F(Makers, EveryRoadGivesTheDocumentTheCountryOfItsAddress) {
    const std::int64_t factuur = naar_frankrijk({{"klantId", 7}});
    const std::int64_t offerte = naar_frankrijk({{"klantId", 7}, {"soort", 1}});
    const std::int64_t ontwerp = naar_frankrijk({{"klantId", 7}, {"soort", 3}});
    const std::int64_t voorschot = naar_frankrijk({{"klantId", 7}, {"voorschot", true}});
    ASSERT_TRUE(vraag("termijnen_opslaan", {{"cardsHandle", offerte},
                                            {"termijnen", {{{"omschrijving", "Aanbetaling"}, {"soort", "percentage"}, {"waarde", 40}},
                                                           {{"omschrijving", "Rest"}, {"soort", "rest"}}}}})
                    .is_object());
    const std::string termijn = waarde(q("SELECT MIN(TermijnID) FROM termijnen WHERE CardsHandle = {}", offerte));
    sql("INSERT INTO uren (Datum, Minuten, KlantID, Tarief) VALUES ('2024-03-05', 60, 7, 65)");
    const std::string uur = waarde("SELECT MAX(ID) FROM uren");
    const std::string vandaag = waarde("SELECT date('now', 'localtime')");

    struct Weg {
        const char* wat;
        const char* opdracht;
        Json args;
        std::int64_t land;
    };
    const Weg wegen[] = {
        {"a new invoice", "factuur_nieuw", {{"klantId", 7}}, DE_},
        {"a new quote", "factuur_nieuw", {{"klantId", 7}, {"soort", 1}}, DE_},
        {"a new draft", "factuur_nieuw", {{"klantId", 7}, {"soort", 3}}, DE_},
        {"a new order confirmation", "factuur_nieuw", {{"klantId", 7}, {"soort", 4}}, DE_},
        {"an advance invoice", "factuur_nieuw", {{"klantId", 7}, {"voorschot", true}}, DE_},
        {"the final invoice, to the advance's location", "factuur_nieuw", {{"eindnotaVan", voorschot}}, FR_},
        {"a copy, to the same location", "factuur_kopie", {{"cardsHandle", factuur}}, FR_},
        {"a copy for another customer", "factuur_kopie", {{"cardsHandle", factuur}, {"klantId", 8}}, BE_},
        {"a credit note, to the invoice's location", "factuur_crediteren", {{"cardsHandle", factuur}}, FR_},
        {"a quote copied", "offerte_kopie", {{"cardsHandle", offerte}}, FR_},
        {"a quote copied for another customer", "offerte_kopie", {{"cardsHandle", offerte}, {"klantId", 8}}, BE_},
        {"an invoice from a quote", "factuur_uit_offerte", {{"cardsHandle", offerte}, {"soort", 0}}, DE_},
        {"an order confirmation from a quote", "factuur_uit_offerte", {{"cardsHandle", offerte}, {"soort", 4}}, DE_},
        {"a draft copied", "concept_kopie", {{"cardsHandle", ontwerp}}, FR_},
        {"a draft copied for another customer", "concept_kopie", {{"cardsHandle", ontwerp}, {"klantId", 8}}, BE_},
        {"an invoice from a draft, to its location", "concept_omzetten", {{"cardsHandle", ontwerp}, {"naar", 0}}, FR_},
        {"an instalment invoice", "termijn_factureren", {{"id", std::stoll(termijn)}}, DE_},
        {"hours invoiced", "uren_factureren", {{"klantId", 7}, {"uren", {std::stoll(uur)}}}, DE_},
        {"a schedule's base invoice from an invoice", "planning_nieuw",
         {{"naam", "Huur"}, {"eenheid", "maand"}, {"volgende", vandaag}, {"bron", factuur}}, FR_},
        {"a schedule's base invoice for a customer", "planning_nieuw",
         {{"naam", "Huur"}, {"eenheid", "maand"}, {"volgende", vandaag}, {"klantId", 8}}, BE_},
    };
    for (const Weg& w : wegen) {
        SCOPED_TRACE(w.wat);
        Json a = vraag(w.opdracht, w.args);
        ASSERT_TRUE(a.is_object() && a.contains("cardsHandle")) << a;
        const std::int64_t h = a["cardsHandle"];
        EXPECT_EQ(land(h), std::to_string(w.land));
        // The new document is given up again, so that its sources are free for the next road.
        vraag("factuur_weggooien", {{"cardsHandle", h}});
        if (w.args.contains("bron")) {
            // The invoice of the schedule's first period takes the base invoice's location.
            Json p = vraag("planning_maak", {{"planningId", a["planningId"]}, {"periode", vandaag}});
            ASSERT_TRUE(p.is_object() && p.contains("cardsHandle")) << p;
            EXPECT_EQ(land(p["cardsHandle"]), std::to_string(w.land));
        }
    }
}

// A document whose customer moved after it was made is saved with the country of the new
// address, and a save of a document without lines of its own writes it too.
TEST_F(Makers, TheSaveWritesTheCountryOfTheAddressAsItIsNow) {
    const std::int64_t h = nieuw(8);
    EXPECT_EQ(land(h), std::to_string(BE_));
    sql("UPDATE klantlocaties SET LandID = 226 WHERE LocatieID = 81");
    ASSERT_TRUE(opslaan(h, {regel(1, 100, 0)}).is_object());
    EXPECT_EQ(land(h), std::to_string(US_));
    // An address without a country: none.
    sql("UPDATE klantlocaties SET LandID = NULL WHERE LocatieID = 81");
    ASSERT_TRUE(opslaan(h, bewaarde_regels(*this, h)).is_object());
    EXPECT_EQ(land(h), "-1");
}

}  // namespace
