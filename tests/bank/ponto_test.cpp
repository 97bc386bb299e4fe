// The Ponto link against a stand-in proxy on 127.0.0.1; the test plays the browser.
#include "bank/ponto.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "kern/crypto.h"
#include "kern/taal.h"
#include "platform/sleutelbos.h"
#include "ponto_nep.h"

using namespace vz;
using namespace std::chrono_literals;
using vz::test::CONNECT;
using vz::test::PontoOmgeving;
using vz::test::PONTO_BOS;

namespace {

// Puts a value or an error text into one Json, so that a single EXPECT_EQ covers both and an
// unexpected error shows its text.
Json tekst_of_waarde(const Uitkomst<Json>& u) { return u ? *u : Json(u.error()); }

// Reads the key store directly, not through ponto_status, so the tests see exactly what was saved.
// A failed read and an absent secret both give null; a secret that is not JSON gives a discarded
// value instead of an exception.
Json opgeslagen() {
    auto g = sleutelbos_lezen(PONTO_BOS, ponto_sleutelnaam());
    if (!g || !*g) return nullptr;
    return Json::parse(**g, nullptr, false);
}

// Accepts letters, digits, '-' and '_' only. An empty string passes too, so the caller checks the
// length separately.
bool url_veilig(const std::string& s) {
    for (char c : s) {
        // std::isalnum is undefined for negative values, hence the cast to unsigned char.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    }
    return true;
}

// The language is set around the call itself, so under std::async it is set on the thread that
// does the linking.
Uitkomst<Json> koppelen_in(Taal taal = EN, const Klok& klok = {}) {
    return met_taal(taal, [&] { return ponto_koppelen(PONTO_BOS, klok); });
}

}  // namespace

TEST(PontoPkce, UitdagingEnWillekeur) {
    // RFC 7636, Appendix B.
    EXPECT_EQ(pkce_uitdaging("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // The argument counts random bytes, not characters. Base64url writes 6 bits per character: 48
    // bytes give 64 characters and 24 bytes give 32, with no padding because both are multiples of
    // three.
    auto v = willekeurig_url_veilig(48);
    auto s = willekeurig_url_veilig(24);
    ASSERT_TRUE(v && s);
    EXPECT_EQ(v->size(), 64u);
    EXPECT_EQ(s->size(), 32u);
    EXPECT_TRUE(url_veilig(*v) && url_veilig(*s)) << *v << " " << *s;
    EXPECT_NE(*willekeurig_url_veilig(24), *s);
}

TEST(PontoQuery, DecoderenEnSplitsen) {
    struct G {
        const char* in;
        const char* uit;
    };
    // An escape that is cut short or has no hex digits stays as it was, such as %4 and %zz1. A
    // decoded %2B stays a plus and does not become a space afterwards. A byte that is not valid
    // UTF-8, here %ff, becomes the replacement character U+FFFD.
    const G gevallen[] = {
        {"a+b", "a b"},      {"%41%62", "Ab"},   {"%4", "%4"},         {"%", "%"},
        {"%zz1", "%zz1"},    {"%2B", "+"},       {"%C3%A9", "\xC3\xA9"}, {"%ff", "\xEF\xBF\xBD"},
        {"a%3Db", "a=b"},    {"", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(procent_decoderen(g.in), g.uit) << g.in;

    EXPECT_TRUE(query_lezen("/favicon.ico").empty());
    // A name without '=' is dropped, the last of two equal names wins, an empty name is kept, and
    // only the first '=' splits, so k=v=w gives k with the value "v=w".
    auto q = query_lezen("/x?code=a+b&leeg&state=1&state=2&x=%4&=z&k=v=w");
    EXPECT_EQ(q, (std::map<std::string, std::string>{{"code", "a b"}, {"state", "2"}, {"x", "%4"}, {"", "z"},
                                                      {"k", "v=w"}}));
}

TEST(PontoInstellingen, PoortSleutelnaamEnVanaf) {
    struct P {
        const char* waarde;
        std::uint16_t poort;
    };
    // The whole text must be a number from 0 to 65535, with at most one plus in front. Anything
    // else falls back to 62738, so 65535 is used as it is while 65536 and " 80" are not.
    for (const P& p : {P{"abc", 62738}, P{"-1", 62738}, P{"", 62738}, P{"+8080", 8080}, P{"65535", 65535},
                       P{"65536", 62738}, P{"0", 0}, P{" 80", 62738}, P{"++80", 62738}}) {
        vz::test::Omgeving o("VELDORIX_PONTO_POORT", p.waarde);
        EXPECT_EQ(ponto_poort(), p.poort) << p.waarde;
    }
    {
        vz::test::Omgeving s("VELDORIX_PONTO_SLEUTEL", "");
        vz::test::Omgeving p("VELDORIX_PROFIEL", "kantoor");
        EXPECT_EQ(ponto_sleutelnaam(), "VELDORIX ZEV Ponto koppeling (kantoor)");
        vz::test::Omgeving s2("VELDORIX_PONTO_SLEUTEL", "proef");
        // The profile is still set here, but a name in VELDORIX_PONTO_SLEUTEL goes before it.
        EXPECT_EQ(ponto_sleutelnaam(), "VELDORIX ZEV Ponto proef");
    }
    // The earlier of two dates wins: 90 days back or 1 January of the same year. From 15 February
    // 2026, 90 days back is 17 November 2025; from 15 October it would be in July, so 1 January is
    // taken. The last two lines sit on the boundary, where 90 days back is exactly 1 January or
    // one day before it.
    EXPECT_EQ(eerste_vanaf("2026-02-15"), "2025-11-17");
    EXPECT_EQ(eerste_vanaf("2026-10-15"), "2026-01-01");
    EXPECT_EQ(eerste_vanaf("2024-03-31"), "2024-01-01");
    EXPECT_EQ(eerste_vanaf("2024-03-30"), "2023-12-31");  // 2024 is a leap year
}

TEST(PontoTransactie, VeldenUitDeAttributen) {
    struct G {
        const char* transactie;
        const char* record;
    };
    // The execution date goes before the value date, and only the day part is kept. Types are not
    // converted: an amount of "3" as text becomes null, and a numeric id stays a number. The
    // description field is used in the third case, where remittanceInformation is a number and
    // additionalInformation is absent, but not in the second, where both are blank or empty texts.
    // A missing date or description gives "", other missing fields give null.
    const G gevallen[] = {
        {R"({"id":"t1","attributes":{"executionDate":"2026-01-05T10:00:00Z","valueDate":"2026-01-06",
            "amount":-12.5,"currency":"EUR","counterpartName":"Jan","counterpartReference":"BE68539007547034",
            "counterpartBic":"GKCCBEBB","remittanceInformation":" ref 1 ","additionalInformation":"x",
            "description":"y"}})",
         R"({"id":"t1","rekening":"NL91ABNA0417164300","datum":"2026-01-05","bedrag":-12.5,"valuta":"EUR",
             "naam":"Jan","iban":"BE68539007547034","bic":"GKCCBEBB","omschrijving":" ref 1 "})"},
        {R"({"id":"t2","attributes":{"executionDate":null,"valueDate":"2026-01-06T00:00:00.000Z","amount":"3",
            "remittanceInformation":"   ","additionalInformation":"","description":"y"}})",
         R"({"id":"t2","rekening":"NL91ABNA0417164300","datum":"2026-01-06","bedrag":null,"valuta":null,
             "naam":null,"iban":null,"bic":null,"omschrijving":""})"},
        {R"({"id":7,"attributes":{"remittanceInformation":5,"description":"omschr"}})",
         R"({"id":7,"rekening":"NL91ABNA0417164300","datum":"","bedrag":null,"valuta":null,"naam":null,
             "iban":null,"bic":null,"omschrijving":"omschr"})"},
        {R"({})",
         R"({"id":null,"rekening":"NL91ABNA0417164300","datum":"","bedrag":null,"valuta":null,"naam":null,
             "iban":null,"bic":null,"omschrijving":""})"},
    };
    for (const auto& g : gevallen) {
        EXPECT_EQ(ponto_transactie(Json::parse(g.transactie), "NL91ABNA0417164300"), Json::parse(g.record))
            << g.transactie;
    }
}

TEST(PontoKoppelen, DeHeleAanmeldingMetDeTestAlsBrowser) {
    PontoOmgeving o;
    // ponto_koppelen blocks until the browser has come back, so it runs on another thread while
    // this one plays the browser.
    auto bezig = std::async(std::launch::async, [] { return koppelen_in(); });
    std::string state = o.state();
    ASSERT_EQ(state.size(), 32u);

    // Requests that do not end the sign-in.
    EXPECT_EQ(o.terug("/favicon.ico")->status, 404);
    // The state is checked first: with a wrong or missing state, neither a code nor an error can
    // end the sign-in.
    EXPECT_EQ(o.terug("/?code=c&state=ander")->status, 404);
    EXPECT_EQ(o.terug("/?error=access_denied")->status, 404);
    // The state is right here but there is no usable code. The browser gets a 400 and the sign-in
    // keeps waiting, because the real answer further down still succeeds.
    EXPECT_EQ(o.terug("/terug?state=" + state + "&code=")->status, 400);
    EXPECT_EQ(o.terug("/terug?state=" + state)->status, 400);
    // A second sign-in returns at once with an error and leaves the first one running.
    EXPECT_EQ(tekst_of_waarde(koppelen_in()), "Linking is already in progress; finish signing in in the browser.");
    EXPECT_EQ(*ponto_status(PONTO_BOS), Json::parse(R"({"gekoppeld":false,"bezig":true})"));

    // The code is escaped on purpose: "co+de%2F1" must arrive at the proxy as "co de/1", which the
    // token request shows below.
    auto r = o.terug("/terug?code=co+de%2F1&state=" + state);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(r->body.find("<h2>Ponto is linked</h2>"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find("You can close this window and go back to VELDORIX ZEV."), std::string::npos);

    ASSERT_EQ(bezig.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(tekst_of_waarde(bezig.get()), Json::parse(R"({"gekoppeld":true,"bezig":false})"));
    EXPECT_EQ(opgeslagen(), Json::parse(R"({"access":"A1","refresh":"R1"})"));

    auto a = o.nep.verzoeken("authorize_url");
    auto t = o.nep.verzoeken("token");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(a[0]["state"], state);
    EXPECT_EQ(t[0]["code"], "co de/1");
    std::string verifier = t[0]["code_verifier"];
    EXPECT_EQ(verifier.size(), 64u);
    // The challenge goes out with the first request and the verifier only with the second; they
    // must belong together or the code cannot be exchanged.
    EXPECT_EQ(a[0]["code_challenge"], pkce_uitdaging(verifier));
    EXPECT_EQ(*ponto_status(PONTO_BOS), Json::parse(R"({"gekoppeld":true,"bezig":false})"));
    // No answer at all makes this result false; even an error page would count as an answer.
    EXPECT_FALSE(o.terug("/?state=" + state)) << "the listener has stopped";

    EXPECT_EQ(*ponto_ontkoppelen(PONTO_BOS), Json::parse(R"({"gekoppeld":false,"bezig":false})"));
    EXPECT_EQ(opgeslagen(), nullptr);
}

// Each case sets the stage, starts a sign-in on another thread, lets 'browser' end it and compares
// the error text. An empty 'voorbereiden' is skipped.
TEST(PontoKoppelen, HoeEenAanmeldingOokEindigt) {
    struct G {
        const char* wat;
        std::function<void(PontoOmgeving&)> voorbereiden;  // before the sign-in starts
        std::function<void(PontoOmgeving&, const std::string& state)> browser;
        const char* antwoord;
        Taal taal = EN;
    };
    // Both counters are atomic because the sign-in thread uses them through the clock while the
    // test thread reads and sets them.
    std::atomic<int> verschuiving{0};
    std::atomic<int> klokvragen{0};  // the first is the deadline, taken once the address is out
    const G gevallen[] = {
        {"refused", {}, [](PontoOmgeving& o, const std::string& s) {
             auto r = o.terug("/?error=access_denied&state=" + s);
             EXPECT_NE(r->body.find("<h2>Not linked</h2>"), std::string::npos);
         }, "You refused access at Ponto; nothing has been linked."},
        {"refused in German", {}, [](PontoOmgeving& o, const std::string& s) {
             auto r = o.terug("/?error=access_denied&state=" + s);
             EXPECT_NE(r->body.find("<h2>Nicht verbunden</h2>"), std::string::npos);
         }, "Sie haben den Zugriff bei Ponto verweigert; es wurde nichts verbunden.", DE},
        {"other error", {}, [](PontoOmgeving& o, const std::string& s) {
             // When an error and a code come together, the error wins and no token is stored.
             o.terug("/?error=server+error&code=x&state=" + s);
         }, "Ponto returned an error: server error"},
        {"cancel", {}, [](PontoOmgeving&, const std::string&) { ponto_annuleren(); }, "Linking cancelled."},
        {"five minutes", {}, [&](PontoOmgeving&, const std::string&) {
             // Three rounds go by (each asks the clock once) before the deadline passes.
             if (!vz::test::afwachten([&] { return klokvragen >= 4; })) {
                 ADD_FAILURE() << "no three rounds";
                 // Without this cancel the case would have to wait for the real deadline.
                 ponto_annuleren();
             }
             // One second more than the 300 of the five minutes, so the next look at the clock is
             // past the deadline without any real waiting.
             verschuiving = 301;
         },
         "Ponto did not answer within 5 minutes. Please try again."},
        {"code refused", [](PontoOmgeving& o) {
             // An older link is already stored, to show that a refused code leaves it untouched.
             ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"oud","refresh":"oud-r"})"));
             o.nep.zetten("token", [](const Json&, httplib::Response& a) { a.status = 401; });
         }, [](PontoOmgeving& o, const std::string& s) { o.terug("/?code=c&state=" + s); },
         "Ponto refused the sign-in code. Please try again."},
        {"no refresh token", [](PontoOmgeving& o) {
             // The access token alone is not enough: without a refresh token the sign-in fails and
             // nothing is saved.
             o.nep.zetten("token", [](const Json&, httplib::Response& a) {
                 a.set_content(R"({"access_token":"A","refresh_token":""})", "application/json");
             });
         }, [](PontoOmgeving& o, const std::string& s) { o.terug("/?code=c&state=" + s); },
         "Ponto returned no refresh token."},
    };
    // Only the monotonic clock is replaced. It still runs in real time, moved ahead by
    // 'verschuiving', and counts how often it is asked.
    const Klok klok{.seconden = {}, .monotoon = [&] {
                        ++klokvragen;
                        return std::chrono::steady_clock::now() + std::chrono::seconds(verschuiving.load());
                    }};
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        PontoOmgeving o;
        // The clock is shared by all cases, so both values go back to zero before the sign-in
        // thread starts; otherwise the shift of 301 seconds would end the next case early.
        verschuiving = 0;
        klokvragen = 0;
        if (g.voorbereiden) g.voorbereiden(o);
        auto bezig = std::async(std::launch::async, [&] { return koppelen_in(g.taal, klok); });
        std::string state = o.state();
        // The browser's answer comes while the sign-in waits: its first round has begun.
        const bool wacht = !state.empty() && vz::test::afwachten([&] { return klokvragen >= 2; });
        // The destructor of a future from std::async waits for its thread. Cancelling first keeps
        // the failing ASSERT below from hanging until the deadline.
        if (!wacht) ponto_annuleren();
        ASSERT_TRUE(wacht) << "the sign-in does not wait in rounds";
        g.browser(o, state);
        // Each round asks the clock once before it waits. Counted in rounds, not in time, the
        // sign-in ends in the round that follows at the latest, however slow the machine.
        const int bij_antwoord = klokvragen;
        ASSERT_EQ(bezig.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(tekst_of_waarde(bezig.get()), g.antwoord);
        // If the count stood at 5 when the browser had answered, 6 is still fine and 7 means an
        // extra round.
        EXPECT_LE(klokvragen - bij_antwoord, 1) << "the sign-in went on waiting";
        EXPECT_EQ(ponto_status(PONTO_BOS)->at("bezig"), false);
        EXPECT_FALSE(o.terug("/?state=" + state)) << "the listener has stopped";
        if (std::string(g.wat) == "code refused") {
            EXPECT_EQ(opgeslagen(), Json::parse(R"({"access":"oud","refresh":"oud-r"})")) << "nothing deleted";
        } else {
            EXPECT_EQ(opgeslagen(), nullptr);
        }
    }

    // A cancel while nothing runs is forgotten by the next sign-in (each round looks at the
    // cancel before it looks for the browser's return).
    PontoOmgeving o;
    // No sign-in is running at this point, so this cancel has nothing to stop.
    ponto_annuleren();
    auto bezig = std::async(std::launch::async, [] { return koppelen_in(); });
    std::string state = o.state();
    o.terug("/?code=c&state=" + state);
    ASSERT_EQ(bezig.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(bezig.get());
}

TEST(PontoKoppelen, FoutenVoorHetWachten) {
    PontoOmgeving o;
    {
        // The port is taken by another listener.
        int bezet = 0;
        // Holds a port with a socket of the test itself, so that the sign-in cannot listen there.
        int ander = vz::test::poort_bezetten(true, &bezet);
        vz::test::Omgeving poort("VELDORIX_PONTO_POORT", std::to_string(bezet));
        auto r = koppelen_in();
        ::close(ander);
        ASSERT_FALSE(r);
        // The text between the brackets is left out of the comparison; only the fixed start, with
        // the port number, and the fixed end are checked.
        EXPECT_TRUE(r.error().starts_with("Cannot wait for Ponto: port " + std::to_string(bezet) + " is in use ("))
            << r.error();
        EXPECT_TRUE(r.error().ends_with("). Close VELDORIX (it links through the same port) and try again."));
        // The port is claimed before the proxy is asked for an address, so a taken port costs no
        // request.
        EXPECT_TRUE(o.nep.verzoeken().empty());
    }
    struct G {
        std::string url;
        bool goed;
    };
    // Plain http only to this computer, and only with a stand-in proxy.
    for (const G& g : {G{"http://evil.test/oauth", false}, G{"http://127.0.0.1.evil.test/", false},
                       G{"ftp://x", false}, G{"", false}, G{"http://127.0.0.1:9/oauth", true}}) {
        o.nep.zetten("authorize_url", [&](const Json&, httplib::Response& a) {
            a.set_content(Json{{"url", g.url}}.dump(), "application/json");
        });
        auto bezig = std::async(std::launch::async, [] { return koppelen_in(); });
        // Only an accepted address brings the sign-in to the point where it waits for a browser,
        // so only that case needs a cancel. Refused addresses end it by themselves.
        if (g.goed) {
            EXPECT_EQ(o.inlogadres(), g.url);
            ponto_annuleren();
        }
        ASSERT_EQ(bezig.wait_for(10s), std::future_status::ready);
        auto r = bezig.get();
        EXPECT_EQ(tekst_of_waarde(r), g.goed ? "Linking cancelled." : "The Ponto service returned no sign-in address.")
            << g.url;
    }
    // A 401 on the first request already counts as a revoked link: the stored tokens are deleted,
    // unlike with a refused code.
    o.nep.zetten("authorize_url", [](const Json&, httplib::Response& a) { a.status = 401; });
    ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"a","refresh":"r"})"));
    EXPECT_EQ(tekst_of_waarde(koppelen_in()), "The Ponto link has expired or was revoked. Link again.");
    EXPECT_EQ(opgeslagen(), nullptr);
    EXPECT_EQ(ponto_status(PONTO_BOS)->at("bezig"), false);
}

TEST(PontoTokens, LezenEnFoutenVanDeDienst) {
    PontoOmgeving o;
    struct L {
        std::optional<std::string> geheim;
        bool gekoppeld;
    };
    // Only the refresh token decides: it must be a text that is not empty. A missing or numeric
    // access token still counts as linked.
    for (const L& l : {L{std::nullopt, false}, L{"geen json", false}, L{R"({"access":"a"})", false},
                       L{R"({"access":"a","refresh":""})", false}, L{R"({"access":"a","refresh":5})", false},
                       L{R"({"refresh":"r"})", true}, L{R"({"access":1,"refresh":"r"})", true}}) {
        // Clear the store first, or the case without a secret would still see the one from the
        // round before.
        ASSERT_TRUE(sleutelbos_wissen(PONTO_BOS, ponto_sleutelnaam()));
        if (l.geheim) {
            ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), *l.geheim));
        }
        EXPECT_EQ(ponto_status(PONTO_BOS)->at("gekoppeld"), l.gekoppeld) << l.geheim.value_or("(none)");
        // The linked cases are not fetched, because that would send requests and break the check
        // after the loop that the proxy saw none.
        if (!l.gekoppeld) {
            EXPECT_EQ(tekst_of_waarde(met_taal(EN, [] { return ponto_ophalen(PONTO_BOS, Json::object()); })),
                      "Ponto is not linked.");
        }
    }
    EXPECT_TRUE(o.nep.verzoeken().empty());

    struct F {
        int status;
        std::string inhoud;
        const char* tekst;
        bool gewist;
    };
    // The message takes the first text it finds: the detail of the first error, then
    // error_description, then the code of that error, then 'error'. So the 502 case shows "d"
    // although e and f are there as well. Only a 401 and invalid_grant delete the tokens; other
    // failures keep the link so that a later try can succeed.
    const F fouten[] = {
        {401, "", "The Ponto link has expired or was revoked. Link again.", true},
        {400, R"({"error":"invalid_grant"})", "The Ponto link has expired or was revoked. Link again.", true},
        {500, "<html>kapot</html>", "Ponto returned an error (500): ", false},
        {502, R"({"errors":[{"code":"c","detail":"d"}],"error_description":"e","error":"f"})",
         "Ponto returned an error (502): d", false},
        {400, R"({"errors":[{"code":"c"}],"error_description":"e","error":"f"})",
         "Ponto returned an error (400): e", false},
        {400, R"({"errors":[{"code":"c"}],"error":"f"})", "Ponto returned an error (400): c", false},
        {403, R"({"errors":[],"error":"f"})", "Ponto returned an error (403): f", false},
        {200, "geen json", nullptr, false},
        {200, R"({"access_token":"geheim-123)", nullptr, false},
        {200, R"({"access_token":""})", "No access token from Ponto.", false},
        {302, "", nullptr, false},
    };
    for (const auto& f : fouten) {
        SCOPED_TRACE(f.inhoud);
        ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"a","refresh":"r"})"));
        o.nep.zetten("refresh", [&](const Json&, httplib::Response& a) {
            a.status = f.status;
            // The redirect must not be followed; it is reported like a failed connection.
            if (f.status == 302) a.set_header("Location", "https://elders.test/");
            a.set_content(f.inhoud, "application/json");
        });
        auto r = met_taal(EN, [] { return ponto_ophalen(PONTO_BOS, Json::object()); });
        ASSERT_FALSE(r);
        // No fixed text means the message about the connection, whose detail between brackets may
        // differ.
        if (f.tekst) {
            EXPECT_EQ(r.error(), f.tekst);
        } else {
            EXPECT_TRUE(r.error().starts_with("No connection with the VELDORIX Ponto service (")) << r.error();
        }
        // One answer is JSON cut off in the middle of a token. The parse error may not carry a
        // piece of it into the message.
        EXPECT_EQ(r.error().find("geheim"), std::string::npos) << "no token in a message";
        EXPECT_EQ(opgeslagen() == nullptr, f.gewist);
    }
    // Every case fails while refreshing, so no account or booking is asked for.
    EXPECT_EQ(o.nep.verzoeken("get").size(), 0u);
    for (const auto& v : o.nep.verzoeken("refresh")) EXPECT_EQ(v["refresh_token"], "r");

    // No proxy at all.
    vz::test::Omgeving weg("VELDORIX_PONTO_API", "http://127.0.0.1:" + std::to_string(vz::test::vrije_poort()) + "/");
    // The last case above kept its tokens, so this call gets past the check for a link and really
    // tries to connect.
    auto r = met_taal(DE, [] { return ponto_ophalen(PONTO_BOS, Json::object()); });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Keine Verbindung zum Ponto-Dienst von VELDORIX (")) << r.error();
}

TEST(PontoKoppelen, EenReserveverbindingVanDeBrowserHoudtHetEindeNietOp) {
    PontoOmgeving o;
    auto bezig = std::async(std::launch::async, [] { return koppelen_in(); });
    std::string state = o.state();
    ASSERT_FALSE(state.empty());
    // Browsers open a connection ahead and send nothing on it.
    int stil = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The spare connection must go to the port where this sign-in listens, and the socket address
    // wants it in network byte order.
    a.sin_port = htons(static_cast<std::uint16_t>(o.luisterpoort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Accepted before the request below, which comes on a later connection.
    ASSERT_EQ(::connect(stil, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_TRUE(o.terug("/?code=c&state=" + state));
    ASSERT_EQ(bezig.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(bezig.get());
    // By the end the listener has let go of the spare connection as well: it reads as closed.
    char c = 0;
    // A result of 0 means that the other side has closed. If the connection were still open,
    // MSG_DONTWAIT would give -1 at once, so the test fails instead of hanging.
    EXPECT_EQ(::recv(stil, &c, 1, MSG_DONTWAIT), 0);
    ::close(stil);
}
