// The layout and template opdrachten through the dispatcher frame.
#include "document/arms_document.h"

#include <memory>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "testdb.h"
#include "schemavrij.h"

using namespace vz;

namespace {

// Each test builds its own Frame: a fresh test database whose connection moves into the state, and
// a register holding the document commands. Commands then run by name through opdracht_uitvoeren,
// as caller s1.
struct Frame {
    vz::test::TestDb t;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Aanroeper wie{"s1", "Tester"};

    Frame() {
        // The connection leaves t here, so t.db is empty afterwards and rows have to go in through
        // staat->db.
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_document(arms);
    }
    Json vraag(std::string_view naam, const Json& args) {
        // An error becomes a plain Json string, so one EXPECT_EQ can compare either a result or a
        // message. The fixed NL keeps those messages Dutch.
        auto u = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args); });
        return u ? *u : Json(u.error());
    }
    // The assertion only leaves this helper; the test itself carries on after a failed statement.
    void sql(const char* s) { ASSERT_TRUE(test::schema_sql(staat->db, s)); }
};

}  // namespace

TEST(DocumentArms, OpmaakKiestHetBedrijf) {
    Frame f;
    EXPECT_EQ(f.vraag("opmaak", Json::object()), "Er is nog geen eigen bedrijf ingevuld.");
    // With enforcement off, the sparse rows below need no parent rows.
    f.sql("PRAGMA foreign_keys = OFF;");
    f.t.db = std::move(f.staat->db);  // fill the rows through the test helper, then hand the connection back
    f.t.rij("company", {{"CompanyID", 3}, {"CompanyName", "Drie"}});
    f.t.rij("company", {{"CompanyID", 5}, {"CompanyName", "Vijf"}});
    f.t.rij("cards", {{"CardsHandle", 9}, {"MasterID", 9}, {"CompanyID", 5}, {"CardDatum", "2026-01-01"}});
    // This has to happen before the next sql or vraag, since both work on staat->db.
    f.staat->db = std::move(f.t.db);
    f.sql("INSERT INTO opmaak (CompanyID, Sjabloon, Kleur) VALUES (5, 'elegant', '#123456');");
    struct G {
        Json args;
        std::int64_t company;
    };
    // An explicit companyId beats the document, even 42, which has no company row. Otherwise
    // document 9 leads to its company 5. An unknown handle (77) or a fractional one (9.5) falls
    // back to company 3, as with no arguments.
    const G gevallen[] = {{Json::object(), 3},
                          {{{"cardsHandle", 9}}, 5},
                          {{{"cardsHandle", 77}}, 3},
                          {{{"cardsHandle", 9.5}}, 3},
                          {{{"companyId", 5}}, 5},
                          {{{"companyId", 42}, {"cardsHandle", 9}}, 42},
                          {{{"companyId", "5"}, {"cardsHandle", 9}}, 5}};
    for (const auto& g : gevallen) {
        Json a = f.vraag("opmaak", g.args);
        ASSERT_TRUE(a.is_object()) << g.args << " " << a;
        EXPECT_EQ(a["companyId"], g.company) << g.args;
        EXPECT_EQ(a["bedrijven"]["columns"], Json::array({"CompanyID", "CompanyName"}));
        EXPECT_EQ(a["bedrijven"]["rows"], Json::parse(R"([[3,"Drie"],[5,"Vijf"]])"));
        // Only company 5 has an opmaak row; 3 and 42 get the default template.
        EXPECT_EQ(a["sjabloon"], g.company == 5 ? "elegant" : "zev");
    }
}

TEST(DocumentArms, SjablonenEnLogos) {
    Frame f;
    EXPECT_EQ(f.vraag("sjabloon_lees", Json::object()), "id ontbreekt");
    // A numeric id counts as missing, because template ids are text.
    EXPECT_EQ(f.vraag("sjabloon_lees", {{"id", 7}}), "id ontbreekt");
    EXPECT_EQ(f.vraag("sjabloon_verwijderen", Json::object()), "id ontbreekt");
    EXPECT_EQ(f.vraag("sjabloon_lees", {{"id", "EIGEN-4"}}), "Onbekend sjabloon: EIGEN-4");
    Json opgeslagen = f.vraag("sjabloon_opslaan", {{"naam", "Huisstijl"}, {"basis", "zev"}, {"html", "<b>{{titel}}</b>"}});
    ASSERT_TRUE(opgeslagen.is_object()) << opgeslagen;
    std::string id = opgeslagen["id"];
    EXPECT_EQ(f.vraag("sjabloon_lees", {{"id", id}})["html"], "<b>{{titel}}</b>");
    Json overzicht = f.vraag("sjablonen_overzicht", Json::object());
    // Six built-in templates plus the one just saved.
    EXPECT_EQ(overzicht["sjablonen"].size(), 7u);
    EXPECT_EQ(f.vraag("sjabloon_verwijderen", {{"id", id}})["basis"], "zev");

    EXPECT_EQ(f.vraag("logo_toevoegen", {{"data", "x"}}), "naam ontbreekt");
    EXPECT_EQ(f.vraag("logo_toevoegen", {{"naam", "x"}}), "data ontbreekt");
    Json logo = f.vraag("logo_toevoegen", {{"naam", "l.svg"}, {"data", base64_coderen("<svg/>")}});
    ASSERT_TRUE(logo.is_object()) << logo;
    // The call passes no MIME type, yet the source carries the SVG one.
    EXPECT_EQ(logo["src"], "data:image/svg+xml;base64," + base64_coderen("<svg/>"));
    EXPECT_EQ(f.vraag("opmaak_opslaan", {{"sjabloon", "zev"}}), "companyId ontbreekt");
}
