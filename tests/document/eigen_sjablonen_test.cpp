/*
 * Tries the storing, reading, listing and removing of users' own templates, with a new TestDb in
 * each test. An own template is known outside as "eigen-" plus its number, and companies point to
 * it by that text in opmaak. Reading or removing an unknown id reports an error, while
 * sjabloon_bron, which picks the template to render with, falls back to the built-in zev. Results
 * are flattened to strings by two helpers, and met_taal fixes the language wherever a message is
 * compared.
 */
#include "document/eigen_sjablonen.h"

#include <gtest/gtest.h>

#include "document/ingebouwd.h"
#include "kern/taal.h"
#include "testdb.h"

using namespace vz;
using vz::test::TestDb;

namespace {

// Gives the id of the saved template or the error behind "FOUT: ", so a caller can tell them apart
// by the "eigen-" at the start.
std::string opslaan(Db& db, const Json& args) {
    auto r = sjabloon_opslaan(db, args);
    return r ? (*r)["id"].get<std::string>() : "FOUT: " + r.error();
}

// An unexpected success becomes text too, so a failed comparison shows the answer that came
// instead of the error.
std::string fout_van(const Uitkomst<Json>& r) { return r ? "GEEN FOUT: " + r->dump() : r.error().tekst(); }

const char* kHtml = "<p>{{doc.soort}}</p>";

}  // namespace

TEST(EigenSjablonen, Ids) {
    EXPECT_EQ(eigen_sjabloon_id("eigen-7"), 7);
    EXPECT_EQ(eigen_sjabloon_id("eigen-007"), 7);
    EXPECT_EQ(eigen_sjabloon_id("eigen-+7"), 7);
    // The second dash is the minus sign: after the prefix comes the lowest 64-bit number, which
    // must still fit.
    EXPECT_EQ(eigen_sjabloon_id("eigen--9223372036854775808"), INT64_MIN);
    TestDb t;
    // In turn: no digits, a sign alone, a letter, a prefix in capitals, a number beyond 64 bits, a
    // space at the end, and a built-in name in the wrong case.
    for (std::string id : {"eigen-", "eigen-+", "eigen-x1", "EIGEN-4", "eigen-99999999999999999999", "eigen-1 ", "Klassiek"}) {
        EXPECT_FALSE(eigen_sjabloon_id(id)) << id;
        met_taal(NL, [&] {
            EXPECT_EQ(fout_van(sjabloon_lees(t.db, id)), "Onbekend sjabloon: " + id);
            // Removing treats an id without a valid number as a built-in one, even "eigen-x1", so
            // its message differs from the one for reading.
            EXPECT_EQ(fout_van(sjabloon_verwijderen(t.db, id)), "Een ingebouwd sjabloon kan niet weg.");
        });
        EXPECT_EQ(sjabloon_bron(t.db, id).id, "zev") << id;
    }
    EXPECT_EQ(met_taal(EN, [&] { return fout_van(sjabloon_lees(t.db, "EIGEN-4")); }), "Unknown template: EIGEN-4");
}

TEST(EigenSjablonen, OpslaanLezenEnCanoniekeId) {
    TestDb t;
    std::string id = opslaan(t.db, {{"naam", "  Mijn factuur  "}, {"basis", "klassiek"}, {"html", kHtml}});
    ASSERT_TRUE(id.starts_with("eigen-")) << id;
    auto n = *eigen_sjabloon_id(id);
    // Leading zeros give a second spelling of the same number, so both ids lead to the same row.
    std::string lang = "eigen-00" + std::to_string(n);
    auto gelezen = sjabloon_lees(t.db, lang);
    ASSERT_TRUE(gelezen) << gelezen.error();
    EXPECT_EQ((*gelezen)["id"], lang);  // read back as asked
    EXPECT_EQ((*gelezen)["naam"], "Mijn factuur");
    EXPECT_EQ((*gelezen)["basis"], "klassiek");
    EXPECT_EQ((*gelezen)["eigen"], true);
    // Saved under a non-canonical id, the answer is canonical; the base never changes.
    EXPECT_EQ(opslaan(t.db, {{"id", lang}, {"naam", "MIJN FACTUUR"}, {"basis", "strak"}, {"html", "<p>nieuw</p>"}}), id);
    // There is still one row. The base stays klassiek although strak was sent, and a name that
    // differs from the stored one only in case does not clash with the template itself.
    EXPECT_EQ(t.tekst("SELECT Basis || '|' || Naam || '|' || Html FROM sjabloon"), "klassiek|MIJN FACTUUR|<p>nieuw</p>");
    EXPECT_EQ(t.tekst("SELECT Gewijzigd GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T*' FROM sjabloon"), "1");
    // A base that is not exactly a built-in id becomes zev.
    std::string id2 = opslaan(t.db, {{"naam", "Tweede"}, {"basis", "Klassiek"}, {"html", kHtml}});
    EXPECT_EQ((*sjabloon_lees(t.db, id2))["basis"], "zev");
    EXPECT_EQ(sjabloon_bron(t.db, id2).html, kHtml);
    EXPECT_EQ(sjabloon_bron(t.db, id2).id, id2);
    // Built-in ids read as themselves; the list starts with the six in fixed order, own ones by name.
    EXPECT_EQ((*sjabloon_lees(t.db, "compact"))["html"], std::string(ingebouwd_sjabloon("compact").html));
    Json lijst = sjablonen_en_documenten(t.db);
    // Six built-in templates and the two saved above.
    ASSERT_EQ(lijst.size(), 8u);
    const char* volgorde[] = {"zev", "klassiek", "strak", "blok", "elegant", "compact"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lijst[i]["id"], volgorde[i]);
    EXPECT_EQ(lijst[6]["naam"], "MIJN FACTUUR");
    EXPECT_EQ(lijst[7]["naam"], "Tweede");
    // Entry 6 is the template based on klassiek; the base is shown by its translated name, not by
    // its id.
    EXPECT_EQ(met_taal(EN, [&] { return sjablonen_en_documenten(t.db)[6]["omschrijving"].get<std::string>(); }),
              "Custom template, based on Classic");
}

TEST(EigenSjablonen, Weigeringen) {
    TestDb t;
    // Saved first so that "bestaand" further down has a name to clash with, whatever its case.
    ASSERT_TRUE(opslaan(t.db, {{"naam", "Bestaand"}, {"html", kHtml}}).starts_with("eigen-"));
    std::string zestig_e;
    // The letter é takes two bytes in UTF-8, so this name is 60 characters but 120 bytes. It is
    // accepted, which shows that the limit counts characters.
    for (int i = 0; i < 60; ++i) zestig_e += "é";
    // Exactly the maximum is still accepted. With "{{#x}}" behind it the text is both too large
    // and unclosed, and the message about size must win.
    std::string groot(SJABLOON_MAX_BYTES, 'x');
    struct G {
        Json args;
        std::string verwacht;  // "" = accepted
    };
    // The cases share one database and accepted ones stay in it, so each accepted name must be
    // new. Built-in names are refused in other languages too, such as "classic" and "KOMPAKT", but
    // only as the whole name: "Klassiek 2" passes.
    const G gevallen[] = {
        {{{"html", kHtml}}, "Geef het sjabloon een naam."},
        {{{"naam", " \u00a0 "}, {"html", kHtml}}, "Geef het sjabloon een naam."},
        {{{"naam", std::string(61, 'a')}, {"html", kHtml}}, "De naam mag hooguit 60 tekens zijn."},
        {{{"naam", zestig_e}, {"html", kHtml}}, ""},
        {{{"naam", "classic"}, {"html", kHtml}}, "\"classic\" is de naam van een ingebouwd sjabloon; kies een andere naam."},
        {{{"naam", "KOMPAKT"}, {"html", kHtml}}, "\"KOMPAKT\" is de naam van een ingebouwd sjabloon; kies een andere naam."},
        {{{"naam", " zev "}, {"html", kHtml}}, "\"zev\" is de naam van een ingebouwd sjabloon; kies een andere naam."},
        {{{"naam", "Klassiek 2"}, {"html", kHtml}}, ""},
        {{{"naam", "klassiek (eigen)"}, {"html", kHtml}}, ""},
        {{{"naam", "bestaand"}, {"html", kHtml}}, "Er is al een sjabloon met de naam \"bestaand\"."},
        {{{"naam", "Leeg"}, {"html", " \n\t "}}, "Het sjabloon is leeg."},
        {{{"naam", "Leeg2"}}, "Het sjabloon is leeg."},
        {{{"naam", "Precies"}, {"html", groot}}, ""},
        {{{"naam", "Te groot"}, {"html", groot + "{{#x}}"}},
         "Het sjabloon is te groot (meer dan 2 MB); zet afbeeldingen liever bij de logo's."},
        {{{"naam", "Kapot"}, {"html", "<p>\n{{#regels}}\n"}}, "Het sjabloon klopt nog niet: {{#regels}} wordt niet gesloten"},
        {{{"naam", "Weg"}, {"id", "eigen-999"}, {"html", kHtml}},
         "Dit sjabloon bestaat niet meer (door iemand anders verwijderd?)."},
    };
    // The arguments are cut to 80 bytes in messages, since two cases carry a template of the
    // maximum size or more.
    for (const auto& g : gevallen) {
        auto r = met_taal(NL, [&] { return sjabloon_opslaan(t.db, g.args); });
        if (g.verwacht.empty()) {
            EXPECT_TRUE(r) << g.args.dump().substr(0, 80) << ": " << r.error();
        }
        else EXPECT_EQ(fout_van(r), g.verwacht) << g.args.dump().substr(0, 80);
    }
    EXPECT_EQ(met_taal(DE, [&] { return fout_van(sjabloon_opslaan(t.db, {{"naam", "K"}, {"html", "{{/a}}"}})); }),
              "Die Vorlage stimmt noch nicht: Zeile 1: {{/a}} schließt nichts");
}

TEST(EigenSjablonen, VerwijderenWijstBedrijvenNaarDeBasis) {
    TestDb t;
    for (int c = 1; c <= 3; ++c) t.rij("company", {{"CompanyID", c}, {"CompanyName", "Bedrijf " + std::to_string(c)}});
    std::string id = opslaan(t.db, {{"naam", "Huisstijl"}, {"basis", "blok"}, {"html", kHtml}});
    // substr(6) drops "eigen-" and keeps the number; the added zero makes a different text for the
    // same template.
    std::string lang = "eigen-0" + id.substr(6);
    // Companies 1 and 2 hold the canonical id, company 3 the spelling with the zero.
    ASSERT_TRUE(t.db.uitvoeren("INSERT INTO opmaak (CompanyID, Sjabloon) VALUES (1, ?1), (2, ?1), (3, ?2)", id, lang));
    auto r = sjabloon_verwijderen(t.db, id);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["basis"], "blok");
    EXPECT_EQ((*r)["sjablonen"].size(), 6u);
    // The inner query sorts first, so that group_concat joins the values in order of company.
    EXPECT_EQ(t.tekst("SELECT group_concat(Sjabloon, ',') FROM (SELECT Sjabloon FROM opmaak ORDER BY CompanyID)"),
              "blok,blok," + lang);  // the exact text is matched: eigen-0N stays and renders with zev
    EXPECT_EQ(sjabloon_bron(t.db, lang).id, "zev");
    // A valid own id without a row is reported as gone, unlike a built-in id, which may not be
    // removed at all.
    EXPECT_EQ(met_taal(NL, [&] { return fout_van(sjabloon_verwijderen(t.db, id)); }), "Dit sjabloon bestaat niet meer.");
    EXPECT_EQ(met_taal(NL, [&] { return fout_van(sjabloon_lees(t.db, id)); }), "Dit sjabloon bestaat niet meer.");
    EXPECT_EQ(met_taal(NL, [&] { return fout_van(sjabloon_verwijderen(t.db, "klassiek")); }),
              "Een ingebouwd sjabloon kan niet weg.");
}

TEST(EigenSjablonen, OverzichtEnVoorbeeld) {
    TestDb t;
    auto leeg = sjablonen_overzicht(t.db);
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_EQ((*leeg)["bedrijven"], Json::array());
    EXPECT_EQ((*leeg)["voorbeeld"], nullptr);
    for (int c = 1; c <= 2; ++c) t.rij("company", {{"CompanyID", c}, {"CompanyName", "Bedrijf " + std::to_string(c)}});
    // Points company 2 to a template that was not saved, to see what the overview makes of it.
    ASSERT_TRUE(t.db.uitvoeren("INSERT INTO opmaak (CompanyID, Sjabloon) VALUES (2, 'eigen-42')"));
    // The cards only need to exist for the preview query; their customers do not matter here.
    ASSERT_TRUE(t.db.exec("PRAGMA foreign_keys = OFF"));
    auto kaart = [&](int h, int soort, int status, int company, const char* datum, const char* nr) {
        t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardType", soort}, {"CardStatus", status},
                        {"CompanyID", company}, {"CardDatum", datum}, {"FullCardID", nr}});
    };
    kaart(1, 1, 2, 2, "2026-05-10", "O-1");   // a quote serves only while no invoice exists
    auto r = sjablonen_overzicht(t.db);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["voorbeeld"]["nummer"], "O-1");
    kaart(2, 0, 0, 2, "2026-01-01", "F-2");   // invoice of company 2 wins over every quote
    kaart(3, 0, 0, 2, "2026-02-01", "F-3");
    kaart(4, 0, 5, 2, "2026-09-01", "F-4");   // scheduled: never a preview
    kaart(5, 0, 0, 2, "2026-02-01", "F-5");   // same date, higher handle
    r = sjablonen_overzicht(t.db);
    ASSERT_TRUE(r) << r.error();
    // O-1 has a later date than F-5 but is a quote, and F-4 is later still but has status 5. Of
    // the rest F-2 is older, and F-3 shares the date of F-5 with a lower handle.
    EXPECT_EQ((*r)["voorbeeld"], Json({{"cardsHandle", 5}, {"nummer", "F-5"}}));
    ASSERT_EQ((*r)["bedrijven"].size(), 2u);
    // Company 1 has no document of its own: its preview is the overall one.
    EXPECT_EQ((*r)["bedrijven"][0]["voorbeeld"]["nummer"], "F-5");
    // Company 1 has no row in opmaak, which also means zev.
    EXPECT_EQ((*r)["bedrijven"][0]["sjabloon"], "zev");
    EXPECT_EQ((*r)["bedrijven"][1]["sjabloon"], "zev");  // eigen-42 has no row
    EXPECT_EQ((*r)["bedrijven"][1]["naam"], "Bedrijf 2");
    EXPECT_EQ((*r)["sjablonen"].size(), 6u);
}
