// The country a document carries: the rule over the customer's locations, which road takes it
// from the address, and every road by which a document is made, through the dispatcher; and
// that no save changes it afterwards, whatever became of the customer's address.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "documenthulp.h"
#include "termijnen/arms_termijnen.h"
#include "uren/arms_uren.h"
#include "verkoop/documentland.h"
#include "woo/woo.h"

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

// The address gives the country only where a document is made, and where a document stored
// without one (as older versions wrote them) is saved; a credit note keeps its invoice's, none
// included.
TEST(Documentland, WhichRoadTakesTheCountryOfTheAddress) {
    struct Geval {
        Landweg weg;
        bool bekend, creditnota;
        Landbron bron;
    };
    const Geval gevallen[] = {
        {Landweg::maken, true, false, Landbron::adres},       {Landweg::maken, false, false, Landbron::adres},
        {Landweg::crediteren, true, true, Landbron::eigen},   {Landweg::crediteren, false, true, Landbron::eigen},
        {Landweg::opslaan, true, false, Landbron::eigen},     {Landweg::opslaan, true, true, Landbron::eigen},
        {Landweg::opslaan, false, false, Landbron::adres},    {Landweg::opslaan, false, true, Landbron::eigen},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(landbron(g.weg, g.bekend, g.creditnota), g.bron)
            << static_cast<int>(g.weg) << " " << g.bekend << " " << g.creditnota;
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
        {"a credit note, with the invoice's country (none)", "factuur_crediteren", {{"cardsHandle", factuur}}, -1},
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

// A Dutch company with a web shop, and a business in each of the Netherlands, Belgium, Germany,
// France and the United States (one location for every role). Every road makes each of them
// documents with a line at 21 %, goods at 0 % and a service at 0 %.
struct Wegen : ::testing::Test, VerkoopFrame {
    static constexpr std::int64_t BRON = 9;  // a customer whose invoice is copied for the others
    std::int64_t winkel = 0;

    Wegen() {
        registreer_termijnen(arms);
        registreer_uren(arms);
        registreer_woo(arms);
        rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"LandID", NL_}});
        rij("woowinkels", {{"CompanyID", 1}, {"Url", "https://winkel.example"}, {"SleutelID", "proefsleutel-0001"}});
        winkel = std::stoll(waarde("SELECT MAX(ID) FROM woowinkels"));
        for (const auto& [id, land] : {std::pair{1, NL_}, {2, BE_}, {3, DE_}, {4, FR_}, {5, US_}, {BRON, US_}}) {
            klant(id, {{"IsBedrijf", 1}});
            rij("klantlocaties", {{"LocatieID", id * 10}, {"KlantID", id}, {"LandID", land}, {"IsHoofdLocatie", 1},
                                  {"IsFactuurAdres", 1}, {"IsBezorgAdres", 1}, {"IsOfferteAdres", 1}, {"IsOrderAdres", 1}});
        }
    }
    static std::vector<Json> drie() {
        Json dienst = regel(1, 30, 0);
        dienst["isDienst"] = true;
        return {regel(1, 100), regel(2, 40, 0), dienst};
    }
    // The new document of an opdracht, saved as the editor saves it once its lines are in.
    std::int64_t gemaakt(std::string_view opdracht, const Json& args, bool regels_erbij = false) {
        const Json a = vraag(opdracht, args);
        EXPECT_TRUE(a.is_object() && a.contains("cardsHandle")) << opdracht << ": " << a;
        if (!a.is_object() || !a.contains("cardsHandle")) return -1;
        const std::int64_t h = a["cardsHandle"];
        const Json o = regels_erbij ? opslaan(h, drie()) : ongewijzigd_opslaan(*this, h);
        EXPECT_TRUE(o.is_object()) << opdracht << ": " << o;
        return h;
    }
    // An order of the shop with a line at 21 % and one without VAT, invoiced for `klant`.
    std::int64_t winkelorder(std::int64_t klant) {
        const std::string woo = std::to_string(100 + klant);
        rij("woobestellingen", {{"WinkelID", winkel}, {"WooID", 100 + klant}, {"Nummer", woo}, {"Status", "processing"},
                                {"Datum", "2026-03-02 10:00:00"}, {"Totaal", 201.0}, {"TotaalBtw", 21.0},
                                {"Email", "inkoop@klant.example"}, {"OpgehaaldOp", "2026-03-02 10:05:00"}});
        const std::int64_t order = std::stoll(waarde("SELECT MAX(ID) FROM woobestellingen"));
        rij("woobestelregels", {{"BestellingID", order}, {"Soort", "product"}, {"Omschrijving", "Stoel"}, {"Aantal", 1},
                                {"Subtotaal", 100.0}, {"SubtotaalBtw", 21.0}, {"TotaalExcl", 100.0}, {"Btw", 21.0}});
        rij("woobestelregels", {{"BestellingID", order}, {"Soort", "product"}, {"Omschrijving", "Kom"}, {"Aantal", 2},
                                {"Subtotaal", 80.0}, {"SubtotaalBtw", 0.0}, {"TotaalExcl", 80.0}, {"Btw", 0.0}});
        const Json a = vraag("woo_factureren", {{"ids", {order}}, {"klantId", klant}});
        EXPECT_TRUE(a.is_object() && a["gemaakt"].size() == 1) << a;
        return a.is_object() && a["gemaakt"].size() == 1 ? a["gemaakt"][0]["cardsHandle"].get<std::int64_t>() : -1;
    }
    // What a save must leave alone: the country, the lines' codes and the totals.
    std::string stand(std::int64_t h) {
        return waarde(q("SELECT IFNULL(LandID, 'NULL') || ' | ' || IFNULL((SELECT group_concat(BtwCode, ' ') FROM (SELECT "
                        "BtwCode FROM cardlines WHERE CardsHandle = {0} ORDER BY SortOrder, UniquePK)), '') || ' | ' || "
                        "TotaalBedragExclBTW || '/' || TotaalBedragInclBTW FROM cards WHERE CardsHandle = {0}",
                        h));
    }
};

TEST_F(Wegen, EveryRoadGivesItsCountryOnceAndNoSaveChangesIt) {
    const std::string vandaag = waarde("SELECT date('now', 'localtime')");
    const std::int64_t bron = bewaard_document(*this, BRON, 0, drie());
    struct Document {
        std::string wat;
        std::int64_t handle;
        std::int64_t land;
        bool later = false;  // saved for the first time after the move
    };
    std::vector<Document> documenten;
    const std::int64_t landen[] = {NL_, BE_, DE_, FR_, US_};
    for (std::int64_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE("customer " + std::to_string(k));
        const std::int64_t land = landen[k - 1];
        const auto erbij = [&](const std::string& wat, std::int64_t h, std::int64_t l = 0) {
            documenten.push_back({wat + " of customer " + std::to_string(k), h, l ? l : land});
        };
        const std::int64_t factuur = gemaakt("factuur_nieuw", {{"klantId", k}}, true);
        erbij("a new invoice", factuur);
        erbij("a copy for another customer", gemaakt("factuur_kopie", {{"cardsHandle", bron}, {"klantId", k}}));
        const std::int64_t offerte = gemaakt("factuur_nieuw", {{"klantId", k}, {"soort", 1}}, true);
        erbij("a quote", offerte);
        erbij("an invoice from the quote", gemaakt("factuur_uit_offerte", {{"cardsHandle", offerte}, {"soort", 0}}));

        const Json plan = vraag("planning_nieuw", {{"naam", "Huur"}, {"eenheid", "maand"}, {"volgende", vandaag}, {"bron", factuur}});
        ASSERT_TRUE(plan.is_object()) << plan;
        erbij("a schedule's base invoice", plan["cardsHandle"]);
        const Json periode = vraag("planning_maak", {{"planningId", plan["planningId"]}, {"periode", vandaag}});
        ASSERT_TRUE(periode.is_object() && periode.contains("cardsHandle")) << periode;
        erbij("a schedule's invoice", periode["cardsHandle"]);

        const std::int64_t termijnen = bewaard_document(*this, k, 1, drie());
        ASSERT_TRUE(vraag("termijnen_opslaan",
                          {{"cardsHandle", termijnen},
                           {"termijnen", {{{"omschrijving", "Aanbetaling"}, {"soort", "percentage"}, {"waarde", 40}},
                                          {{"omschrijving", "Rest"}, {"soort", "rest"}}}}})
                        .is_object());
        const std::string termijn = waarde(q("SELECT MIN(TermijnID) FROM termijnen WHERE CardsHandle = {}", termijnen));
        erbij("an instalment invoice", gemaakt("termijn_factureren", {{"id", std::stoll(termijn)}}));

        sql(q("INSERT INTO uren (Datum, Minuten, KlantID, Tarief) VALUES ('2026-03-05', 90, {}, 65)", k));
        erbij("hours invoiced",
              gemaakt("uren_factureren", {{"klantId", k}, {"uren", {std::stoll(waarde("SELECT MAX(ID) FROM uren"))}}}));
        erbij("a web-shop order", winkelorder(k));

        // Credit notes made now and saved only after the move: one of an invoice with its
        // country, one of an invoice stored without one, as older versions wrote them.
        const std::int64_t te_crediteren = bewaard_document(*this, k, 0, drie());
        const std::int64_t zonder_land = bewaard_document(*this, k, 0, drie());
        sql(q("UPDATE cards SET LandID = -1 WHERE CardsHandle = {0}; UPDATE cardlines SET BtwCode = 5 WHERE CardsHandle = {0} "
              "AND EenheidsBtwPercentage = 0",
              zonder_land));
        using Credit = std::tuple<const char*, std::int64_t, std::int64_t>;
        for (const auto& [wat, van, l] : {Credit{"a credit note", te_crediteren, land},
                                          Credit{"a credit note of an invoice without a country", zonder_land, -1}}) {
            const Json c = vraag("factuur_crediteren", {{"cardsHandle", van}});
            ASSERT_TRUE(c.is_object()) << c;
            documenten.push_back({std::string(wat) + " of customer " + std::to_string(k), c["cardsHandle"], l, true});
        }
    }

    std::vector<std::string> ervoor;
    for (const Document& d : documenten) {
        SCOPED_TRACE(d.wat);
        ASSERT_GT(d.handle, 0);
        EXPECT_EQ(waarde(q("SELECT LandID FROM cards WHERE CardsHandle = {}", d.handle)), std::to_string(d.land));
        ervoor.push_back(stand(d.handle));
    }
    // Each customer's lines as the country gives them: intra-EU codes for the Belgian, German
    // and French businesses' 0 % lines, 0 % at home and outside the EU.
    EXPECT_EQ(stand(documenten[0].handle), "146 | 1 5 5 | 210.0/231.0");
    EXPECT_EQ(stand(documenten[documenten.size() / 5].handle), "18 | 1 8 9 | 210.0/231.0");

    // Every customer moves to a country of another class; then every document is opened and
    // saved as it stands, the credit notes for the first time.
    sql(q("UPDATE klantlocaties SET LandID = CASE KlantID WHEN 1 THEN 18 WHEN 2 THEN 146 WHEN 3 THEN 226 WHEN 4 THEN 146 "
          "ELSE 50 END WHERE KlantID <> {}",
          BRON));
    for (const bool later : {false, true})
        for (const Document& d : documenten)
            if (d.later == later) {
                SCOPED_TRACE(d.wat);
                const Json a = ongewijzigd_opslaan(*this, d.handle);
                EXPECT_TRUE(a.is_object()) << a;
            }
    for (std::size_t i = 0; i < documenten.size(); ++i) {
        const Document& d = documenten[i];
        SCOPED_TRACE(d.wat);
        if (!d.later) {
            EXPECT_EQ(stand(d.handle), ervoor[i]);
            continue;
        }
        // The credit note: its invoice's country and codes, its totals the invoice's negated.
        EXPECT_EQ(waarde(q("SELECT LandID FROM cards WHERE CardsHandle = {}", d.handle)), std::to_string(d.land));
        EXPECT_EQ(waarde(q("SELECT c.LandID = f.LandID AND c.TotaalBedragInclBTW = -f.TotaalBedragInclBTW AND "
                           "(SELECT group_concat(BtwCode) FROM cardlines WHERE CardsHandle = c.CardsHandle) = "
                           "(SELECT group_concat(BtwCode) FROM cardlines WHERE CardsHandle = f.CardsHandle) AND f.CardStatus = 4 "
                           "FROM cards c JOIN cards f ON f.CardsHandle = c.CardsHandleToOrigineel WHERE c.CardsHandle = {}",
                           d.handle)),
                  "1");
    }
}

}  // namespace
