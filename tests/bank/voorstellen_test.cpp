// The matching proposals as tables of cases over candidate lists, and the bank list and its
// figures on a copy of a new database.
#include "bank/voorstellen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "app/kalelijsten.h"
#include "bank/bank.h"
#include "bankframe.h"
#include "betalingen/betalingen.h"
#include "kern/jsontekst.h"

using namespace vz;

namespace {

FactuurKandidaat factuur(std::int64_t h, std::string nummer, double open = 10, std::string iban = "",
                         std::string valuta = "EUR") {
    return FactuurKandidaat{h, std::move(nummer), "Klant", std::move(iban), open, std::move(valuta)};
}

// The proposed invoice number and reason (in English), or "" for none.
std::string credit(const std::vector<FactuurKandidaat>& k, double bedrag, std::string_view omschrijving,
                   std::string_view iban = "", std::string_view valuta = "EUR") {
    FactuurIndex index(k);
    auto v = met_taal(EN, [&] { return bank_voorstel_reden_factuur(index, bedrag, valuta, iban, omschrijving); });
    if (!v) return "";
    return k[v->kandidaat].nummer + " / " + std::string(tekst_in_taal(EN, *v->reden));
}

}  // namespace

TEST(BankVoorstel, FactuurnummerInDeOmschrijving) {
    const std::string nr = " / invoice number in the description";
    struct G {
        std::vector<FactuurKandidaat> kandidaten;
        const char* omschrijving;
        std::string verwacht;
    };
    const G gevallen[] = {
        {{factuur(1, "F2024-001")}, "Betaling factuur F2024-001", "F2024-001" + nr},
        {{factuur(1, "2024001")}, "ref12024001", ""},
        {{factuur(1, "2024001")}, "INV2024001", "2024001" + nr},
        {{factuur(1, "2024001")}, "12-2024001", "2024001" + nr},
        {{factuur(1, "F2024001")}, "XF2024001", ""},
        {{factuur(1, "F2024-001")}, "F2024-0012", ""},
        {{factuur(1, "F2024-001")}, "F 2024.001", "F2024-001" + nr},
        {{factuur(1, "F2024-001")}, "f2024001, dank u", "F2024-001" + nr},
        {{factuur(1, "12")}, "factuur 12", ""},
        {{factuur(1, "2024-001"), factuur(2, "2024-0015")}, "zie 2024-0015", "2024-0015" + nr},
        // Two numbers of one length in the description: the newer invoice (first in the list).
        {{factuur(2, "F-0002"), factuur(1, "F-0001")}, "F0001 en F0002", "F-0002" + nr},
        // Two numbers of different lengths: the longer key.
        {{factuur(2, "F-01"), factuur(1, "F-0001")}, "F-01 en F-0001", "F-0001" + nr},
        {{factuur(1, "F2024-001", 10, "", "USD")}, "Betaling F2024-001", ""},
        {{factuur(1, "Ü2024")}, "betaling ü2024.", "Ü2024" + nr},
    };
    for (const auto& g : gevallen) EXPECT_EQ(credit(g.kandidaten, 999, g.omschrijving), g.verwacht) << g.omschrijving;
}

TEST(BankVoorstel, CreditOpBedrag) {
    const std::vector<FactuurKandidaat> twee = {factuur(1, "F-1", 121, "NL01KLANT"), factuur(2, "F-2", 121, "NL02ANDER")};
    const std::vector<FactuurKandidaat> een = {factuur(1, "F-1", 121), factuur(2, "F-2", 50)};
    struct G {
        const std::vector<FactuurKandidaat>* kandidaten;
        double bedrag;
        const char* iban;
        std::string verwacht;
    };
    const G gevallen[] = {
        {&twee, 121, "NL01KLANT", "F-1 / amount and customer IBAN"},
        {&twee, 121.004, "NL02ANDER", "F-2 / amount and customer IBAN"},
        {&twee, 121, "", ""},
        {&twee, 121, "NL09NIEMAND", ""},
        {&een, 121, "", "F-1 / the only matching outstanding amount"},
        {&een, 121.006, "", ""},
        {&een, 120.996, "", "F-1 / the only matching outstanding amount"},
        {&een, -121, "", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(credit(*g.kandidaten, g.bedrag, "", g.iban), g.verwacht) << g.bedrag;
    // At the threshold: 0.00999 is nothing, 0.01 may pay.
    const std::vector<FactuurKandidaat> klein = {factuur(1, "F-1", 0.01)};
    EXPECT_EQ(credit(klein, 0.00999, ""), "");
    EXPECT_EQ(credit(klein, 0.01, ""), "F-1 / the only matching outstanding amount");
    // Another currency never takes part, also not by amount.
    EXPECT_EQ(credit({factuur(1, "F-1", 121, "", "USD")}, 121, ""), "");
}

TEST(BankVoorstel, Debit) {
    auto uitgave = [](std::int64_t id, std::string datum, std::string iban, double totaal = 50) {
        return UitgaveKandidaat{id, "U" + std::to_string(id), "Leverancier", std::move(iban), std::move(datum), totaal, false};
    };
    struct G {
        std::vector<UitgaveKandidaat> kandidaten;
        const char* iban;
        std::string verwacht;  // title / reason
    };
    const G gevallen[] = {
        {{uitgave(1, "2024-04-01", "NL01LEV")}, "NL01LEV", "U1 / amount and IBAN of the contact"},
        {{uitgave(1, "2024-03-31", "NL01LEV")}, "NL01LEV", ""},
        {{uitgave(1, "2024-03-31", "NL01LEV")}, "", ""},
        {{uitgave(1, "2024-06-20", "NL01LEV"), uitgave(2, "2024-06-18", "NL01LEV")}, "NL01LEV",
         "U1 / amount and IBAN of the contact"},
        // Equal distance before and after: the newer (first in the list).
        {{uitgave(2, "2024-07-10", "NL01LEV"), uitgave(1, "2024-06-20", "NL01LEV")}, "NL01LEV",
         "U2 / amount and IBAN of the contact"},
        {{uitgave(1, "2024-06-01", "NL01LEV")}, "", "U1 / the only expense with this amount"},
        {{uitgave(1, "2024-06-01", "NL01LEV"), uitgave(2, "2024-06-02", "NL02ANDER")}, "NL01LEV",
         "U1 / amount and IBAN of the contact"},
        {{uitgave(1, "2024-06-01", "NL01LEV"), uitgave(2, "2024-06-02", "NL02ANDER")}, "NL09NIEMAND", ""},
        {{uitgave(1, "2024-06-01", "", 50.01)}, "", ""},
        {{uitgave(1, "1-6-2024", "")}, "", ""},
    };
    for (const auto& g : gevallen) {
        UitgaveIndex index(g.kandidaten);
        auto v = bank_voorstel_reden(index, -50, g.iban, "2024-06-30");
        std::string uit = v ? g.kandidaten[v->kandidaat].titel + " / " + tekst_in_taal(EN, *v->reden) : "";
        EXPECT_EQ(uit, g.verwacht) << g.kandidaten.front().datum << " " << g.iban;
    }
    UitgaveIndex index(std::vector<UitgaveKandidaat>{uitgave(1, "2024-06-30", "", 0.00999)});
    EXPECT_FALSE(bank_voorstel_reden(index, -0.00999, "", "2024-06-30"));
}

TEST(BankLijst, FiltersVolgordeEnGenegeerdeIban) {
    vz::test::BankFrame f;
    f.klant(7, "Jansen BV", "NL01 KLANT");
    f.factuur(1, "F2024-001", 100, 7);
    f.transactie(1, "2024-03-01", 100, "", "Betaling F2024-001");
    f.transactie(2, "2024-03-05", 20, "NL09GENEGEERD", "", "PT-9");
    f.transactie(3, "2024-03-05", -10);
    f.transactie(4, "2024-02-01", 5);
    f.sql("UPDATE banktransacties SET Status = 'verwerkt' WHERE ID = 4;"
          "UPDATE banktransacties SET Status = 'genegeerd' WHERE ID = 3;"
          "INSERT INTO bankibannegeren (Iban, Naam) VALUES ('NL09GENEGEERD', 'Spaar');");
    auto ids = [&](const Json& args) {
        Json a = f.vraag("bank", args);
        std::string s;
        for (const auto& r : a["rijen"]) s += std::to_string(r["id"].get<int>()) + " ";
        return s;
    };
    EXPECT_EQ(ids(Json::object()), "1 ");
    EXPECT_EQ(ids({{"filter", 3}}), "1 ");
    EXPECT_EQ(ids({{"filter", "anders"}}), "1 ");
    EXPECT_EQ(ids({{"filter", "alle"}}), "3 2 1 4 ");
    EXPECT_EQ(ids({{"filter", "verwerkt"}}), "4 ");
    EXPECT_EQ(ids({{"filter", "genegeerd"}}), "3 2 ");

    Json a = f.vraag("bank", {{"filter", "alle"}});
    EXPECT_EQ(a["teVerwerken"], 1);
    EXPECT_EQ(a["laatsteDatum"], "2024-03-05");
    const Json& genegeerd = a["rijen"][1];
    EXPECT_EQ(genegeerd["statusTekst"], "IBAN ignored");
    EXPECT_EQ(genegeerd["ibanGenegeerd"], true);
    EXPECT_TRUE(genegeerd["voorstel"].is_null());
    EXPECT_EQ(a["rijen"][0]["statusTekst"], "Ignored");
    EXPECT_EQ(a["rijen"][3]["statusTekst"], "Processed");
    EXPECT_EQ(a["rijen"][2]["voorstel"],
              (Json{{"cardsHandle", 1}, {"klant", "Jansen BV"}, {"nummer", "F2024-001"}, {"openstaand", 100.0},
                    {"reden", "invoice number in the description"}}));
    EXPECT_EQ(f.meldingen(), Json::array()) << "the list announces nothing";
}

TEST(BankLijst, GekoppeldeRijEnUitgavevoorstel) {
    vz::test::BankFrame f;
    f.klant(8, "Leverancier", "NL02\tLEV");
    f.uitgave(5, "Huur", 50, "2024-06-01", 8);
    f.factuur(1, "F-1", 30, 8);
    f.transactie(1, "2024-06-30", -50, "NL02LEV");
    f.transactie(2, "2024-06-30", 30);
    f.sql("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) VALUES (1, 30, 'Bank', "
          "'2024-06-30'); UPDATE banktransacties SET Status = 'verwerkt', CardsHandle = 1, BetalingID = last_insert_rowid() "
          "WHERE ID = 2");
    Json a = f.vraag("bank", {{"filter", "alle"}});
    ASSERT_EQ(a["rijen"].size(), 2u) << a;
    const Json& af = a["rijen"][1];  // same date: the higher ID first
    EXPECT_EQ(af["voorstel"], (Json{{"relatie", "Leverancier"}, {"reden", "amount and IBAN of the contact"},
                                    {"titel", "Huur"}, {"totaal", 50.0}, {"uitgaveId", 5}}));
    const Json& bij = a["rijen"][0];
    EXPECT_EQ(bij["nummer"], "F-1");
    EXPECT_EQ(bij["klant"], "Leverancier");
    EXPECT_EQ(bij["cardsHandle"], 1);
    EXPECT_TRUE(bij["voorstel"].is_null());
    EXPECT_TRUE(a["laatsteDatum"].is_null());
}

TEST(BankLijst, OphalenVanaf) {
    vz::test::BankFrame f;
    f.transactie(1, "2024-03-10", 1, "", "", "PT-1", "EUR", "NL01PONTO");
    f.transactie(2, "2024-03-12", 1, "", "", "CAMT-2", "EUR", "NL01PONTO");
    f.transactie(3, "2024-03-10", 1, "", "", "CAMT-3", "EUR", "NL02CAMT");
    f.transactie(4, "2024-03-11", 1, "", "", "CAMT-4", "EUR", "");
    f.transactie(5, "2024-03-01", 1, "", "", "PT-5", "EUR", "NL03JAARWISSEL");
    f.sql("UPDATE banktransacties SET Datum = '2024-01-03' WHERE ID = 5");
    Json a = f.vraag("bank", Json::object());
    EXPECT_EQ(a["ophalenVanaf"], (Json{{"NL01PONTO", "2024-03-03"}, {"NL02CAMT", "2024-03-10"}, {"NL03JAARWISSEL", "2023-12-27"}}));
    EXPECT_EQ(a["laatsteDatum"], "2024-03-10");
    // A Ponto booking without an own account gets no fetch date, but is the newest Ponto date.
    f.transactie(6, "2024-03-15", 1, "", "", "PT-6", "EUR", "");
    a = f.vraag("bank", Json::object());
    EXPECT_EQ(a["ophalenVanaf"].size(), 3u);
    EXPECT_EQ(a["laatsteDatum"], "2024-03-15");
}

TEST(BankOverzicht, LeegEnOpenBedragen) {
    vz::test::BankFrame f;
    EXPECT_EQ(bank_overzicht(f.staat->db).value(), (Json{{"totaal", 0}, {"teVerwerken", 0}}));
    f.transactie(1, "2024-03-02", 10.10);
    f.transactie(2, "2024-03-01", 20.20);
    f.transactie(3, "2024-03-03", -5.05);
    f.transactie(4, "2024-01-01", 99, "NL09GENEGEERD");
    f.transactie(5, "2024-01-01", 77);
    f.sql("INSERT INTO bankibannegeren (Iban) VALUES ('NL09GENEGEERD'); UPDATE banktransacties SET Status = 'verwerkt' WHERE ID = 5");
    auto o = met_taal(EN, [&] { return bank_overzicht(f.staat->db); });
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(*o, (Json{{"totaal", 5}, {"teVerwerken", 3}, {"voorstellen", 0}, {"bij", 2}, {"bijBedrag", 30.3},
                        {"af", 1}, {"afBedrag", -5.05}, {"oudste", "2024-03-01"}}));
}

// The open invoices the proposals choose from, each summed on its own: the same documents and
// amounts, in the same order, as the view factuurstand gives them, across the edges of being
// open (partly, fully and over paid, a credit note's deduction, the threshold, the rounding,
// credited and scheduled invoices, a quote, an invoice in creation).
TEST(BankLijst, OpenFacturenZoalsDeFactuurstand) {
    vz::test::BankFrame f;
    f.klant(7, "Jansen BV", "NL01KLANT");
    f.klant(8, "Pietersen");
    struct Document {
        std::int64_t handle;
        double totaal;
        std::vector<double> betaald;  // a negative amount is a credit note's deduction
        int soort = 0, status = 0;
        std::int64_t klant = 7;
        const char* datum = "2024-05-01";
    };
    const Document documenten[] = {
        {1, 100, {}},
        {2, 100, {40}, 0, 0, 8, "2024-06-01"},
        {3, 50, {20, 30}},
        {4, 10, {9.9901}},
        {5, 10, {9.99}, 0, 0, 8},
        {6, 100, {}, 0, 4},
        {7, 100, {}, 0, 5},
        {8, 20, {25}},
        {9, 100, {-30}, 0, 0, 7, "2024-04-01"},
        {10, 80, {}, 1, 0},
        {11, 60, {}},
        {12, 33.333333, {}, 0, 2, 8},
        {13, 70, {10, 10}, 0, 3, 8, "2024-06-01"},
    };
    for (const auto& d : documenten) {
        f.factuur(d.handle, "F-" + std::to_string(d.handle), d.totaal, d.klant, d.datum);
        f.sql("UPDATE cards SET CardType = " + std::to_string(d.soort) + ", CardStatus = " + std::to_string(d.status) +
              " WHERE CardsHandle = " + std::to_string(d.handle));
        for (double b : d.betaald)
            f.rij("cardpayments", {{"CardsHandle", d.handle},
                                   {"BedragVoldaan", std::fabs(b)},
                                   {"DatumVoldaan", "2024-05-02"},
                                   {"CreditCardsHandle", b < 0 ? Json(6) : Json()}});
    }
    f.sql("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (11, 's', '2024-06-01')");

    auto k = bank_factuurkandidaten(f.staat->db);
    ASSERT_TRUE(k) << k.error();
    std::vector<std::pair<std::int64_t, double>> gelezen, verwacht;
    for (const auto& c : *k) gelezen.emplace_back(c.cards_handle, c.openstaand);
    auto s = f.staat->db.prepare(
        "SELECT c.CardsHandle, s.Openstaand FROM cards c JOIN factuurstand s ON s.CardsHandle = c.CardsHandle WHERE "
        "c.CardType = 0 AND s.Openstaand > 0.00999 AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = "
        "c.CardsHandle) ORDER BY c.CardDatum DESC, c.CardsHandle DESC");
    ASSERT_TRUE(s) << s.error();
    while (*s->stap()) verwacht.emplace_back(s->geheel(0), s->getal(1));
    EXPECT_EQ(gelezen, verwacht);
    // Written out, so that the view and this road cannot drift together unnoticed.
    EXPECT_EQ(gelezen, (std::vector<std::pair<std::int64_t, double>>{
                           {13, 50}, {2, 60}, {12, 33.3333}, {5, 0.01}, {1, 100}, {9, 70}}));
}

namespace {

// An administration at the edges of what the proposals choose from: invoices open by 0.00999,
// by 0.01 and by 0.0099 (not open), paid in full (also in parts that add up with a rounding
// error), credited, scheduled, settled by a credit note in full and in part, in creation, a
// quote with a payment; expenses booked by a transaction that is not processed, booked twice,
// booked once, without lines; transactions linked to an invoice and to an expense, ignored,
// with and without a proposal.
struct Randgevallen : vz::test::BankFrame {
    Randgevallen() {
        klant(7, "Jansen \"&\" Zn", "NL01 KLANT");
        klant(8, "Pietersen");
        struct Document {
            std::int64_t handle;
            double totaal;
            std::vector<double> betaald;  // a negative amount is a credit note's settlement
            int soort = 0, status = 0;
            const char* datum = "2024-05-01";
        };
        const Document documenten[] = {
            {1, 100, {99.99001}},      {2, 100, {99.99}, 0, 0, "2024-06-01"},
            {3, 50, {20, 30}},         {4, 0.3, {0.1, 0.2}},
            {5, 80, {}, 0, 4},         {6, 60, {}, 0, 5},
            {7, 70, {-70}},            {8, 40, {-30}, 0, 0, "2024-04-01"},
            {9, 33.333333, {}, 0, 2},  {10, 25, {}},
            {11, 90, {}, 1, 0},        {12, 15, {}, 0, 0, "2024-06-01"},
            {14, 10, {9.9901}},
        };
        for (const auto& d : documenten) {
            factuur(d.handle, "F2024-" + std::to_string(d.handle), d.totaal, d.handle % 2 ? 7 : 8, d.datum);
            sql("UPDATE cards SET CardType = " + std::to_string(d.soort) + ", CardStatus = " + std::to_string(d.status) +
                " WHERE CardsHandle = " + std::to_string(d.handle));
            for (double b : d.betaald)
                rij("cardpayments", {{"CardsHandle", d.handle},
                                     {"BedragVoldaan", std::fabs(b)},
                                     {"BedragVoldaanVia", b < 0 ? "Creditfactuur" : "Bank"},
                                     {"DatumVoldaan", "2024-05-02"},
                                     {"CreditCardsHandle", b < 0 ? Json(5) : Json()}});
        }
        // A payment of a quote, between the invoices' payments.
        sql("UPDATE cards SET FullCardID = '' WHERE CardsHandle = 12;"
            "INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan) VALUES (11, 5, 'Bank', "
            "'2024-05-02');"
            "INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (10, 's', '2024-06-01')");
        uitgave(5, "Huur", 50, "2024-06-01", 8);
        uitgave(6, "Tweemaal geboekt", 12.5, "2024-06-02", 8);
        uitgave(7, "Zonder regels", 0, "2024-06-03");
        uitgave(8, "Eenmaal geboekt", 7.25, "2024-06-01", 7);
        sql("DELETE FROM uitgaveregels WHERE UitgaveID = 7;"
            "INSERT INTO uitgaveregels (UitgaveID, Aantal, PrijsExclBTW, BtwPercentage) VALUES (5, 3, 0.333, 21)");
        transactie(1, "2024-06-30", -51.21, "NL02LEV");
        transactie(2, "2024-06-30", 0.01, "", "betaling F2024-2");
        transactie(3, "2024-06-29", 10, "NL01KLANT");
        transactie(4, "2024-06-28", -12.5, "", "dubbel");
        transactie(5, "2024-06-28", -12.5, "", "dubbel");
        transactie(6, "2024-06-27", -7.25);
        transactie(7, "2024-06-27", 33.3333, "NL09GENEGEERD", "F2024-9");
        transactie(8, "2024-06-26", 0, "", "niets");
        transactie(9, "2024-06-25", 12345.678, "", "opmerking \xff ongeldig");
        sql("UPDATE banktransacties SET UitgaveID = 5 WHERE ID = 1;"
            "UPDATE banktransacties SET Status = 'verwerkt', UitgaveID = 6 WHERE ID IN (4, 5);"
            "UPDATE banktransacties SET Status = 'verwerkt', UitgaveID = 8 WHERE ID = 6;"
            "UPDATE banktransacties SET Status = 'verwerkt', CardsHandle = 3, BetalingID = 1 WHERE ID = 3;"
            "UPDATE banktransacties SET Status = 'genegeerd' WHERE ID = 8;"
            "INSERT INTO bankibannegeren (Iban, Naam) VALUES ('NL09GENEGEERD', 'Spaar');");
    }
};

}  // namespace

// The open invoices found from their index in handle order, then put in date order, are those
// of one plain pass over every invoice in date order, field for field.
TEST(BankLijst, OpenFacturenUitDeIndexZoalsUitEenGewoneDoorloop) {
    Randgevallen f;
    auto k = bank_factuurkandidaten(f.staat->db);
    ASSERT_TRUE(k) << k.error();
    auto s = f.staat->db.prepare(
        "SELECT c.CardsHandle, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
        "COALESCE(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam, ''), IFNULL(k.BankRekeningNr, ''), " +
        openstaand_sql("c") +
        " AS Openstaand, IFNULL(c.Valuta, '') FROM cards c LEFT JOIN klanten k ON k.KlantID = c.KlantID "
        "WHERE c.CardType = 0 AND Openstaand > 0.00999 "
        "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
        "ORDER BY c.CardDatum DESC, c.CardsHandle DESC");
    ASSERT_TRUE(s) << s.error();
    std::vector<std::string> verwacht, gelezen;
    auto regel = [](std::int64_t h, const std::string& nr, const std::string& klant, const std::string& iban, double o,
                    const std::string& valuta) {
        return std::to_string(h) + " " + nr + " " + klant + " " + iban + " " + fmt::format("{}", o) + " " + valuta;
    };
    while (*s->stap())
        verwacht.push_back(regel(s->geheel(0), s->tekst(1), s->tekst(2), iban_normaliseren(s->tekst(3)), s->getal(4),
                                 valuta_of_eur(s->tekst(5))));
    for (const auto& c : *k) gelezen.push_back(regel(c.cards_handle, c.nummer, c.klant, c.iban, c.openstaand, c.valuta));
    EXPECT_EQ(gelezen, verwacht);
    EXPECT_EQ(gelezen, (std::vector<std::string>{"12 12 Pietersen  15 EUR", "2 F2024-2 Pietersen  0.01 EUR",
                                                 "9 F2024-9 Jansen \"&\" Zn NL01KLANT 33.3333 EUR",
                                                 "1 F2024-1 Jansen \"&\" Zn NL01KLANT 0.01 EUR",
                                                 "8 F2024-8 Pietersen  10 EUR"}));
}

// The list's plain statement (the peer of its speed) gives the rows the list reads, in the
// same order: the transactions, the open invoices with their open amounts, the expenses no
// processed transaction books with their totals.
TEST(BankLijst, DeKaleLijstGeeftDeRijenVanDeLijst) {
    Randgevallen f;
    auto sql = kale_lijst("Bank");
    ASSERT_TRUE(sql);
    auto s = f.staat->db.prepare(std::string(*sql));
    ASSERT_TRUE(s) << s.error();
    std::vector<std::string> kaal;
    while (*s->stap()) kaal.push_back(s->tekst(0) + " " + fmt::format("{}", s->getal(2)));

    std::vector<std::string> lijst;
    Json a = f.vraag("bank", {{"filter", "alle"}});
    for (const auto& r : a["rijen"]) lijst.push_back(fmt::format("{} {}", r["id"].get<std::int64_t>(), r["bedrag"].get<double>()));
    ASSERT_EQ(a["rijen"].size(), 9u);
    auto facturen = bank_factuurkandidaten(f.staat->db);
    auto uitgaven = bank_uitgavekandidaten(f.staat->db);
    ASSERT_TRUE(facturen && uitgaven);
    for (const auto& c : *facturen) lijst.push_back(fmt::format("{} {}", c.cards_handle, c.openstaand));
    for (const auto& u : *uitgaven) lijst.push_back(fmt::format("{} {}", u.uitgave_id, u.totaal));
    EXPECT_EQ(kaal, lijst);
    // The expenses: the one a new transaction books still counts, the one without lines totals 0.
    EXPECT_EQ(std::vector<std::string>(lijst.end() - 2, lijst.end()), (std::vector<std::string>{"7 0", "5 51.21"}));
}

// The list goes out as written text: exactly the text the library writes of the same answer
// as a tree (its keys in the library's order, numbers and texts written alike, bytes that are
// no UTF-8 replaced), under every filter; and its rows hold what the list shows.
TEST(BankLijst, HetGeschrevenAntwoordIsDatVanDeBibliotheek) {
    Randgevallen f;
    for (const char* filter : {"alle", "open", "verwerkt", "genegeerd"}) {
        auto r = met_taal(EN, [&] { return banktransacties_lijst(f.staat->db, Json{{"filter", filter}}); });
        ASSERT_TRUE(r) << r.error();
        const auto* tekst = geschreven_json(*r);
        ASSERT_NE(tekst, nullptr) << filter;
        const std::string geschreven(geschreven_zicht(*tekst));
        EXPECT_EQ(json_schrijven(Json::parse(geschreven)), geschreven) << filter;
    }
    Json a = f.vraag("bank", {{"filter", "alle"}});
    EXPECT_EQ(a["teVerwerken"], 3);
    EXPECT_EQ(a["ophalenVanaf"], (Json{{"NL01OWN", "2024-06-30"}}));
    EXPECT_TRUE(a["laatsteDatum"].is_null());
    const Json& rijen = a["rijen"];
    std::string ids;
    for (const auto& r : rijen) ids += std::to_string(r["id"].get<int>()) + " ";
    EXPECT_EQ(ids, "2 1 3 5 4 7 6 8 9 ");  // newest first, on one day the higher ID first
    EXPECT_EQ(rijen[1], (Json{{"bedrag", -51.21},
                              {"betalingId", nullptr},
                              {"cardsHandle", nullptr},
                              {"datum", "2024-06-30"},
                              {"iban", "NL02LEV"},
                              {"ibanGenegeerd", false},
                              {"id", 1},
                              {"klant", ""},
                              {"naam", "Tegenpartij"},
                              {"nummer", nullptr},
                              {"omschrijving", ""},
                              {"rekening", "NL01OWN"},
                              {"status", "nieuw"},
                              {"statusTekst", "To process"},
                              {"uitgave", "Huur"},
                              {"uitgaveId", 5},
                              {"valuta", "EUR"},
                              {"voorstel",
                               {{"reden", "the only expense with this amount"},
                                {"relatie", "Pietersen"},
                                {"titel", "Huur"},
                                {"totaal", 51.21},
                                {"uitgaveId", 5}}}}));
    EXPECT_EQ(rijen[0]["voorstel"], (Json{{"cardsHandle", 2}, {"klant", "Pietersen"}, {"nummer", "F2024-2"},
                                          {"openstaand", 0.01}, {"reden", "invoice number in the description"}}));
    const Json& gekoppeld = rijen[2];
    EXPECT_EQ(gekoppeld["nummer"], "F2024-3");
    EXPECT_EQ(gekoppeld["klant"], "Jansen \"&\" Zn");
    EXPECT_EQ(gekoppeld["cardsHandle"], 3);
    EXPECT_EQ(gekoppeld["betalingId"], 1);
    EXPECT_EQ(gekoppeld["statusTekst"], "Processed");
    EXPECT_TRUE(gekoppeld["voorstel"].is_null());
    const Json& genegeerd = rijen[5];
    EXPECT_EQ(genegeerd["ibanGenegeerd"], true);
    EXPECT_EQ(genegeerd["statusTekst"], "IBAN ignored");
    EXPECT_TRUE(genegeerd["voorstel"].is_null());
    EXPECT_EQ(rijen[6]["uitgave"], "Eenmaal geboekt");
    EXPECT_EQ(rijen[7]["statusTekst"], "Ignored");
    EXPECT_EQ(rijen[8]["bedrag"], 12345.678);
    EXPECT_EQ(rijen[8]["omschrijving"], "opmerking \xef\xbf\xbd ongeldig");
}

// The list reads only the expenses within reach of its new debits; every debit gets the
// proposal the whole list of expenses gives it, at the edges of reach (90 and 91 days before
// the oldest and after the newest), on a tie in distance, and with a debit out of the list.
TEST(BankLijst, UitgavenBinnenBereikGevenDezelfdeVoorstellen) {
    vz::test::BankFrame f;
    f.klant(8, "Leverancier", "NL02LEV");
    f.uitgave(1, "Negentig ervoor", 20, "2024-01-02", 8);   // 90 days before 2024-04-01
    f.uitgave(2, "Eenennegentig ervoor", 30, "2024-01-01");  // 91 days before
    f.uitgave(3, "Negentig erna", 40, "2024-09-28");        // 90 days after 2024-06-30
    f.uitgave(4, "Eenennegentig erna", 50, "2024-09-29", 8);
    f.uitgave(5, "Gelijk ver A", 60, "2024-05-01", 8);
    f.uitgave(6, "Gelijk ver B", 60, "2024-05-21", 8);
    f.uitgave(7, "Ver weg", 70, "2020-01-01");
    f.transactie(1, "2024-04-01", -20, "NL02LEV");
    f.transactie(2, "2024-04-01", -30);
    f.transactie(3, "2024-06-30", -40);
    f.transactie(4, "2024-06-30", -50, "NL02LEV");
    f.transactie(5, "2024-05-11", -60, "NL02LEV");
    f.transactie(6, "2020-01-02", -70);  // processed: it widens nothing
    f.transactie(7, "2024-05-11", 25);
    f.sql("UPDATE banktransacties SET Status = 'verwerkt' WHERE ID = 6");

    auto alle = bank_uitgavekandidaten(f.staat->db);
    ASSERT_TRUE(alle) << alle.error();
    ASSERT_EQ(alle->size(), 7u);
    UitgaveIndex index(*alle);
    Json a = f.vraag("bank", {{"filter", "alle"}});
    std::vector<std::string> gekregen, verwacht;
    for (const auto& r : a["rijen"]) {
        const Json& v = r["voorstel"];
        gekregen.push_back(v.is_null() ? "-" : std::to_string(v["uitgaveId"].get<int>()) + " " + v["reden"].get<std::string>());
        std::string w = "-";
        if (r["status"] == "nieuw" && r["bedrag"].get<double>() < 0)
            if (auto k = met_taal(EN, [&] {
                    return bank_voorstel_reden(index, r["bedrag"].get<double>(), r["iban"].get<std::string>(),
                                               r["datum"].get<std::string>());
                }))
                w = std::to_string((*alle)[k->kandidaat].uitgave_id) + " " + std::string(tekst_in_taal(EN, *k->reden));
        verwacht.push_back(w);
    }
    EXPECT_EQ(gekregen, verwacht);
    // Rows 4 3 7 5 2 1 6: newest first, on one day the higher ID first; 91 days is out of
    // reach, and of two expenses equally far the newer wins.
    EXPECT_EQ(gekregen, (std::vector<std::string>{"-", "3 the only expense with this amount", "-",
                                                  "6 amount and IBAN of the contact", "-",
                                                  "1 amount and IBAN of the contact", "-"}));
    // Within reach of the new debits only: the expenses of 91 days and of years away are not read.
    auto binnen = bank_uitgavekandidaten(f.staat->db, "2024-04-01", "2024-06-30");
    ASSERT_TRUE(binnen) << binnen.error();
    std::string ids;
    for (const auto& u : *binnen) ids += std::to_string(u.uitgave_id) + " ";
    EXPECT_EQ(ids, "3 6 5 1 ");
}
