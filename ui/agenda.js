// The calendar tab: the own appointments, the due dates of open invoices and quotes, the
// customers' birthdays and the events of the linked Google calendars, in a week view with an
// hour grid or in a month view. A double-click on an empty place proposes a new appointment,
// dragging a block moves it, dragging its lower edge (the grip) makes it longer or shorter.
//
// Google texts come from any invitation, so every item text, tooltip and failure message
// enters the page as text (el(), textContent), and an item's own colour is used only when it
// is "#" and six hexadecimal digits.
//
// The dialogs (appointment, settings, Google link, print) are held in `dialogen`; until one
// is set, its button does nothing.
//
// Uses the shell's api, invoke, t, el, toast, bevestig, aantalTekst, debounce, pad, klokZetten,
// DAGNAMEN_KORT, MAANDNAMEN, wijzigingenVolgen, Factuur, Dashboard, AgendaAfdruk and
// AgendaHerinnering.
'use strict';

const Agenda = (() => {
  const SCHALEN = [5, 6, 10, 15, 30, 60];
  const RIJ = 22;             // px of a row of the hour grid
  const KLEINST = 18;         // px of the lowest block
  const ONDER = 2;            // px free below a block
  const EEN_REGEL = 34;       // a block lower than this shows one line
  const SLEEPDREMPEL = 4;     // px before a press becomes a drag
  const MEER_DAN = 4;         // entries of a month cell before "+n meer"
  const AGENDAS = [
    ['afspraken', () => t('Afspraken', 'Appointments', 'Termine')],
    ['vervaldata', () => t('Vervaldata', 'Due dates', 'Fälligkeiten')],
    ['verjaardagen', () => t('Verjaardagen', 'Birthdays', 'Geburtstage')],
    ['google', () => 'Google'],
  ];
  const MIN = 60000;
  const geenOnderwerp = () => t('(zonder onderwerp)', '(no subject)', '(ohne Betreff)');

  // ---- state --------------------------------------------------------------------------------
  let scherm = null;
  let weergave = lees('agenda.weergave') === 'maand' ? 'maand' : 'week';
  let anker = null;          // today, from the first load on (the clock of that moment)
  let schaal = (() => { const n = Number(lees('agenda.schaal')); return SCHALEN.includes(n) ? n : 30; })();
  let toon = leesJson('agenda.toon', v => v && typeof v === 'object' && !Array.isArray(v));
  let googleKeuze = leesJson('agenda.google', Array.isArray);
  let google = { gekoppeld: false, account: null };
  let googleFout = '';
  let googleStatus = null;   // the promise of the running or last status request
  let data = null;
  let labels = [];
  let laadNr = 0;
  let opgebouwd = false;
  let naarBegin = true;      // the next drawing scrolls to the morning
  let perSleutel = new Map();
  let sleep = null;          // the running drag
  let negeerKlik = false;
  let nuKlok = null;

  // The dialogs of the screen; each takes what the screen hands it and `isOpen` tells
  // whether one of them is shown.
  const dialogen = { afspraak: null, instellingen: null, google: null, afdruk: null, isOpen: null };

  function lees(k) { try { return localStorage.getItem(k); } catch (e) { return null; } }
  function bewaar(k, v) { try { localStorage.setItem(k, v); } catch (e) { /* no storage */ } }
  function leesJson(k, geldig) {
    try { const v = JSON.parse(lees(k)); return geldig(v) ? v : null; } catch (e) { return null; }
  }
  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const UUR = () => Math.max(44, 60 / schaal * RIJ);
  const STAP = () => Math.min(schaal, 15);

  // ---- dates --------------------------------------------------------------------------------
  function middernacht(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()); }
  function plusDagen(d, n) { return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n, d.getHours(), d.getMinutes()); }
  const plusMin = (d, m) => new Date(d.getTime() + m * MIN);
  function lokaal(s) {
    const m = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/.exec(String(s || ''));
    return m ? new Date(+m[1], +m[2] - 1, +m[3], +(m[4] || 0), +(m[5] || 0)) : null;
  }
  const isoDag = d => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  const isoTijd = d => isoDag(d) + 'T' + pad(d.getHours()) + ':' + pad(d.getMinutes());
  const uurMin = d => pad(d.getHours()) + ':' + pad(d.getMinutes());
  const zelfdeDag = (a, b) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
  const maandagVan = d => plusDagen(middernacht(d), -((d.getDay() + 6) % 7));
  // ISO 8601: the week of the Thursday, counted in its year.
  function weekNummer(d) {
    const donderdag = plusDagen(middernacht(d), 3 - (d.getDay() + 6) % 7);
    const jan1 = new Date(donderdag.getFullYear(), 0, 1);
    return 1 + Math.floor(Math.round((donderdag - jan1) / 864e5) / 7);
  }
  const mnd3 = d => MAANDNAMEN[d.getMonth()].slice(0, 3);
  const datumTekst = d => DAGNAMEN_KORT[d.getDay()] + ' ' + pad(d.getDate()) + '-' + pad(d.getMonth() + 1) + '-' + d.getFullYear();
  const hoofdletter = s => s.charAt(0).toUpperCase() + s.slice(1);

  // The shown period: {van, tot (included), dagen}.
  function periode() {
    if (weergave === 'week') { const van = maandagVan(anker); return { van, tot: plusDagen(van, 6), dagen: 7 }; }
    const van = maandagVan(new Date(anker.getFullYear(), anker.getMonth(), 1));
    return { van, tot: plusDagen(van, 41), dagen: 42 };
  }

  // ---- items ----------------------------------------------------------------------------------
  // The display fields b, e (exclusive) and balk, as the print adds them.
  function voorbereid(it) {
    const b = lokaal(it.start) || new Date(0);
    let e = it.eind ? lokaal(it.eind) : null;
    if (!e) e = plusDagen(b, 1);
    if (e <= b) e = it.heleDag ? plusDagen(b, 1) : plusMin(b, 15);
    return Object.assign({}, it, { b, e, balk: !!it.heleDag || e - b >= 24 * 60 * MIN });
  }
  const verborgen = k => !!(toon && toon[k] === false);
  function sleutel(it) {
    const id = [it.id, it.cardsHandle, it.klantId].find(v => v !== undefined && v !== null);
    return it.agenda + ':' + (it.agendaId !== undefined && it.agendaId !== null ? it.agendaId + '/' : '') +
      (id ?? '') + ':' + (it.index ?? '') + ':' + it.start;
  }
  function getoondeItems() {
    const lijst = (data && Array.isArray(data.items) ? data.items : [])
      .filter(it => it && typeof it === 'object' && !verborgen(it.agenda)).map(voorbereid);
    lijst.sort((x, y) => (y.balk - x.balk) || (x.b - y.b) || (y.e - x.e));
    perSleutel = new Map(lijst.map(it => [sleutel(it), it]));
    return lijst;
  }
  const raakt = (it, d) => it.b < plusDagen(d, 1) && it.e > d;
  const raaktWeek = (it, ma) => it.b < plusDagen(ma, 7) && it.e > ma;

  function bedrag(it) {
    const v = String(it.valuta || '').toUpperCase();
    const getal = getalFormaat('nl-NL', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(Number(it.bedrag) || 0);
    return (!v || v === 'EUR' ? '€ ' : v + ' ') + getal;
  }
  // The text on a chip; `kort` for bars and month cells.
  function itemTekst(it, kort) {
    if (it.agenda === 'vervaldata') return (it.titel || '') + ' · ' + (it.klant || '') + (kort ? '' : ' · ' + bedrag(it));
    if (it.agenda === 'verjaardagen') return (it.titel || '') + ' (' + it.leeftijd + ')';
    return it.titel ? String(it.titel) : geenOnderwerp();
  }
  function herinnerTekst(m) {
    if (!m) return t('bij het begin', 'at the start', 'bei Beginn');
    const d = m < 60 ? aantalTekst(m, 'minuut') : m < 1440 ? aantalTekst(m / 60, 'uur') : aantalTekst(m / 1440, 'dag');
    return t('{d} van tevoren', '{d} before', '{d} vorher', { d });
  }
  const laatsteDag = it => plusMin(it.e, -1);
  function wanneer(it) {
    if (it.heleDag) {
      return zelfdeDag(it.b, laatsteDag(it)) ? t('{d}, hele dag', '{d}, all day', '{d}, ganztägig', { d: datumTekst(it.b) })
        : t('{a} t/m {b}', '{a} to {b}', '{a} bis {b}', { a: datumTekst(it.b), b: datumTekst(laatsteDag(it)) });
    }
    if (zelfdeDag(it.b, laatsteDag(it)) || it.e - it.b < 24 * 60 * MIN) return datumTekst(it.b) + ', ' + uurMin(it.b) + ' – ' + uurMin(it.e);
    return t('{a} t/m {b}', '{a} to {b}', '{a} bis {b}', { a: datumTekst(it.b) + ' ' + uurMin(it.b), b: datumTekst(it.e) + ' ' + uurMin(it.e) });
  }
  function tooltip(it) {
    const r = [];
    const noot = (n, max) => { const s = String(n || '').trim(); if (s) r.push('', s.length > max ? s.slice(0, max) + '…' : s); };
    if (it.agenda === 'vervaldata') {
      const offerte = Number(it.cardType) === 1;
      r.push(t('{titel} van {klant}', '{titel} for {klant}', '{titel} von {klant}', { titel: it.titel || '', klant: it.klant || '' }));
      r.push((offerte ? t('Geldig tot', 'Valid until', 'Gültig bis') : t('Vervalt op', 'Due on', 'Fällig am')) + ' ' + datumTekst(it.b));
      r.push((offerte ? t('Bedrag', 'Amount', 'Betrag') : t('Openstaand', 'Outstanding', 'Offen')) + ': ' + bedrag(it));
      if (it.verlopen) r.push(offerte ? t('Verlopen', 'Expired', 'Abgelaufen') : t('Te laat', 'Overdue', 'Überfällig'));
      r.push(t('Klik: document bekijken', 'Click: view the document', 'Klick: Dokument ansehen'));
    } else if (it.agenda === 'verjaardagen') {
      r.push(t('{naam} wordt {n}', '{naam} turns {n}', '{naam} wird {n}', { naam: it.titel || '', n: it.leeftijd }));
      const g = lokaal(it.geboren);
      r.push(t('Geboren {d}', 'Born {d}', 'Geboren {d}', { d: g ? datumTekst(g) : '' }));
      r.push(t('Klik: naar de klant', 'Click: go to the customer', 'Klick: zum Kunden'));
    } else if (it.agenda === 'google') {
      r.push(it.titel ? String(it.titel) : geenOnderwerp(), wanneer(it));
      if (it.locatie) r.push(String(it.locatie));
      r.push(t('Google Agenda: ', 'Google Calendar: ', 'Google Kalender: ') + (it.agendaNaam || ''));
      noot(it.notitie, 300);
    } else {
      r.push(it.titel ? String(it.titel) : geenOnderwerp());
      if (it.heleDag) {
        r.push(zelfdeDag(it.b, laatsteDag(it)) ? t('Hele dag', 'All day', 'Ganztägig')
          : t('{a} t/m {b}', '{a} to {b}', '{a} bis {b}', { a: datumTekst(it.b), b: datumTekst(laatsteDag(it)) }));
      } else r.push(uurMin(it.b) + ' – ' + uurMin(it.e));
      if (it.locatie) r.push(String(it.locatie));
      if (it.herhaling) r.push('↻ ' + it.herhaling);
      if (it.herinnering !== null && it.herinnering !== undefined) r.push('🔔 ' + herinnerTekst(Number(it.herinnering)));
      noot(it.notitie, Infinity);
    }
    return r.join('\n');
  }

  // Colours: an own colour mixed 45 % into the panel for the background and 75 % with black
  // for the edge; without one the calendar's colours of the style sheet.
  let paneelKleur = null;   // the panel colour as [r, g, b], read once per drawing
  const hex2 = n => Math.max(0, Math.min(255, Math.round(n))).toString(16).padStart(2, '0');
  function kleurZetten(e, it) {
    e.classList.add('ag-c-' + (AGENDAS.some(a => a[0] === it.agenda) ? it.agenda : 'afspraken'));
    if (it.agenda === 'vervaldata' && it.verlopen) e.classList.add('ag-verlopen');
    const k = it.kleur;
    if ((it.agenda === 'afspraken' || it.agenda === 'google') && typeof k === 'string' && /^#[0-9a-fA-F]{6}$/.test(k)) {
      if (!paneelKleur) {
        const p = getComputedStyle(document.documentElement).getPropertyValue('--paneel').trim();
        paneelKleur = [1, 3, 5].map(i => parseInt(/^#[0-9a-fA-F]{6}$/.test(p) ? p.slice(i, i + 2) : 'ff', 16));
      }
      const c = [1, 3, 5].map(i => parseInt(k.slice(i, i + 2), 16));
      const q = paneelKleur;
      e.style.setProperty('--ag-a', '#' + c.map((x, i) => hex2(0.45 * x + 0.55 * q[i])).join(''));
      e.style.setProperty('--ag-b', '#' + c.map(x => hex2(0.75 * x)).join(''));
    }
  }
  function chip(it, klasse, kort) {
    const e = el('div', { klasse: 'ag-item ' + klasse, title: tooltip(it), 'data-sleutel': sleutel(it) });
    kleurZetten(e, it);
    e.append(el('span', { klasse: 'ag-tekst', tekst: itemTekst(it, kort) }));
    return e;
  }

  // ---- building -------------------------------------------------------------------------------
  function knop(klasse, tekst, titel, onclick) {
    return el('button', { type: 'button', klasse: 'btn small ' + klasse, tekst, title: titel, onclick });
  }
  function opbouwen() {
    scherm = $('agenda') || schermTab('agenda', '', 'ag');
    scherm.classList.add('ag');
    if (!document.querySelector('#tabs [data-tab="agenda"]')) {
      $('tabs').appendChild(el('button', { klasse: 'tab', 'data-tab': 'agenda', tekst: t('Agenda', 'Calendar', 'Kalender') }));
    }
    scherm.replaceChildren(
      el('div', { klasse: 'ag-balk' },
        knop('ag-vorige', '‹', t('Vorige (PageUp)', 'Previous (PageUp)', 'Zurück (Bild auf)'), () => verder(-1)),
        knop('ag-vandaag', t('Vandaag', 'Today', 'Heute'), t('Naar vandaag (Ctrl+Home)', 'Go to today (Ctrl+Home)', 'Zu heute (Strg+Pos1)'), vandaag),
        knop('ag-volgende', '›', t('Volgende (PageDown)', 'Next (PageDown)', 'Weiter (Bild ab)'), () => verder(1)),
        el('h2', { klasse: 'ag-titel' }),
        el('span', { klasse: 'ag-wissel' },
          knop('ag-week', t('Week', 'Week', 'Woche'), null, () => wissel('week')),
          knop('ag-maand', t('Maand', 'Month', 'Monat'), null, () => wissel('maand'))),
        el('span', { klasse: 'ag-vinken' }),
        el('span', { klasse: 'ag-vul' }),
        knop('ag-google', t('Google Agenda', 'Google Calendar', 'Google Kalender'), null, () => dialoog('google')),
        knop('ag-vernieuw', t('Vernieuwen', 'Refresh', 'Aktualisieren'), t('Opnieuw ophalen', 'Fetch again', 'Erneut abrufen'), () => laad(true)),
        knop('ag-afdruk', t('Afdrukken', 'Print', 'Drucken'), t('Agenda afdrukken: dag, week, maand of lijst als PDF',
          'Print the calendar: day, week, month or list as PDF', 'Kalender drucken: Tag, Woche, Monat oder Liste als PDF'), () => dialoog('afdruk')),
        knop('ag-instellingen', t('Instellingen', 'Settings', 'Einstellungen'), t('Agenda-instellingen: vervaldata, verjaardagen, herinneringen, tijdschaal',
          'Calendar settings: due dates, birthdays, reminders, time scale', 'Kalendereinstellungen: Fälligkeiten, Geburtstage, Erinnerungen, Zeitraster'), () => dialoog('instellingen')),
        knop('primary ag-nieuw', t('Nieuwe afspraak', 'New appointment', 'Neuer Termin'), t('Nieuwe afspraak (Ctrl+N; of dubbelklik in de agenda)',
          'New appointment (Ctrl+N; or double-click in the calendar)', 'Neuer Termin (Strg+N; oder Doppelklick in den Kalender)'), nieuweAfspraak)),
      el('div', { klasse: 'ag-vlak' }));
    const vlak = scherm.querySelector('.ag-vlak');
    vlak.addEventListener('click', klik);
    vlak.addEventListener('dblclick', dubbelklik);
    vlak.addEventListener('pointerdown', slepenBegin);
    googleKnopZetten();
  }

  function titelZetten() {
    const h = scherm.querySelector('.ag-titel');
    if (weergave === 'week') {
      const ma = maandagVan(anker), zo = plusDagen(ma, 6);
      const s = ma.getMonth() === zo.getMonth()
        ? ma.getDate() + ' – ' + zo.getDate() + ' ' + MAANDNAMEN[ma.getMonth()] + ' ' + ma.getFullYear()
        : ma.getDate() + ' ' + mnd3(ma) + ' – ' + zo.getDate() + ' ' + mnd3(zo) + ' ' + zo.getFullYear();
      h.replaceChildren(s + ' ', el('span', { klasse: 'muted ag-weeknr', tekst: t('week {n}', 'week {n}', 'KW {n}', { n: weekNummer(ma) }) }));
    } else {
      h.textContent = hoofdletter(MAANDNAMEN[anker.getMonth()]) + ' ' + anker.getFullYear();
    }
    scherm.querySelector('.ag-week').classList.toggle('actief', weergave === 'week');
    scherm.querySelector('.ag-maand').classList.toggle('actief', weergave === 'maand');
  }

  function googleKnopZetten() {
    const b = scherm.querySelector('.ag-google');
    b.classList.toggle('ag-gekoppeld', !!google.gekoppeld);
    b.title = google.gekoppeld
      ? t('Google Agenda: gekoppeld met {a}', 'Google Calendar: linked with {a}', 'Google Kalender: verbunden mit {a}',
        { a: google.account || t('je Google-account', 'your Google account', 'Ihr Google-Konto') })
      : t('Google Agenda koppelen (alleen lezen)', 'Link Google Calendar (read only)', 'Google Kalender verbinden (nur lesen)');
  }

  // The calendars offered: own appointments always, due dates and birthdays unless switched
  // off for everybody, Google while linked.
  function aangeboden() {
    const a = (data && data.agendas) || {};
    return AGENDAS.filter(([k]) => k === 'afspraken' || (k === 'google' ? google.gekoppeld : a[k] !== false));
  }
  function vinkenZetten() {
    const houder = scherm.querySelector('.ag-vinken');
    const tel = new Map();
    for (const it of (data && data.items) || []) tel.set(it.agenda, (tel.get(it.agenda) || 0) + 1);
    houder.replaceChildren(...aangeboden().map(([k, naam]) => {
      const aan = !verborgen(k);
      const vak = el('input', { type: 'checkbox', checked: aan, onchange: e => vinkWijzigen(k, e.target.checked) });
      const l = el('label', { klasse: 'ag-vink', 'data-agenda': k, title: aan ? t('Verbergen', 'Hide', 'Ausblenden') : t('Tonen', 'Show', 'Einblenden') },
        vak, el('span', { klasse: 'ag-vierkant ag-c-' + k }), el('span', { tekst: naam() }));
      if (k === 'google' && googleFout) {
        l.append(el('span', { klasse: 'ag-fout', tekst: '!' }));
        l.title = googleFout;
      } else if (tel.get(k)) l.append(el('span', { klasse: 'muted ag-aantal', tekst: String(tel.get(k)) }));
      return l;
    }));
  }
  function vinkWijzigen(k, aan) {
    toon = Object.assign({ afspraken: true, vervaldata: true, verjaardagen: true, google: true }, toon || {}, { [k]: aan });
    bewaar('agenda.toon', JSON.stringify(toon));
    if (k === 'google' && aan) { laad(); return; }
    vinkenZetten();
    teken();
  }

  // ---- loading -------------------------------------------------------------------------------
  function statusVragen() {
    googleStatus = (async () => {
      try {
        const s = invoke ? await invoke('google', { actie: 'status', args: {}, taal: TAAL }) : null;
        google = { gekoppeld: !!(s && s.gekoppeld), account: s ? s.account : null };
      } catch (e) {
        google = { gekoppeld: false, account: null };
      }
      if (scherm) googleKnopZetten();
    })();
    return googleStatus;
  }
  // The Google events of the period; never fails: a failure is reported once per text.
  // `ookVerborgen`: also while the Google calendar is hidden on the screen (the print asks so).
  async function googleItems(van, tot, vernieuw, ookVerborgen = false) {
    if (googleStatus) await googleStatus;
    if (!google.gekoppeld || (verborgen('google') && !ookVerborgen) || !invoke) { googleFout = ''; return []; }
    try {
      const r = await invoke('google', { actie: 'items', args: { van, tot, vernieuw: !!vernieuw, agendas: googleKeuze || [] }, taal: TAAL });
      googleFout = '';
      return Array.isArray(r && r.items) ? r.items : [];
    } catch (e) {
      const tekst = foutTekst(e);
      if (tekst !== googleFout) toast(tekst, 5000);
      googleFout = tekst;
      statusVragen();
      return [];
    }
  }

  async function laad(vernieuw = false) {
    if (!scherm) return;
    const nr = ++laadNr;
    if (!anker) anker = middernacht(new Date());
    titelZetten();
    scherm.classList.add('ag-laden');
    const p = periode();
    const van = isoDag(p.van), tot = isoDag(p.tot);
    try {
      const [a, g] = await Promise.all([api('agenda', { van, tot }), googleItems(van, tot, vernieuw)]);
      if (nr !== laadNr) return;
      data = Object.assign({}, a, { items: (Array.isArray(a && a.items) ? a.items : []).concat(g) });
      labels = Array.isArray(a && a.labels) ? a.labels : [];
      if (!toon) toon = { afspraken: true, vervaldata: true, verjaardagen: true, google: true };
      vinkenZetten();
      teken();
    } catch (e) {
      if (nr !== laadNr) return;
      vinkenZetten();
      scherm.querySelector('.ag-vlak').replaceChildren(el('div', { klasse: 'err ag-melding', tekst: foutTekst(e) }));
    } finally {
      if (nr === laadNr) scherm.classList.remove('ag-laden');
    }
  }
  const stilLaden = debounce(() => { if (zichtbaar()) laad(); }, 300);

  // ---- drawing -------------------------------------------------------------------------------
  function teken() {
    paneelKleur = null;
    const vlak = scherm.querySelector('.ag-vlak');
    const oud = vlak.querySelector('.ag-uren');
    const scroll = oud ? oud.scrollTop : 0;
    const items = getoondeItems();
    if (weergave === 'week') {
      vlak.replaceChildren(weekBouwen(items));
      const uren = vlak.querySelector('.ag-uren');
      const breedte = uren.offsetWidth - uren.clientWidth;
      for (const r of vlak.querySelectorAll('.ag-wkop, .ag-wbalken')) r.style.paddingRight = breedte + 'px';
      if (naarBegin) {
        const ma = maandagVan(anker);
        const eerste = items.filter(it => !it.balk && raaktWeek(it, ma))
          .reduce((m, it) => Math.min(m, it.b < ma ? 0 : it.b.getHours() * 60 + it.b.getMinutes()), 7 * 60);
        uren.scrollTop = Math.max(0, eerste / 60 * UUR() - 8);
      } else uren.scrollTop = scroll;
      naarBegin = false;
      nuLijnZetten();
    } else {
      vlak.replaceChildren(maandBouwen(items));
      naarBegin = false;
    }
  }

  function weekBouwen(items) {
    const ma = maandagVan(anker), vandaagD = middernacht(new Date());
    const dagen = [...Array(7)].map((_, i) => plusDagen(ma, i));
    const H = UUR();
    const weekend = d => d.getDay() === 0 || d.getDay() === 6;
    const kop = el('div', { klasse: 'ag-wkop' }, el('div', { klasse: 'ag-goot' }), dagen.map((d, i) => el('div', {
      klasse: 'ag-dkop' + (zelfdeDag(d, vandaagD) ? ' ag-vandaag' : '') + (weekend(d) ? ' ag-weekend' : ''), 'data-dag': isoDag(d),
    }, el('span', { klasse: 'ag-dnaam', tekst: DAGNAMEN_KORT[d.getDay()] }), el('span', { klasse: 'ag-dnr', tekst: String(d.getDate()) }),
    d.getDate() === 1 || i === 0 ? el('span', { klasse: 'ag-dmnd', tekst: mnd3(d) }) : null)));
    const balken = items.filter(it => it.balk), tijden = items.filter(it => !it.balk);
    const balkrij = el('div', { klasse: 'ag-wbalken' }, el('div', { klasse: 'ag-goot muted', tekst: t('hele dag', 'all day', 'ganztägig') }),
      dagen.map(d => el('div', { klasse: 'ag-bcel' + (weekend(d) ? ' ag-weekend' : ''), 'data-dag': isoDag(d) },
        balken.filter(it => raakt(it, d)).map(it => {
          const c = chip(it, 'ag-bar', true);
          if (it.b < d) c.classList.add('ag-voor');
          if (it.e > plusDagen(d, 1)) c.classList.add('ag-na');
          return c;
        }))));
    const labelsUren = [];
    for (let u = 1; u < 24; ++u) labelsUren.push(el('div', { klasse: 'ag-uurlabel', style: 'top:' + (u * H) + 'px', tekst: pad(u) + ':00' }));
    const rijH = H * schaal / 60;
    const kolommen = dagen.map(d => {
      const kol = el('div', { klasse: 'ag-dag' + (weekend(d) ? ' ag-weekend' : '') + (zelfdeDag(d, vandaagD) ? ' ag-vandaag' : ''), 'data-dag': isoDag(d) });
      const vandeDag = tijden.filter(it => raakt(it, d));
      for (const p of AgendaAfdruk.indelen(vandeDag, d, H, KLEINST, ONDER)) kol.append(blokBouwen(p, d));
      return kol;
    });
    const raster = el('div', { klasse: 'ag-raster', style: 'height:' + (24 * H) + 'px;--ag-uur:' + H + 'px;--ag-rij:' + rijH + 'px' },
      el('div', { klasse: 'ag-goot' }, labelsUren), kolommen);
    return el('div', { klasse: 'ag-weekview' }, kop, balkrij, el('div', { klasse: 'ag-uren' }, raster));
  }

  function blokBouwen(p, d) {
    const it = p.item;
    const b = chip(it, 'ag-blok', false);
    b.style.top = p.top + 'px';
    b.style.height = p.hoogte + 'px';
    b.style.left = 'calc(' + p.links + '% + 1px)';
    b.style.width = 'calc(' + p.breedte + '% - 3px)';
    if (p.hoogte < EEN_REGEL) b.classList.add('ag-eenregel');
    b.firstChild.classList.add('ag-vet');
    b.append(el('span', { klasse: 'ag-tijd', tekst: uurMin(it.b) + ' – ' + uurMin(it.e) + (it.locatie ? ' · ' + it.locatie : '') + (it.herhaling ? ' ↻' : '') }));
    if (it.agenda === 'afspraken') {
      b.classList.add('ag-eigen');
      if (zelfdeDag(laatsteDag(it), d)) b.append(el('div', { klasse: 'ag-greep' }));
    }
    return b;
  }

  function nuLijnZetten() {
    const oud = scherm.querySelector('.ag-nu');
    if (oud) oud.remove();
    const nu = new Date();
    const kol = scherm.querySelector('.ag-dag[data-dag="' + isoDag(nu) + '"]');
    if (!kol) return;
    kol.append(el('div', { klasse: 'ag-nu', style: 'top:' + ((nu.getHours() * 60 + nu.getMinutes()) / 60 * UUR()) + 'px' }));
  }
  // Moves the line every minute without a redraw (a plain timer: it runs as long as the page).
  function nuLijnVolgen() {
    if (nuKlok) return;
    nuKlok = setInterval(() => {
      if (!zichtbaar() || weergave !== 'week') return;
      const lijn = scherm.querySelector('.ag-nu');
      const nu = new Date();
      if (lijn && lijn.parentElement.dataset.dag === isoDag(nu)) lijn.style.top = ((nu.getHours() * 60 + nu.getMinutes()) / 60 * UUR()) + 'px';
      else nuLijnZetten();
    }, 60000);
  }

  function maandBouwen(items) {
    const { van } = periode();
    const vandaagD = middernacht(new Date());
    const kop = el('div', { klasse: 'ag-mkop' }, el('div', { klasse: 'ag-mweeknr' }),
      [1, 2, 3, 4, 5, 6, 0].map(i => el('div', { tekst: DAGNAMEN_KORT[i] })));
    const rijen = [];
    for (let w = 0; w < 6; ++w) {
      const ma = plusDagen(van, 7 * w), n = weekNummer(ma);
      const cellen = [el('button', { type: 'button', klasse: 'ag-mweeknr', 'data-dag': isoDag(ma), tekst: String(n),
        title: t('Week {n}: weekweergave', 'Week {n}: week view', 'KW {n}: Wochenansicht', { n }) })];
      for (let i = 0; i < 7; ++i) {
        const d = plusDagen(ma, i);
        const cel = el('div', { klasse: 'ag-mdag' + (d.getMonth() !== anker.getMonth() ? ' ag-buiten' : '') + (zelfdeDag(d, vandaagD) ? ' ag-vandaag' : '') +
          (i >= 5 ? ' ag-weekend' : ''), 'data-dag': isoDag(d) },
        el('div', { klasse: 'ag-mnr', tekst: d.getDate() + (d.getDate() === 1 ? ' ' + mnd3(d) : '') }));
        const vandeDag = items.filter(it => raakt(it, d));
        const getoond = vandeDag.length > MEER_DAN ? vandeDag.slice(0, MEER_DAN - 1) : vandeDag;
        for (const it of getoond) {
          if (it.balk) { cel.append(chip(it, 'ag-bar ag-mitem', true)); continue; }
          const c = chip(it, 'ag-mitem ag-mtijd', true);
          c.prepend(el('span', { klasse: 'ag-stip' }), el('span', { klasse: 'muted ag-mbegin', tekst: uurMin(it.b < d ? d : it.b) }));
          cel.append(c);
        }
        if (getoond.length < vandeDag.length) {
          const n2 = vandeDag.length - getoond.length;
          cel.append(el('button', { type: 'button', klasse: 'ag-meer', 'data-dag': isoDag(d), tekst: t('+{n} meer', '+{n} more', '+{n} weitere', { n: n2 }) }));
        }
        cellen.push(cel);
      }
      rijen.push(el('div', { klasse: 'ag-mrij' }, cellen));
    }
    return el('div', { klasse: 'ag-maandview' }, kop, el('div', { klasse: 'ag-mrijen' }, rijen));
  }

  // ---- navigation ------------------------------------------------------------------------------
  function verder(r) {
    if (weergave === 'week') anker = plusDagen(anker, 7 * r);
    else anker = new Date(anker.getFullYear(), anker.getMonth() + r, 1);
    laad();
  }
  function vandaag() { anker = middernacht(new Date()); naarBegin = true; laad(); }
  function wissel(w) {
    if (w === 'maand' && anker.getDate() > 28) anker = new Date(anker.getFullYear(), anker.getMonth(), 28);
    weergave = w;
    bewaar('agenda.weergave', w);
    naarBegin = true;
    laad();
  }
  function weekTonen(dag) {
    anker = middernacht(dag);
    weergave = 'week';
    bewaar('agenda.weergave', 'week');
    naarBegin = true;
    laad();
  }
  function dialoog(naam, ...args) {
    const f = dialogen[naam];
    if (typeof f === 'function') return f(...args);
    return undefined;
  }
  // A new appointment: {start, eind (exclusive), heleDag} as YYYY-MM-DDTHH:MM.
  function voorstel(b, e, heleDag) { return dialoog('afspraak', { nieuw: true, start: isoTijd(b), eind: isoTijd(e), heleDag }); }
  function nieuweAfspraak() {
    const nu = new Date();
    const ma = maandagVan(nu);
    if (zelfdeDag(anker, nu) || (weergave === 'week' && zelfdeDag(maandagVan(anker), ma))) {
      const b = new Date(nu.getFullYear(), nu.getMonth(), nu.getDate(), nu.getHours() + 1);
      return voorstel(b, plusMin(b, 60), false);
    }
    const b = new Date(anker.getFullYear(), anker.getMonth(), anker.getDate(), 9);
    return voorstel(b, plusMin(b, 60), false);
  }

  // ---- clicks ----------------------------------------------------------------------------------
  function klik(e) {
    if (negeerKlik) { negeerKlik = false; return; }
    const dagKnop = e.target.closest('.ag-meer, .ag-mweeknr[data-dag]');
    if (dagKnop) { weekTonen(lokaal(dagKnop.dataset.dag)); return; }
    const itemEl = e.target.closest('[data-sleutel]');
    const it = itemEl && perSleutel.get(itemEl.dataset.sleutel);
    if (!it) return;
    itemOpenen(it);
  }
  async function itemOpenen(it) {
    if (it.agenda === 'vervaldata') {
      if (window.Factuur && typeof Factuur.open === 'function') Factuur.open({ CardsHandle: it.cardsHandle, FullCardID: it.nummer });
    } else if (it.agenda === 'verjaardagen') {
      if (window.Dashboard && typeof Dashboard.naarKlant === 'function') Dashboard.naarKlant(it.klantId);
    } else if (it.agenda === 'google') {
      const r = [wanneer(it)];
      if (it.locatie) r.push(String(it.locatie));
      r.push(t('Google Agenda: ', 'Google Calendar: ', 'Google Kalender: ') + (it.agendaNaam || ''));
      const n = String(it.notitie || '').trim();
      if (n) r.push('', n.length > 600 ? n.slice(0, 600) + '…' : n);
      const ja = await bevestig(r.join('\n'), { titel: it.titel ? String(it.titel) : geenOnderwerp(),
        ja: t('Openen in Google', 'Open in Google', 'In Google öffnen'), nee: t('Sluiten', 'Close', 'Schließen') });
      if (ja && invoke) {
        try { await invoke('google', { actie: 'open', args: { url: it.link || '' }, taal: TAAL }); } catch (f) { toast(foutTekst(f), 4000); }
      }
    } else {
      dialoog('afspraak', it);
    }
  }
  function dubbelklik(e) {
    if (e.target.closest('[data-sleutel], .ag-meer, .ag-mweeknr')) return;
    const kol = e.target.closest('.ag-dag');
    if (kol) {
      const dag = lokaal(kol.dataset.dag);
      const y = e.clientY - kol.getBoundingClientRect().top;
      const m = Math.min(Math.max(Math.floor(y / UUR() * 60 / schaal) * schaal, 0), 1440 - schaal);
      const b = plusMin(dag, m);
      voorstel(b, plusMin(b, 60), false);
      return;
    }
    const hel = e.target.closest('.ag-bcel, .ag-dkop');
    if (hel) { const d = lokaal(hel.dataset.dag); voorstel(d, plusDagen(d, 1), true); return; }
    const cel = e.target.closest('.ag-mdag');
    if (cel) { const d = plusMin(lokaal(cel.dataset.dag), 9 * 60); voorstel(d, plusMin(d, 60), false); }
  }

  // ---- dragging --------------------------------------------------------------------------------
  function slepenBegin(e) {
    if (e.button !== 0 || weergave !== 'week') return;
    const blok = e.target.closest('.ag-blok.ag-eigen');
    const it = blok && perSleutel.get(blok.dataset.sleutel);
    if (!it) return;
    const kol = blok.parentElement;
    const kolommen = [...scherm.querySelectorAll('.ag-dag')];
    sleep = { blok, it, kol, kolommen, x0: e.clientX, y0: e.clientY, grip: e.target.classList.contains('ag-greep'),
      actief: false, dMin: 0, dDag: 0, top: blok.offsetTop, hoogte: blok.offsetHeight, dagNr: kolommen.indexOf(kol) };
    window.addEventListener('pointermove', slepenBeweeg);
    window.addEventListener('pointerup', slepenEind);
    window.addEventListener('pointercancel', slepenAf);
    if (sleep.grip) e.preventDefault();
  }
  function slepenBeweeg(e) {
    const s = sleep;
    if (!s) return;
    const dx = e.clientX - s.x0, dy = e.clientY - s.y0;
    if (!s.actief && Math.abs(dx) < SLEEPDREMPEL && Math.abs(dy) < SLEEPDREMPEL) return;
    s.actief = true;
    s.blok.classList.add('ag-sleept');
    const H = UUR(), st = STAP();
    const duur = Math.round((s.it.e - s.it.b) / MIN);
    s.dMin = Math.round(dy / H * 60 / st) * st;
    const tijd = s.blok.querySelector('.ag-tijd');
    if (s.grip) {
      s.dMin = Math.max(s.dMin, st - duur);
      s.blok.style.height = Math.max(14, s.hoogte + s.dMin * H / 60) + 'px';
      tijd.textContent = uurMin(s.it.b) + ' – ' + uurMin(plusMin(s.it.e, s.dMin));
      return;
    }
    const w = s.kol.getBoundingClientRect().width || 1;
    s.dDag = Math.min(Math.max(Math.round(dx / w), -s.dagNr), 6 - s.dagNr);
    const doel = s.kolommen[s.dagNr + s.dDag];
    if (s.blok.parentElement !== doel) doel.append(s.blok);
    s.blok.style.left = '1px';
    s.blok.style.width = 'calc(100% - 3px)';
    s.blok.style.top = (s.top + s.dMin * H / 60) + 'px';
    const { start, eind } = nieuweTijden(s);
    tijd.textContent = uurMin(start) + ' – ' + uurMin(eind);
  }
  function nieuweTijden(s) {
    if (s.grip) return { start: s.it.b, eind: plusMin(s.it.e, s.dMin) };
    const start = plusMin(plusDagen(s.it.b, s.dDag), s.dMin);
    return { start, eind: new Date(start.getTime() + (s.it.e - s.it.b)) };
  }
  function slepenLos() {
    window.removeEventListener('pointermove', slepenBeweeg);
    window.removeEventListener('pointerup', slepenEind);
    window.removeEventListener('pointercancel', slepenAf);
    const s = sleep;
    sleep = null;
    return s;
  }
  function slepenAf() { const s = slepenLos(); if (s && s.actief) teken(); }
  async function slepenEind() {
    const s = slepenLos();
    if (!s || !s.actief) return;
    negeerKlik = true;
    setTimeout(() => { negeerKlik = false; }, 0);
    if (s.dMin === 0 && s.dDag === 0) { teken(); return; }
    const { start, eind } = nieuweTijden(s);
    const args = { start: isoTijd(start), eind: isoTijd(eind) };
    const keer = Number(s.it.soort) === 1;
    if (keer) { args.ouder = s.it.id; args.index = s.it.index; } else args.id = s.it.id;
    try {
      await api('afspraak_verplaatsen', args);
      if (window.AgendaHerinnering && typeof AgendaHerinnering.controleer === 'function') AgendaHerinnering.controleer();
      if (keer) toast(t('Alleen deze keer verplaatst; de reeks blijft zoals hij was', 'Only this occurrence was moved; the series stays as it was',
        'Nur dieser Termin wurde verschoben; die Serie bleibt, wie sie war'));
    } catch (f) {
      toast(foutTekst(f), 4000);
    }
    await laad();
  }

  // ---- keys and the tab -----------------------------------------------------------------------
  function zichtbaar() { return !!(scherm && !scherm.hidden); }
  function toets(e) {
    if (!zichtbaar()) return;
    const a = document.activeElement;
    if (a && (a.tagName === 'INPUT' || a.tagName === 'SELECT' || a.tagName === 'TEXTAREA' || a.isContentEditable)) return;
    const ctrl = e.ctrlKey || e.metaKey;
    let gedaan = true;
    if (e.key === 'PageUp' || (e.altKey && e.key === 'ArrowLeft')) verder(-1);
    else if (e.key === 'PageDown' || (e.altKey && e.key === 'ArrowRight')) verder(1);
    else if (ctrl && e.key === 'Home') vandaag();
    else if (ctrl && (e.key === 'n' || e.key === 'N')) nieuweAfspraak();
    else gedaan = false;
    if (gedaan) e.preventDefault();
  }
  function getoond() {
    if (!opgebouwd) {
      opgebouwd = true;
      statusVragen();
      nuLijnVolgen();
    }
    laad();
  }
  // From the reminder panel: the item's week, then its appointment dialog.
  function openAfspraak(it) {
    const b = lokaal(it && it.start);
    if (b) anker = middernacht(b);
    naarBegin = true;
    if (!zichtbaar() && window.Dashboard && typeof Dashboard.toon === 'function') Dashboard.toon('agenda');
    else laad();
    return dialoog('afspraak', it);
  }
  function isOpen() { return typeof dialogen.isOpen === 'function' ? !!dialogen.isOpen() : false; }

  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'agenda.css';
  document.head.appendChild(link);
  opbouwen();
  wijzigingenVolgen(new Set(['agenda', 'factuur', 'klant']), zichtbaar, () => laad(), () => { /* loads when shown */ }, 'agenda');
  document.addEventListener('factuur-dicht', () => stilLaden());
  // The customer form leaves the page when it closes.
  new MutationObserver(lijst => {
    if (lijst.some(m => [...m.removedNodes].some(d => d.nodeType === 1 && d.tagName === 'DIALOG' && d.classList.contains('klantform')))) stilLaden();
  }).observe(document.body, { childList: true });

  return {
    getoond, zichtbaar, toets, laad, openAfspraak, isOpen, dialogen,
    // the screen's state and helpers, for the dialogs
    staat: () => ({ weergave, anker, schaal, toon, googleKeuze, google, googleFout, data, labels, periode: periode() }),
    schaalZetten: n => { if (SCHALEN.includes(n)) { schaal = n; bewaar('agenda.schaal', String(n)); naarBegin = true; if (data) teken(); } },
    googleKeuzeZetten: k => { googleKeuze = Array.isArray(k) ? k : null; bewaar('agenda.google', JSON.stringify(googleKeuze)); },
    statusVragen, stilLaden,
    statusKlaar: () => googleStatus || statusVragen(),
    // a screen tick switched on or off (and stored), as a click on it does
    vinkZetten: (k, aan) => { if (!toon || verborgen(k) === aan) vinkWijzigen(k, aan); },
    googleFoutWissen: () => { googleFout = ''; },
    aangeboden: () => aangeboden().map(([k, naam]) => ({ sleutel: k, naam: naam(), verborgen: verborgen(k) })),
    googleItems: (van, tot) => googleItems(van, tot, false, true),
  };
})();
// The shell finds a tab's module here (a top-level const is no property of window).
window.Agenda = Agenda;
