// A full disk while the program runs, through the real window: the screen-test tool makes
// every write of the program fail (its platform writers and the database's) while a new
// invoice is saved from its dialog. The user reads one message in their language, the
// program answers on, the invoice stays open as it was typed, and once the disk has room
// again the same save stores it with its number.
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

const std::string BEGIN = R"(
await wacht(() => window.vzKlaar);
const klik = s => q(s).click();
const toets = (doel, key) => doel.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
const lijst = () => [...document.querySelectorAll('#klanten .fa-grid tbody tr[data-i]')];
// Every element on the page whose own text names the full disk: one, or the user was told twice.
const schijfVol = () => [...document.querySelectorAll('body *')]
  .filter(e => e.children.length === 0 && e.textContent.includes('schijf is vol')).map(e => e.textContent);
)";

class SchijfVolScherm : public vz::toets::NieuweDbScherm {
protected:
    SchijfVolScherm() : NieuweDbScherm(BEGIN) {}
};

std::string een_waarde(const std::string& db, const std::string& sql) {
    sqlite3* c = nullptr;
    std::string uit;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(c, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            if (auto* t = sqlite3_column_text(s, 0)) uit = reinterpret_cast<const char*>(t);
        sqlite3_finalize(s);
    }
    sqlite3_close(c);
    return uit;
}

}  // namespace

TEST_F(SchijfVolScherm, FactuurOpslaanOpEenVolleSchijfMeldtHetEenKeerEnLuktDaarna) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({
        R"(
const a = (await api('klant_save', { klant: { Bedrijfsnaam: 'Bakkerij De Korenaar', IsBedrijf: 1 } })).klantId;
toonTab('klanten');
await reloadKlanten(a);
klantGrid.setFocus(a, true);
await wacht(() => tekst('#klanten .fa-kop').includes('Korenaar'));
toets(klantGrid.scroll, 'F5');
await wacht(() => q('#factDlg [data-n=prijs]'));
typ(q('#factDlg [data-n=prijs]'), '125');
await wacht(() => !q('#factDlg tr.dim') && q('#factDlg [data-a=opslaan]'));
await wachtTotRustig();
return { handle: Factuur._staat.handle };)",
        "@schrijffout vol",
        R"(
klik('#factDlg [data-a=opslaan]');
await wacht(() => q('#factDlg .fd-melding.fout') && tekst('#factDlg .fd-melding').includes('schijf'));
await wachtTotRustig();
const info = await api('db_info', {});
return { melding: tekst('#factDlg .fd-melding'), overal: schijfVol(), nogOpen: Factuur.isOpen() && !!q('#factDlg [data-a=opslaan]'),
  prijs: q('#factDlg [data-n=prijs]').value, antwoordt: !!info };)",
        // The screenshot is a write of the program too: taken once the disk has room again,
        // of the page as the full disk left it.
        "@schrijffout uit",
        "@schermafdruk " + afdruk("schijf-vol.png"),
        R"(
klik('#factDlg [data-a=opslaan]');
await wacht(() => /gemaakt/.test(toastTekst()) && q('#factDlg [data-a=bewerk]'));
const d = await api('factuur', { cardsHandle: Factuur._staat.handle });
return { toast: toastTekst(), nummer: d.kop.FullCardID, handle: Factuur._staat.handle, overal: schijfVol() };)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 6u) << r.run.uit;
    const SJson& vol = r.waarden[2];
    EXPECT_EQ(vol["melding"],
              "Opslaan mislukt: De schijf is vol: de wijziging is niet bewaard. Maak ruimte vrij en probeer het opnieuw.");
    EXPECT_EQ(vol["overal"].size(), 1u) << "one message, not a second one elsewhere: " << vol["overal"];
    EXPECT_EQ(vol["nogOpen"], true) << "the invoice stays open to be saved again";
    EXPECT_EQ(vol["prijs"], "125") << "what the user typed is still there";
    EXPECT_EQ(vol["antwoordt"], true) << "the program answers on a full disk";
    const SJson& telling = r.waarden[3];
    EXPECT_GT(telling["gefaald"].get<int>(), 0) << "the save met the full disk: " << telling;
    const SJson& na = r.waarden[5];
    EXPECT_EQ(na["handle"], r.waarden[0]["handle"]);
    EXPECT_FALSE(na["nummer"].get<std::string>().empty()) << na;
    EXPECT_NE(na["toast"].get<std::string>().find(na["nummer"].get<std::string>()), std::string::npos) << na;
    EXPECT_TRUE(na["overal"].empty()) << "the message is gone after the save: " << na["overal"];
    EXPECT_EQ(een_waarde(db().string(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(een_waarde(db().string(), "PRAGMA foreign_key_check"), "");
}
