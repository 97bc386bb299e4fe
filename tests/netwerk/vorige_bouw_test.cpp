// Two builds whose pairing differs cannot pair, and say so with the version check both
// already make: this build's workstation against the main computer of the build before, and
// the workstation of the build before against this build's main computer, each in a network
// of the test's own. Each side is told which computer to update, in its own language.
#include <gtest/gtest.h>

#include "hoofd_hulp.h"
#include "koppelaanvraag.h"
#include "netns.h"
#include "netwerk/koppelen.h"
#include "netwerk/werkplek_koppelen.h"
#include "vorige_bouw.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;

// The version check's text in each language, for a workstation of version `w` and a main
// computer of `h`: the newer one is to be installed on the other.
struct Talen {
    Taal taal;
    std::string tekst;
};

std::vector<Talen> versieteksten(bool werkplek_nieuwer, const std::string& w, const std::string& h) {
    if (werkplek_nieuwer)
        return {{NL, "Deze werkplek heeft VELDORIX ZEV " + w + ", de hoofdcomputer " + h +
                         ". Alle computers moeten dezelfde versie hebben: installeer " + w + " ook op de hoofdcomputer."},
                {EN, "This workstation has VELDORIX ZEV " + w + ", the main computer " + h +
                         ". All computers must have the same version: install " + w + " on the main computer too."},
                {DE, "Dieser Arbeitsplatz hat VELDORIX ZEV " + w + ", der Hauptcomputer " + h +
                         ". Alle Computer müssen dieselbe Version haben: Installieren Sie " + w + " auch auf dem Hauptcomputer."}};
    return {{NL, "De hoofdcomputer heeft VELDORIX ZEV " + h + ", deze werkplek " + w +
                     ". Alle computers moeten dezelfde versie hebben: installeer " + h + " ook op deze computer."},
            {EN, "The main computer has VELDORIX ZEV " + h + ", this workstation " + w +
                     ". All computers must have the same version: install " + h + " on this computer too."},
            {DE, "Der Hauptcomputer hat VELDORIX ZEV " + h + ", dieser Arbeitsplatz " + w +
                     ". Alle Computer müssen dieselbe Version haben: Installieren Sie " + h + " auch auf diesem Computer."}};
}

TEST(VorigeBouw, EenWerkplekBijDeHoofdcomputerVanDeBouwErvoor) {
    VZ_EIGEN_NETWERK();
    VorigeHoofdcomputer oud;
    oud.starten(HOOFD_POORT);
    for (const auto& [taal, tekst] : versieteksten(true, PROGRAMMA_VERSIE, VORIGE_BOUW)) {
        SCOPED_TRACE(code_van_taal(taal));
        VerzondenKoppelverzoeken verzonden;
        auto r = met_taal(taal, [&] { return koppelverzoek_sturen(verzonden, "127.0.0.1:47123", "Kassa", std::nullopt); });
        ASSERT_FALSE(r) << r->dump();
        EXPECT_EQ(r.error().tekst(), tekst);
    }
    EXPECT_EQ(oud.aantal("/koppel"), 0) << "the greeting told the two apart";
}

TEST(VorigeBouw, EenWerkplekVanDeBouwErvoorBijDezeHoofdcomputer) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    HoofdWegen w = o.wegen();
    koppelwegen_zetten(w);
    auto s = o.starten(std::move(w));
    ASSERT_TRUE(s) << s.error();
    for (const auto& [taal, tekst] : versieteksten(false, VORIGE_BOUW, PROGRAMMA_VERSIE)) {
        SCOPED_TRACE(code_van_taal(taal));
        auto r = met_taal(taal, [] { return vorige_werkplek_koppelt("127.0.0.1"); });
        ASSERT_FALSE(r) << *r;
        EXPECT_EQ(r.error().tekst(), tekst);
    }
    // A request in its words gets no further: refused for its version, with this build's.
    httplib::SSLClient c("127.0.0.1", HOOFD_POORT);
    c.enable_server_certificate_verification(false);
    auto a = c.Post("/koppel", {{"X-Versie", VORIGE_BOUW}}, aanvraag("Kassa").inhoud.dump(), "application/json");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 409);
    EXPECT_EQ(Json::parse(a->body).value("versie", ""), PROGRAMMA_VERSIE);
    EXPECT_EQ(koppelverzoeken_lijst(**s), Json::array()) << "the main computer shows nothing";
}

}  // namespace
}  // namespace vz
