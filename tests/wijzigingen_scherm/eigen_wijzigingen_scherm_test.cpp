// The window follows its own writes as it follows those of other sessions: every kind of
// notice that a list of the shell follows (`vzVolgers`, found by the test after every tab was
// shown) gets one opdracht that publishes it, run from this window through `api` as a screen
// runs it, with no screen told; the notice reaches the shell's one listener before the answer,
// marked as this window's own, and every open list of that kind is loaded again.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "amsterdamscherm.h"
#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// The kinds to test come from `vzVolgers()` at run time, not from the table, so a new kind without
// an entry yields `{ geval: false }` rather than being passed over. For each kind with an entry
// the script opens its lists, copies the followers' counters into `voor`, empties `volgorde`, runs
// the opdracht and compares once the page is quiet. The copy must come after the lists are opened,
// or their first load would pass for a reload. Dialogs are closed at the end of a round, so the
// next kind starts from the tabs. `basis`, `product` and `bedrijf` are made beforehand because
// several entries refer to them.
const std::string GEVALLEN = R"(
await wacht(() => window.vzKlaar);
const vandaag = (d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()))(new Date());
const lk = await api('klant_lookups', {});
const klantRec = naam => Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: [], _contacten: [] });
await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });
const bedrijf = (await api('woo_instellingen', {})).bedrijven[0].bedrijf;
const basis = (await api('klant_save', { klant: klantRec('Vaste klant BV') })).klantId;
const product = (await api('product_opslaan', { code: 'EI-0', omschrijving: 'Basisproduct', prijs: 2 })).id;
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
// One opdracht per kind of notice, as a screen asks it.
const GEVALLEN = {
  klant: () => api('klant_save', { klant: klantRec('Hier gemaakt BV') }),
  factuur: async () => {
    const n = await api('factuur_nieuw', { klantId: basis, soort: 0 });
    const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
    await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: vandaag, vervaldatum: vandaag, regelsIncl: false },
      regels: [{ tekst: false, herrekenen: true, omschrijving: 'Hier', hoeveelheid: 1, prijs: 10, pct: 21, korting: 0 }] });
    return api('factuur_sluit', { cardsHandle: n.cardsHandle });
  },
  product: () => api('product_opslaan', { code: 'EI-1', omschrijving: 'Hier product', prijs: 3 }),
  productset: () => api('productset_opslaan', { naam: 'Hier set', regels: [{ productId: product, hoeveelheid: 1 }] }),
  productafbeelding: () => api('productafbeelding_toevoegen', { productId: product, naam: 'punt.png', data: PNG }),
  planning: () => api('planning_nieuw', { naam: 'Hier planning', klantId: basis, eenheid: 'maand', elke: 1, vooraf: 0, achteraf: false,
    opmerkingen: '', eindDatum: '', maxAantal: null, volgende: vandaag }),
  agenda: () => api('afspraak_opslaan', { titel: 'Hier afspraak', start: vandaag + 'T10:00', eind: vandaag + 'T11:00' }),
  uren: () => api('uur_opslaan', { datum: vandaag, klantId: basis, projectId: null, medewerkerId: null, minuten: 30, omschrijving: 'Hier uur', tarief: 60, declarabel: true }),
  project: () => api('project_bewaar', { id: null, code: 'HP', naam: 'Hier project', klantId: null, locatieId: null, status: 'open' }),
  uitgave: () => api('uitgave_opslaan', { datum: vandaag, titel: 'Hier uitgave', regels: [{ omschrijving: 'Inkt', aantal: 1, prijsExcl: 5, btw: 21 }] }),
  bank: () => api('bank_opslaan', { transacties: [{ id: 'hier1', datum: vandaag, bedrag: 12.34, naam: 'Hier tegenpartij' }] }),
  aantekening: () => api('aantekening_opslaan', { klantId: basis, moment: vandaag + ' 10:00', titel: 'Hier genoteerd', soort: 'Gesprek', tekst: '' }),
  bulkmail: () => api('bulkmail_opslaan', { onderwerp: 'Hier mail', tekst: '<p>Hallo</p>', companyId: null, footerId: null, zonderVoet: false,
    afmeldregel: true, filter: {}, ontvangers: [] }),
  woo: () => api('woo_opslaan', { bedrijf, url: 'https://winkel.invalid', sleutel: '', geheim: '', prijzenInclBtw: false, klantenAanmaken: true,
    factuurDatum: 'bestelling', bestellingenVanaf: '2025-01-01', teFactureren: ['processing'] }),
};
// Every tab shown once, so that every list the screens declare is there.
for (const k of [...document.querySelectorAll('#tabs [data-tab]')].filter(k => !k.hidden)) { toonTab(k.dataset.tab); await wachtTotRustig(); }
const soorten = [...new Set(vzVolgers().flatMap(v => v.soorten))].sort();
// The deliveries of notices as the page's listener gets them, in order, and the answers.
const volgorde = [];
document.addEventListener('veldorix', e => { if (e.detail && e.detail.soort === 'events') volgorde.push({ eigen: !!e.detail.eigen, soorten: e.detail.events.map(w => w.soort) }); });
const uit = {};
for (const soort of soorten) {
  if (!GEVALLEN[soort]) { uit[soort] = { geval: false }; continue; }
  // The lists of that kind shown (their tab, their page) while the opdracht runs.
  const tab = { klant: 'klanten', factuur: 'klanten', product: 'producten', productset: 'producten', productafbeelding: 'producten', planning: 'ingepland',
    agenda: 'agenda', uren: 'uren', project: 'projecten', uitgave: 'uitgaven', bank: 'bank', woo: 'woo' }[soort];
  if (tab && q('#tabs [data-tab="' + tab + '"]')) { toonTab(tab); await wachtTotRustig(); }
  if (soort === 'productset') { q('#producten .p-sets').click(); await wacht(() => vzVolgers().some(v => v.naam === 'producten.sets' && v.open)); await wachtTotRustig(); }
  if (soort === 'bulkmail') { Bulkmail.open(); await wacht(() => Bulkmail._staat().mail); await wachtTotRustig(); }
  if (soort === 'aantekening') {
    await KlantForm.open(basis);
    await wacht(() => q('.kf-tabs [data-k="notities"]'));
    q('.kf-tabs [data-k="notities"]').click();
    await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden);
    await wachtTotRustig();
  }
  const voor = Object.fromEntries(vzVolgers().map(v => [v.naam, v]));
  volgorde.length = 0;
  let fout = null;
  const antwoord = GEVALLEN[soort]().then(() => { volgorde.push({ antwoord: true }); }, e => { fout = String(e); });
  await antwoord;
  await wachtTotRustig();
  const na = vzVolgers().filter(v => v.soorten.includes(soort) && voor[v.naam]);
  uit[soort] = { geval: true, fout,
    // The own notice came first, then the answer.
    eerst: volgorde.findIndex(x => x.eigen && x.soorten.includes(soort)) === 0 && volgorde.findIndex(x => x.antwoord) > 0,
    gehoord: na.filter(v => v.gehoord === voor[v.naam].gehoord).map(v => v.naam),
    open: na.filter(v => voor[v.naam].open).map(v => v.naam),
    nietGeladen: na.filter(v => voor[v.naam].open && v.gepast > voor[v.naam].gepast && v.geladen === voor[v.naam].geladen).map(v => v.naam) };
  while (Dialoog.boven()) { Dialoog.boven().sluit(); await wachtTotRustig(); }
}
return uit;
)";

// Adds no state or setup of its own; `draai` comes from the base class.
class EigenWijzigingenScherm : public vz::toets::AmsterdamScherm {
protected:
    // Google Test creates the fixture without arguments, so the base's constructor argument has to
    // be filled in here.
    EigenWijzigingenScherm() : AmsterdamScherm("") {}
};

}  // namespace

// The script only measures and the C++ below only judges: the script hands back lists of names
// instead of a verdict, so a failure can say which list of which kind stayed behind.
TEST_F(EigenWijzigingenScherm, ElkeOpenLijstVolgtWatDitVensterZelfSchreef) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // One run covers all kinds in a single page, in sorted order, so records written for an
    // earlier kind are still there for a later one.
    auto r = draai({GEVALLEN});
    // Fatal, with the run's output in the message, since without a good run there are no values to
    // judge.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Also fatal, because the next line reads the second value.
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    // The object the script returns as `uit`: one entry per kind, keyed by the kind's name.
    const SJson& u = r.waarden[1];
    // Only the Peppol service's inbox makes a "peppolinbox" notice (its fetch is the Peppol
    // tests'); every other kind a list follows has its opdracht here.
    const std::set<std::string> zonder{"peppolinbox"};
    // Guards the loop below, which would pass without checking anything if no followers were
    // found. The size counts distinct kinds, not lists: two lists following `klant` add one.
    EXPECT_GE(u.size(), 14u) << u;
    for (const auto& [soort, g] : u.items()) {
        SCOPED_TRACE(soort);
        // Must come before the check on `geval`, which is false for a kind the script has no
        // opdracht for.
        if (zonder.contains(soort)) continue;
        // Fatal because such an entry holds `geval` alone and none of the keys read below. It ends
        // the whole test, so the kinds after it are not judged.
        ASSERT_EQ(g["geval"], true) << "a list follows \"" << soort << "\": give it an opdracht here";
        // Null when the opdracht succeeded, else the rejection as text. A rejected call also
        // records no answer, so `eerst` is false as well.
        EXPECT_EQ(g["fout"], nullptr) << g;
        // True when entry 0 of `volgorde` is an own notice with this kind and the answer stands at
        // 1 or later. Own notice, answer gives 0 and 1 and passes; answer, own notice gives 1 and
        // 0 and fails.
        EXPECT_EQ(g["eerst"], true) << "the own notice reaches the page before the answer: " << g;
        // Despite its key, this names the lists whose `gehoord` counter did not change. Closed
        // lists count too, as long as they were registered before the opdracht ran.
        EXPECT_EQ(g["gehoord"], SJson::array()) << "lists of that kind that heard nothing: " << g;
        // Open is taken from the state before the opdracht. Without this check the next one would
        // pass on an empty selection.
        EXPECT_FALSE(g["open"].empty()) << "no list of that kind was on the page: " << g;
        // Names a list that was open, whose `gepast` rose while `geladen` stayed the same:
        // `gepast` 3 to 4 with `geladen` 5 to 5 is named, with 5 to 6 it is not. A list whose
        // `gepast` did not rise is left out.
        EXPECT_EQ(g["nietGeladen"], SJson::array()) << "open lists not loaded again: " << g;
    }
}
