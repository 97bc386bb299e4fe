// The dashboard tab: the tiles with the key figures, the monthly turnover chart, the
// outstanding amount per customer and the list of all documents with its filter buttons.
// Everything comes from one request (`dashboard`); only the reply to the newest request is
// drawn. Besides its own screen it offers `toon` (a tab of the main window, the customers
// screen for an unknown name) and `naarKlant` (the customers screen on one customer).
//
// Every value from the data (names, references, tooltips, chart labels) enters the page as
// text (el(), textContent) or through the html template, never as markup of its own.
//
// Uses the shell's api, t, html, zetHtml, el, toast, showError, Grid, fmtMoney, fmtHeleEuros,
// intFmt, MAANDNAMEN, toonTab, schermTab, wijzigingenVolgen, bedrijvenGeteld, statusNaam,
// soortNaam, statusClass and the document events "veldorix", "modules" and "factuur-dicht".
'use strict';

const Dashboard = (() => {
  const SCHERMTABS = ['dashboard', 'agenda', 'producten', 'instellingen', 'offertes', 'concepten', 'ingepland',
    'orders', 'rapportages', 'uitgaven', 'peppol', 'projecten', 'uren', 'bank', 'woo'];
  // The screens reloaded by `start` when one of them is shown, in this order.
  const HERLAADBAAR = ['agenda', 'producten', 'rapportages', 'offertes', 'concepten', 'ingepland', 'orders',
    'uitgaven', 'peppol', 'projecten', 'uren', 'bank', 'woo'];
  const SOORTEN_DIE_HERLADEN = new Set(['factuur', 'klant', 'uitgave', 'bank', 'peppolinbox']);
  const ALLE_JAREN_FILTERS = new Set(['openstaand', 'vervallen', 'betaallink', 'peppolmislukt']);
  // Shown only with a counter above 0 or when chosen.
  const ALLEEN_MET_TELLER = new Set(['concepten', 'orders', 'nietinbaar', 'credit', 'betaallink', 'peppolmislukt']);
  const FILTERS = [
    ['alles', () => t('Alles', 'All', 'Alle')],
    ['facturen', () => t('Facturen', 'Invoices', 'Rechnungen')],
    ['offertes', () => t('Offertes', 'Quotes', 'Angebote')],
    ['credit', () => t('Gecrediteerd', 'Credited', 'Gutgeschrieben')],
    ['openstaand', () => t('Openstaand', 'Outstanding', 'Offen')],
    ['vervallen', () => t('Vervallen', 'Overdue', 'Überfällig')],
    ['concepten', () => t('Concepten', 'Drafts', 'Entwürfe')],
    ['orders', () => t('Orderbevestigingen', 'Order confirmations', 'Auftragsbestätigungen')],
    ['nietinbaar', () => t('Niet inbaar', 'Uncollectible', 'Uneinbringlich')],
    ['betaallink', () => t('Betaallink open', 'Payment link open', 'Zahlungslink offen')],
    ['peppolmislukt', () => t('PEPPOL mislukt', 'PEPPOL failed', 'PEPPOL fehlgeschlagen')],
  ];
  // Short month names of the chart: January too is the first letters of its name.
  const MAAND_KORT = {
    nl: ['jan', 'feb', 'mrt', 'apr', 'mei', 'jun', 'jul', 'aug', 'sep', 'okt', 'nov', 'dec'],
    en: ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'],
    de: ['Jan', 'Feb', 'Mär', 'Apr', 'Mai', 'Jun', 'Jul', 'Aug', 'Sep', 'Okt', 'Nov', 'Dez'],
  }[TAAL] || MAANDNAMEN.map(m => m.slice(0, 3));
  const GELDKOLOMMEN = ['TotaalBedragExclBTW', 'TotaalBtwBedrag', 'TotaalBedragInclBTW', 'OpenstaandBedrag'];

  let scherm = null;        // the tab's <main>
  let grid = null;
  let data = null;          // the last reply, with periodeNaam
  let vraagNr = 0;
  let alsTabel = false;
  let opgestart = false;
  let weergave = null;      // period|filter|company of the list shown
  let periode = lees('dash.periode', 'jaar');
  let filter = filterGeldig(lees('dash.filter', 'alles'));
  let bedrijf = bedrijfLezen();

  function lees(k, standaard) {
    let v = null;
    try { v = localStorage.getItem(k); } catch (e) { v = null; }
    return v === null || v === '' ? standaard : v;
  }
  function bewaar(k, v) { try { localStorage.setItem(k, String(v)); } catch (e) { /* no storage */ } }
  function filterGeldig(f) { return FILTERS.some(x => x[0] === f) ? f : 'alles'; }
  function bedrijfLezen() {
    const n = Number(lees('dash.bedrijf', '-1'));
    return Number.isInteger(n) ? n : -1;
  }
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const num = v => Number(v) || 0;
  const facturenTekst = n => intFmt(n) + ' ' + (Number(n) === 1 ? t('factuur', 'invoice', 'Rechnung') : t('facturen', 'invoices', 'Rechnungen'));
  const isoDag = (j, m, d) => j + '-' + pad(m) + '-' + pad(d);   // m from 1
  const laatsteDag = (j, m) => new Date(j, m, 0).getDate();       // m from 1
  // "YYYY-MM-DD…" as dd-mm-yyyy; else empty.
  function oudsteTekst(v) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(v || ''));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : '';
  }
  const module = k => !(window.Modules && typeof Modules.aan === 'function') || Modules.aan(k);
  const magZien = k => !(window.Gebruikers && typeof Gebruikers.mag === 'function') || Gebruikers.mag(k, 1);
  const beschikbaar = k => module(k) && magZien(k);
  const offertesBeschikbaar = () => beschikbaar('offertes');

  // ---------------------------------------------------------------------------------------
  // Periods

  // {van, tot, naam, grafiekjaar} of a period choice, from the workstation's local date.
  function grenzen(p) {
    const nu = new Date();
    const j = nu.getFullYear(), m = nu.getMonth() + 1;
    const ditJaar = t('dit jaar', 'this year', 'dieses Jahr');
    if (p === 'maand') return { van: isoDag(j, m, 1), tot: isoDag(j, m, laatsteDag(j, m)), naam: t('deze maand', 'this month', 'diesen Monat'), grafiekjaar: null };
    if (p === 'vorigemaand') {
      const vj = m === 1 ? j - 1 : j, vm = m === 1 ? 12 : m - 1;
      return { van: isoDag(vj, vm, 1), tot: isoDag(vj, vm, laatsteDag(vj, vm)), naam: t('vorige maand', 'last month', 'letzten Monat'), grafiekjaar: null };
    }
    if (p === '12m') {
      const b = new Date(j, m - 1 - 11, 1);
      return { van: isoDag(b.getFullYear(), b.getMonth() + 1, 1), tot: isoDag(j, m, laatsteDag(j, m)),
        naam: t('de laatste 12 maanden', 'the last 12 months', 'die letzten 12 Monate'), grafiekjaar: j };
    }
    if (p === 'alles') return { van: '1900-01-01', tot: '2999-12-31', naam: t('alle jaren', 'all years', 'alle Jahre'), grafiekjaar: j };
    const jm = /^j(\d{4})$/.exec(p);
    if (jm) {
      const y = Number(jm[1]);
      return { van: y + '-01-01', tot: y + '-12-31', naam: y === j ? ditJaar : String(y), grafiekjaar: null };
    }
    return { van: j + '-01-01', tot: j + '-12-31', naam: ditJaar, grafiekjaar: null };
  }

  // ---------------------------------------------------------------------------------------
  // Building

  function knop(klasse, tekst, titel, onclick) {
    return el('button', { type: 'button', klasse: 'btn small ' + klasse, tekst, title: titel, onclick });
  }

  function opbouwen() {
    scherm = schermTab('dashboard', t('Dashboard', 'Dashboard', 'Dashboard'), 'dash');
    // Beside the customers, which stay the first tab (the page opens on them).
    const tabKnop = document.querySelector('#tabs [data-tab="dashboard"]');
    const klanten = document.querySelector('#tabs [data-tab="klanten"]');
    if (tabKnop && klanten) klanten.after(tabKnop);
    const periodeLijst = el('select', { klasse: 'fld dash-periode',
      title: t('Periode van de omzet in de periode en de documentenlijst', 'Period for the revenue in the period and the document list', 'Zeitraum für den Umsatz im Zeitraum und die Dokumentenliste'),
      onchange: e => { periode = e.target.value; bewaar('dash.periode', periode); laad(); } });
    const bedrijfLijst = el('select', { klasse: 'fld dash-bedrijf', hidden: true, title: t('Eigen bedrijf', 'Own company', 'Eigene Firma'),
      onchange: e => { bedrijf = Number(e.target.value); bewaar('dash.bedrijf', bedrijf); laad(); } });
    const zoek = el('input', { type: 'search', klasse: 'fld dash-zoek',
      placeholder: t('Zoeken…  (Ctrl+F)', 'Search…  (Ctrl+F)', 'Suchen…  (Strg+F)') });
    scherm.append(
      el('div', { klasse: 'dash-kop' },
        el('h2', { klasse: 'titel', tekst: t('Dashboard', 'Dashboard', 'Dashboard') }),
        el('span', { klasse: 'dash-vul' }),
        periodeLijst, bedrijfLijst,
        knop('dash-vernieuw', t('Vernieuwen', 'Refresh', 'Aktualisieren'), t('Opnieuw ophalen', 'Reload', 'Neu laden'), () => laad())),
      el('div', { klasse: 'dash-tegels', 'aria-live': 'polite' }),
      el('div', { klasse: 'dash-midden' },
        el('section', { klasse: 'dash-kaart dash-grafiekkaart' },
          el('div', { klasse: 'dash-kaartkop' },
            el('h3', { klasse: 'dash-grafiektitel' }), el('span', { klasse: 'muted', tekst: t('excl. btw', 'excl. VAT', 'netto') }),
            el('span', { klasse: 'dash-vul' }),
            knop('dash-wissel', '', t('Wisselen tussen grafiek en tabel', 'Switch between chart and table', 'Zwischen Diagramm und Tabelle wechseln'),
              () => { alsTabel = !alsTabel; grafiekTekenen(); })),
          el('div', { klasse: 'dash-grafiek' })),
        el('section', { klasse: 'dash-kaart dash-deb' },
          el('div', { klasse: 'dash-kaartkop' },
            el('h3', { tekst: t('Openstaand per klant', 'Outstanding per customer', 'Offen pro Kunde') }),
            el('span', { klasse: 'muted', tekst: t('incl. btw, alle jaren', 'incl. VAT, all years', 'brutto, alle Jahre') })),
          el('div', { klasse: 'dash-deblijst' }))),
      el('div', { klasse: 'dash-balk' },
        el('h3', { klasse: 'titel', tekst: t('Documenten', 'Documents', 'Dokumente') }),
        el('span', { klasse: 'muted dash-telling' }),
        el('div', { klasse: 'dash-filters', role: 'group' }),
        zoek,
        el('span', { klasse: 'dash-vul' }),
        knop('dash-open', t('Openen', 'Open', 'Öffnen'), t('Document bekijken (Enter of dubbelklik)', 'View document (Enter or double-click)', 'Dokument ansehen (Enter oder Doppelklick)'), () => openen(gekozen())),
        knop('dash-klant', t('Naar klant', 'Go to customer', 'Zum Kunden'),
          t('Naar de klant en dit document in Klanten & facturen', 'Go to the customer and this document in Customers & invoices', 'Zum Kunden und diesem Dokument in Kunden & Rechnungen'),
          () => { const r = gekozen(); if (r) naarKlant(r.KlantID, r.CardsHandle); }),
        el('button', { type: 'button', klasse: 'btn small dash-kolom', 'data-t': 'Kolommen|', tekst: t('Kolommen', 'Columns', 'Spalten'),
          title: t('Kolommen kiezen', 'Choose columns', 'Spalten wählen'), onclick: e => grid && grid.openChooser(e.currentTarget) })),
      el('div', { klasse: 'dash-grid' }));
    const zoeken = debounce(() => { if (grid) { grid.setSearch(zoek.value); tellingZetten(); } }, 60);
    zoek.addEventListener('input', zoeken);
    zoek.addEventListener('keydown', e => {
      if (e.key === 'ArrowDown' || e.key === 'Enter') { e.preventDefault(); lijstFocus(); }
      else if (e.key === 'Escape') { e.preventDefault(); zoek.value = ''; if (grid) { grid.setSearch(''); tellingZetten(); } }
    });
    const balk = scherm.querySelector('.dash-balk');
    if (typeof ResizeObserver === 'function') {
      let gevraagd = false;
      new ResizeObserver(() => {
        if (gevraagd) return;
        gevraagd = true;
        requestAnimationFrame(() => { gevraagd = false; balkIndelen(); });
      }).observe(balk);
      let grafiekKlok = null;
      new ResizeObserver(() => {
        klokWissen(grafiekKlok);
        grafiekKlok = klokZetten(() => { if (data && !data.geenOmzet && zichtbaar() && !alsTabel) grafiekTekenen(); }, 80, 'dash-grafiek');
      }).observe(scherm.querySelector('.dash-grafiek'));
    }
  }

  // The grid, made on first use: the Peppol column comes from the Peppol screen, which loads later.
  function gridMaken() {
    if (grid) return grid;
    const K = (field, titel, extra = {}) => ({ field, title: t(titel[0], titel[1], titel[2]), ...extra });
    const peppol = window.Peppol && typeof Peppol.lijstKolom === 'function'
      ? { ...Peppol.lijstKolom(), width: 100, was: 112 } : null;
    const kolommen = [
      K('FullCardID', ['Nummer', 'Number', 'Nummer'], { width: 100, was: 110 }),
      K('CardTypeText', ['Soort', 'Type', 'Art'], { width: 96, was: 100 }),
      K('StatusText', ['Status', 'Status', 'Status'], { width: 126, was: 150,
        html: r => html`<span class="badge ${statusClass(r.CardStatus)}">${r.StatusText}</span>` }),
      K('Klant', ['Klant', 'Customer', 'Kunde'], { width: 210, was: 240 }),
      K('KlantID', ['Klantnr', 'Customer no.', 'Kundennr.'], { type: 'int', width: 70, align: 'num', hidden: true }),
      K('CardDatum', ['Datum', 'Date', 'Datum'], { type: 'date', width: 88, was: 96 }),
      K('VervalDatum', ['Vervaldatum', 'Due date', 'Fällig am'], { type: 'date', width: 94, was: 100 }),
      K('KenmerkOpdrachtgever', ['Kenmerk', 'Reference', 'Referenz'], { width: 120, was: 140, hidden: true }),
      K('TotaalBedragExclBTW', ['Excl. btw', 'Excl. VAT', 'Netto'], { type: 'money', width: 106, was: 118, align: 'num', sum: true }),
      K('TotaalBtwBedrag', ['Btw', 'VAT', 'MwSt.'], { type: 'money', width: 96, was: 104, align: 'num', sum: true, hidden: true }),
      K('TotaalBedragInclBTW', ['Incl. btw', 'Incl. VAT', 'Brutto'], { type: 'money', width: 106, was: 118, align: 'num', sum: true }),
      K('IsBedragReedsVoldaan', ['Voldaan', 'Paid', 'Bezahlt'], { type: 'bool', width: 70, align: 'c' }),
      peppol,
      K('OpenstaandBedrag', ['Openstaand', 'Outstanding', 'Offen'], { type: 'money', width: 106, was: 118, align: 'num', sum: true }),
      K('DagenOud', ['Dagen oud', 'Days old', 'Tage alt'], { type: 'int', width: 82, align: 'num' }),
      K('UitvoerNaar', ['Uitvoer naar', 'Output to', 'Ausgabe an'], { width: 110, hidden: true }),
      K('VerkoperNaam', ['Verkoper', 'Salesperson', 'Verkäufer'], { width: 110, hidden: true }),
      K('Valuta', ['Valuta', 'Currency', 'Währung'], { width: 64, hidden: true }),
      K('CompanyName', ['Eigen bedrijf', 'Own company', 'Eigene Firma'], { width: 170, hidden: true, als: () => meerBedrijven() }),
      K('IntervalText', ['Interval', 'Interval', 'Intervall'], { width: 100, hidden: true }),
    ].filter(Boolean);
    grid = new Grid(scherm.querySelector('.dash-grid'), {
      id: 'dashboard', key: 'CardsHandle', columns: kolommen, footer: true, sort: { field: 'CardDatum', dir: -1 },
      emptyText: t('Geen documenten in deze periode', 'No documents in this period', 'Keine Dokumente in diesem Zeitraum'),
      onFocus: () => knoppenZetten(),
      onOpen: r => openen(r),
    });
    return grid;
  }

  // ---------------------------------------------------------------------------------------
  // Loading

  function zichtbaar() { return !!(scherm && !scherm.hidden); }

  async function laad() {
    if (!scherm) return;
    const nr = ++vraagNr;
    // The stored choices are the ones that count (another tab of this workstation may have set them).
    periode = lees('dash.periode', 'jaar');
    filter = filterGeldig(lees('dash.filter', 'alles'));
    bedrijf = bedrijfLezen();
    const g = grenzen(periode);
    const tegels = scherm.querySelector('.dash-tegels');
    if (!data) zetHtml(tegels, html`<div class="dash-laden"><span class="spinner"></span> ${t('Dashboard laden…', 'Loading dashboard…', 'Dashboard wird geladen…')}</div>`);
    scherm.classList.add('laden');
    let antwoord;
    try {
      antwoord = await api('dashboard', { van: g.van, tot: g.tot, filter, bedrijf, grafiekjaar: g.grafiekjaar });
    } catch (e) {
      if (nr !== vraagNr) return;
      scherm.classList.remove('laden');
      tegels.replaceChildren(el('div', { klasse: 'dash-fout', tekst: foutTekst(e) }));
      return;
    }
    if (nr !== vraagNr) return;
    scherm.classList.remove('laden');
    data = Object.assign(antwoord || {}, { periodeNaam: g.naam });
    tekenen();
  }
  const stilLaden = debounce(() => { if (zichtbaar()) laad(); }, 300);

  // ---------------------------------------------------------------------------------------
  // Drawing

  function tekenen() {
    if (!data) return;
    scherm.querySelector('.dash-grafiekkaart').hidden = !!data.geenOmzet;
    kopTekenen();
    tegelsTekenen();
    if (!data.geenOmzet) grafiekTekenen();
    debiteurenTekenen();
    if (!filtersTekenen()) return;
    const bedrijven = Array.isArray(data.bedrijven) ? data.bedrijven : [];
    if (typeof bedrijvenGeteld === 'function') bedrijvenGeteld(bedrijven.length);
    lijstVullen();
    tellingZetten();
    knoppenZetten();
  }

  function kopTekenen() {
    const nu = new Date().getFullYear();
    const lijst = scherm.querySelector('.dash-periode');
    const opties = [
      ['jaar', t('Dit jaar', 'This year', 'Dieses Jahr')],
      ['maand', t('Deze maand', 'This month', 'Dieser Monat')],
      ['vorigemaand', t('Vorige maand', 'Last month', 'Letzter Monat')],
      ['12m', t('Laatste 12 maanden', 'Last 12 months', 'Letzte 12 Monate')],
    ];
    for (const j of Array.isArray(data.jaren) ? data.jaren : []) if (Number(j) !== nu) opties.push(['j' + j, String(j)]);
    opties.push(['alles', t('Alle jaren', 'All years', 'Alle Jahre')]);
    if (!opties.some(o => o[0] === periode)) opties.push([periode, grenzen(periode).naam]);
    lijst.replaceChildren(...opties.map(([w, l]) => el('option', { value: w, tekst: l })));
    lijst.value = periode;
    const bedrijven = Array.isArray(data.bedrijven) ? data.bedrijven : [];
    const bl = scherm.querySelector('.dash-bedrijf');
    bl.hidden = bedrijven.length < 2;
    bl.replaceChildren(el('option', { value: '-1', tekst: t('Alle eigen bedrijven', 'All own companies', 'Alle eigenen Firmen') }),
      ...bedrijven.map(b => el('option', { value: String(b.id),
        tekst: b.naam ? String(b.naam) : t('Bedrijf {n}', 'Company {n}', 'Firma {n}', { n: b.id }) })));
    bl.value = String(bedrijf < 0 ? -1 : bedrijf);
  }

  // ---------------------------------------------------------------------------------------
  // Tiles

  function tegel({ label, waarde, onder, klik, soort, titel, sleutel }) {
    const kinderen = [
      el('div', { klasse: 'dash-tlabel', tekst: label }),
      el('div', { klasse: 'dash-twaarde', tekst: waarde }),
      el('div', { klasse: 'dash-tonder' }, onder),
    ];
    const klasse = 'dash-tegel' + (soort ? ' dash-' + soort : '');
    if (klik) return el('button', { type: 'button', klasse: klasse + ' dash-klikbaar', title: titel, 'data-tegel': sleutel, onclick: klik }, kinderen);
    return el('div', { klasse, title: titel, 'data-tegel': sleutel }, kinderen);
  }

  // "▲ 12,5% t.o.v. name (amount)", or the muted name and amount when there is nothing to compare with.
  function vergelijking(nu, toen, naam) {
    nu = num(nu);
    if (toen === null || toen === undefined || num(toen) === 0) {
      return el('span', { klasse: 'muted', tekst: naam + ': ' + fmtMoney(num(toen)) });
    }
    const pct = (nu - num(toen)) / Math.abs(num(toen)) * 100;
    const op = pct >= 0;
    const getal = getalFormaat('nl-NL', { maximumFractionDigits: 1 }).format(Math.abs(pct));
    return [
      el('span', { klasse: op ? 'dash-op' : 'dash-neer', tekst: (op ? '▲' : '▼') + ' ' + getal + '%' }), ' ',
      el('span', { klasse: 'muted', tekst: t('t.o.v. {n} ({b})', 'vs. {n} ({b})', 'ggü. {n} ({b})', { n: naam, b: fmtMoney(num(toen)) }) }),
    ];
  }

  function tegelsTekenen() {
    if (!data || !scherm) return;
    const KLIK = t('Klik: toon deze facturen', 'Click: show these invoices', 'Klick: diese Rechnungen zeigen');
    const uit = [];
    const o = data.omzet, w = data.werk || {};
    if (o && !data.geenOmzet) {
      uit.push(tegel({ sleutel: 'omzetjaar', label: t('Omzet dit jaar', 'Revenue this year', 'Umsatz dieses Jahr'), waarde: fmtMoney(num(o.jaar)),
        onder: vergelijking(o.jaar, o.vorigJaarTotNu, t('vorig jaar tot nu', 'last year to date', 'Vorjahr bis heute')),
        titel: t('Excl. btw. Heel vorig jaar: {b}', 'Excl. VAT. All of last year: {b}', 'Netto. Gesamtes Vorjahr: {b}', { b: fmtMoney(num(o.vorigJaar)) }) }));
      uit.push(tegel({ sleutel: 'omzetmaand', label: t('Omzet deze maand', 'Revenue this month', 'Umsatz diesen Monat'), waarde: fmtMoney(num(o.maand)),
        onder: t('Vorige maand: {b}', 'Last month: {b}', 'Letzter Monat: {b}', { b: fmtMoney(num(o.vorigeMaand)) }),
        titel: t('Excl. btw', 'Excl. VAT', 'Netto') }));
      if (periode !== 'jaar' && periode !== 'maand') {
        uit.push(tegel({ sleutel: 'omzetperiode', label: t('Omzet {p}', 'Revenue {p}', 'Umsatz {p}', { p: data.periodeNaam }), waarde: fmtMoney(num(o.periode)),
          onder: facturenTekst(num(o.periodeAantal)), titel: t('Excl. btw', 'Excl. VAT', 'Netto') }));
      }
    }
    const nOpen = num(w.openstaandAantal);
    uit.push(tegel({ sleutel: 'openstaand', label: t('Openstaand', 'Outstanding', 'Offen'), waarde: fmtMoney(num(w.openstaand)),
      onder: facturenTekst(nOpen) + (nOpen !== 0 ? ' · ' + t('gem. {n} dagen', 'avg. {n} days', 'Ø {n} Tage', { n: intFmt(Math.round(num(w.gemiddeldDagenOpen))) }) : ''),
      klik: () => filterKiezen('openstaand'),
      titel: t('Nog te ontvangen, incl. btw, alle jaren.', 'Still to be received, incl. VAT, all years.', 'Noch zu erhalten, brutto, alle Jahre.') + ' ' + KLIK }));
    uit.push(tegel({ sleutel: 'vervallen', label: t('Vervallen', 'Overdue', 'Überfällig'), waarde: fmtMoney(num(w.vervallen)),
      onder: t('{f} te laat', '{f} overdue', '{f} überfällig', { f: facturenTekst(num(w.vervallenAantal)) }),
      klik: () => filterKiezen('vervallen'), soort: num(w.vervallenAantal) > 0 ? 'waarschuwing' : null,
      titel: t('Openstaand en de vervaldatum is verstreken.', 'Outstanding and past the due date.', 'Offen und das Fälligkeitsdatum ist überschritten.') + ' ' + KLIK }));
    const her = num(data.herinneringen);
    uit.push(tegel({ sleutel: 'herinneringen', label: t('Herinneringen', 'Reminders', 'Mahnungen'), waarde: intFmt(her),
      onder: her ? t('aan de beurt', 'due now', 'fällig') : t('niets aan de beurt', 'nothing due', 'nichts fällig'),
      klik: () => { if (window.Herinneringen && typeof Herinneringen.open === 'function') Herinneringen.open(); },
      titel: t('Herinneringen versturen', 'Send reminders', 'Mahnungen versenden') }));
    const nIp = num(w.ingeplandAantal);
    if ((num(w.planningen) !== 0 || nIp !== 0) && beschikbaar('ingepland')) {
      uit.push(tegel({ sleutel: 'ingepland', label: t('Ingepland', 'Scheduled', 'Geplant'), waarde: intFmt(nIp),
        onder: nIp === 0 ? t('niets aan de beurt', 'nothing due', 'nichts fällig')
          : t('aan de beurt · {b} excl. btw', 'due · {b} excl. VAT', 'fällig · {b} netto', { b: fmtMoney(num(w.ingepland)) }),
        klik: () => toon('ingepland'), soort: nIp > 0 ? 'actie' : null,
        titel: t('Facturen die volgens een planning nu gemaakt kunnen worden; {p} lopende planningen. Klik: naar Ingepland',
          'Invoices that can be created now according to a schedule; {p} running schedules. Click: go to Scheduled',
          'Rechnungen, die laut einer Planung jetzt erstellt werden können; {p} laufende Planungen. Klick: zu Geplant', { p: intFmt(num(w.planningen)) }) }));
    }
    const u = data.uitgaven;
    if (u && num(u.aantal) !== 0 && beschikbaar('uitgaven')) {
      uit.push(tegel({ sleutel: 'uitgaven', label: t('Uitgaven dit jaar', 'Expenses this year', 'Ausgaben dieses Jahr'), waarde: fmtMoney(num(u.jaar)),
        onder: t('Deze maand: {b}', 'This month: {b}', 'Diesen Monat: {b}', { b: fmtMoney(num(u.maand)) }),
        klik: () => { if (window.Uitgaven && typeof Uitgaven.ditJaar === 'function') Uitgaven.ditJaar(); toon('uitgaven'); },
        titel: t('Excl. btw, alleen aftrekbaar. Klik: naar de uitgaven', 'Excl. VAT, deductible only. Click: go to the expenses', 'Netto, nur abzugsfähig. Klick: zu den Ausgaben') }));
    }
    const b = data.bank;
    if (b && num(b.totaal) !== 0 && beschikbaar('bank')) {
      const n = num(b.teVerwerken), d = oudsteTekst(b.oudste);
      const delen = [];
      if (num(b.bij)) delen.push(t('{n} bijschrijvingen ({b})', '{n} credits ({b})', '{n} Gutschriften ({b})', { n: intFmt(b.bij), b: fmtMoney(num(b.bijBedrag)) }));
      if (num(b.af)) delen.push(t('{n} afschrijvingen ({b})', '{n} debits ({b})', '{n} Abbuchungen ({b})', { n: intFmt(b.af), b: fmtMoney(num(b.afBedrag)) }));
      const u2 = delen.join(t(' en ', ' and ', ' und '));
      uit.push(tegel({ sleutel: 'bank', label: t('Bank te verwerken', 'Bank to process', 'Bank zu verarbeiten'), waarde: intFmt(n),
        onder: n === 0 ? t('alles verwerkt', 'all processed', 'alles verarbeitet')
          : num(b.voorstellen) ? t('{v} met voorstel', '{v} with suggestion', '{v} mit Vorschlag', { v: intFmt(b.voorstellen) })
            : t('sinds {d}', 'since {d}', 'seit {d}', { d }),
        klik: () => { if (window.Bank && typeof Bank.teVerwerken === 'function') Bank.teVerwerken(); toon('bank'); },
        soort: n > 0 ? 'actie' : null,
        titel: (n > 0 ? t('Nog niet gekoppeld of genegeerd: {u}, de oudste van {d}.', 'Not yet linked or ignored: {u}, the oldest from {d}.',
          'Noch nicht verknüpft oder ignoriert: {u}, die älteste vom {d}.', { u: u2, d }) + ' ' : '') + t('Klik: naar de bank', 'Click: go to the bank', 'Klick: zur Bank') }));
    }
    const mo = data.mollie;
    if (mo && (mo.actief || num(mo.links) !== 0)) {
      uit.push(tegel({ sleutel: 'mollie', label: t('Betaallinks open', 'Payment links open', 'Zahlungslinks offen'), waarde: intFmt(num(mo.open)),
        onder: t('Deze maand: {b}', 'This month: {b}', 'Diesen Monat: {b}', { b: fmtMoney(num(mo.betaaldBedrag)) }),
        klik: () => filterKiezen('betaallink'),
        titel: t('Openstaande facturen met een Mollie-betaallink die de klant nog kan gebruiken: {b} incl. btw.',
          'Outstanding invoices with a Mollie payment link the customer can still use: {b} incl. VAT.',
          'Offene Rechnungen mit einem Mollie-Zahlungslink, den der Kunde noch nutzen kann: {b} brutto.', { b: fmtMoney(num(mo.openBedrag)) }) + ' ' +
          t('Deze maand via Mollie ontvangen: {b} ({n}×).', 'Received via Mollie this month: {b} ({n}×).', 'Diesen Monat über Mollie erhalten: {b} ({n}×).',
            { b: fmtMoney(num(mo.betaaldBedrag)), n: intFmt(num(mo.betaald)) }) + ' ' + KLIK }));
    }
    const c = data.concepten;
    if (c && num(c.totaal) !== 0 && beschikbaar('concepten')) {
      const n = num(c.open), d = oudsteTekst(c.oudste);
      uit.push(tegel({ sleutel: 'concepten', label: t('Concepten', 'Drafts', 'Entwürfe'), waarde: intFmt(n),
        onder: n === 0 ? t('niets open', 'nothing open', 'nichts offen') : t('{b} excl. btw', '{b} excl. VAT', '{b} netto', { b: fmtMoney(num(c.bedrag)) }),
        klik: () => toon('concepten'), soort: n > 0 ? 'actie' : null,
        titel: (n > 0 ? t('Concepten die nog niet zijn omgezet naar een factuur, offerte of orderbevestiging; het oudste van {d}.',
          'Drafts not yet converted to an invoice, quote or order confirmation; the oldest from {d}.',
          'Entwürfe, die noch nicht in eine Rechnung, ein Angebot oder eine Auftragsbestätigung umgewandelt wurden; der älteste vom {d}.', { d }) + ' ' : '') +
          t('Klik: naar de concepten', 'Click: go to the drafts', 'Klick: zu den Entwürfen') }));
    }
    const pu = data.peppolUit;
    if (pu && num(pu.verstuurd) !== 0 && magZien('peppol')) {
      const n = num(pu.mislukt);
      uit.push(tegel({ sleutel: 'peppolmislukt', label: t('PEPPOL mislukt', 'PEPPOL failed', 'PEPPOL fehlgeschlagen'), waarde: intFmt(n),
        onder: n === 0 ? t('alles aangekomen', 'all delivered', 'alles zugestellt') : t('{b} openstaand', '{b} outstanding', '{b} offen', { b: fmtMoney(num(pu.bedrag)) }),
        klik: n > 0 ? () => filterKiezen('peppolmislukt') : null, soort: n > 0 ? 'waarschuwing' : null,
        titel: n > 0
          ? t('Openstaande facturen die via PEPPOL verstuurd zijn, maar niet aangekomen: de klant heeft ze niet en betaalt ze dus ook niet. Verstuur ze opnieuw of per e-mail.',
            'Outstanding invoices sent via PEPPOL that were not delivered: the customer does not have them and so will not pay them. Send them again or by email.',
            'Offene Rechnungen, die über PEPPOL verschickt, aber nicht zugestellt wurden: Der Kunde hat sie nicht und bezahlt sie daher nicht. Erneut oder per E-Mail senden.') + ' ' + KLIK
          : t('Alle openstaande facturen die via PEPPOL verstuurd zijn, zijn aangekomen of nog onderweg.',
            'All outstanding invoices sent via PEPPOL were delivered or are still in transit.',
            'Alle offenen Rechnungen, die über PEPPOL verschickt wurden, sind zugestellt oder noch unterwegs.') }));
    }
    const pi = data.peppol;
    if (pi && num(pi.totaal) !== 0 && beschikbaar('uitgaven') && magZien('peppol')) {
      const n = num(pi.teBoeken);
      uit.push(tegel({ sleutel: 'peppolinbox', label: t('PEPPOL-inbox', 'PEPPOL inbox', 'PEPPOL-Posteingang'), waarde: intFmt(n),
        onder: n === 0 ? t('alles geboekt', 'all booked', 'alles gebucht') : t('{b} te boeken', '{b} to book', '{b} zu buchen', { b: fmtMoney(num(pi.bedrag)) }),
        klik: () => { toon('uitgaven'); if (window.Uitgaven && typeof Uitgaven.inbox === 'function') Uitgaven.inbox(); },
        soort: n > 0 ? 'actie' : null,
        titel: (n > 0 ? t('Ontvangen e-facturen die nog niet als uitgave geboekt zijn (incl. btw).', 'Received e-invoices not yet booked as expenses (incl. VAT).',
          'Empfangene E-Rechnungen, die noch nicht als Ausgabe gebucht sind (brutto).') + ' ' : '') +
          (n > 0 && num(pi.onbetaald) ? t('{o} nog niet betaald.', '{o} not yet paid.', '{o} noch nicht bezahlt.', { o: intFmt(pi.onbetaald) }) + ' ' : '') +
          t('Klik: de PEPPOL-inbox openen', 'Click: open the PEPPOL inbox', 'Klick: PEPPOL-Posteingang öffnen') }));
    }
    scherm.querySelector('.dash-tegels').replaceChildren(...uit);
  }

  // ---------------------------------------------------------------------------------------
  // Monthly chart

  const asLabel = v => fmtHeleEuros(v, true);
  function mooieStap(r) {
    const e = Math.pow(10, Math.floor(Math.log10(r)));
    const f = r / e;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10) * e;
  }

  function grafiekTekenen() {
    if (!data || !scherm) return;
    const j = Number(data.grafiekjaar) || new Date().getFullYear();
    scherm.querySelector('.dash-grafiektitel').textContent = t('Omzet per maand {j}', 'Revenue per month {j}', 'Umsatz pro Monat {j}', { j });
    scherm.querySelector('.dash-wissel').textContent = alsTabel ? t('Grafiek', 'Chart', 'Diagramm') : t('Tabel', 'Table', 'Tabelle');
    const vak = scherm.querySelector('.dash-grafiek');
    const maanden = Array.from({ length: 12 }, (_, i) => {
      const m = Array.isArray(data.maanden) ? data.maanden.find(x => Number(x.maand) === i + 1) : null;
      return { omzet: num(m && m.omzet), vorigJaar: num(m && m.vorigJaar) };
    });
    if (alsTabel) {
      const som = k => maanden.reduce((s, m) => s + m[k], 0);
      zetHtml(vak, html`<table class="dash-tabel"><thead><tr><th>${t('Maand', 'Month', 'Monat')}</th><th class="num">${j}</th><th class="num">${j - 1}</th></tr></thead><tbody>${
        maanden.map((m, i) => html`<tr><td>${MAANDNAMEN[i]}</td><td class="num">${fmtMoney(m.omzet)}</td><td class="num">${fmtMoney(m.vorigJaar)}</td></tr>`)
      }</tbody><tfoot><tr><td>${t('Totaal', 'Total', 'Gesamt')}</td><td class="num">${fmtMoney(som('omzet'))}</td><td class="num">${fmtMoney(som('vorigJaar'))}</td></tr></tfoot></table>`);
      return;
    }
    const W = Math.max(320, vak.clientWidth || 0), H = Math.max(150, vak.clientHeight || 0);
    const waarden = maanden.map(m => m.omzet);
    const max = Math.max(0, ...waarden), min = Math.min(0, ...waarden);
    const stap = mooieStap((max - min) / 4 || 1);
    const top = Math.ceil(max / stap) * stap || stap;
    const bodem = Math.floor(min / stap) * stap;
    const y = v => 10 + (top - v) / (top - bodem) * (H - 32);
    const lijnen = [];
    for (let v = bodem; v <= top + stap / 2; v += stap) {
      lijnen.push(html`<line class="dash-rooster" x1="56" x2="${W - 8}" y1="${y(v)}" y2="${y(v)}"></line><text class="dash-as" x="50" y="${y(v) + 4}" text-anchor="end">${asLabel(v)}</text>`);
    }
    const vakB = (W - 64) / 12, balkB = Math.min(24, 0.6 * vakB);
    const nu = new Date();
    const huidig = nu.getFullYear() === j ? nu.getMonth() : -1;
    const staven = maanden.map((m, i) => {
      const x0 = 56 + i * vakB;
      const bx = x0 + (vakB - balkB) / 2;
      let staaf = null;
      if (m.omzet !== 0) {
        const y0 = y(0), y1 = y(m.omzet);
        const h = Math.abs(y1 - y0);
        const r = Math.min(4, h, balkB / 2);
        // The far end rounded: up for a positive month, down below the zero line for a negative one.
        const vorm = m.omzet > 0
          ? `M${bx},${y0} V${y1 + r} Q${bx},${y1} ${bx + r},${y1} H${bx + balkB - r} Q${bx + balkB},${y1} ${bx + balkB},${y1 + r} V${y0} Z`
          : `M${bx},${y0} V${y1 - r} Q${bx},${y1} ${bx + r},${y1} H${bx + balkB - r} Q${bx + balkB},${y1} ${bx + balkB},${y1 - r} V${y0} Z`;
        staaf = html`<path class="dash-staaf${m.omzet < 0 ? ' dash-negatief' : ''}" d="${vorm}"></path>`;
      }
      return html`<g class="dash-maand${i === huidig ? ' dash-nu' : ''}" data-m="${i}"><rect class="dash-vak" x="${x0}" y="0" width="${vakB}" height="${H}"></rect>${staaf}<text class="dash-mlabel" x="${x0 + vakB / 2}" y="${H - 6}" text-anchor="middle">${MAAND_KORT[i]}</text></g>`;
    });
    const label = t('Omzet per maand {j}, excl. btw', 'Revenue per month {j}, excl. VAT', 'Umsatz pro Monat {j}, netto', { j });
    zetHtml(vak, html`<svg class="dash-svg" width="${W}" height="${H}" role="img" aria-label="${label}">${lijnen}<line class="dash-nul" x1="56" x2="${W - 8}" y1="${y(0)}" y2="${y(0)}"></line>${staven}</svg><div class="dash-tip" hidden></div>`);
    const tip = vak.querySelector('.dash-tip');
    vak.querySelectorAll('.dash-maand').forEach(g => {
      const i = Number(g.dataset.m);
      g.addEventListener('mouseenter', () => {
        g.classList.add('dash-hover');
        const m = maanden[i];
        tip.replaceChildren(
          el('div', {}, MAANDNAMEN[i] + ' ', el('b', { tekst: String(j) }), ': ' + fmtMoney(m.omzet)),
          el('div', { klasse: 'muted', tekst: MAANDNAMEN[i] + ' ' + (j - 1) + ': ' + fmtMoney(m.vorigJaar) }));
        tip.hidden = false;
        const x0 = 56 + i * vakB + (vakB - balkB) / 2;
        const tb = tip.offsetWidth, th = tip.offsetHeight;
        let links = x0 + balkB + 8;
        if (links + tb > W) links = Math.max(0, x0 - 8 - tb);
        tip.style.left = links + 'px';
        tip.style.top = Math.max(0, Math.min(H - 22 - th, y(Math.max(m.omzet, 0)))) + 'px';
      });
      g.addEventListener('mouseleave', () => { g.classList.remove('dash-hover'); tip.hidden = true; });
    });
  }

  // ---------------------------------------------------------------------------------------
  // Outstanding per customer

  function debiteurenTekenen() {
    const vak = scherm.querySelector('.dash-deblijst');
    const deb = Array.isArray(data.debiteuren) ? data.debiteuren : [];
    if (!deb.length) {
      vak.replaceChildren(el('div', { klasse: 'muted dash-niets', tekst: t('Niets openstaand', 'Nothing outstanding', 'Nichts offen') }));
      return;
    }
    const grootste = Math.max(...deb.map(d => Math.abs(num(d.openstaand)))) || 1;
    vak.replaceChildren(...deb.map(d => {
      const naam = d.naam ? String(d.naam) : t('klant {n}', 'customer {n}', 'Kunde {n}', { n: d.klantId });
      const breed = Math.max(2, Math.abs(num(d.openstaand)) / grootste * 100);
      const onder = [facturenTekst(num(d.aantal))];
      if (num(d.vervallen) > 0.005) {
        onder.push(' · ', el('b', { klasse: 'dash-rood', tekst: t('{b} vervallen', '{b} overdue', '{b} überfällig', { b: fmtMoney(num(d.vervallen)) }) }));
      }
      return el('button', { type: 'button', klasse: 'dash-debiteur', 'data-klant': d.klantId,
        title: t('Naar {n}', 'Go to {n}', 'Zu {n}', { n: naam }), onclick: () => naarKlant(d.klantId) },
      el('div', { klasse: 'dash-debkop' }, el('span', { klasse: 'dash-debnaam', tekst: naam }), el('span', { klasse: 'dash-debbedrag', tekst: fmtMoney(num(d.openstaand)) })),
      el('div', { klasse: 'dash-balkje' }, el('span', { style: 'width:' + breed.toFixed(1) + '%' })),
      el('div', { klasse: 'dash-debonder muted' }, onder));
    }));
  }

  // ---------------------------------------------------------------------------------------
  // Filter buttons and the list

  // False when the chosen filter had to fall back (a new load is under way).
  function filtersTekenen() {
    if (filter === 'offertes' && !offertesBeschikbaar()) {
      filter = 'alles';
      bewaar('dash.filter', filter);
      laad();
      return false;
    }
    const tellers = data.tellers || {};
    const rij = scherm.querySelector('.dash-filters');
    rij.replaceChildren(...FILTERS.filter(([k]) => {
      if (k === 'offertes') return offertesBeschikbaar();
      if (ALLEEN_MET_TELLER.has(k)) return num(tellers[k]) > 0 || k === filter;
      return true;
    }).map(([k, label]) => el('button', {
      type: 'button', klasse: 'btn small dash-filter' + (k === filter ? ' actief' : ''), 'data-filter': k,
      'aria-pressed': String(k === filter),
      title: ALLE_JAREN_FILTERS.has(k) ? t('Alle jaren', 'All years', 'Alle Jahre') : t('In de gekozen periode', 'In the selected period', 'Im gewählten Zeitraum'),
      onclick: () => filterKiezen(k),
    }, label() + ' ', el('span', { klasse: 'dash-n', tekst: intFmt(num(tellers[k])) }))));
    balkIndelen();
    return true;
  }

  function filterKiezen(k) {
    filter = filterGeldig(k);
    bewaar('dash.filter', filter);
    scherm.querySelectorAll('.dash-filter').forEach(b => {
      b.classList.toggle('actief', b.dataset.filter === filter);
      b.setAttribute('aria-pressed', String(b.dataset.filter === filter));
    });
    laad();
  }

  // Two toolbar lines when the filter row does not fit beside the other parts.
  function balkIndelen() {
    if (!zichtbaar()) return;
    const balk = scherm.querySelector('.dash-balk');
    const cs = getComputedStyle(balk);
    const marge = e => { const s = getComputedStyle(e); return (parseFloat(s.marginLeft) || 0) + (parseFloat(s.marginRight) || 0); };
    const delen = [...balk.children].filter(e => !e.hidden && getComputedStyle(e).display !== 'none');
    let nodig = (parseFloat(cs.paddingLeft) || 0) + (parseFloat(cs.paddingRight) || 0);
    const gat = parseFloat(cs.columnGap) || 0;
    for (const e of delen) {
      if (e.classList.contains('dash-vul')) continue;
      if (e.classList.contains('dash-filters')) {
        const s = getComputedStyle(e);
        nodig += e.scrollWidth + (parseFloat(s.borderLeftWidth) || 0) + (parseFloat(s.borderRightWidth) || 0) + marge(e);
      } else if (e.classList.contains('dash-zoek')) {
        nodig += (parseFloat(getComputedStyle(e).minWidth) || 150) + marge(e);
      } else {
        nodig += e.offsetWidth + marge(e);
      }
    }
    nodig += gat * Math.max(0, delen.length - 1);
    balk.classList.toggle('dash-tweeregels', nodig > balk.clientWidth);
  }

  function rijVoorbereiden(r) {
    r.StatusText = statusNaam(r.CardStatus, r.StatusText);
    r.CardTypeText = soortNaam(Number(r.IsCredit) ? 2 : r.CardType, r.CardTypeText);
    return r;
  }

  function lijstVullen() {
    const g = gridMaken();
    const rijen = toObjects(data.documenten).map(rijVoorbereiden);
    // An amount hidden from this user (null in every row) is no sum of 0 in the footer.
    for (const k of g.alleKolommen) {
      if (GELDKOLOMMEN.includes(k.field)) k.sum = rijen.some(r => r[k.field] !== null && r[k.field] !== undefined) || !rijen.length;
    }
    const sleutel = periode + '|' + filter + '|' + bedrijf;
    const zelfde = sleutel === weergave;
    weergave = sleutel;
    const focus = g.focusedKey;
    const top = g.scroll.scrollTop;
    // The head follows a change of own companies (the own-company column); the footer's sums
    // are drawn with the rows.
    if (g.thead.querySelectorAll('th').length !== g.columns.length) g._kop();
    g.setData(rijen);
    if (zelfde) g.scroll.scrollTop = top;
    if (focus !== null && g.byKey(focus)) {
      if (zelfde) g.setFocus(focus, false);
      else { g.setFocus(focus, true); midden(g, focus); }
    } else if (focus !== null) {
      g.focusedKey = null;
      knoppenZetten();
    }
  }
  function midden(g, sleutel) {
    const i = g.view.findIndex(r => r[g.key] === sleutel);
    if (i < 0) return;
    g.scroll.scrollTop = Math.max(0, i * g.rijHoogte - g.scroll.clientHeight / 2);
    g._teken();
    g.setFocus(sleutel, false);
  }

  function tellingZetten() {
    if (!data || !grid) return;
    const n = grid.rows.length, v = grid.view.length;
    const aantal = v === n ? intFmt(n) : t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v: intFmt(v), n: intFmt(n) });
    scherm.querySelector('.dash-telling').textContent = aantal + ' · ' +
      (ALLE_JAREN_FILTERS.has(filter) ? t('alle jaren', 'all years', 'alle Jahre') : data.periodeNaam);
  }

  const gekozen = () => (grid && grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null);
  function knoppenZetten() {
    if (!scherm) return;
    const r = gekozen();
    scherm.querySelector('.dash-open').disabled = !r;
    scherm.querySelector('.dash-klant').disabled = !r;
  }
  function openen(r) {
    if (r && window.Factuur && typeof Factuur.open === 'function') Factuur.open(r);
  }
  function lijstFocus() {
    if (!grid) return;
    grid.scroll.focus({ preventScroll: true });
    if (grid.focusedKey === null && grid.view.length) grid.setFocus(grid.view[0].CardsHandle, true);
  }

  // ---------------------------------------------------------------------------------------
  // Keys, tabs and going to a customer

  function toets(e) {
    if (!zichtbaar()) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'f' || e.key === 'F')) {
      e.preventDefault();
      const z = scherm.querySelector('.dash-zoek');
      z.focus(); z.select();
    } else if (e.key === 'F7' || (ctrl && (e.key === 'p' || e.key === 'P'))) {
      e.preventDefault();
      const r = gekozen();
      if (r && window.Factuur && typeof Factuur.actie === 'function') Factuur.actie(r, e.key === 'F7' ? 'bewerk' : 'voorbeeld');
    }
  }

  function toon(tab) {
    const naam = String(tab || '');
    if (SCHERMTABS.includes(naam) && document.querySelector('[data-tab="' + naam + '"]')) toonTab(naam);
    else toonTab('klanten');
  }

  function getoond() {
    laad();
    if (grid) grid.scroll.focus({ preventScroll: true });
    balkIndelen();
  }

  async function naarKlant(klantId, cardsHandle) {
    toonTab('klanten');
    const zoek = $('findKlanten');
    const kg = window.klantGrid;
    if (!kg) return;
    if (zoek && zoek.value) { zoek.value = ''; kg.setSearch(''); }
    const id = Number(klantId);
    let k = kg.byKey(id);
    if (!k && kg.rows.length === 0 && typeof window.reloadKlanten === 'function') {
      try { await window.reloadKlanten(); } catch (e) { /* the list shows its own failure */ }
      k = kg.byKey(id);
    }
    if (!k) {
      toast(t('Deze klant valt buiten de zichtbaarheid van de klantenlijst', 'This customer is outside the visibility of the customer list',
        'Dieser Kunde liegt außerhalb der Sichtbarkeit der Kundenliste'), 4000);
      return;
    }
    kg.setFocus(id, true);
    midden(kg, id);
    // The focus asked for the invoices with a delay; the same customer again reads them at once.
    if (typeof window.loadFacturen === 'function') {
      try { await window.loadFacturen(k); } catch (e) { showError(e); }
    }
    kg.scroll.focus({ preventScroll: true });
    if (cardsHandle === undefined || cardsHandle === null) return;
    const fg = window.Facturen && typeof window.Facturen.grid === 'function' ? window.Facturen.grid() : null;
    if (fg && fg.byKey(cardsHandle)) {
      midden(fg, cardsHandle);
      fg.setFocus(cardsHandle, true);
      fg.scroll.focus({ preventScroll: true });
    }
  }

  // Start-up: the shell chooses the first tab; later calls reload the screen in view.
  function start() {
    if (!scherm) return;
    if (!opgestart) {
      opgestart = true;
      if (zichtbaar()) laad();
      return;
    }
    if (zichtbaar()) { laad(); return; }
    for (const naam of HERLAADBAAR) {
      const s = schermVan(naam);
      if (s && typeof s.zichtbaar === 'function' && s.zichtbaar() && typeof s.laad === 'function') {
        try { s.laad(); } catch (e) { console.error(e); }
        return;
      }
    }
  }

  if (document.getElementById('tabs')) {
    opbouwen();
    wijzigingenVolgen(SOORTEN_DIE_HERLADEN, zichtbaar, () => laad(), () => { /* loads when shown */ }, 'dashboard');
    document.addEventListener('factuur-dicht', () => stilLaden());
    // The customer form and the reminders are shared dialogs, which leave the page when they
    // close (before their "close" event, so that event reaches nobody).
    const weg = d => d.nodeType === 1 && d.tagName === 'DIALOG' && (d.classList.contains('klantform') || d.classList.contains('hr-dlg'));
    new MutationObserver(lijst => {
      if (lijst.some(m => [...m.removedNodes].some(weg))) stilLaden();
    }).observe(document.body, { childList: true });
    document.addEventListener('modules', () => { if (data) { tegelsTekenen(); filtersTekenen(); } });
  }

  return { start, toon, zichtbaar, toets, laad, naarKlant, getoond };
})();
window.Dashboard = Dashboard;
Schermen.dashboard = Dashboard;
