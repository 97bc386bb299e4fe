// What the network benchmarks give their main computer to serve: a folder of the run's own as
// APPDATA, the file credential store, 1 000 customers in memory and "bench_lezen", a small
// read under the state lock like a list of the screen.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "db/db.h"
#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/dispatcher.h"
#include "netwerk/hoofdserver.h"
#include "platform/sleutelbos.h"

namespace bench_hulp {

inline void kleine_hoofdcomputer(const std::string& naam, std::filesystem::path& map, vz::Diensten& diensten,
                                 std::shared_ptr<vz::DatabaseStaat>& staat, vz::ArmRegister& arms) {
    using namespace vz;
    map = std::filesystem::temp_directory_path() / (naam + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    ::setenv("APPDATA", map.c_str(), 1);
    diensten.sleutelbos = Sleutelbos{SleutelbosSoort::bestand};
    auto db = Db::geheugen();
    (void)db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, naam TEXT);"
                   "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1000) "
                   "INSERT INTO t SELECT i, 'klant ' || i FROM r;");
    staat = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
    arms.exact("bench_lezen", [](Opdracht& op) {
        return op.vergrendeld([](Db& d) -> Uitkomst<Json> {
            auto s = d.prepare("SELECT naam FROM t WHERE id BETWEEN 100 AND 150");
            if (!s) return vz::fout(s.error());
            Json rijen = Json::array();
            while (s->stap().value_or(false)) rijen.push_back(s->tekst(0));
            return rijen;
        });
    });
}

// Its server on the network, serving every opdracht through `arms`; the failure's text when it
// does not start.
inline vz::Uitkomst<std::shared_ptr<vz::HoofdServer>> kleine_hoofdserver_starten(
    const std::filesystem::path& map, const vz::Diensten& diensten, const std::shared_ptr<vz::DatabaseStaat>& staat,
    const vz::ArmRegister& arms) {
    using namespace vz;
    HoofdWegen w;
    w.opdracht = [&arms, &diensten](DatabaseStaat& s, const Aanroeper& a, std::string_view n, const Json& j) {
        return opdracht_uitvoeren(arms, diensten, s, a, n, j);
    };
    w.sleutelbos = diensten.sleutelbos;
    return hoofdcomputer_starten(staat, map.string(), "Bench", std::move(w));
}

}  // namespace bench_hulp
