// The expenses tab: the list with its period filter and totals, the expense window (show,
// edit, copy, delete, or book a proposal), the cost-centre dialog (in ui/kostenplaatsen.js),
// the Peppol inbox dialog and the invoice-recognition dialog.
//
// Supplier names, invoice numbers, document kinds and the recognition's remarks come from
// outside while this page holds the bridge to the back end: they enter the page as text only
// (textContent, or esc() inside markup), never as HTML.
//
// Uses the shell's api, invoke, t, esc, toast, bevestig, Grid, fmtMoney, fmtDate, debounce,
// schermTab, statusNaam, and the document events "veldorix", "modules" and "rechten".
'use strict';

const Uitgaven = (() => {
  const MAX_BIJLAGE = 10000000;
  const MAX_PDF = 10 * 1048576;
  const MAX_FOTO = 7 * 1048576;
  const FOTO_LEZEN = 2576;
  const FOTO_BIJLAGE = 2000;
  const SOORTEN_DIE_HERLADEN = new Set(['uitgave', 'klant']);

  const css = document.createElement('style');
  css.textContent = `
main.uitgaven { display: flex; flex-direction: column; gap: 8px; min-height: 0; }
.uitg-balk { display: flex; align-items: center; gap: 6px; flex-wrap: wrap; }
.uitg-balk h2 { margin: 0 8px 0 0; font-size: 18px; }
.uitg-vul { flex: 1; }
.uitg-filters .btn.actief { background: var(--focus); border-color: var(--accent); font-weight: bold; }
.uitg-aantal { display: inline-block; min-width: 18px; padding: 0 6px; border-radius: 999px; background: var(--bg); font-size: 11px; text-align: center; }
.uitg-zoek { width: 260px; }
.uitg-grid { flex: 1; min-height: 200px; }
.uitg-totaal { display: flex; gap: 18px; flex-wrap: wrap; padding: 6px 10px; background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); font-variant-numeric: tabular-nums; }
.uitg-totaal b { margin-left: 4px; }
.uitg-venster.dlg { width: min(1080px, 96vw); }
.uitg-kop { display: grid; grid-template-columns: 150px 1fr 1fr; gap: 8px 12px; margin: 8px 0; }
.uitg-kop label { display: flex; flex-direction: column; font-size: 12px; color: var(--zacht); gap: 2px; }
.uitg-kop label.vink { flex-direction: row; align-items: center; gap: 6px; color: var(--tekst); font-size: 13px; }
.uitg-kop .fld { width: 100%; box-sizing: border-box; }
.fld.ongeldig { border-color: #c0392b; background: #fff3f2; }
.uitg-melding { margin: 4px 0; padding: 6px 10px; border-radius: var(--rond); background: #fff8e1; }
.uitg-melding ul { margin: 4px 0 0 18px; padding: 0; }
.uitg-regels { width: 100%; border-collapse: collapse; margin-top: 6px; }
.uitg-regels th { text-align: left; font-size: 12px; color: var(--zacht); font-weight: normal; padding: 2px 3px; }
.uitg-regels td { padding: 2px 3px; }
.uitg-regels .fld { width: 100%; box-sizing: border-box; }
.uitg-regels .num, .uitg-regels .num .fld { text-align: right; }
.uitg-som { display: flex; justify-content: flex-end; gap: 18px; margin: 6px 0; font-variant-numeric: tabular-nums; }
.uitg-bijlagen { margin-top: 8px; }
.uitg-bijlage { display: flex; align-items: center; gap: 8px; padding: 2px 0; }
.uitg-bijlage .naam { cursor: default; overflow-wrap: anywhere; }
.uitg-bijlage .nieuw { font-size: 11px; color: var(--zacht); }
.uitg-fout { color: #c0392b; min-height: 1.2em; white-space: pre-wrap; }
.uitg-sub { color: var(--zacht); font-size: 12px; }
.uitg-kp.dlg, .uitg-inbox.dlg { width: min(860px, 96vw); }
.uitg-kp-form { display: flex; gap: 6px; margin: 8px 0; }
.uitg-kp-lijst, .uitg-inbox-lijst { width: 100%; border-collapse: collapse; }
.uitg-kp-lijst td, .uitg-kp-lijst th, .uitg-inbox-lijst td, .uitg-inbox-lijst th { padding: 4px 6px; border-bottom: 1px solid var(--lijn); text-align: left; }
.uitg-kp-lijst tr.bewerkt td { background: var(--focus); }
.uitg-inbox-lijst tr.gekozen td { background: var(--focus); }
.uitg-inbox-lijst td.num { white-space: nowrap; text-align: right; }
.uitg-tag { font-size: 11px; background: var(--focus); border-radius: 999px; padding: 0 6px; margin-left: 4px; }
.uitg-inbox-f { display: flex; gap: 4px; margin: 6px 0; }
.uitg-inbox-f .btn.actief { background: var(--focus); border-color: var(--accent); font-weight: bold; }
`;
  document.head.appendChild(css);

  const FILTERS = [
    ['alle', () => t('Alle', 'All', 'Alle'), () => true],
    ['betaald', () => t('Betaald', 'Paid', 'Bezahlt'), r => Number(r.CardStatus) === 1],
    ['open', () => t('Open', 'Open', 'Offen'), r => Number(r.CardStatus) !== 1],
  ];

  let el = null;
  let grid = null;
  let rijen = [];
  let geladen = false;
  let herladen = false;
  let vraagNr = 0;
  let filter = opslagLezen('uit.filter', v => FILTERS.some(f => f[0] === v), 'alle');
  let jaar = opslagLezen('uit.jaar', v => v === 'alle' || /^\d{4}$/.test(v), null);
  let periode = opslagLezen('uit.periode', v => v === 'jaar' || /^q[1-4]$/.test(v) || /^m([1-9]|1[0-2])$/.test(v), 'jaar');
  let venster = null;      // the open expense window's state
  let lezenBezig = false;  // a recognition runs
  let lezenKiezen = false;  // its file is being chosen

  function opslagLezen(sleutel, geldig, standaard) {
    let v = null;
    try { v = localStorage.getItem(sleutel); } catch (e) { v = null; }
    return v !== null && geldig(v) ? v : standaard;
  }
  function opslaan(sleutel, v) {
    try { localStorage.setItem(sleutel, v); } catch (e) { /* no storage */ }
  }
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const mag = (k, n) => (window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag(k, n) : true);
  const magBewerken = () => mag('uitgaven', 2);
  const magBoeken = () => mag('uitgaven', 2) && mag('peppol', 2);
  const peppolAan = () => !(window.Modules && typeof Modules.aan === 'function') || Modules.aan('peppol');
  function isoTekst(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(iso || ''));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : String(iso || '');
  }
  function maak(tag, klasse, tekst) {
    const e = document.createElement(tag);
    if (klasse) e.className = klasse;
    if (tekst !== undefined && tekst !== null) e.textContent = tekst;
    return e;
  }
  function knop(tekst, klasse, f, titel) {
    const b = maak('button', 'btn ' + (klasse || ''), tekst);
    b.type = 'button';
    if (titel) b.title = titel;
    if (f) b.onclick = f;
    return b;
  }
  // A dialog of this screen on the one dialog: {wrap and dlg (the <dialog>), kop, titel, x (its
  // cross), lijf, voet, werk (its declaration with the shell), sluit()}. `opSluiten` is what
  // Escape, the cross and the backdrop do: the screen's own closing, which may ask first or
  // refuse; `werk` its declaration of its work (see Dialoog.open).
  function dialoog(klasse, titel, opSluiten, werk) {
    const d = Dialoog.open({ titel, klasse, werk, opAnnuleren: () => opSluiten() });
    d.voet.hidden = false;
    d.titel.classList.add('titel');
    return { wrap: d.element, dlg: d.element, kop: d.kop, titel: d.titel, x: d.kruis, lijf: d.body, voet: d.voet, werk: d.werk, sluit: () => d.sluit() };
  }

  // ---------------------------------------------------------------------------------------
  // Numbers

  // A typed number: blanks and the euro sign go; the last ',' or '.' is the decimal
  // separator, except that one lone separator followed by exactly three digits that is the
  // language's thousands separator reads as thousands. Empty gives `leeg`; unreadable null.
  function getalLezen(tekst, leeg) {
    const s = String(tekst ?? '').replace(/[\s\u00a0\u202f€]/g, '');
    if (s === '') return leeg;
    const duizend = TAAL === 'en' ? ',' : '.';
    const i = Math.max(s.lastIndexOf(','), s.lastIndexOf('.'));
    let gewoon = s;
    if (i >= 0) {
      const voor = s.slice(0, i), na = s.slice(i + 1);
      if (s[i] === duizend && /^\d{3}$/.test(na) && !/[.,]/.test(voor)) gewoon = voor + na;
      else gewoon = voor.replace(/[.,]/g, '') + '.' + na;
    }
    if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(gewoon)) return null;
    const v = Number(gewoon);
    return Number.isFinite(v) ? v : null;
  }
  const decimaal = s => (TAAL === 'en' ? s : s.replace('.', ','));
  // Quantities, prices and rates: at most 4 decimals, trailing zeros removed.
  const getal4 = v => decimaal(String(Number((Number(v) || 0).toFixed(4))));
  // Amounts: always 2 decimals.
  const getal2 = v => decimaal((Number(v) || 0).toFixed(2));
  const rond2 = x => Math.round((x + Math.sign(x) * 0.000000001) * 100) / 100;
  const regelExcl = r => rond2(r.aantal * r.prijsExcl);
  const regelIncl = r => rond2(r.aantal * r.prijsExcl * (100 + r.btw) / 100);
  function grootteTekst(n) {
    n = Number(n) || 0;
    if (n < 1000) return t('{n} bytes', '{n} bytes', '{n} Bytes', { n });
    if (n < 1000000) return Math.round(n / 1000) + ' kB';
    return decimaal((n / 1000000).toFixed(1)) + ' MB';
  }

  // ---------------------------------------------------------------------------------------
  // The list

  function inPeriode(r) {
    const j = gekozenJaar();
    if (j === 'alle') return true;
    if (String(r.Jaar) !== String(j)) return false;
    const m = Number(r.Maand);
    if (periode.startsWith('q')) return Math.ceil(m / 3) === Number(periode.slice(1));
    if (periode.startsWith('m')) return m === Number(periode.slice(1));
    return true;
  }
  // The chosen year; before any choice the newest year with expenses, else this year. The
  // filter asks it for every row, so the newest year is found once per loaded list.
  let nieuwste = { van: null, jaar: '' };
  // While a first screenful stands for the list: the year it took and every year there is.
  let voorlopig = null;
  function gekozenJaar() {
    if (jaar !== null) return jaar;
    if (voorlopig) return voorlopig.jaar;
    if (nieuwste.van !== rijen) {
      const hoogste = rijen.reduce((m, r) => Math.max(m, Number(r.Jaar) || 0), 0);
      nieuwste = { van: rijen, jaar: String(hoogste > 0 ? hoogste : new Date().getFullYear()) };
    }
    return nieuwste.jaar;
  }
  function periodeNaam() {
    const j = gekozenJaar();
    if (j === 'alle') return t('alle jaren', 'all years', 'alle Jahre');
    if (periode.startsWith('q')) return t('{q}e kwartaal {j}', 'quarter {q} {j}', '{q}. Quartal {j}', { q: periode.slice(1), j });
    if (periode.startsWith('m')) return MAANDNAMEN[Number(periode.slice(1)) - 1] + ' ' + j;
    return j;
  }

  const KOLOMMEN = () => [
    { field: 'Datum', title: t('Datum', 'Date', 'Datum'), type: 'date', width: 92 },
    { field: 'Titel', title: t('Titel', 'Title', 'Titel'), width: 200 },
    { field: 'Relatie', title: t('Relatie', 'Contact', 'Kontakt'), width: 180 },
    { field: 'StatusText', title: t('Status', 'Status', 'Status'), width: 90,
      html: r => html`<span class="badge ${Number(r.CardStatus) === 1 ? 'st-groen' : 'st-blauw'}">${r.StatusText}</span>` },
    { field: 'Omschrijvingen', title: t('Omschrijving', 'Description', 'Beschreibung'), width: 240 },
    { field: 'Kostenplaatsen', title: t('Kostenplaats', 'Cost centre', 'Kostenstelle'), width: 150 },
    { field: 'TotaalExclBTW', title: t('Excl. btw', 'Excl. VAT', 'Netto'), type: 'money', width: 100, align: 'num', sum: true },
    { field: 'TotaalBtw', title: t('Btw', 'VAT', 'MwSt.'), type: 'money', width: 90, align: 'num', sum: true },
    { field: 'TotaalInclBTW', title: t('Incl. btw', 'Incl. VAT', 'Brutto'), type: 'money', width: 100, align: 'num', sum: true },
    { field: 'Voorbelasting', title: t('Voorbelasting', 'Input VAT', 'Vorsteuer'), type: 'money', width: 100, align: 'num', sum: true, hidden: true },
    { field: 'ExclAftrekbaar', title: t('Excl. aftrekbaar', 'Excl. deductible', 'Netto abziehbar'), type: 'money', width: 100, align: 'num', sum: true, hidden: true },
    { field: 'BetaaldVia', title: t('Betaald via', 'Paid via', 'Bezahlt über'), width: 120, hidden: true },
    { field: 'AantalRegels', title: t('Regels', 'Lines', 'Zeilen'), type: 'int', width: 60, align: 'num', hidden: true },
    { field: 'Bijlagen', title: t('Bijlagen', 'Attachments', 'Anhänge'), type: 'int', width: 70, align: 'num' },
    { field: 'CompanyName', title: t('Bedrijf', 'Company', 'Firma'), width: 140, hidden: true },
    { field: 'ID', title: t('Nr.', 'No.', 'Nr.'), type: 'int', width: 60, align: 'num', hidden: true },
  ];

  // The tab at load; its page when it is first needed (`el` is set then).
  function opbouwen() {
    const main = schermTab('uitgaven', t('Uitgaven', 'Expenses', 'Ausgaben'), 'uitgaven');
    schermOpbouwen('uitgaven', () => inhoudOpbouwen(main));
    document.addEventListener('modules', moduleZetten);
    moduleZetten();
  }

  function inhoudOpbouwen(main) {
    el = main;
    const balk1 = maak('div', 'uitg-balk');
    balk1.append(maak('h2', 'titel', t('Uitgaven', 'Expenses', 'Ausgaben')));
    const filters = maak('div', 'uitg-filters');
    filters.setAttribute('role', 'group');
    for (const [sleutel] of FILTERS) {
      const b = knop('', 'small', () => { filter = sleutel; opslaan('uit.filter', sleutel); toepassen(); });
      b.dataset.filter = sleutel;
      b.id = 'uitgFilter-' + sleutel;
      filters.appendChild(b);
    }
    const jaarSel = maak('select', 'fld');
    jaarSel.id = 'uitgJaar';
    jaarSel.onchange = () => { jaar = jaarSel.value; opslaan('uit.jaar', jaar); toepassen(); };
    const perSel = maak('select', 'fld');
    perSel.id = 'uitgPeriode';
    const opties = [['jaar', t('Heel jaar', 'Whole year', 'Ganzes Jahr')]];
    for (let q = 1; q <= 4; ++q) opties.push(['q' + q, t('{q}e kwartaal', 'Quarter {q}', '{q}. Quartal', { q })]);
    MAANDNAMEN.forEach((m, i) => opties.push(['m' + (i + 1), m]));
    for (const [w, tekst] of opties) { const o = maak('option', '', tekst); o.value = w; perSel.appendChild(o); }
    perSel.onchange = () => { periode = perSel.value; opslaan('uit.periode', periode); toepassen(); };
    balk1.append(filters, jaarSel, perSel, maak('span', 'uitg-vul'));

    const balk2 = maak('div', 'uitg-balk');
    const zoek = maak('input', 'fld uitg-zoek');
    zoek.type = 'search';
    zoek.id = 'uitgZoek';
    zoek.placeholder = t('Uitgaven zoeken…  (Ctrl+F)', 'Search expenses…  (Ctrl+F)', 'Ausgaben suchen…  (Strg+F)');
    zoek.addEventListener('input', () => { grid.setSearch(zoek.value); naFilter(); });
    zoek.addEventListener('keydown', e => {
      if (e.key === 'Escape') { e.preventDefault(); zoek.value = ''; grid.setSearch(''); naFilter(); }
      else if (e.key === 'ArrowDown') { e.preventDefault(); grid.scroll.focus(); }
    });
    const acties = maak('div', 'uitg-balk');
    const nieuw = knop(t('Nieuwe uitgave', 'New expense', 'Neue Ausgabe'), 'small primary', () => nieuweUitgave());
    nieuw.id = 'uitgNieuw';
    const lezen = knop(t('Factuur inlezen', 'Read invoice', 'Rechnung einlesen'), 'small', () => lezenKlik(),
      t('Een PDF of foto van een inkoopfactuur of bon laten lezen (AI) en als uitgave invullen',
        'Have a PDF or photo of a purchase invoice or receipt read (AI) and filled in as an expense',
        'Ein PDF oder Foto einer Eingangsrechnung oder eines Belegs lesen lassen (KI) und als Ausgabe ausfüllen'));
    lezen.id = 'uitgLezen';
    const inbox = knop(t('PEPPOL-inbox', 'PEPPOL inbox', 'PEPPOL-Posteingang'), 'small', () => inboxOpenen());
    inbox.id = 'uitgPeppolInbox';
    const kp = knop(t('Kostenplaatsen', 'Cost centres', 'Kostenstellen'), 'small', () => kostenplaatsenOpenen());
    kp.id = 'uitgKostenplaatsen';
    const open = knop(t('Openen', 'Open', 'Öffnen'), 'small', () => { const r = gekozen(); if (r) openen(r.ID); });
    open.id = 'uitgOpenen';
    const kopie = knop(t('Kopiëren', 'Copy', 'Kopieren'), 'small', () => { const r = gekozen(); if (r) kopieOpenen(r.ID); });
    kopie.id = 'uitgKopie';
    const weg = knop(t('Verwijderen', 'Delete', 'Löschen'), 'small', () => lijstVerwijderen());
    weg.id = 'uitgVerwijder';
    acties.append(nieuw, lezen, inbox, kp, open, kopie, weg);
    balk2.append(zoek, maak('span', 'muted uitg-telling'), maak('span', 'uitg-vul'), acties);

    const gridEl = maak('div', 'uitg-grid');
    const totaal = maak('div', 'uitg-totaal');
    totaal.id = 'uitgTotaal';
    el.append(balk1, balk2, gridEl, totaal);
    grid = new Grid(gridEl, {
      id: 'uitgaven', key: 'ID', columns: KOLOMMEN(), footer: true, sort: { field: 'Datum', dir: -1 },
      emptyText: t('Geen uitgaven', 'No expenses', 'Keine Ausgaben'),
      onFocus: () => knoppenZetten(),
      onOpen: r => openen(r.ID),
    });
    grid.scroll.addEventListener('keydown', e => {
      if (e.key === 'Delete') { e.preventDefault(); lijstVerwijderen(); }
    });
    wijzigingenVolgen(SOORTEN_DIE_HERLADEN, zichtbaar, () => laad(), () => { herladen = true; }, 'uitgaven');
    document.addEventListener('rechten', knoppenZetten);
    moduleZetten();
    toepassen();
  }

  function moduleZetten() {
    const aan = !(window.Modules && typeof Modules.aan === 'function') || Modules.aan('uitgaven');
    const tabKnop = document.querySelector('#tabs [data-tab="uitgaven"]');
    if (tabKnop) tabKnop.hidden = !aan;
    if (el) el.querySelector('#uitgPeppolInbox').hidden = !peppolAan();
  }

  function knoppenZetten() {
    if (!el) return;
    const r = gekozen();
    const b = magBewerken();
    el.querySelector('#uitgNieuw').disabled = !b;
    el.querySelector('#uitgLezen').disabled = !b || !invoke;
    el.querySelector('#uitgOpenen').disabled = !r;
    el.querySelector('#uitgKopie').disabled = !r || !b;
    el.querySelector('#uitgVerwijder').disabled = !r || !b;
  }

  function gekozen() { return grid && grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null; }

  function jarenZetten() {
    const sel = el.querySelector('#uitgJaar');
    const j = gekozenJaar();
    const jaren = new Set((voorlopig ? voorlopig.jaren : [...new Set(rijen.map(r => String(r.Jaar)))]).filter(x => /^\d{4}$/.test(x)));
    jaren.add(String(new Date().getFullYear()));
    if (j !== 'alle') jaren.add(j);
    sel.textContent = '';
    const alle = maak('option', '', t('Alle jaren', 'All years', 'Alle Jahre'));
    alle.value = 'alle';
    sel.appendChild(alle);
    for (const x of [...jaren].sort((a, b) => Number(b) - Number(a))) {
      const o = maak('option', '', x);
      o.value = x;
      sel.appendChild(o);
    }
    sel.value = j;
    const per = el.querySelector('#uitgPeriode');
    per.value = periode;
    per.disabled = j === 'alle';
  }

  // `gegevens`: newly read rows, which the grid then draws once, with the filter in place.
  function toepassen(gegevens) {
    if (!grid) return;
    jarenZetten();
    const f = FILTERS.find(x => x[0] === filter) || FILTERS[0];
    const test = r => inPeriode(r) && f[2](r);
    if (gegevens) {
      grid.filter = test;
      grid.setData(gegevens);
    } else {
      grid.setFilter(test);
    }
    naFilter();
  }

  function naFilter() {
    if (voorlopig && voorlopig.aantallen) filterknoppenAantallen(el, FILTERS, voorlopig.aantallen, filter, 'uitg-aantal');
    else filterknoppenTekenen(el, FILTERS, rijen.filter(inPeriode), filter, 'uitg-aantal');
    totalenZetten();
    const r = grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null;
    grid.setFocus(r ? r.ID : (grid.view[0] ? grid.view[0].ID : null), false);
    knoppenZetten();
  }

  function totalenZetten() {
    const sommen = voorlopig && voorlopig.sommen;
    const som = veld => (sommen ? Number(sommen[veld]) || 0 : grid.view.reduce((s, r) => s + (Number(r[veld]) || 0), 0));
    const bar = el.querySelector('#uitgTotaal');
    bar.textContent = '';
    const deel = (label, bedrag, titel) => {
      const s = maak('span', '', label);
      s.appendChild(maak('b', '', fmtMoney(rond2(bedrag))));
      if (titel) s.title = titel;
      bar.appendChild(s);
    };
    deel(t('Excl. btw', 'Excl. VAT', 'Netto'), som('TotaalExclBTW'));
    deel(t('Btw', 'VAT', 'MwSt.'), som('TotaalBtw'));
    deel(t('Incl. btw', 'Incl. VAT', 'Brutto'), som('TotaalInclBTW'));
    deel(t('Voorbelasting', 'Input VAT', 'Vorsteuer'), som('Voorbelasting'),
      t('Voorbelasting: de btw van regels waarvan de btw aftrekbaar is', 'Input VAT: the VAT of lines with deductible VAT',
        'Vorsteuer: die MwSt. der Zeilen mit abziehbarer MwSt.'));
    const p = maak('span', 'uitg-periode', periodeNaam());
    p.id = 'uitgPeriodeNaam';
    bar.appendChild(p);
  }

  const rijenLezen = tabel => {
    const uit = toObjects(tabel);
    for (const r of uit) r.StatusText = statusNaam(Number(r.CardStatus) === 1 ? 1 : 0);
    return uit;
  };
  // A list that grows with the file shows its first screenful first, read on its own in the
  // tab's period and status, when the grid shows it from its top in its own date order without
  // a search; then the count, sums and years of the whole list; the rest follows.
  async function eersteScherm(nr) {
    if (grid.zoek || grid.scroll.scrollTop > 0 || (grid.sort && !(grid.sort.field === 'Datum' && grid.sort.dir === -1))) return false;
    const keuze = jaar !== null ? { jaar, periode, filter } : { periode, filter };
    let a;
    try { a = await api('uitgaven', Object.assign({ eerste: grid.schermRijen() }, keuze)); } catch (e) { return false; }
    if (nr !== vraagNr || !a || !Array.isArray(a.rows)) return false;
    voorlopig = { jaar: a.jaar ?? String(new Date().getFullYear()), jaren: [], sommen: null, aantallen: null };
    grid.filter = null;  // the rows are those of the tab's choice already
    grid.setVoorlopig(rijenLezen(a));
    let tt;
    try { tt = await api('uitgaven', Object.assign({ eerste: 0, totalen: true }, keuze)); } catch (e) { return true; }
    if (nr !== vraagNr || !tt) return true;
    Object.assign(voorlopig, { jaren: Array.isArray(tt.jaren) ? tt.jaren.map(String) : [], sommen: tt.sommen || {}, aantallen: tt.aantallen || {} });
    grid.setTotalen({ aantal: tt.aantal, sommen: tt.sommen });
    jarenZetten();
    naFilter();
    return true;
  }

  // Loads the list; `kies` selects that expense afterwards.
  async function laad(kies) {
    if (!el || !invoke) return;
    const nr = ++vraagNr;
    const eerst = await eersteScherm(nr);
    if (nr !== vraagNr) return;
    let tabel;
    try {
      tabel = await api('uitgaven', {});
    } catch (e) {
      if (nr === vraagNr) {
        if (eerst) { voorlopig = null; toepassen(rijen); }
        toast(foutTekst(e), 5000);
      }
      return;
    }
    if (nr !== vraagNr) return;
    voorlopig = null;
    rijen = rijenLezen(tabel);
    geladen = true;
    herladen = false;
    if (kies !== undefined && kies !== null) grid.focusedKey = kies;
    toepassen(rijen);
    if (kies !== undefined && kies !== null) grid.setFocus(kies, true);
  }

  function naamVan(r) {
    return String(r.Titel || '').trim() || String(r.Omschrijvingen || '').trim() || fmtDate(r.Datum);
  }

  async function lijstVerwijderen() {
    const r = gekozen();
    if (!r || !magBewerken()) return;
    const vraag = t('De uitgave “{n}” van {d} ({b}) verwijderen? Dit kan niet ongedaan worden.',
      'Delete the expense “{n}” of {d} ({b})? This cannot be undone.',
      'Die Ausgabe „{n}“ vom {d} ({b}) löschen? Das kann nicht rückgängig gemacht werden.',
      { n: naamVan(r), d: fmtDate(r.Datum), b: fmtMoney(r.TotaalInclBTW) });
    if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: vraag, ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
    try {
      await api('uitgave_verwijderen', { id: r.ID });
      toast(t('Uitgave verwijderd', 'Expense deleted', 'Ausgabe gelöscht'));
    } catch (e) {
      toast(foutTekst(e), 5000);
    }
    await laad();
  }

  // After a save: the list with the saved expense selected, in its year when the chosen
  // year does not hold it.
  async function naOpslaan(id, datum) {
    const j = String(datum || '').slice(0, 4);
    const g = gekozenJaar();
    if (/^\d{4}$/.test(j) && g !== 'alle' && g !== j) {
      jaar = j;
      periode = 'jaar';
      opslaan('uit.jaar', jaar);
      opslaan('uit.periode', periode);
    }
    await laad(id);
  }

  // ---------------------------------------------------------------------------------------
  // The expense window

  async function formulierLaden(args) {
    try {
      return await api('uitgave', args);
    } catch (e) {
      toast(foutTekst(e), 5000);
      return null;
    }
  }

  // `naSluiten` runs when the window closes (the projects tab reloads then).
  async function openen(id, kopie, naSluiten) {
    if (venster || id === null || id === undefined) return;
    const bewerken = magBewerken();
    const form = await formulierLaden({ id: Number(id), bewerken });
    if (!form) return;
    vensterOpenen(form, { slot: bewerken ? Number(id) : null, alleenLezen: !bewerken, naSluiten: typeof naSluiten === 'function' ? naSluiten : null });
  }
  async function nieuweUitgave() {
    if (venster || !magBewerken()) return;
    const form = await formulierLaden({});
    if (form) vensterOpenen(form, {});
  }
  async function kopieOpenen(id) {
    if (venster || !magBewerken()) return;
    const form = await formulierLaden({ id: Number(id), bewerken: false });
    if (!form) return;
    form.uitgave.id = null;
    form.uitgave.gewijzigdOp = null;
    form.uitgave.gewijzigdDoor = '';
    form.uitgave.datum = vandaag();
    form.bijlagen = [];
    vensterOpenen(form, { gewijzigd: true });
  }
  // A proposal (bank debit, received e-invoice, recognised file): a form with the extra keys
  // nieuweRelatie, peppolInbox, bankTransactie, controle and bijlagenNieuw. `naSluiten` runs
  // after the window closes, saved or not.
  function voorstel(form, naSluiten) {
    if (venster || !form) return;
    vensterOpenen(form, { gewijzigd: true, voorstel: true, naSluiten });
  }

  function leverancierLabel(naam, id) { return naam + ' (' + id + ')'; }
  const nieuwLabel = n => n + ' (' + t('nieuw', 'new', 'neu') + ')';

  // The expense window: its state, then the header fields, the lines, the attachments, the
  // footer and its keys, each drawn by a function of its own.
  function vensterOpenen(form, opties) {
    const v = vensterStaat(form, opties);
    if (!v.regels.length) v.regels.push(nieuweRegel(v));
    venster = v;
    // The expense by its own account of its changes; a close of the window asks what Close asks.
    const d = dialoog('uitg-venster', v.kop.id ? t('Uitgave', 'Expense', 'Ausgabe') : t('Nieuwe uitgave', 'New expense', 'Neue Ausgabe'), () => vensterSluiten(), {
      heeftWerk: () => venster === v && v.gewijzigd && !v.alleenLezen,
      opslaan: vensterOpslaan,
    });
    v.d = d;
    const sub = maak('div', 'uitg-sub');
    d.lijf.appendChild(sub);
    v.sub = sub;
    const datum = kopVelden(v);
    v.meldingen = maak('div', 'uitg-meldingen');
    d.lijf.appendChild(v.meldingen);
    regelTabel(v);
    bijlagenDeel(v);
    v.fout = maak('div', 'uitg-fout');
    v.fout.id = 'uitgFout';
    d.lijf.appendChild(v.fout);
    vensterVoet(v);
    vensterToetsen(v);

    kopZetten();
    meldingenZetten();
    regelsTekenen();
    bijlagenTekenen();
    if (opties.voorstel) {
      const kp = v.tbody.querySelector('.uitg-kp');
      if (kp) kp.focus();
    } else {
      // The date stands filled in (today for a new one): what the user types first is the title.
      const titel = d.lijf.querySelector('#uitgTitel');
      (titel && !titel.disabled && !titel.readOnly ? titel : datum).focus();
    }
  }

  function vensterStaat(form, opties) {
    const kop = Object.assign({}, form.uitgave || {});
    const keuzes = form.keuzes || {};
    return {
      form, kop, keuzes,
      regels: (Array.isArray(form.regels) ? form.regels : []).map(r => ({
        omschrijving: String(r.omschrijving ?? ''), kostenplaats: String(r.kostenplaats ?? ''), via: String(r.via ?? ''),
        aantal: Number(r.aantal) || 0, prijsExcl: Number(r.prijsExcl) || 0, btw: Number(r.btw) || 0, aftrekbaar: r.aftrekbaar !== false,
      })),
      bijlagen: (Array.isArray(form.bijlagen) ? form.bijlagen : []).map(b => ({ id: b.id, naam: String(b.naam ?? ''), grootte: b.grootte }))
        .concat((Array.isArray(form.bijlagenNieuw) ? form.bijlagenNieuw : []).map(b => ({ naam: String(b.naam ?? ''), grootte: b.grootte, data: b.data }))),
      weg: [],
      slot: opties.slot ?? null,
      gewijzigd: !!opties.gewijzigd,
      alleenLezen: !!opties.alleenLezen,
      naSluiten: opties.naSluiten || null,
      nieuweRelatie: form.nieuweRelatie && typeof form.nieuweRelatie === 'object' ? form.nieuweRelatie : null,
      peppolInbox: form.peppolInbox ?? null,
      bankTransactie: form.bankTransactie ?? null,
      controle: Array.isArray(form.controle) ? form.controle.map(String) : [],
      ongeldig: new Set(),
      bezig: false,
    };
  }

  // Date, title, supplier, own company (where there are several), project and paid; gives
  // the date field.
  function kopVelden(v) {
    const { kop, keuzes, d } = v;
    const velden = maak('div', 'uitg-kop');
    const veld = (label, e) => { const l = maak('label', '', label); l.appendChild(e); velden.appendChild(l); return e; };
    const datum = datumVeld({ klasse: 'fld', id: 'uitgDatum' });
    datum.value = String(kop.datum || '').slice(0, 10);
    datum.oninput = () => { kop.datum = datum.value; veranderd(); };
    veld(t('Datum', 'Date', 'Datum'), datum);
    const titel = maak('input', 'fld');
    titel.id = 'uitgTitel';
    titel.maxLength = 255;
    titel.value = String(kop.titel || '');
    titel.oninput = () => { kop.titel = titel.value; veranderd(); };
    veld(t('Titel', 'Title', 'Titel'), titel);
    const lev = maak('input', 'fld');
    lev.id = 'uitgLeverancier';
    lev.setAttribute('list', 'uitgLeveranciers');
    const levLijst = maak('datalist');
    levLijst.id = 'uitgLeveranciers';
    for (const r of Array.isArray(keuzes.relaties) ? keuzes.relaties : []) {
      const o = maak('option');
      o.value = leverancierLabel(r.naam, r.id);
      levLijst.appendChild(o);
    }
    if (kop.klantId !== null && kop.klantId !== undefined) lev.value = leverancierLabel(kop.relatie || '', kop.klantId);
    else if (v.nieuweRelatie) lev.value = nieuwLabel(String(v.nieuweRelatie.naam || ''));
    lev.oninput = () => { leverancierLezen(); veranderd(); };
    veld(t('Leverancier', 'Supplier', 'Lieferant'), lev).after(levLijst);
    // The supplier's hint comes in a line of its own under the header's fields, which keeps its
    // room also while hidden, so that no field moves when it comes at a refused save.
    const levHint = veldregel({ klasse: 'uitg-levhint', id: 'uitgLevHint' }, 2);
    levHint.hidden = true;
    v.lev = lev;
    v.levHint = levHint;
    const bedrijven = Array.isArray(keuzes.bedrijven) ? keuzes.bedrijven : [];
    if (bedrijven.length > 1) {
      const sel = maak('select', 'fld');
      sel.id = 'uitgBedrijf';
      for (const b of bedrijven) { const o = maak('option', '', b.naam); o.value = String(b.id); sel.appendChild(o); }
      sel.value = String(kop.bedrijf ?? bedrijven[0].id);
      sel.onchange = () => {
        kop.bedrijf = Number(sel.value);
        if (vrijgesteld()) for (const r of v.regels) r.btw = 0;
        meldingenZetten();
        regelsTekenen();
        veranderd();
      };
      veld(t('Eigen bedrijf', 'Own company', 'Eigene Firma'), sel);
    }
    // The project choice of the projects screen, when that screen is there.
    if (window.Projecten && typeof window.Projecten.kiesVeld === 'function') {
      const houder = maak('div');
      zetHtml(houder, window.Projecten.kiesVeld(kop.projectId, null, 'id="uitgProject"', ''));
      const sel = houder.querySelector('select');
      if (sel) {
        sel.onchange = () => { kop.projectId = Number(sel.value) > 0 ? Number(sel.value) : null; veranderd(); };
        velden.appendChild(houder.firstElementChild);
      }
    }
    const betaald = maak('input');
    betaald.type = 'checkbox';
    betaald.id = 'uitgBetaald';
    betaald.checked = kop.betaald !== false;
    betaald.onchange = () => { kop.betaald = betaald.checked; veranderd(); };
    const bl = maak('label', 'vink');
    bl.append(betaald, document.createTextNode(t('Betaald', 'Paid', 'Bezahlt')));
    velden.append(bl, levHint);
    d.lijf.appendChild(velden);
    return datum;
  }

  // The lines' table with the lists of cost centres and ways of payment, the line button and the sum.
  function regelTabel(v) {
    const { keuzes, d } = v;
    const kpLijst = maak('datalist');
    kpLijst.id = 'uitgKpLijst';
    for (const n of Array.isArray(keuzes.kostenplaatsen) ? keuzes.kostenplaatsen : []) { const o = maak('option'); o.value = n; kpLijst.appendChild(o); }
    const viaLijst = maak('datalist');
    viaLijst.id = 'uitgViaLijst';
    for (const n of Array.isArray(keuzes.wijzen) ? keuzes.wijzen : []) { const o = maak('option'); o.value = n; viaLijst.appendChild(o); }
    const tabel = maak('table', 'uitg-regels');
    tabel.id = 'uitgRegels';
    const th = maak('tr');
    for (const [k, n] of [['', t('Omschrijving', 'Description', 'Beschreibung')], ['', t('Kostenplaats', 'Cost centre', 'Kostenstelle')],
      ['num', t('Aantal', 'Quantity', 'Menge')], ['num', t('Prijs excl.', 'Price excl.', 'Preis netto')], ['', t('Btw %', 'VAT %', 'MwSt. %')],
      ['num', t('Bedrag incl.', 'Amount incl.', 'Betrag brutto')], ['', t('Aftrekbaar', 'Deductible', 'Abziehbar')],
      ['', t('Betaald via', 'Paid via', 'Bezahlt über')], ['', '']]) {
      th.appendChild(maak('th', k, n));
    }
    const thead = maak('thead');
    thead.appendChild(th);
    v.tbody = maak('tbody');
    tabel.append(thead, v.tbody);
    d.lijf.append(kpLijst, viaLijst, tabel);
    const plus = knop(t('+ Regel', '+ Line', '+ Zeile'), 'small', () => { v.regels.push(nieuweRegel(v)); regelsTekenen(); veranderd(); });
    plus.id = 'uitgRegelPlus';
    v.som = maak('div', 'uitg-som');
    v.som.id = 'uitgSom';
    d.lijf.append(plus, v.som);
  }

  function bijlagenDeel(v) {
    const bij = maak('div', 'uitg-bijlagen');
    bij.appendChild(maak('div', 'sublbl', t('Bijlagen', 'Attachments', 'Anhänge')));
    v.bijLijst = maak('div', 'uitg-bijlage-lijst');
    v.bijLijst.id = 'uitgBijlagen';
    v.bijFout = maak('div', 'uitg-fout');
    v.bijFout.id = 'uitgBijlageFout';
    const bijKnop = knop(t('Bijlage toevoegen…', 'Add attachment…', 'Anhang hinzufügen…'), 'small', () => bijlagenKiezen());
    bijKnop.id = 'uitgBijlageKnop';
    bij.append(v.bijLijst, v.bijFout, bijKnop);
    v.d.lijf.appendChild(bij);
  }

  // Delete and copy (for a stored expense that may be changed), close and save.
  function vensterVoet(v) {
    const { kop, d } = v;
    if (kop.id && !v.alleenLezen) {
      const weg = knop(t('Verwijderen', 'Delete', 'Löschen'), 'gevaar', () => vensterVerwijderen());
      weg.id = 'uitgVensterVerwijder';
      const kopie = knop(t('Kopiëren', 'Copy', 'Kopieren'), '', async () => { const id = kop.id; if (await vensterSluiten()) kopieOpenen(id); });
      kopie.id = 'uitgVensterKopie';
      d.voet.append(weg, kopie);
    }
    d.voet.appendChild(maak('span', 'uitg-vul'));
    const sluit = knop(t('Sluiten', 'Close', 'Schließen'), '', () => vensterSluiten());
    sluit.id = 'uitgSluiten';
    const bewaar = knop(t('Opslaan', 'Save', 'Speichern'), 'primary', () => d.werk.opslaan());
    bewaar.id = 'uitgOpslaan';
    bewaar.title = 'Ctrl+S / F6';
    bewaar.disabled = v.alleenLezen;
    v.bewaar = bewaar;
    d.voet.append(sluit, bewaar);
  }

  // F6 and Ctrl+S save; files dropped or pasted become attachments.
  function vensterToetsen({ d }) {
    d.wrap.addEventListener('keydown', e => {
      if (e.key === 'F6' || ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S'))) {
        e.preventDefault();
        e.stopPropagation();
        d.werk.opslaan();
      }
    });
    d.wrap.addEventListener('dragover', e => {
      if (!e.dataTransfer || ![...e.dataTransfer.types].includes('Files')) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    d.wrap.addEventListener('drop', e => {
      if (!e.dataTransfer || !e.dataTransfer.files || !e.dataTransfer.files.length) return;
      e.preventDefault();
      bijlagenToevoegen([...e.dataTransfer.files]);
    });
    d.wrap.addEventListener('paste', e => {
      const lijst = e.clipboardData ? [...e.clipboardData.items].filter(i => i.kind === 'file').map(i => i.getAsFile()).filter(Boolean) : [];
      if (!lijst.length) return;
      e.preventDefault();
      bijlagenToevoegen(lijst, true);
    });
  }

  function vrijgesteld() {
    const v = venster;
    const lijst = Array.isArray(v.keuzes.bedrijven) ? v.keuzes.bedrijven : [];
    const b = lijst.find(x => Number(x.id) === Number(v.kop.bedrijf)) || (v.kop.bedrijf == null ? lijst[0] : null);
    return !!(b && b.vrijgesteld);
  }

  function kopZetten() {
    const v = venster;
    const lijst = Array.isArray(v.keuzes.bedrijven) ? v.keuzes.bedrijven : [];
    const b = lijst.find(x => Number(x.id) === Number(v.kop.bedrijf)) || lijst[0];
    const delen = [];
    if (b) delen.push(b.naam);
    if (v.kop.gewijzigdOp) delen.push(t('gewijzigd {d} door {n}', 'changed {d} by {n}', 'geändert {d} von {n}',
      { d: String(v.kop.gewijzigdOp).slice(0, 16), n: v.kop.gewijzigdDoor || '' }));
    v.sub.textContent = delen.join(' · ');
  }

  function meldingenZetten() {
    const v = venster;
    v.meldingen.textContent = '';
    if (v.nieuweRelatie && v.lev.value === nieuwLabel(String(v.nieuweRelatie.naam || ''))) {
      const m = maak('div', 'uitg-melding', t('Leverancier {n} staat nog niet bij de klanten: Opslaan voegt hem toe als crediteur (met adres, btw-nummer en IBAN van de factuur).',
        'Supplier {n} is not among the customers yet: Save adds it as a creditor (with address, VAT number and IBAN from the invoice).',
        'Lieferant {n} ist noch nicht bei den Kunden: Speichern fügt ihn als Kreditor hinzu (mit Adresse, USt-IdNr. und IBAN aus der Rechnung).',
        { n: String(v.nieuweRelatie.naam || '') }));
      m.id = 'uitgNieuweRelatie';
      v.meldingen.appendChild(m);
    }
    if (v.controle.length) {
      const m = maak('div', 'uitg-melding', t('Kijk dit na:', 'Please check:', 'Bitte prüfen:'));
      m.id = 'uitgControle';
      const ul = maak('ul');
      for (const c of v.controle) ul.appendChild(maak('li', '', c));
      m.appendChild(ul);
      v.meldingen.appendChild(m);
    }
    if (vrijgesteld()) {
      const m = maak('div', 'uitg-melding', t('Dit bedrijf is vrijgesteld van btw: de regels hebben geen btw.',
        'This company is VAT exempt: the lines have no VAT.', 'Diese Firma ist von der MwSt. befreit: die Zeilen haben keine MwSt.'));
      m.id = 'uitgVrijgesteld';
      v.meldingen.appendChild(m);
    }
  }

  // The supplier field: a name ending in its number in parentheses, the proposed new
  // supplier exactly as shown, or empty; anything else is invalid.
  function leverancierLezen() {
    const v = venster;
    const tekst = v.lev.value.trim();
    let goed = true;
    if (tekst === '') {
      v.kop.klantId = null;
    } else if (v.nieuweRelatie && v.lev.value === nieuwLabel(String(v.nieuweRelatie.naam || ''))) {
      v.kop.klantId = null;
    } else {
      // The number decides; the saver checks that the contact still exists.
      const m = /\((\d+)\)$/.exec(tekst);
      if (m && Number(m[1]) > 0) v.kop.klantId = Number(m[1]);
      else goed = false;
    }
    ongeldigZetten(v.lev, !goed, GEEN_LEVERANCIER);
    if (goed && v.levHint) v.levHint.hidden = true;
    meldingenZetten();
  }

  // What a refused field says, after its name (the shell's field marks: the save names the
  // first refused field and what it takes).
  const NIET_GETAL = () => t('dit is geen getal; typ bijvoorbeeld 12,50.', 'this is not a number; type for example 12.50.', 'das ist keine Zahl; geben Sie zum Beispiel 12,50 ein.');
  const GEEN_LEVERANCIER = () => t('kies een leverancier uit de lijst, of laat het veld leeg.', 'choose a supplier from the list, or leave the field empty.', 'wählen Sie einen Lieferanten aus der Liste, oder lassen Sie das Feld leer.');
  function ongeldigZetten(veld, uit, melding = NIET_GETAL) {
    veld.classList.toggle('ongeldig', uit);
    veldMarkeren(veld, uit ? melding() : '');
    if (uit) venster.ongeldig.add(veld);
    else venster.ongeldig.delete(veld);
  }

  function veranderd() { if (venster) venster.gewijzigd = true; }

  function nieuweRegel(v) {
    const laatste = v.regels[v.regels.length - 1];
    const vrij = venster === v ? vrijgesteld() : false;
    const standaard = v.keuzes.btw && v.keuzes.btw.standaard !== undefined ? Number(v.keuzes.btw.standaard) : 0;
    return {
      omschrijving: '', kostenplaats: laatste ? laatste.kostenplaats : '',
      via: laatste ? laatste.via : String(v.keuzes.standaardVia || ''),
      aantal: 1, prijsExcl: 0, btw: vrij ? 0 : standaard, aftrekbaar: true,
    };
  }

  function tarieven() {
    const v = venster;
    const set = new Set((v.keuzes.btw && Array.isArray(v.keuzes.btw.pcts) ? v.keuzes.btw.pcts : []).map(Number));
    for (const r of v.regels) set.add(Number(r.btw));
    return [...set].filter(Number.isFinite).sort((a, b) => b - a);
  }

  function regelsTekenen() {
    const v = venster;
    const vrij = vrijgesteld();
    v.ongeldig.forEach(f => { if (v.tbody.contains(f)) v.ongeldig.delete(f); });
    v.tbody.textContent = '';
    const pcts = tarieven();
    v.regels.forEach((r, i) => {
      const tr = maak('tr');
      tr.dataset.i = String(i);
      const cel = (klasse, e) => { const td = maak('td', klasse); td.appendChild(e); tr.appendChild(td); return e; };
      const tekstveld = (klasse, waarde, max, lijst) => {
        const inp = maak('input', 'fld ' + klasse);
        inp.value = waarde;
        inp.maxLength = max;
        if (lijst) inp.setAttribute('list', lijst);
        return inp;
      };
      const oms = cel('', tekstveld('uitg-oms', r.omschrijving, 250));
      oms.oninput = () => { r.omschrijving = oms.value; veranderd(); };
      const kp = cel('', tekstveld('uitg-kp', r.kostenplaats, 80, 'uitgKpLijst'));
      kp.placeholder = t('geen', 'none', 'keine');
      kp.oninput = () => { r.kostenplaats = kp.value; veranderd(); };
      const aantal = cel('num', tekstveld('uitg-aantal', getal4(r.aantal), 20));
      aantal.style.width = '70px';
      const prijs = cel('num', tekstveld('uitg-prijs', getal4(r.prijsExcl), 20));
      prijs.style.width = '100px';
      const btw = cel('', maak('select', 'fld uitg-btw'));
      for (const p of pcts) { const o = maak('option', '', getal4(p) + '%'); o.value = String(p); btw.appendChild(o); }
      btw.value = String(r.btw);
      btw.disabled = vrij;
      const incl = cel('num', tekstveld('uitg-incl', getal2(regelIncl(r)), 20));
      incl.style.width = '100px';
      // The line's number fields carry their column's name and the line's number, so that a
      // refused value is named where the window says it.
      const regelnaam = k => t('{k}, regel {n}', '{k}, line {n}', '{k}, Zeile {n}', { k, n: i + 1 });
      aantal.setAttribute('aria-label', regelnaam(t('Aantal', 'Quantity', 'Menge')));
      prijs.setAttribute('aria-label', regelnaam(t('Prijs excl.', 'Price excl.', 'Preis netto')));
      incl.setAttribute('aria-label', regelnaam(t('Bedrag incl.', 'Amount incl.', 'Betrag brutto')));
      const aftrek = maak('input', 'uitg-aftrek');
      aftrek.type = 'checkbox';
      aftrek.checked = r.aftrekbaar;
      cel('c', aftrek);
      const via = cel('', tekstveld('uitg-via', r.via, 50, 'uitgViaLijst'));
      via.oninput = () => { r.via = via.value; veranderd(); };
      const weg = cel('', knop('×', 'small uitg-regelweg', () => {
        v.regels.splice(i, 1);
        if (!v.regels.length) v.regels.push(nieuweRegel(v));
        regelsTekenen();
        veranderd();
      }));
      weg.title = t('Regel verwijderen', 'Remove line', 'Zeile entfernen');

      const inclBijwerken = () => { incl.value = getal2(regelIncl(r)); ongeldigZetten(incl, false); somZetten(); };
      const getalVeld = (inp, sleutel, leeg) => {
        inp.oninput = () => {
          const w = getalLezen(inp.value, leeg);
          ongeldigZetten(inp, w === null);
          if (w !== null) { r[sleutel] = w; inclBijwerken(); }
          veranderd();
        };
        inp.onblur = () => { if (!inp.classList.contains('ongeldig')) inp.value = getal4(r[sleutel]); };
      };
      getalVeld(aantal, 'aantal', 1);
      getalVeld(prijs, 'prijsExcl', 0);
      btw.onchange = () => { r.btw = Number(btw.value); inclBijwerken(); veranderd(); };
      aftrek.onchange = () => { r.aftrekbaar = aftrek.checked; inclBijwerken(); veranderd(); };
      incl.oninput = () => {
        const w = getalLezen(incl.value, 0);
        ongeldigZetten(incl, w === null);
        if (w !== null) {
          if (r.aantal === 0) { r.aantal = 1; aantal.value = getal4(1); ongeldigZetten(aantal, false); }
          r.prijsExcl = w / r.aantal * 100 / (100 + r.btw);
          prijs.value = getal4(r.prijsExcl);
          ongeldigZetten(prijs, false);
          somZetten();
        }
        veranderd();
      };
      incl.onblur = () => { if (!incl.classList.contains('ongeldig')) incl.value = getal2(regelIncl(r)); };
      if (v.alleenLezen) tr.querySelectorAll('input, select, button').forEach(x => { x.disabled = true; });
      v.tbody.appendChild(tr);
    });
    somZetten();
  }

  function somZetten() {
    const v = venster;
    let excl = 0, incl = 0, aftrek = 0;
    for (const r of v.regels) {
      const e = regelExcl(r), i = regelIncl(r);
      excl += e;
      incl += i;
      if (r.aftrekbaar) aftrek += i - e;
    }
    v.som.textContent = '';
    const deel = (label, bedrag, id) => {
      const s = maak('span', '', label + ' ');
      const b = maak('b', '', fmtMoney(rond2(bedrag)));
      b.id = id;
      s.appendChild(b);
      v.som.appendChild(s);
    };
    deel(t('Excl. btw', 'Excl. VAT', 'Netto'), excl, 'uitgSomExcl');
    deel(t('Btw', 'VAT', 'MwSt.'), rond2(incl - excl), 'uitgSomBtw');
    deel(t('waarvan aftrekbare btw', 'of which deductible VAT', 'davon abziehbare MwSt.'), aftrek, 'uitgSomAftrek');
    deel(t('Incl. btw', 'Incl. VAT', 'Brutto'), incl, 'uitgSomIncl');
  }

  // ---- attachments ----

  function vrijeNaam(naam) {
    const bezet = new Set(venster.bijlagen.map(b => b.naam.toLowerCase()));
    if (!bezet.has(naam.toLowerCase())) return naam;
    const punt = naam.lastIndexOf('.');
    const stam = punt > 0 ? naam.slice(0, punt) : naam, ext = punt > 0 ? naam.slice(punt) : '';
    for (let n = 2; ; ++n) {
      const kandidaat = stam + ' (' + n + ')' + ext;
      if (!bezet.has(kandidaat.toLowerCase())) return kandidaat;
    }
  }

  function base64Lezen(blob) {
    return new Promise((klaar, mis) => {
      const r = new FileReader();
      r.onload = () => { const s = String(r.result); klaar(s.slice(s.indexOf(',') + 1)); };
      r.onerror = () => mis(r.error);
      r.readAsDataURL(blob);
    });
  }

  // Files from the button, a drop or the clipboard. A pasted picture has no name of its own
  // (Chromium calls every pasted bitmap "image.png").
  async function bijlagenToevoegen(bestanden, geplakt = false) {
    const v = venster;
    if (!v || v.alleenLezen || !bestanden.length) return;
    const fouten = [];
    for (const f of bestanden) {
      let naam = String(f.name || '');
      if (!naam || (geplakt && naam === 'image.png')) naam = t('plakken', 'pasted', 'eingefügt') + '.png';
      if (f.size > MAX_BIJLAGE) {
        fouten.push(t('{n} is te groot (maximaal 10 MB).', '{n} is too large (max. 10 MB).', '{n} ist zu groß (maximal 10 MB).', { n: naam }));
        continue;
      }
      let data;
      try { data = await base64Lezen(f); } catch (e) { fouten.push(naam + ': ' + foutTekst(e)); continue; }
      if (venster !== v) return;
      v.bijlagen.push({ naam: vrijeNaam(naam), grootte: f.size, data });
      veranderd();
    }
    v.bijFout.textContent = fouten.join('\n');
    bijlagenTekenen();
  }

  // Files chosen in the program's own open dialog go the way of dropped ones.
  async function bijlagenKiezen() {
    const v = venster;
    if (!v || v.alleenLezen) return;
    let gekozen;
    try {
      gekozen = await bestandenKiezen({ titel: t('Bijlagen kiezen', 'Choose attachments', 'Anhänge wählen'), meerdere: true, grens: MAX_BIJLAGE });
    } catch (e) {
      if (venster === v) v.bijFout.textContent = foutTekst(e);
      return;
    }
    if (gekozen && venster === v) bijlagenToevoegen(gekozen);
  }

  function bijlagenTekenen() {
    const v = venster;
    v.bijLijst.textContent = '';
    v.bijlagen.forEach((b, i) => {
      const rij = maak('div', 'uitg-bijlage');
      const naam = maak('span', 'naam', b.naam);
      rij.appendChild(naam);
      rij.appendChild(maak('span', 'muted', grootteTekst(b.grootte)));
      if (b.id !== undefined) {
        naam.ondblclick = () => bijlageOpen(b);
        rij.appendChild(knop(t('Openen', 'Open', 'Öffnen'), 'small uitg-bij-open', () => bijlageOpen(b)));
        rij.appendChild(knop(t('Opslaan', 'Save', 'Speichern'), 'small uitg-bij-bewaar', () => bijlageBewaar(b)));
      } else {
        rij.appendChild(maak('span', 'nieuw', t('nieuw', 'new', 'neu')));
      }
      if (!v.alleenLezen) {
        rij.appendChild(knop('×', 'small uitg-bij-weg', () => {
          if (b.id !== undefined) v.weg.push(b.id);
          v.bijlagen.splice(i, 1);
          veranderd();
          bijlagenTekenen();
        }, t('Bijlage verwijderen', 'Remove attachment', 'Anhang entfernen')));
      }
      v.bijLijst.appendChild(rij);
    });
  }

  async function bijlageOpen(b) {
    if (!invoke) return;
    try { await invoke('uitgavebijlage_open', { id: b.id }); } catch (e) { venster.bijFout.textContent = foutTekst(e); }
  }
  async function bijlageBewaar(b) {
    if (!invoke) return;
    try {
      const p = await invoke('uitgavebijlage_bewaar', { id: b.id });
      toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p }), 5000);
    } catch (e) {
      venster.bijFout.textContent = foutTekst(e);
    }
  }

  // ---- save, close, delete ----

  // True once the expense is stored (the window closes), false when refused.
  async function vensterOpslaan() {
    const v = venster;
    if (!v || v.bezig || v.alleenLezen) return false;
    v.fout.textContent = '';
    // The first refused field by its name and what it takes, focused.
    const onjuist = veldenNazien(v.d.lijf);
    if (onjuist || v.ongeldig.size) {
      v.fout.textContent = onjuist || t('Er staat een ongeldige waarde in het venster.', 'The window contains an invalid value.', 'Das Fenster enthält einen ungültigen Wert.');
      // A supplier typed by a name the customers do not hold yet: the field says what it
      // takes and how to add one.
      if (v.ongeldig.has(v.lev)) {
        v.levHint.hidden = false;
        veldregelZetten(v.levHint, t('Leverancier: kies er een uit de lijst (naam met nummer), of laat het veld leeg. Staat "{n}" nog niet bij de klanten, maak hem dan eerst aan met Nieuwe klant.',
          'Supplier: choose one from the list (name with number), or leave the field empty. If "{n}" is not among the customers yet, first create it with New customer.',
          'Lieferant: wählen Sie einen aus der Liste (Name mit Nummer), oder lassen Sie das Feld leer. Ist „{n}“ noch nicht bei den Kunden, legen Sie ihn zuerst mit Neuer Kunde an.', { n: v.lev.value.trim() }), 'fout');
        if (!onjuist) v.lev.focus();
      }
      return false;
    }
    const regels = v.regels.filter(r => r.omschrijving.trim() !== '' || r.prijsExcl !== 0);
    if (!regels.length) {
      v.fout.textContent = t('Vul minstens één regel in.', 'Fill in at least one line.', 'Füllen Sie mindestens eine Zeile aus.');
      return false;
    }
    if (regels.some(r => r.aantal === 0)) {
      v.fout.textContent = t('Het aantal mag niet 0 zijn.', 'The quantity cannot be 0.', 'Die Menge darf nicht 0 sein.');
      return false;
    }
    if (regels.some(r => r.prijsExcl === 0) &&
        !await bevestig(t('Een regel heeft geen bedrag (0). Toch opslaan?', 'A line has no amount (0). Save anyway?', 'Eine Zeile hat keinen Betrag (0). Trotzdem speichern?'))) return false;
    if (venster !== v) return false;
    const k = v.kop;
    const invoer = {
      datum: String(k.datum || ''),
      titel: String(k.titel || '').trim(),
      klantId: k.klantId ?? null,
      bedrijf: k.bedrijf ?? null,
      betaald: k.betaald !== false,
      regels: regels.map(r => ({
        omschrijving: r.omschrijving.trim(), kostenplaats: r.kostenplaats.trim(), via: r.via.trim(),
        aantal: r.aantal, prijsExcl: r.prijsExcl, btw: r.btw, aftrekbaar: r.aftrekbaar,
      })),
      bijlagenWeg: v.weg.slice(),
      bijlagenNieuw: v.bijlagen.filter(b => b.id === undefined).map(b => ({ naam: b.naam, data: b.data })),
    };
    if (k.id !== null && k.id !== undefined) invoer.id = k.id;
    if (Object.prototype.hasOwnProperty.call(k, 'projectId')) invoer.projectId = Number(k.projectId) > 0 ? Number(k.projectId) : null;
    if (invoer.klantId === null && v.nieuweRelatie && v.lev.value === nieuwLabel(String(v.nieuweRelatie.naam || ''))) invoer.nieuweRelatie = v.nieuweRelatie;
    if (v.peppolInbox !== null) invoer.peppolInbox = v.peppolInbox;
    if (v.bankTransactie !== null) invoer.bankTransactie = v.bankTransactie;
    v.bezig = true;
    v.bewaar.disabled = true;
    const spin = maak('span', 'spin');
    v.bewaar.prepend(spin);
    let a;
    try {
      a = await api('uitgave_opslaan', invoer);
    } catch (e) {
      v.fout.textContent = foutTekst(e);
      return false;
    } finally {
      v.bezig = false;
      v.bewaar.disabled = false;
      spin.remove();
    }
    toast(a && a.nieuw ? t('Uitgave toegevoegd', 'Expense added', 'Ausgabe hinzugefügt') : t('Uitgave opgeslagen', 'Expense saved', 'Ausgabe gespeichert'));
    await sluitenZonderVraag();
    if (a && a.id !== undefined) naOpslaan(a.id, invoer.datum);
    return true;
  }

  // True when the user throws the changes away.
  function nietOpslaanVragen() {
    return venster ? venster.d.werk.vragen() : Promise.resolve(true);
  }
  // Closes after asking about unsaved changes; true when closed.
  async function vensterSluiten() {
    const v = venster;
    if (!v || v.bezig) return false;
    if (v.gewijzigd && !v.alleenLezen && !await nietOpslaanVragen()) return false;
    if (venster !== v) return false;
    await sluitenZonderVraag();
    return true;
  }

  async function sluitenZonderVraag() {
    const v = venster;
    if (!v) return;
    venster = null;
    v.d.sluit();
    if (v.slot !== null) {
      try { await api('uitgave_sluit', { id: v.slot }); } catch (e) { /* the lock ends with the session anyway */ }
    }
    if (typeof v.naSluiten === 'function') {
      try { v.naSluiten(); } catch (e) { console.error(e); }
    }
    if (grid) grid.scroll.focus();
  }

  async function vensterVerwijderen() {
    const v = venster;
    if (!v || v.bezig || !v.kop.id) return;
    if (!await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Deze uitgave verwijderen? Dit kan niet ongedaan worden.', 'Delete this expense? This cannot be undone.',
      'Diese Ausgabe löschen? Das kann nicht rückgängig gemacht werden.'), ja: t('Verwijderen', 'Delete', 'Löschen') })) return;
    try {
      await api('uitgave_verwijderen', { id: v.kop.id });
    } catch (e) {
      v.fout.textContent = foutTekst(e);
      return;
    }
    toast(t('Uitgave verwijderd', 'Expense deleted', 'Ausgabe gelöscht'));
    await sluitenZonderVraag();
    laad();
  }

  // ---------------------------------------------------------------------------------------
  // Cost centres (ui/kostenplaatsen.js), with what of this screen the dialog uses

  function kostenplaatsenOpenen() {
    return Kostenplaatsen.open({ venster: () => venster, maak, knop, dialoog, isoTekst, foutTekst, laad });
  }

  // ---------------------------------------------------------------------------------------
  // The Peppol inbox

  let inboxD = null;

  async function inboxOpenen(ophalen = true) {
    if (venster || inboxD) return;
    let rows, ingesteld = false;
    try {
      rows = await api('peppolinbox', {});
      ingesteld = !!await api('peppolinbox_ingesteld', {});
    } catch (e) {
      toast(foutTekst(e), 5000);
      return;
    }
    if (!Array.isArray(rows)) rows = [];
    if (!rows.length && !ingesteld) {
      toast(t('De PEPPOL-inbox is leeg: er is nog geen PEPPOL-sleutel. Die stel je in bij Instellingen → PEPPOL.',
        'The PEPPOL inbox is empty: there is no PEPPOL key yet. Set it up in Settings → PEPPOL.',
        'Der PEPPOL-Posteingang ist leer: es gibt noch keinen PEPPOL-Schlüssel. Richten Sie ihn unter Einstellungen → PEPPOL ein.'), 7000);
      return;
    }
    if (venster || inboxD) return;
    // A list to choose from holds no work; what is typed in it is the frame's.
    const d = dialoog('uitg-inbox', t('PEPPOL-inbox', 'PEPPOL inbox', 'PEPPOL-Posteingang'), () => sluiten(), false);
    inboxD = d;
    const s = { rows, filter: 'teboeken', gekozen: null };
    const filterBalk = maak('div', 'uitg-inbox-f');
    const melding = maak('div', 'muted');
    melding.id = 'uitgInboxMelding';
    const tabel = maak('table', 'uitg-inbox-lijst');
    tabel.id = 'uitgInboxLijst';
    tabel.tabIndex = 0;
    d.lijf.append(filterBalk, melding, tabel);
    d.voet.appendChild(knop(t('Sluiten', 'Close', 'Schließen'), '', () => sluiten()));
    const teBoeken = r => (r.uitgaveId === null || r.uitgaveId === undefined) && ['invoice', 'creditnote'].includes(String(r.soort || '').toLowerCase());
    const boekbaar = r => ['invoice', 'creditnote'].includes(String(r.soort || '').toLowerCase());
    // Starts on "to book" unless that shows nothing; until the user picks a filter, a
    // reload after the fetch applies the same rule.
    let zelfGekozen = false;
    const startFilter = () => { if (!zelfGekozen) s.filter = s.rows.some(teBoeken) ? 'teboeken' : 'alle'; };
    startFilter();

    function sluiten() { d.sluit(); if (inboxD === d) inboxD = null; }
    d.wrap.addEventListener('keydown', e => {
      if (e.key === 'Enter' && s.gekozen) { e.preventDefault(); actie(s.gekozen); }
    });

    function tekenen() {
      filterBalk.textContent = '';
      for (const [sleutel, label, past] of [['teboeken', t('Nog te boeken', 'To book', 'Zu buchen'), teBoeken], ['alle', t('Alle', 'All', 'Alle'), () => true]]) {
        const b = knop(label + ' ', 'small', () => { s.filter = sleutel; zelfGekozen = true; tekenen(); });
        b.dataset.filter = sleutel;
        b.appendChild(maak('span', 'uitg-aantal', intFmt(s.rows.filter(past).length)));
        b.classList.toggle('actief', s.filter === sleutel);
        filterBalk.appendChild(b);
      }
      tabel.textContent = '';
      const kop = maak('tr');
      for (const n of [t('Ontvangen', 'Received', 'Empfangen'), t('Leverancier', 'Supplier', 'Lieferant'), t('Factuurnummer', 'Invoice number', 'Rechnungsnummer'),
        t('Factuurdatum', 'Invoice date', 'Rechnungsdatum'), t('Bedrag', 'Amount', 'Betrag'), t('Uitgave', 'Expense', 'Ausgabe'), '']) kop.appendChild(maak('th', '', n));
      tabel.appendChild(kop);
      for (const r of s.rows.filter(s.filter === 'alle' ? () => true : teBoeken)) {
        const tr = maak('tr', s.gekozen === r ? 'gekozen' : '');
        tr.dataset.id = String(r.id);
        tr.appendChild(maak('td', '', isoTekst(r.ontvangen)));
        const lev = maak('td', 'lev', r.leverancier || '');
        if (r.credit) lev.appendChild(maak('span', 'uitg-tag', t('creditnota', 'credit note', 'Gutschrift')));
        if (!r.pdf) lev.appendChild(maak('span', 'uitg-tag', '(xml)'));
        tr.appendChild(lev);
        tr.appendChild(maak('td', 'nummer', r.nummer || ''));
        tr.appendChild(maak('td', '', isoTekst(r.datum)));
        const bedrag = r.credit ? -Math.abs(Number(r.incl) || 0) : Number(r.incl) || 0;
        const valuta = String(r.valuta || '').trim().toUpperCase();
        tr.appendChild(maak('td', 'num', fmtMoney(bedrag, valuta && valuta !== 'EUR' ? valuta : 'EUR')));
        let stand;
        if (r.uitgaveId !== null && r.uitgaveId !== undefined) stand = (r.uitgave || '#' + r.uitgaveId) + (r.betaald ? ' · ' + t('betaald', 'paid', 'bezahlt') : '');
        else if (String(r.soort) === 'ONLEESBAAR') stand = t('onleesbaar: niets te boeken', 'unreadable: nothing to book', 'unlesbar: nichts zu buchen');
        else if (!boekbaar(r)) stand = t('geen factuur maar een {s}', 'not an invoice but a {s}', 'keine Rechnung, sondern ein {s}', { s: r.soort || '' });
        else stand = t('nog niet geboekt', 'not booked yet', 'noch nicht gebucht');
        tr.appendChild(maak('td', 'stand', stand));
        const td = maak('td');
        if (r.uitgaveId !== null && r.uitgaveId !== undefined) td.appendChild(knop(t('Uitgave openen', 'Open expense', 'Ausgabe öffnen'), 'small uitg-inbox-open', () => actie(r)));
        else if (boekbaar(r)) {
          const b = knop(t('Boeken…', 'Book…', 'Buchen…'), 'small uitg-inbox-boek', () => actie(r));
          b.disabled = !magBoeken();
          td.appendChild(b);
        }
        tr.appendChild(td);
        tr.onclick = () => { s.gekozen = r; tabel.querySelectorAll('tr.gekozen').forEach(x => x.classList.remove('gekozen')); tr.classList.add('gekozen'); };
        tr.ondblclick = () => actie(r);
        tabel.appendChild(tr);
      }
    }

    async function actie(r) {
      const geboekt = r.uitgaveId !== null && r.uitgaveId !== undefined;
      if (!geboekt && (!boekbaar(r) || !magBoeken())) return;
      sluiten();
      await boeken(r.id, () => inboxOpenen(false));
    }

    async function herlaad() {
      try { s.rows = await api('peppolinbox', {}); } catch (e) { melding.textContent = foutTekst(e); return; }
      if (!Array.isArray(s.rows)) s.rows = [];
      startFilter();
      if (inboxD === d) tekenen();
    }

    tekenen();
    tabel.focus();
    if (ophalen && ingesteld && magBoeken()) {
      await inboxOphalen(melding);
      await herlaad();
    }
  }

  // New e-invoices fetched from the Peppol service, in rounds while it says there are more;
  // `melding` tells what came in.
  async function inboxOphalen(melding) {
    melding.textContent = t('Nieuwe e-facturen ophalen…', 'Fetching new e-invoices…', 'Neue E-Rechnungen werden abgerufen…');
    const meldingen = [];
    let nieuw = 0;
    try {
      for (let ronde = 0; ronde < 20; ++ronde) {
        const a = await api('peppol_ophalen', {});
        nieuw += Number(a && a.nieuw) || 0;
        if (a && Array.isArray(a.meldingen)) meldingen.push(...a.meldingen.map(String));
        if (!a || !a.meer) break;
      }
      melding.textContent = meldingen.length ? meldingen.join(' · ')
        : nieuw ? t('{n} nieuwe e-facturen', '{n} new e-invoices', '{n} neue E-Rechnungen', { n: intFmt(nieuw) }) : '';
    } catch (e) {
      melding.textContent = foutTekst(e);
    }
  }

  // Booking one inbox row (also used by the Peppol overview): a booked row opens its
  // expense, else the proposal opens after the currency and duplicate questions.
  async function boeken(id, naSluiten) {
    let a;
    try { a = await api('peppolinbox_boek', { id }); } catch (e) { toast(foutTekst(e), 5000); if (naSluiten) naSluiten(); return; }
    if (a && a.uitgaveId !== undefined && a.uitgaveId !== null) {
      const bewerken = magBewerken();
      const form = await formulierLaden({ id: Number(a.uitgaveId), bewerken });
      if (form) vensterOpenen(form, { slot: bewerken ? Number(a.uitgaveId) : null, alleenLezen: !bewerken, naSluiten });
      else if (naSluiten) naSluiten();
      return;
    }
    const terug = t('Terug', 'Back', 'Zurück');
    const valuta = String(a && a.valuta || '').trim().toUpperCase();
    if (valuta && valuta !== 'EUR' &&
        !await bevestig(t('Deze factuur is in {v}. Uitgaven worden zonder omrekening in euro geboekt. Toch boeken?',
          'This invoice is in {v}. Expenses are booked in euros without conversion. Book anyway?',
          'Diese Rechnung ist in {v}. Ausgaben werden ohne Umrechnung in Euro gebucht. Trotzdem buchen?', { v: valuta }),
          { ja: t('Boeken', 'Book', 'Buchen'), nee: terug })) { if (naSluiten) naSluiten(); return; }
    if (a && a.dubbel &&
        !await bevestig(t('Er is al een uitgave “{t}” van {d}. Deze factuur toch nog een keer boeken?',
          'There already is an expense “{t}” of {d}. Book this invoice again anyway?',
          'Es gibt schon eine Ausgabe „{t}“ vom {d}. Diese Rechnung trotzdem noch einmal buchen?', { t: a.dubbel.titel || '', d: isoTekst(a.dubbel.datum) }),
          { ja: t('Toch boeken', 'Book anyway', 'Trotzdem buchen'), nee: terug })) { if (naSluiten) naSluiten(); return; }
    voorstel(a, naSluiten);
  }

  // ---------------------------------------------------------------------------------------
  // Invoice recognition

  // The invoice or receipt is chosen in the program's own open dialog; a second click while
  // that dialog is open opens no second one.
  async function lezenKlik() {
    if (lezenBezig || lezenKiezen || venster || dialoogOpen() || !magBewerken()) return;
    lezenKiezen = true;
    let gekozen;
    try {
      gekozen = await bestandenKiezen({ titel: t('Factuur of bon kiezen', 'Choose invoice or receipt', 'Rechnung oder Beleg wählen'),
        filters: [{ naam: t('PDF of foto', 'PDF or photo', 'PDF oder Foto'), patronen: '*.pdf;*.jpg;*.jpeg;*.png' }] });
    } catch (e) {
      toast(foutTekst(e), 7000);
      return;
    } finally {
      lezenKiezen = false;
    }
    if (gekozen) lezenStart(gekozen[0]);
  }

  const teGroot = (grootte, max) => t('Het bestand is te groot ({n} MB, maximaal {m} MB).', 'The file is too large ({n} MB, max. {m} MB).',
    'Die Datei ist zu groß ({n} MB, maximal {m} MB).', { n: decimaal(String(Math.round(grootte / 1048576 * 10) / 10)), m: max });
  const onleesbaar = () => t('Dit bestand kan niet gelezen worden. Gebruik een PDF, JPG of PNG van de factuur of bon.',
    'This file cannot be read. Use a PDF, JPG or PNG of the invoice or receipt.',
    'Diese Datei kann nicht gelesen werden. Verwenden Sie ein PDF, JPG oder PNG der Rechnung oder des Belegs.');

  function blobVan(canvas, type, kwaliteit) {
    return new Promise(klaar => canvas.toBlob(b => klaar(b), type, kwaliteit));
  }
  async function tekenen(beeld, maxZijde, type, kwaliteit) {
    const schaal = Math.min(1, maxZijde / Math.max(beeld.width, beeld.height));
    const b = Math.max(1, Math.round(beeld.width * schaal)), h = Math.max(1, Math.round(beeld.height * schaal));
    const c = document.createElement('canvas');
    c.width = b;
    c.height = h;
    const g = c.getContext('2d');
    if (type === 'image/jpeg') { g.fillStyle = '#fff'; g.fillRect(0, 0, b, h); }
    g.drawImage(beeld, 0, 0, b, h);
    return blobVan(c, type, kwaliteit);
  }

  // {mediatype, data, bijlage: {naam, grootte, data}} of the chosen file; throws the message.
  async function bestandVoorbereiden(f) {
    const naam = String(f.name || '');
    const ext = naam.includes('.') ? naam.slice(naam.lastIndexOf('.') + 1).toLowerCase() : '';
    if (ext === 'pdf' || f.type === 'application/pdf') {
      if (f.size > MAX_PDF) throw teGroot(f.size, 10);
      const data = await base64Lezen(f);
      return { mediatype: 'application/pdf', data, bijlage: { naam, grootte: f.size, data } };
    }
    if (!['jpg', 'jpeg', 'png'].includes(ext)) throw onleesbaar();
    const type = ext === 'png' ? 'image/png' : 'image/jpeg';
    let beeld;
    try { beeld = await createImageBitmap(f, { imageOrientation: 'from-image' }); } catch (e) { throw onleesbaar(); }
    const lezen = await tekenen(beeld, FOTO_LEZEN, type, 0.9);
    if (!lezen) throw onleesbaar();
    if (lezen.size > MAX_FOTO) throw teGroot(lezen.size, 7);
    const klein = await tekenen(beeld, FOTO_BIJLAGE, type, 0.8);
    if (beeld.close) beeld.close();
    const bijlageBlob = klein && klein.size < f.size ? klein : f;
    return {
      mediatype: type,
      data: await base64Lezen(lezen),
      bijlage: { naam, grootte: bijlageBlob.size, data: await base64Lezen(bijlageBlob) },
    };
  }

  async function lezenStart(f) {
    if (lezenBezig || venster) return;
    lezenBezig = true;
    // While the invoice is read the window cannot be closed.
    const d = dialoog('uitg-lezen', t('Factuur wordt gelezen…', 'Reading the invoice…', 'Rechnung wird gelesen…'), () => {}, false);
    d.x.hidden = true;
    d.lijf.appendChild(maak('span', 'spin'));
    d.lijf.appendChild(maak('p', 'uitg-lezen-naam', f.name || ''));
    d.lijf.appendChild(maak('p', 'muted', t('Dit duurt meestal 10 tot 60 seconden.', 'This usually takes 10 to 60 seconds.', 'Das dauert meist 10 bis 60 Sekunden.')));
    let antwoord, bijlage;
    try {
      const b = await bestandVoorbereiden(f);
      bijlage = b.bijlage;
      antwoord = await invoke('factuur_lezen', { bedrijf: null, mediatype: b.mediatype, data: b.data, taal: TAAL });
    } catch (e) {
      d.sluit();
      lezenBezig = false;
      toast(foutTekst(e), 7000);
      return;
    }
    d.sluit();
    lezenBezig = false;
    await herkend(antwoord, bijlage);
  }

  // The recognised proposal: up to three questions, then the window with the file attached.
  async function herkend(v, bijlage) {
    if (!v || typeof v !== 'object') return;
    const invullen = t('Invullen', 'Fill in', 'Ausfüllen'), terug = t('Terug', 'Back', 'Zurück');
    if (v.geenFactuur === true &&
        !await bevestig(t('Dit lijkt geen factuur of bon. Toch als uitgave invullen?', 'This does not look like an invoice or receipt. Fill it in as an expense anyway?',
          'Das sieht nicht nach einer Rechnung oder einem Beleg aus. Trotzdem als Ausgabe ausfüllen?'), { ja: invullen, nee: terug })) return;
    const valuta = String(v.valuta || '').trim().toUpperCase();
    if (valuta && valuta !== 'EUR' &&
        !await bevestig(t('Deze factuur is in {v}. Uitgaven worden in euro geboekt, zonder omrekening: reken de bedragen zo nodig zelf om voordat je opslaat. Toch als uitgave invullen?',
          'This invoice is in {v}. Expenses are booked in euros without conversion: convert the amounts yourself before saving if needed. Fill it in as an expense anyway?',
          'Diese Rechnung ist in {v}. Ausgaben werden ohne Umrechnung in Euro gebucht: Rechnen Sie die Beträge vor dem Speichern bei Bedarf selbst um. Trotzdem als Ausgabe ausfüllen?', { v: valuta }),
          { ja: invullen, nee: terug })) return;
    if (v.dubbel &&
        !await bevestig(t('Er is al een uitgave “{t}” van {d}. Deze factuur toch nog een keer als uitgave invullen? Geboekt wordt er pas als je opslaat.',
          'There already is an expense “{t}” of {d}. Fill in this invoice as an expense again anyway? Nothing is booked until you save.',
          'Es gibt schon eine Ausgabe „{t}“ vom {d}. Diese Rechnung trotzdem noch einmal als Ausgabe ausfüllen? Gebucht wird erst beim Speichern.',
          { t: v.dubbel.titel || '', d: isoTekst(v.dubbel.datum) }), { ja: t('Toch invullen', 'Fill in anyway', 'Trotzdem ausfüllen'), nee: terug })) return;
    v.bijlagenNieuw = bijlage ? [bijlage] : [];
    voorstel(v);
  }

  // ---------------------------------------------------------------------------------------
  // The screen module

  function zichtbaar() { return !!(el && !el.hidden); }

  function getoond() {
    moduleZetten();
    if (!zichtbaar()) return;
    if (!geladen || herladen) laad();
  }

  // The dashboard's tile: this year's expenses, whole year, every status.
  function ditJaar() {
    jaar = String(new Date().getFullYear());
    periode = 'jaar';
    filter = 'alle';
    opslaan('uit.jaar', jaar);
    opslaan('uit.periode', periode);
    opslaan('uit.filter', filter);
    toonTab('uitgaven');
    if (geladen) toepassen();
  }

  function toets(e) {
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'f' || e.key === 'F')) {
      e.preventDefault();
      el.querySelector('#uitgZoek').focus();
    } else if ((ctrl && (e.key === 'n' || e.key === 'N')) || e.key === 'Insert') {
      e.preventDefault();
      nieuweUitgave();
    } else if (e.key === 'F2' || e.key === 'F7') {
      e.preventDefault();
      const r = gekozen();
      if (r) openen(r.ID);
    }
  }

  opbouwen();

  const klaar = f => schermKlaarVoor('uitgaven', f);
  return {
    getoond, zichtbaar, laad: klaar(laad), toets, ditJaar, voorstel: klaar(voorstel), boeken: klaar(boeken),
    open: klaar(openen), nieuw: klaar(nieuweUitgave), inbox: klaar(inboxOpenen), kostenplaatsen: klaar(kostenplaatsenOpenen),
  };
})();
window.Uitgaven = Uitgaven;
Schermen.uitgaven = Uitgaven;
