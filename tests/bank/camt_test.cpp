// Reading CAMT documents: the real-world statements, the entry rules and the encodings.
#include "bank/camt.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "camthulp.h"
#include "hulp.h"
#include "kern/taal.h"

using namespace vz;
using vzt::camt053;
using vzt::fixture;
using vzt::GEEN_CAMT;
using vzt::ntry;

namespace {


// Takes bytes through the two steps in their needed order: first decoding to UTF-8, then parsing.
// The language is fixed to English because the tests compare the error text with GEEN_CAMT word
// for word.
Uitkomst<CamtDocument> lees(std::string bytes) {
    return met_taal(EN, [&] { return camt_lezen(tekst_iso8859_15(std::move(bytes))); });
}

// Every entry object of the reader's dump, wherever it stands.
void posten_zoeken(const Json& j, std::vector<const Json*>& uit) {
    if (j.is_object()) {
        // An object without a class name gives the default "" and is passed over. Matching the end
        // of the name accepts any namespace before it, yet leaves out longer class names that
        // merely begin with Entry.
        if (j.value("__CLASS__", "").ends_with("DTO\\Entry")) uit.push_back(&j);
        // The walk also continues inside an entry that was just found. The collected pointers
        // point into the Json passed in, so that document must outlive the list and stay
        // unchanged.
        for (const auto& [k, v] : j.items()) posten_zoeken(v, uit);
    } else if (j.is_array()) {
        for (const auto& v : j) posten_zoeken(v, uit);
    }
}

// The dump keeps a date as an object with its text under "0"; the first ten characters are the
// day, such as 2014-12-31. A null or other non-object gives "", which the caller reads as no date.
// An object must have the key "0", since a const lookup cannot add it.
std::string dag(const Json& datum) { return datum.is_object() ? datum["0"].get<std::string>().substr(0, 10) : ""; }

// Counts plain text, not parsed elements. The caller passes "<Ntry>" with its closing bracket, so
// that <NtryRef> and <NtryDtls> are not counted.
std::size_t tel(const std::string& s, const std::string& wat) {
    std::size_t n = 0;
    for (auto p = s.find(wat); p != std::string::npos; p = s.find(wat, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(CamtLezen, EchteAfschriften) {
    std::size_t gezien = 0;
    // The directory order is unspecified, so no check may depend on an earlier file. The wrong
    // statement is left out here because MinimaalEnFout expects it to be refused.
    for (const auto& e : std::filesystem::directory_iterator(VZ_CAMT_FIXTURES)) {
        if (e.path().extension() != ".xml" || e.path().filename() == "camt053.v2.wrong.xml") continue;
        ++gezien;
        const std::string naam = e.path().filename().string();
        const std::string xml = fixture(naam);
        auto doc = lees(xml);
        ASSERT_TRUE(doc) << naam << ": " << doc.error();
        // No entry may vanish: each one is either booked or counted as skipped. A repeated
        // reference within a file would break this sum, because the reader drops the repeat
        // without counting it (see Posten).
        EXPECT_EQ(doc->boekingen.size() + static_cast<std::size_t>(doc->overgeslagen), tel(xml, "<Ntry>")) << naam;

        // The expected values stand beside the statement under the same stem, so a new .xml
        // fixture needs its .json too; without it the parse throws.
        std::ifstream jf(e.path().parent_path() / (e.path().stem().string() + ".json"));
        const Json verwacht = Json::parse(jf);
        std::vector<const Json*> posten;
        posten_zoeken(verwacht, posten);
        for (const Json* p : posten) {
            const std::string status = (*p)["getStatus"].get<std::string>();
            // The booking date goes before the value date, the same order of preference the reader
            // must follow.
            const std::string datum = !dag((*p)["getBookingDate"]).empty() ? dag((*p)["getBookingDate"]) : dag((*p)["getValueDate"]);
            // A pending entry must not be booked. The reader gives only a total of skipped
            // entries, so the test can ask for at least one but not for this particular one.
            if (status == "PDNG") {
                EXPECT_GE(doc->overgeslagen, 1) << naam;
                continue;
            }
            if (datum.empty()) {  // no booking or value date: not bookable
                EXPECT_GE(doc->overgeslagen, 1) << naam;
                continue;
            }
            // The dump holds the amount as text in hundredths: 885 stands for 8.85. Comparing
            // rounded whole numbers avoids binary fractions, and the sign takes part, so a debit
            // must be negative on both sides.
            const std::int64_t centen = std::stoll((*p)["getAmount"]["getAmount"].get<std::string>());
            const std::string valuta = (*p)["getAmount"]["getCurrency"]["getCode"].get<std::string>();
            std::string rekening = (*p)["getRecord"]["getAccount"]["getIdentification"].get<std::string>();
            // Version 1 names the account as Id/PrtryAcct/Id, a form the reader does not take.
            if (naam == "camt052.v1.xml") rekening.clear();
            // Looks for a booking that agrees on amount, currency, day and account together, in
            // any order. Two equal entries may find the same booking; the sum of booked and
            // skipped entries above guards the number.
            bool gevonden = false;
            for (const auto& b : doc->boekingen)
                gevonden |= std::llround(b.bedrag * 100) == centen && b.valuta == valuta && b.datum == datum &&
                            b.rekening == rekening;
            EXPECT_TRUE(gevonden) << naam << ": " << centen << " " << valuta << " " << datum << " " << rekening;
        }
        // An entry for which no reference can be made is skipped, so whatever was booked must have
        // one.
        for (const auto& b : doc->boekingen) EXPECT_FALSE(b.referentie.empty()) << naam;
    }
    // Without this floor, an empty or wrongly set fixture folder would pass with nothing checked.
    EXPECT_GE(gezien, 20u);
}

TEST(CamtLezen, MinimaalEnFout) {
    auto doc = lees(fixture("camt053.v2.minimal.xml"));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->boekingen.size(), 1u);
    const BankTransactie& b = doc->boekingen[0];
    // The reference has the fallback form that Posten shows as ST1-3: an identification, a dash
    // and the place of the entry, counted from 1.
    EXPECT_EQ(b.referentie, "253EURNL26VAYB8060476890-1");
    EXPECT_EQ(b.rekening, "NL26VAYB8060476890");
    EXPECT_EQ(b.datum, "2014-12-31");
    // This compares doubles exactly, so the reader must deliver the very value the literal 8.85
    // has, not one a rounding error away.
    EXPECT_EQ(b.bedrag, 8.85);
    EXPECT_EQ(b.valuta, "EUR");
    EXPECT_EQ(b.naam, "NAME NAME");
    EXPECT_EQ(b.iban, "NL56AGDH9619008421");
    EXPECT_EQ(b.omschrijving, "4654654654654654");

    auto fout = lees(fixture("camt053.v2.wrong.xml"));
    ASSERT_FALSE(fout);
    EXPECT_EQ(fout.error(), GEEN_CAMT);
}

TEST(CamtLezen, GeenCamt) {
    // All of these get the same message. A message element without a statement in it is refused,
    // and so is any DOCTYPE, even one that declares no entity and stands before an otherwise
    // acceptable document.
    const std::string gevallen[] = {
        "",
        "no xml at all",
        "<Document><Iets/></Document>",
        "<Document><BkToCstmrStmt><GrpHdr/></BkToCstmrStmt></Document>",
        "<?xml version=\"1.0\"?><!DOCTYPE Document><Document><BkToCstmrStmt><Stmt/></BkToCstmrStmt></Document>",
        "<?xml version=\"1.0\"?><!DOCTYPE Document [<!ENTITY x \"NL99\">]><Document><BkToCstmrStmt><Stmt/>"
        "</BkToCstmrStmt></Document>",
    };
    for (const auto& g : gevallen) {
        auto d = lees(g);
        EXPECT_FALSE(d) << g;
        // The error may only be read from a failed result. This check, instead of an ASSERT, lets
        // the remaining cases run when one is wrongly accepted.
        if (!d) {
            EXPECT_EQ(d.error(), GEEN_CAMT) << g;
        }
    }
    // Any root, no namespace, a statement without entries: no booking and no fault.
    auto leeg = lees("<X><BkToCstmrAcctRpt><Rpt><Id>R</Id></Rpt></BkToCstmrAcctRpt></X>");
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_TRUE(leeg->boekingen.empty());
    EXPECT_EQ(leeg->overgeslagen, 0);
}

TEST(CamtLezen, Posten) {
    // Long enough to serve as the reference itself. The cases below mark the border: REF-A1 with
    // six characters is used, ABCDE with five is not.
    const std::string ref = "<NtryRef>REF-123456</NtryRef>";
    struct G {
        const char* wat;
        std::string posten;
        std::string stmt;  // empty: the default statement
        std::size_t overgeslagen;
        std::vector<std::pair<std::string, double>> boekingen;  // reference, amount
        // Two cases use this to fix the choice of day. The written day stays, whatever the offset.
        // When Dt is 31-03-2024, the DtTm beside it is not tried: the day comes from ValDt,
        // 2024-04-02.
        std::string datum = "";                                 // of the first booking, when set
    };
    // An account but no statement Id: the fallback reference cannot be built, so an entry with a
    // short NtryRef is skipped instead of booked.
    const std::string zonder_id = "<Acct><Id><IBAN>NL01EIGEN0000000001</IBAN></Id></Acct>";
    // Amounts are rounded on their decimal digits, halves away from zero. The double nearest to
    // 1.005 lies just below it and would round to 1.00, while the expected value is 1.01; a debit
    // of 0.125 becomes -0.13. A lone comma is a decimal sign, but 1.234,56 is skipped instead of
    // guessed at. Of the five statuses at the end, PDNG and INFO are skipped, and a missing status
    // counts as booked.
    const G gevallen[] = {
        {"comma as decimal sign", ntry("12,50", ref), "", 0, {{"REF-123456", 12.5}}},
        {"thousands separator is no number", ntry("1.234,56", ref), "", 1, {}},
        {"a debit rounds half away from zero", ntry("0.125", ref, "DBIT"), "", 0, {{"REF-123456", -0.13}}},
        {"decimal rounding, not binary", ntry("1.005", ref), "", 0, {{"REF-123456", 1.01}}},
        {"debit 0.285", ntry("0.285", ref, "dbit"), "", 0, {{"REF-123456", -0.29}}},
        {"trailing zero", ntry("18.150", ref), "", 0, {{"REF-123456", 18.15}}},
        {"exponent", ntry("1.5E2", ref), "", 0, {{"REF-123456", 150}}},
        {"infinity is no number", ntry("INF", ref), "", 1, {}},
        {"empty amount", ntry("", ref), "", 1, {}},
        {"short NtryRef: statement id and place",
         ntry("1", "<NtryRef>REF-A1</NtryRef>") + ntry("2", "<NtryRef>REF-B1</NtryRef>") + ntry("3", "<NtryRef>ABCDE</NtryRef>"),
         "", 0, {{"REF-A1", 1}, {"REF-B1", 2}, {"ST1-3", 3}}},
        {"short NtryRef without statement id", ntry("3", "<NtryRef>ABCDE</NtryRef>"), zonder_id, 1, {}},
        {"AcctSvcrRef, then the transaction's",
         ntry("1", "<AcctSvcrRef> A1 </AcctSvcrRef>") +
             ntry("2", "<NtryDtls><TxDtls><Refs><AcctSvcrRef>T2</AcctSvcrRef></Refs></TxDtls></NtryDtls>"),
         "", 0, {{"A1", 1}, {"T2", 2}}},
        {"one NtryRef twice: one booking, counted nowhere else", ntry("1", ref) + ntry("2", ref), "", 0, {{"REF-123456", 1}}},
        {"time with an offset keeps the written day", ntry("5", ref, "CRDT", "<DtTm>2024-03-31T23:30:00+02:00</DtTm>"), "", 0,
         {{"REF-123456", 5}}, "2024-03-31"},
        {"a Dt that is no date falls back to ValDt",
         "<Ntry><Amt>5</Amt><BookgDt><Dt>31-03-2024</Dt><DtTm>2024-03-30T10:00:00</DtTm></BookgDt>"
         "<ValDt><Dt>2024-04-02</Dt></ValDt>" + ref + "</Ntry>",
         "", 0, {{"REF-123456", 5}}, "2024-04-02"},
        {"no date at all", "<Ntry><Amt>5</Amt><BookgDt><Dt>2024-02-30</Dt></BookgDt>" + ref + "</Ntry>", "", 1, {}},
        {"status in any case, in Cd, or none",
         "<Ntry><Amt>1</Amt><Sts>book</Sts><ValDt><Dt>2024-01-01</Dt></ValDt><NtryRef>REF-111111</NtryRef></Ntry>"
         "<Ntry><Amt>2</Amt><Sts><Cd>BOOK</Cd></Sts><ValDt><Dt>2024-01-01</Dt></ValDt><NtryRef>REF-222222</NtryRef></Ntry>"
         "<Ntry><Amt>3</Amt><ValDt><Dt>2024-01-01</Dt></ValDt><NtryRef>REF-333333</NtryRef></Ntry>"
         "<Ntry><Amt>4</Amt><Sts><Cd>PDNG</Cd></Sts><ValDt><Dt>2024-01-01</Dt></ValDt><NtryRef>REF-444444</NtryRef></Ntry>"
         "<Ntry><Amt>5</Amt><Sts>INFO</Sts><ValDt><Dt>2024-01-01</Dt></ValDt><NtryRef>REF-555555</NtryRef></Ntry>",
         "", 2, {{"REF-111111", 1}, {"REF-222222", 2}, {"REF-333333", 3}}},
    };
    for (const auto& g : gevallen) {
        auto d = lees(g.stmt.empty() ? camt053(g.posten) : camt053(g.posten, g.stmt));
        ASSERT_TRUE(d) << g.wat << ": " << d.error();
        EXPECT_EQ(static_cast<std::size_t>(d->overgeslagen), g.overgeslagen) << g.wat;
        // Sizes must agree before the loop indexes both lists. The loop also requires the bookings
        // to keep the order of the entries in the document.
        ASSERT_EQ(d->boekingen.size(), g.boekingen.size()) << g.wat;
        for (std::size_t i = 0; i < g.boekingen.size(); ++i) {
            EXPECT_EQ(d->boekingen[i].referentie, g.boekingen[i].first) << g.wat;
            EXPECT_EQ(d->boekingen[i].bedrag, g.boekingen[i].second) << g.wat;
        }
        if (!g.datum.empty() && !d->boekingen.empty()) {
            EXPECT_EQ(d->boekingen[0].datum, g.datum) << g.wat;
        }
    }
}

TEST(CamtLezen, TegenpartijEnOmschrijving) {
    // Must equal the IBAN in the default statement of camt053(), for that is how the reader can
    // tell our own side from the other party.
    const std::string eigen = "NL01EIGEN0000000001";
    // Builds the party and, beside it rather than inside it, its account: Cdtr is followed by
    // CdtrAcct. An empty name leaves an empty party element, and an empty IBAN leaves out the
    // account element.
    auto partij = [](const char* rol, const std::string& nm, const std::string& iban) {
        std::string r = std::string("<") + rol + ">" + (nm.empty() ? "" : "<Nm>" + nm + "</Nm>") + "</" + rol + ">";
        if (!iban.empty()) r += std::string("<") + rol + "Acct><Id><IBAN>" + iban + "</IBAN></Id></" + rol + "Acct>";
        return r;
    };
    auto tx = [](const std::string& binnen) { return "<NtryDtls><TxDtls>" + binnen + "</TxDtls></NtryDtls>"; };
    struct G {
        const char* wat;
        std::string post;
        std::string naam, iban, bic, omschrijving;
    };
    // A debit looks to the creditor and a credit to the debtor. If the creditor of a debit is
    // empty, the debtor is taken, unless its IBAN is our own; then all fields stay empty. The bank
    // code must come from the same side as the chosen party. IBANs lose their spaces and become
    // upper case: "nl02 abna 0000 0000 02" gives NL02ABNA0000000002.
    const G gevallen[] = {
        {"a debit takes the creditor",
         ntry("1", "<NtryRef>REF-000001</NtryRef>" + tx("<RltdPties>" + partij("Dbtr", "Ik", eigen) +
                                                        partij("Cdtr", "Winkel", "nl02 abna 0000 0000 02") +
                                                        "</RltdPties><RltdAgts><CdtrAgt><FinInstnId><BICFI>ABNANL2A</BICFI>"
                                                        "</FinInstnId></CdtrAgt></RltdAgts>"),
              "DBIT"),
         "Winkel", "NL02ABNA0000000002", "ABNANL2A", ""},
        {"an empty creditor and our own debtor stay empty",
         ntry("1", "<NtryRef>REF-000002</NtryRef>" + tx("<RltdPties>" + partij("Dbtr", "Ik", eigen) + "<Cdtr/></RltdPties>"),
              "DBIT"),
         "", "", "", ""},
        {"an empty creditor and another debtor: the debtor",
         ntry("1", "<NtryRef>REF-000003</NtryRef>" +
                       tx("<RltdPties>" + partij("Dbtr", "Ander", "NL03RABO0000000003") +
                          "<Cdtr/></RltdPties><RltdAgts><DbtrAgt><FinInstnId><BIC>RABONL2U</BIC></FinInstnId></DbtrAgt>"
                          "</RltdAgts>"),
              "DBIT"),
         "Ander", "NL03RABO0000000003", "RABONL2U", ""},
        {"the name at any depth, else the ultimate party",
         ntry("1", "<NtryRef>REF-000004</NtryRef>" +
                       tx("<RltdPties><Dbtr><Pty><Nm>  Diep   Genest </Nm></Pty></Dbtr></RltdPties>")) +
             ntry("2", "<NtryRef>REF-000005</NtryRef>" +
                           tx("<RltdPties><Dbtr><Nm> </Nm></Dbtr><UltmtDbtr><Nm>Uiteindelijk</Nm></UltmtDbtr></RltdPties>")),
         "Diep Genest", "", "", ""},
        {"remittance pieces A, A, B, A",
         "<Ntry><Amt>1</Amt><ValDt><Dt>2024-01-01</Dt></ValDt><NtryRef>REF-000006</NtryRef><NtryDtls>"
         "<TxDtls><RmtInf><Ustrd>A</Ustrd><Ustrd> A </Ustrd><Ustrd></Ustrd></RmtInf><RmtInf><Ustrd>X</Ustrd></RmtInf></TxDtls>"
         "<TxDtls><RmtInf><Strd><CdtrRefInf><Ref>A</Ref></CdtrRefInf></Strd><Ustrd>B</Ustrd></RmtInf></TxDtls>"
         "</NtryDtls><AddtlNtryInf>niet</AddtlNtryInf></Ntry>",
         "", "", "", "A B A"},
        {"no remittance: AddtlTxInf",
         ntry("1", "<NtryRef>REF-000007</NtryRef>" + tx("<AddtlTxInf>  Extra\n info </AddtlTxInf>") +
                       "<AddtlNtryInf>Post</AddtlNtryInf>"),
         "", "", "", "Extra info"},
        {"a blank AddtlTxInf: AddtlNtryInf",
         ntry("1", "<NtryRef>REF-000008</NtryRef>" + tx("<AddtlTxInf> </AddtlTxInf>") + "<AddtlNtryInf>Post</AddtlNtryInf>"),
         "", "", "", "Post"},
    };
    for (const auto& g : gevallen) {
        auto d = lees(camt053(g.post));
        ASSERT_TRUE(d) << g.wat << ": " << d.error();
        ASSERT_FALSE(d->boekingen.empty()) << g.wat;
        const auto& b = d->boekingen[0];
        EXPECT_EQ(b.naam, g.naam) << g.wat;
        EXPECT_EQ(b.iban, g.iban) << g.wat;
        EXPECT_EQ(b.bic, g.bic) << g.wat;
        // In the remittance case the first transaction gives A and A, its second RmtInf with X
        // being left out. The next one gives B and then the structured A, although Strd stands
        // first in the XML. Only a piece equal to the one before it is dropped, so A, A, B, A
        // becomes "A B A". AddtlNtryInf is used only when neither remittance nor AddtlTxInf has
        // text.
        EXPECT_EQ(b.omschrijving, g.omschrijving) << g.wat;
        // Only the case of the ultimate party has two entries. Another row with a second entry
        // would meet this same expected name.
        if (d->boekingen.size() > 1) {
            EXPECT_EQ(d->boekingen[1].naam, "Uiteindelijk") << g.wat;
        }
    }
}

TEST(CamtLezen, Inkorten) {
    // Every run of white space, the non-breaking space included, becomes one space, and the ends
    // are trimmed.
    EXPECT_EQ(camt_inkorten("  a \t\n b\u00a0c  ", 100), "a b c");
    // The limit counts characters: three of them are six bytes here. A cut after three bytes would
    // split the second letter and leave invalid UTF-8.
    EXPECT_EQ(camt_inkorten("äöüß", 3), "äöü");
    EXPECT_EQ(camt_inkorten("", 3), "");
    // Long fields are cut on characters.
    auto d = lees(camt053(ntry("1", "<NtryRef>" + std::string(200, 'R') + "</NtryRef><AddtlNtryInf>" +
                                         std::string(1100, 'x') + "</AddtlNtryInf>")));
    ASSERT_TRUE(d && d->boekingen.size() == 1);
    // The limits are 120 for the reference and 1024 for the description; the inputs of 200 and
    // 1100 exceed them. The text is ASCII, so size() equals the number of characters.
    EXPECT_EQ(d->boekingen[0].referentie.size(), 120u);
    EXPECT_EQ(d->boekingen[0].omschrijving.size(), 1024u);
}

// The per-byte decodings against Python's codecs (the bytes each codec defines).
TEST(CamtTekst, CodesAlsPython) {
    std::string alle;
    for (int b = 0x20; b < 0x100; ++b) alle += static_cast<char>(b);
    int rc = 0;
    // Prints one line per codec with pairs such as a4:e282ac: the byte, then its UTF-8 form, both
    // in hex. Bytes the codec does not define are left out, so nothing is asserted about them.
    const std::string py = vzt::python(R"(
import sys
# ISO-8859-15's C1 range 80-9F is read as in Windows-1252 (as banks mean it), so that codec
# is checked on the bytes outside it.
for codec in ('cp1252', 'iso8859_15'):
    uit = []
    for b in range(0x20, 0x100):
        if codec == 'iso8859_15' and 0x80 <= b <= 0x9F: continue
        try: uit.append('%02x:%s' % (b, bytes([b]).decode(codec).encode('utf-8').hex()))
        except UnicodeDecodeError: pass
    print(' '.join(uit))
)", "", &rc);
    // On a build server with CI set, a missing Python must fail, or the comparison would silently
    // stop running there. Elsewhere the test is skipped. FAIL returns at once, so the skip is not
    // reached after it.
    if (rc != 0) {
        if (const char* ci = std::getenv("CI"); ci && *ci) FAIL() << "python3 ontbreekt: " << py;
        GTEST_SKIP() << "python3 ontbreekt";
    }
    std::istringstream regels(py);
    // The order must match the codecs in the script, because each heading reads the next line of
    // its output.
    const char* koppen[] = {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
                            "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"};
    for (const char* kop : koppen) {
        std::string regel;
        std::getline(regels, regel);
        std::istringstream paren(regel);
        std::string paar;
        std::size_t n = 0;
        while (paren >> paar) {
            const int b = std::stoi(paar.substr(0, 2), nullptr, 16);
            std::string verwacht;
            // The hex digits start after the colon, at position 3. For a4:e282ac the steps 3, 5
            // and 7 give the bytes E2, 82 and AC.
            for (std::size_t i = 3; i + 1 < paar.size(); i += 2)
                verwacht += static_cast<char>(std::stoi(paar.substr(i, 2), nullptr, 16));
            // One byte behind a declaration is decoded on its own. The declaration is ASCII and
            // must come back unchanged, so its old length still marks where the result begins.
            const std::string tekst = tekst_iso8859_15(std::string(kop) + static_cast<char>(b));
            EXPECT_EQ(tekst.substr(std::strlen(kop)), verwacht) << kop << " byte " << b;
            ++n;
        }
        // Guards against short or empty output, which would pass with few checks or none. The
        // script yields 219 pairs for cp1252 and 192 for iso8859_15.
        EXPECT_GT(n, 180u) << kop;
    }
}

TEST(CamtTekst, Verklaringen) {
    struct G {
        const char* wat;
        std::string bytes;
        std::string verwacht;
    };
    // Byte A4 shows which declaration was followed: € in ISO-8859-15, ¤ in ISO-8859-1. Byte 80
    // becomes € in both. A declared Latin encoding wins even if the bytes are valid UTF-8, so C3
    // A9 gives two characters. Without a declaration at the very start, valid UTF-8 stays as it is
    // and invalid bytes are read one by one. The declaration itself is not rewritten, although the
    // result is UTF-8.
    const G gevallen[] = {
        {"ISO-8859-15", "<?xml version='1.0' encoding='ISO-8859-15'?>\xA4", "<?xml version='1.0' encoding='ISO-8859-15'?>€"},
        {"ISO-8859-1", "<?xml version='1.0' encoding='iso-8859-1'?>\xA4\x80",
         "<?xml version='1.0' encoding='iso-8859-1'?>\u00a4€"},
        {"latin1 read per byte although valid UTF-8", "<?xml encoding='latin1'?>\xC3\xA9", "<?xml encoding='latin1'?>Ã©"},
        {"undeclared invalid UTF-8", "<a>\x80\xE9</a>", "<a>€é</a>"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<a>\xE2\x82\xAC</a>", "<a>€</a>"},
        {"declaration not at the start", " <?xml encoding='iso-8859-1'?>\xE2\x82\xAC", " <?xml encoding='iso-8859-1'?>€"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(tekst_iso8859_15(g.bytes), g.verwacht) << g.wat;

    // Through the reader: a Latin name arrives as its characters.
    auto d = lees("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>" +
                  camt053(ntry("1", "<NtryRef>REF-000001</NtryRef><AddtlNtryInf>Caf\xE9 \xA4</AddtlNtryInf>"))
                      .substr(std::strlen("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    ASSERT_TRUE(d && d->boekingen.size() == 1) << (d ? "" : d.error());
    EXPECT_EQ(d->boekingen[0].omschrijving, "Café €");
}
