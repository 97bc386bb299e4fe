// The words instalments put on invoices, in the document's language, and the title of an
// invoice made from an instalment.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "termijn_db.h"
#include "termijnen/termijnteksten.h"
#include "schemavrij.h"

namespace vz {
namespace {

// The id is set equal to the order number. Without a description the builders make the label from
// the order number, so rij(2, ...) becomes "Termijn 2"; with one, such as "Oplevering", that text
// takes its place.
TermijnRij rij(std::int64_t volgorde, const std::string& soort, std::optional<double> waarde,
               const std::string& omschrijving = "") {
    TermijnRij r;
    r.termijn_id = volgorde;
    r.volgorde = volgorde;
    r.soort = soort;
    r.waarde = waarde;
    r.omschrijving = omschrijving;
    return r;
}

// The builders get the invoice as a plain struct, so these texts need no database. The number may
// be empty, as in the language byte test.
TermijnFactuur factuur(std::string nummer) {
    TermijnFactuur f;
    f.cards_handle = 7;
    f.nummer = std::move(nummer);
    return f;
}
// The rate sits in tarief here and in pct in the group below, because the two VAT builders take
// different types: one appends ", btw 21 %", the other " (btw 21 %)".
TermijnDeel deel(double pct) {
    TermijnDeel d;
    d.tarief = pct;
    return d;
}
BtwGroep groep(double pct) {
    BtwGroep g;
    g.pct = pct;
    return g;
}

TEST(TermijnTeksten, DocumenttaalUitLanguageId) {
    // Absent, zero, negative and 1 all give Dutch, 3 gives German, and 2 and the higher ids tried,
    // 4 and 99, give English.
    const std::pair<std::optional<std::int64_t>, Taal> gevallen[] = {
        {std::nullopt, NL}, {0, NL}, {-3, NL}, {1, NL}, {2, EN}, {3, DE}, {4, EN}, {99, EN}};
    // The absent id prints as -999 in a failure message, a value that is not among the cases.
    for (const auto& [id, taal] : gevallen) EXPECT_EQ(taal_van_document(id), taal) << id.value_or(-999);
}

TEST(TermijnTeksten, Regelteksten) {
    const TermijnRij dertig = rij(1, "percentage", 30), bedrag = rij(2, "bedrag", 250),
                     eigen = rij(3, "percentage", 33.335, "Oplevering");
    // The builders run while this array is being filled, so each result exists before the first
    // comparison.
    struct Geval {
        std::string uit, verwacht;
    } gevallen[] = {
        {termijn_percentage_tekst(NL, dertig, 30, 1, "2024-0017", termijn_omschrijving_in_taal(NL, dertig, true)),
         "Termijn 1 (30 %) van offerte 2024-0017"},
        {termijn_percentage_tekst(EN, dertig, 30, 1, "2024-0017", termijn_omschrijving_in_taal(EN, dertig, true)),
         "Instalment 1 (30 %) of quote 2024-0017"},
        {termijn_percentage_tekst(DE, dertig, 30, 1, "2024-0017", termijn_omschrijving_in_taal(DE, dertig, true)),
         "Rate 1 (30 %) von Angebot 2024-0017"},
        {termijn_percentage_tekst(EN, dertig, 30, 4, "2024-0017", "Instalment 1"), "Instalment 1 (30 %) of order 2024-0017"},
        {termijn_percentage_tekst(NL, bedrag, 250, 4, "2024-0017", termijn_omschrijving_in_taal(NL, bedrag, true)),
         "Termijn 2 van order 2024-0017"},
        {termijn_percentage_tekst(DE, bedrag, 250, 4, "7", "Rate 2"), "Rate 2 von Auftrag 7"},
        {termijn_percentage_tekst(NL, eigen, 33.335, 1, "9", termijn_omschrijving_in_taal(NL, eigen, true)),
         "Oplevering (33,34 %) van offerte 9"},
        {btw_tarief_tekst(NL, deel(21), "Termijn 1 (30 %) van offerte 2024-0017"),
         "Termijn 1 (30 %) van offerte 2024-0017, btw 21 %"},
        {btw_tarief_tekst(EN, deel(5.5), "x"), "x, VAT 5.5 %"},
        {btw_tarief_tekst(DE, deel(5.5), "x"), "x, MwSt. 5,5 %"},
        {btw_tarief_tekst_haakjes(NL, groep(21), "In mindering: Termijn 1, factuur 2024-0101"),
         "In mindering: Termijn 1, factuur 2024-0101 (btw 21 %)"},
        {btw_tarief_tekst_haakjes(EN, groep(21), "Less: Instalment 1, invoice 2024-0101"),
         "Less: Instalment 1, invoice 2024-0101 (VAT 21 %)"},
        {btw_tarief_tekst_haakjes(DE, groep(5.5), "y"), "y (MwSt. 5,5 %)"},
        {termijn_in_mindering_tekst(NL, dertig, true, factuur("2024-0101")),
         "In mindering: Termijn 1, factuur 2024-0101"},
        {termijn_in_mindering_tekst(EN, dertig, true, factuur("2024-0101")),
         "Less: Instalment 1, invoice 2024-0101"},
        {termijn_in_mindering_tekst(DE, dertig, true, factuur("2024-0101")),
         "Abzüglich: Rate 1, Rechnung 2024-0101"},
        {termijn_omschrijving_in_taal(EN, rij(3, "rest", std::nullopt), true), "Final invoice"},
        {termijn_omschrijving_in_taal(DE, rij(3, "rest", std::nullopt), false), "Rest"},
    };
    // Percentages lose trailing zeros and are rounded to two decimals, with the separator of the
    // language: 33.335 gives "33,34" in Dutch and 5.5 gives "5.5" in English but "5,5" in German.
    // The value of a "bedrag" instalment is not printed, so 250 does not show up. The document
    // type picks the noun: 1 gives quote, 4 gives order.
    for (const auto& g : gevallen) EXPECT_EQ(g.uit, g.verwacht);
}

// Every builder puts the thread's byte back, also "not set".
TEST(TermijnTeksten, TaalbyteTerug) {
    const TermijnRij r = rij(1, "percentage", 30);
    // The calls below use German and English, so for each starting value at least one builder has
    // to switch language and switch back.
    for (Taal voor : {NL, EN, DE, TAAL_NIET_GEZET}) {
        taal_byte() = voor;
        (void)termijn_omschrijving_in_taal(DE, r, true);
        (void)termijn_percentage_tekst(EN, r, 30, 1, "1", "a");
        (void)termijn_in_mindering_tekst(DE, r, true, factuur(""));
        (void)btw_tarief_tekst(EN, deel(0), "b");
        (void)btw_tarief_tekst_haakjes(DE, groep(0), "c");
        EXPECT_EQ(taal_byte(), voor);
    }
    taal_byte() = TAAL_NIET_GEZET;
}

TEST(TermijnTeksten, Documenttitel) {
    test::TermijnDb t;
    // The type of the source document decides whether its instalments give a title: those of the
    // quote (1) and the order (4) do, those of the invoice (0) do not.
    const std::int64_t offerte = t.document(1, {{100, 21}}), order = t.document(4, {{100, 21}}),
                       basis = t.document(0, {{100, 21}});
    const std::int64_t gewoon = t.document(0, {{10, 21}}), credit = t.document(0, {{-10, 21}}, {{"CardStatus", 4}});
    const std::int64_t f1 = t.termijnfactuur(30, 36.3), f2 = t.termijnfactuur(70, 84.7), f3 = t.termijnfactuur(50, 60.5),
                       f4 = t.termijnfactuur(50, 60.5);
    // This link is what makes f1 an instalment invoice; the invoice on its own says nothing about
    // an instalment.
    t.termijn(offerte, 1, "percentage", 30, false, f1);
    t.termijn(offerte, 2, "rest", std::nullopt, false, f2);
    t.termijn(order, 1, "percentage", 50, false, f3);
    t.termijn(basis, 1, "percentage", 50, false, f4);

    // An empty title means the document keeps its ordinary one. That holds for the plain invoice,
    // the credit note and also the quote, which has instalments but was not made from one.
    struct Geval {
        std::int64_t factuur;
        Taal taal;
        std::optional<std::string> titel;
    } gevallen[] = {
        {gewoon, NL, std::nullopt},  {credit, NL, std::nullopt},   {offerte, NL, std::nullopt},
        {f1, NL, "Termijnfactuur"},  {f2, NL, "Eindnota"},          {f2, DE, "Schlussrechnung"},
        {f3, EN, "Instalment invoice"}, {f3, DE, "Abschlagsrechnung"},
        {f4, NL, std::nullopt},  // a payment schedule on an invoice
    };
    // termijn_documenttitel takes no language and follows the one set around the call, so f2 gives
    // "Eindnota" under Dutch and "Schlussrechnung" under German.
    for (const auto& g : gevallen)
        EXPECT_EQ(met_taal(g.taal, [&] { return termijn_documenttitel(t.db, g.factuur); }), g.titel) << g.factuur;

    auto van = termijn_van_factuur(t.db, f2);
    // There are two layers to check: the outer one says whether the read succeeded, the inner one
    // whether the invoice belongs to an instalment.
    ASSERT_TRUE(van && *van);
    EXPECT_EQ((*van)->document, offerte);
    EXPECT_EQ((*van)->soort, "rest");

    // A failing read gives no title, never an error.
    ASSERT_TRUE(test::schema_sql(t.db, "DROP TABLE termijnen"));
    EXPECT_EQ(termijn_documenttitel(t.db, f1), std::nullopt);
    // Here the outer layer is false, so a caller can tell a failed read from an invoice without an
    // instalment. The title function above folds both into "no title".
    EXPECT_FALSE(termijn_van_factuur(t.db, f1));
}

}  // namespace
}  // namespace vz
