// Label settings: the defaults of both kinds, what saving stores, maps or refuses.
#include "etiket_hulp.h"
#include "etiketten/etiketinstellingen.h"

using namespace vz;

namespace {

// The full settings object of one kind as a fresh database answers it. The two kinds differ only
// in the sheet and the inner margin, so those are the parameters. The tests compare the object as
// a whole, so a setting added to or dropped from the answer fails until this list follows.
Json standaard(std::int64_t vel_id, double binnenmarge) {
    return Json{{"velId", vel_id},        {"lettertype", "Arial"},    {"letterGrootte", nullptr},
                {"uitlijning", "links"},  {"binnenmarge", binnenmarge}, {"kaders", false},
                {"adresvorm", "post"},    {"plaatsHoofdletters", true}, {"eigenLandWeglaten", true},
                {"afzender", false},      {"prijs", "incl"},          {"toonCode", true},
                {"toonBarcode", true},    {"toonEenheid", true},      {"toonLocatie", false}};
}

}  // namespace

TEST(EtiketInstellingen, EenNieuweDatabase) {
    test::TestDb t;
    test::EtiketFrame f(t);
    // The comparison covers the whole answer, the font list included, and its order counts because
    // JSON arrays compare item by item.
    Json a = f.vraag("etiket_instellingen");
    EXPECT_EQ(a, (Json{{"adres", standaard(f.id_van_code("a4-3x8-70x37"), 4)},
                       {"product", standaard(f.id_van_code("a4-3x7-63x38"), 3)},
                       {"lettertypes", {"Arial", "Calibri", "Segoe UI", "Verdana", "Tahoma", "Georgia",
                                        "Times New Roman", "Consolas"}}}));
    // A kind without a row reads as the defaults, with the default's inner margin of 4; its
    // first save makes the row with the table's defaults and changes only what it was given.
    ASSERT_TRUE(f.db().exec("DELETE FROM etiketinstellingen WHERE Soort = 'product'"));
    // Without its row the product kind reads a margin of 4 instead of 3, while the sheet is still
    // the product default.
    Json zonder = standaard(f.id_van_code("a4-3x7-63x38"), 4);
    EXPECT_EQ(f.vraag("etiket_instellingen")["product"], zonder);
    zonder["kaders"] = true;
    // Only kaders is sent, so every other value must still equal what was read before the save.
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "product"}, {"kaders", true}})["product"], zonder);
    // quote() turns an SQL NULL into the text NULL; a bare NULL would make the whole joined text
    // NULL. No sheet is stored, so the velId in the answer is filled in from the default.
    EXPECT_EQ(f.waarde("SELECT quote(VelID) || Binnenmarge FROM etiketinstellingen WHERE Soort = 'product'"), "NULL4.0");
}

// One setting at a time on the address labels: what the answer then reports, or the refusal.
TEST(EtiketInstellingen, OpslaanPerInstelling) {
    test::TestDb t;
    test::EtiketFrame f(t);
    const auto eigen = f.eigen_vel(test::a4_vel("Eigen"));
    const auto rol = f.id_van_code("rol-89x36");
    const auto standaard_vel = f.id_van_code("a4-3x8-70x37");
    // The cases run in order on one database, so each starts from what the one before left. That
    // shows how bad input differs per setting: the margin "7" leaves the 2.5 saved just before,
    // and kaders "false" or 0 leaves true, but the size "12" clears 12.5 to null and the alignment
    // "rechts" turns "midden" back into "links". Moving a case can change its expected value.
    struct Geval {
        Json args;        // besides "soort": "adres"
        const char* sleutel;  // the key of the answer to look at
        Json verwacht;    // its value after the save
        // An empty text marks a case that must be stored. The refused cases leave the key empty,
        // as it is not looked at for them.
        std::string fout;  // or the refusal
    } gevallen[] = {
        {{{"letterGrootte", 4}}, "", nullptr, "Kies een lettergrootte van 5 tot 36 punt."},
        {{{"letterGrootte", 36.5}}, "", nullptr, "Kies een lettergrootte van 5 tot 36 punt."},
        {{{"letterGrootte", 5}}, "letterGrootte", 5.0, ""},
        {{{"letterGrootte", 36}}, "letterGrootte", 36.0, ""},
        {{{"letterGrootte", nullptr}}, "letterGrootte", nullptr, ""},
        {{{"letterGrootte", 12.5}}, "letterGrootte", 12.5, ""},
        {{{"letterGrootte", "12"}}, "letterGrootte", nullptr, ""},
        {{{"lettertype", "Georgia"}}, "lettertype", "Georgia", ""},
        {{{"lettertype", "arial"}}, "lettertype", "Arial", ""},
        {{{"lettertype", "Consolas"}}, "lettertype", "Consolas", ""},
        {{{"lettertype", "Comic Sans MS"}}, "lettertype", "Arial", ""},
        {{{"lettertype", 3}}, "lettertype", "Arial", ""},
        {{{"binnenmarge", 22}}, "binnenmarge", 15.0, ""},
        {{{"binnenmarge", -3}}, "binnenmarge", 0.0, ""},
        {{{"binnenmarge", 2.5}}, "binnenmarge", 2.5, ""},
        {{{"binnenmarge", "7"}}, "binnenmarge", 2.5, ""},
        {{{"uitlijning", "midden"}}, "uitlijning", "midden", ""},
        {{{"uitlijning", "rechts"}}, "uitlijning", "links", ""},
        {{{"adresvorm", "adresblok"}}, "adresvorm", "adresblok", ""},
        {{{"adresvorm", "ADRESBLOK"}}, "adresvorm", "post", ""},
        {{{"prijs", "geen"}}, "prijs", "geen", ""},
        {{{"prijs", "excl"}}, "prijs", "excl", ""},
        {{{"prijs", "gratis"}}, "prijs", "incl", ""},
        {{{"kaders", true}}, "kaders", true, ""},
        {{{"kaders", "false"}}, "kaders", true, ""},
        {{{"kaders", 0}}, "kaders", true, ""},
        {{{"toonLocatie", true}, {"afzender", true}, {"plaatsHoofdletters", false}}, "toonLocatie", true, ""},
        {{{"velId", eigen}}, "velId", eigen, ""},
        {{{"velId", 987654}}, "", nullptr, "Dat etiketformaat bestaat niet (meer)."},
        {{{"velId", rol}}, "velId", rol, ""},
        {{{"velId", nullptr}}, "velId", standaard_vel, ""},
        {{{"velId", eigen}, {"letterGrootte", 40}, {"kaders", false}}, "", nullptr,
         "Kies een lettergrootte van 5 tot 36 punt."},
        {{{"velId", "5"}}, "velId", standaard_vel, ""},
    };
    for (const auto& g : gevallen) {
        // The case is const, so the kind is added to a copy.
        Json args = g.args;
        args["soort"] = "adres";
        Json voor = f.vraag("etiket_instellingen");
        Json a = f.vraag("etiket_instellingen_opslaan", args);
        if (!g.fout.empty()) {
            EXPECT_EQ(a, g.fout) << args;
            // The case with a valid sheet, size 40 and kaders false depends on this: kaders is
            // true and the sheet the default by then, so a save that stored the valid part before
            // refusing the size would show.
            EXPECT_EQ(f.vraag("etiket_instellingen"), voor) << args << ": nothing changes";
            continue;
        }
        // A refusal is a plain string, and looking up a key in a string throws, so the test stops
        // here first.
        ASSERT_TRUE(a.is_object()) << args << ": " << a;
        EXPECT_EQ(a["adres"][g.sleutel], g.verwacht) << args;
        // Saving one kind must leave the other as it was.
        EXPECT_EQ(a["product"], voor["product"]) << args;
        // The answer to a save is the same object a fresh read gives, so a caller can use it
        // without asking again.
        EXPECT_EQ(a, f.vraag("etiket_instellingen")) << args;
    }
    // Reads as VelID NULL, Kaders 1, Afzender 1, PlaatsHoofdletters 0, ToonLocatie 1,
    // LetterGrootte NULL. Afzender and PlaatsHoofdletters were sent along with toonLocatie in one
    // case that looked only at toonLocatie, so this is where they are checked.
    EXPECT_EQ(f.waarde("SELECT quote(VelID) || Kaders || Afzender || PlaatsHoofdletters || ToonLocatie || "
                       "quote(LetterGrootte) FROM etiketinstellingen WHERE Soort = 'adres'"),
              "NULL1101NULL");
}

TEST(EtiketInstellingen, OnbekendeSoort) {
    test::TestDb t;
    test::EtiketFrame f(t);
    // The kind is matched with its case, so "Adres" is unknown. A missing kind, a number and
    // arguments that are no object all give the message with nothing after the colon. The first
    // item is spelled as std::pair because the element type of the list is deduced from it.
    for (auto [args, fout] : {std::pair{Json{{"soort", "Adres"}, {"kaders", true}}, "Onbekende soort etiket: Adres"},
                              {Json{{"kaders", true}}, "Onbekende soort etiket: "},
                              {Json{{"soort", 1}}, "Onbekende soort etiket: "},
                              {Json::array(), "Onbekende soort etiket: "}})
        EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", args), fout) << args;
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "Adres"}}, EN), "Unknown kind of label: Adres");
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "x"}}, DE), "Unbekannte Etikettenart: x");
    // With a known kind the value checks are reached, and their refusals follow the language of
    // the request too.
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "adres"}, {"letterGrootte", 4}}, EN),
              "Choose a font size from 5 to 36 points.");
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "adres"}, {"letterGrootte", 4}}, DE),
              "Wählen Sie eine Schriftgröße von 5 bis 36 Punkt.");
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "product"}, {"velId", 987654}}, EN),
              "That label format no longer exists.");
    EXPECT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "product"}, {"velId", 987654}}, DE),
              "Dieses Etikettenformat existiert nicht (mehr).");
    // The calls with kaders true had no valid kind, so the address row must still hold 0.
    EXPECT_EQ(f.waarde("SELECT Kaders FROM etiketinstellingen WHERE Soort = 'adres'"), "0");
}

// A value the table holds that the reader cannot take is the database's error, not a guess.
TEST(EtiketInstellingen, EenVerkeerdeWaardeInHetBestand) {
    test::TestDb t;
    test::EtiketFrame f(t);
    // The columns have no declared type, so SQLite keeps 'vier' as text. It is the sixth value,
    // Binnenmarge, where the reader expects a number.
    ASSERT_TRUE(test::schema_sql(f.db(), "DROP TABLE etiketinstellingen; "
                                         "CREATE TABLE etiketinstellingen (Soort TEXT PRIMARY KEY, VelID, Lettertype, "
                                         "LetterGrootte, Uitlijning, Binnenmarge, Kaders, Adresvorm, "
                                         "PlaatsHoofdletters, EigenLandWeglaten, Afzender, Prijs, ToonCode, "
                                         "ToonBarcode, ToonEenheid, ToonLocatie); "
                                         "INSERT INTO etiketinstellingen VALUES ('adres', NULL, 'Arial', NULL, 'links', "
                                         "'vier', 0, 'post', 1, 1, 0, 'incl', 1, 1, 1, 0)"));
    auto st = etiket_instellingen_lezen(f.db(), "adres");
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error(), "datatype mismatch");
    // The request that reads both kinds passes the error on instead of answering with the readable
    // kind alone.
    EXPECT_EQ(f.vraag("etiket_instellingen"), "datatype mismatch");
    // The remade table has no product row, so this kind reads as the defaults and the bad address
    // row does not affect it.
    auto p = etiket_instellingen_lezen(f.db(), "product");
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->binnenmarge, 4);
}
