// The "Ingepland" tab through the real window: schedules made through the page's own bridge
// on a database with a customer and three invoices, then the list, the side panel, making
// and skipping, the due dialog with its run, the schedule dialog and the question at start.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "schermstappen.h"
#include "termijn_db.h"

namespace fs = std::filesystem;

namespace vz {
namespace {

using toets::SJson;

// The seeding goes past the screen, so the steps reload the list themselves. Dates relative to the workstation's today, a row by name, choosing a row and waiting for
// its panel, and the values of the step as [got, want] pairs.
constexpr const char* HULP = R"(
await wacht(() => window.vzKlaar);
const iso = d => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
const nu = new Date();
const maandEerste = k => iso(new Date(nu.getFullYear(), nu.getMonth() + k, 1));
const nl = s => s ? s.split('-').reverse().join('-') : '';
const rij = naam => [...document.querySelectorAll('#ingepland tbody tr')].find(tr => tr.children[0].textContent === naam);
const kiesRij = async naam => { rij(naam).click(); await wacht(() => tekst('#ingepland .ip-naam') === naam); await wachtTotRustig(); };
const filterKies = f => q('#ingepland [data-filter="' + f + '"]').click();
const vraag = async () => { await wacht(() => q('.bevestig-tekst')); return q('.bevestig-tekst').textContent; };
// Every toast is recorded: under load a toast can be gone, or replaced, before a poll sees it.
if (!window.__toasts) { window.__toasts = []; const o = window.toast; window.toast = function (t, ...r) { window.__toasts.push(String(t)); return o.call(this, t, ...r); }; }
const wachtToast = async begin => {
  let gevonden = '';
  await wacht(() => { const i = window.__toasts.findIndex(t => t.startsWith(begin)); if (i < 0) return false; gevonden = window.__toasts[i]; window.__toasts.splice(0, i + 1); return true; })
    .catch(e => { throw new Error(e.message + ' ' + JSON.stringify({ toasts: window.__toasts, focus: document.hasFocus(), bezig: window.vzBezig.wat() })); });
  return gevonden;
};
const ip = s => q('#ingepland ' + s);
)";

// Puts the helpers in front of a step's script. They are declared anew for each step, so whatever
// a later step needs has to be hung on window, as the seeding does with ids. That is also why the
// helpers wrap window.toast only when window.__toasts is missing: a second wrap on the same page
// would record a toast twice.
std::string stap(const std::string& s) { return std::string(HULP) + s; }

// Seeds a database file, runs the program on it with a list of page scripts and compares the pairs
// those scripts return. Folder and file belong to the test object, so each test starts fresh,
// while several runs within one test work on the same data; that is how a restart is imitated.
class IngeplandScherm : public ::testing::Test {
protected:
    // Has to stay above db, whose initial value is built from map.pad: members are initialised in
    // the order of declaration.
    toets::Schermmap map;
    fs::path db = map.pad / "ingepland.sqlite";
    // The CardsHandle values of the three seeded invoices. The tests paste them into the page
    // scripts as the source documents for new schedules.
    std::int64_t h1 = 0, h2 = 0, h3 = 0;

    void SetUp() override {
        test::TermijnDb t;
        t.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", "Bakkerij Bol"}});
        // One line of 50 at 21 percent comes to 60.50 including tax, the amount the dialog step
        // passes along with this document and expects to read back in the dialog.
        h1 = t.document(0, {{50, 21}});
        h2 = t.document(0, {{1000, 21}});
        h3 = t.document(0, {{240, 21}});
        // A text line with a period code in it. The end of the first test looks this line up in
        // the made invoice, to see the code replaced by the period's label.
        t.rij("cardlines", {{"CardsHandle", h3}, {"SortOrder", 9}, {"CardLineType", 0}, {"IsTextRegel", 1},
                            {"Omschrijving", "Onderhoud [*PERIODE*]"}});
        // The seeding happens in the helper's own database; VACUUM INTO writes a complete copy as
        // a single file, which the program then opens. SQLite refuses a target that already has
        // content, so this can be done once per folder.
        ASSERT_TRUE(t.db.uitvoeren("VACUUM INTO ?1", db.string()));
    }
    // Starts the program once and runs the steps in order. The result holds one value per step,
    // the ones beginning with @ included, so adding or moving a step shifts the indexes used on
    // waarden. A further call with the same folder and database stands for the next start of the
    // program.
    toets::Stappenrun draai(const std::vector<std::string>& stappen) {
        return toets::stappen_draaien(map.pad, stappen, {"VELDORIX_DB=" + db.string()});
    }
    // Checks the object a step returned: each member that is an array of two is read as got and
    // want, and its key names the failure. Other members are passed over, which lets a step hand
    // back plain values such as handle and label. It returns void because ASSERT_TRUE needs that,
    // and a failed assertion leaves this function alone, not the test that called it.
    static void paren(const SJson& v) {
        ASSERT_TRUE(v.is_object()) << v.dump();
        for (auto& [k, p] : v.items()) {
            // The shape alone decides, so a plain list of two values returned by a step would be
            // compared with itself item by item. A list as a result therefore goes inside a pair,
            // as in [[a, b], [c, d]].
            if (p.is_array() && p.size() == 2) {
                EXPECT_EQ(p[0], p[1]) << k;
            }
        }
    }
};

// The steps build on each other. Seeding makes seven schedules, of which Eenmalig and Kort end at
// once, so five are running, the paused one included. Hosting starts two months back and has three
// due periods, Huur and Leeg have one each, which gives the counter of 5. The panel step then
// makes one invoice of Onderhoud, the due step makes two more, and the dialog step relies on Huur
// having moved on to next month.
TEST_F(IngeplandScherm, LijstPaneelMakenAanDeBeurtEnPlanningDialoog) {
    // As text, because the handles are spliced between the raw string pieces of the scripts.
    const std::string H1 = std::to_string(h1), H2 = std::to_string(h2), H3 = std::to_string(h3);
    // The program's own count at start is answered before the seeding: answered after it, it
    // would find due periods and ask its question at start in the middle of the steps.
    const std::string zaaien = stap(R"(
await wachtTotRustig();
const b = {eenheid: 'maand', elke: 1, vooraf: 0, achteraf: false, opmerkingen: '', eindDatum: '', maxAantal: null};
const maak = a => api('planning_nieuw', {...b, ...a});
const ids = {};
ids.hosting = (await maak({naam: 'Hosting', bron: )" + H1 + R"(, volgende: maandEerste(-2)})).planningId;
ids.huur = (await maak({naam: 'Huur', bron: )" + H2 + R"(, volgende: maandEerste(0)})).planningId;
ids.onderhoud = (await maak({naam: 'Onderhoud', bron: )" + H3 + R"(, eenheid: 'jaar', volgende: maandEerste(1), opmerkingen: 'Jaarlijks <b>contract</b>'})).planningId;
ids.pauze = (await maak({naam: 'Pauze', bron: )" + H1 + R"(, volgende: maandEerste(0)})).planningId;
await api('planning_pauze', {planningId: ids.pauze, pauze: true});
ids.eenmalig = (await maak({naam: 'Eenmalig', bron: )" + H2 + R"(, volgende: maandEerste(0), maxAantal: 1})).planningId;
await api('planning_maak', {planningId: ids.eenmalig, periode: maandEerste(0), overslaan: false});
ids.kort = (await maak({naam: 'Kort', bron: )" + H2 + R"(, volgende: maandEerste(0), eindDatum: maandEerste(0)})).planningId;
await api('planning_maak', {planningId: ids.kort, periode: maandEerste(0), overslaan: false});
ids.leeg = (await maak({naam: 'Leeg', klantId: 2, volgende: maandEerste(0)})).planningId;
window.ids = ids;
localStorage.removeItem('plan.filter');
toonTab('ingepland');
await Ingepland.laad();
await wacht(() => document.querySelectorAll('#ingepland tbody tr').length === 5);
const namen = [...document.querySelectorAll('#ingepland tbody tr')].map(tr => tr.children[0].textContent);
const tellingen = [...document.querySelectorAll('#ingepland [data-filter]')].map(x => x.dataset.filter + ' ' + x.querySelector('.ip-n').textContent);
const stand = n => rij(n).children[1].textContent;
const r = {
  tellingen: [tellingen, ['lopend 5', 'beurt 3', 'pauze 1', 'afgelopen 2', 'alle 7']],
  eerste: [namen[0], 'Hosting'], laatste: [namen[4], 'Onderhoud'],
  standen: [[stand('Hosting'), stand('Onderhoud'), stand('Pauze')], ['Aan de beurt', 'Lopend', 'Gepauzeerd']],
  teller: [ip('.ip-teller').textContent, '5'],
  geenRij: [tekst('#ingepland .ip-paneel'), 'Kies een planning in de lijst.'],
};
filterKies('afgelopen');
r.afgelopen = [[...document.querySelectorAll('#ingepland tbody tr')].map(tr => tr.children[0].textContent + ' ' + tr.children[1].textContent).sort(),
  ['Eenmalig Afgelopen', 'Kort Afgelopen']];
r.bewaard = [localStorage.getItem('plan.filter'), 'afgelopen'];
r.aantal = [ip('.ip-aantal').textContent, '2 van 7'];
await kiesRij('Eenmalig');
r.alleGemaakt = [ip('.ip-melding').textContent, 'Afgelopen: alle 1 facturen zijn gemaakt.'];
await kiesRij('Kort');
r.einddatum = [ip('.ip-melding').textContent, 'Afgelopen: de einddatum ' + nl(maandEerste(0)) + ' is bereikt.'];
filterKies('lopend');
// An answer that comes after a newer load began is dropped.
const echt = window.api;
let eerste = true, los = null;
window.api = (c, a) => {
  if (c === 'planningen' && eerste) { eerste = false; return new Promise(k => { los = () => k({rijen: [], vandaag: ''}); }); }
  return echt(c, a);
};
Ingepland.laad(); await Ingepland.laad(); await wachtTotRustig();
los(); await wachtTotRustig();
window.api = echt;
r.oudAntwoord = [document.querySelectorAll('#ingepland tbody tr').length, 5];
return r;
)");

    // Onderhoud starts next month with no days in advance, so making it now brings the question
    // whether to do it early. The schedule is read before the click for the expected period and
    // again afterwards for the invoice number in its history. The wait for the new period in the
    // panel matters: without it the skip button could still act on the period just made. The
    // remark holds markup and is compared as text, so it must be shown literally. The returned
    // handle and label serve the database check at the end of the test.
    const std::string paneel = stap(R"(
const r = {};
await kiesRij('Pauze');
r.pauze = [ip('.ip-melding').textContent, 'Gepauzeerd: er komt niets aan de beurt tot je de planning hervat.'];
r.hervat = [!!ip('.ip-hervat'), true];
await kiesRij('Leeg');
r.leegUit = [ip('.ip-maak').disabled, true];
r.leeg = [ip('.ip-melding').textContent, 'De basisfactuur heeft nog geen regels: vul hem eerst.'];
await kiesRij('Onderhoud');
r.opm = [ip('.ip-opm').textContent, 'Jaarlijks <b>contract</b>'];
ip('.ip-codes').open = true;
ip('.ip-code').click();
r.code = [await wachtToast('[*'), '[*PERIODE*] gekopieerd'];
r.klembord = [await navigator.clipboard.readText(), '[*PERIODE*]'];
const d = await api('planning', {planningId: ids.onderhoud});
ip('.ip-maak').click();
r.vroeg = [await vraag(), d.volgendeTekst + ' is pas op ' + nl(d.beurt) + ' aan de beurt. De factuur nu al maken?'];
q('.bevestig .ja').click();
const gemaakt = await wachtToast('Factuur ');
const na = await api('planning', {planningId: ids.onderhoud});
const h = na.historie.find(x => x.periode === d.volgende);
r.gemaakt = [gemaakt, 'Factuur ' + h.nummer + ' gemaakt voor ' + d.volgendeTekst];
r.strook = [ip('.ip-resultaten .ip-res').textContent.startsWith(h.nummer + ' Acme BV · Onderhoud · ' + d.volgendeTekst), true];
r.handle = h.cardsHandle; r.label = d.volgendeTekst;
await wacht(() => tekst('#ingepland .ip-per') === na.volgendeTekst);
ip('.ip-sla').click();
r.sla = [await vraag(), 'Periode ' + na.volgendeTekst + ' van Onderhoud overslaan? Er komt geen factuur voor deze periode; de planning gaat door met de volgende.'];
q('.bevestig .ja').click();
r.overgeslagen = [await wachtToast(na.volgendeTekst), na.volgendeTekst + ' overgeslagen'];
return r;
)");

    // Periods of one schedule go in order: putting the first of Hosting on later forces the second
    // and third to later and locks them, leaving Huur as the one invoice. Leeg cannot be made, so
    // the dialog opens with 4. In the run the second Hosting period is rejected and the third is
    // never tried, hence progress 1, 2 and 4 of 4 and two invoices made. The heading says 3
    // because the one from the panel step still counts. Two Hosting periods and Leeg remain due:
    // 3.
    const std::string beurt = stap(R"(
const r = {};
q('#ingepland .grid-scroll').focus();
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', ctrlKey: true, bubbles: true}));
await wacht(() => q('.ip-beurtdlg'));
const rijen = [...q('.ip-beurtdlg').querySelectorAll('tbody tr')];
const sel = [...q('.ip-beurtdlg').querySelectorAll('select')];
const naam = i => rijen[i].children[0].textContent;
r.rijen = [rijen.map((x, i) => naam(i)), ['Hosting', 'Hosting', 'Hosting', 'Huur', 'Leeg']];
r.leeg = [[sel[4].value, [...sel[4].options].map(o => o.value).join(','), rijen[4].textContent.includes('basisfactuur nog leeg')],
  ['later', 'overslaan,later', true]];
const knop = () => q('.ip-beurtdlg .ip-bevestig').textContent;
r.begin = [knop(), '4 facturen maken'];
kies(sel[0], 'later');
r.gedwongen = [[sel[1].value, sel[1].disabled, sel[2].value, sel[2].disabled, sel[3].value], ['later', true, 'later', true, 'maken']];
r.een = [knop(), '1 factuur maken'];
kies(sel[3], 'overslaan');
r.alleenSlaan = [knop(), 'Overslaan'];
kies(sel[3], 'later');
r.niets = [q('.ip-beurtdlg .ip-bevestig').disabled, true];
kies(sel[0], 'maken'); kies(sel[1], 'maken'); kies(sel[2], 'maken'); kies(sel[3], 'maken');
r.vier = [knop(), '4 facturen maken'];
// The second period of Hosting fails as if another workstation had just dealt with it.
const beurten = (await api('planning_aan_de_beurt', {})).rijen.filter(x => x.naam === 'Hosting').map(x => x.periode);
const echt = window.api;
const oproepen = [];
window.api = (c, a) => {
  if (c !== 'planning_maak') return echt(c, a);
  oproepen.push([a.planningId === ids.hosting ? 'Hosting' : 'Huur', a.periode, q('.ip-voortgang').textContent]);
  if (a.planningId === ids.hosting && a.periode === beurten[1]) return Promise.reject('Kapot');
  return echt(c, a);
};
q('.ip-beurtdlg .ip-bevestig').click();
await wacht(() => !q('.ip-beurtdlg'));
window.api = echt;
r.oproepen = [oproepen, [['Hosting', beurten[0], 'Bezig: 1 van 4…'], ['Hosting', beurten[1], 'Bezig: 2 van 4…'],
  ['Huur', maandEerste(0), 'Bezig: 4 van 4…']]];
r.toast = [toastTekst(), '2 facturen gemaakt'];
r.kop = [ip('.ip-res-kop b').textContent, '3 facturen gemaakt'];
r.fout = [ip('.ip-res.err').textContent.endsWith(': Kapot'), true];
await wacht(() => ip('.ip-teller').textContent === '3');
r.teller = [ip('.ip-teller').textContent, '3'];
return r;
)");

    // The preview is compared with the back end for twenty inputs: first 2027-01-31 by month, a
    // month end, then values from a small generator with a fixed seed, so a failure comes back on
    // the next run. Days that a short month lacks become 28. Each trial schedule is deleted again,
    // which keeps the list as later checks expect it. For the stale change, Huur is opened in the
    // dialog first and its next period skipped behind it through the api; saving must then fail
    // and leave the name alone.
    const std::string dialoog = stap(R"(
const r = {};
Ingepland.nieuw({KlantID: 1, Bedrijfsnaam: 'Acme BV'});
await wacht(() => q('.ip-schemadlg'));
const d = s => q('.ip-schemadlg ' + s);
r.standaard = [[d('.ip-f-volgende').value, d('.ip-f-eenheid').value, d('.ip-f-elke').value, d('.ip-f-vooruit').checked],
  [maandEerste(1), 'maand', '1', true]];
q('.ip-schemadlg input[name="ipStop"][value="aantal"]').click();
d('.ip-opslaan').click();
r.geenAantal = [d('.ip-fout').textContent, 'Vul in na hoeveel facturen de planning stopt.'];
typ(d('.ip-f-eind'), '');
q('.ip-schemadlg input[name="ipStop"][value="datum"]').click();
d('.ip-opslaan').click();
r.geenEinde = [d('.ip-fout').textContent, 'Vul de einddatum in.'];
typ(d('.ip-f-max'), '4');
r.stopKeuze = [q('.ip-schemadlg input[name="ipStop"]:checked').value, 'aantal'];
// The preview against the back end's reading of the same input.
let zaad = 12345;
const kans = n => { zaad = (zaad * 1103515245 + 12345) % 2147483648; return zaad % n; };
const eenheden = ['dag', 'week', 'maand', 'jaar'];
const verschil = [];
for (let i = 0; i < 20; i++) {
  const inv = {eenheid: i === 0 ? 'maand' : eenheden[kans(4)], elke: i === 0 ? 1 : 1 + kans(14),
    volgende: i === 0 ? '2027-01-31' : (2020 + kans(10)) + '-' + String(1 + kans(12)).padStart(2, '0') + '-' + String([1, 15, 28, 29, 30, 31][kans(6)]).padStart(2, '0'),
    achteraf: kans(2) === 1, vooraf: kans(3) === 0 ? 0 : kans(60)};
  if (inv.volgende.endsWith('-31') && /-(02|04|06|09|11)-/.test(inv.volgende)) inv.volgende = inv.volgende.slice(0, 8) + '28';
  if (inv.volgende.endsWith('-30') || inv.volgende.endsWith('-29')) if (inv.volgende.includes('-02-')) inv.volgende = inv.volgende.slice(0, 8) + '28';
  kies(d('.ip-f-eenheid'), inv.eenheid); typ(d('.ip-f-elke'), String(inv.elke)); typ(d('.ip-f-volgende'), inv.volgende);
  d(inv.achteraf ? '.ip-f-achteraf' : '.ip-f-vooruit').click(); typ(d('.ip-f-vooraf'), String(inv.vooraf));
  const regel = d('.ip-voorbeeld').textContent;
  const n = await api('planning_nieuw', {naam: 'Proef', klantId: 1, opmerkingen: '', eindDatum: '', maxAantal: null, ...inv});
  const p = await api('planning', {planningId: n.planningId});
  await api('planning_verwijderen', {planningId: n.planningId});
  const verwacht = 'Eerste factuur: periode ' + nl(p.volgende) + ' t/m ' + nl(p.volgendeTot) + ', aan de beurt op ' + nl(p.beurt) + '.';
  if (!regel.startsWith(verwacht + ' Daarna ')) verschil.push([inv, regel, verwacht]);
}
r.voorbeelden = [verschil, []];
kies(d('.ip-f-eenheid'), 'maand'); typ(d('.ip-f-elke'), '3');
r.kwartaal = [d('.ip-voorbeeld').textContent.endsWith('Daarna elk kwartaal.'), true];
d('.ip-annuleer').click();
await wacht(() => !q('.ip-schemadlg'));

// From the customer screen: the base invoice is a copy of the document passed in.
Ingepland.vanDocument({CardsHandle: )" + H1 + R"(, FullCardID: 'F1001', CardType: 0, KlantID: 1, KenmerkOpdrachtgever: 'Abonnement', TotaalBedragInclBTW: 60.5});
await wacht(() => q('.ip-schemadlg'));
r.kopie = [[d('.ip-bronzin').textContent, d('.ip-f-naam').value, d('.ip-bronrij').hidden],
  ['De basisfactuur wordt een kopie van Factuur F1001 (' + fmtMoney(60.5) + '). Daarna wijzig je hem los van het origineel.', 'Abonnement', true]];
d('.ip-opslaan').click();
r.kopieGemaakt = [await wachtToast('Planning Abonnement'), 'Planning Abonnement gemaakt'];
r.kopieRegels = [[ip('tbody tr.focus').children[0].textContent, (await api('planningen', {})).rijen.find(x => x.naam === 'Abonnement').regels], ['Abonnement', 1]];

// Creating while the filter hides the new schedule shows all and focuses it.
filterKies('pauze');
Ingepland.nieuw({KlantID: 2});
await wacht(() => q('.ip-schemadlg'));
typ(d('.ip-f-naam'), 'Schoonmaak');
d('.ip-opslaan').click();
r.leegGemaakt = [await wachtToast('Planning gemaakt'), 'Planning gemaakt: vul nu de basisfactuur'];
r.filter = [[localStorage.getItem('plan.filter'), ip('[data-filter].actief').dataset.filter], ['alle', 'alle']];
r.focus = [ip('tbody tr.focus').children[0].textContent, 'Schoonmaak'];
// Its base invoice is still empty, so it opens in the document window to be filled; while
// that window is open the list takes no keys of its own.
await wacht(() => Factuur.isOpen() && Factuur._staat.ed && q('#factDlg [data-a=annuleer]'));
const schoonmaak = (await api('planningen', {})).rijen.find(x => x.naam === 'Schoonmaak');
const basis = await api('planning', {planningId: schoonmaak.planningId});
r.basisOpen = [[Factuur._staat.handle, tekst('#factDlg .fd-titel')], [basis.sjabloon, 'Basisfactuur']];
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'F2', bubbles: true}));
await wachtTotRustig();
r.geenTweede = [!!q('.ip-schemadlg'), false];
q('#factDlg [data-a=annuleer]').click();
await wacht(() => Factuur.isOpen() && !Factuur._staat.ed && q('#factDlg > .x'));
q('#factDlg > .x').click();
await wacht(() => !Factuur.isOpen());

// A change read before another workstation dealt with the next period is refused.
await kiesRij('Huur');
document.dispatchEvent(new KeyboardEvent('keydown', {key: 'F2', bubbles: true}));
await wacht(() => q('.ip-schemadlg'));
r.wijzigTitel = [tekst('.ip-schemadlg .ip-dlg-titel'), 'Planning wijzigen'];
await api('planning_maak', {planningId: ids.huur, periode: maandEerste(1), overslaan: true});
typ(d('.ip-f-naam'), 'Huur kantoor');
d('.ip-opslaan').click();
await wacht(() => d('.ip-fout').textContent);
r.oudBeeld = [d('.ip-fout').textContent, 'Deze periode van Huur is al gemaakt of overgeslagen, misschien op een andere computer. Bekijk het overzicht opnieuw.'];
r.naamBleef = [(await api('planning', {planningId: ids.huur})).naam, 'Huur'];
d('.ip-annuleer').click();
await wacht(() => !q('.ip-schemadlg'));

// Delete asks first; the answer no keeps the schedule.
await kiesRij('Huur');
q('#ingepland .grid-scroll').dispatchEvent(new KeyboardEvent('keydown', {key: 'Delete', bubbles: true}));
r.wissen = [await vraag(), 'Planning Huur van Acme BV verwijderen? De basisfactuur verdwijnt ook. Facturen die al gemaakt zijn, blijven gewoon bestaan. Dit kan niet ongedaan worden.'];
q('.bevestig .nee').click();
await wachtTotRustig();
r.bestaat = [!!rij('Huur'), true];
return r;
)");

    // Permissions are replaced in the page and the rechten event makes the screen look at them
    // again. Hosting is chosen because it still has due periods after the failed run, so the
    // missing make button comes from the permission and not from having nothing to make. The real
    // function is put back before Onderhoud is selected, so the picture that follows shows the
    // normal screen.
    const std::string rechten = stap(R"(
const r = {};
const echt = Gebruikers.mag;
Gebruikers.mag = () => false;
document.dispatchEvent(new Event('rechten'));
await kiesRij('Hosting');
r.knoppen = [['.ip-nieuw', '.ip-beurtknop', '.ip-wijzig', '.ip-pauze', '.ip-weg'].map(s => ip(s).disabled), [true, true, true, true, true]];
r.geenMaak = [!!ip('.ip-maak'), false];
Ingepland.vanDocument({CardsHandle: 1, KlantID: 1});
r.vanDocument = [toastTekst(), 'Je mag geen planningen maken'];
Gebruikers.mag = echt;
document.dispatchEvent(new Event('rechten'));
await kiesRij('Onderhoud');
return r;
)");

    // Inside the test's own folder; the file is checked for existence, not for what it shows.
    const std::string png = (map.pad / "ingepland.png").string();
    // The order is fixed by the data the steps leave behind. It also sets the indexes below: 0 is
    // the clipboard entry, 1 the seeding, 2 the panel, 3 the due dialog, 4 the schedule dialog, 5
    // the permissions and 6 the picture.
    auto run = draai({"@klembord", zaaien, paneel, beurt, dialoog, rechten, "@schermafdruk " + png + " 1440x880"});
    ASSERT_EQ(run.run.code, 0) << run.run.fout << "\n" << run.run.uit;
    // Has to hold before the values are indexed: seven entries went in, so seven values must come
    // out.
    ASSERT_EQ(run.waarden.size(), 7u) << run.run.uit;
    // Just the five page scripts return pairs; the first and last values belong to the entries
    // beginning with @.
    for (std::size_t i : {1u, 2u, 3u, 4u, 5u}) paren(run.waarden[i]);
    EXPECT_TRUE(fs::exists(png));

    // The made invoice carries its period's label in its lines.
    auto open = Db::openen(db.string());
    // A fresh connection after the run, so what is read here is what the program really stored in
    // the file.
    ASSERT_TRUE(open);
    auto s = open->prepare("SELECT Omschrijving FROM cardlines WHERE CardsHandle = ?1 AND Omschrijving LIKE 'Onderhoud%'");
    ASSERT_TRUE(s);
    // Index 2 is the panel step; its handle is that of the invoice made early from Onderhoud.
    s->bind(1, run.waarden[2]["handle"].get<std::int64_t>());
    auto st = s->stap();
    // Two conditions: the query ran without an error, and it found a row.
    ASSERT_TRUE(st && *st);
    // The label was read before the invoice was made, so it names the period that was invoiced and
    // not the one skipped right after it.
    EXPECT_EQ(s->tekst(0), "Onderhoud " + run.waarden[2]["label"].get<std::string>());
}

// The question at start: asked once a day per workstation, also over a restart, and not while
// another dialog is open; a hundred due periods show as "99+"; the shown tab reloads every half hour.
TEST_F(IngeplandScherm, VraagBijStartEnTeller) {
    // The program's own count at start may run before or after the plannings below are made;
    // with today marked as asked it never asks in this run, whichever comes first. The mark
    // goes again at the end, so the next start asks.
    const std::string zaaien = stap(R"(
localStorage.setItem('planGevraagd', iso(nu));
const b = {eenheid: 'dag', elke: 1, vooraf: 0, achteraf: false, opmerkingen: '', eindDatum: '', maxAantal: null};
const dagen = k => iso(new Date(nu.getFullYear(), nu.getMonth(), nu.getDate() - k));
await api('planning_nieuw', {...b, naam: 'Zestig', klantId: 1, volgende: dagen(70)});
await api('planning_nieuw', {...b, naam: 'Veertig', klantId: 1, volgende: dagen(39)});
toonTab('ingepland');
await Ingepland.laad();
await wacht(() => document.querySelectorAll('#ingepland tbody tr').length === 2);
await wachtTotRustig();
const gevraagd = !!q('.bevestig');
localStorage.removeItem('planGevraagd');
return {teller: [ip('.ip-teller').textContent, '99+'], vraag: [gevraagd, false]};
)");
    // Second start. The first run removed the day mark at its end, so the question comes up
    // unasked. The mark is read before the answer is given, which shows that asking sets it,
    // whatever the user answers. The schedules start 70 and 39 days back, 71 and 40 days with
    // today included, yet the question speaks of 100: the count is capped. Answering no makes
    // nothing, so the next start finds the same number.
    const std::string herstart = stap(R"(
const t0 = await vraag();
const dag = localStorage.getItem('planGevraagd');
q('.bevestig .nee').click();
return {vraag: [t0, 'Er zijn 100 ingeplande facturen aan de beurt. Er is nog niets gemaakt of verstuurd.'], dag: [dag, iso(nu)]};
)");
    // Third start, on the same day: the mark left by the second start keeps the question away.
    // Then the mark is removed and the start check called by hand while another dialog is open.
    // Nothing may appear until that dialog closes, after which the question still comes; it is put
    // off, not dropped.
    const std::string derde = stap(R"(
await wachtTotRustig();
const r = {nogmaals: [!!q('.bevestig'), false]};
localStorage.removeItem('planGevraagd');
const ander = Dialoog.open({ titel: 'Ander venster' });
Ingepland.start();
await wachtTotRustig();
r.wachtOpDialoog = [!!q('.bevestig'), false];
ander.sluit();
r.daarna = [await vraag(), 'Er zijn 100 ingeplande facturen aan de beurt. Er is nog niets gemaakt of verstuurd.'];
q('.bevestig .nee').click();
return r;
)");
    // The shown tab reloads every 30 minutes, on the page's clock: not in the first 28 (the
    // real time of the steps before the clock is far below the 2 left), once by the 31st.
    const std::string tellen = stap(R"(
const echt = window.api;
window.geteld = 0;
window.api = (c, a) => { if (c === 'planningen') window.geteld++; return echt(c, a); };
return true;
)");
    // The clock entries are in milliseconds: 1680000 is 28 minutes and 180000 another 3, so the
    // two readings fall on either side of the half hour. The counter is installed after the
    // seeding, whose own loading of the list is therefore not counted.
    auto een = draai({zaaien, tellen, "@klok 1680000", "return window.geteld;", "@klok 180000", "return window.geteld;"});
    ASSERT_EQ(een.run.code, 0) << een.run.fout;
    ASSERT_EQ(een.waarden.size(), 6u);
    paren(een.waarden[0]);
    // Values 3 and 5 are the two readings of the counter; 2 and 4 belong to the clock entries
    // between them.
    EXPECT_EQ(een.waarden[3], 0);
    EXPECT_EQ(een.waarden[5], 1);
    // A new run on the same folder and database, so the schedules of the first run are still
    // there.
    auto twee = draai({herstart});
    ASSERT_EQ(twee.run.code, 0) << twee.run.fout;
    ASSERT_EQ(twee.waarden.size(), 1u);
    paren(twee.waarden[0]);
    // Needs the run before it, in which the question was asked and today's mark was left behind.
    auto drie = draai({derde});
    ASSERT_EQ(drie.run.code, 0) << drie.run.fout;
    ASSERT_EQ(drie.waarden.size(), 1u);
    paren(drie.waarden[0]);
}

}  // namespace
}  // namespace vz
