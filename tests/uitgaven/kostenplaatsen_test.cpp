// Cost centres: find or create from a typed name, saving with the duplicate rule, the list,
// and deleting or merging with the lines and project budgets.
#include <gtest/gtest.h>

#include "hulp.h"
#include "uitgaven/kostenplaatsen.h"

namespace vz {
namespace {

using test::Uitgaven;

// Starts without cost centres, so counts and list positions depend on what the test itself adds.
// Its opslaan hides the inherited one; a test that wants to save an expense has to write
// p.Uitgaven::opslaan.
struct Plaatsen : Uitgaven {
    Plaatsen() { sql("DELETE FROM kostenplaatsen"); }
    // Gives the found or created row as "code|description", or the error text. The name may not be
    // empty: that yields a result without an ID, and value() needs one.
    std::string maak(const std::string& naam) {
        auto r = kostenplaats_zoek_of_maak(db, naam);
        if (!r) return r.error();
        return tekst("SELECT Code || '|' || Omschrijving FROM kostenplaatsen WHERE ID = " + std::to_string(r->value()));
    }
    Json opslaan(Json args) {
        return nl([&] { return kostenplaats_opslaan(db, args); });
    }
};

TEST(Kostenplaatsen, ZoekOfMaakSplitstDeCode) {
    Plaatsen p;
    // A name is split when digits alone stand before a dash with spaces around it and text
    // follows. "4200  -  Huur" loses its extra spaces. With letters or a space in the code, no
    // spaces around the dash, no text after it or 31 digits, the whole input becomes the
    // description. A description of 90 characters is cut to 80.
    const struct {
        std::string naam, rij;
    } gevallen[] = {
        {"4100 - Kantoor", "4100|Kantoor"},
        {"4200  -  Huur", "4200|Huur"},
        {"4100-Kantoor", "|4100-Kantoor"},
        {"ab - Kantoor", "|ab - Kantoor"},
        {"41 00 - Post", "|41 00 - Post"},
        {"4300 - ", "|4300 - "},
        {std::string(31, '1') + " - Lang", "|" + std::string(31, '1') + " - Lang"},
        {"9 - " + std::string(90, 'x'), "9|" + std::string(80, 'x')},
    };
    for (const auto& g : gevallen) EXPECT_EQ(p.maak(g.naam), g.rij) << g.naam;
    // Found again, by name or description, without case; a name match wins.
    const std::string aantal = p.tekst("SELECT COUNT(*) FROM kostenplaatsen");
    EXPECT_EQ(p.maak("4100 - KANTOOR"), "4100|Kantoor");
    EXPECT_EQ(p.maak("huur"), "4200|Huur");
    // Must find the row whose description is the whole text, not the one with code 4100, although
    // the two look alike.
    EXPECT_EQ(p.maak("4100-kantoor"), "|4100-Kantoor");
    // An unchanged count proves that the three lookups found rows and created none.
    EXPECT_EQ(p.tekst("SELECT COUNT(*) FROM kostenplaatsen"), aantal);
    // An empty name is not an error; it simply gives no ID.
    EXPECT_FALSE(kostenplaats_zoek_of_maak(p.db, "")->has_value());
}

TEST(Kostenplaatsen, OpslaanWeigertDubbeleNamen) {
    Plaatsen p;
    // Row 1 has no code, but its description reads like a code and a name. Saving code 4100 with
    // "Kantoor" is therefore refused: the joined names are compared, not the separate columns.
    p.sql("INSERT INTO kostenplaatsen (ID, Code, Omschrijving) VALUES (1, '', '4100 - Kantoor'), (2, '5000', 'Reis')");
    // The cases run in order on one table. "reis" without a code collides with the description of
    // row 2, while code 6000 with "Reis" is a new name and gets ID 3. Row 2 may be saved under its
    // own name, with the outer spaces removed. The lengths 31 and 81 are one over their limits.
    const struct {
        Json args, antwoord;
    } gevallen[] = {
        {{{"code", "4100"}, {"omschrijving", "Kantoor"}}, "Er is al een kostenplaats “4100 - Kantoor”."},
        {{{"omschrijving", "reis"}}, "Er is al een kostenplaats “reis”."},
        {{{"code", "6000"}, {"omschrijving", "Reis"}}, Json({{"id", 3}, {"naam", "6000 - Reis"}})},
        {{{"id", 2}, {"code", " 5000 "}, {"omschrijving", " Reis "}}, Json({{"id", 2}, {"naam", "5000 - Reis"}})},
        {{{"omschrijving", "  "}}, "Vul een omschrijving in."},
        {{{"code", std::string(31, 'c')}, {"omschrijving", "x"}},
         "Code (hooguit 30 tekens) of omschrijving (hooguit 80) is te lang."},
        {{{"omschrijving", std::string(81, 'o')}}, "Code (hooguit 30 tekens) of omschrijving (hooguit 80) is te lang."},
        {{{"id", 9}, {"omschrijving", "Nieuw"}}, "Deze kostenplaats bestaat niet (meer)."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(p.opslaan(g.args), g.antwoord) << g.args;
}

TEST(Kostenplaatsen, VerwijderenEnSamenvoegen) {
    Plaatsen p;
    p.bedrijf(1);
    const Json regel{{"omschrijving", "x"}, {"aantal", 1}, {"kostenplaats", "4100 - Kantoor"}};
    // "Reis" gets no lines, which is why its last date in the list is null.
    ASSERT_TRUE(p.opslaan(Json{{"omschrijving", "Reis"}}).is_object());
    // Two lines here and one in the next expense make 3 lines over 2 expenses, so the list cannot
    // pass by mixing up the two counts. The first line creates the cost centre and the others find
    // it by name.
    ASSERT_TRUE(p.Uitgaven::opslaan(Uitgaven::invoer({{"regels", Json::array({regel, regel})}})).is_object());
    ASSERT_TRUE(p.Uitgaven::opslaan(Uitgaven::invoer({{"datum", "2024-05-02"}, {"regels", Json::array({regel})}})).is_object());
    const std::int64_t kantoor = std::stoll(p.tekst("SELECT ID FROM kostenplaatsen WHERE Code = '4100'"));
    const std::int64_t reis = std::stoll(p.tekst("SELECT ID FROM kostenplaatsen WHERE Omschrijving = 'Reis'"));
    // The budget table may be absent from the schema; the expected budget counts follow this flag,
    // so the test holds either way.
    const bool budgetten = p.tekst("SELECT COUNT(*) FROM sqlite_master WHERE name = 'projectonderdelen'") == "1";
    if (budgetten) {
        p.sql("PRAGMA foreign_keys = OFF");  // the budget's project is beside the point here
        p.t.rij("projectonderdelen", {{"ProjectID", 1}, {"KostenplaatsID", kantoor}, {"Naam", "Budget"},
                                      {"Soort", "kostenplaats"}, {"AangemaaktOp", "2024-01-01 10:00:00"}});
        p.sql("PRAGMA foreign_keys = ON");
    }
    auto lijst = Uitgaven::nl([&] { return kostenplaatsen(p.db); });
    ASSERT_TRUE(lijst.is_array()) << lijst;
    EXPECT_EQ(lijst[0]["naam"], "4100 - Kantoor");
    EXPECT_EQ(lijst[0]["regels"], 3);
    EXPECT_EQ(lijst[0]["uitgaven"], 2);
    EXPECT_EQ(lijst[0]["laatst"], "2024-05-02");
    EXPECT_EQ(lijst[0]["budgetten"], budgetten ? 1 : 0);
    EXPECT_EQ(lijst[1]["laatst"], nullptr);

    auto weg = [&](std::int64_t id, std::optional<std::int64_t> naar) {
        return Uitgaven::nl([&] { return kostenplaats_verwijderen(p.db, id, naar); });
    };
    // The three refusals come before the real deletion because they need the cost centre and its
    // lines intact: merging with itself, into an unknown target, and from an unknown source.
    EXPECT_EQ(weg(kantoor, kantoor), "Kies een andere kostenplaats om naar samen te voegen.");
    EXPECT_EQ(weg(kantoor, 999), "De kostenplaats om naar samen te voegen bestaat niet (meer).");
    EXPECT_EQ(weg(999, reis), "Deze kostenplaats bestaat niet (meer).");
    EXPECT_EQ(p.tekst("SELECT COUNT(*) FROM uitgaveregels WHERE KostenplaatsID = " + std::to_string(kantoor)), "3");
    // Without a target the lines stay and lose their cost centre; the answer tells how many lines
    // and budgets were affected.
    EXPECT_EQ(weg(kantoor, std::nullopt), Json({{"id", kantoor}, {"regels", 3}, {"budgetten", budgetten ? 1 : 0}}));
    EXPECT_EQ(p.tekst("SELECT COUNT(*) FROM uitgaveregels WHERE KostenplaatsID IS NULL"), "3");
    EXPECT_FALSE(p.db.in_transactie());
}

TEST(Kostenplaatsen, SamenvoegenVerplaatstDeRegels) {
    Plaatsen p;
    p.bedrijf(1);
    ASSERT_TRUE(p.Uitgaven::opslaan(Uitgaven::invoer(
                    {{"regels", Json::array({Json{{"omschrijving", "x"}, {"aantal", 1}, {"kostenplaats", "Oud"}}})}}))
                    .is_object());
    auto nieuw = p.opslaan(Json{{"omschrijving", "Nieuw"}});
    const std::int64_t oud = std::stoll(p.tekst("SELECT ID FROM kostenplaatsen WHERE Omschrijving = 'Oud'"));
    EXPECT_EQ(Uitgaven::nl([&] { return kostenplaats_verwijderen(p.db, oud, nieuw["id"].get<std::int64_t>()); })["regels"], 1);
    // The inner join returns the line only if its KostenplaatsID names an existing row, so "Nieuw"
    // shows that it was moved rather than cleared.
    EXPECT_EQ(p.tekst("SELECT k.Naam FROM uitgaveregels r JOIN kostenplaatsen k ON k.ID = r.KostenplaatsID"), "Nieuw");
}

}  // namespace
}  // namespace vz
