// The direct command pakbon_uitvoer over the real slip arms along the routing: copies on a
// private cupsd, the save dialog of a stand-in zenity, the mail file handed to a recording
// xdg-open, and the direct sending handed to the mail opdracht.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/cupsd.h"
#include "document/directomgeving.h"
#include "document/uitvoer.h"
#include "etiketten/pakbon.h"
#include "etiketten/pakbon_uitvoer.h"
#include "gereedschap.h"
#include "kern/base64.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// Document 7 (F-7) of customer 1, who has no mail address; the slip arms and command
// registered; "mail_versturen" stands in for the mail opdracht and keeps what it was given.
struct Omgeving : DirectOmgeving {
    Json verstuurd;
    Omgeving()
        : DirectOmgeving([](Documenten& d) {
              d.document(7, {{"FullCardID", "F-7"}});
              d.regel(7, 1, {{"Omschrijving", "Stoel"}, {"Hoeveelheid", 4}});
          }) {
        registreer_pakbon(arms);
        registreer_direct_pakbon(direct);
        arms.exact("mail_versturen", [this](Opdracht& op) -> Uitkomst<Json> {
            verstuurd = op.args;
            return Json{{"aan", op.args["aan"]}, {"via", "VELDORIX"}};
        });
    }
    Uitkomst<Json> uitvoer(Json args) {
        args["cardsHandles"] = {7};
        if (!args.contains("opties")) args["opties"] = Json::object();
        return invoke("pakbon_uitvoer", args);
    }
    std::string lees(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
};

}  // namespace

TEST(PakbonUitvoer, CopiesAreSeparateJobs) {
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    PrivateCups cups({{"A", true}});
    ASSERT_TRUE(cups.klaar);
    Omgeving o;
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    int banen = 0;
    for (auto [kopieen, verwacht] : {std::pair{Json(), 1}, {Json(0), 1}, {Json(3), 3}, {Json(50), 20}}) {
        Json args{{"via", "afdrukken"}};
        if (!kopieen.is_null()) args["kopieen"] = kopieen;
        auto a = o.uitvoer(args);
        ASSERT_TRUE(a) << a.error();
        EXPECT_EQ(*a, (Json{{"afgedrukt", verwacht}})) << kopieen;
        banen += verwacht;
        EXPECT_EQ(cups.banen("A"), banen) << kopieen;
    }
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + cups.ontvangen("A").string() + "' -").find("F-7"), std::string::npos);
    auto a = o.uitvoer({{"via", "afdrukken"}, {"kopieen", -1}});
    EXPECT_FALSE(a);
}

TEST(PakbonUitvoer, SaveDialogAndUnknownWays) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Omgeving o;
    const fs::path doel = o.bin / "gekozen.pdf";
    o.maak("zenity", "exit 1\n");
    auto a = o.uitvoer({{"via", "pdf"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"pad", nullptr}}));
    EXPECT_FALSE(fs::exists(doel));

    o.maak("zenity", "printf '%s\\n' \"$@\" > '" + (o.bin / "zenity.log").string() + "'\necho '" + doel.string() + "'\n");
    a = o.uitvoer({{"via", "pdf"}, {"taal", "de"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"pad", doel.string()}}));
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + doel.string() + "' -").find("Stoel"), std::string::npos);
    const std::string zenity = o.lees(o.bin / "zenity.log");
    EXPECT_NE(zenity.find("PDF speichern"), std::string::npos) << zenity;
    EXPECT_NE(zenity.find("Pakbon F-7.pdf"), std::string::npos) << zenity;

    a = o.uitvoer({{"via", "PDF"}, {"taal", "en"}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Onbekende uitvoer: PDF");
    // The opdracht's own message stops the command.
    a = o.invoke("pakbon_uitvoer", {{"cardsHandles", Json::array()}, {"opties", Json::object()}, {"via", "pdf"}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Kies minstens één document.");
}

TEST(PakbonUitvoer, MailFileForTheMailProgram) {
    VZ_PROGRAMMA_VEREIST("chromium");
    Omgeving o;
    auto a = o.uitvoer({{"via", "mail"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"aan", ""}}));
    auto log = log_afwachten(o.bin / "xdg.log", 100);
    ASSERT_TRUE(log);
    const std::string eml = log->substr(0, log->find('\n'));
    EXPECT_TRUE(eml.ends_with(".eml")) << eml;
    const std::string inhoud = o.lees(eml);
    EXPECT_NE(inhoud.find("Pakbon F-7 van Houtwerk Van Dijk B.V."), std::string::npos);
    EXPECT_NE(inhoud.find("Pakbon F-7.pdf"), std::string::npos);
    map_opruimen(fs::path(eml).parent_path());
}

TEST(PakbonUitvoer, SentDirectlyWithThePdfAttached) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    Omgeving o;
    auto a = o.uitvoer({{"via", "versturen"}, {"aan", "klant@voorbeeld.nl"}, {"tekst", ""}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"aan", "klant@voorbeeld.nl"}, {"via", "VELDORIX"}}));
    const Json& v = o.verstuurd;
    EXPECT_EQ(v["soort"], 3);
    EXPECT_EQ(v["cardsHandle"], 7);
    EXPECT_EQ(v["aan"], "klant@voorbeeld.nl");
    EXPECT_EQ(v["tekst"], "");  // given empty: kept empty
    EXPECT_EQ(v["onderwerp"], "Pakbon F-7 van Houtwerk Van Dijk B.V.");
    EXPECT_EQ(v["bijlageNaam"], "Pakbon F-7.pdf");
    auto bytes = base64_decoderen(v["bijlage"].get<std::string>());
    ASSERT_TRUE(bytes);
    const fs::path pdf = o.bin / "bijlage.pdf";
    std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                               static_cast<std::streamsize>(bytes->size()));
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + pdf.string() + "' -").find("Stoel"), std::string::npos);
}

}  // namespace vz::test
