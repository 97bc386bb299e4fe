// The internet mailbox client against the stand-in mailbox on 127.0.0.1: the address, the
// texts of every failure, the request cycle with its waits and retries, and the verbs of the
// main computer's side.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/taal.h"
#include "netwerk/brievenbus.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/relay_sleutels.h"
#include "netwerk/werkplek.h"
#include "tools/afwachten.h"
#include "tools/nepbrievenbus.h"
#include "tools/variabele.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Storing = NepBrievenbus::Storing;

// HUB has the one shape that the zoek test at the end of BrievenbusHub accepts in a mailbox reply:
// nine digits, as text. GEHEIM is the secret the hub is registered with, and the mailbox answers
// 409 to the same hub with another secret.
const std::string HUB = "123456789", GEHEIM = std::string(64, 'a');
const std::string TE_LAAT =
    "De hoofdcomputer antwoordde niet op tijd. Misschien is het wel uitgevoerd: kijk het na voordat je het opnieuw "
    "probeert.";
const std::string ANTWOORDT_NIET = "De hoofdcomputer antwoordt niet via internet. Staat hij nog aan?";
const std::string HUB_ONBEKEND =
    "De brievenbus kent deze hoofdcomputer nog niet goed. Probeer het over een minuut opnieuw.";

// The old value is read by the member initialiser, which runs before the constructor body writes
// the new one, so the destructor can put it back. That lets one of these stand inside the scope of
// another: the loop over three languages in EenTekstPerMislukking falls back to NL after each
// round.
struct TaalVoorDraad {
    Taal oud = taal_byte();
    explicit TaalVoorDraad(Taal t) { taal_byte() = t; }
    ~TaalVoorDraad() { taal_byte() = oud; }
};

// A port on 127.0.0.1 that is bound but never listens: a connection there is refused.
struct DichtePoort {
    // The socket stays open for the life of the object. While it is bound, the system will not
    // hand the same port to another program, which might listen there and turn the refused
    // connection into an accepted one.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int poort = 0;
    DichtePoort() {
        // Zero initialisation leaves sin_port at 0, which asks the system for a free port.
        // getsockname then tells which one was chosen, and ntohs brings it back from network byte
        // order. If either call fails, poort stays 0.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            poort = ntohs(a.sin_port);
    }
    ~DichtePoort() { ::close(fd); }
};

// A clock whose pauses pass at once: it runs with the real one plus every pause taken.
struct SnelleKlok {
    // Guards vooruit and pauzes, which both functions handed out by klok() reach through this
    // object.
    std::mutex m;
    milliseconds vooruit{0};
    std::vector<milliseconds> pauzes;
    // Both functions capture this, so the SnelleKlok has to outlive the BrievenbusKlok made from
    // it and must not be moved meanwhile.
    BrievenbusKlok klok() {
        BrievenbusKlok k;
        // Real time goes on counting beside the skipped pauses. After fourteen pauses of 2 s the
        // clock stands at 28 s plus whatever the calls themselves took.
        k.nu = [this] {
            std::lock_guard l(m);
            return std::chrono::steady_clock::now() + vooruit;
        };
        k.pauze = [this](milliseconds d) {
            std::lock_guard l(m);
            vooruit += d;
            pauzes.push_back(d);
        };
        return k;
    }
};

// The main computer's side in its simplest form: fetches and answers every request with
// "antwoord op " and its frame, until stopped.
struct StandinHub {
    // Declared before draad and thus initialised before the thread can read it. It is atomic
    // because the destructor writes it from another thread.
    std::atomic<bool> stop{false};
    std::thread draad;
    explicit StandinHub(std::string geheim = GEHEIM) {
        // Registered before the workstation asks, as a main computer that is on would be.
        EXPECT_TRUE(brievenbus_haal(HUB, geheim, 0).gelukt());
        draad = std::thread([this, geheim] {
            while (!stop) {
                // A short wait brings the loop back to its stop test regularly, even when no
                // request comes in. With a long one the join in the destructor would have to sit
                // it out.
                auto h = brievenbus_haal(HUB, geheim, 1);
                if (!h.gelukt()) continue;
                for (const auto& item : Json::parse(h.uitkomst->inhoud)) {
                    // The mailbox hands a frame over as base64 text inside JSON, so it is decoded
                    // before it is echoed. The answer goes back as raw bytes.
                    auto d = base64_decoderen(item["d"].get<std::string>());
                    brievenbus_antwoord(HUB, geheim, item["id"].get<std::string>(),
                                        "antwoord op " + std::string(d->begin(), d->end()));
                }
            }
        });
    }
    ~StandinHub() {
        // The flag has to be set before the join, since the loop ends on nothing else. Destroying
        // a std::thread that is still joinable would end the whole program.
        stop = true;
        draad.join();
    }
};

const BrievenbusAgent AGENT{2s, 10s};

// The count constructor of std::string repeats a single char. This one repeats a piece of text, as
// needed for "é", which takes two bytes in UTF-8.
std::string herhaal(std::string_view s, int n) {
    std::string uit;
    for (int i = 0; i < n; ++i) uit += s;
    return uit;
}

TEST(BrievenbusAdres, VariabeleEnHost) {
    {
        // Each block gives the variable its own scope, so that the value of one case is gone
        // before the next is set.
        Omgeving leeg("VELDORIX_RELAY", " \t ");
        EXPECT_EQ(brievenbus_adres(), BRIEVENBUS_STANDAARD);  // blanks only are ignored
        EXPECT_EQ(brievenbus_host(), "www.veldorix.nl");
    }
    {
        Omgeving weg("VELDORIX_RELAY", std::nullopt);
        EXPECT_EQ(brievenbus_adres(), BRIEVENBUS_STANDAARD);
    }
    NepBrievenbus bus;
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    EXPECT_EQ(brievenbus_adres(), bus.adres());  // used unchanged
    EXPECT_EQ(brievenbus_host(), bus.host());

    // The host is what stands between the first "://" and the slash after it, with the port kept.
    // Without a scheme it starts at the beginning of the text. The last row has a second "://" in
    // its path: a search from the end would give "d" instead of "a.b".
    const std::pair<std::string, std::string> vormen[] = {
        {"https://relay.example:8443/a/relay.php", "relay.example:8443"},
        {"http://127.0.0.1:5000", "127.0.0.1:5000"},
        {"relay.example/x/y", "relay.example"},
        {"relay.example", "relay.example"},
        {"https://a.b/c://d", "a.b"},
    };
    for (const auto& [adres, host] : vormen) EXPECT_EQ(brievenbus_host(adres), host) << adres;
}

// Each failure of the request cycle as the user reads it.
TEST(BrievenbusFout, EenTekstPerMislukking) {
    // The expected texts below are Dutch, and the messages follow the language of the calling
    // thread, so it is fixed here.
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(200ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    // An unregistered hub would get the 503 text from the mailbox by itself. Registering it first
    // keeps that outcome from being mistaken for the effect of an injected fault.
    ASSERT_TRUE(brievenbus_haal(HUB, GEHEIM, 0).gelukt());
    const std::string lang(300, 'x');
    const std::string h = bus.host();
    struct Geval {
        const char* naam;
        Storing storing;
        std::string tekst;
    };
    // The body of an unexpected status is quoted up to 160 characters, not bytes: 85 spaces and 75
    // times "é" make 160 characters in 235 bytes, and no "é" is cut in half. A body that is not
    // valid UTF-8 is left out entirely, even its 100 readable letters at the start, because a lone
    // \xC3 opens a two-byte character that is not completed.
    const std::vector<Geval> gevallen = {
        {"413", {.status = 413}, "Dit is te groot om via internet te versturen."},
        {"429", {.status = 429},
         "Het is even te druk op de brievenbus voor deze hoofdcomputer. Probeer het zo opnieuw."},
        {"503", {.status = 503},
         "De hoofdcomputer is niet bereikbaar via internet. Staat hij aan, met Werken van buitenaf aan?"},
        {"504 niet opgehaald", {.status = 504, .inhoud = R"({"opgehaald":false})"}, ANTWOORDT_NIET},
        {"500 met lange inhoud", {.status = 500, .inhoud = lang},
         "De brievenbus op " + h + " gaf fout 500: " + std::string(160, 'x')},
        {"500 geen UTF-8", {.status = 500, .inhoud = std::string(100, 'x') + std::string(100, '\xC3')},
         "De brievenbus op " + h + " gaf fout 500: "},
        {"500 in UTF-8", {.status = 500, .inhoud = std::string(85, ' ') + herhaal("é", 100)},
         "De brievenbus op " + h + " gaf fout 500: " + std::string(85, ' ') + herhaal("é", 75)},
        {"409", {.status = 409, .inhoud = R"({"fout":"x"})"}, "De brievenbus op " + h + R"( gaf fout 409: {"fout":"x"})"},
    };
    for (const auto& g : gevallen) {
        bus.storen("vraag", g.storing);
        // The mailbox counts calls over the whole test, so each case compares with the count just
        // before it instead of with zero.
        const int ophalen = bus.aantal("ophalen");
        auto r = vraag(AGENT, HUB, "0123456789abcdef0123456789abcdef", "frame", 30s);
        ASSERT_FALSE(r) << g.naam;
        EXPECT_EQ(r.error(), g.tekst) << g.naam;
        EXPECT_EQ(bus.aantal("ophalen"), ophalen) << g.naam << ": ended at once, nothing fetched";
    }

    // Nothing answers at all: the host in the text, in the thread's language.
    DichtePoort dicht;
    // Takes the place of the mailbox's address for the rest of the test. The calls below go to the
    // closed port, while bus is still running.
    Omgeving nergens("VELDORIX_RELAY", "http://127.0.0.1:" + std::to_string(dicht.poort) + "/relay.php");
    const std::string host = "127.0.0.1:" + std::to_string(dicht.poort);
    const std::pair<Taal, std::string> talen[] = {
        {NL, "Geen verbinding met internet (" + host + " is niet bereikbaar)."},
        {EN, "No internet connection (" + host + " cannot be reached)."},
        {DE, "Keine Internetverbindung (" + host + " ist nicht erreichbar)."},
    };
    // A refused connection gives no status to build a text from. The request cycle and a bare zoek
    // must still end in the same sentence, made in the language that is set at that moment.
    for (const auto& [taal, tekst] : talen) {
        TaalVoorDraad t(taal);
        auto r = vraag(AGENT, HUB, "0123456789abcdef0123456789abcdef", "frame", 30s);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), tekst);
        EXPECT_EQ(brievenbus_fout(brievenbus_zoek("x")), tekst);
    }
}

// The same texts in English and German.
TEST(BrievenbusFout, InDeTaalVanDeDraad) {
    // Builds the result of a call by hand, so brievenbus_fout can be tried on its own, without a
    // mailbox or a network.
    const auto oproep = [](long status, std::string inhoud) {
        BrievenbusOproep o;
        o.host = "relay.example:8443";
        o.uitkomst = HttpAntwoord{status, {}, std::move(inhoud)};
        return o;
    };
    struct Geval {
        BrievenbusOproep oproep;
        std::string en, de;
    };
    // For a 504 the text follows from the status alone, here with an empty body. Whether a 504
    // ends the request at all is decided earlier, in vraag, which reads "opgehaald" from the body
    // and carries on fetching when it is missing.
    const std::vector<Geval> gevallen = {
        {oproep(413, ""), "This is too large to send via the internet.",
         "Das ist zu groß, um es über das Internet zu senden."},
        {oproep(429, ""), "The mailbox for this main computer is too busy right now. Please try again shortly.",
         "Der Briefkasten für diesen Hauptcomputer ist gerade zu ausgelastet. Bitte versuchen Sie es gleich erneut."},
        {oproep(503, ""),
         "The main computer cannot be reached via the internet. Is it switched on, with Working from outside on?",
         "Der Hauptcomputer ist über das Internet nicht erreichbar. Ist er eingeschaltet, mit Arbeiten von außerhalb "
         "an?"},
        {oproep(504, ""), "The main computer does not answer via the internet. Is it still switched on?",
         "Der Hauptcomputer antwortet nicht über das Internet. Ist er noch eingeschaltet?"},
        {oproep(502, "Bad Gateway"), "The mailbox at relay.example:8443 returned error 502: Bad Gateway",
         "Der Briefkasten auf relay.example:8443 meldete Fehler 502: Bad Gateway"},
    };
    for (const auto& g : gevallen) {
        // met_taal gives the language to this one call, so both languages can be checked in turn
        // on the same thread.
        EXPECT_EQ(met_taal(EN, [&] { return brievenbus_fout(g.oproep); }), g.en);
        EXPECT_EQ(met_taal(DE, [&] { return brievenbus_fout(g.oproep); }), g.de);
    }
    EXPECT_EQ(met_taal(EN, brievenbus_te_laat_tekst),
              "The main computer did not answer in time. It may have been carried out anyway: check before you try "
              "again.");
    EXPECT_EQ(met_taal(DE, brievenbus_hub_onbekend_tekst),
              "Der Briefkasten kennt diesen Hauptcomputer noch nicht richtig. Bitte versuchen Sie es in einer Minute "
              "erneut.");
}

// The frame holds a zero byte and a byte that cannot occur in UTF-8. It must pass through the
// post, the base64 of the haal and the raw answer as plain bytes, without being cut at the zero or
// treated as text.
TEST(BrievenbusVraag, HetAntwoordKomtOngewijzigd) {
    NepBrievenbus bus(500ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    // Declared after bus and relay and therefore destroyed before them: its thread has been joined
    // by the time the mailbox stops and the address is put back. The other tests with a hub object
    // keep the same order.
    StandinHub hub;
    std::string frame("\x10" "0123456789abcdef\x00\xff rest", 26);
    auto r = vraag(AGENT, HUB, "00000000000000000000000000000001", frame, 30s);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, "antwoord op " + frame);
    // The hub's thread makes its own calls in between, so the post can stand anywhere in the list
    // and is searched for instead of expected last.
    const auto oproepen = bus.oproepen();
    EXPECT_NE(std::ranges::find(oproepen, "a=vraag&hub=123456789&id=00000000000000000000000000000001&wacht=20"),
              oproepen.end());
}

// After the post, the cycle fetches on whenever the request may have reached the mailbox.
TEST(BrievenbusVraag, GaatDoorMetOphalen) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(300ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    // The 2500 ms delay in the last case is longer than both of these limits, so the post is given
    // up before the mailbox replies to it.
    const BrievenbusAgent kort{2s, 1500ms};
    struct Geval {
        const char* naam;
        Storing storing;
    };
    // In all five cases the workstation cannot rule out that the main computer has the request.
    // The first three get a 504 that does not say "opgehaald": false; the last two get no reply to
    // the post, and their status stays 0, which the check on the log line uses. Compare the 504
    // with "opgehaald": false in EenTekstPerMislukking, which ends the request at once.
    const std::vector<Geval> gevallen = {
        {"504 opgehaald", {.status = 504, .inhoud = R"({"opgehaald":true})"}},
        {"504 zonder opgehaald", {.status = 504, .inhoud = "{}"}},
        {"504 geen JSON", {.status = 504, .inhoud = "Gateway Timeout"}},
        {"verbinding verbroken", {.verbreken = true}},
        {"langer dan de tijdslimiet", {.vertraging = 2500ms}},
    };
    StandinHub hub;
    int n = 0;
    for (const auto& g : gevallen) {
        bus.storen("vraag", g.storing);
        const int ophalen = bus.aantal("ophalen");
        // A new id for each case, 31 zeros and one digit. This gives 32 characters as long as
        // there are fewer than ten cases.
        const std::string id = std::string(31, '0') + std::to_string(++n);
        testing::internal::CaptureStderr();
        auto r = vraag(kort, HUB, id, "f" + std::to_string(n), 30s);
        // The captured text is taken before the first ASSERT. An ASSERT that fails leaves the test
        // at once, and stderr would then still be redirected.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r) << g.naam << ": " << r.error();
        // Without an answer to the post, the line says so under the request's first six characters.
        EXPECT_EQ(log.find(" vraag " + id.substr(0, 6) + ": ") != std::string::npos, g.storing.status == 0)
            << g.naam << ": " << log;
        EXPECT_EQ(*r, "antwoord op f" + std::to_string(n)) << g.naam;
        // The answer must have come through a later fetch, since the post itself brought none.
        // More than one fetch is allowed, as the number depends on when the hub answers.
        EXPECT_GT(bus.aantal("ophalen"), ophalen) << g.naam;
    }
    // The agent's own last call: the stand-in hub fetches and answers beside it all the while.
    std::vector<std::string> van_de_agent;
    for (const auto& o : bus.oproepen())
        if (o.starts_with("a=vraag&") || o.starts_with("a=ophalen&")) van_de_agent.push_back(o);
    ASSERT_FALSE(van_de_agent.empty());
    // Ten is the length of "a=ophalen&". A last call of the other kind would mean that the request
    // was posted once more after the fetching had begun.
    EXPECT_EQ(van_de_agent.back().substr(0, 10), "a=ophalen&");
}

// While fetching: connection failures are bridged every 2 s for under 30 s since the mailbox
// was last heard from; a 504 is hearing from it; any other status ends the wait.
TEST(BrievenbusVraag, VerbrekingenOverbrugdTotDertigSeconden) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(200ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    StandinHub hub;
    // As the reply to the post, even_niets sends the cycle straight into fetching. Between fetches
    // it counts as a sign of life from the mailbox and starts the 30 s again.
    const Storing weg{.verbreken = true}, even_niets{.status = 504, .inhoud = R"({"opgehaald":true})"};
    struct Geval {
        const char* naam;
        std::vector<std::pair<Storing, int>> ophalen;  // faults in order, each so many times
        bool beantwoord;
        int pauzes;
    };
    // Failure number k comes 2 × (k − 1) s after the mailbox was last heard. The 15th comes at 28
    // s, still under 30, so a 15th pause follows and the next fetch succeeds. The 16th comes at 30
    // s and ends the wait after 15 pauses. In the third row the 504 falls between two runs of 15
    // and takes no pause itself, which makes 30. A 500 or 404 ends the wait without a pause of its
    // own.
    const std::vector<Geval> gevallen = {
        {"15 keer: de laatste na 28 s", {{weg, 15}}, true, 15},
        {"16 keer: de laatste na 30 s", {{weg, 16}}, false, 15},
        {"een 504 telt opnieuw", {{weg, 15}, {even_niets, 1}, {weg, 15}}, true, 30},
        {"fout 500 stopt", {{{.status = 500}, 1}}, false, 0},
        {"fout 404 na een verbreking", {{weg, 1}, {{.status = 404}, 1}}, false, 1},
    };
    int n = 0;
    for (const auto& g : gevallen) {
        bus.storen("vraag", even_niets);
        // The faults are queued in the order of the list, each for its own number of calls. Once
        // they are used up, fetches reach the mailbox normally and can bring the hub's answer.
        for (const auto& [s, keer] : g.ophalen) bus.storen("ophalen", s, keer);
        SnelleKlok klok;
        // Thirty letters and a two-digit number, 11 for the first case, again make 32 characters.
        const std::string id = std::string(30, 'a') + std::to_string(10 + ++n);
        // The longest case skips 60 s, far below this limit of 240 s. A case that ends too late
        // therefore ends through the 30 s rule or a status, not through the overall limit.
        auto r = vraag(AGENT, HUB, id, "f", 240s, klok.klok());
        if (g.beantwoord) {
            ASSERT_TRUE(r) << g.naam << ": " << r.error();
            EXPECT_EQ(*r, "antwoord op f") << g.naam;
        } else {
            ASSERT_FALSE(r) << g.naam;
            // Whatever broke off the fetching, the text is the same one that warns the request may
            // have been carried out. The post's 504 said it had been fetched, so a plain "not
            // reachable" would invite the user to do it twice.
            EXPECT_EQ(r.error(), TE_LAAT) << g.naam;
        }
        // With round brackets this is a count and a value: g.pauzes entries of 2 s each. The
        // comparison checks the length of every pause as well as their number.
        EXPECT_EQ(klok.pauzes, std::vector<milliseconds>(g.pauzes, 2s)) << g.naam;
    }
}

// Here the limit itself runs out. No clock is passed, so the test takes the full second in real
// time.
TEST(BrievenbusVraag, NaDeLimietTeLaat) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(100ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    // Registered, fetching, but never answering.
    ASSERT_TRUE(brievenbus_haal(HUB, GEHEIM, 0).gelukt());
    std::atomic<bool> stop{false};
    // The result of each haal is dropped: the request is taken from the mailbox and left
    // unanswered, which is the situation the late text is for.
    std::thread haler([&] {
        while (!stop) brievenbus_haal(HUB, GEHEIM, 1);
    });
    const auto begin = std::chrono::steady_clock::now();
    auto r = vraag(AGENT, HUB, std::string(32, 'c'), "f", 1s);
    const auto duur = std::chrono::steady_clock::now() - begin;
    // The thread is stopped and joined before the first ASSERT. An ASSERT that fails returns from
    // the test, and destroying a thread that is still joinable would end the program.
    stop = true;
    haler.join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), TE_LAAT);
    EXPECT_GE(duur, 1s);
    // At least two fetches: one fetch that comes back without an answer must not end the request
    // while there is time left.
    EXPECT_GT(bus.aantal("ophalen"), 1);
}

// An answer is read up to 64 MiB; what lies beyond is cut off, not refused.
TEST(BrievenbusVraag, AntwoordAfgekaptOp64MiB) {
    NepBrievenbus bus(500ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    ASSERT_TRUE(brievenbus_haal(HUB, GEHEIM, 0).gelukt());
    // Ten bytes over the limit. The mailbox takes the whole answer, so the size checked at the end
    // shows that the cut is made on the reading side.
    const std::string groot(BRIEVENBUS_MAX_ANTWOORD + 10, 'g');
    std::thread hub([&] {
        // The hub runs beside the test because vraag does not return until it has an answer. An
        // ASSERT that fails in here leaves this lambda only, not the test.
        auto h = brievenbus_haal(HUB, GEHEIM, 5);
        ASSERT_TRUE(h.gelukt());
        for (const auto& item : Json::parse(h.uitkomst->inhoud))
            EXPECT_TRUE(brievenbus_antwoord(HUB, GEHEIM, item["id"].get<std::string>(), groot).gelukt());
    });
    auto r = vraag(AGENT, HUB, std::string(32, 'd'), "f", 30s);
    hub.join();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->size(), BRIEVENBUS_MAX_ANTWOORD);
}

// The main computer's verbs: a hub is registered by its first haal and known by its secret.
TEST(BrievenbusHub, HaalAntwoordWijsEnZoek) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(5s);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    const std::string ANDER = "987654321", ANDER_GEHEIM = std::string(64, 'b');

    // Before its first haal the mailbox does not know the hub.
    auto w = brievenbus_wijs(HUB, GEHEIM, "slot-1");
    // An unknown hub shows in two ways: wijs gives its own text about the mailbox, while a request
    // from a workstation gets the general text that the main computer cannot be reached.
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), HUB_ONBEKEND);
    EXPECT_EQ(brievenbus_fout(brievenbus_vraag(AGENT, HUB, std::string(32, 'e'), "f")),
              "De hoofdcomputer is niet bereikbaar via internet. Staat hij aan, met Werken van buitenaf aan?");

    // With a wait of 0 the call returns at once, with an empty list when nothing is waiting. It is
    // also the call that ties HUB to GEHEIM, which is why the other secret gets 409 from here on.
    auto leeg = brievenbus_haal(HUB, GEHEIM, 0);
    ASSERT_TRUE(leeg.gelukt());
    EXPECT_EQ(leeg.uitkomst->inhoud, "[]");
    EXPECT_EQ(bus.oproepen().back(), "a=haal&hub=123456789&s=" + GEHEIM + "&wacht=0");
    EXPECT_EQ(brievenbus_haal(HUB, ANDER_GEHEIM, 0).status(), 409);  // another secret
    ASSERT_TRUE(brievenbus_haal(ANDER, ANDER_GEHEIM, 0).gelukt());

    // A request waits for the haal; its frame comes as base64 under its id.
    Uitkomst<std::string> antwoord = fout(std::string());
    // vraag blocks until its answer is there, so it needs a thread of its own while this one plays
    // the main computer. antwoord starts as an error and is read after the join, so a thread that
    // set nothing cannot pass for a success.
    std::thread werkplek([&] { antwoord = vraag(AGENT, HUB, std::string(32, '1'), std::string("\x00\x01", 2), 30s); });
    auto h = brievenbus_haal(HUB, GEHEIM, 15);
    ASSERT_TRUE(h.gelukt());
    // The frame is the two bytes 00 01. Their 16 bits fall into the groups 000000, 000000 and 0001
    // filled up with two zeros, which base64 writes as A, A and E, with one "=" to complete the
    // four.
    EXPECT_EQ(Json::parse(h.uitkomst->inhoud), Json::parse(R"([{"d":"AAE=","id":")" + std::string(32, '1') + "\"}]"));
    // A wrong secret gives 409 and an unknown id gives 404. Neither uses up the waiting request,
    // because the right answer is still accepted after both.
    EXPECT_EQ(brievenbus_antwoord(HUB, ANDER_GEHEIM, std::string(32, '1'), "a").status(), 409);
    EXPECT_EQ(brievenbus_antwoord(HUB, GEHEIM, std::string(32, '2'), "a").status(), 404);
    EXPECT_TRUE(brievenbus_antwoord(HUB, GEHEIM, std::string(32, '1'), "goed").gelukt());
    werkplek.join();
    EXPECT_EQ(antwoord, "goed");

    struct Geval {
        const char* naam;
        std::string hub, geheim, slot;
        // true means the slot now points to this hub, false that another hub holds it. Being taken
        // is thus an ordinary result and not an error with a text.
        std::optional<bool> uit;  // none: a message
        std::string tekst;
    };
    // The rows build on each other and their order matters. HUB takes slot-1 and may ask for it
    // again, ANDER is refused while HUB holds it, an empty slot name gives it up, and then ANDER
    // gets it. The lookup of slot-1 further on relies on that last row.
    const std::vector<Geval> gevallen = {
        {"vrij slot", HUB, GEHEIM, "slot-1", true, ""},
        {"nog eens", HUB, GEHEIM, "slot-1", true, ""},
        {"bezet", ANDER, ANDER_GEHEIM, "slot-1", false, ""},
        {"fout geheim", HUB, ANDER_GEHEIM, "slot-2", std::nullopt, HUB_ONBEKEND},
        {"terugtrekken", HUB, GEHEIM, "", true, ""},
        {"nu vrij", ANDER, ANDER_GEHEIM, "slot-1", true, ""},
    };
    for (const auto& g : gevallen) {
        auto r = brievenbus_wijs(g.hub, g.geheim, g.slot);
        if (g.uit) {
            ASSERT_TRUE(r) << g.naam << ": " << r.error();
            EXPECT_EQ(*r, *g.uit) << g.naam;
        } else {
            ASSERT_FALSE(r) << g.naam;
            EXPECT_EQ(r.error(), g.tekst) << g.naam;
        }
    }
    // A status other than the one for a wrong secret keeps its general text, so a busy mailbox is
    // not reported as a hub that is not known.
    bus.storen("wijs", {.status = 429});
    EXPECT_EQ(brievenbus_wijs(HUB, GEHEIM, "slot-3").error(),
              "Het is even te druk op de brievenbus voor deze hoofdcomputer. Probeer het zo opnieuw.");

    EXPECT_EQ(zoek_hub_lezen(brievenbus_zoek("slot-1")), ANDER);
    EXPECT_EQ(bus.oproepen().back(), "a=zoek&k=slot-1");
    EXPECT_EQ(zoek_hub_lezen(brievenbus_zoek("slot-9")), std::nullopt);  // 404
    // Status 200 is not enough: the reply must be an object whose "hub" is a text of exactly nine
    // digits. The rows are one digit short, one too many, a letter among the digits, a number
    // instead of a text, and a bare number without an object.
    for (const char* hub : {R"({"hub":"12345678"})", R"({"hub":"1234567890"})", R"({"hub":"12345678a"})",
                            R"({"hub":123456789})", "123456789"}) {
        bus.storen("zoek", {.status = 200, .inhoud = hub});
        EXPECT_EQ(zoek_hub_lezen(brievenbus_zoek("slot-1")), std::nullopt) << hub;
    }
}

// ---- The workstation's road through the mailbox, against a stand-in main computer that
// opens each request with the workstation's relay key and answers it sealed, as the main
// computer does.

const std::string TOKEN = std::string(60, 'c') + "0123", SESSIE = "abcdef0123456789";
const std::string V = PROGRAMMA_VERSIE;

// The answer sealed for request `id` under the token's relay key.
std::string verzegeld(const std::string& id, const Json& klaar, char richting = RICHTING_ANTWOORD,
                      const std::string& hub = HUB) {
    // The hub, the request id and the direction go in as extra data that is authenticated but not
    // sent along. The reader has to supply the same three, so an answer sealed for another request
    // or in the other direction does not open, even though the key is the same.
    auto s = versleutelen(relay_sleutel(TOKEN), bytes_van(relay_extra(hub, id, richting)), bytes_van(klaar.dump()));
    return std::string(s->begin(), s->end());
}

struct Ontvangen {
    std::string id, afzender, klaartekst;
    int lengte = -1;
    Json klaar;  // discarded when it did not open
};

// The answer bytes the stand-in main computer sends for one opened request.
using Beantwoorder = std::function<std::string(const std::string& id, const Json& klaar)>;

// As the router answers: {"ok": what it got}, status 200.
std::string gewoon_antwoord(const std::string& id, const Json& k) {
    // The sealed object carries the body in "b", the status in "c" and the request's own id, which
    // the workstation compares with the one it sent. Echoing m, p and b lets a test see what
    // arrived through the normal result.
    return verzegeld(id, {{"b", {{"ok", {{"m", k["m"]}, {"p", k["p"]}, {"b", k["b"]}}}}}, {"c", 200}, {"id", id}});
}

// The thread and the test share ontvangen and beantwoorder, and m guards them both. Each request
// is recorded, and then answered by whichever function is set at that moment.
struct BuitenHoofd {
    std::mutex m;
    std::vector<Ontvangen> ontvangen;
    Beantwoorder beantwoorder = gewoon_antwoord;
    std::atomic<bool> stop{false};
    std::thread draad;
    BuitenHoofd() {
        EXPECT_TRUE(brievenbus_haal(HUB, GEHEIM, 0).gelukt());
        draad = std::thread([this] {
            while (!stop) {
                auto h = brievenbus_haal(HUB, GEHEIM, 1);
                if (!h.gelukt()) continue;
                for (const auto& item : Json::parse(h.uitkomst->inhoud)) {
                    const std::string id = item["id"];
                    auto d = base64_decoderen(item["d"].get<std::string>());
                    Ontvangen o;
                    o.id = id;
                    const std::string frame(d->begin(), d->end());
                    // A frame is one length byte, the sender, and then the sealed request. With a
                    // length of 16 the sender takes bytes 1 to 16 and the sealed part starts at
                    // byte 17. The cast keeps a length of 128 or more from turning negative where
                    // char is signed.
                    o.lengte = static_cast<unsigned char>(frame[0]);
                    o.afzender = frame.substr(1, o.lengte);
                    auto open = ontsleutelen(relay_sleutel(TOKEN), bytes_van(relay_extra(HUB, id, RICHTING_VRAAG)),
                                             bytes_van(std::string_view(frame).substr(1 + o.lengte)));
                    if (open) o.klaartekst.assign(open->begin(), open->end());
                    // The false turns exceptions off, so text that is not JSON gives a discarded
                    // value, the same as a request that did not open. An exception leaving this
                    // thread would end the program.
                    o.klaar = open ? Json::parse(o.klaartekst, nullptr, false) : Json(Json::value_t::discarded);
                    Beantwoorder b;
                    {
                        std::lock_guard l(m);
                        // Recorded before the answer goes out. When the workstation's call returns
                        // with that answer, gekregen() is therefore certain to hold the request.
                        // The answering function is copied under the same lock and called after it
                        // is released.
                        ontvangen.push_back(o);
                        b = beantwoorder;
                    }
                    brievenbus_antwoord(HUB, GEHEIM, id, b(id, o.klaar));
                }
            }
        });
    }
    ~BuitenHoofd() {
        stop = true;
        draad.join();
    }
    // The new function and the empty list take effect together under one lock, so a test can count
    // the requests of each case from zero.
    void zetten(Beantwoorder b) {
        std::lock_guard l(m);
        beantwoorder = std::move(b);
        ontvangen.clear();
    }
    // Returns a copy, which the test can read without the lock while the thread goes on adding.
    std::vector<Ontvangen> gekregen() {
        std::lock_guard l(m);
        return ontvangen;
    }
};

// A workstation whose stored address refuses connections, with the mailbox road set.
std::shared_ptr<HoofdVerbinding> buiten_werkplek(int dichte_poort) {
    WerkplekTijden t;
    t.brievenbus = BrievenbusAgent{2s, 10s};
    // The address refuses every connection, which leaves the mailbox as the road by which a
    // request can succeed.
    auto v = verbinding_laden("127.0.0.1:" + std::to_string(dichte_poort), std::string(64, 'a'), TOKEN, SESSIE, HUB,
                              false, t);
    // ASSERT cannot be used in a function that returns a value. An exception is reported by gtest
    // as a failure of the calling test.
    if (!v) throw std::runtime_error(v.error());
    (*v)->brievenbus = brievenbus_verzoek;
    return *v;
}

TEST(WerkplekBrievenbus, HetVerzoekVerzegeldEnHetAntwoordGelezen) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(500ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    DichtePoort dicht;
    BuitenHoofd hoofd;
    auto v = buiten_werkplek(dicht.poort);

    // Taken before the request is made. The time inside the request must lie between this moment
    // and the check below, so no fixed tolerance is needed.
    const std::int64_t voor = nu_unix();
    testing::internal::CaptureStderr();
    auto r = opdracht_doorsturen(*v, "klanten", Json{{"zoek", "é"}});
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << r.error();
    // One line, with the opdracht's name but not its query, arguments or the token.
    EXPECT_NE(log.find(" werkplek POST /api/klanten -> "), std::string::npos) << log;
    EXPECT_NE(log.find(" bytes in "), std::string::npos) << log;
    EXPECT_EQ(log.find("taal="), std::string::npos) << log;
    EXPECT_EQ(log.find("zoek"), std::string::npos) << log;
    EXPECT_EQ(log.find(TOKEN), std::string::npos) << log;
    EXPECT_EQ(*r, (Json{{"m", "POST"}, {"p", "/api/klanten?taal=nl"}, {"b", R"({"zoek":"é"})"}}));
    EXPECT_TRUE(v->via_internet());
    auto g = hoofd.gekregen();
    ASSERT_EQ(g.size(), 1u);
    // The length byte of the frame matches the short hub id that follows it. That name travels
    // outside the sealed part, where it can be read before a key is chosen.
    EXPECT_EQ(g[0].lengte, 16);
    EXPECT_EQ(g[0].afzender, hub_id_kort(TOKEN));
    ASSERT_TRUE(g[0].klaar.is_object()) << "the request opens with the relay key";
    const std::int64_t t = g[0].klaar["t"];
    EXPECT_GE(t, voor);
    EXPECT_LE(t, nu_unix());
    EXPECT_EQ(g[0].klaar["id"], g[0].id);
    EXPECT_EQ(g[0].id.size(), 32u);
    // Eight keys in byte order, compact.
    EXPECT_EQ(g[0].klaartekst, R"({"a":")" + TOKEN + R"(","b":"{\"zoek\":\"é\"}","id":")" + g[0].id +
                                   R"(","m":"POST","p":"/api/klanten?taal=nl","s":")" + SESSIE + R"(","t":)" +
                                   std::to_string(t) + R"(,"v":")" + V + R"("})");

    // The change poll: the path with max=0, an empty body, the answer as it came.
    hoofd.zetten([](const std::string& id, const Json&) {
        return verzegeld(id, {{"b", {{"seq", 4}, {"events", Json::array()}, {"reset", false}}}, {"c", 200}, {"id", id}});
    });
    testing::internal::CaptureStderr();
    auto w = wacht_op_wijzigingen(*v, 0);
    log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(w) << w.error();
    EXPECT_NE(log.find(" werkplek GET /wacht?sinds=0&max=0 -> "), std::string::npos) << log;
    // This body has no "ok" in it and is returned whole, unlike that of an opdracht, of which the
    // caller gets the "ok" part.
    EXPECT_EQ(*w, (Json{{"seq", 4}, {"events", Json::array()}, {"reset", false}}));
    g = hoofd.gekregen();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].klaar["m"], "GET");
    EXPECT_EQ(g[0].klaar["p"], "/wacht?sinds=0&max=0");
    EXPECT_EQ(g[0].klaar["b"], "");
}

// How each answer of the main computer reads on the workstation.
TEST(WerkplekBrievenbus, AntwoordenEnWeigeringen) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(500ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    DichtePoort dicht;
    BuitenHoofd hoofd;
    auto v = buiten_werkplek(dicht.poort);
    const std::string ONLEESBAAR = "Onleesbaar antwoord via internet.";
    // These refusals go back as plain JSON without a seal, so the workstation must recognise them
    // before it tries to open anything.
    const auto weigering = [](const char* woord) {
        return [woord](const std::string&, const Json&) { return fout_antwoord(woord).dump(); };
    };
    struct Geval {
        const char* naam;
        Beantwoorder antwoord;
        Uitkomst<Json> uit;
    };
    // Refusals with a meaning for the user keep their own text; everything that cannot be opened
    // or understood ends in the one text of ONLEESBAAR. An answer with status 200 but without "ok"
    // is a success with the value null.
    const std::vector<Geval> gevallen = {
        {"ok", gewoon_antwoord,
         Json{{"m", "POST"}, {"p", "/api/klanten?taal=nl"}, {"b", "{}"}}},
        {"zonder ok",
         [](const std::string& id, const Json&) { return verzegeld(id, {{"b", Json::object()}, {"c", 200}, {"id", id}}); },
         Json(nullptr)},
        {"fout van de hoofdcomputer",
         [](const std::string& id, const Json&) {
             return verzegeld(id, {{"b", {{"fout", "Geen recht."}}}, {"c", 403}, {"id", id}});
         },
         fout(std::string("Geen recht."))},
        {"andere versie",
         [](const std::string& id, const Json&) {
             return verzegeld(id, {{"b", {{"versie", "V2026.9.9"}}}, {"c", 409}, {"id", id}});
         },
         fout(versie_verschil_tekst("V2026.9.9", V))},
        {"ander verzoek",
         [](const std::string& id, const Json&) {
             // Sealed for the right request, so it opens, but the id inside names another one.
             // That is found after opening and has its own text, unlike the next case.
             return verzegeld(id, {{"b", {{"ok", 1}}}, {"c", 200}, {"id", std::string(32, 'f')}});
         },
         fout(std::string("Antwoord hoort bij een ander verzoek."))},
        {"verzegeld voor een ander verzoek",
         [](const std::string&, const Json&) {
             // Here the seal itself was made for the other id. The extra data differ, so opening
             // already fails and the id inside is not reached.
             const std::string ander(32, 'f');
             return verzegeld(ander, {{"b", {{"ok", 1}}}, {"c", 200}, {"id", ander}});
         },
         fout(ONLEESBAAR)},
        {"verzegeld als verzoek",
         [](const std::string& id, const Json&) {
             return verzegeld(id, {{"b", {{"ok", 1}}}, {"c", 200}, {"id", id}}, RICHTING_VRAAG);
         },
         fout(ONLEESBAAR)},
        {"verzegeld, geen object",
         [](const std::string& id, const Json&) { return verzegeld(id, Json::array({1, 2})); }, fout(ONLEESBAAR)},
        {"onbekend", weigering("onbekend"),
         fout(std::string("De hoofdcomputer kent deze werkplek niet (meer). Is hij ontkoppeld? Koppel hem dan opnieuw: "
                          "op het netwerk van de hoofdcomputer, of met een koppelcode (Verbinding › Werkplek)."))},
        {"onleesbaar", weigering("onleesbaar"), fout(ONLEESBAAR)},
        {"herhaald", weigering("herhaald"), fout(ONLEESBAAR)},
        {"geen JSON", [](const std::string&, const Json&) { return std::string("xyz"); }, fout(ONLEESBAAR)},
        {"groter dan 64 MiB",
         [](const std::string& id, const Json&) {
             std::string a = verzegeld(id, {{"b", {{"ok", 1}}}, {"c", 200}, {"id", id}});
             // A proper sealed answer, filled up with spaces to one byte over the limit. The
             // client cuts it at the limit, and what remains does not open as a seal.
             a.resize(BRIEVENBUS_MAX_ANTWOORD + 1, ' ');
             return a;
         },
         fout(ONLEESBAAR)},
    };
    for (const auto& g : gevallen) {
        hoofd.zetten(g.antwoord);
        const int vragen = bus.aantal("vraag");
        auto r = opdracht_doorsturen(*v, "klanten", Json::object());
        EXPECT_EQ(r, g.uit) << g.naam << ": " << (r ? r->dump() : r.error());
        // Exactly one post for each case: none of these answers may make the workstation send the
        // request again, as it could then be carried out twice.
        EXPECT_EQ(bus.aantal("vraag"), vragen + 1) << g.naam;
    }
}

// A clock that is off: corrected once from the main computer's time, and the second
// "verlopen" in a row tells the user.
TEST(WerkplekBrievenbus, VerlopenZetDeKlokGelijk) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(500ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    DichtePoort dicht;
    BuitenHoofd hoofd;
    auto v = buiten_werkplek(dicht.poort);
    const std::string KLOK = "Het verzoek kwam te laat aan. Staat de klok van deze computer goed?";

    // The main computer's clock runs 10 minutes ahead of this one.
    hoofd.zetten([](const std::string& id, const Json& k) {
        // The first request is 600 s behind, more than the 300 s allowed, and is refused with the
        // main computer's time. The workstation keeps the difference of 600 and adds it to the
        // second request, which then falls well within the margin.
        const std::int64_t hun = nu_unix() + 600;
        if (std::llabs(k["t"].get<std::int64_t>() - hun) > 300) return Json{{"fout", "verlopen"}, {"t", hun}}.dump();
        return gewoon_antwoord(id, k);
    });
    auto r = opdracht_doorsturen(*v, "klanten", Json::object());
    ASSERT_TRUE(r) << r.error();
    auto g = hoofd.gekregen();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_NE(g[0].id, g[1].id) << "a new request id for the second attempt";
    // The margin of 2 s allows for whole seconds passing between the two readings of the clock.
    EXPECT_NEAR(static_cast<double>(v->klokverschil.load()), 600.0, 2.0);
    // The correction stays: the next request goes through at once.
    hoofd.zetten(hoofd.beantwoorder);
    ASSERT_TRUE(opdracht_doorsturen(*v, "klanten", Json::object()));
    // Setting the same function again served to empty the list, so one request here means that no
    // new correction was needed.
    EXPECT_EQ(hoofd.gekregen().size(), 1u);

    struct Geval {
        const char* naam;
        Json weigering;
        std::size_t pogingen;
    };
    // A second attempt needs a time to correct the clock with. With a numeric "t" there are two
    // requests, and the second refusal goes to the user. Without "t", or with "t" as text, there
    // is nothing to correct by and the first refusal is final.
    const std::vector<Geval> gevallen = {
        {"twee keer verlopen", {{"fout", "verlopen"}, {"t", nu_unix()}}, 2},
        {"verlopen zonder tijd", {{"fout", "verlopen"}}, 1},
        {"verlopen met een tijd als tekst", {{"fout", "verlopen"}, {"t", "123"}}, 1},
    };
    for (const auto& c : gevallen) {
        hoofd.zetten([w = c.weigering](const std::string&, const Json&) { return w.dump(); });
        auto f = opdracht_doorsturen(*v, "klanten", Json::object());
        ASSERT_FALSE(f) << c.naam;
        EXPECT_EQ(f.error(), KLOK) << c.naam;
        EXPECT_EQ(hoofd.gekregen().size(), c.pogingen) << c.naam;
    }
}

// A clock standing before 1970 sends t = 0.
TEST(WerkplekBrievenbus, TijdNooitNegatief) {
    NepBrievenbus bus(500ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    DichtePoort dicht;
    BuitenHoofd hoofd;
    auto v = buiten_werkplek(dicht.poort);
    // The corrected time would come to about -1000: the present time minus itself minus 1000. The
    // request must carry 0 instead.
    v->klokverschil = -nu_unix() - 1000;
    ASSERT_TRUE(opdracht_doorsturen(*v, "klanten", Json::object()));
    auto g = hoofd.gekregen();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].klaar["t"], 0);
}

// A failure of the mailbox itself is the user's message, and the route stays on the internet.
TEST(WerkplekBrievenbus, MislukkingVanDeBrievenbusBlijftOpInternet) {
    TaalVoorDraad nl(NL);
    NepBrievenbus bus(200ms);
    Omgeving relay("VELDORIX_RELAY", bus.adres());
    DichtePoort dicht;
    auto v = buiten_werkplek(dicht.poort);
    // No main computer has fetched from this mailbox.
    auto r = opdracht_doorsturen(*v, "klanten", Json::object());
    ASSERT_FALSE(r);
    // The direct address refused too, but the user reads the mailbox's reason, as that was the
    // last road tried.
    EXPECT_EQ(r.error(), "De hoofdcomputer is niet bereikbaar via internet. Staat hij aan, met Werken van buitenaf aan?");
    EXPECT_TRUE(v->via_internet());
    auto w = wacht_op_wijzigingen(*v, 0);
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), r.error());
    // One post for each of the two calls: neither the opdracht nor the change poll repeats a
    // request the mailbox has turned down.
    EXPECT_EQ(bus.aantal("vraag"), 2);
}

}  // namespace
}  // namespace vz
