#include "document/mailsjablonen.h"

#include <gtest/gtest.h>

#include "testdb.h"

using namespace vz;
using vz::test::TestDb;

namespace {

const std::string kBetaal = "https://pay.example/f/1?a=1&b=2";

Json gegevens(int taal_id, const char* soort) {
    return {{"taalId", taal_id},
            {"doc", {{"soort", soort}, {"nummer", "2026-0147"}, {"datumLang", "17 december 2026"}}},
            {"totaal", {{"incl", "€\u00a0121,00"}}},
            {"betaaltekst", ""},
            {"bedrijf", {{"naam", "Houtwerk Van Dijk B.V."}}}};
}

// The document-data builder lands with the document module; here a stand-in answers for
// document 12 and refuses every other.
Uitkomst<DocumentVoorMail> proef_maker(Db&, std::int64_t h) {
    if (h != 12) return fout(std::string("Dit document bestaat niet (meer)."));
    return DocumentVoorMail{gegevens(1, "Factuur"), {{"BETAALLINK", kBetaal}, {"KLANTNAAM", "Jansen & Zn"}}};
}

struct MailDb : TestDb {
    MailDb() {
        EXPECT_TRUE(db.exec("PRAGMA foreign_keys = OFF"));
        rij("company", {{"CompanyID", 1}, {"CompanyName", "Houtwerk"}});
        rij("cards", {{"CardsHandle", 12}, {"MasterID", 12}, {"CompanyID", 1}, {"VerkoperNaam", "Pieter"},
                      {"CardDatum", "2026-12-17"}});
    }
    void sjabloon(int id, const std::string& naam, const std::string& tekst, int soort = 0, bool standaard = false) {
        rij("templates", {{"UniquePK", id}, {"TemplateNaam", naam}, {"TemplateType", soort}, {"Template", tekst},
                          {"IsDefault", standaard ? 1 : 0}});
    }
    void voet(int id, const std::string& tekst, bool standaard, int company = 1) {
        rij("emailfooter", {{"FooterID", id}, {"TemplateNaam", "v"}, {"IsDefault", standaard ? 1 : 0},
                            {"CompanyID", company}, {"FooterText", tekst}});
    }
};

}  // namespace

TEST(Mailsjablonen, LeegZonderDocumentTeLezen) {
    MailDb t;
    EXPECT_EQ(*mailsjablonen(t.db, 999, nullptr), Json({{"sjablonen", Json::array()}}));
    t.sjabloon(1, "leeg", "<p> </p><br>");
    t.sjabloon(2, "ander soort", "Tekst", 1);
    EXPECT_EQ(*mailsjablonen(t.db, 999, nullptr), Json({{"sjablonen", Json::array()}}));
}

TEST(Mailsjablonen, VolgordeEnInvullen) {
    MailDb t;
    t.sjabloon(3, "b", "Beste [*KLANTNAAM*],<br><br>Betaal via [*BETAALLINK*].");
    t.sjabloon(2, "A", "Beste klant,<br><br>Hierbij de factuur.<br><br>Met vriendelijke groet,<br>Pieter", 0, true);
    t.sjabloon(1, "a", "Hallo,<br>tot ziens");
    auto r = mailsjablonen(t.db, 12, proef_maker);
    ASSERT_TRUE(r) << r.error();
    const Json& l = (*r)["sjablonen"];
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]["id"], 1);
    EXPECT_EQ(l[1]["id"], 2);
    EXPECT_EQ(l[1]["naam"], "A");
    EXPECT_EQ(l[1]["standaard"], true);
    EXPECT_EQ(l[2]["id"], 3);
    const std::string link = "https://pay.example/f/1?a=1&amp;b=2";
    // A greeting that is not a closing phrase: the sentence after one empty line.
    EXPECT_EQ(l[0]["tekst"], "Hallo,<br>tot ziens<br><br>Direct online betalen kan via deze link:<br>" + link);
    // The sentence gets its own paragraph right before the greeting line.
    EXPECT_EQ(l[1]["tekst"], "Beste klant,<br><br>Hierbij de factuur.<br><br>Direct online betalen kan via deze link:<br>" +
                                 link + "<br><br>Met vriendelijke groet,<br>Pieter");
    // The placeholder takes the link where the template puts it; values are escaped.
    EXPECT_EQ(l[2]["tekst"], "Beste Jansen &amp; Zn,<br><br>Betaal via " + link + ".");
    // The document builder's failure is the answer.
    EXPECT_EQ(mailsjablonen(t.db, 13, proef_maker).error(), "Dit document bestaat niet (meer).");
}

TEST(Mailsjablonen, LinkzinInvoegen) {
    struct G {
        const char* tekst;
        const char* voet;
        const char* verwacht;
    };
    const G gevallen[] = {
        {"Met vriendelijke groet", "", "L<br>u<br><br>Met vriendelijke groet"},
        {"Hoi<br>Groetjes<br>", "", "Hoi<br>Groetjes<br><br>L<br>u"},
        {"Hoi<br>a<br>MIT FREUNDLICHEN GRÜSSEN", "", "Hoi<br>a<br>L<br>u<br><br>MIT FREUNDLICHEN GRÜSSEN"},
        {"Zie [*BETAALLINK*]", "", "Zie [*BETAALLINK*]"},
        {"Zie u", "", "Zie u"},
        {"Tekst", "voet met [*BETAALLINK*]", "Tekst"},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(linkzin_invoegen(g.tekst, g.voet, "u", "[*BETAALLINK*]", "L"), g.verwacht) << g.tekst;
    EXPECT_EQ(linkzin_invoegen("Tekst", "", "", "[*BETAALLINK*]", "L"), "Tekst");
}

TEST(Mailsjablonen, StandaardtekstEnVoet) {
    MailDb t;
    // Without any footer: the default body ends with the greeting and the company name.
    Json nl = gegevens(1, "Factuur");
    EXPECT_EQ(emailtekst_invullen(t.db, 12, nl, {}, ""),
              "Goedendag,<br><br>In de bijlage vindt u factuur 2026-0147 van 17 december 2026 (€&nbsp;121,00).<br><br>"
              "Met vriendelijke groet,<br><br>Houtwerk Van Dijk B.V.");
    // German keeps the kind word as spelled.
    std::string de = emailtekst_invullen(t.db, 12, gegevens(3, "Angebot"), {}, "");
    EXPECT_TRUE(de.starts_with("Guten Tag,<br><br>anbei erhalten Sie Angebot 2026-0147")) << de;
    EXPECT_TRUE(emailtekst_invullen(t.db, 12, gegevens(2, "Invoice"), {}, "").starts_with("Hello,<br><br>Please find attached invoice"));

    // The company's default footer replaces the greeting.
    t.voet(1, "<b>Team Houtwerk</b>", true);
    std::string met_voet = emailtekst_invullen(t.db, 12, nl, {{"AKKOORDLINK", "https://ok.example"}}, "");
    EXPECT_EQ(met_voet, "Goedendag,<br><br>In de bijlage vindt u factuur 2026-0147 van 17 december 2026 (€&nbsp;121,00).<br><br>"
                        "Gaat u akkoord? Via deze link accepteert of weigert u de offerte online:<br>https://ok.example"
                        "<br><br><b>Team Houtwerk</b>");
    // The salesperson's own footer, found without regard to case; one with only empty
    // paragraphs falls back to the company's.
    t.voet(2, "Pieter van Dijk<br>[*AKKOORDLINK*]", false);
    t.rij("verkopers", {{"VerkoperNaam", "PIETER"}, {"FooterID", 2}, {"IsUseEmailFooter", 1}});
    EXPECT_EQ(verkoper_voettekst(t.db, 12), "Pieter van Dijk<br>[*AKKOORDLINK*]");
    // The footer carries the approval placeholder: no sentence of its own, the link stands there.
    EXPECT_EQ(emailtekst_invullen(t.db, 12, nl, {{"AKKOORDLINK", "https://ok.example"}}, "Tekst"),
              "Tekst<br><br>Pieter van Dijk<br>https://ok.example");
    ASSERT_TRUE(t.db.exec("UPDATE emailfooter SET FooterText = '<p></p><p> </p>' WHERE FooterID = 2"));
    EXPECT_EQ(verkoper_voettekst(t.db, 12), "<b>Team Houtwerk</b>");
    EXPECT_EQ(verkoper_voettekst(t.db, 404), "<b>Team Houtwerk</b>");
}
