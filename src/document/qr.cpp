/*
 * Turns a byte string of 1 to 213 bytes into a QR symbol of version 1 to 10 at error-correction
 * level M, and can draw that symbol as an SVG. The text becomes a padded bit stream, is split into
 * blocks with Reed-Solomon check bytes, interleaved, and laid in zig-zag order around the function
 * patterns. Those patterns must be in the grid first, because their flag tells the data placement
 * and the masking which modules to leave alone. All eight masks are then scored on bit-word copies
 * of the grid, and only the winner is applied to the grid itself. Lookup tables for the field, the
 * generators and the masks are built once and shared by later calls.
 */
#include "document/qr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <string_view>
#include <cstdlib>

namespace vz {

namespace {

// Per version 1..10, level M: error-correction blocks and codewords per block.
constexpr int kBlokken[11] = {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5};
constexpr int kEcPerBlok[11] = {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26};
// Alignment-pattern centres per version (0 ends the list).
constexpr int kUitlijning[11][4] = {
    {0},         {0},         {6, 18, 0},  {6, 22, 0},  {6, 26, 0},  {6, 30, 0},
    {6, 34, 0},  {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50},
};

// Counts the modules left for data and error correction once the function patterns are taken out.
// From version 2 on, a is the number of alignment centres per side, and from version 7 the two
// version blocks cost another 36. Version 1 gives 208 modules, version 2 gives 384 - 25 = 359,
// version 7 gives 1744 - 140 - 36 = 1568.
int ruwe_modules(int v) {
    int n = (16 * v + 128) * v + 64;
    if (v >= 2) {
        int a = v / 7 + 2;
        n -= (25 * a - 10) * a - 55;
        if (v >= 7) n -= 36;
    }
    return n;
}
// The division drops a remainder: version 2 has 359 modules, so 44 codewords and 7 modules that
// carry no data.
int ruwe_codewoorden(int v) { return ruwe_modules(v) / 8; }
int data_codewoorden(int v) { return ruwe_codewoorden(v) - kBlokken[v] * kEcPerBlok[v]; }

// GF(256) with the polynomial 0x11D, through log tables.
struct Gf {
    // The powers are stored twice over because the sum of two logs runs up to 508; maal can then
    // index directly, without a modulo 255.
    std::array<std::uint8_t, 512> exp{};
    std::array<std::uint8_t, 256> log{};
    constexpr Gf() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[static_cast<size_t>(i)] = static_cast<std::uint8_t>(x);
            log[static_cast<size_t>(x)] = static_cast<std::uint8_t>(i);
            x <<= 1;
            if (x & 0x100) x ^= 0x11d;
        }
        for (int i = 255; i < 512; ++i) exp[static_cast<size_t>(i)] = exp[static_cast<size_t>(i - 255)];
    }
    constexpr std::uint8_t maal(std::uint8_t a, std::uint8_t b) const {
        // Zero has no logarithm, and log[0] merely keeps its initial 0, so without this test a
        // product with zero would come out nonzero.
        if (a == 0 || b == 0) return 0;
        return exp[static_cast<size_t>(log[a]) + log[b]];
    }
};
constexpr Gf kGf{};

// Generator polynomial with roots α^0..α^(e-1), highest coefficient (1) left off.
struct Generator {
    std::array<std::uint8_t, 30> c{};
    int graad = 0;
};
// Multiplies the factors in one at a time; q[j] takes the term times x and q[j + 1] the term times
// the root. In this field minus equals plus, so XOR serves for both. For e = 2 the roots are 1 and
// 2, p goes {1}, {1, 1}, {1, 3, 2}, and c becomes {3, 2}.
constexpr Generator maak_generator(int e) {
    Generator g;
    g.graad = e;
    // Product of (x - α^i); coefficients c[0] is the highest (after the implicit 1).
    std::array<std::uint8_t, 31> p{};
    p[0] = 1;
    int len = 1;
    for (int i = 0; i < e; ++i) {
        std::uint8_t r = kGf.exp[static_cast<size_t>(i)];
        std::array<std::uint8_t, 31> q{};
        for (int j = 0; j < len; ++j) {
            q[static_cast<size_t>(j)] ^= p[static_cast<size_t>(j)];
            q[static_cast<size_t>(j + 1)] ^= kGf.maal(p[static_cast<size_t>(j)], r);
        }
        p = q;
        ++len;
    }
    for (int j = 0; j < e; ++j) g.c[static_cast<size_t>(j)] = p[static_cast<size_t>(j + 1)];
    return g;
}
// Indexed by degree. Only the degrees that occur in kEcPerBlok are filled, so a new value there
// needs adding to this list too; the other entries stay at degree 0 with zero coefficients.
constexpr std::array<Generator, 31> kGeneratoren = [] {
    std::array<Generator, 31> a{};
    for (int e : {10, 16, 18, 22, 24, 26}) a[static_cast<size_t>(e)] = maak_generator(e);
    return a;
}();

// Polynomial division as a shift register: each data byte is combined with the leading remainder
// byte, the register moves up one place, and the generator times that factor is XORed in. Writes
// exactly e bytes to uit, highest coefficient first; e must be a degree present in kGeneratoren.
void rs_rest(const std::uint8_t* data, int n, int e, std::uint8_t* uit) {
    const Generator& g = kGeneratoren[static_cast<size_t>(e)];
    std::array<std::uint8_t, 30> rest{};
    for (int i = 0; i < n; ++i) {
        std::uint8_t f = data[i] ^ rest[0];
        for (int j = 0; j + 1 < e; ++j) rest[static_cast<size_t>(j)] = rest[static_cast<size_t>(j + 1)];
        rest[static_cast<size_t>(e - 1)] = 0;
        if (f) {
            std::uint8_t lf = kGf.log[f];
            for (int j = 0; j < e; ++j) {
                std::uint8_t gc = g.c[static_cast<size_t>(j)];
                if (gc) rest[static_cast<size_t>(j)] ^= kGf.exp[static_cast<size_t>(lf) + kGf.log[gc]];
            }
        }
    }
    for (int j = 0; j < e; ++j) uit[j] = rest[static_cast<size_t>(j)];
}

// The grids: module colour (bit 0) and function flag (bit 1) per module.
struct Rooster {
    int w;
    std::vector<std::uint8_t> m;
    explicit Rooster(int breedte) : w(breedte), m(static_cast<size_t>(breedte * breedte), 0) {}
    std::uint8_t& at(int r, int c) { return m[static_cast<size_t>(r * w + c)]; }
    // Overwrites both bits, so a later pattern replaces the colour of an earlier one.
    // functiepatronen and formaat_schrijven depend on this.
    void functie(int r, int c, bool donker) { at(r, c) = static_cast<std::uint8_t>(2 | (donker ? 1 : 0)); }
    bool donker(int r, int c) const { return m[static_cast<size_t>(r * w + c)] & 1; }
};

// i is the row and j the column. Both mask tables are filled from this one function, so the mask
// that is scored is the same as the mask that is applied.
bool masker_conditie(int k, int i, int j) {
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

// Where mask k inverts, for a symbol of width w: one byte per module, computed once per
// width and mask and then shared by every call (read-only after construction).
const std::vector<std::uint8_t>& masker_patroon(int w, int k) {
    static const auto tabellen = [] {
        std::array<std::array<std::vector<std::uint8_t>, 8>, 11> t;
        for (int v = 1; v <= 10; ++v) {
            int b = 4 * v + 17;
            for (int m = 0; m < 8; ++m) {
                auto& p = t[static_cast<size_t>(v)][static_cast<size_t>(m)];
                p.resize(static_cast<size_t>(b * b));
                for (int i = 0; i < b; ++i)
                    for (int j = 0; j < b; ++j) p[static_cast<size_t>(i * b + j)] = masker_conditie(m, i, j) ? 1 : 0;
            }
        }
        return t;
    }();
    // Width back to version: 21 gives 1, 57 gives 10. Entry 0 stays empty, so a width below 21
    // must not get here.
    return tabellen[static_cast<size_t>((w - 17) / 4)][static_cast<size_t>(k)];
}

// The same masks with one bit per module: bit j of rij[i] and bit i of kol[j] stand for the same
// module (i, j). The widest symbol, 57 modules, fits in a 64-bit word.
struct MaskerWoorden {
    std::array<std::uint64_t, 57> rij{}, kol{};
};
const MaskerWoorden& masker_woorden(int w, int k) {
    static const auto tabellen = [] {
        std::array<std::array<MaskerWoorden, 8>, 11> t{};
        for (int v = 1; v <= 10; ++v) {
            int b = 4 * v + 17;
            for (int m = 0; m < 8; ++m) {
                auto& p = t[static_cast<size_t>(v)][static_cast<size_t>(m)];
                for (int i = 0; i < b; ++i)
                    for (int j = 0; j < b; ++j)
                        if (masker_conditie(m, i, j)) {
                            p.rij[static_cast<size_t>(i)] |= std::uint64_t{1} << j;
                            p.kol[static_cast<size_t>(j)] |= std::uint64_t{1} << i;
                        }
            }
        }
        return t;
    }();
    return tabellen[static_cast<size_t>((w - 17) / 4)][static_cast<size_t>(k)];
}

void masker_toepassen(Rooster& r, int k) {
    const auto& p = masker_patroon(r.w, k);
    // The inverted function flag clears the mask bit, so only data modules flip. Being an XOR, a
    // second call with the same mask would undo the first.
    for (size_t i = 0; i < r.m.size(); ++i) r.m[i] ^= static_cast<std::uint8_t>(p[i] & ~(r.m[i] >> 1) & 1);
}

// Calls zet(row, column, dark) for every module of the format information of `masker`.
template <class F>
void formaat_plaatsen(int w, int masker, F&& zet) {
    std::uint32_t bits = qr_formaat_bits(masker);
    auto bit = [&](int b) { return ((bits >> b) & 1) != 0; };
    for (int b = 0; b <= 5; ++b) zet(b, 8, bit(b));
    zet(7, 8, bit(6));
    zet(8, 8, bit(7));
    zet(8, 7, bit(8));
    for (int b = 9; b <= 14; ++b) zet(8, 14 - b, bit(b));
    for (int b = 0; b <= 7; ++b) zet(8, w - 1 - b, bit(b));
    for (int b = 8; b <= 14; ++b) zet(w - 15 + b, 8, bit(b));
    zet(w - 8, 8, true);
}

void formaat_schrijven(Rooster& r, int masker) {
    formaat_plaatsen(r.w, masker, [&](int ri, int ci, bool d) { r.functie(ri, ci, d); });
}

// Order matters: the timing lines are drawn across the full width first, and the finders then
// overwrite their ends. Must run on a fresh grid before any data is placed.
void functiepatronen(Rooster& r, int v) {
    int w = r.w;
    for (int i = 0; i < w; ++i) {
        r.functie(6, i, i % 2 == 0);
        r.functie(i, 6, i % 2 == 0);
    }
    const int centra[3][2] = {{3, 3}, {3, w - 4}, {w - 4, 3}};
    for (const auto& c : centra)
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                int rr = c[0] + dy, cc = c[1] + dx;
                if (rr < 0 || rr >= w || cc < 0 || cc >= w) continue;
                // Distance in rings from the centre: 0 and 1 are the dark core, 2 is light, 3 is
                // the dark ring, and 4 is the light separator, which partly falls outside the grid
                // and is skipped there.
                int d = std::max(std::abs(dx), std::abs(dy));
                r.functie(rr, cc, d != 2 && d != 4);
            }
    const int* pos = kUitlijning[v];
    int n = 0;
    while (n < 4 && pos[n] != 0) ++n;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            // These three combinations would land on the finders. In version 2, with centres 6 and
            // 18, only (18, 18) remains. Patterns that cross row or column 6 agree with the timing
            // colours there, since the centres are even.
            if ((a == 0 && b == 0) || (a == 0 && b == n - 1) || (a == n - 1 && b == 0)) continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    r.functie(pos[a] + dy, pos[b] + dx, std::max(std::abs(dx), std::abs(dy)) != 1);
        }
    // Mask 0 is a placeholder: it flags the format modules as occupied so that no data goes there.
    // The bits of the chosen mask replace it at the end of qr_symbool.
    formaat_schrijven(r, 0);
    if (v >= 7) {
        std::uint32_t bits = qr_versie_bits(v);
        for (int b = 0; b < 18; ++b) {
            bool d = (bits >> b) & 1;
            r.functie(b / 3, w - 11 + b % 3, d);
            r.functie(w - 11 + b % 3, b / 3, d);
        }
    }
}

// The penalty works on lines held as 64-bit words (w is at most 57): bit b is module b of a
// row (or of a column). Every rule is then a handful of word operations per line.
using Lijn = std::uint64_t;

// A maximal run of n >= 5 equal modules scores n - 2 = (number of 5-windows in it) + 2.
long lijn_straf(Lijn x, int w) {
    const Lijn alles = (Lijn{1} << w) - 1;
    const Lijn l = ~x & alles;
    long straf = 0;
    for (Lijn y : {x, l}) {
        Lijn v5 = y & (y >> 1) & (y >> 2) & (y >> 3) & (y >> 4);  // bit t: modules t..t+4 alike
        // The second term counts the first window of each run, which brings in the + 2 once per
        // run. A run of 7 has 3 windows and one start, so 3 + 2 = 5.
        straf += std::popcount(v5) + 2 * std::popcount(v5 & ~(v5 << 1));
    }
    // Dark, light, dark, dark, dark, light, dark starting at bit s.
    Lijn m = x & (l >> 1) & (x >> 2) & (x >> 3) & (x >> 4) & (l >> 5) & (x >> 6);
    if (m) {
        Lijn l4 = l & (l >> 1) & (l >> 2) & (l >> 3);  // bit t: modules t..t+3 light, all inside
        // Both sides are counted separately, so a pattern with four light modules before and after
        // it costs 80.
        straf += 40 * std::popcount(m & (l4 << 4));    // four light before (s >= 4)
        straf += 40 * std::popcount(m & (l4 >> 7));    // four light after (s + 11 <= w)
    }
    return straf;
}

// rijen and kolommen must describe the same grid, since runs are scored in both directions but the
// 2x2 blocks and the dark count come from the rows alone.
long strafpunten(const Lijn* rijen, const Lijn* kolommen, int w) {
    long straf = 0, donker = 0;
    const Lijn paren = (Lijn{1} << (w - 1)) - 1;
    for (int i = 0; i < w; ++i) {
        straf += lijn_straf(rijen[i], w) + lijn_straf(kolommen[i], w);
        donker += std::popcount(rijen[i]);
        if (i + 1 < w) {
            Lijn a = rijen[i], b = rijen[i + 1];
            // Bit b is set when modules b and b + 1 of this row and the next all have one colour;
            // paren drops the last column, which has no right neighbour. Blocks may overlap, so an
            // even 3x3 area counts 4 times and costs 12.
            Lijn gelijk = ~(a ^ (a >> 1)) & ~(a ^ b) & ~(b ^ (b >> 1)) & paren;
            straf += 3 * std::popcount(gelijk);
        }
    }
    long p = 100 * donker / (static_cast<long>(w) * w);
    // Each full step of 5 percentage points away from half dark costs 10: 44 percent gives 6 / 5 =
    // 1 step, so 10.
    straf += 10 * (std::labs(p - 50) / 5);
    return straf;
}

}  // namespace

// The five data bits are followed by ten check bits, the remainder of a binary division by 0x537.
// The final XOR keeps the result from being all zero: mask 0 gives 0x5412, mask 1 gives 0x5125.
std::uint32_t qr_formaat_bits(int masker) {
    std::uint32_t data = static_cast<std::uint32_t>(masker & 7);  // level M: 00
    std::uint32_t rest = data << 10;
    for (int i = 14; i >= 10; --i)
        if (rest & (1u << i)) rest ^= 0x537u << (i - 10);
    return ((data << 10) | rest) ^ 0x5412u;
}

// Same division with twelve check bits and no final XOR. Version 7 starts as 0x7000, leaves
// remainder 0xc94 and gives 0x7c94.
std::uint32_t qr_versie_bits(int versie) {
    std::uint32_t data = static_cast<std::uint32_t>(versie);
    std::uint32_t rest = data << 12;
    for (int i = 17; i >= 12; --i)
        if (rest & (1u << i)) rest ^= 0x1f25u << (i - 12);
    return (data << 12) | rest;
}

std::optional<QrSymbool> qr_symbool(std::string_view tekst) {
    const int n = static_cast<int>(std::min<size_t>(tekst.size(), 100000));
    // Version 10 holds 216 data codewords, or 1728 bits. With its 20 header bits, 213 bytes need
    // 1724 and 214 would need 1732. Empty text is refused as well.
    if (n == 0 || tekst.size() > 213) return std::nullopt;
    int v = 0;
    // The header is 4 mode bits plus an 8-bit length up to version 9, hence 12; version 10 has a
    // 16-bit length, hence the separate test with 20. The smallest version that fits wins: 14
    // bytes need 124 of the 128 bits in version 1, 15 bytes go to version 2.
    for (int k = 1; k <= 9; ++k)
        if (8 * data_codewoorden(k) >= 12 + 8 * n) {
            v = k;
            break;
        }
    if (v == 0) {
        if (8 * data_codewoorden(10) >= 20 + 8 * n) v = 10;
        else return std::nullopt;
    }
    const int w = 4 * v + 17;
    const int dcw = data_codewoorden(v);
    const int capaciteit = 8 * dcw;

    // Bit stream.
    std::vector<std::uint8_t> data(static_cast<size_t>(dcw), 0);
    int bitpos = 0;
    // Writes the highest bit first and only ever sets ones, so it relies on data starting out as
    // zeros.
    auto schrijf = [&](std::uint32_t waarde, int bits) {
        for (int b = bits - 1; b >= 0; --b, ++bitpos)
            if ((waarde >> b) & 1) data[static_cast<size_t>(bitpos >> 3)] |= static_cast<std::uint8_t>(0x80 >> (bitpos & 7));
    };
    schrijf(0b0100, 4);
    schrijf(static_cast<std::uint32_t>(n), v == 10 ? 16 : 8);
    for (int i = 0; i < n; ++i) schrijf(static_cast<unsigned char>(tekst[static_cast<size_t>(i)]), 8);
    // The terminator and the fill up to a whole byte are zero bits that are already in place, so
    // moving bitpos is enough. One byte of text takes 20 bits, the terminator makes 24, and the
    // remaining 13 of 16 codewords become alternating filler.
    bitpos += std::min(4, capaciteit - bitpos);
    bitpos = (bitpos + 7) / 8 * 8;
    for (int i = bitpos / 8, pad = 0; i < dcw; ++i, pad ^= 1) data[static_cast<size_t>(i)] = pad ? 0x11 : 0xec;

    // Blocks, error correction, interleaving.
    const int R = ruwe_codewoorden(v), B = kBlokken[v], E = kEcPerBlok[v];
    // When the codewords do not divide evenly, the last blocks get one data byte more. Version 10:
    // 346 / 5 - 26 = 43 and 346 % 5 = 1, so four blocks of 43 and one of 44, together 216.
    const int kort = R / B - E, aantal_kort = B - R % B;
    std::vector<std::uint8_t> ec(static_cast<size_t>(B * E));
    std::vector<int> begin(static_cast<size_t>(B)), lengte(static_cast<size_t>(B));
    for (int b = 0, pos = 0; b < B; ++b) {
        begin[static_cast<size_t>(b)] = pos;
        lengte[static_cast<size_t>(b)] = kort + (b >= aantal_kort ? 1 : 0);
        rs_rest(&data[static_cast<size_t>(pos)], lengte[static_cast<size_t>(b)], E, &ec[static_cast<size_t>(b * E)]);
        pos += lengte[static_cast<size_t>(b)];
    }
    std::vector<std::uint8_t> reeks;
    reeks.reserve(static_cast<size_t>(R));
    // Takes byte i of every block in turn. The extra round at i = kort only picks up the last byte
    // of the longer blocks and adds nothing when all are equal.
    for (int i = 0; i <= kort; ++i)
        for (int b = 0; b < B; ++b)
            if (i < lengte[static_cast<size_t>(b)]) reeks.push_back(data[static_cast<size_t>(begin[static_cast<size_t>(b)] + i)]);
    for (int i = 0; i < E; ++i)
        for (int b = 0; b < B; ++b) reeks.push_back(ec[static_cast<size_t>(b * E + i)]);

    // Function patterns, then the data in the zig-zag order.
    Rooster r(w);
    functiepatronen(r, v);
    size_t bit = 0;
    const size_t bits_totaal = reeks.size() * 8;
    int strook = 0;
    for (int rechts = w - 1; rechts >= 1; rechts -= 2, ++strook) {
        // Column 6 is the vertical timing line and belongs to no strip, so the strips left of it
        // move one column over. The direction follows strook, not the column, and so keeps
        // alternating.
        if (rechts == 6) rechts = 5;
        bool omhoog = strook % 2 == 0;
        for (int t = 0; t < w; ++t) {
            int rij = omhoog ? w - 1 - t : t;
            for (int k = 0; k < 2; ++k) {
                int kol = rechts - k;
                std::uint8_t& m = r.at(rij, kol);
                if (m & 2) continue;
                // When the bits run out, the few remaining modules stay light, but they are not
                // function modules and still take part in the masking.
                if (bit < bits_totaal) {
                    if ((reeks[bit >> 3] >> (7 - (bit & 7))) & 1) m |= 1;
                    ++bit;
                }
            }
        }
    }

    // Mask choice. The unmasked grid as row and column words; per mask the masked words, the
    // format information written into them, and the penalty.
    std::array<Lijn, 57> basis_r{}, vrij_r{}, basis_k{}, vrij_k{};
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j) {
            std::uint8_t m = r.at(i, j);
            Lijn bj = Lijn{1} << j, bi = Lijn{1} << i;
            if (m & 1) basis_r[static_cast<size_t>(i)] |= bj, basis_k[static_cast<size_t>(j)] |= bi;
            if (!(m & 2)) vrij_r[static_cast<size_t>(i)] |= bj, vrij_k[static_cast<size_t>(j)] |= bi;
        }
    int beste = 0;
    long laagste = -1;
    for (int k = 0; k < 8; ++k) {
        const auto& pat = masker_woorden(w, k);
        std::array<Lijn, 57> rij{}, kol{};
        for (int i = 0; i < w; ++i) {
            rij[static_cast<size_t>(i)] = basis_r[static_cast<size_t>(i)] ^ (pat.rij[static_cast<size_t>(i)] & vrij_r[static_cast<size_t>(i)]);
            kol[static_cast<size_t>(i)] = basis_k[static_cast<size_t>(i)] ^ (pat.kol[static_cast<size_t>(i)] & vrij_k[static_cast<size_t>(i)]);
        }
        // The format bits depend on the mask and count in the penalty. The base grid still carries
        // those of mask 0, so light modules have to be cleared explicitly as well.
        formaat_plaatsen(w, k, [&](int ri, int ci, bool d) {
            Lijn bj = Lijn{1} << ci, bi = Lijn{1} << ri;
            if (d) rij[static_cast<size_t>(ri)] |= bj, kol[static_cast<size_t>(ci)] |= bi;
            else rij[static_cast<size_t>(ri)] &= ~bj, kol[static_cast<size_t>(ci)] &= ~bi;
        });
        long s = strafpunten(rij.data(), kol.data(), w);
        // A negative laagste means nothing has been scored yet. The strict comparison lets the
        // lowest mask number win a tie.
        if (laagste < 0 || s < laagste) {
            laagste = s;
            beste = k;
        }
    }
    masker_toepassen(r, beste);
    formaat_schrijven(r, beste);

    QrSymbool sym;
    sym.versie = v;
    sym.breedte = w;
    sym.masker = beste;
    sym.donker.resize(r.m.size());
    sym.functie.resize(r.m.size());
    for (size_t i = 0; i < r.m.size(); ++i) {
        sym.donker[i] = r.m[i] & 1;
        sym.functie[i] = (r.m[i] >> 1) & 1;
    }
    return sym;
}

namespace {
void getal_erbij(std::string& uit, int n) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    uit.append(buf, r.ptr);
}
}  // namespace

std::optional<std::string> qr_svg(std::string_view tekst) {
    auto sym = qr_symbool(tekst);
    if (!sym) return std::nullopt;
    // Four light modules of margin on each side; the + 4 on the coordinates below shifts the
    // drawing by the same amount.
    const int w = sym->breedte, N = w + 8;
    std::string pad;
    pad.reserve(static_cast<size_t>(w * w) * 3);
    for (int r = 0; r < w; ++r) {
        int c = 0;
        while (c < w) {
            if (!sym->op(r, c)) {
                ++c;
                continue;
            }
            int start = c;
            while (c < w && sym->op(r, c)) ++c;
            // Each horizontal run of dark modules becomes one rectangle of height 1, which keeps
            // the path short. The top row of the upper-left finder gives "M4 4h7v1h-7z".
            int L = c - start;
            pad += 'M';
            getal_erbij(pad, start + 4);
            pad += ' ';
            getal_erbij(pad, r + 4);
            pad += 'h';
            getal_erbij(pad, L);
            pad += "v1h-";
            getal_erbij(pad, L);
            pad += 'z';
        }
    }
    std::string n = std::to_string(N);
    std::string uit;
    uit.reserve(pad.size() + 256);
    uit += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    uit += n;
    uit += ' ';
    uit += n;
    uit += "\" shape-rendering=\"crispEdges\" role=\"img\" aria-label=\"QR\"><rect width=\"";
    uit += n;
    uit += "\" height=\"";
    uit += n;
    uit += "\" fill=\"#fff\"/><path d=\"";
    uit += pad;
    uit += "\" fill=\"#000\"/></svg>";
    return uit;
}

}  // namespace vz
