// The projects tab: the list of projects with status filters, search, column choice and Excel;
// the chosen project on the right with its budget meters, the elapsed share of its term, its
// parts, its course per month and everything linked to it; an A4 project overview through the
// direct command `agenda_pdf`; the project dialog (project, parts and budgets, in its own
// ui/projectdialoog.js) and the link dialog. It also supplies the project choice field of the document and expense editors.
//
// Every value from the data (names, titles, notes) enters the page through the html template
// or el(), never as markup of its own; the overview page is built by the same code, so every
// value in it is escaped too.
//
// Uses the shell's api, invoke, t, html, veilig, zetHtml, el, toast, showError, bevestig,
// Dialoog, Grid, closeChooser, fmtMoney, aantalFmt, intFmt, toObjects, statusNaam, soortNaam,
// statusClass, MAANDNAMEN, TAAL, pad, schermTab, wijzigingenVolgen, debounce, klokZetten, klokWissen,
// filterknoppenTekenen, the event "factuur-dicht", and the screens Factuur, Uitgaven and Offertes where present.
'use strict';

const Projecten = (() => {
  function lezen(k) {
    try { return localStorage.getItem(k); } catch (e) { return null; }
  }
  function bewaar(k, v) { try { localStorage.setItem(k, String(v)); } catch (e) { /* no storage */ } }

  // ---------------------------------------------------------------------------------------
  // Texts and formats

  const STATUS = {
    open: () => t('Lopend', 'Ongoing', 'Laufend'),
    afgerond: () => t('Afgerond', 'Completed', 'Abgeschlossen'),
    geannuleerd: () => t('Geannuleerd', 'Cancelled', 'Storniert'),
  };
  const STATUSKLEUR = { open: 0, afgerond: 16, geannuleerd: 8 };
  const statusKleur = s => (Object.prototype.hasOwnProperty.call(STATUSKLEUR, s) ? STATUSKLEUR[s] : 0);
  const signaalNaam = s => (s === 'over' ? t('Over budget', 'Over budget', 'Über Budget') : s === 'let' ? t('Let op', 'Attention', 'Achtung')
    : t('Binnen budget', 'Within budget', 'Im Budget'));
  const SOORTEN = {
    alles: () => t('Hele project', 'Whole project', 'Gesamtes Projekt'),
    productgroep: () => t('Productgroep', 'Product group', 'Produktgruppe'),
    product: () => t('Product', 'Product', 'Produkt'),
    kostenplaats: () => t('Kostenplaats', 'Cost centre', 'Kostenstelle'),
  };
  const METERS = [
    ['bedrag', () => t('Omzet', 'Revenue', 'Umsatz'), () => t('gefactureerd excl. btw, plus declarabele uren en ritten die nog niet gefactureerd zijn',
      'invoiced excl. VAT, plus billable hours and trips not invoiced yet', 'abgerechnet netto, plus abrechenbare Stunden und Fahrten, die noch nicht abgerechnet sind')],
    ['uren', () => t('Uren', 'Hours', 'Stunden'), () => t('geschreven uren', 'hours logged', 'erfasste Stunden')],
    ['aantal', () => t('Aantal', 'Quantity', 'Menge'), () => t('op factuurregels', 'on invoice lines', 'auf Rechnungszeilen')],
    ['kosten', () => t('Kosten', 'Costs', 'Kosten'), () => t('uitgaven excl. aftrekbare btw', 'expenses excl. deductible VAT', 'Ausgaben ohne abziehbare MwSt.')],
  ];

  const num = v => (v === null || v === undefined || v === '' ? null : Number(v));
  const cent = v => Math.sign(v) * Math.round(Math.abs(v) * 100) / 100;
  const geld = v => fmtMoney(cent(Number(v) || 0));
  const urenTekst = n => t('{n} u', '{n} h', '{n} Std.', { n: aantalFmt(cent(Number(n) || 0)) });
  const waarde = (sleutel, v) => (sleutel === 'uren' ? urenTekst(v) : sleutel === 'aantal' ? aantalFmt(Number(v) || 0) : geld(v));
  function pctTekst(p) {
    if (p === null || p === undefined || p === '' || !Number.isFinite(Number(p))) return '';
    return Number(p) >= 999 ? '∞' : Math.round(Number(p)) + ' %';
  }
  function datumTekst(s) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(s ?? ''));
    return m ? m[3] + '-' + m[2] + '-' + m[1] : '';
  }
  function periodeTekst(van, tot) {
    const a = datumTekst(van), b = datumTekst(tot);
    if (a && b) return a + ' – ' + b;
    if (a) return t('vanaf {d}', 'from {d}', 'ab {d}', { d: a });
    if (b) return t('tot en met {d}', 'up to {d}', 'bis {d}', { d: b });
    return '';
  }
  const klem = p => Math.max(0, Math.min(100, Number(p) || 0));
  const sigKlasse = s => (s === 'over' ? 'over' : s === 'let' ? 'let' : 'ok');
  // A usage bar; with a time share a thin marker shows how far the term is, to set pace
  // against use.
  function balk(pct, signaal, tijd, klein) {
    const marker = tijd === null || tijd === undefined ? null
      : html`<span class="pj-tijd" style="left:${klem(tijd)}%" title="${t('{p} van de looptijd is voorbij', '{p} of the term has passed', '{p} der Laufzeit ist vorbei', { p: pctTekst(tijd) })}"></span>`;
    return html`<span class="pj-balk${klein ? ' pj-klein' : ''}"><span class="pj-vul pj-${sigKlasse(signaal)}" style="width:${klem(pct)}%"></span>${marker}</span>`;
  }

  // A typed number (rates, budgets, warning percentage): null when empty, NaN when unreadable.
  // The last comma or point separates decimals, unless exactly three digits follow it, none
  // stands before it and it is the thousands separator of the screen's language.
  function leesGetal(v) {
    const s = String(v ?? '').replace(/[\s€%]/g, '');
    if (!s) return null;
    const i = Math.max(s.lastIndexOf(','), s.lastIndexOf('.'));
    let n = s;
    if (i >= 0) {
      const na = s.slice(i + 1), voor = s.slice(0, i);
      const duizend = TAAL === 'en' ? ',' : '.';
      if (/^\d{3}$/.test(na) && !/[.,]/.test(voor) && s[i] === duizend) n = voor + na;
      else n = voor.replace(/[.,]/g, '') + '.' + na;
    }
    if (!/^-?(\d+\.?\d*|\.\d+)$/.test(n)) return NaN;
    const x = Number(n);
    return Number.isFinite(x) ? x : NaN;
  }
  // A stored number in the screen's format: at most four decimals, no grouping.
  function getalTekst(v) {
    if (v === null || v === undefined || v === '' || Number.isNaN(Number(v))) return '';
    const s = String(Math.round(Number(v) * 10000) / 10000);
    return TAAL === 'en' ? s : s.replace('.', ',');
  }

  // ---------------------------------------------------------------------------------------
  // State

  const FILTERS = [
    ['lopend', () => t('Lopend', 'Ongoing', 'Laufend'), r => r.Status === 'open'],
    ['let', () => t('Let op', 'Attention', 'Achtung'), r => r.Status === 'open' && r.Signaal !== 'ok'],
    ['over', () => t('Over budget', 'Over budget', 'Über Budget'), r => r.Status === 'open' && r.Signaal === 'over'],
    ['afgerond', () => t('Afgerond', 'Completed', 'Abgeschlossen'), r => r.Status === 'afgerond'],
    ['geannuleerd', () => t('Geannuleerd', 'Cancelled', 'Storniert'), r => r.Status === 'geannuleerd'],
    ['alle', () => t('Alle', 'All', 'Alle'), () => true],
  ];
  const filterVan = k => FILTERS.find(f => f[0] === k);
  let filter = filterVan(lezen('proj.filter')) ? lezen('proj.filter') : 'lopend';
  let rijen = [];
  let laadNr = 0, detailNr = 0;
  let detail = null;     // the reply shown on the right
  let keuzes = [];       // project_keuzes as objects
  let pdfBezig = false;
  const open2 = { project: null, koppel: null };  // the open dialogs
  let scherm = null, grid = null;
  const d = {};

  // ---------------------------------------------------------------------------------------
  // Building the tab

  const knop = (id, tekst, titel, onclick, extra = {}) =>
    el('button', Object.assign({ type: 'button', klasse: 'btn small', id, tekst, title: titel, onclick }, extra));

  function kolommen() {
    const pctCel = r => {
      if (r.Pct === null || r.Pct === undefined) return html`<span class="muted">${t('geen budget', 'no budget', 'kein Budget')}</span>`;
      return html`<span class="pj-pctcel">${balk(r.Pct, r.Signaal, r.Status === 'open' ? r.TijdPct : null, true)}<span class="pj-s-${sigKlasse(r.Signaal)}">${pctTekst(r.Pct)}</span></span>`;
    };
    return [
      { field: 'Code', title: t('Nr', 'No.', 'Nr.'), type: 'text', width: 80 },
      { field: 'Naam', title: t('Project', 'Project', 'Projekt'), type: 'text', width: 220 },
      { field: 'Klant', title: t('Klant', 'Customer', 'Kunde'), type: 'text', width: 180 },
      { field: 'StatusText', title: t('Status', 'Status', 'Status'), type: 'status', width: 96 },
      { field: 'StartDatum', title: t('Start', 'Start', 'Beginn'), type: 'date', width: 92, align: 'num' },
      { field: 'EindDatum', title: t('Eind', 'End', 'Ende'), type: 'date', width: 92, align: 'num' },
      { field: 'BudgetBedrag', title: 'Budget', type: 'money', width: 110, align: 'num', sum: true },
      { field: 'Gefactureerd', title: t('Gefactureerd', 'Invoiced', 'Abgerechnet'), type: 'money', width: 116, align: 'num', sum: true },
      { field: 'Rest', title: t('Restbudget', 'Remaining', 'Restbudget'), type: 'money', width: 110, align: 'num', sum: true },
      { field: 'Pct', title: t('Verbruikt', 'Used', 'Verbraucht'), type: 'pct', width: 130, align: 'num', html: pctCel },
      { field: 'TijdPct', title: t('Looptijd', 'Term', 'Laufzeit'), type: 'pct', width: 80, align: 'num', html: r => pctTekst(r.TijdPct) },
      { field: 'Uren', title: t('Uren', 'Hours', 'Stunden'), type: 'aantal', width: 74, align: 'num', sum: true },
      { field: 'BudgetUren', title: t('Budget uren', 'Budget hours', 'Budget Std.'), type: 'aantal', width: 92, align: 'num', hidden: true },
      { field: 'TeFactureren', title: t('Nog te factureren', 'To invoice', 'Noch abzurechnen'), type: 'money', width: 120, align: 'num', sum: true, hidden: true },
      { field: 'Kosten', title: t('Kosten', 'Costs', 'Kosten'), type: 'money', width: 100, align: 'num', sum: true },
      { field: 'BudgetKosten', title: t('Budget kosten', 'Budget costs', 'Budget Kosten'), type: 'money', width: 110, align: 'num', hidden: true },
      { field: 'Resultaat', title: t('Resultaat', 'Result', 'Ergebnis'), type: 'money', width: 110, align: 'num', sum: true },
      { field: 'SignaalText', title: t('Signaal', 'Signal', 'Signal'), type: 'text', width: 100, hidden: true },
      { field: 'Facturen', title: t('Facturen', 'Invoices', 'Rechnungen'), type: 'int', width: 74, align: 'num', hidden: true },
      { field: 'Offertes', title: t('Offertes', 'Quotes', 'Angebote'), type: 'int', width: 74, align: 'num', hidden: true },
      { field: 'Onderdelen', title: t('Onderdelen', 'Parts', 'Teile'), type: 'int', width: 84, align: 'num', hidden: true },
      { field: 'Opmerkingen', title: t('Opmerkingen', 'Notes', 'Bemerkungen'), type: 'text', width: 200, hidden: true },
    ];
  }

  // The tab and the project choices at load; its page when it is first needed (`scherm` is set
  // then).
  function opbouwen() {
    const main = schermTab('projecten', t('Projecten', 'Projects', 'Projekte'), 'pj');
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = 'projecten.css';
    document.head.appendChild(link);
    schermOpbouwen('projecten', () => inhoudOpbouwen(main));
    lijstVolgt('projecten.keuzes', ['project'], { laad: () => keuzesLaden(), wacht: 0 });
    factuurVolgen();
    keuzesLaden();
  }

  function inhoudOpbouwen(main) {
    scherm = main;
    d.filter = el('div', { klasse: 'pj-segs', id: 'projFilter' }, ...FILTERS.map(([k]) => el('button', {
      type: 'button', klasse: 'pj-seg', 'data-filter': k, onclick: () => zetFilter(k),
    })));
    d.pdf = knop('projPdf', t('Afdrukken', 'Print', 'Drucken'), t('Projectoverzicht van het gekozen project afdrukken of als PDF bekijken (Ctrl+P)',
      'Print the overview of the selected project or view it as PDF (Ctrl+P)', 'Projektübersicht des gewählten Projekts drucken oder als PDF ansehen (Strg+P)'), () => overzicht(false));
    d.pdfOpslaan = knop('projPdfOpslaan', t('PDF opslaan', 'Save PDF', 'PDF speichern'), t('Projectoverzicht opslaan als PDF', 'Save the project overview as PDF', 'Projektübersicht als PDF speichern'), () => overzicht(true));
    d.pdf.hidden = d.pdfOpslaan.hidden = !invoke;
    d.vernieuw = knop('projVernieuw', t('Vernieuwen', 'Refresh', 'Aktualisieren'), t('Opnieuw ophalen', 'Reload', 'Neu laden'), () => laad());
    const balkEl = el('div', { klasse: 'pj-balkboven' }, el('h2', { tekst: t('Projecten', 'Projects', 'Projekte') }), d.filter,
      el('span', { klasse: 'pj-vulruimte' }), d.pdf, d.pdfOpslaan, d.vernieuw);

    d.tel = el('span', { klasse: 'muted', id: 'projCount' });
    d.zoek = el('input', {
      type: 'search', klasse: 'fld', id: 'findProj',
      placeholder: t('Zoeken in projecten…  (Ctrl+F)', 'Search projects…  (Ctrl+F)', 'Projekte durchsuchen…  (Strg+F)'),
      oninput: () => zoekLater(),
      onkeydown: e => {
        if (e.key === 'ArrowDown' || e.key === 'Enter') {
          e.preventDefault(); zoekNu(); grid.scroll.focus();
          if (grid.focusedKey === null && grid.view.length) grid.setFocus(grid.view[0].ID, true);
        }
        if (e.key === 'Escape' && d.zoek.value) { e.preventDefault(); e.stopPropagation(); d.zoek.value = ''; zoekNu(); }
      },
    });
    d.nieuw = knop('projNieuw', t('Nieuw project', 'New project', 'Neues Projekt'), t('Nieuw project (Ctrl+N)', 'New project (Ctrl+N)', 'Neues Projekt (Strg+N)'), () => projectDialoog(null));
    d.nieuw.classList.add('primary');
    d.bewerk = knop('projBewerk', t('Bewerken', 'Edit', 'Bearbeiten'), t('Project en budget wijzigen (Enter, dubbelklik of F2)', 'Edit project and budget (Enter, double-click or F2)',
      'Projekt und Budget ändern (Enter, Doppelklick oder F2)'), () => { const r = gefocust(); if (r) projectDialoog(r.ID); });
    d.koppel = knop('projKoppel', t('Koppelen…', 'Link…', 'Verknüpfen…'), t('Facturen, offertes en uitgaven aan dit project koppelen', 'Link invoices, quotes and expenses to this project',
      'Rechnungen, Angebote und Ausgaben mit diesem Projekt verknüpfen'), () => { const r = gefocust(); if (r) koppelDialoog(r.ID, r.Naam, r.KlantID ? r.Klant : null); });
    d.weg = knop('projWeg', t('Verwijderen', 'Delete', 'Löschen'), t('Project verwijderen (Delete)', 'Delete project (Delete)', 'Projekt löschen (Entf)'), () => verwijder(gefocust()));
    d.cols = knop('projCols', t('Kolommen', 'Columns', 'Spalten'), t('Kolommen kiezen', 'Choose columns', 'Spalten wählen'), e => grid.openChooser(e.currentTarget),
      { 'data-t': 'Kolommen|Columns|Spalten' });
    const tb = el('div', { klasse: 'pj-toolbar' }, el('h3', { klasse: 'titel', tekst: t('Projecten', 'Projects', 'Projekte') }), d.tel, d.zoek,
      el('span', { klasse: 'pj-vulruimte' }), d.nieuw, d.bewerk, d.koppel, d.weg, d.cols);
    const gEl = el('div', { klasse: 'pj-grid', id: 'gridProj' });
    d.links = el('section', { klasse: 'pj-links' }, tb, gEl);
    d.detail = el('section', { klasse: 'pj-detail', id: 'projDetail' });
    scherm.append(balkEl, el('div', { klasse: 'pj-panes' }, d.links, d.detail));

    grid = new Grid(gEl, {
      id: 'projecten', key: 'ID', columns: kolommen(), footer: true, sort: { field: 'Naam', dir: 1 },
      emptyText: t('Geen projecten', 'No projects', 'Keine Projekte'),
      onFocus: r => { knoppen(); detailLater(r ? r.ID : null); },
      onOpen: r => projectDialoog(r.ID),
    });
    grid.setFilter(filterVan(filter)[2]);
    d.detail.addEventListener('click', detailKlik);
    detailLeeg();
    knoppen();

    // While hidden nothing is marked: the list loads whenever the tab is shown.
    wijzigingenVolgen(new Set(['project', 'factuur', 'uitgave', 'uren', 'klant', 'product']), zichtbaar, () => laad(), () => {}, 'projecten');
  }

  // The window gets no notices of its own changes: when the document editor closes, whoever
  // opened it, the list is loaded again (the editor's window is made when opened and says
  // "factuur-dicht" when it closes).
  function factuurVolgen() {
    document.addEventListener('factuur-dicht', () => {
      if (zichtbaar()) klokZetten(() => { if (zichtbaar()) laad(); }, 300, 'projecten');
    });
  }

  const zoekNu = () => { grid.setSearch(d.zoek.value); telTekenen(); knoppen(); };
  const zoekLater = debounce(zoekNu, 60);

  function zetFilter(k) {
    if (!filterVan(k)) return;
    filter = k;
    bewaar('proj.filter', k);
    grid.setFilter(filterVan(k)[2]);
    filtersTekenen();
    telTekenen();
    naFocus();
  }
  function filtersTekenen() { filterknoppenTekenen(d.filter, FILTERS, rijen, filter, 'pj-n'); }
  function telTekenen() {
    const v = grid.view.length, n = rijen.length;
    d.tel.textContent = v === n ? intFmt(n) : t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v: intFmt(v), n: intFmt(n) });
  }
  const gefocust = () => (grid && grid.focusedKey !== null ? grid.byKey(grid.focusedKey) : null);
  function knoppen() {
    const geen = !gefocust();
    for (const b of [d.bewerk, d.koppel, d.weg]) b.disabled = geen;
    d.pdf.disabled = d.pdfOpslaan.disabled = geen || pdfBezig;
  }
  // After filter or search: keep the focused project when it is still in view, else the first.
  function naFocus() {
    if (grid.focusedKey !== null && grid.byKey(grid.focusedKey)) { knoppen(); return; }
    grid.setFocus(grid.view.length ? grid.view[0].ID : null, false);
  }

  // ---------------------------------------------------------------------------------------
  // Loading

  function zichtbaar() { return !!(scherm && !scherm.hidden); }

  async function keuzesLaden() {
    try { keuzes = toObjects(await api('project_keuzes')); } catch (e) { keuzes = []; }
  }

  function afleiden(r) {
    r.CardStatus = statusKleur(r.Status);
    r.StatusNaam = r.StatusText;
    r.SignaalText = r.Pct === null || r.Pct === undefined ? '' : signaalNaam(r.Signaal);
    if (!r.Klant && !r.KlantID) r.Klant = t('(intern)', '(internal)', '(intern)');
    return r;
  }

  async function laad(kies) {
    if (!scherm) return;
    const nr = ++laadNr;
    scherm.classList.add('pj-laden');
    try {
      const [lijst] = await Promise.all([api('projecten'), keuzesLaden()]);
      if (nr !== laadNr) return;
      rijen = (Array.isArray(lijst) ? lijst : []).map(afleiden);
      filtersTekenen();
      const gevraagd = kies !== undefined && kies !== null;
      const sleutel = gevraagd ? Number(kies) : grid.focusedKey;
      const boven = grid.scroll.scrollTop;
      grid.setData(rijen);
      if (!gevraagd) grid.scroll.scrollTop = boven;
      if (sleutel !== null && grid.byKey(sleutel)) grid.setFocus(sleutel, gevraagd);
      else grid.setFocus(grid.view.length ? grid.view[0].ID : null, false);
      telTekenen();
      knoppen();
    } catch (e) {
      if (nr === laadNr) showError(e);
    } finally {
      if (nr === laadNr) scherm.classList.remove('pj-laden');
    }
  }

  function getoond() {
    laad().then(() => { if (zichtbaar() && !dialoogOpen()) grid.scroll.focus(); });
  }

  // ---------------------------------------------------------------------------------------
  // The detail pane

  let detailKlok = null;
  function detailLater(id) {
    klokWissen(detailKlok);
    detailKlok = klokZetten(() => detailTonen(id), 60, 'projectdetail');
  }
  function detailLeeg() {
    detail = null;
    zetHtml(d.detail, html`<div class="pj-leeg muted">${t('Kies een project in de lijst, of maak een nieuw project.',
      'Choose a project in the list, or create a new one.', 'Wählen Sie ein Projekt in der Liste oder legen Sie ein neues an.')}</div>`);
  }
  async function detailTonen(id) {
    const nr = ++detailNr;
    if (id === null || id === undefined) { detailLeeg(); return; }
    try {
      const a = await api('project_detail', { id });
      if (nr !== detailNr) return;
      detail = a;
      zetHtml(d.detail, paneel(a, true));
    } catch (e) {
      if (nr !== detailNr) return;
      detail = null;
      zetHtml(d.detail, html`<div class="pj-fout">${String(e)}</div>`);
    }
  }

  // One measure as a card.
  function meterKaart(sleutel, naam, uitleg, m, tijd) {
    const rest = Number(m.rest) || 0;
    const restTekst = rest >= 0 ? t('nog {b}', '{b} left', 'noch {b}', { b: waarde(sleutel, rest) })
      : t('{b} te veel', '{b} over', '{b} zu viel', { b: waarde(sleutel, Math.abs(rest)) });
    let prognose = null;
    if (m.prognose !== null && m.prognose !== undefined && Number(m.verbruikt) > 0) {
      const b = Number(m.budget) || 0;
      const p = b > 0 ? Number(m.prognose) / b * 100 : 999;
      prognose = html`<div class="pj-prognose${m.prognoseOver ? ' pj-s-over' : ''}">${t('Bij dit tempo aan het eind: {b} ({p})', 'At this pace by the end: {b} ({p})',
        'Bei diesem Tempo am Ende: {b} ({p})', { b: waarde(sleutel, m.prognose), p: pctTekst(p) })}</div>`;
    }
    const titel = uitleg + '. ' + t('Telt alleen wat in een onderdeel met dit budget valt.', 'Counts only what falls in a part with this budget.', 'Zählt nur, was in einen Teil mit diesem Budget fällt.');
    return html`<div class="pj-meter pj-m-${sigKlasse(m.signaal)}" data-meter="${sleutel}"><div class="pj-mnaam" title="${titel}">${naam}</div>
<div class="pj-mwaarde"><b>${waarde(sleutel, m.verbruikt)}</b> <span class="muted">${t('van {b}', 'of {b}', 'von {b}', { b: waarde(sleutel, m.budget) })}</span></div>
${balk(m.pct, m.signaal, tijd)}<div class="pj-mregel"><span class="pj-s-${sigKlasse(m.signaal)} pj-pct">${pctTekst(m.pct)}</span><span class="pj-rest">${restTekst}</span></div>${prognose}</div>`;
  }

  function beperkingTekst(o) {
    if (!o || !o.soort || o.soort === 'alles') return '';
    const s = SOORTEN[o.soort] ? SOORTEN[o.soort]() : o.soort;
    return s + ': ' + (o.beperking ? o.beperking : t('(verwijderd)', '(removed)', '(entfernt)'));
  }

  function onderdelenHtml(mon, delen, tijd) {
    const rows = Array.isArray(mon.onderdelen) ? mon.onderdelen : [];
    if (!rows.some(r => r.id !== null && r.id !== undefined)) return null;
    const perId = new Map((delen || []).map(o => [o.id, o]));
    return html`<h3>${t('Onderdelen', 'Parts', 'Teile')}</h3><table class="pj-tabel pj-delen"><tbody>${rows.map(r => {
      const heeftId = r.id !== null && r.id !== undefined;
      const o = heeftId ? perId.get(r.id) : null;
      const sub = [beperkingTekst(o), periodeTekst(r.van, r.tot)].filter(Boolean).join(' · ');
      const eigenTijd = r.van && r.tot ? null : tijd;
      const metingen = METERS.filter(([k]) => r[k]);
      let rechts;
      if (metingen.length) {
        rechts = metingen.map(([k, naam]) => html`<div class="pj-mini"><span class="pj-mininaam">${naam()}</span>${balk(r[k].pct, r[k].signaal, eigenTijd, true)}<span>${waarde(k, r[k].verbruikt)} / ${waarde(k, r[k].budget)}</span> <span class="pj-s-${sigKlasse(r[k].signaal)}">${pctTekst(r[k].pct)}</span></div>`);
      } else {
        const re = r.realisatie || {};
        const delen2 = [];
        if (Number(re.gefactureerd)) delen2.push(t('omzet', 'revenue', 'Umsatz') + ' ' + geld(re.gefactureerd));
        if (Number(re.uren)) delen2.push(urenTekst(re.uren));
        if (Number(re.kosten)) delen2.push(t('kosten', 'costs', 'Kosten') + ' ' + geld(re.kosten));
        rechts = html`<span class="muted">${delen2.length ? delen2.join(' · ') : t('niets', 'nothing', 'nichts')}</span>`;
      }
      const badge = heeftId && r.signaal !== 'ok' ? html` <span class="badge ${r.signaal === 'over' ? 'st-rood' : 'st-oranje'}">${signaalNaam(r.signaal)}</span>` : null;
      return html`<tr class="${heeftId ? null : 'pj-nietingedeeld'}"><td><b>${r.naam}</b>${badge}${sub ? html`<div class="pj-klein muted">${sub}</div>` : null}${o && o.opmerking ? html`<div class="pj-klein"><i>${o.opmerking}</i></div>` : null}</td><td>${rechts}</td></tr>`;
    })}</tbody></table>`;
  }

  function maandLabel(sleutel) {
    const m = /^(\d{4})-(\d{2})/.exec(sleutel);
    if (!m) return sleutel;
    return String(MAANDNAMEN[Number(m[2]) - 1] || '').slice(0, 3) + ' ' + m[1].slice(2);
  }

  // The course per month: running sums of invoiced turnover and costs against the budgets.
  function grafiek(maanden, budget, kostenBudget) {
    if (!maanden.length) return null;
    const W = 640, H = 170, L = 6, R = 6, T = 12, B = 22;
    let f = 0, k = 0;
    const fs = [], ks = [];
    for (const m of maanden) { f += Number(m.gefactureerd) || 0; k += Number(m.kosten) || 0; fs.push(f); ks.push(k); }
    const alles = [0, ...fs, ...ks];
    if (budget) alles.push(budget);
    if (kostenBudget) alles.push(kostenBudget);
    const laag = Math.min(...alles);
    let hoog = Math.max(...alles);
    if (hoog === 0) hoog = 1;
    const span = hoog - laag || 1;
    const n = maanden.length;
    const x = i => (n === 1 ? L + (W - L - R) / 2 : L + i * (W - L - R) / (n - 1));
    const y = v => T + (hoog - v) / span * (H - T - B);
    const r1 = v => Math.round(v * 10) / 10;
    const lijn = reeks => reeks.map((v, i) => r1(x(i)) + ',' + r1(y(v))).join(' ');
    const ref = (b, klasse, tekst) => (b ? html`<line class="${klasse}" x1="${L}" x2="${W - R}" y1="${r1(y(b))}" y2="${r1(y(b))}"/><text class="${klasse}" x="${W - R}" y="${r1(y(b) - 3)}" text-anchor="end">${tekst}</text>` : null);
    const vlak = r1(x(0)) + ',' + r1(y(0)) + ' ' + lijn(fs) + ' ' + r1(x(n - 1)) + ',' + r1(y(0));
    const stap = Math.max(1, Math.ceil(n / 8));
    const labels = maanden.map((m, i) => {
      if (i % stap !== 0 && i !== n - 1) return null;
      const anker = n === 1 ? 'middle' : i === 0 ? 'start' : i === n - 1 ? 'end' : 'middle';
      return html`<text class="pj-g-label" x="${r1(x(i))}" y="${H - 6}" text-anchor="${anker}">${maandLabel(m.maand)}</text>`;
    });
    const metK = ks.some(v => v !== 0);
    return html`<svg class="pj-grafiek" viewBox="0 0 ${W} ${H}" role="img" aria-label="${t('Verloop per maand', 'Progress per month', 'Verlauf je Monat')}">
<line class="pj-g-nul" x1="${L}" x2="${W - R}" y1="${r1(y(0))}" y2="${r1(y(0))}"/>
${ref(budget, 'pj-g-budget', t('budget {b}', 'budget {b}', 'Budget {b}', { b: geld(budget) }))}
${ref(kostenBudget, 'pj-g-kbudget', t('budget kosten {b}', 'cost budget {b}', 'Kostenbudget {b}', { b: geld(kostenBudget) }))}
<polygon class="pj-g-vlak" points="${vlak}"/><polyline class="pj-g-f" points="${lijn(fs)}"/>
${metK ? html`<polyline class="pj-g-k" points="${lijn(ks)}"/>` : null}
${fs.map((v, i) => html`<circle class="pj-g-punt" cx="${r1(x(i))}" cy="${r1(y(v))}" r="3"><title>${maanden[i].maand + ': ' + geld(v)}</title></circle>`)}
${labels}</svg><div class="pj-legenda"><span class="pj-l-f">${t('Gefactureerd (opgeteld)', 'Invoiced (cumulative)', 'Abgerechnet (kumuliert)')}</span>${metK ? html`<span class="pj-l-k">${t('Kosten (opgeteld)', 'Costs (cumulative)', 'Kosten (kumuliert)')}</span>` : null}${budget ? html`<span class="pj-l-b">Budget</span>` : null}</div>`;
  }

  // The pane of one project, on screen (`scherm`) or for the overview page (no buttons, no
  // unlink buttons, no clickable rows).
  function paneel(a, opScherm) {
    const p = a.project || {};
    const mon = a.monitor || {};
    const tot = mon.totaal || {};
    const tijd = p.status === 'open' && mon.tijdPct !== null && mon.tijdPct !== undefined ? mon.tijdPct : null;
    const delen = [];
    const periode = periodeTekst(p.startDatum, p.eindDatum);
    delen.push(html`<div class="pj-kop"><div class="pj-titel">${p.code ? html`<span class="muted">${p.code}</span> ` : null}<b>${p.naam}</b></div>
<div class="pj-sub">${p.klant ? p.klant : t('Intern project (geen klant)', 'Internal project (no customer)', 'Internes Projekt (kein Kunde)')}
<span class="badge ${statusClass(statusKleur(p.status))}">${p.statusText}</span>${periode ? html` <span class="pj-periode">${periode}</span>` : null}
${p.standaardVanKlant ? html` <span class="pj-standaard" title="${t('Nieuwe facturen en offertes voor deze klant krijgen dit project', 'New invoices and quotes for this customer get this project',
    'Neue Rechnungen und Angebote für diesen Kunden erhalten dieses Projekt')}">${t('standaardproject van de klant', 'customer’s default project', 'Standardprojekt des Kunden')}</span>` : null}</div>
${opScherm ? html`<div class="pj-kopknoppen"><button type="button" class="btn small" data-a="bewerk">${t('Bewerken', 'Edit', 'Bearbeiten')}</button><button type="button" class="btn small" data-a="koppel">${t('Koppelen…', 'Link…', 'Verknüpfen…')}</button></div>` : null}</div>`);
    const aanwezig = METERS.filter(([k]) => tot[k]);
    if (!aanwezig.length) {
      delen.push(html`<div class="pj-geenbudget muted">${t('Dit project heeft (nog) geen budget. Geef bij Bewerken een bedrag, uren, aantal of kosten op, voor het hele project of per onderdeel.',
        'This project has no budget (yet). Under Edit, enter an amount, hours, quantity or costs, for the whole project or per part.',
        'Dieses Projekt hat (noch) kein Budget. Geben Sie unter Bearbeiten einen Betrag, Stunden, eine Menge oder Kosten an, für das ganze Projekt oder je Teil.')}</div>`);
    } else {
      delen.push(html`<div class="pj-meters">${aanwezig.map(([k, naam, uitleg]) => meterKaart(k, naam(), uitleg(), tot[k], tijd))}</div>`);
    }
    if (mon.tijdPct !== null && mon.tijdPct !== undefined) {
      delen.push(html`<div class="pj-looptijd"><span class="pj-mnaam">${t('Looptijd', 'Term', 'Laufzeit')}</span><span class="pj-balk"><span class="pj-vul pj-grijs" style="width:${klem(mon.tijdPct)}%"></span></span><span>${t('{p} voorbij', '{p} passed', '{p} vorbei', { p: pctTekst(mon.tijdPct) })}</span></div>`);
    }
    const re = tot.realisatie || {};
    const cijfer = (naam, v, titel, extra, klasse) => html`<div class="pj-cijfer${klasse ? ' ' + klasse : ''}" title="${titel}"><span class="muted">${naam}</span><b>${v}</b>${extra}</div>`;
    const res = Number(mon.resultaat) || 0;
    delen.push(html`<div class="pj-cijfers">${cijfer(t('Gefactureerd', 'Invoiced', 'Abgerechnet'), geld(re.gefactureerd), t('Facturen excl. btw (creditfacturen tellen negatief)', 'Invoices excl. VAT (credit notes count negative)', 'Rechnungen netto (Gutschriften zählen negativ)'))}
${Number(re.teFactureren) ? cijfer(t('Nog te factureren', 'Still to invoice', 'Noch abzurechnen'), geld(re.teFactureren), t('Declarabele uren en ritten die nog niet gefactureerd zijn', 'Billable hours and trips not invoiced yet', 'Abrechenbare Stunden und Fahrten, noch nicht abgerechnet')) : null}
${Number(re.uren) ? cijfer(t('Uren', 'Hours', 'Stunden'), urenTekst(re.uren), null, Number(re.urenOpen) ? html` <span class="muted">${t('{u} open', '{u} open', '{u} offen', { u: urenTekst(re.urenOpen) })}</span>` : null) : null}
${cijfer(t('Kosten', 'Costs', 'Kosten'), geld(re.kosten), null)}
${cijfer(t('Resultaat', 'Result', 'Ergebnis'), geld(res), t('Gefactureerd min kosten', 'Invoiced minus costs', 'Abgerechnet minus Kosten'), null, res < 0 ? 'pj-s-over' : null)}</div>`);
    delen.push(onderdelenHtml(mon, a.onderdelen, tijd));
    const maanden = Array.isArray(a.maanden) ? a.maanden : [];
    if (maanden.length > 1 || (maanden.length === 1 && tot.bedrag)) {
      delen.push(html`<h3>${t('Verloop', 'Progress', 'Verlauf')}</h3>${grafiek(maanden, tot.bedrag ? Number(tot.bedrag.budget) : 0, tot.kosten ? Number(tot.kosten.budget) : 0)}`);
    }
    const docs = toObjects(a.documenten), uit = toObjects(a.uitgaven), uren = toObjects(a.uren);
    const los = (soort, id) => (opScherm ? html`<td class="c"><button type="button" class="x pj-los" data-los="${soort}" data-id="${id}" title="${t('Losmaken van dit project', 'Unlink from this project', 'Von diesem Projekt lösen')}">✕</button></td>` : null);
    if (docs.length) {
      const rij = (r, i) => {
        const inDeMaak = Number(r.InDeMaak) === 1;
        const st = inDeMaak ? -1 : r.CardStatus;
        const bedrag = Number(r.TotaalBedragExclBTW) || 0;
        const mee = Number(r.TeltMee) !== 0;
        return html`<tr class="${[opScherm ? 'pj-klik' : '', mee ? '' : 'pj-telniet'].filter(Boolean).join(' ') || null}" ${opScherm ? html` data-doc="${i}"` : null} title="${mee ? null : t('Telt niet mee voor het budget', 'Does not count towards the budget', 'Zählt nicht zum Budget')}"><td>${r.FullCardID}</td><td>${soortNaam(r.CardType)}</td><td>${datumTekst(r.CardDatum)}</td><td><span class="badge ${statusClass(st)}">${inDeMaak ? statusNaam(-1) : statusNaam(r.CardStatus, r.StatusText)}</span></td><td class="num${bedrag < 0 ? ' pj-s-over' : ''}">${fmtMoney(bedrag, r.Valuta)}</td>${los('d', r.CardsHandle)}</tr>`;
      };
      const kolommen = html`<colgroup><col><col class="pj-k-soort"><col class="pj-k-datum"><col class="pj-k-status"><col class="pj-k-bedrag">${opScherm ? html`<col class="pj-k-los">` : null}</colgroup>`;
      const kop = html`<thead><tr><th>${t('Nummer', 'Number', 'Nummer')}</th><th>${t('Soort', 'Type', 'Art')}</th><th>${t('Datum', 'Date', 'Datum')}</th><th>Status</th><th class="num">${t('Excl. btw', 'Excl. VAT', 'Netto')}</th>${opScherm ? html`<th></th>` : null}</tr></thead>`;
      let tabel;
      if (opScherm) {
        // On screen the rows come in blocks of 100 that the browser lays out only when they are
        // in sight: a project with thousands of documents shows as fast as one with a few.
        const blokken = [];
        for (let i = 0; i < docs.length; i += 100) {
          const deel = docs.slice(i, i + 100);
          blokken.push(html`<div class="pj-blok" style="contain-intrinsic-size:auto ${deel.length * 25}px"><table class="pj-tabel pj-docs">${kolommen}<tbody>${deel.map((r, j) => rij(r, i + j))}</tbody></table></div>`);
        }
        tabel = html`<table class="pj-tabel pj-docskop">${kolommen}${kop}</table>${blokken}`;
      } else {
        tabel = html`<table class="pj-tabel pj-docs">${kolommen}${kop}<tbody>${docs.map(rij)}</tbody></table>`;
      }
      delen.push(html`<h3>${t('Facturen en offertes', 'Invoices and quotes', 'Rechnungen und Angebote')} <span class="muted">${intFmt(docs.length)}</span></h3>${tabel}`);
    }
    if (uit.length) {
      delen.push(html`<h3>${t('Uitgaven', 'Expenses', 'Ausgaben')} <span class="muted">${intFmt(uit.length)}</span></h3>
<table class="pj-tabel pj-uitgaven"><thead><tr><th>${t('Datum', 'Date', 'Datum')}</th><th>${t('Titel', 'Title', 'Titel')}</th><th>${t('Relatie', 'Contact', 'Kontakt')}</th><th class="num" title="${t('Wat meetelt als kosten: excl. btw, met de btw die niet aftrekbaar is', 'What counts as costs: excl. VAT, plus VAT that is not deductible', 'Was als Kosten zählt: netto, plus nicht abziehbare MwSt.')}">${t('Kosten', 'Costs', 'Kosten')}</th>${opScherm ? html`<th class="pj-k-los"></th>` : null}</tr></thead><tbody>${uit.map(r => html`<tr${opScherm ? html` class="pj-klik" data-uit="${r.ID}"` : null}><td>${datumTekst(r.Datum)}</td><td>${r.Titel}</td><td>${r.Relatie}</td><td class="num">${geld(r.Kosten)}</td>${los('u', r.ID)}</tr>`)}</tbody></table>`);
    }
    if (uren.length) {
      delen.push(html`<h3>${t('Uren per medewerker', 'Hours per employee', 'Stunden je Mitarbeiter')}</h3>
<table class="pj-tabel pj-uren"><thead><tr><th>${t('Medewerker', 'Employee', 'Mitarbeiter')}</th><th>${t('Periode', 'Period', 'Zeitraum')}</th><th class="num">${t('Uren', 'Hours', 'Stunden')}</th><th class="num">${t('Nog te factureren', 'To invoice', 'Noch abzurechnen')}</th><th class="num">${t('Bedrag', 'Amount', 'Betrag')}</th></tr></thead><tbody>${uren.map(r => html`<tr><td>${r.Medewerker ? r.Medewerker : t('(geen)', '(none)', '(keiner)')}</td><td>${periodeTekst(r.Van, r.Tot)}</td><td class="num">${urenTekst(r.Uren)}</td><td class="num">${Number(r.UrenOpen) ? urenTekst(r.UrenOpen) : ''}</td><td class="num">${geld(r.Bedrag)}</td></tr>`)}</tbody></table>`);
    }
    if (!docs.length && !uit.length && !uren.length) {
      delen.push(html`<div class="pj-nietsgekoppeld muted">${t('Er hangt nog niets aan dit project. Kies het project bij een factuur, offerte of uitgave, of gebruik Koppelen….',
        'Nothing is linked to this project yet. Choose the project on an invoice, quote or expense, or use Link….',
        'Diesem Projekt ist noch nichts zugeordnet. Wählen Sie das Projekt bei einer Rechnung, einem Angebot oder einer Ausgabe, oder verwenden Sie Verknüpfen….')}</div>`);
    }
    if (p.opmerkingen) delen.push(html`<h3>${t('Opmerkingen', 'Notes', 'Bemerkungen')}</h3><div class="pj-opmerkingen">${p.opmerkingen}</div>`);
    return html`${delen}`;
  }

  async function detailKlik(e) {
    if (!detail) return;
    const p = detail.project || {};
    const a = e.target.closest('[data-a]');
    if (a) {
      if (a.dataset.a === 'bewerk') projectDialoog(p.id);
      if (a.dataset.a === 'koppel') koppelDialoog(p.id, p.naam, p.klantId ? p.klant : null);
      return;
    }
    const l = e.target.closest('[data-los]');
    if (l) {
      const doc = l.dataset.los === 'd';
      const id = Number(l.dataset.id);
      try {
        await api('project_koppelen', { project: null, documenten: doc ? [id] : [], uitgaven: doc ? [] : [id] });
        toast(doc ? t('Document losgemaakt van het project', 'Document unlinked from the project', 'Dokument vom Projekt gelöst')
          : t('Uitgave losgemaakt van het project', 'Expense unlinked from the project', 'Ausgabe vom Projekt gelöst'));
        await laad();
        await detailTonen(p.id);
      } catch (err) {
        toast(String(err), 5000);
      }
      return;
    }
    const rij = e.target.closest('tr[data-doc]');
    if (rij && window.Factuur && typeof Factuur.open === 'function') {
      const r = toObjects(detail.documenten)[Number(rij.dataset.doc)];
      if (r) Factuur.open(r);
      return;
    }
    const u = e.target.closest('tr[data-uit]');
    if (u && window.Uitgaven && typeof Uitgaven.open === 'function') {
      Uitgaven.open(Number(u.dataset.uit), false, () => { if (zichtbaar()) laad(); });
    }
  }

  // ---------------------------------------------------------------------------------------
  // The project overview (PDF)

  function bestandsnaam(p) {
    const naam = [t('Project', 'Project', 'Projekt'), [p.code, p.naam].filter(x => x).join(' ')].filter(x => x).join(' ');
    return naam.replace(/[\\/:*?"<>|]+/g, '-');
  }
  const PDFSTIJL = `body{font:9pt "Segoe UI",Arial,sans-serif;color:#222;margin:0}
h1{font-size:14pt;margin:0}h3{font-size:10pt;margin:12px 0 4px}
.pj-pdfkop{display:flex;justify-content:space-between;align-items:baseline;border-bottom:1px solid #999;padding-bottom:4px;margin-bottom:8px}
.muted{color:#6b7280}.pj-titel{font-size:12pt}.pj-sub{margin:3px 0 8px}
.badge{display:inline-block;padding:0 6px;border-radius:8px;font-size:8pt;color:#fff;background:#1f6feb}
.st-groen{background:#2e7d32}.st-oranje{background:#ef8f00}.st-rood{background:#c62828}.st-grijs{background:#6b7280}.st-blauw{background:#1f6feb}
.pj-meters{display:grid;grid-template-columns:1fr 1fr;gap:6px}
.pj-meter{border:1px solid #ccc;border-left:4px solid #1f6feb;border-radius:4px;padding:4px 6px;break-inside:avoid}
.pj-m-let{border-left-color:#ef8f00}.pj-m-over{border-left-color:#c62828}
.pj-balk{position:relative;display:inline-block;width:100%;height:7px;background:#e5e7eb;border-radius:3px;overflow:visible;vertical-align:middle}
.pj-balk.pj-klein{width:60px;height:5px;margin:0 4px}
.pj-vul{position:absolute;left:0;top:0;bottom:0;border-radius:3px;background:#1f6feb}
.pj-let{background:#ef8f00}.pj-over{background:#c62828}.pj-grijs{background:#9ca3af}
.pj-tijd{position:absolute;top:-2px;bottom:-2px;width:2px;background:#111}
.pj-s-ok{color:#1f6feb}.pj-s-let{color:#ef8f00}.pj-s-over{color:#c62828}
.pj-mregel{display:flex;justify-content:space-between}.pj-looptijd{display:flex;gap:8px;align-items:center;margin:6px 0}.pj-looptijd .pj-balk{width:200px}
.pj-cijfers{display:flex;gap:16px;flex-wrap:wrap;margin:6px 0}.pj-cijfer{display:flex;flex-direction:column}
table{border-collapse:collapse;width:100%}th,td{text-align:left;padding:2px 4px;border-bottom:1px solid #ddd;vertical-align:top}
.num{text-align:right}tr{break-inside:avoid}.pj-telniet{color:#999}.pj-nietingedeeld{color:#6b7280;font-style:italic}
.pj-klein{font-size:8pt}.pj-mini{white-space:nowrap}.pj-opmerkingen{white-space:pre-wrap}
.pj-grafiek{width:100%;height:auto}.pj-g-nul{stroke:#999}.pj-g-budget{stroke:#c62828;stroke-dasharray:4 3;fill:#c62828;font-size:9px}
.pj-g-kbudget{stroke:#ef8f00;stroke-dasharray:4 3;fill:#ef8f00;font-size:9px}text.pj-g-budget,text.pj-g-kbudget{stroke:none}
.pj-g-vlak{fill:rgba(31,111,235,.15)}.pj-g-f{fill:none;stroke:#1f6feb;stroke-width:2}.pj-g-k{fill:none;stroke:#c62828;stroke-width:2}
.pj-g-punt{fill:#1f6feb}.pj-g-label{font-size:9px;fill:#555}.pj-legenda{display:flex;gap:12px;font-size:8pt}
.pj-l-f::before,.pj-l-k::before,.pj-l-b::before{content:'';display:inline-block;width:12px;height:3px;margin-right:4px;vertical-align:middle;background:#1f6feb}
.pj-l-k::before{background:#c62828}.pj-l-b::before{background:none;height:0;border-top:2px dashed #c62828}`;

  function overzichtHtml(a) {
    const p = a.project || {};
    const naam = bestandsnaam(p);
    const css = `@page{size:A4 portrait;margin:14mm;@bottom-right{content:"${t('Pagina', 'Page', 'Seite')} " counter(page) " ${t('van', 'of', 'von')} " counter(pages);font:6.5pt "Segoe UI",sans-serif;color:#666}}\n` + PDFSTIJL;
    return {
      naam,
      html: '<!DOCTYPE html>' + html`<html lang="${TAAL}"><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'"><title>${naam}</title><style>${veilig(css)}</style></head><body><div class="pj-pdfkop"><h1>${t('Projectoverzicht', 'Project overview', 'Projektübersicht')}</h1><span>${t('Stand per {d}', 'As at {d}', 'Stand vom {d}', { d: datumTekst(a.vandaag) })}</span></div>${paneel(a, false)}</body></html>`,
    };
  }

  async function overzicht(opslaan) {
    const r = gefocust();
    if (!r || !invoke || pdfBezig) return;
    pdfBezig = true;
    knoppen();
    try {
      const a = await api('project_detail', { id: r.ID });
      const o = overzichtHtml(a);
      const pad2 = await invoke('agenda_pdf', { html: o.html, naam: o.naam + '.pdf', liggend: false, opslaan: !!opslaan, taal: TAAL });
      if (opslaan && pad2) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: pad2 }), 3500);
    } catch (e) {
      showError(e);
      toast(String(e), 5000);
    } finally {
      pdfBezig = false;
      knoppen();
    }
  }

  // ---------------------------------------------------------------------------------------
  // Deleting from the list

  async function verwijder(r) {
    if (!r) return;
    const w = [];
    if (Number(r.Facturen)) w.push(t('{n} facturen', '{n} invoices', '{n} Rechnungen', { n: r.Facturen }));
    if (Number(r.Offertes)) w.push(t('{n} offertes', '{n} quotes', '{n} Angebote', { n: r.Offertes }));
    const wTekst = w.length ? t('Er hangen {w} aan: die blijven bestaan, zonder project. ', '{w} are linked: they remain, without a project. ',
      '{w} sind zugeordnet: Sie bleiben erhalten, ohne Projekt. ', { w: w.join(t(' en ', ' and ', ' und ')) }) : '';
    const ja = await weggooiVraag(t('Project verwijderen', 'Delete project', 'Projekt löschen'), { tekst: t('Het project “{n}” verwijderen? {w}De onderdelen en het budget gaan mee; dit kan niet ongedaan worden.',
      'Delete the project “{n}”? {w}Its parts and budget go with it; this cannot be undone.',
      'Das Projekt „{n}“ löschen? {w}Die Teile und das Budget werden mitgelöscht; das kann nicht rückgängig gemacht werden.', { n: r.Naam, w: wTekst }), ja: t('Verwijderen', 'Delete', 'Löschen') });
    if (!ja) return;
    try {
      await api('project_weg', { id: r.ID });
      toast(t('Project verwijderd', 'Project deleted', 'Projekt gelöscht'));
      await laad();
      grid.scroll.focus();
    } catch (e) {
      toast(String(e), 5000);
    }
  }

  // ---------------------------------------------------------------------------------------
  // Keys

  function toets(e) {
    if (!zichtbaar() || dialoogOpen()) return undefined;
    const ctrl = e.ctrlKey || e.metaKey;
    const k = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    const inVeld = /^(INPUT|SELECT|TEXTAREA)$/.test((e.target && e.target.tagName) || '');
    const doe = f => { e.preventDefault(); f(); };
    if (ctrl && !e.altKey && k === 'f') return doe(() => { d.zoek.focus(); d.zoek.select(); });
    if ((ctrl && !e.altKey && k === 'n') || e.key === 'Insert') return doe(() => projectDialoog(null));
    if ((e.key === 'F2' || e.key === 'F7') && !inVeld) return doe(() => { const r = gefocust(); if (r) projectDialoog(r.ID); });
    if (ctrl && !e.altKey && k === 'p') return doe(() => overzicht(false));
    if (e.key === 'Delete' && e.target === grid.scroll) return doe(() => verwijder(gefocust()));
    if (e.key === 'Escape') closeChooser();
    return undefined;
  }
  function dialoogOpen() { return !!(open2.project || open2.koppel); }

  // ---------------------------------------------------------------------------------------
  // The project choice field of the document and expense editors

  function naam(id) {
    const p = keuzes.find(x => Number(x.ID) === Number(id));
    if (!p) return '';
    return p.Code ? p.Code + ' ' + p.Naam : p.Naam;
  }
  function kiesVeld(huidig, klantId, attrs = '', klasse = 'grow') {
    const cur = Number(huidig) > 0 ? Number(huidig) : -1;
    if (!keuzes.length && cur < 0) return html``;
    const klant = Number(klantId) || 0;
    const optie = p => {
      let tekst = p.Code ? p.Code + ' · ' + p.Naam : p.Naam;
      if (p.KlantID && Number(p.KlantID) !== klant && p.Klant) tekst += ' (' + p.Klant + ')';
      return html`<option value="${p.ID}"${Number(p.ID) === cur ? html` selected` : null}>${tekst}</option>`;
    };
    const groep = (label, lijst) => (lijst.length ? html`<optgroup label="${label}">${lijst.map(optie)}</optgroup>` : null);
    const eigen = keuzes.filter(p => p.Status === 'open' && klant > 0 && Number(p.KlantID) === klant);
    const lopend = keuzes.filter(p => p.Status === 'open' && !eigen.includes(p));
    const rest = keuzes.filter(p => p.Status !== 'open');
    const onbekend = cur > 0 && !keuzes.some(p => Number(p.ID) === cur);
    return html`<label class="${klasse}">${t('Project', 'Project', 'Projekt')}<select class="fld" ${veilig(attrs)}><option value="-1">${t('— geen project —', '— no project —', '— kein Projekt —')}</option>${onbekend ? html`<option value="${cur}" selected>${t('Project {n}', 'Project {n}', 'Projekt {n}', { n: cur })}</option>` : null}${groep(t('Van deze klant', 'For this customer', 'Für diesen Kunden'), eigen)}${groep(t('Lopend', 'Ongoing', 'Laufend'), lopend)}${groep(t('Afgerond of geannuleerd', 'Completed or cancelled', 'Abgeschlossen oder storniert'), rest)}</select></label>`;
  }

  // ---------------------------------------------------------------------------------------
  // The project dialog (ui/projectdialoog.js), with what of this screen it uses.

  function projectDialoog(id) {
    return ProjectDialoog.open(id, {
      open2, num, leesGetal, getalTekst, datumTekst, STATUS, SOORTEN,
      zichtbaar, grid: () => grid, filter: () => filter, zetFilter, laad, keuzesLaden,
    });
  }

  // ---------------------------------------------------------------------------------------
  // The link dialog

  async function koppelDialoog(id, projectNaam, klantNaam) {
    if (open2.koppel || !id) return;
    open2.koppel = { laden: true };
    let k;
    try {
      k = await api('project_kandidaten', { id });
    } catch (e) {
      open2.koppel = null;
      toast(String(e), 5000);
      return;
    }
    const docs = toObjects(k.documenten), uit = toObjects(k.uitgaven);
    const gekozen = new Set();
    let bezig = false;
    const intern = !klantNaam;
    const zoek = el('input', { type: 'search', klasse: 'fld pj-kzoek', placeholder: t('Zoeken…', 'Search…', 'Suchen…') });
    const lijst = el('div', { klasse: 'pj-klijst' });
    const tel = el('span', { klasse: 'pj-ktel muted' });
    const docSleutel = r => 'd' + r.CardsHandle, uitSleutel = r => 'u' + r.ID;
    const past = (delen, z) => !z || delen.some(x => String(x ?? '').toLowerCase().includes(z));
    const dlg = Dialoog.open({
      titel: t('Koppelen aan {p}', 'Link to {p}', 'Mit {p} verknüpfen', { p: projectNaam }),
      klasse: 'pj-koppeldlg',
      // A choice of what to link at once holds no work; what is typed in its search is the frame's.
      werk: false,
      inhoud: el('div', {}, el('div', { klasse: 'dlg-sub', tekst: t('Vink aan wat bij dit project hoort. Een document dat nu bij een ander project hoort, gaat over.',
        'Tick what belongs to this project. A document that now belongs to another project moves over.', 'Haken Sie an, was zu diesem Projekt gehört. Ein Dokument eines anderen Projekts wechselt.') }), zoek, lijst),
      knoppen: [
        { tekst: t('Annuleren', 'Cancel', 'Abbrechen'), annuleer: true },
        { tekst: t('Koppelen', 'Link', 'Verknüpfen'), standaard: true, klasse: 'pj-koppelen', actie: () => koppelen() },
      ],
      bijSluiten: () => { open2.koppel = null; },
    });
    open2.koppel = dlg;
    dlg.kruis.title = t('Sluiten (Esc)', 'Close (Esc)', 'Schließen (Esc)');
    dlg.voet.prepend(tel);
    const knopKoppel = dlg.voet.querySelector('.pj-koppelen');
    const telTekenen2 = () => {
      tel.textContent = t('{n} gekozen', '{n} selected', '{n} ausgewählt', { n: gekozen.size });
      knopKoppel.disabled = !gekozen.size || bezig;
    };
    const rij = (sleutel, ...cellen) => el('label', { klasse: 'pj-krij', 'data-sleutel': sleutel },
      el('input', { type: 'checkbox', checked: gekozen.has(sleutel), onchange: e => { if (e.target.checked) gekozen.add(sleutel); else gekozen.delete(sleutel); telTekenen2(); } }), ...cellen);
    function tekenen() {
      const z = zoek.value.trim().toLowerCase();
      const kop = el('h3', { tekst: t('Facturen, offertes en orders van {k}', 'Invoices, quotes and orders of {k}', 'Rechnungen, Angebote und Aufträge von {k}', { k: klantNaam || t('de klant', 'the customer', 'dem Kunden') }) });
      let docDeel;
      if (intern) {
        docDeel = el('div', { klasse: 'muted pj-kintern', tekst: t('Een intern project heeft geen klant: koppel hier alleen uitgaven, of kies het project in de factuur.',
          'An internal project has no customer: link only expenses here, or choose the project in the invoice.', 'Ein internes Projekt hat keinen Kunden: Verknüpfen Sie hier nur Ausgaben, oder wählen Sie das Projekt in der Rechnung.') });
      } else {
        const zicht = docs.filter(r => past([r.FullCardID, soortNaam(r.CardType), datumTekst(r.CardDatum), r.AnderProject], z));
        docDeel = zicht.length ? zicht.map(r => rij(docSleutel(r), el('span', { klasse: 'pj-kdoc', tekst: soortNaam(r.CardType) + ' ' + r.FullCardID }),
          el('span', { tekst: datumTekst(r.CardDatum) }), el('span', { klasse: 'badge ' + statusClass(r.CardStatus), tekst: statusNaam(r.CardStatus, r.StatusText) }),
          el('span', { klasse: 'num', tekst: fmtMoney(r.TotaalBedragExclBTW, r.Valuta) }),
          r.AnderProject ? el('span', { klasse: 'muted', tekst: t('nu: {p}', 'now: {p}', 'jetzt: {p}', { p: r.AnderProject }) }) : null))
          : el('div', { klasse: 'muted', tekst: t('Geen documenten (meer) om te koppelen.', 'No (more) documents to link.', 'Keine (weiteren) Dokumente zum Verknüpfen.') });
      }
      const uZicht = uit.filter(r => past([r.Titel, r.Relatie, datumTekst(r.Datum)], z)).slice(0, 300);
      const uitDeel = uZicht.length ? uZicht.map(r => rij(uitSleutel(r), el('span', { klasse: 'pj-kdoc', tekst: r.Titel }), el('span', { tekst: datumTekst(r.Datum) }),
        el('span', { tekst: r.Relatie }), el('span', { klasse: 'num', tekst: fmtMoney(r.Excl) })))
        : el('div', { klasse: 'muted', tekst: t('Geen uitgaven zonder project.', 'No expenses without a project.', 'Keine Ausgaben ohne Projekt.') });
      lijst.replaceChildren(kop, ...[docDeel].flat(), el('h3', { tekst: t('Uitgaven zonder project', 'Expenses without a project', 'Ausgaben ohne Projekt') }), ...[uitDeel].flat());
      telTekenen2();
    }
    async function koppelen() {
      if (bezig || !gekozen.size) return false;
      bezig = true;
      const ds = [...gekozen].filter(s => s[0] === 'd').map(s => Number(s.slice(1)));
      const us = [...gekozen].filter(s => s[0] === 'u').map(s => Number(s.slice(1)));
      try {
        const a = await api('project_koppelen', { project: id, documenten: ds, uitgaven: us });
        toast(t('Gekoppeld: {d} documenten en {u} uitgaven', 'Linked: {d} documents and {u} expenses', 'Verknüpft: {d} Dokumente und {u} Ausgaben',
          { d: a.documenten ?? 0, u: a.uitgaven ?? 0 }), 3000);
      } catch (e) {
        bezig = false;
        telTekenen2();
        toast(String(e), 5000);
        return false;
      }
      dlg.sluit('gekoppeld');
      await laad();
      if (zichtbaar()) detailTonen(id);
      return 'gekoppeld';
    }
    zoek.addEventListener('input', debounce(tekenen, 60));
    tekenen();
    zoek.focus();
  }

  opbouwen();

  const klaar = f => schermKlaarVoor('projecten', f);
  return {
    getoond, laad: klaar(laad), zichtbaar, toets, dialoogOpen, kiesVeld, naam,
    // For the page's own checks.
    leesGetal, pctTekst, bestandsnaam, overzichtHtml, projectDialoog: klaar(projectDialoog), koppelDialoog: klaar(koppelDialoog),
    grid: klaar(() => grid),
  };
})();
window.Projecten = Projecten;
