// The REST client against the stand-in shop: authentication, the query, the one 401 retry,
// redirects, every failure's message, and paging.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "kern/logring.h"
#include "kern/taal.h"
#include "nepwinkel.h"
#include "woo/client.h"
#include "woo/procentcodering.h"

namespace vz::test {
namespace {

using namespace std::chrono_literals;

bool bevat(const std::string& t, const std::string& d) { return t.find(d) != std::string::npos; }

// Makes a connection with short time limits, so a stalled request fails a test within seconds. The
// slash added to the address is deliberate: the base address must come out without a double slash.
// Requests change `sleutels_in_query` in the connection they get, so a test that needs a fresh
// start makes a new one.
WooVerbinding verbinding(const NepWinkel& w, std::string sleutel = "ck_sleutel", std::string geheim = "cs_geheim") {
    auto v = woo_verbinding_maken(w.adres + "/", sleutel, geheim);
    // Makes the client accept the certificate of a shop that runs over https; without it the
    // request fails, as VerbindingsfoutenElkHunMelding shows.
    v.ca_pem = w.pem;
    v.verbinden = 2s;
    v.totaal = 5s;
    return v;
}

TEST(WooClient, BasisSleutelsEnQuery) {
    ZonderProxy zp;
    NepWinkel w;
    auto v = verbinding(w, "Aladdin", "open sesame");
    EXPECT_EQ(v.basis, w.adres + "/wp-json/wc/v3");
    auto a = woo_verzoek(v, "GET", "/orders", {{"search", "a b/c:d~é?&=+"}, {"status", "any"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->waarde, Json({{"ok", true}}));
    auto r = w.verzoeken();
    // One request means that the keys in the header were accepted at once, without a second try.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].autorisatie, "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");  // RFC 7617's example
    // The space becomes %20 and not a plus, é becomes its two UTF-8 bytes, and the colon and tilde
    // stay as they are. The &, = and + in the value must be encoded, or the shop would read them
    // as part of the query's own structure. The parameters keep the order in which they were
    // given.
    EXPECT_EQ(r[0].target, "/wp-json/wc/v3/orders?search=a%20b%2Fc:d~%C3%A9%3F%26%3D%2B&status=any");

    // A body goes as JSON.
    auto p = woo_verzoek(v, "POST", "/products/batch", {}, Json{{"update", Json::array()}});
    ASSERT_TRUE(p) << p.error();
    r = w.verzoeken();
    EXPECT_EQ(r.back().methode, "POST");
    // Parsed before comparing, so spacing in the body doesn't matter.
    EXPECT_EQ(Json::parse(r.back().inhoud), (Json{{"update", Json::array()}}));
}

// Every byte against Python's urllib.parse.quote(s, safe=':').
TEST(WooClient, ProcentcoderingAlsPython) {
    // Starts at 1, as the range in the Python command does, so both sides encode the same 255
    // bytes. Python gets bytes and not text, which keeps the values from 128 up single bytes there
    // too.
    std::string alles;
    for (int b = 1; b < 256; ++b) alles += static_cast<char>(b);
    FILE* p = ::popen("python3 -c \"import sys,urllib.parse;sys.stdout.write(urllib.parse.quote(bytes(range(1,256)),"
                      "safe=':'))\" 2>/dev/null",
                      "r");
    ASSERT_NE(p, nullptr);
    std::string oracle;
    char buf[1024];
    while (auto n = std::fread(buf, 1, sizeof buf, p)) oracle.append(buf, n);
    // popen starts a shell and so succeeds even without python3; the absence shows only in the
    // exit status or in empty output. pclose stands first in the condition, so the child is always
    // waited for.
    if (::pclose(p) != 0 || oracle.empty()) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(procent_coderen_woo(alles), oracle);
}

// The first request gets a 401 and is repeated with the keys in the query. The flag then stays set
// in the connection, so later pages don't each lose a request to a refusal: three pages take four
// requests and not six.
TEST(WooClient, Na401OverHttpsSleutelsInDeQuery) {
    ZonderProxy zp;
    // Empties the log first, so the search for the secret at the end covers the lines of this
    // test.
    logring_legen();
    NepWinkel w(true);
    w.kop_weg(true);
    w.lijst(250, "3");
    auto v = verbinding(w);
    auto l = woo_alle_paginas(v, "/lijst");
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ(l->elementen.size(), 250u);
    EXPECT_TRUE(v.sleutels_in_query);
    auto r = w.verzoeken();
    ASSERT_EQ(r.size(), 4u);  // page 1 twice, then pages 2 and 3 with the keys at once
    EXPECT_FALSE(bevat(r[0].target, "consumer_key"));
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(bevat(r[i].target, "&consumer_key=ck_sleutel&consumer_secret=cs_geheim")) << r[i].target;
        // The header still goes along when the keys are in the query.
        EXPECT_EQ(r[i].autorisatie, "Basic Y2tfc2xldXRlbDpjc19nZWhlaW0=");
    }
    // The repeated first page must not shift the count: the last request is still for page 3.
    EXPECT_TRUE(bevat(r[3].target, "page=3"));

    // A failing request with the keys in the query names no address that carries them.
    w.vast(NepAntwoord{404, "{}"});
    // Uses the same connection, whose flag is already set, so this request carries the keys in its
    // address from the start.
    auto f = met_taal(NL, [&] { return woo_verzoek(v, "GET", "/orders"); });
    ASSERT_FALSE(f);
    EXPECT_FALSE(bevat(f.error(), "cs_")) << f.error();
    EXPECT_TRUE(bevat(f.error(), "Op " + w.adres + " is geen")) << f.error();
    for (const auto& regel : logregels()) EXPECT_FALSE(bevat(regel, "cs_")) << regel;
}

// The counterpart of the https case: over plain http the keys must not move to the query, so there
// is exactly one request and the flag stays false.
TEST(WooClient, Na401OverHttpGeenTweedePoging) {
    ZonderProxy zp;
    NepWinkel w;
    w.kop_weg(true);
    auto v = verbinding(w);
    auto a = met_taal(NL, [&] { return woo_verzoek(v, "GET", "/orders"); });
    ASSERT_FALSE(a);
    EXPECT_TRUE(a.error().starts_with("De winkel weigert de sleutels (Consumer key is missing). Maak in WordPress"))
        << a.error();
    EXPECT_EQ(w.verzoeken().size(), 1u);
    EXPECT_FALSE(v.sleutels_in_query);
}

// The shop refuses both tries. The flag that the second try needs must then be false again, or
// later requests would keep putting the keys in the address although that didn't help.
TEST(WooClient, MisluktePogingZetDeVlagTerug) {
    ZonderProxy zp;
    NepWinkel w(true);
    w.vast(NepAntwoord{401, R"({"message":"Consumer key is invalid."})"});
    auto v = verbinding(w);
    auto a = woo_verzoek(v, "GET", "/orders");
    ASSERT_FALSE(a);
    EXPECT_EQ(w.verzoeken().size(), 2u);
    EXPECT_FALSE(v.sleutels_in_query);
}

TEST(WooClient, DoorverwijzingNaarAndereHostGeweigerd) {
    ZonderProxy zp;
    NepWinkel w;
    auto v = verbinding(w);
    auto a = met_taal(NL, [&] { return woo_verzoek(v, "GET", "/naar-localhost"); });
    ASSERT_FALSE(a);
    EXPECT_TRUE(a.error().starts_with("Verbinding met " + w.adres + " mislukt: ")) << a.error();
    // Looks at what the shop received and not only at the message: no request may name localhost
    // as its host.
    for (const auto& r : w.verzoeken()) EXPECT_FALSE(bevat(r.host, "localhost")) << r.host;
}

struct StatusGeval {
    NepAntwoord antwoord;
    bool bom;
    std::string verwacht;  // {u} is the shop address; the start of the message
};

TEST(WooClient, EenMeldingPerAntwoord) {
    ZonderProxy zp;
    NepWinkel w;
    const std::string u = w.adres;
    // The shop's own message is added in brackets without its final full stop. Tags are removed
    // and entities decoded, so "<b>Sorry</b> &amp; nee." gives (Sorry & nee), while " ... " leaves
    // nothing and the brackets disappear. The body also decides between messages: a 503 with a web
    // page reads as temporarily unreachable, a 503 with JSON as a server error. A 200 fails too
    // when its body is not JSON.
    const StatusGeval gevallen[] = {
        {{401, R"({"message":"Consumer key is invalid."})"}, false,
         "De winkel weigert de sleutels (Consumer key is invalid). Maak in WordPress"},
        {{401, R"({"message":" ... "})"}, false, "De winkel weigert de sleutels. Maak"},
        {{403, R"({"message":"<b>Sorry</b> &amp; nee."})"}, true, "De winkel weigert de sleutels (Sorry & nee). Maak"},
        {{404, R"({"code":"rest_no_route"})"}, false, "Op " + u + " is geen WooCommerce-koppeling (REST API) gevonden. Klopt"},
        {{404, R"({"message":"Geen route."})"}, false, "Op " + u + " is geen WooCommerce-koppeling (REST API) gevonden (Geen route). "},
        {{429, "{}"}, false, "De winkel krijgt even te veel verzoeken."},
        {{503, "\n <html><body>Onderhoud</body></html>", "text/html"}, false, u + " is even niet bereikbaar"},
        {{503, R"({"message":"Even niet"})"}, false, "De winkel gaf een serverfout (503) (Even niet). Probeer"},
        {{500, "<html>kapot</html>", "text/html"}, false, "De winkel gaf een serverfout (500). Probeer"},
        {{418, R"({"message":"theepot"})"}, false, "De winkel gaf een fout (418) (theepot)."},
        {{200, "<!DOCTYPE html><html></html>", "text/html"}, false, u + " gaf een webpagina terug"},
        {{200, "", "text/plain"}, false, u + " gaf een antwoord dat VELDORIX ZEV niet begrijpt."},
        {{200, "hallo", "text/plain"}, false, u + " gaf een antwoord dat VELDORIX ZEV niet begrijpt."},
    };
    for (const auto& g : gevallen) {
        w.vast(g.antwoord);
        // Set for each case, as the marks asked for by one case would otherwise stay on for the
        // next.
        w.bom(g.bom);
        auto v = verbinding(w);
        auto a = met_taal(NL, [&] { return woo_verzoek(v, "GET", "/orders"); });
        ASSERT_FALSE(a) << g.verwacht;
        EXPECT_TRUE(a.error().starts_with(g.verwacht)) << a.error();
    }
    // A body after byte-order marks is read as JSON; the page count as the header says.
    w.bom(true);
    w.vast(NepAntwoord{200, R"([1,2])", "application/json", " +7 "});
    auto v = verbinding(w);
    auto a = woo_verzoek(v, "GET", "/orders");
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->waarde, Json({1, 2}));
    EXPECT_EQ(a->paginas, 7u);
    // Thirteen cases and the request above make 14, so the 401 cases were not tried twice.
    EXPECT_EQ(w.verzoeken().size(), std::size(gevallen) + 1);  // no retry over plain http
}

// A missing, unreadable or negative count, or one beyond 32 bits, falls back to 1, so only the
// first page counts. 4294967295 is the largest value accepted and one more gives 1. Spaces and a
// plus sign are allowed, and 0 stays 0.
TEST(WooClient, Paginatal) {
    EXPECT_EQ(woo_paginatal(std::nullopt), 1u);
    EXPECT_EQ(woo_paginatal("x"), 1u);
    EXPECT_EQ(woo_paginatal("-1"), 1u);
    EXPECT_EQ(woo_paginatal("4294967296"), 1u);
    EXPECT_EQ(woo_paginatal("0"), 0u);
    EXPECT_EQ(woo_paginatal(" +3 "), 3u);
    EXPECT_EQ(woo_paginatal("4294967295"), 4294967295u);
}

TEST(WooClient, VerbindingsfoutenElkHunMelding) {
    ZonderProxy zp;
    // A port that is bound but not listening refuses, and stays ours for the test.
    int sok = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname below reads back
    // which.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t lengte = sizeof sa;
    ASSERT_EQ(::bind(sok, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::getsockname(sok, reinterpret_cast<sockaddr*>(&sa), &lengte), 0);
    const std::string dicht = "https://127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
    NepWinkel w, tls(true);
    w.hangen(false);
    struct Geval {
        std::string adres;
        std::string pad, pem;
        std::string verwacht;
    };
    // A label over 63 characters fails in the resolver itself: no query leaves this computer.
    const std::string onbekend = "https://" + std::string(64, 'a') + ".invalid";
    // The third case reaches a working https shop but leaves `pem` empty, so the certificate can't
    // be verified. The fourth path keeps redirecting until the client gives up.
    const Geval gevallen[] = {
        {onbekend, "/orders", "", "Het adres " + onbekend + " bestaat niet (of er is geen internet)."},
        {dicht, "/orders", "", "Geen verbinding met " + dicht + ". Is er internet"},
        {tls.adres, "/orders", "", "Het beveiligingscertificaat van " + tls.adres + " klopt niet ("},
        {w.adres, "/lus", "", w.adres + " stuurt steeds door naar een ander adres."},
    };
    for (const auto& g : gevallen) {
        // Made directly and not through verbinding(), which would fill in the shop's certificate
        // and so spoil the third case.
        auto v = woo_verbinding_maken(g.adres, "ck", "cs");
        v.ca_pem = g.pem;
        v.totaal = 5s;
        auto a = met_taal(NL, [&] { return woo_verzoek(v, "GET", g.pad); });
        ASSERT_FALSE(a) << g.verwacht;
        EXPECT_TRUE(a.error().starts_with(g.verwacht)) << a.error();
    }
    // The same shop with its authority trusted answers.
    auto v = verbinding(tls);
    EXPECT_TRUE(woo_verzoek(v, "GET", "/orders"));

    w.hangen(true);
    auto h = verbinding(w);
    // Replaces the 5 seconds from verbinding(), so the wait for a silent shop ends quickly.
    h.totaal = 300ms;
    auto a = met_taal(EN, [&] { return woo_verzoek(h, "GET", "/orders"); });
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), w.adres + " does not respond in time. Please try again later.");
    ::close(sok);
}

// `aantal` is the number of elements in the shop, `paginas` the page count it reports and `faalt`
// the page that fails, with 0 for none. The last two are the expected requests and elements.
struct PaginaGeval {
    int aantal;
    std::optional<std::string> paginas;
    int faalt;
    std::size_t verzoeken, elementen;
};

TEST(WooClient, AllePaginas) {
    ZonderProxy zp;
    NepWinkel w;
    // With 250 elements and 100 per page, the pages hold 100, 100 and 50. A reported count that is
    // too high does no harm: with "5" the empty page 4 ends the list and page 5 is not asked for.
    // An empty first page ends it after one request.
    const PaginaGeval gevallen[] = {
        {250, std::nullopt, 0, 1, 100},  // no page count: one page
        {250, "x", 0, 1, 100},
        {250, "3", 0, 3, 250},
        {250, "5", 0, 4, 250},  // page 4 comes back empty
        {0, "3", 0, 1, 0},
    };
    for (const auto& g : gevallen) {
        // Clears the recorded requests, so the count and the first request below belong to this
        // case alone.
        w.vergeten();
        w.lijst(g.aantal, g.paginas, g.faalt);
        auto v = verbinding(w);
        auto l = woo_alle_paginas(v, "/lijst", {{"status", "any"}});
        ASSERT_TRUE(l) << l.error();
        EXPECT_EQ(l->elementen.size(), g.elementen);
        // False even where 100 of the 250 elements came back: the flag tells of the page limit,
        // not of a missing page count.
        EXPECT_FALSE(l->afgekapt);
        auto r = w.verzoeken();
        EXPECT_EQ(r.size(), g.verzoeken);
        EXPECT_TRUE(bevat(r[0].target, "?status=any&per_page=100&page=1")) << r[0].target;
    }
    // A failing page ends the list with its message and nothing of it.
    w.vergeten();
    // Page 2 fails, so the 100 elements of page 1 are not returned and page 3 is not requested.
    w.lijst(250, "3", 2);
    auto v = verbinding(w);
    auto l = met_taal(NL, [&] { return woo_alle_paginas(v, "/lijst"); });
    ASSERT_FALSE(l);
    EXPECT_TRUE(l.error().starts_with("De winkel gaf een serverfout (500) (kapot).")) << l.error();
    EXPECT_EQ(w.verzoeken().size(), 2u);

    // After 100 pages the list stops and says so.
    w.vergeten();
    // One page over the limit: 100 pages of 100 give 10000 elements, and the last 50 on page 101
    // are not fetched.
    w.lijst(10050, "101");
    l = woo_alle_paginas(v, "/lijst");
    ASSERT_TRUE(l) << l.error();
    EXPECT_EQ(l->elementen.size(), 10000u);
    EXPECT_TRUE(l->afgekapt);
    EXPECT_EQ(w.verzoeken().size(), 100u);
}

}  // namespace
}  // namespace vz::test
