// The two inbox opdrachten of the expenses through the dispatcher frame.
#include <memory>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "hulp.h"
#include "kern/base64.h"
#include "uitgaven/arms_uitgaven.h"
#include "uitgaven/factuurlezen.h"
#include "uitgaven/peppolinbox.h"

namespace vz {
namespace {

TEST(InboxArms, LijstEnBoeken) {
    test::Uitgaven u;
    u.bedrijf(1);
    // The invoice carries just a number and a supplier name, enough for the title and the new
    // supplier expected below.
    auto r = peppolinbox_opslaan(u.db, 1, "m1", "s", "2024-05-06",
                                 base64_coderen("<Invoice><ID>7</ID><AccountingSupplierParty><Party><PartyName><Name>Lev"
                                                "</Name></PartyName></Party></AccountingSupplierParty></Invoice>"));
    ASSERT_TRUE(r) << r.error();
    const Json id = (*r)["id"];
    // The open connection moves into staat, because the dispatcher works on a DatabaseStaat. Until
    // it is moved back on the last line, the helpers of u have no usable connection.
    std::unique_ptr<DatabaseStaat> staat(new DatabaseStaat{u.t.pad.string(), std::move(u.t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_uitgaven(arms);
    const Aanroeper anna{"s1", "Anna"};
    // Plays one call of user Anna and returns a failure as its text, so results and refusals can
    // be compared the same way.
    auto vraag = [&](std::string_view naam, const Json& args) {
        auto a = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat, anna, naam, args); });
        return a ? *a : Json(a.error());
    };
    const Json lijst = vraag("peppolinbox", Json::object());
    ASSERT_EQ(lijst.size(), 1u) << lijst;
    EXPECT_EQ(lijst[0]["leverancier"], "Lev");
    // Without arguments the opdracht is refused with a message about the missing id.
    EXPECT_EQ(vraag("peppolinbox_boek", Json::object()), "id ontbreekt");
    // The proposal carries the id of the inbox row, so that saving it later can mark that row as
    // booked.
    const Json v = vraag("peppolinbox_boek", {{"id", id}});
    EXPECT_EQ(v["peppolInbox"], id);
    EXPECT_EQ(v["uitgave"]["titel"], "Factuur 7 van Lev");
    EXPECT_EQ(v["nieuweRelatie"]["naam"], "Lev");
    // Gives the connection back, so that u is whole again when it goes out of scope.
    u.t.db = std::move(staat->db);
}

// A recognised invoice goes through the same proposal builder as a received e-invoice.
TEST(InboxArms, HerkendeFactuurWordtVoorstel) {
    test::Uitgaven u;
    u.bedrijf(1);
    std::unique_ptr<DatabaseStaat> staat(new DatabaseStaat{u.t.pad.string(), std::move(u.t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    registreer_factuurlezen(arms);
    // The service's answer is handed over as an argument, so no service has to run here. The
    // category is already S and the lines add up to the total.
    const Json antwoord = Json::parse(R"({"factuur":{"doc_type":"factuur","factuurnummer":"F-9",
        "factuurdatum":"2024-02-03","totaal_excl_btw":100,"totaal_incl_btw":121,"te_betalen":121,
        "omschrijving":"Kantoorstoelen","btw_regels":[{"categorie":"S","percentage":21,"bedrag_excl_btw":100,"btw_bedrag":21}],
        "leverancier":{"naam":"Stoel BV","btw_nummer":"NL123456789B01"}},"model":"m"})");
    auto v = met_taal(NL, [&] {
        return opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{"s1", "Anna"}, "factuurlezen_voorstel", {{"antwoord", antwoord}});
    });
    ASSERT_TRUE(v) << v.error();
    // The title is made from the number and the supplier, not from the description. Where the
    // description ends up is not pinned, hence the search through the whole result below.
    EXPECT_EQ((*v)["uitgave"]["titel"], "Factuur F-9 van Stoel BV");
    EXPECT_NE(v->dump().find("Kantoorstoelen"), std::string::npos) << *v;
    EXPECT_EQ((*v)["nieuweRelatie"]["naam"], "Stoel BV");
    EXPECT_EQ((*v)["geenFactuur"], false);
    ASSERT_TRUE((*v)["regels"].is_array()) << *v;
    // One VAT line on the invoice gives one expense line.
    ASSERT_EQ((*v)["regels"].size(), 1u) << *v;
    u.t.db = std::move(staat->db);
}

}  // namespace
}  // namespace vz
