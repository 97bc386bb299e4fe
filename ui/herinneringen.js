// The reminders window "Send reminders": every outstanding invoice with its last and next
// reminder step, the letters chosen, previewed and sent one after another; the counter on the
// header's reminders button with the once-a-day start question; and the section Reminders of
// the settings (the schedule and this workstation's choices).
//
// Customer names, invoice numbers, addresses and failure texts come from the database and
// from outside while this page holds the desktop bridge: they go into the page as text only.
// The letter preview runs in a frame without scripts.
//
// Uses the shell's api, invoke, t, esc, toast, bevestig, TAAL, Instellingen, Factuur and
// Mollie.zorg (when present).
'use strict';

const Herinneringen = (() => {
  const TEL_NA = 400;         // ms after a payment or a notice before counting again

  let wrap = null;            // the open window
  let dialoog = null;
  let data = null;            // the last HerinneringenOverzicht
  let fout = '';              // the message of a failing list
  let enkel = null;           // {handle, nummer} when opened for one invoice
  let bezig = false;          // letters are being sent
  let voortgang = '';
  let uitslag = null;         // {regels, map} after sending
  let voorbeeld = null;       // {brief, rij} while a letter is shown
  const keuzes = new Map();   // cardsHandle -> {aan, stap, via, volgende}
  let telKlok = null;
  let gevraagdSessie = false;

  const foutTekst = e => (typeof e === 'string' ? e : String(e && e.message || e));
  const opslag = (k, v) => { try { if (v === undefined) return localStorage.getItem(k); localStorage.setItem(k, v); } catch (e) { /* no storage */ } return null; };

  const STAPNAAM = {
    1: () => t('Herinnering', 'Reminder', 'Zahlungserinnerung'),
    2: () => t('Aanmaning', 'Payment demand', 'Mahnung'),
    3: () => t('Ingebrekestelling', 'Notice of default', 'Inverzugsetzung'),
    0: () => t('Uit handen geven', 'Hand over to collection', 'An Inkasso übergeben'),
  };
  const stapNaam = s => (STAPNAAM[s] || STAPNAAM[0])();
  const STAPWOORD = {
    1: [['herinnering', 'herinneringen'], ['reminder', 'reminders'], ['Zahlungserinnerung', 'Zahlungserinnerungen']],
    2: [['aanmaning', 'aanmaningen'], ['payment demand', 'payment demands'], ['Mahnung', 'Mahnungen']],
    3: [['ingebrekestelling', 'ingebrekestellingen'], ['notice of default', 'notices of default'], ['Inverzugsetzung', 'Inverzugsetzungen']],
  };
  const stapWoord = (s, n) => STAPWOORD[s][TAAL === 'en' ? 1 : TAAL === 'de' ? 2 : 0][n === 1 ? 0 : 1];
  const VIANAAM = {
    email: () => t('E-mail', 'Email', 'E-Mail'),
    pdf: () => 'PDF',
    afdrukken: () => t('Afdrukken', 'Print', 'Drucken'),
  };

  // ---- per-workstation choices --------------------------------------------------------

  function standaardVia() {
    const v = opslag('herVia');
    return v === 'pdf' || v === 'afdrukken' ? v : 'email';
  }
  const vraagAan = () => opslag('herVraagStart') !== '0';

  // ---- rows and choices ---------------------------------------------------------------

  const rijen = () => (data && Array.isArray(data.rijen) ? data.rijen : []);
  const heeftAdres = r => String(r.email || '').trim() !== '';

  // A choice survives a reload as long as the row's next step is the same.
  function keuzesBijwerken() {
    const gezien = new Set();
    for (const r of rijen()) {
      gezien.add(r.cardsHandle);
      const oud = keuzes.get(r.cardsHandle);
      if (oud && oud.volgende === r.volgende) {
        if (oud.via === 'email' && !heeftAdres(r)) oud.via = 'pdf';
        continue;
      }
      let via = standaardVia();
      if (via === 'email' && !heeftAdres(r)) via = 'pdf';
      keuzes.set(r.cardsHandle, { aan: !!r.aanDeBeurt && r.volgende !== 0, stap: r.volgende, via, volgende: r.volgende });
    }
    for (const h of [...keuzes.keys()]) if (!gezien.has(h)) keuzes.delete(h);
  }
  const keuze = r => keuzes.get(r.cardsHandle);

  function alleenDue() { return !wrap || wrap.querySelector('.hr-alleen').checked; }
  function zicht() {
    if (enkel) return rijen().filter(r => r.cardsHandle === enkel.handle);
    if (!alleenDue()) return rijen();
    return rijen().filter(r => r.aanDeBeurt || keuze(r).aan);
  }
  const gekozen = () => zicht().filter(r => keuze(r).aan && keuze(r).stap >= 1 && keuze(r).stap <= 3);

  // ---- the counter --------------------------------------------------------------------

  function knop() {
    let k = document.getElementById('herinnerKnop');
    if (k) return k;
    const plek = document.querySelector('#kop .kop-rechts');
    if (!plek) return null;
    k = document.createElement('button');
    k.id = 'herinnerKnop';
    k.type = 'button';
    k.className = 'btn small';
    const woord = document.createElement('span');
    woord.textContent = t('Herinneringen', 'Reminders', 'Mahnungen');
    const teller = document.createElement('span');
    teller.className = 'her-teller';
    teller.hidden = true;
    k.append(woord, teller);
    k.title = t('Herinneringen versturen', 'Send reminders', 'Mahnungen versenden');
    k.onclick = () => { if (!k.disabled && !k.classList.contains('recht-uit')) open(); };
    plek.prepend(k);
    return k;
  }
  function magKlanten() {
    return !(window.Gebruikers && typeof Gebruikers.mag === 'function') || Gebruikers.mag('klanten', 1);
  }
  function tellerZetten(n) {
    const k = knop();
    if (!k) return;
    const teller = k.querySelector('.her-teller');
    teller.textContent = n > 99 ? '99+' : String(n);
    teller.hidden = !(n > 0);
    k.title = n === 1 ? t('Herinneringen versturen: 1 factuur is aan de beurt', 'Send reminders: 1 invoice is due', 'Mahnungen versenden: 1 Rechnung ist fällig')
      : n > 1 ? t('Herinneringen versturen: {n} facturen zijn aan de beurt', 'Send reminders: {n} invoices are due', 'Mahnungen versenden: {n} Rechnungen sind fällig', { n })
        : t('Herinneringen versturen', 'Send reminders', 'Mahnungen versenden');
  }
  const aanDeBeurt = overzicht => (overzicht && Array.isArray(overzicht.rijen) ? overzicht.rijen.filter(r => r.aanDeBeurt).length : 0);

  // The number of due rows; a failing count leaves the counter as it was. Only the number is
  // asked: the whole list of a large file would hold the database at every start.
  async function tel() {
    if (!magKlanten()) return null;
    try {
      const a = await api('herinneringen', { aantal: true });
      const n = Number(a && a.aanDeBeurt) || 0;
      tellerZetten(n);
      return n;
    } catch (e) { return null; }
  }
  function telStraks() {
    klokWissen(telKlok);
    telKlok = klokZetten(tel, TEL_NA);
  }

  // After sign-in, at most once a day, when something is due and the question is on.
  async function startVraag() {
    const n = await tel();
    if (!n || wrap || !vraagAan() || gevraagdSessie) return;
    if (opslag('herGevraagd') === vandaag()) return;
    gevraagdSessie = true;
    opslag('herGevraagd', vandaag());
    const tekst = n === 1
      ? t('Er staat 1 openstaande factuur klaar voor een herinnering, aanmaning of ingebrekestelling. Er is nog niets verstuurd.',
        'There is 1 outstanding invoice due for a reminder, payment demand or notice of default. Nothing has been sent yet.',
        'Es gibt 1 offene Rechnung, die für eine Zahlungserinnerung, Mahnung oder Inverzugsetzung fällig ist. Es wurde noch nichts versendet.')
      : t('Er staan {n} openstaande facturen klaar voor een herinnering, aanmaning of ingebrekestelling. Er is nog niets verstuurd.',
        'There are {n} outstanding invoices due for a reminder, payment demand or notice of default. Nothing has been sent yet.',
        'Es gibt {n} offene Rechnungen, die für eine Zahlungserinnerung, Mahnung oder Inverzugsetzung fällig sind. Es wurde noch nichts versendet.', { n });
    if (await vraagTonen(tekst) && !wrap) open();
  }

  // The start question stands in the bottom-left corner (the calendar's reminder panel has the
  // bottom-right one, and would hide it) and takes neither the focus nor the keys: whatever
  // the user began at start goes on until they answer.
  function vraagTonen(tekst) {
    return new Promise(klaar => {
      const box = el('div', 'her-vraag');
      box.setAttribute('role', 'alertdialog');
      const f = el('div', 'dlg-f');
      const nee = el('button', 'btn nee', t('Later', 'Later', 'Später'));
      const ja = el('button', 'btn primary ja', t('Overzicht openen', 'Open overview', 'Übersicht öffnen'));
      nee.type = ja.type = 'button';
      const einde = u => { box.remove(); klaar(u); };
      nee.onclick = () => einde(false);
      ja.onclick = () => einde(true);
      f.append(nee, ja);
      box.append(el('div', 'dlg-h', t('Herinneringen aan de beurt', 'Reminders due', 'Mahnungen fällig')), el('div', 'her-vraag-tekst', tekst), f);
      document.body.appendChild(box);
    });
  }

  // ---- the window ---------------------------------------------------------------------

  const q = s => wrap.querySelector(s);
  const el = (tag, klasse, tekst) => {
    const e = document.createElement(tag);
    if (klasse) e.className = klasse;
    if (tekst !== undefined) e.textContent = tekst;
    return e;
  };

  function bouwen() {
    dialoog = Dialoog.open({
      titel: t('Herinneringen versturen', 'Send reminders', 'Mahnungen versenden'),
      klasse: 'herinneringen hr-dlg',
      // Its choices are those of one sending and hold no work.
      werk: false,
      inhoud: html`<div class="hr-lijstdeel"><div class="dlg-sub hr-sub"></div><div class="hr-balk"><label class="hr-vink"><input type="checkbox" class="hr-alleen" checked> <span class="hr-alleen-l"></span></label><button type="button" class="btn small hr-alle" hidden></button><span class="hr-vul"></span><span class="hr-schema muted"></span><button type="button" class="btn small hr-schemaknop"></button></div><div class="hr-meldingen"></div><div class="hr-tabel"></div><div class="hr-uitslag" hidden></div><div class="dlg-f"><span class="hr-status muted"></span><span class="hr-vul"></span><button type="button" class="btn hr-excel"></button><button type="button" class="btn hr-sluit"></button><button type="button" class="btn primary hr-verstuur"></button></div></div><div class="hr-voorbeeld" hidden><div class="hr-vb-kop"><div><div class="hr-vb-titel"></div><div class="hr-vb-wie muted"></div></div><button type="button" class="btn small hr-terug"></button></div><iframe class="hr-vb-frame" sandbox="allow-same-origin"></iframe></div>`,
      // While sending nothing closes it; Escape in a letter's preview goes back to the list.
      opAnnuleren: bron => {
        if (bezig) return;
        if (voorbeeld && bron === 'escape') terug();
        else sluiten();
      },
      bijSluiten: gesloten,
    });
    wrap = dialoog.element;
    q('.hr-alleen-l').textContent = t('Alleen wat aan de beurt is', 'Only what is due', 'Nur was fällig ist');
    q('.hr-alle').textContent = t('Alle openstaande facturen tonen', 'Show all outstanding invoices', 'Alle offenen Rechnungen anzeigen');
    q('.hr-schemaknop').textContent = t('Schema en teksten…', 'Schedule and texts…', 'Plan und Texte…');
    q('.hr-excel').textContent = t('Naar Excel…', 'To Excel…', 'Nach Excel…');
    q('.hr-sluit').textContent = t('Sluiten', 'Close', 'Schließen');
    q('.hr-terug').textContent = t('Terug naar de lijst', 'Back to the list', 'Zurück zur Liste');
    lijstMaken();

    q('.hr-sluit').onclick = sluiten;
    q('.hr-alleen').onchange = tekenen;
    q('.hr-alle').onclick = () => { enkel = null; tekenen(); };
    q('.hr-schemaknop').onclick = () => { if (bezig) return; sluiten(); if (window.Instellingen) Instellingen.open('herinneringen'); };
    q('.hr-excel').onclick = naarExcel;
    q('.hr-verstuur').onclick = versturen;
    q('.hr-terug').onclick = terug;
  }

  // The list: a Grid like every other (sorting, the chosen row, arrow keys), whose cells hold
  // this window's choices per invoice. A double click or Enter on a row shows its letter, as
  // the row's button does.
  let grid = null;
  const rijVan = r => rijen().find(x => x.cardsHandle === r.cardsHandle) || r;
  // What a column sorts on: days as year-month-day, the choices as they stand now.
  function lijstRij(r) {
    const k = () => keuze(r) || {};
    return {
      r, cardsHandle: r.cardsHandle, nummer: r.nummer, klant: r.klant,
      datum: isoVan(r.datum) || '', vervaldatum: isoVan(r.vervaldatum) || '', dagenTeLaat: Number(r.dagenTeLaat) || 0,
      openstaand: Number(r.openstaand) || 0, laatste: r.laatste >= 1 ? r.laatste : 0, laatsteDatum: isoVan(r.laatsteDatum) || '',
      uiterste: isoVan(r.uiterste) || '', vanaf: r.volgende === 0 ? '' : isoVan(r.vanaf) || '', email: heeftAdres(r) ? r.email : '',
      get aan() { return k().aan ? 1 : 0; },
      get stap() { const s = k().stap; return s === 0 ? 4 : s; },
      get kosten() { return k().stap === 2 || k().stap === 3 ? Number(r.kosten) || 0 : 0; },
      get via() { return VIANAAM[k().via] ? VIANAAM[k().via]() : ''; },
    };
  }

  function celAan(x) {
    const k = keuze(x.r);
    return html`<input type="checkbox" class="hr-tik" data-h="${Number(x.cardsHandle)}"${k.aan ? html` checked` : null}${k.stap === 0 || bezig ? html` disabled` : null}>`;
  }
  function celStap(x) {
    const r = x.r, k = keuze(r);
    const stappen = (r.volgende === 0 ? [1, 2, 3, 0] : [1, 2, 3])
      .map(s => html`<option value="${s}"${k.stap === s ? html` selected` : null}>${stapNaam(s)}</option>`);
    return html`<select class="fld hr-stap"${bezig ? html` disabled` : null}>${stappen}</select>`;
  }
  function celVia(x) {
    const r = x.r, k = keuze(r);
    const wegen = (heeftAdres(r) ? ['email', 'pdf', 'afdrukken'] : ['pdf', 'afdrukken'])
      .map(v => html`<option value="${v}"${k.via === v ? html` selected` : null}>${VIANAAM[v]()}</option>`);
    return html`<select class="fld hr-via"${bezig ? html` disabled` : null}>${wegen}</select>`;
  }

  function lijstMaken() {
    const houder = q('.hr-tabel');
    const tekst = veld => x => x.r[veld];
    grid = new Grid(houder, {
      id: 'herinneringen', key: 'cardsHandle',
      columns: [
        { field: 'aan', title: '', type: 'int', width: 28, align: 'c', html: celAan },
        { field: 'nummer', title: t('Factuur', 'Invoice', 'Rechnung'), width: 90 },
        { field: 'klant', title: t('Klant', 'Customer', 'Kunde'), width: 140 },
        { field: 'datum', title: t('Datum', 'Date', 'Datum'), width: 88, html: tekst('datum') },
        { field: 'vervaldatum', title: t('Vervaldatum', 'Due date', 'Fällig am'), width: 88, html: tekst('vervaldatum') },
        { field: 'dagenTeLaat', title: t('Te laat', 'Overdue', 'Überfällig'), type: 'int', width: 72, align: 'num',
          html: x => (x.dagenTeLaat > 0 ? html`<span class="${x.dagenTeLaat > 30 ? 'hr-warn' : ''}">${x.dagenTeLaat}</span>` : '–') },
        { field: 'openstaand', title: t('Openstaand', 'Outstanding', 'Offen'), type: 'num', width: 104, align: 'num', html: tekst('openstaandTekst') },
        { field: 'laatste', title: t('Laatste stap', 'Last step', 'Letzter Schritt'), type: 'int', width: 124,
          html: x => (x.r.laatste >= 1 ? html`<span class="badge ${x.r.laatste === 1 ? 'st-oranje' : 'st-rood'}">${x.r.laatsteNaam || stapNaam(x.r.laatste)}</span>` : '–') },
        { field: 'laatsteDatum', title: t('Verstuurd', 'Sent', 'Versendet'), width: 88, html: tekst('laatsteDatum') },
        { field: 'uiterste', title: t('Betalen vóór', 'Pay by', 'Zahlbar bis'), width: 88, html: tekst('uiterste') },
        { field: 'stap', title: t('Volgende stap', 'Next step', 'Nächster Schritt'), type: 'int', width: 140, html: celStap },
        { field: 'vanaf', title: t('Vanaf', 'From', 'Ab'), width: 88,
          html: x => (x.r.volgende === 0 ? '' : html`<span class="${x.r.aanDeBeurt ? '' : 'muted'}">${x.r.vanaf}</span>`) },
        { field: 'kosten', title: t('Incassokosten', 'Collection costs', 'Inkassokosten'), type: 'num', width: 120, align: 'num',
          html: x => (keuze(x.r).stap === 2 || keuze(x.r).stap === 3 ? x.r.kostenTekst : '–') },
        { field: 'via', title: t('Via', 'Via', 'Über'), width: 76, html: celVia },
        { field: 'email', title: t('E-mail', 'Email', 'E-Mail'), width: 126,
          html: x => (x.email ? x.email : html`<span class="muted">${t('geen e-mailadres', 'no email address', 'keine E-Mail-Adresse')}</span>`) },
        { field: 'brief', title: '', width: 56,
          html: () => html`<button type="button" class="btn small hr-brief"${bezig ? html` disabled` : null}>${t('Brief', 'Letter', 'Schreiben')}</button>` },
      ],
      rowClass: x => (keuze(x.r) && keuze(x.r).aan ? 'hr-aan' : ''),
      onOpen: x => { if (!bezig) briefTonen(x.cardsHandle); },
    });
    // The table is as wide as its columns; the box scrolls sideways.
    houder.querySelector('table').style.width = grid.alleKolommen.reduce((n, k) => n + k.width, 0) + 'px';
    houder.querySelector('.grid-leeg').classList.add('hr-leeg', 'muted');
    const tbody = houder.querySelector('tbody');
    const rijVanDoel = e => {
      const tr = e.target.closest('tr[data-i]');
      return tr ? grid.view[Number(tr.dataset.i)] : null;
    };
    tbody.addEventListener('change', e => wijziging(e, rijVanDoel(e)));
    tbody.addEventListener('click', e => {
      const x = e.target.closest('.hr-brief') && rijVanDoel(e);
      if (x && !bezig) briefTonen(x.cardsHandle);
    });
    // Keys and double clicks on a row's own fields stay with those fields: the arrows change
    // a step or a way, and must not move to another row and draw the list again under them.
    const eigenVeld = e => e.target.closest('input, select, button');
    tbody.addEventListener('keydown', e => {
      if (eigenVeld(e) && ['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', 'Enter'].includes(e.key)) e.stopPropagation();
    });
    tbody.addEventListener('dblclick', e => { if (eigenVeld(e)) e.stopPropagation(); }, true);
  }

  function meldingenTekenen() {
    const vak = q('.hr-meldingen');
    vak.replaceChildren();
    if (!data) return;
    if (data.zonderIncassokosten) {
      const m = el('div', 'hr-melding');
      m.append(el('span', '', t('De Nederlandse tekst van de aanmaning noemt de incassokosten niet. Om de wettelijke incassokosten te rekenen, moet de aanmaning ze noemen, met een betaaltermijn van ten minste 14 dagen.',
        'The Dutch text of the payment demand does not mention the collection costs. To charge the statutory collection costs, the payment demand must mention them, with a payment term of at least 14 days.',
        'Der niederländische Text der Mahnung nennt die Inkassokosten nicht. Um die gesetzlichen Inkassokosten zu berechnen, muss die Mahnung sie nennen, mit einer Zahlungsfrist von mindestens 14 Tagen.')));
      const b = el('button', 'btn small hr-standaard', t('Standaardteksten', 'Standard texts', 'Standardtexte'));
      b.type = 'button';
      b.disabled = bezig;
      b.onclick = standaardTeksten;
      m.append(' ', b);
      vak.append(m);
    }
    if (data.methode === 'mailprogramma' && rijen().some(heeftAdres)) {
      const m = el('div', 'hr-melding hr-mailprog');
      m.append(el('span', '', t('Elke brief per e-mail opent een nieuw bericht in je mailprogramma.', 'Each letter by email opens a new message in your mail program.',
        'Jedes Schreiben per E-Mail öffnet eine neue Nachricht in Ihrem E-Mail-Programm.')), ' ');
      const a = el('a', '', t('E-mailinstellingen', 'Email settings', 'E-Mail-Einstellungen'));
      a.href = '#';
      a.onclick = e => { e.preventDefault(); if (bezig) return; sluiten(); if (window.Instellingen) Instellingen.open('email'); };
      m.append(a);
      vak.append(m);
    }
  }

  function tekenen() {
    if (!wrap) return;
    q('.hr-lijstdeel').hidden = !!voorbeeld;
    q('.hr-voorbeeld').hidden = !voorbeeld;
    q('.hr-sub').textContent = t('Openstaande facturen: herinnering, aanmaning en ingebrekestelling', 'Outstanding invoices: reminder, payment demand and notice of default',
      'Offene Rechnungen: Zahlungserinnerung, Mahnung und Inverzugsetzung') + (data ? ' · ' + t('vandaag {d}', 'today {d}', 'heute {d}', { d: data.vandaag }) : '');
    q('.hr-alleen').disabled = bezig || !!enkel;
    q('.hr-vink').hidden = !!enkel;
    q('.hr-alle').hidden = !enkel;
    q('.hr-alle').disabled = bezig;
    q('.hr-schemaknop').disabled = bezig;
    if (data && data.schema) {
      const s = data.schema;
      q('.hr-schema').textContent = t('Herinnering {d} dagen na de vervaldatum · betaaltermijn {h} / {a} / {i} dagen',
        'Reminder {d} days after the due date · payment term {h} / {a} / {i} days', 'Zahlungserinnerung {d} Tage nach Fälligkeit · Zahlungsfrist {h} / {a} / {i} Tage',
        { d: s.dagenNaVerval, h: s.herinnering, a: s.aanmaning, i: s.ingebreke });
    }
    meldingenTekenen();
    const getoond = data ? zicht() : [];
    let leeg = '';
    if (fout) leeg = fout;
    else if (!data) leeg = t('Laden…', 'Loading…', 'Laden…');
    else if (enkel && !getoond.length) leeg = t('Deze factuur staat niet meer open.', 'This invoice is no longer outstanding.', 'Diese Rechnung ist nicht mehr offen.');
    else if (!rijen().length) leeg = t('Geen openstaande facturen.', 'No outstanding invoices.', 'Keine offenen Rechnungen.');
    else if (!getoond.length) leeg = t('Er is nu niets aan de beurt. Zet het vinkje uit om alle openstaande facturen te zien.',
      'Nothing is due right now. Clear the checkbox to see all outstanding invoices.', 'Derzeit ist nichts fällig. Entfernen Sie das Häkchen, um alle offenen Rechnungen zu sehen.');
    grid.emptyText = leeg;
    q('.hr-tabel table').hidden = !!leeg;
    grid.setData(leeg ? [] : getoond.map(lijstRij));
    voetTekenen();
  }

  function voetTekenen() {
    const n = gekozen().length;
    const b = rijen().filter(r => r.aanDeBeurt).length;
    q('.hr-status').textContent = bezig ? voortgang : t('{n} gekozen · {b} aan de beurt · {o} openstaand', '{n} selected · {b} due · {o} outstanding',
      '{n} ausgewählt · {b} fällig · {o} offen', { n, b, o: rijen().length });
    q('.hr-verstuur').textContent = t('Versturen ({n})', 'Send ({n})', 'Senden ({n})', { n });
    q('.hr-verstuur').disabled = bezig || n === 0;
    q('.hr-excel').disabled = bezig;
    q('.hr-sluit').disabled = bezig;
    q('.x').disabled = bezig;
  }

  function wijziging(e, x) {
    if (!x || bezig) return;
    const r = rijVan(x.r);
    const k = keuze(r);
    if (!k) return;
    if (e.target.classList.contains('hr-tik')) k.aan = e.target.checked && k.stap !== 0;
    if (e.target.classList.contains('hr-stap')) {
      k.stap = Number(e.target.value);
      if (k.stap === 0) k.aan = false;
    }
    if (e.target.classList.contains('hr-via')) k.via = e.target.value;
    grid.herschik();
    voetTekenen();
  }

  async function laden() {
    try {
      data = await api('herinneringen', {});
      fout = '';
      keuzesBijwerken();
      tellerZetten(aanDeBeurt(data));
    } catch (e) {
      data = null;
      fout = foutTekst(e);
    }
    // Drawing the rows can hide or disable what had the focus; it then stays in the window.
    const fokus = document.activeElement;
    tekenen();
    if (wrap && fokus && wrap.contains(fokus) && !wrap.contains(document.activeElement)) {
      const terug = fokus.isConnected && !fokus.disabled && fokus.offsetParent !== null ? fokus : q('.hr-tabel .grid-scroll');
      if (terug) terug.focus();
    }
  }

  // Opened from the dashboard's tile or the header's button: every outstanding invoice.
  function open() {
    if (wrap) return;
    enkel = null;
    voorbeeld = null;
    uitslag = null;
    bouwen();
    tekenen();
    laden();
    q('.hr-tabel .grid-scroll').focus();
  }

  function sluiten() {
    if (!dialoog || bezig) return;
    dialoog.sluit();
  }
  function gesloten() {
    dialoog = null;
    wrap = null;
    grid = null;
    voorbeeld = null;
    const terugNaar = enkel;
    enkel = null;
    if (terugNaar && window.Factuur && typeof Factuur.ververs === 'function') {
      try { Factuur.ververs(terugNaar.handle); } catch (e) { /* the invoice window may be closed */ }
    }
    telStraks();
  }

  // From the invoice view: only that invoice, ticked.
  async function vanFactuur(f) {
    const handle = Number(f && (f.CardsHandle ?? f.cardsHandle));
    let overzicht;
    try { overzicht = await api('herinneringen', {}); } catch (e) { toast(foutTekst(e), 5000); return; }
    const r = (overzicht.rijen || []).find(x => x.cardsHandle === handle);
    if (!r) {
      toast(t('Voor deze factuur is geen herinnering mogelijk: ze staat niet (meer) open, is gecrediteerd, is een concept of wordt nog gemaakt.',
        'No reminder is possible for this invoice: it is not (or no longer) outstanding, has been credited, is a draft or is still being made.',
        'Für diese Rechnung ist keine Mahnung möglich: Sie ist nicht (mehr) offen, wurde gutgeschrieben, ist ein Entwurf oder wird noch erstellt.'), 6000);
      return;
    }
    if (!(Number(r.dagenTeLaat) > 0)) {
      const ja = await bevestig(t('De vervaldatum van factuur {nr} ({d}) is nog niet verstreken. Toch een herinnering versturen?',
        'The due date of invoice {nr} ({d}) has not passed yet. Send a reminder anyway?',
        'Das Fälligkeitsdatum der Rechnung {nr} ({d}) ist noch nicht erreicht. Trotzdem eine Mahnung senden?', { nr: r.nummer, d: r.vervaldatum }),
      { ja: t('Doorgaan', 'Continue', 'Weiter'), titel: t('Nog niet vervallen', 'Not yet due', 'Noch nicht fällig') });
      if (!ja) return;
    }
    if (dialoog) dialoog.sluit();
    data = overzicht;
    fout = '';
    keuzesBijwerken();
    const k = keuzes.get(handle);
    if (k.stap !== 0) k.aan = true;
    enkel = { handle, nummer: r.nummer };
    voorbeeld = null;
    uitslag = null;
    bouwen();
    tekenen();
  }

  // After a payment: with the window open the list again, else the counter.
  function laad() {
    if (wrap && !bezig) laden();
    else if (!wrap) telStraks();
  }

  // ---- the letter preview -------------------------------------------------------------

  async function briefTonen(handle) {
    const r = rijen().find(x => x.cardsHandle === handle);
    if (!r) return;
    const stap = keuze(r).stap || r.volgende || 1;
    let brief;
    try { brief = await api('herinnering_brief', { cardsHandle: handle, stap }); } catch (e) { toast(foutTekst(e), 6000); return; }
    if (!wrap) return;
    voorbeeld = { brief, rij: r };
    q('.hr-vb-titel').textContent = brief.titel || stapNaam(stap);
    const u = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(brief.uiterste || ''));
    q('.hr-vb-wie').textContent = [r.nummer, r.klant].join(' · ') +
      (u ? ' · ' + t('betalen vóór {d}', 'pay by {d}', 'zahlbar bis {d}', { d: u[3] + '-' + u[2] + '-' + u[1] }) : '');
    const frame = q('.hr-vb-frame');
    frame.setAttribute('sandbox', 'allow-same-origin');
    frame.srcdoc = String(brief.html || '');
    tekenen();
    q('.hr-terug').focus();
  }
  function terug() {
    voorbeeld = null;
    q('.hr-vb-frame').srcdoc = '';
    tekenen();
  }

  // ---- standard texts -----------------------------------------------------------------

  async function standaardTeksten() {
    const ja = await weggooiVraag(t('Standaardteksten gebruiken?', 'Use standard texts?', 'Standardtexte verwenden?'), { tekst: t('De Nederlandse openingsteksten van de aanmaning en de ingebrekestelling worden vervangen door de standaardteksten, met de incassokosten, het totaal en de uiterste betaaldatum. De oude teksten zijn dan weg.',
      'The Dutch intro texts of the payment demand and the notice of default are replaced by the standard texts, with the collection costs, the total and the final payment date. The old texts are then gone.',
      'Die niederländischen Einleitungstexte der Mahnung und der Inverzugsetzung werden durch die Standardtexte ersetzt, mit den Inkassokosten, der Summe und dem letzten Zahlungsdatum. Die alten Texte sind dann weg.'), ja: t('Vervangen', 'Replace', 'Ersetzen') });
    if (!ja) return;
    try {
      await api('herinnering_standaardteksten', {});
    } catch (e) { toast(foutTekst(e), 6000); return; }
    toast(t('De standaardteksten staan erin', 'Standard texts are in place', 'Die Standardtexte sind eingetragen'), 3500);
    if (wrap) laden();
  }

  // ---- sending ------------------------------------------------------------------------

  function telPer(lijst, sleutel) {
    const m = new Map();
    for (const x of lijst) m.set(x[sleutel], (m.get(x[sleutel]) || 0) + 1);
    return m;
  }

  async function versturen() {
    if (bezig || !data) return;
    const lijst = gekozen().map(r => ({ r, stap: keuze(r).stap, via: keuze(r).via }));
    if (!lijst.length) return;
    const perStap = telPer(lijst, 'stap'), perVia = telPer(lijst, 'via');
    const d = [1, 2, 3].filter(s => perStap.has(s)).map(s => perStap.get(s) + ' ' + stapWoord(s, perStap.get(s))).join(', ');
    const wegTekst = {
      email: n => t('{n} per e-mail', '{n} by email', '{n} per E-Mail', { n }),
      pdf: n => t('{n} als PDF', '{n} as PDF', '{n} als PDF', { n }),
      afdrukken: n => t('{n} op papier', '{n} on paper', '{n} auf Papier', { n }),
    };
    const w = ['email', 'pdf', 'afdrukken'].filter(v => perVia.has(v)).map(v => wegTekst[v](perVia.get(v))).join(', ');
    let tekst = t('{d} versturen ({w}). Per e-mail gaan de brief en de factuur als PDF mee.', 'Send {d} ({w}). By email, the letter and the invoice are attached as PDF.',
      '{d} versenden ({w}). Per E-Mail werden das Schreiben und die Rechnung als PDF angehängt.', { d, w });
    const algemeen = Array.isArray(data.algemeen) ? data.algemeen.filter(x => typeof x === 'string') : [];
    if (perVia.has('email') && algemeen.length)
      tekst += ' ' + t('De algemene documenten gaan ook mee: {n}.', 'The general documents go along too: {n}.', 'Die allgemeinen Dokumente werden ebenfalls mitgesendet: {n}.', { n: algemeen.join(', ') });
    if (perVia.has('afdrukken'))
      tekst += ' ' + t('Afdrukken gaat naar de standaardprinter: eerst de brief, dan de factuur.', 'Printing goes to the default printer: first the letter, then the invoice.',
        'Gedruckt wird auf dem Standarddrucker: zuerst das Schreiben, dann die Rechnung.');
    const titel = lijst.length === 1 ? t('1 brief versturen?', 'Send 1 letter?', '1 Schreiben versenden?')
      : t('{n} brieven versturen?', 'Send {n} letters?', '{n} Schreiben versenden?', { n: lijst.length });
    if (!await bevestig(tekst, { ja: t('Versturen', 'Send', 'Senden'), titel })) return;
    if (!wrap || bezig) return;

    bezig = true;
    uitslag = null;
    q('.hr-uitslag').hidden = true;
    const gelukt = { email: 0, pdf: 0, afdrukken: 0 };
    const mislukt = [];
    let map = null;
    tekenen();
    for (let i = 0; i < lijst.length; ++i) {
      const { r, stap, via } = lijst[i];
      voortgang = t('Bezig: {i} van {n} · {nr} ({s})', 'Busy: {i} of {n} · {nr} ({s})', 'Läuft: {i} von {n} · {nr} ({s})', { i: i + 1, n: lijst.length, nr: r.nummer, s: stapNaam(stap) });
      voetTekenen();
      if (window.Mollie && typeof window.Mollie.zorg === 'function') {
        try { await window.Mollie.zorg(r.cardsHandle); } catch (e) {
          toast(t('Betaallink: {e}', 'Payment link: {e}', 'Zahlungslink: {e}', { e: foutTekst(e) }), 4000);
        }
      }
      try {
        const a = await invoke('herinnering_versturen', { cardsHandle: r.cardsHandle, stap, via, taal: TAAL });
        gelukt[via in gelukt ? via : 'pdf'] += 1;
        if (a && typeof a.map === 'string' && a.map) map = a.map;
        const k = keuzes.get(r.cardsHandle);
        if (k) k.aan = false;
      } catch (e) {
        mislukt.push({ nummer: r.nummer, klant: r.klant, fout: foutTekst(e) });
      }
    }
    bezig = false;
    voortgang = '';
    uitslag = { gelukt, mislukt, map };
    uitslagTekenen();
    await laden();
  }

  function uitslagTekenen() {
    const vak = q('.hr-uitslag');
    vak.replaceChildren();
    if (!uitslag) { vak.hidden = true; return; }
    const { gelukt, mislukt, map } = uitslag;
    const delen = [];
    if (gelukt.email) delen.push(t('{n} per e-mail verstuurd', '{n} sent by email', '{n} per E-Mail versendet', { n: gelukt.email }));
    if (gelukt.pdf) delen.push(t('{n} als PDF bewaard', '{n} saved as PDF', '{n} als PDF gespeichert', { n: gelukt.pdf }));
    if (gelukt.afdrukken) delen.push(t('{n} afgedrukt', '{n} printed', '{n} gedruckt', { n: gelukt.afdrukken }));
    let kop = delen.length ? delen.join(', ') : t('Niets verstuurd', 'Nothing sent', 'Nichts versendet');
    kop += mislukt.length ? t('; {n} mislukt:', '; {n} failed:', '; {n} fehlgeschlagen:', { n: mislukt.length }) : '.';
    vak.append(el('div', 'hr-uitslag-kop', kop));
    if (mislukt.length) {
      const ul = el('ul', 'hr-fouten');
      for (const f of mislukt) ul.append(el('li', '', f.nummer + ' (' + f.klant + '): ' + f.fout));
      vak.append(ul);
    }
    let wenk = '';
    if (gelukt.pdf && gelukt.afdrukken) wenk = t('Verstuur de PDF-brieven en post de afgedrukte brieven vandaag: de betaaltermijn in de brief loopt vanaf vandaag.',
      'Send the PDF letters and post the printed letters today: the payment term in the letter runs from today.',
      'Senden Sie die PDF-Schreiben und geben Sie die gedruckten Schreiben heute zur Post: Die Zahlungsfrist im Schreiben läuft ab heute.');
    else if (gelukt.pdf) wenk = t('Verstuur de PDF-brieven vandaag: de betaaltermijn in de brief loopt vanaf vandaag.',
      'Send the PDF letters today: the payment term in the letter runs from today.', 'Senden Sie die PDF-Schreiben heute: Die Zahlungsfrist im Schreiben läuft ab heute.');
    else if (gelukt.afdrukken) wenk = t('Post de afgedrukte brieven vandaag: de betaaltermijn in de brief loopt vanaf vandaag.',
      'Post the printed letters today: the payment term in the letter runs from today.', 'Geben Sie die gedruckten Schreiben heute zur Post: Die Zahlungsfrist im Schreiben läuft ab heute.');
    if (wenk) vak.append(el('div', 'hr-wenk', wenk));
    if (map) {
      const b = el('button', 'btn small hr-map', t('Map met PDF’s openen', 'Open folder with PDFs', 'Ordner mit PDFs öffnen'));
      b.type = 'button';
      b.onclick = () => invoke('map_tonen', { pad: map }).catch(e => toast(foutTekst(e), 5000));
      vak.append(b);
    }
    vak.hidden = false;
  }

  // ---- to Excel -----------------------------------------------------------------------

  const isoVan = nl => { const m = /^(\d{2})-(\d{2})-(\d{4})$/.exec(String(nl || '')); return m ? m[3] + '-' + m[2] + '-' + m[1] : null; };

  async function naarExcel() {
    if (bezig || !data) return;
    // In the order the list shows.
    const lijst = grid ? grid.view.map(x => rijVan(x.r)) : zicht();
    if (!lijst.length) { toast(t('Er staat niets in de lijst.', 'The list is empty.', 'Die Liste ist leer.')); return; }
    const titel = t('Herinneringen', 'Reminders', 'Mahnungen');
    const K = (titel, soort, breedte) => ({ titel, soort, breedte });
    const kolommen = [
      K(t('Factuur', 'Invoice', 'Rechnung'), 'tekst', 14), K(t('Klant', 'Customer', 'Kunde'), 'tekst', 30),
      K(t('Datum', 'Date', 'Datum'), 'datum', 11), K(t('Vervaldatum', 'Due date', 'Fällig am'), 'datum', 12),
      K(t('Dagen te laat', 'Days overdue', 'Tage überfällig'), 'getal', 13), K(t('Openstaand', 'Outstanding', 'Offen'), 'geld', 13),
      K(t('Laatste stap', 'Last step', 'Letzter Schritt'), 'tekst', 18), K(t('Verstuurd', 'Sent', 'Versendet'), 'datum', 11),
      K(t('Betalen vóór', 'Pay by', 'Zahlbar bis'), 'datum', 11), K(t('Volgende stap', 'Next step', 'Nächster Schritt'), 'tekst', 18),
      K(t('Vanaf', 'From', 'Ab'), 'datum', 11), K(t('Incassokosten', 'Collection costs', 'Inkassokosten'), 'geld', 14),
      K(t('Versturen', 'Send', 'Senden'), 'tekst', 10), K(t('Via', 'Via', 'Über'), 'tekst', 12), K(t('E-mail', 'Email', 'E-Mail'), 'tekst', 30),
    ];
    const rijenUit = lijst.map(r => {
      const k = keuze(r);
      return [r.nummer, r.klant, isoVan(r.datum), isoVan(r.vervaldatum), Number(r.dagenTeLaat), Number(r.openstaand),
        r.laatsteNaam || '', isoVan(r.laatsteDatum), isoVan(r.uiterste), stapNaam(k.stap), r.volgende === 0 ? null : isoVan(r.vanaf),
        k.stap === 2 || k.stap === 3 ? Number(r.kosten) : null, k.aan ? t('ja', 'yes', 'ja') : t('nee', 'no', 'nein'),
        VIANAAM[k.via] ? VIANAAM[k.via]() : k.via, r.email || ''];
    });
    try {
      const pad = await invoke('excel_bewaar', { naam: titel + ' ' + data.vandaag, werkmap: { bladen: [{ naam: titel, kolommen, rijen: rijenUit }] }, taal: TAAL });
      if (pad) toast(t('Opgeslagen: {p}', 'Saved: {p}', 'Gespeichert: {p}', { p: pad }), 4000);
    } catch (e) { toast(foutTekst(e), 6000); }
  }

  // ---- settings section Reminders -----------------------------------------------------

  const VELDEN = [
    ['dagenNaVerval', () => t('Eerste herinnering na de vervaldatum', 'First reminder after the due date', 'Erste Zahlungserinnerung nach Fälligkeit'),
      () => 0, () => t('0 = direct na de vervaldatum', '0 = right after the due date', '0 = direkt nach Fälligkeit')],
    ['herinnering', () => t('Betaaltermijn herinnering', 'Payment term of the reminder', 'Zahlungsfrist der Zahlungserinnerung'), () => 1, () => ''],
    ['aanmaning', () => t('Betaaltermijn aanmaning', 'Payment term of the payment demand', 'Zahlungsfrist der Mahnung'),
      s => s.minAanmaning || 14, s => t('minstens {n} dagen (wettelijke incassokosten)', 'at least {n} days (statutory collection costs)',
        'mindestens {n} Tage (gesetzliche Inkassokosten)', { n: s.minAanmaning || 14 })],
    ['ingebreke', () => t('Betaaltermijn ingebrekestelling', 'Payment term of the notice of default', 'Zahlungsfrist der Inverzugsetzung'), () => 1, () => ''],
  ];
  let schema = null;

  function paneel() { return document.getElementById('instHer'); }

  async function toon() {
    const p = paneel();
    if (!p) return;
    p.replaceChildren(el('h2', '', t('Herinneringen', 'Reminders', 'Mahnungen')), el('div', 'muted', t('Laden…', 'Loading…', 'Laden…')));
    try { schema = await api('herinnering_schema', {}); } catch (e) { p.lastChild.textContent = foutTekst(e); return; }
    p.replaceChildren();
    p.append(el('h2', '', t('Herinneringen', 'Reminders', 'Mahnungen')), el('h3', '', t('Herinneringsschema', 'Reminder schedule', 'Mahnplan')));
    const vorm = el('div', 'hr-inst');
    for (const [sleutel, label, min, wenk] of VELDEN) {
      const rij = el('label', 'hr-inst-rij');
      rij.append(el('span', 'hr-inst-l', label()));
      const inp = el('input', 'fld hr-inst-veld');
      inp.type = 'number';
      inp.min = String(min(schema));
      inp.max = '365';
      inp.dataset.k = sleutel;
      inp.oninput = gewijzigdZetten;
      rij.append(inp, el('span', 'muted', ' ' + t('dagen', 'days', 'Tage')));
      if (wenk(schema)) rij.append(el('span', 'muted hr-inst-wenk', wenk(schema)));
      vorm.append(rij);
    }
    const knoppen = el('div', 'hr-inst-knoppen');
    const status = el('span', 'muted hr-inst-status');
    const herstel = el('button', 'btn small hr-inst-herstel', t('Wijzigingen ongedaan maken', 'Discard changes', 'Änderungen verwerfen'));
    const bewaar = el('button', 'btn small primary hr-inst-bewaar', t('Opslaan', 'Save', 'Speichern'));
    herstel.type = bewaar.type = 'button';
    // Thrown away: the schedule as stored now, read anew (else as it was read).
    herstel.onclick = async () => { if (!await Instellingen.weggooien('herinneringen')) veldenVullen(); gewijzigdZetten(); };
    bewaar.onclick = () => Instellingen.opslaan('herinneringen');
    knoppen.append(status, herstel, bewaar);
    vorm.append(knoppen);
    p.append(vorm);

    p.append(el('h3', '', t('Op deze werkplek', 'On this workstation', 'An diesem Arbeitsplatz')));
    const viaRij = el('label', 'hr-inst-rij');
    viaRij.append(el('span', 'hr-inst-l', t('Standaard versturen via', 'Send by default via', 'Standardmäßig senden über')));
    // The choices of this workstation are stored at once: no work of the page.
    const via = el('select', 'fld hr-inst-via');
    via.dataset.geenWerk = '';
    for (const v of ['email', 'pdf', 'afdrukken']) {
      const o = el('option', '', VIANAAM[v]());
      o.value = v;
      via.append(o);
    }
    via.value = standaardVia();
    via.onchange = () => { opslag('herVia', via.value); toast(t('Opgeslagen voor deze werkplek', 'Saved for this workstation', 'Für diesen Arbeitsplatz gespeichert')); };
    viaRij.append(via);
    p.append(viaRij, el('div', 'muted hr-inst-wenk', t('Zonder e-mailadres wordt e-mail een PDF. Afdrukken gaat naar de standaardprinter.',
      'Without an email address, email becomes a PDF. Printing goes to the default printer.', 'Ohne E-Mail-Adresse wird E-Mail zu PDF. Gedruckt wird auf dem Standarddrucker.')));
    const vraagRij = el('label', 'hr-inst-vink');
    const vraag = el('input', 'hr-inst-vraag');
    vraag.dataset.geenWerk = '';
    vraag.type = 'checkbox';
    vraag.checked = vraagAan();
    vraag.onchange = () => { opslag('herVraagStart', vraag.checked ? '1' : '0'); toast(t('Opgeslagen voor deze werkplek', 'Saved for this workstation', 'Für diesen Arbeitsplatz gespeichert')); };
    vraagRij.append(vraag, ' ', t('Bij het starten melden wanneer herinneringen aan de beurt zijn (eens per dag)', 'At startup, report when reminders are due (once a day)',
      'Beim Start melden, wenn Mahnungen fällig sind (einmal am Tag)'));
    p.append(vraagRij);

    p.append(el('h3', '', t('Teksten', 'Texts', 'Texte')));
    const std = el('button', 'btn small hr-inst-standaard', t('Standaardteksten met incassokosten…', 'Standard texts with collection costs…', 'Standardtexte mit Inkassokosten…'));
    const teksten = el('button', 'btn small hr-inst-teksten', t('Herinneringsteksten…', 'Reminder texts…', 'Mahntexte…'));
    std.type = teksten.type = 'button';
    std.onclick = standaardTeksten;
    teksten.onclick = () => { if (window.Instellingen) Instellingen.open('teksten', 'herinner'); };
    p.append(el('div', 'hr-inst-knoppen', ''));
    p.lastChild.append(std, teksten);
    veldenVullen();
    gewijzigdZetten();
  }

  function veldenVullen() {
    const p = paneel();
    if (!p || !schema) return;
    p.querySelectorAll('.hr-inst-veld').forEach(inp => { inp.value = String(schema[inp.dataset.k] ?? ''); });
  }
  // The schedule's fields as they stand differ from the schedule read.
  function schemaAnders() {
    const p = paneel();
    if (!p || !schema) return false;
    return [...p.querySelectorAll('.hr-inst-veld')].some(inp => inp.value !== String(schema[inp.dataset.k] ?? ''));
  }
  function gewijzigdZetten() {
    const p = paneel();
    if (!p || !schema) return;
    const anders = schemaAnders();
    p.querySelector('.hr-inst-status').textContent = anders ? t('Niet-opgeslagen wijzigingen', 'Unsaved changes', 'Ungespeicherte Änderungen') : '';
    p.querySelector('.hr-inst-herstel').disabled = !anders;
  }
  // True once the schedule is stored, false when refused.
  async function schemaOpslaan() {
    const p = paneel();
    if (!p || !schema) return false;
    const args = {};
    p.querySelectorAll('.hr-inst-veld').forEach(inp => {
      const v = inp.value.trim();
      args[inp.dataset.k] = v === '' ? (inp.dataset.k === 'dagenNaVerval' ? null : 0) : Number(v);
    });
    // The version read: a schedule saved elsewhere since is not written over.
    args.versie = schema.versie;
    try { schema = await api('herinnering_schema_opslaan', args); } catch (e) { toast(foutTekst(e), 6000); return false; }
    veldenVullen();
    gewijzigdZetten();
    toast(t('Schema opgeslagen', 'Schedule saved', 'Plan gespeichert'));
    tel();
    return true;
  }

  // ---- start --------------------------------------------------------------------------

  const stijl = document.createElement('style');
  stijl.textContent = `
#herinnerKnop { display: inline-flex; align-items: center; gap: 6px; }
#herinnerKnop .her-teller { background: var(--rood); color: #fff; border-radius: 999px; padding: 0 6px; font-size: 11px; font-weight: bold; }
.her-vraag { position: fixed; left: 16px; bottom: 44px; z-index: 45; max-width: 440px; background: var(--paneel); border: 1px solid var(--lijn); border-radius: 10px; box-shadow: var(--schaduw); padding: 12px 14px; }
.hr-dlg { width: min(1560px, 97vw); max-width: 97vw; }
.hr-dlg[open] { display: flex; flex-direction: column; }
.hr-dlg > .dlg-lijf { flex: 1; display: flex; flex-direction: column; min-height: 0; }
.hr-balk { display: flex; align-items: center; gap: 10px; margin-bottom: 6px; flex-wrap: wrap; }
.hr-vul { flex: 1; }
.hr-melding { background: #fff4e0; border: 1px solid #f0c36d; border-radius: var(--rond); padding: 6px 10px; margin-bottom: 6px; }
.hr-tabel { height: min(56vh, 640px); }
.hr-tabel th { padding: 4px; z-index: 1; }
.hr-tabel td { height: 30px; padding: 0 4px; }
.hr-tabel .c { text-align: center; }
.hr-tabel tr.hr-aan td { background: var(--focus); }
.hr-tabel tr.focus td { box-shadow: inset 0 1px 0 var(--accent), inset 0 -1px 0 var(--accent); }
.hr-tabel select { width: 100%; padding: 1px 2px; }
.hr-warn { color: var(--rood); font-weight: bold; }
.hr-leeg { padding: 16px; }
.hr-uitslag { margin-top: 8px; padding: 8px 10px; border: 1px solid var(--lijn); border-radius: var(--rond); }
.hr-uitslag-kop { font-weight: bold; }
.hr-fouten { margin: 4px 0; color: var(--rood); }
.hr-wenk { margin: 4px 0; }
.hr-status { align-self: center; }
.hr-voorbeeld { display: flex; flex-direction: column; gap: 8px; }
.hr-vb-kop { display: flex; justify-content: space-between; align-items: flex-start; gap: 8px; }
.hr-vb-titel { font-weight: bold; font-size: 15px; }
.hr-vb-frame { width: 100%; height: 70vh; border: 1px solid var(--lijn); background: #fff; }
.hr-inst-rij { display: flex; align-items: center; gap: 8px; margin: 6px 0; }
.hr-inst-l { width: 300px; }
.hr-inst-veld { width: 80px; }
.hr-inst-knoppen { display: flex; gap: 8px; align-items: center; margin: 8px 0; }
.hr-inst-vink { display: block; margin: 8px 0; }
`;
  document.head.appendChild(stijl);

  function knopEnTeller() {
    knop();
    if (window.Gebruikers && typeof Gebruikers.mag === 'function') {
      const k = document.getElementById('herinnerKnop');
      if (k) k.disabled = !magKlanten();
    }
  }
  knopEnTeller();
  document.addEventListener('rechten', () => {
    knopEnTeller();
    if (window.vzKlaar && magKlanten()) startVraag();
  });
  // The count at the start waits until the page is idle after its first screen, so that it does
  // not hold the database when the user's first action asks (within two seconds at the latest).
  document.addEventListener('vz-klaar', () => {
    knopEnTeller();
    if (magKlanten()) inRust(() => { if (magKlanten()) startVraag(); }, 'herinneringen tellen');
  });
  // Notices of other sessions about invoices or the bank: count again while the window is closed.
  lijstVolgt('herinneringen.telling', ['factuur', 'bank'], { open: () => !wrap, laad: () => telStraks(), wacht: 0 });

  // `ververs` is the name the payment and payment-link screens call after a change.
  // The schedule beside what is stored meanwhile (the settings frame merges the two): its
  // fields as texts, as they stand in their inputs.
  const schemaWaarden = sch => Object.fromEntries(VELDEN.map(([k]) => [k, String(sch[k] ?? '')]));
  const schemaStand = {
    gelezen: () => schemaWaarden(schema),
    invoer: () => Object.fromEntries([...(paneel() ? paneel().querySelectorAll('.hr-inst-veld') : [])].map(i => [i.dataset.k, i.value])),
    lezen: async () => { const sch = await api('herinnering_schema', {}); return { waarden: schemaWaarden(sch), versie: sch.versie, schema: sch }; },
    aannemen: (g, waarden) => {
      schema = g.schema;
      const p = paneel();
      if (p) p.querySelectorAll('.hr-inst-veld').forEach(inp => { inp.value = waarden[inp.dataset.k] ?? ''; });
      gewijzigdZetten();
    },
    gelijk: (k, a, b) => String(a ?? '').trim() === String(b ?? '').trim(),
    naam: k => { const v = VELDEN.find(x => x[0] === k); return v ? v[1]() : k; },
  };

  return { open, vanFactuur, laad, ververs: laad, toon, tel, werk: { heeftWerk: schemaAnders, opslaan: schemaOpslaan, stand: schemaStand } };
})();
window.Herinneringen = Herinneringen;
