// What keeps the main computer's HTTPS server serving while many connections come at once:
// a capped pool of request threads, a cap per peer address and per linked workstation, a fair
// share of the threads per address and per linked workstation while the pool is full, and
// deadlines counted from the moment of accepting.
//
// cpp-httplib reads a connection on one thread, and its read time-out counts per read: a
// client that sends one byte every few seconds holds that thread as long as it likes. A
// connection belongs to its address until its head carries a linked workstation's token, and
// from then on to that workstation (by its id), from whatever address it comes. So:
//
//   | what                         | how                                                   |
//   |------------------------------|-------------------------------------------------------|
//   | threads                      | `Draadpool`: at most `draden`, made when needed, kept |
//   | connections waiting for one  | at most `wachtrij`; beyond, the one that waited       |
//   |                              | longest is closed on the accept thread, unread        |
//   | connections of one address   | at most `per_adres` at once; beyond, closed before    |
//   | without a token              | its TLS handshake reads a byte                        |
//   | on a linked workstation's    | the one address a workstation works from (now, or     |
//   | address                      | within a minute): beside the address's own, room for  |
//   |                              | as many as each workstation there may still hold,     |
//   |                              | their token on the way; when that is taken too, a     |
//   |                              | newcomer takes the place of the oldest slow with its  |
//   |                              | head, else silent, else that sent nothing, else of    |
//   |                              | the oldest (netwerk/plaatskeuze.h decides who)        |
//   | connections of one linked    | at most `per_werkplek` at once; beyond, shut down as  |
//   | workstation                  | soon as its head shows the token                      |
//   | while connections wait (and  | the addresses share half the threads, the linked      |
//   | 5 s after)                   | workstations the other half (one each at least); an   |
//   |                              | address beyond its share (and its room for a          |
//   |                              | workstation) is closed before its handshake, a        |
//   |                              | workstation beyond its share once its token is read   |
//   | while connections wait for a | what is not in a handler and beyond its address's or  |
//   | thread                       | workstation's share is shut down to free its thread,  |
//   |                              | the oldest first, at once and every 0.1 s while they  |
//   |                              | wait; with none beyond, the oldest without a token    |
//   |                              | that is slow with its head; on a workstation's        |
//   |                              | address one without a token keeps its place until it  |
//   |                              | is slow                                               |
//   | TLS handshake and head       | within `kop` of the connection's accept               |
//   | the body                     | read only from a linked workstation (its token is in  |
//   |                              | the head), and a link request's small body: within    |
//   |                              | `inhoud` of the head, and on as long as its bytes     |
//   |                              | come at `inhoud_tempo` on average; a body cut short   |
//   |                              | runs nothing                                          |
//   | the answer, then the next    | within `schrijven` + the keep-alive wait + `kop`      |
//   | request's head               |                                                       |
//   | what comes before a handler  | at most `HOOFD_MAX_KOP` of TLS records (the           |
//   | (handshake, head, a GET's    | handshake, the head); beyond, shut down: a head of    |
//   | body)                        | endless lines fills no memory                         |
//
// The handler's own work (an opdracht, a change poll of up to 25 s) has no deadline. A
// connection past its deadline is shut down (shutdown(2)), so that the read it waits in ends
// and its thread is free again.
//
// The wachter learns of a connection through the TLS context: its information callback at
// the start of the handshake (before any byte is read) registers the connection, at its end
// notes when that was, and the free callback of its data slot on the SSL object deregisters
// it before cpp-httplib closes the socket, so that a socket number is never shut down after
// it was reused. The moment of accepting comes with the pool's task, on the thread that runs
// it.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "netwerk/hoofdserver.h"  // HoofdGrenzen
#include "netwerk/plaatskeuze.h"

namespace vz {

// What a connection may send before its handler starts (the TLS handshake and the head).
inline constexpr std::size_t HOOFD_MAX_KOP = std::size_t{256} << 10;

class Verbindingswachter : public std::enable_shared_from_this<Verbindingswachter> {
public:
    using Klok = std::chrono::steady_clock;

    explicit Verbindingswachter(HoofdGrenzen grenzen) : grenzen_(grenzen) {}
    const HoofdGrenzen& grenzen() const { return grenzen_; }

    // Hooks this wachter into a TLS context (from cpp-httplib's set-up callback). The wachter
    // must outlive every connection of the context.
    void koppelen(SSL_CTX& ctx);
    // Starts the thread that shuts down what overran its deadline; it runs as long as the
    // process (the server has no stop).
    void bewaken_starten();

    // The deadline of a connection from now on: none while the handler works. False when the
    // connection was shut down already (its deadline passed, or it had to make room).
    bool termijn(const SSL* ssl, std::optional<Klok::duration> vanaf_nu);
    // The deadline of the body from now on: `inhoud`, and later as its bytes come in.
    void termijn_inhoud(const SSL* ssl);
    // `n` bytes of the body are in: the deadline is `inhoud` + what `n` bytes take at
    // `inhoud_tempo`, counted from the start of the body.
    void inhoud_gelezen(const SSL* ssl, std::size_t n);
    // After an answer: the next request's head is due within `schrijven` + the keep-alive
    // wait + `kop`, counted from now.
    void volgende_termijn(const SSL* ssl);
    // The connection's head carries the token of linked workstation `werkplek` (its id): from
    // now on it counts for that workstation, not for its address. False when the workstation
    // already holds its cap or, while connections wait, its share: the connection is then
    // shut down, and its request must not run.
    bool vertrouwen(const SSL* ssl, const std::string& werkplek);
    // The pool has this many connections that wait for a thread. While any wait (and for a
    // while after) the threads are shared out between the addresses and the linked
    // workstations, and connections are shut down to free their threads (see the table
    // above), again and again while they keep waiting.
    void wachtend(std::size_t n);

    // Connections registered now, and those of one address.
    std::size_t aantal() const;
    std::size_t aantal(const std::string& adres) const;

    // The accept thread sets this around a connection it closes itself (the queue is full).
    static void weigeren_zetten(bool aan);
    // The pool sets the moment of accepting around the task of a connection.
    static void aangenomen_zetten(std::optional<Klok::time_point> wanneer);

private:
    struct Verbinding {
        int fd = -1;
        std::string adres;
        Klok::time_point begin;  // accepted, or the end of the previous answer
        // Since when it has had a thread to send its head on: the time waited in the queue
        // is not its own.
        Klok::time_point kop_vanaf;
        std::optional<Klok::time_point> uiterlijk;
        std::string werkplek;  // the linked workstation whose token its head carried; empty: none (yet)
        bool verdrongen = false;
        std::optional<std::size_t> gelezen;  // the bytes of TLS records before the handler; none in it
        std::optional<Klok::time_point> inhoud_vanaf;  // reading a body since
        std::optional<Klok::time_point> handdruk;      // its TLS handshake ended then
        std::optional<Klok::time_point> laatst_ontvangen;  // its last TLS record before the handler came then
    };
    struct Adres {
        std::size_t zonder_token = 0;  // its connections that have shown no linked workstation's token
        std::size_t met_token = 0;     // those of linked workstations
        // The linked workstations seen here, each with the moment until which this address
        // counts as its own also without connections.
        std::map<std::string, Klok::time_point> werkplekken;
    };
    struct Werkplekstand {
        std::size_t verbindingen = 0;
        std::map<std::string, std::size_t> adressen;  // those connections by address
    };
    static int ssl_plek();
    static void info(const SSL* ssl, int waar, int ret);
    static void bericht(int schrijven, int versie, int soort, const void* buf, size_t n, SSL* ssl, void* arg);
    void ontvangen(const SSL* ssl, std::size_t n);
    static void vrij(void* ouder, void* ptr, CRYPTO_EX_DATA*, int, long, void*);
    void handdruk_klaar(const SSL* ssl);
    // What the choice of places knows of a connection (its socket asked whether bytes lie
    // unread in it), and whether one without a token is slow with its head now.
    static ZonderToken zonder_token(const Verbinding& v);
    static bool traag(const Verbinding& v, Klok::time_point nu);
    void aanmelden(SSL* ssl);
    void afmelden(const SSL* ssl);
    void bewaken();
    // Whether a new connection of this address, its head due by `uiterlijk`, is let in now; on
    // a linked workstation's address it may take the place of another (under the lock).
    bool toelaten(const std::string& adres, Klok::time_point uiterlijk, Klok::time_point nu);
    // The connections a linked workstation may hold now: its cap, or while connections wait
    // its share.
    std::size_t werkplekgrens(const std::string& werkplek, Klok::time_point nu) const;
    // The linked workstations seen on this address, as the choice of places weighs them.
    std::vector<WerkplekOpAdres> werkplekken_op(const std::string& adres, const Adres& a, Klok::time_point nu) const;
    // The connection's head carried its workstation's token just now, from its address.
    void gezien(const Verbinding& v, Klok::time_point nu);
    // Whether the address has nothing left to remember.
    static bool vergeten(const Adres& a, Klok::time_point nu);
    // Shuts the connection down to free its thread; it stays registered until its thread lets go.
    static void verdringen(Verbinding& v);
    // The connection no longer counts where it counted (its address, or its workstation).
    void tellen_af(const Verbinding& v, Klok::time_point nu);
    // Shuts down what holds a thread beyond its owner's share, else one slow connection
    // (under the lock).
    void ruimte_maken(Klok::time_point nu);
    // The threads one address, or one linked workstation, may hold while connections wait,
    // with this many of them holding connections.
    std::size_t deel(std::size_t hoeveel) const;

    HoofdGrenzen grenzen_;
    mutable std::mutex slot_;
    std::condition_variable wekker_;
    std::map<const SSL*, Verbinding> lopend_;
    std::map<std::string, Adres> per_adres_;
    std::size_t adressen_ = 0;  // addresses with connections without a token
    std::map<std::string, Werkplekstand> per_werkplek_;  // by linked workstation id
    std::map<std::string, std::string> werkplek_adres_;  // the address of a workstation's last token
    Klok::time_point druk_tot_{};
    std::size_t wachtend_ = 0;  // connections that wait for a thread
    Klok::time_point ruimte_gemaakt_{};
};

// The task queue of the server: at most `draden` threads, made as connections need them, and
// at most `wachtrij` connections waiting. Beyond, the connection that waited longest is
// served on the accept thread with the wachter told to refuse it, so that it is closed at
// once. `wachtend` hears how many connections wait for a thread whenever one must wait, and
// as they are taken until none waits.
class Draadpool : public httplib::TaskQueue {
public:
    Draadpool(std::size_t draden, std::size_t wachtrij, std::function<void(std::size_t)> wachtend = {})
        : max_draden_(draden), max_wachtrij_(wachtrij), wachtend_(std::move(wachtend)) {}
    ~Draadpool() override;
    void enqueue(std::function<void()> taak) override;
    void shutdown() override;

    std::size_t draden() const;

private:
    void werken();
    // Tells `wachtend` how many connections wait, when it is to hear it. Under the lock, so
    // that it hears them in order; it takes the wachter's lock inside the pool's, and the
    // wachter never calls the pool.
    void melden();

    struct Taak {
        std::chrono::steady_clock::time_point aangenomen;
        std::function<void()> werk;
    };
    const std::size_t max_draden_, max_wachtrij_;
    const std::function<void(std::size_t)> wachtend_;
    mutable std::mutex slot_;
    std::condition_variable wekker_;
    std::deque<Taak> taken_;
    std::vector<std::thread> draden_;
    std::size_t vrij_ = 0;
    bool gemeld_ = false;  // `wachtend` last heard of connections waiting
    bool stop_ = false;
};

}  // namespace vz
