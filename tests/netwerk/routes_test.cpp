// The main computer's routes over real TLS connections on loopback, and the change poll.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "hoofd_hulp.h"
#include "netns.h"
#include "netwerk/werkplek.h"
#include "tools/afwachten.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The requests and the expected sentences are both built from this constant, so a new program
// version needs no change in the tables below.
const std::string V = PROGRAMMA_VERSIE;
const std::string N = V.substr(1);  // the same numbers without the "V"

// Sends a table of requests to a running server and compares status and parsed answer. Taken
// together the cases pin the order of the checks: /hallo answers anyone, then a differing version
// gives 409, then an unknown token 401, and only then an unknown address 404. The /wacht case
// shows the first step: it carries no token at all and still gets 409.
TEST(HoofdRoutes, EenTabelVanVerzoekenEnAntwoorden) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    Taal oud = standaard_taal();
    // The expected sentences are Dutch, so the default language is fixed for the run of the table
    // and put back at the end.
    standaard_taal_zetten(NL);
    // Starting values that none of the link addresses below should produce, so a handler that was
    // not reached shows up as 99 or "?".
    std::uint64_t gevraagd_id = 99;
    std::string gevraagd_ophaal = "?";
    HoofdWegen w = o.wegen();
    // Stands in for the lookup of a link request and records what the route took from the address
    // and the bearer. The fixed answer keeps the test on the route's own parsing. It refers to the
    // two locals above, which therefore have to outlive the server.
    w.koppel_stand = [&](HoofdServer&, std::uint64_t id, const std::string& ophaal, const std::optional<std::string>&) {
        gevraagd_id = id;
        gevraagd_ophaal = ophaal;
        return Json{{"status", "wacht"}};
    };
    auto s = o.starten(std::move(w));
    ASSERT_TRUE(s) << s.error();
    auto wp = test_werkplek("a1b2c3d4e5f6", "Kassa", std::string(64, 'b'));
    koppelen(**s, wp);
    const std::string bearer = "Bearer " + wp.token;
    const std::string niet_gekoppeld =
        "Deze werkplek is niet (meer) gekoppeld aan de hoofdcomputer. Koppel hem opnieuw met de knop rechtsboven "
        "(Werkplek).";

    struct Geval {
        const char* wat;
        std::string methode, pad;
        httplib::Headers koppen;
        std::string inhoud;
        int status;
        Json verwacht;
    };
    // Working from outside is not switched on in this test, so relay is null, but the key is still
    // expected to be present.
    const Json hallo = {{"app", "veldorix-zev"}, {"naam", "Piet op HOOFD"}, {"relay", nullptr}, {"versie", V}};
    // Note the difference between the two kinds of failure: a request turned away by the route has
    // its own HTTP status, while an opdracht that fails, even one with an unknown name, answers
    // 200 with "fout" and "soort" in the body.
    const std::vector<Geval> gevallen = {
        {"greeting without headers", "GET", "/hallo", {}, "", 200, hallo},
        {"greeting whatever the version", "GET", "/hallo", {{"X-Versie", "V1.0"}}, "", 200, hallo},
        {"no version, older workstation",
         "POST",
         "/api/test_wie",
         {{"Authorization", bearer}},
         "{}",
         409,
         {{"fout", "De hoofdcomputer heeft VELDORIX ZEV " + V + ", deze werkplek een oudere versie. Alle computers "
                   "moeten dezelfde versie hebben: installeer " + V + " ook op deze computer."},
          {"versie", V}}},
        {"equal numbers without V are refused too",
         "POST",
         "/api/test_wie",
         {{"Authorization", bearer}, {"X-Versie", N}},
         "{}",
         409,
         {{"fout", "Deze werkplek heeft VELDORIX ZEV " + N + ", de hoofdcomputer " + V + ". Alle computers moeten "
                   "dezelfde versie hebben: installeer " + N + " ook op de hoofdcomputer."},
          {"versie", V}}},
        {"1.10 is newer than 1.6",
         "GET",
         "/wacht",
         {{"X-Versie", "V2027.1.10"}},
         "",
         409,
         {{"fout", "Deze werkplek heeft VELDORIX ZEV V2027.1.10, de hoofdcomputer " + V + ". Alle computers moeten "
                   "dezelfde versie hebben: installeer V2027.1.10 ook op de hoofdcomputer."},
          {"versie", V}}},
        {"lower-case bearer is no token",
         "POST",
         "/api/test_wie",
         {{"Authorization", "bearer " + wp.token}, {"X-Versie", V}},
         "{}",
         401,
         {{"fout", niet_gekoppeld}}},
        {"an unknown token", "POST", "/api/test_wie", {{"Authorization", "Bearer x"}, {"X-Versie", V}}, "{}", 401,
         {{"fout", niet_gekoppeld}}},
        {"an empty token", "POST", "/api/test_wie", {{"Authorization", "Bearer "}, {"X-Versie", V}}, "{}", 401,
         {{"fout", niet_gekoppeld}}},
        {"lower-case header name counts",
         "POST",
         "/api/test_wie?taal=en",
         {{"authorization", bearer}, {"x-versie", V}, {"x-sessie", "raam1"}},
         R"({"x":1})",
         200,
         {{"ok", {{"sessie", "a1b2c3d4e5f6:raam1"}, {"naam", "Kassa"}, {"taal", 1}, {"args", {{"x", 1}}}}}}},
        {"no session, no language, no JSON",
         "POST",
         "/api/test_wie",
         {{"Authorization", bearer}, {"X-Versie", V}},
         "geen json",
         200,
         {{"ok", {{"sessie", "a1b2c3d4e5f6:"}, {"naam", "Kassa"}, {"taal", 0}, {"args", nullptr}}}}},
        {"trailing slash, linked", "GET", "/hallo/", {{"Authorization", bearer}, {"X-Versie", V}}, "", 404,
         {{"fout", "onbekend adres"}}},
        {"trailing slash, no token", "GET", "/hallo/", {{"X-Versie", V}}, "", 401, {{"fout", niet_gekoppeld}}},
        {"an empty opdracht name", "POST", "/api/", {{"Authorization", bearer}, {"X-Versie", V}}, "", 200,
         {{"fout", "Onbekend commando: "}, {"soort", "ongeldig"}}},
        {"a percent stays as it is", "POST", "/api/test%5Fwie", {{"Authorization", bearer}, {"X-Versie", V}}, "",
         200, {{"fout", "Onbekend commando: test%5Fwie"}, {"soort", "ongeldig"}}},
        {"another method on /api/", "PUT", "/api/test_wie", {{"Authorization", bearer}, {"X-Versie", V}}, "{}", 404,
         {{"fout", "onbekend adres"}}},
        {"POST /koppel unserved yet", "POST", "/koppel", {{"Authorization", bearer}, {"X-Versie", V}}, "{}", 404,
         {{"fout", "onbekend adres"}}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        Antwoord a = vragen(g.methode, g.pad, g.koppen, g.inhoud);
        EXPECT_EQ(a.status, g.status) << a.tekst;
        // The whole parsed answer is compared, so an extra key fails a case just as a missing one
        // does.
        EXPECT_EQ(a.inhoud, g.verwacht) << a.tekst;
    }

    // A link request's state: the id after the prefix, anything unreadable is 0; the bearer
    // is the pickup secret and no linked workstation is needed.
    for (auto [pad, id] : {std::pair{"/koppel/abc", 0}, {"/koppel/+17", 17}, {"/koppel/koppel/5", 0},
                           {"/koppel//koppel/", 0}, {"/koppel/18446744073709551616", 0}}) {
        // What follows the first "/koppel/" is read as one unsigned 64-bit number. "+17" gives 17
        // because a leading plus is accepted; "koppel/5" is not a number and gives 0, so the
        // prefix is taken off only once; 18446744073709551616 is 2^64, one more than fits, and
        // gives 0 too.
        SCOPED_TRACE(pad);
        // Set back for each address: most of them expect 0, and a value left by the previous round
        // would hide a handler that was not called.
        gevraagd_id = 99;
        Antwoord a = vragen("GET", pad, {{"X-Versie", V}, {"Authorization", "Bearer ophaal"}});
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.inhoud, (Json{{"status", "wacht"}}));
        EXPECT_EQ(gevraagd_id, static_cast<std::uint64_t>(id));
        EXPECT_EQ(gevraagd_ophaal, "ophaal");
    }
    // Without a bearer the request still reaches the handler, so judging the pickup secret is left
    // to koppel_stand and not done by the route.
    EXPECT_EQ(vragen("GET", "/koppel/koppel/5", {{"X-Versie", V}}).status, 200);

    // Answers are compact JSON with their content type.
    httplib::SSLClient c("127.0.0.1", HOOFD_POORT);
    // httplib checks certificates by default and would refuse one that its known authorities do
    // not vouch for. Only the bytes of the answer matter here.
    c.enable_server_certificate_verification(false);
    auto r = c.Get("/hallo");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
    // Compared as text and not as parsed JSON, because the absence of spaces and the order of the
    // keys are part of what is checked.
    EXPECT_EQ(r->body, R"({"app":"veldorix-zev","naam":"Piet op HOOFD","relay":null,"versie":")" + V + R"("})");

    // An answer written as text already goes out as that text: the tree's, byte for byte.
    const httplib::Headers k = {{"Authorization", bearer}, {"X-Versie", V}, {"X-Sessie", "raam1"}};
    // Values that two writers could easily spell differently: an escaped letter, an escaped quote,
    // a negative number with an exponent, and null.
    const std::string args = R"({"x":[1,"\u00e9\"",-2.5e-7,null]})";
    Antwoord boom = vragen("POST", "/api/test_wie?taal=en", k, args);
    Antwoord tekst = vragen("POST", "/api/test_wie_geschreven?taal=en", k, args);
    EXPECT_EQ(boom.status, 200);
    EXPECT_EQ(tekst.status, 200);
    // Status 200 alone proves little, since a failed opdracht has it as well. This makes sure that
    // the texts compared next are successful answers.
    EXPECT_TRUE(boom.inhoud.contains("ok")) << boom.tekst;
    EXPECT_EQ(tekst.tekst, boom.tekst);
    standaard_taal_zetten(oud);
}

// A failed opdracht answers its text as it was, and its kind beside it, as it was born: every
// kind by name, a unique rule of the file, the sign-in gate, a panic; and the workstation reads
// both back.
TEST(HoofdRoutes, DeSoortVanEenFoutReistBijDeTekst) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    o.arms.exact("test_soort", [](Opdracht& op) -> Uitkomst<Json> {
        const std::string naam = op.args.value("soort", "");
        // A name that is not recognised falls back to geweigerd, so a kind whose name cannot be
        // read back fails its case, except geweigerd itself.
        return fout("Zo niet: " + naam, foutsoort_uit_naam(naam).value_or(Foutsoort::geweigerd));
    });
    // The row 'a' is already there, so every insert of 'a' by test_dubbel breaks the UNIQUE rule,
    // however often it is sent.
    ASSERT_TRUE(o.db->db.exec("CREATE TABLE t (naam TEXT UNIQUE); INSERT INTO t VALUES ('a');"));
    o.arms.exact("test_dubbel", [](Opdracht& op) -> Uitkomst<Json> {
        return op.vergrendeld([](Db& db) -> Uitkomst<Json> {
            // No kind is named here: the conflict expected below has to follow from the database's
            // own error.
            if (auto r = db.uitvoeren("INSERT INTO t VALUES ('a')"); !r) return fout(r.error());
            return Json(true);
        });
    });
    o.arms.exact("test_paniek", [](Opdracht&) -> Uitkomst<Json> { throw std::runtime_error("kapot"); });
    // This opdracht would succeed if it ran. A failure in its case therefore shows that the gate
    // stopped it beforehand.
    o.arms.exact("test_afgemeld", [](Opdracht&) -> Uitkomst<Json> { return Json(true); });
    o.arms.poort_zetten([](Db&, const std::string&, const Aanroeper& a, std::string_view naam,
                           const Json&) -> Uitkomst<Aanroeper> {
        if (naam == "test_afgemeld") return fout("NIET_AANGEMELD: Meld je eerst aan.", Foutsoort::niet_aangemeld);
        // Other opdrachten pass with their caller unchanged, so the gate does not disturb the
        // remaining cases.
        return a;
    });
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    auto wp = test_werkplek("a1b2c3d4e5f6", "Kassa", std::string(64, 'b'));
    koppelen(**s, wp);
    const httplib::Headers k = {{"Authorization", "Bearer " + wp.token}, {"X-Versie", V}};
    // A second way to the same server, through the workstation's own connection code. The plain
    // requests show what goes over the line, this one what the workstation makes of it.
    auto v = verbinding_laden("127.0.0.1:" + std::to_string(HOOFD_POORT), (*s)->fp_tekst(), wp.token,
                              "abcdef0123456789", std::nullopt, false);
    ASSERT_TRUE(v) << v.error();

    struct Geval {
        std::string wat, opdracht;
        Json args;
        std::string tekst;  // empty: only its start is known
        std::string soort;
    };
    std::vector<Geval> gevallen;
    // Walks the enum by number, which relies on its values running from 0 without gaps and on
    // Foutsoort::fout being the last. A kind placed after it would not be covered.
    for (int i = 0; i <= static_cast<int>(Foutsoort::fout); ++i) {
        const std::string naam(foutsoort_naam(static_cast<Foutsoort>(i)));
        gevallen.push_back({naam, "test_soort", Json{{"soort", naam}}, "Zo niet: " + naam, naam});
    }
    gevallen.push_back({"a name taken", "test_dubbel", Json::object(), "UNIQUE constraint failed: t.naam", "conflict"});
    gevallen.push_back({"the sign-in gate", "test_afgemeld", Json::object(), "NIET_AANGEMELD: Meld je eerst aan.",
                        "niet_aangemeld"});
    // The text for a thrown exception is left open and only the kind is fixed. The comparison with
    // what the workstation reads back still applies to it.
    gevallen.push_back({"a panic", "test_paniek", Json::object(), "", "fout"});
    gevallen.push_back({"an unknown opdracht", "test_weg", Json::object(), "Onbekend commando: test_weg", "ongeldig"});
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // Each case is sent twice, here and through the workstation, so an opdracht in this table
        // has to fail the same way both times.
        Antwoord a = vragen("POST", "/api/" + g.opdracht, k, g.args.dump());
        EXPECT_EQ(a.status, 200);
        // Has to stop the test: value() on JSON that is not an object throws.
        ASSERT_TRUE(a.inhoud.is_object()) << a.tekst;
        EXPECT_EQ(a.inhoud.value("soort", ""), g.soort) << a.tekst;
        if (!g.tekst.empty()) {
            EXPECT_EQ(a.inhoud.value("fout", ""), g.tekst);
        }
        // Read back on the workstation: the same text, the same kind.
        auto r = opdracht_doorsturen(**v, g.opdracht, g.args);
        ASSERT_FALSE(r);
        // The fallback "?" keeps an answer without "fout" from matching an empty text on the
        // workstation's side.
        EXPECT_EQ(r.error().tekst(), a.inhoud.value("fout", "?"));
        EXPECT_EQ(foutsoort_naam(r.error().soort), g.soort);
    }
}

// The relay key is derived from the workstation's token at its first request and then kept.
// Deleting werkplekken.json serves as the probe: if the file is back after a request, the register
// was saved.
TEST(HoofdRoutes, EerstVerzoekBewaartDeRelaysleutelEenmaal) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    auto wp = test_werkplek("0011223344ff", "Balie", std::string(64, 'c'));
    koppelen(**s, wp);
    const fs::path bestand = o.map / "werkplekken.json";
    const std::string doel = relaysleutel_doel("0011223344ff");
    fs::remove(bestand);
    // Two layers: value() gives the outcome of reading the store, and the optional inside it says
    // whether there is a key. The test has to start without one.
    ASSERT_FALSE(sleutelbos_lezen(o.sleutels.bos, doel).value());

    httplib::Headers k = {{"Authorization", "Bearer " + wp.token}, {"X-Versie", V}};
    EXPECT_EQ(vragen("POST", "/api/test_wie", k, "{}").status, 200);
    const std::string sleutel = hex_kleine_letters(relay_sleutel(wp.token));
    EXPECT_EQ(sleutelbos_lezen(o.sleutels.bos, doel).value(), sleutel);
    ASSERT_TRUE(fs::exists(bestand));
    // The key belongs in the credential store only; the register on disk does not even have a
    // field by that name.
    EXPECT_EQ(lees_bestand(bestand).find("relay_sleutel"), std::string::npos);
    // The running server holds the key in memory as well, next to its copy in the store.
    EXPECT_EQ((*s)->werkplekken().at(0).relay_sleutel, sleutel);

    fs::remove(bestand);
    EXPECT_EQ(vragen("POST", "/api/test_wie", k, "{}").status, 200);
    EXPECT_FALSE(fs::exists(bestand)) << "the second request saved the register again";
}

TEST(HoofdRoutes, TeGroteInhoudTeltAlsNull) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    auto wp = test_werkplek("aaaaaaaaaaaa", "Balie", std::string(64, 'd'));
    koppelen(**s, wp);
    httplib::Headers k = {{"Authorization", "Bearer " + wp.token}, {"X-Versie", V}};
    // Valid JSON of 16 MiB + 2 bytes: only the first 16 MiB are read, which no longer parse.
    std::string groot = "\"" + std::string(HOOFD_MAX_INHOUD, 'x') + "\"";
    // The text is a quote, 16 MiB of x and a quote. Cutting at 16 MiB leaves the opening quote and
    // 16 MiB - 1 times x, a string that is never closed. The request is not refused for it: the
    // opdracht runs with null as its arguments.
    Antwoord a = vragen("POST", "/api/test_wie", k, groot);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.inhoud["ok"]["args"], Json());
    // Exactly 16 MiB is still read whole.
    std::string precies = "\"" + std::string(HOOFD_MAX_INHOUD - 2, 'x') + "\"";
    // The two quotes count towards the limit, hence 2 fewer x's to arrive at exactly
    // HOOFD_MAX_INHOUD bytes.
    a = vragen("POST", "/api/test_wie", k, precies);
    EXPECT_EQ(a.inhoud["ok"]["args"].get<std::string>().size(), HOOFD_MAX_INHOUD - 2);
}

// The change poll without the network: the route reads its numbers, the gate decides whose
// notices are seen; the wait is recorded instead of waited.
struct PollOmgeving : HoofdOmgeving {
    std::shared_ptr<HoofdServer> server;
    TestWerkplek wp = test_werkplek("abcdefabcdef", "Magazijn", std::string(64, 'e'));
    std::vector<std::pair<std::uint64_t, milliseconds>> gewacht;
    std::vector<Aanroeper> wachters;

    // With echte_wacht the wait from wegen() stays in place and a poll really takes time.
    // Otherwise the replacement below notes the request and answers at once. It holds a pointer to
    // this object, which must therefore stay where it is.
    explicit PollOmgeving(bool echte_wacht = false) {
        HoofdWegen w = wegen();
        if (!echte_wacht)
            w.wachten = [this](DatabaseStaat& d, std::uint64_t sinds, const Aanroeper& a, milliseconds m) {
                gewacht.emplace_back(sinds, m);
                wachters.push_back(a);
                // Asks the registry with a wait of zero, so the route still gets a genuine answer
                // to work with.
                return sessie_register(d).wijzigingen_wachten(sinds, a, milliseconds(0));
            };
        // The workstation is handed over as already linked, so its token is known without going
        // through koppelen.
        server = std::make_shared<HoofdServer>(map, "Hoofd", db, Sha256{}, std::vector<Werkplek>{wp.record}, w);
    }
    HoofdAntwoord poll(const std::string& query) {
        // Goes straight into the routing, without TLS or a port. The session "r1" joined to the
        // workstation's id gives "abcdefabcdef:r1", the name the registry knows this poll by.
        return verzoek_routeren(*server, HoofdVerzoek{"GET", "/wacht?" + query, wp.token, "r1", V, "", "127.0.0.1"});
    }
};

TEST(HoofdWacht, LeestSindsEnMaxZoalsDeRouteZegt) {
    PollOmgeving o;
    struct Geval {
        std::string query;
        std::uint64_t sinds;
        std::int64_t max_s;
    };
    // Max is held to 25 s: 300 becomes 25 while 24 stands. Empty, negative or unreadable values
    // also give 25, and an unreadable or too large sinds gives 0. Of a key given twice the first
    // counts, and "xsinds" is not mistaken for sinds.
    for (const auto& g : std::vector<Geval>{{"max=0&sinds=7", 7, 0},
                                           {"max=300", 0, 25},
                                           {"max=abc", 0, 25},
                                           {"max=24", 0, 24},
                                           {"max=25", 0, 25},
                                           {"max=+3&sinds=+2", 2, 3},
                                           {"max=", 0, 25},
                                           {"max=-1", 0, 25},
                                           {"sinds=5&sinds=9", 5, 25},
                                           {"sinds=18446744073709551616", 0, 25},
                                           {"xsinds=4&sinds=3", 3, 25}}) {
        SCOPED_TRACE(g.query);
        // Emptied first, so that the single entry demanded below comes from this poll.
        o.gewacht.clear();
        HoofdAntwoord a = o.poll(g.query);
        EXPECT_EQ(a.status, 200);
        ASSERT_EQ(o.gewacht.size(), 1u);
        EXPECT_EQ(o.gewacht[0].first, g.sinds);
        EXPECT_LE(o.gewacht[0].second, seconds(g.max_s));
        // The wait may be a little under the maximum, as time already spent on the request can
        // come off it. For max=24 anything above 23 s up to 24 s passes; for max=0 anything above
        // -1 s up to 0.
        EXPECT_GT(o.gewacht[0].second, seconds(g.max_s) - seconds(1));
    }
    EXPECT_EQ(o.wachters.back().sessie, "abcdefabcdef:r1");
    EXPECT_EQ(o.wachters.back().naam, "Magazijn");
}

// A refused poll gets no error but an empty list with the current number. The caller thus keeps up
// with the count without learning what changed.
TEST(HoofdWacht, GeweigerdePoortWachtEnGeeftGeenMeldingen) {
    PollOmgeving o(true);
    o.arms.poort_zetten([](Db&, const std::string&, const Aanroeper&, std::string_view, const Json&)
                            -> Uitkomst<Aanroeper> { return fout("NIET_AANGEMELD: meld u aan"); });
    SessieRegister& r = sessie_register(*o.db);
    r.wijziging_melden("klant", 1, true, Aanroeper{"hier", "Piet"});
    // The two notices take numbers 1 and 2. A poll with sinds=1 that was let through would be
    // shown the second one.
    r.wijziging_melden("klant", 2, true, Aanroeper{"hier", "Piet"});

    HoofdAntwoord a = o.poll("sinds=1&max=5");
    EXPECT_EQ(a.inhoud, (Json{{"events", Json::array()}, {"seq", 2}}));
    // Nothing newer: the refused poll still waits out its time.
    auto begin = std::chrono::steady_clock::now();
    a = o.poll("sinds=2&max=1");
    // 990 instead of 1000 ms, to leave room for the small part of the second that goes by before
    // the waiting starts.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, milliseconds(990));
    EXPECT_EQ(a.inhoud, (Json{{"events", Json::array()}, {"seq", 2}}));
    // A number ahead of the ring still says reset.
    a = o.poll("sinds=9&max=0");
    EXPECT_EQ(a.inhoud, (Json{{"events", Json::array()}, {"reset", true}, {"seq", 2}}));
    // The workstation's own record is active in the registry.
    bool gezien = false;
    // Being refused by the gate does not keep the session out of the registry.
    for (const auto& s : r.sessies()) gezien = gezien || s.sessie == "abcdefabcdef:r1";
    EXPECT_TRUE(gezien);
}

TEST(HoofdWacht, DoorgelatenPollZietMeldingenEnWordtGewekt) {
    PollOmgeving o(true);
    SessieRegister& r = sessie_register(*o.db);
    r.wijziging_melden("klant", 1, true, Aanroeper{"hier", "Piet"});
    // The notice may only come once the poll is known to the registry, so this thread watches for
    // its session first. If that does not appear, the ASSERT leaves just this lambda, no notice is
    // given, and the poll runs to its end and fails the time check below.
    std::thread melder([&] {
        // The poll below waits; a notice ends it long before its 20 s.
        ASSERT_TRUE(test::afwachten([&] {
            for (const auto& s : r.sessies())
                if (s.sessie == "abcdefabcdef:r1") return true;
            return false;
        }));
        r.wijziging_melden("factuur", 4, false, Aanroeper{"hier", "Piet"});
    });
    auto begin = std::chrono::steady_clock::now();
    HoofdAntwoord a = o.poll("sinds=1&max=20");
    // Joined before the checks: an ASSERT that returns early would otherwise destroy a thread that
    // is still joinable, which ends the whole program.
    melder.join();
    // Well below the 20 s asked for, so the poll was woken and did not simply run out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, seconds(15));
    // The klant notice has number 1 and sinds=1 asks only for what came after it, which leaves the
    // factuur notice with number 2.
    ASSERT_EQ(a.inhoud["events"].size(), 1u);
    EXPECT_EQ(a.inhoud["events"][0]["soort"], "factuur");
    EXPECT_EQ(a.inhoud["seq"], 2);
}

}  // namespace
}  // namespace vz
