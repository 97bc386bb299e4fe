// The "Ingepland" tab: recurring invoice schedules in a list with a side panel, the schedule
// dialog, the due dialog with its run, the results strip and the question at start whether
// the user wants to see what is due.
//
// The program never makes an invoice by itself: every make or skip here is the user's click,
// and only one make or due run goes at a time. Everything the back end sends (names,
// customers, notes, numbers) enters the page as text: cells through the grid's escaping,
// everything else through the html template or textContent.
//
// Uses the shell's api, t, esc, toast, bevestig, fmtDate, fmtMoney, Grid, dialoogOpen and
// toonTab; Gebruikers.mag and Modules.aan where present; Factuur.open/actie,
// Offertes.kiesKlant and Dashboard.naarKlant only where those screens are loaded.
'use strict';

const Ingepland = (() => {
  const HERLAAD_SOORTEN = new Set(['planning', 'factuur', 'klant']);
  const HERLAAD_ELKE = 30 * 60 * 1000;
  const MAX_RESULTATEN = 50;

  const STANDEN = {
    aanDeBeurt: [() => t('Aan de beurt', 'Due', 'Fällig'), 13],
    actief: [() => t('Lopend', 'Running', 'Laufend'), 0],
    gepauzeerd: [() => t('Gepauzeerd', 'Paused', 'Pausiert'), 8],
    afgelopen: [() => t('Afgelopen', 'Ended', 'Beendet'), 4],
  };
  const standVan = s => (STANDEN[s] ? s : 'actief');

  const FILTERS = [
    ['lopend', () => t('Lopend', 'Running', 'Laufend'), r => r.stand !== 'afgelopen'],
    ['beurt', () => t('Aan de beurt', 'Due', 'Fällig'), r => r.stand === 'aanDeBeurt'],
    ['pauze', () => t('Gepauzeerd', 'Paused', 'Pausiert'), r => r.stand === 'gepauzeerd'],
    ['afgelopen', () => t('Afgelopen', 'Ended', 'Beendet'), r => r.stand === 'afgelopen'],
    ['alle', () => t('Alle', 'All', 'Alle'), () => true],
  ];

  const EENHEDEN_PL = {
    dag: [['dag', 'dagen'], ['day', 'days'], ['Tag', 'Tage']],
    week: [['week', 'weken'], ['week', 'weeks'], ['Woche', 'Wochen']],
    maand: [['maand', 'maanden'], ['month', 'months'], ['Monat', 'Monate']],
    jaar: [['jaar', 'jaar'], ['year', 'years'], ['Jahr', 'Jahre']],
  };
  const eenheidTekst = (e, n) => {
    const v = EENHEDEN_PL[e] || EENHEDEN_PL.maand;
    const i = Number(n) === 1 ? 0 : 1;
    return t(v[0][i], v[1][i], v[2][i]);
  };

  let el = null;
  let grid = null;
  let rijen = [];
  let geladen = false;
  let verouderd = true;
  let vraagNr = 0;
  let paneelNr = 0;
  let paneelKlok = null;
  let detail = null;          // the `planning` answer of the focused row
  let teFocussen = null;      // a schedule to focus after the next load
  let bezig = false;          // a make or a due run is going
  let resultaten = [];
  let filter = filterLezen();

  // ---------------------------------------------------------------------------------------
  // Dates: the back end speaks "YYYY-MM-DD"; the grid and fmtDate speak day numbers.

  const isoTekst = iso => fmtDate(isoNaarDag(iso));
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));

  // The period arithmetic of the back end, for the preview line: months from the anchor with
  // the day lowered to the month's last day, weeks as seven days, a period ending the day
  // before the next one starts.
  function plusMaanden(anker, n) {
    const y = anker.getUTCFullYear(), m = anker.getUTCMonth() + n;
    const laatste = new Date(Date.UTC(y, m + 1, 0)).getUTCDate();
    return new Date(Date.UTC(y, m, Math.min(anker.getUTCDate(), laatste)));
  }
  const plusDagen = (d, n) => new Date(d.getTime() + n * 86400000);
  function periodeBegin(anker, eenheid, elke, n) {
    const c = n * elke;
    if (eenheid === 'dag') return plusDagen(anker, c);
    if (eenheid === 'week') return plusDagen(anker, 7 * c);
    if (eenheid === 'jaar') return plusMaanden(anker, 12 * c);
    return plusMaanden(anker, c);
  }
  const utcIso = d => d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1) + '-' + pad(d.getUTCDate());
  function eerstePeriode({ eenheid, elke, volgende, achteraf, vooraf }) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(volgende || ''));
    if (!m) return null;
    const anker = new Date(Date.UTC(+m[1], +m[2] - 1, +m[3]));
    const k = Math.min(99, Math.max(1, Math.floor(Number(elke)) || 1));
    const na = periodeBegin(anker, eenheid, k, 1);
    const beurt = plusDagen(achteraf ? na : anker, -Math.max(0, Math.floor(Number(vooraf)) || 0));
    return { van: utcIso(anker), tot: utcIso(plusDagen(na, -1)), beurt: utcIso(beurt), elke: k };
  }
  function intervalKlein(eenheid, elke) {
    let s;
    if (eenheid === 'maand' && elke === 3) s = t('Elk kwartaal', 'Every quarter', 'Jedes Quartal');
    else if (elke === 1) {
      s = { dag: t('Elke dag', 'Every day', 'Jeden Tag'), week: t('Elke week', 'Every week', 'Jede Woche'),
        maand: t('Elke maand', 'Every month', 'Jeden Monat'), jaar: t('Elk jaar', 'Every year', 'Jedes Jahr') }[eenheid];
    } else {
      s = t('Elke {n} {e}', 'Every {n} {e}', 'Alle {n} {e}', { n: elke, e: eenheidTekst(eenheid, elke) });
    }
    return s.charAt(0).toLowerCase() + s.slice(1);
  }

  // ---------------------------------------------------------------------------------------
  // Rights, modules, the other screens

  const magBewerken = () => (window.Gebruikers && typeof Gebruikers.mag === 'function' ? Gebruikers.mag('ingepland', 2) : true);
  const moduleAan = () => (window.Modules && typeof Modules.aan === 'function' ? Modules.aan('ingepland') : true);
  const factuurScherm = () => window.Factuur && typeof Factuur.open === 'function';
  const basisDoc = h => ({ CardsHandle: h, FullCardID: '' });
  function factuurOpenen(doc, actie) {
    if (!factuurScherm()) return;
    if (actie && typeof Factuur.actie === 'function') Factuur.actie(doc, actie);
    else Factuur.open(doc);
  }

  function filterLezen() {
    let f = null;
    try { f = localStorage.getItem('plan.filter'); } catch (e) { f = null; }
    return FILTERS.some(x => x[0] === f) ? f : 'lopend';
  }
  function filterZetten(f) {
    filter = f;
    try { localStorage.setItem('plan.filter', f); } catch (e) { /* no storage */ }
    if (grid) grid.setFilter(FILTERS.find(x => x[0] === f)[2]);
    kopZetten();
  }

  // ---------------------------------------------------------------------------------------
  // Building the tab

  const KOLOMMEN = () => [
    { field: 'Naam', title: t('Planning', 'Schedule', 'Planung'), width: 160 },
    { field: 'StatusText', title: t('Stand', 'State', 'Stand'), width: 110,
      html: r => html`<span class="badge ${statusClass(STANDEN[r.stand][1])}">${r.StatusText}</span>` },
    { field: 'Klant', title: t('Klant', 'Customer', 'Kunde'), width: 150 },
    { field: 'KlantID', title: t('Klantnr', 'Customer no.', 'Kundennr.'), type: 'int', align: 'num', width: 70, hidden: true },
    { field: 'Schema', title: t('Elke', 'Every', 'Alle'), width: 110 },
    { field: 'Periode', title: t('Volgende periode', 'Next period', 'Nächster Zeitraum'), width: 150 },
    { field: 'Beurt', title: t('Aan de beurt op', 'Due on', 'Fällig am'), type: 'date', width: 100,
      html: r => (r.beurt ? html`<span class="${r.stand === 'aanDeBeurt' ? 'ip-beurt' : ''}">${fmtDate(r.Beurt)}</span>` : '') },
    { field: 'Volgende', title: t('Periode begint', 'Period starts', 'Zeitraum beginnt'), type: 'date', width: 100, hidden: true },
    { field: 'Gemaakt', title: t('Gemaakt', 'Created', 'Erstellt'), type: 'int', align: 'num', width: 70, hidden: true },
    { field: 'Nog', title: t('Nog te gaan', 'Remaining', 'Noch offen'), type: 'int', align: 'num', width: 80, hidden: true },
    { field: 'Einde', title: t('Einddatum', 'End date', 'Enddatum'), type: 'date', width: 100, hidden: true },
    { field: 'Laatste', title: t('Laatste factuur', 'Last invoice', 'Letzte Rechnung'), width: 110 },
    { field: 'Excl', title: t('Excl. btw', 'Excl. VAT', 'Netto'), type: 'money', align: 'num', width: 100, sum: true, hidden: true },
    { field: 'Incl', title: t('Incl. btw', 'Incl. VAT', 'Brutto'), type: 'money', align: 'num', width: 100, sum: true },
    { field: 'Regels', title: t('Regels', 'Lines', 'Zeilen'), type: 'int', align: 'num', width: 60, hidden: true },
    { field: 'CompanyName', title: t('Eigen bedrijf', 'Own company', 'Eigene Firma'), width: 150, hidden: true },
    { field: 'Opmerkingen', title: t('Opmerkingen', 'Notes', 'Bemerkungen'), width: 200, hidden: true },
  ];

  function rijVoorbereiden(r) {
    r.stand = standVan(r.status);
    r.Naam = r.naam;
    r.StatusText = STANDEN[r.stand][0]();
    r.Klant = r.klant;
    r.KlantID = r.klantId;
    r.Schema = r.schema;
    r.Periode = r.volgendeTekst || '';
    // Without a due date the row sorts last, after every due date.
    r.Beurt = isoNaarDag(r.beurt) ?? 2958465;
    r.Volgende = isoNaarDag(r.volgende);
    r.Gemaakt = r.gemaakt;
    r.Nog = r.nog;
    r.Einde = isoNaarDag(r.eindDatum);
    r.Laatste = r.laatste && r.laatste.nummer ? r.laatste.nummer : '';
    r.Excl = r.excl;
    r.Incl = r.incl;
    r.Regels = r.regels;
    r.CompanyName = r.bedrijf || '';
    r.Opmerkingen = r.opmerkingen || '';
    r.Valuta = r.valuta;
    return r;
  }

  function knop(klasse, tekst, actie) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'btn small ' + klasse;
    b.textContent = tekst;
    if (actie) b.onclick = actie;
    return b;
  }

  // The tab at load; its page when it is first needed (`el` is set then).
  function opbouwen() {
    const stijl = document.createElement('style');
    stijl.textContent = STIJL;
    document.head.appendChild(stijl);

    const main = schermTab('ingepland', t('Ingepland', 'Scheduled', 'Geplant'), 'ingepland');
    schermOpbouwen('ingepland', () => inhoudOpbouwen(main));
    lijstVolgt('ingepland', HERLAAD_SOORTEN, { open: () => zichtbaar(), later: () => { verouderd = true; }, laad: () => laad() });
    document.addEventListener('modules', moduleZetten);
    setInterval(() => { if (zichtbaar() && !bezig) laad(); }, HERLAAD_ELKE);
    moduleZetten();
  }

  function inhoudOpbouwen(main) {
    el = main;
    zetHtml(el, html`<div class="ip-balk"><h2 class="titel"></h2><span class="ip-aantal muted"></span><div class="ip-filters" role="group"></div><input type="search" class="fld ip-zoek"><span class="ip-vul"></span></div><div class="ip-knoppen"></div><div class="ip-resultaten" hidden></div><div class="ip-lijf"><div class="ip-grid"></div><aside class="ip-paneel"></aside></div>`);
    el.querySelector('.titel').textContent = t('Ingeplande facturen', 'Scheduled invoices', 'Geplante Rechnungen');
    const zoek = el.querySelector('.ip-zoek');
    zoek.placeholder = t('Zoeken', 'Search', 'Suchen');
    zoek.addEventListener('input', () => { grid.setSearch(zoek.value); kopZetten(); });
    zoek.addEventListener('keydown', e => {
      if (e.key === 'ArrowDown' || e.key === 'Enter') { e.preventDefault(); gridFocus(); }
      else if (e.key === 'Escape') { e.preventDefault(); zoek.value = ''; grid.setSearch(''); kopZetten(); }
    });

    const filters = el.querySelector('.ip-filters');
    for (const [sleutel] of FILTERS) {
      const b = knop('ip-filter', '');
      b.dataset.filter = sleutel;
      b.onclick = () => filterZetten(sleutel);
      filters.appendChild(b);
    }

    const balk = el.querySelector('.ip-knoppen');
    balk.append(
      knop('primary ip-nieuw', t('Nieuwe planning…', 'New schedule…', 'Neue Planung…'), () => nieuw()),
      knop('ip-beurtknop', t('Aan de beurt…', 'Due…', 'Fällig…'), () => aanDeBeurt()),
      knop('ip-basis', t('Basisfactuur', 'Base invoice', 'Basisrechnung'), () => basisOpenen()),
      knop('ip-wijzig', t('Wijzigen…', 'Change…', 'Ändern…'), () => wijzigen()),
      knop('ip-pauze', '', () => pauzeren()),
      knop('ip-weg', t('Verwijderen', 'Delete', 'Löschen'), () => verwijderen()),
      knop('ip-klant', t('Naar klant', 'Go to customer', 'Zum Kunden'), () => naarKlant()),
      knop('ip-kolommen', t('Kolommen', 'Columns', 'Spalten'), e => grid.openChooser(e.target)));
    const teller = document.createElement('span');
    teller.className = 'ip-teller';
    teller.hidden = true;
    balk.querySelector('.ip-beurtknop').appendChild(teller);

    grid = new Grid(el.querySelector('.ip-grid'), {
      id: 'ingepland', key: 'planningId', columns: KOLOMMEN(), footer: true,
      sort: { field: 'Beurt', dir: 1 },
      emptyText: t('Geen planningen.', 'No schedules.', 'Keine Planungen.'),
      onFocus: () => { knoppenZetten(); paneelStraks(); },
      onOpen: () => { if (magBewerken()) wijzigen(); },
    });
    grid.setFilter(FILTERS.find(x => x[0] === filter)[2]);
    grid.scroll.addEventListener('keydown', e => {
      if (e.key === 'Delete' && !dialoogOpen()) { e.preventDefault(); verwijderen(); }
    });

    document.addEventListener('rechten', () => { knoppenZetten(); paneelTekenen(); });
    kopZetten();
    knoppenZetten();
    paneelTekenen();
    tellerZetten(tellerStand);
  }

  function moduleZetten() {
    const tabKnop = document.querySelector('#tabs [data-tab="ingepland"]');
    if (tabKnop) tabKnop.hidden = !moduleAan();
  }

  const zichtbaar = () => !!el && !el.hidden;
  const gekozen = () => (grid && grid.focusedKey !== null ? rijen.find(r => r.planningId === grid.focusedKey) || null : null);
  function gridFocus() {
    if (!grid) return;
    grid.scroll.focus();
    if (grid.focusedKey === null && grid.view.length) grid.setFocus(grid.view[0].planningId, true);
  }

  function kopZetten() {
    if (!el) return;
    for (const [sleutel, label, past] of FILTERS) {
      const b = el.querySelector('[data-filter="' + sleutel + '"]');
      const n = rijen.reduce((s, r) => s + (past(r) ? 1 : 0), 0);
      zetHtml(b, html`${label()} <span class="ip-n">${n}</span>`);
      b.classList.toggle('actief', sleutel === filter);
    }
    const zichtbaarAantal = grid ? grid.view.length : 0;
    el.querySelector('.ip-aantal').textContent = zichtbaarAantal === rijen.length ? String(rijen.length)
      : t('{v} van {n}', '{v} of {n}', '{v} von {n}', { v: zichtbaarAantal, n: rijen.length });
  }

  // The due count is kept for a page that is built later (the start asks it before that).
  let tellerStand = 0;
  function tellerZetten(n) {
    n = tellerStand = Number(n) || 0;
    if (!el) return;
    const teller = el.querySelector('.ip-teller');
    teller.textContent = n <= 0 ? '' : n > 99 ? '99+' : String(n);
    teller.hidden = n <= 0;
  }

  function knoppenZetten() {
    if (!el) return;
    const r = gekozen();
    const mag = magBewerken();
    const zet = (k, uit) => { el.querySelector('.' + k).disabled = !!uit; };
    zet('ip-nieuw', !mag);
    zet('ip-beurtknop', !mag);
    zet('ip-basis', !r || !factuurScherm());
    zet('ip-wijzig', !mag || !r);
    zet('ip-pauze', !mag || !r);
    zet('ip-weg', !mag || !r);
    zet('ip-klant', !r || !(window.Dashboard && typeof Dashboard.naarKlant === 'function'));
    el.querySelector('.ip-pauze').textContent = r && r.gepauzeerd
      ? t('Hervatten', 'Resume', 'Fortsetzen') : t('Pauzeren', 'Pause', 'Pausieren');
  }

  // ---------------------------------------------------------------------------------------
  // Loading

  async function laad() {
    if (!el) return;
    const nr = ++vraagNr;
    let antwoord;
    try {
      antwoord = await api('planningen', {});
    } catch (e) {
      if (nr === vraagNr) showError(e);
      return;
    }
    if (nr !== vraagNr) return;
    verouderd = false;
    geladen = true;
    rijen = (antwoord && Array.isArray(antwoord.rijen) ? antwoord.rijen : []).map(rijVoorbereiden);
    tellerZetten(rijen.reduce((s, r) => s + (r.stand === 'aanDeBeurt' ? Number(r.aanDeBeurt) || 0 : 0), 0));
    const scrollTop = grid.scroll.scrollTop;
    const vorige = grid.focusedKey;
    if (teFocussen !== null) {
      const nieuwe = rijen.find(r => r.planningId === teFocussen);
      if (nieuwe && !FILTERS.find(x => x[0] === filter)[2](nieuwe)) filterZetten('alle');
    }
    grid.setData(rijen);
    grid.scroll.scrollTop = scrollTop;
    kopZetten();
    const doel = teFocussen !== null ? teFocussen : vorige;
    const scroll = teFocussen !== null;
    teFocussen = null;
    if (doel !== null && grid.byKey(doel)) grid.setFocus(doel, scroll);
    else grid.setFocus(null);
  }

  function getoond() {
    if (verouderd || !geladen) laad();
    setTimeout(() => { if (zichtbaar() && !dialoogOpen()) gridFocus(); }, 0);
  }

  // ---------------------------------------------------------------------------------------
  // Side panel

  // Without a chosen row there is nothing to ask: the hint shows at once.
  function paneelStraks() {
    klokWissen(paneelKlok);
    if (!gekozen()) {
      paneelNr++;
      detail = null;
      paneelTekenen();
      return;
    }
    paneelKlok = klokZetten(paneelLaden, 120);
  }

  async function paneelLaden() {
    const r = gekozen();
    const nr = ++paneelNr;
    if (!r) { detail = null; paneelTekenen(); return; }
    let d;
    try {
      d = await api('planning', { planningId: r.planningId });
    } catch (e) {
      if (nr !== paneelNr) return;
      detail = null;
      zetHtml(el.querySelector('.ip-paneel'), html`<p class="err">${foutTekst(e)}</p>`);
      return;
    }
    if (nr !== paneelNr) return;
    detail = d;
    paneelTekenen();
  }

  function paneelTekenen() {
    if (!el) return;
    const p = el.querySelector('.ip-paneel');
    const d = detail && gekozen() && gekozen().planningId === detail.planningId ? detail : null;
    if (!d) {
      zetHtml(p, html`<p class="muted ip-leeg">${rijen.length || !geladen
        ? t('Kies een planning in de lijst.', 'Select a schedule in the list.', 'Wählen Sie eine Planung in der Liste.')
        : t('Plan een factuur die steeds terugkomt, zoals een abonnement, huur of onderhoudscontract. ZEV zet hem klaar als hij aan de beurt is; jij maakt en verstuurt hem.',
          'Schedule an invoice that keeps coming back, such as a subscription, rent or a maintenance contract. ZEV lines it up when it is due; you create and send it.',
          'Planen Sie eine Rechnung, die immer wiederkommt, etwa ein Abonnement, eine Miete oder einen Wartungsvertrag. ZEV stellt sie bereit, wenn sie fällig ist; Sie erstellen und versenden sie.')}</p>`);
      return;
    }
    const mag = magBewerken();
    const stand = standVan(d.status);
    const h = [];
    let looptijd;
    if (d.maxAantal !== null && d.maxAantal !== undefined) {
      looptijd = Number(d.nog) > 0 ? t('nog {n} van {m}', '{n} of {m} remaining', 'noch {n} von {m}', { n: d.nog, m: d.maxAantal }) : '';
    } else if (d.eindDatum) {
      looptijd = t('tot en met {d}', 'until {d}', 'bis {d}', { d: isoTekst(d.eindDatum) });
    } else {
      looptijd = t('zonder einde', 'no end', 'ohne Ende');
    }
    h.push(html`<div class="ip-kop"><span class="badge ${statusClass(STANDEN[stand][1])}">${STANDEN[stand][0]()}</span> <span class="muted">${looptijd}</span></div><h3 class="ip-naam">${d.naam}</h3>`);
    h.push(html`<button type="button" class="linkknop ip-naarklant">${d.klant}</button>`);
    const deel = [d.schema, d.achteraf ? t('achteraf', 'in arrears', 'nachträglich') : t('vooruit', 'in advance', 'im Voraus')];
    if (Number(d.vooraf) > 0) deel.push(t('{n} dagen eerder klaar', 'ready {n} days early', '{n} Tage früher bereit', { n: d.vooraf }));
    if (d.bedrijf) deel.push(d.bedrijf);
    h.push(html`<div class="muted">${deel.join(' · ')}</div>`);
    h.push(html`<div class="ip-bedrag"><b>${fmtMoney(d.incl, d.valuta)}</b> <span class="muted">${
      t('per factuur, incl. btw · {b} excl.', 'per invoice, incl. VAT · {b} excl.', 'pro Rechnung, brutto · {b} netto', { b: fmtMoney(d.excl, d.valuta) })}</span></div>`);

    const volgende = [];
    if (d.volgende) {
      const wanneer = d.beurt && d.beurt <= vandaag()
        ? t('aan de beurt sinds {d}', 'due since {d}', 'fällig seit {d}', { d: isoTekst(d.beurt) })
        : t('aan de beurt op {d}', 'due on {d}', 'fällig am {d}', { d: isoTekst(d.beurt) });
      const meer = Number(d.aanDeBeurt) > 1 ? ' · ' + t('{n} perioden aan de beurt', '{n} periods due', '{n} Zeiträume fällig', { n: d.aanDeBeurt }) : '';
      volgende.push(html`<div class="ip-per">${d.volgendeTekst || ''}</div><div class="muted">${wanneer}${meer}</div>`);
      if (d.gepauzeerd) {
        volgende.push(html`<p class="ip-melding">${t('Gepauzeerd: er komt niets aan de beurt tot je de planning hervat.',
          'Paused: nothing becomes due until you resume the schedule.', 'Pausiert: nichts wird fällig, bis Sie die Planung fortsetzen.')}</p>`);
        if (mag) volgende.push(html`<button type="button" class="btn small ip-hervat">${t('Hervatten', 'Resume', 'Fortsetzen')}</button>`);
      } else if (mag) {
        const leeg = !(Number(d.regels) > 0);
        volgende.push(html`<div class="ip-maakknoppen"><button type="button" class="btn small ip-maak${stand === 'aanDeBeurt' ? ' primary' : ''}"${leeg ? html` disabled` : null}>${
          t('Factuur maken', 'Create invoice', 'Rechnung erstellen')}</button><button type="button" class="btn small ip-sla">${t('Overslaan', 'Skip', 'Überspringen')}</button></div>`);
        if (leeg) volgende.push(html`<p class="ip-melding">${t('De basisfactuur heeft nog geen regels: vul hem eerst.',
          'The base invoice has no lines yet: fill it in first.', 'Die Basisrechnung hat noch keine Zeilen: Füllen Sie sie zuerst aus.')}</p>`);
      }
    } else {
      const n = Number(d.gemaakt) + Number(d.eerderGemaakt || 0);
      volgende.push(html`<p class="ip-melding">${d.maxAantal !== null && d.maxAantal !== undefined && Number(d.nog) <= 0
        ? t('Afgelopen: alle {n} facturen zijn gemaakt.', 'Ended: all {n} invoices have been created.', 'Beendet: alle {n} Rechnungen wurden erstellt.', { n: d.maxAantal ?? n })
        : t('Afgelopen: de einddatum {d} is bereikt.', 'Ended: the end date {d} has been reached.', 'Beendet: das Enddatum {d} ist erreicht.', { d: isoTekst(d.eindDatum) })}</p>`);
      if (mag) volgende.push(html`<p class="muted">${t('Wil je verder? Kies Wijzigen en zet een later einde.',
        'Want to continue? Choose Change and set a later end.', 'Weitermachen? Wählen Sie Ändern und setzen Sie ein späteres Ende.')}</p>`);
    }
    h.push(html`<div class="ip-volgende">${volgende}</div>`);

    const komend = Array.isArray(d.komend) ? d.komend.slice(1) : [];
    if (komend.length) {
      h.push(html`<div class="sublbl">${t('Daarna', 'After that', 'Danach')}</div><ul class="ip-komend">${
        komend.map(k => html`<li>${k.tekst} <span class="muted">${isoTekst(k.beurt)}</span></li>`)}</ul>`);
    }

    const hist = Array.isArray(d.historie) ? d.historie : [];
    const histDelen = [];
    if (!hist.length) histDelen.push(html`<span class="muted">${t('Nog niets gemaakt.', 'Nothing created yet.', 'Noch nichts erstellt.')}</span>`);
    hist.slice(0, 24).forEach((x, i) => {
      let wat;
      if (x.overgeslagen) wat = html`<span class="muted">${t('overgeslagen', 'skipped', 'übersprungen')}</span>`;
      else if (x.cardsHandle !== null && x.cardsHandle !== undefined) {
        wat = html`<button type="button" class="pill ip-chip" data-i="${i}">${x.nummer || ''}</button> ${fmtMoney(x.incl, d.valuta)}`;
      } else wat = html`<span class="muted">${t('gewist', 'deleted', 'gelöscht')}</span>`;
      histDelen.push(html`<div class="ip-hist">${x.tekst} ${wat}</div>`);
    });
    if (hist.length > 24) histDelen.push(html`<div class="muted">${t('en nog {n}…', 'and {n} more…', 'und noch {n}…', { n: hist.length - 24 })}</div>`);
    if (Number(d.eerderGemaakt) > 0) {
      histDelen.push(html`<div class="muted">${t('Plus {n} gemaakt vóór het overnemen van de gegevens.', 'Plus {n} created before the data was imported.',
        'Plus {n} vor der Datenübernahme erstellt.', { n: d.eerderGemaakt })}</div>`);
    }
    h.push(html`<div class="sublbl">${t('Gemaakt', 'Created', 'Erstellt')} (${hist.length})</div><div class="ip-historie">${histDelen}</div>`);
    if (d.opmerkingen) h.push(html`<div class="sublbl">${t('Opmerkingen', 'Notes', 'Bemerkungen')}</div><div class="ip-opm"></div>`);
    const codes = Array.isArray(d.codes) ? d.codes : [];
    h.push(html`<details class="ip-codes"><summary>${t('Periode in regels en teksten', 'Period in lines and texts', 'Zeitraum in Zeilen und Texten')}</summary>${
      codes.map((c, i) => html`<div><button type="button" class="ip-code" data-i="${i}">${c[0]}</button> <span class="muted">${c[1]}</span></div>`)}</details>`);
    if (mag) h.push(html`<button type="button" class="btn small ip-basisbewerk">${t('Basisfactuur bewerken', 'Edit base invoice', 'Basisrechnung bearbeiten')} (${d.regels})</button>`);
    zetHtml(p, html`${h}`);

    if (d.opmerkingen) p.querySelector('.ip-opm').textContent = d.opmerkingen;
    p.querySelector('.ip-naarklant').onclick = () => naarKlant();
    const b = (s, f) => { const x = p.querySelector(s); if (x) x.onclick = f; };
    b('.ip-hervat', () => pauzeren());
    b('.ip-maak', () => paneelMaken(false));
    b('.ip-sla', () => paneelMaken(true));
    b('.ip-basisbewerk', () => basisOpenen());
    if (!factuurScherm()) p.querySelectorAll('.ip-basisbewerk, .ip-chip').forEach(x => { x.disabled = true; });
    p.querySelectorAll('.ip-chip').forEach(x => {
      x.onclick = () => { const e = hist[Number(x.dataset.i)]; factuurOpenen({ CardsHandle: e.cardsHandle, FullCardID: e.nummer }); };
    });
    p.querySelectorAll('.ip-code').forEach(x => {
      x.onclick = async () => {
        const c = codes[Number(x.dataset.i)][0];
        try {
          await navigator.clipboard.writeText(c);
          toast(t('{c} gekopieerd', '{c} copied', '{c} kopiert', { c }));
        } catch (e) { toast(foutTekst(e), 6000); }
      };
    });
  }

  // ---------------------------------------------------------------------------------------
  // Making or skipping the next period from the panel

  async function paneelMaken(overslaan) {
    const r = gekozen();
    if (!r || bezig || dialoogOpen() || !magBewerken()) return;
    bezig = true;
    try {
      let d;
      try { d = await api('planning', { planningId: r.planningId }); } catch (e) { toast(foutTekst(e), 6000); return; }
      if (!d.volgende) return;
      const p = d.volgendeTekst || isoTekst(d.volgende);
      if (overslaan) {
        const ja = await bevestig(t('Periode {p} van {n} overslaan? Er komt geen factuur voor deze periode; de planning gaat door met de volgende.',
          'Skip period {p} of {n}? No invoice is created for this period; the schedule continues with the next one.',
          'Zeitraum {p} von {n} überspringen? Für diesen Zeitraum wird keine Rechnung erstellt; die Planung macht mit dem nächsten weiter.',
          { p, n: d.naam }), { ja: t('Overslaan', 'Skip', 'Überspringen') });
        if (!ja) return;
      } else if (d.beurt && d.beurt > vandaag()) {
        const ja = await bevestig(t('{p} is pas op {d} aan de beurt. De factuur nu al maken?', '{p} is not due until {d}. Create the invoice now?',
          '{p} ist erst am {d} fällig. Die Rechnung jetzt schon erstellen?', { p, d: isoTekst(d.beurt) }),
          { ja: t('Factuur maken', 'Create invoice', 'Rechnung erstellen') });
        if (!ja) return;
      }
      let a;
      try {
        a = await api('planning_maak', { planningId: d.planningId, periode: d.volgende, overslaan });
      } catch (e) { toast(foutTekst(e), 6000); return; }
      if (overslaan) toast(t('{p} overgeslagen', '{p} skipped', '{p} übersprungen', { p }));
      else {
        toast(t('Factuur {nr} gemaakt voor {p}', 'Invoice {nr} created for {p}', 'Rechnung {nr} für {p} erstellt', { nr: a.fullCardId, p }));
        resultaatToevoegen({ cardsHandle: a.cardsHandle, nummer: a.fullCardId, klant: d.klant, naam: d.naam, tekst: p });
      }
    } finally {
      bezig = false;
      laad();
    }
  }

  // ---------------------------------------------------------------------------------------
  // Results strip

  function resultaatToevoegen(x) {
    resultaten.unshift(x);
    if (resultaten.length > MAX_RESULTATEN) resultaten.length = MAX_RESULTATEN;
    resultatenTekenen();
  }

  function resultatenTekenen() {
    if (!el) return;
    const s = el.querySelector('.ip-resultaten');
    s.hidden = resultaten.length === 0;
    if (!resultaten.length) { s.replaceChildren(); return; }
    const n = resultaten.filter(x => !x.fout).length;
    const uit = factuurScherm() ? null : html` disabled`;
    zetHtml(s, html`<div class="ip-res-kop"><b>${n === 1 ? t('1 factuur gemaakt', '1 invoice created', '1 Rechnung erstellt')
      : t('{n} facturen gemaakt', '{n} invoices created', '{n} Rechnungen erstellt', { n })}</b> <span class="muted">${
      t('Nog niets verstuurd: bekijk ze en verstuur ze per e-mail of PEPPOL.', 'Nothing sent yet: review them and send them by email or PEPPOL.',
        'Noch nichts versendet: Prüfen Sie sie und versenden Sie sie per E-Mail oder PEPPOL.')}</span><button type="button" class="x ip-res-dicht" aria-label="×">×</button></div>${
      resultaten.map((x, i) => html`<div class="ip-res${x.fout ? ' err' : ''}">${x.fout
        ? x.naam + ' · ' + x.tekst + ': ' + x.fout
        : html`<b>${x.nummer}</b> ${x.klant + ' · ' + x.naam + ' · ' + x.tekst} <button type="button" class="btn small ip-bekijk" data-i="${i}"${uit}>${
          t('Bekijken', 'View', 'Ansehen')}</button><button type="button" class="btn small ip-verstuur" data-i="${i}"${uit}>${t('Versturen…', 'Send…', 'Versenden…')}</button>`}</div>`)}`);
    s.querySelector('.ip-res-dicht').onclick = () => { resultaten = []; resultatenTekenen(); };
    const doc = i => ({ CardsHandle: resultaten[i].cardsHandle, FullCardID: resultaten[i].nummer });
    s.querySelectorAll('.ip-bekijk').forEach(b => { b.onclick = () => factuurOpenen(doc(Number(b.dataset.i))); });
    s.querySelectorAll('.ip-verstuur').forEach(b => { b.onclick = () => factuurOpenen(doc(Number(b.dataset.i)), 'mail'); });
  }

  // ---------------------------------------------------------------------------------------
  // The due dialog

  // A dialog of this screen; `magDicht()` says whether it may close now (not while it works),
  // `werk` is its declaration of its work (see Dialoog.open).
  function dialoog(klasse, titel, werk, magDicht = () => true) {
    const d = Dialoog.open({
      titel, klasse, werk,
      opAnnuleren: () => { if (magDicht()) d.sluit(); },
      bijSluiten: () => { if (zichtbaar()) gridFocus(); },
    });
    d.body.classList.add('ip-dlg-lijf');
    d.titel.classList.add('ip-dlg-titel');
    return d;
  }

  async function aanDeBeurt() {
    if (bezig || dialoogOpen() || !magBewerken()) return;
    let a;
    try { a = await api('planning_aan_de_beurt', {}); } catch (e) { toast(foutTekst(e), 6000); return; }
    tellerZetten(a.perioden);
    const rij = Array.isArray(a.rijen) ? a.rijen : [];
    if (!rij.length) { toast(t('Er is nu niets aan de beurt', 'Nothing is due now', 'Derzeit ist nichts fällig')); return; }
    if (dialoogOpen()) return;
    const keuzes = rij.map(r => (Number(r.regels) > 0 ? 'maken' : 'later'));
    let loopt = false;
    // Its choices are those of one run and hold no work; what is typed in it is the frame's.
    const dlg = dialoog('ip-beurtdlg', t('Ingeplande facturen aan de beurt', 'Scheduled invoices due', 'Geplante Rechnungen fällig'), false, () => !loopt);
    const lijf = dlg.body;
    const valuta = rij[0].valuta;
    zetHtml(lijf, html`<div class="dlg-sub"></div><table class="ip-beurttabel"><tbody></tbody></table><div class="dlg-f"><span class="ip-voortgang muted"></span><button type="button" class="btn ip-annuleer"></button><button type="button" class="btn primary ip-bevestig"></button></div>`);
    const pn = Number(a.perioden), sn = Number(a.planningen);
    lijf.querySelector('.dlg-sub').textContent = [
      pn === 1 ? t('1 periode', '1 period', '1 Zeitraum') : t('{n} perioden', '{n} periods', '{n} Zeiträume', { n: pn }),
      sn === 1 ? t('van 1 planning', 'of 1 schedule', 'aus 1 Planung') : t('van {p} planningen', 'of {p} schedules', 'aus {p} Planungen', { p: sn }),
    ].join(' ') + ' · ' + fmtMoney(a.excl, valuta) + ' ' + t('excl. btw', 'excl. VAT', 'netto');
    const tbody = lijf.querySelector('tbody');
    zetHtml(tbody, html`${rij.map((r, i) => {
      const leeg = !(Number(r.regels) > 0);
      return html`<tr data-i="${i}"><td>${r.naam}</td><td>${r.klant}</td><td>${r.tekst} <span class="muted">${t('sinds {d}', 'since {d}', 'seit {d}', { d: isoTekst(r.beurt) })}</span>${
        leeg ? html` <span class="err">${t('basisfactuur nog leeg', 'base invoice still empty', 'Basisrechnung noch leer')}</span>` : ''}</td><td class="num">${fmtMoney(r.incl, r.valuta)}</td><td><select class="fld ip-keuze">${
        leeg ? '' : html`<option value="maken">${t('Maken', 'Create', 'Erstellen')}</option>`}<option value="overslaan">${t('Overslaan', 'Skip', 'Überspringen')}</option><option value="later">${t('Later', 'Later', 'Später')}</option></select></td></tr>`;
    })}`);
    const selects = [...tbody.querySelectorAll('.ip-keuze')];
    const bevestigKnop = lijf.querySelector('.ip-bevestig');
    lijf.querySelector('.ip-annuleer').textContent = t('Annuleren', 'Cancel', 'Abbrechen');
    // A period may only be dealt with after the ones before it of the same schedule.
    function bijwerken() {
      const later = new Set();
      rij.forEach((r, i) => {
        const gedwongen = later.has(r.planningId);
        if (gedwongen) keuzes[i] = 'later';
        selects[i].value = keuzes[i];
        selects[i].disabled = gedwongen || loopt;
        if (keuzes[i] === 'later') later.add(r.planningId);
      });
      const maken = keuzes.filter(k => k === 'maken').length;
      const slaan = keuzes.filter(k => k === 'overslaan').length;
      bevestigKnop.textContent = maken === 0 && slaan > 0 ? t('Overslaan', 'Skip', 'Überspringen')
        : maken === 1 ? t('1 factuur maken', 'Create 1 invoice', '1 Rechnung erstellen')
          : t('{n} facturen maken', 'Create {n} invoices', '{n} Rechnungen erstellen', { n: maken });
      bevestigKnop.disabled = loopt || maken + slaan === 0;
    }
    selects.forEach((s, i) => { s.onchange = () => { keuzes[i] = s.value; bijwerken(); }; });
    bijwerken();
    const sluiten = () => { if (!loopt) dlg.sluit(); };
    lijf.querySelector('.ip-annuleer').onclick = sluiten;
    bevestigKnop.onclick = async () => {
      if (loopt || bezig) return;
      loopt = true;
      bezig = true;
      bijwerken();
      const te = rij.map((r, i) => [r, keuzes[i]]).filter(x => x[1] !== 'later');
      const mislukt = new Set();
      let gemaakt = 0;
      const voortgang = lijf.querySelector('.ip-voortgang');
      try {
        for (let i = 0; i < te.length; i++) {
          const [r, k] = te[i];
          voortgang.textContent = t('Bezig: {i} van {n}…', 'Working: {i} of {n}…', 'In Arbeit: {i} von {n}…', { i: i + 1, n: te.length });
          if (mislukt.has(r.planningId)) continue;
          try {
            const a2 = await api('planning_maak', { planningId: r.planningId, periode: r.periode, overslaan: k === 'overslaan' });
            if (k !== 'overslaan') {
              gemaakt++;
              resultaatToevoegen({ cardsHandle: a2.cardsHandle, nummer: a2.fullCardId, klant: r.klant, naam: r.naam, tekst: r.tekst });
            }
          } catch (e) {
            mislukt.add(r.planningId);
            resultaatToevoegen({ fout: foutTekst(e), naam: r.naam, tekst: r.tekst });
          }
        }
      } finally {
        loopt = false;
        bezig = false;
      }
      sluiten();
      toast(gemaakt === 1 ? t('1 factuur gemaakt', '1 invoice created', '1 Rechnung erstellt')
        : t('{n} facturen gemaakt', '{n} invoices created', '{n} Rechnungen erstellt', { n: gemaakt }), 4000);
      if (zichtbaar()) laad();
      else toonTab('ingepland');
    };
    bevestigKnop.focus();
  }

  // ---------------------------------------------------------------------------------------
  // The schedule dialog

  function volgendeMaandEerste() {
    const d = new Date();
    const n = new Date(d.getFullYear(), d.getMonth() + 1, 1);
    return n.getFullYear() + '-' + pad(n.getMonth() + 1) + '-01';
  }

  async function nieuw(klant) {
    if (!magBewerken() || dialoogOpen()) return;
    if (!klant) {
      if (!(window.Offertes && typeof Offertes.kiesKlant === 'function')) return;
      const r = gekozen();
      klant = await Offertes.kiesKlant(r ? r.klantId : null, {
        titel: t('Nieuwe planning', 'New schedule', 'Neue Planung'),
        sub: t('Voor welke klant is de ingeplande factuur?', 'Which customer is the scheduled invoice for?', 'Für welchen Kunden ist die geplante Rechnung?'),
      });
      if (!klant) return;
    }
    const klantId = Number(klant.KlantID ?? klant.klantId ?? klant.id);
    let docs = [], bedrijven = [];
    try {
      const f = await api('facturen', { klantId });
      const lijst = Array.isArray(f) ? f : Array.isArray(f && f.rijen) ? f.rijen : toObjects(f);
      docs = lijst.filter(x => [0, 1, 3, 4].includes(Number(x.CardType)) && Number(x.CardStatus) !== 5 && Number(x.CardStatus) !== -1 &&
        !x.InDeMaak && !x.IsCreditNota && !x.CardsHandleToOrigineel)
        .sort((a, b) => String(b.CardDatum).localeCompare(String(a.CardDatum))).slice(0, 40);
    } catch (e) { docs = []; }
    try { bedrijven = await api('bedrijven', {}); } catch (e) { bedrijven = []; }
    schemaDialoog({ klantId, klant, docs, bedrijven: Array.isArray(bedrijven) ? bedrijven : [] });
  }

  function vanDocument(doc, klant) {
    if (!magBewerken()) { toast(t('Je mag geen planningen maken', 'You may not create schedules', 'Sie dürfen keine Planungen erstellen')); return; }
    if (!doc || dialoogOpen()) return;
    schemaDialoog({ klantId: Number(doc.KlantID ?? (klant && klant.KlantID)), klant, bron: doc, docs: [], bedrijven: [] });
  }

  async function wijzigen() {
    const r = gekozen();
    if (!r || !magBewerken() || dialoogOpen()) return;
    let d;
    try { d = await api('planning', { planningId: r.planningId }); } catch (e) { toast(foutTekst(e), 6000); return; }
    schemaDialoog({ planning: d });
  }

  // What the schedule dialog saves, read from its fields (`q` finds one); a text says what is
  // missing. `o` and `p` are the dialog's opening and the schedule it changes, if any.
  function schemaArgs(q, o, p) {
    const stopWaarde = q('input[name="ipStop"]:checked').value;
    const max = q('.ip-f-max').value.trim(), eind = q('.ip-f-eind').value;
    if (stopWaarde === 'aantal' && !max) return t('Vul in na hoeveel facturen de planning stopt.', 'Fill in after how many invoices the schedule stops.', 'Geben Sie an, nach wie vielen Rechnungen die Planung endet.');
    if (stopWaarde === 'datum' && !eind) return t('Vul de einddatum in.', 'Fill in the end date.', 'Geben Sie das Enddatum ein.');
    const elke = q('.ip-f-elke').value.trim(), vooraf = q('.ip-f-vooraf').value.trim();
    const args = {
      naam: q('.ip-f-naam').value, eenheid: q('.ip-f-eenheid').value, elke: elke === '' ? 0 : Number(elke),
      volgende: q('.ip-f-volgende').value, eindDatum: stopWaarde === 'datum' ? eind : '',
      maxAantal: stopWaarde === 'aantal' ? Number(max) : null, vooraf: vooraf === '' ? 0 : Number(vooraf),
      achteraf: q('.ip-f-achteraf').checked, opmerkingen: q('.ip-f-opm').value,
    };
    if (p) {
      args.planningId = p.planningId;
      // The next start as this dialog read it: when another workstation dealt with a period
      // since, the back end refuses instead of counting again from an invoiced period.
      args.vervolg = p.vervolg;
    } else if (o.bron) args.bron = Number(o.bron.CardsHandle);
    else {
      if (q('.ip-bron').value) args.bron = Number(q('.ip-bron').value);
      else args.klantId = o.klantId;
      if (!q('.ip-bedrijfrij').hidden && q('.ip-bedrijf').value) args.bedrijf = Number(q('.ip-bedrijf').value);
    }
    return args;
  }

  function schemaDialoog(o) {
    const p = o.planning || null;
    let bewaren = async () => false;
    const dlg = dialoog('ip-schemadlg', p ? t('Planning wijzigen', 'Change schedule', 'Planung ändern') : t('Nieuwe planning', 'New schedule', 'Neue Planung'),
      { opslaan: () => bewaren() });
    const lijf = dlg.body;
    const eenheidOpties = ['dag', 'week', 'maand', 'jaar'].map(e => html`<option value="${e}"></option>`);
    zetHtml(lijf, html`<div class="ip-bronzin muted"></div><label class="fld ip-rij ip-bronrij" hidden><span>${t('Inhoud van de basisfactuur', 'Content of the base invoice', 'Inhalt der Basisrechnung')}</span><select class="ip-bron"></select></label><label class="fld ip-rij ip-bedrijfrij" hidden><span>${
      t('Eigen bedrijf', 'Own company', 'Eigene Firma')}</span><select class="ip-bedrijf"></select></label><label class="fld ip-rij"><span>${t('Naam', 'Name', 'Name')}</span><input class="ip-f-naam" maxlength="80"></label><div class="fld ip-rij"><span>${
      t('Elke', 'Every', 'Alle')}</span><input type="number" class="ip-f-elke" min="1" max="99"> <select class="ip-f-eenheid">${eenheidOpties}</select></div><label class="fld ip-rij"><span>${
      p ? t('Volgende periode begint op', 'Next period starts on', 'Nächster Zeitraum beginnt am') : t('Eerste periode begint op', 'First period starts on', 'Erster Zeitraum beginnt am')}</span><input type="date" class="ip-f-volgende"></label><div class="fld ip-rij"><span></span><label><input type="radio" name="ipAchteraf" value="0" class="ip-f-vooruit"> ${
      t('vooruit', 'in advance', 'im Voraus')}</label> <label><input type="radio" name="ipAchteraf" value="1" class="ip-f-achteraf"> ${t('achteraf', 'in arrears', 'nachträglich')}</label></div><label class="fld ip-rij"><span>${
      t('Klaarzetten', 'Ready', 'Bereitstellen')}</span><input type="number" class="ip-f-vooraf" min="0" max="365"> ${
      t('dagen eerder (0 = op de dag zelf)', 'days earlier (0 = on the day itself)', 'Tage früher (0 = am Tag selbst)')}</label><div class="fld ip-rij ip-stop"><span>${t('Stoppen', 'Stop', 'Beenden')}</span><div><label><input type="radio" name="ipStop" value="nooit"> ${
      t('nooit', 'never', 'nie')}</label><label><input type="radio" name="ipStop" value="aantal"> ${t('na', 'after', 'nach')} <input type="number" class="ip-f-max" min="1" max="9999"> ${
      t('facturen', 'invoices', 'Rechnungen')} <span class="muted ip-al"></span></label><label><input type="radio" name="ipStop" value="datum"> ${
      t('geen periode meer die begint na', 'no more periods starting after', 'kein Zeitraum mehr, der beginnt nach')} <input type="date" class="ip-f-eind"></label></div></div><label class="fld ip-rij"><span>${
      t('Opmerkingen', 'Notes', 'Bemerkungen')}</span><textarea class="ip-f-opm" maxlength="1000" rows="2"></textarea></label>${
      p ? html`<p class="muted">${t('Een ander schema of een andere begindatum telt opnieuw vanaf de volgende periode; wat al gemaakt is, blijft staan.',
        'A different interval or start date counts again from the next period; what has been created stays.',
        'Ein anderes Intervall oder ein anderes Startdatum zählt ab dem nächsten Zeitraum neu; bereits Erstelltes bleibt bestehen.')}</p>` : ''}<p class="ip-voorbeeld"></p><p class="err ip-fout"></p><div class="dlg-f"><button type="button" class="btn ip-annuleer"></button><button type="button" class="btn primary ip-opslaan"></button></div>`);
    const q = s => lijf.querySelector(s);
    lijf.querySelectorAll('.ip-f-eenheid option').forEach(op => { op.textContent = eenheidTekst(op.value, 2); });
    q('.ip-f-naam').placeholder = t('bijv. Onderhoudscontract, Hosting, Huur', 'e.g. Maintenance contract, Hosting, Rent', 'z. B. Wartungsvertrag, Hosting, Miete');
    q('.ip-annuleer').textContent = t('Annuleren', 'Cancel', 'Abbrechen');
    q('.ip-opslaan').textContent = p ? t('Opslaan', 'Save', 'Speichern') : t('Planning maken', 'Create schedule', 'Planung erstellen');

    if (o.bron) {
      const b = o.bron;
      q('.ip-bronzin').textContent = t('De basisfactuur wordt een kopie van {s} {nr} ({b}). Daarna wijzig je hem los van het origineel.',
        'The base invoice becomes a copy of {s} {nr} ({b}). After that you change it separately from the original.',
        'Die Basisrechnung wird eine Kopie von {s} {nr} ({b}). Danach ändern Sie sie unabhängig vom Original.',
        { s: soortNaam(b.CardType ?? 0), nr: b.FullCardID || '', b: fmtMoney(b.TotaalBedragInclBTW, b.Valuta) });
    } else if (!p) {
      q('.ip-bronrij').hidden = false;
      zetHtml(q('.ip-bron'), html`<option value="">${t('Leeg: daarna zelf regels toevoegen', 'Empty: add lines yourself afterwards', 'Leer: danach selbst Zeilen hinzufügen')}</option>${
        o.docs.map(d => html`<option value="${Number(d.CardsHandle)}">${[soortNaam(d.CardType), d.FullCardID, isoTekst(d.CardDatum) || fmtDate(d.CardDatum),
          fmtMoney(d.TotaalBedragInclBTW, d.Valuta)].join(' · ')}</option>`)}`);
      if (o.bedrijven.length > 1) {
        q('.ip-bedrijfrij').hidden = false;
        zetHtml(q('.ip-bedrijf'), html`${o.bedrijven.map(b => html`<option value="${Number(b.id)}">${b.naam}</option>`)}`);
      }
      q('.ip-bron').onchange = () => { q('.ip-bedrijfrij').hidden = !(o.bedrijven.length > 1) || q('.ip-bron').value !== ''; };
    }

    q('.ip-f-naam').value = p ? p.naam : (o.bron && o.bron.KenmerkOpdrachtgever) || '';
    q('.ip-f-elke').value = p ? p.elke : 1;
    q('.ip-f-eenheid').value = p ? p.eenheid : 'maand';
    datumveldenMaken(lijf);
    q('.ip-f-volgende').value = p ? (p.volgende || p.vervolg || '') : volgendeMaandEerste();
    q(p && p.achteraf ? '.ip-f-achteraf' : '.ip-f-vooruit').checked = true;
    q('.ip-f-vooraf').value = p ? p.vooraf : 0;
    q('.ip-f-opm').value = p ? p.opmerkingen || '' : '';
    let stop = 'nooit';
    if (p && p.maxAantal !== null && p.maxAantal !== undefined) { stop = 'aantal'; q('.ip-f-max').value = p.maxAantal; }
    else if (p && p.eindDatum) { stop = 'datum'; q('.ip-f-eind').value = p.eindDatum; }
    lijf.querySelector('input[name="ipStop"][value="' + stop + '"]').checked = true;
    if (p) q('.ip-al').textContent = t('(in totaal; er zijn er al {n})', '(in total; {n} so far)', '(insgesamt; bisher {n})', { n: Number(p.gemaakt) + Number(p.eerderGemaakt || 0) });
    const stopKies = v => { lijf.querySelector('input[name="ipStop"][value="' + v + '"]').checked = true; };
    q('.ip-f-max').addEventListener('input', () => stopKies('aantal'));
    q('.ip-f-eind').addEventListener('input', () => stopKies('datum'));
    q('.ip-f-eind').addEventListener('change', () => stopKies('datum'));

    function voorbeeld() {
      const v = eerstePeriode({ eenheid: q('.ip-f-eenheid').value, elke: q('.ip-f-elke').value, volgende: q('.ip-f-volgende').value,
        achteraf: q('.ip-f-achteraf').checked, vooraf: q('.ip-f-vooraf').value });
      q('.ip-voorbeeld').textContent = !v ? '' : t('{v}: periode {a} t/m {b}, aan de beurt op {c}. Daarna {s}.', '{v}: period {a} to {b}, due on {c}. Then {s}.',
        '{v}: Zeitraum {a} bis {b}, fällig am {c}. Danach {s}.', {
          v: p ? t('Volgende factuur', 'Next invoice', 'Nächste Rechnung') : t('Eerste factuur', 'First invoice', 'Erste Rechnung'),
          a: isoTekst(v.van), b: isoTekst(v.tot), c: isoTekst(v.beurt), s: intervalKlein(q('.ip-f-eenheid').value, v.elke),
        });
    }
    lijf.addEventListener('input', voorbeeld);
    lijf.addEventListener('change', voorbeeld);
    voorbeeld();

    let loopt = false;
    const sluiten = () => dlg.sluit();
    q('.ip-annuleer').onclick = sluiten;
    q('.ip-opslaan').onclick = () => dlg.werk.opslaan();
    // True once the schedule is stored (the dialog closes), false when refused.
    bewaren = async () => {
      if (loopt) return false;
      const fout = q('.ip-fout');
      fout.textContent = '';
      const args = schemaArgs(q, o, p);
      if (typeof args === 'string') { fout.textContent = args; return false; }
      loopt = true;
      let a;
      try {
        a = await api(p ? 'planning_opslaan' : 'planning_nieuw', args);
      } catch (e) {
        fout.textContent = foutTekst(e);
        return false;
      } finally {
        loopt = false;
      }
      sluiten();
      try { await bewaardNa(a, args); } catch (e) { console.error(e); }
      return true;
    };
    // After the save: the list read again, the new schedule's base invoice opened when empty.
    const bewaardNa = async (a, args) => {
      teFocussen = a.planningId;
      let leeg = false;
      if (!p) {
        try { leeg = !(Number((await api('planning', { planningId: a.planningId })).regels) > 0); } catch (e) { leeg = false; }
      }
      await laad();
      if (!p && leeg) {
        toast(t('Planning gemaakt: vul nu de basisfactuur', 'Schedule created: now fill in the base invoice', 'Planung erstellt: Füllen Sie jetzt die Basisrechnung aus'), 4000);
        factuurOpenen(basisDoc(a.cardsHandle), 'bewerk');
      } else if (!p) toast(t('Planning {p} gemaakt', 'Schedule {p} created', 'Planung {p} erstellt', { p: args.naam.trim() }));
      else toast(t('Planning opgeslagen', 'Schedule saved', 'Planung gespeichert'));
    };
    q('.ip-f-naam').focus();
  }

  // ---------------------------------------------------------------------------------------
  // Row actions

  async function pauzeren() {
    const r = gekozen();
    if (!r || !magBewerken()) return;
    try {
      await api('planning_pauze', { planningId: r.planningId, pauze: !r.gepauzeerd });
      toast(r.gepauzeerd ? t('{p} loopt weer', '{p} is running again', '{p} läuft wieder', { p: r.naam })
        : t('{p} gepauzeerd', '{p} paused', '{p} pausiert', { p: r.naam }));
    } catch (e) { toast(foutTekst(e), 6000); }
    laad();
  }

  async function verwijderen() {
    const r = gekozen();
    if (!r || !magBewerken() || dialoogOpen()) return;
    const ja = await weggooiVraag(t('Verwijderen', 'Delete', 'Löschen'), { tekst: t('Planning {p} van {k} verwijderen? De basisfactuur verdwijnt ook. Facturen die al gemaakt zijn, blijven gewoon bestaan. Dit kan niet ongedaan worden.',
      'Delete schedule {p} of {k}? The base invoice is removed too. Invoices already created remain. This cannot be undone.',
      'Planung {p} von {k} löschen? Die Basisrechnung wird ebenfalls entfernt. Bereits erstellte Rechnungen bleiben bestehen. Dies kann nicht rückgängig gemacht werden.',
      { p: r.naam, k: r.klant }), ja: t('Verwijderen', 'Delete', 'Löschen') });
    if (!ja) return;
    const i = grid.view.indexOf(r);
    const buur = grid.view[i + 1] || grid.view[i - 1] || null;
    try {
      await api('planning_verwijderen', { planningId: r.planningId });
      toast(t('Planning {p} verwijderd', 'Schedule {p} deleted', 'Planung {p} gelöscht', { p: r.naam }));
      teFocussen = buur ? buur.planningId : null;
    } catch (e) { toast(foutTekst(e), 6000); }
    laad();
  }

  function basisOpenen() {
    const r = gekozen();
    if (!r) return;
    factuurOpenen(basisDoc(r.sjabloon), magBewerken() ? 'bewerk' : null);
  }

  function naarKlant() {
    const r = gekozen();
    if (r && window.Dashboard && typeof Dashboard.naarKlant === 'function') Dashboard.naarKlant(r.klantId);
  }

  function toets(e) {
    if (!zichtbaar() || dialoogOpen()) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'f' || e.key === 'F')) { e.preventDefault(); el.querySelector('.ip-zoek').focus(); }
    else if (ctrl && (e.key === 'n' || e.key === 'N')) { e.preventDefault(); nieuw(); }
    else if (ctrl && e.key === 'Enter') { e.preventDefault(); aanDeBeurt(); }
    else if (e.key === 'F7') { e.preventDefault(); basisOpenen(); }
    else if (e.key === 'F2') { e.preventDefault(); wijzigen(); }
  }

  // ---------------------------------------------------------------------------------------
  // The question at start

  async function start() {
    if (!magBewerken() || !moduleAan()) return;
    // Only the number: the due rows themselves are read when the user opens them.
    let a;
    try { a = await api('planning_aan_de_beurt', { aantal: true }); } catch (e) { return; }
    const n = Number(a && a.perioden) || 0;
    tellerZetten(n);
    if (n <= 0) return;
    const gevraagd = () => { try { return localStorage.getItem('planGevraagd') === vandaag(); } catch (e) { return false; } };
    if (gevraagd()) return;
    for (let s = 0; dialoogOpen() && s < 600; s++) await new Promise(k => setTimeout(k, 1000));
    if (dialoogOpen() || gevraagd()) return;
    try { localStorage.setItem('planGevraagd', vandaag()); } catch (e) { /* no storage */ }
    const ja = await bevestig(n === 1
      ? t('Er is 1 ingeplande factuur aan de beurt. Er is nog niets gemaakt of verstuurd.', '1 scheduled invoice is due. Nothing has been created or sent yet.',
        '1 geplante Rechnung ist fällig. Es wurde noch nichts erstellt oder versendet.')
      : t('Er zijn {n} ingeplande facturen aan de beurt. Er is nog niets gemaakt of verstuurd.', '{n} scheduled invoices are due. Nothing has been created or sent yet.',
        '{n} geplante Rechnungen sind fällig. Es wurde noch nichts erstellt oder versendet.', { n }),
    { titel: t('Ingeplande facturen', 'Scheduled invoices', 'Geplante Rechnungen'), ja: t('Bekijken', 'View', 'Ansehen'), nee: t('Later', 'Later', 'Später') });
    if (!ja) return;
    toonTab('ingepland');
    aanDeBeurt();
  }

  const STIJL = `
main.ingepland:not([hidden]) { display: flex; flex-direction: column; gap: 8px; }
.ip-balk, .ip-knoppen { display: flex; align-items: center; gap: 8px; flex-wrap: wrap; }
.ip-balk h2 { margin: 0; font-size: 18px; }
.ip-vul { flex: 1; }
.ip-filters { display: inline-flex; border: 1px solid var(--lijn); border-radius: var(--rond); overflow: hidden; }
.ip-filters .btn { border: 0; border-radius: 0; }
.ip-filters .btn.actief { background: var(--focus); font-weight: bold; }
.ip-n { color: var(--zacht); font-size: 12px; }
.ip-teller { display: inline-block; margin-left: 6px; padding: 0 6px; border-radius: 999px; background: var(--oranje); color: #fff; font-size: 11px; }
.ip-teller[hidden] { display: none; }
.ip-lijf { display: flex; gap: 10px; flex: 1; min-height: 0; }
.ip-grid { flex: 1; min-width: 0; }
.ip-paneel { width: 340px; flex: none; overflow: auto; background: var(--paneel); border: 1px solid var(--lijn); border-radius: var(--rond); padding: 10px 12px; }
.ip-naam { margin: 6px 0 2px; font-size: 16px; }
.ip-bedrag { margin: 8px 0; }
.ip-volgende { border-top: 1px solid var(--lijn); padding-top: 8px; margin-top: 6px; }
.ip-per { font-weight: bold; }
.ip-maakknoppen { display: flex; gap: 6px; margin: 8px 0; }
.ip-melding { background: var(--bg); border-radius: var(--rond); padding: 6px 8px; }
.ip-beurt { color: var(--oranje); font-weight: bold; }
.ip-komend { margin: 0; padding-left: 18px; }
.ip-hist { padding: 2px 0; }
.ip-chip { border: 0; cursor: pointer; }
.ip-code { font-family: monospace; border: 1px dashed var(--lijn); background: transparent; cursor: pointer; color: var(--tekst); }
.ip-codes { margin: 8px 0; }
.linkknop { border: 0; background: transparent; color: var(--accent); padding: 0; cursor: pointer; font: inherit; }
.ip-resultaten { background: var(--paneel); border: 1px solid var(--groen); border-radius: var(--rond); padding: 6px 10px; max-height: 160px; overflow: auto; }
.ip-res-kop { display: flex; gap: 8px; align-items: center; }
.ip-res-kop .x { margin-left: auto; }
.ip-res { display: flex; gap: 6px; align-items: center; padding: 2px 0; }
.ip-beurttabel { border-collapse: collapse; width: 100%; }
.ip-beurttabel td { padding: 4px 6px; border-bottom: 1px solid var(--lijn); }
.ip-beurttabel td.num { text-align: right; }
.ip-schemadlg .fld.ip-rij { flex-direction: row; align-items: center; gap: 8px; margin: 6px 0; text-align: left; }
.ip-schemadlg input[type=radio] { padding: 0; }
.ip-stop > div { display: flex; flex-direction: column; align-items: flex-start; gap: 4px; }
.ip-rij > span:first-child { width: 190px; flex: none; color: var(--zacht); }
.ip-f-elke, .ip-f-vooraf { width: 70px; }
.ip-f-max { width: 80px; }
.ip-f-naam, .ip-f-opm { flex: 1; }
.ip-voorbeeld { background: var(--focus); border-radius: var(--rond); padding: 6px 8px; }
.ip-schemadlg { width: 640px; }
.ip-voortgang { margin-right: auto; }
`;

  opbouwen();
  const klaar = f => schermKlaarVoor('ingepland', f);
  return { zichtbaar, getoond, laad: klaar(laad), toets, nieuw: klaar(nieuw), vanDocument: klaar(vanDocument), aanDeBeurt: klaar(aanDeBeurt), start };
})();

Schermen.ingepland = Ingepland;
window.Ingepland = Ingepland;
