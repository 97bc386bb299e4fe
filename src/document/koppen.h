// The fixed words of a document (`l` of the document data): column headings, the heading
// above the customer's address, the labels of the totals block and the name of the
// company-register number, so that one template serves Dutch, English and German documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// The 33 labels in the calling thread's language. kind: CardType; credit: the document
// data found an invoice that is a credit note; landcode: the company's country letter code.
Json document_koppen(std::int64_t soort, bool credit, std::string_view landcode);
// The same with the thread's language set to `taal` for the call and restored afterwards.
Json document_koppen_in_taal(Taal taal, std::int64_t soort, bool credit, std::string_view landcode);
// "KvK", "Ondernemingsnr.", "Handelsregister" or "Reg.nr." (and their translations).
std::string kvk_label(std::string_view landcode);

}  // namespace vz
