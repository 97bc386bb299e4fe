// document_html on stored documents: template choice, the security policy, file name, mail
// subject and text, and the previews of the settings screens that render through it.
#include <gtest/gtest.h>

#include <memory>

#include "bedrijf/voorkeuren.h"
#include "db/staat.h"
#include "document/arms_document.h"
#include "verkoop/documentopslag.h"
#include "document/document_gegevens.h"
#include "document/document_html.h"
#include "document/mailsjablonen.h"
#include "documentdata.h"
#include "kern/taal.h"

namespace vz {
namespace {

using test::Documenten;

// The prefix the expected HTML carries, with the policy before the style. Tests that compare the
// whole HTML build on this order, so swapping the two in the renderer fails them.
std::string kop_en_stijl() { return std::string(DOCUMENT_CSP) + std::string(DOCUMENT_STIJL); }

// Each case pairs an input with the place where the prefix must land. The head tag counts in any
// letter case, with attributes or a line break before its closing bracket, and the prefix goes
// straight after that bracket. "<header>" is no head tag, and "<head" without a bracket does not
// count either; in both cases the prefix goes in front of all the text.
TEST(CspInvoegen, NaDeEersteEchteKop) {
    const std::string v = kop_en_stijl();
    struct Geval {
        std::string in, uit;
    } gevallen[] = {
        {"<html><HEAD lang=\"nl\"><title>x</title>", "<html><HEAD lang=\"nl\">" + v + "<title>x</title>"},
        {"<header>kop</header><p>x</p>", v + "<header>kop</header><p>x</p>"},
        {"<p>x</p><head", v + "<p>x</p><head"},
        {"<head>", "<head>" + v},
        {"", v},
        {"<header><head\n>", "<header><head\n>" + v},
    };
    for (const auto& g : gevallen) EXPECT_EQ(csp_invoegen(g.in), g.uit) << g.in;
    // The cases above take their expected text from these same constants, so they would not notice
    // a changed policy or style. The fixed lengths do: an edit that alters either length has to be
    // made here as well.
    EXPECT_EQ(DOCUMENT_CSP.size(), 151u);
    EXPECT_EQ(DOCUMENT_STIJL.size(), 81u);
}

// Kind and number are joined with one space, and without a number that space disappears too. A
// character that cannot stand in a file name becomes one dash and is not dropped, so the six
// characters after "c" in the third case give six dashes.
TEST(PdfBestandsnaam, TekensDieEenBestandsnaamNietVerdraagt) {
    EXPECT_EQ(pdf_bestandsnaam("Factuur", "2025/01"), "Factuur 2025-01.pdf");
    EXPECT_EQ(pdf_bestandsnaam("Factuur", ""), "Factuur.pdf");
    EXPECT_EQ(pdf_bestandsnaam("Offerte", "a:b?c*\"<>|\\"), "Offerte a-b-c------.pdf");
    // The leading space of the kind is trimmed. U+0085 takes two bytes in UTF-8 yet gives a single
    // dash, so the replacement works per character and not per byte.
    EXPECT_EQ(pdf_bestandsnaam(" Factuur", "1\x01\u0085"), "Factuur 1--.pdf");
}

TEST(DocumentHtml, LegeBronGeeftAlleenBeleidEnStijl) {
    Documenten t;
    t.document(1);
    // After the handle come the template id, the unsaved layout, a template source that replaces
    // the stored one, and the switch for the terms. Passing nullopt or nullptr leaves that choice
    // to document_html.
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::string_view(""), std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["html"], kop_en_stijl());
    EXPECT_EQ((*a)["bestandsnaam"], "Factuur 2025-1.pdf");
    // The template id is still reported when the source is passed in directly; it names the
    // template that applies to the document, not where this HTML came from.
    EXPECT_EQ((*a)["sjabloon"], "zev");
    EXPECT_EQ((*a)["standaard"], "zev");
}

// Two languages meet here. The document is German, which decides its subject, while met_taal sets
// the user's language to Dutch, which decides the error messages.
TEST(DocumentHtml, DuitsDocumentVoorEenNederlandseGebruiker) {
    Documenten t;
    t.document(1, {{"LanguageID", 3}});
    auto a = met_taal(NL, [&] { return document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt); });
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["onderwerp"], "Rechnung 2025-1 von Houtwerk Van Dijk B.V.");
    auto fout = met_taal(NL, [&] {
        // A section that is opened but not closed makes the engine refuse the source, so the call
        // returns an error and no half-rendered page.
        return document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::string_view("{{#open}}x"), std::nullopt);
    });
    ASSERT_FALSE(fout);
    EXPECT_NE(fout.error().find("niet"), std::string::npos) << fout.error();  // the engine's Dutch message
    // Handle 9 was not stored. This comes back as an error value in the user's language, not as an
    // exception or an empty document.
    auto weg = met_taal(NL, [&] { return document_html(t.db, test::document_diensten(), 9, std::nullopt, nullptr, std::nullopt, std::nullopt); });
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "Dit document bestaat niet (meer).");
}

TEST(DocumentHtml, ZonderBedrijfsnaamAlleenSoortEnNummer) {
    Documenten t;
    // Both name columns are cleared, so whichever one the subject reads, there is no name to add.
    // Compare "Invoice 2025-1 from Houtwerk Van Dijk B.V." in the dispatcher test: the joining
    // word has to go along with the name.
    t.zet("UPDATE company SET CompanyName = '', VolledigeNaam = ''");
    t.document(1, {{"LanguageID", 2}});
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["onderwerp"], "Invoice 2025-1");
}

// An own template that is not found and one that does not render are treated differently. The
// first silently falls back to the default "zev", so the document can still be printed; the second
// is an error that starts with the template's name, so the user knows which one to repair.
TEST(DocumentHtml, EigenSjabloonDatNietBestaat) {
    Documenten t;
    t.document(1);
    auto a = document_html(t.db, test::document_diensten(), 1, std::string_view("eigen-42"), nullptr, std::nullopt, std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["sjabloon"], "zev");
    t.rij("sjabloon", {{"Naam", "Kapot"}, {"Basis", "zev"}, {"Html", "<p>{{#a}}"}, {"Gewijzigd", "2025-01-01 10:00:00"}});
    // The id of an own template is "eigen-" followed by its row number, which the database hands
    // out, so the test has to look it up.
    std::string id = "eigen-" + t.tekst("SELECT SjabloonID FROM sjabloon WHERE Naam = 'Kapot'");
    auto f = document_html(t.db, test::document_diensten(), 1, std::string_view(id), nullptr, std::nullopt, std::nullopt);
    ASSERT_FALSE(f);
    EXPECT_TRUE(f.error().starts_with("Sjabloon Kapot: ")) << f.error();
}

TEST(DocumentHtml, VoorwaardenWegGelaten) {
    Documenten t;
    t.document(1);
    // The document sets no LanguageID, and the terms stored under language 1 are the ones it
    // finds.
    t.rij("companyvoorwaarden", {{"CompanyID", 1}, {"LanguageID", 1}, {"Voorwaarden", "Artikel een"}});
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::nullopt, false);
    ASSERT_TRUE(a) << a.error();
    // The two flags answer different questions: heeftVoorwaarden says that terms exist for this
    // document, voorwaarden whether they are in this HTML. With the switch off the first stays
    // true, so a screen can still offer the choice.
    EXPECT_EQ((*a)["heeftVoorwaarden"], true);
    EXPECT_EQ((*a)["voorwaarden"], false);
    EXPECT_EQ((*a)["html"].get<std::string>().find("Artikel een"), std::string::npos);
    auto b = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::nullopt, true);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ((*b)["voorwaarden"], true);
    EXPECT_NE((*b)["html"].get<std::string>().find("Artikel een"), std::string::npos);
}

TEST(DocumentHtml, BetaalzinVoorDeGroet) {
    Documenten t;
    t.document(1);
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 100}});
    // One line of 100 at 21% leaves 121,00 open. Without an open amount document_betaalteksten
    // gives no sentence, and there would be nothing to place before the greeting.
    t.totalen_opslaan(1);
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
    ASSERT_TRUE(a) << a.error();
    const std::string tekst = (*a)["tekst"];
    auto zin = tekst.find("Wilt u €");
    auto groet = tekst.find("Met vriendelijke groet");
    // Both positions must be known to exist before they are compared. npos is the largest size_t,
    // so a missing greeting would otherwise pass as one that comes after the sentence.
    ASSERT_NE(zin, std::string::npos) << tekst;
    ASSERT_NE(groet, std::string::npos) << tekst;
    EXPECT_LT(zin, groet);
    EXPECT_EQ((*a)["email"], "");
}

TEST(DocumentHtml, MailsjablonenVanEenOpgeslagenFactuur) {
    Documenten t;
    t.document(1);
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 100}});
    t.totalen_opslaan(1);
    t.rij("templates", {{"TemplateNaam", "Herinnering"}, {"TemplateType", 0}, {"IsDefault", 1},
                        {"Template", "Beste [*KLANTNAAM*], factuur [*DOCNUMMER*] staat open: [*OPENSTAANDBEDRAG*]."}});
    const Diensten d = test::document_diensten();
    // mailsjablonen does not fetch the document itself but asks this callback for it, which ties
    // in the services. The lambda holds d by reference, so d has to live until the call returns.
    auto m = mailsjablonen(t.db, 1, [&](Db& db, std::int64_t h) { return document_voor_mail(db, d, h); });
    ASSERT_TRUE(m) << m.error();
    ASSERT_EQ((*m)["sjablonen"].size(), 1u);
    // The customer name comes from VolledigeNaam, "A & B", not from Bedrijfsnaam, and is escaped
    // because the text is HTML. The amount is 100 plus 21%, printed without a currency symbol.
    EXPECT_NE((*m)["sjablonen"][0]["tekst"].get<std::string>().find("Beste A &amp; B, factuur 2025-1 staat open: 121,00."),
              std::string::npos)
        << (*m)["sjablonen"][0]["tekst"];
}

TEST(DocumentHtml, VoorbeeldVanDeDocumentopties) {
    Documenten t;
    auto leeg = voorkeuren_voorbeeld(t.db, test::document_diensten(), Json{{"opties", Json::object()}});
    ASSERT_TRUE(leeg) << leeg.error();
    // With no document stored there is nothing to preview. That is a successful answer with null
    // HTML, not an error.
    EXPECT_EQ((*leeg)["html"], nullptr);
    t.document(1);
    t.regel(1, 1, {{"Omschrijving", "Stoel"}, {"EenheidsPrijsExclBTW", 50}, {"ProductCode", "ST-01"}});
    t.totalen_opslaan(1);
    // No handle is given, so the preview picks a stored document itself and reports which one in
    // cardsHandle.
    auto met = voorkeuren_voorbeeld(t.db, test::document_diensten(), Json{{"opties", {{"productcode", true}}}});
    ASSERT_TRUE(met) << met.error();
    EXPECT_EQ((*met)["cardsHandle"], 1);
    EXPECT_NE((*met)["html"].get<std::string>().find("ST-01"), std::string::npos);
    // The stored document has IsShowProductCode set to 1, yet the code disappears: options passed
    // to the preview win over the document's own columns. Handle and template can be chosen in the
    // same request.
    auto zonder = voorkeuren_voorbeeld(t.db, test::document_diensten(),
                                       Json{{"opties", {{"productcode", false}}}, {"cardsHandle", 1}, {"sjabloon", "strak"}});
    ASSERT_TRUE(zonder) << zonder.error();
    EXPECT_EQ((*zonder)["html"].get<std::string>().find("ST-01"), std::string::npos);
    EXPECT_EQ((*zonder)["sjabloon"], "strak");
}

TEST(DocumentHtml, OnbewaardeBedrijfsgegevensInDeHtml) {
    Documenten t;
    t.document(1);
    // Company details that are still being edited travel in the layout argument. They must show up
    // in the HTML, escaped, while the company row keeps its old name, because a preview does not
    // save.
    Json opmaak{{"bedrijf", {{"bedrijfsnaam", "Proef & Zonen"}, {"landId", 146}}}};
    auto a = document_html(t.db, test::document_diensten(), 1, std::nullopt, &opmaak, std::nullopt, std::nullopt);
    ASSERT_TRUE(a) << a.error();
    EXPECT_NE((*a)["html"].get<std::string>().find("Proef &amp; Zonen"), std::string::npos);
    EXPECT_EQ(t.tekst("SELECT CompanyName FROM company"), "Houtwerk Van Dijk B.V.");
}

// A source of type 3, a concept, gets status 14 when an invoice is made from it and 2 when a quote
// or an order is. A quote that becomes an invoice is not a concept and keeps the 7 it started
// with.
TEST(BrondocumentStatus, ConceptKrijgtDeStandVanWatErVanWerd) {
    struct Geval {
        std::int64_t bron_soort, nieuw_soort, status;
    } gevallen[] = {{3, 0, 14}, {3, 1, 2}, {3, 4, 2}, {1, 0, 7}};
    Documenten t;
    std::int64_t h = 1;
    for (const auto& g : gevallen) {
        t.document(h, {{"CardType", g.bron_soort}, {"CardStatus", 7}});
        t.document(h + 1, {{"CardType", g.nieuw_soort}});
        auto u = brondocument_status(t.db, h, h + 1, "Anna");
        ASSERT_TRUE(u) << u.error();
        EXPECT_EQ(t.tekst("SELECT CardStatus FROM cards WHERE CardsHandle = " + std::to_string(h)),
                  std::to_string(g.status));
        // The user's name is checked only for concepts, the one source type here whose status
        // changes.
        if (g.bron_soort == 3) {
            EXPECT_EQ(t.tekst("SELECT GewijzigdDoor FROM cards WHERE CardsHandle = " + std::to_string(h)), "Anna");
        }
        // Each case stores a source and a new document, so it uses up two handles.
        h += 2;
    }
    t.document(h, {{"CardType", 3}});
    // Document 999 does not exist, so its type is unknown. The call still succeeds and the concept
    // gets 2, the same as for a new document that is no invoice.
    ASSERT_TRUE(brondocument_status(t.db, h, 999, "Anna"));
    EXPECT_EQ(t.tekst("SELECT CardStatus FROM cards WHERE CardsHandle = " + std::to_string(h)), "2");
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(DocumentHtmlArm, ArgumentenDoorDeDispatcher) {
    Documenten t;
    t.document(1, {{"LanguageID", 2}});
    t.rij("companyvoorwaarden", {{"CompanyID", 1}, {"LanguageID", 2}, {"Voorwaarden", "Terms"}});
    // The state takes over the fixture's database, so rows have to be stored before this point.
    // The last line of the test moves it back into the fixture.
    std::unique_ptr<DatabaseStaat> staat(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_document(arms);
    Aanroeper wie{"s1", "Tester"};
    auto vraag = [&](const Json& args) {
        auto u = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat, wie, "document_html", args); });
        // Success and failure are folded into one Json value: an object is a document, a string is
        // an error message.
        return u ? *u : Json(u.error());
    };
    EXPECT_EQ(vraag(Json::object()), "cardsHandle ontbreekt");
    // A handle given as text is not converted; it counts as missing, with the same message as no
    // handle at all.
    EXPECT_EQ(vraag({{"cardsHandle", "1"}}), "cardsHandle ontbreekt");
    // The fraction is cut off and not rounded: 1.9 means document 1, as the subject below shows,
    // where rounding would ask for a document 2 that is not stored. The other arguments have the
    // wrong type and are treated as not given, so none of them causes an error.
    Json a = vraag({{"cardsHandle", 1.9}, {"sjabloon", 7}, {"bron", 3}, {"voorwaarden", 1}, {"opmaak", "x"}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["sjabloon"], "zev");
    EXPECT_EQ(a["voorwaarden"], true);  // not a truth value: the mail setting decides (no row: yes)
    EXPECT_EQ(a["onderwerp"], "Invoice 2025-1 from Houtwerk Van Dijk B.V.");
    Json b = vraag({{"cardsHandle", 1}, {"sjabloon", ""}, {"voorwaarden", false}});
    EXPECT_EQ(b["voorwaarden"], false);
    EXPECT_EQ(vraag({{"cardsHandle", 1}, {"bron", "{{#a}}"}}).is_string(), true);
    t.db = std::move(staat->db);
}

}  // namespace
}  // namespace vz
