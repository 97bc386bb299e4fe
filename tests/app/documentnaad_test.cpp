// Start-up connects the mail panel to the document data: after the program's registration,
// the mail templates of a stored invoice come back with its placeholders filled in.
#include <gtest/gtest.h>

#include <memory>

#include "../document/documentdata.h"
#include "app/registratie.h"
#include "db/staat.h"
#include "kern/taal.h"

namespace vz {
namespace {

TEST(DocumentNaad, MailsjablonenNaDeRegistratie) {
    test::Documenten t;
    t.document(1);
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 100}});
    t.totalen_opslaan(1);
    t.rij("templates", {{"TemplateNaam", "Standaard"}, {"TemplateType", 0}, {"IsDefault", 1},
                        {"Template", "Factuur [*DOCNUMMER*] voor [*KLANTNAAM*]"}});
    std::unique_ptr<DatabaseStaat> staat(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    ArmRegister arms;
    Diensten diensten;
    alle_arms_registreren(arms);
    Aanroeper wie{"s1", "Tester"};
    auto u = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat, wie, "mailsjablonen", Json{{"cardsHandle", 1}}); });
    ASSERT_TRUE(u) << u.error();
    ASSERT_EQ((*u)["sjablonen"].size(), 1u);
    EXPECT_NE((*u)["sjablonen"][0]["tekst"].get<std::string>().find("Factuur 2025-1 voor A &amp; B"), std::string::npos)
        << (*u)["sjablonen"][0]["tekst"];
    t.db = std::move(staat->db);
}

}  // namespace
}  // namespace vz
