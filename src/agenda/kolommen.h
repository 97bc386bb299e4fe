// Reading the calendar's columns by their storage class: a value of another class than the
// column is read as is a type error of the row, never a silent conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "agenda/herhaling.h"
#include "db/db.h"

namespace vz {

// "invalid column type Text at index 10 (RecurrenceInfo), expected Blob".
std::string kolomsoort_fout(const Stmt& s, int kolom, std::string_view verwacht);
// The record of a 40-byte BLOB; NULL, another class or another length give none.
std::optional<RecurrenceInfo> blob_herhaling(const Stmt& s, int kolom);

}  // namespace vz
