// Filling one recipient's mail: the placeholders, the footer, the unsubscribe line and the
// lists of unknown and empty placeholders.
#include <gtest/gtest.h>

#include "bulkmail/invullen.h"
#include "bulkmail_hulp.h"

namespace vz {
namespace {

using test::BulkFrame;
using test::TestDb;

// A key in extra replaces the default of that name and a new key is added. The base is a copy, so
// the caller's object stays as it was.
Json met(Json basis, const Json& extra) {
    for (auto& [k, v] : extra.items()) basis[k] = v;
    return basis;
}

// The spaces around the bank account and the empty account holder are there on purpose: the
// account is expected trimmed, and the holder falls back to the company name.
void bedrijf(TestDb& t, std::int64_t id, const Json& extra = Json::object()) {
    t.rij("company", met({{"CompanyID", id},
                          {"CompanyName", "Acme " + std::to_string(id)},
                          {"VolledigeNaam", "Jan Jansen"},
                          {"BankRekening", " NL91ABNA0417164300 "},
                          {"BankTenaam", ""}},
                         extra));
}

// VolledigeNaam is empty by default, so the contact name of such a customer falls back to
// Bedrijfsnaam. A test that needs a contact name passes one in extra.
void klant(TestDb& t, std::int64_t id, const Json& extra = Json::object()) {
    t.rij("klanten", met({{"KlantID", id},
                          {"Bedrijfsnaam", "Klant BV"},
                          {"VolledigeNaam", ""},
                          {"Aanhef", "Geachte heer"},
                          {"BtwNummer", "NL123456789B01"},
                          {"LanguageID", 1},
                          {"VisibilityFilter", 0}},
                         extra));
}

void voet(TestDb& t, std::int64_t id, std::int64_t bedrijf, bool standaard, const std::string& tekst) {
    t.rij("emailfooter", {{"FooterID", id},
                          {"TemplateNaam", "v" + std::to_string(id)},
                          {"IsDefault", standaard ? 1 : 0},
                          {"CompanyID", bedrijf},
                          {"FooterText", tekst}});
}

struct Vulling : ::testing::Test {
    // An ASSERT in this lambda returns from the lambda alone, so after a failed delete the rows
    // below it are not added.
    BulkFrame f{[](TestDb& t) {
        // Emptying the tables first makes 2 the lowest CompanyID, which the fallback for a deleted
        // company and the choice of a default footer count on.
        ASSERT_TRUE(test::schema_sql(t.db, "DELETE FROM company; DELETE FROM klanten; DELETE FROM emailfooter;"));
        bedrijf(t, 2);
        bedrijf(t, 5, {{"CompanyName", " "}, {"VolledigeNaam", "Vijf & Co"}, {"BankTenaam", "Stichting Vijf"}});
        klant(t, 7);
        klant(t, 8, {{"VolledigeNaam", "  Els <b>de Vries</b> "}, {"LanguageID", 3}});
        klant(t, 9, {{"LanguageID", 2}});
        klant(t, 10, {{"LanguageID", 4}});
        t.rij("klantlocaties", {{"LocatieID", 70}, {"KlantID", 7}, {"Plaats", " Utrecht "}, {"IsFactuurAdres", 1}});
        voet(t, 1, 2, true, "<b>Groet van twee</b>");
        voet(t, 2, 5, true, "Groet van vijf");
        voet(t, 3, 5, false, "<p> </p>");
    }};

    // The fill runs under taal, which stands for the language of the thread: the unsubscribe line
    // uses it when the recipient has no customer.
    IngevuldeMail vul(BulkmailInhoud c, BulkmailOntvanger o, Taal taal = NL) {
        return met_taal(taal, [&] { return bulkmail_invullen(f.db(), c, o); });
    }
};

TEST_F(Vulling, LosAdresKrijgtLegeKlantveldenEnDeAfmeldregelInDeTaalVanDeDraad) {
    BulkmailInhoud c{.onderwerp = "[*KLANTNAAM*]|[*CONTACTNAAM*]|[*OPENSTAANDBEDRAG*]",
                     .tekst = "[*AANHEF*][*KLANTBEDRIJF*][*KLANTNUMMER*][*BTWNUMMERKLANT*][*PLAATS*]|[*EMAIL*]",
                     .zonder_voet = true};
    auto m = vul(c, {std::nullopt, "", "los@x.nl"}, DE);
    // The outstanding amount is a figure and not an empty field: without a customer it is 0,00,
    // and it stays out of leeg below.
    EXPECT_EQ(m.onderwerp, "||0,00");
    EXPECT_EQ(m.html,
              "|los@x.nl<br><br><i>Möchten Sie diese E-Mails nicht mehr erhalten? Antworten Sie einfach auf diese "
              "E-Mail mit „abmelden“.</i>");
    // The names stand in order of appearance, the subject before the text.
    EXPECT_EQ(m.leeg, (std::vector<std::string>{"KLANTNAAM", "CONTACTNAAM", "AANHEF", "KLANTBEDRIJF", "KLANTNUMMER",
                                                "BTWNUMMERKLANT", "PLAATS"}));
    EXPECT_TRUE(m.onbekend.empty());
}

TEST_F(Vulling, KlantveldenBedrijfEnDatum) {
    BulkmailInhoud c{.onderwerp = "[*KLANTNAAM*] [*CONTACTNAAM*] [*KLANTNUMMER*] [*PLAATS*] [*AANHEF*]",
                     .tekst = "[*BEDRIJFSNAAM*]|[*BANKREKENING*]|[*BANKREKENINGTENAAM*]|[*DATUM*]|[*JAAR*]|"
                              "[*VORIGJAAR*]|[*VOLGENDJAAR*]|[*DATUMTIJD*]",
                     .company_id = 2,
                     .zonder_voet = true,
                     .afmeldregel = false};
    auto m = vul(c, {7, "", "k@x.nl"});
    // Customer 7 has no VolledigeNaam, so both names read Klant BV. The city comes trimmed from
    // its location.
    EXPECT_EQ(m.onderwerp, "Klant BV Klant BV 7 Utrecht Geachte heer");
    const std::string datum = f.waarde("SELECT strftime('%d-%m-%Y', 'now', 'localtime')");
    const int jaar = std::stoi(f.waarde("SELECT strftime('%Y', 'now', 'localtime')"));
    const std::string begin = "Acme 2|NL91ABNA0417164300|Acme 2|" + datum + "|" + std::to_string(jaar) + "|" +
                              std::to_string(jaar - 1) + "|" + std::to_string(jaar + 1) + "|" + datum + " ";
    // The time at the end can't be predicted, so the known part is compared as a prefix and the
    // rest by its length.
    ASSERT_EQ(m.html.substr(0, begin.size()), begin) << m.html;
    EXPECT_EQ(m.html.size(), begin.size() + 5);  // HH:MM
    EXPECT_TRUE(m.leeg.empty());

    // A company without a name uses its full name; its own account holder wins.
    c.company_id = 5;
    // 58 is the length up to the end of the date: 14 for the escaped name and its bar, 19 for the
    // account, 15 for the holder and 10 for the date.
    EXPECT_EQ(vul(c, {}).html.substr(0, 58), "Vijf &amp; Co|NL91ABNA0417164300|Stichting Vijf|" + datum);
}

TEST_F(Vulling, VerwijderdBedrijfValtTerugOpHetLaagste) {
    BulkmailInhoud c{.onderwerp = "[*BEDRIJFSNAAM*]", .tekst = "Hoi", .company_id = 99, .afmeldregel = false};
    auto m = vul(c, {});
    EXPECT_EQ(m.onderwerp, "Acme 2");
    EXPECT_EQ(m.html, "Hoi<br><br><b>Groet van twee</b>");
}

TEST_F(Vulling, VoetKeuzeEnScheiding) {
    struct Geval {
        std::string tekst;
        std::optional<std::int64_t> footer;
        bool zonder;
        std::string html;
    };
    // A text that ends in a br tag or a closing ul or ol tag gets one break before the footer,
    // other texts get two and an empty text gets none. The match is on lower case, so a closing UL
    // gets two. These mails name no company, so the default footer is that of company 2, even
    // where the blank footer 3 of company 5 was chosen.
    const std::vector<Geval> gevallen{
        {"<ul><li>a</li></ul>", 2, false, "<ul><li>a</li></ul><br>Groet van vijf"},
        {"a<br>", 2, false, "a<br><br>Groet van vijf"},
        {"<ol><li>a</li></ol>", 2, false, "<ol><li>a</li></ol><br>Groet van vijf"},
        {"</p>", 2, false, "</p><br><br>Groet van vijf"},
        {"</UL>", 2, false, "</UL><br><br>Groet van vijf"},
        {"", 2, false, "Groet van vijf"},
        {"a", std::nullopt, false, "a<br><br><b>Groet van twee</b>"},
        {"a", 3, false, "a<br><br><b>Groet van twee</b>"},  // a blank footer falls back
        {"a", 2, true, "a"},
    };
    for (const auto& g : gevallen) {
        BulkmailInhoud c{.tekst = g.tekst, .footer_id = g.footer, .zonder_voet = g.zonder, .afmeldregel = false};
        EXPECT_EQ(vul(c, {}).html, g.html) << g.tekst;
    }
    // Without the footer table there is no footer, whatever is chosen.
    ASSERT_TRUE(test::schema_sql(f.db(), "DROP TABLE emailfooter"));
    EXPECT_EQ(vul({.tekst = "a", .footer_id = 2, .afmeldregel = false}, {}).html, "a");
}

TEST_F(Vulling, AfmeldregelInDeTaalVanDeKlant) {
    const std::string nl = "<i>Wilt u deze e-mails niet meer ontvangen? Beantwoord deze e-mail dan met “afmelden”.</i>";
    const std::string en =
        "<i>Would you rather not receive these emails? Simply reply to this email with “unsubscribe”.</i>";
    const std::string de =
        "<i>Möchten Sie diese E-Mails nicht mehr erhalten? Antworten Sie einfach auf diese E-Mail mit „abmelden“.</i>";
    // The thread is set to English, so Dutch for 7 and German for 8 must come from the customer's
    // LanguageID. Language 4, no customer and the unknown 404 all give English.
    const std::vector<std::pair<std::optional<std::int64_t>, std::string>> gevallen{
        {7, nl}, {8, de}, {9, en}, {10, en}, {std::nullopt, en}, {404, en}};
    for (const auto& [k, regel] : gevallen) {
        // With no text and no footer the line stands alone, without the two breaks that otherwise
        // come before it.
        auto m = vul({.zonder_voet = true}, {k, "", "a@b.nl"}, EN);
        EXPECT_EQ(m.html, regel) << k.value_or(-1);
    }
}

TEST_F(Vulling, PlaatshoudersZoekenEnInvullen) {
    // In a nested pair the inner placeholder is filled and the outer opening stays as text. A name
    // of 40 characters counts and one of 41 does not, and a name with an angle bracket is plain
    // text. Capitals matter, so klantnaam is unknown. An empty name between two stars is listed as
    // unknown, but a single star between the brackets is not.
    BulkmailInhoud c{.onderwerp = "[*klantnaam*] [*KLANTNAAM*] [*]",
                     .tekst = "[*[*KLANTNAAM*] [*a<b*] [*" + std::string(41, 'X') + "*] [*" + std::string(40, 'Y') +
                              "*] [**] [*KLANTNAAM*] [*EMAIL*]",
                     .zonder_voet = true,
                     .afmeldregel = false};
    auto m = vul(c, {8, "", "a@b.nl"});
    EXPECT_EQ(m.onbekend, (std::vector<std::string>{"klantnaam", std::string(40, 'Y'), ""}));
    EXPECT_TRUE(m.leeg.empty());
    // The value is raw in the subject and escaped in the text; unknown names stay.
    EXPECT_EQ(m.onderwerp, "[*klantnaam*] Els <b>de Vries</b> [*]");
    EXPECT_EQ(m.html, "[*Els &lt;b&gt;de Vries&lt;/b&gt; [*a<b*] [*" + std::string(41, 'X') + "*] [*" +
                          std::string(40, 'Y') + "*] [**] Els &lt;b&gt;de Vries&lt;/b&gt; a@b.nl");
}

TEST_F(Vulling, OpenstaandBedragTeltAlleenOpenFacturen) {
    auto factuur = [&](std::int64_t h, std::int64_t status, double totaal, std::int64_t type = 0) {
        f.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardType", type}, {"CardStatus", status},
                        {"KlantID", 7}, {"CardDatum", "2026-01-01"}, {"TotaalBedragInclBTW", totaal}});
    };
    factuur(1, 0, 1234.565);
    factuur(2, 12, 100);
    factuur(3, 5, 50);       // scheduled
    factuur(4, 0, 70, 1);    // not an invoice
    factuur(5, 2, 30);       // not an outstanding status
    BulkmailInhoud c{.onderwerp = "[*OPENSTAANDBEDRAG*]", .zonder_voet = true, .afmeldregel = false};
    // Cards 1 and 2 count: 1234.565 + 100 = 1334.565, rounded to two decimals and written the
    // Dutch way.
    EXPECT_EQ(vul(c, {7, "", "a@b.nl"}).onderwerp, "1.334,57");
    EXPECT_EQ(vul(c, {8, "", "a@b.nl"}).onderwerp, "0,00");
    // A document still being created stays out.
    if (f.waarde("SELECT COUNT(*) FROM sqlite_master WHERE name = 'cardsindemaak'") == "1") {
        // Listing card 2 here takes its 100 off the sum, which leaves 1234.565.
        f.rij("cardsindemaak", {{"CardsHandle", 2}, {"Sessie", "s1"}});
        EXPECT_EQ(vul(c, {7, "", "a@b.nl"}).onderwerp, "1.234,57");
    }
}

TEST_F(Vulling, VeldenEnAfgemeldeAdressen) {
    auto velden = met_taal(DE, [] { return bulkmail_velden(); });
    ASSERT_EQ(velden.size(), 17u);
    EXPECT_EQ(velden.front(), (std::pair<std::string, std::string>{"CONTACTNAAM", "Name des Empfängers (Kontaktperson oder Name zur Adresse)"}));
    EXPECT_EQ(velden.back().first, "VOLGENDJAAR");
    EXPECT_TRUE(afgemelde_adressen(f.db()).value().empty());
    // The map's key is the address in lower case, Ü included, so a lookup must fold its address
    // the same way. The date and reason come back as stored.
    f.sql("INSERT INTO emailafmeldingen (Email, AfgemeldOp, Reden) VALUES ('Info@MÜLLER.de', '2026-01-02 03:04:05', 'x')");
    auto kaart = afgemelde_adressen(f.db()).value();
    ASSERT_TRUE(kaart.contains("info@müller.de"));
    EXPECT_EQ(kaart["info@müller.de"], (std::pair<std::string, std::string>{"2026-01-02 03:04:05", "x"}));
}

}  // namespace
}  // namespace vz
