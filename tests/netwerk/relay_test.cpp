// Working from outside: relay.json, the mailbox secret in the credential store, switching on
// and off, and what the Connection screen is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "hoofd_hulp.h"
#include "netwerk/brievenbus.h"
#include "netwerk/relay.h"
#include "tools/variabele.h"

namespace vz {
namespace {

using namespace vz::test;

const std::string GEHEIM_A = std::string(64, 'a');

// A main computer's server state without its port: the relay side needs only its folder,
// credential store, clock and mailbox id.
struct RelayOmgeving {
    HoofdOmgeving o;
    std::chrono::steady_clock::time_point klok = std::chrono::steady_clock::now();
    std::shared_ptr<HoofdServer> server;
    RelayOmgeving() {
        HoofdWegen w = o.wegen();
        w.klok = [this] { return klok; };
        server = std::make_shared<HoofdServer>(o.map, "Piet op HOOFD", o.db, sha256("certificaat"),
                                               std::vector<Werkplek>{}, std::move(w));
    }
    fs::path pad() const { return o.map / "relay.json"; }
    void bestand(const std::string& inhoud) const { std::ofstream(pad()) << inhoud; }
    std::string bestand() const { return lees_bestand(pad()); }
    std::optional<std::string> opgeslagen() const {
        auto g = sleutelbos_lezen(o.sleutels.bos, brievenbus_doel());
        return g ? *g : std::optional<std::string>("<mislukt>");
    }
    std::shared_ptr<RelayStaat> laden() { return relay_laden(server, o.map.string()); }
};

std::string verwacht_bestand(bool aan, const std::string& id) {
    return std::string("{\n  \"aan\": ") + (aan ? "true" : "false") + ",\n  \"id\": \"" + id + "\",\n  \"geheim\": \"\"\n}";
}

bool is_hex64(const std::string& s) { return std::regex_match(s, std::regex("[0-9a-f]{64}")); }

TEST(RelayInstellingen, HetBestandLezenEnSchrijven) {
    struct Geval {
        const char* inhoud;
        bool aan;
        const char* id;
        const char* geheim;
    };
    const Geval gevallen[] = {
        {R"({"aan": true})", true, "", ""},
        {R"({"aan": false, "id": "123456789", "geheim": "x", "anders": [1]})", false, "123456789", "x"},
        {R"({})", false, "", ""},
        {R"({"aan": "true", "id": "123456789"})", false, "", ""},   // a text is no switch: all defaults
        {R"({"aan": true, "id": 123456789})", false, "", ""},       // nor a number an id
        {R"({"aan": true, "id": "1", "id": "2"})", false, "", ""},  // a key given twice
        {R"([true])", false, "", ""},
        {"{\"aan\": tru", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& g : gevallen) {
        HubCfg c = hubcfg_lezen(g.inhoud);
        EXPECT_EQ(c.aan, g.aan) << g.inhoud;
        EXPECT_EQ(c.id, g.id) << g.inhoud;
        EXPECT_EQ(c.geheim, g.geheim) << g.inhoud;
    }
    EXPECT_EQ(hubcfg_tekst({true, "123456789", ""}), verwacht_bestand(true, "123456789"));
    EXPECT_EQ(hubcfg_tekst({false, "a\"b", ""}), "{\n  \"aan\": false,\n  \"id\": \"a\\\"b\",\n  \"geheim\": \"\"\n}");
}

TEST(RelayInstellingen, DeStartMaaktBewaartOfHoudtDeIdentiteit) {
    struct Geval {
        const char* wat;
        std::string inhoud;
        std::optional<std::string> in_de_bos;
        bool aan;
        enum { nieuw, zelfde, leeg } identiteit;
    };
    const std::vector<Geval> gevallen = {
        {"on, no secret anywhere: drawn", R"({"aan": true})", std::nullopt, true, Geval::nieuw},
        {"a secret still in the file moves to the store",
         R"({"aan": true, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}", std::nullopt, true, Geval::zelfde},
        {"the store's secret is used", R"({"aan": true, "id": "123456789"})", GEHEIM_A, true, Geval::zelfde},
        {"63 characters: both replaced",
         R"({"aan": true, "id": "123456789", "geheim": ")" + std::string(63, 'a') + "\"}", std::nullopt, true,
         Geval::nieuw},
        {"on without an id: both replaced", R"({"aan": true})", GEHEIM_A, true, Geval::nieuw},
        {"off keeps what is there", R"({"aan": false, "id": "123456789"})", GEHEIM_A, false, Geval::zelfde},
        {"\"aan\" as a text: defaults", R"({"aan": "ja", "id": "123456789"})", std::nullopt, false, Geval::leeg},
        {"a broken file: defaults", "{\"aan\": true, ", std::nullopt, false, Geval::leeg},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        RelayOmgeving r;
        r.bestand(g.inhoud);
        if (g.in_de_bos) {
            ASSERT_TRUE(sleutelbos_bewaren(r.o.sleutels.bos, brievenbus_doel(), *g.in_de_bos));
        }
        auto relay = r.laden();
        const HubCfg c = relay->cfg();
        EXPECT_EQ(c.aan, g.aan);
        switch (g.identiteit) {
        case Geval::nieuw: {
            ASSERT_EQ(c.id.size(), 9u);
            const long n = std::stol(c.id);
            EXPECT_GE(n, 100000000);
            EXPECT_LE(n, 999999999);
            EXPECT_TRUE(is_hex64(c.geheim)) << c.geheim;
            EXPECT_NE(c.geheim, GEHEIM_A);
            break;
        }
        case Geval::zelfde:
            EXPECT_EQ(c.id, "123456789");
            EXPECT_EQ(c.geheim, GEHEIM_A);
            break;
        case Geval::leeg:
            EXPECT_EQ(c.id, "");
            break;
        }
        // The secret lies in the store, the file holds all three keys and no secret.
        if (!c.geheim.empty()) {
            EXPECT_EQ(r.opgeslagen(), c.geheim);
        }
        EXPECT_EQ(r.bestand(), verwacht_bestand(c.aan, c.id));
        EXPECT_EQ(r.server->relay_id(), c.aan ? std::optional<std::string>(c.id) : std::nullopt);
    }
}

TEST(RelayInstellingen, UitEnWeerAanHoudtDeIdentiteit) {
    RelayOmgeving r;
    r.bestand(R"({"aan": true})");
    auto relay = r.laden();
    const HubCfg eerst = relay->cfg();
    relay_zetten(*relay, false);
    EXPECT_EQ(r.bestand(), verwacht_bestand(false, eerst.id));
    EXPECT_EQ(r.opgeslagen(), eerst.geheim);
    EXPECT_EQ(r.server->relay_id(), std::nullopt);
    EXPECT_FALSE(relay->werkend());
    relay_zetten(*relay, true);
    EXPECT_EQ(relay->cfg().id, eerst.id);
    EXPECT_EQ(relay->cfg().geheim, eerst.geheim);
    EXPECT_EQ(r.server->relay_id(), eerst.id);
    // And after a restart the same identity comes back from file and store.
    auto weer = r.laden();
    EXPECT_EQ(weer->cfg().id, eerst.id);
    EXPECT_EQ(weer->cfg().geheim, eerst.geheim);
}

TEST(RelayInstellingen, EenFalendeSleutelbosMaaktNietsNieuw) {
    // The store cannot be read at the start: not "no secret". Working from outside stays off
    // for this run, says why, and the identity on disk is left alone.
    RelayOmgeving r;
    r.bestand(R"({"aan": true, "id": "123456789"})");
    r.o.sleutels.stuk_maken();
    auto relay = r.laden();
    Json s = relay_stand(*relay);
    EXPECT_FALSE(s["aan"].get<bool>());
    EXPECT_EQ(s["id"], "123 456 789");
    EXPECT_NE(s["fout"].get<std::string>(), "");
    EXPECT_EQ(relay->cfg().id, "123456789");
    EXPECT_EQ(r.server->relay_id(), std::nullopt);
    EXPECT_FALSE(relay->werkend());
    EXPECT_EQ(r.bestand(), verwacht_bestand(true, "123456789"));
    // Switching on again changes nothing of that for this run; nothing is drawn anew.
    relay_zetten(*relay, true);
    s = relay_stand(*relay);
    EXPECT_FALSE(s["aan"].get<bool>());
    EXPECT_NE(s["fout"].get<std::string>(), "");
    EXPECT_EQ(relay->cfg().id, "123456789");
    EXPECT_FALSE(relay->werkend());
}

TEST(RelayInstellingen, EenGeweigerdGeheimLaatHetBestandStaan) {
    // The store reads (nothing there) but refuses to keep the new secret: relay.json keeps what
    // it had, so that no file names an identity whose secret is gone, and the screen says why.
    RelayOmgeving r;
    r.bestand(R"({"aan": false})");
    auto relay = r.laden();
    const std::string voor = r.bestand();
    EXPECT_EQ(voor, verwacht_bestand(false, ""));
    r.o.sleutels.stuk_maken();
    relay_zetten(*relay, true);
    EXPECT_EQ(r.bestand(), voor);
    Json s = relay_stand(*relay);
    EXPECT_NE(s["fout"].get<std::string>(), "");
    // This run still works with the identity in memory.
    EXPECT_TRUE(relay->werkend());
    EXPECT_EQ(r.server->relay_id(), relay->cfg().id);
}

TEST(RelayInstellingen, DeStandVoorHetVerbindingsscherm) {
    test::Omgeving adres("VELDORIX_RELAY", "http://127.0.0.1:4711/relay.php");
    RelayOmgeving r;
    r.bestand(R"({"aan": true, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}");
    auto relay = r.laden();
    EXPECT_EQ(relay_stand(*relay), (Json{{"aan", true},
                                         {"id", "123 456 789"},
                                         {"via", "127.0.0.1:4711"},
                                         {"ok", false},
                                         {"fout", ""},
                                         {"thuisActief", false}}));
    relay->poll_mislukt("Geen verbinding met internet (127.0.0.1:4711 is niet bereikbaar).");
    EXPECT_EQ(relay_stand(*relay)["fout"], "Geen verbinding met internet (127.0.0.1:4711 is niet bereikbaar).");
    // Requests keep the house active for 120 s after the last poll that brought any.
    relay->poll_gelukt(true);
    const auto t0 = r.klok;
    struct Moment {
        std::chrono::seconds na;
        bool actief;
    };
    for (auto [na, actief] : {Moment{std::chrono::seconds(0), true}, Moment{std::chrono::seconds(119), true},
                              Moment{std::chrono::seconds(120), false}}) {
        r.klok = t0 + na;
        Json s = relay_stand(*relay);
        EXPECT_EQ(s["thuisActief"], actief) << na.count();
        EXPECT_EQ(s["ok"], true);
        EXPECT_EQ(s["fout"], "");
    }
    // An empty poll keeps the moment; switching resets the status.
    r.klok = t0 + std::chrono::seconds(60);
    relay->poll_gelukt(false);
    EXPECT_TRUE(relay_stand(*relay)["thuisActief"].get<bool>());
    relay_zetten(*relay, false);
    EXPECT_EQ(relay_stand(*relay), (Json{{"aan", false},
                                         {"id", "123 456 789"},
                                         {"via", "127.0.0.1:4711"},
                                         {"ok", false},
                                         {"fout", ""},
                                         {"thuisActief", false}}));
    // An id that is not 9 long is shown as it stands.
    relay->cfg_bij([](HubCfg& c) { c.id = "12345"; });
    EXPECT_EQ(relay_stand(*relay)["id"], "12345");
}

}  // namespace
}  // namespace vz
