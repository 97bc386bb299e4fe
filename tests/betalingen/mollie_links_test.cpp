// Payment links of invoices, their booking and the refresh, through the dispatcher frame against
// a stand-in of Mollie's API on 127.0.0.1.
#include <ctime>
#include <thread>

#include "nepmollie.h"

using namespace vz;
using vz::test::MollieFrame;

namespace {

// Renders a moment in the local time zone of the machine, so the expected values hold wherever the
// test runs. With the year first and fixed widths, two such texts sort like the times themselves,
// which AntwoordLezen uses in its "NU" cases.
std::string lokaal(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
    return b;
}

// Counts the requests that begin with the given text; each comparison adds 0 or 1. The last
// character of the prefix matters: "payment-links/" matches a single link, "payment-links?" a page
// of the list.
std::size_t tel(const std::vector<std::string>& v, const std::string& begin) {
    std::size_t n = 0;
    for (const auto& s : v) n += s.starts_with(begin);
    return n;
}

}  // namespace

// Puts each case through both betaallinks and betaallink_maken, so the reason shown beforehand and
// the reason for the refusal have to stay the same text.
TEST(Betaallinks, MagEenLink) {
    struct G {
        std::int64_t soort, status;
        double totaal;
        std::string valuta;
        std::string reden;  // empty: allowed
    };
    // Currency is compared without regard to case, and a blank one counts as euros. The amounts
    // mark the edges of the minimum of 2.00: 1.99 is refused, 1.996 passes because it is 2.00 in
    // whole cents, and half a cent counts as nothing outstanding.
    const G gevallen[] = {
        {0, 0, 121, "EUR", ""},
        {0, 0, 121, "eur", ""},
        {0, 0, 121, " ", ""},
        {0, 0, 121, "usd", "Payment links only for invoices in euros."},
        {1, 0, 121, "EUR", "A payment link belongs to an invoice."},
        {0, 4, 121, "EUR", "This invoice has been credited."},
        {0, 0, 1.99, "EUR", "Less than € 2,00 is outstanding (Settings → Mollie)."},
        {0, 0, 1.996, "EUR", ""},
        {0, 0, 0.005, "EUR", "This invoice has already been paid in full."},
    };
    for (const auto& g : gevallen) {
        // A new frame for each case, so links and document 1 of the previous case cannot influence
        // this one.
        MollieFrame f;
        f.aan();
        f.document(1, g.totaal, g.soort, g.status, g.valuta);
        Json a = f.vraag("betaallinks", {{"cardsHandle", 1}});
        ASSERT_TRUE(a.is_object()) << a;
        // Json() is null: an invoice that may have a link answers geenLink with null, not with an
        // empty text.
        EXPECT_EQ(a["geenLink"], g.reden.empty() ? Json() : Json(g.reden)) << g.totaal << g.valuta;
        Json m = f.vraag("betaallink_maken", {{"cardsHandle", 1}});
        if (g.reden.empty()) {
            EXPECT_EQ(m["gemaakt"], true) << m;
            continue;
        }
        // A refusal comes back as a bare string. With stil the same refusal is an object with
        // gemaakt false and the text in reden, so a quiet caller does not get an error.
        EXPECT_EQ(m, g.reden);
        EXPECT_EQ(f.vraag("betaallink_maken", {{"cardsHandle", 1}, {"stil", true}}),
                  (Json{{"gemaakt", false}, {"reden", g.reden}, {"ingetrokken", 0}}));
        // The refusal is decided before Mollie is asked anything.
        EXPECT_TRUE(f.nep.gevraagd().empty());
    }
    // Without aan() the frame has links switched off and no key. The refusals come in a fixed
    // order: first the switch, then the missing key.
    MollieFrame f;
    f.document(1, 121);
    EXPECT_EQ(f.vraag("betaallink_maken", {{"cardsHandle", 1}}),
              "Mollie payment links are switched off (Settings → Mollie).");
    // Set with SQL because mollie_opslaan refuses actief while there is no key.
    f.sql("UPDATE mollie SET IsActief = 1");
    EXPECT_EQ(f.vraag("betaallink_maken", {{"cardsHandle", 1}}), "There is no Mollie API key yet.");
    // A row in cardsindemaak marks the invoice as still being made. That reason is given here
    // although the key is still missing.
    f.sql("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (1, 's9', '2024-05-01 10:00:00')");
    EXPECT_EQ(f.vraag("betaallinks", {{"cardsHandle", 1}})["geenLink"],
              "This invoice is still being created; save it first.");
}

// One frame for the whole test: each step builds on the links the previous one left, so pl_n1,
// pl_n2 and pl_n3 appear in that order and the steps cannot be swapped.
TEST(Betaallinks, MakenHergebruikenEnVervangen) {
    MollieFrame f;
    f.aan();
    f.document(7, 121);
    Json a = f.vraag("betaallink_maken", {{"cardsHandle", 7}});
    ASSERT_EQ(a["gemaakt"], true) << a;
    EXPECT_EQ(f.nep.gevraagd(), std::vector<std::string>{"POST /v2/payment-links"});
    // The 7 of factuur is the invoice made above; the 7 of klant is the customer, which Boeken
    // also expects for invoice 1.
    EXPECT_EQ(f.meldingen(), (Json{{"factuur", 7, false}, {"klant", 7, false}}));
    ASSERT_EQ(a["links"].size(), 1u);
    EXPECT_EQ(a["links"][0]["statusTekst"], "Open");
    EXPECT_EQ(a["links"][0]["aangemaakt"], lokaal(1616232596));
    EXPECT_EQ(a["huidige"], "https://paymentlink.mollie.com/payment/pl_n1/");
    Json gestuurd = f.nep.links["pl_n1"]["gestuurd"];
    // The amount goes out as text with exactly two decimals, so 121 becomes "121.00".
    EXPECT_EQ(gestuurd["amount"], (Json{{"currency", "EUR"}, {"value", "121.00"}}));
    EXPECT_EQ(gestuurd["webhookUrl"], "https://www.veldorix.nl/mollie-betaallink-webhook/");
    EXPECT_EQ(gestuurd["redirectUrl"], gestuurd["webhookUrl"]);

    // A fitting open link: no request at all.
    f.nep.vergeten();
    // 121.00 is still open and pl_n1 is for 121.00, so the link is reused: gemaakt is false
    // without a reason for refusal, and no message goes out.
    a = f.vraag("betaallink_maken", {{"cardsHandle", 7}, {"stil", true}});
    EXPECT_EQ(a["gemaakt"], false);
    EXPECT_TRUE(f.nep.gevraagd().empty());
    EXPECT_EQ(f.meldingen(), Json::array());

    // nieuw: the old one withdrawn, a new one made.
    a = f.vraag("betaallink_maken", {{"cardsHandle", 7}, {"nieuw", true}});
    EXPECT_EQ(a["gemaakt"], true);
    // The PATCH comes before the POST: the old link is closed before its replacement exists, so a
    // customer does not find two open links for one invoice.
    EXPECT_EQ(f.nep.gevraagd(), (std::vector<std::string>{"PATCH /v2/payment-links/pl_n1", "POST /v2/payment-links"}));
    // A withdrawn link keeps its row and only changes status, so the history of the invoice stays
    // readable.
    EXPECT_EQ(f.waarde("SELECT group_concat(MollieID || ':' || Status, ' ') FROM betaallinks"),
              "pl_n1:archived pl_n2:open");

    // After 21.00 paid: the 121.00 link goes, a 100.00 link comes.
    ASSERT_TRUE(f.vraag("betaling_registreren", {{"cardsHandle", 7}, {"bedrag", 21}, {"datum", "2024-06-01"}})
                    .is_object());
    f.nep.vergeten();
    // No nieuw this time: the changed remainder alone is enough to replace the link.
    a = f.vraag("betaallink_maken", {{"cardsHandle", 7}, {"stil", true}});
    EXPECT_EQ(a["gemaakt"], true) << a;
    EXPECT_EQ(f.nep.gevraagd(), (std::vector<std::string>{"PATCH /v2/payment-links/pl_n2", "POST /v2/payment-links"}));
    gestuurd = f.nep.links["pl_n3"]["gestuurd"];
    EXPECT_EQ(gestuurd["amount"]["value"], "100.00");
    // The description is built from the invoice number and the customer name, see Omschrijving.
    EXPECT_EQ(gestuurd["description"], "Factuur F2024-7 - Bakker BV");
    EXPECT_EQ(a["huidige"], "https://paymentlink.mollie.com/payment/pl_n3/");
    // Amounts are matched in whole cents: 100.004 is 100.00 and finds pl_n3. For 121 nothing is
    // found because the links of that amount are archived, and half a cent counts as nothing to
    // pay. An empty text means no link.
    EXPECT_EQ(betaallink_voor_bedrag(f.staat->db, 7, 100.004), "https://paymentlink.mollie.com/payment/pl_n3/");
    EXPECT_EQ(betaallink_voor_bedrag(f.staat->db, 7, 121), "");
    EXPECT_EQ(betaallink_voor_bedrag(f.staat->db, 7, 0.005), "");
    // A link of 100.01 does not fit 100.00 open.
    f.sql("UPDATE betaallinks SET Bedrag = 100.01 WHERE MollieID = 'pl_n3'");
    EXPECT_EQ(betaallink_voor_bedrag(f.staat->db, 7, 100.00), "");
}

// Tests the text builder directly, without a database or Mollie.
TEST(Betaallinks, Omschrijving) {
    struct G {
        std::int64_t taal;
        std::string nummer, klant, uit;
    };
    // Language 2 gives English and 3 German; an unknown number such as -3 falls back to Dutch.
    // Blanks around number and customer are dropped, and without a customer the dash disappears
    // too.
    const G gevallen[] = {
        {1, " F1 ", " Bakker BV ", "Factuur F1 - Bakker BV"},
        {-3, "F1", "", "Factuur F1"},
        {3, "F1", "Müller", "Rechnung F1 - Müller"},
        {2, "F1", "X", "Invoice F1 - X"},
    };
    for (const auto& g : gevallen) {
        BetaallinkFactuur f;
        f.taal = g.taal;
        f.nummer = g.nummer;
        f.klant = g.klant;
        EXPECT_EQ(betaallink_omschrijving(f), g.uit);
    }
    BetaallinkFactuur lang;
    lang.nummer = "F1";
    // The word, the number and 300 letters run well past the limit, so the end of the name, é
    // included, is cut off. size() counts bytes, so the limit of 255 is one of bytes.
    lang.klant = std::string(300, 'e') + "é";
    EXPECT_EQ(betaallink_omschrijving(lang).size(), 255u);
}

// Reads answers of Mollie directly into betaallinks and checks both the status returned and the
// row stored.
TEST(Betaallinks, AntwoordLezen) {
    // Taken before the first case, so a creation time filled in later from the clock cannot be
    // smaller than this one.
    const std::string nu = lokaal(std::time(nullptr));
    struct G {
        Json velden;
        std::string status, aangemaakt;  // "NU": the current local time
    };
    // The order of the status rules: a filled paidAt wins over archived, an empty paidAt does not
    // count as paid, and a passed expiresAt gives expired. 10:29:56+01:00 and 09:29:56Z are the
    // same moment, so both store the same local time. A missing or unreadable createdAt is
    // replaced by the current time.
    const G gevallen[] = {
        {{{"createdAt", "2021-03-20T09:29:56.0Z"}}, "open", lokaal(1616232596)},
        {{{"createdAt", "2021-03-20T10:29:56+01:00"}}, "open", lokaal(1616232596)},
        {{{"createdAt", nullptr}}, "open", "NU"},
        {{{"createdAt", "gisteren"}}, "open", "NU"},
        {{{"paidAt", "2024-06-03T10:00:00Z"}, {"archived", true}}, "paid", lokaal(1616232596)},
        {{{"paidAt", ""}, {"archived", true}}, "archived", lokaal(1616232596)},
        {{{"expiresAt", "2020-01-01T00:00:00Z"}}, "expired", lokaal(1616232596)},
        {{{"expiresAt", "2999-01-01T00:00:00Z"}}, "open", lokaal(1616232596)},
    };
    for (const auto& g : gevallen) {
        MollieFrame f;
        f.document(1, 10);
        // The reader is called here without an opdracht around it, so mollie_tabel has to run
        // first.
        ASSERT_TRUE(mollie_tabel(f.staat->db));
        // Starts from a complete answer and overwrites only the fields of the case; the other
        // cases keep its creation time of 1616232596.
        Json a = vz::test::NepMollie::object("pl_x", "10.00", "d");
        a.update(g.velden);
        // In the table null stands for a field that is absent. update() would leave the key in
        // place with a null value, so it is taken out here.
        if (g.velden.contains("createdAt") && g.velden["createdAt"].is_null()) a.erase("createdAt");
        auto s = mollie_antwoord_lezen(f.staat->db, 1, a);
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(*s, g.status) << g.velden;
        std::string gelezen = f.waarde("SELECT AangemaaktOp FROM betaallinks");
        if (g.aangemaakt == "NU") {
            EXPECT_GE(gelezen, nu) << g.velden;
        } else {
            EXPECT_EQ(gelezen, g.aangemaakt) << g.velden;
        }
    }
    MollieFrame f;
    f.document(1, 10);
    ASSERT_TRUE(mollie_tabel(f.staat->db));
    // The language is normally passed along with vraag; for a direct call it has to be set before
    // the message is made.
    taal_byte() = EN;
    EXPECT_EQ(mollie_antwoord_lezen(f.staat->db, 1, Json{{"id", ""}}).error(), "Unexpected answer from Mollie (no id).");
    EXPECT_EQ(mollie_tijd(""), std::nullopt);
    // 30 February is rejected and does not roll over into March.
    EXPECT_EQ(mollie_tijd("2021-02-30T00:00:00Z"), std::nullopt);
    EXPECT_EQ(mollie_status_label("canceled"), "Withdrawn");
    // A status without a label is shown as it came in, so a new one from Mollie stays visible.
    EXPECT_EQ(mollie_status_label("iets"), "iets");
}

// A link paid at Mollie is booked up to what is still open; whatever is left over is reported as
// teveel and not booked.
TEST(Betaallinks, Boeken) {
    struct G {
        std::int64_t status;
        double totaal, vooraf_betaald;
        std::string link_bedrag;
        double geboekt, teveel;
    };
    // With 21 of 121 already paid, a paid link of 121.00 books 100.00 and reports 21.00 too much.
    // On a credited invoice (status 4) nothing is booked and all 121.00 is too much. 120.996 is
    // first rounded to cents, so it settles the invoice exactly.
    const G gevallen[] = {
        {0, 121, 21, "121.00", 100.00, 21.00},
        {4, 121, 0, "121.00", 0, 121.00},
        {0, 121, 0, "50.00", 50.00, 0},
        {0, 121, 0, "120.996", 121.00, 0},
    };
    for (const auto& g : gevallen) {
        MollieFrame f;
        f.aan();
        f.document(1, g.totaal, 0, g.status);
        // Booked via Bank, so the count of payments via Mollie further down sees only what the
        // refresh added.
        if (g.vooraf_betaald > 0)
            f.sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) VALUES (1, " +
                  std::to_string(g.vooraf_betaald) + ", 'Bank', '2024-05-02')");
        f.link(1, "pl_b", std::stod(g.link_bedrag));
        f.nep.betalen("pl_b");
        Json a = f.vraag("mollie_bijwerken", {{"stil", true}});
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["bijgewerkt"], 1);
        ASSERT_EQ(a["geboekt"].size(), 1u) << a;
        Json g0 = a["geboekt"][0];
        EXPECT_DOUBLE_EQ(g0["bedrag"].get<double>(), g.geboekt) << g.link_bedrag;
        EXPECT_DOUBLE_EQ(g0["teveel"].get<double>(), g.teveel) << g.link_bedrag;
        EXPECT_EQ(g0["nummer"], "F2024-1");
        EXPECT_EQ(g0["klant"], "Bakker BV");
        // 1717408800 is 2024-06-03 10:00 UTC. The booking carries the local day of the payment,
        // not the day of the refresh.
        EXPECT_EQ(g0["datum"], lokaal(1717408800).substr(0, 10));
        // Also 1 for the credited invoice, where no payment is written: the mark says that the
        // link has been dealt with, so its surplus is reported a single time.
        EXPECT_EQ(f.waarde("SELECT IsGeboekt FROM betaallinks"), "1");
        EXPECT_EQ(f.waarde("SELECT count(*) FROM cardpayments WHERE BedragVoldaanVia = 'Mollie'"),
                  g.geboekt > 0 ? "1" : "0");
        EXPECT_EQ(f.meldingen(), (Json{{"factuur", 1, false}, {"klant", 7, false}}));
        // Booked once: a second refresh books nothing.
        a = f.vraag("mollie_bijwerken", {{"stil", true}});
        EXPECT_EQ(a["geboekt"], Json::array());
    }
}

// Both threads may learn from Mollie that the link is paid, but only one of them may book it. Each
// thread writes its own answer, which is read after the joins.
TEST(Betaallinks, TweeVerversingenTegelijkBoekenEenmaal) {
    MollieFrame f;
    f.aan();
    f.document(1, 121);
    f.link(1, "pl_b", 121);
    f.nep.betalen("pl_b");
    Json a, b;
    std::thread t1([&] { a = f.vraag("mollie_bijwerken", {{"stil", true}}); });
    std::thread t2([&] { b = f.vraag("mollie_bijwerken", {{"stil", true}}); });
    t1.join();
    t2.join();
    // Which of the two books is left to chance, so only the sum is fixed.
    EXPECT_EQ(a["geboekt"].size() + b["geboekt"].size(), 1u) << a << b;
    EXPECT_EQ(f.waarde("SELECT count(*) || ' ' || sum(BedragVoldaan) FROM cardpayments"), "1 121.0");
}

// The customer pays while the link still counts as open here. The withdrawal then finds a paid
// link and books it, so the payment is not lost.
TEST(Betaallinks, IntrekkenVanEenNetBetaaldeLinkBoekt) {
    MollieFrame f;
    f.aan();
    f.document(1, 121);
    f.link(1, "pl_b", 121);
    f.nep.betalen("pl_b");
    // Withdrawing takes the ID of the row, not the MollieID.
    std::string id = f.waarde("SELECT ID FROM betaallinks");
    Json a = f.vraag("betaallink_intrekken", {{"cardsHandle", 1}, {"id", std::stoll(id)}});
    ASSERT_TRUE(a.is_object()) << a;
    ASSERT_EQ(a["geboekt"].size(), 1u);
    EXPECT_DOUBLE_EQ(a["geboekt"][0]["bedrag"].get<double>(), 121.0);
    EXPECT_EQ(a["links"][0]["status"], "paid");
    EXPECT_EQ(a["openstaand"], 0);
    // The row is now paid, so a second try is refused. That differs from an unknown id such as
    // 999, which has no row at all.
    EXPECT_EQ(f.vraag("betaallink_intrekken", {{"cardsHandle", 1}, {"id", std::stoll(id)}}),
              "Only an open payment link can be withdrawn.");
    EXPECT_EQ(f.vraag("betaallink_intrekken", {{"cardsHandle", 1}, {"id", 999}}), "This payment link no longer exists.");
    // Making a link for a paid-off invoice books a link paid meanwhile while withdrawing it.
    f.document(2, 50);
    f.link(2, "pl_c", 50);
    f.sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) VALUES (2, 50, 'Bank', "
          "'2024-05-02')");
    f.nep.vergeten();
    // All 50 of 50 is paid, so no new link is made, but the open one is still withdrawn and
    // counted in ingetrokken. The only request is that one PATCH.
    a = f.vraag("betaallink_maken", {{"cardsHandle", 2}, {"stil", true}});
    EXPECT_EQ(a, (Json{{"gemaakt", false}, {"reden", "This invoice has already been paid in full."}, {"ingetrokken", 1}}));
    EXPECT_EQ(f.nep.gevraagd(), std::vector<std::string>{"PATCH /v2/payment-links/pl_c"});
}

// Checks which way of fetching the refresh chooses, by counting requests for single links and for
// pages.
TEST(Betaallinks, Verversen) {
    struct G {
        int links;
        bool met_factuur;
        std::vector<std::string> verborgen;
        std::size_t los, paginas;
    };
    // Up to five links are fetched one by one; from six on the list is cheaper, and one page
    // replaces six requests. A link missing from the list, such as pl_3, is still fetched by
    // itself. For a single invoice the links are fetched one by one even when there are seven.
    const G gevallen[] = {
        {5, false, {}, 5, 0},
        {6, false, {}, 0, 1},
        {6, false, {"pl_3"}, 1, 1},
        {7, true, {}, 7, 0},
    };
    for (const auto& g : gevallen) {
        MollieFrame f;
        f.aan();
        f.document(1, 121);
        f.document(2, 121);
        // Links of other documents that Mollie lists too.
        for (int i = 0; i < 4; ++i) f.nep.toevoegen("pl_ander" + std::to_string(i), "1.00");
        for (int i = 1; i <= g.links; ++i) f.link(1, "pl_" + std::to_string(i), 121);
        f.nep.verborgen = g.verborgen;
        Json args = {{"stil", false}};
        if (g.met_factuur) args["cardsHandle"] = 1;
        Json a = f.vraag("mollie_bijwerken", args);
        ASSERT_TRUE(a.is_object()) << a;
        // The four links of others are not counted, although the list contains them.
        EXPECT_EQ(a["bijgewerkt"], g.links);
        auto v = f.nep.gevraagd();
        EXPECT_EQ(tel(v, "GET /v2/payment-links/"), g.los) << g.links;
        EXPECT_EQ(tel(v, "GET /v2/payment-links?"), g.paginas) << g.links;
        // The state of an invoice is only part of the answer when the refresh was asked for that
        // invoice.
        EXPECT_EQ(a.contains("factuur"), g.met_factuur);
    }
}

TEST(Betaallinks, VerversenOverPaginasEnVreemdAdres) {
    {
        MollieFrame f;
        f.aan();
        f.document(1, 121);
        for (int i = 0; i < 600; ++i) f.nep.toevoegen("pl_ander" + std::to_string(i), "1.00");
        for (int i = 1; i <= 6; ++i) f.link(1, "pl_" + std::to_string(i), 121);
        Json a = f.vraag("mollie_bijwerken", {{"stil", true}});
        EXPECT_EQ(a["bijgewerkt"], 6) << a;
        // 606 links at 250 a page take three pages: 250, 250 and 106.
        EXPECT_EQ(tel(f.nep.gevraagd(), "GET /v2/payment-links?limit=250"), 3u);
    }
    {
        // At most ten pages; what they did not hold is fetched by itself.
        MollieFrame f;
        f.aan();
        f.document(1, 121);
        // 2606 links would need an eleventh page. The refresh stops after ten and asks for its own
        // six links singly, so a long list costs a bounded number of requests and still loses
        // nothing.
        for (int i = 0; i < 2600; ++i) f.nep.toevoegen("pl_ander" + std::to_string(i), "1.00");
        for (int i = 1; i <= 6; ++i) f.link(1, "pl_" + std::to_string(i), 121);
        Json a = f.vraag("mollie_bijwerken", {{"stil", true}});
        EXPECT_EQ(a["bijgewerkt"], 6) << a;
        EXPECT_EQ(tel(f.nep.gevraagd(), "GET /v2/payment-links?limit=250"), 10u);
        EXPECT_EQ(tel(f.nep.gevraagd(), "GET /v2/payment-links/pl_"), 6u);
    }
    MollieFrame g;
    g.aan();
    g.document(1, 121);
    for (int i = 1; i <= 6; ++i) g.link(1, "pl_" + std::to_string(i), 121);
    // With pl_6 absent from the first page one link is still being looked for, so the refresh
    // wants to go on to the next page.
    g.nep.verborgen = {"pl_6"};
    g.nep.volgende_elders = "https://elders.example/v2/payment-links?limit=250&from=250";
    // The address of the next page comes out of Mollie's answer and is checked before use, because
    // the key would go along. This is an error even with stil.
    EXPECT_EQ(g.vraag("mollie_bijwerken", {{"stil", true}}),
              "Mollie: onverwacht adres https://elders.example/v2/payment-links?limit=250&from=250");
    // Only the first page was asked for.
    EXPECT_EQ(g.nep.gevraagd().size(), 1u);
}

TEST(Betaallinks, VerversenZonderSleutelOfUit) {
    // Links off, no invoice, a key stored: nothing fetched or withdrawn, paid links booked.
    {
    MollieFrame f;
    f.aan();
    // Switched off through the settings after aan(), so the key stays stored.
    f.vraag("mollie_opslaan", {{"actief", false}});
    f.nep.vergeten();
    f.document(1, 121);
    // Soort 1 is a quote. With links on, its open link would be withdrawn, as
    // VerversenTrektOverbodigeLinksIn shows; with links off it is left alone.
    f.document(2, 10, 1);
    f.link(2, "pl_offerte", 10);
    // Already paid according to the database but not yet booked, so booking it needs no request.
    f.sql("INSERT INTO betaallinks (CardsHandle, MollieID, Status, Bedrag, BetaaldOp) VALUES (1, 'pl_b', 'paid', 121, "
          "'2024-06-03 12:00:00')");
    Json a = f.vraag("mollie_bijwerken", {});
    EXPECT_EQ(a["bijgewerkt"], 0);
    EXPECT_EQ(a["geboekt"].size(), 1u) << a;
    EXPECT_EQ(a["ingetrokken"], 0);
    EXPECT_TRUE(f.nep.gevraagd().empty());
    }
    // Links on, no key: quiet answers, not quiet fails.
    MollieFrame g;
    g.sql("UPDATE mollie SET IsActief = 1");
    g.document(1, 121);
    g.link(1, "pl_1", 121);
    // A quiet refresh answers with zeros when it cannot work without a key, so a refresh in the
    // background does not bother anyone; the same call without stil gives the error.
    EXPECT_EQ(g.vraag("mollie_bijwerken", {{"stil", true}}),
              (Json{{"bijgewerkt", 0}, {"geboekt", Json::array()}, {"ingetrokken", 0}, {"nietIngetrokken", nullptr}}));
    EXPECT_EQ(g.vraag("mollie_bijwerken", {}), "There is no Mollie API key yet.");
    EXPECT_TRUE(g.nep.gevraagd().empty());
}

// A refresh also withdraws open links that no longer belong: those of a credited invoice and of a
// quote. The link of the ordinary invoice 4 stays open.
TEST(Betaallinks, VerversenTrektOverbodigeLinksIn) {
    MollieFrame f;
    f.aan();
    f.document(1, 121);
    f.document(2, 50, 0, 4);  // credited
    f.document(3, 10, 1);     // a quote
    f.document(4, 20);
    f.link(2, "pl_a", 50);
    f.link(3, "pl_b", 10);
    f.link(4, "pl_c", 20);
    f.nep.weigeren = {"pl_a"};
    Json a = f.vraag("mollie_bijwerken", {{"stil", true}});
    ASSERT_TRUE(a.is_object()) << a;
    // One refusal does not stop the rest: pl_b is withdrawn after all, and the message about pl_a
    // comes along in nietIngetrokken instead of failing the whole refresh.
    EXPECT_EQ(a["ingetrokken"], 1);
    EXPECT_EQ(a["nietIngetrokken"], "Mollie: The payment link cannot be archived (HTTP 422).");
    // pl_a keeps the status open, because it was not archived at Mollie either.
    EXPECT_EQ(f.waarde("SELECT group_concat(MollieID || ':' || Status, ' ') FROM betaallinks"),
              "pl_a:open pl_b:archived pl_c:open");
}
