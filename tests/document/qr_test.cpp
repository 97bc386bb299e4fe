/*
 * Tests the QR encoder against its own output and against outside yardsticks. One group pins
 * version limits, the exact SVG text and the format and version words. Another draws each symbol
 * as a PNG and has zbarimg read it back, and the last rebuilds a symbol under all eight masks to
 * score each one with a second, plain implementation of the penalty rules. The helpers in the
 * unnamed namespaces supply texts of an exact byte length, the PNG writer, the mask conditions and
 * the penalty sum.
 */
#include "document/qr.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <zlib.h>

#include "gereedschap.h"
#include "uitvoer.h"

using namespace vz;

namespace {

// A grey-scale PNG of the symbol (quiet zone 4 modules, `schaal` pixels per module).
void png_schrijven(const QrSymbool& s, const std::string& pad, int schaal = 4) {
    // Eight extra modules make a quiet zone of four on each side: a symbol 21 modules wide gives
    // (21 + 8) * 4 = 116 pixels.
    const int n = (s.breedte + 8) * schaal;
    std::string ruw;
    for (int y = 0; y < n; ++y) {
        ruw += '\0';  // filter: none
        for (int x = 0; x < n; ++x) {
            // Subtracting after the division keeps the margin negative: pixels 0 to 15 give -4 to
            // -1 at scale 4, and pixel 16 gives module 0. Dividing after a subtraction would round
            // towards zero and blur that edge.
            int r = y / schaal - 4, c = x / schaal - 4;
            bool d = r >= 0 && c >= 0 && r < s.breedte && c < s.breedte && s.op(r, c);
            ruw += d ? '\0' : '\xff';
        }
    }
    // compress needs room for the worst case on entry and puts the real size in len, so the buffer
    // is cut to len afterwards.
    uLongf len = compressBound(ruw.size());
    std::string z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(ruw.data()), ruw.size());
    z.resize(len);
    auto be32 = [](std::string& o, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) o += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto blok = [&](const char* soort, const std::string& data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        // The CRC of a PNG chunk covers the type and the data but not the length, hence the joined
        // string.
        std::string t = std::string(soort) + data;
        png += t;
        be32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(t.data()), t.size())));
    };
    std::string ihdr;
    be32(ihdr, static_cast<std::uint32_t>(n));
    be32(ihdr, static_cast<std::uint32_t>(n));
    // The explicit length is needed because the header bytes include zeros; without it the string
    // would end after the first byte.
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    blok("IHDR", ihdr);
    blok("IDAT", z);
    blok("IEND", "");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a reader opens it.
    std::ofstream(pad, std::ios::binary) << png;
}

// Raw binary output gives the decoded bytes without a type prefix or character set conversion, so
// UTF-8 texts can be compared byte for byte.
std::string zbar(const std::string& pad) {
    return vz::test::opdracht_uitvoer("zbarimg --raw -q -Sbinary '" + pad + "' 2>/dev/null");
}

// Returns exactly n bytes of ASCII. The prefix is 25 bytes long, so a smaller n cuts it short (n =
// 1 gives "h"), while a larger n is filled with letters that depend on their position.
std::string tekst_van(size_t n) {
    std::string t = "https://betaal.example/p/";
    while (t.size() < n) t += static_cast<char>('a' + t.size() % 26);
    t.resize(n);
    return t;
}

}  // namespace

TEST(Qr, VersieEnGrootte) {
    struct G {
        size_t bytes;
        int versie;
    };
    // The pairs sit on both sides of a limit: 14 bytes still fit version 1 and 15 need version 2;
    // 106 and 107 do the same for versions 6 and 7. 213 is the largest size accepted.
    const G gevallen[] = {{1, 1}, {14, 1}, {15, 2}, {106, 6}, {107, 7}, {213, 10}};
    for (const auto& g : gevallen) {
        auto s = qr_symbool(tekst_van(g.bytes));
        ASSERT_TRUE(s) << g.bytes;
        EXPECT_EQ(s->versie, g.versie) << g.bytes;
        auto svg = qr_svg(tekst_van(g.bytes));
        // A symbol is 17 + 4 * version modules wide and the quiet zone adds 8, so version 1 gives
        // 29 and version 10 gives 65.
        int n = 4 * g.versie + 25;
        EXPECT_NE(svg->find("viewBox=\"0 0 " + std::to_string(n) + " " + std::to_string(n) + "\""), std::string::npos);
    }
    EXPECT_FALSE(qr_svg(""));
    EXPECT_FALSE(qr_svg(tekst_van(214)));
    EXPECT_FALSE(qr_svg(std::string(5000, 'x')));
    // Length counts bytes: seven two-byte characters are 14 bytes (version 1), eight are 16.
    EXPECT_EQ(qr_symbool("ééééééé")->versie, 1);
    EXPECT_EQ(qr_symbool("éééééééé")->versie, 2);
}

TEST(Qr, SvgVorm) {
    std::string svg = *qr_svg("https://x.nl");
    EXPECT_EQ(svg.find('\n'), std::string::npos);
    std::regex vorm(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 29 29\" shape-rendering=\"crispEdges\" role=\"img\" "
        "aria-label=\"QR\"><rect width=\"29\" height=\"29\" fill=\"#fff\"/><path d=\"(M\\d+ \\d+h\\d+v1h-\\d+z)+\" "
        "fill=\"#000\"/></svg>");
    // regex_match must consume the whole string, so a changed attribute order or extra text fails
    // as well.
    EXPECT_TRUE(std::regex_match(svg, vorm)) << svg;
    // The first run is the top row of the top-left finder; the top-right finder's run ends at the edge.
    EXPECT_NE(svg.find("d=\"M4 4h7v1h-7z"), std::string::npos);
    // The finder starts at module 21 - 7 = 14, which the quiet zone shifts to 18.
    EXPECT_NE(svg.find("M18 4h7v1h-7z"), std::string::npos);
    // Every run lies inside the symbol, and runs that touch the right edge end there.
    std::regex run("M(\\d+) (\\d+)h(\\d+)v1h-(\\d+)z");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), run); it != std::sregex_iterator(); ++it) {
        int c = std::stoi((*it)[1]) - 4, r = std::stoi((*it)[2]) - 4, l = std::stoi((*it)[3]);
        // The path goes right by the first width and back by the second; if they differed, the run
        // would not be a rectangle.
        EXPECT_EQ(l, std::stoi((*it)[4]));
        EXPECT_GE(c, 0);
        EXPECT_LT(r, 21);
        EXPECT_LE(c + l, 21);
    }
}

TEST(Qr, FormaatEnVersieInformatie) {
    const std::uint32_t formaat[8] = {0x5412, 0x5125, 0x5e7c, 0x5b4b, 0x45f9, 0x40ce, 0x4f97, 0x4aa0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(qr_formaat_bits(k), formaat[k]) << k;
    // The upper six bits of each 18-bit word are the version itself: 0x07c94 >> 12 is 7 and
    // 0x0a4d3 >> 12 is 10.
    const std::uint32_t versie[4] = {0x07c94, 0x085bc, 0x09a99, 0x0a4d3};
    for (int v = 7; v <= 10; ++v) EXPECT_EQ(qr_versie_bits(v), versie[v - 7]) << v;
    // The symbol carries the chosen mask's format bits in both copies.
    auto s = *qr_symbool(tekst_van(120));
    std::uint32_t bits = qr_formaat_bits(s.masker), a = 0, b = 0;
    // The first copy bends round the top-left finder: bits 0 to 5 go down column 8, then row 6 is
    // skipped because the timing pattern runs there. Bits 9 to 14 go along row 8 from column 5 to
    // column 0.
    for (int i = 0; i <= 5; ++i) a |= std::uint32_t(s.op(i, 8)) << i;
    a |= std::uint32_t(s.op(7, 8)) << 6 | std::uint32_t(s.op(8, 8)) << 7 | std::uint32_t(s.op(8, 7)) << 8;
    for (int i = 9; i <= 14; ++i) a |= std::uint32_t(s.op(8, 14 - i)) << i;
    // The second copy is split: bits 0 to 7 run left from the right edge along row 8, and bits 8
    // to 14 run down column 8 over the last seven rows.
    for (int i = 0; i <= 7; ++i) b |= std::uint32_t(s.op(8, s.breedte - 1 - i)) << i;
    for (int i = 8; i <= 14; ++i) b |= std::uint32_t(s.op(s.breedte - 15 + i, 8)) << i;
    EXPECT_EQ(a, bits);
    EXPECT_EQ(b, bits);
    // This module is dark in every QR symbol, whatever the data or mask.
    EXPECT_TRUE(s.op(s.breedte - 8, 8));
}

// Every symbol decodes with an independent reader back to its text: all ten versions, texts
// with UTF-8, and enough variety to make every mask win somewhere.
TEST(Qr, ZbarLeestTerug) {
    VZ_PROGRAMMA_VEREIST("zbarimg");
    auto map = std::filesystem::temp_directory_path() / ("vz_qr_" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    std::vector<std::string> teksten = {"a", "https://x.nl", "Betaal € 12,50 — dank je!", "0123456789ABCDEF"};
    for (size_t n : {20, 30, 45, 60, 80, 100, 106, 107, 130, 150, 180, 200, 213}) teksten.push_back(tekst_van(n));
    for (int i = 0; i < 24; ++i) teksten.push_back("https://pay.example/" + std::to_string(i * 7919) + "/" + std::string(i * 3, 'q'));
    std::set<int> maskers, versies;
    for (size_t i = 0; i < teksten.size(); ++i) {
        auto s = qr_symbool(teksten[i]);
        ASSERT_TRUE(s) << teksten[i];
        maskers.insert(s->masker);
        versies.insert(s->versie);
        std::string pad = (map / ("qr" + std::to_string(i) + ".png")).string();
        png_schrijven(*s, pad);
        std::string gelezen = zbar(pad);
        // One trailing newline is dropped, as the reader may add it; none of the texts ends in
        // one. The empty check comes first because back() on an empty string is undefined.
        if (!gelezen.empty() && gelezen.back() == '\n') gelezen.pop_back();
        EXPECT_EQ(gelezen, teksten[i]) << "versie " << s->versie << " masker " << s->masker;
    }
    std::filesystem::remove_all(map);
    // The sets count distinct values: all ten versions have to occur, and at least five of the
    // eight masks.
    EXPECT_EQ(versies.size(), 10u);
    EXPECT_GE(maskers.size(), 5u);
}

namespace {

// True means that mask k flips the module in row i, column j. With k = 4, i = 3, j = 7 the integer
// divisions give 1 + 2 = 3, which is odd, so the module stays as it is.
bool conditie(int k, int i, int j) {
    switch (k) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// The penalty rules written out plainly, module by module.
long naieve_straf(const std::vector<std::vector<int>>& g) {
    const int w = static_cast<int>(g.size());
    long straf = 0;
    for (int richting = 0; richting < 2; ++richting)
        for (int a = 0; a < w; ++a) {
            std::vector<int> l(w);
            // Copying a row or a column into l lets the run and pattern rules below serve both
            // directions.
            for (int b = 0; b < w; ++b) l[b] = richting == 0 ? g[a][b] : g[b][a];
            for (int b = 0; b < w;) {
                int e = b;
                while (e < w && l[e] == l[b]) ++e;
                // A run of 5 costs 3 points and each further module one more, so a run of 7 costs
                // 5.
                if (e - b >= 5) straf += e - b - 2;
                b = e;
            }
            const int patroon[7] = {1, 0, 1, 1, 1, 0, 1};
            for (int s = 0; s + 7 <= w; ++s) {
                bool ok = true;
                for (int q = 0; q < 7; ++q) ok = ok && l[s + q] == patroon[q];
                if (!ok) continue;
                // Four light modules before the pattern and four after it count separately, so
                // both together cost 80. Modules beyond the edge do not count as light.
                if (s >= 4 && !l[s - 4] && !l[s - 3] && !l[s - 2] && !l[s - 1]) straf += 40;
                if (s + 11 <= w && !l[s + 7] && !l[s + 8] && !l[s + 9] && !l[s + 10]) straf += 40;
            }
        }
    long donker = 0;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j) {
            donker += g[i][j];
            // Blocks may overlap: an even area of 2 by 3 modules holds two of them and costs 6.
            if (i + 1 < w && j + 1 < w && g[i][j] == g[i][j + 1] && g[i][j] == g[i + 1][j] && g[i][j] == g[i + 1][j + 1])
                straf += 3;
        }
    // Both divisions truncate. At width 21, 242 dark modules of 441 give 54 percent and no points,
    // while 243 give 55 percent and 10 points.
    long p = 100 * donker / (w * w);
    return straf + 10 * (std::labs(p - 50) / 5);
}

}  // namespace

// The mask chosen is the one with the lowest penalty, the lowest number among equals.
TEST(Qr, MaskerKeuzeVolgtDeStrafpunten) {
    for (size_t n : {1, 9, 14, 33, 60, 107, 150, 213}) {
        auto s = *qr_symbool(tekst_van(n));
        const int w = s.breedte;
        std::vector<long> straf(8);
        for (int k = 0; k < 8; ++k) {
            std::vector<std::vector<int>> g(w, std::vector<int>(w));
            for (int i = 0; i < w; ++i)
                for (int j = 0; j < w; ++j) {
                    int d = s.op(i, j);
                    // XOR with the symbol's own mask takes it off and XOR with k puts the other
                    // on; for k equal to s.masker nothing changes. Function modules are never
                    // masked.
                    if (!s.functie[i * w + j]) d ^= conditie(s.masker, i, j) ^ conditie(k, i, j);
                    g[i][j] = d;
                }
            // The format bits name the mask and count in the penalty, so both copies are rewritten
            // for k before the grid is scored.
            std::uint32_t bits = qr_formaat_bits(k);
            auto zet = [&](int r, int c, int b) { g[r][c] = (bits >> b) & 1; };
            for (int b = 0; b <= 5; ++b) zet(b, 8, b);
            zet(7, 8, 6), zet(8, 8, 7), zet(8, 7, 8);
            for (int b = 9; b <= 14; ++b) zet(8, 14 - b, b);
            for (int b = 0; b <= 7; ++b) zet(8, w - 1 - b, b);
            for (int b = 8; b <= 14; ++b) zet(w - 15 + b, 8, b);
            straf[k] = naieve_straf(g);
        }
        // min_element returns the first of equal minima, which settles a tie in favour of the
        // lowest mask number.
        int beste = static_cast<int>(std::min_element(straf.begin(), straf.end()) - straf.begin());
        EXPECT_EQ(s.masker, beste) << n << " bytes";
    }
}
