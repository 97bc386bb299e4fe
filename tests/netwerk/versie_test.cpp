// The version refusal's wording, the query parameters and the network log: its lines, and its
// bound on what requests without a linked workstation's token make it write.
#include <gtest/gtest.h>

#include <chrono>

#include "hoofd_hulp.h"
#include "kern/taal.h"
#include "netns.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/netwerklog.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;

// The network log is on for this program (its switch is read once, at the first line).
const bool log_aan = (::setenv("VELDORIX_LOG", "1", 1), true);

TEST(VersieVerschil, WelkeKantMoetBijwerken) {
    struct Geval {
        std::string werkplek;
        bool werkplek_ouder;
    };
    for (const auto& g : std::vector<Geval>{{"V2027.1.5", true},
                                           {"V2027.1.10", false},
                                           {"V2027.1", true},       // a beginning of the other list is older
                                           {"V2027.1.6.1", false},
                                           {"VV2027.1.6", false},   // equal numbers: install it on the main computer
                                           {"v2027.1.6", true},     // "v2027" is no number: 0
                                           {"V2027.+1.7", false},
                                           {"V2027.1.4294967296", true},  // beyond 32 bits counts as 0
                                           {"2028", false},
                                           {"", true}}) {
        SCOPED_TRACE(g.werkplek);
        const std::string t = met_taal(NL, [&] { return versie_verschil_tekst("V2027.1.6", g.werkplek); });
        EXPECT_EQ(t.starts_with("De hoofdcomputer heeft"), g.werkplek_ouder) << t;
    }
    EXPECT_EQ(met_taal(EN, [] { return versie_verschil_tekst("V2027.1.6", ""); }),
              "The main computer has VELDORIX ZEV V2027.1.6, this workstation an older version. All computers must "
              "have the same version: install V2027.1.6 on this computer too.");
    EXPECT_EQ(met_taal(DE, [] { return versie_verschil_tekst("V2027.1.6", "V2027.2"); }),
              "Dieser Arbeitsplatz hat VELDORIX ZEV V2027.2, der Hauptcomputer V2027.1.6. Alle Computer müssen "
              "dieselbe Version haben: Installieren Sie V2027.2 auch auf dem Hauptcomputer.");
}

TEST(QueryParameter, EersteStukBeslist) {
    EXPECT_EQ(queryparameter_taal("taal=en&taal=de"), "en");
    EXPECT_EQ(queryparameter_taal("x=1&taal=de%20"), "de%20");
    EXPECT_EQ(queryparameter_taal("taal="), "");
    EXPECT_EQ(queryparameter_taal("taal"), std::nullopt);
    EXPECT_EQ(queryparameter_taal(""), std::nullopt);
    EXPECT_EQ(queryparameter_getal("sinds=18446744073709551615", "sinds"), 18446744073709551615ull);
    EXPECT_EQ(queryparameter_getal("sinds=++1", "sinds"), std::nullopt);
    EXPECT_EQ(queryparameter_getal("sinds=1x&sinds=2", "sinds"), std::nullopt);
    EXPECT_EQ(queryparameter_getal("sinds= 1", "sinds"), std::nullopt);
}

TEST(NetwerkLog, TijdVoorDeRegel) {
    EXPECT_EQ(netwerk_logregel(1'797'604'148'007, "hallo"), "48.007 hallo");
    EXPECT_EQ(netwerk_logregel(1'797'604'103'250, "x"), " 3.250 x");
    EXPECT_EQ(netwerk_logregel(99'999, ""), "99.999 ");
}

// A stranger's text cut at the last whole character within the bound, without control characters.
TEST(NetwerkLog, VreemdeTekstKort) {
    const std::string e = "\xE2\x82\xAC";  // three bytes, one character
    const struct {
        std::string in, uit;
    } gevallen[] = {
        {"V2027.1.7", "V2027.1.7"},
        {"a\nb\x1b[2J\x7f", "a?b?[2J?"},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(65, 'x'), std::string(64, 'x') + "…"},
        {std::string(7000, 'x'), std::string(64, 'x') + "…"},
        {std::string(63, 'x') + e + "y", std::string(63, 'x') + e + "…"},
        {std::string(63, 'x') + e, std::string(63, 'x') + e},
        {"", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(vreemd_kort(g.in), g.uit) << g.in.size();
}

// At most so many lines in a window that begins with the first line after the last window; the
// first line to go after some were left out says how many.
TEST(NetwerkLog, VreemdenmaatTeltWatWegblijft) {
    using namespace std::chrono_literals;
    Vreemdenmaat maat(3, 10s);
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    const struct {
        std::chrono::milliseconds na;
        std::optional<std::uint64_t> uit;
    } stappen[] = {
        {0ms, 0},        {1ms, 0},           {2ms, 0},           {3ms, std::nullopt}, {9999ms, std::nullopt},
        {10000ms, 2},    {10001ms, 0},       {10002ms, 0},       {15000ms, std::nullopt},
        {60000ms, 1},    {60001ms, 0},       {70001ms, 0},
    };
    for (const auto& s : stappen) EXPECT_EQ(maat.toelaten(t0 + s.na), s.uit) << s.na.count();
}

// A flood of requests without a token whose version header is 7 000 characters long: the log
// takes each cut short, at most the bound's lines, where it took each whole before (7 kB a
// request). A linked workstation with another version is logged as it was, whole, also once the
// strangers' lines are spent.
TEST(NetwerkLog, VloedVanVreemdenBlijftBinnenDeMaat) {
    VZ_EIGEN_NETWERK();
    ASSERT_TRUE(log_aan);
    HoofdOmgeving o;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    auto wp = test_werkplek("a1b2c3d4e5f6", "Kassa", std::string(64, 'b'));
    koppelen(**s, wp);
    const std::string lang(7000, '9'), oud = "V2027.0." + std::string(40, '1');
    constexpr int VLOED = 2 * static_cast<int>(VREEMD_REGELS) + 30;
    testing::internal::CaptureStderr();
    for (int i = 0; i < VLOED; ++i) EXPECT_EQ(vragen("GET", "/wacht", {{"X-Versie", lang}}).status, 409) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vragen("GET", "/wacht", {{"X-Versie", oud}, {"Authorization", "Bearer " + wp.token}}).status, 409);
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t vreemd = 0, gekoppeld = 0, teller = 0, te_lang = 0;
    for (std::size_t b = 0, e; (e = log.find('\n', b)) != std::string::npos; b = e + 1) {
        const std::string_view regel(log.data() + b, e - b);
        if (regel.find("werkplek met versie \"" + std::string(64, '9') + "…\" geweigerd") != std::string_view::npos)
            ++vreemd;
        else if (regel.find("werkplek met versie \"" + oud + "\" geweigerd") != std::string_view::npos)
            ++gekoppeld;
        else if (regel.find("regels van verzoeken zonder token van een werkplek weggelaten") != std::string_view::npos)
            ++teller;
        te_lang += regel.size() >= 200 ? 1 : 0;
    }
    EXPECT_EQ(te_lang, 0u) << "lines of 200 bytes or more";
    // Within one window, or the next, should the flood have taken longer than a minute.
    EXPECT_GE(vreemd, VREEMD_REGELS);
    EXPECT_LE(vreemd, 2 * VREEMD_REGELS) << log.size() << " bytes";
    EXPECT_LE(teller, 1u);
    EXPECT_EQ(gekoppeld, 3u);
    EXPECT_LT(log.size(), (2 * VREEMD_REGELS + 8) * 200) << "bytes in the log";
}

}  // namespace
}  // namespace vz
