// The document window: one quote, order confirmation, invoice, credit note, advance or final
// invoice or draft as the back end answers it, the flows that create new documents, the
// deletion of an invoice, and the edit mode with its recalculation and saving.
//
// The screen computes no amount: every amount shown is the recorded total (view mode) or
// the answer of `factuur_reken` (edit mode). Customer names, numbers, references and history
// lines enter the page as text (esc or textContent); descriptions and notes only as rich
// text cleaned by Rijk.
'use strict';

const Factuur = (() => {
  const tt = (d, w) => t(d[0], d[1], d[2], w);
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const r4 = v => Math.floor(Number(v) * 10000 + 0.5) / 10000;
  const getalTekst = v => (Number.isFinite(v) ? String(r4(v)).replace('.', ',') : '');

  // A typed number: spaces and the euro sign dropped, empty is 0, with a comma the points are
  // thousands; NaN when it is no finite number.
  function leesGetal(s) {
    let x = String(s ?? '').replace(/[\s\u00a0€]/g, '');
    if (x === '') return 0;
    if (x.includes(',')) x = x.replace(/\./g, '').replace(',', '.');
    if (!/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(x)) return NaN;
    const n = Number(x);
    return Number.isFinite(n) ? n : NaN;
  }

  const SOORT = {
    0: ['Factuur', 'Invoice', 'Rechnung'], 1: ['Offerte', 'Quote', 'Angebot'], 2: ['Creditfactuur', 'Credit note', 'Gutschrift'],
    3: ['Concept', 'Draft', 'Entwurf'], 4: ['Orderbevestiging', 'Order confirmation', 'Auftragsbestätigung'],
  };
  const HISTORIE = {
    1: ['Herinnering', 'Reminder', 'Zahlungserinnerung'], 2: ['Aanmaning', 'Payment demand', 'Mahnung'],
    3: ['Ingebrekestelling', 'Notice of default', 'Inverzugsetzung'], 4: ['Opgeslagen', 'Saved', 'Gespeichert'],
    5: ['Afgedrukt', 'Printed', 'Gedruckt'], 6: ['PDF opgeslagen', 'PDF saved', 'PDF gespeichert'], 7: ['E-mail', 'Email', 'E-Mail'],
    8: ['Aangemaakt', 'Created', 'Erstellt'], 9: ['Betaallink gemaakt', 'Payment link created', 'Zahlungslink erstellt'],
    10: ['Gekopieerd', 'Copied', 'Kopiert'], 11: ['PEPPOL', 'PEPPOL', 'PEPPOL'], 12: ['Online akkoord', 'Accepted online', 'Online angenommen'],
  };
  const WOORDEN = {
    Gelukt: ['verstuurd', 'sent', 'gesendet'], Storing: ['mislukt', 'failed', 'fehlgeschlagen'],
    Klaargezet: ['klaargezet in het mailprogramma', 'prepared in the mail program', 'im Mailprogramm vorbereitet'],
    Aangeboden: ['aangeboden', 'submitted', 'übergeben'],
  };
  const BTW_WOORD = {
    '-1': ['?', '?', '?'], 0: ['geen', 'none', 'keine'], 6: ['verlegd', 'reverse charge', 'Reverse Charge'],
    7: ['verlegd', 'reverse charge', 'Reverse Charge'], 12: ['verlegd', 'reverse charge', 'Reverse Charge'],
    15: ['verlegd', 'reverse charge', 'Reverse Charge'], 8: ['ICP', 'ICP', 'ICP'], 9: ['ICP', 'ICP', 'ICP'],
    10: ['export', 'export', 'Export'], 11: ['privé', 'private', 'privat'],
  };

  let wrap = null;
  const st = {
    open: false, bezig: false, data: null, handle: null, rij: null, valuta: 'EUR',
    ed: null,      // the edit state while editing
    flow: null,    // the creation flow of a new document
    kiesWeg: null, // gives up the company choice while it is asked
  };

  function stijl() {
    if ($('factuurStijl')) return;
    const s = document.createElement('style');
    s.id = 'factuurStijl';
    s.textContent = `
/* The editor takes the width its line table needs, beyond the shell's cap for dialogs. */
#factDlg.dlg { width: min(1200px, 97vw); max-width: 97vw; }
.fd-kop { display: flex; align-items: center; gap: 10px; }
.fd-kop .fd-titel { font-size: 17px; font-weight: bold; }
.fd-sub { color: var(--zacht); margin: 2px 0 10px; }
.fd-knoppen { display: flex; gap: 6px; margin-left: auto; }
.fd-lijf { display: grid; grid-template-columns: minmax(0, 1fr) 280px; gap: 16px; }
.fd-lijf > div { min-width: 0; }
/* A column may be narrower than what it holds: what does not fit scrolls inside the column
   instead of running on under the next one, which would be drawn over it and take its clicks. */
.fd-regelsvak { overflow-x: auto; }
.fd-adres { white-space: pre-line; margin-bottom: 8px; }
.fd-velden { display: grid; grid-template-columns: max-content 1fr; gap: 2px 12px; margin-bottom: 8px; }
.fd-velden.edit { grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 6px 10px; }
.fd-velden label { display: flex; flex-direction: column; font-size: 12px; color: var(--zacht); }
table.fd-regels { width: 100%; border-collapse: collapse; margin: 6px 0; }
table.fd-regels th { text-align: left; font-size: 12px; color: var(--zacht); border-bottom: 1px solid #ccc; padding: 3px 4px; }
table.fd-regels td { padding: 3px 4px; border-bottom: 1px solid #eee; vertical-align: top; }
table.fd-regels .num { text-align: right; white-space: nowrap; }
table.fd-regels input.fld, table.fd-regels select.fld { width: 100%; box-sizing: border-box; min-width: 50px; }
table.fd-regels td.fd-omschr { min-width: 220px; }
table.fd-regels tr.dim td.fd-tot { opacity: .45; }
.fd-notitie { color: var(--zacht); font-size: 12px; }
.fd-fout { outline: 2px solid #c0392b; background: #fdecea; }
.fd-totalen { border: 1px solid #ddd; border-radius: 8px; padding: 8px 10px; }
.fd-totalen .r { display: flex; justify-content: space-between; gap: 8px; padding: 1px 0; }
.fd-totalen .r.som { font-weight: bold; border-top: 1px solid #ccc; margin-top: 3px; padding-top: 3px; }
.fd-klein { color: var(--zacht); font-size: 12px; margin-top: 6px; }
.fd-blok { margin-top: 12px; }
.fd-blok h4 { margin: 0 0 4px; font-size: 13px; }
.fd-blok .r { display: flex; justify-content: space-between; gap: 8px; }
.fd-hist .fout { color: #c0392b; }
.fd-melding { min-height: 20px; color: var(--zacht); flex: 1; }
.fd-melding.fout { color: #c0392b; }
.fd-voet { display: flex; gap: 8px; align-items: center; margin-top: 10px; }
.fd-keuze { display: flex; flex-direction: column; gap: 6px; margin-top: 8px; }
.fd-rechts > * { margin-bottom: 10px; }
.fd-set { border: 1px solid #ddd; border-radius: 6px; padding: 6px; margin: 4px 0; display: flex; gap: 6px; align-items: center; }
`;
    document.head.appendChild(s);
  }

  // The window is the one dialog, opened with the first thing it shows and gone when it closes.
  // Escape, its cross and its backdrop close it in view mode; while editing they cancel the
  // edit (the shell asking first when something changed, in the words of the document: a new
  // one goes as a whole), and a pending company choice is given up.
  let venD = null;
  const LEEG = document.createElement('div');
  function venster() {
    if (venD) return venD.element;
    stijl();
    venD = Dialoog.open({
      klasse: 'fd-venster',
      // The editor keeps its own account of its changes and saves with its own button; its
      // "Weggooien" ends the edit (a new document is thrown away), whatever asked.
      werk: {
        naam: () => (st.ed ? annuleerNaam() : ''),
        heeftWerk: () => !!(st.ed && st.ed.gewijzigd),
        vraag: () => (st.ed && st.ed.nieuw ? annuleerTekst() : ''),
        weggooien: () => editEinde(),
        opslaan: async () => { await opslaan(); return !st.ed; },
      },
      opAnnuleren: (bron, d) => {
        if (st.kiesWeg) st.kiesWeg();
        else if (st.ed) { if (st.ed.setPaneel) setSluiten(); else annuleer(); }
        else if (!st.bezig) d.sluit();
      },
      bijSluiten: () => { if (venD) { venD = null; wrap = null; sluit(); } },
    });
    wrap = venD.element;
    wrap.id = 'factDlg';
    wrap.addEventListener('keydown', toets);
    // Escape closes an open set panel first, before the window's own Escape asks about the edit.
    venD.body.addEventListener('keydown', e => {
      if (e.key !== 'Escape' || e.defaultPrevented || !st.ed || !st.ed.setPaneel) return;
      e.preventDefault();
      setSluiten();
    });
    return wrap;
  }
  // The window's content; a detached element once the window has closed.
  const dlg = () => (venD ? venD.body : LEEG);

  function toonVenster(inhoud) {
    venster();
    zetHtml(dlg(), inhoud);
  }

  // ---------------------------------------------------------------------------------------
  // Kind and number

  const kop = () => (st.data && st.data.kop) || {};
  const isBasis = k => Number(k.CardType) === 0 && Number(k.CardStatus) === 5;
  const isCreditKop = k => !!Number(k.IsCredit);
  function soortTekst(k) {
    if (isBasis(k)) return t('Basisfactuur', 'Base invoice', 'Basisrechnung');
    if (TAAL === 'nl' && k.CardTypeText) return k.CardTypeText;
    return tt(SOORT[isCreditKop(k) ? 2 : Number(k.CardType)] || SOORT[0]);
  }
  const statusTekstVan = k => (TAAL === 'nl' && k.StatusText ? k.StatusText : statusNaam(k.CardStatus));
  function titelVan(k) { return isBasis(k) ? soortTekst(k) : soortTekst(k) + ' ' + (k.FullCardID ?? ''); }

  function datumTekst(v) {
    if (v === null || v === undefined || v === '') return '';
    if (typeof v === 'number') return fmtDate(v);
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(v));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : String(v);
  }
  const geld = v => fmtMoney(Number(v) || 0, st.valuta);
  function btwWeergave(regel) {
    const code = Number(regel.BtwCode ?? -1);
    const pct = Number(regel.EenheidsBtwPercentage) || 0;
    const standaard = code > 0 && BTW_WOORD[code] ? tt(BTW_WOORD[code]) : (code === -1 || pct === 0) && BTW_WOORD[code] ? tt(BTW_WOORD[code]) : getalTekst(pct) + ' %';
    return window.Voorkeuren && typeof Voorkeuren.btwTekst === 'function' ? Voorkeuren.btwTekst(code, getalTekst(pct) + ' %', standaard) : standaard;
  }

  // ---------------------------------------------------------------------------------------
  // Opening and viewing

  async function open(rij) {
    if (st.open || st.bezig || !rij) return;
    // A bare handle is taken as well as a list row.
    if (typeof rij !== 'object') rij = { CardsHandle: Number(rij), FullCardID: '' };
    const handle = Number(rij.CardsHandle ?? rij.cardsHandle);
    if (!handle) return;
    st.open = true;
    st.rij = rij;
    st.handle = handle;
    toonVenster(html`<div class="fd-kop"><span class="spin"></span> ${t('{nr} laden…', 'Loading {nr}…', '{nr} wird geladen…', { nr: rij.FullCardID ?? '' })}</div>`);
    st.bezig = true;
    try {
      st.data = await api('factuur', { cardsHandle: handle });
      st.valuta = kop().Valuta || 'EUR';
      st.bezig = false;
      tekenView();
    } catch (e) {
      st.bezig = false;
      zetHtml(dlg(), html`<div class="fd-melding fout">${foutTekst(e)}</div><div class="dlg-f"><button class="btn" data-a="sluit">${t('Sluiten', 'Close', 'Schließen')}</button></div>`);
      dlg().querySelector('[data-a=sluit]').onclick = () => sluit();
    }
  }

  const isOpen = () => st.open;

  function kopHtml(extra) {
    const k = kop();
    return html`<div class="fd-kop"><span class="fd-titel">${titelVan(k)}</span>${extra}<div class="fd-knoppen"></div></div>`;
  }

  function subtitel(k) {
    const delen = [soortTekst(k)];
    if (isCreditKop(k) && k.OrigineelNummer) delen.push(t('bij factuur {nr}', 'for invoice {nr}', 'zu Rechnung {nr}', { nr: k.OrigineelNummer }));
    if (Number(k.IsVoorschotNota)) delen.push(t('voorschotnota', 'advance invoice', 'Vorschussrechnung'));
    if (Number(k.IsEindNota)) delen.push(t('eindnota', 'final invoice', 'Schlussrechnung'));
    const tm = st.data.termijn;
    if (tm && tm.bron) delen.push(tm.soort === 'rest' ? t('eindnota van {nr}', 'final invoice for {nr}', 'Schlussrechnung zu {nr}', { nr: tm.bron })
      : t('termijnfactuur van {nr}', 'instalment invoice for {nr}', 'Abschlagsrechnung zu {nr}', { nr: tm.bron }));
    if (Number(k.IsBtwVerlegd)) delen.push(t('btw verlegd', 'VAT reverse charged', 'Reverse Charge'));
    if (k.CompanyName) delen.push(k.CompanyName);
    return delen.join(' · ');
  }

  // The address as the document prints it (the country line of an address abroad with it),
  // its first line the name; the header's own address when the answer has none.
  function adresHtml(k) {
    const regel = v => (v ? '\n' + v : '');
    const gedrukt = Array.isArray(st.data.adres) ? st.data.adres.filter(Boolean) : [];
    if (gedrukt.length) return html`<div class="fd-adres"><b>${gedrukt[0]}</b>${gedrukt.slice(1).map(regel)}</div>`;
    return html`<div class="fd-adres"><b>${k.KlantNaam || ''}</b>${regel(k.LocatieNaam)}${regel(k.Adres)}${regel([k.Postcode, k.Plaats].filter(Boolean).join('  '))}</div>`;
  }

  function totaalRij(label, bedrag, klasse) {
    return html`<div class="r ${klasse || ''}"><span>${label}</span><span>${bedrag}</span></div>`;
  }
  // Rich text as the cleaner leaves it: only its own few tags, text escaped.
  const rijk = v => veilig(Rijk.toon(v));

  function tekenView() {
    const d = st.data, k = kop();
    const incl = !!Number(k.IsShowCardLinesInclBTW);
    // The unit prices as the document prints them (an older answer: as the lines).
    const prijzenIncl = typeof d.prijzenIncl === 'boolean' ? d.prijzenIncl : incl;
    const basis = isBasis(k);
    const regels = toObjects(d.regels);
    const soort = Number(k.CardType);
    const velden = [];
    const veld = (l, v) => { if (v !== null && v !== undefined && v !== '') velden.push(html`<span class="muted">${l}</span><span>${v}</span>`); };
    veld(t('Datum', 'Date', 'Datum'), datumTekst(k.CardDatum));
    veld(t('Vervaldatum', 'Due date', 'Fälligkeitsdatum'), datumTekst(k.VervalDatum));
    veld(t('Betaald op', 'Paid on', 'Bezahlt am'), datumTekst(k.DatumBetaald));
    veld(t('Uw kenmerk', 'Your reference', 'Ihr Zeichen'), k.KenmerkOpdrachtgever);
    veld(t('Ordernummer', 'Order number', 'Bestellnummer'), k.OrderNummer);
    veld(t('Verkoper', 'Salesperson', 'Verkäufer'), k.VerkoperNaam);
    let tabel;
    if (!regels.length) {
      tabel = html`<p class="muted">${t('Dit document heeft geen regels.', 'This document has no lines.', 'Dieses Dokument hat keine Zeilen.')}</p>`;
    } else {
      const korting = regels.some(r => Number(r.Korting));
      const kolommen = korting ? 8 : 7;
      const rijen = regels.map(r => {
        const merk = [Number(r.HideOnPrint) ? t('verborgen', 'hidden', 'verborgen') : '', Number(r.CardLineType) === 1 ? t('subtotaal', 'subtotal', 'Zwischensumme') : '',
          Number(r.IsKortingRegel) ? t('korting', 'discount', 'Rabatt') : ''].filter(Boolean).join(', ');
        const merkHtml = merk ? html` <span class="pill">${merk}</span>` : '';
        if (Number(r.IsTextRegel)) return html`<tr><td colspan="${kolommen}">${rijk(r.Omschrijving)}${merkHtml}</td></tr>`;
        const pct = Number(r.EenheidsBtwPercentage) || 0;
        const prijs = prijzenIncl ? Number(r.EenheidsPrijsExclBTW) * (1 + pct / 100) : Number(r.EenheidsPrijsExclBTW);
        return html`<tr><td>${r.ProductCode || ''}</td><td class="fd-omschr">${rijk(r.Omschrijving)}${merkHtml}${r.Aantekening ? html`<div class="fd-notitie">${rijk(r.Aantekening)}</div>` : ''}</td><td class="num">${aantalFmt(r.Hoeveelheid)}</td><td>${r.Eenheid || ''}</td><td class="num">${fmtPrijs(prijs, st.valuta)}</td><td class="num">${btwWeergave(r)}</td>${korting ? html`<td class="num">${Number(r.Korting) ? getalTekst(Number(r.Korting)) + ' %' : ''}</td>` : ''}<td class="num">${geld(incl ? r.TotaalPrijsInclBTW : r.TotaalPrijsExclBTW)}</td></tr>`;
      });
      tabel = html`<table class="fd-regels"><thead><tr><th>${t('Code', 'Code', 'Code')}</th><th>${t('Omschrijving', 'Description', 'Beschreibung')}</th><th class="num">${t('Aantal', 'Qty', 'Menge')}</th><th>${t('Eenheid', 'Unit', 'Einheit')}</th><th class="num">${prijzenIncl ? t('Prijs incl.', 'Price incl.', 'Preis brutto') : t('Prijs excl.', 'Price excl.', 'Preis netto')}</th><th class="num">${t('Btw', 'VAT', 'MwSt.')}</th>${korting ? html`<th class="num">${t('Korting', 'Discount', 'Rabatt')}</th>` : ''}<th class="num">${incl ? t('Totaal incl.', 'Total incl.', 'Summe brutto') : t('Totaal excl.', 'Total excl.', 'Summe netto')}</th></tr></thead><tbody>${rijen}</tbody></table>`;
    }
    zetHtml(dlg(), html`${kopHtml(html`<span class="badge ${statusClass(k.CardStatus)}">${statusTekstVan(k)}</span>`)}<div class="fd-sub">${subtitel(k)}</div><div class="fd-lijf"><div>${adresHtml(k)}<div class="fd-velden">${velden}</div>${k.IntroTekst ? html`<div class="fd-rijk">${rijk(k.IntroTekst)}</div>` : ''}${tabel}${k.AfsluitTekst ? html`<div class="fd-rijk">${rijk(k.AfsluitTekst)}</div>` : ''}</div><div class="fd-rechts">${totalenViewHtml(regels)}${termijnenHtml()}${voorschotHtml()}${soort === 0 && !basis ? betalingenHtml() : ''}${soort === 0 && !basis && window.Mollie ? html`<div class="fd-blok fd-mollie" hidden></div>` : ''}${historieHtml(soort, basis)}</div></div>`);
    knoppenView();
    dlg().querySelectorAll('[data-a]').forEach(b => { if (AKTIES[b.dataset.a]) b.onclick = AKTIES[b.dataset.a]; });
    const mollieVak = dlg().querySelector('.fd-mollie');
    if (mollieVak) window.Mollie.blok(mollieVak, st.handle, k);
    dlg().querySelectorAll('.fd-hist-meer').forEach(b => { b.onclick = () => { b.nextElementSibling.hidden = false; b.remove(); }; });
  }

  function totalenViewHtml(regels) {
    const d = st.data, k = kop();
    const h = [];
    const v = d.voorschot;
    if (Number(k.KortingOpTotaalBedrag)) {
      const sub = regels.filter(r => Number(r.CardLineType) === 0 && !Number(r.IsTextRegel)).reduce((s, r) => s + (Number(r.TotaalPrijsExclBTW) || 0), 0);
      const werk = v ? Number(v.werkExcl) : Number(k.TotaalBedragExclBTW);
      h.push(totaalRij(t('Subtotaal regels', 'Lines subtotal', 'Zwischensumme Zeilen'), geld(sub)));
      h.push(totaalRij(kortingLabel(Number(k.KortingOpTotaalBedragType) === 1, Number(k.KortingOpTotaalBedrag)), geld(Math.round((werk - sub) * 100) / 100)));
    }
    if (v) h.push(voorschotRijen(v));
    h.push(totaalRij(t('Totaal excl. btw', 'Total excl. VAT', 'Summe netto'), geld(k.TotaalBedragExclBTW)));
    for (const g of d.btw || []) h.push(totaalRij(g.naam + ' ' + t('over {b}', 'on {b}', 'auf {b}', { b: geld(g.excl) }), geld(g.btw)));
    h.push(totaalRij(t('Totaal incl. btw', 'Total incl. VAT', 'Summe brutto'), geld(k.TotaalBedragInclBTW), 'som'));
    const b = d.berekend || {};
    if (d.controle === 'anders') h.push(html`<div class="fd-klein">${t('Volgens de regels zou het totaal {e} excl. / {i} incl. btw zijn. Het vastgelegde totaal blijft staan.', 'According to the lines the total would be {e} excl. / {i} incl. VAT. The recorded total stays as it is.', 'Laut den Zeilen wäre die Summe {e} netto / {i} brutto. Die gespeicherte Summe bleibt bestehen.', { e: geld(b.excl), i: geld(b.incl) })}</div>`);
    if (d.controle === 'oudeRekenwijze') h.push(html`<div class="fd-klein">${t('Uitgerekend met een oudere rekenwijze (afronding pas op het totaal); de btw-specificatie hierboven is volgens de huidige rekenwijze.', 'Calculated with an older method (rounding only on the total); the VAT breakdown above follows the current calculation.', 'Mit einer älteren Rechenweise berechnet (Rundung erst auf die Summe); die MwSt.-Aufstellung oben folgt der aktuellen Berechnung.')}</div>`);
    return html`<div class="fd-totalen">${h}</div>`;
  }

  function kortingLabel(isBedrag, waarde) {
    return t('Factuurkorting', 'Invoice discount', 'Rechnungsrabatt') + (isBedrag ? '' : ' ' + getalTekst(waarde) + ' %');
  }
  function voorschotRijen(v) {
    const h = totaalRij(t('Het werk excl. btw', 'The work excl. VAT', 'Die Arbeit netto'), geld(v.werkExcl));
    const label = v.isBedrag ? t('Voorschot', 'Advance', 'Vorschuss') + ' ' + geld(v.waarde) + ' ' + (v.inclBtw ? t('incl. btw', 'incl. VAT', 'brutto') : t('excl. btw', 'excl. VAT', 'netto'))
      : t('Voorschot {p}', 'Advance {p}', 'Vorschuss {p}', { p: getalTekst(Number(v.waarde)) + ' %' });
    return html`${h}${totaalRij(label, geld(v.excl))}`;
  }

  function termijnenHtml() {
    const tm = st.data.termijn;
    if (!tm || !Array.isArray(tm.termijnen) || !tm.termijnen.length) return '';
    const facturen = tm.modus === 'facturen';
    const heden = vandaag();
    const h = [];
    for (const x of tm.termijnen) {
      const open = Number(x.open ?? x.openstaand ?? 0);
      let staat;
      if (facturen) staat = x.inDeMaak ? t('in de maak', 'being created', 'in Bearbeitung') : open < 0.005 ? t('betaald', 'paid', 'bezahlt') : t('{b} open', '{b} open', '{b} offen', { b: geld(open) });
      else if (open < 0.005) staat = t('betaald', 'paid', 'bezahlt');
      else if (Number(x.incl) - open > 0.004) staat = t('{b} open', '{b} open', '{b} offen', { b: geld(open) });
      else staat = String(x.datum || '') < heden ? t('vervallen', 'overdue', 'überfällig') : '';
      h.push(html`<div class="r" style="display:flex;justify-content:space-between;gap:6px"><span>${x.naam || ''} ${facturen ? (x.nummer || '') : datumTekst(x.datum)}</span><span>${geld(x.incl)} <span class="muted">${staat}</span></span></div>`);
    }
    return html`<div class="fd-blok"><h4>${facturen ? t('Termijnfacturen', 'Instalment invoices', 'Abschlagsrechnungen') : t('Betaalschema', 'Payment schedule', 'Zahlungsplan')}</h4>${h}</div>`;
  }

  function voorschotHtml() {
    const v = st.data.voorschot, k = kop();
    if (!v) return '';
    if (v.eindnota) return html`<div class="fd-blok">${t('Eindnota {nr} trekt dit voorschot af.', 'Final invoice {nr} deducts this advance.', 'Schlussrechnung {nr} zieht diesen Vorschuss ab.', { nr: v.eindnota.nummer })} <button class="btn small" data-a="eindnotaOpen">${t('Openen', 'Open', 'Öffnen')}</button></div>`;
    if (Number(k.CardStatus) === 4 || Number(k.CardStatus) === -1) return '';
    return html`<div class="fd-blok">${t('Klaar met het werk? De eindnota krijgt alle regels van deze voorschotnota, min het voorschot.', 'Work finished? The final invoice gets all lines of this advance invoice, less the advance.', 'Arbeit fertig? Die Schlussrechnung erhält alle Zeilen dieser Vorschussrechnung, abzüglich des Vorschusses.')} <button class="btn small" data-a="eindnotaMaken">${t('Eindnota maken…', 'Create final invoice…', 'Schlussrechnung erstellen…')}</button></div>`;
  }

  function betalingenHtml() {
    const k = kop();
    const bet = toObjects(st.data.betalingen);
    const h = [];
    if (!bet.length) h.push(html`<div class="muted">${t('Nog niets betaald.', 'Nothing paid yet.', 'Noch nichts bezahlt.')}</div>`);
    for (const b of bet) {
      const via = b.Creditfactuur ? t('creditfactuur {nr}', 'credit note {nr}', 'Gutschrift {nr}', { nr: b.Creditfactuur }) : (b.BedragVoldaanVia || '');
      h.push(totaalRij((datumTekst(b.DatumVoldaan) || t('datum onbekend', 'date unknown', 'Datum unbekannt')) + (via ? ' · ' + via : ''), geld(b.BedragVoldaan)));
    }
    h.push(totaalRij(t('Openstaand', 'Outstanding', 'Offen'), geld(k.Openstaand), 'som'));
    const open = Number(k.Openstaand) > 0.00999;
    const status = Number(k.CardStatus);
    if (window.Betalingen && status !== -1 && status !== 4)
      h.push(html`<button class="btn small" data-a="betalingen">${open ? t('Betaling registreren…', 'Register payment…', 'Zahlung erfassen…') : t('Betalingen…', 'Payments…', 'Zahlungen…')}</button> `);
    if (window.Herinneringen && !st.ed && open && [0, 9, 10, 11, 12, 13].includes(status))
      h.push(html`<button class="btn small" data-a="herinnering">${t('Herinnering…', 'Reminder…', 'Erinnerung…')}</button>`);
    return html`<div class="fd-blok"><h4>${t('Betalingen', 'Payments', 'Zahlungen')}</h4>${h}</div>`;
  }

  function historieHtml(soort, basis) {
    const hist = st.data.historie || [];
    if (!hist.length && (soort !== 0 || basis)) return '';
    const kopje = html`<h4>${t('Historie', 'History', 'Verlauf')}</h4>`;
    if (!hist.length) {
      return html`<div class="fd-blok fd-hist">${kopje}<div class="muted">${t('Nog niet afgedrukt, als PDF opgeslagen of verstuurd.', 'Not yet printed, saved as PDF or sent.', 'Noch nicht gedruckt, als PDF gespeichert oder gesendet.')} <a href="#" data-a="voorbeeld">${t('Nu versturen…', 'Send now…', 'Jetzt senden…')}</a></div></div>`;
    }
    const regel = x => {
      const cat = HISTORIE[Number(x.categorie)] ? tt(HISTORIE[Number(x.categorie)]) : t('Actie {n}', 'Action {n}', 'Aktion {n}', { n: x.categorie });
      let fout = false;
      const oms = String(x.omschrijving || '').replace(/\b(Gelukt|Storing|Klaargezet|Aangeboden)\b/g, w => { if (w === 'Storing') fout = true; return tt(WOORDEN[w]); });
      const m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})/.exec(String(x.moment || ''));
      const moment = m ? m[3] + '-' + m[2] + '-' + m[1] + ' ' + m[4] + ':' + m[5] : String(x.moment || '');
      return html`<div class="fd-hregel${fout ? ' fout' : ''}"><b>${cat}</b> ${oms} <span class="muted">${moment}${x.door ? ' · ' + x.door : ''}</span></div>`;
    };
    const meer = hist.length > 5
      ? html`<a href="#" class="fd-hist-meer">${t('Nog {n} eerder', '{n} more earlier', 'Noch {n} frühere', { n: hist.length - 5 })}</a><div hidden>${hist.slice(5).map(regel)}</div>` : '';
    return html`<div class="fd-blok fd-hist">${kopje}${hist.slice(0, 5).map(regel)}${meer}</div>`;
  }

  function knoppenView() {
    const k = kop(), d = st.data;
    const balk = dlg().querySelector('.fd-knoppen');
    const soort = Number(k.CardType), basis = isBasis(k);
    const knop = (a, tekst, titel) => {
      const b = document.createElement('button');
      b.className = 'btn small';
      b.dataset.a = a;
      b.textContent = tekst;
      if (titel) b.title = titel;
      balk.appendChild(b);
    };
    knop('voorbeeld', basis ? t('Voorbeeld', 'Preview', 'Vorschau') : t('Voorbeeld en versturen', 'Preview and send', 'Vorschau und senden'), 'Ctrl+P');
    if (!basis && [0, 1, 4].includes(soort) && window.Pakbon) knop('pakbon', t('Pakbon', 'Packing slip', 'Lieferschein'));
    const tm = d.termijn || {};
    if (!basis && [0, 1, 4].includes(soort) && !isCreditKop(k) && !tm.bron && window.Termijnen)
      knop('termijnen', t('Termijnen', 'Instalments', 'Raten') + (tm.aantal ? ' (' + tm.aantal + ')' : ''));
    if (soort === 0 && !basis && window.Betalingen && ![-1, 4].includes(Number(k.CardStatus))) {
      knop('betaald', t('Betaald', 'Paid', 'Bezahlt'));
      balk.lastChild.disabled = !(Number(k.Openstaand) > 0.00999);
    }
    if (kanCrediteren(k)) knop('crediteren', t('Crediteren', 'Credit', 'Gutschreiben'), t('Een creditfactuur bij deze factuur maken', 'Create a credit note for this invoice', 'Eine Gutschrift zu dieser Rechnung erstellen'));
    if ([0, 1].includes(soort) && !basis && !isCreditKop(k) && Number(k.CardStatus) !== -1) knop('kopieren', t('Kopiëren…', 'Copy…', 'Kopieren…'));
    knop('bewerk', t('Bewerken', 'Edit', 'Bearbeiten'), 'F2');
  }
  // A saved invoice that is neither credited nor a credit note, a base invoice or a draft.
  const kanCrediteren = k => Number(k.CardType) === 0 && !isCreditKop(k) && ![-1, 4, 5, 8].includes(Number(k.CardStatus));
  // The shown document as a list row, for the flows that start from one.
  const getoondeRij = () => ({ ...kop(), CardsHandle: st.handle, CompanyID: st.rij && st.rij.CompanyID });

  function laterScherm(naam, f) {
    const m = window[naam];
    if (m && typeof m[f] === 'function') return m;
    toast(t('Dit scherm is er nog niet.', 'This screen is not available yet.', 'Dieser Bildschirm ist noch nicht verfügbar.'), 4000);
    return null;
  }
  const AKTIES = {
    voorbeeld: e => { if (e) e.preventDefault(); voorbeeld(); },
    pakbon: () => { const m = laterScherm('Pakbon', 'open'); if (m) m.open({ CardsHandle: st.handle, FullCardID: kop().FullCardID }); },
    termijnen: () => { const m = laterScherm('Termijnen', 'open'); if (m) m.open({ CardsHandle: st.handle, FullCardID: kop().FullCardID, CardType: kop().CardType }); },
    betalingen: () => { const m = laterScherm('Betalingen', 'open'); if (m) m.open({ CardsHandle: st.handle, FullCardID: kop().FullCardID }); },
    betaald: () => { const m = laterScherm('Betalingen', 'betaald'); if (m) m.betaald({ CardsHandle: st.handle, FullCardID: kop().FullCardID }); },
    herinnering: () => { const m = laterScherm('Herinneringen', 'vanFactuur'); if (m) m.vanFactuur({ CardsHandle: st.handle, FullCardID: kop().FullCardID }); },
    bewerk: () => bewerk(),
    eindnotaOpen: () => { const e = st.data.voorschot.eindnota; sluit(); open({ CardsHandle: e.cardsHandle, FullCardID: e.nummer }); },
    eindnotaMaken: () => { const rij = { ...kop() }; sluit(); eindnota(rij); },
    crediteren: () => { const rij = getoondeRij(); sluit(); crediteren(rij); },
    kopieren: () => kopieren(getoondeRij()),
  };

  // The preview screens hook in here; until then the button says so.
  function voorbeeld(doel) {
    if (!st.data || st.ed) return;
    if (typeof Factuur.voorbeeldOpenen === 'function') { Factuur.voorbeeldOpenen(st.handle, doel); return; }
    toast(t('Het voorbeeld is er nog niet.', 'The preview is not available yet.', 'Die Vorschau ist noch nicht verfügbar.'), 4000);
  }

  async function ververs(handle) {
    if (!st.open || st.ed || st.bezig || Number(handle) !== st.handle || !st.data) return;
    try {
      st.data = await api('factuur', { cardsHandle: st.handle });
      st.valuta = kop().Valuta || 'EUR';
      if (!st.ed) tekenView();
    } catch (e) { toast(foutTekst(e), 4000); }
  }

  function sluit() {
    if (st.ed) {
      const ed = st.ed;
      st.ed = null;
      if (ed.nieuw) api('factuur_weggooien', { cardsHandle: ed.handle }).catch(() => {});
      else api('factuur_sluit', { cardsHandle: ed.handle }).catch(() => {});
    }
    st.open = false;
    st.data = null;
    st.handle = null;
    st.flow = null;
    const d = venD;
    venD = null;
    wrap = null;
    if (d) d.sluit();
    lijstenVernieuwen();
    if (window.Herinneringen && typeof Herinneringen.laad === 'function') Herinneringen.laad();
  }

  // The lists of this window's documents reload when it closes or saves.
  function lijstenVernieuwen() {
    document.dispatchEvent(new CustomEvent('factuur-dicht'));
    if (typeof window.reloadFacturen === 'function') { try { window.reloadFacturen(); } catch (e) { /* the list shows its own error */ } }
  }

  function toets(e) {
    if (!st.open) return;
    if (e.key === 'F5') { e.preventDefault(); e.stopPropagation(); return; }
    if (st.ed) { editToets(e); return; }
    if ((e.key === 'F2' || e.key === 'F7') && st.data) { e.preventDefault(); bewerk(); }
    else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'p') { e.preventDefault(); voorbeeld(); }
  }
  // ---------------------------------------------------------------------------------------
  // Creating documents

  const klantNaam = k => (k && (k.Bedrijfsnaam || k.VolledigeNaam || k.Klant || k.KlantNaam)) || t('klant {n}', 'customer {n}', 'Kunde {n}', { n: k ? k.KlantID : '' });

  async function bedrijfKiezen(flow) {
    const lijst = await api('bedrijven', {});
    if (!Array.isArray(lijst) || !lijst.length) return { bedrijf: null };
    if (lijst.length === 1) return { bedrijf: lijst[0].id };
    return new Promise(klaar => {
      const vraag = flow.vraag || (flow.soort === 1 ? t('Van welk bedrijf is de offerte?', 'Which company is the quote from?', 'Von welcher Firma ist das Angebot?')
        : t('Van welk bedrijf is de factuur?', 'Which company is the invoice from?', 'Von welcher Firma ist die Rechnung?'));
      zetHtml(dlg(), html`<div class="fd-kop"><span class="fd-titel">${flow.titel}</span></div><div class="fd-sub">${flow.sub || ''}</div><div class="fd-vraag">${vraag}</div><div class="fd-keuze"></div>`);
      const keuze = dlg().querySelector('.fd-keuze');
      let voorkeur = null;
      // Escape, the cross or the backdrop give the choice up (see venster()).
      const einde = w => { st.kiesWeg = null; klaar(w); };
      st.kiesWeg = () => einde(null);
      for (const b of lijst) {
        const knop = document.createElement('button');
        knop.className = 'btn';
        knop.textContent = b.naam || t('Bedrijf {n}', 'Company {n}', 'Firma {n}', { n: b.id });
        knop.onclick = () => einde({ bedrijf: b.id });
        keuze.appendChild(knop);
        if (Number(b.id) === Number(flow.voorkeurBedrijf)) voorkeur = knop;
      }
      (voorkeur || keuze.firstChild).focus();
    });
  }

  // The road of every creation flow: company, create request, open in edit mode as new.
  async function maakEnOpen(flow) {
    if (st.open || st.bezig) return false;
    st.open = true;
    st.bezig = true;
    const bezigKop = html`<div class="fd-kop"><span class="fd-titel">${flow.titel + '…'}</span> <span class="spin"></span></div>`;
    toonVenster(bezigKop);
    let gemaakt = null;
    try {
      let bedrijf = null;
      if (!flow.vastBedrijf) {
        const k = await bedrijfKiezen(flow);
        if (!k) { st.bezig = false; sluit(); return false; }
        bedrijf = k.bedrijf;
      }
      zetHtml(dlg(), bezigKop);
      const a = await flow.maak(bedrijf);
      gemaakt = { CardsHandle: Number(a.cardsHandle), FullCardID: a.fullCardId };
      const data = await api('factuur', { cardsHandle: gemaakt.CardsHandle, bewerken: true });
      st.data = data;
      st.handle = gemaakt.CardsHandle;
      st.rij = gemaakt;
      st.valuta = kop().Valuta || 'EUR';
      st.flow = flow;
      st.bezig = false;
      editStart(data, true);
      lijstenVernieuwen();
      return true;
    } catch (e) {
      if (gemaakt) api('factuur_weggooien', { cardsHandle: gemaakt.CardsHandle }).catch(() => {});
      st.bezig = false;
      st.ed = null;
      sluit();
      toast(foutTekst(e), 6000);
      return false;
    }
  }

  function nieuw(klant, soort = 0) {
    if (!klant || !klant.KlantID) { toast(t('Kies eerst een klant', 'Select a customer first', 'Wählen Sie zuerst einen Kunden'), 4000); return Promise.resolve(false); }
    soort = Number(soort) === 1 ? 1 : 0;
    return maakEnOpen({
      soort, titel: soort === 1 ? t('Nieuwe offerte', 'New quote', 'Neues Angebot') : t('Nieuwe factuur', 'New invoice', 'Neue Rechnung'),
      sub: t('voor {k}', 'for {k}', 'für {k}', { k: klantNaam(klant) }),
      maak: bedrijf => api('factuur_nieuw', { klantId: Number(klant.KlantID), bedrijf, soort }),
    });
  }
  function voorschotnota(klant) {
    if (!klant || !klant.KlantID) { toast(t('Kies eerst een klant', 'Select a customer first', 'Wählen Sie zuerst einen Kunden'), 4000); return Promise.resolve(false); }
    return maakEnOpen({
      soort: 0, voorschot: true, titel: t('Nieuwe voorschotnota', 'New advance invoice', 'Neue Vorschussrechnung'), sub: t('voor {k}', 'for {k}', 'für {k}', { k: klantNaam(klant) }),
      maak: bedrijf => api('factuur_nieuw', { klantId: Number(klant.KlantID), bedrijf, voorschot: true }),
    });
  }
  function eindnota(rij) {
    if (!rij || !Number(rij.IsVoorschotNota)) { toast(t('Kies eerst een voorschotnota', 'Select an advance invoice first', 'Wählen Sie zuerst eine Vorschussrechnung'), 4000); return Promise.resolve(false); }
    if (st.open && !st.ed && !st.bezig) sluit();
    return maakEnOpen({
      soort: 0, vastBedrijf: true, titel: t('Eindnota bij voorschotnota {nr}', 'Final invoice for advance invoice {nr}', 'Schlussrechnung zu Vorschussrechnung {nr}', { nr: rij.FullCardID }),
      maak: () => api('factuur_nieuw', { eindnotaVan: Number(rij.CardsHandle) }),
    });
  }
  async function naarFactuur(rij) {
    if (!rij || Number(rij.CardType) !== 1) { toast(t('Kies eerst een offerte', 'Select a quote first', 'Wählen Sie zuerst ein Angebot'), 4000); return false; }
    if (st.open || st.bezig) return false;
    const status = Number(rij.CardStatus);
    if (status === 3 || status === 14 || rij.Factuur) {
      const vraag = rij.Factuur ? t('Uit offerte {nr} is al factuur {f} gemaakt. Nog een factuur maken?', 'Invoice {f} has already been created from quote {nr}. Create another invoice?', 'Aus Angebot {nr} wurde bereits Rechnung {f} erstellt. Noch eine Rechnung erstellen?', { nr: rij.FullCardID, f: rij.Factuur })
        : t('Offerte {nr} is al gefactureerd. Nog een factuur maken?', 'Quote {nr} has already been invoiced. Create another invoice?', 'Angebot {nr} wurde bereits in Rechnung gestellt. Noch eine Rechnung erstellen?', { nr: rij.FullCardID });
      if (!await bevestig(vraag, { ja: t('Nog een factuur maken', 'Create another invoice', 'Noch eine Rechnung erstellen') })) return false;
    }
    try { await api('factuur_uit_offerte', { cardsHandle: Number(rij.CardsHandle), controle: true }); } catch (e) { toast(foutTekst(e), 6000); return false; }
    return maakEnOpen({
      soort: 0, uitOfferte: rij.FullCardID, titel: t('Factuur uit offerte {nr}', 'Invoice from quote {nr}', 'Rechnung aus Angebot {nr}', { nr: rij.FullCardID }),
      sub: t('de regels van de offerte komen erin', 'the lines of the quote are copied in', 'die Zeilen des Angebots werden übernommen'), voorkeurBedrijf: rij.CompanyID,
      maak: bedrijf => api('factuur_uit_offerte', { cardsHandle: Number(rij.CardsHandle), bedrijf }),
    });
  }
  // The hours screen: `args` are the hours arguments of `uren_factureren`.
  function uitUren(naam, args) {
    return maakEnOpen({
      soort: 0, titel: t('Factuur uit uren en ritten', 'Invoice from hours and trips', 'Rechnung aus Stunden und Fahrten'), sub: t('voor {n}', 'for {n}', 'für {n}', { n: naam || '' }),
      maak: bedrijf => api('uren_factureren', Object.assign({}, args || {}, { bedrijf })),
    });
  }
  async function uitTermijn(id, naam, nummer) {
    if (st.bezig) return false;
    if (st.open && !st.ed) sluit();
    try { await api('termijn_factureren', { id: Number(id), controle: true }); } catch (e) { toast(foutTekst(e), 6000); return false; }
    return maakEnOpen({
      soort: 0, titel: t('{t} van {nr}', '{t} of {nr}', '{t} von {nr}', { t: naam || '', nr: nummer || '' }),
      sub: t('termijnfactuur uit het termijnschema', 'instalment invoice from the schedule', 'Abschlagsrechnung aus dem Ratenplan'),
      maak: bedrijf => api('termijn_factureren', { id: Number(id), bedrijf }),
    });
  }
  // Why a row cannot be copied, before anything is asked; '' when it can be.
  function kopieWeigering(rij) {
    const soort = rij ? Number(rij.CardType) : -1;
    if (!rij || (soort !== 0 && soort !== 1)) return t('Kies eerst een factuur of offerte', 'Select an invoice or quote first', 'Wählen Sie zuerst eine Rechnung oder ein Angebot');
    if (Number(rij.IsCredit)) {
      return t('Een creditfactuur kan niet gekopieerd worden. Nog een creditfactuur maken? Kies dan de factuur en Crediteren.',
        'A credit note cannot be copied. Another credit note? Select the invoice and choose Credit.',
        'Eine Gutschrift kann nicht kopiert werden. Noch eine Gutschrift? Wählen Sie die Rechnung und Gutschreiben.');
    }
    return '';
  }
  // "Kopiëren…" of an invoice or quote, from the window or a list: the customer the copy is
  // for (the same one proposed), then the copy, opened in the editor.
  async function kopieren(rij) {
    const weigering = kopieWeigering(rij);
    if (weigering) { toast(weigering, 5000); return false; }
    if (st.bezig || st.ed || !window.DocLijst) return false;
    const nr = rij.FullCardID;
    const klant = await DocLijst.kiesKlant(rij.KlantID, {
      titel: Number(rij.CardType) === 1 ? t('Offerte {nr} kopiëren', 'Copy quote {nr}', 'Angebot {nr} kopieren', { nr }) : t('Factuur {nr} kopiëren', 'Copy invoice {nr}', 'Rechnung {nr} kopieren', { nr }),
      sub: t('Voor welke klant is de kopie? Voorgesteld: dezelfde klant.', 'Which customer is the copy for? Suggested: the same customer.', 'Für welchen Kunden ist die Kopie? Vorgeschlagen: derselbe Kunde.'),
      knop: t('Kopie maken', 'Create copy', 'Kopie erstellen'),
    });
    if (!klant) return false;
    if (st.open && !st.ed && !st.bezig) sluit();
    return kopie(rij, klant);
  }
  function kopie(rij, klant) {
    const weigering = kopieWeigering(rij);
    if (weigering) { toast(weigering, 4000); return Promise.resolve(false); }
    const soort = Number(rij.CardType);
    const doel = klant || { KlantID: rij.KlantID, Bedrijfsnaam: rij.Klant };
    return maakEnOpen({
      soort, titel: soort === 1 ? t('Kopie van offerte {nr}', 'Copy of quote {nr}', 'Kopie von Angebot {nr}', { nr: rij.FullCardID }) : t('Kopie van factuur {nr}', 'Copy of invoice {nr}', 'Kopie von Rechnung {nr}', { nr: rij.FullCardID }),
      sub: t('voor {k}', 'for {k}', 'für {k}', { k: klantNaam(doel) }), voorkeurBedrijf: rij.CompanyID,
      maak: bedrijf => api(soort === 1 ? 'offerte_kopie' : 'factuur_kopie', { cardsHandle: Number(rij.CardsHandle), klantId: Number(doel.KlantID), bedrijf }),
    });
  }
  function crediteren(rij) {
    if (!rij || Number(rij.CardType) !== 0) { toast(t('Kies eerst een factuur', 'Select an invoice first', 'Wählen Sie zuerst eine Rechnung'), 4000); return Promise.resolve(false); }
    if (Number(rij.IsCredit) || Number(rij.CardStatus) === 4) {
      toast(t('Deze factuur is al gecrediteerd, of is zelf een creditfactuur.', 'This invoice has already been credited, or is a credit note itself.', 'Diese Rechnung wurde bereits gutgeschrieben oder ist selbst eine Gutschrift.'), 5000);
      return Promise.resolve(false);
    }
    return maakEnOpen({
      soort: 0, credit: rij.FullCardID, vastBedrijf: true, titel: t('Creditfactuur bij factuur {nr}', 'Credit note for invoice {nr}', 'Gutschrift zu Rechnung {nr}', { nr: rij.FullCardID }),
      maak: () => api('factuur_crediteren', { cardsHandle: Number(rij.CardsHandle) }),
    });
  }
  // The drafts, quotes and orders screens' own flows: kind, titles, texts and the request.
  function maakNieuw(o) {
    return maakEnOpen({
      soort: o.soort, titel: o.titel, sub: o.sub, vraag: o.vraag, voorkeurBedrijf: o.voorkeurBedrijf, vastBedrijf: !o.bedrijfKiezen && o.bedrijfKiezen !== undefined,
      maak: o.maak, teksten: o.teksten || {},
    });
  }

  async function wissen(rij) {
    if (!rij || Number(rij.CardType) !== 0) { toast(t('Kies eerst een factuur', 'Select an invoice first', 'Wählen Sie zuerst eine Rechnung'), 4000); return false; }
    if (st.bezig) return false;
    const handle = Number(rij.CardsHandle);
    let c;
    try { c = await api('factuur_wissen', { cardsHandle: handle, controle: true }); } catch (e) { toast(foutTekst(e), 8000); return false; }
    const credit = !!Number(rij.IsCredit);
    const nr = rij.FullCardID;
    const creditnotas = (c && Array.isArray(c.creditnotas) ? c.creditnotas : []).map(x => (typeof x === 'object' ? x.nummer : x)).filter(Boolean);
    const origineel = c && (c.origineel || c.factuur);
    let vraag;
    if (credit && origineel) vraag = t('Creditfactuur {nr} wissen? Wat hij van factuur {f} aftrok, staat dan weer open.', 'Delete credit note {nr}? What it deducted from invoice {f} is then outstanding again.', 'Gutschrift {nr} löschen? Was sie von Rechnung {f} abgezogen hat, ist dann wieder offen.', { nr, f: origineel });
    else if (credit) vraag = t('Creditfactuur {nr} wissen?', 'Delete credit note {nr}?', 'Gutschrift {nr} löschen?', { nr });
    else if (creditnotas.length) vraag = t('Factuur {nr} wissen? De creditfacturen gaan mee: {c}.', 'Delete invoice {nr}? Its credit notes are deleted too: {c}.', 'Rechnung {nr} löschen? Die Gutschriften werden mitgelöscht: {c}.', { nr, c: creditnotas.join(', ') });
    else vraag = t('Factuur {nr} wissen?', 'Delete invoice {nr}?', 'Rechnung {nr} löschen?', { nr });
    vraag += ' ' + t('De regels, betalingen en het logboek gaan mee. Dit kan niet ongedaan gemaakt worden.', 'The lines, payments and log go with it. This cannot be undone.', 'Zeilen, Zahlungen und Protokoll werden mitgelöscht. Das kann nicht rückgängig gemacht werden.');
    const ja = await weggooiVraag(credit ? t('Creditfactuur wissen', 'Delete credit note', 'Gutschrift löschen') : t('Factuur wissen', 'Delete invoice', 'Rechnung löschen'), { tekst: vraag, ja: t('Wissen', 'Delete', 'Löschen') });
    if (!ja) return false;
    try {
      await api('factuur_wissen', { cardsHandle: handle });
      if (st.open && st.handle === handle && !st.ed) sluit();
      toast(credit ? t('Creditfactuur {nr} gewist', 'Credit note {nr} deleted', 'Gutschrift {nr} gelöscht', { nr }) : t('Factuur {nr} gewist', 'Invoice {nr} deleted', 'Rechnung {nr} gelöscht', { nr }), 3000);
      return true;
    } catch (e) {
      toast(foutTekst(e), 8000);
      return false;
    } finally {
      lijstenVernieuwen();
    }
  }

  async function actie(rij, wat) {
    if (!rij) { toast(t('Kies eerst een factuur', 'Select an invoice first', 'Wählen Sie zuerst eine Rechnung'), 4000); return; }
    await open(rij);
    if (!st.data) return;
    if (wat === 'bewerk' || wat === 'bewerken') bewerk();
    else if (wat) voorbeeld(wat);
  }

  // ---------------------------------------------------------------------------------------
  // Edit mode

  const GEEN_KEUZES = { pcts: [21, 9, 0], standaard: 21 };

  function meestGebruikt(regels, keuzes) {
    const tel = new Map();
    for (const r of regels) {
      if (Number(r.IsTextRegel)) continue;
      const p = Number(r.EenheidsBtwPercentage) || 0;
      tel.set(p, (tel.get(p) || 0) + 1);
    }
    if (!tel.size) return keuzes.standaard;
    const lijst = [...tel.entries()];
    const heel = lijst.filter(([p]) => Number.isInteger(p)).sort((a, b) => a[0] - b[0]);
    const rest = lijst.filter(([p]) => !Number.isInteger(p));
    let beste = null;
    for (const x of heel.concat(rest)) if (!beste || x[1] > beste[1]) beste = x;
    return beste[0];
  }

  async function bewerk() {
    if (!st.open || !st.data || st.ed || st.bezig) return;
    st.bezig = true;
    let d;
    try {
      d = await api('factuur', { cardsHandle: st.handle, bewerken: true });
    } catch (e) {
      st.bezig = false;
      toast(foutTekst(e), 5000);
      return;
    }
    st.bezig = false;
    if (d.nietBewerkbaar) {
      api('factuur_sluit', { cardsHandle: st.handle }).catch(() => {});
      st.data = d;
      st.valuta = kop().Valuta || 'EUR';
      tekenView();
      toast(d.nietBewerkbaar, 7000);
      return;
    }
    st.data = d;
    st.valuta = kop().Valuta || 'EUR';
    editStart(d, false);
  }

  // The project choice of the projects screen, when that screen is there.
  function projectVeld(ed, k) {
    if (!window.Projecten || typeof window.Projecten.kiesVeld !== 'function') return '';
    return window.Projecten.kiesVeld(ed.kop.projectId, k.KlantID, 'data-k="projectId"', '');
  }

  // The due date follows the date by a number of days, until the user sets it by hand. A new
  // document keeps the distance it was made with (the customer's term; a credit note's due
  // date is its date); a stored one follows only while its due date still lies the customer's
  // `termijn` after its date, for otherwise someone set it so. The days it follows by, or null.
  function vervalVolgt(datum, verval, termijn, nieuw) {
    const afstand = dagenTussen(datum, verval);
    if (afstand === null) return null;
    return nieuw || afstand === termijn ? afstand : null;
  }
  // Days from one "YYYY-MM-DD" to another, null when either is no date; counted in UTC, so
  // that a change of summer time is no day.
  function dagenTussen(van, tot) {
    const dag = s => (/^\d{4}-\d{2}-\d{2}$/.test(s) ? Date.UTC(+s.slice(0, 4), +s.slice(5, 7) - 1, +s.slice(8, 10)) : NaN);
    const a = dag(String(van ?? '')), b = dag(String(tot ?? ''));
    return Number.isFinite(a) && Number.isFinite(b) ? Math.round((b - a) / 86400000) : null;
  }
  function dagenLater(iso, n) {
    const d = new Date(Date.UTC(+iso.slice(0, 4), +iso.slice(5, 7) - 1, +iso.slice(8, 10) + n));
    return d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1) + '-' + pad(d.getUTCDate());
  }
  // A changed date moves the due date along while it follows; a due date typed stays.
  function vervalVolgen(ed) {
    const datum = dlg().querySelector('.fd-velden [data-k=datum]'), verval = dlg().querySelector('.fd-velden [data-k=vervaldatum]');
    if (!datum || !verval) return;
    datum.addEventListener('input', () => {
      if (ed.vervalDagen === null || !ed.kop.datum) return;
      verval.value = dagenLater(ed.kop.datum, ed.vervalDagen);
      ed.kop.vervaldatum = verval.value;
    });
    verval.addEventListener('input', () => { ed.vervalDagen = null; });
  }

  function editStart(d, nieuw) {
    const k = d.kop || {};
    const keuzes = d.btwKeuzes && Array.isArray(d.btwKeuzes.pcts) ? d.btwKeuzes : GEEN_KEUZES;
    const vk = window.Voorkeuren ? Voorkeuren : null;
    const editorVk = vk && typeof vk.editor === 'function' ? vk.editor() : {};
    const werkplek = vk && typeof vk.werkplek === 'function' ? vk.werkplek() : { regelBijLeeg: true, sprong: 'productCode' };
    const verlegd = !!Number(k.IsBtwVerlegd);
    const vrij = !!Number(k.IsVrijgesteld);
    const regelsIncl = !!Number(k.IsShowCardLinesInclBTW) && !verlegd && !vrij && !editorVk.altijdExcl;
    const kopInvoer = {
      datum: String(k.CardDatum ?? '').slice(0, 10), vervaldatum: String(k.VervalDatum ?? '').slice(0, 10),
      kenmerk: k.KenmerkOpdrachtgever ?? '', ordernummer: k.OrderNummer ?? '', verkoper: k.VerkoperNaam ?? '',
      intro: Rijk.schoon(k.IntroTekst ?? ''), afsluit: Rijk.schoon(k.AfsluitTekst ?? ''), verlegd, regelsIncl,
      factuurkorting: Number(k.KortingOpTotaalBedrag) || 0, factuurkortingIsBedrag: Number(k.KortingOpTotaalBedragType) === 1,
      projectId: Number(k.ProjectID) > 0 ? Number(k.ProjectID) : -1,
    };
    if (Number(k.IsVoorschotNota)) {
      kopInvoer.voorschotWaarde = Number(k.VoorschotValue) || 0;
      kopInvoer.voorschotIsBedrag = Number(k.VoorschotType) === 1;
    }
    const opgeslagen = toObjects(d.regels);
    const standaardPct = meestGebruikt(opgeslagen, keuzes);
    const regels = opgeslagen.map(r => {
      const q = Number(r.Hoeveelheid) || 0;
      const pct = Number(r.EenheidsBtwPercentage) || 0;
      const prijs = r4(regelsIncl ? Number(r.EenheidsPrijsExclBTW) * (1 + pct / 100) : Number(r.EenheidsPrijsExclBTW));
      return {
        uniquePk: r.UniquePK, tekst: !!Number(r.IsTextRegel), herrekenen: false, cardLineType: Number(r.CardLineType) || 0,
        omschrijving: Rijk.schoon(r.Omschrijving ?? ''), aantekening: Rijk.schoon(r.Aantekening ?? ''),
        productId: r.ProductID ?? null, productCode: r.ProductCode ?? '', eenheid: r.Eenheid ?? '', productGroep: r.ProductGroep ?? '',
        isDienst: !!Number(r.IsDienst), isExport: !!Number(r.IsExport), isKortingRegel: !!Number(r.IsKortingRegel), hideOnPrint: !!Number(r.HideOnPrint),
        isGeleverd: !!Number(r.IsGeleverd), datumLevering: String(r.DatumLevering ?? '').slice(0, 10),
        hoeveelheid: q, prijs, pct, korting: Number(r.Korting) || 0,
        kostExcl: q ? Number(r.KostPrijsExclBTW) / q || 0 : 0, kostIncl: q ? Number(r.KostPrijsInclBTW) / q || 0 : 0,
        _t: { hoeveelheid: getalTekst(q), prijs: getalTekst(prijs), korting: Number(r.Korting) ? getalTekst(Number(r.Korting)) : '' },
        _opgeslagen: { excl: r.TotaalPrijsExclBTW, incl: r.TotaalPrijsInclBTW }, _uit: null, _gewijzigd: false,
      };
    });
    st.ed = {
      handle: st.handle, versie: d.versie, gewijzigd: false, vraagNr: 0, antwoord: null, verouderd: true, melding: '', meldingFout: false,
      nieuw, kop: kopInvoer, regels, keuzes, standaardPct, sets: [], setPaneel: false, opslaan: false, vrij, editor: editorVk, werkplek,
      klantBedrijf: !!Number(k.KlantIsBedrijf), vraag: null, weggehaald: [],
    };
    st.ed.vervalDagen = vervalVolgt(kopInvoer.datum, kopInvoer.vervaldatum, Number(d.betalingstermijn) || 0, nieuw);
    if (nieuw && !regels.length && werkplek.regelBijLeeg !== false) st.ed.regels.push(nieuweRegel(false));
    tekenEdit();
    rekenNu();
    setsLaden();
    const eerste = st.ed.regels[0];
    if (nieuw && eerste && !eerste.tekst) focusRegel(0, werkplek.sprong === 'hoeveelheid' ? 'hoeveelheid' : 'productCode');
    else { const dv = dlg().querySelector('[data-k=datum]'); if (dv) dv.focus(); }
  }

  function nieuweRegel(tekst) {
    const ed = st.ed;
    const wp = (ed && ed.werkplek) || {};
    const hv = tekst ? 0 : 1;
    return {
      uniquePk: null, tekst, herrekenen: true, cardLineType: 0, omschrijving: '', aantekening: '', productId: null, productCode: '', eenheid: '', productGroep: '',
      isDienst: false, isExport: false, isKortingRegel: false, hideOnPrint: false, isGeleverd: false,
      datumLevering: !tekst && wp.leverdatumVandaag ? vandaag() : '', hoeveelheid: hv, prijs: 0, pct: ed ? ed.standaardPct : 21, korting: 0, kostExcl: 0, kostIncl: 0,
      _t: { hoeveelheid: getalTekst(hv), prijs: getalTekst(0), korting: '' }, _opgeslagen: null, _uit: null, _gewijzigd: true, _nieuw: true,
    };
  }

  // What the recalculation reads of a line: the stored line it edits, whether it is a text
  // line and whether its amounts are worked out again or kept, its numbers, and the two flags
  // that choose its VAT code; and of the header the reverse charge, the price mode, the
  // invoice discount and the advance. Texts, product and delivery fields only count when
  // saving: left out, the message of a long document, which goes over the bridge after every
  // change, is less than half as long.
  const REKEN_REGEL = ['uniquePk', 'tekst', 'herrekenen', 'isDienst', 'isExport', 'hoeveelheid', 'prijs', 'pct', 'korting', 'kostExcl', 'kostIncl'];
  const REKEN_KOP = ['verlegd', 'regelsIncl', 'factuurkorting', 'factuurkortingIsBedrag', 'voorschotWaarde', 'voorschotIsBedrag'];
  const REGEL_SLEUTELS = [...REKEN_REGEL, 'cardLineType', 'omschrijving', 'aantekening', 'productId', 'productCode', 'eenheid', 'productGroep',
    'isKortingRegel', 'hideOnPrint', 'isGeleverd', 'datumLevering'];
  // The given keys of a line. A new line has no stored line: its uniquePk stays out rather than
  // going as null. With `kort`, false and 0 stay out too: the back end reads a missing flag or
  // number as exactly that, and most lines are no text, service or export line and have no
  // discount or cost (uniquePk, whose absence means a new line, always goes). Keys are only
  // added: a deleted key turns each line's object into a slow dictionary.
  function velden(r, sleutels, kort) {
    const o = {};
    for (const k of sleutels) {
      const w = r[k];
      if (w === undefined || (k === 'uniquePk' ? w === null : kort && (w === false || w === 0))) continue;
      o[k] = w;
    }
    return o;
  }
  const regelInvoer = r => velden(r, REGEL_SLEUTELS, false);
  // The arguments of `factuur_reken` for document `handle` with header `kop` and `regels`.
  function rekenArgs(handle, kop, regels) {
    const k = {};
    for (const s of REKEN_KOP) if (s in kop) k[s] = kop[s];
    return { cardsHandle: handle, kop: k, regels: regels.map(r => velden(r, REKEN_REGEL, true)) };
  }
  const btwNul = () => st.ed.kop.verlegd || st.ed.vrij;

  function soortNieuw() {
    const k = kop();
    const f = st.flow || {};
    if (f.credit) return 'credit';
    return Number(k.CardType) === 1 ? 'offerte' : 'factuur';
  }

  // ---- drawing ----
  function tekenEdit() {
    const ed = st.ed, k = kop();
    const woord = ed.nieuw ? t('nieuw', 'new', 'neu') : t('bewerken', 'editing', 'bearbeiten');
    const v = (sleutel, label, type, verplicht) => html`<label>${label}<input class="fld" data-k="${sleutel}" type="${type}" value="${ed.kop[sleutel] ?? ''}"${verplicht ? ' required' : ''}></label>`;
    const sjabloonKnop = soort => html` <button class="btn small" data-sjabloon="${soort}">${t('Sjabloon ▾', 'Template ▾', 'Vorlage ▾')}</button>`;
    const credit = ed.nieuw && st.flow && st.flow.credit
      ? html`<p class="fd-klein">${t('Alle regels van factuur {nr} staan erin, met een negatief aantal. Haal regels weg of verlaag de aantallen om een deel te crediteren. Bij opslaan wordt de factuur gecrediteerd (of komt het bedrag als aftrek op de factuur).', 'All lines of invoice {nr} are included, with a negative quantity. Remove lines or lower the quantities to credit part of it. On saving, the invoice is credited (or the amount is deducted from the invoice).', 'Alle Zeilen der Rechnung {nr} sind enthalten, mit negativer Menge. Entfernen Sie Zeilen oder verringern Sie die Mengen, um einen Teil gutzuschreiben. Beim Speichern wird die Rechnung gutgeschrieben (oder der Betrag von der Rechnung abgezogen).', { nr: k.OrigineelNummer || st.flow.credit })}</p>` : '';
    zetHtml(dlg(), html`${kopHtml(html` <span class="pill">${woord}</span>${ed.nieuw ? '' : html` <span class="badge ${statusClass(k.CardStatus)}">${statusTekstVan(k)}</span>`}`)}<div class="fd-sub">${subtitel(k)}</div><div class="fd-lijf"><div>${adresHtml(k)}<div class="fd-velden edit">${v('datum', t('Datum', 'Date', 'Datum') + ' *', 'date', true)}${v('vervaldatum', t('Vervaldatum', 'Due date', 'Fälligkeitsdatum'), 'date')}${v('kenmerk', t('Uw kenmerk', 'Your reference', 'Ihr Zeichen'), 'text')}${v('ordernummer', t('Ordernummer', 'Order number', 'Bestellnummer'), 'text')}${v('verkoper', t('Verkoper', 'Salesperson', 'Verkäufer'), 'text')}${projectVeld(ed, k)}</div>${credit}<div class="fd-klein">${t('Introtekst', 'Intro text', 'Einleitungstext')}${sjabloonKnop('intro')}</div>${veilig(Rijk.veld(ed.kop.intro, 'data-k="intro"'))}<div class="fd-regelsvak"></div><div class="fd-klein">${t('Afsluittekst', 'Closing text', 'Schlusstext')}${sjabloonKnop('afsluit')}</div>${veilig(Rijk.veld(ed.kop.afsluit, 'data-k="afsluit"'))}</div><div class="fd-rechts"><div class="fd-instel"></div><div class="fd-totalen"></div></div></div><div class="fd-voet"><span class="fd-melding"></span><button class="btn" data-a="annuleer">${t('Annuleren', 'Cancel', 'Abbrechen')}</button><button class="btn primary" data-a="opslaan" title="Ctrl+S">${t('Opslaan', 'Save', 'Speichern')}</button></div>`);
    datumveldenMaken(dlg().querySelector('.fd-velden'));
    dlg().querySelector('[data-a=annuleer]').onclick = () => annuleer();
    dlg().querySelector('[data-a=opslaan]').onclick = opslaan;
    for (const el of dlg().querySelectorAll('.fd-velden [data-k], rijk-memo[data-k]')) {
      el.addEventListener('input', () => { ed.kop[el.dataset.k] = el.value; gewijzigd(false); });
    }
    vervalVolgen(ed);
    const project = dlg().querySelector('.fd-velden select[data-k="projectId"]');
    if (project) project.addEventListener('input', () => { ed.kop.projectId = Number(project.value) > 0 ? Number(project.value) : -1; });
    dlg().querySelectorAll('[data-sjabloon]').forEach(b => { b.onclick = () => sjabloonMenu(b.dataset.sjabloon, b); });
    tekenInstel();
    tekenRegels();
    tekenTotalen();
    toonMelding();
  }

  // ---- text templates of the intro and closing text ----
  async function sjabloonMenu(soort, knop) {
    const ed = st.ed;
    let a;
    try { a = await api('tekstsjablonen', { cardsHandle: ed.handle }); } catch (e) { melding(foutTekst(e), true); return; }
    if (st.ed !== ed || !window.DocLijst) return;
    const deel = (a && a[soort]) || {};
    const keuzes = [];
    if (Rijk.kaal(deel.standaard || '').trim()) keuzes.push({ naam: t('Standaardtekst', 'Default text', 'Standardtext'), tekst: deel.standaard });
    for (const x of deel.sjablonen || []) keuzes.push({ naam: x.naam, tekst: x.tekst });
    const veld = dlg().querySelector('rijk-memo[data-k="' + soort + '"]');
    const nu = Rijk.schoon(veld.value);
    const items = keuzes.map((k, i) => ({ waarde: i, huidig: Rijk.schoon(k.tekst) === nu, tekst: k.naam + ' · ' + Rijk.kaal(k.tekst).slice(0, 120) }));
    if (!keuzes.length) items.push({ waarde: 'geen', tekst: t('Nog geen opgeslagen teksten. Typ een tekst en bewaar hem hieronder als sjabloon.', 'No saved texts yet. Type a text and save it below as a template.', 'Noch keine gespeicherten Texte. Geben Sie einen Text ein und speichern Sie ihn unten als Vorlage.') });
    const leeg = !Rijk.kaal(nu).trim();
    if (!leeg) items.push({ waarde: 'bewaar', tekst: soort === 'intro' ? t('Deze introtekst bewaren als sjabloon…', 'Save this intro text as a template…', 'Diesen Einleitungstext als Vorlage speichern…') : t('Deze afsluittekst bewaren als sjabloon…', 'Save this closing text as a template…', 'Diesen Schlusstext als Vorlage speichern…') });
    ed.sjabloonOpen = true;
    const keuze = await DocLijst.menu(knop, t('Sjablonen', 'Templates', 'Vorlagen'), items);
    ed.sjabloonOpen = false;
    if (keuze === null || keuze === 'geen' || st.ed !== ed) return;
    if (keuze === 'bewaar') { sjabloonBewaren(soort, nu, deel.sjablonen || []); return; }
    const k = keuzes[keuze];
    const eigen = !leeg && !keuzes.some(x => Rijk.schoon(x.tekst) === nu);
    if (eigen) {
      const vraag = soort === 'intro' ? t('De introtekst die er nu staat vervangen door “{n}”?', 'Replace the current intro text with “{n}”?', 'Den aktuellen Einleitungstext durch „{n}“ ersetzen?', { n: k.naam })
        : t('De afsluittekst die er nu staat vervangen door “{n}”?', 'Replace the current closing text with “{n}”?', 'Den aktuellen Schlusstext durch „{n}“ ersetzen?', { n: k.naam });
      if (!await weggooiVraag(t('Vervangen', 'Replace', 'Ersetzen'), { tekst: vraag, ja: t('Vervangen', 'Replace', 'Ersetzen') })) return;
    }
    veld.value = k.tekst;
    ed.kop[soort] = veld.value;
    gewijzigd(false);
  }

  async function sjabloonBewaren(soort, tekst, bestaand) {
    const naam = await naamVragen();
    if (!naam) return;
    if (bestaand.some(x => String(x.naam).trim().toLowerCase() === naam.toLowerCase())
      && !await weggooiVraag(t('Vervangen', 'Replace', 'Ersetzen'), { tekst: t('Er is al een sjabloon “{n}”. Vervangen door deze tekst?', 'There is already a template “{n}”. Replace it with this text?', 'Es gibt bereits eine Vorlage „{n}“. Durch diesen Text ersetzen?', { n: naam }), ja: t('Vervangen', 'Replace', 'Ersetzen') })) return;
    try {
      const a = await api('tekstsjabloon_bewaren', { soort, naam, tekst });
      toast(t('Bewaard als sjabloon “{n}”', 'Saved as template “{n}”', 'Als Vorlage „{n}“ gespeichert', { n: (a && a.naam) || naam }));
    } catch (e) { melding(foutTekst(e), true); }
  }

  // A name of at most 30 characters, required.
  function naamVragen() {
    const inp = el('input', { klasse: 'fld', maxlength: 30, style: 'width:100%' });
    const d = Dialoog.open({
      titel: t('Naam van het sjabloon', 'Name of the template', 'Name der Vorlage'),
      inhoud: inp,
      // The name is work until the template is saved under it.
      werk: { opslaan: async () => !!inp.value.trim() },
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true, klasse: 'nee' },
        { tekst: t('Bewaren', 'Save', 'Speichern'), standaard: true, klasse: 'ja',
          actie: async dd => { if (await dd.werk.opslaan()) return inp.value.trim().slice(0, 30); inp.focus(); return false; } },
      ],
    });
    return d.klaar.then(v => v || null);
  }

  function tekenInstel() {
    const ed = st.ed, kp = ed.kop, k = kop();
    const vak = dlg().querySelector('.fd-instel');
    const nul = btwNul();
    const verlegdUit = !ed.klantBedrijf && !kp.verlegd;
    const soortOpties = isBedrag => html`<option value="pct"${isBedrag ? '' : ' selected'}>${t('procent', 'percent', 'Prozent')}</option><option value="bedrag"${isBedrag ? ' selected' : ''}>${kp.regelsIncl ? t('bedrag incl.', 'amount incl.', 'Betrag brutto') : t('bedrag excl.', 'amount excl.', 'Betrag netto')}</option>`;
    zetHtml(vak, html`${[html`<div><b>${t('Prijzen invoeren', 'Enter prices', 'Preise eingeben')}</b><br><label><input type="radio" name="fdModus" value="excl"${kp.regelsIncl ? '' : ' checked'}> ${t('excl. btw', 'excl. VAT', 'netto')}</label> <label><input type="radio" name="fdModus" value="incl"${kp.regelsIncl ? ' checked' : ''}${nul ? ' disabled' : ''}> ${t('incl. btw', 'incl. VAT', 'brutto')}</label></div>`,
      html`<div><label><input type="checkbox" data-i="verlegd"${kp.verlegd ? ' checked' : ''}${verlegdUit ? ' disabled' : ''}> ${t('Btw verlegd', 'VAT reverse charged', 'Reverse Charge')}</label><div class="fd-klein">${ed.klantBedrijf ? t('Alle regels zonder btw; de klant draagt de btw af.', 'All lines without VAT; the customer pays the VAT.', 'Alle Zeilen ohne MwSt.; der Kunde führt die MwSt. ab.') : t('Alleen bij een bedrijf.', 'Only for a business.', 'Nur bei einer Firma.')}</div></div>`,
      (ed.vrij ? html`<div class="fd-klein">${t('Je bedrijf is vrijgesteld van btw: er komt geen btw op de factuur.', 'Your company is exempt from VAT: there is no VAT on the invoice.', 'Ihre Firma ist von der MwSt. befreit: Auf der Rechnung steht keine MwSt.')}</div>` : ''),
      html`<div><b>${t('Factuurkorting', 'Invoice discount', 'Rechnungsrabatt')}</b><br><input class="fld" style="width:90px" data-i="factuurkorting" value="${kp.factuurkorting ? getalTekst(kp.factuurkorting) : ''}"> <select class="fld" data-i="kortingSoort">${soortOpties(kp.factuurkortingIsBedrag)}</select></div>`,
      (Number(k.IsVoorschotNota) ? html`<div><b>${t('Voorschot', 'Advance', 'Vorschuss')}</b><br><input class="fld" style="width:90px" data-i="voorschotWaarde" value="${getalTekst(kp.voorschotWaarde)}"> <select class="fld" data-i="voorschotSoort">${soortOpties(kp.voorschotIsBedrag)}</select><div class="fd-klein">${t('Deze voorschotnota factureert alleen het voorschot. Als het werk klaar is, maak je de eindnota: die trekt het voorschot af.', 'This advance invoice bills only the advance. When the work is done, create the final invoice: it deducts the advance.', 'Diese Vorschussrechnung berechnet nur den Vorschuss. Wenn die Arbeit fertig ist, erstellen Sie die Schlussrechnung: Sie zieht den Vorschuss ab.')}</div></div>` : '')]}`);
    vak.querySelectorAll('[name=fdModus]').forEach(r => { r.onchange = () => prijsModus(r.value === 'incl'); });
    vak.querySelector('[data-i=verlegd]').onchange = e => verlegd(e.target.checked);
    vak.querySelector('[data-i=factuurkorting]').addEventListener('input', e => { kp.factuurkorting = leesGetal(e.target.value); e.target.classList.toggle('fd-fout', !Number.isFinite(kp.factuurkorting)); gewijzigd(true); });
    vak.querySelector('[data-i=kortingSoort]').onchange = e => { kp.factuurkortingIsBedrag = e.target.value === 'bedrag'; gewijzigd(true); };
    const vw = vak.querySelector('[data-i=voorschotWaarde]');
    if (vw) {
      vw.addEventListener('input', e => { kp.voorschotWaarde = leesGetal(e.target.value); e.target.classList.toggle('fd-fout', !Number.isFinite(kp.voorschotWaarde)); gewijzigd(true); });
      vak.querySelector('[data-i=voorschotSoort]').onchange = e => { kp.voorschotIsBedrag = e.target.value === 'bedrag'; gewijzigd(true); };
    }
  }

  function btwOpties(r) {
    const lijst = [...new Set([...(st.ed.keuzes.pcts || []), Number(r.pct) || 0].map(Number))].sort((a, b) => b - a);
    return lijst.map(p => html`<option value="${p}"${p === Number(r.pct) ? ' selected' : ''}>${getalTekst(p) + ' %'}</option>`);
  }

  function tekenRegels() {
    const ed = st.ed, incl = ed.kop.regelsIncl;
    const vak = dlg().querySelector('.fd-regelsvak');
    const geleverd = !!ed.editor.geleverd;
    const nul = btwNul();
    const n = ed.regels.length;
    const wegTitel = t('Verwijderen', 'Delete', 'Löschen');
    const subtotaalTekst = t('subtotaal van verborgen regels (niet te wijzigen)', 'subtotal of hidden lines (cannot be changed)', 'Zwischensumme verborgener Zeilen (nicht änderbar)');
    const rijen = ed.regels.map((r, i) => {
      // A line's own buttons are for the pointer: Tab goes from field to field, line after line.
      const pijlen = html`<td style="white-space:nowrap"><button class="btn small" data-r="op" tabindex="-1"${i === 0 ? ' disabled' : ''}>↑</button><button class="btn small" data-r="neer" tabindex="-1"${i === n - 1 ? ' disabled' : ''}>↓</button><button class="btn small" data-r="weg" tabindex="-1" title="${wegTitel}">×</button></td>`;
      const vinkje = geleverd ? html`<td>${r.tekst || r.cardLineType === 1 ? '' : html`<input type="checkbox" data-f="isGeleverd"${r.isGeleverd ? ' checked' : ''}>`}</td>` : '';
      if (r.tekst) return html`<tr data-i="${i}">${vinkje}<td colspan="8">${veilig(Rijk.veld(r.omschrijving, 'data-f="omschrijving"'))}</td>${pijlen}</tr>`;
      if (r.cardLineType === 1) {
        return html`<tr data-i="${i}">${vinkje}<td>${r.productCode}</td><td colspan="6">${rijk(r.omschrijving)} <span class="muted">${subtotaalTekst}</span></td><td class="num fd-tot"></td>${pijlen}</tr>`;
      }
      return html`<tr data-i="${i}">${vinkje}<td style="width:110px"><input class="fld" data-f="productCode" list="fdProducten" autocomplete="off" value="${r.productCode}"></td><td class="fd-omschr">${veilig(Rijk.veld(r.omschrijving, 'data-f="omschrijving"'))}</td><td style="width:70px"><input class="fld num" data-n="hoeveelheid" value="${r._t.hoeveelheid}"></td><td style="width:60px"><input class="fld" data-f="eenheid" value="${r.eenheid}"></td><td style="width:90px"><input class="fld num" data-n="prijs" value="${r._t.prijs}"></td><td style="width:80px"><select class="fld" data-f="pct"${nul ? ' disabled' : ''}>${btwOpties(r)}</select></td><td style="width:60px"><input class="fld num" data-n="korting" value="${r._t.korting}"></td><td class="num fd-tot"></td>${pijlen}</tr>`;
    });
    zetHtml(vak, html`<table class="fd-regels"><thead><tr>${geleverd ? html`<th title="${t('Geleverd', 'Delivered', 'Geliefert')}">✓</th>` : ''}<th>${t('Code', 'Code', 'Code')}</th><th>${t('Omschrijving', 'Description', 'Beschreibung')}</th><th class="num">${t('Aantal', 'Qty', 'Menge')}</th><th>${t('Eenheid', 'Unit', 'Einheit')}</th><th class="num">${incl ? t('Prijs incl.', 'Price incl.', 'Preis brutto') : t('Prijs excl.', 'Price excl.', 'Preis netto')}</th><th>${t('Btw', 'VAT', 'MwSt.')}</th><th class="num">${t('Korting %', 'Discount %', 'Rabatt %')}</th><th class="num">${incl ? t('Totaal incl.', 'Total incl.', 'Summe brutto') : t('Totaal excl.', 'Total excl.', 'Summe netto')}</th><th></th></tr></thead><tbody>${rijen}</tbody></table>${n ? '' : html`<p class="muted">${t('Nog geen regels.', 'No lines yet.', 'Noch keine Zeilen.')}</p>`}<datalist id="fdProducten"></datalist><div class="fd-setvak"></div><div><button class="btn small" data-a="plusRegel">${t('+ Regel', '+ Line', '+ Zeile')}</button> <button class="btn small" data-a="plusTekst">${t('+ Tekstregel', '+ Text line', '+ Textzeile')}</button> <button class="btn small" data-a="plusSet"${ed.sets.length ? '' : ' hidden'}>${t('+ Set', '+ Set', '+ Set')}</button></div>`);
    const tbody = vak.querySelector('tbody');
    tbody.addEventListener('input', regelInvoerGebeurd);
    tbody.addEventListener('change', regelInvoerGebeurd);
    tbody.addEventListener('focusout', e => {
      const el = e.target;
      if (!el.dataset || !el.dataset.n) return;
      const r = ed.regels[Number(el.closest('tr').dataset.i)];
      const w = r[el.dataset.n];
      if (!Number.isFinite(w)) return;
      if (el.dataset.n === 'korting' && el.value.trim() === '') return;
      el.value = getalTekst(w);
      r._t[el.dataset.n] = el.value;
    });
    tbody.addEventListener('keydown', e => {
      if (e.key === 'Enter' && e.target.dataset && e.target.dataset.f === 'productCode') { e.preventDefault(); codeOpzoeken(Number(e.target.closest('tr').dataset.i)); }
      if (e.key === 'Tab' && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey) tabNaVolgendeRegel(e);
    });
    tbody.addEventListener('click', e => {
      const b = e.target.closest('[data-r]');
      if (!b) return;
      const i = Number(b.closest('tr').dataset.i);
      if (b.dataset.r === 'weg') { regelWeg(i); return; }
      const j = b.dataset.r === 'op' ? i - 1 : i + 1;
      if (j < 0 || j >= ed.regels.length) return;
      [ed.regels[i], ed.regels[j]] = [ed.regels[j], ed.regels[i]];
      tekenRegels();
      gewijzigd(true);
    });
    vak.querySelector('[data-a=plusRegel]').onclick = () => regelErbij(false);
    vak.querySelector('[data-a=plusTekst]').onclick = () => regelErbij(true);
    vak.querySelector('[data-a=plusSet]').onclick = setPaneel;
    tekenBedragen();
  }

  // The fields of a line in their order (a text line's field is its text box, not the buttons
  // of its toolbar).
  const regelVelden = tr => [...tr.querySelectorAll('input:not([disabled]), select:not([disabled]), .rtekst[contenteditable="true"]')];
  // Tab in a line's last field goes to the next line's first field, past any line without
  // fields, and from the last line to "+ Regel".
  function tabNaVolgendeRegel(e) {
    const tr = e.target.closest('tr[data-i]');
    const velden = tr ? regelVelden(tr) : [];
    const laatste = velden[velden.length - 1];
    if (!laatste || !(laatste === e.target || laatste.contains(e.target))) return;
    let volgende = null;
    for (let r = tr.nextElementSibling; r && !volgende; r = r.nextElementSibling) volgende = regelVelden(r)[0] || null;
    volgende = volgende || dlg().querySelector('.fd-regelsvak [data-a=plusRegel]');
    if (!volgende) return;
    e.preventDefault();
    volgende.focus();
  }

  // A removed line can be put back, from the footer, at the place it had: the newest removal
  // first, for as long as the editing lasts.
  function regelWeg(i) {
    const ed = st.ed;
    const [regel] = ed.regels.splice(i, 1);
    if (!regel) return;
    ed.weggehaald.push({ regel, plaats: i });
    tekenRegels();
    gewijzigd(true);
    terugTekenen(true);
  }
  function regelTerug() {
    const ed = st.ed;
    const w = ed && ed.weggehaald.pop();
    if (!w) return;
    const plaats = Math.min(w.plaats, ed.regels.length);
    ed.regels.splice(plaats, 0, w.regel);
    tekenRegels();
    gewijzigd(true);
    terugTekenen(false);
    const tr = dlg().querySelector('.fd-regels tr[data-i="' + plaats + '"]');
    const veld = tr && regelVelden(tr)[0];
    if (veld) veld.focus();
  }
  function terugTekenen(focus) {
    const voet = dlg().querySelector('.fd-voet');
    if (!voet) return;
    let vak = voet.querySelector('.fd-terug');
    if (!vak) { vak = el('span', { klasse: 'fd-terug' }); voet.insertBefore(vak, voet.querySelector('[data-a=annuleer]')); }
    const w = st.ed.weggehaald[st.ed.weggehaald.length - 1];
    if (!w) { vak.replaceChildren(); return; }
    const knop = el('button', { type: 'button', klasse: 'btn small fd-terugknop', tekst: t('Ongedaan maken', 'Undo', 'Rückgängig machen'), onclick: regelTerug });
    vak.replaceChildren(el('span', { tekst: t('Regel {n} verwijderd', 'Line {n} removed', 'Zeile {n} entfernt', { n: w.plaats + 1 }) }), ' ', knop);
    if (focus) knop.focus();
  }

  function regelErbij(tekst) {
    const ed = st.ed;
    ed.regels.push(nieuweRegel(tekst));
    tekenRegels();
    gewijzigd(true);
    const i = ed.regels.length - 1;
    focusRegel(i, tekst ? 'omschrijving' : ed.werkplek.sprong === 'hoeveelheid' ? 'hoeveelheid' : 'productCode');
  }
  function focusRegel(i, veld) {
    const tr = dlg().querySelector('.fd-regels tr[data-i="' + i + '"]');
    if (!tr) return;
    const el = tr.querySelector('[data-f="' + veld + '"], [data-n="' + veld + '"]');
    if (el) el.focus();
  }

  let zoekKlok = null, zoekLijst = [];
  function regelInvoerGebeurd(e) {
    const el = e.target;
    const tr = el.closest && el.closest('tr[data-i]');
    if (!tr) return;
    const ed = st.ed;
    const i = Number(tr.dataset.i);
    const r = ed.regels[i];
    if (el.dataset.n && e.type === 'input') {
      const w = leesGetal(el.value);
      r[el.dataset.n] = w;
      r._t[el.dataset.n] = el.value;
      el.classList.toggle('fd-fout', !Number.isFinite(w));
      r.herrekenen = true;
      r._gewijzigd = true;
      if (el.dataset.n === 'hoeveelheid' && r.productId && window.Voorkeuren && Voorkeuren.voorraad) Voorkeuren.voorraad(r.productId, ed.regels, { cardsHandle: ed.handle });
      gewijzigd(true);
    } else if (el.dataset.f === 'pct' && e.type === 'change') {
      r.pct = Number(el.value);
      r.herrekenen = true;
      r._gewijzigd = true;
      gewijzigd(true);
    } else if (el.dataset.f === 'isGeleverd' && e.type === 'change') {
      r.isGeleverd = el.checked;
      gewijzigd(false);
    } else if (el.dataset.f === 'productCode' && e.type === 'input') {
      const gekozen = zoekLijst.find(p => String(p.ProductCode) === el.value && (e.inputType === undefined || e.inputType === 'insertReplacementText'));
      if (gekozen) { productInRegel(r, gekozen); tekenRegels(); focusRegel(i, 'hoeveelheid'); gewijzigd(true); return; }
      r.productCode = el.value;
      r.productId = null;
      gewijzigd(false);
      clearTimeout(zoekKlok);
      if (el.value.trim()) zoekKlok = setTimeout(() => productZoeken(el.value), 150);
    } else if ((el.dataset.f === 'omschrijving' || el.dataset.f === 'eenheid') && e.type === 'input') {
      r[el.dataset.f] = el.value;
      gewijzigd(false);
    }
  }

  async function productZoeken(tekst) {
    try {
      const lijst = toObjects(await api('producten', { zoek: tekst }));
      if (!st.ed) return;
      zoekLijst = lijst;
      const dl = $('fdProducten');
      if (!dl) return;
      const incl = st.ed.kop.regelsIncl;
      dl.replaceChildren();
      for (const p of lijst) {
        const o = document.createElement('option');
        o.value = p.ProductCode || '';
        o.label = (p.ProductCode ? '' : String(Rijk.kaal ? Rijk.kaal(p.Omschrijving) : p.Omschrijving).split('\n')[0].slice(0, 80) + ' · ') +
          String(Rijk.kaal ? Rijk.kaal(p.Omschrijving) : p.Omschrijving).split('\n')[0].slice(0, 80) + ' · ' + geld(incl ? p.PrijsInclBTW : p.PrijsExclBTW);
        if (o.value) dl.appendChild(o);
      }
    } catch (e) { /* product search errors are ignored */ }
  }

  async function codeOpzoeken(i) {
    const r = st.ed.regels[i];
    const code = String(r.productCode || '').trim();
    if (!code) return;
    try {
      const lijst = toObjects(await api('producten', { zoek: code }));
      const p = lijst.find(x => String(x.ProductCode || '').toLowerCase() === code.toLowerCase());
      if (!p) { melding(t('Geen product met code {c}.', 'No product with code {c}.', 'Kein Produkt mit Code {c}.', { c: code }), true); return; }
      productInRegel(r, p);
      tekenRegels();
      focusRegel(i, 'hoeveelheid');
      gewijzigd(true);
    } catch (e) { /* ignored like the search */ }
  }

  function productInRegel(r, p) {
    const ed = st.ed;
    r.productId = p.ProductID;
    r.productCode = p.ProductCode || '';
    r.omschrijving = Rijk.schoon(p.Omschrijving || '');
    r.eenheid = p.Eenheid || '';
    r.productGroep = p.ProductGroep || '';
    r.isDienst = !!Number(p.IsDienst);
    if (!btwNul()) r.pct = Number(p.BtwPercentage) || 0;
    const dec = Number.isInteger(Number(ed.editor.decimalen)) ? Number(ed.editor.decimalen) : 4;
    r.prijs = ed.kop.regelsIncl ? r4(Number(p.PrijsInclBTW) || 0) : Math.round((Number(p.PrijsExclBTW) || 0) * 10 ** dec) / 10 ** dec;
    r._t.prijs = getalTekst(r.prijs);
    r.kostExcl = Number(p.KostprijsExclBTW) || 0;
    r.kostIncl = Number(p.KostprijsInclBTW) || 0;
    r.herrekenen = true;
    r._gewijzigd = true;
    if (window.Voorkeuren && Voorkeuren.voorraad) Voorkeuren.voorraad(r.productId, ed.regels, { cardsHandle: ed.handle });
  }

  function prijsModus(incl) {
    const ed = st.ed;
    if (incl && btwNul()) return;
    if (ed.kop.regelsIncl === incl) return;
    for (const r of ed.regels) {
      if (r.tekst || r.cardLineType !== 0) continue;
      const excl = r._uit && Number.isFinite(Number(r._uit.eenheidExcl)) ? Number(r._uit.eenheidExcl) : (ed.kop.regelsIncl ? r.prijs / (1 + r.pct / 100) : r.prijs);
      r.prijs = r4(incl ? excl * (1 + r.pct / 100) : excl);
      r._t.prijs = getalTekst(r.prijs);
    }
    ed.kop.regelsIncl = incl;
    tekenInstel();
    tekenRegels();
    gewijzigd(true);
  }

  function verlegd(aan) {
    const ed = st.ed;
    if (aan && ed.kop.regelsIncl) prijsModus(false);
    ed.kop.verlegd = aan;
    if (!aan) {
      const std = Number(ed.keuzes.standaard ?? 21);
      for (const r of ed.regels) {
        if (r.tekst || r.cardLineType !== 0 || Number(r.pct) !== 0) continue;
        r.pct = std;
        r.herrekenen = true;
        r._gewijzigd = true;
      }
    }
    tekenInstel();
    tekenRegels();
    gewijzigd(true);
  }

  // ---- product sets ----
  async function setsLaden() {
    try {
      const a = await api('productsets', {});
      if (!st.ed) return;
      st.ed.sets = Array.isArray(a) ? a : toObjects(a);
      const b = dlg().querySelector('[data-a=plusSet]');
      if (b) b.hidden = !st.ed.sets.length;
    } catch (e) { /* the button stays hidden */ }
  }
  async function setPaneel() {
    const ed = st.ed;
    await setsLaden();
    const vak = dlg().querySelector('.fd-setvak');
    if (!ed.sets.length) { melding(t('Nog geen productsets: maak ze in Producten, knop Sets.', 'No product sets yet: create them in Products, button Sets.', 'Noch keine Produktsets: erstellen Sie sie unter Produkte, Schaltfläche Sets.'), true); return; }
    const incl = ed.kop.regelsIncl;
    ed.setPaneel = true;
    zetHtml(vak, html`<div class="fd-set"><select class="fld" data-s="set"></select><input class="fld" style="width:60px" data-s="aantal" value="1"><button class="btn small primary" data-s="toe">${t('Toevoegen', 'Add', 'Hinzufügen')}</button><button class="btn small" data-s="weg">×</button></div>`);
    const sel = vak.querySelector('[data-s=set]');
    for (const s of ed.sets) {
      const o = document.createElement('option');
      const n = Number(s.aantal ?? s.Aantal ?? (s.regels ? s.regels.length : 0)) || 0;
      o.value = s.id ?? s.ID;
      o.textContent = [s.naam ?? s.Naam, n === 1 ? t('1 product', '1 product', '1 Produkt') : t('{n} producten', '{n} products', '{n} Produkte', { n }), geld(incl ? (s.prijsIncl ?? s.PrijsInclBTW) : (s.prijsExcl ?? s.PrijsExclBTW))].join(' · ');
      sel.appendChild(o);
    }
    const toe = () => setToevoegen(sel.value, vak.querySelector('[data-s=aantal]').value, sel.selectedOptions[0] ? sel.selectedOptions[0].textContent.split(' · ')[0] : '');
    vak.querySelector('[data-s=toe]').onclick = toe;
    vak.querySelector('[data-s=aantal]').addEventListener('keydown', e => { if (e.key === 'Enter') { e.preventDefault(); toe(); } });
    vak.querySelector('[data-s=weg]').onclick = setSluiten;
    sel.focus();
  }
  function setSluiten() {
    st.ed.setPaneel = false;
    const vak = dlg().querySelector('.fd-setvak');
    if (vak) vak.replaceChildren();
  }
  async function setToevoegen(id, aantalTekst, naam) {
    const ed = st.ed;
    const aantal = leesGetal(aantalTekst);
    if (!Number.isFinite(aantal) || aantal <= 0) { melding(t('Het aantal sets moet groter zijn dan 0.', 'The number of sets must be greater than 0.', 'Die Anzahl Sets muss größer als 0 sein.'), true); return; }
    let regels;
    try {
      const a = await api('productset_regels', { id: Number(id), aantal });
      regels = Array.isArray(a) ? a : Array.isArray(a && a.regels) ? a.regels : toObjects(a);
    } catch (e) { melding(foutTekst(e), true); return; }
    if (!regels.length) { melding(t('Deze set heeft (nog) geen producten.', 'This set has no products (yet).', 'Dieses Set hat (noch) keine Produkte.'), true); return; }
    const laatste = ed.regels[ed.regels.length - 1];
    if (laatste && laatste.uniquePk == null && !laatste.tekst && !Rijk.kaal(laatste.omschrijving).trim() && !laatste.productCode && !laatste.productId && !laatste.prijs) ed.regels.pop();
    const eerste = ed.regels.length;
    for (const sr of regels) {
      const r = nieuweRegel(false);
      productInRegel(r, sr);
      r.hoeveelheid = Number(sr.Hoeveelheid ?? 1) || 1;
      r._t.hoeveelheid = getalTekst(r.hoeveelheid);
      ed.regels.push(r);
    }
    setSluiten();
    tekenRegels();
    gewijzigd(true);
    toast(regels.length === 1 ? t('1 regel uit "{s}" toegevoegd', '1 line from "{s}" added', '1 Zeile aus "{s}" hinzugefügt', { s: naam }) : t('{n} regels uit "{s}" toegevoegd', '{n} lines from "{s}" added', '{n} Zeilen aus "{s}" hinzugefügt', { n: regels.length, s: naam }));
    focusRegel(eerste, 'hoeveelheid');
  }
  lijstVolgt('factuur.sets', ['productset'], { open: () => !!st.ed, laad: () => setsLaden() });
  // A workstation whose main computer is back (or that lost its place among the changes)
  // shows the open document as it stands now, not as it stood before the outage.
  document.addEventListener('veldorix', e => {
    const soort = e.detail && e.detail.soort;
    if ((soort === 'online' || soort === 'reset') && st.open && !st.ed) ververs(st.handle);
  });

  // ---- changes and recalculation ----
  function gewijzigd(bedrag) {
    const ed = st.ed;
    if (!ed) return;
    ed.gewijzigd = true;
    if (!ed.meldingFout) melding(t('Gewijzigd, nog niet opgeslagen', 'Changed, not saved yet', 'Geändert, noch nicht gespeichert'));
    if (bedrag) {
      ed.verouderd = true;
      tekenBedragen();
      rekenLater();
    }
  }
  const rekenLater = debounce(() => rekenNu(), 120);

  function ongeldig() {
    const ed = st.ed;
    for (let i = 0; i < ed.regels.length; i++) {
      const r = ed.regels[i];
      if (r.tekst || r.cardLineType !== 0) continue;
      if (![r.hoeveelheid, r.prijs, r.korting].every(Number.isFinite)) return t('Regel {n}: geen geldig getal.', 'Line {n}: not a valid number.', 'Zeile {n}: keine gültige Zahl.', { n: i + 1 });
    }
    if (!Number.isFinite(ed.kop.factuurkorting)) return t('Factuurkorting: geen geldig getal.', 'Invoice discount: not a valid number.', 'Rechnungsrabatt: keine gültige Zahl.');
    if ('voorschotWaarde' in ed.kop && !Number.isFinite(ed.kop.voorschotWaarde)) return t('Voorschot: geen geldig getal.', 'Advance: not a valid number.', 'Vorschuss: keine gültige Zahl.');
    return null;
  }

  async function rekenNu() {
    const ed = st.ed;
    if (!ed) return;
    const fout = ongeldig();
    if (fout) { melding(fout, true); return; }
    const nr = ++ed.vraagNr;
    try {
      const a = await api('factuur_reken', rekenArgs(ed.handle, ed.kop, ed.regels));
      if (st.ed !== ed || nr !== ed.vraagNr) return;
      ed.antwoord = a;
      ed.verouderd = false;
      (a.regels || []).forEach((u, i) => { if (ed.regels[i]) { ed.regels[i]._uit = u; ed.regels[i]._gewijzigd = false; } });
      if (ed.meldingFout) melding(ed.gewijzigd ? t('Gewijzigd, nog niet opgeslagen', 'Changed, not saved yet', 'Geändert, noch nicht gespeichert') : '');
      tekenBedragen();
      tekenTotalen();
    } catch (e) {
      if (st.ed !== ed || nr !== ed.vraagNr) return;
      melding(foutTekst(e), true);
    }
  }

  function tekenBedragen() {
    const ed = st.ed;
    const incl = ed.kop.regelsIncl;
    dlg().querySelectorAll('.fd-regels tbody tr[data-i]').forEach(tr => {
      const r = ed.regels[Number(tr.dataset.i)];
      const td = tr.querySelector('.fd-tot');
      if (!r || !td) return;
      const w = r._uit ? (incl ? r._uit.incl : r._uit.excl) : r._opgeslagen ? (incl ? r._opgeslagen.incl : r._opgeslagen.excl) : null;
      // Only what changed is written: a 200-line document redraws in a few milliseconds.
      const tekst = w === null || w === undefined ? '' : geld(w);
      if (td.textContent !== tekst) td.textContent = tekst;
      const dim = !!(ed.verouderd && (r._gewijzigd || r._nieuw && !r._uit));
      if (tr.classList.contains('dim') !== dim) tr.classList.toggle('dim', dim);
    });
  }

  function tekenTotalen() {
    const ed = st.ed, a = ed.antwoord, k = kop();
    const vak = dlg().querySelector('.fd-totalen');
    if (!vak) return;
    if (!a) { zetHtml(vak, html`<div class="muted">${t('rekenen…', 'calculating…', 'wird berechnet…')}</div>`); return; }
    const incl = ed.kop.regelsIncl;
    const tot = a.totalen || {};
    const v = a.voorschot;
    const h = [];
    if (Number(ed.kop.factuurkorting) > 0) {
      const sub = incl ? tot.regelsIncl : tot.regelsExcl;
      const werk = v ? (incl ? v.werkIncl : v.werkExcl) : (incl ? tot.incl : tot.excl);
      h.push(totaalRij(t('Subtotaal regels', 'Lines subtotal', 'Zwischensumme Zeilen'), geld(sub)));
      h.push(totaalRij(kortingLabel(ed.kop.factuurkortingIsBedrag, ed.kop.factuurkorting), geld(Math.round((Number(werk) - Number(sub)) * 100) / 100)));
    }
    if (v) h.push(voorschotRijen(v));
    h.push(totaalRij(t('Totaal excl. btw', 'Total excl. VAT', 'Summe netto'), geld(tot.excl)));
    for (const g of a.btw || []) h.push(totaalRij(g.naam + ' ' + t('over {b}', 'on {b}', 'auf {b}', { b: geld(g.excl) }), geld(g.btw)));
    h.push(totaalRij(t('Totaal incl. btw', 'Total incl. VAT', 'Summe brutto'), geld(tot.incl), 'som'));
    if (a.handmatig) h.push(html`<div class="fd-klein">${t('Dit document heeft geen rekenregels; het vastgelegde totaal blijft staan.', 'This document has no calculation lines; the recorded total stays as it is.', 'Dieses Dokument hat keine Rechenzeilen; die gespeicherte Summe bleibt bestehen.')}</div>`);
    else if (!ed.nieuw && (Math.abs(Number(k.TotaalBedragExclBTW) - Number(tot.excl)) > 0.004 || Math.abs(Number(k.TotaalBedragInclBTW) - Number(tot.incl)) > 0.004))
      h.push(html`<div class="fd-klein">${t('Vastgelegd: {e} excl. / {i} incl. btw. Na opslaan geldt het totaal hierboven.', 'Recorded: {e} excl. / {i} incl. VAT. After saving the total above applies.', 'Gespeichert: {e} netto / {i} brutto. Nach dem Speichern gilt die Summe oben.', { e: geld(k.TotaalBedragExclBTW), i: geld(k.TotaalBedragInclBTW) })}</div>`);
    h.push(html`<div class="fd-klein">${t('Per regel afgerond op centen, daarna per btw-tarief opgeteld.', 'Rounded to cents per line, then added up per VAT rate.', 'Pro Zeile auf Cent gerundet, dann je MwSt.-Satz addiert.')}</div>`);
    zetHtml(vak, html`${h}`);
  }

  function melding(tekst, fout) {
    const ed = st.ed;
    if (!ed) return;
    ed.melding = tekst || '';
    ed.meldingFout = !!fout && !!tekst;
    toonMelding();
  }
  function toonMelding() {
    const el = dlg().querySelector('.fd-melding');
    if (!el) return;
    el.textContent = st.ed.melding;
    el.classList.toggle('fout', st.ed.meldingFout);
  }

  // ---- saving ----
  const leegNieuw = r => r.uniquePk == null && !r.productCode && !r.productId && !Number(r.prijs) && !Rijk.kaal(r.omschrijving).trim() && !Rijk.kaal(r.aantekening).trim();

  async function opslaan() {
    const ed = st.ed;
    if (!ed || ed.opslaan) return;
    const onjuist = veldenNazien(dlg().querySelector('.fd-velden'));
    if (onjuist) { melding(onjuist, true); return; }
    if (!ed.kop.datum) { melding(t('Vul een datum in.', 'Enter a date.', 'Geben Sie ein Datum ein.'), true); const d = dlg().querySelector('[data-k=datum]'); if (d) d.focus(); return; }
    const fout = ongeldig();
    if (fout) { melding(fout, true); return; }
    let regels = ed.regels;
    if (ed.nieuw) {
      regels = regels.filter(r => !leegNieuw(r));
      if (!regels.length) {
        const f = st.flow || {};
        const s = soortNieuw();
        melding((f.teksten && f.teksten.leeg) || (s === 'credit' ? t('Een creditfactuur zonder regels wordt niet bewaard: laat minstens één regel staan. Annuleren gooit hem weg.', 'A credit note without lines is not saved: keep at least one line. Cancel discards it.', 'Eine Gutschrift ohne Zeilen wird nicht gespeichert: Lassen Sie mindestens eine Zeile stehen. Abbrechen verwirft sie.')
          : s === 'offerte' ? t('Een offerte zonder regels wordt niet bewaard: voeg een regel toe. Annuleren gooit hem weg.', 'A quote without lines is not saved: add a line. Cancel discards it.', 'Ein Angebot ohne Zeilen wird nicht gespeichert: Fügen Sie eine Zeile hinzu. Abbrechen verwirft es.')
            : t('Een factuur zonder regels wordt niet bewaard: voeg een regel toe. Annuleren gooit hem weg.', 'An invoice without lines is not saved: add a line. Cancel discards it.', 'Eine Rechnung ohne Zeilen wird nicht gespeichert: Fügen Sie eine Zeile hinzu. Abbrechen verwirft sie.')), true);
        return;
      }
    }
    ed.opslaan = true;
    melding(t('opslaan…', 'saving…', 'speichern…'));
    let a;
    try {
      a = await api('factuur_opslaan', { cardsHandle: ed.handle, versie: ed.versie, kop: { ...ed.kop }, regels: regels.map(regelInvoer) });
    } catch (e) {
      ed.opslaan = false;
      melding(t('Opslaan mislukt: ', 'Saving failed: ', 'Speichern fehlgeschlagen: ') + foutTekst(e), true);
      return;
    }
    const k = kop();
    const flow = st.flow || {};
    const b = fmtMoney(Number(a && a.incl) || 0, st.valuta);
    const nr = k.FullCardID;
    let tekst, ms = 3500;
    if (!ed.nieuw) { tekst = t('Opgeslagen · {b} incl. btw', 'Saved · {b} incl. VAT', 'Gespeichert · {b} brutto', { b }); ms = 2200; }
    else if (a && a.creditVan) tekst = t('Creditfactuur {nr} gemaakt bij factuur {c} · {b} incl. btw', 'Credit note {nr} created for invoice {c} · {b} incl. VAT', 'Gutschrift {nr} zu Rechnung {c} erstellt · {b} brutto', { nr, c: a.creditVan, b });
    else if (a && a.eindnotaVan) tekst = t('Eindnota {nr} gemaakt · {b} incl. btw', 'Final invoice {nr} created · {b} incl. VAT', 'Schlussrechnung {nr} erstellt · {b} brutto', { nr, b });
    else if (Number(k.IsVoorschotNota)) tekst = t('Voorschotnota {nr} gemaakt · {b} incl. btw', 'Advance invoice {nr} created · {b} incl. VAT', 'Vorschussrechnung {nr} erstellt · {b} brutto', { nr, b });
    else if (flow.teksten && flow.teksten.gemaakt) tekst = String(flow.teksten.gemaakt).replace('{nr}', nr).replace('{b}', b);
    else if (Number(k.CardType) === 1) tekst = t('Offerte {nr} gemaakt · {b} incl. btw', 'Quote {nr} created · {b} incl. VAT', 'Angebot {nr} erstellt · {b} brutto', { nr, b });
    else if (flow.uitOfferte) tekst = t('Factuur {nr} gemaakt uit offerte {o} · {b} incl. btw', 'Invoice {nr} created from quote {o} · {b} incl. VAT', 'Rechnung {nr} aus Angebot {o} erstellt · {b} brutto', { nr, o: flow.uitOfferte, b });
    else tekst = t('Factuur {nr} gemaakt · {b} incl. btw', 'Invoice {nr} created · {b} incl. VAT', 'Rechnung {nr} erstellt · {b} brutto', { nr, b });
    st.ed = null;
    st.flow = null;
    toast(tekst, ms);
    lijstenVernieuwen();
    document.dispatchEvent(new CustomEvent('factuur-opgeslagen', { detail: { cardsHandle: st.handle } }));
    try {
      st.data = await api('factuur', { cardsHandle: st.handle });
      st.valuta = kop().Valuta || 'EUR';
      tekenView();
    } catch (e) { sluit(); toast(foutTekst(e), 5000); }
  }

  // ---- cancelling ----
  // The name the question gives the edit: the document's own, or the flow's title for a new one.
  function annuleerNaam() {
    const f = st.flow || {};
    if (st.ed.nieuw && f.titel) return f.titel;
    return st.data && st.data.kop ? titelVan(st.data.kop) : '';
  }
  // What the question says of a new document, which goes as a whole (and what stays as it was).
  function annuleerTekst() {
    const s = soortNieuw();
    const f = st.flow || {};
    return (f.teksten && f.teksten.weggooienVraag) || (s === 'credit' ? t('Creditfactuur weggooien? De factuur blijft zoals hij was.', 'Discard credit note? The invoice stays as it was.', 'Gutschrift verwerfen? Die Rechnung bleibt unverändert.')
      : s === 'offerte' ? t('Nieuwe offerte weggooien?', 'Discard new quote?', 'Neues Angebot verwerfen?') : t('Nieuwe factuur weggooien?', 'Discard new invoice?', 'Neue Rechnung verwerfen?'));
  }
  // The edit ends; with changes the shell's question asks first, and its "Weggooien" ends it.
  async function annuleer() {
    const ed = st.ed;
    // While it saves there is nothing to ask yet: a close waits for the next try.
    if (!ed || ed.opslaan) return;
    if (!ed.gewijzigd) { editEinde(); return; }
    await venD.werk.vragen();
  }

  function editEinde() {
    const ed = st.ed;
    if (!ed) return;
    st.ed = null;
    if (ed.nieuw) {
      const f = st.flow || {};
      const s = soortNieuw();
      api('factuur_weggooien', { cardsHandle: ed.handle }).catch(() => {});
      st.data = null;
      sluit();
      toast((f.teksten && f.teksten.weggegooid) || (s === 'offerte' ? t('Nieuwe offerte niet bewaard', 'New quote not saved', 'Neues Angebot nicht gespeichert') : t('Nieuwe factuur niet bewaard', 'New invoice not saved', 'Neue Rechnung nicht gespeichert')), 3000);
      return;
    }
    api('factuur_sluit', { cardsHandle: ed.handle }).catch(() => {});
    (async () => {
      try { st.data = await api('factuur', { cardsHandle: st.handle }); } catch (e) { /* the shown copy stays */ }
      if (st.open && !st.ed) tekenView();
    })();
    tekenView();
  }

  function editToets(e) {
    const ed = st.ed;
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 's' && ed) { e.preventDefault(); opslaan(); }
  }

  return {
    open, isOpen, nieuw, voorschotnota, eindnota, naarFactuur, uitUren, uitTermijn, kopie, kopieren, crediteren, wissen, maakNieuw, actie, ververs, bewerk, sluit,
    leesGetal, rekenArgs, voorbeeldOpenen: null,
    _staat: st,
  };
})();
window.Factuur = Factuur;
