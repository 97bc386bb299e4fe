// The label sheet document: placing labels in cells, the font-size estimate, the document's
// preview and print forms, and its pages as the PDF browser prints them.
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "etiket_hulp.h"
#include "etiketten/etiketdocument.h"
#include "gereedschap.h"
#include "platform/pdf.h"

using namespace vz;

namespace {

// Three columns of 70 mm fill the 210 mm width and eight rows of 37 mm take 296 of the 297 mm.
// Margins and gaps keep their defaults, so cell 5 (second column, second row) lies at 70 mm, 37
// mm, which the expected positions below build on. The tests take the format by value and change
// single sizes.
Etiketvel a4_3x8() {
    Etiketvel v;
    v.naam = "3x8";
    v.papier_breedte = 210, v.papier_hoogte = 297, v.kolommen = 3, v.rijen = 8;
    v.etiket_breedte = 70, v.etiket_hoogte = 37;
    return v;
}

// A roll counts as paper of exactly one label: one column, one row, page size equal to label size.
// PaginasInDePdf therefore expects as many pages as labels.
Etiketvel rol() {
    Etiketvel v;
    v.naam = "rol";
    v.rol = true;
    v.papier_breedte = v.etiket_breedte = 89, v.papier_hoogte = v.etiket_hoogte = 36, v.kolommen = v.rijen = 1;
    return v;
}

// The 1-based cell numbers of every sheet.
std::vector<std::vector<int>> vakjes(const Vellen& vellen) {
    // The placement counts cells from 0, the page markup and the tables below from 1, hence the +
    // 1. A sheet without labels still adds an empty list, so an empty first sheet shows up as {{},
    // {1}} and is not lost.
    std::vector<std::vector<int>> uit;
    for (const auto& vel : vellen) {
        uit.emplace_back();
        for (const auto& p : vel) uit.back().push_back(p.vakje + 1);
    }
    return uit;
}

// Both ends count: reeks(10, 24) gives 15 numbers. With van above tot the list is empty.
std::vector<int> reeks(int van, int tot) {
    std::vector<int> r;
    for (int i = van; i <= tot; ++i) r.push_back(i);
    return r;
}

std::vector<int> plus(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Etiket> adressen(std::size_t n, std::vector<std::string> regels = {"Jansen", "Dorpsstraat 1"}) {
    Etiket e;
    e.regels = std::move(regels);
    return std::vector<Etiket>(n, e);
}

std::size_t tel(const std::string& tekst, const std::string& stuk) {
    std::size_t n = 0;
    for (auto p = tekst.find(stuk); p != std::string::npos; p = tekst.find(stuk, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(EtiketDocument, Plaatsen) {
    // Skipped cells and the start hold for the first sheet only. In the first case cells 5, 6, 8
    // and 10 to 24 take 18 of the 20 labels, and the other two start the second sheet at cell 1.
    // With 26 labels and cell 2 skipped, 23 go on the first sheet and three on the next, where
    // cell 2 is used again.
    struct Geval {
        const char* wat;
        std::size_t aantal;
        int start;
        std::vector<int> overslaan;
        std::vector<std::vector<int>> verwacht;
    } gevallen[] = {
        {"start 5 skipping 7 and 9", 20, 5, {7, 9}, {plus({5, 6, 8}, reeks(10, 24)), {1, 2}}},
        {"start 0 acts as 1", 3, 0, {}, {{1, 2, 3}}},
        {"start 99 is the last cell", 2, 99, {}, {{24}, {1}}},
        {"skipping 0, 25 and the start itself", 2, 23, {0, 25, 23}, {{24}, {1}}},
        {"every cell from the start skipped: the first sheet stays empty", 1, 24, {24}, {{}, {1}}},
        {"later sheets ignore the skipped cells", 26, 1, {2}, {plus({1}, reeks(3, 24)), {1, 2, 3}}},
        {"no labels", 0, 5, {}, {}},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(vakjes(etiketten_plaatsen(g.aantal, 24, false, g.start, g.overslaan)), g.verwacht) << g.wat;
    // On a roll neither the start 5 nor the skipped cell 1 counts: three labels give three sheets,
    // each using cell 1.
    EXPECT_EQ(vakjes(etiketten_plaatsen(3, 1, true, 5, {1})), (std::vector<std::vector<int>>{{1}, {1}, {1}}));
}

TEST(EtiketDocument, Schatting) {
    // The arguments after the lines are the width and height in mm and the largest size in points.
    // Two short lines would fit at a larger size, so the maximum of 13 comes back.
    EXPECT_EQ(tekstbreedte_schatten({{"ABC", 1}, {"de", 1}}, 60, 20, 13), 13);
    EXPECT_EQ(tekstbreedte_schatten({{std::string(40, 'W'), 1}}, 60, 20, 13), 5);
    // No lines means nothing limits the size, and the maximum is the answer.
    EXPECT_EQ(tekstbreedte_schatten({}, 60, 20, 13), 13);
    // Height-bound: 4 lines in 10 mm allow 10 / (4 x 1.18 x 0.3528) = 6.00 pt.
    EXPECT_EQ(tekstbreedte_schatten({{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, 60, 10, 13), 6);
    // Width-bound, rounded down to a quarter point: "Mmmm" is 3.4 em; 30 / (3.4 x 0.3528) = 25.01.
    EXPECT_EQ(tekstbreedte_schatten({{"Mmmm", 1}}, 30, 100, 40), 25);
    // A tenth of a millimetre less gives 29.9 / (3.4 x 0.3528) = 24.93, which goes down to 24.75.
    // Rounding to the nearest quarter would give 25 and a line wider than the space.
    EXPECT_EQ(tekstbreedte_schatten({{"Mmmm", 1}}, 29.9, 100, 40), 24.75);
    // Accented and other non-ASCII letters count as 0.52 em, the middle dot as 0.35.
    EXPECT_EQ(tekstbreedte_schatten({{"\u00e9\u00e9\u00e9\u00e9\u00e9", 1}}, 20, 100, 40),
              tekstbreedte_schatten({{"aaaaa", 1}}, 20, 100, 40));
}

TEST(EtiketDocument, Posities) {
    auto st = etiket_standaard();
    Etiketvel v = a4_3x8();
    auto html = etiketten_html_opbouwen(v, st, adressen(5), etiketten_plaatsen(5, 24, false, 1, {}), {});
    EXPECT_NE(html.find("style=\"left:70mm;top:37mm\""), std::string::npos);  // cell 5
    // Cell 3 has two columns to its left, so its offset is 4.75 + 2 x (70 + 2.5) = 149.75 mm: the
    // gap counts between columns, the margin once.
    v.tussen_kolommen = 2.5, v.marge_links = 4.75;
    html = etiketten_html_opbouwen(v, st, adressen(3), etiketten_plaatsen(3, 24, false, 1, {}), {});
    EXPECT_NE(html.find("style=\"left:149.75mm;top:0mm\""), std::string::npos);  // cell 3
    // The inner margin is at most a third of the label: 4 on 38 x 10 mm is 3.333.
    Etiketvel klein = a4_3x8();
    // The shorter side sets the limit: 10 / 3 is below 4, whereas 38 / 3 = 12.667 would have left
    // the margin at 4.
    klein.etiket_breedte = 38, klein.etiket_hoogte = 10;
    html = etiketten_html_opbouwen(klein, st, adressen(1), etiketten_plaatsen(1, 24, false, 1, {}), {});
    EXPECT_NE(html.find(".in { position: absolute; left: 3.333mm; top: 3.333mm; right: 3.333mm; bottom: 3.333mm;"),
              std::string::npos);
}

TEST(EtiketDocument, VoorbeeldEnAfdruk) {
    auto st = etiket_standaard();
    const Etiketvel v = a4_3x8();
    // The same placement serves the preview and the print below, so differences between the two
    // documents come from the options alone.
    const auto vellen = etiketten_plaatsen(20, 24, false, 5, {7, 9});
    EtiketOpties o;
    o.gebruikt = {1, 2, 3, 4, 7, 9};
    o.voorbeeld = true;
    o.x = 1.5, o.y = -0.5;  // never in the preview
    const std::string voorbeeld = etiketten_html_opbouwen(v, st, adressen(20), vellen, o);
    for (int c : {1, 2, 3, 4, 7, 9})
        EXPECT_NE(voorbeeld.find("<div class=\"leeg gebruikt\" data-vakje=\"" + std::to_string(c) + "\""),
                  std::string::npos)
            << c;
    EXPECT_NE(voorbeeld.find("title=\"Vakje 7: al gebruikt\""), std::string::npos);
    EXPECT_NE(voorbeeld.find("<div class=\"et start\" data-vakje=\"5\" style=\"left:70mm;top:37mm\">"),
              std::string::npos);
    EXPECT_EQ(tel(voorbeeld, "class=\"leeg"), 6u + 22u);  // the second sheet's cells 3-24 are empty
    // 18 labels and 6 empty cells make 24. The search includes the equals sign and quote because
    // the style rule for hovering, checked below, also names data-vakje.
    EXPECT_EQ(tel(voorbeeld, "data-vakje=\""), 24u);         // the first sheet's only
    EXPECT_NE(voorbeeld.find("<div class=\"velnr\">vel 1 van 2</div>"), std::string::npos);
    EXPECT_NE(voorbeeld.find("<div class=\"velnr\">vel 2 van 2</div>"), std::string::npos);
    EXPECT_NE(voorbeeld.find("left: 0mm; top: 0mm;"), std::string::npos);
    EXPECT_NE(voorbeeld.find(".leeg[data-vakje]:hover"), std::string::npos);
    EXPECT_NE(met_taal(EN, [&] { return etiketten_html_opbouwen(v, st, adressen(20), vellen, o); })
                  .find("<div class=\"velnr\">sheet 2 of 2</div>"),
              std::string::npos);

    // Only voorbeeld changes. The list of used cells and the offset stay set, so the print must
    // drop the first by itself and apply the second.
    o.voorbeeld = false;
    const std::string afdruk = etiketten_html_opbouwen(v, st, adressen(20), vellen, o);
    for (const char* niet : {"class=\"leeg", "data-vakje", " start\"", "velnr", ".leeg", "box-shadow"})
        EXPECT_EQ(afdruk.find(niet), std::string::npos) << niet;
    EXPECT_NE(afdruk.find(".vel > .schuif { position: absolute; left: 1.5mm; top: -0.5mm;"), std::string::npos);
    EXPECT_EQ(tel(afdruk, "<section class=\"vel\">"), 2u);
    // The closing quote after et matters: a label with a second class, such as the preview's "et
    // start", would not count, so 20 also shows that the start label has become an ordinary one.
    EXPECT_EQ(tel(afdruk, "<div class=\"et\""), 20u);

    // One sheet: no sheet numbers. No sheet: only the script.
    EXPECT_EQ(etiketten_html_opbouwen(v, st, adressen(1), etiketten_plaatsen(1, 24, false, 1, {}),
                                      EtiketOpties{.voorbeeld = true})
                  .find("velnr\">"),
              std::string::npos);
    const std::string leeg = etiketten_html_opbouwen(v, st, {}, {}, {});
    EXPECT_EQ(leeg.find("<section"), std::string::npos);
    EXPECT_NE(leeg.find("<body><script>"), std::string::npos);
    // A roll's cells are not to be chosen.
    EXPECT_EQ(etiketten_html_opbouwen(rol(), st, adressen(2), etiketten_plaatsen(2, 1, true, 1, {}),
                                      EtiketOpties{.voorbeeld = true})
                  .find("data-vakje=\""),
              std::string::npos);
}

TEST(EtiketDocument, InhoudVanDeEtiketten) {
    auto st = etiket_standaard();
    st.midden = true;
    st.lettertype = "Times New Roman";
    const Etiketvel v = a4_3x8();
    EtiketOpties o;
    o.afzender = "Bakker & Zn \u00b7 Markt 1";
    std::string html = etiketten_html_opbouwen(v, st, adressen(1, {"A&B <\"C\">", "Dorpsstraat 1"}),
                                               etiketten_plaatsen(1, 24, false, 1, {}), o);
    EXPECT_NE(html.find("<div class=\"r\">A&amp;B &lt;&quot;C&quot;&gt;</div>"), std::string::npos) << html;
    EXPECT_NE(html.find("<div class=\"r afz\">Bakker &amp; Zn \u00b7 Markt 1</div>"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"in adres midden\" data-pt=\"13\" style=\"font-size:13pt\">"),
              std::string::npos);
    EXPECT_NE(html.find("font-family: 'Times New Roman', Arial, sans-serif;"), std::string::npos);
    EXPECT_EQ(html.find("border:0.2mm solid #888;"), std::string::npos);

    Etiket p;
    p.soort = Etiket::Soort::product;
    p.product = {.naam = "Schroef", .prijs = "\u20ac 12,50", .noot = "excl. btw", .eenheid = "per kg",
                 .code = "ABC-123", .locatie = "A1", .barcode = "ABC-123"};
    Etiketvel groot = a4_3x8();
    // The extra height gives the bars their full 12 mm, the cap that the Code 128 tests show; the
    // markup expected below names that height.
    groot.etiket_hoogte = 60;
    st.midden = false;
    st.kaders = true;
    html = etiketten_html_opbouwen(groot, st, {p}, etiketten_plaatsen(1, 24, false, 1, {}), {});
    EXPECT_NE(html.find("<div class=\"in prod links\" data-pt=\""), std::string::npos);
    EXPECT_NE(html.find("<div class=\"pn\">Schroef</div><div class=\"r pp\"><b>\u20ac 12,50</b> <span "
                        "class=\"pe\">per kg</span></div><div class=\"r pnoot\">excl. btw</div><div class=\"r "
                        "pc\"><span>ABC-123</span><span>A1</span></div><div class=\"pbc\" style=\"height:12mm\"><svg "
                        "class=\"bc\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("border:0.2mm solid #888;"), std::string::npos);
    // Without a price the unit moves to a row of its own, and without a code the row for code and
    // location holds the location alone.
    p.product.prijs.reset();
    p.product.noot.reset();
    p.product.code.reset();
    html = etiketten_html_opbouwen(groot, st, {p}, etiketten_plaatsen(1, 24, false, 1, {}), {});
    EXPECT_NE(html.find("<div class=\"r pe\">per kg</div><div class=\"r pc\"><span>A1</span></div>"),
              std::string::npos);

    Etiket proef;
    proef.soort = Etiket::Soort::proef;
    // The number printed is proefnummer, not the cell: 7 stands in the first cell here.
    proef.proefnummer = 7;
    Etiketvel l7160 = a4_3x8();
    l7160.etiket_breedte = 63.5, l7160.etiket_hoogte = 38.1;
    html = etiketten_html_opbouwen(l7160, st, {proef}, etiketten_plaatsen(1, 24, false, 1, {}),
                                   EtiketOpties{.proef = true});
    EXPECT_NE(html.find("<div class=\"et proefvak\" style=\"left:0mm;top:0mm\"><div class=\"in proef\"><div "
                        "class=\"pnr\">7</div><div class=\"pmaat\">63,5 \u00d7 38,1 mm</div></div><i "
                        "class=\"kruis\"></i></div>"),
              std::string::npos)
        << html;
}

// The PDF browser prints one page per sheet, one per label on a roll, and no blank page after
// the last (the script follows the last sheet).
TEST(EtiketDocument, PaginasInDePdf) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    // The process number keeps the directories of simultaneous test runs apart.
    const auto map = std::filesystem::temp_directory_path() / ("vz-etiketpdf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    // A page size in points is mm / 25.4 x 72: 210 gives 595.28 and 36 gives 102.05. 30 labels
    // need a second sheet; 24 fill one exactly, the case in which a blank page after the last
    // would show.
    struct Geval {
        Etiketvel vel;
        std::size_t aantal;
        int paginas;
        double breedte, hoogte;  // points; the browser rounds the page to within a point
    } gevallen[] = {{a4_3x8(), 30, 2, 595.28, 841.89}, {a4_3x8(), 24, 1, 595.28, 841.89}, {rol(), 3, 3, 252.28, 102.05}};
    for (const auto& g : gevallen) {
        const auto vellen = etiketten_plaatsen(g.aantal, static_cast<int>(g.vel.kolommen * g.vel.rijen), g.vel.rol, 1, {});
        const std::string html = etiketten_html_opbouwen(g.vel, etiket_standaard(), adressen(g.aantal), vellen, {});
        const auto pdf = map / "etiketten.pdf";
        auto r = html_naar_pdf(html, pdf.string(), false, Papiermaat{g.vel.papier_breedte, g.vel.papier_hoogte});
        ASSERT_TRUE(r) << r.error();
        const std::string info = test::uitvoer("pdfinfo " + test::shell(pdf.string()));
        // m holds positions inside info, so info has to be a named string that outlives it.
        std::smatch m;
        // ASSERT, because without a match m[1] is empty and std::stoi would throw.
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
        EXPECT_EQ(std::stoi(m[1]), g.paginas) << g.vel.naam << " " << g.aantal;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) << info;
        EXPECT_NEAR(std::stod(m[1]), g.breedte, 1.0);
        EXPECT_NEAR(std::stod(m[2]), g.hoogte, 1.0);
    }
    std::filesystem::remove_all(map);
}
