// Reminders on a copy of a new database: the collection costs, the schedule, the overdue
// list (today given), the letters and their registration through the dispatcher frame.
#include "betalingen/herinneringen.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "betalingen/arms_betalingen.h"
#include "betalingen/direct_herinnering.h"
#include "document/document_gegevens.h"
#include "gereedschap.h"
#include "uitvoer.h"
#include "kern/sessies.h"
#include "klant/klant.h"
#include "documentdata.h"
#include "opdrachtframe.h"
#include "platform/pdf.h"

using namespace vz;

namespace {

// Dereferences the parse result without a check, so pass only literals in yyyy-mm-dd form that are
// real dates; an unreadable one would leave nothing to dereference.
std::int64_t dag(const char* d) { return *herinner_dag(d); }

// Company 1 with an IBAN, customers 1 (with an invoice address) and 2 (without).
struct Frame : vz::test::OpdrachtFrame {
    // The first lambda fills the database and the second registers the arms, so every test starts
    // from the same rows and can talk to the dispatcher at once.
    Frame()
        : OpdrachtFrame(
              [](vz::test::TestDb& t) {
                  t.rij("company", {{"CompanyID", 1},
                                    {"CompanyName", "Houtwerk Van Dijk B.V."},
                                    {"Adres", "Ambachtsweg 14"},
                                    {"Postcode", "3542 DK"},
                                    {"Woonplaats", "Utrecht"},
                                    {"BankRekening", "NL91ABNA0417164300"},
                                    {"KvKnummer", "81234567"}});
                  // The spaces around the company name are deliberate: the list has to show it
                  // trimmed, which LijstNaEerdereBrieven checks.
                  t.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", " Bakkerij Brood "}, {"VolledigeNaam", "x"}});
                  t.rij("klantemail", {{"KlantID", 1}, {"Email", "boek@bakkerij.nl"}, {"IsUseOnFactuurEmail", 1}});
                  // An empty object still inserts a row. Saving the schedule needs that row in
                  // config, and refuses when the table is empty.
                  t.rij("config", Json::object());
                  for (int taal : {1, 2, 3}) t.rij("reportlanguage", {{"LanguageID", taal}});
                  // A company name of nothing but spaces counts as no name, so this customer is
                  // shown under VolledigeNaam. There is no klantemail row either, which gives the
                  // empty address in the list.
                  t.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "  "}, {"VolledigeNaam", "Jan Jansen"}});
              },
              [](ArmRegister& a) { registreer_betalingen(a); }) {
        diensten = test::document_diensten();
    }
    // Adds an invoice that is open by default: type 0, status 0, customer 1, due 1 March 2024. The
    // number is "2024-00" followed by the handle, so handle 1 becomes 2024-001 and handle 12
    // becomes 2024-0012.
    void factuur(std::int64_t h, double totaal, Json kop = Json::object()) {
        Json w{{"CardsHandle", h},     {"MasterID", h},           {"KlantID", 1},
               {"CompanyID", 1},       {"CardType", 0},           {"CardStatus", 0},
               {"CardID", h},          {"FullCardID", "2024-00" + std::to_string(h)},
               {"CardDatum", "2024-02-15"}, {"VervalDatum", "2024-03-01"}, {"TotaalBedragInclBTW", totaal}};
        // Runs after the defaults, so a key in kop replaces a default or adds a column that the
        // defaults don't set, such as HerinneringSeverity or Valuta.
        for (auto& [k, v] : kop.items()) w[k] = v;
        rij("cards", w);
    }
    Db& db() { return staat->db; }
    // Calls the list function directly rather than through the dispatcher, because there the day
    // can be chosen. English is set around the call, so step names come back as "Reminder" and the
    // like.
    Json lijst(const char* vandaag) {
        auto l = met_taal(EN, [&] { return herinneringen_lijst(db(), dag(vandaag)); });
        EXPECT_TRUE(l) << l.error();
        return l ? *l : Json();
    }
    // Gives null when the handle is not in the list, so a test can tell an absent row from a row
    // with wrong values by asking is_object().
    Json rij_van(const Json& l, std::int64_t h) {
        for (const auto& r : l["rijen"])
            if (r["cardsHandle"] == h) return r;
        return nullptr;
    }
    // A refusal comes back as a JSON string holding the error text. Tests can thus compare a
    // refusal with the expected sentence directly, and use is_object() to see that a letter was
    // made.
    Json brief(std::int64_t h, std::int64_t stap, const char* vandaag = "2024-03-01") {
        auto b = met_taal(EN, [&] { return herinnering_brief(db(), test::document_diensten(), h, stap, dag(vandaag)); });
        return b ? *b : Json(b.error());
    }
};

}  // namespace

TEST(Herinneringen, Incassokosten) {
    // Pairs of amount and costs, chosen on and around the edges of the scale. 1234.56 gives 15%,
    // or 185.184, rounded to 185.18. 12345.67 gives 875.00 for the first 10,000 plus 1% of the
    // other 2,345.67, together 898.46. A positive amount costs at least 40.00, even one cent; the
    // costs stop rising at 6775.00; zero and negative amounts cost nothing.
    const std::pair<double, double> gevallen[] = {{100, 40.00},      {300, 45.00},        {1234.56, 185.18},
                                                  {2500, 375.00},    {10000, 875.00},     {12345.67, 898.46},
                                                  {200000, 2775.00}, {1000000, 6775.00},  {5000000, 6775.00},
                                                  {0, 0},            {-20, 0},            {0.01, 40.00}};
    // The comparison allows a few units in the last place and no more, so the function has to
    // round to whole cents itself: 185.184 would fail here.
    for (auto [a, k] : gevallen) EXPECT_DOUBLE_EQ(incassokosten(a), k) << a;
}

TEST(Herinneringen, SchemaOpslaanEnLezen) {
    Frame f;
    Json eerst = f.vraag("herinnering_schema", Json::object());
    EXPECT_EQ(eerst.value("versie", "").size(), 16u) << "the answer carries its version stamp";
    // The stamp is taken out because the next check compares the whole object, and that also
    // proves that no other keys are in the answer.
    eerst.erase("versie");
    EXPECT_EQ(eerst, Json({{"dagenNaVerval", 7}, {"herinnering", 7}, {"aanmaning", 14}, {"ingebreke", 7}, {"minAanmaning", 14}}))
        << "the new database lacks the columns: the defaults";
    // One save: the arguments sent and the four terms that the answer must hold afterwards.
    struct G {
        Json args;
        Json terug;  // dagenNaVerval, herinnering, aanmaning, ingebreke
    };
    // Saving corrects values instead of refusing them. A payment demand of 10 days becomes 14, its
    // minimum; the other two terms go up to at least 1 and dagenNaVerval to at least 0. 30.9 loses
    // its fraction, 1e300 stops at the largest 64-bit number, and the text "20" is not read as a
    // number. A null dagenNaVerval gives the default 7, whereas an absent herinnering or ingebreke
    // ends at 1.
    const G gevallen[] = {
        {{{"dagenNaVerval", 3}, {"herinnering", 10}, {"aanmaning", 10}, {"ingebreke", 5}}, {3, 10, 14, 5}},
        {{{"dagenNaVerval", 0}, {"herinnering", 0}, {"aanmaning", 30.9}, {"ingebreke", -4}}, {0, 1, 30, 1}},
        {{{"dagenNaVerval", nullptr}, {"aanmaning", "20"}}, {7, 1, 14, 1}},
        {{{"dagenNaVerval", -12}, {"herinnering", 1e300}}, {0, 9223372036854775807LL, 14, 1}},
    };
    for (const auto& g : gevallen) {
        Json a = f.vraag("herinnering_schema_opslaan", g.args);
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(Json({a["dagenNaVerval"], a["herinnering"], a["aanmaning"], a["ingebreke"]}), g.terug) << g.args;
    }
    // Writes past the arm to test reading on its own; the columns are there because of the saves
    // above. Reading treats unusable values differently from saving: -3 for ingebreke gives the
    // default 7 here, while a saved -4 became 1.
    f.sql("UPDATE config SET HerinnerTermijnAanmaning = 5, HerinnerDagenNaVerval = NULL, HerinnerTermijnIngebreke = -3");
    Json s = f.vraag("herinnering_schema", Json::object());
    EXPECT_EQ(s["aanmaning"], 14);
    EXPECT_EQ(s["dagenNaVerval"], 7);
    EXPECT_EQ(s["ingebreke"], 7);

    // Without a config row there is nothing to update, so the save refuses. Asking twice shows
    // that the sentence follows the language of the caller.
    f.sql("DELETE FROM config");
    EXPECT_EQ(f.vraag("herinnering_schema_opslaan", {{"aanmaning", 20}}),
              "There are no settings yet (table config is empty).");
    EXPECT_EQ(f.vraag("herinnering_schema_opslaan", {{"aanmaning", 20}}, NL),
              "Er zijn nog geen instellingen (tabel config is leeg).");
}

TEST(Herinneringen, WanneerDeEersteStapAanDeBeurtIs) {
    // A schedule and a day, with the expected answer for an invoice that is due on 1 March and has
    // had no letter yet.
    struct G {
        Json schema;  // saved first; null keeps the defaults
        const char* vandaag;
        bool aan_de_beurt;
        const char* vanaf;
    };
    // With the default of 7 days, 1 March gives 8 March as the first day, and on that day the step
    // is due. With 0 days, vanaf shows the due date itself, yet the step is due only from the day
    // after.
    const G gevallen[] = {
        {nullptr, "2024-03-07", false, "08-03-2024"},
        {nullptr, "2024-03-08", true, "08-03-2024"},
        {{{"dagenNaVerval", 0}}, "2024-03-01", false, "01-03-2024"},  // never on the due date itself
        {{{"dagenNaVerval", 0}}, "2024-03-02", true, "01-03-2024"},
    };
    for (const auto& g : gevallen) {
        // A new database for each case, since a schedule saved in one case would otherwise still
        // hold in the next.
        Frame f;
        f.factuur(1, 121);
        if (!g.schema.is_null()) {
            ASSERT_TRUE(f.vraag("herinnering_schema_opslaan", g.schema).is_object());
        }
        Json r = f.rij_van(f.lijst(g.vandaag), 1);
        ASSERT_TRUE(r.is_object()) << g.vandaag;
        EXPECT_EQ(r["aanDeBeurt"], g.aan_de_beurt) << g.vandaag << " " << g.schema;
        EXPECT_EQ(r["vanaf"], g.vanaf) << g.schema;
        EXPECT_EQ(r["volgende"], 1);
        EXPECT_EQ(r["volgendeNaam"], "Reminder");
        EXPECT_EQ(r["laatste"], 0);
        EXPECT_EQ(r["laatsteNaam"], "");
    }
}

TEST(Herinneringen, LijstNaEerdereBrieven) {
    Frame f;
    // 1: a reminder of 10 March (day number of 2024-03-10 is 45361) with its final date.
    f.factuur(1, 100, {{"HerinneringSeverity", 1}, {"CardStatus", 10}});
    // The fraction in EventDate is the time of day; only the whole day, 45361, counts for
    // laatsteDatum. The date in ExtraInfo is the final payment date that the letter named.
    f.rij("cardactionlog", {{"CardsHandle", 1}, {"Category", 1}, {"EventDate", 45361.4}, {"ExtraInfo", "2024-03-19"}});
    // 2: the same day, an older row without a date in ExtraInfo: its own day, term and 2 days.
    f.factuur(2, 100, {{"HerinneringSeverity", 2}, {"CardStatus", 11}});
    // A row of an earlier step with a readable date. It must not be used: the invoice is at level
    // 2, so the row of category 2 decides.
    f.rij("cardactionlog", {{"CardsHandle", 2}, {"Category", 1}, {"EventDate", 45300}, {"ExtraInfo", "2024-01-01"}});
    // ExtraInfo holds no date here, so the final date is worked out from the letter's own day.
    f.rij("cardactionlog", {{"CardsHandle", 2}, {"Category", 2}, {"EventDate", 45361}, {"ExtraInfo", "verstuurd"}});
    // 3: level 3, long overdue.  4: level 1 from taken-over data, no history.
    f.factuur(3, 100, {{"HerinneringSeverity", 3}, {"CardStatus", 12}, {"VervalDatum", "2023-01-01"}});
    // Without a history row there is no letter date to count from, so the next step is due at once
    // and vanaf is today. Customer 2 also tests the fallback name and the empty address.
    f.factuur(4, 1234.56, {{"HerinneringSeverity", 1}, {"KlantID", 2}});
    // 5: no readable dates at all.
    f.factuur(5, 50, {{"VervalDatum", "onbekend"}, {"CardDatum", ""}});

    Json l = f.lijst("2024-03-20");
    Json r1 = f.rij_van(l, 1), r2 = f.rij_van(l, 2), r3 = f.rij_van(l, 3), r4 = f.rij_van(l, 4), r5 = f.rij_van(l, 5);
    EXPECT_EQ(r1["laatsteDatum"], "10-03-2024");
    EXPECT_EQ(r1["uiterste"], "19-03-2024");
    // The next step starts the day after the final date: 19 March is still the customer's, 20
    // March is the first day for the payment demand.
    EXPECT_EQ(r1["vanaf"], "20-03-2024");
    EXPECT_EQ(r1["volgende"], 2);
    EXPECT_EQ(r1["volgendeNaam"], "Payment demand");
    EXPECT_EQ(r1["laatsteNaam"], "Reminder");
    EXPECT_EQ(r1["aanDeBeurt"], true);
    // The same invoice one day earlier, on the final date itself, is not due yet.
    EXPECT_EQ(f.rij_van(f.lijst("2024-03-19"), 1)["aanDeBeurt"], false);

    EXPECT_EQ(r2["uiterste"], "26-03-2024") << "10 March + 14 + 2";
    EXPECT_EQ(r2["aanDeBeurt"], false);

    // Step 3 is the last letter. After it volgende is 0 and the name says to hand over; such a row
    // stays in the list but is never marked due, however long overdue the invoice is.
    EXPECT_EQ(r3["volgende"], 0);
    EXPECT_EQ(r3["volgendeNaam"], "Hand over to collection");
    EXPECT_EQ(r3["aanDeBeurt"], false);
    EXPECT_EQ(r3["vanaf"], "20-03-2024");

    EXPECT_EQ(r4["vanaf"], "20-03-2024");
    EXPECT_EQ(r4["aanDeBeurt"], true);
    EXPECT_EQ(r4["laatsteDatum"], "");
    EXPECT_EQ(r4["uiterste"], "");
    EXPECT_EQ(r4["klant"], "Jan Jansen");
    EXPECT_EQ(r4["email"], "");
    // Amounts keep the Dutch notation, with a no-break space after the sign, although the list was
    // asked for in English.
    EXPECT_EQ(r4["openstaandTekst"], "€\u00a01.234,56");
    EXPECT_EQ(r4["kostenTekst"], "€\u00a0185,18");
    // Counted from the due date: 1 March to 20 March is 19 days.
    EXPECT_EQ(r4["dagenTeLaat"], 19);

    // With neither date readable the invoice still gets a row, but with 0 days late and no step
    // due, so it can't be reminded by accident of an unreadable date.
    EXPECT_EQ(r5["dagenTeLaat"], 0);
    EXPECT_EQ(r5["vervaldatum"], "");
    EXPECT_EQ(r5["aanDeBeurt"], false);

    EXPECT_EQ(r1["klant"], "Bakkerij Brood");
    EXPECT_EQ(r1["email"], "boek@bakkerij.nl");
    EXPECT_EQ(l["vandaag"], "20-03-2024");
    // True because no payment demand text in this database contains the costs code;
    // WatInDeLijstStaat shows the flag turn once a text does.
    EXPECT_EQ(l["zonderIncassokosten"], true);
    EXPECT_EQ(l["algemeen"], Json::array());
    // Only membership is checked; which of the three sending methods comes out is left open here.
    EXPECT_TRUE(l["methode"] == "veldorix" || l["methode"] == "smtp" || l["methode"] == "mailprogramma");
}

TEST(Herinneringen, WatInDeLijstStaat) {
    Frame f;
    f.factuur(1, 100.004);  // the view reports 0 below 0.00999
    // Next to invoice 1, which has 0.004 left and drops out, this one has a full cent left after
    // its payment and stays in the list.
    f.factuur(2, 100.01);
    f.rij("cardpayments", {{"CardsHandle", 1}, {"BedragVoldaan", 100.0}});
    f.rij("cardpayments", {{"CardsHandle", 2}, {"BedragVoldaan", 100.0}});
    f.factuur(3, 80, {{"CardStatus", 8}});                    // draft
    f.factuur(4, 80, {{"CardStatus", 4}});                    // credited
    f.factuur(5, 80, {{"CardType", 1}});                      // a quote
    f.factuur(7, 80);
    f.rij("cardsindemaak", {{"CardsHandle", 7}, {"Sessie", "x"}});  // still being made
    // Status 13 does not close an invoice, and the other currency has to show in the amount text.
    f.factuur(8, 80, {{"CardStatus", 13}, {"Valuta", "USD"}});
    Json l = f.lijst("2024-04-01");
    std::vector<std::int64_t> handles;
    for (const auto& r : l["rijen"]) handles.push_back(r["cardsHandle"]);
    EXPECT_EQ(handles, (std::vector<std::int64_t>{2, 8}));
    // Costs are taken over what is still open, not over the invoice total: one cent open gives the
    // minimum of 40.
    EXPECT_EQ(f.rij_van(l, 2)["kosten"], 40.0);
    EXPECT_EQ(f.rij_van(l, 8)["openstaandTekst"], "$\u00a080,00");

    // The flag looks at the texts, not at the invoices, so changing one text is enough to turn it.
    f.sql("UPDATE reportlanguage SET IntroTekstAanmaning = 'Kosten [*INCASSOKOSTEN*]' WHERE LanguageID = 1");
    EXPECT_EQ(f.lijst("2024-04-01")["zonderIncassokosten"], false);
    // Both invoices were due in 2024, so the number of rows does not depend on the day on which
    // the test runs.
    EXPECT_EQ(f.vraag("herinneringen", Json::object())["rijen"].size(), 2u) << "the opdracht reads today itself";
}

// The counter's question ({aantal: true}) answers as many as today's list marks due, over
// invoices that are due, not yet due, paid, at the last step, waiting for a letter's final
// date, or still being made; a value other than true asks for the list.
TEST(Herinneringen, HetAantalIsDatVanDeLijst) {
    Frame f;
    f.factuur(1, 100);                                                      // due since long
    // The arm takes its own today, so the dates here lie centuries ahead or well in the past; the
    // outcome then holds on whatever day the test runs.
    f.factuur(2, 100, {{"VervalDatum", "2999-01-01"}});                     // not yet due
    f.factuur(3, 100);
    f.rij("cardpayments", {{"CardsHandle", 3}, {"BedragVoldaan", 100.0}});  // paid
    f.factuur(4, 100, {{"HerinneringSeverity", 3}, {"CardStatus", 12}});    // nothing after the last step
    f.factuur(5, 100, {{"HerinneringSeverity", 1}, {"CardStatus", 10}});    // the reminder's date still runs
    f.rij("cardactionlog", {{"CardsHandle", 5}, {"Category", 1}, {"EventDate", 45361}, {"ExtraInfo", "2999-01-01"}});
    f.factuur(6, 100, {{"HerinneringSeverity", 1}, {"CardStatus", 10}});    // its date has passed
    f.rij("cardactionlog", {{"CardsHandle", 6}, {"Category", 1}, {"EventDate", 45361}, {"ExtraInfo", "2024-03-19"}});
    f.factuur(7, 100);
    f.rij("cardsindemaak", {{"CardsHandle", 7}, {"Sessie", "x"}});
    f.factuur(8, 100, {{"CardStatus", 13}, {"Valuta", "USD"}, {"KlantID", 2}});

    // The expected number comes from the list itself, through the same dispatcher, so both answers
    // use the database's today.
    const Json lijst = f.vraag("herinneringen", Json::object());
    ASSERT_TRUE(lijst.is_object()) << lijst;
    std::vector<std::int64_t> due;
    for (const auto& r : lijst["rijen"])
        if (r["aanDeBeurt"] == true) due.push_back(r["cardsHandle"]);
    EXPECT_EQ(due, (std::vector<std::int64_t>{1, 6, 8}));
    // Compares the whole object: the count comes alone, without rows.
    EXPECT_EQ(f.vraag("herinneringen", {{"aantal", true}}), (Json{{"aanDeBeurt", 3}}));
    // The number 1 is not true, and an array has no keys at all. Each of these must give the
    // ordinary list rather than a count or an error.
    for (const Json& anders : {Json{{"aantal", false}}, Json{{"aantal", 1}}, Json::array()})
        EXPECT_TRUE(f.vraag("herinneringen", anders).contains("rijen")) << anders;
}

// The list and the count read the view's own rows of the invoices that may be open; the same
// file whose view is of another form (read as it is, every document grouped) gives the same
// answer, on amounts at the edges of "open", several payments, credit notes, every status,
// earlier letters, a customer without an address, and payments of a quote between invoices.
TEST(Herinneringen, AlleenDeMogelijkOpenFacturenGeeftDezelfdeRijen) {
    Frame f;
    f.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Smederij"}});
    // Customer 3 gets two addresses, to show that the list joins them just as klant_lezen does.
    f.rij("klantemail", {{"KlantID", 3}, {"Email", "info@smederij.nl"}, {"IsUseOnFactuurEmail", 1}});
    f.rij("klantemail", {{"KlantID", 3}, {"Email", "x@smederij.nl"}});
    // One document: its total, one cardpayments row for each amount in betaald, and the header
    // fields that differ from the defaults.
    struct Geval {
        std::int64_t handle;
        double totaal;
        std::vector<double> betaald;
        Json kop;
    };
    // Payments are separate rows because their sum is what is tested: 0.1, 0.2, 0.3 and 33.3 are
    // not exact in binary, and 50 plus 50 must count as one 100. The handles have gaps, and the
    // quotes 13 and 14 lie between invoices, so a range of handles also covers documents that are
    // no invoices.
    const std::vector<Geval> gevallen = {
        {1, 100.0, {100.0}, {}},                                            // paid
        {2, 100.009, {100.0}, {}},                                          // under a cent left
        {3, 100.00999, {100.0}, {}},                                        // just at a cent
        {4, 100.006, {50.0, 50.0}, {}},                                     // between half a cent and a cent
        {5, 100.0, {60.0, 50.0}, {}},                                       // overpaid
        {6, 100.0, {0.1, 0.2, 0.3, 33.3}, {{"VervalDatum", "2024-02-20"}}}, // partly paid, due earlier
        {7, 80.0, {}, {{"CardStatus", 4}}},
        {8, 80.0, {}, {{"CardStatus", 5}}},
        {9, 80.0, {}, {{"CardStatus", 8}}},
        {10, 80.0, {}, {{"CardStatus", 10}, {"HerinneringSeverity", 1}}},
        {11, 80.0, {}, {{"CardStatus", 11}, {"HerinneringSeverity", 3}, {"KlantID", 2}}},
        {12, 80.0, {}, {{"CardStatus", 13}, {"Valuta", "USD"}, {"KlantID", 3}}},
        {13, 80.0, {}, {{"CardType", 1}}},                                  // a quote
        {14, 80.0, {20.0}, {{"CardType", 1}}},                              // a quote with a payment
        {16, 80.0, {}, {}},                                                 // still being made
        {17, 50.0, {}, {{"KlantID", 3}, {"VervalDatum", ""}}},
        {18, 80.0, {}, {{"KlantID", 3}, {"VervalDatum", "2024-03-01"}}},
        {19, 100.01, {100.0}, {}},                                          // a cent left
        {21, 0.00999, {}, {}},                                              // nothing paid of a cent
    };
    for (const auto& g : gevallen) {
        f.factuur(g.handle, g.totaal, g.kop);
        for (double b : g.betaald) f.rij("cardpayments", {{"CardsHandle", g.handle}, {"BedragVoldaan", b}});
    }
    // A payment on invoice 18 that refers to quote 13 through CreditCardsHandle. 50 of the 80
    // stays open, so invoice 18 must remain in the list.
    f.rij("cardpayments", {{"CardsHandle", 18}, {"BedragVoldaan", 30.0}, {"CreditCardsHandle", 13}});
    f.rij("cardsindemaak", {{"CardsHandle", 16}, {"Sessie", "x"}});
    f.rij("cardactionlog", {{"CardsHandle", 10}, {"Category", 1}, {"EventDate", 45361}, {"ExtraInfo", "2024-03-19"}});

    const char* vandaag = "2024-04-15";
    const Json snel = f.lijst(vandaag);
    // The count for the chosen day, kept to compare with the count after the view has been
    // replaced.
    const auto snel_geteld = herinneringen_aan_de_beurt(f.db(), dag(vandaag));
    ASSERT_TRUE(snel_geteld) << snel_geteld.error();
    // Counted in parts of any size, the number is the same; the parts' count says that the
    // invoices were walked and judged in parts indeed: the day, then the 15 invoices walked, then
    // the 12 that may be open judged. (Today is the database's: these invoices are all overdue.)
    const auto heden = vandaag_lezen(f.db());
    ASSERT_TRUE(heden);
    // A second expected number, for the database's today: the count in parts takes no date, so it
    // can't be compared with the number for 15 April 2024.
    const auto vandaag_geteld = herinneringen_aan_de_beurt(f.db(), *heden);
    ASSERT_TRUE(vandaag_geteld);
    // Runs the count in parts, with a callback that executes each part on the test database at
    // once and, if asked, counts the calls. A failure gives -1, which can't equal a real count, so
    // the comparison fails as well.
    auto in_delen = [&](HerinnerDelen d, int* delen = nullptr) {
        auto a = herinneringen_aantal_in_delen(
            [&](const std::function<Uitkomst<void>(Db&)>& deel) {
                if (delen) ++*delen;
                return deel(f.db());
            },
            d);
        EXPECT_TRUE(a) << a.error();
        return a ? (*a)["aanDeBeurt"].get<std::int64_t>() : -1;
    };
    // The part sizes to use and the smallest number of parts that they must lead to.
    const struct {
        HerinnerDelen delen;
        int minstens;
    } maten[] = {{{1, 1}, 1 + 15 + 12}, {{2, 3}, 1 + 8 + 4}, {{7, 500}, 1 + 3 + 1}, {{}, 1 + 1 + 1}};
    for (const auto& m : maten) {
        int delen = 0;
        EXPECT_EQ(in_delen(m.delen, &delen), *vandaag_geteld) << m.delen.facturen << "/" << m.delen.handles;
        // At least, not exactly: an extra part, for instance one that finds nothing more, is
        // allowed.
        EXPECT_GE(delen, m.minstens) << m.delen.facturen << "/" << m.delen.handles;
    }
    std::vector<std::int64_t> handles;
    for (const auto& r : snel["rijen"])
        if (r["cardsHandle"] != 3) handles.push_back(r["cardsHandle"]);  // open or not as the view's sum falls
    // The order counts too: 17, without a due date, comes first, then 6 with the earliest one; the
    // others share 1 March and follow by handle.
    EXPECT_EQ(handles, (std::vector<std::int64_t>{17, 6, 10, 11, 12, 18, 19, 21}));
    EXPECT_EQ(f.rij_van(snel, 12)["email"], klant_lezen(f.db(), 3).value()["email"]);
    EXPECT_EQ(f.rij_van(snel, 12)["email"], "info@smederij.nl,x@smederij.nl");
    EXPECT_EQ(f.rij_van(snel, 11)["email"], "");
    EXPECT_EQ(f.rij_van(snel, 6)["email"], "boek@bakkerij.nl");

    // Takes the view's own definition from the database, so that the replacement below computes
    // the same rows and differs only in its text.
    auto s = f.db().prepare("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'factuurstand'");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->stap().value_or(false));
    const std::string view = s->tekst(0);
    const std::string kop = "CREATE VIEW factuurstand AS\n";
    // Must stop the test when it fails: the substr below cuts off exactly this heading and would
    // otherwise build broken SQL.
    ASSERT_EQ(view.rfind(kop, 0), 0u);
    f.sql("DROP VIEW factuurstand");
    // The extra SELECT around the old query gives the view another form with the same content.
    f.sql("CREATE VIEW factuurstand AS SELECT * FROM (" + view.substr(kop.size()) + ")");
    // Compares the full lists, so also invoice 3, which was left out of the handles above:
    // whichever way its sum falls, both routes must agree.
    EXPECT_EQ(f.lijst(vandaag), snel);
    EXPECT_EQ(herinneringen_aan_de_beurt(f.db(), dag(vandaag)).value_or(-1), *snel_geteld);
    // Keeps the equality from being empty: two counts of 0 would also have matched.
    EXPECT_GT(*snel_geteld, 0);
    for (const auto& m : maten) EXPECT_EQ(in_delen(m.delen), *vandaag_geteld) << "a view of another form";
}

TEST(Herinneringen, BriefInDeTaalVanDeFactuur) {
    Frame f;
    // Only the Dutch row gets a reminder text, with a code in it, so a letter that falls back on
    // it can be recognised by the filled-in number.
    f.sql("UPDATE reportlanguage SET IntroTekstHerinnering = 'Nederlands [*DOCNUMMER*]' WHERE LanguageID = 1");
    f.rij("reportlanguage", {{"LanguageID", 5}});
    f.sql("UPDATE reportlanguage SET IntroTekstHerinnering = 'Eigen vijf' WHERE LanguageID = 5");
    // The invoice's language, with a label, title and opening words that show which language each
    // part of the letter took.
    struct G {
        Json taal;
        const char* label_aan;
        const char* titel;
        const char* intro;
    };
    // Labels and title follow the invoice's language, not the English of the caller. 0 counts as
    // Dutch, and language 5, which has no labels of its own, gets the English ones. The opening
    // text is chosen separately: 2 and 3 have none and use the Dutch text, while 5 uses its own.
    const G gevallen[] = {{0, "Aan", "Herinnering", "Nederlands 2024-001"},
                          {2, "To", "Reminder", "Nederlands 2024-001"},
                          {3, "An", "Zahlungserinnerung", "Nederlands 2024-001"},
                          {5, "To", "Reminder", "Eigen vijf"}};
    for (const auto& g : gevallen) {
        // Clears the previous invoice, because each case uses handle 1 again.
        f.sql("DELETE FROM cards");
        f.factuur(1, 100, {{"LanguageID", g.taal}});
        Json b = f.brief(1, 1);
        ASSERT_TRUE(b.is_object()) << b;
        EXPECT_EQ(b["titel"], g.titel) << g.taal;
        // The signs on both sides make this match an element whose whole text is the label, not a
        // word that happens to contain "An" or "To".
        EXPECT_NE(b["html"].get<std::string>().find(std::string(">") + g.label_aan + "<"), std::string::npos) << g.taal;
        EXPECT_EQ(b["tekst"].get<std::string>().rfind(g.intro, 0), 0u) << g.taal << b["tekst"];
    }
}

TEST(Herinneringen, AanmaningMetKostenEnDatum) {
    Frame f;
    // The title is stored with tags and spaces around it on purpose; it must come out bare,
    // because it also goes into the subject and the file name.
    f.sql("UPDATE reportlanguage SET IntroTekstAanmaning = 'K [*INCASSOKOSTEN*] T [*TOTAALMETKOSTEN*] U "
          "[*UITERSTEBETAALDATUM*]', LabelCardTypeAanmaning = '<p> Laatste herinnering </p>' WHERE LanguageID = 1");
    f.factuur(12, 1234.56, {{"FullCardID", "2024-0012"}});
    Json b = f.brief(12, 2);
    ASSERT_TRUE(b.is_object()) << b;
    // 1 March plus the term of 14 days plus 2 days is 17 March.
    EXPECT_EQ(b["uiterste"], "2024-03-17");
    EXPECT_EQ(b["vandaag"], "2024-03-01");
    EXPECT_EQ(b["titel"], "Laatste herinnering");
    EXPECT_EQ(b["onderwerp"], "Factuur 2024-0012 (Laatste herinnering)");
    EXPECT_EQ(b["bestandsnaam"], "Laatste herinnering 2024-0012.pdf");
    // 15% of 1234.56 is 185.18 in costs, and 1234.56 + 185.18 = 1419.74. In the text the codes
    // give amounts without a currency sign and, by default, the short date.
    EXPECT_EQ(b["tekst"].get<std::string>().rfind("K 185,18 T 1.419,74 U 17-03-2024", 0), 0u) << b["tekst"];
    EXPECT_EQ(b["email"], "boek@bakkerij.nl");
    const std::string html = b["html"];
    EXPECT_NE(html.find("€\u00a0185,18"), std::string::npos);
    EXPECT_NE(html.find("€\u00a01.419,74"), std::string::npos);
    // From step 2 the payment sentence asks for the amount including costs, and writes its date in
    // full whatever the date setting is.
    EXPECT_NE(html.find("Wilt u €\u00a01.419,74 uiterlijk op 17 maart 2024 overmaken op"), std::string::npos);
    EXPECT_NE(html.find("Content-Security-Policy"), std::string::npos);

    // A reminder has no costs row, but its text still names the statutory costs.
    f.sql("UPDATE reportlanguage SET IntroTekstHerinnering = 'K [*INCASSOKOSTEN*]' WHERE LanguageID = 1");
    Json h = f.brief(12, 1);
    EXPECT_EQ(h["tekst"].get<std::string>().rfind("K 185,18", 0), 0u);
    EXPECT_EQ(h["html"].get<std::string>().find("Buitengerechtelijke incassokosten"), std::string::npos);
    // For a reminder the sentence asks for the bare invoice amount. Its date is 1 March plus 7
    // plus 2 days, 10 March.
    EXPECT_NE(h["html"].get<std::string>().find("Wilt u €\u00a01.234,56 uiterlijk op 10 maart 2024"), std::string::npos);

    // Long dates in documents fill the date code with the long form.
    f.sql("DELETE FROM reportsettings");
    f.rij("reportsettings", {{"CardDateFormat", 1}});
    Json lang = f.brief(12, 2);
    EXPECT_NE(lang["tekst"].get<std::string>().find("U 17 maart 2024"), std::string::npos) << lang["tekst"];
}

TEST(Herinneringen, BriefWeigeringen) {
    Frame f;
    f.factuur(1, 100);
    // Steps run from 1 to 3; 4 and 0 are the nearest values on either side.
    EXPECT_EQ(f.brief(1, 4), "Choose reminder, payment demand or notice of default.");
    EXPECT_EQ(f.brief(1, 0), "Choose reminder, payment demand or notice of default.");
    // Paying in full closes the invoice, even though its status field stays 0.
    f.rij("cardpayments", {{"CardsHandle", 1}, {"BedragVoldaan", 100.0}});
    const std::string betaald =
        "This invoice is no longer outstanding (paid, credited or set to another status in the meantime); no reminder "
        "is sent.";
    EXPECT_EQ(f.brief(1, 1), betaald);
    f.factuur(2, 100, {{"CardStatus", 4}});
    EXPECT_EQ(f.brief(2, 1), betaald) << "a credit note";
    f.factuur(4, 100, {{"CardType", 1}});
    EXPECT_EQ(f.brief(4, 1), "Invoice 4 no longer exists.") << "a quote gets no letter";
    // A handle that exists nowhere gets another sentence than a quote, which does exist but is not
    // an invoice.
    EXPECT_EQ(f.brief(99, 1), "This document no longer exists.");

    // Without an IBAN: no payment sentence.
    f.sql("UPDATE company SET BankRekening = ''");
    f.factuur(3, 100);
    Json b = f.brief(3, 1);
    ASSERT_TRUE(b.is_object()) << b;
    // The closing quote and bracket make the search match an element of that class, not the bare
    // name elsewhere in the html.
    EXPECT_EQ(b["html"].get<std::string>().find("betaaltekst\">"), std::string::npos);

    // Another session edits the invoice: the arm refuses; the editor itself is not refused.
    ASSERT_TRUE(sessie_register(*f.staat).bewerkslot_nemen("factuur:3", "Factuur", Aanroeper{"s2", "Anna"}));
    EXPECT_EQ(f.vraag("herinnering_brief", {{"cardsHandle", 3}, {"stap", 1}}),
              "This invoice is being edited by Anna; sending is possible once they are done.");
    // The same session id as the holder of the lock, which is why this caller does get the letter.
    Aanroeper anna{"s2", "Anna"};
    EXPECT_TRUE(f.vraag("herinnering_brief", {{"cardsHandle", 3}, {"stap", 1}}, EN, &anna).is_object());
}

TEST(Herinneringen, BriefAlsPdf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Frame f;
    f.factuur(12, 1234.56, {{"FullCardID", "2024-0012"}});
    Json b = f.brief(12, 2);
    ASSERT_TRUE(b.is_object()) << b;
    // The process number in the name keeps test runs that go on side by side from writing to the
    // same file.
    const auto pad = std::filesystem::temp_directory_path() / ("vz-herinnering-" + std::to_string(::getpid()) + ".pdf");
    ASSERT_TRUE(html_naar_pdf(b["html"].get<std::string>(), pad.string()));
    const std::string info = vz::test::opdracht_uitvoer("pdfinfo '" + pad.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string t = vz::test::opdracht_uitvoer("pdftotext -layout '" + pad.string() + "' -");
    // These are read back from the finished PDF, so they prove that the title, the amounts, the
    // date and the customer survive the printing as text. 1 March plus 14 plus 2 days gives the
    // 17th.
    for (const char* stuk : {"Aanmaning", "2024-0012", "185,18", "1.419,74", "17-03-2024", "Bakkerij Brood"})
        EXPECT_NE(t.find(stuk), std::string::npos) << stuk << "\n" << t;
    std::filesystem::remove(pad);
}

TEST(Herinneringen, Registreren) {
    Frame f;
    f.factuur(1, 100, {{"LanguageID", 0}});  // the structure keeps NULL out; 0 counts the same
    // A name of 250 characters, longer than what is stored: Door is cut at 200, as the check below
    // shows.
    Aanroeper lang{"s1", std::string(250, 'x')};
    Json a = f.vraag("herinnering_registreer", {{"cardsHandle", 1}, {"stap", 2}, {"uiterste", "2024-03-17"}}, EN, &lang);
    EXPECT_EQ(a, Json({{"ok", true}}));
    // Step 2 sets level 2 and status 11, language 0 is stored as 1, and without viaEmail the last
    // field stays 0.
    EXPECT_EQ(f.waarde("SELECT HerinneringSeverity || ',' || CardStatus || ',' || LanguageID || ',' || "
                       "IsShowHerinnering || ',' || IsIncludedOrgCardHerinnering FROM cards WHERE CardsHandle = 1"),
              "2,11,1,1,0");
    // The history row keeps the final date in ISO form in ExtraInfo, the form that the list reads
    // back, while the description holds it in the reader's form and the caller's language.
    EXPECT_EQ(f.waarde("SELECT Category || '|' || ExtraInfo || '|' || Omschrijving || '|' || length(Door) FROM "
                       "cardactionlog WHERE CardsHandle = 1"),
              "2|2024-03-17|Pay no later than 17-03-2024|200");
    // Reading the announcements also empties them, so the check at the end of this test sees just
    // what came after this point.
    EXPECT_EQ(f.meldingen(), Json::array({{"factuur", 1, false}}));

    // The time part is dropped; a lower step sets the level back; via e-mail is only a JSON true.
    EXPECT_TRUE(f.vraag("herinnering_registreer",
                        {{"cardsHandle", 1}, {"stap", 1}, {"uiterste", "2024-03-20T10:00"}, {"viaEmail", true}})
                    .is_object());
    EXPECT_EQ(f.waarde("SELECT HerinneringSeverity || ',' || CardStatus || ',' || IsIncludedOrgCardHerinnering FROM "
                       "cards WHERE CardsHandle = 1"),
              "1,10,1");
    // waarde gives the first row, so sorting from the newest down picks the registration that was
    // just made.
    EXPECT_EQ(f.waarde("SELECT ExtraInfo FROM cardactionlog ORDER BY UniquePK DESC"), "2024-03-20");

    // Row count and level in one string, so a single comparison shows whether a refusal left
    // either of them changed.
    const std::string tellen = "SELECT (SELECT COUNT(*) FROM cardactionlog) || ',' || (SELECT HerinneringSeverity "
                               "FROM cards WHERE CardsHandle = 1)";
    const std::string voor = f.waarde(tellen);
    // A date in Dutch order, an empty date and a step past 3 share one refusal. The date must be
    // ISO because it is stored that way.
    for (const Json& args : {Json{{"cardsHandle", 1}, {"stap", 2}, {"uiterste", "17-03-2024"}},
                             Json{{"cardsHandle", 1}, {"stap", 2}, {"uiterste", ""}},
                             Json{{"cardsHandle", 1}, {"stap", 4}, {"uiterste", "2024-03-17"}}})
        EXPECT_EQ(f.vraag("herinnering_registreer", args), "Unknown step or date.") << args;
    f.factuur(2, 100, {{"CardType", 1}});
    EXPECT_EQ(f.vraag("herinnering_registreer", {{"cardsHandle", 2}, {"stap", 1}, {"uiterste", "2024-03-17"}}),
              "Invoice 2 no longer exists.");
    // Paid between making the letter and registering it: the sentence has to say that the letter
    // exists while the step was not recorded.
    f.rij("cardpayments", {{"CardsHandle", 1}, {"BedragVoldaan", 100.0}});
    EXPECT_EQ(f.vraag("herinnering_registreer", {{"cardsHandle", 1}, {"stap", 3}, {"uiterste", "2024-03-17"}}, NL),
              "Deze factuur staat niet meer open (intussen betaald, gecrediteerd of op een andere status gezet). De "
              "brief is wel gemaakt, maar de stap staat niet op de factuur.");
    EXPECT_EQ(f.waarde(tellen), voor) << "nothing written on a refusal";
    EXPECT_EQ(f.meldingen().size(), 1u) << "only the second registration was announced";
    // A refusal must also close its transaction, or the next write on this connection would end up
    // inside it.
    EXPECT_FALSE(f.staat->db.in_transactie());
}

TEST(Herinneringen, Standaardteksten) {
    Frame f;
    // The action updates the Dutch row and does not create one, so without that row it refuses.
    f.sql("DELETE FROM reportlanguage WHERE LanguageID = 1");
    EXPECT_EQ(f.vraag("herinnering_standaardteksten", Json::object()),
              "There are no Dutch texts (reportlanguage) to update.");
    f.rij("reportlanguage", {{"LanguageID", 1}});
    EXPECT_EQ(f.vraag("herinnering_standaardteksten", Json::object()), Json({{"ok", true}}));
    const std::string a = f.waarde("SELECT IntroTekstAanmaning FROM reportlanguage WHERE LanguageID = 1");
    // size() counts bytes, whereas length() in the SQL below counts characters. Changing a word in
    // a default text means changing these numbers too.
    EXPECT_EQ(a.size(), 749u);
    EXPECT_NE(a.find("[*INCASSOKOSTEN*]"), std::string::npos);
    EXPECT_EQ(f.waarde("SELECT length(IntroTekstIngebrekestelling) FROM reportlanguage WHERE LanguageID = 1"), "741");
    // The standard payment demand names the costs, so the flag clears, even with no invoices in
    // the list.
    EXPECT_EQ(f.lijst("2024-03-01")["zonderIncassokosten"], false);
}

// The joined PDF replaces the letter only when it was written whole.
TEST(Herinneringen, SamenvoegenLaatDeBriefHeel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto a = html_naar_pdf_bytes("<p>Brief</p>");
    auto b = html_naar_pdf_bytes("<p>Factuur</p>");
    ASSERT_TRUE(a && b);
    const auto map = std::filesystem::temp_directory_path() / ("vz-samen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    const auto brief = map / "brief.pdf", factuur = map / "factuur.pdf";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the next line uses it.
    auto schrijf = [](const std::filesystem::path& p, const std::vector<std::uint8_t>& v) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
    };
    auto grootte = [](const std::filesystem::path& p) { return std::filesystem::file_size(p); };

    // The write stops half-way (a file-size limit): the letter and the invoice stay as they were.
    schrijf(brief, *a);
    schrijf(factuur, *b);
    {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
        // simply fails with an error, and that is the case to test.
        struct sigaction oud{}, negeer{};
        negeer.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &negeer, &oud);
        rlimit oude_limiet{};
        ::getrlimit(RLIMIT_FSIZE, &oude_limiet);
        // A copy with only the soft limit lowered: the hard limit stays as it was, so the old
        // value can be put back without extra rights.
        rlimit limiet = oude_limiet;
        // Room for the letter plus ten bytes. A letter joined with an invoice is larger, so its
        // write breaks off part of the way.
        limiet.rlim_cur = a->size() + 10;
        ::setrlimit(RLIMIT_FSIZE, &limiet);
        brief_en_factuur_samenvoegen(brief, *a, factuur, *b);
        ::setrlimit(RLIMIT_FSIZE, &oude_limiet);
        ::sigaction(SIGXFSZ, &oud, nullptr);
    }
    EXPECT_EQ(grootte(brief), a->size());
    EXPECT_TRUE(std::filesystem::exists(factuur));
    // Exactly the letter and the invoice.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(map), {}), 2) << "no temporary file left";

    // Bytes that are no PDF cannot be joined: both files stay.
    brief_en_factuur_samenvoegen(brief, *a, factuur, std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(grootte(brief), a->size());
    EXPECT_TRUE(std::filesystem::exists(factuur));

    // The same call without a limit: the letter now holds both documents, and the separate invoice
    // file is removed.
    brief_en_factuur_samenvoegen(brief, *a, factuur, *b);
    EXPECT_GT(grootte(brief), a->size());
    EXPECT_FALSE(std::filesystem::exists(factuur));
    std::filesystem::remove_all(map);
}

// Every document offers the letter codes: with the option `herinnering` its own texts get the
// values of that step, else of the invoice's level.
TEST(Herinneringen, DocumentGegevensKrijgenDeBriefcodes) {
    Frame f;
    f.factuur(12, 1234.56, {{"HerinneringSeverity", 2}});
    // document_gegevens is given no day, so the expected dates are counted from the database's
    // today.
    auto vandaag = vandaag_lezen(f.db());
    ASSERT_TRUE(vandaag);
    // Collects the codes of invoice 12 by name. On a failure the map is empty, and a lookup then
    // gives an empty text that fails the comparison.
    auto codes = [&](const Json* opties) {
        auto g = document_gegevens(f.db(), test::document_diensten(), 12, opties, Voorwaarden::weglaten);
        EXPECT_TRUE(g) << g.error();
        std::map<std::string, std::string> uit;
        if (g)
            for (const auto& [k, v] : g->plaatshouders) uit[k] = v;
        return uit;
    };
    auto eigen = codes(nullptr);
    EXPECT_EQ(eigen["INCASSOKOSTEN"], "185,18");
    EXPECT_EQ(eigen["TOTAALMETKOSTEN"], "1.419,74");
    EXPECT_EQ(eigen["UITERSTEBETAALDATUM"], dag_nl(*vandaag + 16)) << "the level's step 2: 14 days and 2";
    // The option goes before the invoice's level 2. Step 3 has a term of 7 days, and with the 2
    // extra days that makes today plus 9.
    Json opties{{"herinnering", 3}};
    EXPECT_EQ(codes(&opties)["UITERSTEBETAALDATUM"], dag_nl(*vandaag + 9));
}
