/*
 * Runs one side of the key exchange from password to shared key. `starten` draws the secret
 * scalar, stretches the password into a second one and leaves a blinded element in `uit_` for the
 * other side; `afmaken` takes the other side's message, removes the blinding and hashes the whole
 * exchange into the key. The caller must send `bericht()` and keep the object until the answer
 * arrives, because the key depends on the scalar held in it. The first call of `afmaken` uses the
 * object up, whether it succeeds or not.
 */
#include "netwerk/spake2.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

using Punt = std::array<std::uint8_t, crypto_core_ed25519_BYTES>;
using Scalar = std::array<std::uint8_t, crypto_core_ed25519_SCALARBYTES>;

static_assert(crypto_core_ed25519_BYTES == 32 && crypto_core_ed25519_SCALARBYTES == 32);
static_assert(crypto_core_ed25519_NONREDUCEDSCALARBYTES == 64);

// The python library's arbitrary elements of the seeds "M" and "N" (HKDF of the seed, the
// first y from there on the curve, times the cofactor): fixed points whose discrete
// logarithm nobody knows. The interoperability test checks them against the library.
constexpr Punt M_PUNT = {0x15, 0xcf, 0xd1, 0x8e, 0x38, 0x59, 0x52, 0x98, 0x2b, 0x6a, 0x8f,
                         0x8c, 0x78, 0x54, 0x96, 0x3b, 0x58, 0xe3, 0x43, 0x88, 0xc8, 0xe6,
                         0xda, 0xe8, 0x91, 0xdb, 0x75, 0x64, 0x81, 0xa0, 0x23, 0x12};
constexpr Punt N_PUNT = {0xf0, 0x4f, 0x2e, 0x7e, 0xb7, 0x34, 0xb2, 0xa8, 0xf8, 0xb4, 0x72,
                         0xea, 0xf9, 0xc3, 0xc6, 0x32, 0x57, 0x6a, 0xc6, 0x4a, 0xea, 0x65,
                         0x0b, 0x49, 0x6a, 0x8a, 0x20, 0xff, 0x00, 0xe5, 0x83, 0xc3};

// `sodium_init` gives 1 when the library was already started, so only a negative result is a
// failure. The static is set once, also with several threads.
bool sodium_klaar() {
    static const bool klaar = sodium_init() >= 0;
    return klaar;
}

// A big-endian number of at most 64 bytes modulo the group order, as libsodium's
// little-endian scalar.
Scalar reduceren_big_endian(std::span<const std::uint8_t> be) {
    // The reversed input fills the low bytes and the rest stays zero: 48 bytes leave the top 16
    // zero. More than 64 bytes would write past `le`.
    std::array<std::uint8_t, crypto_core_ed25519_NONREDUCEDSCALARBYTES> le{};
    std::reverse_copy(be.begin(), be.end(), le.begin());
    Scalar s;
    crypto_core_ed25519_scalar_reduce(s.data(), le.data());
    sodium_memzero(le.data(), le.size());
    return s;
}

// HKDF-SHA256 with an empty salt (that is, 32 zero bytes) and the info "SPAKE2 pw", 48
// bytes: two blocks of the expansion.
std::array<std::uint8_t, 48> wachtwoord_uitrekken(std::span<const std::uint8_t> wachtwoord) {
    static constexpr std::string_view INFO = "SPAKE2 pw";
    const std::array<std::uint8_t, 32> zout{};
    Sha256 prk = hmac_sha256(zout, wachtwoord);
    Bytes blok(INFO.begin(), INFO.end());
    blok.push_back(1);
    const Sha256 t1 = hmac_sha256(prk, blok);
    blok.assign(t1.begin(), t1.end());
    blok.insert(blok.end(), INFO.begin(), INFO.end());
    blok.push_back(2);
    const Sha256 t2 = hmac_sha256(prk, blok);
    std::array<std::uint8_t, 48> uit;
    std::copy(t1.begin(), t1.end(), uit.begin());
    // Two blocks give 64 bytes, of which 32 + 16 = 48 are used.
    std::copy_n(t2.begin(), 16, uit.begin() + 32);
    sodium_memzero(prk.data(), prk.size());
    sodium_memzero(blok.data(), blok.size());
    return uit;
}

}  // namespace

Uitkomst<Spake2> Spake2::starten(Spake2Kant kant, std::span<const std::uint8_t> wachtwoord,
                                 std::span<const std::uint8_t> id_a, std::span<const std::uint8_t> id_b) {
    if (!sodium_klaar()) return fout("spake2");
    std::array<std::uint8_t, 64> entropie;
    if (!willekeurige_bytes(entropie)) return fout("geen willekeur beschikbaar");

    Spake2 s;
    s.kant_ = kant;
    s.x_ = reduceren_big_endian(entropie);
    sodium_memzero(entropie.data(), entropie.size());
    auto rek = wachtwoord_uitrekken(wachtwoord);
    s.pw_ = reduceren_big_endian(rek);
    sodium_memzero(rek.data(), rek.size());
    s.pw_hash_ = sha256(wachtwoord);
    s.id_a_hash_ = sha256(id_a);
    s.id_b_hash_ = sha256(id_b);

    // x·G + pw·M for side A, x·G + pw·N for side B.
    Punt xg, blind, element;
    const Punt& blinding = kant == Spake2Kant::A ? M_PUNT : N_PUNT;
    // The scalars are already reduced, so they are used without clamping, which would alter bits
    // and break the cancelling of pw·M and pw·N in `afmaken`.
    if (crypto_scalarmult_ed25519_base_noclamp(xg.data(), s.x_.data()) != 0 ||
        crypto_scalarmult_ed25519_noclamp(blind.data(), s.pw_.data(), blinding.data()) != 0 ||
        crypto_core_ed25519_add(element.data(), xg.data(), blind.data()) != 0)
        return fout("spake2");
    s.uit_[0] = static_cast<std::uint8_t>(kant);
    std::copy(element.begin(), element.end(), s.uit_.begin() + 1);
    s.klaar_ = false;
    return s;
}

std::optional<Sha256> Spake2::afmaken(std::span<const std::uint8_t> inkomend) {
    if (klaar_) return std::nullopt;
    // Set before the message is checked, so a refused message uses up the exchange too and a
    // password can be tried only once per message sent.
    klaar_ = true;
    // Wipes on every return below; the key is a separate value and survives.
    struct Wisser {
        Spake2* s;
        ~Wisser() { s->wissen(); }
    } wisser{this};

    const std::uint8_t andere_kant = kant_ == Spake2Kant::A ? 'B' : 'A';
    if (inkomend.size() != SPAKE2_BERICHT || inkomend[0] != andere_kant) return std::nullopt;
    const auto element = inkomend.subspan(1);
    if (crypto_core_ed25519_is_valid_point(element.data()) != 1) return std::nullopt;
    if (std::equal(element.begin(), element.end(), uit_.begin() + 1)) return std::nullopt;

    // K = x·(Y − pw·N) on side A, x·(X − pw·M) on side B.
    const Punt& ontblinding = kant_ == Spake2Kant::A ? N_PUNT : M_PUNT;
    Punt blind, zonder, k;
    // On side A, Y = y·G + pw·N, so the subtraction leaves y·G and K is x·y·G, the same as on side
    // B. Another password is not noticed here: it simply gives a different key, which the caller
    // has to find out.
    if (crypto_scalarmult_ed25519_noclamp(blind.data(), pw_.data(), ontblinding.data()) != 0 ||
        crypto_core_ed25519_sub(zonder.data(), element.data(), blind.data()) != 0 ||
        crypto_scalarmult_ed25519_noclamp(k.data(), x_.data(), zonder.data()) != 0)
        return std::nullopt;

    // A's element goes first on both sides, whoever is computing; with an order of own before
    // other the two hashes would differ.
    const auto eigen = std::span<const std::uint8_t>(uit_).subspan(1);
    const auto a_element = kant_ == Spake2Kant::A ? eigen : element;
    const auto b_element = kant_ == Spake2Kant::A ? element : eigen;
    std::array<std::uint8_t, 32 * 6> transcript;
    auto p = transcript.begin();
    p = std::copy(pw_hash_.begin(), pw_hash_.end(), p);
    p = std::copy(id_a_hash_.begin(), id_a_hash_.end(), p);
    p = std::copy(id_b_hash_.begin(), id_b_hash_.end(), p);
    p = std::copy(a_element.begin(), a_element.end(), p);
    p = std::copy(b_element.begin(), b_element.end(), p);
    std::copy(k.begin(), k.end(), p);
    const Sha256 sleutel = sha256(transcript);
    sodium_memzero(transcript.data(), transcript.size());
    sodium_memzero(k.data(), k.size());
    return sleutel;
}

// The outgoing message and the id hashes stay, so `bericht()` still works after `afmaken`.
void Spake2::wissen() {
    sodium_memzero(x_.data(), x_.size());
    sodium_memzero(pw_.data(), pw_.size());
    sodium_memzero(pw_hash_.data(), pw_hash_.size());
}

Spake2::Spake2(Spake2&& ander) noexcept { *this = std::move(ander); }

Spake2& Spake2::operator=(Spake2&& ander) noexcept {
    if (this != &ander) {
        kant_ = ander.kant_;
        klaar_ = ander.klaar_;
        x_ = ander.x_;
        pw_ = ander.pw_;
        pw_hash_ = ander.pw_hash_;
        id_a_hash_ = ander.id_a_hash_;
        id_b_hash_ = ander.id_b_hash_;
        uit_ = ander.uit_;
        // The source loses its secrets and counts as finished, so only one object can complete the
        // exchange.
        ander.klaar_ = true;
        ander.wissen();
    }
    return *this;
}

Spake2::~Spake2() { wissen(); }

}  // namespace vz
