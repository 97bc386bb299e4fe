#include "kern/plaatshouders.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace std::literals;

TEST(Plaatshouders, FillsEveryOccurrenceWithEscapedValues) {
    struct Geval {
        const char* tekst;
        Plaatshouders paren;
        const char* uit;
    } gevallen[] = {
        {"Factuur [*DOCNUMMER*] en [*DOCNUMMER*]", {{"DOCNUMMER", "F-12"}}, "Factuur F-12 en F-12"},
        {"[*N*]", {{"N", "A & B <C>"}}, "A &amp; B &lt;C&gt;"},
        {"[*N*]", {{"N", "&amp;"}}, "&amp;amp;"},
        {"<a title=\"[*N*]\">", {{"N", "\" onclick='x'"}}, "<a title=\"&quot; onclick=&#39;x&#39;\">"},
        {"[*docnummer*] [* DOCNUMMER *] [*DOCNUMMER]", {{"DOCNUMMER", "X"}}, "[*docnummer*] [* DOCNUMMER *] [*DOCNUMMER]"},
        {"[*ONBEKEND*]", {{"DOCNUMMER", "X"}}, "[*ONBEKEND*]"},
        {"[*A*]", {{"A", "1"}, {"A", "2"}}, "1"},
        {"[*A*]", {{"A", "[*B*]"}, {"B", "x"}}, "x"},
        {"[*A*]", {{"B", "x"}, {"A", "[*B*]"}}, "[*B*]"},
        {"a[*A*]b", {{"A", ""}}, "ab"},
        {"zonder codes & <b>", {{"A", "x"}}, "zonder codes & <b>"},
    };
    for (auto& g : gevallen) EXPECT_EQ(plaatshouders_invullen(g.tekst, g.paren), g.uit) << g.tekst;
    Plaatshouders lang(5000, {"X", "y"});
    EXPECT_EQ(plaatshouders_invullen("geen plaatshouder", lang), "geen plaatshouder");
}
