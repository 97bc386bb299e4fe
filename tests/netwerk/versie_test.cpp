// The version refusal's wording, the query parameters and the network log line.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/netwerklog.h"

namespace vz {
namespace {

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

}  // namespace
}  // namespace vz
