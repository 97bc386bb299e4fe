// The right check that direct commands ask before they act.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gebruikers/arms_gebruikers.h"
#include "kern/taal.h"
#include "overname/nieuw.h"

using namespace vz;
namespace fs = std::filesystem;

TEST(RechtenEis, EverybodyMayWhileNoUserIsActive) {
    const fs::path map = fs::temp_directory_path() / ("vz-rechten-" + std::to_string(::getpid()));
    fs::remove_all(map);
    ASSERT_TRUE(database_nieuw_maken((map / "v.sqlite").string()).has_value());
    auto db = Db::openen((map / "v.sqlite").string());
    ASSERT_TRUE(db.has_value());

    for (const char* wat : {"beheer", "export", "klanten:2", ""})
        EXPECT_EQ(rechten_eis_afhandelen(*db, Json{{"wat", wat}}), Json({{"ok", true}})) << wat;
    EXPECT_EQ(rechten_eis_afhandelen(*db, Json::object()).error(), "wat ontbreekt");

    // An active user: nobody is signed in yet, so the answer asks for a sign-in first.
    ASSERT_TRUE(db->exec("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, IsActief, Aangemaakt) "
                         "VALUES ('Anna', 'anna', 'pbkdf2-sha256$1$x$y', 1, 1, '2026-12-17 20:00:00')"));
    met_taal(EN, [&] {
        EXPECT_EQ(rechten_eis_afhandelen(*db, Json{{"wat", "export"}}).error(), "NIET_AANGEMELD: Please sign in first.");
    });
    ASSERT_TRUE(db->exec("UPDATE gebruikers SET IsActief = 0"));
    EXPECT_TRUE(rechten_eis_afhandelen(*db, Json{{"wat", "beheer"}}).has_value());
    fs::remove_all(map);
}
