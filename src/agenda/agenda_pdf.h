// The direct command agenda_pdf: one complete HTML page of the front end (the calendar print,
// the hours, projects and reports screens) as a PDF, saved where the user picks or put in a
// fresh temporary folder, then opened in the desktop's PDF program.
//
// Arguments: html (text, at most 40 000 000 bytes), naam (the suggested file name),
// liggend (landscape unless the document's own @page rule says otherwise), opslaan (ask
// where to save; false: a temporary file), taal. Answer: the PDF's path as text, null when
// the save dialog was cancelled, or a message in the language of `taal`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/direct.h"

namespace vz {

// The largest document accepted, in bytes.
inline constexpr std::size_t AGENDA_PDF_MAX = 40'000'000;

// `naam` as a file name: control characters, the double quote and < > : / \ | ? * become
// "-", white space is trimmed at both ends; nothing left gives "Agenda.pdf".
std::string agenda_pdf_naam(std::string_view naam);

// The temporary sub-folder's name for `ms` milliseconds since 1970 (0 before 1970).
std::string agenda_pdf_mapnaam(std::int64_t ms);

void registreer_direct_agenda(DirectRegister& r);

}  // namespace vz
