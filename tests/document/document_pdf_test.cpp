// Stored documents through the whole road: their totals against the totals engine over many
// generated documents, and their HTML through the PDF browser, read back with pdftotext and,
// for the pay-online code, pdftoppm and zbarimg.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>

#include "bedrijf/documentopties.h"
#include "document/document_html.h"
#include "document/formaat.h"
#include "document/ingebouwd.h"
#include "documentdata.h"
#include "gereedschap.h"
#include "platform/pdf.h"
#include "uitvoer.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using test::Documenten;

// Runs a shell command and returns what it prints. The command goes through the shell, which is
// why callers put quotes around paths.
std::string uitvoer(const std::string& cmd) { return test::opdracht_uitvoer(cmd); }

// A template that prints only the totals block, one value per line.
constexpr std::string_view TOTALEN =
    "{{totaal.excl}}\n{{totaal.incl}}\n{{#totaal.btw}}{{naam}}|{{over}}|{{bedrag}}\n{{/totaal.btw}}";

TEST(DocumentTotalen, HtmlGelijkAanDeRekenmachine) {
    Documenten t;
    // The fixed seed makes each run generate the same 300 documents, so a handle shown in a
    // failure can be looked at again. The draws form one sequence: adding, removing or moving a
    // kies call changes the documents that follow.
    std::mt19937 gen(20250301);
    auto kies = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    const double pcts[] = {0, 9, 21, 6, 12, 19, 7};
    for (std::int64_t h = 1; h <= 300; ++h) {
        SCOPED_TRACE(h);
        Json kop{{"IsShowCardLinesInclBTW", kies(3) == 0 ? 1 : 0}};
        // About a quarter of the documents get a discount on the total, of 5 or 12.5, with its
        // type drawn as 0 or 1. The others leave both columns out.
        if (kies(4) == 0) kop["KortingOpTotaalBedrag"] = kies(2) ? 5.0 : 12.5, kop["KortingOpTotaalBedragType"] = kies(2);
        t.document(h, kop);
        const int n = 1 + kies(6);
        for (int i = 1; i <= n; ++i) {
            const double pct = pcts[kies(7)];
            // The quantity runs from 1 to 40, and in about a third of the lines it is divided by
            // four, so 7 becomes 1.75. Such fractions make amounts that need rounding.
            t.regel(h, i, {{"Hoeveelheid", (1 + kies(40)) / (kies(3) ? 1.0 : 4.0)},
                           {"EenheidsPrijsExclBTW", (kies(200000) - 2000) / 1000.0},
                           {"EenheidsBtwPercentage", pct},
                           {"BtwCode", pct == 0 ? 0 : 1},
                           {"UserRegelKortingPercentage", kies(3) == 0 ? kies(50) : 0}});
        }
        // The totals are computed and stored before the HTML is made. The returned value is the
        // yardstick: the printed block must match the engine to the character.
        DocumentTotalen d = t.totalen_opslaan(h);
        auto a = document_html(t.db, test::document_diensten(), h, std::nullopt, nullptr, TOTALEN, std::nullopt);
        ASSERT_TRUE(a) << a.error();
        std::string verwacht = std::string(DOCUMENT_CSP) + std::string(DOCUMENT_STIJL) +
                               bedrag_met_valutasymbool(d.excl, "€") + "\n" + bedrag_met_valutasymbool(d.incl, "€") + "\n";
        for (const auto& g : d.groepen) {
            // The VAT of a group is the difference between its two totals, rounded to cents, and
            // not the rate times the net amount. Calculating it again from the rate could differ
            // by a cent from the totals printed above it.
            const double btw = centen(g.incl - g.excl);
            // A group at 0% without VAT gets no line. Both conditions are needed: a 21% group
            // whose VAT comes to zero is still listed.
            if (btw == 0 && g.pct == 0) continue;
            verwacht += "Btw " + getal_zonder_nullen(g.pct) + "%|" + bedrag_met_valutasymbool(g.excl, "€") + "|" +
                        bedrag_met_valutasymbool(btw, "€") + "\n";
        }
        // The whole text is compared, so a missing, extra or reordered VAT line fails too. ASSERT
        // stops at the first wrong document and SCOPED_TRACE names its handle.
        ASSERT_EQ((*a)["html"], verwacht);
    }
}

// One kind of document to print: the name for failure messages, the header columns that make it
// that kind, and the sign of its amounts.
struct Soort {
    const char* naam;
    Json kop;
    // Multiplies the quantity, so -1 turns the line and all totals negative, as on a credit note.
    double teken;
};

TEST(DocumentPdf, VierSoortenInDrieTalen) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Documenten t;
    // The invoice has to come first. It is stored as handle 1 in the first round, and the credit
    // note refers to handle 1 as its original.
    const Soort soorten[] = {{"factuur", {{"CardType", 0}}, 1},
                             {"offerte", {{"CardType", 1}}, 1},
                             {"credit", {{"CardType", 0}, {"CardStatus", 4}, {"CardsHandleToOrigineel", 1}}, -1},
                             {"order", {{"CardType", 4}}, 1}};
    // Indexed by language number minus one. The German label has a space before the percent sign
    // and the other two do not.
    const char* btw_naam[] = {"Btw 21%", "VAT 21%", "MwSt. 21 %"};
    // The process number in the name keeps test runs that overlap from writing into each other's
    // folder.
    fs::path map = fs::temp_directory_path() / ("vz-document-pdf-" + std::to_string(::getpid()));
    fs::create_directories(map);
    std::int64_t h = 1;
    for (std::int64_t taal : {1, 2, 3}) {
        for (const auto& s : soorten) {
            SCOPED_TRACE(std::string(s.naam) + " " + std::to_string(taal));
            Json kop = s.kop;
            kop["LanguageID"] = taal;
            t.document(h, kop);
            // Two pieces of 250 make 500,00 without VAT and 605,00 with 21%; the credit note gives
            // the same figures with a minus sign. These are the amounts looked for in the PDF text
            // below.
            t.regel(h, 1, {{"Omschrijving", "Eiken tafel"}, {"Hoeveelheid", s.teken * 2}, {"EenheidsPrijsExclBTW", 250}});
            t.totalen_opslaan(h);
            auto a = document_html(t.db, test::document_diensten(), h, std::nullopt, nullptr, std::nullopt, std::nullopt);
            ASSERT_TRUE(a) << a.error();
            // A built-in document cannot leave its page: the page serves the next one as it is.
            EXPECT_FALSE(kan_script_draaien((*a)["html"].get<std::string>()));
            fs::path pdf = map / (std::to_string(h) + ".pdf");
            auto r = html_naar_pdf((*a)["html"].get<std::string>(), pdf.string());
            ASSERT_TRUE(r) << r.error();
            const std::string tekst = uitvoer("pdftotext -layout '" + pdf.string() + "' -");
            EXPECT_NE(tekst.find("2025-" + std::to_string(h)), std::string::npos) << tekst;
            // The PDF shows the customer's Bedrijfsnaam, while the mail text uses VolledigeNaam.
            EXPECT_NE(tekst.find("Bakkerij"), std::string::npos) << tekst;
            EXPECT_NE(tekst.find(s.teken > 0 ? "605,00" : "-605,00"), std::string::npos) << tekst;
            EXPECT_NE(tekst.find(s.teken > 0 ? "500,00" : "-500,00"), std::string::npos) << tekst;
            EXPECT_NE(tekst.find(btw_naam[taal - 1]), std::string::npos) << tekst;
            ++h;
        }
    }
    fs::remove_all(map);
}

// The page counter at the foot of each page is printed in the document's language by every
// built-in template that writes it in words; none prints another language's counter.
TEST(DocumentPdf, PaginatellerInDeTaalVanHetDocument) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Documenten t;
    const char* tellers[] = {"Pagina 1 van 1", "Page 1 of 1", "Seite 1 von 1"};
    fs::path map = fs::temp_directory_path() / ("vz-document-teller-" + std::to_string(::getpid()));
    fs::create_directories(map);
    std::int64_t h = 1;
    int met_woorden = 0;
    for (const auto& s : ingebouwde_sjablonen()) {
        // The words come from the document data, never from the template's own text.
        EXPECT_EQ(s.html.find("\"Pagina "), std::string_view::npos) << s.id;
        // Whether a template writes its counter in words is read from its source, so the
        // expectation follows when a template gains or loses that label.
        const bool woorden = s.html.find("{{l.pagina}}") != std::string_view::npos;
        met_woorden += woorden;
        for (std::int64_t taal : {1, 2, 3}) {
            SCOPED_TRACE(std::string(s.id) + " " + std::to_string(taal));
            t.document(h, {{"LanguageID", taal}});
            // One line keeps the document on a single page, which is why the expected counters all
            // say 1 of 1.
            t.regel(h, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 250}});
            t.totalen_opslaan(h);
            // The template id is passed along, so each built-in template is printed and not just
            // the default.
            auto a = document_html(t.db, test::document_diensten(), h, s.id, nullptr, std::nullopt, std::nullopt);
            ASSERT_TRUE(a) << a.error();
            fs::path pdf = map / (std::to_string(h) + ".pdf");
            auto r = html_naar_pdf((*a)["html"].get<std::string>(), pdf.string());
            ASSERT_TRUE(r) << r.error();
            const std::string tekst = uitvoer("pdftotext '" + pdf.string() + "' -");
            // Maps the language number to its place in tellers: 1 to 0, 2 to 1 and 3 to 2.
            const std::size_t eigen = taal == 1 ? 0 : taal == 3 ? 2 : 1;
            // All three counters are searched for, not only the right one. For a German document
            // in a template with words, "Seite 1 von 1" must be there and the Dutch and English
            // ones must not; in a template without words none may appear.
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(tekst.find(tellers[i]) != std::string::npos, woorden && i == eigen) << tellers[i] << "\n" << tekst;
            ++h;
        }
    }
    EXPECT_EQ(met_woorden, 4);  // zev, klassiek, blok and compact; strak and elegant print figures only
    fs::remove_all(map);
}

TEST(DocumentPdf, BetaalcodeLeidtNaarDeBetaallink) {
    VZ_PROGRAMMA_VEREIST("pdftoppm");
    VZ_PROGRAMMA_VEREIST("zbarimg");
    Documenten t;
    t.document(1);
    t.regel(1, 1, {{"Omschrijving", "Stoel"}, {"EenheidsPrijsExclBTW", 100}});
    t.totalen_opslaan(1);
    const std::string link = "https://betaal.example/pl_7Hc2kQ9xZp";
    // The code is printed only when it is switched on in the payment settings and the document has
    // a link, so the test arranges both.
    t.zet("UPDATE mollie SET IsToonQr = 1");
    // The link is open and its amount equals the document total: 100 plus 21% is 121.
    t.rij("betaallinks", {{"CardsHandle", 1}, {"MollieID", "pl_7Hc2kQ9xZp"}, {"Status", "open"}, {"Link", link},
                          {"Bedrag", 121.0}});
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
    ASSERT_TRUE(a) << a.error();
    fs::path map = fs::temp_directory_path() / ("vz-document-qr-" + std::to_string(::getpid()));
    fs::create_directories(map);
    fs::path pdf = map / "f.pdf";
    auto r = html_naar_pdf((*a)["html"].get<std::string>(), pdf.string());
    ASSERT_TRUE(r) << r.error();
    // The code is read from a picture of the page, as a phone would do. 200 dots per inch has to
    // be fine enough for zbarimg to tell the modules apart.
    uitvoer("pdftoppm -r 200 -png '" + pdf.string() + "' '" + (map / "blad").string() + "'");
    std::string gevonden;
    // pdftoppm writes one picture per page and the code may be on any of them, so the results are
    // joined. The extension check skips the PDF, which is in the same folder.
    for (const auto& e : fs::directory_iterator(map))
        if (e.path().extension() == ".png") gevonden += uitvoer("zbarimg --raw -q '" + e.path().string() + "' 2>/dev/null");
    // The link is searched for within the joined output, since zbarimg ends each result with a
    // line break.
    EXPECT_NE(gevonden.find(link), std::string::npos) << gevonden;
    fs::remove_all(map);
}

TEST(DocumentPdf, EigenSjabloonMetScriptVoorDeKop) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Documenten t;
    t.document(1);
    // The script comes before the head tag, and csp_invoegen puts the policy after that tag, so
    // the policy follows the script in the page. If the script ran, it would replace the whole
    // body once the page had loaded.
    const std::string bron =
        "<script>document.addEventListener('DOMContentLoaded', () => { document.body.textContent = 'VERANDERD'; });"
        "</script><html><head><title>x</title></head><body><p>ORIGINEEL {{doc.nummer}}</p></body></html>";
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::string_view(bron), std::nullopt);
    ASSERT_TRUE(a) << a.error();
    fs::path pdf = fs::temp_directory_path() / ("vz-document-script-" + std::to_string(::getpid()) + ".pdf");
    auto r = html_naar_pdf((*a)["html"].get<std::string>(), pdf.string());
    ASSERT_TRUE(r) << r.error();
    const std::string tekst = uitvoer("pdftotext '" + pdf.string() + "' -");
    fs::remove(pdf);
    // Both checks are needed. The original text shows that the page was really printed with its
    // number filled in; the second shows that the script changed nothing.
    EXPECT_NE(tekst.find("ORIGINEEL 2025-1"), std::string::npos) << tekst;
    EXPECT_EQ(tekst.find("VERANDERD"), std::string::npos) << tekst;
}

}  // namespace
}  // namespace vz
