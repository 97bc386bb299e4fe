#include "netwerk/hoofdverbindingen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace vz {

namespace {

using Klok = Verbindingswachter::Klok;

// The data slot of OpenSSL on a context that holds its wachter: numbered once for the whole
// process, as OpenSSL numbers them.
int ctx_plek() {
    static const int plek = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return plek;
}

// Set on the accept thread while it closes a connection that found the queue full.
thread_local bool weigeren = false;

std::string peer_adres(int fd) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return {};
    char buf[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&a)->sin_addr, buf, sizeof buf);
    else if (a.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr, buf, sizeof buf);
    return buf;
}

}  // namespace

// The data slot on each connection: the wachter that registered it. Its free callback runs
// in SSL_free, which cpp-httplib calls before it closes the socket.
int Verbindingswachter::ssl_plek() {
    static const int plek = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &Verbindingswachter::vrij);
    return plek;
}

void Verbindingswachter::weigeren_zetten(bool aan) { weigeren = aan; }

void Verbindingswachter::koppelen(SSL_CTX& ctx) {
    (void)ssl_plek();
    SSL_CTX_set_ex_data(&ctx, ctx_plek(), this);
    SSL_CTX_set_info_callback(&ctx, &Verbindingswachter::info);
}

void Verbindingswachter::info(const SSL* ssl, int waar, int) {
    if (!(waar & SSL_CB_HANDSHAKE_START)) return;
    SSL* s = const_cast<SSL*>(ssl);
    // A renegotiation starts a handshake again: the connection is registered already.
    if (SSL_get_ex_data(s, ssl_plek())) return;
    auto* w = static_cast<Verbindingswachter*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(s), ctx_plek()));
    if (w) w->aanmelden(s);
}

void Verbindingswachter::vrij(void* ouder, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    if (ptr) static_cast<Verbindingswachter*>(ptr)->afmelden(static_cast<const SSL*>(ouder));
}

void Verbindingswachter::aanmelden(SSL* ssl) {
    const int fd = SSL_get_fd(ssl);
    if (fd < 0) return;
    std::string adres = peer_adres(fd);
    {
        std::lock_guard l(slot_);
        std::size_t& van_adres = per_adres_[adres];
        if (!weigeren && van_adres < grenzen_.per_adres) {
            ++van_adres;
            lopend_[ssl] = Verbinding{fd, std::move(adres), Klok::now() + grenzen_.kop};
            SSL_set_ex_data(ssl, ssl_plek(), this);
            wekker_.notify_one();
            return;
        }
        if (van_adres == 0) per_adres_.erase(adres);
    }
    // Refused: the handshake's first read ends at once, and so does the connection.
    ::shutdown(fd, SHUT_RDWR);
}

void Verbindingswachter::afmelden(const SSL* ssl) {
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    auto a = per_adres_.find(it->second.adres);
    if (a != per_adres_.end() && --a->second == 0) per_adres_.erase(a);
    lopend_.erase(it);
}

void Verbindingswachter::termijn(const SSL* ssl, std::optional<Klok::duration> vanaf_nu) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    it->second.uiterlijk = vanaf_nu ? std::optional(Klok::now() + *vanaf_nu) : std::nullopt;
    wekker_.notify_one();
}

std::size_t Verbindingswachter::aantal() const {
    std::lock_guard l(slot_);
    return lopend_.size();
}

std::size_t Verbindingswachter::aantal(const std::string& adres) const {
    std::lock_guard l(slot_);
    auto it = per_adres_.find(adres);
    return it == per_adres_.end() ? 0 : it->second;
}

void Verbindingswachter::bewaken_starten() {
    std::thread([w = shared_from_this()] { w->bewaken(); }).detach();
}

void Verbindingswachter::bewaken() {
    std::unique_lock l(slot_);
    for (;;) {
        const auto nu = Klok::now();
        auto volgende = nu + std::chrono::seconds(1);
        for (auto& [ssl, v] : lopend_) {
            if (!v.uiterlijk) continue;
            if (*v.uiterlijk <= nu) {
                // The socket is still open: it is deregistered (under this lock) before it
                // is closed.
                ::shutdown(v.fd, SHUT_RDWR);
                v.uiterlijk.reset();
            } else {
                volgende = std::min(volgende, *v.uiterlijk);
            }
        }
        wekker_.wait_until(l, volgende);
    }
}

Draadpool::~Draadpool() { shutdown(); }

void Draadpool::enqueue(std::function<void()> taak) {
    {
        std::unique_lock l(slot_);
        if (taken_.size() < max_wachtrij_) {
            taken_.push_back(std::move(taak));
            if (vrij_ < taken_.size() && draden_.size() < max_draden_) {
                try {
                    draden_.emplace_back([this] { werken(); });
                } catch (const std::system_error&) {
                    // No thread to be had now: the connection waits for one that is there.
                }
            }
            wekker_.notify_one();
            return;
        }
    }
    // The queue is full: closed before its handshake reads a byte.
    Verbindingswachter::weigeren_zetten(true);
    taak();
    Verbindingswachter::weigeren_zetten(false);
}

void Draadpool::werken() {
    std::unique_lock l(slot_);
    for (;;) {
        ++vrij_;
        wekker_.wait(l, [&] { return stop_ || !taken_.empty(); });
        --vrij_;
        if (taken_.empty()) return;  // stopped
        auto taak = std::move(taken_.front());
        taken_.pop_front();
        l.unlock();
        taak();
        l.lock();
    }
}

void Draadpool::shutdown() {
    std::vector<std::thread> draden;
    {
        std::lock_guard l(slot_);
        stop_ = true;
        draden.swap(draden_);
    }
    wekker_.notify_all();
    for (auto& d : draden)
        if (d.joinable()) d.join();
}

std::size_t Draadpool::draden() const {
    std::lock_guard l(slot_);
    return draden_.size();
}

}  // namespace vz
