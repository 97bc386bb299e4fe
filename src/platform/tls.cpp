/*
 * Runs a TLS client over a socket that the caller has already connected. openen builds an SSL
 * context from the compiled-in roots, hangs its own BIO on the socket, sets the name to check and
 * does the handshake; lezen and schrijven then move data through the resulting SSL object. The BIO
 * callbacks record the socket's errno in SocketBio, and Staat::fout combines that number with
 * OpenSSL's verdict into a NetFout. That only works when the error queue and the recorded number
 * are cleared before an SSL call, so that old failures are not mistaken for new ones.
 */
#include "platform/tls.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vz {

extern const char* const tls_wortels_pem;

namespace {

// The compiled-in roots, read once.
const std::vector<X509*>& wortels() {
    // The list lives as long as the process and keeps its own reference to each certificate; the
    // stores it is added to take theirs, so freeing a channel leaves it intact.
    static const std::vector<X509*> lijst = [] {
        std::vector<X509*> uit;
        BIO* bio = BIO_new_mem_buf(tls_wortels_pem, -1);
        while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) uit.push_back(c);
        BIO_free(bio);
        ERR_clear_error();  // the end of the text reads as an error
        return uit;
    }();
    return lijst;
}

// The socket under the TLS records: send with MSG_NOSIGNAL, and the socket's own error
// number kept so a time-out can be told from a broken connection.
struct SocketBio {
    int fd = -1;
    // Set only when send or recv fails and never reset by the callbacks; zero after a failed SSL
    // call therefore means the socket itself reported no error.
    int laatste_fout = 0;
};

int bio_schrijven(BIO* b, const char* data, int n) {
    auto* s = static_cast<SocketBio*>(BIO_get_data(b));
    BIO_clear_retry_flags(b);
    ssize_t r;
    // Only an interrupted call is repeated. A time-out (EAGAIN) goes back without a retry flag, so
    // OpenSSL reports SSL_ERROR_SYSCALL and Staat::fout recognises it by the recorded number.
    do {
        r = ::send(s->fd, data, static_cast<std::size_t>(n), MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    if (r < 0) s->laatste_fout = errno;
    return static_cast<int>(r);
}

int bio_lezen(BIO* b, char* data, int n) {
    auto* s = static_cast<SocketBio*>(BIO_get_data(b));
    BIO_clear_retry_flags(b);
    ssize_t r;
    do {
        r = ::recv(s->fd, data, static_cast<std::size_t>(n), 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) s->laatste_fout = errno;
    if (r == 0) BIO_set_flags(b, BIO_FLAGS_IN_EOF);
    return static_cast<int>(r);
}

// OpenSSL flushes the BIO during the handshake and takes 0 for a failure, so a flush must answer 1
// although nothing is buffered here.
long bio_ctrl(BIO*, int opdracht, long, void*) { return opdracht == BIO_CTRL_FLUSH ? 1 : 0; }

int bio_puts(BIO* b, const char* s) { return bio_schrijven(b, s, static_cast<int>(std::strlen(s))); }

BIO_METHOD* bio_methode() {
    static BIO_METHOD* m = [] {
        BIO_METHOD* x = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "vz-socket");
        BIO_meth_set_write(x, bio_schrijven);
        BIO_meth_set_read(x, bio_lezen);
        BIO_meth_set_puts(x, bio_puts);
        BIO_meth_set_ctrl(x, bio_ctrl);
        return x;
    }();
    return m;
}

// Empties this thread's error queue, oldest first, joining the reasons with "; ". A second call
// straight after it gives an empty text.
std::string openssl_fouten() {
    std::string uit;
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        const char* reden = ERR_reason_error_string(e);
        if (!uit.empty()) uit += "; ";
        uit += reden ? reden : buf;
    }
    return uit;
}

bool is_ip(std::string_view naam) {
    const std::string n(naam);
    unsigned char buf[16];
    return ::inet_pton(AF_INET, n.c_str(), buf) == 1 || ::inet_pton(AF_INET6, n.c_str(), buf) == 1;
}

}  // namespace

// The BIO holds a bare pointer to sock, so a Staat must stay at one address: it is made on the
// heap and only its unique_ptr moves. SSL_free also frees the BIO; the descriptor stays open, as
// it belongs to the caller.
struct TlsKanaal::Staat {
    SocketBio sock;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    ~Staat() {
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
    }

    // The failure of the last SSL call that returned `r`.
    NetFout fout(int r) {
        // Must come before openssl_fouten: SSL_get_error looks at the error queue, and an emptied
        // queue would turn a protocol error into another kind.
        const int soort = SSL_get_error(ssl, r);
        const std::string openssl = openssl_fouten();
        if (soort == SSL_ERROR_WANT_READ || soort == SSL_ERROR_WANT_WRITE ||
            (soort == SSL_ERROR_SYSCALL && (sock.laatste_fout == EAGAIN || sock.laatste_fout == EWOULDBLOCK)))
            return net_fout_van(EAGAIN);
        if (soort == SSL_ERROR_SYSCALL && sock.laatste_fout != 0) return net_fout_van(sock.laatste_fout);
        if (soort == SSL_ERROR_SYSCALL || soort == SSL_ERROR_ZERO_RETURN)
            return {NetFoutSoort::verbroken, openssl.empty() ? "connection closed" : openssl};
        return {NetFoutSoort::verbroken, openssl.empty() ? "TLS error " + std::to_string(soort) : openssl};
    }
};

std::size_t tls_ingebouwde_wortels() { return wortels().size(); }

bool tls_servernaam_geldig(std::string_view naam) {
    if (naam.empty()) return false;
    if (is_ip(naam)) return true;
    // One final dot is dropped before the length is counted: "a.nl." is judged as "a.nl", while
    // "a.." keeps a dot and fails on its empty last label.
    if (naam.back() == '.') naam.remove_suffix(1);
    if (naam.empty() || naam.size() > 253) return false;
    std::size_t label = 0;
    // Runs one step past the end so that the last label is closed like the others. In "a-.nl" the
    // dot at i = 2 finds label = 2 and naam[1] = '-', so the name is refused. The test for label
    // == 0 comes first and keeps naam[i - 1] from being read at i = 0.
    for (std::size_t i = 0; i <= naam.size(); ++i) {
        if (i == naam.size() || naam[i] == '.') {
            if (label == 0 || label > 63 || naam[i - 1] == '-' || naam[i - label] == '-') return false;
            label = 0;
            continue;
        }
        const char c = naam[i];
        const bool goed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        if (!goed) return false;
        ++label;
    }
    return true;
}

TlsKanaal::TlsKanaal(std::unique_ptr<Staat> staat) : staat_(std::move(staat)) {}
TlsKanaal::~TlsKanaal() = default;

std::expected<std::unique_ptr<TlsKanaal>, NetFout> TlsKanaal::openen(int fd, std::string_view servernaam,
                                                                     std::string_view extra_ca) {
    ERR_clear_error();
    auto st = std::make_unique<Staat>();
    st->sock.fd = fd;
    const auto mislukt = [&](std::string tekst) {
        const std::string openssl = openssl_fouten();
        if (!openssl.empty()) tekst += (tekst.empty() ? "" : ": ") + openssl;
        return std::unexpected(NetFout{NetFoutSoort::verbroken, std::move(tekst)});
    };

    st->ctx = SSL_CTX_new(TLS_client_method());
    if (!st->ctx) return mislukt("SSL_CTX_new");
    SSL_CTX_set_min_proto_version(st->ctx, TLS1_2_VERSION);
    // A close without close_notify ends the stream like a plain socket does; the protocols on
    // top frame their own data.
    SSL_CTX_set_options(st->ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_verify(st->ctx, SSL_VERIFY_PEER, nullptr);
    X509_STORE* store = SSL_CTX_get_cert_store(st->ctx);
    for (X509* c : wortels()) X509_STORE_add_cert(store, c);
    if (!extra_ca.empty()) {
        BIO* bio = BIO_new_mem_buf(extra_ca.data(), static_cast<int>(extra_ca.size()));
        int n = 0;
        while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(store, c);
            // The store took its own reference, so this one is given up.
            X509_free(c);
            ++n;
        }
        BIO_free(bio);
        ERR_clear_error();
        if (n == 0) return mislukt("no certificate in the extra authority");
    }

    st->ssl = SSL_new(st->ctx);
    if (!st->ssl) return mislukt("SSL_new");
    BIO* bio = BIO_new(bio_methode());
    BIO_set_data(bio, &st->sock);
    // OpenSSL refuses reads and writes on a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    // Passing the same BIO for both directions hands over its single reference; from here the SSL
    // object owns it.
    SSL_set_bio(st->ssl, bio, bio);

    const std::string naam(servernaam);
    // SNI carries DNS names only, and an address is matched against the certificate's IP entries
    // instead of its DNS names. Either check must be set before SSL_connect, which applies it.
    if (is_ip(naam)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(st->ssl), naam.c_str());
    } else {
        SSL_set_tlsext_host_name(st->ssl, naam.c_str());
        // "*.example.com" may still match, "w*.example.com" may not.
        SSL_set_hostflags(st->ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(st->ssl, naam.c_str()) != 1) return mislukt("server name");
    }

    const int r = SSL_connect(st->ssl);
    if (r != 1) {
        const long controle = SSL_get_verify_result(st->ssl);
        NetFout f = st->fout(r);
        // The certificate check's result says more than the handshake's general error, so it
        // replaces the text; the kind of failure stays.
        if (controle != X509_V_OK) f.tekst = X509_verify_cert_error_string(controle);
        return std::unexpected(std::move(f));
    }
    return std::unique_ptr<TlsKanaal>(new TlsKanaal(std::move(st)));
}

std::expected<std::size_t, NetFout> TlsKanaal::lezen(char* buf, std::size_t n) {
    ERR_clear_error();
    staat_->sock.laatste_fout = 0;
    std::size_t gelezen = 0;
    const int r = SSL_read_ex(staat_->ssl, buf, n, &gelezen);
    if (r == 1) return gelezen;
    const int soort = SSL_get_error(staat_->ssl, r);
    if (soort == SSL_ERROR_ZERO_RETURN) return std::size_t{0};
    // A peer that closes the socket without close_notify: also the end of the connection.
    if (soort == SSL_ERROR_SYSCALL && staat_->sock.laatste_fout == 0) {
        ERR_clear_error();
        return std::size_t{0};
    }
    return std::unexpected(staat_->fout(r));
}

std::expected<void, NetFout> TlsKanaal::schrijven(std::string_view data) {
    // Empty data sends nothing and succeeds. After a failure part of the data may already have
    // gone out, and the error does not say how much.
    while (!data.empty()) {
        ERR_clear_error();
        staat_->sock.laatste_fout = 0;
        std::size_t geschreven = 0;
        const int r = SSL_write_ex(staat_->ssl, data.data(), data.size(), &geschreven);
        if (r != 1) return std::unexpected(staat_->fout(r));
        data.remove_prefix(geschreven);
    }
    return {};
}

}  // namespace vz
