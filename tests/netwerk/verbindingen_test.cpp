// The main computer's HTTPS server under many connections at once: slow clients are cut off
// at their deadline, one address cannot hold more than its share, the threads stay at their
// cap, and a linked workstation is served meanwhile. In a network of the test's own.
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "hoofd_hulp.h"
#include "netns.h"
#include "netwerk/hoofdverbindingen.h"
#include "netwerk/werkplek.h"
#include "tools/afwachten.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::chrono_literals;
using Klok = std::chrono::steady_clock;

std::size_t draden_nu() {
    std::size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

std::size_t rss_kib() {
    std::ifstream in("/proc/self/status");
    std::string regel;
    while (std::getline(in, regel))
        if (regel.starts_with("VmRSS:")) return std::stoul(regel.substr(6));
    return 0;
}

// A TCP connection to the main computer's port, from the address the route gives.
int verbinden(const std::string& adres, bool blokkerend) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blokkerend ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(HOOFD_POORT);
    ::inet_pton(AF_INET, adres.c_str(), &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed the connection (or reset it).
bool gesloten(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN);
}

long long ms(Klok::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// The connection to the main computer on port HOOFD_POORT of `adres` as a linked workstation
// builds it from its stored link (`fp`, `token`), with the test's time limits.
Uitkomst<std::shared_ptr<HoofdVerbinding>> als_werkplek(const std::string& adres, const std::string& fp,
                                                        const std::string& token, const WerkplekTijden& tijden) {
    return verbinding_laden(adres + ":" + std::to_string(HOOFD_POORT), fp, token, "abcdef0123456789", std::nullopt,
                            false, tijden);
}

class Verbindingen : public ::testing::Test {
protected:
    std::optional<HoofdOmgeving> o;
    std::shared_ptr<HoofdServer> s;
    TestWerkplek kassa = test_werkplek("a1b2c3d4e5f6", "Kassa", std::string(64, 'b'));
    HoofdGrenzen g;

    // Small limits, so that the test sees them reached soon.
    virtual HoofdGrenzen grenzen() const {
        HoofdGrenzen k;
        k.draden = 24;
        k.per_adres = 8;
        k.kop = 2s;
        return k;
    }

    void SetUp() override {
        VZ_EIGEN_NETWERK();
        // Every connection is two descriptors in this one process: the client's and the server's.
        rlimit r{};
        ::getrlimit(RLIMIT_NOFILE, &r);
        if (r.rlim_cur < 4096 && r.rlim_max >= 4096) {
            r.rlim_cur = 4096;
            ::setrlimit(RLIMIT_NOFILE, &r);
        }
        ::getrlimit(RLIMIT_NOFILE, &r);
        if (r.rlim_cur < 2600) GTEST_SKIP() << "only " << r.rlim_cur << " descriptors";
        g = grenzen();
        o.emplace();
        HoofdWegen w = o->wegen();
        w.grenzen = g;
        // A change poll that waits its full time, as one does while nothing changes.
        w.wachten = [](DatabaseStaat&, std::uint64_t, const Aanroeper&, std::chrono::milliseconds m) {
            std::this_thread::sleep_for(m);
            return WijzigingenAntwoord{};
        };
        auto st = o->starten(std::move(w));
        ASSERT_TRUE(st) << st.error();
        s = *st;
        koppelen(*s, kassa);
    }

    // One opdracht of a linked workstation (the till, unless named) over a connection of its
    // own from `adres` (on loopback the peer's address is the one connected to), the way the
    // workstation sends it: the time it took.
    Klok::duration opdracht(const std::string& adres = "127.0.0.1", const TestWerkplek* wie = nullptr) {
        if (!wie) wie = &kassa;
        const auto begin = Klok::now();
        WerkplekTijden tijden;
        tijden.gewoon = 10s;
        tijden.verbinden = 5s;
        auto v = als_werkplek(adres, s->fp_tekst(), wie->token, tijden);
        EXPECT_TRUE(v) << v.error();
        if (!v) return Klok::now() - begin;
        auto a = opdracht_doorsturen(**v, "test_wie", Json::object());
        EXPECT_TRUE(a) << wie->record.naam << ": " << a.error();
        if (a) {
            EXPECT_EQ((*a)["naam"], wie->record.naam) << a->dump();
        }
        return Klok::now() - begin;
    }

    // How long a workstation's opdracht may take under a flood: what this machine gives it
    // without one, in this very run (the worst of ten), four times over, and at least twice
    // the time a slow head keeps its thread before it gives way (KOP_TRAAG_NA): a connection
    // that finds every thread taken by heads that came just before it waits that long by the
    // rules, and a loaded machine adds its own delay to that. A busy machine slows both alike,
    // so the test holds at any load, and a flood that holds the workstation up (until the
    // head's deadline of ten seconds, or for good) still fails it.
    Klok::duration grens_onder_vloed(const std::vector<std::pair<std::string, const TestWerkplek*>>& wie = {
                                         {"127.0.0.1", nullptr}}) {
        Klok::duration kalm{};
        for (int i = 0; i < 10; ++i)
            for (const auto& [adres, w] : wie) kalm = std::max(kalm, opdracht(adres, w));
        const Klok::duration grens = std::max<Klok::duration>(2 * KOP_TRAAG_NA, 4 * kalm);
        RecordProperty("grens", std::to_string(ms(grens)) + " ms, without the flood " + std::to_string(ms(kalm)) +
                                    " ms at worst");
        return grens;
    }
};

// 1 000 clients from one address that each send a byte of a TLS handshake every 500 ms: the
// read time-out never runs out for them. All but the address's share are closed at once, the
// share at the deadline; the workstation is answered all the while (grens_onder_vloed).
TEST_F(Verbindingen, DuizendTrageVerbindingenEnDeWerkplekWordtBediend) {
    ASSERT_TRUE(ip("addr add 10.9.1.1/32 dev lo"));
    const Klok::duration grens = grens_onder_vloed();
    const std::size_t voor = draden_nu();
    constexpr int N = 1000;
    std::vector<int> fds;
    for (int i = 0; i < N; ++i) {
        int fd = verbinden("10.9.1.1", false);
        ASSERT_GE(fd, 0) << i << ": " << std::strerror(errno);
        fds.push_back(fd);
    }
    const auto begin = Klok::now();
    // A record header that announces 512 bytes of handshake, then the bytes one at a time.
    const std::string kop("\x16\x03\x01\x02\x00", 5);
    std::vector<Klok::time_point> dicht(N);
    std::atomic<std::size_t> meeste_draden{0};
    auto traag = std::async(std::launch::async, [&] {
        for (int tik = 0; tik < 16; ++tik) {
            for (int i = 0; i < N; ++i) {
                if (dicht[i] != Klok::time_point{}) continue;
                if (gesloten(fds[i])) {
                    dicht[i] = Klok::now();
                    continue;
                }
                const char c = tik < 5 ? kop[tik] : '\0';
                (void)::send(fds[i], &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            meeste_draden = std::max(meeste_draden.load(), draden_nu());
            std::this_thread::sleep_for(500ms);
        }
        for (int i = 0; i < N; ++i)
            if (dicht[i] == Klok::time_point{} && gesloten(fds[i])) dicht[i] = Klok::now();
    });
    // Meanwhile the workstation works on, some thirty times over six seconds.
    Klok::duration langste{};
    for (int i = 0; i < 30; ++i) {
        langste = std::max(langste, opdracht());
        meeste_draden = std::max(meeste_draden.load(), draden_nu());
        std::this_thread::sleep_for(200ms);
    }
    traag.get();
    EXPECT_LT(langste, grens) << ms(langste) << " ms";
    // The server's threads never went beyond their cap (the test's own two beside them).
    EXPECT_LE(meeste_draden.load(), voor + g.draden + 2) << "before " << voor;

    int vroeg = 0, laat = 0, open = 0;
    for (int i = 0; i < N; ++i) {
        if (dicht[i] == Klok::time_point{}) {
            ++open;
            continue;
        }
        const auto na = dicht[i] - begin;
        if (na < g.kop - 500ms) ++vroeg;
        else ++laat;
        EXPECT_LT(na, g.kop + 3s) << "held past its deadline: " << i;
    }
    EXPECT_EQ(open, 0) << "every slow connection was ended";
    EXPECT_GE(vroeg, N - static_cast<int>(g.per_adres)) << "the address's share was kept, the rest refused";
    EXPECT_LE(laat, static_cast<int>(g.per_adres));
    EXPECT_GE(laat, 1) << "the share was held until its deadline, not refused";
    for (int fd : fds) ::close(fd);
    EXPECT_TRUE(afwachten([&] { return opdracht() < 1s; }, 5s));
}

// Over TLS: a head that comes one line at a time is cut off at the deadline, though each
// line comes well within the read time-out; the handler's own wait (a change poll longer than
// the deadline) is not.
TEST_F(Verbindingen, EenTrageKopWordtAfgebrokenEenLangeWachtNiet) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    ASSERT_TRUE(ctx);
    int fd = verbinden("127.0.0.1", true);
    ASSERT_GE(fd, 0);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    ASSERT_EQ(SSL_connect(ssl), 1);
    const auto begin = Klok::now();
    const std::string eerste = "GET /hallo HTTP/1.1\r\nHost: hoofd\r\n";
    ASSERT_GT(SSL_write(ssl, eerste.data(), static_cast<int>(eerste.size())), 0);
    bool afgebroken = false;
    for (int i = 0; i < 40 && !afgebroken; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 250) > 0) {
            char buf[256];
            afgebroken = SSL_read(ssl, buf, sizeof buf) <= 0;
            ASSERT_TRUE(afgebroken) << "an answer to a head that never ended";
            break;
        }
        const std::string regel = "X-Traag: " + std::to_string(i) + "\r\n";
        if (SSL_write(ssl, regel.data(), static_cast<int>(regel.size())) <= 0) afgebroken = true;
    }
    const auto na = Klok::now() - begin;
    EXPECT_TRUE(afgebroken);
    EXPECT_GE(na, g.kop - 300ms);
    EXPECT_LT(na, g.kop + 2s);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(fd);

    // A change poll of 3 s outlives the 2 s of the head.
    const httplib::Headers koppen = {{"Authorization", "Bearer " + kassa.token}, {"X-Versie", PROGRAMMA_VERSIE}};
    const auto start = Klok::now();
    auto w = vragen("GET", "/wacht?max=3&sinds=1", koppen);
    EXPECT_EQ(w.status, 200) << w.tekst;
    EXPECT_GE(Klok::now() - start, 2500ms);
}

// Over TLS, as fast as the connection takes it: a head of endless lines, and a GET's body
// (which the library reads before the handler), end the connection once the bytes before a
// handler pass their cap, long before the head's deadline and without filling memory.
TEST_F(Verbindingen, EenEindelozeKopVultGeenGeheugen) {
    const struct {
        const char* wat;
        std::string begin, verder;
    } gevallen[] = {
        {"lines", "GET /hallo HTTP/1.1\r\nHost: hoofd\r\n", "X-Lang: " + std::string(1000, 'x') + "\r\n"},
        {"GET body", "GET /hallo HTTP/1.1\r\nHost: hoofd\r\nContent-Length: 4000000000\r\n\r\n",
         std::string(16384, 'y')},
    };
    const std::size_t voor_kib = rss_kib();
    for (const auto& geval : gevallen) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        ASSERT_TRUE(ctx);
        int fd = verbinden("127.0.0.1", true);
        ASSERT_GE(fd, 0);
        const timeval wacht{3, 0};  // a server that stops reading ends the write too
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wacht, sizeof wacht);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        ASSERT_EQ(SSL_connect(ssl), 1) << geval.wat;
        const auto begin = Klok::now();
        std::size_t gestuurd = 0;
        bool af = SSL_write(ssl, geval.begin.data(), static_cast<int>(geval.begin.size())) <= 0;
        while (!af && gestuurd < (std::size_t{1} << 30) && Klok::now() - begin < g.kop + 3s) {
            const int n = SSL_write(ssl, geval.verder.data(), static_cast<int>(geval.verder.size()));
            if (n <= 0) af = true;
            else gestuurd += static_cast<std::size_t>(n);
        }
        const auto na = Klok::now() - begin;
        EXPECT_TRUE(af) << geval.wat;
        EXPECT_LT(na, g.kop - 500ms) << geval.wat << ": " << gestuurd << " bytes";
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        ::close(fd);
    }
    EXPECT_LT(rss_kib(), voor_kib + 64 * 1024) << "before " << voor_kib << " KiB";
    EXPECT_LT(opdracht(), 1s);
}

// A linked workstation's body has `inhoud` after its head, and on as long as its bytes come
// at `inhoud_tempo`: small limits, so that the test sees them soon.
class TrageInhoud : public Verbindingen {
protected:
    HoofdGrenzen grenzen() const override {
        HoofdGrenzen k = Verbindingen::grenzen();
        k.inhoud = 1s;
        k.inhoud_tempo = 64 << 10;
        return k;
    }

    // How a body went: the answer's status (0: none came, the connection ended), and when
    // that was, counted from the end of the head.
    struct Verloop {
        int status = 0;
        Klok::duration na{};
    };

    // The till's POST of a body of `lengte` bytes (JSON), of which `eerst` go at once behind
    // the head and the rest `stuk` at a time every `tussen`, until all is sent or the server
    // lets go.
    Verloop sturen(std::size_t lengte, std::size_t eerst, std::size_t stuk, Klok::duration tussen) {
        const std::string inhoud = "{\"x\":\"" + std::string(lengte - 8, 'a') + "\"}";
        SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
        // A read that finds only the server's session tickets comes back instead of waiting.
        SSL_CTX_clear_mode(ctx, SSL_MODE_AUTO_RETRY);
        int fd = verbinden("127.0.0.1", true);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        Verloop uit;
        if (SSL_connect(ssl) == 1) {
            const std::string kop = "POST /api/test_tel HTTP/1.1\r\nHost: hoofd\r\nX-Versie: " +
                                    std::string(PROGRAMMA_VERSIE) + "\r\nAuthorization: Bearer " + kassa.token +
                                    "\r\nContent-Type: application/json\r\nContent-Length: " +
                                    std::to_string(inhoud.size()) + "\r\n\r\n" + inhoud.substr(0, eerst);
            bool open = SSL_write(ssl, kop.data(), static_cast<int>(kop.size())) > 0;
            const auto begin = Klok::now();
            std::size_t gestuurd = std::min(eerst, inhoud.size());
            while (open && Klok::now() - begin < 30s) {
                pollfd p{fd, POLLIN, 0};
                const auto wacht = gestuurd < inhoud.size() ? tussen : 5s;
                if (::poll(&p, 1, static_cast<int>(ms(wacht))) > 0) {
                    char buf[64] = "";
                    const int n = SSL_read(ssl, buf, sizeof buf - 1);
                    if (n <= 0 && SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ) continue;
                    if (n > 12 && std::string_view(buf).starts_with("HTTP/1.1 ")) uit.status = std::atoi(buf + 9);
                    break;
                }
                if (gestuurd >= inhoud.size()) break;
                if (stuk == 0) continue;  // it stopped sending
                const std::string_view volgende = std::string_view(inhoud).substr(gestuurd, stuk);
                open = SSL_write(ssl, volgende.data(), static_cast<int>(volgende.size())) > 0;
                gestuurd += volgende.size();
            }
            uit.na = Klok::now() - begin;
        }
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        ::close(fd);
        return uit;
    }
};

// A body that comes at its pace is read whole and runs, however long it takes; one that
// trickles in is cut after `inhoud`, one that stops after what came in allows, and neither
// runs: a body cut short is no request the workstation made.
TEST_F(TrageInhoud, DeInhoudKrijgtDeTijdVanZijnBytes) {
    std::atomic<int> uitgevoerd{0};
    o->arms.exact("test_tel", [&](Opdracht&) -> Uitkomst<Json> { return Json(++uitgevoerd); });
    const struct {
        const char* wat;
        std::size_t lengte, eerst, stuk;
        Klok::duration tussen;
        int status;
        Klok::duration vanaf, tot;
    } gevallen[] = {
        // 192 KiB at 100 KiB/s: 2 s, twice the slack, and read whole.
        {"at its pace", 192 << 10, 8 << 10, 8 << 10, 80ms, 200, 1500ms, 4s},
        {"trickling", 1'000'000, 16, 16, 100ms, 0, 800ms, 2500ms},
        // 128 KiB at once allow 2 s more.
        {"stopping", 1'000'000, 128 << 10, 0, 100ms, 0, 2800ms, 4500ms},
    };
    int runs = 0;
    for (const auto& geval : gevallen) {
        const Verloop v = sturen(geval.lengte, geval.eerst, geval.stuk, geval.tussen);
        EXPECT_EQ(v.status, geval.status) << geval.wat;
        EXPECT_GE(v.na, geval.vanaf) << geval.wat << ": " << ms(v.na) << " ms";
        EXPECT_LT(v.na, geval.tot) << geval.wat << ": " << ms(v.na) << " ms";
        if (geval.status == 200) ++runs;
        EXPECT_EQ(uitgevoerd.load(), runs) << geval.wat;
    }
}

// The limits the program runs with leave room for a workstation whose windows send many
// opdrachten side by side.
class GewoneGrenzen : public Verbindingen {
protected:
    HoofdGrenzen grenzen() const override { return HoofdGrenzen{}; }
};

TEST_F(GewoneGrenzen, VeelOpdrachtenTegelijkVanEenWerkplek) {
    constexpr int N = 24;
    std::vector<std::future<Klok::duration>> tegelijk;
    for (int i = 0; i < N; ++i) tegelijk.push_back(std::async(std::launch::async, [&] { return opdracht(); }));
    for (auto& t : tegelijk) EXPECT_LT(t.get(), 5s);
}

// One connection of the flood: TCP, then (for a head or a body) TLS without blocking, then a
// piece of its request every half second. Its head carries `token`: unless a test gives it a
// linked workstation's, one that is valid nowhere.
struct Trage {
    enum class Soort { kop, inhoud, stil } soort;
    std::string adres;
    std::string token = std::string(64, 'f');
    int fd = -1;
    SSL* ssl = nullptr;
    bool verbonden = false, handdruk = false;
    std::size_t stukken = 0;
    Klok::time_point volgende{};  // the next piece, or the next connect

    void sluiten() {
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
        ssl = nullptr;
        fd = -1;
        verbonden = handdruk = false;
        stukken = 0;
    }
    std::string stuk() const {
        if (stukken == 0)
            return soort == Soort::kop ? "POST /api/test_wie HTTP/1.1\r\nHost: hoofd\r\n"
                                       : "POST /api/test_wie HTTP/1.1\r\nHost: hoofd\r\nX-Versie: " +
                                             std::string(PROGRAMMA_VERSIE) + "\r\nAuthorization: Bearer " + token +
                                             "\r\nContent-Length: 1000000\r\n\r\n{";
        return soort == Soort::kop ? "X-Traag-" + std::to_string(stukken) + ": 1\r\n" : std::string(16, ' ');
    }
};

// What a flood saw: its connections made, and those the server let go of (closed, or
// answered).
struct Vloed {
    std::atomic<std::size_t> verbonden{0}, gesloten_door_hoofd{0};
    std::atomic<bool> klaar{false};
};

// Drives the flood on this thread for `duur`, and on until the server has let go of twice as
// many connections as the flood has (at most three times `duur`: a machine short of time
// makes a slow flood): every connection opens again 500 ms after the server let go of it.
// Then it closes all.
void vloed_sturen(std::vector<Trage>& vloed, Klok::duration duur, Vloed& uit) {
    const auto begin = Klok::now();
    const auto verder = [&] {
        const auto na = Klok::now() - begin;
        return na < duur || (na < 3 * duur && uit.gesloten_door_hoofd.load() <= 2 * vloed.size());
    };
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    std::vector<pollfd> p;
    for (int ronde = 0; ctx && ronde < 100000 && verder(); ++ronde) {
        const auto nu = Klok::now();
        for (auto& t : vloed) {
            if (t.fd < 0 && nu >= t.volgende) {
                t.fd = verbinden(t.adres, false);
                t.volgende = nu + 500ms;
            }
        }
        p.clear();
        for (auto& t : vloed) {
            short wat = POLLIN;
            if (t.fd >= 0 && !t.verbonden) wat |= POLLOUT;
            p.push_back({t.fd, wat, 0});
        }
        ::poll(p.data(), p.size(), 20);
        for (std::size_t i = 0; i < vloed.size(); ++i) {
            Trage& t = vloed[i];
            if (t.fd < 0) continue;
            const short r = p[i].revents;
            if (!t.verbonden) {
                if (!(r & (POLLOUT | POLLERR | POLLHUP))) continue;
                int e = 0;
                socklen_t n = sizeof e;
                ::getsockopt(t.fd, SOL_SOCKET, SO_ERROR, &e, &n);
                if (e != 0) {
                    t.sluiten();
                    continue;
                }
                t.verbonden = true;
                ++uit.verbonden;
                if (t.soort != Trage::Soort::stil) {
                    t.ssl = SSL_new(ctx);
                    SSL_set_fd(t.ssl, t.fd);
                    SSL_set_connect_state(t.ssl);
                }
            }
            if (t.soort == Trage::Soort::stil) {
                if (gesloten(t.fd)) {
                    ++uit.gesloten_door_hoofd;
                    t.sluiten();
                }
                continue;
            }
            if (!t.handdruk) {
                const int h = SSL_do_handshake(t.ssl);
                if (h == 1) {
                    t.handdruk = true;
                    t.volgende = Klok::now();
                } else {
                    const int e = SSL_get_error(t.ssl, h);
                    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
                        ++uit.gesloten_door_hoofd;
                        t.sluiten();
                    }
                    continue;
                }
            }
            if (r & (POLLIN | POLLHUP | POLLERR)) {
                char buf[512];
                const int gelezen = SSL_read(t.ssl, buf, sizeof buf);
                const int e = gelezen > 0 ? SSL_ERROR_NONE : SSL_get_error(t.ssl, gelezen);
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
                    // An answer (401) or the end: either way the server let go.
                    ++uit.gesloten_door_hoofd;
                    t.sluiten();
                    continue;
                }
            }
            if (Klok::now() >= t.volgende) {
                const std::string stuk = t.stuk();
                if (SSL_write(t.ssl, stuk.data(), static_cast<int>(stuk.size())) > 0) ++t.stukken;
                t.volgende = Klok::now() + 500ms;
            }
        }
    }
    for (auto& t : vloed) t.sluiten();
    if (ctx) SSL_CTX_free(ctx);
    uit.klaar = true;
}

// 50 addresses with 32 connections each (the cap of one address) that send their heads and
// bodies slowly or nothing at all, none with a valid token, and open a new connection for
// every one the server closes, for 15 s (longer on a busy machine, vloed_sturen): the linked
// workstation's opdrachten are answered all the while within grens_onder_vloed, and the server's
// threads and memory stay at their caps.
TEST_F(GewoneGrenzen, VijftigAdressenMetTrageKoppenInhoudEnStilteEnDeWerkplekWordtBediend) {
    constexpr int ADRESSEN = 50;
    std::vector<Trage> vloed;
    for (int a = 1; a <= ADRESSEN; ++a) {
        const std::string adres = "10.9.3." + std::to_string(a);
        ASSERT_TRUE(ip("addr add " + adres + "/32 dev lo")) << adres;
        for (std::size_t i = 0; i < g.per_adres; ++i)
            vloed.push_back({static_cast<Trage::Soort>(i % 3), adres});
    }
    const Klok::duration grens = grens_onder_vloed();
    const std::size_t voor_draden = draden_nu(), voor_kib = rss_kib();
    std::atomic<std::size_t> meeste_draden{0}, meeste_kib{0};
    auto meten = [&] {
        meeste_draden = std::max(meeste_draden.load(), draden_nu());
        meeste_kib = std::max(meeste_kib.load(), rss_kib());
    };
    Vloed v;
    auto aanval = std::async(std::launch::async, [&] { vloed_sturen(vloed, 15s, v); });
    // Meanwhile the workstation works on, an opdracht every 200 ms on a connection of its own.
    std::vector<Klok::duration> tijden;
    while (!v.klaar && tijden.size() < 300) {
        tijden.push_back(opdracht());
        meten();
        std::this_thread::sleep_for(200ms);
    }
    aanval.get();
    ASSERT_GE(tijden.size(), 20u);
    std::sort(tijden.begin(), tijden.end());
    // What the run saw, in the test's report.
    RecordProperty("werkplek", std::to_string(ms(tijden.back())) + " ms worst, " +
                                   std::to_string(ms(tijden[tijden.size() / 2])) + " ms median of " +
                                   std::to_string(tijden.size()) + "; " + std::to_string(v.verbonden.load()) +
                                   " connections of the flood");
    EXPECT_LT(tijden.back(), grens) << "the worst of " << tijden.size() << ": " << ms(tijden.back()) << " ms, the median "
                                 << ms(tijden[tijden.size() / 2]) << " ms";
    EXPECT_GE(v.verbonden.load(), vloed.size()) << "the flood reached the server";
    EXPECT_GT(v.gesloten_door_hoofd.load(), vloed.size()) << "and was closed again and again";
    // The server's threads never went beyond their cap (the flood's own thread beside them).
    EXPECT_LE(meeste_draden.load(), voor_draden + g.draden + 1) << "before " << voor_draden;
    EXPECT_LT(meeste_kib.load(), voor_kib + 256 * 1024) << "before " << voor_kib << " KiB";
}

// A change poll of a workstation (`max` seconds each) from its own address, again and again
// until `stop`, the way the workstation's poll goes: its client, its one kept connection and
// its time limits. How far the slowest answer came after its `max`, or why a poll went
// unanswered. `beantwoord` counts the answers, so that a flood can wait for the poll's
// connection: once its head showed the token, the connection is the workstation's.
struct Polls {
    Klok::duration langste{};
    std::string fout;  // empty: every poll was answered
};

Polls polls(const std::string& adres, const std::string& fp, const TestWerkplek& wie, int max,
            const std::atomic<bool>& stop, std::atomic<int>& beantwoord) {
    WerkplekTijden tijden;
    tijden.wacht = std::chrono::seconds(max + 5);
    tijden.verbinden = 5s;
    auto v = als_werkplek(adres, fp, wie.token, tijden);
    if (!v) return {{}, v.error().tekst()};
    Polls uit;
    for (int n = 1; !stop; ++n) {
        HttpVerzoek rq = agent_verzoek((*v)->agent_wacht, "GET",
                                       (*v)->basis() + "/wacht?max=" + std::to_string(max) + "&sinds=1");
        rq.koppen = {{"Authorization", "Bearer " + wie.token}, {"X-Versie", PROGRAMMA_VERSIE}};
        const auto begin = Klok::now();
        auto a = http_verzoek(rq);
        if (!a || a->status != 200) {
            uit.fout = "poll " + std::to_string(n) + " after " + std::to_string(ms(Klok::now() - begin)) + " ms: " +
                       (a ? "status " + std::to_string(a->status) : a.error().tekst());
            break;
        }
        ++beantwoord;
        uit.langste = std::max(uit.langste, Klok::now() - begin - std::chrono::seconds(max));
    }
    return uit;
}

// The change polls of workstations, each from its address, all the while a test runs; a
// test ends them with `stoppen`, or they end with this.
class Pollen {
public:
    Pollen(const std::string& fp, const std::vector<std::pair<std::string, const TestWerkplek*>>& wie, int max)
        : antwoorden_(wie.size()) {
        for (std::size_t i = 0; i < wie.size(); ++i)
            lopend_.push_back(std::async(std::launch::async, [=, this] {
                return polls(wie[i].first, fp, *wie[i].second, max, stop_, antwoorden_[i]);
            }));
    }
    Pollen(const Pollen&) = delete;
    Pollen& operator=(const Pollen&) = delete;
    ~Pollen() { stop_ = true; }

    // Every poll was answered once: its connection is its workstation's, as one of a
    // workstation that has worked before is.
    bool verbonden(Klok::duration grens) {
        return afwachten(
            [&] {
                for (const auto& a : antwoorden_)
                    if (a == 0) return false;
                return true;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(grens));
    }

    std::vector<Polls> stoppen() {
        stop_ = true;
        std::vector<Polls> uit;
        for (auto& l : lopend_) uit.push_back(l.get());
        return uit;
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::atomic<int>> antwoorden_;
    std::vector<std::future<Polls>> lopend_;
};

// A flood that carries one linked workstation's valid token: slow bodies with the warehouse's
// token from `GetParam()` addresses, 32 each, beside 32 slow heads from the counter's own
// address (a program there, or a host behind the same router), all opening anew what the
// server closes, for 10 s or more. The till and the counter, each from its own address, are
// answered all the while within grens_onder_vloed: their opdrachten, each on a connection of its own,
// and their change polls on a kept one.
class VreemdeToken : public GewoneGrenzen, public ::testing::WithParamInterface<int> {};

TEST_P(VreemdeToken, AndereWerkplekkenWordenBediend) {
    const TestWerkplek magazijn = test_werkplek("b2c3d4e5f6a1", "Magazijn", std::string(64, 'c'));
    const TestWerkplek balie = test_werkplek("c3d4e5f6a1b2", "Balie", std::string(64, 'd'));
    koppelen(*s, magazijn);
    koppelen(*s, balie);
    const std::string kassa_adres = "10.9.6.1", balie_adres = "10.9.6.2";
    ASSERT_TRUE(ip("addr add " + kassa_adres + "/32 dev lo"));
    ASSERT_TRUE(ip("addr add " + balie_adres + "/32 dev lo"));
    std::vector<Trage> vloed;
    for (int a = 1; a <= GetParam(); ++a) {
        const std::string adres = "10.9.7." + std::to_string(a);
        ASSERT_TRUE(ip("addr add " + adres + "/32 dev lo")) << adres;
        for (std::size_t i = 0; i < g.per_adres; ++i) vloed.push_back({Trage::Soort::inhoud, adres, magazijn.token});
    }
    for (std::size_t i = 0; i < g.per_adres; ++i) vloed.push_back({Trage::Soort::kop, balie_adres});
    // The two have worked before, as workstations do, and poll for changes throughout.
    const Klok::duration grens = grens_onder_vloed({{kassa_adres, &kassa}, {balie_adres, &balie}});
    Pollen pollen(s->fp_tekst(), {{kassa_adres, &kassa}, {balie_adres, &balie}}, 2);
    ASSERT_TRUE(pollen.verbonden(20s)) << "the polls before the flood";

    Vloed v;
    auto aanval = std::async(std::launch::async, [&] { vloed_sturen(vloed, 10s, v); });
    std::vector<Klok::duration> kassa_tijden, balie_tijden;
    while (!v.klaar && kassa_tijden.size() < 150) {
        kassa_tijden.push_back(opdracht(kassa_adres, &kassa));
        std::this_thread::sleep_for(100ms);
        balie_tijden.push_back(opdracht(balie_adres, &balie));
        std::this_thread::sleep_for(100ms);
    }
    aanval.get();
    const auto gepold = pollen.stoppen();
    const Polls &kassa_poll = gepold[0], &balie_poll = gepold[1];

    for (auto* t : {&kassa_tijden, &balie_tijden}) std::sort(t->begin(), t->end());
    ASSERT_GE(kassa_tijden.size(), 20u) << "the till's worst: " << ms(kassa_tijden.back()) << " ms, the counter's "
                                        << ms(balie_tijden.back()) << " ms";
    RecordProperty("werkplekken", "till " + std::to_string(ms(kassa_tijden.back())) + " ms worst, counter " +
                                      std::to_string(ms(balie_tijden.back())) + " ms worst, of " +
                                      std::to_string(kassa_tijden.size()) + " each; " +
                                      std::to_string(v.verbonden.load()) + " connections of the flood");
    EXPECT_LT(kassa_tijden.back(), grens) << "the till's worst: " << ms(kassa_tijden.back()) << " ms, its median "
                                       << ms(kassa_tijden[kassa_tijden.size() / 2]) << " ms";
    EXPECT_LT(balie_tijden.back(), grens) << "the counter's worst: " << ms(balie_tijden.back()) << " ms, its median "
                                       << ms(balie_tijden[balie_tijden.size() / 2]) << " ms";
    EXPECT_EQ(kassa_poll.fout, "") << "a change poll of the till went unanswered";
    EXPECT_EQ(balie_poll.fout, "") << "a change poll of the counter went unanswered";
    EXPECT_LT(kassa_poll.langste, grens) << ms(kassa_poll.langste) << " ms late";
    EXPECT_LT(balie_poll.langste, grens) << ms(balie_poll.langste) << " ms late";
    EXPECT_GE(v.verbonden.load(), vloed.size()) << "the flood reached the server";
    EXPECT_GT(v.gesloten_door_hoofd.load(), vloed.size()) << "and was closed again and again";
}

INSTANTIATE_TEST_SUITE_P(Adressen, VreemdeToken, ::testing::Values(4, 20));

// A program on a linked workstation's own address (or another device behind the same router)
// opens 32 connections there: first slow heads, then connections that send nothing, each
// opening anew what the server closes. The till on that very address and the
// counter on its own are answered every time within grens_onder_vloed: 40 opdrachten each, each on a
// connection of its own, while both poll for changes. The address has fewer places than the
// flood has connections (its own and the till's room, eight each), so that every new
// connection of the flood takes the place of another.
class EigenAdres : public GewoneGrenzen {
protected:
    HoofdGrenzen grenzen() const override {
        HoofdGrenzen k;
        k.per_adres = k.per_werkplek = 8;
        return k;
    }
};

TEST_F(EigenAdres, DeWerkplekOpHetAdresVanDeVloedWordtBediend) {
    const TestWerkplek balie = test_werkplek("c3d4e5f6a1b2", "Balie", std::string(64, 'd'));
    koppelen(*s, balie);
    const std::string kassa_adres = "10.9.8.1", balie_adres = "10.9.8.2";
    ASSERT_TRUE(ip("addr add " + kassa_adres + "/32 dev lo"));
    ASSERT_TRUE(ip("addr add " + balie_adres + "/32 dev lo"));
    const Klok::duration grens = grens_onder_vloed({{kassa_adres, &kassa}, {balie_adres, &balie}});
    Pollen pollen(s->fp_tekst(), {{kassa_adres, &kassa}, {balie_adres, &balie}}, 2);
    ASSERT_TRUE(pollen.verbonden(20s)) << "the polls before the flood";

    std::vector<Klok::duration> kassa_tijden, balie_tijden;
    std::size_t vloed_verbonden = 0;
    for (const Trage::Soort soort : {Trage::Soort::kop, Trage::Soort::stil}) {
        SCOPED_TRACE(soort == Trage::Soort::kop ? "slow heads" : "idle connections");
        std::vector<Trage> vloed(32, Trage{soort, kassa_adres});
        Vloed v;
        auto aanval = std::async(std::launch::async, [&] { vloed_sturen(vloed, 5s, v); });
        // Once the flood holds the address, 20 opdrachten of each, and on while it runs.
        (void)afwachten([&] { return v.verbonden.load() >= vloed.size() || v.klaar; }, 10s);
        const std::size_t voor = kassa_tijden.size();
        // The pauses are the workstations' pace of work, spreading their opdrachten over the
        // flood; each answer is read as it comes, nothing is waited for.
        while (!v.klaar || kassa_tijden.size() < voor + 20) {
            kassa_tijden.push_back(opdracht(kassa_adres, &kassa));
            std::this_thread::sleep_for(100ms);
            balie_tijden.push_back(opdracht(balie_adres, &balie));
            std::this_thread::sleep_for(100ms);
        }
        aanval.get();
        EXPECT_GE(v.verbonden.load(), vloed.size()) << "the flood reached the server";
        EXPECT_GT(v.gesloten_door_hoofd.load(), vloed.size()) << "and was closed again and again";
        vloed_verbonden += v.verbonden.load();
    }
    const auto gepold = pollen.stoppen();
    const Polls &kassa_poll = gepold[0], &balie_poll = gepold[1];

    ASSERT_GE(kassa_tijden.size(), 40u);
    for (auto* t : {&kassa_tijden, &balie_tijden}) std::sort(t->begin(), t->end());
    RecordProperty("werkplekken", "till " + std::to_string(ms(kassa_tijden.back())) + " ms worst, counter " +
                                      std::to_string(ms(balie_tijden.back())) + " ms worst, of " +
                                      std::to_string(kassa_tijden.size()) + " each; " +
                                      std::to_string(vloed_verbonden) + " connections of the flood");
    EXPECT_LT(kassa_tijden.back(), grens) << "the till's worst: " << ms(kassa_tijden.back()) << " ms, its median "
                                       << ms(kassa_tijden[kassa_tijden.size() / 2]) << " ms";
    EXPECT_LT(balie_tijden.back(), grens) << "the counter's worst: " << ms(balie_tijden.back()) << " ms";
    EXPECT_EQ(kassa_poll.fout, "") << "a change poll of the till went unanswered";
    EXPECT_EQ(balie_poll.fout, "") << "a change poll of the counter went unanswered";
    EXPECT_LT(kassa_poll.langste, grens) << ms(kassa_poll.langste) << " ms late";
    EXPECT_LT(balie_poll.langste, grens) << ms(balie_poll.langste) << " ms late";
}

// The pool: no more threads than its cap, no more waiting than its queue; what comes beyond
// runs on the caller's thread (where the server refuses it).
TEST(Draadpool, HoudtZichAanDraadEnWachtrij) {
    std::promise<void> los;
    std::shared_future<void> los_f = los.get_future().share();
    std::atomic<int> bezig{0}, gedaan{0};
    const auto hier = std::this_thread::get_id();
    std::atomic<int> op_aanroeper{0};
    auto taak = [&] {
        if (std::this_thread::get_id() == hier) {
            ++op_aanroeper;
            return;
        }
        ++bezig;
        los_f.wait();
        ++gedaan;
    };
    {
        Draadpool pool(2, 3);
        pool.enqueue(taak);
        pool.enqueue(taak);
        ASSERT_TRUE(afwachten([&] { return bezig == 2; }, 10s));
        for (int i = 0; i < 5; ++i) pool.enqueue(taak);
        EXPECT_EQ(pool.draden(), 2u);
        // Two running, three waiting; the two that had waited longest ran here at once.
        EXPECT_EQ(op_aanroeper, 2);
        EXPECT_EQ(bezig, 2);
        los.set_value();
        EXPECT_TRUE(afwachten([&] { return gedaan == 5; }, 10s));
        EXPECT_EQ(pool.draden(), 2u);
    }
}

// The pool tells how many connections wait for a thread: whenever one must wait, and as
// they are taken until none waits; a connection that finds a free thread, also one made for
// it, is no news.
TEST(Draadpool, MeldtHoeveelErWachten) {
    std::mutex slot;
    std::vector<std::size_t> gehoord;
    std::promise<void> los;
    std::shared_future<void> los_f = los.get_future().share();
    std::atomic<int> bezig{0}, gedaan{0};
    {
        Draadpool pool(1, 4, [&](std::size_t n) {
            std::lock_guard l(slot);
            gehoord.push_back(n);
        });
        pool.enqueue([&] {
            ++bezig;
            los_f.wait();
            ++gedaan;
        });
        ASSERT_TRUE(afwachten([&] { return bezig == 1; }, 10s));
        pool.enqueue([&] { ++gedaan; });
        pool.enqueue([&] { ++gedaan; });
        los.set_value();
        ASSERT_TRUE(afwachten([&] { return gedaan == 3; }, 10s));
    }
    EXPECT_EQ(gehoord, (std::vector<std::size_t>{1, 2, 1, 0}));
}

}  // namespace
}  // namespace vz
