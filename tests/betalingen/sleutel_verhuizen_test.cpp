// A Mollie key that a takeover left in the database moves into the credential store once: a key
// the user saves while that move's write is still under way is the one kept, in the store and as
// the program reads it.
#include <future>

#include <gtest/gtest.h>

#include "geheimdienst.h"
#include "gereedschap.h"
#include "nepmollie.h"

namespace vz {
namespace {

TEST(MollieSleutel, VerhuisdeSleutelOverschrijftGeenNieuwe) {
    test::MollieFrame f;
    // The service goes first at the end: it answers what it held back, so the calls still
    // waiting for it end before their threads are awaited.
    std::future<Json> lezen, opslaan;
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    f.diensten.sleutelbos = Sleutelbos{SleutelbosSoort::secret_service};
    const std::string oud = "live_oudeoudeoudeoudeoude1";
    f.sql("INSERT OR IGNORE INTO mollie (ID, SleutelID) VALUES (1, lower(hex(randomblob(16))))");
    f.sql("UPDATE mollie SET SleutelUitVeldorix = '" + oud + "' WHERE ID = 1");
    const std::string doel = "VELDORIX ZEV Mollie " + f.waarde("SELECT SleutelID FROM mollie");

    // The move's write of the old key waits in the store; meanwhile the user saves a new key.
    dienst.vasthouden([&](const std::string&, const std::string& g) { return g == oud; });
    lezen = std::async(std::launch::async, [&] { return f.vraag("mollie", {}); });
    ASSERT_TRUE(dienst.wacht_op_vastgehouden(std::chrono::seconds(20))) << "the old key was not moved";
    opslaan = std::async(std::launch::async, [&] { return f.vraag("mollie_opslaan", {{"sleutel", test::TESTSLEUTEL}}); });
    // The save waits for the move to end (its target's lock), so its write does not come now.
    EXPECT_FALSE(dienst.wacht_op_schrijven(test::TESTSLEUTEL, std::chrono::seconds(2)));
    dienst.loslaten();
    const Json gelezen = lezen.get(), opgeslagen = opslaan.get();
    EXPECT_EQ(gelezen["heeftSleutel"], true) << gelezen;
    ASSERT_TRUE(opgeslagen.is_object()) << opgeslagen;
    EXPECT_EQ(opgeslagen["sleutelEind"], test::TESTSLEUTEL.substr(test::TESTSLEUTEL.size() - 4));

    EXPECT_EQ(dienst.geheim(doel), test::TESTSLEUTEL);
    EXPECT_EQ(f.waarde("SELECT SleutelUitVeldorix FROM mollie"), "NULL");
    const Json daarna = f.vraag("mollie", {});
    EXPECT_EQ(daarna["sleutelEind"], test::TESTSLEUTEL.substr(test::TESTSLEUTEL.size() - 4)) << daarna;
    EXPECT_EQ(daarna["modus"], "test");
}

}  // namespace
}  // namespace vz
