// Internet messages: the MIME text of a mail for sending and of an ".eml" draft, and the
// small header helpers other parts reuse.
//
// Every message has a plain-text and an HTML alternative and base64 attachments; every line
// ends in CR LF, the last one too. The builders are pure and thread-safe: each call draws
// its own boundaries from the secure random source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "mail/uitgaand.h"

namespace vz {

// The message for sending: From (the header value as given), To, Date, Message-ID, then the
// layout of mime_body_opbouwen.
std::string mail_bericht_opbouwen(std::string_view afzender_kop, const std::vector<std::string>& aan,
                                  std::string_view onderwerp, std::string_view body,
                                  const std::vector<MailBijlage>& bijlagen);
// An unsent draft for the user's mail program: "X-Unsent: 1" and To, no From, Date or
// Message-ID.
std::string eml_bericht_opbouwen(std::string_view aan, std::string_view onderwerp, std::string_view body,
                                 const std::vector<MailBijlage>& bijlagen);
// Reads the PDF, writes the draft with it as first attachment beside it (".eml" in place of
// its extension) and answers that path. Failures (Dutch in every language): "PDF lezen: {e}"
// (nothing written), "E-mail klaarzetten: {e}".
Uitkomst<std::string> eml_maken(const std::string& pdf_pad, std::string_view aan, std::string_view onderwerp,
                                std::string_view body, const std::vector<MailBijlage>& bijlagen);

// The caller's head lines (each gets CR LF), then Subject, the MIME headers, the two
// alternatives of the rich-text body and the attachment parts.
std::string mime_body_opbouwen(std::string_view kop, std::string_view onderwerp, std::string_view body,
                               const std::vector<MailBijlage>& bijlagen);

// A mailbox: the bare address without a usable name, else "name" <address> (encoded words
// for a non-ASCII name).
std::string mail_adres_kop(std::string_view naam, std::string_view adres);
// The HTML document of a mail text (the rich text cleaned, in a fixed frame).
std::string mail_html_document(std::string_view html);
// A header value: line breaks become blanks; pure ASCII stays as it is, anything else is
// encoded words of at most 45 UTF-8 bytes folded with CR LF and a blank.
std::string mime_kop_waarde(std::string_view tekst);
// One encoded word "=?utf-8?B?...?=".
std::string mime_kop_coderen(std::string_view stuk);
// Standard base64 in lines of 76 characters joined by CR LF, no line end after the last.
std::string base64_regels(std::string_view bytes);
// The content type by the extension after the last ".".
std::string mime_type_van_naam(std::string_view naam);
// filename="..." for an ASCII name, else filename*=utf-8''percent-encoded bytes.
std::string mime_bestandsnaam_param(std::string_view naam);
std::string mime_bijlagedeel(std::string_view grens, const MailBijlage& bijlage);
std::string bijlagedelen_samenvoegen(const std::vector<MailBijlage>& bijlagen, std::string_view grens);

// The Message-ID domain when the sender value holds no at sign.
inline constexpr std::string_view MAIL_STANDAARD_DOMEIN = "zev.veldorix.invalid";

// Every double quote and backslash becomes "_" (a name that goes between double quotes).
std::string aanhalingstekens_vervangen(std::string_view s);

}  // namespace vz
