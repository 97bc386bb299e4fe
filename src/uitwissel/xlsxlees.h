// The workbook reader: an .xlsx (or .xlsm) file's bytes to sheets of JSON cells.
//
// An .xlsx file is a zip package of XML parts. The reader finds the zip's end record (at
// most 65,535 comment bytes before the end), walks the central directory and keeps only
// the .xml and .rels entries, inflating deflated ones with zlib. Every size and offset is
// checked against the file before it is used, no buffer is reserved beyond what the
// compressed data can justify, and inflating stops past 256 MiB for one part or 1 GiB for
// the whole package, so a small zip bomb is a refused file rather than a dead process. A tree
// of parsed XML costs some 64 bytes an element, so no part is parsed whole with more than 24
// million elements, nor one row of a sheet or one shared string. A workbook past any of these
// caps is "too large", naming the limit it passed and the part it passed it in (the sheet by
// its name, the shared strings, the styles ...): it is a sound file, and the user must not be
// told to save it again; so is one too large for this computer's memory (kern/geheugen.h),
// which names the file. Anything else wrong with the package is "no Excel file"; a file
// starting D0 CF 11 E0 (the compound-document signature of the old .xls format) gets its own
// message.
//
// From the parts it reads the workbook's sheet list, the workbook relationships (sheet id
// to worksheet part), the shared strings (their visible text: runs joined, phonetic guides
// left out), and from the styles only which cell formats show a date or a time. Elements
// and attributes are matched by local name, so the transitional and strict namespaces both
// work. XML is parsed with pugixml; a document type with declarations is refused like a
// parse fault and never processed.
//
// Memory. A sheet's rows and the shared strings are parsed a few thousand elements at a time,
// each part as an XML fragment of its own (the tree of a whole sheet costs some 100 bytes an
// element: a million rows of four cells made a gigabyte of it), and the shared strings are
// kept end to end in one text. What a workbook costs is then about the inflated sheet being
// read, its shared strings' text and the cells kept, and a sheet is read no further than its
// last kept row.
//
// Cells become JSON: shared, inline and formula strings as text, booleans, whole numbers
// below 9e15 as integers, other finite numbers as floats, date-styled numbers as
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM" texts, type "d" cells as their date part. Errors and
// empty values leave the cell out. Per sheet at most 50,000 rows and 200 columns (A..GR)
// are kept; what lies beyond is left out and the sheet says which of the two limits cut it.
// Formulas, merges, hidden state, comments and pictures are not read. Messages are in the
// calling thread's language.
//
// A pure function of its input: no state, safe from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "kern/geheugen.h"
#include "kern/uitkomst.h"

namespace vz {

struct XlsxBlad {
    std::string naam;
    std::vector<Json::array_t> rijen;  // row k is spreadsheet row k+1; never ends in an empty row
    bool rijen_afgekapt = false;       // rows past the 50,000th were left out
    bool kolommen_afgekapt = false;    // cells past the 200th column were left out
    bool afgekapt() const { return rijen_afgekapt || kolommen_afgekapt; }
};

inline constexpr std::size_t XLSX_MAX_RIJEN = 50'000, XLSX_MAX_KOLOMMEN = 200;

// `naam` is the file as the user knows it, named when the workbook is too large for this
// computer's memory: when an allocation fails, or when a part declares more than half of
// `geheugen` (the memory available, kern/geheugen.h), before it is unpacked.
Uitkomst<std::vector<XlsxBlad>> xlsx_lezen(std::string_view bestand, std::string_view naam = {},
                                           std::uint64_t geheugen = geheugen_beschikbaar());
// Inflated bytes of a whole workbook at most; a chosen file larger than this is no import.
inline constexpr std::uint64_t XLSX_MAX_PAKKET = 1ull << 30;

// A day number to "%Y-%m-%d" or "%Y-%m-%d %H:%M"; nothing below 1 or from 2,958,466 on.
// Day 60 (Excel's 29 February 1900) reads as 1900-03-01; days 1 to 59 are 1900-01-01 to
// 1900-02-28.
std::optional<std::string> excel_datum(double x);

using Getalformaten = std::unordered_map<std::uint32_t, std::string>;
bool is_datumformaat(std::uint32_t id, const Getalformaten& eigen);

// One parsed part; the document points into `tekst`, so both live together.
struct XmlDeel {
    std::string tekst;
    pugi::xml_document doc;
};
// `wat` names the part in the message of a part with too many elements, as the user reads it
// ("'xl/styles.xml' (opmaak)").
Uitkomst<std::unique_ptr<XmlDeel>> xml_deel_lezen(std::string bytes, std::string_view wat);
std::string tekstdelen_samenvoegen(pugi::xml_node element);
std::string geen_excel_melding();

}  // namespace vz
