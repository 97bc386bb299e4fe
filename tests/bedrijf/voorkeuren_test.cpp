// Preferences, settings columns and document options on real database files.
#include <gtest/gtest.h>

#include <cmath>

#include "bedrijf/arms_bedrijf.h"
#include "bedrijf/documentopties.h"
#include "document/document_html.h"
#include "document/formaat.h"
#include "kern/dispatcher.h"
#include "kern/instellingen.h"
#include "bedrijf/voorkeuren.h"
#include "kern/taal.h"
#include "opwaardering/aanvullen.h"
#include "testdb.h"
#include "verkoop/documentopslag.h"

using namespace vz;

namespace {

// The preference opdrachten these tests ask, each straight to its handler.
Uitkomst<Json> voorkeur_handler(Db& db, std::string_view naam, const Json& args) {
    // The chain calls the handlers directly, without the dispatcher, so each command a test asks
    // needs its own line here.
    if (naam == "voorkeuren") return voorkeuren(db);
    if (naam == "voorkeuren_editor") return voorkeuren_editor(db);
    if (naam == "voorkeuren_opslaan") return voorkeuren_opslaan(db, args);
    if (naam == "voorkeuren_voorraad") return voorkeuren_voorraad(db, args);
    if (naam == "voorkeuren_nummers") return voorkeuren_nummers(db, Diensten{}, args);
    if (naam == "voorkeuren_adresblok") return voorkeuren_adresblok(db);
    if (naam == "voorkeuren_adresblok_opslaan") return voorkeuren_adresblok_opslaan(db, args);
    if (naam == "voorkeuren_adresblok_klanten") return voorkeuren_adresblok_klanten(db, args);
    if (naam == "voorkeuren_adresblok_voorbeeld") return voorkeuren_adresblok_voorbeeld(db, Diensten{}, args);
    // Any other name is none the module declares, and the frame answers it as unknown.
    ArmRegister arms;
    registreer_bedrijf(arms);
    // ADD_FAILURE marks the test as failed but does not return. A command the module declares but
    // this chain lacks therefore fails loudly instead of passing as an unknown name.
    if (arms.verklaring(naam)) ADD_FAILURE() << "voorkeuropdracht zonder handler in de test: " << naam;
    return fout(onbekend_commando(naam));
}

// An error becomes the string "FOUT: " plus its message, so one comparison can check a refusal,
// and an is_object() assertion catches an unexpected one and prints it.
Json vraag(Db& db, const char* naam, const Json& args = Json::object()) {
    auto u = voorkeur_handler(db, naam, args);
    return u ? *u : Json("FOUT: " + u.error());
}

// With verplicht left null the key is absent from the request, which is not the same request as
// one with an empty object.
Json sla_op(Db& db, const Json& waarden, const Json& verplicht = nullptr) {
    Json a{{"waarden", waarden}};
    if (!verplicht.is_null()) a["verplicht"] = verplicht;
    return vraag(db, "voorkeuren_opslaan", a);
}

std::vector<std::string> kolomnamen(Db& db, const char* tabel) {
    std::vector<std::string> uit;
    // The table name is pasted in, so pass fixed names only. Field 1 of a table_info row is the
    // column name, and a table that does not exist gives no rows and so an empty list.
    auto s = db.prepare(std::string("PRAGMA table_info(") + tabel + ")");
    while (*s->stap()) uit.push_back(s->tekst(1));
    return uit;
}

}  // namespace

// The rows share one database and run in order, so what one row stores is still there for the
// next. An advance of 150 becomes 100 with voorschotType 0 and stays 150 with type 1. In the text
// row the blanks around it and the control character go first, and then 20 characters, A to T, are
// kept.
TEST(Voorkeuren, StoredValuesAreClampedAndRounded) {
    test::TestDb t;
    struct Geval {
        Json waarden;
        const char* sleutel;
        Json verwacht;
    } gevallen[] = {
        {{{"decimalen", 7}}, "decimalen", 4},
        {{{"decimalen", 2.5}}, "decimalen", 3},
        {{{"methode", -1}}, "methode", 0},
        {{{"minimaal", 1e12}}, "minimaal", 999999999},
        {{{"letter", false}}, "letter", 0},
        {{{"voorschot", 12.345}}, "voorschot", 12.35},
        {{{"voorschot", 150}, {"voorschotType", 0}}, "voorschot", 100.0},
        {{{"voorschot", 150}, {"voorschotType", 1}}, "voorschot", 150.0},
        {{{"voorschot", -5}}, "voorschot", 0.0},
        {{{"eigen", "  AB\u0007CDEFGHIJKLMNOPQRSTUVWXYZ "}}, "eigen", "ABCDEFGHIJKLMNOPQRST"},
        {{{"kolPrijs", false}}, "kolPrijs", false},
        {{{"kolPrijs", 1}}, "kolPrijs", false},  // a switch sent as 1 is not a switch
        {{{"datumLang", true}}, "datumLang", true},
    };
    for (const auto& g : gevallen) {
        Json a = sla_op(t.db, g.waarden);
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["waarden"][g.sleutel], g.verwacht) << g.waarden;
    }
    // The stored kind decides the ceiling when none is sent: type is 1 from the rows above.
    EXPECT_EQ(sla_op(t.db, {{"voorschot", 500}})["waarden"]["voorschot"], 500.0);
    // Read straight from the column: 3 is what the 2.5 of the second row became, so the later
    // saves, which did not send decimalen, left it alone.
    EXPECT_EQ(t.tekst("SELECT ExclusiefDigitsPrecisie FROM config"), "3");
}

TEST(Voorkeuren, MandatoryFieldsOnlyFromTheTopLevel) {
    test::TestDb t;
    // Here verplicht sits inside waarden, where it is ignored, so Email stays off.
    Json a = sla_op(t.db, {{"verplicht", {{"Email", true}}}});
    EXPECT_EQ(a["verplicht"]["Email"], false);
    // Website is sent as 1 and not as true, so it does not count as switched on.
    a = sla_op(t.db, Json::object(), {{"Email", true}, {"Website", 1}});
    EXPECT_EQ(a["verplicht"]["Email"], true);
    EXPECT_EQ(a["verplicht"]["Website"], false);
    // The answer lists every mandatory field, also the ones that were not sent.
    EXPECT_EQ(a["verplicht"].size(), 22u);
}

TEST(Voorkeuren, OldDatabaseWithoutRowsOrColumnsGetsDefaultsAndTheSchema) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // Older settings tables: NOT NULL columns without defaults, no rows, newer columns missing.
    ASSERT_TRUE(db->exec(
        "CREATE TABLE config (AppVersion varchar(20) NOT NULL, ContiniousCardID BOOLEAN NOT NULL);"
        "CREATE TABLE reportsettings (IsShowBtwPercentage BOOLEAN NOT NULL, LayoutPresentation INTEGER NOT NULL);"));
    // Opening completes the columns; the preferences add only the rows.
    ASSERT_TRUE(schema_aanvullen(*db));
    // The order matters: the missing columns are added first, and the preferences are then asked
    // on the locked schema, where they have only rows left to add.
    db->schema_vergrendelen();
    Json a = vraag(*db, "voorkeuren");
    ASSERT_TRUE(a.is_object()) << a;
    // Walking the table itself means a preference added to VOORKEUREN is checked here without a
    // change to this test.
    for (const auto& v : VOORKEUREN) EXPECT_EQ(a["waarden"][std::string(v.sleutel)], v.standaard) << v.sleutel;
    // The new row holds every option's default, in the old NOT NULL columns as in the added ones.
    for (const auto& d : DOCUMENTOPTIES) EXPECT_EQ(a["waarden"][std::string(d.sleutel)], d.standaard != 0) << d.sleutel;
    EXPECT_EQ(a["waarden"]["eigen"], "");
    EXPECT_EQ(a["waarden"]["voorschot"], 0.0);
    EXPECT_EQ(a["waarden"]["datumLang"], false);
    auto config = kolomnamen(*db, "config");
    for (const auto& v : VOORKEUREN) EXPECT_NE(std::find(config.begin(), config.end(), v.kolom), config.end()) << v.kolom;
    EXPECT_NE(std::find(config.begin(), config.end(), "VoorschotValue"), config.end());
    auto rs = kolomnamen(*db, "reportsettings");
    EXPECT_NE(std::find(rs.begin(), rs.end(), "IsShowValutaSymbol"), rs.end());
    EXPECT_EQ(kolomnamen(*db, "klantmandatoryfields").size(), 23u);
    for (auto tabel : {"config", "reportsettings", "klantmandatoryfields"}) {
        auto s = db->prepare(std::string("SELECT COUNT(*) FROM ") + tabel);
        ASSERT_TRUE(*s->stap());
        // Exactly one row in each: these tables hold a single row of settings, and reading the
        // preferences must not add a second.
        EXPECT_EQ(s->geheel(0), 1) << tabel;
    }
    // The old NOT NULL columns got '' and 0, the added ones their declared defaults.
    auto s = db->prepare("SELECT typeof(AppVersion), AppVersion, ContiniousCardID, IsShowHintWhenVoorraadTeLaag FROM config");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), "text");
    EXPECT_EQ(s->tekst(1), "");
    EXPECT_EQ(s->geheel(2), 0);
    EXPECT_EQ(s->geheel(3), 1);
    // A second run finds everything there and changes nothing.
    auto voor = kolomnamen(*db, "config").size();
    // This runs on the locked schema and still succeeds, because no column is left to add.
    ASSERT_TRUE(voorkeurkolommen_aanleggen(*db));
    EXPECT_EQ(kolomnamen(*db, "config").size(), voor);
}

TEST(Instellingen, RowInsertLeavesDeclaredDefaultsToSqlite) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    // A declared default is an expression of the schema; it must never be pasted into SQL.
    ASSERT_TRUE(db->exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, a TEXT DEFAULT 'x''y', b INTEGER NOT NULL, "
                         "c varchar(5) NOT NULL, d REAL DEFAULT (1.5 * 2))"));
    ASSERT_TRUE(instellingenrij_zorgen(*db, "t"));
    // The second call must find the row and add none; the count of 1 below proves it.
    ASSERT_TRUE(instellingenrij_zorgen(*db, "t"));
    // SQLite allows plain columns beside COUNT(*) and takes them from a row of the group; with one
    // row there is no doubt which.
    auto s = db->prepare("SELECT COUNT(*), a, b, c, d FROM t");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->geheel(0), 1);
    // The doubled quote in the schema is SQL's escape for one quote, so SQLite stores x'y. Copying
    // the declaration as plain text would have kept the quotes.
    EXPECT_EQ(s->tekst(1), "x'y");
    EXPECT_EQ(s->geheel(2), 0);
    // A NOT NULL column without a default is filled by its declared type: '' for the varchar, 0
    // for the INTEGER above.
    EXPECT_EQ(s->tekst(3), "");
    // The default (1.5 * 2) was evaluated by SQLite and not stored as text.
    EXPECT_EQ(s->getal(4), 3.0);
}

TEST(Instellingen, NumbersReadAndWritten) {
    auto db = Db::geheugen();
    // The column is declared without a type, so SQLite converts nothing and each value is read
    // back in the kind in which it was stored.
    ASSERT_TRUE(db->exec("CREATE TABLE c (v); INSERT INTO c VALUES (NULL)"));
    struct {
        Json opslaan;
        std::int64_t verwacht;
        double reeel;
    } gevallen[] = {{"", 7, 0}, {"abc", 7, 0}, {2.9, 2, 2.9}, {-2.9, -2, -2.9}, {5, 5, 5}, {nullptr, 7, 0}, {1e300, INT64_MAX, 1e300}};
    // Text that is no number, the empty string and NULL give the fallback 7 as whole number but 0
    // as real. Fractions are cut towards zero, 2.9 to 2 and -2.9 to -2, and 1e300 stops at
    // INT64_MAX instead of overflowing.
    for (const auto& g : gevallen) {
        ASSERT_TRUE(kolom_bijwerken(*db, "c", "v", g.opslaan));
        auto w = instelling_getal_lezen(*db, "c", "v", 7);
        EXPECT_EQ(w.geheel, g.verwacht) << g.opslaan;
        EXPECT_EQ(w.reeel, g.reeel) << g.opslaan;
    }
    // A missing column, like a missing table below, gives the fallback and no error.
    EXPECT_EQ(instelling_getal_lezen(*db, "c", "ontbreekt", 4).geheel, 4);
    EXPECT_EQ(instelling_getal_lezen(*db, "geen_tabel", "v", 4).geheel, 4);
    // Unlike the column reader above, this one rounds halves away from zero: 2.5 to 3 and -2.5 to
    // -3.
    EXPECT_EQ(json_geheel_getal(2.5), 3);
    EXPECT_EQ(json_geheel_getal(-2.5), -3);
    EXPECT_EQ(json_geheel_getal(true), 1);
    // Text is not converted, even when it holds digits; the caller gets no value and must handle
    // that.
    EXPECT_EQ(json_geheel_getal("3"), std::nullopt);
    // The largest unsigned 64-bit number does not fit a signed one and is held at INT64_MAX
    // instead of wrapping to -1.
    EXPECT_EQ(json_geheel_getal(Json(18446744073709551615ull)), INT64_MAX);
}

TEST(Voorkeuren, StockWarningWhileEnteringLines) {
    test::TestDb t;
    t.rij("producten", {{"ProductID", 5}, {"Omschrijving", "Schroef"}, {"VoorraadBijhouden", 1}, {"VoorraadDrempel", 2}});
    t.rij("producten", {{"ProductID", 6}, {"Omschrijving", "Dienst"}});
    t.rij("voorraadmutaties", {{"ProductID", 5}, {"Soort", "telling"}, {"Hoeveelheid", 3}, {"Datum", "2026-01-01 00:00:00"}});
    // The stock is not stored with the product: it follows from the count of 3 entered above, and
    // the sums below start from it.
    ASSERT_EQ(t.tekst("SELECT Voorraad FROM productvoorraad WHERE ProductID = 5"), "3.0");
    // The new file has no config row yet: the row made for it holds 0 in the old switch columns.
    sla_op(t.db, {{"voorraadWaarschuwing", true}, {"negatieveVoorraad", true}});
    // 3 in stock less 2 leaves 1, which is under the threshold of 2, so teLaag is set; the stock
    // does not go below zero, so there is no tekort.
    Json a = vraag(t.db, "voorkeuren_voorraad", {{"productId", 5}, {"hoeveelheid", 2}});
    EXPECT_EQ(a["bijhouden"], true) << a;
    EXPECT_EQ(a["na"], 1.0);
    EXPECT_EQ(a["teLaag"], true);
    EXPECT_EQ(a["tekort"], false);
    EXPECT_EQ(a["naam"], "Schroef");
    sla_op(t.db, {{"negatieveVoorraad", 0}});
    // With negative stock no longer allowed, 3 - 4 = -1 is a shortage. The next line takes exactly
    // 3 and ends at 0, which is none.
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 5}, {"hoeveelheid", 4}})["tekort"], true);
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 5}, {"hoeveelheid", 3}})["tekort"], false);
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 5}})["na"], 2.0);  // quantity 1 by default
    // A saved invoice already took its lines from the stock; editing it adds them back.
    t.rij("klanten", {{"KlantID", 1}});
    t.rij("cards", {{"CardsHandle", 9}, {"MasterID", 9}, {"KlantID", 1}, {"CardType", 0}, {"CardDatum", "2026-01-02"}});
    // This line takes 2 from the stock, so 3 becomes 1 for anyone else, while the invoice that
    // holds it is shown 1 + 2 = 3.
    t.rij("cardlines", {{"CardsHandle", 9}, {"ProductID", 5}, {"CardLineType", 0}, {"Hoeveelheid", 2}});
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 5}})["voorraad"], 1.0);
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 5}, {"cardsHandle", 9}})["voorraad"], 3.0);
    // Product 6 keeps no stock, 5.5 is no whole number and 99 does not exist: all three get the
    // same short answer and no error, so a caller must test bijhouden before reading the other
    // fields.
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 6}}), Json({{"bijhouden", false}}));
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 5.5}}), Json({{"bijhouden", false}}));
    EXPECT_EQ(vraag(t.db, "voorkeuren_voorraad", {{"productId", 99}}), Json({{"bijhouden", false}}));
}

TEST(Voorkeuren, AddressBlockLinesAreNormalised) {
    test::TestDb t;
    // Empty parts between the semicolons are dropped, so ";0;;28;" becomes "0;28". The number 5 is
    // no text and becomes an empty line, and the carriage return and line feed each become a
    // blank, hence two between a and b.
    Json regels = Json::array({";0;;28;", 5, "a\r\nb;;"});
    // Brings the list to 3 + 27 = 30 lines, of which 24 are kept.
    for (int i = 0; i < 27; ++i) regels.push_back("x");
    Json a = vraag(t.db, "voorkeuren_adresblok_opslaan", {{"regels", regels}});
    ASSERT_TRUE(a.is_object()) << a;
    ASSERT_EQ(a["regels"].size(), 24u);
    EXPECT_EQ(a["regels"][0], "0;28");
    EXPECT_EQ(a["regels"][1], "");
    EXPECT_EQ(a["regels"][2], "a  b");
    EXPECT_EQ(a["fabriek"][4], "4;16;16;5");
    // Something other than a list is refused as a whole.
    EXPECT_EQ(vraag(t.db, "voorkeuren_adresblok_opslaan", {{"regels", "0"}}), "FOUT: regels ontbreken");
    // A short list is filled up with empty lines, so the answer has 24 again.
    a = vraag(t.db, "voorkeuren_adresblok_opslaan", {{"regels", {"1"}}});
    EXPECT_EQ(a["regels"][0], "1");
    EXPECT_EQ(a["regels"][23], "");
}

TEST(Voorkeuren, ApplyAndPreviewWithoutDocuments) {
    test::TestDb t;
    auto n = documentopties_toepassen(t.db);
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 0);
    // Without a document to show, the preview answers null and not an error.
    EXPECT_EQ(voorkeuren_voorbeeld(t.db, Diensten{}, {{"opties", Json::object()}}), Json({{"html", nullptr}}));
    // No such command is declared, or voorkeur_handler would have failed the test. Applying to all
    // documents is reached here only through documentopties_toepassen.
    EXPECT_EQ(vraag(t.db, "voorkeuren_toepassen"), "FOUT: Onbekend commando: voorkeuren_toepassen");
    EXPECT_EQ(vraag(t.db, "voorkeuren_onzin"), "FOUT: Onbekend commando: voorkeuren_onzin");
}

TEST(DocumentOpties, GeneralPerDocumentAndProposed) {
    test::TestDb t;
    ASSERT_TRUE(voorkeurkolommen_aanleggen(t.db));
    sla_op(t.db, {{"status", true}, {"valuta", true}, {"kolPrijs", true}});
    t.rij("klanten", {{"KlantID", 1}});
    // Both columns are 0 against a general value of true, so the reads below show which of the two
    // a document decides for itself.
    t.rij("cards", {{"CardsHandle", 7}, {"KlantID", 1}, {"CardType", 0}, {"CardDatum", "2026-01-02"}, {"IsShowValuta", 0},
                    {"IsShowCardStatus", 0}});
    auto o = documentopties_lezen(t.db, 7);
    EXPECT_FALSE(o.valuta);  // the document's own value wins
    EXPECT_TRUE(o.status);   // not per document: the general value
    EXPECT_TRUE(o.kolPrijs);
    // Proposed options override for this one read. status is sent as 0, which is no boolean, so it
    // is passed over and stays true.
    Json args{{"documentopties", {{"kolPrijs", false}, {"status", 0}, {"datumLang", true}}}};
    o = documentopties_lezen(t.db, 7, &args);
    EXPECT_FALSE(o.kolPrijs);
    EXPECT_TRUE(o.status);
    EXPECT_TRUE(o.datumLang);
    ASSERT_TRUE(t.db.exec("UPDATE reportsettings SET CardDateFormat = 2"));
    // Document 99 does not exist; the general values are answered for it.
    EXPECT_FALSE(documentopties_lezen(t.db, 99).datumLang);
    EXPECT_EQ(vraag(t.db, "voorkeuren")["waarden"]["datumLang"], false);
    // Applied to every document, the general value replaces the document's own.
    auto n = documentopties_toepassen(t.db);
    ASSERT_TRUE(n) << n.error();
    // One document was changed, the only one in the file.
    EXPECT_EQ(*n, 1);
    EXPECT_TRUE(documentopties_lezen(t.db, 7).valuta);
}

TEST(DocumentOpties, AmountWithCurrencySign) {
    EXPECT_EQ(bedrag_met_valutasymbool(1234.5, "€"), "€\u00A01.234,50");
    EXPECT_EQ(bedrag_met_valutasymbool(1234.5, ""), "1.234,50");
    // Rounds to zero, and the minus must go with it: not "-0,00".
    EXPECT_EQ(bedrag_met_valutasymbool(-0.004, ""), "0,00");
    // The minus stands before the digits, after the currency sign.
    EXPECT_EQ(bedrag_met_valutasymbool(-5, "$"), "$\u00A0-5,00");
}

// Only the first document counts: 2 + 3 = 5, without the 7 on the line of type 1. Each other row
// differs from it in one respect, namely type, status, advance or still being made, and that alone
// brings the quantity to 0.
TEST(DocumentOpties, QuantityOnASavedInvoice) {
    test::TestDb t;
    t.rij("klanten", {{"KlantID", 1}});
    t.rij("producten", {{"ProductID", 8}});
    struct {
        int handle, soort, status, voorschot;
        bool in_de_maak;
        double verwacht;
    } gevallen[] = {{1, 0, 0, 0, false, 5}, {2, 1, 0, 0, false, 0}, {3, 0, 5, 0, false, 0},
                    {4, 0, 0, 1, false, 0}, {5, 0, 0, 0, true, 0}};
    for (const auto& g : gevallen) {
        t.rij("cards", {{"CardsHandle", g.handle}, {"KlantID", 1}, {"CardType", g.soort}, {"CardStatus", g.status},
                        {"IsVoorschotNota", g.voorschot}, {"CardDatum", "2026-01-02"}, {"MasterID", g.handle}});
        t.rij("cardlines", {{"CardsHandle", g.handle}, {"ProductID", 8}, {"CardLineType", 0}, {"Hoeveelheid", 2}});
        t.rij("cardlines", {{"CardsHandle", g.handle}, {"ProductID", 8}, {"CardLineType", 0}, {"Hoeveelheid", 3}});
        t.rij("cardlines", {{"CardsHandle", g.handle}, {"ProductID", 8}, {"CardLineType", 1}, {"Hoeveelheid", 7}});
        if (g.in_de_maak) t.rij("cardsindemaak", {{"CardsHandle", g.handle}, {"Sessie", "s"}, {"Begonnen", "nu"}});
        auto q = producthoeveelheid_op_document(t.db, g.handle, 8);
        ASSERT_TRUE(q) << q.error();
        EXPECT_EQ(*q, g.verwacht) << g.handle;
    }
}

TEST(Voorkeuren, NewDatabaseStartsWithEveryDefaultAndAnEarlierRowKeepsItsValues) {
    test::TestDb t;
    // The rows are there before any screen asks: the numbering and the texts store into them.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM config"), "1");
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM reportsettings"), "1");
    // Both lists are sorted before joining, so equal strings mean exactly one text row for each
    // language.
    EXPECT_EQ(t.tekst("SELECT group_concat(LanguageID) FROM (SELECT LanguageID FROM reportlanguage ORDER BY 1)"),
              t.tekst("SELECT group_concat(ID) FROM (SELECT ID FROM reportuserlanguage ORDER BY 1)"));
    EXPECT_EQ(t.tekst("SELECT DefaultBetalingsTermijn FROM config"), "30");
    Json a = vraag(t.db, "voorkeuren");
    ASSERT_TRUE(a.is_object()) << a;
    for (const auto& v : VOORKEUREN) EXPECT_EQ(a["waarden"][std::string(v.sleutel)], v.standaard) << v.sleutel;
    for (const auto& d : DOCUMENTOPTIES) EXPECT_EQ(a["waarden"][std::string(d.sleutel)], d.standaard != 0) << d.sleutel;
    EXPECT_EQ(a["waarden"]["datumLang"], false);
    EXPECT_EQ(a["waarden"]["eigen"], "");
    EXPECT_EQ(a["waarden"]["voorschot"], 0.0);

    // A row written by an earlier build, with 0 where the defaults are now other, stays as it is.
    ASSERT_TRUE(t.db.exec("UPDATE config SET ExclusiefDigitsPrecisie = 2, FactuurNummerPrefixMethod = 0, "
                          "DefaultBetalingsTermijn = 14; UPDATE reportsettings SET IsShowEenheidsPrijs = 0"));
    a = vraag(t.db, "voorkeuren");
    EXPECT_EQ(a["waarden"]["decimalen"], 2);
    // A stored 0 is a value and not a gap: reading the preferences must not put the default back
    // in its place.
    EXPECT_EQ(a["waarden"]["methode"], 0);
    EXPECT_EQ(a["waarden"]["kolPrijs"], false);
    EXPECT_EQ(t.tekst("SELECT DefaultBetalingsTermijn FROM config"), "14");
    // The earlier row was used as it is and no second one was added beside it.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM config"), "1");
}
