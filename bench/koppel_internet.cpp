// A whole internet pairing through a stand-in mailbox on 127.0.0.1 that answers at once: the
// workstation finds the slot, runs both steps, and the main computer answers each item as
// soon as its poll hands it over. Goal: within 500 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "../tests/tools/nepbrievenbus.h"
#include "db/db.h"
#include "kern/base64.h"
#include "netwerk/brievenbus.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/koppel_internet.h"
#include "netwerk/koppelcode.h"
#include "netwerk/relay_sleutels.h"

namespace {

using namespace vz;
namespace fs = std::filesystem;

const std::string HUB = "123456789", GEHEIM(64, 'a');

void BM_KoppelenViaInternet(benchmark::State& state) {
    std::string sjabloon = (fs::temp_directory_path() / "vz-bench-koppel-XXXXXX").string();
    const fs::path map = ::mkdtemp(sjabloon.data());
    ::setenv("APPDATA", (map / "sleutels").c_str(), 1);  // the file store of this run
    test::NepBrievenbus bus;
    ::setenv("VELDORIX_RELAY", bus.adres().c_str(), 1);
    (void)brievenbus_haal(HUB, GEHEIM, 0);  // the mailbox learns the hub

    auto db = Db::geheugen();
    auto staat = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
    HoofdWegen w;
    w.sleutelbos = Sleutelbos{SleutelbosSoort::bestand};
    Sha256 fp;
    fp.fill(1);
    auto server = std::make_shared<HoofdServer>(map, "Hoofd", staat, fp, std::vector<Werkplek>{}, std::move(w));

    std::atomic<bool> draaien{true};
    std::thread hub([&] {
        while (draaien) {
            BrievenbusOproep haal = brievenbus_haal(HUB, GEHEIM, 1);
            if (!haal.gelukt()) continue;
            for (const Json& item : Json::parse(haal.uitkomst->inhoud)) {
                auto f = base64_decoderen(item["d"].get<std::string>());
                const std::string id = item["id"];
                auto antwoord = koppel_item_beantwoorden(*server, HUB, id, std::string(f->begin(), f->end()));
                if (antwoord) (void)brievenbus_antwoord(HUB, GEHEIM, id, *antwoord);
            }
        }
    });

    for (auto _ : state) {
        state.PauseTiming();
        auto stand = koppelcode_nieuw(*server, HUB, [](const std::string&) -> Uitkomst<bool> { return true; },
                                      static_cast<std::uint64_t>(nu_unix()));
        const std::string code = (*stand)["code"];
        (void)brievenbus_wijs(HUB, GEHEIM, code.substr(0, 4));
        state.ResumeTiming();
        auto r = koppelen_via_internet(code, "Werkplek", std::nullopt);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            break;
        }
    }
    draaien = false;
    hub.join();
    std::error_code ec;
    fs::remove_all(map, ec);
}
BENCHMARK(BM_KoppelenViaInternet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
