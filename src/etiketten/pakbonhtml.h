// A run of slips as one HTML document: one sheet per document, or for a warehouse slip over
// several documents one combined picking list; with the title, the PDF file name and the mail
// that can carry the slips, in the language of the first document.
//
// Runs on the caller's connection under the database state lock; it only reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "etiketten/pakbon.h"
#include "etiketten/pakbonblad.h"
#include "kern/diensten.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// The choices of the screen over the stored settings of the kind of slip (a value of the
// wrong JSON type counts as absent). A work slip keeps the document's order, shows no
// location and keeps service lines whatever is asked.
PakbonOpties pakbon_opties_lezen(const Json& args, const PakbonInstellingen& instellingen);

// The one sheet of a combined picking list over `documenten` (at least one): every product
// once with the quantities added up and the documents they come from.
Json verzamellijst(Db& db, const std::vector<PakbonDocument>& documenten, const PakbonOpties& o,
                   const std::string& afgedrukt);

// "{n} documenten" / "{n} documents" / "{n} Dokumente" in the given language.
std::string aantal_documenten_tekst(Taal taal, std::size_t n);

// The mail that carries the slips: subject (plain text) and message (rich-text memo), in the
// first document's language, closed with the salesperson's or company's mail footer when there
// is one. `nummers` is the numbers text of the run, `titel` the slip title.
struct PakbonMail {
    std::string onderwerp;
    std::string tekst;
};
PakbonMail pakbon_mailtekst(Db& db, Taal taal, const PakbonDocument& eerste, std::string_view nummers,
                            std::string_view titel, const PakbonOpties& o, std::string_view bedrijf,
                            std::size_t aantal);

// The reply {html, titel, bestandsnaam, email, onderwerp, tekst, klantId, bezorgadressen,
// aantalRegels, kopieen} for the documents in `handles` (each once, at its first place) and
// the screen's choices in `args`; or one message in the request's language.
Uitkomst<Json> pakbon_html(Db& db, const Diensten& diensten, const std::vector<std::int64_t>& handles,
                           const Json& args);

// The built-in slip template.
extern const std::string_view PAKBON_SJABLOON;

}  // namespace vz
