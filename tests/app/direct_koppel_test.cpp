// The pairing and workstation commands through the registry: the pending link request,
// storing a new link only once verbinding.json is written, the right before the mode, and
// the main computer's keys of `verbinding`. The network's work is the real main computer's
// where it needs no network, and stand-ins for the workstation's requests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "app/opstart.h"
#include "app/registratie.h"
#include "kern/taal.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/brievenbus.h"
#include "netwerk/koppelcode.h"
#include "netwerk/relay.h"
#include "netwerk/werkplek.h"
#include "platform/direct.h"
#include "platform/sleutelbos.h"
#include "platform/verbinding.h"
#include "omgeving.h"  // PriveSleutelbos
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"
#include "tools/variabele.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

// Dutch is the default language that SetUp sets, so these texts fit requests without taal.
const std::string GEEN_VERZOEK = "Er loopt geen koppelverzoek.";
const std::string GEEN_HOOFD = "Deze computer is geen hoofdcomputer.";
// The parentheses matter: with braces this would be a string of two characters instead of
// sixty-four.
const std::string FP(64, 'a');

class DirectKoppelTest : public ::testing::Test {
protected:
    // The one credential store that diensten, staat and wegen() all receive, so a token written by
    // a command can be read back by the test.
    test::PriveSleutelbos sleutels;
    fs::path map;
    ArmRegister arms;
    Diensten diensten;  // the register and the hooks keep it by reference
    OpstartHaken haken;
    DirectRegister r;
    std::shared_ptr<AppStaat> staat = std::make_shared<AppStaat>();
    // What the stand-ins were asked, and what they answer.
    std::vector<Json> gestuurd, gevolgd;
    // Answered to every poll until a test replaces it; that is how a pending request is moved on
    // to its next status.
    Uitkomst<Json> volg_antwoord = Json{{"status", "wacht"}};
    std::vector<std::string> rechten;  // the rights asked along the routing
    // While set, each call forwarded by als_werkplek fails with this text, after the right asked
    // for has been noted.
    std::optional<std::string> recht_weigering;

    void SetUp() override {
        std::string s = "/tmp/vz-koppel-XXXXXX";
        map = ::mkdtemp(s.data());
        standaard_taal_zetten(NL);
        // A test may put another function in this hook after the registration below and the
        // commands will use it, because the register keeps haken by reference.
        haken.koppelverzoek_sturen = [this](const std::string& adres, const std::string& naam,
                                            const std::optional<std::string>& vorige) -> Uitkomst<Json> {
            gestuurd.push_back({{"adres", adres}, {"naam", naam}, {"vorige", vorige ? Json(*vorige) : Json()}});
            // The port is added to the address given, so the tests can tell the address that was
            // typed from the one the main computer is known by afterwards.
            return Json{{"id", 7},          {"adres", adres + ":47123"}, {"naam", "Piet op HOOFD"},
                        {"fp", FP},         {"code", "123 456"},         {"relay", "123456789"}};
        };
        haken.koppelverzoek_volgen = [this](const std::string& adres, const std::string& fp, std::uint64_t id) {
            gevolgd.push_back({{"adres", adres}, {"fp", fp}, {"id", id}});
            return volg_antwoord;
        };
        diensten.sleutelbos = sleutels.bos;
        registreer_direct_app(r, arms, diensten, haken);
        staat->sleutelbos = sleutels.bos;
        staat->modus = "alleen";
        staat->gegevensmap = (map / "gegevens").string();
        // Made beforehand because tests put files here themselves, or block the place where one
        // should go.
        fs::create_directories(staat->gegevensmap);
        staat->aanroeper = {"0123456789abcdef", "Kassa op KANTOOR"};
    }
    // The main computer's roads with nothing but the credential store.
    HoofdWegen wegen() const {
        HoofdWegen w;
        w.sleutelbos = sleutels.bos;
        return w;
    }
    void TearDown() override {
        fs::remove_all(map);
        standaard_taal_zetten(NL);
    }
    // Passes no application, so what a command did is read from its answer, from staat and from
    // the files. After thirty seconds the wait ends with an error; the promise lives on in the
    // callback for an answer that comes later.
    Uitkomst<Json> doe(const std::string& naam, const Json& args = Json::object()) {
        auto p = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto f = p->get_future();
        if (!r.uitvoeren(naam, args, staat, nullptr, [p](Uitkomst<Json> u) { p->set_value(std::move(u)); }))
            return fout("Command " + naam + " not found");
        if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return fout("geen antwoord");
        return f.get();
    }
    // A workstation with a link: every right is asked of the main computer along the routing.
    void als_werkplek() {
        staat->modus = "werkplek";
        staat->hoofd = *verbinding_laden("127.0.0.1:9", FP, "t", "s", std::nullopt, false);
        // Nothing leaves the computer: the right is noted first and only then refused or granted,
        // so rechten also shows the rights that were refused.
        staat->doorstuur_weg = [this](HoofdVerbinding&, std::string_view naam, const Json& args) -> Uitkomst<Json> {
            if (naam == "rechten_eis") rechten.push_back(args.value("wat", ""));
            if (recht_weigering) return fout(*recht_weigering);
            return Json();
        };
    }
    // A main computer with the network's hooks, its relay side loaded but not running; every
    // right is asked of the local road.
    void als_hoofdcomputer_met_relay() {
        netwerk_haken_aanreiken(haken, arms, diensten);
        auto db = Db::geheugen();
        // A failure here leaves only this helper, with staat half filled. Callers therefore wrap
        // the call in ASSERT_NO_FATAL_FAILURE, which stops the test as well.
        ASSERT_TRUE(db);
        staat->database = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
        staat->lokale_weg = [this](DatabaseStaat&, const Aanroeper&, std::string_view naam,
                                   const Json& args) -> Uitkomst<Json> {
            if (naam == "rechten_eis") rechten.push_back(args.value("wat", ""));
            return Json();
        };
        staat->modus = "hoofd";
        // The order is fixed: the server takes the database made above, and the relay on the next
        // line is loaded from the server.
        staat->server = std::make_shared<HoofdServer>(staat->gegevensmap, "Piet op HOOFD", staat->database,
                                                      sha256("certificaat"), std::vector<Werkplek>{}, wegen());
        staat->relay = relay_laden(staat->server, staat->gegevensmap);
    }
    std::string lees(const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

TEST_F(DirectKoppelTest, KoppelStartHoudtHetLopendeVerzoekBij) {
    EXPECT_EQ(doe("koppel_check").error(), GEEN_VERZOEK);
    EXPECT_EQ(doe("koppel_check", {{"taal", "en"}}).error(), "There is no link request in progress.");

    auto a = doe("koppel_start", {{"adres", "192.168.1.20"}});
    ASSERT_TRUE(a) << a.error();
    // Of what the hook answered, only these three reach the caller. The id stays behind in the
    // pending request, where koppel_check needs it.
    EXPECT_EQ(*a, (Json{{"adres", "192.168.1.20:47123"}, {"code", "123 456"}, {"naam", "Piet op HOOFD"}}));
    ASSERT_EQ(gestuurd.size(), 1u);
    // The name comes from staat->aanroeper and not from the arguments. Without a stored link,
    // vorige is null.
    EXPECT_EQ(gestuurd[0], (Json{{"adres", "192.168.1.20"}, {"naam", "Kassa op KANTOOR"}, {"vorige", nullptr}}));
    ASSERT_TRUE(staat->lopend_koppelverzoek);
    EXPECT_EQ((*staat->lopend_koppelverzoek)["id"], 7);

    // With a stored link its token goes along as the proof of it.
    staat->config.hoofd = HoofdCfg{"10.0.0.1:47123", "Oud", FP, "oud-token", std::nullopt, false};
    ASSERT_TRUE(doe("koppel_start", {{"adres", "10.0.0.2"}}));
    EXPECT_EQ(gestuurd[1]["vorige"], "oud-token");

    // A failing request leaves the pending one as it was.
    haken.koppelverzoek_sturen = [](const std::string&, const std::string&, const std::optional<std::string>&)
        -> Uitkomst<Json> { return fout("De hoofdcomputer is niet bereikbaar."); };
    // A copy, so that a change to the pending request cannot change the expected value along with
    // it.
    const Json voor = *staat->lopend_koppelverzoek;
    EXPECT_EQ(doe("koppel_start", {{"adres", "10.0.0.3"}}).error(), "De hoofdcomputer is niet bereikbaar.");
    EXPECT_EQ(*staat->lopend_koppelverzoek, voor);
}

TEST_F(DirectKoppelTest, KoppelCheckVolgtTotHetEinde) {
    ASSERT_TRUE(doe("koppel_start", {{"adres", "10.0.0.2"}}));
    // value_or turns an error into null, so an unexpected failure shows up as a difference instead
    // of an exception.
    EXPECT_EQ(doe("koppel_check").value_or(Json()), "wacht");
    ASSERT_EQ(gevolgd.size(), 1u);
    // The poll uses the address with the port from the answer, not the one given to koppel_start.
    EXPECT_EQ(gevolgd[0], (Json{{"adres", "10.0.0.2:47123"}, {"fp", FP}, {"id", 7}}));
    // A failing poll is answered and the request stays.
    volg_antwoord = fout("De hoofdcomputer is niet bereikbaar.");
    EXPECT_EQ(doe("koppel_check").error(), "De hoofdcomputer is niet bereikbaar.");
    // A final status is reported once and ends the request, so the next check finds none. The
    // start at the end of the loop gives the next round a request to finish.
    for (const char* einde : {"geweigerd", "verlopen"}) {
        volg_antwoord = Json{{"status", einde}};
        EXPECT_EQ(doe("koppel_check").value_or(Json()), einde);
        EXPECT_EQ(doe("koppel_check").error(), GEEN_VERZOEK) << einde;
        ASSERT_TRUE(doe("koppel_start", {{"adres", "10.0.0.2"}}));
    }
    // None of these outcomes is "ok", so no link may have been written.
    EXPECT_FALSE(fs::exists(fs::path(staat->gegevensmap) / "verbinding.json"));
}

TEST_F(DirectKoppelTest, OkSchrijftDeKoppelingEerstNaarHetBestand) {
    const fs::path bestand = fs::path(staat->gegevensmap) / "verbinding.json";
    // An earlier link whose token rests in the credential store.
    staat->config = Config{"alleen", HoofdCfg{"10.0.0.1:47123", "Oud", FP, "oud-token", std::nullopt, false}, "de"};
    // Writes the file and puts the token in the credential store, so the failure below has an
    // earlier link it could damage.
    ASSERT_TRUE(verbinding_schrijven(*staat, staat->config));
    ASSERT_TRUE(doe("koppel_start", {{"adres", "10.0.0.2"}}));
    volg_antwoord = Json{{"status", "ok"}, {"token", std::string(64, 'f')}};

    // A folder with something in it stands where the file goes: the write fails (for root too).
    const std::string voor = lees(bestand);
    fs::rename(bestand, map / "bewaard.json");
    fs::create_directories(bestand / "bezet");
    // Taken before the failing command, to compare the link in memory with afterwards.
    const Config staat_voor = staat->config_kopie();
    auto mislukt = doe("koppel_check");
    ASSERT_FALSE(mislukt);
    EXPECT_FALSE(mislukt.error().empty());
    EXPECT_TRUE(fs::is_directory(bestand / "bezet"));
    EXPECT_EQ(staat->config_kopie().hoofd->adres, staat_voor.hoofd->adres);
    EXPECT_EQ(staat->config_kopie().modus, "alleen");
    // Reading can fail, or succeed without finding a token. Both become nullopt here and so both
    // fail the comparison.
    EXPECT_EQ(sleutelbos_lezen(sleutels.bos, werkplek_token_doel()).value_or(std::nullopt), "oud-token")
        << "the earlier link keeps its token";
    EXPECT_TRUE(staat->lopend_koppelverzoek) << "the request stays for the next try";

    // Clears the obstacle and puts the old file back, so the second try starts from the situation
    // before the first.
    fs::remove_all(bestand);
    fs::rename(map / "bewaard.json", bestand);
    EXPECT_EQ(lees(bestand), voor);
    // The same request is polled again without a new koppel_start, which works only because the
    // failed write did not use it up.
    EXPECT_EQ(doe("koppel_check").value_or(Json()), "ok");
    Config k = config_lezen(staat->gegevensmap);
    EXPECT_EQ(k.modus, "werkplek");
    // Only the mode and the link are replaced; the language from the earlier configuration has to
    // survive.
    EXPECT_EQ(k.taal, "de");
    ASSERT_TRUE(k.hoofd);
    EXPECT_EQ(k.hoofd->adres, "10.0.0.2:47123");
    EXPECT_EQ(k.hoofd->naam, "Piet op HOOFD");
    EXPECT_EQ(k.hoofd->fp, FP);
    EXPECT_EQ(k.hoofd->relay, "123456789");
    // A link made directly over the network starts with this off, even though a mailbox id was
    // stored with it.
    EXPECT_FALSE(k.hoofd->internet);
    // The token is asked for separately because the file holds only the rest of the link.
    EXPECT_EQ(werkplek_token_lezen(sleutels.bos, *k.hoofd).value_or(""), std::string(64, 'f'));
    EXPECT_EQ(lees(bestand).find(std::string(64, 'f')), std::string::npos) << "the token rests in the credential store";
    EXPECT_EQ(staat->config_kopie().hoofd->adres, "10.0.0.2:47123");
    EXPECT_EQ(staat->modus, "alleen") << "the running mode changes only by a restart";
    // Once the link is stored the request is used up, so a second check cannot store it again.
    EXPECT_EQ(doe("koppel_check").error(), GEEN_VERZOEK);

    // A main computer that gave no mailbox id stores none; an earlier link is gone.
    haken.koppelverzoek_sturen = [](const std::string& adres, const std::string&, const std::optional<std::string>&)
        -> Uitkomst<Json> { return Json{{"id", 8}, {"adres", adres}, {"naam", "Ander"}, {"fp", FP}, {"relay", nullptr}}; };
    // The poll still answers "ok" from before, so one check is enough. This address brings its own
    // port, which must be kept.
    ASSERT_TRUE(doe("koppel_start", {{"adres", "10.0.0.5:5000"}}));
    EXPECT_EQ(doe("koppel_check").value_or(Json()), "ok");
    k = config_lezen(staat->gegevensmap);
    EXPECT_EQ(k.hoofd->adres, "10.0.0.5:5000");
    EXPECT_EQ(k.hoofd->naam, "Ander");
    // The null replaces the id of the previous link. Keeping 123456789 would tie the new main
    // computer to another one's mailbox.
    EXPECT_FALSE(k.hoofd->relay);
}

TEST_F(DirectKoppelTest, EerstHetRechtDanDeStand) {
    als_werkplek();
    // Refusing needs no right; allowing asks it first, then finds no main computer here.
    EXPECT_EQ(doe("koppel_antwoord", {{"id", 5}, {"ok", false}}).error(), GEEN_HOOFD);
    EXPECT_TRUE(rechten.empty());
    EXPECT_EQ(doe("koppel_weigeren", {{"ids", {5, 6}}}).error(), GEEN_HOOFD);
    EXPECT_TRUE(rechten.empty());
    // With permission granted, "beheer" is noted and the missing server is the next obstacle, so
    // both steps leave a trace.
    EXPECT_EQ(doe("koppel_antwoord", {{"id", 5}, {"ok", true}}).error(), GEEN_HOOFD);
    EXPECT_EQ(rechten, std::vector<std::string>{"beheer"});
    // From here a command that looked at the state first would answer GEEN_HOOFD instead of this
    // refusal, which shows the order for each of the five.
    recht_weigering = "Je mag dit niet.";
    for (auto [naam, args] : std::vector<std::pair<std::string, Json>>{{"koppel_antwoord", {{"id", 5}, {"ok", true}}},
                                                                       {"werkplek_verwijder", {{"id", "abc"}}},
                                                                       {"koppelcode_maken", Json::object()},
                                                                       {"koppelcode_intrekken", Json::object()},
                                                                       {"relay_instellen", {{"aan", true}}}})
        EXPECT_EQ(doe(naam, args).error(), "Je mag dit niet.") << naam;
    recht_weigering.reset();
    for (auto [naam, args] : std::vector<std::pair<std::string, Json>>{{"werkplek_verwijder", {{"id", "abc"}}},
                                                                       {"koppelcode_maken", Json::object()},
                                                                       {"koppelcode_intrekken", Json::object()},
                                                                       {"relay_instellen", {{"aan", false}}}}) {
        // With the right granted again, the same commands get as far as the state. Switching the
        // relay off meets the same check as switching it on did.
        EXPECT_EQ(doe(naam, args).error(), GEEN_HOOFD) << naam;
        Json duits = args;
        duits["taal"] = "de";
        EXPECT_EQ(doe(naam, duits).error(), "Dieser Computer ist kein Hauptcomputer.") << naam;
    }
    // The hooks take an unsigned id, so a negative one has to be refused as an argument. Only the
    // presence of an error is fixed here, not its text.
    EXPECT_EQ(doe("koppel_antwoord", {{"id", -1}, {"ok", false}}).error().empty(), false);
}

TEST_F(DirectKoppelTest, OpDeHoofdcomputer) {
    netwerk_haken_aanreiken(haken, arms, diensten);
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    staat->database = std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db));
    // Grants every right, so the answers below depend only on the state of the server.
    staat->lokale_weg = [](DatabaseStaat&, const Aanroeper&, std::string_view, const Json&) -> Uitkomst<Json> {
        return Json();
    };
    staat->modus = "hoofd";
    Werkplek kassa{"a1b2c3d4e5f6", "Kassa", std::string(64, '1'), "01-02-2027 10:00", "", ""};
    staat->server = std::make_shared<HoofdServer>(staat->gegevensmap, "Piet op HOOFD", staat->database,
                                                  sha256("certificaat"), std::vector<Werkplek>{kassa}, wegen());

    auto v = doe("verbinding");
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)["poort"], 47123);
    EXPECT_EQ((*v)["verzoeken"], Json::array());
    EXPECT_TRUE(v->contains("koppelcode"));
    // On a main computer the key is present even without a code: null means there is none now.
    EXPECT_TRUE((*v)["koppelcode"].is_null());
    EXPECT_EQ((*v)["werkplekken"].size(), 1u);
    // A link code while it is unused and before its expiry; used, it is null again.
    staat->server->relay_id_zetten("123456789");
    // The function passed in takes the place of the mailbox and accepts whatever it is given, so
    // making the code needs no network.
    ASSERT_TRUE(koppelcode_nieuw(*staat->server, "123456789", [](const std::string&) -> Uitkomst<bool> { return true; },
                                 static_cast<std::uint64_t>(std::time(nullptr))));
    const Json code = doe("verbinding").value_or(Json())["koppelcode"];
    ASSERT_TRUE(code.is_object()) << code;
    // Nine characters is two groups of four with a space between, as in "k7m4 q9xp".
    EXPECT_EQ(code["code"].get<std::string>().size(), 9u);
    // Sixteen is the length of a moment such as "01-02-2027 10:00".
    EXPECT_EQ(code["tot"].get<std::string>().size(), 16u);
    // Filling gebruik is enough to mark the code as used. It still exists in the server, but is no
    // longer shown.
    staat->server->koppelcode_bij([](KoppelcodeStaat& s) { s.code->gebruik = KoppelGebruik{"p", Json(), 0}; });
    EXPECT_TRUE(doe("verbinding").value_or(Json())["koppelcode"].is_null());

    // No request is waiting, so id 5 is unknown. Allowing and refusing give the same answer.
    EXPECT_EQ(doe("koppel_antwoord", {{"id", 5}, {"ok", true}}).error(), "Dit verzoek bestaat niet meer.");
    EXPECT_EQ(doe("koppel_antwoord", {{"id", 5}, {"ok", false}, {"taal", "en"}}).error(), "This request no longer exists.");
    EXPECT_EQ(doe("koppel_weigeren", {{"ids", {5}}}).error(), "Dit verzoek bestaat niet meer.");
    EXPECT_FALSE(doe("koppel_weigeren", {{"ids", 5}})) << "a list of ids";
    // Removing an unknown workstation succeeds with null and leaves the list alone, so repeating a
    // removal does no harm.
    auto weg = doe("werkplek_verwijder", {{"id", "onbekend"}});
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_TRUE(weg->is_null());
    EXPECT_EQ(staat->server->werkplekken().size(), 1u);
    ASSERT_TRUE(doe("werkplek_verwijder", {{"id", "a1b2c3d4e5f6"}}));
    EXPECT_TRUE(staat->server->werkplekken().empty());
    // Removing the last one writes an empty list and does not delete the file.
    EXPECT_EQ(lees(fs::path(staat->gegevensmap) / "werkplekken.json"), "[]");
}

TEST_F(DirectKoppelTest, WerkenVanBuitenafAanEnUit) {
    // Carries a failure inside the helper over to this test, which would otherwise go on without a
    // server or relay.
    ASSERT_NO_FATAL_FAILURE(als_hoofdcomputer_met_relay());

    auto v = doe("verbinding");
    ASSERT_TRUE(v) << v.error();
    // Before the first switch-on there is no id yet, and that is shown as an empty text and not as
    // null.
    EXPECT_EQ((*v)["relay"]["aan"], false);
    EXPECT_EQ((*v)["relay"]["id"], "");

    auto aan = doe("relay_instellen", {{"aan", true}});
    ASSERT_TRUE(aan) << aan.error();
    // Exactly one entry: switching asks the right once, and the verbinding request before it asked
    // none.
    EXPECT_EQ(rechten, std::vector<std::string>{"beheer"});
    EXPECT_EQ((*aan)["aan"], true);
    const std::string id = staat->relay->cfg().id;
    ASSERT_EQ(id.size(), 9u);
    // The stored id has nine characters without spaces; the answer groups them by three for
    // reading, so 123456789 would become "123 456 789".
    EXPECT_EQ((*aan)["id"], id.substr(0, 3) + " " + id.substr(3, 3) + " " + id.substr(6));
    EXPECT_EQ(*aan, relay_stand(*staat->relay));
    EXPECT_EQ(staat->server->relay_id(), id);
    // The answer to switching and the later status must be the same object, so a screen can use
    // either.
    EXPECT_EQ((*doe("verbinding"))["relay"], *aan);

    auto uit = doe("relay_instellen", {{"aan", false}});
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ((*uit)["aan"], false);
    // Switching off keeps the id in the configuration, so the next switch-on does not need a new
    // one. The server does stop handing it out, as the line below checks.
    EXPECT_EQ(staat->relay->cfg().id, id);
    EXPECT_EQ(staat->server->relay_id(), std::nullopt);
}

}  // namespace

namespace {

TEST_F(DirectKoppelTest, KoppelInternetSchrijftDeKoppelingViaDeBrievenbus) {
    const fs::path bestand = fs::path(staat->gegevensmap) / "verbinding.json";
    staat->config = Config{"alleen", HoofdCfg{"10.0.0.1:47123", "Oud", FP, "oud-token", std::nullopt, false}, "en"};
    ASSERT_TRUE(verbinding_schrijven(*staat, staat->config));
    std::vector<Json> gevraagd;
    Uitkomst<Json> antwoord = Json{{"hub", "987654321"}, {"token", std::string(64, 'e')}, {"fp", FP},
                                   {"naam", "Piet op HOOFD"}, {"adres", "0.0.0.0:47123"}};
    // Captures local variables by reference, so the hook may only be called while this test runs.
    // Changing antwoord between two commands changes what the next one gets.
    haken.koppelen_via_internet = [&](const std::string& code, const std::string& naam,
                                      const std::optional<std::string>& vorige) -> Uitkomst<Json> {
        gevraagd.push_back({{"code", code}, {"naam", naam}, {"vorige", vorige ? Json(*vorige) : Json()}});
        return antwoord;
    };

    // A refusal changes nothing.
    antwoord = fout("De koppelcode klopt niet.");
    auto mislukt = doe("koppel_internet", {{"code", "k7m4 q9xp"}});
    ASSERT_FALSE(mislukt);
    EXPECT_EQ(mislukt.error(), "De koppelcode klopt niet.");
    EXPECT_EQ(config_lezen(staat->gegevensmap).modus, "alleen");

    antwoord = Json{{"hub", "987654321"}, {"token", std::string(64, 'e')}, {"fp", FP}, {"naam", "Piet op HOOFD"},
                    {"adres", "0.0.0.0:47123"}};
    // This result hides the fixture's register r inside the test; doe still uses the member.
    auto r = doe("koppel_internet", {{"code", "k7m4 q9xp"}});
    ASSERT_TRUE(r) << r.error();
    // Only the name goes back to the caller. The token and the other details are stored and not
    // shown.
    EXPECT_EQ(*r, (Json{{"naam", "Piet op HOOFD"}}));
    ASSERT_EQ(gevraagd.size(), 2u);
    // Index 1 is the second attempt, as the refused one was noted too. The code is passed on as
    // typed, spaces included, with the old token as proof of the earlier link.
    EXPECT_EQ(gevraagd[1], (Json{{"code", "k7m4 q9xp"}, {"naam", "Kassa op KANTOOR"}, {"vorige", "oud-token"}}));

    Config k = config_lezen(staat->gegevensmap);
    EXPECT_EQ(k.modus, "werkplek");
    EXPECT_EQ(k.taal, "en");
    ASSERT_TRUE(k.hoofd);
    EXPECT_EQ(k.hoofd->adres, "0.0.0.0:47123");
    EXPECT_EQ(k.hoofd->naam, "Piet op HOOFD");
    EXPECT_EQ(k.hoofd->fp, FP);
    // What the mailbox calls hub is stored as the link's relay.
    EXPECT_EQ(k.hoofd->relay, "987654321");
    // Unlike a link made with koppel_start, this one starts with the mailbox as its route.
    EXPECT_TRUE(k.hoofd->internet);
    EXPECT_EQ(werkplek_token_lezen(sleutels.bos, *k.hoofd).value_or(""), std::string(64, 'e'));
    EXPECT_EQ(lees(bestand).find(std::string(64, 'e')), std::string::npos);
    EXPECT_EQ(staat->config_kopie().hoofd->relay, "987654321");

    // Without a code the arguments are refused before the mailbox is asked.
    EXPECT_FALSE(doe("koppel_internet", Json::object()));
    // Still the two earlier calls: the hook was not reached.
    EXPECT_EQ(gevraagd.size(), 2u);
}

}  // namespace

namespace {

// The link code's commands through the register, against the stand-in mailbox: the right
// first, working from outside switched on by making a code, the code in `verbinding`, and
// withdrawing it releases its slot.
TEST_F(DirectKoppelTest, KoppelcodeMakenEnIntrekken) {
    // Declared before the variable that holds its address, so it is destroyed after it and the
    // address is never left pointing to a stopped mailbox.
    test::NepBrievenbus bus;
    test::Omgeving adres{"VELDORIX_RELAY", bus.adres()};
    ASSERT_NO_FATAL_FAILURE(als_hoofdcomputer_met_relay());
    ASSERT_FALSE(staat->relay->cfg().aan);

    // Switched on by the first try; the mailbox learns the new hub by its first poll.
    auto eerst = doe("koppelcode_maken");
    ASSERT_FALSE(eerst);
    EXPECT_EQ(eerst.error(), brievenbus_hub_onbekend_tekst());
    EXPECT_EQ(rechten, std::vector<std::string>{"beheer"});
    // The failed attempt does not undo the switch: the relay stays on, so a second try can succeed
    // once the hub is known.
    ASSERT_TRUE(staat->relay->cfg().aan);
    auto ik = staat->relay->werkend();
    ASSERT_TRUE(ik);
    // The relay is loaded but does not run, so the test makes this first poll itself with the
    // relay's own id and secret.
    ASSERT_TRUE(brievenbus_haal(ik->id, ik->geheim, 0).gelukt());

    auto code = doe("koppelcode_maken");
    ASSERT_TRUE(code) << code.error();
    ASSERT_TRUE(code->is_object());
    EXPECT_EQ((*code)["code"].get<std::string>().size(), 9u);
    EXPECT_EQ((*doe("verbinding"))["koppelcode"], *code);
    EXPECT_TRUE(fs::exists(fs::path(staat->gegevensmap) / "koppelcode.json"));

    // Counted before withdrawing, so that calls made while setting up the code do not matter.
    const int wijs = bus.aantal("wijs");
    auto weg = doe("koppelcode_intrekken");
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_TRUE(weg->is_null());
    EXPECT_TRUE((*doe("verbinding"))["koppelcode"].is_null());
    EXPECT_FALSE(fs::exists(fs::path(staat->gegevensmap) / "koppelcode.json"));
    // The release can arrive after the command has answered, so the count is waited for instead of
    // read once.
    EXPECT_TRUE(test::afwachten([&] { return bus.aantal("wijs") == wijs + 1; }));
    // Two attempts to make a code and one withdrawal ask the right once each; the verbinding
    // requests in between add nothing.
    EXPECT_EQ(rechten.size(), 3u);

    // Switching working from outside off drops a code.
    ASSERT_TRUE(doe("koppelcode_maken"));
    ASSERT_TRUE(fs::exists(fs::path(staat->gegevensmap) / "koppelcode.json"));
    ASSERT_TRUE(doe("relay_instellen", {{"aan", false}}));
    EXPECT_FALSE(fs::exists(fs::path(staat->gegevensmap) / "koppelcode.json"));
    ASSERT_TRUE(doe("relay_instellen", {{"aan", true}}));
    // Switching on again does not bring the old code back; a new one has to be made.
    EXPECT_TRUE((*doe("verbinding"))["koppelcode"].is_null());
}

}  // namespace
