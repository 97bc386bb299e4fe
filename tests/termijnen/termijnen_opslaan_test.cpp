// Saving a schedule on a real new database: the checks, what an invoiced instalment keeps,
// the appended rest, renumbering and removal, and that a refusal changes nothing.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "termijn_db.h"
#include "termijnen/termijnen_opslaan.h"
#include "schemavrij.h"

namespace vz {
namespace {

using test::TermijnDb;

// Sends lists as JSON, the way the window does, through reading and saving, and compares the
// stored rows as one line of text. Saving replaces the schedule as a whole: rows in the list are
// kept or added, rows left out go, and a rest is appended when the list lacks one. Refusals are
// checked by taking that text before and after, which must be equal. Invoices linked to an
// instalment restrict what may change, and triggers force database errors in the middle of a save.
std::vector<TermijnInvoer> lijst(const char* json) {
    // A list that cannot be read fails the test, but the caller goes on with an empty list, and
    // saving that means removing the schedule.
    auto l = termijnen_lezen(Json::parse(json));
    EXPECT_TRUE(l) << (l ? "" : l.error());
    return l ? *l : std::vector<TermijnInvoer>{};
}

// The language covers reading and saving alike. "Tester" is the name that comes back in
// GewijzigdDoor.
Uitkomst<Json> opslaan(TermijnDb& t, std::int64_t h, const char* json, Taal taal = NL) {
    return met_taal(taal, [&] { return termijnen_opslaan(t.db, h, lijst(json), "Tester"); });
}

// The stored rows: Volgorde|Omschrijving|Soort|Waarde|InclBtw|Datum, one line each.
std::string rijen(TermijnDb& t, std::int64_t h) {
    // GewijzigdDoor closes each line. IFNULL is needed because joining with NULL gives NULL, and
    // group_concat skips those: a rest without a value would vanish from the text. The inner query
    // puts the rows in order of position.
    auto s = t.db.prepare(
        "SELECT group_concat(Volgorde || '|' || Omschrijving || '|' || Soort || '|' || IFNULL(Waarde, '-') || '|' || "
        "InclBtw || '|' || IFNULL(Datum, '-') || '|' || GewijzigdDoor, ' / ') FROM (SELECT * FROM termijnen "
        "WHERE CardsHandle = ?1 ORDER BY Volgorde)");
    s->bind(1, h);
    (void)s->stap();
    // Without rows group_concat still returns one row, holding NULL; that becomes the empty text
    // tests use for "no schedule".
    return s->is_null(0) ? "" : s->tekst(0);
}

TEST(TermijnenOpslaan, DertigProcentKrijgtEenRest) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}, {500, 9, 2}});
    // Blanks around the description and the date are dropped. 29 February 2024 exists, while the
    // same day in 2023 is refused further on.
    auto r = opslaan(t, q, R"([{"soort":"percentage","waarde":30,"omschrijving":"  Aanbetaling  ","datum":" 2024-02-29 "}])");
    ASSERT_TRUE(r) << r.error();
    // The count is 2 because the appended rest is included.
    EXPECT_EQ(*r, (Json{{"cardsHandle", q}, {"klantId", 1}, {"termijnen", 2}}));
    EXPECT_EQ(rijen(t, q), "1|Aanbetaling|percentage|30.0|0|2024-02-29|Tester / 2||rest|-|1|-|Tester");
}

TEST(TermijnenOpslaan, LegeLijstOfAlleenDeRestVerwijdertHetSchema) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    // Each round first saves a schedule, so there is something to remove. A rest on its own would
    // be the whole document and therefore counts as no schedule.
    for (const char* l : {R"([{"soort":"rest"}])", "[]"}) {
        ASSERT_TRUE(opslaan(t, q, R"([{"soort":"bedrag","waarde":100}])"));
        EXPECT_NE(rijen(t, q), "");
        auto r = opslaan(t, q, l);
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)["termijnen"], 0);
        EXPECT_EQ(rijen(t, q), "");
    }
}

TEST(TermijnenOpslaan, Weigeringen) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    // Without item lines the total is 0, so no instalment can be measured against it.
    auto leeg = t.document(1, {});
    auto ontwerp = t.document(3, {{10, 21}});
    // Limits shown here: instalments that add up to exactly the total are refused, as 726 + 484 =
    // 1210 leaves no rest. Values are judged after rounding, so 0.004 becomes 0.00 and 0.00004 %
    // becomes 0. Dates need two digits for month and day, must exist, and 1899 and 3000 are out of
    // range. The number in a message is the position in the list sent.
    struct Geval {
        std::int64_t doc;
        const char* lijst;
        const char* fout;
    } gevallen[] = {
        {q, R"([{"soort":"percentage","waarde":60},{"soort":"percentage","waarde":40},{"soort":"rest"}])",
         "De termijnen zijn samen 1210,00, meer dan of gelijk aan het totaal (1210,00). Laat ruimte voor de rest (de eindnota)."},
        {q, R"([{"soort":"percentage","waarde":100}])",
         "De termijnen zijn samen 1210,00, meer dan of gelijk aan het totaal (1210,00). Laat ruimte voor de rest (de eindnota)."},
        {q, R"([{"soort":"bedrag","waarde":0.004}])", "Termijn 1: vul een bedrag groter dan 0 in."},
        {q, R"([{"soort":"percentage","waarde":10},{"soort":"bedrag"}])", "Termijn 2: vul een bedrag groter dan 0 in."},
        {q, R"([{"soort":"percentage","waarde":0.00004}])", "Termijn 1: een percentage moet tussen 0 en 100 liggen."},
        {q, R"([{"soort":"percentage","waarde":100.5}])", "Termijn 1: een percentage moet tussen 0 en 100 liggen."},
        {q, R"([{"soort":"percentage"}])", "Termijn 1: een percentage moet tussen 0 en 100 liggen."},
        {q, R"([{"soort":"deel","waarde":5}])", "Termijn 1: kies percentage of bedrag."},
        {q, R"([{}])", "Termijn 1: kies percentage of bedrag."},
        {q, R"([{"soort":"bedrag","waarde":5,"datum":"2023-02-29"}])", "Termijn 1: de datum is geen geldige datum."},
        {q, R"([{"soort":"bedrag","waarde":5},{"soort":"bedrag","waarde":5,"datum":"1899-12-31"}])",
         "Termijn 2: de datum is geen geldige datum."},
        {q, R"([{"soort":"bedrag","waarde":5,"datum":"3000-01-01"}])", "Termijn 1: de datum is geen geldige datum."},
        {q, R"([{"soort":"bedrag","waarde":5,"datum":"2024-2-9"}])", "Termijn 1: de datum is geen geldige datum."},
        {q, R"([{"soort":"bedrag","waarde":5,"datum":"2024-02-3x"}])", "Termijn 1: de datum is geen geldige datum."},
        {q, R"([{"soort":"rest"},{"soort":"bedrag","waarde":5}])", "Alleen de laatste termijn kan de rest zijn."},
        {q, R"([{"soort":"bedrag","waarde":5},{"soort":"rest"},{"soort":"rest"}])",
         "Alleen de laatste termijn kan de rest zijn."},
        {q, R"([{"id":12345,"soort":"bedrag","waarde":5}])",
         "Termijn 1 bestaat niet meer. Sluit het venster en open het opnieuw."},
        {leeg, R"([{"soort":"bedrag","waarde":5}])", "Dit document heeft nog geen bedrag; voeg eerst regels toe."},
        {ontwerp, R"([{"soort":"bedrag","waarde":5}])", "Termijnen kunnen alleen bij een offerte, order of factuur."},
        {999, R"([])", "Dit document bestaat niet (meer)."},
    };
    // A stored row has to be there beforehand; on an empty schedule a save that wrongly deleted
    // rows would go unnoticed.
    t.termijn(q, 1, "bedrag", 50, false, {}, "Oud");
    const std::string voor = rijen(t, q);
    for (const auto& g : gevallen) {
        auto r = opslaan(t, g.doc, g.lijst);
        ASSERT_FALSE(r) << g.lijst;
        EXPECT_EQ(r.error(), g.fout) << g.lijst;
        // Compares the quote in every case, also when the refused save was for another document.
        EXPECT_EQ(rijen(t, q), voor) << g.lijst;
    }
    auto en = opslaan(t, q, R"([{"soort":"percentage","waarde":100}])", EN);
    EXPECT_EQ(en.error(),
              "The instalments add up to 1210.00, more than or equal to the total (1210.00). Leave room for the remainder "
              "(the final invoice).");
}

TEST(TermijnenOpslaan, AfrondingenLabelsEnBtwKeuze) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    // Four limits in one save: the description is cut from 250 to 200 characters, the percentage
    // is kept to four decimals, the amount is rounded to cents (100.005 becomes 100.01), and a
    // blank date is stored as none.
    const std::string l = R"([{"soort":"percentage","waarde":33.333333,"omschrijving":")" + std::string(250, 'a') +
                          R"("},{"soort":"bedrag","waarde":100.005,"inclBtw":true,"datum":"  "}])";
    auto r = opslaan(t, q, l.c_str());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(rijen(t, q), "1|" + std::string(200, 'a') + "|percentage|33.3333|0|-|Tester / 2||bedrag|100.01|1|-|Tester / 3||rest|-|1|-|Tester");

    // On an invoice every instalment is incl. VAT.
    auto f = t.document(0, {{1000, 21}});
    ASSERT_TRUE(opslaan(t, f, R"([{"soort":"bedrag","waarde":100,"inclBtw":false}])"));
    // The choice for excl. was sent but 1 is stored.
    EXPECT_EQ(rijen(t, f), "1||bedrag|100.0|1|-|Tester / 2||rest|-|1|-|Tester");
}

TEST(TermijnenOpslaan, GefactureerdeTermijnBlijftZoalsHijWas) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    auto f = t.termijnfactuur(300, 363, 3, false, "F-1");
    // The handle of the final invoice goes into the row, which from then on has a fixed kind,
    // value and VAT choice.
    auto a = t.termijn(q, 1, "percentage", 30, false, f);
    auto b = t.termijn(q, 2, "bedrag", 100);
    auto rest = t.termijn(q, 3, "rest", std::nullopt, true);

    // Swapped positions; the invoiced one sent with another kind keeps its own, and its invoice.
    auto r = opslaan(t, q,
                     (R"([{"id":)" + std::to_string(b) + R"(,"soort":"bedrag","waarde":150},{"id":)" + std::to_string(a) +
                      R"(,"soort":"bedrag","waarde":99,"inclBtw":true,"omschrijving":"Eerste","datum":"2027-03-01"},{"id":)" +
                      std::to_string(rest) + R"(,"soort":"rest"}])")
                         .c_str());
    ASSERT_TRUE(r) << r.error();
    // The invoiced row took its new position, description and date but kept 30 % and excl., not
    // the 99 incl. that was sent. The rest was stored as incl. and became 0, because the list gave
    // no inclBtw for it.
    EXPECT_EQ(rijen(t, q), "1||bedrag|150.0|0|-|Tester / 2|Eerste|percentage|30.0|0|2027-03-01|Tester / 3||rest|-|0|-|Tester");
    EXPECT_EQ(t.tekst("SELECT FactuurCardsHandle FROM termijnen WHERE TermijnID = " + std::to_string(a)), std::to_string(f));

    // Left out, it refuses; once credited it may go.
    auto weg = opslaan(t, q, (R"([{"id":)" + std::to_string(b) + R"(,"soort":"bedrag","waarde":150}])").c_str());
    ASSERT_FALSE(weg);
    // The message uses the description stored by the save above, together with the invoice number.
    EXPECT_EQ(weg.error(), "Eerste is al gefactureerd (F-1) en kan niet weg.");
    EXPECT_EQ(opslaan(t, q, "[]").error(), "Eerste is al gefactureerd (F-1) en kan niet weg.");
    // Credited, it may go; the stored rest gives way to the rest appended to a list without one.
    ASSERT_TRUE(t.db.uitvoeren("UPDATE cards SET CardStatus = 4 WHERE CardsHandle = ?1", f));
    // The stored rest is not in this list either. That a new one took its place shows in InclBtw:
    // the old rest had 0, an appended one gets 1.
    auto nu = opslaan(t, q, (R"([{"id":)" + std::to_string(b) + R"(,"soort":"bedrag","waarde":150}])").c_str());
    ASSERT_TRUE(nu) << nu.error();
    EXPECT_EQ(rijen(t, q), "1||bedrag|150.0|0|-|Tester / 2||rest|-|1|-|Tester");
}

TEST(TermijnenOpslaan, GefactureerdeRestAlleen) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    auto rest = t.termijn(q, 1, "rest", std::nullopt, true, t.termijnfactuur(1000, 1210));
    // A list with only the rest means removing the schedule, and the invoice on that rest forbids
    // it. Keeping the row as it is, is not what such a list asks for.
    auto r = opslaan(t, q, (R"([{"id":)" + std::to_string(rest) + R"(,"soort":"rest"}])").c_str());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Deze termijn is al gefactureerd en kan niet weg.");
}

TEST(TermijnenOpslaan, EenDatabasefoutLaatAllesStaan) {
    TermijnDb t;
    auto q = t.document(1, {{1000, 21}});
    // Leaves two rows, the 30 % and its rest, so the next save has something to delete and the
    // trigger fires.
    ASSERT_TRUE(opslaan(t, q, R"([{"soort":"percentage","waarde":30}])"));
    const std::string voor = rijen(t, q);
    ASSERT_TRUE(test::schema_sql(t.db, "CREATE TRIGGER stop BEFORE DELETE ON termijnen BEGIN SELECT RAISE(ABORT, 'nee'); END"));
    auto r = opslaan(t, q, R"([{"soort":"percentage","waarde":40},{"soort":"bedrag","waarde":5}])");
    // The old rows cannot be deleted: nothing of the save remains.
    ASSERT_FALSE(r);
    // The text raised by the trigger reaches the caller unchanged.
    EXPECT_EQ(r.error(), "nee");
    EXPECT_EQ(rijen(t, q), voor);
    // Deleted, moved and partly inserted before the insert of the rest fails: all rolled back.
    ASSERT_TRUE(test::schema_sql(t.db, "DROP TRIGGER stop; CREATE TRIGGER stop BEFORE INSERT ON termijnen "
                          "WHEN NEW.Soort = 'rest' BEGIN SELECT RAISE(ABORT, 'nee'); END"));
    // This time the trigger lets 40 % and 5 through and stops only at the appended rest, so work
    // already done has to be undone.
    r = opslaan(t, q, R"([{"soort":"percentage","waarde":40},{"soort":"bedrag","waarde":5}])");
    ASSERT_FALSE(r);
    EXPECT_EQ(rijen(t, q), voor);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(TermijnInvoerLezen, ZoalsHetVensterStuurt) {
    // Covers a key left out, an id of null, a whole number next to 25.0, and an unknown key, which
    // is ignored.
    auto l = termijnen_lezen(Json::parse(R"([{}, {"id":null,"waarde":25}, {"id":7,"waarde":25.0,"onbekend":[1]}])"));
    ASSERT_TRUE(l) << l.error();
    ASSERT_EQ(l->size(), 3u);
    // An empty object can be read: missing keys become empty values. The missing kind is refused
    // only when saving.
    const TermijnInvoer& leeg = (*l)[0];
    EXPECT_EQ(leeg.id, std::nullopt);
    EXPECT_EQ(leeg.omschrijving, "");
    EXPECT_EQ(leeg.soort, "");
    EXPECT_EQ(leeg.waarde, std::nullopt);
    EXPECT_FALSE(leeg.incl_btw);
    EXPECT_EQ(leeg.datum, std::nullopt);
    EXPECT_EQ((*l)[1].id, std::nullopt);
    EXPECT_EQ((*l)[1].waarde, (*l)[2].waarde);
    EXPECT_EQ((*l)[2].id, std::optional<std::int64_t>(7));
    // The types are strict: an id of 3.0 is refused though a value of 25.0 is fine, and null is
    // accepted for an id but not for a kind or the VAT choice. One bad entry refuses the whole
    // list, as the first case shows with a good entry before it.
    for (const char* fout : {R"([{}, {"id":3.0}])", R"([{"soort":null}])", R"([{"inclBtw":null}])", R"([{"waarde":"4"}])",
                             R"(["x"])"})
        EXPECT_FALSE(termijnen_lezen(Json::parse(fout))) << fout;
}

}  // namespace
}  // namespace vz
