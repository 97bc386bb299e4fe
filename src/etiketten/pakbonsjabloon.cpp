// The built-in slip template: packing slips, warehouse slips, work slips and the combined
// picking list. One A4 sheet (or more) per element of `documenten`; the same page serves the
// screen's preview (each sheet drawn as a sheet of paper), printing and PDF.
//
// The footer stands in the footer group of the sheet's page table, which the browser repeats
// on every printed page of that sheet only. A footer fixed to the page would be printed on
// every page of the whole run, so each page would carry the footers of all sheets at once.
#include "etiketten/pakbonhtml.h"

namespace vz {

// Holds the HTML page for a whole run of slips as one string with Mustache-style tags, which is
// filled from a single data object. The outer data sets language, title, colours and the `intern`
// switch, and the `documenten` section then repeats one `.vel` block per sheet. Within a sheet,
// sections test flags, texts and lists to decide which address, field grid, columns and signature
// blocks appear. A name that the current item lacks is looked up in the surrounding data, so a
// line in `regels` can still read `kolommen` and the labels in `l`.
const std::string_view PAKBON_SJABLOON = R"PAKBON(<!DOCTYPE html>
<html lang="{{taal}}">
<head>
<meta charset="utf-8">
<title>{{titel}}</title>
<style>
@page { size: A4; margin: 14mm 15mm 10mm 15mm; }
:root { --accent: {{kleur}}; --licht: {{kleurLicht}}; --midden: {{kleurMidden}}; --tekst: #1d2430; --grijs: #6b7280; --lijn: #e5e7eb; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
html, body { margin: 0; padding: 0; }
body { font-family: "Segoe UI", system-ui, -apple-system, "Helvetica Neue", Arial, sans-serif; font-size: 9.8pt;
  line-height: 1.45; color: var(--tekst); font-variant-numeric: tabular-nums; }
.vel { position: relative; }
.vel + .vel { break-before: page; page-break-before: always; }
table.pagina { width: 100%; table-layout: fixed; border-collapse: collapse; }
table.pagina > tbody > tr > td, table.pagina > tfoot > tr > td { padding: 0; }
.voetruimte { height: 15mm; position: relative; }
.voet { position: absolute; left: 0; right: 0; bottom: 0; font-size: 7.6pt; color: var(--grijs);
  border-top: 0.6pt solid var(--lijn); padding-top: 2.5mm; display: flex; align-items: center; gap: 0; }
.voet .deel + .deel::before { content: "\00b7"; color: var(--midden); margin: 0 1.6mm; }
.voet .logos { margin-left: auto; display: flex; gap: 2mm; }
.voet .logos img { max-width: 40mm; }
body.intern .voet { justify-content: flex-start; }
.kop { display: flex; justify-content: space-between; align-items: flex-start; gap: 8mm; margin-bottom: 8mm; }
.kop .logo img { max-width: 80mm; display: block; }
.kop .naam { font-size: 17pt; color: var(--accent); font-weight: 600; }
.afzender { text-align: right; font-size: 8.6pt; color: var(--grijs); }
.afzender b { color: var(--tekst); }
.midden { display: flex; justify-content: space-between; align-items: flex-end; gap: 8mm; margin-bottom: 5mm; }
.adressen { display: flex; gap: 8mm; }
.adres { font-size: 10.6pt; min-height: 24mm; }
.adres .regel:first-of-type { font-weight: 600; }
.adres.factuur { font-size: 8.6pt; color: var(--grijs); max-width: 60mm; }
.bijschrift { font-size: 7.4pt; text-transform: uppercase; letter-spacing: 0.06em; color: var(--grijs); margin-bottom: 1mm; }
.titel { text-align: right; }
.titel h1 { font-size: 22pt; font-weight: 300; text-transform: uppercase; color: var(--accent); margin: 0; line-height: 1.1; }
.titel .nummer { font-size: 10.5pt; font-weight: 700; }
.velden { display: grid; grid-template-columns: repeat(4, 1fr); gap: 2mm 4mm; background: var(--licht);
  border-radius: 2mm; padding: 3mm 4mm; margin-bottom: 5mm; }
.velden .breed { grid-column: 1 / -1; }
.velden .waarde { font-weight: 700; }
.intro { border-left: 1.4mm solid var(--accent); background: var(--licht); padding: 2.5mm 4mm; margin-bottom: 5mm;
  break-inside: avoid; page-break-inside: avoid; }
table.regels { width: 100%; border-collapse: collapse; }
table.regels thead { display: table-header-group; }
table.regels tr { break-inside: avoid; page-break-inside: avoid; }
table.regels th { text-align: left; font-size: 7.6pt; text-transform: uppercase; letter-spacing: 0.05em;
  color: var(--grijs); border-bottom: 1pt solid var(--midden); padding: 1.5mm 2mm; font-weight: 600; }
table.regels td { border-bottom: 0.6pt solid var(--lijn); padding: 2mm; vertical-align: top; }
table.regels .r { text-align: right; }
table.regels .vak { width: 8mm; }
table.regels .vakje { display: inline-block; width: 4.6mm; height: 4.6mm; border: 0.8pt solid var(--tekst); border-radius: 0.6mm; }
table.regels .vakje.klein { width: 3.6mm; height: 3.6mm; }
table.regels .aantal { font-size: 10.6pt; font-weight: 700; text-align: right; white-space: nowrap; }
table.regels .locatie { white-space: nowrap; }
table.regels .notitie { font-size: 8.6pt; color: var(--grijs); }
table.regels .bronnen { font-size: 8.2pt; color: var(--grijs); }
table.regels .tekst td { font-style: italic; }
table.regels .weinig { color: #b45309; font-weight: 700; }
table.regels tr.totaal td { font-weight: 700; border-top: 1.4pt solid var(--tekst); border-bottom: none; }
.blok { display: flex; gap: 6mm; margin-top: 8mm; break-inside: avoid; page-break-inside: avoid; }
.blok .lijn { flex: 1; border-bottom: 0.8pt solid var(--tekst); height: 9mm; }
.blok .lijn.hoog { height: 11mm; }
.blok .lijn.hoger { height: 15mm; }
.blok .lijn.breed { flex: 1.4; }
.blok .lijn.breder { flex: 1.6; }
.blok .lijn .bijschrift { margin: 0; }
.aftekenen { break-inside: avoid; page-break-inside: avoid; margin-top: 8mm; }
.aftekenen .blok { margin-top: 4mm; }
.notities { margin-top: 8mm; break-inside: avoid; page-break-inside: avoid; }
.notities .schrijf { border-bottom: 0.6pt solid var(--lijn); height: 8.5mm; }
@media screen {
  body { background: #eceef1; padding: 8mm 0; }
  .vel { background: #fff; width: 210mm; min-height: 297mm; margin: 0 auto; padding: 14mm 15mm 28mm 15mm;
    box-shadow: 0 1mm 4mm rgba(0, 0, 0, 0.15); }
  .vel + .vel { margin-top: 8mm; }
  .voetruimte { height: 0; position: static; }
  .voet { left: 15mm; right: 15mm; bottom: 9mm; }
}
</style>
</head>
<body{{#intern}} class="intern"{{/intern}}>
{{#documenten}}
<div class="vel">
<table class="pagina">
<tfoot><tr><td><div class="voetruimte"><div class="voet">{{#intern}}<span class="deel">{{soort}} {{nummer}}</span><span class="deel">{{l.intern}}</span><span class="deel">{{l.afgedrukt}} {{afgedrukt}}</span>{{/intern}}{{^intern}}{{#bedrijf.naam}}<span class="deel">{{bedrijf.naam}}</span>{{/bedrijf.naam}}{{#bedrijf.kvk}}<span class="deel">{{l.kvk}} {{bedrijf.kvk}}</span>{{/bedrijf.kvk}}{{#bedrijf.btw}}<span class="deel">{{l.btwBedrijf}} {{bedrijf.btw}}</span>{{/bedrijf.btw}}{{#bedrijf.website}}<span class="deel">{{bedrijf.website}}</span>{{/bedrijf.website}}<span class="logos">{{#logoVoet}}<img src="{{src}}" style="height:{{hoogte}}mm" alt="{{naam}}">{{/logoVoet}}</span>{{/intern}}</div></div></td></tr></tfoot>
<tbody><tr><td>
<div class="kop">
  <div class="logo">{{#logoKop}}<img src="{{src}}" style="height:{{hoogte}}mm" alt="{{naam}}">{{/logoKop}}{{^logoKop}}<div class="naam">{{bedrijf.naam}}</div>{{/logoKop}}</div>
  <div class="afzender">{{#bedrijf}}<b>{{naam}}</b>{{#adres}}<div>{{.}}</div>{{/adres}}{{#telefoon}}<div>{{telefoon}}</div>{{/telefoon}}{{#email}}<div>{{email}}</div>{{/email}}{{/bedrijf}}</div>
</div>
<div class="midden">
  <div class="adressen">
    <div class="adres"><div class="bijschrift">{{l.afleveradres}}</div>{{#afleveradres}}<div class="regel">{{.}}</div>{{/afleveradres}}</div>
    {{#factuuradres.0}}<div class="adres factuur"><div class="bijschrift">{{l.factuuradres}}</div>{{#factuuradres}}<div class="regel">{{.}}</div>{{/factuuradres}}</div>{{/factuuradres.0}}
  </div>
  <div class="titel"><h1>{{soort}}</h1><div class="nummer">{{nummer}}</div></div>
</div>
{{#gegevens.0}}<div class="velden">{{#gegevens}}<div class="{{#breed}}breed{{/breed}}"><div class="bijschrift">{{label}}</div><div class="waarde">{{waarde}}</div></div>{{/gegevens}}</div>{{/gegevens.0}}
{{#intro}}<div class="intro">{{{intro}}}</div>{{/intro}}
<table class="regels">
<thead><tr>{{#vakjes}}<th class="vak">&#10003;</th>{{/vakjes}}{{#kolommen.code}}<th>{{l.code}}</th>{{/kolommen.code}}<th>{{l.omschrijving}}</th>{{#kolommen.locatie}}<th>{{l.locatie}}</th>{{/kolommen.locatie}}{{#kolommen.levering}}<th>{{l.levering}}</th>{{/kolommen.levering}}<th class="r">{{l.aantal}}</th>{{#kolommen.eenheid}}<th>{{l.eenheid}}</th>{{/kolommen.eenheid}}{{#kolommen.voorraad}}<th class="r">{{l.voorraad}}</th>{{/kolommen.voorraad}}{{#kolommen.geleverd}}<th>{{l.geleverd}}</th>{{/kolommen.geleverd}}</tr></thead>
<tbody>
{{#regels}}{{#isTekst}}<tr class="tekst"><td colspan="{{kolommen.alle}}">{{{omschrijving}}}{{#aantekening}}<div class="notitie">{{{aantekening}}}</div>{{/aantekening}}</td></tr>{{/isTekst}}{{#isRegel}}<tr class="regel">{{#vakjes}}<td class="vak"><span class="vakje"></span></td>{{/vakjes}}{{#kolommen.code}}<td>{{code}}</td>{{/kolommen.code}}<td>{{{omschrijving}}}{{#aantekening}}<div class="notitie">{{{aantekening}}}</div>{{/aantekening}}{{#bronnen}}<div class="bronnen">{{bronnen}}</div>{{/bronnen}}</td>{{#kolommen.locatie}}<td class="locatie">{{locatie}}</td>{{/kolommen.locatie}}{{#kolommen.levering}}<td>{{levering}}</td>{{/kolommen.levering}}<td class="aantal">{{aantal}}</td>{{#kolommen.eenheid}}<td>{{eenheid}}</td>{{/kolommen.eenheid}}{{#kolommen.voorraad}}<td class="r{{#weinig}} weinig{{/weinig}}">{{voorraad}}</td>{{/kolommen.voorraad}}{{#kolommen.geleverd}}<td>{{#geleverd}}{{l.geleverdJa}}{{/geleverd}}{{^geleverd}}{{#vierkant}}<span class="vakje klein"></span>{{/vierkant}}{{^vierkant}}{{l.geleverdNee}}{{/vierkant}}{{/geleverd}}</td>{{/kolommen.geleverd}}</tr>{{/isRegel}}{{/regels}}
{{#totaalAantal}}<tr class="totaal"><td colspan="{{kolommen.voorAantal}}">{{l.totaal}}</td><td class="aantal">{{totaalAantal}}</td>{{#kolommen.naAantal}}<td colspan="{{kolommen.naAantal}}"></td>{{/kolommen.naAantal}}</tr>{{/totaalAantal}}
</tbody>
</table>
{{#intern}}<div class="blok controle"><div class="lijn"><div class="bijschrift">{{l.verzameldDoor}}</div></div><div class="lijn"><div class="bijschrift">{{l.gecontroleerdDoor}}</div></div><div class="lijn"><div class="bijschrift">{{l.colli}}</div></div></div>{{/intern}}
{{^intern}}{{#handtekening}}<div class="blok ontvangst"><div class="lijn hoog"><div class="bijschrift">{{l.ontvangenOp}}</div></div><div class="lijn hoog"><div class="bijschrift">{{l.naam}}</div></div><div class="lijn hoog breed"><div class="bijschrift">{{l.handtekening}}</div></div></div>{{/handtekening}}{{/intern}}
{{#opmerkingen}}<div class="notities"><div class="bijschrift">{{l.opmerkingen}}</div><div class="schrijf"></div><div class="schrijf"></div><div class="schrijf"></div><div class="schrijf"></div></div>{{/opmerkingen}}
{{#aftekenen}}<div class="aftekenen"><div class="blok"><div class="lijn hoog"><div class="bijschrift">{{l.datum}}</div></div><div class="lijn hoog"><div class="bijschrift">{{l.tijd}}</div></div><div class="lijn hoog breed"><div class="bijschrift">{{l.uitgevoerdDoor}}</div></div></div><div class="blok"><div class="lijn hoger"><div class="bijschrift">{{l.naamKlant}}</div></div><div class="lijn hoger breder"><div class="bijschrift">{{l.akkoord}}</div></div></div></div>{{/aftekenen}}
</td></tr></tbody>
</table>
</div>
{{/documenten}}
</body>
</html>
)PAKBON";

}  // namespace vz
