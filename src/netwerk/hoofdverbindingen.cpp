#include "netwerk/hoofdverbindingen.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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
// While connections wait for a thread, how often room is made for them when none comes in.
constexpr std::chrono::milliseconds OPNIEUW_RUIMTE{100};
// How long an address counts as a linked workstation's after its last connection with a
// token: longer than the pause between a workstation's change polls and its opdrachten.
constexpr std::chrono::seconds WERKPLEKADRES_NAWERKING{60};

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
    it->second.laatst_ontvangen = Klok::now();
    if (*it->second.gelezen <= HOOFD_MAX_KOP) return;
    // Past its deadline now: shut down by the watch, not in the middle of this record's read.
    it->second.gelezen.reset();
    it->second.uiterlijk = Klok::now();
    wekker_.notify_one();
}

void Verbindingswachter::info(const SSL* ssl, int waar, int) {
    if (waar & SSL_CB_HANDSHAKE_DONE) {
        if (auto* w = static_cast<Verbindingswachter*>(SSL_get_ex_data(ssl, ssl_plek()))) w->handdruk_klaar(ssl);
        return;
    }
    if (!(waar & SSL_CB_HANDSHAKE_START)) return;
    SSL* s = const_cast<SSL*>(ssl);
    // A renegotiation starts a handshake again: the connection is registered already.
    if (SSL_get_ex_data(s, ssl_plek())) return;
    auto* w = static_cast<Verbindingswachter*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(s), ctx_plek()));
    if (w) w->aanmelden(s);
}

void Verbindingswachter::handdruk_klaar(const SSL* ssl) {
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it != lopend_.end() && !it->second.handdruk) it->second.handdruk = Klok::now();
}

namespace {
// Whether the client's bytes lie in the socket unread: then the wait is the server's (its
// thread not yet run on a loaded machine), not the client's.
bool ongelezen_binnen(int fd) {
    int n = 0;
    return fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 && n > 0;
}
}  // namespace

ZonderToken Verbindingswachter::zonder_token(const Verbinding& v) {
    ZonderToken z;
    z.fase = v.verdrongen ? ZonderToken::Fase::weg
             : !v.uiterlijk ? ZonderToken::Fase::handler
             : v.gelezen    ? ZonderToken::Fase::kop
                            : ZonderToken::Fase::inhoud;
    z.op_draad = v.kop_vanaf;
    z.handdruk = v.handdruk;
    z.laatst_ontvangen = v.laatst_ontvangen;
    z.ontvangen = v.gelezen.value_or(1) > 0;
    z.ongelezen = (z.fase == ZonderToken::Fase::kop || z.fase == ZonderToken::Fase::inhoud) && ongelezen_binnen(v.fd);
    return z;
}

bool Verbindingswachter::traag(const Verbinding& v, Klok::time_point nu) {
    return v.werkplek.empty() && !v.verdrongen && wachtstand(zonder_token(v), nu) == Wachtstand::traag;
}

void Verbindingswachter::vrij(void* ouder, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    if (ptr) static_cast<Verbindingswachter*>(ptr)->afmelden(static_cast<const SSL*>(ouder));
}

std::size_t Verbindingswachter::werkplekgrens(const std::string& werkplek, Klok::time_point nu) const {
    if (nu >= druk_tot_) return grenzen_.per_werkplek;
    auto w = per_werkplek_.find(werkplek);
    const bool nieuw = w == per_werkplek_.end();
    return std::min(grenzen_.per_werkplek, deel(per_werkplek_.size() + (nieuw ? 1 : 0)));
}

std::vector<WerkplekOpAdres> Verbindingswachter::werkplekken_op(const std::string& adres, const Adres& a,
                                                              Klok::time_point nu) const {
    std::vector<WerkplekOpAdres> uit;
    for (const auto& [id, tot] : a.werkplekken) {
        WerkplekOpAdres w;
        w.tot = tot;
        w.grens = werkplekgrens(id, nu);
        if (auto stand = per_werkplek_.find(id); stand != per_werkplek_.end()) {
            w.verbindingen = stand->second.verbindingen;
            w.hier_verbonden = stand->second.adressen.contains(adres);
            w.alleen_hier = w.hier_verbonden && stand->second.adressen.size() == 1;
        } else {
            auto laatst = werkplek_adres_.find(id);
            w.alleen_hier = laatst != werkplek_adres_.end() && laatst->second == adres;
        }
        uit.push_back(w);
    }
    return uit;
}

bool Verbindingswachter::vergeten(const Adres& a, Klok::time_point nu) {
    return a.zonder_token == 0 && a.met_token == 0 &&
           std::all_of(a.werkplekken.begin(), a.werkplekken.end(), [&](const auto& w) { return w.second <= nu; });
}

void Verbindingswachter::verdringen(Verbinding& v) {
    // The socket is still open: it is deregistered (under the lock) before it is closed.
    afsluiten(v.fd);
    v.verdrongen = true;
    v.uiterlijk.reset();
    v.inhoud_vanaf.reset();
}

bool Verbindingswachter::toelaten(const std::string& adres, Klok::time_point uiterlijk, Klok::time_point nu) {
    auto a = per_adres_.find(adres);
    const bool nieuw = a == per_adres_.end() || a->second.zonder_token == 0;
    Plaatsruimte ruimte;
    ruimte.eigen = nu >= druk_tot_ ? grenzen_.per_adres : std::min(grenzen_.per_adres, deel(adressen_ + (nieuw ? 1 : 0)));
    if (a != per_adres_.end()) ruimte.werkplekken = werkplekken_op(adres, a->second, nu);
    std::vector<ZonderToken> verbindingen;
    std::vector<Verbinding*> welke;
    for (auto& [ssl, v] : lopend_) {
        if (v.adres != adres || !v.werkplek.empty()) continue;
        verbindingen.push_back(zonder_token(v));
        welke.push_back(&v);
    }
    const Plaatskeuze keuze = plaats_kiezen(verbindingen, ruimte, uiterlijk, nu);
    if (keuze.verdringen) verdringen(*welke[*keuze.verdringen]);
    return keuze.toelaten;
}

// Half the threads shared by the addresses there are, the other half by the linked
// workstations: an address that comes next, such as a linked workstation's, finds room, and
// so does a workstation whose token another one's flood does not carry.
std::size_t Verbindingswachter::deel(std::size_t hoeveel) const {
    return std::max<std::size_t>(1, grenzen_.draden / (2 * std::max<std::size_t>(1, hoeveel)));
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
        if (!weigeren && toelaten(adres, begin + grenzen_.kop, nu)) {
            if (per_adres_[adres].zonder_token++ == 0) ++adressen_;
            Verbinding& v = lopend_[ssl];
            v.fd = fd;
            v.adres = std::move(adres);
            v.begin = begin;
            v.kop_vanaf = nu;
            v.uiterlijk = begin + grenzen_.kop;
            v.gelezen = 0;
            SSL_set_ex_data(ssl, ssl_plek(), this);
            wekker_.notify_one();
            return;
        }
    }
    // Refused: the handshake's first read ends at once, and so does the connection.
    afsluiten(fd);
}

void Verbindingswachter::tellen_af(const Verbinding& v, Klok::time_point nu) {
    auto a = per_adres_.find(v.adres);
    if (a == per_adres_.end()) return;
    if (v.werkplek.empty()) {
        if (--a->second.zonder_token == 0) --adressen_;
    } else {
        --a->second.met_token;
        a->second.werkplekken[v.werkplek] = nu + WERKPLEKADRES_NAWERKING;
        if (auto w = per_werkplek_.find(v.werkplek); w != per_werkplek_.end()) {
            if (auto van = w->second.adressen.find(v.adres); van != w->second.adressen.end() && --van->second == 0)
                w->second.adressen.erase(van);
            if (--w->second.verbindingen == 0) per_werkplek_.erase(w);
        }
    }
}

void Verbindingswachter::afmelden(const SSL* ssl) {
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return;
    const auto nu = Klok::now();
    tellen_af(it->second, nu);
    auto a = per_adres_.find(it->second.adres);
    if (a != per_adres_.end() && vergeten(a->second, nu)) per_adres_.erase(a);
    lopend_.erase(it);
}

bool Verbindingswachter::termijn(const SSL* ssl, std::optional<Klok::duration> vanaf_nu) {
    if (!ssl) return true;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return true;
    if (it->second.verdrongen) return false;
    it->second.uiterlijk = vanaf_nu ? std::optional(Klok::now() + *vanaf_nu) : std::nullopt;
    it->second.gelezen.reset();
    it->second.inhoud_vanaf.reset();
    wekker_.notify_one();
    return true;
}

void Verbindingswachter::termijn_inhoud(const SSL* ssl) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end() || it->second.verdrongen) return;
    const auto nu = Klok::now();
    it->second.inhoud_vanaf = nu;
    it->second.uiterlijk = nu + grenzen_.inhoud;
    wekker_.notify_one();
}

void Verbindingswachter::inhoud_gelezen(const SSL* ssl, std::size_t n) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end() || !it->second.inhoud_vanaf) return;
    // Only later than before: the watch, woken for the earlier one, looks again.
    const auto tempo = std::max<std::size_t>(1, grenzen_.inhoud_tempo);
    it->second.uiterlijk = *it->second.inhoud_vanaf + grenzen_.inhoud +
                           std::chrono::duration_cast<Klok::duration>(std::chrono::duration<double>(
                               static_cast<double>(n) / static_cast<double>(tempo)));
}

void Verbindingswachter::volgende_termijn(const SSL* ssl) {
    if (!ssl) return;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end() || it->second.verdrongen) return;
    it->second.begin = it->second.kop_vanaf = Klok::now();
    it->second.uiterlijk = it->second.begin + grenzen_.schrijven + grenzen_.keep_alive + grenzen_.kop;
    it->second.gelezen = 0;
    it->second.inhoud_vanaf.reset();
    wekker_.notify_one();
}

bool Verbindingswachter::vertrouwen(const SSL* ssl, const std::string& werkplek) {
    if (!ssl) return true;
    std::lock_guard l(slot_);
    auto it = lopend_.find(ssl);
    if (it == lopend_.end()) return true;
    Verbinding& v = it->second;
    if (v.verdrongen) return false;
    const auto nu = Klok::now();
    if (v.werkplek == werkplek) {
        gezien(v, nu);
        return true;
    }
    auto w = per_werkplek_.find(werkplek);
    if ((w == per_werkplek_.end() ? 0 : w->second.verbindingen) >= werkplekgrens(werkplek, nu)) {
        verdringen(v);
        return false;
    }
    tellen_af(v, nu);
    v.werkplek = werkplek;
    Werkplekstand& stand = per_werkplek_[werkplek];
    ++stand.verbindingen;
    ++stand.adressen[v.adres];
    ++per_adres_[v.adres].met_token;
    gezien(v, nu);
    return true;
}

void Verbindingswachter::gezien(const Verbinding& v, Klok::time_point nu) {
    auto& werkplekken = per_adres_[v.adres].werkplekken;
    std::erase_if(werkplekken, [&](const auto& w) { return w.second <= nu; });
    werkplekken[v.werkplek] = nu + WERKPLEKADRES_NAWERKING;
    werkplek_adres_[v.werkplek] = v.adres;
}

void Verbindingswachter::wachtend(std::size_t n) {
    std::lock_guard l(slot_);
    wachtend_ = n;
    if (n == 0) return;
    const auto nu = Klok::now();
    druk_tot_ = nu + DRUK_NAWERKING;
    ruimte_maken(nu);
    wekker_.notify_one();
}

void Verbindingswachter::ruimte_maken(Klok::time_point nu) {
    ruimte_gemaakt_ = nu;
    // Each connection counts for its owner: its linked workstation, else its address; one
    // shut down already no longer does. Those waiting for a head or a body may be shut down,
    // but on a workstation's address one without a token keeps its place until it is slow
    // with its head (netwerk/plaatskeuze.h), since its token may be on its way.
    struct Eigenaar {
        std::size_t verbindingen = 0;
        std::vector<Verbinding*> kandidaten;
    };
    std::map<std::pair<bool, std::string>, Eigenaar> eigenaars;  // (a workstation's, its id or address)
    std::size_t adressen = 0;
    for (auto& [ssl, v] : lopend_) {
        if (v.verdrongen) continue;
        const bool werkplek = !v.werkplek.empty();
        Eigenaar& e = eigenaars[{werkplek, werkplek ? v.werkplek : v.adres}];
        if (e.verbindingen++ == 0 && !werkplek) ++adressen;
        if (!v.uiterlijk) continue;  // in its handler
        if (!werkplek && !traag(v, nu)) {
            auto a = per_adres_.find(v.adres);
            if (a != per_adres_.end() && werkplekruimte(werkplekken_op(v.adres, a->second, nu), nu) > 0) continue;
        }
        e.kandidaten.push_back(&v);
    }
    // Every owner beyond its share gives up the oldest beyond it at once: the connections
    // that wait then find the owners at their shares, and are refused or served without
    // waiting for more room to be made.
    const std::size_t deel_adres = deel(adressen), deel_werkplek = deel(eigenaars.size() - adressen);
    const auto ouder = [](const Verbinding* x, const Verbinding* y) { return x->kop_vanaf < y->kop_vanaf; };
    bool verdrongen = false;
    for (auto& [wie, e] : eigenaars) {
        std::size_t mijn_deel = wie.first ? deel_werkplek : deel_adres;
        // A workstation's address keeps the room it holds for the workstation besides.
        if (!wie.first)
            if (auto a = per_adres_.find(wie.second); a != per_adres_.end())
                mijn_deel += werkplekruimte(werkplekken_op(wie.second, a->second, nu), nu);
        if (e.verbindingen <= mijn_deel) continue;
        const std::size_t weg = std::min(e.verbindingen - mijn_deel, e.kandidaten.size());
        std::partial_sort(e.kandidaten.begin(), e.kandidaten.begin() + static_cast<std::ptrdiff_t>(weg),
                          e.kandidaten.end(), ouder);
        for (std::size_t i = 0; i < weg; ++i) verdringen(*e.kandidaten[i]);
        verdrongen = verdrongen || weg > 0;
    }
    if (verdrongen) return;
    // None beyond its share: the oldest without a token that is slow with its head makes
    // room; a workstation within its share keeps its connections.
    Verbinding* oudste = nullptr;
    for (auto& [wie, e] : eigenaars)
        for (Verbinding* v : e.kandidaten)
            if (traag(*v, nu) && (!oudste || ouder(v, oudste))) oudste = v;
    if (oudste) verdringen(*oudste);
}

std::size_t Verbindingswachter::aantal() const {
    std::lock_guard l(slot_);
    return lopend_.size();
}

std::size_t Verbindingswachter::aantal(const std::string& adres) const {
    std::lock_guard l(slot_);
    auto it = per_adres_.find(adres);
    return it == per_adres_.end() ? 0 : it->second.zonder_token + it->second.met_token;
}

void Verbindingswachter::bewaken_starten() {
    std::thread([w = shared_from_this()] { w->bewaken(); }).detach();
}

void Verbindingswachter::bewaken() {
    std::unique_lock l(slot_);
    auto opruimen = Klok::now();
    for (;;) {
        const auto nu = Klok::now();
        auto volgende = nu + std::chrono::seconds(1);
        for (auto& [ssl, v] : lopend_) {
            if (!v.uiterlijk) continue;
            if (*v.uiterlijk <= nu) verdringen(v);
            else volgende = std::min(volgende, *v.uiterlijk);
        }
        // Connections still wait while nothing new comes in (those on the threads may be slow
        // to end): room is made again every `OPNIEUW_RUIMTE`.
        if (wachtend_ > 0) {
            if (nu >= ruimte_gemaakt_ + OPNIEUW_RUIMTE) ruimte_maken(nu);
            volgende = std::min(volgende, ruimte_gemaakt_ + OPNIEUW_RUIMTE);
        }
        // Once a second: the addresses that are remembered only as a linked workstation's.
        if (nu >= opruimen) {
            std::erase_if(per_adres_, [&](const auto& paar) { return vergeten(paar.second, nu); });
            opruimen = nu + std::chrono::seconds(1);
        }
        wekker_.wait_until(l, volgende);
    }
}

Draadpool::~Draadpool() { shutdown(); }

void Draadpool::enqueue(std::function<void()> taak) {
    std::optional<Taak> oudste;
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
                    ++vrij_;  // free from its start: the task it is made for does not wait
                } catch (const std::system_error&) {
                    // No thread to be had now: the connection waits for one that is there.
                }
            }
            melden();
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
}

void Draadpool::melden() {
    const std::size_t n = draden_.size() >= max_draden_ && taken_.size() > vrij_ ? taken_.size() - vrij_ : 0;
    if (n == 0 && !gemeld_) return;
    gemeld_ = n > 0;
    if (wachtend_) wachtend_(n);
}

void Draadpool::werken() {
    std::unique_lock l(slot_);
    for (;;) {
        wekker_.wait(l, [&] { return stop_ || !taken_.empty(); });
        --vrij_;
        if (taken_.empty()) return;  // stopped
        auto taak = std::move(taken_.front());
        taken_.pop_front();
        melden();
        l.unlock();
        Verbindingswachter::aangenomen_zetten(taak.aangenomen);
        taak.werk();
        Verbindingswachter::aangenomen_zetten(std::nullopt);
        l.lock();
        ++vrij_;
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
