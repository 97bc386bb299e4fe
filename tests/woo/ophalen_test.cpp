// Fetching orders and tax rates from the stand-in shop: the query, the mapping of the shop's
// JSON, the one transaction, the log book, invoiced orders, paging past a hundred pages and
// the search for an existing own customer.
#include <future>

#include <gtest/gtest.h>

#include "kern/arms_kern.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "nepwinkel.h"
#include "tools/afwachten.h"
#include "woo/klantzoeken.h"
#include "woo/ophalen.h"
#include "woodb.h"

namespace vz::test {
namespace {

// The amounts agree by default: one line of 100.00 plus 21.00 tax makes 121.00. Passing another
// totaal changes only the order's total, not its line. The billing has an e-mail address but no
// postcode, so a customer can be matched by address and not by name unless a test replaces it.
Json bestelling(std::int64_t id, std::string status = "processing", std::string totaal = "121.00") {
    return {{"id", id},
            {"number", std::to_string(id)},
            {"status", status},
            {"currency", "EUR"},
            {"date_created", "2025-03-01T10:00:00"},
            {"date_modified", "2025-03-01T10:05:00"},
            {"total", totaal},
            {"total_tax", "21.00"},
            {"billing", {{"first_name", "Jan"}, {"last_name", "Smit"}, {"email", "jan@smit.nl"}}},
            {"line_items",
             {{{"id", 7}, {"name", "Stoel"}, {"quantity", 1}, {"subtotal", "100.00"}, {"subtotal_tax", "21.00"},
               {"total", "100.00"}, {"total_tax", "21.00"}, {"tax_class", ""},
               {"taxes", {{{"id", 1}, {"total", "21.00"}, {"subtotal", "21.00"}}}}}}}};
}

// The rows of the queries as text, a line per row, to compare before and after.
std::string rijen_als_tekst(Db& db, std::initializer_list<const char*> vragen) {
    // NULL becomes ∅ and empty text stays empty, so a column that goes from one to the other shows
    // up as a difference. The queries need an ORDER BY, or the same rows could give another text.
    std::string uit;
    for (const char* q : vragen) {
        auto s = db.prepare(q);
        EXPECT_TRUE(s) << q;
        // s stays true once prepared; the loop ends at the break, when a step gives no further
        // row. A query that cannot be prepared is reported and contributes nothing.
        while (s) {
            auto r = s->stap();
            if (!r || !*r) break;
            for (int c = 0; c < s->kolommen(); ++c) uit += (s->is_null(c) ? "∅" : s->tekst(c)) + "|";
            uit += "\n";
        }
    }
    return uit;
}

// A shop of company 3 at the stand-in, with keys.
struct Ophaal {
    // Members are built in this order, so shop.adres and the database both exist when the
    // constructor's body stores the shop.
    ZonderProxy zp;
    NepWinkel shop;
    WooDb w;
    std::int64_t winkel = 0;
    Ophaal() { winkel = w.winkel_met_sleutels(3, shop.adres); }

    Uitkomst<WooAntwoord> ophalen(const Json& args = Json::object(), Taal t = NL) {
        return met_taal(t, [&] { return w.opdracht("woo_ophalen", args); });
    }
    void rij(const std::string& tabel, const Json& waarden) { w.rij(tabel, waarden); }
    // Gives the query of the first orders request still remembered, so a test that fetches twice
    // calls shop.vergeten() in between. Without any such request the result is empty.
    std::string orders_query() {
        for (auto& v : shop.verzoeken())
            if (v.pad == "/wp-json/wc/v3/orders") return v.target.substr(v.target.find('?') + 1);
        return "";
    }
    // The stored web-shop rows as text, to compare before and after.
    std::string stand() {
        // The shop row and the log are included, so a comparison also notices a moved
        // LaatstOpgehaald or an added log entry.
        return rijen_als_tekst(w.db(), {"SELECT * FROM wootarieven ORDER BY ID", "SELECT * FROM woobestellingen ORDER BY ID",
                                        "SELECT * FROM woobestelregels ORDER BY ID", "SELECT * FROM woowinkels ORDER BY ID",
                                        "SELECT * FROM woologboek ORDER BY ID"});
    }
};

// The first row is the newest entry. The tests read column 3 as the kind, 4 as success (1 or 0), 6
// as the summary and 7 as a JSON list of details stored as text. Without entries the result is
// JSON null.
Json log_rij(WooDb& w) {
    auto a = w.opdracht("woo_logboek");
    EXPECT_TRUE(a) << a.error();
    if (!a || a->antwoord["rows"].empty()) return nullptr;
    return a->antwoord["rows"][0];
}

// BestellingenVanaf sets the after bound in both queries. Once LaatstOpgehaald is filled,
// modified_after joins it, a full day earlier than the stored time: 2025-03-10 14:00 becomes
// 2025-03-09T14:00. Orders changed around the previous fetch are therefore asked for again.
TEST(WooOphalen, QueryVensterEnOverlap) {
    Ophaal o;
    o.w.sql("UPDATE woowinkels SET BestellingenVanaf = '2025-01-01'");
    ASSERT_TRUE(o.ophalen());
    EXPECT_EQ(o.orders_query(), "orderby=date&order=asc&after=2025-01-01T00:00:00&per_page=100&page=1");

    o.w.sql("UPDATE woowinkels SET LaatstOpgehaald = '2025-03-10 14:00:00'");
    o.shop.vergeten();
    ASSERT_TRUE(o.ophalen());
    EXPECT_EQ(o.orders_query(),
              "orderby=date&order=asc&modified_after=2025-03-09T14:00:00&after=2025-01-01T00:00:00&per_page=100&page=1");

    // Only JSON true means "everything".
    for (const Json& alles : {Json(true), Json(1), Json("true")}) {
        // Every successful fetch writes LaatstOpgehaald anew, so it is set back for each case.
        // JSON 1 and "true" do not equal JSON true, and for both of them modified_after must stay
        // in the query.
        o.w.sql("UPDATE woowinkels SET LaatstOpgehaald = '2025-03-10 14:00:00'");
        o.shop.vergeten();
        ASSERT_TRUE(o.ophalen({{"alles", alles}}));
        EXPECT_EQ(o.orders_query().find("modified_after") == std::string::npos, alles == Json(true)) << alles;
    }
}

// One order carries many oddities at once, and the expected texts below show what each becomes.
// The strings are joined in SQL, where a single NULL would make the whole result NULL, so the
// comparison also proves that each of those columns is filled.
TEST(WooOphalen, VeldenUitDeWinkel) {
    Ophaal o;
    Json b = bestelling(1001);
    // Lower case becomes EUR, and an order without a currency gets EUR as well. An empty number
    // falls back on the id, here 1001.
    b["currency"] = "eur";
    b["number"] = "";
    b["billing"] = {{"first_name", "Piet &amp; Co"}, {"email", "Piet@Voorbeeld.NL"}, {"country", "nl"},
                    {"postcode", "1234 ab"}};
    // A country is cut to two capitals: "Nederland" is stored as NE, and "nl" in the billing as
    // NL.
    b["shipping"] = {{"first_name", "Piet"}, {"last_name", ""}, {"country", "Nederland"}};
    // The first key also contains "vat_number" but holds a flag; its "true" must not end up as the
    // VAT number. The real one loses its spaces and gets capitals: NL123456.
    b["meta_data"] = {{{"key", "_vat_number_is_valid"}, {"value", "true"}},
                      {{"key", "_billing_vat_number"}, {"value", " nl 123 456 "}}};
    // The empty code is left out, so no stray comma appears between ZOMER and VIP.
    b["coupon_lines"] = {{{"code", "ZOMER"}}, {{"code", ""}}, {{"code", "VIP"}}};
    // A quantity of 0 is stored as 1, as the 1.0 in the first line below shows.
    b["line_items"][0]["quantity"] = 0;
    b["fee_lines"] = {{{"id", 8}, {"name", "Toeslag"}, {"total", "2.50"}, {"total_tax", "0"}}};
    // This shipping line has no name and gets the word of the current language, "Shipping". Its
    // tax entry has an empty total and still gives the line tax rate 2.
    b["shipping_lines"] = {{{"id", 9}, {"total", "5.00"}, {"total_tax", "1.05"},
                            {"taxes", {{{"id", 2}, {"total", ""}, {"subtotal", "1.05"}}}}}};
    Json zonder_valuta = bestelling(1002);
    zonder_valuta.erase("currency");
    o.shop.gepagineerd("/orders", {b, zonder_valuta, bestelling(0)});
    // The class "standard" is stored as empty text, a rate of 121 is held to 100, and the entry
    // with id 0 is dropped.
    o.shop.gepagineerd("/taxes", {{{"id", 1}, {"country", "nl"}, {"rate", "21.0000"}, {"class", "standard"}},
                                  {{"id", 2}, {"rate", "121"}, {"class", "reduced-rate"}, {"name", "Laag"}},
                                  {{"id", 0}, {"rate", "9"}}});
    auto a = o.ophalen({}, EN);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["opgehaald"], 3);  // id 0 counts here only
    EXPECT_EQ(a->antwoord["nieuw"], 2);
    EXPECT_EQ(o.w.getal("SELECT count(*) FROM woobestellingen"), 2);
    EXPECT_EQ(o.w.tekst("SELECT Valuta || '/' || Nummer || '/' || BtwNummer || '/' || Land || '/' || BezorgLand || "
                        "'/' || Email || '/' || Postcode || '/' || Voornaam || '/' || BezorgNaam || '/' || "
                        "Kortingsbonnen FROM woobestellingen WHERE WooID = 1001"),
              "EUR/1001/NL123456/NL/NE/piet@voorbeeld.nl/1234 AB/Piet & Co/Piet/ZOMER, VIP");
    EXPECT_EQ(o.w.tekst("SELECT Valuta FROM woobestellingen WHERE WooID = 1002"), "EUR");
    // The inner query sorts before group_concat joins the lines. The order is products, fees,
    // shipping, numbered on through all three; the fee line has no taxes and gets tariff 0.
    EXPECT_EQ(o.w.tekst("SELECT group_concat(Volgorde || ':' || Soort || ':' || Omschrijving || ':' || Aantal || ':' "
                        "|| Subtotaal || ':' || WooTariefID, ' ; ') FROM (SELECT * FROM woobestelregels r JOIN "
                        "woobestellingen b ON b.ID = r.BestellingID WHERE b.WooID = 1001 ORDER BY Volgorde)"),
              "1:product:Stoel:1.0:100.0:1 ; 2:toeslag:Toeslag:1.0:2.5:0 ; 3:verzending:Shipping:1.0:5.0:2");
    EXPECT_EQ(o.w.tekst("SELECT group_concat(WooID || ':' || Land || ':' || Klasse || ':' || Tarief, ' ; ') FROM "
                        "(SELECT * FROM wootarieven ORDER BY WooID)"),
              "1:NL::21.0 ; 2::reduced-rate:100.0");
}

// Of the two orders only 1001 has a status listed in TeFactureren, so teFactureren is 1. The same
// summary has to appear in the answer and in the log.
TEST(WooOphalen, AntwoordEnLogboek) {
    Ophaal o;
    o.w.sql("UPDATE woowinkels SET TeFactureren = 'processing,completed'");
    o.shop.gepagineerd("/orders", {bestelling(1001), bestelling(1002, "on-hold", "50")});
    auto a = o.ophalen();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord, (Json{{"nieuw", 2}, {"gewijzigd", 0}, {"opgehaald", 2}, {"teFactureren", 1},
                                 {"samenvatting", "2 nieuw, 0 gewijzigd, 1 te factureren"}}));
    // A fetch changes stored data and therefore sends a notice, whereas reading the log sends
    // none.
    ASSERT_EQ(a->meldingen.size(), 1u);
    Json rij = log_rij(o.w);
    EXPECT_EQ(rij[3], "bestellingen");
    EXPECT_EQ(rij[4], 1);
    EXPECT_EQ(rij[6], "2 nieuw, 0 gewijzigd, 1 te factureren");
    EXPECT_EQ(Json::parse(rij[7].get<std::string>()),
              (Json{"Nieuw: #1001 (processing, € 121,00)", "Nieuw: #1002 (on-hold, € 50,00)"}));
    EXPECT_NE(o.w.tekst("SELECT LaatstOpgehaald FROM woowinkels"), std::nullopt);

    // Again, unchanged: rewritten, not counted.
    o.w.sql("UPDATE woobestellingen SET OpgehaaldOp = '2000-01-01 00:00:00', Totaal = 1");
    // The shop's date and status are the same as before, so the order counts as neither new nor
    // changed. The two columns spoiled above must still be put right, which proves that the row
    // was really written again.
    a = o.ophalen();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["nieuw"], 0);
    EXPECT_EQ(a->antwoord["gewijzigd"], 0);
    EXPECT_EQ(o.w.getal("SELECT count(*) FROM woobestellingen WHERE OpgehaaldOp = '2000-01-01 00:00:00' OR Totaal = 1"),
              0);
    // One line for each order: the rewriting must not add the lines a second time.
    EXPECT_EQ(o.w.getal("SELECT count(*) FROM woobestelregels"), 2);
}

// Once an order has an invoice, a later fetch takes over the shop's status and modification time
// but leaves the total and the lines, so that they keep matching what was invoiced. The shop now
// says 0.00 without lines; 121.0 and one line have to remain.
TEST(WooOphalen, GefactureerdTerugbetaaldBlijftStaan) {
    Ophaal o;
    o.shop.gepagineerd("/orders", {bestelling(1001, "completed")});
    ASSERT_TRUE(o.ophalen());
    // The invoice itself does not matter here, only that the order has one.
    o.w.sql("PRAGMA foreign_keys = OFF");
    // No invoice 77 exists, which the foreign key would refuse; hence the switch around this
    // statement.
    o.w.sql("UPDATE woobestellingen SET CardsHandle = 77");
    o.w.sql("PRAGMA foreign_keys = ON");
    Json terug = bestelling(1001, "refunded", "0.00");
    terug["date_modified"] = "2025-03-05T09:00:00";
    terug["line_items"] = Json::array();
    o.shop.gepagineerd("/orders", {terug});
    auto a = o.ophalen({}, EN);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["gewijzigd"], 1);
    EXPECT_EQ(o.w.tekst("SELECT Status || '/' || Totaal || '/' || CardsHandle || '/' || GewijzigdInWinkel FROM "
                        "woobestellingen"),
              "refunded/121.0/77/2025-03-05 09:00:00");
    EXPECT_EQ(o.w.getal("SELECT count(*) FROM woobestelregels"), 1);
    EXPECT_EQ(Json::parse(log_rij(o.w)[7].get<std::string>()), (Json{"Changed: #1001 (refunded)"}));
}

// By the tenth order the tax rates and nine orders have already been written, so the comparison
// shows that all of it is undone together. No log row is added either, as stand() includes the
// log; a failed request to the shop, in the next test, does leave one.
TEST(WooOphalen, FoutBijTiendeBestellingLaatAllesStaan) {
    Ophaal o;
    o.shop.gepagineerd("/taxes", {{{"id", 5}, {"rate", "9"}}});
    Json lijst = Json::array();
    for (int i = 1; i <= 12; ++i) lijst.push_back(bestelling(1000 + i));
    o.shop.gepagineerd("/orders", lijst);
    // The shop reports only rate 5. Were the rates replaced outside the orders' transaction, this
    // rate 1 would be gone after the failure.
    o.w.sql("INSERT INTO wootarieven (WinkelID, WooID, Tarief) VALUES (" + std::to_string(o.winkel) + ", 1, 21)");
    o.w.sql("CREATE TRIGGER tiende BEFORE INSERT ON woobestellingen WHEN NEW.WooID = 1010 "
            "BEGIN SELECT RAISE(ABORT, 'tiende geweigerd'); END");
    const std::string voor = o.stand();
    auto a = o.ophalen();
    ASSERT_FALSE(a);
    EXPECT_NE(a.error().find("tiende geweigerd"), std::string::npos) << a.error();
    EXPECT_EQ(o.stand(), voor);
}

// At 100 orders a page, 150 need a second request. When the fetch fails, the orders already
// received may not be stored, and LaatstOpgehaald must stay NULL: a value there would narrow the
// next query and pass over orders that never arrived.
TEST(WooOphalen, MislukteBestellingenvraagGelogd) {
    Ophaal o;
    Json lijst = Json::array();
    for (int i = 1; i <= 150; ++i) lijst.push_back(bestelling(i));
    o.shop.gepagineerd("/orders", lijst, 2);
    auto a = o.ophalen();
    ASSERT_FALSE(a);
    EXPECT_EQ(o.w.getal("SELECT count(*) FROM woobestellingen"), 0);
    EXPECT_EQ(o.w.tekst("SELECT LaatstOpgehaald FROM woowinkels"), std::nullopt);
    Json rij = log_rij(o.w);
    EXPECT_EQ(rij[4], 0);
    EXPECT_EQ(rij[6], "Bestellingen ophalen mislukt");
    // The details hold the very error that the caller got, as the single entry of a list.
    EXPECT_EQ(Json::parse(rij[7].get<std::string>()), Json{a.error()});
}

// 10050 orders make 100 full pages and one of 50. The highest id shows that the last page was read
// too. The orders carry just an id and a status, so the other fields have to be optional.
TEST(WooOphalen, AllePaginasVoorbijHonderd) {
    Ophaal o;
    Json lijst = Json::array();
    for (int i = 1; i <= 10050; ++i) lijst.push_back({{"id", i}, {"status", "pending"}});
    o.shop.gepagineerd("/orders", std::move(lijst));
    auto a = o.ophalen();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->antwoord["nieuw"], 10050);
    EXPECT_EQ(o.w.getal("SELECT max(WooID) FROM woobestellingen"), 10050);
}

// The fetch may not hold the state's lock while it waits for the shop, or every other opdracht
// would wait along with it.
TEST(WooOphalen, SlotVrijTerwijlDeWinkelHangt) {
    Ophaal o;
    o.shop.hangen(true);
    auto f = std::async(std::launch::async, [&] { return o.ophalen(); });
    // Only when a request has arrived is the fetch certain to be waiting at the shop; taking the
    // lock earlier would prove nothing.
    ASSERT_TRUE(afwachten([&] { return !o.shop.verzoeken().empty(); }));
    {
        // A fetch that kept the lock would block this line for good, since the shop is released
        // only further down. The block gives the lock back before f.get(), because the fetch needs
        // it to store what it received.
        auto slot = woo_vergrendelen(*o.w.staat);
        ASSERT_TRUE(slot);
        EXPECT_EQ(o.w.getal("SELECT count(*) FROM woowinkels"), 1);
    }
    o.shop.hangen(false);
    EXPECT_TRUE(f.get());
}

// Halfway through the orders, while the shop keeps the second page waiting, another opdracht
// through the dispatcher (the database information) gets its answer.
TEST(WooOphalen, AnderOpdrachtKlaarTerwijlPaginaTweeHangt) {
    Ophaal o;
    Json lijst = Json::array();
    for (int i = 1; i <= 150; ++i) lijst.push_back(bestelling(i));
    o.shop.gepagineerd("/orders", lijst);
    o.shop.hangen_op_pagina(2);
    ArmRegister arms;
    // db_info comes from the core's register, so both sets are registered in one.
    registreer_kern(arms);
    registreer_woo(arms);
    Diensten d;
    // The same key store that holds the shop's keys; the fetch runs through this dispatcher and
    // not through WooDb.
    d.sleutelbos = o.w.sleutelbos.bos;
    const Aanroeper wie{"s1", "Tester"};
    auto ophalen = std::async(std::launch::async, [&] { return opdracht_uitvoeren(arms, d, *o.w.staat, wie, "woo_ophalen", {}); });
    // The search text does not match the first request: in "per_page=100&page=1" both places with
    // "page=" are followed by a 1.
    const bool op_pagina_twee = afwachten([&] {
        for (const auto& v : o.shop.verzoeken())
            if (v.pad == "/wp-json/wc/v3/orders" && v.target.find("page=2") != std::string::npos) return true;
        return false;
    });
    // Not an ASSERT: leaving here would destroy the future of std::async, which waits for the
    // fetch while the shop still holds page two.
    EXPECT_TRUE(op_pagina_twee);
    auto info = std::async(std::launch::async, [&] { return opdracht_uitvoeren(arms, d, *o.w.staat, wie, "db_info", {}); });
    // A wait of zero seconds only asks for the state, so the test itself does not hang if db_info
    // does.
    const bool klaar = afwachten([&] { return info.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // The shop has to be released before either get(), otherwise a failure would turn into an
    // endless wait.
    o.shop.hangen_op_pagina(0);
    EXPECT_TRUE(klaar) << "db_info waited for the shop";
    auto i = info.get();
    ASSERT_TRUE(i) << i.error();
    EXPECT_EQ((*i)["path"], o.w.staat->pad);
    auto a = ophalen.get();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["opgehaald"], 150) << a->dump();
}

// The search for an own customer of a stored order.
struct Zoeken : Ophaal {
    // The customer functions are called with nothing but the shop's id filled in.
    WooWinkel winkelrij() {
        WooWinkel s;
        s.id = winkel;
        return s;
    }
    // The e-mail address and the postcode live in tables of their own and get a row only when
    // given, so a customer without them cannot be found by them.
    void klant(int id, const std::string& bedrijf, const std::string& naam, int actief = 1,
               const std::string& postcode = "", const std::string& email = "") {
        rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", bedrijf}, {"VolledigeNaam", naam}, {"IsAktieveKlant", actief}});
        if (!postcode.empty()) rij("klantlocaties", {{"KlantID", id}, {"Postcode", postcode}});
        if (!email.empty()) rij("klantemail", {{"KlantID", id}, {"Email", email}});
    }
    // Stores an order straight through the reading and saving functions, without a request to the
    // shop, and returns the row's own ID, not the shop's number. The static counter gives every
    // order another WooID; with a repeated one the save would meet an existing order. woo_klant 0
    // stands for an order without a shop customer.
    std::int64_t order(const Json& billing, std::int64_t woo_klant = 0) {
        static int n = 5000;
        Json b = bestelling(++n);
        b["billing"] = billing;
        b["customer_id"] = woo_klant;
        auto r = woo_bestelling_opslaan(w.db(), winkelrij(), woo_bestelling_lezen(b));
        EXPECT_TRUE(r) << r.error();
        return w.getal("SELECT ID FROM woobestellingen WHERE WooID = " + std::to_string(n));
    }
    std::string gevonden(std::int64_t order) {
        // A customer already linked to the order would settle the search in advance, so the links
        // are cleared first.
        w.sql("UPDATE woobestellingen SET KlantID = NULL");
        auto t = woo_klant_zoeken(w.db(), winkelrij(), order);
        EXPECT_TRUE(t) << t.error();
        if (!t || !*t) return "-";
        return std::to_string((*t)->klant) + ":" + (*t)->hoe;
    }
};

// The search goes from the remembered shop customer to the e-mail address and then to name with
// postcode. Customer 20 shares nothing with the order except the stored link for 57 and still
// wins. By address, 11 is inactive and 12 and 13 both match, which leaves 12.
TEST(WooKlantZoeken, VolgordeEnVoorkeur) {
    Zoeken z;
    z.klant(10, "", "Jan Smit", 1, "1234AB");
    z.klant(11, "", "Ander", 0, "", "jan@smit.nl");
    z.klant(12, "", "Ander 2", 1, "", "JAN@SMIT.NL");
    z.klant(13, "", "Ander 3", 1, "", "jan@smit.nl");
    z.klant(20, "", "Vaste", 1);
    z.w.sql("INSERT INTO wooklanten (WinkelID, WooID, KlantID) VALUES (" + std::to_string(z.winkel) + ", 57, 20)");
    const Json jan = {{"first_name", "Jan"}, {"last_name", "Smit"}, {"email", "jan@smit.nl"}, {"postcode", "1234 ab"}};
    EXPECT_EQ(z.gevonden(z.order(jan, 57)), "20:woo");
    EXPECT_EQ(z.gevonden(z.order(jan)), "12:email");  // active before inactive, then the lowest number
    Json zonder_mail = jan;
    zonder_mail.erase("email");
    EXPECT_EQ(z.gevonden(z.order(zonder_mail)), "10:naam");
    // A name alone is too weak: without a postcode, Jan Smit is not found even though customer 10
    // bears that name.
    zonder_mail["postcode"] = "";
    EXPECT_EQ(z.gevonden(z.order(zonder_mail)), "-");
}

// Both customers share a name and postcode, and the company decides. An order without a company
// finds 30, one with "houtwerk bv" finds 31 whatever the case, and an unknown company finds no one
// instead of falling back on the person.
TEST(WooKlantZoeken, BedrijfEnParticulierApart) {
    Zoeken z;
    z.klant(30, "", "Zoz", 1, "9999 ZZ");
    z.klant(31, "Houtwerk BV", "Zoz", 1, "9999zz");
    EXPECT_EQ(z.gevonden(z.order({{"first_name", "Zoz"}, {"postcode", "9999ZZ"}})), "30:naam");
    EXPECT_EQ(z.gevonden(z.order({{"first_name", "Zoz"}, {"company", "houtwerk bv"}, {"postcode", "9999ZZ"}})),
              "31:naam");
    EXPECT_EQ(z.gevonden(z.order({{"first_name", "Zoz"}, {"company", "Ander BV"}, {"postcode", "9999ZZ"}})), "-");

    // With only the company customer of that name and postcode, a private order finds no one.
    Zoeken alleen_bedrijf;
    alleen_bedrijf.klant(31, "Houtwerk BV", "Zoz", 1, "9999ZZ");
    EXPECT_EQ(alleen_bedrijf.gevonden(alleen_bedrijf.order({{"first_name", "Zoz"}, {"postcode", "9999ZZ"}})), "-");
    EXPECT_EQ(alleen_bedrijf.gevonden(
                  alleen_bedrijf.order({{"first_name", "Zoz"}, {"company", "Houtwerk BV"}, {"postcode", "9999ZZ"}})),
              "31:naam");
}

// Linking by hand also remembers the shop customer. The second order of 57 replaces 40 by 41, and
// the third, without a shop customer, leaves no row, so only 57:41 remains. The last line shows
// that a new order of 57 then follows it.
TEST(WooKlantZoeken, VastleggenOnthoudtDeWinkelklant) {
    Zoeken z;
    z.klant(40, "", "A");
    z.klant(41, "", "B");
    const Json b = {{"first_name", "Q"}};
    auto o1 = z.order(b, 57), o2 = z.order(b, 57), o3 = z.order(b, 0);
    ASSERT_TRUE(woo_klant_vastleggen(z.w.db(), z.winkelrij(), o1, 40));
    ASSERT_TRUE(woo_klant_vastleggen(z.w.db(), z.winkelrij(), o2, 41));
    ASSERT_TRUE(woo_klant_vastleggen(z.w.db(), z.winkelrij(), o3, 40));
    EXPECT_EQ(z.w.tekst("SELECT group_concat(WooID || ':' || KlantID) FROM wooklanten"), "57:41");
    EXPECT_EQ(z.gevonden(z.order(b, 57)), "41:woo");
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// A customer made from a stored order, through the customer module's own save.
struct Aanmaken : Zoeken {
    // The update writes columns of the stored order directly, past the tidying that reading an
    // order does; that is how a lower-case postcode gets in. A failure is reported here and
    // returned as -1.
    std::int64_t maak(const Json& billing, const std::string& update = "") {
        auto id = order(billing);
        if (!update.empty()) w.sql("UPDATE woobestellingen SET " + update + " WHERE ID = " + std::to_string(id));
        auto k = met_taal(EN, [&] { return woo_klant_aanmaken(w.db(), id); });
        EXPECT_TRUE(k) << k.error();
        return k ? *k : -1;
    }
    std::string klantrij(std::int64_t k) {
        // Only BtwNummer may be NULL. A NULL in another column makes the whole text NULL, which
        // comes out as "?".
        return w.tekst("SELECT IsBedrijf || '|' || Bedrijfsnaam || '|' || VolledigeNaam || '|' || Telefoon_WERK || "
                       "'|' || Telefoon_MOBIEL || '|' || IFNULL(BtwNummer, '') FROM klanten WHERE KlantID = " +
                       std::to_string(k))
            .value_or("?");
    }
    std::string locaties(std::int64_t k) {
        return w.tekst("SELECT group_concat(LocatieNaam || ':' || Postcode || ':' || IsBezorgAdres, ' ; ') FROM "
                       "(SELECT * FROM klantlocaties WHERE KlantID = " + std::to_string(k) + " ORDER BY LocatieID)")
            .value_or("");
    }
};

TEST(WooKlantAanmaken, BedrijfParticulierEnLocaties) {
    Aanmaken z;
    // With a company name the phone goes to the work number and the VAT number is kept. The
    // delivery address differs from the billing address only in the case of the street and a space
    // in the postcode, which counts as the same, so a single location serves as the delivery
    // address too.
    auto b = z.maak({{"company", "Houtwerk BV"}, {"first_name", "Jan"}, {"phone", "010"}, {"email", "jan@hout.nl"},
                     {"address_1", "dorpsstraat 1"}, {"postcode", "1234AB"}},
                    "BtwNummer = 'NL123', BezorgAdres = 'Dorpsstraat 1', BezorgPostcode = '1234 AB'");
    EXPECT_EQ(z.klantrij(b), "1|Houtwerk BV|Jan|010||NL123");
    EXPECT_EQ(z.locaties(b), ":1234AB:1");
    EXPECT_EQ(z.w.getal("SELECT count(*) FROM klantemail WHERE KlantID = " + std::to_string(b)), 1);

    // Without a company name the phone becomes the mobile number and the VAT number is left out,
    // while the incomplete "zoz@" gets no e-mail row. Here the postcodes differ in case, '1234 AB'
    // against '1234 ab'; that is enough for a second location, named in the current language.
    auto p = z.maak({{"first_name", "Zoz"}, {"phone", "06"}, {"email", "zoz@"}, {"address_1", "Dorpsstraat 1"}},
                    "BtwNummer = 'NL123', Postcode = '1234 AB', BezorgAdres = 'Dorpsstraat 1', "
                    "BezorgPostcode = '1234 ab'");
    EXPECT_EQ(z.klantrij(p), "0||Zoz||06|");
    EXPECT_EQ(z.locaties(p), ":1234 AB:0 ; Delivery address:1234 ab:1");
    EXPECT_EQ(z.w.getal("SELECT count(*) FROM klantemail WHERE KlantID = " + std::to_string(p)), 0);

    // Neither a company nor a personal name: the customer is refused instead of being made
    // nameless.
    auto id = z.order({{"email", ""}});
    auto weg = met_taal(EN, [&] { return woo_klant_aanmaken(z.w.db(), id); });
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "Enter a company name or a name; without a name the customer cannot be found again.");
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// The fetch's one customer search for all its orders finds, case by case, the customer that
// the queries of the single search find: the same folding of addresses, names and postcodes
// (A-Z only, as SQLite's NOCASE and upper()), the same preference, the same refusals.
TEST(WooKlantZoeker, ZelfdeKlantAlsDeZoekvragen) {
    Zoeken z;
    z.klant(10, "", "Jan Smit", 1, "1234AB", "jan@smit.nl");
    z.klant(11, "", "Jan Smit", 0, "1234 ab");
    z.klant(12, "", "jan smit", 1, "1234 AB", "JAN@Smit.nl");
    z.klant(13, "Houtwerk BV", "Jan Smit", 1, "1234AB");
    z.klant(14, "HOUTWERK bv", "", 0, "1234ab");
    z.klant(15, "", "Émile Zola", 1, "7500XX", "émile@zola.fr");
    z.klant(16, "", "Straße", 1, "ß 1", "gross@strasse.de");
    z.klant(17, "", "Uit", 0, "", "alleen@inactief.nl");
    z.klant(18, "", "Ook", 0, "", "alleen@inactief.nl");
    // An address at a location, and one of a customer that no longer exists.
    z.rij("klantlocaties", {{"KlantID", 17}, {"Postcode", "9999ZZ"}, {"Email", "Locatie@Voorbeeld.nl"}});
    // Customer 99 does not exist, so its rows can be added only with the foreign keys off. An
    // address or postcode left behind like this must not yield a customer.
    z.w.sql("PRAGMA foreign_keys = OFF");
    z.rij("klantemail", {{"KlantID", 99}, {"Email", "weg@voorbeeld.nl"}});
    z.rij("klantlocaties", {{"KlantID", 99}, {"Postcode", "5555AA"}});
    z.w.sql("PRAGMA foreign_keys = ON");
    z.w.sql("INSERT INTO wooklanten (WinkelID, WooID, KlantID) VALUES (" + std::to_string(z.winkel) + ", 57, 16)");

    struct Geval {
        // The fields are filled in the order shop customer, e-mail address, first name, last name,
        // company, postcode.
        WooKlantGegevens g;
        std::string verwacht;
    };
    // The length keeps the zero byte in the text; without it the string would end after "a".
    const std::string nul("a\0b@x.nl", 8);
    // Each expectation names the customer and the way it was found. Shop customer 58 has no link
    // and falls through to the address, and an address with a zero byte matches no one but still
    // leaves the search by name. For Houtwerk BV both 13 and 14 match, and the active 13 is
    // preferred.
    const Geval gevallen[] = {
        {{0, "jan@smit.nl", "Jan", "Smit", "", "1234 AB"}, "10:email"},  // 10 and 12 active: the lowest number
        {{0, "JAN@SMIT.NL", "", "", "", ""}, "10:email"},
        {{0, "", "Jan", "Smit", "", "1234ab"}, "10:naam"},
        {{0, "", "JAN", "SMIT", "", " 12 34 a b "}, "10:naam"},
        {{0, "", "Jan", "Smit", "houtwerk bv", "1234AB"}, "13:naam"},
        {{0, "", "", "", "Houtwerk BV", "1234 AB"}, "13:naam"},
        {{0, "", "Jan", "Smit", "Ander BV", "1234AB"}, "-"},
        {{0, "", "Jan", "Smit", "", ""}, "-"},
        {{0, "", "", "", "", "1234AB"}, "-"},
        {{0, "ÉMILE@zola.fr", "Émile", "Zola", "", "1000AA"}, "-"},  // É is not folded
        {{0, "émile@zola.fr", "", "", "", ""}, "15:email"},
        {{0, "", "ÉMILE", "ZOLA", "", "7500xx"}, "15:naam"},  // the same É, A-Z folded
        {{0, "", "émile", "ZOLA", "", "7500xx"}, "-"},
        {{0, "", "Straße", "", "", "ß1"}, "-"},  // upper() leaves ß, the search's upper-casing makes SS
        {{0, "alleen@inactief.nl", "", "", "", ""}, "17:email"},
        {{0, "locatie@voorbeeld.NL", "", "", "", ""}, "17:email"},
        {{0, "weg@voorbeeld.nl", "Weg", "", "", "5555AA"}, "-"},
        {{57, "jan@smit.nl", "", "", "", ""}, "16:woo"},
        {{58, "jan@smit.nl", "", "", "", ""}, "10:email"},
        {{0, nul, "Jan", "Smit", "", "1234AB"}, "10:naam"},
        {{0, "jan@smit.nl", std::string("J\0an", 4), "Smit", "", "1234AB"}, "10:email"},
    };
    // Failure, no customer and a match each get their own text, so an error in one search cannot
    // pass for "no one" in the other.
    auto tekst = [](const Uitkomst<std::optional<WooKlantTreffer>>& t) -> std::string {
        if (!t) return "fout: " + t.error();
        if (!*t) return "-";
        return std::to_string((*t)->klant) + ":" + (*t)->hoe;
    };
    // Made after all rows are in and then used for every case, as a fetch uses one for all its
    // orders; an earlier case must not colour a later answer.
    WooKlantZoeker zoeker(z.w.db(), z.winkelrij());
    for (const Geval& c : gevallen) {
        const std::string vragen = tekst(woo_klant_zoeken(z.w.db(), z.winkelrij(), c.g));
        // The queries are held against the written expectation first and the shared search against
        // the queries, so a failure tells which of the two went astray.
        EXPECT_EQ(vragen, c.verwacht) << c.g.email << " / " << c.g.voornaam << " / " << c.g.postcode;
        EXPECT_EQ(tekst(zoeker.zoeken(c.g)), vragen) << c.g.email << " / " << c.g.voornaam << " / " << c.g.postcode;
    }
}

// The stored rows of a fetch that meets new, repeated, skipped, invoiced and handled orders
// and customers to link, as the fetch has always written them (times left out); a second
// fetch that fails halfway leaves them as they were.
TEST(WooOphalen, OpgeslagenRijenVanEenGemengdeOphaalbeurt) {
    // Customer 11 is inactive but linked to shop customer 57. It shares company and postcode with
    // the active 12, so the link and the search by name lead to different customers.
    Zoeken o;
    o.klant(10, "", "Jan Smit", 1, "1234AB", "jan@smit.nl");
    o.klant(11, "Houtwerk BV", "Piet", 0, "9999 ZZ");
    o.klant(12, "Houtwerk BV", "Kees", 1, "9999ZZ");
    o.w.sql("INSERT INTO wooklanten (WinkelID, WooID, KlantID) VALUES (" + std::to_string(o.winkel) + ", 57, 11)");
    // Stored before: one invoiced and one handled order, without a customer.
    Json oud = bestelling(2001, "completed");
    oud["billing"] = {{"first_name", "Jan"}, {"last_name", "Smit"}, {"postcode", "1234 AB"}};
    Json afgehandeld = bestelling(2002, "on-hold");
    o.shop.gepagineerd("/orders", {oud, afgehandeld});
    ASSERT_TRUE(o.ophalen());
    o.w.sql("PRAGMA foreign_keys = OFF");
    // The customer is cleared as well, so the second fetch has to find one even for orders that
    // already have an invoice or are handled.
    o.w.sql("UPDATE woobestellingen SET CardsHandle = 77, KlantID = NULL WHERE WooID = 2001");
    o.w.sql("UPDATE woobestellingen SET Afgehandeld = 1, KlantID = NULL WHERE WooID = 2002");
    o.w.sql("PRAGMA foreign_keys = ON");

    Json lijst = Json::array();
    lijst.push_back(bestelling(3001));  // by e-mail address
    Json bedrijf = bestelling(3002);
    // The e-mail address is unknown, so company and postcode decide, regardless of case: 11 and 12
    // both match and the active 12 is taken.
    bedrijf["billing"] = {{"first_name", "Kees"}, {"company", "HOUTWERK BV"}, {"postcode", "9999zz"}, {"email", "x@y.nl"}};
    bedrijf["coupon_lines"] = {{{"code", "ZOMER"}}};
    lijst.push_back(bedrijf);
    Json vast = bestelling(3003);
    vast["customer_id"] = 57;
    lijst.push_back(vast);
    Json niemand = bestelling(3004);
    niemand["billing"] = {{"first_name", "Onbekend"}, {"postcode", "1000AA"}};
    lijst.push_back(niemand);
    lijst.push_back(bestelling(0));  // skipped
    Json nogeens = bestelling(3001, "completed");
    nogeens["date_modified"] = "2025-03-02T08:00:00";
    nogeens["coupon_lines"] = {{{"code", "VIP"}}};
    lijst.push_back(nogeens);  // the same order again in the same fetch
    Json oud_nieuw = bestelling(2001, "refunded", "0.00");
    oud_nieuw["billing"] = {{"email", "jan@smit.nl"}};
    lijst.push_back(oud_nieuw);  // invoiced: found by what it stored, not by the shop's address
    lijst.push_back(bestelling(2002, "completed"));
    o.shop.gepagineerd("/orders", lijst);
    auto a = o.ophalen();
    ASSERT_TRUE(a) << a.error();
    // New are 3001 to 3004. Changed are 3001 on its second appearance, 2001 and 2002; the last two
    // keep their old modification time, so another status is enough to count as changed.
    EXPECT_EQ(a->antwoord["nieuw"], 4);
    EXPECT_EQ(a->antwoord["gewijzigd"], 3);

    // OpgehaaldOp is the column left out, since it differs on every run; the columns are therefore
    // named one by one.
    auto rijen = [&] {
        return rijen_als_tekst(
            o.w.db(),
            {"SELECT ID, WinkelID, WooID, Nummer, Status, Valuta, Datum, BetaaldOp, Betaalwijze, TransactieID, "
             "PrijzenInclBtw, Totaal, TotaalBtw, Korting, WooKlantID, Email, Telefoon, Voornaam, Achternaam, Bedrijf, "
             "BtwNummer, Adres, Adres2, Postcode, Plaats, Land, BezorgNaam, BezorgBedrijf, BezorgAdres, BezorgAdres2, "
             "BezorgPostcode, BezorgPlaats, BezorgLand, KlantNotitie, Kortingsbonnen, KlantID, CardsHandle, "
             "Afgehandeld, GewijzigdInWinkel FROM woobestellingen ORDER BY ID",
             "SELECT * FROM woobestelregels ORDER BY ID", "SELECT * FROM wooklanten ORDER BY WinkelID, WooID"});
    };
    const std::string na = rijen();
    EXPECT_EQ(na, R"(1|1|2001|2001|refunded|EUR|2025-03-01 10:00:00|∅|||0|121.0|21.0|0.0|0|||Jan|Smit|||||1234 AB||||||||||||10|77|0|2025-03-01 10:05:00|
2|1|2002|2002|completed|EUR|2025-03-01 10:00:00|∅|||0|121.0|21.0|0.0|0|jan@smit.nl||Jan|Smit|||||||||||||||||10|∅|1|2025-03-01 10:05:00|
3|1|3001|3001|completed|EUR|2025-03-01 10:00:00|∅|||0|121.0|21.0|0.0|0|jan@smit.nl||Jan|Smit||||||||||||||||VIP|10|∅|0|2025-03-02 08:00:00|
4|1|3002|3002|processing|EUR|2025-03-01 10:00:00|∅|||0|121.0|21.0|0.0|0|x@y.nl||Kees||HOUTWERK BV||||9999ZZ|||||||||||ZOMER|12|∅|0|2025-03-01 10:05:00|
5|1|3003|3003|processing|EUR|2025-03-01 10:00:00|∅|||0|121.0|21.0|0.0|57|jan@smit.nl||Jan|Smit|||||||||||||||||11|∅|0|2025-03-01 10:05:00|
6|1|3004|3004|processing|EUR|2025-03-01 10:00:00|∅|||0|121.0|21.0|0.0|0|||Onbekend||||||1000AA||||||||||||∅|∅|0|2025-03-01 10:05:00|
1|1|1|product|7|Stoel||0|0|1.0|100.0|21.0|100.0|21.0||1|
2|2|1|product|7|Stoel||0|0|1.0|100.0|21.0|100.0|21.0||1|
4|4|1|product|7|Stoel||0|0|1.0|100.0|21.0|100.0|21.0||1|
5|5|1|product|7|Stoel||0|0|1.0|100.0|21.0|100.0|21.0||1|
6|6|1|product|7|Stoel||0|0|1.0|100.0|21.0|100.0|21.0||1|
7|3|1|product|7|Stoel||0|0|1.0|100.0|21.0|100.0|21.0||1|
1|1|57|11||
)");

    // Again, with the order after the first refused: nothing of it stays.
    o.w.sql("CREATE TRIGGER geweigerd BEFORE UPDATE ON woobestellingen WHEN NEW.WooID = 3002 "
            "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END");
    const std::string voor = o.stand();
    // 3001 is updated before 3002 is refused, so its change to cancelled has to be undone, and
    // 3005 may not appear.
    Json tweede = Json::array({bestelling(3001, "cancelled"), bestelling(3002, "cancelled"), bestelling(3005)});
    o.shop.gepagineerd("/orders", tweede);
    auto b = o.ophalen();
    ASSERT_FALSE(b);
    EXPECT_NE(b.error().find("geweigerd"), std::string::npos) << b.error();
    EXPECT_EQ(o.stand(), voor);
    // stand() does not cover the remembered shop customers; this second comparison does.
    EXPECT_EQ(rijen(), na);
}

}  // namespace
}  // namespace vz::test
