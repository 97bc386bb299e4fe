// Saving documents under edit locks and version stamps, credit notes and advances.
#include <gtest/gtest.h>

#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoopframe.h"

using namespace vz;
using namespace vz::test;

namespace {

// Builds a line without a `uniquePk`, so the save treats it as new. With the default 21 percent,
// regel(1, 100) comes to 121.0 including tax, the total that several tests expect; the tests about
// caps and partial credits pass 0 to keep both totals equal.
Json regel(double aantal, double prijs, double pct = 21) {
    return Json{{"hoeveelheid", aantal}, {"prijs", prijs}, {"pct", pct}, {"omschrijving", "Werk"}};
}

// The stored lines sent back unchanged, as the editor does for lines nobody touched.
Json bewaarde_regels(VerkoopFrame& f, std::int64_t h) {
    Json doc = f.vraag("factuur", {{"cardsHandle", h}});
    Json uit = Json::array();
    // Position 0 of a stored row is its key. A line sent with nothing but that key keeps its
    // stored amounts, which is how a credit note saved from this list still totals -121.0.
    for (const auto& r : doc["regels"]["rows"]) uit.push_back(Json{{"uniquePk", r[0]}});
    return uit;
}

}  // namespace

TEST(Opslaan, RefusalsBeforeWriting) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    EXPECT_EQ(f.opslaan(h, Json::array()),
              "Een factuur zonder regels wordt niet bewaard: voeg een regel toe. Annuleren gooit hem weg.");
    EXPECT_EQ(f.opslaan(h, Json::array(), Json::object(), EN),
              "An invoice without lines is not saved: add a line. Cancel discards it.");
    // "2024-02-30" has the right shape but names no existing day, so a check of the pattern alone
    // would let it through. The empty string is refused as well: opslaan fills in the stored date
    // only when the `datum` key is absent, not when it is blank.
    for (const char* datum : {"2024-2-3", "2024-02-30", ""})
        EXPECT_EQ(f.opslaan(h, {regel(1, 1)}, {{"datum", datum}}), "Vul een geldige factuurdatum in.") << datum;
    Json lever = regel(1, 1);
    lever["datumLevering"] = "morgen";
    // Messages count lines from 1, so the bad delivery date at index 1 is reported as "Regel 2".
    // The valid line before it shows that each line's own position is named.
    EXPECT_EQ(f.opslaan(h, {regel(1, 1), lever}), "Regel 2: de leverdatum is geen geldige datum.");

    // A due date of only spaces is not an error like a bad invoice date: it is stored as NULL.
    // This is also the first save to succeed, and with it the row in cardsindemaak disappears, so
    // the document is no longer in creation.
    Json ok = f.opslaan(h, {regel(1, 100)}, {{"datum", "2024-02-03"}, {"vervaldatum", "   "}});
    ASSERT_TRUE(ok.is_object()) << ok;
    EXPECT_EQ(ok["incl"], 121.0);
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardDatum || '/' || IFNULL(VervalDatum, 'NULL') FROM cards WHERE CardsHandle = {}", h)),
              "2024-02-03/NULL");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardsindemaak"), "0");

    // a stale stamp is refused, also when the lines are the same
    Json open = f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
    // The write bypasses the dispatcher and comes after `open` was read, so the stamp in
    // `open["versie"]` is now old. The lines sent below are unchanged, which leaves the stamp as
    // the only ground for refusal.
    f.sql(fmt::format("UPDATE cards SET KenmerkOpdrachtgever = 'x' WHERE CardsHandle = {}", h));
    Json stale = f.vraag("factuur_opslaan", {{"cardsHandle", h}, {"versie", open["versie"]},
                                             {"kop", {{"datum", "2024-02-03"}}}, {"regels", bewaarde_regels(f, h)}});
    // Only the 39 characters up to and including "door" are compared. Had the save been accepted,
    // the answer would be an object and get<std::string>() would throw.
    EXPECT_EQ(stale.get<std::string>().substr(0, 39), "Dit document is intussen gewijzigd door");
    // without a stamp the check is skipped; another session's edit lock refuses before it
    EXPECT_EQ(f.vraag("factuur_opslaan", {{"cardsHandle", h}, {"kop", {{"datum", "2024-02-03"}}}, {"regels", Json::array()}},
                      NL, &f.ander),
              "Dit document wordt nu bewerkt door Anna; opslaan kan pas als die klaar is.");
    Json zonder = f.vraag("factuur_opslaan", {{"cardsHandle", h}, {"kop", {{"datum", "2024-02-03"}}},
                                              {"regels", bewaarde_regels(f, h)}});
    EXPECT_TRUE(zonder.is_object()) << zonder;
}

TEST(Opslaan, TotalsEqualTheEditorsAndNoticesFollow) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    // The amounts are chosen not to land on whole cents: 3 x 19.99 less 12.5 percent is 52.47375,
    // and 7 x 0.333 is 2.331. A negative quantity and three tax rates are mixed in, so a save that
    // rounded at another point than factuur_reken could give other totals.
    Json regels = {regel(3, 19.99), regel(-1, 5.55, 9), regel(7, 0.333, 0)};
    regels[0]["korting"] = 12.5;
    Json kop = {{"datum", "2026-03-01"}, {"factuurkorting", 2.5}};
    Json reken = f.vraag("factuur_reken", {{"cardsHandle", h}, {"kop", kop}, {"regels", regels}});
    ASSERT_TRUE(reken.is_object()) << reken;
    // Reading the notices also empties them. Without this call the comparison after the save would
    // include those from creating the document.
    f.meldingen();
    Json a = f.opslaan(h, regels, kop);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["excl"], reken["totalen"]["excl"]);
    EXPECT_EQ(a["incl"], reken["totalen"]["incl"]);
    EXPECT_EQ(a["regels"], 3);
    EXPECT_EQ(a["weg"], 0);
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{0},false],["klant",1,false]])", h)));
    Json doc = f.vraag("factuur", {{"cardsHandle", h}});
    // Three figures have to agree here: the total stored on the card, the total computed again
    // when the document is read, and the one the editor was shown before saving.
    EXPECT_EQ(doc["controle"], "klopt");
    EXPECT_EQ(doc["kop"]["TotaalBedragInclBTW"], reken["totalen"]["incl"]);
    EXPECT_EQ(doc["berekend"]["incl"], reken["totalen"]["incl"]);
    // the lock is gone after the save; removing a line counts it
    Json twee = bewaarde_regels(f, h);
    // Leaves out the middle line, the one at 9 percent. The save takes a stored line whose key is
    // not sent as removed and reports it in `weg`, so a caller must send back the lines it wants
    // to keep.
    twee.erase(1);
    Json b = f.vraag("factuur_opslaan", {{"cardsHandle", h}, {"kop", kop}, {"regels", twee}}, NL, &f.ander);
    ASSERT_TRUE(b.is_object()) << b;
    EXPECT_EQ(b["weg"], 1);
}

TEST(Opslaan, HalfWayFailureLeavesTheDocumentAsItWas) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    // The trigger lets the line with SortOrder 1 in and aborts on the second, so the save fails
    // after it has already written something. Header, lines and the in-creation row must then all
    // be as before, which takes one transaction around the whole save.
    f.sql("CREATE TRIGGER kapot BEFORE INSERT ON cardlines WHEN NEW.SortOrder = 2 BEGIN SELECT RAISE(ABORT, 'kapot'); END");
    const std::string voor = f.waarde(fmt::format("SELECT CardDatum || TotaalBedragInclBTW || GewijzigdDoor FROM cards WHERE CardsHandle = {}", h));
    EXPECT_EQ(f.opslaan(h, {regel(1, 10), regel(1, 20)}, {{"datum", "2020-01-01"}}), "Regel 2 opslaan: kapot");
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardDatum || TotaalBedragInclBTW || GewijzigdDoor FROM cards WHERE CardsHandle = {}", h)), voor);
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardlines"), "0");
    // The document is still in creation after the failure, so it can be saved again or discarded.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardsindemaak"), "1");
}

TEST(Opslaan, SentInvoicesAndSources) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(h, {regel(1, 10)}).is_object());
    f.rij("cardactionlog", {{"CardsHandle", h}, {"Category", 6}, {"EventDate", "2026-01-01"}});
    const std::string verstuurd =
        "Deze factuur is al verstuurd (afgedrukt, pdf, e-mail of PEPPOL) en kan niet meer gewijzigd worden. Maak een "
        "creditfactuur (knop Crediteren).";
    // Opening a sent invoice for editing still answers with an object that carries the reason in
    // `nietBewerkbaar`. The helper therefore goes on to the save request, and the refusal compared
    // here is the save's own.
    EXPECT_EQ(f.opslaan(h, bewaarde_regels(f, h)), verstuurd);
    EXPECT_EQ(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}})["nietBewerkbaar"], verstuurd);
    f.config({{"IsAllowCardsEdit", 1}});
    EXPECT_TRUE(f.opslaan(h, bewaarde_regels(f, h)).is_object());

    // quote -> order confirmation -> invoice, and a draft -> invoice / quote
    std::int64_t offerte = f.nieuw(1, 1);
    ASSERT_TRUE(f.opslaan(offerte, {regel(1, 10)}).is_object());
    // Makes a document of kind `soort` and links it to its source in both tables, cardsindemaak
    // and cards, before saving. The source gets its new status with that save; the answer names
    // the source in `uitOfferte`.
    auto van = [&](std::int64_t bron, int soort) {
        std::int64_t n = f.nieuw(1, soort);
        f.sql(fmt::format("UPDATE cardsindemaak SET UitOfferte = {0} WHERE CardsHandle = {1};"
                          "UPDATE cards SET CardsHandleToOfferte = {0} WHERE CardsHandle = {1}",
                          bron, n));
        Json a = f.opslaan(n, {regel(1, 10)});
        EXPECT_EQ(a["uitOfferte"], bron) << a;
        return n;
    };
    auto status = [&](std::int64_t x) { return f.waarde(fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", x)); };
    std::int64_t order = van(offerte, 4);
    // The status a source gets depends on what was made from it: a quote turned into an order
    // confirmation gets 15, an order or draft turned into an invoice gets 14, and a draft turned
    // into a quote gets 2.
    EXPECT_EQ(status(offerte), "15");
    van(order, 0);
    EXPECT_EQ(status(order), "14");
    std::int64_t concept1 = f.nieuw(1, 3), concept2 = f.nieuw(1, 3);
    ASSERT_TRUE(f.opslaan(concept1, {regel(1, 1)}).is_object());
    ASSERT_TRUE(f.opslaan(concept2, {regel(1, 1)}).is_object());
    van(concept1, 0);
    van(concept2, 1);
    EXPECT_EQ(status(concept1), "14");
    EXPECT_EQ(status(concept2), "2");
    Json c = f.vraag("concepten", nullptr);
    // One draft ended at status 14 and the other at 2, and the list must flag both as converted.
    for (const auto& r : c["rows"]) EXPECT_EQ(r[18], 1) << r;  // IsOmgezet
    Json o = f.vraag("offertes", nullptr);
    for (const auto& r : o["rows"])
        if (r[0] == offerte) {
            EXPECT_EQ(r[19], f.waarde(fmt::format("SELECT FullCardID FROM cards WHERE CardsHandle = {}", order)));
        }
}

TEST(Voorschot, RoundedBeforeTheTotalsAndCapped) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    // factuur_nieuw made an ordinary invoice, so the flag is set directly. It has to be there
    // before opslaan opens the document, since the advance rules below apply to the stored card.
    f.sql(fmt::format("UPDATE cards SET IsVoorschotNota = 1 WHERE CardsHandle = {}", h));
    EXPECT_EQ(f.opslaan(h, {regel(1, 1000, 0)}, {{"voorschotWaarde", 100.01}, {"voorschotIsBedrag", false}}),
              "Het voorschot kan niet meer dan 100 % zijn.");
    // A percentage is capped at 100, an amount at the total of the work, so one cent over 1000.00
    // is enough to be refused. The figures keep a decimal comma in the English text too.
    EXPECT_EQ(f.opslaan(h, {regel(1, 1000, 0)}, {{"voorschotWaarde", 1000.01}, {"voorschotIsBedrag", true}}, EN),
              "The advance (1000,01) is higher than the total of the work (1000,00).");
    EXPECT_EQ(f.opslaan(h, {regel(1, 1000, 0)}, {{"voorschotWaarde", 0}}),
              "Vul het voorschot in: een percentage of een bedrag groter dan 0.");
    // The order of rounding shows in the result: 33.333 becomes 33.33, and 33.33 percent of
    // 1000.00 is 333.30. Charging the unrounded percentage would give 333.33, which the stored
    // value could not reproduce.
    Json a = f.opslaan(h, {regel(1, 1000, 0)}, {{"voorschotWaarde", 33.333}, {"voorschotIsBedrag", false}});
    ASSERT_TRUE(a.is_object()) << a;
    // 33.33 % is stored, and 33.33 % is what is charged
    EXPECT_EQ(a["excl"], 333.3);
    EXPECT_EQ(f.waarde(fmt::format("SELECT VoorschotValue || '/' || TotaalBedragExclBTW FROM cards WHERE CardsHandle = {}", h)),
              "33.33/333.3");
    Json doc = f.vraag("factuur", {{"cardsHandle", h}});
    // `excl` is the part charged now and `werkExcl` the full value of the lines, so reading an
    // advance invoice gives both.
    EXPECT_EQ(doc["voorschot"]["excl"], 333.3);
    EXPECT_EQ(doc["voorschot"]["werkExcl"], 1000.0);
    EXPECT_EQ(doc["controle"], "klopt");
}

TEST(Credit, WholeInvoiceSetsItToCredited) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(h, {regel(1, 100)}).is_object());
    f.meldingen();
    Json c = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
    ASSERT_TRUE(c.is_object()) << c;
    const std::int64_t credit = c["cardsHandle"];
    EXPECT_EQ(c["regels"], 1);
    EXPECT_EQ(c["klantId"], 1);
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",1,false]])", credit)));
    // Before it is ever saved, the credit note already has the negated total and status 4. The
    // last 1 is the outcome of `MasterID > 1`: the copy has a MasterID of its own instead of a low
    // fixed one.
    EXPECT_EQ(f.waarde(fmt::format("SELECT TotaalBedragInclBTW || '/' || CardStatus || '/' || (MasterID > {0}) FROM cards "
                                   "WHERE CardsHandle = {1}", 1, credit)),
              "-121.0/4/1");
    // the invoice is locked for its crediting session
    EXPECT_EQ(f.vraag("factuur_crediteren", {{"cardsHandle", h}}, EN, &f.ander),
              "This invoice is being edited by Anna. Please try again later.");
    Json doc = f.vraag("factuur", {{"cardsHandle", credit}});
    EXPECT_EQ(doc["kop"]["IsCredit"], 1);
    EXPECT_EQ(doc["kop"]["CardTypeText"], "Creditfactuur");
    Json a = f.opslaan(credit, bewaarde_regels(f, credit));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["creditVan"], h);
    EXPECT_EQ(a["incl"], -121.0);
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", h)), "4");
    // Crediting the full 121.00 only sets the invoice to status 4. A payment row is written just
    // when a part is credited.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardpayments"), "0");
    EXPECT_EQ(f.vraag("factuur_crediteren", {{"cardsHandle", h}}),
              "Deze factuur is al gecrediteerd, of is zelf een creditfactuur.");
    EXPECT_EQ(f.opslaan(credit, bewaarde_regels(f, credit)),
              "Een creditfactuur of een gecrediteerde factuur kan niet meer gewijzigd worden.");
    // and the lock on the invoice went with the save
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, NL, &f.ander).is_object());
}

TEST(Credit, PartsAndTooMuch) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(h, {regel(1, 50, 0), regel(1, 50, 0)}).is_object());
    Json c = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
    std::int64_t credit = c["cardsHandle"];
    Json een = bewaarde_regels(f, credit);
    // Dropping one of two lines of 50.00 leaves a credit of 50.00 on an invoice of 100.00. That
    // part is booked as a payment of the kind CREDITFACTUUR pointing to the credit note, and the
    // invoice keeps status 0.
    een.erase(1);
    ASSERT_TRUE(f.opslaan(credit, een).is_object());
    EXPECT_EQ(f.waarde("SELECT BedragVoldaan || '/' || BedragVoldaanVia || '/' || CreditCardsHandle FROM cardpayments"),
              fmt::format("50.0/CREDITFACTUUR/{}", credit));
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", h)), "0");

    // 50.01 against the 50.00 still open
    Json c2 = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
    ASSERT_TRUE(c2.is_object()) << c2;
    std::int64_t credit2 = c2["cardsHandle"];
    Json r = bewaarde_regels(f, credit2);
    // With `herrekenen` the values sent replace the stored ones of that key, which gives a total
    // of -50.01. The invoice has 100.00 - 50.00 = 50.00 left, so it is refused by one cent.
    Json te_veel = Json::array({Json{{"uniquePk", r[0]["uniquePk"]}, {"herrekenen", true}, {"hoeveelheid", -1},
                                     {"prijs", 50.01}, {"pct", 0}}});
    EXPECT_EQ(f.opslaan(credit2, te_veel, Json::object(), EN),
              "The credit note (50,01) is higher than what can still be credited on the invoice (50,00).");
    Json positief = Json::array({Json{{"uniquePk", r[0]["uniquePk"]}, {"herrekenen", true}, {"hoeveelheid", 1},
                                      {"prijs", 50}, {"pct", 0}}});
    EXPECT_EQ(f.opslaan(credit2, positief),
              "Een creditfactuur heeft een negatief totaal. Laat de aantallen negatief, of haal regels weg om een deel "
              "te crediteren.");
    EXPECT_EQ(f.waarde(fmt::format("SELECT COUNT(*) FROM cardsindemaak WHERE CardsHandle = {}", credit2)), "1");
    // Sending only the key brings back the stored -50.00, exactly what is left. Reaching the limit
    // is allowed, and because both credit notes together now cover 100.00 the invoice goes to
    // status 4. The refused attempts before it changed nothing in the credit note.
    Json rest = Json::array({Json{{"uniquePk", r[0]["uniquePk"]}}});
    ASSERT_TRUE(f.opslaan(credit2, rest).is_object());
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", h)), "4");
}

TEST(Credit, RefusedKindsAndAnAmountAdvance) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t offerte = f.nieuw(1, 1), onaf = f.nieuw(1);
    EXPECT_EQ(f.vraag("factuur_crediteren", {{"cardsHandle", offerte}}), "Alleen een factuur kan gecrediteerd worden.");
    EXPECT_EQ(f.vraag("factuur_crediteren", {{"cardsHandle", onaf}}), "Deze factuur is nog niet opgeslagen.");
    // the refusal released the lock it took
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", offerte}, {"bewerken", true}}, NL, &f.ander).is_object());

    // An advance invoice of an amount: its credit note has a negative work total.
    std::int64_t v = f.nieuw(1);
    f.sql(fmt::format("UPDATE cards SET IsVoorschotNota = 1 WHERE CardsHandle = {}", v));
    ASSERT_TRUE(f.opslaan(v, {regel(1, 1000, 0)}, {{"voorschotWaarde", 300}, {"voorschotIsBedrag", true}}).is_object());
    Json c = f.vraag("factuur_crediteren", {{"cardsHandle", v}});
    ASSERT_TRUE(c.is_object()) << c;
    std::int64_t credit = c["cardsHandle"];
    // The advance is sent as a positive 300 while the copied lines add up to -1000. The cap on
    // advances has to compare sizes regardless of sign, or 300 would count as higher than the work
    // and the credit note could not be saved.
    Json a = f.opslaan(credit, bewaarde_regels(f, credit), {{"voorschotWaarde", 300}, {"voorschotIsBedrag", true}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardStatus FROM cards WHERE CardsHandle = {}", v)), "4");
}

TEST(Credit, DiscardingTheCreditNoteFreesTheInvoice) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(h, {regel(1, 100)}).is_object());
    Json c = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
    ASSERT_TRUE(c.is_object()) << c;
    // A string is a refusal and an object an opened document. The invoice stays locked as long as
    // its credit note is in creation, and discarding the note releases it.
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, NL, &f.ander).is_string());
    EXPECT_EQ(f.vraag("factuur_weggooien", {{"cardsHandle", c["cardsHandle"]}}), true);
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, NL, &f.ander).is_object());
    EXPECT_EQ(f.waarde(fmt::format("SELECT CardStatus || '/' || (SELECT COUNT(*) FROM cards) FROM cards WHERE CardsHandle = {}", h)),
              "0/1");
}

// A taken-over file may carry columns of any name; the copy quotes each one.
TEST(Credit, CopiesColumnsOfAnyName) {
    VerkoopFrame f;
    f.klant(1);
    std::int64_t h = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(h, {regel(1, 100)}).is_object());
    // Inside a quoted SQL name a doubled quote stands for one, so the second column is really
    // called x"; DROP TABLE klanten; --. A copy that put the name in its statement without
    // doubling the quote would end the name early and have the rest read as SQL. `Order` is a
    // keyword and needs its quotes as well.
    f.sql("ALTER TABLE cards ADD COLUMN \"Order\" TEXT; ALTER TABLE cardlines ADD COLUMN \"x\"\"; DROP TABLE klanten; --\" TEXT");
    f.sql(fmt::format("UPDATE cards SET \"Order\" = 'bewaard' WHERE CardsHandle = {0};"
                      "UPDATE cardlines SET \"x\"\"; DROP TABLE klanten; --\" = 'ook' WHERE CardsHandle = {0}",
                      h));
    Json c = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
    ASSERT_TRUE(c.is_object()) << c;
    EXPECT_EQ(f.waarde(fmt::format("SELECT \"Order\" FROM cards WHERE CardsHandle = {}", c["cardsHandle"].get<std::int64_t>())),
              "bewaard");
    EXPECT_EQ(f.waarde(fmt::format("SELECT \"x\"\"; DROP TABLE klanten; --\" FROM cardlines WHERE CardsHandle = {}",
                                   c["cardsHandle"].get<std::int64_t>())),
              "ook");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM klanten"), "1");
    // The copy gets keys of its own, so the key columns are left out of the copied list. Names are
    // matched with their exact case, which is why "cardshandle" stays, and the order of the others
    // is kept.
    EXPECT_EQ(sleutelkolommen_weglaten({"UniquePK", "CardsHandle", "cardshandle", "SortOrder"}),
              (std::vector<std::string>{"cardshandle", "SortOrder"}));
}
