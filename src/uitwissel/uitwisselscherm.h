// The desktop side of the Excel exchange: saving a workbook where the user chooses, and
// reading the file the user drops or chooses for an import.
//
// excel_opslaan_dialoog is the one road by which every workbook of the program reaches the
// disk: the Werkmap is read and the whole package written in memory first (so a workbook
// that cannot be written never shows a dialog), then the save dialog asks where, the bytes
// go to a temporary file beside the target that then replaces it (a failed write never
// leaves a half-written workbook or destroys the file that was there), and the saved
// workbook is opened in its program.
//
// importbestand_lezen takes a dropped file as base64 text, or asks for a file with the open
// dialog, and answers the sheets as the import screen wants them. Nothing is written.
//
// Both block their thread while a dialog is open: call them from a dialog or blocking task,
// with the thread's language set to the request's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kern/uitkomst.h"
#include "uitwissel/xlsxlees.h"

namespace vz {

class DirectRegister;
struct PlatformStaat;

// {"naam", "rijen", "afgekapt", "afgekaptRijen", "afgekaptKolommen"} of one read sheet: afgekapt
// when the reader left rows or columns out, and beside it which of the two.
Json xlsxblad_json(const XlsxBlad& blad);
Json xlsxblad_json(XlsxBlad&& blad);
// {"bladen": [xlsxblad_json of each sheet]}.
Json bladen_json(std::vector<XlsxBlad>&& bladen);

// The saved path, nothing when the user cancelled, or a message.
Uitkomst<std::optional<std::string>> excel_opslaan_dialoog(const std::string& naam, const Json& werkmap);

// {"bladen": [...], "bestand": name}, null when the dialog was cancelled, or a message.
// `data` present (also empty) means a dropped file and no dialog.
Uitkomst<Json> importbestand_lezen(const std::optional<std::string>& data, const std::optional<std::string>& naam);

// The body of uitwissel_excel: runs `opdracht` ("export" or "import_voorbeeld") along the
// routing, refuses a reply whose "aantal" is 0 before any dialog, and saves the reply as a
// workbook offered under its "naam" (else "Export"). {pad, aantal} (aantal null when the reply
// had none), null when the save dialog was cancelled, or a message.
Uitkomst<Json> excel_export_bewaren(const std::shared_ptr<PlatformStaat>& staat, const std::string& opdracht,
                                    const Json& args);

// The body of uitwissel_ubl: runs export_ubl along the routing, asks for a folder (only
// when there are files) and writes every file there. {map, aantal, overgeslagen} and
// geannuleerd true when the folder choice was cancelled; the first file that cannot be
// written ends it with a message, the files before it stay.
Uitkomst<Json> ubl_bestanden_bewaren(const std::shared_ptr<PlatformStaat>& staat, const Json& args);

// The direct commands excel_bewaar, uitwissel_excel, uitwissel_ubl and uitwissel_lees.
// A screen whose workbook holds a secret of the user (the notes' content) says so in
// excel_bewaar's arguments, "geheim": true as their first member: its task then runs under the
// thread's secret mark (kern/geheim.h), from reading the workbook to the dialog and the
// writing, so that every block it frees on the way is overwritten; the window's bridge reads
// the request so too (platform/venster.h).
void registreer_direct_uitwissel(DirectRegister& r);

}  // namespace vz
