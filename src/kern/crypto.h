// The cryptographic building blocks the modules share, all on OpenSSL 3.
//
//   sha256                     digest of bytes
//   hmac_sha256                keyed digest; compare tags only with gelijk_constante_tijd
//   pbkdf2_sha256              password stretching (PBKDF2 with HMAC-SHA256)
//   chacha20poly1305_*         authenticated encryption: 32-byte key, 12-byte nonce,
//                              ciphertext followed by its 16-byte tag
//   versleutelen/ontsleutelen  the sealed form shared by the notes vault and the main
//                              computer: random nonce, ciphertext, tag in one blob
//   siphash13                  SipHash with 1 compression and 3 finalisation rounds under
//                              the all-zero key, the hash behind version stamps
//   willekeurige_bytes         the secure random source; tests may replace it
//
// Every function here is thread-safe. None of them logs or keeps its inputs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kern/uitkomst.h"

namespace vz {

using Bytes = std::vector<std::uint8_t>;
using Sha256 = std::array<std::uint8_t, 32>;

// The bytes of a text, without copying.
inline std::span<const std::uint8_t> bytes_van(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

Sha256 sha256(std::span<const std::uint8_t> data);
inline Sha256 sha256(std::string_view data) { return sha256(bytes_van(data)); }

Sha256 hmac_sha256(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> data);
inline Sha256 hmac_sha256(std::string_view sleutel, std::string_view data) {
    return hmac_sha256(bytes_van(sleutel), bytes_van(data));
}

// Equal length and equal bytes, in a time that does not depend on where they differ.
bool gelijk_constante_tijd(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
inline bool gelijk_constante_tijd(std::string_view a, std::string_view b) {
    return gelijk_constante_tijd(bytes_van(a), bytes_van(b));
}

// Recomputes the HMAC of data and compares it with `tag` in constant time.
bool hmac_sha256_controleren(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> tag);

// `lengte` bytes derived from the password and salt in `rondes` iterations (at least 1).
Bytes pbkdf2_sha256(std::string_view wachtwoord, std::span<const std::uint8_t> zout, std::uint32_t rondes,
                    std::size_t lengte);

inline constexpr std::size_t CHACHA_SLEUTEL = 32, CHACHA_NONCE = 12, CHACHA_TAG = 16;

// Ciphertext of the plaintext followed by the 16-byte tag over ciphertext and `extra`.
// A key or nonce of the wrong length is a failure.
Uitkomst<Bytes> chacha20poly1305_versleutelen(std::span<const std::uint8_t> sleutel,
                                              std::span<const std::uint8_t> nonce,
                                              std::span<const std::uint8_t> klaartekst,
                                              std::span<const std::uint8_t> extra = {});
// The plaintext, or a failure when the tag does not match (wrong key, changed data).
Uitkomst<Bytes> chacha20poly1305_ontsleutelen(std::span<const std::uint8_t> sleutel,
                                              std::span<const std::uint8_t> nonce,
                                              std::span<const std::uint8_t> versleuteld_met_tag,
                                              std::span<const std::uint8_t> extra = {});

// The sealed form: a 12-byte nonce from the secure random source, then the ChaCha20-Poly1305
// ciphertext of `bericht` under the 32-byte key and `extra`, then the 16-byte tag. Without
// random bytes the failure is "geen willekeur beschikbaar" (so that the caller can roll back);
// any other failure (a key of the wrong length) is "versleutelen". Both texts are internal.
Uitkomst<Bytes> versleutelen(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> extra,
                             std::span<const std::uint8_t> bericht);
// The message of a sealed blob, or nothing: a blob of 27 bytes or fewer, a key of the wrong
// length, or a tag that does not verify under the key, the blob's nonce and `extra`.
std::optional<Bytes> ontsleutelen(std::span<const std::uint8_t> sleutel, std::span<const std::uint8_t> extra,
                                  std::span<const std::uint8_t> verzegeld);

// SipHash-1-3 under the all-zero key, as the 64-bit number (the little-endian reading of
// the 8 output bytes).
std::uint64_t siphash13(std::span<const std::uint8_t> data);
inline std::uint64_t siphash13(std::string_view data) { return siphash13(bytes_van(data)); }

// Fills `uit` from the secure random source; a failure when the source gives nothing.
Uitkomst<void> willekeurige_bytes(std::span<std::uint8_t> uit);
Uitkomst<Bytes> willekeurige_bytes(std::size_t n);
// n random bytes as 2n lower-case hexadecimal digits. Without a random source nothing
// secure can be made: the program stops with "geen willekeur beschikbaar".
std::string willekeur(std::size_t n);

// A replacement for the random source: fills the span, returns false when it cannot.
using Willekeurbron = std::function<bool(std::span<std::uint8_t>)>;

// While an object of this class lives, every thread draws from `bron` instead of the
// system source (for tests). Objects nest; the previous source comes back on destruction.
// Process-wide by design (src/README.md): every layer draws, much of it where no services
// are at hand; the program never replaces the source, and without a replacement a draw costs
// one atomic load more than the system source.
class WillekeurVervangen {
public:
    explicit WillekeurVervangen(Willekeurbron bron);
    ~WillekeurVervangen();
    WillekeurVervangen(const WillekeurVervangen&) = delete;
    WillekeurVervangen& operator=(const WillekeurVervangen&) = delete;

private:
    Willekeurbron vorige_;
};

}  // namespace vz
