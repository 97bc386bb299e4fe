// Own label formats: what saving stores or refuses, removing, and the sizes in messages.
#include <string>

#include "etiket_hulp.h"
#include "etiketten/etiketvel.h"

using namespace vz;

namespace {

// The stored row of a format as "kolommen×rijen papier b×h marges t,l,gk,gr hoek".
std::string opgeslagen(test::EtiketFrame& f, std::int64_t id) {
    // Joined with ||, so a NULL in any of these columns would make the whole text NULL. Real
    // columns print with a decimal and integer ones without, which is why the expected texts read
    // like "1x1 60.0x30.0".
    return f.waarde(
        "SELECT Soort || ' ' || Kolommen || 'x' || Rijen || ' ' || PapierBreedte || 'x' || PapierHoogte || ' ' || "
        "EtiketBreedte || 'x' || EtiketHoogte || ' ' || MargeBoven || ',' || MargeLinks || ',' || TussenKolommen || "
        "',' || TussenRijen || ' ' || Hoek FROM etiketvellen WHERE ID = " +
        std::to_string(id));
}

// Takes the format by value, so the caller's object stays as it was. A key in wijziging replaces
// the value or is added, which is how the tests pass an "id".
Json met(Json vel, const Json& wijziging) {
    for (auto& [k, w] : wijziging.items()) vel[k] = w;
    return vel;
}

}  // namespace

TEST(Etiketvel, OpslaanBewaartOfWeigert) {
    test::TestDb t;
    test::EtiketFrame f(t);
    // 80 characters in 160 bytes: a limit counted in bytes would refuse this name, and one more
    // letter must be refused.
    const std::string tachtig = [] {
        std::string s;
        for (int i = 0; i < 80; ++i) s += "\xC3\xA9";  // é, two bytes each
        return s;
    }();
    // Each case changes the A4 sheet of test::a4_vel, which has 5 rows of 50 mm high labels, a top
    // margin of 10 and a left margin of 5. The fit is judged on the sum: 3 × 70.02 = 210.06 mm is
    // refused on 210 mm paper, while 0.04 + 3 × 70 = 210.04 mm passes, and 6 × 50 = 300 mm is
    // refused on 299.6. For a roll the grid, paper and margins sent are replaced, so the paper
    // takes the label's 60 × 30.
    struct Geval {
        const char* wat;
        Json wijziging;
        std::string fout;       // empty: stored
        std::string opgeslagen;  // the row as `opgeslagen` writes it, when stored and given
    } gevallen[] = {
        {"a roll is one label per page",
         {{"naam", "Rol"}, {"soort", "rol"}, {"kolommen", 3}, {"rijen", 24}, {"etiketBreedte", 60},
          {"etiketHoogte", 30}, {"margeBoven", 5}, {"margeLinks", 5}, {"tussenKolommen", 5}, {"tussenRijen", 5},
          {"hoek", 2}},
         "",
         "rol 1x1 60.0x30.0 60.0x30.0 0.0,0.0,0.0,0.0 2.0"},
        {"columns round half away from zero", {{"naam", "Drie"}, {"kolommen", 2.5}, {"etiketBreedte", 60}}, "",
         "vel 3x5 210.0x297.0 60.0x50.0 10.0,5.0,0.0,0.0 0.0"},
        {"0.4 columns round to none", {{"naam", "Nul"}, {"kolommen", 0.4}}, "Kies 1–20 kolommen en 1–50 rijen.", ""},
        {"negative columns", {{"naam", "Min"}, {"kolommen", -3}}, "Kies 1–20 kolommen en 1–50 rijen.", ""},
        {"too many rows", {{"naam", "Veel"}, {"rijen", 51}, {"etiketHoogte", 5}}, "Kies 1–20 kolommen en 1–50 rijen.",
         ""},
        {"columns as a text", {{"naam", "Tekst"}, {"kolommen", "2"}}, "Kies 1–20 kolommen en 1–50 rijen.", ""},
        {"80 two-byte characters", {{"naam", tachtig}}, "", ""},
        {"81 characters", {{"naam", tachtig + "e"}}, "De naam is te lang (hooguit 80 tekens).", ""},
        {"a blank name", {{"naam", " \t\u00a0"}}, "Geef het formaat een naam.", ""},
        {"labels 0.06 mm too wide", {{"naam", "Breed"}, {"kolommen", 3}, {"etiketBreedte", 70.02}, {"margeLinks", 0}},
         "De etiketten zijn samen 210,06 mm breed, het papier maar 210 mm.", ""},
        {"labels 0.04 mm too wide pass", {{"naam", "Net"}, {"kolommen", 3}, {"etiketBreedte", 70}, {"margeLinks", 0.04}},
         "", ""},
        {"labels too high", {{"naam", "Hoog"}, {"rijen", 6}, {"margeBoven", 0}, {"papierHoogte", 299.6}},
         "De etiketten zijn samen 300 mm hoog, het papier maar 299,6 mm.", ""},
        {"a negative margin before the paper's range",
         {{"naam", "Min"}, {"margeLinks", -1}, {"papierBreedte", 5000}}, "Maten moeten getallen van 0 of meer zijn.",
         ""},
        {"-0 is 0 or more", {{"naam", "Min nul"}, {"margeLinks", -0.0}}, "", ""},
        {"paper too narrow", {{"naam", "Smal"}, {"papierBreedte", 19.9}}, "Het papier moet 20–500 mm breed en 10–1000 mm hoog zijn.", ""},
        {"a roll narrower than paper may be", {{"naam", "Rolletje"}, {"soort", "rol"}, {"etiketBreedte", 15}, {"etiketHoogte", 30}},
         "Het papier moet 20–500 mm breed en 10–1000 mm hoog zijn.", ""},
        {"a label too low", {{"naam", "Laag"}, {"etiketHoogte", 4.9}}, "Een etiket is minstens 10 mm breed en 5 mm hoog.", ""},
        {"a corner above 10", {{"naam", "Rond"}, {"hoek", 10.01}}, "De hoek is hooguit 10 mm rond.", ""},
        {"a name of another format but for case", {{"naam", "labelprinter \u00b7 57 \u00d7 32 MM"}},
         "Er is al een formaat met de naam \"labelprinter \u00b7 57 \u00d7 32 MM\".", ""},
    };
    for (const auto& g : gevallen) {
        // Every case starts from a fresh sheet, but the stored ones stay in the database. Those
        // therefore need names of their own, or the check for duplicates would refuse them.
        Json a = f.vraag("etiket_vel_opslaan", met(test::a4_vel("x"), g.wijziging));
        if (!g.fout.empty()) {
            EXPECT_EQ(a, g.fout) << g.wat;
            continue;
        }
        // A refusal is a string without an id, so stop before the id is read below.
        ASSERT_TRUE(a.is_object()) << g.wat << ": " << a;
        if (!g.opgeslagen.empty()) {
            EXPECT_EQ(opgeslagen(f, a["id"]), g.opgeslagen) << g.wat;
        }
    }
    // Own formats have no Code, which sets them apart from the built-in ones. Five cases have no
    // refusal, so a count above 5 means a refused format was stored after all.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM etiketvellen WHERE Code IS NULL"), "5");
}

TEST(Etiketvel, WijzigenEnKopieren) {
    test::TestDb t;
    test::EtiketFrame f(t);
    // The row is noted beforehand to show later that saving a copy does not touch the built-in
    // format.
    const auto vast = f.id_van_code("a4-2x4-99x68");
    const std::string vast_voor = opgeslagen(f, vast);
    Json ingebouwd;
    // The answer is kept in a variable because the loop below refers to items inside it.
    const Json lijst = f.vraag("etiket_vellen");
    for (const auto& v : lijst["vellen"])
        if (v["id"] == vast) ingebouwd = v;

    // A built-in format under its own name is a duplicate; under a new name an own copy.
    EXPECT_EQ(f.vraag("etiket_vel_opslaan", ingebouwd),
              "Er is al een formaat met de naam \"A4 \u00b7 2 \u00d7 4 \u00b7 99,1 \u00d7 67,7 mm\".");
    // The id sent along is still that of the built-in format; with a new name it must give a new
    // row instead of an update.
    const auto kopie = f.eigen_vel(met(ingebouwd, {{"naam", "Mijn L7165"}, {"hoek", 3}}));
    EXPECT_NE(kopie, vast);
    EXPECT_EQ(opgeslagen(f, vast), vast_voor);
    // The brands come along with the copy, and the corner is the changed one.
    EXPECT_EQ(f.waarde("SELECT Naam || '|' || Merken || '|' || Hoek FROM etiketvellen WHERE ID = " + std::to_string(kopie)),
              "Mijn L7165|Avery L7165|3.0");

    // An own format keeps its id; a new spelling of its own name is no duplicate.
    EXPECT_EQ(f.vraag("etiket_vel_opslaan", met(test::a4_vel("MIJN l7165"), {{"id", kopie}}))["id"], kopie);
    // The row takes over the new spelling of the name.
    EXPECT_EQ(f.waarde("SELECT Naam || ' ' || Kolommen FROM etiketvellen WHERE ID = " + std::to_string(kopie)),
              "MIJN l7165 2");
    // An id with a fraction counts as none: a second format of that name is refused.
    EXPECT_EQ(f.vraag("etiket_vel_opslaan", met(test::a4_vel("Mijn L7165"), {{"id", kopie + 0.5}})),
              "Er is al een formaat met de naam \"Mijn L7165\".");

    // The id of a removed format adds a new one (a later format keeps SQLite from handing
    // out the removed row id again).
    const auto later = f.eigen_vel(test::a4_vel("Later"));
    // Removing answers with an object; a refusal would be a string.
    ASSERT_TRUE(f.vraag("etiket_vel_verwijderen", {{"id", kopie}}).is_object());
    const auto opnieuw = f.eigen_vel(met(test::a4_vel("Terug"), {{"id", kopie}}));
    // Had the removed id been handed out again, an insert and an update would look the same here.
    // An id above that of the later format proves a new row.
    EXPECT_GT(opnieuw, later);
    EXPECT_EQ(f.waarde("SELECT group_concat(Naam, ',') FROM etiketvellen WHERE Code IS NULL"), "Later,Terug");

    // The answer is the list with the saved id.
    Json a = f.vraag("etiket_vel_opslaan", test::a4_vel("Nog een"));
    ASSERT_TRUE(a.is_object()) << a;
    // The 16 built-in formats plus Later, Terug and Nog een.
    EXPECT_EQ(a["vellen"].size(), 19u);
    // Index 17 lies between Later and Terug: own formats come in order of name, as this one was
    // added last.
    EXPECT_EQ(a["vellen"][17]["naam"], "Nog een");
    EXPECT_EQ(a["vellen"][17]["id"], a["id"]);
}

TEST(Etiketvel, Verwijderen) {
    test::TestDb t;
    test::EtiketFrame f(t);
    const auto vast = f.id_van_code("rol-57x32");
    EXPECT_EQ(f.vraag("etiket_vel_verwijderen", {{"id", vast}}), "Een vast formaat kan niet weg.");
    EXPECT_EQ(f.vraag("etiket_vel_verwijderen", {{"id", vast}}, EN), "A built-in format cannot be removed.");
    // Unlike the refusal above, this message is the same in all three languages. An id given as
    // text counts as missing.
    for (Taal taal : {NL, EN, DE}) {
        EXPECT_EQ(f.vraag("etiket_vel_verwijderen", Json::object(), taal), "id ontbreekt");
        EXPECT_EQ(f.vraag("etiket_vel_verwijderen", {{"id", "5"}}, taal), "id ontbreekt");
    }
    // An id that does not exist is no error: the answer is the list as it stands, so removing a
    // format twice does no harm.
    EXPECT_EQ(f.vraag("etiket_vel_verwijderen", {{"id", 987654}})["vellen"].size(), 16u);

    // The format a kind uses goes: the kind is back on its built-in default.
    const auto eigen = f.eigen_vel(test::a4_vel("Productvel"));
    // Must succeed first, or the NULL checked below would prove nothing.
    ASSERT_EQ(f.vraag("etiket_instellingen_opslaan", {{"soort", "product"}, {"velId", eigen}})["product"]["velId"], eigen);
    // Here a fraction is dropped, so an id of 17.9 would remove 17, whereas saving treats such an
    // id as none.
    Json a = f.vraag("etiket_vel_verwijderen", {{"id", eigen + 0.9}});  // cut toward zero
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["vellen"].size(), 16u);
    // The setting itself is emptied and does not keep pointing at the removed row; reading then
    // fills in the product default.
    EXPECT_EQ(f.waarde("SELECT quote(VelID) FROM etiketinstellingen WHERE Soort = 'product'"), "NULL");
    EXPECT_EQ(f.vraag("etiket_instellingen")["product"]["velId"], f.id_van_code("a4-3x7-63x38"));
}

TEST(Etiketvel, MaatTekst) {
    // Sizes in messages have a decimal comma and at most two decimals, without trailing zeros:
    // 205.349 becomes 205,35 and 0.004 becomes 0. The zeros of a whole number such as 1000 must
    // stay.
    for (auto [mm, tekst] : {std::pair{210.0, "210"}, {199.6, "199,6"}, {205.349, "205,35"}, {0.0, "0"},
                             {0.004, "0"}, {12.5, "12,5"}, {1000.0, "1000"}})
        EXPECT_EQ(maat_tekst(mm), tekst) << mm;
    // This form has a decimal point and at most three decimals. A small negative value that rounds
    // to zero loses its sign, so -0.0001 gives 0 and not -0.
    for (auto [x, tekst] : {std::pair{70.0, "70"}, {42.3, "42.3"}, {0.1234, "0.123"}, {3.33333, "3.333"},
                            {-0.0001, "0"}, {-1.5, "-1.5"}, {9.63, "9.63"}})
        EXPECT_EQ(getal_kort(x), tekst) << x;
}

TEST(Etiketvel, BerichtenInDeTaalVanHetVerzoek) {
    test::TestDb t;
    test::EtiketFrame f(t);
    std::string lange_naam;
    for (int i = 0; i < 81; ++i) lange_naam += "\u00e9";
    // The sizes keep their decimal comma in the English message too, as in 210,06 mm.
    struct Geval {
        Json wijziging;
        Taal taal;
        const char* fout;
    } gevallen[] = {
        {{{"naam", ""}}, EN, "Give the format a name."},
        {{{"naam", ""}}, DE, "Geben Sie dem Format einen Namen."},
        {{{"margeBoven", -1}}, EN, "Sizes must be numbers of 0 or more."},
        {{{"margeBoven", -1}}, DE, "Maße müssen Zahlen ab 0 sein."},
        {{{"kolommen", 21}}, DE, "Wählen Sie 1–20 Spalten und 1–50 Reihen."},
        {{{"kolommen", 3}, {"etiketBreedte", 70.02}, {"margeLinks", 0}}, EN,
         "The labels are 210,06 mm wide together, the paper only 210 mm."},
        {{{"rijen", 6}, {"margeBoven", 0}}, DE, "Die Etiketten sind zusammen 300 mm hoch, das Papier nur 297 mm."},
        {{{"rijen", 6}, {"margeBoven", 0}}, EN, "The labels are 300 mm high together, the paper only 297 mm."},
        {{{"naam", lange_naam}}, EN, "The name is too long (80 characters at most)."},
        {{{"naam", lange_naam}}, DE, "Der Name ist zu lang (höchstens 80 Zeichen)."},
        {{{"naam", "Labelprinter \u00b7 57 \u00d7 32 mm"}}, DE,
         "Es gibt bereits ein Format mit dem Namen \"Labelprinter \u00b7 57 \u00d7 32 mm\"."},
        {{{"hoek", 11}}, EN, "The corner radius is 10 mm at most."},
        {{{"etiketBreedte", 9}}, DE, "Ein Etikett ist mindestens 10 mm breit und 5 mm hoch."},
        {{{"papierHoogte", 1001}}, EN, "The paper must be 20–500 mm wide and 10–1000 mm high."},
    };
    // All of these are refused, so nothing is stored and the name x can serve every case that does
    // not set one.
    for (const auto& g : gevallen)
        EXPECT_EQ(f.vraag("etiket_vel_opslaan", met(test::a4_vel("x"), g.wijziging), g.taal), g.fout) << g.wijziging;
    EXPECT_EQ(f.vraag("etiket_vel_verwijderen", {{"id", f.id_van_code("rol-57x32")}}, DE),
              "Ein festes Format kann nicht entfernt werden.");
}
