// The reports tab: one report at a time drawn as an A4 sheet from the reply of "rapport_" and
// the report's key, for a chosen period and own company; the same sheet becomes a PDF through
// `agenda_pdf` and its tables an Excel workbook through `excel_bewaar`. Rows of the sheet open
// the document, the customer or the expense they stand for.
//
// The sheet is written with the shell's `html` template, so every value from the reply
// (customer, product, supplier and company names, numbers) is escaped; the PDF page takes the
// drawn sheet's markup and allows nothing but inline style.
//
// Uses the shell's api, invoke, t, html, veilig, zetHtml, el, esc, fmtMoney, fmtHeleEuros, intFmt,
// MAANDNAMEN, LOCALE, TAAL, pad, debounce, klokZetten, klokWissen, toast, showError, schermTab,
// statusNaam, and Factuur.open, KlantForm.open, Uitgaven.open, Gebruikers.magOmzet.
'use strict';

const Rapportages = (() => {
  const RAPPORTEN = [
    { key: 'btw', naam: ['Btw-aangifte', 'VAT return', 'Umsatzsteuer-Voranmeldung'],
      erbij: ['Facturen en uitgaven erbij', 'Include invoices and expenses', 'Rechnungen und Ausgaben anzeigen'], periode: true },
    { key: 'omzet', naam: ['Omzet per periode', 'Turnover by period', 'Umsatz nach Zeitraum'], omzet: true, periode: true },
    { key: 'klanten', naam: ['Omzet per klant', 'Turnover by customer', 'Umsatz nach Kunde'], omzet: true, periode: true },
    { key: 'producten', naam: ['Omzet per product', 'Turnover by product', 'Umsatz nach Produkt'], omzet: true, periode: true },
    { key: 'debiteuren', naam: ['Debiteurenlijst', 'Accounts receivable', 'Offene Posten'],
      erbij: ['Facturen erbij', 'Include invoices', 'Rechnungen anzeigen'], periode: false },
    { key: 'betalingen', naam: ['Betalingen per betaalwijze', 'Payments by method', 'Zahlungen nach Zahlungsart'],
      erbij: ['Betalingen erbij', 'Include payments', 'Zahlungen anzeigen'], periode: true },
    { key: 'winst', naam: ['Winst en verlies', 'Profit and loss', 'Gewinn und Verlust'], omzet: true, periode: true },
  ];
  const SOORTEN = [
    ['maand', ['Maand', 'Month', 'Monat']],
    ['kwartaal', ['Kwartaal', 'Quarter', 'Quartal']],
    ['jaar', ['Jaar', 'Year', 'Jahr']],
    ['vrij', ['Vrij', 'Custom', 'Frei']],
  ];
  const HERLAAD_SOORTEN = new Set(['factuur', 'klant', 'uitgave']);

  const tt = d => t(d[0], d[1], d[2]);
  const rapportVan = k => RAPPORTEN.find(r => r.key === k) || RAPPORTEN[0];
  const num = v => Number(v) || 0;
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));

  // ---------------------------------------------------------------------------------------
  // Stored choices

  function lees(k) {
    try { return localStorage.getItem(k); } catch (e) { return null; }
  }
  function bewaar(k, v) { try { localStorage.setItem(k, v); } catch (e) { /* no storage */ } }

  function rapportLezen() {
    const k = lees('rap.rapport');
    return RAPPORTEN.some(r => r.key === k) ? k : 'btw';
  }
  // The last closed quarter, this month, no free dates; the stored object laid over it.
  function periodeLezen() {
    const nu = new Date();
    const j = nu.getFullYear(), m = nu.getMonth() + 1;
    const p = m <= 3 ? { soort: 'kwartaal', jaar: j - 1, kw: 4, maand: m, van: '', tot: '' }
      : { soort: 'kwartaal', jaar: j, kw: Math.floor((m - 1) / 3), maand: m, van: '', tot: '' };
    let bewaard = null;
    try { bewaard = JSON.parse(lees('rap.periode') || 'null'); } catch (e) { bewaard = null; }
    if (bewaard && typeof bewaard === 'object' && !Array.isArray(bewaard)) {
      for (const k of Object.keys(p)) if (bewaard[k] !== undefined && bewaard[k] !== null) p[k] = bewaard[k];
    }
    if (!SOORTEN.some(s => s[0] === p.soort)) p.soort = 'kwartaal';
    const geheel = (v, min, max, standaard) => { const n = Number(v); return Number.isInteger(n) && n >= min && n <= max ? n : standaard; };
    p.jaar = geheel(p.jaar, 1900, 9999, j);
    p.kw = geheel(p.kw, 1, 4, 1);
    p.maand = geheel(p.maand, 1, 12, m);
    p.van = /^\d{4}-\d{2}-\d{2}$/.test(String(p.van)) ? String(p.van) : '';
    p.tot = /^\d{4}-\d{2}-\d{2}$/.test(String(p.tot)) ? String(p.tot) : '';
    return p;
  }
  function bedrijfLezen() {
    const n = Number(lees('rap.bedrijf'));
    return Number.isInteger(n) && n !== 0 && lees('rap.bedrijf') !== '' ? n : null;
  }

  let rapport = rapportLezen();
  // Read when the tab is first shown, so that the default comes from the clock of that moment.
  let periode = null;
  let bedrijf = bedrijfLezen();
  let erbij = lees('rap.facturen') !== '0';
  let data = null;
  let vraagNr = 0;
  let stale = true;
  let jarenTekst = null;
  let pickersGetekend = false;
  let scherm = null, blad = null, balk = null;
  let dimKlok = null;

  // ---------------------------------------------------------------------------------------
  // Periods

  const iso = (j, m, d) => j + '-' + pad(m) + '-' + pad(d);
  const laatsteDag = (j, m) => new Date(j, m, 0).getDate();
  function datum(v) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(v || ''));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : '';
  }
  const kwartaalNaam = (n, j) => t('{n}e kwartaal {j}', 'Q{n} {j}', '{n}. Quartal {j}', { n, j });

  function grenzen(p) {
    if (p.soort === 'maand') return { van: iso(p.jaar, p.maand, 1), tot: iso(p.jaar, p.maand, laatsteDag(p.jaar, p.maand)) };
    if (p.soort === 'jaar') return { van: iso(p.jaar, 1, 1), tot: iso(p.jaar, 12, 31) };
    if (p.soort === 'vrij') {
      const j = new Date().getFullYear();
      return { van: p.van || iso(j, 1, 1), tot: p.tot || iso(j, 12, 31) };
    }
    const m1 = (p.kw - 1) * 3 + 1;
    return { van: iso(p.jaar, m1, 1), tot: iso(p.jaar, m1 + 2, laatsteDag(p.jaar, m1 + 2)) };
  }
  const bereik = (van, tot) => datum(van) + ' ' + t('t/m', 'to', 'bis') + ' ' + datum(tot);
  function periodeNaam(p) {
    if (p.soort === 'maand') return MAANDNAMEN[p.maand - 1] + ' ' + p.jaar;
    if (p.soort === 'jaar') return String(p.jaar);
    if (p.soort === 'vrij') { const g = grenzen(p); return bereik(g.van, g.tot); }
    return kwartaalNaam(p.kw, p.jaar);
  }
  function stap(r) {
    if (periode.soort === 'maand') {
      const n = periode.jaar * 12 + periode.maand - 1 + r;
      periode.jaar = Math.floor(n / 12);
      periode.maand = n - periode.jaar * 12 + 1;
    } else if (periode.soort === 'kwartaal') {
      const n = periode.jaar * 4 + periode.kw - 1 + r;
      periode.jaar = Math.floor(n / 4);
      periode.kw = n - periode.jaar * 4 + 1;
    } else if (periode.soort === 'jaar') {
      periode.jaar += r;
    } else {
      return;
    }
    periodeBewaren();
    pickersTekenen();
    laad();
  }
  function periodeBewaren() { bewaar('rap.periode', JSON.stringify(periode)); }

  // ---------------------------------------------------------------------------------------
  // Formats

  const geld = v => fmtMoney(num(v));
  const heleEuros = v => fmtHeleEuros(num(v));
  const _een = getalFormaat(LOCALE, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  const _aantal = getalFormaat(LOCALE, { maximumFractionDigits: 3 });
  // The change of now against before: empty without a before; red when it went the wrong way.
  function verschil(nu, voor, kosten) {
    nu = num(nu);
    voor = num(voor);
    if (!voor) return { tekst: '', slecht: false };
    const p = (nu - voor) / Math.abs(voor) * 100;
    return { tekst: (p > 0 ? '+' : '') + _een.format(p) + ' %', slecht: kosten ? nu > voor : nu < voor };
  }
  const aandeel = (x, totaal) => (num(totaal) ? _een.format(num(x) / num(totaal) * 100) + ' %' : '');
  // Rounded to cents with halves upward.
  const centen = v => Math.floor(v * 100 + 0.5) / 100;

  // ---------------------------------------------------------------------------------------
  // Pieces of a sheet

  // A cell: `k` its classes ("num" right-aligns a number), `s` a column span.
  const td = (inhoud, k, s) => html`<td class="${k || null}" colspan="${s || null}">${inhoud}</td>`;
  const nr = (inhoud, k) => td(inhoud, 'num' + (k ? ' ' + k : ''));
  const th = (tekst, k, s) => html`<th class="${k || null}" colspan="${s || null}">${tekst}</th>`;
  const thn = tekst => th(tekst, 'num');
  const verschilCel = (nu, voor, kosten) => { const v = verschil(nu, voor, kosten); return nr(v.tekst, v.slecht ? 'waarschuwing' : ''); };
  // A row; `open` the data attributes of what it opens.
  function tr(cellen, klasse, open) {
    const a = open || {};
    return html`<tr class="${[klasse, Object.keys(a).length ? 'opent' : ''].filter(Boolean).join(' ') || null}" data-klant="${a.klant ?? null}" data-uitgave="${a.uitgave ?? null}" data-doc="${a.doc ?? null}" data-nr="${a.doc !== undefined ? (a.nr ?? '') : null}">${cellen}</tr>`;
  }
  const tabel = (koppen, rijen, klein) => html`<table class="${klein ? 'klein' : null}"><thead><tr>${koppen}</tr></thead><tbody>${rijen}</tbody></table>`;
  const kopje = tekst => html`<h2>${tekst}</h2>`;
  const noot = (inhoud, waarschuwing) => html`<p class="noot${waarschuwing ? ' waarschuwing' : ''}">${inhoud}</p>`;
  const leeg = tekst => html`<p class="leeg">${tekst}</p>`;
  function vorigNoot(d) {
    return t('Vorig jaar: {v} t/m {w}.', 'Previous year: {v} to {w}.', 'Vorjahr: {v} bis {w}.', { v: datum(d.vorigVan), w: datum(d.vorigTot) });
  }
  function kop(d, titel, ondertitel) {
    const b = d.bedrijf || {};
    const g = { van: d.van || grenzen(periode).van, tot: d.tot || grenzen(periode).tot };
    const r = bereik(g.van, g.tot);
    const onder = ondertitel ?? (d.periodeNaam && d.periodeNaam !== r ? d.periodeNaam + ' · ' + r : r);
    return html`<header class="blad-kop"><div><h1>${titel}</h1><div class="onder">${onder}</div></div><div class="bedrijf"><b>${b.naam || ''}</b>${b.btwnr ? html`<div>${t('Btw-nummer', 'VAT number', 'USt-IdNr.')} ${b.btwnr}</div>` : null}</div></header>`;
  }
  function aangemaaktTekst(d) {
    if (!d.aangemaakt) return null;
    const s = String(d.aangemaakt);
    return datum(s) + ' ' + s.slice(11, 16);
  }
  function voet(d, btw) {
    const a = aangemaaktTekst(d);
    if (a === null) return html`<footer class="blad-voet"></footer>`;
    const tekst = btw
      ? t('Opgesteld met VELDORIX ZEV op {d}. Een hulpmiddel bij de aangifte: controleer de bedragen voordat je ze overneemt.',
        'Prepared with VELDORIX ZEV on {d}. An aid for the return: check the amounts before you copy them.',
        'Erstellt mit VELDORIX ZEV am {d}. Eine Hilfe für die Anmeldung: Prüfen Sie die Beträge, bevor Sie sie übernehmen.', { d: a })
      : t('Opgesteld met VELDORIX ZEV op {d}.', 'Prepared with VELDORIX ZEV on {d}.', 'Erstellt mit VELDORIX ZEV am {d}.', { d: a });
    return html`<footer class="blad-voet">${tekst}</footer>`;
  }
  const TOTAAL = () => t('Totaal', 'Total', 'Gesamt');
  const K = {
    facturen: () => t('Facturen', 'Invoices', 'Rechnungen'),
    excl: () => t('Excl. btw', 'Excl. VAT', 'Netto'),
    btw: () => t('Btw', 'VAT', 'MwSt.'),
    incl: () => t('Incl. btw', 'Incl. VAT', 'Brutto'),
    vorigExcl: () => t('Vorig jaar excl.', 'Previous year excl.', 'Vorjahr netto'),
    verschil: () => t('Verschil', 'Change', 'Veränderung'),
    aandeel: () => t('Aandeel', 'Share', 'Anteil'),
    klant: () => t('Klant', 'Customer', 'Kunde'),
    datum: () => t('Datum', 'Date', 'Datum'),
    bedrag: () => t('Bedrag', 'Amount', 'Betrag'),
    factuur: () => t('Factuur', 'Invoice', 'Rechnung'),
    vorigJaar: () => t('Vorig jaar', 'Previous year', 'Vorjahr'),
  };
  const somVan = (lijst, veld) => lijst.reduce((s, x) => s + num(x[veld]), 0);

  // ---------------------------------------------------------------------------------------
  // Turnover by period

  function omzetBlad(d) {
    const maanden = Array.isArray(d.maanden) ? d.maanden : [];
    const rijCellen = (naam, x) => [td(naam), nr(intFmt(num(x.facturen))), nr(geld(x.excl)), nr(geld(x.btw)), nr(geld(x.incl)),
      nr(num(x.vorigFacturen) || num(x.vorigExcl) ? geld(x.vorigExcl) : '', 'gedempt'), verschilCel(x.excl, x.vorigExcl)];
    const som = lijst => ({ facturen: somVan(lijst, 'facturen'), excl: somVan(lijst, 'excl'), btw: somVan(lijst, 'btw'), incl: somVan(lijst, 'incl'),
      vorigFacturen: somVan(lijst, 'vorigFacturen'), vorigExcl: somVan(lijst, 'vorigExcl') });
    const rijen = [];
    maanden.forEach((x, i) => {
      const [j, m] = String(x.maand || '').split('-').map(Number);
      rijen.push(tr(rijCellen((MAANDNAMEN[m - 1] || '') + ' ' + (j || ''), x)));
      if (maanden.length > 3 && m && (m % 3 === 0 || i === maanden.length - 1)) {
        const kw = Math.floor((m - 1) / 3) + 1;
        const deze = maanden.filter(y => { const [yj, ym] = String(y.maand || '').split('-').map(Number); return yj === j && Math.floor((ym - 1) / 3) + 1 === kw; });
        rijen.push(tr(rijCellen(kwartaalNaam(kw, j), som(deze)), 'groep'));
      }
    });
    rijen.push(tr(rijCellen(TOTAAL(), som(maanden)), 'totaal'));
    const titel = t('Omzet per periode', 'Turnover by period', 'Umsatz nach Zeitraum');
    return html`${kop(d, titel)}${tabel([th(t('Periode', 'Period', 'Zeitraum')), thn(K.facturen()), thn(K.excl()), thn(K.btw()), thn(K.incl()),
      thn(K.vorigExcl()), thn(K.verschil())], rijen)}${noot(t(
      'Verstuurde facturen met een factuurdatum in de periode, uit de vastgelegde factuurtotalen; creditfacturen tellen negatief ({c} in de periode). Niet meegeteld: in de maak, ingepland en concept. Vorig jaar: {v} t/m {w}.',
      'Sent invoices dated in the period, from the stored invoice totals; credit notes count negative ({c} in the period). Not included: being created, scheduled and draft. Previous year: {v} to {w}.',
      'Versendete Rechnungen mit Rechnungsdatum im Zeitraum, aus den gespeicherten Rechnungssummen; Gutschriften zählen negativ ({c} im Zeitraum). Nicht mitgezählt: in Bearbeitung, geplant und Entwurf. Vorjahr: {v} bis {w}.',
      { c: intFmt(somVan(maanden, 'credit')), v: datum(d.vorigVan), w: datum(d.vorigTot) }))}${voet(d)}`;
  }

  // ---------------------------------------------------------------------------------------
  // Turnover by customer and by product

  // Rows with invoices first; those with none under "Vorig jaar wel, nu niet", muted.
  function gesplitst(lijst, rij, kolommen) {
    const nu = lijst.filter(x => num(x.facturen) !== 0), eerder = lijst.filter(x => num(x.facturen) === 0);
    const rijen = nu.map(x => rij(x, false));
    if (eerder.length) {
      rijen.push(tr(td(t('Vorig jaar wel, nu niet', 'Last year, not now', 'Im Vorjahr, jetzt nicht') + ' (' + intFmt(eerder.length) + ')', '', kolommen), 'groep'));
      for (const x of eerder) rijen.push(rij(x, true));
    }
    return { rijen, nu: nu.length };
  }

  function klantenBlad(d) {
    const lijst = Array.isArray(d.klanten) ? d.klanten : [];
    const titel = t('Omzet per klant', 'Turnover by customer', 'Umsatz nach Kunde');
    if (!lijst.length) return html`${kop(d, titel)}${leeg(t('Geen facturen in deze periode of een jaar eerder.', 'No invoices in this period or a year earlier.', 'Keine Rechnungen in diesem Zeitraum oder ein Jahr zuvor.'))}${voet(d)}`;
    const totaal = somVan(lijst, 'excl');
    const { rijen, nu } = gesplitst(lijst, (x, eerder) => tr([td(x.naam || '—'), nr(intFmt(num(x.facturen))), nr(geld(x.excl)), nr(geld(x.incl)),
      nr(eerder ? '' : aandeel(x.excl, totaal), 'gedempt'), nr(num(x.vorigExcl) ? geld(x.vorigExcl) : '', 'gedempt'),
      eerder ? nr('') : verschilCel(x.excl, x.vorigExcl)], eerder ? 'gedempt' : '', x.id ? { klant: x.id } : null), 7);
    rijen.push(tr([td(TOTAAL()), nr(intFmt(somVan(lijst, 'facturen'))), nr(geld(totaal)), nr(geld(somVan(lijst, 'incl'))), nr(''),
      nr(geld(somVan(lijst, 'vorigExcl')), 'gedempt'), verschilCel(totaal, somVan(lijst, 'vorigExcl'))], 'totaal'));
    return html`${kop(d, titel)}${tabel([th(K.klant()), thn(K.facturen()), thn(K.excl()), thn(K.incl()), thn(K.aandeel()), thn(K.vorigExcl()), thn(K.verschil())], rijen)}${noot(
      t('{n} klanten met omzet in de periode. Verstuurde facturen uit de vastgelegde factuurtotalen, creditfacturen negatief.',
        '{n} customers with turnover in the period. Sent invoices from the stored invoice totals, credit notes negative.',
        '{n} Kunden mit Umsatz im Zeitraum. Versendete Rechnungen aus den gespeicherten Rechnungssummen, Gutschriften negativ.', { n: intFmt(nu) }) + ' ' + vorigNoot(d))}${voet(d)}`;
  }

  function productenBlad(d) {
    const lijst = Array.isArray(d.producten) ? d.producten : [];
    const titel = t('Omzet per product', 'Turnover by product', 'Umsatz nach Produkt');
    if (!lijst.length) return html`${kop(d, titel)}${leeg(t('Geen factuurregels in deze periode of een jaar eerder.', 'No invoice lines in this period or a year earlier.', 'Keine Rechnungszeilen in diesem Zeitraum oder ein Jahr zuvor.'))}${voet(d)}`;
    const totaal = somVan(lijst, 'excl');
    const productCel = x => {
      if (x.id === null || x.id === undefined) return td(html`<i>${t('Regels zonder product', 'Lines without a product', 'Zeilen ohne Produkt')}</i>`);
      const onder = [x.code, x.groep].filter(v => v).join(' · ');
      return td(html`${x.naam || x.code || '—'}${onder ? html`<div class="gedempt-tekst">${onder}</div>` : null}`);
    };
    const aantal = x => (x.id === null || x.id === undefined ? '' : _aantal.format(num(x.aantal)) + (x.eenheid ? ' ' + x.eenheid : ''));
    const marge = x => (num(x.excl) && num(x.kostprijs) ? aandeel(num(x.excl) - num(x.kostprijs), x.excl) : '');
    const { rijen } = gesplitst(lijst, (x, eerder) => tr([productCel(x), nr(aantal(x)), nr(geld(x.excl)), nr(eerder ? '' : aandeel(x.excl, totaal), 'gedempt'),
      nr(num(x.kostprijs) ? geld(x.kostprijs) : '', 'gedempt'), nr(marge(x)), nr(num(x.vorigExcl) ? geld(x.vorigExcl) : '', 'gedempt'),
      eerder ? nr('') : verschilCel(x.excl, x.vorigExcl)], eerder ? 'gedempt' : ''), 8);
    const kosten = somVan(lijst, 'kostprijs');
    rijen.push(tr([td(TOTAAL()), nr(''), nr(geld(totaal)), nr(''), nr(geld(kosten), 'gedempt'), nr(num(totaal) && kosten ? aandeel(totaal - kosten, totaal) : ''),
      nr(geld(somVan(lijst, 'vorigExcl')), 'gedempt'), verschilCel(totaal, somVan(lijst, 'vorigExcl'))], 'totaal'));
    let tekst = t('Factuurregels van verstuurde facturen (geen tekstregels), na regelkorting; creditfacturen negatief. Kostprijs en marge alleen waar een kostprijs op de regel staat.',
      'Invoice lines of sent invoices (no text lines), after line discount; credit notes negative. Cost and margin only where the line has a cost price.',
      'Rechnungszeilen versendeter Rechnungen (keine Textzeilen), nach Zeilenrabatt; Gutschriften negativ. Einstandspreis und Marge nur, wo die Zeile einen Einstandspreis hat.');
    const v = centen(num(d.factuurExcl) - totaal);
    if (v !== 0) {
      tekst += ' ' + t('De factuurtotalen zijn samen {f} excl. btw ({v} verschil: korting op het totaal, voorschot- en eindnota\'s).',
        'The invoice totals add up to {f} excl. VAT ({v} difference: discount on the total, advance and final invoices).',
        'Die Rechnungssummen ergeben {f} netto ({v} Differenz: Rabatt auf die Summe, Abschlags- und Schlussrechnungen).', { f: geld(d.factuurExcl), v: geld(v) });
    }
    return html`${kop(d, titel)}${tabel([th(t('Product', 'Product', 'Produkt')), thn(t('Aantal', 'Quantity', 'Menge')), thn(t('Omzet excl.', 'Turnover excl.', 'Umsatz netto')),
      thn(K.aandeel()), thn(t('Kostprijs', 'Cost', 'Einstandspreis')), thn(t('Marge', 'Margin', 'Marge')), thn(K.vorigJaar()), thn(K.verschil())], rijen, true)}${noot(tekst + ' ' + vorigNoot(d))}${voet(d)}`;
  }

  // ---------------------------------------------------------------------------------------
  // Accounts receivable

  const EMMERS = [
    ['Niet vervallen', 'Not yet due', 'Nicht fällig'],
    ['1–30 dagen', '1–30 days', '1–30 Tage'],
    ['31–60 dagen', '31–60 days', '31–60 Tage'],
    ['61–90 dagen', '61–90 days', '61–90 Tage'],
    ['Meer dan 90', 'Over 90', 'Über 90'],
  ];
  const emmer = dagen => (dagen <= 0 ? 0 : dagen <= 30 ? 1 : dagen <= 60 ? 2 : dagen <= 90 ? 3 : 4);
  const STATUS = {
    10: ['Herinnerd', 'Reminded', 'Erinnert'], 11: ['Aangemaand', 'Dunned', 'Gemahnt'], 12: ['In gebreke gesteld', 'Notice of default', 'In Verzug gesetzt'],
    13: ['Herinnering nodig', 'Reminder due', 'Erinnerung fällig'], 17: ['Niet inbaar', 'Uncollectible', 'Uneinbringlich'],
  };

  function debiteurenBlad(d) {
    const alle = Array.isArray(d.documenten) ? d.documenten : [];
    const docs = alle.filter(x => !x.nietInbaar), weg = alle.filter(x => x.nietInbaar);
    const titel = t('Debiteurenlijst', 'Accounts receivable', 'Offene Posten');
    const delen = [kop(d, titel, t('Stand op {d}', 'As at {d}', 'Stand am {d}', { d: datum(d.peildatum) }))];
    if (!docs.length) {
      delen.push(leeg(t('Er staat niets open.', 'Nothing is outstanding.', 'Es ist nichts offen.')));
    } else {
      const perKlant = new Map();
      for (const x of docs) {
        let k = perKlant.get(x.klantId);
        if (!k) { k = { id: x.klantId, naam: x.klant, n: 0, emmers: [0, 0, 0, 0, 0], open: 0 }; perKlant.set(x.klantId, k); }
        k.n += 1;
        k.emmers[emmer(num(x.dagen))] += num(x.open);
        k.open += num(x.open);
      }
      const klanten = [...perKlant.values()].sort((a, b) => b.open - a.open || String(a.naam || '').localeCompare(String(b.naam || ''), LOCALE));
      const emmerCellen = e => e.map((v, i) => nr(v ? geld(v) : '', v && i >= 3 ? 'waarschuwing' : ''));
      const rijen = klanten.map(k => tr([td(k.naam || '—'), nr(intFmt(k.n)), emmerCellen(k.emmers), nr(geld(k.open), 'vet')], '', k.id ? { klant: k.id } : null));
      const som = [0, 1, 2, 3, 4].map(i => klanten.reduce((s, k) => s + k.emmers[i], 0));
      rijen.push(tr([td(TOTAAL()), nr(intFmt(docs.length)), emmerCellen(som), nr(geld(somVan(klanten, 'open')), 'vet')], 'totaal'));
      delen.push(tabel([th(K.klant()), thn(K.facturen()), EMMERS.map(e => thn(tt(e))), thn(t('Open', 'Outstanding', 'Offen'))], rijen));
    }
    const factuurTabel = lijst => tabel([th(K.factuur()), th(K.datum()), th(t('Vervalt', 'Due', 'Fällig')), th(K.klant()), thn(t('Dagen', 'Days', 'Tage')),
      th(t('Status', 'Status', 'Status')), thn(K.bedrag()), thn(t('Open', 'Outstanding', 'Offen'))],
    lijst.map(x => tr([td(x.nummer), td(datum(x.datum)), td(datum(x.verval)), td(x.klant || '—'),
      nr(num(x.dagen) > 0 ? intFmt(x.dagen) : '', num(x.dagen) > 60 ? 'waarschuwing' : ''), td(STATUS[x.status] ? tt(STATUS[x.status]) : ''),
      nr(geld(x.incl)), nr(geld(x.open))], '', { doc: x.cardsHandle, nr: x.nummer })), true);
    if (erbij && docs.length) {
      delen.push(kopje(t('Openstaande facturen', 'Outstanding invoices', 'Offene Rechnungen')));
      delen.push(factuurTabel(docs.slice().sort((a, b) => num(b.dagen) - num(a.dagen))));
    }
    if (weg.length) {
      delen.push(noot(t('Niet inbaar (buiten de totalen): {n} facturen, samen {b}.', 'Uncollectible (not in the totals): {n} invoices, together {b}.',
        'Uneinbringlich (nicht in den Summen): {n} Rechnungen, zusammen {b}.', { n: intFmt(weg.length), b: geld(somVan(weg, 'open')) })));
      if (erbij) {
        delen.push(kopje(t('Niet inbaar', 'Uncollectible', 'Uneinbringlich')));
        delen.push(factuurTabel(weg));
      }
    }
    delen.push(noot(t('Openstaand bedrag incl. btw (factuurbedrag min de betalingen): alle jaren, niet ingepland en niet in de maak. Dagen = dagen na de vervaldatum.',
      'Outstanding amount incl. VAT (invoice amount minus payments): all years, not scheduled and not being created. Days = days past the due date.',
      'Offener Betrag brutto (Rechnungsbetrag abzüglich Zahlungen): alle Jahre, nicht geplant und nicht in Bearbeitung. Tage = Tage nach Fälligkeit.')));
    delen.push(voet(d));
    return html`${delen}`;
  }

  // ---------------------------------------------------------------------------------------
  // Payments by method

  function betalingenBlad(d) {
    const lijst = Array.isArray(d.betalingen) ? d.betalingen : [];
    const NIET = () => t('Niet opgegeven', 'Not specified', 'Nicht angegeben');
    const groepen = new Map();
    for (const w of Array.isArray(d.betaalwijzen) ? d.betaalwijzen : []) {
      const k = String(w ?? '').toLowerCase();
      if (!groepen.has(k)) groepen.set(k, { naam: String(w ?? '') || NIET(), n: 0, bedrag: 0 });
    }
    const verrekend = lijst.filter(x => x.verrekend);
    for (const x of lijst.filter(y => !y.verrekend)) {
      const k = String(x.via ?? '').toLowerCase();
      if (!groepen.has(k)) groepen.set(k, { naam: String(x.via ?? '') || NIET(), n: 0, bedrag: 0 });
      const g = groepen.get(k);
      g.n += 1;
      g.bedrag += num(x.bedrag);
    }
    const getoond = [...groepen.values()].filter(g => g.n > 0);
    const totaal = somVan(getoond, 'bedrag');
    const titel = t('Betalingen per betaalwijze', 'Payments by method', 'Zahlungen nach Zahlungsart');
    const delen = [kop(d, titel)];
    if (!getoond.length) delen.push(leeg(t('Geen betalingen in deze periode.', 'No payments in this period.', 'Keine Zahlungen in diesem Zeitraum.')));
    else {
      const rijen = getoond.map(g => tr([td(g.naam), nr(intFmt(g.n)), nr(geld(g.bedrag)), nr(aandeel(g.bedrag, totaal), 'gedempt')]));
      rijen.push(tr([td(t('Totaal ontvangen', 'Total received', 'Gesamt erhalten')), nr(intFmt(somVan(getoond, 'n'))), nr(geld(totaal)), nr('')], 'totaal'));
      delen.push(tabel([th(t('Betaalwijze', 'Payment method', 'Zahlungsart')), thn(t('Betalingen', 'Payments', 'Zahlungen')), thn(K.bedrag()), thn(K.aandeel())], rijen));
    }
    const zinnen = [t('Betaalregels van facturen met een betaaldatum in de periode, ook van ingeplande facturen; bedragen incl. btw.',
      'Payment lines of invoices with a payment date in the period, also of scheduled invoices; amounts incl. VAT.',
      'Zahlungszeilen von Rechnungen mit Zahlungsdatum im Zeitraum, auch geplanter Rechnungen; Beträge brutto.')];
    if (verrekend.length) {
      zinnen.push(t('Verrekend met een creditfactuur (geen geld, niet in het totaal): {n} keer, samen {b}.', 'Settled with a credit note (no money, not in the total): {n} times, together {b}.',
        'Mit einer Gutschrift verrechnet (kein Geld, nicht in der Summe): {n}-mal, zusammen {b}.', { n: intFmt(verrekend.length), b: geld(somVan(verrekend, 'bedrag')) }));
    }
    const zonder = d.zonderDatum || {};
    if (num(zonder.aantal)) {
      zinnen.push(t('{n} betalingen zonder betaaldatum (samen {b}, alle jaren) vallen in geen enkele periode.', '{n} payments without a payment date (together {b}, all years) fall in no period.',
        '{n} Zahlungen ohne Zahlungsdatum (zusammen {b}, alle Jahre) fallen in keinen Zeitraum.', { n: intFmt(num(zonder.aantal)), b: geld(zonder.bedrag) }));
    }
    delen.push(noot(zinnen.join(' ')));
    if (erbij && lijst.length) {
      delen.push(kopje(t('Betalingen', 'Payments', 'Zahlungen')));
      delen.push(tabel([th(K.datum()), th(K.factuur()), th(K.klant()), th(t('Betaalwijze', 'Payment method', 'Zahlungsart')), thn(K.bedrag())],
        lijst.map(x => tr([td(datum(x.datum)), td(x.nummer), td(x.klant), x.verrekend ? td(t('Verrekend met creditfactuur', 'Settled with credit note', 'Mit Gutschrift verrechnet'), 'gedempt-tekst')
          : td(x.via || NIET()), nr(geld(x.bedrag))], '', x.cardsHandle ? { doc: x.cardsHandle, nr: x.nummer } : null)), true));
    }
    delen.push(voet(d));
    return html`${delen}`;
  }

  // ---------------------------------------------------------------------------------------
  // Profit and loss

  function winstBlad(d) {
    const o = d.omzet || {};
    const kosten = Array.isArray(d.kosten) ? d.kosten : [];
    const bedragCellen = (nu, voor, slechtAlsHoger) => [nr(geld(nu)), nr(num(voor) ? geld(voor) : '', 'gedempt'), verschilCel(nu, voor, slechtAlsHoger)];
    const rijen = [tr([td(html`${t('Omzet', 'Turnover', 'Umsatz')} <span class="gedempt-tekst">(${t('{n} facturen, excl. btw', '{n} invoices, excl. VAT', '{n} Rechnungen, netto', { n: intFmt(num(o.facturen)) })})</span>`),
      bedragCellen(o.excl, o.vorigExcl, false)], 'groep'),
    tr(td(t('Kosten per kostenplaats', 'Costs by cost centre', 'Kosten nach Kostenstelle'), '', 4), 'groep')];
    if (!kosten.length) rijen.push(tr(td(t('Geen uitgaven in deze periode.', 'No expenses in this period.', 'Keine Ausgaben in diesem Zeitraum.'), '', 4), 'gedempt'));
    for (const k of kosten) {
      const naam = k.id === null || k.id === undefined ? t('Zonder kostenplaats', 'No cost centre', 'Ohne Kostenstelle') : (k.naam || '—');
      const na = num(k.nietAftrekbaar) ? html` <span class="gedempt-tekst">(${t('waarvan {b} btw niet aftrekbaar', 'of which {b} VAT not deductible', 'davon {b} MwSt. nicht abziehbar', { b: geld(k.nietAftrekbaar) })})</span>` : null;
      rijen.push(tr([td(html`${naam}${na}`), bedragCellen(k.kosten, k.vorigKosten, true)], num(k.regels) ? '' : 'gedempt'));
    }
    const kNu = somVan(kosten, 'kosten'), kVoor = somVan(kosten, 'vorigKosten');
    rijen.push(tr([td(t('Totaal kosten', 'Total costs', 'Kosten gesamt')), bedragCellen(kNu, kVoor, true)], 'groep'));
    const rNu = num(o.excl) - kNu, rVoor = num(o.vorigExcl) - kVoor;
    rijen.push(tr([td(rNu < 0 ? t('Verlies', 'Loss', 'Verlust') : t('Winst', 'Profit', 'Gewinn')), bedragCellen(rNu, rVoor, false)], 'totaal'));
    return html`${kop(d, t('Winst en verlies', 'Profit and loss', 'Gewinn und Verlust'))}${tabel([th(''), thn(K.bedrag()), thn(K.vorigJaar()), thn(K.verschil())], rijen)}${noot(
      t('Omzet: verstuurde facturen met een factuurdatum in de periode, uit de vastgelegde totalen, creditfacturen negatief. Kosten: uitgaven met een datum in de periode (betaald of niet), excl. btw plus de btw die niet aftrekbaar is. Geen afschrijvingen, voorraadmutaties of loonkosten buiten de uitgaven: een indruk, geen jaarrekening.',
        'Turnover: sent invoices dated in the period, from the stored totals, credit notes negative. Costs: expenses dated in the period (paid or not), excl. VAT plus VAT that is not deductible. No depreciation, stock changes or wages outside the expenses: an indication, not annual accounts.',
        'Umsatz: versendete Rechnungen mit Rechnungsdatum im Zeitraum, aus den gespeicherten Summen, Gutschriften negativ. Kosten: Ausgaben mit Datum im Zeitraum (bezahlt oder nicht), netto plus nicht abziehbare MwSt. Keine Abschreibungen, Bestandsveränderungen oder Löhne außerhalb der Ausgaben: ein Eindruck, kein Jahresabschluss.') + ' ' + vorigNoot(d))}${voet(d)}`;
  }

  // ---------------------------------------------------------------------------------------
  // VAT return

  const NL_VAKKEN = [
    ['1', 'groep', ['Prestaties binnenland', 'Domestic supplies', 'Inländische Umsätze']],
    ['1a', 'ob', ['Leveringen/diensten belast met hoog tarief', 'Supplies/services at the standard rate', 'Lieferungen/Leistungen zum Regelsteuersatz']],
    ['1b', 'ob', ['Leveringen/diensten belast met laag tarief', 'Supplies/services at the reduced rate', 'Lieferungen/Leistungen zum ermäßigten Steuersatz']],
    ['1c', 'ob', ['Leveringen/diensten belast met overige tarieven, behalve 0%', 'Supplies/services at other rates, except 0%', 'Lieferungen/Leistungen zu sonstigen Steuersätzen, außer 0 %']],
    ['1d', 'ob', ['Privégebruik', 'Private use', 'Privatnutzung']],
    ['1e', 'o', ['Leveringen/diensten belast met 0% of niet bij u belast', 'Supplies/services at 0% or not taxed with you', 'Lieferungen/Leistungen zu 0 % oder nicht bei Ihnen besteuert']],
    ['2', 'groep', ['Verleggingsregelingen binnenland', 'Domestic reverse-charge schemes', 'Inländische Steuerschuldumkehr']],
    ['2a', '2a', ['Leveringen/diensten waarbij de omzetbelasting naar u is verlegd', 'Supplies/services where the VAT is reverse-charged to you', 'Lieferungen/Leistungen, bei denen die Steuerschuld auf Sie übergeht']],
    ['3', 'groep', ['Prestaties naar of in het buitenland', 'Supplies to or in other countries', 'Umsätze in das oder im Ausland']],
    ['3a', 'o', ['Leveringen naar landen buiten de EU (uitvoer)', 'Supplies to countries outside the EU (exports)', 'Lieferungen in Länder außerhalb der EU (Ausfuhr)']],
    ['3b', 'o', ['Leveringen naar of diensten in landen binnen de EU', 'Supplies to or services in EU countries', 'Lieferungen in oder Leistungen in EU-Ländern']],
    ['3c', 'niet', ['Installatie/afstandsverkopen binnen de EU', 'Installation/distance sales within the EU', 'Installation/Fernverkäufe innerhalb der EU']],
    ['4', 'groep', ['Prestaties vanuit het buitenland aan u verricht', 'Supplies from abroad made to you', 'An Sie erbrachte Umsätze aus dem Ausland']],
    ['4a', 'inkoop', ['Leveringen/diensten uit landen buiten de EU', 'Supplies/services from countries outside the EU', 'Lieferungen/Leistungen aus Ländern außerhalb der EU']],
    ['4b', 'inkoop', ['Leveringen/diensten uit landen binnen de EU', 'Supplies/services from EU countries', 'Lieferungen/Leistungen aus EU-Ländern']],
  ];
  const BE_ROOSTERS = [
    ['II', 'groep', ['Uitgaande handelingen', 'Outgoing transactions', 'Ausgangsumsätze']],
    ['00', 'w', ['Handelingen onderworpen aan een bijzondere regeling of aan 0 %', 'Transactions under a special scheme or at 0%', 'Umsätze unter einer Sonderregelung oder zu 0 %']],
    ['01', 'w', ['Handelingen waarvoor u de btw verschuldigd bent: 6 %', 'Transactions on which you owe VAT: 6%', 'Umsätze, für die Sie die MwSt. schulden: 6 %']],
    ['02', 'w', ['Handelingen waarvoor u de btw verschuldigd bent: 12 %', 'Transactions on which you owe VAT: 12%', 'Umsätze, für die Sie die MwSt. schulden: 12 %']],
    ['03', 'w', ['Handelingen waarvoor u de btw verschuldigd bent: 21 %', 'Transactions on which you owe VAT: 21%', 'Umsätze, für die Sie die MwSt. schulden: 21 %']],
    ['44', 'w', ['Diensten aan afnemers in een andere EU-lidstaat (btw verlegd)', 'Services to customers in another EU member state (reverse charge)', 'Dienstleistungen an Kunden in einem anderen EU-Mitgliedstaat (Umkehr)']],
    ['45', 'w', ['Handelingen waarvoor de medecontractant de btw verschuldigd is', 'Transactions on which the co-contractor owes the VAT', 'Umsätze, für die der Vertragspartner die MwSt. schuldet']],
    ['46', 'w', ['Vrijgestelde intracommunautaire leveringen', 'Exempt intra-Community supplies', 'Steuerfreie innergemeinschaftliche Lieferungen']],
    ['47', 'w', ['Andere vrijgestelde handelingen en handelingen in het buitenland (uitvoer)', 'Other exempt transactions and transactions abroad (exports)', 'Andere steuerfreie Umsätze und Umsätze im Ausland (Ausfuhr)']],
    ['48', 'w', ['Uitgereikte creditnota’s over handelingen in 44 en 46', 'Credit notes issued for transactions in 44 and 46', 'Ausgestellte Gutschriften zu Umsätzen in 44 und 46']],
    ['49', 'w', ['Uitgereikte creditnota’s over andere handelingen', 'Credit notes issued for other transactions', 'Ausgestellte Gutschriften zu anderen Umsätzen']],
    ['III', 'groep', ['Inkomende handelingen', 'Incoming transactions', 'Eingangsumsätze']],
    ['81', 'in82', ['Handelsgoederen, grond- en hulpstoffen', 'Goods for resale, raw and auxiliary materials', 'Handelswaren, Roh- und Hilfsstoffe']],
    ['82', 'w', ['Diensten en diverse goederen', 'Services and miscellaneous goods', 'Dienstleistungen und verschiedene Güter']],
    ['83', 'in82', ['Bedrijfsmiddelen', 'Capital goods', 'Investitionsgüter']],
    ['84', 'w', ['Ontvangen creditnota’s over 86 en 88', 'Credit notes received for 86 and 88', 'Erhaltene Gutschriften zu 86 und 88']],
    ['85', 'w', ['Andere ontvangen creditnota’s', 'Other credit notes received', 'Andere erhaltene Gutschriften']],
    ['8688', 'w', ['Intracommunautaire verwervingen (86) of diensten (88)', 'Intra-Community acquisitions (86) or services (88)', 'Innergemeinschaftliche Erwerbe (86) oder Dienstleistungen (88)']],
    ['87', 'w', ['Andere inkomende handelingen waarvoor u de btw verschuldigd bent', 'Other incoming transactions on which you owe VAT', 'Andere Eingangsumsätze, für die Sie die MwSt. schulden']],
    ['IV', 'groep', ['Verschuldigde btw', 'VAT due', 'Geschuldete MwSt.']],
    ['54', 'w', ['Btw op de handelingen in 01, 02 en 03', 'VAT on the transactions in 01, 02 and 03', 'MwSt. auf die Umsätze in 01, 02 und 03']],
    ['55', 'w', ['Btw op de handelingen in 86 en 88', 'VAT on the transactions in 86 and 88', 'MwSt. auf die Umsätze in 86 und 88']],
    ['56', 'w', ['Btw op de handelingen in 87', 'VAT on the transactions in 87', 'MwSt. auf die Umsätze in 87']],
    ['57', 'niet', ['Btw op invoer met verlegging', 'VAT on imports with reverse charge', 'MwSt. auf Einfuhren mit Umkehr']],
    ['61', 'niet', ['Diverse btw-regularisaties in het voordeel van de Staat', 'Other VAT adjustments in favour of the State', 'Sonstige Berichtigungen zugunsten des Staates']],
    ['63', 'w', ['Terug te storten btw op ontvangen creditnota’s', 'VAT to be repaid on credit notes received', 'Zurückzuzahlende MwSt. auf erhaltene Gutschriften']],
    ['XX', 'totaal', ['Totaal verschuldigde btw', 'Total VAT due', 'Gesamte geschuldete MwSt.']],
    ['V', 'groep', ['Aftrekbare btw', 'Deductible VAT', 'Abziehbare MwSt.']],
    ['59', 'w', ['Aftrekbare btw', 'Deductible VAT', 'Abziehbare MwSt.']],
    ['62', 'niet', ['Diverse btw-regularisaties in uw voordeel', 'Other VAT adjustments in your favour', 'Sonstige Berichtigungen zu Ihren Gunsten']],
    ['64', 'w', ['Te recupereren btw op uitgereikte creditnota’s', 'VAT to be recovered on credit notes issued', 'Zurückzuerhaltende MwSt. auf ausgestellte Gutschriften']],
    ['YY', 'totaal', ['Totaal aftrekbare btw', 'Total deductible VAT', 'Gesamte abziehbare MwSt.']],
  ];
  const DE_KENNZAHLEN = [
    ['A', 'groep', ['Belaste leveringen en diensten', 'Taxable supplies and services', 'Steuerpflichtige Lieferungen und sonstige Leistungen']],
    ['81', 'basis', ['Tegen 19 %', 'At 19%', 'Zum Steuersatz von 19 %'], 'St81'],
    ['86', 'basis', ['Tegen 7 %', 'At 7%', 'Zum Steuersatz von 7 %'], 'St86'],
    ['35', 'basis', ['Tegen andere tarieven', 'At other rates', 'Zu anderen Steuersätzen'], '36'],
    ['B', 'groep', ['Vrijgestelde omzet met recht op aftrek', 'Exempt turnover with input tax deduction', 'Steuerfreie Umsätze mit Vorsteuerabzug']],
    ['41', 'basis', ['Intracommunautaire leveringen aan afnemers met een btw-nummer', 'Intra-Community supplies to customers with a VAT number', 'Innergemeinschaftliche Lieferungen an Abnehmer mit USt-IdNr.']],
    ['43', 'basis', ['Andere vrijgestelde omzet met recht op aftrek (uitvoer)', 'Other exempt turnover with deduction (exports)', 'Weitere steuerfreie Umsätze mit Vorsteuerabzug (Ausfuhr)']],
    ['C', 'groep', ['Niet belastbare omzet en verlegging', 'Non-taxable turnover and reverse charge', 'Nicht steuerbare Umsätze und Steuerschuldnerschaft']],
    ['21', 'basis', ['Diensten in een ander EU-land (btw verlegd)', 'Services in another EU country (reverse charge)', 'Nicht steuerbare sonstige Leistungen im übrigen Gemeinschaftsgebiet']],
    ['45', 'basis', ['Andere niet belastbare omzet (plaats van de dienst buiten Duitsland)', 'Other non-taxable turnover (place of supply outside Germany)', 'Übrige nicht steuerbare Umsätze (Leistungsort nicht im Inland)']],
    ['60', 'basis', ['Omzet waarvoor de afnemer de btw verschuldigd is (§ 13b)', 'Turnover on which the customer owes the VAT (§ 13b)', 'Umsätze, für die der Leistungsempfänger die Steuer schuldet (§ 13b)']],
    ['D', 'groep', ['Verwervingen en btw naar u verlegd', 'Acquisitions and VAT reverse-charged to you', 'Innergemeinschaftliche Erwerbe und Leistungsempfänger als Steuerschuldner']],
    ['8946', 'basis', ['Intracommunautaire verwervingen (89) of diensten van een EU-ondernemer (46)', 'Intra-Community acquisitions (89) or services from an EU business (46)', 'Innergemeinschaftliche Erwerbe (89) oder sonstige Leistungen eines EU-Unternehmers (46)'], 'St8946'],
    ['84', 'basis', ['Andere prestaties waarvoor u de btw verschuldigd bent (§ 13b)', 'Other supplies on which you owe the VAT (§ 13b)', 'Andere Leistungen, für die Sie die Steuer schulden (§ 13b)'], '85'],
    ['USt', 'totaal', ['Verschuldigde btw', 'VAT due', 'Umsatzsteuer']],
    ['E', 'groep', ['Aftrekbare voorbelasting', 'Deductible input tax', 'Abziehbare Vorsteuerbeträge']],
    ['66', 'belasting', ['Voorbelasting uit facturen van andere ondernemers', 'Input tax from invoices of other businesses', 'Vorsteuer aus Rechnungen von anderen Unternehmern']],
    ['6167', 'belasting', ['Voorbelasting uit verwervingen (61) of diensten van een EU-ondernemer (67)', 'Input tax on acquisitions (61) or services from an EU business (67)', 'Vorsteuer aus innergemeinschaftlichen Erwerben (61) oder Leistungen nach § 13b (67)']],
    ['67', 'belasting', ['Voorbelasting uit prestaties van 84/85 (§ 13b)', 'Input tax on the supplies in 84/85 (§ 13b)', 'Vorsteuer aus Leistungen nach § 13b (84/85)']],
    ['VSt', 'totaal', ['Totaal voorbelasting', 'Total input tax', 'Vorsteuer gesamt']],
  ];
  const NIET_IN = () => t('niet in VELDORIX ZEV', 'not in VELDORIX ZEV', 'nicht in VELDORIX ZEV');
  const TOON = { 8688: '86/88', 8946: '89/46', 6167: '61/67', USt: '', VSt: '' };
  const toonNummer = r => (Object.prototype.hasOwnProperty.call(TOON, r) ? TOON[r] : r);
  const komma = p => String(num(p)).replace('.', ',');
  // Whole euros in the return: turnover and VAT down, input tax up (never −0).
  const omlaag = v => Math.floor(num(v) + 0.000000001);
  const omhoog = v => Math.ceil(num(v) - 0.000000001) || 0;

  function tariefNaam(code, pct) {
    const r = komma(pct) + ' %';
    code = Number(code);
    if ([6, 7, 15].includes(code)) return t('Btw verlegd', 'VAT reverse-charged', 'Steuerschuldumkehr');
    if (code === 8) return t('ICP levering', 'Intra-EU supply', 'Innergemeinschaftliche Lieferung');
    if (code === 9) return t('ICP dienst', 'Intra-EU service', 'Innergemeinschaftliche Leistung');
    if (code === 10) return t('Export buiten de EU', 'Export outside the EU', 'Ausfuhr außerhalb der EU');
    if (code === 11) return t('Privé', 'Private', 'Privat') + ' ' + r;
    if (code === 12) return t('Inkoop verlegd (EU)', 'Purchase reverse-charged (EU)', 'Einkauf Steuerschuldumkehr (EU)');
    if (num(pct) > 0) return r;
    if (code === 0) return t('Geen btw', 'No VAT', 'Keine MwSt.');
    if (code === 5) return '0 %';
    return t('Btw onbekend', 'VAT unknown', 'MwSt. unbekannt');
  }

  function nlVakken(d, rub, uRub, uTot, p) {
    const rijen = [];
    let som = 0, heel = 0;
    for (const [vak, soort, naam] of NL_VAKKEN) {
      if (soort === 'groep') { rijen.push(tr(td(vak + ' ' + tt(naam), '', 6), 'groep')); continue; }
      if (soort === '2a' || soort === 'niet') {
        const tekst = soort === '2a' ? t('niet te herkennen, zie onder', 'cannot be recognised, see below', 'nicht erkennbar, siehe unten') : NIET_IN();
        rijen.push(tr([td(vak), td(tt(naam)), td(tekst, 'gedempt-tekst', 2), td(''), td('')]));
        continue;
      }
      const bron = soort === 'inkoop' ? uRub[vak] : rub[vak];
      const x = bron || {};
      const metBtw = soort !== 'o';
      if (metBtw) { som += num(x.btw); heel += omlaag(x.btw); }
      rijen.push(tr([td(vak), td(tt(naam) + (soort === 'inkoop' && bron ? ' *' : '')), nr(geld(x.excl)), nr(metBtw ? geld(x.btw) : ''),
        nr(heleEuros(omlaag(x.excl))), nr(metBtw ? heleEuros(omlaag(x.btw)) : '')], bron ? '' : 'gedempt'));
    }
    const voor = num(uTot.voorbelasting), voorHeel = omhoog(voor);
    rijen.push(tr(td('5 ' + t('Voorbelasting en eindtotaal', 'Input tax and total', 'Vorsteuer und Gesamtbetrag'), '', 6), 'groep'));
    rijen.push(tr([td('5a'), td(t('Verschuldigde omzetbelasting (1a t/m 4b)', 'VAT due (1a to 4b)', 'Geschuldete Umsatzsteuer (1a bis 4b)')), nr(''), nr(geld(som)), nr(''), nr(heleEuros(heel))]));
    rijen.push(tr([td('5b'), td(t('Voorbelasting', 'Input tax', 'Vorsteuer')), nr(''), nr(geld(voor)), nr(''), nr(heleEuros(voorHeel))], voor ? '' : 'gedempt'));
    const x = heel - voorHeel < 0 ? t('terug te vragen', 'to be refunded', 'zu erstatten') : t('te betalen', 'to pay', 'zu zahlen');
    rijen.push(tr([td('5c'), td(t('Subtotaal (5a min 5b): {x}', 'Subtotal (5a minus 5b): {x}', 'Zwischensumme (5a minus 5b): {x}', { x })), nr(''),
      nr(geld(Math.abs(som - voor))), nr(''), nr(heleEuros(Math.abs(heel - voorHeel)))], 'totaal'));
    const delen = [kopje(t('Rubrieken van de aangifte', 'Boxes of the return', 'Felder der Voranmeldung')),
      tabel([th(t('Rubriek', 'Box', 'Feld')), th(''), thn(t('Omzet', 'Turnover', 'Umsatz')), thn(t('Btw', 'VAT', 'MwSt.')),
        th(t('In de aangifte (hele euro’s)', 'In the return (whole euros)', 'In der Anmeldung (volle Euro)'), 'num gedempt', 2)], rijen),
      noot(t('De omzet is exclusief btw. In de aangifte rond je af op hele euro’s in je voordeel: omzet en btw naar beneden, de voorbelasting naar boven.',
        'Turnover excludes VAT. In the return you round to whole euros in your favour: turnover and VAT down, input tax up.',
        'Umsatz ohne MwSt. In der Anmeldung runden Sie auf volle Euro zu Ihren Gunsten: Umsatz und Steuer nach unten, die Vorsteuer nach oben.'))];
    if (uRub['4a'] || uRub['4b']) {
      delen.push(noot('* ' + t('4a en 4b: de leverancier rekende geen btw; je geeft de btw zelf aan en trekt hem in 5b weer af. VELDORIX ZEV weet het tarief niet en rekent met {p} %; geldt voor iets een ander tarief, pas dan beide bedragen aan.',
        '4a and 4b: the supplier charged no VAT; you declare the VAT yourself and deduct it again in 5b. VELDORIX ZEV does not know the rate and uses {p} %; if something has a different rate, adjust both amounts.',
        '4a und 4b: Der Lieferant hat keine MwSt. berechnet; Sie melden die Steuer selbst an und ziehen sie in 5b wieder ab. VELDORIX ZEV kennt den Steuersatz nicht und rechnet mit {p} %; gilt ein anderer Satz, passen Sie beide Beträge an.', { p })));
    }
    if (uRub['0']) {
      delen.push(noot(t('2a: {b} aan aftrekbare uitgaven zonder btw van een leverancier in Nederland of zonder land ({n} uitgaven, in de lijst "2a?") staat niet in de aangifte. Was de btw naar jou verlegd (bijvoorbeeld door een onderaannemer), dan hoort het bedrag in 2a, met de btw erover in 2a en 5b; rekende de leverancier gewoon geen btw (vrijgesteld, kleineondernemersregeling), dan niet.',
        '2a: {b} of deductible expenses without VAT from a supplier in the Netherlands or without a country ({n} expenses, "2a?" in the list) is not in the return. If the VAT was reverse-charged to you (for example by a subcontractor), the amount belongs in 2a, with the VAT on it in 2a and 5b; if the supplier simply charged no VAT (exempt, small business scheme), it does not.',
        '2a: {b} an abziehbaren Ausgaben ohne MwSt. von einem Lieferanten in den Niederlanden oder ohne Land ({n} Ausgaben, in der Liste "2a?") steht nicht in der Anmeldung. Ging die Steuerschuld auf Sie über (z. B. durch einen Subunternehmer), gehört der Betrag in 2a, mit der Steuer in 2a und 5b; hat der Lieferant einfach keine MwSt. berechnet (befreit, Kleinunternehmerregelung), dann nicht.',
        { b: geld(uRub['0'].excl), n: intFmt(num(uRub['0'].documenten)) }), true));
    }
    delen.push(zonderBtwNoot(rub, 'Nicht in der Anmeldung: Umsatz ohne MwSt. (keine MwSt.) {b} auf {n} Rechnungen.'));
    if (rub['?']) {
      const q = rub['?'];
      delen.push(noot(t('Niet ingedeeld: {b} omzet en {w} btw op {n} facturen (een buitenlands tarief, verlegd naar buiten de EU of een onbekende btw-code). Zie de tabel per tarief en beoordeel zelf in welke rubriek het hoort.',
        'Not assigned: {b} turnover and {w} VAT on {n} invoices (a foreign rate, reverse-charged outside the EU or an unknown VAT code). See the table by rate and decide which box it belongs in.',
        'Nicht zugeordnet: {b} Umsatz und {w} MwSt. auf {n} Rechnungen (ausländischer Steuersatz, Steuerschuldumkehr außerhalb der EU oder unbekannter Steuercode). Siehe die Tabelle nach Steuersatz und entscheiden Sie selbst, in welches Feld es gehört.',
        { b: geld(q.excl), w: geld(q.btw), n: intFmt(num(q.documenten)) }), true));
    }
    return delen;
  }
  // "Not in the return: turnover without VAT …", the German wording differing per layout.
  function zonderBtwNoot(rub, duits) {
    const z = rub[''];
    if (!z || (!num(z.excl) && !num(z.documenten))) return null;
    return noot(t('Niet in de aangifte: omzet zonder btw (geen btw) {b} op {n} facturen.', 'Not in the return: turnover without VAT (no VAT) {b} on {n} invoices.', duits,
      { b: geld(z.excl), n: intFmt(num(z.documenten)) }));
  }

  function beRoosters(d, rub, uRub, ro, p) {
    const rijen = [];
    const w = r => num(ro[r]);
    for (const [r, soort, naam] of BE_ROOSTERS) {
      const n = toonNummer(r);
      if (soort === 'groep') rijen.push(tr(td(n + ' ' + tt(naam), '', 3), 'groep'));
      else if (soort === 'niet') rijen.push(tr([td(n), td(tt(naam)), nr(NIET_IN(), 'gedempt-tekst')]));
      else if (soort === 'in82') rijen.push(tr([td(n), td(tt(naam)), nr(t('zit in 82, zie onder', 'included in 82, see below', 'in 82 enthalten, siehe unten'), 'gedempt-tekst')]));
      else if (soort === 'totaal') rijen.push(tr([td(n), td(tt(naam)), nr(geld(w(r)))], 'totaal'));
      else {
        const ster = ['8688', '87', '55', '56'].includes(r) && w(r) ? ' *' : '';
        rijen.push(tr([td(n), td(tt(naam) + ster), nr(geld(w(r)))], w(r) ? '' : 'gedempt'));
      }
    }
    rijen.push(tr(td('VI ' + t('Saldo', 'Balance', 'Saldo'), '', 3), 'groep'));
    if (w('72') > 0) rijen.push(tr([td('72'), td(t('Terug te vorderen btw (YY min XX)', 'VAT to be refunded (YY minus XX)', 'Zu erstattende MwSt. (YY minus XX)')), nr(geld(w('72')))], 'totaal'));
    else rijen.push(tr([td('71'), td(t('Te betalen btw (XX min YY)', 'VAT to pay (XX minus YY)', 'Zu zahlende MwSt. (XX minus YY)')), nr(geld(w('71')))], 'totaal'));
    const delen = [kopje(t('Roosters van de aangifte', 'Grids of the return', 'Raster der Erklärung')),
      tabel([th(t('Rooster', 'Grid', 'Raster')), th(''), thn(K.bedrag())], rijen),
      noot(t('De bedragen zijn exclusief btw; creditnota’s staan apart (48, 49 en 64; ontvangen: 85 en 63) en gaan niet af van de andere roosters.',
        'Amounts exclude VAT; credit notes are shown separately (48, 49 and 64; received: 85 and 63) and are not deducted from the other grids.',
        'Beträge ohne MwSt.; Gutschriften stehen gesondert (48, 49 und 64; erhalten: 85 und 63) und werden nicht von den anderen Rastern abgezogen.')),
      noot(t('81, 82 en 83: VELDORIX ZEV weet niet welke uitgaven handelsgoederen of grondstoffen (81) of bedrijfsmiddelen (83) zijn en zet ze allemaal in 82; verdeel het bedrag zelf. Niet-aftrekbare btw zit in het bedrag, want die hoort bij de kostprijs.',
        '81, 82 and 83: VELDORIX ZEV does not know which expenses are goods for resale or raw materials (81) or capital goods (83) and puts them all in 82; split the amount yourself. Non-deductible VAT is included in the amount, as it is part of the cost.',
        '81, 82 und 83: VELDORIX ZEV weiß nicht, welche Ausgaben Handelswaren oder Rohstoffe (81) oder Investitionsgüter (83) sind, und setzt alle in 82; teilen Sie den Betrag selbst auf. Nicht abziehbare MwSt. ist im Betrag enthalten, da sie zum Einstandspreis gehört.'), true)];
    if (w('8688') || w('87')) {
      delen.push(noot('* ' + t('86/88 en 87: de leverancier rekende geen btw; je geeft de btw zelf aan (55 of 56) en trekt hem in 59 weer af. Goederen uit een ander EU-land horen in 86, diensten in 88: VELDORIX ZEV ziet het verschil niet. Het tarief is ook onbekend; het rapport rekent met {p} %. Geldt een ander tarief, pas dan de bedragen aan.',
        '86/88 and 87: the supplier charged no VAT; you declare the VAT yourself (55 or 56) and deduct it again in 59. Goods from another EU country belong in 86, services in 88: VELDORIX ZEV cannot tell the difference. The rate is also unknown; the report uses {p} %. If a different rate applies, adjust the amounts.',
        '86/88 und 87: Der Lieferant hat keine MwSt. berechnet; Sie melden die Steuer selbst an (55 oder 56) und ziehen sie in 59 wieder ab. Waren aus einem anderen EU-Land gehören in 86, Dienstleistungen in 88: VELDORIX ZEV kennt den Unterschied nicht. Auch der Satz ist unbekannt; der Bericht rechnet mit {p} %. Gilt ein anderer Satz, passen Sie die Beträge an.', { p })));
    }
    if (uRub['0']) {
      delen.push(noot(t('87: {b} aan aftrekbare uitgaven zonder btw van een leverancier in België of zonder land ({n} uitgaven, in de lijst "87?") staat alleen in 82. Was het een handeling met medecontractant (btw naar jou verlegd, bijvoorbeeld in de bouw), dan hoort het bedrag ook in 87, met de btw erover in 56 en 59; rekende de leverancier gewoon geen btw (vrijstellingsregeling, vrijgestelde handeling), dan niet.',
        '87: {b} of deductible expenses without VAT from a supplier in Belgium or without a country ({n} expenses, "87?" in the list) is only in 82. If it was a co-contractor transaction (VAT reverse-charged to you, for example in construction), the amount also belongs in 87, with the VAT on it in 56 and 59; if the supplier simply charged no VAT (exemption scheme, exempt transaction), it does not.',
        '87: {b} an abziehbaren Ausgaben ohne MwSt. von einem Lieferanten in Belgien oder ohne Land ({n} Ausgaben, in der Liste "87?") steht nur in 82. War es ein Umsatz mit Vertragspartner (Steuerschuld auf Sie übergegangen, z. B. im Bau), gehört der Betrag auch in 87, mit der Steuer in 56 und 59; hat der Lieferant einfach keine MwSt. berechnet (Befreiungsregelung, steuerfreier Umsatz), dann nicht.',
        { b: geld(uRub['0'].excl), n: intFmt(num(uRub['0'].documenten)) }), true));
    }
    delen.push(zonderBtwNoot(rub, 'Nicht in der Erklärung: Umsatz ohne MwSt. (keine MwSt.) {b} auf {n} Rechnungen.'));
    if (rub['?']) {
      const q = rub['?'];
      delen.push(noot(t('Niet ingedeeld: {b} omzet en {w} btw op {n} facturen. Bij 0 % hoort het bedrag in 00 (0 %-tarief of bijzondere regeling) of, bij een vrijgestelde handeling, niet in de aangifte; een Nederlands of Duits tarief, privégebruik of een onbekende btw-code beoordeel je zelf. Zie de tabel per tarief.',
        'Not assigned: {b} turnover and {w} VAT on {n} invoices. At 0% the amount belongs in 00 (0% rate or special scheme) or, for an exempt transaction, not in the return; a Dutch or German rate, private use or an unknown VAT code is for you to judge. See the table by rate.',
        'Nicht zugeordnet: {b} Umsatz und {w} MwSt. auf {n} Rechnungen. Bei 0 % gehört der Betrag in 00 (0-%-Satz oder Sonderregelung) oder, bei einem steuerfreien Umsatz, nicht in die Erklärung; einen niederländischen oder deutschen Satz, Privatnutzung oder einen unbekannten Steuercode beurteilen Sie selbst. Siehe die Tabelle nach Steuersatz.',
        { b: geld(q.excl), w: geld(q.btw), n: intFmt(num(q.documenten)) }), true));
    }
    if (uRub['?']) {
      delen.push(noot(t('Niet ingedeeld: ontvangen creditnota’s zonder btw van een buitenlandse leverancier ({b} op {n} uitgaven) staan in 84 of 85, maar de verlegde btw erop niet. Corrigeer 55 of 56 zelf.',
        'Not assigned: credit notes received without VAT from a foreign supplier ({b} on {n} expenses) are in 84 or 85, but not the reverse-charged VAT on them. Correct 55 or 56 yourself.',
        'Nicht zugeordnet: erhaltene Gutschriften ohne MwSt. von einem ausländischen Lieferanten ({b} auf {n} Ausgaben) stehen in 84 oder 85, die umgekehrte Steuer darauf aber nicht. Korrigieren Sie 55 oder 56 selbst.',
        { b: geld(Math.abs(num(uRub['?'].excl))), n: intFmt(num(uRub['?'].documenten)) }), true));
    }
    return delen;
  }

  function deKennzahlen(d, rub, uRub, ro, p) {
    const w = r => num(ro[r]);
    const rijen = [];
    for (const [k, soort, naam, btwK] of DE_KENNZAHLEN) {
      const n = toonNummer(k);
      if (soort === 'groep') { rijen.push(tr(td(n + ' ' + tt(naam), '', 4), 'groep')); continue; }
      if (soort === 'totaal') { rijen.push(tr([td(''), td(tt(naam)), nr(''), nr(geld(w(k)))], 'totaal')); continue; }
      const ster = (k === '8946' || k === '84') && w(k) ? ' *' : '';
      if (soort === 'belasting') { rijen.push(tr([td(n), td(tt(naam)), nr(''), nr(geld(w(k)))], w(k) ? '' : 'gedempt')); continue; }
      const btw = btwK ? html`${btwK === '36' || btwK === '85' ? html`<span class="gedempt-tekst">${btwK}</span> ` : null}${geld(w(btwK))}` : '';
      rijen.push(tr([td(n), td(tt(naam) + ster), nr(geld(w(k))), nr(btw)], w(k) || (btwK && w(btwK)) ? '' : 'gedempt'));
    }
    rijen.push(tr([td('83'), td(w('83') < 0 ? t('Terug te vragen (overschot)', 'To be refunded (surplus)', 'Überschuss (zu erstatten)')
      : t('Te betalen (Umsatzsteuer-Vorauszahlung)', 'To pay (advance VAT payment)', 'Verbleibende Umsatzsteuer-Vorauszahlung')), nr(''), nr(geld(Math.abs(w('83'))))], 'totaal'));
    const delen = [kopje(t('Kennzahlen van de aangifte', 'Boxes of the return', 'Kennzahlen der Voranmeldung')),
      tabel([th('Kennzahl'), th(''), thn(t('Grondslag', 'Tax base', 'Bemessungsgrundlage')), thn(t('Btw', 'VAT', 'Steuer'))], rijen),
      noot(t('De grondslag is exclusief btw; in de aangifte vul je hem in hele euro’s in (naar beneden afgerond), de btw in euro’s en centen. Creditnota’s gaan af van dezelfde Kennzahl. Bij 89/46 en 84 staat de btw in de aangifte naast de grondslag; 36 en 85 zijn de Kennzahlen voor de btw zelf.',
        'The tax base excludes VAT; in the return you enter it in whole euros (rounded down) and the VAT in euros and cents. Credit notes are deducted from the same box. For 89/46 and 84 the VAT goes next to the tax base in the return; 36 and 85 are the boxes for the VAT itself.',
        'Die Bemessungsgrundlage ist ohne Umsatzsteuer; in der Voranmeldung tragen Sie sie in vollen Euro ein (abgerundet), die Steuer in Euro und Cent. Gutschriften werden von derselben Kennzahl abgezogen. Bei 89/46 und 84 steht die Steuer neben der Bemessungsgrundlage; 36 und 85 sind die Kennzahlen für die Steuer selbst.'))];
    if (w('8946') || w('84')) {
      delen.push(noot('* ' + t('89/46 en 84: de leverancier rekende geen btw; je geeft de btw zelf aan en trekt hem als voorbelasting weer af (61 of 67). Goederen uit een ander EU-land horen in 89 (voorbelasting 61), diensten van een EU-ondernemer in 46 (voorbelasting 67): VELDORIX ZEV ziet het verschil niet. Het tarief is ook onbekend; het rapport rekent met {p} %. Geldt een ander tarief, pas dan de bedragen aan.',
        '89/46 and 84: the supplier charged no VAT; you declare the VAT yourself and deduct it again as input tax (61 or 67). Goods from another EU country belong in 89 (input tax 61), services from an EU business in 46 (input tax 67): VELDORIX ZEV cannot tell the difference. The rate is also unknown; the report uses {p} %. If a different rate applies, adjust the amounts.',
        '89/46 und 84: Der Lieferant hat keine Umsatzsteuer berechnet; Sie melden die Steuer selbst an und ziehen sie als Vorsteuer wieder ab (61 oder 67). Waren aus einem anderen EU-Land gehören in 89 (Vorsteuer 61), sonstige Leistungen eines EU-Unternehmers in 46 (Vorsteuer 67): VELDORIX ZEV kennt den Unterschied nicht. Auch der Steuersatz ist unbekannt; der Bericht rechnet mit {p} %. Gilt ein anderer Satz, passen Sie die Beträge an.', { p })));
    }
    if (uRub['0']) {
      delen.push(noot(t('84: {b} aan aftrekbare uitgaven zonder btw van een leverancier in Duitsland of zonder land ({n} uitgaven, in de lijst "84?") staat niet in de aangifte. Was de btw naar jou verlegd (§ 13b, bijvoorbeeld bouwprestaties), dan hoort het bedrag in 84, met de btw erover in 85 en 67; rekende de leverancier gewoon geen btw (Kleinunternehmer, vrijgesteld), dan niet.',
        '84: {b} of deductible expenses without VAT from a supplier in Germany or without a country ({n} expenses, "84?" in the list) is not in the return. If the VAT was reverse-charged to you (§ 13b, for example construction work), the amount belongs in 84, with the VAT on it in 85 and 67; if the supplier simply charged no VAT (small business, exempt), it does not.',
        '84: {b} an abziehbaren Ausgaben ohne Umsatzsteuer von einem Lieferanten in Deutschland oder ohne Land ({n} Ausgaben, in der Liste "84?") steht nicht in der Voranmeldung. Schulden Sie die Steuer als Leistungsempfänger (§ 13b, z. B. Bauleistungen), gehört der Betrag in 84, mit der Steuer in 85 und 67; hat der Lieferant einfach keine Umsatzsteuer berechnet (Kleinunternehmer, steuerfrei), dann nicht.',
        { b: geld(uRub['0'].excl), n: intFmt(num(uRub['0'].documenten)) }), true));
    }
    delen.push(zonderBtwNoot(rub, 'Nicht in der Voranmeldung: Umsatz ohne Umsatzsteuer (keine Steuer) {b} auf {n} Rechnungen.'));
    if (rub['?']) {
      const q = rub['?'];
      delen.push(noot(t('Niet ingedeeld: {b} omzet en {w} btw op {n} facturen. Bij 0 % hoort het bedrag bij vrijgestelde omzet zonder aftrekrecht (48) of niet in de aangifte; een Nederlands of Belgisch tarief, privégebruik of een onbekende btw-code beoordeel je zelf. Zie de tabel per tarief.',
        'Not assigned: {b} turnover and {w} VAT on {n} invoices. At 0% the amount belongs in exempt turnover without deduction (48) or not in the return; a Dutch or Belgian rate, private use or an unknown VAT code is for you to judge. See the table by rate.',
        'Nicht zugeordnet: {b} Umsatz und {w} Steuer auf {n} Rechnungen. Bei 0 % gehört der Betrag zu den steuerfreien Umsätzen ohne Vorsteuerabzug (48) oder nicht in die Voranmeldung; einen niederländischen oder belgischen Steuersatz, Privatnutzung oder einen unbekannten Steuercode beurteilen Sie selbst. Siehe die Tabelle nach Steuersatz.',
        { b: geld(q.excl), w: geld(q.btw), n: intFmt(num(q.documenten)) }), true));
    }
    return delen;
  }

  function btwBlad(d) {
    const ind = ['NL', 'BE', 'DE'].includes(d.indeling) ? d.indeling : '';
    const obj = v => (v && typeof v === 'object' && !Array.isArray(v) ? v : {});
    const rub = obj(d.rubrieken), ro = obj(d.roosters);
    const u = obj(d.uitgaven), uRub = obj(u.rubrieken), uTot = obj(u.totaal);
    const tot = obj(d.totaal), nietMee = obj(d.nietMee);
    const verschillen = Array.isArray(d.verschillen) ? d.verschillen : [];
    const p = komma(u.verlegdPct);
    const vakKolom = ind === 'BE' ? t('Rooster', 'Grid', 'Raster') : ind === 'DE' ? t('Kennzahl', 'Box', 'Kennzahl') : t('Rubriek', 'Box', 'Feld');
    const delen = [kop(d, t('Btw-aangifte – opstelling', 'VAT return – worksheet', 'Umsatzsteuer – Aufstellung'))];
    if (d.bedrijf && d.bedrijf.vrijgesteld === true) {
      delen.push(noot(t('Dit bedrijf staat op "vrijgesteld van btw" (kleineondernemersregeling): de facturen hebben geen btw.',
        'This company is set to "exempt from VAT" (small business scheme): the invoices carry no VAT.',
        'Diese Firma ist als "von der MwSt. befreit" eingestellt (Kleinunternehmerregelung): Die Rechnungen enthalten keine MwSt.'), true));
    }
    if (ind === 'NL') delen.push(nlVakken(d, rub, uRub, uTot, p));
    else if (ind === 'BE') delen.push(beRoosters(d, rub, uRub, ro, p));
    else if (ind === 'DE') delen.push(deKennzahlen(d, rub, uRub, ro, p));
    else {
      delen.push(noot(t('De indeling in rubrieken is er nu alleen voor een bedrijf in Nederland, België of Duitsland. Hieronder de omzet en btw per tarief.',
        'The breakdown into boxes is currently only available for a company in the Netherlands, Belgium or Germany. Below are turnover and VAT by rate.',
        'Die Aufteilung in Felder gibt es derzeit nur für eine Firma in den Niederlanden, Belgien oder Deutschland. Unten Umsatz und MwSt. nach Steuersatz.')));
      delen.push(html`<p>${t('Aftrekbare btw uit de uitgaven (voorbelasting): {v}.', 'Deductible VAT from the expenses (input tax): {v}.', 'Abziehbare MwSt. aus den Ausgaben (Vorsteuer): {v}.', { v: geld(uTot.voorbelasting) })}</p>`);
    }
    // By VAT rate.
    const vakCel = v => (v === '?' ? td(t('niet ingedeeld', 'not assigned', 'nicht zugeordnet'), 'waarschuwing') : td(v ? v : '–'));
    const tarieven = Array.isArray(d.tarieven) ? d.tarieven : [];
    const breed = ind ? 6 : 5;
    const tRijen = tarieven.length ? tarieven.map(x => tr([td(tariefNaam(x.code, x.pct)), ind ? vakCel(String(x.rubriek ?? '')) : null, nr(intFmt(num(x.documenten))),
      nr(geld(x.excl)), nr(geld(x.btw)), nr(geld(x.incl))]))
      : [tr(td(t('Geen facturen in deze periode.', 'No invoices in this period.', 'Keine Rechnungen in diesem Zeitraum.'), '', breed), 'gedempt')];
    tRijen.push(tr([td(TOTAAL()), ind ? td('') : null, nr(intFmt(num(tot.documenten))), nr(geld(tot.excl)), nr(geld(tot.btw)), nr(geld(tot.incl))], 'totaal'));
    delen.push(kopje(t('Per btw-tarief', 'By VAT rate', 'Nach Steuersatz')),
      tabel([th(t('Btw', 'VAT', 'MwSt.')), ind ? th(vakKolom) : null, thn(K.facturen()), thn(K.excl()), thn(K.btw()), thn(K.incl())], tRijen),
      noot(t('"Facturen" telt de facturen met een bedrag in dat tarief; één factuur kan meer tarieven hebben.', '"Invoices" counts the invoices with an amount at that rate; one invoice can have several rates.',
        '"Rechnungen" zählt die Rechnungen mit einem Betrag zu diesem Steuersatz; eine Rechnung kann mehrere Steuersätze haben.')));
    // Check.
    const punten = [html`<li>${t('{n} facturen in de periode, waarvan {c} creditfacturen.', '{n} invoices in the period, including {c} credit notes.', '{n} Rechnungen im Zeitraum, davon {c} Gutschriften.',
      { n: intFmt(num(tot.documenten)), c: intFmt(num(tot.credit)) })}</li>`];
    if (!verschillen.length) {
      const e2 = centen(num(tot.excl) - num(tot.vastExcl)), i2 = centen(num(tot.incl) - num(tot.vastIncl));
      punten.push(html`<li class="akkoord">✓ ${t('Klopt met de vastgelegde factuurtotalen ({e} excl., {i} incl. btw).', 'Matches the stored invoice totals ({e} excl., {i} incl. VAT).',
        'Stimmt mit den gespeicherten Rechnungssummen überein ({e} netto, {i} brutto).', { e: geld(tot.vastExcl), i: geld(tot.vastIncl) })}${e2 || i2 ? html` <span class="gedempt-tekst">${t(
        'Verschil in de som: {e} excl., {i} incl. btw, door afronding: per factuur hoogstens een cent.', 'Difference in the sum: {e} excl., {i} incl. VAT, due to rounding: at most one cent per invoice.',
        'Differenz in der Summe: {e} netto, {i} brutto, durch Rundung: höchstens ein Cent pro Rechnung.', { e: geld(e2), i: geld(i2) })}</span>` : null}</li>`);
    } else {
      punten.push(html`<li class="waarschuwing">${t('{n} facturen komen met hun regels op een ander totaal uit dan er op de factuur staat (oudere rekenwijze: afronding pas op het totaal). Dit rapport rekent met de regels. Vastgelegd: {e} excl., {i} incl. btw.',
        '{n} invoices add up to a different total from their lines than the invoice shows (older calculation: rounding only on the total). This report uses the lines. Stored: {e} excl., {i} incl. VAT.',
        '{n} Rechnungen ergeben aus ihren Zeilen eine andere Summe als auf der Rechnung (ältere Rechenweise: Rundung erst auf die Summe). Dieser Bericht rechnet mit den Zeilen. Gespeichert: {e} netto, {i} brutto.',
        { n: intFmt(verschillen.length), e: geld(tot.vastExcl), i: geld(tot.vastIncl) })}</li>`);
    }
    const mee = [[nietMee.ingepland, '{n} ingepland', '{n} scheduled', '{n} geplant'], [nietMee.concept, '{n} concept', '{n} draft', '{n} Entwurf'],
      [nietMee.inDeMaak, '{n} in de maak', '{n} being created', '{n} in Bearbeitung']].filter(x => num(x[0]));
    if (mee.length) {
      punten.push(html`<li>${t('Niet meegeteld (nog niet verstuurd): {x}.', 'Not included (not sent yet): {x}.', 'Nicht mitgezählt (noch nicht versendet): {x}.',
        { x: mee.map(x => t(x[1], x[2], x[3], { n: intFmt(num(x[0])) })).join(', ') })}</li>`);
    }
    punten.push(html`<li>${t('{n} uitgaven in de periode: {e} excl., {w} btw, waarvan {v} aftrekbaar (met de verlegde btw van {r}).',
      '{n} expenses in the period: {e} excl., {w} VAT, of which {v} deductible (including the reverse-charged VAT of {r}).',
      '{n} Ausgaben im Zeitraum: {e} netto, {w} MwSt., davon {v} abziehbar (mit der umgekehrten Steuer aus {r}).',
      { n: intFmt(num(uTot.documenten)), e: geld(uTot.excl), w: geld(uTot.btw), v: geld(uTot.voorbelasting), r: ind === 'BE' ? '86/88, 87' : ind === 'DE' ? '89/46, 84' : '4a/4b' })}</li>`);
    if (uRub[''] && num(uRub[''].btw)) {
      punten.push(html`<li>${t('Niet aftrekbaar: {w} btw op {n} uitgaven (bij de uitgave staat "aftrekbaar" uit).', 'Not deductible: {w} VAT on {n} expenses ("deductible" is off on the expense).',
        'Nicht abziehbar: {w} MwSt. auf {n} Ausgaben (bei der Ausgabe ist "abziehbar" aus).', { w: geld(uRub[''].btw), n: intFmt(num(uRub[''].documenten)) })}</li>`);
    }
    delen.push(kopje(t('Controle', 'Check', 'Kontrolle')), html`<ul class="controle">${punten}</ul>`);
    if (verschillen.length) {
      delen.push(tabel([th(K.factuur()), th(K.datum()), th(K.klant()), thn(t('Vastgelegd excl.', 'Stored excl.', 'Gespeichert netto')), thn(t('Uit de regels excl.', 'From the lines excl.', 'Aus den Zeilen netto')),
        thn(t('Vastgelegd incl.', 'Stored incl.', 'Gespeichert brutto')), thn(t('Uit de regels incl.', 'From the lines incl.', 'Aus den Zeilen brutto'))],
      verschillen.map(x => tr([td(x.nummer), td(datum(x.datum)), td(x.klant), nr(geld(x.vastExcl)), nr(geld(x.excl)), nr(geld(x.vastIncl)), nr(geld(x.incl))], '',
        { doc: x.cardsHandle, nr: x.nummer })), true));
    }
    const docs = Array.isArray(d.documenten) ? d.documenten : [];
    if (erbij && docs.length) {
      const rijen = docs.map(x => tr([td(datum(x.datum)), td(html`${x.nummer}${x.credit ? html` <span class="gedempt-tekst">${t('credit', 'credit', 'Gutschrift')}</span>` : null}`), td(x.klant), td(x.land),
        ind ? td(Array.isArray(x.rubrieken) && x.rubrieken.length ? x.rubrieken.join(', ') : '–') : null, nr(geld(x.excl)), nr(geld(x.btw)), nr(geld(x.incl))],
      x.afwijkend ? 'waarschuwing' : '', { doc: x.cardsHandle, nr: x.nummer }));
      rijen.push(tr([td(TOTAAL()), td(''), td(''), td(''), ind ? td('') : null, nr(geld(tot.excl)), nr(geld(tot.btw)), nr(geld(tot.incl))], 'totaal'));
      delen.push(kopje(t('Facturen', 'Invoices', 'Rechnungen')), tabel([th(K.datum()), th(t('Nummer', 'Number', 'Nummer')), th(K.klant()), th(t('Land', 'Country', 'Land')),
        ind ? th(vakKolom) : null, thn(K.excl()), thn(K.btw()), thn(K.incl())], rijen, true));
    }
    const uDocs = Array.isArray(u.documenten) ? u.documenten : [];
    if (erbij && uDocs.length) {
      const nul = ind === 'BE' ? '87?' : ind === 'DE' ? '84?' : '2a?';
      const vakken = x => (Array.isArray(x.rubrieken) && x.rubrieken.length ? x.rubrieken.map(v => (String(v) === '0' ? nul : toonNummer(String(v)))).join(', ') : '–');
      const rijen = uDocs.map(x => tr([td(datum(x.datum)), td(x.titel), td(x.relatie), td(x.land), ind ? td(vakken(x)) : null, nr(geld(x.excl)), nr(geld(x.btw)), nr(geld(x.voorbelasting))],
        '', x.id ? { uitgave: x.id } : null));
      rijen.push(tr([td(TOTAAL()), td(''), td(''), td(''), ind ? td('') : null, nr(geld(uTot.excl)), nr(geld(uTot.btw)), nr(geld(uTot.voorbelasting))], 'totaal'));
      delen.push(kopje(t('Uitgaven', 'Expenses', 'Ausgaben')), tabel([th(K.datum()), th(t('Omschrijving', 'Description', 'Beschreibung')), th(t('Relatie', 'Relation', 'Kontakt')),
        th(t('Land', 'Country', 'Land')), ind ? th(vakKolom) : null, thn(K.excl()), thn(K.btw()), thn(t('Aftrekbaar', 'Deductible', 'Abziehbar'))], rijen, true));
    }
    delen.push(voet(d, true));
    return html`${delen}`;
  }

  // ---------------------------------------------------------------------------------------
  // Drawing, loading

  const BLADEN = { omzet: omzetBlad, klanten: klantenBlad, producten: productenBlad, debiteuren: debiteurenBlad, betalingen: betalingenBlad, winst: winstBlad };
  function bladHtml(d) {
    if (d.rapport === 'btw') return btwBlad(d);
    return (BLADEN[d.rapport] || (() => html``))(d);
  }
  function bladTekenen() {
    if (!blad || !data) return;
    zetHtml(blad, bladHtml(data));
  }
  function bladMelding(tekst, fout, bezig) {
    zetHtml(blad, html`<div class="${fout ? 'rap-fout' : 'rap-bezig'}">${bezig ? html`<span class="rap-spinner"></span>` : null}${tekst}</div>`);
  }
  const magOmzet = () => !(window.Gebruikers && typeof Gebruikers.magOmzet === 'function') || Gebruikers.magOmzet();
  const toegestaan = () => RAPPORTEN.filter(r => !r.omzet || magOmzet());

  function lijstVullen() {
    const sel = balk.querySelector('.rap-rapport');
    const mag = toegestaan();
    if (!mag.some(r => r.key === rapport)) {
      rapport = 'btw';
      data = null;
      erbijTekenen();
      pickersTekenen();
    }
    sel.replaceChildren(...mag.map(r => el('option', { value: r.key, tekst: tt(r.naam) })));
    sel.value = rapport;
  }
  function erbijTekenen() {
    const r = rapportVan(rapport);
    const label = balk.querySelector('.rap-erbij');
    label.hidden = !r.erbij;
    label.querySelector('span').textContent = r.erbij ? tt(r.erbij) : '';
    label.querySelector('input').checked = erbij;
  }
  function knoppenAan(aan) {
    for (const k of balk.querySelectorAll('.rap-uit')) k.disabled = !aan;
  }
  function jarenLijst() {
    const jaren = new Set([new Date().getFullYear(), periode.jaar]);
    for (const j of (data && Array.isArray(data.jaren) ? data.jaren : [])) if (Number.isInteger(Number(j))) jaren.add(Number(j));
    return [...jaren].sort((a, b) => b - a);
  }
  function pickersTekenen() {
    if (!balk || !periode) return;
    pickersGetekend = true;
    const houder = balk.querySelector('.rap-pickers');
    const metPeriode = rapportVan(rapport).periode;
    for (const e of balk.querySelectorAll('.rap-periode')) e.hidden = !metPeriode;
    for (const b of balk.querySelectorAll('.rap-soort')) {
      const aan = b.dataset.soort === periode.soort;
      b.classList.toggle('actief', aan);
      b.setAttribute('aria-pressed', String(aan));
    }
    const vrij = periode.soort === 'vrij';
    balk.querySelector('.rap-vorige').disabled = vrij;
    balk.querySelector('.rap-volgende').disabled = vrij;
    const lijst = (klasse, label, opties, waarde, veld) => el('select', { klasse: 'fld ' + klasse, 'aria-label': label, title: label, value: String(waarde),
      onchange: e => {
        const n = Number(e.target.value);
        if (!Number.isInteger(n) || n < 1) return;
        periode[veld] = n;
        periodeBewaren();
        laad();
      } },
    opties.map(([v, tekst]) => el('option', { value: String(v), tekst })));
    const jaar = () => lijst('rap-jaar', t('Jaar', 'Year', 'Jahr'), jarenLijst().map(j => [j, String(j)]), periode.jaar, 'jaar');
    const delen = [];
    if (periode.soort === 'maand') delen.push(lijst('rap-maand', t('Maand', 'Month', 'Monat'), MAANDNAMEN.map((m, i) => [i + 1, m]), periode.maand, 'maand'), jaar());
    else if (periode.soort === 'kwartaal') {
      delen.push(lijst('rap-kw', t('Kwartaal', 'Quarter', 'Quartal'), [1, 2, 3, 4].map(n => [n, t('{n}e kwartaal', 'Q{n}', '{n}. Quartal', { n })]), periode.kw, 'kw'), jaar());
    } else if (periode.soort === 'jaar') delen.push(jaar());
    else {
      const periodeVeld = (klasse, label, veld) => datumVeld({ klasse: 'fld ' + klasse, 'aria-label': label, title: label, value: periode[veld],
        onchange: e => { if (!e.target.value) return; periode[veld] = e.target.value; periodeBewaren(); laad(); } });
      delen.push(periodeVeld('rap-van', t('Van', 'From', 'Von'), 'van'), el('span', { klasse: 'muted', tekst: t('t/m', 'to', 'bis') }),
        periodeVeld('rap-tot', t('Tot en met', 'Up to and including', 'Bis einschließlich'), 'tot'));
    }
    houder.replaceChildren(...delen);
  }
  function bedrijvenTekenen() {
    const sel = balk.querySelector('.rap-bedrijf');
    const lijst = data && Array.isArray(data.bedrijven) ? data.bedrijven : [];
    sel.hidden = lijst.length < 2;
    sel.replaceChildren(...lijst.map(b => el('option', { value: String(b.id), tekst: b.naam || t('Bedrijf {n}', 'Company {n}', 'Firma {n}', { n: b.id }) })));
    if (bedrijf !== null) sel.value = String(bedrijf);
  }

  function zichtbaar() { return !!(scherm && !scherm.hidden); }

  async function laad() {
    if (!scherm) return;
    if (!periode) periode = periodeLezen();
    lijstVullen();
    const nr = ++vraagNr;
    stale = false;
    const g = grenzen(periode);
    if (g.van > g.tot) {
      data = null;
      knoppenAan(false);
      bladMelding(t('Het begin van de periode ligt na het einde.', 'The start of the period is after the end.', 'Der Beginn des Zeitraums liegt nach dem Ende.'), true);
      return;
    }
    if (!data) bladMelding(t('Rapport maken…', 'Creating report…', 'Bericht wird erstellt…'), false, true);
    scherm.classList.add('laden');
    klokWissen(dimKlok);
    dimKlok = klokZetten(() => { if (nr === vraagNr) scherm.classList.add('gedimd'); }, 250, 'rap-dim');
    const sleutel = rapport, naam = periodeNaam(periode);
    try {
      const a = await api('rapport_' + sleutel, { van: g.van, tot: g.tot, bedrijf });
      if (nr !== vraagNr) return;
      data = Object.assign(a && typeof a === 'object' ? a : {}, { rapport: sleutel, periodeNaam: naam });
      if (data.bedrijf && Number.isInteger(Number(data.bedrijf.id)) && data.bedrijf.id !== null) {
        bedrijf = Number(data.bedrijf.id);
      }
      bedrijvenTekenen();
      const jaren = (Array.isArray(data.jaren) ? data.jaren : []).join(',');
      if (jaren !== jarenTekst && periode.soort !== 'vrij') pickersTekenen();
      jarenTekst = jaren;
      bladTekenen();
      knoppenAan(true);
    } catch (e) {
      if (nr !== vraagNr) return;
      data = null;
      bladMelding(foutTekst(e), true);
      knoppenAan(false);
    } finally {
      if (nr === vraagNr) {
        klokWissen(dimKlok);
        scherm.classList.remove('laden', 'gedimd');
      }
    }
  }
  const stilLaden = debounce(() => { if (zichtbaar()) laad(); else stale = true; }, 400);

  function getoond() {
    if (!periode) periode = periodeLezen();
    lijstVullen();
    if (!pickersGetekend) pickersTekenen();
    if (stale || !data) laad();
  }

  // ---------------------------------------------------------------------------------------
  // PDF and workbook

  function bestandsnaam() {
    const r = rapportVan(data.rapport);
    const wanneer = data.peildatum ? datum(data.peildatum) : data.periodeNaam;
    return (tt(r.naam) + ' ' + wanneer + ' - ' + ((data.bedrijf && data.bedrijf.naam) || '')).trim();
  }
  function pdfPagina(naam) {
    const stijl = BLADSTIJL + `
@page { size: A4 portrait; margin: 14mm;
  @bottom-right { content: "${t('Pagina', 'Page', 'Seite')} " counter(page) " ${t('van', 'of', 'von')} " counter(pages);
    font: 6.5pt "Segoe UI", sans-serif; color: #687385; } }
body { margin: 0; }`;
    // The sheet's markup as the browser serialises it: every text of the reply is escaped.
    return '<!doctype html><html lang="' + TAAL + '"><head><meta charset="utf-8">' +
      '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; style-src \'unsafe-inline\'">' +
      '<title>' + esc(naam) + '</title><style>' + stijl + '</style></head><body><div class="rap-blad">' +
      blad.innerHTML + '</div></body></html>';
  }
  async function pdf(opslaan) {
    if (!data || !invoke) return;
    const naam = bestandsnaam();
    knoppenAan(false);
    try {
      const p = await invoke('agenda_pdf', { html: pdfPagina(naam), naam: naam + '.pdf', liggend: false, opslaan, taal: TAAL });
      if (opslaan && p) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p }), 3500);
    } catch (e) {
      showError(foutTekst(e));
    } finally {
      knoppenAan(!!data);
    }
  }

  const celTekst = c => c.textContent.replace(/[\u00a0\u202f]/g, ' ').replace(/\s+/g, ' ').trim();
  const DATUM_RE = /^(\d{2})-(\d{2})-(\d{4})$/;
  // Amounts are written in the Dutch form in every language ("€ 1.234,56"); counts and
  // quantities as the screen's language groups them ("1,234.5" in English).
  const GELD_RE = /^([+\-−])?\s?(€)?\s?([\-−])?\s?(\d{1,3}(?:\.\d{3})+|\d+)(?:,(\d+))?$/;
  const TAL_RE = TAAL === 'en' ? /^([+\-−])?\s?()\s?([\-−])?\s?(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d+))?$/ : GELD_RE;
  function getal(tekst, geld) {
    const m = (geld ? GELD_RE : TAL_RE).exec(tekst);
    if (!m) return null;
    const v = Number(m[4].replace(/[.,]/g, '') + (m[5] ? '.' + m[5] : ''));
    return (m[1] === '-' || m[1] === '−' || m[3]) ? -v : v;
  }
  // Cells of a row spread over the columns they span.
  function uitgespreid(rij) {
    const uit = [];
    for (const c of rij.cells) {
      uit.push(c);
      for (let i = 1; i < (c.colSpan || 1); ++i) uit.push(null);
    }
    return uit;
  }
  // The tables of the drawn sheet as the sheets of a workbook.
  function werkmapVan(wortel, titel) {
    const bladen = [];
    const namen = new Set();
    let kopTekst = '';
    for (const e of wortel.querySelectorAll('h1, h2, table')) {
      if (e.tagName !== 'TABLE') { kopTekst = celTekst(e); continue; }
      const koprijen = e.tHead ? [...e.tHead.rows] : [];
      const koppen = koprijen.length ? uitgespreid(koprijen[koprijen.length - 1]) : [];
      const rijen = [...(e.tBodies[0] ? e.tBodies[0].rows : []), ...(e.tFoot ? e.tFoot.rows : [])].filter(r => r.cells.length).map(r => ({ r, cellen: uitgespreid(r) }));
      const breed = Math.max(koppen.length, ...rijen.map(x => x.cellen.length), 0);
      if (!breed || !rijen.length) continue;
      const kolommen = [];
      for (let i = 0; i < breed; ++i) {
        const kc = koppen[i] || null;
        const gevuld = rijen.map(x => x.cellen[i]).filter(c => c && celTekst(c) !== '');
        const getalsKol = (kc && kc.classList.contains('num')) || (gevuld.length > 0 && gevuld.every(c => c.classList.contains('num')));
        let soort = 'tekst';
        if (getalsKol) soort = gevuld.some(c => celTekst(c).includes('€')) ? 'geld' : 'getal';
        else if (gevuld.length && gevuld.every(c => DATUM_RE.test(celTekst(c)))) soort = 'datum';
        kolommen.push({ titel: kc ? celTekst(kc) : '', soort });
      }
      const bladRijen = rijen.map(({ r, cellen }) => {
        const waarden = [];
        for (let i = 0; i < breed; ++i) {
          const c = cellen[i];
          const s = c ? celTekst(c) : '';
          if (s === '') { waarden.push(null); continue; }
          const k = kolommen[i].soort;
          if (k === 'geld' || k === 'getal') {
            const v = s.includes('%') ? null : getal(s, k === 'geld');
            waarden.push(v === null ? s : v);
          } else if (k === 'datum') {
            const m = DATUM_RE.exec(s);
            waarden.push(m[3] + '-' + m[2] + '-' + m[1]);
          } else {
            waarden.push(s);
          }
        }
        const eerste = r.cells[0];
        const vet = r.classList.contains('totaal') || r.classList.contains('groep') || r.parentElement.tagName === 'TFOOT' ||
          (eerste && Number(getComputedStyle(eerste).fontWeight) >= 600);
        return vet ? { vet: true, cellen: waarden } : waarden;
      });
      let naam = (kopTekst || titel || 'Rapport').replace(/[[\]:*?/\\]/g, ' ').slice(0, 31).trim() || 'Blad';
      if (namen.has(naam.toLowerCase())) {
        const basis = naam.slice(0, 27);
        for (let n = 2; namen.has(naam.toLowerCase()); ++n) naam = basis + ' (' + n + ')';
      }
      namen.add(naam.toLowerCase());
      bladen.push({ naam, kolommen, rijen: bladRijen });
    }
    return { bladen };
  }
  async function naarExcel() {
    if (!data || !invoke) return;
    const h1 = blad.querySelector('h1');
    const werkmap = werkmapVan(blad, h1 ? celTekst(h1) : '');
    if (!werkmap.bladen.length) {
      toast(t('Dit rapport heeft geen tabel om naar Excel te zetten.', 'This report has no table to export to Excel.', 'Dieser Bericht hat keine Tabelle für Excel.'));
      return;
    }
    const knop = balk.querySelector('.rap-excel');
    knop.disabled = true;
    try {
      const p = await invoke('excel_bewaar', { naam: bestandsnaam(), werkmap, taal: TAAL });
      if (p) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p }), 3500);
    } catch (e) {
      showError(foutTekst(e));
    } finally {
      knop.disabled = !data;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Building

  function klikOpBlad(e) {
    const r = e.target.closest('tr.opent');
    if (!r || !blad.contains(r)) return;
    if (r.dataset.klant && window.KlantForm) KlantForm.open(Number(r.dataset.klant));
    else if (r.dataset.uitgave && window.Uitgaven) Uitgaven.open(Number(r.dataset.uitgave));
    else if (r.dataset.doc && window.Factuur) Factuur.open({ CardsHandle: Number(r.dataset.doc), FullCardID: r.dataset.nr || '' });
  }

  // The tab at load; its page when it is first needed (`scherm` is set then).
  function opbouwen() {
    const main = schermTab('rapportages', t('Rapportages', 'Reports', 'Berichte'), 'rap');
    const stijl = document.createElement('style');
    stijl.textContent = BLADSTIJL;
    document.head.appendChild(stijl);
    const link = el('link', { rel: 'stylesheet', href: 'rapportages.css' });
    document.head.appendChild(link);
    schermOpbouwen('rapportages', () => inhoudOpbouwen(main));
  }

  function inhoudOpbouwen(main) {
    scherm = main;
    const knop = (klasse, tekst, titel, onclick) => el('button', { type: 'button', klasse: 'btn small ' + klasse, tekst, title: titel, onclick });
    balk = el('div', { klasse: 'rap-balk' },
      el('h2', { klasse: 'titel', tekst: t('Rapportages', 'Reports', 'Berichte') }),
      el('select', { klasse: 'fld rap-rapport', title: t('Rapport', 'Report', 'Bericht'), 'aria-label': t('Rapport', 'Report', 'Bericht'),
        onchange: e => {
          rapport = e.target.value;
          bewaar('rap.rapport', rapport);
          data = null;
          erbijTekenen();
          pickersTekenen();
          laad();
        } }),
      el('div', { klasse: 'rap-soorten rap-periode', role: 'group', 'aria-label': t('Periode', 'Period', 'Zeitraum') },
        SOORTEN.map(([s, namen]) => el('button', { type: 'button', klasse: 'btn small rap-soort', 'data-soort': s, tekst: tt(namen),
          onclick: () => {
            if (periode.soort === s) return;
            if (s === 'vrij') { const g = grenzen(periode); periode.van = g.van; periode.tot = g.tot; }
            periode.soort = s;
            periodeBewaren();
            pickersTekenen();
            laad();
          } }))),
      knop('rap-vorige rap-periode', '‹', t('Vorige periode', 'Previous period', 'Vorheriger Zeitraum'), () => stap(-1)),
      el('span', { klasse: 'rap-pickers rap-periode' }),
      knop('rap-volgende rap-periode', '›', t('Volgende periode', 'Next period', 'Nächster Zeitraum'), () => stap(1)),
      el('select', { klasse: 'fld rap-bedrijf', hidden: true, title: t('Eigen bedrijf', 'Own company', 'Eigene Firma'), 'aria-label': t('Eigen bedrijf', 'Own company', 'Eigene Firma'),
        onchange: e => { bedrijf = Number(e.target.value); bewaar('rap.bedrijf', String(bedrijf)); laad(); } }),
      el('span', { klasse: 'rap-vul' }),
      el('label', { klasse: 'rap-erbij' }, el('input', { type: 'checkbox', onchange: e => {
        erbij = e.target.checked;
        bewaar('rap.facturen', erbij ? '1' : '0');
        bladTekenen();
      } }), ' ', el('span')),
      knop('rap-vernieuw', t('Vernieuwen', 'Refresh', 'Aktualisieren'), t('Opnieuw uitrekenen (F5)', 'Recalculate (F5)', 'Neu berechnen (F5)'), () => laad()),
      knop('rap-opslaan rap-uit', t('Opslaan…', 'Save…', 'Speichern…'), t('Als PDF opslaan', 'Save as PDF', 'Als PDF speichern'), () => pdf(true)),
      knop('rap-excel rap-uit', t('Naar Excel…', 'To Excel…', 'Nach Excel…'), t('Naar Excel: elke tabel van het rapport als blad, met echte bedragen en datums',
        'To Excel: each table of the report as a sheet, with real amounts and dates', 'Nach Excel: jede Tabelle des Berichts als Blatt, mit echten Beträgen und Daten'), () => naarExcel()),
      knop('primary rap-pdf rap-uit', t('Afdrukken (PDF)', 'Print (PDF)', 'Drucken (PDF)'), t('PDF openen om af te drukken (Ctrl+P)', 'Open PDF to print (Ctrl+P)', 'PDF zum Drucken öffnen (Strg+P)'), () => pdf(false)));
    blad = el('div', { klasse: 'rap-blad', onclick: klikOpBlad });
    scherm.append(balk, el('div', { klasse: 'rap-papier' }, blad));
    knoppenAan(false);
    erbijTekenen();
    lijstVullen();
  }

  function toets(e) {
    if ((e.ctrlKey || e.metaKey) && (e.key === 'p' || e.key === 'P')) { e.preventDefault(); pdf(false); }
    else if (e.key === 'F5') { e.preventDefault(); laad(); }
  }

  // The sheet style, the same on screen and in the PDF.
  const BLADSTIJL = `
.rap-blad { font: 9pt/1.35 "Segoe UI", system-ui, sans-serif; color: #1d2433; }
.rap-blad .blad-kop { display: flex; justify-content: space-between; align-items: flex-start; gap: 6mm; border-bottom: 0.4mm solid #1f5ea8; padding-bottom: 2mm; margin-bottom: 3mm; }
.rap-blad h1 { font-size: 15pt; font-weight: 600; margin: 0; }
.rap-blad .onder { color: #687385; }
.rap-blad .bedrijf { text-align: right; }
.rap-blad h2 { font-size: 10.5pt; font-weight: 600; color: #1f5ea8; margin: 6mm 0 2mm; break-after: avoid; }
.rap-blad table { width: 100%; border-collapse: collapse; }
.rap-blad thead { display: table-header-group; }
.rap-blad th { font-size: 7.5pt; font-weight: 600; color: #687385; text-align: left; border-bottom: 0.25mm solid #c9d1dc; padding: 1mm 1.5mm; vertical-align: bottom; }
.rap-blad td { padding: 1mm 1.5mm; border-bottom: 0.1mm solid #e5e9ef; vertical-align: top; }
.rap-blad tr { break-inside: avoid; page-break-inside: avoid; }
.rap-blad .num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.rap-blad table.klein { font-size: 8pt; }
.rap-blad tr.groep td { font-weight: 600; background: #f3f6fa; }
.rap-blad tr.totaal td { font-weight: 700; border-top: 0.3mm solid #1d2433; border-bottom: none; }
.rap-blad tr.gedempt td { color: #8a94a3; }
.rap-blad .gedempt, .rap-blad .gedempt-tekst { color: #687385; }
.rap-blad .waarschuwing { color: #b42318; }
.rap-blad .akkoord { color: #1e7b34; }
.rap-blad .vet { font-weight: 700; }
.rap-blad .noot { font-size: 8pt; color: #687385; margin: 2mm 0 0; }
.rap-blad .noot.waarschuwing { color: #b42318; }
.rap-blad .leeg { color: #687385; }
.rap-blad ul { margin: 1mm 0; padding-left: 5mm; }
.rap-blad .blad-voet { font-size: 7.5pt; color: #687385; margin-top: 8mm; border-top: 0.1mm solid #c9d1dc; padding-top: 1.5mm; }
`;

  if (document.getElementById('tabs')) {
    opbouwen();
    lijstVolgt('rapportages', HERLAAD_SOORTEN, { laad: () => stilLaden(), wacht: 0 });
    document.addEventListener('factuur-dicht', () => stilLaden());
    // The customer form and the expense window leave the page when they close.
    const weg = d => d.nodeType === 1 && d.tagName === 'DIALOG' && (d.classList.contains('klantform') || d.classList.contains('uitg-venster'));
    new MutationObserver(lijst => {
      if (lijst.some(m => [...m.removedNodes].some(weg))) stilLaden();
    }).observe(document.body, { childList: true });
  }

  return { zichtbaar, getoond, laad: schermKlaarVoor('rapportages', laad), toets, werkmapVan };
})();
window.Rapportages = Rapportages;
Schermen.rapportages = Rapportages;
