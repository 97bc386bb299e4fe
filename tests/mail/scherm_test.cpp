// The general-document commands through the real window: the page adds a document with
// api(), saves it twice and opens it with invoke(); a recording xdg-open stands in for the
// desktop.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "kern/uitkomst.h"
#include "schermtest.h"

namespace fs = std::filesystem;

namespace {

TEST(AlgemeenDocumentScherm, BewarenEnOpenen) {
    std::string sjabloon = "/tmp/vz-mail-scherm-XXXXXX";
    const fs::path map = ::mkdtemp(sjabloon.data());
    const std::string m = map.string();
    fs::create_directories(map / "bin");
    std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" << m
                                            << "/xdg-open.log'\n";
    std::ofstream(map / "bin" / "dbus-send") << "#!/bin/sh\nexit 1\n";
    fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
    fs::permissions(map / "bin" / "dbus-send", fs::perms::owner_all);
    const std::string script =
        "const d = await api('algemeen_document_toevoegen', {naam: 'voorwaarden.pdf', data: 'JVBERi0='});"
        "const een = await invoke('algemeen_document_bewaar', {id: d.id, taal: 'en'});"
        "const twee = await invoke('algemeen_document_bewaar', {id: d.id, taal: 'en'});"
        "const open = await invoke('algemeen_document_open', {id: d.id, taal: 'en'});"
        "return {id: d.id, een, twee, open};";
    const auto run = vz::toets::schermtest_draaien(
        map, {script}, {"XDG_DOWNLOAD_DIR=" + m + "/Downloads", "PATH=" + m + "/bin:" + std::getenv("PATH")});
    const std::string& uit = run.uit;
    const int status = run.code;

    const std::string& fout = run.fout;
    // xdg-open is started without waiting for it; the saves show their folder through it
    // too (the stand-in file manager does not answer), the open hands it the file.
    const std::string bestand = "/algemeen/";
    std::string log;
    for (int i = 0; i < 100 && log.find(bestand) == std::string::npos; ++i) {
        log = vz::toets::bestand_lezen(map / "xdg-open.log");
        if (log.find(bestand) == std::string::npos) ::usleep(50'000);
    }
    const bool bewaard = fs::exists(map / "Downloads" / "voorwaarden.pdf") &&
                         fs::exists(map / "Downloads" / "voorwaarden (1).pdf");
    fs::remove_all(map);
    ASSERT_EQ(status, 0) << fout;
    auto j = vz::Json::parse(uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << uit;
    EXPECT_EQ(j["een"], m + "/Downloads/voorwaarden.pdf");
    EXPECT_EQ(j["twee"], m + "/Downloads/voorwaarden (1).pdf");
    EXPECT_EQ(j["open"], nullptr);
    EXPECT_TRUE(bewaard);
    const std::string verwacht =
        m + "/VELDORIX-ZEV-" + std::to_string(::getuid()) + "/algemeen/" + j["id"].dump() + "/voorwaarden.pdf\n";
    EXPECT_NE(("\n" + log).find("\n" + verwacht), std::string::npos) << log;
}

}  // namespace
