// Storing one received Peppol message of 2 MB: the Base64 (in lines of 76 characters)
// decoded, the UBL document read with its embedded PDF of about 1 MB, and the row written.
// Goal: under 20 ms. The peer is the floor of the same work: decoding the Base64 and writing
// the decoded bytes as one blob row, without reading the document.
#include <benchmark/benchmark.h>

#include <memory>

#include "hulp.h"
#include "kern/base64.h"
#include "uitgaven/peppolinbox.h"
#include "uitgaven/ubl_lezen.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

// One message, built once and stored again and again, with the database that receives it. The
// constructor works from the inside out: PDF, Base64 in lines, UBL document, Base64 in lines
// again.
struct Omgeving {
    bench_hulp::NieuweDatabase nieuw{"inkoopfactuur"};
    // Refers into `nieuw`, which must stay declared above it, as members are initialised in order
    // of declaration.
    Db& db = nieuw.db;
    std::string inhoud;  // the message's fileContent
    Omgeving() {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice " + ubl_naamruimten("Invoice") + ">" +
            "<cbc:ID>2024-17</cbc:ID><cbc:IssueDate>2024-03-15</cbc:IssueDate><cbc:DocumentCurrencyCode>EUR"
            "</cbc:DocumentCurrencyCode><cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Leverancier "
            "B.V.</cbc:Name></cac:PartyName><cac:PartyTaxScheme><cbc:CompanyID>NL812345678B01</cbc:CompanyID>"
            "<cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme></cac:Party>"
            "</cac:AccountingSupplierParty><cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">21.00</cbc:TaxAmount>"
            "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"EUR\">100.00</cbc:TaxableAmount><cbc:TaxAmount "
            "currencyID=\"EUR\">21.00</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent>"
            "</cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal><cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount>100.00"
            "</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount>121.00</cbc:TaxInclusiveAmount><cbc:PayableAmount>121.00"
            "</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>";
        // The size grows in steps: about 1.05 MB of PDF becomes 1.42 MB of Base64 with its line
        // ends, and the whole document encoded once more about 1.94 MB.
        std::string pdf = "%PDF-1.4\n";
        while (pdf.size() < 1'050'000) pdf += "stream of the invoice's page, some bytes \x01\x02\xFE\n";
        std::string b64 = base64_coderen(pdf), regels;
        // The last line may be shorter, since `substr` stops at the end of the text.
        for (std::size_t i = 0; i < b64.size(); i += 76) regels += b64.substr(i, 76) + "\n";
        const std::string ref = "<cac:AdditionalDocumentReference><cbc:ID>pdf</cbc:ID><cac:Attachment>"
                                "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"f.pdf\">" +
                                regels + "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>";
        // The reference goes right before the supplier, where the UBL element order wants it, and
        // before the outer encoding, so it is part of the message. Should the supplier tag be
        // renamed, `find` yields npos and `insert` throws.
        xml.insert(xml.find("<cac:AccountingSupplierParty>"), ref);
        const std::string enc = base64_coderen(xml);
        for (std::size_t i = 0; i < enc.size(); i += 76) inhoud += enc.substr(i, 76) + "\r\n";
        // The peer writes to the same database as the real work, in a table without further
        // indexes.
        zeker(db.exec("CREATE TABLE peer (id INTEGER PRIMARY KEY, data BLOB NOT NULL)"));
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_PeppolBerichtOpslaan2MB(benchmark::State& st) {
    auto& o = omgeving();
    static std::int64_t n = 0;  // each message new, over every run of the loop
    for (auto _ : st) {
        // A fresh id per call keeps every iteration on the path of a new message. The benchmark
        // library may call this function several times, so a counter starting over would offer
        // "bericht-1" again.
        auto r = peppolinbox_opslaan(o.db, 1, "bericht-" + std::to_string(++n), "0208:1", "2024-05-06T09:30:00Z", o.inhoud);
        if (!r || (*r)["nieuw"] != true) st.SkipWithError(r ? "niet nieuw" : r.error().c_str());
    }
    // The size of the encoded text, line ends included, not of the decoded document.
    st.counters["MB"] = static_cast<double>(o.inhoud.size()) / 1e6;
}
BENCHMARK(BM_PeppolBerichtOpslaan2MB)->Unit(benchmark::kMillisecond);

void BM_PeerDecoderenEnBlobSchrijven(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        std::string zonder;
        zonder.reserve(o.inhoud.size());
        // Taking out the line ends is part of the floor and is timed with it.
        for (char c : o.inhoud)
            if (c != '\r' && c != '\n') zonder += c;
        auto bytes = zeker(base64_decoderen(zonder));
        // No transaction is opened here, so SQLite commits each insert by itself and that cost is
        // in the figure. The blob is a view of `bytes`, which must live until the call returns.
        zeker(o.db.uitvoeren("INSERT INTO peer (data) VALUES (?1)", Blob{std::span<const std::uint8_t>(bytes)}));
    }
}
BENCHMARK(BM_PeerDecoderenEnBlobSchrijven)->Unit(benchmark::kMillisecond);

}  // namespace
