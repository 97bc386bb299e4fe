// What keeps the main computer's HTTPS server serving while many connections come at once:
// a capped pool of request threads, a cap per peer address, and a deadline for reading a
// whole request.
//
// cpp-httplib reads a connection on one thread, and its read time-out counts per read: a
// client that sends one byte every few seconds holds that thread as long as it likes. So:
//
//   | what                         | how                                                   |
//   |------------------------------|-------------------------------------------------------|
//   | threads                      | `Draadpool`: at most `draden`, made when needed, kept |
//   | connections waiting for one  | at most `wachtrij`; beyond, the connection is closed  |
//   |                              | at once on the accept thread, unread                  |
//   | connections of one address   | at most `per_adres` at once; beyond, closed before    |
//   |                              | its TLS handshake reads a byte                        |
//   | TLS handshake and head       | within `kop` of the thread taking the connection      |
//   | the body                     | within `inhoud` of the handler starting               |
//   | the answer, then the next    | within `schrijven` + the keep-alive wait + `kop`      |
//   | request's head               |                                                       |
//
// The handler's own work (an opdracht, a change poll of up to 25 s) has no deadline. A
// connection past its deadline is shut down (shutdown(2)), so that the read it waits in ends
// and its thread is free again.
//
// The wachter learns of a connection through the TLS context: its information callback at
// the start of the handshake (before any byte is read) registers the connection, and the
// free callback of its data slot on the SSL object deregisters it before cpp-httplib closes
// the socket, so that a socket number is never shut down after it was reused.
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

    // Connections registered now, and those of one address.
    std::size_t aantal() const;
    std::size_t aantal(const std::string& adres) const;

    // The accept thread sets this around a connection it closes itself (the queue is full).
    static void weigeren_zetten(bool aan);

private:
    struct Verbinding {
        int fd = -1;
        std::string adres;
        std::optional<Klok::time_point> uiterlijk;
    };
    static int ssl_plek();
    static void info(const SSL* ssl, int waar, int ret);
    static void vrij(void* ouder, void* ptr, CRYPTO_EX_DATA*, int, long, void*);
    void aanmelden(SSL* ssl);
    void afmelden(const SSL* ssl);
    void bewaken();

    HoofdGrenzen grenzen_;
    mutable std::mutex slot_;
    std::condition_variable wekker_;
    std::map<const SSL*, Verbinding> lopend_;
    std::map<std::string, std::size_t> per_adres_;
};

// The task queue of the server: at most `draden` threads, made as connections need them, and
// at most `wachtrij` connections waiting. A connection beyond is served on the accept thread
// with the wachter told to refuse it, so that it is closed at once.
class Draadpool : public httplib::TaskQueue {
public:
    Draadpool(std::size_t draden, std::size_t wachtrij) : max_draden_(draden), max_wachtrij_(wachtrij) {}
    ~Draadpool() override;
    void enqueue(std::function<void()> taak) override;
    void shutdown() override;

    std::size_t draden() const;

private:
    void werken();

    const std::size_t max_draden_, max_wachtrij_;
    mutable std::mutex slot_;
    std::condition_variable wekker_;
    std::deque<std::function<void()>> taken_;
    std::vector<std::thread> draden_;
    std::size_t vrij_ = 0;
    bool stop_ = false;
};

}  // namespace vz
