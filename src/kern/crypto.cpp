/*
 * Wraps OpenSSL's digests, key derivation, authenticated encryption and random source in functions
 * that take spans. Sealing draws a nonce, encrypts, and puts the nonce in front; opening splits
 * the blob at the same place and lets the tag decide. The random functions all end in the span
 * overload of willekeurige_bytes, which picks between the system source and a replacement. That
 * replacement, its mutex and its counter are the changeable state shared between threads. Failures
 * come back as results where the return type has room for them; siphash13 and willekeur stop the
 * process instead.
 */
#include "kern/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "kern/hex.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal kCryptoFout{"Versleuteling mislukt.", "Encryption failed.", "Verschlüsselung fehlgeschlagen."};
constexpr Drietal kOntsleutelFout{"De gegevens zijn niet te ontsleutelen: verkeerde sleutel of gewijzigde gegevens.",
                                  "The data cannot be decrypted: wrong key or altered data.",
                                  "Die Daten lassen sich nicht entschlüsseln: falscher Schlüssel oder veränderte Daten."};
constexpr Drietal kGeenWillekeur{"Er is geen veilige willekeurbron beschikbaar.", "No secure random source is available.",
                                 "Es ist keine sichere Zufallsquelle verfügbar."};

// One deleter with an overload per context type, so each early return frees its context.
struct CtxVrij {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

// 1 GiB, a piece size that still fits in the int OpenSSL takes as a length (at most 2^31 - 1).
constexpr std::size_t kStuk = std::size_t{1} << 30;

// The cipher fetched from the provider once for the process: the built-in EVP_chacha20_poly1305()
// makes every init look the algorithm up again. Without the
// provider's own the built-in one stays.
const EVP_CIPHER* chacha20poly1305() {
    static EVP_CIPHER* const opgehaald = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
    return opgehaald ? opgehaald : EVP_chacha20_poly1305();
}

std::mutex bron_mutex;
// An empty function means there is no replacement. Being a local static, it is constructed on
// first use, also when that happens during the start-up of another static object. Touch it only
// while holding bron_mutex.
Willekeurbron& vervangende_bron() {
    static Willekeurbron b;
    return b;
}
// How many replacements live: without one a draw goes to the system source after this one
// load, without the lock.
std::atomic<int> vervangingen{0};

}  // namespace

Sha256 sha256(std::span<const std::uint8_t> data) {
    Sha256 uit;
    SHA256(data.data(), data.size(), uit.data());
    return uit;
}

Sha256 hmac_sha256(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> data) {
    // The data pointer of an empty span may be null, so an empty key is passed as a real address
    // with length 0.
    static const std::uint8_t leeg = 0;
    Sha256 uit{};
    unsigned int n = 0;
    HMAC(EVP_sha256(), sleutel.empty() ? &leeg : sleutel.data(), static_cast<int>(sleutel.size()),
         data.data(), data.size(), uit.data(), &n);
    return uit;
}

bool gelijk_constante_tijd(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // Only the contents are compared in constant time; a difference in length returns at once.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool hmac_sha256_controleren(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> tag) {
    Sha256 juist = hmac_sha256(sleutel, data);
    // The full 32-byte tag is required: a shortened one, say its first 16 bytes, fails on length.
    return gelijk_constante_tijd(juist, tag);
}

Bytes pbkdf2_sha256(std::string_view wachtwoord, std::span<const std::uint8_t> zout, std::uint32_t rondes,
                    std::size_t lengte) {
    Bytes uit(lengte);
    if (lengte == 0) return uit;
    static const std::uint8_t leeg = 0;
    PKCS5_PBKDF2_HMAC(wachtwoord.data(), static_cast<int>(wachtwoord.size()), zout.empty() ? &leeg : zout.data(),
                      static_cast<int>(zout.size()), static_cast<int>(rondes ? rondes : 1), EVP_sha256(),
                      static_cast<int>(lengte), uit.data());
    return uit;
}

Uitkomst<Bytes> chacha20poly1305_versleutelen(std::span<const std::uint8_t> sleutel,
                                              std::span<const std::uint8_t> nonce,
                                              std::span<const std::uint8_t> klaartekst,
                                              std::span<const std::uint8_t> extra) {
    // OpenSSL gets bare pointers and reads 32 key bytes and 12 nonce bytes whatever the spans
    // hold, so the lengths must be checked before the init.
    if (sleutel.size() != CHACHA_SLEUTEL || nonce.size() != CHACHA_NONCE) return fout(std::string(tekst(kCryptoFout)));
    std::unique_ptr<EVP_CIPHER_CTX, CtxVrij> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fout(std::string(tekst(kCryptoFout)));
    // The ciphertext is as long as the plaintext, so 100 bytes need room for 116 with the tag.
    Bytes uit(klaartekst.size() + CHACHA_TAG);
    int n = 0;
    bool ok = EVP_EncryptInit_ex(ctx.get(), chacha20poly1305(), nullptr, sleutel.data(), nonce.data()) == 1;
    // A null output pointer tells OpenSSL that these bytes are authenticated but not encrypted.
    // They must go in before the first piece of the message, and decryption must feed them the
    // same way.
    if (ok && !extra.empty())
        ok = EVP_EncryptUpdate(ctx.get(), nullptr, &n, extra.data(), static_cast<int>(extra.size())) == 1;
    std::size_t geschreven = 0;
    // OpenSSL counts in int: feed large inputs in pieces.
    for (std::size_t pos = 0; ok && pos < klaartekst.size(); pos += kStuk) {
        std::size_t stuk = std::min(kStuk, klaartekst.size() - pos);
        ok = EVP_EncryptUpdate(ctx.get(), uit.data() + geschreven, &n, klaartekst.data() + pos, static_cast<int>(stuk)) == 1;
        geschreven += static_cast<std::size_t>(n);
    }
    // Writes no more ciphertext for this cipher but completes the tag, which can be fetched only
    // after this call.
    if (ok) ok = EVP_EncryptFinal_ex(ctx.get(), uit.data() + geschreven, &n) == 1;
    if (ok)
        ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, CHACHA_TAG, uit.data() + klaartekst.size()) == 1;
    if (!ok) return fout(std::string(tekst(kCryptoFout)));
    return uit;
}

Uitkomst<Bytes> chacha20poly1305_ontsleutelen(std::span<const std::uint8_t> sleutel,
                                              std::span<const std::uint8_t> nonce,
                                              std::span<const std::uint8_t> versleuteld_met_tag,
                                              std::span<const std::uint8_t> extra) {
    // The size check also protects the subtraction below, which would wrap around for a blob
    // shorter than the tag.
    if (sleutel.size() != CHACHA_SLEUTEL || nonce.size() != CHACHA_NONCE ||
        versleuteld_met_tag.size() < CHACHA_TAG)
        return fout(std::string(tekst(kOntsleutelFout)));
    std::size_t lengte = versleuteld_met_tag.size() - CHACHA_TAG;
    std::unique_ptr<EVP_CIPHER_CTX, CtxVrij> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fout(std::string(tekst(kCryptoFout)));
    Bytes uit(lengte);
    int n = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), chacha20poly1305(), nullptr, sleutel.data(), nonce.data()) == 1;
    if (ok && !extra.empty())
        ok = EVP_DecryptUpdate(ctx.get(), nullptr, &n, extra.data(), static_cast<int>(extra.size())) == 1;
    std::size_t gelezen = 0;
    for (std::size_t pos = 0; ok && pos < lengte; pos += kStuk) {
        std::size_t stuk = std::min(kStuk, lengte - pos);
        ok = EVP_DecryptUpdate(ctx.get(), uit.data() + gelezen, &n, versleuteld_met_tag.data() + pos,
                               static_cast<int>(stuk)) == 1;
        gelezen += static_cast<std::size_t>(n);
    }
    if (ok) {
        // OpenSSL takes the expected tag through a non-const pointer; give it a copy.
        std::array<std::uint8_t, CHACHA_TAG> tag;
        std::copy(versleuteld_met_tag.begin() + lengte, versleuteld_met_tag.end(), tag.begin());
        // The expected tag has to be set before the final call, because that call does the
        // comparison.
        ok = EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, CHACHA_TAG, tag.data()) == 1;
    }
    if (ok) ok = EVP_DecryptFinal_ex(ctx.get(), uit.data() + gelezen, &n) == 1;
    // By now the buffer may hold plaintext whose tag did not verify. It is wiped and never reaches
    // the caller.
    if (!ok) {
        OPENSSL_cleanse(uit.data(), uit.size());
        return fout(std::string(tekst(kOntsleutelFout)));
    }
    return uit;
}

Uitkomst<Bytes> versleutelen(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> extra,
                             std::span<const std::uint8_t> bericht) {
    std::array<std::uint8_t, CHACHA_NONCE> nonce{};
    // A nonce must not be used twice under one key, so each call draws a new one. It is not secret
    // and travels in front of the ciphertext: a message of 100 bytes becomes a blob of 12 + 100 +
    // 16 = 128.
    if (!willekeurige_bytes(std::span<std::uint8_t>(nonce))) return fout("geen willekeur beschikbaar");
    auto dicht = chacha20poly1305_versleutelen(sleutel, nonce, bericht, extra);
    if (!dicht) return fout("versleutelen");
    Bytes uit;
    uit.reserve(CHACHA_NONCE + dicht->size());
    uit.insert(uit.end(), nonce.begin(), nonce.end());
    uit.insert(uit.end(), dicht->begin(), dicht->end());
    return uit;
}

std::optional<Bytes> ontsleutelen(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> extra,
                                  std::span<const std::uint8_t> verzegeld) {
    // Taking the first 12 bytes of a shorter span would be undefined. A blob of exactly 28 bytes
    // passes and, if its tag verifies, opens to an empty message.
    if (verzegeld.size() < CHACHA_NONCE + CHACHA_TAG) return std::nullopt;
    auto open = chacha20poly1305_ontsleutelen(sleutel, verzegeld.first(CHACHA_NONCE), verzegeld.subspan(CHACHA_NONCE),
                                              extra);
    if (!open) return std::nullopt;
    return std::move(*open);
}

std::uint64_t siphash13(std::span<const std::uint8_t> data) {
    // Fetching the algorithm is the costly part; do it once for the process.
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    static const std::uint8_t sleutel[16] = {};
    if (!mac) {
        std::fputs("SipHash ontbreekt in OpenSSL\n", stderr);
        std::abort();
    }
    // The parameter list stores the addresses of these three variables, so they must stay alive
    // until the init has read them. They have to be given explicitly, as OpenSSL's own defaults
    // are 2 and 4 rounds.
    unsigned int grootte = 8, c = 1, d = 3;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &grootte),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c),
        OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d),
        OSSL_PARAM_construct_end(),
    };
    std::unique_ptr<EVP_MAC_CTX, CtxVrij> ctx(EVP_MAC_CTX_new(mac));
    std::uint8_t uit[8] = {};
    size_t n = 0;
    // The return type has no room for a failure, and a made-up number would pass for a real hash,
    // so any failed step ends the process.
    if (!ctx || EVP_MAC_init(ctx.get(), sleutel, sizeof sleutel, params) != 1 ||
        EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_MAC_final(ctx.get(), uit, &n, sizeof uit) != 1 || n != 8) {
        std::fputs("SipHash mislukt\n", stderr);
        std::abort();
    }
    std::uint64_t v = 0;
    // Starts at the last byte so that uit[0] ends up lowest: the bytes 00 01 followed by six zeros
    // give 256.
    for (int i = 7; i >= 0; --i) v = (v << 8) | uit[i];
    return v;
}

Uitkomst<void> willekeurige_bytes(std::span<std::uint8_t> uit) {
    // Asking for nothing succeeds without consulting a source, even a replacement that would fail.
    if (uit.empty()) return gelukt();
    if (vervangingen.load(std::memory_order_acquire) > 0) {
        std::lock_guard slot(bron_mutex);
        // Looked at again under the lock, since the replacement may have gone after the counter
        // was read; an empty one falls through to the system source. The lock stays held while the
        // replacement runs, so it is called by one thread at a time and must not itself draw from
        // here, which would deadlock.
        if (auto& b = vervangende_bron()) {
            if (!b(uit)) return fout(std::string(tekst(kGeenWillekeur)));
            return gelukt();
        }
    }
    if (RAND_bytes(uit.data(), static_cast<int>(uit.size())) != 1) return fout(std::string(tekst(kGeenWillekeur)));
    return gelukt();
}

Uitkomst<Bytes> willekeurige_bytes(std::size_t n) {
    Bytes uit(n);
    auto r = willekeurige_bytes(std::span<std::uint8_t>(uit));
    if (!r) return fout(r.error());
    return uit;
}

std::string willekeur(std::size_t n) {
    auto b = willekeurige_bytes(n);
    // A string cannot signal failure, and an empty or predictable one could end up in use as a
    // secret, so the process stops.
    if (!b) {
        std::fputs("geen willekeur beschikbaar\n", stderr);
        std::abort();
    }
    return hex_kleine_letters(*b);
}

WillekeurVervangen::WillekeurVervangen(Willekeurbron bron) {
    std::lock_guard slot(bron_mutex);
    vorige_ = std::move(vervangende_bron());
    vervangende_bron() = std::move(bron);
    // Raised after the source is in place and still under the lock. A thread that sees the new
    // count then waits for the mutex and finds the source installed.
    vervangingen.fetch_add(1, std::memory_order_release);
}

// Nested objects must be destroyed in reverse order of creation, because each one puts back what
// it found. Taking the lock also waits for a draw still running in this object's source before
// that source is dropped.
WillekeurVervangen::~WillekeurVervangen() {
    std::lock_guard slot(bron_mutex);
    vervangende_bron() = std::move(vorige_);
    vervangingen.fetch_sub(1, std::memory_order_release);
}

}  // namespace vz
