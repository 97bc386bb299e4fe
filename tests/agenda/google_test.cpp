// The Google Calendar link against stand-ins on 127.0.0.1 for the maker's service and Google;
// the test plays the browser.
#include "agenda/google.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <future>

#include "google_nep.h"
#include "kern/procent.h"
#include "kern/taal.h"
#include "platform/lusaanmelding.h"
#include "platform/mappen.h"
#include "platform/tcp.h"
#include "platform/sleutelbos.h"
#include "gereedschap.h"
#include "sleutelring.h"
#include "tijdzone.h"
#include "vz/versie.h"

using namespace vz;
using namespace std::chrono_literals;
using vz::test::GoogleOmgeving;
using vz::test::GOOGLE_BOS;
using vz::test::Omgeving;

namespace {

// Folds both outcomes into one Json, so a single EXPECT_EQ covers the value and the error text,
// and a mismatch prints whichever came out. A success that is itself a JSON string would look the
// same as an error; the callers here expect objects on success, which keeps the two apart.
Json tekst_of_waarde(const Uitkomst<Json>& u) { return u ? *u : Json(u.error()); }

// A monotonic clock the test moves forward by hand.
struct NepKlok {
    // Seconds added to the real clock. Atomic because the test thread writes it while a sign-in in
    // another thread may be reading the clock.
    std::atomic<std::int64_t> verschuiving{0};
    // Counts the readings of the clock. The timeout cases wait for the first one before they
    // shift: a shift made earlier would also move the moment the five minutes start from, and the
    // deadline would not come.
    std::atomic<int> vragen{0};
    // The lambda keeps a pointer to this object, so the NepKlok must outlive the Klok made from it
    // and whatever thread uses that Klok. Only the monotonic source is replaced; seconden keeps
    // its empty value.
    Klok klok() {
        return Klok{.seconden = {}, .monotoon = [this] {
                        ++vragen;
                        // Real time keeps running underneath the shift. A test that stays just
                        // below a limit, such as 3539 of 3540 seconds, therefore has about one
                        // real second in which to make its calls.
                        return std::chrono::steady_clock::now() + std::chrono::seconds(verschuiving.load());
                    }};
    }
};

// The language is chosen inside this function, so when std::async runs it the choice is made in
// the thread that does the linking and not in the one that started it.
Uitkomst<Json> koppelen_in(Taal taal, const Klok& klok) {
    return met_taal(taal, [&] { return google_koppel(GOOGLE_BOS, klok); });
}

// The stand-in's Calendar API answering by path (the query left out); other paths have no events.
void api_paden(vz::test::NepGoogle& nep, std::map<std::string, std::string> paden) {
    // The map is captured by value because the handler answers requests long after api_paden has
    // returned and its parameter is gone.
    nep.api([paden](const httplib::Request& v, httplib::Response& a) {
        auto it = paden.find(v.path);
        a.set_content(it == paden.end() ? R"({"items":[]})" : it->second, "application/json");
    });
}

}  // namespace

TEST(GoogleDienst, VerzoekEnFoutteksten) {
    GoogleOmgeving o;
    // The body: compact, keys in byte order, the three fixed keys over the caller's.
    Json ontvangen;
    o.nep.dienst("x", [&](const Json&, httplib::Response& a) { a.set_content("null", "application/json"); });
    // The caller passes its own versie, action and computernaam on purpose: the body checked below
    // must show the function's values in their place, while zeta and Alfa pass through. Alfa comes
    // first there because a capital sorts before the small letters in byte order.
    auto r = google_dienst_post(
        "x", Json{{"zeta", 1}, {"Alfa", "é"}, {"versie", "oud"}, {"action", "y"}, {"computernaam", "z"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, nullptr) << "JSON null is a success";
    auto v = o.nep.verzoeken("/veldorix-api");
    ASSERT_EQ(v.size(), 1u);
    // For a post the recorded autorisatie holds the content type. For the calendar requests
    // further down the same field holds the bearer header.
    EXPECT_EQ(v[0].autorisatie, "application/json");
    EXPECT_EQ(v[0].inhoud, R"({"Alfa":"é","action":"x","computernaam":")" + dns_hostnaam() +
                               R"(","versie":")" + std::string(vz::PROGRAMMA_VERSIE + 1) + R"(.ZEV","zeta":1})");

    struct G {
        const char* wat;
        int status;
        const char* body;
        const char* nl;
        const char* en;
    };
    // Only the exact code invalidGrant in the first error yields the marker INTREKKEN, and it does
    // so even beside a detail and in either language. Otherwise a detail that is text is shown
    // with the status, and anything else falls back to the status alone. The last row has status
    // 200, so there it is the unreadable body that makes the call fail.
    const G gevallen[] = {
        {"invalidGrant beside a detail", 400, R"({"errors":[{"code":"invalidGrant","detail":"weg"}]})", "INTREKKEN",
         "INTREKKEN"},
        {"case differs", 400, R"({"errors":[{"code":"InvalidGrant","detail":"Token weg"}]})",
         "Token weg (VELDORIX-dienst, HTTP 400).", "Token weg (VELDORIX service, HTTP 400)."},
        {"no detail", 400, R"({"errors":[{"code":"InvalidGrant"}]})", "De VELDORIX-dienst gaf een fout (HTTP 400).",
         "The VELDORIX service gave an error (HTTP 400)."},
        {"only the first error", 502, R"({"errors":[{"code":"x"},{"code":"invalidGrant","detail":"d"}]})",
         "De VELDORIX-dienst gaf een fout (HTTP 502).", "The VELDORIX service gave an error (HTTP 502)."},
        {"detail not text", 409, R"({"errors":[{"detail":5}]})", "De VELDORIX-dienst gaf een fout (HTTP 409).",
         "The VELDORIX service gave an error (HTTP 409)."},
        {"errors an object", 400, R"({"errors":{"code":"invalidGrant","detail":"d"}})",
         "De VELDORIX-dienst gaf een fout (HTTP 400).", "The VELDORIX service gave an error (HTTP 400)."},
        {"not JSON", 500, "<html>oops</html>", "De VELDORIX-dienst gaf een fout (HTTP 500).",
         "The VELDORIX service gave an error (HTTP 500)."},
        {"success not JSON", 200, "<html>ok</html>", "Onverwacht antwoord van de VELDORIX-dienst (",
         "Unexpected answer from the VELDORIX service ("},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        o.nep.dienst("x", [&](const Json&, httplib::Response& a) {
            a.status = g.status;
            a.set_content(g.body, "application/json");
        });
        // Both languages ask the same handler, which still refers to g by reference; that holds
        // because the two calls finish within this pass of the loop.
        for (auto [taal, verwacht] : {std::pair{NL, g.nl}, std::pair{EN, g.en}}) {
            auto f = met_taal(taal, [] { return google_dienst_post("x", Json::object()); });
            ASSERT_FALSE(f);
            // Compares the beginning only, since the row for an unreadable success stops at the
            // opening bracket and leaves the reason behind it open.
            EXPECT_TRUE(f.error().starts_with(verwacht)) << f.error();
        }
    }

    // No answer at all.
    Omgeving weg("VELDORIX_API", std::string("http://127.0.0.1:1/veldorix-api/index.php"));
    // Nothing is expected to listen on port 1, so the connection itself fails. The text between
    // the two checked ends is the cause of that failure, which is not pinned down here.
    auto f = met_taal(EN, [] { return google_dienst_post("google_client", Json::object()); });
    ASSERT_FALSE(f);
    EXPECT_TRUE(f.error().starts_with("No connection with the VELDORIX service (")) << f.error();
    EXPECT_TRUE(f.error().ends_with("). Check the internet connection.")) << f.error();
}

// The linking blocks until the browser comes back, so it runs in its own thread while this one
// reads the address, sends the requests a browser would send, and then checks what was stored and
// what was asked of both services. The order matters: the requests that must not end the wait come
// before the one that does.
TEST(GoogleKoppel, DeHeleAanmeldingMetDeTestAlsBrowser) {
    GoogleOmgeving o;
    EXPECT_EQ(google_sleutel_naam(), "VELDORIX ZEV Google agenda (test)");
    // The future of std::async waits in its destructor. An ASSERT that leaves the test early
    // therefore does not abandon the thread, but holds the test until the sign-in has ended by
    // itself.
    auto bezig = std::async(std::launch::async, [] { return koppelen_in(NL, Klok{}); });
    const std::string adres = o.aanmeldadres();
    ASSERT_FALSE(adres.empty());
    auto q = query_lezen(adres);
    const std::string state = q["state"];
    const std::string terug = q["redirect_uri"];
    ASSERT_EQ(state.size(), 32u);
    ASSERT_TRUE(terug.starts_with("http://127.0.0.1:")) << terug;
    const std::string poort = terug.substr(17);
    // The whole address is compared as text, so the order of the parameters and their encoding
    // count too: the space in the client id must be %20 and not a plus. The port, challenge and
    // state are taken from the address itself because they are fresh for this sign-in.
    EXPECT_EQ(adres, o.nep.adres() + "/o/oauth2/v2/auth?client_id=cid%201.apps&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                         poort +
                         "&response_type=code&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar.readonly"
                         "&access_type=offline&prompt=consent&code_challenge=" +
                         q["code_challenge"] + "&code_challenge_method=S256&state=" + state);
    // A SHA-256 hash is 32 bytes, which is 43 characters in base64url without padding. Any other
    // length means that another encoding was used or that padding was left on.
    EXPECT_EQ(q["code_challenge"].size(), 43u);

    // Requests that do not end the sign-in: the browser's icon, a wrong state, no code.
    EXPECT_EQ(o.terug("favicon.ico")->status, 404);
    // A wrong state gets the same 404 as an unknown path. With the right state, a missing and an
    // empty code both get 400. After these the listener must still be there, because the real
    // answer follows on the same port.
    EXPECT_EQ(o.terug("?code=c&state=ander")->status, 404);
    EXPECT_EQ(o.terug("?state=" + state)->status, 400);
    EXPECT_EQ(o.terug("?state=" + state + "&code=")->status, 400);
    // A second sign-in is refused at once; the status answers while the first waits.
    auto begin = std::chrono::steady_clock::now();
    // Called directly in this thread: if the second sign-in were to wait instead of being refused,
    // the test would hang here. The time limit below covers this call and the status call
    // together.
    EXPECT_EQ(tekst_of_waarde(koppelen_in(NL, Klok{})), "Het koppelen loopt al; maak het inloggen af in de browser.");
    auto status = google_status(GOOGLE_BOS);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 300ms) << "the state's lock is not held while a sign-in waits";
    // A sign-in under way shows as bezig but not yet as gekoppeld; nothing has been stored at this
    // point.
    EXPECT_EQ(tekst_of_waarde(status), Json::parse(R"({"gekoppeld":false,"account":null,"bezig":true})"));

    // The code is sent encoded to show that it is decoded exactly once: %2F becomes a slash and
    // the plus a space, so co/de 1 must arrive at the token request.
    auto r = o.terug("?code=co%2Fde+1&state=" + state);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(r->body,
              "<!doctype html><html lang=\"nl\"><meta charset=\"utf-8\"><title>VELDORIX ZEV</title>\n"
              "<body style=\"font-family:Segoe UI,system-ui,sans-serif;display:grid;place-items:center;height:90vh;"
              "color:#1d2430\">\n<div style=\"text-align:center\"><h2>Google Agenda is gekoppeld</h2><p>Je kunt dit "
              "venster sluiten en terug naar VELDORIX ZEV gaan.</p></div></body></html>");

    ASSERT_EQ(bezig.wait_for(20s), std::future_status::ready);
    // The reply is read before the sign-in lets go of its flag.
    EXPECT_EQ(tekst_of_waarde(bezig.get()), Json::parse(R"({"gekoppeld":true,"account":"zoo@x","bezig":true})"));
    // Only the account and the refresh token are kept. The access token A1, used for the calendar
    // list, does not appear in the stored text.
    EXPECT_EQ(o.opgeslagen(), R"({"account":"zoo@x","refresh":"R1"})");
    EXPECT_EQ(tekst_of_waarde(google_status(GOOGLE_BOS)), Json::parse(R"({"gekoppeld":true,"account":"zoo@x","bezig":false})"));

    auto t = o.nep.dienstverzoeken("google_token");
    ASSERT_EQ(t.size(), 1u) << "the stand-in accepted the verifier for the challenge it saw";
    EXPECT_EQ(t[0]["code"], "co/de 1");
    // The redirect address in the token request must be the very one from the sign-in address,
    // port included, because OAuth compares the two.
    EXPECT_EQ(t[0]["redirect_uri"], terug);
    // 64 characters lies within the 43 to 128 that PKCE allows for a verifier.
    EXPECT_EQ(t[0]["code_verifier"].get<std::string>().size(), 64u);
    // The account came from the calendar list with the new token, without a renewal.
    EXPECT_TRUE(o.nep.dienstverzoeken("google_refresh").empty());
    auto api = o.nep.verzoeken("/calendar/v3");
    ASSERT_EQ(api.size(), 1u);
    EXPECT_EQ(api[0].target, "/calendar/v3/users/me/calendarList?minAccessRole=reader&maxResults=250");
    EXPECT_EQ(api[0].autorisatie, "Bearer A1");
    EXPECT_FALSE(o.terug("?state=" + state)) << "the listener has stopped";
}

// Runs one table of endings through the same steps: prepare the services, start the sign-in, let
// the browser or the clock act, and then check the answer, the time taken, the cleared flag, the
// closed listener and the credential left behind.
TEST(GoogleKoppel, HoeEenAanmeldingOokEindigt) {
    struct G {
        const char* wat;
        std::function<void(GoogleOmgeving&)> voorbereiden;  // before the sign-in starts
        std::function<void(GoogleOmgeving&, NepKlok&, const std::string& state)> browser;
        // Holds the error text, or for a sign-in that succeeds the dump of its JSON, whose keys
        // come out sorted.
        const char* antwoord;
        // This field and the next have defaults, so a row for an English message that leaves no
        // credential behind can stop after antwoord.
        Taal taal = EN;
        const char* bewaard = nullptr;  // the credential afterwards
    };
    // A row with {} as its second field needs no preparation. The row with an empty error beside a
    // code shows that the mere presence of the error parameter decides, even without a value: the
    // code is not exchanged. The last row succeeds although the calendar list fails, since the
    // account name is optional and is stored as empty text.
    const G gevallen[] = {
        {"refused",
         {},
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) {
             auto r = o.terug("?error=access_denied&state=" + s);
             EXPECT_NE(r->body.find("<h2>Not linked</h2>"), std::string::npos);
             EXPECT_NE(r->body.find("lang=\"en\""), std::string::npos);
         },
         "You refused access at Google; nothing has been linked."},
        {"refused in Dutch",
         {},
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) {
             auto r = o.terug("?error=access_denied&state=" + s);
             EXPECT_NE(r->body.find("<h2>Niet gekoppeld</h2>"), std::string::npos);
         },
         "Je hebt de toegang bij Google geweigerd; er is niets gekoppeld.",
         NL},
        {"an empty error beside a code",
         {},
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) { o.terug("?code=c&error=&state=" + s); },
         "Google gave an error: "},
        {"cancel", {}, [](GoogleOmgeving&, NepKlok&, const std::string&) { google_annuleer(); }, "Linking cancelled."},
        {"five minutes",
         {},
         [](GoogleOmgeving&, NepKlok& k, const std::string&) {
             // Waits until the sign-in has read the clock once, so its start lies before the
             // shift; 301 seconds then puts it just past the 300 of the five minutes.
             ASSERT_TRUE(vz::test::afwachten([&] { return k.vragen > 0; }));
             k.verschuiving = 301;
         },
         "Google did not answer within 5 minutes. Please try again."},
        {"five minutes in Dutch",
         {},
         [](GoogleOmgeving&, NepKlok& k, const std::string&) {
             ASSERT_TRUE(vz::test::afwachten([&] { return k.vragen > 0; }));
             k.verschuiving = 301;
         },
         "Google gaf binnen 5 minuten geen antwoord. Probeer het opnieuw.",
         NL},
        {"code refused",
         [](GoogleOmgeving& o) {
             // An older link is stored first, to prove that a failed new sign-in leaves it alone.
             // The same invalidGrant does delete the link when it answers a renewal, as
             // GoogleToken shows; here it refuses only the code.
             o.koppeling_bewaren(R"({"account":"oud","refresh":"oud-r"})");
             o.nep.dienst("google_token", [](const Json&, httplib::Response& a) {
                 a.status = 400;
                 a.set_content(R"({"errors":[{"code":"invalidGrant"}]})", "application/json");
             });
         },
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) { o.terug("?code=c&state=" + s); },
         "Google refused the sign-in code. Please try again.", EN, R"({"account":"oud","refresh":"oud-r"})"},
        {"no refresh token",
         [](GoogleOmgeving& o) {
             // Without a refresh token the link could not be renewed later, so the sign-in fails
             // and stores nothing, even though the access token would work for now.
             o.nep.dienst("google_token", [](const Json&, httplib::Response& a) {
                 a.set_content(R"({"access_token":"A"})", "application/json");
             });
         },
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) { o.terug("?code=c&state=" + s); },
         "Google gave no refresh token. Remove VELDORIX ZEV from the apps with access to your Google account and "
         "link again."},
        {"no access token",
         [](GoogleOmgeving& o) {
             // A number where text belongs counts as no token. The refresh token beside it is
             // valid, yet nothing may be stored.
             o.nep.dienst("google_token", [](const Json&, httplib::Response& a) {
                 a.set_content(R"({"access_token":5,"refresh_token":"R"})", "application/json");
             });
         },
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) { o.terug("?code=c&state=" + s); },
         "No access token from Google."},
        {"the account lookup fails",
         [](GoogleOmgeving& o) { o.nep.api([](const httplib::Request&, httplib::Response& a) { a.status = 500; }); },
         [](GoogleOmgeving& o, NepKlok&, const std::string& s) { o.terug("?code=c&state=" + s); },
         R"({"account":"","bezig":true,"gekoppeld":true})", EN, R"({"account":"","refresh":"R1"})"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // A new environment per row, so handlers and credentials of an earlier row cannot colour
        // the next.
        GoogleOmgeving o;
        NepKlok klok;
        if (g.voorbereiden) g.voorbereiden(o);
        Klok k = klok.klok();
        // Captures by reference are sound here because of the order of declaration: bezig comes
        // after o, klok and k, so it is destroyed first and its destructor waits for the thread,
        // also when an ASSERT leaves the loop early.
        auto bezig = std::async(std::launch::async, [&] { return koppelen_in(g.taal, k); });
        std::string state = query_lezen(o.aanmeldadres())["state"];
        ASSERT_FALSE(state.empty());
        // Measured from just before the browser acts, so the limit below covers noticing the
        // answer, at most one pass of waiting, and the requests that follow it.
        auto gezet = std::chrono::steady_clock::now();
        g.browser(o, klok, state);
        ASSERT_EQ(bezig.wait_for(20s), std::future_status::ready);
        auto uit = bezig.get();
        EXPECT_EQ(uit ? uit->dump() : uit.error(), g.antwoord);
        EXPECT_LT(std::chrono::steady_clock::now() - gezet, 1500ms) << "a pass waits at most 400 ms";
        EXPECT_EQ(google_status(GOOGLE_BOS)->at("bezig"), false);
        EXPECT_FALSE(o.terug("?state=" + state)) << "the listener has stopped";
        // A row without bewaard compares with JSON null, which is how a missing credential reads.
        // With bewaard the stored text is compared as a string and not parsed, so the order of its
        // keys counts too.
        EXPECT_EQ(o.opgeslagen(), g.bewaard ? Json(g.bewaard) : Json());
    }

    // The client id must be there before anything else happens.
    GoogleOmgeving o;
    // An empty client_id counts as unknown. The call can run in this thread because it must fail
    // before an address is made, so no browser is needed.
    o.nep.dienst("google_client",
                 [](const Json&, httplib::Response& a) { a.set_content(R"({"client_id":""})", "application/json"); });
    EXPECT_EQ(tekst_of_waarde(koppelen_in(EN, Klok{})), "The VELDORIX service does not know the Google link yet.");
    // A cancel while nothing runs is forgotten by the next sign-in.
    o.nep.dienst("google_client",
                 [](const Json&, httplib::Response& a) { a.set_content(R"({"client_id":"c"})", "application/json"); });
    // Leaves a cancel standing before a sign-in exists. If the next sign-in did not clear it at
    // its start, it would end as cancelled and not succeed.
    google_annuleer();
    auto bezig = std::async(std::launch::async, [] { return koppelen_in(EN, Klok{}); });
    o.terug("?code=c&state=" + query_lezen(o.aanmeldadres())["state"]);
    ASSERT_EQ(bezig.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(bezig.get());
}

TEST(GoogleToken, LevensduurVernieuwenEnIntrekken) {
    struct L {
        const char* json;
        std::int64_t seconden;
    };
    // A minute is taken off the lifetime and the result stops at zero: 3600 gives 3540, 30 gives
    // 0. Only a whole number of zero or more is used. A missing value, a negative one, a decimal
    // such as 3600.0 or a text counts as 3600, which is why -5 gives 3540 while 0 gives 0.
    for (const L& l : {L{R"({"expires_in":3600})", 3540}, L{R"({"expires_in":30})", 0}, L{R"({"expires_in":60})", 0},
                       L{R"({"expires_in":0})", 0}, L{R"({})", 3540}, L{R"({"expires_in":-5})", 3540},
                       L{R"({"expires_in":3600.0})", 3540}, L{R"({"expires_in":3.6e3})", 3540},
                       L{R"({"expires_in":"3600"})", 3540}, L{"null", 3540}})
        EXPECT_EQ(google_levensduur(Json::parse(l.json)).count(), l.seconden) << l.json;

    GoogleOmgeving o;
    NepKlok klok;
    const Klok k = klok.klok();
    auto niet = met_taal(EN, [&] { return google_toegangstoken(GOOGLE_BOS, k); });
    ASSERT_FALSE(niet);
    EXPECT_EQ(niet.error(), "Google Calendar is not linked.");
    o.koppeling_bewaren(R"({"account":"a","refresh":"R9"})");
    int vernieuwd = 0;
    std::string levensduur = R"(,"expires_in":30)";
    // The handler reads levensduur by reference, so changing that string further on changes the
    // later answers without a new handler. The counter numbers the tokens, and the number in a
    // token tells which renewal it came from.
    o.nep.dienst("google_refresh", [&](const Json& v, httplib::Response& a) {
        ++vernieuwd;
        EXPECT_EQ(v["refresh_token"], "R9");
        // For the first renewal this builds {"access_token":"T1","expires_in":30}. With levensduur
        // empty the expires_in part is gone and the body is still valid JSON.
        a.set_content(R"({"access_token":"T)" + std::to_string(vernieuwd) + "\"" + levensduur + "}",
                      "application/json");
    });
    // expires_in 30: the token lasts nothing, the next use renews.
    EXPECT_EQ(*google_toegangstoken(GOOGLE_BOS, k), "T1");
    EXPECT_EQ(*google_toegangstoken(GOOGLE_BOS, k), "T2");
    // Without expires_in it lasts 3540 s.
    levensduur = "";
    EXPECT_EQ(*google_toegangstoken(GOOGLE_BOS, k), "T3");
    // T3 was fetched at shift 0 and lasts 3540 seconds, so at 3539 it must still be used and at
    // 3541 no longer. T4 is fetched at 3541 and runs to about 7081, which is why the shift to 9000
    // below forces another renewal.
    klok.verschuiving = 3539;
    EXPECT_EQ(*google_toegangstoken(GOOGLE_BOS, k), "T3");
    klok.verschuiving = 3541;
    EXPECT_EQ(*google_toegangstoken(GOOGLE_BOS, k), "T4");
    EXPECT_EQ(vernieuwd, 4);

    // A refused renewal deletes the link.
    klok.verschuiving = 9000;
    o.nep.dienst("google_refresh", [](const Json&, httplib::Response& a) {
        a.status = 400;
        a.set_content(R"({"errors":[{"code":"invalidGrant","detail":"Token has been expired or revoked."}]})",
                      "application/json");
    });
    auto f = google_toegangstoken(GOOGLE_BOS, k);
    ASSERT_FALSE(f);
    // This call runs outside met_taal, so the message comes in the language in force there, Dutch.
    EXPECT_EQ(f.error(), "De toegang tot Google Agenda is ingetrokken of verlopen. Koppel opnieuw.");
    EXPECT_EQ(o.opgeslagen(), nullptr);
    EXPECT_EQ(tekst_of_waarde(google_status(GOOGLE_BOS)), Json::parse(R"({"gekoppeld":false,"account":null,"bezig":false})"));

    // Stored texts that are no link.
    for (const char* geheim : {"geen json", R"({"refresh":""})", R"({"account":"a"})", R"({"refresh":5})"}) {
        // Text that is not JSON, and a refresh that is empty, absent or not text, all read as not
        // linked and not as an error.
        o.koppeling_bewaren(geheim);
        EXPECT_EQ(google_status(GOOGLE_BOS)->at("gekoppeld"), false) << geheim;
    }
    // Only the refresh token decides whether there is a link: an account of the wrong type becomes
    // empty text and the link stands.
    o.koppeling_bewaren(R"({"account":7,"refresh":"r"})");
    EXPECT_EQ(tekst_of_waarde(google_status(GOOGLE_BOS)), Json::parse(R"({"gekoppeld":true,"account":"","bezig":false})"));
}

TEST(GoogleApi, OpnieuwNa401FoutenEnPaginas) {
    GoogleOmgeving o;
    o.koppeling_bewaren(R"({"account":"zoo@x","refresh":"R"})");
    NepKlok klok;
    const Klok k = klok.klok();
    const Json args{{"van", "2024-05-01"}, {"tot", "2024-05-01"}, {"agendas", {"zoo@x"}}};
    const std::string lijst = R"({"items":[{"id":"zoo@x","summary":"zoo","primary":true}]})";

    // 401, then a new token and 200.
    std::atomic<int> geweigerd{1};
    // The counter says how many of the coming requests are refused, whatever their path. It is
    // atomic because the handler runs in the server's thread.
    o.nep.api([&](const httplib::Request& v, httplib::Response& a) {
        if (geweigerd > 0) {
            --geweigerd;
            a.status = 401;
            return;
        }
        if (v.path.ends_with("calendarList")) {
            a.set_content(lijst, "application/json");
        } else {
            a.set_content(R"({"items":[{"id":"e1","summary":"Eén","start":{"date":"2024-05-01"}}]})",
                          "application/json");
        }
    });
    auto r = google_items(GOOGLE_BOS, args, k);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->at("items").size(), 1u);
    EXPECT_EQ(r->at("items")[0]["titel"], "Eén");
    // One renewal for the first token and one after the 401. The request for the events uses the
    // second token again; a third renewal would mean that the new token was not kept.
    EXPECT_EQ(o.nep.dienstverzoeken("google_refresh").size(), 2u) << "the refused token is renewed";

    // 401 twice.
    geweigerd = 2;
    // The list is asked for anew, so the cache filled above cannot answer. The first request and
    // its single repeat are both refused, and then the error is final: there is no third try.
    auto f = met_taal(EN, [&] { return google_agendas(GOOGLE_BOS, true, k); });
    EXPECT_EQ(tekst_of_waarde(f), "Google refuses access. Link again.");

    struct G {
        int status;
        const char* body;
        const char* antwoord;
    };
    // Google's own message is shown only when error.message is text. A body that is not JSON, or a
    // message that is a number, leaves just the status.
    for (const G& g :
         {G{403, R"({"error":{"message":"Forbidden"}})", "Google Calendar gave an error (HTTP 403: Forbidden)."},
          G{500, "<html>fout</html>", "Google Calendar gave an error (HTTP 500)."},
          G{404, R"({"error":{"message":5}})", "Google Calendar gave an error (HTTP 404)."}}) {
        o.nep.api([&](const httplib::Request&, httplib::Response& a) {
            a.status = g.status;
            a.set_content(g.body, "application/json");
        });
        EXPECT_EQ(tekst_of_waarde(met_taal(EN, [&] { return google_agendas(GOOGLE_BOS, true, k); })), g.antwoord);
    }
    o.nep.api([&](const httplib::Request&, httplib::Response& a) { a.set_content("{kapot", "application/json"); });
    auto onverwacht = met_taal(EN, [&] { return google_agendas(GOOGLE_BOS, true, k); });
    ASSERT_FALSE(onverwacht);
    EXPECT_TRUE(onverwacht.error().starts_with("Unexpected answer from Google (")) << onverwacht.error();

    // Pages: the eleventh is never asked; the ten are kept and returned.
    std::atomic<int> paginas{0};
    // Serves an endless series of pages: every answer names a next one, so only the limit in the
    // code under test can end it. The first request must carry no pageToken; later ones must send
    // back the token just received, encoded and as the last parameter, so p/1 arrives as p%2F1.
    o.nep.api([&](const httplib::Request& v, httplib::Response& a) {
        if (v.path.ends_with("calendarList")) {
            a.set_content(lijst, "application/json");
            return;
        }
        int n = paginas++;
        EXPECT_EQ(v.has_param("pageToken"), n > 0);
        if (n > 0) {
            EXPECT_EQ(v.target.substr(v.target.find("&pageToken=")), "&pageToken=p%2F" + std::to_string(n));
        }
        // For n = 0 this is
        // {"items":[{"id":"e0","start":{"date":"2024-05-01"}}],"nextPageToken":"p/1"}. The id
        // carries the page number, so e9 as the tenth item proves the order in which the pages
        // were joined.
        a.set_content(Json{{"items", {{{"id", "e" + std::to_string(n)}, {"start", {{"date", "2024-05-01"}}}}}},
                           {"nextPageToken", "p/" + std::to_string(n + 1)}}
                          .dump(),
                      "application/json");
    });
    // The events are dated outside the period asked for and are kept all the same: the period is
    // left to Google's query and is not applied again to the answer.
    auto tien = google_items(GOOGLE_BOS, Json{{"van", "2024-06-01"}, {"tot", "2024-06-02"}, {"vernieuw", true}}, k);
    ASSERT_TRUE(tien) << tien.error();
    EXPECT_EQ(paginas, 10);
    ASSERT_EQ(tien->at("items").size(), 10u);
    EXPECT_EQ(tien->at("items")[9]["id"], "e9");

    // A failure of a later page drops the whole answer and keeps the cache as it was.
    paginas = 0;
    // The first request for events gets a page that promises another, and the later ones fail. The
    // counter rises only for those requests, because the calendar list is handled in the branch
    // before it.
    o.nep.api([&](const httplib::Request& v, httplib::Response& a) {
        if (v.path.ends_with("calendarList")) {
            a.set_content(lijst, "application/json");
        } else if (paginas++ == 0) {
            a.set_content(R"({"items":[{"id":"x","start":{"date":"2024-05-01"}}],"nextPageToken":"2"})",
                          "application/json");
        } else {
            a.status = 503;
        }
    });
    EXPECT_EQ(tekst_of_waarde(met_taal(
                  EN,
                  [&] {
                      return google_items(GOOGLE_BOS, Json{{"van", "2024-06-01"}, {"tot", "2024-06-02"}, {"vernieuw", true}}, k);
                  })),
              "Google Calendar gave an error (HTTP 503).");
    // Without vernieuw this may use the cache. The handler would now answer a request for events
    // with 503, so ten items can only come from the earlier fetch.
    auto bewaard = google_items(GOOGLE_BOS, Json{{"van", "2024-06-01"}, {"tot", "2024-06-02"}}, k);
    ASSERT_TRUE(bewaard);
    EXPECT_EQ(bewaard->at("items").size(), 10u) << "the cache of the earlier fetch";
}

TEST(GoogleApi, DeCacheVan120Seconden) {
    GoogleOmgeving o;
    o.koppeling_bewaren(R"({"account":"zoo@x","refresh":"R"})");
    NepKlok klok;
    const Klok k = klok.klok();
    ASSERT_TRUE(google_agendas(GOOGLE_BOS, false, k));
    EXPECT_EQ(o.nep.api_verzoeken(), 1u);
    // One second under the limit, counted from the first fetch; the real time the test has used so
    // far must fit in that second.
    klok.verschuiving = 119;
    ASSERT_TRUE(google_agendas(GOOGLE_BOS, false, k));
    EXPECT_EQ(o.nep.api_verzoeken(), 1u) << "fresh: no request";
    ASSERT_TRUE(google_agendas(GOOGLE_BOS, true, k));
    EXPECT_EQ(o.nep.api_verzoeken(), 2u) << "vernieuw always asks";
    // The forced fetch at 119 restarted the period, so the list grows stale at 119 + 120 = 239 and
    // not at 120.
    klok.verschuiving = 119 + 120;
    ASSERT_TRUE(google_agendas(GOOGLE_BOS, false, k));
    EXPECT_EQ(o.nep.api_verzoeken(), 3u) << "stale after 120 s";

    const Json args{{"van", "2024-05-01"}, {"tot", "2024-05-07"}};
    ASSERT_TRUE(google_items(GOOGLE_BOS, args, k));
    const auto na_eerste = o.nep.api_verzoeken();
    ASSERT_TRUE(google_items(GOOGLE_BOS, args, k));
    EXPECT_EQ(o.nep.api_verzoeken(), na_eerste) << "list and events from the cache";
    // Only the end date differs from the cached request, yet that is enough to fetch again: a
    // cached period is not stretched or reused for part of another.
    ASSERT_TRUE(google_items(GOOGLE_BOS, Json{{"van", "2024-05-01"}, {"tot", "2024-05-08"}}, k));
    EXPECT_GT(o.nep.api_verzoeken(), na_eerste) << "another period is another key";
    // Unlinking forgets the token and both caches.
    ASSERT_TRUE(google_ontkoppel(GOOGLE_BOS));
    // Asks for the same period that was cached a moment ago, so that a cache left behind would
    // have its chance to show.
    EXPECT_EQ(tekst_of_waarde(met_taal(EN, [&] { return google_items(GOOGLE_BOS, args, k); })), "Google Calendar is not linked.");
}

TEST(GoogleAfspraken, EenEvenementAlsItem) {
    // Fixes the local zone, since the expected times are local and would otherwise depend on the
    // machine.
    vz::test::Tijdzone tz("Europe/Amsterdam");
    const Json agenda{
        {"id", "werk@x"}, {"naam", "Werk"}, {"kleur", "#9fe1e7"}, {"primair", false}, {"standaard", true}};
    auto item = [&](const char* event) { return google_afspraken_lezen(agenda, Json::parse(event)); };

    // Times are converted to the local zone by their offset, and the timeZone beside them has no
    // influence: 10:00Z becomes 12:00 in Amsterdam's summer, New York or not. Seconds are cut, not
    // rounded, so 12:30:59.5 becomes 12:30.
    auto tijd = item(R"({"id":"e1","status":"tentative","summary":"Overleg","location":"Kantoor",
        "htmlLink":"https://calendar.google.com/e1",
        "start":{"dateTime":"2024-05-01T10:00:00Z","timeZone":"America/New_York"},
        "end":{"dateTime":"2024-05-01T12:30:59.5+02:00"}})");
    ASSERT_TRUE(tijd);
    EXPECT_EQ(*tijd, Json::parse(R"({"agenda":"google","id":"e1","titel":"Overleg","locatie":"Kantoor","notitie":"",
        "start":"2024-05-01T12:00","eind":"2024-05-01T12:30","heleDag":false,"kleur":"#9fe1e7","agendaId":"werk@x",
        "agendaNaam":"Werk","link":"https://calendar.google.com/e1"})"));

    // For whole days Google gives the end as the day after the last one. It is passed on
    // unchanged, so this event covers 1 and 2 May and ends at midnight on the 3rd.
    auto dag = item(R"({"id":"e2","start":{"date":"2024-05-01"},"end":{"date":"2024-05-03"}})");
    ASSERT_TRUE(dag);
    EXPECT_EQ((*dag)["start"], "2024-05-01T00:00");
    EXPECT_EQ((*dag)["eind"], "2024-05-03T00:00");
    EXPECT_EQ((*dag)["heleDag"], true);
    EXPECT_EQ((*dag)["titel"], "");
    EXPECT_EQ((*dag)["link"], nullptr);
    // A whole day without an end takes its start as its end. A timed event without an end gets no
    // such fallback and is left out, as the list below shows.
    auto zonder_eind = item(R"({"start":{"date":"2024-05-01"}})");
    ASSERT_TRUE(zonder_eind);
    EXPECT_EQ((*zonder_eind)["eind"], "2024-05-01T00:00");
    EXPECT_EQ((*zonder_eind)["id"], nullptr);

    // The reasons in order: cancelled, no end, an hour that does not exist, a start without an
    // offset, no start at all, and JSON that is not an object. One bad side is enough, even if the
    // other can be read.
    for (const char* overgeslagen : {
             R"({"status":"cancelled","start":{"date":"2024-05-01"}})",
             R"({"start":{"dateTime":"2024-05-01T10:00:00Z"}})",
             R"({"start":{"dateTime":"2024-05-01T10:00:00Z"},"end":{"dateTime":"2024-05-01T25:00:00Z"}})",
             R"({"start":{"dateTime":"2024-05-01T10:00:00"},"end":{"dateTime":"2024-05-01T11:00:00Z"}})",
             R"({"summary":"niets"})",
             R"("geen object")",
         })
        EXPECT_FALSE(item(overgeslagen)) << overgeslagen;

    // Cuts count characters, not bytes.
    std::string lang;
    // Each é takes two bytes, so 301 of them are 602 bytes. The limit of 300 characters leaves 600
    // bytes; a limit in bytes would have left 300.
    for (int i = 0; i < 301; ++i) lang += "é";
    Json e = Json::parse(R"({"start":{"date":"2024-05-01"}})");
    e["summary"] = lang;
    e["location"] = lang;
    // Puts the < exactly at character 2000. Cutting first leaves a tag that is never closed and so
    // drops away, with the 1999 letters remaining. Removing the markup first would have kept weg
    // and some of the b's.
    e["description"] = std::string(1999, 'a') + "<b>weg</b>" + std::string(500, 'b');
    auto gekapt = google_afspraken_lezen(agenda, e);
    ASSERT_TRUE(gekapt);
    EXPECT_EQ((*gekapt)["titel"].get<std::string>().size(), 600u);
    EXPECT_EQ((*gekapt)["locatie"].get<std::string>().size(), 600u);
    EXPECT_EQ((*gekapt)["notitie"], std::string(1999, 'a')) << "cut to 2000 first: the '<' finds no '>'";
}

TEST(GoogleAfspraken, BeschrijvingVanHtmlNaarTekst) {
    struct G {
        const char* in;
        const char* uit;
    };
    // The rows pin down an order: break tags become line ends, other tags go, entities are decoded
    // after that, and the ends are trimmed. So &lt;b&gt; survives as <b>, and &amp;lt; is decoded
    // twice into <. An unclosed < drops the rest and a lone > disappears. Capital <BR> is removed
    // without giving a line end, and &apos; stays as it is.
    const G gevallen[] = {
        {"<p>Line&nbsp;1</p><p>a &lt;b&gt;</p>", "Line 1\na <b>"},
        {"a &amp;lt; b", "a < b"},
        {"Call <b>now</b> > 3 pm", "Call now  3 pm"},
        {"a < b", "a"},
        {"x<BR>y", "xy"},
        {"x<br>y<br/>z<br />w</p>", "x\ny\nz\nw"},
        {"&quot;q&quot; &apos;", "\"q\" &apos;"},
        {"\u00a0 \n tekst \u3000\t", "tekst"},
        {"", ""},
    };
    for (const auto& g : gevallen) EXPECT_EQ(google_beschrijving(g.in), g.uit) << g.in;
}

TEST(GoogleAgendas, LijstVeldenEnVolgorde) {
    Json a = google_agendas_lezen(Json::parse(R"({"items":[
        {"id":"b","summary":"Beta","backgroundColor":"#111111"},
        {"id":"e","summary":"Études","selected":false},
        {"id":"z","summary":"zoo","primary":true,"selected":false},
        {"id":"a","summary":"agenda","selected":true},
        {"id":"o","summaryOverride":"","summary":"Werk"},
        {"summary":5,"primary":"true"}]})"));
    ASSERT_EQ(a.size(), 6u);
    std::vector<std::string> namen;
    for (const auto& r : a) namen.push_back(r["naam"]);
    // The primary calendar leads and the rest go by name without regard to capitals: in byte order
    // Beta would come before agenda. The two empty names come from an empty summaryOverride, which
    // still wins over Werk, and from a summary that is a number.
    EXPECT_EQ(namen, (std::vector<std::string>{"zoo", "", "", "agenda", "Beta", "Études"}));
    // The primary calendar is on by default even though selected is false. For the others selected
    // decides, and a missing one counts as off.
    EXPECT_EQ(a[0], Json::parse(R"({"id":"z","naam":"zoo","kleur":null,"primair":true,"standaard":true})"));
    EXPECT_EQ(a[1]["id"], "o") << "stable between equal names";
    // Wrong types fall back to neutral values and do not drop the entry: no id gives null, and the
    // text "true" does not make a calendar primary.
    EXPECT_EQ(a[2], Json::parse(R"({"id":null,"naam":"","kleur":null,"primair":false,"standaard":false})"));
    EXPECT_EQ(a[3]["standaard"], true);
    EXPECT_EQ(a[4]["kleur"], "#111111");
    // An items that is not an array gives an empty list and no error.
    EXPECT_EQ(google_agendas_lezen(Json::parse(R"({"items":{}})")), Json::array());
}

TEST(GoogleItems, PeriodeTijdzonesEnKeuze) {
    GoogleOmgeving o;
    o.koppeling_bewaren(R"({"account":"zoo@x","refresh":"R"})");
    const Klok k;
    // Paths not listed here, so those of the events, answer with an empty list; only the addresses
    // asked for matter in this test. The entry with a number as its id must never turn into a
    // request.
    api_paden(o.nep, {{"/calendar/v3/users/me/calendarList",
                       R"({"items":[{"id":"b#1@x","summary":"b","selected":true},{"id":"a@x","summary":"a"},
                                    {"id":"zoo@x","summary":"zoo","primary":true},{"id":5,"summary":"nummer"}]})"}});
    // Returns the events requests since the previous call and then clears the record, so each
    // check sees only its own fetch. The calendar list has another path and does not appear here.
    auto paden = [&] {
        std::vector<std::string> uit;
        for (const auto& v : o.nep.verzoeken("/calendar/v3/calendars/")) uit.push_back(v.target);
        o.nep.vergeten();
        return uit;
    };
    const std::string rest = "&singleEvents=true&orderBy=startTime&maxResults=2500";
    {
        vz::test::Tijdzone tz("Europe/Amsterdam");
        // The clocks go forward on this day in Amsterdam, so its two ends have different offsets:
        // +01:00 at the start and +02:00 at the next midnight. tot is inclusive, hence the upper
        // limit on 1 April. An empty agendas array counts as no choice.
        auto r = google_items(GOOGLE_BOS, Json{{"van", "2024-03-31"}, {"tot", "2024-03-31"}, {"agendas", Json::array()}}, k);
        ASSERT_TRUE(r) << r.error();
        const std::string periode =
            "/events?timeMin=2024-03-31T00%3A00%3A00%2B01%3A00&timeMax=2024-04-01T00%3A00%3A00%2B02%3A00";
        // Without a choice: the calendars switched on and the primary one, in list order.
        EXPECT_EQ(paden(), (std::vector<std::string>{"/calendar/v3/calendars/zoo%40x" + periode + rest,
                                                     "/calendar/v3/calendars/b%231%40x" + periode + rest}));
        // A choice: only ids of the list, in the list's order (sorted by name), not the argument's.
        ASSERT_TRUE(google_items(GOOGLE_BOS, Json{{"van", "2024-03-31"},
                                      {"tot", "2024-03-31"},
                                      {"vernieuw", true},
                                      {"agendas", {"onbekend", "b#1@x", 7, "a@x"}}},
                                 k));
        // The unknown id and the number 7 are dropped silently. The period is the same as just
        // before, so vernieuw is needed to make the requests appear at all.
        EXPECT_EQ(paden(), (std::vector<std::string>{"/calendar/v3/calendars/a%40x" + periode + rest,
                                                     "/calendar/v3/calendars/b%231%40x" + periode + rest}));
    }
    {
        vz::test::Tijdzone tz("America/Havana");
        // In Havana the clock jumps from 0:00 to 1:00 on 10 March 2024, so that day has no
        // midnight and cannot begin a period.
        EXPECT_EQ(tekst_of_waarde(google_items(GOOGLE_BOS, Json{{"van", "2024-03-10"}, {"tot", "2024-03-10"}}, k)), "van ongeldig");
        // On this day the clock goes back from 1:00 to 0:00, so midnight comes twice. The first
        // still has the summer offset -04:00, and taking it keeps the whole day within the period.
        EXPECT_EQ(google_middernacht("2024-11-03"), "2024-11-03T00:00:00-04:00") << "the earlier of the two midnights";
        // 9 March itself is an ordinary day, but as tot it needs the midnight that follows it, and
        // that is the missing one of 10 March.
        EXPECT_EQ(tekst_of_waarde(google_items(GOOGLE_BOS, Json{{"van", "2024-03-01"}, {"tot", "2024-03-09"}}, k)), "tot ongeldig");
    }
    struct G {
        Json args;
        const char* antwoord;
    };
    // A date that is absent or not text is reported as missing, while text that is no real
    // calendar date in the form year-month-day is invalid. The messages stay Dutch although the
    // loop asks for them in English.
    const G fouten[] = {
        {Json{{"tot", "2024-05-01"}}, "van ontbreekt"},
        {Json{{"van", 20240501}, {"tot", "2024-05-01"}}, "van ontbreekt"},
        {Json{{"van", "2024-05-01"}}, "tot ontbreekt"},
        {Json{{"van", "2024-13-01"}, {"tot", "2024-05-01"}}, "van ongeldig"},
        {Json{{"van", "2024-05-01"}, {"tot", "2024-02-30"}}, "tot ongeldig"},
        {Json{{"van", "2024-05-01"}, {"tot", "1-5-2024"}}, "tot ongeldig"},
    };
    for (const auto& g : fouten)
        EXPECT_EQ(tekst_of_waarde(met_taal(EN, [&] { return google_items(GOOGLE_BOS, g.args, k); })), g.antwoord) << g.args;
    // Only the first 19 characters are compared, because the offset behind them depends on the
    // zone of the machine. value_or keeps a failed result from being dereferenced and lets it fail
    // the comparison.
    EXPECT_EQ(google_middernacht("2024-12-31").value_or("").substr(0, 19), "2024-12-31T00:00:00");
}

TEST(GoogleOntkoppel, IntrekkenAlleenBijGoogle) {
    GoogleOmgeving o;
    // Passed explicitly in the calls below, so that a revocation ends up at the test's own server,
    // where it can be counted.
    const std::string intrek = o.nep.adres() + "/revoke";
    // VELDORIX_GOOGLE_API set to a stand-in's address: no revocation. Empty counts as unset, as
    // it does for the calendar reading, which then asks Google's own API: the link was Google's
    // and is revoked.
    const std::pair<std::string, std::size_t> gevallen[] = {{o.nep.adres() + "/calendar/v3", 0}, {"", 1}};
    // The number is how many revocations must arrive. The credential has to be gone in both cases,
    // whether or not one was sent.
    for (const auto& [api, ingetrokken] : gevallen) {
        Omgeving a("VELDORIX_GOOGLE_API", api);
        o.nep.vergeten();
        o.koppeling_bewaren(R"({"account":"a","refresh":"R/+1"})");
        EXPECT_EQ(tekst_of_waarde(google_ontkoppel(GOOGLE_BOS, intrek)),
                  Json::parse(R"({"gekoppeld":false,"account":null,"bezig":false})"));
        EXPECT_EQ(o.opgeslagen(), nullptr);
        EXPECT_EQ(o.nep.verzoeken("/revoke").size(), ingetrokken) << api;
    }
    o.nep.vergeten();
    // Unset: the refresh token is revoked at the address given, as a form.
    Omgeving geen("VELDORIX_GOOGLE_API", std::nullopt);
    o.koppeling_bewaren(R"({"account":"a","refresh":"R/+1"})");
    {
        // Leaves a token and a cancel in the shared state for the unlinking to clear. The braces
        // release the lock before google_ontkoppel is called, as it works on the same state.
        std::lock_guard l(google_staat_mutex());
        google_staat().toegangstoken = "oud";
        google_staat().geannuleerd = true;
    }
    ASSERT_TRUE(google_ontkoppel(GOOGLE_BOS, intrek));
    auto v = o.nep.verzoeken("/revoke");
    ASSERT_EQ(v.size(), 1u);
    // The slash and the plus must be encoded: in a form a bare plus is read as a space, and Google
    // would then be asked to revoke another token.
    EXPECT_EQ(v[0].inhoud, "token=R%2F%2B1");
    EXPECT_EQ(v[0].autorisatie, "application/x-www-form-urlencoded");
    EXPECT_EQ(o.opgeslagen(), nullptr);
    {
        std::lock_guard l(google_staat_mutex());
        EXPECT_FALSE(google_staat().toegangstoken);
        EXPECT_FALSE(google_staat().geannuleerd);
    }
    // Without a link nothing is revoked; a failing revocation does not stop the unlinking.
    o.nep.vergeten();
    ASSERT_TRUE(google_ontkoppel(GOOGLE_BOS, intrek));
    EXPECT_TRUE(o.nep.verzoeken("/revoke").empty());
    o.koppeling_bewaren(R"({"account":"a","refresh":"R"})");
    // The address refuses the connection, yet the call must report success and remove the
    // credential, so that unlinking also works offline.
    ASSERT_TRUE(google_ontkoppel(GOOGLE_BOS, "http://127.0.0.1:1/revoke"));
    EXPECT_EQ(o.opgeslagen(), nullptr);
}

TEST(GoogleOpen, AlleenLinksNaarGoogleAgenda) {
    GoogleOmgeving o;
    const std::string bestand = (o.map / "aanmeldadres.txt").string();
    struct G {
        const char* url;
        bool open;
    };
    // The accepted beginnings include the slash after the host or after calendar, which is what
    // keeps out a longer host name and calendarx. The comparison is exact: http, a capital in the
    // host and a host without a slash are refused. The row with a line break begins correctly and
    // is refused for the break alone.
    for (const G& g :
         {G{"https://calendar.google.com/calendar/event?eid=1", true}, G{"https://calendar.google.com/", true},
          G{"https://www.google.com/calendar/event?eid=2", true}, G{"http://calendar.google.com/x", false},
          G{"https://Calendar.google.com/x", false}, G{"https://calendar.google.com", false},
          G{"https://calendar.google.com.evil.test/", false}, G{"https://www.google.com/calendarx", false},
          G{"https://calendar.google.com/\nfile:///etc/passwd", false}, G{"", false}}) {
        // Clears what the previous row left, so that the file's existence says something about
        // this row only.
        std::filesystem::remove(bestand);
        auto r = met_taal(EN, [&] { return google_open(g.url); });
        EXPECT_EQ(static_cast<bool>(r), g.open) << g.url;
        if (g.open) {
            std::ifstream in(bestand);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), g.url) << "the address alone, no line end";
        } else if (std::string_view(g.url).find('\n') == std::string_view::npos) {
            // For the link with a line break only the refusal counts, so its message is not
            // compared.
            EXPECT_EQ(r.error(), "This is not a link to Google Calendar.") << g.url;
        }
        if (!g.open) {
            EXPECT_FALSE(std::filesystem::exists(bestand)) << g.url;
        }
    }
}

TEST(GoogleCodering, UrlCoderenAlsCurlEnPkce) {
    // RFC 7636, Appendix B.
    EXPECT_EQ(pkce_uitdaging("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Takes all 256 byte values in one string, the zero byte included, so that an unreserved
    // character treated differently from curl shows up at once.
    std::string alle;
    for (int b = 0; b < 256; ++b) alle += static_cast<char>(b);
    CURL* c = curl_easy_init();
    ASSERT_TRUE(c);
    // The length is passed because curl would otherwise measure the text itself and stop at the
    // zero byte, which comes first here. The buffer belongs to curl and must go back through
    // curl_free.
    char* verwacht = curl_easy_escape(c, alle.data(), static_cast<int>(alle.size()));
    EXPECT_EQ(url_coderen(alle), verwacht);
    curl_free(verwacht);
    curl_easy_cleanup(c);
    // The hyphens stay as they are while the colons and the plus are encoded. A bare plus would
    // reach Google as a space and spoil the offset.
    EXPECT_EQ(url_coderen("2024-03-31T00:00:00+01:00"), "2024-03-31T00%3A00%3A00%2B01%3A00");
}

TEST(GoogleSleutel, NaamPerProfiel) {
    // The profile as the data folders read it: an empty one is none.
    const std::pair<std::optional<std::string>, const char*> gevallen[] = {
        {std::nullopt, "VELDORIX ZEV Google agenda"},
        {std::string(), "VELDORIX ZEV Google agenda"},
        {std::string("test"), "VELDORIX ZEV Google agenda (test)"},
        {std::string("\xff"), "VELDORIX ZEV Google agenda"},
    };
    // A value that is not valid UTF-8, such as the single byte ff, counts as no profile, just like
    // an empty one.
    for (const auto& [profiel, naam] : gevallen) {
        Omgeving p("VELDORIX_PROFIEL", profiel);
        EXPECT_EQ(google_sleutel_naam(), naam) << profiel.value_or("(unset)");
        // Ties the name to profielnaam: a closing bracket appears exactly when there is a profile.
        // If the two read the variable differently, a profile could share its credential with the
        // ordinary installation.
        EXPECT_EQ(profielnaam().has_value(), google_sleutel_naam().ends_with(")")) << profiel.value_or("(unset)");
    }
}

TEST(GoogleSleutel, DeKoppelingInDeSecretService) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The address is copied into a std::string because the pointer from getenv may stop being
    // valid once the environment changes. This object is declared before the keyring and is
    // therefore destroyed after it.
    Omgeving terug("DBUS_SESSION_BUS_ADDRESS", bus ? std::optional<std::string>(bus) : std::nullopt);
    PriveSleutelring ring;
    VZ_VEREIST(ring.starten(), "dbus-daemon or gnome-keyring-daemon");
    // The process number makes the credential's name differ between runs that are active at the
    // same time.
    Omgeving p("VELDORIX_PROFIEL", "ring " + std::to_string(::getpid()));
    const Sleutelbos bos{SleutelbosSoort::secret_service};
    VZ_VEREIST(sleutelring_klaar(bos), "a private keyring that answers");
    // Stores the link directly, not through a sign-in, so the status below proves that the name
    // and the format agree with what google_status reads from a real keyring.
    ASSERT_TRUE(sleutelbos_bewaren(bos, google_sleutel_naam(), R"({"account":"zoo@x","refresh":"R"})"));
    EXPECT_EQ(tekst_of_waarde(google_status(bos)), Json::parse(R"({"gekoppeld":true,"account":"zoo@x","bezig":false})"));
    // A Calendar API of a stand-in: nothing is revoked anywhere.
    Omgeving api("VELDORIX_GOOGLE_API", std::string("http://127.0.0.1:1/calendar/v3"));
    EXPECT_EQ(tekst_of_waarde(google_ontkoppel(bos)), Json::parse(R"({"gekoppeld":false,"account":null,"bezig":false})"));
    auto weg = sleutelbos_lezen(bos, google_sleutel_naam());
    ASSERT_TRUE(weg);
    // The reading succeeds and holds no value. That differs from a keyring that fails to answer,
    // which the line above would have caught.
    EXPECT_FALSE(*weg);
}
