// Register, postcode and VAT-number look-ups against stand-in services on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "kern/taal.h"
#include "klant/kvk.h"
#include "tools/lusdienst.h"

using namespace vz;
using namespace std::chrono_literals;

namespace {

// One stand-in for all three services on its own thread; answers set per test.
struct Dienst {
    httplib::Server server;
    int poort = 0;
    std::thread draad;
    // Handlers push under this lock on the server's threads. The tests read the lists without it,
    // but only once the look-up has returned, when the push for that request is done.
    std::mutex m;
    std::vector<Json> dienst_vragen;       // bodies posted to the maker's service
    std::vector<std::string> pdok_vragen;  // the fq parameters of each PDOK request
    std::vector<Json> vies_vragen;
    // Shared by the /api and /vies handlers; /pdok ignores both this and the body below. Tests
    // change them between look-ups, never during one.
    int status = 200;
    std::string antwoord = R"({"resultaten": []})";
    // Receives the q parameter first, then the fq values in the order sent. By default no address
    // is found.
    std::function<std::string(const std::vector<std::string>&)> pdok = [](const auto&) {
        return std::string(R"({"response": {"docs": []}})");
    };
    // Atomic because the test thread writes it while a /vies handler is polling it.
    std::atomic<bool> hangen{false};

    Dienst() {
        server.Post("/api", [this](const httplib::Request& q, httplib::Response& r) {
            {
                std::lock_guard l(m);
                dienst_vragen.push_back(Json::parse(q.body));
            }
            r.status = status;
            r.set_content(antwoord, "application/json");
        });
        server.Get("/pdok", [this](const httplib::Request& q, httplib::Response& r) {
            std::vector<std::string> fq;
            for (auto [a, b] = q.params.equal_range("fq"); a != b; ++a) fq.push_back(a->second);
            fq.insert(fq.begin(), q.get_param_value("q"));
            {
                std::lock_guard l(m);
                // Element 0 is q and element 1 the first fq, which is left out of the record. With
                // two filters the entry reads "postcode:1234AB+huisnummer:12", with fewer just
                // "postcode:1234AB".
                pdok_vragen.push_back(fq.size() > 2 ? fq[0] + "+" + fq[2] : fq[0]);
            }
            r.set_content(pdok(fq), "application/json");
        });
        server.Post("/vies", [this](const httplib::Request& q, httplib::Response& r) {
            // The wait comes before the lock, so a held request neither blocks the other handlers
            // nor appears in the list until it is released.
            vz::test::afwachten([this] { return !hangen; }, std::chrono::seconds(60));  // a hung peer, a minute at most
            {
                std::lock_guard l(m);
                vies_vragen.push_back(Json::parse(q.body));
            }
            r.status = status;
            r.set_content(antwoord, "application/json");
        });
        // The port is known only after the start, so the addresses can be put in the environment
        // no earlier than this.
        poort = vz::test::lus_starten(server, draad);
        const std::string basis = "http://127.0.0.1:" + std::to_string(poort);
        ::setenv("VELDORIX_API", (basis + "/api").c_str(), 1);
        ::setenv("VELDORIX_PDOK", (basis + "/pdok").c_str(), 1);
        ::setenv("VELDORIX_VIES", (basis + "/vies").c_str(), 1);
        // The cache outlives a test. Without this, an answer left by an earlier test could be
        // served and the request counts would be off.
        kvk_cache_legen();
    }
    ~Dienst() {
        // Must come first: a handler still waiting on the flag would otherwise hold up the
        // shutdown for as much as a minute. The join then has to finish before the members go,
        // since destroying a joinable thread ends the program.
        hangen = false;
        server.stop();
        draad.join();
        for (const char* n : {"VELDORIX_API", "VELDORIX_PDOK", "VELDORIX_VIES"}) ::unsetenv(n);
    }
};

// Folds result and error into one Json, so a test can compare either directly: an error becomes a
// JSON string, a result keeps its own shape.
Json vraag(const char* actie, const Json& args) {
    auto u = kvk_actie(actie, args);
    return u ? *u : Json(u.error());
}

}  // namespace

TEST(Kvk, SearchIsCachedByTheLowerCaseText) {
    Dienst d;
    // Three results become two: the one with an empty name is dropped. The string "true" in the
    // last one does not count as a boolean, so its hoofdvestiging comes out false.
    d.antwoord = R"({"resultaten": [{"naam": " Bakker BV ", "kvknummer": "123", "hoofdvestiging": true},
                                    {"naam": "", "kvknummer": "9"}, {"naam": "Tweede", "hoofdvestiging": "true"}]})";
    const Json een = vraag("zoeken", {{"land", "NL"}, {"naam", "Bakker  BV"}});
    ASSERT_TRUE(een.is_array()) << een;
    ASSERT_EQ(een.size(), 2u);
    EXPECT_EQ(een[0]["naam"], "Bakker BV");
    EXPECT_EQ(een[0]["nummer"], "123");
    EXPECT_EQ(een[0]["hoofdvestiging"], true);
    EXPECT_EQ(een[1]["hoofdvestiging"], false);
    // Differs from the first question in case and in the double space, yet gets the same answer
    // with no second request.
    EXPECT_EQ(vraag("zoeken", {{"land", "NL"}, {"naam", "bakker bv"}}), een);
    ASSERT_EQ(d.dienst_vragen.size(), 1u);
    EXPECT_EQ(d.dienst_vragen[0]["action"], "kvk_zoeken");
    EXPECT_EQ(d.dienst_vragen[0]["naam"], "Bakker BV");
    EXPECT_TRUE(d.dienst_vragen[0]["versie"].get<std::string>().ends_with(".ZEV"));
    // Nothing sent for a short text, another country or lower-case nl.
    EXPECT_EQ(vraag("zoeken", {{"land", "NL"}, {"naam", "B"}}), Json::array());
    EXPECT_EQ(vraag("zoeken", {{"land", "DE"}, {"naam", "Bakker"}}), Json::array());
    EXPECT_EQ(vraag("zoeken", {{"land", "nl"}, {"naam", "Bakker"}}), Json::array());
    EXPECT_EQ(d.dienst_vragen.size(), 1u);
    EXPECT_EQ(vraag("bestaat niet", Json::object()), "Onbekende KvK-actie: bestaat niet");
}

TEST(Kvk, ServiceFailuresAreNotCached) {
    Dienst d;
    struct {
        int status;
        const char* antwoord;
        const char* bericht;
    } gevallen[] = {
        {429, R"({"errors": [{"code": "rateLimited"}]})", "Te veel zoekvragen achter elkaar. Probeer het straks opnieuw."},
        {403, R"({"errors": [{"code": "monthlyLimit"}]})",
         "Het maximum aantal KvK-opvragingen voor deze maand is bereikt. Vul het adres zelf in."},
        {400, R"({"errors": [{"code": "x", "detail": "Kapot"}]})", "Kapot (VELDORIX-dienst, HTTP 400)."},
        {500, "geen json", "De VELDORIX-dienst gaf een fout (HTTP 500)."},
    };
    // The same question every time: had a failure been cached, the next round would return the
    // previous message and the request count would fall short.
    for (const auto& g : gevallen) {
        d.status = g.status;
        d.antwoord = g.antwoord;
        EXPECT_EQ(vraag("zoeken", {{"land", "BE"}, {"naam", "Bakker"}}), g.bericht);
    }
    d.status = 200;
    d.antwoord = "geen json";
    EXPECT_TRUE(vraag("zoeken", {{"land", "BE"}, {"naam", "Bakker"}}).get<std::string>().starts_with(
        "Onverwacht antwoord van de VELDORIX-dienst ("));
    // Four rows of the table plus the unreadable 200 reply.
    EXPECT_EQ(d.dienst_vragen.size(), 5u);
    EXPECT_EQ(d.dienst_vragen[0]["action"], "kbo_zoeken");
    EXPECT_EQ(kvk_cache_grootte(), 0u);
    // A refused connection.
    ::setenv("VELDORIX_API", "http://127.0.0.1:1/api", 1);
    // The new address takes effect in mid-test, so the variable is read again after earlier calls.
    EXPECT_TRUE(vraag("zoeken", {{"land", "BE"}, {"naam", "Bakker"}}).get<std::string>().starts_with(
        "Geen verbinding met de VELDORIX-dienst ("));
    // Branch numbers: exactly twelve digits.
    EXPECT_EQ(vraag("vestiging", {{"vestigingsnummer", "1234 5678 9012"}}), "Ongeldig vestigingsnummer.");
}

TEST(Kvk, PostcodeFallsBackToThePostcodeAlone) {
    Dienst d;
    d.pdok = [](const std::vector<std::string>& fq) {
        // Only the postcode alone finds something.
        return fq.size() > 2 ? std::string(R"({"response": {"docs": []}})")
                             : std::string(R"({"response": {"docs": [{"straatnaam": " Dorpsstraat ", "woonplaatsnaam": "Ergens"}]}})");
    };
    // The postcode is sent as 1234AB but returned as "1234 AB", and of the house number "12-3"
    // only 12 is sent.
    EXPECT_EQ(vraag("postcode", {{"postcode", "1234ab"}, {"huisnummer", "12-3"}}),
              (Json{{"postcode", "1234 AB"}, {"straat", "Dorpsstraat"}, {"plaats", "Ergens"}}));
    EXPECT_EQ(d.pdok_vragen, (std::vector<std::string>{"postcode:1234AB+huisnummer:12", "postcode:1234AB"}));
    // A leading zero or a single letter gives null, a result and not an error message, and the
    // count below stays at 2 because no request goes out.
    EXPECT_EQ(vraag("postcode", {{"postcode", "0123 AB"}}), nullptr);
    EXPECT_EQ(vraag("postcode", {{"postcode", "1234 A"}}), nullptr);
    EXPECT_EQ(d.pdok_vragen.size(), 2u);
}

TEST(Kvk, ViesRequestsAndAnswers) {
    Dienst d;
    // Line breaks turn into ", ", the line of dashes disappears and runs of spaces shrink to one.
    d.antwoord = R"({"valid": true, "name": "ACME\nBV", "address": "Straat 1\n---\n 1234  Plaats ", "requestDate": "2026-01-01"})";
    EXPECT_EQ(vraag("vies", {{"btw", "gr 123456789"}}),
              (Json{{"geldig", true}, {"naam", "ACME, BV"}, {"adres", "Straat 1, 1234 Plaats"}, {"datum", "2026-01-01"}}));
    ASSERT_EQ(d.vies_vragen.size(), 1u);
    // The typed prefix gr is sent as EL, the code VIES uses for Greece.
    EXPECT_EQ(d.vies_vragen[0], (Json{{"countryCode", "EL"}, {"vatNumber", "123456789"}}));
    EXPECT_EQ(vraag("vies", {{"btw", "US123456789"}}), "VIES kent alleen btw-nummers uit de Europese Unie.");
    EXPECT_EQ(vraag("vies", {{"btw", "NL"}}), "Een btw-nummer begint met de landcode.");
    d.status = 500;
    d.antwoord = "kapot";
    EXPECT_EQ(vraag("vies", {{"btw", "NL123"}}), "VIES gaf een fout (HTTP 500). Probeer het later opnieuw.");
    // Still HTTP 500, but a recognised error code in the body now selects a message that names the
    // country.
    d.antwoord = R"({"errorWrappers": [{"error": "MS_UNAVAILABLE"}]})";
    EXPECT_EQ(vraag("vies", {{"btw", "NL123"}}),
              "De btw-dienst van NL is nu niet bereikbaar via VIES. Probeer het later opnieuw.");
    // Two calls in two languages answer each in its own.
    std::string en, de;
    // Each thread writes its own string, and both are read only after the joins.
    std::thread a([&] { en = met_taal(EN, [] { return vraag("vies", {{"btw", "US1234"}}).get<std::string>(); }); });
    std::thread b([&] { de = met_taal(DE, [] { return vraag("vies", {{"btw", "US1234"}}).get<std::string>(); }); });
    a.join();
    b.join();
    EXPECT_EQ(en, "VIES only knows VAT numbers from the European Union.");
    EXPECT_EQ(de, "VIES kennt nur USt-IdNrn. aus der Europäischen Union.");
}

TEST(Kvk, TheFiveHundredAndFirstEntryEmptiesTheCache) {
    Dienst d;
    d.antwoord = R"({"valid": false})";
    // NL1000 to NL1499 are 500 different keys; an answer of "not valid" is cached like any other.
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(vraag("vies", {{"btw", "NL" + std::to_string(1000 + i)}}).is_object());
    EXPECT_EQ(kvk_cache_grootte(), 500u);
    // The cache is full, so it is emptied before this answer is stored, which leaves one entry.
    EXPECT_TRUE(vraag("vies", {{"btw", "NL9999"}}).is_object());
    EXPECT_EQ(kvk_cache_grootte(), 1u);
}

TEST(Kvk, AHangingServiceAnswersWithinTheTotalTimeOut) {
    Dienst d;
    d.hangen = true;
    const auto begin = std::chrono::steady_clock::now();
    const Json a = vraag("vies", {{"btw", "NL123456"}});
    const auto duur = std::chrono::steady_clock::now() - begin;
    // Releases the handler before the checks, so teardown need not wait for it.
    d.hangen = false;
    EXPECT_TRUE(a.get<std::string>().starts_with("Geen verbinding met VIES (")) << a;
    // Well under the minute the handler would hold on, so the answer must come from the caller's
    // own limit.
    EXPECT_LT(duur, 21s);
}
