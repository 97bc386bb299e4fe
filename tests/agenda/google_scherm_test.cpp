// The direct command `google` through the real window: the page calls invoke('google', …) in
// the real program, whose maker's service and Calendar API are stand-ins on this computer and
// whose credential store is the file store in its own folder.
#include <stdlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "google_nep.h"
#include "platform/sleutelbos.h"
#include "schermtest.h"

namespace fs = std::filesystem;
using namespace vz;

TEST(GoogleScherm, DeActiesDoorHetVenster) {
    vz::test::NepGoogle nep;
    std::string s = (fs::temp_directory_path() / "vz-google-scherm-XXXXXX").string();
    const fs::path map = ::mkdtemp(s.data());
    {
        // The link, stored where the program will look: the file store of its own folder.
        vz::test::Omgeving appdata("APPDATA", (map / "roaming").string());
        vz::test::Omgeving profiel("VELDORIX_PROFIEL", std::nullopt);
        ASSERT_TRUE(sleutelbos_bewaren(Sleutelbos{SleutelbosSoort::bestand}, google_sleutel_naam(),
                                       R"({"account":"zoo@x","refresh":"R1"})"));
    }
    const std::vector<std::string> omgeving{"VELDORIX_API=" + nep.adres() + "/veldorix-api/index.php",
                                            "VELDORIX_GOOGLE_API=" + nep.adres() + "/calendar/v3"};
    auto r = vz::toets::schermtest_draaien(map, {R"(
        const i = (actie, args, taal = 'en') => invoke('google', {actie, args, taal}).then(v => v, e => String(e));
        const uit = {};
        uit.onbekend = await i('Status', {});
        uit.status = await i('status', {});
        uit.agendas = await i('agendas', {vernieuw: 1});
        uit.nogmaals = await i('agendas', {vernieuw: 'true'});
        uit.vernieuwd = await i('agendas', {vernieuw: true});
        uit.items = await i('items', {van: '2024-05-01', tot: '2024-05-01'});
        uit.open = await i('open', {url: 'http://calendar.google.com/x'}, 'nl');
        uit.ontkoppel = await i('ontkoppel', {});
        uit.daarna = await i('agendas', {vernieuw: true}, 'de');
        return uit;)"},
                                           omgeving, {"DBUS_SESSION_BUS_ADDRESS", "VELDORIX_PROFIEL"});
    ASSERT_EQ(r.code, 0) << r.fout;
    Json j = Json::parse(r.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.uit;
    SCOPED_TRACE(j.dump(1));
    EXPECT_EQ(j["onbekend"], "Onbekende Google-actie: Status");
    EXPECT_EQ(j["status"], Json::parse(R"({"gekoppeld":true,"account":"zoo@x","bezig":false})"));
    ASSERT_TRUE(j["agendas"].is_array());
    EXPECT_EQ(j["agendas"][0]["id"], "zoo@x");
    EXPECT_EQ(j["nogmaals"], j["agendas"]);
    EXPECT_EQ(j["vernieuwd"], j["agendas"]);
    EXPECT_EQ(j["items"], Json::parse(R"({"items":[]})"));
    EXPECT_EQ(j["open"], "Dit is geen link naar Google Agenda.");
    EXPECT_EQ(j["ontkoppel"], Json::parse(R"({"gekoppeld":false,"account":null,"bezig":false})"));
    EXPECT_EQ(j["daarna"], "Google Kalender ist nicht verbunden.");

    std::vector<std::string> lijsten;
    for (const auto& v : nep.verzoeken("/calendar/v3/users")) lijsten.push_back(v.target);
    EXPECT_EQ(lijsten.size(), 2u) << "1 and \"true\" do not refresh; true does";
    EXPECT_TRUE(nep.verzoeken("/revoke").empty()) << "VELDORIX_GOOGLE_API set: no revocation";
    EXPECT_EQ(nep.dienstverzoeken("google_refresh").size(), 1u);
    std::error_code ec;
    fs::remove_all(map, ec);
}
