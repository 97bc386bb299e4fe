// The schedule input check: one table of arguments with the record or the first message.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "termijnen/planning_invoer.h"

namespace vz {
namespace {

// A valid base the cases change one key of ("-" removes it).
Json met(const char* sleutel, const char* waarde_json) {
    // Only these three keys are present, so a case about any other key adds it to a record that
    // otherwise runs on defaults. A lone "-" is not valid JSON, so it cannot clash with a real
    // value.
    Json a = {{"naam", "Huur"}, {"eenheid", "maand"}, {"volgende", "2027-02-01"}};
    if (std::string(waarde_json) == "-")
        a.erase(sleutel);
    else
        a[sleutel] = Json::parse(waarde_json);
    return a;
}

struct Geval {
    const char* sleutel;
    const char* waarde;
    const char* fout;  // "" when it passes
};

// These texts are compared to the letter, so a change of wording in the check has to be made here
// too. They are the Dutch messages, which the tests get without choosing a language.
constexpr const char* NAAM = "Geef de planning een naam, bijvoorbeeld het abonnement.";
constexpr const char* LANG = "De naam is te lang (hooguit 80 tekens).";
constexpr const char* EENHEID = "Kies dagen, weken, maanden of jaren.";
constexpr const char* ELKE = "Het aantal moet tussen 1 en 99 liggen.";
constexpr const char* VOLGENDE = "Vul in wanneer de (volgende) periode begint.";
constexpr const char* EIND = "De einddatum is geen geldige datum.";
constexpr const char* EIND_VOOR = "De einddatum ligt vóór de volgende periode.";
constexpr const char* MAX = "Het aantal facturen moet tussen 1 en 9999 liggen.";
constexpr const char* VOORAF = "Eerder klaarzetten kan 0 tot 365 dagen.";
constexpr const char* OPM = "De opmerkingen zijn te lang (hooguit 1000 tekens).";

// Used with é and ü, which take two bytes each in UTF-8. Eighty of them are 160 bytes and must
// still pass, which shows that the limits count characters and not bytes.
std::string herhaald(const char* s, int n) {
    std::string u;
    for (int i = 0; i < n; ++i) u += s;
    return u;
}

TEST(PlanningInvoer, EersteFoutWint) {
    // These need names of their own because the table below keeps bare c_str() pointers;
    // temporaries would be gone by the time the loop reads them.
    const std::string n80 = "\"" + herhaald("é", 80) + "\"", n81 = "\"" + herhaald("é", 81) + "\"";
    const std::string o1000 = "\"" + herhaald("ü", 1000) + "\"", o1001 = "\"" + herhaald("ü", 1001) + "\"";
    // The fields differ in how strict they are. A fraction or text for elke passes, while
    // maxAantal refuses 2.5, true and "12a". Zero or blank for maxAantal passes and means no
    // maximum. An end date equal to the next start passes, one day earlier does not. Non-breaking
    // and other Unicode spaces count as blank in a name.
    const Geval gevallen[] = {
        {"naam", "\"   \"", NAAM},
        {"naam", "\"\u00a0\u2003\"", NAAM},
        {"naam", "-", NAAM},
        {"naam", "12", NAAM},
        {"naam", n80.c_str(), ""},
        {"naam", n81.c_str(), LANG},
        {"eenheid", "\" maand \"", ""},
        {"eenheid", "\"Maand\"", EENHEID},
        {"eenheid", "\"maanden\"", EENHEID},
        {"eenheid", "-", EENHEID},
        {"elke", "0", ELKE},
        {"elke", "100", ELKE},
        {"elke", "99", ""},
        {"elke", "2.5", ""},
        {"elke", "\"3\"", ""},
        {"volgende", "\"2027-02-30\"", VOLGENDE},
        {"volgende", "\"\"", VOLGENDE},
        {"volgende", "\"2027-2-1\"", VOLGENDE},
        {"volgende", "\"2027-02-01T10:00\"", ""},
        {"eindDatum", "\"\"", ""},
        {"eindDatum", "\"31-12-2027\"", EIND},
        {"eindDatum", "\"2027-02-01\"", ""},
        {"eindDatum", "\"2027-01-31\"", EIND_VOOR},
        {"eindDatum", "5", ""},
        {"maxAantal", "null", ""},
        {"maxAantal", "0", ""},
        {"maxAantal", "\"0\"", ""},
        {"maxAantal", "\"\"", ""},
        {"maxAantal", "\" \"", ""},
        {"maxAantal", "\"12\"", ""},
        {"maxAantal", "9999", ""},
        {"maxAantal", "10000", MAX},
        {"maxAantal", "-1", MAX},
        {"maxAantal", "\"-1\"", MAX},
        {"maxAantal", "2.5", MAX},
        {"maxAantal", "true", MAX},
        {"maxAantal", "\"12a\"", MAX},
        {"vooraf", "365", ""},
        {"vooraf", "366", VOORAF},
        {"vooraf", "-1", VOORAF},
        {"vooraf", "\"5\"", ""},
        {"opmerkingen", o1000.c_str(), ""},
        {"opmerkingen", o1001.c_str(), OPM},
        {"opmerkingen", "7", ""},
        {"achteraf", "\"true\"", ""},
    };
    for (const auto& g : gevallen) {
        // The base record is valid, so an error can only come from the key that this case changes.
        auto r = planning_invoer_controleren(met(g.sleutel, g.waarde));
        // An error text exists only after a refusal, so an unexpected pass is shown as
        // "(geslaagd)". In the other branch the message is read only when the expectation fails.
        if (*g.fout)
            EXPECT_EQ(r ? std::string("(geslaagd)") : r.error(), g.fout) << g.sleutel << " = " << g.waarde;
        else
            EXPECT_TRUE(r) << g.sleutel << " = " << g.waarde << ": " << r.error();
    }
}

TEST(PlanningInvoer, WaardenEnStandaarden) {
    // The value is stored without its outer spaces, and the keys left out show their defaults.
    auto kaal = planning_invoer_controleren(met("eenheid", "\" maand \""));
    ASSERT_TRUE(kaal);
    EXPECT_EQ(kaal->eenheid, "maand");
    EXPECT_EQ(kaal->elke, 1);
    EXPECT_EQ(kaal->vooraf, 0);
    EXPECT_FALSE(kaal->eind_datum);
    EXPECT_FALSE(kaal->max_aantal);
    EXPECT_FALSE(kaal->achteraf);
    EXPECT_EQ(kaal->opmerkingen, "");

    // A value of the wrong type is not rounded or converted here: 2.5 and the text "3" both fall
    // back to the default 1. That differs from maxAantal below, where the text "12" is read as 12.
    EXPECT_EQ(planning_invoer_controleren(met("elke", "2.5"))->elke, 1);
    EXPECT_EQ(planning_invoer_controleren(met("elke", "\"3\""))->elke, 1);
    EXPECT_EQ(planning_invoer_controleren(met("elke", "7"))->elke, 7);
    EXPECT_EQ(iso_datum(planning_invoer_controleren(met("volgende", "\" 2027-02-01T10:00\""))->volgende), "2027-02-01");
    EXPECT_EQ(planning_invoer_controleren(met("maxAantal", "\"12\""))->max_aantal, 12);
    EXPECT_EQ(planning_invoer_controleren(met("maxAantal", "12"))->max_aantal, 12);
    // Zero as text means no maximum, just like leaving the key out, so nothing is stored.
    EXPECT_FALSE(planning_invoer_controleren(met("maxAantal", "\"0\""))->max_aantal);
    // The text "5" is accepted without an error but gives 0, not 5. In the same way the text
    // "true" does not switch achteraf on.
    EXPECT_EQ(planning_invoer_controleren(met("vooraf", "\"5\""))->vooraf, 0);
    EXPECT_FALSE(planning_invoer_controleren(met("achteraf", "\"true\""))->achteraf);
    EXPECT_TRUE(planning_invoer_controleren(met("achteraf", "true"))->achteraf);
    EXPECT_EQ(planning_invoer_controleren(met("opmerkingen", "\"  let op \""))->opmerkingen, "let op");

    // Both naam and eenheid wrong: only the first message.
    Json beide = met("naam", "\"\"");
    beide["eenheid"] = "x";
    EXPECT_EQ(planning_invoer_controleren(beide).error(), NAAM);
    // The message follows the language that is active during the call. The lambda returns it by
    // value, so it outlives the result it was taken from.
    EXPECT_EQ(met_taal(EN, [&] { return planning_invoer_controleren(beide).error(); }),
              "Give the schedule a name, for example the subscription.");
}

// Text may hold one sign and outer spaces, but nothing else besides digits. The smallest 64-bit
// number is read, though its digits without the sign do not fit, and one above the largest is
// refused. 2.0 and 1e3 are whole in value but are floating-point numbers in JSON, so they give
// nothing, as does an unsigned number too large for a signed one.
TEST(PlanningInvoer, GeheelGetalLezen) {
    struct {
        const char* json;
        std::optional<std::int64_t> uit;
    } gevallen[] = {
        {"12", 12},          {"\" +12 \"", 12}, {"\"-7\"", -7}, {"\"-9223372036854775808\"", INT64_MIN},
        {"\"9223372036854775808\"", {}},        {"\"+\"", {}},  {"\"-\"", {}}, {"\"1 2\"", {}},
        {"\"--1\"", {}},     {"\"+-1\"", {}},   {"2.0", {}},    {"1e3", {}},   {"true", {}},
        {"null", {}},        {"[1]", {}},       {"18446744073709551615", {}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(geheel_getal_lezen(Json::parse(g.json)), g.uit) << g.json;
}

}  // namespace
}  // namespace vz
