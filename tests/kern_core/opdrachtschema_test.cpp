// Every opdracht the program registers, held against its own declaration: a request that
// lacks a required argument, or gives it as a value of another JSON type, is refused with the
// declared text before the handler runs; and every table a declaration needs is in a newly
// made file once it is opened.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "hulp.h"
#include "kern/argumenten.h"
#include "kern/kern.h"
#include "kern/taal.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"

namespace vz {
namespace {

using toets::TijdelijkeStaat;
using toets::programma_arms;

const Aanroeper VENSTER{"00112233aabbccdd", "anna op werkplek"};

// A value of the declared type.
Json van_soort(Argsoort s) {
    switch (s) {
        case Argsoort::geheel:
        case Argsoort::geheel_strikt:
        case Argsoort::getal: return 1;
        case Argsoort::tekst: return "x";
        case Argsoort::waarheid: return false;
        case Argsoort::object: return Json::object();
        case Argsoort::lijst: return Json::array();
        case Argsoort::waarde: return "x";
    }
    return nullptr;
}

// A value of another JSON type than declared (for "any value", null, which counts as missing).
Json van_andere_soort(Argsoort s) {
    switch (s) {
        case Argsoort::geheel:
        case Argsoort::geheel_strikt:
        case Argsoort::getal: return "1";
        case Argsoort::tekst: return 1;
        case Argsoort::waarheid: return "ja";
        case Argsoort::object: return Json::array();
        case Argsoort::lijst: return Json::object();
        case Argsoort::waarde: return nullptr;
    }
    return nullptr;
}

std::string samen(const std::vector<std::string>& namen) {
    std::string s;
    for (const auto& n : namen) s += (s.empty() ? "" : " ") + n;
    return s;
}

TEST(Opdrachtschema, ElkeNaamIsVerklaard) {
    const ArmRegister& arms = programma_arms();
    std::vector<std::string> onverklaard;
    for (const auto& n : arms.exacte_namen())
        if (!arms.verklaring(n)) onverklaard.push_back(n);
    // Until every module declares its opdrachten, this names the ones still registered by
    // ArmRegister::exact.
    EXPECT_TRUE(onverklaard.empty()) << onverklaard.size() << " registered without a declaration: " << samen(onverklaard);
}

TEST(Opdrachtschema, VerplichteArgumentenWordenGeweigerd) {
    TijdelijkeStaat st;
    Diensten diensten;
    const ArmRegister& arms = programma_arms();
    // The declarations as the program has them, each with a handler that only counts: the
    // refusal is the frame's, from the schema, whatever the real handler would do.
    ArmRegister proef;
    int gedraaid = 0;
    std::size_t verklaard = 0, gevallen = 0;
    for (const auto& n : arms.exacte_namen()) {
        const Verklaring* v = arms.verklaring(n);
        if (!v) continue;
        ++verklaard;
        Verklaring kopie = *v;
        kopie.wachten.clear();
        kopie.slot = Slotvorm::geen;
        kopie.arm = [&gedraaid](Opdracht&) -> Uitkomst<Json> {
            ++gedraaid;
            return Json(true);
        };
        proef.opdracht(std::move(kopie));
    }
    ASSERT_TRUE(proef.dubbel().empty());

    for (const auto& n : proef.exacte_namen()) {
        const Verklaring& v = *proef.verklaring(n);
        Json goed = Json::object();
        for (const auto& a : v.args) goed[std::string(a.sleutel)] = van_soort(a.soort);
        for (const auto& a : v.args) {
            if (!a.verplicht) continue;
            const std::string sleutel(a.sleutel);
            for (Taal taal : {NL, EN, DE}) {
                std::string verwacht = ontbreekt(a.sleutel);
                if (a.weigering) {
                    taal_byte() = taal;
                    verwacht = std::string(tekst(*a.weigering));
                    taal_byte() = TAAL_NIET_GEZET;
                }
                Json zonder = goed;
                zonder.erase(sleutel);
                Json verkeerd = goed;
                verkeerd[sleutel] = van_andere_soort(a.soort);
                for (const Json& args : {zonder, verkeerd}) {
                    const int voor = gedraaid;
                    auto antwoord = opdracht_taak(proef, diensten, *st, VENSTER, n, args, taal);
                    ASSERT_FALSE(antwoord) << n << " " << args.dump();
                    EXPECT_EQ(antwoord.error(), verwacht) << n << " " << args.dump();
                    EXPECT_EQ(antwoord.error().soort, Foutsoort::ongeldig) << n;
                    EXPECT_EQ(gedraaid, voor) << n << " ran its handler for " << args.dump();
                    ++gevallen;
                }
            }
        }
        // With every argument of its type the handler runs.
        const int voor = gedraaid;
        auto antwoord = opdracht_taak(proef, diensten, *st, VENSTER, n, goed, NL);
        EXPECT_TRUE(antwoord) << n << ": " << antwoord.error();
        EXPECT_EQ(gedraaid, voor + 1) << n;
    }
    std::cout << verklaard << " declared opdrachten, " << gevallen << " refused requests\n";
    EXPECT_GT(verklaard, 0u);
}

TEST(Opdrachtschema, VerklaardeTabellenBestaanInEenNieuwBestand) {
    const auto map = std::filesystem::temp_directory_path() / ("vz_opdrachtschema_" + std::to_string(::getpid()));
    std::filesystem::remove_all(map);
    std::filesystem::create_directories(map);
    const std::string pad = (map / "nieuw.sqlite").string();
    auto nieuw = database_nieuw_maken(pad);
    ASSERT_TRUE(nieuw) << nieuw.error();
    auto staat = database_openen(pad);
    ASSERT_TRUE(staat) << database_open_melding(staat.error());

    std::set<std::string> er;
    {
        auto s = (*staat)->db.prepare("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
        ASSERT_TRUE(s) << s.error();
        while (true) {
            auto r = s->stap();
            ASSERT_TRUE(r) << r.error();
            if (!*r) break;
            er.insert(s->tekst(0));
        }
    }
    const ArmRegister& arms = programma_arms();
    for (const auto& n : arms.exacte_namen()) {
        const Verklaring* v = arms.verklaring(n);
        if (!v) continue;
        for (auto t : v->tabellen) EXPECT_TRUE(er.contains(std::string(t))) << n << " needs " << t;
    }
    staat->reset();
    std::filesystem::remove_all(map);
}

}  // namespace
}  // namespace vz
