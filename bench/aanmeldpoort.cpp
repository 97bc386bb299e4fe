// The sign-in gate's cost per opdracht for a signed-in user whose role is no administrator,
// beside the arm called directly. Goal: the dispatcher frame with the gate stays well under
// 0.2 ms (an existence query and the role's query, both cached statements, and one hash
// lookup of the name in the rights table).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "db/staat.h"
#include "gebruikers/aanmelding.h"
#include "gebruikers/arms_gebruikers.h"
#include "kern/dispatcher.h"
#include "overname/nieuw.h"

namespace {

using namespace vz;

// "Geheim wachtwoord!" with 1000 rounds, so that setting up costs no time.
constexpr const char* HASH = "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$7mFiJwuEG8AFuDiRHDGCv4xMlwPtXfucUXRgHv4rors=";
const Aanroeper WIE{"0123456789abcdef", "bench"};

Uitkomst<Json> arm(Opdracht& op) {
    return op.vergrendeld([](Db&) -> Uitkomst<Json> { return Json(true); });
}

struct Omgeving {
    std::filesystem::path map;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    Omgeving() {
        map = std::filesystem::temp_directory_path() / ("vz_bench_poort_" + std::to_string(::getpid()));
        std::filesystem::remove_all(map);
        std::filesystem::create_directories(map);
        const auto pad = (map / "b.sqlite").string();
        (void)database_nieuw_maken(pad);
        auto db = Db::openen(pad);
        (void)db->exec("INSERT INTO rollen (Naam, Rechten) VALUES ('Kassa', '{\"onderdelen\":{\"klanten\":1,\"bank\":0}}');");
        (void)db->uitvoeren("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, Aangemaakt) VALUES "
                            "('Beheer', 'beheer', ?1, 1, ''), ('Kim', 'kim', ?1, 2, '')",
                            HASH);
        staat = std::unique_ptr<DatabaseStaat>(new DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
        registreer_gebruikers(arms);
        arms.exact("klanten", arm);
        (void)opdracht_uitvoeren(arms, diensten, *staat, WIE, "aanmelden", Json{{"loginNaam", "kim"}, {"wachtwoord", "Geheim wachtwoord!"}});
    }
    ~Omgeving() {
        staat.reset();
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_ArmDirect(benchmark::State& state) {
    auto& o = omgeving();
    Json args = Json::object();
    for (auto _ : state) {
        Opdracht op(*o.staat, o.diensten, WIE, "klanten", args);
        benchmark::DoNotOptimize(arm(op));
    }
}
BENCHMARK(BM_ArmDirect);

void BM_FrameMetAanmeldpoort(benchmark::State& state) {
    auto& o = omgeving();
    Json args = Json::object();
    for (auto _ : state) {
        auto r = opdracht_uitvoeren(o.arms, o.diensten, *o.staat, WIE, "klanten", args);
        if (!r) state.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FrameMetAanmeldpoort);

}  // namespace
