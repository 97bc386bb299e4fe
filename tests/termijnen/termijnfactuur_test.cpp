// Invoicing one instalment: the instalment invoice with a line per VAT group, the final
// invoice with the source's lines and the deduction lines, and the claim that keeps one
// instalment to one invoice.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kern/taal.h"
#include "termijn_db.h"
#include "termijnen/termijnbedragen.h"
#include "termijnen/termijnfactuur.h"
#include "verkoop/mindering.h"
#include "verkoop/berekening.h"
#include "schemavrij.h"

namespace vz {
namespace {

// One row of cardlines as the tests compare it. The defaulted equality compares doubles exactly,
// so an expected price has to be written as the same calculation, such as 100 / 1.21, and not as a
// rounded decimal. An empty mindering marks a line that deducts no invoice.
struct Lijn {
    std::int64_t volgorde;
    std::string tekst;
    double aantal, prijs, excl, incl;
    std::optional<std::int64_t> mindering;
    bool operator==(const Lijn&) const = default;
};

// GoogleTest prints a failed comparison through this operator. The price is shown with 17
// significant digits because two unequal doubles could otherwise look the same in the message; -1
// stands for no deducted invoice.
std::ostream& operator<<(std::ostream& o, const Lijn& l) {
    return o << l.volgorde << " '" << l.tekst << "' " << l.aantal << " x " << fmt::format("{:.17g}", l.prijs) << " = "
             << l.excl << " / " << l.incl << " m" << l.mindering.value_or(-1);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own database and no
// rows left by another.
class Termijnfactuur : public ::testing::Test {
protected:
    test::TermijnDb t;

    // The UniquePK in the ordering settles lines with an equal SortOrder, so the result has a
    // fixed order. The column positions read below must follow the order of the SELECT list.
    std::vector<Lijn> lijnen(std::int64_t h) {
        std::vector<Lijn> uit;
        auto s = t.db.prepare(
            "SELECT SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, TotaalPrijsExclBTW, TotaalPrijsInclBTW, "
            "CardsHandleInMindering FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder, UniquePK");
        s->bind(1, h);
        while (*s->stap())
            uit.push_back(Lijn{s->geheel(0), s->tekst(1), s->getal(2), s->getal(3), s->getal(4), s->getal(5),
                               s->geheel_optie(6)});
        return uit;
    }
    std::string waarde(const std::string& sql) { return t.tekst(sql); }
    std::int64_t aantal(const std::string& tabel) { return std::stoll(t.tekst("SELECT COUNT(*) FROM " + tabel)); }

    // The user name and session are fixed, because the registration test looks for exactly these
    // two values in the stored rows.
    Uitkomst<Json> factureren(std::int64_t id, std::optional<std::int64_t> bedrijf = {}) {
        return termijn_factureren(t.db, id, bedrijf, "Tester", "s1");
    }
    // A saved invoice of one VAT group per entry.
    std::int64_t factuur(const std::string& nummer, const std::vector<test::Regel>& regels, std::int64_t status = 3) {
        // The status defaults to 3, a saved invoice that counts; a test passes 4 for a credited
        // one. The number is set explicitly because it appears in the text of the deduction lines.
        return t.document(0, regels, {{"FullCardID", nummer}, {"CardStatus", status}});
    }
};

// 30 % of a quote with a 21 % and a 9 % group: one line per group, in the quote's language.
TEST_F(Termijnfactuur, TermijnPerBtwGroepInDocumenttaal) {
    // The language is kept as Json so that one value can serve both as the LanguageID to store
    // and, through dump, as the text expected back. Codes 0 and 1 give Dutch, 2 and 4 English and
    // 3 German.
    struct Geval {
        Json taal;
        std::string tekst;
    } gevallen[] = {
        {1, "Termijn 1 (30 %) van offerte 2024-0017"}, {0, "Termijn 1 (30 %) van offerte 2024-0017"},
        {2, "Instalment 1 (30 %) of quote 2024-0017"},
        {4, "Instalment 1 (30 %) of quote 2024-0017"}, {3, "Rate 1 (30 %) von Angebot 2024-0017"},
    };
    // Row i belongs to case i above, so both tables have to keep the same order and length.
    const std::string btw[][2] = {{", btw 21 %", ", btw 9 %"}, {", btw 21 %", ", btw 9 %"},
                                  {", VAT 21 %", ", VAT 9 %"}, {", VAT 21 %", ", VAT 9 %"}, {", MwSt. 21 %", ", MwSt. 9 %"}};
    // Every quote first: new invoices take the next free handles.
    std::vector<std::pair<std::int64_t, std::int64_t>> offertes;
    for (const auto& g : gevallen) {
        const std::int64_t offerte =
            t.document(1, {{1000, 21, 1}, {500, 9, 2}},
                       {{"FullCardID", "2024-0017"}, {"LanguageID", g.taal}, {"KortingOpTotaalBedrag", 10},
                        {"KenmerkOpdrachtgever", "PO-7"}, {"VerkoperNaam", "Piet"}});
        offertes.emplace_back(offerte, t.termijn(offerte, 1, "percentage", 30));
        t.termijn(offerte, 2, "rest", std::nullopt);
    }
    // This index runs beside the range loop and picks the matching quote and VAT texts; it is
    // raised only at the end of each round.
    int i = 0;
    for (const auto& g : gevallen) {
        const auto [offerte, id] = offertes[i];
        auto a = factureren(id);
        ASSERT_TRUE(a) << a.error();
        const std::int64_t h = (*a)["cardsHandle"];
        EXPECT_EQ((*a)["bron"], "2024-0017");
        EXPECT_EQ((*a)["eindnota"], false);
        EXPECT_EQ((*a)["klantId"], 1);
        // (LanguageID is NOT NULL in this structure; NULL reads as Dutch, see the language table.)
    // The quote's 10 % discount is in the groups (900 and 450); the invoice has none of its own.
        EXPECT_EQ(lijnen(h), (std::vector<Lijn>{{1, g.tekst + btw[i][0], 1, 270, 270, 326.7, std::nullopt},
                                                {2, g.tekst + btw[i][1], 1, 135, 135, 147.15, std::nullopt}}))
            << g.taal;
        // The language code is carried over as stored, so 0 and 4 stay 0 and 4 although they read
        // as Dutch and English. The discount is expected as 0.0 because SQLite writes a REAL as
        // text with its decimal part.
        EXPECT_EQ(waarde(fmt::format("SELECT CardType || ' ' || KortingOpTotaalBedrag || ' ' || CardsHandleToOfferte || "
                                     "' ' || KenmerkOpdrachtgever || ' ' || VerkoperNaam || ' ' || LanguageID FROM cards "
                                     "WHERE CardsHandle = {}",
                                     h)),
                  fmt::format("0 0.0 {} PO-7 Piet {}", offerte, g.taal.dump()));
        ++i;
    }
}

TEST_F(Termijnfactuur, EenGroepBedragInclBtwOpOrder) {
    const std::int64_t order = t.document(4, {{1000, 21}}, {{"FullCardID", "2024-0017"}});
    t.termijn(order, 1, "percentage", 10);
    // The fixed 100 includes VAT, so the amount without VAT is derived from it: 100 / 1.21 =
    // 82.644..., kept in full as the unit price and rounded to 82.64 in the total. The open first
    // instalment does not stop this one; only the rest has to wait for others.
    const std::int64_t id = t.termijn(order, 2, "bedrag", 100, true);
    t.termijn(order, 3, "rest", std::nullopt);
    auto a = factureren(id);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["termijn"], "Termijn 2");
    // The unit price is the part's own amount without VAT, unrounded; the totals are the part's.
    EXPECT_EQ(lijnen((*a)["cardsHandle"]),
              (std::vector<Lijn>{{1, "Termijn 2 van order 2024-0017", 1, 100 / 1.21, 82.64, 100, std::nullopt}}));
    // An order is linked through the same column as a quote.
    EXPECT_EQ(waarde(fmt::format("SELECT CardsHandleToOfferte FROM cards WHERE CardsHandle = {}",
                                 (*a)["cardsHandle"].get<std::int64_t>())),
              std::to_string(order));
}

// The rest: the quote's lines as they are, then what the earlier instalment invoices charged.
TEST_F(Termijnfactuur, EindnotaKopieertRegelsEnTrektAf) {
    const std::int64_t offerte =
        t.document(1, {{100, 21}, {100, 21}, {100, 21}, {100, 21}, {100, 21}},
                   {{"FullCardID", "2024-0017"}, {"IntroTekst", "Beste klant"}, {"AfsluitTekst", "Groet"},
                    {"KortingOpTotaalBedrag", 0}});
    // Recognisable descriptions and product codes on each source line show that the copy keeps all
    // its columns and their order.
    ASSERT_TRUE(t.db.uitvoeren("UPDATE cardlines SET Omschrijving = 'Regel ' || SortOrder, ProductCode = 'P' || "
                               "SortOrder WHERE CardsHandle = ?1",
                               offerte));
    // A taken-over file may carry columns of its own, of any name: they are copied too.
    ASSERT_TRUE(test::schema_sql(t.db, "ALTER TABLE cardlines ADD COLUMN \"Eigen \"\"veld\"\", x\" TEXT"));
    ASSERT_TRUE(t.db.uitvoeren("UPDATE cardlines SET \"Eigen \"\"veld\"\", x\" = 'e' || SortOrder WHERE CardsHandle = ?1",
                               offerte));
    // Both invoices are saved ones, so the rest may be invoiced. They match the instalments below:
    // 20 % of 500 is 100, and the second is a fixed 100.
    const std::int64_t f1 = factuur("2024-0101", {{100, 21}}), f2 = factuur("2024-0102", {{100, 21}});
    t.termijn(offerte, 1, "percentage", 20, false, f1);
    t.termijn(offerte, 2, "bedrag", 100, false, f2);
    const std::int64_t rest = t.termijn(offerte, 3, "rest", std::nullopt);

    auto a = factureren(rest);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["eindnota"], true);
    EXPECT_EQ((*a)["termijn"], "Eindnota");
    const std::int64_t h = (*a)["cardsHandle"];
    std::vector<Lijn> verwacht;
    // The five source lines keep positions 1 to 5 and the deductions continue at 6 and 7, each
    // with a negative price, a quantity of 1 and the handle of the invoice it deducts.
    for (int n = 1; n <= 5; ++n) verwacht.push_back(Lijn{n, "Regel " + std::to_string(n), 1, 100, 100, 121, std::nullopt});
    verwacht.push_back(Lijn{6, "In mindering: Termijn 1, factuur 2024-0101", 1, -100, -100, -121, f1});
    verwacht.push_back(Lijn{7, "In mindering: Termijn 2, factuur 2024-0102", 1, -100, -100, -121, f2});
    EXPECT_EQ(lijnen(h), verwacht);
    // In SQLite group_concat skips NULL, so the two trailing commas show that the deduction lines
    // hold an empty product code rather than NULL. The extra column is NULL on those lines, which
    // is why the next query needs IFNULL to show them.
    EXPECT_EQ(waarde(fmt::format("SELECT group_concat(ProductCode, ',') FROM cardlines WHERE CardsHandle = {}", h)),
              "P1,P2,P3,P4,P5,,");
    EXPECT_EQ(waarde(fmt::format("SELECT group_concat(IFNULL(\"Eigen \"\"veld\"\", x\", '-'), ',') FROM cardlines "
                                 "WHERE CardsHandle = {}",
                                 h)),
              "e1,e2,e3,e4,e5,-,-");
    EXPECT_EQ(waarde(fmt::format("SELECT IntroTekst || '|' || AfsluitTekst FROM cards WHERE CardsHandle = {}", h)),
              "Beste klant|Groet");
    // The negative lines bring the total down to what is still owed: 500 - 200 = 300 without VAT
    // and 605 - 242 = 363 with VAT.
    auto tot = document_totalen(t.db, h, VOORSCHOT_VRAAG);
    ASSERT_TRUE(tot && *tot);
    EXPECT_DOUBLE_EQ((*tot)->excl, 300);
    EXPECT_DOUBLE_EQ((*tot)->incl, 363);
}

TEST_F(Termijnfactuur, EindnotaMetDocumentkortingEnTweeGroepen) {
    const std::int64_t offerte = t.document(1, {{1000, 21, 1}, {1000, 9, 2}},
                                            {{"FullCardID", "Q1"}, {"KortingOpTotaalBedrag", 5}, {"LanguageID", 2}});
    // The earlier invoice charged 100 and 50, which deliberately differs from 10 % of the
    // discounted groups (95 each). The deductions below have to follow what was invoiced, not what
    // the percentage would give.
    const std::int64_t f1 = factuur("2024-0101", {{100, 21, 1}, {50, 9, 2}});
    t.termijn(offerte, 1, "percentage", 10, false, f1);
    const std::int64_t rest = t.termijn(offerte, 2, "rest", std::nullopt, false, std::nullopt, "Slot");
    auto a = factureren(rest);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["termijn"], "Slot");
    const std::int64_t h = (*a)["cardsHandle"];
    const auto l = lijnen(h);
    ASSERT_EQ(l.size(), 4u);
    // With two VAT groups there is one deduction line per group, and the rate is added to the text
    // to tell them apart. The fixed words follow the quote's English.
    EXPECT_EQ(l[2], (Lijn{3, "Less: Instalment 1, invoice 2024-0101 (VAT 21 %)", 1, -100, -100, -121, f1}));
    EXPECT_EQ(l[3], (Lijn{4, "Less: Instalment 1, invoice 2024-0101 (VAT 9 %)", 1, -50, -50, -54.5, f1}));
    // The source lines are copied at their undiscounted prices, so the final invoice has to take
    // over the quote's 5 % discount. An ordinary instalment invoice has it worked into its amounts
    // and stores 0.
    EXPECT_EQ(waarde(fmt::format("SELECT KortingOpTotaalBedrag FROM cards WHERE CardsHandle = {}", h)), "5.0");
}

// A credited instalment invoice opens its instalment again; the final invoice then deducts the
// new invoice only.
TEST_F(Termijnfactuur, GecrediteerdOpnieuwFactureren) {
    const std::int64_t offerte = t.document(1, {{1000, 21}}, {{"FullCardID", "2024-0017"}});
    // Status 4 makes this invoice credited. The instalment still points to it, and invoicing again
    // replaces that link with the new handle.
    const std::int64_t oud = factuur("2024-0101", {{300, 21}}, 4);
    const std::int64_t id = t.termijn(offerte, 1, "percentage", 30, false, oud);
    const std::int64_t rest = t.termijn(offerte, 2, "rest", std::nullopt);

    auto a = factureren(id);
    ASSERT_TRUE(a) << a.error();
    const std::int64_t nieuw = (*a)["cardsHandle"];
    EXPECT_EQ(waarde(fmt::format("SELECT FactuurCardsHandle FROM termijnen WHERE TermijnID = {}", id)),
              std::to_string(nieuw));
    // Still in creation: the rest waits, and so does a second claim.
    EXPECT_EQ(factureren(rest).error(), "Factureer eerst Termijn 1; de eindnota trekt alle andere termijnen af.");
    auto nummer = waarde(fmt::format("SELECT FullCardID FROM cards WHERE CardsHandle = {}", nieuw));
    EXPECT_EQ(factureren(id).error(), "Factuur " + nummer + " van deze termijn is nog in de maak.");

    // Removing the row from cardsindemaak is what turns the invoice into a finished one here. The
    // same instalment is then refused for another reason, and the rest is no longer blocked.
    ASSERT_TRUE(t.db.uitvoeren("DELETE FROM cardsindemaak WHERE CardsHandle = ?1", nieuw));
    EXPECT_EQ(factureren(id).error(), "Deze termijn is al gefactureerd (" + nummer + ").");
    auto e = factureren(rest);
    ASSERT_TRUE(e) << e.error();
    const auto l = lijnen((*e)["cardsHandle"]);
    // One copied line and one deduction; a third line would mean that the credited invoice had
    // been deducted as well.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].mindering, std::optional<std::int64_t>(nieuw));
    EXPECT_EQ(l[1].tekst, "In mindering: Termijn 1, factuur " + nummer);
}

// The claim finds the instalment taken (here by a trigger standing in for another writer):
// nothing of the new invoice remains.
TEST_F(Termijnfactuur, ClaimVerlorenLaatNietsAchter) {
    const std::int64_t offerte = t.document(1, {{1000, 21}});
    const std::int64_t ander = factuur("X1", {{10, 21}});
    const std::int64_t id = t.termijn(offerte, 1, "percentage", 30);
    // The trigger fires on the first line of the new invoice, after the instalment was found free
    // but before it is claimed. It is created last, because inserting the lines of the two
    // documents above would otherwise set it off too early.
    ASSERT_TRUE(t.db.exec(fmt::format("CREATE TEMP TRIGGER dief AFTER INSERT ON cardlines BEGIN UPDATE termijnen SET "
                                      "FactuurCardsHandle = {} WHERE TermijnID = {}; END",
                                      ander, id)));
    const auto voor = std::make_tuple(aantal("cards"), aantal("cardlines"), aantal("cardsindemaak"));
    auto a = factureren(id);
    EXPECT_EQ(a.error(), "Deze termijn is intussen al gefactureerd.");
    EXPECT_EQ(std::make_tuple(aantal("cards"), aantal("cardlines"), aantal("cardsindemaak")), voor);
    // The trigger's own update ran within the same transaction, so undoing the invoice undoes that
    // as well and the instalment is free again. This is also why the second attempt below runs
    // into the same lost claim instead of an ordinary refusal.
    EXPECT_EQ(waarde(fmt::format("SELECT IFNULL(FactuurCardsHandle, 'NULL') FROM termijnen WHERE TermijnID = {}", id)),
              "NULL");
    EXPECT_EQ(met_taal(EN, [&] { return factureren(id).error(); }),
              "This instalment has already been invoiced in the meantime.");
}

TEST_F(Termijnfactuur, Registratie) {
    const std::int64_t offerte = t.document(1, {{1000, 21}});
    const std::int64_t id = t.termijn(offerte, 1, "percentage", 30);
    auto a = factureren(id);
    ASSERT_TRUE(a) << a.error();
    // The registration ties the unfinished invoice to the session that made it and to its source
    // document.
    EXPECT_EQ(waarde(fmt::format("SELECT Sessie || ' ' || UitOfferte FROM cardsindemaak WHERE CardsHandle = {}",
                                 (*a)["cardsHandle"].get<std::int64_t>())),
              fmt::format("s1 {}", offerte));
    EXPECT_EQ(waarde(fmt::format("SELECT GewijzigdDoor FROM termijnen WHERE TermijnID = {}", id)), "Tester");
}

TEST_F(Termijnfactuur, WeigertZonderSporen) {
    // The quote without lines has a total of 0, so 50 % of it is 0 as well and there is nothing to
    // invoice.
    const std::int64_t offerte = t.document(1, {{1000, 21}}), leeg = t.document(1, {}),
                       factuur_ = t.document(0, {{100, 21}});
    const std::int64_t op_factuur = t.termijn(factuur_, 1, "percentage", 50);
    const std::int64_t nul = t.termijn(leeg, 1, "percentage", 50);
    t.termijn(offerte, 1, "percentage", 30);
    // Counted after all documents are in place, since creating them adds rows to these same
    // tables. The instalment added further down does not disturb the count, because termijnen is
    // not part of it.
    const auto voor = std::make_tuple(aantal("cards"), aantal("cardlines"), aantal("cardsindemaak"));
    struct Geval {
        std::int64_t id;
        std::string fout;
    } gevallen[] = {
        {424242, "Deze termijn bestaat niet (meer)."},
        {op_factuur, "Een betaalschema op een factuur wordt niet apart gefactureerd."},
        {nul, "Deze termijn is € 0: er is niets te factureren."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(factureren(g.id).error(), g.fout);
    // The company must exist.
    auto onbekend = factureren(t.termijn(offerte, 2, "percentage", 10), 9999);
    EXPECT_EQ(onbekend.error(), "Dat bedrijf bestaat niet (meer).");
    EXPECT_EQ(std::make_tuple(aantal("cards"), aantal("cardlines"), aantal("cardsindemaak")), voor);
}

TEST(TermijnKolommen, GroepenMetBedrag) {
    struct Geval {
        // A group counts as soon as either amount reaches half a cent, whatever its sign: 0.004
        // with 0.005 counts, 0.004 with 0.004 does not, and neither does -0.0049. Looking at one
        // amount only would lose a group such as -0.005 with 0.
        double excl, incl;
        bool telt;
    } gevallen[] = {{0.004, 0.005, true}, {0.005, 0.004, true}, {0, 0, false}, {0.004, 0.004, false},
                    {-0.005, 0, true}, {0, -0.0049, false}, {-100, -121, true}};
    for (const auto& g : gevallen) {
        BtwGroep b;
        b.excl = g.excl;
        b.incl = g.incl;
        EXPECT_EQ(btw_groep_telt(b), g.telt) << g.excl << " " << g.incl;
    }
}

TEST(TermijnKolommen, ZonderMinderingEnCardsHandle) {
    // Names are compared with upper and lower case kept apart, so cardshandle stays in both
    // results while CardsHandle is dropped. The first function also leaves out UniquePK and
    // CardsHandleInMindering, and both keep the original order.
    const std::vector<std::string> namen{"UniquePK", "CardsHandle", "SortOrder", "cardshandle", "CardsHandleInMindering",
                                         "Omschrijving"};
    EXPECT_EQ(kolommen_zonder_mindering(namen), (std::vector<std::string>{"SortOrder", "cardshandle", "Omschrijving"}));
    EXPECT_EQ(kolommen_zonder_cardshandle(namen),
              (std::vector<std::string>{"UniquePK", "SortOrder", "cardshandle", "CardsHandleInMindering", "Omschrijving"}));
}

// Deduction lines of one earlier invoice.
TEST_F(Termijnfactuur, Minderingsregels) {
    // The new invoice already has a line at position 1, so the calls below pass 1 as the last
    // position used and get back the last position after adding.
    const std::int64_t nieuw = t.document(0, {{10, 21}});
    const std::int64_t nul = factuur("N0", {{0, 21}}), een = factuur("E1", {{100, 21, 1, true, false}}),
                       klein = factuur("K1", {{0.004, 0}});
    // An invoice of 0 adds no line and returns the position unchanged, so the next deduction
    // leaves no gap in the numbering.
    auto r = mindering_regels_toevoegen(t.db, nieuw, 1, nul, "weg", NL);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 1);
    // The text is stored as passed, Dutch although the language is German. With a single VAT group
    // no rate has to be added.
    r = mindering_regels_toevoegen(t.db, nieuw, 1, een, "In mindering: Termijn 1, factuur E1", DE);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 2);
    EXPECT_EQ(lijnen(nieuw).back(), (Lijn{2, "In mindering: Termijn 1, factuur E1", 1, -100, -100, -121, een}));
    // The deduction takes over the service and export marks, the VAT code and the rate of the
    // deducted line: 101 reads as service 1, export 0, code 1.
    EXPECT_EQ(waarde(fmt::format("SELECT IsDienst || IsExport || BtwCode || ' ' || EenheidsBtwPercentage FROM cardlines "
                                 "WHERE CardsHandle = {} AND SortOrder = 2",
                                 nieuw)),
              "101 21.0");
    // The engine keeps line amounts in cents: less than half a cent is no deduction.
    r = mindering_regels_toevoegen(t.db, nieuw, 2, klein, "k", NL);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 2);
    // A handle without a document gives an error, unlike an existing invoice of 0, which is simply
    // skipped.
    EXPECT_EQ(mindering_regels_toevoegen(t.db, nieuw, 3, 987654, "x", NL).error(), "Dit document bestaat niet (meer).");
}

}  // namespace
}  // namespace vz
