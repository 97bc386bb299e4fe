// Advance invoices and their final invoices, through the dispatcher frame over a copy of a
// new database.
#include <cmath>

#include <gtest/gtest.h>

#include "verkoop/berekening.h"
#include "verkoop/mindering.h"
#include "documenthulp.h"

using namespace vz;
using namespace vz::test;

namespace {

// A saved advance invoice of `pct` percent over the lines; its handle.
std::int64_t voorschot_opgeslagen(VerkoopFrame& f, std::int64_t klant, const std::vector<Json>& regels, double pct = 40) {
    // The invoice is created first and saved afterwards, because the lines and the percentage only
    // go in with the save. With voorschotIsBedrag false, 40 means 40 percent and not an amount of
    // 40.00. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    Json v = f.vraag("factuur_nieuw", {{"klantId", klant}, {"voorschot", true}});
    EXPECT_TRUE(v.is_object()) << v;
    const std::int64_t h = v["cardsHandle"];
    Json a = f.opslaan(h, regels, {{"voorschotWaarde", pct}, {"voorschotIsBedrag", false}});
    EXPECT_TRUE(a.is_object()) << a;
    return h;
}

// The result of document_totalen has two layers, both tested before incl is read: the outer one
// for the call itself, the inner one for the presence of totals. A failure is reported here and
// the caller goes on with NAN.
double totaal_incl(VerkoopFrame& f, std::int64_t h) {
    auto t = document_totalen(f.staat->db, h, VOORSCHOT_VRAAG);
    EXPECT_TRUE(t && *t);
    return t && *t ? (*t)->incl : NAN;
}

}  // namespace

// A preference value of 0 falls back to 50 percent, and the type falls back with it: type 1 with
// value 0 gives 0/50.0, not 1/50.0. A filled value keeps its own type, as 1/250.0 and 0/30.0 show.
TEST(Voorschotnota, DefaultAdvanceFromThePreferences) {
    struct Geval {
        Json type, waarde;
        const char* verwacht;  // VoorschotType/VoorschotValue
    };
    for (const Geval& g : {Geval{0, 0, "0/50.0"}, Geval{1, 0, "0/50.0"}, Geval{1, 250, "1/250.0"}, Geval{0, 30, "0/30.0"}}) {
        VerkoopFrame f;
        f.klant(1);
        f.config({{"VoorschotType", g.type}, {"VoorschotValue", g.waarde}});
        // Called only to empty the list, so that the check at the end of the loop sees nothing but
        // the messages of factuur_nieuw.
        f.meldingen();
        Json a = f.vraag("factuur_nieuw", {{"klantId", 1}, {"voorschot", true}});
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["voorschotnota"], true);
        const std::int64_t h = a["cardsHandle"];
        EXPECT_EQ(f.waarde(q("SELECT VoorschotType || '/' || VoorschotValue FROM cards WHERE CardsHandle = {}", h)),
                  g.verwacht)
            << g.type << " " << g.waarde;
        // The expected text reads as 1 for advance invoice, 0 for final invoice, 1 because the
        // card points to itself through CardsHandleToVoorschot, and s1 for the session in the lock
        // row. In SQL a NULL makes the whole concatenation NULL, so a missing lock row fails this
        // check too.
        EXPECT_EQ(f.waarde(q("SELECT IsVoorschotNota || IsEindNota || (CardsHandleToVoorschot = CardsHandle) || "
                             "(SELECT Sessie FROM cardsindemaak m WHERE m.CardsHandle = cards.CardsHandle) FROM cards "
                             "WHERE CardsHandle = {}",
                             h)),
                  "101s1");
        EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",1,false]])", h)));
    }
}

TEST(Eindnota, CopiesTheWorkAndDeductsTheAdvancePerVatGroup) {
    VerkoopFrame f;
    f.klant(1, {{"LanguageID", 3}});
    // Two lines at the default 21 % and one at 9 % make two VAT groups. The final invoice
    // therefore ends up with three copied lines and two deduction lines.
    const std::int64_t v = voorschot_opgeslagen(f, 1, {regel(3, 123.45), regel(2, 77.77, 9), regel(1, 10.01)});
    // These values are written straight into the card so that each has a recognisable content; the
    // query on the final invoice below looks for the same values.
    f.sql(q("UPDATE cards SET KenmerkOpdrachtgever = 'K-7', VrijeTekst2 = 'vrij', ProjectID = 5, Valuta = 'USD', "
            "ValutaKoers = 1.1 WHERE CardsHandle = {}",
            v));
    // A line of the advance invoice that deducts something deducts nothing on the final invoice.
    f.sql(q("UPDATE cardlines SET CardsHandleInMindering = {0} WHERE CardsHandle = {0} AND SortOrder = 3", v));
    const std::string nummer = f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", v));
    f.meldingen();

    Json e = f.vraag("factuur_nieuw", {{"eindnotaVan", v}});
    ASSERT_TRUE(e.is_object()) << e;
    const std::int64_t eind = e["cardsHandle"];
    // For a final invoice this key holds the number of the advance invoice, while a new advance
    // invoice answers true under the same key.
    EXPECT_EQ(e["voorschotnota"], nummer);
    // Counts the copied work lines only; the two deduction lines are not in it, although the card
    // holds five lines.
    EXPECT_EQ(e["regels"], 3);
    EXPECT_EQ(e["klantId"], 1);
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",1,false]])", eind)));
    // Read the start of the expected text as 1 for final invoice, 0 for advance invoice, n for an
    // empty CardsHandleToVoorschot and 0.0 for the advance value. The last 1 says that the invoice
    // carries today's date instead of the date of the advance invoice.
    EXPECT_EQ(f.waarde(q("SELECT IsEindNota || IsVoorschotNota || IFNULL(CardsHandleToVoorschot, 'n') || VoorschotValue "
                         "|| '/' || KenmerkOpdrachtgever || '/' || VrijeTekst2 || '/' || ProjectID || '/' || Valuta || '/' "
                         "|| LanguageID || '/' || (CardDatum = date('now', 'localtime')) FROM cards WHERE CardsHandle = {}",
                         eind)),
              "10n0.0/K-7/vrij/5/USD/3/1");
    EXPECT_EQ(f.waarde(q("SELECT group_concat(IFNULL(CardsHandleInMindering, '-') || ':' || SortOrder, ' ') FROM (SELECT * "
                         "FROM cardlines WHERE CardsHandle = {} ORDER BY SortOrder)",
                         eind)),
              fmt::format("-:1 -:2 -:3 {0}:4 {0}:5", v));
    // German deduction text, one line per VAT group with its rate
    EXPECT_EQ(f.waarde(q("SELECT group_concat(Omschrijving, '|') FROM (SELECT Omschrijving FROM cardlines WHERE "
                         "CardsHandle = {} AND CardsHandleInMindering IS NOT NULL ORDER BY SortOrder)",
                         eind)),
              fmt::format("Abzüglich: Vorschussrechnung {0} (MwSt. 21 %)|Abzüglich: Vorschussrechnung {0} (MwSt. 9 %)",
                          nummer));
    // the work minus the advance, to the cent
    auto tv = document_totalen(f.staat->db, v, VOORSCHOT_VRAAG);
    ASSERT_TRUE(tv && *tv);
    const double eind_incl = totaal_incl(f, eind);
    const double werk_incl = std::stod(f.waarde(q("SELECT SUM(TotaalPrijsInclBTW) FROM cardlines WHERE CardsHandle = {} "
                                                  "AND CardsHandleInMindering IS NULL",
                                                  eind)));
    EXPECT_EQ(std::llround(eind_incl * 100), std::llround((werk_incl - (*tv)->incl) * 100));
    // With an advance of zero the comparison above would hold even if nothing was deducted, so the
    // amount must be a real one.
    EXPECT_GT((*tv)->incl, 1);

    // a second one is refused: by the lock for another session, else with the first one's number
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"eindnotaVan", v}}, EN, &f.ander),
              "This advance invoice is being edited by Anna. Please try again later.");
    const std::string eindnummer = e["fullCardId"];
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"eindnotaVan", v}}),
              "Bij deze voorschotnota hoort al eindnota " + eindnummer + ".");
    // The two refused requests left no card behind: there is still one advance invoice and one
    // final invoice.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cards"), "2");
    // discarding the final invoice frees the advance invoice for everyone
    EXPECT_EQ(f.vraag("factuur_weggooien", {{"cardsHandle", eind}}), true);
    Json e2 = f.vraag("factuur_nieuw", {{"eindnotaVan", v}}, NL, &f.ander);
    EXPECT_TRUE(e2.is_object()) << e2;
}

TEST(Eindnota, Refusals) {
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t v = voorschot_opgeslagen(f, 1, {regel(1, 100)});
    const std::int64_t onaf = f.vraag("factuur_nieuw", {{"klantId", 1}, {"voorschot", true}})["cardsHandle"];
    const std::int64_t gewoon = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(gewoon, {regel(1, 5)}).is_object());
    const std::int64_t als_concept = voorschot_opgeslagen(f, 1, {regel(1, 100)});
    const std::int64_t gepland = voorschot_opgeslagen(f, 1, {regel(1, 100)});
    // Apart from CardStatus these two are saved advance invoices like v. They are refused with the
    // same text as an ordinary invoice, so the status takes part in deciding what counts as an
    // advance invoice.
    f.sql(q("UPDATE cards SET CardStatus = 8 WHERE CardsHandle = {}", als_concept));
    f.sql(q("UPDATE cards SET CardStatus = 5 WHERE CardsHandle = {}", gepland));
    struct Geval {
        std::int64_t h;
        const char* verwacht;
    };
    for (const Geval& g : {Geval{999, "This advance invoice no longer exists."},
                           Geval{gewoon, "A final invoice is made from an advance invoice."},
                           Geval{als_concept, "A final invoice is made from an advance invoice."},
                           Geval{gepland, "A final invoice is made from an advance invoice."},
                           Geval{onaf, "This advance invoice has not been saved yet."}}) {
        EXPECT_EQ(f.vraag("factuur_nieuw", {{"eindnotaVan", g.h}}, EN), g.verwacht) << g.h;
        // the refusal released the lock it took
        EXPECT_EQ(f.vraag("factuur_sluit", {{"cardsHandle", g.h}}, EN, &f.ander), nullptr);
    }
    // a credited advance invoice gets no final invoice; a credited final invoice frees it
    Json e = f.vraag("factuur_nieuw", {{"eindnotaVan", v}});
    ASSERT_TRUE(e.is_object()) << e;
    // Status 4 is the credited state, as the message at the end of this test confirms. The link
    // from the final invoice to v stays in place, so it is the status alone that makes v available
    // again.
    f.sql(q("UPDATE cards SET CardStatus = 4 WHERE CardsHandle = {}", e["cardsHandle"].get<std::int64_t>()));
    f.sql("DELETE FROM cardsindemaak");
    EXPECT_TRUE(f.vraag("factuur_nieuw", {{"eindnotaVan", v}}).is_object());
    f.sql("DELETE FROM cardsindemaak");
    // The final invoice made just above still exists and is not credited. The answer nevertheless
    // speaks of the credited advance invoice, so that check comes before the one for an existing
    // final invoice.
    f.sql(q("UPDATE cards SET CardStatus = 4 WHERE CardsHandle = {}", v));
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"eindnotaVan", v}}, EN),
              "This advance invoice has been credited: it no longer gets a final invoice.");
}

TEST(Mindering, ColumnFiltersAndOneGroupWithoutRate) {
    // Column names are compared with case, so the lower-case spelling does not count as the
    // deduction column.
    EXPECT_TRUE(kolom_mindering_aanwezig({"a", "CardsHandleInMindering"}));
    EXPECT_FALSE(kolom_mindering_aanwezig({"cardshandleinmindering"}));
    // Besides the deduction column, the line's own key and its card handle are left out. The other
    // columns keep their order.
    EXPECT_EQ(kolommen_zonder_mindering({"UniquePK", "x", "CardsHandle", "CardsHandleInMindering", "y"}),
              (std::vector<std::string>{"x", "y"}));
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t v = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(v, {regel(1, 100)}).is_object());
    const std::int64_t doel = f.nieuw(1);
    // The 7 is the last SortOrder in use: the new line gets 8, and the return value is the last
    // number given out. The source is an ordinary invoice with a single VAT group, so the text
    // carries no rate.
    auto r = mindering_regels_toevoegen(f.staat->db, doel, 7, v, "In mindering: X", NL);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 8);
    EXPECT_EQ(f.waarde(q("SELECT Omschrijving || '/' || SortOrder || '/' || Hoeveelheid || '/' || EenheidsPrijsExclBTW || "
                         "'/' || TotaalPrijsExclBTW || '/' || TotaalPrijsInclBTW || '/' || BtwCode FROM cardlines WHERE "
                         "CardsHandle = {}",
                         doel)),
              "In mindering: X/8/1.0/-100.0/-100.0/-121.0/" + f.waarde(q("SELECT BtwCode FROM cardlines WHERE CardsHandle = {}", v)));
    // an invoice of 0.00 gives no line
    const std::int64_t nul = f.nieuw(1);
    ASSERT_TRUE(f.opslaan(nul, {regel(1, 0)}).is_object());
    auto r0 = mindering_regels_toevoegen(f.staat->db, doel, 8, nul, "x", NL);
    ASSERT_TRUE(r0);
    // Without a new line the number passed in comes back unchanged, so numbering can go on from it
    // without a gap.
    EXPECT_EQ(*r0, 8);
}

TEST(Eindnota, SavingKeepsTheDeductionAndFreesTheAdvanceInvoice) {
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t v = voorschot_opgeslagen(f, 1, {regel(1, 1000), regel(2, 49.99, 9)}, 30);
    Json e = f.vraag("factuur_nieuw", {{"eindnotaVan", v}});
    ASSERT_TRUE(e.is_object()) << e;
    const std::int64_t eind = e["cardsHandle"];
    const double voor = totaal_incl(f, eind);
    // The stored lines are sent back as they are, deductions included. The total must stay the
    // same to the cent, and both deduction lines must still have their link to the advance
    // invoice.
    Json a = f.opslaan(eind, bewaarde_regels(f, eind));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(std::llround(a["incl"].get<double>() * 100), std::llround(voor * 100));
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = {} AND CardsHandleInMindering IS NOT NULL", eind)),
              "2");
    // the save released the advance invoice: another session now hears about the final invoice
    EXPECT_EQ(f.vraag("factuur_nieuw", {{"eindnotaVan", v}}, EN, &f.ander),
              "This advance invoice already has final invoice " + e["fullCardId"].get<std::string>() + ".");
}
