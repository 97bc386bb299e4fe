// The rich-text memo form: cleaning, conversions and the legacy RTF reader.
#include <chrono>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "kern/rijk.h"
#include "kern/rtf.h"

namespace vz {
namespace {

// One row of the tables below: the input bytes and the exact expected output. A plain literal ends
// at its first NUL, so a row with a NUL inside needs a std::string with its length.
struct Geval {
    std::string in, uit;
};

// Among the rules held here: a block ends in one line break, a break at the end is dropped and one
// at the start is kept. So an empty div between two others gives a<br><br>b. Neighbouring runs
// with the same formatting join, also across a break, while formatting is closed before a list and
// opened again inside its items. Loose text in a list gets an item of its own, and empty items go.
// An unknown or unfinished reference stays as text with its ampersand escaped.
TEST(RijkSchoon, Gevallen) {
    const Geval gevallen[] = {
        {"", ""},
        {"  \n ", ""},
        {"\xC2\xA0 \xE2\x80\x83", ""},
        {"<p>a</p><p>b</p>", "a<br>b"},
        {"<div>a</div><div><br></div><div>b</div>", "a<br><br>b"},
        {"a<br>", "a"},
        {"<br>a", "<br>a"},
        {" a  b ", "a b "},
        {"<b>a</b><br><b>b</b>", "<b>a<br>b</b>"},
        {"<i>x</i><b><i>y</i></b>", "<i>x</i><b><i>y</i></b>"},
        {"<span style='font-weight:700'>x</span>", "<b>x</b>"},
        {"<b>a<span style=\"font-weight: 500\">b</span></b>", "<b>a</b>b"},
        {"<u>a<span style=\"text-decoration: none\">b</span></u>", "<u>a</u>b"},
        {"<span style=\"font-style: italic !important\">x</span>", "<i>x</i>"},
        {"<ul><li>a<li>b</ul>", "<ul><li>a</li><li>b</li></ul>"},
        {"<ul>x<li></li></ul>", "<ul><li>x</li></ul>"},
        {"<ul><li> </li></ul>", ""},
        {"<p>a<div>b</div>", "a<br>b"},
        {"<script>x</script>y", "y"},
        {"<style>p{}</style>y", "y"},
        {"<!-- x -->y", "y"},
        {"<script>x", ""},
        {"<SCRIPT>x</Script >y", "y"},
        {"a < b & c", "a &lt; b &amp; c"},
        {"&nbsp;", "&nbsp;"},
        {"&euro;", "\xE2\x82\xAC"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&#8364;", "\xE2\x82\xAC"},
        {"&#0;", "&amp;#0;"},
        {"&#xD800;", "&amp;#xD800;"},
        {"&unknown;", "&amp;unknown;"},
        {"&nbsp", "&amp;nbsp"},
        {"&amp;lt;", "&amp;lt;"},
        {"<table><tr><td>a</td><td>b</td></tr></table>", "a b "},
        {"</br>x</p>", "x"},
        {"<B>x</B>", "<b>x</b>"},
        {"<span style=\"font-weight:bold\" style=\"font-weight:normal\">x</span>", "x"},
        {"<h1>Kop</h1>tekst", "<b>Kop</b><br>tekst"},
        {"x<ul><li>y</li></ul>z", "x<ul><li>y</li></ul>z"},
        {"<b>a<ul><li>b</li></ul></b>", "<b>a</b><ul><li><b>b</b></li></ul>"},
        {"<p>a\r\n\tb</p>", "a b"},
        {"<img src=x onerror=alert(1)>a", "a"},
        {"<a href=\"javascript:x\">link</a>", "link"},
        {"<!doctype html><html><body>a</body></html>", "a"},
        {"a<", "a&lt;"},
        {"<1>", "&lt;1&gt;"},
        {"<s>x</s><strike>y</strike>", "<s>xy</s>"},
        {"\"quotes' stay\"", "\"quotes' stay\""},
        {"<b><i><u>x", "<b><i><u>x</u></i></b>"},              // open elements nest when the input ends
        {"<u><i><b>x</b></i></u>", "<b><i><u>x</u></i></b>"},  // always b outside i outside u
        {"<ul><li>a<ul><li>b</li></ul></li></ul>", "<ul><li>a<ul><li>b</li></ul></li></ul>"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rijk_schoon(g.in), g.uit) << "in: " << g.in;
}

// The body of &#0000000065; is the # and ten digits, 11 characters, and gives A; one more zero
// makes 12 and it stays text. Property names must match whole, so x-font-weight and font-weightx
// do nothing. White space that runs across a tag keeps its first space only, on the side where it
// came: x<b> </b> y loses the space after the bold. The literal after \xA6 is split because the b
// would otherwise be read as another hex digit.
TEST(RijkSchoon, HoofdlettersGrenzenEnWitruimte) {
    // Names and style properties in any case, the longest reference body (11 characters)
    // and white space meeting formatting tags, entities and broken UTF-8.
    const Geval gevallen[] = {
        {"&#0000000065;", "A"},
        {"&#00000000065;", "&amp;#00000000065;"},
        {"&#x0000010FFFF;x", "&amp;#x0000010FFFF;x"},
        {"a&hellip;b&hellip", "a\xE2\x80\xA6" "b&amp;hellip"},
        {"<SPAN STYLE=\"FONT-WEIGHT: BOLD\">x</SPAN>", "<b>x</b>"},
        {"<span Style='Text-Decoration:Underline'>u</span>", "<u>u</u>"},
        {"<span style='font-weight:bold;x-font-weight:normal'>v</span>", "<b>v</b>"},
        {"<span style='font-weightx:700'>w</span>", "w"},
        {"<Blockquote>q</BLOCKQUOTE>z", "q<br>z"},
        {"<figcaption>f</figcaption>g", "f<br>g"},
        {"<o:p>o</o:p>", "o"},
        {"a\xC2 \xA0" "b", "a\xC2 \xA0" "b"},
        {"a\xC2", "a\xC2"},
        {"x&amp;<b>&lt;</b>&gt;\xC2\xA0y", "x&amp;<b>&lt;</b>&gt;&nbsp;y"},
        {"x<b> </b> y", "x<b> </b>y"},
        {"a <i> b </i> c", "a <i>b </i>c"},
        {"<p> </p>a", "a"},
        {"<ul><li>a</li> <li> </li></ul>", "<ul><li>a</li></ul>"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rijk_schoon(g.in), g.uit) << "in: " << g.in;
}

// The pieces include tags without a partner, a tag that is cut off, comments, scripts and loose
// bytes, so the output is checked for markup nobody would write by hand. A rule that only settles
// on the second pass fails here.
TEST(RijkSchoon, VasteVormOpWillekeurigeInvoer) {
    // Cleaning the cleaner's output changes nothing, whatever went in.
    const std::string_view stukjes[] = {
        "<b>",  "</b>", "<i>",  "</i>", "<u>",   "</u>",  "<s>",     "</s>",    "<p>",    "</p>", "<div>",
        "<br>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>",  "</li>",   "a",       "bc",     " ",    "  ",
        "\n",   "&nbsp;", "&amp;", "&lt;", "<",   ">",    "&",       "<span style='font-weight:700'>", "</span>",
        "<td>", "<table>", "<script>", "</script>", "<!--", "-->", "\xC2\xA0", "<h2>", "<em>", "&#65;", "<x y=",
        // White space the writer keeps as text but that counts as white space on its own.
        "\v", "\xE2\x80\x83", "\xA0", "&#11;",
    };
    // The seed repeats the same inputs with one standard library, but uniform_int_distribution may
    // draw others in another one, so a failure prints the input itself.
    std::mt19937 rng(12345);
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> kies(0, std::size(stukjes) - 1);
    std::uniform_int_distribution<int> lengte(0, 40);
    for (int n = 0; n < 4000; ++n) {
        std::string in;
        int l = lengte(rng);
        for (int k = 0; k < l; ++k) in += stukjes[kies(rng)];
        std::string een = rijk_schoon(in);
        EXPECT_EQ(rijk_schoon(een), een) << "in: " << in;
    }
    // White space beside an empty formatting element must leave nothing: a vertical tab, an em
    // space and a loose A0 byte.
    for (std::string_view in : {"\v<b></b>", "\xE2\x80\x83<b></b>", "\xA0<i></i>"}) EXPECT_EQ(rijk_schoon(in), "") << in;
}

// schoon_rijk_naar_tekst expects a memo that rijk_schoon has already cleaned; it is tried here on
// nothing else. On such input it must agree with rijk_naar_tekst, which takes raw markup, both for
// the raw input and for its cleaned form.
TEST(RijkConversies, NaarTekstVanSchoneMemo) {
    // The plain text of a clean memo is that of the memo cleaned once more, on any input.
    const std::string_view stukjes[] = {"<b>", "</b>", "<i>", "<br>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "</li>",
                                        "a", " ", "\n", "&nbsp;", "&amp;", "&lt;", "<", "&#65;", "\xC2\xA0", "\v",
                                        "\xE2\x80\x83", "<p>", "</p>", "<div>", "<x y="};
    std::mt19937 rng(777);
    std::uniform_int_distribution<std::size_t> kies(0, std::size(stukjes) - 1);
    std::uniform_int_distribution<int> lengte(0, 30);
    for (int n = 0; n < 2000; ++n) {
        std::string in;
        for (int k = lengte(rng); k > 0; --k) in += stukjes[kies(rng)];
        const std::string schoon = rijk_schoon(in);
        EXPECT_EQ(schoon_rijk_naar_tekst(schoon), rijk_naar_tekst(in)) << "in: " << in;
        EXPECT_EQ(schoon_rijk_naar_tekst(schoon), rijk_naar_tekst(schoon)) << "in: " << in;
    }
}

TEST(RijkSchoon, DiepeNestingEnGroteInvoer) {
    // No recursion: a hundred thousand nested elements must not exhaust the stack.
    std::string diep;
    for (int k = 0; k < 100000; ++k) diep += "<span>";
    diep += "x";
    // A span without a style adds no formatting, so only the text is left.
    EXPECT_EQ(rijk_schoon(diep), "x");
    std::string lijst;
    for (int k = 0; k < 50000; ++k) lijst += "<ul><li>";
    lijst += "y";
    // For lists only the survival of the text is asked; how deep the written nesting goes is left
    // open.
    EXPECT_NE(rijk_schoon(lijst).find("y"), std::string::npos);

    // A pasted megabyte: the time itself is measured by the benchmark, here only that it works.
    std::string groot;
    while (groot.size() < (1u << 20)) groot += "<p style=\"margin:0\"><b>Regel</b> met <i>tekst</i> &amp; meer</p>\n";
    auto uit = rijk_schoon(groot);
    EXPECT_EQ(rijk_schoon(uit), uit);
}

// The function appends to its string, so s is cleared between the cases. The four flags stand for
// bold, italic, underline and strike-through, in that order, as the expected tags show.
TEST(RijkRun, Schrijven) {
    std::string s;
    // An empty text writes no tags, even with bold on, so s is still empty for the next case.
    rijk_run_schrijven(s, "", RunOpmaak{true, false, false, false});
    EXPECT_EQ(s, "");
    rijk_run_schrijven(s, "a<b", RunOpmaak{true, true, false, false});
    EXPECT_EQ(s, "<b><i>a&lt;b</i></b>");
    s.clear();
    // A line feed becomes a break inside the tags, so one run can span several lines.
    rijk_run_schrijven(s, "x\ny", RunOpmaak{false, false, true, false});
    EXPECT_EQ(s, "<u>x<br>y</u>");
    s.clear();
    rijk_run_schrijven(s, "\xC2\xA0", RunOpmaak{false, false, false, true});
    EXPECT_EQ(s, "<s>&nbsp;</s>");
    s.clear();
    // Quotes pass unescaped, so the result fits between tags but not in an attribute value. A
    // carriage return is also left as it is, so a caller that wants a break must supply a line
    // feed.
    rijk_run_schrijven(s, "\"a\" & 'b'\r", RunOpmaak{});
    EXPECT_EQ(s, "\"a\" &amp; 'b'\r");
}

// A list starts on a new line, and so does the text after it. Numbering starts again at 1 in a
// nested list, which gets no indent: a, b and the nested c become 1. a, 2. b and 1. c. Trailing
// breaks are dropped and a non-breaking space becomes a plain one.
TEST(RijkConversies, NaarTekst) {
    const Geval gevallen[] = {
        {"<ul><li>a</li><li>b</li></ul>", "\xE2\x80\xA2 a\n\xE2\x80\xA2 b"},
        {"<ol><li>a</li><li>b</li></ol>", "1. a\n2. b"},
        {"x<ul><li>y</li></ul>z", "x\n\xE2\x80\xA2 y\nz"},
        {"a&nbsp;&amp;&lt;b", "a &<b"},
        {"a<br><br>", "a"},
        {"<ol><li>a</li><li>b<ol><li>c</li></ol></li></ol>", "1. a\n2. b\n1. c"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rijk_naar_tekst(g.in), g.uit) << "in: " << g.in;
}

// Of two spaces the second becomes &nbsp;, and so does a space at the start, because the cleaner
// would otherwise fold or drop them. A tab becomes four of them, so converting back gives spaces,
// not the tab. CR LF counts as one break, as does a CR alone.
TEST(RijkConversies, UitTekst) {
    const Geval gevallen[] = {
        {"a  b", "a &nbsp;b"},
        {" a", "&nbsp;a"},
        {"a\tb", "a&nbsp;&nbsp;&nbsp;&nbsp;b"},
        {"a\r\n\r\nb", "a<br><br>b"},
        {"a\rb", "a<br>b"},
        {"x<y", "x&lt;y"},
        {"", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(tekst_naar_rijk(g.in), g.uit) << "in: " << g.in;
}

TEST(RijkConversies, Rtf) {
    const Geval gevallen[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b vet\\b0  normaal\\par tweede}", "<b>vet</b> normaal<br>tweede"},
        {"{\\rtf1 {\\i a}b}", "<i>a</i>b"},
        {"{\\rtf1 \\u8364?}", "\xE2\x82\xAC"},
        {"{\\rtf1 \\uc0\\u8364?}", "\xE2\x82\xAC?"},
        {"{\\rtf1 \\u-4064?}", "\xEF\x80\xA0"},
        {"{\\rtf1 {\\*\\generator X;}{\\info {\\title t}}a}", "a"},
        {"{\\rtf1 caf\\'e9}", "caf\xC3\xA9"},
        {"{\\rtf1 {\\listtext 1.\\tab}een\\par{\\listtext 2.\\tab}twee\\par}", "<ol><li>een</li><li>twee</li></ol>"},
        {"{\\rtf1 {\\listtext \\'b7\\tab}een\\par{\\listtext \\'b7\\tab}twee\\par}", "<ul><li>een</li><li>twee</li></ul>"},
        {"{\\rtf1 {\\listtext 1.}a\\par{\\listtext \\'b7}b\\par}", "<ol><li>a</li></ol><ul><li>b</li></ul>"},
        {"{\\rtf1 a\\line b\\tab c}", "a<br>b&nbsp;&nbsp;&nbsp;&nbsp;c"},
        {"{\\rtf1 a\\par\\par}", "a"},
        {"{\\rtf1 \\{x\\}\\\\}", "{x}\\"},
        {"{\\rtf1 a\\~b\\_c}", "a&nbsp;b-c"},
        {"{\\rtf1 \\ul a\\ulnone b\\strike c\\plain d}", "<u>a</u>b<s>c</s>d"},
        {"{\\rtf1 {\\header kop}a}", "a"},
        {"{\\rtf1 x<y & z}", "x&lt;y &amp; z"},
        {"\x80 plain", "\xE2\x82\xAC plain"},
        {"{\\rt", "{\\rt"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rtf_lezen(g.in, false), g.uit) << "in: " << g.in;
}

// The encoding is judged from the bytes: valid UTF-8 stays, anything else is read as Windows-1252.
// Inside RTF, raw UTF-8 and an escaped \'e9 may stand side by side and both give the same letter.
// Converting C3 A9 as Windows-1252 would turn that one letter into two. The NUL at the end of an
// old memo is dropped.
TEST(RijkConversies, LegacyMemoBytes) {
    const Geval gevallen[] = {
        {std::string("hallo\0", 6), "hallo"},
        {"caf\xE9", "caf\xC3\xA9"},                  // not UTF-8: Windows-1252
        {"caf\xC3\xA9", "caf\xC3\xA9"},              // valid UTF-8 stays
        {"  {\\rtf1 \\b x}", "<b>x</b>"},             // leading white space before RTF
        {"{\\rtf1 caf\xE9}", "caf\xC3\xA9"},          // raw Windows-1252 byte inside RTF, read once
        {"{\\rtf1 caf\xC3\xA9 \\'e9}", "caf\xC3\xA9 \xC3\xA9"},  // UTF-8 text with an escaped byte
        {"a\r\nb", "a<br>b"},
        {"", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(rtf_naar_html(g.in), g.uit) << "in: " << g.in;
}

}  // namespace
}  // namespace vz
