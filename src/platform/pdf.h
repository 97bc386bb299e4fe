// HTML to PDF through a headless Chromium of the program's own.
//
// The browser is started on the first call with a fresh profile in the temporary kind
// "pdf" and kept for the life of the process. Every call has a page of its own while it
// runs, so calls from several threads at once run side by side; the series output runs
// three. Pages are blank documents kept ready between calls (see `kan_script_draaien`):
// nothing of one document reaches the next. The browser holds at most four pages, however
// many documents follow each other: a fifth call at once waits until a page is handed back,
// and a page that cannot be opened is tried again before the call fails.
//
// A call writes the HTML as "document-<pid>-<n>.html" into the temporary kind "pdf",
// writes the same HTML into its blank page (so the document's base is about:blank: it
// must be self-contained, images as data URIs or http(s) URLs, no file URLs), waits at
// most 20 s for the load event (writing counts towards it), prints with
// Page.printToPDF (the given page size, zero margins, backgrounds, no header or footer,
// scale 1, landscape when asked), writes the PDF to the target path and removes the
// HTML file and the target page again. All texts are Dutch, whatever the request's
// language:
//   "Tijdelijke map: {e}", "Tijdelijk bestand: {e}", "Venster voor de PDF: {e}",
//   "Het document laadde niet binnen 20 seconden.",
//   "Het maken van de PDF duurde langer dan een minuut.", "PDF maken: {e}",
//   "De PDF kon niet worden gemaakt (is het bestand misschien geopend in een ander programma?)."
//
// May be called from any thread except the reader thread of a DevTools pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

// A page size in millimetres. Absent means A4 (210 x 297).
struct Papiermaat {
    double breedte_mm = 210.0;
    double hoogte_mm = 297.0;
    // The document's own @page rule decides the size and orientation where it names them;
    // this size (and the landscape flag) only serve a document that names none.
    bool css_paginamaat = false;
    // A tagged (accessible) PDF, Chromium's own choice. Tagging costs time that grows faster
    // than the page count (a list of some 450 pages: 50 s instead of 10 s), so long prints
    // may do without.
    bool getagd = true;
};

// Writes the PDF of `html` to `doel` (replaced when it exists). Nothing on success. The call
// waits at most `limieten.pdf_laden` for the page and `limieten.pdf_maken` for the PDF (the
// program's services hand them in; tests shorten them).
Uitkomst<void> html_naar_pdf(std::string_view html, const std::string& doel, bool liggend = false,
                             std::optional<Papiermaat> maat = std::nullopt, const Limieten& limieten = {});

// The same, answering the PDF's bytes instead of writing a file (printing, merging).
Uitkomst<std::vector<std::uint8_t>> html_naar_pdf_bytes(std::string_view html, bool liggend = false,
                                                        std::optional<Papiermaat> maat = std::nullopt,
                                                        const Limieten& limieten = {});

// True when `html` holds script or might leave its page by itself (script elements, on…=
// attributes, javascript: addresses, frames, embedded objects, an http-equiv other than a
// security policy or content type, which a meta refresh is). Script never
// runs in a page of the PDF browser; such a document gets a page that is emptied after the
// call, any other a page that serves the next call at once.
bool kan_script_draaien(std::string_view html);

// For measurements and tests: the PDF browser as it stands, its process, the pages the
// DevTools Target domain lists and the renderer processes below it (read in /proc). None
// while no browser runs.
struct PdfBrowserStand {
    pid_t pid = -1;
    std::size_t paginas = 0;
    std::size_t renderers = 0;
    std::vector<std::string> pagina_ids;  // the pages' target ids
};
std::optional<PdfBrowserStand> pdf_browser_stand();

// For tests only: the next `n` openings of a page are given up as if the browser had not
// answered in time (it makes the page all the same). Answers how many of the previous
// arming were left.
unsigned pdf_openingen_opgeven(unsigned n);
// The most pages the PDF browser holds at once.
inline constexpr std::size_t PDF_PAGINAS = 4;

// Closes the PDF browser (at program end; a later call starts a new one).
void pdf_browser_sluiten();

}  // namespace vz
