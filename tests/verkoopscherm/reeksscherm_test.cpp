// The series dialog through the real window, with the answers of its search, its pattern and
// its series command given by the page (stand-ins around api() and the bridge).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

TEST(ReeksScherm, KeuzeLijstPatroonEnGestopteReeks) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Schermmap tmp;
    const std::string stap = R"(
await wacht(() => window.vzKlaar);
localStorage.setItem('reeksOpties', JSON.stringify({ exemplaren: 25, uitvoer: 'fax' }));
const rij = i => ({ cardsHandle: i, nummer: String(1000 + i), soort: 'factuur', soortTekst: 'Factuur', datum: '2026-03-01', klant: i === 1 ? '<img src=x onerror="window.geraakt=1">' : 'Klant ' + i,
  incl: 10, valuta: 'EUR', openstaand: 0, status: 0, statusTekst: 'Open', bestand: 'Factuur ' + i + '.pdf' });
const zoekVragen = [];
let patroon = '0';
// The search from 1 is held back until the newer one is shown: it must not replace it.
const echt = window.api;
const vastgehouden = [];
window.api = async (cmd, args) => {
  if (cmd === 'reeks_zoek') {
    zoekVragen.push({ args, t: Date.now() });
    const n = zoekVragen.length;
    if (args.nummerVan === '1') await new Promise(los => vastgehouden.push(los));
    const aantal = args.nummerVan === '1' ? 5 : args.nummerVan === '12' ? 7 : 3000;
    return { documenten: Array.from({ length: aantal }, (_, i) => rij(i + 1)), patroon, standaardPatroon: '2;1;0', bedrijven: [] };
  }
  if (cmd === 'reeks_patroon_opslaan') { patroon = args.patroon; return { patroon }; }
  return echt(cmd, args);
};
Reeks.open({});
await wacht(() => q('.reeks-midden .rk-kop'));
const begin = { uitvoer: q('[name=rkUit]:checked').value, meer: tekst('.reeks-midden .rk-meer'), rijen: document.querySelectorAll('.rk-tabel tr').length };
q('[name=rkUit][value=afdrukken]').click();
const exemplaren = q('[data-u=exemplaren]').value;
begin.knop = tekst('[data-u=start]');
// Uncheck one, change the order: it stays unchecked.
const vak = q('.rk-tabel tr[data-h="2"] input');
vak.click();
kies(q('[data-k=sortering]'), 'datum');
await wacht(() => zoekVragen.length === 2);
await wachtTotRustig();
const uit = { aangevinkt: q('.rk-tabel tr[data-h="2"] input').checked, kop: tekst('.reeks-midden .rk-kop') };
// Number bounds: one reload 400 ms after the last key (never sooner); the older, late answer
// is dropped.
const voor = zoekVragen.length, t0 = Date.now();
typ(q('[data-k=nummerVan]'), '1');
await wacht(() => vastgehouden.length);
typ(q('[data-k=nummerVan]'), '12');
await wacht(() => zoekVragen.length === voor + 2);
await wachtTotRustig();
vastgehouden[0]();
await wachtTotRustig();
const grens = { vragen: zoekVragen.length - voor, wacht: zoekVragen[voor].t - t0, rijen: document.querySelectorAll('.rk-tabel tr').length };
// The only part of the pattern cannot be removed.
q('[name=rkUit][value=los]').click();
q('.rk-patroon [data-weg="0"]').click();
const patroonMelding = toastTekst();
return { begin, exemplaren, uit, grens, patroonMelding, patroon, geraakt: !!window.geraakt };)";
    const std::string stop = R"(
// A "samen" series that the user stops: the bridge answers after the Esc was tried.
let klaarMaken;
Reeks.brug = (cmd, args) => cmd === 'reeks_uitvoer' ? new Promise(r => { klaarMaken = r; }) : Promise.resolve(null);
q('[name=rkUit][value=samen]').click();
q('[data-u=start]').click();
await wacht(() => q('[data-u=stop]'));
q('dialog.reeks-wrap').dispatchEvent(new Event('cancel', { cancelable: true }));
const openNaEsc = Reeks.isOpen();
klaarMaken({ klaar: 3, totaal: 7, gestopt: true, geenPdf: true, fouten: [] });
await wacht(() => q('.rk-uitkomst'));
return { openNaEsc, uitkomst: [...document.querySelectorAll('.rk-uitkomst div')].map(d => d.textContent) };)";
    const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
    const std::string png = ((m && *m) ? std::filesystem::path(m) : tmp.pad).append("reeks.png").string();
    auto r = vz::toets::stappen_draaien(tmp.pad, {stap, "@schermafdruk " + png, stop}, {});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // A remembered unknown mode opens as one PDF, 25 copies as 10.
    EXPECT_EQ(a["begin"]["uitvoer"], "samen");
    EXPECT_EQ(a["exemplaren"], "10");
    EXPECT_EQ(a["begin"]["meer"], "De eerste 2500 van 3000 staan hier; de reeks gaat over alle 3000.");
    EXPECT_EQ(a["begin"]["rijen"], 2500);
    EXPECT_EQ(a["begin"]["knop"], "3000 afdrukken");
    EXPECT_EQ(a["uit"]["aangevinkt"], false);
    EXPECT_EQ(a["uit"]["kop"], "2999 documenten van 3000 · 2999 facturen");
    EXPECT_EQ(a["grens"]["vragen"], 2);
    EXPECT_GE(a["grens"]["wacht"].get<int>(), 400);
    EXPECT_EQ(a["grens"]["rijen"], 7);
    EXPECT_EQ(a["patroonMelding"], "Er moet minstens één onderdeel overblijven.");
    EXPECT_EQ(a["patroon"], "0");
    EXPECT_EQ(a["geraakt"], false);
    const SJson& b = r.waarden[2];
    EXPECT_EQ(b["openNaEsc"], true);
    EXPECT_EQ(b["uitkomst"], SJson::parse(R"(["! Gestopt na 3 van 7", "Er is geen PDF gemaakt."])"));
}
