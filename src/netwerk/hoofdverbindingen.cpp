#include "netwerk/hoofdverbindingen.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
// The moment the connection that this thread serves was accepted.
thread_local std::optional<Klok::time_point> aangenomen;

// How long the threads stay shared out after a connection last had to wait.
constexpr std::chrono::seconds DRUK_NAWERKING{5};
// A connection of an address within its share is shut down to make room only once it has
// had this long for its head: a linked workstation has sent its token by then.
constexpr std::chrono::seconds VERDRINGEN_NA{1};

// Ends a connection whose thread may be reading it: shutdown(2) wakes a read that waits, and
// the socket's number then refers to a socket whose peer is gone, so that the next read ends
// too. Linux still hands out what came in before the shutdown, and takes more: a client that
// keeps sending fast would otherwise be read on. The number stays open until its owner
// closes it, so it is never reused meanwhile; the connection itself is closed here.
void afsluiten(int fd) {
    static const int dood = [] {
        int paar[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paar) != 0) return -1;
        ::close(paar[1]);
        return paar[0];
    }();
    ::shutdown(fd, SHUT_RDWR);
    if (dood >= 0) ::dup3(dood, fd, O_CLOEXEC);
}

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
void Verbindingswachter::aangenomen_zetten(std::optional<Klok::time_point> wanneer) { aangenomen = wanneer; }

void Verbindingswachter::koppelen(SSL_CTX& ctx) {
    (void)ssl_plek();
    SSL_CTX_set_ex_data(&ctx, ctx_plek(), this);
    SSL_CTX_set_info_callback(&ctx, &Verbindingswachter::info);
    SSL_CTX_set_msg_callback(&ctx, &Verbindingswachter::bericht);
}

// Every TLS record that comes in passes here with its header first: its length counts.
void Verbindingswachter::bericht(int schrijven, int, int soort, const void* buf, size_t n, SSL* ssl, void*) {
    if (schrijven || soort != SSL3_RT_HEADER || n < 5) return;
    const auto* kop = static_cast<const unsigned char*>(buf);
    if (auto* w = static_cast<Verbindingswachter*>(SSL_get_ex_data(ssl, ssl_plek())))
        w->ontvangen(ssl, 5 + ((std::size_t{kop[3]} << 8) | kop[4]));
}

void Verbindingswachter::ontvangen(const SSL* ssl, std::size_t n) {
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end() || !it->second.gelezen) return;
    *it->second.gelezen += n;
    if (*it->second.gelezen <= HOOFD_MAX_KOP) return;
    // Past its deadline now: shut down by the watch, not in the middle of this record's read.
    it->second.gelezen.reset();
    it->second.uiterlijk = Klok::now();
    wekker_.notify_one();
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

bool Verbindingswachter::toelaten(const std::string& adres, Klok::time_point nu) const {
    auto a = per_adres_.find(adres);
    const Adres van = a == per_adres_.end() ? Adres{} : a->second;
    if (van.verbindingen >= grenzen_.per_adres) return false;
    if (nu >= druk_tot_ || van.vertrouwd > 0) return true;
    return van.verbindingen < deel(per_adres_.size() + (a == per_adres_.end() ? 1 : 0));
}

// Half the threads shared by the addresses there are: the other half stays free for an
// address that comes next, such as a linked workstation's.
std::size_t Verbindingswachter::deel(std::size_t adressen) const {
    return std::max<std::size_t>(1, grenzen_.draden / (2 * std::max<std::size_t>(1, adressen)));
}

void Verbindingswachter::aanmelden(SSL* ssl) {
    const int fd = SSL_get_fd(ssl);
    if (fd < 0) return;
    std::string adres = peer_adres(fd);
    const auto nu = Klok::now();
    const auto begin = aangenomen.value_or(nu);
    {
        std::lock_guard l(slot_);
        // A connection that waited for a thread past its deadline is not read at all.
        if (!weigeren && nu < begin + grenzen_.kop && toelaten(adres, nu)) {
            ++per_adres_[adres].verbindingen;
            lopend_[ssl] = Verbinding{fd, std::move(adres), begin, begin + grenzen_.kop, false, false, 0};
            SSL_set_ex_data(ssl, ssl_plek(), this);
            wekker_.notify_one();
            return;
        }
    }
    // Refused: the handshake's first read ends at once, and so does the connection.
    afsluiten(fd);
}

void Verbindingswachter::afmelden(const SSL* ssl) {
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    auto a = per_adres_.find(it->second.adres);
    if (a != per_adres_.end()) {
        if (it->second.vertrouwd) --a->second.vertrouwd;
        if (--a->second.verbindingen == 0) per_adres_.erase(a);
    }
    lopend_.erase(it);
}

void Verbindingswachter::termijn(const SSL* ssl, std::optional<Klok::duration> vanaf_nu) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    it->second.uiterlijk = vanaf_nu ? std::optional(Klok::now() + *vanaf_nu) : std::nullopt;
    it->second.gelezen.reset();
    wekker_.notify_one();
}

void Verbindingswachter::termijn_inhoud(const SSL* ssl) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    it->second.uiterlijk = it->second.begin + grenzen_.kop + grenzen_.inhoud;
    wekker_.notify_one();
}

void Verbindingswachter::volgende_termijn(const SSL* ssl) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    it->second.begin = Klok::now();
    it->second.uiterlijk = it->second.begin + grenzen_.schrijven + grenzen_.keep_alive + grenzen_.kop;
    it->second.gelezen = 0;
    wekker_.notify_one();
}

void Verbindingswachter::vertrouwen(const SSL* ssl) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end() || it->second.vertrouwd) return;
    it->second.vertrouwd = true;
    ++per_adres_[it->second.adres].vertrouwd;
}

void Verbindingswachter::vol() {
    std::lock_guard l(slot_);
    const auto nu = Klok::now();
    druk_tot_ = nu + DRUK_NAWERKING;
    // The candidates: waiting for a head or a body, not a linked workstation's, of an address
    // without one. Of these the oldest of the address that holds the most beyond its share;
    // with none beyond, the oldest that has had `VERDRINGEN_NA` for its head.
    std::map<std::string, std::size_t> wachtend;
    const auto kandidaat = [&](const Verbinding& v) {
        return v.uiterlijk && !v.vertrouwd && !v.verdrongen && per_adres_[v.adres].vertrouwd == 0;
    };
    for (const auto& [ssl, v] : lopend_)
        if (kandidaat(v)) ++wachtend[v.adres];
    const std::size_t mijn_deel = deel(per_adres_.size());
    Verbinding* weg = nullptr;
    std::size_t meeste = 0;
    for (auto& [ssl, v] : lopend_) {
        if (!kandidaat(v)) continue;
        const std::size_t n = wachtend[v.adres];
        const bool te_veel = n > mijn_deel;
        if (!te_veel && nu - v.begin < VERDRINGEN_NA) continue;
        const std::size_t gewicht = te_veel ? n : 0;
        if (!weg || gewicht > meeste || (gewicht == meeste && v.begin < weg->begin)) {
            meeste = gewicht;
            weg = &v;
        }
    }
    if (!weg) return;
    // The socket is still open: it is deregistered (under this lock) before it is closed.
    afsluiten(weg->fd);
    weg->verdrongen = true;
    weg->uiterlijk.reset();
}

std::size_t Verbindingswachter::aantal() const {
    std::lock_guard l(slot_);
    return lopend_.size();
}

std::size_t Verbindingswachter::aantal(const std::string& adres) const {
    std::lock_guard l(slot_);
    auto it = per_adres_.find(adres);
    return it == per_adres_.end() ? 0 : it->second.verbindingen;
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
                afsluiten(v.fd);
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
    std::optional<Taak> oudste;
    bool wacht = false;
    {
        std::unique_lock l(slot_);
        // The queue is full: the connection that waited longest gives way.
        if (taken_.size() >= max_wachtrij_ && !taken_.empty()) {
            oudste = std::move(taken_.front());
            taken_.pop_front();
        }
        if (max_wachtrij_ > 0) {
            taken_.push_back({std::chrono::steady_clock::now(), std::move(taak)});
            if (vrij_ < taken_.size() && draden_.size() < max_draden_) {
                try {
                    draden_.emplace_back([this] { werken(); });
                } catch (const std::system_error&) {
                    // No thread to be had now: the connection waits for one that is there.
                }
            }
            wacht = vrij_ < taken_.size() && draden_.size() >= max_draden_;
            wekker_.notify_one();
        } else {
            oudste = Taak{std::chrono::steady_clock::now(), std::move(taak)};
        }
    }
    if (oudste) {
        // Closed before its handshake reads a byte.
        Verbindingswachter::weigeren_zetten(true);
        oudste->werk();
        Verbindingswachter::weigeren_zetten(false);
    }
    if (wacht && vol_) vol_();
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
        Verbindingswachter::aangenomen_zetten(taak.aangenomen);
        taak.werk();
        Verbindingswachter::aangenomen_zetten(std::nullopt);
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
