// The mail text of a document: one of the user's e-mail templates (legacy table
// `templates`, kind 0) with the document's placeholders filled in, or a default text in the
// document's language; the salesperson's (or the company's) e-mail footer under it; and a
// sentence of its own for a payment or approval link that the text does not mention.
// Every text here is rich-text memo HTML; placeholder values are escaped when filled.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/plaatshouders.h"
#include "kern/uitkomst.h"

namespace vz {

// The document data of one document with its placeholder pairs, as the document-data
// builder makes them (no preview, terms as the e-mail settings say).
struct DocumentVoorMail {
    Json gegevens;
    Plaatshouders plaatshouders;
};
using DocumentGegevensMaker = std::function<Uitkomst<DocumentVoorMail>(Db& db, std::int64_t cards_handle)>;

// {sjablonen: [{id, naam, standaard, tekst}]} for the template menu of the mail panel.
// `maker` builds the document data (document_voor_mail); it is asked only when there are
// templates to fill.
Uitkomst<Json> mailsjablonen(Db& db, std::int64_t cards_handle, const DocumentGegevensMaker& maker);

// The mail text of a document from one template text ("" for the default text). Never fails.
std::string emailtekst_invullen(Db& db, std::int64_t cards_handle, const Json& gegevens,
                                const Plaatshouders& paren, std::string_view sjabloon);
// Puts "label<br>link" before the closing greeting of the text (or at its end), unless the
// link is empty or already there, or the text or the footer carries the placeholder.
std::string linkzin_invoegen(std::string_view tekst, std::string_view voet, std::string_view link,
                             std::string_view plaatshouder, std::string_view label);
// The default mail body in the document's language.
std::string document_mailtekst(Taal taal, std::string_view soort, const Json& gegevens, std::string_view betaallink,
                               std::string_view voet, std::string_view akkoordlink);
// The salesperson's e-mail footer, else the company's default footer; "" when none. Never fails.
std::string verkoper_voettekst(Db& db, std::int64_t cards_handle);

// The document's language from its stored number: 3 German, 2 and above English, else Dutch.
Taal document_taal(const Json& gegevens);

}  // namespace vz
