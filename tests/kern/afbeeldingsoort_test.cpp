/*
 * Runs the image sniffer over short byte strings, checking the type it names, how far into the
 * data a signature may start and which near misses it refuses.
 */
#include "kern/afbeeldingsoort.h"

#include <gtest/gtest.h>

using namespace vz;
using namespace std::literals;

namespace {
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(AfbeeldingSoort, KindsFromTheFirstBytes) {
    std::string png = "\x89PNG\r\n\x1a\n rest";
    auto r = afbeelding_soort(bytes(std::string(10, 'x') + png));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mime, "image/png");
    EXPECT_EQ(r->offset, 10u);
    // The same signature is found after 10 stray bytes but not after 60, so the search covers only
    // the start of the data.
    EXPECT_FALSE(afbeelding_soort(bytes(std::string(60, 'x') + png)));
    r = afbeelding_soort(bytes("\xff\xd8\xff\xe0"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mime, "image/jpeg");
    EXPECT_EQ(r->offset, 0u);
    EXPECT_EQ(afbeelding_soort(bytes("GIF89a"))->mime, "image/gif");
    // The sv suffix keeps the zero bytes of the size field; a plain literal would end at the first
    // one, after five bytes.
    EXPECT_EQ(afbeelding_soort(bytes("RIFF\x10\0\0\0WEBPVP8 "sv))->mime, "image/webp");
    EXPECT_FALSE(afbeelding_soort(bytes("RIFF\x10\0\0\0WAVEfmt "sv)));
    EXPECT_FALSE(afbeelding_soort(bytes("RIFF\x10\0\0\0WEBP"sv)));  // 12 bytes
    EXPECT_EQ(afbeelding_soort(bytes("BM\0\0"sv))->mime, "image/bmp");
    std::string svg = "<?xml version=\"1.0\"?>\n<SVG xmlns=\"http://www.w3.org/2000/svg\"/>";
    EXPECT_EQ(afbeelding_soort(bytes(svg))->mime, "image/svg+xml");
    EXPECT_FALSE(afbeelding_soort(bytes(std::string(512, ' ') + "<svg>")));
    EXPECT_FALSE(afbeelding_soort(bytes("gewone tekst")));
    EXPECT_FALSE(afbeelding_soort({}));
}
