// The VAT return over invoices made by hand in the document editor: reverse charge to a
// business at home, in another EU country and outside the EU, 0 % supplies of goods and
// services to a business in another EU country, and VAT to a private person, for a Dutch, a
// Belgian and a German company, each in the boxes of its own return; an invoice stored without
// a country, which stays where it stood until it is edited; reverse-charged goods and services
// to a business in another EU country, each in its box; and a quarter whose figures no later
// save changes, with credit notes in their invoices' boxes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editorhulp.h"
#include "rapportframe.h"
#include "termijnen/arms_termijnen.h"
#include "verkoop/arms_verkoop.h"

namespace vz::test {
namespace {

constexpr std::int64_t NL_ = 146, BE_ = 18, DE_ = 50, FR_ = 63, US_ = 226;

struct Handwerk : OpdrachtFrame {
    explicit Handwerk(std::int64_t land)
        : OpdrachtFrame([](TestDb&) {},
                        [](ArmRegister& r) {
                            registreer_verkoop(r);
                            r.bewaking(Wachtsoort::document, basisfactuur_bewaking);
                            registreer_rapportages(r);
                        }) {
        rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"LandID", land}});
    }
    // A business (or a private person) with one location in `land`; reverse charge as its own
    // column says.
    void klant(std::int64_t id, std::int64_t land, bool bedrijf, bool verlegd) {
        rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", bedrijf ? "Firma " + std::to_string(id) : ""},
                        {"VolledigeNaam", "Klant " + std::to_string(id)}, {"IsBedrijf", bedrijf ? 1 : 0},
                        {"IsBtwVerlegd", verlegd ? 1 : 0}});
        rij("klantlocaties", {{"KlantID", id}, {"LandID", land}, {"IsHoofdLocatie", 1}, {"IsFactuurAdres", 1}});
    }
    // A new invoice through the editor's opdrachten, with the reverse charge it proposes.
    std::int64_t met_de_hand(std::int64_t klant, const std::vector<Json>& lijst, Json kop = Json::object()) {
        const Json regels(lijst);
        Json n = vraag("factuur_nieuw", {{"klantId", klant}});
        EXPECT_TRUE(n.is_object()) << n;
        const std::int64_t h = n["cardsHandle"];
        Json open = vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
        if (!kop.contains("datum")) kop["datum"] = "2026-03-10";
        kop["verlegd"] = open["kop"]["IsBtwVerlegd"] == 1;
        EXPECT_TRUE(vraag("factuur_reken", {{"cardsHandle", h}, {"kop", kop}, {"regels", regels}}).is_object());
        Json a = vraag("factuur_opslaan", {{"cardsHandle", h}, {"versie", open["versie"]}, {"kop", kop}, {"regels", regels}});
        EXPECT_TRUE(a.is_object()) << a;
        return h;
    }
    // The return of the first quarter, along both roads.
    Json btw() { return btw_langs_twee_wegen(*this, {{"van", "2026-01-01"}, {"tot", "2026-03-31"}}); }
};

Json regel(double prijs, double pct, bool dienst = false) {
    return {{"hoeveelheid", 1}, {"prijs", prijs}, {"pct", pct}, {"isDienst", dienst}, {"omschrijving", "Werk"}};
}

TEST(BtwHandwerk, InvoicesMadeByHandStandInTheBoxesOfTheirCustomersCountry) {
    struct Aangifte {
        std::int64_t land;
        double hoog;
        std::int64_t ander_eu;  // a business in another EU country, not reverse-charged
        // The boxes: reverse charge at home; services and goods to the EU (reverse-charged or
        // at 0 %); reverse charge outside the EU; the standard rate at home.
        const char *thuis, *diensten, *goederen, *buiten, *hoog_vak;
    };
    for (const Aangifte v : {Aangifte{NL_, 21, DE_, "1e", "3b", "3b", "?", "1a"},
                             Aangifte{BE_, 21, DE_, "45", "44", "46", "47", "03"},
                             Aangifte{DE_, 19, NL_, "60", "21", "41", "45", "81"}}) {
        SCOPED_TRACE(v.land);
        Handwerk f(v.land);
        f.klant(1, v.land, true, true);
        f.klant(2, FR_, true, true);
        f.klant(3, v.ander_eu, true, false);
        f.klant(4, US_, true, true);
        f.klant(5, v.land, false, false);
        f.met_de_hand(1, {regel(100, v.hoog)});
        f.met_de_hand(2, {regel(300, v.hoog)});
        f.met_de_hand(3, {regel(200, 0, true), regel(80, 0)});
        f.met_de_hand(4, {regel(40, v.hoog)});
        f.met_de_hand(5, {regel(50, v.hoog)});
        // One made before documents carried a country: goods reverse-charged to the French business.
        const std::int64_t oud = f.met_de_hand(2, {regel(10, v.hoog)});
        f.sql("UPDATE cards SET LandID = -1 WHERE CardsHandle = " + std::to_string(oud));

        Json a = f.btw();
        const Json& r = a["rubrieken"];
        const auto excl = [&](const char* vak) { return r.contains(vak) ? r[vak]["excl"].get<double>() : 0.0; };
        const bool samen = std::string(v.diensten) == v.goederen;
        EXPECT_EQ(excl(v.thuis), 110.0) << r;
        if (samen) {
            EXPECT_EQ(excl(v.goederen), 580.0) << r;
        } else {
            EXPECT_EQ(excl(v.diensten), 200.0) << r;
            EXPECT_EQ(excl(v.goederen), 380.0) << r;
        }
        EXPECT_EQ(excl(v.buiten), 40.0) << r;
        EXPECT_EQ(excl(v.hoog_vak), 50.0) << r;
        EXPECT_EQ(r[v.hoog_vak]["btw"], v.hoog / 2) << r;
        EXPECT_EQ(a["totaal"]["documenten"], 6);
        EXPECT_EQ(a["totaal"]["excl"], 780.0);
        EXPECT_EQ(a["verschillen"], Json::array());
        std::string landen;
        for (const Json& d : a["documenten"]) landen += d["land"].get<std::string>() + " ";
        const std::string eigen = v.land == NL_ ? "NL" : v.land == BE_ ? "BE" : "DE";
        EXPECT_EQ(landen, eigen + " FR " + (v.ander_eu == DE_ ? "DE" : "NL") + " US " + eigen + "  ");
        if (v.land != NL_) {
            const Json& g = a["roosters"];
            EXPECT_EQ(g[v.thuis], 110.0) << g;
            EXPECT_EQ(g[v.diensten], 200.0) << g;
            EXPECT_EQ(g[v.goederen], 380.0) << g;
            EXPECT_EQ(g[v.buiten], 40.0) << g;
            EXPECT_EQ(g[v.land == BE_ ? "54" : "St81"], v.hoog / 2) << g;
        }

        // Edited and saved, the old invoice takes its customer's country and moves to the EU box.
        Json open = f.vraag("factuur", {{"cardsHandle", oud}, {"bewerken", true}});
        Json regels = Json::array({{{"uniquePk", open["regels"]["rows"][0][0]}}});
        Json kop = {{"datum", "2026-03-10"}, {"verlegd", true}};
        ASSERT_TRUE(f.vraag("factuur_opslaan", {{"cardsHandle", oud}, {"versie", open["versie"]}, {"kop", kop}, {"regels", regels}})
                        .is_object());
        Json na = f.btw()["rubrieken"];
        EXPECT_EQ(na[v.thuis]["excl"], 100.0) << na;
        EXPECT_EQ(na[v.goederen]["excl"], samen ? 590.0 : 390.0) << na;
    }
}

// A reverse-charged invoice to a French business with goods (two bowls) and a service, once as
// it is and once with a document discount of 10 %, and the first one credited: in Belgium and
// Germany the goods stand in the box of an intra-Community supply of goods, the service in that
// of services; the Dutch 3b holds both. The discount lowers goods and service alike.
TEST(BtwHandwerk, ReverseChargedGoodsToTheEuStandApartFromServices) {
    struct Aangifte {
        std::int64_t land;
        const char *goederen, *diensten;
        double goederen_excl, diensten_excl;  // after the credit note
    };
    for (const Aangifte v : {Aangifte{NL_, "3b", "3b", 99, 99}, Aangifte{BE_, "46", "44", 152, 57},
                             Aangifte{DE_, "41", "21", 72, 27}}) {
        SCOPED_TRACE(v.land);
        Handwerk f(v.land);
        f.klant(2, FR_, true, true);
        const std::vector<Json> lijst = {{{"hoeveelheid", 2}, {"prijs", 40}, {"pct", 0}, {"omschrijving", "Kom"}},
                                         regel(30, 0, true)};
        const std::int64_t eerste = f.met_de_hand(2, lijst, {{"datum", "2026-02-03"}});
        f.met_de_hand(2, lijst, {{"datum", "2026-02-04"}, {"factuurkorting", 10}});
        const std::string code = v.land == NL_ ? "6" : v.land == BE_ ? "7" : "15";
        EXPECT_EQ(f.waarde("SELECT group_concat(BtwCode, ' ') FROM cardlines WHERE CardsHandle = " + std::to_string(eerste)),
                  code + " " + code);

        Json a = f.btw();
        const Json& r = a["rubrieken"];
        if (v.land == NL_) {
            EXPECT_EQ(r["3b"]["excl"], 209.0) << r;
            EXPECT_EQ(r["3b"]["documenten"], 2) << r;
        } else {
            EXPECT_EQ(r[v.goederen]["excl"], 152.0) << r;
            EXPECT_EQ(r[v.diensten]["excl"], 57.0) << r;
            EXPECT_EQ(r[v.goederen]["documenten"], 2) << r;
            EXPECT_EQ(a["roosters"][v.goederen], 152.0) << a["roosters"];
            EXPECT_EQ(a["roosters"][v.diensten], 57.0) << a["roosters"];
            EXPECT_EQ(a["documenten"][0]["rubrieken"], Json::array({v.diensten, v.goederen}));
        }
        EXPECT_EQ(a["totaal"]["excl"], 209.0);
        EXPECT_EQ(a["verschillen"], Json::array());

        // The credit note of the first, dated in the same period.
        Json c = f.vraag("factuur_crediteren", {{"cardsHandle", eerste}});
        ASSERT_TRUE(c.is_object()) << c;
        ASSERT_TRUE(ongewijzigd_opslaan(f, c["cardsHandle"], {{"datum", "2026-02-05"}}).is_object());
        Json na = f.btw();
        const Json& n = na["rubrieken"];
        EXPECT_EQ(n[v.goederen]["excl"], v.goederen_excl) << n;
        EXPECT_EQ(n[v.diensten]["excl"], v.diensten_excl) << n;
        // The Belgian return shows the credit note's goods and service together in grid 48.
        if (v.land == BE_) {
            EXPECT_EQ(n["48"]["excl"], 110.0) << n;
        }
        EXPECT_EQ(na["totaal"]["excl"], 99.0);
    }
}

// A Dutch company's quarter: a 0 % supply to a Dutch business (1e), goods to a Belgian business
// (3b) and an invoice stored without a country for a Belgian business, as older versions wrote
// them (1e). Two customers then move: the Dutch one to Belgium, the Belgian one to the
// Netherlands. Saved as they stand, the invoices keep the quarter's figures; credited, each
// credit note stands in its invoice's box (the one without a country too, though its customer
// is in Belgium) and every box nets to nothing.
TEST(BtwHandwerk, AQuartersReturnStaysWhatItWasAndCreditNotesStandWithTheirInvoices) {
    Handwerk f(NL_);
    f.klant(1, NL_, true, false);
    f.klant(2, BE_, true, false);
    f.klant(3, BE_, true, false);
    const Json kwartaal = {{"van", "2026-07-01"}, {"tot", "2026-09-30"}};
    const std::int64_t thuis = f.met_de_hand(1, {regel(1000, 0)}, {{"datum", "2026-08-14"}});
    const std::int64_t eu = f.met_de_hand(2, {regel(400, 0)}, {{"datum", "2026-09-01"}});
    const std::int64_t oud = f.met_de_hand(3, {regel(700, 0)}, {{"datum", "2026-09-30"}});
    f.sql("UPDATE cards SET LandID = -1 WHERE CardsHandle = " + std::to_string(oud) +
          "; UPDATE cardlines SET BtwCode = 5 WHERE CardsHandle = " + std::to_string(oud));
    const auto zonder_tijd = [](Json a) {
        a.erase("aangemaakt");
        return a;
    };
    const Json ervoor = zonder_tijd(btw_langs_twee_wegen(f, kwartaal));
    EXPECT_EQ(ervoor["rubrieken"]["1e"]["excl"], 1700.0) << ervoor["rubrieken"];
    EXPECT_EQ(ervoor["rubrieken"]["3b"]["excl"], 400.0) << ervoor["rubrieken"];

    f.sql("UPDATE klantlocaties SET LandID = CASE KlantID WHEN 1 THEN 18 WHEN 2 THEN 146 ELSE LandID END");
    // Nothing changed but the reference of one.
    ASSERT_TRUE(ongewijzigd_opslaan(f, thuis, {{"kenmerk", "Ref. 7"}}).is_object());
    ASSERT_TRUE(ongewijzigd_opslaan(f, eu).is_object());
    EXPECT_EQ(zonder_tijd(btw_langs_twee_wegen(f, kwartaal)), ervoor);

    // Credit notes of the quarter's three invoices, made and saved after the move, dated in it.
    std::vector<std::int64_t> credits;
    for (const std::int64_t h : {thuis, eu, oud}) {
        Json c = f.vraag("factuur_crediteren", {{"cardsHandle", h}});
        ASSERT_TRUE(c.is_object()) << c;
        ASSERT_TRUE(ongewijzigd_opslaan(f, c["cardsHandle"], {{"datum", "2026-09-30"}}).is_object());
        credits.push_back(c["cardsHandle"]);
    }
    EXPECT_EQ(f.waarde("SELECT group_concat(IFNULL(LandID, 'NULL'), ' ') FROM cards WHERE CardsHandle IN (" +
                       std::to_string(credits[0]) + ", " + std::to_string(credits[1]) + ", " + std::to_string(credits[2]) +
                       ") ORDER BY CardsHandle"),
              "146 18 -1");
    Json na = btw_langs_twee_wegen(f, kwartaal);
    const Json& r = na["rubrieken"];
    EXPECT_EQ(r["1e"]["excl"], 0.0) << r;
    EXPECT_EQ(r["1e"]["documenten"], 4) << r;
    EXPECT_EQ(r["3b"]["excl"], 0.0) << r;
    EXPECT_EQ(r["3b"]["documenten"], 2) << r;
    EXPECT_EQ(na["totaal"]["excl"], 0.0);
    EXPECT_EQ(na["totaal"]["credit"], 3);
    EXPECT_EQ(na["verschillen"], Json::array());
}

}  // namespace
}  // namespace vz::test
