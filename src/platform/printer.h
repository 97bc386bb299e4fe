// Printing a finished HTML page, and the printer list, through CUPS.
//
// A printout is the PDF of the page (html_naar_pdf_bytes, portrait, the asked size or A4)
// handed to CUPS as one job of type application/pdf. The printer is the argument when it
// is not blank (trimmed), else VELDORIX_ZEV_PRINTER when that is not blank, else the CUPS
// default (CUPS_SERVER and the user's lpoptions decide which server and default, as for
// every CUPS program). Texts of the printing itself follow the calling thread's language;
// those of the PDF step are the Dutch ones of platform/pdf.h.
//
// Call from a blocking task (never the window thread): a printout blocks its caller for at
// most the PDF limits plus `printer_limiet_zetten` (300 s).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "platform/pdf.h"

namespace vz {

// Prints one copy. Failures: "Er is geen (standaard)printer beschikbaar." (no such printer
// or no default), "Afdrukken: {e}" (CUPS refused the job), "Het afdrukken is mislukt."
// (CUPS could not be reached), "Het afdrukken duurde langer dan vijf minuten.". CUPS may take
// `limieten.printer` (the PDF is made within the PDF limits of `limieten`).
Uitkomst<void> html_afdrukken(std::string_view html, std::optional<Papiermaat> maat = std::nullopt,
                              std::optional<std::string> printer = std::nullopt, const Limieten& limieten = {});

// The answer of the direct command `printers`.
struct PrinterLijst {
    std::vector<std::string> printers;  // each name once, by lower-case form, stable
    std::optional<std::string> standaard;
};

// The CUPS queues (discovered network printers that have no queue are left out, so network
// browsing cannot stall the call). Never fails: what cannot be read is left out.
PrinterLijst printers_opvragen();

// Names in the list's order: each name once (exact comparison), ordered by lower-case form,
// names whose lower-case forms are equal kept in the order given.
std::vector<std::string> printernamen_ordenen(std::vector<std::string> namen);

}  // namespace vz
