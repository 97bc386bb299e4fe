// Every open list and choice follows the changes made elsewhere, through the real window: for
// each list tab and each choice of an open dialog, the write comes from another session of the
// same program (as from another window or a workstation, "schermtest_ander"), and the list
// shows it without a reload click, within a deadline. The cases are one table in the page;
// each names the list's declaration in the shell (`vzVolgers`), through which it follows.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amsterdamscherm.h"
#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// `ander` runs an opdracht as the other session; `docVan` makes and saves a document there.
const std::string HULP = R"(
await wacht(() => window.vzKlaar);
const ander = (cmd, args) => invoke('schermtest_ander', { cmd, args, taal: 'nl' });
// Today by the page's own clock, as the screens take it: in the first hours of a day the
// UTC date is still yesterday's, and yesterday may lie in another week than the one shown.
const vandaag = (d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate()))(new Date());
const lk = await api('klant_lookups', {});
const klantRec = naam => Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: [], _contacten: [] });
const eigenKlant = async naam => (await api('klant_save', { klant: klantRec(naam) })).klantId;
const docVan = async (klantId, soort, omschrijving, kenmerk = '') => {
  const n = await ander('factuur_nieuw', { klantId, soort });
  const d = await ander('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await ander('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie,
    kop: Object.assign(soort === 0 ? { datum: vandaag, vervaldatum: vandaag } : { datum: vandaag }, { regelsIncl: false, kenmerk }),
    regels: [{ tekst: false, herrekenen: true, omschrijving, hoeveelheid: 1, prijs: 10, pct: 21, korting: 0 }] });
  await ander('factuur_sluit', { cardsHandle: n.cardsHandle });
  return n.cardsHandle;
};
const dlg = () => Dialoog.boven() && Dialoog.boven().element;
const dicht = async () => { while (Dialoog.boven()) { Dialoog.boven().sluit(); await wachtTotRustig(); } };
const zoekKlanten = async tekst => { const z = q('#findKlanten'); z.value = tekst; z.dispatchEvent(new Event('input', { bubbles: true })); await wachtTotRustig(); };
const inTab = (tab, tekst) => () => !!q('#' + tab) && !q('#' + tab).hidden && q('#' + tab).textContent.includes(tekst);
)";

// Each case: open the list (a tab, a dialog), check it does not show the record yet, write it
// through the other session, and wait for the list to show it; `volgt` is the declaration it
// follows through. The values per case: {voor, na, fout, gevolgd}.
const std::string GEVALLEN = R"(
await api('bedrijf_opslaan', { bedrijfsnaam: 'Eigen Zaak BV', landId: null });
const basis = await eigenKlant('Vaste klant BV');
const GEVALLEN = [
  { naam: 'klanten', volgt: 'klanten', open: () => toonTab('klanten'),
    schrijf: () => ander('klant_save', { klant: klantRec('Elders gemaakt BV') }), ziet: inTab('klanten', 'Elders gemaakt BV') },
  { naam: 'klanten: zoeken', volgt: 'klanten', open: async () => { toonTab('klanten'); await wachtTotRustig(); await zoekKlanten('Gezocht'); },
    schrijf: () => ander('klant_save', { klant: klantRec('Gezocht elders BV') }),
    ziet: () => klantGrid.view.length === 1 && klantGrid.view[0].Bedrijfsnaam === 'Gezocht elders BV', sluit: () => zoekKlanten('') },
  { naam: 'documenten van de klant', volgt: 'facturen',
    open: async () => { toonTab('klanten'); await wachtTotRustig(); klantGrid.setFocus(basis, true); },
    schrijf: () => docVan(basis, 0, 'Elders factuur', 'Elders kenmerk'), ziet: () => !!q('.fa-grid') && q('.fa-grid').textContent.includes('Elders kenmerk') },
  { naam: 'producten', volgt: 'producten', open: () => toonTab('producten'),
    schrijf: () => ander('product_opslaan', { code: 'EL-1', omschrijving: 'Elders product', prijs: 3 }), ziet: inTab('producten', 'Elders product') },
  { naam: 'offertes', volgt: 'offertes', open: () => toonTab('offertes'), schrijf: () => docVan(basis, 1, 'Elders offerte'),
    ziet: inTab('offertes', 'Vaste klant BV') },
  { naam: 'orders', volgt: 'orders', open: () => toonTab('orders'), schrijf: () => docVan(basis, 4, 'Elders order'), ziet: inTab('orders', 'Vaste klant BV') },
  { naam: 'concepten', volgt: 'concepten', open: () => toonTab('concepten'), schrijf: () => docVan(basis, 3, 'Elders concept'),
    ziet: inTab('concepten', 'Vaste klant BV') },
  { naam: 'dashboard', volgt: 'dashboard', open: async () => { window.dashKlant = await eigenKlant('Dashklant BV'); toonTab('dashboard'); },
    schrijf: () => docVan(window.dashKlant, 0, 'Dash factuur'), ziet: inTab('dashboard', 'Dashklant BV') },
  { naam: 'ingepland', volgt: 'ingepland', open: () => toonTab('ingepland'),
    schrijf: () => ander('planning_nieuw', { naam: 'Elders planning', klantId: basis, eenheid: 'maand', elke: 1, vooraf: 0, achteraf: false,
      opmerkingen: '', eindDatum: '', maxAantal: null, volgende: vandaag }), ziet: inTab('ingepland', 'Elders planning') },
  { naam: 'agenda', volgt: 'agenda', open: () => toonTab('agenda'),
    schrijf: () => ander('afspraak_opslaan', { titel: 'Elders afspraak', start: vandaag + 'T10:00', eind: vandaag + 'T11:00' }), ziet: inTab('agenda', 'Elders afspraak') },
  { naam: 'uren', volgt: 'uren', open: () => toonTab('uren'),
    schrijf: () => ander('uur_opslaan', { datum: vandaag, klantId: basis, projectId: null, medewerkerId: null, minuten: 30, omschrijving: 'Elders uur', tarief: 60, declarabel: true }),
    ziet: inTab('uren', 'Elders uur') },
  { naam: 'projecten', volgt: 'projecten', open: () => toonTab('projecten'),
    schrijf: () => ander('project_bewaar', { id: null, code: 'EP', naam: 'Elders project', klantId: null, locatieId: null, status: 'open' }), ziet: inTab('projecten', 'Elders project') },
  { naam: 'uitgaven', volgt: 'uitgaven', open: () => toonTab('uitgaven'),
    schrijf: () => ander('uitgave_opslaan', { datum: vandaag, titel: 'Elders uitgave', regels: [{ omschrijving: 'Inkt', aantal: 1, prijsExcl: 5, btw: 21 }] }),
    ziet: inTab('uitgaven', 'Elders uitgave') },
  { naam: 'bank', volgt: 'bank', open: () => toonTab('bank'),
    schrijf: () => ander('bank_opslaan', { transacties: [{ id: 'el1', datum: vandaag, bedrag: 12.34, naam: 'Elders tegenpartij' }] }), ziet: inTab('bank', 'Elders tegenpartij') },
  { naam: 'uren: projectkeuze', volgt: 'uren.invoer',
    open: async () => { toonTab('uren'); await wachtTotRustig(); Uren.invoerDialoog('uur', null, null); await wacht(() => dlg() && dlg().querySelector('[name=project]')); },
    schrijf: () => ander('project_bewaar', { id: null, code: 'EP2', naam: 'Keuze elders', klantId: null, locatieId: null, status: 'open' }),
    ziet: () => !!dlg() && [...dlg().querySelector('[name=project]').options].some(o => o.textContent.includes('Keuze elders')), sluit: dicht },
  { naam: 'klant: aantekeningen', volgt: 'klant.aantekeningen',
    open: async () => { await KlantForm.open(basis); await wacht(() => q('.kf-tabs [data-k="notities"]')); q('.kf-tabs [data-k="notities"]').click();
      await wacht(() => q('.kf-ant') && !q('.kf-ant').hidden); },
    schrijf: () => ander('aantekening_opslaan', { klantId: basis, moment: vandaag + ' 10:00', titel: 'Elders genoteerd', soort: 'Gesprek', tekst: '' }),
    ziet: () => !!q('.kf-ant-tel') && q('.kf-ant-tel').textContent.startsWith('1 aantekening'), sluit: dicht },
];
const uit = {};
for (const g of GEVALLEN) {
  await g.open();
  await wachtTotRustig();
  const voor = !!g.ziet();
  let fout = null, na = false;
  try { await g.schrijf(); } catch (e) { fout = String(e); }
  try { na = !!(await wachtOp(() => g.ziet(), 10000)); } catch (e) { na = false; }
  uit[g.naam] = { voor, na, fout, gevolgd: vzVolgers().some(v => v.naam === g.volgt) };
  if (g.sluit) await g.sluit();
  await wachtTotRustig();
}
return uit;
)";

// Passes HULP to the base class, which is what gives the scripts of both tests names such as
// ander, eigenKlant, klantRec and docVan. The class has no state of its own, so whatever a test
// needs beyond those helpers has to be created inside its script.
class WijzigingenScherm : public vz::toets::AmsterdamScherm {
protected:
    WijzigingenScherm() : AmsterdamScherm(HULP) {}
};

}  // namespace

// All cases run in one script, in table order and in one page, so they share the customer in
// `basis` and everything earlier cases wrote. That limits new cases: "offertes", "orders" and
// "concepten" look only for the name of that customer, so an earlier case must not make a document
// of the same kind for it. The dashboard case has a customer of its own for this reason, as the
// case for the customer's documents has already made an invoice for `basis`.
TEST_F(WijzigingenScherm, ElkeOpenLijstVolgtEenWijzigingVanElders) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Within a case only the write and the wait are caught, and they end up in `fout` and `na`. An
    // exception from `open` or `sluit` ends the whole script, so that no case reports a result.
    auto r = draai({GEVALLEN});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // One script gives two values here, and the object that the script returns is the second. The
    // check has to stop the test, since index 1 is read next.
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& u = r.waarden[1];
    // These names must equal the `naam` fields in GEVALLEN letter for letter, because the script
    // stores each result under that name. A new case therefore goes in both places.
    const std::vector<std::string> lijsten{"klanten", "klanten: zoeken", "documenten van de klant", "producten", "offertes",
                                           "orders", "concepten", "dashboard", "ingepland", "agenda", "uren", "projecten",
                                           "uitgaven", "bank",
                                           "uren: projectkeuze", "klant: aantekeningen"};
    // Catches what the loop below can't see: a case added only to the script gives 17 results
    // against 16 names. Two cases with the same name give one result too few, as the second
    // overwrites the first. The test goes on after a failure, so the loop can still name the
    // missing one.
    EXPECT_EQ(u.size(), lijsten.size()) << u;
    for (const auto& naam : lijsten) {
        SCOPED_TRACE(naam);
        // Stops the test at a missing name, because a const JSON object must not be indexed by a
        // key it lacks.
        ASSERT_TRUE(u.contains(naam)) << u;
        const SJson& g = u[naam];
        // `fout` is null when the write went through and holds the exception's text otherwise.
        // Checked first, because a failed write also leaves `na` false and would look like a list
        // that does not follow.
        EXPECT_EQ(g["fout"], nullptr) << g;
        // Without this check a text left by an earlier case would make `na` true at once, and the
        // case would pass without any update having arrived.
        EXPECT_EQ(g["voor"], false) << "shown before it was written: " << g;
        // The script waits up to 10000 ms for the list to show the record; running out of time is
        // caught there and becomes false, so one slow list doesn't cost the other cases their
        // result.
        EXPECT_EQ(g["na"], true) << "not followed without a reload: " << g;
        // Looked up in vzVolgers() after the wait but before `sluit`, so a dialog's declaration is
        // read while that dialog is still open.
        EXPECT_EQ(g["gevolgd"], true) << "not declared in the shell: " << g;
    }
}

// The customer list that followed a customer made elsewhere, with the notice of who made it,
// in Dutch and in German; the screenshots are kept where VZ_SCHERMAFDRUK_MAP says.
TEST_F(WijzigingenScherm, DeKlantenlijstVolgtInNederlandsEnDuits) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // `melding` keeps {id} as a placeholder because the customer's number is known only after the
    // save. `naam` is pasted unescaped between single quotes in the script, so it can't contain a
    // quote or a backslash.
    struct Taal {
        std::string code, naam, melding;
    };
    for (const Taal& t : {Taal{"nl", "Van de werkplek BV", "Nieuwe klant {id} door Andere werkplek"},
                          Taal{"de", "Vom Arbeitsplatz GmbH", "Neuer Kunde {id} von Andere werkplek"}}) {
        SCOPED_TRACE(t.code);
        // Set before draai, since the notice is expected in the language of this round.
        taal(t.code);
        // The language code in the name keeps the two rounds apart: klantenlijst-gevolgd-nl.png
        // and klantenlijst-gevolgd-de.png.
        const std::string png = afdruk("klantenlijst-gevolgd-" + t.code + ".png");
        // Two steps in one run: the script, then the screenshot of the page as the script left it,
        // with the new customer focused. The three starting customers are made through the page's
        // own session and only the followed one through the other. The script waits for the row
        // and the notice together, so neither the count nor the toast is read too early.
        auto r = draai({R"(
if (!(await api('klanten', {})).rows.length) {
  for (const n of ['Bakkerij Zoet', 'Fietsen Snel', 'Houtatelier Gent']) await eigenKlant(n);
  await reloadKlanten();
}
toonTab('klanten');
await wachtTotRustig();
const voor = klantGrid.rows.length;
const id = (await ander('klant_save', { klant: klantRec(')" + t.naam + R"(') })).klantId;
await wacht(() => klantGrid.rows.some(r => r.KlantID === id) && toastTekst().includes('Andere werkplek'));
klantGrid.setFocus(id, true);
return { voor, na: klantGrid.rows.length, id, toast: toastTekst() };)",
                        "@schermafdruk " + png + " 1280x720"});
        ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
        // The script and the screenshot together give three values; the script's object is again
        // at index 1.
        ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
        const SJson& w = r.waarden[1];
        // At least three and not exactly three, because the script adds its starting customers
        // only when the list is empty.
        EXPECT_GE(w["voor"].get<int>(), 3) << w;
        // Exactly one row more, for example 3 becomes 4, so a customer that is added twice fails
        // as well.
        EXPECT_EQ(w["na"], w["voor"].get<int>() + 1) << w;
        std::string melding = t.melding;
        // Replaces the four characters of {id}: number 4 gives "Nieuwe klant 4 door Andere
        // werkplek". Every `melding` must contain the placeholder, as replace throws when find
        // returns npos.
        melding.replace(melding.find("{id}"), 4, std::to_string(w["id"].get<int>()));
        // Compared as a whole, so any extra text in the notice fails too.
        EXPECT_EQ(w["toast"], melding) << w;
        // Checks only that the file was written, not what the picture shows.
        EXPECT_TRUE(std::filesystem::exists(png));
    }
}
