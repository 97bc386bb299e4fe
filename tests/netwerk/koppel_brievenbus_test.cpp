// Link codes and pairing through the stand-in mailbox on 127.0.0.1: the main computer's
// slot registered and released with wijs, the workstation's zoek and vraag answered through
// the mailbox loop's handling of pairing items, and a linked workstation's first request
// through the real mailbox loop with the token it received.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hoofd_hulp.h"
#include "kern/base64.h"
#include "netwerk/brievenbus.h"
#include "netwerk/koppel_internet.h"
#include "netwerk/koppelcode.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "platform/sleutelbos.h"
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"
#include "tools/variabele.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;

struct ViaBrievenbus : ::testing::Test {
    NepBrievenbus bus;
    test::Omgeving adres{"VELDORIX_RELAY", bus.adres()};
    HoofdOmgeving o;
    std::shared_ptr<HoofdServer> server =
        std::make_shared<HoofdServer>(o.map, "Piet op HOOFD", o.db, sha256("certificaat"), std::vector<Werkplek>{}, o.wegen());
    std::shared_ptr<RelayStaat> relay = [this] {
        RelayHaken h;
        h.wakker_houden = [] { return std::unique_ptr<Slaapblokkade>(); };
        h.tijden.uit = h.tijden.leeg = h.tijden.fout = h.tijden.opnieuw = std::chrono::milliseconds(5);
        return relay_laden(server, o.map.string(), std::move(h));
    }();

    // The pairing items of the mailbox answered as the main computer's mailbox loop hands them
    // over, on a thread of its own while `draaien` holds.
    std::atomic<bool> draaien{false};
    std::thread hub;
    // The hub is known to the mailbox already (`hub_aanmelden`): each haal is held until an
    // item comes or a second has passed.
    void hub_starten() {
        const auto ik = relay->werkend();
        ASSERT_TRUE(ik);
        draaien = true;
        hub = std::thread([this, ik] {
            while (draaien) {
                BrievenbusOproep haal = brievenbus_haal(ik->id, ik->geheim, 1);
                if (!haal.gelukt()) continue;
                for (const Json& item : Json::parse(haal.uitkomst->inhoud)) {
                    auto f = base64_decoderen(item["d"].get<std::string>());
                    const std::string id = item["id"];
                    auto antwoord = koppel_item_beantwoorden(*server, ik->id, id, std::string(f->begin(), f->end()));
                    if (!antwoord) continue;
                    (void)brievenbus_antwoord(ik->id, ik->geheim, id, *antwoord);
                    koppelcode_plek_vrijgeven(*server, ik->id, ik->geheim);
                }
            }
        });
    }
    void hub_stoppen() {
        draaien = false;
        if (hub.joinable()) hub.join();
    }
    ~ViaBrievenbus() override { hub_stoppen(); }

    // The mailbox learns a hub by its first haal, as the loop's first turn does.
    void hub_aanmelden() {
        auto ik = relay->werkend();
        ASSERT_TRUE(ik);
        ASSERT_TRUE(brievenbus_haal(ik->id, ik->geheim, 0).gelukt());
    }
    std::string code() {
        auto c = koppelcode_stand(*server, static_cast<std::uint64_t>(nu_unix()));
        return c ? (*c)["code"].get<std::string>() : std::string();
    }
    std::string zoek(const std::string& postbus) {
        BrievenbusOproep z = brievenbus_zoek(postbus);
        return z.gelukt() ? Json::parse(z.uitkomst->inhoud)["hub"].get<std::string>() : "<" + std::to_string(z.status()) + ">";
    }
};

TEST_F(ViaBrievenbus, MakenZetWerkenVanBuitenafAanEnRegistreertDePlek) {
    ASSERT_FALSE(relay->cfg().aan);
    // Just switched on, the mailbox does not know this main computer before the loop's first
    // turn: that is the mailbox's own text.
    auto eerst = nieuwe_koppelcode(*relay);
    ASSERT_FALSE(eerst);
    EXPECT_EQ(eerst.error(), brievenbus_hub_onbekend_tekst());
    EXPECT_TRUE(relay->cfg().aan);
    ASSERT_TRUE(server->relay_id());

    hub_aanmelden();
    auto stand = nieuwe_koppelcode(*relay);
    ASSERT_TRUE(stand) << stand.error();
    const std::string postbus = (*stand)["code"].get<std::string>().substr(0, 4);
    EXPECT_EQ(zoek(postbus), *server->relay_id());
    EXPECT_TRUE(fs::exists(o.map / "koppelcode.json"));

    // Withdrawn: the file goes at once, the slot is released shortly after.
    const int wijs = bus.aantal("wijs");
    koppelcode_wissen(*relay);
    EXPECT_FALSE(fs::exists(o.map / "koppelcode.json"));
    EXPECT_EQ(code(), "");
    ASSERT_TRUE(afwachten([&] { return bus.aantal("wijs") == wijs + 1; }));
    EXPECT_TRUE(afwachten([&] { return zoek(postbus) == "<404>"; }));
    std::string vrijgeven;
    for (const auto& q : bus.oproepen())
        if (q.find("a=wijs") != std::string::npos) vrijgeven = q;
    EXPECT_TRUE(vrijgeven.find("k=&") != std::string::npos || vrijgeven.ends_with("k=")) << vrijgeven;
}

TEST_F(ViaBrievenbus, UitzettenLaatDeCodeVallen) {
    relay_zetten(*relay, true);
    hub_aanmelden();
    ASSERT_TRUE(nieuwe_koppelcode(*relay));
    // Switched on again under the same id, a code survives.
    relay_zetten(*relay, true);
    koppelcode_bij_relay(*server);
    EXPECT_NE(code(), "");
    relay_zetten(*relay, false);
    koppelcode_bij_relay(*server);
    EXPECT_FALSE(server->koppelcode_bij([](KoppelcodeStaat& s) { return s.code.has_value(); }));
    EXPECT_FALSE(fs::exists(o.map / "koppelcode.json"));
    EXPECT_FALSE(*sleutelbos_lezen(o.sleutels.bos, koppelcode_doel()));
    relay_zetten(*relay, true);
    EXPECT_EQ(code(), "");
}

TEST_F(ViaBrievenbus, AchtBezettePlekkenGevenOp) {
    relay_zetten(*relay, true);
    hub_aanmelden();
    bus.storen("wijs", {.status = 409, .inhoud = R"({"fout":"postbus bezet"})"}, 8);
    auto r = nieuwe_koppelcode(*relay);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "De brievenbus had geen vrije plek voor een koppelcode. Probeer het zo opnieuw.");
    EXPECT_EQ(bus.aantal("wijs"), 8);
    EXPECT_EQ(code(), "");
    // The ninth slot would have been free: a new try succeeds.
    EXPECT_TRUE(nieuwe_koppelcode(*relay));
}

TEST_F(ViaBrievenbus, ZonderIdentiteitGeenCode) {
    // A credential store that failed at the start keeps working from outside off for the run.
    relay->sleutelbos_kapot_zetten("De sleutelbos antwoordt niet.");
    auto r = nieuwe_koppelcode(*relay);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Zet eerst werken van buitenaf aan.");
    EXPECT_EQ(bus.aantal("wijs"), 0);
    EXPECT_EQ(code(), "");
}

TEST_F(ViaBrievenbus, EenWerkplekKoppeltZichEnWerktDaarnaViaDeBrievenbus) {
    relay_zetten(*relay, true);
    hub_aanmelden();
    ASSERT_TRUE(nieuwe_koppelcode(*relay));
    hub_starten();

    // An unknown slot and a wrong second group first; neither links.
    const std::string c = code();
    auto onbekend = koppelen_via_internet(c.substr(0, 4) == "ZZZZ" ? "YYYY YYYY" : "ZZZZ ZZZZ", "Jan op THUIS", std::nullopt);
    ASSERT_FALSE(onbekend);
    EXPECT_TRUE(onbekend.error().starts_with("Deze koppelcode is onbekend")) << onbekend.error();
    auto verkeerd = koppelen_via_internet(c.substr(0, 5) + (c.substr(5) == "ZZZZ" ? "YYYY" : "ZZZZ"), "Jan op THUIS",
                                          std::nullopt);
    ASSERT_FALSE(verkeerd);
    EXPECT_TRUE(verkeerd.error().starts_with("De koppelcode klopt niet.")) << verkeerd.error();

    auto r = koppelen_via_internet(c, "Jan op THUIS", std::nullopt);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["hub"], *server->relay_id());
    EXPECT_EQ((*r)["fp"], server->fp_tekst());
    const std::string token = (*r)["token"];
    ASSERT_EQ(server->werkplekken().size(), 1u);
    EXPECT_EQ(server->werkplekken()[0].via, "internet");
    // The used code's slot is released once the answer is posted.
    EXPECT_TRUE(afwachten([&] { return zoek(c.substr(0, 4)) == "<404>"; }));
    EXPECT_FALSE(server->koppelcode_bij([](KoppelcodeStaat& s) { return s.postbus_vrijgeven; }));
    hub_stoppen();

    // The real mailbox loop now serves the new workstation's requests under its token.
    std::thread lus([r = relay] { brievenbus_lus(r); });
    const std::string hub = (*r)["hub"], id = willekeur(16);
    const Json verzoek{{"a", token}, {"b", "{}"}, {"id", id}, {"m", "POST"}, {"p", "/api/test_wie?taal=nl"},
                       {"s", "sessie1"}, {"t", nu_unix()}, {"v", PROGRAMMA_VERSIE}};
    auto dicht = versleutelen(relay_sleutel(token), bytes_van(relay_extra(hub, id, RICHTING_VRAAG)),
                              bytes_van(verzoek.dump()));
    std::string frame(1, '\x10');
    frame += hub_id_kort(token);
    frame.append(dicht->begin(), dicht->end());
    auto antwoord = vraag(BrievenbusAgent{}, hub, id, frame, std::chrono::seconds(20));
    relay->stoppen();
    lus.join();
    ASSERT_TRUE(antwoord) << antwoord.error();
    auto open = ontsleutelen(relay_sleutel(token), bytes_van(relay_extra(hub, id, RICHTING_ANTWOORD)),
                             bytes_van(*antwoord));
    ASSERT_TRUE(open);
    const Json a = Json::parse(std::string(open->begin(), open->end()));
    EXPECT_EQ(a["c"], 200) << a;
    EXPECT_EQ(a["b"]["ok"]["naam"], "Jan op THUIS") << a;
    EXPECT_EQ(a["b"]["ok"]["sessie"], server->werkplekken()[0].id + ":sessie1") << a;
}

// What the test's own hub does above, the program's mailbox loop does too: a workstation pairs
// through it, and the used code's slot is let go after the answer.
TEST_F(ViaBrievenbus, DeLusVanDeHoofdcomputerKoppeltEenWerkplek) {
    relay_zetten(*relay, true);
    hub_aanmelden();
    ASSERT_TRUE(nieuwe_koppelcode(*relay));
    const std::string c = code();
    std::thread lus([r = relay] { brievenbus_lus(r); });
    auto r = koppelen_via_internet(c, "Jan op THUIS", std::nullopt);
    const bool vrij = afwachten([&] { return zoek(c.substr(0, 4)) == "<404>"; });
    relay->stoppen();
    lus.join();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["hub"], *server->relay_id());
    ASSERT_EQ(server->werkplekken().size(), 1u);
    EXPECT_EQ(server->werkplekken()[0].naam, "Jan op THUIS");
    EXPECT_EQ(server->werkplekken()[0].via, "internet");
    EXPECT_TRUE(vrij);
}

// A hub id the mailbox gives to someone else takes the code at its slot along.
TEST_F(ViaBrievenbus, EenNieuweIdentiteitLaatDeCodeVallen) {
    relay_zetten(*relay, true);
    hub_aanmelden();
    ASSERT_TRUE(nieuwe_koppelcode(*relay));
    ASSERT_NE(code(), "");
    ASSERT_TRUE(std::filesystem::exists(o.map / "koppelcode.json"));
    const std::string oud = relay->cfg().id;
    bus.storen("haal", {.status = 409, .inhoud = R"({"fout":"onbekende hub"})"});
    std::thread lus([r = relay] { brievenbus_lus(r); });
    const bool nieuw = afwachten([&] { return relay->cfg().id != oud && !relay->cfg().id.empty(); });
    relay->stoppen();
    lus.join();
    ASSERT_TRUE(nieuw);
    EXPECT_EQ(code(), "");
    EXPECT_FALSE(server->koppelcode_bij([](KoppelcodeStaat& s) { return s.code.has_value(); }));
    EXPECT_FALSE(std::filesystem::exists(o.map / "koppelcode.json"));
}

}  // namespace
}  // namespace vz
