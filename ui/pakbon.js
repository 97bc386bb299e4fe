// The packing slip screen: packing slips, warehouse slips and work slips of one document and
// other documents of the same customer, with a live preview, the options, a note for the top,
// and print, PDF and mail.
//
// The slip document is shown in a frame sandboxed without scripts; same origin, so its zoom
// and scroll are set from here.
'use strict';

const Pakbon = (() => {
  const OPSLAG = 'pakbonOpties';
  const BREEDTE = 860;
  const ZICHTBAAR = 6;
  const SOORTEN = ['pakbon', 'magazijnbon', 'werkbon'];
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));

  let ps = null;
  let dlg = null;

  function opgeslagen() {
    try {
      const v = JSON.parse(localStorage.getItem(OPSLAG) || '{}');
      return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
    } catch (e) { return {}; }
  }
  const kopieenLezen = (v, anders) => {
    const n = Math.round(Number(String(v ?? '').trim().replace(',', '.')));
    return String(v ?? '').trim() === '' || !Number.isFinite(n) ? anders : Math.min(20, Math.max(1, n));
  };
  function bewaren() {
    const o = ps.opties;
    const w = { diensten: o.diensten, handtekening: o.handtekening, voorraad: o.voorraad, samenvoegen: o.samenvoegen, soort: ps.soort, afvinken: o.afvinken, opmerkingen: o.opmerkingen, werkbonKopieen: ps.werkbonKopieen };
    try { localStorage.setItem(OPSLAG, JSON.stringify(w)); } catch (e) { /* no storage */ }
  }

  // ---------------------------------------------------------------------------------------
  // Opening and closing

  function open(args = {}) {
    const start = Number(args.cardsHandle ?? args.CardsHandle);
    if (!Number.isInteger(start) || start <= 0) {
      toast(t('Kies eerst een factuur of offerte', 'Select an invoice or quote first', 'Wählen Sie zuerst eine Rechnung oder ein Angebot'));
      return;
    }
    if (ps) return;
    const w = opgeslagen();
    const bool = (k, standaard) => (typeof w[k] === 'boolean' ? w[k] : standaard);
    ps = {
      soort: SOORTEN.includes(args.soort) ? args.soort : SOORTEN.includes(w.soort) ? w.soort : 'pakbon',
      chs: [start], start, docs: null, klant: '', klantId: null, inst: null, mi: null,
      info: null, html: '', kopieen: 1, werkbonKopieen: kopieenLezen(w.werkbonKopieen, 1),
      opties: {
        diensten: bool('diensten', false), handtekening: bool('handtekening', true), voorraad: bool('voorraad', true),
        samenvoegen: bool('samenvoegen', false), afvinken: bool('afvinken', true), opmerkingen: bool('opmerkingen', true),
        tekst: '', bezorg: {},
      },
      alleDocs: false, mail: null, bezig: '', msg: '', fout: false, laadFout: '',
      volg: 0, klok: null, gescrold: false,
    };
    venster();
    laden(ps);
  }

  async function laden(s) {
    const mi = api('mail_instellingen', { cardsHandle: s.start }).catch(() => null);
    try {
      const [d, i] = await Promise.all([api('pakbon_documenten', { cardsHandle: s.start }), api('pakbon_instellingen', {})]);
      if (ps !== s) return;
      s.docs = Array.isArray(d && d.documenten) ? d.documenten : [];
      s.klant = d && d.klant ? String(d.klant) : '';
      s.klantId = d ? d.klantId : null;
      s.inst = i;
      s.kopieen = kopieenVanSoort();
    } catch (e) {
      if (ps !== s) return;
      s.laadFout = foutTekst(e);
    }
    tekenPaneel();
    if (!s.laadFout) vraag(0);
    // The mail settings only name the mail button and decide what it does.
    const m = await mi;
    if (ps !== s) return;
    s.mi = m && typeof m === 'object' ? m : null;
    tekenKnoppen();
  }

  function kopieenVanSoort() {
    if (ps.soort === 'werkbon') return ps.werkbonKopieen;
    const k = ps.inst && ps.inst[ps.soort];
    return k ? kopieenLezen(k.kopieen, 1) : 1;
  }

  function opgeruimd() {
    if (ps) klokWissen(ps.klok);
    ps = null;
    dlg = null;
  }
  // Escape, the cross and a click beside: the mail form first, never while busy.
  function annuleren() {
    if (!ps || ps.bezig) return;
    if (ps.mail) { mailSluiten(); tekenPaneel(); return; }
    dlg.sluit();
  }
  // A refusal of the form ("Vul een e-mailadres in bij Aan.") goes with the form it was about.
  function mailSluiten() {
    ps.mail = null;
    if (ps.fout) { ps.msg = ''; ps.fout = false; }
  }

  // ---------------------------------------------------------------------------------------
  // The dialog

  function stijl() {
    if ($('pakbonStijl')) return;
    const s = document.createElement('style');
    s.id = 'pakbonStijl';
    s.textContent = `
dialog.pakdlg { width: 97vw; max-width: 97vw; height: 94vh; max-height: 94vh; overflow: hidden; }
dialog.pakdlg[open] { display: flex; flex-direction: column; }
dialog.pakdlg > .dlg-lijf { flex: 1; min-height: 0; display: flex; flex-direction: column; }
.pb-titel { font-size: 17px; font-weight: bold; margin-right: 30px; }
.pb-sub { color: var(--zacht); margin: 2px 0 8px; }
.pb-lijf { display: grid; grid-template-columns: minmax(0, 1fr) 380px; gap: 14px; flex: 1; min-height: 0; }
.pb-blad { background: #e5e7eb; border-radius: 8px; min-height: 0; display: flex; }
.pb-blad iframe { border: 0; flex: 1; width: 100%; height: 100%; background: #e5e7eb; }
.pb-paneel { overflow: auto; min-height: 0; padding-right: 4px; }
.pb-paneel > * { margin-bottom: 10px; }
.pb-paneel h4 { margin: 0 0 6px; font-size: 13px; }
.pb-seg { display: flex; }
.pb-seg .btn { border-radius: 0; flex: 1; }
.pb-seg .btn:first-child { border-radius: var(--rond) 0 0 var(--rond); }
.pb-seg .btn:last-child { border-radius: 0 var(--rond) var(--rond) 0; }
.pb-seg .btn.actief { background: var(--accent); border-color: var(--accent); color: var(--accent-tekst); }
.pb-klein { color: var(--zacht); font-size: 12px; }
.pb-docs { border: 1px solid var(--lijn); border-radius: 6px; max-height: 240px; overflow: auto; padding: 2px 0; }
.pb-docs label { display: flex; gap: 6px; padding: 3px 6px; align-items: baseline; cursor: pointer; }
.pb-docs label:hover { background: var(--focus); }
.pb-rij { display: flex; gap: 6px; align-items: center; flex-wrap: wrap; }
.pb-paneel label.vink { display: flex; gap: 6px; align-items: baseline; margin: 3px 0; }
.pb-paneel label.veld { display: flex; flex-direction: column; font-size: 12px; color: var(--zacht); gap: 2px; }
.pb-paneel input[type=text], .pb-paneel select, .pb-paneel textarea { box-sizing: border-box; width: 100%; font: inherit; }
.pb-link { border: 0; background: none; color: var(--accent); cursor: pointer; padding: 0; font: inherit; text-decoration: underline; }
.pb-knoppen { display: flex; gap: 6px; align-items: center; }
.pb-knoppen input { width: 54px !important; }
.pb-melding { min-height: 18px; white-space: pre-wrap; }
.pb-melding.fout, .pb-fout { color: #c0392b; }
.pb-bezig { color: var(--zacht); font-style: italic; }
.pb-mail { border: 1px solid var(--lijn); border-radius: 8px; padding: 8px; }
`;
    document.head.appendChild(s);
  }

  function venster() {
    stijl();
    // The choices of the window are those of a printout; a mail being written is its work
    // until it is sent.
    dlg = Dialoog.open({ klasse: 'pakdlg', opAnnuleren: annuleren, bijSluiten: opgeruimd, werk: {
      naam: () => t('Pakbon, magazijnbon en werkbon', 'Packing slip, picking list and work order', 'Lieferschein, Lagerschein und Arbeitsauftrag'),
      velden: '.pb-mail',
      heeftWerk: () => !!(ps && ps.mail && $('pbAan') && JSON.stringify(mailInvoer()) !== JSON.stringify(ps.mail.begin)),
      opslaan: versturen,
    } });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    dlg.element.id = 'pakDlg';
    zetHtml(dlg.body, html`<div class="pb-titel">${t('Pakbon, magazijnbon en werkbon', 'Packing slip, picking list and work order', 'Lieferschein, Lagerschein und Arbeitsauftrag')}</div><div class="pb-sub" id="pbSub">${t('Bonnen zonder prijzen: voor de klant, het magazijn of wie het werk uitvoert', 'Slips without prices: for the customer, the warehouse or whoever does the work', 'Belege ohne Preise: für den Kunden, das Lager oder den Ausführenden')}</div><div class="pb-lijf"><div class="pb-blad"><iframe id="pbFrame" sandbox="allow-same-origin" title="${t('Voorbeeld', 'Preview', 'Vorschau')}"></iframe></div><div class="pb-paneel" id="pbPaneel"><div class="pb-bezig"><span class="spinner"></span></div></div></div>`);
    dlg.element.addEventListener('click', klik);
    dlg.element.addEventListener('change', verandering);
    dlg.element.addEventListener('input', invoer);
    dlg.body.addEventListener('keydown', toets);
    $('pbFrame').addEventListener('load', zoomen);
  }
  window.addEventListener('resize', () => { if (ps) zoomen(); });

  function toets(e) {
    if (!ps) return;
    if (e.key === 'F5') { e.preventDefault(); return; }
    if ((e.ctrlKey || e.metaKey) && (e.key === 'p' || e.key === 'P')) { e.preventDefault(); uitvoer('afdrukken'); }
  }

  // ---------------------------------------------------------------------------------------
  // The preview

  function argumenten() {
    const k = (ps.inst && ps.inst[ps.soort]) || {};
    const o = ps.opties;
    return {
      cardsHandles: ps.chs.slice(), soort: ps.soort, sortering: k.sortering, locatie: !!k.locatie, vierkant: !!k.vierkant,
      diensten: o.diensten, handtekening: o.handtekening, voorraad: o.voorraad, samenvoegen: o.samenvoegen, tekst: o.tekst,
      bezorg: { ...o.bezorg }, afvinken: o.afvinken, opmerkingen: o.opmerkingen,
    };
  }
  const KIES = () => t('Kies links een document.', 'Choose a document.', 'Wählen Sie ein Dokument.');

  function vraag(ms) {
    if (!ps || !ps.inst) return;
    klokWissen(ps.klok);
    ps.klok = null;
    if (!ps.chs.length) {
      ps.volg++;
      ps.info = null;
      ps.html = '';
      toonHtml(html`<!doctype html><html><body style="margin:0;display:flex;align-items:center;justify-content:center;height:100vh;color:#6b7280;font:16px sans-serif;background:#e5e7eb">${KIES()}</body></html>`.html);
      tekenKnoppen();
      return;
    }
    ps.klok = klokZetten(() => { if (ps) { ps.klok = null; voorbeeldVragen(ps); } }, ms, 'pakbon');
  }
  async function voorbeeldVragen(s) {
    const mijn = ++s.volg;
    try {
      const a = await api('pakbon_html', argumenten());
      if (ps !== s || mijn !== s.volg) return;
      s.info = a;
      s.html = a && typeof a.html === 'string' ? a.html : '';
      if (!s.bezig) { s.msg = ''; s.fout = false; }
      toonHtml(s.html);
      tekenAdres();
      tekenKnoppen();
      tekenMelding();
    } catch (e) {
      if (ps !== s || mijn !== s.volg) return;
      melden(foutTekst(e), true);
    }
  }

  let scroll = 0;
  function toonHtml(tekst) {
    const f = $('pbFrame');
    if (!f) return;
    try { if (f.contentWindow) scroll = f.contentWindow.scrollY || 0; } catch (e) { scroll = 0; }
    const d = f.contentDocument;
    if (!d) return;
    d.open();
    // Allowed here: the back end's slip document, into a frame whose sandbox runs no script.
    // eslint-disable-next-line no-restricted-syntax
    d.write(tekst);
    d.close();
    d.addEventListener('keydown', ev => {
      if (ev.key === 'Escape') { ev.preventDefault(); annuleren(); } else toets(ev);
    });
    zoomen();
    try { f.contentWindow.scrollTo(0, scroll); } catch (e) { /* nothing kept */ }
  }
  const zoomWaarde = breedte => Math.min(1.25, Math.max(0.4, (breedte - 24) / BREEDTE));
  function zoomen() {
    const f = $('pbFrame');
    const d = f && f.contentDocument;
    if (!d || !d.documentElement) return;
    d.documentElement.style.zoom = String(zoomWaarde(f.clientWidth));
  }

  // ---------------------------------------------------------------------------------------
  // The side panel

  const seg = (a, waarde, keuzes) => html`<div class="pb-seg">${keuzes.map(([v, tekst]) => html`<button type="button" class="btn small${v === waarde ? ' actief' : ''}" data-a="${a}" data-v="${v}" aria-pressed="${String(v === waarde)}">${tekst}</button>`)}</div>`;
  const vink = (sleutel, aan, tekst, titel, soortInst) => html`<label class="vink" title="${titel || null}"><input type="checkbox" data-${veilig(soortInst ? 'inst' : 'optie')}="${sleutel}"${aan ? html` checked` : null}> ${tekst}</label>`;
  const SORTERINGEN = () => [
    ['volgorde', t('Zoals op het document', 'As on the document', 'Wie im Dokument')],
    ['locatie', t('Op locatie (looproute)', 'By location (picking route)', 'Nach Lagerort (Laufweg)')],
    ['code', t('Op productcode', 'By product code', 'Nach Produktcode')],
    ['omschrijving', t('Op omschrijving', 'By description', 'Nach Beschreibung')],
    ['aantal', t('Op aantal', 'By quantity', 'Nach Menge')],
    ['eenheid', t('Op eenheid', 'By unit', 'Nach Einheit')],
  ];

  function zichtbareDocs() {
    const gekozen = new Set(ps.chs);
    return ps.alleDocs ? ps.docs : ps.docs.filter((d, i) => i < ZICHTBAAR || gekozen.has(d.cardsHandle));
  }

  function tekenPaneel() {
    const p = $('pbPaneel');
    if (!p || !ps) return;
    const sub = $('pbSub');
    if (sub) sub.textContent = (ps.klant ? ps.klant + ' · ' : '') + t('Bonnen zonder prijzen: voor de klant, het magazijn of wie het werk uitvoert', 'Slips without prices: for the customer, the warehouse or whoever does the work', 'Belege ohne Preise: für den Kunden, das Lager oder den Ausführenden');
    if (ps.laadFout) { zetHtml(p, html`<div class="pb-fout">${ps.laadFout}</div>`); return; }
    if (!ps.inst || !ps.docs) { zetHtml(p, html`<div class="pb-bezig"><span class="spinner"></span></div>`); return; }
    const s = ps.soort, o = ps.opties, k = ps.inst[s] || {};
    const gekozen = new Set(ps.chs);
    const docs = zichtbareDocs();
    const verborgen = ps.docs.length - docs.length;
    const uitleg = {
      magazijnbon: t('Voor intern gebruik: afvinken wat verzameld is. Tekst-, korting- en dienstregels staan er niet op.', 'For internal use: tick off what has been picked. Text, discount and service lines are left out.', 'Für den internen Gebrauch: abhaken, was kommissioniert ist. Text-, Rabatt- und Dienstleistungszeilen fehlen.'),
      werkbon: t('Voor wie het werk uitvoert: werkadres en alle regels van het document (ook uren en tekst), zonder prijzen.', 'For whoever does the work: work address and all lines of the document (hours and text too), without prices.', 'Für den Ausführenden: Einsatzort und alle Zeilen des Dokuments (auch Stunden und Text), ohne Preise.'),
      pakbon: t('Gaat mee met de zending: afleveradres, artikelen en aantallen, zonder prijzen.', 'Goes with the shipment: delivery address, items and quantities, without prices.', 'Geht mit der Sendung mit: Lieferadresse, Artikel und Mengen, ohne Preise.'),
    }[s];
    const notitie = {
      magazijnbon: [t('Tekst voor het magazijn', 'Note for the warehouse', 'Hinweis für das Lager'), t('Bijv. vóór 14:00 klaarzetten', 'E.g. ready by 2 pm', 'Z. B. bis 14 Uhr bereitstellen')],
      werkbon: [t('Tekst voor wie het werk uitvoert', 'Note for whoever does the work', 'Hinweis für den Ausführenden'), t('Bijv. sleutel ligt bij de buren', 'E.g. key is with the neighbours', 'Z. B. Schlüssel liegt bei den Nachbarn')],
      pakbon: [t('Tekst bovenaan', 'Note at the top', 'Text oben'), t('Bijv. bezorging tussen 8 en 12 uur', 'E.g. delivery between 8 and 12', 'Z. B. Lieferung zwischen 8 und 12 Uhr')],
    }[s];
    const opties = [];
    if (s === 'magazijnbon' && ps.chs.length >= 2) opties.push(vink('samenvoegen', o.samenvoegen, t('Samenvoegen tot één verzamellijst', 'Combine into one picking list', 'Zu einer Sammelliste zusammenfassen'), t('Dezelfde producten van alle gekozen documenten opgeteld, met per regel uit welk document ze komen', 'The same products of all selected documents added up, with the source document per line', 'Gleiche Produkte aller gewählten Dokumente summiert, je Zeile mit dem Herkunftsdokument')));
    if (s === 'werkbon') {
      opties.push(vink('afvinken', o.afvinken, t('Afvinkvak per regel', 'Tick box per line', 'Kästchen je Zeile'), t('Om af te vinken wat klaar is', 'To tick off what is done', 'Zum Abhaken, was erledigt ist')));
      opties.push(vink('opmerkingen', o.opmerkingen, t('Ruimte voor opmerkingen', 'Space for notes', 'Platz für Bemerkungen'), t('Lijnen voor opmerkingen en uitgevoerde werkzaamheden', 'Lines for notes and work carried out', 'Linien für Bemerkungen und ausgeführte Arbeiten')));
      opties.push(vink('handtekening', o.handtekening, t('Laten aftekenen voor akkoord', 'Sign-off for approval', 'Zur Bestätigung unterschreiben lassen'), t('Datum, tijd, uitgevoerd door en de handtekening van de klant onderaan', 'Date, time, carried out by and the customer\'s signature at the bottom', 'Datum, Uhrzeit, ausgeführt von und die Unterschrift des Kunden unten')));
    } else {
      opties.push(html`<label class="veld">${t('Volgorde van de regels', 'Order of the lines', 'Reihenfolge der Zeilen')}<select data-inst="sortering">${SORTERINGEN().map(([v, tekst]) => html`<option value="${v}"${v === k.sortering ? html` selected` : null}>${tekst}</option>`)}</select></label>`);
      opties.push(vink('locatie', !!k.locatie, t('Locatie van het product', 'Product location', 'Lagerort des Produkts'), t('De locatie uit het product (tab Producten), bijvoorbeeld het schap', 'The location from the product (Products tab), for example the shelf', 'Der Lagerort aus dem Produkt (Reiter Produkte), zum Beispiel das Regal'), true));
      if (s === 'magazijnbon') opties.push(vink('voorraad', o.voorraad, t('Voorraad', 'Stock', 'Bestand'), t('Bij producten waarvan de voorraad wordt bijgehouden; oranje als het niet genoeg is', 'For products whose stock is tracked; orange if there is not enough', 'Bei Produkten mit Bestandsführung; orange, wenn er nicht reicht')));
      opties.push(vink('diensten', o.diensten, t('Ook diensten (uren, montage)', 'Include services (hours, installation)', 'Auch Dienstleistungen (Stunden, Montage)')));
      if (s === 'pakbon') {
        opties.push(vink('handtekening', o.handtekening, t('Ontvangst laten tekenen', 'Signature for receipt', 'Empfang unterschreiben lassen'), t('Datum, naam en handtekening onderaan', 'Date, name and signature at the bottom', 'Datum, Name und Unterschrift unten')));
        opties.push(vink('vierkant', !!k.vierkant, t('Afvinkvak bij Geleverd', 'Tick box for Delivered', 'Kästchen bei Geliefert'), t('Alleen als het document de kolom Geleverd toont (bij het bewerken van de factuur)', 'Only if the document shows the Delivered column (when editing the invoice)', 'Nur wenn das Dokument die Spalte Geliefert zeigt (beim Bearbeiten der Rechnung)'), true));
      }
    }
    zetHtml(p, html`
${seg('soort', s, [['pakbon', t('Pakbon', 'Packing slip', 'Lieferschein')], ['magazijnbon', t('Magazijnbon', 'Picking list', 'Lagerschein')], ['werkbon', t('Werkbon', 'Work order', 'Arbeitsauftrag')]])}
<div class="pb-klein" id="pbUitleg">${uitleg}</div>
<div><h4>${t('Documenten', 'Documents', 'Dokumente')}${ps.chs.length >= 2 ? html` <span class="pb-klein">· ${t('{n} gekozen', '{n} selected', '{n} gewählt', { n: ps.chs.length })}</span>` : null}</h4>
<div class="pb-docs" id="pbDocs">${docs.map(d => html`<label title="${Number(d.regels) === 0 ? t('Geen regels met een aantal', 'No lines with a quantity', 'Keine Zeilen mit Menge') : null}"><input type="checkbox" data-doc="${d.cardsHandle}"${gekozen.has(d.cardsHandle) ? html` checked` : null}><span>${d.soort} ${d.nummer}</span> <span class="pb-klein">${d.datum}${d.statusTekst ? ' · ' + statusNaam(d.status, d.statusTekst) : ''}</span></label>`)}</div>
${verborgen > 0 ? html`<button type="button" class="pb-link" data-a="meer">${t('Meer documenten van deze klant ({n})…', 'More documents of this customer ({n})…', 'Weitere Dokumente dieses Kunden ({n})…', { n: verborgen })}</button>` : null}</div>
<div id="pbAdres"></div>
<div>${opties}</div>
<label class="veld">${notitie[0]}<textarea id="pbTekst" rows="2" placeholder="${notitie[1]}">${o.tekst}</textarea></label>
<div id="pbKnoppen"></div>
${ps.mail ? mailDeel() : null}
<div class="pb-melding" id="pbMelding"></div>`);
    if (!ps.gescrold) {
      const eerste = p.querySelector('#pbDocs input:checked');
      if (eerste) { eerste.scrollIntoView({ block: 'nearest' }); ps.gescrold = true; }
    }
    tekenAdres();
    tekenKnoppen();
    tekenMelding();
  }

  function tekenAdres() {
    const a = $('pbAdres');
    if (!a || !ps) return;
    const lijst = ps.info && Array.isArray(ps.info.bezorgadressen) ? ps.info.bezorgadressen : [];
    if (lijst.length <= 1) { a.replaceChildren(); return; }
    const klant = ps.info.klantId;
    const keuze = Object.prototype.hasOwnProperty.call(ps.opties.bezorg, klant) ? ps.opties.bezorg[klant] : lijst[0].locatieId;
    const naam = x => (x.naam ? String(x.naam) : (Array.isArray(x.adres) ? x.adres : []).join(', '));
    zetHtml(a, html`<label class="veld"><span id="pbAdresKop">${ps.soort === 'werkbon' ? t('Werkadres', 'Work address', 'Einsatzort') : t('Afleveradres', 'Delivery address', 'Lieferadresse')}</span><select id="pbAdresKeuze">${lijst.map(x => html`<option value="${x.locatieId}"${String(x.locatieId) === String(keuze) ? html` selected` : null}>${naam(x)}</option>`)}</select></label>`);
    zetBezig();
  }

  function zelfVersturen() { return !!(ps.mi && ps.mi.methode !== 'mailprogramma'); }
  function tekenKnoppen() {
    const k = $('pbKnoppen');
    if (!k || !ps) return;
    const geen = !ps.chs.length;
    const email = ps.info && typeof ps.info.email === 'string' ? ps.info.email.trim() : '';
    const werkbon = ps.soort === 'werkbon';
    zetHtml(k, html`<div class="pb-knoppen"><button type="button" class="btn primary" data-a="afdrukken" title="${t('Op de standaardprinter, zonder printvenster', 'On the default printer, without a print dialog', 'Auf dem Standarddrucker, ohne Druckdialog')}"${geen ? html` disabled` : null}>${t('Afdrukken', 'Print', 'Drucken')}</button><input type="text" id="pbKopieen" value="${ps.kopieen}" title="${werkbon ? t('Aantal afdrukken (op deze computer)', 'Number of copies (on this computer)', 'Anzahl Ausdrucke (auf diesem Computer)') : t('Aantal afdrukken (instelling voor iedereen)', 'Number of copies (setting for everyone)', 'Anzahl Ausdrucke (Einstellung für alle)')}">×
<button type="button" class="btn" data-a="pdf"${geen ? html` disabled` : null}>${t('PDF opslaan…', 'Save PDF…', 'PDF speichern…')}</button>
${ps.soort !== 'magazijnbon' ? html`<button type="button" class="btn" data-a="mail" title="${email ? t('Aan {a}', 'To {a}', 'An {a}', { a: email }) : t('De klant heeft geen e-mailadres voor facturen', 'The customer has no email address for invoices', 'Der Kunde hat keine E-Mail-Adresse für Rechnungen')}"${geen ? html` disabled` : null}>${zelfVersturen() ? t('E-mail versturen…', 'Send email…', 'E-Mail senden…') : t('E-mailen…', 'Email…', 'Per E-Mail…')}</button>` : null}</div>`);
    zetBezig();
  }

  function mailDeel() {
    const m = ps.mail;
    const werkbon = ps.soort === 'werkbon';
    const memo = window.Rijk && typeof Rijk.veld === 'function' ? veilig(Rijk.veld(m.tekst, 'id="pbMailTekst"')) : html`<textarea id="pbMailTekst" rows="6">${m.tekst}</textarea>`;
    const host = ps.mi && ps.mi.methode === 'smtp' && ps.mi.host ? t('via {h}', 'via {h}', 'über {h}', { h: ps.mi.host }) : t('via VELDORIX', 'via VELDORIX', 'über VELDORIX');
    return html`<div class="pb-mail"><h4>${werkbon ? t('Werkbon e-mailen', 'Email work order', 'Arbeitsauftrag per E-Mail') : t('Pakbon e-mailen', 'Email packing slip', 'Lieferschein per E-Mail')}</h4>
<label class="veld" title="${t('Meerdere adressen scheiden met een komma', 'Separate multiple addresses with a comma', 'Mehrere Adressen mit Komma trennen')}">${t('Aan', 'To', 'An')}<input type="text" id="pbAan" value="${m.aan}"></label>
<label class="veld">${t('Onderwerp', 'Subject', 'Betreff')}<input type="text" id="pbOnderwerp" value="${m.onderwerp}"></label>
<label class="veld">${t('Bericht', 'Message', 'Nachricht')}${memo}</label>
<div class="pb-klein"><span class="teken-clip" aria-hidden="true">📎</span> ${m.bijlage}</div><div class="pb-klein">${host}</div>
<div class="pb-knoppen"><button type="button" class="btn primary" data-a="versturen">${t('Versturen', 'Send', 'Senden')}</button><button type="button" class="btn" data-a="mailDicht">${t('Annuleren', 'Cancel', 'Abbrechen')}</button></div></div>`;
  }

  function melden(tekst, fout) {
    if (!ps) return;
    ps.msg = tekst;
    ps.fout = !!fout;
    tekenMelding();
  }
  function tekenMelding() {
    const e = $('pbMelding');
    if (!e || !ps) return;
    e.className = 'pb-melding' + (ps.fout ? ' fout' : ps.bezig ? ' pb-bezig' : '');
    e.textContent = ps.bezig || ps.msg;
  }
  function zetBezig() {
    const p = $('pbPaneel');
    if (!p || !ps || !ps.bezig) return;
    p.querySelectorAll('button, input, select, textarea, rijk-memo').forEach(x => { x.disabled = true; });
  }

  // ---------------------------------------------------------------------------------------
  // Handlers

  function klik(e) {
    if (!ps) return;
    const b = e.target.closest && e.target.closest('[data-a]');
    if (!b || b.disabled || ps.bezig) return;
    const v = b.dataset.v;
    switch (b.dataset.a) {
      case 'soort':
        if (v === ps.soort || !SOORTEN.includes(v)) return;
        ps.soort = v;
        ps.kopieen = kopieenVanSoort();
        if (v === 'magazijnbon' && ps.mail) mailSluiten();
        bewaren();
        tekenPaneel();
        vraag(0);
        break;
      case 'meer': ps.alleDocs = true; tekenPaneel(); break;
      case 'afdrukken': uitvoer('afdrukken'); break;
      case 'pdf': uitvoer('pdf'); break;
      case 'mail': mailKnop(); break;
      case 'versturen': dlg.werk.opslaan(); break;
      case 'mailDicht': mailSluiten(); tekenPaneel(); break;
      default: break;
    }
  }

  // The chosen handles in list order (newest first), the starting document always first; a
  // handle the list lacks counts as place 0.
  function documentKiezen(handle, aan) {
    const plaats = new Map(ps.docs.map((d, i) => [d.cardsHandle, i]));
    const gekozen = new Set(ps.chs);
    if (aan) gekozen.add(handle); else gekozen.delete(handle);
    const rest = [...gekozen].filter(h => h !== ps.start).sort((x, y) => (plaats.get(x) ?? 0) - (plaats.get(y) ?? 0));
    ps.chs = gekozen.has(ps.start) ? [ps.start, ...rest] : rest;
  }

  function verandering(e) {
    if (!ps) return;
    const d = e.target;
    if (d.dataset && d.dataset.doc !== undefined) {
      const h = Number(d.dataset.doc);
      documentKiezen(h, d.checked);
      tekenPaneel();
      vraag(200);
      return;
    }
    if (d.dataset && d.dataset.optie) {
      ps.opties[d.dataset.optie] = d.checked;
      bewaren();
      vraag(0);
      return;
    }
    if (d.dataset && d.dataset.inst) {
      const sleutel = d.dataset.inst;
      instellingOpslaan(sleutel, d.type === 'checkbox' ? d.checked : d.value);
      return;
    }
    if (d.id === 'pbAdresKeuze') {
      const klant = ps.info && ps.info.klantId;
      if (klant === null || klant === undefined) return;
      ps.opties.bezorg[klant] = d.value === '' ? null : Number(d.value);
      vraag(0);
      return;
    }
    if (d.id === 'pbKopieen') {
      const n = kopieenLezen(d.value, 1);
      d.value = n;
      ps.kopieen = n;
      if (ps.soort === 'werkbon') { ps.werkbonKopieen = n; bewaren(); } else instellingOpslaan('kopieen', n);
    }
  }

  function invoer(e) {
    if (!ps) return;
    if (e.target.id === 'pbTekst') { ps.opties.tekst = e.target.value; vraag(400); }
  }

  async function instellingOpslaan(sleutel, waarde) {
    const s = ps;
    const soort = s.soort === 'werkbon' ? 'pakbon' : s.soort;
    if (s.inst[s.soort]) s.inst[s.soort][sleutel] = waarde;
    if (sleutel !== 'kopieen') vraag(0);
    try {
      const a = await api('pakbon_instellingen_opslaan', { [soort]: { [sleutel]: waarde } });
      if (ps !== s) return;
      s.inst = a;
    } catch (e) {
      if (ps !== s) return;
      melden(foutTekst(e), true);
    }
  }

  // ---------------------------------------------------------------------------------------
  // Output and mail

  function mailKnop() {
    if (!ps.chs.length || ps.soort === 'magazijnbon') return;
    if (!zelfVersturen()) { uitvoer('mail'); return; }
    const i = ps.info || {};
    ps.mail = {
      aan: typeof i.email === 'string' ? i.email : '', onderwerp: String(i.onderwerp ?? ''), tekst: String(i.tekst ?? ''),
      bijlage: i.bestandsnaam || 'Pakbon.pdf',
    };
    ps.mail.begin = { aan: ps.mail.aan, onderwerp: ps.mail.onderwerp, tekst: ps.mail.tekst };
    tekenPaneel();
    const doel = ps.mail.aan.trim() ? $('pbMailTekst') : $('pbAan');
    if (doel) doel.focus();
  }

  // The mail as its fields hold it.
  const mailInvoer = () => ({ aan: $('pbAan').value, onderwerp: $('pbOnderwerp').value, tekst: $('pbMailTekst').value });
  // True once the mail is sent, false when it was refused; the fields keep what was typed.
  async function versturen() {
    if (!ps || !ps.mail || !$('pbAan')) return false;
    const aan = String($('pbAan').value).trim();
    if (!aan) {
      melden(t('Vul een e-mailadres in bij Aan.', 'Enter an email address under To.', 'Geben Sie bei An eine E-Mail-Adresse ein.'), true);
      $('pbAan').focus();
      return false;
    }
    // The panel is drawn anew after the attempt: from what was typed, not from the proposal.
    const invoer = mailInvoer();
    Object.assign(ps.mail, invoer);
    await uitvoer('versturen', { aan, onderwerp: invoer.onderwerp, tekst: invoer.tekst });
    return !!ps && !ps.mail;
  }

  async function uitvoer(via, extra = {}) {
    if (!ps || ps.bezig || !ps.inst || !ps.chs.length) return;
    if ((via === 'mail' || via === 'versturen') && ps.soort === 'magazijnbon') return;
    const s = ps;
    s.bezig = {
      afdrukken: t('Afdrukken…', 'Printing…', 'Drucken…'),
      pdf: t('PDF maken…', 'Creating PDF…', 'PDF wird erstellt…'),
      mail: t('PDF maken en e-mail klaarzetten…', 'Creating PDF and preparing email…', 'PDF wird erstellt und E-Mail vorbereitet…'),
      versturen: t('PDF maken en versturen…', 'Creating PDF and sending…', 'PDF wird erstellt und gesendet…'),
    }[via];
    s.msg = ''; s.fout = false;
    tekenMelding(); zetBezig();
    let tekst = '', fout = false, notitie = '';
    try {
      if (!invoke) throw t('Dit werkt alleen in het programmavenster.', 'This only works in the program window.', 'Das geht nur im Programmfenster.');
      const opties = argumenten();
      const a = await invoke('pakbon_uitvoer', { cardsHandles: opties.cardsHandles, opties, via, kopieen: s.kopieen, taal: TAAL, ...extra }) || {};
      if (via === 'afdrukken') tekst = t('Naar de printer gestuurd ({n}×).', 'Sent to the printer ({n}×).', 'An den Drucker gesendet ({n}×).', { n: a.afgedrukt });
      else if (via === 'pdf') tekst = a.pad ? t('PDF opgeslagen:', 'PDF saved:', 'PDF gespeichert:') + ' ' + a.pad : '';
      else if (via === 'mail') {
        tekst = a.aan ? t('E-mail aan {a} staat klaar in je mailprogramma.', 'Email to {a} is ready in your mail program.', 'E-Mail an {a} liegt in Ihrem Mailprogramm bereit.', { a: a.aan })
          : t('E-mail staat klaar in je mailprogramma; vul daar het adres in.', 'Email is ready in your mail program; fill in the address there.', 'E-Mail liegt in Ihrem Mailprogramm bereit; tragen Sie dort die Adresse ein.');
      } else {
        const aan = a.aan || extra.aan;
        tekst = t('Verstuurd aan {a} (via {v}).', 'Sent to {a} (via {v}).', 'Gesendet an {a} (über {v}).', { a: aan, v: a.via || '' });
        notitie = s.soort === 'werkbon' ? t('Werkbon verstuurd aan {a}', 'Work order sent to {a}', 'Arbeitsauftrag gesendet an {a}', { a: aan })
          : t('Pakbon verstuurd aan {a}', 'Packing slip sent to {a}', 'Lieferschein gesendet an {a}', { a: aan });
        s.mail = null;
      }
    } catch (e) {
      tekst = foutTekst(e);
      fout = true;
    }
    if (ps !== s) return;
    s.bezig = '';
    s.msg = tekst; s.fout = fout;
    tekenPaneel();
    if (notitie) toast(notitie, 4000);
  }

  return {
    open,
    isOpen: () => !!ps,
    // For the screen tests.
    _staat: () => ps,
    zoomWaarde,
  };
})();
window.Pakbon = Pakbon;
