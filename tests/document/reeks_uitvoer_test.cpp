// Series output through its direct commands over the real document arms: separate PDFs in a
// folder, one merged PDF, printing on a private cupsd, stopping, refusals, and the stamp and
// file-name guards. A stand-in zenity answers the dialogs; PDFs come from the real browser,
// or from a stand-in maker where a test needs a PDF run to block, stop or fail.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "cupsd.h"
#include "directomgeving.h"
#include "document/reeks_uitvoer.h"
#include "gereedschap.h"
#include "kern/utf8.h"
#include "platform/pdf.h"
#include "platform/tijdelijk.h"
#include "uitvoer.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// An unreadable or absent file gives an empty string instead of an error, so a test that expects
// content fails on its own comparison.
std::string lees(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// n invoices R-1 ... R-n of the customer Bakkerij, one line each.
struct Reeksomgeving : DirectOmgeving {
    // The base class is constructed before this member, so `bin` already has its value here.
    fs::path werk = bin / "werk";
    // Temporary folders of this test alone, so that series running side by side in other
    // test programs do not show in its count of series folders.
    std::optional<std::string> oud_run = std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    // Handles run from 1 to n and match the numbers: handle 3 is R-3 with one line "Tafel 3" at
    // 300.0. The lambda captures n by value. The folders and the environment variable are set in
    // the body, after `oud_run` has kept the old value.
    explicit Reeksomgeving(int n)
        : DirectOmgeving([n](Documenten& d) {
              for (int h = 1; h <= n; ++h) {
                  d.document(h, {{"FullCardID", "R-" + std::to_string(h)}});
                  d.regel(h, 1, {{"Omschrijving", "Tafel " + std::to_string(h)}, {"EenheidsPrijsExclBTW", 100.0 * h}});
              }
          }) {
        fs::create_directories(werk);
        fs::create_directories(bin / "run");
        // The XDG rules want the runtime folder accessible to its owner alone, hence mode 0700.
        fs::permissions(bin / "run", fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (bin / "run").c_str(), 1);
    }
    // The environment belongs to the whole process, so the old value goes back for the next test.
    // A variable that was absent is removed again, because an empty value is not the same as none.
    ~Reeksomgeving() {
        if (oud_run) ::setenv("XDG_RUNTIME_DIR", oud_run->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    // zenity answers every dialog with `antwoord` (none: cancels), logging its arguments.
    void zenity(const std::optional<std::string>& antwoord) {
        // Each argument goes on its own line and the log is appended to, so it gathers all dialogs
        // of one test. The answer sits between single quotes in the shell script, so it must not
        // contain a single quote itself. Exit code 1 without output is what zenity gives on
        // cancel.
        maak("zenity", "printf '%s\\n' \"$@\" >> '" + (bin / "zenity.log").string() + "'\n" +
                           (antwoord ? "echo '" + *antwoord + "'\n" : "exit 1\n"));
    }
    // Starts from a full set of arguments, so a test names just what differs. A key in `extra`
    // replaces the default or is added: {"exemplaren", 25} overrides the 1, while {"map", ...} is
    // new.
    Json args(const Json& handles, const std::string& uitvoer, Json extra = Json::object()) {
        Json a{{"cardsHandles", handles}, {"uitvoer", uitvoer}, {"voorwaarden", false}, {"zonderLogos", false},
               {"exemplaren", 1}};
        for (auto& [k, v] : extra.items()) a[k] = v;
        return a;
    }
    // Phases in the order in which the events were recorded, over all series run so far in this
    // environment. A test with several series therefore compares sizes before and after.
    std::vector<std::string> fasen() {
        std::vector<std::string> uit;
        for (const auto& e : app.van("reeks")) uit.push_back(e["fase"]);
        return uit;
    }
};

Json handles(int n) {
    Json l = Json::array();
    for (int h = 1; h <= n; ++h) l.push_back(h);
    return l;
}

// A maker that answers small bytes that are no mergeable PDF.
Uitkomst<std::vector<std::uint8_t>> kapotte_pdf(std::string_view) {
    // The header makes it look like a PDF, but no objects or cross-reference table follow.
    // Separate output does not mind and writes the bytes unchanged, so tests can compare whole
    // files without a browser; merging fails on them.
    const std::string b = "%PDF-1.4\nkapot\n";
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// Counts the entries in the temporary series folder. Tests take the count before and after a run
// and compare the two, after Reeksomgeving has pointed XDG_RUNTIME_DIR at its own folder.
std::size_t reeks_mappen() {
    auto m = tijdelijke_map("reeks");
    if (!m) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(*m), fs::directory_iterator()));
}

TEST(ReeksStempel, Invoegen) {
    // The tag is spelled out in full and compared literally, so a change to the stamp's style has
    // to be made here as well.
    const std::string div = "<div aria-hidden=\"true\" style=\"position:fixed;left:0;right:0;top:42%;text-align:center;"
                            "transform:rotate(-28deg);font:700 96pt/1 Arial,Helvetica,sans-serif;letter-spacing:.12em;"
                            "color:rgba(220,38,38,.16);border:0;pointer-events:none;z-index:2147483647\">";
    // In order: the stamp goes before the closing body tag; with several, before the last one, in
    // either letter case and with the text trimmed; without one, at the end. The characters < > &
    // ' " are dropped, and a text that is then empty leaves the page untouched. The limit is 30
    // characters, not bytes: 29 K's and two É's keep one É, which makes 31 bytes.
    const std::tuple<std::string, std::string, std::string> gevallen[] = {
        {"<html><body>x</body></html>", "KOPIE", "<html><body>x" + div + "KOPIE</div></body></html>"},
        {"<BODY>x</BODY><p></BODY>", " COPY ", "<BODY>x</BODY><p>" + div + "COPY</div></BODY>"},
        {"<p>zonder einde", "KOPIE", "<p>zonder einde" + div + "KOPIE</div>"},
        {"<body></body>", "<b>KOPIE</b>&'\"", "<body>" + div + "bKOPIE/b</div></body>"},
        {"<body></body>", " <>&'\" ", "<body></body>"},
        {"<body></body>", "   ", "<body></body>"},
        {"<body></body>", std::string(40, 'K'), "<body>" + div + std::string(30, 'K') + "</div></body>"},
        {"<body></body>", std::string(29, 'K') + "ÉÉ", "<body>" + div + std::string(29, 'K') + "É</div></body>"},
    };
    for (const auto& [html, stempel, verwacht] : gevallen) EXPECT_EQ(stempel_invoegen(html, stempel), verwacht) << stempel;
}

TEST(ReeksBestand, VeiligInDeGekozenMap) {
    // Separators and control characters become a dash, so a name cannot point outside the chosen
    // folder: "../../.bashrc" turns into one plain name.
    EXPECT_EQ(reeks_bestand_veilig("a/b.pdf").value_or("-"), "a-b.pdf");
    EXPECT_EQ(reeks_bestand_veilig("../../.bashrc").value_or("-"), "..-..-.bashrc");
    EXPECT_EQ(reeks_bestand_veilig("x\ny.pdf").value_or("-"), "x-y.pdf");
    // These name no file of their own, and replacing characters cannot mend them, so there is no
    // result at all.
    for (const char* weg : {"", ".", ".."}) EXPECT_FALSE(reeks_bestand_veilig(weg)) << weg;
    // An é takes two bytes, so the loop ends at 150 of them, 300 bytes. That is well over the
    // limit of 240 bytes.
    std::string lang;
    while (lang.size() < 300) lang += "é";
    auto b = reeks_bestand_veilig(lang + ".pdf");
    ASSERT_TRUE(b);
    EXPECT_LE(b->size(), 240u);
    // The name is shortened before its extension, so the file stays recognisable as a PDF.
    EXPECT_TRUE(b->ends_with("é.pdf")) << *b;
    // Repairing the UTF-8 changes nothing, which proves that the cut did not fall halfway through
    // an é.
    EXPECT_EQ(utf8_herstellen(*b), *b);
    b = reeks_bestand_veilig(lang);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), 240u);
}

TEST(ReeksUitvoer, Weigeringen) {
    Reeksomgeving o(2);
    o.diensten.pdf_maker = kapotte_pdf;
    auto a = o.invoke("reeks_uitvoer", o.args(Json::array(), "los"));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Er zijn geen documenten gekozen.");
    a = o.invoke("reeks_uitvoer", o.args(Json::array(), "los", {{"taal", "en"}}));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "No documents have been selected.");
    // The kind of output is matched by exact case: "los" exists, "Los" does not.
    a = o.invoke("reeks_uitvoer", o.args({1}, "Los"));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Onbekende uitvoer: Los");
    // The environment has just handles 1 and 2, so neither of these is found.
    a = o.invoke("reeks_uitvoer", o.args({555, 556}, "los", {{"taal", "de"}}));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Die gewählten Dokumente gibt es nicht mehr.");
    Json zonder = o.args({1}, "afdrukken");
    // A missing argument is refused with the command's own argument message, which names the
    // argument. Only the start of that text is compared.
    zonder.erase("exemplaren");
    a = o.invoke("reeks_uitvoer", zonder);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().rfind("invalid args `exemplaren` for command `reeks_uitvoer`", 0), 0u) << a.error();
    // None of the refusals above has sent a progress event.
    EXPECT_TRUE(o.app.van("reeks").empty());

    // A stop with nothing running is forgotten when the next series starts.
    a = o.invoke("reeks_stop", Json::object());
    ASSERT_TRUE(a) << a.error();
    EXPECT_TRUE(a->is_null());
    a = o.invoke("reeks_uitvoer", o.args({1, 2}, "los", {{"map", o.werk.string()}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["klaar"], 2);
    EXPECT_EQ((*a)["gestopt"], false);
}

TEST(ReeksUitvoer, TweedeReeksWachtNiet) {
    Reeksomgeving o(3);
    std::mutex m;
    std::condition_variable cv;
    // Both flags are guarded by `m`. `binnen` tells the test that a PDF is being made, `los` lets
    // the makers go on.
    bool binnen = false, los = false;
    o.diensten.pdf_maker = [&](std::string_view h) {
        std::unique_lock l(m);
        binnen = true;
        cv.notify_all();
        // Waiting releases the lock, so several workers can stand here together. Once `los` is
        // true, later documents pass straight through.
        cv.wait(l, [&] { return los; });
        return kapotte_pdf(h);
    };
    auto eerste = o.starten("reeks_uitvoer", o.args({1, 2, 3}, "los", {{"map", o.werk.string()}}));
    {
        std::unique_lock l(m);
        // Only when a PDF is under way is it certain that the second series meets a running one.
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return binnen; }));
    }
    // This call has to return by itself: `los` is set further down, so a second series that queued
    // behind the first would hang here.
    auto tweede = o.invoke("reeks_uitvoer", o.args({1}, "los", {{"map", o.werk.string()}, {"taal", "en"}}));
    ASSERT_FALSE(tweede);
    EXPECT_EQ(tweede.error(), "A batch is already running.");
    {
        std::lock_guard l(m);
        los = true;
    }
    cv.notify_all();
    ASSERT_EQ(eerste.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    auto a = eerste.get();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["klaar"], 3);
    EXPECT_EQ((*a)["fouten"], Json::array());
}

TEST(ReeksLos, TienInEenMapMetDrieBestaande) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Reeksomgeving o(10);
    std::atomic<int> bezig{0}, hoogste{0};
    o.diensten.pdf_maker = [&](std::string_view html) {
        int nu = ++bezig;
        // Raises the maximum without a lock. If another worker changes it in between, the exchange
        // fails and h gets the current value: with nu 3 and h 1, a worker that stored 2 causes one
        // more try, which then stores 3. A spurious failure merely repeats.
        for (int h = hoogste.load(); nu > h && !hoogste.compare_exchange_weak(h, nu);) {}
        auto r = html_naar_pdf_bytes(html);
        --bezig;
        return r;
    };
    // R-2 and R-7 exist as files and R-9 as a link; together they are the three counted under
    // "vervangen".
    std::ofstream(o.werk / "Factuur Bakkerij R-2.pdf") << "oud";
    std::ofstream(o.werk / "Factuur Bakkerij R-7.pdf") << "oud";
    // A link in the folder is replaced, never written through.
    std::ofstream(o.bin / "buiten.txt") << "buiten";
    fs::create_symlink(o.bin / "buiten.txt", o.werk / "Factuur Bakkerij R-9.pdf");

    // The spaces around the folder are trimmed, and the answer below gives the path without them.
    auto a = o.invoke("reeks_uitvoer", o.args(handles(10), "los", {{"map", " " + o.werk.string() + " "}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["klaar"], 10);
    EXPECT_EQ((*a)["totaal"], 10);
    EXPECT_EQ((*a)["vervangen"], 3);
    EXPECT_EQ((*a)["gestopt"], false);
    EXPECT_EQ((*a)["fouten"], Json::array());
    EXPECT_EQ((*a)["map"], o.werk.string());
    for (int h = 1; h <= 10; ++h) {
        const fs::path p = o.werk / ("Factuur Bakkerij R-" + std::to_string(h) + ".pdf");
        EXPECT_FALSE(fs::is_symlink(p)) << p;
        EXPECT_EQ(lees(p).substr(0, 5), "%PDF-") << p;
    }
    EXPECT_EQ(lees(o.bin / "buiten.txt"), "buiten");
    // At most three PDFs are made at once. At least two at the same moment shows that the work
    // really runs in parallel.
    EXPECT_LE(hoogste.load(), 3);
    EXPECT_GE(hoogste.load(), 2);
    // The history holds the bare file name, without the folder.
    EXPECT_EQ(o.historie(4), "6:Factuur Bakkerij R-4.pdf");
    auto fasen = o.fasen();
    // Ten documents give eleven "bezig" events, one more than there are documents, and then a
    // single "klaar".
    ASSERT_EQ(fasen.size(), 12u);
    EXPECT_EQ(std::count(fasen.begin(), fasen.end(), "bezig"), 11);
    EXPECT_EQ(fasen.back(), "klaar");
    EXPECT_EQ(o.app.van("reeks").back()["klaar"], 10);

    // A folder that is gone opens the folder dialog there; cancelling makes nothing.
    o.zenity(std::nullopt);
    const std::string weg = (o.bin / "bestaat-niet").string();
    a = o.invoke("reeks_uitvoer", o.args(handles(2), "los", {{"map", weg}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json({{"geannuleerd", true}}));
    // Still the twelve events of the first series: a cancelled dialog sends none.
    EXPECT_EQ(o.fasen().size(), 12u);
    const std::string zenity = lees(o.bin / "zenity.log");
    EXPECT_NE(zenity.find("Map voor de PDF's"), std::string::npos) << zenity;
    EXPECT_NE(zenity.find(weg), std::string::npos) << zenity;
}

TEST(ReeksLos, GestoptHoudtWatKlaarIs) {
    Reeksomgeving o(200);
    std::atomic<int> gemaakt{0};
    o.diensten.pdf_maker = [&](std::string_view h) {
        // The counter is atomic, so exactly one worker sees the value 5 and the stop is asked
        // once, from within a running series.
        if (++gemaakt == 5) (void)o.invoke("reeks_stop", Json::object());
        return kapotte_pdf(h);
    };
    auto a = o.invoke("reeks_uitvoer", o.args(handles(200), "los", {{"map", o.werk.string()}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["gestopt"], true);
    EXPECT_EQ((*a)["totaal"], 200);
    const int klaar = (*a)["klaar"];
    // The fifth document asks for the stop but is itself still finished and counted.
    EXPECT_GE(klaar, 5);
    EXPECT_LE(klaar, 7);  // the workers finish what they hold, and take nothing new
    // Each file in the folder belongs to a counted document, so the stop leaves no partial files
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(o.werk), fs::directory_iterator()), klaar);
    EXPECT_EQ(o.historie(1), "6:Factuur Bakkerij R-1.pdf");
    EXPECT_EQ(o.historie(200), "");
}

TEST(ReeksLos, NietsGemaaktIsDeEersteFout) {
    Reeksomgeving o(2);
    // With no document made, the command itself fails with the document's error instead of
    // answering with a list under "fouten". The closing "klaar" event is still sent.
    o.diensten.pdf_maker = [](std::string_view) -> Uitkomst<std::vector<std::uint8_t>> { return fout("PDF maken: stuk"); };
    auto a = o.invoke("reeks_uitvoer", o.args({2, 1}, "los", {{"map", o.werk.string()}}));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "PDF maken: stuk");
    EXPECT_EQ(o.historie(1), "");
    EXPECT_EQ(o.fasen().back(), "klaar");
}

TEST(ReeksSamen, AllePaginasInVolgorde) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    VZ_PROGRAMMA_VEREIST("qpdf");
    Reeksomgeving o(3);
    const fs::path doel = o.werk / "Archief" / "Reeks.pdf";
    fs::create_directories(doel.parent_path());
    o.zenity(doel.string());
    const std::size_t mappen = reeks_mappen();
    // The handles are deliberately out of order, so the page check below shows that the chosen
    // order counts and not the sorted one.
    auto a = o.invoke("reeks_uitvoer", o.args({3, 1, 2}, "samen", {{"naam", "Facturen: maart.pdf"}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["klaar"], 3);
    EXPECT_EQ((*a)["pad"], doel.string());
    EXPECT_EQ((*a)["grootte"], fs::file_size(doel));
    EXPECT_EQ((*a)["gestopt"], false);
    const std::string info = opdracht_uitvoer("pdfinfo '" + doel.string() + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    const char* volgorde[] = {"R-3", "R-1", "R-2"};
    for (int p = 1; p <= 3; ++p) {
        // Equal first and last page numbers take the text of one page, and the final dash sends it
        // to standard output.
        const std::string t = opdracht_uitvoer("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                                               doel.string() + "' -");
        EXPECT_NE(t.find(volgorde[p - 1]), std::string::npos) << p << t;
    }
    EXPECT_EQ(std::system(("qpdf --check '" + doel.string() + "' >/dev/null 2>&1").c_str()), 0);
    // A merged document is recorded under the name of the merged file, not under a name of its
    // own.
    EXPECT_EQ(o.historie(1), "6:Reeks.pdf");
    // The working folder with the separate PDFs is gone again after a successful merge.
    EXPECT_EQ(reeks_mappen(), mappen);
    auto fasen = o.fasen();
    ASSERT_GE(fasen.size(), 3u);
    EXPECT_EQ(fasen[fasen.size() - 2], "samenvoegen");
    EXPECT_EQ(fasen.back(), "klaar");
    // The proposed name is cleaned of file-name characters.
    EXPECT_NE(lees(o.bin / "zenity.log").find("Facturen- maart.pdf"), std::string::npos);
    EXPECT_EQ(log_afwachten(o.bin / "xdg.log", 40).value_or(""), doel.string() + "\n");

    // Cancelled save dialog: nothing.
    o.zenity(std::nullopt);
    a = o.invoke("reeks_uitvoer", o.args({1}, "samen"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json({{"geannuleerd", true}}));
}

TEST(ReeksSamen, GestoptMaaktGeenPdf) {
    Reeksomgeving o(6);
    const fs::path doel = o.werk / "Reeks.pdf";
    o.zenity(doel.string());
    const std::size_t mappen = reeks_mappen();
    // Each call asks for a stop, so at most the documents already held by the three workers are
    // finished.
    o.diensten.pdf_maker = [&](std::string_view h) {
        (void)o.invoke("reeks_stop", Json::object());
        return kapotte_pdf(h);
    };
    auto a = o.invoke("reeks_uitvoer", o.args(handles(6), "samen"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["gestopt"], true);
    EXPECT_EQ((*a)["geenPdf"], true);
    EXPECT_LE((*a)["klaar"].get<int>(), 3);
    // Unlike separate output, a stopped merge leaves nothing for the user: no file, no history,
    // and no temporary folder either.
    EXPECT_FALSE(fs::exists(doel));
    EXPECT_EQ(reeks_mappen(), mappen);
    EXPECT_EQ(o.historie(1), "");
    EXPECT_EQ(o.fasen().back(), "klaar");
}

TEST(ReeksSamen, SamenvoegenMisluktLaatDeLossePdfs) {
    Reeksomgeving o(3);
    // The Archief folder does not exist yet; the series has to create it for the separate PDFs.
    const fs::path doel = o.werk / "Archief" / "Reeks.pdf";
    o.zenity(doel.string());
    o.diensten.pdf_maker = kapotte_pdf;
    const std::size_t mappen = reeks_mappen();
    auto a = o.invoke("reeks_uitvoer", o.args({2, 1, 3}, "samen"));
    ASSERT_TRUE(a) << a.error();
    // The separate PDFs land in a folder named after the chosen file without its extension:
    // Archief/Reeks.pdf gives Archief/Reeks.
    EXPECT_EQ((*a)["map"], (o.werk / "Archief" / "Reeks").string());
    EXPECT_EQ((*a)["nietSamen"].get<std::string>().rfind("PDF samenvoegen: ", 0), 0u) << *a;
    // A failed merge is no failure of the documents: all three count as done, and the reason
    // stands apart under "nietSamen".
    EXPECT_EQ((*a)["klaar"], 3);
    for (int h = 1; h <= 3; ++h)
        EXPECT_EQ(lees(o.werk / "Archief" / "Reeks" / ("Factuur Bakkerij R-" + std::to_string(h) + ".pdf")), "%PDF-1.4\nkapot\n");
    EXPECT_FALSE(fs::exists(doel));
    EXPECT_EQ(o.historie(2), "6:Factuur Bakkerij R-2.pdf");
    // The temporary folder may go because all copies reached their new place.
    EXPECT_EQ(reeks_mappen(), mappen);
}

TEST(ReeksSamen, KopieDieMisluktStaatInDeFouten) {
    Reeksomgeving o(2);
    const fs::path doel = o.werk / "Reeks.pdf";
    o.zenity(doel.string());
    o.diensten.pdf_maker = kapotte_pdf;
    // Where the folder for the separate PDFs should come stands a file.
    std::ofstream(o.werk / "Reeks") << "in de weg";
    const std::size_t mappen = reeks_mappen();
    auto a = o.invoke("reeks_uitvoer", o.args({1, 2}, "samen"));
    ASSERT_TRUE(a) << a.error();
    // Both copies fail, yet the command answers normally and lists each document under "fouten" in
    // the order asked.
    ASSERT_EQ((*a)["fouten"].size(), 2u) << *a;
    EXPECT_EQ((*a)["fouten"][0]["nummer"], "Factuur R-1");
    EXPECT_EQ(o.historie(1), "");
    // The PDFs that found no home stay in the temporary folder, not lost at once.
    EXPECT_EQ(reeks_mappen(), mappen + 1);
}

TEST(ReeksSamen, SchrijvenMisluktBewaartDeLossePdfs) {
    // The merge itself must succeed here for the run to reach the writing step, which takes real
    // PDFs.
    VZ_PROGRAMMA_VEREIST("chromium");
    Reeksomgeving o(2);
    // The chosen name is a folder: the merged file cannot be written there.
    const fs::path doel = o.werk / "Reeks.pdf";
    fs::create_directories(doel);
    o.zenity(doel.string());
    auto a = o.invoke("reeks_uitvoer", o.args({1, 2}, "samen"));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["map"], (o.werk / "Reeks").string());
    const std::string melding = (*a)["nietSamen"];
    // The part between the brackets is the reason for the failure, so only the fixed text around
    // it is compared.
    EXPECT_EQ(melding.rfind("Kan " + doel.string() + " niet schrijven (", 0), 0u) << melding;
    EXPECT_TRUE(melding.ends_with("). Staat het bestand nog open?")) << melding;
    EXPECT_EQ(lees(o.werk / "Reeks" / "Factuur Bakkerij R-2.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(o.historie(2), "6:Factuur Bakkerij R-2.pdf");
}

TEST(ReeksAfdrukken, ExemplarenEnFouten) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("chromium");
    PrivateCups cups({{"A", true}, {"vol", false, true}});
    ASSERT_TRUE(cups.klaar);
    Reeksomgeving o(3);
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    // Zero copies counts as one, so two documents give two jobs.
    auto a = o.invoke("reeks_uitvoer", o.args({1, 2}, "afdrukken", {{"exemplaren", 0}}));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, Json::parse(R"({"klaar":2,"totaal":2,"gestopt":false,"fouten":[]})"));
    EXPECT_EQ(cups.banen("A"), 2);
    a = o.invoke("reeks_uitvoer", o.args({1, 2}, "afdrukken", {{"exemplaren", 25}}));
    ASSERT_TRUE(a) << a.error();
    // The 25 is capped at 10 copies: the 2 jobs from before plus 2 documents times 10 makes 22.
    EXPECT_EQ(cups.banen("A"), 22);
    // One entry for each series, however many copies it printed.
    EXPECT_EQ(o.historie(1), "5:|5:");

    // The first document fails: the series fails, nothing recorded, no final event.
    ::setenv("VELDORIX_ZEV_PRINTER", "bestaat-niet", 1);
    const auto voor = o.fasen().size();
    a = o.invoke("reeks_uitvoer", o.args({3, 1}, "afdrukken"));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Er is geen (standaard)printer beschikbaar.");
    EXPECT_EQ(o.historie(3), "");
    auto fasen = o.fasen();
    // Just the opening event was added. This differs from separate output, where a series without
    // any result still ends with "klaar".
    EXPECT_EQ(fasen.size(), voor + 1);
    EXPECT_EQ(fasen.back(), "bezig");

    // "vol" takes two jobs: the third document fails and the series goes on.
    ::setenv("VELDORIX_ZEV_PRINTER", "vol", 1);
    // The order decides which document fails: 3 and 1 fill the queue, so document 2 is refused.
    // The variable is cleared before the first assertion, because a failing ASSERT returns at once
    // and would leave it set for later tests.
    a = o.invoke("reeks_uitvoer", o.args({3, 1, 2}, "afdrukken"));
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["klaar"], 2);
    ASSERT_EQ((*a)["fouten"].size(), 1u);
    EXPECT_EQ((*a)["fouten"][0]["nummer"], "Factuur R-2");
    EXPECT_EQ((*a)["fouten"][0]["fout"].get<std::string>().rfind("Afdrukken: ", 0), 0u) << *a;
    EXPECT_EQ(o.historie(3), "5:");
    // Still the two entries of the earlier runs on "A"; the refused print added none.
    EXPECT_EQ(o.historie(2), "5:|5:");
    EXPECT_EQ(o.fasen().back(), "klaar");
}

}  // namespace
}  // namespace vz::test
