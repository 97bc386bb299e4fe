// The pieces of the document data built from single rows: line entries and columns, payment
// entries, fixed labels and the payment, validity, approval and pay-online blocks.
#include <gtest/gtest.h>

#include "document/betaalblokken.h"
#include "document/documentregels.h"
#include "document/koppen.h"

namespace vz {
namespace {

// The three readers differ in how strict they are. veld_tekst turns numbers into text and null
// into an empty text. veld_waar takes true and a non-zero number as yes, but not a text such as
// "x".
TEST(Documentregels, VeldenLezen) {
    Json r{{"a", "x"}, {"b", 2.5}, {"c", 1}, {"d", 1.0}, {"e", nullptr}, {"f", true}, {"g", 0}};
    EXPECT_EQ(veld_tekst(r, "a"), "x");
    EXPECT_EQ(veld_tekst(r, "b"), "2.5");
    EXPECT_EQ(veld_tekst(r, "e"), "");
    EXPECT_EQ(veld_geheel(r, "c"), 1);
    // Only a value stored as an integer counts as a whole number: 1 is accepted and 1.0 is not,
    // although they are equal.
    EXPECT_EQ(veld_geheel(r, "d"), std::nullopt);
    EXPECT_TRUE(veld_waar(r, "c"));
    EXPECT_TRUE(veld_waar(r, "f"));
    EXPECT_FALSE(veld_waar(r, "g"));
    EXPECT_FALSE(veld_waar(r, "a"));
}

TEST(Documentregels, SoortenRegels) {
    RegelInstellingen in{NL, "", false, false, false};
    // The row is marked both as text and as subtotal. Text wins, and the result has no amount at
    // all, although the row carries one.
    Json tekst = documentregels_maken({{"IsTextRegel", 1}, {"CardLineType", 1}, {"Omschrijving", "Kop"},
                                       {"TotaalPrijsExclBTW", 5}},
                                      in);
    EXPECT_EQ(tekst, Json({{"isTekst", true}, {"omschrijving", "Kop"}, {"aantekening", ""}}));
    Json sub = documentregels_maken({{"CardLineType", 1}, {"Omschrijving", "Sub"}, {"TotaalPrijsExclBTW", 5}}, in);
    EXPECT_EQ(sub["isSubtotaal"], true);
    EXPECT_EQ(sub["totaal"], "5,00");
    // The type is 1.0 here and not 1, so it is not read as a whole number, the same distinction
    // veld_geheel makes, and the line stays an ordinary one.
    Json gewoon = documentregels_maken({{"CardLineType", 1.0}, {"Omschrijving", "R"}}, in);
    EXPECT_EQ(gewoon["isRegel"], true);
}

// Prices show at least two and at most four decimals: 3 gives 3,00, 0.125 keeps its three and
// 0.12345 is rounded to 0,1235. Codes 6, 8 and 10 print a word in the document's language instead
// of a rate; codes 0, 1 and 11 and a missing code print the percentage.
TEST(Documentregels, PrijzenEnBtwTeksten) {
    struct Geval {
        double prijs;
        // Held as Json so that a case can also pass null, as a row without a VAT code does.
        Json code;
        double pct;
        Taal taal;
        const char* prijs_tekst;
        const char* btw;
    } gevallen[] = {
        {12.5, 1, 21, NL, "12,50", "21%"},     {0.125, 1, 21, NL, "0,125", "21%"},
        {0.12345, 1, 21, NL, "0,1235", "21%"}, {3, 1, 21, NL, "3,00", "21%"},
        {1, 10, 0, NL, "1,00", "export"},      {1, 10, 0, DE, "1,00", "Export"},
        {1, 11, 0, NL, "1,00", "0%"},          {1, 0, 5.5, NL, "1,00", "5,5%"},
        {1, 6, 0, EN, "1,00", "reverse charge"}, {1, 8, 0, DE, "1,00", "innergem."},
        {1, nullptr, 9, NL, "1,00", "9%"},
    };
    for (const auto& g : gevallen) {
        Json r = documentregels_maken(
            {{"EenheidsPrijsExclBTW", g.prijs}, {"BtwCode", g.code}, {"EenheidsBtwPercentage", g.pct}, {"Hoeveelheid", 1}},
            RegelInstellingen{g.taal, "", false, false, false});
        EXPECT_EQ(r["prijs"], g.prijs_tekst) << g.prijs;
        EXPECT_EQ(r["btw"], g.btw) << g.code;
    }
    // The fourth setting asks for prices including VAT, so 100 at 21% becomes 121,00. The space
    // after the symbol is a non-breaking one, which keeps symbol and amount on one line.
    Json incl = documentregels_maken({{"EenheidsPrijsExclBTW", 100}, {"EenheidsBtwPercentage", 21}, {"IsGeleverd", 1}},
                                     RegelInstellingen{EN, "€", false, true, false});
    EXPECT_EQ(incl["prijs"], "€\u00a0121,00");
    EXPECT_EQ(incl["geleverd"], "yes");
}

TEST(Documentregels, Kolommen) {
    DocumentOpties o;
    o.kolLevering = true;
    // The delivery column is switched on but does not count among the five: a column also needs a
    // line that has something to put in it.
    Json leeg = kolommen_maken(Json::array(), o, false, false);
    EXPECT_EQ(leeg["alle"], 5);  // description, quantity, amount, price, VAT
    EXPECT_EQ(leeg["voorBedrag"], 4);
    // The third argument removes the VAT column whatever the lines contain.
    EXPECT_EQ(kolommen_maken(Json::array(), o, true, false)["btw"], false);
    // The lines are chosen so that each result has one possible cause. The only readable delivery
    // date and the only product code are on the text line, and the discount is on the ordinary
    // line.
    Json regels = Json::array({Json{{"IsTextRegel", 1}, {"DatumLevering", "2025-01-02"}, {"ProductCode", "X"}},
                               Json{{"DatumLevering", "geen datum"}, {"Korting", 5}, {"CardLineType", 0}}});
    Json k = kolommen_maken(regels, o, false, false);
    EXPECT_EQ(k["levering"], true);  // text lines count for the delivery column
    EXPECT_EQ(k["code"], false);     // but not for the code column
    EXPECT_EQ(k["korting"], true);
}

TEST(Documentregels, Betalingen) {
    // With a credit invoice number the payment is described by that number, in the document's
    // language. The last argument is false here and true in the second call, where the date is
    // printed, day first.
    Json b = betaling_voor_document({{"Creditfactuur", "2024-0007"}, {"BedragVoldaan", 12.5}, {"DatumVoldaan", "2025-01-02"}},
                                    EN, "€", false);
    EXPECT_EQ(b, Json({{"datum", ""}, {"via", "credit note 2024-0007"}, {"bedrag", "€\u00a012,50"}}));
    Json c = betaling_voor_document({{"BedragVoldaanVia", "pin"}, {"BedragVoldaan", 1}, {"DatumVoldaan", "2025-01-02"}},
                                    NL, "", true);
    EXPECT_EQ(c["datum"], "02-01-2025");
    EXPECT_EQ(c["via"], "pin");
}

// The country decides which register is named and the language how it is written, so a German
// document for a Belgian company says "Unternehmensnr.". The code may be in lower case with a
// space after it, an empty one counts as the Netherlands, and FR gets the general "Reg.nr.". Type
// 2 is headed as a credit note even without the credit flag, and an order uses the invoice
// heading.
TEST(Koppen, PerSoortEnLand) {
    struct Geval {
        Taal taal;
        std::int64_t soort;
        bool credit;
        const char* land;
        const char* aan_kop;
        const char* aan_kort;
        const char* kvk;
    } gevallen[] = {
        {NL, 4, false, "NL", "Factuur aan", "Aan", "KvK"},      {NL, 1, false, "", "Offerte voor", "Voor", "KvK"},
        {NL, 0, true, "be ", "Creditfactuur aan", "Aan", "Ondernemingsnr."},
        {DE, 0, false, "be", "Rechnung an", "An", "Unternehmensnr."},
        {NL, 3, false, "FR", "Concept voor", "Voor", "Reg.nr."}, {DE, 2, false, "", "Gutschrift an", "An", "KvK"},
        {EN, 0, false, "", "Invoice to", "To", "CoC"},           {EN, 0, false, "DE", "Invoice to", "To", "Commercial register"},
    };
    for (const auto& g : gevallen) {
        Json l = document_koppen_in_taal(g.taal, g.soort, g.credit, g.land);
        // Each combination must deliver the full set of labels. A new label changes this number
        // for all cases at once.
        EXPECT_EQ(l.size(), 33u);
        EXPECT_EQ(l["aanKop"], g.aan_kop);
        EXPECT_EQ(l["aanKort"], g.aan_kort);
        EXPECT_EQ(l["kvk"], g.kvk) << g.land;
    }
    Json de = document_koppen_in_taal(DE, 0, false, "");
    EXPECT_EQ(de["btwNr"], de["btwNummer"]);
    EXPECT_EQ(de["btwBedrijf"], "USt-IdNr.");
    EXPECT_EQ(document_koppen_in_taal(NL, 0, false, "")["btwBedrijf"], "Btw");
}

TEST(Betaalblokken, BetaalzinEnGeldigheid) {
    // The fields are filled by position: footer text, invoice or not, open amount, IBAN, symbol,
    // date, name, number and type. A field added in the middle shifts the ones after it.
    Betaalgegevens f{"", true, 121, "NL91 ABNA 0417 1643 00", "€", "2025-03-31", "Van Dijk", "2025-1", 0};
    EXPECT_EQ(document_betaalteksten(NL, f),
              "Wilt u €\u00a0121,00 vóór 31 maart 2025 overmaken op NL91 ABNA 0417 1643 00 ten name van Van Dijk, "
              "onder vermelding van 2025-1?");
    EXPECT_EQ(document_betaalteksten(DE, f),
              "Bitte überweisen Sie €\u00a0121,00 bis zum 31. März 2025 auf NL91 ABNA 0417 1643 00 lautend auf Van Dijk "
              "unter Angabe von 2025-1.");
    // Changes one thing in a copy of the complete invoice data, so f stays intact and each empty
    // result below can be traced to that one change.
    auto met = [&](auto wijzig) {
        Betaalgegevens g = f;
        wijzig(g);
        return document_betaalteksten(NL, g);
    };
    // Less than half a cent rounds to 0,00, so there is nothing left to ask for. A negative amount
    // below has the same outcome.
    EXPECT_EQ(met([](auto& g) { g.openstaand = 0.004; }), "");
    EXPECT_EQ(met([](auto& g) { g.iban = ""; }), "");
    EXPECT_EQ(met([](auto& g) { g.openstaand = -121; }), "");
    // A footer text of the user's own takes the place of the payment sentence.
    EXPECT_EQ(met([](auto& g) { g.voettekst = "Voet"; }), "");
    EXPECT_EQ(met([](auto& g) { g.factuur = false, g.soort = 4; }), "");
    // For a quote the date is the last day it is valid, and the sentence is about that instead of
    // payment. Without a date there is no sentence.
    Betaalgegevens o{"", false, 0, "", "", "2025-06-30", "", "O-1", 1};
    EXPECT_EQ(document_betaalteksten(EN, o), "This quote is valid until 30 June 2025.");
    o.datum = "";
    EXPECT_EQ(document_betaalteksten(EN, o), "");
}

TEST(Betaalblokken, AkkoordEnOnlineBetalen) {
    const std::string link = "https://akkoord.example/?offerte=abc";
    Json blok = akkoord_blok_in_taal(NL, link, {"intro", "", "", ""});
    ASSERT_TRUE(blok.is_object());
    EXPECT_EQ(blok["tekst"], "Online akkoord geven");
    EXPECT_TRUE(blok["qr"].get<std::string>().starts_with("<svg"));
    EXPECT_EQ(blok["uitleg"], "Accepteer of weiger deze offerte online. Scan de QR-code of ga naar:");
    // One of the texts already contains the link, so the block is left out and the link does not
    // appear twice. The result is null, which a template can test for, and not an empty object.
    EXPECT_EQ(akkoord_blok_in_taal(NL, link, {"zie " + link, "", "", ""}), nullptr);
    EXPECT_EQ(akkoord_blok_in_taal(NL, "", {}), nullptr);
    Json zonder_qr = online_betalen_teksten(NL, false, "https://betaal.example/x");
    EXPECT_EQ(zonder_qr["qr"], "");
    EXPECT_EQ(zonder_qr["uitleg"], "Ga naar:");
    // The address is 323 characters long, which is too much for the code. It is then left out
    // without an error, and the explanation changes with it, so that the reader is not told to
    // scan something that is not there.
    Json te_lang = online_betalen_teksten(EN, true, "https://betaal.example/" + std::string(300, 'x'));
    EXPECT_EQ(te_lang["qr"], "");
    EXPECT_EQ(te_lang["uitleg"], "Go to:");
    EXPECT_EQ(online_betalen_teksten(DE, true, "https://b.example/1")["uitleg"], "Scannen Sie den QR-Code oder öffnen Sie:");
}

}  // namespace
}  // namespace vz
