// CAMT statement import: camt.052, camt.053 and camt.054 files, also packed in zip files.
//
// bank_camt {bestanden: [{naam, data}]} decodes each file's Base64, unpacks a zip file's
// ".xml" entries, decodes the text (a Latin declaration or bytes that are not UTF-8 are read
// by ISO-8859-15 or Windows-1252), reads every booked entry as one booking and hands all
// bookings of the call to banktransacties_opslaan at once. Any fault of any file fails the
// whole call with one message before anything is stored; a file too large for this computer's
// memory is told so by its name.
//
// Answers {nieuw, al, dubbel} of the store, `rekeningen` (own accounts that received new
// rows, sorted), `overgeslagen` (entries not booked or incomplete), `gelezen` (bookings
// handed to the store) and `van`/`tot` (smallest and largest booking date, null when none).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/transacties.h"
#include "db/db.h"
#include "kern/geheugen.h"

namespace vz {

Uitkomst<Json> bank_camt(Db& db, const Json& args);

// The parts, open for the tests.
struct CamtDocument {
    std::vector<BankTransactie> boekingen;
    std::int64_t overgeslagen = 0;
};
// The text of one document: a UTF-8 byte-order mark dropped; declared Latin or invalid UTF-8
// decoded per byte, else the bytes unchanged. Never fails.
std::string tekst_iso8859_15(std::string bytes);
// The bookings of one document's text, or the not-a-CAMT message. A text that does not fit in
// `geheugen` (the memory available, kern/geheugen.h) with its tree, or whose parse runs out of
// memory, throws std::bad_alloc, as an allocation that fails does: bank_camt tells it with the
// file's name.
Uitkomst<CamtDocument> camt_lezen(std::string tekst, std::uint64_t geheugen = geheugen_beschikbaar());
// White space runs made one blank, the ends trimmed, cut to n characters.
std::string camt_inkorten(std::string_view tekst, std::size_t n);

inline constexpr std::size_t CAMT_MAX_BESTAND = 31'457'280;

}  // namespace vz
