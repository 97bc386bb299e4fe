/*
 * Runs known text pairs, rejected spellings and binary prefixes through the standard and URL-safe
 * Base64 encoders and decoders. Decoders return a result that is tested before it is dereferenced,
 * so a refusal shows up as a failed assertion.
 */
#include "kern/base64.h"

#include <gtest/gtest.h>

using namespace vz;

namespace {
std::string tekst(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }
}  // namespace

TEST(Base64, Rfc4648Vectors) {
    struct Geval {
        const char *in, *std, *url;
    } gevallen[] = {
        {"", "", ""},           {"f", "Zg==", "Zg"},       {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"}, {"foob", "Zm9vYg==", "Zm9vYg"}, {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    };
    for (auto& g : gevallen) {
        EXPECT_EQ(base64_coderen(std::string_view(g.in)), g.std);
        EXPECT_EQ(base64url_coderen(std::string_view(g.in)), g.url);
        auto a = base64_decoderen(g.std);
        ASSERT_TRUE(a) << g.std;
        EXPECT_EQ(tekst(*a), g.in);
        auto b = base64url_decoderen(g.url);
        ASSERT_TRUE(b) << g.url;
        EXPECT_EQ(tekst(*b), g.in);
    }
}

TEST(Base64, AlphabetsDiffer) {
    // The bits regroup as 62, 63, 62, 63, the two values whose characters differ between the
    // alphabets.
    std::string bytes = "\xfb\xff\xbf";
    EXPECT_EQ(base64_coderen(bytes), "+/+/");
    EXPECT_EQ(base64url_coderen(bytes), "-_-_");
    EXPECT_FALSE(base64_decoderen("-_-_"));
    EXPECT_FALSE(base64url_decoderen("+/+/"));
}

TEST(Base64, NonCanonicalTextIsRefused) {
    // Leftover bits must be zero: R is 17, binary 010001, and "QR==" uses only its top two bits,
    // so the low 0001 makes it refused.
    for (const char* t : {"QR==", "Zh==", "Zm9=", "Zg", "Zg=", "Zg===", "====", "Z===", "Zm 9v", "Zm9v\n", "Zg==Zg==",
                          "=Zg=", "Zm9vY===", "Zm9*"})
        EXPECT_FALSE(base64_decoderen(t)) << t;
    for (const char* t : {"QR", "Zh", "Zg==", "Z", "Zm9vY", "Zm9=", "Zm9v\n"}) EXPECT_FALSE(base64url_decoderen(t)) << t;
    auto f = base64_decoderen("QR==");
    EXPECT_FALSE(f.error().empty());
}

TEST(Base64, EveryByteRoundTrips) {
    std::vector<std::uint8_t> alles;
    for (int i = 0; i < 256; ++i) alles.push_back(static_cast<std::uint8_t>(i));
    // 37 leaves remainder 1 when divided by 3, so successive lengths 0, 37, 74 go through each
    // padding case.
    for (size_t n = 0; n < alles.size(); n += 37) {
        std::span<const std::uint8_t> deel(alles.data(), n);
        EXPECT_EQ(*base64_decoderen(base64_coderen(deel)), std::vector<std::uint8_t>(deel.begin(), deel.end()));
        EXPECT_EQ(*base64url_decoderen(base64url_coderen(deel)), std::vector<std::uint8_t>(deel.begin(), deel.end()));
    }
}
