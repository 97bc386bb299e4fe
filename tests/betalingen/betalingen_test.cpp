// Payments through the dispatcher frame, on a copy of a new database.
#include "betalingen/betalingen.h"

#include <thread>

#include <gtest/gtest.h>

#include "armframe.h"
#include "betalingen/datum.h"
#include "opwaardering/aanvullen.h"
#include "schemavrij.h"

using namespace vz;

namespace {

// Customer 7 and its documents: kind 0 is an invoice.
struct Frame : vz::test::ArmFrame {
    // The company name is left empty on purpose: the overview test expects "Jan Jansen", so the
    // customer's name has to come from VolledigeNaam.
    Frame()
        : ArmFrame([](vz::test::TestDb& t) {
              t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
              t.rij("klanten", {{"KlantID", 7}, {"Bedrijfsnaam", ""}, {"VolledigeNaam", "Jan Jansen"}});
          }) {}
    // One number h fills the handle, MasterID and CardID, and gives the invoice number "F-h". The
    // fixed date 2024-05-01 comes back in the overview test. Kind 1 is a quote; status 4 is
    // credited and 10 reminded.
    void document(std::int64_t h, double totaal, std::int64_t soort = 0, std::int64_t status = 0) {
        rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", 7}, {"CompanyID", 1}, {"CardType", soort},
                      {"CardStatus", status}, {"CardID", h}, {"FullCardID", "F-" + std::to_string(h)},
                      {"CardDatum", "2024-05-01"}, {"TotaalBedragInclBTW", totaal}});
    }
};

}  // namespace

TEST(Betalingen, BedragenTegenHonderdOpen) {
    struct G {
        Json bedrag;  // null: no bedrag
        double totaal;
        std::string fout;  // empty: registered
        double opgeslagen;
    };
    // Amounts are compared after rounding to cents, not as typed. 99.996 becomes 100.00 and just
    // fits, 100.005 becomes 100.01 and is one cent too much, and 0.004 becomes 0.00 and counts as
    // no amount. Text and booleans are refused, not converted. Without an amount the whole open
    // sum is taken as it stands, so 100.004 keeps its third decimal.
    const G gevallen[] = {
        {99.996, 100.00, "", 100.00},
        {100.01, 100.00, "The amount is higher than what is still outstanding.", 0},
        {0.004, 100.00, "Enter an amount greater than 0.", 0},
        {-5, 100.00, "Enter an amount greater than 0.", 0},
        {"12,50", 100.00, "Invalid amount.", 0},
        {true, 100.00, "Invalid amount.", 0},
        {nullptr, 100.004, "", 100.004},
        {40, 100.00, "", 40.00},
        {12.345, 100.00, "", 12.35},
        {100.005, 100.00, "The amount is higher than what is still outstanding.", 0},
    };
    for (const auto& g : gevallen) {
        // A new database for each row; otherwise the payment of one row would lower the open
        // amount of the next.
        Frame f;
        f.document(1, g.totaal);
        Json args = {{"cardsHandle", 1}, {"datum", "2024-06-01"}};
        // The key is left out altogether, because a missing amount is the case under test, not a
        // null one.
        if (!g.bedrag.is_null()) args["bedrag"] = g.bedrag;
        Json a = f.vraag("betaling_registreren", args);
        if (!g.fout.empty()) {
            // A refusal comes back as a bare JSON string and a success as an object; the other
            // tests tell the two apart in the same way.
            EXPECT_EQ(a, g.fout) << g.bedrag;
            EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardpayments"), "0");
            EXPECT_EQ(f.meldingen(), Json::array()) << "no notice after a refusal";
            continue;
        }
        // ASSERT ends the test here, because the lines below index into the answer as an object.
        ASSERT_TRUE(a.is_object()) << g.bedrag << " " << a;
        ASSERT_EQ(a["betalingen"].size(), 1u);
        EXPECT_DOUBLE_EQ(a["betalingen"][0]["bedrag"].get<double>(), g.opgeslagen) << g.bedrag;
        bool vol = g.opgeslagen == g.totaal || g.bedrag == 99.996;
        // Status 1 means paid in full and 9 partly paid: 40 of 100.00 gives 9, while 100.004 of
        // 100.004 gives 1.
        EXPECT_EQ(a["factuur"]["status"], vol ? 1 : 9) << g.bedrag;
        if (vol) {
            EXPECT_EQ(a["factuur"]["openstaand"], 0) << g.bedrag;
        }
    }
    // In Dutch.
    Frame f;
    f.document(1, 100);
    // The third argument picks the language of the message; the rule and the amount are those of
    // the second row above.
    EXPECT_EQ(f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 100.01}}, NL),
              "Het bedrag is hoger dan wat er nog openstaat.");
}

TEST(Betalingen, Datums) {
    struct G {
        Json datum;  // null: missing
        std::string uit;  // "fout", "vandaag" or the stored date
    };
    // A date that is present but unreadable is refused, while an empty, blank, missing or non-text
    // one falls back to today. Surrounding spaces and single digits are accepted here: " 2024-2-9
    // " is stored as 2024-02-09, although datum_lezen on its own refuses the spaces.
    const G gevallen[] = {{"31-12-2024", "fout"}, {"2024-02-30", "fout"},     {"", "vandaag"},
                          {"   ", "vandaag"},     {nullptr, "vandaag"},       {12, "vandaag"},
                          {" 2024-2-9 ", "2024-02-09"}, {"2024-02-29", "2024-02-29"}};
    for (const auto& g : gevallen) {
        Frame f;
        f.document(1, 100);
        Json args = {{"cardsHandle", 1}, {"bedrag", 10}};
        if (!g.datum.is_null()) args["datum"] = g.datum;
        Json a = f.vraag("betaling_registreren", args);
        if (g.uit == "fout") {
            EXPECT_EQ(a, "Invalid payment date.") << g.datum;
            continue;
        }
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["betalingen"][0]["datum"], g.uit == "vandaag" ? vandaag_lokaal() : g.uit) << g.datum;
    }
}

TEST(Betalingen, BetaalwijzeEnStandaard) {
    Frame f;
    f.document(1, 1000);
    auto standaard = [&] { return f.waarde("SELECT Naam FROM betaalwijzen WHERE IsStandaard = 1"); };
    ASSERT_EQ(standaard(), "Bank");  // the new database's default
    // Kas becomes the default first, so that the next payment can show the default moving back to
    // Bank. Clearing all rows before setting one keeps a single default.
    f.sql("UPDATE betaalwijzen SET IsStandaard = 0; UPDATE betaalwijzen SET IsStandaard = 1 WHERE Naam = 'Kas'");

    // The method is matched without its spaces and without regard to case, so " bank " finds the
    // existing Bank. The list keeps its three names instead of gaining a fourth, and the method
    // used becomes the new default.
    Json a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 1}, {"via", " bank "}});
    ASSERT_TRUE(a.is_object()) << a;
    // The payments here are all registered without a date and so get today's; with equal dates the
    // id decides, which puts the newest last.
    EXPECT_EQ(a["betalingen"].back()["via"], "Bank");
    EXPECT_EQ(a["standaard"], "Bank");
    EXPECT_EQ(a["wijzen"], Json({"Bank", "Kas", "Pin"}));

    std::string lang(51, 'x');
    // Names and default flags in one string, taken before the refusal: a method that is too long
    // must neither be added nor shift the default.
    std::string tabel = f.waarde("SELECT group_concat(Naam || IsStandaard) FROM betaalwijzen");
    EXPECT_EQ(f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 1}, {"via", lang}}),
              "\"Paid via\" is at most 50 characters.");
    EXPECT_EQ(f.waarde("SELECT group_concat(Naam || IsStandaard) FROM betaalwijzen"), tabel);
    // 50 characters counted as characters, not bytes.
    std::string vijftig;
    // In UTF-8 this letter takes two bytes, so the name is 50 characters but 100 bytes; a limit
    // counted in bytes would refuse it.
    for (int i = 0; i < 50; ++i) vijftig += "é";
    a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 1}, {"via", vijftig}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["standaard"], vijftig);

    // An empty string is a choice, namely no method, and is stored as such. Leaving the key out,
    // as further down, asks for the default.
    a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 1}, {"via", ""}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["betalingen"].back()["via"], "");
    EXPECT_EQ(a["standaard"], vijftig) << "an empty method leaves the default alone";

    a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["betalingen"].back()["via"], vijftig) << "a missing method is the default";

    // With no methods left there is no default to fall back on: the payment is stored with an
    // empty method and the default is reported as null.
    f.sql("DELETE FROM betaalwijzen");
    a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["betalingen"].back()["via"], "");
    EXPECT_EQ(a["standaard"], nullptr);

    // Opening makes the table again when it is gone, without rows.
    f.sql("DROP TABLE betaalwijzen");
    {
        // The guard lives only inside this block, so it is gone again before the next command
        // runs.
        vz::test::SchemaVrij vrij(f.staat->db);
        ASSERT_TRUE(vz::schema_aanvullen(f.staat->db));
    }
    a = f.vraag("betalingen", {{"cardsHandle", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    // The table is back but Bank, Kas and Pin are not; the command has to cope with an empty list.
    EXPECT_EQ(a["wijzen"], Json::array());
}

TEST(Betalingen, NietBetaalbaar) {
    Frame f;
    f.document(1, 100, 1);  // a quote
    // Status 4 marks the invoice as credited.
    f.document(2, 100, 0, 4);
    f.document(3, 100);
    // A total of zero leaves nothing open, which gives the same refusal as an invoice that has
    // been paid.
    f.document(4, 0);
    // A row in this table marks invoice 3 as still being made, whatever its own status says.
    f.sql("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (3, 's2', '2024-05-01 10:00:00')");
    struct G {
        std::int64_t handle;
        const char* reden;
    };
    const G gevallen[] = {{1, "Payments belong to an invoice."},
                          {2, "This invoice has been credited."},
                          {3, "This invoice is still being created; save it first."},
                          {4, "This invoice has already been paid in full."}};
    for (const auto& g : gevallen) {
        // No amount or date is sent, so the refusal can only come from the invoice itself.
        EXPECT_EQ(f.vraag("betaling_registreren", {{"cardsHandle", g.handle}}), g.reden) << g.handle;
        // Viewing still works for these invoices: betalingen answers with an object and gives the
        // reason in nietBetaalbaar, word for word the refusal above.
        Json o = f.vraag("betalingen", {{"cardsHandle", g.handle}});
        ASSERT_TRUE(o.is_object()) << o;
        EXPECT_EQ(o["nietBetaalbaar"], g.reden);
    }
    EXPECT_EQ(f.vraag("betalingen", {{"cardsHandle", 99}}), "This invoice no longer exists.");
    EXPECT_EQ(f.vraag("betaling_registreren", {{"cardsHandle", 99}}), "This invoice no longer exists.");
    // For registering, a handle that is text or has a fraction counts as missing; it is not
    // converted or rounded.
    EXPECT_EQ(f.vraag("betaling_registreren", {{"cardsHandle", "1"}}), "cardsHandle ontbreekt");
    EXPECT_EQ(f.vraag("betaling_registreren", {{"cardsHandle", 1.5}}), "cardsHandle ontbreekt");
    EXPECT_EQ(f.vraag("betalingen", Json::object()), "cardsHandle ontbreekt");
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(Betalingen, OverzichtEnMeldingen) {
    Frame f;
    f.document(1, 100);
    f.document(5, 30, 0, 0);  // a credit note's document, for a deduction on 1
    // Without a FullCardID the deduction has to be named by another number. The list below shows
    // "5", which both the handle and the CardID hold here.
    f.sql("UPDATE cards SET FullCardID = '' WHERE CardsHandle = 5");
    // The first row is a deduction because CreditCardsHandle is filled; the second is an ordinary
    // payment without a date.
    f.sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, CreditCardsHandle) "
          "VALUES (1, 10, '', '2024-05-03', 5), (1, 5, 'Kas', NULL, NULL)");
    Json a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"datum", "2024-05-02"}, {"bedrag", 20}});
    ASSERT_TRUE(a.is_object()) << a;
    // One notice for the invoice and one for its customer, in that order. They do not pile up: the
    // checks further down see only what the latest command published.
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["factuur",1,false],["klant",7,false]])"));
    // Paid is 10 + 5 + 20 = 35, which leaves 65 of 100 open. The deduction of 10 counts as paid
    // but not as paid by the customer, so doorKlant is 25.
    EXPECT_EQ(a["factuur"], Json::parse(R"({"cardsHandle":1,"nummer":"F-1","datum":"2024-05-01","klant":"Jan Jansen",
        "klantId":7,"totaal":100.0,"voldaan":35.0,"doorKlant":25.0,"datumBetaald":null,"valuta":"EUR",
        "openstaand":65.0,"status":9})"));
    // Unknown dates last, then by date, then by id; a deduction names its credit note.
    Json lijst = a["betalingen"];
    ASSERT_EQ(lijst.size(), 3u);
    // This payment was registered last and has the highest id, yet it comes first because its date
    // is a day before the deduction's.
    EXPECT_EQ(lijst[0]["datum"], "2024-05-02");
    EXPECT_EQ(lijst[1]["creditfactuur"], "5");
    EXPECT_EQ(lijst[2]["datum"], nullptr);
    EXPECT_EQ(lijst[2]["creditfactuur"], nullptr);

    // Viewing is less strict about the handle than registering: 1.9 is read as 1. There is no
    // invoice 2 here, so rounding up would give a refusal.
    a = f.vraag("betalingen", {{"cardsHandle", 1.9}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(f.meldingen(), Json::array()) << "betalingen publishes nothing";

    a = f.vraag("betaling_verwijderen", {{"cardsHandle", 1}, {"id", lijst[0]["id"]}});
    ASSERT_TRUE(a.is_object()) << a;
    // Removing the payment of 20 raises the open amount from 65 to 85.
    EXPECT_EQ(a["factuur"]["openstaand"], 85.0);
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["factuur",1,false],["klant",7,false]])"));
}

TEST(Betalingen, Verwijderen) {
    Frame f;
    f.document(1, 100, 0, 10);  // reminded
    f.document(2, 100, 0, 4);
    f.document(5, 30);
    Json a = f.vraag("betaling_registreren", {{"cardsHandle", 1}, {"bedrag", 30}});
    ASSERT_TRUE(a.is_object()) << a;
    // A part payment would normally give status 9, but a reminded invoice keeps its 10.
    EXPECT_EQ(a["factuur"]["status"], 10);
    std::int64_t id = a["betalingen"][0]["id"];
    // A bank transaction that made this payment.
    f.sql("INSERT INTO banktransacties (Referentie, Datum, Bedrag, Status, CardsHandle, BetalingID) VALUES "
          "('R1', '2024-05-01', 30, 'verwerkt', 1, " + std::to_string(id) + ")");
    // The new rows follow the first payment directly, so the checks below rely on id + 1 being the
    // deduction on invoice 1 and id + 2 the payment on credited invoice 2.
    f.sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, CreditCardsHandle) "
          "VALUES (1, 10, '', '2024-05-03', 5), (2, 10, '', '2024-05-03', NULL)");

    // The payment exists but belongs to invoice 1; handle and id must match, or it counts as gone.
    EXPECT_EQ(f.vraag("betaling_verwijderen", {{"cardsHandle", 2}, {"id", id}}), "This payment no longer exists.");
    EXPECT_EQ(f.vraag("betaling_verwijderen", {{"cardsHandle", 1}, {"id", id + 1}}),
              "This is the deduction of a credit note; it goes away with the credit note.");
    EXPECT_EQ(f.vraag("betaling_verwijderen", {{"cardsHandle", 2}, {"id", id + 2}}),
              "This invoice has been credited; the payments stay as they were when the credit note was created.");
    EXPECT_EQ(f.vraag("betaling_verwijderen", {{"cardsHandle", 1}}), "id ontbreekt");
    // All three rows are still there, so none of the refusals removed anything.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardpayments"), "3");

    // The command refuses to remove a deduction, so it goes by SQL. If it stayed, the open amount
    // below would be 90 instead of 100.
    f.sql("DELETE FROM cardpayments WHERE UniquePK = " + std::to_string(id + 1));
    a = f.vraag("betaling_verwijderen", {{"cardsHandle", 1}, {"id", id}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["factuur"]["status"], 10) << "the reminder status stays";
    EXPECT_EQ(a["factuur"]["openstaand"], 100.0);
    // IFNULL turns an empty link into "-", since joining a NULL would make the whole string NULL.
    // Removing the payment must set the bank transaction back to new and clear both links, so that
    // it can be processed again.
    EXPECT_EQ(f.waarde("SELECT Status || '|' || IFNULL(CardsHandle, '-') || '|' || IFNULL(BetalingID, '-') "
                       "FROM banktransacties WHERE Referentie = 'R1'"),
              "nieuw|-|-");
}

TEST(Betalingen, TweeTegelijkBetalenHetzelfdeOpenbedrag) {
    Frame f;
    f.document(1, 100);
    Json uit[2];
    // Neither call names an amount, so both claim the full open 100. Each thread writes only its
    // own element of uit, which therefore needs no lock.
    std::thread a([&] { uit[0] = f.vraag("betaling_registreren", {{"cardsHandle", 1}}); });
    std::thread b([&] { uit[1] = f.vraag("betaling_registreren", {{"cardsHandle", 1}}); });
    a.join();
    b.join();
    int gelukt = uit[0].is_object() + uit[1].is_object();
    // Exactly one may succeed. Reading the open amount and storing the payment must act as one
    // step; if both calls read 100 first, the sum below would be 200.
    EXPECT_EQ(gelukt, 1) << uit[0] << uit[1];
    EXPECT_EQ(uit[0].is_object() ? uit[1] : uit[0], "This invoice has already been paid in full.");
    EXPECT_EQ(f.waarde("SELECT SUM(BedragVoldaan) FROM cardpayments"), "100.0");
}
