// Drafts: copying, converting, deleting and the dashboard summary, through the dispatcher
// frame over a copy of a new database.
#include <gtest/gtest.h>

#include "verkoop/concepten.h"
#include "documenthulp.h"

using namespace vz;
using namespace vz::test;

namespace {

// Builds the saved draft the tests start from: type 3 with lines of 2 x 10 and 1 x 7, so 27
// excluding tax. Language and project are set by SQL after saving, so that a conversion can be
// seen to carry them over.
std::int64_t concept_opgeslagen(VerkoopFrame& f, std::int64_t klant = 1) {
    const std::int64_t h = f.nieuw(klant, 3);
    Json a = f.opslaan(h, {regel(2, 10), regel(1, 7)}, {{"kenmerk", "REF"}, {"ordernummer", "PO"}, {"intro", "Hoi"}});
    EXPECT_TRUE(a.is_object()) << a;
    f.sql(q("UPDATE cards SET LanguageID = 2, ProjectID = 4 WHERE CardsHandle = {}", h));
    return h;
}

// The saved document of a conversion: saving its lines unchanged.
void bewaren(VerkoopFrame& f, std::int64_t h) {
    Json a = f.opslaan(h, bewaarde_regels(f, h));
    EXPECT_TRUE(a.is_object()) << a;
}

// Finds the value by the column's name, so the tests don't depend on column order. An unknown name
// gives a marker text, which shows up in the failed comparison.
Json kolom(const Json& tabel, std::size_t rij, const std::string& naam) {
    for (std::size_t i = 0; i < tabel["columns"].size(); ++i)
        if (tabel["columns"][i] == naam) return tabel["rows"][rij][i];
    return "<geen kolom>";
}

}  // namespace

// One draft goes through its whole life here, and each step needs the state left by the one
// before: refused conversions, a quote made and saved, an invoice made by the other session, then
// deletion.
TEST(Concept, ConvertTwiceListsBothAndDeletingUnlinks) {
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t c = concept_opgeslagen(f);
    const std::string nummer = f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", c));
    // Takes away the messages raised so far, so that the comparison after the conversion sees only
    // its own.
    f.meldingen();
    EXPECT_EQ(f.vraag("concept_omzetten", {{"cardsHandle", c}, {"controle", true}}), true);
    for (int naar : {3, 2, -1})
        EXPECT_EQ(f.vraag("concept_omzetten", {{"cardsHandle", c}, {"naar", naar}}, EN),
                  "A draft can only become an invoice, quote or order confirmation.");
    EXPECT_EQ(f.vraag("concept_omzetten", {{"cardsHandle", c}}), "naar ontbreekt");
    // each refusal released the draft again
    EXPECT_EQ(f.vraag("concept_omzetten", {{"cardsHandle", c}, {"controle", true}}, NL, &f.ander), true);

    Json a = f.vraag("concept_omzetten", {{"cardsHandle", c}, {"naar", 1}});
    ASSERT_TRUE(a.is_object()) << a;
    const std::int64_t offerte = a["cardsHandle"];
    EXPECT_EQ(a["concept"], nummer);
    EXPECT_EQ(a["soort"], 1);
    EXPECT_EQ(a["regels"], 2);
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",1,false]])", offerte)));
    // Joined with ||, the fields are checked in one go: a NULL in any of them, or no row in
    // cardsindemaak, makes the whole value NULL. For a draft with handle 12 the expected text is
    // 1/12/REF/PO/2/4/12, the draft's handle standing both in the link and in UitOfferte.
    EXPECT_EQ(f.waarde(q("SELECT CardType || '/' || CardsHandleToOfferte || '/' || KenmerkOpdrachtgever || '/' || "
                         "OrderNummer || '/' || LanguageID || '/' || ProjectID || '/' || (SELECT UitOfferte FROM "
                         "cardsindemaak m WHERE m.CardsHandle = cards.CardsHandle) FROM cards WHERE CardsHandle = {}",
                         offerte)),
              fmt::format("1/{0}/REF/PO/2/4/{0}", c));
    // while it is in creation the draft is locked for others and cannot be deleted
    EXPECT_EQ(f.vraag("concept_omzetten", {{"cardsHandle", c}, {"controle", true}}, EN, &f.ander),
              "This draft is being edited by Anna. Please try again later.");
    EXPECT_EQ(f.vraag("concept_verwijderen", {{"cardsHandle", c}}, EN, &f.ander),
              "This draft is being edited by Anna. Please try again later.");
    // The session that holds the draft itself gets past the lock, but is still refused because of
    // the unsaved quote.
    EXPECT_EQ(f.vraag("concept_verwijderen", {{"cardsHandle", c}}, EN),
              "A document is being created from this draft. Save or cancel it first.");
    bewaren(f, offerte);
    EXPECT_EQ(f.waarde(q("SELECT CardStatus FROM cards WHERE CardsHandle = {}", c)), "2");

    // The quote was made first but gets the later date, and the invoice below gets 2019. The
    // invoice coming first in Omgezet thus shows that the order follows the date and not the
    // handle.
    f.sql(q("UPDATE cards SET CardDatum = '2020-01-01' WHERE CardsHandle = {}", offerte));
    // Status 2 does not stop a second conversion, and once the quote is saved another session can
    // take the draft.
    Json b = f.vraag("concept_omzetten", {{"cardsHandle", c}, {"naar", 0}}, NL, &f.ander);
    ASSERT_TRUE(b.is_object()) << b;
    const std::int64_t factuur = b["cardsHandle"];
    f.sql(q("DELETE FROM cardsindemaak WHERE CardsHandle = {}", factuur));  // saved
    f.sql(q("UPDATE cards SET CardDatum = '2019-06-01' WHERE CardsHandle = {}", factuur));
    Json lijst = f.vraag("concepten", nullptr);
    ASSERT_EQ(lijst["rows"].size(), 1u);
    EXPECT_EQ(kolom(lijst, 0, "Omgezet"),
              fmt::format("0:{}:{}|1:{}:{}", factuur, b["fullCardId"].get<std::string>(), offerte,
                          a["fullCardId"].get<std::string>()));
    EXPECT_EQ(kolom(lijst, 0, "IsOmgezet"), 1);

    f.sql("DELETE FROM cardsindemaak");
    // The other session made the last conversion, so it closes the draft before the first session
    // deletes it.
    f.vraag("factuur_sluit", {{"cardsHandle", c}}, NL, &f.ander);
    f.meldingen();
    EXPECT_EQ(f.vraag("concept_verwijderen", {{"cardsHandle", c}}), true);
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},false],["klant",1,false]])", c)));
    // COUNT of a column skips NULL: the quote and the invoice remain, and neither points at the
    // deleted draft any more.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) || '/' || COUNT(CardsHandleToOfferte) FROM cards"), "2/0");
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = {}", c)), "0");
    // The quote keeps its two lines, so it has lines of its own and does not share the draft's.
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = {}", offerte)), "2");
    EXPECT_EQ(f.vraag("concept_verwijderen", {{"cardsHandle", c}}, EN), "This draft no longer exists.");
}

TEST(Concept, CopyAndRefusals) {
    VerkoopFrame f;
    f.klant(1);
    f.klant(2);
    const std::int64_t c = concept_opgeslagen(f);
    const std::int64_t onaf = f.nieuw(1, 3), factuur = f.nieuw(1);
    // Taken out of creation, the invoice can only be refused for its type, and not for being
    // unsaved.
    f.sql(q("DELETE FROM cardsindemaak WHERE CardsHandle = {}", factuur));
    for (const char* opdracht : {"concept_kopie", "concept_verwijderen"}) {
        EXPECT_EQ(f.vraag(opdracht, {{"cardsHandle", factuur}}, EN), "This is not a draft.") << opdracht;
        EXPECT_EQ(f.vraag(opdracht, {{"cardsHandle", onaf}}, EN), "This draft has not been saved yet.") << opdracht;
    }
    EXPECT_EQ(f.vraag("concept_omzetten", {{"cardsHandle", factuur}, {"naar", 0}}, EN), "This is not a draft.");

    f.meldingen();
    Json a = f.vraag("concept_kopie", {{"cardsHandle", c}, {"klantId", 2}});
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",2,false]])", a["cardsHandle"].get<std::int64_t>())));
    EXPECT_EQ(a["regels"], 2);
    EXPECT_EQ(a["kopieVan"], f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", c)));
    // A copy for another customer keeps the intro but has empty references, and no link to its
    // source. The references must be empty text, since a NULL would make the whole value NULL.
    EXPECT_EQ(f.waarde(q("SELECT CardType || '/' || CardStatus || '/' || KlantID || '/' || KenmerkOpdrachtgever || '/' || "
                         "OrderNummer || '/' || IntroTekst || '/' || IFNULL(CardsHandleToOfferte, '-') FROM cards WHERE "
                         "CardsHandle = {}",
                         a["cardsHandle"])),
              "3/8/2///Hoi/-");
    // Without klantId the references stay on the copy.
    Json b = f.vraag("concept_kopie", {{"cardsHandle", c}});
    EXPECT_EQ(f.waarde(q("SELECT KenmerkOpdrachtgever || '/' || OrderNummer FROM cards WHERE CardsHandle = {}",
                         b["cardsHandle"])),
              "REF/PO");
}

TEST(Concept, Summary) {
    VerkoopFrame f;
    f.klant(1);
    auto leeg = concepten_samenvatting(f.staat->db, -1);
    ASSERT_TRUE(leeg) << leeg.error();
    // With no drafts the sum is 0.0 and not null; only the oldest date is null.
    EXPECT_EQ(*leeg, Json::parse(R"({"open":0,"bedrag":0.0,"oudste":null,"totaal":0})"));
    const std::int64_t c = concept_opgeslagen(f), d = concept_opgeslagen(f);
    f.sql(q("UPDATE cards SET CardDatum = '2021-03-04' WHERE CardsHandle = {}", c));
    Json a = f.vraag("concept_omzetten", {{"cardsHandle", d}, {"naar", 0}});
    f.nieuw(1, 3);  // in creation: not counted as open
    auto s = concepten_samenvatting(f.staat->db, -1);
    ASSERT_TRUE(s);
    // d's invoice is still in creation, so d still counts as open
    EXPECT_EQ(*s, Json::parse(R"({"open":2,"bedrag":54.0,"oudste":"2021-03-04","totaal":3})"));
    // Saving d's invoice is what takes d out of the open drafts, leaving c.
    bewaren(f, a["cardsHandle"]);
    EXPECT_EQ((*concepten_samenvatting(f.staat->db, -1))["open"], 1);
    EXPECT_EQ((*concepten_samenvatting(f.staat->db, 7))["open"], 0);
}

// The open drafts are summed in the order they were made, whatever their dates: 0.1, 0.2 and
// 0.3 added newest date first give 0.6, in the order made one bit more.
TEST(Concept, SummaryAddsTheDraftsUpInTheOrderTheyWereMade) {
    VerkoopFrame f;
    f.klant(1);
    // The dates rise in the order of making, so adding newest first would be exactly the reverse
    // order.
    const char* datums[] = {"2024-01-01", "2024-01-02", "2024-01-03"};
    const double bedragen[] = {0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i) {
        const std::int64_t c = concept_opgeslagen(f);
        f.sql(fmt::format("UPDATE cards SET TotaalBedragExclBTW = {}, CardDatum = '{}' WHERE CardsHandle = {}",
                          bedragen[i], datums[i], c));
    }
    auto s = concepten_samenvatting(f.staat->db, -1);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ((*s)["open"], 3);
    // Compared exactly: EXPECT_DOUBLE_EQ allows a few units in the last place and would accept
    // either order.
    EXPECT_EQ((*s)["bedrag"].get<double>(), (0.1 + 0.2) + 0.3);
    EXPECT_EQ((*s)["oudste"], "2024-01-01");
}
