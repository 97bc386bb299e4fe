/*
 * Turns a text into a bar code drawn as an SVG path sized for a label. The text becomes a row of
 * symbol values with start, check value and stop; each value picks a string of element widths,
 * laid side by side as bars and spaces. A text or label that does not suit gives no code rather
 * than a cut one.
 */
#include "etiketten/code128.h"

#include <algorithm>

#include "etiketten/etiketvel.h"

namespace vz {

namespace {

// The element widths of every value, bar first, in value order; 106 is the stop pattern
// with its final bar.
constexpr std::string_view PATRONEN[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int START_B = 104;
constexpr int STOP = 106;
constexpr int RUST = 10;  // quiet zone on either side, modules

}  // namespace

// For "AB" the values are 33 and 34, the sum is 104 + 1*33 + 2*34 = 205 and the check value 205 %
// 103 = 102, so the result is 104, 33, 34, 102, 106.
std::optional<std::vector<int>> code128_waarden(std::string_view tekst) {
    if (tekst.empty() || tekst.size() > 40) return std::nullopt;
    std::vector<int> w;
    w.reserve(tekst.size() + 3);
    w.push_back(START_B);
    int som = START_B;
    int i = 0;
    for (unsigned char b : tekst) {
        if (b < 32 || b > 126) return std::nullopt;
        w.push_back(b - 32);
        som += ++i * (b - 32);
    }
    w.push_back(som % 103);
    w.push_back(STOP);
    return w;
}

// Each value must be 0 to 106, as it indexes the table. Every value can start with a bar because
// six widths end in a space; the stop pattern has seven and ends in a bar. Quiet zones are not
// included.
std::string code128_modulen(const std::vector<int>& waarden) {
    std::string uit;
    for (int v : waarden) {
        bool balk = true;
        for (char d : PATRONEN[v]) {
            uit.append(static_cast<std::size_t>(d - '0'), balk ? '1' : '0');
            balk = !balk;
        }
    }
    return uit;
}

std::optional<Streepjescode> code128_etiket(std::string_view tekst, double binnen_breedte, double binnen_hoogte) {
    if (binnen_hoogte < 14) return std::nullopt;
    const double h = std::min(0.3 * binnen_hoogte, 12.0);
    auto waarden = code128_waarden(tekst);
    if (!waarden) return std::nullopt;
    int totaal = 2 * RUST;
    // Symbols take 11 modules and the stop 13, so "AB" needs 20 + 4*11 + 13 = 77. On 30 mm a
    // module becomes about 0.39 mm; under 0.19 mm no code is made.
    for (int v : *waarden)
        for (char d : PATRONEN[v]) totaal += d - '0';
    const double m = std::min(binnen_breedte / totaal, 0.5);
    if (m < 0.19) return std::nullopt;

    std::string pad;
    pad.reserve(waarden->size() * 3 * 16);
    int x = RUST;
    for (int v : *waarden) {
        bool balk = true;
        for (char c : PATRONEN[v]) {
            const int d = c - '0';
            if (balk) {
                const std::string ds = std::to_string(d);
                // A bar of 2 at x = 10 gives M10 0h2v1h-2z, a closed box one unit high.
                pad += "M" + std::to_string(x) + " 0h" + ds + "v1h-" + ds + "z";
            }
            x += d;
            balk = !balk;
        }
    }
    Streepjescode uit;
    uit.hoogte = h;
    // The drawing is totaal wide and 1 high; preserveAspectRatio none lets the mm sizes stretch it
    // in both directions.
    uit.svg = "<svg class=\"bc\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(totaal) +
              " 1\" preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\" style=\"width:" + getal_kort(m * totaal) +
              "mm;height:" + getal_kort(h) + "mm\"><path d=\"" + pad + "\" fill=\"#000\"/></svg>";
    return uit;
}

}  // namespace vz
