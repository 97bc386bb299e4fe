// A fault of the program inside the database state lock, through the real window: the frame
// reports it (the crash report's question comes), the lock stays poisoned, and from the next
// action on the window says in the user's language that the program must start again, once,
// in a bar over the screens with a button that does it; every action then fails with those
// words, not with the back end's "poisoned lock". The button starts the program again.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "overname/nieuw.h"
#include "schermstappen.h"

using vz::toets::SJson;
namespace fs = std::filesystem;

TEST(HerstartScherm, NaEenFoutInHetSlotVraagtHetVensterOmOpnieuwStarten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const struct {
        const char* taal;
        const char* woorden;
        const char* knop;
    } talen[] = {
        {"nl", "Door een fout in het programma kan er niet verder gewerkt worden. Start het programma opnieuw om verder "
               "te gaan.",
         "Opnieuw starten"},
        {"en", "A fault in the program stops all further work. Start the program again to go on.", "Restart"},
    };
    for (const auto& t : talen) {
        SCOPED_TRACE(t.taal);
        vz::toets::Schermmap map;
        const fs::path db = map.pad / "veldorix.sqlite";
        ASSERT_TRUE(vz::database_nieuw_maken(db.string()));
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        const fs::path afdruk = ((m && *m) ? fs::path(m) : map.pad) / ("herstart-" + std::string(t.taal) + ".png");
        const std::vector<std::string> stappen{
            R"(
await wacht(() => window.vzKlaar);
await api('klant_save', { klant: { Bedrijfsnaam: 'Vaduro NV', IsBedrijf: 1 } });
return await invoke('schermtest_paniek', { taal: TAAL });)",
            // The crash report's question for the fault comes first; the user declines it.
            R"(
await wacht(() => q('.crash-dlg .weiger'), 30000);
q('.crash-dlg .weiger').click();
await wacht(() => !q('.crash-dlg'));
await wachtTotRustig();
// The next action of the user: the customers' list again.
let fout = null;
try { await api('klanten', {}); } catch (e) { fout = e; }
await wacht(() => q('#herstartBalk'));
await wachtTotRustig();
return { fout, balk: tekst('#herstartBalk span'), knop: tekst('#herstartBalk button') };)",
            "@schermafdruk " + afdruk.string(),
            // Every later action the same words, and still one bar.
            R"(
const fouten = [];
for (const cmd of ['db_info', 'klant_get']) {
  try { await api(cmd, { klantId: 1 }); fouten.push(null); } catch (e) { fouten.push(e); }
}
await wachtTotRustig();
return { fouten, balken: document.querySelectorAll('#herstartBalk').length };)",
            // The button starts the program again, which ends this run.
            R"(q('#herstartBalk button').click(); await wacht(() => false, 30000); return 'niet opnieuw gestart';)",
        };
        vz::toets::Diensten stil;
        auto omgeving = stil.omgeving();
        omgeving.push_back("VELDORIX_DB=" + db.string());
        // The screen's language, as the user chose it in an earlier run: the page reads it as it loads.
        const auto taal = vz::toets::stappen_draaien(
            map.pad, {"localStorage.setItem('taal', '" + std::string(t.taal) + "'); return true;"}, omgeving);
        ASSERT_EQ(taal.run.code, 0) << taal.run.fout;
        const auto r = vz::toets::stappen_draaien(map.pad, stappen, omgeving);
        SCOPED_TRACE(r.run.fout + r.run.uit);
        ASSERT_EQ(r.waarden.size(), 4u) << "the restart ends the run after the bar's words";
        EXPECT_EQ(r.run.code, 1);
        EXPECT_NE(r.run.fout.find("het programma startte opnieuw"), std::string::npos);

        EXPECT_EQ(r.waarden[0]["soort"], "herstart");
        EXPECT_NE(r.waarden[0]["fout"].get<std::string>().find("panicked"), std::string::npos) << r.waarden[0];
        EXPECT_EQ(r.waarden[1], (SJson{{"fout", t.woorden}, {"balk", t.woorden}, {"knop", t.knop}}));
        EXPECT_EQ(r.waarden[3], (SJson{{"fouten", {t.woorden, t.woorden}}, {"balken", 1}}));
    }
}
