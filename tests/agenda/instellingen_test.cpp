// The calendar's settings and labels through the dispatcher frame, on a new database.
#include <gtest/gtest.h>

#include "agenda_db.h"

namespace vz {
namespace {

// Sends settings and label requests through the handlers and checks the answers, the error texts
// and, in places, the rows behind them. The saving, ordering and deleting requests answer with the
// settings or the label list as they then stand, so most tests read the effect from the same
// answer. A new database starts with ten default labels, which is why the first added label gets
// id 11 and position 10. Tests that need appointments fill a second database directly before
// handing it to its own handlers.
class AgendaInstellingen : public ::testing::Test {
protected:
    test::AgendaDb d;  // the file outlives the connection the arms hold
    test::AgendaArms a{std::move(d.db)};
    // Returns a null value after a failure, so the checks that follow report as well.
    Json ok(std::string_view naam, const Json& args, std::string_view taal = "nl") {
        auto r = a.vraag(naam, args, taal);
        EXPECT_TRUE(r) << naam << " " << args.dump() << ": " << (r ? "" : r.error());
        return r.value_or(Json());
    }
    // Expects a refusal and gives its text, in the language of the request.
    std::string fout(std::string_view naam, const Json& args, std::string_view taal = "nl") {
        auto r = a.vraag(naam, args, taal);
        EXPECT_FALSE(r) << naam << " " << args.dump();
        return r ? "" : r.error();
    }
    std::vector<std::int64_t> volgorde(const Json& antwoord) {
        std::vector<std::int64_t> ids;
        for (const Json& l : antwoord["labels"]) ids.push_back(l["id"]);
        return ids;
    }
};

TEST_F(AgendaInstellingen, LezenEnSchakelen) {
    const Json begin = ok("agenda_instellingen", Json::object());
    EXPECT_EQ(begin["vervaldata"], true);
    EXPECT_EQ(begin["verjaardagen"], false);
    EXPECT_EQ(begin["herinneringen"], true);
    EXPECT_EQ(begin["maxLabels"], 40);
    EXPECT_EQ(begin["labels"].size(), 10u);
    EXPECT_FALSE(a.gemeld());  // reading publishes nothing

    EXPECT_EQ(ok("agenda_instellingen_opslaan", {{"herinneringen", false}})["herinneringen"], false);
    EXPECT_EQ(a.gemeld(), "Tester");
    // Only real booleans switch a setting: the text "ja" does not turn birthdays on. A setting
    // left out keeps its value, so the reminders stay off from the call before.
    const Json na = ok("agenda_instellingen_opslaan", {{"vervaldata", 1}, {"verjaardagen", "ja"}});
    EXPECT_EQ(na["vervaldata"], true);
    EXPECT_EQ(na["verjaardagen"], false);
    EXPECT_EQ(na["herinneringen"], false);
}

TEST_F(AgendaInstellingen, AfsprakenTellen) {
    // Rows are written through e before its connection is moved into b; after the move e can no
    // longer be used for that.
    test::AgendaDb e;
    const std::int64_t reeks = e.afspraak({{"start", 46372.5}, {"herhaling", {{"dagsoort", 1}}}});
    e.afspraak({{"start", 46373.5}});
    e.afspraak({{"start", 46374.5}, {"soort", 4}, {"ouder", reeks}, {"index", 2}});
    e.afspraak({{"start", 46375.5}, {"soort", 3}, {"ouder", reeks}, {"index", 3}});
    e.afspraak({{"start", 46376.5}, {"bron", "Kamer"}});
    e.afspraak({{"start", 46376.5}, {"bron", ""}, {"resource", "12"}});  // counted: the marker is not consulted
    test::AgendaArms b(std::move(e.db));
    auto antwoord = b.vraag("agenda_instellingen", Json::object());
    ASSERT_TRUE(antwoord) << antwoord.error();
    // Counted are the series, the single appointment and the one with an empty source. The two
    // rows that belong to the series (types 3 and 4) and the one from "Kamer" are not.
    EXPECT_EQ((*antwoord)["afspraken"], 3);
}

TEST_F(AgendaInstellingen, StandaardlabelsInDeTaalVanHetProgramma) {
    auto namen = [](const Json& antwoord) {
        std::string uit;
        for (const Json& l : antwoord["labels"]) uit += (uit.empty() ? "" : "|") + l["naam"].get<std::string>();
        return uit;
    };
    // The default language is shared by the whole process. The destructor sets it back to Dutch
    // even when the test ends early; otherwise later tests would see another language.
    struct Terug {
        ~Terug() { standaard_taal_zetten(NL); }
    } terug;
    // Made in Dutch at opening; the program set to English names them in English.
    standaard_taal_zetten(EN);
    // Reading the settings is what renames the untouched defaults, and only when the request's
    // language is also the program's.
    EXPECT_EQ(namen(ok("agenda_instellingen", Json::object(), "en")),
              "Important|Business|Personal|Vacation|Must attend|Travel required|Needs preparation|Birthday|"
              "Anniversary|Phone call");
    // A request in another language than the program's leaves them.
    EXPECT_EQ(namen(ok("agenda_instellingen", Json::object(), "de")).substr(0, 18), "Important|Business");
    EXPECT_EQ(namen(ok("agenda_instellingen", Json::object(), "nl")).substr(0, 18), "Important|Business");
    // The program switched to German afterwards: its screen names them in German, and back.
    standaard_taal_zetten(DE);
    EXPECT_EQ(namen(ok("agenda_instellingen", Json::object(), "de")),
              "Wichtig|Gesch\u00e4ftlich|Pers\u00f6nlich|Urlaub|Teilnahme erforderlich|Reise erforderlich|"
              "Vorbereitung erforderlich|Geburtstag|Jahrestag|Telefonanruf");
    standaard_taal_zetten(NL);
    EXPECT_EQ(namen(ok("agenda_instellingen", Json::object(), "nl")).substr(0, 19), "Belangrijk|Zakelijk");
}

TEST_F(AgendaInstellingen, VeranderdeStandaardlabelsBlijvenZoals) {
    auto namen = [](const Json& antwoord) {
        std::string uit;
        for (const Json& l : antwoord["labels"]) uit += (uit.empty() ? "" : "|") + l["naam"].get<std::string>();
        return uit;
    };
    // One default recoloured: the user has made the list their own, in their language.
    const Json lijst = ok("agenda_instellingen", Json::object());
    EXPECT_EQ(namen(lijst).substr(0, 19), "Belangrijk|Zakelijk");
    ok("agenda_label_opslaan", {{"id", 2}, {"naam", "Zakelijk"}, {"kleur", "#000000"}});
    EXPECT_EQ(namen(ok("agenda_instellingen", Json::object(), "de")).substr(0, 19), "Belangrijk|Zakelijk");
}

TEST_F(AgendaInstellingen, LabelNaamEnKleur) {
    // A name of only spaces and tabs counts as empty.
    EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", "  \t "}, {"kleur", "#abc"}}), "Geef het label een naam");
    const Json nieuw = ok("agenda_label_opslaan", {{"naam", " Klant\tbezoek  ter plaatse "}, {"kleur", " #12Ab3F "}});
    // Tabs and runs of spaces inside the name become one space, the ends are trimmed, and the
    // colour is stored in lower case.
    EXPECT_EQ(nieuw["labels"][10], (Json{{"id", 11}, {"naam", "Klant bezoek ter plaatse"}, {"kleur", "#12ab3f"}, {"aantal", 0}}));
    // The short form doubles each digit, so #ABC becomes #aabbcc.
    EXPECT_EQ(ok("agenda_label_opslaan", {{"id", 11}, {"naam", "Bezoek"}, {"kleur", "#ABC"}})["labels"][10]["kleur"], "#aabbcc");
    // Refused in turn: no leading #, four digits, a letter that is not hexadecimal, null, and a
    // number.
    for (const Json& kleur : {Json("abc"), Json("#abcd"), Json("#12345g"), Json(nullptr), Json(7)})
        EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", "X"}, {"kleur", kleur}}), "Kies een kleur voor het label") << kleur;
    std::string veertig;
    // Each of these letters takes two bytes in UTF-8. Forty of them are 80 bytes and must still
    // pass, so the limit counts characters; one more letter makes 41 and is refused.
    for (int i = 0; i < 40; ++i) veertig += "\u00e9";
    EXPECT_EQ(ok("agenda_label_opslaan", {{"naam", veertig}, {"kleur", "#000000"}})["labels"][11]["naam"], veertig);
    EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", veertig + "e"}, {"kleur", "#000000"}}),
              "De naam van een label is hooguit 40 tekens");
}

TEST_F(AgendaInstellingen, NamenUniekZonderHoofdletters) {
    EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", "belangrijk"}, {"kleur", "#000000"}}), "Er is al een label \"belangrijk\"");
    EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", "ZAKELIJK"}, {"kleur", "#000000"}}, "de"),
              "Es gibt bereits ein Label \u201eZAKELIJK\u201c");
    // Its own name in another case is a rename.
    EXPECT_EQ(ok("agenda_label_opslaan", {{"id", 1}, {"naam", "belangrijk"}, {"kleur", "#fc9684"}})["labels"][0]["naam"],
              "belangrijk");
    // Accented letters differ in case as far as the database sees.
    ok("agenda_label_opslaan", {{"naam", "\u00e9t\u00e9"}, {"kleur", "#000000"}});
    // Succeeds because SQLite's own case folding covers only the letters A to Z.
    ok("agenda_label_opslaan", {{"naam", "\u00c9t\u00e9"}, {"kleur", "#000000"}});
    // A label deleted meanwhile.
    ok("agenda_label_verwijderen", {{"id", 5}});
    // Saving with an id that is gone must not quietly create a new label.
    EXPECT_EQ(fout("agenda_label_opslaan", {{"id", 5}, {"naam", "Terug"}, {"kleur", "#000000"}}),
              "Dit label bestaat niet meer (door een ander weggehaald?)");
}

TEST_F(AgendaInstellingen, HooguitVeertigLabels) {
    // Thirty labels on top of the ten defaults reach the limit exactly.
    for (int i = 11; i <= 40; ++i) ok("agenda_label_opslaan", {{"naam", "Label " + std::to_string(i)}, {"kleur", "#000000"}});
    EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", "Nog een"}, {"kleur", "#000000"}}), "Meer dan 40 labels kan niet");
    EXPECT_EQ(fout("agenda_label_opslaan", {{"naam", "Nog een"}, {"kleur", "#000000"}}, "en"),
              "More than 40 labels is not possible");
    // The limit holds for adding only; with 40 labels present an existing one can still be
    // changed.
    EXPECT_EQ(ok("agenda_label_opslaan", {{"id", 40}, {"naam", "Laatste"}, {"kleur", "#ffffff"}})["labels"].size(), 40u);
}

TEST_F(AgendaInstellingen, VolgordeEnVerwijderen) {
    // Only whole numbers of existing labels are placed. The text "2", 1.5 and the unknown 99 are
    // skipped without an error, and the labels not placed follow in their former order.
    const Json na = ok("agenda_labels_volgorde", {{"ids", {3, 1, "2", 1.5, 99}}});
    EXPECT_EQ(volgorde(na), (std::vector<std::int64_t>{3, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
    // Label 2 comes third either way; its high value shows that it was put behind the placed
    // labels and not placed by the text "2".
    EXPECT_EQ(test::db_waarde_in(a.db(), "SELECT Volgorde FROM agendalabels WHERE ID = 2"), "1000002");
    EXPECT_EQ(a.gemeld(), "Tester");
    // An empty list changes nothing in the order.
    EXPECT_EQ(volgorde(ok("agenda_labels_volgorde", {{"ids", Json::array()}})),
              (std::vector<std::int64_t>{3, 1, 2, 4, 5, 6, 7, 8, 9, 10}));

    test::AgendaDb e;
    for (int i = 0; i < 3; ++i) e.afspraak({{"start", 46372.5 + i}, {"label", 2}});
    test::AgendaArms b(std::move(e.db));
    auto voor = b.vraag("agenda_instellingen", Json::object());
    ASSERT_TRUE(voor);
    EXPECT_EQ((*voor)["labels"][1]["aantal"], 3);
    auto weg = b.vraag("agenda_label_verwijderen", {{"id", 2}});
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_EQ((*weg)["labels"].size(), 9u);
    // Deleting a label keeps its appointments and only clears their reference to it.
    EXPECT_EQ(test::db_waarde_in(b.db(), "SELECT COUNT(*) FROM calender WHERE LabelID IS NULL"), "3");
    // Deleting a label that does not exist succeeds, since the wanted state is already there; a
    // request without an id is refused.
    EXPECT_TRUE(b.vraag("agenda_label_verwijderen", {{"id", 77}}));
    auto zonder = b.vraag("agenda_label_verwijderen", Json::object());
    ASSERT_FALSE(zonder);
    EXPECT_EQ(zonder.error(), "id ontbreekt");
}

}  // namespace
}  // namespace vz
