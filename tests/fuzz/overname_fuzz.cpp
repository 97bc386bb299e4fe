// Fuzz target of the takeover's source reader: any bytes as the file the user chose to take
// over (a backup zip of the older product with its dump or its database, a dump, a database),
// read into the working copy as the takeover reads it. The answer is the source or a message in
// words, never a crash, a leak, a hang or an exception.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "kern/geheugen.h"
#include "overname/uitvoeren.h"
#include "proef.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vzf::Werkmap map("overname");
    if (!data) return 0;
    const auto bron = map.pad / "VELDORIX backup.zip";
    const auto werk = map.pad / "werk";
    std::filesystem::create_directories(werk);
    std::ofstream(bron, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto r = vz::binnen_geheugen("bron", [&] { return vz::overnamebron_lezen(bron.string(), werk.string(), {}); });
    if (!r) vzf::weigering_nagaan(r.error());
    std::filesystem::remove_all(werk);
    return 0;
}
