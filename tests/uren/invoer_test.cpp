// Hours entries and trips: what is stored for what the screen sends, the refusals, and the
// invoiced state that only a release or the invoice's own removal ends.
#include <gtest/gtest.h>

#include "hulp.h"
#include "uren/invoer.h"
#include "uren/uren.h"

namespace vz {
namespace {

using test::antwoord;

Json uur(const Json& extra) {
    Json a{{"datum", "2024-03-05"}, {"klantId", 1}};
    for (auto& [k, v] : extra.items()) a[k] = v;
    return a;
}

TEST(UurOpslaan, WatWordtOpgeslagen) {
    test::UrenDb u;
    u.locatie(10, 1);
    u.locatie(20, 2);
    const std::string tijd = "Vul een tijd in (bijvoorbeeld 2,5 of 2:30 of 9:00-11:30).";
    const std::string datum = "Vul een geldige datum in.";
    struct Geval {
        Json args;
        Json verwacht;  // the stored row, or the message
    } gevallen[] = {
        {uur({{"minuten", 90}, {"begin", "09:00"}, {"eind", "12:00"}}),
         {{"Begin", "09:00"}, {"Eind", "12:00"}, {"Minuten", 90}}},
        {uur({{"begin", "22:00"}, {"eind", "02:00"}}), {{"Begin", "22:00"}, {"Eind", "02:00"}, {"Minuten", 240}}},
        {uur({{"begin", "9:00"}, {"eind", "09:00"}}), {{"Begin", "09:00"}, {"Eind", "09:00"}, {"Minuten", 1440}}},
        {uur({{"begin", " 9:5 "}, {"minuten", 30}}), {{"Begin", "09:05"}, {"Eind", nullptr}, {"Minuten", 30}}},
        // 90.0 is not a whole number: begin and end decide.
        {uur({{"minuten", 90.0}, {"begin", "09:00"}, {"eind", "09:45"}}),
         {{"Begin", "09:00"}, {"Eind", "09:45"}, {"Minuten", 45}}},
        {uur({{"minuten", 1440}}), {{"Begin", nullptr}, {"Eind", nullptr}, {"Minuten", 1440}}},
        {uur({{"minuten", 1441}}), "Meer dan 24 uur op één dag kan niet."},
        {uur({{"minuten", 0}}), tijd},
        {uur({{"minuten", -5}}), tijd},
        {uur({{"begin", "9:00"}}), tijd},
        {uur({{"begin", "25:00"}, {"eind", "26:00"}}), "“25:00” is geen tijd (uu:mm)."},
        {uur({{"begin", "9:00"}, {"eind", "9:30:00"}}), "“9:30:00” is geen tijd (uu:mm)."},
        {uur({{"datum", "2024-02-30"}, {"minuten", 60}}), datum},
        {uur({{"datum", "2024-2-3"}, {"minuten", 60}}), datum},
        {uur({{"datum", "24-02-2024"}, {"minuten", 60}}), datum},
        {uur({{"datum", nullptr}, {"minuten", 60}}), datum},
        {uur({{"minuten", 60}, {"tarief", -1}}), "Een tarief kan niet negatief zijn."},
        {uur({{"minuten", 60}, {"klantId", 9}}), "Deze klant bestaat niet (meer)."},
        {uur({{"minuten", 60}, {"projectId", 9}}), "Dit project bestaat niet (meer)."},
        {uur({{"minuten", 60}, {"medewerkerId", 9}}), "Deze medewerker bestaat niet (meer)."},
        {uur({{"minuten", 60}, {"omschrijving", std::string(513, 'x')}}), "Tekst te lang (hooguit 512 tekens)."},
    };
    const std::string rij = "SELECT Begin, Eind, Minuten FROM uren WHERE ID = ";
    for (const auto& g : gevallen) {
        auto r = antwoord([&] { return uur_opslaan(u.db, g.args, "PC1", u.nu); });
        if (g.verwacht.is_string()) {
            EXPECT_EQ(r, g.verwacht) << g.args;
        } else {
            ASSERT_TRUE(r.is_object()) << g.args << ": " << r;
            EXPECT_EQ(r["nieuw"], true);
            EXPECT_EQ(u.rij(rij + r["id"].dump()), g.verwacht) << g.args;
        }
    }
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM uren"), "6");
    // The same refusals in the other languages.
    Json te_lang = uur({{"minuten", 1441}});
    EXPECT_EQ(antwoord([&] { return uur_opslaan(u.db, te_lang, "PC1", u.nu); }, EN),
              "More than 24 hours on one day is not possible.");
    Json geen_tijd = uur({{"begin", "25:00"}});
    EXPECT_EQ(antwoord([&] { return uur_opslaan(u.db, geen_tijd, "PC1", u.nu); }, DE), "„25:00“ ist keine Uhrzeit (hh:mm).");

    // A location of another customer is dropped; a rate sent as a text is 0; 100 minutes at 65.
    Json a = uur({{"minuten", 100}, {"locatieId", 20}, {"tarief", "65"}, {"omschrijving", " Schilderen "}});
    auto r = antwoord([&] { return uur_opslaan(u.db, a, "PC1", u.nu); });
    ASSERT_TRUE(r.is_object()) << r;
    const std::string id = r["id"].dump();
    EXPECT_EQ(u.rij("SELECT KlantID, LocatieID, Tarief, Omschrijving, IsDeclarabel, GewijzigdOp, GewijzigdDoor FROM uren "
                    "WHERE ID = " + id),
              Json({{"KlantID", 1}, {"LocatieID", nullptr}, {"Tarief", 0.0}, {"Omschrijving", "Schilderen"},
                    {"IsDeclarabel", 1}, {"GewijzigdOp", "2024-03-05 10:00:00"}, {"GewijzigdDoor", "PC1"}}));
    a = uur({{"id", r["id"]}, {"minuten", 100}, {"locatieId", 10}, {"tarief", 65}, {"declarabel", false}});
    EXPECT_EQ(antwoord([&] { return uur_opslaan(u.db, a, "PC2", u.nu + 60); }), Json({{"id", r["id"]}, {"nieuw", false}}));
    EXPECT_EQ(u.rij("SELECT LocatieID, Uren, Bedrag, IsDeclarabel, GewijzigdOp, GewijzigdDoor FROM uren WHERE ID = " + id),
              Json({{"LocatieID", 10}, {"Uren", 1.6667}, {"Bedrag", 108.34}, {"IsDeclarabel", 0},
                    {"GewijzigdOp", "2024-03-05 10:01:00"}, {"GewijzigdDoor", "PC2"}}));
    // Without a customer a location is always dropped; an entry that is gone cannot change.
    a = uur({{"klantId", 0}, {"locatieId", 10}, {"minuten", 5}});
    r = antwoord([&] { return uur_opslaan(u.db, a, "PC1", u.nu); });
    EXPECT_EQ(u.rij("SELECT KlantID, LocatieID FROM uren WHERE ID = " + r["id"].dump()),
              Json({{"KlantID", nullptr}, {"LocatieID", nullptr}}));
    a = uur({{"id", 999}, {"minuten", 5}});
    EXPECT_EQ(antwoord([&] { return uur_opslaan(u.db, a, "PC1", u.nu); }), "Deze regel bestaat niet (meer).");
}

Json rit(const Json& extra) {
    Json a{{"datum", "2024-03-05"}, {"klantId", 1}};
    for (auto& [k, v] : extra.items()) a[k] = v;
    return a;
}

TEST(RitOpslaan, KilometersEnZakelijkDeel) {
    test::UrenDb u;
    const std::string geen_km = "Vul de kilometers in (of de begin- en eindstand).";
    struct Geval {
        Json args;
        Json verwacht;
    } gevallen[] = {
        {rit({{"beginStand", 1000}, {"eindStand", 1080}, {"retour", true}}),
         {{"Kilometers", 80.0}, {"BeginStand", 1000}, {"EindStand", 1080}, {"IsRetour", 1}}},
        {rit({{"afstand", 40}, {"retour", true}}),
         {{"Kilometers", 80.0}, {"BeginStand", nullptr}, {"EindStand", nullptr}, {"IsRetour", 1}}},
        {rit({{"kilometers", 40}, {"retour", true}}),
         {{"Kilometers", 40.0}, {"BeginStand", nullptr}, {"EindStand", nullptr}, {"IsRetour", 1}}},
        // Equal readings decide nothing but are kept.
        {rit({{"beginStand", 1000}, {"eindStand", 1000}, {"afstand", 12}}),
         {{"Kilometers", 12.0}, {"BeginStand", 1000}, {"EindStand", 1000}, {"IsRetour", 0}}},
        // A reading with a fraction is no reading.
        {rit({{"beginStand", 10.5}, {"kilometers", 7.5}}),
         {{"Kilometers", 7.5}, {"BeginStand", nullptr}, {"EindStand", nullptr}, {"IsRetour", 0}}},
        {rit({{"beginStand", 1080}, {"eindStand", 1000}}), "De eindstand is lager dan de beginstand."},
        {rit({{"beginStand", -1}, {"kilometers", 5}}), "Een kilometerstand kan niet negatief zijn."},
        {rit({{"afstand", -5}}), geen_km},
        {rit({{"kilometers", 0}}), geen_km},
        {rit({}), geen_km},
        {rit({{"kilometers", 20}, {"priveKm", 30}}), "Er zijn meer privékilometers dan gereden kilometers."},
        {rit({{"kilometers", 20}, {"priveKm", 30}, {"zakelijk", false}}),
         "Er zijn meer privékilometers dan gereden kilometers."},
        {rit({{"kilometers", 20}, {"kmTarief", -0.1}}), "Een tarief kan niet negatief zijn."},
        {rit({{"kilometers", 20}, {"kenteken", std::string(21, 'K')}}), "Tekst te lang (hooguit 20 tekens)."},
        {rit({{"kilometers", 20}, {"van", std::string(201, 'v')}}), "Tekst te lang (hooguit 200 tekens)."},
    };
    for (const auto& g : gevallen) {
        auto r = antwoord([&] { return rit_opslaan(u.db, g.args, "PC1", u.nu); });
        if (g.verwacht.is_string()) {
            EXPECT_EQ(r, g.verwacht) << g.args;
        } else {
            ASSERT_TRUE(r.is_object()) << g.args << ": " << r;
            EXPECT_EQ(u.rij("SELECT Kilometers, BeginStand, EindStand, IsRetour FROM ritten WHERE ID = " + r["id"].dump()),
                      g.verwacht)
                << g.args;
        }
    }
    EXPECT_EQ(antwoord([&] { return rit_opslaan(u.db, rit({{"afstand", 0}}), "PC1", u.nu); }, EN),
              "Enter the kilometres (or the start and final readings).");

    const std::string rij = "SELECT Kilometers, PriveKilometers, ZakelijkeKm, Bedrag, IsDeclarabel, Kenteken FROM ritten "
                            "WHERE ID = ";
    auto r = antwoord([&] {
        return rit_opslaan(u.db, rit({{"afstand", 50}, {"retour", true}, {"priveKm", 10}, {"kmTarief", 0.23},
                                      {"kenteken", " ab-12-cd "}}),
                           "PC1", u.nu);
    });
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(u.rij(rij + r["id"].dump()), Json({{"Kilometers", 100.0}, {"PriveKilometers", 10.0}, {"ZakelijkeKm", 90.0},
                                                 {"Bedrag", 20.7}, {"IsDeclarabel", 1}, {"Kenteken", "AB-12-CD"}}));
    // A private trip is never billable and has no private part of its own.
    r = antwoord([&] {
        return rit_opslaan(u.db, rit({{"kilometers", 30}, {"zakelijk", false}, {"declarabel", true}, {"priveKm", 5},
                                      {"kmTarief", 0.23}}),
                           "PC1", u.nu);
    });
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(u.rij(rij + r["id"].dump()), Json({{"Kilometers", 30.0}, {"PriveKilometers", 0.0}, {"ZakelijkeKm", 0.0},
                                                 {"Bedrag", 0.0}, {"IsDeclarabel", 0}, {"Kenteken", ""}}));
    // A change keeps the id.
    EXPECT_EQ(antwoord([&] { return rit_opslaan(u.db, rit({{"id", r["id"]}, {"kilometers", 31}}), "PC1", u.nu); }),
              Json({{"id", r["id"]}, {"nieuw", false}}));
}

TEST(UrenGefactureerd, AlleenVrijgevenOfVanDeFactuurHalen) {
    test::UrenDb u;
    u.t.rij("cards", {{"CardsHandle", 50}, {"CardType", 0}, {"KlantID", 1}});
    u.t.rij("cardlines", {{"UniquePK", 500}, {"CardsHandle", 50}, {"SortOrder", 1}});
    u.t.rij("cardlines", {{"UniquePK", 501}, {"CardsHandle", 50}, {"SortOrder", 2}});
    auto nieuw = [&](const Json& extra) {
        Json a = uur({{"minuten", 60}});
        if (extra.is_object()) a.update(extra);
        auto r = antwoord([&] { return uur_opslaan(u.db, a, "PC1", u.nu); });
        return r["id"].get<std::int64_t>();
    };
    const auto a = nieuw({}), b = nieuw({}), c = nieuw({}), vrij = nieuw({}), niet = nieuw({{"declarabel", false}});
    auto op_factuur = [&](std::int64_t id, int regel) {
        u.sql("UPDATE uren SET IsGefactureerd = 1, CardsHandle = 50, CardLineID = " + std::to_string(regel) +
              " WHERE ID = " + std::to_string(id));
    };
    op_factuur(a, 500);
    op_factuur(b, 500);
    op_factuur(c, 501);
    const std::string gefactureerd =
        "Deze regel is al gefactureerd en kan niet meer gewijzigd worden. Haal hem eerst van de factuur (of geef hem "
        "vrij).";
    EXPECT_EQ(antwoord([&] { return uur_opslaan(u.db, uur({{"id", a}, {"minuten", 30}}), "PC1", u.nu); }), gefactureerd);
    // One invoiced id among the chosen: none is deleted.
    EXPECT_EQ(antwoord([&] { return uren_verwijderen(u.db, {{"soort", "uur"}, {"ids", {vrij, a}}}); }), gefactureerd);
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM uren"), "5");
    // Texts and fractions are no ids; "Uren" with a capital is no kind.
    EXPECT_EQ(antwoord([&] { return uren_verwijderen(u.db, {{"soort", "uren"}, {"ids", {"1", 2.5}}}); }),
              Json({{"verwijderd", 0}}));
    EXPECT_EQ(antwoord([&] { return uren_verwijderen(u.db, {{"soort", "Uren"}, {"ids", {vrij}}}); }, EN),
              "soort: uur of rit");
    EXPECT_EQ(antwoord([&] { return uren_markeren(u.db, {{"soort", "Uren"}, {"ids", {vrij}}}, "PC1", u.nu); }),
              "soort: uur of rit");

    // Marking by hand: only billable entries not yet invoiced.
    EXPECT_EQ(antwoord([&] { return uren_markeren(u.db, {{"soort", "uur"}, {"ids", {vrij, niet, a}}}, "PC2", u.nu); }),
              Json({{"gewijzigd", 1}}));
    EXPECT_EQ(u.rij("SELECT IsGefactureerd, CardsHandle, GewijzigdDoor FROM uren WHERE ID = " + std::to_string(vrij)),
              Json({{"IsGefactureerd", 1}, {"CardsHandle", nullptr}, {"GewijzigdDoor", "PC2"}}));
    // Releasing an entry on an invoice frees it; the invoice line stays.
    EXPECT_EQ(antwoord([&] {
                  return uren_markeren(u.db, {{"soort", "uren"}, {"ids", {b}}, {"gefactureerd", false}}, "PC1", u.nu);
              }),
              Json({{"gewijzigd", 1}}));
    EXPECT_EQ(u.rij("SELECT IsGefactureerd, CardsHandle, CardLineID FROM uren WHERE ID = " + std::to_string(b)),
              Json({{"IsGefactureerd", 0}, {"CardsHandle", nullptr}, {"CardLineID", nullptr}}));
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM cardlines WHERE UniquePK = 500"), "1");
    EXPECT_EQ(antwoord([&] { return uur_opslaan(u.db, uur({{"id", b}, {"minuten", 30}}), "PC1", u.nu); }),
              Json({{"id", b}, {"nieuw", false}}));
    // Deleting an invoice line frees its entries by the trigger alone; the other line's stay.
    u.sql("DELETE FROM cardlines WHERE UniquePK = 500");
    EXPECT_EQ(u.rij("SELECT IsGefactureerd, CardsHandle, CardLineID FROM uren WHERE ID = " + std::to_string(a)),
              Json({{"IsGefactureerd", 0}, {"CardsHandle", nullptr}, {"CardLineID", nullptr}}));
    EXPECT_EQ(u.tekst("SELECT IsGefactureerd || CardsHandle FROM uren WHERE ID = " + std::to_string(c)), "150");
    // The entry marked by hand has no invoice for a trigger to take away.
    u.sql("DELETE FROM cards WHERE CardsHandle = 50");
    EXPECT_EQ(u.tekst("SELECT IsGefactureerd FROM uren WHERE ID = " + std::to_string(vrij)), "1");
    EXPECT_EQ(u.tekst("SELECT IsGefactureerd || quote(CardsHandle) FROM uren WHERE ID = " + std::to_string(c)), "0NULL");

    EXPECT_EQ(antwoord([&] { return uren_verwijderen(u.db, {{"soort", "uur"}, {"ids", {a, b, c, 999}}}); }),
              "Deze regel bestaat niet (meer).");
    EXPECT_EQ(antwoord([&] { return uren_verwijderen(u.db, {{"soort", "uur"}, {"ids", {a, b, c}}}); }),
              Json({{"verwijderd", 3}}));
    // Trips keep their own table.
    auto r = antwoord([&] { return rit_opslaan(u.db, rit({{"kilometers", 12}}), "PC1", u.nu); });
    EXPECT_EQ(antwoord([&] { return uren_markeren(u.db, {{"soort", "rit"}, {"ids", Json::array({r["id"]})}}, "PC1", u.nu); }),
              Json({{"gewijzigd", 1}}));
    EXPECT_EQ(antwoord([&] { return rit_opslaan(u.db, rit({{"id", r["id"]}, {"kilometers", 13}}), "PC1", u.nu); }),
              gefactureerd);
    EXPECT_EQ(antwoord([&] { return uren_verwijderen(u.db, {{"soort", "ritten"}, {"ids", Json::array({r["id"]})}}); }), gefactureerd);
}

TEST(UrenLezers, TijdEnTekst) {
    struct Geval {
        std::string tekst;
        std::optional<int> minuten;
    } gevallen[] = {{"9:00", 540},  {"9:5", 545},       {"09:05", 545},       {" 09 : 05 ", 545}, {"+9:05", 545},
                    {"0:00", 0},    {"23:59", 1439},    {"24:00", {}},        {"9", {}},          {"9.30", {}},
                    {"9:60", {}},   {"9:30:00", {}},    {":30", {}},          {"9:", {}},         {"-1:00", {}},
                    {"9:-0", 540},  {"99999999:00", {}}, {"", {}}};
    for (const auto& g : gevallen) EXPECT_EQ(tijd_lezen(g.tekst), g.minuten) << g.tekst;
    EXPECT_EQ(tijd_tekst(545), "09:05");
    EXPECT_EQ(tijd_tekst(0), "00:00");
    EXPECT_EQ(tijd_tekst(1439), "23:59");
    // Characters, not bytes, are counted; Unicode white space is trimmed.
    const Json a{{"t", "\u00a0" + std::string(4, 'a') + "é\u2003"}};
    EXPECT_EQ(antwoord([&] { return uren_tekst_arg(a, "t", 5); }), "aaaaé");
    EXPECT_EQ(antwoord([&] { return uren_tekst_arg(a, "t", 4); }, DE), "Text zu lang (höchstens 4 Zeichen).");
    EXPECT_EQ(antwoord([&] { return uren_tekst_arg(Json{{"t", 12}}, "t", 4); }), "");
}

}  // namespace
}  // namespace vz
