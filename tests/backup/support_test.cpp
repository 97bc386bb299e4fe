// The support copy: refused without permission; otherwise a scrubbed copy of the database,
// zipped, goes to the stand-in mail service, the attempt is logged, and the database itself
// keeps every secret.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "backup/backup_support.h"
#include "gebruikers/wachtwoord.h"
#include "kern/base64.h"
#include "opdrachtframe.h"
#include "overname/zipbron.h"
#include "platform/tijdelijk.h"
#include "tools/nepmaildienst.h"
#include "schemavrij.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

struct SupportFrame : test::OpdrachtFrame {
    test::NepMaildienst dienst;
    SupportFrame()
        : OpdrachtFrame(
              [](test::TestDb& t) {
                  t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Bakkerij Wij"}});
                  t.rij("gebruikers", {{"GebruikerID", 1}, {"Naam", "Piet"}, {"LoginNaam", "piet"},
                                       {"Wachtwoord", wachtwoord_hashen("Geheim-wachtwoord-1")}, {"RolID", 1},
                                       {"Aangemaakt", "2026-01-01"}});
                  ASSERT_TRUE(test::schema_sql(t.db,
                      "CREATE TABLE proef (ApiKey, Sleutel TEXT, TOKEN BLOB);"
                      "INSERT INTO proef VALUES ('k1', 's1', x'01'), (NULL, 's2', NULL), (42, 's3', '');"
                      "UPDATE aantekeningbeveiliging SET Zout = x'0102', Sleutel = x'0304', HerstelZout = x'0506', "
                      "Herstel = x'0708';"
                      "DELETE FROM emaillog;"));
              },
              registreer_backup) {
        dienst.omgeving_zetten();
    }
};

TEST(SupportKopie, AlleenMetToestemming) {
    SupportFrame f;
    for (const Json& args : {Json::object(), Json{{"toestemming", false}}, Json{{"toestemming", "true"}}})
        EXPECT_EQ(f.vraag("backup_support_sturen", args), "Without permission no backup is sent to support.");
    EXPECT_TRUE(f.dienst.mails().empty());
}

TEST(SupportKopie, GeschrobdGezipVerstuurd) {
    SupportFrame f;
    auto a = f.vraag("backup_support_sturen",
                     {{"toestemming", true}, {"antwoord", "hulp@wij.nl"}, {"bericht", "Het totaal klopt niet"}});
    ASSERT_TRUE(a.is_object()) << a.dump();
    EXPECT_EQ(a["aan"], "support@veldorix.nl");
    EXPECT_EQ(a["antwoord"], "hulp@wij.nl");
    const std::string bestand = a["bestand"];
    EXPECT_NE(bestand.find(".support-"), std::string::npos) << bestand;
    EXPECT_TRUE(bestand.ends_with("-V2027.1.6.zip")) << bestand;

    const Json mail = f.dienst.laatste()["message"];
    EXPECT_EQ(mail["To"], "support@veldorix.nl");
    EXPECT_EQ(mail["ReplyTo"], "hulp@wij.nl");
    EXPECT_EQ(mail["Subject"], "Backup voor support: Bakkerij Wij");
    ASSERT_EQ(mail["Attachments"].size(), 1u);
    EXPECT_EQ(mail["Attachments"][0]["ContentType"], "application/octet-stream");
    auto zip = base64_decoderen(mail["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(zip);
    EXPECT_EQ(a["grootte"], zip->size());
    EXPECT_EQ(f.waarde("SELECT Status || ':' || Soort FROM emaillog"), "1:0");

    // Unpack the one entry and look inside.
    const fs::path map = fs::temp_directory_path() / ("vz-support-" + std::to_string(::getpid()));
    fs::create_directories(map);
    std::ofstream(map / "kopie.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(zip->data()), static_cast<std::streamsize>(zip->size()));
    std::FILE* z = std::fopen((map / "kopie.zip").c_str(), "rb");
    ASSERT_TRUE(z);
    auto items = zip_inhoud_lezen(z);
    ASSERT_TRUE(items) << items.error();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].naam + ".zip", bestand.substr(0, bestand.size() - 4) + ".sqlite.zip");
    ASSERT_TRUE(zip_uitpakken(z, (*items)[0], (map / "kopie.sqlite").string(), 0));
    std::fclose(z);
    auto kopie = Db::openen((map / "kopie.sqlite").string());
    ASSERT_TRUE(kopie);
    auto waarde = [&](const char* sql) {
        auto s = kopie->prepare(sql);
        return s && *s->stap() ? (s->is_null(0) ? std::string("NULL") : s->tekst(0)) : std::string("<geen>");
    };
    EXPECT_EQ(waarde("SELECT group_concat(quote(ApiKey) || '/' || Sleutel || '/' || quote(TOKEN), ' ') FROM proef"),
              "''/s1/'' NULL/s2/NULL 42/s3/''");
    const std::string marker = waarde("SELECT Wachtwoord FROM gebruikers");
    EXPECT_FALSE(wachtwoord_verifieren("Geheim-wachtwoord-1", marker)) << marker;
    EXPECT_NE(waarde("SELECT hex(Zout) || hex(Sleutel) FROM aantekeningbeveiliging"), "01020304");
    EXPECT_EQ(waarde("SELECT length(Zout) + length(Herstel) FROM aantekeningbeveiliging"), "4");
    kopie = fout(std::string());
    fs::remove_all(map);

    // The database itself keeps its secrets, and no working file stays behind.
    EXPECT_EQ(f.waarde("SELECT ApiKey FROM proef WHERE Sleutel = 's1'"), "k1");
    EXPECT_TRUE(wachtwoord_verifieren("Geheim-wachtwoord-1", f.waarde("SELECT Wachtwoord FROM gebruikers")));
    EXPECT_EQ(f.waarde("SELECT hex(Zout) FROM aantekeningbeveiliging"), "0102");
    auto prive = tijdelijke_productmap();
    ASSERT_TRUE(prive);
    for (const auto& e : fs::directory_iterator(*prive))
        EXPECT_EQ(e.path().filename().string().find("veldorix-zev-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace vz
