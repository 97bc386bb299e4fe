// document_pdf through the real window: a stand-in zenity answers the save dialog (or
// cancels it), a recording xdg-open stands in for the desktop; the database is a copy of a
// new one with one invoice.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "documentdata.h"
#include "gereedschap.h"
#include "schermtest.h"
#include "uitvoer.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

TEST(UitvoerScherm, DocumentPdfViaDePagina) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    // mkdtemp writes the real name over the X's, so it needs this writable buffer and not a
    // literal.
    std::string sjabloon = "/tmp/vz-uitvoer-scherm-XXXXXX";
    const fs::path map = ::mkdtemp(sjabloon.data());
    const fs::path db = map / "zaak.sqlite";
    {
        Documenten d;
        d.document(7, {{"FullCardID", "F-2025-0042"}});
        d.regel(7, 1, {{"Omschrijving", "Eiken tafel"}, {"EenheidsPrijsExclBTW", 750.0}});
        d.document(8, {{"FullCardID", "F-2025-0043"}});
        { Db dicht = std::move(d.db); }
        // Only the main file is copied, so the connection closes on the line before: data still in
        // a WAL would stay behind.
        fs::copy_file(d.pad, db);
    }
    fs::create_directories(map / "bin");
    const fs::path doel = map / "gekozen.pdf";
    // zenity cancels the first dialog and answers the second and third with the chosen path.
    std::ofstream(map / "bin" / "zenity") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (map / "zenity.log").string()
                                          << "'\necho x >> '" << (map / "keer").string() << "'\n[ $(wc -l < '"
                                          << (map / "keer").string() << "') -eq 1 ] && exit 1\necho '" << doel.string()
                                          << "'\n";
    // Writes one argument per line, so a single call with one path leaves exactly that path and a
    // newline.
    std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (map / "xdg.log").string() << "'\n";
    fs::permissions(map / "bin" / "zenity", fs::perms::owner_all);
    fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
    const std::string script =
        "const weg = await invoke('document_pdf', {cardsHandle: 7});"
        "const pad = await invoke('document_pdf', {cardsHandle: 7});"
        "return {weg, pad};";
    // bin comes first in PATH, so its zenity and xdg-open are found before the desktop's own.
    const auto run = toets::schermtest_draaien(
        map, {script},
        {"VELDORIX_DB=" + db.string(), "DISPLAY=:99", "PATH=" + (map / "bin").string() + ":" + std::getenv("PATH")});
    ASSERT_EQ(run.code, 0) << run.fout;
    // Parsing without exceptions turns bad output into a non-object, so the next check can show
    // it.
    auto j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit << run.fout;
    EXPECT_TRUE(j["weg"].is_null());
    EXPECT_EQ(j["pad"], doel.string());
    const std::string info = opdracht_uitvoer("pdfinfo '" + doel.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(opdracht_uitvoer("pdftotext '" + doel.string() + "' -").find("F-2025-0042"), std::string::npos);
    const std::string zenity = toets::bestand_lezen(map / "zenity.log");
    EXPECT_NE(zenity.find("PDF opslaan"), std::string::npos) << zenity;
    EXPECT_NE(zenity.find("F-2025-0042"), std::string::npos) << "the document's own file name is proposed: " << zenity;
    std::string xdg;
    // xdg-open may still be running when the window has ended, so its log is awaited for about 100
    // x 50 ms = 5 s at most.
    for (int i = 0; i < 100 && xdg.empty(); ++i) {
        xdg = toets::bestand_lezen(map / "xdg.log");
        if (xdg.empty()) ::usleep(50'000);
    }
    // Equality, not a search: it also shows that the cancelled call opened nothing.
    EXPECT_EQ(xdg, doel.string() + "\n");
    {
        auto c = Db::openen(db.string());
        ASSERT_TRUE(c);
        auto s = c->prepare("SELECT group_concat(Category || ':' || Omschrijving, '|') FROM cardactionlog WHERE CardsHandle = 7");
        ASSERT_TRUE(s && s->stap());
        // One row only: the cancelled call left none, and the chosen name is stored, without its
        // folder, instead of the proposed one.
        EXPECT_EQ(s->tekst(0), "6:gekozen.pdf");
    }
    fs::remove_all(map);
}

}  // namespace
}  // namespace vz::test
