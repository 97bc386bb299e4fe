// Zip writer: named byte buffers into one zip archive in memory.
//
// The format, as this module writes it. A zip archive is a row of entries, each a local
// file header (signature 0x04034b50, 30 bytes, then the name) followed by the entry's
// compressed bytes; then the central directory, one header per entry (signature 0x02014b50,
// 46 bytes, then the name) that repeats what the local header says and adds where that
// header starts; then the end record (signature 0x06054b50, 22 bytes) with the number of
// entries and the size and place of the central directory. Readers start at the end record,
// so the central directory is the archive's table of contents. All numbers are
// little-endian.
//
// What we write is fixed so that the same input always gives the same bytes: every entry is
// raw deflate (method 8) at level 6 with its CRC-32, "version needed" 20, flags 0 (no data
// descriptor, names not marked UTF-8), time 00:00 and date 0x5021 (1 January 2020), no extra
// fields, comments or directory entries.
//
// An entry's deflate stream is packed in pieces of 4 MiB of its data, each a run of deflate
// blocks that ends on a byte (a sync flush; the last piece the final block) and starts from
// the 32 KiB before it as its dictionary, so that the pieces laid end to end are the one
// stream (as parallel gzip does it) and the archive is hardly larger than one packed in one
// go. An entry of one piece is plain deflate. The pieces of a large entry given whole are
// packed on several threads; as the cut is fixed, the bytes are the same whatever the number
// of threads and however the data is handed over.
//
// The classic records hold counts in 16 bits and sizes and offsets in 32 bits. Only where a
// value does not fit (65,535 entries or more, 4 GiB or more for a size or an offset) does
// the archive carry the 64-bit extension: the field holds all ones and the value moves into
// a zip64 extra field of that entry (version needed 45), and the end is preceded by the
// zip64 end record and its locator. Below those limits no byte of the extension appears.
// (The all-ones values are themselves the readers' cue to look for the extension, so a
// count of exactly 65,535 is written with it too.)
//
// Who calls: the workbook writer (xlsx.h) streams its worksheets into a ZipSchrijver; the
// support copy of the backups packs a mapped database with zip_schrijven.
// Not thread-safe per object; separate objects are independent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

struct ZipItem {
    std::string naam;       // stored as its UTF-8 bytes
    std::string_view data;  // the uncompressed bytes; only read
};

// The archive of the given entries, in the given order; a compressor failure gives its own
// error text and no archive. An entry larger than one piece is packed on up to eight threads.
Uitkomst<std::string> zip_schrijven(std::span<const ZipItem> items);

// The same archive, built entry by entry, with an entry's data handed over in pieces so that
// the caller never holds an entry's whole uncompressed data (the bytes equal those of
// zip_schrijven for the same data, however it is cut).
class ZipSchrijver {
public:
    ZipSchrijver();
    ~ZipSchrijver();
    ZipSchrijver(const ZipSchrijver&) = delete;
    ZipSchrijver& operator=(const ZipSchrijver&) = delete;

    Uitkomst<void> begin(std::string_view naam);
    Uitkomst<void> schrijf(std::string_view stuk);
    Uitkomst<void> einde();
    // Appends the central directory and the end record and hands over the archive; the
    // writer is empty afterwards. An entry still open is ended first.
    Uitkomst<std::string> afsluiten();

private:
    struct Ingang {
        std::string naam;
        std::uint32_t crc;
        std::uint64_t gecomprimeerd, ongecomprimeerd, kop;
    };
    friend Uitkomst<std::string> zip_schrijven(std::span<const ZipItem> items);
    // The whole data of the open entry at once, its pieces packed on up to `draden` threads.
    Uitkomst<void> geheel(std::string_view data, unsigned draden);
    // Packs the piece waiting in stuk_ (the last one of the entry when `laatste`).
    Uitkomst<void> stuk_uit(bool laatste);
    Uitkomst<void> kop_bijwerken();

    std::string uit_;
    std::vector<Ingang> ingangen_;
    bool open_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t in_ = 0, data_begin_ = 0, kop_ = 0;
    std::string stuk_;    // the entry's data not yet packed: at most one piece
    std::string venster_;  // the last 32 KiB before stuk_, its dictionary
};

namespace zipdetail {
// The record builders, separate so that the 64-bit cases can be checked without 4 GiB of data.
std::string lokale_kop(std::string_view naam, std::uint32_t crc, std::uint64_t gecomprimeerd,
                       std::uint64_t ongecomprimeerd);
std::string centrale_kop(std::string_view naam, std::uint32_t crc, std::uint64_t gecomprimeerd,
                         std::uint64_t ongecomprimeerd, std::uint64_t kop);
// Zip64 end record and locator when needed, then the classic end record.
std::string eind(std::uint64_t aantal, std::uint64_t cd_grootte, std::uint64_t cd_begin);
}  // namespace zipdetail

}  // namespace vz
