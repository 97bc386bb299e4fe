// The VAT return over invoices made by hand in the document editor: reverse charge to a
// business at home, in another EU country and outside the EU, 0 % supplies of goods and
// services to a business in another EU country, and VAT to a private person, for a Dutch, a
// Belgian and a German company, each in the boxes of its own return; and an invoice stored
// without a country, which stays where it stood until it is edited.
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    std::int64_t met_de_hand(std::int64_t klant, const std::vector<Json>& lijst) {
        const Json regels(lijst);
        Json n = vraag("factuur_nieuw", {{"klantId", klant}});
        EXPECT_TRUE(n.is_object()) << n;
        const std::int64_t h = n["cardsHandle"];
        Json open = vraag("factuur", {{"cardsHandle", h}, {"bewerken", true}});
        const Json kop = {{"datum", "2026-03-10"}, {"verlegd", open["kop"]["IsBtwVerlegd"] == 1}};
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
        // The boxes: reverse charge at home, in the EU, outside the EU; 0 % goods to the EU;
        // the standard rate at home.
        const char *thuis, *eu, *buiten, *goederen, *hoog_vak;
    };
    for (const Aangifte v : {Aangifte{NL_, 21, DE_, "1e", "3b", "?", "3b", "1a"},
                             Aangifte{BE_, 21, DE_, "45", "44", "47", "46", "03"},
                             Aangifte{DE_, 19, NL_, "60", "21", "45", "41", "81"}}) {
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
        // One made before documents carried a country: reverse-charged to the French business.
        const std::int64_t oud = f.met_de_hand(2, {regel(10, v.hoog)});
        f.sql("UPDATE cards SET LandID = -1 WHERE CardsHandle = " + std::to_string(oud));

        Json a = f.btw();
        const Json& r = a["rubrieken"];
        const auto excl = [&](const char* vak) { return r.contains(vak) ? r[vak]["excl"].get<double>() : 0.0; };
        EXPECT_EQ(excl(v.thuis), 110.0) << r;
        if (std::string(v.eu) == v.goederen) {
            EXPECT_EQ(excl(v.eu), 580.0) << r;
        } else {
            EXPECT_EQ(excl(v.eu), 500.0) << r;
            EXPECT_EQ(excl(v.goederen), 80.0) << r;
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
            EXPECT_EQ(g[v.eu], 500.0) << g;
            EXPECT_EQ(g[v.goederen], 80.0) << g;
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
        EXPECT_EQ(na[v.eu]["excl"], std::string(v.eu) == v.goederen ? 590.0 : 510.0) << na;
    }
}

}  // namespace
}  // namespace vz::test
