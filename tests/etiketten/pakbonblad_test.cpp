// The sheet of one document and its fixed texts in the document's language, on a real
// database.
#include <gtest/gtest.h>

#include <string>

#include "document/testdb.h"
#include "etiketten/pakbonblad.h"
#include "schemavrij.h"

using namespace vz;
using namespace vz::test;

namespace {

// Feeds one language number to both places that need it, as the row to read and, through
// taal_van_document, as the language of the built-in texts, so a test cannot mix the two by
// accident.
Json labels(TestDb& t, std::int64_t taal_id, PakbonSoort soort, const Json& gegevens = Json::object()) {
    return magazijnbon_teksten(t.db, taal_id, taal_van_document(taal_id), gegevens, soort);
}

// The lines stand as B1, A2 so that a sort by code shows, and the quantities 2 and 1 share the
// unit st so that they add up to a total of 3. No language is set, and PackingSlip expects the
// Dutch texts for that.
PakbonDocument document() {
    PakbonDocument d;
    d.nummer = "F-12";
    d.soortnaam = "Factuur";
    d.handle = 12;
    d.klant = 7;
    d.afleveradres = {"Bakkerij Jansen", "Dorpsstraat 1", "1234 AB Ergens"};
    d.factuuradres = {"Bakkerij Jansen", "Postbus 9", "1234 AA Ergens"};
    // The blank kenmerk and the numeric ordernummer are there to be left out of the fields;
    // WorkSlip replaces them with real texts and then sees both appear. There is no logoVoet,
    // which the sheet passes on as null.
    d.gegevens = {{"doc", {{"datum", "01-03-2026"}, {"kenmerk", "  "}, {"ordernummer", 5}}},
                  {"bedrijf", {{"naam", "Eigen"}}},
                  {"logoKop", Json::array()}};
    PakbonRegel a;
    a.code = "B1", a.aantal = 2, a.eenheid = "st", a.omschrijving = "Bank";
    PakbonRegel b;
    b.code = "A2", b.aantal = 1, b.eenheid = "st", b.omschrijving = "Stoel";
    d.regels = {a, b};
    return d;
}

std::vector<std::string> velden(const Json& blad) {
    std::vector<std::string> uit;
    // get<std::string> throws on a number, so the customer number 7 has to reach the sheet as
    // text.
    for (const auto& v : blad["gegevens"]) uit.push_back(v["label"].get<std::string>() + "=" + v["waarde"].get<std::string>());
    return uit;
}

}  // namespace

TEST(PakbonTeksten, GermanDocumentWithEmptyStoredTexts) {
    TestDb t;
    t.rij("reportlanguage", {{"LanguageID", 3}});
    Json l = labels(t, 3, PakbonSoort::pakbon);
    EXPECT_EQ(l["titel"], "Lieferschein");
    EXPECT_EQ(l["omschrijving"], "Beschreibung");
    EXPECT_EQ(l["aantal"], "Menge");
    EXPECT_EQ(l["locatie"], "Lagerort");
    EXPECT_EQ(l["geleverdJa"], "Ja");
    EXPECT_EQ(l["afleveradres"], "Lieferadresse");
    EXPECT_EQ(l["tijd"], "Von \u2013 bis");
    // Two kinds of missing: a text column without a built-in text gives an empty string, while
    // kvk, which is taken from the document's own l texts, gives null when those are not passed.
    EXPECT_EQ(l["geleverdNee"], "");
    EXPECT_EQ(l["kvk"], nullptr);
    EXPECT_EQ(labels(t, 3, PakbonSoort::werkbon)["afleveradres"], "Einsatzort");
    EXPECT_EQ(labels(t, 2, PakbonSoort::magazijnbon)["titel"], "Picking list");  // no row for English
}

TEST(PakbonTeksten, StoredTextsOfTheUser) {
    TestDb t;
    t.rij("reportlanguage", {{"LanguageID", 1}, {"LabelCardTypePakbon", "<p></p>"}, {"LabelIsGeleverdNEE", " Nee "},
                             {"ColHeaderHoeveelheid", "<b>Stuks</b>"}});
    Json l = labels(t, 1, PakbonSoort::pakbon, {{"l", {{"kvk", "KvK"}, {"btwBedrijf", "Btw"}}}});
    EXPECT_EQ(l["titel"], "Pakbon");  // an empty paragraph is blank
    EXPECT_EQ(l["geleverdNee"], "Nee");
    EXPECT_EQ(l["aantal"], "Stuks");
    EXPECT_EQ(l["tijd"], "Van \u2013 tot");
    EXPECT_EQ(l["kvk"], "KvK");
    EXPECT_EQ(l["btwBedrijf"], "Btw");

    // The next call must see this change, so texts read from the row earlier may not be reused.
    // The column titles only the packing slip: the other two kinds below keep their own titles.
    ASSERT_TRUE(t.db.uitvoeren("UPDATE reportlanguage SET LabelCardTypePakbon = 'Leverbon'"));
    EXPECT_EQ(labels(t, 1, PakbonSoort::pakbon)["titel"], "Leverbon");
    EXPECT_EQ(labels(t, 1, PakbonSoort::magazijnbon)["titel"], "Magazijnbon");
    EXPECT_EQ(labels(t, 1, PakbonSoort::werkbon)["titel"], "Werkbon");
}

TEST(PakbonTeksten, OlderDatabaseWithoutTheNotDeliveredText) {
    TestDb t;
    // Reading the texts has to survive a missing column: only geleverdNee falls back to an empty
    // string, and geleverd shows that other texts are still filled in.
    ASSERT_TRUE(schema_sql(t.db, "ALTER TABLE reportlanguage DROP COLUMN LabelIsGeleverdNEE"));
    Json l = labels(t, 1, PakbonSoort::pakbon);
    EXPECT_EQ(l["geleverdNee"], "");
    EXPECT_EQ(l["geleverd"], "Geleverd");
}

TEST(PakbonTeksten, TheDocumentsLanguageNotTheRequests) {
    TestDb t;
    t.rij("reportlanguage", {{"LanguageID", 1}});
    // Both runs ask for language 1 and differ only in the language of the request, so equal
    // results show that the request has no say in the texts.
    const Json nl = met_taal(NL, [&] { return labels(t, 1, PakbonSoort::werkbon); });
    const Json en = met_taal(EN, [&] {
        Json l = labels(t, 1, PakbonSoort::werkbon);
        EXPECT_EQ(taal_byte(), EN);  // the request's language is left as it was
        return l;
    });
    EXPECT_EQ(en, nl);
    EXPECT_EQ(en["titel"], "Werkbon");
    EXPECT_EQ(en["klant"], "Klant");
    EXPECT_EQ(en["akkoord"], "Handtekening klant voor akkoord");
}

TEST(PakbonBlad, PackingSlip) {
    TestDb t;
    PakbonOpties o;
    o.sortering = PakbonVolgorde::code;
    o.tekst = "Let op:\nbreekbaar";
    Json blad = met_taal(EN, [&] { return pakbon_gegevens(t.db, document(), o, "16-12-2026 14:05"); });
    // No reference (blank), no order number (not a text), no salesperson: three fields.
    EXPECT_EQ(velden(blad), (std::vector<std::string>{"Factuur=F-12", "Datum=01-03-2026", "Klantnummer=7"}));
    EXPECT_EQ(blad["soort"], "Pakbon");
    EXPECT_EQ(blad["ch"], 12);
    EXPECT_EQ(blad["nummer"], "F-12");
    EXPECT_EQ(blad["bedrijf"], (Json{{"naam", "Eigen"}}));
    EXPECT_EQ(blad["logoKop"], Json::array());
    EXPECT_EQ(blad["logoVoet"], nullptr);
    EXPECT_EQ(blad["factuuradres"].size(), 3u);
    EXPECT_EQ(blad["intro"], "Let op:<br>breekbaar");
    EXPECT_EQ(blad["regels"][0]["code"], "A2");  // sorted by code
    EXPECT_EQ(blad["totaalAantal"], "3");
    EXPECT_EQ(blad["afgedrukt"], "16-12-2026 14:05");
    // The signature option is on by default and shows in a different flag per kind: handtekening
    // here, aftekenen on the work slip.
    EXPECT_EQ(blad["handtekening"], true);
    EXPECT_EQ(blad["aftekenen"], false);
    EXPECT_EQ(blad["vakjes"], false);
    EXPECT_EQ(blad["intern"], false);
    EXPECT_EQ(blad["kolommen"]["voorAantal"], 2);  // description and code
    EXPECT_EQ(blad["l"]["titel"], "Pakbon");
}

TEST(PakbonBlad, WarehouseSlip) {
    TestDb t;
    PakbonOpties o;
    o.soort = PakbonSoort::magazijnbon;
    PakbonDocument d = document();
    d.gegevens["doc"]["verkoper"] = " Kees ";
    d.kolommen.code = false;
    Json blad = pakbon_gegevens(t.db, d, o, "");
    // A warehouse slip names the customer where the packing slip gives the number, and the
    // salesperson appears trimmed.
    EXPECT_EQ(velden(blad),
              (std::vector<std::string>{"Factuur=F-12", "Datum=01-03-2026", "Klant=Bakkerij Jansen", "Verkoper=Kees"}));
    EXPECT_EQ(blad["factuuradres"], Json::array());
    EXPECT_EQ(blad["handtekening"], false);
    EXPECT_EQ(blad["vakjes"], true);
    EXPECT_EQ(blad["intern"], true);
    EXPECT_EQ(blad["intro"], "");
    EXPECT_EQ(blad["soort"], "Magazijnbon");
    // The tick box is always there, the code too although the document hides codes.
    EXPECT_EQ(blad["kolommen"]["code"], true);
    // Three columns before the quantity: tick box, description and code.
    EXPECT_EQ(blad["kolommen"]["voorAantal"], 3);
}

TEST(PakbonBlad, WorkSlip) {
    TestDb t;
    PakbonOpties o;
    o.soort = PakbonSoort::werkbon;
    o.afvinken = true;
    o.opmerkingen = true;
    PakbonDocument d = document();
    d.contact = " Jan ";
    d.telefoon = "06 123";
    d.gegevens["doc"]["kenmerk"] = "K-9";
    d.gegevens["doc"]["ordernummer"] = "O-1";
    d.gegevens["doc"]["verkoper"] = "Kees";
    Json blad = pakbon_gegevens(t.db, d, o, "");
    EXPECT_EQ(velden(blad), (std::vector<std::string>{"Factuur=F-12", "Datum=01-03-2026", "Uw kenmerk=K-9",
                                                      "Ordernummer=O-1", "Klantnummer=7", "Contactpersoon=Jan",
                                                      "Telefoon=06 123", "Verkoper=Kees"}));
    EXPECT_EQ(blad["handtekening"], false);
    EXPECT_EQ(blad["aftekenen"], true);
    EXPECT_EQ(blad["werkbon"], true);
    EXPECT_EQ(blad["opmerkingen"], true);
    EXPECT_EQ(blad["vakjes"], true);
    EXPECT_EQ(blad["l"]["afleveradres"], "Werkadres");
    // With the same document, turning this option off is enough to drop aftekenen, so the flag
    // follows the option and not the kind alone.
    o.handtekening = false;
    EXPECT_EQ(pakbon_gegevens(t.db, d, o, "")["aftekenen"], false);
}
