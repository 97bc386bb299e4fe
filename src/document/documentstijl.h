// The stylesheet the built-in documents share (ingebouwd/document.css): the invoice templates
// and the reminder letter keep their own rules and name the shared parts where they stand.
//
// A part is defined in that file from its line "/* deel: naam */" to the next such line (its
// blank lines at the end left out); a line that holds only "/*@ naam */" (white space around it
// allowed) stands for the part's lines, in a document's source as in another part. Filling in
// gives the whole text of the document as it is shown, printed and copied into an own template;
// only the built-in sources are filled in, never a template a user saved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// `bron` with every line that names a part replaced by that part's lines, the parts named
// inside it filled in as well. A line naming no part stays as it is.
std::string documentstijl_invullen(std::string_view bron);

// The names of the parts, in the order the stylesheet defines them.
std::vector<std::string> documentstijl_delen();

}  // namespace vz
