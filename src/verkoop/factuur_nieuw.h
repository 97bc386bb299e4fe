// Making documents: a new quote, invoice, draft or order confirmation written at once with its
// number, dates and its customer's defaults; the register of documents in creation; and the
// small lookups between advance invoices and the final invoices that deduct them.
//
// A document is "in creation" while a `cardsindemaak` row names the session making it. Every
// maker runs nieuw_document and onaf_document_registreren in one transaction of its own; the
// first save ends the state (verkoop/factuur_opslaan.h), cancelling discards the document
// (factuur_weggooien, verkoop/factuur_wissen.h). Makers whose documents are not edited first
// (recurring invoices) call nieuw_document without registering.
//
// Everything here runs on the caller's connection while the caller holds the state lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"

namespace vz {

// Inserts one new document of kind 0, 1, 3 or 4 for customer `klant` (at least 1) and answers
// {cardsHandle, fullCardId, klantId}. The company: the given one (it must exist), else the
// only one, else none when there is none; with two or more and none given it is refused.
// Must run inside a transaction the caller opens and commits; it does not register the
// document as in creation.
Uitkomst<Json> nieuw_document(Db& db, std::int64_t klant, std::uint64_t soort, std::optional<std::int64_t> bedrijf,
                              std::string_view door);

// The plain new document of the opdracht factuur_nieuw: nieuw_document and registration in
// one transaction; nothing remains on failure.
Uitkomst<Json> nieuw_document_maken(Db& db, std::int64_t klant, std::uint64_t soort, std::optional<std::int64_t> bedrijf,
                                    std::string_view door, std::string_view sessie);

// Registers the document as in creation by `sessie`, made from `uit_offerte` when given.
Uitkomst<void> onaf_document_registreren(Db& db, std::int64_t handle, std::string_view sessie,
                                         std::optional<std::int64_t> uit_offerte);

// The session still making the document, or nothing once it is saved (or when it is gone).
Uitkomst<std::optional<std::string>> onaf_document_sessie(Db& db, std::int64_t handle);

// Before a document is sent: nothing when it is saved or being made by `sessie` itself; the
// refusal when another session is still making it; a database error passed on.
Uitkomst<void> document_nog_in_aanmaak(Db& db, std::int64_t handle, std::string_view sessie);

// Today's local date; and today, today shifted by the modifier ("+14 days") and a random number
// 0..9999, from one statement.
Uitkomst<std::string> vandaag_factuur_nieuw(Db& db);
struct DatumsEnVolgnummer {
    std::string vandaag, verval;
    std::int64_t willekeurig = 0;
};
Uitkomst<DatumsEnVolgnummer> datums_en_volgnummer(Db& db, std::string_view modificator);

// The next stable number: the highest MasterID + 1.
Uitkomst<std::int64_t> volgend_masterid(Db& db);

// Column names without exactly "CardsHandle" and "UniquePK", order kept (copies of lines).
std::vector<std::string> sleutelkolommen_weglaten(const std::vector<std::string>& namen);
// The table's column names in table order without the given names. They come from the file:
// quote each (sql_naam_quoten, or masterid_kolommen) before it stands in a statement.
Uitkomst<std::vector<std::string>> kolommenlijst(Db& db, std::string_view tabel,
                                                 const std::vector<std::string>& weglaten);
// The names quoted and joined by ", ".
std::string kolommen_gequoot(const std::vector<std::string>& namen);

// ---- advance invoices and final invoices ----------------------------------------------------

struct Nummerverwijzing {
    std::int64_t handle = 0;
    std::string nummer;  // the shown number
};
// The final invoice (lowest handle, not credited, in creation counts) that deducts the advance
// invoice on a line or is marked as its final invoice.
Uitkomst<std::optional<Nummerverwijzing>> eindnota_van_voorschot(Db& db, std::int64_t voorschot);
// The advance invoice that the document's lines deduct (never the document itself).
Uitkomst<std::optional<std::int64_t>> verrekende_voorschotnota(Db& db, std::int64_t handle);

}  // namespace vz
