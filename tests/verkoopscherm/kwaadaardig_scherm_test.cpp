// Hostile text in every text field: two strings that would run script if any screen put them
// into the page as markup are typed into the fields of a customer, a product, a document with
// its lines, an expense and a cost centre (and stored as the company's texts and as the notes
// of document lines), saved, and then every list, form, preview and dialog that shows them is
// opened. Each must show the text as it was typed and no script may run; the main page's
// policy, read from the page itself, allows no inline script.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "nieuwedbscherm.h"

using vz::toets::SJson;

namespace {

// Every step starts with these: the two strings, filling every free-text field of a part of
// the page, and the check of a shown part (`kijk`).
const std::string HULP = R"(
const KWAAD = ['<img src=x onerror="window.__xss=1">', '"><script>window.__xss=2</script>'];
window.__teller = window.__teller || 0;
const volgende = () => KWAAD[window.__teller++ % 2];
const VRIJ = new Set(['text', 'search', 'tel', 'url']);
// Free-text fields only: numbers, dates, e-mail addresses and postcodes are checked by form.
const vul = (wortel, overslaan = () => false) => {
  let n = 0;
  for (const e of wortel.querySelectorAll('input, textarea')) {
    const type = (e.getAttribute('type') || 'text').toLowerCase();
    if (e.tagName === 'INPUT' && !VRIJ.has(type)) continue;
    if (e.disabled || e.readOnly || e.classList.contains('num') || e.dataset.veld || e.dataset.getal || e.dataset.prijs || overslaan(e)) continue;
    typ(e, volgende()); n++;
  }
  for (const m of wortel.querySelectorAll('rijk-memo')) {
    const box = m.querySelector('.rtekst');
    if (!box || overslaan(m)) continue;
    box.textContent = volgende();
    box.dispatchEvent(new Event('input', { bubbles: true })); n++;
  }
  return n;
};
// What a part of the page shows as text: its text, the values of its fields and the text of
// its rich-text fields; `doc` is the document it lives in (the page or a preview frame).
const tekstVan = wortel => [wortel.innerText || wortel.textContent || '']
  .concat([...wortel.querySelectorAll('input, textarea, select')].map(e => e.value))
  .concat([...wortel.querySelectorAll('option, [title]')].map(e => e.textContent + ' ' + (e.title || ''))).join('\n');
const kijk = (naam, wortel) => {
  wortel = typeof wortel === 'string' ? q(wortel) : wortel;
  if (!wortel) return { naam, fout: 'niet gevonden' };
  const tekst = tekstVan(wortel);
  return { naam, letterlijk: KWAAD.filter(k => tekst.includes(k)).length,
    opmaak: wortel.querySelectorAll('img[src="x"], script:not([src])').length, xss: window.__xss ?? null };
};
)";

// Hands `HULP` to the base so that `KWAAD`, `vul` and `kijk` exist in the steps below. Its `const`
// names are local to the step they start, while `window.__teller` lives on the page, so the turn
// between the two strings carries on where an earlier call left it.
class KwaadaardigScherm : public vz::toets::NieuweDbScherm {
protected:
    KwaadaardigScherm() : NieuweDbScherm(HULP) {}
};

// Typed and saved through the screens (the company's texts and the lines' notes, which no
// screen of these edits, through the bridge).
const std::string INVOEREN = R"(
await wachtOp(() => window.vzKlaar);
const bedrijf = {};
for (const k of ['bedrijfsnaam', 'naam', 'adres', 'adresExtra', 'plaats', 'provincie', 'website', 'emailNaam', 'tenaam']) bedrijf[k] = volgende();
await api('bedrijf_opslaan', Object.assign(bedrijf, { landId: null }));
const uit = {};
// The customer: every free-text field of every tab that has them.
KlantForm.open();
await wachtOp(() => q('.klantform .kf-body input'));
uit.klant = vul(q('.klantform .kf-body'), e => e.dataset.af === 'Postcode');
for (const tab of ['notities', 'gegevens']) {
  q('.klantform .kf-tabs [data-k=' + tab + ']').click();
  await wachtOp(() => q('.klantform .kf-tabs [data-k=' + tab + '].aan'));
  uit.klant += vul(q('.klantform .kf-body'), e => ['BtwNummer', 'BankRekeningNr', 'KvKnummer', 'BurgerServiceNummer'].includes(e.dataset.f));
}
q('.klantform .kf-opslaan').click();
await wachtOp(() => !KlantForm.isOpen(), 15000);
const klant = toObjects(await api('klanten', {}))[0];
// The product.
Producten.open();
await wachtOp(() => q('.pw .pw-body input'));
uit.product = vul(q('.pw .pw-body'));
for (const tab of ['voorraad', 'overig']) {
  q('.pw .pw-tabs [data-k=' + tab + ']').click();
  await wachtOp(() => q('.pw .pw-tabs [data-k=' + tab + '].aan'));
  uit.product += vul(q('.pw .pw-body'));
}
q('.pw .pw-opslaan').click();
await wachtOp(() => !Producten.dialoogOpen(), 15000);
// A quote made in its window: header, intro and closing text and the line.
Factuur.nieuw({ KlantID: klant.KlantID }, 1);
await wachtOp(() => Factuur._staat.ed && q('#factDlg [data-f=omschrijving]'));
uit.document = vul(q('#factDlg .fd-lijf'), e => e.dataset.f === 'productCode' || e.dataset.i !== undefined);
await wachtOp(() => Factuur._staat.ed && Factuur._staat.ed.antwoord);
q('#factDlg [data-a=opslaan]').click();
await wachtOp(() => Factuur._staat.ed === null || (Factuur._staat.ed.meldingFout && Factuur._staat.ed.melding));
if (Factuur._staat.ed) throw new Error('opslaan: ' + Factuur._staat.ed.melding);
const offerte = Factuur._staat.handle;
Factuur.sluit();
// An invoice whose lines carry notes; descriptions and notes are rich text, so the typed text
// goes in as the editor would write it.
const n = await api('factuur_nieuw', { klantId: klant.KlantID, soort: 0 });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false, kenmerk: volgende() },
  regels: [{ tekst: false, herrekenen: true, omschrijving: Rijk.vanTekst(volgende()), aantekening: Rijk.vanTekst(volgende()), hoeveelheid: 1, prijs: 10, pct: 21, korting: 0 },
           { tekst: true, herrekenen: true, omschrijving: Rijk.vanTekst(volgende()), aantekening: '', hoeveelheid: 0, prijs: 0, pct: 21, korting: 0 }] });
await api('factuur_sluit', { cardsHandle: n.cardsHandle });
// A cost centre, and an expense whose line names it.
Uitgaven.kostenplaatsen();
await wachtOp(() => q('#uitgKpCode'));
typ('#uitgKpCode', volgende());
typ('#uitgKpOms', volgende());
q('#uitgKpBewaar').click();
await wachtOp(() => q('#uitgKpLijst2 tr[data-id]') || q('#uitgKpFout').textContent);
uit.kostenplaatsFout = q('#uitgKpFout').textContent;
document.querySelector('.uitg-kp') && [...document.querySelectorAll('.uitg-kp button')].find(b => b.textContent === 'Sluiten').click();
await wachtOp(() => !q('.uitg-kp'));
Uitgaven.nieuw();
await wachtOp(() => q('#uitgTitel'));
// The supplier is chosen from the contacts; amounts are numbers.
uit.uitgave = vul(q('.uitg-venster'), e => e.id === 'uitgLeverancier' || /uitg-(aantal|prijs|incl)/.test(e.className));
typ(q('.uitg-venster .uitg-prijs'), '12,50');
q('#uitgOpslaan').click();
await wachtOp(() => !q('.uitg-venster') || q('#uitgFout').textContent, 15000);
uit.uitgaveFout = q('#uitgFout') ? q('#uitgFout').textContent : '';
)";

// Every place that shows them, one value per step: a list of what each part showed.
const std::string LIJSTEN = R"(
await wachtOp(() => window.vzKlaar);
const uit = [];
toonTab('klanten'); await reloadKlanten();
await wachtOp(() => q('#klanten .grid tbody tr[data-i]'));
uit.push(kijk('klantenlijst', '#klanten .grid tbody'));
toonTab('producten');
await wachtOp(() => q('#producten .grid tbody tr[data-i]'));
uit.push(kijk('productenlijst', '#producten .grid tbody'));
toonTab('offertes'); await Offertes.laad();
await wachtOp(() => q('#offertes .grid tbody tr[data-i]'));
uit.push(kijk('offertelijst', '#offertes .grid tbody'));
toonTab('uitgaven');
await wachtOp(() => q('#uitgaven .grid tbody tr[data-i]'));
uit.push(kijk('uitgavenlijst', '#uitgaven .grid tbody'));
return uit;
)";

// Yields seven parts: three customer tabs, the customer chooser, the product, the expense and the
// cost centres. A dialog is closed, and its closing waited for, before the next one opens, so that
// a selector cannot match one still on its way out. `kiezen` is a promise that is awaited after
// the click on `.nee`; awaiting it before that click would block the step. The expense is measured
// once `#uitgTitel` has a value, because a form that is open but not yet filled would show none of
// the typed text.
const std::string FORMULIEREN = R"(
await wachtOp(() => window.vzKlaar);
const uit = [];
const klant = toObjects(await api('klanten', {}))[0];
KlantForm.open(klant.KlantID);
await wachtOp(() => q('.klantform .kf-tabs button') && q('.klantform .kf-zij .doos'));
for (const tab of ['algemeen', 'notities', 'gegevens']) {
  q('.klantform .kf-tabs [data-k=' + tab + ']').click();
  await wachtOp(() => q('.klantform .kf-tabs [data-k=' + tab + '].aan'));
  uit.push(kijk('klant ' + tab, '.klantform'));
}
q('.klantform .kf-annuleer').click();
await wachtOp(() => !KlantForm.isOpen());
const kiezen = DocLijst.kiesKlant(null, { titel: 'Klant' });
await wachtOp(() => q('.kk-wrap .kk-rij'));
uit.push(kijk('klantkiezer', '.kk-wrap'));
q('.kk-wrap .nee').click();
await kiezen;
const product = toObjects(await api('producten', {}))[0];
Producten.open(product.ProductID ?? product.ID ?? product.id);
await wachtOp(() => q('.pw .pw-body input'));
uit.push(kijk('product', '.pw'));
q('.pw .pw-annuleer').click();
await wachtOp(() => !Producten.dialoogOpen());
const uitgave = toObjects(await api('uitgaven', {}))[0];
Uitgaven.open(uitgave.ID ?? uitgave.Id ?? uitgave.id);
await wachtOp(() => q('#uitgTitel') && q('#uitgTitel').value);
uit.push(kijk('uitgave', '.uitg-venster'));
q('#uitgSluiten').click();
await wachtOp(() => !q('.uitg-venster'));
Uitgaven.kostenplaatsen();
await wachtOp(() => q('#uitgKpLijst2 tr[data-id]'));
uit.push(kijk('kostenplaatsen', '.uitg-kp'));
[...document.querySelectorAll('.uitg-kp button')].find(b => b.textContent === 'Sluiten').click();
await wachtOp(() => !q('.uitg-kp'));
return uit;
)";

// Yields six parts and needs `FACTUUR`, which the test declares in front of it. The preview lives
// in a frame with its own document and window: `kijk` therefore gets the frame's body instead of a
// selector, and since `kijk` reads `__xss` from the main window, the frame's own flag is added as
// `frameXss`. The wait for more than 20 characters of text keeps an empty frame from being
// measured. The quote is kept in `offerte`, because the instalments dialog at the end opens on it
// again.
const std::string DOCUMENTEN = R"(
await wachtOp(() => window.vzKlaar);
const uit = [];
const lijst = toObjects(await api('offertes', {}));
const offerte = lijst[0];
await Factuur.open(offerte);
await wachtOp(() => q('#factDlg .fd-regels'));
uit.push(kijk('offerte', '#factDlg'));
Factuur.bewerk();
await wachtOp(() => Factuur._staat.ed && Factuur._staat.ed.antwoord);
uit.push(kijk('offerte bewerken', '#factDlg'));
Factuur.sluit();
await wachtOp(() => !Factuur.isOpen());
await Factuur.open({ CardsHandle: FACTUUR, FullCardID: '' });
await wachtOp(() => q('#factDlg .fd-notitie'));
uit.push(kijk('factuur met notities', '#factDlg'));
Factuur.actie({ CardsHandle: FACTUUR, FullCardID: '' }, 'voorbeeld');
await wachtOp(() => Voorbeeld.staat() && Voorbeeld.staat().geladen && q('#vbFrame').contentDocument.body.innerText.length > 20);
const blad = q('#vbFrame').contentDocument;
uit.push(Object.assign(kijk('voorbeeld', blad.body), { frameXss: q('#vbFrame').contentWindow.__xss ?? null }));
q('#vbDlg [data-a=terug]').click();
await wachtOp(() => !Voorbeeld.staat().open);
Factuur.sluit();
await wachtOp(() => !Factuur.isOpen());
Reeks.open({ soorten: ['factuur', 'offerte'] });
await wachtOp(() => q('.rk-tabel tbody tr'));
uit.push(kijk('reeks', '.rk-tabel'));
q('dialog.reeks-wrap > .x').click();
await wachtOp(() => !Reeks.isOpen());
await Termijnen.open(offerte);
await wachtOp(() => Termijnen.isOpen());
uit.push(kijk('termijnen', 'dialog.termdlg-venster'));
return uit;
)";

// The policy the main page was served with.
const std::string BELEID = R"(
const kop = (await fetch(location.href)).headers.get('content-security-policy') || '';
const script = kop.split(';').map(d => d.trim()).find(d => d.startsWith('script-src')) || '';
return { script, xss: window.__xss ?? null };
)";

}  // namespace

// The steps build on one another in one page: the first fills the file, the next three read it
// back, and the last reads the policy. An empty list would leave the later waits for a row without
// an end condition, so the entry step has to stay first.
TEST_F(KwaadaardigScherm, VreemdeTekstBlijftTekstInElkeLijstFormulierVoorbeeldEnDialoog) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // `INVOEREN` has no `return` of its own, so it is added here together with the invoice's
    // handle. That handle is in `n`, a `const` of the first step, and reaches the fourth step by
    // way of `window`; a page reload in between would lose it. `BELEID` comes last so that its
    // reading of `__xss` also covers what the dialogs before it set off.
    auto r = draai({INVOEREN + "window.FACTUUR = n.cardsHandle; return uit;", LIJSTEN, FORMULIEREN,
                    "const FACTUUR = window.FACTUUR;" + DOCUMENTEN, BELEID});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    // One value per step, in the order given. It is an ASSERT because the indexes 0 to 4 below
    // rely on it.
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& in = r.waarden[0];
    // Every form took the strings in all its free-text fields and saved them.
    EXPECT_GE(in["klant"].get<int>(), 10) << in;
    // The sum over the tab the product opens on and the tabs `voorraad` and `overig`. It is a
    // lower bound, so added fields do not break it, while a selector that no longer matches any
    // field pulls the count down and shows that too little was typed.
    EXPECT_GE(in["product"].get<int>(), 8) << in;
    // Fields with a `data-i` and the product code are left out of this count; rich-text fields are
    // in it.
    EXPECT_GE(in["document"].get<int>(), 6) << in;
    // The price of 12,50 is typed separately after the count, so it does not add to it.
    EXPECT_GE(in["uitgave"].get<int>(), 3) << in;
    // The wait in the step ends on a saved row or on an error text, so the empty text is what
    // tells the two apart.
    EXPECT_EQ(in["kostenplaatsFout"], "") << in;
    // Empty as well when the window has closed and `#uitgFout` is gone with it, which is how a
    // successful save ends.
    EXPECT_EQ(in["uitgaveFout"], "") << in;
    // Counts the parts seen, because the loop below would pass without a single check if a step
    // returned an empty list.
    int getoond = 0;
    // Steps 0 and 4 return a single object of another shape and are checked apart.
    for (int stap = 1; stap <= 3; ++stap) {
        for (const SJson& deel : r.waarden[stap]) {
            ++getoond;
            SCOPED_TRACE(deel.dump());
            // `kijk` sets `fout` when its selector finds nothing, so a renamed element fails here
            // by name.
            EXPECT_FALSE(deel.contains("fout"));
            // The number of different strings found, from 0 to 2. One is enough, since a part may
            // show a single field: a name holding the `img` string gives 1. Had it been parsed as
            // markup, the tag would be gone from the text and the count would be 0.
            EXPECT_GE(deel.value("letterlijk", 0), 1) << "the typed text is shown as it was typed";
            // Needed beside the flag: a `script` element inserted through `innerHTML` does not
            // run, and the policy can stop an `onerror`, so markup could slip in with `__xss`
            // still unset. The default of -1 makes a missing count fail.
            EXPECT_EQ(deel.value("opmaak", -1), 0) << "no element came from the typed text";
            // The flag is not reset between parts, so once set it fails the later ones too; the
            // first failure is the place to look. The value 1 points to the `img` string, 2 to the
            // `script` string.
            EXPECT_TRUE(deel["xss"].is_null()) << "no script ran";
            // Present on the preview's part alone.
            if (deel.contains("frameXss")) {
                EXPECT_TRUE(deel["frameXss"].is_null());
            }
        }
    }
    // 4 lists, 7 forms and choosers, and 6 document parts. Adding or dropping a `kijk` call in a
    // step changes this number.
    EXPECT_EQ(getoond, 17);
    const SJson& beleid = r.waarden[4];
    // An `onerror` fires after its image has failed to load, possibly later than the part was
    // measured; this last reading catches such a late one.
    EXPECT_TRUE(beleid["xss"].is_null());
    // Looks in the `script-src` directive alone, so what the policy says of styles has no bearing
    // here.
    EXPECT_EQ(beleid["script"].get<std::string>().find("'unsafe-inline'"), std::string::npos) << beleid;
    // Without a policy header or a `script-src`, `script` is empty and the check above would pass;
    // this one then fails.
    EXPECT_NE(beleid["script"].get<std::string>().find("'self'"), std::string::npos) << beleid;
}
