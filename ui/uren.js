// The hours and trips tab: worked hours and driven trips per week, month, quarter, year or all
// at once; one timer per workstation; a quick entry on one line; totals, bars and what each
// customer still has to be invoiced; and three dialogs of its own (one entry, in
// ui/ureninvoer.js; invoicing; settings, in ui/ureninstellingen.js). Invoices are made by the
// invoice editor (`Factuur.uitUren`), the PDF overview by the direct command `agenda_pdf`, the
// Excel workbook by the grid's own "Naar Excel…".
//
// Every value from the data (names, descriptions, addresses) enters the page as text (el(),
// textContent) or through the html template, never as markup of its own; the PDF overview is
// built with the same template, so every value in it is escaped too.
//
// Uses the shell's api, invoke, t, html, zetHtml, el, esc, toast, showError, bevestig, Dialoog,
// Grid, closeChooser, fmtMoney, fmtDate, aantalFmt, intFmt, isoNaarDag, collator, pad,
// DAGNAMEN, DAGNAMEN_KORT, MAANDNAMEN, LOCALE, TAAL, schermTab, wijzigingenVolgen, debounce,
// filterknoppenTekenen, toObjects and the document event "factuur-dicht".
'use strict';

const Uren = (() => {
  // ---------------------------------------------------------------------------------------
  // Storage and state

  function lezen(k) {
    try { return localStorage.getItem(k); } catch (e) { return null; }
  }
  function bewaar(k, v) { try { localStorage.setItem(k, String(v)); } catch (e) { /* no storage */ } }

  const PERIODES = ['week', 'maand', 'kwartaal', 'jaar', 'alles'];
  const STATUSSEN = ['alle', 'open', 'gefactureerd', 'niet'];
  const STAND_VAN = { open: 0, gefactureerd: 1, niet: 2 };

  let soort = lezen('ur.soort') === 'ritten' ? 'ritten' : 'uren';
  let per = PERIODES.includes(lezen('ur.per')) ? lezen('ur.per') : 'week';
  let status = STATUSSEN.includes(lezen('ur.status')) ? lezen('ur.status') : 'alle';
  // The anchor of the shown period; '' while it is the period of today, whichever day that
  // is by now (a page left open over midnight shows the new day's period at its next load).
  let anker = '';
  const filter = { klant: '', project: '', medewerker: '' };
  let uren = [], ritten = [], open = [];
  let geladen = false;
  let keuzes = null;
  let timer = null, timerOntvangen = 0;
  // The quick entry's memory. Its date is one the user chose (typed, or a day's bar clicked),
  // kept for the next entries of either kind, or '' for today: the day it is when an entry is
  // made, not the day the line was drawn.
  const geheugen = { datum: '', klantId: '', projectId: '', medewerkerId: lezen('ur.medewerker') || '' };
  let handTarief = false, handKm = false;
  let locaties = [];
  let laadNr = 0, tariefNr = 0, klantNr = 0;
  let oud = true;
  let pdfBezig = false;
  const open3 = { invoer: null, factureren: null, instellingen: null };  // the open dialogs

  let scherm = null;
  const d = {};       // elements of the tab
  const qe = {};      // elements of the quick entry
  const grids = {};

  // ---------------------------------------------------------------------------------------
  // Dates, in local time

  function isoVan(dt) { return dt.getFullYear() + '-' + pad(dt.getMonth() + 1) + '-' + pad(dt.getDate()); }
  function datumVan(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso || ''));
    return m ? new Date(+m[1], +m[2] - 1, +m[3]) : new Date();
  }
  function plusDagen(dt, n) { return new Date(dt.getFullYear(), dt.getMonth(), dt.getDate() + n); }
  function maandag(dt) { return plusDagen(dt, -((dt.getDay() + 6) % 7)); }
  // The ISO 8601 week of a Monday: the week that holds its Thursday.
  function isoWeek(ma) {
    const don = plusDagen(ma, 3);
    const jan1 = new Date(don.getFullYear(), 0, 1);
    return 1 + Math.floor(Math.round((don - jan1) / 86400000) / 7);
  }
  const maandKort = m => MAANDNAMEN[m].slice(0, 3);
  const isoDagTekst = iso => (/^\d{4}-\d{2}-\d{2}/.test(String(iso || '')) ? iso.slice(8, 10) + '-' + iso.slice(5, 7) + '-' + iso.slice(0, 4) : '');

  // The bounds {van, tot} of a period around an anchor (ISO dates; empty texts for "alles").
  function grenzen(p = per, a = anker) {
    const dt = datumVan(a);
    const j = dt.getFullYear(), m = dt.getMonth();
    if (p === 'week') { const ma = maandag(dt); return { van: isoVan(ma), tot: isoVan(plusDagen(ma, 6)) }; }
    if (p === 'maand') return { van: isoVan(new Date(j, m, 1)), tot: isoVan(new Date(j, m + 1, 0)) };
    if (p === 'kwartaal') { const q = 3 * Math.floor(m / 3); return { van: isoVan(new Date(j, q, 1)), tot: isoVan(new Date(j, q + 3, 0)) }; }
    if (p === 'jaar') return { van: j + '-01-01', tot: j + '-12-31' };
    return { van: '', tot: '' };
  }
  function periodeNaam(p = per, a = anker) {
    const dt = datumVan(a);
    const j = dt.getFullYear(), m = dt.getMonth();
    if (p === 'week') {
      const ma = maandag(dt), zo = plusDagen(ma, 6);
      return t('Week {w}', 'Week {w}', 'KW {w}', { w: isoWeek(ma) }) + ' · ' + ma.getDate() + ' ' + maandKort(ma.getMonth()) +
        ' – ' + zo.getDate() + ' ' + maandKort(zo.getMonth()) + ' ' + zo.getFullYear();
    }
    if (p === 'maand') return MAANDNAMEN[m] + ' ' + j;
    if (p === 'kwartaal') return t('{q}e kwartaal {j}', 'Quarter {q} {j}', '{q}. Quartal {j}', { q: Math.floor(m / 3) + 1, j });
    if (p === 'jaar') return String(j);
    return t('Alle uren en ritten', 'All hours and trips', 'Alle Stunden und Fahrten');
  }
  function binnen(iso) {
    const g = grenzen();
    return !g.van || (iso >= g.van && iso <= g.tot);
  }

  // ---------------------------------------------------------------------------------------
  // Readers and formats

  // A number as typed: the last "," or "." is the decimal separator, unless exactly three
  // digits follow the only separator and it is the screen language's thousands separator.
  function lees(v) {
    let s = String(v ?? '').replace(/[\s€]/g, '');
    if (!s) return null;
    const i = Math.max(s.lastIndexOf(','), s.lastIndexOf('.'));
    if (i >= 0) {
      const voor = s.slice(0, i), na = s.slice(i + 1);
      if (na.length === 3 && !/[.,]/.test(voor) && s[i] === (TAAL === 'en' ? ',' : '.')) s = voor + na;
      else s = voor.replace(/[.,]/g, '') + '.' + na;
    }
    if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(s)) return null;
    const n = Number(s);
    return Number.isFinite(n) ? n : null;
  }
  const GEEN_TIJD = () => t('Geen geldige tijd', 'Not a valid time', 'Keine gültige Uhrzeit');
  // A time as typed: {leeg}, {fout}, {minuten} or {begin, eind}.
  function leesTijd(v) {
    const s = String(v ?? '').trim().toLowerCase().replace(/\s+/g, '');
    if (!s) return { leeg: true };
    let m = /^(\d{1,2})(?:[:.](\d{2}))?[-–](\d{1,2})(?:[:.](\d{2}))?$/.exec(s);
    if (m) {
      const bu = +m[1], bm = +(m[2] || 0), eu = +m[3], em = +(m[4] || 0);
      if (bu > 23 || eu > 24 || bm > 59 || em > 59 || (eu === 24 && em > 0)) return { fout: GEEN_TIJD() };
      return { begin: pad(bu) + ':' + pad(bm), eind: eu === 24 ? '00:00' : pad(eu) + ':' + pad(em) };
    }
    if ((m = /^(\d+):(\d{1,2})$/.exec(s))) return { minuten: 60 * +m[1] + +m[2] };
    if ((m = /^(\d+)[uh](?:(\d{1,2})m?)?$/.exec(s))) return { minuten: 60 * +m[1] + +(m[2] || 0) };
    if ((m = /^(\d+)(?:m|min)$/.exec(s))) return { minuten: +m[1] };
    const n = lees(s);
    if (n !== null && n > 0) return { minuten: Math.round(n * 60) };
    return { fout: t('Typ bijvoorbeeld 2,5 of 2:30 of 9-12:30', 'Type for example 2.5 or 2:30 or 9-12:30', 'Tippen Sie z. B. 2,5 oder 2:30 oder 9-12:30') };
  }
  const _getal = new Map();
  function getal(n, dec) {
    if (n === null || n === undefined || n === '') return '';
    let f = _getal.get(dec);
    if (!f) { f = new Intl.NumberFormat(LOCALE, { maximumFractionDigits: dec, useGrouping: false }); _getal.set(dec, f); }
    return f.format(Number(n));
  }
  function duur(min) {
    const m = Math.round(Number(min) || 0);
    return Math.floor(m / 60) + ':' + pad(m % 60);
  }
  const urenTekst = m => t('{u} uur', '{u} h', '{u} Std.', { u: aantalFmt(Math.round((Number(m) || 0) / 60 * 100) / 100) });
  const kmTekst = k => aantalFmt(Math.round((Number(k) || 0) * 10) / 10) + ' km';
  const num = v => Number(v) || 0;
  const idOf = v => (v === null || v === undefined || v === '' || !Number(v) ? null : Number(v));
  const idTekst = v => (idOf(v) === null ? '' : String(Number(v)));
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  function bronTekst(b) {
    return {
      project: t('Tarief van het project', 'Rate of the project', 'Satz des Projekts'),
      klant: t('Tarief van de klant', 'Rate of the customer', 'Satz des Kunden'),
      medewerker: t('Tarief van de medewerker', 'Rate of the employee', 'Satz des Mitarbeiters'),
      standaard: t('Standaardtarief (Instellingen)', 'Default rate (Settings)', 'Standardsatz (Einstellungen)'),
    }[b] || '';
  }
  function vertrekAdres() {
    if (!keuzes) return '';
    return (keuzes.config && keuzes.config.vertrekAdres) || keuzes.eigenAdres || '';
  }
  const statusTekst = s => [t('Te factureren', 'To invoice', 'Abzurechnen'), t('Gefactureerd', 'Invoiced', 'Abgerechnet'),
    t('Niet declarabel', 'Not billable', 'Nicht abrechenbar')][num(s)] || '';

  // ---------------------------------------------------------------------------------------
  // Option lists

  function klantOpties(huidig, eerste) {
    const h = idTekst(huidig);
    const uit = [['', eerste || t('— geen klant —', '— no customer —', '— kein Kunde —')]];
    let gevonden = false;
    for (const k of keuzes ? keuzes.klanten : []) {
      const is = String(k.id) === h;
      if (is) gevonden = true;
      if (!num(k.actief) && !is) continue;
      uit.push([String(k.id), k.naam + (k.plaats ? ' – ' + k.plaats : '')]);
    }
    if (h && !gevonden) uit.push([h, t('Klant {n}', 'Customer {n}', 'Kunde {n}', { n: h })]);
    return uit;
  }
  function projectOpties(klant, huidig) {
    const k = idTekst(klant), h = idTekst(huidig);
    const uit = [['', t('— geen project —', '— no project —', '— kein Projekt —')]];
    for (const p of keuzes ? keuzes.projecten : []) {
      const is = String(p.id) === h;
      if (p.status !== 'open' && !is) continue;
      if (k && idTekst(p.klantId) && idTekst(p.klantId) !== k) continue;
      uit.push([String(p.id), p.naam + (!k && idTekst(p.klantId) ? ' (' + p.klant + ')' : '')]);
    }
    return uit;
  }
  function medewerkerOpties(huidig) {
    const h = idTekst(huidig);
    const uit = [['', t('— medewerker —', '— employee —', '— Mitarbeiter —')]];
    for (const m of keuzes ? keuzes.medewerkers : []) {
      if (num(m.actief) || String(m.id) === h) uit.push([String(m.id), m.naam]);
    }
    return uit;
  }
  function locatieTekst(l) { return (l.naam ? l.naam + ': ' : '') + (l.adres || '?'); }
  // Fills a select; the value stays when it is offered, else the first option is chosen.
  function vulSelect(sel, opties, waarde) {
    sel.replaceChildren(...opties.map(([v, tx]) => el('option', { value: v, tekst: tx })));
    const w = String(waarde ?? '');
    sel.value = opties.some(o => o[0] === w) ? w : (opties.length ? opties[0][0] : '');
  }
  const ietsOpenProject = () => !!keuzes && keuzes.projecten.some(p => p.status === 'open');
  const ietsActieveMedewerker = () => !!keuzes && keuzes.medewerkers.some(m => num(m.actief));

  function keuzesLezen(a) {
    const k = Object.assign({}, a);
    k.klanten = toObjects(a.klanten);
    k.projecten = toObjects(a.projecten);
    k.medewerkers = toObjects(a.medewerkers);
    k.klanttarieven = toObjects(a.klanttarieven);
    k.producten = toObjects(a.producten);
    k.kentekens = (a.kentekens && a.kentekens.rows ? a.kentekens.rows : []).map(r => r[0]);
    k.config = a.config || {};
    k.btw = a.btw || { pcts: [] };
    k.standen = a.standen || {};
    k.laatsteRit = a.laatsteRit || {};
    return k;
  }
  async function keuzesHalen() {
    keuzes = keuzesLezen(await api('uren_keuzes'));
    return keuzes;
  }

  // ---------------------------------------------------------------------------------------
  // Grids

  const kol = (field, title, type, width, extra = {}) => Object.assign({ field, title, type, width }, extra);
  function urenKolommen() {
    return [
      kol('Datum', t('Datum', 'Date', 'Datum'), 'date', 92),
      kol('Weekdag', t('Dag', 'Day', 'Tag'), 'text', 44),
      kol('Begin', t('Van', 'From', 'Von'), 'text', 56),
      kol('Eind', t('Tot', 'To', 'Bis'), 'text', 56),
      kol('Duur', t('Duur', 'Duration', 'Dauer'), 'text', 62, { align: 'num' }),
      kol('Uren', t('Uren', 'Hours', 'Stunden'), 'aantal', 70, { align: 'num', sum: true }),
      kol('Klant', t('Klant', 'Customer', 'Kunde'), 'text', 180),
      kol('Project', t('Project', 'Project', 'Projekt'), 'text', 140),
      kol('Omschrijving', t('Omschrijving', 'Description', 'Beschreibung'), 'text', 260),
      kol('Medewerker', t('Medewerker', 'Employee', 'Mitarbeiter'), 'text', 120),
      kol('Tarief', t('Tarief', 'Rate', 'Satz'), 'money', 84, { align: 'num' }),
      kol('Bedrag', t('Bedrag', 'Amount', 'Betrag'), 'money', 96, { align: 'num', sum: true }),
      kol('StatusText', t('Status', 'Status', 'Status'), 'status', 116),
      kol('Factuur', t('Factuur', 'Invoice', 'Rechnung'), 'text', 90),
      kol('Locatie', t('Locatie', 'Location', 'Standort'), 'text', 120, { hidden: true }),
      kol('ID', t('Nr', 'No.', 'Nr.'), 'int', 56, { align: 'num', hidden: true }),
    ];
  }
  function rittenKolommen() {
    return [
      kol('Datum', t('Datum', 'Date', 'Datum'), 'date', 92),
      kol('Weekdag', t('Dag', 'Day', 'Tag'), 'text', 44),
      kol('Klant', t('Klant', 'Customer', 'Kunde'), 'text', 170),
      kol('Omschrijving', t('Doel', 'Purpose', 'Zweck'), 'text', 190),
      kol('VanAdres', t('Van', 'From', 'Von'), 'text', 170),
      kol('NaarAdres', t('Naar', 'To', 'Nach'), 'text', 170),
      kol('Retour', t('Retour', 'Return', 'Zurück'), 'text', 58),
      kol('BeginStand', t('Beginstand', 'Start reading', 'Anfangsstand'), 'int', 88, { align: 'num', hidden: true }),
      kol('EindStand', t('Eindstand', 'End reading', 'Endstand'), 'int', 88, { align: 'num', hidden: true }),
      kol('Kilometers', t('Km', 'Km', 'Km'), 'aantal', 70, { align: 'num', sum: true }),
      kol('ZakelijkeKm', t('Zakelijk', 'Business', 'Geschäftlich'), 'aantal', 74, { align: 'num', sum: true }),
      kol('PriveKilometers', t('Privé', 'Private', 'Privat'), 'aantal', 64, { align: 'num', sum: true, hidden: true }),
      kol('Kenteken', t('Kenteken', 'Registration', 'Kennzeichen'), 'text', 90, { hidden: true }),
      kol('KmTarief', t('Per km', 'Per km', 'Pro km'), 'money', 76, { align: 'num', hidden: true }),
      kol('Bedrag', t('Bedrag', 'Amount', 'Betrag'), 'money', 92, { align: 'num', sum: true }),
      kol('StatusText', t('Status', 'Status', 'Status'), 'status', 116),
      kol('Factuur', t('Factuur', 'Invoice', 'Rechnung'), 'text', 90),
      kol('Project', t('Project', 'Project', 'Projekt'), 'text', 130, { hidden: true }),
      kol('Medewerker', t('Medewerker', 'Employee', 'Mitarbeiter'), 'text', 120, { hidden: true }),
      kol('ID', t('Nr', 'No.', 'Nr.'), 'int', 56, { align: 'num', hidden: true }),
    ];
  }
  // The derived fields of a row.
  function afleiden(r, rit) {
    r.Weekdag = DAGNAMEN_KORT[datumVan(r.Dag).getDay()];
    if (rit) r.Retour = num(r.IsRetour) ? t('ja', 'yes', 'ja') : '';
    else r.Duur = duur(r.Minuten);
    r.StatusText = statusTekst(r.Stand);
    r.StatusNaam = r.StatusText;
    r.CardStatus = [0, 1, 4][num(r.Stand)] ?? 0;
    return r;
  }
  const grid = () => grids[soort];
  const rijenVan = s => (s === 'ritten' ? ritten : uren);
  const gefocust = () => (grid().focusedKey === null ? null : grid().byKey(grid().focusedKey));

  // ---------------------------------------------------------------------------------------
  // Building the tab

  const knop = (klasse, tekst, titel, onclick, extra = {}) =>
    el('button', Object.assign({ type: 'button', klasse: 'btn small ' + klasse, tekst, title: titel, onclick }, extra));

  // The tab at load; its page when it is first needed (`scherm` is set then).
  function opbouwen() {
    const main = schermTab('uren', t('Uren & ritten', 'Hours & trips', 'Stunden & Fahrten'), 'ur');
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = 'uren.css';
    document.head.appendChild(link);
    schermOpbouwen('uren', () => inhoudOpbouwen(main));
  }

  function inhoudOpbouwen(main) {
    scherm = main;
    // Top bar
    d.soortUren = el('button', { type: 'button', klasse: 'ur-seg', 'data-soort': 'uren', tekst: t('Uren', 'Hours', 'Stunden'), onclick: () => zetSoort('uren') });
    d.soortRitten = el('button', { type: 'button', klasse: 'ur-seg', 'data-soort': 'ritten', tekst: t('Ritten', 'Trips', 'Fahrten'), onclick: () => zetSoort('ritten') });
    d.vorige = knop('ur-vorige', '‹', t('Vorige (Alt+←)', 'Previous (Alt+←)', 'Vorherige (Alt+←)'), () => schuif(-1));
    d.volgende = knop('ur-volgende', '›', t('Volgende (Alt+→)', 'Next (Alt+→)', 'Nächste (Alt+→)'), () => schuif(1));
    d.per = el('select', { klasse: 'fld ur-per', onchange: () => { per = d.per.value; bewaar('ur.per', per); laad(); } });
    vulSelect(d.per, [['week', t('Week', 'Week', 'Woche')], ['maand', t('Maand', 'Month', 'Monat')], ['kwartaal', t('Kwartaal', 'Quarter', 'Quartal')],
      ['jaar', t('Jaar', 'Year', 'Jahr')], ['alles', t('Alles', 'All', 'Alles')]], per);
    d.periodeNaam = el('b', { klasse: 'ur-periode' });
    d.nu = knop('ur-nu', t('Nu', 'Now', 'Jetzt'), null, () => { anker = ''; laad(); });
    d.factureren = knop('primary ur-factureren', t('Factureren…', 'Invoice…', 'Abrechnen…'), null, () => facturerenVanBalk());
    d.pdf = knop('ur-pdf', t('Overzicht (PDF)', 'Overview (PDF)', 'Übersicht (PDF)'), null, () => pdf());
    d.pdf.hidden = !invoke;
    d.instellingen = knop('ur-instellingen', t('Instellingen', 'Settings', 'Einstellungen'), null, () => instellingenOpenen());
    d.vernieuwen = knop('ur-vernieuwen', '⟳', t('Opnieuw ophalen', 'Reload', 'Neu laden'), () => { keuzes = null; laad(); },
      { 'aria-label': t('Vernieuwen', 'Refresh', 'Aktualisieren') });
    const balk = el('div', { klasse: 'ur-balk' },
      el('h2', { tekst: t('Uren & ritten', 'Hours & trips', 'Stunden & Fahrten') }),
      el('div', { klasse: 'ur-segs' }, d.soortUren, d.soortRitten),
      d.vorige, d.per, d.volgende, d.periodeNaam, d.nu,
      el('span', { klasse: 'ur-vul' }), d.factureren, d.pdf, d.instellingen, d.vernieuwen);

    // Cards
    d.timer = el('div', { klasse: 'ur-kaart ur-timer' });
    d.dagen = el('div', { klasse: 'ur-kaart ur-dagen' });
    d.totalen = el('div', { klasse: 'ur-kaart ur-totalen' });
    d.open = el('div', { klasse: 'ur-kaart ur-open' });
    const kaarten = el('div', { klasse: 'ur-kaarten' }, d.timer, d.dagen, d.totalen, d.open);

    // Quick entry: what is typed in it is work until it is added; the date and the choices of
    // customer, project and employee are remembered at once. The running timer's description is
    // work until it is stored.
    d.snel = el('form', { klasse: 'ur-snel', onsubmit: e => { e.preventDefault(); d.snelWerk.opslaan(); } });
    d.snelWerk = werkvak({ naam: () => t('Uren & ritten', 'Hours & trips', 'Stunden & Fahrten'), element: () => d.snel,
      velden: 'input:not(.ur-qdatum)', opslaan: toevoegen });
    werkvak({ naam: () => t('Timer', 'Timer', 'Timer'), element: () => d.timer, velden: '.ur-toms',
      heeftWerk: () => !!(timer && d.timerOms && d.timerOms.value !== (timer.omschrijving || '')), opslaan: omschrijvingWijzigen });
    d.snel.addEventListener('focusin', vandaagBijwerken);
    d.hint = el('div', { klasse: 'ur-hint muted' });

    // Filter line
    d.statusKnoppen = el('div', { klasse: 'ur-segs ur-status' }, ...STATUSSEN.map(s => el('button', {
      type: 'button', klasse: 'ur-seg', 'data-filter': s,
      onclick: () => { status = s; bewaar('ur.status', s); pasFilterToe(); },
    })));
    d.fKlant = el('select', { klasse: 'fld ur-fklant', onchange: () => { filter.klant = d.fKlant.value; pasFilterToe(); } });
    d.fProject = el('select', { klasse: 'fld ur-fproject', onchange: () => { filter.project = d.fProject.value; pasFilterToe(); } });
    d.fMedewerker = el('select', { klasse: 'fld ur-fmedewerker', onchange: () => { filter.medewerker = d.fMedewerker.value; pasFilterToe(); } });
    const filterregel = el('div', { klasse: 'ur-filters' }, d.statusKnoppen, d.fKlant, d.fProject, d.fMedewerker);

    // The two panes: a toolbar right above its grid (the grid puts "Naar Excel…" there).
    d.panes = {};
    d.tel = {};
    d.zoek = {};
    d.knop = {};
    const panes = ['uren', 'ritten'].map(s => {
      d.tel[s] = el('span', { klasse: 'ur-tel muted' });
      d.zoek[s] = el('input', {
        type: 'search', klasse: 'fld ur-zoek', placeholder: t('Zoeken…  (Ctrl+F)', 'Search…  (Ctrl+F)', 'Suchen…  (Strg+F)'),
        oninput: zoekLater, onkeydown: e => {
          if (e.key === 'ArrowDown' || e.key === 'Enter') { e.preventDefault(); zoekNu(); grids[s].scroll.focus(); if (grids[s].focusedKey === null && grids[s].view.length) grids[s].setFocus(grids[s].view[0].ID, true); }
          if (e.key === 'Escape' && d.zoek[s].value) { e.preventDefault(); e.stopPropagation(); d.zoek[s].value = ''; zoekNu(); }
        },
      });
      const k = d.knop[s] = {
        bewerk: knop('ur-bewerk', '✎ ' + t('Bewerken', 'Edit', 'Bearbeiten'), t('Wijzigen (Enter, dubbelklik of F2)', 'Edit (Enter, double-click or F2)', 'Ändern (Enter, Doppelklick oder F2)'), () => bewerk(gefocust())),
        kopie: knop('ur-kopie', t('Kopiëren', 'Copy', 'Kopieren'), t('Kopie met vandaag als datum', 'Copy dated today', 'Kopie mit heutigem Datum'), () => kopie(gefocust())),
        weg: knop('ur-weg', t('Verwijderen', 'Delete', 'Löschen'), t('Verwijderen (Delete)', 'Delete (Delete)', 'Löschen (Entf)'), () => verwijder(gefocust())),
        markeer: knop('ur-markeer', t('Gefactureerd…', 'Invoiced…', 'Abgerechnet…'), t('Met de hand als gefactureerd markeren of weer vrijgeven', 'Mark as invoiced by hand, or release again', 'Von Hand als abgerechnet markieren oder wieder freigeben'), () => markeer(gefocust())),
        kolommen: knop('ur-kolommen', '☰ ' + t('Kolommen', 'Columns', 'Spalten'), t('Kolommen kiezen', 'Choose columns', 'Spalten wählen'), e => grids[s].openChooser(e.currentTarget), { 'data-t': 'Kolommen|Columns|Spalten' }),
      };
      const tb = el('div', { klasse: 'ur-toolbar' },
        el('h3', { klasse: 'titel', tekst: s === 'uren' ? t('Uren', 'Hours', 'Stunden') : t('Ritten', 'Trips', 'Fahrten') }), d.tel[s], d.zoek[s],
        el('span', { klasse: 'ur-vul' }), k.bewerk, k.kopie, k.weg, k.markeer, k.kolommen);
      const gEl = el('div', { klasse: 'ur-grid' });
      const pane = el('section', { klasse: 'ur-pane', 'data-soort': s }, tb, gEl);
      d.panes[s] = pane;
      return [pane, gEl, s];
    });
    scherm.append(balk, kaarten, d.snel, d.hint, filterregel, ...panes.map(p => p[0]));
    for (const [, gEl, s] of panes) {
      grids[s] = new Grid(gEl, {
        id: s, key: 'ID', columns: s === 'uren' ? urenKolommen() : rittenKolommen(), footer: true,
        sort: { field: 'Datum', dir: -1 },
        emptyText: s === 'uren' ? t('Geen uren in deze periode', 'No hours in this period', 'Keine Stunden in diesem Zeitraum')
          : t('Geen ritten in deze periode', 'No trips in this period', 'Keine Fahrten in diesem Zeitraum'),
        onFocus: () => knoppen(),
        onOpen: r => bewerk(r),
      });
      grids[s].setFilter(r => rijPast(r, true));
    }
    balkTekenen();
    timerTekenen();
    setInterval(() => { if (timer && zichtbaar()) klokTekenen(); }, 1000);

    wijzigingenVolgen(new Set(['uren', 'factuur', 'klant', 'project']), zichtbaar, () => laad(), () => { oud = true; }, 'uren');
    // The dialogs' choices (customers, projects) are fetched again after a change of them; an
    // open entry dialog offers them at once.
    lijstVolgt('uren.keuzes', ['project', 'klant'], { laad: () => { keuzes = null; }, wacht: 0 });
    document.addEventListener('factuur-dicht', () => laadStil());
  }

  const zoekNu = () => { grid().setSearch(d.zoek[soort].value); naFilter(); };
  const zoekLater = debounce(zoekNu, 60);

  // ---------------------------------------------------------------------------------------
  // Loading

  function zichtbaar() { return !!(scherm && !scherm.hidden); }
  const laadStil = debounce(() => { if (zichtbaar()) laad(); else oud = true; }, 300);

  async function laad(kies) {
    if (!scherm) return;
    const nr = ++laadNr;
    oud = false;
    scherm.classList.add('ur-laden');
    const g = grenzen();
    try {
      const [lijst, k, tm] = await Promise.all([
        api('uren_lijst', { van: g.van, tot: g.tot }),
        keuzes ? Promise.resolve(null) : api('uren_keuzes'),
        api('uren_timer'),
      ]);
      if (nr !== laadNr) return;
      if (k) keuzes = keuzesLezen(k);
      uren = toObjects(lijst.uren).map(r => afleiden(r, false));
      ritten = toObjects(lijst.ritten).map(r => afleiden(r, true));
      open = toObjects(lijst.open);
      geladen = true;
      timer = tm || null;
      timerOntvangen = Date.now();
      for (const s of ['uren', 'ritten']) {
        const gr = grids[s];
        const sleutel = s === soort && kies !== undefined && kies !== null ? Number(kies) : gr.focusedKey;
        const boven = gr.scroll.scrollTop;
        gr.setData(rijenVan(s));
        if (kies === undefined || kies === null || s !== soort) gr.scroll.scrollTop = boven;
        gr.setFocus(sleutel, s === soort && kies !== undefined && kies !== null);
      }
      balkTekenen();
      filterKeuzesTekenen();
      // A quiet reload (another workstation's change) does not wipe a line being typed.
      if (!d.snel.contains(document.activeElement)) invoer(false);
      timerTekenen();
      pasFilterToe();
      openTekenen();
    } catch (e) {
      if (nr === laadNr) showError(e);
    } finally {
      if (nr === laadNr) scherm.classList.remove('ur-laden');
    }
  }

  function getoond() {
    if (oud || !geladen) { laad(); return; }
    vandaagBijwerken();
    grid().scroll.focus();
  }

  // ---------------------------------------------------------------------------------------
  // Top bar, kind, periods

  function balkTekenen() {
    d.soortUren.classList.toggle('actief', soort === 'uren');
    d.soortRitten.classList.toggle('actief', soort === 'ritten');
    d.panes.uren.hidden = soort !== 'uren';
    d.panes.ritten.hidden = soort !== 'ritten';
    d.per.value = per;
    d.periodeNaam.textContent = periodeNaam();
    d.vorige.disabled = d.volgende.disabled = per === 'alles';
  }

  function zetSoort(s) {
    if (s !== 'uren' && s !== 'ritten') return;
    soort = s;
    bewaar('ur.soort', s);
    balkTekenen();
    filterKeuzesTekenen();
    invoer(false);
    pasFilterToe();
    grid().scroll.focus();
  }

  function schuif(n) {
    if (per === 'alles') return;
    const dt = datumVan(anker);
    if (per === 'week') anker = isoVan(plusDagen(dt, 7 * n));
    else if (per === 'maand') anker = isoVan(new Date(dt.getFullYear(), dt.getMonth() + n, 1));
    else if (per === 'kwartaal') anker = isoVan(new Date(dt.getFullYear(), dt.getMonth() + 3 * n, 1));
    else anker = (dt.getFullYear() + n) + '-01-01';
    laad();
  }

  // ---------------------------------------------------------------------------------------
  // Filters, counts, totals, bars, buttons

  function rijPast(r, metStatus) {
    if (filter.klant && idTekst(r.KlantID) !== filter.klant) return false;
    if (filter.project && idTekst(r.ProjectID) !== filter.project) return false;
    if (filter.medewerker && idTekst(r.MedewerkerID) !== filter.medewerker) return false;
    return !metStatus || status === 'alle' || num(r.Stand) === STAND_VAN[status];
  }

  function filterKeuzesTekenen() {
    const rijen = rijenVan(soort);
    const vul = (sel, veldId, veldNaam, alle, waarde, naamVan) => {
      const namen = new Map();
      for (const r of rijen) { const id = idTekst(r[veldId]); if (id && !namen.has(id)) namen.set(id, r[veldNaam] || ''); }
      // A filter whose id does not occur in this period stays chosen, under its own name.
      if (waarde && !namen.has(waarde)) namen.set(waarde, naamVan(waarde));
      const opties = [...namen].sort((a, b) => collator.compare(a[1], b[1]));
      vulSelect(sel, [['', alle], ...opties], waarde);
      return namen.size;
    };
    const naamUit = (lijst, tekst) => id => { const x = keuzes && keuzes[lijst].find(k => String(k.id) === id); return x ? x.naam : tekst(id); };
    vul(d.fKlant, 'KlantID', 'Klant', t('Alle klanten', 'All customers', 'Alle Kunden'), filter.klant,
      naamUit('klanten', n => t('Klant {n}', 'Customer {n}', 'Kunde {n}', { n })));
    const p = vul(d.fProject, 'ProjectID', 'Project', t('Alle projecten', 'All projects', 'Alle Projekte'), filter.project,
      naamUit('projecten', n => '#' + n));
    d.fProject.hidden = !p;
    const m = vul(d.fMedewerker, 'MedewerkerID', 'Medewerker', t('Alle medewerkers', 'All employees', 'Alle Mitarbeiter'), filter.medewerker,
      naamUit('medewerkers', n => '#' + n));
    d.fMedewerker.hidden = !m;
  }

  function pasFilterToe() {
    d.fKlant.classList.toggle('ur-gekozen', !!filter.klant);
    d.fProject.classList.toggle('ur-gekozen', !!filter.project);
    d.fMedewerker.classList.toggle('ur-gekozen', !!filter.medewerker);
    for (const s of ['uren', 'ritten']) grids[s].setFilter(r => rijPast(r, true));
    naFilter();
  }
  // Counts, totals, bars and buttons after the view changed.
  function naFilter() {
    const rijen = rijenVan(soort);
    const basis = rijen.filter(r => rijPast(r, false));
    filterknoppenTekenen(d.statusKnoppen, [
      ['alle', () => t('Alle', 'All', 'Alle'), () => true],
      ['open', () => t('Te factureren', 'To invoice', 'Abzurechnen'), r => num(r.Stand) === 0],
      ['gefactureerd', () => t('Gefactureerd', 'Invoiced', 'Abgerechnet'), r => num(r.Stand) === 1],
      ['niet', () => t('Niet declarabel', 'Not billable', 'Nicht abrechenbar'), r => num(r.Stand) === 2],
    ], basis, status, 'ur-n');
    const v = grid().view.length, n = rijen.length;
    d.tel[soort].textContent = v === n ? intFmt(n) : t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v: intFmt(v), n: intFmt(n) });
    totalenTekenen();
    dagenTekenen();
    knoppen();
  }

  function kaartKop(titel, rechts) {
    return el('div', { klasse: 'ur-kaartkop' }, el('h3', { tekst: titel }), el('span', { klasse: 'ur-vul' }), rechts ? el('span', { klasse: 'muted', tekst: rechts }) : null);
  }
  function regel(label, waarde, klasse) {
    return el('div', { klasse: 'ur-regel ' + (klasse || '') }, el('span', { klasse: 'muted', tekst: label }), el('span', { klasse: 'ur-waarde', tekst: waarde }));
  }

  function totalenTekenen() {
    const v = grid().view;
    const kinderen = [kaartKop(t('In de lijst', 'In the list', 'In der Liste'))];
    const teFactureren = v.reduce((s, r) => s + (num(r.Stand) === 0 ? num(r.Bedrag) : 0), 0);
    if (soort === 'uren') {
      const alle = v.reduce((s, r) => s + num(r.Minuten), 0);
      const decl = v.reduce((s, r) => s + (num(r.IsDeclarabel) ? num(r.Minuten) : 0), 0);
      const bedrag = v.reduce((s, r) => s + (num(r.IsDeclarabel) ? num(r.Bedrag) : 0), 0);
      kinderen.push(
        regel(t('Uren', 'Hours', 'Stunden'), duur(alle), 'ur-groot'),
        regel(t('Declarabel', 'Billable', 'Abrechenbar'), duur(decl) + (alle ? ' (' + Math.round(decl / alle * 100) + ' %)' : '')),
        regel(t('Bedrag', 'Amount', 'Betrag'), fmtMoney(bedrag)),
        regel(t('Te factureren', 'To invoice', 'Abzurechnen'), fmtMoney(teFactureren)));
    } else {
      const km = v.reduce((s, r) => s + num(r.Kilometers), 0);
      const zak = v.reduce((s, r) => s + num(r.ZakelijkeKm), 0);
      kinderen.push(
        regel(t('Gereden', 'Driven', 'Gefahren'), kmTekst(km), 'ur-groot'),
        regel(t('Zakelijk', 'Business', 'Geschäftlich'), kmTekst(zak)),
        regel(t('Privé', 'Private', 'Privat'), kmTekst(km - zak), 'ur-prive'),
        regel(t('Te factureren', 'To invoice', 'Abzurechnen'), fmtMoney(teFactureren)));
    }
    d.totalen.replaceChildren(...kinderen);
  }

  function dagenTekenen() {
    const g = grenzen();
    const vandaagIso = vandaag();
    const emmers = [];  // {sleutel, label, tip, zacht, nu}
    if (per === 'week' || per === 'maand') {
      for (let dt = datumVan(g.van), eind = g.tot; isoVan(dt) <= eind; dt = plusDagen(dt, 1)) {
        const iso = isoVan(dt), wd = dt.getDay();
        emmers.push({ sleutel: iso, label: per === 'week' ? DAGNAMEN_KORT[wd] : String(dt.getDate()),
          tip: DAGNAMEN[wd] + ' ' + isoDagTekst(iso), zacht: wd === 0 || wd === 6, nu: iso === vandaagIso, dag: iso });
      }
    } else if (per === 'kwartaal' || per === 'jaar') {
      const van = datumVan(g.van), tot = datumVan(g.tot);
      for (let dt = van; dt <= tot; dt = new Date(dt.getFullYear(), dt.getMonth() + 1, 1)) {
        const sl = isoVan(dt).slice(0, 7);
        emmers.push({ sleutel: sl, label: maandKort(dt.getMonth()), tip: MAANDNAMEN[dt.getMonth()] + ' ' + dt.getFullYear(), nu: sl === vandaagIso.slice(0, 7) });
      }
    } else {
      const jaren = [...new Set(rijenVan(soort).map(r => String(r.Dag || '').slice(0, 4)).filter(j => /^\d{4}$/.test(j)))].sort().slice(-12);
      for (const j of jaren) emmers.push({ sleutel: j, label: j, tip: j, nu: j === vandaagIso.slice(0, 4) });
    }
    const lengte = per === 'week' || per === 'maand' ? 10 : per === 'alles' ? 4 : 7;
    const waarden = new Map(emmers.map(e => [e.sleutel, 0]));
    const uren_ = soort === 'uren';
    for (const r of grid().view) {
      const sl = String(r.Dag || '').slice(0, lengte);
      if (waarden.has(sl)) waarden.set(sl, waarden.get(sl) + (uren_ ? num(r.Minuten) / 60 : num(r.Kilometers)));
    }
    const grootste = Math.max(0, ...waarden.values());
    const som = [...waarden.values()].reduce((s, x) => s + x, 0);
    const tekstVan = w => (uren_ ? duur(Math.round(w * 60)) : String(Math.round(w)));
    const staven = emmers.map(e => {
      const w = waarden.get(e.sleutel);
      const h = w > 0 ? Math.max(2, Math.round(w / (grootste || 1) * 44)) : 1;
      const tip = e.tip + (w ? ' – ' + (uren_ ? urenTekst(w * 60) : kmTekst(w)) : '');
      return el('div', {
        klasse: 'ur-staaf' + (e.zacht ? ' ur-weekend' : '') + (e.nu ? ' ur-nu' : '') + (e.dag ? ' ur-klikbaar' : ''), title: tip, 'data-sleutel': e.sleutel,
        onclick: e.dag ? () => { geheugen.datum = gekozenDag(e.dag); invoer(false); (soort === 'uren' ? qe.tijd : qe.klant).focus(); } : null,
      },
      el('span', { klasse: 'ur-swaarde', tekst: emmers.length <= 12 && w ? tekstVan(w) : '' }),
      el('span', { klasse: 'ur-sbalk', style: 'height:' + h + 'px' }),
      el('span', { klasse: 'ur-slabel', tekst: e.label }));
    });
    const titel = uren_ ? t('Uren', 'Hours', 'Stunden') : t('Kilometers', 'Kilometres', 'Kilometer');
    const rechts = uren_ ? t('totaal {u}', 'total {u}', 'gesamt {u}', { u: duur(Math.round(som * 60)) })
      : t('totaal {k}', 'total {k}', 'gesamt {k}', { k: kmTekst(som) });
    d.dagen.replaceChildren(kaartKop(titel, rechts), el('div', { klasse: 'ur-staven' }, staven));
  }

  function openTekenen() {
    const kinderen = [kaartKop(t('Nog te factureren', 'Still to invoice', 'Noch abzurechnen'), t('alle periodes', 'all periods', 'alle Zeiträume'))];
    if (!open.length) kinderen.push(el('div', { klasse: 'muted ur-alles', tekst: t('Alles is gefactureerd.', 'Everything has been invoiced.', 'Alles ist abgerechnet.') }));
    else {
      kinderen.push(el('div', { klasse: 'ur-openlijst' }, open.map(o => el('div', { klasse: 'ur-openregel', 'data-klant': o.KlantID },
        el('span', { klasse: 'ur-opennaam', title: o.Klant, tekst: o.Klant }),
        el('span', { klasse: 'ur-openbedrag', tekst: fmtMoney(o.Bedrag) }),
        knop('ur-openknop', t('Factureren', 'Invoice', 'Abrechnen'), null, () => facturerenOpenen(o.KlantID))))));
    }
    d.open.replaceChildren(...kinderen);
  }

  function knoppen() {
    const r = gefocust();
    const k = d.knop[soort];
    k.bewerk.disabled = k.kopie.disabled = !r;
    k.weg.disabled = !r || num(r.Stand) === 1;
    k.markeer.disabled = !r || num(r.Stand) === 2;
    k.markeer.textContent = r && num(r.Stand) === 1 ? t('Vrijgeven…', 'Release…', 'Freigeben…') : t('Gefactureerd…', 'Invoiced…', 'Abgerechnet…');
  }

  // ---------------------------------------------------------------------------------------
  // Timer

  function verstreken() { return timer ? num(timer.seconden) + Math.floor((Date.now() - timerOntvangen) / 1000) : 0; }
  function klokTekst() {
    const s = Math.max(0, verstreken());
    return Math.floor(s / 3600) + ':' + pad(Math.floor(s / 60) % 60) + ':' + pad(s % 60);
  }
  function klokTekenen() { if (d.klok) d.klok.textContent = klokTekst(); }

  function timerTekenen() {
    d.timer.classList.toggle('ur-loopt', !!timer);
    if (timer) {
      d.klok = el('div', { klasse: 'ur-klok', tekst: klokTekst() });
      d.timerOms = el('input', {
        klasse: 'fld ur-toms', maxlength: 512, value: timer.omschrijving || '', placeholder: t('Waaraan werk je?', 'What are you working on?', 'Woran arbeiten Sie?'),
        onchange: () => omschrijvingWijzigen(), onkeydown: e => { if (e.key === 'Enter') { e.preventDefault(); timerStop(); } },
      });
      const wie = [timer.klant, timer.project].filter(Boolean).join(' · ') || t('geen klant', 'no customer', 'kein Kunde');
      d.timer.replaceChildren(
        kaartKop(t('Timer loopt', 'Timer running', 'Timer läuft'), t('sinds {t}', 'since {t}', 'seit {t}', { t: String(timer.start || '').slice(11, 16) })),
        d.klok, el('div', { klasse: 'ur-twie', tekst: wie }), d.timerOms,
        el('div', { klasse: 'ur-tknoppen' },
          knop('primary ur-stop', '■ ' + t('Stop', 'Stop', 'Stopp'), t('Stoppen en als uur opslaan (F9)', 'Stop and save as hours (F9)', 'Stoppen und als Stunden speichern (F9)'), () => timerStop()),
          knop('ur-weggooien', '✕', t('Timer weggooien zonder op te slaan', 'Discard the timer without saving', 'Timer verwerfen, ohne zu speichern'), () => timerWeg())));
    } else {
      d.klok = null;
      d.timerKlant = el('select', { klasse: 'fld ur-tklant' });
      vulSelect(d.timerKlant, klantOpties(geheugen.klantId), geheugen.klantId);
      d.timerOms = el('input', {
        klasse: 'fld ur-toms', maxlength: 512, placeholder: t('Waaraan ga je werken?', 'What will you work on?', 'Woran werden Sie arbeiten?'),
        onkeydown: e => { if (e.key === 'Enter') { e.preventDefault(); timerStart(); } },
      });
      d.timer.replaceChildren(kaartKop(t('Timer', 'Timer', 'Timer'), 'F9'), d.timerKlant, d.timerOms,
        el('div', { klasse: 'ur-tknoppen' }, knop('primary ur-start', '▶ ' + t('Start', 'Start', 'Start'), t('Timer starten (F9)', 'Start timer (F9)', 'Timer starten (F9)'), () => timerStart())));
    }
  }

  async function timerStart() {
    if (timer) return;
    const klant = d.timerKlant ? d.timerKlant.value : '';
    try {
      const a = await api('uren_timer_start', {
        klantId: idOf(klant), projectId: klant && klant === idTekst(geheugen.klantId) ? idOf(geheugen.projectId) : null,
        medewerkerId: idOf(geheugen.medewerkerId), omschrijving: d.timerOms ? d.timerOms.value : '',
      });
      timer = a || null;
      timerOntvangen = Date.now();
      timerTekenen();
      if (d.timerOms) d.timerOms.focus();
    } catch (e) { toast(foutTekst(e), 5000); }
  }
  async function timerStop() {
    if (!timer) return;
    let a;
    try { a = await api('uren_timer_stop', { opslaan: true, omschrijving: d.timerOms ? d.timerOms.value : '' }); } catch (e) { toast(foutTekst(e), 5000); return; }
    timer = null;
    timerTekenen();
    const uur = a && a.uur;
    if (uur && uur.id) {
      toast(t('{u} opgeslagen', '{u} saved', '{u} gespeichert', { u: urenTekst(uur.minuten) }));
      if (soort !== 'uren') { soort = 'uren'; bewaar('ur.soort', 'uren'); balkTekenen(); }
      anker = '';
      await laad(uur.id);
      grid().scroll.focus();
    } else {
      await laad();
    }
  }
  async function timerWeg() {
    if (!timer) return;
    const ja = await weggooiVraag(t('Timer', 'Timer', 'Timer'), {
      tekst: t('De timer weggooien? De tijd ({k}) wordt niet opgeslagen.', 'Discard the timer? The time ({k}) will not be saved.', 'Den Timer verwerfen? Die Zeit ({k}) wird nicht gespeichert.', { k: klokTekst() }) });
    if (!ja) return;
    try { await api('uren_timer_stop', { opslaan: false, omschrijving: d.timerOms ? d.timerOms.value : '' }); } catch (e) { toast(foutTekst(e), 5000); return; }
    timer = null;
    timerTekenen();
    await laad();
  }
  // True once the description is stored.
  async function omschrijvingWijzigen() {
    if (!timer || !d.timerOms) return false;
    try {
      const a = await api('uren_timer_start', { klantId: idOf(timer.klantId), locatieId: idOf(timer.locatieId), projectId: idOf(timer.projectId),
        medewerkerId: idOf(timer.medewerkerId), omschrijving: d.timerOms.value });
      if (a && timer) timer.omschrijving = a.omschrijving;
      return true;
    } catch (e) { return false; /* the next load shows what the timer holds */ }
  }

  // ---------------------------------------------------------------------------------------
  // Quick entry

  const lbl = (tekst, veld, klasse) => el('label', { klasse: 'ur-veld ' + (klasse || '') }, el('span', { tekst }), veld);

  // The line drawn again from the memory: the typed fields empty, the marks of typing by hand
  // cleared, and the customer step run.
  function invoer(focus) {
    handTarief = false;
    handKm = false;
    locaties = [];
    for (const k of Object.keys(qe)) delete qe[k];
    qe.getekend = geheugen.datum || vandaag();
    qe.datum = datumVeld({ klasse: 'fld ur-qdatum', value: qe.getekend, onchange: () => { geheugen.datum = gekozenDag(qe.datum.value); } });
    qe.klant = el('select', { klasse: 'fld ur-qklant', onchange: () => {
      geheugen.klantId = qe.klant.value;
      vulSelect(qe.project, projectOpties(geheugen.klantId, geheugen.projectId), geheugen.projectId);
      geheugen.projectId = qe.project.value;
      klantStap();
    } });
    vulSelect(qe.klant, klantOpties(geheugen.klantId), geheugen.klantId);
    qe.project = el('select', { klasse: 'fld ur-qproject', onchange: () => { geheugen.projectId = qe.project.value; tariefStap(); } });
    vulSelect(qe.project, projectOpties(geheugen.klantId, geheugen.projectId), geheugen.projectId);
    qe.medewerker = el('select', { klasse: 'fld ur-qmedewerker', onchange: () => {
      geheugen.medewerkerId = qe.medewerker.value; bewaar('ur.medewerker', geheugen.medewerkerId); tariefStap();
    } });
    vulSelect(qe.medewerker, medewerkerOpties(geheugen.medewerkerId), geheugen.medewerkerId);
    const metProject = ietsOpenProject(), metMedewerker = ietsActieveMedewerker();
    const toevoegKnop = el('button', { type: 'submit', klasse: 'btn primary ur-toevoegen', tekst: t('Toevoegen', 'Add', 'Hinzufügen') });
    let velden, hint;
    if (soort === 'uren') {
      qe.tijd = el('input', { klasse: 'fld ur-qtijd', placeholder: '2,5 · 2:30 · 9-12:30', size: 10 });
      qe.oms = el('input', { klasse: 'fld ur-qoms', maxlength: 512 });
      qe.tarief = el('input', { klasse: 'fld ur-qtarief', size: 7, oninput: () => { handTarief = true; } });
      qe.decl = el('input', { type: 'checkbox', klasse: 'ur-qdecl', checked: true });
      velden = [lbl(t('Datum', 'Date', 'Datum'), qe.datum), lbl(t('Tijd', 'Time', 'Zeit'), qe.tijd), lbl(t('Klant', 'Customer', 'Kunde'), qe.klant, 'ur-breed'),
        metProject ? lbl(t('Project', 'Project', 'Projekt'), qe.project) : null,
        metMedewerker ? lbl(t('Medewerker', 'Employee', 'Mitarbeiter'), qe.medewerker) : null,
        lbl(t('Omschrijving', 'Description', 'Beschreibung'), qe.oms, 'ur-breedst'), lbl(t('Tarief', 'Rate', 'Satz'), qe.tarief),
        el('label', { klasse: 'ur-vink' }, qe.decl, el('span', { tekst: t('Declarabel', 'Billable', 'Abrechenbar') })), toevoegKnop];
      hint = t('Ctrl+N: hier beginnen · tijd als 2,5 of 2:30 (duur) of 9-12:30 (van–tot) · Enter: toevoegen',
        'Ctrl+N: start here · time as 2.5 or 2:30 (duration) or 9-12:30 (from–to) · Enter: add',
        'Strg+N: hier beginnen · Zeit als 2,5 oder 2:30 (Dauer) oder 9-12:30 (von–bis) · Enter: hinzufügen');
    } else {
      qe.adres = el('select', { klasse: 'fld ur-qadres', onchange: () => locatieToepassen(locaties.find(l => String(l.id) === qe.adres.value)) });
      qe.van = el('input', { klasse: 'fld ur-qvan', maxlength: 200, value: vertrekAdres() });
      qe.naar = el('input', { klasse: 'fld ur-qnaar', maxlength: 200 });
      qe.retour = el('input', { type: 'checkbox', klasse: 'ur-qretour', checked: true, onchange: () => {
        if (!handKm) locatieToepassen(locaties.find(l => String(l.id) === qe.adres.value), true);
      } });
      qe.km = el('input', { klasse: 'fld ur-qkm', size: 6, oninput: () => { handKm = true; } });
      qe.oms = el('input', { klasse: 'fld ur-qoms', maxlength: 512 });
      qe.tarief = el('input', { klasse: 'fld ur-qtarief', size: 7, oninput: () => { handTarief = true; } });
      qe.zakelijk = el('input', { type: 'checkbox', klasse: 'ur-qzakelijk', checked: true });
      adressenVullen();
      velden = [lbl(t('Datum', 'Date', 'Datum'), qe.datum), lbl(t('Klant', 'Customer', 'Kunde'), qe.klant, 'ur-breed'),
        lbl(t('Adres van de klant', 'Customer address', 'Adresse des Kunden'), qe.adres, 'ur-breed'),
        lbl(t('Van', 'From', 'Von'), qe.van, 'ur-breed'), lbl(t('Naar', 'To', 'Nach'), qe.naar, 'ur-breed'),
        el('label', { klasse: 'ur-vink' }, qe.retour, el('span', { tekst: t('Retour', 'Return', 'Hin und zurück') })),
        lbl('Km', qe.km), lbl(t('Doel', 'Purpose', 'Zweck'), qe.oms, 'ur-breed'),
        metProject ? lbl(t('Project', 'Project', 'Projekt'), qe.project) : null,
        metMedewerker ? lbl(t('Medewerker', 'Employee', 'Mitarbeiter'), qe.medewerker) : null,
        lbl(t('Per km', 'Per km', 'Pro km'), qe.tarief),
        el('label', { klasse: 'ur-vink' }, qe.zakelijk, el('span', { tekst: t('Zakelijk', 'Business', 'Geschäftlich') })), toevoegKnop,
        knop('ur-meer', t('Meer…', 'More…', 'Mehr…'), t('Met kilometerstanden, kenteken en privékilometers', 'With odometer readings, registration and private kilometres', 'Mit Kilometerständen, Kennzeichen und Privatkilometern'), () => meer())];
      hint = t('Kies een klant: het adres en de afstand (enkele reis, × 2 bij retour) komen van de klant · Enter: toevoegen',
        'Choose a customer: the address and distance (one way, × 2 for a return trip) come from the customer · Enter: add',
        'Kunde wählen: Adresse und Entfernung (einfach, × 2 hin und zurück) kommen vom Kunden · Enter: hinzufügen');
    }
    d.snel.replaceChildren(...velden.filter(Boolean));
    d.snel.dataset.soort = soort;
    // Drawn anew from the memory, the line holds nothing typed.
    d.snelWerk.basis();
    d.hintTekst = hint;
    hintZetten('');
    klantStap();
    if (focus) (soort === 'uren' ? qe.tijd : qe.klant).focus();
  }
  // A chosen date, or '' for today's (an emptied field is today as well).
  function gekozenDag(iso) { return iso && iso !== vandaag() ? iso : ''; }
  // The date the line stands for now: the field's, or '' for today while the field still
  // shows the today it was drawn with.
  function invoerDag() {
    const v = qe.datum.value;
    return !geheugen.datum && v === qe.getekend ? '' : gekozenDag(v);
  }
  // A line drawn before midnight shows the new day once the user comes back to it.
  function vandaagBijwerken() {
    if (!qe.datum || geheugen.datum || qe.datum.value !== qe.getekend || qe.getekend === vandaag()) return;
    qe.getekend = vandaag();
    qe.datum.value = qe.getekend;
  }
  function hintZetten(fout) {
    d.hint.textContent = fout || d.hintTekst || '';
    d.hint.classList.toggle('err', !!fout);
  }
  function adressenVullen() {
    if (!qe.adres) return;
    if (locaties.length) vulSelect(qe.adres, locaties.map(l => [String(l.id), locatieTekst(l)]), '');
    else vulSelect(qe.adres, [['', t('— geen adres —', '— no address —', '— keine Adresse —')]], '');
    qe.adres.disabled = !locaties.length;
  }
  function locatieToepassen(l) {
    if (!l || !qe.naar) return;
    qe.naar.value = l.adres || '';
    if (!handKm && num(l.afstand) > 0) qe.km.value = getal(num(l.afstand) * (qe.retour.checked ? 2 : 1), 1);
  }
  async function klantStap() {
    if (soort === 'ritten') {
      const nr = ++klantNr;
      const klant = idOf(geheugen.klantId);
      let l = [];
      if (klant) { try { l = (await api('uren_klant', { klantId: klant })).locaties || []; } catch (e) { l = []; } }
      if (nr !== klantNr || soort !== 'ritten' || !qe.adres) return;
      locaties = l;
      adressenVullen();
      if (locaties.length) locatieToepassen(locaties[0]);
    }
    tariefStap();
  }
  async function tariefStap() {
    if (handTarief || !keuzes) return;
    const nr = ++tariefNr;
    let a;
    try { a = await api('uren_tarief', { klantId: idOf(geheugen.klantId), projectId: idOf(geheugen.projectId), medewerkerId: idOf(geheugen.medewerkerId) }); } catch (e) { return; }
    if (handTarief || nr !== tariefNr || !qe.tarief || !a) return;
    qe.tarief.value = soort === 'uren' ? getal(a.uur, 2) : getal(a.km, 4);
    qe.tarief.title = bronTekst(soort === 'uren' ? a.uurBron : a.kmBron);
  }

  // True once the line is added, false when refused.
  async function toevoegen() {
    const onjuist = veldenNazien(d.snel);
    if (onjuist) { hintZetten(onjuist); return false; }
    const dag = invoerDag();
    const datum = dag || vandaag();
    const gedeeld = { datum, klantId: idOf(qe.klant.value), projectId: idOf(qe.project.value), medewerkerId: idOf(qe.medewerker.value), omschrijving: qe.oms.value };
    const tarief = lees(qe.tarief.value);
    let cmd, args;
    if (soort === 'uren') {
      const tijd = leesTijd(qe.tijd.value);
      if (tijd.leeg || tijd.fout) {
        hintZetten(tijd.fout || t('Vul een tijd in.', 'Enter a time.', 'Geben Sie eine Zeit ein.'));
        qe.tijd.focus();
        return false;
      }
      cmd = 'uur_opslaan';
      args = Object.assign(gedeeld, tijd, { tarief: tarief ?? 0, declarabel: qe.decl.checked });
    } else {
      const km = lees(qe.km.value);
      if (km === null || km <= 0) { hintZetten(t('Vul de kilometers in.', 'Enter the kilometres.', 'Geben Sie die Kilometer ein.')); qe.km.focus(); return false; }
      cmd = 'rit_opslaan';
      args = Object.assign(gedeeld, { locatieId: idOf(qe.adres.value), van: qe.van.value, naar: qe.naar.value, retour: qe.retour.checked,
        kilometers: km, kmTarief: tarief ?? 0, zakelijk: qe.zakelijk.checked });
    }
    let a;
    try { a = await api(cmd, args); } catch (e) { hintZetten(foutTekst(e)); return false; }
    geheugen.datum = dag;
    if (!binnen(datum)) anker = datum;
    if (status === 'gefactureerd' || status === 'niet') { status = 'alle'; bewaar('ur.status', status); }
    toast(soort === 'uren' ? t('Uur toegevoegd', 'Hours added', 'Stunden hinzugefügt') : t('Rit toegevoegd', 'Trip added', 'Fahrt hinzugefügt'));
    await laad(a && a.id);
    invoer(true);
    return true;
  }

  function meer() {
    const km = lees(qe.km.value), tarief = lees(qe.tarief.value);
    invoerDialoog('rit', null, {
      Dag: invoerDag(), KlantID: idOf(qe.klant.value), LocatieID: idOf(qe.adres.value), VanAdres: qe.van.value, NaarAdres: qe.naar.value,
      IsRetour: qe.retour.checked ? 1 : 0, Kilometers: km === null ? '' : km, Omschrijving: qe.oms.value, ProjectID: idOf(qe.project.value),
      MedewerkerID: idOf(qe.medewerker.value), KmTarief: tarief === null ? null : tarief, IsZakelijk: qe.zakelijk.checked ? 1 : 0, IsDeclarabel: 1,
    });
  }

  // ---------------------------------------------------------------------------------------
  // Rows: edit, copy, delete, mark

  function rijNaam(r) {
    return fmtDate(r.Datum || isoNaarDag(r.Dag)) + ' · ' + (soort === 'uren' ? r.Duur : kmTekst(r.Kilometers)) + (r.Klant ? ' · ' + r.Klant : '');
  }
  function bewerk(r) {
    if (!r) return;
    invoerDialoog(soort === 'uren' ? 'uur' : 'rit', r, null);
  }
  function kopie(r) {
    if (!r) return;
    const v = Object.assign({}, r, { ID: null, Dag: '', Datum: null, Stand: 0, Factuur: '', IsGefactureerd: 0, CardsHandle: null });
    invoerDialoog(soort === 'uren' ? 'uur' : 'rit', null, v);
  }
  async function verwijder(r) {
    if (!r) return;
    if (num(r.Stand) === 1) {
      toast(t('Al gefactureerd: haal hem eerst van de factuur.', 'Already invoiced: remove it from the invoice first.', 'Bereits abgerechnet: entfernen Sie ihn zuerst aus der Rechnung.'), 4000);
      return;
    }
    const ja = await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('“{n}” verwijderen?', 'Delete “{n}”?', '„{n}“ löschen?', { n: rijNaam(r) }), ja: t('Verwijderen', 'Delete', 'Löschen') });
    if (!ja) return;
    try { await api('uren_verwijderen', { soort, ids: [Number(r.ID)] }); } catch (e) { toast(foutTekst(e), 5000); return; }
    toast(t('Verwijderd', 'Deleted', 'Gelöscht'));
    await laad();
    grid().scroll.focus();
  }
  async function markeer(r) {
    if (!r || num(r.Stand) === 2) return;
    const vrij = num(r.Stand) === 1;
    let ja;
    if (vrij) {
      const f = r.Factuur ? t('Factuur {f} zelf verandert niet.', 'Invoice {f} itself does not change.', 'Rechnung {f} selbst ändert sich nicht.', { f: r.Factuur }) : '';
      ja = await bevestig(t('“{n}” weer vrijgeven? Hij staat dan weer bij “te factureren”. {f}', 'Release “{n}”? It will be listed under “to invoice” again. {f}',
        '„{n}“ wieder freigeben? Er steht dann wieder bei „abzurechnen“. {f}', { n: rijNaam(r), f }).trim(), { ja: t('Vrijgeven', 'Release', 'Freigeben') });
    } else {
      ja = await bevestig(t('“{n}” als gefactureerd markeren, zonder factuur in VELDORIX ZEV (bijvoorbeeld al met de hand gefactureerd)?',
        'Mark “{n}” as invoiced, without an invoice in VELDORIX ZEV (for example already invoiced by hand)?',
        '„{n}“ als abgerechnet markieren, ohne Rechnung in VELDORIX ZEV (z. B. bereits von Hand abgerechnet)?', { n: rijNaam(r) }), { ja: t('Markeren', 'Mark', 'Markieren') });
    }
    if (!ja) return;
    try { await api('uren_markeren', { soort, ids: [Number(r.ID)], gefactureerd: !vrij }); } catch (e) { toast(foutTekst(e), 5000); return; }
    await laad();
  }

  // ---------------------------------------------------------------------------------------
  // PDF overview

  function pdfHtml() {
    const rijen = grid().view.slice();
    const ritten_ = soort === 'ritten';
    const titel = ritten_ ? t('Rittenregistratie', 'Mileage log', 'Fahrtenbuch') : t('Urenoverzicht', 'Hours overview', 'Stundenübersicht');
    const zonder = t('Zonder klant', 'No customer', 'Ohne Kunde');
    const groepen = new Map();
    for (const r of rijen) {
      const k = r.Klant ? String(r.Klant) : '';
      if (!groepen.has(k)) groepen.set(k, []);
      groepen.get(k).push(r);
    }
    // Customers by name; the rows without a customer last.
    const namen = [...groepen.keys()].sort((a, b) => (!a ? 1 : !b ? -1 : collator.compare(a, b)));
    const i = s => html`<i>${s}</i>`;
    const bedragVan = r => (num(r.IsDeclarabel) ? fmtMoney(r.Bedrag) : '');
    const kop = ritten_
      ? [t('Datum', 'Date', 'Datum'), t('Van', 'From', 'Von'), t('Naar', 'To', 'Nach'), t('Doel', 'Purpose', 'Zweck'), t('Begin', 'Start', 'Anfang'),
        t('Eind', 'End', 'Ende'), t('Zakelijk', 'Business', 'Geschäftl.'), t('Privé', 'Private', 'Privat'), t('Bedrag', 'Amount', 'Betrag')]
      : [t('Datum', 'Date', 'Datum'), t('Tijd', 'Time', 'Zeit'), t('Omschrijving', 'Description', 'Beschreibung'), t('Project', 'Project', 'Projekt'),
        t('Uren', 'Hours', 'Stunden'), t('Tarief', 'Rate', 'Satz'), t('Bedrag', 'Amount', 'Betrag')];
    const rechts = ritten_ ? new Set([4, 5, 6, 7, 8]) : new Set([4, 5, 6]);
    const cel = (v, j) => html`<td class="${rechts.has(j) ? 'n' : null}">${v}</td>`;
    const regelsVan = r => (ritten_
      ? [isoDagTekst(r.Dag), r.VanAdres || '', html`${r.NaarAdres || ''}${num(r.IsRetour) ? html` ${i(t('(retour)', '(return)', '(hin und zurück)'))}` : ''}`,
        r.Omschrijving || '', r.BeginStand ?? '', r.EindStand ?? '', aantalFmt(num(r.ZakelijkeKm)), aantalFmt(num(r.Kilometers) - num(r.ZakelijkeKm)), bedragVan(r)]
      : [isoDagTekst(r.Dag), r.Begin && r.Eind ? r.Begin + '–' + r.Eind : '',
        html`${r.Omschrijving || ''}${r.Medewerker ? html` ${i('(' + r.Medewerker + ')')}` : ''}`, r.Project || '', r.Duur,
        fmtMoney(r.Tarief), num(r.IsDeclarabel) ? fmtMoney(r.Bedrag) : i(t('n.v.t.', 'n/a', 'k. A.'))]);
    const totaalVan = (label, lijst) => {
      const geld = lijst.reduce((s, r) => s + (num(r.IsDeclarabel) ? num(r.Bedrag) : 0), 0);
      const leeg = n => Array(n).fill('');
      if (ritten_) {
        const zak = lijst.reduce((s, r) => s + num(r.ZakelijkeKm), 0), km = lijst.reduce((s, r) => s + num(r.Kilometers), 0);
        return [label, ...leeg(5), aantalFmt(zak), aantalFmt(km - zak), fmtMoney(geld)];
      }
      return [label, ...leeg(3), duur(lijst.reduce((s, r) => s + num(r.Minuten), 0)), '', fmtMoney(geld)];
    };
    const totaalRij = (cellen, klasse) => html`<tr class="${klasse}">${cellen.map((v, j) => (j === 0 ? html`<td colspan="${ritten_ ? 6 : 4}">${v}</td>` : j <= (ritten_ ? 5 : 3) ? '' : cel(v, j)))}</tr>`;
    const lichaam = [];
    for (const naam of namen) {
      const lijst = groepen.get(naam).sort((a, b) => (String(a.Dag) < String(b.Dag) ? -1 : String(a.Dag) > String(b.Dag) ? 1 : String(a.Begin || '') < String(b.Begin || '') ? -1 : String(a.Begin || '') > String(b.Begin || '') ? 1 : 0));
      const gnaam = naam || zonder;
      lichaam.push(html`<tr class="g"><td colspan="${kop.length}">${gnaam}</td></tr>`);
      for (const r of lijst) lichaam.push(html`<tr>${regelsVan(r).map(cel)}</tr>`);
      lichaam.push(totaalRij(totaalVan(t('Totaal {k}', 'Total {k}', 'Summe {k}', { k: gnaam }), lijst), 't'));
    }
    if (namen.length > 1) lichaam.push(totaalRij(totaalVan(t('Totaal', 'Total', 'Summe'), rijen), 't eind'));
    const opt = sel => (sel.value && !sel.hidden && sel.selectedOptions[0] ? sel.selectedOptions[0].textContent : null);
    const statusNaamTekst = { alle: t('Alle', 'All', 'Alle'), open: t('Te factureren', 'To invoice', 'Abzurechnen'),
      gefactureerd: t('Gefactureerd', 'Invoiced', 'Abgerechnet'), niet: t('Niet declarabel', 'Not billable', 'Nicht abrechenbar') }[status];
    const filters = [statusNaamTekst, opt(d.fKlant), opt(d.fProject), opt(d.fMedewerker)].filter(Boolean).join(' · ');
    const nu = new Date();
    const gedrukt = t('afgedrukt {d}', 'printed {d}', 'gedruckt {d}', { d: pad(nu.getDate()) + '-' + pad(nu.getMonth() + 1) + '-' + nu.getFullYear() });
    const pagina = t('Pagina', 'Page', 'Seite'), van = t('van', 'of', 'von');
    // The page-number text goes into a CSS string: only letters of our own texts, quoted.
    const css = `@page{size:A4 ${ritten_ ? 'landscape' : 'portrait'};margin:14mm;@bottom-right{content:"${pagina} " counter(page) " ${van} " counter(pages);font:6.5pt "Segoe UI",sans-serif;color:#666}}
body{font:8.5pt "Segoe UI","DejaVu Sans",sans-serif;color:#111;margin:0}h1{font-size:15pt;margin:0 0 2pt}.sub{color:#555;margin-bottom:8pt}
table{width:100%;border-collapse:collapse}th{font-size:7.5pt;color:#777;font-weight:normal;text-align:left;border-bottom:1px solid #bbb;padding:2pt 4pt}
td{padding:2pt 4pt;border-bottom:1px solid #eee;vertical-align:top}tr{break-inside:avoid;page-break-inside:avoid}.n{text-align:right;white-space:nowrap}
th.n{text-align:right}tr.g td{font-weight:600;font-size:9.5pt;padding-top:8pt;border-bottom:1px solid #bbb}tr.t td{font-weight:600;border-bottom:1px solid #999}
tr.eind td{border-top:2px solid #333;font-size:9.5pt}thead{display:table-header-group}`;
    const naam = titel + ' ' + periodeNaam();
    return {
      naam,
      ritten: ritten_,
      html: '<!DOCTYPE html>' + html`<html lang="${TAAL}"><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'"><title>${naam}</title><style>${veilig(css)}</style></head><body><h1>${titel}</h1><div class="sub">${periodeNaam() + ' · ' + filters + ' · ' + gedrukt}</div><table><thead><tr>${kop.map((k, j) => html`<th class="${rechts.has(j) ? 'n' : null}">${k}</th>`)}</tr></thead><tbody>${lichaam}</tbody></table></body></html>`,
    };
  }
  async function pdf() {
    if (!invoke || pdfBezig) return;
    if (!grid().view.length) { toast(t('Er staat niets in de lijst.', 'The list is empty.', 'Die Liste ist leer.')); return; }
    const p = pdfHtml();
    pdfBezig = true;
    d.pdf.disabled = true;
    try {
      await invoke('agenda_pdf', { html: p.html, naam: p.naam + '.pdf', liggend: p.ritten, opslaan: false, taal: TAAL });
    } catch (e) {
      showError(e);
    } finally {
      pdfBezig = false;
      d.pdf.disabled = false;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Keys

  function toets(e) {
    if (!zichtbaar() || dialoogOpen()) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const k = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    const inVeld = /^(INPUT|SELECT|TEXTAREA)$/.test((e.target && e.target.tagName) || '');
    const doe = f => { e.preventDefault(); f(); };
    if (ctrl && !e.altKey && k === 'f') return doe(() => { d.zoek[soort].focus(); d.zoek[soort].select(); });
    if (ctrl && !e.altKey && k === 'n') return doe(() => (soort === 'uren' ? qe.tijd : qe.klant).focus());
    if (ctrl && !e.altKey && k === 'p') return doe(() => pdf());
    if (e.key === 'Insert') return doe(() => invoerDialoog(soort === 'uren' ? 'uur' : 'rit', null, null));
    if (e.key === 'F9') return doe(() => (timer ? timerStop() : timerStart()));
    if (e.altKey && !ctrl && e.key === 'ArrowLeft') return doe(() => schuif(-1));
    if (e.altKey && !ctrl && e.key === 'ArrowRight') return doe(() => schuif(1));
    if (e.altKey && !ctrl && k === 'u') return doe(() => zetSoort('uren'));
    if (e.altKey && !ctrl && k === 'r') return doe(() => zetSoort('ritten'));
    if ((e.key === 'F2' || e.key === 'F7') && !inVeld) return doe(() => bewerk(gefocust()));
    if (e.key === 'Delete' && e.target === grid().scroll) return doe(() => verwijder(gefocust()));
    if (e.key === 'Escape') closeChooser();
    return undefined;
  }
  function dialoogOpen() { return !!(open3.invoer || open3.factureren || open3.instellingen); }

  // ---------------------------------------------------------------------------------------
  // Entry dialog (ui/ureninvoer.js), with what of this screen it uses

  function invoerDialoog(wat, rij, voorbeeld) {
    return UrenInvoer.open(wat, rij, voorbeeld, {
      open3, keuzes: () => keuzes, keuzesHalen, geheugen, num, idOf, idTekst, lees, leesTijd, getal, duur, knop, vulSelect,
      klantOpties, projectOpties, medewerkerOpties, ietsActieveMedewerker, locatieTekst, vertrekAdres, bronTekst, zichtbaar, grid,
      opgeslagen: invoerOpgeslagen,
    });
  }
  // A saved entry is shown in the list: of its kind, in a period that holds its date.
  async function invoerOpgeslagen(w) {
    if (w.soort !== soort) zetSoort(w.soort);
    if (!binnen(w.datum)) anker = w.datum;
    if (w.soort === 'ritten') keuzes = null;
    toast(t('Opgeslagen', 'Saved', 'Gespeichert'));
    await laad(w.id);
  }

  // ---------------------------------------------------------------------------------------
  // Invoicing dialog

  function facturerenVanBalk() {
    const r = gefocust();
    if (r && idOf(r.KlantID) && num(r.Stand) === 0) facturerenOpenen(r.KlantID);
    else facturerenOpenen(filter.klant || null);
  }
  // One table of the invoicing dialog (hours or trips) with a tick per row and one for all;
  // `st.uit` holds the rows ticked off.
  const factuurSleutel = (s, id) => s + ':' + id;
  function factuurTabel(st, tekenen, titel, s, rijen, kop, cellen) {
    const alle = el('input', { type: 'checkbox', klasse: 'ur-falle', onchange: () => {
      for (const r of rijen) { if (alle.checked) st.uit.delete(factuurSleutel(s, r.ID)); else st.uit.add(factuurSleutel(s, r.ID)); }
      tekenen();
    } });
    alle.checked = rijen.every(r => !st.uit.has(factuurSleutel(s, r.ID)));
    return el('div', { klasse: 'ur-ftabel' }, el('h4', { tekst: titel }), el('table', { klasse: 'ur-tabel', 'data-soort': s },
      el('thead', {}, el('tr', {}, el('th', {}, alle), kop.map(([k, n]) => el('th', { klasse: n ? 'num' : null, tekst: k })))),
      el('tbody', {}, rijen.map(r => {
        const aan = !st.uit.has(factuurSleutel(s, r.ID));
        const v = el('input', { type: 'checkbox', checked: aan, onchange: () => { if (v.checked) st.uit.delete(factuurSleutel(s, r.ID)); else st.uit.add(factuurSleutel(s, r.ID)); tekenen(); } });
        return el('tr', { klasse: aan ? null : 'ur-uit', 'data-id': r.ID }, el('td', {}, v), cellen(r).map(([c, n]) => el('td', { klasse: n ? 'num' : null }, c)));
      }))));
  }
  async function facturerenOpenen(klantId) {
    if (open3.factureren) return;
    if (!geladen) await laad();
    if (!open.length) {
      toast(t('Er is niets te factureren: geen declarabele uren of ritten met een klant die nog open staan.',
        'There is nothing to invoice: no open billable hours or trips with a customer.',
        'Es gibt nichts abzurechnen: keine offenen abrechenbaren Stunden oder Fahrten mit Kunde.'), 5000);
      return;
    }
    const st = { klant: String(open.some(o => idTekst(o.KlantID) === idTekst(klantId)) ? idTekst(klantId) : open[0].KlantID),
      groeperen: (keuzes && keuzes.config && keuzes.config.groeperen) || 'regel', uren: [], ritten: [], naam: '', uit: new Set(), bezig: true, nr: 0 };
    open3.factureren = st;
    const klantSel = el('select', { klasse: 'fld ur-fklantkeuze', onchange: () => { st.klant = klantSel.value; halen(); } });
    vulSelect(klantSel, open.map(o => [String(o.KlantID), o.Klant + ' – ' + fmtMoney(o.Bedrag)]), st.klant);
    const GROEPEN = [['regel', t('Per uur of rit', 'Per entry', 'Je Eintrag')], ['dag', t('Per dag', 'Per day', 'Pro Tag')],
      ['project', t('Per project', 'Per project', 'Pro Projekt')], ['totaal', t('Eén totaal', 'One total', 'Eine Summe')]];
    const groepKnoppen = el('div', { klasse: 'ur-segs ur-groeperen' }, GROEPEN.map(([k, tx]) => el('button', { type: 'button', klasse: 'ur-seg', 'data-groep': k, tekst: tx,
      onclick: () => { st.groeperen = k; groepTekenen(); } })));
    const groepTekenen = () => groepKnoppen.querySelectorAll('button').forEach(b => b.classList.toggle('actief', b.dataset.groep === st.groeperen));
    groepTekenen();
    const lijf = el('div', { klasse: 'ur-flijf' });
    const samen = el('div', { klasse: 'ur-fsamen' });
    const inhoud = el('div', { klasse: 'ur-fvorm' },
      el('div', { klasse: 'dlg-sub', tekst: t('Er komt een nieuwe factuur met deze regels; die opent om na te kijken. Annuleren daar maakt de uren weer vrij.',
        'A new invoice with these lines is created and opened for review. Cancelling it there releases the hours again.',
        'Es wird eine neue Rechnung mit diesen Zeilen erstellt und zur Prüfung geöffnet. Abbrechen dort gibt die Stunden wieder frei.') }),
      el('div', { klasse: 'frow' }, el('label', { klasse: 'fld' }, el('span', { tekst: t('Klant', 'Customer', 'Kunde') }), klantSel),
        el('div', { klasse: 'fld' }, el('span', { tekst: t('Regels op de factuur', 'Lines on the invoice', 'Zeilen auf der Rechnung') }), groepKnoppen)),
      lijf, samen);
    const gekozen = () => ({ uren: st.uren.filter(r => !st.uit.has(factuurSleutel('u', r.ID))), ritten: st.ritten.filter(r => !st.uit.has(factuurSleutel('r', r.ID))) });
    const tabel = (titel, s, rijen, kop, cellen) => factuurTabel(st, tekenen, titel, s, rijen, kop, cellen);
    function tekenen() {
      if (st.bezig) {
        lijf.replaceChildren(el('div', { klasse: 'ur-ophalen' }, el('span', { klasse: 'spin' }), ' ' + t('Ophalen…', 'Loading…', 'Wird geladen…')));
      } else if (!st.uren.length && !st.ritten.length) {
        lijf.replaceChildren(el('div', { klasse: 'muted', tekst: t('Voor deze klant staat niets meer open.', 'Nothing is open for this customer anymore.', 'Für diesen Kunden ist nichts mehr offen.') }));
      } else {
        const delen = [];
        if (st.uren.length) {
          delen.push(tabel(t('Uren', 'Hours', 'Stunden'), 'u', st.uren,
            [[t('Datum', 'Date', 'Datum')], [t('Omschrijving', 'Description', 'Beschreibung')], [t('Project', 'Project', 'Projekt')],
              [t('Uren', 'Hours', 'Stunden'), 1], [t('Tarief', 'Rate', 'Satz'), 1], [t('Bedrag', 'Amount', 'Betrag'), 1]],
            r => [[isoDagTekst(r.Dag)], [el('span', {}, r.Omschrijving || '', r.Medewerker ? el('span', { klasse: 'muted', tekst: ' · ' + r.Medewerker }) : null)],
              [r.Project || ''], [duur(r.Minuten), 1], [fmtMoney(r.Tarief), 1], [fmtMoney(r.Bedrag), 1]]));
        }
        if (st.ritten.length) {
          delen.push(tabel(t('Ritten', 'Trips', 'Fahrten'), 'r', st.ritten,
            [[t('Datum', 'Date', 'Datum')], [t('Rit', 'Trip', 'Fahrt')], [t('Project', 'Project', 'Projekt')], ['Km', 1],
              [t('Per km', 'Per km', 'Pro km'), 1], [t('Bedrag', 'Amount', 'Betrag'), 1]],
            r => {
              const route = r.VanAdres && r.NaarAdres ? r.VanAdres + ' → ' + r.NaarAdres : (r.NaarAdres || '');
              return [[isoDagTekst(r.Dag)], [[route, r.Omschrijving].filter(Boolean).join(' – ')], [r.Project || ''],
                [aantalFmt(num(r.ZakelijkeKm)), 1], [fmtMoney(r.KmTarief), 1], [fmtMoney(r.Bedrag), 1]];
            }));
        }
        lijf.replaceChildren(...delen);
      }
      const g = gekozen();
      const n = g.uren.length + g.ritten.length;
      const min = g.uren.reduce((s, r) => s + num(r.Minuten), 0), km = g.ritten.reduce((s, r) => s + num(r.ZakelijkeKm), 0);
      const bedrag = [...g.uren, ...g.ritten].reduce((s, r) => s + num(r.Bedrag), 0);
      samen.replaceChildren(el('span', { klasse: 'ur-fteller', tekst: t('{n} gekozen', '{n} selected', '{n} gewählt', { n }) + (min ? ' · ' + urenTekst(min) : '') + (km ? ' · ' + kmTekst(km) : '') }),
        el('span', { klasse: 'ur-vul' }), el('b', { klasse: 'ur-fbedrag', tekst: t('{b} excl. btw', '{b} excl. VAT', '{b} netto', { b: fmtMoney(bedrag) }) }));
      const maak = dlg && dlg.voet.querySelector('.ur-maak');
      if (maak) maak.disabled = st.bezig || !n;
    }
    async function halen() {
      const nr = ++st.nr;
      st.bezig = true;
      st.uit = new Set();
      tekenen();
      let a;
      try { a = await api('uren_open', { klantId: Number(st.klant) }); } catch (e) {
        if (nr !== st.nr || open3.factureren !== st) return;
        toast(foutTekst(e), 5000);
        dlg.sluit(undefined);
        return;
      }
      if (nr !== st.nr || open3.factureren !== st) return;
      st.naam = a.klant || '';
      st.uren = toObjects(a.uren);
      st.ritten = toObjects(a.ritten);
      st.bezig = false;
      tekenen();
    }
    const dlg = Dialoog.open({
      titel: t('Uren en ritten factureren', 'Invoice hours and trips', 'Stunden und Fahrten abrechnen'), inhoud, klasse: 'ur-dlg ur-factdlg',
      // A choice of what to invoice at once holds no work; what is typed in it is the frame's.
      werk: false,
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Factuur maken', 'Create invoice', 'Rechnung erstellen'), standaard: true, klasse: 'ur-maak', actie: () => {
          const g = gekozen();
          if (st.bezig || !g.uren.length && !g.ritten.length) return false;
          return { naam: st.naam, args: { klantId: Number(st.klant), uren: g.uren.map(r => Number(r.ID)), ritten: g.ritten.map(r => Number(r.ID)), groeperen: st.groeperen } };
        } },
      ],
      bijSluiten: w => {
        open3.factureren = null;
        if (w && w.args && window.Factuur && typeof Factuur.uitUren === 'function') {
          Promise.resolve(Factuur.uitUren(w.naam, w.args)).then(() => laad(), () => laad());
        } else if (zichtbaar()) grid().scroll.focus();
      },
    });
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    st.dlg = dlg;
    halen();
  }

  // ---------------------------------------------------------------------------------------
  // Settings dialog (ui/ureninstellingen.js), with what of this screen it uses

  function instellingenOpenen(kies) {
    return UrenInstellingen.open(kies, {
      open3, keuzes: () => keuzes, keuzesHalen, lees, getal, num, idOf, idTekst, foutTekst, knop, vulSelect, klantOpties,
      laad, zichtbaar, grid,
    });
  }

  opbouwen();

  const klaar = f => schermKlaarVoor('uren', f);
  return {
    getoond, laad: klaar(laad), zichtbaar, toets, dialoogOpen,
    // The pure readers and the period names, for the page's own checks.
    lees, leesTijd, periodeNaam, grenzen, getal, urenTekst, kmTekst,
    invoerDialoog: klaar(invoerDialoog), facturerenOpenen: klaar(facturerenOpenen), instellingenOpenen: klaar(instellingenOpenen), pdfHtml: klaar(pdfHtml),
    grid: klaar(s => grids[s || soort]),
  };
})();
window.Uren = Uren;
