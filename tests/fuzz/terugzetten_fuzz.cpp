// Fuzz target of the backup reader: any bytes as a backup chosen to be put back, checked as the
// restore checks it (its structure version, its soundness) and, where it passes, copied into
// place of a database as the restore does at the next start. Each step answers or refuses in
// words, never a crash, a leak, a hang or an exception.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "backup/backup_maken.h"
#include "backup/terugzetten.h"
#include "db/hulp.h"
#include "proef.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vzf::Werkmap map("terugzetten");
    if (!data) return 0;
    const auto bron = map.pad / "veldorix.backup-2024-05-01-1000-V1.sqlite";
    std::ofstream(bron, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto versie = vz::backup_versie_controleren(bron.string());
    if (!versie) {
        vzf::weigering_nagaan(versie.error());
        return 0;
    }
    {
        auto b = vz::database_alleen_lezen_openen(bron.string());
        if (!b) {
            vzf::weigering_nagaan(b.error());
            return 0;
        }
        auto heel = vz::heelheid_lezen(*b);
        if (!heel) vzf::weigering_nagaan(heel.error());
        if (!heel || *heel != "ok") return 0;
    }
    const auto doel = map.pad / "veldorix.sqlite";
    auto r = vz::database_vervangen(bron.string(), map.pad / "veldorix.terugzetten.sqlite", *versie, false, doel.string());
    if (!r) vzf::weigering_nagaan(r.error());
    std::error_code ec;
    std::filesystem::remove(doel, ec);
    std::filesystem::remove(map.pad / "veldorix.terugzetten.sqlite", ec);
    return 0;
}
