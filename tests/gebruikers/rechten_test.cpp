// Rights areas, the reading of a role's rights, and the rule of every opdracht name.
#include <gtest/gtest.h>

#include "gebruikers/rechten.h"
#include "kern/opdrachtnamen.h"
#include "kern/taal.h"

using namespace vz;

namespace {

// The last argument switches exceptions off, so text that is no JSON becomes a discarded value
// instead of a throw. That is how "niet json" reaches rechten_lezen and can be expected to give
// the default level.
Rechten lees(const char* json, bool beheerder = false) { return rechten_lezen(beheerder, Json::parse(json, nullptr, false)); }

// The cases further down depend on these rows through their handle. With the rights given there,
// card 1 (type 1) is refused on offertes, card 2 (type 0, status 5) on ingepland and card 5 (type
// 4) on orders, while card 3 (type 0, status 1) is not touched by a limit on offertes. Handle 99
// must stay absent.
Db geheugen_met_kaarten() {
    auto db = Db::geheugen();
    EXPECT_TRUE(db);
    EXPECT_TRUE(db->exec("CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardType INTEGER, CardStatus INTEGER);"
                         "INSERT INTO cards VALUES (1, 1, 0), (2, 0, 5), (3, 0, 1), (4, 3, 0), (5, 4, 0);"));
    // The Db is moved out of the result that holds it, so the caller owns it together with the
    // filled table.
    return std::move(*db);
}

}  // namespace

TEST(Rechten, NiveausUitDeOpgeslagenTekst) {
    struct Geval {
        const char* json;
        const char* gebied;
        // 0 is no access, 1 is viewing only and 2 is viewing and changing.
        int niveau;
    };
    // Only whole numbers count: 1.0 and "1" are ignored and give the default 2, while -3 and 7 are
    // brought within 0 to 2. The largest unsigned number must also give 2; read as signed it would
    // be -1 and end at 0. dashboard never gets above 1, even when 2 is stored. Names are matched
    // by their exact capitals. peppol without a value gets 1 from uitgaven although klanten is 0,
    // but its own stored 0 wins; ingepland follows klanten.
    for (const Geval& g : std::initializer_list<Geval>{
             {"{}", "klanten", 2},
             {"{}", "dashboard", 1},
             {"{}", "rapportages", 1},
             {R"({"onderdelen":{"dashboard":2}})", "dashboard", 1},
             {R"({"onderdelen":{"klanten":1.0}})", "klanten", 2},
             {R"({"onderdelen":{"klanten":-3}})", "klanten", 0},
             {R"({"onderdelen":{"klanten":7}})", "klanten", 2},
             {R"({"onderdelen":{"klanten":"1"}})", "klanten", 2},
             {R"({"onderdelen":{"klanten":18446744073709551615}})", "klanten", 2},
             {R"({"onderdelen":{"Klanten":0}})", "klanten", 2},
             {R"({"onderdelen":{"klanten":0,"uitgaven":1}})", "peppol", 1},
             {R"({"onderdelen":{"klanten":0,"uitgaven":1}})", "ingepland", 0},
             {R"({"onderdelen":{"klanten":1,"peppol":0}})", "peppol", 0},
             {R"({"onderdelen":{"klanten":1}})", "ingepland", 1},
             {"niet json", "bank", 2},
         })
        EXPECT_EQ(onderdeel_niveau(lees(g.json), g.gebied), g.niveau) << g.json << " " << g.gebied;
    // A value of the wrong type takes nothing away: the text "nee" leaves omzet on, and only a
    // real false switches it off.
    EXPECT_TRUE(lees(R"({"omzet":"nee"})").omzet);
    EXPECT_FALSE(lees(R"({"omzet":false})").omzet);
    // For an administrator the stored limits are ignored, and the written JSON shows full rights
    // too, so a reader of it needs no separate exception.
    auto beheer = rechten_json(rechten_lezen(true, Json::parse(R"({"onderdelen":{"bank":0},"export":false})")));
    EXPECT_EQ(beheer["onderdelen"]["bank"], 2);
    EXPECT_EQ(beheer["export"], true);
    met_taal(DE, [] { EXPECT_EQ(onderdeel_naam("peppol"), "PEPPOL"); });
    // An unknown area gives its own key back instead of an empty name.
    EXPECT_EQ(onderdeel_naam("geen_gebied"), "geen_gebied");
    // A fixed count, so adding or removing an area means changing this number as well.
    EXPECT_EQ(onderdelen_lijst().size(), 16u);
}

TEST(Rechten, WeigeringenPerOpdracht) {
    Db db = geheugen_met_kaarten();
    const std::string bekijken =
        "Je mag Klanten & facturen alleen bekijken, niet wijzigen. Vraag de beheerder om meer rechten (Instellingen → "
        "Gebruikers).";
    const std::string geen_klanten =
        "Je hebt geen toegang tot Klanten & facturen. Vraag de beheerder om dit aan te zetten (Instellingen → "
        "Gebruikers).";
    const std::string geen_export =
        "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).";
    struct Geval {
        const char* rechten;
        const char* naam;
        Json args;
        std::optional<std::string> weigering;  // nothing: allowed; "*" any refusal
    };
    // One opdracht can be judged differently by its arguments. "factuur_nieuw" with soort 3 needs
    // more than concepten 1, with soort 4 it does not. An export needs the export right and also
    // the area of its soort: "betalingen" is refused on klanten 0, while the unknown "iets"
    // belongs to no area and passes. A card that does not exist is judged as klanten, so handle 99
    // gets that area's refusal.
    const std::vector<Geval> gevallen{
        {R"({"onderdelen":{"klanten":1}})", "klanten", {}, std::nullopt},
        {R"({"onderdelen":{"klanten":1}})", "klant_save", {}, bekijken},
        {R"({"onderdelen":{"klanten":0}})", "facturen", {}, geen_klanten},
        {R"({"onderdelen":{"klanten":0}})", "klant_get", {}, geen_klanten},
        {R"({"onderdelen":{"offertes":1}})", "factuur_opslaan", Json{{"cardsHandle", 1}}, "*"},
        {R"({"onderdelen":{"offertes":1}})", "factuur_opslaan", Json{{"cardsHandle", 3}}, std::nullopt},
        {R"({"onderdelen":{"ingepland":1}})", "factuur_opslaan", Json{{"cardsHandle", 2}}, "*"},
        {R"({"onderdelen":{"klanten":1}})", "factuur_opslaan", Json{{"cardsHandle", 99}}, bekijken},
        {R"({"onderdelen":{"concepten":1}})", "factuur_nieuw", Json{{"soort", 3}}, "*"},
        {R"({"onderdelen":{"concepten":1}})", "factuur_nieuw", Json{{"soort", 4}}, std::nullopt},
        {R"({"onderdelen":{"orders":0}})", "factuur", Json{{"cardsHandle", 5}}, "*"},
        {R"({"export":false})", "export", Json{{"soort", "betalingen"}}, geen_export},
        {R"({"onderdelen":{"klanten":0}})", "export", Json{{"soort", "betalingen"}}, geen_klanten},
        {R"({"onderdelen":{"klanten":0}})", "export", Json{{"soort", "iets"}}, std::nullopt},
        {R"({"onderdelen":{"woo":0}})", "woo_testen", {}, std::nullopt},
        {R"({"onderdelen":{"woo":1}})", "woo_opslaan", {}, "*"},
        {R"({"onderdelen":{"klanten":1}})", "bulkmail_stand", {}, std::nullopt},
        {R"({"onderdelen":{"klanten":1}})", "bulkmail_start", {}, bekijken},
        {R"({"onderdelen":{"peppol":1,"uitgaven":0}})", "peppolinbox", {}, "*"},
        {R"({"omzet":false})", "rapport_btw", {}, std::nullopt},
        {R"({"omzet":false})", "rapport_omzet", {}, "*"},
        {R"({"onderdelen":{"instellingen":1}})", "voorkeuren_opslaan", {}, "*"},
        {R"({"onderdelen":{"instellingen":1}})", "voorkeuren", {}, std::nullopt},
        {"{}", "gebruikers", {}, "Dit mag alleen een beheerder."},
        {"{}", "backup_support_sturen", {}, "Dit mag alleen een beheerder."},
    };
    for (const auto& g : gevallen) {
        // The result is the refusal itself, so no value means allowed. That is why the allowed
        // cases expect false.
        auto w = opdracht_rechten(db, lees(g.rechten), g.naam, g.args);
        if (!g.weigering) {
            EXPECT_FALSE(w) << g.naam << " " << g.rechten << ": " << w.value_or("");
        }
        else if (*g.weigering == "*") EXPECT_TRUE(w) << g.naam << " " << g.rechten;
        else EXPECT_EQ(w.value_or("<toegestaan>"), *g.weigering) << g.naam << " " << g.rechten;
    }
    // An administrator passes everything, whatever the text says.
    EXPECT_FALSE(opdracht_rechten(db, lees(R"({"onderdelen":{"klanten":0}})", true), "klant_save", {}));
    // This name is refused for an ordinary role even with default rights, so it is the beheerder
    // flag that opens it.
    EXPECT_FALSE(opdracht_rechten(db, lees("{}", true), "gebruikers", {}));
}

// Every opdracht name has a rule: a name added to the list without one fails here, so
// nothing passes the gate only because it was forgotten.
TEST(Rechten, ElkeOpdrachtnaamHeeftEenRegel) {
    // The names are gathered first and reported together, so one run shows every name that still
    // needs a rule.
    std::vector<std::string> zonder;
    for (auto naam : OPDRACHT_NAMEN)
        if (regelsoort(naam) == Regelsoort::onbekend) zonder.emplace_back(naam);
    EXPECT_TRUE(zonder.empty()) << [&] {
        std::string s;
        for (auto& n : zonder) s += n + " ";
        return s;
    }();
}
