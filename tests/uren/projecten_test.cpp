// Projects: saving with parts, deleting, linking, realisation, the budget overview, the list
// and the detail, on a real new database.
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "hulp.h"
#include "schemavrij.h"
#include "uren/budget.h"
#include "uren/koppelen.h"
#include "uren/projecten.h"
#include "uren/projectlijst.h"

namespace vz {
namespace {

using test::antwoord;

// Fixture for the tests in this document that need a database. Each of them makes its own
// instance, so rows from one test cannot reach another, and a test may drop tables freely. The
// helpers write rows straight into the tables, past the checks of the code under test, which
// allows states that a normal save might refuse.
struct ProjectDb : test::UrenDb {
    // Saves through project_bewaar with the fixture's fixed clock. The answer is the result object
    // on success and the refusal text in the given language on failure, so a test can compare
    // either one directly with EXPECT_EQ.
    Json bewaar(const Json& args, Taal taal = NL) {
        return antwoord([&] { return project_bewaar(db, args, nu); }, taal);
    }
    // An invoice (or other document) of customer 1.
    void document(std::int64_t h, std::int64_t project, double excl, double korting = 0, int soort = 0, int status = 2,
                  const std::string& datum = "2024-02-15") {
        // The handle doubles as MasterID and CardID, so each call needs a fresh number. The total
        // is the amount after the discount: lines of 1000 with a discount of 100 go in as excl 900
        // and korting 100. Project -1 means linked to no project.
        t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardID", h}, {"CardType", soort}, {"CardStatus", status},
                        {"KlantID", 1}, {"ProjectID", project}, {"CardDatum", datum}, {"TotaalBedragExclBTW", excl},
                        {"KortingOpTotaalBedrag", korting}});
    }
    // Adds a line of type 0 that is not a text line, the kind that counts for amounts and
    // quantities. The group is given as text, not as an id, because a line can name its product
    // group without having a product.
    void regel(std::int64_t h, int volgorde, double bedrag, double aantal = 1, const Json& product = nullptr,
               const std::string& eenheid = "", const std::string& levering = "", const std::string& groep = "") {
        t.rij("cardlines", {{"CardsHandle", h}, {"CardLineType", 0}, {"IsTextRegel", 0}, {"SortOrder", volgorde},
                            {"TotaalPrijsExclBTW", bedrag}, {"Hoeveelheid", aantal}, {"ProductID", product},
                            {"Eenheid", eenheid}, {"DatumLevering", levering}, {"ProductGroep", groep}});
    }
    // Adds one expense line. INSERT OR IGNORE lets a second call with the same id add another line
    // to the same expense; the project and date of that second call are then ignored. A null
    // project is dumped as the word null, which SQL reads as NULL.
    void uitgave(std::int64_t id, const Json& project, double prijs, double btw, int aftrekbaar,
                 const Json& plaats = nullptr, const std::string& datum = "2024-03-05") {
        sql("INSERT OR IGNORE INTO uitgaven (ID, Datum, Titel, ProjectID) VALUES (" + std::to_string(id) + ", '" + datum +
            "', 'U" + std::to_string(id) + "', " + project.dump() + ")");
        // The deductible flag decides the cost that is expected later: 100 at 21 % costs 100 when
        // the VAT can be deducted and 121 when it cannot.
        t.rij("uitgaveregels", {{"UitgaveID", id}, {"PrijsExclBTW", prijs}, {"BtwPercentage", btw},
                                {"IsBtwAftrekbaar", aftrekbaar}, {"KostenplaatsID", plaats}});
    }
    // Reads the realisation facts of one project. A failure is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value, and the caller then gets an empty list.
    // Tests that expect a failure must call project_totalen themselves.
    std::vector<RealisatieRegel> feiten(std::int64_t project) {
        auto r = project_totalen(db, project);
        EXPECT_TRUE(r) << r.error();
        return r ? (*r)[project] : std::vector<RealisatieRegel>{};
    }
};

// Builds the JSON of one part. Keys in extra are copied last, so they win over the name given
// first.
Json deel(const std::string& naam, Json extra = Json::object()) {
    Json o{{"naam", naam}};
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}

// ------------------------------------------------------------------ saving

TEST(ProjectBewaar, CodeStatusEnDatums) {
    ProjectDb p;
    const std::string dertig(30, 'A');
    // The code is 30 characters with two spaces on both sides, 34 in total. It is accepted because
    // the spaces are trimmed before the length is checked; the 31 characters in the table below
    // are refused.
    Json a = p.bewaar({{"naam", "Verbouw"}, {"code", "  " + dertig + "  "}, {"klantId", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["nieuw"], true);
    const auto id = a["id"].get<std::int64_t>();
    // No status was sent, so the stored "open" is the default, and the creation time comes from
    // the fixture's clock rather than the real one.
    EXPECT_EQ(p.tekst("SELECT Code || '|' || Status || '|' || AangemaaktOp FROM projecten WHERE ID = " + std::to_string(id)),
              dertig + "|open|2024-03-05 10:00:00");
    const std::string aantal = "SELECT COUNT(*) FROM projecten";
    // One refusal per row: the arguments and the exact text expected for them. Status values are
    // case sensitive, a date must exist in the calendar, and a name of only spaces counts as
    // empty.
    struct Geval {
        Json args;
        std::string fout;
    } gevallen[] = {
        {{{"naam", "X"}, {"code", dertig + "B"}}, "Het projectnummer is te lang (hooguit 30 tekens)."},
        {{{"naam", "X"}, {"status", "Open"}}, "Onbekende projectstatus."},
        {{{"naam", "X"}, {"startDatum", "2024-02-30"}}, "Vul een geldige datum in."},
        {{{"naam", "X"}, {"startDatum", "2024-03-02"}, {"eindDatum", "2024-03-01"}},
         "De einddatum ligt vóór de startdatum."},
        {{{"naam", "  "}}, "Vul een naam in."},
        {{{"naam", "X"}, {"klantId", 99}}, "Deze klant bestaat niet (meer)."},
        {{{"naam", "X"}, {"uurTarief", -1}}, "Een tarief moet een bedrag van 0 of meer zijn."},
        // An id that names no project saves nothing and says so.
        {{{"id", 999}, {"naam", "X"}}, "Dit project bestaat niet (meer)."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(p.bewaar(g.args), g.fout) << g.args;
    // Still the single project from the start of the test, so none of the refused saves inserted a
    // row.
    EXPECT_EQ(p.tekst(aantal), "1");
    EXPECT_EQ(p.bewaar({{"id", 999}, {"naam", "X"}}, EN), "This project no longer exists.");
    // project_opslaan must refuse an unknown id with the same text as project_bewaar, so both
    // entry points are checked.
    EXPECT_EQ(antwoord([&] { return project_opslaan(p.db, {{"id", 999}, {"naam", "X"}}, p.nu); }),
              "Dit project bestaat niet (meer).");
    // An end on the start day is fine; an update is not new and keeps the code.
    EXPECT_EQ(p.bewaar({{"id", id}, {"naam", "Verbouw"}, {"code", "P1"}, {"status", "afgerond"},
                        {"startDatum", "2024-03-01"}, {"eindDatum", "2024-03-01"}}),
              Json({{"id", id}, {"nieuw", false}}));
    // This save sends only the name. It answers with the id alone, without the "nieuw" key that
    // project_bewaar returns.
    EXPECT_EQ(antwoord([&] { return project_opslaan(p.db, {{"id", id}, {"naam", "Nieuw"}}, p.nu); }), Json({{"id", id}}));
    // Fields left out are not treated alike: the code P1 survives, while the status goes from
    // "afgerond" back to "open".
    EXPECT_EQ(p.tekst("SELECT Code || Naam || Status FROM projecten"), "P1Nieuwopen");
}

// Follows the parts of a project through their life: normalising on save, reading back, refusals
// that change nothing, and what happens to part ids on later saves. The steps build on each other,
// so their order matters.
TEST(ProjectBewaar, Onderdelen) {
    ProjectDb p;
    p.t.rij("productgroepen", {{"ID", 3}, {"Naam", "Hout"}});
    // The description has spaces around it on purpose: the part read back below must show "Plank"
    // without them.
    p.t.rij("producten", {{"ProductID", 7}, {"ProductCode", "P7"}, {"Omschrijving", " Plank "}, {"Eenheid", "stuk"}});
    // Values that are corrected rather than refused. The warning percentage is limited to 0 to 100
    // and rounded (150 becomes 100, -5 becomes 0, 79.5 becomes 80), and text falls back to 80. An
    // empty budget means no budget, but 0 is a real budget. Part B is a product group part, so its
    // productId must be dropped.
    const Json delen = Json::array(
        {deel("A", {{"waarschuwingPct", 150}, {"budgetBedrag", 0}, {"opmerking", std::string(300, 'x')}}),
         deel("B", {{"waarschuwingPct", -5}, {"budgetUren", ""}, {"soort", "productgroep"}, {"productgroepId", 3},
                    {"productId", 7}}),
         deel("C", {{"waarschuwingPct", 79.5}, {"soort", "product"}, {"productId", 7}, {"van", "2024-01-01"}}),
         deel("D", {{"waarschuwingPct", "x"}})});
    Json a = p.bewaar({{"naam", "P"}, {"onderdelen", delen}});
    ASSERT_TRUE(a.is_object()) << a;
    const auto id = a["id"].get<std::int64_t>();
    // quote() keeps NULL apart from 0.0, which plain concatenation could not do, as one NULL would
    // make the whole text NULL. The first item reads as name A, warning 100, budget 0.0, no hours,
    // no product, no group, a remark cut from 300 to 255 characters, and the creation date.
    EXPECT_EQ(p.tekst("SELECT group_concat(Naam || WaarschuwingPct || ':' || quote(BudgetBedrag) || quote(BudgetUren) || "
                      "quote(ProductID) || quote(ProductgroepID) || length(Opmerking) || AangemaaktOp, ' ') "
                      "FROM (SELECT * FROM projectonderdelen ORDER BY Volgorde)"),
              "A100:0.0NULLNULLNULL2552024-03-05 B0:NULLNULLNULL302024-03-05 C80:NULLNULL7NULL02024-03-05 "
              "D80:NULLNULLNULLNULL02024-03-05");
    auto gelezen = projectonderdelen_lezen(p.db, id);
    ASSERT_TRUE(gelezen);
    // A reference into the result read here, not into the database. It keeps the ids as they were
    // before the saves further down, which is what the id checks need.
    const auto& lijst = (*gelezen)[id];
    ASSERT_EQ(lijst.size(), 4u);
    // The restriction is shown as the name of what the part is limited to: the group's name, or
    // the trimmed product description with the product's unit. Part A has no restriction, hence
    // null.
    EXPECT_EQ(lijst[1].bewerk["beperking"], "Hout");
    EXPECT_EQ(lijst[2].bewerk["beperking"], "Plank");
    EXPECT_EQ(lijst[2].bewerk["eenheid"], "stuk");
    EXPECT_EQ(lijst[2].soort, OnderdeelSoort::product);
    EXPECT_EQ(lijst[0].bewerk["beperking"], nullptr);

    // Refusals leave everything as it was, also the project's own fields.
    const std::string stand = "SELECT (SELECT group_concat(ID || Naam) FROM projectonderdelen) || Naam FROM projecten";
    // Taken before the refused saves and compared after them; it holds the part ids as well as the
    // names, so parts deleted and inserted again would also be noticed.
    const std::string voor = p.tekst(stand);
    // Parts are numbered from 1 in the messages. In the first row part 1 is valid and part 2 is
    // not, so it checks that a valid part ahead of a bad one is not kept. The text "12" is refused
    // as a budget although it looks like a number.
    struct Geval {
        Json delen;
        std::string fout;
    } gevallen[] = {
        {Json::array({deel("A"), deel("B", {{"budgetBedrag", "12"}})}),
         "Onderdeel 2: Een budget moet een getal van 0 of meer zijn."},
        {Json::array({deel("A", {{"budgetKosten", -1}})}), "Onderdeel 1: Een budget moet een getal van 0 of meer zijn."},
        {Json::array({deel(" ")}), "Onderdeel 1: vul een naam in."},
        {Json::array({deel(std::string(101, 'n'))}), "Onderdeel 1: de naam is te lang."},
        {Json::array({deel("A", {{"soort", "Alles"}})}), "Onderdeel 1: onbekende soort."},
        {Json::array({deel("A", {{"soort", "product"}})}), "Onderdeel 1: kies een product, productgroep of kostenplaats."},
        {Json::array({deel("A", {{"van", "2024-02-30"}})}), "Onderdeel 1: Vul een geldige datum in."},
        {Json::array({deel("A", {{"van", "2024-02-02"}, {"tot", "2024-02-01"}})}),
         "Onderdeel 1: de einddatum ligt vóór de begindatum."},
        {Json::array({deel("A", {{"soort", "product"}, {"productId", 99}})}),
         "Onderdeel 1: het product, de productgroep of de kostenplaats bestaat niet (meer)."},
    };
    // Each attempt also renames the project to "Anders". If the project row were written before
    // the parts were checked and not rolled back, the new name would show up in the comparison
    // below.
    for (const auto& g : gevallen)
        EXPECT_EQ(p.bewaar({{"id", id}, {"naam", "Anders"}, {"onderdelen", g.delen}}), g.fout) << g.delen;
    EXPECT_EQ(p.tekst(stand), voor);
    // The prefix with the part number and the message after it must both be translated.
    EXPECT_EQ(p.bewaar({{"id", id}, {"naam", "Anders"}, {"onderdelen", Json::array({deel("A", {{"budgetBedrag", "x"}})})}},
                       DE),
              "Teil 1: Ein Budget muss eine Zahl von 0 oder mehr sein.");

    // Ids are kept for the same project; without the key the parts stay; an empty array clears.
    const std::int64_t eerste = lijst[0].id, tweede = lijst[1].id;
    // Sends one of the four parts back with its id. That row keeps its id under the new name, and
    // the three parts not sent are removed.
    ASSERT_TRUE(p.bewaar({{"id", id}, {"naam", "P"}, {"onderdelen", Json::array({deel("B2", {{"id", tweede}})})}})
                    .is_object());
    // The expected text is the old id, the name B2 and the order 1: the part was second before and
    // is renumbered.
    EXPECT_EQ(p.tekst("SELECT group_concat(ID || Naam || Volgorde) FROM projectonderdelen"),
              std::to_string(tweede) + "B21");
    // Guards the check above: keeping the id proves something only if the two parts had different
    // ids.
    EXPECT_NE(eerste, tweede);
    ASSERT_TRUE(p.bewaar({{"id", id}, {"naam", "P"}}).is_object());
    EXPECT_EQ(p.tekst("SELECT COUNT(*) FROM projectonderdelen"), "1");
    // A part id of another project becomes a new part; the other project's part is untouched.
    Json b = p.bewaar({{"naam", "Q"}, {"onderdelen", Json::array({deel("Q1", {{"id", tweede}})})}});
    ASSERT_TRUE(b.is_object()) << b;
    EXPECT_EQ(p.tekst("SELECT ProjectID || Naam FROM projectonderdelen WHERE ID = " + std::to_string(tweede)),
              std::to_string(id) + "B2");
    EXPECT_EQ(p.tekst("SELECT COUNT(*) FROM projectonderdelen WHERE ProjectID = " + b["id"].dump()), "1");
    ASSERT_TRUE(p.bewaar({{"id", id}, {"naam", "P"}, {"onderdelen", Json::array()}}).is_object());
    EXPECT_EQ(p.tekst("SELECT COUNT(*) FROM projectonderdelen WHERE ProjectID = " + std::to_string(id)), "0");
}

// The default project is stored on the customer, in klanten.ProjectID, with -1 for none. The test
// walks one project through several customers and checks after the saves that no stale default is
// left behind.
TEST(ProjectBewaar, StandaardVanKlant) {
    ProjectDb p;
    p.sql("UPDATE klanten SET ProjectID = -1");
    const auto a = p.bewaar({{"naam", "A"}, {"klantId", 1}, {"standaardVanKlant", true}})["id"].get<std::int64_t>();
    const std::string stand = "SELECT group_concat(KlantID || ':' || ProjectID) FROM klanten ORDER BY KlantID";
    EXPECT_EQ(p.tekst(stand), "1:" + std::to_string(a) + ",2:-1");
    // Moving the project to another customer clears the old customer's default.
    p.bewaar({{"id", a}, {"naam", "A"}, {"klantId", 2}});
    EXPECT_EQ(p.tekst(stand), "1:-1,2:-1");
    p.bewaar({{"id", a}, {"naam", "A"}, {"klantId", 2}, {"standaardVanKlant", true}});
    EXPECT_EQ(p.tekst(stand), "1:-1,2:" + std::to_string(a));
    // Internal: nobody's default.
    p.sql("UPDATE klanten SET ProjectID = " + std::to_string(a));
    p.bewaar({{"id", a}, {"naam", "A"}, {"standaardVanKlant", true}});
    EXPECT_EQ(p.tekst(stand), "1:-1,2:-1");
    p.bewaar({{"id", a}, {"naam", "A"}, {"klantId", 1}, {"standaardVanKlant", true}});
    // An explicit false for the same customer takes the default away again; the line before set
    // it, so there is something to clear.
    p.bewaar({{"id", a}, {"naam", "A"}, {"klantId", 1}, {"standaardVanKlant", false}});
    EXPECT_EQ(p.tekst(stand), "1:-1,2:-1");
}

// Deleting a project keeps its documents and expenses and only unlinks them. The unlinked value
// differs per table: -1 for documents and customers, NULL for expenses.
TEST(ProjectWeg, DocumentenKlantenUitgaven) {
    ProjectDb p;
    p.project(5);
    p.document(1, 5, 100);
    p.document(2, 5, 100);
    // Belongs to project 6 and must still do so afterwards, which shows that the unlinking is
    // limited to the deleted project.
    p.document(3, 6, 100);
    p.sql("UPDATE klanten SET ProjectID = 5 WHERE KlantID = 1");
    p.uitgave(1, 5, 10, 21, 1);
    EXPECT_EQ(antwoord([&] { return project_weg(p.db, 5); }), Json({{"documenten", 2}, {"uitgaven", 1}}));
    EXPECT_EQ(p.tekst("SELECT group_concat(ProjectID) FROM cards"), "-1,-1,6");
    EXPECT_EQ(p.tekst("SELECT quote(ProjectID) FROM uitgaven"), "NULL");
    EXPECT_EQ(p.tekst("SELECT ProjectID FROM klanten WHERE KlantID = 1"), "-1");
    // The two functions differ on a project that is already gone: project_weg refuses, while
    // project_verwijderen simply answers true.
    EXPECT_EQ(antwoord([&] { return project_weg(p.db, 5); }), "Dit project bestaat niet (meer).");
    EXPECT_EQ(antwoord([&] { return project_verwijderen(p.db, 5); }), true);
    // Without the expenses table.
    p.project(7);
    // The schema lock has to be lifted before tables can be dropped. The delete must then still
    // work and report 0 expenses instead of failing on the absent table.
    p.db.schema_vergrendelen(false);
    p.sql("DROP TABLE uitgaveregels; DROP TABLE uitgaven");
    EXPECT_EQ(antwoord([&] { return project_weg(p.db, 7); }), Json({{"documenten", 0}, {"uitgaven", 0}}));
    p.project(8);
    p.document(4, 8, 1);
    // The same situation through project_verwijderen: the document must be unlinked even when
    // there are no expense tables.
    EXPECT_EQ(antwoord([&] { return project_verwijderen(p.db, 8); }), true);
    EXPECT_EQ(p.tekst("SELECT ProjectID FROM cards WHERE CardsHandle = 4"), "-1");
}

// ------------------------------------------------------------------ linking

TEST(ProjectKoppelen, KandidatenEnKoppelen) {
    ProjectDb p;
    p.project(5);
    // Candidates are documents of the project's own customer. All documents in this test belong to
    // customer 1, so project 5 needs that customer, while project 6 stays without one.
    p.sql("UPDATE projecten SET KlantID = 1 WHERE ID = 5");
    p.project(6);  // internal
    p.document(10, -1, 1, 0, 0, 2, "2024-01-01");
    p.document(11, 6, 1, 0, 1, 2, "2024-03-01");  // a quote of another project
    p.document(12, -1, 1, 0, 0, 2, "2024-02-01");
    p.document(13, -1, 1, 0, 0, 5);  // scheduled
    p.document(14, -1, 1, 0, 4);     // order confirmation
    p.document(15, -1, 1);           // being created
    p.document(16, 5, 1);            // already linked
    p.document(17, -1, 1, 0, 3);     // a kind that takes no part
    p.t.rij("cardsindemaak", {{"CardsHandle", 15}, {"Sessie", "s1"}});
    p.uitgave(1, nullptr, 10, 21, 1);
    p.uitgave(2, 6, 10, 21, 1);
    Json k = antwoord([&] { return project_kandidaten(p.db, 5); });
    ASSERT_TRUE(k.is_object()) << k;
    std::vector<std::int64_t> handles;
    for (const auto& r : k["documenten"]["rows"]) handles.push_back(r[0].get<std::int64_t>());
    // Unlinked documents come first, newest first: 14 (15 February), 12 (1 February), 10 (1
    // January). Document 11 has the latest date, 1 March, but comes last because it is linked to
    // another project. 13, 15, 16 and 17 are left out.
    EXPECT_EQ(handles, (std::vector<std::int64_t>{14, 12, 10, 11}));
    // Column 9 holds the name of the project a document is linked to now, so the user can see that
    // linking would move it.
    EXPECT_EQ(k["documenten"]["rows"].back()[9], "Verbouw 6");
    // Unlike documents, an expense of another project is not offered: expense 2 belongs to project
    // 6 and is missing here.
    EXPECT_EQ(k["uitgaven"]["rows"].size(), 1u);
    Json intern = antwoord([&] { return project_kandidaten(p.db, 6); });
    // An internal project has no customer to take documents from, but the unlinked expense is
    // still offered.
    EXPECT_EQ(intern["documenten"]["rows"].size(), 0u);
    EXPECT_EQ(intern["uitgaven"]["rows"].size(), 1u);
    EXPECT_EQ(antwoord([&] { return project_kandidaten(p.db, 99); }, EN), "This project no longer exists.");

    EXPECT_EQ(antwoord([&] {
                  // Of the five entries two are linked. "x" and 13.5 are not whole numbers and are
                  // passed over, and 15 is still being created. 13 is scheduled: it was not
                  // offered as a candidate, yet it may be linked when named directly.
                  return project_koppelen(p.db, {{"project", 5}, {"documenten", {12, "x", 13.5, 15, 13}}, {"uitgaven", {1}}});
              }),
              Json({{"id", 5}, {"documenten", 2}, {"uitgaven", 1}}));
    EXPECT_EQ(p.tekst("SELECT group_concat(CardsHandle) FROM cards WHERE ProjectID = 5"), "12,13,16");
    // A null project unlinks, and the count then gives the number of documents released. This
    // differs from an unknown project id, which is refused below.
    EXPECT_EQ(antwoord([&] { return project_koppelen(p.db, {{"project", nullptr}, {"documenten", {12}}}); }),
              Json({{"id", nullptr}, {"documenten", 1}, {"uitgaven", 0}}));
    EXPECT_EQ(p.tekst("SELECT ProjectID FROM cards WHERE CardsHandle = 12"), "-1");
    EXPECT_EQ(antwoord([&] { return project_koppelen(p.db, {{"project", 99}, {"documenten", {12}}}); }),
              "Dit project bestaat niet (meer).");
}

// Proposes project parts from the lines of a quote, grouped by product group. Amounts are scaled
// so that the parts add up to the quote's total after discount.
TEST(ProjectKoppelen, OnderdelenUitOfferte) {
    ProjectDb p;
    p.t.rij("productgroepen", {{"ID", 3}, {"Naam", "Hout"}});
    p.t.rij("productgroepen", {{"ID", 4}, {"Naam", "Arbeid"}});
    p.t.rij("producten", {{"ProductID", 7}, {"ProductCode", "P7"}, {"ProductGroepID", 3}});
    // 1000.00 in lines, 900.00 after a discount on the total.
    p.document(20, -1, 900, 100, 1);
    p.regel(20, 1, 600, 10, 7, "stuks");
    // This line and the next have no product and name the group in lower case, with "Uur" and "uur
    // " as units. Case and spaces must not matter: both belong to "Arbeid" and count as 3 + 2 = 5
    // hours.
    p.regel(20, 2, 300, 3, nullptr, "Uur", "", "arbeid");
    p.regel(20, 3, 50, 2, nullptr, "uur ", "", "arbeid");
    p.regel(20, 4, 50, 1);  // no group: "Overig"
    Json v = antwoord([&] { return project_uit_offerte(p.db, 20); });
    ASSERT_TRUE(v.is_array()) << v;
    ASSERT_EQ(v.size(), 3u);
    // The factor is 900 / 1000 = 0.9, so 600 becomes 540, 350 becomes 315 and 50 becomes 45. The
    // group of the first line comes from its product. A unit other than hours fills the quantity
    // and leaves the hours null.
    EXPECT_EQ(v[0], Json({{"naam", "Hout"}, {"soort", "productgroep"}, {"productgroepId", 3}, {"budgetBedrag", 540.0},
                          {"budgetUren", nullptr}, {"budgetAantal", 10.0}, {"waarschuwingPct", 80}}));
    EXPECT_EQ(v[1], Json({{"naam", "Arbeid"}, {"soort", "productgroep"}, {"productgroepId", 4}, {"budgetBedrag", 315.0},
                          {"budgetUren", 5.0}, {"budgetAantal", nullptr}, {"waarschuwingPct", 80}}));
    EXPECT_EQ(v[2]["naam"], "Overig");
    EXPECT_EQ(v[2]["soort"], "alles");
    EXPECT_EQ(v[2]["budgetBedrag"], 45.0);
    // One group: the whole project; "uur" beside "stuks" is neither hours nor quantity.
    p.document(21, -1, 100, 0, 1);
    p.regel(21, 1, 60, 1, 7, "uur");
    p.regel(21, 2, 40, 1, 7, "stuks");
    v = antwoord([&] { return project_uit_offerte(p.db, 21); });
    EXPECT_EQ(v, Json::array({Json({{"naam", "Hele project"}, {"soort", "alles"}, {"productgroepId", nullptr},
                                    {"budgetBedrag", 100.0}, {"budgetUren", nullptr}, {"budgetAantal", nullptr},
                                    {"waarschuwingPct", 80}})}));
    p.document(22, -1, 0, 0, 1);
    // A quote without lines gives an empty proposal, which is not an error; an unknown quote is
    // one.
    EXPECT_EQ(antwoord([&] { return project_uit_offerte(p.db, 22); }), Json::array());
    EXPECT_EQ(antwoord([&] { return project_uit_offerte(p.db, 99); }), "Deze offerte bestaat niet (meer).");

    // Without a customer there are no quotes to choose from, but the product groups are offered
    // anyway. With customer 1 the three quotes made above appear.
    Json k = antwoord([&] { return project_onderdeelkeuzes(p.db, std::nullopt); });
    ASSERT_TRUE(k.is_object()) << k;
    EXPECT_EQ(k["offertes"]["rows"].size(), 0u);
    EXPECT_EQ(k["productgroepen"]["rows"].size(), 2u);
    k = antwoord([&] { return project_onderdeelkeuzes(p.db, 1); });
    EXPECT_EQ(k["offertes"]["rows"].size(), 3u);
}

// ------------------------------------------------------------------ realisation

TEST(ProjectRealisatie, Bronnen) {
    // Puts one fact of each kind in the database, next to documents that must not count, and then
    // checks both the separate facts and their sum.
    ProjectDb p;
    p.project(5);
    p.document(1, 5, 90, 10);  // lines 60 and 40, discounted to 90
    // The delivery date 1899-12-30 stands for an empty date, so this line is expected on the
    // document's own date, 2024-02-15. The next line has a real delivery date and keeps it.
    p.regel(1, 1, 60, 2, nullptr, "", "1899-12-30");
    p.regel(1, 2, 40, 1, nullptr, "", "2024-03-01");
    p.document(2, 5, -25, 0, 0, 4);  // a credit note
    p.document(3, 5, 500, 0, 0, 8);  // a draft
    p.document(4, 5, 500, 0, 1);     // a quote
    p.document(5, 5, 33.333);        // no counting lines: the whole total, unrounded
    p.uitgave(1, 5, 100, 21, 1);
    p.uitgave(2, 5, 100, 21, 0);
    p.sql("INSERT INTO uren (Datum, Minuten, ProjectID, Tarief, IsDeclarabel) VALUES ('2024-03-05', 90, 5, 60, 1), "
          "('2024-03-06', 60, 5, 60, 0)");
    auto f = p.feiten(5);
    // Four revenue facts (two lines, the credit note, the whole total of document 5), two expenses
    // and two hour entries. The draft and the quote add nothing. The checks by index rely on the
    // revenue coming first, in document order.
    ASSERT_EQ(f.size(), 8u);
    // The discount is spread over the lines by their share: 60 / 100 of 90 is 54 and 40 / 100 of
    // 90 is 36.
    EXPECT_DOUBLE_EQ(f[0].bedrag, 54);
    EXPECT_EQ(f[0].datum, "2024-02-15");
    EXPECT_DOUBLE_EQ(f[1].bedrag, 36);
    EXPECT_EQ(f[1].datum, "2024-03-01");
    EXPECT_DOUBLE_EQ(f[2].bedrag, -25);
    EXPECT_DOUBLE_EQ(f[3].bedrag, 33.333);
    Realisatie r;
    for (const auto& e : f) r.optellen(e);
    // 54 + 36 - 25 + 33.333. A tolerance is used because adding these doubles need not give
    // exactly 98.333.
    EXPECT_NEAR(r.gefactureerd, 98.333, 1e-9);
    // 90 and 60 minutes make 2.5 hours, and both entries are still open. Only the billable one has
    // an amount: 1.5 x 60 = 90. The costs are 100 with deductible VAT plus 121 without.
    EXPECT_DOUBLE_EQ(r.uren, 2.5);
    EXPECT_DOUBLE_EQ(r.urenOpen, 2.5);
    EXPECT_DOUBLE_EQ(r.teFactureren, 90);
    EXPECT_DOUBLE_EQ(r.kosten, 221);
    // Without urenconfig no hours or trips count.
    p.db.schema_vergrendelen(false);
    p.sql("DROP TABLE urenconfig");
    EXPECT_EQ(p.feiten(5).size(), 6u);
}

// Trips count with their billable amount, under the trips product of the settings and its group;
// without the `uren` table neither hours nor trips count, whatever the settings say.
TEST(ProjectRealisatie, RittenEnZonderUrentabel) {
    ProjectDb p;
    p.project(5);
    p.t.rij("productgroepen", {{"ID", 3}, {"Naam", "Reizen"}});
    p.t.rij("producten", {{"ProductID", 7}, {"ProductCode", "UUR"}, {"Omschrijving", "Uurloon"}});
    p.t.rij("producten", {{"ProductID", 8}, {"ProductCode", "KM"}, {"Omschrijving", "Km"}, {"ProductGroepID", 3}});
    // The settings say under which product hours and trips are booked. Product 7 has no group and
    // product 8 is in group 3, so both cases are covered for the group id of a fact.
    p.sql("UPDATE urenconfig SET UrenProductID = 7, RittenProductID = 8");
    p.sql("INSERT INTO uren (Datum, Minuten, ProjectID, Tarief, IsDeclarabel) VALUES ('2024-03-05', 90, 5, 60, 1)");
    // 42 km at 0.25 billable, 10 km at 0.25 not, 20 km of which 8 private, already invoiced.
    p.sql("INSERT INTO ritten (Datum, ProjectID, Kilometers, KmTarief, IsDeclarabel) VALUES ('2024-03-06', 5, 42, 0.25, 1), "
          "('2024-03-07', 5, 10, 0.25, 0)");
    // Private kilometres are taken off first: (20 - 8) x 0.25 = 3. The trip is already invoiced,
    // so it must appear as a fact but stay out of the amount still to invoice.
    p.sql("INSERT INTO ritten (Datum, ProjectID, Kilometers, PriveKilometers, KmTarief, IsGefactureerd) VALUES ('2024-03-08', 5, 20, 8, 0.25, 1)");
    p.sql("INSERT INTO ritten (Datum, ProjectID, Kilometers, KmTarief) VALUES ('2024-03-09', NULL, 99, 1)");  // no project
    auto f = p.feiten(5);
    ASSERT_EQ(f.size(), 4u);
    std::vector<std::tuple<std::string, double, double, bool, std::optional<std::int64_t>, std::optional<std::int64_t>>> gezien;
    for (const auto& e : f) {
        EXPECT_EQ(e.soort, RealisatieSoort::tijd);
        gezien.emplace_back(e.datum, e.uren, e.bedrag, e.gefactureerd, e.productId, e.productgroepId);
    }
    // Sorted by date, since the order in which hours and trips are returned is not what this test
    // checks. The dates differ, so the order is fixed. The doubles are compared exactly, which
    // works because 90, 10.5 and 3 have exact binary values.
    std::sort(gezien.begin(), gezien.end());
    using G = decltype(gezien)::value_type;
    EXPECT_EQ(gezien, (std::vector<G>{G{"2024-03-05", 1.5, 90, false, 7, std::nullopt}, G{"2024-03-06", 0, 10.5, false, 8, 3},
                                      G{"2024-03-07", 0, 0, false, 8, 3}, G{"2024-03-08", 0, 3, true, 8, 3}}));
    Realisatie r;
    for (const auto& e : f) r.optellen(e);
    EXPECT_DOUBLE_EQ(r.uren, 1.5);
    // 90 for the hours plus 42 x 0.25 = 10.50 for the open billable trip. The invoiced trip of 3
    // is left out.
    EXPECT_DOUBLE_EQ(r.teFactureren, 100.5) << "the hours and the billable trip not yet invoiced";

    p.db.schema_vergrendelen(false);
    p.sql("DROP TABLE uren");
    EXPECT_TRUE(p.feiten(5).empty()) << "without the hours table no trips count either";
}

// A schema that cannot be read is the realisation's failure, not a file without hours: the
// hours are there and would otherwise silently be missing from every total.
TEST(ProjectRealisatie, EenMislukteSchemavraagIsGeenUrenloosBestand) {
    ProjectDb p;
    p.project(5);
    p.sql("INSERT INTO uren (Datum, Minuten, ProjectID, Tarief, IsDeclarabel) VALUES ('2024-03-05', 90, 5, 60, 1)");
    // Shows first that the hour entry is found while the schema can be read; otherwise the failure
    // below could not be told from a project without hours.
    ASSERT_EQ(p.feiten(5).size(), 1u);
    test::schemavragen_laten_mislukken(p.db);
    // Called directly and not through feiten, which would report the expected error as a test
    // failure.
    auto r = project_totalen(p.db, 5);
    ASSERT_FALSE(r) << "a failed question about the hours table counted as no hours";
    EXPECT_EQ(r.error().soort, Foutsoort::fout) << r.error();
    EXPECT_TRUE(r.error().starts_with("Projecten: ")) << r.error();
}

// Checks how facts are divided over parts, without a database. The most specific matching part
// gets the fact, among equals the first in the list, and a fact that matches no part is counted as
// unassigned.
TEST(ProjectRealisatie, Toewijzen) {
    // Puts the reference in the field that fits the kind, so a part refers to one thing at most.
    // For an unrestricted part the reference is not used.
    auto onderdeel = [](std::int64_t id, OnderdeelSoort s, std::optional<std::int64_t> ref = {},
                        std::optional<std::string> van = {}) {
        ProjectOnderdeel o;
        o.id = id;
        o.soort = s;
        if (s == OnderdeelSoort::product) o.productId = ref;
        if (s == OnderdeelSoort::productgroep) o.productgroepId = ref;
        if (s == OnderdeelSoort::kostenplaats) o.kostenplaatsId = ref;
        o.van = van;
        return o;
    };
    // The positional values are product, group, cost centre, date, amount, hours, quantity,
    // invoiced and kind. This fact matches parts 1 to 4 of the list below, so it tests the
    // ranking.
    RealisatieRegel lijn7{7, 2, {}, "2024-03-01", 100, 0, 1, true, RealisatieSoort::omzet};
    RealisatieRegel kost{{}, {}, 9, "2023-12-31", 40, 0, 0, false, RealisatieSoort::kosten};
    RealisatieRegel kort{{}, {}, {}, "2024", 5, 0, 0, false, RealisatieSoort::kosten};
    const std::vector<ProjectOnderdeel> delen{onderdeel(1, OnderdeelSoort::alles), onderdeel(2, OnderdeelSoort::product, 7),
                                              onderdeel(3, OnderdeelSoort::productgroep, 2),
                                              onderdeel(4, OnderdeelSoort::productgroep, 2),
                                              onderdeel(5, OnderdeelSoort::kostenplaats, 9, "2024-01-01")};
    auto t = toewijzen(delen, {lijn7, kost, kort});
    EXPECT_DOUBLE_EQ(t.onderdelen[1].gefactureerd, 100);  // product beats alles and group
    // 40 + 5. The cost of 2023-12-31 matches cost centre 9 but falls before that part's start, so
    // it goes to the unrestricted part. The fact dated "2024" has no reference at all and ends up
    // there too.
    EXPECT_DOUBLE_EQ(t.onderdelen[0].kosten, 45);         // the window rejects the cost centre part
    EXPECT_EQ(t.aantal_niet_ingedeeld, 0u);
    // Without the unrestricted part nothing catches the cost centre fact, so it is counted as
    // unassigned.
    t = toewijzen({delen[2], delen[3]}, {lijn7, kost});
    EXPECT_DOUBLE_EQ(t.onderdelen[0].gefactureerd, 100);  // the first of equal rank
    EXPECT_EQ(t.aantal_niet_ingedeeld, 1u);
    t = toewijzen({}, {lijn7, kost, kort});
    EXPECT_EQ(t.aantal_niet_ingedeeld, 3u);
}

// ------------------------------------------------------------------ budget

TEST(ProjectBudgetOverzicht, MetingenEnSignalen) {
    // Columns: budget, spent, warning percentage and elapsed time percentage, then the expected
    // remainder, percentage, signal and forecast. An empty time percentage means there is no
    // period to forecast from.
    struct Geval {
        double b, s, w;
        std::optional<double> t;
        double rest, pct;
        std::string signaal;
        std::optional<double> prognose;
    } gevallen[] = {
        {1000, 550, 80, {}, 450, 55, "ok", {}},
        {1000, 800, 80, {}, 200, 80, "let", {}},
        {1000, 1000.00, 80, {}, 0, 100, "let", {}},
        {1000, 1000.01, 80, {}, -0.01, 100, "over", {}},
        {1000, 999, 150, {}, 1, 99.9, "ok", {}},
        {1000, 999, 0, {}, 1, 99.9, "ok", {}},
        {0, 999, 80, {}, -999, 999, "over", {}},
        {0, 0, 80, {}, 0, 0, "ok", {}},
        {1000, 300, 80, 50, 700, 30, "ok", 600},
        {1000, 300, 80, 10, 700, 30, "ok", 3000},
        {1000, 300, 80, 9.9, 700, 30, "ok", {}},
        {1000, 300, 80, 100, 700, 30, "ok", {}},
    };
    // The warning starts at the threshold itself (800 of 1000 at 80), and "over" needs more than
    // the full budget. 1000.01 shows 100 % yet is "over", so the signal cannot rest on the rounded
    // percentage. A threshold of 0 gives no warning. The forecast is spent divided by elapsed
    // time: 300 at 50 % gives 600. At 9.9 % and at 100 % there is none.
    for (const auto& g : gevallen) {
        auto m = budget_meting(g.b, g.s, g.w, g.t);
        EXPECT_DOUBLE_EQ(m.rest, g.rest) << g.b << " " << g.s;
        EXPECT_DOUBLE_EQ(m.pct, g.pct) << g.b << " " << g.s;
        EXPECT_EQ(m.signaal, g.signaal) << g.b << " " << g.s << " " << g.w;
        EXPECT_EQ(m.prognose, g.prognose) << g.b << " " << g.s;
        // The flag needs a forecast above the budget: 3000 against 1000 sets it, 600 does not, and
        // no forecast leaves it off.
        EXPECT_EQ(m.prognoseOver, g.prognose && *g.prognose > g.b);
    }
    const std::optional<std::string> s = "2024-01-01", e = "2024-01-10";
    // Both end days count, so the period has 10 days and 5 January is day 5, or 50 %. The first
    // day is already 10 %. Outside the period the value stays at 0 or 100, and a reversed or open
    // period has no percentage.
    EXPECT_EQ(tijd_pct(s, e, std::string("2024-01-05")), 50.0);
    EXPECT_EQ(tijd_pct(s, e, std::string("2024-01-01")), 10.0);
    EXPECT_EQ(tijd_pct(s, e, std::string("2024-02-01")), 100.0);
    EXPECT_EQ(tijd_pct(s, e, std::string("2023-12-31")), 0.0);
    EXPECT_EQ(tijd_pct(e, s, std::string("2024-01-05")), std::nullopt);
    EXPECT_EQ(tijd_pct(s, std::nullopt, std::string("2024-01-05")), std::nullopt);
}

TEST(ProjectBudgetOverzicht, RijenEnTotaal) {
    // Makes a part limited to the cost centre with the same number as its id. Of the facts below
    // only the cost on centre 2 can match such a part, so the rest stays unassigned.
    auto deel_met = [](std::int64_t id, std::optional<double> bedrag, std::optional<double> uren) {
        ProjectOnderdeel o;
        o.id = id;
        o.naam = "D" + std::to_string(id);
        o.soort = OnderdeelSoort::kostenplaats;
        o.kostenplaatsId = id;
        o.budgetBedrag = bedrag;
        o.budgetUren = uren;
        return o;
    };
    ProjectOnderdeel alles;
    alles.id = 1;
    alles.naam = "Alles";
    alles.budgetBedrag = 1000;
    // Revenue of 450, open time worth 100, invoiced time worth 999 and a cost of 400. The 999 is
    // there to catch double counting: invoiced time must add hours but no amount.
    std::vector<RealisatieRegel> regels{
        {{}, {}, {}, "2024-01-02", 450, 0, 0, true, RealisatieSoort::omzet},
        {{}, {}, {}, "2024-01-02", 100, 2, 0, false, RealisatieSoort::tijd},
        {{}, {}, {}, "2024-01-02", 999, 3, 0, true, RealisatieSoort::tijd},
        {{}, {}, 2, "2024-01-03", 400, 0, 0, false, RealisatieSoort::kosten},
    };
    auto b = budget_overzicht({alles}, regels, std::nullopt, "2024-01-05");
    ASSERT_EQ(b.onderdelen.size(), 1u);
    // 450 invoiced plus 100 still to invoice uses up 550 of the 1000. The result is stricter and
    // leaves the open time out: 450 - 400 = 50. The hours are 2 + 3, invoiced or not.
    EXPECT_DOUBLE_EQ(b.onderdelen[0].bedrag->verbruikt, 550);
    EXPECT_DOUBLE_EQ(b.onderdelen[0].bedrag->rest, 450);
    EXPECT_EQ(b.onderdelen[0].signaal, "ok");
    EXPECT_DOUBLE_EQ(b.resultaat, 50);
    EXPECT_EQ(b.totaal.signaal, "ok");
    EXPECT_DOUBLE_EQ(b.totaal.realisatie.uren, 5);

    // Part 2 goes over its own hours; the total's measures only count the budgeted parts.
    auto b2 = budget_overzicht({deel_met(2, 100, 1), deel_met(3, 1000, std::nullopt)}, regels, std::nullopt, "");
    ASSERT_EQ(b2.onderdelen.size(), 3u);  // two parts and the unassigned row
    EXPECT_EQ(b2.onderdelen[0].signaal, "ok");
    EXPECT_EQ(b2.onderdelen[2].naam, "Niet ingedeeld");
    EXPECT_FALSE(b2.onderdelen[2].id);
    // The budgets of both parts add up to 1100, but the amount used is 0: the 550 sits in the
    // unassigned row, which has no budget and stays out of the total's measures.
    EXPECT_DOUBLE_EQ(b2.totaal.bedrag->budget, 1100);
    EXPECT_DOUBLE_EQ(b2.totaal.bedrag->verbruikt, 0);
    EXPECT_DOUBLE_EQ(b2.totaal.uren->budget, 1);
    EXPECT_EQ(b2.totaal.signaal, "ok");
    // resultaat: 1000 invoiced, 300 to invoice, 400 costs.
    auto b3 = budget_overzicht({}, {{{}, {}, {}, "2024-01-02", 1000, 0, 0, true, RealisatieSoort::omzet},
                                    {{}, {}, {}, "2024-01-02", 300, 1, 0, false, RealisatieSoort::tijd},
                                    {{}, {}, {}, "2024-01-02", 400, 0, 0, false, RealisatieSoort::kosten}},
                               std::nullopt, "");
    // 1000 - 400: the 300 still to invoice is not part of the result. With no parts there is no
    // budget either, so the total has no amount measure.
    EXPECT_DOUBLE_EQ(b3.resultaat, 600);
    EXPECT_FALSE(b3.totaal.bedrag);
    // One part over makes an otherwise fine total "let".
    ProjectOnderdeel over = alles;
    over.budgetBedrag = std::nullopt;
    over.budgetKosten = 0;
    ProjectOnderdeel ruim = deel_met(5, std::nullopt, std::nullopt);
    ruim.budgetKosten = 100000;
    auto b4 = budget_overzicht({ruim, over}, regels, std::nullopt, "");
    EXPECT_EQ(b4.onderdelen[0].signaal, "ok");
    EXPECT_EQ(b4.onderdelen[1].signaal, "over");
    // Taken together the costs are 400 of 100000, well within budget. The total's own signal is
    // still raised to "let", so that one overspent part is not hidden by the room in another.
    EXPECT_EQ(b4.totaal.kosten->signaal, "ok");
    EXPECT_EQ(b4.totaal.signaal, "let");
    // Absent values must be written as null and not left out: the time percentage without a
    // period, the id of the total row and a forecast that could not be made.
    const Json j = naar_json(b4);
    EXPECT_EQ(j["tijdPct"], nullptr);
    EXPECT_EQ(j["totaal"]["id"], nullptr);
    EXPECT_EQ(j["onderdelen"][1]["kosten"]["prognose"], nullptr);
}

// ------------------------------------------------------------------ list and detail

TEST(ProjectLijst, RijenEnTellingen) {
    ProjectDb p;
    p.project(5);
    p.sql("UPDATE projecten SET StartDatum = '2024-01-01', EindDatum = '2024-01-10', KlantID = 1 WHERE ID = 5");
    p.project(6);
    p.document(1, 5, 100);
    p.document(2, 5, 100, 0, 0, 8);  // draft: counted, not invoiced
    p.document(3, 5, 100, 0, 0, 5);  // scheduled: neither
    p.document(4, 5, 100, 0, 1);     // quote
    // 240 minutes at a rate of 10: 4 hours and 40 still to invoice, and 40 % of the budget of 10
    // hours set below.
    p.sql("INSERT INTO uren (Datum, Minuten, ProjectID, Tarief) VALUES ('2024-01-02', 240, 5, 10)");
    // The customer and the dates are sent again, because a save without a customer makes the
    // project internal.
    ASSERT_TRUE(p.bewaar({{"id", 5}, {"naam", "Verbouw 5"}, {"klantId", 1}, {"startDatum", "2024-01-01"},
                          {"eindDatum", "2024-01-10"},
                          {"onderdelen", Json::array({deel("A", {{"budgetUren", 10}, {"budgetAantal", 0.5}})})}})
                    .is_object());
    Json l = antwoord([&] { return projecten(p.db, "2024-01-05"); });
    ASSERT_TRUE(l.is_array()) << l;
    ASSERT_EQ(l.size(), 2u);
    // Refers into l, so it must not be used after l is assigned again further down; the later
    // checks go through l[0] for that reason.
    const Json& r = l[0];
    // The day number of 2024-01-01, counted from 1899-12-30. The row carries the date twice, as
    // this number and as text.
    EXPECT_EQ(r["StartDatum"], 45292);
    EXPECT_EQ(r["Start"], "2024-01-01");
    EXPECT_EQ(r["Klant"], "Acme BV");
    EXPECT_EQ(r["StatusText"], "Lopend");
    EXPECT_EQ(r["Facturen"], 2);
    EXPECT_EQ(r["Offertes"], 1);
    EXPECT_EQ(r["Gefactureerd"], 100.0);
    EXPECT_EQ(r["Uren"], 4.0);
    EXPECT_EQ(r["TeFactureren"], 40.0);
    EXPECT_EQ(r["BudgetUren"], 10.0);
    EXPECT_EQ(r["BudgetBedrag"], nullptr);
    // The remainder concerns the amount budget. This project has budgets for hours and quantity
    // only, so it is null and not 0.
    EXPECT_EQ(r["Rest"], nullptr);
    EXPECT_EQ(r["TijdPct"], 50.0);
    // hours at 40 %, quantity 0 of 0.5: Pct is the highest present one.
    EXPECT_EQ(r["Pct"], 40.0);
    EXPECT_EQ(r["Onderdelen"], 1);
    // An invoice of 0 with a quantity of 0.6 on its line. The amounts stay the same, while the
    // quantity goes to 0.6 / 0.5 = 120 %, passes the 40 % of the hours and sets both the
    // percentage and the signal.
    p.document(5, 5, 0);
    p.regel(5, 1, 0, 0.6);
    l = antwoord([&] { return projecten(p.db, "2024-01-05"); });
    EXPECT_EQ(l[0]["Pct"], 120.0);
    EXPECT_EQ(l[0]["Signaal"], "over");
    // The complete row of a project with nothing in it. Sums are 0, but budgets, remainder and
    // percentages are null, so "no budget" can be told apart from "nothing used". Comparing the
    // whole object also catches a key that is added or dropped.
    EXPECT_EQ(l[1], Json({{"ID", 6},         {"Code", ""},          {"Naam", "Verbouw 6"},     {"KlantID", nullptr},
                          {"Klant", ""},     {"Status", "open"},    {"StatusText", "Lopend"},  {"StartDatum", nullptr},
                          {"EindDatum", nullptr}, {"Start", nullptr}, {"Eind", nullptr},    {"BudgetBedrag", nullptr},
                          {"BudgetUren", nullptr}, {"BudgetKosten", nullptr}, {"Gefactureerd", 0.0},
                          {"TeFactureren", 0.0}, {"Uren", 0.0},     {"Kosten", 0.0},           {"Resultaat", 0.0},
                          {"Rest", nullptr}, {"Pct", nullptr},      {"TijdPct", nullptr},      {"Signaal", "ok"},
                          {"Onderdelen", 0}, {"Facturen", 0},       {"Offertes", 0},           {"Opmerkingen", ""}}));
}

TEST(ProjectLijst, VasteAantalQueries) {
    // The list asks the same number of statements for 10 and for 1 000 projects.
    auto tel = [](int n) {
        ProjectDb p;
        for (int i = 1; i <= n; ++i) p.project(i);
        int aantal = 0;
        sqlite3_trace_v2(
            p.db.ruw(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void*, void*) -> int {
                ++*static_cast<int*>(ctx);
                return 0;
            },
            &aantal);
        auto l = projecten(p.db, "2024-01-05");
        // Switches tracing off while the counter still exists, because the connection holds a
        // pointer to that local variable.
        sqlite3_trace_v2(p.db.ruw(), 0, nullptr, nullptr);
        EXPECT_TRUE(l);
        EXPECT_EQ(l->size(), static_cast<std::size_t>(n));
        return aantal;
    };
    // Compares the two counts with each other and fixes no number, so a new query in the list is
    // fine. A query per project would differ by 990 and fail.
    EXPECT_EQ(tel(10), tel(1000));
}

// Loads the detail of one project with an invoice, a draft, an expense and hours in two months,
// and compares the parts of the answer with each other's sources.
TEST(ProjectDetail, AllesVanEenProject) {
    ProjectDb p;
    p.project(5);
    p.sql("UPDATE projecten SET KlantID = 1, Opmerkingen = 'notitie' WHERE ID = 5");
    p.sql("UPDATE klanten SET ProjectID = 5 WHERE KlantID = 1");
    p.document(1, 5, 100, 0, 0, 2, "2024-03-05");
    p.document(2, 5, 50, 0, 0, 8, "2024-02-01");
    p.t.rij("cardsindemaak", {{"CardsHandle", 2}, {"Sessie", "s1"}});
    p.uitgave(1, 5, 100, 21, 0, nullptr, "2024-03-28");
    p.medewerker(1, "Els");
    // The first entry is invoiced and the second is not. The second also lies after the "today"
    // passed below and must still be included.
    p.sql("INSERT INTO uren (Datum, Minuten, ProjectID, MedewerkerID, Tarief, IsGefactureerd) VALUES "
          "('2024-03-06', 120, 5, 1, 50, 1), ('2024-04-01', 60, 5, 1, 50, 0)");
    Json d = antwoord([&] { return project_detail(p.db, 5, "2024-03-10"); });
    ASSERT_TRUE(d.is_object()) << d;
    EXPECT_EQ(d["project"]["standaardVanKlant"], true);
    EXPECT_EQ(d["project"]["klant"], "Acme BV");
    EXPECT_EQ(d["vandaag"], "2024-03-10");
    // March has 100 from the invoice and not another 100 for the invoiced hours. Its cost is 121
    // because the VAT is not deductible. April holds the open hour worth 50. February has only the
    // draft, which does not count, so it gets no month.
    EXPECT_EQ(d["maanden"], Json::array({Json({{"maand", "2024-03"}, {"gefactureerd", 100.0}, {"kosten", 121.0},
                                                {"uren", 2.0}, {"teFactureren", 0.0}}),
                                          Json({{"maand", "2024-04"}, {"gefactureerd", 0.0}, {"kosten", 0.0},
                                                {"uren", 1.0}, {"teFactureren", 50.0}})}));
    ASSERT_EQ(d["documenten"]["rows"].size(), 2u);
    const auto& cols = d["documenten"]["columns"];
    // Looks up a column by name, so the checks do not depend on the column order. An unknown name
    // gives an index past the end of the row.
    auto kolom = [&](const std::string& n) { return std::find(cols.begin(), cols.end(), n) - cols.begin(); };
    EXPECT_EQ(d["documenten"]["rows"][0][kolom("TeltMee")], 1);
    // Stored as sent (2); nothing is left to pay on it, so the paid state shows, with its text.
    EXPECT_EQ(d["documenten"]["rows"][0][kolom("CardStatus")], 1);
    EXPECT_EQ(d["documenten"]["rows"][0][kolom("StatusText")], p.tekst("SELECT StatusText FROM cardstatus WHERE CardStatus = 1"));
    EXPECT_EQ(d["documenten"]["rows"][1][kolom("CardStatus")], 8);
    EXPECT_EQ(d["documenten"]["rows"][1][kolom("InDeMaak")], 1);
    // The draft is listed with the project's documents but marked as not counting, in line with
    // the months above.
    EXPECT_EQ(d["documenten"]["rows"][1][kolom("TeltMee")], 0);
    EXPECT_EQ(d["uitgaven"]["rows"][0][4], 121.0);
    // One row per employee: name, number of entries, hours, open hours, amount, first and last
    // date. The amount covers both entries, 3 x 50 = 150, also the invoiced one.
    EXPECT_EQ(d["uren"]["rows"], Json::array({Json::array({"Els", 2, 3.0, 1.0, 150.0, "2024-03-06", "2024-04-01"})}));
    // 100 invoiced minus 121 costs; the open hour of 50 is not included.
    EXPECT_DOUBLE_EQ(d["monitor"]["resultaat"].get<double>(), -21);
    EXPECT_EQ(antwoord([&] { return project_detail(p.db, 99, ""); }, EN), "This project no longer exists.");
    // Without the expenses and hours tables: empty tables, no failure.
    p.db.schema_vergrendelen(false);
    p.sql("DROP TABLE uitgaveregels; DROP TABLE uitgaven; DROP TABLE uren");
    d = antwoord([&] { return project_detail(p.db, 5, ""); });
    ASSERT_TRUE(d.is_object()) << d;
    // The empty table keeps its three keys, so a reader of the answer needs no special case for a
    // database without expenses.
    EXPECT_EQ(d["uitgaven"], Json({{"columns", Json::array()}, {"ms", 0.0}, {"rows", Json::array()}}));
    EXPECT_EQ(d["uren"]["rows"].size(), 0u);
}

}  // namespace
}  // namespace vz
