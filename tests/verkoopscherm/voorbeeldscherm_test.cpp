// The template-source model, the document preview with its output panels and the template
// editor, through the real window. Each page step answers a list of {naam, kreeg, wil} cases
// (or values checked here); data is made with api() in a fresh database.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "document/cupsd.h"
#include "document/uitvoer.h"
#include "gereedschap.h"
#include "overname/nieuw.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;

// Every page step starts with these helpers: `geval` records a case; `vraag` holds [cmd, args]
// of every request; a request for which `vertraag(cmd, args)` answers true is held back (in
// `vastgehouden`) until `loslaten()`, one for which `weiger(cmd, args)` answers true fails.
const std::string OPNAME = R"(
await wacht(() => window.vzKlaar);
if (!window.vraag) {
  window.vraag = []; window.vertraag = null; window.weiger = null; window.vastgehouden = [];
  const echt = window.api;
  window.api = async (cmd, args) => {
    window.vraag.push([cmd, JSON.parse(JSON.stringify(args ?? {}))]);
    if (window.weiger && window.weiger(cmd, args)) throw 'geweigerd';
    if (window.vertraag && window.vertraag(cmd, args)) { window.vertraag = null; await new Promise(los => window.vastgehouden.push(los)); }
    return echt(cmd, args);
  };
  window.loslaten = () => { for (const los of window.vastgehouden.splice(0)) los(); };
}
const vragen = c => vraag.filter(v => v[0] === c);
const gevallen = [];
const geval = (naam, kreeg, wil) => gevallen.push({ naam, kreeg: kreeg === undefined ? null : kreeg, wil });
const SB = window.SjabloonBron;
const doc = async (klantId, soort, regels, bedrijf = null) => {
  const n = await api('factuur_nieuw', { klantId, soort, bedrijf });
  const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-03-02', regelsIncl: false }, regels });
  return n.cardsHandle;
};
const regel = (omschrijving, prijs) => ({ tekst: false, herrekenen: true, omschrijving, hoeveelheid: 1, prijs, pct: 21, korting: 0 });
const factuur = async (n = 2, soort = 0) => {
  const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Rivolo BV', IsBedrijf: 1 } });
  const regels = [];
  for (let i = 1; i <= n; i++) regels.push(regel('Werk ' + i, 10 * i));
  return doc(k.klantId, soort, regels, window.bid ?? null);
};
// A company with terms and conditions.
const bedrijfMetVoorwaarden = async () => {
  const b = await api('bedrijf_opslaan', { bedrijfsnaam: 'Zezudo BV', landId: null });
  window.bid = b.bedrijf ? b.bedrijf.id : b.id;
  await api('teksten_opslaan', { voorwaarden: [{ bedrijf: bid, taal: 1, tekst: 'Leveringsvoorwaarden VWX' }] });
};
const vb = () => Voorbeeld.staat();
const frameDoc = () => q('#vbFrame').contentDocument;
const openVoorbeeld = async h => {
  await Factuur.open({ CardsHandle: h, FullCardID: '' });
  await wacht(() => q('#factDlg [data-a=voorbeeld]'));
  q('#factDlg [data-a=voorbeeld]').click();
  await wacht(() => vb() && vb().open && vb().geladen);
};
const sluitAlles = () => { if (vb() && vb().open) q('#vbDlg [data-a=terug]').click(); Factuur.sluit(); };
)";

class VoorbeeldScherm : public ::testing::Test {
protected:
    vz::toets::Schermmap tmp;
    fs::path db() const { return tmp.pad / "veldorix.sqlite"; }
    void SetUp() override {
        auto r = vz::database_nieuw_maken(db().string());
        ASSERT_TRUE(r) << r.error();
    }
    vz::toets::Stappenrun draai(std::vector<std::string> stappen, std::vector<std::string> extra = {}) {
        for (auto& s : stappen)
            if (!s.starts_with("@")) s = OPNAME + s + "\nreturn gevallen;";
        extra.push_back("VELDORIX_DB=" + db().string());
        return vz::toets::stappen_draaien(tmp.pad, stappen, extra);
    }
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_SCHERMAFDRUK_MAP");
        return (((m && *m) ? fs::path(m) : tmp.pad) / naam).string();
    }
    // The run must end well; every value that is a list of cases is checked case by case.
    static void gevallen_nagaan(const vz::toets::Stappenrun& r) {
        if (r.run.code != 0) {
            ADD_FAILURE() << "exit " << r.run.code << "\n" << r.run.fout << r.run.uit;
            return;
        }
        for (const SJson& w : r.waarden) {
            if (!w.is_array()) continue;
            for (const SJson& g : w) EXPECT_EQ(g["kreeg"], g["wil"]) << g["naam"];
        }
    }
};

}  // namespace

TEST_F(VoorbeeldScherm, SjabloonBronLeestEnWijzigtAlleenWatAangeraaktIs) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"JS(
const el = (s, naam, n = 0) => { const i = SB.ontleed(s); return i.els.filter(e => e.naam === naam)[n]; };
// Fields and quoted ">" inside a start tag never end it.
{
  const s = '<div style="color: {{kleur}}" title="a > b" data-x="{{x}}>"><span>t</span></div>';
  const i = SB.ontleed(s);
  geval('tag met veld: te', i.els[0].te, s.indexOf('<span>'));
  geval('tag met veld: kind', i.els[0].kinderen.length, 1);
  geval('veld met > in attribuut', SB.ontleed('<img src="{{src}}" alt="{{a>b}}"><p>x</p>').els.map(e => e.naam).join(','), 'img,p');
}
// An unclosed div in a cell closes at the cell's end; a stray end tag is ignored.
{
  const s = '<table><tr><td><div>open</td><td>b</td></tr></table></span><p>na</p>';
  const i = SB.ontleed(s);
  const div = i.els.find(e => e.naam === 'div'), td = i.els.filter(e => e.naam === 'td');
  geval('open div: ce', div.ce, s.indexOf('</td>'));
  geval('open div: e', div.e, s.indexOf('</td>'));
  geval('td: e', td[0].e, s.indexOf('</td>') + 5);
  geval('tweede td broer', i.els[td[1].ouder].naam, 'tr');
  geval('losse eindtag genegeerd', i.els.find(e => e.naam === 'p').ouder, -1);
  geval('script-inhoud geen elementen', SB.ontleed('<script>if (a<b) x("<div>")</script><i>x</i>').els.map(e => e.naam).join(','), 'script,i');
  geval('commentaar en veld geen elementen', SB.ontleed('<!-- <b> -->{{#a}}<u>x</u>{{/a}}{{! <em> }}').els.map(e => e.naam).join(','), 'u');
}
// annoteer: nothing without a body, no line breaks, positions of the unmarked source.
{
  const zonder = '<div>a</div><p>b</p>';
  geval('zonder body geen merken', SB.annoteer(zonder), zonder);
  const s = '<html><head><style>p{}</style></head>\n<body>\n<div class="a">\n<p>x</p>\n</div>\n{{#regels}}<tr><td>{{omschrijving}}</td></tr>{{/regels}}\n</body></html>';
  const a = SB.annoteer(s);
  geval('annoteer: zelfde regels', a.split('\n').length, s.split('\n').length);
  geval('annoteer: merk is positie', /<p data-pe="(\d+)">/.exec(a)[1], String(s.indexOf('<p>x')));
  geval('annoteer: body zelf niet', a.includes('<body data-pe'), false);
  geval('annoteer: zonder merken terug', a.replace(/ data-pe="\d+"/g, ''), s);
  const regels = Array.from({ length: 30 }, (_, i) => '<div>r' + i + '</div>').join('\n');
  const fout = '<html><body>\n' + regels + '\n</body></html>';
  geval('regel 12 blijft regel 12', SB.annoteer(fout).split('\n')[11].replace(/ data-pe="\d+"/, ''), fout.split('\n')[11]);
}
// Moving: a lone element in its section moves with the section; sharing one is refused.
{
  const s = '<body><div>A</div>{{#doc.kenmerk}}<div>K</div>{{/doc.kenmerk}}<div>C</div></body>';
  const i = SB.ontleed(s);
  const k = i.els.find(e => e.naam === 'div' && s.slice(e.te, e.ce) === 'K');
  const r = SB.verplaats(s, i, k, -1);
  geval('sectie verhuist mee', r.html, '<body>{{#doc.kenmerk}}<div>K</div>{{/doc.kenmerk}}<div>A</div><div>C</div></body>');
  geval('nieuwe positie', r.s, r.html.indexOf('<div>K'));
  const r2 = SB.verplaats(s, i, k, 1);
  geval('sectie verhuist mee naar achter', r2.html, '<body><div>A</div><div>C</div>{{#doc.kenmerk}}<div>K</div>{{/doc.kenmerk}}</body>');
  geval('nieuwe positie achter', r2.s, r2.html.indexOf('<div>K'));
  const g = '<body><div>A</div>{{#doc.kenmerk}}<div>K</div><div>L</div>{{/doc.kenmerk}}</body>';
  const gi = SB.ontleed(g);
  geval('gedeelde sectie geweigerd', SB.verplaats(g, gi, gi.els.find(e => s.slice && g.slice(e.te, e.ce) === 'K'), -1).fout,
    'Dit onderdeel hangt aan een voorwaarde ({{#…}}) samen met andere; verplaatsen kan hier daarom niet.');
  geval('vooraan', SB.verplaats(g, gi, gi.els[1], -1).fout, 'Het staat al vooraan.');
  geval('zonder ouder', SB.verplaats(g, gi, gi.els[0], 1).fout, 'Dit onderdeel kan niet verplaatst worden.');
}
// Texts under a condition; typing leaves the section tags alone.
{
  const s = '<body><p>Hallo {{#doc.isOfferte}}geldig tot {{doc.vervaldatum}}{{/doc.isOfferte}} groet</p></body>';
  const i = SB.ontleed(s);
  const p = i.els.find(e => e.naam === 'p');
  const d = SB.teksten(s, i, p);
  geval('stukken', d.map(x => x.tekst).join('|'), 'Hallo|geldig tot {{doc.vervaldatum}}|groet');
  geval('voorwaarde', d[1].voorwaarde, 'Bij een offerte');
  geval('geen voorwaarde na sluiten', d[2].voorwaarde, '');
  const getypt = s.slice(0, d[1].a) + 'loopt tot {{doc.vervaldatum}}' + s.slice(d[1].b);
  geval('tags blijven', getypt, '<body><p>Hallo {{#doc.isOfferte}}loopt tot {{doc.vervaldatum}}{{/doc.isOfferte}} groet</p></body>');
  geval('delen met veldnaam', JSON.stringify(SB.delen(d[1].tekst, d[1].ctx)), JSON.stringify([{ tekst: 'geldig tot ' }, { code: '{{doc.vervaldatum}}', naam: 'Vervaldatum' }]));
  geval('veld in lijst', SB.veldNaam('{{totaal}}', ['regels']), 'Regelbedrag');
  geval('vast woord', SB.veldNaam('l.over', []), 'over');
  geval('met sectie', SB.teksten('<body><div>{{#bedrijf.iban}}IBAN {{bedrijf.iban}}{{/bedrijf.iban}}</div></body>', SB.ontleed('<body><div>{{#bedrijf.iban}}IBAN {{bedrijf.iban}}{{/bedrijf.iban}}</div></body>'), SB.ontleed('<body><div>{{#bedrijf.iban}}IBAN {{bedrijf.iban}}{{/bedrijf.iban}}</div></body>').els[1])[0].voorwaarde, 'Met IBAN');
  const leeg = '<body><div>  </div></body>';
  const li = SB.ontleed(leeg);
  geval('leeg element een stuk', JSON.stringify(SB.teksten(leeg, li, li.els[1]).map(x => [x.a, x.b])), JSON.stringify([[11, 13]]));
  geval('losse tekst', SB.losseTekst('<body><p>a &amp; b</p></body>', SB.ontleed('<body><p>a &amp; b</p></body>'), SB.ontleed('<body><p>a &amp; b</p></body>').els[1]).tekst, 'a & b');
  geval('codeer', SB.codeer('a & <b>'), 'a &amp; &lt;b&gt;');
  geval('stukje', SB.stukje('<p>Totaal: {{totaal.incl}} <b>nu</b> &euro;</p>', SB.ontleed('<p>Totaal: {{totaal.incl}} <b>nu</b> &euro;</p>').els[0]), 'Totaal: [Totaal incl. btw] nu €');
}
// Style: set then clear everything removes the attribute; an existing one is replaced in place.
{
  const s = '<body><p class="x">t</p></body>';
  let x = s;
  for (const [k, v] of [['font-size', '12pt'], ['color', '{{kleur}}'], ['margin-top', '2mm']]) x = SB.zetStijl(x, el(x, 'p'), { [k]: v });
  geval('stijl gezet', x, '<body><p style="font-size: 12pt; color: {{kleur}}; margin-top: 2mm" class="x">t</p></body>');
  geval('stijl gelezen', JSON.stringify([...SB.leesStijl(x, el(x, 'p'))]), JSON.stringify([['font-size', '12pt'], ['color', '{{kleur}}'], ['margin-top', '2mm']]));
  x = SB.zetStijl(x, el(x, 'p'), { 'font-size': null, color: '', 'margin-top': null });
  geval('stijl weg', x, s);
  const b = "<body><p STYLE='Color:red;font-weight : bold' id=q>t</p></body>";
  geval('bestaande stijl op zijn plaats', SB.zetStijl(b, el(b, 'p'), { color: null }), "<body><p STYLE='font-weight: bold' id=q>t</p></body>");
}
// The font: one rule, cleared without touching anything else.
{
  const s = '<html><head><style>\n  p { margin: 0; }</style></head><body><p>x</p></body></html>';
  const een = SB.zetLettertype(s, 'Calibri, Carlito, sans-serif');
  const twee = SB.zetLettertype(een, 'Georgia, serif');
  geval('een regel', (twee.match(/lettertype \(visuele editor\)/g) || []).length, 1);
  geval('gelezen', SB.leesLettertype(twee), 'Georgia, serif');
  geval('in de stijl', twee.indexOf('font-family: Georgia') < twee.indexOf('</style>'), true);
  geval('leeg haalt alleen de regel weg', SB.zetLettertype(twee, ''), '<html><head><style>\n  p { margin: 0; }\n</style></head><body><p>x</p></body></html>');
  const kaal = '<html><head></head><body></body></html>';
  geval('zonder stijl: nieuw element', SB.zetLettertype(kaal, 'Arial'), '<html><head><style>\n  body, body * { font-family: Arial !important; } /* lettertype (visuele editor) */\n</style></head><body></body></html>');
}
)JS"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    EXPECT_GE(r.waarden[0].size(), 40u);
    gevallen_nagaan(r);
}

TEST_F(VoorbeeldScherm, VoorbeeldSchaaltHerlaadtOpVolgordeEnVoorwaardenGaanMeeInDePdf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    const fs::path doel = tmp.pad / "gekozen.pdf";
    // The save dialog: cancelled the first time, the chosen path after that.
    const fs::path bin = vz::toets::opslaan_eerst_geannuleerd(tmp.pad, doel);
    auto r = draai(
        {R"JS(
await bedrijfMetVoorwaarden();
const h = await factuur(3);
await openVoorbeeld(h);
const f = q('#vbFrame');
geval('titel', /^Voorbeeld en versturen · Factuur /.test(tekst('#vbTitel')), true);
geval('sandbox zonder scripts', f.getAttribute('sandbox'), 'allow-same-origin');
geval('regels in het blad', frameDoc().body.textContent.includes('Werk 3'), true);
geval('zoom', vb().zoom, Math.min(1.25, Math.max(0.4, (f.clientWidth - 24) / 860)));
geval('zoom toegepast', Math.abs(parseFloat(frameDoc().documentElement.style.zoom) - vb().zoom) < 1e-4, true);
for (const [b, z] of [[100, 0.4], [368, 0.4], [884, 1], [1099, 1.25], [5000, 1.25]]) geval('zoom bij ' + b, Voorbeeld.zoomWaarde(b), z);
geval('geen peppol', !!q('#vbDlg [data-a=peppol]'), false);
const v = () => q('#vbVoorwaarden');
const metVW = () => frameDoc().body.textContent.includes('VWX');
geval('voorwaarden volgen de mailinstelling', metVW(), v().checked);
if (v().checked) { v().checked = false; v().dispatchEvent(new Event('change', { bubbles: true })); await wacht(() => !metVW()); }
// The terms on, then straight off again while the first answer is held back: the late
// answer (with the terms) is dropped.
const n = vragen('document_html').length;
window.vertraag = c => c === 'document_html';
v().checked = true; v().dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vastgehouden.length);
v().checked = false; v().dispatchEvent(new Event('change', { bubbles: true }));
await wacht(() => vragen('document_html').length === n + 2);
await wachtTotRustig();
loslaten();
await wachtTotRustig();
geval('oud antwoord genegeerd', metVW(), false);
v().checked = true; v().dispatchEvent(new Event('change', { bubbles: true }));
await wacht(metVW);
geval('voorwaarden in het voorbeeld', true, true);
// A cancelled save dialog shows nothing and marks nothing; the next one saves.
q('#vbDlg [data-a=pdf]').click();
await wacht(() => vb().bezig === '');
await wachtTotRustig();
geval('geannuleerd: geen melding', tekst('#vbMelding'), '');
geval('geannuleerd: niet gedaan', vb().gedaan, false);
q('#vbDlg [data-a=pdf]').click();
await wacht(() => tekst('#vbMelding').startsWith('PDF opgeslagen:'), 30000);
geval('opgeslagen', tekst('#vbMelding').endsWith('gekozen.pdf'), true);
geval('gedaan', vb().gedaan, true);
// Sending directly: an empty To is refused before anything is asked; Escape closes the panel.
// A new database sends through the maker's service.
geval('rechtstreeks', !!q('#vbDlg [data-a=mail]') && vb().mi.methode !== 'mailprogramma', true);
{
  q('#vbDlg [data-a=mail]').click();
  await wacht(() => q('#vbAan'));
  geval('onderwerp voorgevuld', q('#vbOnderwerp').value, vb().onderwerp);
  // The message is rich text in its own field, never its markup as letters.
  geval('tekst opgemaakt', [q('#vbTekst').tagName, q('#vbTekst').innerText.includes('<br>')], ['RIJK-MEMO', false]);
  typ('#vbAan', '  ');
  q('#vbDlg [data-a=versturen]').click();
  geval('leeg aan', tekst('#vbMelding'), 'Vul een e-mailadres in bij Aan.');
  // What was typed in the mail is its work: Escape asks first, and "Weggooien" closes the panel.
  q('#vbDlg').dispatchEvent(new Event('cancel', { cancelable: true }));
  await wacht(() => q('dialog.bevestig .ja'));
  geval('escape vraagt', tekst('dialog.bevestig .bevestig-tekst').startsWith('De wijzigingen in “Voorbeeld en versturen · '), true);
  q('dialog.bevestig .ja').click();
  await wacht(() => !q('#vbAan'));
  geval('escape sluit het paneel', !!q('#vbAan'), false);
  geval('escape laat het voorbeeld open', vb().open, true);
}
// Ctrl+P opens the print panel.
q('#vbDlg').dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true }));
await wacht(() => q('#vbExemplaren'));
geval('ctrl+p', !!q('#vbExemplaren'), true);
geval('document blijft open', Factuur.isOpen ? Factuur.isOpen() : true, true);
// Mail settings that cannot be read: the panel says so; no mail button.
sluitAlles();
window.weiger = c => c === 'mail_instellingen';
await openVoorbeeld(h);
window.weiger = null;
geval('mail niet te laden', tekst('#vbMailStaat').startsWith('De e-mailinstellingen zijn niet te laden.'), true);
geval('geen mailknop', !!q('#vbDlg [data-a=mail]'), false);
)JS",
         "@schermafdruk " + afdruk("voorbeeld.png")},
        {"DISPLAY=:99", "PATH=" + bin.string() + ":" + std::getenv("PATH")});
    gevallen_nagaan(r);
    ASSERT_TRUE(fs::exists(doel));
    EXPECT_NE(vz::test::opdracht_uitvoer("pdftotext '" + doel.string() + "' -").find("VWX"), std::string::npos);
}

TEST_F(VoorbeeldScherm, AfdrukkenToetstExemplarenEnOnthoudtDePrinter) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("/usr/sbin/cupsd");
    vz::test::PrivateCups cups({{"A", true}, {"B"}});
    ASSERT_TRUE(cups.klaar);
    ::unsetenv("VELDORIX_ZEV_PRINTER");
    auto r = draai({R"JS(
const h = await factuur(1);
await openVoorbeeld(h);
const printPaneel = async () => { q('#vbDlg [data-a=print]').click(); await wacht(() => q('#vbExemplaren')); };
localStorage.setItem('document.printer', 'Weg');
await printPaneel();
geval('keuzes', [...q('#vbPrinter').options].map(o => o.textContent).join('|'), 'Standaardprinter (A)|A|B');
geval('verdwenen printer: standaard', q('#vbPrinter').value, '');
for (const n of ['0', '21', '2.5', '', 'x']) {
  q('#vbExemplaren').value = n;
  q('#vbDlg [data-a=afdrukken]').click();
  geval('exemplaren ' + n, tekst('#vbMelding'), 'Exemplaren: een getal van 1 tot en met 20.');
}
geval('geweigerd: niets gedaan', vb().gedaan, false);
kies('#vbPrinter', 'B');
q('#vbExemplaren').value = '20';
q('#vbDlg [data-a=afdrukken]').click();
await wacht(() => !vb().bezig && tekst('#vbMelding'), 120000);
geval('twintig', tekst('#vbMelding'), '20 exemplaren naar B gestuurd.');
geval('onthouden', localStorage.getItem('document.printer'), 'B');
geval('paneel dicht', !!q('#vbExemplaren'), false);
await printPaneel();
geval('onthouden gekozen', q('#vbPrinter').value, 'B');
q('#vbExemplaren').value = '1';
kies('#vbPrinter', '');
q('#vbDlg [data-a=afdrukken]').click();
await wacht(() => !vb().bezig && tekst('#vbMelding'), 60000);
geval('een op de standaard', tekst('#vbMelding'), 'Naar A gestuurd.');
geval('standaard onthouden als geen keuze', localStorage.getItem('document.printer'), null);
// A failed print still marks the output as done.
vb().gedaan = false;
await printPaneel();
const weg = document.createElement('option'); weg.value = 'Bestaat-niet'; weg.textContent = 'Bestaat-niet';
q('#vbPrinter').append(weg);
kies('#vbPrinter', 'Bestaat-niet');
q('#vbDlg [data-a=afdrukken]').click();
await wacht(() => !vb().bezig && q('#vbMelding.fout'), 60000);
geval('mislukt: toch gedaan', vb().gedaan, true);
geval('mislukt: paneel blijft', !!q('#vbExemplaren'), true);
// Back from the preview after an output reloads the document (its history and status).
q('#vbDlg [data-a=paneelDicht]').click();
const geladen = vragen('factuur').length;
q('#vbDlg [data-a=terug]').click();
await wacht(() => vragen('factuur').length > geladen);
geval('terug: voorbeeld dicht', vb().open, false);
geval('terug: document herladen', vragen('factuur').pop()[1].cardsHandle, h);
)JS"});
    gevallen_nagaan(r);
    EXPECT_EQ(cups.banen("B"), 20);
    EXPECT_EQ(cups.banen("A"), 1);
}

TEST_F(VoorbeeldScherm, EigenSjabloonMetScriptDraaitNooitInVoorbeeldOfEditor) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"JS(
await bedrijfMetVoorwaarden();
const zev = (await api('sjabloon_lees', { id: 'zev' })).html;
const kwaad = zev.replace(/<\/body>/i, '<script>parent.geraakt = 1; top.geraakt = 1;</script><img src="data:," onerror="parent.geraakt = 2"><div onmouseover="parent.geraakt = 3">KWAAD</div></body>');
const s = await api('sjabloon_opslaan', { id: null, naam: 'Kwaad', basis: 'zev', html: kwaad });
await api('opmaak_opslaan', { companyId: bid, sjabloon: s.id, kleur: '#1f5ea8', logos: [] });
const h = await factuur(2);
await openVoorbeeld(h);
await wachtTotRustig();
geval('voorbeeld toont het eigen sjabloon', frameDoc().body.textContent.includes('KWAAD'), true);
frameDoc().querySelector('img[onerror]').dispatchEvent(new Event('error'));
geval('voorbeeld: geen script', window.geraakt ?? null, null);
q('#vbDlg [data-a=aanpassen]').click();
await wacht(() => vb().ed && vb().ed.renders > 0 && frameDoc().querySelector('[data-pe]'));
await wachtTotRustig();
const div = [...frameDoc().querySelectorAll('div')].find(d => d.textContent === 'KWAAD');
div.dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
div.click();
geval('editor: gekozen', !!vb().ed.keuze, true);
geval('editor: geen script', window.geraakt ?? null, null);
geval('editor: sandbox', q('#vbFrame').getAttribute('sandbox'), 'allow-same-origin');
// The frame itself runs nothing, also without the document's own security policy.
await new Promise(klaar => { q('#vbFrame').addEventListener('load', klaar, { once: true });
  q('#vbFrame').srcdoc = '<html><body><script>parent.geraakt = 9;</script><img src="data:," onerror="parent.geraakt = 10"></body></html>'; });
await wachtTotRustig();
geval('frame zonder beleid: geen script', window.geraakt ?? null, null);
)JS"});
    gevallen_nagaan(r);
}

TEST_F(VoorbeeldScherm, SjabloonAanpassenInHetVoorbeeld) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"JS(
const klassiek = (await api('sjabloon_lees', { id: 'klassiek' })).html;
for (const naam of ['Klassiek (eigen)', 'Klassiek (eigen 2)']) await api('sjabloon_opslaan', { id: null, naam, basis: 'klassiek', html: klassiek });
const h = await factuur(3);
await openVoorbeeld(h);
const ed = () => vb().ed;
const E = Voorbeeld.Editor;
vb().sjabloon = 'klassiek';
q('#vbDlg [data-a=aanpassen]').click();
const actueel = () => ed() && ed().inFrame === ed().bron && frameDoc().querySelector('[data-pe]');
await wacht(actueel);
geval('naamvoorstel', ed().naam, 'Klassiek (eigen 3)');
geval('niet gewijzigd', E.gewijzigd(), false);
// A click in a repeated line chooses its row in the source, outlined in every line.
const cel = [...frameDoc().querySelectorAll('td')].find(td => td.textContent.trim() === 'Werk 2');
cel.click();
await wacht(() => q('#vbAantal'));
geval('herhaald', tekst('#vbAantal'), '· komt 3× voor, verandert overal');
geval('overal omlijnd', frameDoc().querySelectorAll('[data-vz-kies]').length, 3);
// A double click on a text with a field cannot type in place.
cel.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
geval('dubbelklik op veld', tekst('#vbEdMelding'), 'Hier zit een veld of opmaak in: pas de tekst rechts aan.');
geval('niet bewerkbaar', cel.isContentEditable, false);
// Typing a word, the size twice, one undo: both size steps go, the word stays.
const seg = q('#vbSegmenten .vb-seg');
seg.append(document.createTextNode(' ZORGVULDIG'));
seg.dispatchEvent(new Event('input', { bubbles: true }));
geval('woord in de bron', ed().bron.includes(' ZORGVULDIG'), true);
q('#vbDlg [data-a=groter]').click();
q('#vbDlg [data-a=groter]').click();
const el0 = () => SjabloonBron.ontleed(ed().bron).els[SjabloonBron.ontleed(ed().bron).op.get(ed().keuze)];
geval('grootte gezet', /font-size: [\d.]+pt/.test(ed().bron.slice(el0().s, el0().te)), true);
q('#vbUndo').click();
geval('ongedaan: grootte weg', /font-size/.test(ed().bron.slice(el0().s, el0().te)), false);
geval('ongedaan: woord blijft', ed().bron.includes(' ZORGVULDIG'), true);
geval('nu gewijzigd', E.gewijzigd(), true);
// Pasted formatted text arrives as plain text.
await wacht(actueel);
const s2 = q('#vbSegmenten .vb-seg');
s2.focus();
const r = document.createRange(); r.selectNodeContents(s2); r.collapse(false);
getSelection().removeAllRanges(); getSelection().addRange(r);
const dt = new DataTransfer();
dt.setData('text/html', '<b style="color:red">Vet</b> <i>plak</i>');
s2.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
geval('geplakt als tekst', s2.innerHTML.includes('<b') || s2.innerHTML.includes('<i'), false);
geval('geplakt in de bron', ed().bron.includes('Vet plak'), true);
geval('geen opmaak in de bron', ed().bron.includes('<b style="color:red">'), false);
// Hiding a part and showing it again from the hidden parts.
await wacht(actueel);
const kop = frameDoc().querySelector('[data-pe] [data-pe]');
const pos = Number(kop.getAttribute('data-pe'));
kop.click();
q('#vbDlg [data-a=verberg]').click();
geval('verborgen: niets gekozen', ed().keuze, null);
await wacht(() => q('#vbVerborgen [data-a=tonen]'));
const knop = [...document.querySelectorAll('#vbVerborgen [data-a=tonen]')].find(b => Number(b.dataset.pos) === pos);
geval('in de lijst', !!knop, true);
knop.click();
geval('getoond en gekozen', ed().keuze, pos);
geval('display weg', /display:\s*none/.test(ed().bron.slice(pos, SjabloonBron.ontleed(ed().bron).els[SjabloonBron.ontleed(ed().bron).op.get(pos)].te)), false);
await wacht(actueel);
// After 200 changes the oldest step is gone.
const start = ed().undo[0].bron;
for (let i = 0; i < 205; i++) E.wijzig(ed().bron.replace(/<\/body>/i, '<!--' + i + '--></body>'));
geval('200 stappen', ed().undo.length, 200);
geval('oudste weg', ed().undo.some(u => u.bron === start), false);
await wacht(actueel, 10000);
)JS",
                    "@schermafdruk " + afdruk("editor.png")});
    gevallen_nagaan(r);
}

TEST_F(VoorbeeldScherm, IngebouwdeSjablonenHoudenBuitenDeWijzigingElkeByte) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"JS(
const gelijkBuiten = (oud, nieuw, a, b) => oud.slice(0, a) === nieuw.slice(0, a) && oud.slice(b) === nieuw.slice(nieuw.length - (oud.length - b));
for (const id of ['zev', 'klassiek', 'strak', 'blok', 'elegant', 'compact']) {
  const s = (await api('sjabloon_lees', { id })).html;
  const info = SB.ontleed(s);
  const lijf = info.els.filter(e => SB.inBody(info, e));
  geval(id + ': elementen', lijf.length > 10, true);
  // A style change touches only the start tag.
  const el = lijf[Math.floor(lijf.length / 2)];
  const st = SB.zetStijl(s, el, { color: '#374151', 'margin-top': '2mm' });
  geval(id + ': stijl', st !== s && gelijkBuiten(s, st, el.open, el.te), true);
  geval(id + ': stijl terug', SB.zetStijl(st, SB.ontleed(st).els[SB.ontleed(st).op.get(el.s)], { color: null, 'margin-top': null }) === s || SB.leesStijl(s, el).size > 0, true);
  // A move swaps two neighbouring ranges and keeps everything else.
  let verplaatst = null;
  for (const x of lijf) {
    const v = SB.verplaats(s, info, x, -1);
    if (!v.fout) { verplaatst = { x, v, broer: info.els[info.els[x.ouder].kinderen[info.els[x.ouder].kinderen.indexOf(info.op.get(x.s)) - 1]] }; break; }
  }
  geval(id + ': iets verplaatsbaar', !!verplaatst, true);
  if (verplaatst) {
    const { x, v, broer } = verplaatst;
    let p = 0; while (s[p] === v.html[p]) p++;
    let q2 = 0; while (q2 < s.length && s[s.length - 1 - q2] === v.html[v.html.length - 1 - q2]) q2++;
    geval(id + ': verplaatsen buiten bereik gelijk', p >= broer.s - 40 && s.length - q2 <= x.e + 40 && v.html.length === s.length, true);
    geval(id + ': zelfde tekens', [...v.html].sort().join('') === [...s].sort().join(''), true);
    geval(id + ': nieuwe plaats', v.html.slice(v.s, v.s + (x.te - x.s)), s.slice(x.s, x.te));
  }
  // A text edit replaces only the text.
  const lt = lijf.map(x => SB.teksten(s, info, x)[0]).find(x => x && x.b > x.a);
  const tk = s.slice(0, lt.a) + SB.codeer('Nieuw & anders') + s.slice(lt.b);
  geval(id + ': tekst', gelijkBuiten(s, tk, lt.a, lt.b), true);
  geval(id + ': geen merken', /data-pe/.test(st + tk + (verplaatst ? verplaatst.v.html : '')), false);
}
// Saved through the editor, the source carries no marks.
const h = await factuur(2);
await openVoorbeeld(h);
vb().sjabloon = 'zev';
q('#vbDlg [data-a=aanpassen]').click();
const ed = () => vb().ed;
await wacht(() => ed() && ed().inFrame === ed().bron && frameDoc().querySelector('[data-pe]'));
frameDoc().querySelector('[data-pe] [data-pe]').click();
await wacht(() => q('#vbGrootte'));
kies('#vbKleur', '#374151');
q('#vbDlg [data-a=opslaan]').click();
await wacht(() => !vb().ed);
geval('opgeslagen melding', toastTekst(), 'Sjabloon "ZEV (eigen)" opgeslagen');
const eigen = await api('sjabloon_lees', { id: vb().sjabloon });
geval('eigen sjabloon', eigen.eigen, true);
geval('kleur bewaard', eigen.html.includes('color: #374151'), true);
geval('geen data-pe', eigen.html.includes('data-pe'), false);
)JS"});
    gevallen_nagaan(r);
}

TEST_F(VoorbeeldScherm, InstellingenSjablonenKleurLogoEnAanpassen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"JS(
await bedrijfMetVoorwaarden();
const h = await factuur(2);
Instellingen.open('sjablonen');
const blad = () => q('#sjabFrame') && q('#sjabFrame').contentDocument;
await wacht(() => blad() && blad().body && blad().body.textContent.includes('Werk 2'));
geval('sandbox', q('#sjabFrame').getAttribute('sandbox'), 'allow-same-origin');
geval('sjabloon van het bedrijf', q('#sjabSjabloon').value, 'zev');
const n = vragen('document_html').length;
kies('#sjabSjabloon', 'strak');
await wacht(() => vragen('document_html').length > n && blad().body);
geval('voorbeeld met het gekozen sjabloon', vragen('document_html').pop()[1].sjabloon, 'strak');
const kl = q('#sjabKleur'); kl.value = '#aa3300'; kl.dispatchEvent(new Event('input', { bubbles: true }));
await wacht(() => vragen('document_html').some(v => v[1].opmaak && v[1].opmaak.kleur === '#aa3300'));
q('#sjabOpslaan').click();
await wacht(() => tekst('#sjabMelding') === 'Opgeslagen.');
const o = await api('opmaak', { companyId: bid });
geval('opgeslagen sjabloon', o.sjabloon, 'strak');
geval('opgeslagen kleur', o.kleur, '#aa3300');
// The editor on its own, with the example document; Cancel closes it and draws the section again.
q('#sjabAanpassen').click();
await wacht(() => vb() && vb().ed && vb().ed.inFrame === vb().ed.bron);
geval('los: titel', tekst('#vbTitel').startsWith('Sjabloon aanpassen'), true);
geval('los: naam', vb().ed.naam, 'Strak (eigen)');
geval('los: sjabloon', vragen('sjabloon_lees').pop()[1].id, 'strak');
q('#vbDlg [data-a=stoppen]').click();
await wacht(() => !q('#vbDlg'));
await wacht(() => q('#sjabSjabloon'));
geval('terug in de instellingen', q('#sjabSjabloon').value, 'strak');
)JS",
                    "@schermafdruk " + afdruk("sjablonen.png")});
    gevallen_nagaan(r);
}
