// The table makers and small rules of the calendar, labels, projects and product images.
#include <gtest/gtest.h>

#include "opwaardering/agenda_v13.h"
#include "etiketten/etiketten.h"
#include "opwaardering/etiketten_v31.h"
#include "kern/taal.h"
#include "legacy.h"
#include "opwaardering/producten_v16.h"
#include "producten/afbeeldingen.h"
#include "opwaardering/projecten_v29.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::tekst;

Db leeg() {
    auto db = Db::geheugen();
    EXPECT_TRUE(db);
    return std::move(*db);
}

TEST(AgendaTabellen, NieuwInDeTaalVanDeVraagEnTweeKeerVeilig) {
    Db db = leeg();
    ASSERT_TRUE(met_taal(DE, [&] { return agenda_tabellen_v13(db); }));
    EXPECT_EQ(tekst(db, "SELECT group_concat(Naam, '|') FROM (SELECT Naam FROM agendalabels ORDER BY ID)"),
              "Wichtig|Gesch\u00e4ftlich|Pers\u00f6nlich|Urlaub|Teilnahme erforderlich|Reise erforderlich|"
              "Vorbereitung erforderlich|Geburtstag|Jahrestag|Telefonanruf");
    EXPECT_EQ(tekst(db, "SELECT Kleur FROM agendalabels WHERE ID = 1"), "#fc9684");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('calender')"), 28);
    ASSERT_TRUE(db.exec("UPDATE agendalabels SET Naam = 'Eigen' WHERE ID = 1; DELETE FROM agendalabels WHERE ID = 2;"
                        "UPDATE agendainstellingen SET VerjaardagenTonen = 1"));
    ASSERT_TRUE(agenda_tabellen_v13(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM agendalabels"), 9);
    EXPECT_EQ(tekst(db, "SELECT Naam FROM agendalabels WHERE ID = 1"), "Eigen");
    EXPECT_EQ(getal(db, "SELECT VerjaardagenTonen FROM agendainstellingen"), 1);
}

TEST(AgendaTabellen, OudeAgendaKrijgtLabelKolom) {
    Db db = legacy::basis(":memory:", false);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('calender') WHERE name = 'LabelID'"), 0);
    ASSERT_TRUE(agenda_tabellen_v13(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('calender') WHERE name = 'LabelID'"), 1);
}

TEST(Etiketvellen, VasteVellenEnVolgorde) {
    Db db = leeg();
    ASSERT_TRUE(etiket_tabellen_zeker(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM etiketvellen WHERE Code IS NOT NULL"), 16);
    EXPECT_EQ(tekst(db, "SELECT Naam FROM etiketvellen WHERE Code = 'a4-3x8-70x37'"), "A4 \u00b7 3 \u00d7 8 \u00b7 70 \u00d7 37 mm");
    // A dropped settings table comes back with its defaults; the sheets are not doubled.
    ASSERT_TRUE(db.exec("DROP TABLE etiketinstellingen"));
    ASSERT_TRUE(etiket_tabellen_zeker(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM etiketvellen"), 16);
    EXPECT_EQ(tekst(db, "SELECT e.Code || ' ' || i.Binnenmarge FROM etiketinstellingen i JOIN etiketvellen e ON e.ID = i.VelID "
                        "WHERE i.Soort = 'adres'"),
              "a4-3x8-70x37 4.0");
    // Own sheets: a name equal but for ASCII case is refused; a roll has one label per page.
    EXPECT_FALSE(db.exec("INSERT INTO etiketvellen (Naam, PapierBreedte, PapierHoogte, Kolommen, Rijen, EtiketBreedte, "
                         "EtiketHoogte) VALUES ('a4 \u00b7 3 \u00d7 8 \u00b7 70 \u00d7 37 MM', 210, 297, 1, 1, 10, 5)"));
    EXPECT_FALSE(db.exec("INSERT INTO etiketvellen (Naam, Soort, PapierBreedte, PapierHoogte, Kolommen, Rijen, "
                         "EtiketBreedte, EtiketHoogte) VALUES ('rol', 'rol', 100, 50, 2, 1, 40, 20)"));
    EXPECT_TRUE(db.exec("INSERT INTO etiketvellen (Naam, PapierBreedte, PapierHoogte, Kolommen, Rijen, EtiketBreedte, "
                        "EtiketHoogte, MargeLinks) VALUES ('precies', 100, 50, 2, 1, 50, 20, 0.04)"));
    EXPECT_FALSE(db.exec("UPDATE etiketvellen SET Hoek = 1 WHERE Code = 'rol-57x32'"));
    EXPECT_EQ(etiketvel_volgorde("rol-102x150"), 15);
    EXPECT_EQ(etiketvel_volgorde(std::nullopt), std::nullopt);
}

TEST(Projecttabellen, CodeEnOnderdelen) {
    Db db = leeg();
    ASSERT_TRUE(db.exec("CREATE TABLE projecten (ID INTEGER PRIMARY KEY, Naam TEXT)"));
    ASSERT_TRUE(projecten_tabellen_v29(db));
    ASSERT_TRUE(projecten_tabellen_v29(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('projecten') WHERE name = 'Code'"), 1);
    EXPECT_FALSE(db.exec("INSERT INTO projectonderdelen (ProjectID, Naam, Soort, ProductID, AangemaaktOp) "
                         "VALUES (1, 'x', 'alles', 3, '2024-01-01')"));
    Db kapot = leeg();
    ASSERT_TRUE(kapot.exec("CREATE TABLE projectonderdelen_project (x)"));  // the index name is taken by a table
    auto r = met_taal(EN, [&] { return projecten_tabellen_v29(kapot); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind("Projects: ", 0), 0u) << r.error();
}

TEST(Productafbeelding, SoortEnBestandsnaam) {
    const std::pair<std::string, std::optional<std::string>> soorten[] = {
        {std::string("\xFF\xD8\xFF", 3), "image/jpeg"},
        {std::string("\x89PNG\r\n\x1a\n", 8), "image/png"},
        {"GIF87a", "image/gif"},
        {"GIF88a", std::nullopt},
        {"RIFF1234WEBP", "image/webp"},
        {"RIFF1234WAVE", std::nullopt},
        {"BM" + std::string(25, 'x'), "image/bmp"},
        {"BM" + std::string(24, 'x'), std::nullopt},
        {"B", std::nullopt},
    };
    for (const auto& [bytes, mime] : soorten) EXPECT_EQ(mime_herkennen(bytes), mime) << bytes;
    const std::array<std::array<const char*, 3>, 6> namen = {{
        {"C:\\Foto's\\kast.JPG", "image/jpeg", "kast.JPG"},
        {"", "image/png", "afbeelding.png"},
        {" ..", "image/jpeg", "afbeelding.jpg"},
        {"map/a:b?.png", "image/png", "a_b_.png"},
        {"...x...", "image/gif", "x"},
        {"tab\there.bmp", "image/bmp", "tab_here.bmp"},
    }};
    for (const auto& [in, mime, uit] : namen) EXPECT_EQ(afbeelding_bestandsnaam(in, mime), uit) << in;
    EXPECT_EQ(afbeelding_bestandsnaam(std::string(250, 'a'), "image/png").size(), 200u);
}

}  // namespace
}  // namespace vz
