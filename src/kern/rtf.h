// Reading the RTF memos of the legacy product into the rijk form.
//
// The older product stored memo fields as RTF written by a Windows rich-edit control. Only
// a small part of RTF matters for a memo: groups "{...}" that scope character formatting,
// control words "\b", "\i0", "\par" (letters, an optional signed number, one optional space),
// control symbols "\~" "\_" "\{", hexadecimal bytes "\'e9" in Windows-1252, and Unicode
// characters "\u8364?" followed by \uc fallback characters that must be skipped.
// Destination groups (font and colour tables, style sheets, document information, pictures,
// headers and footers, "{\*...}") carry no memo text and are skipped whole.
//
// The reader keeps a stack of groups with their formatting, collects text bytes while the
// format stays the same, and writes each run with rijk_run_schrijven into the current
// paragraph. "\par" ends a paragraph. Paragraphs that begin with a "{\listtext ...}" or
// "{\pntext ...}" group are list items: numbered when that text holds a digit, bulleted
// otherwise; consecutive items of one kind form one list. The assembled HTML goes through
// rijk_schoon, so the result is always in the fixed form. It never fails.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// A stored legacy memo value (its raw bytes) to the rijk form: one trailing NUL left off,
// UTF-8 when the bytes are valid UTF-8 and Windows-1252 otherwise, RTF (after leading white
// space, "{\rtf") through the RTF reader, anything else through tekst_naar_rijk.
std::string rtf_naar_html(std::string_view bytes);

// The RTF reader itself. With utf8 set the input is known to be valid UTF-8 and its raw
// non-ASCII characters are taken as they are (escaped bytes "\'hh" stay Windows-1252);
// without it every text byte is Windows-1252. Input not starting with "{\rtf" is plain text.
std::string rtf_lezen(std::string_view bytes, bool utf8);

}  // namespace vz
