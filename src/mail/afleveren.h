// Delivery of a prepared mail: over the business's own SMTP server, or through the maker's
// mail service (one JSON POST per mail). Needs no database and shares nothing: it runs
// without the state lock on the caller's thread, any number at once, and leaves the record
// as it was so the same mail can be delivered again.
//
// The mail service's request: {action "send_mail", versie "2027.1.7.ZEV", computernaam,
// volledigenaam (the company), bedrijf_email (the sender address), message {FromName, To,
// Subject, HtmlBodyBase64, ReplyTo (only with a sender address), Bcc (only with blind
// copies), Attachments [{Name, Content, ContentType}] (only with attachments)}}. The
// serialised body may be 10 MiB at most; a larger one is refused before any connection.
// Status below 400: accepted, body unread. From 400: `errors[0].detail`, else `ErrorCode`
// with `Message`, else the status explain it; nothing else of the body is trusted.
// Bulk mail recognises a temporary refusal by "HTTP {s}" inside these texts: keep that form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"
#include "mail/uitgaand.h"

namespace vz {

// Sends by `instellingen.methode`: 1 own server, 5 the mail service; anything else
// "Sending is not switched on.". Nothing on success, else one message.
Uitkomst<void> mail_afleveren(const UitgaandeMail& mail);

// The request of the mail service for a mail (before serialising).
Json maildienst_verzoek(const UitgaandeMail& mail);
// [{Name, Content, ContentType}] in order; an empty name goes as application/octet-stream.
Json mail_bijlagen_json(const std::vector<MailBijlage>& bijlagen);
// The address a service message names after `marker` (cut at ". ", trimmed, trailing dots,
// blanks and apostrophes off); the recipients joined by ", " when there is none usable.
std::string adres_uit_dienstmelding(std::string_view melding, std::string_view marker,
                                    const std::vector<std::string>& aan);
// The message for an answer of status 400 or more with this body.
std::string maildienst_fouttekst(long status, std::string_view inhoud, const std::vector<std::string>& aan);

// The largest body the mail service takes: 10 MiB.
inline constexpr std::size_t MAILDIENST_MAX = 10'485'760;

}  // namespace vz
