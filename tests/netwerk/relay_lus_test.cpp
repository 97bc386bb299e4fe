// The main computer's side of the mailbox: one fetched item opened, checked, routed and
// answered; then the poll loop against the fake mailbox.
#include <gtest/gtest.h>

#include <chrono>

#include "hoofd_hulp.h"
#include "kern/base64.h"
#include "netwerk/brievenbus.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"
#include "tools/variabele.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;

const std::string HUB = "123456789";


// A main computer's server state without its port, with one workstation linked that has a
// relay key, and one linked before relay keys existed.
struct ItemOmgeving {
    HoofdOmgeving o;
    TestWerkplek kassa = test_werkplek("a1b2c3d4e5f6", "Kassa", std::string(64, 'b'));
    TestWerkplek oud = test_werkplek("0f0f0f0f0f0f", "Oud", std::string(64, 'c'));
    std::shared_ptr<HoofdServer> server;
    ItemOmgeving() {
        kassa.record.relay_sleutel = hex_kleine_letters(relay_sleutel(kassa.token));
        server = std::make_shared<HoofdServer>(o.map, "Piet op HOOFD", o.db, sha256("certificaat"),
                                               std::vector<Werkplek>{oud.record, kassa.record}, o.wegen());
    }
};

Json verzoek(const std::string& id, std::int64_t t, const std::string& token) {
    return Json{{"a", token}, {"b", R"({"x":1})"}, {"id", id},  {"m", "POST"},
                {"p", "/api/test_wie?taal=en"}, {"s", "sessie1"}, {"t", t}, {"v", PROGRAMMA_VERSIE}};
}

// The frame a workstation posts: its short id, then the request sealed for hub and id.
std::string frame(const std::string& token, const std::string& hub, const std::string& id, const Json& klaar) {
    const std::string tekst = klaar.dump();
    auto dicht = versleutelen(relay_sleutel(token), bytes_van(relay_extra(hub, id, RICHTING_VRAAG)), bytes_van(tekst));
    std::string f(1, '\x10');
    f += hub_id_kort(token);
    f.append(dicht->begin(), dicht->end());
    return f;
}

std::string b64(std::string_view s) { return base64_coderen(s); }

// The refusal word of an unsealed answer, or "" when it is no refusal.
std::string weigering(const std::optional<std::string>& a) {
    if (!a) return "<niets>";
    Json j = Json::parse(*a, nullptr, false);
    if (!j.is_object() || !j.contains("fout")) return "";
    EXPECT_NEAR(j["t"].get<double>(), static_cast<double>(nu_unix()), 5);
    EXPECT_EQ(j.size(), 2u);
    return j["fout"].get<std::string>();
}

TEST(HubVerzoek, ElkGebrekEenEigenWoord) {
    ItemOmgeving w;
    const std::string id = willekeur(16);
    const std::int64_t nu = nu_unix();
    auto met_l = [](char l) { return std::string(1, l) + "abcd"; };  // four bytes after L
    std::string geen_utf8 = std::string(1, '\x02') + "\xff\xfe" + std::string(40, 'x');
    struct Geval {
        const char* wat;
        std::string id, d, woord;
    };
    const std::vector<Geval> gevallen = {
        {"empty d", id, "", "leeg"},
        {"one byte L = 0: the empty sender", id, b64(std::string(1, '\0')), "onbekend"},
        {"L beyond the frame", id, b64(met_l('\x06')), "kapot"},
        {"L as long as the frame", id, b64(met_l('\x05')), "kapot"},
        {"a sender that fills the rest", id, b64(met_l('\x04')), "onbekend"},
        {"a sender that is no UTF-8", id, b64(geen_utf8), "kapot"},
        {"a short id of nobody", id, b64("\x10" + std::string(16, '0') + std::string(40, 'x')), "onbekend"},
        {"a workstation without a relay key", id, b64(frame(w.oud.token, HUB, id, verzoek(id, nu, w.oud.token))),
         "onbekend"},
        {"the sender id one byte short", id,
         b64("\x0f" + hub_id_kort(w.kassa.token).substr(0, 15) + std::string(40, 'x')), "onbekend"},
        {"sealed for the old hub id", id, b64(frame(w.kassa.token, "987654321", id, verzoek(id, nu, w.kassa.token))),
         "onleesbaar"},
        {"sealed for another item", id,
         b64(frame(w.kassa.token, HUB, "ander", verzoek(id, nu, w.kassa.token))), "onleesbaar"},
        {"a payload shorter than a seal", id, b64("\x10" + hub_id_kort(w.kassa.token) + std::string(27, 'x')),
         "onleesbaar"},
        {"an id inside that is another", id, b64(frame(w.kassa.token, HUB, id, verzoek("ander", nu, w.kassa.token))),
         "onleesbaar"},
        {"301 s behind", id, b64(frame(w.kassa.token, HUB, id, verzoek(id, nu - 301, w.kassa.token))), "verlopen"},
        {"no t at all counts as 0", id,
         b64(frame(w.kassa.token, HUB, id, [&] {
             Json v = verzoek(id, 0, w.kassa.token);
             v.erase("t");
             return v;
         }())),
         "verlopen"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(weigering(hub_antwoord_maken(*w.server, HUB, g.id, g.d)), g.woord) << g.wat;
    // No base64: nothing to answer at all.
    EXPECT_EQ(hub_antwoord_maken(*w.server, HUB, id, "!!geen base64!!"), std::nullopt);
}

TEST(HubVerzoek, GerouteerdAlsOpHetNetwerkEnVerzegeldTerug) {
    ItemOmgeving w;
    const std::string id = willekeur(16);
    // 300 s ahead is still in time (the clock only moves towards it while the test runs).
    auto a = hub_antwoord_maken(*w.server, HUB, id, b64(frame(w.kassa.token, HUB, id, verzoek(id, nu_unix() + 300, w.kassa.token))));
    ASSERT_TRUE(a);
    EXPECT_EQ(weigering(a), "");
    const Sha256 sleutel = relay_sleutel(w.kassa.token);
    // Sealed for this request in the answer's direction only.
    EXPECT_FALSE(ontsleutelen(sleutel, bytes_van(relay_extra(HUB, id, RICHTING_VRAAG)), bytes_van(*a)));
    auto open = ontsleutelen(sleutel, bytes_van(relay_extra(HUB, id, RICHTING_ANTWOORD)), bytes_van(*a));
    ASSERT_TRUE(open);
    const std::string tekst(open->begin(), open->end());
    const Json verwacht = {{"b", {{"ok", {{"args", {{"x", 1}}}, {"naam", "Kassa"}, {"sessie", "a1b2c3d4e5f6:sessie1"},
                                         {"taal", static_cast<int>(EN)}}}}},
                           {"c", 200},
                           {"id", id}};
    EXPECT_EQ(tekst, verwacht.dump());  // compact, keys in byte order

    // An answer written as text already travels sealed as the same text.
    const std::string id3 = willekeur(16);
    Json geschreven = verzoek(id3, nu_unix() + 300, w.kassa.token);
    geschreven["p"] = "/api/test_wie_geschreven?taal=en";
    auto c = hub_antwoord_maken(*w.server, HUB, id3, b64(frame(w.kassa.token, HUB, id3, geschreven)));
    ASSERT_TRUE(c);
    auto open3 = ontsleutelen(sleutel, bytes_van(relay_extra(HUB, id3, RICHTING_ANTWOORD)), bytes_van(*c));
    ASSERT_TRUE(open3);
    Json verwacht3 = verwacht;
    verwacht3["id"] = id3;
    EXPECT_EQ(std::string(open3->begin(), open3->end()), verwacht3.dump());

    // The same id again within 900 s is a replay; the router's own refusals travel sealed.
    EXPECT_EQ(weigering(hub_antwoord_maken(*w.server, HUB, id,
                                          b64(frame(w.kassa.token, HUB, id, verzoek(id, nu_unix(), w.kassa.token))))),
              "herhaald");
    const std::string id2 = willekeur(16);
    Json oude_versie = verzoek(id2, nu_unix(), w.kassa.token);
    oude_versie["v"] = "V1.0";
    auto b = hub_antwoord_maken(*w.server, HUB, id2, b64(frame(w.kassa.token, HUB, id2, oude_versie)));
    ASSERT_TRUE(b);
    auto open2 = ontsleutelen(sleutel, bytes_van(relay_extra(HUB, id2, RICHTING_ANTWOORD)), bytes_van(*b));
    ASSERT_TRUE(open2);
    Json j = Json::parse(open2->begin(), open2->end());
    EXPECT_EQ(j["c"], 409);
    EXPECT_EQ(j["id"], id2);
}

TEST(HubVerzoek, EenIdWordtNa900SecondenVergeten) {
    HoofdOmgeving o;
    auto klok = std::chrono::steady_clock::now();
    HoofdWegen wg = o.wegen();
    wg.klok = [&] { return klok; };
    HoofdServer s(o.map, "Piet op HOOFD", o.db, sha256("certificaat"), {}, std::move(wg));
    const Json v = {{"t", nu_unix()}};
    const auto t0 = klok;
    struct Stap {
        std::chrono::seconds na;
        const char* id;
        std::optional<std::string> woord;
    };
    const Stap stappen[] = {
        {std::chrono::seconds(0), "een", std::nullopt},
        {std::chrono::seconds(1), "twee", std::nullopt},
        {std::chrono::seconds(899), "een", "herhaald"},  // seen again: kept from now on
        {std::chrono::seconds(1798), "een", "herhaald"},
        {std::chrono::seconds(1799), "twee", std::nullopt},  // 900 s after its acceptance
        {std::chrono::seconds(2698), "een", std::nullopt},
    };
    for (const auto& st : stappen) {
        klok = t0 + st.na;
        auto r = koppel_tijd_controle(s, st.id, v);
        EXPECT_EQ(r ? std::optional<std::string>((*r)["fout"].get<std::string>()) : std::nullopt, st.woord)
            << st.id << " na " << st.na.count();
    }
}

// ---- The loop against the fake mailbox ------------------------------------------------------

const std::string GEHEIM_A = std::string(64, 'a');

// A hold that counts how many live and notes the turn in which the last one was let go.
struct Houders {
    std::atomic<int> gemaakt{0}, vast{0};
    std::atomic<std::uint64_t> los_in_beurt{0};
    std::atomic<RelayStaat*> relay{nullptr};
};
struct TelBlokkade : Slaapblokkade {
    Houders& h;
    explicit TelBlokkade(Houders& h) : h(h) {
        ++h.gemaakt;
        ++h.vast;
    }
    ~TelBlokkade() override {
        if (RelayStaat* r = h.relay) h.los_in_beurt = r->beurten();
        --h.vast;
    }
};

// A main computer with Kassa linked, its relay side loaded from `bestand`, and the loop on a
// thread of its own that the test stops again. The fake mailbox holds its calls at most 2 s.
struct LusOmgeving {
    NepBrievenbus bus;
    test::Omgeving adres{"VELDORIX_RELAY", bus.adres()};
    ItemOmgeving w;
    Houders houders;
    std::shared_ptr<RelayStaat> relay;
    std::thread draad;

    explicit LusOmgeving(const std::string& bestand, RelayTijden tijden = snel()) {
        std::ofstream(w.o.map / "relay.json") << bestand;
        RelayHaken haken;
        haken.tijden = tijden;
        haken.wakker_houden = [this] { return std::make_unique<TelBlokkade>(houders); };
        relay = relay_laden(w.server, w.o.map.string(), std::move(haken));
        houders.relay = relay.get();
    }
    static RelayTijden snel() {
        RelayTijden t;
        t.uit = t.leeg = t.fout = t.opnieuw = std::chrono::milliseconds(5);
        return t;
    }
    void starten() {
        draad = std::thread([r = relay] { brievenbus_lus(r); });
    }
    ~LusOmgeving() {
        relay->stoppen();
        if (draad.joinable()) draad.join();
    }
    bool beurten_verder(std::uint64_t n) {
        const auto doel = relay->beurten() + n;
        return afwachten([&] { return relay->beurten() >= doel; });
    }
};

TEST(BrievenbusLus, UitPolltHijNietEnHoudtDeComputerNietWakker) {
    LusOmgeving l(R"({"aan": false, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}");
    l.starten();
    ASSERT_TRUE(l.beurten_verder(5));
    EXPECT_EQ(l.bus.aantal("haal"), 0);
    EXPECT_EQ(l.houders.gemaakt, 0);

    // On: polls, held awake by one hold for as long as it stays on.
    relay_zetten(*l.relay, true);
    ASSERT_TRUE(afwachten([&] { return l.bus.aantal("haal") >= 3; }));
    EXPECT_EQ(l.houders.vast, 1);
    EXPECT_EQ(l.houders.gemaakt, 1);
    EXPECT_TRUE(l.bus.hub_bekend("123456789"));

    // Off: let go at the latest in the first turn that begins after it, and no more polls.
    relay_zetten(*l.relay, false);
    const auto beurt = l.relay->beurten();
    ASSERT_TRUE(afwachten([&] { return l.houders.vast == 0; }));
    EXPECT_LE(l.houders.los_in_beurt, beurt + 1);
    const int gepolld = l.bus.aantal("haal");
    ASSERT_TRUE(l.beurten_verder(5));
    EXPECT_EQ(l.bus.aantal("haal"), gepolld);
}

TEST(BrievenbusLus, EenBezetteHubKrijgtEenNieuweIdentiteit) {
    LusOmgeving l(R"({"aan": true, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}");
    l.bus.storen("haal", {.status = 409, .inhoud = R"({"fout":"onbekende hub"})"});
    l.starten();
    ASSERT_TRUE(afwachten([&] {
        const std::string id = l.relay->cfg().id;
        return id != "123456789" && l.bus.hub_bekend(id);
    }));
    const HubCfg nieuw = l.relay->cfg();
    EXPECT_EQ(nieuw.id.size(), 9u);
    EXPECT_NE(nieuw.geheim, GEHEIM_A);
    EXPECT_EQ(lees_bestand(l.w.o.map / "relay.json"),
              "{\n  \"aan\": true,\n  \"id\": \"" + nieuw.id + "\",\n  \"geheim\": \"\"\n}");
    auto bewaard = sleutelbos_lezen(l.w.o.sleutels.bos, brievenbus_doel());
    ASSERT_TRUE(bewaard);
    EXPECT_EQ(*bewaard, nieuw.geheim);
    EXPECT_EQ(l.w.server->relay_id(), nieuw.id);
    // The 409 itself is not shown: it was mended.
    EXPECT_EQ(relay_stand(*l.relay)["fout"], "");
}

TEST(BrievenbusLus, DeUitkomstVanEenPollVoorHetScherm) {
    struct Geval {
        const char* wat;
        NepBrievenbus::Storing storing;
        bool ok;
        std::string fout;  // {h}: the fake mailbox's host
    };
    const std::vector<Geval> gevallen = {
        {"an object for a list counts as empty", {.status = 200, .inhoud = R"({"x":1})"}, true, ""},
        {"a server error with its body cut", {.status = 500, .inhoud = std::string(300, 'x')}, false,
         "De brievenbus op {h} gaf fout 500: " + std::string(160, 'x')},
        {"a connection dropped in the answer", {.verbreken = true}, false,
         "Geen verbinding met internet ({h} is niet bereikbaar)."},
        {"too busy", {.status = 429}, false,
         "Het is even te druk op de brievenbus voor deze hoofdcomputer. Probeer het zo opnieuw."},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // Long rests after an empty or failed poll: the first poll's outcome stays in view.
        RelayTijden t = LusOmgeving::snel();
        t.leeg = t.fout = std::chrono::seconds(120);
        LusOmgeving l(R"({"aan": true, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}", t);
        l.bus.storen("haal", g.storing);
        l.starten();
        ASSERT_TRUE(afwachten([&] {
            Json s = relay_stand(*l.relay);
            return s["ok"].get<bool>() || !s["fout"].get<std::string>().empty();
        }));
        Json s = relay_stand(*l.relay);
        std::string fout = g.fout;
        if (auto p = fout.find("{h}"); p != std::string::npos) fout.replace(p, 3, l.bus.host());
        EXPECT_EQ(s["ok"], g.ok);
        EXPECT_EQ(s["fout"], fout);
        EXPECT_EQ(s["thuisActief"], false);
        EXPECT_EQ(l.bus.aantal("haal"), 1);
        EXPECT_EQ(l.bus.aantal("antwoord"), 0);
    }
}

TEST(BrievenbusLus, EenVerzoekDoorDeBrievenbusHeenEnTerug) {
    LusOmgeving l(R"({"aan": true, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}");
    l.starten();
    ASSERT_TRUE(afwachten([&] { return l.bus.hub_bekend(HUB); }));
    const std::string id = willekeur(16);
    const std::string token = l.w.kassa.token;
    auto antwoord = vraag(BrievenbusAgent{}, HUB, id, frame(token, HUB, id, verzoek(id, nu_unix(), token)),
                          std::chrono::seconds(30));
    ASSERT_TRUE(antwoord) << antwoord.error();
    auto open = ontsleutelen(relay_sleutel(token), bytes_van(relay_extra(HUB, id, RICHTING_ANTWOORD)),
                             bytes_van(*antwoord));
    ASSERT_TRUE(open);
    Json j = Json::parse(open->begin(), open->end());
    EXPECT_EQ(j["c"], 200);
    EXPECT_EQ(j["id"], id);
    EXPECT_EQ(j["b"]["ok"]["sessie"], "a1b2c3d4e5f6:sessie1");
    EXPECT_EQ(l.bus.aantal("antwoord"), 1);
    // A poll that brought a request makes the next ones wait long, and the screen shows it.
    EXPECT_TRUE(relay_stand(*l.relay)["thuisActief"].get<bool>());
    ASSERT_TRUE(afwachten([&] {
        for (const auto& q : l.bus.oproepen())
            if (q.find("a=haal") != std::string::npos && q.find("wacht=15") != std::string::npos) return true;
        return false;
    }));
}

TEST(BrievenbusLus, EenAntwoordVierKeerProberenAlleenBijStilte) {
    struct Geval {
        const char* wat;
        std::vector<NepBrievenbus::Storing> storingen;
        bool base64;
        int pogingen;
    };
    const NepBrievenbus::Storing weg{.verbreken = true}, fout500{.status = 500, .inhoud = "stuk"};
    const std::vector<Geval> gevallen = {
        {"at once", {}, true, 1},
        {"after two dropped connections", {weg, weg}, true, 3},
        {"four dropped: given up", {weg, weg, weg, weg, weg}, true, 4},
        {"an error status ends it", {fout500}, true, 1},
        {"after silence an error status ends it", {weg, fout500}, true, 2},
        {"no base64: nothing to post", {}, false, 0},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        LusOmgeving l(R"({"aan": true, "id": "123456789", "geheim": ")" + GEHEIM_A + "\"}");
        // The hub known to the mailbox, and one request of Kassa waiting there.
        ASSERT_EQ(brievenbus_haal(HUB, GEHEIM_A, 0).status(), 200);
        const std::string id = willekeur(16);
        const std::string f = frame(l.w.kassa.token, HUB, id, verzoek(id, nu_unix(), l.w.kassa.token));
        std::thread werkplek([&] { (void)brievenbus_vraag(BrievenbusAgent{}, HUB, id, f, 0); });
        werkplek.join();
        for (const auto& s : g.storingen) l.bus.storen("antwoord", s);
        hub_verzoek_afhandelen(l.relay, HUB, GEHEIM_A, id, g.base64 ? b64(f) : std::string("!"));
        EXPECT_EQ(l.bus.aantal("antwoord"), g.pogingen);
    }
}

}  // namespace
}  // namespace vz
