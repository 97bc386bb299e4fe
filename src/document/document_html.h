// A stored sales document as the HTML of its template: what the preview shows, what the
// PDF browser prints and what goes with an e-mail, plus everything the preview and send
// dialog needs with it (template used and default, template list, PDF file name, the
// customer's address, mail subject and text, terms). Every document HTML handed out here
// carries a fixed security policy right after its head tag: no script runs in a document,
// images and fonts come only from data URIs or HTTPS.
//
// Runs on the caller's thread while the caller holds the database state lock; it only reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

// The security policy and the style element that follow the head tag.
inline constexpr std::string_view DOCUMENT_CSP =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data: https:; "
    "style-src 'unsafe-inline' https:; font-src data: https:\">";
inline constexpr std::string_view DOCUMENT_STIJL =
    "<style>table.pagina{table-layout:fixed}.logos{flex-wrap:wrap;min-width:0}</style>";

// The answer {html, sjabloon, standaard, sjablonen, bestandsnaam, email, onderwerp, tekst,
// heeftVoorwaarden, voorwaarden} or one message. `sjabloon` empty means the company's
// template; `opmaak` is handed to the document data as its preview object; `bron` replaces
// the template's text (the template editor's unsaved text); `voorwaarden` absent means the
// company's mail setting decides.
Uitkomst<Json> document_html(Db& db, const Diensten& diensten, std::int64_t cards_handle,
                             std::optional<std::string_view> sjabloon,
                             const Json* opmaak, std::optional<std::string_view> bron,
                             std::optional<bool> voorwaarden);

// voorkeuren_voorbeeld: the settings screen's preview of the document options. args:
// cardsHandle (else the newest invoice or quote with lines and a customer; none gives
// {html: null}), opties (the proposed switches), sjabloon. The document_html answer with
// cardsHandle added.
Uitkomst<Json> voorkeuren_voorbeeld(Db& db, const Diensten& diensten, const Json& args);

// The policy and style inserted after the first real head tag, else at the very start.
std::string csp_invoegen(std::string_view html);

// "a b.pdf" with characters no file name may hold turned into "-" and blanks at both ends cut.
std::string pdf_bestandsnaam(std::string_view a, std::string_view b);

}  // namespace vz
