// The projects tab through the real window on a new database: the list with its signals and
// filter counts, the detail with its meters, course and linked documents, the overview PDF read
// back with pdftotext, the project dialog (customer, parts, budgets, a quote's proposals) and
// the link dialog. Projects, documents and expenses are made through the opdrachten themselves.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/uitvoer.h"
#include "gereedschap.h"
#include "overname/nieuw.h"
#include "amsterdamscherm.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;


// Every request is kept (`vraag`).
const std::string HULP = std::string(vz::toets::DOCUMENT_HULP) + R"(
await wacht(() => window.vzKlaar && window.Projecten);
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = async (cmd, args) => { window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]); return echt(cmd, args); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const klik = s => (typeof s === 'string' ? q(s) : s).click();
const toets = (doel, key, extra = {}) => doel.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...extra }));
const alle = s => [...document.querySelectorAll(s)];
const sp = s => String(s ?? '').replace(/[\u00a0\u202f]/g, ' ');
const pj = s => q('#projecten ' + s);
const dlg = () => Dialoog.boven() && Dialoog.boven().element;
const g = () => Projecten.grid();
const rijVan = naam => { const r = g().view.find(x => x.Naam === naam); return r; };
const cellen = () => alle('#gridProj tbody tr[data-i]').map(tr => [...tr.cells].map(c => sp(c.textContent)));
const geladen = async n => { await wacht(() => vragen('projecten').length >= n); await wachtTotRustig(); };
const detail = async naam => { const r = rijVan(naam); g().setFocus(r.ID, true); await wacht(() => vragen('project_detail').some(v => v[1].id === r.ID)); await wachtTotRustig(); return q('#projDetail'); };
const klant = async (naam, locaties = []) => {
  const lk = await api('klant_lookups', {});
  const d = Object.assign(JSON.parse(JSON.stringify(lk.defaults)), { Bedrijfsnaam: naam, _emails: [], _locaties: locaties, _contacten: [] });
  return (await api('klant_save', { klant: d })).klantId;
};
const deel = x => Object.assign({ id: null, naam: 'Hele project', soort: 'alles', productId: null, productgroepId: null, kostenplaatsId: null,
  budgetBedrag: null, budgetUren: null, budgetAantal: null, budgetKosten: null, van: '', tot: '', waarschuwingPct: 80, opmerking: '' }, x);
const project = async x => (await api('project_bewaar', Object.assign({ id: null, code: '', naam: '', klantId: null, locatieId: null, status: 'open',
  startDatum: '', eindDatum: '', uurTarief: null, kmTarief: null, opmerkingen: '', standaardVanKlant: false, onderdelen: [] }, x))).id;
const koppel = (id, documenten, uitgaven = []) => api('project_koppelen', { project: id, documenten, uitgaven });
const uitgave = async (titel, datum, bedrag) => (await api('uitgave_opslaan', { datum, titel, bedrijf: window.eigen.bedrijf ? window.eigen.bedrijf.id : window.eigen.id, regels: [{ omschrijving: titel, aantal: 1, prijsExcl: bedrag, btw: 21 }] })).id;
)";

// Two customers (one name that is markup, with an address) and five projects:
// "Verbouwing" of the customer at that address, 2024, an amount budget of 1000 and a cost budget of 300, two
//   months of invoices (800 in January, 400 in February) and an expense of 100: over budget;
// "Intern <b>IT</b>" internal, without budget, nothing linked;
// "Oud" completed, budget 100 and an invoice of 500: over, but completed;
// "Nul" a budget of 0 with an invoice of 50;
// "Eén maand" an hours budget only and one invoice in one month.
const std::string DATA = R"(
window.eigen = await api('bedrijf_opslaan', { bedrijfsnaam: 'Zezudo BV', landId: null });
const a = await klant('Bouwbedrijf <i>Jansen</i>', [{ LocatieID: -1, Adres: 'Kade 7', Postcode: '3011 AA', Plaats: 'Rotterdam', IsHoofdLocatie: 1, IsFactuurAdres: 1 }]);
const b = await klant('Schilder Smit');
const la = (await api('uren_klant', { klantId: a })).locaties[0].id;
const p1 = await project({ code: '2024/01', naam: 'Verbouwing', klantId: a, locatieId: la, startDatum: '2024-01-01', eindDatum: '2024-12-31', opmerkingen: 'Let op: <script>x</script>\nTweede regel',
  onderdelen: [deel({ budgetBedrag: 1000, budgetKosten: 300 })] });
const p2 = await project({ naam: 'Intern <b>IT</b>' });
const p3 = await project({ code: 'X1', naam: 'Oud', klantId: b, status: 'afgerond', startDatum: '2024-01-01', eindDatum: '2099-12-31', onderdelen: [deel({ budgetBedrag: 100 })] });
const p4 = await project({ naam: 'Nul', klantId: b, onderdelen: [deel({ budgetBedrag: 0 })] });
const p5 = await project({ naam: 'Eén maand', klantId: b, onderdelen: [deel({ budgetUren: 10 })] });
const f1 = await doc(a, 0, '2024-01-15', [regel('Sloopwerk', 800)]);
const f2 = await doc(a, 0, '2024-02-10', [regel('Tegels', 400)]);
const o1 = await doc(a, 1, '2024-01-05', [regel('Offerte keuken', 1500)]);
const f3 = await doc(b, 0, '2024-03-01', [regel('Schilderwerk', 500)]);
const f4 = await doc(b, 0, '2024-03-02', [regel('Klein werk', 50)]);
const f5 = await doc(b, 0, '2024-04-02', [regel('Kozijn', 75)]);
const u1 = await uitgave('Container <b>huur</b>', '2024-01-20', 100);
await koppel(p1, [f1, f2, o1], [u1]);
await koppel(p3, [f3]);
await koppel(p4, [f4]);
await koppel(p5, [f5]);
window.ids = { a, b, la, p1, p2, p3, p4, p5, f1, f2, o1, f3, f4, f5, u1 };
// The quote's number carries the year it was made in, so it is read back, not written here.
window.offerteNr = (await api('factuur', { cardsHandle: o1 })).kop.FullCardID;
localStorage.setItem('proj.filter', 'alle');
)";

// Goes after DATA in the same step. It waits for the first recorded request for the list and then
// picks the filter Alle, because rijVan searches the rows in view: under another filter a project
// could be missing there and the helpers would work on undefined.
const std::string TONEN = R"(
toonTab('projecten');
await geladen(1);
klik('#projFilter [data-filter=alle]');
await wachtTotRustig();
)";

// Gives the steps of each test the helpers in HULP. A step is a function body of its own, so its
// constants end with it and a later step defines them again; what has to last between steps is put
// on window, as ids and vraag are. That is also why HULP wraps api just once: a second wrapper
// would record each request twice.
class ProjectenScherm : public vz::toets::AmsterdamScherm {
protected:
    ProjectenScherm() : AmsterdamScherm(HULP) {}
};

}  // namespace

// The first step reads the list and ends with the detail of Verbouwing open, so the picture shows
// both. The third step reads the details and then unlinks and deletes; those changes come last
// because the earlier readings count on all five projects and their links.
TEST_F(ProjectenScherm, LijstMetSignalenEnFilters) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({DATA + TONEN + R"(
const rij = n => { const r = rijVan(n); return { klant: r.Klant, signaal: r.SignaalText, pct: r.Pct, sig: r.Signaal }; };
const cel = n => { const i = g().view.indexOf(rijVan(n)); return alle('#gridProj tbody tr[data-i="' + i + '"] td').map(c => sp(c.textContent)); };
const marker = n => { const i = g().view.indexOf(rijVan(n)); return !!q('#gridProj tbody tr[data-i="' + i + '"] .pj-tijd'); };
const uit = {
  filters: alle('#projFilter button').map(b => sp(b.textContent)),
  tel: q('#projCount').textContent, rijen: cellen().length,
  intern: rij('Intern <b>IT</b>'), nul: rij('Nul'),
  cellen: { intern: cel('Intern <b>IT</b>'), nul: cel('Nul'), oud: cel('Oud'), verbouwing: cel('Verbouwing') },
  marker: { oud: marker('Oud'), verbouwing: marker('Verbouwing') },
};
// Filter "Over budget": the completed project over budget is not in it; the count shows "{v} van {n}".
klik('#projFilter [data-filter=over]');
await wachtTotRustig();
uit.over = { namen: g().view.map(r => r.Naam).sort(), tel: q('#projCount').textContent, opgeslagen: localStorage.getItem('proj.filter') };
klik('#projFilter [data-filter=alle]');
typ('#findProj', 'intern');
await wacht(() => g().view.length === 1);
uit.zoek = q('#projCount').textContent;
typ('#findProj', '');
await wacht(() => g().view.length === 5);
await detail('Verbouwing');
return uit;)",
                    "@schermafdruk " + afdruk("projecten.png") + " 1500x900",
                    R"(
const tekstVan = s => sp(q('#projDetail ' + s) ? q('#projDetail ' + s).textContent : null);
const uit = { offerteNr: window.offerteNr };
let p = await detail('Verbouwing');
uit.verbouwing = {
  sub: tekstVan('.pj-sub'), meters: alle('#projDetail .pj-meter').map(m => sp(m.textContent).replace(/\s+/g, ' ').trim()),
  looptijd: tekstVan('.pj-looptijd'), grafiek: !!q('#projDetail svg.pj-grafiek'), punten: alle('#projDetail .pj-g-punt title').map(x => sp(x.textContent)),
  labels: alle('#projDetail .pj-g-label').map(x => x.textContent),
  docs: alle('#projDetail .pj-docs tbody tr').map(tr => [...tr.cells].slice(0, 5).map(c => sp(c.textContent))),
  uitgaven: alle('#projDetail .pj-uitgaven tbody tr').map(tr => [...tr.cells].slice(0, 4).map(c => sp(c.textContent))),
  markup: !!q('#projDetail script') || alle('#projDetail i, #projDetail b').some(x => ['Jansen', 'huur'].includes(x.textContent)), opmerkingen: tekstVan('.pj-opmerkingen'),
};
p = await detail('Intern <b>IT</b>');
uit.intern = { sub: tekstVan('.pj-sub'), geenBudget: tekstVan('.pj-geenbudget'), meters: alle('#projDetail .pj-meter').length, leeg: tekstVan('.pj-nietsgekoppeld'), titel: tekstVan('.pj-titel') };
p = await detail('Oud');
uit.oud = { marker: !!q('#projDetail .pj-meter .pj-tijd'), looptijd: tekstVan('.pj-looptijd') };
p = await detail('Nul');
uit.nul = { pct: tekstVan('.pj-meter .pj-pct'), grafiek: !!q('#projDetail svg.pj-grafiek') };
p = await detail('Eén maand');
uit.eenMaand = { grafiek: !!q('#projDetail svg.pj-grafiek'), docs: alle('#projDetail .pj-docs tbody tr').length };
// Unlinking the last document: the documents table goes, the empty note shows.
const k0 = vragen('project_koppelen').length;
klik(q('#projDetail .pj-los'));
await wacht(() => vragen('project_koppelen').length === k0 + 1);
await wacht(() => !q('#projDetail .pj-docs') && q('#projDetail .pj-nietsgekoppeld'));
await wachtTotRustig();
uit.los = { args: vragen('project_koppelen').pop()[1], toast: toastTekst(), leeg: tekstVan('.pj-nietsgekoppeld'), focus: g().focusedKey === ids.p5 };
// Delete in the search field deletes nothing.
q('#findProj').focus();
toets(q('#findProj'), 'Delete');
await wachtTotRustig();
uit.deleteInZoek = { vraag: !!Dialoog.boven(), weg: vragen('project_weg').length };
// Delete in the list asks, names the linked documents, and deletes.
g().setFocus(ids.p1, true);
g().scroll.focus();
toets(g().scroll, 'Delete');
await wacht(() => dlg() && dlg().querySelector('.bevestig-tekst'));
uit.vraag = sp(dlg().querySelector('.bevestig-tekst').textContent);
klik(dlg().querySelector('.ja'));
await wacht(() => vragen('project_weg').length === 1);
await wachtTotRustig();
uit.weg = { args: vragen('project_weg')[0][1], toast: toastTekst(), rijen: g().rows.length };
return uit;)"});
    // Checked with ASSERT before the values are read: after a failed run the list may be too short
    // to index, and the program's own output says more than a wrong value.
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // One value per step, the screenshot included, after a first value that belongs to none of the
    // steps passed here. So step 0 is at index 1 and the detail step, the third, at index 3.
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& a = r.waarden[1];
    // Worked out from DATA: four projects are open and one is completed. Over budget are
    // Verbouwing, with 1,200 of 1,000, and Nul, with 50 of 0. Oud has 500 of 100 but isn't open
    // any more.
    EXPECT_EQ(a["filters"], (SJson{"Lopend 4", "Let op 2", "Over budget 2", "Afgerond 1", "Geannuleerd 0", "Alle 5"}))
        << "the completed project over budget counts only under Afgerond";
    EXPECT_EQ(a["over"]["namen"], (SJson{"Nul", "Verbouwing"}));
    // Under a filter or a search the counter gives the rows in view and the total; the total stays
    // 5.
    EXPECT_EQ(a["over"]["tel"], "2 van 5");
    // The choice is stored under proj.filter as soon as the button is clicked, so it outlives the
    // page.
    EXPECT_EQ(a["over"]["opgeslagen"], "over");
    EXPECT_EQ(a["zoek"], "1 van 5");
    EXPECT_EQ(a["intern"]["klant"], "(intern)");
    EXPECT_EQ(a["intern"]["signaal"], "") << "no budget, no signal";
    // Cell 9 is the use of the budget. A project without a budget gets words here, which keeps it
    // apart from one with a budget of 0.
    EXPECT_EQ(a["cellen"]["intern"][9], "geen budget");
    // 50 divided by 0 has no percentage, so a sign takes its place; the project still counts as
    // over budget.
    EXPECT_EQ(a["cellen"]["nul"][9], "∞") << "a budget of 0 with use";
    EXPECT_EQ(a["nul"]["signaal"], "Over budget");
    EXPECT_EQ(a["cellen"]["oud"][3], "Afgerond");
    // The term of Oud runs to the end of 2099, so by its dates it would still be under way. The
    // marker is missing because of the status, which is what this line proves.
    EXPECT_EQ(a["marker"]["oud"], false) << "a completed project's bar has no time marker";
    EXPECT_EQ(a["marker"]["verbouwing"], true);
    // The term ended on 31-12-2024. However long ago that is, the share stops at 100 %, so the
    // test doesn't depend on the day it runs.
    EXPECT_EQ(a["cellen"]["verbouwing"][10], "100 %") << "the whole term has passed";
    EXPECT_EQ(a["cellen"]["verbouwing"][2], "Bouwbedrijf <i>Jansen</i>") << "a name is text";

    const SJson& d = r.waarden[3];
    const SJson& v = d["verbouwing"];
    // Turnover is 800 + 400 = 1,200 of 1,000, so 120 % and 200 too much; costs are 100 of 300, so
    // 33 % and 200 left. The linked quote of 1,500 isn't turnover. The missing space after the
    // percent sign comes from reading the text of adjoining elements in one go.
    EXPECT_EQ(v["meters"], (SJson{"Omzet € 1.200,00 van € 1.000,00 120 %€ 200,00 te veel", "Kosten € 100,00 van € 300,00 33 %nog € 200,00"}));
    EXPECT_EQ(v["looptijd"], "Looptijd100 % voorbij");
    EXPECT_EQ(v["grafiek"], true) << "two months draw the course";
    // The second point is 800 + 400, not the 400 of February alone.
    EXPECT_EQ(v["punten"], (SJson{"2024-01: € 800,00", "2024-02: € 1.200,00"})) << "running sums";
    EXPECT_EQ(v["labels"], (SJson{"jan 24", "feb 24"}));
    ASSERT_EQ(v["docs"].size(), 3u);
    const std::string offerte = d["offerteNr"].get<std::string>();
    // The number is R, four digits for the year and 1 for the first quote. The pattern leaves the
    // year open, so the test holds in any year.
    EXPECT_TRUE(std::regex_match(offerte, std::regex("R[0-9]{4}-1"))) << offerte;
    // The quote has the earliest date of the three documents and stands last. Its columns are
    // number, kind, date, status and amount; the step leaves out what follows them.
    EXPECT_EQ(v["docs"][2], (SJson{offerte, "Offerte", "05-01-2024", "Aangeboden", "€ 1.500,00"}));
    EXPECT_EQ(v["uitgaven"][0][1], "Container <b>huur</b>");
    // The step looks for a script element and for i or b elements around the words from DATA. If a
    // name were inserted as HTML, such an element would exist; bold text of the pane itself
    // doesn't count.
    EXPECT_EQ(v["markup"], false) << "names, titles and notes are text in the pane";
    // The note keeps its line break as well as its literal tags.
    EXPECT_EQ(v["opmerkingen"], "Let op: <script>x</script>\nTweede regel");
    EXPECT_NE(v["sub"].get<std::string>().find("01-01-2024 – 31-12-2024"), std::string::npos);
    // rfind with position 0 tests whether the text begins with this; what follows in the pane is
    // left open.
    EXPECT_EQ(d["intern"]["sub"].get<std::string>().rfind("Intern project (geen klant)", 0), 0u);
    EXPECT_EQ(d["intern"]["meters"], 0);
    EXPECT_EQ(d["intern"]["geenBudget"].get<std::string>().rfind("Dit project heeft (nog) geen budget.", 0), 0u);
    EXPECT_EQ(d["intern"]["titel"], "Intern <b>IT</b>");
    EXPECT_EQ(d["oud"]["marker"], false);
    // The pane shows the same sign as the list for a budget of 0.
    EXPECT_EQ(d["nul"]["pct"], "∞");
    EXPECT_EQ(d["eenMaand"]["grafiek"], false) << "one month without amount budget draws no chart";
    // Nul has a single month too. Its budget of 0 counts as a budget, so there is a line to draw
    // against; in the data null means no budget.
    EXPECT_EQ(d["nul"]["grafiek"], true) << "one month with an amount budget does";
    // Unlinking uses the same command as linking, with null as the project. The 6 is the id of f5,
    // the sixth document DATA makes on the new database; adding or moving a document there changes
    // it.
    EXPECT_EQ(d["los"]["args"], (SJson{{"project", nullptr}, {"documenten", {6}}, {"uitgaven", SJson::array()}}));
    EXPECT_EQ(d["los"]["toast"], "Document losgemaakt van het project");
    EXPECT_EQ(d["los"]["leeg"].get<std::string>().rfind("Er hangt nog niets aan dit project.", 0), 0u);
    // No question came up and no request was sent. The project list had a focused row at that
    // moment, so a key handler that ignored the search field would have shown itself here.
    EXPECT_EQ(d["deleteInZoek"], (SJson{{"vraag", false}, {"weg", 0}})) << "Delete in the search field deletes nothing";
    // The counts are the links of Verbouwing in DATA: f1 and f2 as invoices, o1 as quote. The
    // linked expense isn't mentioned in the question.
    EXPECT_EQ(d["vraag"], "Het project “Verbouwing” verwijderen? Er hangen 2 facturen en 1 offertes aan: die blijven bestaan, zonder project. "
                          "De onderdelen en het budget gaan mee; dit kan niet ongedaan worden.");
    EXPECT_EQ(d["weg"]["toast"], "Project verwijderd");
    // Read after the reload: 5 projects less the deleted one.
    EXPECT_EQ(d["weg"]["rijen"], 4);
}

// Walks through the project dialog and then the link dialog on one page. The first step makes two
// new projects, the second opens an existing one so that it can be pictured, and the last changes
// its customer and parts and goes on to linking. The order matters: the last step finds the dialog
// open as the second step left it.
TEST_F(ProjectenScherm, ProjectDialoogEnKoppelDialoog) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({DATA + TONEN + R"(
const pd = () => dlg().querySelector('.pj-pd');
const rijen = () => [...pd().querySelectorAll('.pj-delentabel tbody tr')];
const veldIn = (rij, k) => rij.querySelector('[data-deel="' + k + '"]');
const opslaan = async () => { const n = vragen('project_bewaar').length; klik(dlg().querySelector('.pj-opslaan')); await wachtTotRustig(); return vragen('project_bewaar').length > n ? vragen('project_bewaar').pop()[1] : null; };
const uit = { offerteNr: window.offerteNr };
// With the filter "Over budget" stored, a new internal project: it starts on the workstation's today.
klik('#projFilter [data-filter=over]');
window.currentKlant = null;
klokOp('2025-06-16T10:00:00');
klik('#projNieuw');
await wacht(() => dlg() && pd());
await wachtTotRustig();
uit.intern = { klant: sp(pd().querySelector('.pj-klantknop').textContent), vink: pd().querySelector('[name=standaardVanKlant]').disabled,
  rijen: rijen().length, deel: veldIn(rijen()[0], 'naam').value, start: pd().querySelector('[name=startDatum]').value, focus: document.activeElement.name };
typ(pd().querySelector('[name=naam]'), '  Nieuw intern ');
uit.internArgs = await opslaan();
klokTerug();
uit.internNa = { toast: toastTekst(), filter: localStorage.getItem('proj.filter'), open: !!Dialoog.boven(), focus: g().byKey(g().focusedKey).Naam };
// A new project while a customer is selected: it belongs to that customer; the quote's proposals
// replace the empty row, a second time they are appended.
window.currentKlant = { KlantID: ids.a, Bedrijfsnaam: 'Bouwbedrijf <i>Jansen</i>' };
toets(document.body, 'n', { ctrlKey: true });
await wacht(() => dlg() && pd());
await wachtTotRustig();
uit.klant = { klant: sp(pd().querySelector('.pj-klantknop').textContent), vink: pd().querySelector('[name=standaardVanKlant]').disabled,
  offertes: [...pd().querySelectorAll('.pj-offerte option')].map(o => sp(o.textContent)) };
typ(pd().querySelector('[name=naam]'), 'Keuken');
kies(pd().querySelector('.pj-offerte'), String(ids.o1));
await wacht(() => vragen('project_uit_offerte').length === 1);
await wachtTotRustig();
uit.eerste = rijen().map(r => [veldIn(r, 'naam').value, veldIn(r, 'budgetBedrag').value]);
uit.offerteToast = toastTekst();
kies(pd().querySelector('.pj-offerte'), String(ids.o1));
await wacht(() => vragen('project_uit_offerte').length === 2);
await wachtTotRustig();
uit.tweede = rijen().map(r => [veldIn(r, 'naam').value, veldIn(r, 'budgetBedrag').value]);
// Kinds: a cost centre clears turnover, hours and quantity; a product clears the cost budget.
typ(veldIn(rijen()[0], 'budgetKosten'), '200');
typ(veldIn(rijen()[0], 'budgetUren'), '12');
typ(veldIn(rijen()[0], 'budgetAantal'), '7');
uit.voorKostenplaats = ['budgetBedrag', 'budgetUren', 'budgetAantal', 'budgetKosten'].map(k => veldIn(rijen()[0], k).value);
kies(veldIn(rijen()[0], 'soort'), 'kostenplaats');
await wachtTotRustig();
const r0 = rijen()[0];
uit.kostenplaats = { bedrag: veldIn(r0, 'budgetBedrag').value, uren: veldIn(r0, 'budgetUren').value, aantal: veldIn(r0, 'budgetAantal').value, kosten: veldIn(r0, 'budgetKosten').value,
  bedragUit: veldIn(r0, 'budgetBedrag').disabled, focus: document.activeElement === veldIn(r0, 'ref') };
typ(veldIn(rijen()[1], 'budgetKosten'), '300');
kies(veldIn(rijen()[1], 'soort'), 'product');
await wachtTotRustig();
uit.product = { kosten: veldIn(rijen()[1], 'budgetKosten').value, bedrag: veldIn(rijen()[1], 'budgetBedrag').value };
kies(veldIn(rijen()[0], 'soort'), 'alles');
kies(veldIn(rijen()[1], 'soort'), 'alles');
await wachtTotRustig();
// -5 blocks saving; 150 is sent and stored as 100.
typ(veldIn(rijen()[0], 'budgetBedrag'), '-5');
uit.rood = veldIn(rijen()[0], 'budgetBedrag').classList.contains('pj-rood');
uit.min5 = { args: await opslaan(), fout: sp(dlg().querySelector('.dlg-fout').textContent) };
typ(veldIn(rijen()[0], 'budgetBedrag'), '1.250,50');
typ(veldIn(rijen()[0], 'waarschuwingPct'), '150');
uit.args = await opslaan();
const nieuw = vragen('projecten').length && g().focusedKey;
uit.opgeslagen = (await api('project_detail', { id: nieuw })).onderdelen.map(o => [o.naam, o.budgetBedrag, o.waarschuwingPct]);
return uit;)",
                    R"(
// An existing project: another customer clears location and default flag; removing every part
// sends an empty list.
g().setFocus(ids.p1, true);
g().scroll.focus();
toets(g().scroll, 'F2');
await wacht(() => dlg() && dlg().querySelector('.pj-pd'));
await wachtTotRustig();
return { locatie: (await api('project_detail', { id: ids.p1 })).project.locatieId === ids.la && ids.la > 0 };)",
                    "@schermafdruk " + afdruk("projectdialoog.png") + " 1500x900",
                    R"(
const pd = () => dlg().querySelector('.pj-pd');
const rijen = () => [...pd().querySelectorAll('.pj-delentabel tbody tr')];
const uit = {};
Offertes.kiesKlant = async () => ({ KlantID: ids.b, Bedrijfsnaam: 'Schilder Smit' });
uit.sub = sp(dlg().querySelector('.dlg-sub').textContent);
klik(pd().querySelector('[name=standaardVanKlant]'));
uit.vinkAan = pd().querySelector('[name=standaardVanKlant]').checked;
klik(pd().querySelector('.pj-klantknop'));
await wacht(() => sp(pd().querySelector('.pj-klantknop').textContent) === 'Schilder Smit');
await wachtTotRustig();
uit.vinkNa = pd().querySelector('[name=standaardVanKlant]').checked;
while (rijen().length) { klik(rijen()[0].querySelector('.pj-deelweg')); await wachtTotRustig(); }
// Escape on a changed dialog asks first; "Terug" stays.
toets(dlg(), 'Escape');
await wacht(() => dlg() && dlg().querySelector('.bevestig-tekst'));
uit.vraag = sp(dlg().querySelector('.bevestig-tekst').textContent);
klik(dlg().querySelector('.nee'));
await wachtTotRustig();
uit.nogOpen = !!pd();
const n = vragen('project_bewaar').length;
toets(pd().querySelector('[name=naam]'), 'F6');
await wacht(() => vragen('project_bewaar').length > n);
await wachtTotRustig();
const a = vragen('project_bewaar').pop()[1];
uit.bewaard = { klantId: a.klantId === ids.b, locatieId: a.locatieId, standaard: a.standaardVanKlant, onderdelen: a.onderdelen, toast: toastTekst() };
// The link dialog of an internal project: only expenses, at most 300; a tick searched away
// is still linked.
for (let i = 1; i <= 305; ++i) await uitgave('Bon ' + i, '2024-05-01', i);
g().setFocus(ids.p2, true);
klik('#projKoppel');
await wacht(() => dlg() && dlg().querySelector('.pj-klijst'));
await wachtTotRustig();
const kd = () => dlg().querySelector('.pj-klijst');
uit.koppel = { titel: sp(dlg().querySelector('.dlg-titel').textContent), intern: !!kd().querySelector('.pj-kintern'), rijen: kd().querySelectorAll('.pj-krij').length,
  knop: dlg().querySelector('.pj-koppelen').disabled };
const eerste = kd().querySelector('.pj-krij');
const sleutel = eerste.dataset.sleutel;
klik(eerste.querySelector('input'));
typ(dlg().querySelector('.pj-kzoek'), 'bestaat niet');
await wacht(() => kd().querySelectorAll('.pj-krij').length === 0);
uit.koppel.tel = sp(dlg().querySelector('.pj-ktel').textContent);
klik(dlg().querySelector('.pj-koppelen'));
await wacht(() => !Dialoog.boven());
await wachtTotRustig();
const k = vragen('project_koppelen').pop()[1];
uit.koppel.args = { project: k.project === ids.p2, documenten: k.documenten, uitgaven: k.uitgaven.map(x => 'u' + x), sleutel };
uit.koppel.toast = toastTekst();
uit.koppel.detail = alle('#projDetail .pj-uitgaven tbody tr').length;
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Four steps and the leading value. Index 1 is the new projects, 2 the opened project, 3 the
    // screenshot and 4 the changes and the links.
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["intern"]["klant"], "Intern (geen klant)");
    // vink holds the disabled state of the box, so true means that it can't be ticked. With a
    // customer, further down, it is false.
    EXPECT_EQ(a["intern"]["vink"], true) << "no default-project box without customer";
    EXPECT_EQ(a["intern"]["deel"], "Hele project");
    EXPECT_EQ(a["intern"]["focus"], "naam");
    // The step sets the page's clock to 16 June 2025 before it opens the dialog and puts it back
    // after saving, so the date is fixed whatever day the test runs.
    EXPECT_EQ(a["intern"]["start"], "2025-06-16") << "a new project starts on the workstation's today";
    EXPECT_EQ(a["internArgs"]["startDatum"], "2025-06-16");
    // The dialog starts with one row named Hele project, but without any budget it says nothing.
    // Sending it would store a part the user never filled in.
    EXPECT_EQ(a["internArgs"]["onderdelen"], SJson::array()) << "the empty initial row is not sent";
    // Typed with spaces around it; they are gone from the request.
    EXPECT_EQ(a["internArgs"]["naam"], "Nieuw intern");
    EXPECT_TRUE(a["internArgs"]["klantId"].is_null());
    EXPECT_EQ(a["internNa"]["toast"], "Project toegevoegd");
    // The new project has no budget and so can't be over it. Under the stored filter it would
    // vanish right after saving; with Alle it is in view and can get the focus, as the next check
    // shows.
    EXPECT_EQ(a["internNa"]["filter"], "alle") << "a new project under the filter Over budget switches to Alle";
    EXPECT_EQ(a["internNa"]["focus"], "Nieuw intern");
    EXPECT_EQ(a["klant"]["klant"], "Bouwbedrijf <i>Jansen</i>") << "the selected customer's project";
    EXPECT_EQ(a["klant"]["vink"], false);
    // The list begins with a prompt that isn't a quote, followed by the one quote of this
    // customer. Its number comes from the reply, since it contains the year.
    EXPECT_EQ(a["klant"]["offertes"], (SJson{"Budget uit offerte…", "Offerte " + a["offerteNr"].get<std::string>() + " · 05-01-2024 · € 1.500,00"}));
    // The quote has a single line of 1,500, which gives one part with that amount. The untouched
    // first row disappears, as it would otherwise stay as an empty part above it.
    EXPECT_EQ(a["eerste"], SJson::parse(R"([["Hele project", "1500"]])")) << "the proposals replace the empty row";
    // Now the table holds a filled row, so nothing is replaced. Choosing the same quote twice
    // therefore doubles the budget; equal parts are not merged.
    EXPECT_EQ(a["tweede"], SJson::parse(R"([["Hele project", "1500"], ["Hele project", "1500"]])")) << "a second time they are appended";
    EXPECT_EQ(a["offerteToast"], "Budget overgenomen uit de offerte: kijk de onderdelen na");
    // The state just before the kind changes: amount, hours, quantity and costs are all filled.
    // Without this check, the empty fields that follow could mean that the typing had failed.
    EXPECT_EQ(a["voorKostenplaats"], (SJson{"1500", "12", "7", "200"}));
    // A cost centre has costs alone, so 200 stays while amount, hours and quantity are emptied and
    // the amount field is disabled. The focus moves to the field where the cost centre is chosen,
    // the next thing the user has to fill in.
    EXPECT_EQ(a["kostenplaats"], (SJson{{"aantal", ""}, {"bedrag", ""}, {"bedragUit", true}, {"focus", true}, {"kosten", "200"}, {"uren", ""}}));
    // The reverse for a product: the 300 for costs is dropped and the 1,500 stays.
    EXPECT_EQ(a["product"], (SJson{{"bedrag", "1500"}, {"kosten", ""}}));
    EXPECT_EQ(a["rood"], true);
    // opslaan gives null when no project_bewaar request was added, so null proves that the dialog
    // stopped the save itself. The field had already turned red while typing, and the message
    // names the part it belongs to.
    EXPECT_TRUE(a["min5"]["args"].is_null()) << "-5 is not sent";
    EXPECT_EQ(a["min5"]["fout"], "Onderdeel “Hele project”: een getal klopt niet.");
    ASSERT_EQ(a["args"]["onderdelen"].size(), 2u) << a["args"];
    // Typed as 1.250,50 and sent as a number: the point separates thousands and the comma
    // decimals.
    EXPECT_EQ(a["args"]["onderdelen"][0]["budgetBedrag"], 1250.5);
    // The costs survived the change to cost centre and back to the whole project, as that kind
    // allows them. The fields emptied on the way don't come back, which is why the amount was
    // typed again.
    EXPECT_EQ(a["args"]["onderdelen"][0]["budgetKosten"], 200);
    EXPECT_EQ(a["args"]["onderdelen"][0]["waarschuwingPct"], 150) << "sent as typed";
    // Read back through project_detail: a warning level of 150 is limited to 100 at the program's
    // side, not by the dialog. The second part was left alone and has the usual 80.
    EXPECT_EQ(a["opgeslagen"], SJson::parse(R"([["Hele project", 1250.5, 100], ["Hele project", 1500, 80]])")) << "stored as 100";

    // The step also requires that the id is above 0, so a missing location can't pass as equal.
    // Without this starting point, the null location after the change of customer would prove
    // nothing.
    EXPECT_EQ(r.waarden[2]["locatie"], true) << "the edited project has a location before the customer changes";
    const SJson& b = r.waarden[4];
    EXPECT_EQ(b["sub"], "2024/01 · Verbouwing");
    EXPECT_EQ(b["vinkAan"], true);
    // The box was ticked just before, see the check above, so it is the change of customer that
    // clears it. A default project belongs to one customer and the tick was meant for the previous
    // one.
    EXPECT_EQ(b["vinkNa"], false) << "another customer clears the default flag";
    EXPECT_EQ(b["vraag"], "De wijzigingen in “2024/01 · Verbouwing” zijn nog niet opgeslagen. Wijzigingen weggooien?");
    // The question was answered with the button that goes back, so the dialog and its changes are
    // still there for the save with F6 that follows.
    EXPECT_EQ(b["nogOpen"], true);
    // klantId is true because the step compares the sent id with that of Schilder Smit. The
    // location belonged to the previous customer and goes out as null. The empty list of parts is
    // sent as such: leaving it out wouldn't tell the program that the parts were removed.
    EXPECT_EQ(b["bewaard"], (SJson{{"klantId", true}, {"locatieId", nullptr}, {"onderdelen", SJson::array()}, {"standaard", false}, {"toast", "Project opgeslagen"}}));
    const SJson& k = b["koppel"];
    EXPECT_EQ(k["titel"], "Koppelen aan Intern <b>IT</b>");
    EXPECT_EQ(k["intern"], true) << "an internal project lists only expenses";
    // The step makes 305 expenses on top of the one in DATA, so there are more than fit and the
    // limit is what sets this number.
    EXPECT_EQ(k["rijen"], 300) << "at most 300 expenses";
    // knop is the disabled state of the button, read before the first tick.
    EXPECT_EQ(k["knop"], true) << "nothing ticked, nothing to link";
    // Counted while the search shows no row at all: the ticks are kept apart from the rows on
    // screen.
    EXPECT_EQ(k["tel"], "1 gekozen");
    EXPECT_EQ(k["args"]["documenten"], SJson::array());
    // A row's key is the letter u followed by the expense's id, while the request carries bare
    // ids. The step puts the u back in front of each, so that both sides can be compared.
    EXPECT_EQ(k["args"]["uitgaven"], SJson{k["args"]["sleutel"]}) << "a tick searched away is still linked";
    EXPECT_EQ(k["toast"], "Gekoppeld: 0 documenten en 1 uitgaven");
    // The pane was loaded again after linking: this project had nothing linked before, and now it
    // shows the one expense.
    EXPECT_EQ(k["detail"], 1);
}

// Nieuw project with the customer taken away (the "✕") and the customer button clicked: the
// shell's picker opens with the dialog's title, line and button, and no script error comes; a
// customer typed and taken with Enter is the project's. A fresh Nieuw project, internal from
// the start, chooses one the same way.
TEST_F(ProjectenScherm, KlantWeghalenEnWeerKiezen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Used after each opening of the picker. It waits for the first customer row, because text
    // typed earlier would have nothing to search. The type of the focused element is returned
    // since the next step types into whatever has the focus.
    const std::string KIEZER = R"(
await wacht(() => q('dialog.kk-wrap .kk-rij'));
await wachtTotRustig();
return { titel: Dialoog.boven().titel.textContent, sub: q('dialog.kk-wrap .dlg-sub').textContent, knop: q('dialog.kk-wrap .ja').textContent,
  focus: document.activeElement.type, fouten: window.__fouten };)";
    // Used after each choice. Waiting for the picker to go comes first, as the button gets its new
    // text through that choice. The errors collected so far and the presence of a crash dialog are
    // returned along with it, so a choice that works but throws still fails the test.
    const std::string GEKOZEN = R"(
await wacht(() => !q('dialog.kk-wrap'));
await wachtTotRustig();
return { klant: sp(q('.pj-projectdlg .pj-klantknop').textContent), intern: !!q('.pj-projectdlg .pj-intern'), kiezer: DocLijst.pickerOpen(),
  fouten: window.__fouten, rapport: !!q('dialog.crash-dlg') };)";
    // Both listeners are set before the dialog opens: one catches ordinary script errors, the
    // other rejected promises, which the first doesn't see. The list is on window, so the later
    // steps read the same one. The customer's name is read before and after the ✕ to show that it
    // was really taken away.
    std::vector<std::string> stappen{DATA + TONEN + R"(
window.__fouten = [];
window.addEventListener('error', e => window.__fouten.push(String(e.message)));
window.addEventListener('unhandledrejection', e => window.__fouten.push(String(e.reason && e.reason.message || e.reason)));
window.currentKlant = { KlantID: ids.a, Bedrijfsnaam: 'Bouwbedrijf <i>Jansen</i>' };
klik('#projNieuw');
await wacht(() => q('.pj-projectdlg .pj-intern'));
await wachtTotRustig();
const voor = sp(q('.pj-projectdlg .pj-klantknop').textContent);
klik('.pj-projectdlg .pj-intern');
await wachtTotRustig();
const leeg = sp(q('.pj-projectdlg .pj-klantknop').textContent);
klik('.pj-projectdlg .pj-klantknop');
return { voor, leeg };)",
                                     KIEZER, R"(@devtools Input.insertText {"text": "Smit"})"};
    // The number of steps for one key press is up to toets_stappen, so the position of what
    // follows is measured and not written as a number.
    for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(t);
    // The index of the first GEKOZEN. Counted from here, the screenshot is at + 1, the second
    // dialog at + 2 and its picker at + 3; a step put in between moves these.
    const std::size_t eerste = stappen.size();
    stappen.push_back(GEKOZEN);
    stappen.push_back("@schermafdruk " + afdruk("project_klant_gekozen.png") + " 1500x900");
    // The first dialog has changes, so cancelling asks for confirmation and the step answers it.
    // currentKlant is set to null before the next click, otherwise the new project would start
    // with the selected customer and not as an internal one.
    stappen.push_back(R"(
klik('.pj-projectdlg .pj-annuleer');
await wacht(() => q('dialog.bevestig .ja'));
klik('dialog.bevestig .ja');
await wacht(() => !q('.pj-projectdlg'));
window.currentKlant = null;
klik('#projNieuw');
await wacht(() => q('.pj-projectdlg .pj-klantknop'));
await wachtTotRustig();
const leeg = sp(q('.pj-projectdlg .pj-klantknop').textContent);
klik('.pj-projectdlg .pj-klantknop');
return { leeg };)");
    stappen.push_back(KIEZER);
    stappen.push_back(R"(@devtools Input.insertText {"text": "Jansen"})");
    for (auto& t : vz::toets::toets_stappen("Enter", 13)) stappen.push_back(t);
    stappen.push_back(GEKOZEN);
    auto r = draai(stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // Has to hold before w is used, since w reads by position without a check of its own.
    ASSERT_EQ(r.waarden.size(), stappen.size() + 1) << r.run.uit;
    // Turns the index of a step into that of its value, past the leading value that belongs to no
    // step.
    auto w = [&](std::size_t i) { return r.waarden[i + 1]; };
    EXPECT_EQ(w(0), (SJson{{"voor", "Bouwbedrijf <i>Jansen</i>"}, {"leeg", "Intern (geen klant)"}}));
    // The expected state of the picker, the same for both ways of reaching it: after a customer
    // was removed and from a project that began without one.
    const SJson kiezer{{"titel", "Klant van het project"}, {"sub", "Voor welke klant is dit project?"}, {"knop", "Kiezen"},
                       {"focus", "search"}, {"fouten", SJson::array()}};
    EXPECT_EQ(w(1), kiezer);
    // intern tells whether the ✕ button is there; it comes back together with the customer. Smit
    // alone was typed, and Enter took the row that was found.
    EXPECT_EQ(w(eerste), (SJson{{"klant", "Schilder Smit"}, {"intern", true}, {"kiezer", false}, {"fouten", SJson::array()}, {"rapport", false}}));
    EXPECT_EQ(w(eerste + 2), (SJson{{"leeg", "Intern (geen klant)"}}));
    EXPECT_EQ(w(eerste + 3), kiezer);
    // The last step is the second GEKOZEN. The typed name Jansen stands between tags in the
    // customer's name, and the search finds it there all the same.
    EXPECT_EQ(r.waarden.back(), (SJson{{"klant", "Bouwbedrijf <i>Jansen</i>"}, {"intern", true}, {"kiezer", false}, {"fouten", SJson::array()}, {"rapport", false}}));
}

// Tests the overview twice: first as HTML, where its structure can be examined, then as the PDF
// that Ctrl+P makes, where its text is read back.
TEST_F(ProjectenScherm, OverzichtAlsPdf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    // The page is parsed by DOMParser, which runs no scripts, so looking for markup in it can't
    // set anything off. The step waits for a third project_detail request for this project: the
    // first comes from opening the detail, the second from the step's own call and the third from
    // Ctrl+P. After that the button is enabled again once the PDF is done.
    auto r = draai({DATA + TONEN + R"(
await detail('Verbouwing');
const det = await api('project_detail', { id: ids.p1 });
const o = Projecten.overzichtHtml(det);
const pagina = new DOMParser().parseFromString(o.html, 'text/html');
const uit = {
  naam: Projecten.bestandsnaam({ code: '2024/01', naam: 'A: B' }) + '.pdf', eigen: o.naam,
  csp: pagina.querySelector('meta[http-equiv="Content-Security-Policy"]').content, taal: pagina.documentElement.lang,
  markup: !!pagina.querySelector('body script') || [...pagina.querySelectorAll('i, b')].some(x => ['Jansen', 'huur'].includes(x.textContent)),
  knoppen: pagina.querySelectorAll('button, [data-los], [data-doc]').length, vandaag: det.vandaag,
};
toets(document.body, 'p', { ctrlKey: true });
await wacht(() => vragen('project_detail').filter(v => v[1].id === ids.p1).length >= 3);
await wachtTotRustig();
await wacht(() => !q('#projPdf').disabled);
uit.status = q('#status').textContent;
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    // Characters that can't be in a file name become a hyphen: the slash in 2024/01 and the colon
    // after A. The space after the colon stays.
    EXPECT_EQ(a["naam"], "Project 2024-01 A- B.pdf");
    EXPECT_EQ(a["eigen"], "Project 2024-01 Verbouwing");
    // The overview may use its own inline styles and nothing else: no scripts, and no images or
    // fonts from elsewhere.
    EXPECT_EQ(a["csp"], "default-src 'none'; style-src 'unsafe-inline'");
    EXPECT_EQ(a["taal"], "nl");
    EXPECT_EQ(a["markup"], false) << "names, titles and notes are text in the overview";
    EXPECT_EQ(a["knoppen"], 0) << "no buttons, unlink buttons or clickable rows on paper";
    EXPECT_EQ(a["status"], "");

    const auto pdfs = geopend();
    // One key press opens one PDF. ASSERT, because the first element is used right after this.
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_NE(pdfs[0].find("Project 2024-01 Verbouwing"), std::string::npos) << pdfs[0];
    // The path is quoted for the shell because the file name contains spaces; the hyphen at the
    // end sends the text to standard output, where it can be captured.
    const std::string tekst = vz::test::opdracht_uitvoer("pdftotext -layout '" + pdfs[0] + "' -");
    // "Stand per" is the program's today, as the reply gives it.
    const std::string vandaag = a["vandaag"].get<std::string>();
    // Makes sure of the form yyyy-mm-dd before the pieces are cut out by position. A reply of
    // 2025-06-16 gives "Stand per 16-06-2025".
    ASSERT_TRUE(std::regex_match(vandaag, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) << vandaag;
    const std::string stand = "Stand per " + vandaag.substr(8, 2) + "-" + vandaag.substr(5, 2) + "-" + vandaag.substr(0, 4);
    EXPECT_NE(tekst.find(stand), std::string::npos) << stand << "\n" << tekst;
    // The result is 1,200 turnover less 100 costs = 1,100, and 200 is the turnover above the
    // budget of 1,000. The names with tags must be readable as typed, on paper too.
    for (const char* s : {"Projectoverzicht", "Verbouwing", "Bouwbedrijf <i>Jansen</i>", "Omzet", "€ 1.200,00", "€ 200,00 te veel",
                          "Kosten", "Resultaat", "€ 1.100,00", "Container <b>huur</b>", "Let op: <script>x</script>", "Pagina 1 van 1"})
        EXPECT_NE(tekst.find(s), std::string::npos) << s << "\n" << tekst;
    // Makes a picture of the first page for a person to look at; nothing is checked on it.
    vz::test::opdracht_uitvoer("pdftoppm -png -r 60 -f 1 -l 1 '" + pdfs[0] + "' '" + afdruk("projectoverzicht") + "'");
}

TEST_F(ProjectenScherm, EngelsScherm) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // Set before draai, so the window is already in English when the first step loads the list.
    taal("en");
    auto r = draai({DATA + TONEN + R"(
await detail('Verbouwing');
return { filters: alle('#projFilter button').map(b => sp(b.textContent)), kop: alle('#gridProj th').map(th => sp(th.textContent)),
  intern: rijVan('Intern <b>IT</b>').Klant, meters: alle('#projDetail .pj-meter').map(m => sp(m.textContent).replace(/\s+/g, ' ').trim()),
  looptijd: sp(q('#projDetail .pj-looptijd').textContent), labels: alle('#projDetail .pj-g-label').map(x => x.textContent),
  leeg: Projecten.leesGetal('1.234'), komma: Projecten.leesGetal('1,234'), beide: Projecten.leesGetal('1,234.56') };)",
                    "@schermafdruk " + afdruk("projecten_en.png") + " 1500x900"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["filters"], (SJson{"Ongoing 4", "Attention 2", "Over budget 2", "Completed 1", "Cancelled 0", "All 5"}));
    EXPECT_EQ(a["intern"], "(internal)");
    // The words change with the language but the amounts don't: they keep the point for thousands
    // and the comma for decimals.
    EXPECT_EQ(a["meters"][0], "Revenue € 1.200,00 of € 1.000,00 120 %€ 200,00 over");
    EXPECT_EQ(a["looptijd"], "Term100 % passed");
    EXPECT_EQ(a["labels"], (SJson{"Jan 24", "Feb 24"}));
    // Reading does follow the language, unlike the amounts shown above. The same text 1.234 gives
    // 1234 on a Dutch screen, as GetallenLezen checks, so the two tests belong together.
    EXPECT_EQ(a["leeg"], 1.234) << "an English screen reads the point as decimals";
    EXPECT_EQ(a["komma"], 1234);
    // With both signs present the last one marks the decimals, so this reads the same in either
    // language.
    EXPECT_EQ(a["beide"], 1234.56);
}

// Needs no projects, so DATA and TONEN are left out: leesGetal is called directly on the page, on
// a Dutch screen.
TEST_F(ProjectenScherm, GetallenLezen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // JSON has no NaN and would turn it into null, which here means that nothing was filled in.
    // The step therefore returns the text NaN, so that invalid and blank input stay apart.
    auto r = draai({R"(
const gevallen = ['1.234,56', '1,234.56', '1234,5', '1.234', '€ 1.234,50', '80 %', '', '  ', 'abc', '1e5', '-5', '12a'];
return Object.fromEntries(gevallen.map(x => [x, (v => (Number.isNaN(v) ? 'NaN' : v))(Projecten.leesGetal(x))]));)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["1.234,56"], 1234.56);
    // English notation on a Dutch screen: the point comes last and so marks the decimals, and the
    // comma is dropped as a separator of thousands.
    EXPECT_EQ(a["1,234.56"], 1234.56);
    EXPECT_EQ(a["1234,5"], 1234.5);
    EXPECT_EQ(a["1.234"], 1234) << "a Dutch screen reads the point as thousands";
    // The currency sign, the space and the percent sign in the next case are skipped; the rest is
    // read as usual.
    EXPECT_EQ(a["€ 1.234,50"], 1234.5);
    EXPECT_EQ(a["80 %"], 80);
    EXPECT_TRUE(a[""].is_null());
    // Spaces alone count as not filled in, not as an error and not as 0. That difference matters
    // for a budget, where 0 has a meaning of its own.
    EXPECT_TRUE(a["  "].is_null());
    // The text has to be a number as a whole. JavaScript's parseFloat would read 12a as 12, and
    // Number would read 1e5 as 100000; both are refused here.
    for (const char* s : {"abc", "1e5", "12a"}) EXPECT_EQ(a[s], "NaN") << s;
    EXPECT_EQ(a["-5"], -5) << "read as a number; the part editor turns a negative budget into an error";
}

// The project choice field inside the document editor and the expense window: an invoice and an
// expense saved with a chosen project carry it.
TEST_F(ProjectenScherm, ProjectKiezenInFactuurEnUitgave) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The invoice starts without a project and belongs to the customer of Verbouwing. Setting a
    // select's value from a script fires no events, so the step sends input and change itself;
    // without them the editor wouldn't notice the choice. The number of list requests is taken
    // before each save, so that the reload afterwards can be told from earlier ones.
    auto r = draai({DATA + TONEN + R"(
const uit = {};
const f6 = await doc(ids.a, 0, '2024-06-01', [regel('Extra werk', 60)]);
await Projecten.laad();
// The invoice editor.
Factuur.actie({ CardsHandle: f6, FullCardID: '' }, 'bewerk');
await wacht(() => q('#factDlg select[data-k="projectId"]'));
await wachtTotRustig();
const sel = q('#factDlg select[data-k="projectId"]');
uit.factuurVeld = { label: sp(sel.closest('label').firstChild.textContent), groepen: [...sel.querySelectorAll('optgroup')].map(o => o.label),
  eigen: [...sel.querySelectorAll('optgroup')[0].querySelectorAll('option')].map(o => sp(o.textContent)), waarde: sel.value,
  anders: [...sel.querySelectorAll('option')].map(o => sp(o.textContent)).filter(x => x.includes('(')) };
sel.value = String(ids.p1);
sel.dispatchEvent(new Event('input', { bubbles: true }));
sel.dispatchEvent(new Event('change', { bubbles: true }));
const n = vragen('projecten').length;
klik(q('#factDlg [data-a=opslaan]'));
// Saved, the editor shows the document; closing it reloads the list.
await wacht(() => vragen('factuur_opslaan').length && !q('#factDlg select[data-k="projectId"]'));
await wachtTotRustig();
klik(q('#factDlg .x'));
await wacht(() => !q('#factDlg'));
await wacht(() => vragen('projecten').length > n);
await wachtTotRustig();
uit.factuur = (await api('factuur', { cardsHandle: f6 })).kop.ProjectID === ids.p1;
uit.herladen = vragen('projecten').length > n;
// The expense window, opened from the detail: it shows the expense's project; another one is
// saved, and closing the window reloads the list.
await detail('Verbouwing');
klik(q('#projDetail tr[data-uit]'));
await wacht(() => q('#uitgProject'));
await wachtTotRustig();
uit.uitgaveVeld = q('#uitgProject').value === String(ids.p1);
kies('#uitgProject', String(ids.p4));
const m = vragen('projecten').length;
klik('#uitgOpslaan');
await wacht(() => !q('#uitgProject'));
await wacht(() => vragen('projecten').length > m);
await wachtTotRustig();
uit.uitgave = (await api('uitgave', { id: ids.u1 })).uitgave.projectId === ids.p4;
uit.uitgaveWeg = alle('#projDetail .pj-uitgaven tbody tr').length;
uit.naam = Projecten.naam(ids.p1);
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& a = r.waarden[1];
    EXPECT_EQ(a["factuurVeld"]["label"], "Project");
    // The projects of the invoice's own customer come first, then the other open ones, and the
    // closed ones last.
    EXPECT_EQ(a["factuurVeld"]["groepen"], (SJson{"Van deze klant", "Lopend", "Afgerond of geannuleerd"}));
    EXPECT_EQ(a["factuurVeld"]["eigen"], (SJson{"2024/01 · Verbouwing"}));
    // The value for no project, as the invoice was made without one.
    EXPECT_EQ(a["factuurVeld"]["waarde"], "-1");
    // Projects of another customer carry that customer's name in brackets. The internal project
    // isn't in this list because it has no customer to add, and Verbouwing isn't because it is the
    // customer's own. Oud comes last since it is completed.
    EXPECT_EQ(a["factuurVeld"]["anders"], (SJson{"Eén maand (Schilder Smit)", "Nul (Schilder Smit)", "X1 · Oud (Schilder Smit)"}));
    // Read back through the factuur command, so this is what was stored and not what the editor
    // shows.
    EXPECT_EQ(a["factuur"], true) << "the invoice keeps the chosen project";
    EXPECT_EQ(a["herladen"], true) << "closing the editor reloads the list";
    // DATA linked the expense to Verbouwing, and the window was opened from that project's pane.
    // This is checked before another project is chosen.
    EXPECT_EQ(a["uitgaveVeld"], true) << "the window shows the expense's project";
    EXPECT_EQ(a["uitgave"], true) << "the expense keeps the chosen project";
    // The expense now belongs to Nul, so the pane of Verbouwing, still open, has no expense row
    // left.
    EXPECT_EQ(a["uitgaveWeg"], 0) << "the detail is loaded again when the window closes";
    // The short name joins code and name with a space, without the dot that the choice field puts
    // between them.
    EXPECT_EQ(a["naam"], "2024/01 Verbouwing");
}
