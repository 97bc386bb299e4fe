// The accepted mailbox request ids outlive the main computer: a sealed request handed in
// again after a restart is a replay, however the file was left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>

#include "hoofd_hulp.h"
#include "kern/base64.h"
#include "netwerk/aangenomen.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::chrono_literals;

const std::string HUB = "123456789";
const std::string BESTAND = "aangenomen-verzoeken.jsonl";

// The frame a workstation posts for `id`: its short id, then the request sealed for hub and id.
std::string frame(const std::string& token, const std::string& id, const std::string& opdracht) {
    const Json v = {{"a", token}, {"b", R"({"x":1})"}, {"id", id}, {"m", "POST"}, {"p", "/api/" + opdracht},
                    {"s", "s1"}, {"t", nu_unix()}, {"v", PROGRAMMA_VERSIE}};
    const std::string tekst = v.dump();
    auto dicht = versleutelen(relay_sleutel(token), bytes_van(relay_extra(HUB, id, RICHTING_VRAAG)), bytes_van(tekst));
    std::string f(1, '\x10');
    f += hub_id_kort(token);
    f.append(dicht->begin(), dicht->end());
    return base64_coderen(f);
}

// The refusal word of an unsealed answer, "" for a sealed one.
std::string woord(const std::optional<std::string>& a) {
    if (!a) return "<niets>";
    Json j = Json::parse(*a, nullptr, false);
    return j.is_object() && j.contains("fout") ? j["fout"].get<std::string>() : "";
}

std::vector<std::string> regels(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> uit;
    for (std::string r; std::getline(in, r);) uit.push_back(r);
    return uit;
}

// A main computer's server state on one data folder, made again as a restart makes it.
struct Herstart : ::testing::Test {
    HoofdOmgeving o;
    TestWerkplek kassa = test_werkplek("a1b2c3d4e5f6", "Kassa", std::string(64, 'b'));
    std::atomic<int> geschreven{0};
    std::shared_ptr<HoofdServer> server;

    void SetUp() override {
        kassa.record.relay_sleutel = hex_kleine_letters(relay_sleutel(kassa.token));
        // Stands for an opdracht that writes: each run is one more customer.
        o.arms.exact("test_schrijf", [this](Opdracht&) -> Uitkomst<Json> { return Json(++geschreven); });
        starten();
    }
    void starten() {
        server.reset();
        server = std::make_shared<HoofdServer>(o.map, "Piet op HOOFD", o.db, sha256("certificaat"),
                                               std::vector<Werkplek>{kassa.record}, o.wegen());
    }
    std::string inleveren(const std::string& id, const std::string& d) {
        return woord(hub_antwoord_maken(*server, HUB, id, d));
    }
};

TEST_F(Herstart, EenVerzoekLooptEenKeerOokNaEenHerstart) {
    const std::string id = willekeur(16);
    const std::string d = frame(kassa.token, id, "test_schrijf");
    EXPECT_EQ(inleveren(id, d), "");
    EXPECT_EQ(geschreven, 1);
    EXPECT_EQ(inleveren(id, d), "herhaald");

    for (int keer = 0; keer < 2; ++keer) {
        starten();
        EXPECT_EQ(inleveren(id, d), "herhaald") << "after restart " << keer + 1;
    }
    EXPECT_EQ(geschreven, 1) << "nothing ran twice";
    // Another request still runs, and is itself kept.
    const std::string id2 = willekeur(16);
    const std::string d2 = frame(kassa.token, id2, "test_schrijf");
    EXPECT_EQ(inleveren(id2, d2), "");
    starten();
    EXPECT_EQ(inleveren(id2, d2), "herhaald");
    EXPECT_EQ(geschreven, 2);
    // One line per accepted id; a replay adds none.
    EXPECT_EQ(regels(o.map / BESTAND).size(), 2u);
}

TEST_F(Herstart, EenAfgebrokenRegelKostGeenEerderId) {
    const std::string id = willekeur(16);
    const std::string d = frame(kassa.token, id, "test_schrijf");
    EXPECT_EQ(inleveren(id, d), "");
    server.reset();
    // A crash in the middle of the next line.
    {
        std::ofstream uit(o.map / BESTAND, std::ios::app | std::ios::binary);
        uit << "[" << nu_unix() << ",\"half";
    }
    starten();
    EXPECT_EQ(inleveren(id, d), "herhaald");
    const std::string id2 = willekeur(16);
    EXPECT_EQ(inleveren(id2, frame(kassa.token, id2, "test_schrijf")), "");
    starten();
    EXPECT_EQ(inleveren(id2, frame(kassa.token, id2, "test_schrijf")), "herhaald")
        << "the line after the torn one was not swallowed";
    for (const auto& r : regels(o.map / BESTAND)) EXPECT_TRUE(Json::parse(r, nullptr, false).is_array()) << r;
    EXPECT_EQ(geschreven, 2);
}

// The file holds the window and no more: what is older at the start goes, and a long run
// keeps it small.
TEST(AangenomenVerzoeken, HoudtHetVensterEnBlijftKlein) {
    const fs::path map = nieuwe_map("aangenomen");
    const fs::path pad = map / BESTAND;
    const std::int64_t nu = nu_unix();
    auto t0 = std::chrono::steady_clock::now();
    {
        std::ofstream uit(pad);
        uit << Json::array({nu - 901, "oud"}).dump() << "\n"
            << Json::array({nu - 899, "jong"}).dump() << "\n"
            << Json::array({nu + 950, "toekomst"}).dump() << "\n"
            << "geen json\n"
            << Json::array({"x", "y"}).dump() << "\n";
    }
    AangenomenVerzoeken a(pad, 900s, t0, nu);
    EXPECT_EQ(regels(pad).size(), 1u) << "rewritten with only the live id";
    EXPECT_FALSE(a.aannemen("jong", 900s, t0, nu));
    EXPECT_TRUE(a.aannemen("oud", 900s, t0, nu));
    EXPECT_TRUE(a.aannemen("toekomst", 900s, t0, nu));
    // "jong" was 899 s old at the start; the replay renewed it, so it is still kept later.
    EXPECT_FALSE(a.aannemen("jong", 900s, t0 + 1s, nu + 1));

    // 400 ids 10 s apart: at most 90 live at once, and the file never far beyond that.
    std::size_t meeste = 0;
    for (int i = 0; i < 400; ++i) {
        const auto t = t0 + std::chrono::seconds(10 * i);
        ASSERT_TRUE(a.aannemen("id" + std::to_string(i), 900s, t, nu + 10 * i));
        meeste = std::max(meeste, regels(pad).size());
    }
    EXPECT_LE(meeste, 2u * 92u + 1u);
    // A second reader of the file sees what the first still keeps.
    AangenomenVerzoeken b(pad, 900s, t0 + 4000s, nu + 4000);
    EXPECT_FALSE(b.aannemen("id399", 900s, t0 + 4000s, nu + 4000));
    EXPECT_TRUE(b.aannemen("id300", 900s, t0 + 4000s, nu + 4000)) << "1000 s old";
    fs::remove_all(map);
}

}  // namespace
}  // namespace vz
