// Mutations of real files for the readers' fuzz targets, decided wholly by a seeded generator,
// so that the same seed gives the same bytes again.
//
// Faults of a reader of files live where the file says where to look and how much to take, so
// beside bytes flipped, set and cut off the mutations aim at those places: in a zip the length
// and offset fields of the local headers, the central directory, the end record and the zip64
// end record, its locator and the entries' zip64 fields (set near 0, 2^31, 2^32, 2^64, the
// file's size and their own place); in an SQLite file the header's fields and the b-tree page
// headers; in text the numbers and a few tokens that readers of XML and SQL dumps must weigh.
// A zip is also mutated inside: one entry unpacked, its text mutated and the archive written
// anew (in its classic or its zip64 form), so that a mutation of a statement, a workbook part
// or a dump reaches the reader behind the zip.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace vzf {

using Toeval = std::mt19937_64;

// One mutation of `zaad`: one to a few changes stacked.
std::string muteren(std::string_view zaad, Toeval& toeval);

}  // namespace vzf
