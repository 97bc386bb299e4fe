/*
 * Checks hashing, message authentication, key derivation, authenticated encryption, version stamps
 * and the random source. Fixed vectors pin most results, with hex and van_hex translating between
 * bytes and readable text. SipHash takes two steps: sip_ref is first held to published 2-4 values,
 * then serves as the yardstick for siphash13 with 1 and 3 rounds. The random tests swap the source
 * through scoped objects, so their nesting decides which source answers.
 */
#include "kern/crypto.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kern/argumenten.h"

using namespace vz;

namespace {

// The high nibble goes first, so 0x0a gives "0a" and the leading zero is kept.
std::string hex(std::span<const std::uint8_t> b) {
    static constexpr char h[] = "0123456789abcdef";
    std::string s;
    for (auto x : b) {
        s += h[x >> 4];
        s += h[x & 15];
    }
    return s;
}

// Reads two digits at a time; an unpaired last digit is not read, and std::stoi throws if a pair
// does not begin with a hex digit.
Bytes van_hex(std::string_view h) {
    Bytes b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}

// An independent SipHash with c compression and d finalisation rounds, written from the
// algorithm's description, to hold OpenSSL's parameterised MAC against.
std::uint64_t sip_ref(int c, int d, std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> m) {
    // The count must lie between 1 and 63, since shifting a 64-bit value by 64 is undefined; the
    // rounds use 13, 16, 17, 21 and 32.
    auto rotl = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
    std::uint64_t v0 = k0 ^ 0x736f6d6570736575ULL, v1 = k1 ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = k0 ^ 0x6c7967656e657261ULL, v3 = k1 ^ 0x7465646279746573ULL;
    auto ronde = [&] {
        v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
        v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
    };
    size_t n = m.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w = 0;
        // Going from the last byte down puts m[i] in the lowest byte, which gives a little-endian
        // word on any host.
        for (int j = 7; j >= 0; --j) w = (w << 8) | m[i + j];
        // The word enters v3 before the rounds and v0 after them; this order is part of the
        // algorithm, so moving either line changes the result.
        v3 ^= w;
        for (int r = 0; r < c; ++r) ronde();
        v0 ^= w;
    }
    // The final block always exists, even when n is a multiple of 8. Its top byte holds the length
    // modulo 256 and the lower seven take the 0 to 7 remaining bytes: for n = 10, the top byte is
    // 0x0a and two message bytes sit at the bottom.
    std::uint64_t w = std::uint64_t(n & 0xff) << 56;
    for (size_t j = 0; i + j < n; ++j) w |= std::uint64_t(m[i + j]) << (8 * j);
    v3 ^= w;
    for (int r = 0; r < c; ++r) ronde();
    v0 ^= w;
    // Separates finalisation from compression; it must come after the last block and before the d
    // rounds.
    v2 ^= 0xff;
    for (int r = 0; r < d; ++r) ronde();
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace

TEST(Crypto, Sha256AndHmacVectors) {
    EXPECT_EQ(hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // RFC 4231 test cases 1 and 2.
    std::string k1(20, '\x0b');
    EXPECT_EQ(hex(hmac_sha256(k1, "Hi There")), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hex(hmac_sha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, HmacCheckIsExactAndLengthAware) {
    auto tag = hmac_sha256("sleutel", "bericht");
    EXPECT_TRUE(hmac_sha256_controleren(bytes_van("sleutel"), bytes_van("bericht"), tag));
    auto fout = tag;
    // One bit in the last of the 32 bytes differs, so a comparison that stopped early would miss
    // it.
    fout[31] ^= 1;
    EXPECT_FALSE(hmac_sha256_controleren(bytes_van("sleutel"), bytes_van("bericht"), fout));
    // A correct but shortened tag must fail too: the first 16 bytes match, the length does not.
    EXPECT_FALSE(hmac_sha256_controleren(bytes_van("sleutel"), bytes_van("bericht"), std::span(tag).first(16)));
    EXPECT_TRUE(gelijk_constante_tijd("", ""));
    EXPECT_FALSE(gelijk_constante_tijd("a", ""));
}

TEST(Crypto, Pbkdf2Rfc7914Vectors) {
    // 64 bytes need two 32-byte HMAC blocks, so the block counter is exercised as well as the
    // first block.
    EXPECT_EQ(hex(pbkdf2_sha256("passwd", bytes_van("salt"), 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(hex(pbkdf2_sha256("Password", bytes_van("NaCl"), 80000, 64)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(Crypto, ChaCha20Poly1305Rfc8439Vector) {
    Bytes sleutel = van_hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    Bytes nonce = van_hex("070000004041424344454647");
    Bytes extra = van_hex("50515253c0c1c2c3c4c5c6c7");
    std::string klaar =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be it.";
    auto uit = chacha20poly1305_versleutelen(sleutel, nonce, bytes_van(klaar), extra);
    ASSERT_TRUE(uit);
    // The first 114 bytes are ciphertext, as long as the plaintext; the last 16 are the tag,
    // appended to it.
    EXPECT_EQ(hex(*uit),
              "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b"
              "1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
              "3ff4def08e4b7a9de576d26586cec64b6116"
              "1ae10b594f09e26a7e902ecbd0600691");
    auto terug = chacha20poly1305_ontsleutelen(sleutel, nonce, *uit, extra);
    ASSERT_TRUE(terug);
    EXPECT_EQ(std::string(terug->begin(), terug->end()), klaar);

    // Any change of ciphertext, tag or associated data is refused.
    for (size_t i : {size_t{0}, uit->size() - 1}) {
        Bytes kapot = *uit;
        // Index 0 hits the ciphertext and the last index hits the tag; each round starts from a
        // fresh copy, so only one bit is wrong at a time.
        kapot[i] ^= 0x01;
        EXPECT_FALSE(chacha20poly1305_ontsleutelen(sleutel, nonce, kapot, extra));
    }
    EXPECT_FALSE(chacha20poly1305_ontsleutelen(sleutel, nonce, *uit, {}));
    // Ten bytes cannot even hold the 16-byte tag, so this must be refused on length.
    EXPECT_FALSE(chacha20poly1305_ontsleutelen(sleutel, nonce, std::span(*uit).first(10), extra));
    // The cipher needs a 32-byte key; half of one gives a failed result.
    EXPECT_FALSE(chacha20poly1305_versleutelen(std::span(sleutel).first(16), nonce, bytes_van("x")));

    // Empty plaintext still carries a tag.
    auto leeg = chacha20poly1305_versleutelen(sleutel, nonce, {}, {});
    ASSERT_TRUE(leeg);
    EXPECT_EQ(leeg->size(), CHACHA_TAG);
    EXPECT_TRUE(chacha20poly1305_ontsleutelen(sleutel, nonce, *leeg, {}));
}

TEST(Crypto, SipHashReferenceHoldsThePublishedVector) {
    // SipHash-2-4, key 00..0f, empty message and 0..7: the reference implementation's vectors.
    Bytes m;
    for (int i = 0; i < 8; ++i) m.push_back(static_cast<std::uint8_t>(i));
    // The key bytes 00 to 0f are read as two little-endian words, hence the reversed look of the
    // constants.
    const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    EXPECT_EQ(sip_ref(2, 4, k0, k1, std::span(m).first(0)), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ(sip_ref(2, 4, k0, k1, std::span(m).first(1)), 0x74f839c593dc67fdULL);
    // Eight bytes fill one whole word, leaving a final block with only the length in it.
    EXPECT_EQ(sip_ref(2, 4, k0, k1, std::span(m).first(8)), 0x93f5f5799a932462ULL);
}

TEST(Crypto, SipHash13MatchesReferenceOverAllTailLengths) {
    Bytes m;
    for (int n = 0; n <= 70; ++n) {
        EXPECT_EQ(siphash13(m), sip_ref(1, 3, 0, 0, m)) << "lengte " << n;
        // Appending after the comparison means round n checks exactly n bytes, so lengths 0 to 70
        // cover every tail of 0 to 7 bytes with up to eight full words before it. The cast wraps:
        // n = 37 gives 260, stored as 4.
        m.push_back(static_cast<std::uint8_t>(n * 7 + 1));
    }
}

TEST(Crypto, VersionStampExamples) {
    // The exact stamps are pinned, so a change in the way they are derived fails here; an empty
    // object, null and an empty array must stay distinct.
    EXPECT_EQ(versie_stempel(Json::object()), "5477a4babbc26733");
    EXPECT_EQ(versie_stempel(nullptr), "b22f496bc882d1d1");
    EXPECT_EQ(versie_stempel(Json::array()), "7904dd65836c8ff4");
    EXPECT_EQ(versie_stempel(Json::parse(R"({"a":1,"B":2})")), "cfd56ad3724950f3");
}

TEST(Crypto, RandomSourceIsReplaceableAndRestored) {
    auto a = willekeur(8);
    // The result is hex text, two characters for each byte asked for.
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, willekeur(8));
    {
        WillekeurVervangen vast([](std::span<std::uint8_t> uit) {
            for (auto& b : uit) b = 0xAB;
            return true;
        });
        EXPECT_EQ(willekeur(3), "ababab");
        {
            WillekeurVervangen kapot([](std::span<std::uint8_t>) { return false; });
            // A source that returns false must surface as a failed result, not as unfilled bytes.
            EXPECT_FALSE(willekeurige_bytes(4));
        }
        // Leaving the inner scope brings back the outer replacement, not the default source, so
        // replacements nest like a stack.
        EXPECT_EQ(willekeur(1), "ab");
    }
    EXPECT_NE(willekeur(8), "abababababababab");
}
