// HTML to PDF through the real headless Chromium, checked with pdfinfo.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "platform/pdf.h"
#include "test_hulp.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

const char* FACTUUR = R"(<!doctype html><html><head><meta charset="utf-8"><title>Factuur</title>
<style>body{font-family:sans-serif;margin:20mm} .kop{background:#2a5;color:#fff;padding:4mm}</style></head>
<body><div class="kop">Factuur 2026-0001</div><p>Totaal € 121,00</p></body></html>)";

// pdfinfo's "Pages:" and "Page size:" lines; a line it does not print fails the calling test.
struct Info {
    int paginas = 0;
    double breedte = 0, hoogte = 0;  // points
};

Info pdfinfo(const fs::path& pad) {
    Info i;
    const std::string uit = test::uitvoer_van({"pdfinfo", pad.string()});
    const auto paginas = uit.find("Pages:");
    const auto maat = uit.find("Page size:");
    EXPECT_NE(paginas, std::string::npos) << pad << ": " << uit;
    EXPECT_NE(maat, std::string::npos) << pad << ": " << uit;
    if (paginas != std::string::npos) {
        EXPECT_EQ(std::sscanf(uit.c_str() + paginas + 6, "%d", &i.paginas), 1) << uit;
    }
    if (maat != std::string::npos) {
        EXPECT_EQ(std::sscanf(uit.c_str() + maat + 10, "%lf x %lf", &i.breedte, &i.hoogte), 2) << uit;
    }
    return i;
}

}  // namespace

class PdfTest : public ::testing::Test {
protected:
    test::TijdelijkeOmgeving omgeving;
};

TEST_F(PdfTest, PaginaformatenEnRichting) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    struct Geval {
        const char* naam;
        bool liggend;
        std::optional<Papiermaat> maat;
        double breedte, hoogte;  // points, as pdfinfo reports them
    };
    const std::array gevallen = {
        Geval{"a4", false, std::nullopt, 595.28, 841.89},
        Geval{"liggend", true, std::nullopt, 841.89, 595.28},
        Geval{"etiket", false, Papiermaat{100, 150}, 283.46, 425.2},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        fs::path doel = omgeving.map / (std::string(g.naam) + ".pdf");
        auto r = html_naar_pdf(FACTUUR, doel.string(), g.liggend, g.maat);
        ASSERT_TRUE(r) << r.error();
        Info i = pdfinfo(doel);
        EXPECT_EQ(i.paginas, 1);
        EXPECT_NEAR(i.breedte, g.breedte, 1.0);
        EXPECT_NEAR(i.hoogte, g.hoogte, 1.0);
    }
    // The working HTML files are gone again.
    auto map = omgeving.productmap() / "pdf";
    for (const auto& e : fs::directory_iterator(map)) EXPECT_FALSE(e.path().extension() == ".html") << e.path();
}

TEST_F(PdfTest, DrieTegelijk) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    std::vector<std::future<Uitkomst<void>>> klaar;
    for (int i = 0; i < 3; ++i) {
        fs::path doel = omgeving.map / ("reeks-" + std::to_string(i) + ".pdf");
        klaar.push_back(std::async(std::launch::async, [doel] { return html_naar_pdf(FACTUUR, doel.string()); }));
    }
    for (int i = 0; i < 3; ++i) {
        auto r = klaar[i].get();
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(pdfinfo(omgeving.map / ("reeks-" + std::to_string(i) + ".pdf")).paginas, 1);
    }
}

TEST_F(PdfTest, BytesZonderBestand) {
    auto r = html_naar_pdf_bytes(FACTUUR);
    ASSERT_TRUE(r) << r.error();
    ASSERT_GT(r->size(), 100u);
    EXPECT_EQ(std::string(r->begin(), r->begin() + 5), "%PDF-");
}

TEST_F(PdfTest, ElkDocumentBegintSchoon) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // Pages are used again after a call, and no document runs script in them: the text a
    // script would write (clean or polluted by the document before) never appears.
    const std::string html = R"(<html><body><p id="u">zonder script</p><script>
let teller = 1;
document.getElementById('u').textContent = (typeof vorige === 'undefined') ? 'schoon' : 'vervuild';
var vorige = 1;</script></body></html>)";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        fs::path doel = omgeving.map / ("schoon-" + std::to_string(i) + ".pdf");
        auto r = html_naar_pdf(html, doel.string());
        ASSERT_TRUE(r) << r.error();
        const std::string tekst = test::uitvoer_van({"pdftotext", doel.string(), "-"});
        EXPECT_NE(tekst.find("zonder script"), std::string::npos) << tekst;
        EXPECT_EQ(tekst.find("schoon"), std::string::npos) << tekst;
        EXPECT_EQ(tekst.find("vervuild"), std::string::npos) << tekst;
    }
}

TEST_F(PdfTest, DocumentDatOpnieuwLaadt) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // A document that loads again right after its first load may catch the print in the
    // middle of that second load (Chromium then refuses to print), but the page it leaves
    // behind must not hand its late loads to the next call.
    const std::string opnieuw = R"(<html><body><p>eerste</p><script>
addEventListener('load', () => setTimeout(() => location.reload(), 0));</script></body></html>)";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        fs::path a = omgeving.map / ("opnieuw-" + std::to_string(i) + ".pdf");
        fs::path b = omgeving.map / ("daarna-" + std::to_string(i) + ".pdf");
        (void)html_naar_pdf(opnieuw, a.string());
        auto r = html_naar_pdf(FACTUUR, b.string());
        ASSERT_TRUE(r) << r.error();
        EXPECT_NE(test::uitvoer_van({"pdftotext", b.string(), "-"}).find("Factuur 2026-0001"), std::string::npos);
    }
}

TEST_F(PdfTest, PaginaDieNietKlaarKomt) {
    // One call first, so that the slow page lands on a page used before.
    ASSERT_TRUE(html_naar_pdf(FACTUUR, (omgeving.map / "eerst.pdf").string()));
    // A loopback server that accepts and never answers keeps the page loading.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    std::string html = "<html><body>x<img src=\"http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) +
                       "/traag.png\"></body></html>";
    Limieten kort;
    kort.pdf_laden = std::chrono::milliseconds(1500);
    fs::path doel = omgeving.map / "traag.pdf";
    auto r = html_naar_pdf(html, doel.string(), false, std::nullopt, kort);
    ::close(s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Het document laadde niet binnen 20 seconden.");
    EXPECT_FALSE(fs::exists(doel));
}

TEST_F(PdfTest, DoelmapBestaatNiet) {
    auto r = html_naar_pdf(FACTUUR, (omgeving.map / "nergens" / "x.pdf").string());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "De PDF kon niet worden gemaakt (is het bestand misschien geopend in een ander programma?).");
}

TEST(PdfScript, WelkeDocumentenScriptKunnenDraaien) {
    struct Geval {
        const char* html;
        bool script;
    };
    const Geval gevallen[] = {
        {"<html><body><p>Factuur</p><img src=\"data:image/png;base64,AA==\"></body></html>", false},
        {"<p>Betaal online: zie de link</p><p>on time, online</p>", false},
        {"<style>.a{font-family:\"Liberation Sans\"}</style>", false},
        {"<meta charset=\"utf-8\">", false},
        {"<SCRIPT>1</SCRIPT>", true},
        {"<img src=x onerror=\"alert(1)\">", true},
        {"<body\nonload = 'x()'>", true},
        {"<svg/onload=alert(1)>", true},
        {"<a href=\"JavaScript:void(0)\">a</a>", true},
        {"<iframe srcdoc=\"&lt;script&gt;\"></iframe>", true},
        {"<object data=x></object>", true},
        {"<meta http-equiv=\"refresh\" content=\"0;url=https://x\">", true},
        // The policy every built-in document names, and a content type, cannot leave the page.
        {"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'\">", false},
        {"<META HTTP-EQUIV = Content-Type content=\"text/html\">", false},
        {"<meta http-equiv='content-type' content='text/html'>", false},
        // Any other value, spelling or second value counts, also after a quoted ">".
        {"<meta content=\"a>b\" http-equiv=\"refresh\">", true},
        {"<meta http-equiv=\"content-type\" http-equiv=\"refresh\" content=\"0;url=x\">", true},
        {"<meta http-equiv=\"&#114;efresh\" content=\"0\">", true},
        {"<meta http-equiv=\"content-typex\">", true},
        {"<meta http-equiv=content-type/>", true},
    };
    for (const auto& g : gevallen) EXPECT_EQ(kan_script_draaien(g.html), g.script) << g.html;
}

TEST_F(PdfTest, DocumentZonderScriptNaEenMetScript) {
    // A script-free document never runs script, also when a timer of an earlier document with
    // script would fire while it is printed.
    const std::string met = R"(<p>a</p><script>setTimeout(() => { document.body.textContent = 'vervuild'; }, 150);</script>)";
    const std::string zonder = R"(<p>schoon</p><noscript>zonder script</noscript>)";
    ASSERT_TRUE(html_naar_pdf(met, (omgeving.map / "met.pdf").string()));
    for (int i = 0; i < 4; ++i) {
        fs::path doel = omgeving.map / ("zonder-" + std::to_string(i) + ".pdf");
        ASSERT_TRUE(html_naar_pdf(zonder, doel.string()));
        std::string tekst = test::uitvoer_van({"pdftotext", doel.string(), "-"});
        EXPECT_NE(tekst.find("schoon"), std::string::npos) << tekst;
        EXPECT_EQ(tekst.find("vervuild"), std::string::npos) << tekst;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST_F(PdfTest, SluitenKortNaDocumentenMetScript) {
    // A program that leaves SIGPIPE at its default (as every user of this code but the
    // main program does) must survive closing the browser while the pages of documents
    // with script are still being emptied: nothing writes to a browser that is gone.
    struct sigaction standaard {}, oud {};
    standaard.sa_handler = SIG_DFL;
    sigemptyset(&standaard.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &standaard, &oud), 0);
    sigset_t pijp;
    sigemptyset(&pijp);
    sigaddset(&pijp, SIGPIPE);
    sigset_t oud_masker;
    ASSERT_EQ(::pthread_sigmask(SIG_UNBLOCK, &pijp, &oud_masker), 0);

    const std::string met = R"(<p>met script</p><script>document.title = 'x';</script>)";
    for (int ronde = 0; ronde < 6; ++ronde) {
        SCOPED_TRACE(ronde);
        std::vector<std::future<Uitkomst<std::vector<std::uint8_t>>>> klaar;
        for (int i = 0; i < 3; ++i)
            klaar.push_back(std::async(std::launch::async, [&] { return html_naar_pdf_bytes(met); }));
        for (auto& k : klaar) {
            auto r = k.get();
            ASSERT_TRUE(r) << r.error();
        }
        pdf_browser_sluiten();
    }
    // A later call starts a new browser.
    auto r = html_naar_pdf_bytes(FACTUUR);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(std::string(r->begin(), r->begin() + 5), "%PDF-");
    pdf_browser_sluiten();

    ::pthread_sigmask(SIG_SETMASK, &oud_masker, nullptr);
    ::sigaction(SIGPIPE, &oud, nullptr);
}

namespace {

// The highest figures of the PDF browser while a run goes on, read every few milliseconds.
class Stand {
public:
    Stand()
        : draad_([this](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  if (auto s = pdf_browser_stand()) {
                      paginas = std::max(paginas.load(), s->paginas);
                      renderers = std::max(renderers.load(), s->renderers);
                      std::lock_guard l(slot_);
                      ids_.insert(s->pagina_ids.begin(), s->pagina_ids.end());
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    std::atomic<std::size_t> paginas{0}, renderers{0};
    // The different pages seen over the whole run.
    std::size_t verschillende() {
        std::lock_guard l(slot_);
        return ids_.size();
    }

private:
    std::mutex slot_;
    std::set<std::string> ids_;
    std::jthread draad_;  // last: it ends before the members it writes go
};

// Documents one to `n` made by three threads at once, as the series output makes them; each
// PDF must hold its own number and that of no other document.
void reeks_maken(const fs::path& map, int n, const std::function<std::string(int)>& html) {
    std::atomic<int> volgende{0};
    std::vector<std::future<void>> werkers;
    for (int w = 0; w < 3; ++w)
        werkers.push_back(std::async(std::launch::async, [&] {
            for (int i; (i = volgende.fetch_add(1)) < n;) {
                fs::path doel = map / ("reeks-" + std::to_string(i) + ".pdf");
                auto r = html_naar_pdf(html(i), doel.string());
                ASSERT_TRUE(r) << i << ": " << r.error();
            }
        }));
    for (auto& w : werkers) w.get();
    for (int i = 0; i < n; ++i) {
        const std::string tekst = test::uitvoer_van({"pdftotext", (map / ("reeks-" + std::to_string(i) + ".pdf")).string(), "-"});
        // Every document's own mark, and nothing of any other: the page was emptied between them.
        EXPECT_NE(tekst.find("Document " + std::to_string(i) + " eigen"), std::string::npos) << i << ": " << tekst;
        const auto eerste = tekst.find("Document ");
        EXPECT_EQ(tekst.find("Document ", eerste + 1), std::string::npos) << i << ": " << tekst;
    }
}

}  // namespace

TEST_F(PdfTest, ReeksHergebruiktPaginas) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // A document of the built-in templates (a security policy after its head), and one that
    // might leave its page (its pages are emptied by navigation before they serve again).
    // Forty documents on three threads, as a series makes them: the browser never holds more
    // than the pool's pages.
    struct Geval {
        const char* naam;
        const char* kop;
    };
    const Geval gevallen[] = {
        {"beleid", "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"},
        {"script", "<script>document.title = 'x';</script>"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        pdf_browser_sluiten();
        const fs::path map = omgeving.map / g.naam;
        fs::create_directories(map);
        Stand stand;
        reeks_maken(map, 40, [&](int i) {
            return std::string("<html><head>") + g.kop + "</head><body><h1>Document " + std::to_string(i) +
                   " eigen</h1></body></html>";
        });
        auto eind = pdf_browser_stand();
        ASSERT_TRUE(eind);
        EXPECT_LE(stand.paginas.load(), PDF_PAGINAS);
        // The same pages serve the whole series: no document opens one of its own.
        EXPECT_LE(stand.verschillende(), PDF_PAGINAS);
        EXPECT_LE(eind->paginas, PDF_PAGINAS);
        EXPECT_GE(stand.paginas.load(), 1u);
        // Each page has a renderer of its own; beside them the browser keeps one for its own
        // pages (top-chrome WebUI) and one spare.
        EXPECT_LE(stand.renderers.load(), PDF_PAGINAS + 2);
    }
}

TEST_F(PdfTest, PaginaDieNietOpengaatWordtOpnieuwGeprobeerd) {
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // A fresh browser, whose first page serves the first call: the others open pages, of
    // which the first two are given up (the browser makes them all the same). Each document
    // is tried again and made, and the pages given up do not stay.
    pdf_browser_sluiten();
    pdf_openingen_opgeven(2);
    reeks_maken(omgeving.map, 9, [](int i) { return "<p>Document " + std::to_string(i) + " eigen</p>"; });
    EXPECT_EQ(pdf_openingen_opgeven(0), 0u) << "both openings were given up";
    const auto eind = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::optional<PdfBrowserStand> s;
    while ((!(s = pdf_browser_stand()) || s->paginas > PDF_PAGINAS) && std::chrono::steady_clock::now() < eind)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(s);
    EXPECT_LE(s->paginas, PDF_PAGINAS);
}
