// The direct command pakbon_uitvoer over the real slip arms along the routing: copies on a
// private cupsd, the save dialog of a stand-in zenity, the mail file handed to a recording
// xdg-open, and the direct sending through the real mail opdracht to the mail-service stand-in.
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
#include "mail/arms_mail.h"
#include "mail/instellingen.h"
#include "mail/versturen.h"
#include "tools/nepmaildienst.h"
#include "verkoop/factuur_nieuw.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// Document 7 (F-7) of customer 1, who has no mail address; the slip arms and command and
// the mail arms registered, mail going through the maker's mail service.
struct Omgeving : DirectOmgeving {
    // The lambda fills the database with the document and the mail settings; the opdrachten and
    // the direct command are registered after that.
    Omgeving()
        : DirectOmgeving([](Documenten& d) {
              d.document(7, {{"FullCardID", "F-7"}});
              d.regel(7, 1, {{"Omschrijving", "Stoel"}, {"Hoeveelheid", 4}});
              // The settings are read before the UPDATE, which can only change a row that already
              // exists. Emptying emaillog makes the first row found later the one the test itself
              // caused.
              EXPECT_TRUE(mail_instellingen_lezen(d.db));
              EXPECT_TRUE(d.db.exec("UPDATE email SET ProviderSelection = 5, SmtpHost = '', AfzenderNaam = 'Houtwerk', "
                                    "AfzenderEmailAdres = 'wij@houtwerk.nl', IsUseCompanyAfzender = 0, "
                                    "IsSendCopyToSelf = 0; DELETE FROM emaillog"));
          }) {
        registreer_pakbon(arms);
        registreer_mail(arms);
        registreer_direct_pakbon(direct);
        // The mail part gets the check for documents still being made as a function from the sales
        // part, passed in through the services.
        diensten.mail = std::make_shared<const MailBuren>(MailBuren{.nog_in_aanmaak = document_nog_in_aanmaak});
    }
    // Each call is about document 7, and opties is filled in when a test leaves it out. A test
    // that needs another selection calls invoke itself.
    Uitkomst<Json> uitvoer(Json args) {
        args["cardsHandles"] = {7};
        if (!args.contains("opties")) args["opties"] = Json::object();
        return invoke("pakbon_uitvoer", args);
    }
    // Reads the file byte for byte. A file that cannot be opened gives an empty text, so the
    // search that follows fails.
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
    // Counts the jobs over all rounds, since the printer's list keeps growing: 1, 2, 5 and finally
    // 25.
    int banen = 0;
    // An absent number and 0 both give one copy, and 50 is cut to 20. The answer reports the
    // number really printed, not the number asked for.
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
    // A negative number is refused with an error, unlike 0, which is raised to 1.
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
    // The title of the dialog follows the user's language, German here, while the proposed file
    // name keeps the Dutch word that belongs to the document.
    EXPECT_NE(zenity.find("PDF speichern"), std::string::npos) << zenity;
    EXPECT_NE(zenity.find("Pakbon F-7.pdf"), std::string::npos) << zenity;

    // The way of output is matched with its exact case, so "PDF" is unknown.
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
    // The customer has no mail address, so aan is empty; the mail file is still made and opened.
    EXPECT_EQ(*a, (Json{{"aan", ""}}));
    // The mail program is started as a separate process, so the test waits until its log appears
    // before reading it. The first line holds the path of the mail file.
    auto log = log_afwachten(o.bin / "xdg.log", 100);
    ASSERT_TRUE(log);
    const std::string eml = log->substr(0, log->find('\n'));
    EXPECT_TRUE(eml.ends_with(".eml")) << eml;
    const std::string inhoud = o.lees(eml);
    EXPECT_NE(inhoud.find("Pakbon F-7 van Houtwerk Van Dijk B.V."), std::string::npos);
    EXPECT_NE(inhoud.find("Pakbon F-7.pdf"), std::string::npos);
    // The command leaves the mail file in place, because a real mail program may open it after the
    // command has returned. The test therefore removes its folder itself.
    map_opruimen(fs::path(eml).parent_path());
}

TEST(PakbonUitvoer, SentDirectlyWithThePdfAttached) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    NepMaildienst dienst;
    dienst.omgeving_zetten();
    Omgeving o;
    auto a = o.uitvoer({{"via", "versturen"}, {"aan", "klant@voorbeeld.nl"}, {"tekst", "Zie bijlage"}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"aan", "klant@voorbeeld.nl"}, {"via", "VELDORIX"}}));
    const Json bericht = dienst.laatste()["message"];
    // The request gave a text but no subject; the subject proposed with the slip is then used.
    EXPECT_EQ(bericht["Subject"], "Pakbon F-7 van Houtwerk Van Dijk B.V.");
    ASSERT_EQ(bericht["Attachments"].size(), 1u) << bericht;
    EXPECT_EQ(bericht["Attachments"][0]["Name"], "Pakbon F-7.pdf");
    // The attachment travels as base64. Decoding it and letting pdftotext read the result proves
    // that a whole, readable PDF arrived and not just a field with the right name.
    auto bytes = base64_decoderen(bericht["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(bytes);
    const fs::path pdf = o.bin / "bijlage.pdf";
    // The stream is a temporary that closes at the end of this statement, so all bytes are on disk
    // before pdftotext opens the file.
    std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                               static_cast<std::streamsize>(bytes->size()));
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + pdf.string() + "' -").find("Stoel"), std::string::npos);
    // Logged as a mail with an attachment, for the first document.
    auto s = o.db().prepare("SELECT Soort || '|' || IFNULL(CardsHandle, '') FROM emaillog");
    ASSERT_TRUE(s);
    // The star takes the value out of the result, which tells whether there is a row; without one
    // the column below could not be read.
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), "3|7");
}

}  // namespace vz::test
