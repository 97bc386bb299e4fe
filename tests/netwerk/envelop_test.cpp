// The relay envelope: sealing and opening bound to hub, request and direction, the keys and
// short ids, and the same envelope from python3-cryptography's side.
#include <gtest/gtest.h>

#include <cstdio>

#include "gereedschap.h"
#include "hoofd_hulp.h"
#include "kern/hex.h"
#include "netwerk/relay_sleutels.h"

namespace vz {
namespace {

Bytes van_hex(std::string_view h) {
    Bytes b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}

std::string python(const std::string& args) {
    const std::string opdracht = "/usr/bin/python3 '" VZ_BRON "/tests/netwerk/envelop.py' " + args;
    std::string uit = test::uitvoer(opdracht);
    while (!uit.empty() && uit.back() == '\n') uit.pop_back();
    return uit;
}

const std::string TOKEN(64, '7');

TEST(Envelop, LeegBerichtEnDeKortsteVorm) {
    const Sha256 k = relay_sleutel(TOKEN);
    const std::string ad = relay_extra("123456789", "ab", RICHTING_VRAAG);
    auto leeg = versleutelen(k, bytes_van(ad), {});
    ASSERT_TRUE(leeg);
    EXPECT_EQ(leeg->size(), 28u);
    auto terug = ontsleutelen(k, bytes_van(ad), *leeg);
    ASSERT_TRUE(terug);
    EXPECT_TRUE(terug->empty());
    EXPECT_FALSE(ontsleutelen(k, bytes_van(ad), std::span(*leeg).first(27)));
    EXPECT_FALSE(ontsleutelen(k, bytes_van(ad), Bytes(27, 0)));
    // Every seal draws a new nonce.
    EXPECT_NE(*versleutelen(k, bytes_van(ad), {}), *leeg);
}

TEST(Envelop, GebondenAanHubVerzoekEnRichting) {
    const Sha256 k = relay_sleutel(TOKEN);
    const std::string bericht = R"({"a":"t","b":"","id":"ab","m":"GET","p":"/wacht?sinds=0","s":"r","t":1,"v":"V2027.1.6"})";
    const std::string vraag = relay_extra("123456789", "ab", RICHTING_VRAAG);
    auto dicht = versleutelen(k, bytes_van(vraag), bytes_van(bericht));
    ASSERT_TRUE(dicht);
    EXPECT_EQ(dicht->size(), bericht.size() + 28);
    auto open = ontsleutelen(k, bytes_van(vraag), *dicht);
    ASSERT_TRUE(open);
    EXPECT_EQ(std::string(open->begin(), open->end()), bericht);

    for (const std::string& ander : {relay_extra("123456789", "ab", RICHTING_ANTWOORD),
                                     relay_extra("123456789", "ac", RICHTING_VRAAG),
                                     relay_extra("123456788", "ab", RICHTING_VRAAG)}) {
        SCOPED_TRACE(ander);
        EXPECT_FALSE(ontsleutelen(k, bytes_van(ander), *dicht));
    }
    EXPECT_FALSE(ontsleutelen(relay_sleutel(std::string(64, '8')), bytes_van(vraag), *dicht));
    // Any byte of nonce, ciphertext or tag, changed.
    for (size_t i = 0; i < dicht->size(); ++i) {
        Bytes kapot = *dicht;
        kapot[i] ^= 0x80;
        EXPECT_FALSE(ontsleutelen(k, bytes_van(vraag), kapot)) << "byte " << i;
    }
}

TEST(Envelop, Rfc8439MetIngespotenNonce) {
    // RFC 8439 section 2.8.2: the envelope is nonce, then the vector's ciphertext and tag.
    const Bytes sleutel = van_hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const Bytes nonce = van_hex("070000004041424344454647");
    const Bytes extra = van_hex("50515253c0c1c2c3c4c5c6c7");
    const std::string klaar =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
        "would be it.";
    WillekeurVervangen vast([&](std::span<std::uint8_t> uit) {
        if (uit.size() != nonce.size()) return false;
        std::copy(nonce.begin(), nonce.end(), uit.begin());
        return true;
    });
    auto dicht = versleutelen(sleutel, extra, bytes_van(klaar));
    ASSERT_TRUE(dicht);
    EXPECT_EQ(hex_kleine_letters(*dicht),
              "070000004041424344454647"
              "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b"
              "1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
              "3ff4def08e4b7a9de576d26586cec64b6116"
              "1ae10b594f09e26a7e902ecbd0600691");
}

TEST(Envelop, PythonOpentWatWijSluitenEnSluitWatWijOpenen) {
    VZ_VEREIST(test::python_module_aanwezig("cryptography"), "python3-cryptography");
    const Sha256 k = relay_sleutel(TOKEN);
    const std::string sleutel = hex_kleine_letters(k);
    const std::string ad = relay_extra("987654321", "0123456789abcdef0123456789abcdef", RICHTING_ANTWOORD);
    for (const std::string& bericht : {std::string(), std::string(R"({"b":{"ok":[1,"é"]},"c":200,"id":"x"})")}) {
        auto dicht = versleutelen(k, bytes_van(ad), bytes_van(bericht));
        ASSERT_TRUE(dicht);
        EXPECT_EQ(python("open " + sleutel + " '" + ad + "' " + hex_kleine_letters(*dicht)), hex_kleine_letters(bytes_van(bericht)));
        EXPECT_EQ(python("open " + sleutel + " '" + relay_extra("987654321", "0123456789abcdef0123456789abcdef", RICHTING_VRAAG) +
                         "' " + hex_kleine_letters(*dicht)),
                  "FOUT");

        const Bytes van_python = van_hex(python("seal " + sleutel + " '" + ad + "' '" + hex_kleine_letters(bytes_van(bericht)) + "'"));
        EXPECT_EQ(van_python.size(), bericht.size() + 28);
        auto open = ontsleutelen(k, bytes_van(ad), van_python);
        ASSERT_TRUE(open);
        EXPECT_EQ(std::string(open->begin(), open->end()), bericht);
    }
}

TEST(Envelop, SleutelsKorteIdsEnHulpjes) {
    // The relay key: SHA-256 over the 18-character label and the token text.
    EXPECT_EQ(RELAY_SLEUTEL_LABEL.size(), 18u);
    EXPECT_EQ(relay_sleutel(TOKEN), sha256(std::string(RELAY_SLEUTEL_LABEL) + TOKEN));
    EXPECT_NE(relay_sleutel(TOKEN), sha256(TOKEN));
    // The short id is the beginning of the register's token hash.
    EXPECT_EQ(hub_id_kort(TOKEN), hex_kleine_letters(sha256(TOKEN)).substr(0, 16));
    EXPECT_EQ(hub_id_kort("abc"), "ba7816bf8f01cfea");
    EXPECT_EQ(relay_extra("123456789", "ab", RICHTING_VRAAG), std::string("123456789:ab:") + RICHTING_VRAAG);
    EXPECT_NE(RICHTING_VRAAG, RICHTING_ANTWOORD);

    const std::string w = willekeur(16);
    EXPECT_EQ(w.size(), 32u);
    EXPECT_EQ(w.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(willekeur(0), "");

    const auto voor = nu_unix();
    Json f = fout_antwoord("verlopen");
    EXPECT_EQ(f["fout"], "verlopen");
    EXPECT_GE(f["t"].get<std::int64_t>(), voor);
    EXPECT_EQ(f.dump().substr(0, 18), R"({"fout":"verlopen")");
}

}  // namespace
}  // namespace vz
