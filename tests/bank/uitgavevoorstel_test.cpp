// The expense proposal for a debit through the dispatcher, on a copy of a new database.
#include "bank/uitgavevoorstel.h"

#include <gtest/gtest.h>

#include "bankframe.h"

using namespace vz;

namespace {

struct Frame : vz::test::BankFrame {
    // Supplier 8 with its bank account stored as `iban`, and its last expense line in cost
    // centre "Kantoor" at `btw` %.
    void leverancier(const std::string& iban, double btw = 21, bool aftrekbaar = true) {
        klant(8, "Drukkerij", iban);
        sql("INSERT INTO kostenplaatsen (ID, Omschrijving) VALUES (900, 'Kantoor')");
        rij("uitgaven", {{"ID", 1}, {"CompanyID", 1}, {"Datum", "2024-01-01"}, {"KlantID", 8}});
        rij("uitgaveregels", {{"UitgaveID", 1}, {"KostenplaatsID", 900}, {"BtwPercentage", 9}, {"IsBtwAftrekbaar", 1}});
        rij("uitgaveregels", {{"UitgaveID", 1}, {"KostenplaatsID", 900}, {"BtwPercentage", btw},
                              {"IsBtwAftrekbaar", aftrekbaar ? 1 : 0}});
    }
};

}  // namespace

TEST(BankUitgaveVoorstel, LeverancierMetLaatsteRegel) {
    // The account is stored with a tab and a no-break space: found all the same.
    Frame f;
    f.leverancier("NL02\tLEV\u00a0001");
    f.transactie(1, "2024-06-30", -121, "NL02LEV001", "  Drukwerk juni ");
    Json a = f.vraag("bank_uitgave_voorstel", {{"id", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["uitgave"], (Json{{"id", nullptr}, {"bedrijf", 1}, {"datum", "2024-06-30"}, {"titel", "Drukkerij: Drukwerk juni"},
                                  {"betaald", true}, {"klantId", 8}, {"relatie", "Drukkerij"}}));
    EXPECT_EQ(a["regels"], (Json::array({Json{{"omschrijving", "Drukwerk juni"}, {"kostenplaats", "Kantoor"}, {"via", "Bank"},
                                              {"aantal", 1}, {"prijsExcl", 100.0}, {"btw", 21.0}, {"aftrekbaar", true},
                                              {"excl", 100.0}, {"incl", 121.0}}})));
    EXPECT_EQ(a["bankTransactie"], 1);
    EXPECT_TRUE(a.contains("keuzes") && a.contains("bijlagen"));
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(BankUitgaveVoorstel, VrijgesteldBedrijf) {
    Frame f;
    f.leverancier("NL02LEV");
    f.sql("UPDATE company SET IsVrijgesteldVanBTW = 1");
    f.transactie(1, "2024-06-30", -100, "NL02LEV");
    Json r = f.vraag("bank_uitgave_voorstel", {{"id", 1}})["regels"][0];
    EXPECT_EQ(r["btw"], 0.0);
    EXPECT_EQ(r["aftrekbaar"], false);
    EXPECT_EQ(r["prijsExcl"], 100.0);
    EXPECT_EQ(r["incl"], 100.0);
    EXPECT_EQ(r["kostenplaats"], "Kantoor");
}

TEST(BankUitgaveVoorstel, TitelsEnWeigeringen) {
    Frame f;
    f.transactie(1, "2024-06-30", -10);
    f.sql("UPDATE banktransacties SET Naam = '' WHERE ID = 1");
    f.transactie(2, "2024-06-30", -10, "", std::string(300, 'x'));
    f.transactie(3, "2024-06-30", 10);
    f.transactie(4, "2024-06-30", -10);
    f.sql("UPDATE banktransacties SET Status = 'verwerkt' WHERE ID = 4");
    f.transactie(5, "2024-06-30", -8.26);

    Json leeg = f.vraag("bank_uitgave_voorstel", {{"id", 1}});
    EXPECT_EQ(leeg["uitgave"]["titel"], "Debit");
    EXPECT_EQ(leeg["uitgave"]["klantId"], nullptr);
    EXPECT_EQ(leeg["uitgave"]["relatie"], "");
    EXPECT_EQ(leeg["regels"][0]["omschrijving"], "");
    EXPECT_EQ(leeg["regels"][0]["btw"], 21.0) << "the new form's default rate";
    EXPECT_EQ(f.vraag("bank_uitgave_voorstel", {{"id", 1}}, NL)["uitgave"]["titel"], "Afschrijving");

    Json lang = f.vraag("bank_uitgave_voorstel", {{"id", 2}});
    EXPECT_EQ(lang["uitgave"]["titel"], "Tegenpartij: " + std::string(242, 'x'));
    EXPECT_EQ(lang["regels"][0]["omschrijving"], std::string(250, 'x'));

    // 8.26 at 21 %: 6.83 excluding; the price gives back 6.83 and 8.26.
    Json r = f.vraag("bank_uitgave_voorstel", {{"id", 5}})["regels"][0];
    EXPECT_EQ(r["excl"], 6.83);
    EXPECT_EQ(r["incl"], 8.26);

    for (int id : {3, 4})
        EXPECT_EQ(f.vraag("bank_uitgave_voorstel", {{"id", id}}), "Only a debit that has not been processed yet.") << id;
    EXPECT_EQ(f.vraag("bank_uitgave_voorstel", {{"id", 99}}), "This transaction no longer exists.");
    EXPECT_EQ(f.vraag("bank_uitgave_voorstel", {{"id", "1"}}), "id ontbreekt");
}

TEST(BankUitgaveVoorstel, HoogsteKlantBijGedeeldeIban) {
    Frame f;
    f.klant(8, "Oud", "NL02LEV");
    f.klant(9, "Nieuw", "nl02 lev");
    f.transactie(1, "2024-06-30", -10, "NL02LEV");
    Json a = f.vraag("bank_uitgave_voorstel", {{"id", 1}});
    EXPECT_EQ(a["uitgave"]["klantId"], 9);
    EXPECT_EQ(a["uitgave"]["titel"], "Nieuw");
    EXPECT_EQ(a["regels"][0]["omschrijving"], "Nieuw");
}
