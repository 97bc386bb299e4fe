// The start of the main computer and its HTTPS server (cpp-httplib's SSLServer).
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "kern/jsontekst.h"
#include "kern/taal.h"
#include "netwerk/certificaat.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/hoofdverbindingen.h"
#include "netwerk/ontdekking.h"
#include "netwerk/relay_sleutels.h"
#include "platform/verbinding.h"
#include "vz/versie.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal POORT_DICHT{"Hoofdcomputer kan poort {p} niet openen: {e}", "Main computer cannot open port {p}: {e}",
                              "Hauptcomputer kann Port {p} nicht öffnen: {e}"};
constexpr int POGINGEN = 16;
constexpr std::chrono::milliseconds TUSSEN_POGINGEN{300};

// The listener is close-on-exec, so a restarted program gets the port; no SO_REUSEPORT, so a
// second program on the port is refused instead of sharing it.
void socket_instellen(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    int ja = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ja, sizeof ja);
}

HoofdVerzoek verzoek_uit(const httplib::Request& req, std::string inhoud) {
    HoofdVerzoek v;
    v.methode = req.method;
    v.url = req.target;
    // Headers compare their names without regard to case; the first of a name decides.
    if (req.has_header("Authorization")) {
        std::string a = req.get_header_value("Authorization");
        if (a.size() >= 7 && a.starts_with("Bearer ")) v.token = a.substr(7);
    }
    v.sessie = req.get_header_value("X-Sessie");
    v.versie = req.get_header_value("X-Versie");
    v.inhoud = std::move(inhoud);
    v.adres = req.remote_addr;
    return v;
}

void antwoorden(httplib::Response& res, const HoofdAntwoord& a) {
    res.status = a.status;
    res.set_content(json_schrijven(a.inhoud), "application/json; charset=utf-8");
}

using Server = std::shared_ptr<httplib::SSLServer>;

using Wachter = std::shared_ptr<Verbindingswachter>;

// Whose the request is by its head: nobody's, a linked workstation's (its connection then
// counts for that workstation, netwerk/hoofdverbindingen.h), or one of a workstation that
// holds its share of the connections already, whose connection is shut down unanswered.
enum class Herkomst { niemand, werkplek, te_veel };

Herkomst herkomst(HoofdServer& hs, Verbindingswachter& w, const httplib::Request& req) {
    const HoofdVerzoek v = verzoek_uit(req, {});
    const std::optional<Werkplek> werkplek = v.token ? hs.werkplek_bij_token(*v.token) : std::nullopt;
    if (!werkplek) return Herkomst::niemand;
    return w.vertrouwen(req.ssl, werkplek->id) ? Herkomst::werkplek : Herkomst::te_veel;
}

// An answer to a request that is not a linked workstation's ends its connection: an idle
// connection of nobody's holds no thread, and a body left unread cannot be taken for the
// next request.
void beantwoorden(HoofdServer& hs, Verbindingswachter& w, const httplib::Request& req, httplib::Response& res,
                  std::string inhoud, bool sluiten) {
    antwoorden(res, verzoek_routeren(hs, verzoek_uit(req, std::move(inhoud))));
    if (sluiten) res.set_header("Connection", "close");
    w.volgende_termijn(req.ssl);
}

// What is shut down answers nothing and runs nothing.
void afgebroken(httplib::Response& res) {
    res.status = 503;
    res.set_header("Connection", "close");
}

// The routes: every method and path goes to verzoek_routeren. The handler's own work has no
// deadline; reading the body has one, and a body is read only when the head says whose it
// is: a linked workstation's (its token), or a link request's, which is small.
void routes_zetten(httplib::SSLServer& srv, std::shared_ptr<HoofdServer> hs, Wachter w) {
    auto zonder_inhoud = [hs, w](const httplib::Request& req, httplib::Response& res) {
        if (!w->termijn(req.ssl, std::nullopt)) return afgebroken(res);
        const Herkomst van = herkomst(*hs, *w, req);
        if (van == Herkomst::te_veel) return afgebroken(res);
        beantwoorden(*hs, *w, req, res, req.body.substr(0, HOOFD_MAX_INHOUD),
                     van != Herkomst::werkplek && !req.path.starts_with("/koppel"));
    };
    auto met_inhoud = [hs, w](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& lezer) {
        if (!w->termijn(req.ssl, std::nullopt)) return afgebroken(res);
        const std::string_view doel(req.target);
        const bool koppelen = req.method == "POST" && doel.substr(0, doel.find('?')) == "/koppel" &&
                              req.get_header_value("X-Versie") == PROGRAMMA_VERSIE;
        const Herkomst van = koppelen ? Herkomst::niemand : herkomst(*hs, *w, req);
        if (van == Herkomst::te_veel) return afgebroken(res);
        const bool werkplek = van == Herkomst::werkplek;
        // Nobody's: answered from the head alone (the version, or no link), the body unread.
        if (!koppelen && !werkplek) return beantwoorden(*hs, *w, req, res, {}, true);
        const std::size_t max = werkplek ? HOOFD_MAX_INHOUD : HOOFD_MAX_KOPPEL_INHOUD;
        w->termijn_inhoud(req.ssl);
        std::string inhoud;
        bool afgekapt = false;
        const bool heel = lezer([&](const char* data, size_t n) {
            const size_t past = std::min(n, max - inhoud.size());
            inhoud.append(data, past);
            if (past < n) afgekapt = true;
            w->inhoud_gelezen(req.ssl, inhoud.size());
            return !afgekapt;
        });
        // A body that did not come whole (its deadline passed, or its connection had to make
        // room) is no request the workstation made: it does not run.
        if (!w->termijn(req.ssl, std::nullopt) || (!heel && !afgekapt)) return afgebroken(res);
        // What lies beyond the limit was not read: the connection cannot carry another request.
        beantwoorden(*hs, *w, req, res, std::move(inhoud), afgekapt || !werkplek);
    };
    srv.Get(".*", zonder_inhoud);
    srv.Options(".*", zonder_inhoud);
    srv.Post(".*", met_inhoud);
    srv.Put(".*", met_inhoud);
    srv.Patch(".*", met_inhoud);
    srv.Delete(".*", met_inhoud);
}

// One attempt: a server with the certificate and key, bound to 0.0.0.0:47123.
Uitkomst<Server> server_openen(const HoofdCertificaat& cert, const Wachter& w) {
    std::string reden;
    auto srv = std::make_shared<httplib::SSLServer>([&](SSL_CTX& ctx) {
        w->koppelen(ctx);
        BIO* cb = BIO_new_mem_buf(cert.pem.data(), static_cast<int>(cert.pem.size()));
        X509* x = cb ? PEM_read_bio_X509(cb, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(cb);
        BIO* kb = BIO_new_mem_buf(cert.sleutel_pem.data(), static_cast<int>(cert.sleutel_pem.size()));
        EVP_PKEY* k = kb ? PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(kb);
        bool ok = x && k && SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION) == 1 &&
                  SSL_CTX_set_max_proto_version(&ctx, TLS1_3_VERSION) == 1 &&
                  SSL_CTX_use_certificate(&ctx, x) == 1 && SSL_CTX_use_PrivateKey(&ctx, k) == 1 &&
                  SSL_CTX_check_private_key(&ctx) == 1;
        if (!ok) {
            char buf[256] = "certificaat of sleutel onbruikbaar";
            if (unsigned long e = ERR_get_error()) ERR_error_string_n(e, buf, sizeof buf);
            reden = buf;
        }
        ERR_clear_error();
        X509_free(x);
        EVP_PKEY_free(k);
        return ok;
    });
    if (!srv->is_valid()) return fout(reden.empty() ? "TLS" : reden);
    int luister = -1;
    srv->set_socket_options([&luister](int fd) {
        socket_instellen(fd);
        luister = fd;
    });
    srv->set_tcp_nodelay(true);  // an answer written in two parts must not wait for an ACK
    srv->set_keep_alive_max_count(1000);
    srv->set_keep_alive_timeout(w->grenzen().keep_alive.count());
    const HoofdGrenzen g = w->grenzen();
    srv->new_task_queue = [g, w] {
        return new Draadpool(g.draden, g.wachtrij, [w](std::size_t wachtend) { w->wachtend(wachtend); });
    };
    errno = 0;
    if (!srv->bind_to_port("0.0.0.0", HOOFD_POORT)) return fout(errno ? std::strerror(errno) : "bind");
    // The library listens with a backlog of 5: a burst of connections would wait for SYN
    // retries of a second and more before the accept loop even sees them. Listening again
    // only widens the backlog.
    if (luister >= 0) ::listen(luister, SOMAXCONN);
    return srv;
}

}  // namespace

Uitkomst<std::shared_ptr<HoofdServer>> hoofdcomputer_starten(std::shared_ptr<DatabaseStaat> database,
                                                             const std::string& map, const std::string& naam,
                                                             HoofdWegen wegen) {
    auto cert = certificaat_zeker(map, wegen.sleutelbos);
    if (!cert) return fout(cert.error());

    // An unreadable register is kept aside: the next save would otherwise overwrite the links
    // it still holds.
    const fs::path pad = fs::path(map) / "werkplekken.json";
    std::vector<Werkplek> werkplekken;
    if (auto gelezen = werkplekken_lezen(pad, wegen.sleutelbos)) {
        if (*gelezen) werkplekken = std::move(**gelezen);
    } else {
        (void)zijbestand_opzij_zetten(pad);
    }

    auto wachter = std::make_shared<Verbindingswachter>(wegen.grenzen);
    Uitkomst<Server> srv = fout("");
    for (int poging = 1; poging <= POGINGEN; ++poging) {
        srv = server_openen(*cert, wachter);
        if (srv) break;
        if (poging < POGINGEN) std::this_thread::sleep_for(TUSSEN_POGINGEN);
    }
    if (!srv) return fout(tekst_format(POORT_DICHT, {{"p", std::to_string(HOOFD_POORT)}, {"e", srv.error()}}));

    auto hs = std::make_shared<HoofdServer>(map, naam, std::move(database), cert->fp, std::move(werkplekken),
                                            std::move(wegen));
    // A link code made before the restart works on until its expiry.
    if (auto code = koppelcode_herstellen(map, hs->wegen().sleutelbos, static_cast<std::uint64_t>(nu_unix())))
        hs->koppelcode_bij([&](KoppelcodeStaat& s) { s.code = std::move(*code); });
    routes_zetten(**srv, hs, wachter);
    wachter->bewaken_starten();
    std::thread([s = *srv, wachter] { s->listen_after_bind(); }).detach();
    std::thread(ontdekking_beantwoorden, naam, hs->fp_tekst()).detach();
    return hs;
}

}  // namespace vz
