// The rich-text memo form ("rijk") and its conversions.
//
// Every memo field holds a small HTML fragment in one fixed form: only <b>, <i>, <u>, <s>,
// <br>, <ul>, <ol> and <li> (lower case, no attributes), formatting always nested in the
// order b > i > u > s and never open across a list boundary, text escaped with only &amp;
// &lt; &gt; &nbsp;, runs of white space as one space, no line break at the end, no empty
// list or item. A memo with nothing but spaces is the empty text.
//
// rijk_schoon turns any HTML into that form; cleaning its own output changes nothing. It
// parses with an explicit stack into a flat node arena and writes the tree without
// recursion, so input of any nesting depth is safe.
//
// All functions here are pure and never fail; they may run on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Any HTML to the rijk form ("" when the input has no content).
std::string rijk_schoon(std::string_view html);

// Decodes the character references of rich text: &#n; &#xh; and 32 named ones. Unknown or
// malformed references stay as they are; the output is not scanned again.
std::string entiteiten_omzetten(std::string_view tekst);

// The plain text of a memo: <br> and item ends as line feeds, items as "• " or "n. ",
// entities decoded, U+00A0 as a space, trailing white space removed.
std::string rijk_naar_tekst(std::string_view html);
// The same of a memo already in the rijk form (what rijk_schoon gives): rijk_naar_tekst
// without cleaning it once more.
std::string schoon_rijk_naar_tekst(std::string_view schoon);

// Plain text to the rijk form, keeping line breaks and runs of spaces (as &nbsp;).
std::string tekst_naar_rijk(std::string_view tekst);

// ---- Building blocks shared by the cleaner and the RTF reader ----

// Run formatting flags, in nesting order.
struct RunOpmaak {
    bool b = false, i = false, u = false, s = false;
    bool operator==(const RunOpmaak&) const = default;
};

// Appends one run: opening tags of the set flags (b, i, u, s), the text with line feed as
// <br> and & < > U+00A0 as references, closing tags in reverse order. An empty run writes
// nothing.
void rijk_run_schrijven(std::string& uit, std::string_view run, RunOpmaak opmaak);

}  // namespace vz
