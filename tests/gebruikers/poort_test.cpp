// The sign-in gate behind the real dispatcher: who passes, under which name, and the
// sign-in opdrachten that feed it.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "kern/slot.h"
#include "kern/taal.h"
#include "omgeving.h"

using namespace vz;
using toets::Omgeving;

namespace {
// The gate's complete answer to a caller who is not signed in: a kind, a colon and the Dutch
// sentence. The loop over the open opdrachten only checks that an error differs from this text, so
// that loop proves something only while the text here is exactly the refusal.
const std::string NIET = "NIET_AANGEMELD: Meld je eerst aan.";
const Aanroeper PC1{"venster", "Zoz op PC1"};
}  // namespace

TEST(Poort, ZonderActieveGebruikerMagAlles) {
    Omgeving o;
    EXPECT_EQ(o.vraag("klanten", {}, PC1), Json("Zoz op PC1"));
    // While nobody exists the right asked for makes no difference: a named right, an area with a
    // level and an empty text all give ok. The call after the loop leaves "wat" out altogether.
    for (const char* wat : {"beheer", "export", "klanten:2", ""})
        EXPECT_EQ(o.vraag("rechten_eis", Json{{"wat", wat}}), Json({{"ok", true}})) << wat;
    EXPECT_EQ(o.vraag("rechten_eis"), Json({{"ok", true}}));
    auto a = o.vraag("aanmelding");
    // "nodig" tells whether signing in is required. It is false here with no user made, and true
    // in the next test once Anna exists.
    EXPECT_EQ((*a)["nodig"], false);
    EXPECT_TRUE((*a)["aangemeld"].is_null());
    // The same sentence as for a wrong password, so the answer does not reveal that there is no
    // user at all.
    EXPECT_EQ(o.aanmelden("iemand").error(), "Onjuiste gebruikersnaam of wachtwoord.");
}

TEST(Poort, MetGebruikersAlleenNaAanmelden) {
    Omgeving o;
    // Role 1 has to be an administrator role in this database: the status below expects
    // "beheerder" to be true, and Anna must be allowed to save another user. The returned id is
    // compared with the one in that status.
    const auto anna = o.gebruiker("anna", 1, "", "Anna");
    EXPECT_EQ(o.vraag("klanten").error(), NIET);
    EXPECT_EQ(o.vraag("klanten").error().soort, Foutsoort::niet_aangemeld) << "the refusal says its kind";
    // Only the sentence follows the language; the part before the colon stays NIET_AANGEMELD. The
    // checks after this one expect Dutch again, so the change of language may last no longer than
    // the lambda.
    met_taal(EN, [&] { EXPECT_EQ(o.vraag("rechten_eis", Json{{"wat", "export"}}).error(), "NIET_AANGEMELD: Please sign in first."); });
    EXPECT_EQ(o.vraag("wacht", nullptr).error(), NIET) << "a workstation's wait for notices";
    EXPECT_EQ(o.vraag("wacht", nullptr).error().soort, Foutsoort::niet_aangemeld);
    // A caller of kind "systeem" passes without a sign-in although a user exists, and keeps its
    // bare name.
    EXPECT_EQ(o.vraag("klanten", {}, Aanroeper{"systeem", "hoofd"}), Json("hoofd"));
    // The seven open opdrachten reach their arms; "Aanmelding" is no open opdracht.
    for (const char* open : {"afmelden", "aanmelden", "aanmelding", "support_uitdaging", "support_aanmelden",
                             "wachtwoord_vergeten", "wachtwoord_herstellen"}) {
        // These opdrachten may succeed or fail for reasons of their own, such as absent arguments.
        // A success becomes an empty text, so only the gate's own refusal makes the comparison
        // fail.
        auto r = o.vraag(open);
        EXPECT_NE(r ? std::string() : r.error(), NIET) << open;
    }
    EXPECT_EQ(o.vraag("Aanmelding").error(), NIET);

    ASSERT_TRUE(o.aanmelden("ANNA", PC1)) << "login names match without regard to capitals";
    EXPECT_EQ(o.vraag("klanten", {}, PC1), Json("Anna (Zoz op PC1)"));
    // The newest row is read, so the check concerns the sign-in just made. Person and computer are
    // separate columns here, while the name given to "klanten" joins them as "Anna (Zoz op PC1)".
    EXPECT_EQ(o.tekst("SELECT Wie || '|' || Werkplek || '|' || Gebeurtenis FROM gebruikerlogboek ORDER BY ID DESC"),
              "Anna|Zoz op PC1|Aangemeld");
    auto status = o.vraag("aanmelding", {}, PC1);
    EXPECT_EQ((*status)["aangemeld"]["id"], anna);
    EXPECT_EQ((*status)["aangemeld"]["beheerder"], true);
    EXPECT_EQ((*status)["nodig"], true);
    // A user-management opdracht keeps the caller's own name, so the log names the computer.
    auto opgeslagen = o.vraag("gebruiker_opslaan",
                              Json{{"gebruiker", {{"naam", "Bert"}, {"loginNaam", "bert"}, {"rolId", 1}, {"wachtwoord", "zes666"}}}},
                              PC1);
    ASSERT_TRUE(opgeslagen) << opgeslagen.error();
    EXPECT_EQ(o.tekst("SELECT Werkplek FROM gebruikerlogboek ORDER BY ID DESC"), "Zoz op PC1");
    EXPECT_EQ(o.tekst("SELECT Wie FROM gebruikerlogboek ORDER BY ID DESC"), "Anna");

    // Another database knows nothing of this sign-in.
    Omgeving ander;
    // Login name and caller are the same as above and only the database differs, so a sign-in has
    // to be tied to the database as well as to the caller.
    ander.gebruiker("anna");
    EXPECT_EQ(ander.vraag("klanten", {}, PC1).error(), NIET);

    // Switched off meanwhile: refused at the next opdracht, and the sign-in is gone.
    ASSERT_TRUE(o.db().exec("UPDATE gebruikers SET IsActief = 0 WHERE LoginNaam = 'anna'"));
    // The update went straight to the table, past every opdracht, so the gate can only notice it
    // by looking at the user again. Ask first and look at the session afterwards: the refusal is
    // the moment at which the sign-in must end.
    EXPECT_EQ(o.vraag("klanten", {}, PC1).error(), NIET);
    EXPECT_FALSE(sessie_gebruiker(o.pad(), PC1));
}

TEST(Poort, RechtenVanDeRol) {
    Omgeving o;
    o.gebruiker("beheer");
    // Areas that the text leaves out keep their default. "bank" is not named here, which is why
    // "bank:2" is allowed in the cases below.
    const auto kijker = o.rol("Kijker", R"({"onderdelen":{"klanten":1},"export":false})");
    o.gebruiker("kim", kijker);
    ASSERT_TRUE(o.aanmelden("kim"));
    EXPECT_EQ(o.vraag("klanten"), Json("kim (PC1)"));
    EXPECT_EQ(o.vraag("klant_save").error(),
              "Je mag Klanten & facturen alleen bekijken, niet wijzigen. Vraag de beheerder om meer rechten (Instellingen "
              "→ Gebruikers).");
    EXPECT_EQ(o.vraag("gebruikers").error(), "Dit mag alleen een beheerder.");
    struct Geval {
        const char* wat;
        std::string antwoord;  // "" means ok
    };
    // "klanten:1" asks for level 1, which the role has, so it passes. "klanten:x" has no readable
    // level and is refused with the view-only sentence, so it counts as asking for more than 1. An
    // empty text and the unknown area "onzin" fall back to administrators only, so a mistyped
    // right never opens anything to this role.
    for (const Geval& g : std::initializer_list<Geval>{
             {"beheer", "Dit mag alleen een beheerder."},
             {"", "Dit mag alleen een beheerder."},
             {"export",
              "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers)."},
             {"klanten:1", ""},
             {"klanten:x", "Je mag Klanten & facturen alleen bekijken, niet wijzigen. Vraag de beheerder om meer rechten "
                           "(Instellingen → Gebruikers)."},
             {"bank:2", ""},
             // an area at level 0 asks nothing beyond the sign-in (the calendar's PDF of a page)
             {"agenda:0", ""},
             {"onzin:1", "Dit mag alleen een beheerder."},
         }) {
        auto r = o.vraag("rechten_eis", Json{{"wat", g.wat}});
        if (g.antwoord.empty()) {
            EXPECT_EQ(r, Json({{"ok", true}})) << g.wat;
        }
        else EXPECT_EQ(r ? std::string("ok") : r.error(), g.antwoord) << g.wat;
    }
    // The role's rights are read again for every opdracht.
    ASSERT_TRUE(o.db().exec("UPDATE rollen SET Rechten = '{\"onderdelen\":{\"klanten\":2}}' WHERE Naam = 'Kijker'"));
    // The same call was refused above. No new sign-in lies between, only the changed role text.
    EXPECT_TRUE(o.vraag("klant_save"));
}

TEST(Aanmelden, OnbekendEnFoutZijnGelijkEnTellenSamen) {
    Omgeving o;
    toets::NepKlok klok;
    // Put the clock in before the first attempt, because the wait below is measured with it and
    // the test moves it by hand instead of sleeping.
    o.diensten.klok = klok.klok();
    o.gebruiker("admin");
    EXPECT_EQ(o.aanmelden("niemand").error(), "Onjuiste gebruikersnaam of wachtwoord.");
    EXPECT_EQ(o.aanmelden("admin", PC1, "fout").error(), "Onjuiste gebruikersnaam of wachtwoord.");
    // The unknown name and the wrong password each leave one row under the same event.
    EXPECT_EQ(o.getal("SELECT COUNT(*) FROM gebruikerlogboek WHERE Gebeurtenis = 'Aanmelden mislukt'"), 2);
    // Capital-letter variants share one count: five failures in all, then a wait.
    for (const char* variant : {"Admin", "ADMIN", " aDmin ", "admin"})
        EXPECT_EQ(o.aanmelden(variant, PC1, "fout").error(), "Onjuiste gebruikersnaam of wachtwoord.");
    klok.verder(9.5);
    // The password is right this time and still refused, because the wait comes first. With 9.5 of
    // 30 seconds gone, 20.5 are left, shown rounded up as 21; moving the clock 21 further then
    // ends the wait.
    EXPECT_EQ(o.aanmelden("AdMiN").error(), "Te vaak een verkeerd wachtwoord. Probeer het over 21 seconden opnieuw.");
    klok.verder(21);
    ASSERT_TRUE(o.aanmelden("admin"));
    EXPECT_EQ(o.vraag("afmelden").value()["aangemeld"], nullptr);
    EXPECT_EQ(o.vraag("klanten").error(), NIET);
}

TEST(Aanmelden, EenAndereOpdrachtGaatDoorTerwijlEenWachtwoordWordtGecontroleerd) {
    Omgeving o;
    // A real 600000-round hash: its check takes long enough to overlap another opdracht.
    ASSERT_TRUE(o.db().uitvoeren("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, Aangemaakt) "
                                 "VALUES ('Traag', 'traag', ?1, 1, '')",
                                 wachtwoord_hashen("lang wachtwoord")));
    // The other session has to exist before the slow attempt starts, or its "klanten" would be
    // refused by the gate and never count as completed.
    ASSERT_TRUE(o.aanmelden("traag", Aanroeper{"ander", "PC2"}, "lang wachtwoord"));
    std::atomic<bool> klaar{false};
    // The async policy forces a thread of its own. With the default policy the work could be put
    // off until get(), and nothing would overlap.
    auto aanmelding = std::async(std::launch::async, [&] {
        auto r = o.aanmelden("traag", PC1, "lang wachtwoord");
        klaar = true;
        return r;
    });
    // Wait until the sign-in holds no lock but is not finished: the other session's
    // opdracht must complete meanwhile.
    bool door = false;
    // At most 200 rounds with 5 ms of sleep each, so about one second plus the time of the
    // opdrachten; it stops early once the sign-in is finished.
    for (int i = 0; i < 200 && !klaar; ++i) {
        auto r = o.vraag("klanten", {}, Aanroeper{"ander", "PC2"});
        // "klaar" is read again after the answer: an opdracht that had to wait for the sign-in to
        // end also succeeds, but does not count.
        if (r && !klaar) door = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(aanmelding.get());
    EXPECT_TRUE(door) << "an opdracht completed while the password was being checked";
}

TEST(Wachtwoord, EigenWachtwoordWijzigen) {
    Omgeving o;
    o.gebruiker("admin");
    EXPECT_EQ(o.vraag("wachtwoord_wijzigen", Json{{"oud", "x"}, {"nieuw", "y"}}).error(), NIET);
    ASSERT_TRUE(o.aanmelden("admin"));
    // The new password is long enough here, so only the old one can be the reason for refusal. The
    // next call turns it round: the old one is right and "kort" has 4 characters where 6 are
    // needed.
    EXPECT_EQ(o.vraag("wachtwoord_wijzigen", Json{{"oud", "x"}, {"nieuw", "nieuw123"}}).error(),
              "Het huidige wachtwoord klopt niet.");
    EXPECT_EQ(o.vraag("wachtwoord_wijzigen", Json{{"oud", toets::WACHTWOORD}, {"nieuw", "kort"}}).error(),
              "Een wachtwoord heeft minstens 6 tekens.");
    ASSERT_TRUE(o.vraag("wachtwoord_wijzigen", Json{{"oud", toets::WACHTWOORD}, {"nieuw", "nieuw123"}}));
    EXPECT_TRUE(o.aanmelden("admin", PC1, "nieuw123"));
}
