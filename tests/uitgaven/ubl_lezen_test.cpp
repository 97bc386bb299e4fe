// The UBL reader on the Peppol BIS examples and on small documents that show one rule each.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "kern/base64.h"
#include "kern/taal.h"
#include "uitgaven/ubl_lezen.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;
// The first operand is made a path before the slash, because joining two string literals with it
// would not compile.
const fs::path PEPPOL = fs::path(VZ_FIXTURES) / "peppol";

// Reads in binary so that line ends and damaged bytes reach the reader unchanged. A file that
// cannot be opened gives an empty text, which the reader refuses (the case "leeg" in GeenXml), so
// a missing example shows up as a failed read.
std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Reads under Dutch and unwraps the result. A failed read marks the test as failed but goes on
// with an empty record, so the checks after it fail too instead of dereferencing an error. The
// streamed r.error() is evaluated when the check fails, not on success.
Inkoopfactuur lezen(std::string_view xml) {
    auto r = met_taal(NL, [&] { return ubl_lezen(xml); });
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Inkoopfactuur{};
}

// An invoice around the given inner XML, with the usual prefixes.
std::string factuur(const std::string& binnen, const std::string& wortel = "Invoice") {
    // The inner XML goes in unescaped, so a caller can pass markup and damaged bytes alike. The
    // root name is used for both tags and for the namespace declarations, and a test can choose
    // another document kind or letter case with it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + wortel + " " + ubl_naamruimten(wortel) + ">" + binnen +
           "</" + wortel + ">";
}

// The MIME attribute is passed whole, name included, so that a case can vary the name as well as
// the value. The data is inserted as given, valid base64 or not.
std::string pdf_ref(const std::string& mime_attr, const std::string& data) {
    return "<cac:AdditionalDocumentReference><cbc:ID>1</cbc:ID><cac:Attachment><cbc:EmbeddedDocumentBinaryObject " +
           mime_attr + " filename=\"f.pdf\">" + data + "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>"
           "</cac:AdditionalDocumentReference>";
}

TEST(UblLezen, BisVoorbeeldfactuur) {
    const Inkoopfactuur f = lezen(lees(PEPPOL / "base-example.xml"));
    EXPECT_EQ(f.doc_type, "Invoice");
    EXPECT_EQ(f.factuurnummer, "Snippet1");
    EXPECT_EQ(f.factuurdatum, "2017-11-13");
    EXPECT_EQ(f.vervaldatum, "2017-12-01");
    EXPECT_EQ(f.valuta, "EUR");
    EXPECT_EQ(f.leverancier.naam, "SupplierTradingName Ltd.");
    EXPECT_EQ(f.leverancier.btw_nummer, "GB1232434");
    EXPECT_EQ(f.leverancier.kvk_nummer, "GB983294");
    EXPECT_EQ(f.leverancier.iban, "IBAN32423940");
    EXPECT_EQ(f.leverancier.landcode, "GB");
    // ASSERT rather than EXPECT: with no line present, the index below would read past the end.
    ASSERT_EQ(f.btw_regels.size(), 1u);
    EXPECT_EQ(f.btw_regels[0].categorie, "S");
    EXPECT_DOUBLE_EQ(f.btw_regels[0].percentage, 25);
    EXPECT_DOUBLE_EQ(f.btw_regels[0].bedrag_excl_btw, 1325);
    // The amounts hang together: 25% of 1325 is 331.25, and 1325 + 331.25 gives the 1656.25 below.
    EXPECT_DOUBLE_EQ(f.btw_regels[0].btw_bedrag, 331.25);
    EXPECT_DOUBLE_EQ(f.totaal_excl_btw, 1325);
    EXPECT_DOUBLE_EQ(f.totaal_incl_btw, 1656.25);
    EXPECT_DOUBLE_EQ(f.te_betalen, 1656.25);
    EXPECT_FALSE(f.pdf);
}

// The totals and the amounts of the VAT line come out below zero for a credit note, while the
// percentage keeps its sign: 25% of -1325 is -331.25.
TEST(UblLezen, BisCreditnotaWordtNegatief) {
    const Inkoopfactuur f = lezen(lees(PEPPOL / "base-creditnote-correction.xml"));
    EXPECT_EQ(f.doc_type, "CreditNote");
    EXPECT_DOUBLE_EQ(f.totaal_excl_btw, -1325);
    EXPECT_DOUBLE_EQ(f.totaal_incl_btw, -1656.25);
    EXPECT_DOUBLE_EQ(f.te_betalen, -1656.25);
    ASSERT_EQ(f.btw_regels.size(), 1u);
    EXPECT_DOUBLE_EQ(f.btw_regels[0].percentage, 25);
    EXPECT_DOUBLE_EQ(f.btw_regels[0].bedrag_excl_btw, -1325);
    EXPECT_DOUBLE_EQ(f.btw_regels[0].btw_bedrag, -331.25);
}

TEST(UblLezen, ElkVoorbeeldLeest) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(PEPPOL)) {
        if (e.path().extension() != ".xml") continue;
        auto r = ubl_lezen(lees(e.path()));
        ASSERT_TRUE(r) << e.path() << ": " << r.error();
        EXPECT_FALSE(r->doc_type.empty()) << e.path();
        // An invoice number is asked of invoices and credit notes alone, since for other document
        // kinds the reader fills in just the kind.
        if (factuur_of_creditnota(r->doc_type)) {
            EXPECT_FALSE(r->factuurnummer.empty()) << e.path();
        }
        ++n;
    }
    // Guards against a loop that passes because it found nothing: with a folder without XML files,
    // the checks above would not run at all.
    EXPECT_GE(n, 9);
}

// Several ways to fail, with one outcome: a Dutch sentence with the detail between brackets. The
// first document would be well-formed, but its DOCTYPE defines entities that multiply text (b is
// three times a, so 12 letters). The second shows that a DOCTYPE is also refused when a comment
// stands before it.
TEST(UblLezen, GeenXml) {
    struct Geval {
        std::string naam, xml;
    } gevallen[] = {
        {"doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE Invoice [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                    "<Invoice><ID>&b;</ID></Invoice>"},
        {"doctype na commentaar", "<!-- x --><!DOCTYPE Invoice><Invoice/>"},
        {"tekst", "dit is geen xml"},
        {"leeg", ""},
        {"afgebroken", "<Invoice><ID>1</ID>"},
    };
    for (const auto& g : gevallen) {
        auto r = met_taal(NL, [&] { return ubl_lezen(g.xml); });
        // Ends the test when a document is accepted, because the lines below read the error, which
        // a successful result does not have.
        ASSERT_FALSE(r) << g.naam;
        EXPECT_TRUE(r.error().starts_with("De e-factuur is geen geldige XML (")) << g.naam << ": " << r.error();
        EXPECT_TRUE(r.error().ends_with(").")) << r.error();
    }
}

TEST(UblLezen, BomsEnKapotteTekens) {
    // Two byte order marks in front, a stray byte inside the number and half a character after the
    // root: none of them may make the read fail. The literal is split after \xFF because a hex
    // escape takes in every hex digit that follows, so the 1 would become part of it.
    const Inkoopfactuur f = lezen("\xEF\xBB\xBF\xEF\xBB\xBF" + factuur("<cbc:ID>A\xFF" "1</cbc:ID>") + "\xC3");
    // The bad byte becomes one U+FFFD (EF BF BD in UTF-8), and the characters around it stay.
    EXPECT_EQ(f.factuurnummer, "A\xEF\xBF\xBD" "1");
}

TEST(UblLezen, AnderDocumentNoemtAlleenZijnSoort) {
    const Inkoopfactuur f = lezen(factuur("<cbc:ID>R1</cbc:ID><cac:LegalMonetaryTotal><cbc:PayableAmount>5"
                                          "</cbc:PayableAmount></cac:LegalMonetaryTotal>",
                                          "ApplicationResponse"));
    EXPECT_EQ(f.doc_type, "ApplicationResponse");
    EXPECT_EQ(f.factuurnummer, "");
    // The document does hold a PayableAmount of 5 and an ID, but neither is taken over, so the
    // record keeps its empty values.
    EXPECT_EQ(f.te_betalen, 0);
}

TEST(UblLezen, Velden) {
    // The scheme "kvk" in small letters is recognised, and its number wins over the 999 of the
    // legal entity. The VAT number loses the blanks around it but keeps its dots. Without a
    // trading name, the registered name is used.
    const std::string partij =
        "<cac:AccountingSupplierParty><cac:Party>"
        "<cac:PartyTaxScheme><cbc:CompanyID>12345678</cbc:CompanyID><cac:TaxScheme><cbc:ID>kvk</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>"
        "<cac:PartyTaxScheme><cbc:CompanyID> NL8123.45.678B01 </cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>"
        "<cac:PartyLegalEntity><cbc:RegistrationName>Wettelijke Naam</cbc:RegistrationName><cbc:CompanyID>999</cbc:CompanyID></cac:PartyLegalEntity>"
        "<cac:PostalAddress><cbc:StreetName>Straat 1</cbc:StreetName><cac:Country><cbc:IdentificationCode>nl</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
        "<cac:Contact><cbc:Telephone>1</cbc:Telephone></cac:Contact><cac:Contact><cbc:ElectronicMail>a@b.nl</cbc:ElectronicMail></cac:Contact>"
        "</cac:Party></cac:AccountingSupplierParty>";
    // Elements are found by local name, whatever their prefix, namespace or letter case: a bare
    // ID, "issuedate" and an x: prefix bound to "u" all count. Of the three TaxTotals the first
    // has no subtotals, the second has two and the third has one; the two VAT lines expected below
    // are those of the second.
    const std::string xml = factuur(
        "<ID>F-1</ID><cbc:issuedate>2024-03-15T10:00:00Z</cbc:issuedate><x:DocumentCurrencyCode xmlns:x=\"u\">usd"
        "</x:DocumentCurrencyCode>" +
        partij +
        "<cac:PaymentMeans><cbc:PaymentID>KENMERK</cbc:PaymentID></cac:PaymentMeans>"
        "<cac:PaymentMeans><cbc:PaymentDueDate>2024-04-01</cbc:PaymentDueDate><cac:PayeeFinancialAccount><cbc:ID>NL91 ABNA 0417 1643 00</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>"
        "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">5</cbc:TaxAmount></cac:TaxTotal>"
        "<cac:TaxTotal><cac:TaxSubtotal><cbc:TaxableAmount>1e3</cbc:TaxableAmount><cbc:TaxAmount>210</cbc:TaxAmount>"
        "<cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21,00</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal>"
        "<cac:TaxSubtotal><cbc:TaxableAmount>+10.5</cbc:TaxableAmount><cbc:TaxAmount>0</cbc:TaxAmount>"
        "<cac:TaxCategory><cbc:ID>Z</cbc:ID><cbc:Percent>0</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>"
        "<cac:TaxTotal><cac:TaxSubtotal><cbc:TaxableAmount>7</cbc:TaxableAmount></cac:TaxSubtotal></cac:TaxTotal>"
        "<cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount>NaN</cbc:TaxExclusiveAmount>"
        "<cbc:TaxInclusiveAmount>1e400</cbc:TaxInclusiveAmount><cbc:PayableAmount>0x10</cbc:PayableAmount>"
        "</cac:LegalMonetaryTotal>");
    const Inkoopfactuur f = lezen(xml);
    EXPECT_EQ(f.factuurnummer, "F-1");
    // The time is cut off: "2024-03-15T10:00:00Z" keeps its date part.
    EXPECT_EQ(f.factuurdatum, "2024-03-15");
    EXPECT_EQ(f.vervaldatum, "2024-04-01");  // from the second PaymentMeans
    // The currency keeps its small letters, unlike the country code below, where "nl" becomes
    // "NL".
    EXPECT_EQ(f.valuta, "usd");
    EXPECT_EQ(f.leverancier.naam, "Wettelijke Naam");
    EXPECT_EQ(f.leverancier.kvk_nummer, "12345678");
    EXPECT_EQ(f.leverancier.btw_nummer, "NL8123.45.678B01");
    EXPECT_EQ(f.leverancier.landcode, "NL");
    EXPECT_EQ(f.leverancier.email, "");  // only the first Contact counts
    EXPECT_EQ(f.leverancier.telefoon, "1");
    EXPECT_EQ(f.leverancier.iban, "NL91 ABNA 0417 1643 00");
    // The reference comes from the first PaymentMeans and the IBAN from the second: a field
    // missing in one is looked for in the next, which is not so for Contact.
    EXPECT_EQ(f.betalingskenmerk, "KENMERK");
    ASSERT_EQ(f.btw_regels.size(), 2u);
    EXPECT_EQ(f.btw_regels[0].percentage, 0);  // decimal comma
    EXPECT_EQ(f.btw_regels[0].bedrag_excl_btw, 1000);
    EXPECT_EQ(f.btw_regels[1].bedrag_excl_btw, 10.5);
    EXPECT_EQ(f.btw_regels[1].categorie, "Z");
    // NaN, an overflowing exponent and hex read as 0, never as a value the store cannot bind.
    EXPECT_EQ(f.totaal_excl_btw, 0);
    // 1e400 lies beyond the largest double, about 1.8e308, and would otherwise turn into infinity.
    EXPECT_EQ(f.totaal_incl_btw, 0);
    EXPECT_EQ(f.te_betalen, 0);
}

// The whole text must be a number, or the answer is 0; there is no partial reading. So "21,00"
// gives 0 and not 21, and a leading blank spoils " 5". A decimal point needs digits on both sides,
// and an exponent needs digits after the e.
TEST(UblLezen, Getallen) {
    struct {
        const char* tekst;
        double waarde;
    } gevallen[] = {{"12.50", 12.5}, {"-3", -3}, {"+4.25", 4.25}, {"1E2", 100}, {"2e-2", 0.02}, {"1e3", 1000},
                    {"21,00", 0},    {"NaN", 0}, {"inf", 0},      {"-Infinity", 0}, {"0x1p3", 0}, {"1e400", 0},
                    {".5", 0},       {"5.", 0},  {" 5", 0},       {"", 0},         {"+-1", 0},   {"1e", 0}};
    for (const auto& g : gevallen) EXPECT_EQ(ubl_getal(g.tekst), g.waarde) << g.tekst;
}

TEST(UblLezen, CreditnotaInKleineLetters) {
    const Inkoopfactuur f = lezen(factuur(
        "<cac:TaxTotal><cac:TaxSubtotal><cbc:TaxableAmount>100</cbc:TaxableAmount><cbc:TaxAmount>21</cbc:TaxAmount>"
        "<cac:TaxCategory><cbc:Percent>21</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>"
        "<cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount>100</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount>121"
        "</cbc:TaxInclusiveAmount><cbc:PayableAmount>0</cbc:PayableAmount></cac:LegalMonetaryTotal>",
        "creditnote"));
    EXPECT_EQ(f.totaal_excl_btw, -100);
    EXPECT_EQ(f.totaal_incl_btw, -121);
    // Turning the sign of 0 gives -0.0, which compares equal to 0, so a plain comparison would
    // miss it; signbit sees the difference.
    EXPECT_FALSE(std::signbit(f.te_betalen));  // no "-0"
    ASSERT_EQ(f.btw_regels.size(), 1u);
    EXPECT_EQ(f.btw_regels[0].percentage, 21);
    EXPECT_EQ(f.btw_regels[0].btw_bedrag, -21);
}

TEST(UblLezen, IngebeddePdf) {
    const std::string pdf = "%PDF-1.4 proef";
    const std::string b64 = base64_coderen(pdf);
    // Breaks the base64 after 4 and after 12 characters with a mix of newline, tab, blank and
    // carriage return, which decoding has to skip.
    const std::string gebroken = b64.substr(0, 4) + "\n \t" + b64.substr(4, 8) + "\r\n" + b64.substr(12);
    // An empty `pdf` means that no PDF is expected. The first attachment typed as PDF decides: one
    // of another type is passed over, but when the first PDF is damaged the sound one after it is
    // not tried. Attribute names are matched by exact case, their values are not. An empty
    // attachment counts as no PDF, not as an empty one.
    struct {
        std::string naam, binnen;
        std::optional<std::string> pdf;
    } gevallen[] = {
        {"gewoon", pdf_ref("mimeCode=\"application/pdf\"", b64), pdf},
        {"hoofdletters in de waarde", pdf_ref("mimeCode=\"Application/PDF\"", b64), pdf},
        {"attribuut MimeCode telt niet", pdf_ref("MimeCode=\"application/pdf\"", b64), std::nullopt},
        {"andere soort eerst", pdf_ref("mimeCode=\"application/octet-stream\"", base64_coderen("x")) +
                                   pdf_ref("mimeCode=\"application/pdf\"", b64), pdf},
        {"eerste pdf kapot", pdf_ref("mimeCode=\"application/pdf\"", "%%%%") +
                                 pdf_ref("mimeCode=\"application/pdf\"", b64), std::nullopt},
        {"witruimte in de tekst", pdf_ref("mimeCode=\"application/pdf\"", gebroken), pdf},
        {"in een factuurregel", "<cac:InvoiceLine><cbc:ID>1</cbc:ID>" + pdf_ref("mimeCode=\"application/pdf\"", b64) +
                                    "</cac:InvoiceLine>", pdf},
        {"leeg", pdf_ref("mimeCode=\"application/pdf\"", ""), std::nullopt},
    };
    for (const auto& g : gevallen) EXPECT_EQ(lezen(factuur(g.binnen)).pdf, g.pdf) << g.naam;
}

// A document nested a million deep is read (the parser and the PDF search walk without
// recursion) and gives a record, not a crash.
TEST(UblLezen, ZeerDiepGenest) {
    constexpr int diepte = 1'000'000;
    std::string binnen;
    // One level takes 7 bytes, 3 to open and 4 to close, so 8 per level plus 64 also covers the
    // reference in the middle, and the text grows without being copied.
    binnen.reserve(diepte * 8 + 64);
    for (int i = 0; i < diepte; ++i) binnen += "<a>";
    // Lies at the very bottom, so the PDF search has to go down all levels to meet it. It holds no
    // attachment, hence no PDF below.
    binnen += "<cac:AdditionalDocumentReference/>";
    for (int i = 0; i < diepte; ++i) binnen += "</a>";
    const Inkoopfactuur f = lezen(factuur("<cbc:ID>Diep</cbc:ID>" + binnen));
    EXPECT_EQ(f.factuurnummer, "Diep");
    EXPECT_FALSE(f.pdf);
}

}  // namespace
}  // namespace vz::test
