// The six built-in templates against the sample document data: every one fills without a
// message in all three languages, keeps its per-template decisions, and prints as PDF.
#include "document/ingebouwd.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "document/qr.h"
#include "document/sjabloon.h"
#include "gereedschap.h"
#include "platform/pdf.h"
#include "uitvoer.h"

using namespace vz;

namespace {

Json gegevens(const std::string& taal) {
    std::ifstream in(std::string(VZ_BRON) + "/tests/document/gegevens/" + taal + ".json");
    Json d = Json::parse(in);
    if (d["betaallink"].is_object()) d["betaallink"]["qr"] = *qr_svg(d["betaallink"]["url"].get<std::string>());
    return d;
}

std::string vul(std::string_view id, const Json& d) {
    auto r = sjabloon_vullen(ingebouwd_sjabloon(id).html, d);
    EXPECT_TRUE(r) << id << ": " << r.error();
    return r ? *r : std::string();
}

size_t tel(const std::string& s, const std::string& wat) {
    size_t n = 0;
    for (size_t p = s.find(wat); p != std::string::npos; p = s.find(wat, p + wat.size())) ++n;
    return n;
}

std::string uitvoer(const std::string& cmd) { return test::opdracht_uitvoer(cmd); }

const char* kIds[] = {"zev", "klassiek", "strak", "blok", "elegant", "compact"};

}  // namespace

TEST(Ingebouwd, TabelEnOpzoeken) {
    auto tabel = ingebouwde_sjablonen();
    ASSERT_EQ(tabel.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tabel[i].id, kIds[i]);
    EXPECT_EQ(ingebouwd_sjabloon("klassiek").id, "klassiek");
    for (std::string id : {"Klassiek", "eigen-1", "", "onbekend"}) EXPECT_EQ(ingebouwd_sjabloon(id).id, "zev") << id;
    EXPECT_TRUE(is_ingebouwd_id("compact"));
    EXPECT_FALSE(is_ingebouwd_id("Compact"));
}

TEST(Ingebouwd, VullenInDrieTalen) {
    for (std::string taal : {"nl", "en", "de"}) {
        Json d = gegevens(taal);
        for (const char* id : kIds) {
            std::string html = vul(id, d);
            SCOPED_TRACE(std::string(id) + "/" + taal);
            EXPECT_NE(html.find("<html lang=\"" + taal + "\">"), std::string::npos);
            EXPECT_NE(html.find("<title>" + d["titel"].get<std::string>() + "</title>"), std::string::npos);
            EXPECT_NE(html.find("size: A4"), std::string::npos);
            EXPECT_NE(html.find(d["doc"]["nummer"].get<std::string>()), std::string::npos);
            EXPECT_NE(html.find(d["totaal"]["incl"].get<std::string>()), std::string::npos);
            EXPECT_EQ(html.find("{{"), std::string::npos);
            // Logos are images with data URIs; the only inline SVG is the QR code.
            EXPECT_EQ(tel(html, "<svg"), d["betaallink"].is_object() ? 1u : 0u);
            EXPECT_EQ(tel(html, "<img src=\"data:image/svg+xml;base64,"),
                      d["logoKop"].size() + d["logoVoet"].size());
            EXPECT_EQ(tel(html, "--accent: " + d["kleur"].get<std::string>()), 1u);
        }
    }
}

TEST(Ingebouwd, EigenKeuzesPerSjabloon) {
    Json d = gegevens("nl");
    // All seven optional columns and a text line: the text line spans them all, a subtotal
    // all but the amount.
    d["kolommen"] = {{"code", true}, {"levering", true}, {"eenheid", true}, {"prijs", true}, {"btw", true},
                     {"korting", true}, {"geleverd", true}, {"alle", 10}, {"voorBedrag", 9}};
    for (const char* id : kIds) {
        std::string html = vul(id, d);
        EXPECT_EQ(tel(html, "<th class="), 10u) << id;
        EXPECT_NE(html.find("<td colspan=\"10\"><b>Winkelinrichting Oudegracht</b>"), std::string::npos) << id;
        EXPECT_NE(html.find("<td colspan=\"9\">Subtotaal winkelinrichting</td>"), std::string::npos) << id;
    }
    EXPECT_NE(vul("klassiek", d).find("<th class=\"eenheid\">Eenheid</th>"), std::string::npos);
    EXPECT_NE(vul("zev", d).find("<th class=\"eenheid\"></th>"), std::string::npos);

    // blok: both header logos in one white box; without logos the company name instead.
    Json twee = d;
    twee["logoKop"].push_back(twee["logoKop"][0]);
    std::string blok = vul("blok", twee);
    EXPECT_EQ(tel(blok, "class=\"logovak\""), 1u);
    std::regex vak("<div class=\"logovak\">(<img [^>]*>){2}</div>");
    EXPECT_TRUE(std::regex_search(blok, vak));
    Json geen = d;
    geen["logoKop"] = Json::array();
    geen["logoVoet"] = Json::array();
    blok = vul("blok", geen);
    EXPECT_EQ(tel(blok, "class=\"logovak\""), 0u);
    EXPECT_NE(blok.find("<div class=\"bedrijfsnaam\">Houtwerk Van Dijk B.V.</div>"), std::string::npos);

    // elegant: the company name joins the sender line only when a header logo stands above it.
    EXPECT_NE(vul("elegant", d).find("<div class=\"afzender\"><span>Houtwerk Van Dijk B.V.</span>"), std::string::npos);
    EXPECT_NE(vul("elegant", geen).find("<div class=\"afzender\"><span>Ambachtsweg 14</span>"), std::string::npos);

    // strak: the website takes the footer's third column only without a footer logo; the
    // others always list it.
    auto websites = [](const std::string& h) { return tel(h, "houtwerkvandijk.nl") - tel(h, "@houtwerkvandijk.nl"); };
    EXPECT_EQ(websites(vul("strak", d)), 0u);
    EXPECT_EQ(tel(vul("strak", geen), "<div class=\"derde\">houtwerkvandijk.nl</div>"), 1u);
    for (const char* id : {"zev", "klassiek", "blok", "elegant", "compact"}) EXPECT_EQ(websites(vul(id, d)), 1u) << id;

    // compact: payment text and link block beside the totals, in the notes column.
    std::string compact = vul("compact", d);
    size_t noten = compact.find("<div class=\"notities\">"), tekst = compact.find("class=\"betaaltekst\""),
           link = compact.find("<div class=\"link\">"), totalen = compact.find("<table class=\"totalen\">");
    EXPECT_LT(noten, tekst);
    EXPECT_LT(tekst, link);
    EXPECT_LT(link, totalen);
    // zev: the payment text comes after the totals.
    std::string zev = vul("zev", d);
    EXPECT_LT(zev.find("<table class=\"totalen\">"), zev.find("class=\"betaaltekst\""));

    // Rich texts raw, plain texts escaped.
    Json ruw = d;
    ruw["betaaltekst"] = "<b>niet vet</b>";
    ruw["doc"]["afsluit"] = "<i>schuin</i>";
    for (const char* id : kIds) {
        std::string h = vul(id, ruw);
        EXPECT_NE(h.find("&lt;b&gt;niet vet&lt;/b&gt;"), std::string::npos) << id;
        EXPECT_NE(h.find("<i>schuin</i>"), std::string::npos) << id;
    }
}

// The templates as printed pages: every page carries the footer and page counter, the terms
// begin a page of their own. The pictures of these pages were checked by eye when the
// templates were made; this keeps what can be checked in text.
TEST(Ingebouwd, AlsPdf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    auto map = std::filesystem::temp_directory_path() / ("vz-sjabloon-pdf-" + std::to_string(::getpid()));
    std::filesystem::create_directories(map);
    Json d = gegevens("nl");
    for (const char* id : kIds) {
        SCOPED_TRACE(id);
        std::string pdf = (map / (std::string(id) + ".pdf")).string();
        auto r = html_naar_pdf(vul(id, d), pdf);
        ASSERT_TRUE(r) << r.error();
        std::string info = uitvoer("pdfinfo '" + pdf + "'");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
        int paginas = std::stoi(m[1]);
        EXPECT_GE(paginas, 2);
        EXPECT_NE(info.find("595.") , std::string::npos) << info;  // A4: 595 x 842 points
        EXPECT_TRUE(std::regex_search(info, std::regex("Tagged:\\s+yes"))) << info;
        // The templates name their fonts: a PDF embeds the faces it uses (Liberation, or the
        // metric-compatible Carlito and Caladea standing in for the Windows fonts a template
        // names), no fallback picked by the system (which used to add DejaVu in six subsets).
        std::istringstream fonts(uitvoer("pdffonts '" + pdf + "'"));
        std::string regel;
        std::getline(fonts, regel);
        std::getline(fonts, regel);
        std::set<std::string> namen;  // without the subset prefix "ABCDEF+"; pages repeat them
        while (std::getline(fonts, regel)) {
            std::string naam = regel.substr(0, regel.find(' '));
            namen.insert(naam.substr(naam.find('+') + 1));
            const bool eigen = regel.find("Liberation") != std::string::npos ||
                               regel.find("Carlito") != std::string::npos || regel.find("Caladea") != std::string::npos;
            EXPECT_TRUE(eigen) << regel;
        }
        EXPECT_GE(namen.size(), 1u);
        EXPECT_LE(namen.size(), 8u) << "two families at most (sans, and serif in some templates), four faces each";
        std::string alles = uitvoer("pdftotext -layout '" + pdf + "' -");
        EXPECT_NE(alles.find("2026-0147"), std::string::npos);
        EXPECT_NE(alles.find("5.532,04"), std::string::npos);
        EXPECT_NE(alles.find("NL91 ABNA 0417 1643 00"), std::string::npos);
        std::string laatste = uitvoer("pdftotext -f " + std::to_string(paginas) + " -l " + std::to_string(paginas) +
                                      " -layout '" + pdf + "' -");
        EXPECT_NE(laatste.find("Artikel 1"), std::string::npos) << laatste;
        EXPECT_EQ(laatste.find("Nog te voldoen"), std::string::npos) << laatste;
        // The footer repeats on every page.
        EXPECT_NE(laatste.find("Houtwerk Van Dijk B.V."), std::string::npos);
        // The page counter in the bottom margin, in the template's own form.
        for (int p = 1; p <= paginas; ++p) {
            std::string n = std::to_string(p), N = std::to_string(paginas);
            std::string teller = std::string(id) == "strak"     ? n + "/" + N
                                 : std::string(id) == "elegant" ? "—" + n + "—"
                                                                : "Pagina " + n + " van " + N;
            std::string pagina = uitvoer("pdftotext -f " + n + " -l " + n + " '" + pdf + "' -");
            std::erase(pagina, ' ');
            std::erase(teller, ' ');
            EXPECT_NE(pagina.find(teller), std::string::npos) << "pagina " << p << "\n" << pagina;
        }
    }
    std::filesystem::remove_all(map);
}
