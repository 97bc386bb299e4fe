// Old numbers in setting texts, the standard texts and the text templates.
#include <gtest/gtest.h>

#include "bedrijf/bedrijf.h"
#include "bedrijf/bedrijf_teksten.h"
#include "bedrijf/teksten.h"
#include "kern/taal.h"
#include "testdb.h"

using namespace vz;

namespace {

// Turns each hit into one string, so that a whole list compares at once. A trailing "+" marks
// met_scheiding: the number stood in the text with spaces, dashes or the like between its
// characters.
std::vector<std::string> nummers(const std::vector<NummerTreffer>& t) {
    std::vector<std::string> uit;
    for (const auto& h : t) uit.push_back(h.nummer + (h.met_scheiding ? "+" : ""));
    return uit;
}

// A call that succeeds where a refusal was expected yields "<geslaagd>", so the comparison fails
// with a readable text and error() is not called on a success.
std::string fout_van(const Uitkomst<Json>& u) { return u ? "<geslaagd>" : u.error(); }

// Saves through bedrijf_opslaan, so the numbers pass the real save path; only the extra account is
// written straight into the table. The function returns a value, which rules out ASSERT, so a
// failed save is reported with ADD_FAILURE and gives id 0.
std::int64_t bedrijf_met(Db& db, const char* iban, const char* kvk, const char* extra = "") {
    auto a = bedrijf_opslaan(db, Json{{"bedrijfsnaam", "B"}, {"iban", iban}, {"kvk", kvk}, {"landId", 146}});
    if (!a) {
        ADD_FAILURE() << a.error();
        return 0;
    }
    std::int64_t id = (*a)["bedrijf"]["id"];
    if (*extra) (void)db.uitvoeren("UPDATE company SET BankrekeningExtra = ?1 WHERE CompanyID = ?2", extra, id);
    return id;
}

}  // namespace

TEST(NummersInTekst, Finders) {
    struct {
        const char* tekst;
        std::vector<std::string> ibans, kvks;
    } gevallen[] = {
        {"Betaal op NL91 ABNA 0417 1643 00.", {"NL91ABNA0417164300+"}, {}},
        {"Betaal op NL91ABNA0417164300", {"NL91ABNA0417164300"}, {}},
        {"iban:nl91&nbsp;abna&#160;0417\xC2\xA0" "1643-00 ok", {"NL91ABNA0417164300+"}, {}},
        {"XNL91ABNA0417164300", {}, {}},            // inside a word
        {"NL91ABNA04171643001", {}, {}},            // a digit right after it
        {"NL91ABNA0417164301", {}, {}},             // wrong check digits
        {"DE89370400440532013000 en BE68539007547034", {"DE89370400440532013000", "BE68539007547034"}, {}},
        {"KvK-nummer: 1234 5678", {}, {"12345678+"}},
        {"handelsregister nr. 87654321.", {}, {"87654321"}},
        {"K.v.K. <b>12345678</b>", {}, {"12345678"}},
        {"Kamer van Koophandel onder nummer 1234-5678", {}, {"12345678+"}},
        {"kvk 123456789", {}, {}},                  // nine digits
        {"kvk nr12345678", {}, {}},                 // digits against nr
        {"kvk 1234567a", {}, {}},
        {"ekvk 12345678", {}, {}},                  // keyword inside a word
    };
    // Both finders run over every text, so an empty list is a check too: an IBAN must not turn up
    // as a KvK number, nor the other way round.
    for (const auto& g : gevallen) {
        EXPECT_EQ(nummers(ibans_in_tekst(g.tekst)), g.ibans) << g.tekst;
        EXPECT_EQ(nummers(kvk_nummers_in_tekst(g.tekst)), g.kvks) << g.tekst;
    }
    // Pins the largest gap between keyword and number: 40 characters still count, 41 do not.
    EXPECT_EQ(kvk_nummers_in_tekst("KvK" + std::string(40, ' ') + "12345678").size(), 1u);
    EXPECT_EQ(kvk_nummers_in_tekst("KvK" + std::string(41, ' ') + "12345678").size(), 0u);
    EXPECT_EQ(iban_in_groepen("NL91ABNA0417164300"), "NL91 ABNA 0417 1643 00");
}

TEST(BedrijfTeksten, ListAndReplaceOldNumbers) {
    test::TestDb t;
    // taal_byte() gives a reference to shared state. It is set before the calls because the names
    // and messages expected below are Dutch.
    taal_byte() = NL;
    // This company has two accounts, the main one and an extra one. Neither may be taken for an
    // old number.
    auto eigen = bedrijf_met(t.db, "NL91ABNA0417164300", "12345678", "DE89370400440532013000");
    bedrijf_met(t.db, "BE68539007547034", "");  // another own company's main IBAN
    // The intro mixes an old IBAN with the company's own, the closing text has an old IBAN without
    // spaces and an old KvK number, and the footer holds only accounts still in use by one of the
    // two companies.
    t.rij("reportlanguage", {{"LanguageID", 1},
                             {"DefaultIntroTekst", "Oud: NL20 INGB 0001 2345 67, eigen NL91ABNA0417164300"},
                             {"DefaultAfsluitTekst", "Oud compact NL20INGB0001234567 en KvK 8765 4321"},
                             {"DefaultFactuurVoetregel", "BE68539007547034 DE89370400440532013000"}});
    t.rij("templates", {{"UniquePK", 4}, {"TemplateNaam", " Mijn "}, {"TemplateType", 1}, {"Template", "NL20INGB0001234567"}});
    auto a = bedrijf_teksten(t.db, Json{{"companyId", eigen}, {"iban", "NL91 ABNA 0417 1643 00"}, {"kvk", "12345678"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["nieuw"], "NL91 ABNA 0417 1643 00");
    EXPECT_EQ((*a)["nieuwKvk"], "12345678");
    // Intro, closing text and template. The footer is left out, since its IBANs belong to the own
    // companies.
    ASSERT_EQ((*a)["teksten"].size(), 3u) << *a;
    EXPECT_EQ((*a)["teksten"][0], Json({{"naam", "Introtekst (Nederlands)"}, {"tab", "doc"}, {"ibans", {"NL20 INGB 0001 2345 67"}}, {"kvks", Json::array()}}));
    // Written as 8765 4321 in the text, listed without the space.
    EXPECT_EQ((*a)["teksten"][1]["kvks"], Json({"87654321"}));
    EXPECT_EQ((*a)["teksten"][2]["naam"], "Sjabloon “Mijn”");
    // A Belgian form searches no KvK numbers.
    auto be = bedrijf_teksten(t.db, Json{{"companyId", eigen}, {"iban", "x"}, {"kvk", "12345678"}, {"landCode", "be"}});
    EXPECT_EQ((*be)["nieuwKvk"], "");
    // "x" is no valid IBAN, so there is no new number to offer and the field comes back empty.
    EXPECT_EQ((*be)["nieuw"], "");

    // Only the company and the kind are passed; the new number is the one stored with the company.
    // Each place keeps its own layout: the spaced IBAN is replaced by a spaced one, the compact by
    // a compact one.
    auto v = bedrijf_teksten_vervangen(t.db, eigen, "iban");
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(t.tekst("SELECT DefaultIntroTekst FROM reportlanguage"), "Oud: NL91 ABNA 0417 1643 00, eigen NL91ABNA0417164300");
    // The old KvK number is still there, as this run replaces IBANs only.
    EXPECT_EQ(t.tekst("SELECT DefaultAfsluitTekst FROM reportlanguage"), "Oud compact NL91ABNA0417164300 en KvK 8765 4321");
    EXPECT_EQ(t.tekst("SELECT Template FROM templates"), "NL91ABNA0417164300");
    EXPECT_EQ(t.tekst("SELECT DefaultFactuurVoetregel FROM reportlanguage"), "BE68539007547034 DE89370400440532013000");
    v = bedrijf_teksten_vervangen(t.db, eigen, "kvk");
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(t.tekst("SELECT DefaultAfsluitTekst FROM reportlanguage"), "Oud compact NL91ABNA0417164300 en KvK 1234 5678");
    // The answer carries a fresh list, empty now that both kinds have been replaced.
    EXPECT_EQ((*v)["teksten"], Json::array());
    EXPECT_EQ(fout_van(bedrijf_teksten_vervangen(t.db, 999, "iban")), "Dit bedrijf bestaat niet meer.");
    // A company with neither number has nothing to put in the place of an old one, so both kinds
    // are refused, each with its own message.
    auto zonder = bedrijf_met(t.db, "", "");
    EXPECT_EQ(fout_van(bedrijf_teksten_vervangen(t.db, zonder, "iban")), "Sla eerst een geldig IBAN op bij dit bedrijf.");
    EXPECT_EQ(fout_van(bedrijf_teksten_vervangen(t.db, zonder, "kvk")), "Sla eerst een KvK-nummer van 8 cijfers op bij dit bedrijf.");
}

TEST(Teksten, SaveRefusesUnknownColumnsAndStoresNothing) {
    test::TestDb t;
    taal_byte() = NL;
    t.rij("reportlanguage", {{"LanguageID", 1}, {"DefaultIntroTekst", "oud"}});
    // The first item is good and the second is not. The text must still be "oud" at the end, so
    // one bad item has to stop the whole save.
    Json args{{"perTaal", {{{"taal", 1}, {"kolom", "DefaultIntroTekst"}, {"tekst", "nieuw"}},
                           {{"taal", 1}, {"kolom", "DefaultAfsluitTekst = 'x', DefaultIntroTekst"}, {"tekst", "x"}}}}};
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, args)), "Teksten opslaan: onbekend veld DefaultAfsluitTekst = 'x', DefaultIntroTekst");
    // Column names must match exactly; a trailing blank is enough for a refusal.
    args = Json{{"perTaal", {{{"taal", 1}, {"kolom", "DefaultIntroTekst "}, {"tekst", "x"}}}}};
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, args)), "Teksten opslaan: onbekend veld DefaultIntroTekst ");
    args = Json{{"perTaal", {{{"taal", 1}, {"kolom", "DefaultIntroTekst"}, {"tekst", "nieuw"}},
                             {{"taal", 7}, {"kolom", "DefaultIntroTekst"}, {"tekst", "x"}}}}};
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, args)), "Taal 7 bestaat niet in deze database.");
    // The language must be a JSON number: the string "1" counts as missing.
    args = Json{{"perTaal", {{{"taal", "1"}, {"kolom", "DefaultIntroTekst"}, {"tekst", "x"}}}}};
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, args)), "Teksten opslaan: taal ontbreekt");
    EXPECT_EQ(t.tekst("SELECT DefaultIntroTekst FROM reportlanguage"), "oud");
    // A refusal must also end its transaction, or the next save on this connection would start
    // inside it.
    EXPECT_FALSE(t.db.in_transactie());
}

TEST(Teksten, FootersTemplatesAndSwitches) {
    test::TestDb t;
    taal_byte() = NL;
    auto bedrijf = bedrijf_met(t.db, "", "");
    t.rij("reportlanguage", {{"LanguageID", 1}});
    t.rij("verkopers", {{"VerkoperNaam", "Piet"}, {"FooterID", -1}});
    t.rij("reportsettings", {{"IsShowVoetregel", 1}});
    // Negative ids stand for new items. Both footers belong to the same company and both ask to be
    // the standard one, which only one can be.
    Json args{{"voetteksten",
               {{{"id", -1}, {"bedrijf", bedrijf}, {"naam", std::string(40, 'v')}, {"tekst", "<p>Groet</p>"}, {"standaard", true},
                 {"verkopers", "Jan, PIET; jan\nKees"}},
                {{"id", -2}, {"bedrijf", bedrijf}, {"naam", "Tweede"}, {"tekst", "b"}, {"standaard", true}}}},
              {"sjablonen", {{{"id", -1}, {"naam", "Intro"}, {"soort", 7}, {"tekst", "hallo"}}}},
              {"toonVoetregel", false}};
    auto a = teksten_opslaan(t.db, args);
    ASSERT_TRUE(a) << a.error();
    ASSERT_EQ((*a)["voetteksten"].size(), 2u);
    // The answer has its own order: the footer sent first is at index 1. This is a reference into
    // a, valid only until a is assigned again.
    const Json& eerste = (*a)["voetteksten"][1];
    // The name of 40 characters is cut to 30.
    EXPECT_EQ(eerste["naam"], std::string(30, 'v'));
    // Commas, semicolons and newlines all separate names. The second "jan" is dropped as a
    // duplicate, and PIET finds the existing Piet and keeps that spelling.
    EXPECT_EQ(eerste["verkopers"], "Jan, Kees, Piet");
    EXPECT_EQ(eerste["standaard"], false);  // the later item keeps the mark
    EXPECT_EQ((*a)["voetteksten"][0]["standaard"], true);
    // Sent as 7, stored as 2.
    EXPECT_EQ((*a)["sjablonen"][0]["soort"], 2);
    EXPECT_EQ((*a)["toonVoetregel"], false);
    EXPECT_EQ((*a)["voorwaardenMee"], true);
    EXPECT_EQ((*a)["talen"], Json::parse(R"([{"id":1,"naam":"Nederlands"}])"));
    EXPECT_EQ((*a)["velden"].size(), 22u);
    // The plain version is derived from the HTML, here by dropping the paragraph tags.
    EXPECT_EQ(t.tekst("SELECT PlainFooterText FROM emailfooter WHERE TemplateNaam LIKE 'v%'"), "Groet");
    // A footer or template another workstation deleted is not "saved".
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, Json{{"toonVoetregel", true},
                                                  {"voetteksten", {{{"id", 999}, {"bedrijf", bedrijf}, {"naam", "x"}}}}})),
              "Deze voettekst bestaat niet meer (door een ander verwijderd?)");
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, Json{{"sjablonen", {{{"id", 999}, {"soort", 1}, {"naam", "x"}}}}})),
              "Dit sjabloon bestaat niet meer (door een ander verwijderd?)");
    EXPECT_EQ(t.tekst("SELECT IsShowVoetregel FROM reportsettings"), "0");  // rolled back with the refusal
    // A name of blanks only counts as no name.
    EXPECT_EQ(fout_van(teksten_opslaan(t.db, Json{{"voetteksten", {{{"id", -1}, {"bedrijf", bedrijf}, {"naam", "   "}}}}})),
              "Geef elke voettekst een naam.");
    // Deleting a footer unlinks its sellers.
    std::int64_t weg = eerste["id"];
    // The id was copied out first, because this assignment replaces the object eerste refers to.
    // The "x" is no id and is passed over without an error.
    a = teksten_opslaan(t.db, Json{{"voettekstenWeg", {weg, "x"}}});
    ASSERT_TRUE(a) << a.error();
    // Piet was there already; Jan and Kees were added by the first save. All three are back at -1,
    // the value Piet started with.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM verkopers WHERE FooterID = -1"), "3");
}

TEST(Tekstsjablonen, MenuAndSave) {
    test::TestDb t;
    taal_byte() = NL;
    t.rij("reportlanguage", {{"LanguageID", 1}, {"DefaultIntroTekst", "Intro 1"}});
    t.rij("reportlanguage", {{"LanguageID", 2}, {"DefaultIntroTekst", "Intro 2"}, {"DefaultAfsluitTekst", "Slot 2"}});
    // A template of type 0 must show up in neither list below. It also takes id 1, which is why
    // the intro template has id 2.
    t.rij("templates", {{"TemplateNaam", "mail"}, {"TemplateType", 0}, {"Template", "m"}});
    auto b = tekstsjabloon_bewaren(t.db, Json{{"soort", "intro"}, {"naam", "Welkom"}, {"tekst", "Hallo"}});
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ((*b)["vervangen"], false);
    // The name matches without regard to case or outer blanks, so the existing template is
    // overwritten: it keeps its id and takes the new spelling.
    b = tekstsjabloon_bewaren(t.db, Json{{"soort", "intro"}, {"naam", "WELKOM "}, {"tekst", "<b>Hoi</b>"}});
    EXPECT_EQ((*b)["vervangen"], true);
    EXPECT_EQ((*b)["naam"], "WELKOM");
    EXPECT_EQ(fout_van(tekstsjabloon_bewaren(t.db, Json{{"soort", "x"}, {"naam", "a"}, {"tekst", "b"}})),
              "Tekstsjabloon bewaren: onbekende soort x");
    // Markup around a blank is not text, so this counts as empty.
    EXPECT_EQ(fout_van(tekstsjabloon_bewaren(t.db, Json{{"soort", "afsluit"}, {"naam", "a"}, {"tekst", "<p> </p>"}})),
              "Er staat nog geen tekst om als sjabloon te bewaren.");
    auto m = tekstsjablonen(t.db, Json::object());
    ASSERT_TRUE(m) << m.error();
    // Without a card the standard text is that of language 1.
    EXPECT_EQ((*m)["intro"]["standaard"], "Intro 1");
    EXPECT_EQ((*m)["intro"]["sjablonen"], Json::parse(R"([{"id":2,"naam":"WELKOM","tekst":"<b>Hoi</b>"}])"));
    EXPECT_EQ((*m)["afsluit"]["sjablonen"], Json::array());
    t.rij("klanten", {{"KlantID", 1}});
    t.rij("cards", {{"CardsHandle", 3}, {"MasterID", 3}, {"KlantID", 1}, {"CardType", 0}, {"CardDatum", "2026-01-02"}, {"LanguageID", 2}});
    // With a card, the card's own language decides: 2, so "Slot 2".
    EXPECT_EQ((*tekstsjablonen(t.db, Json{{"cardsHandle", 3}}))["afsluit"]["standaard"], "Slot 2");
    // Language 3 has no row here, so the menu falls back to the text of language 1.
    ASSERT_TRUE(t.db.exec("UPDATE cards SET LanguageID = 3"));
    EXPECT_EQ((*tekstsjablonen(t.db, Json{{"cardsHandle", 3}}))["intro"]["standaard"], "Intro 1");
}

// No language row is put in first, unlike in the test where language 7 is refused. The save has to
// create the rows itself.
TEST(Teksten, NewDatabaseStoresTheTextsOfEveryLanguage) {
    test::TestDb t;
    taal_byte() = NL;
    Json args{{"perTaal", Json::array()}};
    for (int taal : {1, 2, 3})
        args["perTaal"].push_back({{"taal", taal}, {"kolom", "DefaultIntroTekst"}, {"tekst", "Intro " + std::to_string(taal)}});
    auto v = teksten_opslaan(t.db, args);
    ASSERT_TRUE(v) << v.error();
    // The inner query sorts the rows before group_concat joins them, so the expected string has a
    // fixed order.
    EXPECT_EQ(t.tekst("SELECT group_concat(DefaultIntroTekst, '|') FROM (SELECT DefaultIntroTekst FROM reportlanguage "
                      "ORDER BY LanguageID)"),
              "Intro 1|Intro 2|Intro 3");
}
