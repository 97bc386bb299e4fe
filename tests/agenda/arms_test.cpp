// The calendar registers its thirteen opdrachten, each a name of the one list, once.
#include <gtest/gtest.h>

#include "agenda/arms_agenda.h"
#include "kern/opdrachtnamen.h"

namespace vz {
namespace {

TEST(AgendaArms, DertienNamenUitDeLijst) {
    ArmRegister r;
    registreer_agenda(r);
    EXPECT_TRUE(r.dubbel().empty());
    for (const auto& n : r.exacte_namen()) EXPECT_TRUE(opdracht_bekend(n)) << n;
    for (const char* n : {"agenda", "afspraak", "afspraak_opslaan", "afspraak_verplaatsen", "afspraak_verwijderen",
                          "agenda_wissen", "agenda_instellingen", "agenda_instellingen_opslaan", "agenda_herinneringen",
                          "agenda_herinnering", "agenda_label_opslaan", "agenda_labels_volgorde", "agenda_label_verwijderen"})
        EXPECT_TRUE(r.zoeken(n)) << n;
    EXPECT_EQ(r.exacte_namen().size(), 13u);
}

}  // namespace
}  // namespace vz
