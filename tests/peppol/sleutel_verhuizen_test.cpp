// A Peppol key that older data left in the database moves into the credential store once: a key
// the user saves while that move's write is still under way is the one kept, in the store and as
// the program reads it.
#include <future>

#include <gtest/gtest.h>

#include "geheimdienst.h"
#include "gereedschap.h"
#include "nep_peppyrus.h"

namespace vz {
namespace {

TEST(PeppolSleutel, VerhuisdeSleutelOverschrijftGeenNieuwe) {
    test::PeppolFrame p;
    // The service goes first at the end: it answers what it held back, so the calls still
    // waiting for it end before their threads are awaited.
    std::future<Json> lezen, opslaan;
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    p.f.diensten.sleutelbos = Sleutelbos{SleutelbosSoort::secret_service};
    const std::string oud = "pk_oudeoudeoudeoudeoudeoude1";
    p.oude_sleutel(1, oud);
    const std::string doel = "VELDORIX ZEV PEPPOL " + p.f.waarde("SELECT SleutelID FROM peppol WHERE CompanyID = 1");

    // The move's write of the old key waits in the store; meanwhile the user saves a new key.
    dienst.vasthouden([&](const std::string&, const std::string& g) { return g == oud; });
    lezen = std::async(std::launch::async, [&] { return p.vraag("peppol_instellingen"); });
    ASSERT_TRUE(dienst.wacht_op_vastgehouden(std::chrono::seconds(20))) << "the old key was not moved";
    opslaan = std::async(std::launch::async,
                              [&] { return p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", test::PEPPOLSLEUTEL}}); });
    // The save waits for the move to end (its target's lock), so its write does not come now.
    EXPECT_FALSE(dienst.wacht_op_schrijven(test::PEPPOLSLEUTEL, std::chrono::seconds(2)));
    dienst.loslaten();
    const Json gelezen = lezen.get(), opgeslagen = opslaan.get();
    EXPECT_TRUE(gelezen.is_object()) << gelezen;
    ASSERT_TRUE(opgeslagen.is_object()) << opgeslagen;

    EXPECT_EQ(dienst.geheim(doel), test::PEPPOLSLEUTEL);
    EXPECT_EQ(p.f.waarde("SELECT SleutelUitVeldorix FROM peppol WHERE CompanyID = 1"), "NULL");
    const Json daarna = p.vraag("peppol_instellingen");
    ASSERT_TRUE(daarna.is_object()) << daarna;
    EXPECT_EQ(daarna["bedrijven"][0]["sleutelEind"], test::PEPPOLSLEUTEL.substr(test::PEPPOLSLEUTEL.size() - 4))
        << daarna;
}

}  // namespace
}  // namespace vz
