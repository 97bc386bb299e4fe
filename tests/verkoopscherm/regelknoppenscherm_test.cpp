// The document editor in the visible window at the widths people use (1280, 1440, 1600 and
// 1920 pixels): every control of the editor is what the browser finds at its own middle
// (nothing drawn beside it lies over it), the line table fits its column, and the real mouse
// works the buttons of a line where they are drawn: down, up, remove, "Ongedaan maken", and the
// footer's "Opslaan" stays where it was when a line goes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/vensterbeheer.h"
#include "db/db.h"
#include "gereedschap.h"
#include "nieuwedbscherm.h"
#include "platform/venster.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// Every step begins here: the editor's own lines and controls, and a real click that first
// brings a control into sight by scrolling the window up or down (never sideways: a control
// only in sight after scrolling sideways is not where it is drawn).
const std::string HULP = R"(
await wacht(() => window.vzKlaar, 30000);
const zichtbaar = e => e.getClientRects().length > 0;
const rij = i => q('#factDlg .fd-regels tr[data-i="' + i + '"]');
const ed = () => Factuur._staat.ed;
const volgorde = () => ed().regels.map(r => Rijk.kaal(r.omschrijving).trim());
const wie = e => {
  const tr = e.closest('tr[data-i]');
  return (tr ? 'regel ' + tr.dataset.i + ' ' : '') + (e.dataset.r || e.dataset.a || e.dataset.n || e.dataset.f || e.dataset.k ||
    e.dataset.i || e.dataset.sjabloon || e.name || e.getAttribute('aria-label') || e.title || e.textContent.trim().slice(0, 20) || e.tagName);
};
const inBeeld = e => {
  const d = q('#factDlg'), r = e.getBoundingClientRect();
  if (r.top < 0 || r.bottom > innerHeight) d.scrollTop += r.top - innerHeight / 2;
};
const echt = async e => { inBeeld(e); await muisKlik(e); await wachtTotRustig(); };
// The footer's own buttons (the offer to undo a removal comes beside them).
const knoppen = () => [...document.querySelectorAll('#factDlg .fd-voet button[data-a]')].filter(zichtbaar)
  .map(b => { const r = b.getBoundingClientRect(); return [b.textContent.trim(), Math.round(r.left), Math.round(r.top)]; });
)";

// An order confirmation of four lines, one of them text, one with a discount, one of five
// figures, opened in the editor.
const std::string OPENEN = R"(
const klant = (await api('klant_save', { klant: { Bedrijfsnaam: 'Zezudo Keukens BV', IsBedrijf: 1 } })).klantId;
const n = await api('factuur_nieuw', { klantId: klant, soort: 4 });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
const regel = (omschrijving, hoeveelheid, prijs, korting = 0) => ({ tekst: false, herrekenen: true, omschrijving, hoeveelheid, prijs, pct: 21, korting });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels: [
  regel('Montage keuken', 12, 1234.56, 10), regel('Werkblad eiken massief, 40 mm', 3, 489.5),
  { tekst: true, herrekenen: true, omschrijving: 'Levering in week 14' }, regel('Afvoer oud blad', 1, 75)] });
window.__handle = n.cardsHandle;
toonTab('orders');
await wachtTotRustig();
await Factuur.open({ CardsHandle: n.cardsHandle });
await wacht(() => q('#factDlg [data-a=bewerk]'));
await Factuur.bewerk();
await wacht(() => q('#factDlg [data-n=prijs]') && !q('#factDlg .fd-totalen').textContent.includes('rekenen'));
await wachtTotRustig();
const vak = q('#factDlg .fd-regelsvak');
return { breedte: innerWidth, regels: volgorde(), geleverd: !!q('#factDlg [data-f=isGeleverd]'), past: vak.scrollWidth <= vak.clientWidth };
)";

// Every control of the editor: the element at its middle is the control (or lies inside it).
const std::string RAAK = R"(
const mis = [];
let n = 0;
for (const e of q('#factDlg').querySelectorAll('button, input, select, textarea, a[href], [contenteditable="true"]')) {
  if (!zichtbaar(e)) continue;
  inBeeld(e);
  const p = midden(e), o = document.elementFromPoint(p.x, p.y);
  ++n;
  if (o !== e && !e.contains(o)) mis.push(wie(e) + ' onder ' + (o ? wie(o) + ' (' + o.className + ')' : 'niets'));
}
return { n, mis };
)";

// The real mouse: down on the first line, up on the second, remove the second (the footer stays
// where it was) and put it back.
const std::string KLIKKEN = R"(
const begin = volgorde(), uit = {};
await echt(rij(0).querySelector('[data-r=neer]'));
uit.neer = volgorde();
await echt(rij(1).querySelector('[data-r=op]'));
uit.op = volgorde();
const voor = knoppen();
await echt(rij(1).querySelector('[data-r=weg]'));
uit.weg = volgorde();
uit.voetNaWeg = knoppen();
uit.voetGelijk = JSON.stringify(uit.voetNaWeg) === JSON.stringify(voor);
await echt(q('#factDlg .fd-terugknop'));
uit.terug = volgorde();
uit.voetNaTerug = JSON.stringify(knoppen()) === JSON.stringify(voor);
uit.begin = begin;
return uit;
)";

// A line removed, then a real click where "Opslaan" stood before: the document is saved.
const std::string OPSLAAN = R"(
await wacht(() => q('#factDlg .fd-voet [data-a=opslaan]'));
const opslaan = q('#factDlg .fd-voet [data-a=opslaan]');
inBeeld(opslaan);
const plek = midden(opslaan);
await echt(rij(3).querySelector('[data-r=weg]'));
await muisKlik(plek);
await wacht(() => !ed() && q('#factDlg [data-a=bewerk]'));
await wachtTotRustig();
const d = await api('factuur', { cardsHandle: window.__handle });
return { regels: toObjects(d.regels).length, vraag: !!q('.bevestig') };
)";

class RegelknoppenScherm : public vz::toets::NieuweDbScherm {
protected:
    RegelknoppenScherm() : NieuweDbScherm(HULP) {}
    void SetUp() override {
        NieuweDbScherm::SetUp();
        if (HasFatalFailure()) return;
        // The delivered column is on: the widest table a line has.
        auto c = vz::Db::openen(db().string());
        ASSERT_TRUE(c) << c.error();
        ASSERT_TRUE(c->exec("UPDATE reportsettings SET IsShowIsGeleverd = 1"));
    }
};

}  // namespace

TEST_F(RegelknoppenScherm, ElkeKnopAntwoordtWaarHijStaatOpVierBreedtes) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("Xvfb");
    vz::test::venster::EigenXvfb x("2048x1152x24");
    ASSERT_FALSE(x.scherm().empty()) << "Xvfb started no display";
    for (const int breedte : {1280, 1440, 1600, 1920}) {
        SCOPED_TRACE(breedte);
        // The window as it was left at this size.
        const fs::path stand = tmp.pad / "roaming/nl.veldorix.zev/venster.json";
        fs::create_directories(stand.parent_path());
        std::ofstream(stand) << vz::venster_stand_tekst({{0, 0, breedte, 1000}, false});
        std::vector<std::string> stappen{OPENEN, RAAK, KLIKKEN,
                                         "@schermafdruk " + afdruk("editor-" + std::to_string(breedte) + ".png") + " " +
                                             std::to_string(breedte) + "x1000",
                                         OPSLAAN};
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = HULP + s;
        auto r = vz::toets::stappen_draaien(tmp.pad, stappen, {"VELDORIX_DB=" + db().string(), "DISPLAY=" + x.scherm()},
                                            {"WAYLAND_DISPLAY"}, {"--zichtbaar"});
        ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
        ASSERT_EQ(r.waarden.size(), stappen.size()) << r.run.uit;
        SCOPED_TRACE(r.run.uit);
        const SJson& o = r.waarden[0];
        EXPECT_EQ(o["breedte"], breedte);
        EXPECT_EQ(o["geleverd"], true);
        EXPECT_EQ(o["past"], true) << "the line table fits its column";
        const SJson regels = SJson::array({"Montage keuken", "Werkblad eiken massief, 40 mm", "Levering in week 14", "Afvoer oud blad"});
        ASSERT_EQ(o["regels"], regels);
        EXPECT_GT(r.waarden[1]["n"].get<int>(), 50);
        EXPECT_EQ(r.waarden[1]["mis"], SJson::array());
        const SJson& k = r.waarden[2];
        EXPECT_EQ(k["neer"], SJson::array({regels[1], regels[0], regels[2], regels[3]}));
        EXPECT_EQ(k["op"], regels);
        EXPECT_EQ(k["weg"], SJson::array({regels[0], regels[2], regels[3]}));
        EXPECT_EQ(k["voetGelijk"], true) << "the footer moved when a line went: " << k["voetNaWeg"];
        EXPECT_EQ(k["terug"], regels);
        EXPECT_EQ(k["voetNaTerug"], true);
        EXPECT_EQ(r.waarden[4], (SJson{{"regels", 3}, {"vraag", false}}));
    }
}
