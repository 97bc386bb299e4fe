// The PDF merge: small hand-made files whose every byte is known, and PDFs of real
// invoices from the PDF browser, checked with qpdf and pdfinfo.
#include "document/pdfsamen.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "platform/pdf.h"
#include "uitvoer.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string tekst(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A classic PDF of the given objects (number -> text between "obj" and "endobj"), its
// cross-reference table made to fit, with /Size and /Root as given.
std::string pdf(const std::map<int, std::string>& objecten, int size, int root, std::string trailer_extra = "") {
    std::string uit = "%PDF-1.4\n";
    std::map<int, std::size_t> plek;
    for (const auto& [n, t] : objecten) {
        // Taken before the object is written, so the offset points at the first digit of its "n 0
        // obj" line. The first object lies at 9, the length of the header line.
        plek[n] = uit.size();
        uit += std::to_string(n) + " 0 obj\n" + t + "\nendobj\n";
    }
    const std::size_t x = uit.size();
    // The table runs to the highest object present, while /Size is whatever the caller passes.
    // With objects 1 to 4 and size 12 it holds five entries, 0 to 4.
    const int hoogste = objecten.empty() ? 0 : objecten.rbegin()->first;
    uit += "xref\n0 " + std::to_string(hoogste + 1) + "\n";
    for (int j = 0; j <= hoogste; ++j) {
        char r[32];
        // Both forms make exactly 20 bytes: ten digits, a space, five digits, a space, a letter, a
        // space and a newline. Entries are found by multiplying, so another width would shift
        // those after it. Numbers without an object become free entries, and object 0 alone gets
        // generation 65535.
        if (plek.count(j))
            std::snprintf(r, sizeof r, "%010zu 00000 n \n", plek[j]);
        else
            std::snprintf(r, sizeof r, "0000000000 %05d f \n", j == 0 ? 65535 : 0);
        uit += r;
    }
    uit += "trailer\n<< /Size " + std::to_string(size) + " /Root " + std::to_string(root) + " 0 R" + trailer_extra +
           " >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    return uit;
}

// `na` is written between the data and "endstream" and is not counted in /Length, which lets a
// test vary that white space while the length stays right.
std::string stroom(std::string_view data, std::string_view na = "\n") {
    return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + std::string(data) + std::string(na) + "endstream";
}

// One page per page object, each with a content stream, under root `wortel`.
std::string een_pagina(int wortel, int inhoud) {
    return "<< /Type /Page /Parent " + std::to_string(wortel) + " 0 R /MediaBox [0 0 595 842] /Contents " +
           std::to_string(inhoud) + " 0 R >>";
}

// Also false when qpdf is not installed, since the shell command then fails; a caller that can do
// without qpdf has to check for the program itself.
bool qpdf_akkoord(const std::string& inhoud) {
    const fs::path f = fs::temp_directory_path() / ("vz-samen-" + std::to_string(::getpid()) + ".pdf");
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before qpdf opens it.
    std::ofstream(f, std::ios::binary) << inhoud;
    bool ok = std::system(("qpdf --check '" + f.string() + "' >/dev/null 2>&1").c_str()) == 0;
    fs::remove(f);
    return ok;
}

TEST(PdfSamen, TweeInvoerenKrijgenNieuweNummers) {
    // Sizes 12 and 9, catalogs 1, page-tree roots 2 and 3 with one and two pages.
    std::string a = pdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                         {3, een_pagina(2, 4)},
                         {4, stroom("BT /F1 12 Tf (4 0 R) Tj ET")}},
                        12, 1);
    std::string b = pdf({{1, "<< /Type /Catalog /Pages 3 0 R >>"},
                         {2, stroom("q Q")},
                         {3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>"},
                         {4, een_pagina(3, 2)},
                         {5, een_pagina(3, 2)}},
                        9, 1);
    // Each input is moved up by the sizes before it: the first keeps its numbers, the second gets
    // 12 added, so its objects 1 to 5 become 13 to 17. The new page-tree root takes 12 + 9 = 21
    // and the new catalog 22, which makes /Size 23. The old catalogs, 1 and 13, are left out.
    auto m = pdf_samenvoegen({bytes(a), bytes(b)});
    ASSERT_TRUE(m) << m.error();
    const std::string uit = tekst(*m);
    // The old roots become the children of the new one, the second as 12 + 3 = 15, and the page
    // counts add up: 1 + 2 = 3.
    EXPECT_NE(uit.find("21 0 obj\n<< /Type /Pages /Kids [2 0 R 15 0 R] /Count 3 >>"), std::string::npos) << uit;
    EXPECT_NE(uit.find("22 0 obj\n<< /Type /Catalog /Pages 21 0 R >>"), std::string::npos);
    // The old root gains a /Parent at the front of its dictionary. The two spaces after it are the
    // inserted one and the one that already stood before /Type.
    EXPECT_NE(uit.find("15 0 obj\n<< /Parent 21 0 R  /Type /Pages /Kids [16 0 R 17 0 R] /Count 2 >>"), std::string::npos)
        << uit;
    // References move along with the objects: parent 3 becomes 15 and contents 2 becomes 14, while
    // the numbers in /MediaBox are no references and stay.
    EXPECT_NE(uit.find("16 0 obj\n<< /Type /Page /Parent 15 0 R /MediaBox [0 0 595 842] /Contents 14 0 R >>"),
              std::string::npos);
    // A reference written inside a string keeps its text.
    EXPECT_NE(uit.find("(4 0 R) Tj"), std::string::npos);
    // The table: 23 entries of 20 bytes; 0, 1, 12 and 13 free.
    auto x = uit.find("xref\n0 23\n");
    ASSERT_NE(x, std::string::npos);
    // The two heading lines, "xref" and "0 23", take 5 bytes each with their newlines, so the
    // entries begin at x + 10.
    std::string tabel = uit.substr(x + 10, 23 * 20);
    EXPECT_EQ(tabel.substr(0, 20), "0000000000 65535 f \n");
    for (int j : {1, 12, 13}) EXPECT_EQ(tabel.substr(j * 20, 20), "0000000000 00000 f \n") << j;
    for (int j : {2, 3, 4, 14, 15, 16, 17, 21, 22}) {
        auto off = std::stoull(tabel.substr(j * 20, 10));
        // Each offset has to land exactly on its own "n 0 obj" line; the 6 is the length of " 0
        // obj".
        EXPECT_EQ(uit.substr(off, std::to_string(j).size() + 6), std::to_string(j) + " 0 obj") << j;
    }
    // Compared through to the end of the text, so nothing may follow the table but this trailer,
    // and startxref must give the position of the table itself.
    EXPECT_EQ(uit.substr(x + 10 + 23 * 20), "trailer\n<< /Size 23 /Root 22 0 R >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n");
    EXPECT_TRUE(qpdf_akkoord(uit) || !programma_aanwezig("qpdf"));
}

TEST(PdfSamen, Weigeringen) {
    // A correct skeleton that most cases share, so that a case differs from a good file in one
    // respect.
    const std::string cat = "<< /Type /Catalog /Pages 2 0 R >>", wortel = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    auto met_stroom = [&](std::string s) { return pdf({{1, cat}, {2, wortel}, {3, een_pagina(2, 4)}, {4, s}}, 5, 1); };
    std::string goed = met_stroom(stroom("abc"));
    // The entries of objects 2 and 3 swapped: each points at the other's "obj" line.
    std::string xref_fout = goed;
    // Skips "xref" with its newline (5), the line "0 5" (4) and the entries of objects 0 and 1 (2
    // * 20). Only the ten offset digits are exchanged; being equally long, they leave the rest of
    // the file in place.
    const auto e2 = xref_fout.find("xref\n") + 5 + 4 + 2 * 20, e3 = e2 + 20;
    const std::string t2 = xref_fout.substr(e2, 10), t3 = xref_fout.substr(e3, 10);
    xref_fout.replace(e2, 10, t3).replace(e3, 10, t2);
    // An empty reden means that the file must be accepted. The first two cases mark the limit:
    // seven white bytes between the data and "endstream" pass, eight do not, with /Length 3 in
    // both.
    struct Geval {
        std::string naam, pdf, reden;
    } gevallen[] = {
        {"zeven wit", met_stroom(stroom("abc", "\n \r\t   ")), ""},
        {"acht wit", met_stroom(stroom("abc", "\n \r\t    ")), "/Length klopt niet"},
        {"te kort", met_stroom("<< /Length 9999 >>\nstream\nabc\nendstream"), "stream te kort"},
        {"geen length", met_stroom("<< /L 3 >>\nstream\nabc\nendstream"), "stream zonder /Length"},
        {"length nergens", met_stroom("<< /Length 9 0 R >>\nstream\nabc\nendstream"), "/Length wijst nergens heen"},
        {"geen pdf", "%PDX-1.4", "geen PDF"},
        {"versleuteld", pdf({{1, cat}, {2, wortel}}, 3, 1, " /Encrypt 5 0 R"), "versleutelde PDF"},
        {"prev", pdf({{1, cat}, {2, wortel}}, 3, 1, " /Prev 9"), "PDF met latere aanvullingen (/Prev)"},
        {"wijst ernaast", xref_fout, "xref wijst niet naar het object"},
        {"geen startxref", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n", "geen startxref"},
        {"geen catalog", pdf({{2, wortel}}, 3, 1), "Catalog ontbreekt"},
        {"wortel met parent", pdf({{1, cat}, {2, "<< /Type /Pages /Parent 1 0 R /Count 0 >>"}}, 3, 1),
         "/Pages-wortel heeft al een /Parent"},
        {"grote size", pdf({{1, cat}, {2, wortel}}, 1 << 30, 1), "/Size te groot"},
    };
    for (const auto& g : gevallen) {
        auto m = pdf_samenvoegen({bytes(g.pdf)});
        if (g.reden.empty()) {
            EXPECT_TRUE(m) << g.naam << ": " << m.error();
        } else {
            ASSERT_FALSE(m) << g.naam;
            // The full message is compared, so a file that is refused for some other reason than
            // the intended one still fails the test.
            EXPECT_EQ(m.error(), "PDF samenvoegen: " + g.reden) << g.naam;
        }
    }
    // An empty list is an error and does not give an empty PDF.
    EXPECT_EQ(pdf_samenvoegen({}).error(), "PDF samenvoegen: niets om samen te voegen");
}

TEST(PdfSamen, Lezers) {
    // The second value is the position just past the last digit: three white bytes and two digits
    // make 5, where a caller can read on.
    EXPECT_EQ(pdf_getal_lezen(" \n 42 0", 0), (std::pair<std::uint64_t, std::size_t>{42, 5}));
    EXPECT_FALSE(pdf_getal_lezen("-1", 0));
    // Too large for 64 bits: the reader gives no result instead of a wrapped number.
    EXPECT_FALSE(pdf_getal_lezen("99999999999999999999", 0));
    // /Sizes comes first and begins with the same letters; the key only matches as a whole name,
    // so the answer is 7 and not 3.
    EXPECT_EQ(pdf_sleutel_getal("<< /Sizes 3 /Size 7 >>", "/Size"), (std::pair{std::uint64_t{7}, PdfGetalSoort::Getal}));
    // For a reference the value is the object number, and the R may be followed directly by the
    // closing brackets.
    EXPECT_EQ(pdf_sleutel_getal("<< /Root 12 0 R>>", "/Root"), (std::pair{std::uint64_t{12}, PdfGetalSoort::Verwijzing}));
    EXPECT_EQ(pdf_sleutel_getal("<< /Root", "/Root").second, PdfGetalSoort::Afwezig);
    // Closing brackets that must not end the dictionary: in a string that also holds an escaped
    // parenthesis, at the end of a hex string, in a comment and after a nested dictionary. The
    // result is the position right after the outer pair.
    const std::string d = "<< /A (>> \\) ) /B <3E3E> % >>\n /C << >> >> rest";
    EXPECT_EQ(pdf_dict_einde(d, 0), d.find(" rest"));
}

// PDFs of real pages from the PDF browser.
std::vector<Bytes> echte_pdfs(int n) {
    std::vector<Bytes> uit;
    for (int i = 1; i <= n; ++i) {
        // The second document gets a page break, so the three have 1, 2 and 1 pages and a merge
        // that loses or repeats a page shows in the total.
        auto b = html_naar_pdf_bytes("<html><body><h1>Factuur F-" + std::to_string(i) + "</h1><p>" +
                                     std::string(i == 2 ? "<div style='page-break-after:always'>een</div>twee" : "") +
                                     "</p></body></html>");
        // A failed document is reported and left out, so the caller must check the count before
        // using an index.
        if (!b) ADD_FAILURE() << b.error();
        else uit.push_back(std::move(*b));
    }
    return uit;
}

std::string qpdf_om(const Bytes& in, const std::string& opties) {
    const fs::path a = fs::temp_directory_path() / ("vz-q-" + std::to_string(::getpid()) + "a.pdf");
    const fs::path b = fs::temp_directory_path() / ("vz-q-" + std::to_string(::getpid()) + "b.pdf");
    std::ofstream(a, std::ios::binary).write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
    // The exit status is not looked at: if qpdf writes no output file, the read below gives an
    // empty string, which the caller has to test for.
    std::system(("qpdf " + opties + " '" + a.string() + "' '" + b.string() + "' 2>/dev/null").c_str());
    std::ifstream f(b, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), {});
    fs::remove(a);
    fs::remove(b);
    return s;
}

TEST(PdfSamen, EchteFacturen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("qpdf");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    auto pdfs = echte_pdfs(3);
    ASSERT_EQ(pdfs.size(), 3u);
    auto m = pdf_samenvoegen(pdfs);
    ASSERT_TRUE(m) << m.error();
    ASSERT_TRUE(qpdf_akkoord(tekst(*m)));
    const fs::path f = fs::temp_directory_path() / ("vz-echt-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(f, std::ios::binary) << tekst(*m);
    const std::string info = opdracht_uitvoer("pdfinfo '" + f.string() + "'");
    // 1 + 2 + 1 pages; the spaces are the column layout of pdfinfo.
    EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
    std::string t = opdracht_uitvoer("pdftotext '" + f.string() + "' -");
    fs::remove(f);
    auto p1 = t.find("F-1"), p2 = t.find("F-2"), p3 = t.find("F-3");
    // A text that is not found gives npos, the largest value, so the ascending order together with
    // p3 being found proves that all three are there and in the order of the input.
    EXPECT_TRUE(p1 < p2 && p2 < p3 && p3 != std::string::npos) << t;

    // Object streams need a cross-reference stream instead of the classic table, which is why that
    // option leads to the second message.
    const std::pair<const char*, const char*> geweigerd[] = {
        {"--encrypt u o 256 --", "PDF samenvoegen: versleutelde PDF"},
        {"--object-streams=generate", "PDF samenvoegen: geen klassieke xref-tabel"},
    };
    for (auto [opties, reden] : geweigerd) {
        std::string anders = qpdf_om(pdfs[0], opties);
        ASSERT_FALSE(anders.empty()) << opties;
        // The refused file comes second, after a good one: one bad input refuses the whole merge,
        // with no result from the others.
        auto r = pdf_samenvoegen({pdfs[1], bytes(anders)});
        ASSERT_FALSE(r) << opties;
        EXPECT_EQ(r.error(), reden);
    }
    // An incremental update: the same file with a later section whose trailer names /Prev.
    std::string oud = tekst(pdfs[0]);
    auto sx = oud.rfind("startxref");
    // The 9 skips the word "startxref" itself; the reader passes over the line end and gives the
    // offset of the existing table, used for /Prev below.
    auto vorige = pdf_getal_lezen(oud, sx + 9);
    ASSERT_TRUE(vorige);
    std::string extra = "99 0 obj\n<< >>\nendobj\n";
    // The old bytes stay untouched, so the added object begins at the old length and the new table
    // directly after that object.
    const std::size_t obj = oud.size();
    const std::size_t x = obj + extra.size();
    char r[32];
    std::snprintf(r, sizeof r, "%010zu 00000 n \n", obj);
    auto root = oud.substr(oud.rfind("/Root"), 12);
    std::string bijgewerkt = oud + extra + "xref\n99 1\n" + r + "trailer\n<< /Size 100 " +
                             root.substr(0, root.find('R') + 1) + " /Prev " + std::to_string(vorige->first) +
                             " >>\nstartxref\n" + std::to_string(x) + "\n%%EOF\n";
    auto u = pdf_samenvoegen({bytes(bijgewerkt)});
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error(), "PDF samenvoegen: PDF met latere aanvullingen (/Prev)");
}

}  // namespace
}  // namespace vz::test
