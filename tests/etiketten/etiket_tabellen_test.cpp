// The label tables: made by the completion of the schema at opening where missing, exactly as
// the upgrade makes them; their checks, name index and guards of the built-in rows; the list
// order.
#include <sqlite3.h>

#include <filesystem>

#include "db/hulp.h"
#include "etiket_hulp.h"
#include "opwaardering/aanvullen.h"
#include "schemavrij.h"

using namespace vz;

namespace {

// The label objects of the schema and the label rows, as one text to compare.
std::string etiket_inhoud(Db& db) {
    std::string uit;
    for (const char* sql :
         {"SELECT type || ' ' || name || ': ' || sql FROM sqlite_master "
          "WHERE tbl_name IN ('etiketvellen', 'etiketinstellingen') ORDER BY type, name",
          "SELECT quote(ID) || quote(Code) || Naam || Merken || Soort || PapierBreedte || PapierHoogte || Kolommen || "
          "Rijen || EtiketBreedte || EtiketHoogte || MargeBoven || MargeLinks || TussenKolommen || TussenRijen || Hoek "
          "FROM etiketvellen ORDER BY ID",
          "SELECT Soort || quote(VelID) || Lettertype || quote(LetterGrootte) || Uitlijning || Binnenmarge || Kaders || "
          "Adresvorm || PlaatsHoofdletters || EigenLandWeglaten || Afzender || Prijs || ToonCode || ToonBarcode || "
          "ToonEenheid || ToonLocatie FROM etiketinstellingen ORDER BY Soort"}) {
        auto s = db.prepare(sql);
        if (!s) return s.error();
        while (auto r = s->stap()) {
            if (!*r) break;
            uit += s->tekst(0) + "\n";
        }
    }
    return uit;
}

}  // namespace

// A file without the label tables gets them from the completion of the schema at its opening,
// with the same definitions, built-in rows and settings rows as a new database gets from the
// upgrade; the label opdrachten then find them.
TEST(EtiketTabellen, HetAanvullenBijHetOpenenMaaktZeZoalsDeOpwaardering) {
    test::TestDb nieuw;
    const std::string verwacht = etiket_inhoud(nieuw.db);
    ASSERT_NE(verwacht.find("a4-3x8-70x37"), std::string::npos) << verwacht;

    test::TestDb t;
    ASSERT_TRUE(test::schema_sql(t.db, "DROP TABLE etiketinstellingen; DROP TABLE etiketvellen"));
    {
        test::SchemaVrij vrij(t.db);
        ASSERT_TRUE(schema_aanvullen(t.db));
    }
    test::EtiketFrame f(t);
    Json a = f.vraag("etiket_vellen");
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["vellen"].size(), 16u);
    EXPECT_EQ(etiket_inhoud(f.db()), verwacht);
}

// Every label opdracht declares both tables, and a new file has them.
TEST(EtiketTabellen, DeOpdrachtenVerklarenBeideTabellen) {
    ArmRegister arms;
    registreer_etiketten(arms);
    const auto namen = arms.exacte_namen();
    ASSERT_EQ(namen.size(), 6u);
    for (const auto& n : namen) {
        const Verklaring* v = arms.verklaring(n);
        ASSERT_NE(v, nullptr) << n;
        EXPECT_EQ(v->tabellen, (std::vector<std::string_view>{"etiketvellen", "etiketinstellingen"})) << n;
    }
    test::TestDb t;
    for (const char* tabel : {"etiketvellen", "etiketinstellingen"}) EXPECT_EQ(tabel_bestaat(t.db, tabel), true) << tabel;
}

// With the settings table gone the next opening ensures both tables again: the settings rows
// come back with their defaults, no built-in format is doubled and own formats stay.
TEST(EtiketTabellen, InstellingenWegGeeftZeTerugZonderDubbeleVellen) {
    test::TestDb t;
    test::EtiketFrame f(t);
    const auto eigen = f.eigen_vel(test::a4_vel("Eigen"));
    ASSERT_TRUE(test::schema_sql(f.db(), "DROP TABLE etiketinstellingen"));
    {
        test::SchemaVrij vrij(f.db());
        ASSERT_TRUE(schema_aanvullen(f.db()));
    }
    {
        Json a = f.vraag("etiket_instellingen");
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["adres"]["velId"], f.id_van_code("a4-3x8-70x37"));
        EXPECT_EQ(a["product"]["velId"], f.id_van_code("a4-3x7-63x38"));
    }
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM etiketvellen WHERE Code IS NOT NULL"), "16");
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM etiketvellen WHERE ID = " + std::to_string(eigen)), "1");
    EXPECT_EQ(f.waarde("SELECT group_concat(Soort || ':' || VelID || ':' || Binnenmarge, ' ') FROM "
                       "(SELECT * FROM etiketinstellingen ORDER BY Soort)"),
              "adres:" + std::to_string(f.id_van_code("a4-3x8-70x37")) + ":4.0 product:" +
                  std::to_string(f.id_van_code("a4-3x7-63x38")) + ":3.0");
    // Both tables there: the next opdracht leaves the schema alone (it is locked again here).
    EXPECT_TRUE(f.vraag("etiket_vellen").is_object());
}

// The table's own checks, for rows written past the opdrachten.
TEST(EtiketTabellen, DeTabelBewaaktZichZelf) {
    test::TestDb t;
    const std::string kolommen =
        "INSERT INTO etiketvellen (Naam, Soort, PapierBreedte, PapierHoogte, Kolommen, Rijen, EtiketBreedte, "
        "EtiketHoogte, MargeLinks, Hoek) VALUES ";
    struct Geval {
        const char* wat;
        const char* waarden;
        bool toegestaan;
    } gevallen[] = {
        {"a roll with 2 columns", "('r2', 'rol', 100, 50, 2, 1, 50, 50, 0, 0)", false},
        {"labels 0.06 mm wider than the paper", "('b1', 'vel', 210, 297, 3, 1, 70.02, 50, 0, 0)", false},
        {"a corner of 10.5 mm", "('h1', 'vel', 210, 297, 1, 1, 50, 50, 0, 10.5)", false},
        {"a label 9.9 mm wide", "('k1', 'vel', 210, 297, 1, 1, 9.9, 50, 0, 0)", false},
        {"a built-in name but for ASCII case", "('a4 · 3 × 8 · 70 × 37 MM', 'vel', 210, 297, 1, 1, 50, 50, 0, 0)",
         false},
        {"an exact fit", "('p1', 'vel', 210, 297, 3, 1, 70, 50, 0, 0)", true},
        {"0.04 mm over", "('p2', 'vel', 210, 297, 3, 1, 70, 50, 0.04, 0)", true},
        {"a name differing in a non-ASCII letter's case", "('Ä-vel', 'vel', 210, 297, 1, 1, 50, 50, 0, 0)", true},
        {"... beside that one", "('ä-vel', 'vel', 210, 297, 1, 1, 50, 50, 0, 0)", true},
    };
    for (const auto& g : gevallen) {
        auto r = t.db.exec(kolommen + g.waarden);
        EXPECT_EQ(r.has_value(), g.toegestaan) << g.wat << (r ? "" : ": " + r.error());
    }
    for (const char* sql : {"UPDATE etiketvellen SET Merken = 'x' WHERE Code = 'rol-57x32'",
                            "DELETE FROM etiketvellen WHERE Code = 'rol-57x32'"}) {
        auto r = t.db.exec(sql);
        ASSERT_FALSE(r) << sql;
        EXPECT_EQ(r.error(), "vast etiketvel") << sql;
    }
}

// The built-ins in display order, then own formats by lower-cased name.
TEST(EtiketTabellen, DeLijstVolgorde) {
    test::TestDb t;
    test::EtiketFrame f(t);
    for (const char* naam : {"zeta", "Alpha", "beta"}) f.eigen_vel(test::a4_vel(naam));
    Json a = f.vraag("etiket_vellen");
    ASSERT_TRUE(a.is_object()) << a;
    const auto& v = a["vellen"];
    ASSERT_EQ(v.size(), 19u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(v[i]["code"], std::string(VASTE_ETIKETVELLEN[i].code)) << i;
        EXPECT_EQ(v[i]["vast"], true);
    }
    EXPECT_EQ(v[0]["naam"], "A4 \xC2\xB7 3 \xC3\x97 8 \xC2\xB7 70 \xC3\x97 37 mm");
    EXPECT_EQ(v[16]["naam"], "Alpha");
    EXPECT_EQ(v[17]["naam"], "beta");
    EXPECT_EQ(v[18]["naam"], "zeta");
    EXPECT_EQ(v[18]["code"], nullptr);
    EXPECT_EQ(v[18]["vast"], false);
    EXPECT_EQ(v[12], (Json{{"id", f.id_van_code("rol-57x32")}, {"code", "rol-57x32"}, {"naam", "Labelprinter \u00b7 57 \u00d7 32 mm"},
                           {"merken", "Dymo 11354"}, {"soort", "rol"}, {"papierBreedte", 57.0}, {"papierHoogte", 32.0},
                           {"kolommen", 1}, {"rijen", 1}, {"etiketBreedte", 57.0}, {"etiketHoogte", 32.0},
                           {"margeBoven", 0.0}, {"margeLinks", 0.0}, {"tussenKolommen", 0.0}, {"tussenRijen", 0.0},
                           {"hoek", 0.0}, {"vast", true}}));
}
