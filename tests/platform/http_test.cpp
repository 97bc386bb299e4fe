// The HTTP client against real servers on 127.0.0.1: plain HTTP for the round trips,
// limits and redirects, and HTTPS with a self-signed certificate made here for the trust
// rules. A proxy variable pointing at the test server proves that a refused address is
// never asked of anyone.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/http.h"
#include "tools/lusdienst.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Proxy variables of the machine running the tests would send loopback requests elsewhere.
class ZonderProxy {
public:
    // Each value is copied into oud_ before unsetenv, because the pointer from getenv belongs to
    // the environment and need not outlive the change. A variable set to an empty string is also
    // saved, since getenv returns null only when the name is absent.
    ZonderProxy() {
        for (const char* n : NAMEN) {
            if (const char* w = std::getenv(n)) oud_.emplace_back(n, w);
            ::unsetenv(n);
        }
    }
    // Clearing the names first also removes a variable that a test set itself and that did not
    // exist before; the loop after it puts back only what was saved.
    ~ZonderProxy() {
        for (const char* n : NAMEN) ::unsetenv(n);
        for (auto& [n, w] : oud_) ::setenv(n, w.c_str(), 1);
    }

private:
    // curl reads the plain HTTP proxy from the lower-case name only, which is why http_proxy has
    // no upper-case twin here while the others do.
    static constexpr const char* NAMEN[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                            "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    std::vector<std::pair<const char*, std::string>> oud_;
};

// A server on its own thread, stopped when the test ends.
template <class S>
struct Draaiend {
    // Held by reference, so the server must outlive this object. The tests get that by declaring
    // the Draaiend after the server: locals are destroyed in reverse order.
    S& server;
    std::thread draad;  // before the port: the start fills it
    int poort;
    explicit Draaiend(S& s) : server(s), poort(vz::test::lus_starten(s, draad)) {}
    // The order matters: join returns only once the listening loop has ended, and stop is what
    // ends it. Without the join, destroying a running std::thread would terminate the process.
    ~Draaiend() {
        server.stop();
        draad.join();
    }
    std::string url(const std::string& host, const std::string& pad, const char* schema = "http") const {
        return std::string(schema) + "://" + host + ":" + std::to_string(poort) + pad;
    }
};

class HttpTest : public ::testing::Test {
protected:
    // As a fixture member it is in force before the test body starts and restores the environment
    // after the body's locals, including any Draaiend, are gone.
    ZonderProxy zonder_proxy;
    httplib::Server server;
    // Raised on the server's threads and read on the test's thread, hence atomic.
    std::atomic<int> aanvragen{0};
    std::string laatste_autorisatie;

    void SetUp() override {
        // This runs before a route is looked up, so redirect hops and paths without a route count
        // too. Unhandled lets the normal routing go on.
        server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++aanvragen;  // before the answer leaves, so a count read after a call is complete
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.Get("/echo", [this](const httplib::Request& q, httplib::Response& r) {
            // get_header_value gives an empty string when the header is missing, so after a visit
            // here "" means "asked without a key". A test can preset another value to tell that
            // apart from "never asked".
            laatste_autorisatie = q.get_header_value("Authorization");
            r.set_header("X-Proef", "ja");
            r.set_content("hallo", "text/plain");
        });
        // Content type and body come back joined by "|", so one comparison checks both, and status
        // 201 shows that the POST route answered rather than the GET one.
        server.Post("/echo", [](const httplib::Request& q, httplib::Response& r) {
            r.status = 201;
            r.set_content(q.get_header_value("Content-Type") + "|" + q.body, "text/plain");
        });
        server.Get("/traag", [](const httplib::Request&, httplib::Response& r) {
            // Longer than both the 300 ms the client gets and the 900 ms the test allows, so a
            // client that waited for this answer would fail the time check.
            std::this_thread::sleep_for(1s);
            r.set_content("laat", "text/plain");
        });
        server.Get("/groot", [](const httplib::Request&, httplib::Response& r) {
            // set_content announces the length in Content-Length, so a client can know the size
            // before it reads any of the body.
            r.set_content(std::string(100000, 'x'), "text/plain");
        });
        server.Get("/groot-in-stukken", [](const httplib::Request&, httplib::Response& r) {
            // Chunked encoding announces no total. The provider is called again and again with the
            // number of bytes sent so far: ten pieces of 10000, and at 100000 it calls done. A
            // failed write returns false and ends the answer early, as when the client has hung
            // up.
            r.set_chunked_content_provider("text/plain", [](size_t gedaan, httplib::DataSink& sink) {
                if (gedaan >= 100000) {
                    sink.done();
                    return true;
                }
                std::string stuk(10000, 'y');
                return sink.write(stuk.data(), stuk.size());
            });
        });
        // Points at itself, so only the client's own limit on redirects ends the chain.
        server.Get("/lus", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/lus"); });
        server.Get(R"(/naar/(\w+))", [this](const httplib::Request& q, httplib::Response& r) {
            std::string host = q.matches[1] == "zelf" ? "127.0.0.1" : "localhost";
            r.set_redirect("http://" + host + ":" + std::to_string(poort) + "/echo", 302);
        });
        server.Post("/andere-methode", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/echo", 303); });
    }
    // The /naar handler builds its target from this, so a test that uses that route copies the
    // port from its Draaiend before the first request.
    int poort = 0;
};

TEST_F(HttpTest, RondgangGetEnPost) {
    Draaiend d(server);
    poort = d.poort;
    auto get = http_verzoek({.url = d.url("127.0.0.1", "/echo")});
    ASSERT_TRUE(get) << get.error();
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(get->inhoud, "hallo");
    // The server sent "X-Proef"; asking in lower case shows that header names are matched without
    // regard to case. The next check shows that a missing header is nullopt, not an empty string.
    EXPECT_EQ(get->kop("x-proef"), "ja");
    EXPECT_EQ(get->kop("X-Ontbreekt"), std::nullopt);

    std::string groot(200000, 'b');  // past curl's "Expect: 100-continue" size
    for (const std::string& inhoud : {std::string("{\"a\":1}"), groot}) {
        auto post = http_verzoek({.methode = "POST",
                                  .url = d.url("localhost", "/echo"),
                                  .koppen = {{"Content-Type", "application/json"}},
                                  .inhoud = inhoud});
        ASSERT_TRUE(post) << post.error();
        EXPECT_EQ(post->status, 201);
        EXPECT_EQ(post->inhoud, "application/json|" + inhoud);
    }
    // httplib answers HEAD from the GET route, with headers that describe "hallo" but no body. The
    // client must not wait for those five bytes.
    auto head = http_verzoek({.methode = "HEAD", .url = d.url("127.0.0.1", "/echo")});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->inhoud, "");
    auto weg = http_verzoek({.url = d.url("127.0.0.1", "/bestaat-niet")});
    ASSERT_TRUE(weg) << weg.error();  // a 404 is an answer
    EXPECT_EQ(weg->status, 404);
}

TEST_F(HttpTest, TijdEnGrootte) {
    Draaiend d(server);
    struct Geval {
        const char* pad;
        std::chrono::milliseconds totaal;
        std::size_t max;
        const char* fout;  // part of the message; nullptr: succeeds
        bool afkappen = false;
        std::size_t lengte = 100000;  // of the body read
    };
    // The limit is inclusive: 100000 bytes with a limit of 100000 succeeds without cutting. With
    // 10001 the cut falls one byte into the server's second piece, so it cannot come out right by
    // stopping on a piece boundary.
    const Geval gevallen[] = {
        {"/traag", 300ms, 1000, "antwoordde niet op tijd"},
        {"/groot", 5000ms, 10000, "groter dan 10000 bytes"},             // stopped on its length
        {"/groot-in-stukken", 5000ms, 10000, "groter dan 10000 bytes"},  // stopped while reading
        {"/groot", 5000ms, 100000, nullptr},
        // Cut where asked, both when the length is announced and while reading.
        {"/groot", 5000ms, 10000, nullptr, true, 10000},
        {"/groot-in-stukken", 5000ms, 10001, nullptr, true, 10001},
        {"/groot", 5000ms, 100000, nullptr, true, 100000},
    };
    for (const Geval& g : gevallen) {
        auto begin = std::chrono::steady_clock::now();
        auto a = http_verzoek(
            {.url = d.url("127.0.0.1", g.pad), .totaal = g.totaal, .max_antwoord = g.max, .afkappen = g.afkappen});
        if (!g.fout) {
            ASSERT_TRUE(a) << g.pad << ": " << a.error();
            EXPECT_EQ(a->status, 200);
            EXPECT_EQ(a->inhoud.size(), g.lengte) << g.pad;
            // Rows that succeed are not timed; everything below is for the rows that must fail.
            continue;
        }
        ASSERT_FALSE(a) << g.pad;
        EXPECT_NE(a.error().find(g.fout), std::string::npos) << a.error();
        EXPECT_EQ(a.error().soort, Foutsoort::buitendienst) << g.pad;
        EXPECT_EQ(a.error().find(g.pad), std::string::npos) << "the message names the origin only";
        // For /traag this proves that the client gave up by itself: the server sleeps a full
        // second, so waiting for it would take longer than 900 ms.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 900ms) << g.pad;
    }
}

// No connection at all is the outside service's failure too, and says why.
TEST_F(HttpTest, GeenVerbindingIsEenBuitendienst) {
    // A port of this computer that was free a moment ago, and that nobody listens on.
    int poort = 0;
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        // Zeroed, so sin_port is 0 and bind lets the kernel choose a free port; getsockname then
        // reads back which one. The socket never listens and is closed, so a connection to that
        // port is refused.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n), 0);
        poort = ntohs(a.sin_port);
        ::close(s);
    }
    // Starts at a value other than the expected one, so the last check passes only if http_verzoek
    // filled it in.
    HttpMislukking waarom = HttpMislukking::anders;
    auto a = http_verzoek({.url = "http://127.0.0.1:" + std::to_string(poort) + "/", .totaal = 2000ms}, &waarom);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().soort, Foutsoort::buitendienst) << a.error();
    EXPECT_EQ(waarom, HttpMislukking::geen_verbinding);
}

TEST_F(HttpTest, AdressenBuitenDezeComputerAlleenOverHttps) {
    struct Geval {
        const char* url;
        bool toegestaan;
    };
    const Geval gevallen[] = {
        {"https://example.invalid/x", true}, {"http://127.0.0.1:1/", true},  {"http://[::1]:1/", true},
        {"http://LocalHost/", true},         {"http://example.invalid/", false}, {"http://10.0.0.1/", false},
        {"http://127.0.0.2/", false},        {"http://localhost.example/", false}, {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},       {"geen adres", false},             {"", false},
    };
    for (const Geval& g : gevallen) EXPECT_EQ(http_adres_toegestaan(g.url), g.toegestaan) << g.url;

    // A proxy on this computer would see any attempt, even one that needs no name lookup.
    Draaiend d(server);
    ::setenv("http_proxy", d.url("127.0.0.1", "").c_str(), 1);
    auto a = http_verzoek({.url = "http://example.invalid/pad?sleutel=geheim"});
    ::unsetenv("http_proxy");
    ASSERT_FALSE(a);
    // The message stops at the origin: the path and the query with its "geheim" value stay out of
    // it.
    EXPECT_EQ(a.error(), "Het adres http://example.invalid is niet toegestaan: alleen https, of http naar deze computer.");
    // A refusal by the program's own rule has its own kind, apart from the buitendienst that a
    // failing server or connection gives.
    EXPECT_EQ(a.error().soort, Foutsoort::geweigerd);
    EXPECT_EQ(aanvragen.load(), 0);
}

TEST_F(HttpTest, ProxyUitDeOmgeving) {
    httplib::Server proxy;
    std::string gevraagd;
    // A proxy is asked with the whole URL as its target, so the pattern takes anything, and
    // q.target keeps the text exactly as it was sent.
    proxy.Get(R"(.*)", [&](const httplib::Request& q, httplib::Response& r) {
        gevraagd = q.target;
        r.set_content("via proxy", "text/plain");
    });
    // Declared after `proxy` and `gevraagd`, so its thread is joined before the handler's captured
    // variables disappear.
    Draaiend p(proxy);
    ::setenv("http_proxy", p.url("127.0.0.1", "").c_str(), 1);
    // The answer "via proxy" can come only from the proxy's handler, so it also shows that a
    // loopback address goes through a proxy when the variable is set.
    auto a = http_verzoek({.url = "http://localhost:1/dienst"});
    ::unsetenv("http_proxy");
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->inhoud, "via proxy");
    EXPECT_EQ(gevraagd, "http://localhost:1/dienst");
}

TEST_F(HttpTest, DoorverwijzingenMetEnZonderSleutel) {
    Draaiend d(server);
    poort = d.poort;
    struct Geval {
        const char* pad;
        const char* autorisatie;  // "" none
        bool geheim;
        long status;      // 0: refused
        const char* fout;
    };
    const Geval gevallen[] = {
        {"/naar/zelf", "Bearer t0k", false, 200, nullptr},
        {"/naar/ander", "", false, 200, nullptr},
        {"/naar/ander", "Bearer t0k", false, 0, "met een sleutel volgt het programma dat niet"},
        {"/naar/ander", "", true, 0, "met een sleutel volgt het programma dat niet"},
        {"/lus", "", false, 0, "verwijst te vaak door"},
    };
    for (const Geval& g : gevallen) {
        // "-" is a value /echo would not record for these rows, so finding it afterwards proves
        // that the second hop was never reached.
        laatste_autorisatie = "-";
        // draagt_geheim marks a request as carrying a secret where no Authorization header shows
        // it. In the fourth row that alone is enough to stop the redirect to another host.
        HttpVerzoek v{.url = d.url("127.0.0.1", g.pad), .draagt_geheim = g.geheim};
        if (*g.autorisatie) v.koppen = {{"Authorization", g.autorisatie}};
        // The counter runs on across the rows, so each row looks at the difference.
        int voor = aanvragen.load();
        auto a = http_verzoek(v);
        if (g.status) {
            ASSERT_TRUE(a) << g.pad << ": " << a.error();
            EXPECT_EQ(a->status, g.status);
            EXPECT_EQ(a->inhoud, "hallo");
            // For /naar/zelf the key must survive the hop within one origin; in the row without a
            // key both sides are empty.
            EXPECT_EQ(laatste_autorisatie, g.autorisatie) << g.pad;
        } else {
            ASSERT_FALSE(a) << g.pad;
            EXPECT_NE(a.error().find(g.fout), std::string::npos) << a.error();
        }
        // /lus is left out because the client does follow it several times before giving up. The
        // string_view compares the text; comparing the two pointers would not.
        if (g.fout && std::string_view(g.pad) != "/lus") {
            EXPECT_EQ(aanvragen.load() - voor, 1) << "only the first hop was asked";
            EXPECT_EQ(laatste_autorisatie, "-");
        }
    }
    // With a limit of 0 the redirect itself is the answer: no error, status 302 and a readable
    // Location.
    auto stil = http_verzoek({.url = d.url("127.0.0.1", "/naar/ander"), .max_doorverwijzingen = 0});
    ASSERT_TRUE(stil) << stil.error();
    EXPECT_EQ(stil->status, 302);
    EXPECT_EQ(stil->kop("Location"), d.url("localhost", "/echo"));
    auto zie = http_verzoek({.methode = "POST", .url = d.url("127.0.0.1", "/andere-methode"), .inhoud = "x"});
    ASSERT_TRUE(zie) << zie.error();
    EXPECT_EQ(zie->inhoud, "hallo");  // 303: asked again with GET
}

// ---- HTTPS ---------------------------------------------------------------------------

struct Sleutelpaar {
    // Each object generates a fresh key, so two of them have different pins. The unique_ptr owns
    // the key and frees it with EVP_PKEY_free.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> sleutel{EVP_EC_gen("P-256"), EVP_PKEY_free};

    // "sha256//" and the base64 of the SHA-256 of the DER public key.
    std::string pin() const {
        // Starting from null makes i2d_PUBKEY allocate the buffer itself, which is why it is
        // released with OPENSSL_free below.
        unsigned char* der = nullptr;
        int n = i2d_PUBKEY(sleutel.get(), &der);
        unsigned char hash[SHA256_DIGEST_LENGTH];
        SHA256(der, static_cast<size_t>(n), hash);
        OPENSSL_free(der);
        // The 32 bytes of the hash become 44 base64 characters plus a closing zero, which fits in
        // 64.
        unsigned char b64[64] = {};
        EVP_EncodeBlock(b64, hash, sizeof hash);
        return "sha256//" + std::string(reinterpret_cast<char*>(b64));
    }
};

// A self-signed certificate for 127.0.0.1 and its key, as PEM files in `map`.
std::string certificaat_maken(const Sleutelpaar& paar, const fs::path& map) {
    std::unique_ptr<X509, decltype(&X509_free)> x(X509_new(), X509_free);
    // The field counts from zero, so 2 means version 3, the version that can hold the extensions
    // added below.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 1);
    // Valid from a minute ago until an hour from now, so a small clock difference does not make it
    // "not yet valid".
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 3600);
    X509_set_pubkey(x.get(), paar.sleutel.get());
    X509_NAME* naam = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(naam, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the signature below uses the certificate's own
    // key: that is what makes it self-signed.
    X509_set_issuer_name(x.get(), naam);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x.get(), x.get(), nullptr, nullptr, 0);
    // A client that connects to an IP address looks for it in the alternative names. CA:TRUE lets
    // the same certificate serve as the only authority in the last case of the trust test.
    for (auto [nid, waarde] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                               std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, waarde);
        X509_add_ext(x.get(), ext, -1);
        // X509_add_ext stores a copy, so the extension made here is still ours to free.
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(x.get(), paar.sleutel.get(), EVP_sha256());
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), x.get());
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    // The memory belongs to the BIO, so the text is copied before the BIO is freed.
    std::string pem(data, static_cast<size_t>(n));
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server loads it.
    std::ofstream(map / "cert.pem") << pem;
    FILE* f = std::fopen((map / "sleutel.pem").c_str(), "w");
    PEM_write_PrivateKey(f, paar.sleutel.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    return pem;
}

TEST(HttpsTest, EigenCertificaatAlleenMetPinOfEigenAutoriteit) {
    ZonderProxy zonder_proxy;
    // The process number keeps test runs that happen at the same time out of each other's folder.
    fs::path map = fs::temp_directory_path() / ("vz-https-" + std::to_string(::getpid()));
    fs::create_directories(map);
    Sleutelpaar paar, ander;
    std::string pem = certificaat_maken(paar, map);
    httplib::SSLServer server((map / "cert.pem").c_str(), (map / "sleutel.pem").c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& r) { r.set_content("veilig", "text/plain"); });
    {
        // The inner block stops the server before its folder is removed.
        Draaiend d(server);
        std::string url = d.url("127.0.0.1", "/", "https");
        struct Geval {
            std::string pin, ca;
            bool gelukt;
        };
        // Either the pin or the authority is enough on its own. The third row shows that a pin
        // that does not match is refused with the same message as an unknown certificate.
        const Geval gevallen[] = {
            {"", "", false},           // the system's authorities do not know it
            {paar.pin(), "", true},    // the agreed key
            {ander.pin(), "", false},  // another key
            {"", pem, true},           // the certificate as the only authority
        };
        for (const Geval& g : gevallen) {
            auto a = http_verzoek({.url = url, .pin = g.pin, .ca_pem = g.ca});
            EXPECT_EQ(a.has_value(), g.gelukt) << (a ? "" : a.error());
            if (a) {
                EXPECT_EQ(a->inhoud, "veilig");
            } else {
                EXPECT_NE(a.error().find("niet te vertrouwen"), std::string::npos) << a.error();
            }
        }
    }
    fs::remove_all(map);
}

// A TLS server of its own on 127.0.0.1, one connection at a time: it lets go of its first
// `in_handdruk` connections in their handshake (the client's first flight read, then
// closed), and answers the others, or closes them once their request has come (`na_verzoek`).
class Loslater {
public:
    std::atomic<int> verbindingen{0}, verzoeken{0};

    Loslater(const fs::path& map, int in_handdruk, bool na_verzoek)
        : ctx_(SSL_CTX_new(TLS_server_method()), SSL_CTX_free), in_handdruk_(in_handdruk), na_verzoek_(na_verzoek) {
        SSL_CTX_use_certificate_file(ctx_.get(), (map / "cert.pem").c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx_.get(), (map / "sleutel.pem").c_str(), SSL_FILETYPE_PEM);
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        poort = ntohs(a.sin_port);
        // The thread starts last, when the socket listens and all fields it reads are set. `poort`
        // is known by then as well, so a client can connect as soon as the constructor returns.
        draad_ = std::thread([this] { bedienen(); });
    }
    ~Loslater() {
        ::shutdown(fd_, SHUT_RDWR);  // ends the accept
        // The descriptor is closed only after the join; closed earlier, its number could be reused
        // while the thread still passes it to accept4.
        draad_.join();
        ::close(fd_);
    }
    int poort = 0;

private:
    void bedienen() {
        for (;;) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            // Counted before the comparison: with in_handdruk 1 the first connection (1 <= 1) is
            // dropped and the second (2) is served. With 0 none is dropped.
            if (++verbindingen <= in_handdruk_) {
                char buf[4096];
                (void)::recv(c, buf, sizeof buf, 0);
                ::close(c);
                continue;
            }
            SSL* ssl = SSL_new(ctx_.get());
            SSL_set_fd(ssl, c);
            if (SSL_accept(ssl) == 1) {
                std::string kop;
                char buf[4096];
                int n = 0;
                // The search runs over all text read so far, so an empty line split over two reads
                // is still found. Only the headers are awaited, not the body. A read of 0 or less
                // ends the loop, and the check below then counts no request.
                while (kop.find("\r\n\r\n") == std::string::npos && (n = SSL_read(ssl, buf, sizeof buf)) > 0)
                    kop.append(buf, static_cast<std::size_t>(n));
                if (kop.find("\r\n\r\n") != std::string::npos) {
                    ++verzoeken;
                    const std::string antwoord = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nja";
                    if (!na_verzoek_) (void)SSL_write(ssl, antwoord.data(), static_cast<int>(antwoord.size()));
                }
            }
            // SSL_set_fd leaves the socket with the caller, so SSL_free does not close it and it
            // gets its own close.
            SSL_free(ssl);
            ::close(c);
        }
    }
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx_;
    const int in_handdruk_;
    const bool na_verzoek_;
    int fd_ = -1;
    std::thread draad_;
};

// A server that lets go of a connection in its handshake has seen nothing of the request:
// the client makes up to three more connections, also for a POST. Once the request has gone
// out it never asks again, whatever became of the answer.
TEST(HttpsTest, EenHanddrukDieDeServerLosliet) {
    ZonderProxy zonder_proxy;
    fs::path map = fs::temp_directory_path() / ("vz-https-los-" + std::to_string(::getpid()));
    fs::create_directories(map);
    Sleutelpaar paar;
    certificaat_maken(paar, map);
    const struct {
        const char* wat;
        int in_handdruk;
        bool na_verzoek;
        bool gelukt;
        int verbindingen, verzoeken;
    } gevallen[] = {
        {"let go of once in its handshake", 1, false, true, 2, 1},
        {"let go of three times", 3, false, true, 4, 1},
        {"let go of in every handshake", 100, false, false, 4, 0},
        {"closed after its request came", 0, true, false, 1, 1},
    };
    // A new server for each row, so the counters start at 0. In the third row 4 connections are
    // the first one plus three more, and no request is ever read.
    for (const auto& g : gevallen) {
        Loslater server(map, g.in_handdruk, g.na_verzoek);
        HttpVerzoek v{.methode = "POST",
                      .url = "https://127.0.0.1:" + std::to_string(server.poort) + "/api/iets",
                      .inhoud = "{}",
                      .totaal = 10s,
                      .certificaat_pin = std::make_shared<CertificaatPin>(std::nullopt)};
        // Neither of the two outcomes expected below, so a value left untouched would show.
        HttpMislukking waarom = HttpMislukking::adres;
        auto a = http_verzoek(v, &waarom);
        EXPECT_EQ(a.has_value(), g.gelukt) << g.wat << ": " << (a ? a->inhoud : a.error());
        if (a) {
            EXPECT_EQ(a->inhoud, "ja") << g.wat;
        } else {
            // The reason tells the two failures apart: geen_verbinding while no handshake was
            // completed, anders once the request had gone out.
            EXPECT_EQ(waarom, g.na_verzoek ? HttpMislukking::anders : HttpMislukking::geen_verbinding) << g.wat;
        }
        EXPECT_EQ(server.verbindingen.load(), g.verbindingen) << g.wat;
        EXPECT_EQ(server.verzoeken.load(), g.verzoeken) << g.wat;
    }
    fs::remove_all(map);
}

}  // namespace
}  // namespace vz
