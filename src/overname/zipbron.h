// The takeover's zip reader: the entries of a backup zip read from the open file, and one
// entry unpacked as a stream into a file of the work folder, so a backup of gigabytes never
// has to fit in memory. Stored and deflate entries with 32-bit sizes; names in UTF-8.
//
// Listing is lenient the way old backups need it: a directory that ends before the count of
// its end record gives the entries read so far. Every offset and size is checked against the
// file's size before it is used, in the form that cannot wrap.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

// (Not uitwissel/zip.h's ZipItem, the writer's entry: one program holds both.)
struct BackupZipItem {
    std::string naam;  // UTF-8 (invalid sequences as U+FFFD), every "\" as "/"
    std::uint32_t methode = 0;
    std::uint32_t gecomprimeerd = 0;
    std::uint32_t positie = 0;  // of the local header
};

// Messages in the thread's language; system errors unwrapped.
Uitkomst<std::vector<BackupZipItem>> zip_inhoud_lezen(std::FILE* f);

// Unpacks `item` into the file `doel` (replaced). Stops with the damaged-backup message when
// the output would leave less than `reserve` bytes free on the disk of `doel`.
Uitkomst<void> zip_uitpakken(std::FILE* f, const BackupZipItem& item, const std::string& doel,
                             std::uint64_t reserve = 64ull << 20);

}  // namespace vz
