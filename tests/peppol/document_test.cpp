// The document around the amounts: identification, references, terms, lines, parties,
// and every refusal.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kern/base64.h"
#include "hulp.h"

namespace vz::test {
namespace {

TEST(UblDocument, NummerEnBetaalkenmerk) {
    UblDb u;
    u.eenvoudig(1, {{"FullCardID", "2024-0017"}, {"MasterID", 5120}});
    u.eenvoudig(2, {{"FullCardID", ""}, {"CardID", 17}, {"MasterID", 90}});
    auto a = u.maak(1);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(Doc(a->xml)["/Invoice/cbc:ID"], "2024-0017 ID-5120");
    EXPECT_EQ(a->naam, "Factuur Acme 2024-0017.xml");
    const std::string pdf = base64_coderen(std::string_view("%PDF-1.4 test"));
    auto b = u.maak(2, NL, UblOpties{std::nullopt, std::nullopt, "factuur 17.pdf", pdf.substr(0, 8) + "\n " + pdf.substr(8)});
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cbc:ID"], "17 ID-90");
    EXPECT_EQ(d["/Invoice/cac:PaymentMeans/cbc:PaymentMeansCode"], "58");
    EXPECT_EQ(d["/Invoice/cac:PaymentMeans/cbc:PaymentID"], "17");
    EXPECT_EQ(d["/Invoice/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID"], "NL91ABNA0417164300");
    EXPECT_EQ(d["/Invoice/cac:AdditionalDocumentReference/cbc:ID"], "17");
    EXPECT_EQ(d["/Invoice/cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject"], pdf);
    EXPECT_EQ(d["/Invoice/cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject/@filename"],
              "factuur 17.pdf");
}

TEST(UblDocument, PdfAlleenAlsZuivereBase64) {
    UblDb u;
    u.eenvoudig(1);
    auto leeg = u.maak(1, NL, UblOpties{std::nullopt, std::nullopt, "a.pdf", " \n"});
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_EQ(Doc(leeg->xml).aantal("/Invoice/cac:AdditionalDocumentReference"), 0u);
    for (const char* fout : {"QR==", "<x/>", "QUJD&amp;", "QUJ"}) {
        auto r = u.maak(1, NL, UblOpties{std::nullopt, std::nullopt, "a.pdf", fout});
        ASSERT_FALSE(r) << fout;
        EXPECT_EQ(r.error(), "De PDF bij de e-factuur is niet goed overgekomen (geen geldige Base64).");
    }
}

TEST(UblDocument, Betaaltermijnen) {
    UblDb u;
    u.eenvoudig(1, {{"VervalDatum", "2024-03-01"}});
    u.eenvoudig(2, {{"LanguageID", 2}});
    u.eenvoudig(3, {{"LanguageID", 3}, {"VervalDatum", nullptr}});
    auto a = u.maak(1);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(Doc(a->xml).aantal("/Invoice/cac:PaymentTerms"), 0u);
    EXPECT_EQ(Doc(a->xml)["/Invoice/cbc:DueDate"], "2024-03-01");
    for (Taal t : {NL, DE}) {
        auto b = u.maak(2, t);
        ASSERT_TRUE(b) << b.error();
        EXPECT_EQ(Doc(b->xml)["/Invoice/cac:PaymentTerms/cbc:Note"], "Payment within 14 days");
    }
    auto c = u.maak(3);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(Doc(c->xml).aantal("/Invoice/cbc:DueDate"), 0u);
    EXPECT_EQ(Doc(c->xml)["/Invoice/cac:PaymentTerms/cbc:Note"], "Zahlbar nach Erhalt");
}

TEST(UblDocument, Creditfactuur) {
    UblDb u;
    u.eenvoudig(1, {{"FullCardID", "2024-0003"}, {"MasterID", 77}});
    u.factuur(2, {{"CardStatus", 4}, {"CardsHandleToOrigineel", 1}, {"FullCardID", "2024-0009"}});
    u.regel(2, -100, 21, -1);
    u.totalen_zetten(2);
    auto b = u.maak(2, EN);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cbc:InvoiceTypeCode"], "380");
    EXPECT_EQ(d["/Invoice/cbc:Note"], "Credit note");
    EXPECT_EQ(d.aantal("/Invoice/cbc:DueDate"), 0u);
    EXPECT_EQ(d["/Invoice/cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"], "2024-0003 ID-77");
    EXPECT_EQ(d.aantal("/Invoice/cac:PaymentTerms"), 0u);
    EXPECT_EQ(d["/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"], "-121.00");
    EXPECT_EQ(d["/Invoice/cac:InvoiceLine/cbc:InvoicedQuantity"], "-1");
    EXPECT_EQ(b->naam, "Credit note Acme 2024-0009.xml");

    // The credited invoice gone: no reference, the rest the same.
    u.sql("PRAGMA foreign_keys = OFF; UPDATE cards SET CardsHandleToOrigineel = 99 WHERE CardsHandle = 2;");
    auto c = u.maak(2);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(Doc(c->xml).aantal("/Invoice/cac:BillingReference"), 0u);
    EXPECT_EQ(Doc(c->xml)["/Invoice/cbc:Note"], "Creditfactuur");
}

TEST(UblDocument, Regels) {
    UblDb u;
    u.factuur(1, {{"Valuta", "eur"}, {"KenmerkOpdrachtgever", "PO-12"}});
    u.regel(1, 100, 21, 2, "Consultancy\nMarch 2024", 1, {{"ProductCode", "C-1"}});
    u.regel(1, 100, 21, 0, "Consultancy");
    u.regel(1, 10, 21, 3, "");
    u.regel(1, -50, 21, -2, "<b>Retour</b> &amp; zo");
    u.totalen_zetten(1);
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cbc:DocumentCurrencyCode"], "EUR");
    EXPECT_EQ(d["/Invoice/cbc:BuyerReference"], "PO-12");
    EXPECT_EQ(d["/Invoice/cac:OrderReference/cbc:ID"], "PO-12");
    auto regels = d.d.select_nodes("/Invoice/cac:InvoiceLine");
    ASSERT_EQ(regels.size(), 4u);
    auto veld = [&](int i, const char* pad) {
        auto n = regels[static_cast<std::size_t>(i)].node().select_node(pad);
        return n ? std::string(n.node().text().get()) : std::string("<geen>");
    };
    EXPECT_EQ(veld(0, "cac:Item/cbc:Name"), "Consultancy");
    EXPECT_EQ(veld(0, "cac:Item/cbc:Description"), "Consultancy\nMarch 2024");
    EXPECT_EQ(veld(0, "cac:Item/cac:SellersItemIdentification/cbc:ID"), "C-1");
    EXPECT_EQ(veld(0, "cac:Price/cbc:PriceAmount"), "50");
    EXPECT_EQ(veld(1, "cac:Item/cbc:Description"), "<geen>");
    EXPECT_EQ(veld(1, "cbc:InvoicedQuantity"), "1");
    EXPECT_EQ(veld(1, "cac:Price/cbc:PriceAmount"), "100");
    EXPECT_EQ(veld(2, "cac:Item/cbc:Name"), "-");
    EXPECT_EQ(veld(2, "cac:Price/cbc:PriceAmount"), "3.33333333");
    EXPECT_EQ(veld(3, "cbc:InvoicedQuantity"), "-2");
    EXPECT_EQ(veld(3, "cac:Price/cbc:PriceAmount"), "25");
    EXPECT_EQ(veld(3, "cac:Item/cbc:Name"), "Retour & zo");
    EXPECT_NE(b->xml.find("<cbc:Name>Retour &amp; zo</cbc:Name>"), std::string::npos);
}

TEST(UblDocument, PartijenEnAdresboek) {
    UblDb u;
    u.sql("UPDATE company SET CompanyName = 'Acme & Zn', BTWnr = 'nl 8888.77.666 b01'");
    u.sql("INSERT INTO companyemail (CompanyID, AfzenderEmailAdres, AfzenderEmailNaam) VALUES (1, 'info@acme.nl', '')");
    u.eenvoudig(1);
    auto b = u.maak(1, NL, UblOpties{PeppolAdres{"9944", "nl888877666b01"}, PeppolAdres{"0106", "87654321"}, {}, {}});
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    const char* lev = "/Invoice/cac:AccountingSupplierParty/cac:Party/";
    auto p = [&](const char* basis, const char* rest) { return d[(std::string(basis) + rest).c_str()]; };
    EXPECT_EQ(p(lev, "cbc:EndpointID"), "NL888877666B01");
    EXPECT_EQ(p(lev, "cbc:EndpointID/@schemeID"), "9944");
    EXPECT_EQ(p(lev, "cac:PartyName/cbc:Name"), "Acme & Zn");
    EXPECT_EQ(p(lev, "cac:PartyTaxScheme/cbc:CompanyID"), "NL888877666B01");
    EXPECT_EQ(p(lev, "cac:PartyLegalEntity/cbc:CompanyID"), "12345678");
    EXPECT_EQ(p(lev, "cac:PartyLegalEntity/cbc:CompanyID/@schemeID"), "0106");
    EXPECT_EQ(p(lev, "cac:Contact/cbc:ElectronicMail"), "info@acme.nl");
    EXPECT_EQ(b->naam, "Factuur Acme & Zn 2024-1.xml");
    const char* kl = "/Invoice/cac:AccountingCustomerParty/cac:Party/";
    EXPECT_EQ(p(kl, "cbc:EndpointID"), "87654321");
    EXPECT_EQ(p(kl, "cbc:EndpointID/@schemeID"), "0106");
    EXPECT_EQ(p(kl, "cac:PostalAddress/cbc:StreetName"), "Damrak 5");
    EXPECT_EQ(p(kl, "cac:PostalAddress/cac:Country/cbc:IdentificationCode"), "NL");
}

TEST(UblDocument, BestandsnaamZonderStuurtekens) {
    UblDb u;
    u.sql("UPDATE company SET CompanyName = 'Ac/me' || char(0) || ':' || char(10) || char(133) || 'B.V.'");
    u.eenvoudig(1, {{"FullCardID", "7..."}});
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(b->naam, "Factuur AcmeB.V. 7.xml");
}

TEST(UblDocument, Buitenlandseklanten) {
    UblDb u;
    // A Belgian supplier (0208) to a German customer (9930), no bank account.
    u.bedrijf(2, {{"CompanyName", "Beco"}, {"LandID", 18}, {"Land", "België"}, {"BTWnr", "0123.456.789"},
                  {"KvKnummer", "123456789"}, {"BankRekening", ""}});
    u.klant(2, {{"Bedrijfsnaam", "Kunde GmbH"}, {"BtwNummer", "DE123456789"}, {"KvKnummer", ""}}, {{"LandID", 50}});
    u.eenvoudig(1, {{"CompanyID", 2}, {"KlantID", 2}, {"LocatieID", 2}});
    auto b = u.maak(1);
    ASSERT_TRUE(b) << b.error();
    Doc d(b->xml);
    EXPECT_EQ(d["/Invoice/cac:AccountingSupplierParty/cac:Party/cbc:EndpointID/@schemeID"], "0208");
    EXPECT_EQ(d["/Invoice/cac:AccountingSupplierParty/cac:Party/cbc:EndpointID"], "0123456789");
    EXPECT_EQ(d["/Invoice/cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme/cbc:CompanyID"], "BE0123456789");
    EXPECT_EQ(d["/Invoice/cac:AccountingCustomerParty/cac:Party/cbc:EndpointID/@schemeID"], "9930");
    EXPECT_EQ(d["/Invoice/cac:PaymentMeans/cbc:PaymentMeansCode"], "1");
    EXPECT_EQ(d.aantal("/Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyID"), 0u);
}

// Every refusal, each on an invoice of its own (handle, company, customer and location i).
TEST(UblDocument, Weigeringen) {
    struct Geval {
        const char* sql;  // {0} is the case's number
        const char* melding;
    };
    const Geval gevallen[] = {
        {"DELETE FROM cards WHERE CardsHandle = {0}", "Dit document bestaat niet (meer)."},
        {"UPDATE cards SET CardType = 1 WHERE CardsHandle = {0}", "Alleen facturen hebben een UBL."},
        {"UPDATE cards SET CardStatus = 8 WHERE CardsHandle = {0}", "Een concept of ingeplande factuur heeft geen UBL."},
        {"UPDATE cards SET CardStatus = 5 WHERE CardsHandle = {0}", "Een concept of ingeplande factuur heeft geen UBL."},
        {"UPDATE cards SET CardStatus = -1 WHERE CardsHandle = {0}", "Een concept of ingeplande factuur heeft geen UBL."},
        {"UPDATE cards SET CompanyID = NULL WHERE CardsHandle = {0}", "Het bedrijf van deze factuur bestaat niet meer."},
        {"UPDATE company SET CompanyName = ' ', VolledigeNaam = '' WHERE CompanyID = {0}",
         "Het eigen bedrijf heeft geen naam."},
        {"UPDATE klanten SET Bedrijfsnaam = '', VolledigeNaam = '' WHERE KlantID = {0}", "De klant heeft geen naam."},
        {"UPDATE klantlocaties SET LandID = 28 WHERE KlantID = {0}",
         "Bij het land van de klant (Atlantis) is geen landcode bekend; een e-factuur kan zo niet."},
        {"UPDATE cardlines SET IsTextRegel = 1, TotaalPrijsExclBTW = 0, TotaalPrijsInclBTW = 0, EenheidsPrijsExclBTW = 0, "
         "TotaalPrijsExclBTWzonderKorting = 0, TotaalPrijsInclBTWzonderKorting = 0 WHERE CardsHandle = {0}",
         "De factuur heeft geen regels met een bedrag."},
        {"UPDATE company SET BTWnr = '', KvKnummer = '' WHERE CompanyID = {0}",
         "Het eigen bedrijf heeft geen btw-nummer of KvK-nummer (nodig als PEPPOL-adres)."},
        {"UPDATE company SET BTWnr = '' WHERE CompanyID = {0}", "Het eigen bedrijf heeft geen btw-nummer."},
        {"UPDATE company SET LandID = -1, Land = '', BTWnr = 'DE123456789' WHERE CompanyID = {0}",
         "Bij het eigen bedrijf staat geen land."},
        {"UPDATE klanten SET BtwNummer = '', KvKnummer = '' WHERE KlantID = {0}",
         "De klant heeft geen btw-nummer of KvK-/KBO-nummer: er is geen PEPPOL-adres."},
        {"UPDATE klanten SET BtwNummer = '' WHERE KlantID = {0}; UPDATE cards SET IsBtwVerlegd = 1, TotaalBedragInclBTW = 100 "
         "WHERE CardsHandle = {0}",
         "Btw verlegd of intracommunautair zonder btw-nummer van de klant."},
        {"UPDATE company SET KvKnummer = '1234567' WHERE CompanyID = {0}",
         "Het eigen bedrijf heeft geen geldig KvK-nummer (8 cijfers). Voor PEPPOL is dat bij een Nederlands bedrijf "
         "verplicht (regel NL-R-003); vul het in bij de bedrijfsgegevens."},
        {"UPDATE company SET Postcode = '' WHERE CompanyID = {0}",
         "Het adres van het eigen bedrijf is niet compleet: straat, postcode en plaats zijn voor PEPPOL verplicht "
         "(regel NL-R-002)."},
        {"UPDATE klanten SET KvKnummer = '' WHERE KlantID = {0}",
         "De klant heeft geen geldig KvK-nummer (8 cijfers). Bij een Nederlandse klant is dat voor PEPPOL verplicht "
         "(regel NL-R-005); vul het in bij de klant."},
        {"UPDATE klantlocaties SET Plaats = '' WHERE KlantID = {0}",
         "Het factuuradres van de klant is niet compleet: straat, postcode en plaats zijn voor PEPPOL verplicht "
         "(regel NL-R-004)."},
        {"UPDATE company SET BankRekening = ' - ' WHERE CompanyID = {0}",
         "Het eigen bedrijf heeft geen IBAN. Bij een Nederlandse klant moet de factuur een betaalwijze met "
         "rekeningnummer hebben (regel NL-R-008)."},
    };
    UblDb u;
    u.sql("INSERT INTO landen (ID, Landnaam, CountryLetterCode, MobileCountryCode, MobileNumberRegEx, FlagImageIndex, "
          "IsLandEU) VALUES (28, 'Atlantis', '', '', '', 0, 0)");
    std::int64_t i = 10;
    for (const auto& g : gevallen) {
        ++i;
        u.bedrijf(i);
        u.klant(i);
        u.eenvoudig(i, {{"CompanyID", i}, {"KlantID", i}, {"LocatieID", i}});
        u.sql(fmt::format(fmt::runtime(g.sql), i));
        auto r = u.maak(i);
        ASSERT_FALSE(r) << g.sql;
        EXPECT_EQ(r.error(), g.melding) << g.sql;
    }
}

TEST(UblDocument, BelgischeKlantZonderBankrekening) {
    UblDb u;
    u.sql("UPDATE company SET BankRekening = ''");
    u.sql("UPDATE klanten SET BtwNummer = 'BE0123456789', KvKnummer = ''; UPDATE klantlocaties SET LandID = 18");
    u.eenvoudig(1);
    auto r = u.maak(1);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(Doc(r->xml)["/Invoice/cac:PaymentMeans/cbc:PaymentMeansCode"], "1");
    EXPECT_EQ(Doc(r->xml).aantal("/Invoice/cac:PaymentMeans/*"), 1u);
}

}  // namespace
}  // namespace vz::test
