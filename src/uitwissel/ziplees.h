// Zip reader: the entries of a zip archive in memory, for every reader of zip files.
//
// The reader finds the end record (signature 0x06054b50) by looking back from 22 bytes before
// the end, walks the central directory and takes the entries the caller's filter accepts, in
// directory order, stored (method 0) or raw deflate (method 8, inflated with zlib). Sizes and
// the place of the data come from the central directory and the local header; a size, offset
// or count that holds all ones there is taken from the 64-bit extension (an entry's zip64
// extra field, the zip64 end record), as every writer of large entries puts it. Every offset
// and size is checked against the bytes before it is used, in the form that cannot wrap
// (x > n || n - x < k, never x + k > n): a 64-bit value of the extension may lie anywhere up to
// 2^64. Flags, CRCs and "version needed" are not read.
//
// Caps keep a small zip bomb a refused file rather than a dead process: inflating stops past
// `max_ingang` bytes for one entry and `max_totaal` for all taken entries together, and, with
// `opgegeven_grootte`, the declared uncompressed sizes of the taken entries may add up to
// `max_opgegeven` at most and each entry stops at its own declared size (more output is a
// damaged archive), so that the declared sum bounds what is really unpacked. A cap reached is
// said as such (boven_grens), apart from a damaged archive. What a failure
// means to the user is the caller's: the reader only says which kind of fault it met.
//
// Memory: `geheugen` bounds the unpacked bytes the taken entries may hold together (the
// caller's share of the memory available, kern/geheugen.h). An entry whose declared size (up to
// its cap) would pass it is refused before it is inflated, and inflating stops where the bytes
// do (geen_geheugen): on a system that overcommits, nothing then allocates what the computer
// cannot hold.
//
// A pure function of its input: no state, safe from any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

struct ZipIngang {
    std::string naam;    // as stored, invalid UTF-8 replaced by U+FFFD
    std::string inhoud;  // the unpacked bytes
};

enum class ZipLeesFout {
    beschadigd,         // a structure outside the bytes, a wrong signature, a stream that does not inflate,
                        // an entry that unpacks to more than its declared size
    te_groot,           // the declared sizes of the taken entries together above max_opgegeven
    boven_grens,        // unpacked past max_ingang (ingang names the entry) or max_totaal (ingang empty)
    onbekende_methode,  // a taken entry packed with another method than stored or deflate
    leeg,               // no entry taken
    geen_geheugen,      // the unpacked entries would hold more than `geheugen` (ingang names the entry)
};

struct ZipLeesProbleem {
    ZipLeesFout soort = ZipLeesFout::beschadigd;
    std::string ingang;  // the entry concerned (onbekende_methode, boven_grens of one entry, geen_geheugen), else empty
};

struct ZipLeesregels {
    std::function<bool(std::string_view naam)> nemen;  // which entries to unpack (name as stored)
    std::uint64_t max_ingang = 256ull << 20;            // unpacked bytes of one entry
    std::uint64_t max_totaal = 1ull << 30;              // unpacked bytes of all entries
    bool opgegeven_grootte = false;                     // see the file comment
    std::uint64_t max_opgegeven = 0;
    std::uint64_t eind_zoekbereik = 65'535;  // bytes before the last possible end record searched
    std::uint64_t geheugen = UINT64_MAX;     // unpacked bytes the taken entries may hold in memory
};

// The entries the rules take, unpacked, in directory order; record by record, so that what an
// entry meets (a cap, its method) is told before a later record is looked at.
std::expected<std::vector<ZipIngang>, ZipLeesProbleem> zip_ingangen_lezen(std::string_view f,
                                                                         const ZipLeesregels& regels);

// For a reader that looks up entries by name, many times over (a workbook's parts): the central
// directory read once, and one entry unpacked at a time, so that a look-up costs no walk of a
// directory that may hold hundreds of thousands of records.

// One record of the central directory: the entry's name and where and how its data lies, held
// against the bytes only when it is unpacked.
struct ZipMapIngang {
    std::string naam;  // as stored, invalid UTF-8 replaced by U+FFFD
    std::uint64_t methode = 0, gecomp = 0, ongecomp = 0, kop = 0;
};

// Every record of the central directory, in its order; beschadigd as zip_ingangen_lezen says it.
std::expected<std::vector<ZipMapIngang>, ZipLeesProbleem> zip_map_lezen(std::string_view f,
                                                                        std::uint64_t eind_zoekbereik = 65'535);

// What the entries unpacked so far took, held against the caps of the rules.
struct ZipTelling {
    std::uint64_t totaal = 0;     // unpacked bytes
    std::uint64_t opgegeven = 0;  // declared uncompressed sizes
};

// One record's entry unpacked under `regels` (whose `nemen` is not asked), counted in `telling`;
// a fault as zip_ingangen_lezen tells it, leeg never.
std::expected<std::string, ZipLeesProbleem> zip_ingang_uitpakken(std::string_view f, const ZipMapIngang& ingang,
                                                                const ZipLeesregels& regels, ZipTelling& telling);

}  // namespace vz
