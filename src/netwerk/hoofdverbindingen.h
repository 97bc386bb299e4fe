// What keeps the main computer's HTTPS server serving while many connections come at once:
// a capped pool of request threads, a cap per peer address, a fair share of the threads per
// address while the pool is full, and deadlines counted from the moment of accepting.
//
// cpp-httplib reads a connection on one thread, and its read time-out counts per read: a
// client that sends one byte every few seconds holds that thread as long as it likes. So:
//
//   | what                         | how                                                   |
//   |------------------------------|-------------------------------------------------------|
//   | threads                      | `Draadpool`: at most `draden`, made when needed, kept |
//   | connections waiting for one  | at most `wachtrij`; beyond, the one that waited       |
//   |                              | longest is closed on the accept thread, unread        |
//   | connections of one address   | at most `per_adres` at once; beyond, closed before    |
//   |                              | its TLS handshake reads a byte                        |
//   | while connections wait       | an address holds at most half the threads shared by   |
//   | (and 5 s after)              | the addresses there are (one at least); beyond,       |
//   |                              | closed before its handshake; an address with a        |
//   |                              | linked workstation's connection keeps `per_adres`     |
//   | a connection that must wait  | a connection not in a handler and not of an address   |
//   |                              | with a linked workstation's is shut down to free its  |
//   |                              | thread: of the address most beyond its share, else    |
//   |                              | the oldest that has had 1 s for its head              |
//   | TLS handshake and head       | within `kop` of the connection's accept               |
//   | the body                     | within `kop` + `inhoud` of the accept; read only from |
//   |                              | a linked workstation (its token is in the head), and  |
//   |                              | a link request's small body                           |
//   | the answer, then the next    | within `schrijven` + the keep-alive wait + `kop`      |
//   | request's head               |                                                       |
//   | what comes before a handler  | at most `HOOFD_MAX_KOP` of TLS records (the handshake,|
//   | (handshake, head, a GET's    | the head); beyond, shut down: a head of endless lines |
//   | body)                        | fills no memory                                       |
//
// The handler's own work (an opdracht, a change poll of up to 25 s) has no deadline. A
// connection past its deadline is shut down (shutdown(2)), so that the read it waits in ends
// and its thread is free again.
//
// The wachter learns of a connection through the TLS context: its information callback at
// the start of the handshake (before any byte is read) registers the connection, and the
// free callback of its data slot on the SSL object deregisters it before cpp-httplib closes
// the socket, so that a socket number is never shut down after it was reused. The moment of
// accepting comes with the pool's task, on the thread that runs it.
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

    // The deadline of a connection from now on: none while the handler works.
    void termijn(const SSL* ssl, std::optional<Klok::duration> vanaf_nu);
    // The deadline of the body: `kop` + `inhoud` from the accept (or from the end of the
    // connection's previous answer).
    void termijn_inhoud(const SSL* ssl);
    // After an answer: the next request's head is due within `schrijven` + the keep-alive
    // wait + `kop`, counted from now.
    void volgende_termijn(const SSL* ssl);
    // The connection carries a linked workstation's token: it is never shut down to make room,
    // and its address keeps its full share.
    void vertrouwen(const SSL* ssl);
    // The pool has a connection that must wait for a thread: from now on (and for a while)
    // the threads are shared out between the addresses, and one connection is shut down to
    // free its thread (see the table above).
    void vol();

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
        std::optional<Klok::time_point> uiterlijk;
        bool vertrouwd = false;
        bool verdrongen = false;
        std::optional<std::size_t> gelezen;  // the bytes of TLS records before the handler; none in it
    };
    struct Adres {
        std::size_t verbindingen = 0, vertrouwd = 0;
    };
    static int ssl_plek();
    static void info(const SSL* ssl, int waar, int ret);
    static void bericht(int schrijven, int versie, int soort, const void* buf, size_t n, SSL* ssl, void* arg);
    void ontvangen(const SSL* ssl, std::size_t n);
    static void vrij(void* ouder, void* ptr, CRYPTO_EX_DATA*, int, long, void*);
    void aanmelden(SSL* ssl);
    void afmelden(const SSL* ssl);
    void bewaken();
    // Whether a new connection of this address is let in now (under the lock).
    bool toelaten(const std::string& adres, Klok::time_point nu) const;
    // The threads one address may hold while connections wait, with this many addresses.
    std::size_t deel(std::size_t adressen) const;

    HoofdGrenzen grenzen_;
    mutable std::mutex slot_;
    std::condition_variable wekker_;
    std::map<const SSL*, Verbinding> lopend_;
    std::map<std::string, Adres> per_adres_;
    Klok::time_point druk_tot_{};
};

// The task queue of the server: at most `draden` threads, made as connections need them, and
// at most `wachtrij` connections waiting. Beyond, the connection that waited longest is
// served on the accept thread with the wachter told to refuse it, so that it is closed at
// once. `vol` is called (outside the pool's lock) whenever a connection must wait.
class Draadpool : public httplib::TaskQueue {
public:
    Draadpool(std::size_t draden, std::size_t wachtrij, std::function<void()> vol = {})
        : max_draden_(draden), max_wachtrij_(wachtrij), vol_(std::move(vol)) {}
    ~Draadpool() override;
    void enqueue(std::function<void()> taak) override;
    void shutdown() override;

    std::size_t draden() const;

private:
    void werken();

    struct Taak {
        std::chrono::steady_clock::time_point aangenomen;
        std::function<void()> werk;
    };
    const std::size_t max_draden_, max_wachtrij_;
    const std::function<void()> vol_;
    mutable std::mutex slot_;
    std::condition_variable wekker_;
    std::deque<Taak> taken_;
    std::vector<std::thread> draden_;
    std::size_t vrij_ = 0;
    bool stop_ = false;
};

}  // namespace vz
