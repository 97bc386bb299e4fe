// The overview of a document's schedule on a real new database: amounts, states, payments
// and the summary, as the instalments window and the document loader read them.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "termijn_db.h"
#include "termijnen/termijnbedragen.h"
#include "termijnen/termijnen_overzicht.h"
#include "schemavrij.h"

namespace vz {
namespace {

using test::TermijnDb;

// The language holds only for the call inside met_taal. A failed overview is recorded as a test
// failure with its error text and comes back as a null Json, so the caller's own checks then run
// against empty values instead of a dereferenced error.
Json overzicht(Db& db, std::int64_t h, Taal taal = NL) {
    auto o = met_taal(taal, [&] { return termijnen_overzicht(db, h); });
    EXPECT_TRUE(o) << (o ? "" : o.error());
    return o ? *o : Json();
}

TEST(TermijnenOverzicht, OfferteMetDertigProcentEnRest) {
    TermijnDb t;
    // The two VAT groups give 1000 + 500 = 1500 without VAT and 1210 + 545 = 1755 with VAT. 30 %
    // is then 450 and 526.5, and the rest takes what is left: 1050 and 1228.5.
    auto q = t.document(1, {{1000, 21}, {500, 9, 2}});
    t.termijn(q, 1, "percentage", 30);
    t.termijn(q, 2, "rest", std::nullopt, true);
    Json o = overzicht(t.db, q);
    EXPECT_EQ(o["modus"], "facturen");
    EXPECT_EQ(o["document"], (Json{{"cardsHandle", q}, {"nummer", "O1101"}, {"soort", 1}, {"klantId", 1},
                                   {"klant", "Acme BV"}, {"valuta", "EUR"}, {"excl", 1500.0}, {"incl", 1755.0},
                                   {"inDeMaak", false}, {"regelsIncl", false}, {"zonderBtw", false}}));
    const Json& a = o["termijnen"][0];
    const Json& r = o["termijnen"][1];
    EXPECT_EQ(a["naam"], "Termijn 1");
    EXPECT_EQ(a["excl"], 450.0);
    EXPECT_EQ(a["incl"], 526.5);
    EXPECT_EQ(r["naam"], "Eindnota");
    EXPECT_EQ(r["excl"], 1050.0);
    EXPECT_EQ(r["incl"], 1228.5);
    EXPECT_EQ(a["kanFactureren"], true);
    EXPECT_EQ(a["reden"], nullptr);
    // The rest depends on the other instalments being invoiced first, so it is refused here and
    // the reason names the one that is still in the way.
    EXPECT_EQ(r["kanFactureren"], false);
    EXPECT_EQ(r["reden"], "Factureer eerst Termijn 1; de eindnota trekt alle andere termijnen af.");
    // Nothing has been invoiced yet, so open is 0 too: it counts unpaid invoices, not the unpaid
    // part of the quote. The full 1755 stands under nogTeFactureren.
    EXPECT_EQ(o["samenvatting"], (Json{{"totaal", 1755.0}, {"gefactureerd", 0.0}, {"betaald", 0.0}, {"open", 0.0},
                                       {"nogTeFactureren", 1755.0}}));
}

TEST(TermijnenOverzicht, StatenVanDeFacturen) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    // One invoice for each state an instalment can meet: saved with status 3, still being created,
    // and credited with status 4. The amounts fit 30, 20 and 10 % of the quote's 1210.
    auto definitief = t.termijnfactuur(300, 363, 3, false, "F-1");
    auto in_maak = t.termijnfactuur(200, 242, 3, true, "F-2");
    auto gecrediteerd = t.termijnfactuur(100, 121, 4, false, "F-3");
    t.betaling(definitief, 100);
    t.termijn(q, 1, "percentage", 30, false, definitief, "", "2027-02-01");
    t.termijn(q, 2, "percentage", 20, false, in_maak);
    t.termijn(q, 3, "percentage", 10, false, gecrediteerd);
    t.termijn(q, 4, "rest", std::nullopt, true);
    Json o = overzicht(t.db, q, EN);
    const Json& d = o["termijnen"][0];
    const Json& m = o["termijnen"][1];
    const Json& c = o["termijnen"][2];
    // The open amount is the invoice total less its payment: 363 - 100 = 263.
    EXPECT_EQ(d["factuur"], (Json{{"cardsHandle", definitief}, {"nummer", "F-1"}, {"datum", "2027-01-05"},
                                  {"excl", 300.0}, {"incl", 363.0}, {"open", 263.0}, {"inDeMaak", false}}));
    EXPECT_EQ(d["vast"], true);
    EXPECT_EQ(d["betaald"], 100.0);
    EXPECT_EQ(d["open"], 263.0);
    EXPECT_EQ(d["datum"], "2027-02-01");
    EXPECT_EQ(d["reden"], "This instalment has already been invoiced (F-1).");
    // Being created: fixed, but not invoiced in the summary and not paid.
    EXPECT_EQ(m["vast"], true);
    EXPECT_EQ(m["factuur"]["inDeMaak"], true);
    EXPECT_EQ(m["betaald"], 0.0);
    EXPECT_EQ(m["incl"], 242.0);
    // Credited: open again, the number kept for display.
    EXPECT_EQ(c["factuur"], nullptr);
    EXPECT_EQ(c["gecrediteerd"], "F-3");
    EXPECT_EQ(c["vast"], false);
    EXPECT_EQ(c["kanFactureren"], true);
    EXPECT_EQ(c["incl"], 121.0);
    // The rest gives up the credited instalment's 121 as well, because that instalment keeps its
    // share although its invoice no longer counts: 1210 - 363 - 242 - 121 = 484.
    EXPECT_EQ(o["termijnen"][3]["incl"], centen(1210 - 363 - 242 - 121));
    // Only the 363 of the saved invoice counts as invoiced. The 847 still to invoice is 1210 -
    // 363, so it includes the 242 of the invoice being created and the credited 121.
    EXPECT_EQ(o["samenvatting"], (Json{{"totaal", 1210.0}, {"gefactureerd", 363.0}, {"betaald", 100.0},
                                       {"open", 263.0}, {"nogTeFactureren", 847.0}}));

    // A discarded invoice clears the link: the instalment is open again.
    ASSERT_TRUE(t.db.uitvoeren("DELETE FROM cards WHERE CardsHandle = ?1", in_maak));
    o = overzicht(t.db, q);
    EXPECT_EQ(o["termijnen"][1]["factuur"], nullptr);
    EXPECT_EQ(o["termijnen"][1]["vast"], false);
}

TEST(TermijnenOverzicht, AllesDefinitiefGefactureerd) {
    TermijnDb t;
    // Handles are handed out in sequence, so this order gets 1101 and the two invoices 1102 and
    // 1103. That is where the number F1103 in the last check comes from.
    auto q = t.document(4, {{1000, 21}});
    auto a = t.termijnfactuur(300, 363);
    auto r = t.termijnfactuur(700, 847);
    t.termijn(q, 1, "percentage", 30, false, a);
    t.termijn(q, 2, "rest", std::nullopt, true, r);
    Json o = overzicht(t.db, q);
    EXPECT_EQ(o["termijnen"][1]["incl"], 847.0);
    EXPECT_EQ(o["samenvatting"]["nogTeFactureren"], 0.0);
    EXPECT_EQ(o["samenvatting"]["gefactureerd"], 1210.0);
    EXPECT_EQ(o["termijnen"][1]["reden"], "Deze termijn is al gefactureerd (F1103).");
}

TEST(TermijnenOverzicht, BetaalschemaOpEenFactuur) {
    TermijnDb t;
    // A schedule on an invoice (type 0) divides the payments instead of producing invoices. Each
    // half of 1210 is 605; the payment of 800 fills the first half completely and leaves 195 for
    // the second, so 410 stays open there.
    auto f = t.document(0, {{1000, 21}});
    t.betaling(f, 800);
    t.termijn(f, 1, "percentage", 50);
    t.termijn(f, 2, "percentage", 50);
    t.termijn(f, 3, "rest", std::nullopt, true);
    Json o = overzicht(t.db, f, EN);
    EXPECT_EQ(o["modus"], "betaalschema");
    const Json& a = o["termijnen"][0];
    const Json& b = o["termijnen"][1];
    EXPECT_EQ(a["betaald"], 605.0);
    EXPECT_EQ(a["open"], 0.0);
    EXPECT_EQ(b["betaald"], 195.0);
    EXPECT_EQ(b["open"], 410.0);
    for (const Json& x : {a, b}) {
        EXPECT_EQ(x["kanFactureren"], false);
        EXPECT_EQ(x["reden"], "A payment schedule on an invoice is not invoiced separately.");
    }
    // On an invoice the last part is called a remainder; on a quote the same kind of row is named
    // as the final invoice.
    EXPECT_EQ(o["termijnen"][2]["naam"], "Remainder");
    EXPECT_EQ(met_taal(NL, [&] { return termijnen_overzicht(t.db, f); })->at("termijnen")[2]["reden"],
              "Een betaalschema op een factuur wordt niet apart gefactureerd.");
    // Both invoicing amounts are 0 because the document is already an invoice and its schedule
    // bills nothing. Only the payments count: 1210 - 800 = 410 open.
    EXPECT_EQ(o["samenvatting"], (Json{{"totaal", 1210.0}, {"gefactureerd", 0.0}, {"betaald", 800.0},
                                       {"open", 410.0}, {"nogTeFactureren", 0.0}}));
}

TEST(TermijnenOverzicht, LeegSchemaDocumentInDeMaakEnOnbekend) {
    TermijnDb t;
    // An empty FullCardID makes the overview show the handle as the number, and LanguageID 0 is
    // read as language 1 by termijn_document_lezen further down.
    auto q = t.document(1, {{100, 21}}, {{"FullCardID", ""}, {"LanguageID", 0}});
    t.in_de_maak_zetten(q);
    Json o = overzicht(t.db, q);
    // An empty schedule is an empty array here, not null, and the quote's full 121 is still to be
    // invoiced. For an invoice without a schedule, checked below, that amount is 0.
    EXPECT_EQ(o["termijnen"], Json::array());
    EXPECT_EQ(o["samenvatting"]["nogTeFactureren"], 121.0);
    EXPECT_EQ(o["document"]["nummer"], "1101");
    EXPECT_EQ(o["document"]["inDeMaak"], true);
    auto f = t.document(0, {{100, 21}});
    EXPECT_EQ(overzicht(t.db, f)["samenvatting"]["nogTeFactureren"], 0.0);

    auto doc = termijn_document_lezen(t.db, q);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->taal, 1);

    // The quote is still marked as being created, so even an otherwise open instalment is refused
    // until the quote has been saved.
    t.termijn(q, 1, "percentage", 30);
    o = overzicht(t.db, q);
    EXPECT_EQ(o["termijnen"][0]["reden"], "Sla de offerte eerst op.");

    auto weg = met_taal(DE, [&] { return termijnen_overzicht(t.db, 999); });
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "Dieses Dokument gibt es nicht (mehr).");
}

TEST(TermijnenOverzicht, WatDeDocumentladerToont) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    // Without instalments the loader gives null for the mode and the list, unlike
    // termijnen_overzicht, which gives an empty array.
    EXPECT_EQ(termijnen_voor_document(t.db, q), (Json{{"aantal", 0}, {"modus", nullptr}, {"termijnen", nullptr}}));
    t.termijn(q, 1, "percentage", 30, false, t.termijnfactuur(300, 363));
    t.termijn(q, 2, "rest", std::nullopt, true);
    Json j = termijnen_voor_document(t.db, q);
    EXPECT_EQ(j["aantal"], 2);
    EXPECT_EQ(j["modus"], "facturen");
    // Names and reasons are translated text, so this comparison holds only while the language in
    // force outside met_taal is Dutch, the default of the helper.
    EXPECT_EQ(j["termijnen"], overzicht(t.db, q)["termijnen"]);
    // A failing overview leaves them out; the count stays.
    ASSERT_TRUE(test::schema_sql(t.db, "DROP VIEW factuurstand"));
    j = termijnen_voor_document(t.db, q);
    EXPECT_EQ(j["aantal"], 2);
    EXPECT_EQ(j["termijnen"], nullptr);
}

TEST(RegelsoortPerBtwcode, DienstEnExport) {
    TermijnDb t;
    // VAT code 1 has one ordinary line and one service line, and a single marked line is enough to
    // make the whole code a service. Code 10 has only an export line, and code 2, which no line
    // uses, gives false for both.
    auto q = t.document(1, {{100, 21, 1}, {50, 21, 1, true}, {70, 0, 10, false, true}});
    struct Geval {
        std::int64_t code;
        bool dienst, export_;
    } gevallen[] = {{1, true, false}, {10, false, true}, {2, false, false}};
    for (const auto& g : gevallen) {
        auto r = regelsoort_per_btwcode(t.db, q, g.code);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, std::make_pair(g.dienst, g.export_)) << g.code;
    }
}

TEST(TermijnTabel, WeigertWatNietMag) {
    TermijnDb t;
    auto q = t.document(1, {{100, 21}});
    // This rest must already be there, since the first statement below is refused for adding a
    // second one.
    t.termijn(q, 1, "rest", std::nullopt);
    // Each statement has a Volgorde of its own, so a duplicate position cannot be what refuses it.
    // The percentages lie just outside the range, at 0 and 100.5; the date lacks its leading
    // zeros; and the last statement names the document itself as its invoice.
    const char* fout[] = {
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort) VALUES (?1, 2, 'rest')",
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde) VALUES (?1, 3, 'rest', 5)",
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde) VALUES (?1, 4, 'percentage', 0)",
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde) VALUES (?1, 5, 'percentage', 100.5)",
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde) VALUES (?1, 6, 'bedrag', 0)",
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde, Datum) VALUES (?1, 7, 'bedrag', 1, '2024-2-9')",
        "INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde, FactuurCardsHandle) VALUES (?1, 8, 'bedrag', 1, ?1)",
    };
    for (const char* sql : fout) EXPECT_FALSE(t.db.uitvoeren(sql, q)) << sql;
}

}  // namespace
}  // namespace vz
