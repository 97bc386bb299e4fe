// The writer's own documents read back: for every golden file of the matrix the purchase-
// invoice reader gives the totals, VAT lines and supplier that the document states, found
// here independently with XPath over the prefixed names.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "uitgaven/ubl_lezen.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// Read in binary, so that the reader under test and pugixml get the file's bytes unchanged. A file
// that cannot be opened gives an empty string, which the load_string assertion in the test rejects
// at the latest.
std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(UblTeruglezen, GoudenMatrix) {
    int n = 0;
    // A failing ASSERT inside the loop leaves the whole test, so the files after it go unchecked;
    // a failing EXPECT lets the run go on. The trace puts the file name with either one.
    for (const auto& e : fs::directory_iterator(VZ_PEPPOL_GOUDEN)) {
        if (e.path().extension() != ".xml") continue;
        ++n;
        SCOPED_TRACE(e.path().filename().string());
        const std::string xml = lees(e.path());
        auto f = ubl_lezen(xml);
        ASSERT_TRUE(f) << f.error();
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(xml.c_str()));
        const pugi::xml_node w = d.document_element();
        // Gives the text of the first match, or an empty string when the path finds nothing. An
        // element that the document leaves out is therefore expected as an empty field from the
        // reader. The prefixes are compared as written, so the golden files must use cbc: and
        // cac:.
        auto tekst = [&](pugi::xml_node b, const char* pad) {
            auto x = b.select_node(pad);
            return x ? std::string(x.node().text().get()) : std::string();
        };
        // The leading zero lets a missing element count as 0, where std::stod would throw on an
        // empty string: "" becomes "0" and "21.00" becomes "021.00", still 21.
        auto getal = [&](pugi::xml_node b, const char* pad) { return std::stod("0" + tekst(b, pad)); };
        // The reader gives the amounts of a credit note with the sign turned: 121.00 in a
        // CreditNote must come back as -121. Percentages keep their sign.
        const double teken = std::string(w.name()) == "CreditNote" ? -1 : 1;

        EXPECT_EQ(f->doc_type, w.name());
        EXPECT_EQ(f->factuurnummer, tekst(w, "cbc:ID"));
        EXPECT_EQ(f->factuurdatum, tekst(w, "cbc:IssueDate"));
        EXPECT_EQ(f->valuta, tekst(w, "cbc:DocumentCurrencyCode"));
        EXPECT_DOUBLE_EQ(f->totaal_excl_btw, teken * std::stod(tekst(w, "cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount")));
        EXPECT_DOUBLE_EQ(f->totaal_incl_btw, teken * std::stod(tekst(w, "cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount")));
        EXPECT_DOUBLE_EQ(f->te_betalen, teken * std::stod(tekst(w, "cac:LegalMonetaryTotal/cbc:PayableAmount")));

        const auto subtotalen = w.select_nodes("cac:TaxTotal/cac:TaxSubtotal");
        // An ASSERT, because the loop below indexes btw_regels by the position of the subtotal; a
        // shorter list would be read past its end.
        ASSERT_EQ(f->btw_regels.size(), subtotalen.size());
        std::size_t i = 0;
        for (const auto& s : subtotalen) {
            const BtwRegel& r = f->btw_regels[i++];
            EXPECT_EQ(r.categorie, tekst(s.node(), "cac:TaxCategory/cbc:ID"));
            EXPECT_DOUBLE_EQ(r.percentage, getal(s.node(), "cac:TaxCategory/cbc:Percent"));
            EXPECT_DOUBLE_EQ(r.bedrag_excl_btw, teken * std::stod(tekst(s.node(), "cbc:TaxableAmount")));
            EXPECT_DOUBLE_EQ(r.btw_bedrag, teken * std::stod(tekst(s.node(), "cbc:TaxAmount")));
        }

        const pugi::xml_node p = w.select_node("cac:AccountingSupplierParty/cac:Party").node();
        ASSERT_TRUE(p);
        EXPECT_EQ(f->leverancier.naam, tekst(p, "cac:PartyName/cbc:Name"));
        // The predicate picks the tax scheme with ID VAT, since a party can carry more than one
        // PartyTaxScheme.
        EXPECT_EQ(f->leverancier.btw_nummer, tekst(p, "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID"));
        EXPECT_EQ(f->leverancier.kvk_nummer, tekst(p, "cac:PartyLegalEntity/cbc:CompanyID"));
        EXPECT_EQ(f->leverancier.adres, tekst(p, "cac:PostalAddress/cbc:StreetName"));
        EXPECT_EQ(f->leverancier.postcode, tekst(p, "cac:PostalAddress/cbc:PostalZone"));
        EXPECT_EQ(f->leverancier.plaats, tekst(p, "cac:PostalAddress/cbc:CityName"));
        EXPECT_EQ(f->leverancier.landcode, tekst(p, "cac:PostalAddress/cac:Country/cbc:IdentificationCode"));
        EXPECT_EQ(f->leverancier.email, tekst(p, "cac:Contact/cbc:ElectronicMail"));
        // The IBAN is looked up from the document root, because PaymentMeans is not part of the
        // supplier's party.
        EXPECT_EQ(f->leverancier.iban, tekst(w, "cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID"));
        // Presence alone is compared, not the content. An attachment of another mime type does not
        // count as the PDF.
        EXPECT_EQ(f->pdf.has_value(), w.select_node("//cbc:EmbeddedDocumentBinaryObject[@mimeCode='application/pdf']") != nullptr);
    }
    // An empty directory would pass the loop without checking anything; this floor makes that
    // fail.
    EXPECT_GE(n, 10);
}

}  // namespace
}  // namespace vz::test
