// Saving a sales document, and whether a stored document may still be changed.
//
// document_opslaan stores what the editor sends (header `kop` and the complete list of lines
// `regels`) in two phases. First it checks and computes, writing nothing: the input, the
// dates, whether the document may change, every line recalculated as the editor's preview
// did. Then the document store writes it all in one transaction (document_schrijven in
// documentopslag.h): header, totals and lines, and for a document in creation the status of
// the quote, order confirmation or draft it was made from, the booking of a credit note
// against its invoice, and its leaving the register of documents in creation. Any failure
// from the transaction's start on rolls everything back.
//
// factuur_opslaan is the editor's Save: the edit lock and the version stamp are checked
// before anything is written, and after a save the caller's edit locks of the document and
// of its sources are released. It takes the state lock itself; call it without holding it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/staat.h"
#include "kern/dispatcher.h"

namespace vz {

// Nothing when the document may be changed, else why not (or SQLite's text). Quotes, order
// confirmations and drafts always may; credited invoices and credit notes (unless still in
// creation) never; an advance invoice a final invoice deducts not; a sent invoice only when
// `config`.IsAllowCardsEdit is set.
Uitkomst<void> document_wijzigbaar_controleren(Db& db, std::int64_t handle);
// `config`.IsAllowCardsEdit; a failing query counts as false.
bool wijzigen_altijd_toegestaan(Db& db);

// Saves `kop` and `regels` of args; `door` goes to GewijzigdDoor. The reply: {excl, incl,
// regels, weg, uitOfferte, creditVan, eindnotaVan}.
Uitkomst<Json> document_opslaan(Db& db, std::int64_t handle, const Json& args, std::string_view door);

struct Opgeslagen {
    Json antwoord;
    std::vector<Melding> meldingen;  // to publish once the state lock is released
};
// The opdracht: {cardsHandle, versie?, kop, regels}.
Uitkomst<Opgeslagen> factuur_opslaan(DatabaseStaat& staat, const Diensten& diensten, const Aanroeper& wie,
                                     const Json& args);

}  // namespace vz
