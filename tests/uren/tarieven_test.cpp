// The hours settings, employees, customers' own rates and the rate a new entry is proposed.
#include <gtest/gtest.h>

#include "hulp.h"
#include "uren/tarieven.h"

namespace vz {
namespace {

using test::antwoord;
using Id = std::optional<std::int64_t>;

// The hourly and the mileage rate are looked up separately, each taking the first rate found in
// the order project, customer, employee, standard, with its source named beside it. In the first
// row project 1 has neither and customer 1 has only 0.3 per kilometre, so the hour falls through
// to the employee's 55 while the mileage stops at the customer.
TEST(UrenTarief, VanProjectKlantMedewerkerOfStandaard) {
    test::UrenDb u;
    u.project(1);                   // no rates of its own
    // If the lookup took 0 for missing instead of testing for null, the second row would propose
    // the employee's 55.
    u.project(2, 0, nullptr);       // a rate of 0 is a rate
    u.project(3, nullptr, 0.5);     // only a mileage rate
    u.medewerker(1, "Els", 55);     // only an hourly rate
    ASSERT_TRUE(u.db.exec("INSERT INTO klanttarieven (KlantID, KmTarief) VALUES (1, 0.3)"));
    struct Geval {
        Id klant, project, medewerker;
        Json verwacht;
    } gevallen[] = {
        {1, 1, 1, {{"uur", 55}, {"uurBron", "medewerker"}, {"km", 0.3}, {"kmBron", "klant"}}},
        {1, 2, 1, {{"uur", 0}, {"uurBron", "project"}, {"km", 0.3}, {"kmBron", "klant"}}},
        {1, 3, {}, {{"uur", 65}, {"uurBron", "standaard"}, {"km", 0.5}, {"kmBron", "project"}}},
        {{}, {}, {}, {{"uur", 65}, {"uurBron", "standaard"}, {"km", 0.23}, {"kmBron", "standaard"}}},
        // Ids that name nothing count as absent.
        {99, 99, 99, {{"uur", 65}, {"uurBron", "standaard"}, {"km", 0.23}, {"kmBron", "standaard"}}},
        {2, {}, 1, {{"uur", 55}, {"uurBron", "medewerker"}, {"km", 0.23}, {"kmBron", "standaard"}}},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(antwoord([&] { return uren_tarief(u.db, g.klant, g.project, g.medewerker); }), g.verwacht)
            << g.verwacht;
}

TEST(UrenInstellingen, OpslaanEnWeigeren) {
    test::UrenDb u;
    // Only product 7 is added. The save below also names product 8, which is stored as NULL
    // without the save being refused.
    u.t.rij("producten", {{"ProductID", 7}, {"ProductCode", "U"}, {"Omschrijving", "Uren"}});
    // Lays the given fields over two valid rates, so a case can replace a rate or send it as null
    // but can't leave it out.
    auto opslaan = [&](Json extra) {
        Json a{{"uurTarief", 70}, {"kmTarief", 0.25}};
        for (auto& [k, v] : extra.items()) a[k] = v;
        return antwoord([&] { return uren_instellingen_opslaan(u.db, a); });
    };
    const std::string rij = "SELECT UurTarief, KmTarief, BtwPercentage, UrenProductID, RittenProductID, Afronden, "
                            "Groeperen, VertrekAdres FROM urenconfig";
    ASSERT_EQ(opslaan({{"btw", 9}, {"afronden", 15}, {"groeperen", " dag "}, {"urenProduct", 7}, {"rittenProduct", 8},
                       {"vertrekAdres", "  Markt 1, Gouda "}}),
              true);
    EXPECT_EQ(u.rij(rij), Json({{"UurTarief", 70.0}, {"KmTarief", 0.25}, {"BtwPercentage", 9.0}, {"UrenProductID", 7},
                                {"RittenProductID", nullptr}, {"Afronden", 15}, {"Groeperen", "dag"},
                                {"VertrekAdres", "Markt 1, Gouda"}}));
    // Without btw, afronden and groeperen: the standard VAT, 1 and per entry; "Dag" and "week" are no grouping.
    for (const Json& g : {Json("Dag"), Json("week"), Json(nullptr)}) {
        // A save replaces all the settings: the 9, 15 and dag from before are gone. The VAT sent
        // as the text "21" counts as not given, whereas the number 101 further down is refused.
        ASSERT_EQ(opslaan({{"btw", "21"}, {"groeperen", g}}), true);
        EXPECT_EQ(u.tekst("SELECT quote(BtwPercentage) || Afronden || Groeperen FROM urenconfig"), "NULL1regel");
    }
    // Taken after the last accepted save. Comparing the whole row with it after a refusal catches
    // a save that writes before it has checked everything, for example an hourly rate of -1.
    const Json voor = u.rij(rij);
    const std::string ongeldig = "Een instelling heeft een ongeldige waarde.";
    const std::string tarieven = "Vul een geldig uur- en kilometertarief in.";
    struct Geval {
        Json args;
        std::string melding;
    } gevallen[] = {
        {{{"btw", 101}}, ongeldig},
        {{{"afronden", 7}}, ongeldig},
        {{{"uurTarief", -1}}, tarieven},
        {{{"kmTarief", nullptr}}, tarieven},
        {{{"uurTarief", "70"}}, tarieven},
        {{{"vertrekAdres", std::string(201, 'a')}}, "Tekst te lang (hooguit 200 tekens)."},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(opslaan(g.args), g.melding) << g.args;
        EXPECT_EQ(u.rij(rij), voor) << g.args;
    }
    // Built by hand because opslaan fills in both rates. A missing rate gets the same message as a
    // null one.
    Json zonder_km{{"uurTarief", 70}};
    EXPECT_EQ(antwoord([&] { return uren_instellingen_opslaan(u.db, zonder_km); }), tarieven);
    // 200 characters after trimming are allowed.
    EXPECT_EQ(opslaan({{"vertrekAdres", " " + std::string(200, 'a') + " "}}), true);
    Json fout_btw{{"uurTarief", 70}, {"kmTarief", 0.25}, {"btw", 101}};
    EXPECT_EQ(antwoord([&] { return uren_instellingen_opslaan(u.db, fout_btw); }, EN), "A setting has an invalid value.");
}

TEST(UrenMedewerker, OpslaanHernoemenEnVerwijderen) {
    test::UrenDb u;
    auto opslaan = [&](const Json& a) { return antwoord([&] { return medewerker_opslaan(u.db, a); }); };
    auto els = opslaan({{"naam", " Els "}, {"uurTarief", 55}, {"kmTarief", nullptr}});
    ASSERT_TRUE(els.is_object()) << els;
    const auto id = els["id"].get<std::int64_t>();
    EXPECT_EQ(u.rij("SELECT Naam, UurTarief, KmTarief, IsActief FROM medewerkers WHERE ID = " + std::to_string(id)),
              Json({{"Naam", "Els"}, {"UurTarief", 55.0}, {"KmTarief", nullptr}, {"IsActief", 1}}));
    // Names are compared without regard to case, so ELS clashes with the stored Els. The name of
    // 81 characters is one over the limit.
    struct Geval {
        Json args;
        Json verwacht;
    } gevallen[] = {
        {{{"naam", "ELS"}}, "Die naam bestaat al."},
        {{{"naam", "   "}}, "Vul een naam in."},
        {{{"naam", std::string(81, 'x')}}, "Tekst te lang (hooguit 80 tekens)."},
        {{{"naam", "Piet"}, {"uurTarief", "55"}}, "Een tarief moet een bedrag van 0 of meer zijn."},
        {{{"naam", "Piet"}, {"kmTarief", -0.1}}, "Een tarief moet een bedrag van 0 of meer zijn."},
        // An id that names no employee saves nothing and says so.
        {{{"id", 999}, {"naam", "Piet"}}, "Deze medewerker bestaat niet (meer)."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(opslaan(g.args), g.verwacht) << g.args;
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM medewerkers"), "1");
    // Renamed in capitals only, and switched off: the same employee.
    EXPECT_EQ(opslaan({{"id", id}, {"naam", "ELS"}, {"actief", false}}), Json({{"id", id}}));
    // Saving replaces the whole record: the 55 set earlier becomes NULL because this call left out
    // uurTarief. The check for a double name also has to skip the employee itself, or ELS would
    // clash with its own Els.
    EXPECT_EQ(u.tekst("SELECT Naam || IsActief || quote(UurTarief) FROM medewerkers"), "ELS0NULL");
    Json weg{{"id", 999}, {"naam", "Piet"}};
    EXPECT_EQ(antwoord([&] { return medewerker_opslaan(u.db, weg); }, DE), "Diesen Mitarbeiter gibt es nicht (mehr).");

    // One trip is enough to keep the employee.
    u.sql("INSERT INTO ritten (Datum, MedewerkerID, Kilometers) VALUES ('2024-03-05', " + std::to_string(id) + ", 10)");
    EXPECT_EQ(antwoord([&] { return medewerker_verwijderen(u.db, id); }),
              "Deze medewerker heeft uren of ritten. Zet hem op niet actief in plaats van verwijderen.");
    u.sql("DELETE FROM ritten");
    // A running timer doesn't hold the employee back as a trip does: the delete succeeds and the
    // timer stays, with its MedewerkerID set to NULL.
    u.sql("INSERT INTO urentimers (Eigenaar, Start, MedewerkerID) VALUES ('PC1', '2024-03-05 09:00:00', " +
          std::to_string(id) + ")");
    EXPECT_EQ(antwoord([&] { return medewerker_verwijderen(u.db, id); }), true);
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM medewerkers"), "0");
    EXPECT_EQ(u.tekst("SELECT quote(MedewerkerID) FROM urentimers"), "NULL");
    // The id is gone by now; deleting it again still answers true.
    EXPECT_EQ(antwoord([&] { return medewerker_verwijderen(u.db, id); }), true);
}

TEST(UrenKlanttarief, OpslaanVervangenEnWeg) {
    test::UrenDb u;
    auto opslaan = [&](const Json& a) { return antwoord([&] { return klanttarief_opslaan(u.db, a); }); };
    const std::string rij = "SELECT quote(UurTarief) || '/' || quote(KmTarief) FROM klanttarieven WHERE KlantID = 1";
    EXPECT_EQ(opslaan({{"klantId", 1}, {"uurTarief", 80}, {"kmTarief", 0.3}}), true);
    EXPECT_EQ(u.tekst(rij), "80.0/0.3");
    // Both are replaced: a rate left out becomes null.
    EXPECT_EQ(opslaan({{"klantId", 1}, {"kmTarief", 0.4}}), true);
    EXPECT_EQ(u.tekst(rij), "NULL/0.4");
    // With both rates null there is nothing to keep, so the row is removed rather than stored
    // empty; <geen> is what tekst gives here for no row.
    EXPECT_EQ(opslaan({{"klantId", 1}, {"uurTarief", nullptr}}), true);
    EXPECT_EQ(u.tekst(rij), "<geen>");
    EXPECT_EQ(opslaan({{"klantId", 2}}), true);
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM klanttarieven"), "0");
    // Only a whole number above 0, sent as a number, passes as a customer id: 2.5 isn't cut to 2
    // and "1" isn't converted.
    for (const Json& k : {Json(0), Json(-3), Json(2.5), Json("1"), Json(nullptr)})
        EXPECT_EQ(opslaan({{"klantId", k}, {"uurTarief", 80}}), "Kies eerst een klant.") << k;
    EXPECT_EQ(opslaan({{"klantId", 1}, {"uurTarief", true}}), "Een tarief moet een bedrag van 0 of meer zijn.");
    // Customer 99 passes the id check and is stopped only by the foreign key, so the answer
    // carries SQLite's own text after the prefix.
    EXPECT_EQ(opslaan({{"klantId", 99}, {"uurTarief", 80}}), "Uren en ritten: FOREIGN KEY constraint failed");
    // Deleting the customer takes its rates along.
    EXPECT_EQ(opslaan({{"klantId", 2}, {"uurTarief", 80}}), true);
    // Customer 1's row went earlier and the refused saves added none, so customer 2's is the only
    // row left and a count of 0 proves that it went too.
    u.sql("DELETE FROM klanten WHERE KlantID = 2");
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM klanttarieven"), "0");
}

}  // namespace
}  // namespace vz
