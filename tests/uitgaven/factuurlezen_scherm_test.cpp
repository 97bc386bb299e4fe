// factuur_lezen through the real window: the page invokes the command in the real program,
// whose recognition service is a stand-in on this computer that records what it gets.
#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "backup/meldpunt.h"
#include "schermtest.h"
#include "testdb.h"

namespace fs = std::filesystem;
using namespace vz;

// Starts the program on a prepared database, lets the page call factuur_lezen twice, and checks
// both the texts the page gets and the requests the local service recorded. The first call reaches
// the service and is turned down there; the second is refused for its media type before anything
// is sent. Each message follows the taal of its own call.
TEST(FactuurlezenScherm, DeStappenVanafDezeComputer) {
    test::Meldpunt dienst;
    // Other requests get a bare 500, so the rate limit answers invoice reading alone.
    dienst.antwoorden([](const test::Ontvangen& o) -> test::Meldpunt::Antwoord {
        if (o.inhoud.find("\"factuur_lezen\"") == std::string::npos) return {500, ""};
        return {429, R"({"errors":[{"code":"rateLimited"}]})"};
    });
    std::string sjabloon = (fs::temp_directory_path() / "vz-factuurlezen-scherm-XXXXXX").string();
    const fs::path map = ::mkdtemp(sjabloon.data());
    {
        test::TestDb t;
        // With one company left, the call with a null bedrijf has to end up at "Eigen Zaak".
        ASSERT_TRUE(t.db.exec("DELETE FROM company"));
        t.rij("company", {{"CompanyID", 2}, {"CompanyName", "Eigen Zaak"}, {"BTWnr", "NL123B01"}});
        { Db dicht = std::move(t.db); }
        // The handle was closed just above, so the copy does not miss writes still pending in an
        // open database.
        fs::copy_file(t.pad, map / "veldorix.sqlite");
    }
    const auto run = toets::schermtest_draaien(
        map,
        {"const i = (cmd, args) => invoke(cmd, args).then(v => v, e => String(e));"
         "return [await i('factuur_lezen', {bedrijf: null, mediatype: 'application/pdf', data: 'JVBERi0=', taal: 'en'}),"
         "        await i('factuur_lezen', {mediatype: 'image/jpg', data: 'JVBERi0=', taal: 'nl'})];"},
        {"VELDORIX_DB=" + (map / "veldorix.sqlite").string(), "VELDORIX_API=" + dienst.adres()});
    // Parsing without exceptions lets bad output fail the next check, which prints it.
    const Json j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_array()) << run.uit << run.fout;
    EXPECT_EQ(j[0], "Too many invoices in a row. Please try again later.");
    EXPECT_EQ(j[1], "Dit bestand kan niet gelezen worden. Gebruik een PDF, JPG of PNG van de factuur of bon.");
    std::vector<Json> lezen;
    for (const auto& o : dienst.ontvangen())
        if (o.inhoud.find("\"factuur_lezen\"") != std::string::npos) lezen.push_back(Json::parse(o.inhoud));
    ASSERT_EQ(lezen.size(), 1u) << "the unreadable file is not sent";
    EXPECT_EQ(lezen[0]["koper_naam"], "Eigen Zaak") << "the preparation ran first, on the database";
    EXPECT_EQ(lezen[0]["koper_btwnummer"], "NL123B01");
    EXPECT_EQ(lezen[0]["bestand_base64"], "JVBERi0=");
    EXPECT_EQ(lezen[0]["mediatype"], "application/pdf");
    std::error_code ec;
    fs::remove_all(map, ec);
}
