// Discovery: the responder's answer, the search on a computer with only loopback, with a
// network card, with two main computers, and the search's merging of answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "hoofd_hulp.h"
#include "netns.h"
#include "netwerk/ontdekking.h"
#include "tools/afwachten.h"

namespace vz {
namespace {

using namespace vz::test;
using std::chrono::milliseconds;

struct Udp {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    explicit Udp(const char* ip, std::uint16_t poort = 0, milliseconds wacht = milliseconds(5000)) {
        sockaddr_in a = ipv4_adres(ip, poort);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << ip;
        timeval t{static_cast<time_t>(wacht.count() / 1000), static_cast<suseconds_t>(wacht.count() % 1000 * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~Udp() { ::close(fd); }
    void sturen(std::string_view inhoud, const sockaddr_in& naar) {
        ::sendto(fd, inhoud.data(), inhoud.size(), 0, reinterpret_cast<const sockaddr*>(&naar), sizeof naar);
    }
    std::optional<std::string> ontvangen(sockaddr_in* van = nullptr, int vlag = 0) {
        char buf[2048];
        sockaddr_in a{};
        socklen_t l = sizeof a;
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, vlag, reinterpret_cast<sockaddr*>(&a), &l);
        if (n < 0) return std::nullopt;
        if (van) *van = a;
        return std::string(buf, static_cast<size_t>(n));
    }
};

// Gives the responder on this namespace's loopback time to bind.
void responder_afwachten() {
    Udp s("127.0.0.1", 0, milliseconds(100));
    ASSERT_TRUE(afwachten([&] {
        s.sturen(ONTDEKKING_PROEF, ipv4_adres("127.0.0.1", ONTDEKKING_POORT));
        return s.ontvangen().has_value();
    }));
}

// A network card: a veth pair whose one end has 198.18.0.1/24 and the default route.
void netwerkkaart() {
    ASSERT_TRUE(ip("link add va type veth peer name vb"));
    ASSERT_TRUE(ip("addr add 198.18.0.1/24 dev va"));
    ASSERT_TRUE(ip("link set va up"));
    ASSERT_TRUE(ip("link set vb up"));
    ASSERT_TRUE(ip("route add default dev va"));
}

TEST(Ontdekking, AlleenDeProefVan19BytesKrijgtAntwoord) {
    VZ_EIGEN_NETWERK();
    std::thread(ontdekking_beantwoorden, "Piet \"op\" HOOFD", std::string(64, 'a')).detach();
    responder_afwachten();
    const std::string verwacht =
        R"({"app":"veldorix-zev","fp":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
        R"("naam":"Piet \"op\" HOOFD","poort":47123})";
    EXPECT_EQ(ontdekking_antwoord("Piet \"op\" HOOFD", std::string(64, 'a')), verwacht);

    Udp s("127.0.0.1");
    const auto doel = ipv4_adres("127.0.0.1", ONTDEKKING_POORT);
    s.sturen(std::string(ONTDEKKING_PROEF) + "\n", doel);
    s.sturen(std::string(ONTDEKKING_PROEF) + std::string(100, 'x'), doel);
    s.sturen(ONTDEKKING_PROEF.substr(0, 18), doel);
    s.sturen(ONTDEKKING_PROEF, doel);
    s.sturen(ONTDEKKING_PROEF, doel);
    // The responder answers in order: after the answers to the last two probes, an answer to
    // one of the first three could only have come before them.
    EXPECT_EQ(s.ontvangen(), verwacht);
    EXPECT_EQ(s.ontvangen(), verwacht);
    EXPECT_FALSE(s.ontvangen(nullptr, MSG_DONTWAIT));
}

TEST(Ontdekking, ZonderNetwerkAlleenLoopback) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    responder_afwachten();
    const auto begin = std::chrono::steady_clock::now();
    Json gevonden = zoek_hoofd();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, milliseconds(1200));
    EXPECT_EQ(gevonden, (Json::array({{{"adres", "127.0.0.1:47123"}, {"fp", (*s)->fp_tekst()}, {"naam", "Piet op HOOFD"}}})));
    EXPECT_EQ((*s)->fp_tekst(), hex_kleine_letters(sha256(lees_bestand(o.map / "hoofd-cert.der"))));
    EXPECT_FALSE(eigen_ip());
}

TEST(Ontdekking, MetNetwerkkaartWintHetNetwerkadres) {
    VZ_EIGEN_NETWERK();
    netwerkkaart();
    std::thread(ontdekking_beantwoorden, "Hoofd", std::string(64, 'c')).detach();
    responder_afwachten();
    EXPECT_EQ(eigen_ip(), "198.18.0.1");
    // The loopback answer may come first or second; the entry carries the network address.
    EXPECT_EQ(zoek_hoofd(), (Json::array({{{"adres", "198.18.0.1:47123"}, {"fp", std::string(64, 'c')}, {"naam", "Hoofd"}}})));
}

TEST(Ontdekking, TweeHoofdcomputersInTweeNetwerken) {
    VZ_EIGEN_NETWERK();
    netwerkkaart();
    std::thread(ontdekking_beantwoorden, "A", std::string(64, 'a')).detach();
    responder_afwachten();

    // The second main computer: a namespace of its own behind the other end of the pair.
    std::promise<long> draad;
    std::promise<void> verhuisd;
    std::promise<bool> klaar;
    std::thread b([&] {
        bool ok = netns_nieuw();
        draad.set_value(ok ? draad_id() : -1);
        verhuisd.get_future().wait();
        ok = ok && ip("addr add 198.18.0.2/24 dev vb") && ip("link set vb up");
        if (ok) std::thread(ontdekking_beantwoorden, "B", std::string(64, 'b')).detach();
        klaar.set_value(ok);
    });
    const long tid = draad.get_future().get();
    const bool verhuizen = tid > 0 && ip("link set vb netns " + std::to_string(tid));
    verhuisd.set_value();
    b.join();
    ASSERT_TRUE(verhuizen && klaar.get_future().get());

    Json gevonden;
    ASSERT_TRUE(afwachten([&] { return (gevonden = zoek_hoofd()).size() == 2; }, std::chrono::seconds(30)))
        << gevonden.dump();
    std::map<std::string, std::string> per_naam;
    for (const auto& e : gevonden) per_naam[e["naam"]] = e["adres"];
    EXPECT_EQ(per_naam, (std::map<std::string, std::string>{{"A", "198.18.0.1:47123"}, {"B", "198.18.0.2:47123"}}));
}

TEST(Ontdekking, AntwoordenInVolgordeSamengevoegdPerVingerafdruk) {
    VZ_EIGEN_NETWERK();
    netwerkkaart();
    // A stand-in on 127.0.0.1 answers the probe with a fixed series, each from the address
    // its entry names.
    std::thread inval([] {
        Udp luister("127.0.0.1", ONTDEKKING_POORT);
        sockaddr_in zoeker{};
        if (!luister.ontvangen(&zoeker)) return;
        const std::vector<std::pair<const char*, std::string>> reeks = {
            {"127.0.0.2", "geen json"},
            {"127.0.0.2", R"({"fp":"b","naam":"B","poort":"47200"})"},
            {"127.0.0.1", R"({"app":"ander","fp":"a","naam":"A","poort":47200})"},
            {"127.0.0.3", R"({"fp":"b","naam":"B2","poort":1})"},
            {"198.18.0.1", R"({"fp":"a","naam":"A2","poort":47201})"},
            {"127.0.0.2", R"({"naam":"zonder"})"},
            {"127.0.0.4", R"({"naam":"zonder2"})"},
            {"127.0.0.2", R"({"fp":"c","poort":-5})"},
            {"127.0.0.2", R"([1,2])"},
        };
        for (const auto& [van, inhoud] : reeks) Udp(van).sturen(inhoud, zoeker);
    });
    // A search that came before the stand-in listened finds nothing and is asked again.
    Json gevonden;
    ASSERT_TRUE(afwachten([&] { return !(gevonden = zoek_hoofd()).empty(); }));
    inval.join();
    EXPECT_EQ(gevonden, Json::parse(R"([
        {"adres":"127.0.0.2:47123","fp":"b","naam":"B"},
        {"adres":"198.18.0.1:47201","fp":"a","naam":"A"},
        {"adres":"127.0.0.2:47123","fp":null,"naam":"zonder"},
        {"adres":"127.0.0.2:47123","fp":"c","naam":null}])"));
}

}  // namespace
}  // namespace vz
