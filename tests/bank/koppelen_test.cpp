// Linking, unlinking, ignoring and searching through the dispatcher, on a copy of a new
// database; reading typed amounts as a table.
#include "bank/koppelen.h"

#include <gtest/gtest.h>

#include "bank/bank.h"
#include "bankframe.h"

using namespace vz;

// These tests parse typed amounts and then send bank opdrachten through a Frame, whose database
// starts with one customer and one open invoice. A typical test adds transactions or expenses,
// calls vraag() and compares the answer; a refusal comes back as a plain text instead of an
// object. The stored rows are then read with waarde(). Notices are collected by meldingen(), which
// also empties the pending list, so where it is called decides which steps the next comparison
// covers.
TEST(BedragTekstLezen, Vormen) {
    struct G {
        const char* tekst;
        std::optional<double> bedrag;
    };
    const G gevallen[] = {
        {"1.234,56", 1234.56}, {"1,234.56", 1234.56}, {"12,5", 12.5},       {"12.50", 12.5},
        {"1.234", 1234},       {"1.234.567", 1234567}, {"€ 99", 99},        {"abc", std::nullopt},
        {"-12,50", -12.5},     {"1\u00a0000,00", 1000}, {"", std::nullopt}, {"nan", std::nullopt},
        {"1e999", std::nullopt}, {"12.5.", 125},        {"0x10", std::nullopt}, {"+7", 7},
    };
    // Compares exactly, without a tolerance; a rejected text must give nullopt rather than 0.
    for (const auto& g : gevallen) EXPECT_EQ(bedrag_tekst_lezen(g.tekst), g.bedrag) << g.tekst;
}

namespace {

// The tests rely on these values: CardsHandle 1 is invoice F1 with 100 open, owned by customer 7.
struct Frame : vz::test::BankFrame {
    Frame() {
        klant(7, "Jansen BV", "NL01KLANT");
        factuur(1, "F1", 100, 7);
    }
};

}  // namespace

TEST(BankKoppelen, TeveelEnMeldingen) {
    Frame f;
    f.transactie(1, "2024-06-03", 150);
    f.sql("UPDATE banktransacties SET Status = 'genegeerd'");  // an ignored credit may be linked
    // Empties the pending notices, so that the comparison below holds just those of the link.
    f.meldingen();
    Json a = f.vraag("bank_koppelen", {{"id", 1}, {"cardsHandle", 1}});
    // The payment is capped at the open amount: of the 150 received, 100 goes to F1 and 50 is
    // reported as teveel.
    EXPECT_EQ(a, (Json{{"bedrag", 100.0}, {"cardsHandle", 1}, {"nummer", "F1"}, {"teveel", 50.0}}));
    // The payment carries the date of the transaction, not the day of linking.
    EXPECT_EQ(f.waarde("SELECT BedragVoldaan || '/' || BedragVoldaanVia || '/' || DatumVoldaan FROM cardpayments"),
              "100.0/Bank/2024-06-03");
    // The comparison inside the query yields 1 when the transaction points at the payment just
    // made. Unlinking has to find that payment again.
    EXPECT_EQ(f.waarde("SELECT Status || '/' || CardsHandle || '/' || (BetalingID = (SELECT UniquePK FROM cardpayments)) "
                       "FROM banktransacties"),
              "verwerkt/1/1");
    // Arrays compare in order, so the sequence invoice, customer, bank is part of the expectation.
    EXPECT_EQ(f.meldingen(), (Json{{"factuur", 1, false}, {"klant", 7, false}, {"bank", 1, false}}));
    EXPECT_EQ(f.vraag("bank_koppelen", {{"id", 1}, {"cardsHandle", 1}}),
              "This transaction has already been processed; unlink it first.");
}

TEST(BankKoppelen, OnafgerondOpenBedrag) {
    Frame f;
    f.factuur(2, "F2", 100.004, 7);
    f.transactie(1, "2024-06-03", 150);
    Json a = f.vraag("bank_koppelen", {{"id", 1}, {"cardsHandle", 2}});
    // The payment takes the open amount unrounded, so no 0.004 stays open, while the surplus of
    // 49.996 is rounded to 50.0.
    EXPECT_EQ(a["bedrag"], 100.004);
    EXPECT_EQ(a["teveel"], 50.0);
}

TEST(BankKoppelen, Weigeringen) {
    Frame f;
    f.transactie(1, "2024-06-03", 100, "", "", "", "USD");
    f.transactie(2, "2024-06-03", -100);
    f.transactie(3, "2024-06-03", 100);
    f.factuur(2, "F2", 100, 7);
    // Half a cent open already counts as paid in full, as the case for invoice 3 shows.
    f.factuur(3, "F3", 0.005, 7);
    // A row in cardsindemaak marks invoice 2 as still being created, which blocks linking although
    // the invoice itself exists.
    f.sql("INSERT INTO cardsindemaak (CardsHandle, Sessie, Begonnen) VALUES (2, 's2', '2024-06-01')");
    struct G {
        Json args;
        const char* verwacht;
    };
    // A negative id and a fractional handle are treated as missing arguments, not as rows that
    // cannot be found. In the last case id is reported, so id is checked before cardsHandle.
    const G gevallen[] = {
        {{{"id", 1}, {"cardsHandle", 1}}, "This transaction is in USD and invoice F1 in EUR; they cannot be linked."},
        {{{"id", 2}, {"cardsHandle", 1}}, "Only a credit (incoming amount) can belong to an invoice."},
        {{{"id", 3}, {"cardsHandle", 99}}, "This invoice no longer exists."},
        {{{"id", 3}, {"cardsHandle", 2}}, "This invoice is still being created; save it first."},
        {{{"id", 99}, {"cardsHandle", 1}}, "This transaction no longer exists."},
        {{{"id", 3}, {"cardsHandle", 3}}, "Invoice F3 has already been paid in full."},
        {{{"id", -1}, {"cardsHandle", 1}}, "id ontbreekt"},
        {{{"id", 3}, {"cardsHandle", 1.5}}, "cardsHandle ontbreekt"},
        {{{"cardsHandle", "1"}}, "id ontbreekt"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(f.vraag("bank_koppelen", g.args), g.verwacht) << g.args;
    // Checked once after all refusals: none of them may leave a payment or a notice behind.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardpayments"), "0");
    EXPECT_EQ(f.meldingen(), Json::array());
}

TEST(BankOntkoppelen, NaCrediterenGeweigerdNaVerwijderenOk) {
    Frame f;
    f.factuur(2, "F2", 50, 7);
    f.transactie(1, "2024-06-03", 100);
    f.transactie(2, "2024-06-03", 50);
    // A refusal is a text, so is_object() tells success from failure; the steps below need both
    // links.
    ASSERT_TRUE(f.vraag("bank_koppelen", {{"id", 1}, {"cardsHandle", 1}}).is_object());
    ASSERT_TRUE(f.vraag("bank_koppelen", {{"id", 2}, {"cardsHandle", 2}}).is_object());
    // Status 4 makes the invoice a credited one, which freezes its payments.
    f.sql("UPDATE cards SET CardStatus = 4 WHERE CardsHandle = 1");
    EXPECT_EQ(f.vraag("bank_ontkoppelen", {{"id", 1}}),
              "This invoice has been credited; the payments stay as they were when the credit note was created.");
    // Both halves of the link must survive the refusal: the payment row and the status of the
    // transaction.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) || '/' || (SELECT Status FROM banktransacties WHERE ID = 1) FROM cardpayments "
                       "WHERE CardsHandle = 1"),
              "1/verwerkt");

    // Removes the payment outside the bank module, leaving a transaction that refers to nothing.
    // Unlinking must still free it.
    f.sql("DELETE FROM cardpayments WHERE CardsHandle = 2");
    f.meldingen();
    EXPECT_EQ(f.vraag("bank_ontkoppelen", {{"id", 2}}), (Json{{"ok", true}}));
    // In SQL a NULL makes the whole concatenation NULL, so IFNULL turns the cleared handle into
    // "-".
    EXPECT_EQ(f.waarde("SELECT Status || IFNULL(CardsHandle, '-') FROM banktransacties WHERE ID = 2"), "nieuw-");
    // With no payment left to remove, the invoice and customer do not change and get no notice.
    EXPECT_EQ(f.meldingen(), (Json{{"bank", 2, false}}));
}

TEST(BankOntkoppelen, BetalingWegEnFactuurWeerOpen) {
    Frame f;
    f.transactie(1, "2024-06-03", 100);
    ASSERT_TRUE(f.vraag("bank_koppelen", {{"id", 1}, {"cardsHandle", 1}}).is_object());
    f.meldingen();
    EXPECT_EQ(f.vraag("bank_ontkoppelen", {{"id", 1}}), (Json{{"ok", true}}));
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardpayments"), "0");
    // Removing the payment brings the full 100 back as open.
    EXPECT_EQ(f.waarde("SELECT Openstaand FROM factuurstand WHERE CardsHandle = 1"), "100.0");
    EXPECT_EQ(f.meldingen(), (Json{{"factuur", 1, false}, {"klant", 7, false}, {"bank", 1, false}}));
}

TEST(BankUitgave, KoppelenOntkoppelenEnBewerkslot) {
    Frame f;
    f.uitgave(5, "Huur", 12.5, "2024-06-01", nullptr, false);
    // The last argument marks this expense as paid beforehand, which is why linking it later
    // answers betaaldGezet false.
    f.uitgave(6, "Papier", 30, "2024-06-01", nullptr, true);
    f.transactie(1, "2024-06-03", -12.5);
    f.transactie(2, "2024-06-03", -30);
    f.meldingen();

    // Another session has the expense open: refused before anything is read.
    Aanroeper ander{"s2", "Piet"};
    // The lock belongs to session s2; the refusal quotes the name of its holder.
    ASSERT_TRUE(sessie_register(*f.staat).bewerkslot_nemen(uitgave_sleutel(5), "x", ander));
    EXPECT_EQ(f.vraag("bank_koppelen_uitgave", {{"id", 1}, {"uitgaveId", 5}}),
              "This expense is being edited by Piet. Please try again later.");
    // The lock on expense 5 is still held here, yet the missing argument is what gets reported.
    EXPECT_EQ(f.vraag("bank_koppelen_uitgave", {{"id", 1}}), "uitgaveId ontbreekt");
    sessie_register(*f.staat).bewerkslot_vrijgeven(uitgave_sleutel(5), "s2");

    EXPECT_EQ(f.vraag("bank_koppelen_uitgave", {{"id", 1}, {"uitgaveId", 5}}),
              (Json{{"betaaldGezet", true}, {"titel", "Huur"}, {"uitgaveId", 5}}));
    EXPECT_EQ(f.vraag("bank_koppelen_uitgave", {{"id", 2}, {"uitgaveId", 6}}),
              (Json{{"betaaldGezet", false}, {"titel", "Papier"}, {"uitgaveId", 6}}));
    EXPECT_EQ(f.meldingen(), (Json{{"uitgave", 5, false}, {"bank", 1, false}, {"uitgave", 6, false}, {"bank", 2, false}}));

    EXPECT_EQ(f.vraag("bank_negeren", {{"id", 1}}), "This transaction has been processed; unlink it first.");
    EXPECT_EQ(f.vraag("bank_ontkoppelen", {{"id", 1}}), (Json{{"ok", true}}));
    // Linking set the expense to paid, but unlinking does not reverse that; just the transaction
    // is reset.
    EXPECT_EQ(f.waarde("SELECT IsBetaald FROM uitgaven WHERE ID = 5"), "1");
    EXPECT_EQ(f.waarde("SELECT Status || IFNULL(UitgaveID, '-') FROM banktransacties WHERE ID = 1"), "nieuw-");
    EXPECT_EQ(f.meldingen(), (Json{{"uitgave", 5, false}, {"bank", 1, false}}));
}

TEST(BankNegeren, TransactieEnIban) {
    Frame f;
    f.transactie(1, "2024-06-03", 10);
    // The text "ja" switches ignoring on; the false below switches it off. The IBAN calls leave
    // aan out, which also means on.
    EXPECT_EQ(f.vraag("bank_negeren", {{"id", 1}, {"aan", "ja"}}), (Json{{"ok", true}}));
    EXPECT_EQ(f.waarde("SELECT Status FROM banktransacties"), "genegeerd");
    EXPECT_EQ(f.vraag("bank_negeren", {{"id", 1}, {"aan", false}}), (Json{{"ok", true}}));
    EXPECT_EQ(f.waarde("SELECT Status FROM banktransacties"), "nieuw");

    EXPECT_EQ(f.vraag("bank_iban_negeren", {{"iban", "nl91 abna 0417 1643 00"}, {"naam", " Spaar "}}), (Json{{"ok", true}}));
    EXPECT_EQ(f.vraag("bank_iban_negeren", {{"iban", "NL91ABNA0417164300"}, {"naam", "Later"}}), (Json{{"ok", true}}));
    // Both spellings normalise to one IBAN, so there is one row. The second call succeeds but does
    // not replace the first name, which was stored trimmed.
    EXPECT_EQ(f.waarde("SELECT group_concat(Iban || '/' || Naam) FROM bankibannegeren"), "NL91ABNA0417164300/Spaar");
    EXPECT_EQ(f.vraag("bank_iban_negeren", {{"iban", "nl91abna0417164300"}, {"aan", false}}), (Json{{"ok", true}}));
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM bankibannegeren"), "0");
    EXPECT_EQ(f.vraag("bank_iban_negeren", {{"iban", " \t"}}), "This transaction has no IBAN.");
    // Two notices name transaction 1; the three IBAN calls use 0, including the one that added
    // nothing. The refused blank IBAN gives none.
    EXPECT_EQ(f.meldingen(), (Json{{"bank", 1, false}, {"bank", 1, false}, {"bank", 0, false}, {"bank", 0, false},
                                   {"bank", 0, false}}));
}

TEST(BankZoeken, FacturenEnUitgaven) {
    Frame f;
    f.factuur(2, "2024-0015", 40, 7, "2024-06-01");
    f.uitgave(5, "Huur", 12.5, "2024-06-01");
    f.uitgave(6, "Papier", 30, "2024-06-02");
    // dump() keeps the quotes around texts and leaves numbers bare, hence the escaped quotes in
    // the expectations. One string checks both the selection and the order.
    auto nummers = [&](const Json& a, const char* sleutel) {
        std::string s;
        for (const auto& e : a) s += e[sleutel].dump() + " ";
        return s;
    };
    EXPECT_EQ(nummers(f.vraag("bank_facturen", Json::object()), "nummer"), "\"2024-0015\" \"F1\" ");
    // The search matches inside the number, not just at its start.
    EXPECT_EQ(nummers(f.vraag("bank_facturen", {{"zoek", "4-00"}}), "nummer"), "\"2024-0015\" ");
    // Customer names match regardless of case and surrounding spaces; both invoices belong to the
    // same customer.
    EXPECT_EQ(nummers(f.vraag("bank_facturen", {{"zoek", " JANSEN "}}), "nummer"), "\"2024-0015\" \"F1\" ");
    // A search text that reads as an amount also matches on amount: "100,00" finds the invoice of
    // 100.
    EXPECT_EQ(nummers(f.vraag("bank_facturen", {{"zoek", "100,00"}}), "nummer"), "\"F1\" ");
    // The sign is dropped for expenses, so the amount of a debit, -12,50, finds the expense of
    // 12.5.
    Json u = f.vraag("bank_uitgaven", {{"zoek", "-12,50"}});
    EXPECT_EQ(u, (Json::array({Json{{"betaald", false}, {"datum", "2024-06-01"}, {"relatie", ""}, {"titel", "Huur"},
                                    {"totaal", 12.5}, {"uitgaveId", 5}}})));
    EXPECT_EQ(nummers(f.vraag("bank_uitgaven", {{"zoek", ""}}), "uitgaveId"), "6 5 ");
}
