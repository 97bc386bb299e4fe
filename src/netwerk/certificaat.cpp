/*
 * Makes the main computer's self-signed TLS certificate and reuses it from one start to the next.
 * certificaat_zeker gathers the PEM and DER files and the key from the credential store, and hands
 * them back when passen_bij_elkaar finds no mismatch. Otherwise certificaat_maken builds a fresh
 * set in memory, which is then stored piece by piece. The steps share OpenSSL's error queue, so
 * the helpers that tolerate a failure empty it; otherwise openssl_fout could report an older
 * failure as the present one.
 */
#include "netwerk/certificaat.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "kern/argumenten.h"
#include "kern/cp1252.h"
#include "platform/mappen.h"
#include "platform/schrijven.h"
#include "platform/sleutelbos.h"
#include "platform/verbinding.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// The free function is a template argument, so the deleter carries no state. F must return void:
// BIO_free, which returns an int, would not fit where BIO_free_all does.
template <class T, void (*F)(T*)>
struct Vrij {
    void operator()(T* p) const { F(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Vrij<EVP_PKEY, EVP_PKEY_free>>;
using X509p = std::unique_ptr<X509, Vrij<X509, X509_free>>;
using Biop = std::unique_ptr<BIO, Vrij<BIO, BIO_free_all>>;
using X509Ext = std::unique_ptr<X509_EXTENSION, Vrij<X509_EXTENSION, X509_EXTENSION_free>>;

// OpenSSL's own text of the failure; the step's name only when OpenSSL left none.
std::string openssl_fout(std::string_view wat) {
    // ERR_get_error takes the oldest entry, the one nearest the cause; the rest is dropped so that
    // a later failure does not pick it up.
    unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return std::string(wat);
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

std::string bio_tekst(BIO* b) {
    char* p = nullptr;
    long n = BIO_get_mem_data(b, &p);
    return n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> bestand_lezen(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream b;
    b << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return b.str();
}

X509p cert_uit_pem(std::string_view pem) {
    // The BIO reads straight from the caller's bytes without copying them, so `pem` must outlive
    // it. The explicit length makes a closing zero unnecessary.
    Biop b(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    X509p x(b ? PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return x;
}

Pkey sleutel_uit_pem(std::string_view pem) {
    Biop b(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Pkey k(b ? PEM_read_bio_PrivateKey(b.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return k;
}

// Whether the three parts belong together: the key is the certificate's, and the DER file
// is the PEM certificate (the fingerprint is taken over the DER bytes, the server presents
// the PEM one). Texts that do not parse at all pass here and fail where the server starts,
// as the port message.
bool passen_bij_elkaar(const std::string& pem, const std::string& der, const std::string& sleutel) {
    X509p x = cert_uit_pem(pem);
    Pkey k = sleutel_uit_pem(sleutel);
    if (!x || !k) return true;
    bool ok = X509_check_private_key(x.get(), k.get()) == 1;
    unsigned char* buf = nullptr;
    // With `buf` null OpenSSL allocates the output itself, so it has to go back through
    // OPENSSL_free, which also accepts the null left by a failed encoding.
    int n = i2d_X509(x.get(), &buf);
    if (n <= 0 || std::string_view(reinterpret_cast<char*>(buf), static_cast<size_t>(n)) != der) ok = false;
    OPENSSL_free(buf);
    ERR_clear_error();
    return ok;
}

Uitkomst<void> schrijven(const fs::path& pad, std::string_view inhoud) { return zijbestand_schrijven(pad, inhoud); }

}  // namespace

std::string netwerk_doel(std::string_view woorden) {
    std::string doel = "VELDORIX ZEV ";
    doel += woorden;
    if (auto p = profielnaam()) doel += " (" + *p + ")";
    return doel;
}

Uitkomst<HoofdCertificaat> certificaat_maken() {
    Pkey k(EVP_EC_gen("P-256"));
    if (!k) return fout(openssl_fout("EC-sleutel maken"));
    X509p x(X509_new());
    if (!x || X509_set_version(x.get(), X509_VERSION_3) != 1) return fout(openssl_fout("certificaat maken"));

    // A random positive serial of 64 bits.
    std::unique_ptr<BIGNUM, Vrij<BIGNUM, BN_free>> serie(BN_new());
    if (!serie || BN_rand(serie.get(), 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        !BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(x.get())))
        return fout(openssl_fout("serienummer"));

    // 1975 fits UTCTime, 4096 needs GeneralizedTime; the _X509 form picks as RFC 5280 asks.
    if (ASN1_TIME_set_string_X509(X509_getm_notBefore(x.get()), "19750101000000Z") != 1 ||
        ASN1_TIME_set_string_X509(X509_getm_notAfter(x.get()), "40960101000000Z") != 1)
        return fout(openssl_fout("geldigheid"));

    X509_NAME* naam = X509_get_subject_name(x.get());
    const auto* cn = reinterpret_cast<const unsigned char*>("veldorix-hoofdcomputer");
    // The first -1 lets OpenSSL measure the text, the second appends the entry at the end. `naam`
    // stays the property of the certificate and is not freed here; setting it as issuer too is
    // what makes the certificate name itself as its own issuer.
    if (X509_NAME_add_entry_by_txt(naam, "CN", MBSTRING_ASC, cn, -1, -1, 0) != 1 ||
        X509_set_issuer_name(x.get(), naam) != 1 || X509_set_pubkey(x.get(), k.get()) != 1)
        return fout(openssl_fout("certificaatnaam"));

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x.get(), x.get(), nullptr, nullptr, 0);
    X509Ext san(X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "DNS:veldorix-hoofdcomputer"));
    if (!san || X509_add_ext(x.get(), san.get(), -1) != 1) return fout(openssl_fout("alternatieve naam"));
    // The signature covers the fields set above, so changing one after this line would make it
    // invalid. Success gives the signature's length, hence the test on zero or less.
    if (X509_sign(x.get(), k.get(), EVP_sha256()) <= 0) return fout(openssl_fout("ondertekenen"));

    HoofdCertificaat c;
    Biop b(BIO_new(BIO_s_mem()));
    if (!b || PEM_write_bio_X509(b.get(), x.get()) != 1) return fout(openssl_fout("certificaat als PEM"));
    c.pem = bio_tekst(b.get());
    Biop s(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is passed, so sleutel_uit_pem can read the text back without asking
    // for one.
    if (!s || PEM_write_bio_PrivateKey(s.get(), k.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return fout(openssl_fout("sleutel als PEM"));
    c.sleutel_pem = bio_tekst(s.get());
    unsigned char* der = nullptr;
    int n = i2d_X509(x.get(), &der);
    if (n <= 0) return fout(openssl_fout("certificaat als DER"));
    c.der.assign(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);
    c.fp = sha256(c.der);
    return c;
}

Uitkomst<HoofdCertificaat> certificaat_zeker(const fs::path& map, const Sleutelbos& bos) {
    const std::string doel = netwerk_doel("hoofdcomputer");
    auto pem = bestand_lezen(map / "hoofd-cert.pem");
    if (pem && !geldige_utf8(*pem)) pem.reset();
    auto der = bestand_lezen(map / "hoofd-cert.der");

    auto opgeslagen = sleutelbos_lezen(bos, doel);
    // A failing store is not the same as a store without the key: stopping here keeps a passing
    // failure from leading to a new certificate with another fingerprint.
    if (!opgeslagen) return fout(opgeslagen.error());
    std::optional<std::string> sleutel = *opgeslagen;
    if (!sleutel) {
        // The key of an older data folder: into the store, then the file goes.
        auto oud = bestand_lezen(map / "hoofd-key.pem");
        if (oud && geldige_utf8(*oud)) {
            // The store must have accepted the key before the file goes, or a failure in between
            // would lose it.
            if (auto b = sleutelbos_bewaren(bos, doel, *oud); !b) return fout(b.error());
            std::error_code ec;
            fs::remove(map / "hoofd-key.pem", ec);
            sleutel = std::move(*oud);
        }
    }

    if (pem && der && sleutel && passen_bij_elkaar(*pem, *der, *sleutel)) {
        HoofdCertificaat c{std::move(*pem), std::move(*der), std::move(*sleutel), {}};
        c.fp = sha256(c.der);
        return c;
    }

    // Reached when a part is missing or does not match. The new certificate has a new fingerprint,
    // so workstations that know the old one no longer recognise this computer.
    auto nieuw = certificaat_maken();
    if (!nieuw) return nieuw;
    if (int e = mappen_maken(map)) return fout(schrijffout_reden(e));
    // Stopping halfway through these writes leaves a mixed set, such as a new PEM beside the old
    // key or the old DER. passen_bij_elkaar rejects that at the next call, and a fresh set is
    // made.
    if (auto w = schrijven(map / "hoofd-cert.pem", nieuw->pem); !w) return fout(w.error());
    if (auto w = sleutelbos_bewaren(bos, doel, nieuw->sleutel_pem); !w) return fout(w.error());
    if (auto w = schrijven(map / "hoofd-cert.der", nieuw->der); !w) return fout(w.error());
    return nieuw;
}

}  // namespace vz
