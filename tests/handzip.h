// Zip archives written by hand for the tests of the zip readers: the entries' bytes as given
// (stored, or raw deflate with any declared size), in the classic form or with the 64-bit
// extension, so that a test or a mutation can set any length or offset field where it likes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vzt {

// One entry of a zip written by hand: `data` as stored (method 0) or as raw deflate (8), with
// the uncompressed size it declares.
struct HandIngang {
    std::string naam, data;
    int methode = 0;
    std::uint64_t ongecomp = 0;
};

// The archive of the entries. With `zip64`, every size and offset of the central directory
// holds all ones and its value stands in the entry's zip64 extra field, as writers of large
// entries do it (Python's zipfile from 2 GiB on, Excel past 4 GiB). With `eind64` the end
// record's count and directory place hold all ones too, and a zip64 end record (found through
// its locator, right before the end record) gives them, as writers of more than 65,535 entries
// or of a directory past 4 GiB do.
inline std::string handzip(const std::vector<HandIngang>& ingangen, bool zip64, bool eind64 = false) {
    auto le = [](std::string& s, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    constexpr std::uint64_t alles = 0xFFFF'FFFF;
    std::string uit, map;
    for (const auto& i : ingangen) {
        const std::uint64_t kop = uit.size();
        std::string extra;
        if (zip64) {
            le(extra, 1, 2);
            le(extra, 24, 2);
            le(extra, i.ongecomp, 8);
            le(extra, i.data.size(), 8);
            le(extra, kop, 8);
        }
        uit += std::string("PK\3\4", 4);
        le(uit, zip64 ? 45 : 20, 2);
        le(uit, 0, 2);
        le(uit, static_cast<std::uint64_t>(i.methode), 2);
        le(uit, 0, 4);  // time and date
        le(uit, 0, 4);  // CRC-32: not read
        le(uit, zip64 ? alles : i.data.size(), 4);
        le(uit, zip64 ? alles : i.ongecomp, 4);
        le(uit, i.naam.size(), 2);
        le(uit, 0, 2);
        uit += i.naam;
        uit += i.data;
        map += std::string("PK\1\2", 4);
        le(map, zip64 ? 45 : 20, 2);
        le(map, zip64 ? 45 : 20, 2);
        le(map, 0, 2);
        le(map, static_cast<std::uint64_t>(i.methode), 2);
        le(map, 0, 4);
        le(map, 0, 4);
        le(map, zip64 ? alles : i.data.size(), 4);
        le(map, zip64 ? alles : i.ongecomp, 4);
        le(map, i.naam.size(), 2);
        le(map, extra.size(), 2);
        le(map, 0, 2);  // comment
        le(map, 0, 2);  // disk
        le(map, 0, 2);  // internal attributes
        le(map, 0, 4);  // external attributes
        le(map, zip64 ? alles : kop, 4);
        map += i.naam;
        map += extra;
    }
    const std::uint64_t begin = uit.size();
    uit += map;
    if (eind64) {
        const std::uint64_t record = uit.size();
        uit += std::string("PK\6\6", 4);
        le(uit, 44, 8);  // the size of the rest of the record
        le(uit, 45, 2);
        le(uit, 45, 2);
        le(uit, 0, 4);  // this disk
        le(uit, 0, 4);  // the directory's disk
        le(uit, ingangen.size(), 8);
        le(uit, ingangen.size(), 8);
        le(uit, map.size(), 8);
        le(uit, begin, 8);  // at offset 48: the directory's place
        uit += std::string("PK\6\7", 4);
        le(uit, 0, 4);
        le(uit, record, 8);
        le(uit, 1, 4);  // disks
    }
    uit += std::string("PK\5\6", 4);
    le(uit, 0, 4);
    le(uit, eind64 ? 0xFFFF : ingangen.size(), 2);
    le(uit, eind64 ? 0xFFFF : ingangen.size(), 2);
    le(uit, eind64 ? alles : map.size(), 4);
    le(uit, eind64 ? alles : begin, 4);
    le(uit, 0, 2);
    return uit;
}

}  // namespace vzt
