/*
 * Turns a column's storage class into the text of a type error, or a blob column into a decoded
 * recurrence record.
 */
#include "agenda/kolommen.h"

#include <fmt/format.h>

namespace vz {

namespace {

std::string_view soortnaam(Kolomsoort k) {
    switch (k) {
        case Kolomsoort::geheel: return "Integer";
        case Kolomsoort::getal: return "Real";
        case Kolomsoort::tekst: return "Text";
        case Kolomsoort::blob: return "Blob";
        case Kolomsoort::null: break;
    }
    return "Null";
}

}  // namespace

std::string kolomsoort_fout(const Stmt& s, int kolom, std::string_view verwacht) {
    return fmt::format("invalid column type {} at index {} ({}), expected {}", soortnaam(s.soort(kolom)), kolom,
                       s.kolomnaam(kolom), verwacht);
}

std::optional<RecurrenceInfo> blob_herhaling(const Stmt& s, int kolom) {
    // The class is tested before the read because SQLite also hands out a text value as bytes. The
    // length is left to herhaling_decoderen.
    if (s.soort(kolom) != Kolomsoort::blob) return std::nullopt;
    const auto b = s.blob(kolom);
    return herhaling_decoderen(b);
}

}  // namespace vz
