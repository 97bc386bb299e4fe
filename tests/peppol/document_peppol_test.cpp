// The direct command document_peppol in process, with stand-in arms for the document HTML and
// the sending along the routing: which arguments reach the sending, when the HTML is asked,
// where the PDF is made, and that every failure ends the command before anything is sent.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <optional>

#include <gtest/gtest.h>

#include "document/direct_peppol.h"
#include "gereedschap.h"
#include "kern/base64.h"
#include "kern/dispatcher.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "testdb.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

struct Omgeving {
    TestDb d;
    ArmRegister arms;
    Diensten diensten;
    DirectRegister direct;
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    fs::path tmp = fs::temp_directory_path() / ("vz-document-peppol-" + std::to_string(::getpid()));
    std::optional<std::string> oud_tmp, oud_xdg;
    // What the stand-in arms saw and answer.
    int html_vragen = 0;
    Json html_antwoord = Json{{"html", "<html><body><h1>Factuur 7</h1></body></html>"}};
    std::optional<std::string> html_fout;
    std::vector<Json> verstuurd;
    std::optional<std::string> versturen_fout;

    Omgeving() {
        if (const char* v = std::getenv("TMPDIR")) oud_tmp = v;
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) oud_xdg = v;
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("DISPLAY", ":99", 1);
        arms.exact("document_html", [this](Opdracht&) -> Uitkomst<Json> {
            ++html_vragen;
            if (html_fout) return fout(*html_fout);
            return html_antwoord;
        });
        arms.exact("peppol_versturen", [this](Opdracht& op) -> Uitkomst<Json> {
            verstuurd.push_back(op.args);
            if (versturen_fout) return fout(*versturen_fout);
            return Json{{"id", "m1"}, {"map", "OUTBOX"}};
        });
        registreer_direct_peppol(direct);
        staat->aanroeper = Aanroeper{"s1", "Tester"};
        staat->database.reset(new DatabaseStaat{d.pad.string(), std::move(d.db), {}, nullptr, {}});
        staat->lokale_weg = [this](DatabaseStaat& s, const Aanroeper& a, std::string_view naam, const Json& args) {
            return opdracht_uitvoeren(arms, diensten, s, a, naam, args);
        };
    }
    ~Omgeving() {
        staat->lokale_weg = nullptr;
        if (oud_tmp) ::setenv("TMPDIR", oud_tmp->c_str(), 1);
        else ::unsetenv("TMPDIR");
        if (oud_xdg) ::setenv("XDG_RUNTIME_DIR", oud_xdg->c_str(), 1);
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    Json invoke(const Json& args) {
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto toekomst = beloofd->get_future();
        EXPECT_TRUE(direct.uitvoeren("document_peppol", args, staat, nullptr,
                                     [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
        if (toekomst.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return "(geen antwoord)";
        auto a = toekomst.get();
        return a ? *a : Json(a.error());
    }
    fs::path peppolmap() const { return tmp / ("VELDORIX-ZEV-" + std::to_string(::getuid())) / "peppol"; }
};

TEST(DocumentPeppol, ZonderPdfGeenHtml) {
    Omgeving o;
    EXPECT_EQ(o.invoke({{"cardsHandle", 7}, {"pdf", false}, {"sjabloon", "x"}}), (Json{{"id", "m1"}, {"map", "OUTBOX"}}));
    EXPECT_EQ(o.html_vragen, 0);
    ASSERT_EQ(o.verstuurd.size(), 1u);
    EXPECT_EQ(o.verstuurd[0], (Json{{"cardsHandle", 7}}));
    EXPECT_FALSE(fs::exists(o.peppolmap()));
    // The answer of the sending, also a refusal, comes back unchanged.
    o.versturen_fout = "Alleen facturen kunnen via PEPPOL.";
    EXPECT_EQ(o.invoke({{"cardsHandle", 7}, {"pdf", false}}), "Alleen facturen kunnen via PEPPOL.");
    // pdf is required.
    const Json a = o.invoke({{"cardsHandle", 7}});
    EXPECT_NE(a.get<std::string>().find("`pdf`"), std::string::npos) << a;
    EXPECT_EQ(o.verstuurd.size(), 2u);
}

TEST(DocumentPeppol, MetPdfUitDeTijdelijkeMap) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Omgeving o;
    // An HTML answer without a file name: "factuur.pdf".
    EXPECT_EQ(o.invoke({{"cardsHandle", 7}, {"pdf", true}}), (Json{{"id", "m1"}, {"map", "OUTBOX"}}));
    EXPECT_EQ(o.html_vragen, 1);
    ASSERT_EQ(o.verstuurd.size(), 1u);
    EXPECT_EQ(o.verstuurd[0]["cardsHandle"], 7);
    EXPECT_EQ(o.verstuurd[0]["pdfNaam"], "factuur.pdf");
    auto pdf = base64_decoderen(o.verstuurd[0]["pdf"].get<std::string>());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(std::string(pdf->begin(), pdf->begin() + 5), "%PDF-");
    // Made in its own folder below the kind "peppol", which is removed once the PDF is read.
    EXPECT_TRUE(fs::is_directory(o.peppolmap()));
    EXPECT_TRUE(fs::is_empty(o.peppolmap()));

    o.html_antwoord["bestandsnaam"] = "Factuur 2025-0042.pdf";
    ASSERT_TRUE(o.invoke({{"cardsHandle", 7}, {"pdf", true}}).is_object());
    EXPECT_EQ(o.verstuurd.back()["pdfNaam"], "Factuur 2025-0042.pdf");

    // A failing HTML step ends the command before anything is sent.
    o.html_fout = "Dit document bestaat niet (meer).";
    EXPECT_EQ(o.invoke({{"cardsHandle", 7}, {"pdf", true}}), "Dit document bestaat niet (meer).");
    EXPECT_EQ(o.verstuurd.size(), 2u);
}

}  // namespace
}  // namespace vz::test
