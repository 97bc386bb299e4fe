// The instalment schedule printed below a document's totals.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kern/taal.h"
#include "termijn_db.h"
#include "termijnen/termijnstaat.h"
#include "app/registratie.h"
#include "document/document_gegevens.h"
#include "kern/dispatcher.h"
#include "schemavrij.h"

namespace vz {
namespace {

// The caller supplies the money format, so amounts look the same whatever the language of the
// words: 1210 gives "€ 1210.00" under a Dutch and an English title. There is no thousands
// separator, and the expected strings below rely on that.
const Geldtekst GELD = [](double x) { return fmt::format("€ {:.2f}", x); };

// The rows as "omschrijving|wanneer|deel|bedrag|huidig betaald deels|stand".
std::vector<std::string> rijen(const Json& blok) {
    std::vector<std::string> uit;
    // The three flags become one group of digits: 100 marks the instalment of the printed
    // document, 010 a paid one and 001 a partly paid one. A field of another type throws in get
    // and fails the test.
    for (const auto& r : blok["rijen"])
        uit.push_back(fmt::format("{}|{}|{}|{}|{}{}{}|{}", r["omschrijving"].get<std::string>(),
                                  r["wanneer"].get<std::string>(), r["deel"].get<std::string>(),
                                  r["bedrag"].get<std::string>(), int(r["huidig"].get<bool>()),
                                  int(r["betaald"].get<bool>()), int(r["deels"].get<bool>()),
                                  r["stand"].get<std::string>()));
    return uit;
}

class Termijnstaat : public ::testing::Test {
protected:
    test::TermijnDb t;
    std::int64_t offerte = 0, f1 = 0, f2 = 0, f3 = 0;
    // A quote of 1 210.00 in three instalments: the first invoiced and paid, the second
    // invoiced (the invoice printed below), the rest invoiced and still being made.
    void SetUp() override {
        offerte = t.document(1, {{1000, 21}}, {{"FullCardID", "2024-0017"}});
        f1 = t.termijnfactuur(300, 363, 3, false, "2024-0101");
        f2 = t.termijnfactuur(300, 363, 3, false, "2024-0102");
        // The fourth argument marks this invoice as still in creation, so the expected rows show
        // its due date and not the number 2024-0103.
        f3 = t.termijnfactuur(400, 484, 0, true, "2024-0103");
        // This pays the full 363.00, so the first row reads "betaald" with no open amount.
        t.betaling(f1, 363);
        t.termijn(offerte, 1, "percentage", 30, false, f1, "", "2027-01-15");
        t.termijn(offerte, 2, "percentage", 30, false, f2, "", "2027-02-01");
        // A rest has no value of its own. Its amount is what the others leave: 1210.00 - 363.00 -
        // 363.00 = 484.00, equal to the total of f3.
        t.termijn(offerte, 3, "rest", std::nullopt, false, f3, "", "2027-03-01");
    }
};

TEST_F(Termijnstaat, TermijnfactuurToontStaatVanOfferte) {
    auto blok = termijnstaat(t.db, f2, GELD);
    ASSERT_TRUE(blok);
    EXPECT_EQ((*blok)["titel"], "Termijnstaat offerte 2024-0017");
    EXPECT_EQ((*blok)["voet"], "Totaal: € 1210.00");
    // A row invoiced on another document shows that invoice's number. The row of the invoice being
    // printed shows its due date and carries the first flag, so f2 reads "1 februari 2027" here
    // and "factuur 2024-0102" when f3 is printed.
    EXPECT_EQ(rijen(*blok), (std::vector<std::string>{
                                "Termijn 1|factuur 2024-0101|30 %|€ 363.00|010|betaald",
                                "Termijn 2|1 februari 2027|30 %|€ 363.00|100|",
                                "Eindnota|1 maart 2027||€ 484.00|000|",
                            }));
    // The final invoice marks the rest as its own.
    auto eind = termijnstaat(t.db, f3, GELD);
    ASSERT_TRUE(eind);
    EXPECT_EQ(rijen(*eind)[2], "Eindnota|1 maart 2027||€ 484.00|100|");
    EXPECT_EQ(rijen(*eind)[1], "Termijn 2|factuur 2024-0102|30 %|€ 363.00|000|");
}

TEST_F(Termijnstaat, OfferteZonderBetaalstand) {
    // Printed from the quote itself, no row is the current one and payments are left out: the
    // first row has 000 and an empty state, although its invoice is fully paid.
    auto blok = termijnstaat(t.db, offerte, GELD);
    ASSERT_TRUE(blok);
    EXPECT_EQ((*blok)["titel"], "Betaling in termijnen");
    EXPECT_EQ(rijen(*blok)[0], "Termijn 1|factuur 2024-0101|30 %|€ 363.00|000|");
}

TEST_F(Termijnstaat, BetaalschemaOpFactuur) {
    const std::int64_t factuur = t.document(0, {{1000, 21}});
    t.termijn(factuur, 1, "percentage", 50, true);
    t.termijn(factuur, 2, "rest", std::nullopt, true);
    // The payment fills the instalments in order: 700.00 covers the first 605.00 and leaves 95.00
    // for the second, so 605.00 - 95.00 = 510.00 stays open and the partial flag is set.
    t.betaling(factuur, 700);
    auto blok = termijnstaat(t.db, factuur, GELD);
    ASSERT_TRUE(blok);
    EXPECT_EQ((*blok)["titel"], "Betaling in termijnen");
    EXPECT_EQ(rijen(*blok), (std::vector<std::string>{"Termijn 1||50 %|€ 605.00|010|betaald",
                                                      "Rest|||€ 605.00|001|€ 510.00 open"}));
}

TEST_F(Termijnstaat, InDocumenttaal) {
    const std::int64_t order = t.document(4, {{100, 21}}, {{"FullCardID", "A-9"}});
    const std::int64_t f = t.termijnfactuur(50, 60.5, 3, false, "R-1");
    t.termijn(order, 1, "bedrag", 50, false, f);
    t.termijn(order, 2, "rest", std::nullopt);
    // The language byte must return to its earlier value, whether that was a language or unset, so
    // both are tried.
    for (Taal voor : {NL, TAAL_NIET_GEZET}) {
        taal_byte() = voor;
        auto en = met_taal_termijntekst(EN, t.db, f2, GELD);
        ASSERT_TRUE(en);
        EXPECT_EQ((*en)["titel"], "Instalment schedule quote 2024-0017");
        EXPECT_EQ((*en)["voet"], "Total: € 1210.00");
        EXPECT_EQ(rijen(*en)[0], "Instalment 1|invoice 2024-0101|30 %|€ 363.00|010|paid");
        auto de = met_taal_termijntekst(DE, t.db, f, GELD);
        ASSERT_TRUE(de);
        EXPECT_EQ((*de)["titel"], "Ratenplan Auftrag A-9");
        EXPECT_EQ((*de)["voet"], "Gesamt: € 121.00");
        EXPECT_EQ(taal_byte(), voor);
    }
    // The byte outlives this test, so it is put back to unset for whatever runs next on the
    // thread.
    taal_byte() = TAAL_NIET_GEZET;
}

TEST_F(Termijnstaat, GeenBlok) {
    const std::int64_t zonder = t.document(0, {{100, 21}});
    EXPECT_EQ(termijnstaat(t.db, zonder, GELD), std::nullopt);
    EXPECT_EQ(termijnstaat(t.db, 987654, GELD), std::nullopt);
    // An invoice made from a payment schedule's instalment shows nothing of it.
    const std::int64_t basis = t.document(0, {{100, 21}}), deel = t.termijnfactuur(50, 60.5);
    t.termijn(basis, 1, "percentage", 50, true, deel);
    EXPECT_EQ(termijnstaat(t.db, deel, GELD), std::nullopt);
    // The schedule itself does print on the invoice it belongs to, so the empty result above comes
    // from asking for the invoice made out of it.
    EXPECT_TRUE(termijnstaat(t.db, basis, GELD));
    // A failing read leaves the block out instead of failing the document.
    ASSERT_TRUE(test::schema_sql(t.db, "ALTER TABLE termijnen RENAME TO termijnen_weg"));
    // Both documents gave a block in the tests above, so the renamed table is what empties them
    // here. The rename comes last because the earlier expectations read that table.
    EXPECT_EQ(termijnstaat(t.db, f2, GELD), std::nullopt);
    EXPECT_EQ(termijnstaat(t.db, offerte, GELD), std::nullopt);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// Start-up hands the schedule and the instalment title to the document data.
TEST_F(Termijnstaat, DocumentgegevensNaStart) {
    // The test goes through document_gegevens with the built services and does not call
    // termijnstaat directly, so it also covers how the block gets into the document data.
    const Diensten diensten = diensten_bouwen();
    auto d = document_gegevens(t.db, diensten, f2, nullptr, Voorwaarden::weglaten);
    ASSERT_TRUE(d) << d.error();
    const Json& g = d->gegevens;
    ASSERT_TRUE(g.contains("termijnen")) << g.dump();
    // A key holding null also counts as contained, so the type is checked before the fields are
    // read.
    ASSERT_TRUE(g["termijnen"].is_object()) << g["termijnen"];
    EXPECT_EQ(g["termijnen"]["titel"], "Termijnstaat offerte 2024-0017");
    EXPECT_EQ(g["termijnen"]["rijen"].size(), 3u);
    EXPECT_NE(g.dump().find("Termijn 2"), std::string::npos);
}

}  // namespace
}  // namespace vz
