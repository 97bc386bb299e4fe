// Deleting a saved invoice with its credit notes, through the dispatcher frame over a copy of
// a new database.
#include <gtest/gtest.h>

#include "documenthulp.h"

using namespace vz;
using namespace vz::test;

namespace {

// Two lines of 50.00 without tax by default, so a credit note that keeps one line credits exactly
// half. EXPECT is used because the ASSERT macros of GoogleTest work only in functions returning
// void.
std::int64_t factuur(VerkoopFrame& f, std::vector<Json> regels = {regel(1, 50, 0), regel(1, 50, 0)}) {
    const std::int64_t h = f.nieuw(1);
    Json a = f.opslaan(h, regels);
    EXPECT_TRUE(a.is_object()) << a;
    return h;
}

// A saved credit note of the invoice keeping the lines at the given positions.
std::int64_t credit(VerkoopFrame& f, std::int64_t h, std::vector<std::size_t> houden) {
    Json c = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
    EXPECT_TRUE(c.is_object()) << c;
    const std::int64_t ch = c["cardsHandle"];
    Json doc = f.vraag("factuur", {{"cardsHandle", ch}});
    std::vector<Json> regels;
    // The positions refer to the credit note's own rows. Lines left out here are dropped by the
    // save, so {0} turns a full credit into one of the first line only.
    for (auto i : houden) regels.push_back({{"uniquePk", doc["regels"]["rows"][i][0]}});
    Json a = f.opslaan(ch, regels);
    EXPECT_TRUE(a.is_object()) << a;
    return ch;
}

// Adds a bank row that is already matched to the document, so a test can see whether deleting that
// document sets the row back to `nieuw` and empties both links.
void bank(VerkoopFrame& f, const std::string& ref, std::int64_t h) {
    f.rij("banktransacties", {{"Referentie", ref}, {"Datum", "2026-01-02"}, {"Bedrag", 10.0}, {"Status", "verwerkt"},
                              {"CardsHandle", h}, {"BetalingID", 77}});
}

std::string nummer(VerkoopFrame& f, std::int64_t h) { return f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", h)); }

}  // namespace

TEST(Wissen, InvoiceWithTwoCreditNotesGoesWholeAndUnmatchesTheBank) {
    VerkoopFrame f;
    f.klant(1);
    // Needed because an invoice that has credit notes, or a newer invoice after it, can be deleted
    // only with this setting on.
    f.config({{"IsAllowCardsEdit", 1}});
    const std::int64_t h = factuur(f);
    // The first note credits 50.00 of the 100.00 and the second the rest, which brings the invoice
    // to status 4.
    const std::int64_t c1 = credit(f, h, {0}), c2 = credit(f, h, {0});
    EXPECT_EQ(f.waarde(q("SELECT CardStatus FROM cards WHERE CardsHandle = {}", h)), "4");
    const std::int64_t ander = factuur(f, {regel(1, 9, 0)});
    bank(f, "a", h);
    bank(f, "b", c1);
    bank(f, "c", ander);
    f.meldingen();

    // With `controle` the request only reports what would be deleted: no notices follow and all
    // four cards are still there. The list puts the credit notes before the invoice, the same
    // order as the real deletion.
    Json controle = f.vraag("factuur_wissen", {{"cardsHandle", h}, {"controle", true}});
    ASSERT_TRUE(controle.is_object()) << controle;
    EXPECT_EQ(controle["gewist"], Json::array({c1, c2, h}));
    EXPECT_EQ(controle["credits"], Json::array({nummer(f, c1), nummer(f, c2)}));
    EXPECT_EQ(controle["isCredit"], false);
    EXPECT_EQ(controle["origineel"], nullptr);
    EXPECT_EQ(f.meldingen(), Json::array());
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cards"), "4");

    // another session editing one of the credit notes blocks it
    ASSERT_TRUE(f.vraag("factuur", {{"cardsHandle", c2}, {"bewerken", true}}, NL, &f.ander).is_object());
    // Bert is editing c2 and not the invoice, but the documents go together, so a lock held by
    // someone else on one of them stops the deletion of them all.
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", h}}, EN),
              "This invoice is being edited by Bert. Please try again later.");
    f.vraag("factuur_sluit", {{"cardsHandle", c2}}, NL, &f.ander);

    // Anna's own edit lock on the invoice does not stand in the way of her deleting it.
    ASSERT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}).is_object());
    Json a = f.vraag("factuur_wissen", {{"cardsHandle", h}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["gewist"], Json::array({c1, c2, h}));
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(
                                 R"([["factuur",{},false],["factuur",{},false],["factuur",{},false],["klant",1,false]])",
                                 c1, c2, h)));
    EXPECT_EQ(f.waarde("SELECT group_concat(CardsHandle) FROM cards"), std::to_string(ander));
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardlines WHERE CardsHandle <> " + std::to_string(ander)), "0");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardpayments"), "0");
    // The bank rows themselves stay, only unmatched, while the row of the other invoice keeps its
    // match. IFNULL is needed because joining with NULL in SQLite would make the whole text of
    // that row NULL.
    EXPECT_EQ(f.waarde("SELECT group_concat(Referentie || ':' || Status || ':' || IFNULL(CardsHandle, '-') || ':' || "
                       "IFNULL(BetalingID, '-'), ' ') FROM (SELECT * FROM banktransacties ORDER BY Referentie)"),
              fmt::format("a:nieuw:-:- b:nieuw:-:- c:verwerkt:{}:77", ander));
    // the caller's own lock went with it
    EXPECT_TRUE(f.vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}}, EN, &f.ander).is_string());
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", h}}, EN), "This invoice no longer exists.");
}

TEST(Wissen, OnlyTheNewestUnsentInvoice) {
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t oud = factuur(f), nieuw = factuur(f);
    const std::int64_t offerte = f.nieuw(1, 1);
    // Takes the quote out of creation, so that the refusal below is about its kind and not about
    // being unsaved.
    f.sql(q("DELETE FROM cardsindemaak WHERE CardsHandle = {}", offerte));
    const std::string niet_nieuwste =
        "Only the most recent invoice can be deleted. Create a credit note (Credit button), or turn on \"Sent invoices "
        "may be changed\" (Settings → Invoices and entry).";
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", offerte}}), "Alleen een factuur kan hier gewist worden.");
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", 999}}, EN), "This invoice no longer exists.");
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", oud}}, EN), niet_nieuwste);
    // a newer invoice still in creation, or a newer base invoice of a schedule, does not count
    const std::int64_t onaf = f.nieuw(1), basis = factuur(f);
    f.sql(q("UPDATE cards SET CardStatus = 5 WHERE CardsHandle = {}", basis));
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", onaf}}, EN),
              "This invoice has not been saved yet; Cancel discards it.");
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", basis}}),
              "Dit is de basisfactuur van een planning, geen echte factuur. Maak de factuur in Ingepland; die kun je "
              "versturen.");
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cards WHERE CardsHandle = {}", basis)), "1");
    // sent
    f.rij("cardactionlog", {{"CardsHandle", nieuw}, {"Category", 11}, {"EventDate", "2026-01-01"}});
    // The answer is about sending and not about being the newest, although `onaf` and `basis` were
    // made later. That shows neither of them counts as a newer invoice.
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", nieuw}}, EN),
              "This invoice has already been sent (printed, PDF, email or PEPPOL) and can no longer be deleted. Create "
              "a credit note (Credit button), or turn on \"Sent invoices may be changed\" (Settings → Invoices and "
              "entry).");
    // Without the log row the invoice is unsent again, so the next refusal can come only from the
    // credit note.
    f.sql(q("DELETE FROM cardactionlog WHERE CardsHandle = {}", nieuw));
    // an invoice with a credit note is never the newest
    const std::int64_t c = credit(f, nieuw, {0});
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", nieuw}}, EN), niet_nieuwste);
    // being credited again right now
    f.config({{"IsAllowCardsEdit", 1}});
    // The setting lifts the rule about the newest invoice, which leaves the unfinished credit note
    // as the reason. Anna started that note herself, so this is not a matter of another session's
    // lock.
    ASSERT_TRUE(f.vraag("factuur_crediteren", {{"cardsHandle", nieuw}}).is_object());
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", nieuw}}, EN),
              "A credit note or other document is being created from invoice " + nummer(f, nieuw) +
                  ". Save or cancel it first.");
    (void)c;
}

TEST(Wissen, CreditNotesGiveBackWhatTheyCredited) {
    VerkoopFrame f;
    f.klant(1);
    f.config({{"IsAllowCardsEdit", 1}});
    const std::int64_t h = factuur(f);
    const std::int64_t deel = credit(f, h, {0}), rest = credit(f, h, {0});
    // Credit notes have to be deleted in reverse order. `deel` was booked as a payment of 50.00
    // and `rest` closed the invoice with status 4; without `deel` the invoice would stay fully
    // credited with only half of it covered.
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", deel}}, EN),
              "Invoice " + nummer(f, h) +
                  " was fully credited after this credit note. First delete the credit note that credited the rest.");
    f.meldingen();
    Json a = f.vraag("factuur_wissen", {{"cardsHandle", rest}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["isCredit"], true);
    EXPECT_EQ(a["origineel"], nummer(f, h));
    EXPECT_EQ(a["credits"], Json::array());
    // The original invoice gets a notice too, since deleting `rest` puts it back from status 4 to
    // 0 and records who did that.
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},false],["factuur",{},false],["klant",1,false]])",
                                                     rest, h)));
    EXPECT_EQ(f.waarde(q("SELECT CardStatus || '/' || GewijzigdDoor FROM cards WHERE CardsHandle = {}", h)), "0/Anna");
    // the partial one was booked as a payment row: that row goes, the status stays
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cardpayments WHERE CardsHandle = {}", h)), "1");
    ASSERT_TRUE(f.vraag("factuur_wissen", {{"cardsHandle", deel}}).is_object());
    EXPECT_EQ(f.waarde(q("SELECT CardStatus || '/' || (SELECT COUNT(*) FROM cardpayments) FROM cards WHERE CardsHandle = {}", h)),
              "0/0");
}

TEST(Wissen, PaymentLinksDeductionsAndAFailingLastStatement) {
    VerkoopFrame f;
    f.klant(1);
    f.config({{"IsAllowCardsEdit", 1}});
    const std::int64_t h = factuur(f);
    const std::int64_t c = credit(f, h, {0});
    // The open link belongs to the credit note, yet it blocks deleting the invoice, because the
    // checks cover each document that would go along. The message names the credit note's number,
    // so the user knows which one to open.
    f.rij("betaallinks", {{"CardsHandle", c}, {"MollieID", "tr_1"}, {"Status", "open"}, {"Bedrag", 5.0}});
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", h}}, EN),
              "Invoice " + nummer(f, c) +
                  " still has an open Mollie payment link: the customer can still pay with it. Open the invoice and "
                  "withdraw the payment link first.");
    f.sql("UPDATE betaallinks SET Status = 'expired'");

    // deducted on another invoice
    const std::int64_t e = factuur(f, {regel(1, 200, 0)});
    // Makes the only line of `e` deduct invoice h. Deleting h would leave that line pointing to a
    // card that is gone, so the deduction has to be removed first.
    f.sql(q("UPDATE cardlines SET CardsHandleInMindering = {} WHERE CardsHandle = " + std::to_string(e), h));
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", h}}, EN),
              "Invoice " + nummer(f, h) + " has been deducted on invoice " + nummer(f, e) +
                  ". Remove that line there first, or delete invoice " + nummer(f, e) + " first.");
    f.sql("UPDATE cardlines SET CardsHandleInMindering = NULL");

    // the last delete fails: every row stays as it was
    bank(f, "a", c);
    // Fires only for the invoice's own card, which is deleted after its credit note. By then the
    // other rows have been changed, so an equal `stand` before and after proves that everything
    // was rolled back.
    f.sql(q("CREATE TRIGGER nee BEFORE DELETE ON cards WHEN OLD.CardsHandle = {} BEGIN SELECT RAISE(ABORT, 'nee'); END", h));
    const std::string stand = "SELECT (SELECT group_concat(CardsHandle || ':' || CardStatus) FROM cards) || '/' || "
                              "(SELECT COUNT(*) FROM cardlines) || '/' || (SELECT COUNT(*) FROM cardpayments) || '/' || "
                              "(SELECT Status || IFNULL(CardsHandle, '-') FROM banktransacties)";
    const std::string voor = f.waarde(stand);
    EXPECT_EQ(f.vraag("factuur_wissen", {{"cardsHandle", h}}), "nee");
    EXPECT_EQ(f.waarde(stand), voor);
    // The failed request must also close its transaction: SQLite cannot begin one inside another,
    // so a later request on this connection would fail.
    EXPECT_FALSE(f.staat->db.in_transactie());
}
