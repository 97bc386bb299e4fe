// The workstation's side: the stored link and its token at rest, the pinned connection,
// forwarding and its answers, and the event loop — over real TLS on loopback, each test in a
// network of its own, against the real main computer or a stand-in that speaks its routes.
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "hoofd_hulp.h"
#include "kern/taal.h"
#include "netns.h"
#include "standin.h"
#include "netwerk/certificaat.h"
#include "netwerk/werkplek.h"
#include "netwerk/werkplekpomp.h"
#include "platform/route.h"
#include "platform/verbinding.h"
#include "tools/afwachten.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

const std::string V = PROGRAMMA_VERSIE;
const std::string BESCHADIGD =
    "De gegevens van de hoofdcomputer op deze werkplek zijn beschadigd (de vingerafdruk van het certificaat). "
    "Koppel deze werkplek opnieuw.";
const std::string ANDER =
    "Verbinding geweigerd: het certificaat van de hoofdcomputer klopt niet (een andere computer, of is VELDORIX ZEV "
    "daar opnieuw geïnstalleerd?). Koppel deze werkplek opnieuw als het echt de hoofdcomputer is.";
const std::string NIET_BEREIKBAAR =
    "De hoofdcomputer is niet bereikbaar. Staat hij aan en draait VELDORIX ZEV daar als hoofdcomputer?";
const std::string NIET_OP_TIJD =
    "De hoofdcomputer antwoordde niet op tijd. Misschien is het wel uitgevoerd: kijk het na voordat je het opnieuw "
    "probeert.";

// A thread language for the test's body, set back afterwards.
struct TaalVoorDraad {
    Taal oud = taal_byte();
    explicit TaalVoorDraad(Taal t) { taal_byte() = t; }
    ~TaalVoorDraad() { taal_byte() = oud; }
};

TEST(WerkplekLaden, VingerafdrukMoet64HexadecimaleTekensZijn) {
    TaalVoorDraad nl(NL);
    const std::string goed = std::string(62, 'a') + "0f";
    struct Geval {
        std::string fp;
        bool laadt;
    };
    const std::vector<Geval> gevallen = {
        {goed, true},
        {std::string(62, 'A') + "0F", true},  // upper case loads
        {std::string(63, 'a'), false},
        {std::string(65, 'a'), false},
        {std::string(63, 'a') + "g", false},
        {std::string(62, 'a') + "\xc3\xa9", false},  // 64 bytes, but one character is not ASCII
        {std::string(62, 'a') + " 0", false},
        {"", false},
    };
    for (const auto& g : gevallen) {
        auto v = verbinding_laden("127.0.0.1:47123", g.fp, "t", "s", std::nullopt, false);
        EXPECT_EQ(v.has_value(), g.laadt) << g.fp;
        if (!v) {
            EXPECT_EQ(v.error(), BESCHADIGD);
        }
    }
    TaalVoorDraad en(EN);
    auto v = verbinding_laden("h:1", "x", "t", "s", std::nullopt, false);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(),
              "The main computer details on this workstation are damaged (the certificate fingerprint). Link this "
              "workstation again.");
}

TEST(WerkplekLaden, RelayEnInternet) {
    const std::string fp(64, 'a');
    struct Geval {
        std::optional<std::string> relay;
        bool internet;
        std::optional<std::string> id;
    };
    for (const auto& g : std::vector<Geval>{{std::nullopt, true, std::nullopt},
                                            {"", true, std::nullopt},
                                            {"123456789", false, "123456789"}}) {
        auto v = verbinding_laden("127.0.0.1:47123", fp, "t", "s", g.relay, g.internet);
        ASSERT_TRUE(v);
        EXPECT_EQ((*v)->relay_id_lezen(), g.id);
        EXPECT_FALSE((*v)->via_internet());
        EXPECT_EQ((*v)->basis(), "https://127.0.0.1:47123");
    }
}

// verbinding.json and the token in the credential store.
struct OpslagOmgeving {
    PriveSleutelbos sleutels;
    fs::path map = nieuwe_map("werkplek");
    PlatformStaat staat;
    OpslagOmgeving() {
        ::unsetenv("VELDORIX_PROFIEL");
        staat.gegevensmap = map.string();
        staat.sleutelbos = sleutels.bos;
    }
    ~OpslagOmgeving() {
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    std::string bestand() const { return lees_bestand(map / "verbinding.json"); }
    void bestand_zetten(const std::string& t) const { std::ofstream(map / "verbinding.json") << t; }
};

TEST(WerkplekKoppeling, TokenRustInDeSleutelbos) {
    OpslagOmgeving o;
    const std::string token(64, 'c'), fp(64, 'a');
    Config c;
    c.modus = "werkplek";
    c.hoofd = HoofdCfg{"10.0.0.2:47123", "KANTOOR", fp, token, std::nullopt, false};
    ASSERT_TRUE(verbinding_schrijven(o.staat, c));
    EXPECT_EQ(o.bestand(), "{\n  \"modus\": \"werkplek\",\n  \"hoofd\": {\n    \"adres\": \"10.0.0.2:47123\",\n    "
                           "\"naam\": \"KANTOOR\",\n    \"fp\": \"" +
                               fp + "\",\n    \"token\": \"\"\n  }\n}");
    EXPECT_EQ(sleutelbos_lezen(o.sleutels.bos, "VELDORIX ZEV werkplek").value(), token);
    // Read back: the empty token is the store's.
    auto gelezen = config_lezen_streng(o.map.string());
    ASSERT_TRUE(gelezen && *gelezen);
    EXPECT_EQ(werkplek_token_lezen(o.sleutels.bos, *(*gelezen)->hoofd).value(), token);

    // A second profile has a store entry of its own.
    ::setenv("VELDORIX_PROFIEL", "test", 1);
    EXPECT_EQ(werkplek_token_doel(), "VELDORIX ZEV werkplek (test)");
    ::unsetenv("VELDORIX_PROFIEL");

    // A plain token in the file is the token, and moves into the store at the next write.
    ASSERT_TRUE(sleutelbos_wissen(o.sleutels.bos, "VELDORIX ZEV werkplek"));
    const std::string ander(64, 'd');
    o.bestand_zetten(R"({"modus":"werkplek","hoofd":{"adres":"a:1","naam":"n","fp":")" + fp + R"(","token":")" +
                     ander + R"(","later":{"x":1}}})");
    gelezen = config_lezen_streng(o.map.string());
    ASSERT_TRUE(gelezen && *gelezen) << "an extra key inside hoofd is skipped";
    EXPECT_EQ((*gelezen)->hoofd->token, ander);
    o.staat.config = **gelezen;
    ASSERT_TRUE(config_wijzigen(o.staat, [](Config& k) {
        k.taal = "en";
        return true;
    }));
    EXPECT_EQ(o.bestand().find(ander), std::string::npos);
    EXPECT_NE(o.bestand().find("\"token\": \"\""), std::string::npos);
    EXPECT_EQ(sleutelbos_lezen(o.sleutels.bos, "VELDORIX ZEV werkplek").value(), ander);
    // A later write of the loaded record (token "") leaves the stored token alone.
    o.staat.config.hoofd->token.clear();
    ASSERT_TRUE(config_wijzigen(o.staat, [](Config& k) {
        k.hoofd->relay = "123456789";
        return true;
    }));
    EXPECT_EQ(sleutelbos_lezen(o.sleutels.bos, "VELDORIX ZEV werkplek").value(), ander);
}

TEST(WerkplekKoppeling, RelayEnInternetBijHetLezen) {
    OpslagOmgeving o;
    const std::string kop = R"({"modus":"werkplek","hoofd":{"adres":"a:1","naam":"n","fp":"f","token":"t")";
    struct Geval {
        std::string rest;
        bool leesbaar;
        std::optional<std::string> relay;
        bool internet;
    };
    const std::vector<Geval> gevallen = {
        {"}}", true, std::nullopt, false},
        {R"(,"relay":null}})", true, std::nullopt, false},
        {R"(,"relay":""}})", true, "", false},
        {R"(,"relay":"123456789","internet":true}})", true, "123456789", true},
        {R"(,"relay":5}})", false, std::nullopt, false},
        {R"(,"internet":"ja"}})", false, std::nullopt, false},
        {R"(,"internet":null}})", false, std::nullopt, false},
    };
    for (const auto& g : gevallen) {
        o.bestand_zetten(kop + g.rest);
        auto c = config_lezen_streng(o.map.string());
        ASSERT_EQ(c.has_value(), g.leesbaar) << g.rest;
        if (!c) continue;
        EXPECT_EQ((*c)->hoofd->relay, g.relay) << g.rest;
        EXPECT_EQ((*c)->hoofd->internet, g.internet) << g.rest;
    }
}

TEST(WerkplekKoppeling, SleutelbosDieFaaltGeeftGeenKoppeling) {
    OpslagOmgeving o;
    HoofdCfg h{"127.0.0.1:47123", "n", std::string(64, 'a'), "", std::nullopt, false};
    // No token in the store: the link loads with an empty token (the main computer refuses).
    auto v = verbinding_laden(o.sleutels.bos, h, "s");
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)->token(), "");
    // A store that cannot be read is no missing token: its message is the reason.
    o.sleutels.stuk_maken();
    v = verbinding_laden(o.sleutels.bos, h, "s");
    ASSERT_FALSE(v);
    auto eigen = sleutelbos_lezen(o.sleutels.bos, "VELDORIX ZEV werkplek");
    ASSERT_FALSE(eigen);
    EXPECT_EQ(v.error(), eigen.error());
    // And writing a link fails with it, the file left as it was.
    o.bestand_zetten("oud");
    Config c;
    c.modus = "werkplek";
    c.hoofd = h;
    c.hoofd->token = std::string(64, 'c');
    EXPECT_FALSE(verbinding_schrijven(o.staat, c));
    EXPECT_EQ(o.bestand(), "oud");
}

WerkplekTijden korte_tijden() {
    WerkplekTijden t;
    t.gewoon = 1500ms;
    t.lang = 6000ms;
    t.wacht = 5000ms;
    t.snel = 1000ms;
    t.verbinden = 1000ms;
    return t;
}

std::shared_ptr<HoofdVerbinding> verbinding_met(const std::string& adres, const std::string& fp,
                                                std::optional<std::string> relay = std::nullopt) {
    auto v = verbinding_laden(adres, fp, std::string(64, 'b'), "abcdef0123456789", relay, false, korte_tijden());
    if (!v) throw std::runtime_error(v.error());
    return *v;
}

TEST(WerkplekVerbinding, AnderCertificaatWordtGeweigerd) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;
    s.zetten("/api/x", 200, R"({"ok":1})");
    s.starten();
    // One byte off.
    std::string fp = s.fp();
    fp[10] = fp[10] == '0' ? '1' : '0';
    auto v = verbinding_met(s.adres(), fp);
    for (int i = 0; i < 2; ++i) {
        auto r = opdracht_doorsturen(*v, "x", Json::object());
        ASSERT_FALSE(r) << "request " << i;
        EXPECT_EQ(r.error(), ANDER) << "request " << i;
    }
    EXPECT_EQ(s.aantal("/api/x"), 0);
    EXPECT_EQ(v->agent_gewoon.pin->gezien(), s.cert.fp) << "what the main computer presented is kept";
    // The poll's kept connection is refused the same way.
    auto w = wacht_op_wijzigingen(*v, 0);
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), ANDER);
    // The right fingerprint, written in upper case, passes.
    std::string hoofdletters = s.fp();
    for (auto& c : hoofdletters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto goed = verbinding_met(s.adres(), hoofdletters);
    auto r = opdracht_doorsturen(*goed, "x", Json::object());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 1);
}

TEST(WerkplekVerbinding, AntwoordenGelezen) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;
    s.starten();
    auto v = verbinding_met(s.adres(), s.fp());
    const std::string versie_leeg = versie_verschil_tekst("", V);
    struct Geval {
        std::string cmd;
        int status;
        std::string inhoud;
        std::optional<Json> waarde;
        std::string melding;  // starts with, when no value
    };
    const std::vector<Geval> gevallen = {
        {"vijf", 200, R"({"ok":5})", Json(5), ""},
        {"leeg", 200, "{}", Json(nullptr), ""},
        {"nul", 200, R"({"ok":null})", Json(nullptr), ""},
        {"fout", 200, R"({"fout":"x"})", std::nullopt, "x"},
        {"fout_geen_tekst", 200, R"({"fout":3,"ok":"y"})", Json("y"), ""},
        {"onbekend", 404, R"({"fout":"onbekend adres"})", std::nullopt, "onbekend adres"},
        {"kapot", 500, "<html>", std::nullopt, "Onleesbaar antwoord van de hoofdcomputer: "},
        {"versie", 409, "", std::nullopt, versie_leeg},
        {"versie_hoofd", 409, R"({"versie":"V2027.1.10"})", std::nullopt, versie_verschil_tekst("V2027.1.10", V)},
        {"ontkoppeld", 401, "", std::nullopt,
         "Deze werkplek is niet (meer) gekoppeld aan de hoofdcomputer. Koppel hem opnieuw met de knop rechtsboven "
         "(Werkplek)."},
        {"vol", 429, "", std::nullopt, "Er staan al te veel koppelverzoeken open op de hoofdcomputer."},
        {"factuur_opslaan", 200, R"({"fout":"NIET_AANGEMELD: meld je aan"})", std::nullopt,
         "NIET_AANGEMELD: meld je aan"},
        {"aanmelden", 200, R"({"fout":"NIET_AANGEMELD: meld je aan"})", std::nullopt,
         "De hoofdcomputer kent dit nog niet: daar staat een oudere bouw van VELDORIX ZEV. Installeer deze versie ook "
         "op de hoofdcomputer en probeer het daarna opnieuw."},
    };
    for (const auto& g : gevallen) s.zetten("/api/" + g.cmd, g.status, g.inhoud);
    for (const auto& g : gevallen) {
        auto r = opdracht_doorsturen(*v, g.cmd, Json{{"a", 1}});
        if (g.waarde) {
            ASSERT_TRUE(r) << g.cmd << ": " << r.error();
            EXPECT_EQ(*r, *g.waarde) << g.cmd;
        } else {
            ASSERT_FALSE(r) << g.cmd;
            EXPECT_TRUE(r.error().starts_with(g.melding)) << g.cmd << ": " << r.error();
            if (g.cmd != "kapot") {
                EXPECT_EQ(r.error(), g.melding) << g.cmd;
            }
        }
    }
    EXPECT_NE(versie_leeg.find(V), std::string::npos);
    // What went out: path, language, headers, compact body.
    std::lock_guard l(s.slot);
    const auto& rq = s.verzoeken.front();
    EXPECT_EQ(rq.method, "POST");
    EXPECT_EQ(rq.get_param_value("taal"), "nl");
    EXPECT_EQ(rq.get_header_value("Authorization"), "Bearer " + std::string(64, 'b'));
    EXPECT_EQ(rq.get_header_value("X-Sessie"), "abcdef0123456789");
    EXPECT_EQ(rq.get_header_value("X-Versie"), V);
    EXPECT_EQ(rq.get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(rq.body, R"({"a":1})");
}

// A refusal's kind comes beside its text; from a main computer of an older build, which sends
// the text alone, its sign-in refusal is still known by its wire form, and any other is
// geweigerd. The text is never changed.
TEST(WerkplekVerbinding, DeSoortVanEenWeigering) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;
    s.starten();
    auto v = verbinding_met(s.adres(), s.fp());
    struct Geval {
        std::string cmd, inhoud, tekst;
        Foutsoort soort;
    };
    const std::string oudere_bouw =
        "De hoofdcomputer kent dit nog niet: daar staat een oudere bouw van VELDORIX ZEV. Installeer deze versie ook "
        "op de hoofdcomputer en probeer het daarna opnieuw.";
    std::vector<Geval> gevallen = {
        {"oud_afgemeld", R"({"fout":"NIET_AANGEMELD: meld je aan"})", "NIET_AANGEMELD: meld je aan",
         Foutsoort::niet_aangemeld},
        {"oud_anders", R"({"fout":"Die naam bestaat al."})", "Die naam bestaat al.", Foutsoort::geweigerd},
        {"onbekende_soort", R"({"fout":"x","soort":"later"})", "x", Foutsoort::geweigerd},
        {"soort_gaat_voor", R"({"fout":"NIET_AANGEMELD: x","soort":"conflict"})", "NIET_AANGEMELD: x",
         Foutsoort::conflict},
        // An open opdracht that a main computer refuses for want of a sign-in does not know it.
        {"aanmelden", R"({"fout":"NIET_AANGEMELD: x","soort":"niet_aangemeld"})", oudere_bouw, Foutsoort::geweigerd},
    };
    for (int i = 0; i <= static_cast<int>(Foutsoort::fout); ++i) {
        const std::string naam(foutsoort_naam(static_cast<Foutsoort>(i)));
        gevallen.push_back({"soort_" + naam, R"({"fout":"t )" + naam + R"(","soort":")" + naam + R"("})", "t " + naam,
                            static_cast<Foutsoort>(i)});
    }
    for (const auto& g : gevallen) s.zetten("/api/" + g.cmd, 200, g.inhoud);
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.cmd);
        auto r = opdracht_doorsturen(*v, g.cmd, Json::object());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().tekst(), g.tekst);
        EXPECT_EQ(r.error().soort, g.soort) << foutsoort_naam(r.error().soort);
    }
    // Not reachable at all: the outside service's kind.
    auto dicht = verbinding_met("127.0.0.1:1", s.fp());
    auto r = opdracht_doorsturen(*dicht, "x", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().soort, Foutsoort::buitendienst) << r.error();
}

TEST(WerkplekVerbinding, TijdslimietPerOpdrachtEnNietsOpnieuw) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;
    for (const char* p : {"/api/mail_versturen", "/api/factuur_opslaan", "/api/mail", "/api/peppol_x"})
        s.zetten(p, 200, R"({"ok":true})");
    s.wacht_ms = 2500;  // beyond the ordinary limit of 1.5 s, within the long one of 6 s
    s.starten();
    auto v = verbinding_met(s.adres(), s.fp());
    struct Geval {
        const char* cmd;
        bool lang;
    };
    for (const auto& g : std::vector<Geval>{{"mail_versturen", true}, {"peppol_x", true},
                                            {"factuur_opslaan", false}, {"mail", false}}) {
        auto r = opdracht_doorsturen(*v, g.cmd, Json::object());
        if (g.lang) {
            ASSERT_TRUE(r) << g.cmd << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << g.cmd;
            EXPECT_EQ(r.error(), NIET_OP_TIJD) << g.cmd;
        }
        EXPECT_EQ(s.aantal(std::string("/api/") + g.cmd), 1) << g.cmd << ": sent once, never again";
    }
    EXPECT_FALSE(v->via_internet());
}

TEST(WerkplekVerbinding, NietBereikbaarEnDeNaadNaarDeBrievenbus) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    const std::string fp(64, 'a');
    // Nothing listens on that port: refused at once.
    auto v = verbinding_met("127.0.0.1:47999", fp);
    auto r = opdracht_doorsturen(*v, "klanten", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), NIET_BEREIKBAAR);
    EXPECT_FALSE(v->via_internet());
    EXPECT_EQ(wacht_op_wijzigingen(*v, 3).error(), NIET_BEREIKBAAR);
    // A host that does not resolve is the same.
    auto naam = verbinding_met("geen-hoofdcomputer.invalid:47123", fp);
    EXPECT_EQ(opdracht_doorsturen(*naam, "klanten", Json::object()).error(), NIET_BEREIKBAAR);

    // With a mailbox id the same opdracht goes through the mailbox, and the route stays there.
    auto m = verbinding_met("127.0.0.1:47999", fp, "123456789");
    std::vector<std::string> via_bus;
    m->brievenbus = [&](HoofdVerbinding&, std::string_view methode, const std::string& pad, const std::string& inhoud,
                        std::chrono::seconds limiet) -> Uitkomst<Json> {
        via_bus.push_back(std::string(methode) + " " + pad + " " + inhoud + " " + std::to_string(limiet.count()));
        return Json{{"ok", 7}};
    };
    r = opdracht_doorsturen(*m, "mail_versturen", Json{{"x", 1}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 7);
    EXPECT_TRUE(m->via_internet());
    r = opdracht_doorsturen(*m, "factuur_opslaan", Json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(via_bus, (std::vector<std::string>{"POST /api/mail_versturen?taal=nl {\"x\":1} 600",
                                                 "POST /api/factuur_opslaan?taal=nl {} 240"}));
    // Without its road, the mailbox says that working from outside is not on.
    auto zonder = verbinding_met("127.0.0.1:47999", fp, "123456789");
    r = opdracht_doorsturen(*zonder, "klanten", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "De hoofdcomputer is niet bereikbaar en werken van buitenaf staat daar niet aan.");
}

// The real main computer, and the workstations' own sessions on it.
TEST(WerkplekEindTotEind, OpdrachtenEnWijzigingenTussenWerkplekken) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    o.arms.exact("test_wijzig", [](Opdracht& op) -> Uitkomst<Json> {
        op.melden("klant", op.args.value("id", 0), true);
        return Json(true);
    });
    // Only workstation A's window is signed in as an administrator.
    o.arms.exact("rechten_eis", [](Opdracht& op) -> Uitkomst<Json> {
        if (op.aanroeper.sessie == "aaaaaaaaaaaa:aaaa000000000001" && op.args.value("wat", "") == "beheer")
            return Json(nullptr);
        return fout(std::string("Dit mag alleen een beheerder."));
    });
    // Which number each caller's last change poll waits from.
    std::mutex poll_slot;
    std::map<std::string, std::uint64_t> polls;
    HoofdWegen wegen = o.wegen();
    wegen.wachten = [&](DatabaseStaat& db, std::uint64_t sinds, const Aanroeper& wie, milliseconds langste) {
        {
            std::lock_guard l(poll_slot);
            polls[wie.sessie] = sinds;
        }
        return sessie_register(db).wijzigingen_wachten(sinds, wie, langste);
    };
    auto s = o.starten(std::move(wegen));
    ASSERT_TRUE(s) << s.error();
    auto a_wp = test_werkplek("aaaaaaaaaaaa", "Kassa", std::string(64, 'a'));
    auto b_wp = test_werkplek("bbbbbbbbbbbb", "Balie", std::string(64, 'b'));
    koppelen(**s, a_wp);
    koppelen(**s, b_wp);
    const std::string fp = (*s)->fp_tekst();
    auto a = verbinding_laden("127.0.0.1:47123", fp, a_wp.token, "aaaa000000000001", std::nullopt, false);
    auto b = verbinding_laden("127.0.0.1:47123", fp, b_wp.token, "bbbb000000000002", std::nullopt, false);
    ASSERT_TRUE(a && b);

    {
        TaalVoorDraad de(DE);
        auto r = opdracht_doorsturen(**a, "test_wie", Json{{"q", "ü"}});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ((*r)["sessie"], "aaaaaaaaaaaa:aaaa000000000001") << "the workstation's own session";
        EXPECT_EQ((*r)["naam"], "Kassa");
        EXPECT_EQ((*r)["taal"], static_cast<int>(DE)) << "in the request's language";
        EXPECT_EQ((*r)["args"], Json({{"q", "ü"}}));
    }
    // The routing of a workstation's window forwards, and the right is decided for the
    // workstation's own session.
    for (auto [v, mag] : {std::pair{*a, true}, std::pair{*b, false}}) {
        PlatformStaat raam;
        raam.hoofd = v;
        raam.doorstuur_weg = [](HoofdVerbinding& h, std::string_view n, const Json& j) {
            return opdracht_doorsturen(h, n, j);
        };
        auto r = rechten_eis(raam, "beheer");
        EXPECT_EQ(r.has_value(), mag) << v->sessie();
        if (!mag) {
            EXPECT_EQ(r.error(), "Dit mag alleen een beheerder.");
        }
    }
    auto hallo = hallo_vragen(**a);
    ASSERT_TRUE(hallo) << hallo.error();
    EXPECT_EQ((*hallo)["naam"], "Piet op HOOFD");

    // Both windows run their event loops; a change on A reaches B, not A.
    struct Venster {
        PlatformStaat staat;
        std::mutex slot;
        std::vector<Json> meldingen;
        std::atomic<bool> door{true};
        std::thread draad;
        std::vector<Json> kopie() {
            std::lock_guard l(slot);
            return meldingen;
        }
        ~Venster() {
            door = false;
            if (draad.joinable()) draad.join();
        }
    };
    auto pomp = [](Venster& w, HoofdVerbinding& v) {
        w.staat.aanroeper.sessie = v.sessie();
        WerkplekPompHaken h;
        h.melden = [&w](const std::string& soort, const Json& velden) {
            std::lock_guard l(w.slot);
            Json j = velden;
            j["soort"] = soort;
            w.meldingen.push_back(j);
        };
        h.eigen_merken = [](const std::string& eigen, const Json& antwoord) {
            Json uit = Json::array();
            for (const auto& e : antwoord.value("events", Json::array())) {
                std::string s = e.value("sessie", "");
                if (s != eigen && !s.ends_with(":" + eigen)) uit.push_back(e);
            }
            return uit;
        };
        h.doorgaan = [&w] { return w.door.load(); };
        h.pauze = 100ms;
        w.draad = std::thread([&w, &v, h] { werkplek_pomp_draaien(w.staat, v, h); });
    };
    // The ring has a notice before the windows start, as a main computer in use has: their
    // first poll (from 0) answers at once with its number, later ones wait.
    ASSERT_TRUE(opdracht_doorsturen(**a, "test_wijzig", Json{{"id", 1}}));
    Venster wa, wb;
    pomp(wa, **a);
    pomp(wb, **b);
    // Both loops hold a poll on the main computer before the change is made.
    ASSERT_TRUE(afwachten([&] {
        std::lock_guard l(poll_slot);
        return polls["aaaaaaaaaaaa:aaaa000000000001"] >= 1 && polls["bbbbbbbbbbbb:bbbb000000000002"] >= 1;
    }));
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(opdracht_doorsturen(**a, "test_wijzig", Json{{"id", 42}}));
    ASSERT_TRUE(afwachten([&] { return !wb.kopie().empty(); }));
    const auto duur = std::chrono::steady_clock::now() - begin;
    auto mb = wb.kopie();
    ASSERT_EQ(mb.size(), 1u) << Json(mb).dump();
    EXPECT_EQ(mb[0]["soort"], "events");
    EXPECT_EQ(mb[0]["events"][0]["id"], 42);
    EXPECT_EQ(mb[0]["events"][0]["sessie"], "aaaaaaaaaaaa:aaaa000000000001");
    EXPECT_LT(duur, std::chrono::seconds(5));
    // A's own change (as "<id>:<own>") is filtered: give its loop time to have seen it.
    ASSERT_TRUE(opdracht_doorsturen(**b, "test_wijzig", Json{{"id", 43}}));
    ASSERT_TRUE(afwachten([&] { return !wa.kopie().empty(); }));
    auto ma = wa.kopie();
    ASSERT_EQ(ma.size(), 1u) << Json(ma).dump();
    EXPECT_EQ(ma[0]["events"][0]["id"], 43);
    for (const auto& m : wa.kopie()) EXPECT_NE(m["soort"], "reset") << "never for seq 0";
    wa.door = wb.door = false;
    // A last notice ends the held polls.
    ASSERT_TRUE(opdracht_doorsturen(**a, "test_wijzig", Json{{"id", 44}}));
    wa.draad.join();
    wb.draad.join();
}

// The loop against a stand-in that stops and starts again.
TEST(WerkplekPomp, OfflineOnlineEnDeGroet) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;
    s.zetten("/hallo", 200, R"({"app":"veldorix-zev","naam":"H","relay":null,"versie":")" + V + R"("})");
    s.zetten("/wacht", 200, R"({"events":[],"reset":true,"seq":0})");
    s.wacht_ms = 50;  // a poll the stand-in answers at once must not spin
    s.starten();
    const std::uint16_t poort = s.poort;
    auto v = verbinding_met(s.adres(), s.fp());
    OpslagOmgeving opslag;
    opslag.staat.aanroeper.sessie = v->sessie();
    opslag.staat.config.modus = "werkplek";
    opslag.staat.config.hoofd = HoofdCfg{s.adres(), "H", s.fp(), "", std::nullopt, false};

    std::mutex slot;
    std::vector<std::pair<Json, std::chrono::steady_clock::time_point>> meldingen;
    std::optional<std::string> offline;
    std::atomic<bool> door{true};
    WerkplekPompHaken h;
    h.melden = [&](const std::string& soort, const Json& velden) {
        std::lock_guard l(slot);
        Json j = velden;
        j["soort"] = soort;
        meldingen.emplace_back(j, std::chrono::steady_clock::now());
    };
    h.offline_zetten = [&](std::optional<std::string> t) {
        std::lock_guard l(slot);
        offline = std::move(t);
    };
    std::atomic<int> rondes{0};  // the loop asks once per round
    h.doorgaan = [&] {
        ++rondes;
        return door.load();
    };
    h.pauze = 300ms;
    auto soorten = [&] {
        std::lock_guard l(slot);
        std::vector<std::string> uit;
        for (const auto& [m, t] : meldingen) uit.push_back(m["soort"]);
        return uit;
    };
    std::thread draad([&] { werkplek_pomp_draaien(opslag.staat, *v, h); });

    ASSERT_TRUE(afwachten([&] { return s.aantal("/wacht") >= 3; }));
    EXPECT_EQ(s.aantal("/hallo"), 1) << "greeted once, not before every poll";
    EXPECT_FALSE(v->relay_id_lezen());
    EXPECT_TRUE(soorten().empty()) << "no reset while seq stays 0, no online at start";

    s.stoppen();
    ASSERT_TRUE(afwachten([&] { return soorten().size() == 1; }));
    {
        std::lock_guard l(slot);
        EXPECT_EQ(meldingen[0].first, Json({{"soort", "offline"}, {"fout", NIET_BEREIKBAAR}}));
        EXPECT_EQ(offline, NIET_BEREIKBAAR);
    }
    // Polls go on at the pause's pace, three more rounds of them, without a second "offline".
    const int voor = s.aantal("/wacht");
    const int rondes_voor = rondes.load();
    ASSERT_TRUE(afwachten([&] { return rondes.load() >= rondes_voor + 3; }));
    EXPECT_EQ(soorten().size(), 1u);
    EXPECT_EQ(s.aantal("/wacht"), voor) << "the stand-in is stopped";

    // Started again: this time its greeting names a mailbox id.
    s.zetten("/hallo", 200, R"({"app":"veldorix-zev","naam":"H","relay":"123456789","versie":")" + V + R"("})");
    s.zetten("/wacht", 200, R"({"events":[{"soort":"klant","id":1,"sessie":"x"}],"reset":false,"seq":7})");
    s.starten(poort);
    ASSERT_TRUE(afwachten([&] { return soorten().size() >= 2; }));
    EXPECT_EQ(soorten()[1], "online");
    {
        std::lock_guard l(slot);
        EXPECT_FALSE(offline.has_value());
    }
    // Then the events of the next poll, and a greeting again after the reconnect.
    ASSERT_TRUE(afwachten([&] { return soorten().size() >= 3; }));
    EXPECT_EQ(soorten()[2], "events");
    // The greeting again after the reconnect: its mailbox id goes to the link and into
    // verbinding.json.
    ASSERT_TRUE(afwachten([&] { return s.aantal("/hallo") >= 2 && v->relay_id_lezen().has_value(); }));
    EXPECT_EQ(v->relay_id_lezen(), "123456789");
    ASSERT_TRUE(afwachten([&] { return opslag.bestand().find("\"relay\": \"123456789\"") != std::string::npos; }))
        << opslag.bestand();
    EXPECT_EQ(opslag.staat.config_kopie().hoofd->relay, "123456789");
    for (const auto& x : soorten()) EXPECT_NE(x, "via") << "the route stayed on the local network";
    door = false;
    draad.join();
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// Route choice: the probe of a run that ended on the internet route, and the change poll's
// way back to the local network.
TEST(WerkplekRoute, EerstKijkenEnTerugNaarHetNetwerk) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;
    s.zetten("/hallo", 200, R"({"app":"veldorix-zev","naam":"H","relay":"123456789","versie":")" + V + R"("})");
    s.zetten("/wacht", 200, R"({"events":[],"reset":false,"seq":3})");
    s.zetten("/api/x", 200, R"({"ok":"netwerk"})");
    s.starten();
    WerkplekTijden t = korte_tijden();
    t.terug_kijken = 200ms;
    std::vector<std::string> via_bus;
    auto bus = [&](HoofdVerbinding&, std::string_view m, const std::string& pad, const std::string&,
                   std::chrono::seconds limiet) -> Uitkomst<Json> {
        via_bus.push_back(std::string(m) + " " + pad + " " + std::to_string(limiet.count()));
        return Json{{"ok", "bus"}, {"seq", 9}};
    };

    // Reachable: the first request probes once and stays on the network.
    auto v = *verbinding_laden(s.adres(), s.fp(), "t", "s", "123456789", true, t);
    v->brievenbus = bus;
    EXPECT_EQ(opdracht_doorsturen(*v, "x", Json::object()).value(), "netwerk");
    EXPECT_FALSE(v->via_internet());

    // Not reachable (nothing listens there): the probe moves the route to the internet, and
    // forwarded opdrachten stay there.
    auto weg = *verbinding_laden("127.0.0.1:47998", s.fp(), "t", "s", "123456789", true, t);
    weg->brievenbus = bus;
    EXPECT_EQ(opdracht_doorsturen(*weg, "x", Json::object()).value(), "bus");
    EXPECT_TRUE(weg->via_internet());
    // An address without a port counts as not reachable.
    auto zonder_poort = *verbinding_laden("127.0.0.1", s.fp(), "t", "s", "123456789", true, t);
    zonder_poort->brievenbus = bus;
    zonder_poort->route_kiezen();
    EXPECT_TRUE(zonder_poort->via_internet());
    // Without a mailbox id nothing is probed: the stored flag does not count.
    auto geen_id = *verbinding_laden("127.0.0.1:47998", s.fp(), "t", "s", "", true, t);
    geen_id->route_kiezen();
    EXPECT_FALSE(geen_id->via_internet());

    // On the internet route the first poll (sinds 0) goes through the mailbox at once.
    via_bus.clear();
    auto internet = *verbinding_laden(s.adres(), s.fp(), "t", "s", "123456789", false, t);
    internet->brievenbus = bus;
    internet->via_internet_zetten(true);
    auto p = wacht_op_wijzigingen(*internet, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(via_bus, std::vector<std::string>{"GET /wacht?sinds=0&max=0 30"});
    const int hallo_voor = s.aantal("/hallo");
    EXPECT_EQ(hallo_voor, 0) << "the greeting never goes through the mailbox, and is not asked yet";
    // Once the time is up, a poll greets the main computer on the network and comes back
    // (the switch moment set back beyond `terug_kijken` instead of waiting for it).
    internet->gewisseld_op_zetten(std::chrono::steady_clock::now() - t.terug_kijken - 1ms);
    p = wacht_op_wijzigingen(*internet, 3);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ((*p)["seq"], 3) << "the main computer's own answer";
    EXPECT_FALSE(internet->via_internet());
    EXPECT_EQ(s.aantal("/hallo"), 1);
    EXPECT_EQ(via_bus.size(), 1u);
}

// A link made over the internet from a main computer without an address of its own holds
// "0.0.0.0:47123": no computer to connect to, although Linux would reach this one with it.
TEST(WerkplekRoute, HetAdresZonderComputerIsOnbereikbaar) {
    VZ_EIGEN_NETWERK();
    TaalVoorDraad nl(NL);
    StandIn s;  // on this computer, where 0.0.0.0 would lead
    s.zetten("/hallo", 200, R"({"app":"veldorix-zev","naam":"H","relay":"123456789","versie":")" + V + R"("})");
    s.zetten("/api/x", 200, R"({"ok":"netwerk"})");
    s.starten();
    WerkplekTijden t = korte_tijden();
    t.terug_kijken = 200ms;
    int via_bus = 0;
    auto bus = [&](HoofdVerbinding&, std::string_view, const std::string&, const std::string&,
                   std::chrono::seconds) -> Uitkomst<Json> {
        ++via_bus;
        return Json{{"ok", "bus"}, {"seq", 9}};
    };
    auto v = *verbinding_laden("0.0.0.0:" + std::to_string(s.poort), s.fp(), "t", "s", "123456789", false, t);
    v->brievenbus = bus;
    EXPECT_EQ(opdracht_doorsturen(*v, "x", Json::object()).value(), "bus");
    EXPECT_TRUE(v->via_internet());
    v->gewisseld_op_zetten(std::chrono::steady_clock::now() - t.terug_kijken - 1ms);
    // The way back looks for the network once its time is up: not at this address.
    ASSERT_TRUE(wacht_op_wijzigingen(*v, 0));
    EXPECT_TRUE(v->via_internet());
    EXPECT_EQ(via_bus, 2);
    EXPECT_EQ(s.aantal("/hallo"), 0);
    EXPECT_EQ(s.aantal("/api/x"), 0);
    EXPECT_EQ(hallo_vragen(*v).error(),
              "De hoofdcomputer is niet bereikbaar. Staat hij aan en draait VELDORIX ZEV daar als hoofdcomputer?");
}

// The change poll keeps its connection; an ordinary request opens one of its own.
TEST(WerkplekRoute, DeWijzigingspollHoudtZijnVerbinding) {
    VZ_EIGEN_NETWERK();
    StandIn s;
    s.zetten("/wacht", 200, R"({"events":[],"reset":false,"seq":3})");
    s.zetten("/api/x", 200, R"({"ok":1})");
    s.starten();
    auto v = verbinding_met(s.adres(), s.fp());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(wacht_op_wijzigingen(*v, 3));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(opdracht_doorsturen(*v, "x", Json::object()));
    std::lock_guard l(s.slot);
    ASSERT_EQ(s.verzoeken.size(), 5u);
    EXPECT_EQ(s.verzoeken[0].remote_port, s.verzoeken[1].remote_port);
    EXPECT_EQ(s.verzoeken[1].remote_port, s.verzoeken[2].remote_port);
    EXPECT_NE(s.verzoeken[3].remote_port, s.verzoeken[4].remote_port);
    EXPECT_NE(s.verzoeken[2].remote_port, s.verzoeken[3].remote_port);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// Greetings repeat after their interval; the mailbox id is written only when it differs.
TEST(WerkplekPomp, GroetHerhaaldEnRelayAlleenBijVerschil) {
    VZ_EIGEN_NETWERK();
    StandIn s;
    s.zetten("/hallo", 200, R"({"app":"veldorix-zev","naam":"H","relay":"123456789","versie":")" + V + R"("})");
    s.zetten("/wacht", 200, R"({"events":[],"reset":false,"seq":4})");
    s.wacht_ms = 100;
    s.starten();
    auto v = verbinding_met(s.adres(), s.fp());
    OpslagOmgeving opslag;
    opslag.staat.aanroeper.sessie = v->sessie();
    opslag.staat.config.modus = "werkplek";
    opslag.staat.config.hoofd = HoofdCfg{s.adres(), "H", s.fp(), "", std::nullopt, false};
    std::atomic<bool> door{true};
    std::atomic<int> meldingen{0};
    WerkplekPompHaken h;
    h.melden = [&](const std::string&, const Json&) { ++meldingen; };
    h.doorgaan = [&] { return door.load(); };
    h.groet_opnieuw = std::chrono::seconds(1);
    std::thread draad([&] { werkplek_pomp_draaien(opslag.staat, *v, h); });
    ASSERT_TRUE(afwachten([&] { return fs::exists(opslag.map / "verbinding.json"); }));
    EXPECT_NE(opslag.bestand().find("\"relay\": \"123456789\""), std::string::npos);
    // The same id again writes nothing: the file removed stays away.
    fs::remove(opslag.map / "verbinding.json");
    ASSERT_TRUE(afwachten([&] { return s.aantal("/hallo") >= 3; }, std::chrono::seconds(10)));
    EXPECT_FALSE(fs::exists(opslag.map / "verbinding.json"));
    // Another id is written.
    s.zetten("/hallo", 200, R"({"app":"veldorix-zev","naam":"H","relay":"987654321","versie":")" + V + R"("})");
    ASSERT_TRUE(afwachten([&] { return fs::exists(opslag.map / "verbinding.json"); }, std::chrono::seconds(10)));
    EXPECT_NE(opslag.bestand().find("\"relay\": \"987654321\""), std::string::npos);
    EXPECT_EQ(v->relay_id_lezen(), "987654321");
    EXPECT_EQ(meldingen.load(), 0) << "no offline, online or reset on the way";
    door = false;
    draad.join();
}

}  // namespace
}  // namespace vz
