// Managing users and roles, and the rule that an administrator remains.
#include <gtest/gtest.h>

#include "omgeving.h"

using namespace vz;
using toets::Omgeving;

namespace {
const std::string LAATSTE =
    "Er moet minstens één actieve gebruiker met de rol Beheerder blijven; anders kan niemand de gebruikers nog beheren.";
// The key "gebruiker" wraps the fields as the save command takes them. The loop over the refusals
// also looks for this key to choose its command.
Json gebruiker(Json velden) { return Json{{"gebruiker", std::move(velden)}}; }
}  // namespace

// One database carries through the whole test, so each part relies on the users, the roles and the
// signed-in caller left by the part before it. It goes from an empty user table to one
// administrator, then to two, and back to one.
TEST(Beheer, EersteGebruikerEnDeLaatsteBeheerder) {
    Omgeving o;
    const auto kassa = o.rol("Kassa", R"({"onderdelen":{"klanten":1}})");
    // The very first user must be an administrator; nothing is stored otherwise.
    EXPECT_EQ(o.vraag("gebruiker_opslaan", gebruiker({{"naam", "Kim"}, {"loginNaam", "kim"}, {"rolId", kassa},
                                                      {"wachtwoord", "geheim1"}}))
                  .error(),
              LAATSTE);
    // The refusal must leave no row behind, because the next call still has to count as the making
    // of the very first user.
    EXPECT_EQ(o.getal("SELECT COUNT(*) FROM gebruikers"), 0);
    auto eerste = o.vraag("gebruiker_opslaan", gebruiker({{"naam", "Anna"}, {"loginNaam", "anna"}, {"rolId", 1},
                                                          {"wachtwoord", "geheim1"}, {"email", "anna@example.nl"}}));
    ASSERT_TRUE(eerste) << eerste.error();
    const auto anna = (*eerste)["id"].get<std::int64_t>();
    // The default caller "venster" on PC1 is now Anna. The two "jezelf" refusals below depend on
    // that.
    EXPECT_EQ((*eerste)["status"]["aangemeld"]["id"], anna) << "the maker of the first user is signed in as it";
    // The stored text is a hash, not the seven typed characters. SNELLE_HASH in omgeving.h is 88
    // characters with a four-digit round count (14 + 4 + 1 + 24 + 1 + 44); the same layout with a
    // six-digit count gives 90.
    EXPECT_EQ(o.tekst("SELECT Wachtwoord FROM gebruikers").size(), 90u);

    struct Geval {
        Json args;
        std::string fout;
    };
    // Every case must be refused, so the cases do not affect one another. Anna is the only
    // administrator here, yet switching herself off gives the message about herself, while moving
    // herself to Kassa gives LAATSTE. ANNA clashes with anna, so login names are compared without
    // regard to case. The name of 51 characters is one past the limit.
    for (const auto& g : std::vector<Geval>{
             {gebruiker({{"id", anna}, {"naam", "Anna"}, {"loginNaam", "anna"}, {"rolId", 1}, {"actief", false}}),
              "Je kunt jezelf niet uitzetten."},
             {gebruiker({{"id", anna}, {"naam", "Anna"}, {"loginNaam", "anna"}, {"rolId", kassa}}), LAATSTE},
             {gebruiker({{"naam", "Zoz"}, {"loginNaam", "ANNA"}, {"rolId", kassa}, {"wachtwoord", "geheim1"}}),
              "De gebruikersnaam ANNA bestaat al."},
             {gebruiker({{"naam", ""}, {"loginNaam", "x"}, {"rolId", 1}}), "Vul een naam en een gebruikersnaam in."},
             {gebruiker({{"naam", "X"}, {"loginNaam", std::string(51, 'x')}, {"rolId", 1}, {"wachtwoord", "geheim1"}}),
              "De naam of gebruikersnaam is te lang."},
             {gebruiker({{"naam", "X"}, {"loginNaam", "x"}, {"rolId", 77}, {"wachtwoord", "geheim1"}}), "Kies een rol."},
             {gebruiker({{"naam", "X"}, {"loginNaam", "x"}, {"rolId", 1}, {"wachtwoord", "kort"}}),
              "Een wachtwoord heeft minstens 6 tekens."},
             {gebruiker({{"naam", "X"}, {"loginNaam", "x"}, {"rolId", 1}, {"wachtwoord", "geheim1"}, {"email", "geen adres"}}),
              "geen adres is geen geldig e-mailadres."},
             {gebruiker({{"id", 999}, {"naam", "X"}, {"loginNaam", "x"}, {"rolId", 1}}), "Deze gebruiker bestaat niet meer."},
             {Json{{"id", anna}}, "Je kunt jezelf niet verwijderen."},
         }) {
        const char* naam = g.args.contains("gebruiker") ? "gebruiker_opslaan" : "gebruiker_verwijderen";
        auto r = o.vraag(naam, g.args);
        // A call that wrongly succeeds shows up as "<opgeslagen>", so error() is not asked of a
        // result that holds a value, and the arguments in the message tell which case failed.
        EXPECT_EQ(r ? std::string("<opgeslagen>") : r.error(), g.fout) << g.args.dump();
    }
    // Anna is the first row and so has id 1. The refused move to Kassa must not have changed her
    // role.
    EXPECT_EQ(o.getal("SELECT RolID FROM gebruikers WHERE GebruikerID = 1"), 1);
    // An existing user saved without a password keeps the old one; 50 and 100 characters fit.
    const std::string oud = o.tekst("SELECT Wachtwoord FROM gebruikers");
    // Both the password and the e-mail address are left out of this call. The two checks below
    // show that a missing field keeps its stored value instead of clearing it.
    ASSERT_TRUE(o.vraag("gebruiker_opslaan", gebruiker({{"id", anna}, {"naam", std::string(100, 'A')},
                                                        {"loginNaam", std::string(50, 'a')}, {"rolId", 1}})));
    EXPECT_EQ(o.tekst("SELECT Wachtwoord FROM gebruikers"), oud);
    EXPECT_EQ(o.tekst("SELECT Email FROM gebruikers"), "anna@example.nl");
    // With a second administrator, the first one may be demoted by someone else.
    const auto beheer2 = o.gebruiker("beheer2");
    // Signing in as beheer2 replaces Anna as the user behind the default caller. Without this step
    // the removal below would be refused as removing yourself.
    ASSERT_TRUE(o.aanmelden("beheer2"));
    EXPECT_TRUE(o.vraag("gebruiker_verwijderen", Json{{"id", anna}}));
    // Anna is gone, so beheer2 is the last administrator and the rule now guards this account in
    // her place.
    EXPECT_EQ(o.vraag("gebruiker_opslaan", gebruiker({{"id", beheer2}, {"naam", "B"}, {"loginNaam", "beheer2"},
                                                      {"rolId", kassa}})).error(),
              LAATSTE);
}

// Nobody signs in during this test; the commands are answered while the database holds no active
// user.
TEST(Beheer, Rollen) {
    Omgeving o;
    Json rechten{{"onderdelen", {{"klanten", 9}, {"x", 1}}}};
    auto r = o.vraag("rol_opslaan", Json{{"rol", {{"naam", "Kassa"}, {"rechten", rechten}}}});
    ASSERT_TRUE(r) << r.error();
    const auto id = (*r)["id"].get<std::int64_t>();
    // The rights are normalised before they are stored: level 9 is brought down to 2, the unknown
    // part "x" is dropped, and the absent "export" and "omzet" are filled in as true.
    EXPECT_EQ(o.tekst("SELECT Rechten FROM rollen WHERE RolID = " + std::to_string(id)),
              R"({"export":true,"omzet":true,"onderdelen":{"klanten":2}})");
    EXPECT_EQ(o.vraag("rol_opslaan", Json{{"rol", {{"naam", "kassa"}}}}).error(), "Er is al een rol kassa.");
    EXPECT_EQ(o.vraag("rol_opslaan", Json{{"rol", {{"naam", std::string(61, 'r')}}}}).error(),
              "Vul een naam voor de rol in (hooguit 60 tekens).");
    // A role that vanished meanwhile is not reported as saved, and nothing is logged.
    const auto log = o.getal("SELECT COUNT(*) FROM gebruikerlogboek");
    EXPECT_EQ(o.vraag("rol_opslaan", Json{{"rol", {{"id", 555}, {"naam", "Weg"}}}}).error(), "Deze rol bestaat niet meer.");
    EXPECT_EQ(o.getal("SELECT COUNT(*) FROM gebruikerlogboek"), log);
    // The administrator role keeps its rights text and cannot go.
    ASSERT_TRUE(o.vraag("rol_opslaan", Json{{"rol", {{"id", 1}, {"naam", "Baas"}, {"rechten", {{"export", false}}}}}}));
    // The new name is taken but the sent "export": false is ignored, so the text stays "{}".
    EXPECT_EQ(o.tekst("SELECT Naam || Rechten FROM rollen WHERE RolID = 1"), "Baas{}");
    EXPECT_EQ(o.vraag("rol_verwijderen", Json{{"id", 1}}).error(), "De rol Beheerder kan niet weg.");
    o.gebruiker("kim", id);
    // Kim is switched off but still holds the role. The refusal below and the count of 1 in the
    // list show that inactive users count too.
    ASSERT_TRUE(o.db().exec("UPDATE gebruikers SET IsActief = 0"));
    EXPECT_EQ(o.vraag("rol_verwijderen", Json{{"id", id}}).error(),
              "De rol Kassa heeft nog 1 gebruiker(s); geef die eerst een andere rol.");
    auto lijst = o.vraag("gebruikers");
    ASSERT_TRUE(lijst);
    EXPECT_EQ((*lijst)["rollen"][0]["id"], 1) << "the administrator role first";
    EXPECT_EQ((*lijst)["minWachtwoord"], 6);
    EXPECT_EQ((*lijst)["rollen"][1]["aantal"], 1);
}
