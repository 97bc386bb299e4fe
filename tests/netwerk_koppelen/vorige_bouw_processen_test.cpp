// A computer that wants to become a workstation of a main computer of the build before: the
// real program in a network namespace of the test's own, its Connection screen in German, and
// the older main computer a stand-in on 127.0.0.1 that says what that build said. The screen
// says that the two differ and which to update, in the page's language; the pairing command
// answers in the language it is asked in.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "koppelstappen.h"
#include "netns.h"
#include "programmamap.h"
#include "schermstappen.h"
#include "vorige_bouw.h"
#include "vz/versie.h"

using vz::toets::KLAAR;
using vz::toets::SJson;
using vz::toets::ZONDER_SLEUTELRING;

namespace {

namespace fs = std::filesystem;

// Where a screenshot goes: VZ_SCHERMAFDRUK_MAP when set, else the run's own folder.
std::string afdruk(const fs::path& map, const std::string& naam) {
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    return ((m && *m) ? fs::path(m) : map) / naam;
}

}  // namespace

TEST(VorigeBouwScherm, HetSchermZegtWelkeComputerBijTeWerkenInZijnTaal) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_EIGEN_NETWERK();
    vz::test::VorigeHoofdcomputer oud;
    oud.starten(47123);
    vz::toets::Schermmap werkplek;
    const std::string v = vz::PROGRAMMA_VERSIE, h = vz::test::VORIGE_BOUW;

    auto taal = vz::toets::stappen_draaien(werkplek.pad, {KLAAR + "localStorage.setItem('taal', 'de'); return true;"}, {},
                                           ZONDER_SLEUTELRING);
    ASSERT_EQ(taal.run.code, 0) << taal.run.fout << taal.run.uit;
    ASSERT_TRUE(vz::test::afwachten([&] { return vz::toets::map_vrij(werkplek.pad); }, std::chrono::seconds(60)));

    auto r = vz::toets::stappen_draaien(
        werkplek.pad,
        {KLAAR + R"(Net.open();
(await wacht(() => q('.verbdlg input[name="netModus"][value="werkplek"]'))).click();
(await wacht(() => q('#netAdres'))).value = '127.0.0.1';
q('.verbdlg [data-actie="koppelAdres"]').click();
return await wacht(() => { const p = q('.verbdlg p.rood[role="alert"]'); return p ? p.firstChild.textContent.trim() : null; }, 30000);)",
         "@schermafdruk " + afdruk(werkplek.pad, "vorige_bouw_de.png") + " 1440x900",
         R"(const r = {};
for (const taal of ['nl', 'en', 'de']) {
  try { r[taal] = await invoke('koppel_start', { adres: '127.0.0.1', taal }); } catch (e) { r[taal] = String(e && e.message || e); }
}
return r;)"},
        {}, ZONDER_SLEUTELRING);
    SCOPED_TRACE(r.run.fout + r.run.uit);
    ASSERT_EQ(r.run.code, 0);
    ASSERT_EQ(r.waarden.size(), 3u);
    EXPECT_EQ(r.waarden[0], "Dieser Arbeitsplatz hat VELDORIX ZEV " + v + ", der Hauptcomputer " + h +
                                ". Alle Computer müssen dieselbe Version haben: Installieren Sie " + v +
                                " auch auf dem Hauptcomputer.");
    EXPECT_EQ(r.waarden[2],
              (SJson{{"nl", "Deze werkplek heeft VELDORIX ZEV " + v + ", de hoofdcomputer " + h +
                                ". Alle computers moeten dezelfde versie hebben: installeer " + v + " ook op de hoofdcomputer."},
                     {"en", "This workstation has VELDORIX ZEV " + v + ", the main computer " + h +
                                ". All computers must have the same version: install " + v + " on the main computer too."},
                     {"de", "Dieser Arbeitsplatz hat VELDORIX ZEV " + v + ", der Hauptcomputer " + h +
                                ". Alle Computer müssen dieselbe Version haben: Installieren Sie " + v +
                                " auch auf dem Hauptcomputer."}}));
    EXPECT_EQ(oud.aantal("/koppel"), 0) << "the greeting told the two apart";
}
