// Legacy keys in plain text leave the database for the credential store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "db/migratie.h"
#include "legacy.h"
#include "platform/sleutelbos.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

TEST(LegacySleutels, NaarDeSleutelbosEnKolomLeeg) {
    std::string sjabloon = (fs::temp_directory_path() / "vz-sleutels-XXXXXX").string();
    fs::path map = ::mkdtemp(sjabloon.data());
    ::setenv("APPDATA", map.c_str(), 1);
    sleutelbos_soort_zetten(SleutelbosSoort::bestand);

    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(
        "CREATE TABLE mollie (ID INTEGER PRIMARY KEY, SleutelID TEXT NOT NULL, SleutelUitVeldorix TEXT);"
        "CREATE TABLE peppol (CompanyID INTEGER PRIMARY KEY, SleutelID TEXT NOT NULL, SleutelUitVeldorix TEXT);"
        "CREATE TABLE woowinkels (ID INTEGER PRIMARY KEY, SleutelID TEXT NOT NULL, SleutelUitVeldorix TEXT);"
        "INSERT INTO mollie VALUES (1, 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa', '  live_123  ');"
        "INSERT INTO peppol VALUES (4, 'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', '   '), (5, 'cccccccccccccccccccccccccccccccc', NULL);"
        "INSERT INTO woowinkels VALUES (2, 'dddddddddddddddddddddddddddddddd', 'ck_1\ncs_2');"));
    EXPECT_EQ(legacy_sleutels_verhuizen(*db), 2);
    EXPECT_EQ(sleutelbos_lezen("VELDORIX ZEV Mollie aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").value(), "live_123");
    EXPECT_EQ(sleutelbos_lezen("VELDORIX ZEV WooCommerce dddddddddddddddddddddddddddddddd").value(), "ck_1\ncs_2");
    EXPECT_EQ(legacy::getal(*db, "SELECT COUNT(*) FROM mollie WHERE SleutelUitVeldorix IS NULL"), 1);
    EXPECT_EQ(legacy::getal(*db, "SELECT COUNT(*) FROM woowinkels WHERE SleutelUitVeldorix IS NULL"), 1);
    // Blanks only: nothing to move, the value stays for its module to judge.
    EXPECT_EQ(legacy::tekst(*db, "SELECT SleutelUitVeldorix FROM peppol WHERE CompanyID = 4"), "   ");
    EXPECT_FALSE(sleutelbos_lezen("VELDORIX ZEV PEPPOL bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb").value());

    sleutelbos_soort_zetten(SleutelbosSoort::automatisch);
    fs::remove_all(map);
}

}  // namespace
}  // namespace vz
