/*
 * Checks the filling of {{...}} templates with JSON data, from single fields to random templates.
 * Tables of template, data and expected text pass through one helper, which turns a failure into
 * text so that both outcomes compare as strings. The tests of the messages call the filler
 * directly, under a chosen language. The Mustache suite is read from fixture files, minus a list
 * of named exceptions, and the last test generates its templates from a fixed seed.
 */
#include "document/sjabloon.h"

#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "kern/taal.h"

using namespace vz;

namespace {

// The prefix keeps a failure from passing for output and puts the message in the test report.
std::string vul(std::string_view t, const Json& d) {
    auto r = sjabloon_vullen(t, d);
    return r ? *r : "FOUT: " + r.error();
}

struct Geval {
    const char* sjabloon;
    const char* data;  // JSON text
    const char* verwacht;
};

const Json kRegels = Json::parse(R"({"bedrijf":{"naam":"Bakkerij"},"regels":[
    {"omschrijving":"Brood"},{"omschrijving":"Koek"}],"totaal":{"btw":[{"naam":"21%"}]}})");

}  // namespace

// A section over a list or an object changes what {{.}} means, one over a text or true does not. A
// name missing in the inner context is looked up further out, so the item "x" gives buiten and the
// object after it gives binnen.
TEST(Sjabloon, Velden) {
    // Two braces escape HTML, three do not. A tag ends at its first closing braces, so a comment
    // stops at the first }} and {{x}}} leaves one brace behind. Floats keep a fraction (1e15 is
    // still written out), 1e16 gets an exponent and -0.0 prints as 0.0. Objects print with their
    // keys sorted. For sections, 0, false, null, an empty list and a missing name count as empty,
    // while {} and the text "0" do not.
    const Geval gevallen[] = {
        {"", "{}", ""},
        {"geen tags <b>&</b>", "{}", "geen tags <b>&</b>"},
        {"{{x}}|{{ x }}|{{\u00a0x\u00a0}}|{{{ x }}}", R"({"x":"a"})", "a|a|a|a"},
        {"{{x}}", R"({"x":"<a href=\"x\">'&'</a>"})", "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
        {"{{{x}}}", R"({"x":"<a href=\"x\">'&'</a>"})", "<a href=\"x\">'&'</a>"},
        {"[{{t}}][{{f}}][{{n}}][{{weg}}]", R"({"t":true,"f":false,"n":null})", "[ja][][][]"},
        {"{{i}} {{f}} {{m}} {{u}}", R"({"i":2,"f":2.0,"m":-3,"u":18446744073709551615})", "2 2.0 -3 18446744073709551615"},
        {"{{a}} {{b}} {{c}} {{d}} {{e}} {{z}} {{h}} {{m}} {{g}} {{k}}",
         R"({"a":20.0,"b":1e16,"c":1e15,"d":1.5e-7,"e":0.00001,"z":0.0,"h":0.1,"m":-0.0,"g":-2.5e-6,"k":123.456})",
         "20.0 1e+16 1000000000000000.0 1.5e-7 0.00001 0.0 0.1 0.0 -2.5e-6 123.456"},
        {"{{l}}|{{o}}", R"({"l":[1,2],"o":{"b":"\"","a":1}})", "[1,2]|{&quot;a&quot;:1,&quot;b&quot;:&quot;\\&quot;&quot;}"},
        {"{{&x}}{{>x}}", R"({"x":"nee"})", ""},
        {"{{&x}}", R"({"&x":"ja"})", "ja"},
        {"{{}}{{ }}", R"({"":"leeg"})", "leegleeg"},
        {"a{{! commentaar }} }}b", "{}", "a }}b"},
        {"{{x}}}", R"({"x":"v"})", "v}"},
        {"{{{a}} b}}}", R"({"a}} b":"raar"})", "raar"},
        // sections
        {"{{#s}}[{{.}}]{{/s}}", R"({"s":"tekst"})", "[{&quot;s&quot;:&quot;tekst&quot;}]"},
        {"{{#l}}[{{.}}]{{/l}}", R"({"l":["a","b"]})", "[a][b]"},
        {"{{#a}}X{{/a}}{{#b}}X{{/b}}{{#c}}X{{/c}}{{#d}}X{{/d}}{{#e}}X{{/e}}{{#f}}X{{/f}}{{#g}}X{{/g}}",
         R"({"a":0,"b":"","c":false,"d":null,"e":[],"f":-0.0})", ""},
        {"{{#a}}1{{/a}}{{#b}}2{{/b}}{{#c}}3{{/c}}{{#d}}4{{/d}}{{#e}}5{{/e}}",
         R"({"a":{},"b":"0","c":0.5,"d":true,"e":[0]})", "12345"},
        {"{{^a}}1{{/a}}{{^b}}2{{/b}}{{^c}}3{{/c}}{{^d}}4{{/d}}{{^e}}5{{/e}}{{^f}}6{{/f}}{{^g}}7{{/g}}",
         R"({"b":null,"c":false,"d":0,"e":0.0,"f":"","g":[]})", "1234567"},
        {"{{^a}}1{{/a}}{{^b}}2{{/b}}{{^c}}3{{/c}}{{^d}}4{{/d}}", R"({"a":{},"b":"0","c":[1],"d":true})", ""},
        {"{{#d}}{{#l}}({{.}}){{/l}}{{/d}}", R"({"d":true,"l":[1,2]})", "(1)(2)"},
        {"{{#l}}{{#.}}<{{.}}>{{/.}}{{/l}}", R"({"l":[[1,2],[3]]})", "<1><2><3>"},
        {"{{#l}}{{n}}{{/l}}", R"({"n":"buiten","l":["x",{"n":"binnen"}]})", "buitenbinnen"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(vul(g.sjabloon, Json::parse(g.data)), g.verwacht) << g.sjabloon;
}

TEST(Sjabloon, OpzoekenMetPunten) {
    // The data column stays empty because these cases are filled from kRegels. On a list a segment
    // must be a whole number within range: +0 reads as 0, while 9, -1 and 01x give nothing, as
    // does a path with an empty segment.
    const Geval gevallen[] = {
        {"{{#regels}}{{omschrijving}}/{{bedrijf.naam}};{{/regels}}", "", "Brood/Bakkerij;Koek/Bakkerij;"},
        {"{{regels.1.omschrijving}}|{{regels.9.omschrijving}}|{{regels.+0.omschrijving}}", "", "Koek||Brood"},
        {"{{totaal.btw.0.naam}}|{{totaal..btw}}|{{.totaal}}|{{totaal.}}", "", "21%|||"},
        {"{{regels.-1.omschrijving}}{{regels.01x.omschrijving}}", "", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(vul(g.sjabloon, kRegels), g.verwacht) << g.sjabloon;
    // On an object, a digit segment is an ordinary key; the whole name is never one key.
    EXPECT_EQ(vul("{{o.1}}|{{a.b}}", Json::parse(R"({"o":{"1":"een"},"a.b":"nee"})")), "een|");
}

TEST(Sjabloon, Foutmeldingen) {
    struct F {
        const char* sjabloon;
        const char* nl;
    };
    const F gevallen[] = {
        {"a\nb\nc\nd\n{{#totaal}}{{/regels}}", "regel 5: {{/regels}} sluit {{#totaal}} niet"},
        {"{{#regels}}\n<tr>", "{{#regels}} wordt niet gesloten"},
        {"{{^leeg}}", "{{#leeg}} wordt niet gesloten"},
        {"x {{ y", "regel 1: {{ zonder }}"},
        {"\r\n\r\n{{{ y }}", "regel 3: {{{ zonder }}}"},
        {"{{/x}}", "regel 1: {{/x}} sluit niets"},
        {"{{#a}}{{#b}}\n{{/a}}{{/b}}", "regel 2: {{/a}} sluit {{#b}} niet"},
        {"{{#Regels}}{{/regels}}", "regel 1: {{/regels}} sluit {{#Regels}} niet"},
        {"{{#a}}{{x}}{{/a}}{{#b}}", "{{#b}} wordt niet gesloten"},
    };
    for (const auto& g : gevallen) {
        // The data is empty, so a section like {{#totaal}} would print nothing, yet the faults in
        // and around it must still be found.
        auto r = met_taal(NL, [&] { return sjabloon_vullen(g.sjabloon, Json::object()); });
        ASSERT_FALSE(r) << g.sjabloon;
        EXPECT_EQ(r.error(), g.nl);
    }
    // A fault anywhere means no output at all, and the message follows the request's language.
    auto en = met_taal(EN, [] { return sjabloon_vullen("ok\n{{#a}}\n{{/b}}", Json::object()); });
    EXPECT_EQ(en.error(), "line 3: {{/b}} does not close {{#a}}");
    auto de = met_taal(DE, [] { return sjabloon_vullen("{{#regels}}", Json::object()); });
    EXPECT_EQ(de.error(), "{{#regels}} wird nicht geschlossen");
    auto de2 = met_taal(DE, [] { return sjabloon_vullen("{{/x}}", Json::object()); });
    EXPECT_EQ(de2.error(), "Zeile 1: {{/x}} schließt nichts");
}

TEST(Sjabloon, DiepGenestNietOpDeStapel) {
    // At this depth a filler that used one call per level could exhaust the stack. The value true
    // pushes no context, so x is still found at the root.
    const int n = 100000;
    std::string t;
    for (int i = 0; i < n; ++i) t += "{{#a}}";
    t += "{{x}}";
    for (int i = 0; i < n; ++i) t += "{{/a}}";
    EXPECT_EQ(vul(t, Json::parse(R"({"a":true,"x":"diep"})")), "diep");
    // Nested objects: every level pushes a context.
    Json d = Json::object();
    Json* p = &d;
    // p moves into the object just stored, so x ends up only in the innermost one, 2000 levels
    // down; a section that failed to push its object would leave {{x}} empty.
    for (int i = 0; i < 2000; ++i) p = &((*p)["a"] = Json::object());
    (*p)["x"] = "bodem";
    std::string t2;
    for (int i = 0; i < 2000; ++i) t2 += "{{#a}}";
    t2 += "{{x}}";
    for (int i = 0; i < 2000; ++i) t2 += "{{/a}}";
    EXPECT_EQ(vul(t2, d), "bodem");
    // Unclosed at depth: the innermost one is named.
    std::string t3;
    for (int i = 0; i < n; ++i) t3 += "{{#b}}";
    EXPECT_EQ(vul(t3, Json::object()), "FOUT: {{#b}} wordt niet gesloten");
}

// The Mustache project's own test suite. Cases that the template language here defines
// otherwise are listed with the reason; every other case must pass.
TEST(Sjabloon, MustacheSuite) {
    const std::string standalone =
        "tags alone on a line keep their line: text around tags is copied byte for byte";
    // Keys are file name, slash, test name, exactly as the loop below builds them. Only the keys
    // are looked up; the reasons are for the reader.
    const std::map<std::string, std::string> anders = {
        {"comments/Standalone", standalone},
        {"comments/Indented Standalone", standalone},
        {"comments/Standalone Line Endings", standalone},
        {"comments/Standalone Without Previous Line", standalone},
        {"comments/Standalone Without Newline", standalone},
        {"comments/Multiline Standalone", standalone},
        {"comments/Indented Multiline Standalone", standalone},
        {"interpolation/Ampersand", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Ampersand Integer Interpolation", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Ampersand Decimal Interpolation", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Dotted Names - Ampersand Interpolation", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Implicit Iterators - Ampersand", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Ampersand - Surrounding Whitespace", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Ampersand - Standalone", "{{&x}} is a field whose name begins with &"},
        {"interpolation/Ampersand With Padding", "{{&x}} is a field whose name begins with &"},
        {"sections/Implicit Iterator - Ampersand", "{{&x}} is a field whose name begins with &"},
        {"sections/Variable test", "a section over a text does not push it: {{.}} is the enclosing context"},
        {"sections/Deeply Nested Contexts", standalone},
        {"sections/Doubled", standalone},
        {"sections/Standalone Lines", standalone},
        {"sections/Indented Standalone Lines", standalone},
        {"sections/Standalone Line Endings", standalone},
        {"sections/Standalone Without Previous Line", standalone},
        {"sections/Standalone Without Newline", standalone},
        {"inverted/Doubled", standalone},
        {"inverted/Standalone Lines", standalone},
        {"inverted/Standalone Indented Lines", standalone},
        {"inverted/Standalone Line Endings", standalone},
        {"inverted/Standalone Without Previous Line", standalone},
        {"inverted/Standalone Without Newline", standalone},
    };
    // partials.json and delimiters.json: the language has no partials and no delimiter changes.
    int gedraaid = 0;
    // Holds only names that are also in anders, so equal sizes at the end mean that every listed
    // exception was met in the suite.
    std::set<std::string> gezien;
    for (const char* bestand : {"comments", "interpolation", "sections", "inverted"}) {
        std::ifstream in(std::string(VZ_FIXTURES) + "/mustache/" + bestand + ".json");
        ASSERT_TRUE(in) << bestand;
        Json suite = Json::parse(in);
        for (const auto& t : suite["tests"]) {
            std::string naam = std::string(bestand) + "/" + t["name"].get<std::string>();
            if (anders.count(naam)) {
                gezien.insert(naam);
                continue;
            }
            ++gedraaid;
            EXPECT_EQ(vul(t["template"].get<std::string>(), t["data"]), t["expected"].get<std::string>()) << naam;
        }
    }
    EXPECT_EQ(gezien.size(), anders.size()) << "a listed exception no longer exists in the suite";
    EXPECT_GT(gedraaid, 60);
}

// Random mixtures of tag pieces: every one either fills or gives a message, never more;
// a well-nested random template always fills.
TEST(Sjabloon, WillekeurigeSjablonen) {
    const char* stukken[] = {"{{", "}}", "{{{", "}}}", "#a", "^a", "/a", "#b", "/b", "!", ".", "a", "b.0",
                             "\n", " ", "x", "{", "}", "&", "\u00a0", "l", "#l", "/l"};
    // At the root b is an object, so b.0 reads its key "0"; inside the second item of a, b is a
    // list and b.0 is its first element, 2. The lists in l nest to several depths, so a section
    // over . meets both lists and numbers.
    const Json data = Json::parse(R"({"a":[1,{"b":[2]},"t"],"b":{"0":"nul"},"l":[[],[1,[2,[3]]]]})");
    // A fixed seed gives the same templates on each run. It must not be zero, as the shifts and
    // xors below would then return zero for ever.
    std::uint64_t s = 88172645463325252ull;
    // Both loops draw from this one state, so a change to the first loop also changes the
    // templates of the second.
    auto volgende = [&] {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return s;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        int n = static_cast<int>(volgende() % 40);
        for (int k = 0; k < n; ++k) t += stukken[volgende() % std::size(stukken)];
        auto r = sjabloon_vullen(t, data);
        if (!r) {
            EXPECT_FALSE(r.error().empty()) << t;
        }
    }
    const char* namen[] = {"a", "b", "l", ".", "a.1", "x"};
    for (int i = 0; i < 500; ++i) {
        std::string t;
        // A stack of open names: a closing tag takes the last one, and what is left after the loop
        // is closed in reverse, so the template is well nested by construction.
        std::vector<std::string> open;
        // Nested sections over a multiply, since a is found again from inside its own items: two
        // levels give 3 x 3 = 9 passes. More steps can therefore make the output grow steeply.
        for (int k = 0; k < 60; ++k) {
            auto keuze = volgende() % 5;
            if (keuze == 0) {
                open.push_back(namen[volgende() % std::size(namen)]);
                t += (volgende() % 2 ? "{{#" : "{{^") + open.back() + "}}";
            } else if (keuze == 1 && !open.empty()) {
                t += "{{/" + open.back() + "}}";
                open.pop_back();
            } else if (keuze == 2) {
                t += std::string("{{") + namen[volgende() % std::size(namen)] + "}}";
            } else {
                // Draw 1 also lands here when no section is open, besides draws 3 and 4.
                t += "<p>";
            }
        }
        while (!open.empty()) t += "{{/" + open.back() + "}}", open.pop_back();
        auto r = sjabloon_vullen(t, data);
        // gtest builds the message only on failure, so r.error() is not read on a success.
        EXPECT_TRUE(r) << t << ": " << r.error();
    }
}
