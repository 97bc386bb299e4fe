// New documents, documents in creation, opening and the lists, through the dispatcher frame
// over a copy of a new database.
#include <gtest/gtest.h>

#include "verkoopframe.h"

using namespace vz;
using namespace vz::test;

namespace {

// A line without a uniquePk, since nothing is stored for it yet. Quantity and price multiply
// before VAT: regel(2, 50) comes to 100.0 excl. and 121.0 incl. at the default 21 %.
Json regel(double aantal, double prijs, double pct = 21) {
    return Json{{"hoeveelheid", aantal}, {"prijs", prijs}, {"pct", pct}, {"omschrijving", "Werk"}};
}

}  // namespace

TEST(NieuwDocument, KindsStatusesAndCompany) {
    VerkoopFrame f;
    f.klant(1, {{"BetalingsTermijn", 14}});
    const std::string alleen = "Alleen een nieuwe factuur, offerte, concept of orderbevestiging kan hier.";
    // A refusal must leave no row behind: the count of 4 in cardsindemaak further down matches
    // just the four accepted kinds.
    for (int soort : {2, 5, -1}) EXPECT_EQ(f.vraag("factuur_nieuw", {{"klantId", 1}, {"soort", soort}}), alleen) << soort;
    // Pairs of the kind asked for and the CardStatus stored for it. The first element spells out
    // std::pair so that the plain braces after it can be deduced.
    for (auto [soort, status] : {std::pair{0, 0}, {1, 2}, {3, 8}, {4, 0}}) {
        std::int64_t h = f.nieuw(1, soort);
        EXPECT_EQ(f.waarde(fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", h)), std::to_string(status));
        EXPECT_EQ(f.waarde(fmt::format("SELECT CardType FROM cards WHERE CardsHandle = {}", h)), std::to_string(soort));
    }
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardsindemaak WHERE Sessie = 's1'"), "4");
    // the payment term moves the due date; no company at all gives none
    EXPECT_EQ(f.waarde("SELECT VervalDatum = date('now', 'localtime', '+14 days') AND CompanyID IS NULL FROM cards "
                       "WHERE CardType = 0"),
              "1");
    // A customer of 0 is an answer for the user, in the language asked for; a missing key is a
    // malformed request and names the key.
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"klantId", 0}}, EN), "Select a customer first.");
    EXPECT_EQ(f.vraag("factuur_nieuw", Json::object()), "klantId ontbreekt");

    f.rij("company", {{"CompanyID", 1}, {"CompanyName", "Een"}, {"CompanyCardIdPrefix", "A"}});
    // With exactly one company the document takes it unasked. From the second company on the
    // request has to name one, and an unknown id is refused rather than replaced.
    std::int64_t h = f.nieuw(1);
    EXPECT_EQ(f.waarde(fmt::format("SELECT CompanyID FROM cards WHERE CardsHandle = {}", h)), "1");
    f.rij("company", {{"CompanyID", 2}, {"CompanyName", "Twee"}});
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"klantId", 1}}), "Kies voor welk bedrijf het document is.");
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"klantId", 1}, {"bedrijf", 9}}), "Dat bedrijf bestaat niet (meer).");
    Json a = f.vraag("factuur_nieuw", {{"klantId", 1}, {"bedrijf", 1}});
    // Refusals come back as a plain string, and indexing a string by key throws, so the type is
    // settled before the fields are read.
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["klantId"], 1);
    EXPECT_EQ(a["fullCardId"].get<std::string>().substr(0, 1), "A");
    f.meldingen();
    EXPECT_EQ(f.vraag("bedrijven", nullptr), Json::parse(R"([{"id":1,"naam":"Een"},{"id":2,"naam":"Twee"}])"));
}

TEST(NieuwDocument, NumbersFollowTheSettings) {
    VerkoopFrame f;
    f.klant(1);
    // The minimum of 500 shows in the first invoice number only: the quote starts its own series
    // at R1. MasterID ignores the kind and runs on through both, 1 and then 2.
    f.config({{"MinimalCardID", 500}, {"IsUseCardTypePrefix", 1}, {"FactuurNummerPrefixMethod", 0}});
    Json a = f.vraag("factuur_nieuw", {{"klantId", 1}});
    EXPECT_EQ(a["fullCardId"], "F500");
    Json b = f.vraag("factuur_nieuw", {{"klantId", 1}, {"soort", 1}});
    EXPECT_EQ(b["fullCardId"], "R1");
    EXPECT_EQ(f.waarde("SELECT group_concat(MasterID) FROM (SELECT MasterID FROM cards ORDER BY CardsHandle)"), "1,2");
}

TEST(InDeMaak, ShownAndDiscardedWhenTheSessionIsGone) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t weg = f.nieuw(1), betaald = f.nieuw(1);
    // A payment is what sets this document apart from the other one: it has to survive the
    // clean-up that takes its twin.
    f.sql(fmt::format("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, DatumVoldaan) VALUES ({}, 5, date('now'))",
                      betaald));
    Json open = f.vraag("factuur", {{"cardsHandle", weg}});
    // The -1 is made up for the answer while the document is in creation; the cards row of a new
    // invoice holds 0.
    EXPECT_EQ(open["kop"]["CardStatus"], -1);
    EXPECT_EQ(open["kop"]["StatusText"], "In de maak");
    EXPECT_FALSE(open.contains("nietBewerkbaar"));
    Json lijst = f.vraag("facturen", {{"klantId", 1}});
    ASSERT_TRUE(lijst.contains("columns")) << lijst;
    EXPECT_EQ(lijst["rows"].size(), 2u);

    // One second under the limit. The next document is made by the other session, because a
    // request from s1 would count as a sign of life and start its time again.
    f.wacht(74);
    f.nieuw(1, 0, &f.ander);
    EXPECT_EQ(f.waarde(fmt::format("SELECT COUNT(*) FROM cards WHERE CardsHandle = {}", weg)), "1");
    f.wacht(1);  // 75 s without a word from s1
    f.nieuw(1, 0, &f.ander);
    EXPECT_EQ(f.waarde(fmt::format("SELECT COUNT(*) FROM cards WHERE CardsHandle = {}", weg)), "0");
    // Not only the document stays but also its row in cardsindemaak, still in the name of the
    // session that went silent.
    EXPECT_EQ(f.waarde(fmt::format("SELECT Sessie FROM cardsindemaak WHERE CardsHandle = {}", betaald)), "s1");
}

TEST(InDeMaak, OnlyTheMakerDiscards) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    // Reads away the messages that making the document caused, so that the later check sees only
    // what discarding sends.
    f.meldingen();
    // Someone else's attempt gives false, not an error text, and the document stays, as the next
    // request shows by opening it.
    EXPECT_EQ(f.vraag("factuur_weggooien", {{"cardsHandle", h}}, NL, &f.ander), false);
    // This also takes the edit lock for s1, which the discard below has to clear along with the
    // document.
    EXPECT_EQ(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}).contains("kop"), true);
    EXPECT_EQ(f.vraag("factuur_weggooien", {{"cardsHandle", h}}), true);
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["klant",1,false]])"));
    EXPECT_EQ(f.vraag("factuur_weggooien", {{"cardsHandle", h}}), false);
    // the edit lock went with it
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, EN, &f.ander).is_string());
    // Closing a document that is already gone is no error, so an editor may close after
    // discarding.
    EXPECT_EQ(f.vraag("factuur_sluit", {{"cardsHandle", h}}), nullptr);
}

TEST(Openen, EditLockAndAnswer) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    // The save ends the creation: from here the head shows the stored status 0 instead of -1.
    ASSERT_TRUE(f.opslaan(h, {regel(2, 50)}).is_object());
    Json a = f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
    ASSERT_TRUE(a.is_object()) << a;
    // On a non-const Json, operator[] gives null for an absent key too, so this holds whether the
    // key is null or left out.
    EXPECT_EQ(a["nietBewerkbaar"], nullptr);
    EXPECT_TRUE(a["btwKeuzes"].is_object());
    EXPECT_EQ(a["kop"]["CardStatus"], 0);
    EXPECT_EQ(a["berekend"], Json::parse(R"({"aantal":1,"excl":100.0,"incl":121.0})"));
    EXPECT_EQ(a["controle"], "klopt");
    EXPECT_EQ(a["btw"][0]["naam"], "21 %");
    EXPECT_EQ(a["regels"]["columns"].size(), 25u);
    EXPECT_EQ(a["termijn"]["aantal"], 0);
    EXPECT_EQ(a["voorschot"], nullptr);
    EXPECT_EQ(a["versie"].get<std::string>().size(), 16u);
    // The lock belongs to a session, and the refusal names its holder. Closing by that holder, at
    // the end of this test, frees the document for the other session.
    EXPECT_EQ(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, EN, &f.ander),
              "This document is being edited by Anna. Please try again later.");
    EXPECT_EQ(f.vraag("factuur", {{"cardsHandle", 999}}, EN), "This document no longer exists.");
    EXPECT_EQ(f.vraag("factuur", Json::object()), "cardsHandle ontbreekt");
    // a failed load with bewerken leaves no lock behind
    EXPECT_EQ(f.vraag("factuur", {{"cardsHandle", 999}, {"bewerken", true}}, EN, &f.ander), "This document no longer exists.");
    f.vraag("factuur_sluit", {{"cardsHandle", h}});
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, EN, &f.ander).is_object());
}

TEST(Lijsten, AreTablesOfTheirKind) {
    VerkoopFrame f;
    f.klant(1);
    // One document of each kind, so every list below must show exactly one row. Only the quote
    // gets saved, which leaves the order in creation with status -1.
    std::int64_t offerte = f.nieuw(1, 1), order = f.nieuw(1, 4), concept_ = f.nieuw(1, 3);
    ASSERT_TRUE(f.opslaan(offerte, {regel(1, 10)}).is_object());
    Json o = f.vraag("offertes", nullptr);
    ASSERT_TRUE(o.contains("rows")) << o;
    ASSERT_EQ(o["rows"].size(), 1u);
    EXPECT_EQ(o["columns"][0], "CardsHandle");
    EXPECT_EQ(o["rows"][0][0], offerte);
    Json r = f.vraag("orders", nullptr);
    ASSERT_EQ(r["rows"].size(), 1u);
    EXPECT_EQ(r["rows"][0][0], order);
    // Cells are addressed by position, here the status text and then the status number, so a
    // column put in earlier in the query shifts these checks.
    EXPECT_EQ(r["rows"][0][6], "In de maak");
    EXPECT_EQ(r["rows"][0][7], -1);
    Json c = f.vraag("concepten", nullptr);
    ASSERT_EQ(c["rows"].size(), 1u);
    EXPECT_EQ(c["rows"][0][0], concept_);
    EXPECT_EQ(c["columns"].size(), 25u);
    // instalments: one of two invoiced; the invoice knows its place
    std::int64_t termijnfactuur = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(termijnfactuur, {regel(1, 5)}).is_object());
    // Only the first instalment points to an invoice; the second has NULL there, which makes the
    // quote's progress "1/2". The due date in the past makes the same row count as overdue.
    f.sql(fmt::format("INSERT INTO termijnen (CardsHandle, Volgorde, Soort, Waarde, FactuurCardsHandle) VALUES "
                      "({0}, 1, 'percentage', 50, {1}), ({0}, 2, 'rest', NULL, NULL);"
                      "UPDATE cards SET VervalDatum = '2000-01-01' WHERE CardsHandle = {0}",
                      offerte, termijnfactuur));
    o = f.vraag("offertes", nullptr);
    EXPECT_EQ(o["rows"][0][21], "1/2");
    EXPECT_EQ(o["rows"][0][12], 1);  // IsVerlopen
    // The same link read from both ends: the invoice gives the instalment's kind and the quote's
    // number, the quote gives the number of its instalments, 2.
    Json t = f.vraag("factuur", {{"cardsHandle", termijnfactuur}})["termijn"];
    EXPECT_EQ(t["soort"], "percentage");
    EXPECT_EQ(t["bron"], f.waarde(fmt::format("SELECT FullCardID FROM cards WHERE CardsHandle = {}", offerte)));
    EXPECT_EQ(f.vraag("factuur", {{"cardsHandle", offerte}})["termijn"]["aantal"], 2);
    Json fl = f.vraag("facturen", {{"klantId", 1}});
    EXPECT_EQ(fl["columns"].size(), 30u);
    EXPECT_EQ(fl["columns"].back(), "PeppolReden");
    // Unlike the lists of quotes, orders and drafts, which take no arguments above, this one needs
    // a customer.
    EXPECT_EQ(f.vraag("facturen", Json::object()), "klantId ontbreekt");
}
