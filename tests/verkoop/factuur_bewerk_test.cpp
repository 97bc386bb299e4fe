// Line amounts, VAT codes, rate choices, the input records and the small helpers.
#include "verkoop/factuur_bewerk.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace vz;

TEST(Regelbedrag, Cases) {
    // The inputs are price, quantity, discount percentage and VAT percentage, then whether VAT
    // applies and whether the price includes it. The expected values are the rate and discount
    // really used, the amounts before discount, and the amounts after it.
    struct Geval {
        const char* wat;
        double p, q, k, v;
        bool geldt, incl;
        double pct, korting, exclZk, inclZk, excl, inclv;
    };
    // The sign of the price decides whether a discount applies, not the sign of the amount: -100
    // times -1 is 100 without discount, while 100 times -5 keeps its 10 % and goes from -500 to
    // -450, or -544.5 with VAT. Amounts are rounded to cents: 10 / 1.21 becomes 8.26. A quantity
    // of 0.33333 becomes 0.3333, and 3 times that is 0.9999, so 1.00.
    const Geval gevallen[] = {
        {"10 incl. at 21 %", 10, 1, 0, 21, true, true, 21, 0, 8.26, 10, 8.26, 10},
        {"100 % discount keeps the full amounts", 10, 1, 100, 21, true, true, 21, 100, 8.26, 10, 0, 0},
        {"negative price gets no discount", -50, 1, 10, 21, true, false, 21, 0, -50, -60.5, -50, -60.5},
        {"discount -5 counts as 0", 100, 1, -5, 21, true, false, 21, 0, 100, 121, 100, 121},
        {"discount 150 counts as 100", 100, 1, 150, 21, true, false, 21, 100, 100, 121, 0, 0},
        {"10 % of 100 excl.", 100, 1, 10, 21, true, false, 21, 10, 100, 121, 90, 108.9},
        {"no VAT applies", 100, 2, 0, 21, false, false, 0, 0, 200, 200, 200, 200},
        {"negative rate is 0", 100, 1, 0, -9, true, false, 0, 0, 100, 100, 100, 100},
        // crediting 5 of 10 at 100 with 10 % credits what was charged for them
        {"negative quantity keeps its discount", 100, -5, 10, 21, true, false, 21, 10, -500, -605, -450, -544.5},
        {"negative price and quantity: no discount", -100, -1, 10, 21, true, false, 21, 0, 100, 121, 100, 121},
        {"quantity rounded to 4 decimals", 3, 0.33333, 0, 0, true, false, 0, 0, 1, 1, 1, 1},
    };
    for (const auto& g : gevallen) {
        // EXPECT_DOUBLE_EQ allows a few units in the last place, enough for the noise of binary
        // fractions such as 108.9 but far less than a cent.
        auto r = regelbedrag_berekenen(g.p, g.q, g.k, g.v, g.geldt, g.incl);
        EXPECT_DOUBLE_EQ(r.pct, g.pct) << g.wat;
        EXPECT_DOUBLE_EQ(r.korting, g.korting) << g.wat;
        EXPECT_DOUBLE_EQ(r.excl_zk, g.exclZk) << g.wat;
        EXPECT_DOUBLE_EQ(r.incl_zk, g.inclZk) << g.wat;
        EXPECT_DOUBLE_EQ(r.excl, g.excl) << g.wat;
        EXPECT_DOUBLE_EQ(r.incl, g.inclv) << g.wat;
    }
    // the unit price excl. VAT of an incl. price is not rounded
    EXPECT_EQ(regelbedrag_berekenen(10, 1, 0, 21, true, true).eenheid_excl, 10 / 1.21);
    EXPECT_EQ(regelbedrag_berekenen(10, 1, 0, 21, true, false).eenheid_excl, 10);
}

// The cases also fix the order of the rules. Exempt wins over everything and gives 0. Reverse
// charge comes next and follows the company's country alone, even at 0 % to a business in another
// EU country. Only then do export, the 0 % cases and the ordinary rates count. The result is -1
// when no code fits.
TEST(BtwCode, Rules) {
    // In the cases 146 is the Netherlands, 18 Belgium, 50 Germany and 73 France; -1 means that the
    // company has no known country. The same rate can mean different things per country: 12 %
    // gives 3 in Belgium but -1 in the Netherlands, and 21 % is unknown in Germany.
    struct Geval {
        const char* wat;
        BtwContext c;
        double pct;
        bool dienst, exp;
        std::int64_t code;
    };
    // {bedrijfsland, documentland, verlegd, vrijgesteld, land_eu, klant_bedrijf}
    const Geval gevallen[] = {
        {"reverse charge NL", {146, 146, true, false, true, true}, 21, false, false, 6},
        {"reverse charge BE", {18, 146, true, false, true, true}, 21, false, false, 7},
        {"reverse charge DE", {50, 50, true, false, true, true}, 0, false, false, 15},
        {"reverse charge without country", {-1, 146, true, false, true, true}, 21, false, false, -1},
        {"exempt beats reverse charge", {146, 146, true, true, true, true}, 21, false, false, 0},
        {"reverse charge to a business in another EU country, goods", {18, 50, true, false, true, true}, 0, false,
         false, 7},
        {"reverse charge to a business in another EU country, service", {50, 18, true, false, true, true}, 0, true,
         false, 15},
        {"export", {146, 999, false, false, false, true}, 0, false, true, 10},
        {"0 % business other EU country, goods", {146, 18, false, false, true, true}, 0, false, false, 8},
        {"0 % business other EU country, service", {146, 18, false, false, true, true}, 0, true, false, 9},
        {"0 % private other EU country", {146, 18, false, false, true, false}, 0, false, false, 5},
        {"0 % business own country", {146, 146, false, false, true, true}, 0, false, false, 5},
        {"21 % NL", {146, 146, false, false, true, false}, 21, false, false, 1},
        {"9 % NL", {146, 146, false, false, true, false}, 9, false, false, 2},
        {"12 % NL is unknown", {146, 146, false, false, true, false}, 12, false, false, -1},
        {"12 % BE", {18, 18, false, false, true, false}, 12, false, false, 3},
        {"6 % BE", {18, 18, false, false, true, false}, 6.00005, false, false, 4},
        {"21 % DE is unknown", {50, 50, false, false, true, false}, 21, false, false, -1},
        {"19 % DE", {50, 50, false, false, true, false}, 19, false, false, 13},
        {"7 % DE", {50, 50, false, false, true, false}, 7, false, false, 14},
        {"21 % France", {73, 73, false, false, true, false}, 21, false, false, 1},
        {"19 % other", {-1, 73, false, false, true, false}, 19, false, false, 13},
        {"5.5 % other", {-1, 73, false, false, true, false}, 5.5, false, false, -1},
    };
    // Rates are matched with a small margin: 6.00005 still finds the code for 6 %.
    for (const auto& g : gevallen) EXPECT_EQ(btwcode_bepalen(g.c, g.pct, g.dienst, g.exp), g.code) << g.wat;
}

namespace {

// The columns have no declared type, so SQLite stores each value as it was written: 21 stays an
// integer, 5.5 a real number and NULL stays NULL. The tests below rely on that mix. Without rows
// the table exists but is empty, which is a different case from having no table.
Db btw_db(const char* rijen) {
    auto db = Db::geheugen();
    EXPECT_TRUE(db.has_value());
    EXPECT_TRUE(db->exec("CREATE TABLE btw (BtwPercentage, IsDefault)"));
    if (*rijen) {
        EXPECT_TRUE(db->exec(rijen));
    }
    // The local variable is the wrapper around the database, so returning its content would not
    // move by itself; the explicit move hands the open database to the caller.
    return std::move(*db);
}

}  // namespace

// The list joins the fixed rates of the given countries with the rates of the table, from high to
// low. Nearly equal rates are merged: with the Netherlands present, 9.00001 from the table
// disappears into the fixed 9.
TEST(BtwTarieven, FixedSetsAndTable) {
    Db db = btw_db("INSERT INTO btw VALUES (21, 1), (9, 0), (0, 0), (5.5, 0), (9.00001, 0)");
    auto k = btw_tarieven(db, {146, 18});
    EXPECT_EQ(k.pcts, (std::vector<double>{21, 12, 9, 6, 5.5, 0}));
    EXPECT_EQ(k.standaard, 21);
    // One country without a fixed set switches off the sets of the others as well, so the Dutch 9
    // is gone and the table's own 9.00001 remains. No countries at all gives the same list.
    EXPECT_EQ(btw_tarieven(db, {146, 999}).pcts, (std::vector<double>{21, 9.00001, 5.5, 0}));
    EXPECT_EQ(btw_tarieven(db, {}).pcts, (std::vector<double>{21, 9.00001, 5.5, 0}));
    auto de = btw_tarieven(db, {50});
    EXPECT_EQ(de.pcts, (std::vector<double>{21, 19, 9.00001, 7, 5.5, 0}));
    EXPECT_EQ(de.standaard, 21);  // the table's default is in the list
}

TEST(BtwTarieven, DefaultRules) {
    {
        // An empty table leaves the choice to the fixed sets. With no country either, the list
        // stays empty but the default is still 21.
        Db db = btw_db("");
        auto k = btw_tarieven(db, {18});
        EXPECT_EQ(k.pcts, (std::vector<double>{21, 12, 6, 0}));
        EXPECT_EQ(k.standaard, 21);
        auto de = btw_tarieven(db, {50});
        EXPECT_EQ(de.standaard, 19);  // first rate of the first country's set
        auto leeg = btw_tarieven(db, {});
        EXPECT_TRUE(leeg.pcts.empty());
        EXPECT_EQ(leeg.standaard, 21);
    }
    {
        // NULL rate left out, IsDefault 2 counts, NULL does not, integer 21 reads as 21.0
        Db db = btw_db("INSERT INTO btw VALUES (NULL, 1), (6, NULL), (12, 2), (21, 0)");
        // The row without a rate is dropped together with its default flag, so 12 with flag 2
        // becomes the default. The rows were inserted from low to high, which shows that the list
        // is sorted by the function itself.
        auto k = btw_tarieven(db, {});
        EXPECT_EQ(k.pcts, (std::vector<double>{21, 12, 6}));
        EXPECT_EQ(k.standaard, 12);
        auto r = btw_rijen(db);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->size(), 3u);
        EXPECT_FALSE((*r)[2].standaard);
    }
    {
        // no table: the built-in rows
        auto db = Db::geheugen();
        // Compare this with the empty table above, which gave an empty list: only a table that
        // cannot be read brings in the built-in rates.
        auto k = btw_tarieven(*db, {});
        EXPECT_EQ(k.pcts, (std::vector<double>{21, 9, 0}));
        EXPECT_EQ(k.standaard, 21);
        // Whole rates are written as 21.0 because they are kept as floating point numbers.
        EXPECT_EQ(naar_json(k).dump(), R"({"pcts":[21.0,9.0,0.0],"standaard":21.0})");
    }
}

TEST(BtwTarieven, CompanyCountries) {
    // Companies 1 and 2 have a country id. Company 3 has -1, but its country name is found in
    // landen and gives 18. The name of company 4 is unknown and company 5 has neither, which
    // leaves -1. The table has no 12 or 6, so those rates can only come from the Belgian set.
    auto db = Db::geheugen();
    ASSERT_TRUE(db->exec("CREATE TABLE landen (ID INTEGER, Landnaam TEXT);"
                         "INSERT INTO landen VALUES (146, 'Nederland'), (18, 'België');"
                         "CREATE TABLE company (CompanyID INTEGER, LandID INTEGER, Land TEXT);"
                         "INSERT INTO company VALUES (1, 146, ''), (2, 146, 'x'), (3, -1, 'België'),"
                         " (4, -1, 'Atlantis'), (5, NULL, NULL);"
                         "CREATE TABLE cards (CardsHandle INTEGER, CompanyID INTEGER);"
                         "INSERT INTO cards VALUES (10, 3), (11, 4), (12, 99);"
                         "CREATE TABLE btw (BtwPercentage, IsDefault); INSERT INTO btw VALUES (21, 1), (9, 0), (0, 0);"));
    auto landen = bedrijfslanden(*db);
    // Sorted first, so that the comparison does not depend on the order in which the countries
    // come back. Each country is listed once, although two companies share 146.
    std::sort(landen.begin(), landen.end());
    EXPECT_EQ(landen, (std::vector<std::int64_t>{-1, 18, 146}));
    // -1 among them: the table's rates only
    EXPECT_EQ(btw_tarieven_bedrijven(*db).pcts, (std::vector<double>{21, 9, 0}));
    // Card 10 belongs to company 3, so the Belgian 21, 12, 6 and 0 are joined with 21, 9 and 0
    // from the table.
    EXPECT_EQ(btw_tarieven_document(*db, 10).pcts, (std::vector<double>{21, 12, 9, 6, 0}));
    EXPECT_EQ(btw_tarieven_document(*db, 11).pcts, (std::vector<double>{21, 9, 0}));  // no country
    EXPECT_EQ(btw_tarieven_document(*db, 12).pcts, (std::vector<double>{21, 9, 0}));  // no company
}

TEST(Invoer, KopRecord) {
    // No field of the header is required. Optional numbers and flags stay absent instead of
    // becoming 0 or false, so a later step can tell "not given" from "given as zero".
    auto leeg = kop_lezen(Json::object());
    ASSERT_TRUE(leeg);
    EXPECT_EQ(leeg->datum, "");
    EXPECT_FALSE(leeg->verlegd);
    EXPECT_EQ(leeg->factuurkorting, 0);
    EXPECT_FALSE(leeg->project_id);
    EXPECT_FALSE(leeg->voorschot_waarde);
    EXPECT_FALSE(leeg->voorschot_is_bedrag);

    // An explicit null for projectId reads the same as leaving it out, and unknown keys such as
    // extra are skipped without an error. The value -5 is accepted: reading checks the kind of a
    // value, not its range.
    auto vol = kop_lezen(Json::parse(R"({"datum":"2026-01-02","factuurkorting":3,"projectId":null,
        "Verlegd":true,"regelsIncl":true,"voorschotWaarde":-5,"voorschotIsBedrag":false,"extra":[1]})"));
    ASSERT_TRUE(vol);
    EXPECT_EQ(vol->datum, "2026-01-02");
    EXPECT_EQ(vol->factuurkorting, 3.0);
    EXPECT_FALSE(vol->project_id);
    EXPECT_FALSE(vol->verlegd);  // a key that differs in case is ignored
    EXPECT_TRUE(vol->regels_incl);
    EXPECT_EQ(vol->voorschot_waarde, -5.0);
    EXPECT_EQ(vol->voorschot_is_bedrag, false);

    // The header may also come as a list, read by position: the fifth element is the seller, the
    // eighth verlegd, the twelfth the project and the thirteenth the advance value. The order of
    // the fields is thus part of the input format; a field inserted halfway would shift the values
    // after it.
    auto als_lijst = kop_lezen(Json::parse(R"(["d","v","k","o","vk","i","a",true,false,2.5,true,7,30,true])"));
    ASSERT_TRUE(als_lijst);
    EXPECT_EQ(als_lijst->verkoper, "vk");
    EXPECT_TRUE(als_lijst->verlegd);
    EXPECT_EQ(als_lijst->project_id, 7);
    EXPECT_EQ(als_lijst->voorschot_waarde, 30.0);
    // A list may stop early, and the remaining fields keep their defaults. One element too many is
    // refused, as the fifteen-element case below shows.
    auto kort = kop_lezen(Json::parse(R"(["d"])"));
    ASSERT_TRUE(kort);
    EXPECT_EQ(kort->datum, "d");

    // Nothing is converted silently. The text "3" is no number, 1 is no flag and null is no date.
    // For projectId even 1e3 is refused, because JSON parsing makes it a floating point number,
    // and 9223372036854775808 is one above the largest 64-bit signed value.
    const char* fouten[] = {
        R"({"projectId":7.5})",          R"({"projectId":1e3})",        R"({"projectId":9223372036854775808})",
        R"({"factuurkorting":"3"})",     R"({"datum":null})",           R"({"verlegd":1})",
        R"(["d","v","k","o","vk","i","a",true,false,2.5,true,7,30,true,1])",
        R"("kop")",                      R"(null)",                     R"(12)",
    };
    for (const char* f : fouten) EXPECT_FALSE(kop_lezen(Json::parse(f))) << f;
    // The largest 64-bit value itself is still accepted, one less than the refused number above.
    EXPECT_EQ(kop_lezen(Json::parse(R"({"projectId":9223372036854775807})"))->project_id, INT64_MAX);
    EXPECT_EQ(kop_lezen(Json::parse(R"({"projectId":-1})"))->project_id, -1);

    // Each kind of field names what it expected and what it got.
    const struct {
        const char* in;
        const char* fout;
    } teksten[] = {
        {R"({"datum":1})", "datum: een tekst verwacht, kreeg een geheel getal 1"},
        {R"({"verlegd":null})", "verlegd: true of false verwacht, kreeg null null"},
        {R"({"voorschotIsBedrag":"ja"})", R"(voorschotIsBedrag: true, false of null verwacht, kreeg een tekst "ja")"},
        {R"({"factuurkorting":[1]})", "factuurkorting: een getal verwacht, kreeg een lijst [1]"},
        {R"({"voorschotWaarde":{}})", "voorschotWaarde: een getal of null verwacht, kreeg een object {}"},
        {R"({"projectId":true})", "projectId: een geheel getal (64 bits) of null verwacht, kreeg een vlag true"},
        {R"({"projectId":1.5})", "projectId: een geheel getal (64 bits) of null verwacht, kreeg een getal 1.5"},
    };
    // A message names the field, what it expects, the kind it got and the value as JSON. That is
    // why null appears twice: once as the kind and once as the value.
    for (const auto& g : teksten) EXPECT_EQ(kop_lezen(Json::parse(g.in)).error(), g.fout) << g.in;
    // The date of a term may be null, unlike the date of the header, and the message says so.
    EXPECT_EQ(termijn_lezen(Json::parse(R"({"datum":3})")).error(), "datum: een tekst of null verwacht, kreeg een geheel getal 3");
}

TEST(Invoer, RegelsAndDocumentArgs) {
    auto r = regel_lezen(Json::object());
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->unique_pk);
    EXPECT_FALSE(r->tekst);
    EXPECT_EQ(r->hoeveelheid, 0);
    // A uniquePk of 0 is a value that was given and stays distinct from an absent one. Extra keys
    // are ignored, as in the header.
    auto met_extra = regel_lezen(Json::parse(R"({"uniquePk":0,"hoeveelheid":2,"sleutel":"x","_soort":3})"));
    ASSERT_TRUE(met_extra);
    EXPECT_EQ(met_extra->unique_pk, 0);
    EXPECT_EQ(met_extra->hoeveelheid, 2.0);
    EXPECT_FALSE(regel_lezen(Json::parse(R"({"hoeveelheid":"2"})")));
    EXPECT_FALSE(regel_lezen(Json::parse(R"({"uniquePk":1.5})")));

    struct Geval {
        const char* args;
        const char* begin;  // the message starts with this
    };
    // The header is read before the lines, so an empty object complains about kop only. A missing
    // regels has its own text, while null or an object there is reported as a wrong kind. Lines
    // are counted from 1 in the message: the bad pct in the second element gives "regel 2".
    const Geval gevallen[] = {
        {R"({})", "kop ontbreekt"},
        {R"(null)", "kop ontbreekt"},
        {R"({"kop":{"projectId":7.5},"regels":[]})", "kop: "},
        {R"({"kop":["d","v","k","o","vk","i","a",true,false,2.5,true,7,30,true,1],"regels":[]})", "kop: "},
        {R"({"kop":{}})", "regels ontbreken"},
        {R"({"kop":{},"regels":{}})", "regels: "},
        {R"({"kop":{},"regels":null})", "regels: "},
        {R"({"kop":{},"regels":[{},{"pct":"21"}]})", "regels: regel 2: pct"},
    };
    for (const auto& g : gevallen) {
        auto u = documentinvoer_lezen(Json::parse(g.args));
        ASSERT_FALSE(u) << g.args;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(u.error().rfind(g.begin, 0), 0u) << u.error();
    }
    EXPECT_EQ(documentinvoer_lezen(Json::parse(R"({"kop":{}})")).error(), "regels ontbreken");

    // Reading also cleans the markup: two paragraphs become text with a line break between them,
    // an unclosed script element disappears together with the text after it, and bold is kept.
    auto goed = documentinvoer_lezen(Json::parse(
        R"({"kop":{"intro":"<p>a</p><p>b</p>"},"regels":[{"omschrijving":"<script>x","aantekening":"<b>v</b>"},{}]})"));
    ASSERT_TRUE(goed);
    EXPECT_EQ(goed->kop.intro, "a<br>b");
    ASSERT_EQ(goed->regels.size(), 2u);
    EXPECT_EQ(goed->regels[0].omschrijving, "");
    EXPECT_EQ(goed->regels[0].aantekening, "<b>v</b>");
    // An empty list of lines is valid, whereas leaving out regels is an error.
    EXPECT_TRUE(documentinvoer_lezen(Json::parse(R"({"kop":{},"regels":[]})"))->regels.empty());
}

TEST(Invoer, Termijnen) {
    auto leeg = termijn_lezen(Json::object());
    ASSERT_TRUE(leeg);
    EXPECT_EQ(leeg->soort, "");
    EXPECT_FALSE(leeg->waarde);
    // A percentage term without a value is readable: whether the fields of a term fit together is
    // not judged here.
    auto pct = termijn_lezen(Json::parse(R"({"soort":"percentage","waarde":null,"datum":""})"));
    ASSERT_TRUE(pct);
    EXPECT_FALSE(pct->waarde);
    EXPECT_EQ(pct->datum, std::string());
    EXPECT_FALSE(termijn_lezen(Json::parse(R"({"waarde":"40"})")));
    EXPECT_FALSE(termijn_lezen(Json::parse(R"({"inclBtw":1})")));
    auto lijst = termijnen_lezen(Json::parse(R"([{"id":3,"soort":"rest","waarde":40,"inclBtw":true}])"));
    ASSERT_TRUE(lijst);
    EXPECT_EQ(lijst->at(0).id, 3);
    EXPECT_TRUE(termijnen_lezen(Json::array())->empty());
    // Only a list is accepted, and an empty list is fine; an object is refused even when it is
    // empty.
    EXPECT_FALSE(termijnen_lezen(Json::object()));
}

// The number is rounded to two decimals and loses its trailing zeros, so 100.004 gives 100%. A
// small negative such as -0.001 becomes 0% without a minus sign. The decimal sign follows the
// language that met_taal sets while the lambda runs.
TEST(Hulp, NumberWithComma) {
    met_taal(NL, [] {
        EXPECT_EQ(getal_met_komma(21), "21%");
        EXPECT_EQ(getal_met_komma(9.5), "9,5%");
        EXPECT_EQ(getal_met_komma(5.55), "5,55%");
        EXPECT_EQ(getal_met_komma(0), "0%");
        EXPECT_EQ(getal_met_komma(-0.001), "0%");
        EXPECT_EQ(getal_met_komma(100.004), "100%");
    });
    met_taal(EN, [] { EXPECT_EQ(getal_met_komma(9.5), "9.5%"); });
    met_taal(DE, [] { EXPECT_EQ(getal_met_komma(9.5), "9,5%"); });
}

TEST(Hulp, DeductionText) {
    // Starts with no language set, to show that the text follows the language passed in and that
    // the call puts the language byte back as it found it.
    taal_byte() = TAAL_NIET_GEZET;
    EXPECT_EQ(voorschot_in_mindering_tekst(DE, "2026-0007"), "Abzüglich: Vorschussrechnung 2026-0007");
    EXPECT_EQ(taal_byte(), TAAL_NIET_GEZET);
    // The same with German already active: the argument wins over the current language, and German
    // is active again afterwards.
    met_taal(DE, [] {
        EXPECT_EQ(voorschot_in_mindering_tekst(NL, "12"), "In mindering: voorschotnota 12");
        EXPECT_EQ(voorschot_in_mindering_tekst(EN, "12"), "Less: advance invoice 12");
        EXPECT_EQ(taal_byte(), DE);
    });
}

TEST(Hulp, CreditCopyColumnsAndKeptLines) {
    // The result is a column list for a SELECT that copies cards: MasterID is replaced by the
    // given number, while the other names are quoted and keep their place. Only the exact spelling
    // is replaced, so masterid stays an ordinary column.
    EXPECT_EQ(masterid_kolommen({"CardID", "MasterID", "masterid", "KlantID"}, 10),
              (std::vector<std::string>{"\"CardID\"", "10 AS MasterID", "\"masterid\"", "\"KlantID\""}));
    // A double quote inside a name is doubled, as SQL requires within quotes, so the whole text
    // remains a single column name.
    EXPECT_EQ(masterid_kolommen({"A", "B\"; DROP TABLE cards; --"}, 3),
              (std::vector<std::string>{"\"A\"", "\"B\"\"; DROP TABLE cards; --\""}));
    // The line in the middle has no key, as with a line that was not stored before, and is
    // skipped. The others come back in the order of the input, 7 before 3, and not sorted.
    std::vector<RegelInvoer> regels(3);
    regels[0].unique_pk = 7;
    regels[2].unique_pk = 3;
    EXPECT_EQ(bewaarde_regelnummers(regels), (std::vector<std::int64_t>{7, 3}));
}
