// The direct command agenda_pdf through the direct-command register, with a stand-in zenity
// for the save dialog and a recording xdg-open first on PATH; the PDFs come from the real PDF
// browser and are read back with pdfinfo, pdftotext and qpdf.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "agenda/agenda_pdf.h"
#include "gereedschap.h"
#include "pdflezen.h"
#include "tools/afwachten.h"
#include "platform/direct.h"
#include "platform/pdf.h"
#include "db/staat.h"
#include "platform/staat.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

using test::opdracht_uitvoer;
using test::paginamaat;
using test::shell;

// An A4 page of the given orientation through @page (none: no rule at all).
std::string pagina(const char* paginaregel, const std::string& inhoud) {
    // Without an argument there is no @page at all, which leaves the orientation to the `liggend`
    // flag of the request.
    std::string stijl = paginaregel ? std::string("@page{size:") + paginaregel + ";margin:10mm}" : "";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" "
           "content=\"default-src 'none'; style-src 'unsafe-inline'\"><style>" +
           stijl + "</style></head><body>" + inhoud + "</body></html>";
}

struct Omgeving {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the name, so the destructor must clear the folder for the next one.
    fs::path map = fs::temp_directory_path() / ("vz-agendapdf-" + std::to_string(::getpid()));
    fs::path bin = map / "bin";
    fs::path run = map / "run";
    Diensten diensten;
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    DirectRegister direct{diensten};
    // Read before the constructor body changes PATH, so that the destructor can put it back.
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";

    Omgeving() {
        ::signal(SIGPIPE, SIG_IGN);  // as the program does: a helper that went away is no crash
        registreer_direct_agenda(direct);
        fs::create_directories(bin);
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        // Each call adds one line with every argument in its own brackets, so a path split on a
        // blank would show as `[a][b]` instead of `[a b]`.
        maak("xdg-open", "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> '" + (bin / "xdg.log").string() +
                             "'; echo >> '" + (bin / "xdg.log").string() + "'\n");
        // Exit code 1 without output is a cancelled dialog; tests that save replace this script.
        maak("zenity", "exit 1\n");
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    }
    ~Omgeving() {
        // The browser is kept between requests, so it is closed first, while the folder it was
        // started with still exists.
        pdf_browser_sluiten();
        ::setenv("PATH", oud_pad.c_str(), 1);
        test::map_opruimen(map);
    }
    void maak(const std::string& naam, const std::string& inhoud) {
        // The temporary stream is closed at the end of this statement. That matters, because Linux
        // refuses to run a script file that is still open for writing.
        std::ofstream(bin / naam) << "#!/bin/sh\n" << inhoud;
        fs::permissions(bin / naam, fs::perms::owner_all);
    }
    // The answer comes through a callback, possibly from another thread, while this one blocks for
    // at most two minutes.
    Uitkomst<Json> invoke(const Json& args) {
        // Shared with the callback, so an answer that arrives after the time limit still finds a
        // living promise.
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto toekomst = beloofd->get_future();
        EXPECT_TRUE(direct.uitvoeren("agenda_pdf", args, staat, nullptr,
                                     [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
        if (toekomst.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return fout("(geen antwoord)");
        return toekomst.get();
    }
    // Without a log file the stream yields nothing, so an empty text means that nothing was
    // opened.
    std::string geopend() {
        std::ifstream in(bin / "xdg.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // What was opened once `n` openings are in: the opener is started, not waited for.
    std::string geopend(std::size_t n) {
        // One line is one opening, so counting line ends is enough. The log is returned whether or
        // not the count was reached, and the comparison in the test then shows what is there.
        test::afwachten([&] { const std::string g = geopend(); return std::count(g.begin(), g.end(), '\n') >= static_cast<long>(n); });
        return geopend();
    }
    fs::path afdruk() const { return run / "VELDORIX-ZEV" / "afdruk"; }
    std::size_t afdrukmappen() const {
        // The folder is first made with a printout, and iterating over a missing one would throw.
        if (!fs::exists(afdruk())) return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(afdruk()), fs::directory_iterator()));
    }
};

// There is no `taal` among these keys; the messages are then Dutch, and a test adds the key for
// another language.
Json args(std::string html, std::string naam, bool liggend, bool opslaan) {
    return Json{{"html", std::move(html)}, {"naam", std::move(naam)}, {"liggend", liggend}, {"opslaan", opslaan}};
}

// The notation of `paginamaat`, orientation first. CSS accepts both orders, so these also serve as
// a page rule.
constexpr const char* LIGGEND = "landscape A4";
constexpr const char* STAAND = "portrait A4";

TEST(AgendaPdf, Bestandsnaam) {
    // Characters are replaced one for one and only then are the blanks trimmed, no-break spaces
    // included. So the final newline below turns into "-" and protects the blank before it, while
    // a name of only blanks falls back to Agenda.pdf.
    const std::pair<std::string, std::string> gevallen[] = {
        {"a/b:c?d.pdf", "a-b-c-d.pdf"},
        {"   ", "Agenda.pdf"},
        {"", "Agenda.pdf"},
        {"  Agenda week 52 2026.pdf \n", "Agenda week 52 2026.pdf -"},  // a control character first becomes "-"
        {" \u00a0Agenda.pdf  ", "Agenda.pdf"},
        {"x<y>\"z\"|*\\.pdf", "x-y--z----.pdf"},
        {"tab\tin.pdf", "tab-in.pdf"},  // a control character inside the name is no blank
        {"Kalender März.pdf", "Kalender März.pdf"},
    };
    for (const auto& [in, uit] : gevallen) EXPECT_EQ(agenda_pdf_naam(in), uit) << in;
    EXPECT_EQ(agenda_pdf_mapnaam(1'797'000'000'123), "1797000000123");
    EXPECT_EQ(agenda_pdf_mapnaam(0), "0");
    // A time before 1970 gives no minus sign in the folder name, but 0.
    EXPECT_EQ(agenda_pdf_mapnaam(-1500), "0");
}

// Signed out, the page's HTML becomes no file: the sign-in is asked first, along the routing,
// and its refusal is the answer before any PDF is made or any dialog opens.
TEST(AgendaPdf, AfgemeldGeenPdf) {
    Omgeving o;
    // This dialog would choose a file straight away, so a request that got past the sign-in would
    // leave gekozen.pdf behind.
    o.maak("zenity", "echo '" + (o.map / "gekozen.pdf").string() + "'\n");
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    o.staat->database.reset(new DatabaseStaat{"", std::move(*db), {}, nullptr, {}});
    std::vector<std::string> gevraagd;
    bool aangemeld = false;
    // Takes the place of the local routing: it notes each question and refuses until `aangemeld`
    // is set.
    o.staat->lokale_weg = [&](DatabaseStaat&, const Aanroeper&, std::string_view naam, const Json& a) -> Uitkomst<Json> {
        gevraagd.push_back(std::string(naam) + " " + a.dump());
        if (!aangemeld) return fout("NIET_AANGEMELD: Meld je eerst aan.");
        return Json{{"ok", true}};
    };
    for (bool opslaan : {false, true}) {
        auto r = o.invoke(args(pagina(STAAND, "<p>Deurcode 4711</p>"), "Agenda.pdf", false, opslaan));
        ASSERT_FALSE(r) << r->dump();
        EXPECT_EQ(r.error(), "NIET_AANGEMELD: Meld je eerst aan.");
    }
    // One question for each of the two requests, with the HTML not in it.
    EXPECT_EQ(gevraagd, (std::vector<std::string>(2, R"(rechten_eis {"wat":"agenda:0"})")));
    EXPECT_EQ(o.afdrukmappen(), 0u);
    EXPECT_FALSE(fs::exists(o.map / "gekozen.pdf"));
    EXPECT_EQ(o.geopend(), "");

    // Signed in, the same request makes the PDF.
    aangemeld = true;
    auto r = o.invoke(args(pagina(STAAND, "<p>Deurcode 4711</p>"), "Agenda.pdf", false, false));
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(fs::exists(r->get<std::string>()));
    // Waits for the opener to have written its line, so that it is not still busy when the folder
    // is cleared.
    o.geopend(1);
    // The lambda refers to locals of this test, which are destroyed before `o`; it must not
    // outlive them in the state.
    o.staat->lokale_weg = nullptr;
    o.staat->database.reset();
}

TEST(AgendaPdf, TeGrootEnArgumenten) {
    Omgeving o;
    // One byte over the limit; the test with the exact limit shows that the limit itself is still
    // allowed.
    const std::string groot(AGENDA_PDF_MAX + 1, ' ');
    EXPECT_EQ(o.invoke(args(groot, "x.pdf", false, false)).error(), "De afdruk is te groot; kies een kortere periode.");
    auto en = args(groot, "x.pdf", false, true);
    en["taal"] = "en";
    EXPECT_EQ(o.invoke(en).error(), "The printout is too large; choose a shorter period.");
    en["taal"] = "de";
    EXPECT_EQ(o.invoke(en).error(), "Der Ausdruck ist zu groß; wählen Sie einen kürzeren Zeitraum.");
    EXPECT_EQ(o.afdrukmappen(), 0u);
    EXPECT_EQ(o.geopend(), "");
    auto zonder = args("<p>x</p>", "x.pdf", false, false);
    // `opslaan` has no default: leaving it out is an error, not a plain printout.
    zonder.erase("opslaan");
    EXPECT_FALSE(o.invoke(zonder));
    auto getal = args("", "x.pdf", false, false);
    // A wrong type and a missing key give different messages, and both stop the request before a
    // folder is made.
    getal["html"] = 5;
    auto r = o.invoke(getal);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("invalid args `html` for command `agenda_pdf`")) << r.error();
    getal.erase("html");
    r = o.invoke(getal);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("missing required key html"), std::string::npos) << r.error();
    EXPECT_EQ(o.afdrukmappen(), 0u);
}

TEST(AgendaPdf, TijdelijkBestandVolgtDePaginaregel) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Omgeving o;
    // Together with `na` this encloses the request: the folder is named after the time in
    // milliseconds and must fall between the two.
    const auto voor = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // The flag says portrait and the page rule landscape; the list below has it the other way
    // round, and the third has no rule.
    auto week = o.invoke(args(pagina("A4 landscape", "<h1>Week 52</h1>"), "Agenda week 52 2026.pdf", false, false));
    const auto na = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    ASSERT_TRUE(week) << week.error();
    const std::string pad = week->get<std::string>();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(pad, m, std::regex(o.afdruk().string() + "/([0-9]+)/Agenda week 52 2026\\.pdf")))
        << pad;
    const auto ms = std::stoll(m[1]);
    EXPECT_GE(ms, voor);
    EXPECT_LE(ms, na);
    // The document's @page wins over the landscape flag both ways; without one the flag holds.
    EXPECT_EQ(paginamaat(pad), LIGGEND);
    EXPECT_NE(opdracht_uitvoer("pdftotext " + shell(pad) + " -").find("Week 52"), std::string::npos);
    auto lijst = o.invoke(args(pagina("A4 portrait", "<p>Lijst</p>"), "Agenda.pdf", true, false));
    ASSERT_TRUE(lijst) << lijst.error();
    EXPECT_EQ(paginamaat(lijst->get<std::string>()), STAAND);
    auto vrij = o.invoke(args(pagina(nullptr, "<p>Vrij</p>"), "vrij.pdf", true, false));
    ASSERT_TRUE(vrij) << vrij.error();
    EXPECT_EQ(paginamaat(vrij->get<std::string>()), LIGGEND);
    // An extra check on the structure of the file, made only where qpdf is installed.
    if (test::programma_aanwezig("qpdf")) {
        EXPECT_NE(opdracht_uitvoer("qpdf --check " + shell(pad) + " 2>&1").find("No syntax or stream encoding errors"),
                  std::string::npos);
    }
    // Opened once each, the path as one argument.
    EXPECT_EQ(o.geopend(3), "[" + pad + "]\n[" + lijst->get<std::string>() + "]\n[" + vrij->get<std::string>() + "]\n");
}

TEST(AgendaPdf, PreciesDeGrensWordtGemaakt) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Omgeving o;
    // The HTML comment opened here also swallows the closing tags that `pagina` adds, up to the
    // "-->" pasted on below. The parser closes the body itself, so only "Rand" is printed.
    std::string html = pagina("A4 portrait", "<p>Rand</p><!--");
    const std::string slot = "-->";
    // Fills up with what is left after the page so far and the three characters of the closing
    // mark.
    html += std::string(AGENDA_PDF_MAX - html.size() - slot.size(), 'x') + slot;
    ASSERT_EQ(html.size(), AGENDA_PDF_MAX);
    auto a = o.invoke(args(html, "rand.pdf", false, false));
    ASSERT_TRUE(a) << a.error();
    EXPECT_NE(opdracht_uitvoer("pdftotext " + shell(a->get<std::string>()) + " -").find("Rand"), std::string::npos);
}

TEST(AgendaPdf, OpslaanEnAfbreken) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    Omgeving o;
    const std::string html = pagina("A4 landscape", "<p>Maand</p>");
    // Cancelled: null, nothing made, nothing opened.
    auto weg = o.invoke(args(html, "Agenda december 2026.pdf", true, true));
    ASSERT_TRUE(weg) << weg.error();
    // Cancelling is a success with null, not an error.
    EXPECT_EQ(*weg, nullptr);
    EXPECT_EQ(o.afdrukmappen(), 0u);
    EXPECT_EQ(o.geopend(), "");
    // Saved where the user chose; the dialog got the cleaned name as its suggestion.
    const fs::path doel = o.map / "gekozen map" / "december.pdf";
    fs::create_directories(doel.parent_path());
    // Writes its arguments one per line to a log and then prints the chosen path, which is how
    // zenity hands over a choice. The blank in the folder name has to survive that.
    o.maak("zenity", "printf '%s\\n' \"$@\" > '" + (o.bin / "zenity.log").string() + "'; echo '" + doel.string() +
                         "'\n");
    auto a = o.invoke(args(html, "Agenda: december?.pdf", false, true));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, doel.string());
    EXPECT_EQ(paginamaat(doel), LIGGEND);
    EXPECT_EQ(o.geopend(1), "[" + doel.string() + "]\n");
    // A saved PDF goes to the chosen place without leaving a temporary printout folder.
    EXPECT_EQ(o.afdrukmappen(), 0u);
    std::ifstream in(o.bin / "zenity.log");
    const std::string dialoog((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(dialoog.find("Agenda- december-.pdf"), std::string::npos) << dialoog;
    EXPECT_NE(dialoog.find("PDF opslaan"), std::string::npos) << dialoog;
}

TEST(AgendaPdf, GeenProgrammaOmTeOpenen) {
    Omgeving o;
    // The browser is started (and kept) first; then PATH holds nothing that opens files.
    auto a = args(pagina("A4 portrait", "<p>x</p>"), "x.pdf", false, false);
    // Has to succeed with the full PATH, because the browser could not be found for the first time
    // once PATH is bare.
    ASSERT_TRUE(o.invoke(a));
    const fs::path kaal = o.map / "kaal";
    fs::create_directories(kaal);
    ::setenv("PATH", kaal.c_str(), 1);
    a["taal"] = "en";
    auto r = o.invoke(a);
    ASSERT_FALSE(r);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.error(), m,
                                 std::regex("The PDF is ready in (.+), but there is no program that opens PDFs\\.")))
        << r.error();
    // The failed opening does not remove the PDF: the message names its path, and the file must
    // really be there for the user.
    EXPECT_TRUE(fs::exists(m[1].str()));
    EXPECT_EQ(fs::path(m[1].str()).filename(), "x.pdf");
    a["taal"] = "nl";
    r = o.invoke(a);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("De PDF staat klaar in " + o.afdruk().string() + "/")) << r.error();
    EXPECT_TRUE(r.error().ends_with("/x.pdf, maar er is geen programma dat PDF's opent.")) << r.error();
}

}  // namespace
}  // namespace vz
