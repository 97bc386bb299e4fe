// SPAKE2 over the Ed25519 group: the password-authenticated key exchange with which a
// workstation and its main computer turn a link code into a shared key, while the internet
// mailbox between them sees every byte and learns nothing it could use.
//
// The variant is the one of the python `spake2` library (its Ed25519 parameters), so that
// both ends can be checked against an independent implementation:
//   - the blinding elements M and N are that library's "arbitrary elements" of the seeds
//     "M" and "N";
//   - the password scalar is HKDF-SHA256 (empty salt, info "SPAKE2 pw", 48 bytes) of the
//     password, read as a big-endian number modulo the group order;
//   - the secret scalar is 64 random bytes read as a big-endian number modulo the order;
//   - a message is the side byte "A" or "B" followed by the 32-byte element;
//   - the key is SHA-256 over SHA-256(password), SHA-256(idA), SHA-256(idB), A's element,
//     B's element and the shared element.
// The group operations are libsodium's; a message of another length, from the own side or
// with an element that is no valid point of the prime-order group is refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kern/crypto.h"
#include "kern/uitkomst.h"

namespace vz {

// A message: one side byte and the 32-byte element.
inline constexpr std::size_t SPAKE2_BERICHT = 33;
using Spake2Bericht = std::array<std::uint8_t, SPAKE2_BERICHT>;

enum class Spake2Kant : std::uint8_t { A = 'A', B = 'B' };

// One side of one exchange. The secret scalar lives only in this object, which is wiped when
// it goes; it finishes once.
class Spake2 {
public:
    // Draws the secret scalar from the secure random source (kern/crypto) and computes the
    // outgoing message. Fails without random bytes ("geen willekeur beschikbaar") or, with a
    // chance far below any real one, when a drawn scalar gives the neutral element
    // ("spake2").
    static Uitkomst<Spake2> starten(Spake2Kant kant, std::span<const std::uint8_t> wachtwoord,
                                    std::span<const std::uint8_t> id_a, std::span<const std::uint8_t> id_b);
    static Uitkomst<Spake2> starten(Spake2Kant kant, std::string_view wachtwoord, std::string_view id_a,
                                    std::string_view id_b) {
        return starten(kant, bytes_van(wachtwoord), bytes_van(id_a), bytes_van(id_b));
    }

    Spake2(Spake2&& ander) noexcept;
    Spake2& operator=(Spake2&& ander) noexcept;
    Spake2(const Spake2&) = delete;
    Spake2& operator=(const Spake2&) = delete;
    ~Spake2();

    // The message for the other side.
    const Spake2Bericht& bericht() const { return uit_; }

    // The 32-byte shared key from the other side's message, or nothing: a message that is not
    // 33 bytes, whose side byte is not the other side's, whose element is no valid point of
    // the group, that reflects this side's own message, or a second call.
    std::optional<Sha256> afmaken(std::span<const std::uint8_t> inkomend);

private:
    Spake2() = default;
    void wissen();

    Spake2Kant kant_ = Spake2Kant::A;
    bool klaar_ = true;
    std::array<std::uint8_t, 32> x_{};         // the secret scalar, little-endian
    std::array<std::uint8_t, 32> pw_{};        // the password scalar, little-endian
    Sha256 pw_hash_{}, id_a_hash_{}, id_b_hash_{};
    Spake2Bericht uit_{};
};

}  // namespace vz
