// The direct command etiket_uitvoer through the routing, with a stand-in zenity for the save
// dialog and a recording xdg-open; PDFs made by the real PDF browser, read by pdfinfo and zbar.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "document/cupsd.h"
#include "etiket_hulp.h"
#include "etiketten/etiketuitvoer.h"
#include "gereedschap.h"
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "tools/afwachten.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

// Routes an invoke of etiket_uitvoer through real registers and a real test database, with only
// the desktop programs replaced. The database has one owner at a time: the constructor moves it
// from t.db into staat, so a test that wants to use t itself must first move it back and
// afterwards return it.
struct Uitvoer {
    test::TestDb t;
    ArmRegister arms;
    Diensten diensten;
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    DirectRegister direct{diensten};
    // The process id keeps test processes that run at the same time out of each other's directory.
    fs::path bin = fs::temp_directory_path() / ("vz-etiketbin-" + std::to_string(::getpid()));
    // getenv may give null, which a std::string can't be built from; hence the test before the
    // second call.
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::vector<Json> gevraagd;  // the arguments etiket_html got
    std::function<void(Json&)> bijwerken;  // changes the answer of etiket_html on its way back

    Uitvoer() {
        registreer_etiketten(arms);
        registreer_direct_etiketten(direct);
        staat->aanroeper = Aanroeper{"s1", "Tester"};
        staat->database.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        // Arguments are recorded before the opdracht runs, so a failing request is counted too;
        // bijwerken sees successful answers only. The lambda holds a bare this, which is why the
        // destructor has to take it away again.
        staat->lokale_weg = [this](DatabaseStaat& s, const Aanroeper& a, std::string_view naam, const Json& args) {
            if (naam == "etiket_html") gevraagd.push_back(args);
            auto antwoord = opdracht_uitvoeren(arms, diensten, s, a, naam, args);
            if (antwoord && naam == "etiket_html" && bijwerken) bijwerken(*antwoord);
            return antwoord;
        };
        fs::create_directories(bin);
        // Each argument goes on its own line and is appended, so xdg.log shows every opening in
        // order, also across several invokes of one test.
        maak("xdg-open", "printf '%s\\n' \"$@\" >> '" + (bin / "xdg.log").string() + "'\n");
        // Until opslaan_als replaces it, the dialog acts as cancelled: exit status 1 and no path.
        maak("zenity", "exit 1\n");
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~Uitvoer() {
        // staat is shared and a copy may outlive this object; without the reset its lambda would
        // point at a destroyed fixture.
        staat->lokale_weg = nullptr;
        ::setenv("PATH", oud_pad.c_str(), 1);
        // Give the database back while staat still holds it, so that t is destroyed owning its own
        // database, as it was built.
        t.db = std::move(staat->database->db);
        test::map_opruimen(bin);
    }
    // Writing again replaces the earlier script. The temporary stream closes at the end of its
    // statement, so the script is complete before it becomes executable.
    void maak(const std::string& naam, const std::string& inhoud) {
        std::ofstream(bin / naam) << "#!/bin/sh\n" << inhoud;
        fs::permissions(bin / naam, fs::perms::owner_all);
    }
    // The save dialog answers `doel`.
    void opslaan_als(const fs::path& doel) { maak("zenity", "echo '" + doel.string() + "'\n"); }

    // Makes the asynchronous answer synchronous. The promise is shared with the callback, so an
    // answer that comes after the time limit still has somewhere to go. An error comes back as a
    // JSON string and a success as its own value, so tests can compare either with EXPECT_EQ.
    Json invoke(const Json& args) {
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto toekomst = beloofd->get_future();
        EXPECT_TRUE(direct.uitvoeren("etiket_uitvoer", args, staat, nullptr,
                                     [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
        if (toekomst.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return "(geen antwoord)";
        auto a = toekomst.get();
        return a ? *a : Json(a.error());
    }
    // Reads through staat, because t.db has been moved from; gives -1 for a code that no row has.
    std::int64_t code(const std::string& c) {
        auto s = staat->database->db.prepare("SELECT ID FROM etiketvellen WHERE Code = ?1");
        s->bind(1, c);
        return *s->stap() ? s->geheel(0) : -1;
    }
};

// Page size in points, 72 to the inch. Zeros remain where pdfinfo's output has no match, so a
// missing or unreadable PDF fails the expectations.
struct Pdf {
    int paginas = 0;
    double breedte = 0, hoogte = 0;
};

Pdf pdfinfo(const fs::path& pad) {
    Pdf p;
    const std::string info = test::uitvoer("pdfinfo " + test::shell(pad.string()));
    std::smatch m;
    if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) p.paginas = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)")))
        p.breedte = std::stod(m[1]), p.hoogte = std::stod(m[2]);
    return p;
}

}  // namespace

TEST(EtiketUitvoer, NietsOfOnbekend) {
    Uitvoer u;
    const Json leeg{{"soort", "adres"}, {"bron", "klanten"}, {"klantIds", Json::array()}};
    for (const char* via : {"afdrukken", "pdf"})
        EXPECT_EQ(u.invoke({{"opties", leeg}, {"via", via}}),
                  "Er is nog niets om af te drukken: kies eerst wie of wat er op de etiketten komt.")
            << via;
    EXPECT_EQ(u.invoke({{"opties", leeg}, {"via", "pdf"}, {"taal", "en"}}),
              "There is nothing to print yet: first choose who or what goes on the labels.");
    const Json tekst{{"bron", "tekst"}, {"tekst", "Jan"}};
    // The output name is matched with its case, and the message for language "de" is the Dutch
    // one.
    EXPECT_EQ(u.invoke({{"opties", tekst}, {"via", "PDF"}, {"taal", "de"}}), "Onbekende uitvoer: PDF");
    EXPECT_EQ(u.invoke({{"opties", {{"soort", "Product"}}}, {"via", "pdf"}}), "Onbekende soort etiket: Product");
    // A cancelled dialog writes nothing; the correction went to the document for no PDF.
    u.gevraagd.clear();
    EXPECT_EQ(u.invoke({{"opties", tekst}, {"via", "pdf"}, {"correctie", {{"x", 1.5}, {"y", -0.5}}}}),
              (Json{{"pad", nullptr}}));
    // The document is requested even though the dialog is then cancelled.
    ASSERT_EQ(u.gevraagd.size(), 1u);
    EXPECT_EQ(u.gevraagd[0]["correctie"], nullptr);
    EXPECT_EQ(u.gevraagd[0]["voorbeeld"], false);
}

TEST(EtiketUitvoer, PdfVanEenRolEnEenVel) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    Uitvoer u;
    const fs::path doel = u.bin / "etiketten.pdf";
    u.opslaan_als(doel);
    Json a = u.invoke({{"opties", {{"bron", "tekst"}, {"tekst", "Jan"}, {"aantal", 3}, {"velId", u.code("rol-89x36")}}},
                       {"via", "pdf"}});
    ASSERT_TRUE(a.is_object()) << a;
    // A roll page carries one label, so 3 labels make 3 pages with 1 on the last.
    EXPECT_EQ(a, (Json{{"pad", doel.string()}, {"etiketten", 3}, {"vellen", 3}, {"laatste", 1}}));
    Pdf p = pdfinfo(doel);
    EXPECT_EQ(p.paginas, 3);
    // 89 mm / 25.4 * 72 = 252.28 points, and 36 mm gives 102.05.
    EXPECT_NEAR(p.breedte, 252.28, 1.0);
    EXPECT_NEAR(p.hoogte, 102.05, 1.0);
    // The new PDF is opened, by an opener that runs on its own after the answer.
    const auto geopend = [&] {
        // Opened afresh at every call; while the log doesn't exist yet the result is empty and the
        // wait goes on.
        std::ifstream xdg(u.bin / "xdg.log");
        return std::string((std::istreambuf_iterator<char>(xdg)), {});
    };
    // The closing newline shows that the line was written whole, not just begun.
    test::afwachten([&] { return geopend().ends_with("\n"); });
    EXPECT_EQ(geopend(), doel.string() + "\n");

    a = u.invoke({{"opties", {{"bron", "tekst"}, {"tekst", "Jan"}, {"aantal", 30}}}, {"via", "pdf"}});
    ASSERT_TRUE(a.is_object()) << a;
    // Without velId the format comes from the settings: 30 labels overflow one sheet of 3 x 8 = 24
    // and fit on two.
    EXPECT_EQ(a["vellen"], 2);
    p = pdfinfo(doel);
    EXPECT_EQ(p.paginas, 2);
    EXPECT_NEAR(p.breedte, 595.28, 1.0);

    // An answer without a paper size renders on A4 (the browser turns it to the landscape
    // of the roll's own page rule).
    u.bijwerken = [](Json& a) { a.erase("papier"); };
    a = u.invoke({{"opties", {{"bron", "tekst"}, {"tekst", "Jan"}, {"velId", u.code("rol-89x36")}}}, {"via", "pdf"}});
    ASSERT_TRUE(a.is_object()) << a;
    p = pdfinfo(doel);
    // Shortest and longest side are compared, so the check holds for either orientation.
    EXPECT_NEAR(std::min(p.breedte, p.hoogte), 595.28, 1.0);
    EXPECT_NEAR(std::max(p.breedte, p.hoogte), 841.89, 1.0);
}

// A product label's barcode survives the PDF: rendered at 600 dpi, zbar reads the code.
TEST(EtiketUitvoer, StreepjescodeInDePdf) {
    VZ_PROGRAMMA_VEREIST("pdftoppm");
    VZ_PROGRAMMA_VEREIST("zbarimg");
    Uitvoer u;
    // t.rij writes through t.db, so the database is borrowed back from staat for the insert and
    // returned before the invoke.
    u.t.db = std::move(u.staat->database->db);
    u.t.rij("producten", {{"ProductID", 1}, {"ProductCode", "ABC-123"}, {"Omschrijving", "Schroef"},
                          {"PrijsExclBTW", 1}, {"BtwPercentage", 21}});
    u.staat->database->db = std::move(u.t.db);
    const fs::path doel = u.bin / "product.pdf";
    u.opslaan_als(doel);
    Json a = u.invoke({{"opties", {{"soort", "product"}, {"velId", u.code("a4-2x4-99x68")}, {"producten", {{{"id", 1}}}}}},
                       {"via", "pdf"}});
    ASSERT_TRUE(a.is_object()) << a;
    const std::string png = (u.bin / "product").string();
    // With -singlefile the image is named product.png, without a page number, which is the name
    // zbarimg is given below.
    ASSERT_EQ(std::system(("pdftoppm -r 600 -gray -png -singlefile " + test::shell(doel.string()) + " " +
                           test::shell(png))
                              .c_str()),
              0);
    // --raw leaves out the symbology prefix; a second barcode read from the page would add a line
    // and fail the comparison.
    EXPECT_EQ(test::uitvoer("zbarimg --quiet --raw " + test::shell(png + ".png") + " 2>/dev/null"), "ABC-123\n");
}

// Printed on a private CUPS queue: one job, the correction in the document, the roll's page.
TEST(EtiketUitvoer, Afdrukken) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    test::PrivateCups cups({{"etiket", true}});
    ASSERT_TRUE(cups.klaar);
    Uitvoer u;
    const Json correctie{{"x", 1.5}, {"y", -0.5}};
    Json a = u.invoke({{"opties", {{"bron", "tekst"}, {"tekst", "Jan"}, {"aantal", 2}, {"velId", u.code("rol-62x29")}}},
                       {"via", "afdrukken"}, {"printer", "etiket"}, {"correctie", correctie}});
    EXPECT_EQ(a, (Json{{"etiketten", 2}, {"vellen", 2}, {"laatste", 1}}));
    ASSERT_EQ(u.gevraagd.size(), 1u);
    // Unlike for a PDF, the correction does reach etiket_html when printing.
    EXPECT_EQ(u.gevraagd[0]["correctie"], correctie);
    EXPECT_EQ(cups.banen("etiket"), 1);
    Pdf p = pdfinfo(cups.ontvangen("etiket"));
    EXPECT_EQ(p.paginas, 2);
    // 62 mm is 175.75 points and 29 mm is 82.20.
    EXPECT_NEAR(p.breedte, 62 / 25.4 * 72, 1.0);
    EXPECT_NEAR(p.hoogte, 29 / 25.4 * 72, 1.0);
    // The roll's own paper, unscaled, also where the queue would otherwise fit the page.
    EXPECT_EQ(cups.jobattribuut("etiket", "media"), "Custom.62x29mm");
    EXPECT_EQ(cups.jobattribuut("etiket", "print-scaling"), "none");
}
