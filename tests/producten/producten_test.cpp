// The product record, saving, groups and stock on a real new database.
#include "producten/producten.h"

#include <gtest/gtest.h>

#include "kern/jsontekst.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "producten/groepen.h"
#include "opwaardering/voorraadview.h"
#include "producten/voorraad.h"
#include "testdb.h"

using namespace vz;

namespace {

// Saves a product that the test expects to be accepted and returns its id. A refusal is reported
// with its text and gives 0, so the test runs on.
std::int64_t opslaan(test::TestDb& t, const Json& invoer) {
    auto u = product_opslaan(t.db, invoer, "Tester");
    EXPECT_TRUE(u) << invoer << ": " << (u ? "" : u.error());
    return u ? (*u)["id"].get<std::int64_t>() : 0;
}

// The list as the page reads it (the answer is written as text).
Uitkomst<Json> lijst(test::TestDb& t, const Json& args) {
    // Going through text matters for the comparisons: the rows are checked with the values a
    // reader of the answer gets, not with the list's internal form.
    auto l = producten_lijst(t.db, args);
    if (!l) return fout(l.error());
    return Json::parse(json_schrijven(*l));
}

// Returns the error text, or a fixed word when the save succeeds, so that accepted and refused
// inputs fit in one table. An accepted input really is saved and stays in the database.
std::string weigering(test::TestDb& t, const Json& invoer) {
    auto u = product_opslaan(t.db, invoer, "Tester");
    return u ? "geaccepteerd" : u.error();
}

}  // namespace

TEST(ProductOpslaan, FieldRules) {
    test::TestDb t;
    // The price has more decimals than are kept: it comes back rounded to ten, where the tenth is
    // a 0. The one VAT rate given also becomes that of the cost price and the dealer price.
    auto id = opslaan(t, {{"omschrijving", "Schroef"}, {"prijs", 0.12345678901234}, {"btw", 9}});
    auto p = product_lezen(t.db, id);
    ASSERT_TRUE(p && *p);
    EXPECT_EQ((*p)->prijs, 0.123456789);
    EXPECT_EQ((*p)->kostBtw, 9);
    EXPECT_EQ((*p)->dealerBtw, 9);
    EXPECT_EQ((*p)->groep, "");
    // A product that does not keep stock has no stock figure, which is different from a stock of
    // 0.
    EXPECT_FALSE((*p)->voorraad);

    // Several rows sit on either side of a limit. A price of 999999999999 passes and 1e12 does
    // not; a date needs two-digit months and days and must exist, but an empty one means no date.
    // A blank description counts as missing, though a code alone is enough.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"omschrijving", "x"}, {"prijs", 1e12}}, "Prijs: geen geldig getal"},
        {{{"omschrijving", "x"}, {"prijs", "12,50"}}, "Prijs: geen geldig getal"},
        {{{"omschrijving", "x"}, {"prijs", 999999999999.0}}, "geaccepteerd"},
        {{{"omschrijving", "x"}, {"datumAankoop", "2024-1-5"}}, "Datum aankoop: geen geldige datum"},
        {{{"omschrijving", "x"}, {"datumHoudbaar", "2024-02-30"}}, "Houdbaar tot: geen geldige datum"},
        {{{"omschrijving", "x"}, {"datumAankoop", ""}}, "geaccepteerd"},
        {{{"omschrijving", " "}}, "Vul een omschrijving of een code in"},
        {{{"code", "C1"}}, "geaccepteerd"},
        {{{"omschrijving", "x"}, {"eenheid", std::string(101, 'e')}}, "De eenheid is hooguit 100 tekens"},
        {{{"omschrijving", "x"}, {"btw", 100.5}}, "Het btw-percentage ligt tussen 0 en 100"},
    };
    for (const auto& [invoer, tekst] : gevallen) EXPECT_EQ(weigering(t, invoer), tekst) << invoer;
    std::string lang;
    // Each é takes two bytes in UTF-8, so 4000 of them are 8000 bytes: the limit counts
    // characters, not bytes.
    for (int i = 0; i < 4000; ++i) lang += "é";
    EXPECT_EQ(weigering(t, {{"omschrijving", lang}}), "geaccepteerd");
    EXPECT_EQ(weigering(t, {{"omschrijving", lang + "é"}}), "De omschrijving is hooguit 4000 tekens");
}

// Follows products through repeated saves: uniqueness of the code, the version check against
// simultaneous edits, the matching of group names and the fields that survive when they are left
// out.
TEST(ProductOpslaan, CodeVersionGroupCalculator) {
    test::TestDb t;
    auto a = opslaan(t, {{"code", "abc"}, {"omschrijving", "Eerste"}});
    // Only the case of its own code changes: no uniqueness check.
    auto p = product_lezen(t.db, a);
    // The time of the last change serves as the version; a save that passes it is accepted if the
    // product still has that value.
    auto versie = *(*p)->gewijzigdOp;
    EXPECT_EQ(opslaan(t, {{"id", a}, {"code", "ABC"}, {"omschrijving", "Eerste"}, {"versie", versie}}), a);
    // The stored code is ABC by now, so uniqueness ignores case. The message names the code as
    // typed and the description of the product that holds it.
    EXPECT_EQ(weigering(t, {{"code", "abc"}, {"omschrijving", "Tweede"}}), "Code abc is al in gebruik (Eerste)");
    // Two saves within one second still give two versions: the old one is refused.
    auto nieuw = *(*product_lezen(t.db, a))->gewijzigdOp;
    EXPECT_NE(nieuw, versie);
    EXPECT_EQ(weigering(t, {{"id", a}, {"code", "ABC"}, {"versie", versie}}),
              "Dit product is intussen gewijzigd (op een andere werkplek). Sluit het venster en open het opnieuw.");
    // A version of null is checked and refused like an old one. Leaving the key out skips the
    // check, as the saves of product B below do.
    EXPECT_EQ(weigering(t, {{"id", a}, {"code", "ABC"}, {"versie", nullptr}}),
              "Dit product is intussen gewijzigd (op een andere werkplek). Sluit het venster en open het opnieuw.");

    ASSERT_TRUE(productgroep_opslaan(t.db, {{"naam", "Gereedschap"}}));
    // The group name is trimmed and matched without regard to case, and the product takes the
    // spelling of the existing group.
    auto b = opslaan(t, {{"code", "B"}, {"groep", "  gereedschap  "},
                         {"calculator", {{"marge", 10}, {"toeslag", 0}, {"dealerkorting", 0}}}});
    auto pb = product_lezen(t.db, b);
    EXPECT_EQ((*pb)->groep, "Gereedschap");
    EXPECT_EQ((*pb)->marge, 10);
    // Runs of spaces inside a name shrink to one, and a group that does not exist yet is accepted.
    opslaan(t, {{"id", b}, {"code", "B"}, {"groep", "Nieuw   hout"}});
    EXPECT_EQ((*product_lezen(t.db, b))->marge, 10);  // no calculator: kept
    EXPECT_EQ((*product_lezen(t.db, b))->groep, "Nieuw hout");
    // An explicit margin of 0 does overwrite the stored 10, unlike a missing calculator.
    opslaan(t, {{"id", b}, {"code", "B"}, {"calculator", {{"marge", 0}}}});
    EXPECT_EQ((*product_lezen(t.db, b))->marge, 0);

    ASSERT_TRUE(product_verwijderen(t.db, b));
    // Deleting twice gives an error, so a user learns that someone else was first.
    auto weg = product_verwijderen(t.db, b);
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "Dit product bestaat niet meer (door een ander verwijderd?)");
}

// Creates, renames and deletes groups. The calls on id 1 rely on the new database numbering its
// first group 1.
TEST(Productgroepen, NamesAndCounts) {
    test::TestDb t;
    ASSERT_TRUE(productgroep_opslaan(t.db, {{"naam", "tools"}}));
    // A name that differs from an existing one in case alone is a duplicate.
    auto dubbel = productgroep_opslaan(t.db, {{"naam", "Tools"}});
    ASSERT_FALSE(dubbel);
    EXPECT_EQ(dubbel.error(), "Er is al een groep \"Tools\"");
    // With its own id the group may change the case of its name, because it is not compared with
    // itself.
    auto lijst = productgroep_opslaan(t.db, {{"naam", "Tools"}, {"id", 1}});
    ASSERT_TRUE(lijst) << lijst.error();
    EXPECT_EQ((*lijst)["rows"][0][1], "Tools");
    EXPECT_EQ(productgroep_opslaan(t.db, {{"naam", " \t "}}).error(), "Geef de groep een naam");
    // Exactly 80 characters is allowed; the 81 of the next call are not.
    EXPECT_TRUE(productgroep_opslaan(t.db, {{"naam", std::string(80, 'g')}}));
    EXPECT_EQ(productgroep_opslaan(t.db, {{"naam", std::string(81, 'g')}}).error(),
              "Een productgroep is hooguit 80 tekens");
    EXPECT_EQ(productgroep_opslaan(t.db, {{"naam", "X"}, {"id", 999}}).error(),
              "Deze groep bestaat niet meer (door een ander verwijderd?)");
    for (int i = 0; i < 3; ++i) opslaan(t, {{"code", "P" + std::to_string(i)}, {"groep", "Tools"}});
    // Two groups existed, so one row remains. The three products are kept and lose their group.
    auto na = productgroep_verwijderen(t.db, 1);
    ASSERT_TRUE(na);
    EXPECT_EQ((*na)["rows"].size(), 1u);
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM producten WHERE ProductGroepID IS NULL"), "3");
}

// Stock is computed from the last count, later corrections and the quantities invoiced, so the
// test adds documents one at a time and follows the figure. It then repeats the reading under
// misleading table statistics and checks how SQLite plans it.
TEST(Voorraad, ThroughTheView) {
    test::TestDb t;
    // Documents here are bare rows: their customers and sources do not matter to stock.
    ASSERT_TRUE(t.db.exec("PRAGMA foreign_keys = OFF"));
    // As opening does, before the connection is handed on: the view of this program's text,
    // reading through its two indexes.
    t.db.schema_vergrendelen(false);
    ASSERT_TRUE(productvoorraad_view_bijwerken(t.db));
    t.db.schema_vergrendelen();
    // Confirms that the view was rewritten. SQLite refuses to prepare a statement whose INDEXED BY
    // index cannot be used, so the view depends on that index.
    EXPECT_NE(t.tekst("SELECT sql FROM sqlite_master WHERE name = 'productvoorraad'").find("INDEXED BY cards_voorraad"),
              std::string::npos);
    auto id = opslaan(t, {{"code", "V"}, {"voorraadBijhouden", true}, {"beginvoorraad", 0}});
    t.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"CardType", 0}, {"CardStatus", 2}, {"CardDatum", "2024-01-05"}});
    t.rij("cardlines", {{"CardsHandle", 1}, {"ProductID", id}, {"Hoeveelheid", 4}, {"CardLineType", 0}});
    // The fallback of -12345 is far from the figures expected here, so a missing stock cannot pass
    // for a real one.
    auto stand = [&] { return (*product_lezen(t.db, id))->voorraad.value_or(-12345); };
    auto pas_aan = [&](const Json& a) { return voorraad_aanpassen(t.db, id, a, "Tester"); };
    ASSERT_TRUE(pas_aan({{"soort", "telling"}, {"hoeveelheid", 10}}));
    // A count stores how much had been invoiced by then, here the 4 of document 1. Those 4 are
    // therefore not subtracted again from the counted 10.
    EXPECT_EQ(t.tekst("SELECT VerkochtBij FROM voorraadmutaties ORDER BY ID DESC LIMIT 1"), "4.0");
    EXPECT_EQ(stand(), 10);
    t.rij("cards", {{"CardsHandle", 2}, {"MasterID", 2}, {"CardType", 0}, {"CardStatus", 2}, {"CardDatum", "2024-01-06"}});
    t.rij("cardlines", {{"CardsHandle", 2}, {"ProductID", id}, {"Hoeveelheid", 3}, {"CardLineType", 0}});
    // Invoiced in total 7, of which 4 before the count, so 10 - (7 - 4) = 7.
    EXPECT_EQ(stand(), 7);
    // A correction shifts the stock and leaves the count in place: 7 - 2 = 5.
    auto c = pas_aan({{"soort", "correctie"}, {"hoeveelheid", -2}});
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ((*c)["voorraad"], 5.0);
    // A credit note of -2 raises the stock; a document in creation, a quote and another
    // line type do not count.
    t.rij("cards", {{"CardsHandle", 3}, {"MasterID", 3}, {"CardType", 0}, {"CardStatus", 4}, {"CardDatum", "2024-01-07"}});
    t.rij("cardlines", {{"CardsHandle", 3}, {"ProductID", id}, {"Hoeveelheid", -2}, {"CardLineType", 0}});
    EXPECT_EQ(stand(), 7);
    t.rij("cards", {{"CardsHandle", 4}, {"MasterID", 4}, {"CardType", 0}, {"CardStatus", 2}, {"CardDatum", "2024-01-08"}});
    t.rij("cardlines", {{"CardsHandle", 4}, {"ProductID", id}, {"Hoeveelheid", 5}, {"CardLineType", 0}});
    // This row alone keeps document 4 from counting; its type, status and line are those of an
    // ordinary invoice.
    t.rij("cardsindemaak", {{"CardsHandle", 4}, {"Sessie", "s"}, {"Begonnen", "2024-01-08 10:00:00"}});
    // Type 1 is the quote, so its 5 pieces leave the stock at 7.
    t.rij("cards", {{"CardsHandle", 5}, {"MasterID", 5}, {"CardType", 1}, {"CardStatus", 1}, {"CardDatum", "2024-01-08"}});
    t.rij("cardlines", {{"CardsHandle", 5}, {"ProductID", id}, {"Hoeveelheid", 5}, {"CardLineType", 0}});
    EXPECT_EQ(stand(), 7);

    // The kind of adjustment is case-sensitive. A quantity of 1e9 is too large, while 999999999 is
    // accepted further down; a correction of 0 is refused because it would change nothing.
    const std::pair<Json, std::string> gevallen[] = {
        {{{"soort", "correctie"}, {"hoeveelheid", 1e9}}, "Vul een hoeveelheid in"},
        {{{"soort", "correctie"}, {"hoeveelheid", 0}}, "Vul een hoeveelheid in (niet 0)"},
        {{{"soort", "Telling"}, {"hoeveelheid", 1}}, "Onbekende soort aanpassing"},
        {{{"soort", "correctie"}, {"hoeveelheid", 1}, {"opmerking", std::string(256, 'o')}},
         "De opmerking is hooguit 255 tekens"},
    };
    for (const auto& [a, tekst] : gevallen) {
        auto u = pas_aan(a);
        ASSERT_FALSE(u) << a;
        EXPECT_EQ(u.error(), tekst);
    }
    // With table statistics (a file of another program may carry them) the invoiced quantity
    // is still read by product first, never by walking every document for each product.
    // These say every line has the same product, which made the planner walk the documents.
    t.db.schema_vergrendelen(false);
    // ANALYZE creates the statistics table, whose rows for these two tables are then replaced. The
    // last ANALYZE makes SQLite load the altered rows; without it the planner would go on with
    // what it had read before.
    ASSERT_TRUE(t.db.exec("ANALYZE; DELETE FROM sqlite_stat1 WHERE tbl IN ('cards', 'cardlines');"
                          "INSERT INTO sqlite_stat1 VALUES ('cardlines', 'cardlines_voorraad', '500000 500000 500000 5 2'),"
                          " ('cards', 'cards_voorraad', '120000 1 1 1 1'); ANALYZE sqlite_schema;"));
    t.db.schema_vergrendelen();
    std::string plan;
    {
        // Column 3 of a query plan row is its description. The block ends the statement before the
        // test goes on to write.
        auto s = t.db.prepare("EXPLAIN QUERY PLAN SELECT Voorraad FROM productvoorraad");
        ASSERT_TRUE(s) << s.error();
        while (*s->stap()) plan += s->tekst(3) + "\n";
    }
    // The lines must be looked up by product in the index itself, and the documents must not be
    // scanned; the two checks together fix the order of the join.
    EXPECT_NE(plan.find("SEARCH l USING COVERING INDEX cardlines_voorraad (ProductID=?"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN c"), std::string::npos) << plan;
    // The statistics may change the plan but not the outcome.
    EXPECT_EQ(stand(), 7);
    EXPECT_TRUE(pas_aan({{"soort", "telling"}, {"hoeveelheid", 999999999}}));
    EXPECT_EQ(voorraad_aanpassen(t.db, std::nullopt, {{"soort", "telling"}, {"hoeveelheid", 1}}, "T").error(),
              "Product ontbreekt");
    // This product was saved without keeping stock, so a count on it is refused and does not
    // switch stock keeping on.
    auto zonder = opslaan(t, {{"code", "Z"}});
    EXPECT_EQ(voorraad_aanpassen(t.db, zonder, {{"soort", "telling"}, {"hoeveelheid", 1}}, "T").error(),
              "Voor dit product wordt geen voorraad bijgehouden");
}

// Reads a product's detail page for no product, an existing one and an unknown one, then checks
// the list's margin column and its period.
TEST(Producten, DetailAndList) {
    test::TestDb t;
    // Without an id the answer is the empty form for a new product: it succeeds, with product null
    // and nothing sold. An id that does not exist is an error instead.
    auto leeg = product_detail(t.db, std::nullopt);
    ASSERT_TRUE(leeg) << leeg.error();
    EXPECT_TRUE((*leeg)["product"].is_null());
    EXPECT_EQ((*leeg)["verkocht"]["facturen"], 0);
    opslaan(t, {{"code", "A"}, {"eenheid", "Stuk"}});
    opslaan(t, {{"code", "B"}, {"eenheid", "stuk"}});
    auto id = opslaan(t, {{"code", "C"}, {"eenheid", "STUK"}, {"prijs", 10}, {"kostprijs", 7.5}});
    auto d = product_detail(t.db, id);
    ASSERT_TRUE(d) << d.error();
    // The three spellings of the unit differ in case alone and are offered as one choice.
    EXPECT_EQ((*d)["eenheden"].size(), 1u);
    EXPECT_EQ((*d)["product"]["calculator"]["marge"], 0.0);
    auto w = product_detail(t.db, 999);
    EXPECT_EQ(w.error(), "Dit product bestaat niet meer (door een ander verwijderd?)");

    // An end date of one space counts as absent, which leaves the period open.
    auto l = lijst(t, {{"vip", {{"van", "2024-01-01"}, {"tot", " "}}}});
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ((*l)["columns"].size(), 24u);
    // Column 10 is the margin on the selling price: (10 - 7.5) / 10 is 25 %. The first product has
    // a price of 0, so its margin is null and nothing is divided by zero.
    EXPECT_EQ((*l)["rows"][2][10], 25.0);
    EXPECT_TRUE((*l)["rows"][0][10].is_null());
    // A reversed period is refused and not read as an empty one.
    EXPECT_EQ(producten_lijst(t.db, {{"vip", {{"van", "2024-02-01"}, {"tot", "2024-01-01"}}}}).error(),
              "De begindatum ligt na de einddatum");
    EXPECT_EQ(producten_lijst(t.db, {{"vip", {{"van", "2024-13-01"}}}}).error(), "Ongeldige datum: 2024-13-01");
}

// The list reads stock and the VIP quantity its own quick way; its rows are those of the
// plain reading (the stock view joined as it stands, the period's invoices picked by
// comparing every invoice's date) on documents of every kind that does and does not count.
TEST(Producten, ListFiguresAsThePlainReading) {
    test::TestDb t;
    ASSERT_TRUE(t.db.exec("PRAGMA foreign_keys = OFF"));
    t.db.schema_vergrendelen(false);
    ASSERT_TRUE(productvoorraad_view_bijwerken(t.db));
    t.db.schema_vergrendelen();
    const auto a = opslaan(t, {{"code", "A"}, {"prijs", 10}, {"kostprijs", 7.5}, {"voorraadBijhouden", true},
                               {"beginvoorraad", 10}, {"drempel", 5}});
    const auto b = opslaan(t, {{"code", "B"}, {"prijs", 0.3}, {"kostprijs", 0.1}, {"voorraadBijhouden", true},
                               {"beginvoorraad", 0}});
    const auto c = opslaan(t, {{"code", "C"}, {"prijs", 1}});  // no stock kept: no stock row
    opslaan(t, {{"code", "D"}, {"voorraadBijhouden", true}, {"beginvoorraad", 3}});  // never sold
    struct Document {
        std::int64_t handle;
        int soort, status;
        const char* datum;
        int voorschot = 0;
    };
    const Document documenten[] = {
        {1, 0, 2, "2025-01-01"},     // the period's first day
        {2, 0, 2, "2025-12-31"},     // and its last
        {3, 0, 3, "2024-12-31"},     // the year before
        {4, 0, 2, "2026-01-01"},     // the year after
        {5, 0, 4, "2025-06-01"},     // a credit note
        {6, 0, 5, "2025-03-01"},     // status 5: never counts
        {7, 0, 2, "2025-04-01", 1},  // an advance invoice
        {8, 1, 1, "2025-05-01"},     // a quote
        {9, 3, 0, "2025-05-02"},     // a draft
        {10, 0, 2, "2025-05-03"},    // still being created
        // Far from the others: the counting invoices' handles no longer lie close together.
        {5000000000000, 0, 2, "2025-07-01"},
    };
    for (const auto& d : documenten)
        t.rij("cards", {{"CardsHandle", d.handle}, {"MasterID", d.handle}, {"CardType", d.soort}, {"CardStatus", d.status},
                        {"CardDatum", d.datum}, {"IsVoorschotNota", d.voorschot}});
    t.rij("cardsindemaak", {{"CardsHandle", 10}, {"Sessie", "s"}, {"Begonnen", "2025-05-03 10:00:00"}});
    // The product is a Json value so that a line can also have none.
    struct Regel {
        std::int64_t handle;
        Json product;
        double aantal;
        int soort = 0, tekst = 0;
    };
    // The fourth and fifth values are the line type and the text flag. The line of 11 pieces has
    // another type and drops out of the sold quantity; the line of 0.3 has the flag set but line
    // type 0, and the plain query below does include it.
    const Regel regels[] = {
        {1, a, 2},    {1, nullptr, 9}, {1, b, 0.1},        {2, a, 3},  {2, b, 0.2},  {2, c, 1}, {3, a, 5},
        {3, b, 0.7},  {4, a, 1},       {5, a, -2},         {5, b, -0.1}, {6, a, 100}, {7, a, 50}, {8, a, 7},
        {9, a, 8},    {10, a, 9},      {2, a, 11, 1},      {2, b, 0.3, 0, 1}, {5000000000000, c, 4},
        {5000000000000, a, 0.5},
    };
    int volgorde = 0;
    for (const auto& r : regels)
        t.rij("cardlines", {{"CardsHandle", r.handle}, {"SortOrder", ++volgorde}, {"ProductID", r.product},
                            {"Hoeveelheid", r.aantal}, {"CardLineType", r.soort}, {"IsTextRegel", r.tekst}});
    // A count after some sales, a correction after it, and a sale after both.
    ASSERT_TRUE(voorraad_aanpassen(t.db, b, {{"soort", "telling"}, {"hoeveelheid", 4.4}}, "T"));
    ASSERT_TRUE(voorraad_aanpassen(t.db, b, {{"soort", "correctie"}, {"hoeveelheid", -0.3}}, "T"));
    t.rij("cards", {{"CardsHandle", 11}, {"MasterID", 11}, {"CardType", 0}, {"CardStatus", 2}, {"CardDatum", "2025-08-01"}});
    t.rij("cardlines", {{"CardsHandle", 11}, {"SortOrder", ++volgorde}, {"ProductID", b}, {"Hoeveelheid", 0.7}});

    // The reference reading. Names and order of its columns must follow producten_lijst, because
    // headings and rows are compared as a whole; a column added there has to be added here. A
    // bound of null lets each date through, and a product without counted sales gets null from the
    // left join.
    constexpr std::string_view GEWOON =
        "SELECT p.ProductID AS ProductID, p.ProductCode AS ProductCode, p.Omschrijving AS Omschrijving, "
        "p.Eenheid AS Eenheid, IFNULL(g.Naam, '') AS Groep, p.BtwPercentage AS BtwPercentage, "
        "p.PrijsExclBTW AS PrijsExclBTW, p.PrijsInclBTW AS PrijsInclBTW, p.KostprijsExclBTW AS KostprijsExclBTW, "
        "p.SpecialePrijsExclBTW AS SpecialePrijsExclBTW, CASE WHEN p.PrijsExclBTW <> 0 THEN "
        "round((p.PrijsExclBTW - p.KostprijsExclBTW) / p.PrijsExclBTW * 100, 1) END AS Marge, p.IsDienst AS IsDienst, "
        "p.VoorraadBijhouden AS VoorraadBijhouden, v.Voorraad AS Voorraad, p.VoorraadDrempel AS VoorraadDrempel, "
        "CASE WHEN v.Voorraad IS NOT NULL AND v.Voorraad < p.VoorraadDrempel THEN 1 ELSE 0 END AS TeLaag, "
        "CASE WHEN v.Voorraad IS NOT NULL THEN round(v.Voorraad * p.KostprijsExclBTW, 2) END AS VoorraadWaarde, "
        "p.Locatie AS Locatie, p.Fabrikant AS Fabrikant, p.Leverancier AS Leverancier, p.Verborgen AS Verborgen, "
        "(SELECT COUNT(*) FROM productafbeeldingen a WHERE a.ProductID = p.ProductID) AS Afbeeldingen, "
        "julianday(p.GewijzigdOp) - 2415018.5 AS GewijzigdOp, s.Aantal AS VIP FROM producten p "
        "LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID LEFT JOIN productvoorraad v ON v.ProductID = p.ProductID "
        "LEFT JOIN (SELECT l.ProductID AS ProductID, SUM(l.Hoeveelheid) AS Aantal FROM cards c CROSS JOIN cardlines l "
        "ON l.CardsHandle = c.CardsHandle WHERE l.ProductID IS NOT NULL AND (?1 IS NULL OR c.CardDatum >= ?1) AND "
        "(?2 IS NULL OR c.CardDatum <= ?2) AND c.CardType = 0 AND c.CardStatus <> 5 AND l.CardLineType = 0 AND "
        "IFNULL(c.IsVoorschotNota, 0) = 0 AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = "
        "c.CardsHandle) GROUP BY l.ProductID) s ON s.ProductID = p.ProductID";
    // The bounds fall on document dates, to show that both ends are included. Moving each end in
    // by one day drops documents 1 and 2, and the last period covers the single day of document 3.
    // The others leave one or both ends open.
    const std::pair<Json, Json> perioden[] = {
        {"2025-01-01", "2025-12-31"}, {"2025-01-01", nullptr}, {nullptr, "2025-06-30"},
        {nullptr, nullptr},           {"2025-01-02", "2025-12-30"}, {"2024-12-31", "2024-12-31"},
    };
    for (const auto& [van, tot] : perioden) {
        // For the list, an open end is a missing key; the plain query gets the same bound as null.
        Json vip = Json::object();
        if (!van.is_null()) vip["van"] = van;
        if (!tot.is_null()) vip["tot"] = tot;
        auto l = lijst(t, {{"vip", vip}});
        ASSERT_TRUE(l) << l.error();
        auto g = tabel_opvragen_params(t.db, GEWOON, {van, tot});
        ASSERT_TRUE(g) << g.error();
        EXPECT_EQ((*l)["columns"], Json(g->columns));
        EXPECT_EQ((*l)["rows"], g->rows) << vip;
        ASSERT_EQ((*l)["rows"].size(), 4u);
    }
    // What the fixture makes of it, so that the comparison above compares something: A's stock
    // is 10 less its invoices and the credit note (2 + 3 + 5 + 1 - 2 + 0.5), B's the count less
    // the sale after it and the correction, C has none, D its start; the far invoice counts.
    auto l = lijst(t, {{"vip", {{"van", "2025-01-01"}, {"tot", "2025-12-31"}}}});
    ASSERT_TRUE(l);
    const auto& rijen = (*l)["rows"];
    // Rows come in the order of saving, A to D; column 13 is the stock, 15 the low-stock mark and
    // 23 the sold quantity.
    EXPECT_EQ(rijen[0][13], 0.5);
    EXPECT_EQ(rijen[0][15], 1);  // below its threshold of 5
    EXPECT_EQ(rijen[0][23], 2.0 + 3 - 2 + 0.5);  // not the other line type
    EXPECT_TRUE(rijen[2][13].is_null());
    // One piece on document 2 and four on the document with the far handle.
    EXPECT_EQ(rijen[2][23], 1.0 + 4);
    EXPECT_EQ(rijen[3][13], 3.0);
    // D was never sold, which gives null and not 0.
    EXPECT_TRUE(rijen[3][23].is_null());
}
