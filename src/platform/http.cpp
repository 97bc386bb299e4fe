#include "platform/http.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <thread>
#include <utility>

#include "kern/taal.h"

namespace vz {

// The idle handle keeps its connection in libcurl's connection cache; a request takes the
// handle out while it runs and puts it back afterwards.
class HttpVerbindingHouder {
public:
    ~HttpVerbindingHouder() {
        if (handvat_) curl_easy_cleanup(handvat_);
    }
    CURL* nemen() {
        std::lock_guard l(slot_);
        return std::exchange(handvat_, nullptr);
    }
    // False when another handle was put back first: the caller closes its own.
    bool teruggeven(CURL* c) {
        std::lock_guard l(slot_);
        if (handvat_) return false;
        handvat_ = c;
        return true;
    }

private:
    std::mutex slot_;
    CURL* handvat_ = nullptr;
};

std::shared_ptr<HttpVerbindingHouder> http_verbinding_houder() { return std::make_shared<HttpVerbindingHouder>(); }

namespace {

using namespace std::chrono;

constexpr Drietal ADRES_GEWEIGERD{
    "Het adres {u} is niet toegestaan: alleen https, of http naar deze computer.",
    "The address {u} is not allowed: only https, or http to this computer.",
    "Die Adresse {u} ist nicht erlaubt: nur https oder http zu diesem Computer."};
constexpr Drietal DOORVERWIJZING_GEWEIGERD{
    "{u} verwijst door naar {n}; met een sleutel volgt het programma dat niet.",
    "{u} redirects to {n}; the program does not follow that with a key.",
    "{u} leitet auf {n} weiter; mit einem Schlüssel folgt das Programm dem nicht."};
constexpr Drietal TE_VEEL_DOORVERWIJZINGEN{"{u} verwijst te vaak door.", "{u} redirects too often.",
                                           "{u} leitet zu oft weiter."};
constexpr Drietal TE_GROOT{"Het antwoord van {u} is groter dan {n} bytes en is afgebroken.",
                           "The answer from {u} is larger than {n} bytes and was aborted.",
                           "Die Antwort von {u} ist größer als {n} Bytes und wurde abgebrochen."};
constexpr Drietal TIJD_OM{"{u} antwoordde niet op tijd.", "{u} did not answer in time.",
                          "{u} hat nicht rechtzeitig geantwortet."};
constexpr Drietal NIET_TE_VERTROUWEN{"De beveiligde verbinding met {u} is niet te vertrouwen: {e}",
                                     "The secure connection with {u} cannot be trusted: {e}",
                                     "Der sicheren Verbindung mit {u} kann nicht vertraut werden: {e}"};
constexpr Drietal GEEN_VERBINDING{"Geen verbinding met {u}: {e}", "No connection with {u}: {e}",
                                  "Keine Verbindung mit {u}: {e}"};

struct CurlWeg {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
    void operator()(char* t) const { curl_free(t); }
};
using Handvat = std::unique_ptr<CURL, CurlWeg>;
using Regels = std::unique_ptr<curl_slist, CurlWeg>;
using UrlHandvat = std::unique_ptr<CURLU, CurlWeg>;
using CurlTekst = std::unique_ptr<char, CurlWeg>;

// Once per process; a magic static is thread-safe, and no other code calls libcurl.
bool curl_klaar() {
    static const bool klaar = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return klaar;
}

bool gelijk_zonder_hoofdletters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The parts of an address that decide where it goes. Messages name the origin alone: the
// path or query may hold a key.
struct Adres {
    std::string schema, host;
    long poort = 0;
    std::string oorsprong() const { return schema + "://" + host + ":" + std::to_string(poort); }
    bool zelfde_oorsprong(const Adres& a) const {
        return schema == a.schema && poort == a.poort && gelijk_zonder_hoofdletters(host, a.host);
    }
};

std::optional<std::string> deel(CURLU* u, CURLUPart d, unsigned vlaggen = 0) {
    char* t = nullptr;
    if (curl_url_get(u, d, &t, vlaggen) != CURLUE_OK || !t) return std::nullopt;
    CurlTekst houder(t);
    return std::string(t);
}

// The address when this client may ask it, else none. Only parses: nothing is resolved.
std::optional<Adres> adres_lezen(std::string_view url) {
    UrlHandvat u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto schema = deel(u.get(), CURLUPART_SCHEME);
    auto host = deel(u.get(), CURLUPART_HOST);
    auto poort = deel(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!schema || !host || !poort) return std::nullopt;
    Adres a{*schema, *host, std::atol(poort->c_str())};
    if (a.schema == "https") return a;
    if (a.schema == "http") {
        for (std::string_view eigen : {"127.0.0.1", "[::1]", "localhost"})
            if (gelijk_zonder_hoofdletters(a.host, eigen)) return a;
    }
    return std::nullopt;
}

// The address for a message: its origin when it parses, else nothing of it.
std::string getoond(std::string_view url) {
    UrlHandvat u(curl_url());
    if (u && curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        auto schema = deel(u.get(), CURLUPART_SCHEME);
        auto host = deel(u.get(), CURLUPART_HOST);
        if (schema && host) return *schema + "://" + *host;
    }
    return "?";
}

struct Ontvangst {
    HttpAntwoord* antwoord;
    std::size_t max;
    bool afkappen = false;
    bool te_groot = false;
    bool afgekapt = false;
};

size_t inhoud_ontvangen(char* p, size_t grootte, size_t n, void* doel) {
    auto* o = static_cast<Ontvangst*>(doel);
    size_t stuk = grootte * n;
    if (o->antwoord->inhoud.size() + stuk > o->max) {
        if (o->afkappen) {
            o->antwoord->inhoud.append(p, o->max - o->antwoord->inhoud.size());
            o->afgekapt = true;
        } else {
            o->te_groot = true;
        }
        return 0;  // libcurl stops with a write error
    }
    o->antwoord->inhoud.append(p, stuk);
    return stuk;
}

size_t kop_ontvangen(char* p, size_t grootte, size_t n, void* doel) {
    auto* a = static_cast<HttpAntwoord*>(doel);
    std::string_view regel(p, grootte * n);
    while (!regel.empty() && (regel.back() == '\n' || regel.back() == '\r')) regel.remove_suffix(1);
    if (regel.starts_with("HTTP/")) {
        a->koppen.clear();  // a new response (after 100 Continue, or a proxy's CONNECT)
    } else if (auto dp = regel.find(':'); dp != std::string_view::npos) {
        std::string_view waarde = regel.substr(dp + 1);
        while (!waarde.empty() && (waarde.front() == ' ' || waarde.front() == '\t')) waarde.remove_prefix(1);
        a->koppen.emplace_back(std::string(regel.substr(0, dp)), std::string(waarde));
    }
    return grootte * n;
}

bool is_doorverwijzing(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The pin's check of one request, run by OpenSSL in place of the chain check.
struct PinControle {
    CertificaatPin* pin;
    bool ander = false;
};

int pin_controleren(X509_STORE_CTX* ctx, void* arg) {
    auto* p = static_cast<PinControle*>(arg);
    X509* blad = X509_STORE_CTX_get0_cert(ctx);
    unsigned char* der = nullptr;
    int n = blad ? i2d_X509(blad, &der) : -1;
    if (n <= 0) {
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_UNSPECIFIED);
        return 0;
    }
    CertificaatPin::Vingerafdruk v{};
    SHA256(der, static_cast<size_t>(n), v.data());
    OPENSSL_free(der);
    p->pin->gezien_zetten(v);
    const auto& fp = p->pin->fp();
    if (!fp || CRYPTO_memcmp(v.data(), fp->data(), v.size()) == 0) return 1;
    p->ander = true;
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_CERT_REJECTED);
    return 0;
}

CURLcode pin_installeren(CURL*, void* ssl_ctx, void* arg) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(ssl_ctx), pin_controleren, arg);
    return CURLE_OK;
}

HttpMislukking soort_van(CURL* c, CURLcode r, const std::string& url) {
    switch (r) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
            return HttpMislukking::geen_verbinding;
        case CURLE_OPERATION_TIMEDOUT: {
            // A time-out before the connection (TLS included) stood is no connection made.
            curl_off_t t = 0;
            bool tls = url.starts_with("https:");
            curl_easy_getinfo(c, tls ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &t);
            return t == 0 ? HttpMislukking::geen_verbinding : HttpMislukking::tijd_om;
        }
        default:
            return HttpMislukking::anders;
    }
}

// Whether the server let go of the connection in its TLS handshake, before a byte of the
// request went out: then nothing reached it, and asking again is safe for any method.
bool in_handdruk_losgelaten(CURL* c, CURLcode r, const std::string& url) {
    if (!url.starts_with("https:")) return false;
    if (r != CURLE_SSL_CONNECT_ERROR && r != CURLE_RECV_ERROR && r != CURLE_SEND_ERROR) return false;
    curl_off_t tls = 0;
    long verstuurd = 0;
    curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &tls);
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &verstuurd);
    return tls == 0 && verstuurd == 0;
}

struct Stap {
    HttpAntwoord antwoord;
    std::string volgende;  // the Location, resolved; empty when none
};

Uitkomst<Stap> een_verzoek(const HttpVerzoek& v, const std::string& url, const std::string& methode,
                           const std::string* inhoud, milliseconds over, HttpMislukking& waarom,
                           bool& losgelaten) {
    waarom = HttpMislukking::anders;
    losgelaten = false;
    CURL* hergebruikt = v.houder ? v.houder->nemen() : nullptr;
    if (hergebruikt) curl_easy_reset(hergebruikt);  // keeps the connection, drops the options
    Handvat h(hergebruikt ? hergebruikt : curl_easy_init());
    if (!h) return fout(tekst_format(GEEN_VERBINDING, {{"u", getoond(url)}, {"e", "curl_easy_init"}}), Foutsoort::buitendienst);
    CURL* c = h.get();
    struct Terug {
        const HttpVerzoek& v;
        Handvat& h;
        ~Terug() {
            if (v.houder && h && v.houder->teruggeven(h.get())) (void)h.release();
        }
    } terug{v, h};
    PinControle pin{v.certificaat_pin.get()};
    Stap stap;
    Ontvangst ontvangst{&stap.antwoord, v.max_antwoord, v.afkappen};
    char foutbuffer[CURL_ERROR_SIZE] = {};

    Regels koppen;
    bool verwacht = false;
    for (const auto& [naam, waarde] : v.koppen) {
        std::string regel = waarde.empty() ? naam + ";" : naam + ": " + waarde;
        if (gelijk_zonder_hoofdletters(naam, "Expect")) verwacht = true;
        curl_slist* nieuw = curl_slist_append(koppen.get(), regel.c_str());
        if (!nieuw)
            return fout(tekst_format(GEEN_VERBINDING, {{"u", getoond(url)}, {"e", "curl_slist_append"}}),
                        Foutsoort::buitendienst);
        (void)koppen.release();
        koppen.reset(nieuw);
    }
    if (!verwacht) {
        // No "Expect: 100-continue" wait before a larger body.
        curl_slist* nieuw = curl_slist_append(koppen.get(), "Expect:");
        if (nieuw) {
            (void)koppen.release();
            koppen.reset(nieuw);
        }
    }

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // followed in http_verzoek, each one checked
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, foutbuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(v.verbinden, over).count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(over.count()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, koppen.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, inhoud_ontvangen);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ontvangst);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, kop_ontvangen);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &stap.antwoord);
    if (!v.afkappen) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(v.max_antwoord));
    if (v.certificaat_pin) {
        // The chain check is replaced by the pin's; a resumed session would skip it.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        // No authority is asked: loading the system's bundle would cost every connection
        // tens of milliseconds for nothing.
        curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, pin_installeren);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &pin);
    } else if (!v.pin.empty()) {
        // The agreed key is the trust: a self-signed certificate names no authority and
        // need not name the address it is reached at.
        curl_easy_setopt(c, CURLOPT_PINNEDPUBLICKEY, v.pin.c_str());
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    } else {
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!v.ca_pem.empty()) {
            curl_blob blob{const_cast<char*>(v.ca_pem.data()), v.ca_pem.size(), CURL_BLOB_COPY};
            curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
        }
    }
    if (methode == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else if (methode == "GET" && !inhoud) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        if (methode != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, methode.c_str());
        if (inhoud) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(inhoud->size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, inhoud->data());
        }
    }

    CURLcode r = curl_easy_perform(c);
    if (r == CURLE_WRITE_ERROR && ontvangst.afgekapt) r = CURLE_OK;  // cut where the caller asked
    if (r != CURLE_OK) {
        std::string u = getoond(url);
        std::string e = foutbuffer[0] ? foutbuffer : curl_easy_strerror(r);
        waarom = soort_van(c, r, url);
        constexpr auto B = Foutsoort::buitendienst;
        losgelaten = !pin.ander && in_handdruk_losgelaten(c, r, url);
        if (pin.ander) {
            waarom = HttpMislukking::ander_certificaat;
            return fout(tekst_format(NIET_TE_VERTROUWEN, {{"u", u}, {"e", std::string(ANDER_CERTIFICAAT)}}), B);
        }
        if (ontvangst.te_groot || r == CURLE_FILESIZE_EXCEEDED)
            return fout(tekst_format(TE_GROOT, {{"u", u}, {"n", std::to_string(v.max_antwoord)}}), B);
        if (r == CURLE_OPERATION_TIMEDOUT) return fout(tekst_format(TIJD_OM, {{"u", u}}), B);
        if (r == CURLE_PEER_FAILED_VERIFICATION || r == CURLE_SSL_PINNEDPUBKEYNOTMATCH ||
            r == CURLE_SSL_CACERT_BADFILE || r == CURLE_SSL_CONNECT_ERROR)
            return fout(tekst_format(NIET_TE_VERTROUWEN, {{"u", u}, {"e", e}}), B);
        return fout(tekst_format(GEEN_VERBINDING, {{"u", u}, {"e", e}}), B);
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &stap.antwoord.status);
    char* naar = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &naar) == CURLE_OK && naar) stap.volgende = naar;
    return stap;
}

}  // namespace

std::optional<std::string> HttpAntwoord::kop(std::string_view naam) const {
    for (const auto& [n, w] : koppen)
        if (gelijk_zonder_hoofdletters(n, naam)) return w;
    return std::nullopt;
}

bool http_adres_toegestaan(std::string_view url) { return adres_lezen(url).has_value(); }

Uitkomst<HttpAntwoord> http_verzoek(const HttpVerzoek& v) { return http_verzoek(v, nullptr); }

Uitkomst<HttpAntwoord> http_verzoek(const HttpVerzoek& v, HttpMislukking* waarom) {
    HttpMislukking soort = HttpMislukking::adres;
    // Refused here by the address rules: geweigerd; no answer or a bad one: buitendienst.
    auto mislukt = [&](Fout f) -> Uitkomst<HttpAntwoord> {
        if (waarom) *waarom = soort;
        return fout(std::move(f));
    };
    auto adres = adres_lezen(v.url);
    if (!adres) return mislukt(tekst_format(ADRES_GEWEIGERD, {{"u", getoond(v.url)}}));
    if (!curl_klaar())
        return mislukt(Fout(tekst_format(GEEN_VERBINDING, {{"u", getoond(v.url)}, {"e", "curl_global_init"}}),
                            Foutsoort::buitendienst));
    bool geheim = v.draagt_geheim || std::ranges::any_of(v.koppen, [](const auto& k) {
                      return gelijk_zonder_hoofdletters(k.first, "Authorization");
                  });
    std::string url = v.url, methode = v.methode;
    bool met_inhoud = !v.inhoud.empty() || methode == "POST" || methode == "PUT" || methode == "PATCH";
    const auto einde = steady_clock::now() + v.totaal;
    // More connections for a handshake the server let go of: a few, the first at once, the
    // next after a pause that grows, so that they do not all meet the same burst of others.
    constexpr int NOG_EENS = 3;
    constexpr milliseconds NOG_EENS_PAUZE{25};
    int nog_eens = 0;
    for (int sprong = 0;; ++sprong) {
        auto over = duration_cast<milliseconds>(einde - steady_clock::now());
        if (over.count() <= 0) {
            soort = HttpMislukking::tijd_om;
            return mislukt(Fout(tekst_format(TIJD_OM, {{"u", getoond(url)}}), Foutsoort::buitendienst));
        }
        soort = HttpMislukking::anders;
        bool losgelaten = false;
        auto stap = een_verzoek(v, url, methode, met_inhoud ? &v.inhoud : nullptr, over, soort, losgelaten);
        if (!stap && losgelaten && nog_eens < NOG_EENS &&
            steady_clock::now() + nog_eens * NOG_EENS_PAUZE < einde) {
            // A server that cannot yet tell this connection from a flood of others from the
            // same address may let go of it in its handshake, before it could show who it is;
            // a next one finds its place.
            std::this_thread::sleep_for(nog_eens * NOG_EENS_PAUZE);
            ++nog_eens;
            --sprong;
            continue;
        }
        if (!stap) return mislukt(stap.error());
        soort = HttpMislukking::adres;
        if (!is_doorverwijzing(stap->antwoord.status) || stap->volgende.empty() || v.max_doorverwijzingen <= 0)
            return std::move(stap->antwoord);
        if (sprong >= v.max_doorverwijzingen)
            return mislukt(Fout(tekst_format(TE_VEEL_DOORVERWIJZINGEN, {{"u", getoond(v.url)}}), Foutsoort::buitendienst));
        auto nieuw = adres_lezen(stap->volgende);
        if (!nieuw) return mislukt(tekst_format(ADRES_GEWEIGERD, {{"u", getoond(stap->volgende)}}));
        if (geheim && !nieuw->zelfde_oorsprong(*adres))
            return mislukt(tekst_format(DOORVERWIJZING_GEWEIGERD, {{"u", getoond(url)}, {"n", getoond(stap->volgende)}}));
        long s = stap->antwoord.status;
        // As browsers do: 303 asks with GET; 301 and 302 turn a POST into a GET; 307 and
        // 308 repeat the request as it was.
        if ((s == 303 && methode != "HEAD") || ((s == 301 || s == 302) && methode == "POST")) {
            methode = "GET";
            met_inhoud = false;
        }
        url = std::move(stap->volgende);
    }
}

}  // namespace vz
