// The desktop side of one document's output: the direct commands document_pdf,
// document_afdrukken and printers, and the shared steps that sending, reminders and the
// series output reuse. Data is reached only along the routing (platform/route.h), so a
// workstation makes the PDF or printout itself and the main computer keeps the history.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kern/uitkomst.h"
#include "platform/direct.h"
#include "platform/staat.h"

namespace vz {

// Which document and how it is shown, as the output and sending commands read it:
// cardsHandle (required), sjabloon, opmaak (only with `met_opmaak`), voorwaarden.
struct DocumentKeuze {
    std::int64_t cards_handle = 0;
    std::optional<std::string> sjabloon;
    Json opmaak;
    std::optional<bool> voorwaarden;
};
Uitkomst<DocumentKeuze> document_keuze_lezen(const DirectArgs& a, bool met_opmaak);

// The answer of the opdracht `document_html` for one document ({"html", "bestandsnaam", ...}),
// or its message unchanged. The arguments always carry all four keys (null when absent).
Uitkomst<Json> document_html_opvragen(const std::shared_ptr<PlatformStaat>& staat, std::int64_t cards_handle,
                                      const std::optional<std::string>& sjabloon, const Json& opmaak,
                                      std::optional<bool> voorwaarden);

// The two keys the output reads of that answer: "html" ("" when missing) and
// "bestandsnaam" ("document.pdf" when missing).
std::string document_html_tekst(const Json& antwoord);
std::string document_bestandsnaam(const Json& antwoord);

// Records output through the opdracht `document_uitvoer` {soort, documenten}. Nothing
// happens for an empty list; a failure is only written to the log ring, never answered.
void document_uitvoeren(const std::shared_ptr<PlatformStaat>& staat, std::string_view soort, const Json& documenten);

// The save dialog for a PDF ("PDF opslaan", filter "PDF-document" *.pdf, extension "pdf"),
// texts in the thread's language. None when cancelled.
std::optional<std::string> pdf_opslaan_vragen(const std::string& voorstel);

// document_pdf, document_afdrukken, printers, and the series commands (document/reeks_uitvoer.h).
void registreer_direct_document(DirectRegister& r);

}  // namespace vz
