// Invoicing hours and trips on a real new database: the invoice in creation, its lines and
// totals, the marking of every entry on its line, the refusals that leave nothing behind, and
// what discarding or changing the invoice does to the entries.
#include <optional>

#include <gtest/gtest.h>

#include "hulp.h"
#include "kern/tabel.h"
#include "uren/factureren.h"
#include "uren/lijsten.h"
#include "verkoop/berekening.h"
#include "verkoop/factuur_wissen.h"

namespace vz {
namespace {

using test::antwoord;

struct Facturen : test::UrenDb {
    Facturen() {
        sql("DELETE FROM company");
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"LandID", 146}});
        project(3);
        project(4);
    }
    std::int64_t uur(std::int64_t klant, const std::string& datum, std::int64_t minuten, double tarief = 65,
                     const Json& project = nullptr, const std::string& oms = "") {
        EXPECT_TRUE(db.uitvoeren("INSERT INTO uren (Datum, Minuten, KlantID, Tarief, ProjectID, Omschrijving) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                 datum, minuten, klant, tarief, project.is_null() ? std::optional<std::int64_t>{}
                                                                                   : project.get<std::int64_t>(),
                                 oms));
        return db.laatste_id();
    }
    std::int64_t rit(std::int64_t klant, const std::string& datum, double km, double prive = 0) {
        EXPECT_TRUE(db.uitvoeren("INSERT INTO ritten (Datum, KlantID, Kilometers, PriveKilometers, KmTarief, VanAdres, "
                                 "NaarAdres) VALUES (?1, ?2, ?3, ?4, 0.23, 'Utrecht', 'Gouda')",
                                 datum, klant, km, prive));
        return db.laatste_id();
    }
    Json factureren(const Json& args, Taal taal = NL) {
        return antwoord([&] { return uren_factureren(db, args, "PC1", "sessie-1", nu); }, taal);
    }
    std::int64_t getal(const std::string& s) { return std::stoll(tekst(s)); }
    // The lines of an invoice as [text, quantity, price, unit, pct, excl].
    Json regels(std::int64_t handle) {
        auto s = db.prepare("SELECT Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, Eenheid, EenheidsBtwPercentage, "
                            "TotaalPrijsExclBTW FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder");
        s->bind(1, handle);
        Json uit = Json::array();
        while (*s->stap()) uit.push_back({s->tekst(0), s->getal(1), s->getal(2), s->tekst(3), s->getal(4), s->getal(5)});
        return uit;
    }
};

TEST(UrenFactureren, FactuurInDeMaakMetRegelsEnMarkering) {
    Facturen f;
    const auto a = f.uur(1, "2024-03-05", 100, 65, 3, "Schilderwerk");
    const auto b = f.uur(1, "2024-03-04", 60, 65, 3);
    const auto r = f.rit(1, "2024-03-05", 40, 10);
    f.sql("UPDATE ritten SET ProjectID = 3");
    const auto voor = f.getal("SELECT COUNT(*) FROM cards");
    auto uit = f.factureren({{"klantId", 1}, {"uren", {a, b, a}}, {"ritten", {r}}, {"groeperen", " regel "}});
    ASSERT_TRUE(uit.is_object()) << uit;
    const auto h = uit["cardsHandle"].get<std::int64_t>();
    EXPECT_EQ(uit["klantId"], 1);
    // An entry named twice is read and billed once.
    EXPECT_EQ(uit["uren"], 2);
    EXPECT_EQ(uit["ritten"], 1);
    EXPECT_EQ(uit["regels"], 3);
    EXPECT_EQ(f.getal("SELECT COUNT(*) FROM cards"), voor + 1);
    EXPECT_EQ(f.regels(h), Json::array({{"04-03-2024 – Verbouw 3 – Gewerkte uren", 1.0, 65.0, "uur", 21.0, 65.0},
                                       {"05-03-2024 – Verbouw 3 – Schilderwerk", 1.6667, 65.0, "uur", 21.0, 108.34},
                                       {"05-03-2024 – Verbouw 3 – Rit Utrecht → Gouda", 30.0, 0.23, "km", 21.0, 6.9}}));
    // Every entry points to its own line; the invoice is in creation for the session.
    EXPECT_EQ(f.tekst("SELECT group_concat(u.IsGefactureerd || ':' || (u.CardsHandle = " + std::to_string(h) +
                      ") || ':' || l.SortOrder || ':' || u.GewijzigdDoor, ',') FROM uren u JOIN cardlines l ON "
                      "l.UniquePK = u.CardLineID ORDER BY u.ID"),
              "1:1:2:PC1,1:1:1:PC1");
    EXPECT_EQ(f.tekst("SELECT l.SortOrder FROM ritten r JOIN cardlines l ON l.UniquePK = r.CardLineID"), "3");
    EXPECT_EQ(f.tekst("SELECT Sessie FROM cardsindemaak WHERE CardsHandle = " + std::to_string(h)), "sessie-1");
    EXPECT_EQ(f.tekst("SELECT ProjectID FROM cards WHERE CardsHandle = " + std::to_string(h)), "3") << "one project";
    EXPECT_EQ(f.tekst("SELECT TotaalBedragExclBTW FROM cards WHERE CardsHandle = " + std::to_string(h)), "180.24");

    // Discarded in the editor: the trigger frees every entry.
    auto open = [&] {
        auto o = antwoord([&] { return uren_open(f.db, 1); });
        return Json{o["uren"]["rows"].size(), o["ritten"]["rows"].size()};
    };
    EXPECT_EQ(open(), Json({0, 0}));
    ASSERT_TRUE(factuur_weggooien(f.db, h));
    EXPECT_EQ(open(), Json({2, 1}));
    EXPECT_EQ(f.tekst("SELECT COUNT(*) FROM uren WHERE IsGefactureerd = 1 OR CardLineID IS NOT NULL"), "0");

    // Invoiced again, saved (out of creation), and one line removed: only that line's entries are free.
    uit = f.factureren({{"klantId", 1}, {"uren", {a, b}}, {"ritten", {r}}, {"groeperen", "totaal"}});
    ASSERT_TRUE(uit.is_object()) << uit;
    const auto h2 = uit["cardsHandle"].get<std::int64_t>();
    EXPECT_EQ(f.regels(h2).size(), 2u);
    f.sql("DELETE FROM cardsindemaak");
    EXPECT_EQ(open(), Json({0, 0}));
    f.sql("DELETE FROM cardlines WHERE CardsHandle = " + std::to_string(h2) + " AND SortOrder = 2");
    EXPECT_EQ(open(), Json({0, 1}));
}

TEST(UrenFactureren, WeigeringLaatNietsAchter) {
    Facturen f;
    const auto a = f.uur(1, "2024-03-05", 60);
    const auto ander = f.uur(2, "2024-03-05", 60);
    const auto nul = f.uur(1, "2024-03-05", 0);
    const auto prive = f.rit(1, "2024-03-05", 10, 10);
    const auto gemarkeerd = f.uur(1, "2024-03-05", 60);
    f.sql("UPDATE uren SET IsGefactureerd = 1 WHERE ID = " + std::to_string(gemarkeerd));
    f.sql("UPDATE klanten SET LanguageID = 3 WHERE KlantID = 1");
    const std::string weg = "Een of meer gekozen regels zijn niet (meer) te factureren: al gefactureerd, niet "
                            "declarabel of van een andere klant. Vernieuw de lijst.";
    const auto cards = f.tekst("SELECT COUNT(*) || '/' || IFNULL(MAX(CardID), 0) FROM cards");
    struct Geval {
        Json args;
        std::string melding;
    } gevallen[] = {
        {{{"klantId", 1}, {"uren", {a, ander}}}, weg},
        {{{"klantId", 1}, {"uren", {a, nul}}}, weg},
        {{{"klantId", 1}, {"uren", {a}}, {"ritten", {prive}}}, weg},
        {{{"klantId", 1}, {"uren", {a, gemarkeerd}}}, weg},
        {{{"klantId", 1}, {"uren", {a, 999}}}, weg},
        {{{"klantId", 1}, {"uren", {"1", 2.5}}}, "Kies de uren of ritten die op de factuur komen."},
        {{{"klantId", 0}, {"uren", {a}}}, "Kies eerst een klant."},
        {{{"klantId", "1"}, {"uren", {a}}}, "Kies eerst een klant."},
        {{{"klantId", 1}, {"uren", {a}}, {"bedrijf", 9}}, "Dat bedrijf bestaat niet (meer)."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(f.factureren(g.args), g.melding) << g.args;
    EXPECT_EQ(f.tekst("SELECT COUNT(*) || '/' || IFNULL(MAX(CardID), 0) FROM cards"), cards) << "no invoice, no number";
    EXPECT_EQ(f.tekst("SELECT COUNT(*) FROM cardlines"), "0");
    EXPECT_EQ(f.tekst("SELECT COUNT(*) FROM cardsindemaak"), "0");
    EXPECT_EQ(f.tekst("SELECT COUNT(*) FROM uren WHERE IsGefactureerd = 1"), "1");
    // German lines for the German customer, in a Dutch request.
    auto uit = f.factureren({{"klantId", 1}, {"uren", {a}}, {"groeperen", "totaal"}});
    ASSERT_TRUE(uit.is_object()) << uit;
    EXPECT_EQ(f.regels(uit["cardsHandle"].get<std::int64_t>())[0][0], "Geleistete Stunden 05-03-2024");
    EXPECT_EQ(f.regels(uit["cardsHandle"].get<std::int64_t>())[0][3], "Std.");
    EXPECT_EQ(f.factureren({{"klantId", 1}, {"uren", {a}}}, EN),
              "One or more chosen entries can no longer be invoiced: already invoiced, not billable or of another "
              "customer. Refresh the list.");
}

TEST(UrenFactureren, BtwProductProjectEnKorting) {
    Facturen f;
    f.t.rij("producten", {{"ProductID", 7}, {"ProductCode", "UUR"}, {"Omschrijving", "Uurloon"}, {"Eenheid", " "},
                          {"BtwPercentage", 9}, {"IsDienst", 1}});
    f.t.rij("producten", {{"ProductID", 8}, {"ProductCode", "KM"}, {"Omschrijving", "Km"}, {"Eenheid", "kilometer"},
                          {"BtwPercentage", 0}, {"IsDienst", 0}});
    f.sql("UPDATE urenconfig SET UrenProductID = 7, RittenProductID = 8, Groeperen = 'totaal'");
    f.sql("UPDATE klanten SET StandaardKorting = 10, ProjectID = 4 WHERE KlantID = 1");
    const auto a = f.uur(1, "2024-03-05", 90, 65.5, 3);
    const auto b = f.uur(1, "2024-03-06", 45, 65.5);
    const auto r = f.rit(1, "2024-03-05", 12.345);
    auto uit = f.factureren({{"klantId", 1}, {"uren", {a, b}}, {"ritten", {r}}});
    ASSERT_TRUE(uit.is_object()) << uit;
    const auto h = uit["cardsHandle"].get<std::int64_t>();
    // Without a VAT setting each line takes its product's rate; a blank unit gives the language's.
    EXPECT_EQ(f.regels(h), Json::array({{"Gewerkte uren 05-03-2024 t/m 06-03-2024", 2.25, 65.5, "uur", 9.0, 147.38},
                                       {"Kilometers 05-03-2024", 12.35, 0.23, "kilometer", 0.0, 2.84}}));
    EXPECT_EQ(f.tekst("SELECT group_concat(ProductID || ProductCode || IsDienst) FROM cardlines WHERE CardsHandle = " +
                      std::to_string(h)),
              "7UUR1,8KM0");
    // A project and entries without one: the customer's own project stays.
    EXPECT_EQ(f.tekst("SELECT ProjectID FROM cards WHERE CardsHandle = " + std::to_string(h)), "4");
    // The discount reaches the stored totals, which are those of the totals engine.
    auto tot = document_totalen(f.db, h, VOORSCHOT_VRAAG);
    ASSERT_TRUE(tot && *tot);
    EXPECT_EQ(f.rij("SELECT TotaalBedragExclBTW, TotaalBedragInclBTW FROM cards WHERE CardsHandle = " + std::to_string(h)),
              Json({{"TotaalBedragExclBTW", (*tot)->excl}, {"TotaalBedragInclBTW", (*tot)->incl}}));
    EXPECT_NEAR((*tot)->excl, (147.38 + 2.84) * 0.9, 0.006);
    // With a VAT setting every line has it.
    f.sql("UPDATE urenconfig SET BtwPercentage = 21");
    const auto c = f.uur(1, "2024-03-07", 60);
    const auto d = f.rit(1, "2024-03-07", 10);
    uit = f.factureren({{"klantId", 1}, {"uren", {c}}, {"ritten", {d}}, {"groeperen", "Dag"}});
    ASSERT_TRUE(uit.is_object()) << uit;
    EXPECT_EQ(f.tekst("SELECT group_concat(EenheidsBtwPercentage) FROM cardlines WHERE CardsHandle = " +
                      uit["cardsHandle"].dump()),
              "21.0,21.0");
    EXPECT_EQ(f.regels(uit["cardsHandle"].get<std::int64_t>())[0][0], "Gewerkte uren 07-03-2024") << "Dag is no grouping: the setting's";
}

// Without a VAT setting and without a product a line takes the standard rate of the own
// companies, and 21 only when there is none: one table of cases over the company's country and
// the VAT table.
TEST(UrenFactureren, BtwZonderInstellingOfProduct) {
    struct Geval {
        const char* naam;
        std::optional<std::int64_t> land;  // the own company's country; none: no company
        const char* btw;                   // the VAT table afterwards
        double pct;
    };
    const Geval gevallen[] = {
        {"the own standard rate, not 21", 146, "UPDATE btw SET IsDefault = (BtwPercentage = 9)", 9},
        {"the German set without a standard row", 50, "UPDATE btw SET IsDefault = 0", 19},
        {"no company and no rates", std::nullopt, "DELETE FROM btw", 21},
    };
    for (const auto& g : gevallen) {
        Facturen f;
        if (g.land) f.sql("UPDATE company SET LandID = " + std::to_string(*g.land));
        else f.sql("DELETE FROM company");
        f.sql(g.btw);
        ASSERT_EQ(f.tekst("SELECT IFNULL(BtwPercentage, 'geen') || '/' || IFNULL(UrenProductID, 'geen') FROM urenconfig"), "geen/geen");
        const auto a = f.uur(1, "2024-03-05", 60);
        const auto r = f.rit(1, "2024-03-05", 10);
        auto uit = f.factureren({{"klantId", 1}, {"uren", {a}}, {"ritten", {r}}});
        ASSERT_TRUE(uit.is_object()) << g.naam << ": " << uit;
        const Json regels = f.regels(uit["cardsHandle"].get<std::int64_t>());
        ASSERT_EQ(regels.size(), 2u) << g.naam;
        for (const auto& regel : regels) EXPECT_EQ(regel[4], g.pct) << g.naam << ": " << regel;
    }
}

// The invoice carries a project only when all its entries share it; entries of two projects
// leave the customer's own default, or none.
TEST(UrenFactureren, PostenVanTweeProjecten) {
    Facturen f;
    f.project(5);
    f.sql("UPDATE klanten SET ProjectID = 4 WHERE KlantID = 1");
    const auto a = f.uur(1, "2024-03-05", 60, 65, 3);
    const auto b = f.uur(1, "2024-03-06", 30, 65, 5);
    auto uit = f.factureren({{"klantId", 1}, {"uren", {a, b}}});
    ASSERT_TRUE(uit.is_object()) << uit;
    EXPECT_EQ(f.tekst("SELECT IFNULL(ProjectID, 'geen') FROM cards WHERE CardsHandle = " + uit["cardsHandle"].dump()), "4");
    // The same for a customer without a default project: the document's "no project", -1.
    const auto c = f.uur(2, "2024-03-05", 60, 65, 3);
    const auto d = f.uur(2, "2024-03-06", 30, 65, 5);
    uit = f.factureren({{"klantId", 2}, {"uren", {c, d}}});
    ASSERT_TRUE(uit.is_object()) << uit;
    EXPECT_EQ(f.tekst("SELECT IFNULL(ProjectID, 'geen') FROM cards WHERE CardsHandle = " + uit["cardsHandle"].dump()), "-1");
    // One project for all: that one.
    const auto e = f.uur(2, "2024-03-07", 60, 65, 5);
    const auto g = f.uur(2, "2024-03-08", 60, 65, 5);
    uit = f.factureren({{"klantId", 2}, {"uren", {e, g}}});
    ASSERT_TRUE(uit.is_object()) << uit;
    EXPECT_EQ(f.tekst("SELECT IFNULL(ProjectID, 'geen') FROM cards WHERE CardsHandle = " + uit["cardsHandle"].dump()), "5");
}

}  // namespace
}  // namespace vz
