// The reminder letter: a Dutch business letter on A4 (sender top right, the addressee in the
// window position, a band with the letter's dates, the intro, the overview of the claim and
// the payment request), the same layout in every language.
// Its stylesheet names the parts it shares with the invoice templates (document/documentstijl.h).
#include "betalingen/herinnerteksten.h"

#include <string>

#include "document/documentstijl.h"

namespace vz {

namespace {

// Mustache-style source: `brief` comes from herinnering_brief, the rest from the document data.
// Triple braces insert the intro and the QR code as markup, so those values must already be HTML;
// double braces are for plain text. In print the fixed .voet appears on every page, and the
// repeated tfoot with .ruimte keeps 17mm free for it; without that, text would run underneath. On
// screen .ruimte is hidden and the padding of .blad makes the room. The claim table has six
// columns, hence colspan 5 plus one amount in the costs and total rows.
constexpr std::string_view BRON = R"VZHTML(<!DOCTYPE html>
<html lang="{{taal}}">
<head>
<meta charset="utf-8">
<title>{{brief.titel}} {{doc.nummer}}</title>
<style>
:root {
  /*@ accentkleuren */
  --tekst: #1d2430;
  --grijs: #6b7280;
  --lijn: #e5e7eb;
}
@page { size: A4; margin: 16mm 17mm 10mm 17mm; }
* { box-sizing: border-box; }
html, body { margin: 0; padding: 0; }
body {
  font-family: "Segoe UI", system-ui, "Helvetica Neue", Arial, sans-serif;
  font-size: 9.8pt;
  line-height: 1.5;
  color: var(--tekst);
  font-variant-numeric: tabular-nums;
  -webkit-print-color-adjust: exact;
  print-color-adjust: exact;
}
/*@ stroom */
.ruimte { height: 17mm; }

.kop { display: flex; justify-content: space-between; align-items: flex-start; gap: 10mm; }
.logos { display: flex; flex-wrap: wrap; gap: 3mm; align-items: flex-end; max-width: 80mm; }
.logos img { display: block; max-width: 80mm; object-fit: contain; }
.bedrijfsnaam { font-size: 17pt; font-weight: 600; color: var(--accent); line-height: 1.15; }
.afzender { text-align: right; color: var(--grijs); font-size: 8.6pt; line-height: 1.5; }
.afzender b { color: var(--tekst); }

.midden { display: flex; justify-content: space-between; align-items: flex-end; margin-top: 14mm; gap: 10mm; }
.aan { min-height: 28mm; }
.label { font-size: 7pt; letter-spacing: 0.12em; text-transform: uppercase; color: var(--grijs); margin-bottom: 1.5mm; }
.adres div:first-child { font-weight: 600; }
.titel { text-align: right; }
.brieftitel { font-size: 24pt; font-weight: 300; color: var(--accent); line-height: 1.1; }
.nummer { font-size: 10.5pt; font-weight: 600; margin-top: 1mm; }

.feiten { display: grid; grid-template-columns: repeat(4, 1fr); gap: 3mm 6mm; background: var(--licht); border-radius: 2.5mm; padding: 4mm 5mm; margin-top: 8mm; }
.feit .label { margin-bottom: 0.5mm; }
.feit .waarde { font-weight: 600; overflow-wrap: anywhere; }
.feit .nadruk { color: var(--accent); }

.intro { margin-top: 8mm; }

.overzicht { width: 100%; border-collapse: collapse; margin-top: 8mm; }
.overzicht th { font-size: 7pt; font-weight: 600; letter-spacing: 0.08em; text-transform: uppercase; color: var(--grijs); text-align: left; padding: 0 2mm 1.6mm 2mm; border-bottom: 1.4pt solid var(--tekst); }
.overzicht td { padding: 2mm; border-bottom: 0.5pt solid var(--lijn); }
.overzicht th:first-child, .overzicht td:first-child { padding-left: 0; }
.overzicht th:last-child, .overzicht td:last-child { padding-right: 0; }
.overzicht .num { text-align: right; white-space: nowrap; }
.overzicht .totaal td { border-top: 1.4pt solid var(--tekst); border-bottom: none; font-weight: 700; color: var(--accent); padding-top: 2.5mm; }

.betaaltekst { margin-top: 7mm; border-left: 1.2mm solid var(--accent); background: var(--licht); padding: 3mm 4mm; }
.link { display: flex; gap: 5mm; align-items: center; margin-top: 7mm; break-inside: avoid; page-break-inside: avoid; }
/*@ qr */

.voet { position: fixed; left: 0; right: 0; bottom: 0; display: flex; align-items: flex-end; gap: 6mm; border-top: 0.5pt solid var(--lijn); padding-top: 2.5mm; font-size: 7.6pt; color: var(--grijs); }
.voet .items { flex: 1; }
.voet .items b { color: var(--tekst); font-weight: 600; }
/*@ paginavoet */

@media screen {
  html { background: #eceef1; }
  body { padding: 8mm 0; }
  .blad { position: relative; width: 210mm; min-height: 297mm; margin: 0 auto; background: #fff; padding: 16mm 17mm 30mm 17mm; box-shadow: 0 1mm 4mm rgba(15, 23, 42, 0.12), 0 0 0.5mm rgba(15, 23, 42, 0.08); }
  .voet { position: absolute; left: 17mm; right: 17mm; bottom: 9mm; }
  .ruimte { display: none; }
}
</style>
</head>
<body>
<div class="blad">
<table class="stroom">
<tfoot><tr><td><div class="ruimte"></div></td></tr></tfoot>
<tbody><tr><td>

<div class="kop">
  <div class="logos">{{#logoKop}}<img src="{{src}}" style="height:{{hoogte}}mm" alt="{{naam}}">{{/logoKop}}{{^logoKop}}<div class="bedrijfsnaam">{{bedrijf.naam}}</div>{{/logoKop}}</div>
  <div class="afzender">
    <b>{{bedrijf.naam}}</b>{{#bedrijf.adres}}<br>{{.}}{{/bedrijf.adres}}{{#bedrijf.telefoon}}<br>{{bedrijf.telefoon}}{{/bedrijf.telefoon}}{{#bedrijf.email}}<br>{{bedrijf.email}}{{/bedrijf.email}}
  </div>
</div>

<div class="midden">
  <div class="aan">
    <div class="label">{{brief.l.aan}}</div>
    <div class="adres">{{#klant.adres}}<div>{{.}}</div>{{/klant.adres}}</div>
  </div>
  <div class="titel">
    <div class="brieftitel">{{brief.titel}}</div>
    <div class="nummer">{{doc.soort}} {{doc.nummer}}</div>
  </div>
</div>

<div class="feiten">
  <div class="feit"><div class="label">{{brief.l.datum}}</div><div class="waarde">{{brief.datum}}</div></div>
  <div class="feit"><div class="label">{{doc.soort}}</div><div class="waarde">{{doc.nummer}}</div></div>
  <div class="feit"><div class="label">{{brief.l.verval}}</div><div class="waarde">{{doc.vervaldatum}}</div></div>
  <div class="feit"><div class="label">{{brief.l.uiterste}}</div><div class="waarde nadruk">{{brief.uiterste}}</div></div>
  {{#doc.kenmerk}}<div class="feit"><div class="label">{{brief.l.kenmerk}}</div><div class="waarde">{{doc.kenmerk}}</div></div>{{/doc.kenmerk}}
  {{#klant.btwNummer}}<div class="feit"><div class="label">{{brief.l.btw}}</div><div class="waarde">{{klant.btwNummer}}</div></div>{{/klant.btwNummer}}
</div>

{{#brief.intro}}<div class="intro">{{{brief.intro}}}</div>{{/brief.intro}}

<table class="overzicht">
<thead><tr><th>{{doc.soort}}</th><th>{{brief.l.datum}}</th><th>{{brief.l.verval}}</th><th class="num">{{brief.l.bedrag}}</th><th class="num">{{brief.l.betaald}}</th><th class="num">{{brief.l.openstaand}}</th></tr></thead>
<tbody>
<tr><td>{{doc.nummer}}</td><td>{{doc.datum}}</td><td>{{doc.vervaldatum}}</td><td class="num">{{brief.bedrag}}</td><td class="num">{{brief.betaald}}</td><td class="num">{{brief.openstaand}}</td></tr>
{{#brief.kosten}}<tr><td colspan="5">{{brief.l.kosten}}</td><td class="num">{{brief.kosten}}</td></tr>{{/brief.kosten}}
<tr class="totaal"><td colspan="5">{{brief.l.totaal}}</td><td class="num">{{brief.totaal}}</td></tr>
</tbody>
</table>

{{#brief.betaaltekst}}<div class="betaaltekst">{{brief.betaaltekst}}</div>{{/brief.betaaltekst}}

{{#betaallink}}<div class="link">{{#qr}}<div class="qr">{{{qr}}}</div>{{/qr}}<div><b>{{tekst}}</b><br>{{uitleg}}<br><span class="url">{{url}}</span></div></div>{{/betaallink}}

</td></tr></tbody>
</table>

<div class="voet">
  <div class="items"><span class="i"><b>{{bedrijf.naam}}</b></span>{{#bedrijf.kvk}}  <span class="sep">·</span> <span class="i">{{l.kvk}} {{bedrijf.kvk}}</span>{{/bedrijf.kvk}}{{#bedrijf.btw}}  <span class="sep">·</span> <span class="i">{{l.btwBedrijf}} {{bedrijf.btw}}</span>{{/bedrijf.btw}}{{#bedrijf.iban}}  <span class="sep">·</span> <span class="i">IBAN {{bedrijf.iban}}</span>{{/bedrijf.iban}}{{#bedrijf.website}}  <span class="sep">·</span> <span class="i">{{bedrijf.website}}</span>{{/bedrijf.website}}</div>
  <div class="voetlogos">{{#logoVoet}}<img src="{{src}}" style="height:{{hoogte}}mm" alt="{{naam}}">{{/logoVoet}}</div>
</div>
</div>
</body>
</html>
)VZHTML";

}  // namespace

const std::string& herinnerbrief_sjabloon() {
    static const std::string html = documentstijl_invullen(BRON);
    return html;
}

}  // namespace vz
