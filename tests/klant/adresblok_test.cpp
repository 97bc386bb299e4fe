// Address blocks of customers: the layout, the line builder and the blocks handed out.
#include <gtest/gtest.h>

#include "bedrijf/voorkeuren.h"
#include "klant/klant.h"
#include "testdb.h"

using namespace vz;

namespace {

using Regels = std::vector<std::string>;

// The example customer: Acme, Zoz Zezudo, one location Verkoop at Dorpsstraat 1, 1234 AB Ergens.
std::int64_t acme(test::TestDb& t, Json extra = Json::object()) {
    Json form = Json::parse(R"({"Bedrijfsnaam": "Acme", "VolledigeNaam": "Zoz Zezudo",
        "_locaties": [{"LocatieID": -1, "LocatieNaam": "Verkoop", "Adres": "Dorpsstraat 1", "Postcode": "1234 AB",
                       "Plaats": "Ergens"}]})");
    // The merge replaces whole keys at the top level, so an extra with its own _locaties puts
    // those in place of Verkoop and does not add to it.
    form.update(extra);
    // A failed save is recorded as a test failure with its message, and the caller goes on with
    // customer number 0.
    auto u = klant_opslaan_transactie(t.db, form);
    EXPECT_TRUE(u) << (u ? "" : u.error());
    return u ? u->klant_id : 0;
}

// Fills the layout from its first line on and leaves the rest as a new Indeling has it. The list
// must not be longer than an Indeling has room for.
Indeling indeling_van(std::initializer_list<std::string> regels) {
    Indeling i;
    std::size_t n = 0;
    for (const auto& r : regels) i[n++] = r;
    return i;
}

}  // namespace

TEST(Adresblok, DefaultLayoutForTheExampleCustomer) {
    // Postcode and place are joined by two spaces, which the comparison checks literally.
    const Regels tav = {"Acme", "Verkoop", "Zoz Zezudo", "Dorpsstraat 1", "1234 AB  Ergens"};
    std::string vijfentwintig;
    // Twenty-five stored lines of "2" must still give the blocks of the standard layout, the same
    // as when no setting is stored.
    for (int i = 0; i < 25; ++i) vijfentwintig += "2\n";
    for (const Json& instelling : {Json("geen rij"), Json(vijfentwintig)}) {
        test::TestDb t;
        const auto id = acme(t);
        // Clears the table first, so that a round has either no settings row or just the one added
        // below. The text "geen rij" is only a marker for the first round and is never stored.
        ASSERT_TRUE(t.db.exec("DELETE FROM autofillklanten"));
        if (!instelling.is_string() || instelling != "geen rij") {
            t.rij("autofillklanten", {{"KlantMemoTokenizerSettings", instelling}});
        }
        const Json b = adresblok_opbouwen(t.db, id, adresblok_indeling_lezen(t.db));
        EXPECT_EQ(b["tav"], Json(tav)) << instelling;
        EXPECT_EQ(b["details"], Json(Regels{"Dorpsstraat 1", "1234 AB  Ergens"}));
        // The delivery block leaves out the person's name that the tav block has; the details
        // block has the address lines alone.
        EXPECT_EQ(b["bezorg"], Json(Regels{"Acme", "Verkoop", "Dorpsstraat 1", "1234 AB  Ergens"}));
    }
}

TEST(Adresblok, StoredEmptyLayoutBuildsNothing) {
    test::TestDb t;
    const auto id = acme(t);
    t.rij("autofillklanten", {{"KlantMemoTokenizerSettings", ""}});
    const Json b = adresblok_opbouwen(t.db, id, adresblok_indeling_lezen(t.db));
    EXPECT_EQ(b, (Json{{"tav", Json::array()}, {"details", Json::array()}, {"bezorg", Json::array()}}));
}

TEST(Adresblok, LineBuilder) {
    // The two names differ only in case, the address has spaces around it and a second line, and
    // the VAT number is in small letters. Each of these shows in an outcome below.
    const Json v = {{"Bedrijfsnaam", "ACME BV"}, {"VolledigeNaam", "Acme BV"}, {"Postcode", ""},
                    {"Woonplaats", "Ergens"},    {"Adres", " Dorpsstraat 1 "}, {"AdresRegel2", "Achterom"},
                    {"GeboorteDatum", "1980-02-29"}, {"KlantID", 12}, {"BtwNummer", "nl1"}};
    struct {
        std::string regel;
        Regels verwacht;
    } gevallen[] = {
        {"-1", {"-1"}},
        {"31", {}},
        {" 5 ", {"Ergens"}},
        {"+5", {"Ergens"}},
        {"Naam: ;2", {"Naam: Acme BV"}},
        {"4;16;16;5", {"Ergens"}},
        {"3", {"Dorpsstraat 1\r\nAchterom"}},
        {"7", {"29-02-1980"}},
        {"17;29;10;30", {"12 (NL1)"}},
        {"", {}},
    };
    // A part that is a number is replaced by a value and other text is copied, so "Naam: ;2" gives
    // "Naam: Acme BV". Spaces and a plus sign around a number do no harm, but "-1" is kept as
    // text. The two address lines become one entry with a line break inside, and "nl1" comes out
    // as NL1.
    for (const auto& g : gevallen)
        EXPECT_EQ(adresblok_regels(v, indeling_van({g.regel}), 0, 8, ""), g.verwacht) << g.regel;
    // The second line would give "Acme BV", which equals the first but for its case, so it is
    // dropped.
    EXPECT_EQ(adresblok_regels(v, indeling_van({"0", "2"}), 0, 8, ""), Regels{"ACME BV"});
    // 30 February does not exist, so the date gives no line at all, the same as the null date
    // below.
    EXPECT_EQ(adresblok_regels({{"GeboorteDatum", "1980-02-30"}}, indeling_van({"7"}), 0, 8, ""), Regels{});
    EXPECT_EQ(adresblok_regels({{"GeboorteDatum", nullptr}}, indeling_van({"7"}), 0, 8, ""), Regels{});
}

TEST(Adresblok, DeliveryBlocksAndOwnTexts) {
    test::TestDb t;
    const auto id = acme(t, Json::parse(R"({"AdresblokBezorg": "Eigen\r\n\r\nRegel",
        "_locaties": [{"LocatieID": -1, "Adres": "A 1", "Plaats": "P", "IsBezorgAdres": 1},
                      {"LocatieID": -1, "LocatieNaam": "Magazijn", "Adres": "B 2", "IsBezorgAdres": 1}]})"));
    auto b = klant_adresblok(t.db, id);
    ASSERT_TRUE(b) << b.error();
    ASSERT_EQ(b->size(), 2u);
    // The customer's own text replaces only the first delivery block and loses its blank line. The
    // second location still gets a built block.
    EXPECT_EQ((*b)[0]["adres"], Json(Regels{"Eigen", "Regel"}));
    // A location without a name is called by its address and place.
    EXPECT_EQ((*b)[0]["naam"], "A 1, P");
    EXPECT_EQ((*b)[1]["adres"], Json(Regels{"Acme", "Magazijn", "B 2"}));
    const auto zonder = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Los"}});
    auto c = klant_adresblok(t.db, zonder->klant_id);
    ASSERT_TRUE(c);
    // A customer without locations still gets one block, with null for the location.
    EXPECT_EQ((*c)[0]["locatieId"], nullptr);
    EXPECT_EQ((*c)[0]["adres"], Json(Regels{"Los"}));
    EXPECT_EQ(klant_adresblok(t.db, 987654).error(), "Klant 987654 bestaat niet (meer).");
    // The details block: an own text split at LF only, blank lines dropped.
    ASSERT_TRUE(t.db.uitvoeren("UPDATE klanten SET AdresblokDetails = ?1 WHERE KlantID = ?2", "A\r\n\r\nB", id));
    // Splitting at LF gives "A\r", "\r" and "B". The middle one counts as blank and goes, while
    // the first keeps its CR.
    EXPECT_EQ(klant_adresblok_document(t.db, id), (Regels{"A\r", "B"}));
    ASSERT_TRUE(t.db.uitvoeren("UPDATE klanten SET AdresblokDetails = ' ' WHERE KlantID = ?1", id));
    // An own text of spaces alone counts as none, so the block is built from the address again.
    EXPECT_EQ(klant_adresblok_document(t.db, id), (Regels{"A 1", "P"}));
}

TEST(Adresblok, PreviewOfAnUnsavedCustomer) {
    test::TestDb t;
    const Json p = klant_preview(t.db, Json::parse(R"({"Bedrijfsnaam": "Acme", "AdresblokTAV": "X\r\nY\r\n",
        "_locaties": [{"LocatieID": -1, "Adres": "A 1", "IsFactuurAdres": 1}, {"LocatieID": -1, "Adres": "B 2",
        "IsFactuurAdres": 1}]})"));
    // The preview keeps the empty line after the last line break, whereas the blocks handed out
    // above drop blank lines.
    EXPECT_EQ(p["tav"], Json(Regels{"X", "Y", ""}));
    // Both locations are marked for invoices; the first one supplies the address here and the name
    // in factuurLocatie.
    EXPECT_EQ(p["tavAuto"], Json(Regels{"Acme", "A 1"}));
    EXPECT_EQ(p["bezorg"], p["bezorgAuto"]);
    EXPECT_EQ(p["aantalLocaties"], 2);
    EXPECT_EQ(p["factuurLocatie"], "A 1");
    // A form that is no object at all is accepted and simply has no invoice location.
    EXPECT_EQ(klant_preview(t.db, 5)["factuurLocatie"], nullptr);
}
