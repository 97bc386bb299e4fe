// The bank transaction store and the opdracht bank_opslaan, on a copy of a new database.
#include "bank/transacties.h"

#include <gtest/gtest.h>

#include "armframe.h"
#include "bank/bank.h"

using namespace vz;

namespace {

// Exercises the storing of bank transactions at two levels. The first tests hand lists built by
// boeking() straight to banktransacties_opslaan, then check its counters with verwacht() and the
// remaining rows with referenties(). A booking is recognised by its reference, or else by own
// account, date, rounded amount and counter IBAN. The later tests send raw JSON through the
// opdracht bank_opslaan, which cleans and filters the elements before storing. Direct storing
// rejects a whole list over one bad record, whereas the opdracht drops the bad elements and goes
// on.
BankTransactie boeking(std::string ref, std::string datum, double bedrag, std::string rekening = "NL01OWN",
                       std::string iban = "NL02TEGEN") {
    BankTransactie t;
    t.referentie = std::move(ref);
    t.datum = std::move(datum);
    t.bedrag = bedrag;
    t.rekening = std::move(rekening);
    t.iban = std::move(iban);
    return t;
}

struct Uit {
    // nieuw counts inserted rows, al counts references that were already known, and dubbel counts
    // bookings already stored under another reference.
    std::int64_t nieuw, al, dubbel;
};

void verwacht(const Uitkomst<OpslagUitkomst>& u, Uit v, const std::string& wat) {
    // ASSERT_TRUE needs a function returning void and leaves just this helper, so u is not
    // dereferenced here when it holds an error.
    ASSERT_TRUE(u) << wat << ": " << u.error();
    EXPECT_EQ(u->nieuw, v.nieuw) << wat;
    EXPECT_EQ(u->al, v.al) << wat;
    EXPECT_EQ(u->dubbel, v.dubbel) << wat;
}

std::string referenties(Db& db) {
    // The inner query fixes the order by ID before the references are joined. IFNULL turns the
    // NULL of an empty table into an empty string.
    auto s = db.prepare("SELECT IFNULL(group_concat(Referentie, ','), '') FROM (SELECT Referentie FROM banktransacties ORDER BY ID)");
    EXPECT_TRUE(s && *s->stap());
    return s->tekst(0);
}

}  // namespace

TEST(BankOpslag, LegeLijstEnTweeKeerDezelfde) {
    vz::test::TestDb t;
    auto leeg = banktransacties_opslaan(t.db, {});
    verwacht(leeg, {0, 0, 0}, "empty");
    EXPECT_TRUE(leeg->per_rekening.empty());
    // The early way out for an empty list must not leave a transaction open on the connection.
    EXPECT_FALSE(t.db.in_transactie());

    std::vector<BankTransactie> lijst = {boeking("A", "2024-03-01", 10), boeking("B", "2024-03-02", -5, "NL09ANDER"),
                                         boeking("C", "2024-03-05", 7)};
    auto eerst = banktransacties_opslaan(t.db, lijst);
    verwacht(eerst, {3, 0, 0}, "first");
    // Counts new rows by own account: A and C on the default account, B on the other.
    EXPECT_EQ(eerst->per_rekening, (std::map<std::string, std::int64_t>{{"NL01OWN", 2}, {"NL09ANDER", 1}}));
    // The references are known now, so all three count as al and no row is added.
    verwacht(banktransacties_opslaan(t.db, lijst), {0, 3, 0}, "again");
    EXPECT_EQ(referenties(t.db), "A,B,C");
    // No invoice is linked yet, hence the "-". The 19 is the length of a moment written like
    // 2024-03-01 12:00:00.
    EXPECT_EQ(t.tekst("SELECT Status || IFNULL(CardsHandle, '-') || length(OpgehaaldOp) FROM banktransacties WHERE Referentie = 'A'"),
              "nieuw-19");
}

TEST(BankOpslag, Regels) {
    struct G {
        const char* wat;
        std::vector<BankTransactie> opgeslagen;  // stored first
        std::vector<BankTransactie> lijst;
        Uit uit;
        const char* referenties;  // all rows afterwards, in order
    };
    // One stored row can stand for one booking: CAMT1 absorbs PT-1, so PT-2 is new, while two
    // stored rows absorb both. Amounts are compared in rounded cents: 12.344 becomes 12.34 and
    // 12.345 becomes 12.35. 1.005 has to round as a decimal to 1.01, because its binary value lies
    // just below and would give 1.00. A known reference counts as al even a year apart, and in the
    // last case C1 is claimed by its own reference, leaving nothing for PT-1 to match.
    const G gevallen[] = {
        {"one reference twice in a list", {}, {boeking("A", "2024-01-01", 1), boeking("A", "2024-01-02", 2)}, {1, 1, 0}, "A"},
        {"two equal bookings against one stored row",
         {boeking("CAMT1", "2024-01-05", 12.5)},
         {boeking("PT-1", "2024-01-05", 12.5), boeking("PT-2", "2024-01-05", 12.5)},
         {1, 0, 1},
         "CAMT1,PT-2"},
        {"two equal bookings against two stored rows",
         {boeking("C1", "2024-01-05", 12.5), boeking("C2", "2024-01-05", 12.5)},
         {boeking("PT-1", "2024-01-05", 12.5), boeking("PT-2", "2024-01-05", 12.5)},
         {0, 0, 2},
         "C1,C2"},
        {"12.344 matches 12.34", {boeking("C1", "2024-01-05", 12.34)}, {boeking("PT-1", "2024-01-05", 12.344)}, {0, 0, 1}, "C1"},
        {"12.345 does not match 12.34",
         {boeking("C1", "2024-01-05", 12.34)},
         {boeking("PT-1", "2024-01-05", 12.345)},
         {1, 0, 0},
         "C1,PT-1"},
        {"1.005 matches 1.01 (decimal rounding)", {boeking("C1", "2024-01-05", 1.01)}, {boeking("PT-1", "2024-01-05", 1.005)}, {0, 0, 1}, "C1"},
        {"another own account never matches",
         {boeking("C1", "2024-01-05", 12.5, "NL77ANDER")},
         {boeking("PT-1", "2024-01-05", 12.5)},
         {1, 0, 0},
         "C1,PT-1"},
        {"another date never matches", {boeking("C1", "2024-01-06", 12.5)}, {boeking("PT-1", "2024-01-05", 12.5)}, {1, 0, 0}, "C1,PT-1"},
        {"empty IBAN on both sides matches", {boeking("C1", "2024-01-05", 3, "NL01OWN", "")}, {boeking("PT-1", "2024-01-05", 3, "NL01OWN", "")}, {0, 0, 1}, "C1"},
        {"empty against a filled IBAN does not", {boeking("C1", "2024-01-05", 3, "NL01OWN", "")}, {boeking("PT-1", "2024-01-05", 3)}, {1, 0, 0}, "C1,PT-1"},
        {"a reference stored outside the window counts as already there",
         {boeking("X", "2023-01-01", 1)},
         {boeking("X", "2024-01-05", 2)},
         {0, 1, 0},
         "X"},
        {"a re-imported row never stands for another booking",
         {boeking("C1", "2024-01-05", 9)},
         {boeking("C1", "2024-01-05", 9), boeking("PT-1", "2024-01-05", 9)},
         {1, 1, 0},
         "C1,PT-1"},
    };
    // One database for all cases (a second copy under the same name would meet the first one's
    // journal), emptied before each.
    vz::test::TestDb t;
    for (const auto& g : gevallen) {
        ASSERT_TRUE(t.db.exec("DELETE FROM banktransacties"));
        // The starting rows go in through the same function and must all be new. This also shows
        // that equal bookings within one list, such as C1 and C2, are not doubles of each other.
        // The cast is there because braces do not allow narrowing from size_t.
        verwacht(banktransacties_opslaan(t.db, g.opgeslagen), {static_cast<std::int64_t>(g.opgeslagen.size()), 0, 0}, g.wat);
        verwacht(banktransacties_opslaan(t.db, g.lijst), g.uit, g.wat);
        EXPECT_EQ(referenties(t.db), g.referenties) << g.wat;
    }
    // Name, description and currency take no part in the key.
    ASSERT_TRUE(t.db.exec("DELETE FROM banktransacties"));
    ASSERT_TRUE(banktransacties_opslaan(t.db, {boeking("C1", "2024-01-05", 4)}));
    // Same account, date, amount and IBAN, with every field outside the key changed. Even another
    // currency leaves it a double.
    auto b = boeking("PT-1", "2024-01-05", 4);
    b.naam = "Iemand";
    b.omschrijving = "anders";
    b.valuta = "USD";
    verwacht(banktransacties_opslaan(t.db, {b}), {0, 0, 1}, "other name");
}

TEST(BankOpslag, AllesOfNiets) {
    vz::test::TestDb t;
    // A date of the right shape that does not exist, a day-first date and an empty one.
    for (const char* fout_datum : {"2024-02-30", "31-03-2024", ""}) {
        std::vector<BankTransactie> lijst;
        for (int i = 0; i < 100; ++i) lijst.push_back(boeking("R" + std::to_string(i), "2024-02-01", i));
        // Fifty-seven valid records come before this one, so a store that wrote as it went would
        // leave rows behind.
        lijst[57].datum = fout_datum;
        auto u = banktransacties_opslaan(t.db, lijst);
        ASSERT_FALSE(u) << fout_datum;
        EXPECT_TRUE(u.error().starts_with("Bank: ")) << u.error();
        // The error must name the reference of the bad record, so that it can be found in a long
        // list.
        EXPECT_NE(u.error().find("R57"), std::string::npos) << u.error();
        EXPECT_EQ(referenties(t.db), "");
    }
    // An empty reference is refused as well, and takes the valid record before it along.
    auto u = banktransacties_opslaan(t.db, {boeking("A", "2024-02-01", 1), boeking("", "2024-02-01", 2)});
    ASSERT_FALSE(u);
    EXPECT_TRUE(u.error().starts_with("Bank: ")) << u.error();
    EXPECT_EQ(referenties(t.db), "");
}

TEST(BankOpslag, Helpers) {
    EXPECT_EQ(iban_normaliseren(" nl91 abna 0417 1643 00"), "NL91ABNA0417164300");
    EXPECT_EQ(iban_normaliseren("de\u00a089\u2003370400440532013000\n"), "DE89370400440532013000");
    EXPECT_EQ(valuta_of_eur("  usd "), "USD");
    // A blank currency counts as absent and becomes EUR.
    EXPECT_EQ(valuta_of_eur(" "), "EUR");
    EXPECT_EQ(bank_fout("disk I/O error"), "Bank: disk I/O error");
    vz::test::TestDb t;
    // Fills just three columns, so the status read back below comes from the table's default.
    ASSERT_TRUE(t.db.exec("INSERT INTO banktransacties (Referentie, Datum, Bedrag) VALUES ('A', '2024-01-01', -3.5)"));
    auto s = bank_transactie_lezen(t.db, 1);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->status, "nieuw");
    EXPECT_EQ(s->bedrag, -3.5);
    // A NULL handle reads as an empty optional, not as 0.
    EXPECT_FALSE(s->cards_handle);
    // The text is produced inside the lambda, so the language has to be set around the call.
    EXPECT_EQ(met_taal(EN, [&] { return bank_transactie_lezen(t.db, 2); }).error(), "This transaction no longer exists.");
}

// Each bank name is an opdracht of its own; the expense ones answer as unknown while the
// expense module has handed over no services.
TEST(BankOpslag, OnbekendeNamen) {
    vz::test::ArmFrame f;
    // This text differs from the two below: an invented bank name is turned away differently from
    // an expense opdracht that lacks its services.
    EXPECT_EQ(f.vraag("bank_iets", Json::object()), "Onbekend commando: bank_iets");
    EXPECT_EQ(f.vraag("bank_uitgave_voorstel", {{"id", 1}}), "onbekende opdracht bank_uitgave_voorstel");
    EXPECT_EQ(f.vraag("bank_koppelen_uitgave", {{"id", 1}, {"uitgaveId", 5}}),
              "onbekende opdracht bank_koppelen_uitgave");
}

using Frame = vz::test::ArmFrame;

TEST(BankOpslaan, ElementenDieWegvallen) {
    Frame f;
    // Dropped in turn for a missing id, a day-first date and an amount sent as text. ontvangen
    // counts the elements before this filter, so it stays 3.
    Json a = f.vraag("bank_opslaan", {{"transacties", Json::parse(R"([
        {"datum": "2024-03-31", "bedrag": 1},
        {"id": "x1", "datum": "31-03-2024", "bedrag": 1},
        {"id": "x2", "datum": "2024-03-31", "bedrag": "12.50"}])")}});
    EXPECT_EQ(a, Json::parse(R"({"al":0,"dubbel":0,"nieuw":0,"ontvangen":3})"));
    EXPECT_EQ(f.meldingen(), Json::array()) << "no bank notice without a new row";

    struct G {
        Json args;
        const char* antwoord;
    };
    // A missing or non-list value is an empty list, not an error. In the long list these fail: a
    // bare number, a numeric id, a blank id, a date with a leading space, 30 February and an
    // absent amount. Ids are trimmed but dates are not, so " 2024-03-31" is no date.
    const G gevallen[] = {
        {Json::object(), R"({"al":0,"dubbel":0,"nieuw":0,"ontvangen":0})"},
        {{{"transacties", "geen lijst"}}, R"({"al":0,"dubbel":0,"nieuw":0,"ontvangen":0})"},
        {{{"transacties", Json::parse(R"([7, {"id": 5, "datum": "2024-03-31", "bedrag": 1},
                                          {"id": "  ", "datum": "2024-03-31", "bedrag": 1},
                                          {"id": "y", "datum": " 2024-03-31", "bedrag": 1},
                                          {"id": "y", "datum": "2024-02-30", "bedrag": 1},
                                          {"id": "y", "datum": "2024-03-31"}])")}},
         R"({"al":0,"dubbel":0,"nieuw":0,"ontvangen":6})"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(f.vraag("bank_opslaan", g.args), Json::parse(g.antwoord)) << g.args;
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM banktransacties"), "0");
}

TEST(BankOpslaan, VeldenEnMelding) {
    Frame f;
    std::string naam;
    for (int i = 0; i < 139; ++i) naam += "a";
    naam += "€€";  // the 140th character is three bytes; the 141st goes
    // The id beside the list is no transaction id; it returns in the notice. The two spaces before
    // the name must be trimmed before the cut, or they would use up two of the 140 characters.
    Json a = f.vraag("bank_opslaan", {{"id", 4}, {"transacties", Json::array({
        {{"id", " abc-1 "}, {"rekening", " nl91 abna 0417 1643 00"}, {"datum", "2024-03-31"}, {"bedrag", 25},
         {"valuta", " usd "}, {"naam", "  " + naam}, {"iban", " be68 5390 0754 7034 "}, {"bic", " ABNANL2A "},
         {"omschrijving", " factuur F-1 "}},
        {{"id", "abc-2"}, {"datum", "2024-03-30"}, {"bedrag", -1.5}}})}});
    EXPECT_EQ(a, Json::parse(R"({"al":0,"dubbel":0,"nieuw":2,"ontvangen":2})"));
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["bank",4,true]])"));
    // The reference gets the prefix PT- after trimming, both IBANs are normalised, and the whole
    // number 25 is read back as 25.0.
    EXPECT_EQ(f.waarde("SELECT Referentie || '|' || Rekening || '|' || Datum || '|' || Bedrag || '|' || Valuta || '|' || "
                      "Iban || '|' || Bic || '|' || Omschrijving || '|' || length(Naam) FROM banktransacties ORDER BY ID LIMIT 1"),
              "PT-abc-1|NL91ABNA0417164300|2024-03-31|25.0|USD|BE68539007547034|ABNANL2A|factuur F-1|140");
    // Reads from character 140 to the end: exactly one euro sign, whole, which shows that the cut
    // counts characters and not bytes.
    EXPECT_EQ(f.waarde("SELECT substr(Naam, 140) FROM banktransacties WHERE Referentie = 'PT-abc-1'"), "€");
    // Absent fields are stored as empty texts and the currency as EUR. A NULL among them would
    // make the whole result NULL.
    EXPECT_EQ(f.waarde("SELECT Rekening || '|' || Valuta || '|' || Naam FROM banktransacties WHERE Referentie = 'PT-abc-2'"),
              "|EUR|");

    // The same fetch again stores nothing new and announces nothing.
    a = f.vraag("bank_opslaan", {{"transacties", Json::array({{{"id", "abc-2"}, {"datum", "2024-03-30"}, {"bedrag", -1.5}}})}});
    EXPECT_EQ(a, Json::parse(R"({"al":1,"dubbel":0,"nieuw":0,"ontvangen":1})"));
    EXPECT_EQ(f.meldingen(), Json::array());
    // Without an id the notice names 0.
    a = f.vraag("bank_opslaan", {{"id", "x"}, {"transacties", Json::array({{{"id", "abc-3"}, {"datum", "2024-03-30"}, {"bedrag", 2}}})}});
    EXPECT_EQ(a["nieuw"], 1);
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["bank",0,true]])"));
}
