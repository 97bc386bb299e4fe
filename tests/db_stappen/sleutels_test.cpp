// Legacy API keys move into the credential store after the upgrade.
#include <gtest/gtest.h>

#include <map>

#include "opwaardering/migratie.h"
#include "opwaardering/sleutels_uit_veldorix.h"
#include "legacy.h"

namespace vz {
namespace {

using legacy::getal;
using legacy::rij;
using legacy::tekst;

// Three keys go in, one for Mollie and one for PEPPOL in each of two companies. The store refuses
// one of them, so both outcomes are seen in a single run.
TEST(Sleutels, NaarDeKluisEnUitDeDatabase) {
    Db db = legacy::basis(":memory:", false);
    rij(db, "company", {{"CompanyID", 1}});
    rij(db, "company", {{"CompanyID", 2}});
    rij(db, "molliesettings", {{"UniquePK", 1}, {"ApiKey", "live_m"}});
    rij(db, "peppolcompany", {{"UniquePK", 1}, {"CompanyID", 1}, {"ApiKey", "pk1"}});
    rij(db, "peppolcompany", {{"UniquePK", 2}, {"CompanyID", 2}, {"ApiKey", "pk2"}});
    legacy::tabel_weg(db, "camtentries");
    // The steps are called directly here, one after another, so the starting version is set by
    // hand first.
    ASSERT_TRUE(db.exec("PRAGMA user_version = 22"));
    ASSERT_TRUE(migratie_v23(db));
    ASSERT_TRUE(migratie_v24(db));
    ASSERT_TRUE(migratie_v25(db));
    std::map<std::string, std::string> kluis;
    // A map plays the part of the credential store, with the target name as its key. It refuses
    // pk2, to show what happens to a key that cannot be saved.
    auto bewaren = [&](std::string_view doel, std::string_view geheim) -> Uitkomst<void> {
        if (geheim == "pk2") return fout("kluis dicht");
        kluis[std::string(doel)] = geheim;
        return gelukt();
    };
    // A refused key does not make the call fail as a whole. The result is still a success, with
    // two keys moved and the failure listed under the name of its service.
    auto v = oude_sleutels_naar_kluis(db, bewaren);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(v->verhuisd, 2);
    ASSERT_EQ(v->fouten.size(), 1u);
    EXPECT_EQ(v->fouten[0], "PEPPOL: kluis dicht");
    // The target name is a fixed prefix plus the SleutelID of the row, so a key can be found again
    // only while that ID stays the same. A missing name makes at() throw, which fails the test.
    EXPECT_EQ(kluis.at("VELDORIX ZEV Mollie " + tekst(db, "SELECT SleutelID FROM mollie")), "live_m");
    EXPECT_EQ(kluis.at("VELDORIX ZEV PEPPOL " + tekst(db, "SELECT SleutelID FROM peppol WHERE CompanyID = 1")), "pk1");
    // A key that was stored is wiped from the database, so it does not remain in two places.
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM mollie WHERE SleutelUitVeldorix IS NOT NULL"), 0);
    // The key whose save failed stays where it was.
    EXPECT_EQ(tekst(db, "SELECT SleutelUitVeldorix FROM peppol WHERE CompanyID = 2"), "pk2");
}

}  // namespace
}  // namespace vz
