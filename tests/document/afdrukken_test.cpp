// Printing and the printer list through a private cupsd, and the direct commands
// document_afdrukken, document_pdf and printers over the real document arms, a stand-in
// zenity and a recording xdg-open.
#include <future>
#include <set>
#include <tuple>
#include <thread>

#include <gtest/gtest.h>

#include "cupsd.h"
#include "document/arms_document.h"
#include "document/direct_document.h"
#include "document/uitvoer_historie.h"
#include "directomgeving.h"
#include "documentdata.h"
#include "gereedschap.h"
#include "platform/printer.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "uitvoer.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;


TEST(Printers, OrdenenZonderHoofdletters) {
    EXPECT_EQ(printernamen_ordenen({"b", "A", "c"}), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(printernamen_ordenen({"kantoor", "Kantoor", "", "kantoor", "Archief"}),
              (std::vector<std::string>{"Archief", "kantoor", "Kantoor"}));
    EXPECT_EQ(printernamen_ordenen({"Zolder", "Étage", "eind"}), (std::vector<std::string>{"eind", "Zolder", "Étage"}));
}

TEST(Printers, GeenWachtrijen) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    PrivateCups cups({});
    ASSERT_TRUE(cups.klaar);
    auto l = printers_opvragen();
    EXPECT_TRUE(l.printers.empty());
    EXPECT_FALSE(l.standaard);
}

TEST(Printers, LijstEnStandaard) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    PrivateCups cups({{"c"}, {"b", true}, {"A"}, {"Kantoor"}, {"kantoor"}});
    ASSERT_TRUE(cups.klaar);
    auto l = printers_opvragen();
    // Names that differ only in case are both listed, in the order CUPS gives them.
    ASSERT_EQ(l.printers.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(l.printers.begin(), l.printers.begin() + 3), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(std::set<std::string>(l.printers.begin() + 3, l.printers.end()), (std::set<std::string>{"Kantoor", "kantoor"}));
    EXPECT_EQ(l.standaard.value_or("(geen)"), "b");
}

TEST(DocumentHtmlAntwoord, OntbrekendeSleutels) {
    const std::tuple<Json, std::string, std::string> gevallen[] = {
        {Json{{"html", "<p>x</p>"}, {"bestandsnaam", "F-1.pdf"}}, "<p>x</p>", "F-1.pdf"},
        {Json::object(), "", "document.pdf"},
        {Json{{"html", 5}, {"bestandsnaam", nullptr}}, "", "document.pdf"},
        {Json("tekst"), "", "document.pdf"},
    };
    for (const auto& [antwoord, html, naam] : gevallen) {
        EXPECT_EQ(document_html_tekst(antwoord), html) << antwoord;
        EXPECT_EQ(document_bestandsnaam(antwoord), naam) << antwoord;
    }
}

// The document arms on a database with one invoice.
struct Omgeving : DirectOmgeving {
    Omgeving()
        : DirectOmgeving([](Documenten& d) {
              d.document(7, {{"FullCardID", "F-2025-0042"}});
              d.regel(7, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 750.0}});
          }) {}
    std::string historie() { return DirectOmgeving::historie(7); }
};

TEST(DocumentAfdrukken, ExemplarenEnWachtrij) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    PrivateCups cups({{"A", true}, {"B"}});
    ASSERT_TRUE(cups.klaar);
    Omgeving o;
    ::unsetenv("VELDORIX_ZEV_PRINTER");

    // Absent and 0 are one copy; blanks are no choice, so the default A prints.
    auto a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"printer", "   "}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json({{"afgedrukt", 1}}));
    a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"exemplaren", 0}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json({{"afgedrukt", 1}}));
    EXPECT_EQ(cups.banen("A"), 2);
    EXPECT_EQ(o.historie(), "5:|5:");
    // What the queue received is the document as a PDF.
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + cups.ontvangen("A").string() + "' -").find("F-2025-0042"),
              std::string::npos);

    // Blanks with VELDORIX_ZEV_PRINTER set print there; a name with blanks around it is trimmed.
    ::setenv("VELDORIX_ZEV_PRINTER", " B ", 1);
    a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"printer", "\t"}});
    ASSERT_TRUE(a) << a.error();
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"printer", " B "}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(cups.banen("B"), 2);
}

TEST(DocumentAfdrukken, Twintig) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("chromium");
    PrivateCups cups({{"A", true}});
    ASSERT_TRUE(cups.klaar);
    Omgeving o;
    auto a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"exemplaren", 25}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json({{"afgedrukt", 20}}));
    EXPECT_EQ(cups.banen("A"), 20);
    EXPECT_EQ(o.historie(), "5:");
}

TEST(DocumentAfdrukken, FoutenInDeTaalVanDeAanvrager) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("chromium");
    // "vol" keeps its jobs pending and takes two: the third copy is refused.
    PrivateCups cups({{"vol", false, true}});
    ASSERT_TRUE(cups.klaar);
    Omgeving o;
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    auto a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"printer", "vol"}, {"exemplaren", 5}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().rfind("Afdrukken: ", 0), 0u) << a.error();
    EXPECT_EQ(cups.banen("vol"), 2);
    EXPECT_EQ(o.historie(), "5:");

    // A first copy that fails records nothing; the text follows the request's language.
    a = o.invoke("document_afdrukken", {{"cardsHandle", 7}, {"printer", "bestaat-niet"}, {"taal", "en"}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "No (default) printer is available.");
    a = o.invoke("document_afdrukken", {{"cardsHandle", 7}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Er is geen (standaard)printer beschikbaar.");
    EXPECT_EQ(o.historie(), "5:");
}

TEST(DocumentPdfOpdracht, OpslaanAnnulerenEnOudBestandBlijft) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    Omgeving o;
    const fs::path doel = o.bin / "gekozen.pdf";
    // Cancelled: null, nothing made or recorded.
    o.maak("zenity", "exit 1\n");
    auto a = o.invoke("document_pdf", {{"cardsHandle", 7}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_TRUE(a->is_null());
    EXPECT_EQ(o.historie(), "");

    // A chosen path: an A4 PDF there, one history row with the file name, opened, answered.
    o.maak("zenity", "printf '%s\\n' \"$@\" > '" + (o.bin / "zenity.log").string() + "'\necho '" + doel.string() + "'\n");
    a = o.invoke("document_pdf", {{"cardsHandle", 7}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json(doel.string()));
    EXPECT_NE(opdracht_uitvoer("pdfinfo '" + doel.string() + "'").find("Page size:       59"), std::string::npos);
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + doel.string() + "' -").find("F-2025-0042"), std::string::npos);
    EXPECT_EQ(o.historie(), "6:gekozen.pdf");
    std::ifstream z(o.bin / "zenity.log");
    std::string zenity((std::istreambuf_iterator<char>(z)), {});
    EXPECT_NE(zenity.find("PDF opslaan"), std::string::npos) << zenity;
    EXPECT_EQ(vz::test::log_afwachten(o.bin / "xdg.log", 40), doel.string() + "\n");

    // A document that cannot be rendered leaves the file the user had there as it was.
    const auto voor = fs::file_size(doel);
    a = o.invoke("document_pdf", {{"cardsHandle", 999}});
    EXPECT_FALSE(a);
    EXPECT_EQ(fs::file_size(doel), voor);
    EXPECT_EQ(o.historie(), "6:gekozen.pdf");
}

}  // namespace
}  // namespace vz::test
